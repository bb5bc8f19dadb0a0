// Rule-of-mixtures synthesis against the Voigt average worked by hand.
#include "materials/mix/matmix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/materials/util/comp/matcomptest.h"

namespace {

class MatMixTest : public matcomptest::CompositeDbTest {
 protected:
  // One id, one fraction and three angles belong to each component, while distinct lists each
  // material once. In the returned vector, word n of the record sits at index n - 1, so E, word 2,
  // is v[1].
  std::vector<float> mix(const std::vector<int>& ids, const std::vector<int>& distinct,
                         const std::vector<float>& fractions, std::vector<float> angles = {}) {
    // No angles means unrotated components: three zeros for each of them.
    if (angles.empty()) angles.assign(ids.size() * 3, 0.0f);
    std::vector<float> v(120, 0.0f);
    // EXPECT is used because ASSERT needs a function returning void.
    EXPECT_EQ(MatMixSynthCompositeProps(99, 2, ids.data(), static_cast<int>(ids.size()), distinct.data(),
                                        static_cast<int>(distinct.size()), fractions.data(), angles.data(), v.data()),
              0);
    return v;
  }
};

// Lame constants of E and nu.
struct MixIso {
  // Kept in double so that the hand-worked values add no rounding of their own. For E = 200 and nu
  // = 0.25 they are lambda = 80, G = 80 and K = 133.3.
  double E, nu, alpha, rho, c;
  double lambda() const { return E * nu / ((1 + nu) * (1 - 2 * nu)); }
  double G() const { return E / (2 * (1 + nu)); }
  double K() const { return lambda() + 2 * G() / 3; }
};

TEST_F(MatMixTest, TwoIsotropicComponentsAgainstTheVoigtAverage) {
  const MixIso a{200.0, 0.25, 12e-6, 7.8, 0.5}, b{70.0, 0.33, 23e-6, 2.7, 0.9};
  const int ia =
      material("steel", 1, {{2, 200.0f}, {5, 0.25f}, {24, 12e-6f}, {16, 7.8f}, {23, 0.5f}, {30, 1.0f}, {17, 50.0f}});
  const int ib =
      material("alu", 1, {{2, 70.0f}, {5, 0.33f}, {24, 23e-6f}, {16, 2.7f}, {23, 0.9f}, {30, 3.0f}, {17, 200.0f}});
  const double va = 0.6, vb = 0.4;
  const std::vector<float> v = mix({ia, ib}, {ia, ib}, {0.6f, 0.4f});
  // The stiffness terms are averaged by volume, not E and nu: lambda = 0.6 * 80 + 0.4 * 51.08 =
  // 68.4 and G = 0.6 * 80 + 0.4 * 26.32 = 58.5.
  const double lam = va * a.lambda() + vb * b.lambda(), G = va * a.G() + vb * b.G();
  EXPECT_NEAR(v[53], lam + 2 * G, 1e-3 * (lam + 2 * G)) << "C11";
  EXPECT_NEAR(v[54], lam, 1e-3 * lam) << "C12";
  EXPECT_NEAR(v[59], G, 1e-3 * G) << "C44";
  // Engineering constants follow from the mixed lambda and G. This gives nu of about 0.27, where
  // averaging nu directly would give 0.282, so the check tells the two methods apart.
  const double E = G * (3 * lam + 2 * G) / (lam + G), nu = lam / (2 * (lam + G));
  EXPECT_NEAR(v[1], E, 1e-3 * E);
  EXPECT_NEAR(v[4], nu, 1e-4);
  EXPECT_NEAR(v[7], G, 1e-3 * G);
  // Free thermal strain of the mixed stiffness: sum v K alpha / sum v K.
  const double alpha = (va * a.K() * a.alpha + vb * b.K() * b.alpha) / (va * a.K() + vb * b.K());
  // About 14.8e-6, pulled toward the stiffer component; volume fractions alone would give 16.4e-6.
  EXPECT_NEAR(v[23], alpha, 1e-3 * alpha);
  EXPECT_NEAR(v[25], alpha, 1e-3 * alpha);
  EXPECT_NEAR(v[15], va * a.rho + vb * b.rho, 1e-5);
  // Specific heat is weighted by mass, not volume: (2.34 + 0.972) / 5.76 = 0.575, against 0.66 by
  // volume.
  EXPECT_NEAR(v[22], (va * a.rho * a.c + vb * b.rho * b.c) / (va * a.rho + vb * b.rho), 1e-6);
  EXPECT_NEAR(v[29], 0.6 + 1.2, 1e-6);
  EXPECT_NEAR(v[16], 0.6 * 50 + 0.4 * 200, 1e-3) << "conductivity";
  EXPECT_NEAR(v[74], E / (1 - nu * nu), 1e-3 * E) << "plane-stress reduction";
  EXPECT_TRUE(MatIsNullReal(v[65])) << "orthotropic result";
  EXPECT_EQ(v[39], 2.0f);

  // Listed in the other order, each fraction stays with its own material.
  const std::vector<float> w = mix({ib, ia}, {ia, ib}, {0.4f, 0.6f});
  // The tolerance is relative for large words such as C11 and close to absolute for small ones.
  for (int k : {1, 4, 7, 15, 23, 53}) EXPECT_NEAR(w[k], v[k], 1e-5 * (1 + std::fabs(v[k]))) << k;
}

TEST_F(MatMixTest, OneMaterialTwiceAndRotatedComponents) {
  const int steel = material("steel", 1, {{2, 200.0f}, {5, 0.25f}});
  // Two components share one material, so the id count and the distinct count differ. Halves of
  // the same steel must give back its own E = 200 and C11 = 80 + 2 * 80 = 240.
  const std::vector<float> v = mix({steel, steel}, {steel}, {0.5f, 0.5f});
  EXPECT_NEAR(v[1], 200.0f, 1e-2);
  EXPECT_NEAR(v[53], 240.0f, 1e-2);
  EXPECT_TRUE(MatIsNullReal(v[60]));

  // Stiff along axis 1 and equal along 2 and 3. Word 7 is set to NU13 * E33 / E11 = 0.0214, which
  // keeps the compliance symmetric.
  const int fibre = material("fibre", 2,
                             {{2, 140.0f},
                              {3, 10.0f},
                              {4, 10.0f},
                              {5, 0.3f},
                              {6, 0.4f},
                              {7, 0.3f * 10.0f / 140.0f},
                              {8, 5.0f},
                              {9, 3.5f},
                              {10, 5.0f},
                              {17, 10.0f},
                              {20, 1.0f},
                              {22, 1.0f}});
  // The first angle turns the component about axis 3, so 90 degrees exchanges axes 1 and 2 and
  // leaves axis 3 alone.
  const std::vector<float> r = mix({fibre}, {fibre}, {1.0f}, {90.0f, 0.0f, 0.0f});
  const std::vector<float> z = mix({fibre}, {fibre}, {1.0f});
  EXPECT_NEAR(r[53], z[56], 1e-3) << "C11 of the 90 degree component is C22";
  // Shear terms run 12, 23, 31. The quarter turn keeps the first and exchanges the other two, so
  // C55 rises from G23 = 3.5 to G31 = 5.
  EXPECT_NEAR(r[62], z[64], 1e-4) << "C55 and C66 swap";
  EXPECT_NEAR(r[1], 10.0f, 1e-3) << "E1 along the rotated axis";
  EXPECT_NEAR(r[16], 1.0f, 1e-5) << "conductivity rotated";
  EXPECT_NEAR(r[19], 10.0f, 1e-4);
  // At 30 degrees the conductivity gains K12 = cs (K1 - K2).
  const std::vector<float> t = mix({fibre}, {fibre}, {1.0f}, {30.0f, 0.0f, 0.0f});
  // cos 30 * sin 30 = sqrt(3) / 4 and K1 - K2 = 10 - 1 = 9, which gives about 3.9.
  EXPECT_NEAR(t[17], std::sqrt(3.0) / 4 * 9.0, 1e-4);
  EXPECT_FALSE(MatIsNullReal(t[65])) << "an off-axis component gives an anisotropic result";
}

TEST_F(MatMixTest, Refusals) {
  // The recorder has to exist before the refused calls, since the posted message numbers are read
  // from it.
  matcomptest::MessageRecorder messages;
  const int sheet = material("sheet", 4, {{2, 70.0f}, {3, 70.0f}, {5, 0.3f}, {8, 27.0f}});
  const int ids[] = {sheet};
  const float f[] = {1.0f}, a[] = {0, 0, 0};
  std::vector<float> v(120);
  EXPECT_EQ(MatMixSynthCompositeProps(1, 2, ids, 1, ids, 1, f, a, v.data()), 1);
  EXPECT_TRUE(messages.posted(28003037)) << "2D component";
  EXPECT_EQ(MatMixSynthCompositeProps(1, 1, ids, 1, ids, 1, f, a, v.data()), 1);
  EXPECT_EQ(MatMixSynthCompositeProps(1, 2, ids, 0, ids, 1, f, a, v.data()), 1);
  const int missing[] = {4242};
  EXPECT_EQ(MatMixSynthCompositeProps(1, 2, missing, 1, missing, 1, f, a, v.data()), 1);
  EXPECT_TRUE(messages.posted(28004418));
}

}  // namespace
