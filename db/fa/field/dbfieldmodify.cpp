// Field modification, renaming and deletion.
#include <vector>

#include "db/fa/beamsect/dbbeamsect.h"
#include "db/fa/field/dbfield.h"
#include "db/fa/field/dbfieldint.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcupdate.h"
#include "db/fa/pp/propvalue.h"
#include "db/util/dbhandle.h"
#include "db/param/dbparam.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbfieldval.h"
#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"

namespace {

// 13000184 when a load or boundary condition data row uses the field as its
// field or dynamic field.
int fmLbcDataUses(const KdbRef<Field>& field) {
  KdbIter<LbcData> it;
  KdbRef<LbcData> row;
  KdbResult r = LbcData::getAll(it);
  // The loop ends on the first result that is not ok, and r keeps that result. After the loop it
  // tells the normal end of the rows apart from a read that failed.
  while (r.isOk()) {
    r = it.next(row);
    if (!r.isOk()) break;
    const KdbRefFixedArray<Field> fields = row->field();
    const KdbRefFixedArray<Field> dyn = row->dynField();
    // A row has three slots for fields and three for dynamic fields, and a match in one of the six
    // is enough. The comparison is by stored instance, not by id, so the caller must pass a field
    // that was looked up.
    for (int i = 0; i < 3; ++i) {
      if (DbHandleSameInstance(fields[i], field) || DbHandleSameInstance(dyn[i], field)) {
        it.empty();
        return DB_STS_FIELD_IN_USE;
      }
    }
  }
  it.empty();
  if (dbFieldMissing(r)) return 0;
  return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - lbc_data", "DbAlert during select - lbc_data", 0);
}

// Walks the property values held in memory, starting again from the first one. Only a value with
// bit 0x80 set in its data type refers to a field, so fieldId is ignored for the others: with
// fieldId 5, data type 0x89 counts as a use of field 5, while 0x09 does not.
int fmPropValuesUse(int id) {
  (void)DbMemInitAllPropValues();
  while (const DbPhysPropValueRecord* v = DbMemNextPropValue())
    if ((static_cast<std::uint8_t>(v->dataType) & 0x80) && v->fieldId == id) return DB_STS_FIELD_IN_USE;
  return 0;
}

// Asks for the number of parameters first, because the id array must be sized before it is filled.
// A status from one of the calls is returned as it is, so the deletion stops when the use of the
// field cannot be determined.
int fmParamsUse(int id) {
  int n = 0;
  if (int st = DbGetNumParams(&n)) return st;
  if (n <= 0) return 0;
  std::vector<int> ids(static_cast<size_t>(n), 0);
  if (int st = DbGetParamIds(n, ids.data())) return st;
  for (int p : ids) {
    // Reset for each parameter, so that a call which leaves it unset cannot repeat the field id of
    // the parameter before.
    int fieldId = 0;
    if (int st = DbGetParamField(p, &fieldId)) return st;
    if (fieldId == id) return DB_STS_FIELD_IN_USE;
  }
  return 0;
}

// Material property values and general terms that refer to the field.
KdbResult fmSchemaUses(const KdbRef<Field>& field, bool* used) {
  *used = false;
  {
    KdbIter<MaterialPropValue> it;
    KdbRef<MaterialPropValue> row;
    KdbResult r = MaterialPropValue::getAll(it);
    while (r.isOk() && !*used) {
      r = it.next(row);
      if (r.isOk() && DbHandleSameInstance(row->field(), field)) *used = true;
    }
    it.empty();
    if (*used) return KdbResult();
    // A real read failure ends the check here; only a normal end of the rows leads on to the
    // general terms.
    if (!dbFieldMissing(r)) return r;
  }
  KdbIter<FieldGeneral> it;
  KdbRef<FieldGeneral> term;
  KdbResult r = FieldGeneral::getAll(it);
  while (r.isOk() && !*used) {
    r = it.next(term);
    if (r.isOk() && DbHandleSameInstance(term->termField(), field)) *used = true;
  }
  it.empty();
  // A use that was found comes back as an ok result with used set, so the caller has to test used
  // before it goes on with the result.
  return *used || dbFieldMissing(r) ? KdbResult() : r;
}

// Called by dbModifyField with the field id after a material field has changed; while it is null
// that step is left out.
DbFieldMaterialUpdater fmMaterialUpdater = nullptr;

}  // namespace

// Gives back the updater that was set before, so that a caller can restore it later. Passing null
// turns the material step off.
DbFieldMaterialUpdater DbFieldSetMaterialUpdater(DbFieldMaterialUpdater updater) {
  DbFieldMaterialUpdater previous = fmMaterialUpdater;
  fmMaterialUpdater = updater;
  return previous;
}

int dbModifyField(int id, const char* name, int fieldObject, int fieldType, int entityType, int entityId,
                  int extrapolationOption, int cidType, int cid, int fieldDefnType, int nvar, int ivar1, int ivar2,
                  int ivar3, int k1, int k2, int k3, const char* fn1, const char* fn2, const char* fn3, int linearDefn,
                  int spatialDynVar, int ndyn, int nx, int ny, int nz, const float* dynvals, const float* xvals,
                  const float* yvals, const float* zvals, const float* vals) {
  (void)DbTransactionBegin();
  // This check and the type check below come before the first write, so a refused call leaves the
  // stored field as it was.
  if (int st = dbFieldCheckDyn(fieldObject, fieldDefnType, spatialDynVar, ndyn)) return st;
  int storedType = 0;
  int storedObject = 0;
  if (int st = DbFGetFieldLbcType(id, &storedType, &storedObject)) return st;
  // The field type is fixed once the field is stored, whereas the object and definition type are
  // written without being compared with the old ones.
  if (storedType != fieldType) return DB_STS_FIELD_TYPE_CHANGE;

  KdbRef<Field> field;
  try {
    KdbRef<CoordinateFrame> frame;
    KdbResult r = Field::lookup(field, id);
    // A negative cid means that no frame was given: the lookup is skipped and dbFieldSetAttrs gets
    // a null frame. Zero is looked up like other ids.
    if (r.isOk() && cid >= 0) {
      r = CoordinateFrame::lookup(frame, cid);
      // A frame that does not exist changes nothing.
      if (r.SQLCode() == DB_SQL_NOT_FOUND) {
        DbLastSqlCode = DB_SQL_NOT_FOUND;
        return DB_STS_FIELD_FRAME_NOT_FOUND;
      }
    }
    // A null name keeps the stored one, and an equal name causes no key update. Id and name form
    // one key, so the id is written again with the new name.
    if (r.isOk() && name && field->name() != name) r = field.update(FieldAllKey(id, name));
    if (r.isOk()) {
      const DbFieldAttrs a{fieldObject, fieldType, entityType, entityId, extrapolationOption, cidType,
                           nvar,        ivar1,     ivar2,      ivar3,    fieldDefnType,       spatialDynVar};
      r = dbFieldSetAttrs(field, a, cid >= 0 ? &frame : nullptr);
    }
    // Each step above runs only while r is ok, so r holds the first failure of the field lookup,
    // frame lookup, renaming or attribute update.
    if (int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during update - field", "DbAlert during update - field",
                                  DB_STS_FIELD_NOT_FOUND))
      return st;
  }
  DB_CATCH_RETURN_ZERO
  if (field.isNull()) return 0;

  try {
    // The arguments k1, k2 and k3 depend on the definition type: for a function they go with its
    // three texts as sizes, for a FEM field they are the group, element and node ids.
    switch (fieldDefnType) {
      case DB_FIELD_DEFN_FUNCTION: {
        KdbRef<FieldFunction> fn;
        KdbResult r = FieldFunction::lookup(fn, field);
        if (r.isOk()) r = dbFieldSetFunction(fn, k1, k2, k3, fn1, fn2, fn3);
        DbLastSqlCode = r.SQLCode();
        break;
      }
      case DB_FIELD_DEFN_TABLE: {
        DbFieldTableData t{linearDefn, fieldType, nvar,  spatialDynVar, ndyn,  nx,   ny,
                           nz,         dynvals,   xvals, yvals,         zvals, vals, 0};
        // The insert takes the length of vals from this count, so the caller's array must hold at
        // least that many floats.
        t.valueCount = DbFieldTableValueCount(fieldType, nvar, spatialDynVar, ndyn, nx, ny, nz);
        // The table row is replaced as a whole. Removing a row that does not exist is no failure,
        // so this also works for a field that had no table yet.
        KdbResult r = dbFieldRemoveTable(field);
        if (r.isOk()) r = dbFieldInsertTable(field, t);
        const int sql = r.SQLCode();
        DbLastSqlCode = sql;
        if (sql != 0) return DB_FIELD_FAIL("DbAbort during insert - create field table", sql);
        break;
      }
      case DB_FIELD_DEFN_FEM: {
        KdbRef<FieldFem> fem;
        KdbRef<Group> group;
        KdbResult r = FieldFem::lookup(fem, field);
        if (r.isOk()) r = Group::lookup(group, k1);
        if (r.isOk()) r = dbFieldSetFem(fem, group, k2, k3);
        if (int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during update - field_fem",
                                      "DbAlert during update - field_fem", DB_ACCESS_NOT_FOUND_ALERTS))
          return st;
        break;
      }
      case DB_FIELD_DEFN_GENERAL: {
        // The stored terms are dropped and no argument of this function describes new ones, so the
        // field has no terms after this step.
        KdbResult r = dbFieldRemoveGeneralTerms(field);
        DbLastSqlCode = r.SQLCode();
        break;
      }
      default:
        break;
    }
  }
  DB_CATCH_RETURN_ZERO
  // Loads and boundary conditions, and materials, that use the field follow it.
  if (int st = DbLbcFieldChanged(id)) return st;
  // Runs last, so the updater finds the field row and its data already changed. Its status becomes
  // the result of the modification.
  if (fieldObject == DB_FIELD_MATERIAL && fmMaterialUpdater) return fmMaterialUpdater(id);
  return 0;
}

// Passes 0 for the dynamic variable and the step count and null for the step values, so a table
// field that had steps is rewritten without them.
int DbFModifyField(int id, const char* name, int fieldObject, int fieldType, int entityType, int entityId,
                   int extrapolationOption, int cidType, int cid, int fieldDefnType, int nvar, int ivar1, int ivar2,
                   int ivar3, int k1, int k2, int k3, const char* fn1, const char* fn2, const char* fn3, int linearDefn,
                   int nx, int ny, int nz, const float* xvals, const float* yvals, const float* zvals,
                   const float* vals) {
  return dbModifyField(id, name, fieldObject, fieldType, entityType, entityId, extrapolationOption, cidType, cid,
                       fieldDefnType, nvar, ivar1, ivar2, ivar3, k1, k2, k3, fn1, fn2, fn3, linearDefn, 0, 0, nx, ny,
                       nz, nullptr, xvals, yvals, zvals, vals);
}

// Finds the field by its old name and writes the key back with the same id, so only the name
// changes. A null name is treated as an empty one.
int DbModifyFieldName(const char* oldName, const char* newName) {
  try {
    KdbRef<Field> field;
    KdbResult r = kdbLookupKey(field, Fieldname(oldName ? oldName : ""), Db::m_current);
    if (r.isOk()) r = field.update(FieldAllKey(field->id(), newName ? newName : ""));
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during DbModifyFieldName", "DbAlert during DbModifyFieldName",
                            DB_STS_FIELD_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Checks all users of the field first and removes rows only when none is found. The companion rows
// go before the field row because they are looked up through its handle.
int DbFDeleteField(int id) {
  KdbRef<Field> field;
  {
    KdbResult r = Field::lookup(field, id);
    if (!r.isOk())
      return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during delete - field", "DbAlert during delete - field",
                              DB_STS_FIELD_NOT_FOUND);
  }
  if (int st = fmLbcDataUses(field)) return st;
  if (int st = fmPropValuesUse(id)) return st;
  if (int st = fmParamsUse(id)) return st;
  if (DbBeamSectionsUseField(id)) return DB_STS_FIELD_IN_USE;

  try {
    bool used = false;
    KdbResult r = fmSchemaUses(field, &used);
    if (used) return DB_STS_FIELD_IN_USE;
    // Each removal needs the one before to succeed. After a failure the rest is skipped, the field
    // row included, and the status is made from r below.
    if (r.isOk()) r = dbFieldRemoveGeneralTerms(field);
    if (r.isOk()) r = dbFieldRemoveFem(field);
    if (r.isOk()) r = dbFieldRemoveFunction(field);
    if (r.isOk()) r = dbFieldRemoveTable(field);
    if (r.isOk()) {
      // The value table keys go with the field row.
      KdbRef<Field25Lbc> keys;
      // Uses a result of its own, so that a field without such keys does not stop the removal of
      // the field row.
      KdbResult k = Field25Lbc::lookup(keys, field);
      if (k.isOk()) k = keys.remove();
      if (!k.isOk() && !dbFieldMissing(k)) {
        if (int st = DB_ACCESS_STATUS(k.SQLCode(), "DbAbort during delete - field_25_lbc",
                                      "DbAlert during delete - field_25_lbc", 0))
          return st;
      }
    }
    if (r.isOk()) r = field.remove();
    if (int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during delete - field", "DbAlert during delete - field",
                                  DB_STS_FIELD_NOT_FOUND))
      return st;
  }
  DB_CATCH_RETURN_ZERO

  if (int st = mDbDeleteFieldNodeRows(id)) return st;
  // The node and element rows are found by id, not by handle, so they can be removed after the
  // field row.
  return mDbDeleteFieldElemRows(id);
}

int DbFDeleteFieldF(int id) { return DbFDeleteField(id); }
