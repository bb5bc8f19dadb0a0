// The tangent contact point of a torus (radii 2 and 0.5 about z) and the
// plane x = 2.5 touching it at (2.5, 0, 0), where the two principal
// curvatures differ: refined from nearby guesses, left alone where it
// already holds, and kept where the Jacobian is singular.
#include "solidtools/trace/tracecontact.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geosurface.h"

namespace tracecontact_test {

constexpr double kPi = 3.141592653589793;

int32_t word(double d) {
  const float f = static_cast<float>(d);
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

std::vector<int32_t> blob(int32_t form, double a0, double a1, double b0, double b1,
                          const std::vector<double>& placement, const std::vector<int32_t>& data) {
  std::vector<int32_t> b(27, 0);
  b[0] = form;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  b[6] = b[11] = b[16] = word(1.0);
  if (!placement.empty()) {
    b[3] = 1;
    for (int i = 0; i < 12; ++i) b[6 + i] = word(placement[i]);
  }
  b[18] = word(a0), b[19] = word(a1), b[20] = word(b0), b[21] = word(b1);
  b[26] = word(-1.0);
  b.insert(b.end(), data.begin(), data.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// Both angles over -pi..pi: the point (2.5, 0, 0) is (0.5, 0.5).
std::vector<int32_t> torus() {
  return blob(SGM_SURFACE_FORM_TORUS, 0, 1, 0, 1, {},
              {word(2.0), word(0.5), word(-kPi), word(kPi), word(-kPi), word(kPi)});
}
// The plane x = 2.5, (s, t) -> (2.5, s, t) over [-2, 2]^2: (2.5, 0, 0) is
// (0.5, 0.5).
std::vector<int32_t> wall() {
  return blob(SGM_SURFACE_FORM_PLANE, -2, 2, -2, 2, {0, 0, 1, 2.5, 1, 0, 0, 0, 0, 1, 0, 0}, {});
}

std::array<double, 3> pointOf(const std::vector<int32_t>& b, float u, float v) {
  double r[SGM_SURFACE_RESULT_DOUBLES];
  int st = -1;
  SrfevlDbl(b.data(), u, v, 0, r, &st);
  return {r[0], r[1], r[2]};
}

TEST(TraceContact, TwoSurfaceContactIsRefined) {
  const auto s = torus(), w = wall();
  ASSERT_NEAR(pointOf(w, 0.5f, 0.5f)[0], 2.5, 1e-7);
  ASSERT_NEAR(pointOf(s, 0.5f, 0.5f)[0], 2.5, 1e-6);
  float u1 = 0.51f, v1 = 0.49f, u2 = 0.49f, v2 = 0.505f;
  SS_TANGENT_CONTACT_POINT(s.data(), w.data(), &u1, &v1, &u2, &v2);
  const auto p1 = pointOf(s, u1, v1), p2 = pointOf(w, u2, v2);
  // The touch is a double root: Newton's method closes in linearly and stops
  // once its Jacobian turns singular near the contact.
  for (const float x : {u1, v1, u2, v2}) EXPECT_NEAR(x, 0.5, 2e-3);
  EXPECT_NEAR(p1[0], 2.5, 1e-4);
  EXPECT_NEAR(std::hypot(p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]), 0.0, 1e-3);
}

TEST(TraceContact, SurfacePlaneContactIsRefined) {
  const auto s = torus();
  const float plane[4] = {1, 0, 0, 2.5f};
  float u = 0.51f, v = 0.49f;
  SP_TANGENT_CONTACT_POINT(plane, s.data(), &u, &v);
  EXPECT_NEAR(u, 0.5, 1e-3);
  EXPECT_NEAR(v, 0.5, 1e-3);
  EXPECT_NEAR(pointOf(s, u, v)[0], 2.5, 1e-5);
}

TEST(TraceContact, ConvergedGuessAndSingularJacobianAreKept) {
  const auto s = torus(), w = wall();
  {
    float u1 = 0.5f, v1 = 0.5f, u2 = 0.5f, v2 = 0.5f;
    SS_TANGENT_CONTACT_POINT(s.data(), w.data(), &u1, &v1, &u2, &v2);
    EXPECT_EQ((std::vector<float>{u1, v1, u2, v2}), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
    float u = 0.5f, v = 0.5f;
    const float plane[4] = {1, 0, 0, 2.5f};
    SP_TANGENT_CONTACT_POINT(plane, s.data(), &u, &v);
    EXPECT_EQ(u, 0.5f);
    EXPECT_EQ(v, 0.5f);
  }
  {
    // A flat surface parallel to the plane, 1 apart: no move changes either
    // residual, the Jacobian is singular in the first round.
    const float plane[4] = {1, 0, 0, 0};
    float u = 0.3f, v = 0.7f;
    SP_TANGENT_CONTACT_POINT(plane, w.data(), &u, &v);
    EXPECT_EQ(u, 0.3f);
    EXPECT_EQ(v, 0.7f);
    // Two parallel planes: the fourth row of the Jacobian is zero.
    const auto other = blob(SGM_SURFACE_FORM_PLANE, -2, 2, -2, 2, {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0}, {});
    float u1 = 0.3f, v1 = 0.7f, u2 = 0.4f, v2 = 0.6f;
    SS_TANGENT_CONTACT_POINT(w.data(), other.data(), &u1, &v1, &u2, &v2);
    EXPECT_EQ((std::vector<float>{u1, v1, u2, v2}), (std::vector<float>{0.3f, 0.7f, 0.4f, 0.6f}));
  }
}

}  // namespace tracecontact_test
