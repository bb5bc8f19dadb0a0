// Grouping and display order of loads/BCs.
#include "loadsbcs/graphics/LbcGroupOrder.h"

#include <algorithm>
#include <vector>

#include "loadsbcs/util/LbcParams.h"
#include "utilities/array/sort.h"

// Checks the inputs, then leaves the grouping to LBC_GROUP_BY_TYPE with the unneeded arguments set
// to 0. The group count is already 0 when an empty list or a bad order entry ends the call early.
int LbcGroupLbcs(const int* n, const int* sortedTypes, const int* order, const int* categories, const int* targetDims,
                 int* groupCount, int* members, int* keys, int* groupOf) {
  *groupCount = 0;
  if (*n <= 0) return 0;
  // The entries of order are 1-based positions, so with 4 loads/BCs only 1 to 4 are accepted; a
  // single 0 or 5 rejects the whole call before grouping starts.
  for (int i = 0; i < *n; ++i)
    if (order[i] < 1 || order[i] > *n) return -1;
  const int unused = 0;
  return LBC_GROUP_BY_TYPE(&unused, &unused, n, sortedTypes, order, categories, targetDims, &unused, &unused,
                           groupCount, members, keys, groupOf) == 0
             ? 0
             : -1;
}

int LbcOrderLbcs(const int* n, const int* lbcIds, const int* priorities, const int* attributes, const int* groupCount,
                 const int* members, const int* groupOf, int* outLbcIds, int* outPriorities, int* outAttributes,
                 int* outPlaces, int* scratch) {
  if (*n <= 0) return 0;
  // The input positions 0 to n-1 travel through the ordering as one more column, so outPlaces
  // tells where each output entry came from. The scratch array is cut into four blocks of n words:
  // for n = 5 they start at 0, 5, 10 and 15.
  std::vector<int> places(static_cast<std::size_t>(*n));
  for (int i = 0; i < *n; ++i) places[static_cast<std::size_t>(i)] = i;
  LBC_ORDER_GROUPS4(n, lbcIds, priorities, attributes, places.data(), groupCount, members, groupOf, outLbcIds,
                    outPriorities, outAttributes, outPlaces, scratch, scratch + *n, scratch + 2 * *n, scratch + 3 * *n);
  return 0;
}

int LbcOrderLbcs3(const int* n, const int* lbcIds, const int* priorities, const int* groupCount, const int* members,
                  const int* groupOf, int* outLbcIds, int* outPriorities, int* outPlaces, int* scratch) {
  if (*n <= 0) return 0;
  std::vector<int> places(static_cast<std::size_t>(*n));
  for (int i = 0; i < *n; ++i) places[static_cast<std::size_t>(i)] = i;
  LBC_ORDER_GROUPS(n, lbcIds, priorities, places.data(), groupCount, members, groupOf, outLbcIds, outPriorities,
                   outPlaces, scratch, scratch + *n, scratch + 2 * *n, scratch + 3 * *n);
  return 0;
}

int LbcGroupByParams(const int* n, const int* lbcIds, int* typeIds, int* categories, int* targetDims, int* frameIds,
                     int* dynamicFlags, int* groupCount, int* groupSizes, int* groupOf, int* pool) {
  *groupCount = 0;
  if (*n <= 0) return 0;
  if (LBC_GET_LBC_PARAMS_NEW(n, lbcIds, typeIds, categories, targetDims, frameIds, dynamicFlags) != 0) return -1;
  // The pool is split into n words of sorted types, n words of order and 3 x n words of keys,
  // enough for n groups of one member. With n = 4 the parts start at 0, 4 and 8 and end at 20.
  int* sorted = pool;
  int* order = pool + *n;
  int* keys = pool + 2 * *n;
  if (*n == 1) {
    sorted[0] = typeIds[0];
    order[0] = 1;
  } else {
    // The types are sorted in a copy, because typeIds is also an output and has to stay in step
    // with lbcIds.
    std::copy(typeIds, typeIds + *n, sorted);
    SortIntQuick(sorted, order, n);
  }
  return LbcGroupLbcs(n, sorted, order, categories, targetDims, groupCount, groupSizes, keys, groupOf);
}
