/*
 * Keeps an in-memory snapshot of the database's nodes, elements and connectors, addressed by
 * position, with node references resolved to node positions. FEMIndexValidate has to run before
 * the lookups; it reads nodes first, then elements, and only when the modified flag is set. The
 * per-element arrays run in ascending id order, and elemNodeStart cuts the shared elemNodes array
 * into one block per element. A connector also has a view, the part of its block that the node
 * queries show. One static index holds all of this, and a completed rebuild gives it a new
 * generation and invalidates the face cache.
 */
#include "results/util/femindex.h"

#include <algorithm>
#include <memory>
#include <new>
#include <numeric>

#include "db/fem/conn/connedit.h"
#include "db/fem/conn/dbconn.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbevents.h"
#include "db/util/dbheap.h"
#include "db/util/dbresdisp.h"
#include "fem/femutil.h"
#include "results/DataRegister/drsingle.h"
#include "results/util/femconnect.h"

namespace {

// Closes both id arrays, which therefore hold one entry more than nodeCount or elemCount; take
// sizes from the counts.
constexpr int fiSentinel = 2147483647;

std::unique_ptr<FEMIndex>& fiIndex() {
  static std::unique_ptr<FEMIndex> index;
  return index;
}

// Also runs on a completed build: a model without nodes or elements is indexed and kept, yet
// reports a nonzero status, nodes before elements.
int fiCountStatus(const FEMIndex& x) {
  if (x.nodeCount <= 0) return FEM_INDEX_NO_NODES;
  if (x.elemCount <= 0) return FEM_INDEX_NO_ELEMS;
  return 0;
}

// Empties everything built and marks the index for rebuild.
void fiClear(FEMIndex& x) {
  GmResIdIndexRelease(&x.nodeIndex);
  GmResIdIndexRelease(&x.elemIndex);
  const int generation = x.generation;
  x = FEMIndex{};
  x.generation = generation;
  x.modified = 1;
}

// Node position of a stored node reference; -1 for an empty one; the status of one its page cannot
// hold in *damage.
int fiNodePosition(const FEMIndex& x, RecordKey ref, int* damage) {
  if (ref.page == 0 && ref.offset == 0) return -1;
  const DbNodeRecord* node = nullptr;
  const int st = dbRecordRead(ref, 1, &node);
  // Only heap damage is passed on; another failed read counts as a missing node. *damage is
  // written just in that case, so one variable, zeroed first, can serve a whole loop of slots.
  if (st == DB_STS_HEAP_DAMAGED) *damage = st;
  if (st || !node) return -1;
  return GmResIdIndexFind(&x.nodeIndex, node->id);
}

int fiReadNodes(FEMIndex& x) {
  int count = 0;
  if (const int st = DbFCountNodes(&count)) return st;
  x.nodeCount = count > 0 ? count : 0;
  x.nodeIds.assign(static_cast<size_t>(x.nodeCount) + 1, fiSentinel);
  x.nodeXyz.assign(3 * static_cast<size_t>(x.nodeCount), 0.0);
  if (x.nodeCount == 0) return 0;
  DbMemCursor cursor{};
  if (const int st = DbMemFirstRecord(&cursor)) return st;
  int n = 0;
  while (void* address = DbMemNextRecord(&cursor)) {
    if (n == x.nodeCount) break;
    const auto* node = static_cast<const DbNodeRecord*>(address);
    x.nodeIds[n] = node->id;
    x.nodeXyz[3 * n] = node->x, x.nodeXyz[3 * n + 1] = node->y, x.nodeXyz[3 * n + 2] = node->z;
    ++n;
  }
  // The walk may deliver fewer records than were counted: with 5 counted and 4 read, nodeCount
  // becomes 4 and nodeIds is cut to 5 entries, the sentinel at index 4.
  x.nodeCount = n;
  x.nodeIds.resize(static_cast<size_t>(n) + 1);
  x.nodeIds[n] = fiSentinel;
  x.nodeXyz.resize(3 * static_cast<size_t>(n));
  GmResIdIndexInit(&x.nodeIndex, x.nodeCount, x.nodeIds.data(), 0);
  return 0;
}

// Expects the element's nodes at the end of elemNodes already; their number is the growth since
// the last start. With a last start of 8 and 12 entries now, the element has 4 nodes and 12
// becomes the next start. The stored shape entry is the code less 3, so a bar, code 2, gets -1 and
// a hexahedron, code 8, gets 5.
void fiAppendElem(FEMIndex& x, int id, int topology, int shape, bool connector) {
  x.elemIds.push_back(id);
  x.elemTopologies.push_back(topology);
  x.elemShapes.push_back(static_cast<int8_t>(shape - 3));
  x.elemIsConnector.push_back(connector ? 1 : 0);
  x.elemViewFirst.push_back(0);
  const int nodes = static_cast<int>(x.elemNodes.size()) - x.elemNodeStart.back();
  x.elemViewCount.push_back(static_cast<uint8_t>(connector ? std::min(nodes, 2) : nodes));
  x.elemNodeStart.push_back(static_cast<int>(x.elemNodes.size()));
  if (shape >= 0 && shape <= 8) x.shapePresent[shape] = 1;
}

int fiReadElems(FEMIndex& x) {
  int elems = 0, connectors = 0;
  if (const int st = DbFCountElems(&elems)) return st;
  if (DbCountConnectors(&connectors) != 0 || connectors < 0) connectors = 0;
  const size_t total = static_cast<size_t>(std::max(elems, 0)) + static_cast<size_t>(connectors);
  x.elemIds.reserve(total + 1);
  x.elemTopologies.reserve(total);
  x.elemShapes.reserve(total);
  x.elemIsConnector.reserve(total);
  x.elemViewFirst.reserve(total);
  x.elemViewCount.reserve(total);
  x.elemNodeStart.reserve(total + 1);
  x.elemNodeStart.push_back(0);
  if (elems > 0) {
    DbElemCursor cursor{};
    const DbElemRecord* record = nullptr;
    int st = mDbFirstElement(&cursor, &record);
    while (st == 0 && record) {
      const RecordKey* slots = nullptr;
      if (record->nodeCount > 0 && !(record->nodes.page == 0 && record->nodes.offset == 0))
        if (const int rs = dbRecordRead(record->nodes, record->nodeCount, &slots)) return rs;
      int damage = 0;
      // A missing node still takes a slot, as -1, so that slot k of the block stays slot k of the
      // record.
      for (int k = 0; k < record->nodeCount; ++k)
        x.elemNodes.push_back(slots ? fiNodePosition(x, slots[k], &damage) : -1);
      if (damage) return damage;
      fiAppendElem(x, record->id, record->topology, record->shape, false);
      st = mDbNextElement(&cursor, &record);
    }
    if (st != 0 && st != DB_STS_FEM_END_OF_WALK) return st;
  }
  if (connectors > 0 && DbGetAllConnectorIds() == 0) {
    int id = 0;
    while (DbGetNextConnectorId(&id) == 0) {
      int count = 0;
      const RecordKey* refs = nullptr;
      if (DbGetConnectorNodeRefs(id, &count, &refs) != 0 || !refs) continue;
      count = std::min(count, 34);
      int damage = 0;
      for (int k = 0; k < count; ++k) x.elemNodes.push_back(fiNodePosition(x, refs[k], &damage));
      if (damage) return damage;
      // Connectors go in with shape code 2, which also sets shapePresent[2]: FEMIndexHasBars
      // returns 1 even when connectors are the only such entries.
      fiAppendElem(x, id, 2, 2, true);
      ++x.connectorCount;
    }
  }
  x.elemCount = static_cast<int>(x.elemIds.size());
  // Connectors come after the elements: put everything in id order.
  if (!std::is_sorted(x.elemIds.begin(), x.elemIds.end())) {
    std::vector<int> order(static_cast<size_t>(x.elemCount));
    std::iota(order.begin(), order.end(), 0);
    // The order lists old positions by id: ids 1, 9, 4 give 0, 2, 1. Stability keeps an element
    // ahead of a connector with the same id.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return x.elemIds[a] < x.elemIds[b]; });
    FEMIndex sorted;
    sorted.elemNodeStart.reserve(static_cast<size_t>(x.elemCount) + 1);
    sorted.elemNodes.reserve(x.elemNodes.size());
    sorted.elemNodeStart.push_back(0);
    for (int e : order) {
      sorted.elemIds.push_back(x.elemIds[e]);
      sorted.elemTopologies.push_back(x.elemTopologies[e]);
      sorted.elemShapes.push_back(x.elemShapes[e]);
      sorted.elemIsConnector.push_back(x.elemIsConnector[e]);
      sorted.elemViewFirst.push_back(x.elemViewFirst[e]);
      sorted.elemViewCount.push_back(x.elemViewCount[e]);
      // Blocks vary in length, so each is copied whole and its start recomputed from the new
      // running size.
      sorted.elemNodes.insert(sorted.elemNodes.end(), x.elemNodes.begin() + x.elemNodeStart[e],
                              x.elemNodes.begin() + x.elemNodeStart[e + 1]);
      sorted.elemNodeStart.push_back(static_cast<int>(sorted.elemNodes.size()));
    }
    // Only the per-element arrays are exchanged; node data, connectorCount and shapePresent were
    // not put into sorted and must stay in x.
    x.elemIds.swap(sorted.elemIds);
    x.elemTopologies.swap(sorted.elemTopologies);
    x.elemShapes.swap(sorted.elemShapes);
    x.elemIsConnector.swap(sorted.elemIsConnector);
    x.elemViewFirst.swap(sorted.elemViewFirst);
    x.elemViewCount.swap(sorted.elemViewCount);
    x.elemNodes.swap(sorted.elemNodes);
    x.elemNodeStart.swap(sorted.elemNodeStart);
  }
  x.elemIds.push_back(fiSentinel);
  GmResIdIndexInit(&x.elemIndex, x.elemCount, x.elemIds.data(), 0);
  return 0;
}

int fiRebuild(FEMIndex& x) {
  fiClear(x);
  int st = fiReadNodes(x);
  if (st == 0) st = fiReadElems(x);
  // A reader can stop halfway, with a partial index; clearing drops it and leaves modified set, so
  // the next validation tries again.
  if (st != 0) {
    fiClear(x);
    return st;
  }
  x.modified = 0;
  // Generations grow over the whole run, also across a freed index, so that
  // whatever was kept for an earlier build is never taken for this one.
  static int lastGeneration = 0;
  x.generation = ++lastGeneration;
  FEMConnectInvalidate();
  return fiCountStatus(x);
}

const FEMIndex* fiValid(int elemPosition) {
  const FEMIndex* x = fiIndex().get();
  return x && elemPosition >= 0 && elemPosition < x->elemCount ? x : nullptr;
}

}  // namespace

const FEMIndex* FEMIndexGet() { return fiIndex().get(); }

// The index and the face connectivity describe the database they were read from: closing its
// engine releases both.
int fiOnEngineClosed(void*) {
  FEMConnectFree();
  FEMIndexFree();
  return 0;
}

int FEMIndexValidate() {
  static const bool listening = DbSessionListenerAdd(DB_SESSION_ENGINE_CLOSED, fiOnEngineClosed) == 0;
  (void)listening;
  auto& index = fiIndex();
  if (!index) {
    index.reset(new (std::nothrow) FEMIndex);
    if (!index) return FEM_INDEX_NO_MEMORY;
  }
  if (!index->modified) return fiCountStatus(*index);
  try {
    return fiRebuild(*index);
  } catch (const std::bad_alloc&) {
    fiClear(*index);
    // The cleared index no longer has its counts, so the database is counted again to tell an
    // empty model from a lack of memory.
    int nodes = 0, elems = 0;
    if (DbFCountNodes(&nodes) == 0 && nodes <= 0) return FEM_INDEX_NO_NODES;
    if (DbFCountElems(&elems) == 0 && elems <= 0) return FEM_INDEX_NO_ELEMS;
    return FEM_INDEX_NO_MEMORY;
  }
}

void FEMIndexMarkModified(int kind) {
  FEMIndex* x = fiIndex().get();
  if (!x) return;
  // Nothing is rebuilt here: the old contents stay readable until the next FEMIndexValidate. Kind
  // 2 drops just the face cache, and kinds outside 0 to 4 change nothing.
  if (kind == 0 || kind == 1 || kind == 3 || kind == 4) x->modified = 1;
  if (kind == 2) FEMConnectInvalidate();
}

void FEMIndexFree() {
  auto& index = fiIndex();
  if (!index) return;
  GmResIdIndexRelease(&index->nodeIndex);
  GmResIdIndexRelease(&index->elemIndex);
  index.reset();
}

int FEMIndexHasBars() {
  const FEMIndex* x = fiIndex().get();
  return x && x->shapePresent[2] ? 1 : 0;
}

int FEMIndexHasShells() {
  const FEMIndex* x = fiIndex().get();
  return x && (x->shapePresent[3] || x->shapePresent[4]) ? 1 : 0;
}

int FEMIndexHasSolids() {
  const FEMIndex* x = fiIndex().get();
  return x && (x->shapePresent[5] || x->shapePresent[7] || x->shapePresent[8]) ? 1 : 0;
}

int FEMIndexNodePosition(int id) {
  const FEMIndex* x = fiIndex().get();
  return x ? GmResIdIndexFind(&x->nodeIndex, id) : -1;
}

int FEMIndexElemPosition(int id) {
  const FEMIndex* x = fiIndex().get();
  return x ? GmResIdIndexFind(&x->elemIndex, id) : -1;
}

int FEMIndexElemNodeCount(int elemPosition) {
  const FEMIndex* x = fiValid(elemPosition);
  return x ? x->elemViewCount[elemPosition] : 0;
}

int FEMIndexGetElemNodePosition(int elemPosition, int k) {
  const FEMIndex* x = fiValid(elemPosition);
  if (!x || k < 0 || k >= x->elemViewCount[elemPosition]) return -1;
  // k counts from the start of the view: with a block start of 100 and a view first of 2, k = 0
  // reads entry 102. A missing node gives -1 too, just like a k out of range.
  return x->elemNodes[static_cast<size_t>(x->elemNodeStart[elemPosition]) + x->elemViewFirst[elemPosition] + k];
}

void FEMIndexSetConnectorView(int elemPosition, int valueCount) {
  if (!fiValid(elemPosition)) return;
  FEMIndex& x = *fiIndex();
  const int e = elemPosition;
  const int n = x.elemNodeStart[e + 1] - x.elemNodeStart[e];
  if (!x.elemIsConnector[e] || n <= 2) return;
  // For a connector of 6 nodes, a valueCount below 5 shows nodes 0 and 1, and 5 or more shows
  // nodes 2 to 5. Only the view and the shape entry change while the stored nodes stay, so the
  // view can be switched back and forth.
  if (valueCount < 5) {
    x.elemViewFirst[e] = 0, x.elemViewCount[e] = 2, x.elemShapes[e] = -1;
  } else {
    x.elemViewFirst[e] = 2, x.elemViewCount[e] = static_cast<uint8_t>(n - 2), x.elemShapes[e] = -3;
  }
}

void FEMIndexResetConnectorViews() {
  FEMIndex* x = fiIndex().get();
  if (!x || x->connectorCount == 0) return;
  // 0 is below 5 and so selects the two-node view, the one a rebuild gives.
  for (int e = 0; e < x->elemCount; ++e)
    if (x->elemIsConnector[e]) FEMIndexSetConnectorView(e, 0);
}

namespace {

// The element's points in single precision; the points of missing nodes of an
// element (not a connector) are completed by the element library from the
// others. Fills ids (0 for a missing node) and points for every node slot of
// the record; the number of slots.
int fiElemPoints(const FEMIndex& x, int e, std::vector<int>& ids, std::vector<float>& points) {
  const int first = x.elemNodeStart[e], slots = x.elemNodeStart[e + 1] - first;
  ids.assign(static_cast<size_t>(slots), 0);
  points.assign(3 * static_cast<size_t>(slots), 0.0f);
  bool missing = false;
  for (int k = 0; k < slots; ++k) {
    const int p = x.elemNodes[static_cast<size_t>(first) + k];
    if (p < 0) {
      missing = true;
      continue;
    }
    ids[k] = x.nodeIds[p];
    for (int c = 0; c < 3; ++c) points[3 * k + c] = DrSingle(x.nodeXyz[3 * static_cast<size_t>(p) + c]);
  }
  // The completion works on the whole record, not the view, because it derives a point from the
  // element's other nodes. A missing connector node keeps the point 0, 0, 0.
  if (missing && !x.elemIsConnector[e]) FemUGetMissingNodesC(ids.data(), points.data(), 3, x.elemTopologies[e]);
  return slots;
}

}  // namespace

int FEMIndexElemNodeCoords(int elemPosition, int count, float* points) {
  const FEMIndex* x = fiValid(elemPosition);
  if (!x) return 0;
  std::vector<int> ids;
  std::vector<float> all;
  fiElemPoints(*x, elemPosition, ids, all);
  const int n = std::min(count, static_cast<int>(x->elemViewCount[elemPosition]));
  std::copy(all.begin() + 3 * x->elemViewFirst[elemPosition], all.begin() + 3 * (x->elemViewFirst[elemPosition] + n),
            points);
  return n;
}

int FEMIndexElemNodeCoordsD(int elemPosition, int count, double* points) {
  const FEMIndex* x = fiValid(elemPosition);
  if (!x) return 0;
  std::vector<int> ids;
  std::vector<float> all;
  fiElemPoints(*x, elemPosition, ids, all);
  const int n = std::min(count, static_cast<int>(x->elemViewCount[elemPosition]));
  for (int k = 0; k < n; ++k) {
    const int p = FEMIndexGetElemNodePosition(elemPosition, k);
    const int slot = x->elemViewFirst[elemPosition] + k;
    // Present nodes keep their double precision; only completed points come from the
    // single-precision array. k counts in the view and slot in the record: with a view first of 2,
    // k = 1 means slot 3, floats 9 to 11.
    for (int c = 0; c < 3; ++c)
      points[3 * k + c] = p < 0 ? double(all[3 * slot + c]) : x->nodeXyz[3 * static_cast<size_t>(p) + c];
  }
  return n;
}
