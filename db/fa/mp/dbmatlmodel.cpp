// Constitutive models of a material.
#include "db/fa/mp/dbmatlmodel.h"

#include <string>

#include "db/fa/mp/dbmaterial.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbsession.h"
#include "db/util/dbfatal.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Status of an SQL code below 0 (-803 duplicate, others reported as abort);
// 0 otherwise.
int mmNegative(int sqlCode, const char* abortText) {
  // Codes of 0 and above all become 0 here, so a caller for which a missing row matters has to
  // test for kdbNotFound itself.
  if (sqlCode >= 0) return 0;
  return DB_ACCESS_STATUS(sqlCode, abortText, "", 0);
}

// Takes the row count of an opened walk (r: result of opening it) and drops
// the walk; not found counts as no rows.
template <class T>
int mmCountAndClose(KdbIter<T>& it, const KdbResult& r, int* count, const char* abortText) {
  // Count is written only when the walk opened, so callers set it to 0 first. It has to be read
  // before the walk is emptied.
  if (r.isOk()) *count = it.getCount();
  it.empty();
  if (r == KdbResult(kdbNotFound)) return 0;
  return mmNegative(r.SQLCode(), abortText);
}

// Number of model-table rows with the id (for any analysis code).
int mmModelRows(int modelId, int* count) {
  *count = 0;
  // The key holds the model id without a code, so a model defined under two analysis codes counts
  // 2. Callers only compare the count with 0.
  KdbIter<ConstitutiveModel> it;
  ConstitutiveModelid_ac key;
  KdbResult r = key.setField(0, modelId);
  if (r.isOk()) r = ConstitutiveModel::initIterator(it, key, 1);
  return mmCountAndClose(it, r, count, "DbAbort during select - constitutive_model");
}

// Walk of the model definitions of the material, in key order.
KdbResult mmOpenDefns(KdbIter<MatlConstModel>& it, const KdbRef<Material>& material) {
  MatlConstModelm_cm key;
  KdbResult r = key.setFieldRef(0, material);
  if (r.isOk()) r = MatlConstModel::initIterator(it, key, 1);
  return r;
}

// Returns 0 only when m refers to an existing row, so callers can use it as a key without another
// check.
int mmLookupMaterial(KdbRef<Material>& m, int materialId) {
  KdbResult r = Material::lookup(m, materialId);
  if (r == KdbResult(kdbNotFound)) return DB_STS_MATERIAL_NOT_FOUND;
  if (const int st = mmNegative(r.SQLCode(), "DbAbort during select - material")) return st;
  // A result that is neither ok nor negative also counts as a missing material.
  return r.isOk() ? 0 : DB_STS_MATERIAL_NOT_FOUND;
}

}  // namespace

// Adds one definition row per id, in the order given. Each id must exist as a model under at least
// one analysis code. With n of 0 only the material is checked.
int DbCreateMatlConstModelDefn(int materialId, const int* modelIds, int n) {
  KdbRef<Material> material;
  if (const int st = mmLookupMaterial(material, materialId)) return st;
  for (int i = 0; i < n; ++i) {
    int defined = 0;
    if (const int st = mmModelRows(modelIds[i], &defined)) return st;
    // Rows for earlier ids may already be inserted when an undefined one turns up, hence the undo
    // before returning.
    if (defined == 0) {
      (void)dbUndo();
      return DB_STS_CONST_MODEL_UNDEFINED;
    }
    KdbRef<MatlConstModel> row;
    KdbResult r = MatlConstModel::insert(row, material, modelIds[i]);
    if (r.isOk()) r = row.update();
    if (const int st = mmNegative(r.SQLCode(), "DbAbort during insert - matl_const_model_defn")) return st;
  }
  return 0;
}

// A material that does not exist gives count 0 and status 0, the same as a material without
// models.
int DbGetMatlConstModelDefnCount(int materialId, int* count) {
  *count = 0;
  KdbRef<Material> material;
  if (!Material::lookup(material, materialId).isOk()) return 0;
  KdbIter<MatlConstModel> it;
  const KdbResult r = mmOpenDefns(it, material);
  return mmCountAndClose(it, r, count, "DbAbort during select - matl_const_model_defn");
}

// Writes the ids in key order. modelIds must have room for the number DbGetMatlConstModelDefnCount
// gives; a missing material leaves it untouched with status 0.
int DbGetMatlConstModelDefn(int materialId, int* modelIds) {
  KdbRef<Material> material;
  if (!Material::lookup(material, materialId).isOk()) return 0;
  KdbIter<MatlConstModel> it;
  KdbResult r = mmOpenDefns(it, material);
  if (!r.isOk()) {
    it.empty();
    if (r == KdbResult(kdbNotFound)) return 0;
    return mmNegative(r.SQLCode(), "DbAbort during select - matl_const_model_defn");
  }
  KdbRef<MatlConstModel> row;
  // The arrays hold the rows the cursor counts.
  const int room = it.getCount();
  int k = 0;
  while ((r = it.next(row)).isOk()) {
    // Checked before the write, so a surplus row never goes past the counted room: with room 3, a
    // fourth row arrives with k at 3 and is caught before modelIds[3] is set.
    if (k >= room) {
      it.empty();
      const std::string what = "material " + std::to_string(materialId) + " has more constitutive models than its " +
                               std::to_string(room) + " counted";
      dbDamaged(what.c_str());
    }
    modelIds[k++] = row->constitutiveModelId();
  }
  it.empty();
  // The loop ends on any result that is not ok; running out of rows gives 0, and only a negative
  // code is an error.
  return mmNegative(r.SQLCode(), "DbAbort during fetch cursor");
}

// Stores five numbers and the active flag for one model of a material. The model must exist under
// some analysis code, but need not be among the material's rows made by
// DbCreateMatlConstModelDefn, which is not checked.
int DbCreateConstitutiveModelsSpecified(int materialId, int modelId, const int values[5], short active) {
  KdbRef<Material> material;
  if (const int st = mmLookupMaterial(material, materialId)) return st;
  int defined = 0;
  if (const int st = mmModelRows(modelId, &defined)) return st;
  if (defined == 0) return DB_STS_CONST_MODEL_UNDEFINED;
  KdbRef<ConstitutiveModelsSpecified> row;
  KdbResult r = ConstitutiveModelsSpecified::insert(row, material, modelId);
  // The values map by position, values[0] to magicNumber1 up to values[4] to magicNumber5, and
  // DbGetActiveFlag reads them back in that order. The first setter that fails skips the rest and
  // the update.
  if (r.isOk()) r = row->set_magicNumber1(values[0]);
  if (r.isOk()) r = row->set_magicNumber2(values[1]);
  if (r.isOk()) r = row->set_magicNumber3(values[2]);
  if (r.isOk()) r = row->set_magicNumber4(values[3]);
  if (r.isOk()) r = row->set_magicNumber5(values[4]);
  if (r.isOk()) r = row->set_activeFlag(active);
  if (r.isOk()) r = row.update();
  return mmNegative(r.SQLCode(), "DbAbort during insert - constitutive_models_specified");
}

// Returns the five numbers along with the flag. Outputs are written only when the row is found.
int DbGetActiveFlag(int materialId, int modelId, int values[5], int* active) {
  KdbRef<Material> material;
  KdbResult r = Material::lookup(material, materialId);
  KdbRef<ConstitutiveModelsSpecified> row;
  if (r.isOk()) r = ConstitutiveModelsSpecified::lookup(row, material, modelId);
  if (r.isOk()) {
    *active = row->activeFlag();
    values[0] = row->magicNumber1();
    values[1] = row->magicNumber2();
    values[2] = row->magicNumber3();
    values[3] = row->magicNumber4();
    values[4] = row->magicNumber5();
    return 0;
  }
  // A missing material and a missing row for the model give the same status, as both lookups share
  // r.
  if (r == KdbResult(kdbNotFound)) return DB_STS_CONST_MODEL_UNDEFINED;
  return mmNegative(r.SQLCode(), "DbAbort during select - constitutive_models_specified");
}
