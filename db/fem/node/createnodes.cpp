// Batch node creation.
#include <climits>
#include <cstdint>

#include "db/fem/node/dbnode.h"
#include "db/fem/node/femgroup.h"
#include "db/fem/node/nodeidkeys.h"
#include "db/fem/node/nodeelemcache.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "db/util/dbstatus.h"
#include "utilities/sys/utlcontinue.h"

// Workers of the node relation (noderel.cpp).
DbNodeRecord* dbNodeCreateRecord(int32_t id, bool append, RecordKey* keyOut, int* status);
// memberAppend: the membership's key (group, id) sorts after every key of its member index.
int dbNodeInsertGroup(RecordKey node, const DbNodeRecord* record, int32_t groupId, bool append, bool memberAppend);

namespace {

// Count of nodes the last batch completed; -1 as long as no batch has got past finding its group.
int nodeCreatePosition = -1;
// Id of the group found by the last successful lookup, 0 for none. A batch that names it again
// skips the group table.
int nodeCachedGroup = 0;

// Shared body of the creation calls; Real is the precision of xyz, while the record stores doubles
// either way. The group is resolved before the first record is made, so an unknown group creates
// nothing. Later errors keep the nodes already made, and an interruption removes them again.
template <class Real>
int dbCreateNodes(int n, const int* referenceFrames, const int* analysisFrames, const Real* xyz, const int* elemCounts,
                  int groupId, int* ids, int* duplicateId, DbNodeIdKeyTable* keys) {
  nodeCreatePosition = -1;
  int32_t next = 0;
  (void)DbGetNextNodeId(&next);
  // Held in 64 bits so that adding 1 to 2147483647 does not overflow.
  int64_t nextFree = next;

  int32_t group = 0;
  if (groupId == 0) {
    if (int st = dbFemCurrentGroup(&group, "DbAbort during select - viewport table",
                                   "DbAlert during select - viewport table"))
      return st;
  } else if (groupId > 0 && groupId == nodeCachedGroup) {
    // The group passed a lookup in an earlier batch, so its table is not read again.
    group = groupId;
  } else if (groupId > 0) {
    if (int st = dbFemLookupGroup(groupId, &group, 0)) return st;
    if (group != 0) nodeCachedGroup = group;
  }
  // A negative groupId matches no branch above and ends here too, as does a viewport without an
  // active group.
  if (group == 0) return DB_STS_GROUP_NOT_FOUND;

  Relation* rel = dbRel(DB_REL_NODE);
  BTreeIndex* ids_ = &rel->index[DB_NODE_IX_ID];
  const int32_t savedLastCreated = rel->latestLabel;
  // Largest key of "id": ids above it are appended.
  int64_t largest = nextFree - 1;
  // From here on a stopped batch reports the 1-based place of the node it was working on.
  nodeCreatePosition = 0;
  // The first id decides for the whole batch: a 0 further down a list of given ids is not
  // generated but refused by the range check below.
  const bool generate = n > 0 && ids[0] == 0;
  // New nodes are visible: their memberships go into "group_node".
  FemMemberTail members(&rel->index[DB_NODE_IX_GROUP_NODE]);
  for (int i = 0; i < n; ++i) {
    // The user is asked at i = 19000, 39000 and so on, so batches of up to 19000 nodes run without
    // a check.
    if (i % 20000 == 19000 && UtlContinueCheck() == 0) {
      for (int k = 0; k < nodeCreatePosition; ++k) {
        (void)mDbRemoveNodeFromAllGroups(ids[k]);
        (void)mDbDeleteNodeRecord(ids[k]);
      }
      // The noted keys name records that were just deleted.
      if (keys) keys->clear();
      rel->latestLabel = savedLastCreated;
      return DB_STS_FEM_INTERRUPTED;
    }
    int64_t id;
    if (generate) {
      // With nextFree at 2147483647 this node gets that id and nextFree becomes 2147483648. The
      // node after it gets -1 in ids and stops the batch at the range check.
      id = nextFree;
      ids[i] = static_cast<int32_t>(id > INT32_MAX ? -1 : id);
      nextFree = id < 0 ? -1 : id + 1;
      if (nextFree > static_cast<int64_t>(INT32_MAX) + 1) nextFree = -1;
    } else {
      id = ids[i];
      // Only ids below nextFree can be taken already. With nextFree 11 and ids 20, 15, 20, the
      // first moves nextFree to 21, 15 is looked up and found free, and the second 20 is reported
      // as a duplicate.
      if (id >= 1 && id < nextFree) {
        RecordKey existing;
        if (bTreeFetch(ids_, &ids[i], &existing) == 0) {
          *duplicateId = ids[i];
          return DB_STS_DUPLICATE;
        }
      } else if (id >= nextFree) {
        nextFree = id + 1;
      }
    }
    if (id <= 0 || id > INT32_MAX) return DB_STS_NODE_ID_OVERFLOW;
    const int32_t nodeId = static_cast<int32_t>(id);
    // An id given out of order, such as 15 after 20, must not be appended, or the index would lose
    // its key order.
    const bool append = id > largest;
    RecordKey key;
    int st = 0;
    DbNodeRecord* record = dbNodeCreateRecord(nodeId, append, &key, &st);
    if (!record) {
      if (st == DB_STS_DUPLICATE) *duplicateId = nodeId;
      return st;
    }
    record->reserved4 = 0;
    record->x = static_cast<double>(xyz[3 * i]);
    record->y = static_cast<double>(xyz[3 * i + 1]);
    record->z = static_cast<double>(xyz[3 * i + 2]);
    record->visible = 1;
    if (elemCounts) record->elemCount = elemCounts[i];
    // The argument order changes here: this call takes the analysis frame first, the batch
    // functions take the reference frame first.
    if ((st = mDbSetNodeAnalysisIds(nodeId, analysisFrames[i], referenceFrames[i])) != 0) return st;
    (void)dbNodeInsertGroup(key, record, group, append, members.appends(group, nodeId));
    if (keys) keys->note(nodeId, key);
    if (append) largest = id;
    // Advanced once the node is complete, so a failure above leaves the position on the node that
    // failed.
    nodeCreatePosition = i + 1;
  }
  const int64_t highest = nextFree - 1;
  rel->highestId = highest > INT32_MAX ? INT32_MAX : static_cast<int32_t>(highest < 0 ? 0 : highest);
  return 0;
}

}  // namespace

int DbFCreateNodes(int n, const int* referenceFrames, const int* analysisFrames, const float* xyz, int groupId,
                   int* ids, int* duplicateId) {
  return dbCreateNodes(n, referenceFrames, analysisFrames, xyz, nullptr, groupId, ids, duplicateId, nullptr);
}

int DbFCreateNodesCounted(int n, const int* referenceFrames, const int* analysisFrames, const float* xyz,
                          const int* elemCounts, int groupId, int* ids, int* duplicateId, DbNodeIdKeyTable* keys) {
  // Every count is checked before the cache is dropped or a node is made, so a bad argument
  // changes nothing.
  for (int i = 0; i < n; ++i)
    if (elemCounts[i] < 0) return DB_STS_REL_BAD_ARGUMENT;
  // A list position follows each count: counts set without the lists leave them wrong.
  (void)DbFreeNodeElemCache();
  return dbCreateNodes(n, referenceFrames, analysisFrames, xyz, elemCounts, groupId, ids, duplicateId, keys);
}

int DbCreateNodes(int n, const int* referenceFrames, const int* analysisFrames, const double* xyz, int groupId,
                  int* ids, int* duplicateId) {
  return dbCreateNodes(n, referenceFrames, analysisFrames, xyz, nullptr, groupId, ids, duplicateId, nullptr);
}

void DbNodeCreateForgetGroup() { nodeCachedGroup = 0; }

// If the third of five nodes fails, two are complete and the position is 3.
int DbGetCreateNodesPosition(int* position) {
  if (nodeCreatePosition < 0) {
    *position = 1;
    return DB_STS_REL_NO_RECORD;
  }
  *position = nodeCreatePosition + 1;
  return 0;
}
