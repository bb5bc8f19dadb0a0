// Material lookups, modification and deletion.
#include "db/fa/mp/dbmatmodify.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/mp/dbmaterial.h"
#include "db/fa/mp/dbmatldefn.h"
#include "db/fa/mp/dbmatpropeval.h"
#include "db/fa/mp/mprows.h"
#include "db/fa/pp/propvalue.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbhandle.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/message/message.h"

namespace {

// Finds, changes and deletes materials and the rows that hang on them. Names are cut to their
// stored length before they serve as keys, and each operation carries one KdbResult through its
// steps, so that the first failure stops the rest and decides the status. Changes to a row are
// made on its reference and written by update. Deletion first searches property values and
// composite rows for uses of the material, then removes the dependent rows, and the material
// itself last.
constexpr int mmodMaterialRefType = 5;

bool mmodMissing(const KdbResult& r) { return mpRowMissing(r); }

// Cuts at 31 characters and turns null into an empty name. Lookups and renames both go through it,
// so a longer name finds the material stored under its first 31 characters.
std::string mmodName(const char* name) {
  if (!name) return std::string();
  std::size_t n = 0;
  while (n < 31 && name[n] != '\0') ++n;
  return std::string(name, n);
}

// Removes the one T row keyed by the material, if any.
template <class T>
KdbResult mmodRemoveOne(const KdbRef<Material>& material) {
  KdbRef<T> row;
  KdbResult r = T::lookup(row, material);
  if (r.isOk()) return row.remove();
  // Having no such row counts as success, since most materials need not own one; otherwise the
  // chain of removals in DbFDeleteMaterial would stop here.
  return mmodMissing(r) ? KdbResult() : r;
}

// 1 when a T row refers to the material through one of its attributes.
template <class T, class Get>
bool mmodAnyRefers(const KdbRef<Material>& material, Get get) {
  KdbIter<T> it;
  KdbResult r = T::getAll(it);
  KdbRef<T> row;
  bool found = false;
  // The first match ends the walk, so a used material is usually recognised without reading the
  // whole table.
  while (!found && r.isOk()) {
    r = it.next(row);
    if (r.isOk()) found = get(row, material);
  }
  it.empty();
  return found;
}

// Looks for places where the material serves as an ingredient, not for rows it owns. A composite's
// own rows naming other materials as components therefore do not block its deletion.
bool mmodInUse(const KdbRef<Material>& material) {
  const int id = material->id();
  // The init call starts the walk that DbMemNextPropValue continues until it returns null. A value
  // counts only if its data type marks a material reference and its id matches, because the id
  // alone would not show that the value refers to a material.
  if (DbMemInitAllPropValues() == 0)
    for (const DbPhysPropValueRecord* v = DbMemNextPropValue(); v; v = DbMemNextPropValue())
      if (v->dataType == mmodMaterialRefType && v->materialId == id) return true;
  // The row parameter is generic, so this one test serves the three row types that offer
  // componentMaterial().
  auto component = [](const auto& row, const KdbRef<Material>& m) {
    return DbHandleSameInstance(row->componentMaterial(), m);
  };
  if (mmodAnyRefers<MixComponent>(material, component)) return true;
  if (mmodAnyRefers<LaminateLayer1>(material, component)) return true;
  if (mmodAnyRefers<ShortFiber>(material, component)) return true;
  // A Halpin-Tsai row names two materials, and being either its fibre or its matrix counts as a
  // use.
  return mmodAnyRefers<HalpinTsai>(material, [](const KdbRef<HalpinTsai>& row, const KdbRef<Material>& m) {
    return DbHandleSameInstance(row->fiberMaterial(), m) || DbHandleSameInstance(row->matrixMaterial(), m);
  });
}

}  // namespace

int DbGetMaterialIdByName(const char* name, int* id) {
  KdbRef<Material> material;
  const KdbResult r = kdbLookupKey(material, Materialname(mmodName(name).c_str()), Db::m_current);
  // The id is written only on success; for an unknown name the caller's value stays as it was.
  if (r.isOk()) *id = material->id();
  return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - material", "DbAbort during select - material",
                          DB_STS_MATERIAL_NOT_FOUND);
}

int DbGetMaterialDescription(int id, int length, char* description) {
  KdbRef<Material> material;
  // The length is tested first because length - 1 is used below as a size and as an index. A
  // length under 1 gives the same status as a missing material and leaves the buffer alone.
  if (length < 1 || !Material::lookup(material, id).isOk()) return DB_STS_MATERIAL_NOT_FOUND;
  const KdbString& text = material->description();
  // The length includes the terminator: with length 5 the text "Steel" gives min(5, 4) = 4 and is
  // returned as "Stee".
  const std::size_t n = std::min<std::size_t>(text.length(), static_cast<std::size_t>(length - 1));
  std::memcpy(description, text.c_str(), n);
  description[n] = '\0';
  // The last byte is cleared as well as the one after the text. With length 10 and "Steel", bytes
  // 5 and 9 become zero and bytes 6 to 8 keep their old content.
  description[length - 1] = '\0';
  return 0;
}

int DbGetMaxMaterialId(int* id) {
  *id = 0;
  int status = 0;
  try {
    Materialid key;
    KdbRef<Material> last;
    // No key field is fixed (0), so the maximum is taken over all materials. With none stored, id
    // stays 0 and the final 0 in the status call makes that a success.
    const KdbResult r = Material::lookupMax(key, 0, last);
    if (r.isOk()) *id = last->id();
    status = DB_ACCESS_STATUS(r.SQLCode(), "DbError during fetch - material", "DbAlert during fetch - material", 0);
  }
  DB_CATCH_RETURN_ZERO
  return status;
}

int DbGetMatlPropValByPropWord(int materialId, int propId, float* value, int* fieldId) {
  *value = 0.0f;
  // The field id is optional. Both outputs are cleared before the lookups, so a miss at either the
  // material or the value leaves zeros.
  if (fieldId) *fieldId = 0;
  int status = 0;
  try {
    KdbRef<Material> material;
    KdbRef<MaterialPropValue> row;
    KdbResult r = Material::lookup(material, materialId);
    if (r.isOk()) r = MaterialPropValue::lookup(row, material, propId);
    if (r.isOk()) {
      *value = row->matlValue();
      // A value need not depend on a field; a null reference is reported as field id 0.
      const KdbRef<Field> field = row->field();
      if (fieldId) *fieldId = field.isNull() ? 0 : field->id();
    }
    status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during get - matl_prop_value",
                              "DbAlert during get - matl_prop_value", DB_STS_MATL_PROP_VALUE_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return status;
}

int DbGetMatlPropValOrZero(int materialId, int propId, float* value) {
  const int status = DbGetMatlPropValByPropWord(materialId, propId, value, nullptr);
  // Turning the missing status into 0 is enough, because the called function has already set the
  // value to 0. Other failures are passed on.
  return status == DB_STS_MATL_PROP_VALUE_NOT_FOUND ? 0 : status;
}

int GetMatPropValKVS(int materialId, int propId, const float* v1, const float* v2, const float* v3, const float* v4,
                     const float* v5, int* found, float* value) {
  const int status = GetMatPropValC(materialId, propId, v1, v2, v3, v4, v5, found, value);
  // Only -1 raises a warning here; other statuses go back to the script without one.
  if (status == -1) WarnUser(status, "status!=0 for GetMatPropValC()", "GetMatPropValKVS");
  return status;
}

int DbFModifyMaterial(int id, const char* description, int categoryId, int linearityCode, int directionalityCode,
                      int materialType) {
  int status = 0;
  try {
    KdbRef<Material> material;
    KdbRef<MaterialLinearity> linearity;
    KdbRef<MaterialDirectionality> directionality;
    KdbResult r = Material::lookup(material, id);
    // The linearity and directionality rows are fetched before the material is touched, so an
    // unknown code leaves it unchanged. All three lookups share the material-not-found status.
    if (r.isOk()) r = MaterialLinearity::lookup(linearity, static_cast<std::int16_t>(linearityCode));
    if (r.isOk()) r = MaterialDirectionality::lookup(directionality, static_cast<std::int16_t>(directionalityCode));
    if (r.isOk()) {
      (void)material->set_description(description ? description : "");
      (void)material->set_materialCategoryId(categoryId);
      (void)material->set_materialLinearity(linearity);
      (void)material->set_materialDirectionality(directionality);
      (void)material->set_materialType(materialType);
      r = material.update();
    }
    status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during update - material table",
                              "DbAlert during update - material table", DB_STS_MATERIAL_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return status;
}

int DbModifyMaterialName(const char* oldName, const char* newName) {
  int status = 0;
  try {
    KdbRef<Material> material;
    KdbResult r = kdbLookupKey(material, Materialname(mmodName(oldName).c_str()), Db::m_current);
    if (r.isOk()) {
      KdbRef<Material> other;
      // The new name is cut before the comparison, so two names that differ only after character
      // 31 count as the same name.
      const std::string wanted = mmodName(newName);
      // Finding the material itself under the wanted name is allowed, so renaming it to its
      // present name is no conflict. Only a different material makes it a duplicate, and then
      // nothing is set.
      if (kdbLookupKey(other, Materialname(wanted.c_str()), Db::m_current).isOk() &&
          !DbHandleSameInstance(other, material))
        r = KdbResult(kdbDuplicate);
      else
        r = material->set_name(wanted.c_str());
      if (r.isOk()) r = material.update();
    }
    status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during DbModifyMaterialName", "DbAlert during DbModifyMaterialName",
                              DB_STS_MATERIAL_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return status;
}

int DbModifyConstModelsSpecified(int materialId, int modelId, const int* magicNumbers, int activeFlag) {
  int status = 0;
  try {
    KdbRef<Material> material;
    KdbResult r = Material::lookup(material, materialId);
    if (r.isOk()) {
      ConstitutiveModelsSpecifiedall key;
      r = key.setFieldRef(0, material);
      if (r.isOk()) r = key.setField(1, modelId);
      KdbIter<ConstitutiveModelsSpecified> it;
      // Two key fields are fixed, material and model, so every row of that pair is collected
      // whatever its other values.
      if (r.isOk()) r = ConstitutiveModelsSpecified::initIterator(it, key, 2);
      std::vector<KdbRef<ConstitutiveModelsSpecified>> rows;
      KdbRef<ConstitutiveModelsSpecified> row;
      while (r.isOk()) {
        r = it.next(row);
        if (r.isOk()) rows.push_back(row);
      }
      // The rows are gathered first and removed only after the iterator is emptied, so no row
      // disappears under a running walk.
      it.empty();
      for (auto& each : rows) (void)each.remove();
      // The walk ends with a missing result even when all went well, and a pair without rows ends
      // the same way. Both must read as success so that the new row can be inserted.
      if (mmodMissing(r)) r = KdbResult();
    }
    status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - constitutive_models_specified",
                              "DbAbort during select - constitutive_models_specified", DB_STS_CONST_MODEL_NOT_FOUND);
    // A missing material or a failed walk ends the call here, before the insert. From here on, r
    // and status describe the insert alone.
    if (status != 0) return status;
    KdbRef<ConstitutiveModelsSpecified> row;
    r = Material::lookup(material, materialId);
    // The row is created from its keys, then receives five magic numbers and the flag, and is
    // stored by update; magicNumbers must hold five values.
    if (r.isOk()) r = ConstitutiveModelsSpecified::insert(row, material, modelId);
    if (r.isOk()) {
      (void)row->set_magicNumber1(magicNumbers[0]);
      (void)row->set_magicNumber2(magicNumbers[1]);
      (void)row->set_magicNumber3(magicNumbers[2]);
      (void)row->set_magicNumber4(magicNumbers[3]);
      (void)row->set_magicNumber5(magicNumbers[4]);
      (void)row->set_activeFlag(static_cast<std::int16_t>(activeFlag));
      r = row.update();
    }
    status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during insert - constitutive_models_specified",
                              "DbAbort during insert - constitutive_models_specified", DB_STS_CONST_MODEL_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return status;
}

int DbFDeleteMatlConstModelDefn(int materialId, int modelId) {
  int status = 0;
  try {
    KdbRef<Material> material;
    KdbRef<MatlConstModel> row;
    KdbResult r = Material::lookup(material, materialId);
    if (r.isOk()) r = MatlConstModel::lookup(row, material, modelId);
    if (r.isOk()) r = row.remove();
    // The last argument is 0, so a missing material and a missing row both count as already
    // deleted.
    status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during delete - matl_const_model_defn",
                              "DbAlert during delete - matl_const_model_defn", 0);
  }
  DB_CATCH_RETURN_ZERO
  return status;
}

int DbFDeleteMaterialProps(int materialId, int propId) {
  // The value must be gone before the composites are derived again, or they would still be
  // computed with it. If the deletion reports a status, they are not recomputed.
  if (const int st = DbFDeleteMatlPropValue(materialId, propId)) return st;
  return DbMaterialUpdateComposites(materialId);
}

int DbFDeleteMaterial(const char* name) {
  KdbRef<Material> material;
  KdbResult r = kdbLookupKey(material, Materialname(mmodName(name).c_str()), Db::m_current);
  if (r.isOk()) {
    // The check comes before the first removal, so a material in use keeps all its rows.
    if (mmodInUse(material)) return DB_STS_MATERIAL_IN_USE;
    r = mpRemoveRowsOf<MatlConstModel, MatlConstModelm_cm>(material);
    // Halpin-Tsai and short-fibre data are looked up by the material alone, one row each, hence
    // the single-row helper. The other tables go through the helper for several rows.
    if (r.isOk()) r = mmodRemoveOne<HalpinTsai>(material);
    if (r.isOk()) r = mmodRemoveOne<ShortFiber>(material);
    if (r.isOk()) r = mpRemoveRowsOf<Laminate1, Laminate1material>(material);
    if (r.isOk()) r = mpRemoveRowsOf<MaterialPropValue, MaterialPropValuem_mp>(material);
    if (r.isOk()) r = mpRemoveRowsOf<ConstitutiveModelsSpecified, ConstitutiveModelsSpecifiedall>(material);
    if (r.isOk()) r = mpRemoveRowsOf<LaminateLayer1, LaminateLayer1m_li>(material);
    if (r.isOk()) r = mpRemoveRowsOf<MixComponent, MixComponentm_cS>(material);
    // The material goes last because every removal above finds its rows through this reference. It
    // is reached only if all of them succeeded.
    if (r.isOk()) r = material.remove();
  }
  return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during delete - material table",
                          "DbAlert during delete - material table", DB_STS_MATERIAL_NOT_FOUND);
}
