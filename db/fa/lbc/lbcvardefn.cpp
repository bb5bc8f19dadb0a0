// Nodal LBC variable definitions.
#include "db/fa/lbc/lbcvardefn.h"

#include <cstdint>

#include "db/fa/lbc/lbcstatus.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Negative so that it cannot be confused with 0 or with the positive LBC statuses that vdCreate
// returns.
constexpr int kVdContinue = -1;

// Status check of one step: kVdContinue to go on, else the status to return.
// on100: 0 not reported, 1 reported as an alert, 2 returns 13000101.
int vdCheck(int code, const char* errorText, const char* alertText, int on100) {
  // The code is stored before it is judged, so the caller can read it whichever way the check
  // ends.
  DbLastSqlCode = code;
  if (code == 0) return kVdContinue;
  // Tested before the sign, so a duplicate comes back as a plain status with no report and no
  // pending abort.
  if (code == DB_SQL_DUPLICATE) return LBC_STS_DUPLICATE;
  if (code < 0) {
    DbReportSqlError(__FILE__, __LINE__, errorText, code);
    DbSetAbortPending();
    return LBC_STS_ABORT;
  }
  if (code == DB_SQL_NOT_FOUND) {
    if (on100 == 2) return LBC_STS_NOT_FOUND;
    if (on100 == 0) return kVdContinue;
  }
  // Reached by a not-found code with on100 = 1 and by the other positive codes: they are reported,
  // and the creation goes on.
  DbReportSqlError(__FILE__, __LINE__, alertText, code);
  return kVdContinue;
}

// Carries the type's values from step 2 of vdCreate to steps 3 and 4, because every step looks the
// type up anew. The zeros remain if step 2 ends in an engine exception.
struct VdTypeAttrs {
  std::int16_t graphSymbol = 0;
  std::int16_t anchorStyle = 0;
  std::int16_t scalarOrVector = 0;
  std::int16_t nullVectorFlag = 0;
};

// Overwrites all slots of the four arrays, so settings made earlier on the variable are lost. Only
// slot 0 of the first three arrays takes a value, the rest become 0.
void vdApplyDisplayRule(KdbRef<LbcVariable>& v, const VdTypeAttrs& a) {
  KdbFixedArray<std::int32_t> anchor = v->anchorStyleArray();
  anchor.set(0, a.anchorStyle);
  anchor.set(1, 0);
  anchor.set(2, 0);
  KdbFixedArray<std::int32_t> symbol = v->graphSymbolArray();
  symbol.set(0, a.graphSymbol);
  symbol.set(1, 0);
  symbol.set(2, 0);
  // The flag alone is not enough: with the flag set, symbol 6 gives display type 6, but symbol 4
  // gives 1.
  const bool nullVector = a.nullVectorFlag != 0 && (a.graphSymbol == 3 || a.graphSymbol == 6 || a.graphSymbol == 9);
  KdbFixedArray<std::int32_t> display = v->displayType();
  display.set(0, nullVector ? 6 : 1);
  display.set(1, 0);
  display.set(2, 0);
  KdbFixedArray<std::int32_t> connect = v->connectLabel();
  for (int i = 0; i < 4; ++i) connect.set(i, 0);
}

// Enters the category in the first zero slot of the type's rows: slots 1, 0, 0 with category 2
// become 1, 2, 0. A row with three other categories has no free slot and stays as it is. Without a
// current database or a successful lookup nothing happens.
void vdApplyCategoryRule(const KdbRef<LbcType>& type, int category) {
  ValidAnalCodelt_ac key;
  key.setAny(0, type);
  BaseIter it;
  if (!Db::m_current || !Db::m_current->partialLookup(it, key, 1).isOk()) return;
  bool found = false;
  InstanceHandle h;
  while (it.next(h).isOk()) {
    KdbRef<ValidAnalCode> row(h);
    KdbFixedArray<std::int32_t> slots = row->lbcCategoryArray();
    bool has = false;
    for (int i = 0; i < 3; ++i)
      if (slots.get(i) == category) has = true;
    if (has) {
      found = true;
      continue;
    }
    // Once a row that already lists the category has been met, the rows after it are left
    // unchanged.
    if (found) continue;
    for (int i = 0; i < 3; ++i) {
      if (slots.get(i) == 0) {
        slots.set(i, category);
        break;
      }
    }
  }
}

KdbResult vdLookupType(int lbcTypeId, KdbRef<LbcType>& type) {
  return LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
}

// One step of the creation, run on the looked-up type. An engine exception
// ends the step with last SQL code 0 and the creation goes on. Without texts
// the step's code only becomes the last SQL code; with them it is checked.
template <class Body>
int vdStep(int lbcTypeId, Body body, const char* errorText = nullptr, const char* alertText = nullptr, int on100 = 0) {
  // The body runs only if the type lookup succeeds; otherwise the code of the lookup is judged as
  // if it came from the body. Values that a body stored in the caller's variables before an
  // exception stay there.
  int code = 0;
  try {
    KdbRef<LbcType> type;
    KdbResult r = vdLookupType(lbcTypeId, type);
    if (r.isOk()) r = body(type);
    code = r.SQLCode();
  } catch (const KdbException&) {
    DbLastSqlCode = 0;
    return kVdContinue;
  }
  if (!errorText) {
    DbLastSqlCode = code;
    return kVdContinue;
  }
  return vdCheck(code, errorText, alertText, on100);
}

}  // namespace

namespace {

// Keyword pair of the select data type row.
void vdKeywords(bool element, int lbcForm, int dim, const char** geo, const char** fem) {
  *geo = " ";
  *fem = " ";
  // The nodal form ignores dimensionality and form. For elements, form 0 picks the plain keywords
  // and another form the BNDRY ones, except for dimensionality 1, which has a single pair. Another
  // dimensionality keeps the blanks.
  if (!element) {
    *geo = "GEO_NODAL";
    *fem = "FEM_NODAL";
  } else if (dim == 1) {
    *geo = "GEO_BEAM";
    *fem = "BEAMELEM";
  } else if (dim == 2) {
    *geo = lbcForm == 0 ? "GEO_SHELL" : "GEO_SHELL_BNDRY";
    *fem = lbcForm == 0 ? "ELEM2D" : "FEM_SHELL_BNDRY";
  } else if (dim == 3) {
    *geo = lbcForm == 0 ? "GEO_SOLID" : "GEO_SOLID_BNDRY";
    *fem = lbcForm == 0 ? "ELEM3D" : "FEM_SOLID_BNDRY";
  }
}

// The values are separate bits, so the sum over distinct dimensionalities in step 9 can be taken
// apart again.
int vdTargetBit(int dim) { return dim == 1 ? 4 : dim == 2 ? 8 : dim == 3 ? 16 : 0; }

// Creates a variable of (category, dimensionality); the nodal form (element
// false) is category 1 and dimensionality 0.
int vdCreate(int lbcTypeId, int categoryIn, int dimIn, const char* databoxLabel, bool element) {
  const auto category = static_cast<std::int16_t>(categoryIn);
  const auto dim = static_cast<std::int32_t>(dimIn);
  int st = kVdContinue;

  // 1. Largest variable id of the group.
  int largest = 0;
  // The nodal form selects by type and category only, the element form also by dimensionality, so
  // element variables are numbered separately for each dimensionality.
  st = vdStep(
      lbcTypeId,
      [&](KdbRef<LbcType>& type) {
        LbcVariablelt_lc_ed_vi key;
        key.setAny(0, type);
        key.setAny(1, category);
        if (element) key.setAny(2, dim);
        BaseIter it;
        KdbResult r = Db::m_current->partialLookup(it, key, element ? 3 : 2);
        InstanceHandle h;
        while (r.isOk()) {
          r = it.next(h);
          if (!r.isOk()) break;
          KdbRef<LbcVariable> v(h);
          const std::int16_t id = v->variableId();
          if (id > largest) largest = id;
        }
        // The end of the cursor is the normal way out of the loop and must not reach the check as
        // a code.
        if (r.value() == kdbEndOfCursor) r = KdbResult();
        return r;
      },
      element ? "DbError during select - Element Lbc Var Defn" : "DbError during select - Nodal Lbc Var Defn",
      element ? "DbAlert during select - Element Lbc Var Defn" : "DbAlert during select - Nodal Lbc Var Defn", 0);
  if (st != kVdContinue) return st;
  // Gaps are not filled: ids 1, 2, 5 give 6. A group without variables starts at 1.
  const int newId = largest + 1;

  // 2. Type attributes.
  VdTypeAttrs attrs;
  int lbcForm = 0;
  st = vdStep(
      lbcTypeId,
      [&](KdbRef<LbcType>& type) {
        attrs.graphSymbol = type->graphSymbol();
        attrs.anchorStyle = type->anchorStyle();
        attrs.scalarOrVector = type->scalarOrVector();
        attrs.nullVectorFlag = type->nullVectorFlag();
        lbcForm = type->lbcform();
        return KdbResult();
      },
      "DbError during select - lbc_type", "DbAlert during select - lbc_type", 0);
  if (st != kVdContinue) return st;

  // 3. Insert.
  st = vdStep(
      lbcTypeId,
      [&](KdbRef<LbcType>& type) {
        KdbRef<LbcVariable> v;
        // A duplicate key ends the creation here, before the other tables are touched.
        KdbResult r = LbcVariable::insert(v, type, category, dim, static_cast<std::int16_t>(newId));
        if (r.isOk()) {
          v->set_databoxDisplayOrder(newId);
          v->set_databoxType(3);
          v->set_normalDirFlag(1);
          v->set_resolveConflict(1);
          v->set_evalFlag(1);
          v->set_scalarOrVector(attrs.scalarOrVector);
          if (!element) v->set_nullVectorFlag(attrs.nullVectorFlag);
          v->set_databoxLabel(databoxLabel ? databoxLabel : "");
        }
        return r;
      },
      "DbError during insert - Element Lbc Var Defn", "DbAlert during insert - Element Lbc Var Defn", 1);
  if (st != kVdContinue) return st;

  // 4. Display settings of the group.
  (void)vdStep(lbcTypeId, [&](KdbRef<LbcType>& type) {
    LbcVariablelt_lc_ed_vi key;
    key.setAny(0, type);
    key.setAny(1, category);
    key.setAny(2, dim);
    BaseIter it;
    if (element ? Db::m_current->partialLookup(it, key, 3).isOk() : Db::m_current->partialLookup(it, key, 1).isOk()) {
      InstanceHandle h;
      while (it.next(h).isOk()) {
        KdbRef<LbcVariable> v(h);
        if (element || v->elementDimensionality() == 0) vdApplyDisplayRule(v, attrs);
      }
    }
    return KdbResult();
  });

  // 5. Analysis-code categories.
  (void)vdStep(lbcTypeId, [&](KdbRef<LbcType>& type) {
    vdApplyCategoryRule(type, category);
    return KdbResult();
  });

  // 6. First application region definition.
  int regionId = 0;
  // The end of the cursor means that the type has no region. It is turned into a not-found result,
  // which on100 = 2 makes the return status, as step 7 needs a region.
  st = vdStep(
      lbcTypeId,
      [&](KdbRef<LbcType>& type) {
        ApplicationRegionlt_ari key;
        key.setAny(0, type);
        BaseIter it;
        KdbResult r = Db::m_current->partialLookup(it, key, 1);
        InstanceHandle h;
        if (r.isOk()) r = it.next(h);
        if (r.isOk())
          regionId = KdbRef<ApplicationRegion>(h)->id();
        else if (r.value() == kdbEndOfCursor)
          r = KdbResult(kdbNotFound);
        return r;
      },
      "DbAbort during select - appl_geo_region", "DbAlert during select - appl_geo_region", 2);
  // A return from here on comes after the insert of step 3, which this function does not take
  // back.
  if (st != kVdContinue) return st;

  // 7. Select data type of the first region.
  const char* geo = nullptr;
  const char* fem = nullptr;
  vdKeywords(element, lbcForm, dim, &geo, &fem);
  st = vdStep(
      lbcTypeId,
      [&](KdbRef<LbcType>& type) {
        KdbRef<ApplicationRegion> region;
        KdbResult r = ApplicationRegion::lookup(region, type, static_cast<std::int32_t>(regionId));
        if (r.isOk()) {
          KdbRef<LbcSelectDatatype> row;
          r = LbcSelectDatatype::insert(row, type, category, dim, region);
          if (r.isOk()) {
            row->set_geoSelectDatatype(geo);
            row->set_femSelectDatatype(fem);
          }
        }
        return r;
      },
      "DbError during insert - lbc_select_datatype", "DbAlert during insert - lbc_select_datatype", 1);
  if (st != kVdContinue) return st;

  // 8. Old valid target element row.
  st = vdStep(
      lbcTypeId,
      [&](KdbRef<LbcType>& type) {
        // The row is removed because step 10 inserts a new one under the same type and category. A
        // missing row is no error here, since on100 is 0.
        KdbRef<ValidLbcTargetElem> row;
        KdbResult r = ValidLbcTargetElem::lookup(row, type, category);
        if (r.isOk()) r = row.remove();
        return r;
      },
      "DbAbort during count - lbc_variable_defn", "DbAlert during count - lbc_variable_defn", 0);
  if (st != kVdContinue) return st;

  // 9. Valid target element value: the nodal form stores 1; the element form
  // sums the distinct dimensionalities of the category's variables.
  int target = 1;
  // The variable of step 3 is already stored and counts as well. Dimensionalities 2, 2 and 3 give
  // 8 + 16 = 24, because a repeated one is skipped.
  if (element) {
    target = 0;
    KdbRef<LbcType> type;
    int code = 0;
    try {
      // Here a failed type lookup ends the creation, whereas vdStep passes its code to the check.
      if (!vdLookupType(lbcTypeId, type).isOk()) return LBC_STS_TYPE_MISSING;
      LbcVariablelt_lc_ed_vi key;
      key.setAny(0, type);
      key.setAny(1, category);
      BaseIter it;
      KdbResult r = Db::m_current->partialLookup(it, key, 2);
      bool seen[4] = {false, false, false, false};
      bool seenOther = false;
      InstanceHandle h;
      while (r.isOk()) {
        r = it.next(h);
        if (!r.isOk()) break;
        const int d = KdbRef<LbcVariable>(h)->elementDimensionality();
        // seen has room for 0 to 3 only; values outside share seenOther and add 0 to the sum.
        if (d >= 0 && d <= 3) {
          if (seen[d]) continue;
          seen[d] = true;
        } else if (seenOther) {
          continue;
        } else {
          seenOther = true;
        }
        target += vdTargetBit(d);
      }
      code = r.SQLCode();
      if (r.value() == kdbEndOfCursor || r.value() == kdbNotFound) code = 0;
      it.empty();
    } catch (const KdbException&) {
      // After an exception the creation goes on with the sum reached so far.
      DbLastSqlCode = 0;
      code = 0;
    }
    st = vdCheck(code, "DbError during fetch - lbc_variable_defn", "DbAlert during fetch - lbc_variable_defn", 0);
    if (st != kVdContinue) return st;
  }

  // 10. New valid target element row.
  (void)vdStep(lbcTypeId, [&](KdbRef<LbcType>& type) {
    KdbRef<ValidLbcTargetElem> row;
    KdbResult r = ValidLbcTargetElem::insert(row, type, category);
    if (r.isOk()) {
      KdbVarArray<std::int32_t> targets = row->validTargetElement();
      targets.setSize(1);
      targets.set(0, target);
    }
    return r;
  });
  return 0;
}

}  // namespace

int DbCreateNodalLbcVarDefn(int lbcTypeId, const char* databoxLabel) {
  return vdCreate(lbcTypeId, 1, 0, databoxLabel, false);
}

int DbCreateElemLbcVarDefn(int lbcTypeId, int category, int elementDimensionality, const char* databoxLabel) {
  return vdCreate(lbcTypeId, category, elementDimensionality, databoxLabel, true);
}
