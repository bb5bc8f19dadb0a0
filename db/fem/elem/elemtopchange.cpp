// New topologies and node lists of existing elements: the node slots, the
// node-element lists and the centre are rebuilt for the new nodes.
#include <cstring>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodeelemcache.h"
#include "db/util/dbfieldval.h"
#include "db/util/dbheap.h"
#include "db/util/dbsession.h"
#include "utilities/sys/utlcontinue.h"

namespace {

// Replaces the nodes of existing elements and, on request, their topology. DbFChangeElemTopologies
// takes a batch: per element it stores the new code through etcSetTopology, then lets
// DbFUpdateElemTopologies rewrite the slots. That order matters, because the update reads its
// corner count from the topology byte already in the record. DbFModifyElemTopology keeps the code
// and swaps only the nodes.
constexpr int etcStsInterrupted = 13000095;

// Stores the topology code (low byte) and its shape in the element record.
int etcSetTopology(RecordKey key, int code) {
  int shape = 0;
  // The shape is looked up first, so a code without a topology row returns before the record is
  // opened for writing.
  if (const int st = DbFGetElemTopShape(code, &shape)) return st;
  DbElemRecord* record = nullptr;
  if (const int st = dbAddressForWrite(key, &record)) return st;
  record->topology = static_cast<uint8_t>(code & 0xFF);
  record->shape = static_cast<uint8_t>(shape);
  return 0;
}

}  // namespace

int DbFUpdateElemTopologies(int elemId, int count, const int* nodeIds) {
  if (count < 0 || count > DB_ELEM_MAX_NODES) return DB_STS_ELEM_TOO_MANY_NODES;
  RecordKey key;
  if (const int st = mDbFindElement(elemId, &key)) return st;
  const DbElemRecord* current = nullptr;
  if (const int st = dbAddressForRead(key, &current)) return st;
  int corners = 0;
  // An unknown topology counts as zero corners: the nodes are still stored, but the centre keeps
  // its old value.
  if (DbFGetElemTopNCorner(current->topology, &corners) != 0) corners = 0;
  if (const int st = mDbDetachElemNodes(elemId)) return st;

  DbElemRecord* record = nullptr;
  if (const int st = dbAddressForWrite(key, &record)) return st;
  // The slot block is replaced only when it must grow. Going from 4 to 8 nodes frees it and
  // allocates 64 bytes below; going from 8 to 4 keeps it and uses the first four slots.
  if (count > 0 && record->nodeCount < count) {
    if (record->nodes.page != 0 || record->nodes.offset != 0) (void)dbFree(DB_HEAP_ENTITY, record->nodes);
    record->nodes = RecordKey{0, 0};
  }
  record->nodeCount = static_cast<uint8_t>(count);
  RecordKey slots = record->nodes;
  if (slots.page == 0 && slots.offset == 0 && count != 0) {
    if (const int st = dbMalloc(DB_HEAP_ENTITY, count * 8, &slots)) return st;
    // The record is addressed again after the allocation instead of reusing the pointer obtained
    // before it.
    if (const int st = dbAddressForWrite(key, &record)) return st;
    record->nodes = slots;
  }
  if (count == 0) return 0;
  RecordKey* slot = nullptr;
  if (const int st = dbRecordWrite(slots, count, &slot)) return st;
  // Zeroed slots matter because an id that is not found is skipped below and leaves the key {0, 0}
  // in its place.
  std::memset(slot, 0, static_cast<std::size_t>(count) * 8u);

  RecordKey distinct[DB_ELEM_MAX_NODES];
  int distinctCount = 0;
  float sum[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < count; ++i) {
    RecordKey node;
    if (mDbFindNode(nodeIds[i], &node) != 0) continue;
    slot[i] = node;
    // A node may fill several slots but gets one reference to the element: nodes 1, 2, 3, 3 fill
    // four slots and add three references.
    bool seen = false;
    for (int d = 0; d < distinctCount && !seen; ++d)
      seen = distinct[d].page == node.page && distinct[d].offset == node.offset;
    if (!seen) distinct[distinctCount++] = node;
    // Only the leading corner slots enter the centre, so mid-edge and later nodes do not shift it.
    // A repeated corner is summed each time it occurs.
    if (i < corners) {
      const DbNodeRecord* n = nullptr;
      if (dbAddressForRead(node, &n) != 0) continue;
      sum[0] += DbDoubleToFloat(n->x);
      sum[1] += DbDoubleToFloat(n->y);
      sum[2] += DbDoubleToFloat(n->z);
    }
  }
  for (int d = 0; d < distinctCount; ++d) (void)dbNodeAddElemRef(distinct[d], key);
  if (corners != 0) {
    if (const int st = dbAddressForWrite(key, &record)) return st;
    for (int c = 0; c < 3; ++c) record->centre[c] = sum[c] / static_cast<float>(corners);
  }
  return 0;
}

int DbFModifyElemTopology(int elemId, int count, const int* nodeIds) {
  RecordKey key;
  // A missing element is the only failure reported; the results of the detach and the update are
  // dropped.
  if (mDbFindElement(elemId, &key) != 0) return DB_STS_ELEM_TOPOLOGY_MISSING;
  (void)mDbDetachElemNodes(elemId);
  (void)DbFUpdateElemTopologies(elemId, count, nodeIds);
  return 0;
}

int DbFChangeElemTopologies(int n, int maxNodes, const int* elemIds, const int* codes, const int* nodeIds) {
  for (int i = 0; i < n; ++i) {
    // Interruption is tested between elements, never between storing an element's code and its
    // nodes.
    if (!UtlContinueCheck()) {
      (void)dbUndo();
      return etcStsInterrupted;
    }
    int nodeCount = 0;
    if (DbFGetElemTopNNodes(codes[i], &nodeCount) != 0) continue;
    // Each element owns a row of maxNodes ids, so with maxNodes 20 the element at index 2 reads
    // from position 40. This test keeps the read inside that row.
    if (nodeCount > maxNodes) return DB_STS_ELEM_TOO_MANY_NODES;
    (void)mDbDetachElemNodes(elemIds[i]);
    RecordKey key;
    if (mDbFindElement(elemIds[i], &key) != 0) continue;
    if (const int st = etcSetTopology(key, codes[i])) return st;
    (void)DbFUpdateElemTopologies(elemIds[i], nodeCount, nodeIds + static_cast<std::ptrdiff_t>(i) * maxNodes);
  }
  return 0;
}

int DbFUpdateElemResultPositions(int elemId, const int* oldNodeIds, const int* newNodeIds) {
  return mDbRemapFieldElemRows(elemId, oldNodeIds, newNodeIds);
}
