// Merged walk over the visible and hidden membership indexes of an in-memory
// relation (group id first, entity id second in both keys).
#pragma once

#include "db/util/btree/bTreeEngine.h"

// Walk state kept inside the caller's cursor.
struct DbMembershipWalk {
  int visibleStatus;  // 0 while positioned, 13000213 when exhausted
  int hiddenStatus;
  BTreePosition visiblePosition;
  BTreePosition hiddenPosition;
};

// Positions both indexes at the first key not below `key`. 0, or the
// engine's status when it is neither 0 nor 13000213.
int DbMembershipWalkStart(DbMembershipWalk* walk, BTreeIndex* visibleIndex, BTreeIndex* hiddenIndex, const void* key);
// Delivers the next entry of the merged key order (visible first on equal
// keys); keyOut and dataOut may be null. 0, 13000213 when both indexes are
// exhausted, or another engine status.
int DbMembershipWalkNext(DbMembershipWalk* walk, BTreeIndex* visibleIndex, BTreeIndex* hiddenIndex, void* keyOut,
                         void* dataOut);
// The entity ids of group `group` that follow in the merged order, at most `max` of them into ids,
// their number in *taken: one look at each page of entries rather than a walk step each. 0 when
// max were taken (more may follow; the walk stands at the next member); 13000213 when the group's
// members ended, which ends the walk; another engine status, with the ids taken before it.
int DbMembershipWalkTake(DbMembershipWalk* walk, BTreeIndex* visibleIndex, BTreeIndex* hiddenIndex, int32_t group,
                         int32_t* ids, int max, int* taken);
