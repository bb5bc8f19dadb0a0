/*
 * Computes laminate properties by summing rotated ply stiffnesses through the thickness.
 * MatLamSynthCompositeProps validates the plies, then MAT_LAM_STEP1 reads each distinct material
 * once and maps plies to records. MAT_LAM_STEP2 makes one pass for the sums and a second for
 * transverse shear, which needs the neutral axes and bending terms of the first. The flags from
 * the first step choose between a 3D and a 2D derivation and the matching tidy routine. Words
 * count from 1, so word w is values[w - 1], and undefined words hold a null real that the tidy
 * tests skip.
 */
#include "materials/lam/matlam.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

constexpr int kMatLamAppl = 30;

// y = A x for an n by n matrix stored by columns.
template <typename TA, typename TX>
void matLamMulVec(const TA* A, const TX* x, double* y, int n) {
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += static_cast<double>(A[j * n + i]) * static_cast<double>(x[j]);
    y[i] = s;
  }
}

// y = A^T x.
template <typename TA, typename TX>
void matLamMulVecT(const TA* A, const TX* x, double* y, int n) {
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    // Column i of A is read as row i of its transpose, so no transposed copy is needed.
    for (int j = 0; j < n; ++j) s += static_cast<double>(A[i * n + j]) * static_cast<double>(x[j]);
    y[i] = s;
  }
}

void matLamTranspose3(const float R[9], float Rt[9]) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) MatAt(Rt, 3, i, j) = MatAt(R, 3, j, i);
}

// The largest |value| of the defined words among `words`; -1 when none is
// defined.
float matLamRefMax(const float* v, std::initializer_list<int> words) {
  // The negative start cannot be mistaken for a magnitude, so a group of defined zeros returns 0
  // and stays distinct from an undefined one.
  float big = -1.0f;
  for (int w : words)
    if (!MatIsNullReal(v[w - 1])) big = std::max(big, std::fabs(v[w - 1]));
  return big;
}

// 1 when a defined word of `tested` exceeds 1e-6 times the reference (any
// non-zero term when the reference group is empty).
int matLamExceeds(const float* v, std::initializer_list<int> tested, float reference) {
  for (int w : tested) {
    const float x = v[w - 1];
    if (MatIsNullReal(x)) continue;
    if (reference < 0.0f) {
      if (x != 0.0f) return 1;
    } else if (std::fabs(x) > 1e-6f * reference) {
      // The comparison is strict and relative: against a reference of 1e11, a term counts only
      // above 1e5. A reference of 0 lets any non-zero term count.
      return 1;
    }
  }
  return 0;
}

// MAT_HAS_COUPLING: a coupling term (93 to 98) against the smaller of the
// largest A and D terms.
int matLamHasCoupling(const float* v) {
  const float a = matLamRefMax(v, {81, 82, 83, 84, 85, 86});
  const float d = matLamRefMax(v, {87, 88, 89, 90, 91, 92});
  float ref = -1.0f;
  // With largest terms 5e8 for A and 20 for D the reference is 20. If one group is undefined its
  // -1 loses in the max, and if both are, -1 is passed on.
  if (a >= 0.0f && d >= 0.0f)
    ref = std::min(a, d);
  else
    ref = std::max(a, d);
  return matLamExceeds(v, {93, 94, 95, 96, 97, 98}, ref);
}

// MAT_HAS_Q_COUPLING: Q13 or Q23 against Q11, Q12, Q22 and Q33.
int matLamHasQCoupling(const float* v) { return matLamExceeds(v, {77, 79}, matLamRefMax(v, {75, 76, 78, 80})); }

}  // namespace

int MAT_LAM_STEP1(const int* distinctIds, int m, const int* plyIds, int n, MatPropRecord* records, int* plyIndex,
                  MatSynthFlags* flags) {
  flags->cont = 1;
  flags->nonConstant = 0;
  flags->anyElastic = 0;
  MatModelFlags models;
  int count2D = 0;
  for (int i = 0; i < m; ++i) {
    MatConstituentHead head;
    if (MatReadConstituentHead(distinctIds[i], 28004417, &head)) return 1;
    const char* name = head.name;
    const int dir = head.directionality;
    int fd = 0;
    // models and cont are shared by the whole loop, so they describe the materials together when
    // the mix is checked below.
    if (MAT_GET_PROP_RECORD(distinctIds[i], name, dir, head.method(), head.hasValues, &models, &flags->cont, &fd,
                            &records[i]))
      return 1;
    if (fd) flags->nonConstant = 1;
    if (dir == 4 || dir == 5) ++count2D;
  }
  if (MAT_CHECK_MODEL_MIX(models, flags->cont, &flags->anyElastic)) return 1;
  // A mixture of 2D and 3D materials is reported but accepted; all3D is then 0 and the laminate is
  // derived as 2D.
  if (count2D > 0 && count2D < m) {
    const int ints[2] = {count2D, m};
    std::string verb = count2D == 1 ? "is" : "are";
    verb.resize(32, ' ');
    (void)MatPost(28003023, 7, {verb.c_str()}, ints);
  }
  flags->all3D = count2D == 0 ? 1 : 0;
  for (int k = 0; k < n; ++k) {
    // The index counts from 1 so that 0 can mean not found; MAT_LAM_STEP2 subtracts 1 again.
    plyIndex[k] = MAT_FIND_INT(plyIds[k], distinctIds, m);
    if (plyIndex[k] == 0) return 1;
  }
  return 0;
}

int MAT_LAM_STEP1_BY_NAME(const char* distinctNames, int m, const char* plyNames, int n, MatPropRecord* records,
                          int* plyIndex, MatSynthFlags* flags) {
  // One list holds the m distinct ids followed by the n ply ids. The extra element keeps it from
  // being empty.
  std::vector<int> ids(static_cast<size_t>(m + n + 1), 0);
  for (int i = 0; i < m + n; ++i) {
    const char* slot = i < m ? distinctNames + static_cast<size_t>(i) * 32 : plyNames + static_cast<size_t>(i - m) * 32;
    std::string name = MatTrimName(slot);
    if (name.rfind("m:", 0) == 0) name.erase(0, 2);
    const int st = DbGetMaterialIdByName(name.c_str(), &ids[static_cast<size_t>(i)]);
    if (st == DB_STS_MATERIAL_NOT_FOUND) {
      (void)MatPost(28004417, 4, {name.c_str()});
      return 1;
    }
    if (st) {
      (void)MatPost(st, 4);
      return 1;
    }
  }
  // Matching is done on ids, so a ply name with the "m:" prefix still finds the distinct name
  // without it.
  return MAT_LAM_STEP1(ids.data(), m, ids.data() + m, n, records, plyIndex, flags);
}

int MAT_LAM_STEP2(const int* plyIndex, const float* thicknesses, const float* angles, int n, float h, float z0,
                  const MatPropRecord* records, const MatSynthFlags& flags, float values[120]) {
  float* v = values;
  MatFillNull(v, 120);
  v[0] = records[0].word(1);
  // The given h is stored even when it is not positive and the summed thickness is used for the
  // calculation.
  v[38] = h;
  v[39] = static_cast<float>(n);
  v[40] = z0;
  if (!flags.cont) return 0;

  double hh = h;
  // With h 0 and plies of 0.1 and 0.2, hh becomes 0.3. If the sum is not positive either, inv is 0
  // and the averages below come out as 0.
  if (!(hh > 0.0)) {
    hh = 0.0;
    for (int k = 0; k < n; ++k) hh += thicknesses[k];
  }
  bool failed = !(hh > 0.0);
  const double inv = failed ? 0.0 : 1.0 / hh;

  double Csum[36] = {}, Ca[6] = {}, Cb[6] = {}, Qsum[9] = {}, Qa[3] = {}, Qb[3] = {}, Ksum[9] = {};
  double A[9] = {}, B[9] = {}, D[9] = {}, NT[3] = {}, MT[3] = {}, N[9] = {};
  double q11t = 0, q11tz = 0, q22t = 0, q22tz = 0, rhoT = 0, rhoCT = 0, w30T = 0;
  int noDensity = 0;
  double zb = -hh / 2.0;
  for (int k = 0; k < n; ++k) {
    const MatPropRecord& rec = records[plyIndex[k] - 1];
    const double t = thicknesses[k], zt = zb + t, zm = 0.5 * (zb + zt);
    // zb and zt run from the mid-plane, while these put the laminate bottom at z0. For hh 2 and z0
    // -1 both systems agree.
    const double zbs = zb + hh / 2.0 + z0, zts = zt + hh / 2.0 + z0;
    float R[9], Rt[9], T[9], Q[9], Qbar[9], Ediag[9] = {}, Ebar[9];
    MAT_ROTATION_3D(R, angles[k], 0.0f, 0.0f);
    MAT_TRANSFORM_2D(angles[k], T);
    MAT_UNPACK_SYM3(Q, &rec.w[74]);
    MAT_ROTATE_SYM(Q, T, Qbar, 3);
    // Only the moduli E11, E22 and G12 enter, without Poisson coupling; the result serves the
    // transverse shear calculation.
    Ediag[0] = rec.word(2);
    Ediag[4] = rec.word(3);
    Ediag[8] = rec.word(8);
    MAT_ROTATE_SYM(Ediag, T, Ebar, 3);

    // Thermal and moisture stress per unit change in global axes, T^T Q a.
    const float a3[3] = {rec.word(24), rec.word(25), rec.word(27)};
    // Word 44, the through-thickness term, is left out because only in-plane strains act on Q.
    const float b3[3] = {rec.word(42), rec.word(43), rec.word(45)};
    double Qa3[3], Qb3[3], sa[3], sb[3];
    matLamMulVec(Q, a3, Qa3, 3);
    matLamMulVec(Q, b3, Qb3, 3);
    matLamMulVecT(T, Qa3, sa, 3);
    matLamMulVecT(T, Qb3, sb, 3);

    if (flags.all3D) {
      float T6[36], C[36], Cbar[36];
      MAT_TRANSFORM_6X6(T6, R);
      MAT_UNPACK_SYM6(C, &rec.w[53]);
      MAT_ROTATE_SYM(C, T6, Cbar, 6);
      double Ca6[6], Cb6[6], ga[6], gb[6];
      matLamMulVec(C, &rec.w[23], Ca6, 6);
      matLamMulVec(C, &rec.w[41], Cb6, 6);
      matLamMulVecT(T6, Ca6, ga, 6);
      matLamMulVecT(T6, Cb6, gb, 6);
      // Each ply counts by its share of the thickness: 0.1 out of 0.4 weighs 0.25.
      for (int i = 0; i < 36; ++i) Csum[i] += Cbar[i] * t * inv;
      for (int i = 0; i < 6; ++i) {
        Ca[i] += ga[i] * t * inv;
        Cb[i] += gb[i] * t * inv;
      }
    } else {
      for (int i = 0; i < 9; ++i) Qsum[i] += Qbar[i] * t * inv;
      for (int i = 0; i < 3; ++i) {
        Qa[i] += sa[i] * t * inv;
        Qb[i] += sb[i] * t * inv;
      }
    }
    // Conductivity in global axes, R K R^T.
    float K[9], Kbar[9];
    MAT_UNPACK_SYM3(K, &rec.w[16]);
    matLamTranspose3(R, Rt);
    // The transpose is passed because the rotation routine applies its second argument in the
    // opposite sense to the one needed here.
    MAT_ROTATE_SYM(K, Rt, Kbar, 3);
    for (int i = 0; i < 9; ++i) Ksum[i] += Kbar[i] * t * inv;

    for (int i = 0; i < 9; ++i) {
      A[i] += Qbar[i] * t;
      // Two equal plies of thickness 1 about the reference plane get factors -0.5 and 0.5, so
      // their coupling cancels, while their D factors are 1/3 each.
      B[i] += Qbar[i] * (zts * zts - zbs * zbs) / 2.0;
      D[i] += Qbar[i] * (zts * zts * zts - zbs * zbs * zbs) / 3.0;
      N[i] += Ebar[i] * (zt * zt * zt - zb * zb * zb) / 3.0;
    }
    for (int i = 0; i < 3; ++i) {
      NT[i] += sa[i] * t;
      MT[i] += sa[i] * (zt * zt - zb * zb) / 2.0;
    }
    q11t += Qbar[0] * t;
    // First moment of stiffness; divided by q11t it later gives the neutral axis for direction 1.
    q11tz += Qbar[0] * t * zm;
    q22t += Qbar[4] * t;
    q22tz += Qbar[4] * t * zm;
    const double rho = rec.word(16);
    if (!(rho > 0.0)) ++noDensity;
    rhoT += rho * t;
    // Weighted by mass, so that dividing by rhoT gives the mass average for word 23.
    rhoCT += rho * rec.word(23) * t;
    w30T += rec.word(30) * t;
    zb = zt;
  }
  if (noDensity == n || !(rhoT > 0.0)) {
    v[15] = 0.0f;
    v[22] = 0.0f;
  } else {
    v[15] = static_cast<float>(rhoT * inv);
    v[22] = static_cast<float>(rhoCT / rhoT);
  }
  v[29] = static_cast<float>(w30T * inv);

  int fail = failed ? 1 : 0;
  if (!fail && flags.all3D) {
    float M[36], S[36];
    for (int i = 0; i < 36; ++i) M[i] = static_cast<float>(Csum[i]);
    // Written before the inversion, so the averaged stiffness survives a singular matrix.
    MAT_PACK_SYM6(M, &v[53]);
    std::copy(M, M + 36, S);
    fail = MatrixInvert(S, 6);
    if (!fail) MAT_ENG_FROM_COMPLIANCE(S, &v[1], &fail);
    if (!fail) {
      double e[6];
      // The effective expansion is the averaged compliance times the averaged thermal stress, not
      // a plain mean of ply expansions.
      matLamMulVec(S, Ca, e, 6);
      for (int i = 0; i < 6; ++i) v[23 + i] = static_cast<float>(e[i]);
      matLamMulVec(S, Cb, e, 6);
      for (int i = 0; i < 6; ++i) v[41 + i] = static_cast<float>(e[i]);
      MAT_CHECK_POS_DEF(M, 6, &fail);
    }
  } else if (!fail) {
    float M[9], S[9];
    for (int i = 0; i < 9; ++i) M[i] = static_cast<float>(Qsum[i]);
    MAT_PACK_SYM3(M, &v[74]);
    MAT_ENG_FROM_Q2D(M, &v[1], &fail);
    // The inversion overwrites S; M must remain the stiffness for the check at the end of this
    // branch.
    std::copy(M, M + 9, S);
    if (!fail) fail = MatrixInvert(S, 3);
    if (!fail) {
      double e[3];
      matLamMulVec(S, Qa, e, 3);
      v[23] = static_cast<float>(e[0]);
      v[24] = static_cast<float>(e[1]);
      // The in-plane shear term belongs in word 27; word 26 stays undefined in a 2D result.
      v[26] = static_cast<float>(e[2]);
      matLamMulVec(S, Qb, e, 3);
      v[41] = static_cast<float>(e[0]);
      v[42] = static_cast<float>(e[1]);
      v[44] = static_cast<float>(e[2]);
      MAT_CHECK_POS_DEF(M, 3, &fail);
    }
  }

  // Transverse shear stiffness.
  if (!fail) {
    // These four sums are divisors below, so a zero in any of them ends the shear calculation.
    if (q11t == 0.0 || q22t == 0.0 || N[0] == 0.0 || N[4] == 0.0) fail = 1;
  }
  if (!fail) {
    const double zd[2] = {q11tz / q11t, q22tz / q22t};
    const double Nd[2] = {N[0], N[4]};
    // Sprev carries the shear function from one ply to the next and starts at 0 on the free bottom
    // face.
    double Sprev[2] = {0.0, 0.0}, F[4] = {};
    zb = -hh / 2.0;
    for (int k = 0; k < n && !fail; ++k) {
      const MatPropRecord& rec = records[plyIndex[k] - 1];
      const double t = thicknesses[k], zt = zb + t, zm = 0.5 * (zb + zt);
      double g1 = rec.word(10), g2 = rec.word(9);
      // Without either transverse modulus, the in-plane G12 stands in for both.
      if (g1 == 0.0 && g2 == 0.0) g1 = g2 = rec.word(8);
      float cf, sf;
      MatCosSin(angles[k], &cf, &sf);
      const double c = cf, s = sf;
      // At 0 degrees G11 is g1 and G22 is g2; at 90 degrees they swap.
      const double G11 = c * c * g1 + s * s * g2, G12 = c * s * (g1 - g2), G22 = s * s * g1 + c * c * g2;
      const double det = G11 * G22 - G12 * G12;
      // The determinant equals g1 * g2 at every angle, so a single zero modulus is enough to fail.
      if (det == 0.0) {
        fail = 1;
        break;
      }
      const double ct[4] = {G22 / det, -G12 / det, -G12 / det, G11 / det};
      float T[9], Ediag[9] = {}, Ebar[9];
      MAT_TRANSFORM_2D(angles[k], T);
      Ediag[0] = rec.word(2);
      Ediag[4] = rec.word(3);
      Ediag[8] = rec.word(8);
      MAT_ROTATE_SYM(Ediag, T, Ebar, 3);
      double I[2];
      for (int d = 0; d < 2; ++d) {
        const double E = d == 0 ? Ebar[0] : Ebar[4];
        // S(z) = a + p u + q u^2 with u = z - zb.
        const double a = Sprev[d], p = E * (zd[d] - zb), q = -E / 2.0;
        // Exact integral of S squared over the ply. For one ply with E 1 and thickness 1, p is 0.5
        // and q is -0.5, giving 0.0833 - 0.125 + 0.05 = 1/120.
        I[d] = a * a * t + a * p * t * t + (p * p + 2.0 * a * q) * t * t * t / 3.0 + p * q * t * t * t * t / 2.0 +
               q * q * t * t * t * t * t / 5.0;
        // Equals p t + q t^2, the value of S at the ply top, which keeps S continuous across the
        // interface. It must follow the use of Sprev above.
        Sprev[d] += E * t * (zd[d] - zm);
      }
      for (int d = 0; d < 2; ++d)
        for (int e = 0; e < 2; ++e) F[e * 2 + d] += ct[e * 2 + d] * I[d];
      zb = zt;
    }
    if (!fail) {
      float Fm[4];
      for (int d = 0; d < 2; ++d)
        for (int e = 0; e < 2; ++e) Fm[e * 2 + d] = static_cast<float>(F[e * 2 + d] * hh / (Nd[d] * Nd[d]));
      // For the single ply above, the scaled flexibility is 144 / 120 = 1.2 over G, so its inverse
      // is the familiar 5/6 G.
      fail = MatrixInvert(Fm, 2);
      if (!fail) {
        const float mean = 0.5f * (Fm[1] + Fm[2]);
        v[116] = Fm[0];
        v[117] = mean;
        v[118] = mean;
        v[119] = Fm[3];
      }
    }
  }

  // A, D and B, thermal force and moment, conductivity.
  float M[36], packed[21];
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      MatAt(M, 6, i, j) = static_cast<float>(A[(j - 1) * 3 + i - 1]);
      MatAt(M, 6, 3 + i, 3 + j) = static_cast<float>(D[(j - 1) * 3 + i - 1]);
      MatAt(M, 6, 3 + i, j) = static_cast<float>(B[(j - 1) * 3 + i - 1]);
      // The transposed B block makes M symmetric, as the packing expects. These sums need no
      // inversion, so they are stored even after a failure.
      MatAt(M, 6, i, 3 + j) = static_cast<float>(B[(i - 1) * 3 + j - 1]);
    }
  MAT_PACK_SYM6(M, packed);
  // The first twelve packed terms are the A and D blocks, for words 81 to 92; the coupling terms
  // are picked from M separately.
  std::copy(packed, packed + 12, &v[80]);
  const int coupling[6][2] = {{1, 1}, {1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 3}};
  for (int k = 0; k < 6; ++k) v[92 + k] = MatAt(M, 6, coupling[k][0], 3 + coupling[k][1]);
  for (int i = 0; i < 3; ++i) {
    v[47 + i] = static_cast<float>(NT[i]);
    v[50 + i] = static_cast<float>(MT[i]);
  }
  float Kf[9];
  for (int i = 0; i < 9; ++i) Kf[i] = static_cast<float>(Ksum[i]);
  MAT_PACK_SYM3(Kf, &v[16]);
  // A 3D laminate gets its reduced stiffness as A over the thickness: 20 over 0.5 gives 40. The 2D
  // branch has already stored words 75 to 80.
  if (flags.all3D && !failed)
    for (int k = 0; k < 6; ++k) v[74 + k] = static_cast<float>(v[80 + k] * inv);

  if (flags.anyElastic && fail && !flags.nonConstant) {
    (void)MatPost(28003058, 7);
    v[37] = 1.0f;
  }
  // Posted only when some plies lack a density and others have one; such plies still take up
  // thickness in the average.
  if (noDensity > 0 && noDensity < n) (void)MatPost(28003114, 7);
  return 0;
}

int MAT_COMP_RESULTS2(float values[120], int flag) {
  float* v = values;
  if (!flag) return 3;
  // One significant term in any group is enough to return 3, with the values untouched.
  const bool aniso = matLamHasCoupling(v) ||
                     matLamExceeds(v, {61, 62, 64, 66, 67, 68, 69, 70, 71, 72, 73, 74},
                                   matLamRefMax(v, {54, 55, 56, 57, 58, 59, 60, 63, 65})) ||
                     matLamExceeds(v, {27, 28, 29}, matLamRefMax(v, {24, 25, 26})) ||
                     matLamExceeds(v, {45, 46, 47}, matLamRefMax(v, {42, 43, 44})) || matLamHasQCoupling(v) ||
                     matLamExceeds(v, {18, 19, 21}, matLamRefMax(v, {17, 20, 22}));
  if (aniso) return 3;
  // Only terms found negligible are cleared. Words 77, 79 and 93 to 98 were tested too but keep
  // their small values.
  for (int w : {61, 62, 64, 66, 67, 68, 69, 70, 71, 72, 73, 74, 27, 28, 29, 45, 46, 47, 18, 19, 21})
    v[w - 1] = MatNullReal();
  return 2;
}

int MAT_COMP_RESULTS1(float values[120], int flag) {
  float* v = values;
  if (!flag) return 5;
  // Only in-plane references are used here; with words 24 and 25 at most 1e-5, word 27 counts
  // above 1e-11.
  const bool aniso = matLamHasCoupling(v) || matLamExceeds(v, {27}, matLamRefMax(v, {24, 25})) ||
                     matLamExceeds(v, {45}, matLamRefMax(v, {42, 43})) || matLamHasQCoupling(v) ||
                     matLamExceeds(v, {18}, matLamRefMax(v, {17, 20}));
  if (aniso) return 5;
  for (int w = 54; w <= 74; ++w) v[w - 1] = MatNullReal();
  // Besides the negligible in-plane terms, this clears words with a through-thickness part, which
  // were not tested and do not belong to a 2D result.
  for (int w : {77, 79, 26, 27, 28, 29, 44, 45, 46, 47, 18, 19, 21, 22}) v[w - 1] = MatNullReal();
  return 4;
}

int MatLamSynthCompositeProps(int laminateId, int method, const int* plyIds, int n, const int* distinctIds, int m,
                              float h, const float* thicknesses, const float* angles, float z0, float values[120]) {
  if (method != MAT_METHOD_LAMINATE) return 1;
  for (int k = 0; k < n; ++k) {
    // Zero thickness is accepted; the first negative one refuses the whole laminate and is
    // reported with both names.
    if (thicknesses[k] < 0.0f) {
      char ply[32] = {}, laminate[32] = {};
      (void)DbGetMaterialNameById(plyIds[k], ply);
      (void)DbGetMaterialNameById(laminateId, laminate);
      const float t = thicknesses[k];
      (void)MatPost(28004428, 3, {ply, laminate}, nullptr, &t);
      return 1;
    }
  }
  // Checked before allocating, since MAT_LAM_STEP2 reads the first record without a test of its
  // own.
  if (m <= 0 || n <= 0) return 1;
  auto* records = static_cast<MatPropRecord*>(MEM_ALLOC(kMatLamAppl, static_cast<unsigned>(m * sizeof(MatPropRecord))));
  auto* index = static_cast<int*>(MEM_ALLOC(kMatLamAppl, static_cast<unsigned>(n * sizeof(int))));
  if (!records || !index) {
    // One request may have succeeded while the other failed, so each block is released separately.
    if (records) MEM_FREE(kMatLamAppl, records);
    if (index) MEM_FREE(kMatLamAppl, index);
    return MAT_STS_NO_MEMORY;
  }
  MatSynthFlags flags;
  int result = MAT_LAM_STEP1(distinctIds, m, plyIds, n, records, index, &flags);
  if (result == 0) result = MAT_LAM_STEP2(index, thicknesses, angles, n, h, z0, records, flags, values);
  // Tidying runs last because it compares finished words. The directionality it returns is not
  // used here.
  if (result == 0) {
    if (flags.all3D)
      (void)MAT_COMP_RESULTS2(values, flags.cont);
    else
      (void)MAT_COMP_RESULTS1(values, flags.cont);
  }
  MEM_FREE(kMatLamAppl, records);
  MEM_FREE(kMatLamAppl, index);
  return result ? 1 : 0;
}
