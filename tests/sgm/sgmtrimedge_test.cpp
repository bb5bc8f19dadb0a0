/*
 * Checks how the edges of a trimmed surface's loops are counted, located in its blob, extracted as
 * curves on the surface, linked into a loop structure and written as database entities. Many tests
 * use holedPlane, whose plane maps (u, v) to (u, v, 0), so expected points come straight from the
 * corner tables; other shapes are assembled by trimmed(). The plain tests work on blobs in memory,
 * while the SgmTrimParts tests write or store entities in a session and read them back by label or
 * id. A curve from SgmTrimEdgeCurve must be released by the caller under SGM_TRIM_APP, and a loop
 * structure by SgmFreeTrimmedSurface.
 */
#include "sgm/sgmtrimedge.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geotessurf.h"
#include "pref/env/env_pref.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmwrite.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "utilities/message/message.h"
#include "sgm/sgmblob.h"
#include "utilities/memory/mem.h"
#include "tests/sgm/sgmtestblobs.h"

namespace {

using sgmtest::word;

// Copies the bits because the blob keeps floats in integer words; reading them through a float
// pointer would break the aliasing rules.
float realAt(const int32_t* w) {
  float f;
  std::memcpy(&f, w, sizeof f);
  return f;
}

// A straight trim segment from a to b in the parameter plane (12 words).
void pushSegment(std::vector<int32_t>& out, double u0, double v0, double u1, double v1) {
  // For u and then v the record holds start, end and the difference twice, followed by the bounds
  // of both. The side (0.25, 0.25) to (0.75, 0.25) gives 0.25, 0.75, 0.5, 0.5, then 0.25, 0.25, 0,
  // 0, then 0.25, 0.75, 0.25, 0.25.
  for (double f : {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, std::fmin(u0, u1), std::fmax(u0, u1),
                   std::fmin(v0, v1), std::fmax(v0, v1)})
    out.push_back(word(f));
}

// A trimmed surface over `parent`: each loop a polygon of corners, each
// edge of a loop taking edgePoints[i] consecutive sides.
struct LoopSpec {
  std::vector<std::array<double, 2>> corners;  // closed: last side back to the first
  // In a well-formed loop these add up to the number of corners: {2, 1} on three corners gives
  // edge 1 the first two sides and edge 2 the last. FailedBuildsLeaveNoStructure breaks this on
  // purpose.
  std::vector<int> edgePoints;
};

// Lays out the form data as loop count, parent position, four range values, the loops with their
// side records, the parent blob, and last the edge lists. The edge lists stand behind the parent,
// apart from the sides they divide.
std::vector<int32_t> trimmed(const std::vector<int32_t>& parent, const std::vector<LoopSpec>& loops) {
  std::vector<int32_t> lists;
  for (const LoopSpec& l : loops) {
    const size_t n = l.corners.size();
    lists.push_back(static_cast<int32_t>(n));
    for (size_t i = 0; i < n; ++i) {
      const auto& a = l.corners[i];
      const auto& b = l.corners[(i + 1) % n];
      pushSegment(lists, a[0], a[1], b[0], b[1]);
    }
  }
  // The second word is the one-based position of the parent within the form data. Two loops of
  // four sides take 2 * (1 + 4 * 12) = 98 words, so the parent starts at 6 + 98 + 1 = 105.
  std::vector<int32_t> data = {static_cast<int32_t>(loops.size()), static_cast<int32_t>(6 + lists.size() + 1)};
  for (float f : {0.0f, 1.0f, 0.0f, 1.0f}) data.push_back(word(f));
  data.insert(data.end(), lists.begin(), lists.end());
  data.insert(data.end(), parent.begin(), parent.end());
  for (const LoopSpec& l : loops) {
    data.push_back(static_cast<int32_t>(l.edgePoints.size()));
    for (int p : l.edgePoints) data.push_back(p);
  }
  return sgmtest::surfaceBlob(SGM_SURFACE_FORM_TRIMMED, 1, 1, data);
}

// Fills r[0..2] with the point and r[3..5] with the first derivative; callers pass room for 12
// values. A failed assertion here ends this helper but not the test that called it.
void evalCurve(const int32_t* curve, double t, double* r) {
  int st = -1;
  CrvevlDbl(curve, t, 1, r, &st);
  ASSERT_EQ(st, 0);
}

// The hole of the fixture plane: corners of the square [0.45, 0.55]^2 run
// clockwise; the outer loop [0.25, 0.75]^2 counter-clockwise.
const double kOuter[5][2] = {{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}, {0.25, 0.25}};
// Both tables repeat the first corner as their fifth row, so side e, counted from 1, runs from row
// e - 1 to row e without wrapping. Side 2 of the hole goes from (0.45, 0.55) to (0.55, 0.55).
const double kHole[5][2] = {{0.45, 0.45}, {0.45, 0.55}, {0.55, 0.55}, {0.55, 0.45}, {0.45, 0.45}};

TEST(SgmTrimEdge, LoopAndEdgeCountsOfAHoledPlane) {
  const std::vector<int32_t> b = sgmtest::holedPlane();
  EXPECT_EQ(sgmdbqtsnlps(b.data()), 2);
  EXPECT_EQ(sgmdbqedlp(b.data(), 1), 4);
  EXPECT_EQ(sgmdbqedlp(b.data(), 2), 4);
  // Loops are numbered from 1, and a number outside the range yields zero edges instead of an
  // error.
  for (int bad : {0, 3, -1}) EXPECT_EQ(sgmdbqedlp(b.data(), bad), 0) << bad;
  const std::vector<int32_t> plane = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  EXPECT_EQ(sgmdbqtsnlps(plane.data()), 0);
  EXPECT_EQ(sgmdbqtsnlps(nullptr), 0);
}

TEST(SgmTrimEdge, EdgeTrimPointsAreLocatedInTheBlob) {
  const std::vector<int32_t> b = sgmtest::holedPlane();
  // Header words 0..26, D from word 27; loop 1 count at 33, its 4 records
  // at 34..81; loop 2 count at 82, edge 3's record at 83 + 24 (0-based).
  struct Case {
    // The position is one-based. Edge 4 of loop 1 follows three records of 12 words, so it starts
    // at index 34 + 36 = 70 and is reported as 71. The failing cases name a loop or edge that does
    // not exist and expect zero for both count and position.
    int loop, edge, count, position, failed;
    double u0;
  } cases[] = {{1, 1, 1, 35, 0, 0.25}, {1, 4, 1, 71, 0, 0.25}, {2, 3, 1, 108, 0, 0.55},
               {3, 1, 0, 0, 1, 0},     {2, 5, 0, 0, 1, 0},     {1, 0, 0, 0, 1, 0}};
  for (const Case& c : cases) {
    int count = -1, position = -1, failed = -1;
    sgmdbqedlp2(b.data(), &c.loop, &c.edge, &count, &position, &failed);
    EXPECT_EQ(failed, c.failed) << c.loop << "/" << c.edge;
    EXPECT_EQ(count, c.count) << c.loop << "/" << c.edge;
    EXPECT_EQ(position, c.position) << c.loop << "/" << c.edge;
    if (c.failed == 0) {
      EXPECT_FLOAT_EQ(realAt(&b[c.position - 1]), static_cast<float>(c.u0));
    }
  }
}

TEST(SgmTrimEdge, ExtractedEdgesOfAHoledPlaneRunAlongTheLoopSides) {
  const std::vector<int32_t> b = sgmtest::holedPlane();
  for (int loop = 1; loop <= 2; ++loop) {
    const auto& corners = loop == 1 ? kOuter : kHole;
    for (int e = 1; e <= 4; ++e) {
      int32_t* c = nullptr;
      ASSERT_EQ(SgmTrimEdgeCurve(b.data(), loop, e, &c), 0);
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c[0], SGM_FORM_CURVE_ON_SURFACE);
      EXPECT_EQ(c[SGM_BLOB_DIRECTION], 0);
      const double* a = corners[e - 1];
      const double* z = corners[e];
      for (double t : {0.0, 0.3, 0.5, 1.0}) {
        double r[12] = {};
        evalCurve(c, t, r);
        // The plane maps (u, v) to (u, v, 0).
        EXPECT_NEAR(r[0], a[0] + t * (z[0] - a[0]), 1e-6);
        EXPECT_NEAR(r[1], a[1] + t * (z[1] - a[1]), 1e-6);
        EXPECT_NEAR(r[2], 0.0, 1e-6);
        // The parameter runs from 0 to 1 over one straight side, so the derivative is the whole
        // side vector. On outer side 1, t = 0.3 gives the point (0.4, 0.25) and the derivative
        // (0.5, 0).
        EXPECT_NEAR(r[3], z[0] - a[0], 1e-6);
        EXPECT_NEAR(r[4], z[1] - a[1], 1e-6);
      }
      MEM_FREE(SGM_TRIM_APP, c);
    }
  }
  // Starts as a non-null pointer so that the null check shows the failed call cleared it.
  int32_t* none = reinterpret_cast<int32_t*>(&none);
  EXPECT_EQ(SgmTrimEdgeCurve(b.data(), 3, 1, &none), 1);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(SgmTrimEdgeCurve(b.data(), 1, 5, &none), 1);
  EXPECT_EQ(SgmTrimEdgeCurve(nullptr, 1, 1, &none), 1);
}

TEST(SgmTrimEdge, ReversedBlobTakesEdgesBackwardsAndMarksTheCurve) {
  std::vector<int32_t> b = sgmtest::holedPlane();
  b[SGM_BLOB_DIRECTION] = 1;
  for (int e = 1; e <= 4; ++e) {
    int32_t* c = nullptr;
    ASSERT_EQ(SgmTrimEdgeCurve(b.data(), 1, e, &c), 0);
    EXPECT_EQ(c[SGM_BLOB_DIRECTION], 1);
    // Edge e of the reversed blob is side 5 - e, run backwards.
    const double* a = kOuter[4 - e];
    const double* z = kOuter[5 - e];
    for (double t : {0.0, 0.25, 1.0}) {
      double r[12] = {};
      evalCurve(c, t, r);
      // The evaluated point already follows the reversed direction. For e = 1 the side is the
      // fourth, from (0.25, 0.75) to (0.25, 0.25), so the curve starts at (0.25, 0.25) and reaches
      // (0.25, 0.375) at t = 0.25.
      EXPECT_NEAR(r[0], z[0] + t * (a[0] - z[0]), 1e-6) << e << " " << t;
      EXPECT_NEAR(r[1], z[1] + t * (a[1] - z[1]), 1e-6) << e << " " << t;
    }
    MEM_FREE(SGM_TRIM_APP, c);
  }
}

TEST(SgmTrimEdge, TransformationOfTheBlobIsCopiedToTheCurve) {
  std::vector<int32_t> b = sgmtest::holedPlane();
  b[SGM_BLOB_TRANSFORM_FLAG] = 1;
  // Translation by (1, 2, 3): rows of the 3 x 4 matrix.
  const float m[12] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};
  for (int i = 0; i < 12; ++i) b[SGM_BLOB_MATRIX + i] = word(m[i]);
  // This variant writes into the caller's buffer, sized for one trim segment and a parent of 27
  // words, since the plane is a header without form data.
  std::vector<int32_t> c(static_cast<size_t>(SgmTrimEdgeCurveWords(27, 1)));
  ASSERT_EQ(sgmdbextedgts(b.data(), 1, 1, c.data(), static_cast<long long>(c.size())), 0);
  EXPECT_EQ(c[SGM_BLOB_TRANSFORM_FLAG], 1);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(c[SGM_BLOB_MATRIX + i], b[SGM_BLOB_MATRIX + i]);
  double r[12] = {};
  evalCurve(c.data(), 0.5, r);
  // The middle of outer side 1 is (0.5, 0.25, 0); the copied matrix then adds (1, 2, 3).
  EXPECT_NEAR(r[0], 0.5 + 1.0, 1e-6);
  EXPECT_NEAR(r[1], 0.25 + 2.0, 1e-6);
  EXPECT_NEAR(r[2], 3.0, 1e-6);
  // A buffer one word short is refused, not overrun.
  std::vector<int32_t> small(c.size() - 1, 0);
  EXPECT_EQ(sgmdbextedgts(b.data(), 1, 1, small.data(), static_cast<long long>(small.size())), 1);
}

TEST(SgmTrimEdge, EdgeOfTwoSidesOnACylinderFollowsTheSurface) {
  // Cylinder of radius 2: angle pi u, height 10 v.
  constexpr double kPi = 3.14159265358979323846;
  const std::vector<int32_t> cyl =
      sgmtest::surfaceBlob(SGM_SURFACE_FORM_CYLINDER, static_cast<float>(kPi), 10, {word(2.0f)});
  // One loop: edge 1 takes two sides (0.2,0.3)->(0.5,0.3)->(0.5,0.8), edge 2
  // the side back.
  const std::vector<int32_t> b = trimmed(cyl, {{{{{0.2, 0.3}}, {{0.5, 0.3}}, {{0.5, 0.8}}}, {2, 1}}});
  ASSERT_EQ(sgmdbqtsnlps(b.data()), 1);
  ASSERT_EQ(sgmdbqedlp(b.data(), 1), 2);
  // Uses pi rounded to float, as the blob stores it, so that rounding does not show up as an error
  // in the expected points.
  const double angle = static_cast<float>(kPi);
  auto point = [&](double u, double v, double* p) {
    p[0] = 2 * std::cos(angle * u), p[1] = 2 * std::sin(angle * u), p[2] = 10 * v;
  };
  int32_t* c = nullptr;
  ASSERT_EQ(SgmTrimEdgeCurve(b.data(), 1, 1, &c), 0);
  struct Case {
    // The two sides share the parameter equally, one half each, which doubles the derivatives: du
    // = 2 * (0.5 - 0.2) = 0.6 and dv = 2 * (0.8 - 0.3) = 1. At t = 0.25 the curve is halfway along
    // the first side, at u = 0.35.
    double t, u, v, du, dv;  // d/dt of the parameters
  } cases[] = {{0.0, 0.2, 0.3, 0.6, 0}, {0.25, 0.35, 0.3, 0.6, 0}, {0.75, 0.5, 0.55, 0, 1.0}, {1.0, 0.5, 0.8, 0, 1.0}};
  for (const Case& k : cases) {
    double r[12] = {}, p[3];
    evalCurve(c, k.t, r);
    point(k.u, k.v, p);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i], p[i], 1e-5) << k.t;
    // Chain rule: the derivative of the cylinder point by u and v, times the rate of u and v along
    // the curve.
    const double d[3] = {-2 * angle * std::sin(angle * k.u) * k.du, 2 * angle * std::cos(angle * k.u) * k.du,
                         10 * k.dv};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[3 + i], d[i], 1e-4) << k.t;
  }
  MEM_FREE(SGM_TRIM_APP, c);
  ASSERT_EQ(SgmTrimEdgeCurve(b.data(), 1, 2, &c), 0);
  double r[12] = {}, p[3];
  evalCurve(c, 0.5, r);
  // Edge 2 closes the loop from (0.5, 0.8) to (0.2, 0.3), so its middle is (0.35, 0.55).
  point(0.35, 0.55, p);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i], p[i], 1e-5);
  MEM_FREE(SGM_TRIM_APP, c);
}

TEST(SgmTrimEdge, StructureOfTwoLoopsIsOneSiblingChain) {
  const std::vector<int32_t> b = sgmtest::holedPlane();
  SgmTrimSurf* s = nullptr;
  int st = -1;
  SgmTrimSurfFromBlob(b.data(), 0, &s, &st);
  ASSERT_EQ(st, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->nloops, 2);
  EXPECT_EQ(s->nedges, 8);
  // The structure points at the caller's blob instead of copying it, so the blob has to outlive
  // the structure.
  EXPECT_EQ(s->blob, b.data());
  SgmTrimLoop* first = s->firstLoop;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->kind, SGM_TRIM_LOOP_OUTER);
  ASSERT_NE(first->next, nullptr);
  // The hole hangs on next and not on child, and has no parent, although it lies inside the outer
  // loop.
  EXPECT_EQ(first->child, nullptr);
  EXPECT_EQ(first->next->kind, SGM_TRIM_LOOP_INNER);
  EXPECT_EQ(first->next->next, nullptr);
  EXPECT_EQ(first->next->parent, nullptr);
  for (SgmTrimLoop* l = first; l != nullptr; l = l->next) {
    EXPECT_EQ(l->surf, s);
    EXPECT_EQ(l->nedges, 4);
    int n = 0;
    SgmTrimEdge* prev = nullptr;
    // Here n advances with the edge, so corners[n] is the start of the side that edge n + 1 was
    // made from; prev checks the backward links.
    for (SgmTrimEdge* e = l->firstEdge; e != nullptr; e = e->next, ++n) {
      EXPECT_EQ(e->loop, l);
      EXPECT_EQ(e->prev, prev);
      ASSERT_NE(e->curve, nullptr);
      // Each edge's curve starts at its side's first corner.
      const auto& corners = l == first ? kOuter : kHole;
      double r[12] = {};
      evalCurve(e->curve, 0.0, r);
      EXPECT_NEAR(r[0], corners[n][0], 1e-6);
      EXPECT_NEAR(r[1], corners[n][1], 1e-6);
      prev = e;
    }
    EXPECT_EQ(n, 4);
  }
  // One call releases the structure with its loops and edges, and null is accepted.
  SgmFreeTrimmedSurface(s);
  SgmFreeTrimmedSurface(nullptr);
}

TEST(SgmTrimEdge, FailedBuildsLeaveNoStructure) {
  const std::vector<int32_t> plane = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  const LoopSpec square{{{{0.2, 0.2}}, {{0.8, 0.2}}, {{0.8, 0.8}}, {{0.2, 0.8}}}, {1, 1, 1, 1}};
  // The third edge of the first loop claims more points than the loop has.
  const LoopSpec badThird{square.corners, {1, 1, 3, 1}};
  // This loop has an edge count of zero. Placed after a good loop it still fails the whole build,
  // and no partial structure is returned.
  const LoopSpec noEdges{square.corners, {}};
  struct Case {
    std::vector<int32_t> blob;
    int status;
  } cases[] = {{trimmed(plane, {badThird}), 1},
               {trimmed(plane, {square, noEdges}), SGM_STS_TRIM_NO_LOOPS},
               {trimmed(plane, {}), SGM_STS_TRIM_NO_LOOPS},
               {plane, SGM_STS_TRIM_NO_LOOPS}};
  for (const Case& c : cases) {
    // Seeded non-null, so that the null result must come from the call.
    SgmTrimSurf* s = reinterpret_cast<SgmTrimSurf*>(&s);
    int st = 0;
    SgmTrimSurfFromBlob(c.blob.data(), 0, &s, &st);
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(s, nullptr);
  }
  SgmTrimSurf* s = nullptr;
  int st = 0;
  SgmTrimSurfFromBlob(nullptr, 0, &s, &st);
  EXPECT_EQ(st, 38000003);
  EXPECT_EQ(s, nullptr);
}

TEST(SgmTrimEdge, LoopLinkKinds) {
  const std::vector<int32_t> b = sgmtest::holedPlane();
  int st = 0;
  SgmTrimSurf* s = SgmAllocTrimSurf(&st);
  ASSERT_EQ(st, 0);
  s->blob = b.data();
  SgmTrimLoop* a = SgmEstablishLoop(s, nullptr, SGM_TRIM_LINK_LEVEL, 2, 7, SGM_TRIM_LOOP_OUTER, 1, &st);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->value, 7);
  EXPECT_EQ(a->nedges, 2);
  // A loop established without a predecessor is not hooked into the surface by this test's call,
  // so it is set as the first loop here; the final free reaches the other loops through it.
  s->firstLoop = a;
  SgmTrimLoop* sib = SgmEstablishLoop(s, a, SGM_TRIM_LINK_SIBLING, 1, 0, SGM_TRIM_LOOP_INNER, 2, &st);
  ASSERT_NE(sib, nullptr);
  EXPECT_EQ(a->next, sib);
  // A level link below the sibling: child with its parent set.
  SgmTrimLoop* below = SgmEstablishLoop(s, sib, SGM_TRIM_LINK_LEVEL, 1, 0, SGM_TRIM_LOOP_INNER, 2, &st);
  ASSERT_NE(below, nullptr);
  EXPECT_EQ(sib->child, below);
  EXPECT_EQ(sib->next, nullptr);
  EXPECT_EQ(below->parent, sib);
  // A link kind other than the two known ones yields null and -1, and leaves the loop it was to
  // hang on unchanged.
  EXPECT_EQ(SgmEstablishLoop(s, below, 3, 1, 0, SGM_TRIM_LOOP_INNER, 2, &st), nullptr);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(below->next, nullptr);
  EXPECT_EQ(below->child, nullptr);
  // An edge that does not exist fails the loop.
  EXPECT_EQ(SgmEstablishLoop(s, below, SGM_TRIM_LINK_SIBLING, 5, 0, SGM_TRIM_LOOP_INNER, 1, &st), nullptr);
  // Five edges were asked of a loop that has four, so the new loop is dropped and not linked as a
  // sibling.
  EXPECT_EQ(st, 1);
  EXPECT_EQ(below->next, nullptr);
  SgmFreeTrimmedSurface(s);
}

int acceptForm(int, int, const char*, const char*, int, const int*, int) { return 0; }

// Swaps in a form hook that answers 0 for the duration of a test and puts the earlier hook back
// before the session is torn down, so later tests do not inherit it.
class SgmTrimParts : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    previous_ = UiSetFormHook(acceptForm);
    // Drops the preference so that a value set earlier cannot influence how the entities are
    // written.
    EnvPrefDelete("create_dup_geometry");
  }
  void TearDown() override {
    UiSetFormHook(previous_);
    GeomSession::TearDown();
  }
  UiFormHook previous_ = nullptr;
};

TEST_F(SgmTrimParts, ParentAndEveryEdgeAreWrittenAsEntities) {
  const std::vector<int32_t> b = sgmtest::holedPlane();
  int c[4] = {0, 0, 0, 0}, s[4] = {0, 0, 0, 0};
  ASSERT_EQ(SgmUWriteTrimSurfParts(b.data(), 0.005f, &c[0], &c[1], &c[2], &c[3], &s[0], &s[1], &s[2], &s[3]), 0);
  int surfaceId = 0;
  // The test finds the results by label instead of the returned numbers: the parent surface is
  // expected under label 1.
  ASSERT_EQ(DbGetSurfaceIdFromLabel(1, &surfaceId), 0);
  const int32_t* surface = nullptr;
  ASSERT_EQ(SgmUGetSurfaceBlobById(surfaceId, &surface), 0);
  EXPECT_EQ(surface[0], SGM_SURFACE_FORM_PLANE);
  // Curves 1-4 the outer sides, 5-8 the hole's, each from corner to corner.
  for (int label = 1; label <= 8; ++label) {
    int id = 0;
    ASSERT_EQ(DbGetCurveIdFromLabel(label, &id), 0) << label;
    const int32_t* curve = nullptr;
    ASSERT_EQ(SgmUGetCurveBlobById(id, &curve), 0);
    const auto& corners = label <= 4 ? kOuter : kHole;
    // Label 6 gives side 1 of the hole, from (0.45, 0.55) to (0.55, 0.55). Below, end serves both
    // as the curve parameter and as the step to the next corner.
    const int side = (label - 1) % 4;
    for (int end = 0; end <= 1; ++end) {
      double r[12] = {};
      evalCurve(curve, end, r);
      EXPECT_NEAR(r[0], corners[side + end][0], 1e-5) << label;
      EXPECT_NEAR(r[1], corners[side + end][1], 1e-5) << label;
    }
  }
  int none = 0;
  // Two loops of four edges make eight curves, so label 9 must be unused.
  EXPECT_NE(DbGetCurveIdFromLabel(9, &none), 0);
  EXPECT_EQ(SgmUWriteTrimSurfParts(nullptr, 0.005f, &c[0], &c[1], &c[2], &c[3], &s[0], &s[1], &s[2], &s[3]), 38000003);
}

std::vector<int32_t> tessellatedV2() {
  // Record: counts 3 and 2, arrays at bytes 48 and 60, count 7, 2.5 at
  // words 8-9.
  std::vector<int32_t> r = {3, 2, 48, 60, 0, 0, 7, 0, 0, 0, 0, 0, 111, 0, 0, 222, 0};
  // The double spans two words, so its bytes are copied in. Byte offset 48 is word 12, where 111
  // stands, and offset 60 is word 15, where 222 stands.
  const double v = 2.5;
  std::memcpy(&r[8], &v, sizeof v);
  return sgmtest::surfaceBlob(SGM_SURFACE_FORM_TESSELLATED_V2, 1, 1, r);
}

TEST_F(SgmTrimParts, TessellatedSurfaceRecordsOfStoredSurfaces) {
  const std::vector<int32_t> tes = tessellatedV2();
  // One loop of three sides taken as a single edge, over the tessellated parent; the queries below
  // must look through the trimming to that parent.
  const std::vector<int32_t> onTes = trimmed(tes, {{{{{0.2, 0.2}}, {{0.8, 0.2}}, {{0.8, 0.8}}}, {3}}});
  const int tesId = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, tes);
  const int trimId = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, onTes);
  const int planeId =
      geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE));
  ASSERT_GT(tesId, 0);
  ASSERT_GT(trimId, 0);
  ASSERT_GT(planeId, 0);
  EXPECT_EQ(SgmBlobIsForm1042Based(tes.data()), 1);
  EXPECT_EQ(SgmBlobIsForm1042Based(onTes.data()), 1);
  EXPECT_EQ(SgmBlobIsForm1042Based(sgmtest::holedPlane().data()), 0);
  EXPECT_EQ(SgmBlobIsForm1042Based(nullptr), 0);
  EXPECT_EQ(SgmDbIsSurfaceForm1042Based(tesId), 1);
  EXPECT_EQ(SgmDbIsSurfaceForm1042Based(trimId), 1);
  EXPECT_EQ(SgmDbIsSurfaceForm1042Based(planeId), 0);
  EXPECT_EQ(SgmDbIsSurfaceForm1042Based(0), 0);
  struct Case {
    // The trimmed surface reports its own form 1002 and the parent's 1042. The plane fails but
    // still reports its forms, while id 0 leaves both at zero.
    int id, status, form, baseForm;
  } cases[] = {{tesId, 0, 1042, 1042}, {trimId, 0, 1002, 1042}, {planeId, -1, 1013, 1013}, {0, -1, 0, 0}};
  // Capturing starts before the loop because the failing cases announce themselves on standard
  // output, which is checked at the end.
  testing::internal::CaptureStdout();
  for (const Case& c : cases) {
    int form = -1, baseForm = -1, count = -1, n1 = -1, n2 = -1;
    double value = -1;
    const void *a1 = &value, *a2 = &value;
    EXPECT_EQ(SgmDbGetTesSurfaceV2Data(c.id, &form, &baseForm, &count, &value, &n1, &a1, &n2, &a2), c.status);
    EXPECT_EQ(form, c.form);
    EXPECT_EQ(baseForm, c.baseForm);
    if (c.status != 0) {
      EXPECT_EQ(count, 0);
      EXPECT_EQ(a1, nullptr);
      continue;
    }
    EXPECT_EQ(n1, 3);
    EXPECT_EQ(n2, 2);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(value, 2.5);
    // The returned pointers must lead to the first elements of the two arrays, found through the
    // byte offsets in the record.
    EXPECT_EQ(*static_cast<const int32_t*>(a1), 111);
    EXPECT_EQ(*static_cast<const int32_t*>(a2), 222);
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("the parent_surf is not a tes_surface_v2."), std::string::npos);
  EXPECT_NE(out.find("input data error."), std::string::npos);
}

}  // namespace
