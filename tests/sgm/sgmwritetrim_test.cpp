// Writing trimmed surfaces as one surface entity with their topology: the
// vertices and hidden edge curves of every loop, the edge list, the area of
// the trimmed region against the closed form, reuse of equal faces, and the
// seam tests on closed parents.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "db/fem/group/currentgroup.h"
#include "db/fem/group/dbgroup.h"
#include "db/geometry/geomlabel.h"
#include "db/geometry/geomtopo.h"
#include "db/util/dbgeom.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geocurve.h"
#include "db/geometry/geomrec.h"
#include "pref/env/env_pref.h"
#include "sgm/sgmfacebody.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmtopo.h"
#include "sgm/sgmtrimedge.h"
#include "sgm/sgmwrite.h"
#include "tests/db/util/catalogtest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"
#include "utilities/message/message.h"

namespace sgmwritetrimtest {

// Builds trimmed surface blobs from polygons in parameter space, stores them through the blob
// writer or the structure writer, and reads the database back to compare counts, labels, areas and
// edge uses. The fixture gives a test its own session and a form hook that answers with gButton,
// so a test sets the button before the write that may ask. Writes within one test build on each
// other: the later ones meet the surface, curves and labels that the first one left. The seam test
// needs no session and works on blobs in memory.
constexpr double kPi = 3.14159265358979323846;
constexpr float kTol = 0.005f;
using sgmtest::word;

// The answer the hook gives to a form. In the duplicate test 1 keeps the stored surface and 0
// accepts a second one.
int gButton = 0;
int recordForm(int, int, const char*, const char*, int, const int*, int) { return gButton; }

// Blob words hold floats as bit patterns, so the bytes are copied; a cast would convert the
// integer's value instead. The word index counts from 0.
float realAt(const int32_t* blob, int word) {
  float f;
  std::memcpy(&f, blob + word, 4);
  return f;
}

using Uv = std::array<double, 2>;

// A straight trim segment from a to b (12 words).
void pushSegment(std::vector<int32_t>& out, const Uv& a, const Uv& b) {
  // Word order: u start, u end, u difference twice, the same four for v, then the bounds u low, u
  // high, v low, v high. From (0.25, 0.25) to (0.75, 0.25) this gives 0.25 0.75 0.5 0.5, 0.25 0.25
  // 0 0, 0.25 0.75 0.25 0.25. Values are narrowed to float last.
  for (double f : {a[0], b[0], b[0] - a[0], b[0] - a[0], a[1], b[1], b[1] - a[1], b[1] - a[1], std::fmin(a[0], b[0]),
                   std::fmax(a[0], b[0]), std::fmin(a[1], b[1]), std::fmax(a[1], b[1])})
    out.push_back(word(static_cast<float>(f)));
}

// A trimmed surface over the parent: each loop a closed polygon, one edge
// per side; box the trim box (u low, u high, v low, v high).
std::vector<int32_t> trimmedPolygons(const std::vector<int32_t>& parent, const std::vector<std::vector<Uv>>& loops,
                                     std::array<float, 4> box = {0, 1, 0, 1}) {
  std::vector<int32_t> lists;
  for (const auto& l : loops) {
    lists.push_back(static_cast<int32_t>(l.size()));
    // The modulo joins the last corner to the first, so callers list a corner once; repeating the
    // first at the end would add a side of zero length.
    for (size_t i = 0; i < l.size(); ++i) pushSegment(lists, l[i], l[(i + 1) % l.size()]);
  }
  // The second word is the 1-based position of the parent within the data: two counts and four box
  // words, then the segment lists, plus one. For the holed plane a loop takes 1 + 4 * 12 = 49
  // words, so the parent starts at 6 + 98 + 1 = 105. Without loops it starts at 7.
  std::vector<int32_t> data = {static_cast<int32_t>(loops.size()), static_cast<int32_t>(6 + lists.size() + 1)};
  for (float f : box) data.push_back(word(f));
  data.insert(data.end(), lists.begin(), lists.end());
  data.insert(data.end(), parent.begin(), parent.end());
  // Behind the parent comes the edge list: a loop's edge count, then a 1 per edge for the single
  // segment it covers. The holed plane gets 4 1 1 1 1 4 1 1 1 1.
  for (const auto& l : loops) {
    data.push_back(static_cast<int32_t>(l.size()));
    for (size_t i = 0; i < l.size(); ++i) data.push_back(1);
  }
  return sgmtest::surfaceBlob(SGM_SURFACE_FORM_TRIMMED, 1, 1, data);
}

// The unit plane (u, v, 0) with the square [0.25, 0.75]^2 kept and the
// square [0.45, 0.55]^2 cut out: area 0.25 - 0.01.
std::vector<int32_t> holedPlane() {
  // The outer square runs counterclockwise and the inner one clockwise, so the kept region lies to
  // the left of both loops.
  return trimmedPolygons(sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE),
                         {{{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}},
                          {{0.45, 0.45}, {0.45, 0.55}, {0.55, 0.55}, {0.55, 0.45}}});
}

// Relation 1 counts curves, 2 surfaces, and other values points. The id carries the position from
// one call to the next, and a nonzero status ends the walk, so an empty table gives 0. Hidden
// curves are counted too.
int countOf(int relation) {
  int n = 0;
  int32_t id = 0;
  int st = relation == 1 ? mDbGetFirstCurve(&id) : relation == 2 ? mDbGetFirstSurface(&id) : mDbGetFirstPoint(&id);
  while (st == 0) {
    ++n;
    st = relation == 1 ? mDbGetNextCurve(&id) : relation == 2 ? mDbGetNextSurface(&id) : mDbGetNextPoint(&id);
  }
  return n;
}

// The standing answers a writer receives by pointer. The helpers start from a fresh set of zeros,
// so an answer for all in one write cannot reach the next.
struct Flags {
  int overwriteAll = 0, refuseOverwriteAll = 0, duplicateAll = 0, refuseDuplicateAll = 0;
};

// The blob is taken by value because the writer wants a pointer to mutable words. The label goes
// in and out: 0 lets the writer choose, and the returned value is the label actually used.
int writeTrimmed(std::vector<int32_t> blob, int label, int* status) {
  Flags f;
  SgmDbWriteTrimmedSurface(blob.data(), kTol, &label, &f.overwriteAll, &f.refuseOverwriteAll, &f.duplicateAll,
                           &f.refuseDuplicateAll, status);
  return label;
}

// Through the structure writer, with its id and found outputs.
int writeStruct(const std::vector<int32_t>& blob, int label, int* id, int* found, int* status) {
  SgmTrimSurf* s = nullptr;
  SgmTrimSurfFromBlob(blob.data(), 0, &s, status);
  EXPECT_EQ(*status, 0);
  // Without a structure there is nothing to write or free; id and found keep the caller's values.
  if (!s) return 0;
  // One flag per edge, so the size must come from the converted structure.
  std::vector<int> flags(static_cast<size_t>(s->nedges), 0);
  Flags f;
  SgmDbWriteTSStruct(s, kTol, &label, id, &f.overwriteAll, &f.refuseOverwriteAll, &f.duplicateAll,
                     &f.refuseDuplicateAll, flags.data(), found, status);
  // The structure belongs to this helper and is freed whatever status the write gave.
  SgmFreeTrimmedSurface(s);
  return label;
}

struct Xyz {
  double x, y, z;
};
// The coordinates are words 3 to 5 of the point block.
Xyz pointOf(int id) {
  const int32_t* block = nullptr;
  EXPECT_EQ(DbGetPointBlob(id, &block), 0);
  return {realAt(block, 3), realAt(block, 4), realAt(block, 5)};
}

class SgmWriteTrimmed : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    SgmRegisterGeomServiceHooks();
    // The earlier hook is kept so that TearDown can put it back; otherwise later tests in the
    // process would get this file's answers.
    previous_ = UiSetFormHook(recordForm);
    gButton = 0;
    // The preference and the global transform could outlast an earlier test and change what a
    // write does, so both are cleared.
    EnvPrefDelete("create_dup_geometry");
    SgmDbExitGlobalTransform();
  }
  void TearDown() override {
    UiSetFormHook(previous_);
    // The current group is cached for the process; the next database has
    // groups of its own.
    dbGroupForgetCurrent();
    GeomSession::TearDown();
  }
  // The edge uses of a stored surface: loops, curves, senses.
  static void edgeUses(int id, std::vector<int>* loops, std::vector<int>* curves, std::vector<int>* senses) {
    // The counts are asked for first because the caller's arrays must hold ne entries before they
    // are filled. A failed assertion here leaves this helper but not the calling test.
    int nl = 0, ne = 0, st = 0;
    SgmDbGetNumLoopsFace(id, 0, &nl, &ne, nullptr, &st);
    ASSERT_EQ(st, 0);
    loops->assign(static_cast<size_t>(ne), 0);
    curves->assign(static_cast<size_t>(ne), 0);
    senses->assign(static_cast<size_t>(ne), 0);
    ASSERT_EQ(SgmDbGetGFaceEdgeIds(id, 0, ne, loops->data(), curves->data(), senses->data()), 0);
  }
  UiFormHook previous_ = nullptr;
};

TEST_F(SgmWriteTrimmed, HoledPlaneIsOneFaceWithTwoLoopsOfSharedVertices) {
  int status = -1;
  const int label = writeTrimmed(holedPlane(), 0, &status);
  ASSERT_EQ(status, 0);
  ASSERT_GT(label, 0);
  EXPECT_EQ(countOf(2), 1);
  EXPECT_EQ(countOf(1), 8);
  // Two loops of four sides need 8 points, not 16, because the sides meeting at a corner share its
  // vertex.
  EXPECT_EQ(countOf(0), 8);
  int id = 0;
  ASSERT_EQ(DbGetSurfaceIdFromLabel(label, &id), 0);
  const int32_t* blob = nullptr;
  ASSERT_EQ(DbGetSurfaceBlob(id, &blob), 0);
  EXPECT_EQ(blob[0], 1002);
  EXPECT_NEAR(realAt(blob, 26), 0.24, 1e-5) << "trimmed area: 0.25 - 0.01";
  EXPECT_EQ(blob[25], 1) << "planar";

  std::vector<int> loops, curves, senses;
  edgeUses(id, &loops, &curves, &senses);
  ASSERT_EQ(curves.size(), 8u);
  const Uv corners[2][4] = {{{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}},
                            {{0.45, 0.45}, {0.45, 0.55}, {0.55, 0.55}, {0.55, 0.45}}};
  for (int l = 0; l < 2; ++l) {
    for (int e = 0; e < 4; ++e) {
      // Edge uses are listed loop by loop in polygon order, so side 2 of the second loop is entry
      // 6. Loop numbers start at 1.
      const int k = 4 * l + e;
      EXPECT_EQ(loops[static_cast<size_t>(k)], l + 1);
      EXPECT_EQ(senses[static_cast<size_t>(k)], 0) << "new curves run with their edges";
      int start = 0, end = 0, nextStart = 0, nextEnd = 0;
      ASSERT_EQ(SgmDbGetEdgeVertexIds(curves[static_cast<size_t>(k)], &start, &end), 0);
      // The successor wraps within its own loop: entry 7 is followed by entry 4, not by entry 0 of
      // the outer loop.
      ASSERT_EQ(SgmDbGetEdgeVertexIds(curves[static_cast<size_t>(4 * l + (e + 1) % 4)], &nextStart, &nextEnd), 0);
      EXPECT_EQ(end, nextStart) << "edge " << k << " ends where the next one starts";
      // On the unit plane x and y equal u and v, so the corners serve directly as expected
      // coordinates.
      const Xyz p = pointOf(start);
      EXPECT_NEAR(p.x, corners[l][e][0], 1e-6);
      EXPECT_NEAR(p.y, corners[l][e][1], 1e-6);
      EXPECT_NEAR(p.z, 0, 1e-6);
      void* rec = nullptr;
      ASSERT_EQ(mDbGetCurveReadKeyId(curves[static_cast<size_t>(k)], &rec), 0);
      EXPECT_EQ(static_cast<const int32_t*>(rec)[1], -1) << "edge curves are hidden";
      int n = 0;
      ASSERT_EQ(DbCountSurfacesForEdge(curves[static_cast<size_t>(k)], &n), 0);
      EXPECT_EQ(n, 1);
    }
  }
}

TEST_F(SgmWriteTrimmed, PolygonOfManyEdgesKeepsItsArea) {
  // Regular polygons about (0.5, 0.5) of radius 0.3 on a 2 x 3 plane: the
  // area is n/2 r^2 sin(2 pi / n) in parameters, times 6.
  for (int n : {3, 63, 64, 90}) {
    std::vector<Uv> poly;
    for (int k = 0; k < n; ++k)
      poly.push_back({0.5 + 0.3 * std::cos(2 * kPi * k / n), 0.5 + 0.3 * std::sin(2 * kPi * k / n)});
    int status = -1;
    const int label =
        writeTrimmed(trimmedPolygons(sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 2, 3), {poly}), 100 + n, &status);
    ASSERT_EQ(status, 0) << n;
    // A different label per polygon keeps the writes from meeting an existing surface under the
    // same label.
    EXPECT_EQ(label, 100 + n);
    int id = 0;
    ASSERT_EQ(DbGetSurfaceIdFromLabel(label, &id), 0);
    const int32_t* blob = nullptr;
    ASSERT_EQ(DbGetSurfaceBlob(id, &blob), 0);
    // For n = 3 this is 6 * 0.5 * 3 * 0.09 * sin(120 degrees), about 0.7015. The tolerance is
    // relative because the area is stored as a float.
    const double want = 6 * 0.5 * n * 0.09 * std::sin(2 * kPi / n);
    EXPECT_NEAR(realAt(blob, 26), want, 1e-5 * want) << n;
    std::vector<int> loops, curves, senses;
    edgeUses(id, &loops, &curves, &senses);
    EXPECT_EQ(static_cast<int>(curves.size()), n);
  }
}

TEST_F(SgmWriteTrimmed, EqualFaceIsKeptDuplicatedOrMadeVisible) {
  int status = -1;
  const int first = writeTrimmed(holedPlane(), 0, &status);
  ASSERT_EQ(status, 0);
  // Keep: every edge is reused and the first surface comes back.
  gButton = 1;
  EXPECT_EQ(writeTrimmed(holedPlane(), 0, &status), first);
  EXPECT_EQ(status, SGM_STS_IDENTICAL);
  EXPECT_EQ(countOf(2), 1);
  EXPECT_EQ(countOf(1), 8);
  // A hidden writer's label takes the equal surface without a question.
  int id = -1, found = -1;
  // The button is still 1 here, yet the status is 0 rather than SGM_STS_IDENTICAL: with a negative
  // label the match is reported through found and id.
  EXPECT_EQ(writeStruct(holedPlane(), -1, &id, &found, &status), first);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(found, 1);
  int firstId = 0;
  ASSERT_EQ(DbGetSurfaceIdFromLabel(first, &firstId), 0);
  EXPECT_EQ(id, firstId);
  EXPECT_EQ(countOf(2), 1);
  // Accept the duplicate: a second surface on the same curves.
  gButton = 0;
  const int copy = writeTrimmed(holedPlane(), 0, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(copy, first);
  EXPECT_EQ(countOf(2), 2);
  EXPECT_EQ(countOf(1), 8) << "the edges are shared";
}

TEST_F(SgmWriteTrimmed, HiddenEqualSurfaceIsPromotedIntoTheCurrentGroup) {
  catalogtest::insertGroupsAndCurrentViewport(3);
  ASSERT_EQ(DbSetCurrentGroupByName("g2"), 0);
  int group = 0;
  ASSERT_EQ(DbGetCurrentGroupId(&group), 0);
  int id = 0, found = 0, status = -1;
  // The hidden surface must be stored first, since the later visible write has to find it as its
  // equal.
  const int hidden = writeStruct(holedPlane(), -5, &id, &found, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(hidden, -5);
  EXPECT_EQ(found, 0);
  int32_t member = 0, value = 0;
  EXPECT_NE(mDbGetFirstSurfaceInGroup(group, &member, &value), 0) << "a hidden surface joins no group";
  const int label = writeTrimmed(holedPlane(), 7, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(label, 7);
  // Still one surface: the stored entity took label 7 and kept its id, and it joined the group at
  // that moment.
  EXPECT_EQ(countOf(2), 1);
  int promoted = 0;
  ASSERT_EQ(DbGetSurfaceIdFromLabel(7, &promoted), 0);
  EXPECT_EQ(promoted, id);
  ASSERT_EQ(mDbGetFirstSurfaceInGroup(group, &member, &value), 0);
  EXPECT_EQ(member, id);
}

TEST_F(SgmWriteTrimmed, BadInputIsRefusedAndNothingIsWritten) {
  int status = -1;
  // One variable stands in for all the outputs, so the check needs the status to be the last value
  // written to it.
  SgmDbWriteTrimmedSurface(nullptr, kTol, &status, &status, &status, &status, &status, &status);
  EXPECT_EQ(status, SGM_STS_BAD_INPUT);
  // No loops.
  std::vector<int32_t> none = trimmedPolygons(sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE), {});
  writeTrimmed(none, 0, &status);
  EXPECT_EQ(status, SGM_STS_TRIM_NO_LOOPS);
  // A CAD face without its general-surface image.
  std::vector<int32_t> face = sgmtest::surfaceBlob(SGM_SURFACE_FORM_CAD_FACE, 1, 1, {0, 0, 0});
  writeTrimmed(face, 0, &status);
  EXPECT_EQ(status, 1);
  // A label that the policy refuses to overwrite.
  const int first = writeTrimmed(holedPlane(), 3, &status);
  ASSERT_EQ(first, 3);
  Flags f;
  // The refusal comes from this flag; gButton stays 0 throughout the test.
  f.refuseOverwriteAll = 1;
  int label = 3;
  // A triangle, so the write cannot be settled as an equal face and has to face the taken label.
  std::vector<int32_t> other =
      trimmedPolygons(sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE), {{{0.1, 0.1}, {0.2, 0.1}, {0.2, 0.2}}});
  SgmDbWriteTrimmedSurface(other.data(), kTol, &label, &f.overwriteAll, &f.refuseOverwriteAll, &f.duplicateAll,
                           &f.refuseDuplicateAll, &status);
  EXPECT_EQ(status, 1000064);
  // The counts are those of the one accepted write, so the refused ones left neither a surface nor
  // an edge curve behind.
  EXPECT_EQ(countOf(2), 1);
  EXPECT_EQ(countOf(1), 8);
}

TEST(SgmTrimSeam, SpansAndSeamEdgesOfAClosedParent) {
  // A cylinder closed in u (word 22), trimmed over the full u range.
  std::vector<int32_t> cyl = sgmtest::surfaceBlob(SGM_SURFACE_FORM_CYLINDER, float(2 * kPi), 3, {word(2.0f)});
  const std::vector<Uv> band = {{0, 0.2}, {1, 0.2}, {1, 0.8}, {0, 0.8}};
  std::vector<int32_t> open = trimmedPolygons(cyl, {band});
  // The parent is copied into the blob, so this must follow the building of open, which keeps the
  // word as it was.
  cyl[22] = 1;
  std::vector<int32_t> closed = trimmedPolygons(cyl, {band});
  // The loop still covers the full u range and just the box is narrowed to 0.1 to 0.6, so the box
  // decides whether the period is spanned.
  std::vector<int32_t> part = trimmedPolygons(cyl, {band}, {0.1f, 0.6f, 0, 1});
  int spans = -1;
  EXPECT_EQ(SgmTrimSurfSpansPeriod(closed.data(), &spans), 0);
  EXPECT_EQ(spans, 1);
  SgmTrimSurfSpansPeriod(open.data(), &spans);
  EXPECT_EQ(spans, 0);
  SgmTrimSurfSpansPeriod(part.data(), &spans);
  EXPECT_EQ(spans, 0);

  // Iso-parametric curves: kind 1, fixed parameter in word 23, value in 24.
  const auto iso = [](int fixed, float value) {
    std::vector<int32_t> c(30, 0);
    c[0] = 110, c[1] = 30, c[21] = 1, c[23] = fixed, c[24] = word(value);
    return c;
  };
  // Segment curves: kind 2, n in word 23, n + 1 breaks, 8-word records.
  const auto segments = [](std::vector<std::array<float, 2>> us) {
    // Breaks fill words 24 to 24 + n and records start at n + 25. Two segments give breaks in 24
    // to 26, records from 27, and 2 + 25 + 16 + 4 = 47 words in all.
    const int n = static_cast<int>(us.size());
    std::vector<int32_t> c(static_cast<size_t>(n + 25 + 8 * n + 4), 0);
    c[0] = 110, c[1] = static_cast<int32_t>(c.size()), c[21] = 2, c[23] = n;
    for (int s = 0; s < n; ++s) {
      // A record starts with u start and u end and has v start and v end at offsets 4 and 5, the
      // order pushSegment uses. The breaks stay zero.
      c[static_cast<size_t>(n + 25 + 8 * s)] = word(us[static_cast<size_t>(s)][0]);
      c[static_cast<size_t>(n + 26 + 8 * s)] = word(us[static_cast<size_t>(s)][1]);
      c[static_cast<size_t>(n + 29 + 8 * s)] = word(0.5f);
      c[static_cast<size_t>(n + 30 + 8 * s)] = word(0.6f);
    }
    return c;
  };
  // A seam edge needs a closed parent and the first parameter held at 0 or 1. Segments may stray
  // slightly: 0.000004 and 0.999998 still count, while 0.01 does not. A constant u of 0.3 lies
  // inside the surface and is no seam.
  struct Case {
    std::vector<int32_t> curve;
    const std::vector<int32_t>* surface;
    int seam;
  } cases[] = {
      {iso(1, 0.0f), &closed, 1},
      {iso(1, 1.0f), &closed, 1},
      {iso(1, 0.5f), &closed, 0},
      {iso(2, 0.0f), &closed, 0},
      {iso(1, 0.0f), &open, 0},
      {segments({{0, 0}, {0.000004f, 0}}), &closed, 1},
      {segments({{1, 1}, {1, 0.999998f}}), &closed, 1},
      {segments({{0, 0}, {0, 0.01f}}), &closed, 0},
      {segments({{0.3f, 0.3f}}), &closed, 0},
  };
  for (const Case& c : cases) {
    int seam = -1;
    EXPECT_EQ(SgmTrimEdgeOnSeam(c.surface->data(), c.curve.data(), &seam), 0);
    EXPECT_EQ(seam, c.seam) << "kind " << c.curve[21] << " word 24 " << realAt(c.curve.data(), 24);
  }
}

TEST_F(SgmWriteTrimmed, FaceEdgesDegenerateOnlyWhenNoneIsLong) {
  int status = -1;
  writeTrimmed(holedPlane(), 0, &status);
  ASSERT_EQ(status, 0);
  std::vector<int> loops, curves, senses;
  int id = 0;
  // The write above stored the sole surface, so the first one found is the holed plane.
  ASSERT_EQ(mDbGetFirstSurface(&id), 0);
  edgeUses(id, &loops, &curves, &senses);
  int degenerate = -1;
  // The sides are 0.5 and 0.1 long, all far above the 0.005 tolerance; raising it to 0.6 puts even
  // the longest below it.
  EXPECT_EQ(SgmDbFaceEdgesDegenerate(8, curves.data(), kTol, &degenerate), 0);
  EXPECT_EQ(degenerate, 0);
  EXPECT_EQ(SgmDbFaceEdgesDegenerate(8, curves.data(), 0.6f, &degenerate), 0);
  EXPECT_EQ(degenerate, 1) << "every side is at most 0.5 long";
}

}  // namespace sgmwritetrimtest
