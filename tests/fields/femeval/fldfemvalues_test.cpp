// FEM-field values at located points: weights, nodal values and assembly.
#include "fields/femeval/fldfemvalues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "fields/eval/fldnull.h"
#include "fem/elemmap.h"
#include "tests/db/util/catalogtest.h"
#include "tests/fem/femtopotest.h"

namespace {

using femtopotest::FemTopoSession;
using femtopotest::standardTopologies;
using femtopotest::TopologyRow;

// Gives the tests the program's null real by letting the macro write through the pointer, so the
// cases use the same bit pattern the code under test looks for and no copy of it is kept here.
float femNull() {
  float v = 0.f;
  UTL_GET_NULL_REAL(&v);
  return v;
}

// Takes the value by copy so that the macro has an address to read. Null needs its own test
// because the assertions on expected numbers cannot express it.
bool femIsNull(float v) { return UTL_IS_NULL_REAL(&v) == 1; }

// Compares two independent routes to the same point: the weights mix the node positions, and the
// element map evaluates at the same local coordinates. Random node positions make a weight handed
// to the wrong node show up as a shifted point, which the sum check alone would miss.
TEST_F(FemTopoSession, WeightsSumToOneAndInterpolateTheElementMap) {
  std::mt19937 rng(21);
  std::uniform_real_distribution<double> coord(-1.0, 1.0);
  for (const TopologyRow& t : standardTopologies()) {
    SCOPED_TRACE(t.name);
    std::vector<int> ids(t.nodes);
    std::vector<double> xyz(3 * static_cast<size_t>(t.nodes));
    // Ids start at 1 because a 0 id marks an absent node, whose weight would be passed on to other
    // nodes.
    for (int k = 0; k < t.nodes; ++k) ids[k] = k + 1;
    for (double& v : xyz) v = coord(rng);
    FemElemMap map;
    ASSERT_EQ(FemElemMapBuild(t.shape, t.nodes, xyz.data(), nullptr, &map), 0);
    const double u[3] = {0.3, 0.6, 0.2};
    // The filler -9 is no plausible weight, so a slot left unwritten spoils the sum.
    std::vector<float> w(t.nodes, -9.f);
    ASSERT_EQ(FldElemWeights(ids.data(), t.shape, t.nodes, u, w.data()), 0);
    double x[3], sum = 0.0, mixed[3] = {0, 0, 0};
    FemElemMapEval(map, u, x, nullptr);
    for (int k = 0; k < t.nodes; ++k) {
      sum += w[k];
      for (int c = 0; c < 3; ++c) mixed[c] += w[k] * xyz[3 * k + c];
    }
    // The weights are floats while the map works in doubles, hence a tolerance near float
    // precision.
    EXPECT_NEAR(sum, 1.0, 1e-5);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(mixed[c], x[c], 1e-5);
  }
}

TEST_F(FemTopoSession, PinnedWeights) {
  const int quad[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const double centre[3] = {0.5, 0.5, 0.0};
  float w[8];
  ASSERT_EQ(FldElemWeights(quad, 4, 4, centre, w), 0);
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(w[k], 0.25f);
  // The 8-node quadrilateral's missing centre goes to corners and mid-sides.
  ASSERT_EQ(FldElemWeights(quad, 4, 8, centre, w), 0);
  // Corners come first, then mid-sides. The weights still add up to one: 4 * -0.25 + 4 * 0.5 = 1.
  for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(w[k], k < 4 ? -0.25f : 0.5f) << k;
  // A three-node triangle as a collapsed quadrilateral.
  ASSERT_EQ(FldElemWeights(quad, 3, 3, centre, w), 0);
  // At the centre the four corners of a quadrilateral weigh 0.25 each. Two of them fall on the
  // first node of the triangle, which gives 0.25 + 0.25 = 0.5.
  EXPECT_FLOAT_EQ(w[0], 0.5f);
  EXPECT_FLOAT_EQ(w[1], 0.25f);
  EXPECT_FLOAT_EQ(w[2], 0.25f);
  // An absent mid-side node hands its weight to its edge's corners.
  const int gap[8] = {1, 2, 3, 4, 5, 0, 7, 8};
  const double u[3] = {0.8, 0.4, 0.0};
  ASSERT_EQ(FldElemWeights(gap, 4, 8, u, w), 0);
  // The zero is compared exactly because an absent node must contribute nothing at all. The sum
  // below then shows that its weight was moved to other nodes and not just dropped.
  EXPECT_EQ(w[5], 0.f);
  float sum = 0.f;
  for (float v : w) sum += v;
  EXPECT_NEAR(sum, 1.f, 1e-6f);
  EXPECT_NE(FldElemWeights(quad, 6, 4, u, w), 0);  // no topology for shape 6
}

// Runs the assembly step alone, with hand-made weights and locations, so no search or database is
// involved. One quadrilateral and one point are enough, since the cases vary the nodal values, the
// location and the option.
TEST(FldAssemble, NullNodesOutsidePointsAndOptions) {
  FldElemData elems;
  elems.count = 1;
  elems.maxNodes = 4;
  elems.ids = {1};
  elems.shapes = {4};
  elems.nodeCounts = {4};
  elems.nodeIds = {1, 2, 3, 4};
  // Rows are 0-based positions in the nodal values, one for each node slot of the element; here
  // v[k] belongs to node k + 1.
  const int rows[4] = {0, 1, 2, 3};
  const float null = femNull();
  // Per case: weights of the one point, nodal values, element, outside flag,
  // option, expected value (NAN: the null real).
  const struct {
    // The first case is the plain sum 0.25 * (1 + 2 + 3 + 4) = 2.5. A null node with weight 0.0005
    // is left out and the rest is not rescaled, giving 3.098; with weight 0.2 it makes the result
    // null.
    float w[4];
    float v[4];
    // The element is a 1-based position, and 0 or -1 means none. For an outside point, option 1
    // still evaluates if there is an element (2.5) and gives null if there is none. Option 3 gives
    // 0 in both cases.
    int element, outside, option;
    float expect;
  } cases[] = {
      {{0.25f, 0.25f, 0.25f, 0.25f}, {1, 2, 3, 4}, 1, 0, 1, 2.5f},
      {{0.0005f, 0.3f, 0.3f, 0.3995f}, {null, 2, 3, 4}, 1, 0, 1, 0.6f + 0.9f + 1.598f},
      {{0.2f, 0.3f, 0.3f, 0.2f}, {null, 2, 3, 4}, 1, 0, 1, NAN},
      {{0.25f, 0.25f, 0.25f, 0.25f}, {1, 2, 3, 4}, -1, 1, 1, NAN},
      {{0.25f, 0.25f, 0.25f, 0.25f}, {1, 2, 3, 4}, 0, 1, 2, NAN},
      {{0.25f, 0.25f, 0.25f, 0.25f}, {1, 2, 3, 4}, 1, 1, 3, 0.f},
      {{0.25f, 0.25f, 0.25f, 0.25f}, {1, 2, 3, 4}, -1, 1, 3, 0.f},
      {{0.25f, 0.25f, 0.25f, 0.25f}, {1, 2, 3, 4}, 1, 1, 1, 2.5f},
  };
  for (const auto& c : cases) {
    FldLocated located;
    located.element = {c.element};
    located.outside = {c.outside};
    float out = -1.f;
    ASSERT_EQ(FldAssembleValues(c.w, c.v, 1, elems, rows, 1, located, c.option, &out), 0);
    // NAN in the table is only a marker. A near comparison with it could not succeed, so these
    // cases ask for the null real instead.
    if (std::isnan(c.expect)) {
      EXPECT_TRUE(femIsNull(out)) << out;
    } else {
      EXPECT_NEAR(out, c.expect, 1e-5f);
    }
  }
}

// A 2 x 2 x 2 block of unit hexahedra in group 1 carrying a nodal field that
// is linear in x, y and z.
class FemFieldSession : public FemTopoSession {
 protected:
  // Builds the model in order of dependence: groups and frames first, then nodes that refer to
  // frame 0, then elements on those nodes, and last the field over the node ids.
  void SetUp() override {
    FemTopoSession::SetUp();
    catalogtest::insertGroupsAndCurrentViewport(2);
    for (int id : {0, 1}) {
      KdbRef<CoordinateFrame> frame;
      ASSERT_TRUE(CoordinateFrame::insert(frame, id).isOk());
      ASSERT_TRUE(frame->set_label(id).isOk());
      ASSERT_TRUE(frame.update().isOk());
    }
    std::vector<double> xyz;
    std::vector<int> ids, frames;
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
          // Node ids run fastest in x, then y, then z, so the node at (1, 1, 1) is 1 + 1 + 3 + 9 =
          // 14. The values are pushed in the same loop and must stay parallel to the ids.
          ids.push_back(1 + i + 3 * j + 9 * k);
          xyz.insert(xyz.end(), {double(i), double(j), double(k)});
          values_.push_back(linear(i, j, k));
        }
    frames.assign(ids.size(), 0);
    int dup = 0;
    ASSERT_EQ(DbCreateNodes(27, frames.data(), frames.data(), xyz.data(), 1, ids.data(), &dup), 0);
    std::vector<int> nodes, tops, geo(8, 0);
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
          const int n0 = 1 + i + 3 * j + 9 * k;
          // Lists the lower face going round, then the upper face in the same order. For n0 = 1
          // this is 1, 2, 5, 4, 10, 11, 14, 13.
          nodes.insert(nodes.end(), {n0, n0 + 1, n0 + 4, n0 + 3, n0 + 9, n0 + 10, n0 + 13, n0 + 12});
          tops.push_back(28);
        }
    int elemIds[8] = {0}, conflict = 0;
    ASSERT_EQ(DbFCreateElems(8, 8, tops.data(), geo.data(), geo.data(), nodes.data(), 1, elemIds, &conflict), 0);
    ASSERT_EQ(DbFCreateFieldDFemNode("temp", 27, ids.data(), values_.data()), 0);
    ASSERT_EQ(DbFGetFieldId("temp", &field_), 0);
  }
  // A field linear in x, y and z is reproduced exactly inside the unit hexahedra, so this closed
  // form is the expected value at any point of the block.
  static double linear(double x, double y, double z) { return 1.0 + 2.0 * x + 3.0 * y - 0.5 * z; }
  std::vector<double> values_;
  int field_ = 0;
};

TEST_F(FemFieldSession, ScalarFieldEvaluatesAtLocatedPoints) {
  // Two points lie inside elements and one is a corner of the block. The last is the middle node,
  // shared by all eight elements, where the result 5.5 must not depend on which element is chosen.
  const std::vector<float> pts = {0.5f, 0.5f, 0.5f, 1.25f, 0.75f, 1.9f, 2.f, 2.f, 2.f, 1.f, 1.f, 1.f};
  std::vector<float> out(4, -7.f);
  ASSERT_EQ(FldEvalFemPoints(1, field_, 4, pts.data(), 1, 1, 0, 0, 1e-4, out.data()), 0);
  for (int p = 0; p < 4; ++p) EXPECT_NEAR(out[p], linear(pts[3 * p], pts[3 * p + 1], pts[3 * p + 2]), 1e-4) << p;
}

TEST_F(FemFieldSession, PointsAwayFromTheGroupFollowTheOption) {
  // Just outside a face; far away.
  const std::vector<float> pts = {1.f, 1.f, 2.2f, 30.f, 1.f, 1.f};
  const struct {
    int option;
    // The near point lies 0.2 above the top face. Option 1 takes the value on the face, 5.0;
    // option 2 continues the field to the point, 4.9; option 3 gives 0. For the far point option 1
    // uses (2, 1, 1), which gives 7.5.
    float nearValue;  // NAN: null
    float farValue;
  } cases[] = {{1, float(linear(1, 1, 2)), float(linear(2, 1, 1))}, {2, float(linear(1, 1, 2.2)), NAN}, {3, 0.f, 0.f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    std::vector<float> out(2, -7.f);
    ASSERT_EQ(FldEvalFemPoints(1, field_, 2, pts.data(), 1, c.option, 0, 0, 1e-4, out.data()), 0);
    EXPECT_NEAR(out[0], c.nearValue, 1e-4);
    if (std::isnan(c.farValue)) {
      EXPECT_TRUE(femIsNull(out[1]));
    } else {
      EXPECT_NEAR(out[1], c.farValue, 1e-4);
    }
  }
}

TEST_F(FemFieldSession, MissingNodalValuesAndMissingResults) {
  // A field over some nodes only: points whose element holds a node without
  // a value are null, the others evaluate.
  const int some[4] = {1, 2, 4, 5};
  const double vals[4] = {1, 2, 3, 4};
  ASSERT_EQ(DbFCreateFieldDFemNode("part", 4, some, vals), 0);
  int part = 0;
  ASSERT_EQ(DbFGetFieldId("part", &part), 0);
  const std::vector<float> pts = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.f};
  std::vector<float> out(2, -7.f);
  ASSERT_EQ(FldEvalFemPoints(1, part, 2, pts.data(), 1, 1, 0, 0, 1e-4, out.data()), 0);
  EXPECT_TRUE(femIsNull(out[0]));
  EXPECT_NEAR(out[1], 2.5f, 1e-5f);
  // Must exist before the failing evaluation so that the message it raises is counted.
  dbtest::FormCapture forms;
  ASSERT_EQ(DbFCreateFieldDFemNode("empty", 0, some, vals), 0);
  int empty = 0;
  ASSERT_EQ(DbFGetFieldId("empty", &empty), 0);
  EXPECT_EQ(FldEvalFemPoints(1, empty, 1, pts.data(), 1, 1, 0, 0, 1e-4, out.data()), FLD_STS_NO_RESULTS);
  EXPECT_EQ(dbtest::FormCapture::count(FLD_MSG_NO_RESULTS), 1);
}

TEST_F(FemFieldSession, PointsInTheFormOfAFrame) {
  // A frame turned a quarter about z with its origin at (1, 1, 0): points in
  // its rectangular, cylindrical and spherical forms.
  const double origin[3] = {1, 1, 0}, axes[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  const double global[3] = {1.5, 0.25, 1.25};
  // Projects the offset from the frame's origin on its axes: the first points along global y and
  // the second along negative x. The result is (-0.75, -0.5, 1.25).
  const double l[3] = {global[1] - 1, -(global[0] - 1), global[2]};
  const double r = std::hypot(l[0], l[1]), rho = std::sqrt(r * r + l[2] * l[2]);
  const struct {
    int type;
    // Angles are in radians. The spherical form holds the radius, the angle from the z axis and
    // the angle about it. Both local x and y are negative, so the angle about z needs atan2 to
    // land in the right quadrant.
    double p[3];
  } cases[] = {{1, {l[0], l[1], l[2]}},
               {2, {r, std::atan2(l[1], l[0]), l[2]}},
               {3, {rho, std::atan2(r, l[2]), std::atan2(l[1], l[0])}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    int label = 0, next = 0;
    ASSERT_EQ(DbFCreateCoordinateFrameD(&label, c.type, origin, axes, &next), 0);
    const float pts[3] = {float(c.p[0]), float(c.p[1]), float(c.p[2])};
    float out = -7.f;
    ASSERT_EQ(FldEvalFemPoints(1, field_, 1, pts, 1, 1, label, 0, 1e-4, &out), 0);
    EXPECT_NEAR(out, linear(global[0], global[1], global[2]), 1e-4);
  }
}

}  // namespace
