// Composite trim surfaces over a plane carrier projected along z onto two
// members, a sloped plane and a cylinder, against the closed form of the
// surface they make together; gaps, missing members and the member cache.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geom/eval/geosurface.h"
#include "sgm/sgmcomptrim.h"
#include "sgm/sgmcomptrimpierce.h"
#include "sgm/sgmhooks.h"
#include "sgmtestblobs.h"

namespace {

using sgmtest::surfaceBlob;
using sgmtest::word;

void putDouble(std::vector<int32_t>& w, int at, double d) { std::memcpy(&w[at], &d, sizeof d); }

// Placement rows of a blob (3 x 4) and the placement flag.
void place(std::vector<int32_t>& b, const std::array<float, 12>& m) {
  b[3] = 1;
  for (int k = 0; k < 12; ++k) b[6 + k] = word(m[k]);
}

struct Composite {
  std::vector<int32_t> blob;
  int cacheWord = 0;  // blob word of the cache's member number
};

// The member plane covers x in [0, xPlane], the cylinder x from xCyl up;
// their boxes in (S, T) are [0, box1] and [box2, 1] in S.
Composite makeComposite(int32_t form, double xPlane, double xCyl, float box1, float box2, float gap) {
  std::vector<int32_t> base = surfaceBlob(SGM_SURFACE_FORM_PLANE);
  std::vector<int32_t> plane = surfaceBlob(SGM_SURFACE_FORM_PLANE);
  place(plane, {static_cast<float>(xPlane), 0, 0, 0, 0, 1, 0, 0, static_cast<float>(0.2 * xPlane), 0.1f, 0, 1});
  // Radius 2 about an axis along y through (0.75, *, -0.5).
  std::vector<int32_t> cyl = surfaceBlob(SGM_SURFACE_FORM_CYLINDER, 1, 1, {word(2.0f)});
  cyl[18] = word(static_cast<float>(M_PI / 4));
  cyl[19] = word(static_cast<float>(std::acos((xCyl - 0.75) / 2)));
  place(cyl, {1, 0, 0, 0.75f, 0, 0, 1, 0, 0, 1, 0, -0.5f});
  const int n = 3, header = 8, proj = header, work = proj + 12, cache = work + 16, records = cache + 12;
  const int firstBlob = records + 10 * n;
  std::vector<int32_t> d(static_cast<size_t>(firstBlob), 0);
  d[2] = proj, d[3] = work, d[4] = n, d[5] = cache, d[7] = word(gap);
  putDouble(d, proj + 6, 0.0), putDouble(d, proj + 8, 0.0), putDouble(d, proj + 10, 1.0);
  const std::vector<int32_t>* blobs[3] = {&base, &plane, &cyl};
  const float boxes[3][4] = {{0, 1, 0, 1}, {0, box1, 0, 1}, {box2, 1, 0, 1}};
  for (int j = 0; j < n; ++j) {
    const int rec = records + 10 * j;
    d[rec] = 1;
    d[rec + 3] = static_cast<int32_t>(d.size());
    for (int k = 0; k < 4; ++k) d[rec + 6 + k] = word(boxes[j][k]);
    d.insert(d.end(), blobs[j]->begin(), blobs[j]->end());
  }
  Composite c;
  c.blob = surfaceBlob(form, 1, 1, d);
  c.cacheWord = SGM_SURFACE_HEADER_LENGTH - 1 + cache + 4;
  return c;
}

// The surface the members make: the sloped plane up to x = 0.5, the
// cylinder beyond.
std::array<double, 3> closedForm(double S, double T) {
  if (S <= 0.5) return {S, T, 1 + 0.2 * S + 0.1 * T};
  return {S, T, std::sqrt(4 - (S - 0.75) * (S - 0.75)) - 0.5};
}

class SgmCompTrim : public ::testing::Test {
 protected:
  void SetUp() override { SgmRegisterSurfaceFormHooks(); }
};

TEST_F(SgmCompTrim, PointsAndDerivativesFollowTheMembers) {
  for (int32_t form : {SGM_SURFACE_FORM_COMPOSITE_TRIM, SGM_SURFACE_FORM_ORDINARY_COMPOSITE_TRIM}) {
    Composite c = makeComposite(form, 0.5, 0.5, 0.5f, 0.5f, 0.001f);
    for (double S : {0.1, 0.3, 0.45, 0.6, 0.8, 0.95}) {
      for (double T : {0.2, 0.7}) {
        double r[21] = {};
        int st = -1;
        SrfevlDbl(c.blob.data(), S, T, 3, r, &st);
        ASSERT_EQ(st, 0) << S << " " << T;
        const auto p = closedForm(S, T);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(r[k], p[k], 1e-7) << S << " " << T;
        // Derivatives against differences of the closed form on one side.
        const double h = 1e-4;
        const auto a = closedForm(S + h, T), b = closedForm(S - h, T), e = closedForm(S, T + h),
                   f = closedForm(S, T - h);
        for (int k = 0; k < 3; ++k) {
          EXPECT_NEAR(r[6 + k], (a[k] - b[k]) / (2 * h), 1e-6) << "Pu " << S;
          EXPECT_NEAR(r[9 + k], (e[k] - f[k]) / (2 * h), 1e-6) << "Pv " << S;
          EXPECT_NEAR(r[12 + k], (a[k] - 2 * p[k] + b[k]) / (h * h), 1e-4) << "Puu " << S;
          EXPECT_NEAR(r[15 + k], (e[k] - 2 * p[k] + f[k]) / (h * h), 1e-4) << "Pvv " << S;
        }
        EXPECT_GT(r[5], 0.0);
      }
    }
  }
}

TEST_F(SgmCompTrim, TheFoundMemberIsCached) {
  Composite c = makeComposite(SGM_SURFACE_FORM_COMPOSITE_TRIM, 0.5, 0.5, 0.5f, 0.5f, 0.001f);
  EXPECT_EQ(c.blob[c.cacheWord], 0);
  double r[21];
  int st = -1;
  SrfevlDbl(c.blob.data(), 0.8, 0.3, 1, r, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(c.blob[c.cacheWord], 2);
  // A nearby point uses the cached member and gives the same surface.
  SrfevlDbl(c.blob.data(), 0.82, 0.31, 1, r, &st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(r[2], closedForm(0.82, 0.31)[2], 1e-7);
  SrfevlDbl(c.blob.data(), 0.2, 0.3, 1, r, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(c.blob[c.cacheWord], 1);
}

TEST_F(SgmCompTrim, GapsAreBridgedAndReported) {
  // The plane ends at x = 0.45 and the cylinder starts at 0.5: at S = 0.47
  // the nearest member misses the line by 0.02.
  Composite c = makeComposite(SGM_SURFACE_FORM_COMPOSITE_TRIM, 0.45, 0.5, 0.5f, 0.5f, 0.001f);
  double r[21];
  int st = -1;
  SrfevlDbl(c.blob.data(), 0.47, 0.5, 1, r, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(r[0], 0.45, 1e-6);
  const std::string text = CompTrimLastText();
  EXPECT_NE(text.find("a large gap (or missing surface) of 0.04000."), std::string::npos) << text;
  EXPECT_NE(text.find("The design build gap is 0.00100."), std::string::npos) << text;
  EXPECT_NE(text.find("Automatic gap fill invoked!"), std::string::npos) << text;
  // A gap is remembered only when it differs from the last by more than 0.1
  // somewhere more than 0.1 away. After the gap above, the wide one is
  // remembered whichever of the two, or none, was remembered before.
  double where[3];
  Composite wide = makeComposite(SGM_SURFACE_FORM_COMPOSITE_TRIM, 0.1, 0.5, 0.5f, 0.5f, 0.001f);
  SrfevlDbl(wide.blob.data(), 0.4, 0.5, 1, r, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(CompTrimLastGap(where), 0.3, 1e-6);
  EXPECT_NEAR(where[0], 0.1, 1e-6);
  SrfevlDbl(wide.blob.data(), 0.4, 0.9, 1, r, &st);
  EXPECT_NEAR(CompTrimLastGap(where), 0.3, 1e-6);
  EXPECT_NEAR(where[1], 0.5, 1e-6);
  SrfevlDbl(c.blob.data(), 0.47, 0.5, 1, r, &st);
  EXPECT_NEAR(CompTrimLastGap(where), 0.02, 1e-6);
  EXPECT_NEAR(where[0], 0.45, 1e-6);
  // A gap within twice the tolerance is bridged silently.
  Composite tight = makeComposite(SGM_SURFACE_FORM_COMPOSITE_TRIM, 0.45, 0.5, 0.5f, 0.5f, 0.015f);
  SrfevlDbl(tight.blob.data(), 0.47, 0.5, 1, r, &st);
  EXPECT_EQ(st, 0);
  EXPECT_STREQ(CompTrimLastText(), "");
  // Order 11 refuses to bridge.
  double w[21];
  CompTrimSrfevlDbl(c.blob.data(), 0.47, 0.5, 11, w, &st);
  EXPECT_EQ(st, 3);
}

TEST_F(SgmCompTrim, APointInNoMemberFails) {
  // Boxes [0, 0.4] and [0.6, 1]: S = 0.5 lies in neither, even widened.
  Composite c = makeComposite(SGM_SURFACE_FORM_COMPOSITE_TRIM, 0.5, 0.5, 0.4f, 0.6f, 0.0f);
  double r[21];
  std::fill(r, r + 21, 5.0);
  int st = 0;
  SrfevlDbl(c.blob.data(), 0.5, 0.5, 1, r, &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(r[0], 5.0);
  EXPECT_NE(std::string(CompTrimLastText()).find("ERROR -- Composite Trim Surface Evaluator cannot compute a point"),
            std::string::npos);
  // Another form is refused.
  std::vector<int32_t> plane = surfaceBlob(SGM_SURFACE_FORM_PLANE);
  CompTrimSrfevlDbl(plane.data(), 0.5, 0.5, 1, r, &st);
  EXPECT_EQ(st, 1);
}

TEST(SgmCompTrimLine, LineMeetsPlane) {
  // The plane z = 3 (normal given unnormalised); the line from the origin
  // along (0, 0, 2) meets it at z = 3.
  const double line[6] = {0, 0, 0, 0, 0, 2}, plane[6] = {5, 5, 3, 0, 0, 4};
  double x[3], offset = -1;
  ASSERT_EQ(IntersLinPlaDbl(line, plane, x, &offset), 0);
  EXPECT_DOUBLE_EQ(x[2], 3.0);
  EXPECT_EQ(offset, 0.0);
  // Parallel: Q + D and the signed distance of Q from the plane.
  const double along[6] = {0, 0, 0, 1, 0, 0};
  EXPECT_EQ(IntersLinPlaDbl(along, plane, x, &offset), 1);
  EXPECT_DOUBLE_EQ(x[0], 1.0);
  EXPECT_DOUBLE_EQ(offset, -3.0);
}

}  // namespace
