// LBC variable definition queries.
#include "db/fa/lbc/lbcvarquery.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "db/fa/lbc/lbcstatus.h"
#include "db/fa/pp/ppstatus.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Selects the type's variables by the first `fields` key fields.
KdbResult vqSelect(BaseIter& it, int lbcTypeId, int category, int dim, int fields) {
  // Key fields are filled from the left, type, category, dimensionality, and fields must match the
  // number set: 1, 2 or 3. Arguments beyond that number are ignored, so callers pass 0 for them.
  // If the type is not found, its result is returned and the iterator is not positioned.
  KdbRef<LbcType> type;
  KdbResult r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
  if (!r.isOk()) return r;
  LbcVariablelt_lc_ed_vi key;
  key.setAny(0, type);
  if (fields > 1) key.setAny(1, static_cast<std::int16_t>(category));
  if (fields > 2) key.setAny(2, static_cast<std::int32_t>(dim));
  return Db::m_current->partialLookup(it, key, fields);
}

// Reads one variable by its full key. v is usable only if the result is ok, and a missing type and
// a missing variable both come back through the same result.
KdbResult vqLookup(int lbcTypeId, int category, int dim, int variableId, KdbRef<LbcVariable>& v) {
  KdbRef<LbcType> type;
  KdbResult r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
  if (r.isOk())
    r = LbcVariable::lookup(v, type, static_cast<std::int16_t>(category), static_cast<std::int32_t>(dim),
                            static_cast<std::int16_t>(variableId));
  return r;
}

// The zero fill and the limit of 31 characters leave the text terminated, whatever its length.
// Longer labels are cut, and callers can copy all 32 bytes.
void vqLabel(char out[32], const KdbString& text) {
  std::memset(out, 0, 32);
  std::strncpy(out, text.c_str(), 31);
}

// State of one walk that lasts between calls. The iterator is held by pointer, so a copy of the
// struct would share it; the functions below take the walk by reference.
struct VqWalk {
  BaseIter* it = new BaseIter;
  bool started = false;
};

// One walk each for element, nodal and all variables, shared by all callers in the process. Walks
// of different kinds can run side by side, but a new start of the same kind drops the one in
// progress.
VqWalk vqElem, vqNode, vqAll;

// Rows of an earlier walk are dropped before the new selection. A selection that fails without an
// exception still returns 0 and marks the walk as started; its code is in DbLastSqlCode.
int vqStart(VqWalk& w, int lbcTypeId, int category, int dim, int fields) {
  if (w.started) w.it->empty();
  try {
    w.it->empty();
    DbLastSqlCode = vqSelect(*w.it, lbcTypeId, category, dim, fields).SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  w.started = true;
  return 0;
}

// Steps a walk that vqStart has opened. label needs 32 bytes, and both outputs may be null.
int vqNextLabelled(VqWalk& w, int* variableId, char* label, const char* abortText, const char* alertText) {
  if (!w.started) return LBC_STS_NO_WALK;
  int sql = 0;
  char text[32] = {0};
  try {
    InstanceHandle h;
    KdbResult r = w.it->next(h);
    sql = r.SQLCode();
    if (r.isOk()) {
      KdbRef<LbcVariable> v(h);
      if (variableId) *variableId = v->variableId();
      vqLabel(text, v->databoxLabel());
    }
  }
  DB_CATCH_RETURN_ZERO
  if (sql == 100) {
    // The walk is closed at its end, so LBC_STS_END comes once and a further call gives
    // LBC_STS_NO_WALK until the next start.
    w.it->empty();
    w.started = false;
    DbLastSqlCode = 100;
    return LBC_STS_END;
  }
  const int st = DB_ACCESS_STATUS(sql, abortText, alertText, LBC_STS_END);
  // The label is copied only after a clean read, so the caller's buffer keeps its content
  // otherwise.
  if (st == 0 && sql == 0 && label) std::memcpy(label, text, 32);
  return st;
}

// Distinct values of consecutive rows into the slots.
template <class Value>
int vqDistinct(int lbcTypeId, int category, int fields, int slots, int* out, Value value) {
  // Compares each row only with the value stored last, so equal values must lie next to each other
  // in the selection: 1, 1, 2, 3, 3 gives 1, 2, 3, while 1, 2, 1 would give all three. Slots
  // without a value are not written and no count is returned, so callers must preset them.
  try {
    BaseIter it;
    KdbResult r = vqSelect(it, lbcTypeId, category, 0, fields);
    bool first = true;
    int last = 0;
    // A selection that fails skips the loop, which leaves the slots untouched and still returns 0.
    for (int slot = 0; slot < slots && r.isOk(); ++slot) {
      for (;;) {
        InstanceHandle h;
        r = it.next(h);
        const int sql = r.SQLCode();
        // r is not ok at this point, so the outer loop ends as well.
        if (sql == 100) break;
        if (sql != 0) {
          const int st =
              DB_ACCESS_STATUS(sql, "DbAbort during fetch - node", "DbAlert during fetch - node", LBC_STS_END);
          if (st != 0) return st;
          // The result is reset because the outer loop runs only while r is ok; the walk then goes
          // on with the next slot.
          r = KdbResult();
          break;  // the slot stays unwritten
        }
        const int v = value(KdbRef<LbcVariable>(h));
        // first is needed because 0 is a possible value, as nodal variables have dimensionality 0;
        // comparing with the initial last would drop it.
        if (first || v != last) {
          out[slot] = v;
          last = v;
          first = false;
          break;
        }
      }
    }
    it.empty();
  }
  DB_CATCH_RETURN_ZERO
  DbLastSqlCode = 0;
  return 0;
}

}  // namespace

// Returns 0 also when the variable does not exist. The caller must look at DbLastSqlCode, as the
// outputs are then left unchanged. Each output pointer may be null; the arrays need 3, 4, 3 and 3
// slots in the order of the parameters.
int DbGetLbcVarDisplayDefn(int lbcTypeId, int category, int elementDimensionality, int variableId, int* databoxType,
                           int* scalarOrVector, int* nullVectorFlag, int* normalDirFlag, int graphSymbols[3],
                           int connectLabels[4], int anchorStyles[3], int* resolveConflict, int displayTypes[3],
                           int* evalFlag) {
  try {
    KdbRef<LbcVariable> v;
    KdbResult r = vqLookup(lbcTypeId, category, elementDimensionality, variableId, v);
    DbLastSqlCode = r.SQLCode();
    if (r.isOk()) {
      if (databoxType) *databoxType = v->databoxType();
      if (scalarOrVector) *scalarOrVector = v->scalarOrVector();
      if (nullVectorFlag) *nullVectorFlag = v->nullVectorFlag();
      if (normalDirFlag) *normalDirFlag = v->normalDirFlag();
      if (resolveConflict) *resolveConflict = v->resolveConflict();
      if (evalFlag) *evalFlag = v->evalFlag();
      for (int i = 0; i < 3; ++i) {
        if (graphSymbols) graphSymbols[i] = v->graphSymbolArray().get(i);
        if (anchorStyles) anchorStyles[i] = v->anchorStyleArray().get(i);
        if (displayTypes) displayTypes[i] = v->displayType().get(i);
      }
      for (int i = 0; i < 4; ++i)
        if (connectLabels) connectLabels[i] = v->connectLabel().get(i);
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// On entry *count is the capacity of variableIds, on success the number of variables. It must be
// set before the call.
int DbFGetValidLbcVarIds(int lbcTypeId, int category, int elementDimensionality, int* count, int* variableIds) {
  if (!count) return LBC_STS_NULL_ARGUMENT;
  std::vector<std::pair<int, int>> list;  // (display order, variable id)
  int sql = 0;
  try {
    BaseIter it;
    KdbResult r = vqSelect(it, lbcTypeId, category, elementDimensionality, 3);
    if (r.isOk()) {
      list.reserve(static_cast<size_t>(it.getCount()));
      InstanceHandle h;
      while ((r = it.next(h)).isOk()) {
        KdbRef<LbcVariable> v(h);
        list.emplace_back(v->databoxDisplayOrder(), v->variableId());
      }
    }
    sql = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  if (sql < 0) {
    return DB_ACCESS_STATUS(sql, "DbAbort during fetch - lbc_variable_defn", "DbAlert during fetch - lbc_variable_defn",
                            0);
  }
  DbLastSqlCode = sql;
  // Other positive codes are reported but do not end the call; the variables read up to then are
  // still returned.
  if (sql > 0 && sql != 100)
    (void)DB_ACCESS_STATUS(sql, "DbAbort during fetch - lbc_variable_defn", "DbAlert during fetch - lbc_variable_defn",
                           0);
  // Only the display order is compared, so variables with equal orders come in no fixed sequence.
  std::sort(list.begin(), list.end(),
            [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
  const int capacity = *count;
  const int n = static_cast<int>(list.size());
  // Fills what fits before the size is judged. With capacity 2 and three variables the first two
  // ids are written, the status is FA_STS_TOO_MANY_ITEMS and *count stays 2.
  for (int i = 0; i < n && i < capacity; ++i)
    if (variableIds) variableIds[i] = list[static_cast<size_t>(i)].second;
  if (n > capacity) return FA_STS_TOO_MANY_ITEMS;
  *count = n;
  return 0;
}

// The numbers are written during the read, the label only after the status is known to be 0. label
// needs 32 bytes, and each output may be null.
int DbGetLbcDataFormDefn(int lbcTypeId, int category, int elementDimensionality, int variableId, char* label,
                         int* databoxDisplayOrder, int* databoxType, int* scalarOrVector, int* nullVectorFlag) {
  char text[32] = {0};
  int sql = 0;
  try {
    KdbRef<LbcVariable> v;
    KdbResult r = vqLookup(lbcTypeId, category, elementDimensionality, variableId, v);
    sql = r.SQLCode();
    if (r.isOk()) {
      vqLabel(text, v->databoxLabel());
      if (databoxDisplayOrder) *databoxDisplayOrder = v->databoxDisplayOrder();
      if (databoxType) *databoxType = v->databoxType();
      if (scalarOrVector) *scalarOrVector = v->scalarOrVector();
      if (nullVectorFlag) *nullVectorFlag = v->nullVectorFlag();
    }
  }
  DB_CATCH_RETURN_ZERO
  const int st = DB_ACCESS_STATUS(sql, "DbAbort during select - lbc_variable_defn",
                                  "DbAlert during select - lbc_variable_defn", LBC_STS_NOT_FOUND);
  if (st == 0 && sql == 0 && label) std::memcpy(label, text, 32);
  return st;
}

// Compares both labels cut to 31 characters, so longer labels that agree in these count as equal.
// A null label looks for an empty one. The first match in the order of the selection wins.
int DbFGetLbcVarDefn(int lbcTypeId, int category, int elementDimensionality, const char* label, int* variableId) {
  char wanted[32] = {0};
  if (label) std::strncpy(wanted, label, 31);
  int sql = 0;
  try {
    BaseIter it;
    KdbResult r = vqSelect(it, lbcTypeId, category, elementDimensionality, 3);
    InstanceHandle h;
    while (r.isOk()) {
      r = it.next(h);
      if (!r.isOk()) break;
      KdbRef<LbcVariable> v(h);
      char text[32];
      vqLabel(text, v->databoxLabel());
      if (std::strcmp(text, wanted) == 0) {
        if (variableId) *variableId = v->variableId();
        break;
      }
    }
    // The loop leaves r ok only after a match. The end of the cursor becomes 100, which is
    // reported as LBC_STS_NOT_FOUND.
    sql = r.value() == kdbEndOfCursor ? 100 : r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort during fetch - lbc variable defn", "DbAlert during select - lbc variable defn",
                          LBC_STS_NOT_FOUND);
}

// Must come before DbGetNextElemLbcVarDefn, which returns the variables of this category and
// dimensionality one by one.
int DbGetAllElemLbcVarDefns(int lbcTypeId, int category, int elementDimensionality) {
  return vqStart(vqElem, lbcTypeId, category, elementDimensionality, 3);
}

int DbGetNextElemLbcVarDefn(int* variableId, char* label) {
  return vqNextLabelled(vqElem, variableId, label, "DbAbort during fetch - elem lbc var defn table",
                        "DbAlert during select - elem lbc var defn table");
}

// Nodal variables are taken as category 1. Only two key fields are used, so the dimensionality 0
// passed here does not restrict the walk.
int DbGetAllNodeLbcVarDefns(int lbcTypeId) { return vqStart(vqNode, lbcTypeId, 1, 0, 2); }

int DbGetNextNodeLbcVarDefn(int* variableId, char* label) {
  return vqNextLabelled(vqNode, variableId, label, "DbAbort during fetch - nodal lbc var defn table",
                        "DbAlert during select - nodal lbc var defn table");
}

// Selects by type alone. DbGetNextLbcVarDefn then returns one pair per variable, so pairs repeat:
// two variables of category 1 and dimensionality 0 give (1, 0) twice.
int DbGetAllLbcVarDefns(int lbcTypeId) {
  try {
    vqAll.it->empty();
    DbLastSqlCode = vqSelect(*vqAll.it, lbcTypeId, 0, 0, 1).SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetNextLbcVarDefn(int* category, int* elementDimensionality) {
  int sql = 0;
  try {
    InstanceHandle h;
    KdbResult r = vqAll.it->next(h);
    sql = r.SQLCode();
    if (r.isOk()) {
      KdbRef<LbcVariable> v(h);
      if (category) *category = v->lbcCategory();
      if (elementDimensionality) *elementDimensionality = v->elementDimensionality();
    }
  }
  DB_CATCH_RETURN_ZERO
  if (sql == 100) {
    // Releases the rows at the end; DbGetAllLbcVarDefns has to select again before another pass.
    vqAll.it->empty();
    DbLastSqlCode = 100;
    return LBC_STS_END;
  }
  return DB_ACCESS_STATUS(sql, "DbAbort during fetch - lbc var defn table", "DbAlert during fetch - lbc var defn table",
                          LBC_STS_END);
}

// At most five values are stored. With type and category fixed, the dimensionality is the next key
// field, the one whose changes vqDistinct picks up.
int DbFGetValidElDimByTypeCat(int lbcTypeId, int category, int dimensionalities[5]) {
  return vqDistinct(lbcTypeId, category, 2, 5, dimensionalities,
                    [](const KdbRef<LbcVariable>& v) { return static_cast<int>(v->elementDimensionality()); });
}

// The same one key field earlier: only the type is fixed, the 0 for the category is ignored, and
// at most three categories are stored.
int DbFGetValidCatByType(int lbcTypeId, int categories[3]) {
  return vqDistinct(lbcTypeId, 0, 1, 3, categories,
                    [](const KdbRef<LbcVariable>& v) { return static_cast<int>(v->lbcCategory()); });
}

// codes must hold n values, which become the target array of the new row. The transaction begun
// here is not ended in this function. A missing type or a failed insert still returns 0, with the
// code in DbLastSqlCode.
int DbCreateValLbcTarElem(int lbcTypeId, int category, int n, const int* codes) {
  (void)DbTransactionBegin();
  try {
    KdbRef<LbcType> type;
    KdbResult r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
    KdbRef<ValidLbcTargetElem> row;
    if (r.isOk()) r = ValidLbcTargetElem::insert(row, type, static_cast<std::int16_t>(category));
    if (r.isOk()) {
      KdbVarArray<std::int32_t> targets = row->validTargetElement();
      // The array gets its size before the values are set by index.
      targets.setSize(n);
      for (int i = 0; i < n; ++i) targets.set(i, codes[i]);
    }
    DbLastSqlCode = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
