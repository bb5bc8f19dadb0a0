// Halpin-Tsai synthesis against the equations written out in the test.
#include "materials/hal/mathal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/materials/util/comp/matcomptest.h"

namespace {

// The Halpin-Tsai equation and the rule of mixtures, independently.
double halH(double pf, double pm, double xi, double vf) {
  // Equal constituents give eta = 0 and so the matrix value, whatever xi is. For pf = 15, pm =
  // 3.5, xi = 2.242 and vf = 0.6, eta is about 0.503 and the result about 8.41.
  const double eta = (pf / pm - 1) / (pf / pm + xi);
  return pm * (1 + xi * eta * vf) / (1 - eta * vf);
}

// The pairs are word numbers counted from 1 and values, so word 2 lies in w[1]. Words not listed
// are set to zero, not to the null real.
MatPropRecord halRecord(std::initializer_list<std::pair<int, float>> words) {
  MatPropRecord r;
  for (float& w : r.w) w = 0.0f;
  for (const auto& p : words) r.word(p.first) = p.second;
  return r;
}

// A sum below 1, such as 0.9, posts a message but goes on, and two zero fractions are refused.
TEST(MatHal, VolumeFractions) {
  matcomptest::MessageRecorder messages;
  EXPECT_EQ(MAT_HAL_STEP1(0.6f, 0.4f), 0);
  EXPECT_TRUE(messages.codes().empty());
  EXPECT_EQ(MAT_HAL_STEP1(0.5f, 0.4f), 0);
  EXPECT_TRUE(messages.posted(28004432));
  EXPECT_EQ(MAT_HAL_STEP1(0.0f, 0.0f), 1);
  EXPECT_TRUE(messages.posted(28003057));
  // The recorder collects codes over the whole test, so it is emptied before the next check that
  // nothing was posted.
  messages.codes().clear();
  EXPECT_EQ(MAT_HAL_STEP1(0.7f, 0.4f), 0) << "a sum above 1 is accepted silently";
  EXPECT_TRUE(messages.codes().empty());
}

TEST(MatHal, ParametersAndEquationsOfContinuousFibres) {
  // X is a correction that grows steeply with the fibre fraction: about 0.242 at 0.6, but only
  // 0.0002 at 0.3.
  const double vf = 0.6, vm = 0.4, X = 40 * std::pow(vf, 10);
  const float ratios[2] = {10.0f, 4.0f};
  float xi[9];
  // The aspect ratios 10 and 4 are passed but do not enter the values expected for geometry 1.
  MAT_HAL_STEP3(1, 0.6f, 1, ratios, 0.35f, xi);
  EXPECT_NEAR(xi[1], X + 2, 1e-5);
  EXPECT_NEAR(xi[3], X + 1, 1e-5);
  // For a matrix Poisson ratio of 0.35 this is 1 / 2.95, about 0.339.
  EXPECT_NEAR(xi[4], 1 / (4 - 3 * 0.35), 1e-6);
  // Transversely isotropic fibre, isotropic matrix.
  const MatPropRecord f = halRecord({{2, 230}, {3, 15}, {4, 15}, {5, 0.2f}, {6, 0.25f}, {8, 24}, {9, 6}, {10, 24}});
  const MatPropRecord m = halRecord(
      {{2, 3.5f}, {3, 3.5f}, {4, 3.5f}, {5, 0.35f}, {6, 0.35f}, {7, 0.35f}, {8, 1.3f}, {9, 1.3f}, {10, 1.3f}});
  float c[9];
  MAT_HALPIN_TSAI(1, 0.6f, 0.4f, 1, xi, f, m, c);
  // E11 follows the rule of mixtures, 138 + 1.4 = 139.4, while E22 and G12 come from the equation
  // with their own xi.
  const double E11 = 230 * vf + 3.5 * vm, E22 = halH(15, 3.5, X + 2, vf), G12 = halH(24, 1.3, X + 1, vf);
  const double G23 = halH(6, 1.3, 1 / (4 - 3 * 0.35), vf);
  EXPECT_NEAR(c[0], E11, 1e-3);
  EXPECT_NEAR(c[1], E22, 1e-4);
  // Exact equality is wanted here: directions 2 and 3 must carry the same number, not two results
  // that are merely close.
  EXPECT_EQ(c[2], c[1]);
  EXPECT_NEAR(c[3], 0.2 * vf + 0.35 * vm, 1e-6);
  EXPECT_NEAR(c[6], G12, 1e-4);
  EXPECT_EQ(c[8], c[6]);
  EXPECT_NEAR(c[7], G23, 1e-4);
  // With option 1, G23 comes from the equation and NU23 follows from isotropy in the 2-3 plane:
  // 8.41 / (2 x 2.656) - 1 is about 0.58.
  EXPECT_NEAR(c[4], E22 / (2 * G23) - 1, 1e-4);
  // Reciprocity gives the small Poisson ratio: 0.26 x 8.41 / 139.4 is about 0.016.
  EXPECT_NEAR(c[5], c[3] * E22 / E11, 1e-6);
  // Option 2 takes NU23 from the equation and G23 from it.
  MAT_HAL_STEP3(1, 0.6f, 2, ratios, 0.35f, xi);
  // The parameters were computed again with option 2 just before, because xi and the equations
  // have to use the same option.
  MAT_HALPIN_TSAI(1, 0.6f, 0.4f, 2, xi, f, m, c);
  const double nu23 = halH(0.25, 0.35, X + 2, vf);
  EXPECT_NEAR(c[4], nu23, 1e-5);
  EXPECT_NEAR(c[7], E22 / (2 * (1 + nu23)), 1e-4);
  // Ribbons: xi of the aspect ratios.
  MAT_HAL_STEP3(4, 0.6f, 1, ratios, 0.35f, xi);
  // The ratios now matter: 2 x 10 + X and 2 x 4 + X here, and the 7 in the power below is the mean
  // of 10 and 4.
  EXPECT_NEAR(xi[0], 20 + X, 1e-4);
  EXPECT_NEAR(xi[1], 8 + X, 1e-4);
  EXPECT_NEAR(xi[4], std::pow(7.0, 1.73) + X, 1e-3);
  MAT_HALPIN_TSAI(4, 0.6f, 0.4f, 1, xi, f, m, c);
  // Ribbons take E11 from the equation as well, not from the rule of mixtures, and NU23 from the
  // inverse mixture: 0.0875 / 0.31 is about 0.282.
  EXPECT_NEAR(c[0], halH(230, 3.5, 20 + X, vf), 1e-3);
  EXPECT_NEAR(c[4], 0.25 * 0.35 / (vf * 0.35 + (1 - vf) * 0.25), 1e-6);
}

// Mixing a material with itself must return it for each of the five geometries, because eta
// vanishes and xi drops out.
TEST(MatHal, EqualConstituentsAndParticles) {
  const MatPropRecord a = halRecord({{2, 70}, {3, 70}, {4, 70}, {5, 0.3f}, {6, 0.3f}, {8, 27}, {9, 27}, {10, 27}});
  float xi[9], c[9];
  const float ratios[2] = {5, 5};
  for (int g = 1; g <= 5; ++g) {
    MAT_HAL_STEP3(g, 0.5f, 1, ratios, 0.3f, xi);
    MAT_HALPIN_TSAI(g, 0.5f, 0.5f, 1, xi, a, a, c);
    EXPECT_NEAR(c[1], 70.0f, 1e-3) << "geometry " << g;
    EXPECT_NEAR(c[6], 27.0f, 1e-4) << "geometry " << g;
  }
  // Particles in a matrix: isotropic composite.
  const MatPropRecord p = halRecord({{2, 400}, {5, 0.2f}, {8, 400 / 2.4f}});
  const MatPropRecord m = halRecord({{2, 3}, {5, 0.35f}, {7, 0.35f}, {8, 3 / 2.7f}});
  MAT_HAL_STEP3(5, 0.3f, 1, ratios, 0.35f, xi);
  MAT_HALPIN_TSAI(5, 0.3f, 0.7f, 1, xi, p, m, c);
  const double X = 40 * std::pow(0.3, 10);
  const double E = halH(400, 3, X + 2, 0.3), G = halH(400 / 2.4, 3 / 2.7, X + 1, 0.3);
  EXPECT_NEAR(c[0], E, 1e-4);
  // One modulus has to fill all three directions exactly, and the Poisson ratios then follow from
  // E and G.
  EXPECT_EQ(c[1], c[0]);
  EXPECT_EQ(c[2], c[0]);
  EXPECT_NEAR(c[7], G, 1e-4);
  EXPECT_NEAR(c[3], E / (2 * G) - 1, 1e-5);
  EXPECT_EQ(c[4], c[3]);
}

TEST(MatHal, LevinExpansionOfAnIsotropicPair) {
  // Bulk moduli Kf, Km, composite K: alpha = mean + (af - am)(1/K - mean(1/K)) / (1/Kf - 1/Km).
  auto iso = [](double E, double nu, float S[36]) {
    // Fills a 6 by 6 compliance matrix. The shear terms are 1 / G, which goes with engineering
    // shear strain, and the matrix is symmetric, so row or column order makes no difference.
    for (int k = 0; k < 36; ++k) S[k] = 0.0f;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) S[j * 6 + i] = static_cast<float>(i == j ? 1 / E : -nu / E);
    for (int i = 3; i < 6; ++i) S[i * 6 + i] = static_cast<float>(2 * (1 + nu) / E);
  };
  float Sf[36], Sm[36], S[36];
  iso(400, 0.2, Sf);
  iso(3, 0.35, Sm);
  iso(8, 0.33, S);
  const float af[6] = {5e-6f, 5e-6f, 5e-6f, 0, 0, 0}, am[6] = {60e-6f, 60e-6f, 60e-6f, 0, 0, 0};
  const float fr[2] = {0.3f, 0.7f};
  float alpha[6];
  MAT_LEVIN_EXPANSION(fr, af, am, Sf, Sm, S, alpha);
  // The inverse bulk moduli are 0.0045 for the fibre, 0.3 for the matrix and 0.1275 for the
  // composite. The mean expansion of 43.5e-6 is thereby lowered by about 15.6e-6 to 27.9e-6.
  auto invK = [](double E, double nu) { return 3 * (1 - 2 * nu) / E; };
  const double mean = 0.3 * 5e-6 + 0.7 * 60e-6;
  const double expected = mean + (5e-6 - 60e-6) * (invK(8, 0.33) - (0.3 * invK(400, 0.2) + 0.7 * invK(3, 0.35))) /
                                     (invK(400, 0.2) - invK(3, 0.35));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(alpha[i], expected, 1e-9) << i;
  EXPECT_NEAR(alpha[3], 0.0f, 1e-12);
  // Passing the fibre compliance twice makes the difference that has to be inverted zero, so the
  // plain volume mean, 43.5e-6, is expected.
  MAT_LEVIN_EXPANSION(fr, af, am, Sf, Sf, S, alpha);
  EXPECT_NEAR(alpha[0], 0.3 * 5e-6 + 0.7 * 60e-6, 1e-10) << "singular difference: the mean";
}

class MatHalDbTest : public matcomptest::CompositeDbTest {};

TEST_F(MatHalDbTest, SynthesisThroughTheDatabase) {
  // Word 7 is set to NU12 x E22 / E11, which keeps the orthotropic compliance symmetric.
  const int fibre = material("carbon", 2,
                             {{2, 230},
                              {3, 15},
                              {4, 15},
                              {5, 0.2f},
                              {6, 0.25f},
                              {7, 0.2f * 15 / 230.0f},
                              {8, 24},
                              {9, 6},
                              {10, 24},
                              {16, 1.8f},
                              {24, -0.5e-6f},
                              {25, 7e-6f},
                              {26, 7e-6f},
                              {17, 10.0f},
                              {20, 1.0f},
                              {22, 1.0f},
                              {23, 0.7f}});
  // The isotropic matrix is stored without a shear modulus, so the synthesis has to work from E
  // and NU alone.
  const int matrix = material("epoxy", 1, {{2, 3.5f}, {5, 0.35f}, {16, 1.2f}, {24, 55e-6f}, {17, 0.2f}, {23, 1.1f}});
  matcomptest::MessageRecorder messages;
  float xi[9] = {};
  const float ratios[2] = {0, 0};
  std::vector<float> v(120);
  // The 0 before the fractions asks for computed parameters, which come back in xi. The ratios can
  // be zero because continuous fibres do not use them. v counts from 0, so v[15] is word 16.
  ASSERT_EQ(MatHalSynthCompositeProps(5, 3, fibre, matrix, 1, 1, 0, 0.6f, 0.4f, ratios, xi, v.data()), 0);
  EXPECT_TRUE(messages.codes().empty()) << messages.codes().front();
  EXPECT_EQ(v[36], 1.0f) << "geometry code";
  const double X = 40 * std::pow(0.6, 10);
  EXPECT_NEAR(xi[1], X + 2, 1e-5) << "computed parameters are handed back";
  EXPECT_NEAR(v[1], 230 * 0.6 + 3.5 * 0.4, 1e-3);
  EXPECT_NEAR(v[2], halH(15, 3.5, X + 2, 0.6), 1e-4);
  EXPECT_NEAR(v[15], 1.8 * 0.6 + 1.2 * 0.4, 1e-5);
  // This word is averaged by mass, not by volume: 1.284 / 1.56 is about 0.823, with the density of
  // 1.56 checked in the line above.
  EXPECT_NEAR(v[22], (1.8 * 0.7 * 0.6 + 1.2 * 1.1 * 0.4) / (1.8 * 0.6 + 1.2 * 0.4), 1e-6);
  EXPECT_NEAR(v[16], 0.6 * 10 + 0.4 * 0.2, 1e-5);
  EXPECT_GT(v[53], v[56]) << "stiff along the fibres";
  EXPECT_GT(v[23], -0.5e-6f);
  EXPECT_LT(v[23], 55e-6f);
  EXPECT_GT(v[24], v[23]) << "transverse expansion above the axial";
  EXPECT_TRUE(MatIsNullReal(v[37]));

  // User parameters are used unchanged.
  float mine[9] = {1, 2, 1, 1, 0.5f, 0, 0, 0, 0};
  // With the flag at 1 the caller's parameters are input, so E22 is now expected with xi = 2
  // instead of X + 2.
  ASSERT_EQ(MatHalSynthCompositeProps(5, 3, fibre, matrix, 1, 1, 1, 0.6f, 0.4f, ratios, mine, v.data()), 0);
  EXPECT_EQ(mine[1], 2.0f);
  EXPECT_NEAR(v[2], halH(15, 3.5, 2, 0.6), 1e-4);

  // A blank fibre of ribbons, and a refused method.
  MatPropRecord a, b;
  MatSynthFlags flags;
  EXPECT_EQ(MAT_HAL_STEP2("   ", "epoxy", 3, &a, &b, &flags), 1);
  EXPECT_TRUE(messages.posted(28004421));
  EXPECT_EQ(MatHalSynthCompositeProps(5, 2, fibre, matrix, 1, 1, 0, 0.6f, 0.4f, ratios, xi, v.data()), 1);
  // An isotropic fibre of continuous fibres is reported, not refused.
  messages.codes().clear();
  ASSERT_EQ(MatHalSynthCompositeProps(5, 3, matrix, matrix, 1, 1, 0, 0.6f, 0.4f, ratios, xi, v.data()), 0);
  EXPECT_TRUE(messages.posted(28004411));
}

}  // namespace
