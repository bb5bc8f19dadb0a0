// Composite constituents by material id.
#include "db/fa/mp/dbconstituent.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Not found and end of cursor both mean that no further row exists. constCollect treats every
// other failing result as an error.
bool constMissing(const KdbResult& r) { return r == KdbResult(kdbNotFound) || r == KdbResult(kdbEndOfCursor); }

// Id of a row's component material; 0 for none.
template <class T>
int constComponentId(const KdbRef<T>& row) {
  const KdbRef<Material> m = row->componentMaterial();
  return m.isNull() ? 0 : m->id();
}

// Collects the component material ids of the material's T rows (key K, the
// material its first field): all of them, or each distinct id once in the
// order first met. The end of the rows gives success; a missing material
// gives the not-found result with nothing collected.
template <class T, class K>
KdbResult constCollect(int materialId, bool distinct, std::vector<int>& ids) {
  ids.clear();
  KdbRef<Material> material;
  KdbResult r = Material::lookup(material, materialId);
  // Returning the lookup's own result lets the callers turn a missing material into count 0 or
  // zero ids.
  if (!r.isOk()) return r;
  K key;
  r = key.setFieldRef(0, material);
  KdbIter<T> it;
  // The 1 restricts the key to its first field, the material, so the iterator runs over all rows
  // of that material.
  if (r.isOk()) r = T::initIterator(it, key, 1);
  std::unordered_set<int> seen;
  KdbRef<T> row;
  while (r.isOk()) {
    r = it.next(row);
    if (!r.isOk()) break;
    const int id = constComponentId(row);
    // The insert reports false for an id already seen. Components 7, 9, 7 give 7, 9 when distinct
    // and 7, 9, 7 otherwise. A row without a component enters as id 0 and counts like the others.
    if (!distinct || seen.insert(id).second) ids.push_back(id);
  }
  // Both the end of the rows and a failed fetch pass here, so the iterator is emptied in either
  // case.
  it.empty();
  return constMissing(r) ? KdbResult() : r;
}

// Count status: 100 (missing material) gives count 0 and status 0.
template <class T, class K>
int constCount(int materialId, bool distinct, int* count, const char* abortText, const char* alertText) {
  *count = 0;
  std::vector<int> ids;
  const KdbResult r = constCollect<T, K>(materialId, distinct, ids);
  // A read that fails part way leaves a partial list, which is not counted; the count then stays
  // 0.
  if (r.isOk()) *count = static_cast<int>(ids.size());
  return DB_ACCESS_STATUS(r.SQLCode(), abortText, alertText, 0);
}

// Collects the distinct ids, sorts them and fills all n entries of the caller's array. Components
// 9, 4, 9 with n = 4 give 4, 9, 0, 0; with n = 1 only 4 comes back, and the status does not tell
// that an id was left out.
template <class T, class K>
int constUnique(int materialId, int n, int* ids, const char* abortText, const char* alertText) {
  std::vector<int> found;
  const KdbResult r = constCollect<T, K>(materialId, true, found);
  std::sort(found.begin(), found.end());
  const int status = DB_ACCESS_STATUS(r.SQLCode(), abortText, alertText, 0);
  // The ids are written whatever the status is, so the array never keeps old values.
  for (int i = 0; i < n; ++i) ids[i] = i < static_cast<int>(found.size()) ? found[static_cast<std::size_t>(i)] : 0;
  return status;
}

}  // namespace

// Counts rows, so a component material used twice counts twice.
int DbFCountMixComponents(int materialId, int* count) {
  return constCount<MixComponent, MixComponentm_cS>(materialId, false, count, "DbAbort during count - mix_component",
                                                    "DbAlert during count - mix_component");
}

// Uses the same distinct collection as DbGetUniqueMixComponentsByIds, so this count is the n that
// holds all of its ids.
int DbFGetMixComponentsForMerge(int materialId, int* count) {
  return constCount<MixComponent, MixComponentm_cS>(materialId, true, count, "DbAbort during count - mix_component",
                                                    "DbAlert during count - mix_component");
}

// Gives the matching array size for DbGetUniqueLamPliesByIds.
int DbFGetLaminateLayersForMerge(int materialId, int* count) {
  return constCount<LaminateLayer1, LaminateLayer1m_li>(
      materialId, true, count, "DbAbort during count - laminate_layer", "DbAlert during count - laminate_layer");
}

int DbGetUniqueMixComponentsByIds(int materialId, int n, int* ids) {
  int status = 0;
  try {
    status = constUnique<MixComponent, MixComponentm_cS>(materialId, n, ids,
                                                         "DbAbort in DbGetUniqueMixComponentsByIds during fetch",
                                                         "DbAlert in DbGetUniqueMixComponentsByIds during fetch");
  }
  DB_CATCH_RETURN_ZERO
  return status;
}

// A material used in several layers appears once: layers of 5, 3, 5 give 3, 5.
int DbGetUniqueLamPliesByIds(int materialId, int n, int* ids) {
  return constUnique<LaminateLayer1, LaminateLayer1m_li>(materialId, n, ids,
                                                         "DbAbort in DbGetUniqueLamPliesByIds during fetch",
                                                         "DbAlert in DbGetUniqueLamPliesByIds during fetch");
}

int DbGetCompHalByIds(int materialId, int* fiberId, int* matrixId) {
  *fiberId = 0;
  *matrixId = 0;
  int status = 0;
  try {
    KdbRef<Material> material;
    KdbResult r = Material::lookup(material, materialId);
    KdbRef<HalpinTsai> h;
    // r keeps the first failure, so a missing material and a missing Halpin-Tsai record take the
    // same path and leave both ids 0.
    if (r.isOk()) r = HalpinTsai::lookup(h, material);
    if (r.isOk()) {
      // Either reference may be null on an existing record; that id is then 0 while the other is
      // still returned.
      const KdbRef<Material> fiber = h->fiberMaterial();
      const KdbRef<Material> matrix = h->matrixMaterial();
      *fiberId = fiber.isNull() ? 0 : fiber->id();
      *matrixId = matrix.isNull() ? 0 : matrix->id();
    }
    status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during get - halpin_tsai", "DbAlert during get - halpin_tsai", 0);
  }
  DB_CATCH_RETURN_ZERO
  return status;
}

int DbGetCompSfcByIds(int materialId, int* componentId) {
  *componentId = 0;
  int status = 0;
  try {
    KdbRef<Material> material;
    KdbResult r = Material::lookup(material, materialId);
    KdbRef<ShortFiber> s;
    if (r.isOk()) r = ShortFiber::lookup(s, material);
    // The id stays 0 unless both lookups succeed; a record without a component also gives 0.
    if (r.isOk()) *componentId = constComponentId(s);
    status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during get - short_fiber", "DbAlert during get - short_fiber", 0);
  }
  DB_CATCH_RETURN_ZERO
  return status;
}
