/*
 * Derives the property words of a fibre-in-matrix material from the records of its two
 * constituents. MatHalSynthCompositeProps drives the steps: it checks the fractions, reads both
 * records, computes the xi parameters unless the caller supplied them, then derives the words. The
 * slot table ties two steps together, because entry s of xi, filled in MAT_HAL_STEP3, is applied
 * to slot s in MAT_HALPIN_TSAI. Words count from 1 and arrays from 0, so word 16 is v[15]. A
 * refused input returns 1, whereas a numerical failure in the last step still returns 0 and leaves
 * some words undefined.
 */
#include "materials/hal/mathal.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "db/fa/mp/dbmaterial.h"
#include "db/fa/mp/dbmatmodify.h"
#include "materials/util/comp/matcomplete.h"
#include "materials/util/comp/matmsg.h"
#include "materials/util/comp/matnull.h"
#include "materials/util/comp/matstiff.h"
#include "geom/math/matrixinvert.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int kMatHalAppl = 30;

struct MatHalSlot {
  int word;
  bool halpin;  // H (Halpin-Tsai), else M (rule of mixtures)
};

// The slots of a geometry; returns their number.
int matHalSlots(int geometry, int option, MatHalSlot slots[6]) {
  // Words 2, 3 and 4 are E11, E22 and E33, word 5 is NU12, 6 NU23, 8 G12 and 9 G23. The order must
  // match the xi assignments of MAT_HAL_STEP3 and the P indices read in MAT_HALPIN_TSAI.
  switch (geometry) {
    case 1:
      slots[0] = {2, false};
      slots[1] = {3, true};
      slots[2] = {5, false};
      slots[3] = {8, true};
      // Option 2 mixes NU23 and derives G23 from it later; otherwise G23 is mixed and NU23
      // follows.
      slots[4] = option == 2 ? MatHalSlot{6, true} : MatHalSlot{9, true};
      return 5;
    case 2:
      slots[0] = {2, true};
      slots[1] = {3, true};
      slots[2] = {5, false};
      slots[3] = {8, true};
      slots[4] = {9, true};
      return 5;
    case 3:
    case 4:
      slots[0] = {2, geometry == 4};
      slots[1] = {3, true};
      slots[2] = {4, true};
      slots[3] = {5, false};
      slots[4] = {8, true};
      slots[5] = {9, true};
      return 6;
    case 5:
      slots[0] = {2, true};
      slots[1] = {8, true};
      return 2;
    default:
      return 0;
  }
}

const char* matHalFibreText(int geometry) {
  if (geometry == 3 || geometry == 4) return "fiber/ribbon";
  if (geometry == 5) return "particulate";
  return "fiber";
}

// Reads one constituent by name: 0, or 1 after a reported refusal.
int matHalRead(const char* given, const char* blankText, MatPropRecord* record, MatModelFlags* models, int* report,
               int* fieldDefined, int* directionality, int* elastic) {
  std::string name = MatTrimName(given);
  // The prefix goes first and the blanks behind it after, so "m: steel" is looked up as "steel".
  if (name.rfind("m:", 0) == 0) name.erase(0, 2);
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  if (name.empty()) {
    (void)MatPost(28004421, 4, {blankText});
    return 1;
  }
  int id = 0;
  int st = DbGetMaterialIdByName(name.c_str(), &id);
  int category = 0, linearity = 0, type = 0, hasValues = 0;
  if (st == 0)
    st = DbFGetMaterialFull(id, 0, nullptr, &category, &linearity, directionality, 0, nullptr, &type, &hasValues);
  // Either database call can lead here, since the second runs only when the first returned 0 and
  // both share st.
  if (st == DB_STS_MATERIAL_NOT_FOUND) {
    (void)MatPost(28004418, 4, {name.c_str()});
    return 1;
  }
  if (st) {
    (void)MatPost(st, 4);
    return 1;
  }
  if (*directionality == 4 || *directionality == 5) {
    (void)MatPost(28003037, 4, {name.c_str()});
    return 1;
  }
  // The flags are collected for this constituent alone first, because *elastic must not depend on
  // the other one.
  MatModelFlags own;
  const int method = category == MAT_CATEGORY_COMPOSITE ? type : 0;
  if (MAT_GET_PROP_RECORD(id, name.c_str(), *directionality, method, hasValues, &own, report, fieldDefined, record))
    return 1;
  *elastic = own.noneElastic ? 0 : 1;
  // Merging with "and" keeps a flag set only while each constituent read so far has it.
  models->allElastic &= own.allElastic;
  models->noneElastic &= own.noneElastic;
  models->allModel10 &= own.allModel10;
  models->noneModel10 &= own.noneModel10;
  return 0;
}

// Stiffness of constants words 2 to 10, packed, and its compliance.
int matHalCompliance(const float* eng, float packed[21], float S[36]) {
  int failed = 0;
  MAT_ORTHO_STIFFNESS(eng, packed, &failed);
  if (failed) return 1;
  // S is inverted in place, so it holds the compliance only when 0 is returned.
  MAT_UNPACK_SYM6(S, packed);
  return MatrixInvert(S, 6);
}

}  // namespace

int MAT_HAL_STEP1(float vf, float vm) {
  const float s = vf + vm;
  // The negated test also refuses a NaN sum.
  if (!(s > 0.0f)) {
    (void)MatPost(28003057, 4);
    return 1;
  }
  // Nothing is rescaled: 0.6 and 0.3 are reported with their sum 0.9 and then used as given.
  if (s < 0.999999f) (void)MatPost(28004432, 7, {}, nullptr, &s);
  return 0;
}

int MAT_HAL_STEP2(const char* fibreName, const char* matrixName, int geometry, MatPropRecord* fibre,
                  MatPropRecord* matrix, MatSynthFlags* flags) {
  flags->cont = 1;
  flags->nonConstant = 0;
  flags->anyElastic = 0;
  flags->all3D = 1;
  MatModelFlags models;
  int fd = 0, dir = 0, elastic = 0;
  if (matHalRead(fibreName, matHalFibreText(geometry), fibre, &models, &flags->cont, &fd, &dir, &elastic)) return 1;
  if (fd) flags->nonConstant = 1;
  // These checks post messages but do not stop the step, and a fibre without an elastic model
  // skips them.
  if (elastic) {
    switch (geometry) {
      case 1:
      case 2:
        if (dir == 1)
          (void)MatPost(28004411, 7);
        else if (dir != 2 || MAT_TRANSISO_CONSISTENT(fibre->w))
          (void)MatPost(28004429, 7);
        break;
      case 3:
      case 4:
        if (dir == 1)
          (void)MatPost(28004411, 7);
        else if (dir == 3)
          (void)MatPost(28004430, 7);
        break;
      case 5:
        if (dir != 1 || MAT_ISO_CONSISTENT(fibre->w)) (void)MatPost(28004431, 7);
        break;
      default:
        break;
    }
  }
  fd = 0;
  if (matHalRead(matrixName, "matrix", matrix, &models, &flags->cont, &fd, &dir, &elastic)) return 1;
  if (fd) flags->nonConstant = 1;
  // An elastic matrix whose directionality is not 1 is reported outright; otherwise a non-zero
  // consistency result decides. The step goes on either way.
  if ((dir == 1 || !elastic) ? MAT_ISO_CONSISTENT(matrix->w) != 0 : true) (void)MatPost(28004431, 7);
  return MAT_CHECK_MODEL_MIX(models, flags->cont, &flags->anyElastic);
}

void MAT_HAL_STEP3(int geometry, float vf, int option, const float ratios[2], float nuM, float xi[9]) {
  // X rises steeply with the fibre fraction: about 0.039 at vf 0.5 but about 13.95 at vf 0.9.
  const float X = 40.0f * std::pow(vf, 10.0f);
  const float d = 4.0f - 3.0f * nuM;
  // With nuM 0.35 this is 1 / 2.95, about 0.339; a zero divisor yields 0.
  const float shear23 = d != 0.0f ? 1.0f / d : 0.0f;
  const float a1 = ratios[0], a2 = ratios[1];
  for (int k = 0; k < 9; ++k) xi[k] = 0.0f;
  switch (geometry) {
    case 1:
      // For a rule-of-mixtures slot xi is a plain multiplier, so 1 leaves the average unscaled.
      xi[0] = 1.0f;
      xi[1] = X + 2.0f;
      xi[2] = 1.0f;
      xi[3] = X + 1.0f;
      xi[4] = option == 2 ? X + 2.0f : shear23;
      break;
    case 2:
      xi[0] = 2.0f * a1 + X;
      xi[1] = X + 2.0f;
      xi[2] = 1.0f;
      xi[3] = X + 1.0f;
      xi[4] = shear23;
      break;
    case 3:
      xi[0] = 1.0f;
      xi[1] = 2.0f * a1 + X;
      xi[2] = X + 2.0f;
      xi[3] = 1.0f;
      xi[4] = std::pow(a1, 1.73f) + X;
      xi[5] = X + 2.0f;
      break;
    case 4:
      xi[0] = 2.0f * a1 + X;
      xi[1] = 2.0f * a2 + X;
      xi[2] = X + 2.0f;
      xi[3] = 1.0f;
      // The two ratios enter through their mean; the other geometries do not use ratios[1].
      xi[4] = std::pow((a1 + a2) / 2.0f, 1.73f) + X;
      xi[5] = X + 2.0f;
      break;
    case 5:
      xi[0] = X + 2.0f;
      xi[1] = X + 1.0f;
      break;
    default:
      break;
  }
}

void MAT_HALPIN_TSAI(int geometry, float vf, float vm, int option, const float xi[9], const MatPropRecord& fibre,
                     const MatPropRecord& matrix, float c[9]) {
  MatHalSlot slots[6];
  const int n = matHalSlots(geometry, option, slots);
  // A Halpin-Tsai slot whose matrix value is 0 keeps this 0.
  float P[6] = {};
  for (int s = 0; s < n; ++s) {
    const float pf = fibre.word(slots[s].word), pm = matrix.word(slots[s].word), x = xi[s];
    if (!slots[s].halpin) {
      P[s] = x * (pf * vf + pm * vm);
    } else if (pm != 0.0f) {
      const float r = pf / pm;
      if (r + x != 0.0f) {
        // With pf 10, pm 1, xi 2 and vf 0.5, eta is 9 / 12 = 0.75 and the result is 1.75 / 0.625 =
        // 2.8.
        const float eta = (r - 1.0f) / (r + x);
        P[s] = pm * (1.0f + x * eta * vf) / (1.0f - eta * vf);
      } else {
        // Limit of the formula as eta grows without bound: vf cancels and -pm * xi remains.
        P[s] = -pm * x;
      }
    }
  }
  for (int k = 0; k < 9; ++k) c[k] = 0.0f;
  float &E11 = c[0], &E22 = c[1], &E33 = c[2], &NU12 = c[3], &NU23 = c[4], &NU31 = c[5], &G12 = c[6], &G23 = c[7],
        &G31 = c[8];
  switch (geometry) {
    case 1:
    case 2:
      E11 = P[0];
      E22 = E33 = P[1];
      NU12 = P[2];
      // Reciprocity, with E22 standing for the equal E33: NU12 0.3, E22 10 and E11 140 give about
      // 0.021. A zero E11 leaves NU31 at 0.
      if (E11 != 0.0f) NU31 = NU12 * E22 / E11;
      G12 = G31 = P[3];
      if (geometry == 1 && option == 2) {
        NU23 = P[4];
        if (1.0f + NU23 != 0.0f) G23 = E33 / (2.0f * (1.0f + NU23));
      } else {
        G23 = P[4];
        // Inverse of the relation in the other branch, as the 2-3 plane is isotropic here: E33 8
        // and G23 3 give 0.333.
        if (G23 != 0.0f) NU23 = E33 / (2.0f * G23) - 1.0f;
      }
      break;
    case 3:
    case 4: {
      E11 = P[0];
      E22 = P[1];
      E33 = P[2];
      NU12 = P[3];
      G12 = P[4];
      G23 = P[5];
      G31 = G12;
      if (E11 != 0.0f) NU31 = E33 * NU12 / E11;
      const float nf = fibre.word(6), nm = matrix.word(6);
      // Inverse rule of mixtures for NU23, multiplied out to avoid dividing by nf or nm: 0.2 and
      // 0.4 at vf 0.5 give 0.08 / 0.3, about 0.267.
      const float d = vf * nm + (1.0f - vf) * nf;
      NU23 = d != 0.0f ? nf * nm / d : 0.0f;
      break;
    }
    case 5:
      E11 = E22 = E33 = P[0];
      G12 = G23 = G31 = P[1];
      // The particulate result is isotropic, so one modulus pair fixes all three Poisson ratios.
      if (G12 != 0.0f) NU12 = NU23 = NU31 = E11 / (2.0f * G12) - 1.0f;
      break;
    default:
      break;
  }
}

void MAT_LEVIN_EXPANSION(const float fractions[2], const float alphaF[6], const float alphaM[6], const float* Sf,
                         const float* Sm, const float* S, float alpha[6]) {
  const double vf = fractions[0], vm = fractions[1];
  double mean[6];
  for (int i = 0; i < 6; ++i) mean[i] = vf * alphaF[i] + vm * alphaM[i];
  float Dm[36];
  for (int k = 0; k < 36; ++k) Dm[k] = Sm[k] - Sf[k];
  // Dm is replaced by its inverse. Constituents with equal compliances give a zero matrix and end
  // in this branch.
  if (MatrixInvert(Dm, 6) != 0) {
    for (int i = 0; i < 6; ++i) alpha[i] = static_cast<float>(mean[i]);
    return;
  }
  double y[6];  // (Sm - Sf)^-1 (alpham - alphaf)
  for (int i = 0; i < 6; ++i) {
    double s = 0.0;
    for (int j = 0; j < 6; ++j) s += static_cast<double>(Dm[j * 6 + i]) * (alphaM[j] - alphaF[j]);
    y[i] = s;
  }
  for (int i = 0; i < 6; ++i) {
    double s = mean[i];
    for (int j = 0; j < 6; ++j) {
      const double sbar = vf * Sf[j * 6 + i] + vm * Sm[j * 6 + i];
      // The correction vanishes when S equals the volume average, or when both constituents expand
      // alike and y is 0.
      s += (static_cast<double>(S[j * 6 + i]) - sbar) * y[j];
    }
    alpha[i] = static_cast<float>(s);
  }
}

int MAT_HAL_STEP4(int geometry, float vf, float vm, int option, const float xi[9], const MatPropRecord& fibre,
                  const MatPropRecord& matrix, const MatSynthFlags& flags, float values[120]) {
  float* v = values;
  MatFillNull(v, 120);
  v[0] = fibre.word(1);
  v[36] = static_cast<float>(geometry);
  // With cont cleared, only words 1 and 37 are set and the caller still gets 0.
  if (!flags.cont) return 0;
  MAT_HALPIN_TSAI(geometry, vf, vm, option, xi, fibre, matrix, &v[1]);

  float packed[21], Sf[36], Sm[36], S[36];
  // A constituent without a usable compliance blocks the stiffness and expansion words below, but
  // not the mixed scalars or the nine constants already written.
  int fail = matHalCompliance(&fibre.w[1], packed, Sf);
  if (!fail) fail = matHalCompliance(&matrix.w[1], packed, Sm);

  float rf = fibre.word(16), rm = matrix.word(16);
  // Unless both densities are positive, equal weights are used, so word 23 is averaged by volume
  // instead of mass.
  if (!(rf > 0.0f) || !(rm > 0.0f)) rf = rm = 1.0f;
  v[15] = rf * vf + rm * vm;
  // Mass weighting: densities 1.8 and 1.2 at 0.6 and 0.4 give 1.56, and values 700 and 1000 then
  // give 1236 / 1.56, about 792.
  v[22] = v[15] != 0.0f ? (rf * fibre.word(23) * vf + rm * matrix.word(23) * vm) / v[15] : 0.0f;
  v[29] = vf * fibre.word(30) + vm * matrix.word(30);
  for (int k = 17; k <= 22; ++k) v[k - 1] = vf * fibre.word(k) + vm * matrix.word(k);

  if (!fail) {
    int failed = 0;
    MAT_ORTHO_STIFFNESS(&v[1], packed, &failed);
    fail = failed;
  }
  float C[36], Q[9];
  if (!fail) {
    MAT_UNPACK_SYM6(C, packed);
    // Stored before the later checks, so words 54 to 74 remain even if a following step fails.
    MAT_PACK_SYM6(C, &v[53]);
    MAT_REDUCE_TO_2D(C, Q, &fail);
  }
  if (!fail) {
    MAT_PACK_SYM3(Q, &v[74]);
    std::copy(C, C + 36, S);
    // S is a copy because C must stay a stiffness for the definiteness check below.
    fail = MatrixInvert(S, 6);
  }
  if (!fail) {
    const float fr[2] = {vf, vm};
    MAT_LEVIN_EXPANSION(fr, &fibre.w[23], &matrix.w[23], Sf, Sm, S, &v[23]);
    MAT_LEVIN_EXPANSION(fr, &fibre.w[41], &matrix.w[41], Sf, Sm, S, &v[41]);
    MAT_CHECK_POS_DEF(C, 6, &fail);
  }
  // Field-defined properties or the absence of an elastic model silence the failure; otherwise
  // word 38 marks it.
  if (fail && flags.anyElastic && !flags.nonConstant) {
    (void)MatPost(28003058, 7);
    v[37] = 1.0f;
  }
  return 0;
}

int MatHalSynthCompositeProps(int compositeId, int method, int fibreId, int matrixId, int geometry, int option,
                              int userParams, float vf, float vm, const float ratios[2], float xi[9],
                              float values[120]) {
  (void)compositeId;
  if (method != MAT_METHOD_HALPIN_TSAI || MAT_HAL_STEP1(vf, vm)) return 1;
  // A lookup that writes nothing leaves an empty name, which matHalRead refuses.
  char fibreName[32] = {}, matrixName[32] = {};
  (void)DbGetMaterialNameById(fibreId, fibreName);
  (void)DbGetMaterialNameById(matrixId, matrixName);
  auto* records = static_cast<MatPropRecord*>(MEM_ALLOC(kMatHalAppl, 2 * sizeof(MatPropRecord)));
  if (!records) return MAT_STS_NO_MEMORY;
  MatSynthFlags flags;
  int result = 1;
  if (MAT_HAL_STEP2(fibreName, matrixName, geometry, &records[0], &records[1], &flags) == 0) {
    // This must follow the reading step, since it needs the matrix's word 7. Computed parameters
    // overwrite the caller's xi.
    if (!userParams) MAT_HAL_STEP3(geometry, vf, option, ratios, records[1].word(7), xi);
    result = MAT_HAL_STEP4(geometry, vf, vm, option, xi, records[0], records[1], flags, values);
  }
  MEM_FREE(kMatHalAppl, records);
  return result;
}
