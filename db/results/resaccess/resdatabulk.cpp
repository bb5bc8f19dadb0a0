/*
 * Collects single result entries in memory, stores them as rows of parallel arrays, and reads and
 * sorts such rows. The add functions append to a buffer per result case, type and class;
 * GetResultBuffer finds or creates it and writes out full buffers and those of other result cases.
 * What remains is written by resultsDataBulkIO, which has to run before a read, because
 * DbBulkGetResData looks only at the database. The buffer list is shared by all callers without a
 * lock. DbSortResData puts the arrays of a read into entity order.
 */
#include "db/results/resaccess/resdatabulk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "db/pref/dbaccess.h"
#include "db/results/resaccess/sumresinfo.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "platform/kdb/kdb_numberview.h"
#include "utilities/memory/mem.h"

// The content of one future row. Index k in each array belongs to the same entry; values are
// packed by the width of the class, so the room for six per entry is used up only by tensors.
// Arrays that the class does not carry hold no meaningful data.
struct ResultBuffer {
  int resultCase;
  int resultType;
  int resultClass;
  int count;
  std::int32_t ids[RESULTS_BULK_ROW_ENTRIES];
  std::int16_t layerIds[RESULTS_BULK_ROW_ENTRIES];
  std::int16_t positionIds[RESULTS_BULK_ROW_ENTRIES];
  std::int32_t cids[RESULTS_BULK_ROW_ENTRIES];
  std::int8_t cidTypes[RESULTS_BULK_ROW_ENTRIES];
  float values[RESULTS_BULK_ROW_ENTRIES * 6];
  ResultBuffer* previous;
  ResultBuffer* next;
};

namespace {

ResultBuffer* rdbHead = nullptr;
// The buffer that took the last entry. Every buffer in the list belongs to
// one result case, so while it has room it is what the walk would answer for
// its triple.
ResultBuffer* rdbLast = nullptr;

// True for the element classes 11, 13 and 16, false for the nodal 21, 23 and 26. Both tests must
// agree with the conditions in rdbAdd, or a flush would store arrays that were never filled.
bool rdbHasPositions(int resultClass) { return resultClass <= 20; }
bool rdbHasFrames(int resultClass) { return resultClass != 11 && resultClass != 21; }

// Takes the buffer out of the list and frees it together with any entries still in it, so callers
// flush first.
void rdbUnlink(ResultBuffer* b) {
  if (b->previous) b->previous->next = b->next;
  if (b->next) b->next->previous = b->previous;
  if (rdbHead == b) rdbHead = b->next;
  // Without this, rdbBufferFor would go on to read the freed buffer.
  if (rdbLast == b) rdbLast = nullptr;
  MEM_FREE(MEM_APPL_DB, b);
}

// Sets a number array of the unwritten row to count elements.
template <class T>
KdbResult rdbSetArray(KdbRef<ResultsDataBulk>& row, const Attribute& a, const T* from, int count) {
  // The stored number kind follows from T, so the element types of ResultBuffer decide the format
  // of the row.
  return row.setNumbers(a, count, from, kdbNumberKind<T>());
}

// The stored elements of a number array of the row, in place; false when the
// array cannot be read.
template <class T>
bool rdbView(const KdbRef<ResultsDataBulk>& row, const Attribute& a, const char*& data, int& n) {
  const void* p = nullptr;
  std::size_t bytes = 0;
  if (!kdbViewNumbers(row, a, p, bytes).isOk()) return false;
  data = static_cast<const char*>(p);
  // The length comes back in bytes: 12 bytes of 16-bit numbers are 6 elements.
  n = static_cast<int>(bytes / sizeof(T));
  return true;
}

// Copying the bytes allows reading an element at any address; a cast pointer would need the array
// to be aligned for T.
template <class T>
T rdbAt(const char* bytes, int i) {
  T v;
  std::memcpy(&v, bytes + static_cast<size_t>(i) * sizeof(T), sizeof(T));
  return v;
}

// Filter of ascending ids with a cursor on the last match.
class RdbFilter {
 public:
  // A null filter and an empty one both become null here, which lets every id pass.
  explicit RdbFilter(const DbIdArray* f) : f_(f && f->count > 0 ? f : nullptr) {}
  bool passes(int id) {
    if (!f_) return true;
    const int* ids = f_->ids;
    const int n = f_->count;
    // Neighbouring entries often share an id, for example several positions of one element, so the
    // last match is tried first.
    if (hasMatch_ && id == ids[at_]) return true;
    // For input in ascending order the next match is the following filter id; before any match
    // that is the first one.
    const int following = hasMatch_ ? at_ + 1 : 0;
    if (following < n && id == ids[following]) {
      at_ = following;
      hasMatch_ = true;
      return true;
    }
    if (id < ids[0] || id > ids[n - 1]) return false;
    // An id between two neighbouring filter ids cannot be in the list. With 2, 5, 9 and the cursor
    // on 5, id 7 is rejected here without a search.
    if (hasMatch_ && id > ids[at_] && following < n && id < ids[following]) return false;
    const int* from = ids;
    const int* to = ids + n;
    // The cursor halves off the range: a larger id is searched from the cursor on, a smaller one
    // before it.
    if (hasMatch_) {
      if (id > ids[at_])
        from = ids + at_;
      else
        to = ids + at_;
    }
    const int* hit = std::lower_bound(from, to, id);
    // A miss leaves the cursor where it was, so the shortcuts still work for the next id.
    if (hit == to || *hit != id) return false;
    at_ = static_cast<int>(hit - ids);
    hasMatch_ = true;
    return true;
  }

 private:
  const DbIdArray* f_;
  int at_ = 0;
  bool hasMatch_ = false;
};

// One stored row's arrays, in place (optional arrays null when the row has
// none).
struct RdbRow {
  int n = 0;
  const char* ids = nullptr;
  const char* layers = nullptr;
  const char* positions = nullptr;
  const char* cids = nullptr;
  const char* cidTypes = nullptr;
  const char* values = nullptr;
};

// The reader's state across rows: entries are stored while there is room and
// counted in every case.
struct RdbGather {
  RdbFilter filter;
  bool filtered;
  ResDataArrays* out;
  int room;
  int stored;
  int found;
};

// Gathers the row's entries at the layer that pass the filter; W values per
// entry (0: w, known at run time only).
template <int W>
void rdbGatherRow(RdbGather& g, const RdbRow& v, int layerId, int w) {
  // With W fixed by the template the copy size is a constant; W 0 falls back to the width measured
  // for the row.
  const int per = W > 0 ? W : w;
  ResDataArrays* out = g.out;
  // An optional array is filled only when the row has it and the caller supplied it; otherwise the
  // caller's array stays as it is. The frame types depend on the row's cids because the reader
  // keeps or drops the two together.
  int* positions = v.positions ? out->elementPositionIds : nullptr;
  int* cids = v.cids ? out->cids : nullptr;
  int* cidTypes = v.cids ? out->cidTypes : nullptr;
  for (int i = 0; i < v.n; ++i) {
    // Tested before the filter, so entries of other layers do not move its cursor.
    if (rdbAt<std::int16_t>(v.layers, i) != layerId) continue;
    const int id = rdbAt<std::int32_t>(v.ids, i);
    if (g.filtered && !g.filter.passes(id)) continue;
    // Counted before the test for room, so found gives the full number of matches even when the
    // arrays are too small.
    ++g.found;
    if (g.stored >= g.room) continue;
    const int k = g.stored++;
    out->ids[k] = id;
    if (positions) positions[k] = rdbAt<std::int16_t>(v.positions, i);
    if (cids) cids[k] = rdbAt<std::int32_t>(v.cids, i);
    if (cidTypes) cidTypes[k] = rdbAt<std::int8_t>(v.cidTypes, i);
    // The row is read at i and the output written at k, which differ once an entry was skipped.
    // With three values, row entry 2 starts at float 6.
    if (per > 0)
      std::memcpy(out->values + static_cast<size_t>(k) * per, v.values + sizeof(float) * i * per,
                  sizeof(float) * (W > 0 ? W : per));
  }
}

template <class T>
void rdbPermute(T* data, const int* permutation, int n, int* scratch) {
  // The optional arrays may be null and are then left out.
  if (!data) return;
  // permutation[i] is the old index of the entry that belongs at i. The copy is needed because
  // writing in place would overwrite entries still to be read.
  for (int i = 0; i < n; ++i) scratch[i] = data[permutation[i]];
  for (int i = 0; i < n; ++i) data[i] = static_cast<T>(scratch[i]);
}

// The buffer that takes the next entry of the triple, or null.
inline ResultBuffer* rdbBufferFor(int resultType, int resultCase, int resultClass) {
  ResultBuffer* b = rdbLast;
  // Consecutive entries mostly go to the same triple, so this saves the walk through the list. A
  // full buffer must not be returned here; GetResultBuffer writes it out first.
  if (b && b->resultCase == resultCase && b->resultType == resultType && b->resultClass == resultClass &&
      b->count < RESULTS_BULK_ROW_ENTRIES)
    return b;
  b = GetResultBuffer(resultCase, resultType, resultClass);
  // A null result is stored too, so the next entry searches the list again.
  rdbLast = b;
  return b;
}

// Adds an entry of class K to the buffer of its triple; -1 without a buffer.
// Fields the class does not carry are left unset.
template <int K>
int rdbAdd(int resultType, int resultCase, std::int16_t layerId, std::int16_t positionId, int id, int cid,
           std::int8_t cidType, const float* values) {
  // May write other buffers to the database before it returns, so adding an entry can fail on a
  // database error as well as on memory.
  ResultBuffer* b = rdbBufferFor(resultType, resultCase, K);
  if (!b) return -1;
  const int k = b->count;
  b->ids[k] = id;
  b->layerIds[k] = layerId;
  if constexpr (K <= 20) b->positionIds[k] = positionId;
  if constexpr (K != 11 && K != 21) {
    b->cids[k] = cid;
    b->cidTypes[k] = cidType;
  }
  // Must match ResultClassComponents, which the flush uses to compute how many floats to store.
  // For a vector class, entry 4 takes floats 12 to 14.
  constexpr int w = K == 11 || K == 21 ? 1 : K == 13 || K == 23 ? 3 : 6;
  std::memcpy(b->values + static_cast<size_t>(k) * w, values, sizeof(float) * w);
  // Raised last, once the entry is complete.
  b->count = k + 1;
  return 0;
}

}  // namespace

int ResultClassComponents(int resultClass) {
  if (resultClass == 11 || resultClass == 21) return 1;
  if (resultClass == 13 || resultClass == 23) return 3;
  return 6;
}

// One walk both finds the buffer and clears out those of other result cases, which keeps the list
// to a single result case. Adding results case by case is therefore cheap, while switching back
// and forth writes many small rows.
ResultBuffer* GetResultBuffer(int resultCaseId, int resultTypeId, int resultClass) {
  ResultBuffer* b = rdbHead;
  while (b) {
    // Read before rdbUnlink can free b.
    ResultBuffer* following = b->next;
    if (b->resultCase == resultCaseId) {
      if (b->resultType == resultTypeId && b->resultClass == resultClass) {
        if (b->count >= RESULTS_BULK_ROW_ENTRIES) {
          // On failure the buffer keeps its count and stays in the list, so its entries are not
          // lost and a later call can try again.
          if (ResultsDataBulkFlushBuffer(b) != 0) return nullptr;
          b->count = 0;
        }
        return b;
      }
    } else {
      // An empty buffer is dropped without writing a row.
      if (b->count > 0 && ResultsDataBulkFlushBuffer(b) != 0) return nullptr;
      rdbUnlink(b);
    }
    b = following;
  }
  // The block is not cleared; the header fields are set below and the arrays count only up to
  // count.
  b = static_cast<ResultBuffer*>(MEM_ALLOC(MEM_APPL_DB, sizeof(ResultBuffer)));
  if (!b) {
    std::fputs("Error in memory allocation. GetResultBuffer\n", stderr);
    return nullptr;
  }
  b->resultCase = resultCaseId;
  b->resultType = resultTypeId;
  b->resultClass = resultClass;
  b->count = 0;
  b->previous = nullptr;
  b->next = rdbHead;
  if (rdbHead) rdbHead->previous = b;
  rdbHead = b;
  return b;
}

// The value is narrowed to float, the stored type. Position and frame are passed as 0 and ignored,
// since class 21 carries neither.
int ResultsDataBulkAddNodalScalar(int resultTypeId, int resultCaseId, std::int16_t layerId, int nodeId, double value) {
  const float v = static_cast<float>(value);
  return rdbAdd<21>(resultTypeId, resultCaseId, layerId, 0, nodeId, 0, 0, &v);
}

// Class 11 keeps the position but has no frame, so the two zeros are not stored.
int ResultsDataBulkAddElemScalar(int resultTypeId, int resultCaseId, std::int16_t layerId, std::int16_t positionId,
                                 int elementId, double value) {
  const float v = static_cast<float>(value);
  return rdbAdd<11>(resultTypeId, resultCaseId, layerId, positionId, elementId, 0, 0, &v);
}

// Class 23 stores a frame and its type per entry, but no position.
int ResultsDataBulkAddNodalVector(int resultTypeId, int resultCaseId, std::int16_t layerId, int nodeId, int cid,
                                  std::int8_t cidType, const float values[3]) {
  return rdbAdd<23>(resultTypeId, resultCaseId, layerId, 0, nodeId, cid, cidType, values);
}

int ResultsDataBulkAddElemVector(int resultTypeId, int resultCaseId, std::int16_t layerId, std::int16_t positionId,
                                 int elementId, int cid, std::int8_t cidType, const float values[3]) {
  return rdbAdd<13>(resultTypeId, resultCaseId, layerId, positionId, elementId, cid, cidType, values);
}

int ResultsDataBulkAddNodalTensor(int resultTypeId, int resultCaseId, std::int16_t layerId, int nodeId, int cid,
                                  std::int8_t cidType, const float values[6]) {
  return rdbAdd<26>(resultTypeId, resultCaseId, layerId, 0, nodeId, cid, cidType, values);
}

// Class 16 uses every array of the buffer; the six floats are copied, so the caller may reuse its
// array at once.
int ResultsDataBulkAddElemTensor(int resultTypeId, int resultCaseId, std::int16_t layerId, std::int16_t positionId,
                                 int elementId, int cid, std::int8_t cidType, const float values[6]) {
  return rdbAdd<16>(resultTypeId, resultCaseId, layerId, positionId, elementId, cid, cidType, values);
}

// Writes the buffer as one row but does not reset count or free it. The caller has to do one or
// the other after success, or the same entries would be written again.
int ResultsDataBulkFlushBuffer(ResultBuffer* b) {
  // The summary entry comes first; if it fails, no row is written.
  if (int st = SumResInfoInsert(b->resultType, b->resultCase, b->resultClass)) return st;
  int sql = 0;
  try {
    KdbRef<SubCase> sc;
    KdbRef<ResultType> type;
    // The row refers to both records, so they must exist before it is created.
    KdbResult r = SubCase::lookup(sc, b->resultCase);
    if (r.isOk()) r = ResultType::lookup(type, b->resultType);
    KdbRef<ResultsDataBulk> row;
    if (r.isOk()) r = Db::m_current->insertDeferred(row, ResultsDataBulk::entity);
    if (r.isOk()) r = row->set_resultCase(sc);
    if (r.isOk()) r = row->set_resultType(type);
    if (r.isOk()) r = row->set_resultClass(static_cast<std::int16_t>(b->resultClass));
    const int n = b->count;
    // The row with its arrays is written by one statement.
    if (r.isOk()) r = rdbSetArray(row, ResultsDataBulk::a_ids, b->ids, n);
    if (r.isOk()) r = rdbSetArray(row, ResultsDataBulk::a_layerPositionIds, b->layerIds, n);
    // Classes without positions or frames get no such arrays, and the reader then sees those as
    // missing.
    if (r.isOk() && rdbHasPositions(b->resultClass))
      r = rdbSetArray(row, ResultsDataBulk::a_elementPositionIds, b->positionIds, n);
    if (r.isOk() && rdbHasFrames(b->resultClass)) {
      r = rdbSetArray(row, ResultsDataBulk::a_cids, b->cids, n);
      if (r.isOk()) r = rdbSetArray(row, ResultsDataBulk::a_cidTypes, b->cidTypes, n);
    }
    // The length depends on the class: 100 entries of class 13 store 300 floats.
    if (r.isOk()) r = rdbSetArray(row, ResultsDataBulk::a_values, b->values, n * ResultClassComponents(b->resultClass));
    if (r.isOk()) r = row.update();
    sql = r.SQLCode();
    // A failure without an SQL code would look like success below, so it is given a negative code.
    if (!r.isOk() && sql == 0) sql = -1;
  } catch (const DbFatalError&) {
    // Passed on to the caller, because the catch-all below would otherwise absorb it.
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  DbLastSqlCode = sql;
  if (sql == 0) return 0;
  if (sql == DB_SQL_DUPLICATE) return DB_STS_DUPLICATE;
  // Positive codes end up here as well, so unlike DbAccessStatus this function treats them as an
  // abort.
  DbReportSqlError(__FILE__, __LINE__, "DbAbort during insert - results_data_bulk", sql);
  DbSetAbortPending();
  return DB_STS_ABORT;
}

// Writes and frees buffers from the head until the list is empty. On a failure the buffer
// concerned and those after it stay in the list, so a later call continues there.
int resultsDataBulkIO() {
  while (rdbHead) {
    ResultBuffer* b = rdbHead;
    if (b->count > 0) {
      if (int st = ResultsDataBulkFlushBuffer(b)) return st;
    }
    rdbUnlink(b);
  }
  return 0;
}

// Returns 0 whatever the flush gives; callers that need the status use resultsDataBulkIO.
int DbFlushResultsDataBulk() {
  resultsDataBulkIO();
  return 0;
}

int DbBulkGetResData(const DbIdArray* filter, int resultCaseId, int resultTypeId, int resultClass, int layerId,
                     int capacity, int* found, ResDataArrays* out) {
  *found = 0;
  if (capacity == 0) return DB_STS_RESULTS_NO_ROOM;
  // A negative capacity means counting only: the room is 0 and nothing is stored. out may still be
  // read for its pointers, so it must not be null.
  RdbGather g{RdbFilter(filter), filter && filter->count > 0, out, capacity < 0 ? 0 : capacity, 0, 0};
  try {
    KdbRef<SubCase> sc;
    KdbRef<ResultType> type;
    KdbResult r = SubCase::lookup(sc, resultCaseId);
    if (r.isOk()) r = ResultType::lookup(type, resultTypeId);
    BaseIter it;
    if (r.isOk()) {
      // The key covers result case and type only, so the class is compared row by row in the loop.
      ResultsDataBulkrc_rt key(sc, type);
      r = Db::m_current->partialLookup(it, key, 2);
    }
    KdbRef<ResultsDataBulk> row;
    while (r.isOk()) {
      r = it.next(row);
      if (!r.isOk() || row.isNull()) break;
      // Rows of one result type may hold several classes, in any order.
      if (row->resultClass() != resultClass) continue;
      RdbRow v;
      int nl = 0, np = 0, nc = 0, nt = 0, nv = 0;
      // Without ids or layers no entry of the row can be matched, so the row is skipped.
      if (!rdbView<std::int32_t>(row, ResultsDataBulk::a_ids, v.ids, v.n) ||
          !rdbView<std::int16_t>(row, ResultsDataBulk::a_layerPositionIds, v.layers, nl))
        continue;
      // Positions count only when there is one for each id; otherwise they are treated as missing,
      // which keeps the index within the array.
      if (!(rdbView<std::int16_t>(row, ResultsDataBulk::a_elementPositionIds, v.positions, np) && np == v.n))
        v.positions = nullptr;
      if (!(rdbView<std::int32_t>(row, ResultsDataBulk::a_cids, v.cids, nc) && nc == v.n &&
            rdbView<std::int8_t>(row, ResultsDataBulk::a_cidTypes, v.cidTypes, nt) && nt == v.n)) {
        // Frame id and frame type are meaningful only as a pair, so one missing or of a different
        // length drops both.
        v.cids = nullptr;
        v.cidTypes = nullptr;
      }
      if (!rdbView<float>(row, ResultsDataBulk::a_values, v.values, nv)) nv = 0;
      // The width comes from the lengths and not from the class: 300 floats for 100 ids are 3 per
      // entry. It has to be computed before v.n is reduced below.
      const int w = v.n > 0 ? nv / v.n : 0;
      // Entries without a layer are cut off, since the gathering reads a layer for each index.
      v.n = std::min(v.n, nl);
      switch (w) {
        case 1:
          rdbGatherRow<1>(g, v, layerId, w);
          break;
        case 3:
          rdbGatherRow<3>(g, v, layerId, w);
          break;
        case 6:
          rdbGatherRow<6>(g, v, layerId, w);
          break;
        default:
          // Takes any other width, including 0, where ids are gathered but no values are copied.
          rdbGatherRow<0>(g, v, layerId, w);
          break;
      }
    }
    it.empty();
    DbLastSqlCode = r.SQLCode();
  } catch (const DbFatalError&) {
    *found = g.found;
    // The count reached so far is handed over before the exception goes on.
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  *found = g.found;
  // With capacity 10 and 25 matches, 10 entries are stored, found is 25 and this status asks for a
  // larger buffer. A counting call gets it in every case, even when found is 0.
  return capacity < 0 || g.found > g.stored ? DB_STS_RESULTS_MORE_ENTRIES : 0;
}

int DbBulkGetAllResData(int resultCaseId, int resultTypeId, int resultClass, int layerId, int capacity, int* found,
                        ResDataArrays* out) {
  return DbBulkGetResData(nullptr, resultCaseId, resultTypeId, resultClass, layerId, capacity, found, out);
}

// Sorts an index array first and then applies it to each data array, so the arrays stay parallel.
// perEntry is the number of floats per entry in values.
int DbSortResData(ResDataArrays* data, int n, int perEntry) {
  if (n < 1) return 0;
  // A first id below -1 counts as unsorted and leads to the full sort, even if the ids ascend.
  bool sorted = data->ids[0] >= -1;
  for (int i = 1; sorted && i < n; ++i) sorted = data->ids[i - 1] <= data->ids[i];
  if (sorted) return 0;
  int* permutation = static_cast<int*>(MEM_ALLOC(MEM_APPL_DB, sizeof(int) * n));
  if (!permutation) return DB_STS_RESULTS_SORT_NO_MEMORY;
  for (int i = 0; i < n; ++i) permutation[i] = i;
  // Entries equal in entity and element position keep their order.
  const int* ids = data->ids;
  // Positions break ties between equal ids: (7,2), (3,1), (7,1) become (3,1), (7,1), (7,2).
  if (const int* positions = data->elementPositionIds)
    std::stable_sort(permutation, permutation + n, [ids, positions](int i, int j) {
      return ids[i] != ids[j] ? ids[i] < ids[j] : positions[i] < positions[j];
    });
  else
    std::stable_sort(permutation, permutation + n, [ids](int i, int j) { return ids[i] < ids[j]; });
  int* scratch = static_cast<int*>(MEM_ALLOC(MEM_APPL_DB, sizeof(int) * n));
  if (!scratch) {
    // No data array has been moved yet, so they still belong together.
    MEM_FREE(MEM_APPL_DB, permutation);
    return DB_STS_RESULTS_SORT_NO_MEMORY;
  }
  rdbPermute(data->ids, permutation, n, scratch);
  rdbPermute(data->elementPositionIds, permutation, n, scratch);
  rdbPermute(data->cids, permutation, n, scratch);
  rdbPermute(data->cidTypes, permutation, n, scratch);
  MEM_FREE(MEM_APPL_DB, scratch);
  // Has to come last, because it overwrites the permutation that the other arrays need.
  const int st = SortInPlaceByIndexDestroy(n, permutation, static_cast<int>(sizeof(float)) * perEntry, data->values);
  MEM_FREE(MEM_APPL_DB, permutation);
  return st;
}

// Expects each index from 0 to n - 1 once, with permutation[i] naming the record that belongs at
// i. Works by swaps with scratch space for a single record, so large records need no second array.
int SortInPlaceByIndexDestroy(int n, int* permutation, int recordSize, void* records) {
  char* scratch = static_cast<char*>(MEM_ALLOC(MEM_APPL_APP, static_cast<unsigned>(recordSize)));
  if (!scratch) return DB_STS_RESULTS_SORT_SCRATCH;
  char* r = static_cast<char*>(records);
  const size_t s = static_cast<size_t>(recordSize);
  for (int i = 0; i < n; ++i) {
    // For records A, B, C and permutation 2, 0, 1, step 0 swaps A and C. Step 1 wants record 0,
    // which now lies at 2, and swaps B with it, giving C, A, B.
    int a = permutation[i];
    if (a == i) continue;
    // A record below i has already moved to where the permutation sent it.
    while (a < i) a = permutation[a];
    // Records where the displaced record went, so later steps can follow the chain; this is what
    // uses up the permutation.
    permutation[i] = a;
    std::memcpy(scratch, r + s * i, s);
    std::memcpy(r + s * i, r + s * a, s);
    std::memcpy(r + s * a, scratch, s);
  }
  MEM_FREE(MEM_APPL_APP, scratch);
  return 0;
}
