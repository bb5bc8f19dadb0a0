// CAD models, property values and FE geometry associations of the merge database.
#include "db/merge/dbmergecad.h"

#include <cstring>

#include "db/util/dbcad.h"
#include "db/merge/dbmergeindex.h"
#include "db/merge/dbmergeread.h"
#include "utilities/memory/mem.h"

namespace {

// Answers questions about CAD models, their tags, property values and the geometry of nodes and
// elements from the indexes of the merge database. A reader gets its index from pdmMergeIndex,
// searches the tree, and takes the answer from the key or its data, or follows a record reference
// to the stored row. Walks keep their place in file-level cursors, one for each kind, so a first
// or init call must precede the next calls and two walks of one kind cannot be interleaved. The
// lookups by kind use the CAD model walk, and counting or copying property values uses the value
// walk, so they too move those cursors.
constexpr int kMcadMergeApp = 7;
constexpr int kMcadCadIdIndex = 0;
constexpr int kMcadTagIdIndex = 0;
constexpr int kMcadTagEntityIndex = 4;  // entity_id_model_tag_id
constexpr int kMcadRegionIndex = 0;     // region_id
constexpr int kMcadGeoNodeIndex = 5;
constexpr int kMcadNodeAnalysisIndex = 6;
constexpr int kMcadGeoElementIndex = 5;

// Page -1 means that no walk is under way; the next calls for models and tags then report that
// nothing was found.
BTreePosition mcadCadCursor{-1, 0};
BTreePosition mcadTagCursor{-1, 0};
// Type and id given to the last first call, kept because the next call has no arguments to tell
// where the entity's tags end.
int32_t mcadTagEntity[2] = {0, 0};
BTreePosition mcadValueCursor{-1, 0};
// The row the next call will hand out, read one step ahead; null ends the walk.
const char* mcadValueRow = nullptr;

// Gives the missing record its CAD model status and passes other statuses, 0 included, through.
int mcadCadStatus(int st) { return st == DB_STS_MERGE_NO_RECORD ? PDM_MERGE_STS_NO_CAD_MODEL : st; }

// Significant length: the characters before the first blank.
size_t mcadWordLength(const char* s, size_t limit) {
  // The limit matters for stored names, which may fill their field without a terminator. "PART 12"
  // gives 4.
  size_t n = 0;
  while (n < limit && s[n] && s[n] != ' ') ++n;
  return n;
}

constexpr int32_t kMcadValueRowBytes = 80;

// The row of the property value at the index position, when it is of the
// region and its stored record holds a whole row.
const char* mcadValueRowAt(RecordKey ref, int regionId) {
  // The size is tested before the row is mapped because pdmMergeGetPropValues copies fields up to
  // byte 79. A short record, one that cannot be mapped or one of another region gives null, which
  // ends the walk.
  if (pdmMergeStoredBytes(ref) < kMcadValueRowBytes) return nullptr;
  void* a = nullptr;
  if (pdmMergeAddressForRead(ref, &a) != 0 || !a) return nullptr;
  int32_t rid;
  std::memcpy(&rid, a, 4);
  return rid == regionId ? static_cast<const char*>(a) : nullptr;
}

}  // namespace

// ---- CAD models and tags ------------------------------------------------------------------

int pdmMergeGetFirstCadModel(int* id) {
  // Cleared before the index is looked up, so that after a failed first call the next call finds
  // no walk to continue.
  mcadCadCursor = {-1, 0};
  BTreeIndex* ix = pdmMergeIndex(DB_REL_CAD_MODEL, kMcadCadIdIndex);
  if (!ix) return PDM_MERGE_STS_NO_CAD_MODEL;
  int32_t key = 0;
  if (int st = pdmMergeBTreeFirst(ix, &key, nullptr)) return mcadCadStatus(st);
  // The position is copied by value, so index reads made between two steps do not move this walk.
  mcadCadCursor = *pdmMergeLastPosition();
  *id = key;
  return 0;
}

int pdmMergeGetNextCadModel(int* id) {
  BTreeIndex* ix = pdmMergeIndex(DB_REL_CAD_MODEL, kMcadCadIdIndex);
  if (!ix || mcadCadCursor.page == -1) return PDM_MERGE_STS_NO_CAD_MODEL;
  int32_t key = 0;
  if (int st = pdmMergeBTreeNext(ix, &mcadCadCursor, &key, nullptr)) {
    // Closing the walk on the end or an error makes further next calls return the same
    // missing-model status until a new first call.
    mcadCadCursor = {-1, 0};
    return mcadCadStatus(st);
  }
  *id = key;
  return 0;
}

// The index holds a two-word record reference for the id; pdmMergeGetCadModelReadKeyId turns it
// into an address.
int pdmMergeFindCadModel(int id, int32_t reference[2]) {
  BTreeIndex* ix = pdmMergeIndex(DB_REL_CAD_MODEL, kMcadCadIdIndex);
  if (!ix) return PDM_MERGE_STS_NO_CAD_MODEL;
  const int32_t key = id;
  return mcadCadStatus(pdmMergeBTreeFetch(ix, &key, reference));
}

int pdmMergeGetCadModelReadKeyId(int id, const void** address) {
  *address = nullptr;
  int32_t ref[2];
  if (int st = pdmMergeFindCadModel(id, ref)) return st;
  void* a = nullptr;
  const int st = pdmMergeAddressForRead(RecordKey{ref[0], ref[1]}, &a);
  *address = a;
  return st;
}

// Unlike the CAD model readers, the tag readers return DB_STS_MERGE_NO_RECORD untranslated.
int pdmMergeFindCadModelTag(int tagId, int32_t reference[2]) {
  BTreeIndex* ix = pdmMergeIndex(DB_REL_CAD_MODEL_TAG, kMcadTagIdIndex);
  if (!ix) return DB_STS_MERGE_NO_RECORD;
  const int32_t key = tagId;
  return pdmMergeBTreeFetch(ix, &key, reference);
}

int pdmMergeGetCadModelTagReadKeyId(int tagId, const void** address) {
  *address = nullptr;
  int32_t ref[2];
  if (int st = pdmMergeFindCadModelTag(tagId, ref)) return st;
  void* a = nullptr;
  const int st = pdmMergeAddressForRead(RecordKey{ref[0], ref[1]}, &a);
  *address = a;
  return st;
}

int pdmMergeGetFirstModelTagOfEntity(int type, int id, int* tagId) {
  mcadTagCursor = {-1, 0};
  mcadTagEntity[0] = type;
  mcadTagEntity[1] = id;
  BTreeIndex* ix = pdmMergeIndex(DB_REL_CAD_MODEL_TAG, kMcadTagEntityIndex);
  if (!ix) return DB_STS_MERGE_NO_RECORD;
  // The probe stands just before the entity's tags. For entity (3, 40) it is (3, 40, 0) and lands
  // on key (3, 40, 15), which gives tag 15; without such a key it lands on, say, (3, 41, 2), and
  // the comparison below reports no record.
  const int32_t probe[3] = {type, id, 0};
  int32_t key[3];
  if (int st = pdmMergeBTreeSearch(ix, BTREE_SEARCH_AT_ABOVE, probe, key, nullptr)) return st;
  if (key[0] != type || key[1] != id) return DB_STS_MERGE_NO_RECORD;
  mcadTagCursor = *pdmMergeLastPosition();
  *tagId = key[2];
  return 0;
}

int pdmMergeGetNextModelTagOfEntity(int* tagId) {
  BTreeIndex* ix = pdmMergeIndex(DB_REL_CAD_MODEL_TAG, kMcadTagEntityIndex);
  if (!ix || mcadTagCursor.page == -1) return DB_STS_MERGE_NO_RECORD;
  int32_t key[3];
  if (int st = pdmMergeBTreeNext(ix, &mcadTagCursor, key, nullptr)) {
    mcadTagCursor = {-1, 0};
    return st;
  }
  // The index goes on with the tags of the next entity, so leaving the saved type and id is the
  // end of this walk.
  if (key[0] != mcadTagEntity[0] || key[1] != mcadTagEntity[1]) {
    mcadTagCursor = {-1, 0};
    return DB_STS_MERGE_NO_RECORD;
  }
  *tagId = key[2];
  return 0;
}

// Goes through the models in index order and stops at the first of the kind. It restarts the
// shared CAD model walk, so a caller in the middle of its own walk must begin again. When no model
// matches, the status that ended the walk is returned.
int pdmMergeGetCadModelNameByKind(int kind, char* name, int length) {
  int id = 0;
  for (int st = pdmMergeGetFirstCadModel(&id);; st = pdmMergeGetNextCadModel(&id)) {
    if (st) return st;
    const void* rec = nullptr;
    if (int ast = pdmMergeGetCadModelReadKeyId(id, &rec)) return ast;
    const char* r = static_cast<const char*>(rec);
    int32_t k;
    std::memcpy(&k, r + DB_CAD_MODEL_CODE, 4);
    if (k != kind) continue;
    // The stored name ends at its field: a caller's longer length is padded
    // with zeros, as a copy of a shorter text would be.
    if (length > 0) {
      const size_t n = strnlen(r + DB_CAD_MODEL_NAME, static_cast<size_t>(DB_CAD_MODEL_NAME_BYTES));
      const size_t room = static_cast<size_t>(length);
      // For the name WING, a length of 10 gives four characters and six zeros, while a length of 3
      // gives WIN without a terminator.
      std::memcpy(name, r + DB_CAD_MODEL_NAME, n < room ? n : room);
      if (n < room) std::memset(name + n, 0, room - n);
    }
    return 0;
  }
}

int pdmMergeGetCadModelIdByName(int kind, const char* name, int* id) {
  const size_t want = mcadWordLength(name, static_cast<size_t>(DB_CAD_MODEL_NAME_BYTES));
  int model = 0;
  for (int st = pdmMergeGetFirstCadModel(&model);; st = pdmMergeGetNextCadModel(&model)) {
    if (st) return st;
    const void* rec = nullptr;
    if (int ast = pdmMergeGetCadModelReadKeyId(model, &rec)) return ast;
    const char* r = static_cast<const char*>(rec);
    int32_t k;
    std::memcpy(&k, r + DB_CAD_MODEL_CODE, 4);
    if (k != kind) continue;
    const char* stored = r + DB_CAD_MODEL_NAME;
    // Equal lengths are required first, as strncmp alone would accept a longer stored word. "WING
    // A" matches "WING B", since both count as WING, but WINGS does not. The first match in index
    // order wins.
    if (mcadWordLength(stored, static_cast<size_t>(DB_CAD_MODEL_NAME_BYTES)) == want &&
        std::strncmp(stored, name, want) == 0) {
      *id = model;
      return 0;
    }
  }
}

// ---- property values -----------------------------------------------------------------------

int pdmMergeInitPropValuesByRegion(int regionId) {
  // Status 0 does not mean that rows exist: without an index or a row the walk is simply empty and
  // the first next call returns null.
  mcadValueRow = nullptr;
  mcadValueCursor = {-1, 0};
  BTreeIndex* ix = pdmMergeIndex(DB_REL_PHYS_PROP_VALUE, kMcadRegionIndex);
  if (!ix) return 0;
  const int32_t probe[2] = {regionId, 0};
  RecordKey ref{0, 0};
  const int st = pdmMergeBTreeSearch(ix, BTREE_SEARCH_AT_ABOVE, probe, nullptr, &ref);
  if (st == DB_STS_MERGE_NO_RECORD) return 0;
  if (st) return st;
  mcadValueCursor = *pdmMergeLastPosition();
  // The search may land on another region. If regions 5 and 9 have rows and 7 is asked for, it
  // finds a row of 9, and the region test turns that into an empty walk.
  mcadValueRow = mcadValueRowAt(ref, regionId);
  return 0;
}

const void* pdmMergeNextPropValueByRegion(int regionId) {
  const char* current = mcadValueRow;
  if (!current) return nullptr;
  // Cleared before the step, so that a failed or finished step ends the walk at the following
  // call. The region must be the one given to the init call, because the row read ahead is tested
  // against it.
  mcadValueRow = nullptr;
  BTreeIndex* ix = pdmMergeIndex(DB_REL_PHYS_PROP_VALUE, kMcadRegionIndex);
  RecordKey ref{0, 0};
  if (ix && pdmMergeBTreeNext(ix, &mcadValueCursor, nullptr, &ref) == 0) mcadValueRow = mcadValueRowAt(ref, regionId);
  return current;
}

// Runs the shared value walk to its end; a failed start counts as 0.
int pdmMergeCountPropValues(int regionId) {
  if (pdmMergeInitPropValuesByRegion(regionId)) return 0;
  int n = 0;
  while (pdmMergeNextPropValueByRegion(regionId)) ++n;
  return n;
}

int pdmMergeGetPropValues(int regionId, int count, pdmMergePropValueRecord** values) {
  *values = nullptr;
  if (count <= 0) return 0;
  auto* out = static_cast<pdmMergePropValueRecord*>(
      MEM_ALLOC(kMcadMergeApp, static_cast<unsigned>(count) * sizeof(pdmMergePropValueRecord)));
  if (!out) return PDM_MERGE_STS_NO_MEMORY;
  // Records beyond the region's rows stay zero: a count of 5 for 3 rows leaves the last two empty.
  std::memset(out, 0, static_cast<size_t>(count) * sizeof(pdmMergePropValueRecord));
  *values = out;
  if (pdmMergeInitPropValuesByRegion(regionId)) return 0;
  int k = 0;
  while (k < count) {
    const char* row = static_cast<const char*>(pdmMergeNextPropValueByRegion(regionId));
    if (!row) break;
    pdmMergePropValueRecord& v = out[k++];
    // The copies use byte offsets in the 80-byte row, which starts with the region id. Its order
    // differs from the record's: material and section come last in the row, at 72 and 76.
    std::memcpy(&v.propertyId, row + 4, 4);
    std::memcpy(&v.intValue, row + 12, 4);
    std::memcpy(v.realValues, row + 16, 12);
    std::memcpy(&v.nodeId, row + 60, 4);
    std::memcpy(&v.frameId, row + 64, 4);
    std::memcpy(&v.fieldId, row + 68, 4);
    std::memcpy(&v.materialId, row + 72, 4);
    std::memcpy(&v.sectionId, row + 76, 4);
    // The type is a single byte; the cast gives it a sign whatever the platform's plain char does,
    // so 0xFF becomes -1.
    v.dataType = static_cast<int8_t>(row[8]);
    std::memcpy(v.charValue, row + 28, 32);
    // The text may fill its 32 bytes with no terminator of its own.
    v.charValue[32] = '\0';
  }
  return 0;
}

// ---- node and element geometry -------------------------------------------------------------

int pdmMergeGetNodeGeometry(int nodeId, int* type, int* geometryId, float position[3]) {
  *type = *geometryId = 0;
  position[0] = position[1] = position[2] = 0.0f;
  BTreeIndex* ix = pdmMergeIndex(DB_REL_NODE, kMcadGeoNodeIndex);
  if (!ix) return 0;
  // Finds the first key (node, type, geometry id) of the node. For node 12 the key (12, 3, 7)
  // gives type 3 and geometry 7, with the position from the index data. A key of node 13 means
  // that 12 has no association, and the zeros stay.
  const int32_t probe[3] = {nodeId, 0, 0};
  int32_t key[3];
  float data[3];
  const int st = pdmMergeBTreeSearch(ix, BTREE_SEARCH_AT_ABOVE, probe, key, data);
  if (st == DB_STS_MERGE_NO_RECORD) return 0;
  if (st) return st;
  if (key[0] != nodeId) return 0;
  *type = key[1];
  *geometryId = key[2];
  std::memcpy(position, data, sizeof data);
  return 0;
}

int pdmMergeGetNodeAnalysisIds(int nodeId, int* analysisId, int* referenceId) {
  BTreeIndex* ix = pdmMergeIndex(DB_REL_NODE, kMcadNodeAnalysisIndex);
  if (!ix) {
    *analysisId = *referenceId = 0;
    return 0;
  }
  const int32_t key = nodeId;
  int32_t data[2];
  const int st = pdmMergeBTreeFetch(ix, &key, data);
  if (st == DB_STS_MERGE_NO_RECORD) {
    *analysisId = *referenceId = 0;
    return 0;
  }
  // Other errors return before the outputs are written, so the caller must test the status first.
  if (st) return st;
  *analysisId = data[0];
  *referenceId = data[1];
  return 0;
}

int pdmMergeGetElementGeometry(int elementId, int* type, int* geometryId) {
  *type = *geometryId = 0;
  BTreeIndex* ix = pdmMergeIndex(DB_REL_ELEMENT, kMcadGeoElementIndex);
  if (!ix) return 0;
  // The same search as for nodes, but this index is read without a position.
  const int32_t probe[3] = {elementId, 0, 0};
  int32_t key[3];
  const int st = pdmMergeBTreeSearch(ix, BTREE_SEARCH_AT_ABOVE, probe, key, nullptr);
  if (st == DB_STS_MERGE_NO_RECORD) return 0;
  if (st) return st;
  if (key[0] != elementId) return 0;
  *type = key[1];
  *geometryId = key[2];
  return 0;
}
