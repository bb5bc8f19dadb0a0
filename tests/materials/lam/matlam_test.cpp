// Laminate synthesis against classical lamination theory worked in the test.
#include "materials/lam/matlam.h"

#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "tests/materials/util/comp/matcomptest.h"

namespace {

constexpr double kLamPi = 3.14159265358979323846;
using LamMat3 = std::array<double, 9>;  // row-major 3 by 3 in the test's own routines

// Plane-stress constants of one ply in its own axes. The second Poisson ratio is not stored, since
// it follows as nu12 x E2 / E1.
struct LamPly {
  double E1, E2, nu12, G12, a1, a2;
};

// Reduced stiffness of a ply rotated by theta, by the textbook formulas.
LamMat3 lamQbar(const LamPly& p, double thetaDeg) {
  // D is 1 - nu12 x nu21. For the ply of these tests it is about 0.9936, which gives Q11 = 140.9,
  // Q22 = 10.07 and Q12 = 3.02.
  const double D = 1 - p.nu12 * p.nu12 * p.E2 / p.E1;
  const double Q11 = p.E1 / D, Q22 = p.E2 / D, Q12 = p.nu12 * p.E2 / D, Q66 = p.G12;
  const double m = std::cos(thetaDeg * kLamPi / 180), n = std::sin(thetaDeg * kLamPi / 180);
  const double m2 = m * m, n2 = n * n;
  const double q11 = Q11 * m2 * m2 + 2 * (Q12 + 2 * Q66) * m2 * n2 + Q22 * n2 * n2;
  const double q22 = Q11 * n2 * n2 + 2 * (Q12 + 2 * Q66) * m2 * n2 + Q22 * m2 * m2;
  const double q12 = (Q11 + Q22 - 4 * Q66) * m2 * n2 + Q12 * (m2 * m2 + n2 * n2);
  const double q66 = (Q11 + Q22 - 2 * Q12 - 2 * Q66) * m2 * n2 + Q66 * (m2 * m2 + n2 * n2);
  // Both coupling terms hold odd powers of the sine, so they change sign with the angle. Plies at
  // +45 and -45 therefore cancel in A, though not in D, where the outer plies weigh more.
  const double q16 = (Q11 - Q12 - 2 * Q66) * m2 * m * n + (Q12 - Q22 + 2 * Q66) * m * n2 * n;
  const double q26 = (Q11 - Q12 - 2 * Q66) * m * n2 * n + (Q12 - Q22 + 2 * Q66) * m2 * m * n;
  return {q11, q12, q16, q12, q22, q26, q16, q26, q66};
}

// Cofactors over the determinant, so the matrix must not be singular. The stiffness sums passed in
// are positive definite for real plies.
LamMat3 lamInverse(const LamMat3& a) {
  const double det =
      a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) + a[2] * (a[3] * a[7] - a[4] * a[6]);
  return {(a[4] * a[8] - a[5] * a[7]) / det, (a[2] * a[7] - a[1] * a[8]) / det, (a[1] * a[5] - a[2] * a[4]) / det,
          (a[5] * a[6] - a[3] * a[8]) / det, (a[0] * a[8] - a[2] * a[6]) / det, (a[2] * a[3] - a[0] * a[5]) / det,
          (a[3] * a[7] - a[4] * a[6]) / det, (a[1] * a[6] - a[0] * a[7]) / det, (a[0] * a[4] - a[1] * a[3]) / det};
}

// A, B, D about the mid-plane, thermal force and moment, laminate constants.
struct LamClt {
  // The zero initialisers matter, because lamClt adds ply after ply to these arrays.
  LamMat3 A{}, B{}, D{};
  std::array<double, 3> NT{}, MT{};
  double Ex = 0, Ey = 0, nuxy = 0, Gxy = 0;
  std::array<double, 3> alpha{};
};

LamClt lamClt(const LamPly& p, const std::vector<double>& angles, double t) {
  LamClt r;
  const double h = t * static_cast<double>(angles.size());
  // Plies are stacked from the bottom upwards, with z = 0 at mid-height. Results compare with the
  // library only if its reference plane is put there too.
  double zb = -h / 2;
  for (double th : angles) {
    const double zt = zb + t;
    const LamMat3 q = lamQbar(p, th);
    const double m = std::cos(th * kLamPi / 180), n = std::sin(th * kLamPi / 180);
    // The ply expansions are turned into laminate axes. The third is an engineering shear strain,
    // hence the factor 2.
    const double ag[3] = {p.a1 * m * m + p.a2 * n * n, p.a1 * n * n + p.a2 * m * m, 2 * m * n * (p.a1 - p.a2)};
    for (int i = 0; i < 9; ++i) {
      r.A[i] += q[i] * t;
      // Equal plies at mirrored heights cancel here. For {0, 90} at 0.125 each the weights are
      // -0.0078 and +0.0078, so B11 is 0.0078 x (10.07 - 140.9), about -1.02.
      r.B[i] += q[i] * (zt * zt - zb * zb) / 2;
      r.D[i] += q[i] * (zt * zt * zt - zb * zb * zb) / 3;
    }
    for (int i = 0; i < 3; ++i) {
      const double s = q[i * 3] * ag[0] + q[i * 3 + 1] * ag[1] + q[i * 3 + 2] * ag[2];
      r.NT[i] += s * t;
      r.MT[i] += s * (zt * zt - zb * zb) / 2;
    }
    zb = zt;
  }
  // Only A is inverted, so the laminate constants are those of a plate held flat, even when B is
  // not zero.
  const LamMat3 a = lamInverse(r.A);
  r.Ex = 1 / (h * a[0]);
  r.Ey = 1 / (h * a[4]);
  r.nuxy = -a[1] / a[0];
  r.Gxy = 1 / (h * a[8]);
  // Free in-plane expansion is the inverse of A applied to the thermal force of a unit temperature
  // rise.
  for (int i = 0; i < 3; ++i) r.alpha[i] = a[i * 3] * r.NT[0] + a[i * 3 + 1] * r.NT[1] + a[i * 3 + 2] * r.NT[2];
  return r;
}

// Packed 3 by 3 (11, 12, 16, 22, 26, 66) of a record block.
void lamExpectPacked(const float* words, const LamMat3& m, double tol, const char* what) {
  const double expected[6] = {m[0], m[1], m[2], m[4], m[5], m[8]};
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(words[k], expected[k], tol * (1 + std::fabs(expected[k]))) << what << " term " << k;
}

class MatLamTest : public matcomptest::CompositeDbTest {
 protected:
  // The base fixture has to be set up before materials can be stored. The ply and the laminate are
  // created anew for each test.
  void SetUp() override {
    CompositeDbTest::SetUp();
    // A 2D orthotropic ply: E11, E22, NU12, G12, expansion, density.
    ply2d_ =
        material("carbon2d", 4,
                 {{2, kPly.E1}, {3, kPly.E2}, {5, kPly.nu12}, {8, kPly.G12}, {24, kPly.a1}, {25, kPly.a2}, {16, 1.6f}});
    lam_ = material("lam", 1, {}, 0, 6, 1);
  }
  // Builds a laminate of one material and one thickness, with one ply for each angle. z0 is the
  // height of the bottom face above the reference plane, so -h/2 puts that plane in the middle. A
  // failed call is reported by EXPECT, since ASSERT cannot be used in a function that returns a
  // value.
  std::vector<float> synth(int ply, const std::vector<float>& angles, float t, float z0) {
    std::vector<int> plies(angles.size(), ply);
    std::vector<float> thick(angles.size(), t);
    std::vector<float> v(120, 0.0f);
    const float h = t * static_cast<float>(angles.size());
    EXPECT_EQ(MatLamSynthCompositeProps(lam_, 1, plies.data(), static_cast<int>(plies.size()), &ply, 1, h, thick.data(),
                                        angles.data(), z0, v.data()),
              0);
    return v;
  }
  static constexpr LamPly kPly{140.0, 10.0, 0.3, 5.0, -0.5e-6, 30e-6};
  int ply2d_ = 0, lam_ = 0;
};

struct LamCase {
  const char* name;
  std::vector<float> angles;
  bool symmetric;
};

// The record keeps A in v[80] to v[85], D in v[86] to v[91] and B in v[92] to v[97], each packed
// as 11, 12, 16, 22, 26, 66.
TEST_F(MatLamTest, AbdAndConstantsAgainstHandLaminationTheory) {
  const float t = 0.125f;
  const LamCase cases[] = {{"symmetric cross-ply", {0, 90, 90, 0}, true},
                           {"balanced angle-ply", {45, -45, -45, 45}, true},
                           {"unsymmetric", {0, 90}, false}};
  for (const LamCase& c : cases) {
    const float h = t * static_cast<float>(c.angles.size());
    const std::vector<float> v = synth(ply2d_, c.angles, t, -h / 2);
    const LamClt ref = lamClt(kPly, std::vector<double>(c.angles.begin(), c.angles.end()), t);
    lamExpectPacked(&v[80], ref.A, 1e-5, c.name);
    lamExpectPacked(&v[86], ref.D, 1e-5, c.name);
    if (c.symmetric) {
      for (int k = 92; k < 98; ++k) EXPECT_NEAR(v[k], 0.0f, 1e-5) << c.name;
    } else {
      lamExpectPacked(&v[92], ref.B, 1e-5, c.name);
      EXPECT_GT(std::fabs(ref.B[0]), 1.0) << "the hand B is not trivially zero";
    }
    EXPECT_NEAR(v[1], ref.Ex, 1e-4 * ref.Ex) << c.name;
    EXPECT_NEAR(v[2], ref.Ey, 1e-4 * ref.Ey) << c.name;
    EXPECT_NEAR(v[4], ref.nuxy, 1e-4) << c.name;
    EXPECT_NEAR(v[7], ref.Gxy, 1e-4 * ref.Gxy) << c.name;
    for (int i = 0; i < 3; ++i) {
      // The small absolute part is needed for terms whose hand value is zero or nearly so, such as
      // the shear force of a cross-ply.
      EXPECT_NEAR(v[47 + i], ref.NT[i], 1e-6 + 1e-4 * std::fabs(ref.NT[i])) << c.name << " NT" << i;
      EXPECT_NEAR(v[50 + i], ref.MT[i], 1e-7 + 1e-4 * std::fabs(ref.MT[i])) << c.name << " MT" << i;
    }
    EXPECT_NEAR(v[23], ref.alpha[0], 1e-9) << c.name;
    EXPECT_NEAR(v[24], ref.alpha[1], 1e-9) << c.name;
    EXPECT_NEAR(v[15], 1.6f, 1e-6) << c.name << " density";
    EXPECT_EQ(v[38], h);
    EXPECT_EQ(v[39], static_cast<float>(c.angles.size()));
    EXPECT_TRUE(MatIsNullReal(v[37])) << c.name << " derivation did not fail";
    // Transverse shear of a 2D ply falls back on G12 in both directions.
    EXPECT_GT(v[116], 0.0f) << c.name;
  }
}

// Which words stay null tells what kind of result was stored: a symmetric cross-ply is orthotropic
// and leaves Q13 undefined, while the coupling of {0, 90} needs the anisotropic terms.
TEST_F(MatLamTest, ResultKindsOfTheTidyStep) {
  const float t = 0.125f;
  std::vector<float> v = synth(ply2d_, {0, 90, 90, 0}, t, -0.25f);
  EXPECT_TRUE(MatIsNullReal(v[76])) << "Q13 undefined in a 2D orthotropic result";
  EXPECT_TRUE(MatIsNullReal(v[53])) << "no 3D matrix from 2D plies";
  v = synth(ply2d_, {0, 90}, t, -0.125f);
  EXPECT_FALSE(MatIsNullReal(v[76])) << "coupling keeps the 2D anisotropic terms";
  // A single ply at 30 degrees: the laminate expands as the rotated ply.
  v = synth(ply2d_, {30}, t, -t / 2);
  const double m = std::cos(kLamPi / 6), n = 0.5;
  // With cos² = 0.75 and sin² = 0.25 the expansions are 7.125e-6 and 22.375e-6. The shear term is
  // about -26.4e-6, and its sign would flip for a ply at -30.
  EXPECT_NEAR(v[23], kPly.a1 * m * m + kPly.a2 * n * n, 1e-10);
  EXPECT_NEAR(v[24], kPly.a1 * n * n + kPly.a2 * m * m, 1e-10);
  EXPECT_NEAR(v[26], 2 * m * n * (kPly.a1 - kPly.a2), 1e-10) << "engineering shear expansion, sign of the angle";
}

TEST_F(MatLamTest, SingleIsotropicPlyAndOffset) {
  const int steel = material("steel", 1, {{2, 200.0f}, {5, 0.25f}, {16, 7.8f}});
  const float h = 2.0f;
  std::vector<float> v = synth(steel, {0}, h, -h / 2);
  // For E = 200 and NU = 0.25 this gives Q11 = 213.33, Q12 = 53.33 and G = 80.
  const double Q11 = 200.0 / (1 - 0.0625), Q12 = 0.25 * Q11, G = 80.0;
  EXPECT_NEAR(v[74], Q11, 1e-2);
  EXPECT_NEAR(v[75], Q12, 1e-2);
  EXPECT_NEAR(v[79], G, 1e-3);
  // Zero is expected exactly, because the faces lie at -1 and +1 and their squares cancel without
  // rounding.
  for (int k = 92; k < 98; ++k) EXPECT_EQ(v[k], 0.0f) << "B = 0";
  EXPECT_NEAR(v[86], Q11 * h * h * h / 12, 1e-2);
  EXPECT_NEAR(v[1], 200.0f, 1e-2) << "E from the averaged 3D stiffness";
  EXPECT_NEAR(v[4], 0.25f, 1e-5);
  EXPECT_NEAR(v[116], 80.0 * 5 / 6, 1e-2) << "shear correction 5/6 of a homogeneous plate";
  EXPECT_NEAR(v[119], 80.0 * 5 / 6, 1e-2);
  EXPECT_NEAR(v[117], 0.0f, 1e-3);
  EXPECT_TRUE(MatIsNullReal(v[60])) << "orthotropic result: C45 undefined";
  v = synth(steel, {0}, h, 0.0f);
  // Moving the reference plane to the bottom face gives every layer a positive arm. A11 is 213.33
  // x 2 = 426.7 and h / 2 is 1, so B11 has the same value.
  EXPECT_NEAR(v[92], v[80] * h / 2, 1e-2) << "B = A h / 2 with the reference plane at the bottom";
}

TEST_F(MatLamTest, OrthotropicPliesIn3D) {
  const int ortho = material("carbon", 2,
                             {{2, 140.0f},
                              {3, 10.0f},
                              {4, 10.0f},
                              {5, 0.3f},
                              {6, 0.4f},
                              {7, 0.3f * 10.0f / 140.0f},
                              {8, 5.0f},
                              {9, 3.5f},
                              {10, 5.0f}});
  MatModelFlags models;
  int report = 1, fd = 0;
  MatPropRecord ply;
  // The ply record is read back from the database for its derived 3D stiffness, which then serves
  // as the reference for the laminate.
  ASSERT_EQ(MAT_GET_PROP_RECORD(ortho, "carbon", 2, 0, 1, &models, &report, &fd, &ply), 0);
  std::vector<float> v = synth(ortho, {0, 90, 90, 0}, 0.25f, -0.5f);
  // The 90 degree ply swaps axes 1 and 2 and the shears 23 and 31.
  const float* C = &ply.w[53];
  // Half the thickness lies at 0 degrees and half at 90, so terms that the rotation swaps become
  // their mean, while C12 and C33 stay as in the ply.
  EXPECT_NEAR(v[53], (C[0] + C[3]) / 2, 1e-3) << "C11";
  EXPECT_NEAR(v[54], C[1], 1e-4) << "C12";
  EXPECT_NEAR(v[55], (C[2] + C[4]) / 2, 1e-4) << "C13";
  EXPECT_NEAR(v[58], C[5], 1e-4) << "C33";
  EXPECT_NEAR(v[62], (C[9] + C[11]) / 2, 1e-5) << "C55";
  EXPECT_TRUE(MatIsNullReal(v[65])) << "symmetric stack: orthotropic";
  v = synth(ortho, {0, 90}, 0.25f, -0.25f);
  EXPECT_FALSE(MatIsNullReal(v[65])) << "unsymmetric stack: anisotropic";
  EXPECT_GT(std::fabs(v[92]), 1e-3f);
}

// Hard refusals return 1: a second argument of 2, a negative thickness, or no plies at all.
// Problems found in the ply data further down return 0 and show up in the record or in a message.
TEST_F(MatLamTest, RefusalsAndFailures) {
  matcomptest::MessageRecorder messages;
  const int plies[] = {ply2d_, ply2d_};
  const float thick[] = {0.1f, -0.1f}, angles[] = {0, 0};
  std::vector<float> v(120);
  EXPECT_EQ(MatLamSynthCompositeProps(lam_, 2, plies, 2, plies, 1, 0.2f, thick, angles, 0, v.data()), 1);
  EXPECT_EQ(MatLamSynthCompositeProps(lam_, 1, plies, 2, plies, 1, 0.2f, thick, angles, 0, v.data()), 1);
  EXPECT_TRUE(messages.posted(28004428));
  const float ok[] = {0.1f, 0.1f};
  EXPECT_EQ(MatLamSynthCompositeProps(lam_, 1, plies, 0, plies, 1, 0.2f, ok, angles, 0, v.data()), 1);

  // A ply without any shear modulus ends the derivation.
  const int noShear = material("noshear", 4, {{2, 140.0f}, {3, 10.0f}, {5, 0.3f}, {8, 0.0f}});
  const int p2[] = {noShear};
  EXPECT_EQ(MatLamSynthCompositeProps(lam_, 1, p2, 1, p2, 1, 0.1f, ok, angles, 0, v.data()), 0);
  EXPECT_TRUE(messages.posted(28003058));
  // Status 0 does not mean complete here: v[37] is 1 when the derivation failed and null when it
  // went through.
  EXPECT_EQ(v[37], 1.0f);

  // A 2D ply among 3D plies is reported and integrates in 2D.
  const int steel = material("steel", 1, {{2, 200.0f}, {5, 0.25f}});
  const int mixed[] = {steel, ply2d_};
  const int distinct[] = {ply2d_, steel};
  messages.codes().clear();
  EXPECT_EQ(MatLamSynthCompositeProps(lam_, 1, mixed, 2, distinct, 2, 0.2f, ok, angles, -0.1f, v.data()), 0);
  EXPECT_TRUE(messages.posted(28003023));
  // One 2D ply is enough to leave the 3D stiffness of the whole laminate null, even though steel
  // could supply it.
  EXPECT_TRUE(MatIsNullReal(v[53])) << "2D integration";

  // A soft failure of a ply material leaves words 1 and 39 to 41.
  const int empty = material("empty", 4, {});
  const int p3[] = {empty};
  EXPECT_EQ(MatLamSynthCompositeProps(lam_, 1, p3, 1, p3, 1, 0.1f, ok, angles, 0.5f, v.data()), 0);
  // The stiffness words stay null, but the thickness in v[38] and the offset in v[40] are still
  // stored.
  EXPECT_TRUE(MatIsNullReal(v[1]));
  EXPECT_EQ(v[38], 0.1f);
  EXPECT_EQ(v[40], 0.5f);
}

}  // namespace

namespace {

// Transverse shear stiffness of a sandwich by numerical integration of the
// shear flow through the thickness: S(z) = integral of E (zn - z) from the
// bottom, H = N^2 / (h integral of S^2 / G).
TEST_F(MatLamTest, TransverseShearOfASandwichByQuadrature) {
  const int steel = material("steel", 1, {{2, 200.0f}, {5, 0.25f}});
  const int alu = material("alu", 1, {{2, 70.0f}, {5, 0.33f}});
  const int plies[] = {steel, alu, steel};
  const int distinct[] = {steel, alu};
  const float t[] = {0.1f, 0.4f, 0.1f}, angles[] = {0, 0, 0};
  std::vector<float> v(120);
  ASSERT_EQ(MatLamSynthCompositeProps(lam_, 1, plies, 3, distinct, 2, 0.6f, t, angles, -0.3f, v.data()), 0);
  // The faces are 0.1 thick in a total of 0.6, so the core reaches from -0.2 to 0.2. The shear
  // moduli follow from E / (2 (1 + NU)): 80 for steel and about 26.3 for the core.
  auto E = [](double z) { return std::fabs(z) > 0.2 ? 200.0 : 70.0; };
  auto G = [](double z) { return std::fabs(z) > 0.2 ? 200.0 / 2.5 : 70.0 / 2.66; };
  const int steps = 60000;
  const double h = 0.6, dz = h / steps;
  double N = 0, S = 0, integral = 0;
  for (int i = 0; i < steps; ++i) {
    const double z = -h / 2 + (i + 0.5) * dz;
    // N is the bending stiffness about the neutral axis zn, which is 0 because the stack is
    // symmetric. It comes to about 2.907.
    N += E(z) * z * z * dz;
  }
  for (int i = 0; i < steps; ++i) {
    const double z = -h / 2 + (i + 0.5) * dz;
    // Half of each slice is added before S is used and half after it, so that S is taken at the
    // middle of the slice, where G is evaluated.
    const double half = E(z) * (0.0 - z) * dz / 2;
    S += half;
    integral += S * S / G(z) * dz;
    S += half;
  }
  // For a homogeneous plate the same formula gives 5/6 of G, the factor checked for the single
  // steel ply.
  const double H = N * N / (h * integral);
  EXPECT_NEAR(v[116], H, 1e-3 * H);
  EXPECT_NEAR(v[119], H, 1e-3 * H);
  EXPECT_NEAR(v[117], 0.0f, 1e-3);
}

TEST_F(MatLamTest, PlyMaterialsByName) {
  // Names are fixed fields of 32 characters padded with blanks. The extra byte only holds the
  // terminator of the literal.
  const char distinct[32 + 1] = "carbon2d                        ";
  char plies[64];
  std::memset(plies, ' ', sizeof plies);
  std::memcpy(plies, "carbon2d", 8);
  // The second name starts at offset 32. Its "m:" prefix is not part of the material name, so both
  // plies refer to the same distinct material.
  std::memcpy(plies + 32, "m:carbon2d", 10);
  MatPropRecord rec[1];
  int index[2] = {};
  MatSynthFlags flags;
  ASSERT_EQ(MAT_LAM_STEP1_BY_NAME(distinct, 1, plies, 2, rec, index, &flags), 0);
  // The indices count from 1 into the list of distinct materials.
  EXPECT_EQ(index[0], 1);
  EXPECT_EQ(index[1], 1);
  EXPECT_EQ(flags.all3D, 0);
  EXPECT_NEAR(rec[0].word(75), kPly.E1 / (1 - kPly.nu12 * kPly.nu12 * kPly.E2 / kPly.E1), 1e-3);
  matcomptest::MessageRecorder messages;
  // The padding to 10 characters overwrites all of "m:carbon2d", so no rest of the old name is
  // left in the field.
  std::memcpy(plies + 32, "nothing   ", 10);
  EXPECT_EQ(MAT_LAM_STEP1_BY_NAME(distinct, 1, plies, 2, rec, index, &flags), 1);
  EXPECT_TRUE(messages.posted(28004417));
}

}  // namespace
