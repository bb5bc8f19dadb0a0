// Nodes and the database.
#include "trans/gtrac/model/node.h"

#include "db/fem/group/currentgroup.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodeidkeys.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/gtrac_db.h"

#include <algorithm>
#include <vector>

namespace GTraC {

namespace {

// Ids, frames and coordinates of the listed nodes.
void nodeDbRead(int n, const int* ids, std::vector<int>& refFrames, std::vector<int>& analyFrames,
                std::vector<float>& xyz) {
  refFrames.assign(static_cast<size_t>(n), 0);
  analyFrames.assign(static_cast<size_t>(n), 0);
  xyz.assign(static_cast<size_t>(3 * n), 0.0f);
  if (n == 0) return;
  const int st = DbFGetNodes(n, ids, refFrames.data(), analyFrames.data(), xyz.data());
  if (st) raiseError("Error code %d returned from DbFGetNodes.", st);
}

// Nodes read per batch: the ids and rows of a batch, not of the whole model, are held at once.
constexpr int kNodeDbBatch = 1 << 14;

// Calls f(id, coordinates, reference frame, analysis frame) for each listed node, reading them in
// batches.
template <class F>
void nodeDbForEach(int n, const int* ids, F f) {
  std::vector<int> refFrames, analyFrames;
  std::vector<float> xyz;
  for (int first = 0; first < n; first += kNodeDbBatch) {
    const int count = std::min(kNodeDbBatch, n - first);
    nodeDbRead(count, ids + first, refFrames, analyFrames, xyz);
    for (int i = 0; i < count; ++i) {
      const size_t k = static_cast<size_t>(i);
      f(ids[first + i], &xyz[3 * k], refFrames[k], analyFrames[k]);
    }
  }
}

// Calls f as nodeDbForEach does for each node of the group, in the group's order: the member ids
// are taken from the group's walk a batch at a time, never all at once.
template <class F>
void nodeDbForEachInGroup(int groupId, F f) {
  DbNodeCursor cursor;
  if (mDbInitGroupNodeIter(&cursor, groupId) != 0) return;
  std::vector<int> ids(static_cast<size_t>(kNodeDbBatch));
  for (bool more = true; more;) {
    int taken = 0;
    more = mDbTakeGroupNodes(&cursor, ids.data(), kNodeDbBatch, &taken) == 0;
    nodeDbForEach(taken, ids.data(), f);
  }
}

}  // namespace

int Node::dbGetAll(NodeStore& store) {
  int n = 0;
  (void)DbFCountNodes(&n);
  std::vector<int> ids(static_cast<size_t>(n));
  if (n > 0) {
    const int st = DbFGetNodeIds(n, ids.data());
    if (st) raiseError("Error code %d returned from DbFGetNodeIds.", st);
  }
  store.resize(n);
  nodeDbForEach(n, ids.data(), [&store](int id, const float* xyz, int refFrame, int analyFrame) {
    store.insert(new Node(id, xyz, refFrame, analyFrame));
  });
  return n;
}

int Node::dbGetGroup(NodeStore& store, int groupId) {
  int total = 0;
  (void)DbFCountNodes(&total);
  store.resize(total);
  int read = 0;
  DbObjectStoreSeek<Node> seek(store);
  nodeDbForEachInGroup(groupId, [&store, &seek, &read](int id, const float* xyz, int refFrame, int analyFrame) {
    Node* held = seek.find(id);
    if (held && !held->incomplete()) return;
    if (held) {
      // Completed in place: whatever already points at the placeholder
      // sees the node's data.
      held->setPosition(xyz[0], xyz[1], xyz[2]);
      held->frames_ =
          modelindex::framePair(coordFrameStore().frameOrCreate(refFrame), coordFrameStore().frameOrCreate(analyFrame));
      held->setIncomplete(false);
    } else {
      store.insert(new Node(id, xyz, refFrame, analyFrame));
    }
    ++read;
  });
  return read;
}

namespace {

// Node::dbPut, with the counts of the elements that use each node by handle position when given.
int nodeDbPut(NodeStore& store, const int* counts, std::size_t size, std::vector<bool>* made, DbNodeIdKeyTable* keys) {
  if (store.entries() == 0) return 0;
  int group = 0;
  if (const int st = DbGetCurrentGroupId(&group)) raiseError("Error code %d returned from DbGetCurrentGroupId.", st);
  // One batch of rows at a time, not a copy of the whole store.
  std::vector<int> ids, refFrames, analyFrames, elemCounts;
  std::vector<std::uint32_t> positions;  // of the batch's nodes with handles
  std::vector<float> xyz;
  ids.reserve(static_cast<size_t>(kGtracDbPutBatch));
  refFrames.reserve(static_cast<size_t>(kGtracDbPutBatch));
  analyFrames.reserve(static_cast<size_t>(kGtracDbPutBatch));
  xyz.reserve(3 * static_cast<size_t>(kGtracDbPutBatch));
  if (counts) elemCounts.reserve(static_cast<size_t>(kGtracDbPutBatch));
  int put = 0;
  bool called = false;
  const auto flush = [&]() {
    int existing = 0;
    const int st = counts ? DbFCreateNodesCounted(static_cast<int>(ids.size()), refFrames.data(), analyFrames.data(),
                                                  xyz.data(), elemCounts.data(), group, ids.data(), &existing, keys)
                          : DbFCreateNodes(static_cast<int>(ids.size()), refFrames.data(), analyFrames.data(),
                                           xyz.data(), group, ids.data(), &existing);
    if (st) raiseError("Error code %d returned from DbFCreateNodes.", st);
    if (existing != 0) raiseError("Attempt to put nodes that already exist in database.");
    put += static_cast<int>(ids.size());
    called = true;
    if (made)
      for (const std::uint32_t at : positions) (*made)[at] = true;
    ids.clear();
    refFrames.clear();
    analyFrames.clear();
    xyz.clear();
    elemCounts.clear();
    positions.clear();
  };
  DbObjectStoreIterator<Node> it(store);
  while (Node* n = it()) {
    if (n->incomplete()) continue;
    // A batch never starts at id 0, which asks the database to number the batch itself.
    if (ids.size() >= static_cast<size_t>(kGtracDbPutBatch) && n->id() != 0) flush();
    ids.push_back(n->id());
    refFrames.push_back(n->refFrame() ? n->refFrame()->id() : 0);
    analyFrames.push_back(n->analyFrame() ? n->analyFrame()->id() : 0);
    xyz.push_back(n->x());
    xyz.push_back(n->y());
    xyz.push_back(n->z());
    if (counts) {
      int count = 0;
      if (const std::uint32_t handle = n->usedHandle()) {
        const std::uint32_t at = modelindex::nodeHandlePosition(handle);
        if (at < size) count = counts[at];
        if (at < made->size()) positions.push_back(at);
      }
      elemCounts.push_back(count);
    }
  }
  if (!ids.empty() || !called) flush();
  return put;
}

}  // namespace

int Node::dbPut(NodeStore& store) { return nodeDbPut(store, nullptr, 0, nullptr, nullptr); }

int Node::dbPutCounted(NodeStore& store, const int* counts, std::size_t size, std::vector<bool>& made,
                       DbNodeIdKeyTable& keys) {
  made.assign(modelindex::nodeHandlePositions(), false);
  keys.clear();
  return nodeDbPut(store, counts, size, &made, &keys);
}

}  // namespace GTraC
