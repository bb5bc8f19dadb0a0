// Trimming boundaries of the other trimmed forms: a composite trim surface
// classified and projected through the trimming data of its first member,
// and a solid-modeller face answered by the modeller tools.
#include <gtest/gtest.h>

#include <vector>

#include "geom/eval/sgmpsderiv.h"
#include "geom/eval/sgmsurface.h"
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
