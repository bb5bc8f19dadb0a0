// Constitutive models of a material and laminate stacks.
#include "db/fa/mp/dbmatlmodel.h"

#include <cstring>

#include "db/fa/mp/dbmaterial.h"
#include "db/fem/node/dbnode.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

constexpr int mmStsTooMany = 13000093;
constexpr int mmStsNoLayers = 13000086;

// Status of an SQL code below 0 (-803 duplicate, others reported as abort);
// 0 otherwise.
int mmNegative(int sqlCode, const char* abortText) {
  if (sqlCode >= 0) return 0;
  return DB_ACCESS_STATUS(sqlCode, abortText, "", 0);
}

// Takes the row count of an opened walk (r: result of opening it) and drops
// the walk; not found counts as no rows.
template <class T>
int mmCountAndClose(KdbIter<T>& it, const KdbResult& r, int* count, const char* abortText) {
  if (r.isOk()) *count = it.getCount();
  it.empty();
  if (r == KdbResult(kdbNotFound)) return 0;
  return mmNegative(r.SQLCode(), abortText);
}

// Number of model-table rows with the id (for any analysis code).
int mmModelRows(int modelId, int* count) {
  *count = 0;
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

int mmLookupMaterial(KdbRef<Material>& m, int materialId) {
  KdbResult r = Material::lookup(m, materialId);
  if (r == KdbResult(kdbNotFound)) return DB_STS_MATERIAL_NOT_FOUND;
  if (const int st = mmNegative(r.SQLCode(), "DbAbort during select - material")) return st;
  return r.isOk() ? 0 : DB_STS_MATERIAL_NOT_FOUND;
}

// Removes every row of T whose first key field is the material.
template <class T, class Key>
KdbResult mmRemoveRows(const KdbRef<Material>& material) {
  KdbIter<T> it;
  Key key;
  KdbResult r = key.setFieldRef(0, material);
  if (r.isOk()) r = T::initIterator(it, key, 1);
  KdbRef<T> row;
  while (r.isOk()) {
    r = it.next(row);
    if (r.isOk()) r = row.remove();
  }
  it.empty();
  if (r == KdbResult(kdbNotFound) || r == KdbResult(kdbEndOfCursor)) return KdbResult();
  return r;
}

}  // namespace

int DbCreateMatlConstModelDefn(int materialId, const int* modelIds, int n) {
  KdbRef<Material> material;
  if (const int st = mmLookupMaterial(material, materialId)) return st;
  for (int i = 0; i < n; ++i) {
    int defined = 0;
    if (const int st = mmModelRows(modelIds[i], &defined)) return st;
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

int DbGetMatlConstModelDefnCount(int materialId, int* count) {
  *count = 0;
  KdbRef<Material> material;
  if (!Material::lookup(material, materialId).isOk()) return 0;
  KdbIter<MatlConstModel> it;
  const KdbResult r = mmOpenDefns(it, material);
  return mmCountAndClose(it, r, count, "DbAbort during select - matl_const_model_defn");
}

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
  int k = 0;
  while ((r = it.next(row)).isOk()) modelIds[k++] = row->constitutiveModelId();
  it.empty();
  return mmNegative(r.SQLCode(), "DbAbort during fetch cursor");
}

int DbCreateConstitutiveModelsSpecified(int materialId, int modelId, const int values[5], short active) {
  KdbRef<Material> material;
  if (const int st = mmLookupMaterial(material, materialId)) return st;
  int defined = 0;
  if (const int st = mmModelRows(modelId, &defined)) return st;
  if (defined == 0) return DB_STS_CONST_MODEL_UNDEFINED;
  KdbRef<ConstitutiveModelsSpecified> row;
  KdbResult r = ConstitutiveModelsSpecified::insert(row, material, modelId);
  if (r.isOk()) r = row->set_magicNumber1(values[0]);
  if (r.isOk()) r = row->set_magicNumber2(values[1]);
  if (r.isOk()) r = row->set_magicNumber3(values[2]);
  if (r.isOk()) r = row->set_magicNumber4(values[3]);
  if (r.isOk()) r = row->set_magicNumber5(values[4]);
  if (r.isOk()) r = row->set_activeFlag(active);
  if (r.isOk()) r = row.update();
  return mmNegative(r.SQLCode(), "DbAbort during insert - constitutive_models_specified");
}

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
  if (r == KdbResult(kdbNotFound)) return DB_STS_CONST_MODEL_UNDEFINED;
  return mmNegative(r.SQLCode(), "DbAbort during select - constitutive_models_specified");
}

int DbGetCompLamIdsById(int materialId, int count, char* name, int* layers, int* componentIds, float* thicknesses,
                        float* orientations, int* convention, float* offset, int* offsetFlag) {
  KdbRef<Material> material;
  KdbResult r = Material::lookup(material, materialId);
  if (!r.isOk()) return r == KdbResult(kdbNotFound) ? DB_STS_MATERIAL_NOT_FOUND : r.value();
  KdbRef<Laminate1> lam;
  r = Laminate1::lookup(lam, material);
  if (r == KdbResult(kdbNotFound)) return DB_STS_MATERIAL_NOT_FOUND;
  if (!r.isOk()) return mmNegative(r.SQLCode(), "DbAbort during lookup - laminate, material");
  if (convention) *convention = lam->convention();
  if (offset) *offset = DbDoubleToFloat(lam->offset());
  if (offsetFlag) *offsetFlag = lam->offsetFlag();

  KdbIter<LaminateLayer1> it;
  LaminateLayer1m_li key;
  r = key.setFieldRef(0, material);
  if (r.isOk()) r = LaminateLayer1::initIterator(it, key, 1);
  KdbRef<LaminateLayer1> layer;
  int i = 0;
  bool more = false;
  while (r.isOk()) {
    r = it.next(layer);
    if (!r.isOk()) break;
    if (i >= count) {
      more = true;
      break;
    }
    KdbRef<Material> component = layer->componentMaterial();
    if (componentIds) componentIds[i] = component.isNull() ? 0 : component->id();
    if (thicknesses) thicknesses[i] = DbDoubleToFloat(layer->thickness());
    if (orientations) orientations[i] = DbDoubleToFloat(layer->orientation());
    ++i;
  }
  it.empty();
  if (r.SQLCode() < 0) return mmNegative(r.SQLCode(), "DbAbort during LaminateLayer1 iterator.next");
  if (layers) *layers = i;
  if (more) return mmStsTooMany;
  if (i == 0) return mmStsNoLayers;
  if (name) {
    std::strncpy(name, material->name().c_str(), 31);
    name[31] = '\0';
  }
  return 0;
}

int DbSetCompLamById(int materialId, int count, const int* componentIds, const float* thicknesses,
                     const float* orientations, int convention, double offset, int offsetFlag) {
  KdbRef<Material> material;
  if (!Material::lookup(material, materialId).isOk()) return DB_STS_MATERIAL_NOT_FOUND;
  KdbResult r = mmRemoveRows<Laminate1, Laminate1material>(material);
  if (r.SQLCode() < 0) {
    (void)dbUndo();
    return mmNegative(r.SQLCode(), "DbAbort during delete - laminate");
  }
  KdbRef<Laminate1> lam;
  r = Laminate1::insert(lam, material);
  if (r.isOk()) {
    (void)lam->set_convention(convention);
    (void)lam->set_offset(offset);
    (void)lam->set_offsetFlag(static_cast<short>(offsetFlag));
    r = lam.update();
  }
  if (r.SQLCode() < 0) {
    (void)dbUndo();
    return mmNegative(r.SQLCode(), "DbAbort during insert - laminate");
  }
  r = mmRemoveRows<LaminateLayer1, LaminateLayer1m_li>(material);
  if (r.SQLCode() < 0) {
    (void)dbUndo();
    return mmNegative(r.SQLCode(), "DbAbort during delete - laminate_layer");
  }
  for (int i = 0; i < count; ++i) {
    KdbRef<Material> component;
    r = componentIds ? Material::lookup(component, componentIds[i]) : KdbResult(kdbNotFound);
    if (r.isOk()) {
      KdbRef<LaminateLayer1> layer;
      r = LaminateLayer1::insert(layer, material, i + 1);
      if (r.isOk()) r = layer->set_gPlyId(-(i + 1));
      if (r.isOk()) r = layer->set_componentMaterial(component);
      if (r.isOk()) r = layer->set_thickness(thicknesses ? thicknesses[i] : 0.0);
      if (r.isOk()) r = layer->set_orientation(orientations ? orientations[i] : 0.0);
      if (r.isOk()) r = layer.update();
    }
    if (r.SQLCode() < 0) {
      (void)dbUndo();
      return mmNegative(r.SQLCode(), "DbAbort during insert - laminate_layers");
    }
  }
  return 0;
}
