// Nodes and the database.
#include "trans/gtrac/model/node.h"

#include "db/fem/group/currentgroup.h"
#include "db/fem/node/dbnode.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/gtrac_db.h"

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

}  // namespace

int Node::dbGetAll(NodeStore& store) {
  int n = 0;
  (void)DbFCountNodes(&n);
  std::vector<int> ids(static_cast<size_t>(n));
  if (n > 0) {
    const int st = DbFGetNodeIds(n, ids.data());
    if (st) raiseError("Error code %d returned from DbFGetNodeIds.", st);
  }
  std::vector<int> refFrames, analyFrames;
  std::vector<float> xyz;
  nodeDbRead(n, ids.data(), refFrames, analyFrames, xyz);
  store.resize(n);
  for (int i = 0; i < n; ++i)
    store.insert(new Node(ids[static_cast<size_t>(i)], &xyz[static_cast<size_t>(3 * i)],
                          refFrames[static_cast<size_t>(i)], analyFrames[static_cast<size_t>(i)]));
  return n;
}

int Node::dbGetGroup(NodeStore& store, int groupId) {
  int total = 0, m = 0;
  (void)DbFCountNodes(&total);
  (void)DbFCountNodesInGroup(groupId, &m);
  std::vector<int> ids(static_cast<size_t>(m));
  if (m > 0) {
    const int st = DbFGetAllNodeIdsInGroup(m, groupId, ids.data());
    if (st) raiseError("Error code %d returned from DbFGetNodeIds.", st);
  }
  std::vector<int> refFrames, analyFrames;
  std::vector<float> xyz;
  nodeDbRead(m, ids.data(), refFrames, analyFrames, xyz);
  store.resize(total);
  int read = 0;
  for (int i = 0; i < m; ++i) {
    const size_t k = static_cast<size_t>(i);
    Node* held = store.find(ids[k]);
    if (held && !held->incomplete()) continue;
    if (held) {
      // Completed in place: whatever already points at the placeholder
      // sees the node's data.
      held->setPosition(xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2]);
      held->frames_ = modelindex::framePair(coordFrameStore().frameOrCreate(refFrames[k]),
                                            coordFrameStore().frameOrCreate(analyFrames[k]));
      held->setIncomplete(false);
    } else {
      store.insert(new Node(ids[k], &xyz[3 * k], refFrames[k], analyFrames[k]));
    }
    ++read;
  }
  return read;
}

int Node::dbPut(NodeStore& store) {
  if (store.entries() == 0) return 0;
  int group = 0;
  if (const int st = DbGetCurrentGroupId(&group)) raiseError("Error code %d returned from DbGetCurrentGroupId.", st);
  // One batch of rows at a time, not a copy of the whole store.
  std::vector<int> ids, refFrames, analyFrames;
  std::vector<float> xyz;
  ids.reserve(static_cast<size_t>(kGtracDbPutBatch));
  refFrames.reserve(static_cast<size_t>(kGtracDbPutBatch));
  analyFrames.reserve(static_cast<size_t>(kGtracDbPutBatch));
  xyz.reserve(3 * static_cast<size_t>(kGtracDbPutBatch));
  int put = 0;
  bool called = false;
  const auto flush = [&]() {
    int existing = 0;
    const int st = DbFCreateNodes(static_cast<int>(ids.size()), refFrames.data(), analyFrames.data(), xyz.data(), group,
                                  ids.data(), &existing);
    if (st) raiseError("Error code %d returned from DbFCreateNodes.", st);
    if (existing != 0) raiseError("Attempt to put nodes that already exist in database.");
    put += static_cast<int>(ids.size());
    called = true;
    ids.clear();
    refFrames.clear();
    analyFrames.clear();
    xyz.clear();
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
  }
  if (!ids.empty() || !called) flush();
  return put;
}

}  // namespace GTraC
