// Material property values: creation, counts, reads and deletion.

#include "db/fa/mp/dbmaterial.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

constexpr int mpvStsFieldNotFound = 13000127;

// Cursor over the property values of one material, kept for the run.
struct MatPropCursor {
  KdbRef<MaterialPropValue> row;
  KdbIter<MaterialPropValue> it;
  KdbRef<Material> material;
};

// Reads every row of the material; props, fields and values may be null.
int mpvReadRows(MatPropCursor& c, int materialId, int* props, int* fields, float* values) {
  bool open = false;
  try {
    KdbResult r = Material::lookup(c.material, materialId);
    if (r.isOk()) r = MaterialPropValue::initIterator(c.it, MaterialPropValuem_mp(c.material, 0), 1);
    if (r.SQLCode() < 0) {
      return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during open cursor - material",
                              "DbAbort during open cursor - material", 0);
    }
    DbLastSqlCode = r.SQLCode();
    open = r.isOk();
  } DB_CATCH_RETURN_ZERO
  int n = 0;
  int failures = 0;
  while (open) {
    try {
      KdbResult r = c.it.next(c.row);
      if (r.SQLCode() != 0) {
        DbLastSqlCode = r.SQLCode();
        if (r.SQLCode() < 0) {
          c.it.empty();
          return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during fetch cursor - material",
                                  "DbAbort during fetch cursor - material", 0);
        }
        break;
      }
      if (props) props[n] = c.row->materialPropId();
      if (fields) {
        KdbRef<Field> f = c.row->field();
        fields[n] = f.isNull() ? 0 : f->id();
      }
      if (values) values[n] = c.row->matlValue();
      ++n;
      failures = 0;
    } catch (...) {
      DbLastSqlCode = DbCatchReturnZero();
      if (++failures > 1) break;  // the cursor does not move on
    }
  }
  try {
    c.it.empty();
  } DB_CATCH_RETURN_ZERO
  return 0;
}

}  // namespace

int DbCreateMaterialPropValue(int materialId, const int* propIds, const int* fieldIds,
                              const float* values, int n) {
  KdbRef<Material> material;
  try {
    KdbResult r = Material::lookup(material, materialId);
    const int sql = r.SQLCode();
    if (sql < 0) {
      return DB_ACCESS_STATUS(sql, "DbAbort during select - material", "DbAbort during select - material", 0);
    }
    DbLastSqlCode = sql;
    if (sql != 0) return DB_STS_MATERIAL_NOT_FOUND;
  } DB_CATCH_RETURN_ZERO
  int missingField = 0;
  for (int i = 0; i < n; ++i) {
    try {
      KdbRef<Field> field;
      KdbResult r = Field::lookup(field, fieldIds[i]);
      if (r.isOk() || fieldIds[i] == 0) {
        KdbRef<MaterialPropValue> row;
        r = MaterialPropValue::insert(row, material, propIds[i]);
        if (r.isOk()) {
          if (field.isNull()) (void)row->set_field_null();
          else (void)row->set_field(field);
          (void)row->set_matlValue(values[i]);
        }
      } else if (r.SQLCode() == DB_SQL_NOT_FOUND) {
        missingField = 1;
      }
      const int sql = r.SQLCode();
      DbLastSqlCode = sql;
      if (sql < 0) {
        return DB_ACCESS_STATUS(sql, "DbAbort during insert - matl_prop_value",
                                "DbAbort during insert - matl_prop_value", 0);
      }
    } DB_CATCH_RETURN_ZERO
  }
  // A value whose field does not exist was not stored.
  return missingField ? mpvStsFieldNotFound : 0;
}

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
      return DB_ACCESS_STATUS(sql, "DbAbort during select - matl_prop_value",
                              "DbAbort during select - matl_prop_value", 0);
    }
    DbLastSqlCode = sql;
  } DB_CATCH_RETURN_ZERO
  return *count == 0 ? DB_STS_MATL_PROP_VALUE_NOT_FOUND : 0;
}

int DbGetMaterialPropValue(int materialId, int* propIds, int* fieldIds, float* values) {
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
  if (r == KdbResult(kdbEndOfCursor)) r = KdbResult();
  if (r.SQLCode() == DB_SQL_NOT_FOUND) {
    DbLastSqlCode = r.SQLCode();
    return 0;
  }
  *count = n;
  return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during count - matl_prop_value",
                          "DbAlert during count - matl_prop_value", 0);
}
