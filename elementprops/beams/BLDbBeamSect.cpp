/*
 * Stores, finds, replaces and reads beam section records, keyed by integer id through the
 * relation's first index. A record is a fixed header with names, value count and value size,
 * followed by count times size bytes of values. Standard and outline-defined sections both divide
 * those values into 8-byte slots. Searches by name step through the records with one walk shared
 * by the whole process, so such a search discards a walk in progress.
 */
#include "elementprops/beams/BLDbBeamSect.h"

#include <cstdint>
#include <cstring>

#include "db/fa/beamsect/dbbeamsect.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int kBlSectMemApp = 28;
// Four bytes of kind followed by four bytes holding a real or an integer.
constexpr int kBlSectSlotBytes = 8;

// The one walk of the process: the record it stands on and its id.
struct BlSectWalk {
  // The record the next call hands out; null when the walk is over or was never started.
  void* current = nullptr;
  int32_t currentId = 0;
  // Access mode given at the start, reused for each later record's address.
  int mode = 0;
};
BlSectWalk blSectWalk;

// Null when the relation is not there, which callers have to test.
BTreeIndex* blSectIdIndex() {
  Relation* rel = dbRel(DB_REL_BEAM_SECTION);
  return rel ? &rel->index[0] : nullptr;
}

int blSectAddress(const unsigned char* data, int mode, void** address) {
  RecordKey rk;
  // Copied out because a byte buffer need not be aligned for a RecordKey.
  std::memcpy(&rk, data, sizeof rk);
  return DbBeamSectionAddress(rk, mode == 0 ? 0 : 1, address);
}

const DbBeamSectionRecord* blSectHeader(const void* record) { return static_cast<const DbBeamSectionRecord*>(record); }

// Copies a name into a 33-byte field: at most 32 characters, zero filled.
void blSectPutName(char* field, const char* name) {
  std::memset(field, 0, BL_SECT_NAME_BYTES);
  // Copying one byte less than the field leaves its last zero in place; a null name leaves the
  // field all zero.
  if (name) std::strncpy(field, name, BL_SECT_NAME_BYTES - 1);
}

// Copies at most 32 characters of a stored name and terminates them.
void blSectGetName(char* out, const char* field) {
  // The bounded length keeps the read inside the field even if no zero is stored; out needs room
  // for 33 bytes.
  const size_t n = strnlen(field, BL_SECT_NAME_BYTES - 1);
  std::memcpy(out, field, n);
  out[n] = '\0';
}

bool blSectNameIs(const DbBeamSectionRecord* r, const char* name) {
  return std::strncmp(r->name, name ? name : "", BL_SECT_NAME_BYTES) == 0;
}

int64_t blSectValueBytes(int count, int size) {
  if (count <= 0 || size <= 0) return 0;
  // Widened before multiplying: 70000 x 70000 is 4900000000, which an int cannot hold.
  return static_cast<int64_t>(count) * size;
}

// Writes everything but the id. With null values the value area stays as the insert delivered it.
void blSectFill(void* record, const char* typeName, const char* name, int count, int size, const void* values) {
  auto* r = static_cast<DbBeamSectionRecord*>(record);
  blSectPutName(r->typeName, typeName);
  blSectPutName(r->name, name);
  r->valueCount = count;
  r->valueSize = size;
  const int64_t bytes = blSectValueBytes(count, size);
  if (bytes > 0 && values)
    std::memcpy(static_cast<char*>(record) + DB_BEAM_SECTION_FIXED_BYTES, values, static_cast<size_t>(bytes));
}

int blSectRecordBytes(int count, int size, int* bytes) {
  const int64_t total = blSectValueBytes(count, size) + DB_BEAM_SECTION_FIXED_BYTES;
  // The total has to fit the int that the insert takes as its record length.
  if (count < 0 || size < 0 || total > INT32_MAX) return BL_STS_BAD_RECORD;
  *bytes = static_cast<int>(total);
  return 0;
}

// Walks from the start to the first record bearing the name; null if none.
int blSectFindName(const char* name, const DbBeamSectionRecord** found) {
  *found = nullptr;
  if (int st = BLBeamSectionWalkFirst(0)) return st;
  while (void* rec = BLBeamSectionWalkNext()) {
    if (blSectNameIs(blSectHeader(rec), name)) {
      *found = blSectHeader(rec);
      return 0;
    }
  }
  // An unknown name is not an error here: the status is 0 and found stays null, so callers test
  // both.
  return 0;
}

// Packs (kind, real or field id) pairs into a scratch buffer.
void* blSectPackPairs(int count, const int* kinds, const float* reals, const int* fieldIds) {
  // Null also stands for failed memory; callers tell the two apart by the count.
  if (count <= 0) return nullptr;
  auto* pairs = static_cast<int32_t*>(
      MemAlloc(kBlSectMemApp, static_cast<unsigned>(count) * kBlSectSlotBytes, __FILE__, __LINE__));
  if (!pairs) return nullptr;
  for (int i = 0; i < count; ++i) {
    pairs[2 * i] = kinds[i];
    // A real keeps its bit pattern in the integer word. Pair i fills words 2i and 2i + 1, and a
    // missing fieldIds array gives 0.
    if (kinds[i] == BL_DIM_KIND_REAL)
      std::memcpy(&pairs[2 * i + 1], &reals[i], 4);
    else
      pairs[2 * i + 1] = fieldIds ? fieldIds[i] : 0;
  }
  return pairs;
}

// The record of an id for reading.
int blSectRead(int id, const DbBeamSectionRecord** record) {
  // The result points at the stored record itself, not at a copy.
  void* address = nullptr;
  if (int st = BLBeamSectionFetch(id, &address, 0)) return st;
  *record = blSectHeader(address);
  return 0;
}

const unsigned char* blSectValues(const DbBeamSectionRecord* r) {
  return reinterpret_cast<const unsigned char*>(r) + DB_BEAM_SECTION_FIXED_BYTES;
}

// Second word of slot k of an outline-defined section.
int32_t blSectSlotInt(const DbBeamSectionRecord* r, int k) {
  int32_t v;
  // Slot 3 has its kind at byte 24 and its value at byte 28 of the value area.
  std::memcpy(&v, blSectValues(r) + static_cast<size_t>(k) * kBlSectSlotBytes + 4, 4);
  return v;
}
float blSectSlotReal(const DbBeamSectionRecord* r, int k) {
  float v;
  std::memcpy(&v, blSectValues(r) + static_cast<size_t>(k) * kBlSectSlotBytes + 4, 4);
  return v;
}

// An outline-defined record with slot `last` stored.
bool blSectHasSlot(const DbBeamSectionRecord* r, int64_t last) {
  // Slots count from 0, so testing the highest slot needed covers all lower ones. The 64-bit
  // argument lets computed slots beyond the int range be refused.
  return r->valueSize == kBlSectSlotBytes && last >= 0 && last < r->valueCount;
}

int blSectOutlineCounts(const DbBeamSectionRecord* r, int* points, int* loops) {
  if (!blSectHasSlot(r, 1)) return BL_STS_BAD_RECORD;
  *points = blSectSlotInt(r, 0);
  *loops = blSectSlotInt(r, 1);
  if (*points < 0 || *loops < 0) return BL_STS_BAD_RECORD;
  return 0;
}

// Slot of the table's row count, R = L + 6 + 2P.
int64_t blSectRowSlot(int points, int loops) {
  // Two counts, L loop sizes, four header reals and 2P coordinates come first. With P = 4 and L =
  // 1 the loop size is slot 2, the header 3 to 6, the coordinates 7 to 14 and the row count 15.
  return static_cast<int64_t>(loops) + 6 + 2 * static_cast<int64_t>(points);
}

}  // namespace

// ---- record level -------------------------------------------------------------------

int BLBeamSectionFetch(int id, void** address, int mode) {
  BTreeIndex* ix = blSectIdIndex();
  if (!ix || !address) return BL_STS_BAD_RECORD;
  const int32_t key = id;
  unsigned char data[32] = {};
  if (int st = bTreeFetch(ix, &key, data)) return st;
  return blSectAddress(data, mode, address);
}

int BLBeamSectionWalkFirst(int mode) {
  // Resetting first means a start that fails leaves an empty walk rather than the old one.
  blSectWalk = BlSectWalk{};
  blSectWalk.mode = mode;
  BTreeIndex* ix = blSectIdIndex();
  if (!ix) return 0;
  int32_t key = 0;
  unsigned char data[32] = {};
  // No first key (or no relation): the walk is empty.
  if (bTreeFirst(ix, &key, data) != 0) return 0;
  void* address = nullptr;
  if (int st = blSectAddress(data, mode, &address)) return st;
  blSectWalk.current = address;
  blSectWalk.currentId = key;
  return 0;
}

void* BLBeamSectionWalkNext() {
  void* result = blSectWalk.current;
  if (!result) return nullptr;
  // Cleared before the search, so a failed search or address lookup ends the walk after this
  // record.
  blSectWalk.current = nullptr;
  BTreeIndex* ix = blSectIdIndex();
  int32_t key = 0;
  unsigned char data[32] = {};
  // The successor is found by key, the next id above the current one, so gaps do not matter: after
  // 3 may come 7. It is looked up before the current record is handed out.
  if (ix && bTreeSearch(ix, BTREE_SEARCH_ABOVE, &blSectWalk.currentId, &key, data) == 0) {
    void* address = nullptr;
    if (blSectAddress(data, blSectWalk.mode, &address) == 0) {
      blSectWalk.current = address;
      blSectWalk.currentId = key;
    }
  }
  return result;
}

int BLBeamSectionInsert(const char* typeName, const char* name, int count, int size, const void* values, int* id) {
  int bytes = 0;
  // Checked before the counter moves, so a refused size uses up no id.
  if (int st = blSectRecordBytes(count, size, &bytes)) return st;
  BTreeIndex* ix = blSectIdIndex();
  if (!ix) return BL_STS_BAD_RECORD;
  // The counter may come from an earlier database: never below the largest id.
  int32_t largest = 0;
  int st = bTreeLast(ix, &largest, nullptr);
  // This status from the index means it holds no key yet, so numbering starts from the counter
  // alone.
  if (st == BL_STS_NO_SECTION) {
    largest = 0;
  } else if (st) {
    return st;
  }
  if (largest < 0) largest = 0;
  if (BLSectionIdCounter < largest) BLSectionIdCounter = largest;
  // With the counter at 2 and 9 as the largest stored id, the new id is 10. An insert that fails
  // afterwards still leaves the counter advanced.
  const int newId = ++BLSectionIdCounter;
  void* record = nullptr;
  if (int ist = DbBeamSectionInsert(newId, bytes, &record)) return ist;
  blSectFill(record, typeName, name, count, size, values);
  *id = newId;
  return 0;
}

int BLBeamSectionCreate(const char* typeName, const char* name, int count, int size, const void* values, int* id) {
  const DbBeamSectionRecord* found = nullptr;
  if (int st = blSectFindName(name, &found)) return st;
  // The name test lives here; BLBeamSectionInsert itself accepts a name that is already stored.
  if (found) return BL_STS_NAME_IN_USE;
  return BLBeamSectionInsert(typeName, name, count, size, values, id);
}

// Deletes the record and inserts a new one under the same id, so whatever refers to the section by
// id still finds it. Sizes, names and memory are dealt with before the delete, so a refusal there
// leaves the old section whole.
int BLBeamSectionReplace(const char* typeName, const char* currentName, const char* newName, int count, int size,
                         const void* values, int* id) {
  int bytes = 0;
  if (int st = blSectRecordBytes(count, size, &bytes)) return st;
  const DbBeamSectionRecord* found = nullptr;
  if (int st = blSectFindName(currentName, &found)) return st;
  if (!found || found->id == -1) return BL_STS_NO_SECTION;
  // Saved now because found points into the record deleted below.
  const int keptId = found->id;
  // An unchanged name skips this search, which would otherwise find the section itself and report
  // the name as taken.
  if (std::strncmp(currentName ? currentName : "", newName ? newName : "", BL_SECT_NAME_BYTES) != 0) {
    const DbBeamSectionRecord* other = nullptr;
    if (int st = blSectFindName(newName, &other)) return st;
    if (other) return BL_STS_NAME_IN_USE;
  }
  // The arguments may point into the record that is about to go.
  char type[BL_SECT_NAME_BYTES], name[BL_SECT_NAME_BYTES];
  blSectPutName(type, typeName);
  blSectPutName(name, newName);
  const int64_t valueBytes = blSectValueBytes(count, size);
  void* copy = nullptr;
  if (valueBytes > 0 && values) {
    copy = MemAlloc(kBlSectMemApp, static_cast<unsigned>(valueBytes), __FILE__, __LINE__);
    if (!copy) return DB_STS_HEAP_NO_MEMORY;
    std::memcpy(copy, values, static_cast<size_t>(valueBytes));
  }
  // The old record has to go first, since the new one takes its id.
  DbBeamSectionDelete(keptId);
  void* record = nullptr;
  int st = DbBeamSectionInsert(keptId, bytes, &record);
  if (st == 0) {
    blSectFill(record, type, name, count, size, copy);
    *id = keptId;
  }
  if (copy) MemFree(kBlSectMemApp, copy, __FILE__, __LINE__);
  return st;
}

// ---- standard sections -----------------------------------------------------------------

int BLCreateStdBeamSection(const char* typeName, const char* name, int count, const int* kinds, const float* reals,
                           const int* fieldIds, int* id) {
  if (count < 0) return BL_STS_BAD_RECORD;
  void* pairs = blSectPackPairs(count, kinds, reals, fieldIds);
  // Null pairs are normal for a count of 0 and mean failed memory otherwise.
  if (count > 0 && !pairs) return DB_STS_HEAP_NO_MEMORY;
  int st = BLBeamSectionCreate(typeName, name, count, kBlSectSlotBytes, pairs, id);
  // The scratch pairs can go whatever the outcome, because the values were copied into the record.
  if (pairs) MemFree(kBlSectMemApp, pairs, __FILE__, __LINE__);
  return st;
}

int BLModifyStdBeamSection(const char* typeName, const char* currentName, const char* newName, int count,
                           const int* kinds, const float* reals, const int* fieldIds, int* id) {
  if (count < 0) return BL_STS_BAD_RECORD;
  void* pairs = blSectPackPairs(count, kinds, reals, fieldIds);
  if (count > 0 && !pairs) return DB_STS_HEAP_NO_MEMORY;
  int st = BLBeamSectionReplace(typeName, currentName, newName, count, kBlSectSlotBytes, pairs, id);
  if (pairs) MemFree(kBlSectMemApp, pairs, __FILE__, __LINE__);
  return st;
}

int BLGetStdBeamSectionDims(int id, int count, int* kinds, float* reals, int* fieldIds) {
  const DbBeamSectionRecord* r = nullptr;
  if (int st = blSectRead(id, &r)) return st;
  if (r->valueSize != kBlSectSlotBytes) return BL_STS_BAD_RECORD;
  // Never past the stored pairs.
  const int n = count < r->valueCount ? count : r->valueCount;
  const unsigned char* v = blSectValues(r);
  for (int i = 0; i < n; ++i) {
    int32_t kind;
    std::memcpy(&kind, v + static_cast<size_t>(i) * kBlSectSlotBytes, 4);
    kinds[i] = kind;
    // Only one of reals[i] and fieldIds[i] is written, and kinds[i] tells which. Entries beyond
    // the stored pairs are not written at all.
    if (kind == BL_DIM_KIND_REAL)
      std::memcpy(&reals[i], v + static_cast<size_t>(i) * kBlSectSlotBytes + 4, 4);
    else
      std::memcpy(&fieldIds[i], v + static_cast<size_t>(i) * kBlSectSlotBytes + 4, 4);
  }
  return 0;
}

// ---- reads ---------------------------------------------------------------------------

int DbGetBeamSection(int id, char* typeName, char* name, int* valueCount, int* valueSize) {
  const DbBeamSectionRecord* r = nullptr;
  if (int st = blSectRead(id, &r)) return st;
  // Both name buffers need 33 bytes, for 32 characters and the closing zero.
  blSectGetName(typeName, r->typeName);
  blSectGetName(name, r->name);
  *valueCount = r->valueCount;
  *valueSize = r->valueSize;
  return 0;
}

int BLGetBeamSectionValueCount(int id, int* count) {
  const DbBeamSectionRecord* r = nullptr;
  if (int st = blSectRead(id, &r)) return st;
  *count = r->valueCount;
  return 0;
}

int BLGetBeamSectionValues(int id, void* buffer) {
  const DbBeamSectionRecord* r = nullptr;
  if (int st = blSectRead(id, &r)) return st;
  const int64_t bytes = blSectValueBytes(r->valueCount, r->valueSize);
  // The buffer must hold count times size bytes; DbGetBeamSection gives both numbers.
  if (bytes > 0) std::memcpy(buffer, blSectValues(r), static_cast<size_t>(bytes));
  return 0;
}

// Hands out a pointer into the stored record, which stops being usable once the section is
// replaced. Such a pointer may be passed to BLBeamSectionReplace, which copies the values before
// deleting.
int BLGetBeamSectionRecord(int id, void** values) {
  const DbBeamSectionRecord* r = nullptr;
  if (int st = blSectRead(id, &r)) return st;
  *values = const_cast<unsigned char*>(blSectValues(r));
  return 0;
}

int BLGetBeamSectionIdByName(const char* name, int* id) {
  const DbBeamSectionRecord* found = nullptr;
  if (int st = blSectFindName(name, &found)) return st;
  if (!found) return BL_STS_NO_SECTION;
  *id = found->id;
  return 0;
}

int BLGetBeamSectionNameById(int id, char* name) {
  // Restarts the shared walk, so calling this while stepping with BLBeamSectionIterNext loses that
  // position.
  if (int st = BLBeamSectionWalkFirst(0)) return st;
  while (void* rec = BLBeamSectionWalkNext()) {
    if (blSectHeader(rec)->id == id) {
      std::memcpy(name, blSectHeader(rec)->name, BL_SECT_NAME_BYTES);
      return 0;
    }
  }
  return BL_STS_NO_SECTION;
}

// ---- walk --------------------------------------------------------------------------------

int BLBeamSectionIterStart() { return BLBeamSectionWalkFirst(0); }

int BLBeamSectionIterNext(int* id) {
  void* rec = BLBeamSectionWalkNext();
  if (!rec) return BL_STS_WALK_END;
  *id = blSectHeader(rec)->id;
  return 0;
}

// ---- outline-defined sections ----------------------------------------------------------------

int BLGetArbitrarySectionCounts(int id, int* pointCount, int* loopCount) {
  const DbBeamSectionRecord* r = nullptr;
  if (int st = blSectRead(id, &r)) return st;
  // Read into locals so that the outputs stay unchanged when the record is refused.
  int p = 0, l = 0;
  if (int st = blSectOutlineCounts(r, &p, &l)) return st;
  *pointCount = p;
  *loopCount = l;
  return 0;
}

int BLGetArbitrarySectionOutline(int id, float* coords, int* loopSizes, float* header) {
  const DbBeamSectionRecord* r = nullptr;
  if (int st = blSectRead(id, &r)) return st;
  int p = 0, l = 0;
  if (int st = blSectOutlineCounts(r, &p, &l)) return st;
  // Tests the last coordinate slot, which covers loop sizes and header too; for P = 4 and L = 1
  // that is slot 14.
  if (!blSectHasSlot(r, blSectRowSlot(p, l) - 1)) return BL_STS_BAD_RECORD;
  for (int i = 0; i < l; ++i) loopSizes[i] = blSectSlotInt(r, 2 + i);
  for (int i = 0; i < 4; ++i) header[i] = blSectSlotReal(r, l + 2 + i);
  // Coordinates are copied in stored order, two floats per point.
  for (int i = 0; i < 2 * p; ++i) coords[i] = blSectSlotReal(r, l + 6 + i);
  return 0;
}

int BLGetArbitrarySectionRowCount(int id, int* rowCount) {
  const DbBeamSectionRecord* r = nullptr;
  if (int st = blSectRead(id, &r)) return st;
  int p = 0, l = 0;
  if (int st = blSectOutlineCounts(r, &p, &l)) return st;
  const int64_t row = blSectRowSlot(p, l);
  // An outline may be stored without a table, so the row count's slot is tested separately from
  // the outline.
  if (!blSectHasSlot(r, row)) return BL_STS_BAD_RECORD;
  *rowCount = blSectSlotInt(r, static_cast<int>(row));
  return 0;
}

int BLGetArbitrarySectionTable(int id, float* a, float* b, float* const columns[9], int* last, float* closing) {
  const DbBeamSectionRecord* r = nullptr;
  if (int st = blSectRead(id, &r)) return st;
  int p = 0, l = 0;
  if (int st = blSectOutlineCounts(r, &p, &l)) return st;
  const int64_t row = blSectRowSlot(p, l);
  if (!blSectHasSlot(r, row)) return BL_STS_BAD_RECORD;
  const int n = blSectSlotInt(r, static_cast<int>(row));
  // The closing value sits in the highest slot, so this one test covers the table. With the row
  // count in slot 15 and n = 2, a and b are slots 16 and 17, the nine columns 18 to 35, the
  // integers 36 and 37, and the closing value 38.
  if (n < 0 || !blSectHasSlot(r, row + 3 + 10 * static_cast<int64_t>(n))) return BL_STS_BAD_RECORD;
  // Fits an int now, being below the stored slot count.
  const int R = static_cast<int>(row);
  *a = blSectSlotReal(r, R + 1);
  *b = blSectSlotReal(r, R + 2);
  // The table is stored column after column, so value i of column c lies c * n + i slots past the
  // first.
  for (int c = 0; c < 9; ++c)
    for (int i = 0; i < n; ++i) columns[c][i] = blSectSlotReal(r, R + 3 + c * n + i);
  for (int i = 0; i < n; ++i) last[i] = blSectSlotInt(r, R + 3 + 9 * n + i);
  *closing = blSectSlotReal(r, R + 3 + 10 * n);
  return 0;
}

int BLGetPropArbyByIdCheck(int) { return 0; }
// Leaves both output pointers unwritten, so the 0 says nothing about what they hold.
int BLGetPropArbyByIdCheck(int, int, float*, int*) { return 0; }
int BLBeamNoOp(const char*, int, int, const float*, const int*, const float*, float*, int*, float*) { return 0; }
int BLBeamNoOp() { return 0; }
