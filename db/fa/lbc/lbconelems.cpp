/*
 * Finds the LBCs acting on one element by walking the application regions and then the evaluated
 * FE regions, once for each of three entity kinds. Both public functions go through the same
 * collecting step, which gathers, sorts and thins out the ids. Nothing is kept between calls, so a
 * caller first asks for the count, sizes its array and then fetches, with no LBC change in
 * between.
 */
#include "db/fa/lbc/lbconelems.h"

#include <algorithm>
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcrecords.h"

namespace {

constexpr int kOeCountTooSmall = 13000093;
constexpr int kOeCountTooLarge = 13000157;
constexpr int kOeEntityCodes[] = {124, 153, 154};

// The distinct LBC ids on the element, ascending.
int oeCollect(int elementId, std::vector<int>& ids) {
  ids.clear();
  for (int code : kOeEntityCodes) {
    if (const int st = mDbInitLbcAppRegionByEntity(code, elementId)) return st;
    while (const DbLbcAppRegionRecord* r = mDbNextLbcAppRegionByEntity()) ids.push_back(r->lbcId);
  }
  for (int code : kOeEntityCodes) {
    if (const int st = DbInitLbcByEntity(code, elementId)) return st;
    while (const DbLbcFemRegionRecord* r = DbNextLbcByEntity()) ids.push_back(r->lbcId);
  }
  // Sorting comes first because unique drops only neighbouring repeats: 7, 3, 7 becomes 3, 7, 7
  // and then 3, 7.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return 0;
}

}  // namespace

int DbCountLbcsOnElems(int elementId, int* count) {
  std::vector<int> ids;
  if (const int st = oeCollect(elementId, ids)) return st;
  *count = static_cast<int>(ids.size());
  return 0;
}

int DbGetLbcsOnElems(int count, int elementId, int* ids) {
  std::vector<int> found;
  if (const int st = oeCollect(elementId, found)) return st;
  const int n = static_cast<int>(found.size());
  if (count < n) return kOeCountTooSmall;
  if (count > n) return kOeCountTooLarge;
  std::copy(found.begin(), found.end(), ids);
  return 0;
}
