/*
 * Keeps the property words of composites in step with the materials they are made of.
 * GetAllCompositeConstituents walks the material names and builds the list on which both the
 * cascade and the cycle check work. UpdateCompositesForMatlModify searches it for the users of a
 * changed material, has UpdateCompositePropValues derive each from its stored definition, stores
 * the result and then treats each user as the changed material in turn. One list and one depth
 * counter are passed through a whole cascade.
 */
#include "materials/util/comp/matcompupkeep.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "db/fa/mp/dbcomposite.h"
#include "db/fa/mp/dbconstituent.h"
#include "db/fa/mp/dblaminate.h"
#include "db/fa/mp/dbmatmodify.h"
#include "elementprops/EpIntRoutines.h"
#include "materials/hal/mathal.h"
#include "materials/lam/matlam.h"
#include "materials/mix/matmix.h"
#include "materials/sfc/matsfc.h"
#include "materials/util/comp/matmsg.h"
#include "materials/util/comp/matnull.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int kMatUpkeepAppl = 30;
// Status that ends a normal walk over the material names; GetAllCompositeConstituents turns it
// into 0.
constexpr int kMatUpkeepEndOfWalk = 13000117;

std::string matUpkeepName(int id) {
  char name[64] = {};
  if (DbGetMaterialNameById(id, name) != 0) return std::to_string(id);
  return MatTrimName(name);
}

int* matUpkeepAllocIds(int n) {
  auto* ids = static_cast<int*>(MEM_ALLOC(kMatUpkeepAppl, static_cast<unsigned>(n * sizeof(int))));
  if (ids) std::fill(ids, ids + n, 0);
  return ids;
}

// Looks every 32-byte name up; a missing name gives id 0.
void matUpkeepIdsByName(const char* names, int n, int* ids) {
  for (int i = 0; i < n; ++i) {
    std::string name = MatTrimName(names + static_cast<size_t>(i) * 32);
    // MatTrimName keeps a leading "m:", but the lookup goes by the bare name, so "m:STEEL" is
    // looked up as "STEEL".
    if (name.rfind("m:", 0) == 0) name.erase(0, 2);
    ids[i] = 0;
    if (!name.empty()) (void)DbGetMaterialIdByName(name.c_str(), &ids[i]);
  }
}

// Sorted distinct copy without a leading 0.
std::vector<int> matUpkeepDistinct(const std::vector<int>& ids) {
  std::vector<int> d = ids;
  int n = static_cast<int>(d.size());
  if (n > 0) EpSortUniqueInt(d.data(), &n, n);
  d.resize(static_cast<size_t>(n));
  // A 0 comes from a name that was not found. After the ascending sort it stands in front of the
  // positive ids: 7, 0, 7, 3 becomes 0, 3, 7 and then 3, 7.
  if (!d.empty() && d.front() == 0) d.erase(d.begin());
  return d;
}

// Whether a path of constituents leads from `from` to `target`; byId maps
// a composite's id to its record. Every composite is visited once.
bool matUpkeepReaches(int from, int target, const CompositeRecord* list, const std::unordered_map<int, int>& byId,
                      std::unordered_set<int>* visited) {
  std::vector<int> stack{from};
  while (!stack.empty()) {
    const int id = stack.back();
    stack.pop_back();
    // Without this test a cycle already present in the stored composites would keep the loop
    // running for ever.
    if (!visited->insert(id).second) continue;
    const auto it = byId.find(id);
    if (it == byId.end()) continue;
    const CompositeRecord& r = list[it->second];
    for (int j = 0; j < r.constituentCount; ++j) {
      const int k = r.constituents[j];
      if (k == 0) continue;
      // Tested before the filter below, so the target is found even when it has no record in the
      // list.
      if (k == target) return true;
      if (byId.count(k)) stack.push_back(k);
    }
  }
  return false;
}

void matUpkeepFreeList(int count, CompositeRecord* list) {
  for (int i = 0; list && i < count; ++i)
    if (list[i].constituents) MEM_FREE(kMatUpkeepAppl, list[i].constituents);
  if (list) MEM_FREE(kMatUpkeepAppl, list);
}

}  // namespace

int GetAllCompositeConstituents(int* count, CompositeRecord** list) {
  *count = 0;
  *list = nullptr;
  int n = 0;
  if (int st = DbFCountMaterialsByCodes(DB_MATERIAL_CATEGORY, MAT_CATEGORY_COMPOSITE, &n)) return st;
  if (n <= 0) return 0;
  auto* records =
      static_cast<CompositeRecord*>(MEM_ALLOC(kMatUpkeepAppl, static_cast<unsigned>(n * sizeof(CompositeRecord))));
  if (!records) return MAT_STS_NO_MEMORY;
  // Every record is cleared before the list is handed out, since an early return below leaves the
  // caller to free it and null must mark the arrays not yet allocated.
  for (int i = 0; i < n; ++i) records[i] = CompositeRecord{0, 0, 0, nullptr};
  *count = n;
  *list = records;

  int st = DbFGetAllMaterialNames();
  int next = 0;
  while (st == 0) {
    char name[256] = {};
    int id = 0, category = 0, linearity = 0, dir = 0, type = 0;
    st = DbFGetNextMaterialName(name, &id, &category, &linearity, &dir, &type);
    if (st) break;
    // The list has room only for the n composites counted above, so a further one is passed over
    // rather than written past the end.
    if (category != MAT_CATEGORY_COMPOSITE || next >= n) continue;
    CompositeRecord& rec = records[next];
    switch (type) {
      case MAT_METHOD_LAMINATE:
      case MAT_METHOD_MIXTURE: {
        int k = 0;
        st = type == MAT_METHOD_LAMINATE ? DbFGetLaminateLayersForMerge(id, &k) : DbFGetMixComponentsForMerge(id, &k);
        if (st) return st;
        if (k > 0) {
          rec.constituents = matUpkeepAllocIds(k);
          if (!rec.constituents) return MAT_STS_NO_MEMORY;
          rec.constituentCount = k;
          st = type == MAT_METHOD_LAMINATE ? DbGetUniqueLamPliesByIds(id, k, rec.constituents)
                                           : DbGetUniqueMixComponentsByIds(id, k, rec.constituents);
          if (st) return st;
        }
        break;
      }
      case MAT_METHOD_HALPIN_TSAI: {
        int fibre = 0, matrix = 0;
        if ((st = DbGetCompHalByIds(id, &fibre, &matrix)) != 0) return st;
        // The ids are stored in ascending order and once only: fibre 9 with matrix 4 gives 4, 9,
        // and fibre and matrix both 4 give a single 4.
        const int k = fibre == matrix ? 1 : 2;
        rec.constituents = matUpkeepAllocIds(k);
        if (!rec.constituents) return MAT_STS_NO_MEMORY;
        rec.constituentCount = k;
        rec.constituents[0] = std::min(fibre, matrix);
        if (k == 2) rec.constituents[1] = std::max(fibre, matrix);
        break;
      }
      case MAT_METHOD_SHORT_FIBRE: {
        int component = 0;
        if (DbGetCompSfcByIds(id, &component) != 0) component = 0;
        rec.constituents = matUpkeepAllocIds(1);
        if (!rec.constituents) return MAT_STS_NO_MEMORY;
        rec.constituentCount = 1;
        rec.constituents[0] = component;
        break;
      }
      default:
        // Continues the while loop without advancing next, so the slot is reused by the following
        // composite. Slots left over at the end keep materialId 0, which the cascade and the cycle
        // check ignore.
        continue;
    }
    rec.materialId = id;
    rec.compositeType = type;
    ++next;
  }
  return st == kMatUpkeepEndOfWalk ? 0 : st;
}

// Reads the stored definition by name, turns constituent names into ids and passes both to the
// synthesis routine of the method. Returns 1 for an unknown method or when a laminate or mixture
// has no usable constituents, otherwise the status of the database or synthesis call.
int UpdateCompositePropValues(int compositeId, int method, float values[120]) {
  if (method < MAT_METHOD_LAMINATE || method > MAT_METHOD_SHORT_FIBRE) return 1;
  char nameBuf[64] = {};
  if (int st = DbGetMaterialNameById(compositeId, nameBuf)) return st;
  const std::string name = MatTrimName(nameBuf);
  switch (method) {
    case MAT_METHOD_LAMINATE: {
      float plies = 0.0f, h = 0.0f;
      int field = 0;
      int st = DbGetMatlPropValByPropWord(compositeId, 40, &plies, &field);
      if (st && st != DB_STS_MATL_PROP_VALUE_NOT_FOUND) return st;
      const int n = static_cast<int>(plies);
      if (n <= 0) return 1;
      st = DbGetMatlPropValByPropWord(compositeId, 39, &h, &field);
      if (st && st != DB_STS_MATL_PROP_VALUE_NOT_FOUND) return st;
      std::vector<char> names(static_cast<size_t>(n) * 32, ' ');
      std::vector<float> thick(static_cast<size_t>(n)), angles(static_cast<size_t>(n));
      std::vector<int> ids(static_cast<size_t>(n));
      int convention = 0, offsetFlag = 0;
      float offset = 0.0f;
      if ((st = DbGetLaminateByName(name.c_str(), n, names.data(), thick.data(), angles.data(), &convention, &offset,
                                    &offsetFlag)) != 0)
        return st;
      matUpkeepIdsByName(names.data(), n, ids.data());
      // Both lists are passed on: ids keeps one entry per ply in the order read, distinct has each
      // material once. Plies 8, 5, 8 give ids 8, 5, 8 and distinct 5, 8.
      const std::vector<int> distinct = matUpkeepDistinct(ids);
      if (distinct.empty()) return 1;
      return MatLamSynthCompositeProps(compositeId, MAT_METHOD_LAMINATE, ids.data(), n, distinct.data(),
                                       static_cast<int>(distinct.size()), h, thick.data(), angles.data(), offset,
                                       values);
    }
    case MAT_METHOD_MIXTURE: {
      int n = 0;
      if (int st = DbFCountMixComponents(compositeId, &n)) return st;
      if (n <= 0) return 1;
      std::vector<char> names(static_cast<size_t>(n) * 32, ' ');
      std::vector<float> fractions(static_cast<size_t>(n)), angles(static_cast<size_t>(n) * 3);
      std::vector<int> ids(static_cast<size_t>(n));
      if (int st = DbGetCompMixture(name.c_str(), n, names.data(), fractions.data(), angles.data())) return st;
      matUpkeepIdsByName(names.data(), n, ids.data());
      const std::vector<int> distinct = matUpkeepDistinct(ids);
      if (distinct.empty()) return 1;
      return MatMixSynthCompositeProps(compositeId, MAT_METHOD_MIXTURE, ids.data(), n, distinct.data(),
                                       static_cast<int>(distinct.size()), fractions.data(), angles.data(), values);
    }
    case MAT_METHOD_HALPIN_TSAI: {
      char fibre[32] = {}, matrix[32] = {};
      int geometry = 0, option = 0, user = 0;
      float vf = 0, vm = 0, ratios[2] = {}, xi[9] = {};
      if (int st = DbGetCompHalpinTsai(name.c_str(), &geometry, fibre, matrix, &vf, &vm, &option, &user, ratios, xi))
        return st;
      int ids[2] = {0, 0};
      char both[64];
      std::memset(both, ' ', sizeof both);
      // The names go into blank-filled 32-byte slots, the layout matUpkeepIdsByName expects;
      // strnlen stops at 32, so a name that fills its buffer needs no terminator.
      std::memcpy(both, fibre, strnlen(fibre, 32));
      std::memcpy(both + 32, matrix, strnlen(matrix, 32));
      matUpkeepIdsByName(both, 2, ids);
      return MatHalSynthCompositeProps(compositeId, MAT_METHOD_HALPIN_TSAI, ids[0], ids[1], geometry, option, user, vf,
                                       vm, ratios, xi, values);
    }
    default: {
      char component[32] = {};
      int dimension = 0, samples = 0;
      float t1 = 0, s1 = 0, t2 = 0, s2 = 0, rho = 0;
      if (int st = DbGetCompShortFiber(name.c_str(), component, &dimension, &samples, &t1, &s1, &t2, &s2, &rho))
        return st;
      char slot[32];
      std::memset(slot, ' ', sizeof slot);
      std::memcpy(slot, component, strnlen(component, 32));
      int id = 0;
      matUpkeepIdsByName(slot, 1, &id);
      return MatSfcSynthCompositeProps(compositeId, MAT_METHOD_SHORT_FIBRE, id, dimension, samples, t1, s1, t2, s2, rho,
                                       values);
    }
  }
}

// Derives the direct users first and only then descends, so that a composite is derived again
// after its own constituents have changed. With material 5 in composite 8, and both 5 and 8 in
// composite 9, the first level derives 8 and 9, and the descent from 8 derives 9 once more with
// the new values of 8.
int UpdateCompositesForMatlModify(int materialId, int count, CompositeRecord* list, int* depth) {
  int occurrences = 0;
  for (int r = 0; r < count; ++r) {
    if (list[r].materialId == materialId) continue;
    for (int j = 0; j < list[r].constituentCount; ++j)
      if (list[r].constituents[j] == materialId) ++occurrences;
  }
  if (occurrences == 0) return 0;
  // A chain longer than the number of composites can only be a cycle.
  if (*depth > count) return 0;
  const std::string mName = matUpkeepName(materialId);
  (void)MatPost(28003304, 1, {mName.c_str()});

  // The composites that contain the material, each with its method, once
  // and in ascending id order.
  std::vector<std::pair<int, int>> users;
  users.reserve(static_cast<size_t>(occurrences));
  for (int r = 0; r < count; ++r) {
    if (list[r].materialId == materialId || list[r].materialId == 0) continue;
    for (int j = 0; j < list[r].constituentCount; ++j)
      if (list[r].constituents[j] == materialId) {
        users.emplace_back(list[r].materialId, list[r].compositeType);
        break;
      }
  }
  std::sort(users.begin(), users.end());
  users.erase(
      std::unique(users.begin(), users.end(),
                  [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first == b.first; }),
      users.end());
  if (users.empty()) return 0;
  std::vector<int> ids(users.size()), methods(users.size());
  for (size_t i = 0; i < users.size(); ++i) {
    ids[i] = users[i].first;
    methods[i] = users[i].second;
  }

  int status = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    const int c = ids[i];
    const std::string cName = matUpkeepName(c);
    (void)MatPost(28003305, 1, {mName.c_str(), cName.c_str()});
    float derived[120];
    status = UpdateCompositePropValues(c, methods[i], derived);
    if (status) {
      (void)MatPost(28003303, 3, {mName.c_str(), cName.c_str()});
      // Nothing is stored for this composite, but the rest of the level is still handled and the
      // descent below still includes it.
      continue;
    }
    int words[120], fields[120];
    float values[120];
    int n = 0;
    for (int w = 0; w < 120; ++w) {
      // Only defined words are stored. If words 1 and 4 alone are defined, words holds 1, 4 and n
      // is 2; field id 0 marks each as a plain value.
      if (MatIsNullReal(derived[w])) continue;
      words[n] = w + 1;
      fields[n] = 0;
      values[n] = derived[w];
      ++n;
    }
    status = DbModifyMaterialPropValues(c, words, fields, values, n, depth, count, list);
    if (status) (void)MatPost(28003303, 3, {mName.c_str(), cName.c_str()});
  }
  // Raised once for the whole level and restored afterwards, so that the composites of one level
  // all descend at the same depth. Statuses from deeper levels are dropped; the result is that of
  // the last composite on this level.
  ++*depth;
  for (int c : ids) (void)UpdateCompositesForMatlModify(c, count, list, depth);
  --*depth;
  return status;
}

// The new link would run from parent to child, so a cycle arises if child is parent or already
// leads to it. If laminate 9 contains mixture 4, adding 9 to 4 gives -1. A child that is not a
// composite has no constituents and passes at once.
int MatCompParentIsChildCheck(const int* parent, const int* child, const int* childCategory) {
  if (*childCategory != MAT_CATEGORY_COMPOSITE) return 0;
  int count = 0;
  CompositeRecord* list = nullptr;
  int result = 0;
  if (GetAllCompositeConstituents(&count, &list) != 0) {
    // Without the list a cycle cannot be ruled out, so the link is refused.
    result = -1;
  } else {
    std::unordered_map<int, int> byId;
    for (int r = 0; r < count; ++r)
      if (list[r].materialId != 0) byId.emplace(list[r].materialId, r);
    std::unordered_set<int> visited;
    if (*child == *parent || matUpkeepReaches(*child, *parent, list, byId, &visited)) result = -1;
  }
  matUpkeepFreeList(count, list);
  return result;
}

void MatInstallCompositeHooks() {
  DbMaterialSetCompositeHooks(GetAllCompositeConstituents, UpdateCompositesForMatlModify);
}
