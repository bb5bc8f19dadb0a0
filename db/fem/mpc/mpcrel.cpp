// The MPC relations: records of MPCs, sub-MPCs, terms and term nodes, their
// walks, deletion and re-keying, and the group memberships of MPCs.
#include <climits>
#include <cstring>
#include <vector>

#include "db/fem/mpc/mpcint.h"
#include "db/fem/util/dbmemberwalk.h"
#include "db/util/dbheap.h"
#include "pref/env/env_pref.h"

namespace {

// The index numbers are relative to the relation, so the same number means different indexes in
// different relations.
BTreeIndex* mpcRelIx(int relation, int index) { return &dbRel(relation)->index[index]; }
// Group memberships are split over two group-to-MPC indexes by the visibility of the MPC, so a
// reader of a whole group has to look at both.
BTreeIndex* mpcMemberIndex(int visible) {
  return mpcRelIx(DB_REL_MPC, visible ? DB_MPC_IX_GROUP_MPC : DB_MPC_IX_HIDDEN_GROUP_MPC);
}
// Placeholder data for the entries of the MPC-to-group index. Their key already says everything,
// and the readers in this file pass a null data pointer.
const char mpcNoData[16] = {};

// Allocates a record of the relation, copies the image into it, runs the
// creation hooks and enters the record under keys[0..keyCount-1] (indexes 0
// up). On failure nothing stays behind.
int mpcInsertRow(int relation, const void* image, int32_t size, const void* const* keys, int keyCount,
                 RecordKey* keyOut, void** addressOut) {
  Relation* rel = dbRel(relation);
  RecordKey k{0, 0};
  void* a = nullptr;
  if (int st = dbAllocRecord(relation, &k, &a, 0)) return st;
  std::memcpy(a, image, static_cast<size_t>(size));
  const RelationMethods* m = dbRelMethods(relation);
  // Both hooks see the copied image before any index knows the record, and a non-zero status from
  // either one skips the index inserts.
  int st = m->beforeInsert(a);
  if (st == 0) st = m->afterInsert(a);
  // Counts the indexes that took the row, so that a failure undoes just those. With two keys and a
  // failure on the second, entered is 1 and only index 0 is cleaned.
  int entered = 0;
  while (st == 0 && entered < keyCount) {
    st = bTreeInsert(&rel->index[entered], keys[entered], &k);
    if (st == 0) ++entered;
  }
  if (st) {
    for (int i = 0; i < entered; ++i) (void)bTreeDelete(&rel->index[i], keys[i]);
    (void)dbFree(DB_HEAP_ENTITY, k);
    return st;
  }
  // The count and the outputs change only once all keys are in, so a failed insert leaves the
  // caller's variables as they were.
  ++rel->recordCount;
  if (keyOut) *keyOut = k;
  if (addressOut) *addressOut = a;
  return 0;
}

// Removes the keys of a row and frees its record.
void mpcDeleteRow(int relation, const void* const* keys, int keyCount, RecordKey record, int32_t firstWord) {
  Relation* rel = dbRel(relation);
  for (int i = 0; i < keyCount; ++i) (void)bTreeDelete(&rel->index[i], keys[i]);
  (void)dbFree(DB_HEAP_ENTITY, record);
  if (rel->recordCount > 0) --rel->recordCount;
  // firstWord is the leading word of the row's key in index 0: the MPC id for terms and nodes, but
  // the sub-MPC number for sub-MPCs. The remembered highest id is dropped to -1 when that word
  // equals it; no search for the next lower one happens here.
  if (rel->highestId == firstWord) rel->highestId = -1;
}

// Takes one entry off the walk and resolves it to a record address. The walk has already stepped
// on when the address is taken, so a failure there does not hold it at the same entry. At the end
// the record is null and the walk's status comes back.
template <class R>
int mpcWalkRecord(DbMpcWalk* walk, R** record, bool forWrite) {
  *record = nullptr;
  RecordKey data;
  if (int st = dbMpcWalkNext(walk, nullptr, &data)) return st;
  return forWrite ? dbAddressForWrite(data, record) : dbAddressForRead(data, record);
}

// The key must have as many words as the index has, because this is an exact look-up and not a
// prefix search.
template <class R>
int mpcFetchRecord(int relation, int index, const int32_t* key, R** record, bool forWrite) {
  *record = nullptr;
  RecordKey data{0, 0};
  if (int st = bTreeFetch(mpcRelIx(relation, index), key, &data)) return st;
  return forWrite ? dbAddressForWrite(data, record) : dbAddressForRead(data, record);
}

// Process-wide cursors of the relation-level walks, one per kind.
DbMpcWalk mpcAllWalk, mpcAllSubWalk, mpcSubWalk, mpcAllTermWalk, mpcTermsWalk, mpcTermWalk;
// Whether the walk over all MPCs hands out its records for writing.
bool mpcAllWalkForWrite = true;
// Each kind of walk has its own cursor, so walks of different kinds may be nested, for example
// nodes inside terms. Starting the same kind again repositions the one cursor and loses the outer
// walk's place.
DbMpcWalk mpcAllNodeWalk, mpcNodesWalk, mpcSubNodeWalk, mpcTermNodeWalk, mpcNodeMpcWalk;
DbMpcWalk mpcPairWalk, mpcGroupsOfWalk;
DbMembershipWalk mpcMemberWalk;
// Group of the running membership walk. The two merged indexes run on into the next group, so
// mDbNextGroupMpc compares against this to find the end.
int32_t mpcMemberGroup = 0;

}  // namespace

// ---- shared helpers ------------------------------------------------------------------------

int dbMpcWalkStart(DbMpcWalk* walk, int relation, int index, int count, const int32_t* probe) {
  walk->data = {0, 0};
  walk->status = dbRelWalkFirst(&walk->walk, relation, index, count, probe, walk->key, &walk->data);
  // An empty result is not an error at the start. The status stays in the walk, and the first
  // dbMpcWalkNext reports it as the end.
  return walk->status == DB_STS_REL_NO_RECORD ? 0 : walk->status;
}

// Hands out the entry read ahead earlier and then reads the following one. An engine error in that
// read-ahead is therefore returned by the next call, after the entry in hand has been delivered.
int dbMpcWalkNext(DbMpcWalk* walk, int32_t* key, RecordKey* data) {
  if (walk->status) return walk->status;
  // Copies all four words (16 bytes) whatever the key length of the index, so the caller's buffer
  // needs room for four even when the index has two-word keys.
  if (key) std::memcpy(key, walk->key, sizeof walk->key);
  if (data) *data = walk->data;
  walk->status = dbRelWalkNext(&walk->walk, walk->key, &walk->data);
  return 0;
}

std::vector<const DbMpcTermRecord*> dbMpcTerms(int32_t mpcId, int32_t subId) {
  std::vector<const DbMpcTermRecord*> out;
  DbMpcWalk w;
  const int32_t probe[2] = {mpcId, subId};
  // Sub-MPC 0 shortens the prefix to the MPC id alone, and the second probe word is then ignored.
  // For MPC 8, sub 0 matches {8, *, *} while sub 2 matches {8, 2, *}.
  if (dbMpcWalkStart(&w, DB_REL_MPC_TERM, DB_MPC_TERM_IX_ID, subId ? 2 : 1, probe)) return out;
  const DbMpcTermRecord* t = nullptr;
  while (mpcWalkRecord(&w, &t, false) == 0) out.push_back(t);
  return out;
}

std::vector<const DbMpcNodeRecord*> dbMpcTermNodes(int count, const int32_t* prefix) {
  std::vector<const DbMpcNodeRecord*> out;
  DbMpcWalk w;
  if (dbMpcWalkStart(&w, DB_REL_MPC_TERM_NODE, DB_MPC_NODE_IX_ID, count, prefix)) return out;
  const DbMpcNodeRecord* n = nullptr;
  while (mpcWalkRecord(&w, &n, false) == 0) out.push_back(n);
  return out;
}

std::vector<int32_t> dbMpcSubNumbers(int32_t mpcId) {
  std::vector<int32_t> out;
  DbMpcWalk w;
  if (dbMpcWalkStart(&w, DB_REL_SUB_MPC, DB_SUB_MPC_IX_MPC, 1, &mpcId)) return out;
  // Keys of this index are {MPC, sub-MPC}, so the number is read from the key and no record has to
  // be addressed.
  int32_t key[4];
  while (dbMpcWalkNext(&w, key, nullptr) == 0) out.push_back(key[1]);
  return out;
}

std::vector<int32_t> dbMpcGroupsOf(int32_t mpcId) {
  std::vector<int32_t> out;
  DbMpcWalk w;
  if (dbMpcWalkStart(&w, DB_REL_MPC, DB_MPC_IX_MPC_GROUP, 1, &mpcId)) return out;
  // The second word of the {MPC, group} key is the group id.
  int32_t key[4];
  while (dbMpcWalkNext(&w, key, nullptr) == 0) out.push_back(key[1]);
  return out;
}

int dbMpcGroupMembers(int32_t groupId, std::vector<int32_t>* ids) {
  DbMembershipWalk walk;
  // INT_MIN as the second word sorts before any MPC id, so the walk begins at the first member of
  // the group.
  const int32_t start[2] = {groupId, INT_MIN};
  BTreeIndex* visible = mpcMemberIndex(1);
  BTreeIndex* hidden = mpcMemberIndex(0);
  if (int st = DbMembershipWalkStart(&walk, visible, hidden, start)) return st;
  int32_t key[2];
  for (;;) {
    int st = DbMembershipWalkNext(&walk, visible, hidden, key, nullptr);
    // The merged walk is not limited to one group, so the first key of another group ends the
    // loop. With members 2 and 9 in group 5, the list gains 2 and 9 and an entry {6, 1} stops it.
    // Members are appended; ids is not cleared here.
    if (st == DB_STS_REL_NO_RECORD || (st == 0 && key[0] != groupId)) return 0;
    if (st) return st;
    ids->push_back(key[1]);
  }
}

int dbMpcTermDofs(const DbMpcTermRecord* term, std::vector<int>* dofs) {
  dofs->clear();
  // A term without dofs has no dof record to read, so the handle is not touched and the cleared
  // list is the answer.
  if (term->dofCount <= 0) return 0;
  const uint8_t* codes = nullptr;
  // The codes live in a heap record of their own, one byte per dof, and are widened to int for the
  // caller.
  if (int st = dbRecordRead(term->dofs, term->dofCount, &codes)) return st;
  for (int i = 0; i < term->dofCount; ++i) dofs->push_back(codes[i]);
  return 0;
}

bool dbMpcShareIdSpace() {
  int value = 0;
  // A preference that cannot be read counts as switched off.
  return EnvPrefGetLogical("elements_mpcs_share_id_space", &value) == 0 && value != 0;
}

// ---- records ----------------------------------------------------------------------------------

int mDbFindMpc(int32_t mpcId, RecordKey* key) {
  RecordKey k{0, 0};
  int st = bTreeFetch(mpcRelIx(DB_REL_MPC, DB_MPC_IX_ID), &mpcId, &k);
  // The key is copied out whatever the look-up said, so callers have to test the status before
  // using it.
  if (key) *key = k;
  return st;
}

int mDbGetMpcForWrite(int32_t mpcId, DbMpcRecord** record) {
  return mpcFetchRecord(DB_REL_MPC, DB_MPC_IX_ID, &mpcId, record, true);
}

int mDbFirstMpc(int forWrite) {
  // The access mode is fixed here for the whole walk, and mDbNextMpc applies it to the records it
  // returns until the next start.
  mpcAllWalkForWrite = forWrite != 0;
  return dbMpcWalkStart(&mpcAllWalk, DB_REL_MPC, DB_MPC_IX_ID, 0, nullptr);
}
// Shares its cursor with mDbFirstMpc, so both are continued by mDbNextMpc and starting one ends
// the other's walk.
int mDbFindMpcForWrite() { return mDbFirstMpc(1); }
int mDbNextMpc(DbMpcRecord** record) { return mpcWalkRecord(&mpcAllWalk, record, mpcAllWalkForWrite); }

int mDbGetSubMpc(int32_t subId, int32_t mpcId, const DbSubMpcRecord** record) {
  // This index leads with the sub-MPC number, the reverse of the by-MPC index that the walks below
  // use.
  const int32_t key[2] = {subId, mpcId};
  return mpcFetchRecord(DB_REL_SUB_MPC, DB_SUB_MPC_IX_ID, key, record, false);
}

// A count of 0 means no prefix, so the walk covers the whole relation, ordered by MPC and then by
// sub-MPC.
int mDbInitAllSubMpcIter() { return dbMpcWalkStart(&mpcAllSubWalk, DB_REL_SUB_MPC, DB_SUB_MPC_IX_MPC, 0, nullptr); }
int mDbNextAllSubMpc(const DbSubMpcRecord** record) { return mpcWalkRecord(&mpcAllSubWalk, record, false); }
int mDbInitSubMpcIter(int32_t mpcId) {
  return dbMpcWalkStart(&mpcSubWalk, DB_REL_SUB_MPC, DB_SUB_MPC_IX_MPC, 1, &mpcId);
}
int mDbNextSubMpc(const DbSubMpcRecord** record) { return mpcWalkRecord(&mpcSubWalk, record, false); }

int mDbGetMpcTerm(int32_t mpcId, int32_t subId, int32_t termId, const DbMpcTermRecord** record) {
  const int32_t key[3] = {mpcId, subId, termId};
  return mpcFetchRecord(DB_REL_MPC_TERM, DB_MPC_TERM_IX_ID, key, record, false);
}

// The three term walks run over the same index and differ in prefix length: none, the MPC, or the
// MPC and sub-MPC. Unlike in dbMpcTerms, a sub-MPC of 0 is matched literally in the last of them.
int mDbInitAllMpcTermIter() { return dbMpcWalkStart(&mpcAllTermWalk, DB_REL_MPC_TERM, DB_MPC_TERM_IX_ID, 0, nullptr); }
int mDbNextAllMpcTerm(const DbMpcTermRecord** record) { return mpcWalkRecord(&mpcAllTermWalk, record, false); }
int mDbInitMpcTermsIter(int32_t mpcId) {
  return dbMpcWalkStart(&mpcTermsWalk, DB_REL_MPC_TERM, DB_MPC_TERM_IX_ID, 1, &mpcId);
}
int mDbNextMpcTerms(const DbMpcTermRecord** record) { return mpcWalkRecord(&mpcTermsWalk, record, false); }
int mDbInitMpcTermIter(int32_t mpcId, int32_t subId) {
  const int32_t probe[2] = {mpcId, subId};
  return dbMpcWalkStart(&mpcTermWalk, DB_REL_MPC_TERM, DB_MPC_TERM_IX_ID, 2, probe);
}
int mDbNextMpcTerm(const DbMpcTermRecord** record) { return mpcWalkRecord(&mpcTermWalk, record, false); }

int mDbGetMpcTermNode(int32_t mpcId, int32_t subId, int32_t termId, int32_t nodeId, const DbMpcNodeRecord** record) {
  const int32_t key[4] = {mpcId, subId, termId, nodeId};
  return mpcFetchRecord(DB_REL_MPC_TERM_NODE, DB_MPC_NODE_IX_ID, key, record, false);
}

// The node walks narrow step by step over the "id" index with prefixes of 0 to 3 words: all, one
// MPC, one sub-MPC, one term.
int mDbInitAllMpcNodeIter() {
  return dbMpcWalkStart(&mpcAllNodeWalk, DB_REL_MPC_TERM_NODE, DB_MPC_NODE_IX_ID, 0, nullptr);
}
int mDbNextAllMpcNode(const DbMpcNodeRecord** record) { return mpcWalkRecord(&mpcAllNodeWalk, record, false); }
int mDbInitMpcNodesIter(int32_t mpcId) {
  return dbMpcWalkStart(&mpcNodesWalk, DB_REL_MPC_TERM_NODE, DB_MPC_NODE_IX_ID, 1, &mpcId);
}
int mDbNextMpcNodes(const DbMpcNodeRecord** record) { return mpcWalkRecord(&mpcNodesWalk, record, false); }
int mDbInitSubMpcNodeIter(int32_t mpcId, int32_t subId) {
  const int32_t probe[2] = {mpcId, subId};
  return dbMpcWalkStart(&mpcSubNodeWalk, DB_REL_MPC_TERM_NODE, DB_MPC_NODE_IX_ID, 2, probe);
}
int mDbNextSubMpcNode(const DbMpcNodeRecord** record) { return mpcWalkRecord(&mpcSubNodeWalk, record, false); }
int mDbInitTermNodeIter(int32_t mpcId, int32_t subId, int32_t termId) {
  const int32_t probe[3] = {mpcId, subId, termId};
  return dbMpcWalkStart(&mpcTermNodeWalk, DB_REL_MPC_TERM_NODE, DB_MPC_NODE_IX_ID, 3, probe);
}
int mDbNextTermNode(const DbMpcNodeRecord** record) { return mpcWalkRecord(&mpcTermNodeWalk, record, false); }
// Goes the other way, from a node to the terms that use it, over the index whose keys begin with
// the node id. A node used by several terms of one MPC returns that MPC several times.
int mDbInitNodeMpcIter(int32_t nodeId) {
  return dbMpcWalkStart(&mpcNodeMpcWalk, DB_REL_MPC_TERM_NODE, DB_MPC_NODE_IX_MPC_NODE, 1, &nodeId);
}
int mDbNextNodeMpc(const DbMpcNodeRecord** record) { return mpcWalkRecord(&mpcNodeMpcWalk, record, false); }

// ---- record creation and removal ---------------------------------------------------------------

int mDbCreateMpcRecord(int32_t mpcId, RecordKey* key) {
  DbMpcRecord image{};
  image.id = mpcId;
  // New MPCs start visible, so memberships added later go to the visible index until
  // mDbSetMpcVisible moves them. Only the id index is filled here; the group indexes wait for
  // mDbInsertMpcGroup.
  image.visible = 1;
  const void* keys[1] = {&mpcId};
  if (int st = mpcInsertRow(DB_REL_MPC, &image, sizeof image, keys, 1, key, nullptr)) return st;
  dbRel(DB_REL_MPC)->latestLabel = mpcId;
  return 0;
}

int mDbInsertSubMpc(int32_t mpcId, int32_t subId) {
  const DbSubMpcRecord image{mpcId, subId};
  const int32_t byId[2] = {subId, mpcId};
  const int32_t byMpc[2] = {mpcId, subId};
  // The order of this array must match the index numbers of the relation, because mpcInsertRow
  // enters keys[i] into index i.
  const void* keys[2] = {byId, byMpc};
  return mpcInsertRow(DB_REL_SUB_MPC, &image, sizeof image, keys, 2, nullptr, nullptr);
}

int mDbInsertMpcTerm(int32_t mpcId, int32_t subId, int32_t termId, DbMpcTermRecord** record) {
  // The zeroed image gives the term a dof count of 0, which marks it as owning no dof record yet.
  DbMpcTermRecord image{};
  image.mpc = mpcId;
  image.sub = subId;
  image.term = termId;
  const int32_t key[3] = {mpcId, subId, termId};
  const void* keys[1] = {key};
  void* address = nullptr;
  int st = mpcInsertRow(DB_REL_MPC_TERM, &image, sizeof image, keys, 1, nullptr, &address);
  // On failure the address is still null, so the caller gets a null record together with the
  // status.
  if (record) *record = static_cast<DbMpcTermRecord*>(address);
  return st;
}

int mDbInsertMpcNode(int32_t mpcId, int32_t subId, int32_t termId, int32_t nodeId, int32_t position) {
  // The position is kept in the record only. Neither key contains it, so walks return the nodes of
  // a term by ascending node id and not by position.
  const DbMpcNodeRecord image{mpcId, subId, termId, position, 0, nodeId, 0};
  const int32_t byId[4] = {mpcId, subId, termId, nodeId};
  const int32_t byNode[4] = {nodeId, mpcId, subId, termId};
  const void* keys[2] = {byId, byNode};
  return mpcInsertRow(DB_REL_MPC_TERM_NODE, &image, sizeof image, keys, 2, nullptr, nullptr);
}

int mDbDeleteMpcTerm(int32_t mpcId, int32_t subId, int32_t termId) {
  const int32_t key[3] = {mpcId, subId, termId};
  RecordKey data{0, 0};
  if (int st = bTreeFetch(mpcRelIx(DB_REL_MPC_TERM, DB_MPC_TERM_IX_ID), key, &data)) return st;
  const DbMpcTermRecord* term = nullptr;
  if (int st = dbAddressForRead(data, &term)) return st;
  // The term owns its dof record, and the handle to it is stored in the term. It has to be freed
  // before mpcDeleteRow releases the term itself. The term's node records are separate and stay.
  if (term->dofCount > 0) (void)dbFree(DB_HEAP_ENTITY, term->dofs);
  const void* keys[1] = {key};
  mpcDeleteRow(DB_REL_MPC_TERM, keys, 1, data, mpcId);
  return 0;
}

int mDbDeleteMpcTerms(int32_t mpcId) {
  std::vector<const DbMpcTermRecord*> terms = dbMpcTerms(mpcId, 0);
  // The sub and term numbers are copied out before the first deletion, because deleting frees the
  // records that the pointers refer to. Terms (1, 1) and (1, 2) become the flat list 1, 1, 1, 2,
  // which the loop reads in pairs.
  std::vector<int32_t> keys;
  for (const DbMpcTermRecord* t : terms) keys.insert(keys.end(), {t->sub, t->term});
  for (size_t i = 0; i < keys.size(); i += 2)
    if (int st = mDbDeleteMpcTerm(mpcId, keys[i], keys[i + 1])) return st;
  return 0;
}

int mDbDeleteMpcNode(int32_t mpcId, int32_t subId, int32_t termId, int32_t nodeId) {
  const int32_t byId[4] = {mpcId, subId, termId, nodeId};
  const int32_t byNode[4] = {nodeId, mpcId, subId, termId};
  RecordKey data{0, 0};
  // The record key has to be fetched before the index entries go, as it is what mpcDeleteRow frees
  // the record by.
  if (int st = bTreeFetch(mpcRelIx(DB_REL_MPC_TERM_NODE, DB_MPC_NODE_IX_ID), byId, &data)) return st;
  const void* keys[2] = {byId, byNode};
  mpcDeleteRow(DB_REL_MPC_TERM_NODE, keys, 2, data, mpcId);
  return 0;
}

int mDbDeleteMpcNodes(int32_t mpcId) {
  // Holds three words per node record (sub-MPC, term, node), copied first for the same reason as
  // in mDbDeleteMpcTerms. A failure stops the loop, and nodes deleted before it stay deleted.
  std::vector<int32_t> keys;
  for (const DbMpcNodeRecord* n : dbMpcTermNodes(1, &mpcId)) keys.insert(keys.end(), {n->sub, n->term, n->node});
  for (size_t i = 0; i < keys.size(); i += 3)
    if (int st = mDbDeleteMpcNode(mpcId, keys[i], keys[i + 1], keys[i + 2])) return st;
  return 0;
}

int mDbDeleteSubMpcs(int32_t mpcId) {
  // Loops over a finished list of numbers and not over a live walk, so the deletions cannot
  // disturb the iteration.
  for (int32_t sub : dbMpcSubNumbers(mpcId)) {
    const int32_t byId[2] = {sub, mpcId};
    const int32_t byMpc[2] = {mpcId, sub};
    RecordKey data{0, 0};
    if (int st = bTreeFetch(mpcRelIx(DB_REL_SUB_MPC, DB_SUB_MPC_IX_ID), byId, &data)) return st;
    const void* keys[2] = {byId, byMpc};
    mpcDeleteRow(DB_REL_SUB_MPC, keys, 2, data, sub);
  }
  return 0;
}

// Moves the node's entries in both indexes to the new id and then corrects the record. For MPC 3,
// sub 1, term 2 and a change from node 7 to 12, {3, 1, 2, 7} becomes {3, 1, 2, 12} and {7, 3, 1,
// 2} becomes {12, 3, 1, 2}. The record stays where it is, so its record key remains valid.
int mDbRekeyMpcNode(int32_t oldNodeId, int32_t newNodeId) {
  if (oldNodeId == newNodeId) return 0;
  struct Entry {
    int32_t mpc, sub, term;
    RecordKey data;
  };
  // Entries are collected first because the loop below inserts into and deletes from the very
  // index that the walk reads.
  std::vector<Entry> moved;
  DbMpcWalk w;
  if (int st = dbMpcWalkStart(&w, DB_REL_MPC_TERM_NODE, DB_MPC_NODE_IX_MPC_NODE, 1, &oldNodeId)) return st;
  int32_t key[4];
  RecordKey data;
  while (dbMpcWalkNext(&w, key, &data) == 0) moved.push_back({key[1], key[2], key[3], data});
  for (const Entry& e : moved) {
    const int32_t oldId[4] = {e.mpc, e.sub, e.term, oldNodeId}, newId[4] = {e.mpc, e.sub, e.term, newNodeId};
    const int32_t oldNode[4] = {oldNodeId, e.mpc, e.sub, e.term}, newNode[4] = {newNodeId, e.mpc, e.sub, e.term};
    // New keys go in before the old ones come out, so when an insert fails the entry can still be
    // found under the old node. Entries moved in earlier rounds keep the new id.
    if (int st = bTreeInsert(mpcRelIx(DB_REL_MPC_TERM_NODE, DB_MPC_NODE_IX_ID), newId, &e.data)) return st;
    if (int st = bTreeInsert(mpcRelIx(DB_REL_MPC_TERM_NODE, DB_MPC_NODE_IX_MPC_NODE), newNode, &e.data)) {
      (void)bTreeDelete(mpcRelIx(DB_REL_MPC_TERM_NODE, DB_MPC_NODE_IX_ID), newId);
      return st;
    }
    (void)bTreeDelete(mpcRelIx(DB_REL_MPC_TERM_NODE, DB_MPC_NODE_IX_ID), oldId);
    (void)bTreeDelete(mpcRelIx(DB_REL_MPC_TERM_NODE, DB_MPC_NODE_IX_MPC_NODE), oldNode);
    DbMpcNodeRecord* record = nullptr;
    if (int st = dbAddressForWrite(e.data, &record)) return st;
    // The record repeats the node id held in the keys, and mDbDeleteMpcNodes builds its keys from
    // this field, so the two must agree.
    record->node = newNodeId;
  }
  return 0;
}

// ---- group memberships -----------------------------------------------------------------------------

int mDbInsertMpcGroup(RecordKey mpc, int32_t groupId) {
  const DbMpcRecord* record = nullptr;
  if (int st = dbAddressForRead(mpc, &record)) return st;
  const int32_t mpcGroup[2] = {record->id, groupId};
  // A membership is two entries: MPC to group without data, and group to MPC with the record key
  // as data. If the second cannot be made, the first is taken back, so that both directions agree.
  if (int st = bTreeInsert(mpcRelIx(DB_REL_MPC, DB_MPC_IX_MPC_GROUP), mpcGroup, mpcNoData)) return st;
  const int32_t groupMpc[2] = {groupId, record->id};
  if (int st = bTreeInsert(mpcMemberIndex(record->visible), groupMpc, &mpc)) {
    (void)bTreeDelete(mpcRelIx(DB_REL_MPC, DB_MPC_IX_MPC_GROUP), mpcGroup);
    return st;
  }
  return 0;
}

int mDbAddMpcToGroupById(int32_t mpcId, int32_t groupId) {
  RecordKey key;
  if (int st = mDbFindMpc(mpcId, &key)) return st;
  return mDbInsertMpcGroup(key, groupId);
}

int mDbRemoveMpcFromGroup(int32_t mpcId, int32_t groupId) {
  const int32_t mpcGroup[2] = {mpcId, groupId};
  (void)bTreeDelete(mpcRelIx(DB_REL_MPC, DB_MPC_IX_MPC_GROUP), mpcGroup);
  const int32_t groupMpc[2] = {groupId, mpcId};
  // Tries the visible index and then the hidden one without reading the MPC record, so it works
  // whatever the flag says. The status is that of the last index tried.
  if (bTreeDelete(mpcMemberIndex(1), groupMpc) == 0) return 0;
  return bTreeDelete(mpcMemberIndex(0), groupMpc);
}

int mDbRemoveMpcFromAllGroups(int32_t mpcId) {
  // dbMpcGroupsOf returns a copy, so entries may be removed while looping. A failed removal does
  // not keep the remaining groups from being handled.
  for (int32_t g : dbMpcGroupsOf(mpcId)) (void)mDbRemoveMpcFromGroup(mpcId, g);
  return 0;
}

int mDbGetMpcVisible(int32_t mpcId, int* flag) {
  RecordKey key;
  if (int st = mDbFindMpc(mpcId, &key)) return st;
  const DbMpcRecord* record = nullptr;
  if (int st = dbAddressForRead(key, &record)) return st;
  *flag = record->visible;
  return 0;
}

int mDbSetMpcVisible(int32_t mpcId, int flag) {
  RecordKey key;
  if (int st = mDbFindMpc(mpcId, &key)) return st;
  DbMpcRecord* record = nullptr;
  if (int st = dbAddressForWrite(key, &record)) return st;
  // Any non-zero flag is stored as 1, so that the comparison with the stored flag detects an
  // unchanged state and skips the index work.
  const uint8_t visible = flag ? 1 : 0;
  if (record->visible == visible) return 0;
  BTreeIndex* from = mpcMemberIndex(record->visible);
  BTreeIndex* to = mpcMemberIndex(visible);
  // The visible flag decides which group index lists the MPC, so a change moves each of its
  // memberships across. The MPC-to-group index does not depend on the flag and supplies the list
  // of groups.
  for (int32_t g : dbMpcGroupsOf(mpcId)) {
    const int32_t member[2] = {g, mpcId};
    (void)bTreeDelete(from, member);
    if (int st = bTreeInsert(to, member, &key)) return st;
  }
  // The address is taken anew after the index work, and the flag is written last, so a failed
  // insert returns with the flag still at its old value.
  if (int st = dbAddressForWrite(key, &record)) return st;
  record->visible = visible;
  return 0;
}

int mDbInitGroupMpcIter(int32_t groupId) {
  mpcMemberGroup = groupId;
  const int32_t key[2] = {groupId, INT_MIN};
  return DbMembershipWalkStart(&mpcMemberWalk, mpcMemberIndex(1), mpcMemberIndex(0), key);
}

int mDbNextGroupMpc(int* mpcId) {
  int32_t key[2];
  if (int st = DbMembershipWalkNext(&mpcMemberWalk, mpcMemberIndex(1), mpcMemberIndex(0), key, nullptr)) return st;
  if (key[0] != mpcMemberGroup) {
    // Marks both halves of the merged walk as finished once a key of another group turns up.
    mpcMemberWalk.visibleStatus = mpcMemberWalk.hiddenStatus = DB_STS_REL_NO_RECORD;
    return DB_STS_REL_NO_RECORD;
  }
  *mpcId = key[1];
  return 0;
}

// Starts the walk and returns the first pair in one call; mDbNextMpcGroupPair supplies the rest,
// ordered by MPC and then by group.
int mDbFirstMpcGroupPair(int* mpcId, int* groupId) {
  if (int st = dbMpcWalkStart(&mpcPairWalk, DB_REL_MPC, DB_MPC_IX_MPC_GROUP, 0, nullptr)) return st;
  return mDbNextMpcGroupPair(mpcId, groupId);
}

int mDbNextMpcGroupPair(int* mpcId, int* groupId) {
  int32_t key[4];
  int st = dbMpcWalkNext(&mpcPairWalk, key, nullptr);
  // This walk reports its end with a status of its own, unlike the record walks above, which pass
  // the relation status through.
  if (st == DB_STS_REL_NO_RECORD) return DB_STS_MPC_END_OF_WALK;
  if (st) return st;
  *mpcId = key[0];
  *groupId = key[1];
  return 0;
}

int mDbInitGroupsOfMpc(int32_t mpcId) {
  return dbMpcWalkStart(&mpcGroupsOfWalk, DB_REL_MPC, DB_MPC_IX_MPC_GROUP, 1, &mpcId);
}

int mDbNextGroupOfMpc(int* groupId) {
  int32_t key[4];
  // The end arrives here as DB_STS_REL_NO_RECORD, not as the end status of the pair walk.
  if (int st = dbMpcWalkNext(&mpcGroupsOfWalk, key, nullptr)) return st;
  *groupId = key[1];
  return 0;
}
