/*
 * Forwards integer sorting and searching to the shared array utilities; the row search takes its
 * key, stride and row count by value there.
 */
#include "elementprops/ep_array.h"

#include "utilities/array/arr.h"
#include "utilities/array/sort.h"

void EP_SORT_INT(int* values, const int* n) { SortIntInPlace(values, n); }

int EP_FIND_INT(const int* values, const int* n, const int* key, const int* sorted, int* position) {
  return ArrIntFind(values, n, key, sorted, position);
}

int ARRAY_BSEARCH_INT(const int* key, const int* table, const int* stride, const int* n) {
  return ArrIntBsearchRow(*key, table, *stride, *n);
}
