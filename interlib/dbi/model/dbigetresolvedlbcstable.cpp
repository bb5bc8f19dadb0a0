// Resolved loads and boundary conditions of a group, and the ordering
// drivers of their parameters.
#include "interlib/dbi/model/dbigetresolvedlbcstable.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "db/fem/util/lbcrecarray.h"
#include "loadsbcs/graphics/LbcGroupMTable.h"
#include "loadsbcs/graphics/LbcGroupOrder.h"
#include "loadsbcs/graphics/MarkerPagedArray.h"
#include "loadsbcs/util/LbcReport.h"
#include "utilities/memory/mem.h"

namespace {

// The pool is allocated and released under this id, so both calls must go on naming the same one.
constexpr int kRltPoolApp = 27;

// The pool of the drivers: words words, or null after message 26006004.
int* rltPool(long long words) {
  // The bound keeps the byte count within 32 bits: the largest accepted value, 0x3ffffffe words,
  // gives 4294967288 bytes, so the cast loses nothing. A zero or negative count takes the same
  // message and null result as a failed allocation.
  void* block = words > 0 && words < 0x3fffffffLL ? MEM_ALLOC(kRltPoolApp, static_cast<unsigned>(words * 4)) : nullptr;
  if (!block) LbcShowMessage(LBC_STS_NO_MEMORY, 0, " ");
  return static_cast<int*>(block);
}

}  // namespace

// Works in two passes over one scratch pool: the first finds the parameters and groups, the second
// uses those groups to write the display order.
int LBC_ORDER_LBCS2(const int* n, const int* lbcIds, const int* priorities, const int* attributes, int* typeIds,
                    int* categories, int* targetDims, int* frameIds, int* dynamicFlags, int* groupCount,
                    int* groupSizes, int* outLbcIds, int* outPriorities, int* outAttributes, int* outPlaces,
                    int* groupOf) {
  *groupCount = 0;
  // An empty list is a success with zero groups; the other output arrays are not touched.
  if (*n <= 0) return 0;
  // Nine words per load/BC: grouping gets the pool from its start, ordering gets the part from 5 n
  // on, which leaves it 4 n. For n = 10 that is 90 words with the second part at word 50. The 9LL
  // makes the product 64-bit, so the bound in rltPool sees the true size.
  int* pool = rltPool(9LL * *n);
  if (!pool) return -1;
  int st = LbcGroupByParams(n, lbcIds, typeIds, categories, targetDims, frameIds, dynamicFlags, groupCount, groupSizes,
                            groupOf, pool);
  // Ordering reads the group count, sizes and membership, so it runs only after grouping has
  // succeeded.
  if (st == 0)
    st = LbcOrderLbcs(n, lbcIds, priorities, attributes, groupCount, groupSizes, groupOf, outLbcIds, outPriorities,
                      outAttributes, outPlaces, pool + 5 * *n);
  // Reached whether or not a pass failed, so the pool is released on each path; the detailed
  // status is then reduced to 0 or -1.
  MEM_FREE(kRltPoolApp, pool);
  return st == 0 ? 0 : -1;
}

// Follows the same two passes and pool layout as LBC_ORDER_LBCS2, but orders with the routine that
// takes no attributes. A change of the pool split has to be made in both.
int LBC_ORDER_LBCS(const int* n, const int* lbcIds, const int* priorities, int* typeIds, int* categories,
                   int* targetDims, int* frameIds, int* dynamicFlags, int* groupCount, int* groupSizes, int* outLbcIds,
                   int* outPriorities, int* outPlaces, int* groupOf) {
  *groupCount = 0;
  if (*n <= 0) return 0;
  int* pool = rltPool(9LL * *n);
  if (!pool) return -1;
  int st = LbcGroupByParams(n, lbcIds, typeIds, categories, targetDims, frameIds, dynamicFlags, groupCount, groupSizes,
                            groupOf, pool);
  if (st == 0)
    st = LbcOrderLbcs3(n, lbcIds, priorities, groupCount, groupSizes, groupOf, outLbcIds, outPriorities, outPlaces,
                       pool + 5 * *n);
  MEM_FREE(kRltPoolApp, pool);
  return st == 0 ? 0 : -1;
}

int DBI_LBC_TABLE_A(const int* n, const int* lbcIds, const int* priorities, int* typeIds, int* categories,
                    int* targetDims, int* frameIds, int* dynamicFlags, int* groupCount, int* groupSizes, int* outLbcIds,
                    int* outPriorities, int* outPlaces, int* groupOf) {
  return LBC_ORDER_LBCS(n, lbcIds, priorities, typeIds, categories, targetDims, frameIds, dynamicFlags, groupCount,
                        groupSizes, outLbcIds, outPriorities, outPlaces, groupOf);
}

int DBI_LBC_TABLE_B(const int* n, const int* lbcIds, const int* priorities, const int* attributes, int* typeIds,
                    int* categories, int* targetDims, int* frameIds, int* dynamicFlags, int* groupCount,
                    int* groupSizes, int* outLbcIds, int* outPriorities, int* outAttributes, int* outPlaces,
                    int* groupOf) {
  return LBC_ORDER_LBCS2(n, lbcIds, priorities, attributes, typeIds, categories, targetDims, frameIds, dynamicFlags,
                         groupCount, groupSizes, outLbcIds, outPriorities, outAttributes, outPlaces, groupOf);
}

int DbiLbcTableA(int n, const int* lbcIds, const int* priorities, int* typeIds, int* categories, int* targetDims,
                 int* frameIds, int* dynamicFlags, int* groupCount, int* groupSizes, int* outLbcIds, int* outPriorities,
                 int* outPlaces, int* groupOf) {
  // The address is that of this function's own parameter, so it is valid only until the call
  // returns.
  return DBI_LBC_TABLE_A(&n, lbcIds, priorities, typeIds, categories, targetDims, frameIds, dynamicFlags, groupCount,
                         groupSizes, outLbcIds, outPriorities, outPlaces, groupOf);
}

int DbiLbcTableB(int n, const int* lbcIds, const int* priorities, const int* attributes, int* typeIds, int* categories,
                 int* targetDims, int* frameIds, int* dynamicFlags, int* groupCount, int* groupSizes, int* outLbcIds,
                 int* outPriorities, int* outAttributes, int* outPlaces, int* groupOf) {
  return DBI_LBC_TABLE_B(&n, lbcIds, priorities, attributes, typeIds, categories, targetDims, frameIds, dynamicFlags,
                         groupCount, groupSizes, outLbcIds, outPriorities, outAttributes, outPlaces, groupOf);
}

// Orders the loads/BCs, resolves them into paged marker records, copies these into a record array
// and condenses that into the table. An early return leaves count and table as they were, even
// with status 0, so the caller should preset both.
int DbiGetResolvedLbcsTable(int tableMode, float scale, int n, const int* lbcIds, const int* a, const int* b,
                            const float* c, const char*, int d, int* count, DbiResolvedLbc** table) {
  LbcRecordArray records('M', 0);
  if (n <= 0) return 0;
  // Seventeen integer arrays of n entries.
  std::vector<int> block;
  // The vector signals a failed allocation by an exception; it is turned into a status here
  // because callers of this interface test return values.
  try {
    block.assign(17 * static_cast<std::size_t>(n), 0);
  } catch (const std::bad_alloc&) {
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return LBC_STS_NO_MEMORY;
  }
  const std::size_t un = static_cast<std::size_t>(n);
  // The block is cut into consecutive arrays whose offsets depend on each other, so a new or
  // resized array shifts those behind it and may change the factor 17. For n = 2, targetDims
  // starts at 4, frameIds at 10 and zeros at 28 of 34 entries.
  int* typeIds = block.data();
  int* categories = typeIds + un;
  int* targetDims = categories + un;  // 3 n
  int* frameIds = targetDims + 3 * un;
  int* dynamicFlags = frameIds + un;
  int* groupSizes = dynamicFlags + un;
  int* orderedIds = groupSizes + un;
  int* orderedPriorities = orderedIds + un;
  int* orderedAttributes = orderedPriorities + un;
  int* places = orderedAttributes + un;
  int* groupOf = places + un;
  int* markerCounts = groupOf + un;
  // Must stay unwritten: one array can stand in for both missing inputs only because it is passed
  // as const and keeps its initial zeros.
  int* zeros = markerCounts + un;  // priorities and attributes not given
  int groupCount = 0;
  if (int st =
          DbiLbcTableB(n, lbcIds, a ? a : zeros, b ? b : zeros, typeIds, categories, targetDims, frameIds, dynamicFlags,
                       &groupCount, groupSizes, orderedIds, orderedPriorities, orderedAttributes, places, groupOf))
    return st;
  // The factors in c follow the input order while the ordered arrays follow display places, so
  // each one is fetched through places. With places {2, 0, 1} and c {1, 2, 3} the scales become
  // {3, 1, 2}. Without c each factor stays 1.
  std::vector<float> scales(un, 1.0f);
  if (c)
    for (std::size_t i = 0; i < un; ++i) scales[i] = c[places[i]];
  MarkerPagedArray markers;
  int tableId = 0;
  int total = 0;
  // Any mode other than the flags mode falls back to the plain records mode, because the steps
  // below need the kept records.
  const int mode = tableMode == LBC_GRP_RECORDS_FLAGS ? LBC_GRP_RECORDS_FLAGS : LBC_GRP_RECORDS;
  if (int st = LbcCreateGrpMTableC(mode, scale, n, groupCount, groupSizes, orderedIds, orderedPriorities,
                                   orderedAttributes, scales.data(), markerCounts, &tableId, nullptr, &total, markers))
    return st;
  // No resolved records is a success without a table.
  if (total <= 0) return 0;
  if (!records.grow(total)) {
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return LBC_STS_NO_MEMORY;
  }
  // The condensing step takes a record array, not the paged one, so the records are copied across
  // one by one in unchanged order.
  for (int i = 0; i < total; ++i) {
    const MarkerEntityRecord* from = markers.at(i);
    char* to = records.at(i);
    if (!from || !to) return LBC_STS_NO_MEMORY;
    // Copies the size of the source record, so a slot of the 'M' array must be at least that
    // large.
    std::memcpy(to, from, sizeof *from);
  }
  return DbiResolvedLbcsTableFromRecords(total, records, d, count, table);
}
