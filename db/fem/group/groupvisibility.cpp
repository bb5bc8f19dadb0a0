// Visible and hidden memberships of nodes, elements and MPCs, and the walks
// over a group's members by record reference.
#include <climits>
#include <cstring>

#include "db/fem/elem/dbelem.h"
#include "db/fem/group/dbgroupmember.h"
#include "db/fem/mpc/dbmpc.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"

namespace {

// Group memberships are split over a visible and a hidden index, both keyed (group, entity), while
// a third index keyed (entity, group) finds the groups of one entity. DbSwitchMemberIndex moves
// one entity's entries between the two sides, DbRepartitionMembers re-sorts all entries by a byte
// in each record, and DbSetAllMembersVisibility puts all on one side and writes that byte. The
// node, element and MPC functions choose the indexes and byte position for these. The walks read
// one side through static cursors, so a First call must precede its Next calls.
struct GrpVisPair {
  BTreeIndex* entityToGroup;
  BTreeIndex* visible;
  BTreeIndex* hidden;
};

GrpVisPair grpVisNodes() {
  Relation* rel = dbRel(DB_REL_NODE);
  return {&rel->index[DB_NODE_IX_NODE_GROUP], &rel->index[DB_NODE_IX_GROUP_NODE],
          &rel->index[DB_NODE_IX_HIDDEN_GROUP_NODE]};
}

GrpVisPair grpVisElems() {
  Relation* rel = dbRel(DB_REL_ELEMENT);
  return {&rel->index[DB_ELEM_IX_ELEMENT_GROUP], &rel->index[DB_ELEM_IX_GROUP_ELEMENT],
          &rel->index[DB_ELEM_IX_HIDDEN_GROUP_ELEMENT]};
}

GrpVisPair grpVisMpcs() {
  Relation* rel = dbRel(DB_REL_MPC);
  return {&rel->index[DB_MPC_IX_MPC_GROUP], &rel->index[DB_MPC_IX_GROUP_MPC], &rel->index[DB_MPC_IX_HIDDEN_GROUP_MPC]};
}

void grpVisMark(unsigned char* changed, int32_t groupId) {
  // The map is optional and indexed directly by group id, so it must reach the largest id in the
  // indexes. Negative ids are not marked.
  if (changed && groupId >= 0) changed[groupId] = 1;
}

// One entry of a membership index, copied out of the pages.
struct GrpVisEntry {
  // Group id, then entity id, in the order of the visible and hidden indexes.
  int32_t key[2];
  RecordKey data;
  int status;  // 0 while positioned, 13000213 when exhausted
};

int grpVisFetch(BTreeIndex* index, int mode, const int32_t* probe, GrpVisEntry* e) {
  e->status = bTreeSearch(index, mode, probe, e->key, &e->data);
  // Running out of entries is not an error here: it stays in e->status and the function returns 0,
  // so a non-zero return means a real failure.
  if (e->status != 0 && e->status != BTREE_STS_NO_RECORD) return e->status;
  return 0;
}

int grpVisStart(BTreeIndex* index, GrpVisEntry* e) {
  // The smallest possible key, so the search lands on the first entry of the whole index.
  const int32_t lowest[2] = {INT_MIN, INT_MIN};
  return grpVisFetch(index, BTREE_SEARCH_AT_ABOVE, lowest, e);
}

int grpVisAdvance(BTreeIndex* index, GrpVisEntry* e) {
  // The search writes its result into e->key, so the previous key is copied out to serve as the
  // probe.
  const int32_t last[2] = {e->key[0], e->key[1]};
  return grpVisFetch(index, BTREE_SEARCH_ABOVE, last, e);
}

int grpVisNewIndex(const BTreeIndex* like, BTreeIndex* fresh) {
  // Takes key length, data length, comparison and page store from the old index, so that the new
  // state can later be copied over it.
  return bTreeInitIndex(fresh, like->keyLength, like->dataLength, like->compare, like->pageStore);
}

// Puts the rebuilt indexes in place of the old ones (which are freed).
void grpVisInstall(BTreeIndex* visible, BTreeIndex* hidden, BTreeIndex* newVisible, BTreeIndex* newHidden) {
  (void)bTreeClear(visible);
  (void)bTreeCopyState(newVisible, visible);
  (void)bTreeClear(hidden);
  (void)bTreeCopyState(newHidden, hidden);
}

int grpVisFail(BTreeIndex* newVisible, BTreeIndex* newHidden, int status) {
  (void)bTreeClear(newVisible);
  (void)bTreeClear(newHidden);
  return status;
}

// Merged walk of both indexes in key order (hidden first on equal keys):
// calls visit(entry, fromHidden) for each entry; stops at a non-zero status.
template <class Visit>
int grpVisMerge(BTreeIndex* visible, BTreeIndex* hidden, Visit visit) {
  // Each index keeps one entry in hand, and only the side just visited advances. With keys ordered
  // by group, then entity, visible (1,5), (2,3) and hidden (1,5), (1,9) are visited as hidden
  // (1,5), visible (1,5), hidden (1,9), visible (2,3). The visitor must not change either index,
  // since the next search starts from the last key; the callers insert into fresh indexes instead.
  GrpVisEntry v, h;
  if (int st = grpVisStart(visible, &v)) return st;
  if (int st = grpVisStart(hidden, &h)) return st;
  while (v.status == 0 || h.status == 0) {
    // Hidden is taken when visible is exhausted, or when both have an entry and the visible key is
    // not smaller.
    const bool fromHidden = v.status != 0 || (h.status == 0 && visible->compare(v.key, h.key) >= 0);
    GrpVisEntry& e = fromHidden ? h : v;
    if (int st = visit(e, fromHidden)) return st;
    if (int st = grpVisAdvance(fromHidden ? hidden : visible, &e)) return st;
  }
  return 0;
}

int grpVisInsert(BTreeIndex* index, const GrpVisEntry& e) {
  int st = bTreeInsert(index, e.key, &e.data);
  return st == BTREE_STS_DUPLICATE ? 0 : st;  // an entry held twice is kept once
}

int grpVisSwitch(const GrpVisPair& pair, int entityId, RecordKey record, int flag, unsigned char* changed) {
  // A non-zero flag moves entries from hidden to visible, zero the other way. Only the indexes
  // change here; the byte in the record is not written.
  return flag ? DbSwitchMemberIndex(pair.entityToGroup, pair.hidden, pair.visible, entityId, record, changed)
              : DbSwitchMemberIndex(pair.entityToGroup, pair.visible, pair.hidden, entityId, record, changed);
}

// The six walks by record reference.
struct GrpRefWalk {
  // Position of one walk. The group id is kept so that the next step can notice when the index
  // runs on into another group, and open is true only between a successful first step and the end.
  DbRelWalk walk;
  int32_t groupId;
  bool open;
};

int grpRefFirst(GrpRefWalk& w, int relation, int index, int groupId, RecordKey* record) {
  w.groupId = groupId;
  // Closed before the search, so a failed start also ends any earlier walk in this slot.
  w.open = false;
  const int32_t probe[2] = {groupId, 0};
  int32_t key[2];
  RecordKey data{};
  int st = dbRelWalkFirst(&w.walk, relation, index, 1, probe, key, &data);
  if (st) return st;
  w.open = true;
  if (record) *record = data;
  return 0;
}

int grpRefNext(GrpRefWalk& w, RecordKey* record) {
  // After the end or a failure, further calls answer no record without touching the stored walk.
  if (!w.open) return DB_STS_REL_NO_RECORD;
  int32_t key[2];
  RecordKey data{};
  int st = dbRelWalkNext(&w.walk, key, &data);
  // The index continues with the next group's entries, so a changed group id is turned into the
  // end of the walk.
  if (st == 0 && key[0] != w.groupId) st = DB_STS_REL_NO_RECORD;
  if (st) {
    w.open = false;
    return st;
  }
  // A null record pointer is allowed and just advances; on failure the caller's record is left
  // alone.
  if (record) *record = data;
  return 0;
}

// One slot per walk: 0 to 2 for visible nodes, elements and MPCs, 3 to 5 for the hidden ones.
// Walks of different kinds can be interleaved, but a second First of the same kind discards the
// position of the one in progress, so they cannot be nested.
GrpRefWalk grpRefWalks[6];

}  // namespace

int DbSwitchMemberIndex(BTreeIndex* entityToGroup, BTreeIndex* source, BTreeIndex* target, int entityId,
                        RecordKey record, unsigned char* changed) {
  // Starts below every group id of the entity. For entity 7 in groups 2 and 5, the searches find
  // (7,2), then (7,5), and stop at the first key of another entity or at the end of the index.
  int32_t probe[2] = {entityId, INT_MIN};
  int32_t found[2];
  int mode = BTREE_SEARCH_AT_ABOVE;
  for (;;) {
    int st = bTreeSearch(entityToGroup, mode, probe, found, nullptr);
    if (st == BTREE_STS_NO_RECORD || (st == 0 && found[0] != entityId)) return 0;
    if (st) return st;
    // The membership indexes hold the pair the other way round, group first.
    const int32_t member[2] = {found[1], entityId};
    st = bTreeDelete(source, member);
    if (st == 0) {
      // Inserted only after the delete succeeded, so an entry missing from the source is neither
      // added to the target nor marked as changed.
      if (int in = bTreeInsert(target, member, &record)) return in;
      grpVisMark(changed, found[1]);
    } else if (st != BTREE_STS_NO_RECORD) {
      return st;
    }
    // Continues strictly above the group just handled. The entity-to-group index is only read in
    // this loop, so the moves do not disturb the search.
    probe[1] = found[1];
    mode = BTREE_SEARCH_ABOVE;
  }
}

int DbSetNodeGroupsVisible(int nodeId, RecordKey record, int flag, unsigned char* changed) {
  return grpVisSwitch(grpVisNodes(), nodeId, record, flag, changed);
}

int DbSetElemGroupsVisible(int elemId, RecordKey record, int flag, unsigned char* changed) {
  return grpVisSwitch(grpVisElems(), elemId, record, flag, changed);
}

int DbSetMpcGroupsVisible(int mpcId, RecordKey record, int flag, unsigned char* changed) {
  return grpVisSwitch(grpVisMpcs(), mpcId, record, flag, changed);
}

int DbRepartitionMembers(BTreeIndex* visible, BTreeIndex* hidden, int bytePosition, unsigned char* changed) {
  BTreeIndex newVisible, newHidden;
  if (int st = grpVisNewIndex(visible, &newVisible)) return st;
  if (int st = grpVisNewIndex(hidden, &newHidden)) return st;
  int st = grpVisMerge(visible, hidden, [&](const GrpVisEntry& e, bool fromHidden) {
    const unsigned char* address = nullptr;
    // Asks for the record up to and including the wanted byte, hence the + 1; position 12 needs 13
    // bytes. The widening makes the addition 64-bit.
    if (int rd = dbRecordRead(e.data, std::int64_t{bytePosition} + 1, &address)) return rd;
    const bool shown = address[bytePosition] != 0;
    // An entry present in both old indexes is visited twice, but goes to the same side both times
    // because the byte decides, and the second insert is absorbed as a duplicate.
    if (int in = grpVisInsert(shown ? &newVisible : &newHidden, e)) return in;
    // True exactly when the entry changes sides: shown but from hidden, or not shown but from
    // visible.
    if (shown == fromHidden) grpVisMark(changed, e.key[0]);
    return 0;
  });
  // Up to this point the old indexes have only been read, so a failure discards the new ones and
  // leaves the memberships as they were.
  if (st) return grpVisFail(&newVisible, &newHidden, st);
  grpVisInstall(visible, hidden, &newVisible, &newHidden);
  return 0;
}

int DbSetAllMembersVisibility(BTreeIndex* visible, BTreeIndex* hidden, int flag, int bytePosition,
                              unsigned char* changed) {
  const unsigned char value = flag ? 1 : 0;
  // The side that should hold everything at the end. It points at the index object, not its
  // contents, so after the exchange below it refers to the entries that came from the other side.
  BTreeIndex* selected = flag ? visible : hidden;
  if (selected->rootPage == -1) {
    // Everything moves into an empty index: exchange the two instead.
    BTreeIndex state;
    std::memset(static_cast<void*>(&state), 0, sizeof state);
    (void)bTreeCopyState(visible, &state);
    (void)bTreeCopyState(hidden, visible);
    (void)bTreeCopyState(&state, hidden);
    // The exchange moved the entries without visiting them, so this walk writes the byte in each
    // record and marks each group.
    GrpVisEntry e;
    if (int st = grpVisStart(selected, &e)) return st;
    while (e.status == 0) {
      unsigned char* address = nullptr;
      if (int st = dbRecordWrite(e.data, std::int64_t{bytePosition} + 1, &address)) return st;
      address[bytePosition] = value;
      grpVisMark(changed, e.key[0]);
      if (int st = grpVisAdvance(selected, &e)) return st;
    }
    return 0;
  }
  BTreeIndex newVisible, newHidden;
  if (int st = grpVisNewIndex(visible, &newVisible)) return st;
  if (int st = grpVisNewIndex(hidden, &newHidden)) return st;
  int st = grpVisMerge(visible, hidden, [&](const GrpVisEntry& e, bool) {
    // Both old indexes feed the one selected by flag; the other new index stays empty and replaces
    // the old one as such. All groups with entries are marked here, including those already on the
    // selected side.
    if (int in = grpVisInsert(flag ? &newVisible : &newHidden, e)) return in;
    grpVisMark(changed, e.key[0]);
    unsigned char* address = nullptr;
    if (int wr = dbRecordWrite(e.data, std::int64_t{bytePosition} + 1, &address)) return wr;
    address[bytePosition] = value;
    return 0;
  });
  if (st) return grpVisFail(&newVisible, &newHidden, st);
  grpVisInstall(visible, hidden, &newVisible, &newHidden);
  return 0;
}

int DbRepartitionNodeMembers(unsigned char* changed) {
  // The pair returned by value holds pointers into the relation, so the rebuild replaces the
  // relation's own indexes.
  GrpVisPair p = grpVisNodes();
  return DbRepartitionMembers(p.visible, p.hidden, DB_GRP_NODE_VISIBLE_BYTE, changed);
}

int DbRepartitionElemMembers(unsigned char* changed) {
  GrpVisPair p = grpVisElems();
  return DbRepartitionMembers(p.visible, p.hidden, DB_GRP_ELEM_VISIBLE_BYTE, changed);
}

int DbRepartitionMpcMembers(unsigned char* changed) {
  GrpVisPair p = grpVisMpcs();
  return DbRepartitionMembers(p.visible, p.hidden, DB_GRP_MPC_VISIBLE_BYTE, changed);
}

int DbSetAllNodesVisibility(int flag, unsigned char* changed) {
  GrpVisPair p = grpVisNodes();
  return DbSetAllMembersVisibility(p.visible, p.hidden, flag, DB_GRP_NODE_VISIBLE_BYTE, changed);
}

int DbSetAllElemsVisibility(int flag, unsigned char* changed) {
  GrpVisPair p = grpVisElems();
  return DbSetAllMembersVisibility(p.visible, p.hidden, flag, DB_GRP_ELEM_VISIBLE_BYTE, changed);
}

int DbSetAllMpcsVisibility(int flag, unsigned char* changed) {
  GrpVisPair p = grpVisMpcs();
  return DbSetAllMembersVisibility(p.visible, p.hidden, flag, DB_GRP_MPC_VISIBLE_BYTE, changed);
}

int mDbFirstGroupNodeRef(int groupId, RecordKey* record) {
  return grpRefFirst(grpRefWalks[0], DB_REL_NODE, DB_NODE_IX_GROUP_NODE, groupId, record);
}
int mDbNextGroupNodeRef(RecordKey* record) { return grpRefNext(grpRefWalks[0], record); }
int mDbFirstGroupElemRef(int groupId, RecordKey* record) {
  return grpRefFirst(grpRefWalks[1], DB_REL_ELEMENT, DB_ELEM_IX_GROUP_ELEMENT, groupId, record);
}
int mDbNextGroupElemRef(RecordKey* record) { return grpRefNext(grpRefWalks[1], record); }
int mDbFirstGroupMpcRef(int groupId, RecordKey* record) {
  return grpRefFirst(grpRefWalks[2], DB_REL_MPC, DB_MPC_IX_GROUP_MPC, groupId, record);
}
int mDbNextGroupMpcRef(RecordKey* record) { return grpRefNext(grpRefWalks[2], record); }
int mDbFirstHiddenGroupNodeRef(int groupId, RecordKey* record) {
  return grpRefFirst(grpRefWalks[3], DB_REL_NODE, DB_NODE_IX_HIDDEN_GROUP_NODE, groupId, record);
}
int mDbNextHiddenGroupNodeRef(RecordKey* record) { return grpRefNext(grpRefWalks[3], record); }
int mDbFirstHiddenGroupElemRef(int groupId, RecordKey* record) {
  return grpRefFirst(grpRefWalks[4], DB_REL_ELEMENT, DB_ELEM_IX_HIDDEN_GROUP_ELEMENT, groupId, record);
}
int mDbNextHiddenGroupElemRef(RecordKey* record) { return grpRefNext(grpRefWalks[4], record); }
int mDbFirstHiddenGroupMpcRef(int groupId, RecordKey* record) {
  return grpRefFirst(grpRefWalks[5], DB_REL_MPC, DB_MPC_IX_HIDDEN_GROUP_MPC, groupId, record);
}
int mDbNextHiddenGroupMpcRef(RecordKey* record) { return grpRefNext(grpRefWalks[5], record); }
