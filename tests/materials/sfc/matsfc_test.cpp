// Short-fibre synthesis against the orientation average worked in the test.
#include "materials/sfc/matsfc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "materials/hal/mathal.h"
#include "db/fa/mp/dbcomposite.h"
#include "tests/materials/util/comp/matcomptest.h"
#include "utilities/sys/utlcontinue.h"

namespace {

constexpr double kSfcPi = 3.14159265358979323846;

TEST(MatSfc, GeneratorRestartsAtItsSeed) {
  int state = -1;
  float r[3];
  MAT_RANDOM(&state, 3, r);
  // A state of -1 starts the sequence from 31415, giving s1 = 149568 and a first value of about
  // 0.5706.
  const long long s1 = (8189LL * 31415 + 55397) % 262144;
  // Exact equality holds because the numerator stays below 2^18, which a float stores exactly, and
  // the divisor is 2^18.
  EXPECT_EQ(r[0], static_cast<float>(s1) / 262144.0f);
  // The second value continues from s1, so the seed is applied once per sequence and not once per
  // number.
  const long long s2 = (8189LL * s1 + 55397) % 262144;
  EXPECT_EQ(r[1], static_cast<float>(s2) / 262144.0f);
  // Another negative state checks the range: the remainder is at most 262143, so 1.0 is never
  // reached.
  state = -5;
  MAT_RANDOM(&state, 1, r);
  EXPECT_GE(r[0], 0.0f);
  EXPECT_LT(r[0], 1.0f);
}

TEST(MatSfc, Rotations) {
  float R[9];
  MAT_SFC_BASE_ROTATION(0.0f, 0.0f, R);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(R[k], k % 4 == 0 ? 1.0f : 0.0f, 1e-7) << k;
  MAT_SFC_SAMPLE_ROTATION(20.0f, 10.0f, R);
  // Orthonormal columns.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double d = 0;
      // Three consecutive entries form one column, so R[i * 3 + k] is row k of column i.
      for (int k = 0; k < 3; ++k) d += R[i * 3 + k] * R[j * 3 + k];
      EXPECT_NEAR(d, i == j ? 1.0 : 0.0, 1e-6) << i << j;
    }
  // Orthonormal columns alone would accept a wrong angle, so this case pins actual entries.
  // Entries 1 and 2 take up the whole unit length of the first column, since 1/2 + 1/2 = 1.
  MAT_SFC_SAMPLE_ROTATION(90.0f, 90.0f, R);
  EXPECT_NEAR(R[1], 0.70710677f, 1e-7);
  EXPECT_NEAR(R[2], 0.70710677f, 1e-7);
  EXPECT_NEAR(R[3], -1.0f, 1e-7);
}

class MatSfcTest : public matcomptest::CompositeDbTest {};

// Reduced stiffness of an orthotropic ply at theta (textbook formulas).
void sfcQbar(double E1, double E2, double nu12, double G12, double th, double q[6]) {
  // D is 1 - NU12 * NU21 with NU21 = NU12 * E2 / E1. For E1 = 40, E2 = 8 and NU12 = 0.3 it is 1 -
  // 0.09 * 0.2 = 0.982, so Q11 is about 40.7.
  const double D = 1 - nu12 * nu12 * E2 / E1;
  const double Q11 = E1 / D, Q22 = E2 / D, Q12 = nu12 * E2 / D, Q66 = G12;
  const double m = std::cos(th * kSfcPi / 180), n = std::sin(th * kSfcPi / 180);
  const double m2 = m * m, n2 = n * n;
  // The six terms come out as 11, 12, 16, 22, 26, 66, the order of words 75 to 80, so the caller
  // can compare them index by index.
  q[0] = Q11 * m2 * m2 + 2 * (Q12 + 2 * Q66) * m2 * n2 + Q22 * n2 * n2;
  q[1] = (Q11 + Q22 - 4 * Q66) * m2 * n2 + Q12 * (m2 * m2 + n2 * n2);
  q[2] = (Q11 - Q12 - 2 * Q66) * m2 * m * n + (Q12 - Q22 + 2 * Q66) * m * n2 * n;
  q[3] = Q11 * n2 * n2 + 2 * (Q12 + 2 * Q66) * m2 * n2 + Q22 * m2 * m2;
  q[4] = (Q11 - Q12 - 2 * Q66) * m * n2 * n + (Q12 - Q22 + 2 * Q66) * m2 * m * n;
  q[5] = (Q11 + Q22 - 2 * Q12 - 2 * Q66) * m2 * n2 + Q66 * (m2 * m2 + n2 * n2);
}

TEST_F(MatSfcTest, InPlaneAverageOfATwoDimensionalComponent) {
  const int uni = material("uni", 4, {{2, 40.0f}, {3, 8.0f}, {5, 0.3f}, {8, 4.0f}, {16, 1.9f}, {23, 0.8f}});
  const int sfc = material("sfc", 1, {}, 0, 6, 4);
  std::vector<float> v(120);
  const float theta = 10.0f, sigma = 15.0f;
  const int n = 50;
  ASSERT_EQ(MatSfcSynthCompositeProps(sfc, 4, uni, 1, n, theta, sigma, 0, 0, 0, v.data()), 0);
  // The same samples, weights and average, worked independently.
  long long s = 31415;
  double sum[6] = {}, W = 0;
  for (int i = 0; i < n; ++i) {
    // The state advances before it is used, as in the generator, so the seed itself is never a
    // sample.
    s = (8189 * s + 55397) % 262144;
    // The cast to float repeats the single precision of the generator.
    const double r = static_cast<float>(s) / 262144.0f;
    // Maps [0, 1) onto plus or minus three sigma around theta. The first value 0.5706 gives 0.1411
    // * 45 = 6.35 degrees, so the ply is evaluated at 16.35.
    const double t = (2 * r - 1) * 3 * sigma;
    // The samples are spread evenly, so the normal curve enters as a weight here. Its constant
    // factor cancels when the sums are divided by W.
    const double w = std::exp(-t * t / (2.0 * sigma * sigma)) / (sigma * std::sqrt(2 * kSfcPi));
    double q[6];
    sfcQbar(40, 8, 0.3, 4, theta + t, q);
    for (int k = 0; k < 6; ++k) sum[k] += w * q[k];
    W += w;
  }
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(v[74 + k], sum[k] / W, 1e-4 * (1 + std::fabs(sum[k] / W))) << k;
  // NU12 = Q12 / Q22, and W cancels in the ratio of the two sums.
  EXPECT_NEAR(v[4], sum[1] / sum[3], 1e-5) << "NU12 of the averaged stiffness";
  EXPECT_EQ(v[36], 1.0f);
  EXPECT_EQ(v[15], 1.9f) << "density copied";
  EXPECT_EQ(v[22], 0.8f);
  EXPECT_EQ(v[23], 0.0f) << "absent expansion gives 0, not undefined";
  EXPECT_EQ(v[24], 0.0f);

  std::vector<float> again(120);
  ASSERT_EQ(MatSfcSynthCompositeProps(sfc, 4, uni, 1, n, theta, sigma, 0, 0, 0, again.data()), 0);
  // Compares bytes, not values within a tolerance. It holds because each call restarts the random
  // sequence, and both buffers start as zeros, so words left unwritten match too.
  EXPECT_EQ(std::memcmp(v.data(), again.data(), 120 * sizeof(float)), 0) << "reproducible";
}

TEST_F(MatSfcTest, ThreeDimensionalComponentsAndRefusals) {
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
                              {17, 10.0f},
                              {20, 1.0f},
                              {22, 1.0f}});
  const int sfc = material("sfc", 1, {}, 0, 6, 4);
  matcomptest::MessageRecorder messages;
  std::vector<float> v(120);
  ASSERT_EQ(MatSfcSynthCompositeProps(sfc, 4, fibre, 1, 40, 0, 20, 0, 0, 0, v.data()), 0);
  // The call above still returned 0, so this message is a notice and not a refusal.
  EXPECT_TRUE(messages.posted(28004433)) << "not a discontinuous Halpin-Tsai composite";
  MatModelFlags models;
  int report = 1, fd = 0;
  MatPropRecord rec;
  // Reads the component's own record to obtain its C33 for comparison. word() counts from 1, so
  // word(59) is the same quantity as v[58].
  ASSERT_EQ(MAT_GET_PROP_RECORD(fibre, "carbon", 2, 0, 1, &models, &report, &fd, &rec), 0);
  EXPECT_NEAR(v[58], rec.word(59), 1e-3) << "C33 is invariant about axis 3";
  // Tilting fibres away from axis 1 lowers E1, but it has to stay between the transverse and the
  // fibre modulus.
  EXPECT_LT(v[1], 230.0f);
  EXPECT_GT(v[1], 15.0f);
  EXPECT_GT(v[16], 1.0f);
  // The tolerance is wide because 40 pseudo-random angles are not symmetric about 0, so their K12
  // contributions cancel only in part.
  EXPECT_NEAR(v[17], 0.0f, 0.3f) << "K12 of a distribution about 0 degrees is small against K1 - K2 = 9";

  // Spatial distribution with small deviations stays close to the component.
  ASSERT_EQ(MatSfcSynthCompositeProps(sfc, 4, fibre, 2, 30, 0, 0.01f, 0, 0.01f, 0.2f, v.data()), 0);
  EXPECT_EQ(v[36], 2.0f);
  EXPECT_NEAR(v[1], 230.0f, 0.5f);
  EXPECT_NEAR(v[2], 15.0f, 0.05f);

  // This refusal is checked through the printed text, so the capture spans just the one call and
  // ends before the next check.
  testing::internal::CaptureStdout();
  EXPECT_EQ(MatSfcSynthCompositeProps(sfc, 4, fibre, 3, 30, 0, 1, 0, 1, 0, v.data()), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "MatSfcSynthCompositeProps: Unsupported unimat dimension\n");
  EXPECT_EQ(MatSfcSynthCompositeProps(sfc, 4, fibre, 1, 0, 0, 1, 0, 1, 0, v.data()), 1) << "no samples";
  EXPECT_EQ(MatSfcSynthCompositeProps(sfc, 3, fibre, 1, 10, 0, 1, 0, 1, 0, v.data()), 1);
  MatSynthFlags flags;
  int is3D = 0;
  // A blank name and an unknown name are both refused, each with its own message number.
  EXPECT_EQ(MAT_SFC_STEP1("  ", 1, &rec, &is3D, &flags), 1);
  EXPECT_TRUE(messages.posted(28004421));
  EXPECT_EQ(MAT_SFC_STEP1("nothing", 1, &rec, &is3D, &flags), 1);
  EXPECT_TRUE(messages.posted(28004419));
  // The component is looked up by the name it is stored under, so the returned id goes unused.
  const int uni = material("uni", 4, {{2, 40.0f}, {3, 8.0f}, {5, 0.3f}, {8, 4.0f}});
  EXPECT_EQ(MAT_SFC_STEP1("m:uni", 2, &rec, &is3D, &flags), 1);
  EXPECT_TRUE(messages.posted(28003064)) << "spatial distribution of a 2D component";
  (void)uni;
}

// Calls of the progress hooks, as "start:<text>", percentages and "end".
std::vector<std::string>& sfcProgressCalls() {
  // The hooks are plain function pointers and cannot capture a test's locals, so they share this
  // log. Clear it before each run to be compared.
  static std::vector<std::string> c;
  return c;
}
void sfcProgressStart(const char* text) { sfcProgressCalls().push_back(std::string("start:") + text); }
void sfcProgressUpdate(int percent) { sfcProgressCalls().push_back(std::to_string(percent)); }
void sfcProgressEnd() { sfcProgressCalls().push_back("end"); }
int& sfcPollsLeft() {
  static int n = 0;
  return n;
}
// Nonzero means carry on. With 2 polls left the results are 1, 1, then 0, so two samples finish
// and the third poll stops the run.
int sfcStopAfterPolls() { return --sfcPollsLeft() >= 0 ? 1 : 0; }

TEST_F(MatSfcTest, ProgressIsReportedPerSampleAndEndedOnAStop) {
  const int uni = material("uni", 4, {{2, 40.0f}, {3, 8.0f}, {5, 0.3f}, {8, 4.0f}});
  const int fibre =
      material("fibre", 2, {{2, 230}, {3, 15}, {4, 15}, {5, 0.2f}, {6, 0.25f}, {7, 0.013f}, {8, 24}, {9, 6}, {10, 24}});
  const int sfc = material("sfc", 1, {}, 0, 6, 4);
  matcomptest::MessageRecorder messages;
  // Installing hooks returns the previous set, which is put back at the end of the test.
  const MatSfcProgressHooks previous = MatSfcSetProgressHooks({sfcProgressStart, sfcProgressUpdate, sfcProgressEnd});
  std::vector<float> v(120);
  const std::string start = "start:Averaging the stiffness over the fibre orientations...";
  struct Case {
    int component, dimension, n;
    // Percentages are cut to whole numbers, so three samples give 33, 66, 100. The cases pair a 2D
    // component in the plane with a 3D one both in the plane and in space.
    std::vector<std::string> calls;
  } cases[] = {
      {uni, 1, 3, {start, "33", "66", "100", "end"}},
      {fibre, 1, 4, {start, "25", "50", "75", "100", "end"}},
      {fibre, 2, 3, {start, "33", "66", "100", "end"}},
  };
  for (const Case& c : cases) {
    sfcProgressCalls().clear();
    ASSERT_EQ(MatSfcSynthCompositeProps(sfc, 4, c.component, c.dimension, c.n, 0, 5, 0, 5, 0, v.data()), 0);
    EXPECT_EQ(sfcProgressCalls(), c.calls) << c.component << " " << c.dimension;
  }
  // A stop after two samples refuses and still ends the display.
  sfcProgressCalls().clear();
  // Set directly before the run, because each poll uses it up.
  sfcPollsLeft() = 2;
  const UtlContinueHook poll = UtlSetContinueHook(sfcStopAfterPolls);
  EXPECT_EQ(MatSfcSynthCompositeProps(sfc, 4, fibre, 1, 10, 0, 5, 0, 0, 0, v.data()), 1);
  (void)UtlSetContinueHook(poll);
  // Ten samples make steps of 10 percent. The stop arrives at the third poll, so "20" is followed
  // by "end" without a "100".
  EXPECT_EQ(sfcProgressCalls(), (std::vector<std::string>{start, "10", "20", "end"}));
  // Without hooks nothing is called.
  (void)MatSfcSetProgressHooks({nullptr, nullptr, nullptr});
  sfcProgressCalls().clear();
  ASSERT_EQ(MatSfcSynthCompositeProps(sfc, 4, uni, 1, 3, 0, 5, 0, 0, 0, v.data()), 0);
  EXPECT_TRUE(sfcProgressCalls().empty());
  (void)MatSfcSetProgressHooks(previous);
}

}  // namespace
