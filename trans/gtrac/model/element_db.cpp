// Elements and the database.
#include "trans/gtrac/model/element.h"

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemgroupwalk.h"
#include "db/fem/elem/elemtopcache.h"
#include "elementprops/results/EpGetElemProps.h"
#include "trans/gtrac/model/gtrac_db.h"
#include "trans/gtrac/model/node.h"

#include <algorithm>
#include <vector>

namespace GTraC {

namespace {

struct ElemDbRows {
  std::vector<int> shapes, nodeCounts, nodeIds;
  int maxNodes = 0;
};

// Shapes, node counts and node rows of the listed elements.
void elemDbRead(int n, const int* ids, ElemDbRows& rows) {
  rows.shapes.assign(static_cast<size_t>(n), 0);
  rows.nodeCounts.assign(static_cast<size_t>(n), 0);
  if (n == 0) return;
  std::vector<int> topologies(static_cast<size_t>(n), 0);
  int st = DbFGetElemEtop(n, ids, topologies.data());
  if (st) raiseError("Error code %d returned from DbFGetElemEtop.", st);
  st = DbFGetElemTopologyData(n, topologies.data(), rows.shapes.data(), rows.nodeCounts.data());
  if (st) raiseError("Error code %d returned from DbFGetElemTopologyData.", st);
  rows.maxNodes = *std::max_element(rows.nodeCounts.begin(), rows.nodeCounts.end());
  rows.nodeIds.assign(static_cast<size_t>(n) * static_cast<size_t>(std::max(rows.maxNodes, 1)), 0);
  if (rows.maxNodes > 0) {
    st = DbFGetNodesForElems(n, rows.maxNodes, ids, rows.nodeIds.data());
    if (st) raiseError("Error code %d returned from DbFGetNodesForElems.", st);
  }
}

// Elements read per batch: the ids and rows of a batch, not of the whole model, are held at once.
constexpr int kElemDbBatch = 1 << 14;

// Calls f(id, shape, node count, node ids) for each listed element, reading them in batches.
template <class F>
void elemDbForEach(int n, const int* ids, F f) {
  ElemDbRows rows;
  for (int first = 0; first < n; first += kElemDbBatch) {
    const int count = std::min(kElemDbBatch, n - first);
    elemDbRead(count, ids + first, rows);
    for (int i = 0; i < count; ++i) {
      const size_t k = static_cast<size_t>(i);
      f(ids[first + i], rows.shapes[k], rows.nodeCounts[k], &rows.nodeIds[k * static_cast<size_t>(rows.maxNodes)]);
    }
  }
}

// Calls f as elemDbForEach does for each element of the group, in the group's order: the member
// ids are taken from the group's walk a batch at a time, never all at once.
template <class F>
void elemDbForEachInGroup(int groupId, F f) {
  DbFEndGroupElemWalk();
  DbElemCursor cursor;
  if (mDbInitGroupElemIter(&cursor, groupId) != 0) return;
  std::vector<int> ids;
  ids.reserve(static_cast<size_t>(kElemDbBatch));
  for (bool more = true; more;) {
    ids.clear();
    int id = 0;
    while (ids.size() < static_cast<size_t>(kElemDbBatch) && (more = mDbNextGroupElem(&cursor, &id) == 0))
      ids.push_back(id);
    elemDbForEach(static_cast<int>(ids.size()), ids.data(), f);
  }
}

}  // namespace

int Element::dbGetAll(ElementStore& store) {
  int n = 0;
  (void)DbFCountElems(&n);
  std::vector<int> ids(static_cast<size_t>(n));
  if (n > 0) {
    const int st = DbFGetElemIds(n, ids.data());
    if (st) raiseError("Error code %d returned from DbFGetElemIds.", st);
  }
  store.resize(n);
  elemDbForEach(n, ids.data(), [&store](int id, int shape, int nodeCount, const int* nodeIds) {
    store.insert(new Element(id, shape, nodeCount, nodeIds));
  });
  return n;
}

int Element::dbGetGroup(ElementStore& store, int groupId) {
  int total = 0;
  (void)DbFCountElems(&total);
  store.resize(total);
  int read = 0;
  DbObjectStoreSeek<Element> seek(store);
  elemDbForEachInGroup(groupId, [&store, &seek, &read](int id, int shape, int nodeCount, const int* nodeIds) {
    Element* held = seek.find(id);
    if (held && !held->incomplete()) return;
    if (held) {
      // Completed in place: whatever already points at the placeholder
      // sees the element's data.
      held->setShape(shape);
      held->attachNodes(nodeCount, nodeIds);
      held->setIncomplete(false);
    } else {
      store.insert(new Element(id, shape, nodeCount, nodeIds));
    }
    ++read;
  });
  return read;
}

int Element::topologyCode(int shape, int nodeCount) {
  static int lastShape = -1, lastCount = -1, lastCode = 0;
  if (shape == lastShape && nodeCount == lastCount) return lastCode;
  int code = 0;
  const int st = FemGetKorvin25Etop(shape, nodeCount, &code);
  if (st) raiseError("Error code %d returned from FemGetKorvin25Etop.", st);
  lastShape = shape;
  lastCount = nodeCount;
  lastCode = code;
  return code;
}

int Element::dbPut(ElementStore& store) {
  if (store.entries() == 0) return 0;
  int maxNodes = 1;
  {
    DbObjectStoreIterator<Element> it(store);
    while (Element* e = it()) maxNodes = std::max(maxNodes, e->numNodes());
  }
  const size_t width = static_cast<size_t>(maxNodes);
  // One batch of rows at a time, not a copy of the whole store.
  std::vector<int> ids, topologies, nodeIds;
  ids.reserve(static_cast<size_t>(kGtracDbPutBatch));
  topologies.reserve(static_cast<size_t>(kGtracDbPutBatch));
  nodeIds.reserve(static_cast<size_t>(kGtracDbPutBatch) * width);
  std::vector<int> zeros;  // the geometry rows: all 0
  int put = 0;
  const auto flush = [&]() {
    if (zeros.size() < ids.size()) zeros.assign(ids.size(), 0);
    int existing = 0;
    const int st = DbFCreateElems(static_cast<int>(ids.size()), maxNodes, topologies.data(), zeros.data(), zeros.data(),
                                  nodeIds.data(), 0, ids.data(), &existing);
    if (st && existing == 0) raiseError("Error code %d returned from DbFCreateElems.", st);
    if (existing != 0) raiseError("Attempt to overwrite elements in database.");
    put += static_cast<int>(ids.size());
    ids.clear();
    topologies.clear();
    nodeIds.clear();
  };
  EpElemPropsCacheInvalidate();
  DbObjectStoreIterator<Element> it(store);
  while (Element* e = it()) {
    // A batch never starts at id 0, which asks the database to number the batch itself.
    if (ids.size() >= static_cast<size_t>(kGtracDbPutBatch) && e->id() != 0) flush();
    ids.push_back(e->id());
    topologies.push_back(topologyCode(e->shape(), e->numNodes()));
    const size_t row = nodeIds.size();
    nodeIds.resize(row + width, 0);
    // A node the element lost leaves its slot at 0, which the database refuses for a corner.
    for (int j = 0; j < e->numNodes(); ++j)
      if (const Node* n = e->node(j)) nodeIds[row + static_cast<size_t>(j)] = n->id();
  }
  flush();
  return put;
}

}  // namespace GTraC
