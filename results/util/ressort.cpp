// Sorting helpers of the results utilities.
#include "results/util/ressort.h"

#include "utilities/array/sort.h"

void ResSortInts(int count, int* ids) {
  if (count > 1) SortIntInPlace(ids, &count);
}

int ResSortUnique(int count, int* ids) {
  if (count < 1) return 0;
  int kept = 1;
  for (int i = 1; i < count; ++i)
    if (ids[i] != ids[kept - 1]) ids[kept++] = ids[i];
  return kept;
}
