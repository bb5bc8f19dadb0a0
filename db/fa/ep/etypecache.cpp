// Cached possible-option queries over the selected element types.
#include "db/fa/ep/etypecache.h"

#include <cstdint>
#include <cstring>

#include "db/fa/ep/selectedetype.h"
#include "db/fa/pp/ppstatus.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/memory/mem.h"

namespace {

// Option kinds in the order of the selection query's filters (4 to 11).
enum EtcKind : int { ETC_GEO = 0, ETC_COND, ETC_LAM, ETC_FORM, ETC_DOF, ETC_ETOP, ETC_DIR, ETC_LIN, ETC_KINDS };
constexpr int kEtcKeySize = 11;  // analysis code, type, element type, eight filters

// One remembered answer: the key it was asked with and the codes found. A count of -1 means no
// answer is held, while 0 is a valid empty answer that is served again without a query. The cache
// owns list, which has room for capacity entries; capacity 0 means none is allocated.
struct EtcCache {
  int key[kEtcKeySize] = {};
  int count = -1;
  int capacity = 0;
  int* list = nullptr;
};

// Holds nine caches for the life of the process: indexes 0 to 7 are the option kinds and index 8
// (ETC_KINDS) is the region lookup. Each keeps one answer, so a different question of the same
// kind replaces the previous one.
EtcCache& etcCache(int kind) {
  static EtcCache caches[ETC_KINDS + 1];
  return caches[kind];
}
EtcCache& etcRegionCache() { return etcCache(ETC_KINDS); }

// Leaves the key as it is; the count of -1 alone forces the next call to query again.
void etcReset(EtcCache& c) {
  if (c.list) MEM_FREE(MEM_APPL_DB, c.list);
  c.list = nullptr;
  c.count = -1;
  c.capacity = 0;
}

// Row count of the catalogue that the kind's codes come from, used as the list size. Without an
// open database it is 0, so no list is allocated.
int etcCatalogRows(int kind) {
  if (!Db::m_current) return 0;
  switch (kind) {
    case ETC_GEO:
      return GeometricOption::getCount();
    case ETC_COND:
      return CondenseOption::getCount();
    case ETC_LAM:
      return LaminateOption::getCount();
    case ETC_FORM:
      return FormulationOption::getCount();
    case ETC_DOF:
      return DofSet::getCount();
    case ETC_ETOP:
      return ElementTopology::getCount();
    case ETC_DIR:
      return MaterialDirectionality::getCount();
    default:
      return MaterialLinearity::getCount();
  }
}

// Sizes the cache's list by the catalogue at its first use after a reset.
int etcEnsureList(EtcCache& c, int rows) {
  // A list once allocated keeps its size until the next reset, even if the catalogue has grown
  // since.
  if (c.capacity != 0) return 0;
  etcReset(c);
  // An empty catalogue leaves capacity at 0, so the size is worked out again at the next call.
  if (rows <= 0) return 0;
  c.list = static_cast<int*>(MEM_ALLOC(MEM_APPL_DB, static_cast<unsigned>(rows) * sizeof(int)));
  if (!c.list) return FA_STS_NO_MEMORY;
  c.capacity = rows;
  return 0;
}

// Copies every cached entry without knowing the caller's room, so list must hold count entries.
// Passing a null list first obtains the count.
void etcCopyOut(const EtcCache& c, int* count, int* list) {
  const int n = c.count < 0 ? 0 : c.count;
  if (count) *count = n;
  if (list && n > 0) std::memcpy(list, c.list, static_cast<size_t>(n) * sizeof(int));
}

// The cached query of one option kind. filters: geometric, condense,
// laminate, formulation, dof set, topology, directionality, linearity; the
// slot of the collected kind is ignored.
int etcQuery(int kind, int e, int t, int c, const int (&filters)[ETC_KINDS], int* count, int* list) {
  EtcCache& cache = etcCache(kind);
  // Analysis code 0 is a request to drop this kind's cache, not a query; count and list are not
  // written.
  if (c == 0) {
    etcReset(cache);
    return 0;
  }
  // The key starts with code, type, element type, the reverse of this function's parameter order.
  int key[kEtcKeySize] = {c, t, e};
  // Zeroing the collected kind's own slot keeps a value passed there from causing a needless miss.
  // For ETC_LAM with filters 1, 2, 9, 4 the key gets 1, 2, 0, 4 and then the remaining filters.
  for (int i = 0; i < ETC_KINDS; ++i) key[3 + i] = i == kind ? 0 : filters[i];
  if (cache.capacity == 0) {
    if (int st = etcEnsureList(cache, etcCatalogRows(kind))) {
      // Code 0 has returned above, so a key starting with 0 can match no later query.
      cache.key[0] = 0;
      return st;
    }
  }
  // The key is stored before the query runs, so the failure branch below has to invalidate it
  // again; otherwise the next identical call would take the failed result for an answer.
  if (cache.count == -1 || std::memcmp(key, cache.key, sizeof key) != 0) {
    std::memcpy(cache.key, key, sizeof key);
    cache.count = 0;  // an unknown code or type leaves an empty result
    // Skips code, type and element type, so k[0] to k[7] are the filters in EtcKind order. The
    // collected column is picked by adding kind to SE_GEOMETRIC_OPTIONS, so EtcKind must keep the
    // same order as those constants.
    const int* k = key + 3;
    int st =
        DbQuerySelectedEtypesN(c, t, e, k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], 0, SE_GEOMETRIC_OPTIONS + kind,
                               cache.capacity, cache.capacity, &cache.count, cache.list);
    if (st != 0) {
      cache.key[0] = 0;
      cache.count = -1;
      return st;
    }
  }
  etcCopyOut(cache, count, list);
  return 0;
}

}  // namespace

int DbClearSelectedEtypeCache() {
  // The bound is inclusive so that the region cache after the last kind is emptied too.
  for (int k = 0; k <= ETC_KINDS; ++k) etcReset(etcCache(k));
  return 0;
}

// The filter list has a fixed order that differs from the parameters: here laminate goes before
// formulation and directionality before linearity. All are plain ints, so a swap would compile and
// silently ask another question. The topology slot stays 0.
int DbBulkGetPossibleGeoOpts(int e, int t, int c, int condenseOption, int formulationOption, int laminateOption,
                             int dofSet, int materialLinearity, int materialDirectionality, int* count, int* list) {
  return etcQuery(
      ETC_GEO, e, t, c,
      {0, condenseOption, laminateOption, formulationOption, dofSet, 0, materialDirectionality, materialLinearity},
      count, list);
}

// Empty braces set all eight filters to 0. It shares the cache of the long form, so calling the
// two in turn with different filters queries each time.
int DbBulkGetPossibleGeoOpts1(int e, int t, int c, int* count, int* list) {
  return etcQuery(ETC_GEO, e, t, c, {}, count, list);
}

int DbBulkGetPossibleCondOpts(int e, int t, int c, int geometricOption, int formulationOption, int laminateOption,
                              int dofSet, int materialLinearity, int materialDirectionality, int* count, int* list) {
  return etcQuery(
      ETC_COND, e, t, c,
      {geometricOption, 0, laminateOption, formulationOption, dofSet, 0, materialDirectionality, materialLinearity},
      count, list);
}

int DbBulkGetPossibleCondOpts1(int e, int t, int c, int* count, int* list) {
  return etcQuery(ETC_COND, e, t, c, {}, count, list);
}

// A short list fills the filters from the front, here only the geometric slot, and the rest become
// 0.
int DbBulkGetPossibleCondOpts2(int e, int t, int c, int geometricOption, int* count, int* list) {
  return etcQuery(ETC_COND, e, t, c, {geometricOption}, count, list);
}

int DbBulkGetPossibleLamOpts(int e, int t, int c, int geometricOption, int formulationOption, int condenseOption,
                             int dofSet, int materialLinearity, int materialDirectionality, int* count, int* list) {
  return etcQuery(
      ETC_LAM, e, t, c,
      {geometricOption, condenseOption, 0, formulationOption, dofSet, 0, materialDirectionality, materialLinearity},
      count, list);
}

int DbBulkGetPossibleLamOpts1(int e, int t, int c, int* count, int* list) {
  return etcQuery(ETC_LAM, e, t, c, {}, count, list);
}

// Relies on geometric and condense being the first two filter slots.
int DbBulkGetPossibleLamOpts2(int e, int t, int c, int geometricOption, int condenseOption, int* count, int* list) {
  return etcQuery(ETC_LAM, e, t, c, {geometricOption, condenseOption}, count, list);
}

int DbBulkGetPossibleFormOpts(int e, int t, int c, int geometricOption, int condenseOption, int laminateOption,
                              int dofSet, int materialLinearity, int materialDirectionality, int* count, int* list) {
  return etcQuery(
      ETC_FORM, e, t, c,
      {geometricOption, condenseOption, laminateOption, 0, dofSet, 0, materialDirectionality, materialLinearity}, count,
      list);
}

int DbBulkGetPossibleFormOpts1(int e, int t, int c, int* count, int* list) {
  return etcQuery(ETC_FORM, e, t, c, {}, count, list);
}

int DbBulkGetPossibleFormOpts2(int e, int t, int c, int geometricOption, int condenseOption, int laminateOption,
                               int* count, int* list) {
  return etcQuery(ETC_FORM, e, t, c, {geometricOption, condenseOption, laminateOption}, count, list);
}

// Condense comes before geometric in the parameters but after it in the filter list.
int DbBulkGetPossibleDofSets(int e, int t, int c, int condenseOption, int geometricOption, int formulationOption,
                             int laminateOption, int materialLinearity, int materialDirectionality, int* count,
                             int* list) {
  return etcQuery(ETC_DOF, e, t, c,
                  {geometricOption, condenseOption, laminateOption, formulationOption, 0, 0, materialDirectionality,
                   materialLinearity},
                  count, list);
}

int DbBulkGetPossibleDofSets1(int e, int t, int c, int* count, int* list) {
  return etcQuery(ETC_DOF, e, t, c, {}, count, list);
}

int DbBulkGetPossibleDofSets2(int e, int t, int c, int condenseOption, int geometricOption, int formulationOption,
                              int laminateOption, int* count, int* list) {
  return etcQuery(ETC_DOF, e, t, c, {geometricOption, condenseOption, laminateOption, formulationOption}, count, list);
}

int DbBulkGetPossibleMatlDirs(int e, int t, int c, int geometricOption, int formulationOption, int laminateOption,
                              int dofSet, int condenseOption, int materialLinearity, int* count, int* list) {
  return etcQuery(ETC_DIR, e, t, c,
                  {geometricOption, condenseOption, laminateOption, formulationOption, dofSet, 0, 0, materialLinearity},
                  count, list);
}

// Linearity is what is collected, so its slot, the last, is 0 and directionality fills the one
// before it.
int DbBulkGetPossibleMatlLins(int e, int t, int c, int geometricOption, int formulationOption, int laminateOption,
                              int dofSet, int condenseOption, int materialDirectionality, int* count, int* list) {
  return etcQuery(
      ETC_LIN, e, t, c,
      {geometricOption, condenseOption, laminateOption, formulationOption, dofSet, 0, materialDirectionality, 0}, count,
      list);
}

int DbBulkGetSelectedEtops(int e, int t, int c, int geometricOption, int formulationOption, int laminateOption,
                           int dofSet, int materialLinearity, int materialDirectionality, int condenseOption,
                           int* count, int* list) {
  return etcQuery(ETC_ETOP, e, t, c,
                  {geometricOption, condenseOption, laminateOption, formulationOption, dofSet, 0,
                   materialDirectionality, materialLinearity},
                  count, list);
}

// Material filters are left out, so topology, directionality and linearity are all 0.
int DbBulkGetSelectedEtopsMat(int e, int t, int c, int geometricOption, int formulationOption, int laminateOption,
                              int dofSet, int condenseOption, int* count, int* list) {
  return etcQuery(ETC_ETOP, e, t, c, {geometricOption, condenseOption, laminateOption, formulationOption, dofSet},
                  count, list);
}

int DbBulkGetPossibleEtops(int e, int t, int c, int* count, int* list) {
  return etcQuery(ETC_ETOP, e, t, c, {}, count, list);
}

// Reads only the count, for any element type (0), and leaves the list cached for DbGetEtopForACode
// with the same code and type. Code 0 empties the cache and leaves *count as it was.
int DbCountEtopForACode(int analysisCodeId, int analysisTypeId, int* count) {
  return etcQuery(ETC_ETOP, 0, analysisTypeId, analysisCodeId, {}, count, nullptr);
}

// Fills the list even when the number differs from expectedCount, but never beyond it: with 6
// topologies cached and 4 expected, 4 are copied and FA_STS_NO_LBC_TYPE is returned. Code 0
// empties the cache and ends as FA_STS_TOPOLOGY_MISSING.
int DbGetEtopForACode(int analysisCodeId, int analysisTypeId, int expectedCount, int* list) {
  int n = 0;
  if (int st = etcQuery(ETC_ETOP, 0, analysisTypeId, analysisCodeId, {}, &n, nullptr)) return st;
  // The call above has just filled or confirmed this cache, so its list belongs to the n returned.
  const EtcCache& cache = etcCache(ETC_ETOP);
  const int copied = n < expectedCount ? n : expectedCount;
  if (list && copied > 0 && cache.list) std::memcpy(list, cache.list, static_cast<size_t>(copied) * sizeof(int));
  if (n == 0) return FA_STS_TOPOLOGY_MISSING;
  if (n != expectedCount) return FA_STS_NO_LBC_TYPE;
  return 0;
}

// Finds the topologies that fit a region's own options. The region is read on every call and the
// key is built from its options, not its id, so a changed region is noticed and regions with equal
// options share the answer. Region 0 only empties the cache.
int DbBulkFindEtopForRegion(int regionId, int* count, int* list) {
  EtcCache& cache = etcRegionCache();
  if (regionId == 0) {
    etcReset(cache);
    return 0;
  }
  try {
    if (cache.capacity == 0) {
      if (int st = etcEnsureList(cache, etcCatalogRows(ETC_ETOP))) {
        cache.key[0] = 0;
        return st;
      }
    }
    KdbRef<PhysPropRegion> region;
    // Checks for an open database first, so a call without one gets the kdbNoDatabase result
    // instead of a lookup.
    KdbResult r = Db::m_current ? PhysPropRegion::lookup(region, regionId) : KdbResult(kdbNoDatabase);
    if (!r.isOk()) {
      DbLastSqlCode = r.SQLCode();
      return r.SQLCode();
    }
    // A region without the option gives 0, the same value the other queries pass for an unset
    // filter. Values are narrowed to a signed 16-bit range.
    auto code = [](const InstanceHandle& h, const Attribute& a) {
      std::int64_t v = 0;
      if (!h.isNull()) h.getValue(a, v);
      return static_cast<int>(static_cast<std::int16_t>(v));
    };
    // Uses its own layout, with the five options in slots 0 to 4 and the rest 0. This cannot clash
    // with the etcQuery keys because the region cache is separate.
    int key[kEtcKeySize] = {};
    key[0] = code(region->geometricOption(), GeometricOption::a_code);
    key[1] = code(region->condenseOption(), CondenseOption::a_code);
    key[2] = code(region->laminateOption(), LaminateOption::a_code);
    key[3] = code(region->formulationOption(), FormulationOption::a_code);
    // The dof set is identified by its id attribute, where the four options use their code.
    key[4] = code(region->dofSet(), DofSet::a_id);
    if (cache.count == -1 || std::memcmp(key, cache.key, sizeof key) != 0) {
      std::memcpy(cache.key, key, sizeof key);
      cache.count = 0;
      int st = DbQuerySelectedEtypesN(0, 0, 0, key[0], key[1], key[2], key[3], key[4], 0, 0, 0, 0,
                                      SE_ELEMENT_TOPOLOGIES, cache.capacity, cache.capacity, &cache.count, cache.list);
      if (st != 0) {
        cache.key[0] = 0;
        // This is what forces a new query after a failure; slot 0 holds the geometric option here,
        // and 0 is a possible value for it.
        cache.count = -1;
        return st;
      }
    }
  }
  DB_CATCH_RETURN_ZERO
  if (cache.count <= 0) return FA_STS_TOPOLOGY_MISSING;
  // An empty answer has already returned FA_STS_TOPOLOGY_MISSING, with count and list untouched.
  etcCopyOut(cache, count, list);
  return 0;
}

// Asks the selection query directly, without a cache, for a single configuration, so list needs
// room for one entry. Analysis type comes before analysis code here, unlike in DbGetEtopForACode.
int DbGetElemConfigNtl(int analysisTypeId, int analysisCodeId, int geometricOption, int condenseOption,
                       int formulationOption, int laminateOption, int elementTopology, int dofSet,
                       int materialLinearity, int materialDirectionality, int* list) {
  int n = 0;
  int st = DbQuerySelectedEtypesN(analysisCodeId, analysisTypeId, 0, geometricOption, condenseOption, laminateOption,
                                  formulationOption, dofSet, elementTopology, materialDirectionality, materialLinearity,
                                  0, SE_CONFIGS, 1, 1, &n, list);
  // A failed query and an empty one give the same status, so the caller cannot tell them apart.
  if (st != 0 || n == 0) return FA_STS_NO_PROP_SET;
  return 0;
}
