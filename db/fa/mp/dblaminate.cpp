// Laminate composites and their layers.
#include "db/fa/mp/dblaminate.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "db/fa/mp/dbmaterial.h"
#include "db/fa/mp/mprows.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"

namespace {

// lamToFloat passes these two codes to getFPValueLocal to say which limit was crossed; any other
// code is handled there as a misuse.
constexpr int lamOverflow = -99;
constexpr int lamUnderflow = -999;

// Status of an SQL code below 0 with the step's abort text; 0 otherwise.
int lamNegative(int sqlCode, const char* abortText) {
  // Not found is not negative and so passes as 0 here; callers that care about a missing row must
  // test for it themselves.
  if (sqlCode >= 0) return 0;
  return DB_ACCESS_STATUS(sqlCode, abortText, abortText, 0);
}

// The same after undoing the open unit of work (writers).
int lamUndoNegative(int sqlCode, const char* abortText) {
  if (sqlCode >= 0) return 0;
  (void)dbUndo();
  // The code was taken before the undo, so the status describes the step that failed and not the
  // undo.
  return lamNegative(sqlCode, abortText);
}

// The float-range check of one stored value.
float lamToFloat(double value, const char* label, int index, const KdbRef<LaminateLayer1>* layer) {
  const double magnitude = std::fabs(value);
  // Converting a double beyond the float range is undefined in C++, so such values never reach the
  // plain cast below.
  if (magnitude > FLT_MAX) return getFPValueLocal(lamOverflow, index, label, value, layer);
  // Zero is exact in a float and is left out of the test. A NaN fails both comparisons and goes
  // through the cast.
  if (magnitude > 0.0 && magnitude < FLT_MIN) return getFPValueLocal(lamUnderflow, index, label, value, layer);
  return static_cast<float>(value);
}

// Blank-padded 32-byte name field without terminator.
void lamPutName(char* field, const KdbString& name) {
  // The blanks go in first so that a short name is padded: a 5-character name is followed by 27
  // blanks. A name of 32 or more characters fills the field completely.
  std::memset(field, ' ', 32);
  std::memcpy(field, name.c_str(), std::min<std::size_t>(name.length(), 32));
}

// The name in a caller's 32-byte field: its first 31 bytes up to a NUL,
// trailing blanks dropped.
std::string lamTakeName(const char* field) {
  // Only trailing blanks go, so "PLY A   " gives "PLY A". A field of blanks alone gives an empty
  // name.
  std::size_t n = 0;
  while (n < 31 && field[n] != '\0') ++n;
  while (n > 0 && field[n - 1] == ' ') --n;
  return std::string(field, n);
}

// Reader outputs in one precision.
template <class Real>
struct LamOut {
  // The arrays belong to the caller and any pointer may be null, in which case lamRead skips that
  // value. A given array needs room for count entries.
  int* componentIds;
  // Takes 32 bytes per layer, with layer i starting at byte 32 * i.
  char* componentNames;
  Real* thicknesses;
  Real* orientations;
  int* globalPlyIds;
};

// The choice is made at compile time: float readers get the range check and its warnings, double
// readers get the stored value unchanged.
template <class Real>
Real lamReal(double value, const char* label, int index, const KdbRef<LaminateLayer1>& layer) {
  if constexpr (std::is_same_v<Real, float>)
    return lamToFloat(value, label, index, &layer);
  else
    return value;
}

// Reads the laminate row first, then up to count layers into the arrays that were asked for.
// Outputs are filled as the read goes on, so a failing status can come with some of them already
// written.
template <class Real>
int lamRead(const KdbRef<Material>& material, int count, int* layers, const LamOut<Real>& out, int* convention,
            double* offset, int* offsetFlag) {
  KdbRef<Laminate1> lam;
  KdbResult r = Laminate1::lookup(lam, material);
  if (r.isOk()) {
    if (convention) *convention = lam->convention();
    if (offset) *offset = lam->offset();
    if (offsetFlag) *offsetFlag = lam->offsetFlag();
  } else if (r != KdbResult(kdbNotFound) && r != KdbResult(kdbEndOfCursor)) {
    // Errors other than a missing row go back as the raw database value, without setting
    // DbLastSqlCode.
    return r.value();
  }
  DbLastSqlCode = r.SQLCode();
  // The material itself exists at this point; a material without a laminate row is reported with
  // the same status as a missing material.
  if (r.SQLCode() == DB_SQL_NOT_FOUND || r == KdbResult(kdbEndOfCursor)) return DB_STS_MATERIAL_NOT_FOUND;
  if (const int st = lamNegative(r.SQLCode(), "DbAbort during lookup - laminate, material")) return st;

  KdbIter<LaminateLayer1> it;
  LaminateLayer1m_li key;
  r = key.setFieldRef(0, material);
  // Only the material is set in the key, so the iterator covers all layers. lamLayerOrientation
  // also sets the second field to reach a single one.
  if (r.isOk()) r = LaminateLayer1::initIterator(it, key, 1);
  if (const int st = lamNegative(r.SQLCode(), "DbAbort during open LaminateLayer1 iterator")) return st;
  int i = 0;
  KdbRef<LaminateLayer1> layer;
  for (; i < count; ++i) {
    r = it.next(layer);
    DbLastSqlCode = r.SQLCode();
    if (r.isOk()) {
      if (out.componentIds || out.componentNames) {
        const KdbRef<Material> component = layer->componentMaterial();
        // A layer without a component reads as id 0 and, in the next statement, as a name of 32
        // blanks.
        if (out.componentIds) out.componentIds[i] = component.isNull() ? 0 : component->id();
        if (out.componentNames) lamPutName(out.componentNames + 32 * i, component.isNull() ? "" : component->name());
      }
      if (out.thicknesses) out.thicknesses[i] = lamReal<Real>(layer->thickness(), "thicknesses", i, layer);
      if (out.orientations) out.orientations[i] = lamReal<Real>(layer->orientation(), "orientations", i, layer);
      // Layers written without usable global ply ids hold a negative number, which readers see as
      // 0: a stored -3 becomes 0, a stored 12 stays 12.
      if (out.globalPlyIds) out.globalPlyIds[i] = std::max(layer->gPlyId(), 0);
      continue;
    }
    if (const int st = lamNegative(r.SQLCode(), "DbAbort during LaminateLayer1 iterator.next")) return st;
    // Running out of rows before count is a normal end. With count 10 and 4 layers, layers becomes
    // 4, the status is 0 and entries 4 to 9 keep their old contents.
    if (layers) *layers = i;
    return 0;
  }
  // All count entries are filled, so one more fetch tells whether the laminate has further layers.
  // This is done only for callers that ask for component ids. With count 2 and 3 layers, the first
  // two entries are filled, the too-many status returns and layers is not set.
  if (out.componentIds && DbLastSqlCode == 0) {
    r = it.next(layer);
    DbLastSqlCode = r.SQLCode();
    if (const int st = lamNegative(r.SQLCode(), "DbAbort during fetch")) return st;
    if (r.isOk()) return DB_STS_LAMINATE_TOO_MANY_LAYERS;
  }
  if (layers) *layers = i;
  // The loop has run to count here, so i is 0 only when count was 0 or less.
  return i == 0 ? DB_STS_LAMINATE_NO_LAYERS : 0;
}

// Replaces the laminate row and all layers of the material. Old rows are removed before the new
// ones go in, and a negative code at any checked step undoes the open unit of work, including
// changes the caller made in it earlier. Nothing is committed here; that is left to the caller.
// Names take precedence over component ids when both are given.
template <class Real>
int lamWrite(const KdbRef<Material>& material, int count, const int* componentIds, const char* componentNames,
             const Real* thicknesses, const Real* orientations, int convention, double offset, int offsetFlag,
             const int* globalPlyIds) {
  KdbResult r = mpRemoveRowsOf<Laminate1, Laminate1material>(material);
  if (const int st = lamUndoNegative(r.SQLCode(), "DbAbort during delete - laminate")) return st;
  KdbRef<Laminate1> lam;
  r = Laminate1::insert(lam, material);
  if (r.isOk()) {
    (void)lam->set_convention(convention);
    (void)lam->set_offset(offset);
    (void)lam->set_offsetFlag(static_cast<short>(offsetFlag));
    (void)lam.update();
  }
  if (const int st = lamUndoNegative(r.SQLCode(), "DbAbort during insert - laminate")) return st;
  r = mpRemoveRowsOf<LaminateLayer1, LaminateLayer1m_li>(material);
  if (const int st = lamUndoNegative(r.SQLCode(), "DbAbort during delete - laminate_layer")) return st;

  // The caller's ply ids are used all together or not at all. For 4, 5, 5 the duplicate rejects
  // the set, and the layers get -1, -2, -3.
  const bool ownPlyIds = DbGlobalPlyIdsValid(count, globalPlyIds) == 1;
  for (int i = 0; i < count; ++i) {
    KdbRef<Material> component;
    if (componentNames) {
      // Every nonzero lookup status is folded into not found, because the rest of the loop works
      // with a KdbResult.
      r = KdbResult(DbMaterialLookupByName(component, lamTakeName(componentNames + 32 * i).c_str()) == 0 ? kdbOk
                                                                                                         : kdbNotFound);
    } else if (componentIds) {
      r = Material::lookup(component, componentIds[i]);
    } else {
      // With neither names nor ids the layer is stored without a component, so this case has to
      // count as success.
      r = KdbResult();
    }
    if (r.isOk()) {
      KdbRef<LaminateLayer1> layer;
      // Layer ids start at 1 while the arrays start at 0: entry 0 becomes layer 1.
      r = LaminateLayer1::insert(layer, material, i + 1);
      // The negated layer id differs from layer to layer and cannot be mistaken for a caller's id,
      // since those are at least 1. Entry 2 without its own id gets -3.
      if (r.isOk()) r = layer->set_gPlyId(ownPlyIds ? globalPlyIds[i] : -(i + 1));
      if (r.isOk()) {
        // The reference is null when the caller gave neither names nor ids.
        if (!component.isNull()) (void)layer->set_componentMaterial(component);
        (void)layer->set_thickness(thicknesses ? static_cast<double>(thicknesses[i]) : 0.0);
        (void)layer->set_orientation(orientations ? static_cast<double>(orientations[i]) : 0.0);
        // Only the by-name writers set both field references to null explicitly.
        if (componentNames) {
          (void)layer->set_thicknessField_null();
          (void)layer->set_orientationField_null();
        }
        // The update comes after all setters so that it takes in every value set above.
        r = layer.update();
      }
    }
    // A negative code at layer i also takes back the laminate row and the layers inserted before
    // it.
    if (const int st = lamUndoNegative(r.SQLCode(), "DbAbort during insert - laminate_layers")) return st;
  }
  return 0;
}

// Used by the writers by id. Any failed lookup, not just a missing row, becomes the
// material-not-found status, whereas the readers pass on the status of DbMaterialLookupById.
int lamMaterialById(KdbRef<Material>& material, int materialId) {
  return Material::lookup(material, materialId).isOk() ? 0 : DB_STS_MATERIAL_NOT_FOUND;
}

// The by-name counterpart, again with one status for every failure.
int lamMaterialByName(KdbRef<Material>& material, const char* name) {
  return DbMaterialLookupByName(material, name) == 0 ? 0 : DB_STS_MATERIAL_NOT_FOUND;
}

// Unlike the component name fields, this name is terminated and not padded. It is cut to 31
// characters, so a buffer of 32 bytes is enough. A null buffer is skipped.
void lamCopyMaterialName(char* out, const KdbRef<Material>& material) {
  if (!out) return;
  const KdbString name = material->name();
  const std::size_t n = std::min<std::size_t>(name.length(), 31);
  std::memcpy(out, name.c_str(), n);
  out[n] = '\0';
}

// Single-precision offset output of the readers.
void lamPutOffset(float* out, double offset) {
  // The range check and its warning run even when the caller did not ask for the offset.
  float value = 0.0f;
  (void)getFPOffsetLocal(offset, &value);
  if (out) *out = value;
}

// Orientation of one layer found by (material, id) through key K.
template <class K>
int lamLayerOrientation(int materialId, int id, double* orientation) {
  KdbRef<Material> material;
  // The lookup status goes back unchanged, so a missing material can be told from a missing layer.
  if (const int st = DbMaterialLookupById(material, materialId)) return st;
  K key;
  KdbResult r = key.setFieldRef(0, material);
  if (r.isOk()) r = key.setField(1, id);
  KdbIter<LaminateLayer1> it;
  // Both key fields take part, the material and the id, so only layers with that id match; the
  // first one fetched is used.
  if (r.isOk()) r = LaminateLayer1::initIterator(it, key, 2);
  KdbRef<LaminateLayer1> layer;
  if (r.isOk()) r = it.next(layer);
  it.empty();
  if (r.isOk()) {
    if (orientation) *orientation = layer->orientation();
    return 0;
  }
  // A missing layer leaves the orientation output unchanged, as does any other failure.
  if (r == KdbResult(kdbNotFound) || r == KdbResult(kdbEndOfCursor)) return DB_STS_LAMINATE_LAYER_NOT_FOUND;
  return r.value();
}

}  // namespace

// Prints a warning and returns the float to use in place of a value outside the float range. It is
// reached from lamToFloat with one of the two codes; the layer pointer is null for values that
// belong to no layer, such as the offset.
float getFPValueLocal(int code, int index, const char* label, double value, const KdbRef<LaminateLayer1>* layer) {
  if (code != lamOverflow && code != lamUnderflow) {
    std::cout << "Database logic error(db/fa/mp): getFPValueLocal function was used incorrectly." << std::endl;
    // With an unknown code the value may still be too large for a defined cast, so it becomes an
    // infinity of the same sign.
    if (std::fabs(value) > FLT_MAX) return std::copysign(std::numeric_limits<float>::infinity(), value);
    return static_cast<float>(value);
  }
  std::cout << "DbGetCompLamLocal Warning: " << (label ? label : "");
  // The index is zero-based and is printed only when it is not 0, so a warning for the first layer
  // carries no index.
  if (index != 0) std::cout << "[" << index << "]";
  if (layer && !layer->isNull()) {
    const KdbRef<Material> m = (*layer)->material();
    std::cout << ", for LaminateLayer1 with Material id = " << (m.isNull() ? 0 : m->id()) << std::endl;
  }
  std::cout << " is out of float range, value = " << value;
  float result;
  if (code == lamOverflow) {
    // Overflow is clamped with its sign kept: 1e39 gives FLT_MAX and -1e39 gives -FLT_MAX.
    result = value >= 0.0 ? FLT_MAX : -FLT_MAX;
    std::cout << " : overflow, using max (positive or negative) float value = " << result << std::endl;
  } else {
    // A value this small is still convertible: 1e-40 becomes a subnormal float, while 1e-50 rounds
    // to 0.
    result = static_cast<float>(value);
    std::cout << " : underflow, using " << result << std::endl;
  }
  std::cout << "Database may be corrupted!" << std::endl;
  return result;
}

// Runs the range check with no layer attached. The return value is 0 in all cases, which is why
// callers discard it; a value out of range shows only in the printed warning.
int getFPOffsetLocal(double value, float* result) {
  const float v = lamToFloat(value, "offset", 0, nullptr);
  if (result) *result = v;
  return 0;
}

// Returns 1 when every id is at least 1 and none repeats. The order is free and gaps are allowed:
// 7, 1, 3 is valid, while 0, 1 and 1, 2, 2 are not. An empty or null list gives 0, which makes
// lamWrite number the layers itself.
int DbGlobalPlyIdsValid(int count, const int* globalPlyIds) {
  if (count <= 0 || !globalPlyIds) return 0;
  // Works on a copy because sorting the caller's array would break its match with the layers.
  std::vector<int> ids(globalPlyIds, globalPlyIds + count);
  if (*std::min_element(ids.begin(), ids.end()) < 1) return 0;
  std::sort(ids.begin(), ids.end());
  // After sorting, equal ids stand next to each other, so comparing neighbours finds every
  // duplicate.
  return std::adjacent_find(ids.begin(), ids.end()) == ids.end() ? 1 : 0;
}

int DbGetCompLamLocalDbl(const KdbRef<Material>& material, int count, int* layers, int* componentIds,
                         char* componentNames, double* thicknesses, double* orientations, int* convention,
                         double* offset, int* offsetFlag, int* globalPlyIds) {
  // The initializer is positional. Thicknesses and orientations have the same type, so swapping
  // them would still compile.
  const LamOut<double> out{componentIds, componentNames, thicknesses, orientations, globalPlyIds};
  return lamRead(material, count, layers, out, convention, offset, offsetFlag);
}

int DbGetCompLamLocal(const KdbRef<Material>& material, int count, int* layers, int* componentIds, char* componentNames,
                      float* thicknesses, float* orientations, int* convention, double* offset, int* offsetFlag,
                      int* globalPlyIds) {
  const LamOut<float> out{componentIds, componentNames, thicknesses, orientations, globalPlyIds};
  // Starts at 0 so that a read failing before the laminate row is reached gives a defined offset.
  double stored = 0.0;
  const int st = lamRead(material, count, layers, out, convention, &stored, offsetFlag);
  // Rounded to single precision; a value beyond its range stays as stored so
  // that the float-range check of the readers sees it.
  if (offset) *offset = std::fabs(stored) <= FLT_MAX ? static_cast<double>(static_cast<float>(stored)) : stored;
  return st;
}

// Passing null for the names makes lamRead return ids only, and asking for ids turns on its check
// for further layers. The material name is copied only when the whole read succeeds.
int DbGetCompLamByIdDbl(int materialId, int count, char* name, int* layers, int* componentIds, double* thicknesses,
                        double* orientations, int* convention, double* offset, int* offsetFlag, int* globalPlyIds) {
  KdbRef<Material> material;
  if (const int st = DbMaterialLookupById(material, materialId)) return st;
  const int st = DbGetCompLamLocalDbl(material, count, layers, componentIds, nullptr, thicknesses, orientations,
                                      convention, offset, offsetFlag, globalPlyIds);
  if (st == 0) lamCopyMaterialName(name, material);
  return st;
}

int DbGetCompLamById(int materialId, int count, char* name, int* layers, int* componentIds, float* thicknesses,
                     float* orientations, int* convention, float* offset, int* offsetFlag, int* globalPlyIds) {
  KdbRef<Material> material;
  if (const int st = DbMaterialLookupById(material, materialId)) return st;
  double off = 0.0;
  const int st = DbGetCompLamLocal(material, count, layers, componentIds, nullptr, thicknesses, orientations,
                                   convention, &off, offsetFlag, globalPlyIds);
  // The offset is written before the status is looked at, so after a failed layer read it holds
  // the stored offset, or 0 if the laminate row was not read. The name is written only on success.
  lamPutOffset(offset, off);
  if (st == 0) lamCopyMaterialName(name, material);
  return st;
}

// The same read without global ply ids.
int DbGetCompLamIdsById(int materialId, int count, char* name, int* layers, int* componentIds, float* thicknesses,
                        float* orientations, int* convention, float* offset, int* offsetFlag) {
  return DbGetCompLamById(materialId, count, name, layers, componentIds, thicknesses, orientations, convention, offset,
                          offsetFlag, nullptr);
}

int DbGetCompLamIdsByName(const char* materialName, int count, int* materialId, int* layers, int* componentIds,
                          float* thicknesses, float* orientations, int* convention, float* offset, int* offsetFlag) {
  KdbRef<Material> material;
  if (const int st = DbMaterialLookupByName(material, materialName)) return st;
  double off = 0.0;
  const int st = DbGetCompLamLocal(material, count, layers, componentIds, nullptr, thicknesses, orientations,
                                   convention, &off, offsetFlag, nullptr);
  lamPutOffset(offset, off);
  // The id is delivered only on success and otherwise keeps the caller's value.
  if (st == 0 && materialId) *materialId = material->id();
  return st;
}

int DbGetCompLamIdsByNameDbl(const char* materialName, int count, int* materialId, int* layers, int* componentIds,
                             double* thicknesses, double* orientations, int* convention, double* offset,
                             int* offsetFlag, int* globalPlyIds) {
  KdbRef<Material> material;
  if (const int st = DbMaterialLookupByName(material, materialName)) return st;
  // The offset goes directly to the caller's double, so neither rounding nor a range check
  // applies.
  const int st = DbGetCompLamLocalDbl(material, count, layers, componentIds, nullptr, thicknesses, orientations,
                                      convention, offset, offsetFlag, globalPlyIds);
  if (st == 0 && materialId) *materialId = material->id();
  return st;
}

int DbGetLaminateByName(const char* materialName, int count, char* componentNames, float* thicknesses,
                        float* orientations, int* convention, float* offset, int* offsetFlag) {
  return DbGetCompLamByName(materialName, count, componentNames, thicknesses, orientations, convention, offset,
                            offsetFlag, nullptr);
}

// No component ids are requested, so lamRead does not look for further layers: with count 2 and 3
// layers, the first two return with status 0. The number of layers read is not reported either.
int DbGetCompLamByNameDbl(const char* materialName, int count, char* componentNames, double* thicknesses,
                          double* orientations, int* convention, double* offset, int* offsetFlag, int* globalPlyIds) {
  KdbRef<Material> material;
  if (const int st = DbMaterialLookupByName(material, materialName)) return st;
  return DbGetCompLamLocalDbl(material, count, nullptr, nullptr, componentNames, thicknesses, orientations, convention,
                              offset, offsetFlag, globalPlyIds);
}

int DbGetCompLamByName(const char* materialName, int count, char* componentNames, float* thicknesses,
                       float* orientations, int* convention, float* offset, int* offsetFlag, int* globalPlyIds) {
  KdbRef<Material> material;
  if (const int st = DbMaterialLookupByName(material, materialName)) return st;
  double off = 0.0;
  const int st = DbGetCompLamLocal(material, count, nullptr, nullptr, componentNames, thicknesses, orientations,
                                   convention, &off, offsetFlag, globalPlyIds);
  // Written for a failed read too, as in DbGetCompLamById.
  lamPutOffset(offset, off);
  return st;
}

// The float arrays are widened to double inside lamWrite, which changes no value.
int DbSetCompLamLocal(const KdbRef<Material>& material, int count, const int* componentIds, const char* componentNames,
                      const float* thicknesses, const float* orientations, int convention, double offset,
                      int offsetFlag, const int* globalPlyIds) {
  return lamWrite(material, count, componentIds, componentNames, thicknesses, orientations, convention, offset,
                  offsetFlag, globalPlyIds);
}

int DbSetCompLamLocalDbl(const KdbRef<Material>& material, int count, const int* componentIds,
                         const char* componentNames, const double* thicknesses, const double* orientations,
                         int convention, double offset, int offsetFlag, const int* globalPlyIds) {
  return lamWrite(material, count, componentIds, componentNames, thicknesses, orientations, convention, offset,
                  offsetFlag, globalPlyIds);
}

int DbSetCompLamById(int materialId, int count, const int* componentIds, const float* thicknesses,
                     const float* orientations, int convention, double offset, int offsetFlag) {
  KdbRef<Material> material;
  // A missing material returns before lamWrite starts, so the existing rows and the caller's open
  // unit of work stay as they were.
  if (const int st = lamMaterialById(material, materialId)) return st;
  // Null ply ids make lamWrite number the layers -1, -2, -3 and so on.
  return DbSetCompLamLocal(material, count, componentIds, nullptr, thicknesses, orientations, convention, offset,
                           offsetFlag, nullptr);
}

// Takes the offset as a float; widening it to double is exact.
int DbSetCompLamByIdF(int materialId, int count, const int* componentIds, const float* thicknesses,
                      const float* orientations, int convention, float offset, int offsetFlag) {
  return DbSetCompLamById(materialId, count, componentIds, thicknesses, orientations, convention, offset, offsetFlag);
}

// Adds the caller's global ply ids, which must pass DbGlobalPlyIdsValid as a set to be stored.
int DbSetCompLamByIdEx(int materialId, int count, const int* componentIds, const float* thicknesses,
                       const float* orientations, int convention, float offset, int offsetFlag,
                       const int* globalPlyIds) {
  KdbRef<Material> material;
  if (const int st = lamMaterialById(material, materialId)) return st;
  return DbSetCompLamLocal(material, count, componentIds, nullptr, thicknesses, orientations, convention, offset,
                           offsetFlag, globalPlyIds);
}

int DbSetCompLamByIdDbl(int materialId, int count, const int* componentIds, const double* thicknesses,
                        const double* orientations, int convention, double offset, int offsetFlag,
                        const int* globalPlyIds) {
  KdbRef<Material> material;
  if (const int st = lamMaterialById(material, materialId)) return st;
  return DbSetCompLamLocalDbl(material, count, componentIds, nullptr, thicknesses, orientations, convention, offset,
                              offsetFlag, globalPlyIds);
}

// Forwards with null ply ids, so the stored numbers are the negative ones.
int DbSetCompLamByName(const char* materialName, int count, const char* componentNames, const float* thicknesses,
                       const float* orientations, int convention, float offset, int offsetFlag) {
  return DbSetCompLamByNameEx(materialName, count, componentNames, thicknesses, orientations, convention, offset,
                              offsetFlag, nullptr);
}

// Each component name is read from its own 32-byte slot through lamTakeName, so blank-padded and
// NUL-terminated names both work.
int DbSetCompLamByNameEx(const char* materialName, int count, const char* componentNames, const float* thicknesses,
                         const float* orientations, int convention, float offset, int offsetFlag,
                         const int* globalPlyIds) {
  KdbRef<Material> material;
  if (const int st = lamMaterialByName(material, materialName)) return st;
  return DbSetCompLamLocal(material, count, nullptr, componentNames, thicknesses, orientations, convention, offset,
                           offsetFlag, globalPlyIds);
}

int DbSetCompLamByNameDbl(const char* materialName, int count, const char* componentNames, const double* thicknesses,
                          const double* orientations, int convention, double offset, int offsetFlag,
                          const int* globalPlyIds) {
  KdbRef<Material> material;
  if (const int st = lamMaterialByName(material, materialName)) return st;
  return DbSetCompLamLocalDbl(material, count, nullptr, componentNames, thicknesses, orientations, convention, offset,
                              offsetFlag, globalPlyIds);
}

// The key type selects the search: this one finds the layer by its layer id within the material.
int DbGetLaminateLayerByIndex(int materialId, int layerId, double* orientation) {
  return lamLayerOrientation<LaminateLayer1m_li>(materialId, layerId, orientation);
}

// Searches the stored ply number. Layers numbered by lamWrite itself hold negative values, so 3
// does not find a layer stored with -3.
int DbGetLaminateLayerByGlobalIndex(int materialId, int globalPlyId, double* orientation) {
  return lamLayerOrientation<LaminateLayer1m_gi>(materialId, globalPlyId, orientation);
}

int DbGetLamLyrOrientByLyrId(int materialId, int layerId, float* orientation) {
  double value = 0.0;
  const int st = DbGetLaminateLayerByIndex(materialId, layerId, &value);
  // The float is written only on success, after the range check; a null output is accepted.
  if (st == 0) (void)getFPOffsetLocal(value, orientation);
  return st;
}

int DbGetLamLyrOrientByGPlyId(int materialId, int globalPlyId, float* orientation) {
  double value = 0.0;
  const int st = DbGetLaminateLayerByGlobalIndex(materialId, globalPlyId, &value);
  if (st == 0) (void)getFPOffsetLocal(value, orientation);
  return st;
}

// Adds one layer and leaves the laminate row and the other layers alone. It does not undo on
// failure, so a caller that gets a nonzero status must decide what happens to the open unit of
// work.
int DbCreateLaminateLayer(int materialId, int componentId, double thickness, int thicknessFieldId, double orientation,
                          int orientationFieldId, int layerId, int globalPlyId) {
  KdbRef<Material> material;
  KdbResult r = Material::lookup(material, materialId);
  if (r == KdbResult(kdbNotFound)) return DB_STS_MATERIAL_NOT_FOUND;
  if (!r.isOk()) return r.value();
  KdbRef<LaminateLayer1> layer;
  r = LaminateLayer1::insert(layer, material, layerId);
  // Follows the numbering of lamWrite, using the negated layer id when no positive ply id is
  // given. This function does not compare the id with those of other layers.
  if (r.isOk()) r = layer->set_gPlyId(globalPlyId > 0 ? globalPlyId : -layerId);
  if (!r.isOk()) return r.value();
  KdbRef<Material> component;
  // An unknown component is tolerated and the layer is stored without one; other lookup errors
  // stop the work.
  r = Material::lookup(component, componentId);
  if (r.isOk())
    r = layer->set_componentMaterial(component);
  else if (r == KdbResult(kdbNotFound))
    r = KdbResult();
  if (r.isOk()) r = layer->set_thickness(thickness);
  // A field id of 0 or less means no field. A positive id must exist: a failed lookup skips all
  // later steps, including the update, and its result is returned.
  if (r.isOk() && thicknessFieldId > 0) {
    KdbRef<Field> field;
    r = Field::lookup(field, thicknessFieldId);
    if (r.isOk()) r = layer->set_thicknessField(field);
  }
  if (r.isOk()) r = layer->set_orientation(orientation);
  if (r.isOk() && orientationFieldId > 0) {
    KdbRef<Field> field;
    r = Field::lookup(field, orientationFieldId);
    if (r.isOk()) r = layer->set_orientationField(field);
  }
  // Reached with success only if every setter and lookup above succeeded.
  if (r.isOk()) r = layer.update();
  return r.isOk() ? 0 : r.value();
}

int DbFCountLaminateLayers(int materialId, int* count) {
  KdbRef<Material> material;
  KdbResult r = Material::lookup(material, materialId);
  KdbIter<LaminateLayer1> it;
  if (r.isOk()) {
    LaminateLayer1m_li key;
    r = key.setFieldRef(0, material);
    if (r.isOk()) r = LaminateLayer1::initIterator(it, key, 1);
    // The count comes from the iterator without fetching rows. If setting up the key or the
    // iterator fails, count is not written here.
    if (r.isOk()) *count = it.getCount();
    it.empty();
  }
  // A missing material counts as 0 layers with status 0.
  if (r == KdbResult(kdbNotFound) || r.SQLCode() == DB_SQL_NOT_FOUND) {
    *count = 0;
    // Lets a caller tell a missing material from one without layers, since count and status do not
    // show it.
    DbLastSqlCode = DB_SQL_NOT_FOUND;
    return 0;
  }
  return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during count - laminate_layer", "DbAlert during count - laminate_layer",
                          DB_ACCESS_NOT_FOUND_ALERTS);
}
