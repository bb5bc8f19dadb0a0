// LBCs on an element through application and FE regions.
#include "db/fa/lbc/lbconelems.h"

#include <algorithm>
#include <vector>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcentitycache.h"

namespace {

constexpr int kLbcOnElemKind = 124;
constexpr int kLbcOnElemsTooFew = 13000093;
constexpr int kLbcOnElemsTooMany = 13000157;

// The distinct LBC ids of both region kinds, ascending.
int lbcOnElemsCollect(int elemId, std::vector<int>& ids) {
  ids.clear();
  int total = 0;
  if (int st = DbFCountLbc(&total)) return st;
  if (total <= 0) return 0;
  std::vector<int> found(static_cast<size_t>(total));
  int n = 0;
  if (int st = DbGetLbcsOnGeometry(kLbcOnElemKind, elemId, &n, found.data())) return st;
  ids.assign(found.begin(), found.begin() + n);
  n = 0;
  if (int st = DbGetLbcsOnEntity(kLbcOnElemKind, elemId, &n, found.data())) return st;
  ids.insert(ids.end(), found.begin(), found.begin() + n);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return 0;
}

}  // namespace

int DbCountLbcsOnElems(int elemId, int* count) {
  std::vector<int> ids;
  const int st = lbcOnElemsCollect(elemId, ids);
  *count = static_cast<int>(ids.size());
  return st;
}

int DbGetLbcsOnElems(int expected, int elemId, int* ids) {
  std::vector<int> found;
  if (int st = lbcOnElemsCollect(elemId, found)) return st;
  const int n = static_cast<int>(found.size());
  if (expected < n) return kLbcOnElemsTooFew;
  if (expected > n) return kLbcOnElemsTooMany;
  std::copy(found.begin(), found.end(), ids);
  return 0;
}
