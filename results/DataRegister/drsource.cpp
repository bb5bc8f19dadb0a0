/*
 * Supplies result values for a request of nodes or elements from four kinds of source: zero-filled
 * derived data, an element scalar table, database result rows, or an object built from a
 * descriptor. GetData fills a DrSourceData, and DrLoadDataObject turns that into the data object
 * matching its location. The database source resolves its stored names to ids first, then reads
 * rows into leased buffers, sorts them by entity id, packs them per node or element and converts
 * complex values. Those buffers go back to a shared idle list, so one read's storage serves the
 * next. Lookups between result names, ids and titles close the code.
 */
#include "results/DataRegister/drsource.h"

#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drdirect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <type_traits>

#include "db/fa/lc/dblcquery.h"
#include "db/fem/conn/dbconn.h"
#include "db/fem/node/dbnode.h"
#include "db/results/resaccess/globalvar.h"
#include "db/results/resaccess/resdatabulk.h"
#include "db/results/resaccess/respos.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resaccess/sumresinfo.h"
#include "db/results/resload/dbextfile.h"
#include "db/results/resload/dbsubcase.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drobject.h"
#include "results/DataRegister/drelemshape.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drsourcelist.h"
#include "db/util/dbheap.h"
#include "db/util/dbresdisp.h"
#include "results/DataRegister/drtypes.h"
#include "results/util/femindex.h"
#include "results/util/reslayer.h"
#include "sm/interface/smvalue.h"
#include "utilities/memory/mem.h"

namespace {

// A name slot holds 80 characters and a terminating zero.
constexpr int kNameSlot = 81;

// The request as a list of the wanted kind: itself, or a converted copy in
// holder.
const FEMEntityList* asKind(const FEMEntityList* request, int kind, std::unique_ptr<FEMEntityList>* holder) {
  // The returned pointer is borrowed: it is either the caller's own list or the one held by
  // holder, so both must outlive its use. It is null when the list of the wanted kind could not be
  // created, which the callers report as DR_STS_NO_MEMORY.
  if (request && request->kind == kind) return request;
  holder->reset(FEMEntityListNewOfKind(kind));
  if (*holder) (void)(*holder)->CopyOrFill(request);
  return holder->get();
}

std::vector<int> idsOf(const FEMEntityList* list) {
  std::vector<int> ids;
  if (!list) return ids;
  ids.reserve(static_cast<size_t>(list->Count()));
  FEMEntityListIter it;
  list->BeginIteration(&it);
  // A negative id ends the iteration. The sort afterwards matters because the ids serve as an
  // ascending read filter, and it is skipped when the list already comes out in order.
  for (int id = list->NextId(&it); id >= 0; id = list->NextId(&it)) ids.push_back(id);
  if (!std::is_sorted(ids.begin(), ids.end())) std::sort(ids.begin(), ids.end());
  return ids;
}

// The ids a read is filtered by: none when the request holds every entity
// of its kind (every row of the model's entities is then wanted), else the
// request's ids in ascending order. *wanted is the number of requested
// entities.
std::vector<int> filterIdsOf(const FEMEntityList* list, size_t* wanted) {
  const int n = list ? list->Count() : 0;
  *wanted = static_cast<size_t>(n);
  // Here Count() is the number of entities set and the count field the size of the whole kind. An
  // empty result therefore means "no filter", but it is also what an empty request gives, so
  // callers must test *wanted for zero before reading; otherwise a request for nothing would read
  // everything.
  if (n > 0 && n == list->count) return {};
  return idsOf(list);
}

// Row arrays lent to one read at a time and kept between reads, so that a
// request reads its rows into storage that earlier requests have already
// touched.
std::vector<std::unique_ptr<DrReadBuffers>>& drIdleRowBuffers() {
  static std::vector<std::unique_ptr<DrReadBuffers>> idle;
  return idle;
}

// Takes a buffer set from the idle list, or makes one when the list is empty, and puts it back on
// destruction, early returns included. Two leases alive at once hold different sets. The arrays
// come with the sizes and contents of an earlier read, so a user must size them or set rows to 0
// first.
class DrRowLease {
 public:
  DrRowLease() {
    auto& idle = drIdleRowBuffers();
    if (idle.empty()) {
      held_ = std::make_unique<DrReadBuffers>();
    } else {
      held_ = std::move(idle.back());
      idle.pop_back();
    }
  }
  // The id array goes back to the tracked allocator at once: only the
  // untracked arrays wait for the next read.
  ~DrRowLease() {
    held_->ids.Release();
    drIdleRowBuffers().push_back(std::move(held_));
  }
  // A copy would return the same buffer set to the idle list twice, so copying is ruled out.
  DrRowLease(const DrRowLease&) = delete;
  DrRowLease& operator=(const DrRowLease&) = delete;
  DrReadBuffers& operator*() const { return *held_; }
  DrReadBuffers* operator->() const { return held_.get(); }

 private:
  std::unique_ptr<DrReadBuffers> held_;
};

// The first n values of v for a data object: v itself when it holds little
// more than that (v is then left empty), else a copy (v keeps its storage).
std::vector<float> drTakeValues(std::vector<float>& v, size_t n) {
  // Handing over the storage is worth it when little of it is wasted. For n = 1000 the limit is
  // 1000 + 250 + 64 = 1314 floats: a vector with capacity 1200 is moved out, while one with
  // capacity 50000 is copied and keeps its storage for the next read.
  v.resize(n);
  if (v.capacity() <= n + n / 4 + 64) return std::move(v);
  return std::vector<float>(v.begin(), v.end());
}

// Clearing the slot first and copying at most 80 characters guarantees the terminator, cuts longer
// names, and leaves no bytes of an earlier name behind. A null name gives an empty slot.
void copyName(uint8_t* slot, const char* name) {
  std::memset(slot, 0, kNameSlot);
  if (name) std::strncpy(reinterpret_cast<char*>(slot), name, kNameSlot - 1);
}

// The five name slots take 5 * 81 = 405 bytes, and the count of extra layers sits at the next
// multiple of 4.
constexpr int kExtraCountOffset = 408;

// Byte offset of name slot k: the five names, then the extra layer names
// after the count.
int nameOffset(int k) { return k < 5 ? kNameSlot * k : DR_DB_SOURCE_BLOCK_BYTES + kNameSlot * (k - 5); }

const char* nameAt(const std::vector<uint8_t>& block, int slot) {
  return reinterpret_cast<const char*>(block.data() + nameOffset(slot));
}

// Rows put in ascending id order (stable: the rows of one id keep theirs).
void drSortRowsById(std::span<int> rowIds, std::vector<int>& positions, std::vector<int>& cids,
                    std::vector<int>& cidTypes, std::vector<float>& values, std::vector<float>* second, int c) {
  // Works through an index order computed once, then applied to the arrays in turn, so that row i
  // means the same row in each of them. Ids {7, 5, 7} give the order {1, 0, 2}: the ids become {5,
  // 7, 7} and the two rows of 7 keep their sequence.
  if (std::is_sorted(rowIds.begin(), rowIds.end())) return;
  std::vector<size_t> order(rowIds.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t l, size_t r) { return rowIds[l] < rowIds[r]; });
  auto permute = [&](auto& v, int width) {
    // An array with fewer entries than the rows need is left as it is, since it carries no data
    // per row. The width is c for values, so a row's components move together.
    if (v.size() < order.size() * static_cast<size_t>(width)) return;
    const std::vector<std::remove_cvref_t<decltype(v[0])>> copy(v.begin(), v.end());
    for (size_t i = 0; i < order.size(); ++i)
      std::copy_n(copy.begin() + static_cast<long>(order[i]) * width, width, v.begin() + static_cast<long>(i) * width);
  };
  permute(rowIds, 1);
  permute(positions, 1);
  permute(cids, 1);
  permute(cidTypes, 1);
  permute(values, c);
  if (second) permute(*second, c);
}

// The largest array the read buffers hold: its byte count must fit the
// tracked allocator's sizes and its entries the transport's counts.
constexpr size_t kReadMaxBytes = UINT32_MAX;
// One below INT32_MAX, so that an id array with one entry more than the rows still has a count
// that fits an int.
constexpr size_t kReadMaxEntries = INT32_MAX - 1;

}  // namespace

// ---- the base and the derive source ----------------------------------------------------

DrDataSource::DrDataSource(int sourceKind, int blockSize)
    : kind(sourceKind), block(static_cast<size_t>(std::max(blockSize, 0)), 0) {}

// The default for sources without global variables: the value is set to 0 and the status says
// there is none. The database source overrides it with a real lookup.
int DrDataSource::GetGlobalVariable(const char*, float* value) {
  *value = 0.0f;
  return DR_STS_NO_GLOBAL_VARIABLE;
}

// The 268-byte block holds up to 256 name bytes, the data type at offset 260 and the location at
// 264. CreateDrDataSource reads the same offsets back, so the two must change together. The
// location is 3 (element centroid) with the element flag and 0 (node) without it.
DrDeriveDataSource::DrDeriveDataSource(const char* name, int type, int elementFlag) : DrDataSource(7, 268) {
  if (name) std::memcpy(block.data(), name, strnlen(name, 256));
  dataType = type;
  dataLocation = elementFlag ? 3 : 0;
  std::memcpy(block.data() + 260, &type, 4);
  std::memcpy(block.data() + 264, &dataLocation, 4);
}

// Produces a zero value set for the requested entities, laid out as real data would be: c values
// per entity with offsets 0, c, 2c and so on. Elements also get a centroid pattern each, and
// non-scalar data a coordinate system per entity.
int DrDeriveDataSource::GetData(const FEMEntityList* request, DrSourceData* out) {
  *out = DrSourceData{};
  out->dataType = dataType;
  out->location = dataLocation;
  out->entities.reset(FEMEntityListNewOfKind(dataLocation == 3 ? FEM_LIST_ELEM : FEM_LIST_NODE));
  if (!out->entities) return DR_STS_NO_MEMORY;
  (void)out->entities->CopyOrFill(request);
  (void)out->entities->BuildPositionMap();
  out->count = out->entities->Count();
  // No entities is a success with count 0 here; DrLoadDataObject turns that into DR_STS_NO_DATA.
  if (out->count == 0) {
    out->entities.reset();
    return 0;
  }
  const int c = DrGetComponentCount(dataType);
  out->valueCount = c * out->count;
  out->values.assign(static_cast<size_t>(out->valueCount), 0.0f);
  out->offsets.resize(static_cast<size_t>(out->count));
  for (int i = 0; i < out->count; ++i) out->offsets[static_cast<size_t>(i)] = i * c;
  if (dataLocation == 3) {
    FEMEntityListIter it;
    out->entities->BeginIteration(&it);
    for (int e = out->entities->NextPosition(&it); e >= 0; e = out->entities->NextPosition(&it))
      out->patterns.push_back(DrPatternForCentroid(DrPtnKeyMake(DrElemShape(e), FEMIndexElemNodeCount(e), 0, nullptr)));
  }
  if (dataType != DR_SCALAR) out->systems.assign(static_cast<size_t>(out->count), DrGetCoordSystem(0, 0));
  return 0;
}

void DrDeriveDataSource::Dump(std::FILE* out) {
  std::fputs("  DrDeriveDataSource Dump: \n", out);
  char name[257] = {};
  std::memcpy(name, block.data(), 256);
  std::fprintf(out, "  %s\n", name);
}

// ---- the element scalar source -----------------------------------------------------------

namespace {

// A table record has its title ahead of byte 92, the number of entries at 92 and the entries from
// 96. An entry is a 4-byte element id, a 4-byte value count n and n floats, so entries differ in
// length and can be reached only by walking from the first.
constexpr int kScalarTableCountOffset = 92;
constexpr int kScalarTableEntryOffset = 96;
constexpr int kScalarTableMaxValues = 64;

// The record of an element scalar table, its block and its rows checked against its page, and its
// bytes (at least its entries' start); null with the lookup's status.
const uint8_t* scalarTable(int tableId, int* status, size_t* bytes = nullptr) {
  // The pointer leads into the record's own storage rather than to a copy, and the caller does not
  // free it.
  RecordKey key{};
  if ((*status = mDbFindElemScalar(tableId, &key)) != 0) return nullptr;
  const char* address = nullptr;
  int32_t length = 0;
  if ((*status = dbResDispRecord(DB_REL_GRAPHICS_ELEM_SCALAR, key, &address, &length)) != 0) return nullptr;
  if (bytes) *bytes = static_cast<size_t>(length);
  return reinterpret_cast<const uint8_t*>(address);
}

}  // namespace

// The block is just the 4-byte table id, which is what CreateDrDataSource needs to make the source
// again. When the table is not found, *status carries the lookup's error and the object must not
// be used.
DrElemScalarDataSource::DrElemScalarDataSource(int id, int* status) : DrDataSource(5, 4), tableId(id) {
  std::memcpy(block.data(), &id, 4);
  dataType = 0;
  dataLocation = 1;
  complexForm = 0;
  const uint8_t* record = scalarTable(id, status);
  if (!record) return;
  std::strncpy(title, reinterpret_cast<const char*>(record), sizeof title - 1);
  // Ends the title before byte 92 of the record, where the entry count begins, even when the title
  // array is longer than that.
  title[std::min<size_t>(sizeof title - 1, kScalarTableCountOffset)] = 0;
}

// Works in two walks. The first runs over the table and notes the entry of each requested element;
// the second runs over the found elements in index order and copies their values, so offsets,
// patterns and values follow the entity list rather than the table order.
int DrElemScalarDataSource::GetData(const FEMEntityList* request, DrSourceData* out) {
  *out = DrSourceData{};
  out->location = 2;
  out->dataType = 0;
  std::unique_ptr<FEMEntityList> holder;
  const FEMEntityList* list = asKind(request, FEM_LIST_ELEM, &holder);
  if (!list) return DR_STS_NO_MEMORY;
  int st = 0;
  size_t recordBytes = 0;
  const uint8_t* record = scalarTable(tableId, &st, &recordBytes);
  if (!record) return st;
  int32_t entries = 0;
  std::memcpy(&entries, record + kScalarTableCountOffset, 4);
  if (entries <= 0) return DR_STS_NO_ROWS;
  // Entries of requested elements by element position (an element listed
  // twice keeps its last entry).
  const FEMIndex* x = FEMIndexGet();
  if (!x) return DR_STS_NO_MEMORY;
  std::vector<std::pair<int, size_t>> taken;  // (position, byte offset of the entry)
  size_t at = kScalarTableEntryOffset;
  for (int i = 0; i < entries; ++i) {
    int32_t id = 0, n = 0;
    // Every entry lies inside the table's block.
    if (at + 8 > recordBytes) return DB_STS_HEAP_DAMAGED;
    std::memcpy(&id, record + at, 4);
    std::memcpy(&n, record + at + 4, 4);
    if (n < 0) return DR_STS_NO_ROWS;
    if (static_cast<size_t>(n) > (recordBytes - at - 8) / 4) return DB_STS_HEAP_DAMAGED;
    const int position = FEMIndexElemPosition(id);
    // Elements that are unknown to the index or not requested are passed over, but the walk still
    // has to step across their values.
    if (position >= 0 && list->IsSet(position)) taken.emplace_back(position, at);
    // The step uses the stored n, not the capped one, or the next entry would be misread. An entry
    // at 96 with n = 4 is followed by one at 96 + 8 + 16 = 120.
    at += 8 + 4 * static_cast<size_t>(n);
  }
  std::unique_ptr<FEMEntityList> entities(ElemEntityListNew());
  if (!entities) return DR_STS_NO_MEMORY;
  for (const auto& t : taken) entities->SetBit(t.first);
  if ((st = entities->BuildPositionMap()) != 0) return st;
  const int count = entities->Count();
  if (count == 0) return DR_STS_NO_DATA;
  std::vector<size_t> entryOf(static_cast<size_t>(count), 0);
  // MapPosition turns an element position into its rank among the found elements, which needs the
  // map built above. Later entries overwrite earlier ones, which is how the last entry of a
  // repeated element wins.
  for (const auto& t : taken) entryOf[static_cast<size_t>(entities->MapPosition(t.first))] = t.second;
  out->offsets.resize(static_cast<size_t>(count));
  out->patterns.resize(static_cast<size_t>(count), nullptr);
  int running = 0;
  FEMEntityListIter it;
  entities->BeginIteration(&it);
  for (int i = 0; i < count; ++i) {
    const int e = entities->NextPosition(&it);
    int32_t n = 0;
    std::memcpy(&n, record + entryOf[static_cast<size_t>(i)] + 4, 4);
    // At most 64 values of an entry are used. Offsets and the running total count the capped
    // number, so they stay in step with the values array.
    n = std::min(n, kScalarTableMaxValues);
    out->offsets[static_cast<size_t>(i)] = running;
    out->values.resize(static_cast<size_t>(running + n));
    std::memcpy(out->values.data() + running, record + entryOf[static_cast<size_t>(i)] + 8,
                sizeof(float) * static_cast<size_t>(n));
    running += n;
    out->patterns[static_cast<size_t>(i)] =
        DrPatternForNodes(DrPtnKeyMake(DrElemShape(e), FEMIndexElemNodeCount(e), 0, nullptr));
  }
  out->valueCount = running;
  out->count = count;
  out->entities = std::move(entities);
  return 0;
}

void DrElemScalarDataSource::Dump(std::FILE* out) {
  std::fputs("  DrElemScalarDataSource Dump: \n", out);
  std::fprintf(out, "    ElemScalarId= %d, title= %s\n", tableId, title);
}

// ---- the database source -----------------------------------------------------------------

DrDbDataSource::DrDbDataSource(const char* loadCase, const char* resultCase, const char* primary, const char* secondary,
                               const char* layer, int* status)
    : DrDataSource(0, DR_DB_SOURCE_BLOCK_BYTES) {
  const char* names[5] = {loadCase, resultCase, primary, secondary, layer};
  for (int k = 0; k < 5; ++k) copyName(block.data() + kNameSlot * k, names[k]);
  *status = init();
}

// Restores a source from a stored block. The size is checked before the count of extra layers is
// read, and that count is then compared with the number of whole 81-byte slots that fit behind the
// fixed part, so a bad count cannot make the copy run past the stored bytes.
DrDbDataSource::DrDbDataSource(const uint8_t* stored, int blockSize, int* status)
    : DrDataSource(0, DR_DB_SOURCE_BLOCK_BYTES) {
  int extra = 0;
  if (stored && blockSize >= DR_DB_SOURCE_BLOCK_BYTES) std::memcpy(&extra, stored + kExtraCountOffset, 4);
  if (!stored || blockSize < DR_DB_SOURCE_BLOCK_BYTES || extra < 0 ||
      extra > (blockSize - DR_DB_SOURCE_BLOCK_BYTES) / kNameSlot) {
    *status = DR_STS_NO_ROWS;
    return;
  }
  block.assign(stored, stored + DR_DB_SOURCE_BLOCK_BYTES + kNameSlot * extra);
  // Puts a zero in the last byte of each slot, since the stored bytes may fill a slot completely
  // and nameAt hands slots out as C strings.
  for (int k = 0; k < 5 + extra; ++k) block[static_cast<size_t>(nameOffset(k) + kNameSlot - 1)] = 0;
  *status = init();
}

// Replaces the extra layers as a whole. The grown block and the ids are built aside and put in
// place after every name has been resolved, so an unknown layer leaves the source as it was. With
// n of 0 or less nothing changes and existing extra layers stay.
int DrDbDataSource::SetExtraLayers(int n, const char* const* names) {
  if (n <= 0) return 0;
  std::vector<uint8_t> grown(static_cast<size_t>(DR_DB_SOURCE_BLOCK_BYTES + kNameSlot * n), 0);
  std::memcpy(grown.data(), block.data(), DR_DB_SOURCE_BLOCK_BYTES);
  std::vector<int> ids(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    uint8_t* slot = grown.data() + nameOffset(5 + i);
    copyName(slot, names[i]);
    if (int st = ResUtlFindLayerId(reinterpret_cast<const char*>(slot), &ids[static_cast<size_t>(i)])) return st;
  }
  std::memcpy(grown.data() + kExtraCountOffset, &n, 4);
  block = std::move(grown);
  extraLayerCount = n;
  extraLayerIds = std::move(ids);
  return 0;
}

// The caller's array must have room for extraLayerCount names. Having no extra layers is reported
// as DR_STS_NO_DATA, not as an empty success.
int DrDbDataSource::GetExtraLayers(char (*names)[81]) const {
  if (extraLayerCount <= 0) return DR_STS_NO_DATA;
  for (int i = 0; i < extraLayerCount; ++i) std::memcpy(names[i], block.data() + nameOffset(5 + i), kNameSlot);
  return 0;
}

DrDbDataSource* DrCreateDbDataSource(const char* loadCase, const char* resultCase, const char* primary,
                                     const char* secondary, const char* layer, int* status) {
  // A result case of an attached results file is read from the file.
  int fileId = 0, analysisCode = 0;
  (void)DraGetResFileFromLabel(resultCase, &fileId, &analysisCode);
  // The label decides the kind of source: a nonzero file id leads to a direct source, otherwise
  // the database is used. The caller owns the returned object, and a null result comes with a
  // nonzero status on both paths.
  if (fileId != 0) {
    DrDbDataSource* direct =
        CreateDrDRADataSource(fileId, loadCase, resultCase, primary, secondary, layer, status, analysisCode);
    if (!direct && *status == 0) *status = DR_STS_NO_DATA;
    return direct;
  }
  auto source = std::make_unique<DrDbDataSource>(loadCase, resultCase, primary, secondary, layer, status);
  return *status == 0 ? source.release() : nullptr;
}

// Copies whole 81-byte slots, terminators included, so each output array must really have 81
// bytes.
void DrDbDataSource::GetDescription(char loadCase[81], char resultCase[81], char primary[81], char secondary[81],
                                    char layer[81]) const {
  char* out[5] = {loadCase, resultCase, primary, secondary, layer};
  for (int k = 0; k < 5; ++k) std::memcpy(out[k], nameAt(block, k), kNameSlot);
}

// Resolves the names in the block to ids, stopping at the first failure with its status. The order
// is fixed by what each lookup needs: the subcase needs the load case, the secondary result needs
// the primary, and the result types need the result case and both result ids.
int DrDbDataSource::init() {
  if (int st = DbGetLoadCaseId(nameAt(block, 0), &loadCaseId)) return st;
  if (int st = LoadNameSubcaseLookup(loadCaseId, nameAt(block, 1), &subCaseId)) return st;
  if (int st = DbGetPriResId(nameAt(block, 2), &primaryResultId)) return st;
  if (int st = DbGetSecResId(primaryResultId, nameAt(block, 3), &secondaryResultId)) return st;
  if (int st = ResUtlFindLayerId(nameAt(block, 4), &layerId)) return st;
  if (int st = DbGetResultCaseId(loadCaseId, subCaseId, &resultCaseId)) return st;
  if (int st = resolveResultTypes()) return st;
  std::memcpy(&extraLayerCount, block.data() + kExtraCountOffset, 4);
  extraLayerIds.assign(static_cast<size_t>(std::max(extraLayerCount, 0)), 0);
  for (int i = 0; i < extraLayerCount; ++i)
    if (int st = ResUtlFindLayerId(nameAt(block, 5 + i), &extraLayerIds[static_cast<size_t>(i)])) return st;
  // The secondary result's data type and the class of the stored rows.
  int stored = 0;
  if (int st = DbGetResDataType(resultTypeId, &stored)) return st;
  // Stored types 1, 2 and 3 become 0, 1 and 2, the values that later select the result classes.
  // Anything else becomes 3 and is rejected.
  dataType = stored >= 1 && stored <= 3 ? stored - 1 : 3;
  if (dataType == 3) return DR_STS_NO_RESULT_TYPE;
  int resultClass = 0;
  if (SumResInfoGetDataType(resultCaseId, resultTypeId, &resultClass) != 0) resultClass = 0;
  // Classes 1 to 16 are element data, which fits the element classes 11, 13 and 16 used for
  // reading; the nodal ones are 21, 23 and 26. Class 0, also used when the lookup fails, counts as
  // nodal.
  const int elementFlag = resultClass != 0 && resultClass <= 16 ? 1 : 0;
  dataLocation = elementFlag ? 1 : 0;
  return 0;
}

// Finds the result type to read and, for complex results, its partner, and derives complexForm
// from their numerical forms. The work is done on a copy of the ids so that the database's array
// can be freed before any of the lookups below can cut the loop short.
int DrDbDataSource::resolveResultTypes() {
  DbIdArray all{0, nullptr};
  if (int st = DbBulkGetResTypesForPriSec(resultCaseId, primaryResultId, secondaryResultId, &all)) return st;
  std::vector<int> types(all.ids, all.ids + all.count);
  MEM_FREE(MEM_APPL_DB, all.ids);
  int form = 3;
  resultTypeId = secondResultTypeId = 0;
  for (int id : types) {
    ResultTypeRec rec{};
    rec.id = id;
    if (DbGetResultType(&rec) != 0) continue;
    // A type with an associated one is treated as a pair when the result has more than one type.
    // Both members are looked at, because either may be the one listed first: form 1, 3 or 6 marks
    // the first member, form 2 or 4 the second.
    if (rec.associatedId > 0 && types.size() > 1) {
      for (int member : {rec.id, rec.associatedId}) {
        ResultTypeRec m{};
        m.id = member;
        if (DbGetResultType(&m) != 0) continue;
        if (m.numericalForm == 1 || m.numericalForm == 3 || m.numericalForm == 6) {
          resultTypeId = member;
        } else if (m.numericalForm == 2) {
          secondResultTypeId = member;
          form = 2;
        } else if (m.numericalForm == 4) {
          secondResultTypeId = member;
          form = 1;
        }
      }
    } else {
      resultTypeId = id;
      if (rec.numericalForm == 1) form = 0;
      if (rec.numericalForm == 5) form = 4;
    }
    // The search goes on until a first member is found; finding just a second member is not
    // enough.
    if (resultTypeId) break;
  }
  if (!resultTypeId) return DR_STS_NO_RESULT_TYPE;
  // Without a second member the result is plain real data, form 0, unless it was marked 4. The
  // starting value 3 does not survive this method: a pair ends as 1 or 2, and 3 is set later by
  // ConvertComplexForm.
  if (!secondResultTypeId && form != 4) form = 0;
  complexForm = form;
  return 0;
}

// Rows of one result type into the buffers' ids, positions and frames and
// into *target (their values or second values): as many rows as the
// buffers have room for, every row when the table holds more, the rows then
// grouped by entity id.
int DrDbDataSource::readRows(int typeId, int resultClass, const std::vector<int>& ids, size_t wanted,
                             DrReadBuffers* rows, std::vector<float>* target) {
  // An id count of 0 is the unfiltered read that filterIdsOf asks for when the whole kind is
  // requested. The cast is there because DbIdArray has a non-const pointer.
  DbIdArray filter{static_cast<int>(ids.size()), const_cast<int*>(ids.data())};
  const int c = ResultClassComponents(resultClass);
  int found = 0;
  int st = 0;
  // With no room known, the first pass counts the rows, sizes the buffers and reads. With room
  // already given it reads straight away, and the second pass serves the case where the table
  // turned out to hold more rows than that.
  for (int pass = 0; pass < 2; ++pass) {
    if (rows->rows == 0) {
      ResDataArrays none{nullptr, nullptr, nullptr, nullptr, nullptr};
      // A room of -1 with null arrays asks just for the row count, so the "more entries" status is
      // an expected answer here and not an error.
      st = DbBulkGetResData(&filter, resultCaseId, typeId, resultClass, layerId, -1, &found, &none);
      if (st != 0 && st != DB_STS_RESULTS_MORE_ENTRIES) return st;
      if (found <= 0) return DR_STS_NO_ROWS;
      if ((st = growRows(rows, static_cast<size_t>(found), c, target))) return st;
    } else if (target->size() < rows->rows * static_cast<size_t>(c)) {
      if ((st = growRows(rows, rows->rows, c, target))) return st;
    }
    // A stored row may carry positions and frames whatever its table: the
    // reader gets room for them.
    for (std::vector<int>* v : {&rows->positions, &rows->cids, &rows->cidTypes})
      if (v->size() < rows->rows) v->assign(rows->rows, 0);
    ResDataArrays a{rows->ids.data(), rows->positions.data(), rows->cids.data(), rows->cidTypes.data(), target->data()};
    st =
        DbBulkGetResData(&filter, resultCaseId, typeId, resultClass, layerId, static_cast<int>(rows->rows), &found, &a);
    if (st != DB_STS_RESULTS_MORE_ENTRIES) break;
    // More rows than room: every buffer grows to the reported count.
    if ((st = growRows(rows, static_cast<size_t>(std::max(found, 0)), c, target))) return st;
  }
  if (st != 0) return st;
  if (found <= 0) return DR_STS_NO_ROWS;
  // Remembered in the buffer set so that BulkGetElemData can size a later read without counting.
  // 4000 rows for 500 elements give 8.0, and a following request for 100 elements then makes room
  // for 800 rows.
  if (wanted > 0) rows->rowsPerEntity = static_cast<double>(found) / static_cast<double>(wanted);
  const size_t got = std::min(static_cast<size_t>(found), rows->rows);
  (void)rows->ids.Resize(got);
  rows->positions.resize(got);
  rows->cids.resize(got);
  rows->cidTypes.resize(got);
  target->resize(got * c);
  rows->rows = got;
  // Rows grouped by entity id (the element's point layout orders its rows).
  drSortRowsById({rows->ids.data(), rows->ids.size()}, rows->positions, rows->cids, rows->cidTypes, *target, nullptr,
                 c);
  return 0;
}

// Resizes the buffers for one values array while the other survives. DrSizeReadBuffers fills both
// with zeros, so without the swap a larger second read would wipe the values of the first one.
int DrDbDataSource::growRows(DrReadBuffers* rows, size_t room, int c, std::vector<float>* target) const {
  // The other values array keeps what it holds.
  std::vector<float>* other = target == &rows->values ? &rows->second : &rows->values;
  std::vector<float> kept;
  if (!other->empty()) kept.swap(*other);
  const bool element = dataLocation == 1;
  int st = DrSizeReadBuffers(rows, room, room + (element ? 1 : 0), c, element, dataType != DR_SCALAR,
                             target == &rows->second || !kept.empty());
  if (!kept.empty()) {
    // The saved array is brought to the new size with zeros behind its old values, so both arrays
    // match the new row count.
    if (st == 0) kept.resize(other->size(), 0.0f);
    other->swap(kept);
  }
  return st;
}

// Makes one source per layer, the main one from slot 4 and extra layer k from slot 4 + k, and lets
// the source list merge their data. The sources made here have no extra layers themselves, so
// their GetData does not come back to this method.
int DrDbDataSource::getLayeredData(const FEMEntityList* request, DrSourceData* out) {
  DrDataSourceList layers(extraLayerCount + 1);
  for (int k = 0; k <= extraLayerCount; ++k) {
    int st = 0;
    auto s = std::make_unique<DrDbDataSource>(nameAt(block, 0), nameAt(block, 1), nameAt(block, 2), nameAt(block, 3),
                                              nameAt(block, k == 0 ? 4 : 4 + k), &st);
    if (st) return st;
    layers.sources[static_cast<size_t>(k)] = s.release();
  }
  return layers.GetMerged(request, out);
}

// Reads into a local result and hands it over after the complex conversion has succeeded, so on
// failure *out stays empty rather than half filled.
int DrDbDataSource::GetData(const FEMEntityList* request, DrSourceData* out) {
  *out = DrSourceData{};
  if (extraLayerCount > 0) return getLayeredData(request, out);
  std::unique_ptr<FEMEntityList> holder;
  const FEMEntityList* list = asKind(request, dataLocation == 0 ? FEM_LIST_NODE : FEM_LIST_ELEM, &holder);
  if (!list) return DR_STS_NO_MEMORY;
  DrSourceData got;
  int st = dataLocation == 0 ? BulkGetNodalData(list, &got) : BulkGetElemData(list, &got);
  if (st == 0)
    st =
        ConvertComplexForm(got.values.data(), got.conjValues.empty() ? nullptr : got.conjValues.data(), got.valueCount);
  if (st == 0) *out = std::move(got);
  return st;
}

// Reads one result type, or two for complex data, and packs the rows per node. The room starts at
// one row per wanted node; readRows enlarges it when the table has more.
int DrDbDataSource::BulkGetNodalData(const FEMEntityList* request, DrSourceData* out) {
  size_t wanted = 0;
  const std::vector<int> ids = filterIdsOf(request, &wanted);
  if (wanted == 0) return DR_STS_NO_DATA;
  const int resultClass = dataType == 0 ? 21 : dataType == 1 ? 23 : dataType == 2 ? 26 : 0;
  if (!resultClass) return DR_STS_NO_ROWS;
  DrRowLease lease;
  DrReadBuffers& b = *lease;
  if (int st = AllocNodalReadBuffers(static_cast<int>(std::min<size_t>(wanted, INT32_MAX)), &b)) return st;
  if (int st = readRows(resultTypeId, resultClass, ids, wanted, &b, &b.values)) return st;
  if (!secondResultTypeId)
    return CompactNodalRows(request, {b.ids.data(), b.ids.size()}, b.cids, b.cidTypes, b.values, {}, nullptr, out);
  // The second member's read writes the ids and frames again: the first
  // read's are kept (its row count when the second finds no row).
  const std::vector<int> firstIds(b.ids.begin(), b.ids.end()), firstCids = b.cids, firstTypes = b.cidTypes;
  const bool hasSecond = readRows(secondResultTypeId, resultClass, ids, wanted, &b, &b.second) == 0;
  return CompactNodalRows(request, firstIds, firstCids, firstTypes, b.values,
                          hasSecond ? std::span<const int>(b.ids.data(), b.ids.size()) : std::span<const int>(),
                          hasSecond ? &b.second : nullptr, out);
}

// Packs the rows in place, one per requested node. A kept row moves to an earlier position or
// stays, so it does not overwrite a row still to be read. Ids {5, 5, 9} with c = 3 keep rows 0 and
// 2, and the floats 6 to 8 move to 3 to 5.
int DrDbDataSource::CompactNodalRows(const FEMEntityList* request, std::span<const int> rowIds,
                                     const std::vector<int>& cids, const std::vector<int>& cidTypes,
                                     std::vector<float>& values, std::span<const int> secondIds,
                                     std::vector<float>* secondValues, DrSourceData* out) {
  const int c = DrGetComponentCount(dataType);
  const bool hasSecond = secondValues != nullptr;
  const std::span<const int> ids2 = hasSecond ? secondIds : std::span<const int>();
  std::vector<float> none;
  std::vector<float>& second = hasSecond ? *secondValues : none;
  const FEMIndex* x = FEMIndexGet();
  out->entities.reset(NodeEntityListNew());
  if (!out->entities || !x) return DR_STS_NO_MEMORY;
  // The first row of each requested node, in index order (ascending ids).
  size_t row = 0;
  for (size_t r = 0; r < rowIds.size(); ++r) {
    const int id = rowIds[r];
    if (r > 0 && rowIds[r - 1] == id) continue;
    const int p = FEMIndexNodePosition(id);
    // This test is needed even for a filtered read, as the filter may be empty and the rows may
    // name nodes that the index does not have.
    if (p < 0 || !request->IsSet(p)) continue;
    out->entities->SetBit(p);
    std::copy_n(values.begin() + static_cast<long>(r) * c, c, values.begin() + static_cast<long>(row) * c);
    if (hasSecond) {
      // The second member's row of the same node.
      const auto at = std::lower_bound(ids2.begin(), ids2.end(), id);
      const size_t r2 = static_cast<size_t>(at - ids2.begin());
      if (at != ids2.end() && *at == id && (r2 + 1) * static_cast<size_t>(c) <= second.size())
        std::copy_n(second.begin() + static_cast<long>(r2) * c, c, second.begin() + static_cast<long>(row) * c);
    }
    if (dataType != DR_SCALAR) {
      int frame = cids[r], type = cidTypes[r];
      // Frame type 1 stands for the node's own analysis frame. It is replaced by the id of that
      // frame with type 3, so that the system lookup gets a concrete one.
      if (type == 1) {
        int analysis = 0, reference = 0;
        (void)mDbGetNodeAnalysisIds(id, &analysis, &reference);
        frame = analysis;
        type = 3;
      }
      out->systems.push_back(DrGetResultCoordSystem(frame, type));
    }
    ++row;
  }
  if (row == 0) {
    out->entities.reset();
    out->systems.clear();
    return DR_STS_NO_DATA;
  }
  (void)out->entities->BuildPositionMap();
  out->count = static_cast<int>(row);
  out->dataType = dataType;
  out->location = 0;
  out->valueCount = c * out->count;
  out->values = drTakeValues(values, static_cast<size_t>(out->valueCount));
  if (hasSecond) {
    second.resize(static_cast<size_t>(out->valueCount), 0.0f);
    out->conjValues = drTakeValues(second, static_cast<size_t>(out->valueCount));
  }
  out->offsets.resize(row);
  for (size_t i = 0; i < row; ++i) out->offsets[i] = static_cast<int>(i) * c;
  return 0;
}

// Reads element rows, several per element, and lays them out by pattern. Unlike nodes, the number
// of rows per element is not known beforehand, so it is estimated from the last read or counted.
int DrDbDataSource::BulkGetElemData(const FEMEntityList* request, DrSourceData* out) {
  size_t wanted = 0;
  const std::vector<int> ids = filterIdsOf(request, &wanted);
  if (wanted == 0) return DR_STS_NO_DATA;
  const int resultClass = dataType == 0 ? 11 : dataType == 1 ? 13 : dataType == 2 ? 16 : 0;
  if (!resultClass) return DR_STS_NO_ROWS;
  DrRowLease lease;
  DrReadBuffers& b = *lease;
  // Room for as many rows per wanted element as the last read of these
  // buffers found, when they already hold that much; else the rows are
  // counted first and the buffers made for them.
  size_t room =
      b.rowsPerEntity > 0.0 ? static_cast<size_t>(std::ceil(b.rowsPerEntity * static_cast<double>(wanted))) : 0;
  // The estimate is used only when the values array can hold it without new storage. An array
  // whose storage went to an earlier result no longer can, and the rows are then counted first.
  if (room > b.values.capacity() / static_cast<size_t>(DrGetComponentCount(dataType))) room = 0;
  // The leased set may still carry the row count of its previous read. Zero makes readRows count,
  // unless DrSizeReadBuffers sets a new number just below.
  b.rows = 0;
  if (room > 0) {
    if (int st = DrSizeReadBuffers(&b, room, room + 1, DrGetComponentCount(dataType), true, dataType != DR_SCALAR,
                                   secondResultTypeId != 0))
      return st;
  }
  if (int st = readRows(resultTypeId, resultClass, ids, wanted, &b, &b.values)) return st;
  if (!secondResultTypeId)
    return LayoutElementRows(request, {b.ids.data(), b.ids.size()}, b.positions, b.cids, b.cidTypes, b.values, nullptr,
                             out);
  // The second member's rows pair with the first's row by row; its read
  // writes ids, positions and frames again, so the first read's are kept.
  std::vector<int> firstIds(b.ids.begin(), b.ids.end()), firstPositions = b.positions, firstCids = b.cids,
                                                         firstTypes = b.cidTypes;
  const size_t firstRows = b.rows;
  // Pairing by row number makes sense only if both reads gave the same number of rows. Otherwise
  // the second member is dropped and the result goes out with the first member alone.
  const bool hasSecond = readRows(secondResultTypeId, resultClass, ids, wanted, &b, &b.second) == 0 &&
                         b.rows == firstRows && b.second.size() == b.values.size();
  return LayoutElementRows(request, firstIds, firstPositions, firstCids, firstTypes, b.values,
                           hasSecond ? &b.second : nullptr, out);
}

// Turns sorted rows into one block of values per element, in the point order of the element's
// pattern and in one frame per element. The row arrays are used as working storage, and the values
// may be moved out of them, so the caller must not rely on their contents afterwards.
int DrDbDataSource::LayoutElementRows(const FEMEntityList* request, std::span<int> rowIds, std::vector<int>& positions,
                                      std::vector<int>& cids, std::vector<int>& cidTypes, std::vector<float>& values,
                                      std::vector<float>* secondValues, DrSourceData* out) {
  const int c = DrGetComponentCount(dataType);
  const bool hasSecond = secondValues && secondValues->size() == values.size();
  std::vector<float> none;
  std::vector<float>& second = hasSecond ? *secondValues : none;
  // Rows without a position id cannot be placed in a pattern and are cut off; the other arrays are
  // then brought to the same number of rows.
  if (rowIds.size() > positions.size()) rowIds = rowIds.first(positions.size());
  cids.resize(rowIds.size(), 0);
  cidTypes.resize(rowIds.size(), 0);
  values.resize(rowIds.size() * static_cast<size_t>(c), 0.0f);
  if (hasSecond) second.resize(values.size(), 0.0f);
  drSortRowsById(rowIds, positions, cids, cidTypes, values, hasSecond ? &second : nullptr, c);
  const FEMIndex* x = FEMIndexGet();
  out->entities.reset(ElemEntityListNew());
  if (!out->entities || !x) return DR_STS_NO_MEMORY;
  FEMIndexResetConnectorViews();
  std::vector<float> outValues, outSecond;
  std::vector<float> scratch, scratch2;
  // Values that go over as they are gather in one run of rows, copied when
  // the run breaks; a run over every row hands the row storage over.
  size_t runFrom = 0, runTo = 0;
  // Appends the pending run to the output. Two elements whose rows cover floats 0 to 3 and 4 to 7
  // form one run from 0 to 8; if the next element needs rearranging, those 8 floats are copied
  // first and its own values start at 8.
  auto flushRun = [&] {
    if (runTo > runFrom) {
      if (outValues.capacity() == 0) {
        outValues.reserve(values.size());
        if (hasSecond) outSecond.reserve(second.size());
      }
      outValues.insert(outValues.end(), values.begin() + static_cast<long>(runFrom),
                       values.begin() + static_cast<long>(runTo));
      if (hasSecond)
        outSecond.insert(outSecond.end(), second.begin() + static_cast<long>(runFrom),
                         second.begin() + static_cast<long>(runTo));
    }
    runFrom = runTo = 0;
  };
  std::vector<int> frameIds, frameTypes;
  bool allCentroid = true, allNodes = true;
  // Consecutive elements mostly share their layout and frame: the last
  // pattern and system found are kept.
  DrDataPattern* lastPattern = nullptr;
  int lastShape = -1, lastNodes = -1, lastK = -1;
  const int32_t* lastIds = nullptr;
  DrCoordSystem* lastSystem = nullptr;
  int lastFrame = 0, lastFrameType = -1;
  auto systemOf = [&](int frame, int type) {
    if (type != lastFrameType || frame != lastFrame) {
      lastSystem = DrGetResultCoordSystem(frame, type);
      lastFrame = frame;
      lastFrameType = type;
    }
    return lastSystem;
  };
  const size_t rows = rowIds.size();
  size_t groups = rows > 0 ? 1 : 0;
  // The ids are sorted, so counting the changes gives the number of elements in the rows, an upper
  // limit for the entries made below.
  for (size_t r = 1; r < rows; ++r) groups += rowIds[r] != rowIds[r - 1];
  out->offsets.reserve(groups);
  out->patterns.reserve(groups);
  if (dataType != DR_SCALAR) out->systems.reserve(groups);
  for (size_t r = 0; r < rows;) {
    size_t end = r;
    while (end < rows && rowIds[end] == rowIds[r]) ++end;
    const int k = static_cast<int>(end - r);
    const int e = FEMIndexElemPosition(rowIds[r]);
    const size_t first = r;
    r = end;
    if (e < 0 || !request->IsSet(e)) continue;
    FEMIndexSetConnectorView(e, k);
    const int shape = DrElemShape(e), nodeCount = FEMIndexElemNodeCount(e);
    const int32_t* ids = positions.data() + first;
    DrDataPattern* pattern = lastPattern;
    // The pattern depends on shape, node count, row count and the position ids themselves, so each
    // of these has to match before the last pattern is used again.
    if (!pattern || shape != lastShape || nodeCount != lastNodes || k != lastK || !std::equal(ids, ids + k, lastIds)) {
      pattern = DrPatternFind(shape, nodeCount, k, ids);
      lastPattern = pattern;
      lastShape = shape;
      lastNodes = nodeCount;
      lastK = k;
      lastIds = ids;
    }
    if (!pattern || pattern->pointCount <= 0) continue;
    const int points = pattern->pointCount;
    // The pending run belongs to the output although it is not copied yet, so its length is part
    // of the offset.
    const size_t offset = outValues.size() + (runTo - runFrom);
    const size_t from = first * c, taken = static_cast<size_t>(points) * c;
    // Rows already in pattern order extend the run if they start exactly where it ends. Skipped
    // elements, or an element with more rows than points, leave a gap and start a new run.
    if (points <= k && pattern->ArrangesAsIs()) {
      if (runTo != from) {
        flushRun();
        runFrom = runTo = from;
      }
      runTo += taken;
    } else {
      flushRun();
      if (outValues.capacity() == 0) {
        outValues.reserve(values.size());
        if (hasSecond) outSecond.reserve(second.size());
      }
      // The scratch space covers the larger of points and rows, while only the points' values are
      // taken over.
      const size_t width = static_cast<size_t>(std::max(points, k)) * c;
      if (scratch.size() < width) scratch.resize(width);
      pattern->ArrangeValues(c, values.data() + from, scratch.data());
      outValues.insert(outValues.end(), scratch.begin(), scratch.begin() + static_cast<long>(taken));
      if (hasSecond) {
        if (scratch2.size() < width) scratch2.resize(width);
        pattern->ArrangeValues(c, second.data() + from, scratch2.data());
        outSecond.insert(outSecond.end(), scratch2.begin(), scratch2.begin() + static_cast<long>(taken));
      }
    }
    out->entities->SetBit(e);
    out->offsets.push_back(static_cast<int>(offset));
    out->patterns.push_back(pattern);
    allCentroid &= pattern->kind == 0;
    allNodes &= pattern->kind == 2;
    if (dataType != DR_SCALAR) {
      const size_t slots = static_cast<size_t>(std::max(points, k));
      if (frameIds.size() < slots) {
        frameIds.resize(slots);
        frameTypes.resize(slots);
      }
      // One frame for every row: nothing to arrange.
      bool uniform = true;
      // Compares the frame id and type of the element's rows with its first row. With equal frames
      // the later per-point transformation is not needed and the values can stay in the run.
      for (size_t q = first + 1; q < end && uniform; ++q)
        uniform = cids[q] == cids[first] && cidTypes[q] == cidTypes[first];
      if (uniform) {
        std::fill_n(frameIds.begin(), slots, cids[first]);
        std::fill_n(frameTypes.begin(), slots, cidTypes[first]);
      } else {
        pattern->ArrangeIds(cids.data() + first, cidTypes.data() + first, frameIds.data(), frameTypes.data());
      }
      // For connectors, frame type 2 is replaced by 25 for spot welds and 28 for other connector
      // types before the system is looked up.
      if (x->elemIsConnector[static_cast<size_t>(e)] && frameTypes[0] == 2) {
        char name[81] = {};
        const bool weld = DbConnectorTypeName(rowIds[first], name) == 0 && std::strcmp(name, "Spot Weld") == 0;
        for (size_t q = 0; q < slots; ++q)
          if (frameTypes[q] == 2) frameTypes[q] = weld ? 25 : 28;
      }
      DrCoordSystem* system = systemOf(frameIds[0], frameTypes[0]);
      // The transformation below changes values in the output arrays at this element's offset. If
      // they were still part of a pending run, that place would not exist yet.
      if (!uniform) flushRun();
      for (int p = 1; p < points && !uniform; ++p) {
        if (frameIds[static_cast<size_t>(p)] == frameIds[0] && frameTypes[static_cast<size_t>(p)] == frameTypes[0])
          continue;
        DrCoordSystem* own =
            DrGetResultCoordSystem(frameIds[static_cast<size_t>(p)], frameTypes[static_cast<size_t>(p)]);
        if (!own || !system) continue;
        // Brings point p from its own frame into that of point 0, so that a single system
        // describes the whole element. The second member gets the same treatment to stay
        // consistent with the first.
        own->TransformElementPoint(e, pattern, c, p, system, outValues.data() + offset + static_cast<size_t>(p) * c);
        if (hasSecond)
          own->TransformElementPoint(e, pattern, c, p, system, outSecond.data() + offset + static_cast<size_t>(p) * c);
      }
      out->systems.push_back(system);
    }
  }
  // This holds only if no run was flushed and the single run starts at the first row and covers
  // the last, so no element was skipped, rearranged or transformed. The offsets are then valid for
  // the row storage as it stands.
  if (outValues.empty() && runFrom == 0 && runTo == values.size()) {
    // Every row went over as it was: the rows are the values.
    outValues = drTakeValues(values, runTo);
    if (hasSecond) outSecond = drTakeValues(second, runTo);
  } else {
    flushRun();
  }
  // The data list is in index order; the entries were made in row order,
  // which is ascending id order, hence index order.
  const int count = out->entities->Count();
  if (count == 0) {
    *out = DrSourceData{};
    return DR_STS_NO_DATA;
  }
  (void)out->entities->BuildPositionMap();
  out->count = count;
  out->dataType = dataType;
  // 3 when each pattern is a centroid one, 2 when each is nodal, and 1 for a mixture or other
  // points. The value decides which object class DrLoadDataObject creates.
  out->location = allCentroid ? 3 : allNodes ? 2 : 1;
  out->valueCount = static_cast<int>(outValues.size());
  out->values = std::move(outValues);
  if (hasSecond) out->conjValues = std::move(outSecond);
  return 0;
}

// Swapping with an empty list frees the idle sets together with the list's own storage. A set that
// is on lease at that moment is not affected and joins the list again when its lease ends.
void DrReleaseRowBuffers() { std::vector<std::unique_ptr<DrReadBuffers>>().swap(drIdleRowBuffers()); }

// Allocates only when n exceeds the room held; a smaller n just lowers the size and keeps the
// memory. On failure the old block, size and room stay valid.
bool DrTrackedIds::Resize(size_t n) {
  if (n > room_) {
    const size_t bytes = sizeof(int) * std::max<size_t>(n, 1);
    if (bytes > kReadMaxBytes) return false;
    void* q = p_ ? MEM_REALLOC(MEM_APPL_POST, p_, static_cast<unsigned>(bytes))
                 : MEM_ALLOC(MEM_APPL_POST, static_cast<unsigned>(bytes));
    if (!q) return false;
    p_ = static_cast<int*>(q);
    room_ = n;
  }
  size_ = n;
  return true;
}

// A pointer that is already held keeps its known room, and the size is limited to it. A new
// pointer brings its room with it, and null leaves the array empty.
void DrTrackedIds::Adopt(int* q, size_t n) {
  if (q != p_) {
    p_ = q;
    room_ = n;
  }
  size_ = q ? std::min(n, room_) : 0;
}

void DrTrackedIds::Release() {
  if (p_) MEM_FREE(MEM_APPL_POST, p_);
  p_ = nullptr;
  size_ = room_ = 0;
}

// Swapping with empty vectors really gives the memory back, which clear() would not do.
// rowsPerEntity is kept, as it describes the data and not the storage.
void DrReadBuffers::Release() {
  ids.Release();
  for (std::vector<int>* v : {&positions, &cids, &cidTypes}) std::vector<int>().swap(*v);
  for (std::vector<float>* v : {&values, &second}) std::vector<float>().swap(*v);
  componentCount = rowBytes = 0;
  rows = 0;
}

// Gives the arrays the sizes of one read, filled with zeros; those the read does not need become
// empty but keep their capacity. The limits are tested by division, so the products cannot
// overflow. On failure the whole set is released, leaving no arrays of differing sizes.
int DrSizeReadBuffers(DrReadBuffers* b, size_t rows, size_t idRoom, int c, bool element, bool frames, bool second) {
  const size_t width = static_cast<size_t>(std::max(c, 1));
  if (rows > kReadMaxEntries || idRoom > kReadMaxEntries + 1 || rows > kReadMaxBytes / (sizeof(float) * width) ||
      idRoom > kReadMaxBytes / sizeof(int)) {
    b->Release();
    return DR_STS_NO_MEMORY;
  }
  try {
    if (!b->ids.Resize(idRoom)) throw std::bad_alloc();
    b->positions.assign(element ? rows : 0, 0);
    b->cids.assign(frames ? rows : 0, 0);
    b->cidTypes.assign(frames ? rows : 0, 0);
    b->values.assign(rows * static_cast<size_t>(c), 0.0f);
    b->second.assign(second ? rows * static_cast<size_t>(c) : 0, 0.0f);
  } catch (const std::bad_alloc&) {
    b->Release();
    return DR_STS_NO_MEMORY;
  }
  b->componentCount = c;
  b->rowBytes = 4 * c;
  b->rows = rows;
  return 0;
}

int DrDbDataSource::AllocNodalReadBuffers(int n, DrReadBuffers* buffers) const {
  if (n < 1) return DR_STS_NO_DATA;
  const size_t rows = static_cast<size_t>(n);
  return DrSizeReadBuffers(buffers, rows, rows, DrGetComponentCount(dataType), false, dataType != DR_SCALAR,
                           secondResultTypeId != 0);
}

// Makes room for the largest possible case, the number of known element positions for each
// element. With 8 positions and 100 elements that is 800 rows and 801 ids.
int DrDbDataSource::AllocElemReadBuffers(int elementCount, DrReadBuffers* buffers) const {
  int p = 0;
  if (DbCountElemPos(&p) != 0 || p <= 0) return DR_STS_NO_ELEM_POSITIONS;
  if (elementCount < 1) return DR_STS_NO_DATA;
  const size_t rows = static_cast<size_t>(p) * static_cast<size_t>(elementCount);
  return DrSizeReadBuffers(buffers, rows, rows + 1, DrGetComponentCount(dataType), true, dataType != DR_SCALAR,
                           secondResultTypeId != 0);
}

// Resolves the result types again first, because a previous call may have changed complexForm to 0
// or 3; a repeated GetData would otherwise skip the conversion.
int DrDbDataSource::ConvertComplexForm(float* values, float* conjValues, int valueCount) {
  if (int st = resolveResultTypes()) return st;
  std::memcpy(&extraLayerCount, block.data() + kExtraCountOffset, 4);
  extraLayerIds.assign(static_cast<size_t>(std::max(extraLayerCount, 0)), 0);
  for (int i = 0; i < extraLayerCount; ++i)
    if (int st = ResUtlFindLayerId(nameAt(block, 5 + i), &extraLayerIds[static_cast<size_t>(i)])) return st;
  if (complexForm == 4) {
    complexForm = 0;
    return 0;
  }
  // Form 1 holds magnitude and phase in degrees and becomes real and imaginary parts, form 3.
  // Magnitude 2 with phase 90 gives 0 and 2 within rounding. Both inputs are read before either is
  // overwritten.
  if (complexForm == 1 && conjValues) {
    for (int i = 0; i < valueCount; ++i) {
      const double m = values[i], p = conjValues[i] * 0.017453292519943295;
      values[i] = static_cast<float>(m * std::cos(p));
      conjValues[i] = static_cast<float>(m * std::sin(p));
    }
    complexForm = 3;
  }
  return 0;
}

namespace {

// Rows of one entity for the per-entity reads.
int oneEntityRows(DrDbDataSource& s, int typeId, int resultClass, int id, std::vector<int>* positions,
                  std::vector<int>* cids, std::vector<int>* cidTypes, std::vector<float>* values) {
  DbIdArray filter{1, &id};
  int found = 0;
  ResDataArrays none{nullptr, nullptr, nullptr, nullptr, nullptr};
  // Counts first, then reads with exactly that room. No rows becomes DR_STS_NO_DATA, so on success
  // the callers can rely on at least one row.
  int st = DbBulkGetResData(&filter, s.resultCaseId, typeId, resultClass, s.layerId, -1, &found, &none);
  if (st != 0 && st != DB_STS_RESULTS_MORE_ENTRIES) return st;
  if (found <= 0) return DR_STS_NO_DATA;
  const int c = ResultClassComponents(resultClass);
  std::vector<int> rowIds(static_cast<size_t>(found) + 1);
  positions->assign(static_cast<size_t>(found), 0);
  cids->assign(static_cast<size_t>(found), 0);
  cidTypes->assign(static_cast<size_t>(found), 0);
  values->assign(static_cast<size_t>(found) * c, 0.0f);
  ResDataArrays a{rowIds.data(), positions->data(), cids->data(), cidTypes->data(), values->data()};
  st = DbBulkGetResData(&filter, s.resultCaseId, typeId, resultClass, s.layerId, found, &found, &a);
  return st;
}

int nodalClass(int type) { return type == 0 ? 21 : type == 1 ? 23 : 26; }
int elemClass(int type) { return type == 0 ? 11 : type == 1 ? 13 : 16; }

}  // namespace

// The argument is a position in the entity index, not a node id. When a node has several rows, the
// first one is returned; out must have room for the components of the data type.
int DrDbDataSource::GetNodalData(int position, float* out) {
  const FEMIndex* x = FEMIndexGet();
  if (!x || position < 0 || position >= x->nodeCount) return DR_STS_NO_DATA;
  std::vector<int> pos, cids, types;
  std::vector<float> v;
  if (int st = oneEntityRows(*this, resultTypeId, nodalClass(dataType), x->nodeIds[static_cast<size_t>(position)], &pos,
                             &cids, &types, &v))
    return st;
  std::copy_n(v.begin(), DrGetComponentCount(dataType), out);
  return 0;
}

int DrDbDataSource::GetNodalConjData(int position, float* out) {
  const FEMIndex* x = FEMIndexGet();
  if (!x || position < 0 || position >= x->nodeCount || !secondResultTypeId) return DR_STS_NO_DATA;
  std::vector<int> pos, cids, types;
  std::vector<float> v;
  if (int st = oneEntityRows(*this, secondResultTypeId, nodalClass(dataType), x->nodeIds[static_cast<size_t>(position)],
                             &pos, &cids, &types, &v))
    return st;
  std::copy_n(v.begin(), DrGetComponentCount(dataType), out);
  return 0;
}

namespace {
// The frame of the stored rows of one node or element (by position in the
// entity index). Real results have no second member: the frame of their own
// rows.
int entityRowsCid(DrDbDataSource& s, bool element, int position, DrCoordSystem** system) {
  *system = nullptr;
  const FEMIndex* x = FEMIndexGet();
  const int count = !x ? 0 : element ? x->elemCount : x->nodeCount;
  if (s.dataType == DR_SCALAR || position < 0 || position >= count) return DR_STS_NO_DATA;
  std::vector<int> pos, cids, types;
  std::vector<float> v;
  // For complex results the frame is taken from the rows of the second member.
  const int type = s.secondResultTypeId ? s.secondResultTypeId : s.resultTypeId;
  const int id = element ? x->elemIds[static_cast<size_t>(position)] : x->nodeIds[static_cast<size_t>(position)];
  if (int st =
          oneEntityRows(s, type, element ? elemClass(s.dataType) : nodalClass(s.dataType), id, &pos, &cids, &types, &v))
    return st;
  *system = DrGetResultCoordSystem(cids[0], types[0]);
  return 0;
}
}  // namespace

int DrDbDataSource::GetNodalCid(int position, DrCoordSystem** system) {
  return entityRowsCid(*this, false, position, system);
}

namespace {
// Fills out in the pattern's point order by looking up each point's position id among the
// element's rows. The rows themselves stay where they are and just an index is sorted. A point
// without a row leaves its place in out untouched, so the caller should set it beforehand.
int elementRows(DrDbDataSource& s, int typeId, int dataType, int position, const DrDataPattern* pattern, float* out) {
  const FEMIndex* x = FEMIndexGet();
  if (!x || position < 0 || position >= x->elemCount || !pattern) return DR_STS_NO_DATA;
  std::vector<int> pos, cids, types;
  std::vector<float> v;
  if (int st = oneEntityRows(s, typeId, elemClass(dataType), x->elemIds[static_cast<size_t>(position)], &pos, &cids,
                             &types, &v))
    return st;
  const int c = DrGetComponentCount(dataType);
  // The row of each pattern point, found by its element position id.
  std::vector<size_t> order(pos.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return pos[a] < pos[b]; });
  for (int p = 0; p < pattern->pointCount && pattern->pointIds; ++p) {
    const auto at = std::lower_bound(order.begin(), order.end(), pattern->pointIds[p],
                                     [&](size_t i, int id) { return pos[i] < id; });
    if (at != order.end() && pos[*at] == pattern->pointIds[p])
      std::copy_n(v.begin() + static_cast<long>(*at) * c, c, out + p * c);
  }
  return 0;
}
}  // namespace

int DrDbDataSource::GetElementData(int position, const DrDataPattern* pattern, float* out) {
  return elementRows(*this, resultTypeId, dataType, position, pattern, out);
}

int DrDbDataSource::GetElementConjData(int position, const DrDataPattern* pattern, float* out) {
  if (!secondResultTypeId) return DR_STS_NO_DATA;
  return elementRows(*this, secondResultTypeId, dataType, position, pattern, out);
}

int DrDbDataSource::GetElementCid(int position, const DrDataPattern*, DrCoordSystem** system) {
  return entityRowsCid(*this, true, position, system);
}

// The lookup may return several values, and the first one is used. On failure *value is 0 and the
// lookup's status is returned.
int DrDbDataSource::GetGlobalVariable(const char* name, float* value) {
  int count = 0;
  float values[6] = {};
  const int st = ResGetGlobalVarByName(loadCaseId, subCaseId, name, &count, values);
  *value = st == 0 ? values[0] : 0.0f;
  return st;
}

void DrDbDataSource::Dump(std::FILE* out) {
  std::fputs("  DrDbDataSource Dump: \n", out);
  std::fprintf(out, "  ResultCase= %s,%s\n", nameAt(block, 0), nameAt(block, 1));
  std::fprintf(out, "  ResultType= %s,%s\n", nameAt(block, 2), nameAt(block, 3));
  std::fprintf(out, "  LayerPostn= %s\n", nameAt(block, 4));
}

// Keeps its own copy of the descriptor, which the destructor deletes, so the caller's may go away.
// The one-byte block says nothing about the descriptor, and CreateDrDataSource does not remake
// this kind.
DrObjectDataSource::DrObjectDataSource(const DrDataDescriptor& descriptor)
    : DrDataSource(6, 1), descriptor_(new DrDataDescriptor(descriptor, 0, 1)) {
  (void)descriptor_->GetTypeAndLocation(&dataType, &dataLocation);
}

DrObjectDataSource::~DrObjectDataSource() { delete descriptor_; }

// Builds a temporary data object from the descriptor and copies its arrays out. Copies are needed
// because the object is discarded before returning, and it is discarded as well when it comes back
// together with an error status.
int DrObjectDataSource::GetData(const FEMEntityList* request, DrSourceData* out) {
  *out = DrSourceData();
  int st = 0;
  DrDataObject* o = DrBuildFromDescriptor(*descriptor_, request, nullptr, &st);
  if (!o) return st != 0 ? st : DR_STS_NO_DATA;
  if (st != 0) {
    DrDiscardDataObject(o);
    return st;
  }
  const size_t n = static_cast<size_t>(o->dataEntCount);
  out->count = o->dataEntCount;
  if (o->dataList) out->entities.reset(FEMEntityListDuplicate(o->dataList));
  if (out->entities) (void)out->entities->BuildPositionMap();
  out->dataType = o->dataType;
  out->location = o->dataLocation;
  out->valueCount = o->valueCount;
  if (o->values) out->values.assign(o->values, o->values + o->valueCount);
  if (o->hasConj && o->conjValues) out->conjValues.assign(o->conjValues, o->conjValues + o->valueCount);
  if (o->offsets) out->offsets.assign(o->offsets, o->offsets + n);
  out->systems = o->coordSystems;
  // The object holds one pattern pointer per entity; the pointers are copied, not the patterns.
  if (DrDataPattern** p = o->GetPatterns()) out->patterns.assign(p, p + n);
  DrDiscardDataObject(o);
  return 0;
}

void DrObjectDataSource::Dump(std::FILE* out) {
  std::fputs("  DrObjectDataSource Dump: \n", out);
  descriptor_->Dump(out);
}

// ---- making sources and objects ----------------------------------------------------------

DrDataSource* CreateDrDataSource(int kind, int blockSize, const uint8_t* stored) {
  int status = 0;
  DrDataSource* s = nullptr;
  if (kind == 0) {
    s = new DrDbDataSource(stored, blockSize, &status);
    // A block naming a result case of an attached results file remakes
    // the direct-results source, with the block's extra layers.
    int fileId = 0, analysisCode = 0;
    if (status == 0 &&
        DraGetResFileFromLabel(nameAt(s->block, 1), &fileId, &analysisCode) != DB_STS_RESULTS_FILE_UNKNOWN &&
        fileId != 0) {
      auto* db = static_cast<DrDbDataSource*>(s);
      std::unique_ptr<DrDbDataSource> direct(DrCreateDbDataSource(nameAt(db->block, 0), nameAt(db->block, 1),
                                                                  nameAt(db->block, 2), nameAt(db->block, 3),
                                                                  nameAt(db->block, 4), &status));
      // These pointers lead into the block of the first source, so that source may be deleted only
      // after SetExtraLayers has copied the names.
      std::vector<const char*> extra;
      for (int i = 0; i < db->extraLayerCount; ++i) extra.push_back(nameAt(db->block, 5 + i));
      if (direct && status == 0 && !extra.empty())
        status = direct->SetExtraLayers(static_cast<int>(extra.size()), extra.data());
      delete s;
      s = direct.release();
    }
  } else if (kind == 5 && stored && blockSize >= 4) {
    int id = 0;
    std::memcpy(&id, stored, 4);
    s = new DrElemScalarDataSource(id, &status);
  } else if (kind == 7 && stored && blockSize >= 268) {
    char name[257] = {};
    std::memcpy(name, stored, 256);
    int type = 0, location = 0;
    std::memcpy(&type, stored + 260, 4);
    std::memcpy(&location, stored + 264, 4);
    s = new DrDeriveDataSource(name, type, location == 3);
  } else {
    return nullptr;
  }
  // A source that could not be set up is deleted here, so the caller gets either a usable source,
  // which it then owns, or null.
  if (status != 0) {
    delete s;
    return nullptr;
  }
  return s;
}

// The read covers averageList when there is one, since averaging needs values beyond the requested
// entities; both lists are passed on to the object. A null result comes with a nonzero status.
DrDataObject* DrLoadDataObject(const FEMEntityList* entityList, const FEMEntityList* averageList, DrDataSource* source,
                               int* status) {
  DrSourceData d;
  *status = source->GetData(averageList ? averageList : entityList, &d);
  if (*status != 0) return nullptr;
  if (d.count == 0) {
    *status = DR_STS_NO_DATA;
    return nullptr;
  }
  // The descriptor records the source by kind, block size and block, the same three values from
  // which CreateDrDataSource makes a source.
  DrDataDescriptor descriptor(0, d.dataType, d.location);
  (void)descriptor.AddSource(source->kind, static_cast<int>(source->block.size()), source->block.data());
  DrDataObject* o = nullptr;
  // complexForm has to be taken from the source after GetData, because reading database results
  // can change it, for example from 1 to 3.
  switch (d.location) {
    case 0:
      o = new DrNodalObject(d.dataType, &descriptor, entityList, averageList, d.entities.get(), source->complexForm, 1);
      break;
    case 1:
      o = new DrElementObject(d.dataType, &descriptor, entityList, averageList, d.entities.get(), source->complexForm,
                              1, d.valueCount);
      break;
    case 2:
      o = new DrENodalObject(d.dataType, &descriptor, entityList, averageList, d.entities.get(), source->complexForm,
                             1);
      break;
    case 3:
      o = new DrCentroidObject(d.dataType, &descriptor, entityList, averageList, d.entities.get(), source->complexForm,
                               1);
      break;
    default:
      *status = DR_STS_NO_OBJECT;
      return nullptr;
  }
  // The source's arrays pass to the object without copying.
  o->AdoptArrays(d.valueCount, std::move(d.values), std::move(d.conjValues), std::move(d.offsets), std::move(d.systems),
                 std::move(d.patterns));
  return o;
}

// ---- names and ids ---------------------------------------------------------------------------

int DrGetResultCaseId(const char* loadCase, const char* resultCase, int* id) {
  // The id comes from the same lookup that gives init() its subCaseId. It is thus the subcase
  // within the load case, not the id that DbGetResultCaseId returns.
  int lc = 0;
  if (int st = DbGetLoadCaseId(loadCase, &lc)) return st;
  return LoadNameSubcaseLookup(lc, resultCase, id);
}

int DrGetResultIds(const char* primary, const char* secondary, int* primaryId, int* secondaryId) {
  if (int st = DbGetPriResId(primary, primaryId)) return st;
  return DbGetSecResId(*primaryId, secondary, secondaryId);
}

// Reads the labels into larger buffers, removes trailing blanks and cuts them to 80 characters.
// The outputs are written only after both lookups have succeeded.
int DrGetResultLabels(int primaryId, int secondaryId, char primary[81], char secondary[81]) {
  auto trim = [](char* s) {
    for (size_t n = std::strlen(s); n > 0 && s[n - 1] == ' '; --n) s[n - 1] = 0;
  };
  char p[128] = {}, s[128] = {};
  if (int st = DbGetPriResLabel(primaryId, p)) return st;
  if (int st = DbGetSecResLabel(primaryId, secondaryId, s)) return st;
  trim(p);
  trim(s);
  std::strncpy(primary, p, 80);
  primary[80] = 0;
  std::strncpy(secondary, s, 80);
  secondary[80] = 0;
  return 0;
}

// The title is written whatever the status, and is empty if the lookup put nothing into the
// buffer. Text beyond 80 characters is cut.
int DrGetSubcaseTitle(int loadCaseId, int resultCaseId, char title[81]) {
  char t[128] = {};
  const int st = LoadSubcaseNameLookup(loadCaseId, resultCaseId, t);
  std::memcpy(title, t, 80);
  title[80] = 0;
  return st;
}

int DrCountElemPositions() {
  int n = 0;
  return DbCountElemPos(&n) == 0 ? n : 0;
}

int DrGetResultTypeIds(int resultTypeId, int* primaryId, int* secondaryId) {
  ResultTypeRec rec{};
  rec.id = resultTypeId;
  const int st = DbGetResultType(&rec);
  *primaryId = st == 0 ? rec.primaryId : 0;
  *secondaryId = st == 0 ? rec.secondaryId : 0;
  return st;
}

int DrCheckLayerId(int resultCaseId, int resultTypeId, int layerId) {
  DbIdArray layers{0, nullptr};
  const int st = GetLayerIds(resultCaseId, resultTypeId, &layers);
  // When the layers cannot be listed, layer 1 is still accepted; other layers get the lookup's
  // status.
  if (st != 0) return layerId == 1 ? 0 : st;
  const bool found = std::find(layers.ids, layers.ids + layers.count, layerId) != layers.ids + layers.count;
  MEM_FREE(MEM_APPL_DB, layers.ids);
  return found ? 0 : DR_STS_LAYER_NOT_OF_RESULT;
}

// Collects an entry for each subcase that has a result case, labelled "load case, subcase". Load
// cases or subcases whose lookup fails are left out without an error, so success with an empty
// list is possible. No load case at all gives DR_STS_NO_LOAD_CASE.
int DrListResultCases(std::vector<DrResultCaseEntry>* cases) {
  cases->clear();
  PriLCInfo loadCases{0, nullptr};
  if (DbBulkGetPriLoadCaseInfo(&loadCases) != 0 || loadCases.count == 0) {
    DbFreePriLCInfo(&loadCases);
    return DR_STS_NO_LOAD_CASE;
  }
  for (int i = 0; i < loadCases.count; ++i) {
    const PriLCInfoItem& lc = loadCases.items[i];
    SubCaseInfo subs{0, nullptr};
    if (DbBulkGetSubCaseInfo(lc.id, &subs) != 0) continue;
    char name[81] = {};
    std::memcpy(name, lc.name, sizeof lc.name);
    // The name was copied into a zero-filled buffer first so that it ends with a zero; trailing
    // blanks would otherwise stand before the comma of the label.
    for (size_t n = std::strlen(name); n > 0 && name[n - 1] == ' '; --n) name[n - 1] = 0;
    for (int k = 0; k < subs.count; ++k) {
      int checked = 0;
      if (DbGetResultCaseId(lc.id, subs.items[k].id, &checked) != 0) continue;
      char title[81] = {};
      if (DrGetSubcaseTitle(lc.id, subs.items[k].id, title) != 0) continue;
      cases->push_back(DrResultCaseEntry{lc.id, subs.items[k].id, checked, std::string(name) + ", " + title});
    }
    DbFreeSubCaseInfo(&subs);
  }
  DbFreePriLCInfo(&loadCases);
  return 0;
}

// Writes trimmed titles straight into the string array's storage, for as many elements as both n
// and the array allow. If a title lookup fails, its status is returned and the elements before it
// stay filled.
int DrFillSubcaseTitles(int loadCaseId, const int* resultCaseIds, int n, SmValue* array) {
  int maxLen = 0, count = 0;
  char* storage = nullptr;
  if (!array || !SmSymbGetStrPtr(array, 0, &maxLen, &count, &storage) || !storage) return DR_STS_NO_DATA;
  for (int i = 0; i < std::min(n, count) && resultCaseIds; ++i) {
    char title[81] = {};
    if (const int st = DrGetSubcaseTitle(loadCaseId, resultCaseIds[i], title)) return st;
    const char* first = title;
    while (*first == ' ') ++first;
    size_t length = std::strlen(first);
    while (length > 0 && first[length - 1] == ' ') --length;
    length = std::min(length, static_cast<size_t>(std::max(maxLen, 0)));
    // Elements lie maxLen + 1 bytes apart, the extra byte being for the terminator. With maxLen =
    // 32, element 2 starts at byte 66.
    char* element = storage + static_cast<size_t>(i) * (static_cast<size_t>(maxLen) + 1);
    std::memcpy(element, first, length);
    element[length] = 0;
  }
  return 0;
}
