// Material property values: creation, counts, reads and deletion.

#include <algorithm>
#include <string>

#include "db/fa/mp/dbmaterial.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbfatal.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/memory/mem.h"

namespace {

// Stores, counts, reads, changes and deletes the rows that give a material its property values,
// each with a number and an optional field. The two array readers share one row loop, and their
// callers size the arrays with DbGetMaterialPropValueCount first. DbModifyMaterialPropValue gets a
// composite list from the build hook, has DbModifyMaterialPropValues write the rows and call the
// update hook, then frees the list. The hooks are shared state set through
// DbMaterialSetCompositeHooks, and DbLastSqlCode carries the engine code of the last step to the
// error reports.
constexpr int mpvStsFieldNotFound = 13000127;

// Cursor over the property values of one material, kept for the run.
struct MatPropCursor {
  KdbRef<MaterialPropValue> row;
  KdbIter<MaterialPropValue> it;
  KdbRef<Material> material;
};

// Reads every row of the material; props, fields and values may be null.
int mpvReadRows(MatPropCursor& c, int materialId, int* props, int* fields, float* values) {
  // Stays false when the material is missing or the iterator does not open; the fetch loop is then
  // skipped and the arrays are left as they were.
  bool open = false;
  int room = 0;  // the rows the cursor counts: the entries the arrays hold
  try {
    KdbResult r = Material::lookup(c.material, materialId);
    if (r.isOk()) r = MaterialPropValue::initIterator(c.it, MaterialPropValuem_mp(c.material, 0), 1);
    if (r.SQLCode() < 0) {
      return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during open cursor - material",
                              "DbAbort during open cursor - material", 0);
    }
    DbLastSqlCode = r.SQLCode();
    open = r.isOk();
    if (open) room = c.it.getCount();
  }
  DB_CATCH_RETURN_ZERO
  int n = 0;
  int failures = 0;
  while (open) {
    try {
      KdbResult r = c.it.next(c.row);
      if (r.SQLCode() != 0) {
        DbLastSqlCode = r.SQLCode();
        // A negative code is a failure; a positive one is kept in DbLastSqlCode and ends the walk
        // normally.
        if (r.SQLCode() < 0) {
          c.it.empty();
          return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during fetch cursor - material",
                                  "DbAbort during fetch cursor - material", 0);
        }
        break;
      }
      // Tested before the write: with room for 3 rows, a fourth is caught at n = 3, before entry 3
      // would be written past the arrays.
      if (n >= room) {
        c.it.empty();
        const std::string what = "material " + std::to_string(materialId) + " has more property values than its " +
                                 std::to_string(room) + " counted";
        dbDamaged(what.c_str());
      }
      if (props) props[n] = c.row->materialPropId();
      if (fields) {
        KdbRef<Field> f = c.row->field();
        // A row without a field is reported as field id 0, the same convention the create and
        // modify functions accept.
        fields[n] = f.isNull() ? 0 : f->id();
      }
      if (values) values[n] = c.row->matlValue();
      ++n;
      // n advances only after a complete read, so a row that throws midway has its entries
      // overwritten by the next one. Clearing the count here means only two failures in a row end
      // the walk.
      failures = 0;
    } catch (const DbFatalError&) {
      // Fatal errors must leave the function; without this handler the catch-all below would turn
      // them into an ordinary failed row.
      throw;
    } catch (...) {
      DbLastSqlCode = DbCatchReturnZero();
      if (++failures > 1) break;  // the cursor does not move on
    }
  }
  try {
    // The cursor outlives the call, so it is emptied here instead of being left to a destructor.
    c.it.empty();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

}  // namespace

int DbCreateMaterialPropValue(int materialId, const int* propIds, const int* fieldIds, const float* values, int n) {
  KdbRef<Material> material;
  try {
    KdbResult r = Material::lookup(material, materialId);
    const int sql = r.SQLCode();
    if (sql < 0) {
      return DB_ACCESS_STATUS(sql, "DbAbort during select - material", "DbAbort during select - material", 0);
    }
    DbLastSqlCode = sql;
    // Without the material no row can be attached, so this returns before the first insert.
    if (sql != 0) return DB_STS_MATERIAL_NOT_FOUND;
  }
  DB_CATCH_RETURN_ZERO
  int missingField = 0;
  for (int i = 0; i < n; ++i) {
    try {
      KdbRef<Field> field;
      KdbResult r = Field::lookup(field, fieldIds[i]);
      // Field id 0 means a value without a field, so a failed lookup does not matter for it. The
      // reference then stays null and the row gets a null field.
      if (r.isOk() || fieldIds[i] == 0) {
        KdbRef<MaterialPropValue> row;
        // Replaces the lookup's result, so the not-found code for field id 0 does not reach the
        // check at the end of the pass.
        r = MaterialPropValue::insert(row, material, propIds[i]);
        if (r.isOk()) {
          if (field.isNull())
            (void)row->set_field_null();
          else
            (void)row->set_field(field);
          (void)row->set_matlValue(values[i]);
        }
      } else if (r.SQLCode() == DB_SQL_NOT_FOUND) {
        // The loop goes on. With field ids 5, 777 and 0, where 777 does not exist, the first and
        // third values are inserted and the function returns 13000127.
        missingField = 1;
      }
      const int sql = r.SQLCode();
      DbLastSqlCode = sql;
      if (sql < 0) {
        return DB_ACCESS_STATUS(sql, "DbAbort during insert - matl_prop_value",
                                "DbAbort during insert - matl_prop_value", 0);
      }
    }
    DB_CATCH_RETURN_ZERO
  }
  // A value whose field does not exist was not stored.
  return missingField ? mpvStsFieldNotFound : 0;
}

// Returns DB_STS_MATL_PROP_VALUE_NOT_FOUND for a count of 0, whether the material is missing or
// just has no rows. Callers that accept an empty material must not treat that status as an error.
int DbGetMaterialPropValueCount(int materialId, int* count) {
  *count = 0;
  try {
    KdbRef<Material> material;
    KdbIter<MaterialPropValue> it;
    KdbResult r = Material::lookup(material, materialId);
    if (r.isOk()) {
      r = MaterialPropValue::initIterator(it, MaterialPropValuem_mp(material, 0), 1);
      if (r.isOk()) *count = it.getCount();
    }
    const int sql = r.SQLCode();
    if (sql < 0) {
      return DB_ACCESS_STATUS(sql, "DbAbort during select - matl_prop_value", "DbAbort during select - matl_prop_value",
                              0);
    }
    DbLastSqlCode = sql;
  }
  DB_CATCH_RETURN_ZERO
  return *count == 0 ? DB_STS_MATL_PROP_VALUE_NOT_FOUND : 0;
}

int DbGetMaterialPropValue(int materialId, int* propIds, int* fieldIds, float* values) {
  // One cursor serves all calls of this function, so a call has to finish before the next one
  // starts. The id reader has its own.
  static MatPropCursor cursor;
  return mpvReadRows(cursor, materialId, propIds, fieldIds, values);
}

int DbGetMaterialPropValueIds(int materialId, int* propIds) {
  static MatPropCursor cursor;
  return mpvReadRows(cursor, materialId, propIds, nullptr, nullptr);
}

int DbFDeleteMatlPropValue(int materialId, int propId) {
  KdbRef<Material> material;
  KdbRef<MaterialPropValue> row;
  KdbResult r = Material::lookup(material, materialId);
  if (r.isOk()) r = MaterialPropValue::lookup(row, material, propId);
  if (r.isOk()) r = row.remove();
  return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during delete - matl_prop_value",
                          "DbAlert during delete - matl_prop_value", 0);
}

// Walks the rows of all materials and compares property ids, so the cost grows with the whole
// table, not with the number of matches.
int DbFCountPropValuesByPropId(int propId, int* count) {
  *count = 0;
  KdbIter<MaterialPropValue> it;
  KdbRef<MaterialPropValue> row;
  int n = 0;
  KdbResult r = MaterialPropValue::getAll(it);
  while (r.isOk()) {
    r = it.next(row);
    if (r.isOk() && row->materialPropId() == propId) ++n;
  }
  // The loop ends only on a result that is not OK, so reaching the end has to be turned back into
  // success.
  if (r == KdbResult(kdbEndOfCursor)) r = KdbResult();
  if (r.SQLCode() == DB_SQL_NOT_FOUND) {
    DbLastSqlCode = r.SQLCode();
    return 0;
  }
  *count = n;
  return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during count - matl_prop_value",
                          "DbAlert during count - matl_prop_value", 0);
}

// ---- modification ---------------------------------------------------------------

namespace {

constexpr int mpvCompositeCategory = 6;
constexpr int mpvLastDerivedPropId = 99;  // composite updates delete ids below this
constexpr int mpvNoMemory = 13000210;
constexpr int mpvCompositeAppl = 30;

// Both hooks may be null, and each is tested before use: without them the rows are still modified
// and only the composite step is left out.
DbCompositeListBuilder mpvBuildHook = nullptr;
DbCompositeUpdater mpvUpdateHook = nullptr;

// Where a modification stopped: value below 0 a failure, above 0 a warning
// status to return.
struct MpvStop {
  int value = 0;
  const char* text = nullptr;
  void set(int v, const char* t) {
    value = v;
    text = t;
  }
};

// Update attempt of one value: the engine result of its last step.
KdbResult mpvUpdateOne(int materialId, int propId, int fieldId, float value) {
  KdbRef<Material> material;
  KdbRef<MaterialPropValue> row;
  KdbRef<Field> field;
  KdbResult r = Material::lookup(material, materialId);
  if (r.isOk()) r = MaterialPropValue::lookup(row, material, propId);
  // The field is looked up before the row is touched, so an unknown field id leaves the row
  // unchanged. A not-found result can come from the material, the row or the field.
  if (r.isOk() && fieldId != 0) r = Field::lookup(field, fieldId);
  if (r.isOk()) r = fieldId != 0 ? row->set_field(field) : row->set_field_null();
  if (r.isOk()) r = row->set_matlValue(value);
  // Called after both setters, so field and value are written together.
  if (r.isOk()) r = row.update();
  return r;
}

KdbResult mpvInsertOne(int materialId, int propId, int fieldId, float value) {
  KdbRef<Material> material;
  KdbRef<MaterialPropValue> row;
  KdbRef<Field> field;
  KdbResult r = Material::lookup(material, materialId);
  // Comes before the insert so that an unknown field id creates no row.
  if (r.isOk() && fieldId != 0) r = Field::lookup(field, fieldId);
  if (r.isOk()) r = MaterialPropValue::insert(row, material, propId);
  if (r.isOk() && fieldId != 0) r = row->set_field(field);
  if (r.isOk()) r = row->set_matlValue(value);
  if (r.isOk()) r = row.update();
  return r;
}

}  // namespace

void DbMaterialSetCompositeHooks(DbCompositeListBuilder build, DbCompositeUpdater update) {
  mpvBuildHook = build;
  mpvUpdateHook = update;
}

// Updates each listed value, or inserts it if it has no row yet, and stops at the first failure or
// warning. For category 6, old ids below 99 that are not listed are then deleted; propIds must be
// in ascending order for that, since it is searched by halving. A flag of -1 on entry asks for the
// composite update.
int DbModifyMaterialPropValues(int materialId, const int* propIds, const int* fieldIds, const float* values, int n,
                               int* flag, int compositeCount, DbCompositeRecord* composites) {
  int category = 0;
  (void)DbFGetMaterial(materialId, DB_MATERIAL_CATEGORY, &category);
  int* oldIds = nullptr;
  int oldCount = 0;
  if (category == mpvCompositeCategory) {
    (void)DbGetMaterialPropValueCount(materialId, &oldCount);
    if (oldCount > 0) {
      oldIds = static_cast<int*>(MEM_ALLOC(MEM_APPL_DB, static_cast<unsigned>(oldCount * sizeof(int))));
      if (!oldIds) return mpvNoMemory;
      // The old ids are read before the first write, so a failed allocation or read returns with
      // the rows unchanged.
      if (int st = DbGetMaterialPropValueIds(materialId, oldIds)) {
        MEM_FREE(MEM_APPL_DB, oldIds);
        return st;
      }
    }
  }

  MpvStop stop;
  for (int i = 0; i < n && stop.value == 0; ++i) {
    // Null arrays are allowed and stand for no field and a value of 0.
    const int fieldId = fieldIds ? fieldIds[i] : 0;
    const float value = values ? values[i] : 0.0f;
    try {
      KdbResult r = mpvUpdateOne(materialId, propIds[i], fieldId, value);
      int sql = r.SQLCode();
      DbLastSqlCode = sql;
      if (sql < 0) {
        stop.set(-1, "DbAbort during update - matl_prop_value table\n");
      } else if (sql == DB_SQL_NOT_FOUND) {
        // The update's not-found may also mean a missing material or field. The insert then
        // repeats those lookups and returns the same code, which stops the loop as a warning.
        r = mpvInsertOne(materialId, propIds[i], fieldId, value);
        sql = r.SQLCode();
        DbLastSqlCode = sql;
        if (sql < 0)
          stop.set(-1, "DbAbort insert matl_prop_value\n");
        else if (sql > 0)
          stop.set(sql, "DbAlert insert matl_prop_value\n");
      } else if (sql > 0) {
        stop.set(sql, "DbAlert during update matl_prop_value\n");
      }
    }
    DB_CATCH_RETURN_ZERO
  }

  if (stop.value == 0 && oldIds) {
    for (int j = 0; j < oldCount && stop.value == 0; ++j) {
      const int old = oldIds[j];
      // With old ids 3, 7 and 120 and new ids 3 and 9, only 7 is deleted: 3 is listed and 120 is
      // not below 99. With n = 0 the search is skipped and each old id below 99 goes.
      if (old >= mpvLastDerivedPropId || (n > 0 && std::binary_search(propIds, propIds + n, old))) continue;
      const int st = DbFDeleteMatlPropValue(materialId, old);
      if (st < 0)
        stop.set(-1, "DbAbort during update - matl_prop_value table\n");
      else if (st > 0)
        stop.set(st, "DbAlert during update - matl_prop_value table\n");
    }
  }
  if (oldIds) MEM_FREE(MEM_APPL_DB, oldIds);

  // Runs only after the rows were written without a stop. The flag is cleared first, and the hook
  // then receives it.
  if (stop.value == 0 && flag && *flag == -1 && compositeCount >= 1 && mpvUpdateHook) {
    *flag = 0;
    const int st = mpvUpdateHook(materialId, compositeCount, composites, flag);
    if (st < 0)
      stop.set(-1, "DbAbort during update - matl_prop_value table\n");
    else if (st > 0)
      stop.set(st, "DbAlert during update - matl_prop_value table\n");
  }

  if (stop.value < 0) {
    const int sql = DbLastSqlCode;
    // A duplicate is returned as a plain status, without the report and the pending abort that
    // other failures cause.
    if (sql == DB_SQL_DUPLICATE) return DB_STS_DUPLICATE;
    DbReportSqlError(__FILE__, __LINE__, stop.text, sql);
    DbSetAbortPending();
    return DB_STS_ABORT;
  }
  // A warning is reported and returned, but no abort is set pending.
  if (stop.value > 0) {
    DbReportSqlError(__FILE__, __LINE__, stop.text, DbLastSqlCode);
    return stop.value;
  }
  return 0;
}

int DbModifyMaterialPropValue(int materialId, const int* propIds, const int* fieldIds, const float* values, int n) {
  int count = 0;
  DbCompositeRecord* list = nullptr;
  // Without a build hook the count stays 0 and the list null, which makes the call below skip its
  // composite step.
  int status = mpvBuildHook ? mpvBuildHook(&count, &list) : 0;
  if (status == 0) {
    int flag = -1;
    status = DbModifyMaterialPropValues(materialId, propIds, fieldIds, values, n, &flag, count, list);
  }
  // Each record owns its constituents, so these are freed before the list that holds the pointers.
  // This also runs after a failure.
  for (int i = 0; list && i < count; ++i) MEM_FREE(mpvCompositeAppl, list[i].constituents);
  if (list) MEM_FREE(mpvCompositeAppl, list);
  return status;
}

int DbMaterialUpdateComposites(int materialId) {
  int count = 0;
  DbCompositeRecord* list = nullptr;
  int status = mpvBuildHook ? mpvBuildHook(&count, &list) : 0;
  // Unlike the modify path, this changes no rows itself and passes the hook a counter that is not
  // handed back to the caller.
  if (status == 0 && count > 0 && mpvUpdateHook) {
    int updated = 0;
    status = mpvUpdateHook(materialId, count, list, &updated);
  }
  for (int i = 0; list && i < count; ++i) MEM_FREE(mpvCompositeAppl, list[i].constituents);
  if (list) MEM_FREE(mpvCompositeAppl, list);
  return status;
}
