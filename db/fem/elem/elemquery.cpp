// Element queries: ids of all elements and of a group, topology codes,
// node ids and property regions of element lists.
#include "db/fem/elem/dbelem.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db/fem/elem/elemgroupwalk.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodekeyids.h"
#include "db/fem/util/dbidcursor.h"
#include "db/util/dbfatal.h"
#include "db/util/dbheap.h"
#include "db/util/dbhooks.h"

namespace {

constexpr int elemStsMissing = 13000021;
constexpr int elemStsNotAssigned = 13000119;

}  // namespace

int DbFGetElemIds(int count, int* ids) {
  if (count <= 0) return 0;
  DbElemCursor cursor;
  const DbElemRecord* record = nullptr;
  int k = 0;
  int st = mDbFirstElement(&cursor, &record);
  while (st == 0 && record && k < count) {
    ids[k++] = record->id;
    st = mDbNextElement(&cursor, &record);
  }
  const bool more = st == 0 && record;
  // Fewer elements than asked for: the rest hold none.
  std::fill(ids + k, ids + count, 0);
  if (st != 0 && st != DB_STS_FEM_END_OF_WALK) return st;
  // Asked for as many as the elements count, the walk of their index gives another number: the
  // index and the count disagree.
  int total = 0;
  DbFCountElems(&total);
  if (count == total && (k < count || more)) {
    int walked = k;
    while (st == 0 && record) {
      ++walked;
      st = mDbNextElement(&cursor, &record);
    }
    const std::string what =
        "the index of the elements holds " + std::to_string(walked) + " where their count is " + std::to_string(total);
    dbDamaged(what.c_str());
  }
  return 0;
}

namespace {

// The record of element id, found by the cursor: 0, the cursor's status when the element is not
// found (*record null), or the status of mapping its record.
int elemQueryRecord(DbIdCursor& cursor, int32_t id, const DbElemRecord** record) {
  *record = nullptr;
  const char* data = nullptr;
  if (int st = cursor.find(id, &data)) return st;
  RecordKey key;
  std::memcpy(&key, data, sizeof key);
  return dbAddressForRead(key, record);
}

}  // namespace

int DbFGetElemEtop(int n, const int* ids, int* codes) {
  // Ascending ids take one walk of the id index.
  DbIdCursor cursor(&dbRel(DB_REL_ELEMENT)->index[DB_ELEM_IX_ID]);
  int result = 0;
  for (int i = 0; i < n; ++i) {
    const DbElemRecord* record = nullptr;
    if (elemQueryRecord(cursor, ids[i], &record) != 0 || !record) {
      codes[i] = 0;
      result = elemStsMissing;
      continue;
    }
    codes[i] = record->topology;
  }
  return result;
}

namespace {

// The node ids of the first slots node slots of element e into row (slots
// without a node keep their value): 0, or the status of a slot that cannot
// be read.
int elemSlotNodeIds(const DbElemRecord* e, int slots, int* row, bool notes) {
  // The slots the record counts lie inside their page.
  char* slotBytes = nullptr;
  if (int st = dbAddressSpan(e->nodes, static_cast<std::int64_t>(slots) * static_cast<std::int64_t>(sizeof(RecordKey)),
                             alignof(RecordKey), 0, &slotBytes))
    return st;
  for (int k = 0; k < slots; ++k) {
    RecordKey slot;
    std::memcpy(&slot, slotBytes + static_cast<std::size_t>(k) * sizeof slot, sizeof slot);
    if (slot.page == 0 && slot.offset == 0) continue;
    // A node noted by the node reads need not be read again.
    if (notes && dbNodeKeyIdsFind(slot, &row[k])) continue;
    const DbNodeRecord* node = nullptr;
    if (int st = dbAddressForRead(slot, &node)) return st;
    row[k] = node->id;
    if (notes) dbNodeKeyIdsNote(slot, node->id);
  }
  return 0;
}

int elemQueryNodes(int n, int count, const int* ids, int* nodeIds, bool notes) {
  DbIdCursor cursor(&dbRel(DB_REL_ELEMENT)->index[DB_ELEM_IX_ID]);
  for (int i = 0; i < n; ++i) {
    int* row = nodeIds + static_cast<long>(i) * count;
    const DbElemRecord* e = nullptr;
    const int found = elemQueryRecord(cursor, ids[i], &e);
    // The row of an element not held stays as it was.
    if (found == DB_STS_REL_NO_RECORD) continue;
    if (found) return found;
    std::fill(row, row + count, 0);
    const int slots = std::min(count, static_cast<int>(e->nodeCount));
    if (slots <= 0 || (e->nodes.page == 0 && e->nodes.offset == 0)) continue;
    if (int st = elemSlotNodeIds(e, slots, row, notes)) return st;
  }
  return 0;
}

}  // namespace

int DbFGetElemRows(int n, const int* ids, int* codes, int* shapes, int* nodeCounts, std::vector<int>& nodeIds,
                   int* width) {
  const bool notes = dbNodeKeyIdsOpen();
  int w = std::max(*width, 1);
  nodeIds.assign(static_cast<std::size_t>(std::max(n, 0)) * static_cast<std::size_t>(w), 0);
  DbIdCursor cursor(&dbRel(DB_REL_ELEMENT)->index[DB_ELEM_IX_ID]);
  int result = 0;
  // The topology of the element before, whose shape and node count most elements share.
  int lastCode = 0, lastShape = 0, lastCount = 0;
  std::fill(codes, codes + std::max(n, 0), 0);
  std::fill(shapes, shapes + std::max(n, 0), 0);
  std::fill(nodeCounts, nodeCounts + std::max(n, 0), 0);
  for (int i = 0; i < n; ++i) {
    const DbElemRecord* e = nullptr;
    const int found = elemQueryRecord(cursor, ids[i], &e);
    if (found == DB_STS_REL_NO_RECORD || (found == 0 && !e)) {
      result = elemStsMissing;
      continue;
    }
    if (found) {
      result = found;
      break;
    }
    const int code = e->topology;
    if (code != lastCode) {
      const DbElemTopRecord* top = code != 0 ? DbElemTopCacheLoad(code, nullptr) : nullptr;
      lastCode = code;
      lastShape = top ? top->shape : 0;
      lastCount = top ? top->nodeCount : 0;
    }
    codes[i] = code;
    shapes[i] = lastShape;
    nodeCounts[i] = lastCount;
    if (lastCount > w) {
      // Wider rows: those read so far move to their new places, last first.
      const int wider = lastCount;
      nodeIds.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(wider), 0);
      for (int r = i - 1; r >= 0; --r) {
        int* from = nodeIds.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(w);
        int* to = nodeIds.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(wider);
        std::copy_backward(from, from + w, to + w);
        std::fill(to + w, to + wider, 0);
      }
      w = wider;
    }
    const int slots = std::min(lastCount, static_cast<int>(e->nodeCount));
    if (slots <= 0 || (e->nodes.page == 0 && e->nodes.offset == 0)) continue;
    int* row = nodeIds.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(w);
    if (int st = elemSlotNodeIds(e, slots, row, notes)) {
      result = st;
      break;
    }
  }
  *width = w;
  if (notes) (void)dbHeapDropCleanPages();
  return result;
}

int DbFGetNodesForElems(int n, int count, const int* ids, int* nodeIds) {
  const bool notes = dbNodeKeyIdsOpen();
  const int st = elemQueryNodes(n, count, ids, nodeIds, notes);
  // The pages read are not held beyond the read while the notes are open.
  if (notes) (void)dbHeapDropCleanPages();
  return st;
}

int DbFGetElemIdsInGroup(int count, int groupId, int* ids) {
  DbFEndGroupElemWalk();
  DbElemCursor cursor;
  if (count <= 0 || mDbInitGroupElemIter(&cursor, groupId) != 0) return 0;
  int k = 0, elemId = 0;
  while (k < count && mDbNextGroupElem(&cursor, &elemId) == 0) ids[k++] = elemId;
  return 0;
}

std::vector<int> DbGroupElemIds(int groupId) {
  DbFEndGroupElemWalk();
  std::vector<int> ids;
  DbElemCursor cursor;
  if (mDbInitGroupElemIter(&cursor, groupId) != 0) return ids;
  int elemId = 0;
  while (mDbNextGroupElem(&cursor, &elemId) == 0) ids.push_back(elemId);
  return ids;
}

int DbFCountElemsInGroup(int groupId, int* count) {
  *count = 0;
  DbElemCursor cursor;
  if (mDbInitGroupElemIter(&cursor, groupId) != 0) return 0;
  int elemId = 0;
  while (mDbNextGroupElem(&cursor, &elemId) == 0) ++*count;
  return 0;
}

int DbFGetElemPropRegions(int n, const int* ids, int* regionIds) {
  int result = 0;
  int lastType = 0, lastGeometry = 0, lastRegion = 0;
  bool haveLast = false;
  for (int i = 0; i < n; ++i) {
    int region = 0;
    int st = dbAttrHooks().regionOfElement(ids[i], &region);
    if (st == 0) {
      regionIds[i] = region;
      continue;
    }
    if (st != elemStsNotAssigned) {
      regionIds[i] = -1;
      result = st;
      continue;
    }
    const DbElemRecord* record = nullptr;
    if (mDbGetElement(ids[i], &record) != 0 || !record) {
      regionIds[i] = -1;
      result = elemStsMissing;
      continue;
    }
    int type = 0, geometry = 0;
    if (mDbGetElementGeometry(ids[i], &type, &geometry) != 0 || type == 0) {
      regionIds[i] = 0;
      continue;
    }
    if (haveLast && type == lastType && geometry == lastGeometry) {
      regionIds[i] = lastRegion;
      continue;
    }
    region = 0;
    if (dbAttrHooks().regionOfEntity(type, geometry, 0, &region) != 0) region = 0;
    if (region > 0) {
      // Room for every topology of the catalogue.
      std::vector<int> topologies(4096);
      int count = 0;
      if (dbAttrHooks().topologiesOfRegion(region, &count, topologies.data()) != 0) count = 0;
      topologies.resize(static_cast<size_t>(std::clamp(count, 0, 4096)));
      std::sort(topologies.begin(), topologies.end());
      if (!std::binary_search(topologies.begin(), topologies.end(), static_cast<int>(record->topology))) region = 0;
    }
    regionIds[i] = region;
    haveLast = true;
    lastType = type;
    lastGeometry = geometry;
    lastRegion = region;
  }
  return result;
}
