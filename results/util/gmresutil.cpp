/*
 * Gives result code its id lookups, index sorting, interval and extreme searches, lists of region,
 * material and topology ids, element node coordinates and viewport notification. An id index is
 * sorted once on setup, which also picks its search function, and later lookups go through that
 * pointer. The sort helpers leave a permutation that the record permuter can then apply to
 * companion data. Id lists come back in arrays made with new[], to be handed to GmResFreeIds.
 * Functions that query the model index validate it before reading it.
 */
#include "results/util/gmresutil.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "db/fa/pp/physpropregion.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/graphics/vp/dbidlist.h"
#include "db/graphics/vp/dbviewport.h"
#include "db/util/dbheap.h"
#include "fem/femutil.h"
#include "results/DataRegister/drsingle.h"
#include "results/util/femindex.h"
#include "sm/misc/smsupport.h"
#include "utilities/strings/utltime.h"
#include "utilities/sys/stubs.h"

namespace {

int gmResFlag = 0;

// Sorts values ascending and applies the same reordering to permutation, which must hold indices 0
// to count - 1 on entry. Values {30, 10, 20} with permutation {0, 1, 2} give {10, 20, 30} and {1,
// 2, 0}. Equal values keep the order their indices had in permutation.
template <class T>
void gmSortByIndex(int count, int* permutation, T* values, int* sorted) {
  *sorted = 0;
  // Values already in order leave both arrays untouched and *sorted at 0, so a caller can skip
  // permuting its companion data.
  if (count < 2 || std::is_sorted(values, values + count)) return;
  *sorted = 1;
  // The comparison and the rewrite below both look up values by original index, so they need a
  // copy that stays unchanged.
  const std::vector<T> copy(values, values + count);
  std::stable_sort(permutation, permutation + count, [&](int a, int b) { return copy[a] < copy[b]; });
  for (int k = 0; k < count; ++k) values[k] = copy[permutation[k]];
}

}  // namespace

int GmResIdIndexLinear(const GmResIdIndex* index, int id) {
  for (int i = 0; i < index->count; ++i)
    if (index->ids[i] == id) return i;
  return -1;
}

// Computes the position directly for evenly spaced ids; needs a non-zero step and at least one id.
int GmResIdIndexArithmetic(const GmResIdIndex* index, int id) {
  // The subtraction is done in 64 bits because the difference of two ints can overflow an int.
  const long long position = (static_cast<long long>(id) - index->ids[0]) / index->step;
  if (position < 0 || position >= index->count) return -1;
  // Division drops the remainder, so the id must be compared. With ids 10, 20, 30, both 25 and 5
  // land on valid positions (1 and 0) but match neither id there, giving -1.
  return index->ids[position] == id ? static_cast<int>(position) : -1;
}

// Needs ascending ids. With duplicates it returns whichever matching position it meets first, not
// necessarily the lowest.
int GmResIdIndexBinary(const GmResIdIndex* index, int id) {
  int lo = 0, hi = index->count - 1;
  while (hi >= lo) {
    const int mid = lo + (hi - lo) / 2;
    if (id < index->ids[mid])
      hi = mid - 1;
    else if (id > index->ids[mid])
      lo = mid + 1;
    else
      return mid;
  }
  return -1;
}

// Sorts the caller's array in place and keeps the pointer, so the array must outlive the index. A
// non-zero owned means that release frees it with delete[]. Positions returned by later lookups
// refer to the sorted order.
void GmResIdIndexInit(GmResIdIndex* index, int count, int* ids, int owned) {
  index->count = count;
  index->ids = ids;
  index->owned = owned;
  index->step = 0;
  if (count > 0) SortIntIfNeeded(count, ids);
  // Short lists are scanned; this return also guarantees that ids[0] and ids[1] exist below.
  if (count <= 8) {
    index->search = GmResIdIndexLinear;
    return;
  }
  const long long step = static_cast<long long>(ids[1]) - ids[0];
  index->search = GmResIdIndexBinary;
  // A step of 0 (duplicate leading ids) would divide by zero in the arithmetic search, and a
  // larger one does not fit the int field, so both stay with the binary search.
  if (step == 0 || step > 2147483647LL) return;
  for (int i = 2; i < count; ++i)
    if (static_cast<long long>(ids[i]) - ids[i - 1] != step) return;
  index->step = static_cast<int>(step);
  index->search = GmResIdIndexArithmetic;
}

// Works on a copy, so the caller's ids are neither reordered nor retained. Returns null for an
// empty list; otherwise the result goes to GmResIdIndexDelete.
GmResIdIndex* GmResIdIndexNew(int count, const int* ids) {
  if (count <= 0) return nullptr;
  int* copy = new int[count];
  std::memcpy(copy, ids, sizeof(int) * static_cast<size_t>(count));
  auto* index = new GmResIdIndex;
  GmResIdIndexInit(index, count, copy, 1);
  return index;
}

int GmResIdIndexFind(const GmResIdIndex* index, int id) {
  return index && index->search ? index->search(index, id) : -1;
}

void GmResIdIndexRelease(GmResIdIndex* index) {
  if (!index) return;
  if (index->owned) delete[] index->ids;
  *index = GmResIdIndex{};
}

void GmResIdIndexDelete(GmResIdIndex* index) {
  GmResIdIndexRelease(index);
  delete index;
}

void GmResSortRealsByIndex(int count, int* permutation, float* values, int* sorted) {
  gmSortByIndex(count, permutation, values, sorted);
}

void GmResSortIntsByIndex(int count, int* permutation, int* values, int* sorted) {
  gmSortByIndex(count, permutation, values, sorted);
}

// Record k becomes the former record permutation[k], the convention the sort helpers produce.
// Length is the record size in bytes.
void GmResPermuteRecords(int count, const int* permutation, void* records, int length) {
  if (count <= 0 || length <= 0) return;
  auto* bytes = static_cast<unsigned char*>(records);
  const std::vector<unsigned char> copy(bytes, bytes + static_cast<size_t>(count) * length);
  for (int k = 0; k < count; ++k)
    std::memcpy(bytes + static_cast<size_t>(k) * length, copy.data() + static_cast<size_t>(permutation[k]) * length,
                static_cast<size_t>(length));
}

// Needs ascending values and a count of at least 1. For {0, 10, 20, 30} and x = 15, lo and hi
// close in on 1 and 2, and the result is 1. An x below the first value gives 0; one at or above
// the last gives count - 1.
int GmResFindInterval(float x, int count, const float* values) {
  int lo = 0, hi = count - 1;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (x < values[mid])
      hi = mid;
    else
      lo = mid;
  }
  return x >= values[hi] ? hi : lo;
}

// Entries without data or with a null real are skipped, and ties keep the lowest index. The result
// is also 0 when nothing qualifies, so 0 alone does not prove that a minimum exists.
int GmResFindMinIndex(int count, const float* values, const int* hasData) {
  float best = 3.4028235e38f;
  int at = 0;
  for (int i = 0; i < count; ++i)
    if (hasData[i] && !UtlIsNullReal(values[i]) && values[i] < best) best = values[i], at = i;
  return at;
}

int GmResFindMaxIndex(int count, const float* values, const int* hasData) {
  float best = -3.4028235e38f;
  int at = 0;
  for (int i = 0; i < count; ++i)
    if (hasData[i] && !UtlIsNullReal(values[i]) && values[i] > best) best = values[i], at = i;
  return at;
}

void GmResClampToFloat(const DbNodeRecord* node, float point[3]) {
  point[0] = DrSingle(node->x);
  point[1] = DrSingle(node->y);
  point[2] = DrSingle(node->z);
}

void GmResCopyNodeCoordsD(const DbNodeRecord* node, double point[3]) {
  point[0] = node->x;
  point[1] = node->y;
  point[2] = node->z;
}

// Duplicates are squeezed out in place and list->count shrinks; the array keeps its allocated
// size.
void GmResSortUniqueIds(GmResIdList* list, int* ids) {
  if (list->count <= 0) return;
  SortIntIfNeeded(list->count, ids);
  list->count = static_cast<int>(std::unique(ids, ids + list->count) - ids);
}

// With no regions it returns 0 and leaves list->ids as it was, so the caller should pass an
// initialised list.
int GmResGetPropRegionIds(GmResIdList* list) {
  int count = 0;
  if (const int st = DbFCountRegionIds(&count)) return st;
  list->count = count > 0 ? count : 0;
  if (list->count == 0) return 0;
  int* ids = new int[list->count];
  if (const int st = DbFGetAllRegionIds(list->count, ids)) {
    delete[] ids;
    list->count = 0;
    return st;
  }
  list->ids = ids;
  return 0;
}

int GmResGetRegionMaterialIds(GmResIdList* list) {
  if (const int st = GmResGetPropRegionIds(list)) return st;
  for (int i = 0; i < list->count; ++i) {
    char name[32];
    int elementType = 0, dofSet = 0, condense = 0, geometric = 0, formulation = 0, laminate = 0, reserved = 0;
    int material = 0, linearity = 0, directionality = 0;
    if (const int st =
            DbFGetRegionDefinition(list->ids[i], name, &elementType, &dofSet, &condense, &geometric, &formulation,
                                   &laminate, &reserved, &material, &linearity, &directionality)) {
      GmResFreeIds(list->ids);
      *list = GmResIdList{};
      return st;
    }
    // The region id has been used by now, so its slot is reused for the material; regions sharing
    // a material are merged by the sort below.
    list->ids[i] = material;
  }
  GmResSortUniqueIds(list, list->ids);
  return 0;
}

void GmResFreeIds(int* ids) { delete[] ids; }

int GmResGetElementTopologies(GmResIdList* list) {
  const int st = FEMIndexValidate();
  list->count = 0;
  // A model without elements is accepted and yields an empty list, still with an allocated array
  // to free.
  if (st != 0 && st != FEM_INDEX_NO_ELEMS) return st;
  constexpr int room = 100;
  list->ids = new int[room];
  const FEMIndex* x = FEMIndexGet();
  int previous = -1;
  for (int e = 0; e < x->elemCount; ++e) {
    const int code = x->elemTopologies[e];
    // Neighbouring elements often share a topology, so a run of equal codes skips the search.
    // Codes stay in order of first appearance, and new ones beyond the array's room are dropped.
    if (code == previous) continue;
    previous = code;
    if (std::find(list->ids, list->ids + list->count, code) == list->ids + list->count && list->count < room)
      list->ids[list->count++] = code;
  }
  return 0;
}

// Failing to list the viewports counts as success. Otherwise the first failing viewport ends the
// loop and its status is returned; a viewport with no display record is passed over.
int GmResNotifyViewports(int value) {
  DbIdList list{};
  if (DbGetViewportIds(&list) != 0) {
    DbIdFree(&list);
    return 0;
  }
  int status = 0;
  for (int i = 0; i < list.count && status == 0; ++i) {
    void* record = nullptr;
    status = ViewportDisplayRecordQuery(list.ids[i], &record);
    if (status == 0 && record) status = ViewportDisplayOperation(record, value);
  }
  DbIdFree(&list);
  return status;
}

int GmResModelHasEntities(int kind) {
  if (FEMIndexValidate() != 0) return 0;
  switch (kind) {
    case 1:
      return FEMIndexHasBars();
    case 2:
      return FEMIndexHasShells();
    case 3:
      return FEMIndexHasSolids();
    default:
      return 0;
  }
}

namespace {

int gmNoPoints(std::vector<float>& points, std::vector<double>* exact) {
  points.clear();
  if (exact) exact->clear();
  return 0;
}

// Points of every node slot: present nodes from their records (also as
// doubles when asked), missing ones completed; the slot count. An element whose node slots or
// node addresses its page cannot hold (damage, reported by the checked read) has no points: 0.
int gmElemPoints(const DbElemRecord* element, std::vector<float>& points, std::vector<double>* exact) {
  const int slots = element->nodeCount;
  points.clear();
  if (exact) exact->clear();
  if (slots < 0) return 0;
  const RecordKey* refs = nullptr;
  if (slots > 0) {
    const int st = dbRecordRead(element->nodes, slots, &refs);
    if (st == DB_STS_HEAP_DAMAGED) return gmNoPoints(points, exact);
    // Any other failure to read the node references leaves refs null, which makes every slot below
    // count as missing.
    if (st != 0) refs = nullptr;
  }
  std::vector<int> ids(static_cast<size_t>(slots), 0);
  points.assign(3 * static_cast<size_t>(slots), 0.0f);
  if (exact) exact->assign(3 * static_cast<size_t>(slots), 0.0);
  bool missing = false;
  for (int k = 0; k < slots; ++k) {
    const DbNodeRecord* node = nullptr;
    const int st = refs ? dbRecordRead(refs[k], 1, &node) : DB_STS_HEAP_BAD_PAGE;
    if (st == DB_STS_HEAP_DAMAGED) return gmNoPoints(points, exact);
    if (st != 0 || !node) {
      missing = true;
      continue;
    }
    ids[k] = node->id;
    GmResClampToFloat(node, &points[3 * static_cast<size_t>(k)]);
    if (exact) GmResCopyNodeCoordsD(node, &(*exact)[3 * static_cast<size_t>(k)]);
  }
  if (missing) {
    // Missing slots still have id 0 here, while the present ones carry their ids and coordinates
    // for the completion to work from.
    FemUGetMissingNodesC(ids.data(), points.data(), 3, element->topology);
    // Completed points exist just in single precision, so they are widened into the id 0 slots;
    // present nodes keep their exact doubles.
    if (exact)
      for (int k = 0; k < slots; ++k)
        if (ids[k] == 0)
          for (int c = 0; c < 3; ++c) (*exact)[3 * k + c] = points[3 * k + c];
  }
  return slots;
}

}  // namespace

// Writes x, y, z triples for at most count nodes and returns how many were written, which is 0 for
// a damaged element. Points needs room for 3 * count floats.
int GmResGetElemNodeCoords(const DbElemRecord* element, int count, float* points) {
  std::vector<float> all;
  const int n = std::min(count, gmElemPoints(element, all, nullptr));
  std::copy(all.begin(), all.begin() + 3 * n, points);
  return n;
}

int GmResGetElemNodeCoordsD(const DbElemRecord* element, int count, double* points) {
  std::vector<float> all;
  std::vector<double> exact;
  const int n = std::min(count, gmElemPoints(element, all, &exact));
  std::copy(exact.begin(), exact.begin() + 3 * n, points);
  return n;
}

void GmResSetFlag() { gmResFlag = 1; }
int GmResGetFlag() { return gmResFlag; }
void GmResClearFlag() { gmResFlag = 0; }
