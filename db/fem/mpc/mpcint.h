// Shared helpers of the MPC files: a prefix walk over one index of an MPC
// relation that holds its next entry, so that the caller may read records
// between steps.
#pragma once

#include <cstdint>
#include <vector>

#include "db/fem/mpc/dbmpc.h"

struct DbMpcWalk {
  DbRelWalk walk;
  int status = DB_STS_REL_NO_RECORD;  // 0 while `key` / `data` hold the next entry
  int32_t key[4] = {0, 0, 0, 0};
  RecordKey data{0, 0};
};

// Positions the walk on the first entry whose first `count` key words equal
// probe's; 0 (also for an empty walk) or an engine status.
int dbMpcWalkStart(DbMpcWalk* walk, int relation, int index, int count, const int32_t* probe);
// The next entry's key (index key length) and data; 13000213 at the end.
int dbMpcWalkNext(DbMpcWalk* walk, int32_t* key, RecordKey* data);

// Term records of an MPC (sub-MPC 0: every sub-MPC) in key order.
std::vector<const DbMpcTermRecord*> dbMpcTerms(int32_t mpcId, int32_t subId);
// Term node records with the given key prefix of the "id" index (count 1 to 3 words).
std::vector<const DbMpcNodeRecord*> dbMpcTermNodes(int count, const int32_t* prefix);
// Sub-MPC numbers of an MPC in order.
std::vector<int32_t> dbMpcSubNumbers(int32_t mpcId);
// Group ids of an MPC in order.
std::vector<int32_t> dbMpcGroupsOf(int32_t mpcId);
// MPC ids of a group (visible and hidden merged) in order.
int dbMpcGroupMembers(int32_t groupId, std::vector<int32_t>* ids);
// The dof codes of a term record.
int dbMpcTermDofs(const DbMpcTermRecord* term, std::vector<int>* dofs);
// Preference "elements_mpcs_share_id_space".
bool dbMpcShareIdSpace();
