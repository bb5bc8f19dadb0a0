// Corner trimming of straight edges whose crossing is worked by hand.
#include "geom/build/cornertrim.h"

#include <gtest/gtest.h>

#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/math/blobheader.h"

namespace {

// A straight form-106 curve from a to b.
std::vector<int32_t> line(float x0, float y0, float x1, float y1) {
  std::vector<int32_t> l(27, 0);
  GeomBlobHeaderInit(GEOM_CURVE_BODY, 106, GEOM_ORIGIN_OWN, 0, nullptr, l.data());
  const float a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
  GeomBlobSetReals(l.data(), 21, a, 3);
  GeomBlobSetReals(l.data(), 24, b, 3);
  GeomBlobSetReal(l.data(), GEOM_BLOB_RANGE, 0.0f);
  l[1] = 27;
  return l;
}

float word(const std::vector<int32_t>& b, int w) { return GeomBlobReal(b.data(), w); }

TEST(CornerTrim, EdgesStoppingShortMeetAtTheirCrossing) {
  GeomBuildSetHooks(GeomBuildHooks{});
  // A along y = 0 up to x = 1; B along x = 1.1 from y = 0.1: they cross at
  // (1.1, 0), s = 1.1 on A and t = -0.1 on B.
  auto a = line(0, 0, 1, 0), b = line(1.1f, 0.1f, 1.1f, 1.1f);
  const int mode = 1;
  const float tol = 1e-5f;
  int status = -1;
  CURVES_TRIM_TO_CORNER(&mode, a.data(), b.data(), &tol, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(word(a, 18), 0.0f, 1e-6);
  EXPECT_NEAR(word(a, 19), 1.1f, 1e-5);
  EXPECT_NEAR(word(b, 18), -0.1f, 1e-5);
  EXPECT_NEAR(word(b, 19), 1.0f, 1e-6);
  EXPECT_NEAR(word(a, GEOM_CURVE_LENGTH), 1.1f, 1e-4);
  EXPECT_NEAR(word(b, GEOM_CURVE_LENGTH), 1.1f, 1e-4);

  // B given the other way round: its range end moves.
  auto a2 = line(0, 0, 1, 0), b2 = line(1.1f, 1.1f, 1.1f, 0.1f);
  const int back = -1;
  CURVES_TRIM_TO_CORNER(&back, a2.data(), b2.data(), &tol, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(b2[GEOM_BLOB_DIRECTION], 1);
  EXPECT_NEAR(word(a2, 19), 1.1f, 1e-5);
  EXPECT_NEAR(word(b2, 18), 0.0f, 1e-6);
  EXPECT_NEAR(word(b2, 19), 1.1f, 1e-5);
}

TEST(CornerTrim, ParallelAndFarEdgesAreLeftAlone) {
  GeomBuildSetHooks(GeomBuildHooks{});
  const int mode = 1;
  const float tol = 1e-5f;
  int status = -1;
  auto a = line(0, 0, 1, 0), b = line(1.2f, 0.1f, 2.2f, 0.1f);
  CURVES_TRIM_TO_CORNER(&mode, a.data(), b.data(), &tol, &status);
  EXPECT_EQ(status, 2);
  EXPECT_FLOAT_EQ(word(a, 19), 1.0f);
  // The crossing lies beyond the window s in [0.7, 1.3].
  auto c = line(0, 0, 1, 0), d = line(1.5f, 0.1f, 1.5f, 1.1f);
  CURVES_TRIM_TO_CORNER(&mode, c.data(), d.data(), &tol, &status);
  EXPECT_EQ(status, 1);
  EXPECT_FLOAT_EQ(word(c, 19), 1.0f);
  EXPECT_FLOAT_EQ(word(d, 18), 0.0f);
  // Already meeting: nothing moves.
  auto e = line(0, 0, 1, 0), f = line(1, 0, 1, 1);
  CURVES_TRIM_TO_CORNER(&mode, e.data(), f.data(), &tol, &status);
  EXPECT_EQ(status, 0);
  EXPECT_FLOAT_EQ(word(e, 19), 1.0f);
  EXPECT_FLOAT_EQ(word(f, 18), 0.0f);
}

}  // namespace
