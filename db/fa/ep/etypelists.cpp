// Selected element type lookups, catalogue name walks and counts, element
// types by topology dimensionality.
#include "db/fa/ep/etypelists.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "db/fa/ep/selectedetype.h"
#include "db/fa/pp/ppstatus.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Returns element 0 of an option array, or 0 when the array is empty. The arrays are kept
// ascending by DbShortArrayInsert, so element 0 is also the smallest value.
int elFirst(const AggregateHandle& a) {
  if (a.getCount() <= 0) return 0;
  std::int64_t x = 0;
  a.getNumber(0, x);
  return static_cast<std::int16_t>(x);
}

void elPut(int* out, int v) {
  if (out) *out = v;
}

// ---- catalogue walks ---------------------------------------------------------------------------

struct ElCatalogWalk {
  // Tells an empty catalogue from a walk that was not started: elLoad sets it even when no rows
  // came back, and the first elNext then reports the end of the walk.
  bool loaded = false;
  std::vector<std::pair<int, std::string>> rows;  // sorted by code
  // Index of the row that the next elNext call hands out.
  size_t position = 0;
};

// These values index elWalks, kElAbort and kElAlert alike, so a new kind needs an entry at the
// same place in both text tables. kElWalkCount must stay last because it sizes them.
enum { kElGeo, kElCond, kElForm, kElLam, kElDof, kElWalkCount };

// One walk per catalogue kind, so walks of different kinds can be interleaved. Two walks of the
// same kind share one position, and starting the second restarts the first.
ElCatalogWalk elWalks[kElWalkCount];

const char* const kElAbort[kElWalkCount] = {"DbAbort during fetch - geometric_option",
                                            "DbAbort during fetch - condense_option",
                                            "DbAbort during fetch - formulation_option",
                                            "DbAbort during fetch - laminate_option", "DbAbort during fetch - dof_set"};
const char* const kElAlert[kElWalkCount] = {
    "DbAlert during select - geometric_option", "DbAlert during select - condense_option",
    "DbAlert during select - formulation_option", "DbAlert during select - laminate_option",
    "DbAlert during select - dof_set"};

// Copies the whole catalogue into the walk of its kind and sorts it by the code that `key`
// extracts. elNext then serves rows from this copy and does not read the database again. The sort
// is stable, so rows with equal codes keep the order in which they were fetched.
template <class T, class Key>
int elLoad(int walk, Key key) {
  ElCatalogWalk& w = elWalks[walk];
  w.rows.clear();
  w.position = 0;
  try {
    KdbIter<T> it;
    KdbResult r = T::getAll(it);
    KdbRef<T> row;
    if (r.isOk()) {
      while ((r = it.next(row)).isOk()) w.rows.emplace_back(key(row), std::string(row->name().c_str()));
    }
    // The fetch loop ends on a result that is not ok, and SQL code 100 is its normal end, so it is
    // recorded as 0. Other codes are kept for the caller to read in DbLastSqlCode.
    DbLastSqlCode = (r.SQLCode() == 100) ? 0 : r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  std::stable_sort(w.rows.begin(), w.rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  w.loaded = true;
  return 0;
}

int elNext(int walk, char* name, int* code) {
  ElCatalogWalk& w = elWalks[walk];
  if (!w.loaded) return FA_STS_NO_WALK;
  // Reaching the end also closes the walk. With two rows, calls one and two return them, call
  // three returns FA_STS_END_OF_WALK and call four returns FA_STS_NO_WALK until the walk is
  // started again.
  if (w.position >= w.rows.size()) {
    w.rows.clear();
    w.position = 0;
    w.loaded = false;
    DbLastSqlCode = 100;
    return FA_STS_END_OF_WALK;
  }
  const auto& row = w.rows[w.position++];
  // The buffer is zero-filled and at most 31 characters are copied, so the text stays terminated.
  // A 40-character name is cut to its first 31.
  char text[32] = {0};
  std::strncpy(text, row.second.c_str(), 31);
  elPut(code, row.first);
  const int st = DB_ACCESS_STATUS(0, kElAbort[walk], kElAlert[walk], FA_STS_END_OF_WALK);
  // All 32 bytes are copied whatever the length of the name, so a smaller caller buffer would be
  // overrun. The name is written only on status 0, whereas the code has already been stored above.
  if (st == 0 && name) std::memcpy(name, text, 32);
  return st;
}

template <class T>
int elCode(const KdbRef<T>& row) {
  return row->code();
}

// ---- element types by dimensionality ---------------------------------------------------------

struct ElDimState {
  std::vector<std::pair<int, std::int16_t>> topologies;  // (id, dimensionality), sorted by id
  // Element type ids in ascending order, indexed by dimensionality 0 to 3. An element type appears
  // in several lists when its topologies differ in dimensionality.
  std::vector<int> lists[4];
  size_t positions[4] = {0, 0, 0, 0};
  // 0 means that no lists are cached. DbFCountEtype handles analysis code 0 before it compares, so
  // this mark cannot be taken for a hit.
  int cachedCode = 0;
  int cachedType = 0;
  // Index of the list that DbGetNextElemDefn reads, set by DbGetAllElemDefn.
  int current = 0;
};

ElDimState elDim;

// Binary search, so elDim.topologies must already be sorted by id. An unknown topology gives -1,
// which the caller drops together with values above 3.
int elDimensionalityOf(int topologyId) {
  const auto& map = elDim.topologies;
  auto it = std::lower_bound(map.begin(), map.end(), topologyId,
                             [](const std::pair<int, std::int16_t>& e, int id) { return e.first < id; });
  return (it != map.end() && it->first == topologyId) ? it->second : -1;
}

void elRewindLists() {
  for (size_t& p : elDim.positions) p = 0;
}

void elWriteCounts(int counts[4]) {
  for (int i = 0; i < 4; ++i)
    if (counts) counts[i] = static_cast<int>(elDim.lists[i].size());
}

// Fills the id to dimensionality map that elDimensionalityOf searches. The sort at the end is what
// makes that binary search valid.
int elReadTopologies() {
  int sql = 0;
  try {
    KdbIter<ElementTopology> it;
    KdbResult r = ElementTopology::getAll(it);
    KdbRef<ElementTopology> row;
    if (r.isOk())
      while ((r = it.next(row)).isOk())
        elDim.topologies.emplace_back(row->id(), static_cast<std::int16_t>(row->dimensionality()));
    sql = r.SQLCode() == 100 ? 0 : r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  std::sort(elDim.topologies.begin(), elDim.topologies.end());
  if (sql == 0) return 0;
  return DB_ACCESS_STATUS(sql, "DbAbort in fetch - ElementTopology", "DbAlert in fetch - ElementTopology",
                          DB_ACCESS_NOT_FOUND_ALERTS);
}

}  // namespace

// Reads all rows of the analysis code and type, filters them by topology and configuration, and
// keeps the one with the lowest element type id, then the lowest automatic id. The answer
// therefore does not depend on the order in which the iterator delivers rows.
int DbFGetSelectedEtypeWc(int analysisTypeId, int analysisCodeId, int config, int elementTopology, int* elementTypeId,
                          int* geometricOption, int* condenseOption, int* formulationOption, int* laminateOption,
                          int* dofSet) {
  int sql = 0;
  try {
    KdbRef<AnalysisCode> ac;
    KdbRef<AnalysisType> at;
    KdbResult r = AnalysisCode::lookup(ac, analysisCodeId);
    if (r.isOk()) r = AnalysisType::lookup(at, analysisTypeId);
    if (r.isOk()) {
      SelectedElementTypeac_at_e key;
      key.setAny(0, ac);
      key.setAny(1, at);
      KdbIter<SelectedElementType> it;
      // Only the first two key fields are set, so the iterator covers all element types of this
      // code and type.
      r = SelectedElementType::initIterator(it, key, 2);
      // (element type id, automatic id, row)
      std::tuple<int, std::int64_t, InstanceHandle> best;
      bool found = false;
      KdbRef<SelectedElementType> row;
      if (r.isOk()) {
        while ((r = it.next(row)).isOk()) {
          // The configuration is compared literally here: 0 matches only rows whose array holds 0,
          // while a 0 filter in DbQuerySelectedEtypesN matches any row.
          if (!DbShortArrayContains(AggregateHandle(row, SelectedElementType::a_elementTopologies), elementTopology) ||
              !DbShortArrayContains(AggregateHandle(row, SelectedElementType::a_configs), config))
            continue;
          KdbRef<ElementType> et = row->elementType();
          const int etId = et.isNull() ? 0 : et->id();
          const std::int64_t autoId = row.getAutoId();
          // Pairs compare by element type first. With (12, 950) as the best so far, (12, 900)
          // replaces it and (15, 1) does not. A row without an element type counts as id 0.
          if (!found || std::tie(etId, autoId) < std::tie(std::get<0>(best), std::get<1>(best))) {
            best = {etId, autoId, row};
            found = true;
          }
        }
      }
      if (found) {
        const InstanceHandle& h = std::get<2>(best);
        elPut(elementTypeId, std::get<0>(best));
        elPut(geometricOption, elFirst(AggregateHandle(h, SelectedElementType::a_geometricOptions)));
        elPut(condenseOption, elFirst(AggregateHandle(h, SelectedElementType::a_condenseOptions)));
        elPut(formulationOption, elFirst(AggregateHandle(h, SelectedElementType::a_formulationOptions)));
        elPut(laminateOption, elFirst(AggregateHandle(h, SelectedElementType::a_laminateOptions)));
        elPut(dofSet, elFirst(AggregateHandle(h, SelectedElementType::a_dofSets)));
      }
    }
    sql = r.SQLCode();
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  // Code 100 returns status 0 whether or not a row matched, so a caller recognises a miss only by
  // its outs being unchanged.
  if (sql == 100) {
    DbLastSqlCode = sql;
    return 0;
  }
  return DB_ACCESS_STATUS(sql, "DbAbort in fetch - first element_type", "DbAlert in fetch - first element_type", 0);
}

int DbGetAllGeoOptCodeNames() { return elLoad<GeometricOption>(kElGeo, elCode<GeometricOption>); }
int DbGetNextGeoOptCodeNames(char* name, int* code) { return elNext(kElGeo, name, code); }
int DbGetAllCondOptCodeNames() { return elLoad<CondenseOption>(kElCond, elCode<CondenseOption>); }
int DbGetNextCondOptCodeNames(char* name, int* code) { return elNext(kElCond, name, code); }
int DbGetAllFormOptCodeNames() { return elLoad<FormulationOption>(kElForm, elCode<FormulationOption>); }
int DbGetNextFormOptCodeNames(char* name, int* code) { return elNext(kElForm, name, code); }
int DbGetAllLamOptCodeNames() { return elLoad<LaminateOption>(kElLam, elCode<LaminateOption>); }
int DbGetNextLamOptCodeNames(char* name, int* code) { return elNext(kElLam, name, code); }
// Dof sets are keyed by id instead of a code, hence the separate key function.
int DbGetAllDofSetNames() {
  return elLoad<DofSet>(kElDof, [](const KdbRef<DofSet>& row) { return static_cast<int>(row->id()); });
}
int DbGetNextDofSetNames(char* name, int* id) { return elNext(kElDof, name, id); }

int DbFCountOpt(int* geometric, int* condense, int* laminate, int* formulation, int* dofSets, int* topologies) {
  // Each count runs in its own try block, and the out is written only after getCount has returned,
  // so a count that throws leaves its out as it was.
  auto count = [](auto getCount, int* out) {
    try {
      elPut(out, getCount());
    }
    DB_CATCH_RETURN_ZERO
  };
  count([] { return GeometricOption::getCount(); }, geometric);
  count([] { return CondenseOption::getCount(); }, condense);
  count([] { return LaminateOption::getCount(); }, laminate);
  count([] { return FormulationOption::getCount(); }, formulation);
  count([] { return DofSet::getCount(); }, dofSets);
  count([] { return ElementTopology::getCount(); }, topologies);
  DbLastSqlCode = 0;
  return 0;
}

// Groups the element types of one code and type by topology dimensionality and caches the lists
// for that single pair. DbGetAllElemDefn relies on two side effects: the lists are filled and all
// four walk positions return to 0, on a cache hit as well.
int DbFCountEtype(int analysisCodeId, int analysisTypeId, int counts[4]) {
  if (analysisCodeId == 0) {
    // Drops the topology map along with the lists, so the next call reads the topologies again.
    // The counts are not written.
    elDim = ElDimState{};
    return 0;
  }
  if (analysisCodeId == elDim.cachedCode && analysisTypeId == elDim.cachedType) {
    elWriteCounts(counts);
    elRewindLists();
    return 0;
  }
  if (elDim.topologies.empty()) {
    if (int st = elReadTopologies()) return st;
  }
  int sql = 0;
  try {
    KdbRef<AnalysisCode> ac;
    KdbRef<AnalysisType> at;
    // Both lookups come before the cached lists are touched, so a missing code or type leaves the
    // previous pair usable.
    if (!AnalysisCode::lookup(ac, analysisCodeId).isOk()) return FA_STS_ANALYSIS_CODE_MISSING;
    if (!AnalysisType::lookup(at, analysisTypeId).isOk()) return DB_STS_NOT_FOUND;
    elDim.cachedCode = analysisCodeId;
    elDim.cachedType = analysisTypeId;
    for (auto& list : elDim.lists) list.clear();
    SelectedElementTypeac_at_e key;
    key.setAny(0, ac);
    key.setAny(1, at);
    KdbIter<SelectedElementType> it;
    KdbResult r = SelectedElementType::initIterator(it, key, 2);
    // Membership per dimensionality, so each element type is listed once.
    std::vector<std::pair<int, int>> seen;  // (dimensionality, element type)
    KdbRef<SelectedElementType> row;
    if (r.isOk()) {
      while ((r = it.next(row)).isOk()) {
        KdbRef<ElementType> et = row->elementType();
        if (et.isNull()) continue;
        const int etId = et->id();
        AggregateHandle tops(row, SelectedElementType::a_elementTopologies);
        const int n = tops.getCount();
        for (int i = 0; i < n; ++i) {
          std::int64_t top = 0;
          tops.getNumber(i, top);
          const int dim = elDimensionalityOf(static_cast<int>(top));
          if (dim < 0 || dim > 3) continue;
          // Element type 7 with two topologies of dimensionality 2 and one of 3 adds (2,7), (2,7)
          // and (3,7). After duplicates are removed, lists 2 and 3 each hold 7 once and the counts
          // are 0, 0, 1, 1.
          seen.emplace_back(dim, etId);
        }
      }
    }
    // A walk that ended in an error clears the cache mark, so a later call rebuilds the lists
    // instead of reusing partial ones.
    if (r.SQLCode() != 100 && r.value() != kdbNotFound) elDim.cachedCode = 0;
    sql = (r.SQLCode() == 100 || r.value() == kdbNotFound) ? 0 : r.SQLCode();
    // Sorting by dimensionality and then id brings duplicates together for std::unique and leaves
    // each list ascending.
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    for (const auto& [dim, etId] : seen) elDim.lists[dim].push_back(etId);
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    elDim.cachedCode = 0;
    DbLastSqlCode = DbCatchReturnZero();
  }
  if (sql != 0) {
    const int st = DB_ACCESS_STATUS(sql, "DbAbort in select - CountElemType", "DbAlert in fetch - CountElemType",
                                    DB_ACCESS_NOT_FOUND_ALERTS);
    if (st != 0) return st;
  }
  elRewindLists();
  elWriteCounts(counts);
  return 0;
}

int DbGetAllElemDefn(int analysisCodeId, int analysisTypeId, int dimensionality) {
  // Must come first, because the value becomes an index into the four lists and positions.
  if (dimensionality < 0 || dimensionality > 3) return FA_STS_BAD_QUERY_KIND;
  int counts[4];
  // Called for its side effects of filling and rewinding the lists; the counts themselves are not
  // used. Starting a walk thus rewinds the other three dimensionalities too.
  if (int st = DbFCountEtype(analysisCodeId, analysisTypeId, counts)) return st;
  elDim.current = dimensionality;
  return 0;
}

int DbGetNextElemDefn(int* elementTypeId, char* name) {
  std::vector<int>& list = elDim.lists[elDim.current];
  size_t& position = elDim.positions[elDim.current];
  // An exhausted list leaves this at 100, which the final status call turns into
  // FA_STS_END_OF_WALK.
  int sql = 100;
  try {
    if (position < list.size()) {
      // The position moves on before the lookup, so a failed lookup is not repeated by the next
      // call.
      const int id = list[position++];
      KdbRef<ElementType> et;
      KdbResult r = ElementType::lookup(et, id);
      sql = r.SQLCode();
      if (r.isOk()) {
        elPut(elementTypeId, id);
        if (name) std::strcpy(name, et->name().c_str());
      }
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort during fetch - element type", "DbAlert during select - element type",
                          FA_STS_END_OF_WALK);
}
