// Material lookup, laminate creation and range checks.
#include "db/fa/region/matlookup.h"

#include <cmath>
#include <cstdint>

namespace {

// Finds material records, creates a laminate record for a material and tests whether doubles fit
// single precision. Laminate creation goes through the material lookup first, so a missing
// material ends it before anything is inserted. Engine results and thrown exceptions both come
// back as plain status values.
constexpr int kMatMissing = 13000120;
constexpr double kMatFloatMax = 3.4028235e38;
constexpr double kMatFloatMin = 1.1754944e-38;

}  // namespace

int DbLookupMaterialById(int materialId, KdbRef<Material>& material) {
  try {
    const KdbResult r = Material::lookup(material, static_cast<std::int32_t>(materialId));
    return r.value() == kdbNotFound ? kMatMissing : r.value();
  } catch (const KdbException& e) {
    return e.result().value() == kdbNotFound ? kMatMissing : e.result().value();
  }
}

int DbCreateLaminateForMaterial(int materialId, int convention, double offset, short offsetFlag) {
  KdbRef<Material> material;
  if (int st = DbLookupMaterialById(materialId, material)) return st;
  try {
    KdbRef<Laminate1> laminate;
    KdbResult r = Laminate1::insert(laminate, material);
    if (r.isOk()) r = laminate->set_convention(static_cast<std::int32_t>(convention));
    if (r.isOk()) r = laminate->set_offset(offset);
    if (r.isOk()) r = laminate->set_offsetFlag(static_cast<std::int16_t>(offsetFlag));
    return r.value();
  } catch (const KdbException& e) {
    return e.result().value();
  }
}

double DbFloatMax() { return kMatFloatMax; }
double DbFloatMin() { return kMatFloatMin; }

// Zero passes because only values strictly between 0 and the minimum count as too small: 1e39
// gives -99, 1e-40 gives -999, 0 gives 0. NaN fails both comparisons and passes too.
int DbCheckFloatRange(double x) {
  if (x > kMatFloatMax) return -99;
  if (x > 0 && x < kMatFloatMin) return -999;
  return 0;
}

int DbCheckFloatRangeAbs(double x) { return DbCheckFloatRange(std::fabs(x)); }
