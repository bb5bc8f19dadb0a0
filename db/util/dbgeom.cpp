// Geometry entity relations: the six kinds share one implementation driven by
// a table of their differences; the named operations are thin wrappers.
#include "db/util/dbgeom.h"

#include <cmath>
#include <cstring>

#include "db/util/dbembed.h"
#include "db/util/dbgeomint.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "db/util/dbrelprocs.h"

namespace {

// Keeps the records and indexes of six geometry entity kinds, the enum value picking the row of
// geomKinds, the walks in geomWalks and the record size in geomRecordBytes. A record is allocated
// with n = 0, given its blocks by a second allocation, entered in the indexes by geomInsert, taken
// out by geomRemove and freed by geomRelease; insertion and removal of a point read its
// coordinates from the geometry block, so that block must exist at both moments. Lookups go from
// an id or label through an index to a record key, which geomMap turns into an address. First and
// next calls share one stored walk per kind and purpose, while marked-member walks keep their
// position with the caller.
enum GeomKindIndex { GK_POINT, GK_CURVE, GK_SURFACE, GK_SOLID, GK_PLANE, GK_VECTOR, GK_COUNT };

// A block owned by a record: its key offset, the count that sizes it (-1:
// the count given to the allocate method) and the bytes per entry.
struct GeomBlockDef {
  // Byte offset within the owning record; a key of page 0 and offset 0 stored there means that no
  // block is attached.
  int32_t keyOffset;
  // Also a byte offset, so it is divided by 4 to index the record as words.
  int32_t countOffset;
  int32_t entryBytes;
};

// What differs between kinds. The shared methods read these fields instead of branching, apart
// from the coordinate, blob and vector steps in geomInsert and geomRemove.
struct GeomKindDef {
  int relation;
  // Status that replaces the general no-record status of the index layer, so a caller can tell
  // which kind was missing.
  int notFound;
  // Byte offset in the record of the one-byte copy of the group value, written by
  // geomWriteMemberByte.
  int32_t memberByte;
  int walkKind;  // embedded-geometry kind of the blob walk, -1 none
  int32_t geomKey;
  // When true, removing an id leaves the cached highest id as it was; when false, the cache is set
  // to -1, meaning unknown.
  bool keepsIdCache;
  // When true, removal of a record carries on even if its (label, id) pair could not be deleted.
  bool ignoresLabelRemoval;
  // Pairs without data, used to find the groups of a member; each pair mirrors one in groupIndex
  // with the words swapped.
  const char* memberIndex;  // (member, group)
  // The only index that carries the membership value, so value changes have to reach this one.
  const char* groupIndex;   // (group, member) -> value
  // Number of leading entries of blocks in use; loops over the blocks stop here, so it must be
  // raised along with a new entry.
  int blockCount;
  GeomBlockDef blocks[3];
};

// Rows are initialised by position and must follow the order of GeomKindIndex. Entry sizes differ
// within a row: a surface with 4 curves gets a curve block of 4 * 12 = 48 bytes, but with 2 solids
// a solid block of 2 * 4 = 8 bytes.
const GeomKindDef geomKinds[GK_COUNT] = {
    {DB_REL_POINT,
     DB_STS_POINT_NOT_FOUND,
     DB_POINT_MEMBER_BYTE,
     -1,
     DB_POINT_GEOM_KEY,
     false,
     true,
     "point_group",
     "group_point",
     2,
     {{DB_POINT_GEOM_KEY, -1, 4}, {DB_POINT_CURVES_KEY, DB_POINT_CURVES_COUNT, 4}}},
    {DB_REL_CURVE,
     DB_STS_CURVE_NOT_FOUND,
     DB_GEOM_MEMBER_BYTE,
     1,
     DB_CURVE_GEOM_KEY,
     false,
     false,
     "curve_group",
     "group_curve",
     3,
     {{DB_CURVE_GEOM_KEY, -1, 4},
      {DB_CURVE_POINTS_KEY, DB_CURVE_POINTS_COUNT, 4},
      {DB_CURVE_SURFACES_KEY, DB_CURVE_SURFACES_COUNT, 4}}},
    {DB_REL_SURFACE,
     DB_STS_SURFACE_NOT_FOUND,
     DB_GEOM_MEMBER_BYTE,
     2,
     DB_SURFACE_GEOM_KEY,
     false,
     false,
     "surface_group",
     "group_surface",
     3,
     {{DB_SURFACE_GEOM_KEY, -1, 4},
      {DB_SURFACE_CURVES_KEY, DB_SURFACE_CURVES_COUNT, 12},
      {DB_SURFACE_SOLIDS_KEY, DB_SURFACE_SOLIDS_COUNT, 4}}},
    {DB_REL_SOLID,
     DB_STS_SOLID_NOT_FOUND,
     DB_GEOM_MEMBER_BYTE,
     3,
     DB_SOLID_GEOM_KEY,
     false,
     false,
     "solid_group",
     "group_solid",
     2,
     {{DB_SOLID_GEOM_KEY, -1, 4}, {DB_SOLID_SURFACES_KEY, DB_SOLID_SURFACES_COUNT, 12}}},
    {DB_REL_PLANES,
     DB_STS_PLANE_NOT_FOUND,
     DB_GEOM_MEMBER_BYTE,
     -1,
     DB_PLANE_GEOM_KEY,
     true,
     false,
     "plane_group",
     "group_plane",
     1,
     {{DB_PLANE_GEOM_KEY, -1, 4}}},
    {DB_REL_VECTORS,
     DB_STS_VECTOR_NOT_FOUND,
     DB_GEOM_MEMBER_BYTE,
     -1,
     DB_VECTOR_GEOM_KEY,
     true,
     false,
     "vector_group",
     "group_vector",
     1,
     {{DB_VECTOR_GEOM_KEY, -1, 4}}},
};

// Iteration state of one kind.
struct GeomWalks {
  // byXyz is used for points only. The first call of a walk overwrites the state that the next
  // call continues from, so two loops over the same kind and purpose cannot be nested.
  DbRelWalk byId, byLabel, byXyz, inGroup, groupsOf;
};
GeomWalks geomWalks[GK_COUNT];

// Translates only the no-record status; 0 and other errors pass through unchanged, which lets
// callers wrap any index result in it.
int geomSts(int k, int st) { return st == DB_STS_REL_NO_RECORD ? geomKinds[k].notFound : st; }
Relation* geomRel(int k) { return dbRel(geomKinds[k].relation); }
// Looks the index up by name on each call and returns null when the relation has no index of that
// name, so the names in geomKinds must match those of the relation.
BTreeIndex* geomIndex(int k, const char* name) {
  const int i = dbRelIndexNumber(geomKinds[k].relation, name);
  return i < 0 ? nullptr : &geomRel(k)->index[i];
}

// Copies the key out bytewise, so the offset needs no particular alignment and the result stays
// valid after the record is unmapped or freed.
RecordKey geomKeyAt(const void* record, int32_t offset) {
  RecordKey key;
  std::memcpy(&key, static_cast<const char*>(record) + offset, sizeof key);
  return key;
}
bool geomKeyNull(RecordKey key) { return key.page == 0 && key.offset == 0; }

// Positions a walk at the first key at or above `probe` (a complete key);
// the walk keeps to keys whose first `prefix` words equal the probe's.
int geomWalkFrom(DbRelWalk* walk, int relation, const char* indexName, int prefix, const void* probe, void* keyOut,
                 void* dataOut) {
  // The probe is read for the full key length of the index, whatever the prefix: a walk over one
  // group passes (group, 0) with prefix 1, not just the group.
  const int index = dbRelIndexNumber(relation, indexName);
  if (index < 0) return DB_STS_REL_BAD_ARGUMENT;
  BTreeIndex& ix = dbRel(relation)->index[index];
  walk->relation = relation;
  walk->index = index;
  // Marks the walk as unpositioned first, so a failed search does not leave the position of an
  // earlier walk behind.
  walk->position = {-1, 0};
  walk->count = prefix;
  std::memset(walk->probe, 0, sizeof walk->probe);
  std::memcpy(walk->probe, probe, static_cast<size_t>(ix.keyLength));
  unsigned char key[DB_REL_WALK_MAX_KEY];
  if (int st = bTreeSearch(&ix, BTREE_SEARCH_AT_ABOVE, probe, key, dataOut)) return st;
  // The search leaves its position in the page store, which other operations move as well; the
  // walk takes its own copy at once.
  walk->position = *bTreeGetPageStore(ix.pageStore)->currentPosition();
  // The search may land beyond the wanted range. Probing (5, 0) with prefix 1 can find (6, 2),
  // whose first word differs, so the walk is empty. With prefix 0 nothing is compared and the walk
  // covers the index from the probe onwards.
  if (std::memcmp(key, walk->probe, static_cast<size_t>(4 * prefix)) != 0) return DB_STS_REL_NO_RECORD;
  if (keyOut) std::memcpy(keyOut, key, static_cast<size_t>(ix.keyLength));
  return 0;
}

}  // namespace

// ---- shared implementation (also used by the CAD-model relations) ------------------

int dbGeomWalkFrom(DbRelWalk* walk, int relation, const char* indexName, int prefix, const void* probe, void* keyOut,
                   void* dataOut) {
  return geomWalkFrom(walk, relation, indexName, prefix, probe, keyOut, dataOut);
}

// The argument must be the start of a heap block body, since the length is read 8 bytes before it.
// A body of 42 bytes gives 10 whole words; a length of zero or less gives 0.
int dbGeomBlockWords(const void* block) {
  // The heap's block header (body length first) precedes the body.
  int32_t body = 0;
  std::memcpy(&body, static_cast<const char*>(block) - 8, 4);
  return body > 0 ? body / 4 : 0;
}

namespace {

// ---- ids and labels -------------------------------------------------------------------

int geomAddId(int k, int32_t id, RecordKey key) {
  // Appending is right only for the largest key, which the cached highest id vouches for. Any
  // other id, or an unknown highest id of -1, goes through the ordinary sorted insert.
  BTreeIndex* ix = geomIndex(k, "id");
  return id == geomRel(k)->highestId ? bTreeAppend(ix, &id, &key) : bTreeInsert(ix, &id, &key);
}

// Appends the (label, id) pair only when its label is larger than every
// label in the index, so that the index stays sorted whatever the cached
// largest label says; a label above a known cached largest label raises it.
int geomAddLabel(int k, int32_t label, int32_t id, RecordKey key) {
  Relation* rel = geomRel(k);
  const int32_t pair[2] = {label, id};
  BTreeIndex* ix = geomIndex(k, "label");
  int32_t last[2] = {0, 0};
  // Asks the index itself for its last key; an empty index reports no record, which is not an
  // error here but makes the new pair the largest.
  const int lastSt = bTreeLast(ix, last, nullptr);
  if (lastSt != 0 && lastSt != DB_STS_REL_NO_RECORD) return lastSt;
  // An equal label does not count as larger, because the id then decides the order: after (40, 7),
  // the pair (40, 3) must be inserted, while (41, 2) can be appended.
  const bool largest = lastSt == DB_STS_REL_NO_RECORD || label > last[0];
  if (int st = largest ? bTreeAppend(ix, pair, &key) : bTreeInsert(ix, pair, &key)) return st;
  // A negative cache means unknown and stays so, because the label just added need not be the
  // largest one.
  if (rel->highestLabel >= 0 && label > rel->highestLabel) rel->highestLabel = label;
  return 0;
}

int geomRemoveId(int k, int32_t id) {
  if (int st = bTreeDelete(geomIndex(k, "id"), &id)) return geomSts(k, st);
  if (!geomKinds[k].keepsIdCache) geomRel(k)->highestId = -1;
  return 0;
}

// Needs the id as well as the label, since the index key is the pair and several records may carry
// the same label. The cached largest label becomes unknown after a deletion, whether or not this
// label was the largest.
int geomRemoveLabel(int k, int32_t label, int32_t id) {
  const int32_t pair[2] = {label, id};
  if (int st = bTreeDelete(geomIndex(k, "label"), pair)) return geomSts(k, st);
  geomRel(k)->highestLabel = -1;
  return 0;
}

// Works as a plain existence test when key is null. The caller's key is written only on success.
int geomFind(int k, int32_t id, RecordKey* key) {
  RecordKey found{0, 0};
  if (int st = bTreeFetch(geomIndex(k, "id"), &id, &found)) return geomSts(k, st);
  if (key) *key = found;
  return 0;
}

int geomFindByLabel(int k, int32_t label, RecordKey* key) {
  return geomSts(k, dbRelFindByLabel(geomKinds[k].relation, label, nullptr, key));
}

// Words of the blocks of planes and vectors (two triples from word 3).
constexpr int32_t kGeomPlaneVectorWords = 9;
// Bytes of a record of each kind.
constexpr int32_t geomRecordBytes[GK_COUNT] = {DB_POINT_RECORD_BYTES, DB_CURVE_RECORD_BYTES, DB_SURFACE_RECORD_BYTES,
                                               DB_SOLID_RECORD_BYTES, DB_PLANE_RECORD_BYTES, DB_VECTOR_RECORD_BYTES};

// The record of kind k at a key an index gave, checked against its page.
int geomMap(int k, RecordKey key, void** address, bool write) {
  char* a = nullptr;
  // The size and alignment of the kind are passed along so that a key is not accepted on its own.
  // The address is stored even on failure, so callers must test the status before using it.
  const int st = dbRecordSpan(key, geomRecordBytes[k], alignof(int32_t), write ? 1 : 0, &a);
  *address = a;
  return st;
}

int geomMapById(int k, int32_t id, void** address, bool write) {
  RecordKey key;
  if (int st = geomFind(k, id, &key)) return st;
  return geomMap(k, key, address, write);
}

int geomMapByLabel(int k, int32_t label, void** address, bool write) {
  RecordKey key;
  if (int st = geomFindByLabel(k, label, &key)) return st;
  return geomMap(k, key, address, write);
}

int geomFirst(int k, int32_t* id) {
  // The smallest possible id as probe makes the walk start at the very first entry, negative ids
  // included.
  const int32_t probe = INT32_MIN;
  int32_t key = 0;
  int st = geomWalkFrom(&geomWalks[k].byId, geomKinds[k].relation, "id", 0, &probe, &key, nullptr);
  if (st == 0 && id) *id = key;
  return geomSts(k, st);
}

int geomNext(int k, int32_t* id) {
  int32_t key = 0;
  int st = dbRelWalkNext(&geomWalks[k].byId, &key, nullptr);
  if (st == 0 && id) *id = key;
  return geomSts(k, st);
}

int geomFirstLabel(int k, int32_t* label) {
  // Starting at (1, 0) skips records whose label is 0 or negative. A label shared by several
  // records is reported once for each of them.
  const int32_t probe[2] = {1, 0};
  int32_t key[2] = {0, 0};
  int st = geomWalkFrom(&geomWalks[k].byLabel, geomKinds[k].relation, "label", 0, probe, key, nullptr);
  if (st == 0 && label) *label = key[0];
  return geomSts(k, st);
}

int geomNextLabel(int k, int32_t* label) {
  int32_t key[2] = {0, 0};
  int st = dbRelWalkNext(&geomWalks[k].byLabel, key, nullptr);
  if (st == 0 && label) *label = key[0];
  return geomSts(k, st);
}

// ---- group membership ------------------------------------------------------------------

int geomAddToGroup(int k, int32_t group, int32_t member, int32_t value) {
  // Writes both directions of the membership, the group index first; the value goes only there.
  // The value byte in the member's record is not touched here but by the methods that set values.
  const int32_t gm[2] = {group, member}, mg[2] = {member, group};
  if (int st = bTreeInsert(geomIndex(k, geomKinds[k].groupIndex), gm, &value)) return st;
  return bTreeInsert(geomIndex(k, geomKinds[k].memberIndex), mg, nullptr);
}

int geomRemoveFromGroup(int k, int32_t group, int32_t member) {
  const int32_t gm[2] = {group, member}, mg[2] = {member, group};
  // A pair missing from the group index ends the call before the member index is changed, with the
  // not-found status of the kind.
  if (int st = bTreeDelete(geomIndex(k, geomKinds[k].groupIndex), gm)) return geomSts(k, st);
  return geomSts(k, bTreeDelete(geomIndex(k, geomKinds[k].memberIndex), mg));
}

int geomFirstInGroup(int k, int32_t group, int32_t* member, int32_t* value) {
  // Members are walked in ascending order from 0, as the group index is sorted by group and then
  // member.
  const int32_t probe[2] = {group, 0};
  int32_t key[2] = {0, 0}, v = 0;
  int st = geomWalkFrom(&geomWalks[k].inGroup, geomKinds[k].relation, geomKinds[k].groupIndex, 1, probe, key, &v);
  if (st == 0) {
    if (member) *member = key[1];
    if (value) *value = v;
  }
  return geomSts(k, st);
}

int geomNextInGroup(int k, int32_t* member, int32_t* value) {
  int32_t key[2] = {0, 0}, v = 0;
  int st = dbRelWalkNext(&geomWalks[k].inGroup, key, &v);
  if (st == 0) {
    if (member) *member = key[1];
    if (value) *value = v;
  }
  return geomSts(k, st);
}

// Group lookups report a missing group rather than a missing entity, with the same status for all
// six kinds.
int geomGroupSts(int st) { return st == DB_STS_REL_NO_RECORD ? DB_STS_GROUP_OF_ENTITY_NOT_FOUND : st; }

int geomFirstGroupOf(int k, int32_t member, int32_t* group) {
  const int32_t probe[2] = {member, 0};
  int32_t key[2] = {0, 0};
  int st =
      geomWalkFrom(&geomWalks[k].groupsOf, geomKinds[k].relation, geomKinds[k].memberIndex, 1, probe, key, nullptr);
  if (st == 0 && group) *group = key[1];
  return geomGroupSts(st);
}

int geomNextGroupOf(int k, int32_t* group) {
  int32_t key[2] = {0, 0};
  int st = dbRelWalkNext(&geomWalks[k].groupsOf, key, nullptr);
  if (st == 0 && group) *group = key[1];
  return geomGroupSts(st);
}

// Steps from the entry at `position` (key and value given) to the first
// member of the group with a non-zero value.
int geomMarkedFrom(int k, int32_t group, BTreePosition* position, int st, const int32_t* foundKey, int32_t foundValue,
                   RecordKey* key) {
  BTreeIndex* ix = geomIndex(k, geomKinds[k].groupIndex);
  // Works on a copy of the key, because stepping overwrites it while the caller's key is const.
  int32_t found[2] = {foundKey[0], foundKey[1]};
  int32_t value = foundValue;
  // With entries (5, 2) -> 0, (5, 7) -> 1 and (6, 1) -> 1, group 5 yields the record key of member
  // 7; the following call reads (6, 1), leaves the loop and reports not found.
  while (st == 0 && found[0] == group) {
    // The position stays on the marked entry, so the next call resumes just after it. A marked
    // member without a record ends this call with not found, not with the next marked member.
    if (value != 0) return geomFind(k, found[1], key);
    st = bTreeNext(ix, position, found, &value);
  }
  // Status 0 here means that an entry of another group was reached, which counts as the end just
  // like running off the index.
  return st == 0 ? geomKinds[k].notFound : geomSts(k, st);
}

int geomFirstMarked(int k, int32_t group, BTreePosition* position, RecordKey* key) {
  if (!position) return DB_STS_REL_BAD_ARGUMENT;
  BTreeIndex* ix = geomIndex(k, geomKinds[k].groupIndex);
  const int32_t probe[2] = {group, 0};
  int32_t found[2] = {0, 0}, value = 0;
  // The position belongs to the caller, so several marked walks, even over the same group, can run
  // side by side.
  int st = bTreeSearch(ix, BTREE_SEARCH_AT_ABOVE, probe, found, &value);
  *position = st == 0 ? *bTreeGetPageStore(ix->pageStore)->currentPosition() : BTreePosition{-1, 0};
  return geomMarkedFrom(k, group, position, st, found, value, key);
}

int geomNextMarked(int k, int32_t group, BTreePosition* position, RecordKey* key) {
  if (!position) return DB_STS_REL_BAD_ARGUMENT;
  int32_t found[2] = {0, 0}, value = 0;
  // Steps before testing, so the member returned by the previous call is not returned again. It
  // must be given the position that geomFirstMarked filled in.
  int st = bTreeNext(geomIndex(k, geomKinds[k].groupIndex), position, found, &value);
  return geomMarkedFrom(k, group, position, st, found, value, key);
}

// Writes the member-value byte of a member's record; a member without a
// record (memberships outlive records) is left alone.
int geomWriteMemberByte(int k, int32_t member, int32_t value) {
  RecordKey rk;
  if (geomFind(k, member, &rk) != 0) return 0;
  void* address = nullptr;
  if (int st = geomMap(k, rk, &address, true)) return st;
  char* record = static_cast<char*>(address);
  // Only the low byte fits the record: a value of 258 is stored as 2 here, while the group index
  // keeps the full 32-bit value.
  record[geomKinds[k].memberByte] = static_cast<char>(value & 0xFF);
  return 0;
}

int geomSetGroupValue(int k, int32_t group, int32_t value) {
  BTreeIndex* ix = geomIndex(k, geomKinds[k].groupIndex);
  const int32_t probe[2] = {group, 0};
  int32_t found[2] = {0, 0}, v = 0;
  int st = bTreeSearch(ix, BTREE_SEARCH_AT_ABOVE, probe, found, &v);
  // The walk continues from this private copy, as the id lookup made for each member's record
  // moves through another index in between.
  BTreePosition pos = st == 0 ? *bTreeGetPageStore(ix->pageStore)->currentPosition() : BTreePosition{-1, 0};
  while (st == 0 && found[0] == group) {
    // Entries that already hold the value are passed over, including the byte in their records.
    if (v != value) {
      void* data = nullptr;
      // Gives the address of the data of the entry just reached, which is overwritten in place.
      // This has to precede geomWriteMemberByte, whose lookup would change what is current. Key
      // and order are unaffected, so the walk can go on.
      if (int s = bTreeCurrent(ix, &data)) return s;
      std::memcpy(data, &value, 4);
      if (int s = geomWriteMemberByte(k, found[1], value)) return s;
    }
    st = bTreeNext(ix, &pos, found, &v);
  }
  // Reaching another group or the end of the index is the normal finish, so a group without
  // members also returns 0.
  return st == 0 || st == DB_STS_REL_NO_RECORD ? 0 : st;
}

int geomSetMemberGroupsValue(int k, int32_t member, int32_t value) {
  // The record byte is written once, before the walk, as it is one value for the member whatever
  // the number of its groups.
  if (int st = geomWriteMemberByte(k, member, value)) return st;
  BTreeIndex* mg = geomIndex(k, geomKinds[k].memberIndex);
  BTreeIndex* gm = geomIndex(k, geomKinds[k].groupIndex);
  const int32_t probe[2] = {member, 0};
  int32_t found[2] = {0, 0};
  int st = bTreeSearch(mg, BTREE_SEARCH_AT_ABOVE, probe, found, nullptr);
  BTreePosition pos = st == 0 ? *bTreeGetPageStore(mg->pageStore)->currentPosition() : BTreePosition{-1, 0};
  while (st == 0 && found[0] == member) {
    // The member index supplies the groups but holds no value, so each pair is turned round to
    // address the matching entry of the group index. A missing counterpart stops the walk with the
    // error.
    const int32_t key[2] = {found[1], member};
    if (int s = bTreeModify(gm, key, &value)) return s;
    st = bTreeNext(mg, &pos, found, nullptr);
  }
  return st == 0 || st == DB_STS_REL_NO_RECORD ? 0 : st;
}

// ---- coordinate index ---------------------------------------------------------------

float geomSum(const float* xyz) {
  // Adds in long double and rounds to float once, so small parts survive cancellation: 1e8, 1 and
  // -1e8 give 1, where float steps would give 0. Adding and removing a key must both use this sum,
  // or the keys will not match.
  const long double s = static_cast<long double>(xyz[0]) + xyz[1] + xyz[2];
  return static_cast<float>(s);
}

DbRelWalk& geomXyzWalk() { return geomWalks[GK_POINT].byXyz; }

int geomPointXyz(const void* record, float* xyz) {
  const char* block = nullptr;
  // Asks for a span that reaches to the end of the three floats, so a block too short for
  // coordinates fails here instead of being read past its end.
  if (int st = dbRecordRead(geomKeyAt(record, DB_POINT_GEOM_KEY), DB_POINT_XYZ_OFFSET + 3 * sizeof(float), &block))
    return st;
  std::memcpy(xyz, block + DB_POINT_XYZ_OFFSET, 3 * sizeof(float));
  return 0;
}

// ---- relation methods -----------------------------------------------------------------

int geomAllocate(int k, int32_t n, RecordKey* key) {
  // Works in two stages. With n = 0 it allocates the record itself and returns its key; with n > 0
  // the key must name an existing record, whose blocks are allocated and attached. The counts must
  // be in the record before the second stage.
  const GeomKindDef& d = geomKinds[k];
  if (!key || n < 0) return DB_STS_REL_BAD_ARGUMENT;
  if (n == 0) return dbAllocRecord(d.relation, key, nullptr, 0);
  for (int b = 0; b < d.blockCount; ++b) {
    const GeomBlockDef& bd = d.blocks[b];
    void* address = nullptr;
    if (int st = geomMap(k, *key, &address, false)) return st;
    const int32_t* record = static_cast<const int32_t*>(address);
    // Only the block without a count field is sized by n. A curve with n = 50, 2 points and 3
    // surfaces gets blocks of 200, 8 and 12 bytes.
    const int32_t count = bd.countOffset < 0 ? n : record[bd.countOffset / 4];
    // An empty list gets no block and its key field is left unwritten, so it must already hold the
    // null key for geomRelease to skip it.
    if (count <= 0) continue;
    RecordKey block{0, 0};
    if (int st = dbAllocRecord(d.relation, &block, nullptr, count * bd.entryBytes)) return st;
    // Maps the record again, this time for writing, because the allocation in between may have
    // disturbed the earlier address, which was mapped for reading.
    if (int st = geomMap(k, *key, &address, true)) return st;
    std::memcpy(static_cast<char*>(address) + bd.keyOffset, &block, sizeof block);
  }
  return 0;
}

int geomInsert(int k, RecordKey* key) {
  const GeomKindDef& d = geomKinds[k];
  if (!key) return DB_STS_REL_BAD_ARGUMENT;
  Relation* rel = geomRel(k);
  void* address = nullptr;
  if (int st = geomMap(k, *key, &address, true)) return st;
  int32_t* record = static_cast<int32_t*>(address);
  // Settles the id and label in the record's first two words, so it has to run before they are
  // read and used as index keys.
  if (int st = dbRelAssignIdLabel(d.relation, record)) return st;
  ++rel->recordCount;
  const int32_t id = record[0], label = record[1];
  const RelationMethods* m = dbRelMethods(d.relation);
  if (int st = m->beforeInsert(record)) return st;
  if (int st = geomAddId(k, id, *key)) return st;
  if (int st = geomAddLabel(k, label, id, *key)) return st;
  const RecordKey geom = geomKeyAt(record, d.geomKey);
  if (k == GK_POINT) {
    float xyz[3];
    if (int st = geomPointXyz(record, xyz)) return st;
    if (int st = mDbAddPointKey(xyz, id, *key)) return st;
  } else if (d.walkKind >= 0) {
    char* blob = nullptr;
    int32_t bytes = 0;
    // The length found for the blob sets the number of words handed on, so 96 bytes are passed as
    // 24 words. The span is mapped for writing because the rebuild receives a non-const pointer.
    if (int st = dbBlockSpan(geom, 8, 1, &blob, &bytes)) return st;
    if (int st = DbEmbGeomRebuildAssoc(d.walkKind, id, reinterpret_cast<int32_t*>(blob), bytes / 4)) return st;
  } else if (k == GK_VECTOR) {
    const int32_t* blob = nullptr;
    // The words are not used; the read only makes the insertion fail if the block cannot supply
    // all nine.
    if (int st = dbRecordRead(geom, kGeomPlaneVectorWords, &blob)) return st;
  }
  if (int st = m->afterInsert(record)) return st;
  // A label of 0 or less does not count as the latest one given, so the previous value stands.
  if (label > 0) rel->latestLabel = label;
  return 0;
}

int geomRemove(int k, RecordKey* key) {
  const GeomKindDef& d = geomKinds[k];
  if (!key) return DB_STS_REL_BAD_ARGUMENT;
  Relation* rel = geomRel(k);
  void* address = nullptr;
  if (int st = geomMap(k, *key, &address, false)) return st;
  const int32_t* record = static_cast<const int32_t*>(address);
  // Taken before any hook or index change, as both values are needed to build the index keys and
  // for the cache test at the end.
  const int32_t id = record[0], label = record[1];
  const RelationMethods* m = dbRelMethods(d.relation);
  // Runs while the record is still in all its indexes, and an error from it stops the removal with
  // nothing deleted by this method. Group memberships are not removed here.
  if (int st = m->beforeDelete(address)) return st;
  if (int st = geomRemoveId(k, id)) return st;
  const int labelSt = geomRemoveLabel(k, label, id);
  if (labelSt && !d.ignoresLabelRemoval) return labelSt;
  if (k == GK_POINT) {
    float xyz[3];
    // The coordinate key is rebuilt from the geometry block, so the block may be freed only after
    // this step.
    if (int st = geomPointXyz(record, xyz)) return st;
    if (int st = mDbRemovePointKeys(xyz, id)) return st;
  } else if (k == GK_PLANE || k == GK_VECTOR) {
    const int32_t* blob = nullptr;
    if (int st = dbRecordRead(geomKeyAt(record, d.geomKey), kGeomPlaneVectorWords, &blob)) return st;
  }
  --rel->recordCount;
  // Matters for points whose label removal failed and was ignored: geomRemoveLabel did not reset
  // the cache then, so it is dropped here if it names this label.
  if (label == rel->highestLabel) rel->highestLabel = -1;
  return m->afterDelete(address);
}

int geomRelease(int k, RecordKey* key) {
  const GeomKindDef& d = geomKinds[k];
  if (!key) return DB_STS_REL_BAD_ARGUMENT;
  // The blocks go first, as their keys are stored in the record; freeing the record first would
  // lose them. The record is mapped anew for each block, since a free has taken place in between.
  for (int b = 0; b < d.blockCount; ++b) {
    void* record = nullptr;
    if (int st = geomMap(k, *key, &record, false)) return st;
    const RecordKey block = geomKeyAt(record, d.blocks[b].keyOffset);
    if (geomKeyNull(block)) continue;
    if (int st = dbFree(DB_HEAP_ENTITY, block)) return st;
  }
  return dbFree(DB_HEAP_ENTITY, *key);
}

// The method table holds plain function pointers without room for a kind, so the kind is bound as
// a template argument, giving one function per kind.
template <int K>
int geomAllocateK(int32_t n, RecordKey* key) {
  return geomAllocate(K, n, key);
}
template <int K>
int geomInsertK(RecordKey* key) {
  return geomInsert(K, key);
}
template <int K>
int geomRemoveK(RecordKey* key) {
  return geomRemove(K, key);
}
template <int K>
int geomReleaseK(RecordKey* key) {
  return geomRelease(K, key);
}
template <int K>
RelationMethods geomMethodsK() {
  // Sets only these four methods; the before and after hooks that geomInsert and geomRemove call
  // keep their default values here.
  RelationMethods m{};
  m.allocate = geomAllocateK<K>;
  m.insert = geomInsertK<K>;
  m.remove = geomRemoveK<K>;
  m.release = geomReleaseK<K>;
  return m;
}

}  // namespace

// Vectors use their named functions, which run the same shared code as the templates. A relation
// outside the six gets an empty table, which callers must be ready for.
RelationMethods dbGeomRecordMethods(int relation) {
  switch (relation) {
    case DB_REL_POINT:
      return geomMethodsK<GK_POINT>();
    case DB_REL_CURVE:
      return geomMethodsK<GK_CURVE>();
    case DB_REL_SURFACE:
      return geomMethodsK<GK_SURFACE>();
    case DB_REL_SOLID:
      return geomMethodsK<GK_SOLID>();
    case DB_REL_PLANES:
      return geomMethodsK<GK_PLANE>();
    case DB_REL_VECTORS: {
      RelationMethods m{};
      m.allocate = DbVectorAlloc;
      m.insert = DbVectorEnter;
      m.remove = DbVectorRemove;
      m.release = DbVectorFree;
      return m;
    }
    default:
      return RelationMethods{};
  }
}

int DbVectorAlloc(int32_t n, RecordKey* key) { return geomAllocate(GK_VECTOR, n, key); }
int DbVectorEnter(RecordKey* key) { return geomInsert(GK_VECTOR, key); }
int DbVectorRemove(RecordKey* key) { return geomRemove(GK_VECTOR, key); }
int DbVectorFree(RecordKey* key) { return geomRelease(GK_VECTOR, key); }

// Installed with the program: the method table is process-wide.
[[maybe_unused]] static const int dbGeomMethodsInstalled = (dbInstallGeometryMethods(), 1);

// ---- coordinate index ---------------------------------------------------------------------

int mDbAddPointKey(const float* xyz, int32_t id, RecordKey key) {
  if (!xyz) return DB_STS_REL_BAD_ARGUMENT;
  // The key is the 4-byte coordinate sum followed by the id. The id keeps points with equal sums
  // apart: (1, 2, 3) and (3, 2, 1) both sum to 6.
  unsigned char k[8];
  const float s = geomSum(xyz);
  std::memcpy(k, &s, 4);
  std::memcpy(k + 4, &id, 4);
  return bTreeInsert(geomIndex(GK_POINT, "xyz"), k, &key);
}

int mDbRemovePointKeys(const float* xyz, int32_t id) {
  if (!xyz) return DB_STS_REL_BAD_ARGUMENT;
  BTreeIndex* ix = geomIndex(GK_POINT, "xyz");
  const float s = geomSum(xyz);
  unsigned char k[8];
  std::memcpy(k, &s, 4);
  std::memcpy(k + 4, &id, 4);
  // Tries the exact key first; success and real errors both return at once, and only a missing key
  // leads to the search below.
  const int st = bTreeDelete(ix, k);
  if (st != DB_STS_REL_NO_RECORD) return st;
  // The stored sum may have been rounded differently: look around it.
  float t = 0.0f;
  // The tolerance is one unit in the fifth significant digit: for a sum of 250, log10 is about
  // 2.4, the floor 2, and 10^(2 - 4) = 0.01, giving the range 249.99 to 250.01. Zero has no
  // logarithm, so a zero or non-finite sum keeps a tolerance of 0.
  if (s != 0.0f && std::isfinite(s)) t = static_cast<float>(std::pow(10.0, std::floor(std::log10(std::fabs(s))) - 4));
  const float low = s - t, high = s + t;
  const int32_t zero = 0;
  std::memcpy(k, &low, 4);
  std::memcpy(k + 4, &zero, 4);
  unsigned char found[8];
  int sst = bTreeSearch(ix, BTREE_SEARCH_AT_ABOVE, k, found, nullptr);
  BTreePosition pos = sst == 0 ? *bTreeGetPageStore(ix->pageStore)->currentPosition() : BTreePosition{-1, 0};
  while (sst == 0) {
    float fs;
    int32_t fid;
    std::memcpy(&fs, found, 4);
    std::memcpy(&fid, found + 4, 4);
    // Keys ascend by sum, so the first one above the range ends the search.
    if (fs > high) return DB_STS_POINT_NOT_FOUND;
    // Within the range the id alone decides. The key as found is deleted, not the computed one,
    // since their sums differ; the call ends with this one entry.
    if (fid == id) return bTreeDelete(ix, found);
    sst = bTreeNext(ix, &pos, found, nullptr);
  }
  return geomSts(GK_POINT, sst);
}

int mDbGetFirstPointByXyz(float sum, RecordKey* key) {
  unsigned char probe[8] = {};
  std::memcpy(probe, &sum, 4);
  RecordKey found{0, 0};
  // Prefix 0 gives the walk no upper limit: it starts at the given sum and runs to the end of the
  // index, so the caller has to compare coordinates and decide when to stop.
  int st = geomWalkFrom(&geomXyzWalk(), DB_REL_POINT, "xyz", 0, probe, nullptr, &found);
  if (st == 0 && key) *key = found;
  return geomSts(GK_POINT, st);
}

int mDbGetNextPointByXyz(RecordKey* key) {
  RecordKey found{0, 0};
  int st = dbRelWalkNext(&geomXyzWalk(), nullptr, &found);
  if (st == 0 && key) *key = found;
  return geomSts(GK_POINT, st);
}

int mDbGetPointReadKeyFirst(float sum, void** address) {
  RecordKey key;
  if (int st = mDbGetFirstPointByXyz(sum, &key)) return st;
  return geomMap(GK_POINT, key, address, false);
}

// Continues the same walk as mDbGetNextPointByXyz, so calls to either one advance the other.
int mDbGetPointReadKeyNext(void** address) {
  RecordKey key;
  if (int st = mDbGetNextPointByXyz(&key)) return st;
  return geomMap(GK_POINT, key, address, false);
}

// ---- named operations ------------------------------------------------------------------------

#define DB_GEOM_DEFINE_KIND(X, Xs, K)                                                                               \
  int mDbGetMax##X##Id(int32_t* id) { return dbRelHighestId(geomKinds[K].relation, id); }                           \
  int mDbGetMax##X##Label(int32_t* label) { return dbRelHighestLabel(geomKinds[K].relation, label); }               \
  int mDbAdd##X##Id(int32_t id, RecordKey key) { return geomAddId(K, id, key); }                                    \
  int mDbAdd##X##Label(int32_t label, int32_t id, RecordKey key) { return geomAddLabel(K, label, id, key); }        \
  int mDbRemove##X##Id(int32_t id) { return geomRemoveId(K, id); }                                                  \
  int mDbRemove##X##Label(int32_t label, int32_t id) { return geomRemoveLabel(K, label, id); }                      \
  int mDbFind##X(int32_t id, RecordKey* key) { return geomFind(K, id, key); }                                       \
  int mDbFind##X##ByLabel(int32_t label, RecordKey* key) { return geomFindByLabel(K, label, key); }                 \
  int mDbGet##X##ReadKeyId(int32_t id, void** address) { return geomMapById(K, id, address, false); }               \
  int mDbGet##X##WriteKeyId(int32_t id, void** address) { return geomMapById(K, id, address, true); }               \
  int mDbGet##X##ReadKeyByLabel(int32_t label, void** address) { return geomMapByLabel(K, label, address, false); } \
  int mDbGet##X##WriteKeyByLabel(int32_t label, void** address) { return geomMapByLabel(K, label, address, true); } \
  int mDbGetFirst##X(int32_t* id) { return geomFirst(K, id); }                                                      \
  int mDbGetNext##X(int32_t* id) { return geomNext(K, id); }                                                        \
  int mDbGetFirst##X##Label(int32_t* label) { return geomFirstLabel(K, label); }                                    \
  int mDbGetNext##X##Label(int32_t* label) { return geomNextLabel(K, label); }                                      \
  int mDbAdd##X##ToGroup(int32_t group, int32_t member, int32_t value) {                                            \
    return geomAddToGroup(K, group, member, value);                                                                 \
  }                                                                                                                 \
  int mDbRemove##X##FromGroup(int32_t group, int32_t member) { return geomRemoveFromGroup(K, group, member); }      \
  int mDbGetFirst##X##InGroup(int32_t group, int32_t* member, int32_t* value) {                                     \
    return geomFirstInGroup(K, group, member, value);                                                               \
  }                                                                                                                 \
  int mDbGetNext##X##InGroup(int32_t* member, int32_t* value) { return geomNextInGroup(K, member, value); }         \
  int mDbGetFirstGroupOf##X(int32_t member, int32_t* group) { return geomFirstGroupOf(K, member, group); }          \
  int mDbGetNextGroupOf##X(int32_t* group) { return geomNextGroupOf(K, group); }                                    \
  int mDbGetFirstMarked##X##InGroup(int32_t group, BTreePosition* position, RecordKey* key) {                       \
    return geomFirstMarked(K, group, position, key);                                                                \
  }                                                                                                                 \
  int mDbGetNextMarked##X##InGroup(int32_t group, BTreePosition* position, RecordKey* key) {                        \
    return geomNextMarked(K, group, position, key);                                                                 \
  }                                                                                                                 \
  int mDbSetGroup##Xs##Value(int32_t group, int32_t value) { return geomSetGroupValue(K, group, value); }           \
  int mDbSet##X##GroupsValue(int32_t member, int32_t value) { return geomSetMemberGroupsValue(K, member, value); }

// Each line generates the full set of named operations for one kind. The plural is a separate
// argument because it tells two setters apart: mDbSetGroupPointsValue sets all members of a group,
// mDbSetPointGroupsValue one point in all its groups.
DB_GEOM_DEFINE_KIND(Point, Points, GK_POINT)
DB_GEOM_DEFINE_KIND(Curve, Curves, GK_CURVE)
DB_GEOM_DEFINE_KIND(Surface, Surfaces, GK_SURFACE)
DB_GEOM_DEFINE_KIND(Solid, Solids, GK_SOLID)
DB_GEOM_DEFINE_KIND(Plane, Planes, GK_PLANE)
DB_GEOM_DEFINE_KIND(Vector, Vectors, GK_VECTOR)
#undef DB_GEOM_DEFINE_KIND
