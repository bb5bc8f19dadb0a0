// Trimming boundaries of the other trimmed forms: a composite trim surface
// classified and projected through the trimming data of its first member,
// and a solid-modeller face answered by the modeller tools.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/eval/geopsderiv.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfmore.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmsurface.h"
#include "sgmtestblobs.h"

namespace sgmtrimforms_test {
namespace {

using sgmtest::surfaceBlob;
using sgmtest::word;

// A composite trim surface (form 1030) whose first member is the plane of
// sgmtest::holedPlane (the loop [0.25, 0.75]^2 around the hole
// [0.45, 0.55]^2) and whose second member is an untrimmed plane.
std::vector<int32_t> compositeOverHoledPlane() {
  const std::vector<int32_t> first = sgmtest::holedPlane();
  const std::vector<int32_t> second = surfaceBlob(SGM_SURFACE_FORM_PLANE);
  const int n = 2, header = 8, proj = header, work = proj + 12, cache = work + 16, records = cache + 12;
  std::vector<int32_t> d(static_cast<size_t>(records + 10 * n), 0);
  d[2] = proj, d[3] = work, d[4] = n, d[5] = cache;
  const std::vector<int32_t>* blobs[2] = {&first, &second};
  for (int j = 0; j < n; ++j) {
    const int rec = records + 10 * j;
    d[rec] = 1;
    d[rec + 3] = static_cast<int32_t>(d.size());
    for (int k = 0; k < 4; ++k) d[rec + 6 + k] = word(k % 2 ? 1.0f : 0.0f);
    d.insert(d.end(), blobs[j]->begin(), blobs[j]->end());
  }
  return surfaceBlob(SGM_SURFACE_FORM_COMPOSITE_TRIM, 1, 1, d);
}

TEST(SgmTrimForms, CompositeClassifiesAgainstItsFirstMembersLoops) {
  const std::vector<int32_t> blob = compositeOverHoledPlane();
  const std::vector<int32_t> plain = sgmtest::holedPlane();
  struct Case {
    float u, v;
    int code;
  };
  // Inside the loop, in the hole, outside the loop, on the outer loop, on
  // the hole's edge.
  for (const Case& c : {Case{0.3f, 0.3f, 0}, Case{0.5f, 0.5f, -20}, Case{0.1f, 0.9f, -20}, Case{0.25f, 0.5f, -10},
                        Case{0.55f, 0.5f, -10}}) {
    int code = 99, direct = 99;
    IN_OUT_ON(blob.data(), &c.u, &c.v, &code);
    IN_OUT_ON(plain.data(), &c.u, &c.v, &direct);
    EXPECT_EQ(code, c.code) << c.u << " " << c.v;
    EXPECT_EQ(direct, c.code) << c.u << " " << c.v;
  }
  // The nearest boundary point of a point in the hole: the hole's edge at
  // u = 0.45 (loop 2).
  const double u = 0.46, v = 0.5;
  double x = 0, y = 0, t = 0;
  int loop = 0, segment = 0;
  CLOSEST_POINT_TO_BOUNDARY_DBL(blob.data(), &u, &v, &x, &y, &t, &loop, &segment);
  EXPECT_EQ(loop, 2);
  EXPECT_NEAR(x, 0.45, 1e-6);
  EXPECT_NEAR(y, 0.5, 1e-6);
}

// A surface trimmed to the loop [0.2, 0.8] x [0.1, 0.7] of its unit square
// around the hole [0.3, 0.4] x [0.5, 0.6].
std::vector<int32_t> holedOver(const std::vector<int32_t>& parent) {
  const float outer[4] = {0.2f, 0.8f, 0.1f, 0.7f}, hole[4] = {0.3f, 0.4f, 0.5f, 0.6f};
  return sgmtest::trimmedWithHole(parent, outer, hole);
}

// The plane over [0, 3] x [0, 2], holed.
std::vector<int32_t> holedWidePlane() { return holedOver(surfaceBlob(SGM_SURFACE_FORM_PLANE, 3, 2)); }

TEST(SgmTrimForms, AreaOfATrimmedConeInEveryOrientation) {
  // The cone (k t cos s, k t sin s, t), k = 0.5, over s in [0, pi], t in
  // [1, 3], trimmed as holedOver. |P_s x P_t| = k t sqrt(1 + k^2), so over
  // a rectangle [s0, s1] x [t0, t1] of the unit square the area is
  // 2 pi k sqrt(1 + k^2) (s1 - s0) ((t1 - t0) + (t1^2 - t0^2)): the outer
  // 0.6 x 1.08 less the hole 0.1 x 0.21.
  const double k = 0.5, pi = 3.14159265358979323846;
  const double want = 2 * pi * k * std::sqrt(1 + k * k) * (0.6 * 1.08 - 0.1 * 0.21);
  std::vector<int32_t> cone = surfaceBlob(SGM_SURFACE_FORM_CONE, static_cast<float>(pi), 3, {word(0.5f)});
  cone[20] = word(1.0f);
  for (int code = 0; code < 8; ++code) {
    std::vector<int32_t> blob = holedOver(cone);
    blob[4] = code;
    float area = -7.0f;
    SgmCalcSurfaceArea(blob.data(), 9, &area);
    EXPECT_NEAR(area / want, 1.0, 1e-6) << "code " << code;
  }
}

TEST(SgmTrimForms, CompositeAreaAndCentroidOverItsBaseTrimming) {
  // A composite whose base (first member) is the holed wide plane and whose
  // second member is the untrimmed plane under it. By closed form: area 6
  // (0.6^2 - 0.1^2) = 2.1; centroid ((0.36 0.5 - 0.01 0.35) 3, (0.36 0.4 -
  // 0.01 0.55) 2) / 0.35.
  const std::vector<int32_t> first = holedWidePlane();
  const std::vector<int32_t> second = surfaceBlob(SGM_SURFACE_FORM_PLANE, 3, 2);
  const int n = 2, header = 8, proj = header, work = proj + 12, cache = work + 16, records = cache + 12;
  std::vector<int32_t> d(static_cast<size_t>(records + 10 * n), 0);
  d[2] = proj, d[3] = work, d[4] = n, d[5] = cache;
  const std::vector<int32_t>* blobs[2] = {&first, &second};
  for (int j = 0; j < n; ++j) {
    const int rec = records + 10 * j;
    d[rec] = 1;
    d[rec + 3] = static_cast<int32_t>(d.size());
    for (int k = 0; k < 4; ++k) d[rec + 6 + k] = word(k % 2 ? 1.0f : 0.0f);
    d.insert(d.end(), blobs[j]->begin(), blobs[j]->end());
  }
  std::vector<int32_t> blob = surfaceBlob(SGM_SURFACE_FORM_COMPOSITE_TRIM, 1, 1, d);
  SgmRegisterSurfaceFormHooks();
  float area = -7.0f;
  SgmCalcSurfaceArea(blob.data(), 9, &area);
  EXPECT_NEAR(area, 2.1, 2.1e-6);
  float moments[3] = {}, mass = 0, centroid[3] = {};
  EXPECT_EQ(SgmCalcSurfaceCentroid(blob.data(), 9, moments, &mass, centroid), 0);
  EXPECT_NEAR(mass, 2.1, 2.1e-6);
  EXPECT_NEAR(centroid[0], (0.36 * 0.5 - 0.01 * 0.35) * 3 / 0.35, 1e-6);
  EXPECT_NEAR(centroid[1], (0.36 * 0.4 - 0.01 * 0.55) * 2 / 0.35, 1e-6);
  EXPECT_NEAR(centroid[2], 0.0, 1e-6);
  // The same through the plain trimmed surface, and the cached word.
  std::vector<int32_t> plain = holedWidePlane();
  float direct = -7.0f;
  SgmCalcSurfaceArea(plain.data(), 9, &direct);
  EXPECT_NEAR(direct, 2.1, 2.1e-6);
}

TEST(SgmTrimForms, CompositeBoxHoldsItsBaseTrimmingOnly) {
  // The composite over the plane trimmed to [0.25, 0.75]^2: the grid points
  // outside that loop land on it, as on the trimmed plane itself, so both
  // boxes are the loop's extent widened by 5 % (the flat z by the
  // tolerance).
  SgmRegisterSurfaceFormHooks();
  const float want[6] = {0.225f, 0.225f, -0.005f, 0.775f, 0.775f, 0.005f};
  const std::vector<int32_t> composite = compositeOverHoledPlane();
  const std::vector<int32_t> plain = sgmtest::holedPlane();
  for (const std::vector<int32_t>* blob : {&composite, &plain}) {
    float box[6] = {};
    SgmBoxsrf2(blob->data(), 21, 21, box);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(box[k], want[k], 1e-6) << "form " << (*blob)[0] << " " << k;
  }
  GeomEvalSetSurfaceFormHooks(GeomEvalSurfaceFormHooks{});
}

TEST(SgmTrimForms, BoxOfATrimmedConeInEveryOrientation) {
  // The cone of AreaOfATrimmedConeInEveryOrientation trimmed to s in
  // [0.2 pi, 0.8 pi], t in [1.2, 2.4]: x = k t cos s within +-1.2 cos(0.2
  // pi), y = k t sin s from 0.6 sin(0.2 pi) to 1.2, z = t. The 21 x 21 grid
  // meets these extremes (on the loop or at its corners) in every
  // orientation; each axis widened by 5 % of its extent.
  const double pi = 3.14159265358979323846;
  std::vector<int32_t> cone = surfaceBlob(SGM_SURFACE_FORM_CONE, static_cast<float>(pi), 3, {word(0.5f)});
  cone[20] = word(1.0f);
  const double lo[3] = {-1.2 * std::cos(0.2 * pi), 0.6 * std::sin(0.2 * pi), 1.2};
  const double hi[3] = {1.2 * std::cos(0.2 * pi), 1.2, 2.4};
  for (int code = 0; code < 8; ++code) {
    std::vector<int32_t> blob = holedOver(cone);
    blob[4] = code;
    float box[6] = {};
    SgmBoxsrf2(blob.data(), 21, 21, box);
    for (int k = 0; k < 3; ++k) {
      const double m = 0.05 * (hi[k] - lo[k]);
      EXPECT_NEAR(box[k], lo[k] - m, 2e-5) << "code " << code << " axis " << k;
      EXPECT_NEAR(box[3 + k], hi[k] + m, 2e-5) << "code " << code << " axis " << k;
    }
  }
}

const int32_t* gSeenBlob = nullptr;
double gSeenU = 0, gSeenV = 0;
int modellerBoundary(const int32_t* blob, const double* u, const double* v, double* uo, double* vo, double* t,
                     int* loop, int* edge) {
  gSeenBlob = blob, gSeenU = *u, gSeenV = *v;
  *uo = 0.125, *vo = 0.875, *t = 0.25, *loop = 2, *edge = 3;
  return 0;
}

TEST(SgmTrimForms, ModellerFaceBoundaryComesFromTheModellerTools) {
  const SgmPsDerivHooks saved = SgmPsGetDerivHooks();
  std::vector<int32_t> face = surfaceBlob(SGM_SURFACE_FORM_CAD_FACE, 1, 1, {7, 0, 0});
  const double u = 0.3, v = 0.6;
  double x = -1, y = -1, t = -1;
  int loop = -1, segment = -1;
  // Without the modeller tools no boundary point is found.
  SgmPsSetDerivHooks(SgmPsDerivHooks{});
  CLOSEST_POINT_TO_BOUNDARY_DBL(face.data(), &u, &v, &x, &y, &t, &loop, &segment);
  EXPECT_EQ(loop, 0);
  EXPECT_EQ(segment, 0);
  SgmPsDerivHooks hooks;
  hooks.closestBoundaryPoint = modellerBoundary;
  SgmPsSetDerivHooks(hooks);
  CLOSEST_POINT_TO_BOUNDARY_DBL(face.data(), &u, &v, &x, &y, &t, &loop, &segment);
  EXPECT_EQ(gSeenBlob, face.data());
  EXPECT_EQ(gSeenU, 0.3);
  EXPECT_EQ(gSeenV, 0.6);
  EXPECT_EQ(x, 0.125);
  EXPECT_EQ(y, 0.875);
  EXPECT_EQ(t, 0.25);
  EXPECT_EQ(loop, 2);
  EXPECT_EQ(segment, 3);
  SgmPsSetDerivHooks(saved);
}

}  // namespace
}  // namespace sgmtrimforms_test
