// Elements and the database.
#include "trans/gtrac/model/element.h"

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemgroupwalk.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/nodeidkeys.h"
#include "elementprops/results/EpGetElemProps.h"
#include "trans/gtrac/model/gtrac_db.h"
#include "trans/gtrac/model/model_index.h"
#include "trans/gtrac/model/node.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <vector>

namespace GTraC {

namespace {

struct ElemDbRows {
  std::vector<int> topologies, shapes, nodeCounts, nodeIds;
  int maxNodes = 0;
};

// Shapes, node counts and node rows of the listed elements, in one read of each record.
void elemDbRead(int n, const int* ids, ElemDbRows& rows) {
  const auto count = static_cast<size_t>(n);
  rows.topologies.resize(count);
  rows.shapes.resize(count);
  rows.nodeCounts.resize(count);
  int width = std::max(rows.maxNodes, 1);
  const int st =
      DbFGetElemRows(n, ids, rows.topologies.data(), rows.shapes.data(), rows.nodeCounts.data(), rows.nodeIds, &width);
  if (st) raiseError("Error code %d returned from DbFGetElemRows.", st);
  rows.maxNodes = width;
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
  std::vector<int> ids(static_cast<size_t>(kElemDbBatch));
  for (bool more = true; more;) {
    int taken = 0;
    more = mDbTakeGroupElems(&cursor, ids.data(), kElemDbBatch, &taken) == 0;
    elemDbForEach(taken, ids.data(), f);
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
  NodeHandles handles(nodeStore());
  elemDbForEach(n, ids.data(), [&store, &handles](int id, int shape, int nodeCount, const int* nodeIds) {
    store.insert(new Element(id, shape, nodeCount, nodeIds, handles));
  });
  return n;
}

int Element::dbGetGroup(ElementStore& store, int groupId) {
  int total = 0;
  (void)DbFCountElems(&total);
  store.resize(total);
  int read = 0;
  DbObjectStoreSeek<Element> seek(store);
  NodeHandles handles(nodeStore());
  elemDbForEachInGroup(groupId, [&store, &seek, &read, &handles](int id, int shape, int nodeCount, const int* nodeIds) {
    Element* held = seek.find(id);
    if (held && !held->incomplete()) return;
    if (held) {
      // Completed in place: whatever already points at the placeholder
      // sees the element's data.
      held->setShape(shape);
      held->attachNodes(nodeCount, nodeIds, &handles);
      held->setIncomplete(false);
    } else {
      store.insert(new Element(id, shape, nodeCount, nodeIds, handles));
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

namespace {

// A room of huge pages of its own, given back with it.
struct ElemDbRoom {
  explicit ElemDbRoom(std::size_t want) : bytes(want), base(gtracDbMapRoom(&bytes)) {}
  ~ElemDbRoom() { gtracDbUnmapRoom(base, bytes); }
  ElemDbRoom(const ElemDbRoom&) = delete;
  ElemDbRoom& operator=(const ElemDbRoom&) = delete;

  std::size_t bytes;
  void* base;
};

// The buffers of the rows a batch at a time, cut from a room of huge pages of their own (a buffer
// that outgrows it takes the heap's memory). The count of node uses leaves them to the elements'
// put that follows it, which gives them back: their pages enter memory once, not once a pass.
struct ElemDbBatchBuffers {
  // For rows of `width` node slots: the ids and topology codes, and three words a slot (node
  // ids, and a handle position or a node's place of four words), with room for their alignment.
  explicit ElemDbBatchBuffers(std::size_t width)
      : width(width),
        room(static_cast<std::size_t>(kGtracDbPutBatch) *
                 (2 * sizeof(int) + width * (2 * sizeof(int) + sizeof(DbElemNodePlace))) +
             5 * alignof(std::max_align_t)),
        memory(room.base, room.base ? room.bytes : 0, std::pmr::new_delete_resource()) {}

  std::size_t width;
  // The room and its resource, declared first, end after the buffers cut from them.
  ElemDbRoom room;
  std::pmr::monotonic_buffer_resource memory;
  std::pmr::vector<int> ids{&memory}, topologies{&memory}, nodeIds{&memory};
  std::pmr::vector<int> tags{&memory};                // the count of node uses: a handle position a slot
  std::pmr::vector<DbElemNodePlace> places{&memory};  // the elements' put: a node's place a slot
};

std::unique_ptr<ElemDbBatchBuffers>& elemDbBatchBuffers() {
  static std::unique_ptr<ElemDbBatchBuffers> buffers;
  return buffers;
}

// The buffers for rows of `width` node slots, made anew for wider rows.
ElemDbBatchBuffers& elemDbBatchBuffersFor(std::size_t width) {
  std::unique_ptr<ElemDbBatchBuffers>& buffers = elemDbBatchBuffers();
  if (!buffers || buffers->width < width) {
    buffers.reset();
    buffers = std::make_unique<ElemDbBatchBuffers>(width);
  }
  return *buffers;
}

// The store's elements as rows of DbFCreateElems (ids, topology codes and maxNodes node ids each;
// a node the element lost leaves its slot at 0), a batch at a time: reserve(buffers, slots) is called
// once with the buffers and the node slots of a whole batch, row(e, k) for each element after its row went in at
// position k, and batch(ids, topologies, nodeIds, maxNodes) for each batch. row also has the
// element's node view and its nodes (null for a node it lost).
template <class Reserve, class Row, class Batch>
void elemDbRows(ElementStore& store, Reserve reserve, Row row, Batch batch) {
  if (store.entries() == 0) return;
  int maxNodes = 1;
  {
    DbObjectStoreIterator<Element> it(store);
    while (Element* e = it()) maxNodes = std::max(maxNodes, e->numNodes());
  }
  const size_t width = static_cast<size_t>(maxNodes);
  // One batch of rows at a time, not a copy of the whole store.
  ElemDbBatchBuffers& buffers = elemDbBatchBuffersFor(width);
  std::pmr::vector<int>& ids = buffers.ids;
  std::pmr::vector<int>& topologies = buffers.topologies;
  std::pmr::vector<int>& nodeIds = buffers.nodeIds;
  ids.clear();
  topologies.clear();
  nodeIds.clear();
  ids.reserve(static_cast<size_t>(kGtracDbPutBatch));
  topologies.reserve(static_cast<size_t>(kGtracDbPutBatch));
  nodeIds.reserve(static_cast<size_t>(kGtracDbPutBatch) * width);
  reserve(buffers, static_cast<size_t>(kGtracDbPutBatch) * width);
  const auto flush = [&]() {
    batch(ids, topologies, nodeIds, maxNodes);
    ids.clear();
    topologies.clear();
    nodeIds.clear();
  };
  std::vector<const Node*> nodes(width);
  DbObjectStoreIterator<Element> it(store);
  while (Element* e = it()) {
    // A batch never starts at id 0, which asks the database to number the batch itself.
    if (ids.size() >= static_cast<size_t>(kGtracDbPutBatch) && e->id() != 0) flush();
    ids.push_back(e->id());
    const Element::NodeView view = e->nodeView();
    topologies.push_back(Element::topologyCode(view.shape, view.count));
    const size_t at = nodeIds.size();
    nodeIds.resize(at + width, 0);
    // A node the element lost leaves its slot at 0, which the database refuses for a corner.
    for (int j = 0; j < view.count; ++j) {
      const Node* n = modelindex::nodeAt(view.handles[j]);
      nodes[static_cast<size_t>(j)] = n;
      if (n) nodeIds[at + static_cast<size_t>(j)] = n->id();
    }
    row(e, at, view, nodes.data());
  }
  flush();
}

// Element::dbPut; made: the handle positions of the nodes whose records hold the store's elements;
// keys: their record keys.
int elemDbPut(ElementStore& store, const std::vector<bool>* made, DbNodeIdKeyTable* keys) {
  std::vector<int> zeros;  // the geometry rows: all 0
  std::pmr::vector<DbElemNodePlace>* places = nullptr;
  int put = 0;
  if (store.entries() == 0) return 0;
  EpElemPropsCacheInvalidate();
  const auto reserve = [&](ElemDbBatchBuffers& buffers, size_t slots) {
    places = &buffers.places;
    places->clear();
    if (made) places->reserve(slots);
  };
  const auto row = [&](Element*, size_t at, const Element::NodeView& view, const Node* const* nodes) {
    if (!made) return;
    places->resize(at, DbElemNodePlace{});
    const std::uint32_t* handles = view.handles;
    for (int j = 0; j < view.count; ++j) {
      DbElemNodePlace place{};
      const std::uint32_t pos = handles[j] ? modelindex::nodeHandlePosition(handles[j]) : 0;
      if (handles[j] && pos < made->size() && (*made)[pos])
        if (const Node* n = nodes[j]) place = DbElemNodePlace{{n->x(), n->y(), n->z()}, 1};
      places->push_back(place);
    }
  };
  const auto batch = [&](std::pmr::vector<int>& ids, std::pmr::vector<int>& topologies, std::pmr::vector<int>& nodeIds,
                         int maxNodes) {
    if (zeros.size() < ids.size()) zeros.assign(ids.size(), 0);
    if (made) places->resize(nodeIds.size(), DbElemNodePlace{});
    int existing = 0;
    const int n = static_cast<int>(ids.size());
    const int st = made ? DbFCreateElemsPlaced(n, maxNodes, topologies.data(), zeros.data(), zeros.data(),
                                               nodeIds.data(), places->data(), 0, ids.data(), &existing, keys)
                        : DbFCreateElems(n, maxNodes, topologies.data(), zeros.data(), zeros.data(), nodeIds.data(), 0,
                                         ids.data(), &existing);
    if (st && existing == 0) raiseError("Error code %d returned from DbFCreateElems.", st);
    if (existing != 0) raiseError("Attempt to overwrite elements in database.");
    put += n;
    places->clear();
  };
  {
    // The puts over the keys end also when one raises its error.
    struct KeysEnd {
      DbNodeIdKeyTable* keys;
      ~KeysEnd() {
        if (keys) (void)DbFCreateElemsPlacedEnd(keys);
      }
    } end{made ? keys : nullptr};
    elemDbRows(store, reserve, row, batch);
  }
  // The last pass over the rows: their buffers go back.
  elemDbBatchBuffers().reset();
  return put;
}

}  // namespace

int Element::dbPut(ElementStore& store) { return elemDbPut(store, nullptr, nullptr); }

int Element::dbPutPlaced(ElementStore& store, const std::vector<bool>& made, DbNodeIdKeyTable& keys) {
  return elemDbPut(store, &made, &keys);
}

void Element::countNodeUses(ElementStore& store, int* counts, std::size_t size) {
  std::pmr::vector<int>* tags = nullptr;
  const auto reserve = [&](ElemDbBatchBuffers& buffers, size_t slots) {
    tags = &buffers.tags;
    tags->clear();
    tags->reserve(slots);
  };
  const auto row = [&](Element*, size_t at, const Element::NodeView& view, const Node* const* nodes) {
    tags->resize(at, -1);
    const std::uint32_t* handles = view.handles;
    for (int j = 0; j < view.count; ++j)
      tags->push_back(handles[j] && nodes[j] ? static_cast<int>(modelindex::nodeHandlePosition(handles[j])) : -1);
  };
  const auto batch = [&](std::pmr::vector<int>& ids, std::pmr::vector<int>& topologies, std::pmr::vector<int>& nodeIds,
                         int maxNodes) {
    tags->resize(nodeIds.size(), -1);
    const int st = DbFCountElemNodeUses(static_cast<int>(ids.size()), maxNodes, topologies.data(), nodeIds.data(),
                                        tags->data(), static_cast<int>(std::min<std::size_t>(size, INT_MAX)), counts);
    if (st) raiseError("Error code %d returned from DbFCreateElems.", st);
    tags->clear();
  };
  elemDbRows(store, reserve, row, batch);
}

}  // namespace GTraC
