// Fields of the merge database.
#include "db/merge/dbmergefield.h"

#include <cstring>

#include "db/util/dbfieldval.h"
#include "db/merge/dbmerge.h"
#include "db/merge/dbmergewalk.h"
#include "db/merge/dbmergeindex.h"
#include "db/merge/dbmergeread.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/memory/mem.h"

namespace {

// Reads fields of the merge database into allocated records: the header comes through the kdb row
// classes, the per-entity values straight from heap rows found by a B-tree index. pdmMergeGetField
// fills the header and passes the record to pdmMergeReadFieldData, which picks a reader by
// definition type; lookup by name and the field walk both end in pdmMergeGetField. The readers
// hang a new block on the record before the next step that can fail, so pdmMergeFreeField can
// release a half-filled record. The field iterator and the two row cursors are shared static
// state, so each supports one walk at a time.
constexpr int kMfldMergeApp = 7;
constexpr int kMfldDefnFunction = 0, kMfldDefnTable = 1, kMfldDefnFem = 2, kMfldDefnStored = 3, kMfldDefnGeneral = 5;

// The block is not cleared here; callers that rely on zeros, such as null pointers in a half-read
// record, clear it themselves.
template <class T>
T* mfldMergeAlloc(size_t count) {
  return static_cast<T*>(MEM_ALLOC(kMfldMergeApp, static_cast<unsigned>(count * sizeof(T))));
}
// Null is accepted so that the release code can run over records whose reading stopped part way.
void mfldMergeFree(void* block) {
  if (block) MEM_FREE(kMfldMergeApp, block);
}

// At most `limit` characters; terminated when shorter.
void mfldCopyLimited(char* out, size_t limit, const char* s) {
  // With a limit of 32, a 31-character name is copied with its terminator, while one of 32 or more
  // characters fills the field and leaves none, so readers must bound the name by its size.
  const size_t n = std::strlen(s);
  if (n < limit)
    std::memcpy(out, s, n + 1);
  else
    std::memcpy(out, s, limit);
}

// Shared by pdmMergeFirstField, pdmMergeNextField and pdmMergeNextFieldName: mixing the two next
// calls advances one and the same walk.
KdbIter<Field> mfldFieldIter;

// One row cursor per value relation: the index position, the current row
// and its body length.
struct MfldRowCursor {
  int relation;
  // Page -1 stands for no position; mfldRowsInit copies the engine's last position here.
  BTreePosition position;
  // The row the next call will hand out, already checked against the key; null ends the walk.
  const char* row;
  int32_t bytes;
};
MfldRowCursor mfldElemRows{DB_REL_FIELD_RES_ELEM, {-1, 0}, nullptr, 0};
MfldRowCursor mfldNodeRows{DB_REL_FIELD_RES_NODE, {-1, 0}, nullptr, 0};
// Body length of the row last handed out by each cursor.
int32_t mfldElemRowBytes = 0, mfldNodeRowBytes = 0;

// The row of a record reference when it carries the key: its body length
// (the heap header's word before it) must lie within its page and hold the
// key word.
const char* mfldRowOfKey(RecordKey ref, int key, int32_t* bytes) {
  *bytes = 0;
  void* a = nullptr;
  if (pdmMergeAddressForRead(ref, &a) != 0 || !a) return nullptr;
  const PdmMergeData& data = pdmMergeData();
  // pdmMergeAddress takes page -1 as a raw address, so that case must be turned away before the
  // header is read. An offset below 8 would put the header before the start of the page.
  if (ref.page < 0 || ref.page >= data.pageCount || ref.offset < 8) return nullptr;
  int32_t body = 0;
  std::memcpy(&body, static_cast<const char*>(a) - 8, 4);
  // The sum is taken in 64 bits so that a large body length cannot wrap. In a page of 4096 bytes,
  // offset 4000 with a body of 100 ends at 4100 and is rejected.
  if (body < 4 || static_cast<int64_t>(ref.offset) + body > data.pages[ref.page].size) return nullptr;
  int32_t id;
  std::memcpy(&id, a, 4);
  // The first word of a row is its key, so a row of the next key yields null here, which is how a
  // walk finds its end.
  if (id != key) return nullptr;
  *bytes = body;
  return static_cast<const char*>(a);
}

// Places the cursor on the first row of the key. A missing index or a key without rows gives 0
// with a null row, which is an empty walk and not an error.
int mfldRowsInit(MfldRowCursor& c, int key) {
  c.row = nullptr;
  c.position = {-1, 0};
  BTreeIndex* ix = pdmMergeIndex(c.relation, 0);
  if (!ix) return 0;
  // The second word is the smallest 32-bit integer, so that the at-or-above search does not start
  // past the key's first entry.
  const int32_t probe[2] = {key, INT32_MIN};
  RecordKey ref{0, 0};
  const int st = pdmMergeBTreeSearch(ix, BTREE_SEARCH_AT_ABOVE, probe, nullptr, &ref);
  if (st == DB_STS_MERGE_NO_RECORD) return 0;
  if (st) return st;
  // The engine's last position is one variable that later searches overwrite, so it is copied
  // before anything else can search.
  c.position = *pdmMergeLastPosition();
  c.row = mfldRowOfKey(ref, key, &c.bytes);
  return 0;
}

// Hands out the row loaded earlier and loads the one after it. For a key with two rows, init loads
// the first, the first call returns it and loads the second, the second call returns that and
// meets another key, and the third returns null.
const char* mfldRowsNext(MfldRowCursor& c, int key, int32_t* bytes) {
  const char* current = c.row;
  *bytes = c.bytes;
  if (!current) return nullptr;
  c.row = nullptr;
  c.bytes = 0;
  BTreeIndex* ix = pdmMergeIndex(c.relation, 0);
  RecordKey ref{0, 0};
  // A failed step leaves the row null, so it ends the walk just as the last row does.
  if (ix && pdmMergeBTreeNext(ix, &c.position, nullptr, &ref) == 0) c.row = mfldRowOfKey(ref, key, &c.bytes);
  return current;
}

// Copies the values of a row that start at byte `head`: as many as the row
// holds, at most `count`; the slots beyond keep their zeros.
void mfldCopyRowValues(const char* row, int32_t bytes, int32_t head, size_t count, float* out) {
  // With a 20-byte head and a body of 32 bytes, three floats are held; if six are wanted, three
  // are copied and three stay zero. Odd bytes at the end are dropped by the division.
  if (bytes <= head) return;
  const size_t held = static_cast<size_t>(bytes - head) / sizeof(float);
  std::memcpy(out, row + head, (held < count ? held : count) * sizeof(float));
}

// Counting runs the shared cursor to its end, so a reader must call init again before it fetches
// rows. A failed init counts as 0.
int mfldRowsCount(MfldRowCursor& c, int key) {
  if (mfldRowsInit(c, key)) return 0;
  int n = 0;
  int32_t bytes = 0;
  while (mfldRowsNext(c, key, &bytes)) ++n;
  return n;
}

// Looks the record's field up, then its row of a definition table.
template <class Row>
KdbResult mfldLookupRow(int fieldId, KdbRef<Row>& row) {
  // The definition row is looked up by the field reference, so the field must be found first. The
  // result is that of the first lookup that did not succeed, and callers tell an engine failure
  // from an absent row by a negative SQL code.
  KdbRef<Field> field;
  KdbResult r = Field::lookup(field, fieldId, DbMergeDatabase());
  if (r.isOk()) r = Row::lookup(row, field, DbMergeDatabase());
  return r;
}

void mfldFreeTable(pdmMergeFieldTableRecord* t) {
  if (!t) return;
  // The five arrays share one block that starts at x, so freeing x releases them all.
  mfldMergeFree(t->x);
  mfldMergeFree(t);
}

// The definition type decides how the data is taken apart, so it must not change between reading
// and release.
void mfldFreeFieldContents(pdmMergeFieldRecord* record) {
  switch (record->definitionType) {
    case kMfldDefnTable:
      mfldFreeTable(static_cast<pdmMergeFieldTableRecord*>(record->data));
      // Cleared because the free after the switch would otherwise release the table a second time.
      record->data = nullptr;
      break;
    case kMfldDefnGeneral: {
      auto* terms = static_cast<pdmMergeFieldGeneralTerm*>(record->data);
      // Terms that were not reached while reading have null data, which mfldMergeFree skips.
      for (int i = 0; terms && i < record->dataCount; ++i) mfldMergeFree(terms[i].data);
      break;
    }
    case kMfldDefnFem: {
      auto* fem = static_cast<pdmMergeFieldFemRecord*>(record->data);
      if (fem && fem->values) {
        // The first record's pointer is the start of the block that holds the values of all
        // records; the other pointers lie inside it and must not be freed.
        mfldMergeFree(fem->values[0].values);
        mfldMergeFree(fem->values);
      }
      break;
    }
    case kMfldDefnStored: {
      auto* values = static_cast<pdmMergeFemValueRecord*>(record->data);
      if (values && record->dataCount > 0) mfldMergeFree(values[0].values);
      break;
    }
    default:
      break;
  }
  // Function texts need no case of their own, since they lie inside this outer block.
  mfldMergeFree(record->data);
  record->data = nullptr;
}

}  // namespace

// ---- value rows ---------------------------------------------------------------------------

int pdmMergeInitFemElemRows(int key) { return mfldRowsInit(mfldElemRows, key); }
// The length of the returned row is left in mfldElemRowBytes and holds until the next call on this
// cursor.
const void* pdmMergeNextFemElemRow(int key) { return mfldRowsNext(mfldElemRows, key, &mfldElemRowBytes); }
int pdmMergeCountFemElemRows(int key) { return mfldRowsCount(mfldElemRows, key); }
int pdmMergeInitFemNodeRows(int key) { return mfldRowsInit(mfldNodeRows, key); }
const void* pdmMergeNextFemNodeRow(int key) { return mfldRowsNext(mfldNodeRows, key, &mfldNodeRowBytes); }
int pdmMergeCountFemNodeRows(int key) { return mfldRowsCount(mfldNodeRows, key); }

// ---- definition readers --------------------------------------------------------------------

int pdmMergeReadFieldFunction(pdmMergeFieldRecord* record) {
  try {
    KdbRef<FieldFunction> row;
    KdbResult r = mfldLookupRow(record->id, row);
    DbLastSqlCode = r.SQLCode();
    // A negative code is an engine failure. A row that is merely absent goes on and leaves a
    // zeroed record with a data count of 1.
    if (r.SQLCode() < 0) return PDM_MERGE_STS_NO_FIELD_ROW;
    auto* f = mfldMergeAlloc<pdmMergeFieldFunctionRecord>(1);
    if (!f) return PDM_MERGE_STS_NO_MEMORY;
    std::memset(f, 0, sizeof *f);
    record->dataCount = 1;
    record->data = f;
    if (r.isOk()) {
      f->sizes[0] = row->fn1_size();
      f->sizes[1] = row->fn2_size();
      f->sizes[2] = row->fn3_size();
      // Copying stops at 255 characters and the cleared last byte terminates the text; the sizes
      // are taken from the row, so they can exceed what was kept.
      std::strncpy(f->texts[0], row->fn1().c_str(), 255);
      std::strncpy(f->texts[1], row->fn2().c_str(), 255);
      std::strncpy(f->texts[2], row->fn3().c_str(), 255);
    }
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return 0;
}

int pdmMergeReadFieldTable(pdmMergeFieldRecord* record) {
  try {
    KdbRef<FieldTable> row;
    KdbResult r = mfldLookupRow(record->id, row);
    DbLastSqlCode = r.SQLCode();
    if (r.SQLCode() < 0) return PDM_MERGE_STS_NO_FIELD_ROW;
    auto* t = mfldMergeAlloc<pdmMergeFieldTableRecord>(1);
    if (!t) return PDM_MERGE_STS_NO_MEMORY;
    std::memset(t, 0, sizeof *t);
    record->dataCount = 1;
    record->data = t;
    if (!r.isOk()) return 0;
    KdbVarArray<float> arrays[5] = {row->xvals(), row->yvals(), row->zvals(), row->dynvals(), row->vals()};
    int counts[5];
    size_t total = 0;
    // Counts of 3, 2, 0, 0 and 6 give a block of 11 floats, with x at 0, y at 3 and z, dyn and the
    // values all at 5. An empty array therefore shares its address with the next one, and its
    // count, not its pointer, tells that it is empty.
    for (int i = 0; i < 5; ++i) total += static_cast<size_t>(counts[i] = arrays[i].getCount());
    // At least one float is requested, so that a table without values still owns a block and null
    // can only mean lack of memory.
    float* block = mfldMergeAlloc<float>(total > 0 ? total : 1);
    if (!block) return PDM_MERGE_STS_NO_MEMORY;
    float* at = block;
    float** slots[5] = {&t->x, &t->y, &t->z, &t->dyn, &t->values};
    for (int i = 0; i < 5; ++i) {
      *slots[i] = at;
      for (int k = 0; k < counts[i]; ++k) at[k] = arrays[i].get(k);
      at += counts[i];
    }
    t->linear = row->linear_defn();
    t->xCount = counts[0];
    t->yCount = counts[1];
    t->zCount = counts[2];
    // The record has no count for the values themselves.
    t->dynCount = counts[3];
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return 0;
}

int pdmMergeReadFieldFem(pdmMergeFieldRecord* record) {
  try {
    KdbRef<FieldFem> row;
    KdbResult r = mfldLookupRow(record->id, row);
    DbLastSqlCode = r.SQLCode();
    if (r.SQLCode() < 0) return PDM_MERGE_STS_NO_FIELD_ROW;
    auto* f = mfldMergeAlloc<pdmMergeFieldFemRecord>(1);
    if (!f) return PDM_MERGE_STS_NO_MEMORY;
    std::memset(f, 0, sizeof *f);
    record->dataCount = 1;
    record->data = f;
    if (r.isOk()) {
      KdbRef<Group> group = row->group();
      f->groupId = group.isNull() ? 0 : group->id();
      f->resultElemId = row->fieldResElemId();
      f->resultNodeId = row->fieldResNodeId();
    }
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  // The values are read by the ids just stored; when the row is absent both ids are 0 and the node
  // relation is asked for key 0.
  return pdmMergeReadFemValues(record);
}

int pdmMergeCountFieldGeneralTerms(const pdmMergeFieldRecord* record) {
  try {
    KdbRef<Field> field;
    if (!Field::lookup(field, record->id, DbMergeDatabase()).isOk()) return 0;
    KdbIter<FieldGeneral> it;
    int n = 0;
    if (FieldGeneral::initIterator(it, FieldGeneralf_ti(field, 0), 1, DbMergeDatabase()).isOk()) n = it.getCount();
    // The iterator is released here because only its count was wanted.
    it.empty();
    return n;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
}

// Works in two passes: the first counts the terms to size the array, the second fills it. The loop
// stops at the counted number, so it cannot run past the array, and with fewer rows the remaining
// terms stay zeroed.
int pdmMergeReadFieldGeneral(pdmMergeFieldRecord* record) {
  const int n = pdmMergeCountFieldGeneralTerms(record);
  if (n == 0) return 0;
  auto* terms = mfldMergeAlloc<pdmMergeFieldGeneralTerm>(static_cast<size_t>(n));
  if (!terms) return PDM_MERGE_STS_NO_MEMORY;
  std::memset(terms, 0, static_cast<size_t>(n) * sizeof *terms);
  record->dataCount = n;
  record->data = terms;
  try {
    KdbRef<Field> field;
    if (Field::lookup(field, record->id, DbMergeDatabase()).isOk()) {
      KdbIter<FieldGeneral> it;
      KdbResult r = FieldGeneral::initIterator(it, FieldGeneralf_ti(field, 0), 1, DbMergeDatabase());
      KdbRef<FieldGeneral> row;
      for (int i = 0; r.isOk() && i < n; ++i) {
        r = it.next(row);
        if (!r.isOk()) break;
        pdmMergeFieldGeneralTerm& t = terms[i];
        KdbRef<Field> term = row->termField();
        t.termFieldId = term.isNull() ? 0 : term->id();
        t.functionType = row->termFunctionType();
        t.termId = row->termId();
        t.dataLength = row->fieldDataLength();
        // A negative length is treated as 0, so the term still gets a one-byte empty text.
        const int length = t.dataLength > 0 ? t.dataLength : 0;
        t.data = mfldMergeAlloc<char>(static_cast<size_t>(length) + 1);
        if (!t.data) return PDM_MERGE_STS_NO_MEMORY;
        std::memset(t.data, 0, static_cast<size_t>(length) + 1);
        // At most the given length is copied into a cleared block one byte longer, which keeps the
        // text terminated.
        std::strncpy(t.data, row->fieldData().c_str(), static_cast<size_t>(length));
      }
      it.empty();
    }
    DbLastSqlCode = 0;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return 0;
}

// Serves two definition types. A FEM field names its rows by a result id and the rows are counted;
// stored values use the field's own id, and nvar gives the number of records.
int pdmMergeReadFemValues(pdmMergeFieldRecord* record) {
  const bool fem = record->definitionType == kMfldDefnFem;
  auto* femRecord = fem ? static_cast<pdmMergeFieldFemRecord*>(record->data) : nullptr;
  int key = 0, entityType = 0, count = 0;
  if (fem) {
    // Null when the FEM reader was interrupted by an exception before it had allocated its record.
    if (!femRecord) return 0;
    // The element result wins when both ids are set. The entity type chosen here selects the
    // relation further down: 124 reads element rows, 123 node rows.
    if (femRecord->resultElemId > 0) {
      key = femRecord->resultElemId;
      entityType = 124;
      count = pdmMergeCountFemElemRows(key);
    } else {
      key = femRecord->resultNodeId;
      entityType = 123;
      count = pdmMergeCountFemNodeRows(key);
    }
  } else {
    key = record->id;
    entityType = record->entityType;
    count = record->nvar;
  }
  if (count <= 0) return 0;
  auto* values = mfldMergeAlloc<pdmMergeFemValueRecord>(static_cast<size_t>(count));
  if (!values) return PDM_MERGE_STS_NO_MEMORY;
  std::memset(values, 0, static_cast<size_t>(count) * sizeof *values);
  if (fem) {
    femRecord->valueCount = count;
    femRecord->values = values;
  } else {
    record->dataCount = count;
    record->data = values;
  }
  // A positive first variable means the stored values depend on a table. The companion takes the
  // same field id, so the table reader finds the table row of this very field.
  if (!fem && record->ivar[0] > 0) {
    auto* c = mfldMergeAlloc<pdmMergeFieldRecord>(1);
    if (!c) return PDM_MERGE_STS_NO_MEMORY;
    std::memset(c, 0, sizeof *c);
    c->id = record->id;
    c->fieldObject = record->fieldObject;
    c->extrapolationOption = record->extrapolationOption;
    for (int i = 0; i < 3; ++i) {
      c->ivar[i] = record->ivar[i];
      if (record->ivar[i] != 0) ++c->nvar;
    }
    c->definitionType = kMfldDefnTable;
    // Attached before the table is read, so that a failure there still leaves it reachable for
    // release.
    record->companion = c;
    if (int st = pdmMergeReadFieldTable(c)) return st;
  }
  const int perPoint = mDbFieldValueCount(record->fieldType);
  if (perPoint <= 0) return PDM_MERGE_STS_BAD_DATA_TYPE;
  // Without a companion table a record holds one point; with one, it holds a point for each x
  // value.
  int points = 1;
  if (record->companion) {
    const auto* t = static_cast<const pdmMergeFieldTableRecord*>(record->companion->data);
    if (t && t->xCount >= 1) points = t->xCount;
  }
  // With 2 records, 4 points and 3 values per point, a slice is 12 floats, the block 24, and the
  // second record starts at float 12.
  const size_t slice = static_cast<size_t>(points) * static_cast<size_t>(perPoint);
  float* block = mfldMergeAlloc<float>(static_cast<size_t>(count) * slice);
  if (!block) return PDM_MERGE_STS_NO_MEMORY;
  std::memset(block, 0, static_cast<size_t>(count) * slice * sizeof(float));
  for (int i = 0; i < count; ++i) values[i].values = block + static_cast<size_t>(i) * slice;
  if (entityType == 123) {
    // Init is needed even after a count, which left the cursor at its end.
    if (pdmMergeInitFemNodeRows(key) == 0)
      for (int i = 0; i < count; ++i) {
        const char* row = static_cast<const char*>(pdmMergeNextFemNodeRow(key));
        // A node row holds the key at 0, the node id at 4 and values from 8. A missing or shorter
        // row ends the loop, and the records left over keep zeros and valid value pointers.
        if (!row || mfldNodeRowBytes < 8) break;
        std::memcpy(&values[i].nodeId, row + 4, 4);
        mfldCopyRowValues(row, mfldNodeRowBytes, 8, slice, values[i].values);
      }
  } else if (entityType == 124) {
    if (pdmMergeInitFemElemRows(key) == 0)
      for (int i = 0; i < count; ++i) {
        const char* row = static_cast<const char*>(pdmMergeNextFemElemRow(key));
        // The element row's head is 20 bytes: key, sequence and element id as words, then face,
        // edge, node position and method as single bytes, then the node id.
        if (!row || mfldElemRowBytes < 20) break;
        pdmMergeFemValueRecord& v = values[i];
        v.method = static_cast<int8_t>(row[15]);
        std::memcpy(&v.sequence, row + 4, 4);
        std::memcpy(&v.elementId, row + 8, 4);
        // The bytes are widened as signed, so 0xFF becomes -1.
        v.face = static_cast<int8_t>(row[12]);
        v.edge = static_cast<int8_t>(row[13]);
        v.nodePosition = static_cast<int8_t>(row[14]);
        std::memcpy(&v.nodeId, row + 16, 4);
        mfldCopyRowValues(row, mfldElemRowBytes, 20, slice, v.values);
      }
  }
  return 0;
}

int pdmMergeReadFieldData(pdmMergeFieldRecord* record) {
  switch (record->definitionType) {
    case kMfldDefnFunction:
      return pdmMergeReadFieldFunction(record);
    case kMfldDefnTable:
      return pdmMergeReadFieldTable(record);
    case kMfldDefnFem:
      return pdmMergeReadFieldFem(record);
    case kMfldDefnStored:
      return pdmMergeReadFemValues(record);
    case kMfldDefnGeneral:
      return pdmMergeReadFieldGeneral(record);
    default:
      return 0;
  }
}

// ---- fields -------------------------------------------------------------------------------

void pdmMergeFreeField(pdmMergeFieldRecord* record) {
  if (!record) return;
  // The contents go first, because both the data pointer and the definition type needed to release
  // them lie in the record.
  mfldFreeFieldContents(record);
  if (record->companion) {
    mfldFreeFieldContents(record->companion);
    mfldMergeFree(record->companion);
  }
  mfldMergeFree(record);
}

int pdmMergeGetField(int id, pdmMergeFieldRecord** record) {
  *record = nullptr;
  if (!DbMergeDbOpen()) return PDM_MERGE_STS_NO_FIELD;
  pdmMergeFieldRecord* rec = nullptr;
  int sql = 0;
  try {
    KdbRef<Field> field;
    KdbResult r = Field::lookup(field, id, DbMergeDatabase());
    if (r.isOk()) {
      rec = mfldMergeAlloc<pdmMergeFieldRecord>(1);
      if (!rec) return PDM_MERGE_STS_NO_MEMORY;
      std::memset(rec, 0, sizeof *rec);
      rec->id = field->id();
      mfldCopyLimited(rec->name, sizeof rec->name, field->name().c_str());
      rec->fieldObject = field->fieldObject();
      rec->fieldType = field->fieldType();
      rec->entityType = field->entityType();
      rec->entityId = field->entityId();
      rec->extrapolationOption = field->extrapolationOption();
      rec->frameType = field->cidType();
      KdbRef<CoordinateFrame> frame = field->cid();
      // A missing frame is -1 here, unlike a missing group or term field, which is 0.
      rec->frameId = frame.isNull() ? -1 : frame->id();
      rec->nvar = field->nvar();
      rec->ivar[0] = field->ivar1();
      rec->ivar[1] = field->ivar2();
      rec->ivar[2] = field->ivar3();
      rec->spatialDynVar = field->spatialDynVar();
      rec->definitionType = field->fieldDefnType();
    }
    sql = r.SQLCode();
  } catch (...) {
    sql = DbCatchReturnZero();
  }
  DbLastSqlCode = sql;
  if (sql < 0) {
    // An exception can strike after the allocation, so the record may exist here; null is accepted
    // too.
    pdmMergeFreeField(rec);
    return DB_STS_MERGE_NO_RECORD;
  }
  if (!rec) return PDM_MERGE_STS_NO_FIELD;
  if (int st = pdmMergeReadFieldData(rec)) {
    pdmMergeFreeField(rec);
    return st;
  }
  *record = rec;
  return 0;
}

// Finds the id by name and then reads the field by id. The output is first written by
// pdmMergeGetField, so on the earlier returns it keeps its old value.
int pdmMergeGetFieldByName(const char* name, pdmMergeFieldRecord** record) {
  int id = -1, sql = 0;
  if (!DbMergeDbOpen()) return PDM_MERGE_STS_NO_FIELD;
  try {
    KdbRef<Field> field;
    KdbResult r = kdbLookupKey(field, Fieldname(name ? name : ""), DbMergeDatabase());
    if (r.isOk()) id = field->id();
    sql = r.SQLCode();
  } catch (...) {
    sql = DbCatchReturnZero();
  }
  DbLastSqlCode = sql;
  if (sql < 0) return DB_STS_MERGE_NO_RECORD;
  if (id == -1) return PDM_MERGE_STS_NO_FIELD;
  return pdmMergeGetField(id, record);
}

int pdmMergeCountFields() {
  if (!DbMergeDbOpen()) return 0;
  try {
    return Field::getCount(DbMergeDatabase());
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
}

namespace {}  // namespace

int pdmMergeMinFieldId() { return DbMergeExtremeId<Field, Fieldid>(false); }
int pdmMergeMaxFieldId() { return DbMergeExtremeId<Field, Fieldid>(true); }

int pdmMergeFirstField() {
  // Emptied before the open check, so an old walk is dropped even when no database is open.
  mfldFieldIter.empty();
  if (!DbMergeDbOpen()) return DB_STS_MERGE_NO_RECORD;
  try {
    KdbResult r = Field::initIterator(mfldFieldIter, Fieldid(), 0, DbMergeDatabase());
    DbLastSqlCode = r.SQLCode();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return DbLastSqlCode;
}

// Null means the end of the walk or a field that could not be read. The caller owns the record
// returned.
pdmMergeFieldRecord* pdmMergeNextField() {
  KdbRef<Field> field;
  if (!DbMergeWalkNext(mfldFieldIter, field)) return nullptr;
  pdmMergeFieldRecord* record = nullptr;
  if (pdmMergeGetField(field->id(), &record) != 0) return nullptr;
  return record;
}

int pdmMergeNextFieldName(char* name) {
  KdbRef<Field> field;
  if (!DbMergeWalkNext(mfldFieldIter, field)) return 1;
  // The caller's buffer must hold 32 characters, and a name that fills it has no terminator.
  mfldCopyLimited(name, 32, field->name().c_str());
  return 0;
}
