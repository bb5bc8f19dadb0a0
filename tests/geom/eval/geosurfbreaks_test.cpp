// Collapsed edges and break lists of surfaces against shapes and knot
// vectors worked by hand.
#include "geom/eval/geosurfbreaks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/eval/geopsderiv.h"
#include "geom/eval/geosurface.h"
#include "tests/geom/geomtestblobs.h"
#include "utilities/memory/mempool.h"

namespace sgmsurfbreaks_test {
namespace {

using geomtest::word;

constexpr double kPi = 3.14159265358979323846;

void ranges(std::vector<int32_t>* b, double a0, double a1, double b0, double b1) {
  (*b)[18] = word(a0), (*b)[19] = word(a1), (*b)[20] = word(b0), (*b)[21] = word(b1);
}

TEST(SurfaceBreaks, CollapsedEdges) {
  struct Case {
    const char* name;
    std::vector<int32_t> blob;
    int kind, f0, f1;
  };
  std::vector<Case> cases;
  // A cone with its apex on v = 0 (height from 0), then the same with the
  // parameters exchanged: the apex on u = 0.
  auto cone = geomtest::surfaceBlob(SGM_SURFACE_FORM_CONE, {word(0.5)});
  ranges(&cone, 0, 2 * kPi, 0, 2);
  cases.push_back({"cone", cone, 2, 1, 0});
  cone[4] = 1;
  cases.push_back({"cone swapped", cone, 1, 1, 0});
  // Apex at the top end instead.
  auto top = geomtest::surfaceBlob(SGM_SURFACE_FORM_CONE, {word(0.5)});
  ranges(&top, 0, 2 * kPi, -2, 0);
  cases.push_back({"cone apex at v = 1", top, 2, 0, 1});
  auto sphere = geomtest::surfaceBlob(SGM_SURFACE_FORM_SPHERE, {word(2)});
  ranges(&sphere, 0, 2 * kPi, -kPi / 2, kPi / 2);
  cases.push_back({"sphere", sphere, 2, 1, 1});
  auto band = sphere;
  ranges(&band, 0, 2 * kPi, -1, 1);
  cases.push_back({"sphere band", band, 0, 0, 0});
  auto plane = geomtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  cases.push_back({"plane", plane, 0, 0, 0});
  // A tiny plane: every edge collapses; the v edges come last.
  ranges(&plane, 0, 0.001, 0, 0.001);
  cases.push_back({"tiny plane", plane, 2, 1, 1});
  for (const Case& c : cases) {
    int kind = -1, flags[2] = {-1, -1}, status = -1;
    SURFACE_COLLAPSED_EDGES(c.blob.data(), &kind, flags, &status);
    EXPECT_EQ(status, 0) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
    EXPECT_EQ(flags[0], c.f0) << c.name;
    EXPECT_EQ(flags[1], c.f1) << c.name;
  }
  auto bad = geomtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  bad[4] = 11;  // no orientation code: nothing evaluates
  int kind = -1, flags[2], status = -1;
  SURFACE_COLLAPSED_EDGES(bad.data(), &kind, flags, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(kind, 0);
}

struct Lists {
  std::vector<float> u, v;
  MemWordIndex kept = 0;
};

Lists breaks(const std::vector<int32_t>& blob, int capacity = 100) {
  std::vector<float> list(static_cast<size_t>(capacity) + 4, -9.0f);
  int nu = -1, nv = -1;
  Lists out;
  SURFACE_SAMPLE_ARRAYS(blob.data(), &capacity, list.data(), &nu, &nv, &out.kept);
  out.u.assign(list.begin(), list.begin() + nu);
  out.v.assign(list.begin() + nu, list.begin() + nu + nv);
  return out;
}

void expectList(const std::vector<float>& got, const std::vector<double>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << what << " " << i;
}

std::vector<int32_t> bspline(double u0, double u1) {
  // 6 x 4 poles, orders 4 and 3; u knots 0 0 0 0 .3 .55 1 1 1 1, v knots
  // 0 0 0 .4 1 1 1.
  std::vector<int32_t> d = {6, 4, 4, 3, 0};
  geomtest::append(d, {0, 0, 0, 0, 0.3, 0.55, 1, 1, 1, 1, 0, 0, 0, 0.4, 1, 1, 1});
  for (int k = 0; k < 24; ++k) geomtest::append(d, {k % 6 * 1.0, k / 6 * 1.0, 0.1 * k});
  auto b = geomtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, d);
  ranges(&b, u0, u1, 0, 1);
  return b;
}

TEST(SurfaceBreaks, ListsByForm) {
  // Patch grid of 3 x 2 patches.
  std::vector<int32_t> grid = {3, 2};
  grid.resize(40, 0);
  Lists l = breaks(geomtest::surfaceBlob(SGM_SURFACE_FORM_POWER_GRID, grid));
  expectList(l.u, {0, 1.0 / 3, 2.0 / 3, 1}, "grid u");
  expectList(l.v, {0, 0.5, 1}, "grid v");
  // B-spline knots, then over the ranges [0.3, 1] of u.
  l = breaks(bspline(0, 1));
  expectList(l.u, {0, 0.3, 0.55, 1}, "bspline u");
  expectList(l.v, {0, 0.4, 1}, "bspline v");
  l = breaks(bspline(0.3, 1));
  expectList(l.u, {0, 0.25 / 0.7, 1}, "bspline sub-range u");
  // A list that does not fit: the default.
  l = breaks(bspline(0, 1), 9);
  expectList(l.u, {0, 1}, "small capacity u");
  expectList(l.v, {0, 1}, "small capacity v");
  // Power spline breaks, with values just outside [0, 1] clamped and merged.
  std::vector<int32_t> power = {0, 0, 5, 2, 0};
  geomtest::append(power, {-0.00001, 0, 0.5, 1, 1.00002, 0, 1});
  l = breaks(geomtest::surfaceBlob(SGM_SURFACE_FORM_POWER_SPLINE, power));
  expectList(l.u, {0, 0.5, 1}, "power u");
  expectList(l.v, {0, 1}, "power v");
  // Patch network (kind 1): stored values divided by the last.
  std::vector<int32_t> net = {1, 4, 2};
  geomtest::append(net, {0, 2, 4, 8, 0, 3});
  l = breaks(geomtest::surfaceBlob(SGM_SURFACE_FORM_PATCH_NETWORK, net));
  expectList(l.u, {0, 0.25, 0.5, 1}, "network u");
  expectList(l.v, {0, 1}, "network v");
  // Bicubic Hermite grid (kind 5): its grid parameters, 4 in u and 3 in v.
  std::vector<int32_t> kind5 = {5, 4, 3};
  geomtest::append(kind5, {0, 0.25, 0.6, 1, 0, 0.5, 1});
  kind5.resize(200, 0);
  l = breaks(geomtest::surfaceBlob(SGM_SURFACE_FORM_PATCH_NETWORK, kind5));
  expectList(l.u, {0, 0.25, 0.6, 1}, "kind 5 u");
  expectList(l.v, {0, 0.5, 1}, "kind 5 v");
  // Forms without breaks, and no surface at all.
  l = breaks(geomtest::surfaceBlob(SGM_SURFACE_FORM_TORUS, {word(3), word(1), 0, 0, 0, 0}));
  expectList(l.u, {0, 1}, "torus u");
  std::vector<int32_t> curve(27, 0);
  curve[0] = 102, curve[1] = 27;
  l = breaks(curve);
  expectList(l.v, {0, 1}, "not a surface");
  EXPECT_EQ(l.kept, 0);
}

// Blobs whose counts reach past the blob or past the list's room: the default lists, and
// nothing written past the room.
TEST(SurfaceBreaks, CountsPastTheBlobOrTheRoomGiveTheDefault) {
  // A B-spline of 1 x 1 poles whose u order asks for 20 distinct knots in a room of 10.
  std::vector<int32_t> knotted = {1, 1, 20, 1, 0};
  for (int i = 1; i <= 21; ++i) geomtest::append(knotted, {i / 21.0});
  geomtest::append(knotted, {0, 1, 0, 0, 0});
  // A patch grid whose header length word points two billion words on.
  std::vector<int32_t> farHeader = geomtest::surfaceBlob(SGM_SURFACE_FORM_POWER_GRID, {3, 2, 0, 0});
  farHeader[5] = 2000000000;
  const struct {
    const char* name;
    std::vector<int32_t> blob;
  } cases[] = {{"B-spline knots past the room", geomtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, knotted)},
               {"header length past the blob", farHeader}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int capacity = 10;
    std::vector<float> list(capacity + 100, -9.0f);
    int nu = -1, nv = -1;
    MemWordIndex kept = 0;
    SURFACE_SAMPLE_ARRAYS(c.blob.data(), &capacity, list.data(), &nu, &nv, &kept);
    EXPECT_EQ(nu, 2);
    EXPECT_EQ(nv, 2);
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(std::count(list.begin() + capacity, list.end(), -9.0f), 100);
  }
}

TEST(SurfaceBreaks, TrimmedSurfacesListTheirParent) {
  const std::vector<int32_t> parent = bspline(0, 1);
  // One square loop in a unit box, then the parent.
  std::vector<int32_t> d = {1, 0};
  geomtest::append(d, {0, 1, 0, 1});
  d.push_back(4);
  const double pts[5][2] = {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}, {0.2, 0.2}};
  for (int s = 0; s < 4; ++s) {
    const double u0 = pts[s][0], v0 = pts[s][1], u1 = pts[s + 1][0], v1 = pts[s + 1][1];
    geomtest::append(d, {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, std::min(u0, u1), std::max(u0, u1),
                         std::min(v0, v1), std::max(v0, v1)});
  }
  d[1] = static_cast<int32_t>(d.size()) + 1;
  d.insert(d.end(), parent.begin(), parent.end());
  d.insert(d.end(), {4, 1, 1, 1, 1});
  const std::vector<int32_t> trimmed = geomtest::surfaceBlob(SGM_SURFACE_FORM_TRIMMED, d);
  double r[SGM_SURFACE_RESULT_DOUBLES], q[SGM_SURFACE_RESULT_DOUBLES];
  int st = 0, sq = 0;
  SrfevlDbl(trimmed.data(), 0.3, 0.6, 0, r, &st);
  SrfevlDbl(parent.data(), 0.3, 0.6, 0, q, &sq);
  ASSERT_EQ(st, 0);
  ASSERT_NEAR(r[2], q[2], 1e-12);  // the blob is laid out as intended
  const Lists l = breaks(trimmed);
  expectList(l.u, {0, 0.3, 0.55, 1}, "trimmed u");
  expectList(l.v, {0, 0.4, 1}, "trimmed v");
  EXPECT_EQ(l.kept, 0);
}

// A stand-in of the modeller tools' break-value routine: direction d gives
// the values k / (4 d), k = 0 .. 4 d, as far as the capacity holds them;
// status 9 for direction 2 on a surface of form 1013.
std::vector<int> gBreakCalls;
void fakeParamBreaks(const int32_t* surface, const int* direction, const float*, const int* capacity, float* list,
                     int* count, int* status) {
  gBreakCalls.push_back(10 * *direction + std::min(*capacity, 9));
  *count = 0;
  *status = surface[0] == 1013 && *direction == 2 ? 9 : 0;
  const int n = 4 * *direction;
  for (int k = 0; k <= n && *count < *capacity; ++k) list[(*count)++] = static_cast<float>(k) / n;
}

TEST(SurfaceUvBreaks, DirectionsThroughTheModellerToolsEntry) {
  const std::vector<int32_t> plane = geomtest::surfaceBlob(1012, {0});
  std::vector<float> list(20, -1);
  int nu = -1, nv = -1, status = -1;
  const float tol = 0.01f;
  const int room = 8;
  const SgmPsDerivHooks saved = SgmPsGetDerivHooks();
  SgmPsSetDerivHooks(SgmPsDerivHooks{});
  // Without the modeller tools: status 1, nothing listed.
  SURFACE_UV_BREAKS(plane.data(), &tol, &room, &nu, &nv, list.data(), &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(nu + nv, 0);
  SgmPsDerivHooks hooks;
  hooks.paramBreaksA = fakeParamBreaks;
  SgmPsSetDerivHooks(hooks);
  gBreakCalls.clear();
  SURFACE_UV_BREAKS(plane.data(), &tol, &room, &nu, &nv, list.data(), &status);
  EXPECT_EQ(status, 0);
  // u with the whole room, then v with what is left.
  EXPECT_EQ(gBreakCalls, (std::vector<int>{18, 23}));
  ASSERT_EQ(nu, 5);
  ASSERT_EQ(nv, 3);
  const float expect[8] = {0, 0.25f, 0.5f, 0.75f, 1, 0, 0.125f, 0.25f};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(list[k], expect[k]) << k;
  // The second direction's failure is passed on.
  const std::vector<int32_t> other = geomtest::surfaceBlob(1013, {0});
  SURFACE_UV_BREAKS(other.data(), &tol, &room, &nu, &nv, list.data(), &status);
  EXPECT_EQ(status, 9);
  SgmPsSetDerivHooks(saved);
}

}  // namespace
}  // namespace sgmsurfbreaks_test
