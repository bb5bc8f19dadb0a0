// Trimmed surfaces over a cylinder: layout, widened boxes, loop orientation
// and evaluation of the trimmed region against the cylinder's closed form.
#include "geom/build/trimsurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "geom/math/uvchain.h"
#include "tests/geom/build/buildfixtures.h"

namespace h53_trimsurface_test {

const double kPi = 3.14159265358979323846;

std::vector<int32_t> cylinder() {
  std::vector<int32_t> b(29, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1014, GEOM_ORIGIN_OWN, 0, nullptr, b.data());
  GeomBlobSetReal(b.data(), 19, static_cast<float>(2 * kPi));
  GeomBlobSetReal(b.data(), 21, 3.0f);
  GeomBlobSetReal(b.data(), 27, 2.0f);
  b[22] = 1;
  b[1] = 28;
  return b;
}

using buildfixtures::uvLine;
using buildfixtures::uvRectangle;

TEST(BuildTrimmedSurface, LaysDownLoopsBaseAndEdgesAndOrientsTheLoops) {
  const std::vector<int32_t> base = cylinder();
  std::vector<float> segs;
  uvRectangle(segs, 0.1f, 0.9f, 0.2f, 0.8f, false);  // outer, clockwise
  uvRectangle(segs, 0.4f, 0.6f, 0.4f, 0.6f, true);   // hole, counter-clockwise
  const int n = 2, m[2] = {4, 4}, c[2] = {2, 3};
  // E by columns: edge 1 of loops 1, 2; edge 2; edge 3.
  const int E[6] = {1, 1, 3, 2, 0, 1};
  int size = 0;
  SGM_TRIMMED_SURFACE_SIZE(base.data(), &n, m, c, E, &size);
  std::vector<int32_t> blob(size + 4, -7);
  const float u0 = 0.05f, u1 = 0.95f, v0 = 0.1f, v1 = 0.9f;
  const int origin = 40686, flag = 0;
  int flags[2] = {-1, -1};
  SGM_BUILD_TRIMMED_SURFACE(base.data(), &n, m, c, E, segs.data(), &u0, &u1, &v0, &v1, &origin, &flag, nullptr, flags,
                            blob.data());
  EXPECT_EQ(blob[0], 1002);
  EXPECT_EQ(blob[2], 40686);
  const int length = blob[1];
  EXPECT_EQ(length + 1, size);  // no alignment word for a cylinder
  EXPECT_EQ(blob[27], 2);
  const int D = blob[28];
  EXPECT_EQ(D, 7 + 1 + 48 + 1 + 48);
  EXPECT_EQ(GeomBlobReal(blob.data(), 29), 0.05f);
  EXPECT_EQ(GeomBlobReal(blob.data(), 32), 0.9f);
  for (int i = 0; i < 28; ++i) EXPECT_EQ(blob[27 + D - 1 + i], base[i]);
  // Edge lists after the copy: loop 1 reversed (1, 3) -> (3, 1); loop 2
  // (1, 2, 1) reversed stays (1, 2, 1).
  const int* edges = blob.data() + 27 + D - 1 + 28;
  EXPECT_EQ(edges[0], 2);
  EXPECT_EQ(edges[1], 3);
  EXPECT_EQ(edges[2], 1);
  EXPECT_EQ(edges[3], 3);
  EXPECT_EQ(edges[4], 1);
  EXPECT_EQ(edges[5], 2);
  EXPECT_EQ(edges[6], 1);
  EXPECT_EQ(27 + D - 1 + 28 + 7, length);
  EXPECT_EQ(flags[0], 1);
  EXPECT_EQ(flags[1], 1);
  // Stored loops: outer counter-clockwise with area 0.48, hole clockwise.
  std::vector<float> outer(48), hole(48);
  GeomBlobGetReals(blob.data(), 34, outer.data(), 48);
  GeomBlobGetReals(blob.data(), 83, hole.data(), 48);
  EXPECT_NEAR(UvLoopSignedArea(4, outer.data()), 0.8 * 0.6, 1e-6);
  EXPECT_NEAR(UvLoopSignedArea(4, hole.data()), -0.04, 1e-6);
  // Boxes widened in the caller's array: the first segment runs u = 0.1,
  // v 0.2 -> 0.8.
  EXPECT_EQ(segs[8], 0.0f);
  EXPECT_EQ(segs[9], 0.1f);
  EXPECT_EQ(segs[10], 0.0f);
  EXPECT_EQ(segs[11], 0.8f);
  // The trimmed surface evaluates as the cylinder over the box.
  EXPECT_EQ(blob[22], 0);  // the box does not close in u
  for (double s : {0.0, 0.3, 1.0})
    for (double t : {0.0, 0.5, 1.0}) {
      double r[SGM_SURFACE_RESULT_DOUBLES];
      int st = -1;
      SrfevlDbl(blob.data(), s, t, 0, r, &st);
      ASSERT_NE(st, 1);
      const double a = 2 * kPi * (0.05 + 0.9 * s), h = 3 * (0.1 + 0.8 * t);
      EXPECT_NEAR(r[0], 2 * std::cos(a), 1e-5);
      EXPECT_NEAR(r[1], 2 * std::sin(a), 1e-5);
      EXPECT_NEAR(r[2], h, 1e-5);
    }
  // Oriented loops stay as they are on a second pass.
  int again[2] = {-1, -1}, status = 0;
  SGM_TRIM_LOOPS_ORIENT(blob.data(), again, &status);
  EXPECT_EQ(again[0], 0);
  EXPECT_EQ(again[1], 0);
  EXPECT_EQ(status, 0);
}

TEST(BuildTrimmedSurface, NoLoopsAlignmentAndTheDoubleEntry) {
  const std::vector<int32_t> cyl = cylinder();
  const int none = 0, flag = 0, origin = 1;
  // A base of a form whose body holds doubles: the copy starts on an 8-byte
  // boundary.
  std::vector<int32_t> doubles(30, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1030, 1, 0, nullptr, doubles.data());
  doubles[1] = 30;
  struct Case {
    const std::vector<int32_t>* base;
    int loops, D;
  } cases[] = {{&cyl, 0, 7}, {&doubles, 0, 8}, {&doubles, 1, 20}};
  for (const Case& c : cases) {
    std::vector<float> segs;
    if (c.loops) uvLine(segs, 0.1f, 0.1f, 0.1f, 0.1f);
    const int m[1] = {1}, e[1] = {1}, E[1] = {1};
    int size = 0;
    SGM_TRIMMED_SURFACE_SIZE(c.base->data(), &c.loops, m, e, E, &size);
    alignas(8) static int32_t blob[400];
    std::fill(blob, blob + 400, -7);
    const double lo = 0, hi = 1, area = 12.5;
    int flags[1] = {-1};
    SGM_BUILD_TRIMMED_SURFACE_DBL(c.base->data(), &c.loops, m, e, E, segs.data(), &lo, &hi, &lo, &hi, &origin, &flag,
                                  nullptr, &area, flags, blob);
    EXPECT_EQ(blob[27], c.loops);
    EXPECT_EQ(blob[28], c.D);
    EXPECT_EQ(MEM_IS_DOUBLE_ALIGNED(blob + 27 + c.D - 1), c.base == &doubles ? 1 : MEM_IS_DOUBLE_ALIGNED(blob + 33));
    EXPECT_EQ(GeomBlobReal(blob, 26), 12.5f);
    const int alignment = c.D - 7 - (c.loops ? 13 : 0);
    EXPECT_EQ(blob[1] + 1 - alignment, size);
    EXPECT_EQ(blob[27 + c.D - 1], c.base->at(0));
  }
  (void)none;
}

}  // namespace h53_trimsurface_test
