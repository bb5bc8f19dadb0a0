// MPC access functions: creation, ids, counts, reading and the group-level
// queries of MPCs.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/mpc/mpcint.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/femgroup.h"
#include "db/util/dbheap.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "pref/env/env_pref.h"
#include "utilities/message/message.h"

namespace {

BTreeIndex* mpcAccessIx(int relation, int index) { return &dbRel(relation)->index[index]; }

// A preference that cannot be read counts as off, the same as one stored as 0.
bool mpcAccessPrefOn(const char* name) {
  int value = 0;
  return EnvPrefGetLogical(name, &value) == 0 && value != 0;
}

// Largest connector id, false when it cannot be read.
bool mpcMaxConnectorId(int32_t* id) {
  // An exception from the connector lookup is turned into false, so callers simply leave
  // connectors out of their maximum.
  try {
    if (!Db::m_current) return false;
    Connectorid key;
    if (!Connector::lookupMax(key, 0).isOk()) return false;
    *id = static_cast<int32_t>(key.getInt(0));
    return true;
  } catch (...) {
    return false;
  }
}

// A failed read of the last key, as with an empty index, gives 0, so callers can take a maximum
// with it directly.
int32_t mpcLargestMpcId() {
  int32_t id = 0;
  return bTreeLast(mpcAccessIx(DB_REL_MPC, DB_MPC_IX_ID), &id, nullptr) == 0 ? id : 0;
}

// Process-wide walks of the translator's reading functions.
struct MpcAccessWalk {
  // Set when a walk starts and cleared when it reports its end, so one further call gives 13000085
  // instead of 13000117 again.
  bool open = false;
  // Copy of the sub-MPC numbers taken at the start, so sub-MPCs created during the walk do not
  // show up in it.
  std::vector<int32_t> items;
  size_t next = 0;
};
// There is one walk for the whole process: starting another one, even for a different MPC,
// replaces it.
MpcAccessWalk mpcSubMpcWalk;
struct MpcTermAccessWalk {
  bool open = false;
  // Kept from the start of the walk, because the reading function ignores the ids passed to it.
  int32_t mpc = 0, sub = 0;
  // Only term numbers are kept, not record addresses; each record is fetched again when its turn
  // comes.
  std::vector<int32_t> terms;
  size_t next = 0;
} mpcTermAccessWalk;

// Writes id into row[*count] unless the row is full; false when it was full.
bool mpcAppend(int32_t id, int capacity, int* count, int* row) {
  // Testing before writing lets a list of exactly capacity entries fit. With capacity 2, the third
  // id returns false, the count stays 2 and the row keeps its first two ids.
  if (*count >= capacity) return false;
  row[(*count)++] = id;
  return true;
}

// The MPC is tested first, so when both are missing the caller gets 13000142 and not 13000143. Any
// failing lookup status is reported as not found.
int mpcCheckMpcAndSub(int32_t mpcId, int32_t subId) {
  if (mDbFindMpc(mpcId, nullptr)) return DB_STS_MPC_NOT_FOUND;
  const DbSubMpcRecord* sub = nullptr;
  if (mDbGetSubMpc(subId, mpcId, &sub)) return DB_STS_SUB_MPC_NOT_FOUND;
  return 0;
}

// Node ids of the terms of a sub-MPC (which: 0 all, 1 dependent, 2 independent).
int mpcSubNodeIds(int32_t mpcId, int32_t subId, int which, int capacity, int* count, int* nodeIds) {
  *count = 0;
  if (int st = mpcCheckMpcAndSub(mpcId, subId)) return st;
  // Nodes are listed term by term without removing repeats, so a node used by two terms appears
  // twice and takes two places of the capacity.
  for (const DbMpcTermRecord* t : dbMpcTerms(mpcId, subId)) {
    if (which == 1 && t->dependent == 0) continue;
    if (which == 2 && t->dependent != 0) continue;
    const int32_t prefix[3] = {mpcId, subId, t->term};
    for (const DbMpcNodeRecord* n : dbMpcTermNodes(3, prefix))
      if (!mpcAppend(n->node, capacity, count, nodeIds)) return DB_STS_MPC_TOO_MANY_NODE_IDS;
  }
  return 0;
}

// The same node can come back under several sub-MPCs and terms, not next to each other, so the
// list must be sorted before unique can drop repeats: 9, 5, 9 becomes 5, 9.
std::vector<int32_t> mpcDistinctNodes(int32_t mpcId) {
  std::vector<int32_t> nodes;
  for (const DbMpcNodeRecord* n : dbMpcTermNodes(1, &mpcId)) nodes.push_back(n->node);
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  return nodes;
}

// Distinct MPC ids naming a node, ascending.
std::vector<int32_t> mpcMpcsOfNode(int32_t nodeId) {
  std::vector<int32_t> mpcs;
  DbMpcWalk w;
  // A walk that cannot start gives an empty list, which callers treat like a node named by no MPC.
  if (dbMpcWalkStart(&w, DB_REL_MPC_TERM_NODE, DB_MPC_NODE_IX_MPC_NODE, 1, &nodeId)) return mpcs;
  // Key order is node id, MPC id, sub-MPC number, term number. Within one node the entries of an
  // MPC are therefore adjacent, and comparing key[1] with the last id kept is enough to drop
  // repeats.
  int32_t key[4];
  while (dbMpcWalkNext(&w, key, nullptr) == 0)
    if (mpcs.empty() || mpcs.back() != key[1]) mpcs.push_back(key[1]);
  return mpcs;
}

// MPCs of ids found valid (wantValid) or not valid.
int mpcFilterValid(const std::vector<int32_t>& ids, bool wantValid, int capacity, int* count, int* out) {
  *count = 0;
  const int full = wantValid ? DB_STS_MPC_TOO_MANY_VALID : DB_STS_MPC_TOO_MANY_INVALID;
  for (int32_t id : ids) {
    int valid = 0;
    // A failing check, such as 13000089 without a default analysis, ends the whole filter; the
    // count then covers only the ids accepted before it.
    if (int st = DbValidateMpc(id, &valid)) return st;
    if ((valid != 0) != wantValid) continue;
    if (!mpcAppend(id, capacity, count, out)) return full;
  }
  return 0;
}

std::vector<int32_t> mpcAllIds() {
  std::vector<int32_t> ids;
  DbMpcWalk w;
  // A key prefix of length 0 walks the whole id index, which gives the ids in ascending order.
  if (dbMpcWalkStart(&w, DB_REL_MPC, DB_MPC_IX_ID, 0, nullptr)) return ids;
  int32_t key[4];
  while (dbMpcWalkNext(&w, key, nullptr) == 0) ids.push_back(key[0]);
  return ids;
}

int mpcGroupIds(int groupId, std::vector<int32_t>* ids) {
  int32_t group = 0;
  // The lookup comes first so that a missing group gives an error status and not an empty member
  // list; the value it writes to group is not needed.
  if (int st = dbFemLookupGroup(groupId, &group, 0)) return st;
  return dbMpcGroupMembers(groupId, ids);
}

}  // namespace

// ---- creation ---------------------------------------------------------------------------------

int DbCreateMpc(int mpcId, int typeId, int frameId, double constant) {
  RecordKey key{0, 0};
  // The record is created first: an id already in use returns here, before any warning is shown or
  // field written.
  if (int st = mDbCreateMpcRecord(mpcId, &key)) return st;
  // The warning needs both preferences and is only advice: the MPC is still created. The element
  // lookup runs last, and only when both preferences are on.
  if (mpcAccessPrefOn("elements_mpcs_share_id_space") && mpcAccessPrefOn("elements_mpcs_warn_if_ids_conflict") &&
      mDbFindElement(mpcId, nullptr) == 0) {
    char text[128];
    std::snprintf(text, sizeof text, "You have created MPC ID %d which conflicts with an element of the same ID",
                  mpcId);
    (void)WarnUserShow(0, 2, "Warning :", text);
  }
  DbMpcRecord* record = nullptr;
  if (int st = dbAddressForWrite(key, &record)) return st;
  record->type = typeId;
  record->constant = constant;
  record->reserved16 = 0;
  record->frame = frameId;
  return 0;
}

int DbFCreateMpc(int mpcId, int typeId, int frameId, float constant) {
  return DbCreateMpc(mpcId, typeId, frameId, static_cast<double>(constant));
}

int DbCreateMpcNodal(int mpcId, int typeId, int frameId, double constant) {
  return DbCreateMpc(mpcId, typeId, frameId, constant);
}

int DbCreateSubMpc(int mpcId, int* subId) {
  if (int st = mDbFindMpc(mpcId, nullptr)) return st;
  // No sub-MPC number exceeds INT_MAX, so searching at or below this key lands on the MPC's
  // largest one. For MPC 7 with sub-MPCs 1 to 3, the probe finds (7, 3) and the new number is 4.
  const int32_t probe[2] = {mpcId, INT_MAX};
  int32_t found[2] = {0, 0};
  int32_t next = 1;
  int st = bTreeSearch(mpcAccessIx(DB_REL_SUB_MPC, DB_SUB_MPC_IX_MPC), BTREE_SEARCH_AT_BELOW, probe, found, nullptr);
  // An MPC without sub-MPCs can make the search land on an entry of a lower MPC id, so the id must
  // be compared; next then stays 1.
  if (st == 0 && found[0] == mpcId) {
    next = found[1] + 1;
  } else if (st && st != DB_STS_REL_NO_RECORD) {
    return st;
  }
  if (int s = mDbInsertSubMpc(mpcId, next)) return s;
  *subId = next;
  return 0;
}

int DbCreateMpcTerm(int mpcId, int subId, int dependent, int nodeCount, int dofCount, double coefficient,
                    const int* nodeIds, const int* dofs, int* termId) {
  // Same search as in DbCreateSubMpc, one level deeper: the entry at or below this key is the last
  // term of the sub-MPC, if it has one.
  const int32_t probe[3] = {mpcId, subId, INT_MAX};
  int32_t found[3] = {0, 0, 0};
  int32_t t = 1;
  int st = bTreeSearch(mpcAccessIx(DB_REL_MPC_TERM, DB_MPC_TERM_IX_ID), BTREE_SEARCH_AT_BELOW, probe, found, nullptr);
  // Both leading parts must match, since the entry found may belong to an earlier sub-MPC or MPC;
  // the new term is then number 1.
  if (st == 0 && found[0] == mpcId && found[1] == subId) {
    t = found[2] + 1;
  } else if (st && st != DB_STS_REL_NO_RECORD) {
    return st;
  }
  // An existing term is taken as proof that its sub-MPC and MPC exist, so only the first term pays
  // for the lookups. The sub-MPC is tested first, so 13000143 wins when both are missing.
  if (t == 1) {
    const DbSubMpcRecord* sub = nullptr;
    if (mDbGetSubMpc(subId, mpcId, &sub)) return DB_STS_SUB_MPC_NOT_FOUND;
    if (mDbFindMpc(mpcId, nullptr)) return DB_STS_MPC_NOT_FOUND;
  }
  DbMpcTermRecord* term = nullptr;
  if (int s = mDbInsertMpcTerm(mpcId, subId, t, &term)) return s;
  term->dependent = static_cast<int16_t>(dependent);
  term->coefficient = coefficient;
  // Positions start at 1 and follow the caller's order, while the index orders the nodes by id.
  for (int i = 0; i < nodeCount; ++i)
    if (int s = mDbInsertMpcNode(mpcId, subId, t, nodeIds[i], i + 1)) return s;
  // Re-read the record: node inserts may allocate in the entity heap.
  const int32_t key[3] = {mpcId, subId, t};
  RecordKey termKey{0, 0};
  if (int s = bTreeFetch(mpcAccessIx(DB_REL_MPC_TERM, DB_MPC_TERM_IX_ID), key, &termKey)) return s;
  if (dofCount > 0) {
    std::vector<uint8_t> codes;
    // Only the low byte is kept, so 259 is stored as 3. Codes 3, 1, 3 end up as the two bytes 1,
    // 3.
    for (int i = 0; i < dofCount; ++i) codes.push_back(static_cast<uint8_t>(dofs[i] & 0xFF));
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    RecordKey block{0, 0};
    if (int s = dbMalloc(DB_HEAP_ENTITY, static_cast<int32_t>(codes.size()), &block)) return s;
    uint8_t* bytes = nullptr;
    if (int s = dbRecordWrite(block, static_cast<std::int64_t>(codes.size()), &bytes)) return s;
    std::memcpy(bytes, codes.data(), codes.size());
    // The address is taken from the key again after the block is allocated, because an allocation
    // may leave an earlier address stale.
    if (int s = dbAddressForWrite(termKey, &term)) return s;
    term->dofs = block;
    // This is the count after repeats are removed, not the argument, and must equal the number of
    // bytes in the block, because readers rely on it.
    term->dofCount = static_cast<int16_t>(codes.size());
  } else {
    // Without dof codes no heap block is allocated, and dofs keeps what the insert put there.
    if (int s = dbAddressForWrite(termKey, &term)) return s;
    term->dofCount = static_cast<int16_t>(dofCount);
  }
  term->reserved28 = 0;
  *termId = t;
  return 0;
}

int DbFCreateMpcTerm(int mpcId, int subId, int dependent, int nodeCount, int dofCount, float coefficient,
                     const int* nodeIds, const int* dofs, int* termId) {
  return DbCreateMpcTerm(mpcId, subId, dependent, nodeCount, dofCount, static_cast<double>(coefficient), nodeIds, dofs,
                         termId);
}

// ---- ids and counts ------------------------------------------------------------------------------

int DbCountMpcs(int* count) {
  *count = dbRel(DB_REL_MPC)->recordCount;
  return 0;
}

// The status is 0 even without MPCs, so an id of 0 is the only sign of an empty index.
int DbGetMinMpcId(int* id) {
  int32_t key = 0;
  *id = bTreeFirst(mpcAccessIx(DB_REL_MPC, DB_MPC_IX_ID), &key, nullptr) == 0 ? key : 0;
  return 0;
}

int DbGetMaxMpcIdFromTree(int* id) {
  *id = mpcLargestMpcId();
  return 0;
}

int DbGetMaxMpc(int* id) {
  int32_t largest = 0;
  // With the shared id space the starting value has to cover elements too; otherwise the last key
  // of the MPC index is enough.
  if (dbMpcShareIdSpace()) {
    DB_GET_MAX_ENTITY_ID(&largest);
  } else {
    largest = mpcLargestMpcId();
  }
  int32_t connector = 0;
  // Connector ids can only raise the result: a largest MPC id of 40 with a connector 55 gives 55.
  // An unreadable connector id leaves it alone.
  if (mpcMaxConnectorId(&connector) && connector > largest) largest = connector;
  *id = largest;
  return 0;
}

int DbGetNextMpcId(int* id) {
  if (dbMpcShareIdSpace()) return DbGetNextFreeElemId(id);
  int largest = 0;
  DbGetMaxMpc(&largest);
  *id = dbRel(DB_REL_MPC)->recordCount > 0 ? largest + 1 : 1;
  return 0;
}

// Only the stored label changes; nothing checks that an MPC with this id exists.
int DbSetLastMpcId(int id) {
  dbRel(DB_REL_MPC)->latestLabel = id;
  return 0;
}

int DbGetLastMpcId(int* id) {
  *id = dbRel(DB_REL_MPC)->latestLabel;
  return 0;
}

int DbGetLatestMpcId(int* id) {
  const int32_t last = dbRel(DB_REL_MPC)->latestLabel;
  // The INT_MAX test keeps last + 1 from overflowing. If last is 12 and a connector has 13, the
  // answer becomes the largest id among elements, MPCs and connectors, so that counting on from it
  // does not run into a used id.
  if (last < INT_MAX && DbMpcIdTaken(last + 1)) {
    int32_t largest = 0;
    DbGetMaxElemIdFromTree(&largest);
    largest = std::max(largest, mpcLargestMpcId());
    int32_t connector = 0;
    if (mpcMaxConnectorId(&connector)) largest = std::max(largest, connector);
    *id = largest;
    return 0;
  }
  *id = last;
  return 0;
}

// MPCs themselves are not looked up here; use DbFMpcExist for that. Connectors are tested even
// without the shared id space, but only while a database is open.
bool DbMpcIdTaken(int id) {
  if (Db::m_current) {
    KdbRef<Connector> connector;
    if (Connector::lookup(connector, id).isOk()) return true;
  }
  return dbMpcShareIdSpace() && mDbFindElement(id, nullptr) == 0;
}

// The number of ids is not returned; DbCountMpcs gives the size to allocate.
int DbGetAllMpcIds(int capacity, int* ids) {
  int count = 0;
  for (int32_t id : mpcAllIds())
    if (!mpcAppend(id, capacity, &count, ids)) return DB_STS_MPC_TOO_MANY_IDS;
  return 0;
}

int DbFMpcExist(int n, const int* ids, int* flags) {
  for (int i = 0; i < n; ++i) flags[i] = mDbFindMpc(ids[i], nullptr) == 0 ? 1 : 0;
  return 0;
}

// ---- reading ------------------------------------------------------------------------------------------

int DbGetMpc(int mpcId, int* typeId, int* reserved, int* frameId, float* constant, int* sequenceFlag, int* subCount,
             int* termsOfFirstSub, int* maxNodePosition, int* maxDofCount) {
  RecordKey key;
  if (mDbFindMpc(mpcId, &key)) return DB_STS_MPC_NOT_FOUND;
  const DbMpcRecord* record = nullptr;
  if (int st = dbAddressForRead(key, &record)) return st;
  *typeId = record->type;
  *reserved = record->reserved16;
  *frameId = record->frame;
  *constant = DbDoubleToFloat(record->constant);
  KdbRef<MpcType> type;
  // Without an open database a failed result stands in for the lookup, so both cases take the same
  // path to 13000142.
  KdbResult r = Db::m_current ? MpcType::lookup(type, record->type) : KdbResult(kdbNoDatabase);
  // Set on success as well as failure, because the type lookup gives an SQL result, unlike the
  // reads of the in-memory relations.
  DbLastSqlCode = r.SQLCode();
  // By now the type, reserved, frame and constant outputs are written; the remaining ones are left
  // untouched on this return.
  if (!r.isOk()) return DB_STS_MPC_NOT_FOUND;
  *sequenceFlag = type->sequenceFlag();
  *subCount = static_cast<int>(dbMpcSubNumbers(mpcId).size());
  int distinct = 0, previous = INT_MIN;
  // Counts changes of term number, which equals the number of distinct terms as long as equal
  // numbers are adjacent. Sub-MPC 1 is the first one, since DbCreateSubMpc starts at 1.
  for (const DbMpcTermRecord* t : dbMpcTerms(mpcId, 1)) {
    if (t->term != previous) ++distinct;
    previous = t->term;
  }
  *termsOfFirstSub = distinct;
  // Both maxima stay 0 for an MPC without terms or nodes. Callers can size the arrays for
  // DbGetNextMpcTerm from them.
  int maxDofs = 0, maxPosition = 0;
  for (const DbMpcTermRecord* t : dbMpcTerms(mpcId, 0)) maxDofs = std::max(maxDofs, static_cast<int>(t->dofCount));
  for (const DbMpcNodeRecord* n : dbMpcTermNodes(1, &mpcId)) maxPosition = std::max(maxPosition, n->position);
  *maxDofCount = maxDofs;
  *maxNodePosition = maxPosition;
  return 0;
}

// The MPC is not checked: one without sub-MPCs opens an empty walk, and the first DbGetNextSubMpc
// returns 13000117.
int DbGetAllSubMpc(int mpcId) {
  mpcSubMpcWalk.items = dbMpcSubNumbers(mpcId);
  mpcSubMpcWalk.next = 0;
  mpcSubMpcWalk.open = true;
  return 0;
}

// The MPC id is ignored; the numbers come from the latest DbGetAllSubMpc call.
int DbGetNextSubMpc(int, int* subId) {
  if (!mpcSubMpcWalk.open) return DB_STS_MPC_WALK_NOT_OPEN;
  if (mpcSubMpcWalk.next >= mpcSubMpcWalk.items.size()) {
    mpcSubMpcWalk.open = false;
    return DB_STS_MPC_END_OF_WALK;
  }
  *subId = mpcSubMpcWalk.items[mpcSubMpcWalk.next++];
  return 0;
}

int DbGetAllMpcTerm(int mpcId, int subId) {
  // Closed before the checks, so after a failed start the reading function returns 13000085 and
  // does not carry on with the previous sub-MPC.
  mpcTermAccessWalk.open = false;
  if (int st = mpcCheckMpcAndSub(mpcId, subId)) return st;
  mpcTermAccessWalk.terms.clear();
  for (const DbMpcTermRecord* t : dbMpcTerms(mpcId, subId)) mpcTermAccessWalk.terms.push_back(t->term);
  mpcTermAccessWalk.mpc = mpcId;
  mpcTermAccessWalk.sub = subId;
  mpcTermAccessWalk.next = 0;
  mpcTermAccessWalk.open = true;
  return 0;
}

// Both ids are ignored; the walk's own mpc and sub are used.
int DbGetNextMpcTermVec(int, int, int nodeCapacity, int dofCapacity, int* termId, int* dependent, double* coefficient,
                        int* nodeIds, int* dofs, int* nodeCount, int* dofCount) {
  MpcTermAccessWalk& w = mpcTermAccessWalk;
  if (!w.open) return DB_STS_MPC_WALK_NOT_OPEN;
  if (w.next >= w.terms.size()) {
    w.open = false;
    return DB_STS_MPC_END_OF_WALK;
  }
  // The position moves on before the term is read, so a call that fails, for example for lack of
  // capacity, is not repeated: the next call gives the next term. To read the same term with
  // larger arrays, start the walk again.
  const int32_t t = w.terms[w.next++];
  const DbMpcTermRecord* term = nullptr;
  if (int st = mDbGetMpcTerm(w.mpc, w.sub, t, &term)) return st;
  *termId = term->term;
  *dependent = term->dependent;
  *coefficient = term->coefficient;
  *nodeCount = 0;
  *dofCount = 0;
  const int32_t prefix[3] = {w.mpc, w.sub, t};
  int previous = INT_MIN;
  bool first = true;
  // Nodes of a term arrive in node id order, so comparing with the previous one finds every
  // repeat.
  for (const DbMpcNodeRecord* n : dbMpcTermNodes(3, prefix)) {
    if (!first && n->node == previous) continue;
    first = false;
    previous = n->node;
    // Returning here leaves the dof count at 0, since the dof codes are read only after all nodes
    // fit.
    if (!mpcAppend(n->node, nodeCapacity, nodeCount, nodeIds)) return DB_STS_MPC_TOO_MANY_NODES;
  }
  std::vector<int> codes;
  if (int st = dbMpcTermDofs(term, &codes)) return st;
  // Needed because previous still holds the last node id: without the reset, a term ending in node
  // 3 would lose a first dof code of 3.
  first = true;
  for (int c : codes) {
    if (!first && c == previous) continue;
    first = false;
    previous = c;
    if (!mpcAppend(c, dofCapacity, dofCount, dofs)) return DB_STS_MPC_TOO_MANY_DOFS;
  }
  return 0;
}

int DbGetNextMpcTerm(int mpcId, int subId, int nodeCapacity, int dofCapacity, int* termId, int* dependent,
                     float* coefficient, int* nodeIds, int* dofs, int* nodeCount, int* dofCount) {
  double c = 0.0;
  int st = DbGetNextMpcTermVec(mpcId, subId, nodeCapacity, dofCapacity, termId, dependent, &c, nodeIds, dofs, nodeCount,
                               dofCount);
  // The coefficient is read before the lists are filled, so it is valid for the two capacity
  // statuses too. For other statuses the caller's value is left alone.
  if (st == 0 || st == DB_STS_MPC_TOO_MANY_NODES || st == DB_STS_MPC_TOO_MANY_DOFS) *coefficient = DbDoubleToFloat(c);
  return st;
}

int DbGetSubMpcNodeIds(int mpcId, int subId, int capacity, int* count, int* nodeIds) {
  return mpcSubNodeIds(mpcId, subId, 0, capacity, count, nodeIds);
}
int DbGetSubMpcDepNodeIds(int mpcId, int subId, int capacity, int* count, int* nodeIds) {
  return mpcSubNodeIds(mpcId, subId, 1, capacity, count, nodeIds);
}
int DbGetSubMpcIndepNodeIds(int mpcId, int subId, int capacity, int* count, int* nodeIds) {
  return mpcSubNodeIds(mpcId, subId, 2, capacity, count, nodeIds);
}

int DbGetMpcsNodeIds(int n, const int* mpcIds, int capacity, int* counts, int* nodeIds) {
  for (int i = 0; i < n; ++i) {
    counts[i] = 0;
    const std::vector<int32_t> nodes = mpcDistinctNodes(mpcIds[i]);
    // A missing MPC and one without nodes cannot be told apart here. Rows before i stay filled,
    // later counts are not written.
    if (nodes.empty()) return DB_STS_MPC_NOT_FOUND;
    // Rows have a fixed width: with capacity 10, the nodes of the third MPC start at entry 20. The
    // product is formed in size_t so that a large table does not overflow int.
    for (int32_t node : nodes)
      if (!mpcAppend(node, capacity, &counts[i], nodeIds + static_cast<size_t>(i) * capacity))
        return DB_STS_MPC_TOO_MANY_NODE_IDS;
  }
  return 0;
}

int DbCountMpcNodes(int n, const int* mpcIds, int* counts, int* flag) {
  *flag = 0;
  for (int i = 0; i < n; ++i) {
    counts[i] = static_cast<int>(mpcDistinctNodes(mpcIds[i]).size());
    // The first MPC without nodes ends the loop, so counts after it are not set.
    if (counts[i] == 0) {
      *flag = 1;
      return DB_STS_MPC_NOT_FOUND;
    }
  }
  return 0;
}

int DbCountMpcsOfNodes(int n, const int* nodeIds, int* counts, int* flag) {
  *flag = 0;
  for (int i = 0; i < n; ++i) {
    counts[i] = 0;
    if (mDbFindNode(nodeIds[i], nullptr)) return DB_STS_NODE_NOT_FOUND;
    counts[i] = static_cast<int>(mpcMpcsOfNode(nodeIds[i]).size());
    // Unlike in DbCountMpcNodes, a zero count does not stop the loop: the remaining nodes are
    // still counted and the status stays 0.
    if (counts[i] == 0) *flag = 1;
  }
  return 0;
}

int DbGetMpcIdsOfNodes(int n, const int* nodeIds, int capacity, int* counts, int* mpcIds) {
  for (int i = 0; i < n; ++i) {
    counts[i] = 0;
    const std::vector<int32_t> mpcs = mpcMpcsOfNode(nodeIds[i]);
    // The node itself is not looked up, so a missing node and one that no MPC names give the same
    // status; DbCountMpcsOfNodes tells them apart.
    if (mpcs.empty()) return DB_STS_NODE_NOT_FOUND;
    for (int32_t m : mpcs)
      if (!mpcAppend(m, capacity, &counts[i], mpcIds + static_cast<size_t>(i) * capacity))
        return DB_STS_MPC_TOO_MANY_IDS;
  }
  return 0;
}

// Together with DbGetInvalidMpcIds this splits the full id list in two, each half in ascending
// order.
int DbGetValidMpcIds(int capacity, int* count, int* ids) {
  return mpcFilterValid(mpcAllIds(), true, capacity, count, ids);
}

int DbGetInvalidMpcIds(int capacity, int* count, int* ids) {
  return mpcFilterValid(mpcAllIds(), false, capacity, count, ids);
}

int DbGetValidGroupMpcIds(int groupId, int capacity, int* count, int* ids) {
  *count = 0;
  std::vector<int32_t> members;
  // The count was set to 0 beforehand, so it is defined even when the group lookup fails here.
  if (int st = mpcGroupIds(groupId, &members)) return st;
  return mpcFilterValid(members, true, capacity, count, ids);
}

int DbGetInvalidGroupMpcIds(int groupId, int capacity, int* count, int* ids) {
  *count = 0;
  std::vector<int32_t> members;
  if (int st = mpcGroupIds(groupId, &members)) return st;
  return mpcFilterValid(members, false, capacity, count, ids);
}

// ---- groups ------------------------------------------------------------------------------------------------

int DbCountMpcsInGroup(int groupId, int* count) {
  *count = 0;
  std::vector<int32_t> members;
  if (int st = mpcGroupIds(groupId, &members)) return st;
  *count = static_cast<int>(members.size());
  return 0;
}

int DbGetGroupMpcIds(int capacity, int groupId, int* ids) {
  std::vector<int32_t> members;
  // The group is not looked up first, unlike in DbCountMpcsInGroup; calling that one beforehand
  // gives both the check and the size for ids.
  if (int st = dbMpcGroupMembers(groupId, &members)) return st;
  int count = 0;
  for (int32_t id : members)
    if (!mpcAppend(id, capacity, &count, ids)) return DB_STS_MPC_TOO_MANY_GROUP_MPCS;
  return 0;
}

int DbCountGroupsOfMpcs(int n, const int* mpcIds, int* counts, int* flag) {
  *flag = 0;
  for (int i = 0; i < n; ++i) {
    counts[i] = static_cast<int>(dbMpcGroupsOf(mpcIds[i]).size());
    // As in DbCountMpcNodes, the first zero ends the loop; an MPC that does not exist counts as
    // being in no group.
    if (counts[i] == 0) {
      *flag = 1;
      return DB_STS_MPC_NOT_FOUND;
    }
  }
  return 0;
}

int DbGetGroupsOfMpcs(int n, const int* mpcIds, int capacity, int* counts, int* groupIds) {
  for (int i = 0; i < n; ++i) {
    counts[i] = 0;
    const std::vector<int32_t> groups = dbMpcGroupsOf(mpcIds[i]);
    if (groups.empty()) return DB_STS_MPC_NOT_FOUND;
    // Same row layout as DbGetMpcsNodeIds. When a row is full, its count equals capacity and the
    // ids written so far are kept.
    for (int32_t g : groups)
      if (!mpcAppend(g, capacity, &counts[i], groupIds + static_cast<size_t>(i) * capacity))
        return DB_STS_MPC_TOO_MANY_GROUPS;
  }
  return 0;
}

int DbAddMpcToGroup(int mpcId, int groupId, int) {
  int32_t group = 0;
  // The group is tested before the MPC, so 13000008 wins when both are missing; any failing lookup
  // status is turned into it.
  if (dbFemLookupGroup(groupId, &group, 0) != 0) return DB_STS_GROUP_NOT_FOUND;
  RecordKey key;
  if (mDbFindMpc(mpcId, &key)) return DB_STS_MPC_NOT_FOUND;
  // Takes the record key, not the id, and passes on its status, including 13000004 for an MPC that
  // is already a member.
  return mDbInsertMpcGroup(key, groupId);
}
