// Sorting helpers of the results utilities.
#include "results/util/ressort.h"

#include "utilities/array/sort.h"

void ResSortInts(int count, int* ids) {
  if (count > 1) SortIntInPlace(ids, &count);
}

// Compares each entry with the last one kept, so equal ids must be adjacent: 2, 2, 5, 5, 9 becomes
// 2, 5, 9 and returns 3. Entries past the new count are leftovers.
int ResSortUnique(int count, int* ids) {
  if (count < 1) return 0;
  int kept = 1;
  for (int i = 1; i < count; ++i)
    if (ids[i] != ids[kept - 1]) ids[kept++] = ids[i];
  return kept;
}

#include <cstring>
#include <utility>
#include <vector>

namespace {

// The family's partition: the pivot taken once, i and j meeting from both
// ends, before/after relative to the pivot.
template <class Before, class After, class Swap, class Pivot>
void quicksort(int first, int last, Pivot pivotAt, Before before, After after, Swap swap) {
  // Only the left part is sorted by recursion; the right part is taken by the next turn of this
  // loop. With keys 3, 1, 2 the pivot is 1, the first swap gives 1, 3, 2, and the loop goes on
  // with positions 1 to 2, where pivot 3 leads to 1, 2, 3.
  while (first < last) {
    // The pivot is held by value because swaps may move the entry it came from.
    const auto pivot = pivotAt((first + last) / 2);
    int i = first, j = last;
    do {
      while (before(i, pivot) && i < last) ++i;
      while (after(j, pivot) && j > first) --j;
      // Both scans stop at keys equal to the pivot, so equal keys get swapped too and their
      // original order is lost.
      if (j < i) break;
      swap(i, j);
      ++i, --j;
    } while (j >= i);
    if (first < j) quicksort(first, j, pivotAt, before, after, swap);
    first = i;
  }
}

// Descending order comes from reversing both comparisons, which must change together. The optional
// callback runs after each key swap with the same two positions, which keeps companion arrays in
// step with the keys.
template <class K>
void sortKeys(int first, int last, K* keys, bool ascending, void (*extra)(int, int, void*), void* context) {
  quicksort(
      first, last, [keys](int p) { return keys[p]; },
      [keys, ascending](int i, K pivot) { return ascending ? keys[i] < pivot : keys[i] > pivot; },
      [keys, ascending](int j, K pivot) { return ascending ? keys[j] > pivot : keys[j] < pivot; },
      [keys, extra, context](int i, int j) {
        std::swap(keys[i], keys[j]);
        if (extra) extra(i, j, context);
      });
}

// Arrays that travel with the keys; a null pointer means that kind is not present, and length is
// the byte size of one record.
struct Companions {
  int* ints = nullptr;
  float* reals = nullptr;
  char* records = nullptr;
  int length = 0;
};

void swapCompanions(int i, int j, void* context) {
  const Companions& c = *static_cast<const Companions*>(context);
  if (c.ints) std::swap(c.ints[i], c.ints[j]);
  if (c.reals) std::swap(c.reals[i], c.reals[j]);
  // Records are addressed by byte offset: with length 12, position 3 starts at byte 36. The
  // caller's length must therefore be the true spacing of the records.
  if (c.records && c.length > 0) {
    std::vector<char> buffer(static_cast<size_t>(c.length));
    char* a = c.records + static_cast<size_t>(i) * c.length;
    char* b = c.records + static_cast<size_t>(j) * c.length;
    std::memcpy(buffer.data(), a, buffer.size());
    std::memcpy(a, b, buffer.size());
    std::memcpy(b, buffer.data(), buffer.size());
  }
}

}  // namespace

void ResQSortIntsWithInts(int first, int last, int* keys, int* ints) {
  Companions c{ints, nullptr, nullptr, 0};
  // The callback gets the address of a local, which is sound because sortKeys has finished with it
  // before returning.
  sortKeys(first, last, keys, true, swapCompanions, &c);
}
void ResSortIntsWithInts(int count, int* keys, int* ints) {
  // The ranged sorts take an inclusive last position, so a count of 4 becomes 0 to 3.
  if (count > 1) ResQSortIntsWithInts(0, count - 1, keys, ints);
}
void ResQSortIntsWithRecords(int first, int last, int* keys, void* records, int length) {
  Companions c{nullptr, nullptr, static_cast<char*>(records), length};
  sortKeys(first, last, keys, true, swapCompanions, &c);
}
void ResSortIntsWithRecords(int count, int* keys, void* records, int length) {
  if (count > 1) ResQSortIntsWithRecords(0, count - 1, keys, records, length);
}
void ResQSortIntsWithIntsRecords(int first, int last, int* keys, int* ints, void* records, int length) {
  // Both companions move in the same swap, so an id, its integer and its record stay at one
  // position.
  Companions c{ints, nullptr, static_cast<char*>(records), length};
  sortKeys(first, last, keys, true, swapCompanions, &c);
}
void ResSortIntsWithIntsRecords(int count, int* keys, int* ints, void* records, int length) {
  if (count > 1) ResQSortIntsWithIntsRecords(0, count - 1, keys, ints, records, length);
}
void ResQSortRealsDescWithRecords(int first, int last, float* keys, void* records, int length) {
  Companions c{nullptr, nullptr, static_cast<char*>(records), length};
  sortKeys(first, last, keys, false, swapCompanions, &c);
}
void ResSortRealsDescWithRecords(int count, float* keys, void* records, int length) {
  if (count > 1) ResQSortRealsDescWithRecords(0, count - 1, keys, records, length);
}
// Without a callback only the keys move.
void ResQSortIntsDesc(int first, int last, int* keys) { sortKeys(first, last, keys, false, nullptr, nullptr); }
void ResSortIntsDesc(int count, int* keys) {
  if (count > 1) ResQSortIntsDesc(0, count - 1, keys);
}
void ResQSortIntsAsc(int first, int last, int* keys) { sortKeys(first, last, keys, true, nullptr, nullptr); }
void ResQSortRealsDesc(int first, int last, float* keys) { sortKeys(first, last, keys, false, nullptr, nullptr); }
void ResSortRealsDesc(int count, float* keys) {
  if (count > 1) ResQSortRealsDesc(0, count - 1, keys);
}
void ResQSortRealsAsc(int first, int last, float* keys) { sortKeys(first, last, keys, true, nullptr, nullptr); }
void ResSortRealsAsc(int count, float* keys) {
  if (count > 1) ResQSortRealsAsc(0, count - 1, keys);
}
void ResQSortRealsDescWithInts(int first, int last, float* keys, int* ints) {
  Companions c{ints, nullptr, nullptr, 0};
  sortKeys(first, last, keys, false, swapCompanions, &c);
}
void ResSortRealsDescWithInts(int count, float* keys, int* ints) {
  if (count > 1) ResQSortRealsDescWithInts(0, count - 1, keys, ints);
}
void ResQSortRealsAscWithInts(int first, int last, float* keys, int* ints) {
  Companions c{ints, nullptr, nullptr, 0};
  sortKeys(first, last, keys, true, swapCompanions, &c);
}
void ResSortRealsAscWithInts(int count, float* keys, int* ints) {
  if (count > 1) ResQSortRealsAscWithInts(0, count - 1, keys, ints);
}
void ResQSortRealsAscWithReals(int first, int last, float* keys, float* values) {
  // The second slot carries the real companions; the keys alone decide the order.
  Companions c{nullptr, values, nullptr, 0};
  sortKeys(first, last, keys, true, swapCompanions, &c);
}
void ResSortRealsAscWithReals(int count, float* keys, float* values) {
  if (count > 1) ResQSortRealsAscWithReals(0, count - 1, keys, values);
}

// The bound n is the last array index, not a count. With n = 1, rows (2, 5) and (2, 7) tie in
// array 0 and array 1 decides, giving 1. Fully equal rows give 0.
int ResRowsLess(int n, int a, int b, int* const* keys) {
  for (int k = 0; k <= n; ++k)
    if (keys[k][a] != keys[k][b]) return keys[k][a] < keys[k][b] ? 1 : 0;
  return 0;
}

// Not the negation of ResRowsLess: for equal rows both return 0.
int ResRowsGreater(int n, int a, int b, int* const* keys) {
  for (int k = 0; k <= n; ++k)
    if (keys[k][a] != keys[k][b]) return keys[k][a] > keys[k][b] ? 1 : 0;
  return 0;
}

void ResQSortRowsLex(int n, int arrayCount, int first, int last, int* const* keys, int* ints) {
  // Copies the n + 1 key values of the pivot row, because swaps during partitioning can overwrite
  // that row.
  auto row = [keys, n](int p) {
    std::vector<int> values(static_cast<size_t>(n) + 1);
    for (int k = 0; k <= n; ++k) values[static_cast<size_t>(k)] = keys[k][p];
    return values;
  };
  auto compare = [keys, n](int p, const std::vector<int>& pivot) {
    for (int k = 0; k <= n; ++k)
      if (keys[k][p] != pivot[static_cast<size_t>(k)]) return keys[k][p] < pivot[static_cast<size_t>(k)] ? -1 : 1;
    return 0;
  };
  quicksort(
      first, last, row, [&](int i, const std::vector<int>& pivot) { return compare(i, pivot) < 0; },
      [&](int j, const std::vector<int>& pivot) { return compare(j, pivot) > 0; },
      [keys, arrayCount, ints](int i, int j) {
        // Arrays beyond n are not compared but still move, otherwise the rows would be torn apart.
        for (int k = 0; k < arrayCount; ++k) std::swap(keys[k][i], keys[k][j]);
        if (ints) std::swap(ints[i], ints[j]);
      });
}

void ResSortRowsLex(int arrayCount, int rowCount, int* ints, int* const* keys) {
  if (arrayCount < 2 || rowCount < 2) return;
  // Each pass sorts by one more array than the pass before. The last compares all of them and so
  // fixes the final order.
  for (int n = 0; n < arrayCount; ++n) ResQSortRowsLex(n, arrayCount, 0, rowCount - 1, keys, ints);
}
