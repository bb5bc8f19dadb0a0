// Embedded geometry and deletion of unassociated geometry.
#include "db/util/dbhooks.h"
#include "db/util/dbembed.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "db/util/btree/bTree.h"
#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"

namespace {

using EmbEntity = std::pair<int, int32_t>;

// Tree keyed by (kind, id), with the id repeated as its 4-byte data. It stays null until the first
// DbEmbGeomAssocAdd and is null again after DbEmbGeomCandidatesDrop, so users must test the
// pointer first.
bTree* embCandidates = nullptr;
// Cursor shared by DbEmbGeomCandidateFirst and DbEmbGeomCandidateNext, which allows one such walk
// at a time. embMembers keeps a position of its own and leaves this one alone.
BTreePosition embCandidatePos{-1, 0};
int embCleanupNeeded = 0;
int embPostpone = 0;

// Orders by kind, then by signed id: (1, 900) comes before (2, 5). This is also the order of
// std::pair, on which the binary search over the notified entities in DbDeleteUnassociatedGeometry
// relies. The keys are copied out with memcpy, so they need no alignment.
int embCompare(const void* probe, const void* stored) {
  int32_t a[2], b[2];
  std::memcpy(a, probe, 8);
  std::memcpy(b, stored, 8);
  for (int i = 0; i < 2; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

// A constructor that reports success but leaves the tree null counts as a failure too.
int embCreate(bTree** tree) { return bTree_ctor(tree, 8, 4, embCompare) == 0 && *tree ? 0 : DB_STS_EMB_NO_CANDIDATES; }

int embAdd(bTree* tree, int kind, int32_t id) {
  const int32_t key[2] = {kind, id};
  return tree->insert(key, &id);
}

bool embIsCandidate(int kind, int32_t id) { return DbEmbGeomCandidateFind(kind, id) == 0; }

// Copies the keys out first, so callers can add to or remove from the tree while they loop over
// the result. A null tree gives an empty list.
std::vector<EmbEntity> embMembers(bTree* tree) {
  std::vector<EmbEntity> out;
  if (!tree) return out;
  int32_t key[2];
  int st = tree->first(key, nullptr);
  // Copied at once, because the store's current position is shared between trees and the walk
  // needs its own.
  BTreePosition pos = *bTreeMemoryStore()->currentPosition();
  while (st == 0) {
    out.emplace_back(key[0], key[1]);
    st = tree->next(&pos, key, nullptr);
  }
  return out;
}

// ---- records ------------------------------------------------------------------------------

int (*const embReadKey[4])(int32_t, void**) = {mDbGetPointReadKeyId, mDbGetCurveReadKeyId, mDbGetSurfaceReadKeyId,
                                               mDbGetSolidReadKeyId};

// The range check guards the index into embReadKey. *record is written even when the read fails,
// so callers must look at the status before using the pointer.
int embRecord(int kind, int32_t id, const char** record) {
  if (kind < 0 || kind > 3) return DB_STS_REL_BAD_ARGUMENT;
  void* address = nullptr;
  int st = embReadKey[kind](id, &address);
  *record = static_cast<const char*>(address);
  return st;
}

// The label is the 32-bit word at byte 4 of the record for all four kinds. On failure *label keeps
// the caller's value.
int embLabel(int kind, int32_t id, int32_t* label) {
  const char* record = nullptr;
  if (int st = embRecord(kind, id, &record)) return st;
  std::memcpy(label, record + 4, 4);
  return 0;
}

// Ids of a record's list (count word, block key, entry size).
std::vector<int32_t> embList(int kind, int32_t id, int32_t countOffset, int32_t keyOffset, int32_t entryBytes) {
  // An empty result stands for an unreadable record, an unreadable list or a count of zero alike;
  // callers cannot tell these apart.
  std::vector<int32_t> out;
  const char* record = nullptr;
  if (embRecord(kind, id, &record) != 0) return out;
  int32_t count = 0;
  RecordKey key;
  // Count and key are copied out before the list is fetched, so nothing below depends on the
  // record's address staying valid.
  std::memcpy(&count, record + countOffset, 4);
  std::memcpy(&key, record + keyOffset, sizeof key);
  const char* list = nullptr;
  if (count <= 0 || dbAddressForRead(key, &list) != 0) return out;
  for (int32_t i = 0; i < count; ++i) {
    int32_t v;
    // Only the first word of an entry is its id. With 12-byte entries, i = 2 reads bytes 24 to 27
    // and the other 8 bytes of the entry are skipped.
    std::memcpy(&v, list + i * entryBytes, 4);
    out.push_back(v);
  }
  return out;
}

// Entities that use this one (one kind up) and that it uses (one kind down).
std::vector<int32_t> embUsers(int kind, int32_t id) {
  // A solid has nothing above it and gets an empty list, which ends the upward recursions at kind
  // 3.
  switch (kind) {
    case 0:
      return embList(0, id, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, 4);
    case 1:
      return embList(1, id, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, 4);
    case 2:
      return embList(2, id, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, 4);
    default:
      return {};
  }
}
std::vector<int32_t> embParts(int kind, int32_t id) {
  switch (kind) {
    case 1:
      return embList(1, id, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, 4);
    case 2:
      return embList(2, id, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, 12);
    case 3:
      return embList(3, id, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, 12);
    default:
      return {};
  }
}

// Entities for which (kind, id) is the host. The walk is finished before returning because the
// next call is not told the host, while embCollect recurses and starts further walks of the same
// sort.
std::vector<EmbEntity> embEmbedded(int kind, int32_t id) {
  std::vector<EmbEntity> out;
  int32_t k = 0, e = 0;
  for (int st = mDbGetFirstEntityAssocRev(kind, id, &k, &e); st == 0; st = mDbGetNextEntityAssocRev(&k, &e))
    out.emplace_back(k, e);
  return out;
}
// The opposite direction: the hosts in which (kind, id) is embedded. A root association shows up
// here as host (0, 0).
std::vector<EmbEntity> embHosts(int kind, int32_t id) {
  std::vector<EmbEntity> out;
  int32_t k = 0, h = 0;
  for (int st = mDbGetFirstEntityAssoc(kind, id, &k, &h); st == 0; st = mDbGetNextEntityAssoc(&k, &h))
    out.emplace_back(k, h);
  return out;
}

// 1 unless the entity or something above it is visible.
int embHiddenUpward(int kind, int32_t id) {
  int32_t label = 0;
  // A label that cannot be read does not count as visible; the search simply goes on with the
  // users.
  if (embLabel(kind, id, &label) == 0 && label > 0) return 0;
  // One visible user at any level is enough. A hidden point on a hidden curve of a visible surface
  // gives 0, since the surface's 0 is passed down through the curve.
  for (int32_t user : embUsers(kind, id))
    if (!embHiddenUpward(kind + 1, user)) return 0;
  return 1;
}

bool embHiddenOrUnreadable(int kind, int32_t id) {
  int32_t label = 0;
  return embLabel(kind, id, &label) != 0 || label <= 0;
}

void embCollect(int kind, int32_t id, bTree* second);

// Recursion continues only after a successful insert. Parts and users lead back to each other, so
// the walk ends only because the insert refuses a key that is already in `second`.
void embCollectOne(int kind, int32_t id, bTree* second) {
  if (embAdd(second, kind, id) == 0) embCollect(kind, id, second);
}

// Spreads from one entity to its parts, its users and its embedded entities. Parts and users join
// when they are hidden or unreadable and not yet candidates. Finds go to `second`, so the
// candidate set that embIsCandidate consults stays unchanged during the walk.
void embCollect(int kind, int32_t id, bTree* second) {
  if (kind > 0)
    for (int32_t sub : embParts(kind, id))
      if (embHiddenOrUnreadable(kind - 1, sub) && !embIsCandidate(kind - 1, sub)) embCollectOne(kind - 1, sub, second);
  if (kind < 3)
    for (int32_t user : embUsers(kind, id))
      if (embHiddenOrUnreadable(kind + 1, user) && !embIsCandidate(kind + 1, user))
        embCollectOne(kind + 1, user, second);
  for (const EmbEntity& e : embEmbedded(kind, id)) {
    if (kind > 0) {
      int32_t label = 0;
      if (embLabel(e.first, e.second, &label) == 0 && label >= 0) break;
    }
    embCollectOne(e.first, e.second, second);
  }
}

int embReferenced(int kind, int32_t id) {
  // An entity outside the candidate set will stay in the database, so reaching one through the
  // users means that whatever it uses must stay as well.
  if (!embIsCandidate(kind, id)) return 1;
  if (kind < 3)
    for (int32_t user : embUsers(kind, id))
      if (embReferenced(kind + 1, user)) return 1;
  // Hosts are only tested for being candidates, not followed upwards; the repeated passes in
  // DbDeleteUnassociatedGeometry carry the effect along chains of hosts. Host (0, 0) from
  // DbEmbGeomAssocAddRoot holds the entity as long as (0, 0) is not a candidate itself.
  if (kind > 0)
    for (const EmbEntity& h : embHosts(kind, id))
      if (!embIsCandidate(h.first, h.second)) return 1;
  return 0;
}

// The hook's status is dropped, so a failed notice does not hold up the deletion. Kinds outside 0
// to 3 are ignored.
void embNotify(int kind, int32_t id) {
  switch (kind) {
    case 0:
      (void)dbGeomRecordHooks().fieldsEntityDeleted(0, id);
      break;
    case 1:
      (void)dbGeomRecordHooks().fieldsEntityDeleted(1, id);
      break;
    case 2:
      (void)dbGeomRecordHooks().fieldsEntityDeleted(2, id);
      break;
    case 3:
      (void)dbGeomRecordHooks().fieldsEntityDeleted(3, id);
      break;
    default:
      break;
  }
}

void embCleanupHook() {}

// Here too the status is dropped: when one cascade fails, the clean-up goes on with the next
// entity.
void embDelete(int kind, int32_t id) {
  switch (kind) {
    case 0:
      (void)dbGeomRecordHooks().deleteCascade(0, id);
      break;
    case 1:
      (void)dbGeomRecordHooks().deleteCascade(1, id);
      break;
    case 2:
      (void)dbGeomRecordHooks().deleteCascade(2, id);
      break;
    case 3:
      (void)dbGeomRecordHooks().deleteCascade(3, id);
      break;
    default:
      break;
  }
}

// ---- blob walk -------------------------------------------------------------------------------

struct EmbWalk {
  // Host entity of a blob walk, handed to embVisit through the untyped context pointer. It lives
  // on the stack of DbEmbGeomRebuildAssoc and must not be kept after the walk.
  int kind;
  int32_t id;
};

int embAssoc(const EmbWalk* w, int kind, int32_t ref) {
  // A reference of zero or less names no entity and is passed over as success.
  if (ref <= 0) return 0;
  const int st = mDbAddEntityAssoc(w->kind, w->id, kind, ref);
  // One blob can refer to the same entity several times, and a rebuild without a reset meets pairs
  // already stored, so a duplicate is no error.
  return st == DB_STS_REL_DUPLICATE ? 0 : st;
}

int embVisit(int32_t* blob, int32_t words, int depth, void* context) {
  const EmbWalk* w = static_cast<const EmbWalk*>(context);
  const int32_t header = blob[DB_BLOB_HEADER_LENGTH];
  // The header length is also the index of the first word after the header, so this test keeps
  // blob[header] within the blob.
  if (header < 0 || header >= words) return 0;
  int32_t form = blob[DB_BLOB_FORM];
  (void)depth;
  // The form decides which kind the first word after the header refers to: 119 a curve, 1031 a
  // surface, 2012 a solid. Other forms, apart from the two with a table, add nothing.
  switch (form) {
    case 119:
      return embAssoc(w, 1, blob[header]);
    case 1031:
      return embAssoc(w, 2, blob[header]);
    case 2012:
      return embAssoc(w, 3, blob[header]);
    case 1030:
    case 1034:
      // Groups of ten words start ten words after the header. With header 20 and words 50 they
      // start at 30 and 40; an incomplete last group is not read. Where a group's first word is 0,
      // its third is a surface id.
      for (int32_t e = header + 10; e + 10 <= words; e += 10)
        if (blob[e] == 0)
          if (int st = embAssoc(w, 2, blob[e + 2])) return st;
      return 0;
    default:
      return 0;
  }
}

// ---- CAD model names --------------------------------------------------------------------------

void embCopyName(const char* record, char* buffer, int len) {
  // With no buffer or no room nothing is copied, yet the callers still return 0.
  if (!buffer || len <= 0) return;
  const int n = len < DB_CAD_MODEL_NAME_BYTES ? len : DB_CAD_MODEL_NAME_BYTES;
  // strncpy pads a shorter name with zeros up to n bytes, but writes no terminator when the name
  // has n or more characters.
  std::strncpy(buffer, record + DB_CAD_MODEL_NAME, static_cast<size_t>(n));
}

}  // namespace

// ---- candidate set ----------------------------------------------------------------------------

int DbEmbGeomAssocAdd(int kind, int32_t id) {
  // The set is created by the first add. The status of the insert itself is passed on to the
  // caller.
  if (!embCandidates && embCreate(&embCandidates)) return DB_STS_EMB_NO_CANDIDATES;
  return embAdd(embCandidates, kind, id);
}

int DbEmbGeomCandidateFind(int kind, int32_t id) {
  if (!embCandidates) return DB_STS_EMB_NO_CANDIDATES;
  const int32_t key[2] = {kind, id};
  return embCandidates->fetch(key, nullptr);
}

int DbEmbGeomAssocRemove(int kind, int32_t id) {
  // Without a set there is nothing to remove, which counts as success here, whereas the lookups
  // return DB_STS_EMB_NO_CANDIDATES.
  if (!embCandidates) return 0;
  const int32_t key[2] = {kind, id};
  return embCandidates->remove(key);
}

int DbEmbGeomCandidateFirst(int* kind, int32_t* id) {
  if (!embCandidates) return DB_STS_EMB_NO_CANDIDATES;
  int32_t key[2];
  int st = embCandidates->first(key, nullptr);
  // A failed start resets the cursor, so no position of an earlier walk is left behind for
  // DbEmbGeomCandidateNext.
  embCandidatePos = st == 0 ? *bTreeMemoryStore()->currentPosition() : BTreePosition{-1, 0};
  if (st == 0) {
    if (kind) *kind = key[0];
    if (id) *id = key[1];
  }
  return st;
}

// Continues from the cursor, so DbEmbGeomCandidateFirst must have succeeded before. Either output
// pointer may be null.
int DbEmbGeomCandidateNext(int* kind, int32_t* id) {
  if (!embCandidates) return DB_STS_EMB_NO_CANDIDATES;
  int32_t key[2];
  int st = embCandidates->next(&embCandidatePos, key, nullptr);
  if (st == 0) {
    if (kind) *kind = key[0];
    if (id) *id = key[1];
  }
  return st;
}

void DbEmbGeomCandidatesPrint() {
  for (const EmbEntity& e : embMembers(embCandidates)) std::printf("Type %d, Id %d\n", e.first, e.second);
}

void DbEmbGeomCandidatesDrop() {
  bTree_destroy(embCandidates);
  // Clearing pointer and cursor lets the next add start a new set and keeps a walk from going on
  // in the destroyed tree.
  embCandidates = nullptr;
  embCandidatePos = {-1, 0};
}

// ---- marks and switches ----------------------------------------------------------------------

int DbEmbGeomAssocAddRoot(int kind, int32_t id) {
  int st = mDbAddEntityAssoc(0, 0, kind, id);
  if (st == DB_STS_REL_DUPLICATE) st = 0;
  if (st == 0) embCleanupNeeded = 1;
  return st;
}

void DbEmbGeomSetCleanupNeeded() { embCleanupNeeded = 1; }
// A nonzero flag makes DbDeleteUnassociatedGeometry return at once with candidates and mark kept.
// Setting it back to 0 does not start the clean-up; that needs another call.
void DbSetPostponeDeleteUnassoc(int flag) { embPostpone = flag; }

// ---- clean-up ---------------------------------------------------------------------------------

int DbDeleteUnassociatedGeometry() {
  if (embPostpone || !embCleanupNeeded) return 0;
  // Cleared before the work starts, so a request raised by one of the hooks during the run
  // survives for the next call.
  embCleanupNeeded = 0;
  if (!embCandidates) return 0;
  std::vector<EmbEntity> notified;
  // Notices go out before the set is widened or reduced, so an entity told of here may still be
  // kept in the end.
  for (const EmbEntity& e : embMembers(embCandidates))
    if (embHiddenUpward(e.first, e.second)) {
      embNotify(e.first, e.second);
      notified.push_back(e);
    }
  embCleanupHook();
  bTree* second = nullptr;
  // Neighbours are gathered in a second tree and merged afterwards. If that tree cannot be
  // created, the clean-up goes on with the original candidates alone.
  if (embCreate(&second) == 0) {
    for (const EmbEntity& e : embMembers(embCandidates)) embCollect(e.first, e.second, second);
    for (const EmbEntity& e : embMembers(second)) (void)embAdd(embCandidates, e.first, e.second);
    bTree_destroy(second);
  }
  for (const EmbEntity& e : embMembers(embCandidates)) {
    // The query takes the type code, so surface kind 2 is asked for as 3. Hard geometry leaves the
    // set before the passes below, which then also keep the candidates it uses or hosts.
    int hard = 0;
    if (dbGeomServiceHooks().isHardGeometry(e.first + 1, e.second, &hard) == 0 && hard)
      (void)DbEmbGeomAssocRemove(e.first, e.second);
  }
  // Repeats until a pass removes nothing, since each removal can make others referenced. Suppose
  // curve C is embedded in surface S, and S in a solid outside the set. Pass 1 tests C first and
  // keeps it as a candidate, then removes S; pass 2 removes C; pass 3 finds nothing and ends the
  // loop.
  for (bool removed = true; removed;) {
    removed = false;
    for (const EmbEntity& e : embMembers(embCandidates))
      if (embReferenced(e.first, e.second)) {
        (void)DbEmbGeomAssocRemove(e.first, e.second);
        removed = true;
      }
  }
  // The list is fixed here, so changes that the deletion hooks make to the set do not disturb the
  // loops below.
  const std::vector<EmbEntity> doomed = embMembers(embCandidates);
  // Entities that join the candidates above, or were not hidden when the
  // notices went out, are told of before they go; none is told twice.
  for (int kind = 3; kind >= 0; --kind)
    for (const EmbEntity& e : doomed) {
      // The list runs in ascending kind order but solids must go first, so each outer round picks
      // one kind. Users are thus deleted before the entities they are built from.
      if (e.first != kind) continue;
      int32_t label = 0;
      // The label's value is unused; reading it only shows that the record is still there. An
      // entity whose record can no longer be read gets no notice.
      if (!std::binary_search(notified.begin(), notified.end(), e) && embLabel(kind, e.second, &label) == 0)
        embNotify(kind, e.second);
      embDelete(kind, e.second);
    }
  DbEmbGeomCandidatesDrop();
  return 0;
}

int DbEmbGeomAssocUpdate(int kind, int32_t id) {
  if (!embCandidates) return DB_STS_EMB_NO_CANDIDATES;
  if (embIsCandidate(kind, id)) return 0;
  const int type = kind + 1;
  // Tags are listed first and sorted out afterwards, so that no tag walk is under way while pairs
  // are being removed.
  std::vector<int32_t> tags, own;
  int32_t tag = 0;
  for (int st = mDbGetFirstModelTagOfEntity(type, id, &tag); st == 0; st = mDbGetNextModelTagOfEntity(&tag))
    tags.push_back(tag);
  for (int32_t t : tags) {
    bool onlyThis = true;
    int32_t k = 0, e = 0;
    // The walk stops at the first pair that belongs to another entity. Such a shared tag is left
    // untouched, including its pair with this entity. The pairs hold type codes, hence the
    // comparison with kind + 1.
    for (int st = mDbGetFirstEntityOfModelTag(t, &k, &e); st == 0 && onlyThis; st = mDbGetNextEntityOfModelTag(&k, &e))
      onlyThis = k == type && e == id;
    if (onlyThis) own.push_back(t);
  }
  for (int32_t t : own) {
    RecordKey key;
    if (mDbFindCadModelTag(t, &key) != 0) continue;
    const int32_t* record = nullptr;
    if (int st = dbAddressForRead(key, &record)) return st;
    // The offsets are in bytes but the record is addressed in words, hence the division by 4. Both
    // values are taken before the removals below.
    const int32_t model = record[DB_CAD_TAG_MODEL / 4], kernelTag = record[DB_CAD_TAG_KERNEL_TAG / 4];
    (void)mDbRemoveModelTag(model, t);
    int32_t other = 0;
    // "No record" means that the last tag of the model is gone, and the model goes with it. The
    // tag must be looked up again after that, since the key found earlier may no longer hold.
    if (mDbGetFirstTagOfModel(model, &other) == DB_STS_REL_NO_RECORD) (void)dbGeomRecordHooks().deleteCadModel(model);
    // The tag itself: its entity pair, its remaining index entries and its record.
    if (mDbFindCadModelTag(t, &key) != 0) continue;
    (void)mDbRemoveEntityModelTag(type, id, t);
    (void)mDbRemoveModelTagTag(model, kernelTag, t);
    // The record count and the storage are only touched when the id entry was really removed,
    // which keeps the count in step with the index.
    if (mDbRemoveCadModelTagId(t) == 0) {
      --dbRel(DB_REL_CAD_MODEL_TAG)->recordCount;
      (void)dbRelMethods(DB_REL_CAD_MODEL_TAG)->release(&key);
    }
  }
  int32_t label = 0;
  // A kind outside 0 to 3 is turned away here, before it can index the tables below.
  if (int st = embLabel(kind, id, &label)) return st;
  // Only an entity with a negative label and no users one kind up goes on to be deleted; for the
  // others the work ends with the tags.
  if (label >= 0 || !embUsers(kind, id).empty()) return 0;
  static int (*const firstGroup[4])(int32_t, int32_t*) = {mDbGetFirstGroupOfPoint, mDbGetFirstGroupOfCurve,
                                                          mDbGetFirstGroupOfSurface, mDbGetFirstGroupOfSolid};
  static int (*const leaveGroup[4])(int32_t, int32_t) = {mDbRemovePointFromGroup, mDbRemoveCurveFromGroup,
                                                         mDbRemoveSurfaceFromGroup, mDbRemoveSolidFromGroup};
  static int (*const find[4])(int32_t, RecordKey*) = {mDbFindPoint, mDbFindCurve, mDbFindSurface, mDbFindSolid};
  static const int relation[4] = {DB_REL_POINT, DB_REL_CURVE, DB_REL_SURFACE, DB_REL_SOLID};
  int32_t group = 0;
  // Asks for the first group again each round, because leaving a group takes the previous answer
  // out of the list.
  while (firstGroup[kind](id, &group) == 0)
    if (int st = leaveGroup[kind](group, id)) return st;
  RecordKey key;
  if (int st = find[kind](id, &key)) return st;
  const RelationMethods* m = dbRelMethods(relation[kind]);
  // The record leaves the relation before its storage is released, both through the same key. A
  // failure returns at once and does not undo the earlier steps.
  if (int st = m->remove(&key)) return st;
  if (int st = m->release(&key)) return st;
  return DbEmbGeomRemoveAllAssoc(kind, id);
}

// ---- associations from blobs ------------------------------------------------------------------

int DbEmbGeomRebuildAssoc(int kind, int32_t id, int32_t* blob, int32_t words) {
  // Only adds associations. Pairs that the blob no longer mentions remain unless
  // DbEmbGeomResetAssoc removed them first.
  EmbWalk walk{kind, id};
  return dbGeomServiceHooks().walkGeometry(blob, words, embVisit, &walk);
}

int DbEmbGeomResetAssoc(int kind, int32_t id, int32_t* blob, int32_t words) {
  if (int st = DbEmbGeomRemoveAllAssoc(kind, id)) return st;
  return DbEmbGeomRebuildAssoc(kind, id, blob, words);
}

int DbEmbGeomRemoveAllAssoc(int kind, int32_t id) {
  // Starts from the first pair every time, since the pair just removed cannot serve as a place to
  // continue from. "No record" is the normal end and becomes 0; other statuses are returned.
  for (;;) {
    int32_t k = 0, e = 0;
    const int st = mDbGetFirstEntityAssocRev(kind, id, &k, &e);
    if (st == DB_STS_REL_NO_RECORD) return 0;
    if (st) return st;
    if (int s = mDbRemoveEntityAssoc(kind, id, k, e)) return s;
  }
}

// ---- CAD model names ---------------------------------------------------------------------------

int DbGetCadModelName(int32_t model, char* buffer, int len) {
  void* record = nullptr;
  if (int st = mDbGetCadModelReadKeyId(model, &record)) return st;
  embCopyName(static_cast<const char*>(record), buffer, len);
  return 0;
}

int dbFindCadModelName(int32_t code, char* buffer, int len) {
  int32_t model = 0;
  int st = mDbGetFirstCadModel(&model);
  for (; st == 0; st = mDbGetNextCadModel(&model)) {
    void* record = nullptr;
    if (int s = mDbGetCadModelReadKeyId(model, &record)) return s;
    int32_t c = 0;
    std::memcpy(&c, static_cast<const char*>(record) + DB_CAD_MODEL_CODE, 4);
    if (c == code) {
      embCopyName(static_cast<const char*>(record), buffer, len);
      return 0;
    }
  }
  // Without a match the status that ended the walk is returned, which is never 0, and the buffer
  // is left as it was.
  return st;
}

int DbGetFirstCadModelName(char* buffer) {
  int32_t model = 0;
  if (int st = mDbGetFirstCadModel(&model)) return st;
  // The buffer must have room for DB_CAD_MODEL_NAME_BYTES, as all of them are written.
  return DbGetCadModelName(model, buffer, DB_CAD_MODEL_NAME_BYTES);
}

// ---- rule sets --------------------------------------------------------------------------------

DbbRef::~DbbRef() {
  // The items are not freed, so whoever allocated them remains responsible for them.
  count = 0;
  items = nullptr;
}

DbbRuleSet::~DbbRuleSet() {
  // Entries below `size` must be null or come from new, and no item may appear twice. `current`
  // and `ref` play no part in ownership.
  for (int i = 0; i < size; ++i) delete rules[i];
  delete[] rules;
}
