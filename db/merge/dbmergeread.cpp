// Per-table readers of the merge database.
#include "db/merge/dbmergeread.h"

#include <climits>
#include <cstring>

#include "db/util/dbgeom.h"
#include "db/merge/dbmerge.h"
#include "db/merge/dbmergewalk.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/memory/mem.h"

namespace {

// Allocation and release of MPC records and their arrays both use this application number, so
// MEM_ALLOC and MEM_FREE here have to change together.
constexpr int kMrdMergeApp = 7;

// ---- coordinate frames ----------------------------------------------------------------

pdmMergeCoordFrameRecord mrdFrameRecord;
// One frame walk exists at a time, and starting it again drops the earlier one. The record above
// is shared by the walk and by both frame lookups, so a result holds only until the next call of
// either.
KdbIter<CoordinateFrame> mrdFrameIter;
pdmMergeGroupRecord mrdGroupRecord;
// The position is shared by pdmMergeNextGroup and pdmMergeNextGroupName: each call of either
// consumes one group, so mixing them splits the groups between the two.
KdbIter<Group> mrdGroupIter;

// At most 32 characters of a name; NUL-padded when shorter, unterminated
// when 32 or longer.
void mrdMergeCopyName(char* out, const char* name) {
  const size_t n = std::strlen(name);
  // "abc" copies 3 bytes and zeroes the other 29; a name of 40 characters copies its first 32 and
  // leaves no terminator, so readers must bound the field by its size.
  const size_t copy = n < 32 ? n : 32;
  std::memcpy(out, name, copy);
  if (copy < 32) std::memset(out + copy, 0, 32 - copy);
}

// Reads a transform's 16 values; false when there is none.
bool mrdMergeReadTransform(const KdbRef<Transform>& t, double m[16]) {
  if (t.isNull()) return false;
  KdbFixedArray<double> matrix = t->matrix();
  for (int i = 0; i < 16; ++i) m[i] = matrix.get(i);
  return true;
}

// Fills the shared frame record. The transform is read first, so a frame without one is turned
// down with kdbAbsent before any field of the record has changed.
int mrdMergeFillFrame(const KdbRef<CoordinateFrame>& frame) {
  if (!mrdMergeReadTransform(frame->transform(), mrdFrameRecord.transform)) return kdbAbsent;
  mrdFrameRecord.id = frame->id();
  mrdFrameRecord.label = frame->label();
  mrdFrameRecord.type = frame->cfType();
  mrdFrameRecord.posted = frame->posted();
  // The record still holds the previous frame's values, so the reference id and the nodes are
  // cleared before the optional parts below may set them.
  mrdFrameRecord.refFrameId = 0;
  mrdFrameRecord.definingNodes[0] = mrdFrameRecord.definingNodes[1] = mrdFrameRecord.definingNodes[2] = 0;
  KdbRef<RefCoordFrame> ref = frame->refCoord();
  if (!ref.isNull()) {
    KdbRef<CoordinateFrame> in = ref->coord();
    if (!in.isNull()) mrdFrameRecord.refFrameId = in->id();
    (void)mrdMergeReadTransform(ref->transform(), mrdFrameRecord.refTransform);
  }
  // The defining nodes: slots 0 to 2 of the frame's first entity array.
  KdbRefVarArray<SimEntities> lists = frame->itsEntities();
  KdbRef<SimEntities> first = lists[0];
  if (!first.isNull()) {
    KdbRef<SimEntitiesArr> arr = first->asSimEntitiesArr();
    if (!arr.isNull()) {
      KdbRefVarArray<SimEntity> slots = arr->entityArr();
      // Capped at 3, the size of definingNodes, however many entities the array has.
      const int n = slots.getCount() < 3 ? slots.getCount() : 3;
      for (int i = 0; i < n; ++i) {
        KdbRef<SimEntity> e = slots[i];
        // An empty slot or an entity that is not a node leaves its own position at 0 instead of
        // moving later nodes up: nodes 11 and 12 in slots 0 and 2 give {11, 0, 12}.
        if (e.isNull()) continue;
        KdbRef<SimNode> node = e->asSimNode();
        if (!node.isNull()) mrdFrameRecord.definingNodes[i] = node->id();
      }
    }
  }
  return 0;
}

// Copies every field of a group into the shared record, overwriting what an earlier walk step or
// lookup returned.
void mrdMergeFillGroup(const KdbRef<Group>& group) {
  mrdGroupRecord.id = group->id();
  // Held in a local so that the text behind c_str() lives until the copy is done.
  const KdbString name = group->name();
  mrdMergeCopyName(mrdGroupRecord.name, name.c_str());
  KdbFixedArray<float> matrix = group->matrix();
  for (int i = 0; i < 16; ++i) mrdGroupRecord.matrix[i] = matrix.get(i);
  KdbRef<DisplayProperty> display = group->displayProperty();
  // Id 0 stands for a group without a display property.
  mrdGroupRecord.displayPropertyId = display.isNull() ? 0 : display->id();
  mrdGroupRecord.visibility = group->visibility();
  mrdGroupRecord.iconicRepresentation = group->iconicRepresentation();
  mrdGroupRecord.crntScalar = group->crntScalar();
  mrdGroupRecord.crntResultVector = group->crntResultVector();
  mrdGroupRecord.zero = 0;
  mrdGroupRecord.crntNodeDeform = group->crntNodeDeform();
  mrdGroupRecord.color = group->color();
  mrdGroupRecord.style = group->style();
  mrdGroupRecord.precision = group->precision();
  mrdGroupRecord.vectorResultFlag = group->vectorResultFlag();
  mrdGroupRecord.vectorLoadFlag = group->vectorLoadFlag();
  mrdGroupRecord.deformFlag = group->deformFlag();
  mrdGroupRecord.groupLabelFlag = group->groupLabelFlag();
}

// Smallest or largest key value of a schema table: the row's field, 0 when
// there is none or the merge database is not open.
template <class T, class Key, class Field>
int mrdMergeSchemaExtreme(bool max, Field field) {
  // A closed database returns 0 without touching DbLastSqlCode, which then still holds the code of
  // an earlier call.
  if (!DbMergeDbOpen()) return 0;
  try {
    Key key;
    KdbRef<T> row;
    // Key chooses the index order and field the value handed back, so the two must name the same
    // column: the label key goes with label(), the id key with id(). An empty table also gives 0;
    // DbLastSqlCode then has the code of the lookup.
    KdbResult r = max ? T::lookupMax(key, 0, row, DbMergeDatabase()) : T::lookupMin(key, 0, row, DbMergeDatabase());
    DbLastSqlCode = r.SQLCode();
    return r.isOk() ? field(row) : 0;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
}

// Returns the row count. A 0 can mean an empty table, a closed database or an exception; the first
// sets DbLastSqlCode to 0, the second leaves it as it was.
template <class T>
int mrdMergeSchemaCount() {
  if (!DbMergeDbOpen()) return 0;
  try {
    const int n = T::getCount(DbMergeDatabase());
    DbLastSqlCode = 0;
    return n;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
}

template <class T, class Key>
int mrdMergeSchemaFirst(KdbIter<T>& it) {
  // Emptied before the open check, so that a start refused for a closed database does not leave an
  // older walk to be continued.
  it.empty();
  if (!DbMergeDbOpen()) return DB_STS_MERGE_NO_RECORD;
  try {
    KdbResult r = T::initIterator(it, Key(), 0, DbMergeDatabase());
    DbLastSqlCode = r.SQLCode();
    return r.SQLCode();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
}

// The next row of a walk into `row`; false at the end or on an error (the
// iterator is emptied at the end).
// ---- in-memory relations ------------------------------------------------------------------

struct MrdMergeTable {
  // One in-memory relation with its own walk state. Walks over different relations can therefore
  // be interleaved, while a second walk over the same relation replaces the first.
  int relation;
  // Chooses the index that orders the walk: index 1, by label, when true, and index 0, by id, when
  // false. Lookups and extremes by id use index 0 either way.
  bool labelled;
  PdmMergeScan scan;
};

// Rows are addressed by the enum below, so a row added or moved here needs the same change there.
MrdMergeTable mrdTables[] = {
    {DB_REL_POINT, true, {}}, {DB_REL_CURVE, true, {}},    {DB_REL_SURFACE, true, {}},
    {DB_REL_SOLID, true, {}}, {DB_REL_PLANES, true, {}},   {DB_REL_VECTORS, true, {}},
    {DB_REL_NODE, false, {}}, {DB_REL_ELEMENT, false, {}}, {DB_REL_MPC, false, {}},
};
// Positions in mrdTables, from kMrdPoint at 0 to kMrdMpc at 8.
enum { kMrdPoint, kMrdCurve, kMrdSurface, kMrdSolid, kMrdPlane, kMrdVector, kMrdNode, kMrdElement, kMrdMpc };

// Takes the count kept in the relation header, without a walk; a relation that cannot be had
// counts as 0.
int mrdTableCount(int t) {
  const Relation* rel = pdmMergeRelation(mrdTables[t].relation);
  return rel ? rel->recordCount : 0;
}

// Smallest first key word above 0 of an index, 0 when none.
int mrdIndexMinPositive(BTreeIndex* ix) {
  if (!ix) return 0;
  unsigned char key[DB_REL_WALK_MAX_KEY];
  // A key longer than the local buffer would be written past its end by the search, so such an
  // index is answered with 0.
  if (ix->keyLength > DB_REL_WALK_MAX_KEY) return 0;
  // The first entry at or above (1, ...) has the smallest value above 0.
  std::memset(key, 0, sizeof key);
  // The probe starts at first word 1, which skips zero and negative values: with ids -3, 0, 5 and
  // 9 it lands on 5.
  const int32_t one = 1;
  std::memcpy(key, &one, 4);
  // The second word of this key type is signed. Left at 0 it would pass over an entry such as (1,
  // -7) and miss the value 1, so it starts at the lowest integer.
  if (ix->keyType == DB_KEY_INT2) {
    const int32_t low = INT32_MIN;
    std::memcpy(key + 4, &low, 4);
  }
  // One buffer serves as probe and result: on success the found key replaces the probe, and its
  // first word is the answer.
  if (pdmMergeBTreeSearch(ix, BTREE_SEARCH_AT_ABOVE, key, key, nullptr) != 0) return 0;
  int32_t v;
  std::memcpy(&v, key, 4);
  return v > 0 ? v : 0;
}

// The last entry of the ordered index has the largest first word. Values of 0 or below are
// reported as 0, so an index holding just -4 and 0 gives 0, the same as an empty one.
int mrdIndexMax(BTreeIndex* ix) {
  if (!ix || ix->keyLength > DB_REL_WALK_MAX_KEY) return 0;
  unsigned char key[DB_REL_WALK_MAX_KEY];
  if (pdmMergeBTreeLast(ix, key, nullptr) != 0) return 0;
  int32_t v;
  std::memcpy(&v, key, 4);
  return v > 0 ? v : 0;
}

// Starts a walk from a blank scan, dropping any earlier walk of the same relation. If the index is
// missing, scan.index stays null, which mrdTableNext takes to mean that no walk is open.
int mrdTableFirst(int t) {
  MrdMergeTable& tb = mrdTables[t];
  tb.scan = PdmMergeScan{};
  tb.scan.index = pdmMergeIndex(tb.relation, tb.labelled ? 1 : 0);
  if (!tb.scan.index) return DB_STS_MERGE_NO_RECORD;
  return pdmMergeScanFirst(&tb.scan);
}

const void* mrdTableNext(int t) {
  MrdMergeTable& tb = mrdTables[t];
  // The index is null until a start has succeeded in finding it, so calling this first yields null
  // rather than stepping an unset scan.
  if (!tb.scan.index) return nullptr;
  return pdmMergeScanNext(&tb.scan);
}

// Finds a record by id through index 0 and hands out the address the relation layer gives; nothing
// is copied or allocated here, so the caller has nothing to free. On a failure the address handed
// out is null.
int mrdTableGet(int t, int id, const void** record) {
  void* a = nullptr;
  const int32_t key = id;
  const int st = pdmMergeRelGetForRead(mrdTables[t].relation, 0, &key, 0, &a);
  *record = st == 0 ? a : nullptr;
  return st;
}

int mrdTableGetByLabel(int t, int label, const void** record) {
  *record = nullptr;
  BTreeIndex* ix = pdmMergeIndex(mrdTables[t].relation, 1);
  if (!ix) return DB_STS_MERGE_NO_RECORD;
  // The index key is the label followed by a second word, so (label, 0) finds the first entry of
  // that label with a second word of 0 or more.
  const int32_t probe[2] = {label, 0};
  int32_t key[2];
  RecordKey ref{0, 0};
  if (int st = pdmMergeBTreeSearch(ix, BTREE_SEARCH_AT_ABOVE, probe, key, &ref)) return st;
  // The search may stop on a higher label: asked for 7 in an index with 6 and 9 it lands on 9,
  // which this test turns into "no record".
  if (key[0] != label) return DB_STS_MERGE_NO_RECORD;
  void* a = nullptr;
  // The index entry holds a record key, not an address, so a second step is needed to reach the
  // record.
  const int st = pdmMergeAddressForRead(ref, &a);
  *record = static_cast<const void*>(a);
  return st;
}

// ---- MPC compounds ------------------------------------------------------------------------

PdmMergeScan mrdMpcTermScan{}, mrdMpcNodeScan{}, mrdSubMpcScan{};

// Scan of the records of one MPC: relation 30 index 0, relation 32 index 0,
// relation 34 index 1, with the MPC id as the one key part.
int mrdMpcScanFirst(PdmMergeScan& scan, int relation, int index, int mpcId) {
  // A blank scan drops the position and keys of whatever the caller's scan was used for before.
  scan = PdmMergeScan{};
  scan.index = pdmMergeIndex(relation, index);
  if (!scan.index) return DB_STS_MERGE_NO_RECORD;
  scan.keyCount = 1;
  scan.keys[0] = mpcId;
  return pdmMergeScanFirst(&scan);
}

// Counts by walking a scan of its own, so a term, node or sub-MPC walk the caller has open keeps
// its place. A missing index or a failed start counts as 0.
int mrdMpcCount(int relation, int index, int mpcId) {
  PdmMergeScan scan{};
  if (mrdMpcScanFirst(scan, relation, index, mpcId)) return 0;
  int n = 0;
  while (pdmMergeScanNext(&scan)) ++n;
  return n;
}

// Fills `count` addresses of the records of one MPC; 0 or 13000210.
int mrdMpcCollect(int relation, int index, int mpcId, int count, const void*** out) {
  *out = nullptr;
  // Nothing is allocated for a count of 0: the caller gets a null array and success.
  if (count == 0) return 0;
  auto* arr = static_cast<const void**>(MEM_ALLOC(kMrdMergeApp, static_cast<unsigned>(count) * sizeof(void*)));
  if (!arr) return PDM_MERGE_STS_NO_MEMORY;
  PdmMergeScan scan{};
  int n = 0;
  if (mrdMpcScanFirst(scan, relation, index, mpcId) == 0) {
    // Bounded by count, since the array was sized from an earlier walk and must not be overrun if
    // this one finds more.
    while (n < count) {
      const char* rec = pdmMergeScanNext(&scan);
      if (!rec) break;
      arr[n++] = rec;
    }
  }
  // Should this walk find fewer records than were counted, the remaining slots become null, so a
  // caller looping up to the count meets null rather than unset memory.
  for (; n < count; ++n) arr[n] = nullptr;
  *out = arr;
  return 0;
}

// ---- group members -------------------------------------------------------------------------

struct MrdGeomMembers {
  // Membership of one geometry type: where its index is, and the one walk it can have open.
  int relation;
  // Number of the index keyed by (group id, entity id); points have it at 4, the other types at 3.
  int index;
  // Returned in place of the general "no record" status, so callers see the end of a walk as the
  // type's own not-found status.
  int notFound;
  // Group of the current walk, compared with each entry found to detect the end.
  int32_t group;
  // Position of the last member handed out; page -1 means there is none to continue from.
  BTreePosition cursor;
};
// The row order is fixed by the numbers 0 to 5 passed in the group functions further down, and
// mrdGeomMemberTypes follows the same order.
MrdGeomMembers mrdGeomMembers[] = {
    {DB_REL_POINT, 4, DB_STS_POINT_NOT_FOUND, 0, {-1, 0}},     {DB_REL_CURVE, 3, DB_STS_CURVE_NOT_FOUND, 0, {-1, 0}},
    {DB_REL_SURFACE, 3, DB_STS_SURFACE_NOT_FOUND, 0, {-1, 0}}, {DB_REL_SOLID, 3, DB_STS_SOLID_NOT_FOUND, 0, {-1, 0}},
    {DB_REL_PLANES, 3, DB_STS_PLANE_NOT_FOUND, 0, {-1, 0}},    {DB_REL_VECTORS, 3, DB_STS_VECTOR_NOT_FOUND, 0, {-1, 0}},
};
const int32_t mrdGeomMemberTypes[] = {1, 2, 3, 4, 174, 175};

// Shared ending of First and Next: turns the index status and key into a member or a not-found
// status. The outputs are written only when a member was found.
int mrdGeomMemberResult(MrdGeomMembers& g, int st, const int32_t key[2], int32_t value, int* id, int* flag) {
  if (st == DB_STS_MERGE_NO_RECORD) return g.notFound;
  if (st) return st;
  // Entries are ordered by group, so the first one of another group ends the walk. The cursor is
  // left on the last member, and a further Next meets the same foreign entry and reports not found
  // again.
  if (key[0] != g.group) return g.notFound;
  // Taken straight after the index call, because it is the position of the latest search or step;
  // another index operation in between could replace it.
  g.cursor = *pdmMergeLastPosition();
  *id = key[1];
  *flag = value;
  return 0;
}

int mrdGeomMemberFirst(int k, int groupId, int* id, int* flag) {
  MrdGeomMembers& g = mrdGeomMembers[k];
  // Group and cursor are set before the index is looked up, so a start that fails cannot be
  // continued with the position of an earlier group.
  g.group = groupId;
  g.cursor = {-1, 0};
  BTreeIndex* ix = pdmMergeIndex(g.relation, g.index);
  if (!ix) return g.notFound;
  const int32_t probe[2] = {groupId, 0};
  int32_t key[2] = {0, 0};
  int32_t value = 0;
  const int st = pdmMergeBTreeSearch(ix, BTREE_SEARCH_AT_ABOVE, probe, key, &value);
  return mrdGeomMemberResult(g, st, key, value, id, flag);
}

int mrdGeomMemberNext(int k, int* id, int* flag) {
  MrdGeomMembers& g = mrdGeomMembers[k];
  BTreeIndex* ix = pdmMergeIndex(g.relation, g.index);
  if (!ix || g.cursor.page == -1) return g.notFound;
  int32_t key[2] = {0, 0};
  int32_t value = 0;
  // The step moves a copy; the saved cursor advances only when mrdGeomMemberResult accepts the
  // entry.
  BTreePosition cursor = g.cursor;
  const int st = pdmMergeBTreeNext(ix, &cursor, key, &value);
  // Any status, the end of the index included, closes the walk, and later calls return not found
  // until First is called again.
  if (st) g.cursor = {-1, 0};
  return mrdGeomMemberResult(g, st, key, value, id, flag);
}

// Visible and hidden membership indexes of nodes (24: 3, 4), elements
// (25: 3, 4) and MPCs (29: 2, 3).
struct MrdFemMembers {
  // A relation whose group members are spread over two indexes, walked together as one sequence.
  int relation;
  int visible;
  int hidden;
};
const MrdFemMembers kMrdNodeMembers{DB_REL_NODE, 3, 4};
const MrdFemMembers kMrdElemMembers{DB_REL_ELEMENT, 3, 4};
const MrdFemMembers kMrdMpcMembers{DB_REL_MPC, 2, 3};
// Node and element walks live in a descriptor the caller supplies; MPC walks share this one, so
// just one can be open at a time.
PdmMergeFetchDescriptor mrdMpcMemberWalk{};

int mrdFemMemberFirst(const MrdFemMembers& m, PdmMergeFetchDescriptor* walk, int groupId) {
  *walk = PdmMergeFetchDescriptor{DB_STS_MERGE_NO_RECORD, DB_STS_MERGE_NO_RECORD, {-1, 0}, {-1, 0}, groupId};
  BTreeIndex* a = pdmMergeIndex(m.relation, m.visible);
  BTreeIndex* b = pdmMergeIndex(m.relation, m.hidden);
  // A missing index still counts as a good start: both sides were set to "no record" above, and
  // mrdFemMemberNext reports the end at once.
  if (!a || !b) return 0;
  const int32_t probe[2] = {groupId, 0};
  return pdmMergePairedWalkBegin(walk, a, b, probe);
}

int mrdFemMemberNext(const MrdFemMembers& m, PdmMergeFetchDescriptor* walk, int* id) {
  BTreeIndex* a = pdmMergeIndex(m.relation, m.visible);
  BTreeIndex* b = pdmMergeIndex(m.relation, m.hidden);
  if (!a || !b) return DB_STS_MERGE_NO_RECORD;
  int32_t key[2] = {0, 0};
  if (int st = pdmMergePairedWalkNext(walk, a, b, key, nullptr)) return st;
  // The paired walk runs on into the next group, so the key is checked against the group stored at
  // the start. Marking both sides as finished stops the descriptor from being stepped further into
  // that group.
  if (key[0] != walk->walkKey) {
    walk->statusA = walk->statusB = DB_STS_MERGE_NO_RECORD;
    return DB_STS_MERGE_NO_RECORD;
  }
  *id = key[1];
  return 0;
}

// Walks with a descriptor of its own, leaving the caller's walks and the shared MPC walk where
// they are. A failed start counts as 0.
int mrdFemMemberCount(const MrdFemMembers& m, int groupId) {
  PdmMergeFetchDescriptor walk{};
  if (mrdFemMemberFirst(m, &walk, groupId)) return 0;
  int n = 0, id = 0;
  while (mrdFemMemberNext(m, &walk, &id) == 0) ++n;
  return n;
}

}  // namespace

// ---- coordinate frames ------------------------------------------------------------------

int pdmMergeCountCoordFrames() { return mrdMergeSchemaCount<CoordinateFrame>(); }
int pdmMergeMinCoordFrameId() {
  return mrdMergeSchemaExtreme<CoordinateFrame, CoordinateFrameid>(
      false, [](const KdbRef<CoordinateFrame>& f) { return f->id(); });
}
int pdmMergeMaxCoordFrameId() {
  return mrdMergeSchemaExtreme<CoordinateFrame, CoordinateFrameid>(
      true, [](const KdbRef<CoordinateFrame>& f) { return f->id(); });
}
int pdmMergeMinCoordFrameLabel() {
  return mrdMergeSchemaExtreme<CoordinateFrame, CoordinateFramelabel>(
      false, [](const KdbRef<CoordinateFrame>& f) { return f->label(); });
}
int pdmMergeMaxCoordFrameLabel() {
  return mrdMergeSchemaExtreme<CoordinateFrame, CoordinateFramelabel>(
      true, [](const KdbRef<CoordinateFrame>& f) { return f->label(); });
}
// Frames are walked in label order, although groups are walked in id order.
int pdmMergeFirstCoordFrame() { return mrdMergeSchemaFirst<CoordinateFrame, CoordinateFramelabel>(mrdFrameIter); }

// Returns the shared record, which the next step or lookup overwrites, so callers copy what they
// want to keep. Null stands for the end, for a failed read and for a frame without a transform.
pdmMergeCoordFrameRecord* pdmMergeNextCoordFrame() {
  KdbRef<CoordinateFrame> frame;
  while (DbMergeWalkNext(mrdFrameIter, frame)) {
    try {
      if (mrdMergeFillFrame(frame) == 0) return &mrdFrameRecord;
    } catch (...) {
      DbLastSqlCode = DbCatchReturnZero();
    }
    return nullptr;
  }
  return nullptr;
}

namespace {
template <class Lookup>
int mrdMergeGetFrame(Lookup lookup, pdmMergeCoordFrameRecord** record) {
  // Label -1 marks "nothing found": a successful fill replaces it, and the final test reads it
  // back. The caller receives the shared record's address even on failure, so the status has to be
  // checked before its fields are used.
  mrdFrameRecord.label = -1;
  *record = &mrdFrameRecord;
  if (!DbMergeDbOpen()) return PDM_MERGE_STS_NO_FRAME;
  try {
    KdbRef<CoordinateFrame> frame;
    KdbResult r = lookup(frame);
    if (r.isOk()) {
      const int st = mrdMergeFillFrame(frame);
      if (st) mrdFrameRecord.label = -1;
    }
    DbLastSqlCode = r.SQLCode();
    // Negative SQL codes are errors and get their own status; a lookup that merely finds no row
    // falls through to the not-found status at the end.
    if (r.SQLCode() < 0) return DB_STS_MERGE_NO_RECORD;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return mrdFrameRecord.label == -1 ? PDM_MERGE_STS_NO_FRAME : 0;
}

template <class Lookup>
int mrdMergeGetGroup(Lookup lookup, pdmMergeGroupRecord** record) {
  // Same scheme as for frames, with the id as the marker: -1 until the fill sets a real one.
  mrdGroupRecord.id = -1;
  *record = &mrdGroupRecord;
  if (!DbMergeDbOpen()) return PDM_MERGE_STS_NO_GROUP;
  try {
    KdbRef<Group> group;
    KdbResult r = lookup(group);
    if (r.isOk()) mrdMergeFillGroup(group);
    DbLastSqlCode = r.SQLCode();
    if (r.SQLCode() < 0) return DB_STS_MERGE_NO_RECORD;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return mrdGroupRecord.id == -1 ? PDM_MERGE_STS_NO_GROUP : 0;
}
}  // namespace

int pdmMergeGetCoordFrame(int id, pdmMergeCoordFrameRecord** record) {
  return mrdMergeGetFrame(
      [id](KdbRef<CoordinateFrame>& f) { return CoordinateFrame::lookup(f, id, DbMergeDatabase()); }, record);
}

int pdmMergeGetCoordFrameByLabel(int label, pdmMergeCoordFrameRecord** record) {
  return mrdMergeGetFrame(
      [label](KdbRef<CoordinateFrame>& f) { return kdbLookupKey(f, CoordinateFramelabel(label), DbMergeDatabase()); },
      record);
}

// ---- groups -------------------------------------------------------------------------------

int pdmMergeCountGroups() { return mrdMergeSchemaCount<Group>(); }
int pdmMergeMinGroupId() {
  return mrdMergeSchemaExtreme<Group, Groupid>(false, [](const KdbRef<Group>& g) { return g->id(); });
}
int pdmMergeMaxGroupId() {
  return mrdMergeSchemaExtreme<Group, Groupid>(true, [](const KdbRef<Group>& g) { return g->id(); });
}
int pdmMergeFirstGroup() { return mrdMergeSchemaFirst<Group, Groupid>(mrdGroupIter); }

// Returns the shared group record, valid until the next group step or lookup; null at the end or
// on an exception.
pdmMergeGroupRecord* pdmMergeNextGroup() {
  KdbRef<Group> group;
  if (!DbMergeWalkNext(mrdGroupIter, group)) return nullptr;
  try {
    mrdMergeFillGroup(group);
    return &mrdGroupRecord;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return nullptr;
  }
}

// Takes one group off the shared walk and writes exactly 32 bytes, without a terminator when the
// name has 32 characters or more. Returns 1 both at the end and on an exception.
int pdmMergeNextGroupName(char name[32]) {
  KdbRef<Group> group;
  if (!DbMergeWalkNext(mrdGroupIter, group)) return 1;
  try {
    const KdbString text = group->name();
    mrdMergeCopyName(name, text.c_str());
    return 0;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 1;
  }
}

int pdmMergeGetGroup(int id, pdmMergeGroupRecord** record) {
  return mrdMergeGetGroup([id](KdbRef<Group>& g) { return Group::lookup(g, id, DbMergeDatabase()); }, record);
}

// A null name is replaced before the key is built, so Groupname is not handed a null pointer.
int pdmMergeGetGroupByName(const char* name, pdmMergeGroupRecord** record) {
  return mrdMergeGetGroup(
      [name](KdbRef<Group>& g) { return kdbLookupKey(g, Groupname(name ? name : ""), DbMergeDatabase()); }, record);
}

// ---- in-memory relations ------------------------------------------------------------------

#define PDM_MERGE_DEFINE_TABLE(X, Xs, T)                                                            \
  int pdmMergeCount##Xs() { return mrdTableCount(T); }                                              \
  int pdmMergeMin##X##Id() { return mrdIndexMinPositive(pdmMergeIndex(mrdTables[T].relation, 0)); } \
  int pdmMergeMax##X##Id() { return mrdIndexMax(pdmMergeIndex(mrdTables[T].relation, 0)); }         \
  int pdmMergeFirst##X() { return mrdTableFirst(T); }                                               \
  const void* pdmMergeNext##X() { return mrdTableNext(T); }                                         \
  int pdmMergeGet##X(int id, const void** record) { return mrdTableGet(T, id, record); }
// Used only for relations whose index 1 is ordered by label; nodes and elements get no label
// functions.
#define PDM_MERGE_DEFINE_LABELS(X, T)                                                                  \
  int pdmMergeMin##X##Label() { return mrdIndexMinPositive(pdmMergeIndex(mrdTables[T].relation, 1)); } \
  int pdmMergeMax##X##Label() { return mrdIndexMax(pdmMergeIndex(mrdTables[T].relation, 1)); }         \
  int pdmMergeGet##X##ByLabel(int label, const void** record) { return mrdTableGetByLabel(T, label, record); }
// Each line defines six functions. This one yields pdmMergeCountPoints, pdmMergeMinPointId,
// pdmMergeMaxPointId, pdmMergeFirstPoint, pdmMergeNextPoint and pdmMergeGetPoint, so a search for
// those full names does not find their definitions.
PDM_MERGE_DEFINE_TABLE(Point, Points, kMrdPoint)
PDM_MERGE_DEFINE_TABLE(Curve, Curves, kMrdCurve)
PDM_MERGE_DEFINE_TABLE(Surface, Surfaces, kMrdSurface)
PDM_MERGE_DEFINE_TABLE(Solid, Solids, kMrdSolid)
PDM_MERGE_DEFINE_TABLE(Plane, Planes, kMrdPlane)
PDM_MERGE_DEFINE_TABLE(Vector, Vectors, kMrdVector)
PDM_MERGE_DEFINE_TABLE(Node, Nodes, kMrdNode)
PDM_MERGE_DEFINE_TABLE(Element, Elements, kMrdElement)
PDM_MERGE_DEFINE_LABELS(Point, kMrdPoint)
PDM_MERGE_DEFINE_LABELS(Curve, kMrdCurve)
PDM_MERGE_DEFINE_LABELS(Surface, kMrdSurface)
PDM_MERGE_DEFINE_LABELS(Solid, kMrdSolid)
PDM_MERGE_DEFINE_LABELS(Plane, kMrdPlane)
PDM_MERGE_DEFINE_LABELS(Vector, kMrdVector)
#undef PDM_MERGE_DEFINE_TABLE
#undef PDM_MERGE_DEFINE_LABELS

// ---- MPCs ---------------------------------------------------------------------------------------

int pdmMergeCountMpcs() { return mrdTableCount(kMrdMpc); }
int pdmMergeMinMpcId() { return mrdIndexMinPositive(pdmMergeIndex(DB_REL_MPC, 0)); }
int pdmMergeMaxMpcId() { return mrdIndexMax(pdmMergeIndex(DB_REL_MPC, 0)); }
int pdmMergeFirstMpc() { return mrdTableFirst(kMrdMpc); }

// Unlike the Next functions of the other relations, this builds an allocated compound that the
// caller must release with pdmMergeFreeMpc. Null means the end or a failed read.
pdmMergeMpcRecord* pdmMergeNextMpc() {
  const void* stored = mrdTableNext(kMrdMpc);
  if (!stored) return nullptr;
  int32_t id;
  // The id is the first word of the stored record; the compound is then read by that id.
  std::memcpy(&id, stored, 4);
  pdmMergeMpcRecord* record = nullptr;
  if (pdmMergeGetMpc(id, &record) != 0) {
    // pdmMergeGetMpc leaves the pointer null when it fails, and pdmMergeFreeMpc accepts null.
    pdmMergeFreeMpc(record);
    return nullptr;
  }
  return record;
}

// Reads an MPC in two passes, first counting its terms, nodes and sub-MPCs and then collecting
// their addresses. The record and its three arrays belong to the caller; the array entries point
// to stored records and are not the caller's to free.
int pdmMergeGetMpc(int id, pdmMergeMpcRecord** record) {
  *record = nullptr;
  const void* mpc = nullptr;
  if (int st = mrdTableGet(kMrdMpc, id, &mpc)) return st;
  auto* r = static_cast<pdmMergeMpcRecord*>(MEM_ALLOC(kMrdMergeApp, sizeof(pdmMergeMpcRecord)));
  if (!r) return PDM_MERGE_STS_NO_MEMORY;
  *r = pdmMergeMpcRecord{mpc, 0, 0, 0, 0, nullptr, nullptr, nullptr};
  // The counts come first because they size the arrays collected below.
  r->termCount = mrdMpcCount(DB_REL_MPC_TERM, 0, id);
  r->nodeCount = mrdMpcCount(DB_REL_MPC_TERM_NODE, 0, id);
  r->subMpcCount = mrdMpcCount(DB_REL_SUB_MPC, 1, id);
  int st = mrdMpcCollect(DB_REL_MPC_TERM, 0, id, r->termCount, &r->terms);
  // After a failure the later steps are skipped and their arrays stay null. If the node array
  // cannot be allocated, the term array and the record itself are what is released below.
  if (st == 0) st = mrdMpcCollect(DB_REL_MPC_TERM_NODE, 0, id, r->nodeCount, &r->nodes);
  if (st == 0) st = mrdMpcCollect(DB_REL_SUB_MPC, 1, id, r->subMpcCount, &r->subMpcs);
  if (st) {
    // What was allocated goes back at once.
    pdmMergeFreeMpc(r);
    return st;
  }
  *record = r;
  return 0;
}

// Accepts null and half-built records. It frees the arrays and the record but not the stored
// records the arrays point to.
void pdmMergeFreeMpc(pdmMergeMpcRecord* record) {
  if (!record) return;
  // An array is null when its count is 0 or when building stopped before it.
  if (record->terms) MEM_FREE(kMrdMergeApp, record->terms);
  if (record->nodes) MEM_FREE(kMrdMergeApp, record->nodes);
  if (record->subMpcs) MEM_FREE(kMrdMergeApp, record->subMpcs);
  MEM_FREE(kMrdMergeApp, record);
}

// Terms, nodes and sub-MPCs each have a scan of their own, so the three walks can run side by
// side; starting one again drops its earlier position.
int pdmMergeFirstMpcTerm(int mpcId) { return mrdMpcScanFirst(mrdMpcTermScan, DB_REL_MPC_TERM, 0, mpcId); }
// Gives null when no term walk has been started or its index was missing.
const void* pdmMergeNextMpcTerm() { return mrdMpcTermScan.index ? pdmMergeScanNext(&mrdMpcTermScan) : nullptr; }
int pdmMergeFirstMpcNode(int mpcId) { return mrdMpcScanFirst(mrdMpcNodeScan, DB_REL_MPC_TERM_NODE, 0, mpcId); }
const void* pdmMergeNextMpcNode() { return mrdMpcNodeScan.index ? pdmMergeScanNext(&mrdMpcNodeScan) : nullptr; }
int pdmMergeFirstSubMpc(int mpcId) { return mrdMpcScanFirst(mrdSubMpcScan, DB_REL_SUB_MPC, 1, mpcId); }
const void* pdmMergeNextSubMpc() { return mrdSubMpcScan.index ? pdmMergeScanNext(&mrdSubMpcScan) : nullptr; }
int pdmMergeCountMpcTerms(int mpcId) { return mrdMpcCount(DB_REL_MPC_TERM, 0, mpcId); }
int pdmMergeCountMpcNodes(int mpcId) { return mrdMpcCount(DB_REL_MPC_TERM_NODE, 0, mpcId); }
int pdmMergeCountSubMpcs(int mpcId) { return mrdMpcCount(DB_REL_SUB_MPC, 1, mpcId); }

// ---- group members --------------------------------------------------------------------------

int pdmMergeFirstPointInGroup(int groupId, int* id, int* flag) { return mrdGeomMemberFirst(0, groupId, id, flag); }
// The group is the one remembered by the latest First call for points. The leading number in these
// functions is the row of mrdGeomMembers.
int pdmMergeNextPointInGroup(int* id, int* flag) { return mrdGeomMemberNext(0, id, flag); }
int pdmMergeFirstCurveInGroup(int groupId, int* id, int* flag) { return mrdGeomMemberFirst(1, groupId, id, flag); }
int pdmMergeNextCurveInGroup(int* id, int* flag) { return mrdGeomMemberNext(1, id, flag); }
int pdmMergeFirstSurfaceInGroup(int groupId, int* id, int* flag) { return mrdGeomMemberFirst(2, groupId, id, flag); }
int pdmMergeNextSurfaceInGroup(int* id, int* flag) { return mrdGeomMemberNext(2, id, flag); }
int pdmMergeFirstSolidInGroup(int groupId, int* id, int* flag) { return mrdGeomMemberFirst(3, groupId, id, flag); }
int pdmMergeNextSolidInGroup(int* id, int* flag) { return mrdGeomMemberNext(3, id, flag); }
int pdmMergeFirstPlaneInGroup(int groupId, int* id, int* flag) { return mrdGeomMemberFirst(4, groupId, id, flag); }
int pdmMergeNextPlaneInGroup(int* id, int* flag) { return mrdGeomMemberNext(4, id, flag); }
int pdmMergeFirstVectorInGroup(int groupId, int* id, int* flag) { return mrdGeomMemberFirst(5, groupId, id, flag); }
int pdmMergeNextVectorInGroup(int* id, int* flag) { return mrdGeomMemberNext(5, id, flag); }

// The walk lives entirely in the caller's descriptor, so several groups can be walked at once;
// pass the same descriptor to each Next call.
int pdmMergeFirstNodeInGroup(PdmMergeFetchDescriptor* walk, int groupId) {
  return mrdFemMemberFirst(kMrdNodeMembers, walk, groupId);
}
int pdmMergeNextNodeInGroup(PdmMergeFetchDescriptor* walk, int* id) {
  return mrdFemMemberNext(kMrdNodeMembers, walk, id);
}
int pdmMergeFirstElemInGroup(PdmMergeFetchDescriptor* walk, int groupId) {
  return mrdFemMemberFirst(kMrdElemMembers, walk, groupId);
}
int pdmMergeNextElemInGroup(PdmMergeFetchDescriptor* walk, int* id) {
  return mrdFemMemberNext(kMrdElemMembers, walk, id);
}
// Uses the shared MPC descriptor, so starting on a second group ends the walk of the first.
int pdmMergeFirstMpcInGroup(int groupId) { return mrdFemMemberFirst(kMrdMpcMembers, &mrdMpcMemberWalk, groupId); }
int pdmMergeNextMpcInGroup(int* id) { return mrdFemMemberNext(kMrdMpcMembers, &mrdMpcMemberWalk, id); }

// The status is 0 in every case; a group without nodes, a missing index and a failed start all
// give a count of 0.
int pdmMergeCountNodesInGroup(int groupId, int* count) {
  *count = mrdFemMemberCount(kMrdNodeMembers, groupId);
  return 0;
}
int pdmMergeCountElemsInGroup(int groupId, int* count) {
  *count = mrdFemMemberCount(kMrdElemMembers, groupId);
  return 0;
}
int pdmMergeCountMpcsInGroup(int groupId, int* count) {
  *count = mrdFemMemberCount(kMrdMpcMembers, groupId);
  return 0;
}

// Runs through the shared geometry walks, so a caller part-way through a point, curve or other
// geometry walk loses its place and must start it again.
int pdmMergeCountGroupMembers(int groupId, int* count) {
  int n = 0;
  for (int k : {1, 0, 2, 3, 4, 5}) {
    int id = 0, flag = 0;
    for (int st = mrdGeomMemberFirst(k, groupId, &id, &flag); st == 0; st = mrdGeomMemberNext(k, &id, &flag)) ++n;
  }
  // These counts use local descriptors and disturb no open walk.
  n += mrdFemMemberCount(kMrdNodeMembers, groupId) + mrdFemMemberCount(kMrdElemMembers, groupId) +
       mrdFemMemberCount(kMrdMpcMembers, groupId);
  *count = n;
  return 0;
}

// Writes without a limit, so the array must have room for the number pdmMergeCountGroupMembers
// gives for the same group. Geometry comes first, points to vectors, then nodes, elements and
// MPCs. The shared geometry walks are restarted here as well.
int pdmMergeGetGroupMembers(int groupId, pdmMergeGroupMember* members) {
  int n = 0;
  for (int k = 0; k < 6; ++k) {
    int id = 0, flag = 0;
    for (int st = mrdGeomMemberFirst(k, groupId, &id, &flag); st == 0; st = mrdGeomMemberNext(k, &id, &flag))
      members[n++] = pdmMergeGroupMember{mrdGeomMemberTypes[k], id, flag};
  }
  // Parallel to femTypes: position k in both describes the same kind of member.
  const MrdFemMembers* fem[3] = {&kMrdNodeMembers, &kMrdElemMembers, &kMrdMpcMembers};
  const int32_t femTypes[3] = {123, 124, 161};
  for (int k = 0; k < 3; ++k) {
    PdmMergeFetchDescriptor walk{};
    if (mrdFemMemberFirst(*fem[k], &walk, groupId)) continue;
    int id = 0;
    while (mrdFemMemberNext(*fem[k], &walk, &id) == 0) members[n++] = pdmMergeGroupMember{femTypes[k], id, 1};
  }
  return 0;
}

// ---- mesh records and hard geometry ----------------------------------------------------------

namespace {

constexpr int kMrdMeshIdIndex = 0;
constexpr int kMrdMeshEntityIndex = 2;    // entity-id: (type, id, mesh record id)
constexpr int kMrdMeshHardGeomIndex = 4;  // entity-hardgeom: (type, id, two words), 16 bytes
// Byte offset in the stored curve: the count is at bytes 40 and 41, the flags at 42 and 43.
constexpr int kMrdCurveMeshCount = 40;    // 16-bit count word, then the 16-bit flags word
constexpr int kMrdSurfaceMeshCount = 32;
constexpr uint16_t kMrdHardMeshFlag = 0x10;
constexpr int kMrdStsBadMeshKind = 13000219;

// Type and id of the entity whose hard geometry is being walked; entries are compared with it to
// find the end.
int32_t mrdHardGeomEntity[2] = {0, 0};
BTreePosition mrdHardGeomCursor{-1, 0};

// Reads a 32-bit word by its number, so word 2 is bytes 8 to 11. Copying the bytes avoids relying
// on the alignment of the stored record.
int32_t mrdMeshWord(const void* record, int word) {
  int32_t v;
  std::memcpy(&v, static_cast<const char*>(record) + 4 * word, 4);
  return v;
}

// Shared ending of the First and Next calls. Unlike the group walks, it clears the cursor when it
// meets another entity too, so the next call stops before touching the index.
int mrdHardGeomResult(int st, const int32_t key[4], const unsigned char data[16], int* word1, int* word2, void* out) {
  if (st) {
    mrdHardGeomCursor = {-1, 0};
    return st;
  }
  if (key[0] != mrdHardGeomEntity[0] || key[1] != mrdHardGeomEntity[1]) {
    mrdHardGeomCursor = {-1, 0};
    return DB_STS_MERGE_NO_RECORD;
  }
  mrdHardGeomCursor = *pdmMergeLastPosition();
  *word1 = key[2];
  *word2 = key[3];
  // The data buffer is optional, but one that is passed must hold 16 bytes.
  if (out) std::memcpy(out, data, 16);
  return 0;
}

}  // namespace

// The mesh record id is the third key word, so the index alone gives the answer. For type 1 and id
// 25 the probe (1, 25, 0) finds (1, 25, 310) and yields 310; landing on (1, 26, 4) means there is
// no record. With several entries the lowest id from 0 up is taken.
int pdmMergeFindMeshRecord(int type, int id, int* meshRecordId) {
  BTreeIndex* ix = pdmMergeIndex(DB_REL_MESH_CONTROL, kMrdMeshEntityIndex);
  if (!ix) return DB_STS_MERGE_NO_RECORD;
  const int32_t probe[3] = {type, id, 0};
  int32_t key[3];
  if (int st = pdmMergeBTreeSearch(ix, BTREE_SEARCH_AT_ABOVE, probe, key, nullptr)) return st;
  if (key[0] != type || key[1] != id) return DB_STS_MERGE_NO_RECORD;
  *meshRecordId = key[2];
  return 0;
}

int pdmMergeGetMeshRecord(int meshRecordId, const void** record) {
  void* a = nullptr;
  const int32_t key = meshRecordId;
  const int st = pdmMergeRelGetForRead(DB_REL_MESH_CONTROL, kMrdMeshIdIndex, &key, 0, &a);
  *record = a;
  return st;
}

int pdmMergeGetCurveMesh(int curveId, int* numberA, int* numberB, int* kind, const void** table, float* ratio,
                         int* countWord, int* flag) {
  const void* curve = nullptr;
  if (int st = pdmMergeGetCurve(curveId, &curve)) return st;
  uint16_t count = 0, flags = 0;
  std::memcpy(&count, static_cast<const char*>(curve) + kMrdCurveMeshCount, 2);
  std::memcpy(&flags, static_cast<const char*>(curve) + kMrdCurveMeshCount + 2, 2);
  *countWord = count;
  *flag = flags & 1;
  *numberA = *numberB = 0;
  *table = nullptr;
  *ratio = 1.0f;
  // The curve's flag decides before any mesh record is looked for, so a record that also exists is
  // ignored.
  if (flags & kMrdHardMeshFlag) {
    *kind = 5;
    return 0;
  }
  int meshId = 0;
  const int found = pdmMergeFindMeshRecord(1, curveId, &meshId);
  // A missing record is an ordinary answer here, not an error; any other status is passed on
  // below.
  if (found == DB_STS_MERGE_NO_RECORD) {
    *kind = 0;
    return 0;
  }
  if (found) return found;
  const void* record = nullptr;
  if (int st = pdmMergeGetMeshRecord(meshId, &record)) return st;
  const int32_t k = mrdMeshWord(record, 2);
  // Checked before kind is written, so on this status the caller's kind is unchanged and the
  // numbers and ratio still have their defaults.
  if (k < 1 || k > 4) return kMrdStsBadMeshKind;
  *kind = k;
  // The stored mesh record: kind, the first and second number, then the ratio or the table.
  *numberA = mrdMeshWord(record, 3);
  *numberB = mrdMeshWord(record, 4);
  // Byte 20 has two uses: for kind 4 a table begins there and its address inside the stored record
  // is returned, with the ratio left at 1.0; for kinds 1 to 3 it holds the ratio and the table
  // stays null.
  if (k == 4)
    *table = static_cast<const char*>(record) + 20;
  else
    std::memcpy(ratio, static_cast<const char*>(record) + 20, 4);
  return 0;
}

// Unlike the curve reader, a surface without a mesh record returns the "no record" status. The
// count and flags words have been set by then, but kind, values and size have not.
int pdmMergeGetSurfaceMesh(int surfaceId, int* kind, int* valueC, int* valueB, int* flagsWord, float* size,
                           int* countWord) {
  const void* surface = nullptr;
  if (int st = pdmMergeGetSurface(surfaceId, &surface)) return st;
  uint16_t count = 0, flags = 0;
  std::memcpy(&count, static_cast<const char*>(surface) + kMrdSurfaceMeshCount, 2);
  std::memcpy(&flags, static_cast<const char*>(surface) + kMrdSurfaceMeshCount + 2, 2);
  *countWord = count;
  *flagsWord = flags;
  int meshId = 0;
  if (int st = pdmMergeFindMeshRecord(2, surfaceId, &meshId)) return st;
  // Word 3 of the record goes to valueB and word 4 to valueC, while the parameter list has valueC
  // first.
  const void* record = nullptr;
  if (int st = pdmMergeGetMeshRecord(meshId, &record)) return st;
  *kind = mrdMeshWord(record, 2);
  *valueB = mrdMeshWord(record, 3);
  *valueC = mrdMeshWord(record, 4);
  std::memcpy(size, static_cast<const char*>(record) + 20, 4);
  return 0;
}

int pdmMergeFirstHardGeom(int type, int id, int* word1, int* word2, void* data) {
  mrdHardGeomEntity[0] = type;
  mrdHardGeomEntity[1] = id;
  // Cleared before the index is fetched, so a start that fails cannot be continued from an earlier
  // entity.
  mrdHardGeomCursor = {-1, 0};
  BTreeIndex* ix = pdmMergeIndex(DB_REL_MESH_CONTROL, kMrdMeshHardGeomIndex);
  if (!ix) return DB_STS_MERGE_NO_RECORD;
  // The last two key words are signed, so they start at the lowest integer; starting at 0 would
  // skip entries with negative words.
  const int32_t probe[4] = {type, id, INT32_MIN, INT32_MIN};
  int32_t key[4] = {0, 0, 0, 0};
  unsigned char value[16] = {};
  const int st = pdmMergeBTreeSearch(ix, BTREE_SEARCH_AT_ABOVE, probe, key, value);
  return mrdHardGeomResult(st, key, value, word1, word2, data);
}

// Continues from the entry last returned, for the entity given to pdmMergeFirstHardGeom. Once the
// walk has ended, each further call returns "no record" until a new start.
int pdmMergeNextHardGeom(int* word1, int* word2, void* data) {
  BTreeIndex* ix = pdmMergeIndex(DB_REL_MESH_CONTROL, kMrdMeshHardGeomIndex);
  if (!ix || mrdHardGeomCursor.page == -1) return DB_STS_MERGE_NO_RECORD;
  int32_t key[4] = {0, 0, 0, 0};
  unsigned char value[16] = {};
  // A copy is stepped, and mrdHardGeomResult decides whether the saved cursor moves on or is
  // cleared.
  BTreePosition cursor = mrdHardGeomCursor;
  const int st = pdmMergeBTreeNext(ix, &cursor, key, value);
  return mrdHardGeomResult(st, key, value, word1, word2, data);
}
