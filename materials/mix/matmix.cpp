/*
 * Builds the properties of a mixture by rotating each component's stiffness, expansion and
 * conductivity into the composite's axes and summing them by volume fraction. MAT_MIX_STEP1 loads
 * one record per distinct material and maps the components to those records; MAT_MIX_STEP2 needs
 * both results, forms the sums and inverts the summed stiffness to get engineering constants and
 * expansions. The flags filled by the first step decide whether the second computes at all and
 * whether it reports a failure. MatMixSynthCompositeProps owns the working arrays and runs the
 * steps in that order.
 */
#include "materials/mix/matmix.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/fa/mp/dbmaterial.h"
#include "db/fa/mp/dbmatmodify.h"
#include "materials/util/comp/matmsg.h"
#include "materials/util/comp/matnull.h"
#include "materials/util/comp/matstiff.h"
#include "geom/math/matrixinvert.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int kMatMixAppl = 30;

// y = A x and y = A^T x for n by n matrices stored by columns.
void matMixMul(const float* A, const float* x, double* y, int n, bool transpose) {
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    // Columns lie one after another, so row i, column j is A[j * n + i]; for n = 6, row 1, column
    // 2 (from 0) is A[13]. Swapping the two indices reads the transpose without a copy.
    for (int j = 0; j < n; ++j)
      s += static_cast<double>(transpose ? A[i * n + j] : A[j * n + i]) * static_cast<double>(x[j]);
    y[i] = s;
  }
}

}  // namespace

int MAT_MIX_STEP1(const int* distinctIds, int m, const int* compIds, int n, MatPropRecord* records, int* compIndex,
                  MatSynthFlags* flags) {
  flags->cont = 1;
  flags->nonConstant = 0;
  flags->anyElastic = 0;
  flags->all3D = 1;
  MatModelFlags models;
  for (int i = 0; i < m; ++i) {
    MatConstituentHead head;
    if (MatReadConstituentHead(distinctIds[i], 28004418, &head)) return 1;
    const char* name = head.name;
    const int dir = head.directionality;
    // Directionality 4 and 5 are the 2D materials; they are refused because the mixture works on
    // the 3D stiffness in words 54 to 74.
    if (dir == 4 || dir == 5) {
      (void)MatPost(28003037, 4, {name});
      return 1;
    }
    int fd = 0;
    if (MAT_GET_PROP_RECORD(distinctIds[i], name, dir, head.method(), head.hasValues, &models, &flags->cont, &fd,
                            &records[i]))
      return 1;
    if (fd) flags->nonConstant = 1;
  }
  if (MAT_CHECK_MODEL_MIX(models, flags->cont, &flags->anyElastic)) return 1;
  for (int k = 0; k < n; ++k) {
    // Positions count from 1 and 0 means not found, so MAT_MIX_STEP2 subtracts 1 before it indexes
    // the records.
    compIndex[k] = MAT_FIND_INT(compIds[k], distinctIds, m);
    if (compIndex[k] == 0) return 1;
  }
  return 0;
}

int MAT_MIX_STEP1_BY_NAME(const char* distinctNames, int m, const char* compNames, int n, MatPropRecord* records,
                          int* compIndex, MatSynthFlags* flags) {
  // One array takes the m distinct ids followed by the n component ids, so a single loop resolves
  // both lists.
  std::vector<int> ids(static_cast<size_t>(m + n), 0);
  for (int i = 0; i < m + n; ++i) {
    const char* slot =
        i < m ? distinctNames + static_cast<size_t>(i) * 32 : compNames + static_cast<size_t>(i - m) * 32;
    std::string name = MatTrimName(slot);
    if (name.rfind("m:", 0) == 0) name.erase(0, 2);
    const int st = DbGetMaterialIdByName(name.c_str(), &ids[static_cast<size_t>(i)]);
    if (st == DB_STS_MATERIAL_NOT_FOUND) {
      (void)MatPost(28004418, 4, {name.c_str()});
      return 1;
    }
    if (st) {
      (void)MatPost(st, 4);
      return 1;
    }
  }
  return MAT_MIX_STEP1(ids.data(), m, ids.data() + m, n, records, compIndex, flags);
}

int MAT_MIX_STEP2(const int* compIndex, const float* fractions, const float* angles, int n,
                  const MatPropRecord* records, const MatSynthFlags& flags, float values[120]) {
  float* v = values;
  MatFillNull(v, 120);
  v[0] = records[0].word(1);
  v[39] = static_cast<float>(n);
  // Without cont the call still succeeds, with words 1 and 40 set and the others left null.
  if (!flags.cont) return 0;

  double Csum[36] = {}, Ca[6] = {}, Cb[6] = {}, Ksum[9] = {};
  double rho = 0.0, rhoC = 0.0, w30 = 0.0;
  bool densityUsable = true;
  for (int i = 0; i < n; ++i) {
    const MatPropRecord& rec = records[compIndex[i] - 1];
    const double vi = fractions[i];
    const float* a = &angles[3 * i];
    float R[9], Rt[9], T6[36], C[36], Cbar[36], K[9], Kbar[9];
    MAT_ROTATION_3D(R, a[0], a[1], a[2]);
    MAT_TRANSFORM_6X6(T6, R);
    MAT_UNPACK_SYM6(C, &rec.w[53]);
    MAT_ROTATE_SYM(C, T6, Cbar, 6);
    double Cx[6], g[6];
    float Cxf[6];
    // Pass 0 takes words 24 to 29, pass 1 words 42 to 47. Expansions are not averaged directly: C
    // times the expansion gives a stress, which is rotated by the transpose of T6 and summed by
    // fraction. The inverse of the summed stiffness turns it back into an expansion further down.
    for (int pass = 0; pass < 2; ++pass) {
      matMixMul(C, &rec.w[pass == 0 ? 23 : 41], Cx, 6, false);
      for (int k = 0; k < 6; ++k) Cxf[k] = static_cast<float>(Cx[k]);
      matMixMul(T6, Cxf, g, 6, true);
      double* sum = pass == 0 ? Ca : Cb;
      for (int k = 0; k < 6; ++k) sum[k] += vi * g[k];
    }
    for (int k = 0; k < 36; ++k) Csum[k] += vi * Cbar[k];
    // Conductivity in the component's rotated axes: R K R^T.
    MAT_UNPACK_SYM3(K, &rec.w[16]);
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) MatAt(Rt, 3, r, c) = MatAt(R, 3, c, r);
    MAT_ROTATE_SYM(K, Rt, Kbar, 3);
    for (int k = 0; k < 9; ++k) Ksum[k] += vi * Kbar[k];
    double rhoi = rec.word(16);
    // The negated test also catches NaN. One component without a positive density makes words 16
    // and 23 come out as 0 for the whole mixture.
    if (!(rhoi > 0.0)) {
      densityUsable = false;
      rhoi = 1.0;
    }
    rho += vi * rhoi;
    // Word 23 is averaged by mass, not by volume: fractions 0.6 and 0.4, densities 1 and 2 and
    // values 10 and 20 give 22 / 1.4, about 15.7.
    rhoC += vi * rhoi * rec.word(23);
    w30 += vi * rec.word(30);
  }

  float M[36], S[36], Q[9];
  for (int k = 0; k < 36; ++k) M[k] = static_cast<float>(Csum[k]);
  MAT_PACK_SYM6(M, &v[53]);
  int fail = 0;
  MAT_REDUCE_TO_2D(M, Q, &fail);
  if (!fail) {
    MAT_PACK_SYM3(Q, &v[74]);
    // The inversion works in place, so it gets a copy; M is needed again for the positive-definite
    // check.
    std::copy(M, M + 36, S);
    fail = MatrixInvert(S, 6);
  }
  if (!fail) MAT_ENG_FROM_COMPLIANCE(S, &v[1], &fail);
  if (!fail) {
    float x[6];
    double e[6];
    for (int pass = 0; pass < 2; ++pass) {
      const double* sum = pass == 0 ? Ca : Cb;
      for (int k = 0; k < 6; ++k) x[k] = static_cast<float>(sum[k]);
      matMixMul(S, x, e, 6, false);
      for (int k = 0; k < 6; ++k) v[(pass == 0 ? 23 : 41) + k] = static_cast<float>(e[k]);
    }
    // This check comes last, so a matrix that fails it still leaves the derived words filled in.
    MAT_CHECK_POS_DEF(M, 6, &fail);
  }

  float Kf[9];
  for (int k = 0; k < 9; ++k) Kf[k] = static_cast<float>(Ksum[k]);
  MAT_PACK_SYM3(Kf, &v[16]);
  v[15] = densityUsable ? static_cast<float>(rho) : 0.0f;
  v[22] = (densityUsable && rho != 0.0) ? static_cast<float>(rhoC / rho) : 0.0f;
  v[29] = static_cast<float>(w30);
  if (flags.anyElastic && fail && !flags.nonConstant) {
    (void)MatPost(28003058, 7);
    v[37] = 1.0f;
  }
  return 0;
}

int MatMixSynthCompositeProps(int compositeId, int method, const int* compIds, int n, const int* distinctIds, int m,
                              const float* fractions, const float* angles, float values[120]) {
  (void)compositeId;
  if (method != MAT_METHOD_MIXTURE || m <= 0 || n <= 0) return 1;
  auto* records = static_cast<MatPropRecord*>(MEM_ALLOC(kMatMixAppl, static_cast<unsigned>(m * sizeof(MatPropRecord))));
  auto* index = static_cast<int*>(MEM_ALLOC(kMatMixAppl, static_cast<unsigned>(n * sizeof(int))));
  // Either allocation can fail alone, so the one that succeeded must be released here.
  if (!records || !index) {
    if (records) MEM_FREE(kMatMixAppl, records);
    if (index) MEM_FREE(kMatMixAppl, index);
    return MAT_STS_NO_MEMORY;
  }
  MatSynthFlags flags;
  int result = MAT_MIX_STEP1(distinctIds, m, compIds, n, records, index, &flags);
  if (result == 0) result = MAT_MIX_STEP2(index, fractions, angles, n, records, flags, values);
  if (result == 0) (void)MAT_COMP_RESULTS2(values, flags.cont);
  MEM_FREE(kMatMixAppl, records);
  MEM_FREE(kMatMixAppl, index);
  return result ? 1 : 0;
}
