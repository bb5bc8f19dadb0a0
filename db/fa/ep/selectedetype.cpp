// Selected element types: creation with folding, and the selection query.
#include "db/fa/ep/selectedetype.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "db/fa/pp/ppstatus.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// One index order, 0 to 8, is shared by seArrayAttr, the filter array of the query, the list and
// count arrays of the creation, and the labels of the dump. kSeUnknownCode and seCatalogLookup
// follow it for 0 to 7. Changing the order in one place means changing it in all of them.
constexpr int kSeArrayCount = 9;

// The nine arrays in query order (attributes 4 to 12).
const Attribute* seArrayAttr(int i) {
  // Entry i belongs to the collect value SE_GEOMETRIC_OPTIONS + i, because the query subtracts
  // that constant to find its array.
  static const Attribute* const kAttrs[kSeArrayCount] = {&SelectedElementType::a_geometricOptions,
                                                         &SelectedElementType::a_condenseOptions,
                                                         &SelectedElementType::a_laminateOptions,
                                                         &SelectedElementType::a_formulationOptions,
                                                         &SelectedElementType::a_dofSets,
                                                         &SelectedElementType::a_elementTopologies,
                                                         &SelectedElementType::a_materialDirectionalities,
                                                         &SelectedElementType::a_materialLinearities,
                                                         &SelectedElementType::a_configs};
  return kAttrs[i];
}

// There is no range check, so i must be 0 to 8.
AggregateHandle seArray(const InstanceHandle& row, int i) { return AggregateHandle(row, *seArrayAttr(i)); }

// Returns a copy narrowed to 16 bits. Changing the vector does not alter the stored array until
// seWrite puts it back.
std::vector<std::int16_t> seRead(const AggregateHandle& a) {
  std::vector<std::int16_t> v;
  const int n = a.getCount();
  v.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    std::int64_t x = 0;
    a.getNumber(i, x);
    v.push_back(static_cast<std::int16_t>(x));
  }
  return v;
}

// Sets the size and then stores the elements in order. The first failing call ends the loop and
// its result is returned, so the array can be left partly rewritten.
KdbResult seWrite(AggregateHandle& a, const std::vector<std::int16_t>& v) {
  KdbResult r = a.setSize(static_cast<int>(v.size()));
  for (size_t i = 0; r.isOk() && i < v.size(); ++i) r = a.setNumber(static_cast<int>(i), std::int64_t{v[i]});
  return r;
}

// Looks an option value up in the catalogue of array kind i (0 to 7).
KdbResult seCatalogLookup(int i, int value) {
  // Catalogue keys are cut to 16 bits, except for the element topology, which is looked up with
  // the full int.
  const auto code = static_cast<std::int16_t>(value);
  switch (i) {
    case 0: {
      KdbRef<GeometricOption> r;
      return GeometricOption::lookup(r, code);
    }
    case 1: {
      KdbRef<CondenseOption> r;
      return CondenseOption::lookup(r, code);
    }
    case 2: {
      KdbRef<LaminateOption> r;
      return LaminateOption::lookup(r, code);
    }
    case 3: {
      KdbRef<FormulationOption> r;
      return FormulationOption::lookup(r, code);
    }
    case 4: {
      KdbRef<DofSet> r;
      return DofSet::lookup(r, code);
    }
    case 5: {
      KdbRef<ElementTopology> r;
      return ElementTopology::lookup(r, value);
    }
    case 6: {
      KdbRef<MaterialDirectionality> r;
      return MaterialDirectionality::lookup(r, code);
    }
    // Takes kind 7. Kind 8, the configurations, would also land here, so the caller has to leave
    // it out.
    default: {
      KdbRef<MaterialLinearity> r;
      return MaterialLinearity::lookup(r, code);
    }
  }
}

// Status returned when a value of array kind i is not in its catalogue; the entries run parallel
// to the cases of seCatalogLookup.
constexpr int kSeUnknownCode[8] = {FA_STS_GEOMETRIC_OPTION_MISSING, FA_STS_CONDENSE_OPTION_MISSING,
                                   FA_STS_LAMINATE_OPTION_MISSING,  FA_STS_FORMULATION_OPTION_MISSING,
                                   FA_STS_DOF_SET_MISSING,          FA_STS_TOPOLOGY_MISSING,
                                   FA_STS_DIRECTIONALITY_MISSING,   FA_STS_LINEARITY_MISSING};

// These overloads give the dump a printable id, with 0 standing for a null reference.
int seRefId(const KdbRef<AnalysisCode>& r) { return r.isNull() ? 0 : r->id(); }
int seRefId(const KdbRef<AnalysisType>& r) { return r.isNull() ? 0 : r->id(); }
int seRefId(const KdbRef<ElementType>& r) { return r.isNull() ? 0 : r->id(); }

}  // namespace

// Relies on the array being ascending: the scan stops at the first element not below the value.
// Looking for 4 in {2, 5, 9} stops at 5 and returns false. In an unsorted {5, 2} it would miss the
// 2, so array writes should go through DbShortArrayInsert.
bool DbShortArrayContains(const AggregateHandle& array, int value) {
  const auto v = static_cast<std::int16_t>(value);
  const int n = array.getCount();
  for (int i = 0; i < n; ++i) {
    std::int64_t x = 0;
    array.getNumber(i, x);
    const auto e = static_cast<std::int16_t>(x);
    if (e >= v) return e == v;
  }
  return false;
}

// Keeps the array an ascending set, which DbShortArrayContains and DbShortArraysDiffer depend on.
// Inserting 4 into {2, 5, 9} rewrites it as {2, 4, 5, 9}; inserting 5 finds it present and returns
// 0 without writing.
int DbShortArrayInsert(int value, AggregateHandle& array) {
  const auto v = static_cast<std::int16_t>(value);
  std::vector<std::int16_t> values = seRead(array);
  auto pos = std::lower_bound(values.begin(), values.end(), v);
  if (pos != values.end() && *pos == v) return 0;
  values.insert(pos, v);
  return DbKdbResultToStatus(seWrite(array, values));
}

// Compares element by element. Because the arrays are ascending and free of duplicates, two arrays
// with the same values are equal whatever order the values were inserted in.
bool DbShortArraysDiffer(const AggregateHandle& a, const AggregateHandle& b) { return seRead(a) != seRead(b); }

// Makes the target the union of both arrays. Every new value rewrites the target, and a failure
// part way leaves the values merged so far in place.
int DbShortArrayMerge(AggregateHandle& target, const AggregateHandle& source) {
  for (std::int16_t v : seRead(source))
    if (int st = DbShortArrayInsert(v, target)) return st;
  return 0;
}

int DbQuerySelectedEtypes(int analysisCodeId, int analysisTypeId, int elementTypeId, int geometricOption,
                          int condenseOption, int laminateOption, int formulationOption, int dofSet,
                          int elementTopology, int materialDirectionality, int materialLinearity, int config,
                          int collect, int stopCount, int* count, int* list) {
  // A capacity of -1 means that the result is not cut.
  return DbQuerySelectedEtypesN(analysisCodeId, analysisTypeId, elementTypeId, geometricOption, condenseOption,
                                laminateOption, formulationOption, dofSet, elementTopology, materialDirectionality,
                                materialLinearity, config, collect, stopCount, -1, count, list);
}

// Collects the distinct values of one array over all rows that pass the filters. An option filter
// of 0 accepts any row, and so does an id of 0 or below. Ids are matched through the index key
// where possible and row by row otherwise.
int DbQuerySelectedEtypesN(int analysisCodeId, int analysisTypeId, int elementTypeId, int geometricOption,
                           int condenseOption, int laminateOption, int formulationOption, int dofSet,
                           int elementTopology, int materialDirectionality, int materialLinearity, int config,
                           int collect, int stopCount, int capacity, int* count, int* list) {
  const int filters[kSeArrayCount] = {geometricOption, condenseOption,  laminateOption,         formulationOption,
                                      dofSet,          elementTopology, materialDirectionality, materialLinearity,
                                      config};
  int sqlCode = 0;
  try {
    // The value is later turned into an array index, so anything outside the nine kinds is refused
    // before the database is read.
    if (collect < SE_GEOMETRIC_OPTIONS || collect > SE_CONFIGS) return FA_STS_BAD_QUERY_KIND;
    KdbRef<AnalysisCode> ac;
    KdbRef<AnalysisType> at;
    KdbRef<ElementType> et;
    KdbResult r;
    if (analysisCodeId > 0) r = AnalysisCode::lookup(ac, analysisCodeId);
    if (r.isOk() && analysisTypeId > 0) r = AnalysisType::lookup(at, analysisTypeId);
    if (r.isOk() && elementTypeId > 0) r = ElementType::lookup(et, elementTypeId);
    // An id that cannot be looked up goes to the status call at the end as an SQL code; it is not
    // treated as a query with an empty result.
    if (!r.isOk()) {
      sqlCode = r.SQLCode();
    } else {
      KdbIter<SelectedElementType> it;
      // Record which ids the index key already covers; the row loop compares the others itself.
      bool typeInKey = false, elementInKey = false;
      if (analysisCodeId > 0) {
        SelectedElementTypeac_at_e key;
        key.setAny(0, ac);
        int fields = 1;
        // The key can only be filled from the front: code, type, element type. With code 5, type 0
        // and element type 12 it holds the code alone, and the element type is checked for each
        // row.
        if (analysisTypeId > 0) {
          key.setAny(1, at);
          fields = 2;
          typeInKey = true;
          if (elementTypeId > 0) {
            key.setAny(2, et);
            fields = 3;
            elementInKey = true;
          }
        }
        r = SelectedElementType::initIterator(it, key, fields);
      } else {
        // Without an analysis code no key can be built, so all rows are walked and both flags stay
        // false.
        r = SelectedElementType::getAll(it);
      }
      if (!r.isOk() && r.value() != kdbNotFound) {
        sqlCode = r.SQLCode();
      } else if (!r.isOk() || it.getCount() == 0) {
        // No rows for the key is a valid answer: the count becomes 0, the list is left untouched
        // and the status is 0.
        if (count) *count = 0;
        return 0;
      } else {
        std::vector<std::int16_t> values;
        KdbRef<SelectedElementType> row;
        while ((r = it.next(row)).isOk()) {
          if (!typeInKey && analysisTypeId > 0 && !row->analysisType().isSame(at)) continue;
          if (!elementInKey && elementTypeId > 0 && !row->elementType().isSame(et)) continue;
          bool match = true;
          // All filters must hold, and the loop ends at the first one that fails. A row matches a
          // filter when its array contains the value, whatever else it contains.
          for (int i = 0; i < kSeArrayCount && match; ++i)
            if (filters[i] != 0 && !DbShortArrayContains(seArray(row, i), filters[i])) match = false;
          if (!match) continue;
          for (std::int16_t v : seRead(seArray(row, collect - SE_GEOMETRIC_OPTIONS)))
            if (std::find(values.begin(), values.end(), v) == values.end()) values.push_back(v);
          // Ends the walk once the number of distinct values equals stopCount, for instance when
          // all possible values have been found. The test follows a complete row, and a negative
          // stopCount never matches, so all rows are read.
          if (static_cast<int>(values.size()) == stopCount) break;
        }
        // The end of the cursor is the normal way out, and after the break above r is still ok;
        // only other results are errors.
        if (!r.isOk() && r.value() != kdbEndOfCursor) sqlCode = r.SQLCode();
        // Sorting must precede the cut, so that the smallest values survive. Values 7, 3, 5 with
        // capacity 2 give the list 3, 5 and a count of 2.
        std::sort(values.begin(), values.end());
        if (capacity >= 0 && static_cast<int>(values.size()) > capacity) values.resize(static_cast<size_t>(capacity));
        // The count is taken after the cut, so it equals the number of values written and does not
        // reveal that some were dropped.
        if (count) *count = static_cast<int>(values.size());
        if (list)
          for (size_t i = 0; i < values.size(); ++i) list[i] = values[i];
      }
    }
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  return DB_ACCESS_STATUS(sqlCode, "DbAbort in fetch - selected_element_type",
                          "DbAlert in fetch - selected_element_type", DB_ACCESS_NOT_FOUND_ALERTS);
}

// Inserts one row holding the given option lists, then folds existing rows of the same code, type
// and element type into it. Input lists may be unsorted or hold duplicates, since each value
// passes through DbShortArrayInsert.
int DbCreateSelectedEtypeLists(int analysisCodeId, int analysisTypeId, int elementTypeId, const int* geometricOptions,
                               int nGeometric, const int* condenseOptions, int nCondense, const int* laminateOptions,
                               int nLaminate, const int* formulationOptions, int nFormulation, const int* dofSets,
                               int nDofSets, const int* elementTopologies, int nTopologies,
                               const int* materialDirectionalities, int nDirectionalities,
                               const int* materialLinearities, int nLinearities, const int* configs, int nConfigs) {
  const int* lists[kSeArrayCount] = {geometricOptions, condenseOptions,   laminateOptions,          formulationOptions,
                                     dofSets,          elementTopologies, materialDirectionalities, materialLinearities,
                                     configs};
  const int counts[kSeArrayCount] = {nGeometric,  nCondense,         nLaminate,    nFormulation, nDofSets,
                                     nTopologies, nDirectionalities, nLinearities, nConfigs};
  int sqlCode = 0;
  try {
    KdbRef<AnalysisCode> ac;
    KdbResult r = AnalysisCode::lookup(ac, analysisCodeId);
    // The three missing-id returns happen before the insert, so there is no row to take back.
    // Other lookup failures stay in r and skip the steps that follow.
    if (r.value() == kdbNotFound) return FA_STS_ANALYSIS_CODE_MISSING;
    KdbRef<AnalysisType> at;
    if (r.isOk()) {
      r = AnalysisType::lookup(at, analysisTypeId);
      if (r.value() == kdbNotFound) return FA_STS_ANALYSIS_TYPE_MISSING;
    }
    KdbRef<ElementType> et;
    if (r.isOk()) {
      r = ElementType::lookup(et, elementTypeId);
      if (r.value() == kdbNotFound) return FA_STS_ELEMENT_TYPE_MISSING;
    }
    KdbRef<SelectedElementType> row;
    // The row has to exist before its arrays are filled, because seArray works on a row. From here
    // on a failure must remove it again.
    if (r.isOk()) r = Db::m_current->insert(row, SelectedElementType::entity);
    if (r.isOk()) r = row->set_analysisCode(ac);
    if (r.isOk()) r = row->set_analysisType(at);
    if (r.isOk()) r = row->set_elementType(et);
    // Holds the module's own status codes while r holds database results; either one going bad
    // stops both loops below.
    int status = 0;
    for (int k = 0; r.isOk() && status == 0 && k < kSeArrayCount; ++k) {
      AggregateHandle array = seArray(row, k);
      for (int j = 0; j < counts[k] && r.isOk() && status == 0; ++j) {
        // The last array, the configurations, has no catalogue, so its values are stored
        // unchecked.
        if (k < kSeArrayCount - 1) {
          KdbResult found = seCatalogLookup(k, lists[k][j]);
          if (found.value() == kdbNotFound) {
            status = kSeUnknownCode[k];
            break;
          }
          if (!found.isOk()) {
            r = found;
            break;
          }
        }
        status = DbShortArrayInsert(lists[k][j], array);
      }
    }
    // Takes the half-filled row out again. It is null when the insert itself did not deliver one.
    // A status code is returned directly, while a database error goes through the status call at
    // the end.
    if (!r.isOk() || status != 0) {
      if (!row.isNull()) row.remove();
      if (status != 0) return status;
      sqlCode = r.SQLCode();
    } else {
      // Folding: rows of the same key that differ in at most one array go
      // into the new row; each removal restarts the walk.
      SelectedElementTypeac_at_e key(ac, at, et);
      // A merge can make an earlier row foldable, hence the new pass. Take a new row with
      // geometric {1}, dof {3}: {2}, {3, 4} differs in two arrays and stays. Merging {1}, {4}
      // gives {1}, {3, 4}, and now the first row differs only in geometric and folds to {1, 2},
      // {3, 4}. Each further pass needs a removed row, so the loop ends.
      for (bool removed = true; removed && sqlCode == 0;) {
        removed = false;
        KdbIter<SelectedElementType> it;
        r = SelectedElementType::initIterator(it, key, 3);
        if (!r.isOk()) {
          if (r.value() != kdbNotFound) sqlCode = r.SQLCode();
          break;
        }
        KdbRef<SelectedElementType> other;
        while (!removed && (r = it.next(other)).isOk()) {
          // The new row has the same key and turns up in its own walk; without this test it would
          // count as identical and be removed.
          if (other.isSame(row)) continue;
          int differ = 0, which = -1;
          for (int k = 0; k < kSeArrayCount && differ < 2; ++k) {
            if (DbShortArraysDiffer(seArray(row, k), seArray(other, k))) {
              ++differ;
              which = k;
            }
          }
          // Merging two differing arrays would add combinations that neither row had: {1}, {3}
          // with {2}, {4} would become {1, 2}, {3, 4}, which also allows 1 with 4 and 2 with 3.
          // With one differing array the union covers exactly the two rows.
          if (differ >= 2) continue;
          // With no difference the other row is a duplicate and is removed without a merge.
          if (differ == 1) {
            AggregateHandle target = seArray(row, which);
            if (int st = DbShortArrayMerge(target, seArray(other, which))) return st;
          }
          // Removal comes after the merge, because the merge still reads the other row's array.
          KdbResult rr = other.remove();
          if (!rr.isOk()) {
            sqlCode = rr.SQLCode();
            break;
          }
          removed = true;
        }
        // Only a walk that stopped on a real error sets the code; reaching the end of the cursor
        // without a removal means that folding is finished.
        if (!removed && !r.isOk() && r.value() != kdbEndOfCursor && sqlCode == 0) sqlCode = r.SQLCode();
      }
    }
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  return DB_ACCESS_STATUS(sqlCode, "DbError during insert - selected_element_type",
                          "DbAlert during insert - selected_element_type", DB_ACCESS_NOT_FOUND_ALERTS);
}

int DbCreateSelectedEtype(int analysisTypeId, int analysisCodeId, int geometricOption, int condenseOption,
                          int formulationOption, int laminateOption, int elementTopology, int dofSet,
                          int materialLinearity, int materialDirectionality, int elementTypeId) {
  // Stores configuration 0 as an actual value, so the row's array is {0} and not empty.
  return DbCreateSelectedEtypeWc(analysisTypeId, analysisCodeId, geometricOption, condenseOption, formulationOption,
                                 laminateOption, elementTopology, dofSet, materialLinearity, materialDirectionality,
                                 elementTypeId, 0);
}

int DbCreateSelectedEtypeWc(int analysisTypeId, int analysisCodeId, int geometricOption, int condenseOption,
                            int formulationOption, int laminateOption, int elementTopology, int dofSet,
                            int materialLinearity, int materialDirectionality, int elementTypeId, int config) {
  // Passes each value as a list of one. The list function takes the analysis code before the type,
  // and laminate before formulation, the reverse of this signature. An option of 0 is no wildcard
  // here: it is looked up in its catalogue like any other value.
  return DbCreateSelectedEtypeLists(analysisCodeId, analysisTypeId, elementTypeId, &geometricOption, 1, &condenseOption,
                                    1, &laminateOption, 1, &formulationOption, 1, &dofSet, 1, &elementTopology, 1,
                                    &materialDirectionality, 1, &materialLinearity, 1, &config, 1);
}

void DbDumpSelectedElementType() {
  // Labels follow the array order. All but the first start with a line break, because the values
  // are printed behind the label without one; the break after the loop closes the record.
  static const char* const kLabels[kSeArrayCount] = {
      "    geometricOptions:        ",   "\n    condenseOptions:         ", "\n    laminateOptions:         ",
      "\n    formulationOptions:      ", "\n    dofSets:                 ", "\n    elementTopologies:       ",
      "\n    materialDirectionalities:", "\n    materialLinearities:     ", "\n    configs:                 "};
  try {
    KdbIter<SelectedElementType> it;
    // The session pointer is tested first, so getAll is not called without an open database.
    if (!Db::m_current || !SelectedElementType::getAll(it).isOk()) {
      std::printf("Error initializing SelectedElementType iterator\n");
      return;
    }
    KdbRef<SelectedElementType> row;
    while (it.next(row).isOk()) {
      std::printf("Record: %8d %8d %8d\n", seRefId(row->analysisCode()), seRefId(row->analysisType()),
                  seRefId(row->elementType()));
      for (int k = 0; k < kSeArrayCount; ++k) {
        std::printf("%s", kLabels[k]);
        for (std::int16_t v : seRead(seArray(row, k))) std::printf("%8d ", static_cast<int>(v));
      }
      std::printf("\n");
    }
  }
  DB_CATCH_RETURN_ZERO
}
