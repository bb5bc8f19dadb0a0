// Nodes and elements of an LBC, LBCs of an entity.
#include "db/fa/lbc/lbcentities.h"

#include <algorithm>
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcstatus.h"
#include "db/fa/pp/ppstatus.h"

namespace {

// Turns LBC region records into sorted id lists, in both directions: from an LBC to its nodes or
// elements, and from an entity to the LBCs with FE regions on it. The node and element queries
// share one collector and differ in the kinds they accept and in whether repeats survive. Results
// are gathered and sorted in full before the copy, so a short buffer receives the smallest ids.
// With collected ids 7, 3, 7 and capacity 2, the node query returns 3, 7 with kLeTooManyNodes,
// while the element query returns 3, 7 with 0.
constexpr int kLeTooManyNodes = 13000048;
constexpr int kLeTooManyElements = 13000132;

bool leIsElementKind(int kind) { return kind == 124 || (kind >= 153 && kind <= 157); }

// Entity ids of the LBC's FE regions (or FE-only region entities) that pass.
template <class Accept>
int leCollect(int lbcId, Accept accept, std::vector<int>& ids) {
  if (int st = DbInitLbcFemRegionByLbc(lbcId)) return st;
  while (DbLbcFemRegionRecord* r = DbGetNextLbcFemRegion())
    if (accept(r->entityType)) ids.push_back(r->entityId);
  // Region entities are a fallback, read only when no FE region passed the filter. If some
  // application region is not FE, the list stays empty and the result is still 0, so callers see a
  // count of zero rather than an error.
  if (!ids.empty()) return 0;
  int allFem = 0;
  if (int st = DbIsLbcAllAppRegionsFem(lbcId, &allFem)) return st;
  if (!allFem) return 0;
  if (int st = mDbInitLbcAppRegionByLbc(lbcId)) return st;
  while (DbLbcAppRegionRecord* r = mDbNextLbcAppRegionByLbc())
    if (accept(r->entityType)) ids.push_back(r->entityId);
  return 0;
}

}  // namespace

int DbFGetNodesByLbc(int lbcId, int capacity, int* count, int* ids) {
  if (!count) return LBC_STS_NULL_ARGUMENT;
  *count = 0;
  std::vector<int> list;
  if (int st = leCollect(
          lbcId, [](int kind) { return kind == 123; }, list))
    return st;
  std::sort(list.begin(), list.end());
  const int n = std::min(capacity, static_cast<int>(list.size()));
  for (int i = 0; i < n; ++i) ids[i] = list[static_cast<size_t>(i)];
  *count = n;
  return static_cast<int>(list.size()) > capacity ? kLeTooManyNodes : 0;
}

int DbFGetElemsByLbc(int lbcId, int capacity, int* count, int* ids) {
  if (!count) return LBC_STS_NULL_ARGUMENT;
  *count = 0;
  std::vector<int> list;
  if (int st = leCollect(lbcId, leIsElementKind, list)) return st;
  std::sort(list.begin(), list.end());
  // unique drops only adjacent repeats, so it depends on the sort above.
  list.erase(std::unique(list.begin(), list.end()), list.end());
  const int n = std::min(capacity, static_cast<int>(list.size()));
  for (int i = 0; i < n; ++i) ids[i] = list[static_cast<size_t>(i)];
  *count = n;
  return static_cast<int>(list.size()) > capacity ? kLeTooManyElements : 0;
}

// Counts region rows, not LBCs: one LBC with two regions on the entity adds 2 here but appears
// once in DbGetLbcForGeometry. The count is stored even when it is zero and the status reports no
// region.
int DbCountLbcForGeometry(int entityKind, int entityId, int* count) {
  if (int st = DbInitLbcByEntity(entityKind, entityId)) return st;
  int n = 0;
  while (DbNextLbcByEntity()) ++n;
  if (count) *count = n;
  return n == 0 ? LBC_STS_NO_FEM_REGION : 0;
}

int DbGetLbcForGeometry(int capacity, int entityKind, int entityId, int* count, int* ids) {
  if (int st = DbInitLbcByEntity(entityKind, entityId)) return st;
  std::vector<int> list;
  while (DbLbcFemRegionRecord* r = DbNextLbcByEntity()) list.push_back(r->lbcId);
  if (list.empty()) return LBC_STS_NO_FEM_REGION;
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  const int n = std::min(capacity, static_cast<int>(list.size()));
  for (int i = 0; i < n; ++i) ids[i] = list[static_cast<size_t>(i)];
  if (static_cast<int>(list.size()) > capacity) return FA_STS_TOO_MANY_ITEMS;
  if (count) *count = n;
  return 0;
}
