// Node modification, renumbering, equivalencing and deletion with the data
// that refers to nodes: elements, MPC terms, groups, geometry associations,
// frames, field rows and schema nodes here; regions, loads and the other
// layers above through the node-change event.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/mpc/dbmpc.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodeelemcache.h"
#include "db/util/dbevents.h"
#include "db/util/dbfieldval.h"
#include "db/util/dbgeom.h"
#include "db/util/dbhandle.h"
#include "db/util/dbheap.h"
#include "db/util/dbhooks.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/message/message.h"
#include "utilities/sys/utlcontinue.h"

namespace {

// Carries renumbering, merging, deletion and new coordinates of nodes through the records and
// schema objects that depend on them; the first three also raise an event listing the ids. The
// shared state nu holds the bracket depth, the queue of deletes and the presence flags that let a
// step be skipped when no data of its kind exists. The outermost DbBeginNodeUpdate counts that
// data, and the matching DbEndNodeUpdate runs the queued deletes and sets the flags back to true.
// Deletion asks DbNodeInUse first, then runs at once or waits in the queue. Renumbering and
// merging open the bracket themselves.
constexpr int nuStsInUse = 13000005;
constexpr int nuStsIdOverflow = 13000206;
constexpr int nuStsIdTaken = 13000207;
constexpr int nuMsgFrameReleased = 2001331;

// Which dependent data exists; all assumed present outside a bracket.
struct NuPresence {
  bool mpcTerms = true;
  bool fields = true;
  bool simNodes = true;
  bool simElements = true;
};

// depth counts the open brackets. While batch is set, deletes collect in pending, where an id may
// stand twice, until the outermost bracket closes.
struct NuState {
  int depth = 0;
  bool batch = false;
  std::vector<int32_t> pending;
  NuPresence present;
} nu;

// Without a current database there are no schema objects, hence 0. The callers only need to know
// whether the count is above zero.
int nuSchemaCount(int (*count)()) {
  if (!Db::m_current) return 0;
  try {
    return count();
  } catch (const DbFatalError&) {
    // A fatal database error has to reach the caller; the handler below would turn it into a
    // count.
    throw;
  } catch (...) {
    // Any other failure counts as one object, so the dependent step is run rather than skipped.
    return 1;
  }
}

// The flags are a snapshot taken as the bracket opens: data of a kind that was absent then and is
// created inside the bracket goes unseen, save for schema nodes and elements after
// DbRefreshSimPresence.
void nuComputePresence() {
  nu.present.mpcTerms = dbRel(DB_REL_MPC_TERM_NODE)->recordCount > 0;
  nu.present.fields = nuSchemaCount([] { return Field::getCount(); }) > 0;
  nu.present.simNodes = nuSchemaCount([] { return SimNode::getCount(); }) > 0;
  nu.present.simElements = nuSchemaCount([] { return SimElement::getCount(); }) > 0;
}

// Tells the layers above which nodes changed (from[i] -> to[i]; to is null
// for deletions).
void nuNotify(int action, const std::vector<int32_t>& from, const std::vector<int32_t>* to, int mergeLoads = 0) {
  if (from.empty()) return;
  // The event points into the caller's vectors, so its arrays hold only while DbEventNotify runs.
  DbIdChangeEvent event{DB_EVENT_TYPE_NODE,        action,    static_cast<int>(from.size()), from.data(),
                        to ? to->data() : nullptr, mergeLoads};
  DbEventNotify(&event);
}

bool nuSameKey(RecordKey a, RecordKey b) { return a.page == b.page && a.offset == b.offset; }

// The element's centre: the mean of its corner nodes.
void nuUpdateCentre(int32_t elemId) {
  RecordKey key;
  if (mDbFindElement(elemId, &key) != 0) return;
  const DbElemRecord* e = nullptr;
  if (dbAddressForRead(key, &e) != 0) return;
  int corners = 0;
  if (DbFGetElemTopNCorner(e->topology, &corners) != 0 || corners <= 0) return;
  std::vector<int> ids(static_cast<std::size_t>(e->nodeCount), 0);
  if (!ids.empty()) (void)mDbGetElemNodeIds(elemId, e->nodeCount, ids.data());
  double sum[3] = {0, 0, 0};
  int used = 0;
  // Slots with id 0 and corners without a node record are left out, and the divisor is the number
  // of corners found: with one of four corners missing, the sum is divided by 3. With none found
  // the old centre stays.
  for (int s = 0; s < corners && s < static_cast<int>(ids.size()); ++s)
    if (const DbNodeRecord* n = ids[s] ? DbGetNodeRecordPtr(ids[s]) : nullptr) {
      sum[0] += n->x;
      sum[1] += n->y;
      sum[2] += n->z;
      ++used;
    }
  if (used == 0) return;
  DbElemRecord* w = nullptr;
  if (dbAddressForWrite(key, &w) != 0) return;
  for (int c = 0; c < 3; ++c) w->centre[c] = DbDoubleToFloat(sum[c] / used);
}

// Coordinate frames defined by the node lose their reference nodes.
void nuReleaseFrames(int32_t nodeId) {
  if (!nu.present.simNodes || !Db::m_current) return;
  KdbRef<SimNode> node;
  if (!SimNode::lookup(node, nodeId).isOk()) return;
  // The frame ids are gathered first and the iterator is closed before DbSetCoordRefNodes changes
  // a frame, so the walk never runs over data being altered.
  std::vector<int> frames;
  KdbIter<SimEntities> it;
  KdbResult r = node->entities().initIterator(it);
  KdbRef<SimEntities> list;
  while (r.isOk() && (r = it.next(list)).isOk()) {
    const KdbRef<SimBase> owner = list->itsOwner();
    if (owner.isNull()) continue;
    const KdbRef<CoordinateFrame> frame = owner->asCoordinateFrame();
    if (!frame.isNull()) frames.push_back(frame->id());
  }
  it.empty();
  for (int frameId : frames) {
    const int args[2] = {nodeId, frameId};
    (void)MsgToUser(nuMsgFrameReleased, 2, args, nullptr, 2, nullptr);
    const int none[3] = {0, 0, 0};
    (void)DbSetCoordRefNodes(frameId, none);
  }
}

// Takes three coordinates per node, node i at xyz[3 * i]. An unknown id does not stop the run: the
// remaining nodes are still moved, and DB_STS_NODE_NOT_FOUND is returned at the end.
template <class Real>
int nuModifyCoords(int n, const int* ids, const Real* xyz) {
  bool missing = false;
  for (int i = 0; i < n; ++i) {
    DbNodeRecord* record = DbGetNodeRecordPtr(ids[i]);
    if (!record) {
      missing = true;
      continue;
    }
    record->x = xyz[3 * i];
    record->y = xyz[3 * i + 1];
    record->z = xyz[3 * i + 2];
    if (record->elemCount > 0) {
      DbNodeElemWalk walk;
      // The element ids are collected before any centre is recomputed, since nuUpdateCentre writes
      // element records and the walk should be over by then. The new coordinates are already
      // stored, so the mean uses them.
      std::vector<int> elems;
      if (mDbInitNodeElemIter(&walk, ids[i]) == 0) {
        int e = 0, pos = 0, top = 0;
        while (mDbNextNodeElem(&walk, &e, &pos, &top) == 0) elems.push_back(e);
      }
      for (int e : elems) nuUpdateCentre(e);
    }
    nuReleaseFrames(ids[i]);
  }
  return missing ? DB_STS_NODE_NOT_FOUND : 0;
}

// Moves node a to id b with everything keyed by its id.
void nuRenumberOne(int32_t a, int32_t b) {
  // Id b must be free, which the callers see to. Statuses are dropped and no event is raised here;
  // DbFRenumberNodes reports the whole list once it is done.
  if (nu.present.mpcTerms) (void)mDbRekeyMpcNode(a, b);
  if (nu.present.fields) {
    (void)mDbRenumberFieldNode(a, b);
    (void)mDbRenumberFieldElemNode(a, b);
  }
  (void)mDbRekeyNodeGeometry(a, b);
  (void)mDbRekeyNodeRecord(a, b);
  // Analysis and reference ids have no rekey call here, so they are read under a, deleted there
  // and stored under b. A node with both at 0 needs no entry.
  int analysis = 0, reference = 0;
  if (mDbGetNodeAnalysisIds(a, &analysis, &reference) == 0 && (analysis || reference)) {
    (void)mDbDeleteNodeAnalysisIds(a);
    (void)mDbSetNodeAnalysisIds(b, analysis, reference);
  }
  (void)mDbRekeyNodeGroups(a, b);
  if (nu.present.simNodes && Db::m_current) {
    KdbRef<SimNode> node;
    if (SimNode::lookup(node, a).isOk() && node->set_id(b).isOk()) (void)node.update();
  }
}

bool nuExists(int32_t id) { return DbGetNodeRecordPtr(id) != nullptr; }

// Every slot of the element that refers to record `from` refers to `to`.
void nuReplaceSlots(int32_t elemId, RecordKey from, RecordKey to) {
  RecordKey key;
  if (mDbFindElement(elemId, &key) != 0) return;
  const DbElemRecord* e = nullptr;
  if (dbAddressForRead(key, &e) != 0 || e->nodeCount == 0) return;
  // The slot count and block key are copied out before the write access, so the read pointer is
  // not used after it. An element that holds both nodes ends up with the kept one twice: slots r,
  // k, x become k, k, x.
  const int slots = e->nodeCount;
  const RecordKey block = e->nodes;
  RecordKey* slot = nullptr;
  if (dbRecordWrite(block, slots, &slot) != 0) return;
  for (int s = 0; s < slots; ++s)
    if (nuSameKey(slot[s], from)) slot[s] = to;
}

// Merges node r onto node k. 0 or the failing step's status.
int nuEquivOne(int32_t r, int32_t k) {
  // Both records must exist before anything is changed. The record of r goes last, because the
  // steps before it still read r's groups, geometry, elements and key. A failing step returns at
  // once and leaves the earlier ones done.
  RecordKey keyR, keyK;
  if (const int st = mDbFindNode(r, &keyR)) return st;
  if (const int st = mDbFindNode(k, &keyK)) return st;
  // Groups of r that k is not in.
  std::vector<int> groupsR, groupsK;
  DbNodeCursor cursor;
  int g = 0;
  for (int st = mDbInitGroupsOfNode(&cursor, r); st == 0 && mDbNextGroupOfNode(&cursor, &g) == 0;) groupsR.push_back(g);
  for (int st = mDbInitGroupsOfNode(&cursor, k); st == 0 && mDbNextGroupOfNode(&cursor, &g) == 0;) groupsK.push_back(g);
  // Sorted for the binary search below, so that k is not inserted again into a group it already
  // belongs to.
  std::sort(groupsK.begin(), groupsK.end());
  for (int group : groupsR)
    if (!std::binary_search(groupsK.begin(), groupsK.end(), group))
      if (const int st = mDbInsertNodeGroup(keyK, group)) return st;
  // Geometry: k takes r's first association when it has none.
  int typeR = 0, entityR = 0, typeK = 0, entityK = 0;
  float position[3] = {0, 0, 0}, unused[3];
  (void)mDbGetNodeGeometry(k, &typeK, &entityK, unused);
  // Type 0 means no association. One that k already has is kept, and r's is then ignored.
  if (typeK == 0 && mDbGetNodeGeometry(r, &typeR, &entityR, position) == 0 && typeR != 0)
    if (const int st = mDbSetNodeGeometry(k, typeR, entityR, position, keyK)) return st;
  // Elements: their slots of r refer to k.
  std::vector<int> elems;
  DbNodeElemWalk walk;
  if (mDbInitNodeElemIter(&walk, r) == 0) {
    int e = 0, pos = 0, top = 0;
    while (mDbNextNodeElem(&walk, &e, &pos, &top) == 0) elems.push_back(e);
  }
  for (int e : elems) nuReplaceSlots(e, keyR, keyK);
  if (nu.present.mpcTerms) (void)mDbRekeyMpcNode(r, k);
  if (nu.present.simNodes && Db::m_current) {
    KdbRef<SimNode> nodeR, nodeK;
    if (SimNode::lookup(nodeR, r).isOk()) {
      // When k has no schema node, r's simply takes the id k and keeps its containers.
      if (!SimNode::lookup(nodeK, k).isOk()) {
        if (nodeR->set_id(k).isOk()) (void)nodeR.update();
      } else {
        // k has its own: every container of r's names k's instead.
        std::vector<KdbRef<SimEntities>> lists;
        // The containers are listed before they are edited, because the edits change the very
        // relation this iterator runs over.
        KdbIter<SimEntities> it;
        KdbResult res = nodeR->entities().initIterator(it);
        KdbRef<SimEntities> list;
        while (res.isOk() && (res = it.next(list)).isOk()) lists.push_back(list);
        it.empty();
        for (KdbRef<SimEntities>& l : lists) {
          if (const KdbRef<SimEntitiesArr> arr = l->asSimEntitiesArr(); !arr.isNull()) {
            // An array keeps its order and length: each slot that names r's node is overwritten in
            // place. A set has no positions, so there a remove and an insert do the same.
            KdbRefVarArray<SimEntity> slots = arr->entityArr();
            for (int s = 0; s < slots.getCount(); ++s)
              if (DbHandleSameInstance(slots[s], nodeR)) (void)slots.set(s, nodeK);
          } else if (const KdbRef<SimEntitiesSet> set = l->asSimEntitiesSet(); !set.isNull()) {
            (void)set->entitySet().remove(nodeR);
            (void)set->entitySet().insert(nodeK);
          }
          (void)nodeK->entities().insert(l);
        }
        (void)nodeR.remove();
      }
    }
  }
  // Comes after the slots were switched to k, and before r's record is deleted, since r's element
  // list is still needed here.
  if (const int st = mDbMergeNodeElemLists(r, k)) return st;
  (void)mDbRemoveNodeFromAllGroups(r);
  const int deleted = mDbDeleteNodeRecord(r);
  // mDbDeleteNodeRecord answers with the deleted id on success: for r = 12, a 12 becomes 0 and any
  // other value is passed on as the status.
  return deleted == r ? 0 : deleted;
}

// Neither checks for use nor raises the event; both must have happened before. The caller also
// runs fieldNodeRowsChanged, once for however many nodes it deletes.
void nuDeleteOne(int32_t id) {
  if (nu.present.fields) {
    (void)mDbDeleteNodeFieldRows(id);
    (void)mDbDeleteElemNodeFieldRows(id);
  }
  (void)mDbRemoveNodeFromAllGroups(id);
  (void)mDbDeleteNodeRecord(id);
}

// Deletes the queued nodes in descending id order after telling the layers
// above about all of them at once.
void nuFlushDeletes() {
  // The queue is emptied into a local list, and duplicates are dropped so that no id is deleted
  // twice: 7, 3, 7 is announced as 3, 7 and deleted as 7, then 3. The event goes out while the
  // records still exist.
  std::vector<int32_t> ids;
  ids.swap(nu.pending);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  nuNotify(DB_ID_EVENT_DELETED, ids, nullptr);
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) nuDeleteOne(*it);
  if (!ids.empty()) (void)dbAttrHooks().fieldNodeRowsChanged();
}

}  // namespace

// Brackets nest, and only the outermost call counts the dependent data.
int DbBeginNodeUpdate() {
  if (nu.depth++ == 0) nuComputePresence();
  return 0;
}

int DbEndNodeUpdate() {
  if (nu.depth > 0 && --nu.depth == 0) {
    // The flush comes before the flags are reset, as nuDeleteOne still reads them. An end without
    // a begin finds depth 0 and does nothing.
    if (nu.batch) nuFlushDeletes();
    nu.present = NuPresence();
    nu.batch = false;
  }
  return 0;
}

// With force, both schema flags are set without counting and 1 is returned; otherwise both are
// counted anew and the number of schema elements is returned. The flags then hold until an
// outermost bracket opens or closes, or DbResetNodeDelete runs.
int DbRefreshSimPresence(int force) {
  if (force) {
    nu.present.simNodes = nu.present.simElements = true;
    return 1;
  }
  const int elements = nuSchemaCount([] { return SimElement::getCount(); });
  nu.present.simNodes = nuSchemaCount([] { return SimNode::getCount(); }) > 0;
  nu.present.simElements = elements > 0;
  return elements;
}

void DbBeginNodeLocationUpdates() {}
void DbEndNodeLocationUpdates() {}

int DbBeginNodeDelete() {
  (void)DbBeginNodeUpdate();
  nu.pending.clear();
  nu.batch = true;
  return 0;
}

// Deletes the queue only if this closes the outermost bracket; inside another one the nodes stay
// until that ends.
int DbFDeleteNodesInList() { return DbEndNodeUpdate(); }

// Drops the queue without deleting anything and closes all open brackets at once, so a
// DbEndNodeUpdate still to come has no effect.
void DbResetNodeDelete() {
  nu.present = NuPresence();
  std::vector<int32_t>().swap(nu.pending);
  nu.batch = false;
  nu.depth = 0;
}

int DbFModifyNodeCoords(int n, const int* ids, const float* xyz) { return nuModifyCoords(n, ids, xyz); }
int DbFModifyNodeCoordsVec(int n, const int* ids, const double* xyz) { return nuModifyCoords(n, ids, xyz); }

namespace {

// Sets the analysis frame (analysis true) or the reference frame of each node, keeping the other.
int nuUpdateFrames(int n, const int* ids, const int* frames, bool analysis) {
  bool missing = false;
  for (int i = 0; i < n; ++i) {
    if (!nuExists(ids[i])) {
      missing = true;
      continue;
    }
    // Both ids are read before the entry is deleted, so the one not being set is written back
    // unchanged; without an entry it stays 0.
    int analysisFrame = 0, referenceFrame = 0;
    (void)mDbGetNodeAnalysisIds(ids[i], &analysisFrame, &referenceFrame);
    (void)mDbDeleteNodeAnalysisIds(ids[i]);
    if (analysis)
      analysisFrame = frames[i];
    else
      referenceFrame = frames[i];
    if (const int st = mDbSetNodeAnalysisIds(ids[i], analysisFrame, referenceFrame)) return st;
  }
  return missing ? DB_STS_NODE_NOT_FOUND : 0;
}

}  // namespace

int DbFUpdateNodeAcid(int n, const int* ids, const int* frames) { return nuUpdateFrames(n, ids, frames, true); }

int DbFUpdateNodeRcid(int n, const int* ids, const int* frames) { return nuUpdateFrames(n, ids, frames, false); }

// Stops at the first failure or interrupt and keeps the associations made so far. An unknown
// entity type is skipped without a status.
int DbSetNodesGeometry(int n, const int* entityIds, const int* entityTypes, const int* nodeIds, const float* params) {
  for (int i = 0; i < n; ++i) {
    if (UtlContinueCheck() == 0) return DB_STS_FEM_INTERRUPTED;
    RecordKey node;
    if (mDbFindNode(nodeIds[i], &node) != 0) return DB_STS_NODE_NOT_FOUND;
    int values = 0;
    RecordKey entity;
    int st = 0;
    switch (entityTypes[i]) {
      case 1:
        st = mDbFindPoint(entityIds[i], &entity), values = 0;
        break;
      case 2:
        st = mDbFindCurve(entityIds[i], &entity), values = 1;
        break;
      case 3:
        st = mDbFindSurface(entityIds[i], &entity), values = 2;
        break;
      case 4:
        st = mDbFindSolid(entityIds[i], &entity), values = 3;
        break;
      default:
        continue;
    }
    if (st) return st;
    float position[3] = {0, 0, 0};
    // params has three places per node whatever the type, and the unused ones are ignored: for i =
    // 2 on a surface, params[6] and params[7] are taken and the third value stays 0.
    for (int v = 0; v < values; ++v) position[v] = params[3 * i + v];
    if (const int added = mDbSetNodeGeometry(nodeIds[i], entityTypes[i], entityIds[i], position, node)) return added;
  }
  return 0;
}

// oldIds is also working storage: a negative entry marks a node parked at its temporary id.
// Entries are positive again once their node has arrived, so the event at the end carries the
// original ids.
int DbFRenumberNodes(int n, int* oldIds, const int* newIds) {
  if (n <= 0) return 0;
  // No node holds INT_MIN, the one id without a temporary -id.
  for (int i = 0; i < n; ++i)
    if (oldIds[i] == INT_MIN) return DB_STS_NODE_NOT_FOUND;
  // Only the first new id is tested, as the start of a run of n. From 2147483640, 7 ids are
  // accepted and 8 are refused. The wider type keeps the subtraction from overflowing when that id
  // is negative.
  if (static_cast<long long>(INT_MAX) - newIds[0] < n) {
    const int args[2] = {n, newIds[0]};
    (void)MsgToUser(nuStsIdOverflow, 4, args, nullptr, 2, nullptr);
    return nuStsIdOverflow;
  }
  (void)DbBeginNodeUpdate();
  int lastId = 0;
  (void)DbGetLastNodeId(&lastId);
  // Pass 1: to the new id when it is free, else to the temporary -old.
  for (int i = 0; i < n; ++i) {
    if (newIds[i] == oldIds[i]) continue;
    // Swapping 1 and 2: node 1 finds 2 taken and goes to -1, node 2 then finds 1 free and moves
    // there, and pass 2 takes -1 to 2.
    if (nuExists(newIds[i])) {
      nuRenumberOne(oldIds[i], -oldIds[i]);
      oldIds[i] = -oldIds[i];
    } else {
      nuRenumberOne(oldIds[i], newIds[i]);
    }
    // The answer is ignored, because stopping here would leave nodes under temporary ids.
    if (i % 20 == 19) (void)UtlContinueCheck();
  }
  // Pass 2: the temporary ids to their new ids.
  for (int i = 0; i < n; ++i) {
    if (oldIds[i] >= 0) continue;
    // Still taken after pass 1 means the holder is not going to leave, such as a node outside the
    // list or a repeated new id. Everything moved so far is then put back.
    if (nuExists(newIds[i])) {
      // Nodes before i that have reached their new ids are parked again first, since they may sit
      // on an old id that a later entry needs back.
      for (int j = i - 1; j >= 0; --j)
        if (oldIds[j] > 0 && newIds[j] != oldIds[j]) {
          nuRenumberOne(newIds[j], -oldIds[j]);
          oldIds[j] = -oldIds[j];
        }
      // Runs backwards because in pass 1 a node could move straight only to an id that was free or
      // that an earlier entry had left. The later node must give it up before the earlier one
      // returns.
      for (int j = n - 1; j >= 0; --j) {
        if (oldIds[j] < 0) {
          nuRenumberOne(oldIds[j], -oldIds[j]);
          oldIds[j] = -oldIds[j];
        } else if (newIds[j] != oldIds[j]) {
          nuRenumberOne(newIds[j], oldIds[j]);
        }
      }
      (void)DbEndNodeUpdate();
      dbRel(DB_REL_NODE)->latestLabel = lastId;
      const int args[1] = {newIds[i]};
      (void)MsgToUser(nuStsIdTaken, 4, args, nullptr, 1, nullptr);
      return nuStsIdTaken;
    }
    nuRenumberOne(oldIds[i], newIds[i]);
    oldIds[i] = -oldIds[i];
  }
  (void)DbEndNodeUpdate();
  dbRel(DB_REL_NODE)->latestLabel = newIds[n - 1];
  std::vector<int32_t> from, to;
  for (int i = 0; i < n; ++i)
    if (oldIds[i] != newIds[i]) {
      from.push_back(oldIds[i]);
      to.push_back(newIds[i]);
    }
  nuNotify(DB_ID_EVENT_RENUMBERED, from, &to);
  return 0;
}

int dbEquivNodes(int n, const int* removed, const int* retained, int mergeLoads) {
  if (n <= 0) return 0;
  if (const int st = mDbBuildNodeElemCache()) return st;
  (void)DbBeginNodeUpdate();
  // Loads are merged first, while both nodes of each pair still exist. The hook takes the retained
  // ids before the removed ones, the reverse of this function.
  if (mergeLoads)
    if (const int st = dbAttrHooks().equivNodeLoads(n, retained, removed)) {
      (void)DbEndNodeUpdate();
      return st;
    }
  if (nu.present.fields) {
    for (int i = 0; i < n; ++i) {
      (void)mDbRenumberFieldNode(removed[i], retained[i]);
      (void)mDbRenumberFieldElemNode(removed[i], retained[i]);
    }
    if (const int st = dbAttrHooks().fieldNodeRowsChanged()) {
      (void)DbEndNodeUpdate();
      return st;
    }
  }
  // Only pairs really merged are listed, so the event is right even when a failure or an interrupt
  // ends the loop early. An interrupt leaves the result at 0.
  std::vector<int32_t> from, to;
  int result = 0;
  for (int i = 0; i < n; ++i) {
    if (removed[i] == retained[i]) continue;
    if ((result = nuEquivOne(removed[i], retained[i])) != 0) break;
    from.push_back(removed[i]);
    to.push_back(retained[i]);
    if (i % 500 == 499 && UtlContinueCheck() == 0) break;
  }
  nuNotify(DB_ID_EVENT_EQUIVALENCED, from, &to, mergeLoads);
  (void)DbEndNodeUpdate();
  return result;
}

int DbFEquivNodes(int n, const int* removed, const int* retained) { return dbEquivNodes(n, removed, retained, 1); }
int DbFEquivNodes2(int n, const int* removed, const int* retained) { return dbEquivNodes(n, removed, retained, 0); }
int DbFEquivNodesOpt(int n, const int* removed, const int* retained, int skipLoads) {
  return dbEquivNodes(n, removed, retained, skipLoads ? 0 : 1);
}

// Looks at this layer's own data first and asks the layers above, through the event, only when
// nothing here uses the node.
int DbNodeInUse(int id) {
  const DbNodeRecord* record = DbGetNodeRecordPtr(id);
  if (record && record->elemCount > 0) return nuStsInUse;
  if (nu.present.mpcTerms) {
    const DbMpcNodeRecord* term = nullptr;
    if (mDbInitNodeMpcIter(id) == 0 && mDbNextNodeMpc(&term) == 0 && term) return nuStsInUse;
  }
  if (nu.present.fields && mDbCountElemNodeResultRows(0, id)) return nuStsInUse;
  if (nu.present.simNodes && Db::m_current) {
    KdbRef<SimNode> node;
    if (SimNode::lookup(node, id).isOk()) return nuStsInUse;
  }
  DbIdInUseEvent event{DB_EVENT_TYPE_NODE, DB_ID_EVENT_IN_USE, id, 0};
  DbEventNotify(&event);
  return event.inUse ? nuStsInUse : 0;
}

int DbDeleteNode(int id) {
  if (const int st = DbNodeInUse(id)) return st;
  // Within a batch, 0 means that the node is queued, not that it is gone.
  if (nu.batch) {
    nu.pending.push_back(id);
    return 0;
  }
  nuNotify(DB_ID_EVENT_DELETED, std::vector<int32_t>{id}, nullptr);
  nuDeleteOne(id);
  (void)dbAttrHooks().fieldNodeRowsChanged();
  return 0;
}

// All nodes are checked before the first is deleted. With allOrNothing, one node in use discards
// the whole queue and statuses is left untouched; otherwise such nodes are skipped and marked in
// statuses, if given.
int dbDeleteNodes(int n, const int* ids, int allOrNothing, int* statuses) {
  if (!allOrNothing && statuses) std::fill(statuses, statuses + std::max(n, 0), 0);
  (void)DbBeginNodeDelete();
  for (int i = 0; i < n; ++i) {
    if (DbNodeInUse(ids[i]) == nuStsInUse) {
      if (allOrNothing) {
        DbResetNodeDelete();
        return nuStsInUse;
      }
      if (statuses) statuses[i] = nuStsInUse;
      continue;
    }
    nu.pending.push_back(ids[i]);
  }
  return DbFDeleteNodesInList();
}

int DbFDeleteNodes(int n, const int* ids) { return dbDeleteNodes(n, ids, 1, nullptr); }

// Outside a bracket this is normally 1, as the flags then assume the data is present.
int dbUpdateFieldsPresent() { return nu.present.fields ? 1 : 0; }
int dbUpdateSimElementsPresent() { return nu.present.simElements ? 1 : 0; }
