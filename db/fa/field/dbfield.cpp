// Field records: creation, reading and the small queries.
#include "db/fa/field/dbfield.h"

#include <cstring>

#include "db/fa/field/dbfieldint.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"

// ---- shared helpers ------------------------------------------------------------------------

void dbFieldCopyName(char* out, const KdbString& name) {
  // A name of 40 characters is cut to its first 31, and the terminator goes in the 32nd byte, so
  // out must have room for 32 bytes. A null out is accepted and nothing is copied.
  if (!out) return;
  std::size_t n = name.length();
  if (n > 31) n = 31;
  std::memcpy(out, name.c_str(), n);
  out[n] = '\0';
}

int dbFieldFail(const char* sourceFile, int line, const char* text, int sqlCode) {
  // The code is stored before the duplicate test because a duplicate leaves early, without a
  // report and without marking an abort. Callers can then still find the cause in DbLastSqlCode.
  DbLastSqlCode = sqlCode;
  if (sqlCode == DB_SQL_DUPLICATE) return DB_STS_DUPLICATE;
  DbReportSqlError(sourceFile, line, text, sqlCode);
  DbSetAbortPending();
  return DB_STS_ABORT;
}

// Two results mean that there is nothing to read: kdbNotFound and, at the end of an iteration,
// kdbEndOfCursor. The remove functions below turn both into success.
bool dbFieldMissing(const KdbResult& r) { return r.value() == kdbNotFound || r.value() == kdbEndOfCursor; }

// A dynamic variable is allowed just on a spatial table field, must be time or frequency, and
// needs at least one dynamic value. Without a variable, a positive count is refused as well:
// variable 13 with ndyn 0 and variable 0 with ndyn 5 both give 13000250. The object test comes
// first, so it decides the status when several rules are broken.
int dbFieldCheckDyn(int fieldObject, int fieldDefnType, int spatialDynVar, int ndyn) {
  if (spatialDynVar != 0) {
    if (fieldObject != DB_FIELD_SPATIAL || fieldDefnType != DB_FIELD_DEFN_TABLE) return DB_STS_FIELD_DYN_OBJECT;
    if (spatialDynVar != DB_FIELD_VAR_TIME && spatialDynVar != DB_FIELD_VAR_FREQUENCY) return DB_STS_FIELD_DYN_VARIABLE;
    if (ndyn < 1) return DB_STS_FIELD_DYN_COUNT;
  } else if (ndyn > 0) {
    return DB_STS_FIELD_DYN_COUNT;
  }
  return 0;
}

// Here the failed lookup is the good outcome: a row that is found means the id is taken, and the
// not-found code falls through to 0.
int dbFieldCheckIdFree(int id) {
  try {
    KdbRef<Field> existing;
    KdbResult r = Field::lookup(existing, id);
    if (r.isOk()) return DB_STS_DUPLICATE;
    const int sql = r.SQLCode();
    if (sql < 0) {
      return DB_ACCESS_STATUS(sql, "DbAbort during select - field_fem table", "DbAlert during select - field_fem table",
                              0);
    }
    if (sql != DB_SQL_NOT_FOUND) {
      (void)DB_ACCESS_STATUS(sql, "DbAbort during select - field_fem table", "DbAlert during select - field_fem table",
                             0);
    }
  } catch (...) {
    // After an exception it is unknown whether the id is free, so it counts as taken and
    // dbCreateField stops before writing.
    DbLastSqlCode = DbCatchReturnZero();
    return DB_STS_DUPLICATE;
  }
  return 0;
}

// Each setter runs only if the one before it succeeded, so r ends up holding the first failure and
// update() is not reached after one. The casts narrow to 16 bits, so the codes passed in must fit.
// A null frame means that set_cid is not called.
KdbResult dbFieldSetAttrs(KdbRef<Field>& f, const DbFieldAttrs& a, const KdbRef<CoordinateFrame>* frame) {
  KdbResult r = f->set_fieldObject(static_cast<std::int16_t>(a.fieldObject));
  if (r.isOk()) r = f->set_fieldType(static_cast<std::int16_t>(a.fieldType));
  if (r.isOk()) r = f->set_entityType(static_cast<std::int16_t>(a.entityType));
  if (r.isOk()) r = f->set_entityId(a.entityId);
  if (r.isOk()) r = f->set_extrapolationOption(a.extrapolationOption);
  if (r.isOk()) r = f->set_cidType(static_cast<std::int16_t>(a.cidType));
  if (r.isOk() && frame) r = f->set_cid(*frame);
  if (r.isOk()) r = f->set_nvar(a.nvar);
  if (r.isOk()) r = f->set_ivar1(a.ivar1);
  if (r.isOk()) r = f->set_ivar2(a.ivar2);
  if (r.isOk()) r = f->set_ivar3(a.ivar3);
  if (r.isOk()) r = f->set_fieldDefnType(static_cast<std::int16_t>(a.fieldDefnType));
  if (r.isOk()) r = f->set_spatialDynVar(a.spatialDynVar);
  if (r.isOk()) r = f.update();
  return r;
}

namespace {

// A count below zero is treated as zero. With null values and a positive n the array still gets
// its size, but no element is set here.
KdbResult fldFillArray(KdbVarArray<float> array, int n, const float* values) {
  KdbResult r = array.setSize(n > 0 ? n : 0);
  for (int i = 0; r.isOk() && values && i < n; ++i) r = array.set(i, values[i]);
  return r;
}

}  // namespace

// The sizes are stored as the caller gives them and are not measured from the texts, so the two
// must agree. A null text is stored as an empty one.
KdbResult dbFieldSetFunction(KdbRef<FieldFunction>& fn, int k1, int k2, int k3, const char* fn1, const char* fn2,
                             const char* fn3) {
  KdbResult r = fn->set_fn1_size(k1);
  if (r.isOk()) r = fn->set_fn2_size(k2);
  if (r.isOk()) r = fn->set_fn3_size(k3);
  if (r.isOk()) r = fn->set_fn1(fn1 ? fn1 : "");
  if (r.isOk()) r = fn->set_fn2(fn2 ? fn2 : "");
  if (r.isOk()) r = fn->set_fn3(fn3 ? fn3 : "");
  if (r.isOk()) r = fn.update();
  return r;
}

KdbResult dbFieldSetFem(KdbRef<FieldFem>& fem, const KdbRef<Group>& group, int elemId, int nodeId) {
  KdbResult r = fem->set_group(group);
  if (r.isOk()) r = fem->set_fieldResElemId(elemId);
  if (r.isOk()) r = fem->set_fieldResNodeId(nodeId);
  if (r.isOk()) r = fem.update();
  return r;
}

// The counts ndyn, nx, ny and nz are not stored as separate attributes. They survive as the
// lengths of the arrays, and dbGetField gets them back with getCount, so each array must be sized
// even where no values are supplied.
KdbResult dbFieldInsertTable(const KdbRef<Field>& field, const DbFieldTableData& t) {
  KdbRef<FieldTable> row;
  KdbResult r = FieldTable::insert(row, field);
  if (r.isOk()) r = row->set_linear_defn(static_cast<std::int16_t>(t.linearDefn));
  if (r.isOk()) r = fldFillArray(row->vals(), t.valueCount, t.vals);
  if (r.isOk()) r = fldFillArray(row->dynvals(), t.ndyn, t.dynvals);
  if (r.isOk()) r = fldFillArray(row->xvals(), t.nx, t.xvals);
  if (r.isOk()) r = fldFillArray(row->yvals(), t.ny, t.yvals);
  if (r.isOk()) r = fldFillArray(row->zvals(), t.nz, t.zvals);
  if (r.isOk()) r = row.update();
  return r;
}

namespace {

template <class T>
KdbResult fldRemoveCompanion(const KdbRef<Field>& field) {
  KdbRef<T> row;
  KdbResult r = T::lookup(row, field);
  if (r.isOk()) return row.remove();
  // A companion row that does not exist counts as removed, so callers need not know whether the
  // field has one. Other failures are passed on.
  return dbFieldMissing(r) ? KdbResult() : r;
}

}  // namespace

KdbResult dbFieldRemoveFunction(const KdbRef<Field>& field) { return fldRemoveCompanion<FieldFunction>(field); }
KdbResult dbFieldRemoveTable(const KdbRef<Field>& field) { return fldRemoveCompanion<FieldTable>(field); }
KdbResult dbFieldRemoveFem(const KdbRef<Field>& field) { return fldRemoveCompanion<FieldFem>(field); }

// The key carries only the field reference, so the iteration covers the terms of this one field.
// Each term is removed as soon as it is fetched, and the first failed removal ends the loop.
KdbResult dbFieldRemoveGeneralTerms(const KdbRef<Field>& field) {
  KdbIter<FieldGeneral> it;
  FieldGeneralf_ti key;
  KdbResult r = key.setFieldRef(0, field);
  if (r.isOk()) r = FieldGeneral::initIterator(it, key, 1);
  KdbRef<FieldGeneral> term;
  while (r.isOk()) {
    r = it.next(term);
    if (r.isOk()) r = term.remove();
  }
  it.empty();
  // The loop can end only on a failed result. Running out of terms, or having none at all, is the
  // normal one and becomes success.
  return dbFieldMissing(r) ? KdbResult() : r;
}

int DbFieldTableComponents(int fieldType) { return fieldType == 1 ? 3 : fieldType == 10 ? 2 : 1; }

// Unlike DbFieldTableComponents, which falls back to 1, a type outside 0 to 2 gives 0 here.
int DbFieldDFemComponents(int fieldType) {
  switch (fieldType) {
    case 0:
      return 1;
    case 1:
      return 3;
    case 2:
      return 6;
    default:
      return 0;
  }
}

int DbFieldTableValueCount(int fieldType, int nvar, int spatialDynVar, int ndyn, int nx, int ny, int nz) {
  // The products are formed in 64 bits, so counts that would overflow an int can still be compared
  // with the limit below. An nvar outside 1 to 3 leaves n at 0, and so the result too.
  long long n = 0;
  if (nvar == 1)
    n = nx;
  else if (nvar == 2)
    n = 1LL * nx * ny;
  else if (nvar == 3)
    n = 1LL * nx * ny * nz;
  // Without a dynamic variable ndyn is ignored and the table counts as one step.
  const long long d = spatialDynVar != 0 ? ndyn : 1;
  // For type 1 (3 components), nvar 2, nx 4, ny 3 and 5 time steps this is 3 x 12 x 5 = 180
  // values.
  const long long total = DbFieldTableComponents(fieldType) * n * d;
  // A total of 2^30 or more gives 0, as does one that is not positive. The caller cannot tell the
  // cases apart from the result.
  return total > 0 && total < (1LL << 30) ? static_cast<int>(total) : 0;
}

// ---- creation ----------------------------------------------------------------------------------

int dbCreateField(int* id, const char* name, int fieldObject, int fieldType, int entityType, int entityId,
                  int extrapolationOption, int cidType, int cid, int fieldDefnType, int nvar, int ivar1, int ivar2,
                  int ivar3, int k1, int k2, int k3, const char* fn1, const char* fn2, const char* fn3, int linearDefn,
                  int spatialDynVar, int ndyn, int nx, int ny, int nz, const float* dynvals, const float* xvals,
                  const float* yvals, const float* zvals, const float* vals) {
  // The dynamic settings are checked first because this needs no database access and nothing has
  // been written yet.
  if (int st = dbFieldCheckDyn(fieldObject, fieldDefnType, spatialDynVar, ndyn)) return st;
  if (!id) return DB_STS_FIELD_NOT_FOUND;
  const char* fieldName = name ? name : "";

  // The name must be free.
  try {
    KdbRef<Field> same;
    KdbResult r = kdbLookupKey(same, Fieldname(fieldName), Db::m_current);
    if (r.isOk()) return DB_STS_FIELD_NAME_IN_USE;
    const int sql = r.SQLCode();
    if (sql < 0) return DB_ACCESS_STATUS(sql, "DbError during select - field", "DbAlert during select - field", 0);
    if (sql != DB_SQL_NOT_FOUND)
      (void)DB_ACCESS_STATUS(sql, "DbError during select - field", "DbAlert during select - field", 0);
  } catch (...) {
    // As in dbFieldCheckIdFree, an exception leaves the answer open, so the name is reported as in
    // use and nothing is created.
    DbLastSqlCode = DbCatchReturnZero();
    return DB_STS_FIELD_NAME_IN_USE;
  }

  int maxId = 0;
  if (int st = DbGetMaxField(&maxId)) return st;
  // With ids 1, 4 and 9 stored, a request for 0 becomes 10; with no fields it becomes 1. The new
  // id is written to the caller's variable here, before the insert, so it has changed even if the
  // creation fails later.
  if (*id == 0) {
    *id = maxId + 1;
  } else if (*id > 0 && *id < maxId) {
    if (int st = dbFieldCheckIdFree(*id)) return st;
  }

  // A frame that does not exist is refused before anything is written.
  KdbRef<CoordinateFrame> frame;
  if (cid >= 0) {
    KdbResult r = CoordinateFrame::lookup(frame, cid);
    if (!r.isOk()) {
      const int sql = r.SQLCode();
      if (sql < 0) return DB_ACCESS_STATUS(sql, "DbAbort during insert - field", "DbAlert during insert - field", 0);
      // This return does not go through DB_ACCESS_STATUS, so the code is recorded by hand.
      DbLastSqlCode = sql;
      return DB_STS_FIELD_FRAME_NOT_FOUND;
    }
  }

  KdbRef<Field> field;
  try {
    KdbResult r = Field::insert(field, *id);
    if (r.isOk()) {
      r = field->set_name(fieldName);
      // The row exists before it has its name. If the name cannot be set, the row is taken out
      // again so that no unnamed field stays behind; the result of the removal is dropped so that
      // r keeps the original error.
      if (!r.isOk()) (void)field.remove();
    }
    if (r.isOk()) {
      // The members are filled by position, so this order must follow the declaration of
      // DbFieldAttrs.
      const DbFieldAttrs a{fieldObject, fieldType, entityType, entityId, extrapolationOption, cidType,
                           nvar,        ivar1,     ivar2,      ivar3,    fieldDefnType,       spatialDynVar};
      r = dbFieldSetAttrs(field, a, cid >= 0 ? &frame : nullptr);
    }
    const int sql = r.SQLCode();
    if (sql < 0) return DB_ACCESS_STATUS(sql, "DbAbort during insert - field", "DbAlert during insert - field", 0);
    if (sql > 0) {
      (void)DB_ACCESS_STATUS(sql, "DbAbort during insert - field", "DbAlert during insert - field",
                             DB_ACCESS_NOT_FOUND_ALERTS);
    } else {
      DbLastSqlCode = 0;
    }
  }
  DB_CATCH_RETURN_ZERO

  switch (fieldDefnType) {
    case DB_FIELD_DEFN_FUNCTION: {
      try {
        KdbRef<Field> f;
        KdbRef<FieldFunction> fn;
        KdbResult r = Field::lookup(f, *id);
        if (r.isOk()) r = FieldFunction::insert(fn, f);
        if (r.isOk()) r = dbFieldSetFunction(fn, k1, k2, k3, fn1, fn2, fn3);
        DbLastSqlCode = r.SQLCode();
      }
      DB_CATCH_RETURN_ZERO
      return 0;
    }
    case DB_FIELD_DEFN_TABLE: {
      try {
        // Also filled by position, with the value count last. It starts as 0 and is computed on
        // the next line from the same attributes.
        DbFieldTableData t{linearDefn, fieldType, nvar,  spatialDynVar, ndyn,  nx,   ny,
                           nz,         dynvals,   xvals, yvals,         zvals, vals, 0};
        // This is the number of floats read from vals, so the caller's buffer must hold at least
        // that many. When it is 0, an empty vals array is stored.
        t.valueCount = DbFieldTableValueCount(fieldType, nvar, spatialDynVar, ndyn, nx, ny, nz);
        KdbRef<Field> f;
        KdbResult r = Field::lookup(f, *id);
        if (r.isOk()) r = dbFieldInsertTable(f, t);
        const int sql = r.SQLCode();
        DbLastSqlCode = sql;
        if (sql != 0) return DB_FIELD_FAIL("DbAbort during insert - create field table", sql);
      }
      DB_CATCH_RETURN_ZERO
      return 0;
    }
    case DB_FIELD_DEFN_FEM: {
      try {
        KdbRef<Field> f;
        KdbRef<Group> group;
        KdbRef<FieldFem> fem;
        KdbResult r = Field::lookup(f, *id);
        // For a FEM field k1 is a group id. The group is looked up before the companion is
        // inserted, so an unknown group leaves no FieldFem row without its group.
        if (r.isOk()) r = Group::lookup(group, k1);
        if (r.isOk()) r = FieldFem::insert(fem, f);
        if (r.isOk()) r = dbFieldSetFem(fem, group, k2, k3);
        const int sql = r.SQLCode();
        if (sql < 0) {
          return DB_ACCESS_STATUS(sql, "DbAbort during insert - field_fem", "DbAlert during insert - field_fem", 0);
        }
        (void)DB_ACCESS_STATUS(sql, "DbAbort during insert - field_fem", "DbAlert during insert - field_fem",
                               DB_ACCESS_NOT_FOUND_ALERTS);
      }
      DB_CATCH_RETURN_ZERO
      return 0;
    }
    // Discrete and general fields get only their Field row here; this function makes no companion
    // rows for them.
    default:
      return 0;
  }
}

int DbFCreateField(int* id, const char* name, int fieldObject, int fieldType, int entityType, int entityId,
                   int extrapolationOption, int cidType, int cid, int fieldDefnType, int nvar, int ivar1, int ivar2,
                   int ivar3, int k1, int k2, int k3, const char* fn1, const char* fn2, const char* fn3, int linearDefn,
                   int nx, int ny, int nz, const float* xvals, const float* yvals, const float* zvals,
                   const float* vals) {
  // Variable 0, count 0 and a null dynvals make this a static table: dbFieldCheckDyn accepts the
  // combination and the value count has a step factor of 1.
  return dbCreateField(id, name, fieldObject, fieldType, entityType, entityId, extrapolationOption, cidType, cid,
                       fieldDefnType, nvar, ivar1, ivar2, ivar3, k1, k2, k3, fn1, fn2, fn3, linearDefn, 0, 0, nx, ny,
                       nz, nullptr, xvals, yvals, zvals, vals);
}

// ---- reading -------------------------------------------------------------------------------------

int dbGetField(int id, char* name, int* fieldObject, int* fieldType, int* entityType, int* entityId,
               int* extrapolationOption, int* cidType, int* cid, int* fieldDefnType, int* spatialDynVar, int* nvar,
               int* ivar1, int* ivar2, int* ivar3, int* k1, int* k2, int* k3, int* linearDefn, int* ndyn, int* nx,
               int* ny, int* nz) {
  int v[22] = {};  // outputs after the name, in argument order
  // Indices into v, from O = 0 to NZ = 20. They must stay in the same order as the pointers in
  // out, since writeAll pairs the two by position; a new output has to be added to both lists at
  // the same place.
  enum { O, T, ET, EI, EX, CT, CID, DT, SD, NV, I1, I2, I3, K1, K2, K3, LD, ND, NX, NY, NZ };
  int* const out[21] = {fieldObject,
                        fieldType,
                        entityType,
                        entityId,
                        extrapolationOption,
                        cidType,
                        cid,
                        fieldDefnType,
                        spatialDynVar,
                        nvar,
                        ivar1,
                        ivar2,
                        ivar3,
                        k1,
                        k2,
                        k3,
                        linearDefn,
                        ndyn,
                        nx,
                        ny,
                        nz};
  // Any output pointer may be null; it is then skipped.
  auto writeAll = [&] {
    for (int i = 0; i < 21; ++i)
      if (out[i]) *out[i] = v[i];
  };
  // The first call writes zeros, so every early return below leaves cleared outputs. The second
  // call, at the end, delivers the values that were read.
  writeAll();
  if (name) name[0] = '\0';

  KdbRef<Field> f;
  char stored[32] = "";
  try {
    KdbResult r = Field::lookup(f, id);
    if (r.isOk()) {
      dbFieldCopyName(stored, f->name());
      v[O] = f->fieldObject();
      v[T] = f->fieldType();
      v[ET] = f->entityType();
      v[EI] = f->entityId();
      v[EX] = f->extrapolationOption();
      v[CT] = f->cidType();
      KdbRef<CoordinateFrame> frame = f->cid();
      // -1 keeps a field without a frame apart from one that uses frame 0, matching the negative
      // cid that dbCreateField takes for no frame.
      v[CID] = frame.isNull() ? -1 : frame->id();
      v[NV] = f->nvar();
      v[I1] = f->ivar1();
      v[I2] = f->ivar2();
      v[I3] = f->ivar3();
      v[DT] = f->fieldDefnType();
      v[SD] = f->spatialDynVar();
    }
    const int sql = r.SQLCode();
    if (sql == DB_SQL_NOT_FOUND) {
      DbLastSqlCode = sql;
      return DB_STS_FIELD_NOT_FOUND;
    }
    if (sql < 0) return DB_ACCESS_STATUS(sql, "DbAbort during select - field", "DbAlert during select - field", 0);
    if (sql == 0) {
      DbLastSqlCode = 0;
      // All 32 bytes are copied, whatever the length of the name, so the caller's buffer must be
      // that large.
      if (name) std::memcpy(name, stored, sizeof stored);
    } else {
      (void)DB_ACCESS_STATUS(sql, "DbAbort during select - field", "DbAlert during select - field", 0);
    }
  }
  DB_CATCH_RETURN_ZERO

  try {
    // The definition type selects the companion row, and that decides which of the remaining
    // outputs are filled; the others stay 0. A function field, for example, returns zero for nx,
    // ny and nz.
    const int type = v[DT];
    if (!f.isNull() && type == DB_FIELD_DEFN_FUNCTION) {
      KdbRef<FieldFunction> fn;
      KdbResult r = FieldFunction::lookup(fn, f);
      if (r.isOk()) {
        v[K1] = fn->fn1_size();
        v[K2] = fn->fn2_size();
        v[K3] = fn->fn3_size();
      }
      // A status returned from here, or from the two similar places below, comes before the second
      // writeAll. The numeric outputs then keep their zeros although the name has already been
      // copied.
      if (int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - field_function",
                                    "DbAlert during select - field_function", DB_ACCESS_NOT_FOUND_ALERTS))
        return st;
    } else if (!f.isNull() && (type == DB_FIELD_DEFN_TABLE || (type == DB_FIELD_DEFN_DISCRETE && v[I1] > 0))) {
      // A discrete field reads a table row too when its ivar1 is positive; its step values are
      // then counted through the same arrays as those of a table field.
      KdbRef<FieldTable> t;
      KdbResult r = FieldTable::lookup(t, f);
      if (r.isOk()) {
        v[LD] = t->linear_defn();
        v[NX] = t->xvals().getCount();
        v[NY] = t->yvals().getCount();
        v[NZ] = t->zvals().getCount();
        v[ND] = t->dynvals().getCount();
      }
      if (int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - field_table",
                                    "DbAlert during select - field_table", DB_ACCESS_NOT_FOUND_ALERTS))
        return st;
    } else if (!f.isNull() && type == DB_FIELD_DEFN_FEM) {
      KdbRef<FieldFem> fem;
      KdbResult r = FieldFem::lookup(fem, f);
      if (r.isOk()) {
        KdbRef<Group> g = fem->group();
        // The same order as on creation: group id, element id, node id. A missing group reads as
        // 0.
        v[K1] = g.isNull() ? 0 : g->id();
        v[K2] = fem->fieldResElemId();
        v[K3] = fem->fieldResNodeId();
      }
      if (int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - field_fem",
                                    "DbAlert during select - field_fem", DB_ACCESS_NOT_FOUND_ALERTS))
        return st;
    }
  } catch (...) {
    // The attributes from the Field row are already in v, so writeAll below still delivers them
    // after an exception while reading the companion.
    DbLastSqlCode = DbCatchReturnZero();
  }
  writeAll();
  return 0;
}

int DbFGetField(int id, char* name, int* fieldObject, int* fieldType, int* entityType, int* entityId,
                int* extrapolationOption, int* cidType, int* cid, int* fieldDefnType, int* nvar, int* ivar1, int* ivar2,
                int* ivar3, int* k1, int* k2, int* k3, int* linearDefn, int* nx, int* ny, int* nz) {
  // These two are read and dropped. Callers that must tell a dynamic table from a static one need
  // dbGetField.
  int spatialDynVar = 0;
  int ndyn = 0;
  return dbGetField(id, name, fieldObject, fieldType, entityType, entityId, extrapolationOption, cidType, cid,
                    fieldDefnType, &spatialDynVar, nvar, ivar1, ivar2, ivar3, k1, k2, k3, linearDefn, &ndyn, nx, ny,
                    nz);
}

// ---- queries ----------------------------------------------------------------------------------------

namespace {

// Lookup by id shared by the small readers: status per the access frame;
// *found tells whether the row was read.
int fldLookupById(int id, KdbRef<Field>& f, bool* found) {
  *found = false;
  KdbResult r = Field::lookup(f, id);
  *found = r.isOk();
  return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - field", "DbAlert during select - field",
                          DB_STS_FIELD_NOT_FOUND);
}

// Looks the field up and, when found, hands the row to read.
template <class Read>
int fldReadById(int id, Read read) {
  int st = 0;
  try {
    KdbRef<Field> f;
    bool found = false;
    st = fldLookupById(id, f, &found);
    // read runs only for a row that was found. For a missing field the outputs of the small
    // readers therefore keep their old contents, whereas dbGetField clears its outputs first.
    if (found) read(f);
  }
  DB_CATCH_RETURN_ZERO
  return st;
}

}  // namespace

int DbFGetFieldId(const char* name, int* id) {
  KdbRef<Field> f;
  KdbResult r = kdbLookupKey(f, Fieldname(name ? name : ""), Db::m_current);
  // For an unknown name *id is left as it was, so the status must be checked before the id is
  // used. A null name is looked up as an empty one.
  if (r.isOk() && id) *id = f->id();
  return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - field", "DbAlert during select - field",
                          DB_STS_FIELD_NOT_FOUND);
}

int DbFGetFieldName(int id, char* name, int* fieldObject) {
  return fldReadById(id, [&](KdbRef<Field>& f) {
    // The initialiser zeroes all 32 bytes, so the full-size copy below hands out a name padded
    // with zeros and no stray stack contents.
    char stored[32] = "";
    dbFieldCopyName(stored, f->name());
    if (fieldObject) *fieldObject = f->fieldObject();
    if (DbLastSqlCode == 0 && name) std::memcpy(name, stored, sizeof stored);
  });
}

int DbFGetFieldLbcType(int id, int* fieldType, int* fieldObject) {
  return fldReadById(id, [&](KdbRef<Field>& f) {
    if (fieldType) *fieldType = f->fieldType();
    if (fieldObject) *fieldObject = f->fieldObject();
  });
}

int DbFGetFieldObjMth(int id, int* fieldObject, int* fieldDefnType) {
  return fldReadById(id, [&](KdbRef<Field>& f) {
    if (fieldObject) *fieldObject = f->fieldObject();
    if (fieldDefnType) *fieldDefnType = f->fieldDefnType();
  });
}

int DbFGetFieldAttributes(int id, char* name, int* fieldObject, int* nvar, int* ivar1, int* ivar2, int* ivar3) {
  return fldReadById(id, [&](KdbRef<Field>& f) {
    char stored[32] = "";
    dbFieldCopyName(stored, f->name());
    if (DbLastSqlCode == 0 && name) std::memcpy(name, stored, sizeof stored);
    if (fieldObject) *fieldObject = f->fieldObject();
    if (nvar) *nvar = f->nvar();
    if (ivar1) *ivar1 = f->ivar1();
    if (ivar2) *ivar2 = f->ivar2();
    if (ivar3) *ivar3 = f->ivar3();
  });
}

int DbGetMaxField(int* id) {
  // Without any field the result stays 0, and dbCreateField then starts numbering at 1.
  if (id) *id = 0;
  try {
    Fieldid key;
    KdbRef<Field> last;
    KdbResult r = Field::lookupMax(key, 0, last);
    if (r.isOk() && id) *id = last->id();
    return DB_ACCESS_STATUS(r.SQLCode(), "DbError during fetch - field", "DbAlert during fetch - field", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// The walk stops at the first row with a positive id and compares it with no other, so the result
// depends on getAll yielding rows in ascending id order. Ids of 0 and below are passed over.
int DbGetMinField(int* id) {
  // The iterator and the row are static and outlive the call. The iterator is therefore emptied on
  // both ways out after the walk, and calls must not overlap.
  static KdbIter<Field> it;
  static KdbRef<Field> row;
  if (id) *id = 0;
  try {
    KdbResult r = Field::getAll(it);
    while (r.isOk()) {
      r = it.next(row);
      if (r.isOk() && row->id() > 0) {
        if (id) *id = row->id();
        break;
      }
    }
    int sql = r.SQLCode();
    // If no row has a positive id the walk runs to its end. This is recorded as not found in
    // DbLastSqlCode, while *id stays 0.
    if (r.value() == kdbEndOfCursor) sql = DB_SQL_NOT_FOUND;
    if (sql < 0) {
      it.empty();
      return DB_ACCESS_STATUS(sql, "DbError during fetch - field", "DbAlert during fetch - field", 0);
    }
    if (sql > 0 && sql != DB_SQL_NOT_FOUND)
      (void)DB_ACCESS_STATUS(sql, "DbError during fetch - field", "DbAlert during fetch - field", 0);
    else
      DbLastSqlCode = sql;
    it.empty();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbCountFieldsByObject(int fieldObject, int* count) {
  if (count) *count = 0;
  try {
    KdbIter<Field> it;
    KdbRef<Field> row;
    int n = 0;
    KdbResult r = Field::getAll(it);
    while (r.isOk()) {
      r = it.next(row);
      if (r.isOk() && row->fieldObject() == fieldObject) ++n;
      // Written after every step, so a walk that breaks off leaves the number counted so far.
      if (count) *count = n;
    }
    // Reaching the end is how a complete walk finishes, so it counts as success; any other code is
    // passed on.
    const int sql = r.value() == kdbEndOfCursor ? 0 : r.SQLCode();
    if (sql == DB_SQL_NOT_FOUND && count) *count = 0;
    return DB_ACCESS_STATUS(sql, "DbAbort during count - field", "DbAlert during count - field", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

namespace {

// State kept between DbFGetAllFieldNames, which sets it up, and DbFGetNextFieldName, which moves
// it forward.
struct FldNameWalk {
  KdbIter<Field> it;
  KdbRef<Field> row;
  // The object code that a row must have to be returned by the walk.
  int object = 0;
  // Set by the start function and cleared at the end of the walk; while it is false, asking for
  // the next name gives 13000085.
  bool open = false;
};

// There is a single walk for the whole process. Starting a second one replaces the first, so walks
// cannot be nested or run side by side.
FldNameWalk& fldNameWalk() {
  static FldNameWalk w;
  return w;
}

}  // namespace

int DbFGetAllFieldNames(int fieldObject) {
  FldNameWalk& w = fldNameWalk();
  try {
    // A walk that was left before its end still holds its iterator, which is emptied before it is
    // used again.
    if (w.open) w.it.empty();
    w.object = fieldObject;
    KdbResult r = Field::getAll(w.it);
    // The result of opening the walk goes only to DbLastSqlCode; an object without fields shows up
    // at the first call for the next name.
    DbLastSqlCode = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  w.open = true;
  return 0;
}

int DbFGetNextFieldName(int* id, char* name) {
  FldNameWalk& w = fldNameWalk();
  if (!w.open) return DB_STS_FIELD_NO_WALK;
  try {
    KdbResult r;
    char stored[32] = "";
    // getAll yields the fields of every object, so rows of other objects are skipped here. One
    // call may therefore fetch many rows before it returns one.
    for (;;) {
      r = w.it.next(w.row);
      if (!r.isOk()) break;
      if (w.row->fieldObject() == w.object) {
        if (id) *id = w.row->id();
        dbFieldCopyName(stored, w.row->name());
        break;
      }
    }
    const int sql = r.value() == kdbEndOfCursor ? DB_SQL_NOT_FOUND : r.SQLCode();
    DbLastSqlCode = sql;
    if (sql == 0) {
      if (name) std::memcpy(name, stored, sizeof stored);
      return 0;
    }
    if (sql < 0)
      return DB_ACCESS_STATUS(sql, "DbAbort during fetch - field table", "DbAlert during select - field table", 0);
    if (sql == DB_SQL_NOT_FOUND) {
      // The walk closes itself at the end: the first call past the last field gives 13000117, and
      // further calls give 13000085 until a new walk is started.
      w.open = false;
      w.it.empty();
      return DB_STS_FIELD_END_OF_WALK;
    }
    return DB_ACCESS_STATUS(sql, "DbAbort during fetch - field table", "DbAlert during select - field table", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFieldIdsByAttr(int n, const int* codes, const int* values, int* ids, int* count) {
  int found = 0;
  // The capacity is read first because *count is overwritten with the result at the end. With a
  // null count the capacity is 0, so no id is stored.
  const int capacity = count ? *count : 0;
  try {
    KdbIter<Field> it;
    KdbRef<Field> row;
    KdbResult r = Field::getAll(it);
    if (r.SQLCode() == DB_SQL_NOT_FOUND) {
      DbLastSqlCode = r.SQLCode();
      return 0;
    }
    while (r.isOk()) {
      r = it.next(row);
      if (!r.isOk()) break;
      // The criteria are joined by "and": a row must meet each of them, and the inner loop stops
      // at the first one that fails. With n = 0 every field matches.
      bool match = true;
      for (int i = 0; match && i < n; ++i) {
        const int v = values[i];
        switch (codes[i]) {
          case 1:
            match = row->fieldDefnType() == v;
            break;
          case 2:
            match = row->entityType() == v;
            break;
          case 3:
            match = row->fieldType() == v;
            break;
          case 4:
            // This criterion tests only when its value is 0; with another value it lets every row
            // through.
            match = v != 0 || row->nvar() >= 1;
            break;
          case 5:
            match = row->fieldObject() == v;
            break;
          default:
            break;
        }
      }
      if (!match) continue;
      if (ids) {
        // The walk ends at the first match that no longer fits. With room for 2 and 3 matching
        // fields, two ids are stored and *count becomes 2, with no sign that there are more.
        // Without ids the capacity is not looked at and all matches are counted.
        if (found == capacity) break;
        ids[found] = row->id();
      }
      ++found;
    }
    it.empty();
    // Leaving the loop because the list is full keeps r in its good state, and the end of the walk
    // is turned into 0, so both count as success.
    const int sql = r.value() == kdbEndOfCursor ? 0 : r.SQLCode();
    if (int st = DB_ACCESS_STATUS(sql, "DbAbort during select - field", "DbAlert during select - field", 0)) return st;
  }
  DB_CATCH_RETURN_ZERO
  if (count) *count = found;
  return 0;
}

int DbCountFieldsByAttr(int n, const int* codes, const int* values, int* count) {
  // The null id list switches to counting, so the value that *count has on entry does not limit
  // the result.
  return DbFieldIdsByAttr(n, codes, values, nullptr, count);
}

// Differs from DbFieldIdsByAttr only in the order of the last two arguments; *count must hold the
// capacity of ids on entry.
int DbGetFieldIdsByAttr(int n, const int* codes, const int* values, int* count, int* ids) {
  return DbFieldIdsByAttr(n, codes, values, ids, count);
}

int DbCountFields(int* count) {
  const int n = Field::getCount();
  if (count) *count = n;
  return 0;
}
