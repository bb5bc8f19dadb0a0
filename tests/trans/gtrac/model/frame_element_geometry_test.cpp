// Local axes of coordinate frames, element centroids, normals, in-plane
// angles and face numbers, and node freedoms.
#include <gtest/gtest.h>

#include <string>

#include "platform/rw/rwerr.h"
#include "tests/trans/krv7zep/isolated_store.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"

using GTraC::CoordFrame;
using GTraC::Element;
using GTraC::Node;

namespace {

// The tolerance is absolute, which suits the values of order 1 used here. The label goes into
// every message because many cases share these three lines.
void expectVector(const Vector& v, float x, float y, float z, const std::string& what) {
  EXPECT_NEAR(v.x(), x, 1e-5) << what;
  EXPECT_NEAR(v.y(), y, 1e-5) << what;
  EXPECT_NEAR(v.z(), z, 1e-5) << what;
}

// One hand-worked case. The nine floats in axes are the frame's own axes, one after the other;
// expected holds the local axes at the given point, which for curvilinear frames change from point
// to point.
struct AxesCase {
  const char* name;
  int type;
  float origin[3];
  float axes[9];
  float point[3];
  float expected[3][3];  // local axes, one per row
};

class FrameAxes : public ::testing::TestWithParam<AxesCase> {};

}  // namespace

TEST_P(FrameAxes, LocalAxesMatchHandValues) {
  const AxesCase& c = GetParam();
  CoordFrame f(5, c.type, c.origin, c.axes);
  const Vector point(c.point);
  const Matrix axes = f.localAxesAt(point);
  for (int i = 0; i < 3; ++i)
    expectVector(axes.row(i), c.expected[i][0], c.expected[i][1], c.expected[i][2],
                 std::string(c.name) + " axis " + std::to_string(i));
  // A local unit vector along axis i is that axis in global terms, and back.
  for (int i = 0; i < 3; ++i) {
    // unitAxis counts from 1, while the rows of the matrix count from 0, hence the shift.
    const Vector local = Vector::unitAxis(i + 1);
    const Vector global = f.vectorToGlobal(local, point);
    expectVector(global, c.expected[i][0], c.expected[i][1], c.expected[i][2],
                 std::string(c.name) + " to global " + std::to_string(i));
    // Must use the same point as the step to global. In a curvilinear frame another point has
    // other axes, and the vector would not come back.
    expectVector(f.vectorToLocal(global, point), local.x(), local.y(), local.z(),
                 std::string(c.name) + " to local " + std::to_string(i));
  }
}

// In the tilted case the offset from the origin is (0, 4, 3). Without the part along the frame's
// axis, global y, (0, 0, 3) is left, so the radial axis is (0, 0, 1) and the tangential one is y
// cross z = (1, 0, 0). In the spherical case (0, 3, 4) has length 5, which gives the radial axis
// (0, 0.6, 0.8).
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameAxes,
    ::testing::Values(
        // Rectangular: the frame's own axes wherever the point is.
        AxesCase{
            "rectangular", 1, {1, 2, 3}, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {9, -4, 2}, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        // Cylindrical about global z: radial, tangential, axial.
        AxesCase{
            "cylindrical", 2, {0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 2, 7}, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        // Cylindrical with origin (1,1,0) and its axis along global y.
        AxesCase{"cylindrical tilted",
                 2,
                 {1, 1, 0},
                 {1, 0, 0, 0, 0, -1, 0, 1, 0},
                 {1, 5, 3},
                 {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
        // Spherical: radial, then the meridian and azimuth directions.
        AxesCase{"spherical",
                 3,
                 {0, 0, 0},
                 {1, 0, 0, 0, 1, 0, 0, 0, 1},
                 {0, 3, 4},
                 {{0, 0.6f, 0.8f}, {0, 0.8f, -0.6f}, {-1, 0, 0}}}),
    [](const ::testing::TestParamInfo<AxesCase>& info) {
      // Test names may hold only letters, digits and underscores, so the blanks in the case names
      // are replaced. The names must also stay distinct after that.
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

// localAxesAt returns the axes as rows, but here entry [i][j] is the global component i of local
// axis j. Null origin and axes stand for the global ones.
TEST(FrameLocalMatrix, CurvilinearAxesAreColumns) {
  CoordFrame f(3, 2, nullptr, nullptr);
  float m[3][3];
  ASSERT_EQ(f.localMatrix(1, 0, 5, m), 0);
  // Columns R = (1,0,0), T = (0,1,0), Z = (0,0,1).
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], i == j ? 1.0f : 0.0f, 1e-6);
  // The first point gives the identity, which looks the same by rows and by columns. This one
  // tells them apart: with rows the 1 and the -1 would change places.
  ASSERT_EQ(f.localMatrix(0, 1, 0, m), 0);
  EXPECT_NEAR(m[1][0], 1.0f, 1e-6);   // R = (0,1,0) is column 0
  EXPECT_NEAR(m[0][1], -1.0f, 1e-6);  // T = (-1,0,0) is column 1
}

TEST(FrameLocalMatrix, PointOnAxisWarnsAndUsesSecondAxis) {
  CoordFrame f(4, 2, nullptr, nullptr);
  float m[3][3];
  ::testing::internal::CaptureStdout();
  // The point has no distance from the axis and so no radial direction. The call still succeeds:
  // it takes the frame's second axis as T and derives R from it, with only the printed warning to
  // tell.
  ASSERT_EQ(f.localMatrix(0, 0, 5, m), 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("**WARNING** localMatrix: Point on OZ axis of frame 4. The 2nd local axis is "
                     "set as the OT axis."),
            std::string::npos)
      << out;
  EXPECT_NEAR(m[1][1], 1.0f, 1e-6);  // T = (0,1,0)
  EXPECT_NEAR(m[0][0], 1.0f, 1e-6);  // R = T x Z = (1,0,0)
}

TEST(FrameLocalMatrix, OriginGivesStatusOneAndReport) {
  const float axes[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  CoordFrame f(6, 3, nullptr, axes);
  float m[3][3];
  // At the origin even the spherical radius has no direction. The status is 1, but the matrix is
  // filled all the same with the frame's own axes.
  EXPECT_EQ(f.localMatrix(0, 0, 0, m), 1);
  // Here the axes stand as given, one per row: the first axis (0, 1, 0) puts its 1 at [0][1]. By
  // columns there would be -1 in this place.
  EXPECT_EQ(m[0][1], 1.0f);
  ::testing::internal::CaptureStdout();
  // vectorToLocal reports the status and goes on with the frame's axes instead of failing. The
  // vector lies along the first axis, so its local form is (1, 0, 0).
  const Vector local = f.vectorToLocal(Vector(0, 1, 0), Vector(0, 0, 0));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Problem with localMatrix() : 1\n");
  expectVector(local, 1, 0, 0, "frame axes at the origin");
}

TEST(FrameLocalMatrix, UnsupportedTypeRaises) {
  CoordFrame f(7, 4, nullptr, nullptr);
  float m[3][3];
  // Types 1, 2 and 3 are the rectangular, cylindrical and spherical ones used above; type 4 raises
  // instead of returning a status.
  EXPECT_THROW(f.localMatrix(1, 1, 1, m), RWxmsg);
}

TEST(FrameToGlobal, CurvilinearCoordinatesAreFractionsOfATurn) {
  CoordFrame cyl(1, 2, nullptr, nullptr);
  // A quarter of a turn at radius 2 leads from the x axis to the y axis, so the point is (0, 2,
  // 0).
  expectVector(cyl.toGlobal(2, 0.25f, 0), 0, 2, 0, "cylindrical");
  const float origin[3] = {1, 0, 0};
  CoordFrame sph(2, 3, origin, nullptr);
  // The third coordinate is measured from the z axis: a quarter of a turn leads down to the xy
  // plane, and the second coordinate 0 leaves the point on x. Radius 3 plus the origin's 1 gives
  // 4.
  expectVector(sph.toGlobal(3, 0.0f, 0.25f), 4, 0, 0, "spherical");
}

TEST(FrameStore, GlobalFrameIsSharedAndNeverStored) {
  ztest::IsolatedStore<CoordFrame> frames(coordFrameStore());
  CoordFrame* g = coordFrameStore().frame(0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(coordFrameStore().frameOrCreate(0), g);
  EXPECT_EQ(coordFrameStore().entries(), 0);
  // An unknown id gets a stored placeholder. It is marked incomplete and is rectangular until it
  // is filled.
  CoordFrame* p = coordFrameStore().frameOrCreate(12);
  EXPECT_TRUE(p->incomplete());
  EXPECT_EQ(p->type(), 1);
  EXPECT_EQ(coordFrameStore().entries(), 1);
}

// The first stored frame of the same type within 1e-5 of the origin and 1e-7
// of every axis entry, in id order.
TEST(FrameStore, FindEqualComparesTypeOriginAndAxesWithinTheirTolerances) {
  ztest::IsolatedStore<CoordFrame> frames(coordFrameStore());
  const float origin[3] = {1, 2, 3};
  const float axes[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  // Inserted with 30 first, so the expected 20 shows that the search goes by id and not by
  // insertion.
  for (int id : {30, 20}) coordFrameStore().insert(new CoordFrame(id, 2, origin, axes));
  // It has the lowest id of the three but another type, so a search for type 2 must pass over it.
  coordFrameStore().insert(new CoordFrame(10, 1, origin, axes));
  struct Case {
    int type;
    float dOrigin, dAxis;
    int found;  // 0: none
  };
  // Each tolerance is tried from both sides: 5e-6 and 3e-5 around the origin's 1e-5, 5e-8 and 1e-6
  // around the 1e-7 of the axes. No frame of type 3 is stored, so the last case finds nothing.
  for (const Case c : {Case{2, 0, 0, 20}, Case{2, 5e-6f, 5e-8f, 20}, Case{2, 3e-5f, 0, 0}, Case{2, 0, 1e-6f, 0},
                       Case{1, 0, 0, 10}, Case{3, 0, 0, 0}}) {
    const float o[3] = {origin[0], origin[1] + c.dOrigin, origin[2]};
    float a[9];
    for (int k = 0; k < 9; ++k) a[k] = axes[k];
    // Entry 4 is 0, so even 5e-8 is kept. Added to an entry of 1 it would be lost to rounding, as
    // floats just above 1 are about 1.2e-7 apart.
    a[4] += c.dAxis;
    // The probe's own id 99 matches no stored frame and plays no part in the comparison.
    const CoordFrame probe(99, c.type, o, a);
    const CoordFrame* f = coordFrameStore().findEqual(probe);
    EXPECT_EQ(f ? f->id() : 0, c.found) << c.type << " " << c.dOrigin << " " << c.dAxis;
  }
}

namespace {

class ElementGeometry : public ::testing::Test {
 protected:
  ztest::IsolatedStore<Node> nodes_{nodeStore()};
  ztest::IsolatedStore<Element> elements_{elementStore()};
  ztest::IsolatedStore<CoordFrame> frames_{coordFrameStore()};

  void node(int id, float x, float y, float z) { nodeStore().insert(new Node(id, x, y, z, 0, 0)); }
  // The node count comes from the list, while the shape is passed apart from it because the two
  // can differ: the tetrahedron below has shape 5 and four nodes. The tests insert the nodes
  // before they ask for geometry.
  Element* element(int id, int shape, std::initializer_list<int> ids) {
    std::vector<int> v(ids);
    auto* e = new Element(id, shape, static_cast<int>(v.size()), v.data());
    elementStore().insert(e);
    return e;
  }
};

}  // namespace

TEST_F(ElementGeometry, QuadCentroidNormalAndAngles) {
  node(1, 0, 0, 0);
  node(2, 2, 0, 0);
  node(3, 2, 2, 0);
  node(4, 0, 2, 0);
  Element* q = element(7, 4, {1, 2, 3, 4});
  expectVector(q->centroid(), 1, 1, 0, "centroid");
  expectVector(q->normal(), 0, 0, 1, "normal");
  float angle = 0;
  // The angle runs from the first vector to the second, counterclockwise about the normal. The
  // normal is +z here, so x to y is +90, and the same pair the other way round is -90.
  EXPECT_EQ(q->referenceAxes(Vector(1, 0, 0), Vector(0, 1, 0), &angle), 0);
  EXPECT_NEAR(angle, 90.0f, 1e-3);
  EXPECT_EQ(q->referenceAxes(Vector(0, 1, 0), Vector(1, 0, 0), &angle), 0);
  EXPECT_NEAR(angle, -90.0f, 1e-3);
  // Out-of-plane parts do not count.
  EXPECT_NEAR(q->referenceAxes(Vector(1, 1, 3), Vector(-1, 0, -2)), 135.0f, 1e-3);
  EXPECT_NEAR(q->referenceAxes(Vector(1, 0, 0), Vector(2, 0, 0)), 0.0f, 1e-6);
  // Opposite vectors give +180 and not -180.
  EXPECT_NEAR(q->referenceAxes(Vector(1, 0, 0), Vector(-2, 0, 0)), 180.0f, 1e-6);
}

TEST_F(ElementGeometry, ReferenceAlongTheNormal) {
  node(1, 0, 0, 0);
  node(2, 2, 0, 0);
  node(3, 2, 2, 0);
  Element* t = element(7, 3, {1, 2, 3});
  // Starts at -1, so the 0 expected below must have been written by the call.
  float angle = -1;
  ::testing::internal::CaptureStdout();
  // A reference along the normal has no part in the element's plane, so no angle can be measured.
  // Status 1 comes with a fixed angle of 0.
  EXPECT_EQ(t->referenceAxes(Vector(0, 0, 2), Vector(1, 0, 0), &angle), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Reference vector on element [ 7] is parallel to the normal, which is < 0 0 1 >\n");
  EXPECT_EQ(angle, 0.0f);
  ::testing::internal::CaptureStdout();
  // Against the normal the status is 2 and the angle 180, so a caller can tell the two directions
  // apart.
  EXPECT_EQ(t->referenceAxes(Vector(0, 0, -1), Vector(1, 0, 0), &angle), 2);
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("] is anti-parallel to the normal, which is "),
            std::string::npos);
  EXPECT_EQ(angle, 180.0f);
}

TEST_F(ElementGeometry, TiltedTriangle) {
  node(1, 0, 0, 0);
  node(2, 1, 0, 0);
  node(3, 0, 1, 1);
  Element* t = element(8, 3, {1, 2, 3});
  const float r = 0.70710678f;
  // The edges from node 1 are (1, 0, 0) and (0, 1, 1). Their cross product is (0, -1, 1), which
  // divided by its length, the root of 2, gives the expected values.
  expectVector(t->normal(), 0, -r, r, "normal");
  expectVector(t->centroid(), 1.0f / 3, 1.0f / 3, 1.0f / 3, "centroid");
  EXPECT_NEAR(t->referenceAxes(Vector(1, 0, 0), Vector(0, 1, 1)), 90.0f, 1e-3);
  EXPECT_NEAR(t->referenceAxes(Vector(0, 1, 1), Vector(1, 0, 0)), -90.0f, 1e-3);
}

TEST_F(ElementGeometry, FaceNumbers) {
  // The nodes lie on one line, so the elements have no usable shape; the face numbers must come
  // from the node ids alone.
  for (int i = 1; i <= 8; ++i) node(i, static_cast<float>(i), 0, 0);
  Element* hex = element(1, 8, {1, 2, 3, 4, 5, 6, 7, 8});
  Element* quad = element(2, 4, {1, 2, 3, 4});
  Element* tri = element(3, 3, {1, 2, 3});
  Element* tet = element(4, 5, {1, 2, 3, 4});
  Element* pyr = element(5, 6, {1, 2, 3, 4, 5});
  // There are always four ids. Sides with fewer nodes are filled up with 0 or with the last node
  // again. A negative result means that no face was found, and its value varies (-8 for the
  // hexahedron, -4 for the quad, -1 for the pyramid), so test for the sign. For the quad the order
  // counts: 4, 1 is face 1 and 1, 4 is face 2.
  struct Case {
    Element* e;
    int ids[4];
    int face;
  } cases[] = {
      {hex, {1, 2, 6, 5}, 1},  {hex, {5, 6, 7, 8}, 5},  {hex, {1, 2, 3, 4}, 3},   {hex, {1, 3, 6, 8}, -8},
      {quad, {4, 1, 0, 0}, 1}, {quad, {1, 4, 0, 0}, 2}, {quad, {1, 3, 0, 0}, -4}, {tri, {2, 3, 3, 3}, 1},
      {tri, {1, 3, 3, 3}, 2},  {tet, {1, 2, 3, 3}, 1},  {tet, {2, 3, 4, 4}, 3},   {pyr, {1, 2, 3, 4}, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.e->faceNumber(c.ids), c.face) << "element " << c.e->id() << " face " << c.ids[0] << "," << c.ids[1];
}

TEST_F(ElementGeometry, OrientationKinds) {
  node(1, 0, 0, 0);
  Element* e = element(9, 1, {1});
  EXPECT_EQ(e->orientationKind(), 0);
  e->setOrientationAngle(30.0f);
  EXPECT_EQ(e->orientationKind(), 1);
  EXPECT_EQ(e->orientationAngle(), 30.0f);
  CoordFrame* f = coordFrameStore().frameOrCreate(3);
  // The kind follows the last setter: the frame takes over from the angle set before. A
  // placeholder frame is enough for this.
  e->setOrientationFrame(f);
  EXPECT_EQ(e->orientationKind(), 9);
  EXPECT_EQ(e->orientationFrame(), f);
}

TEST_F(ElementGeometry, NodeFreedomsFollowTheElements) {
  for (int i = 1; i <= 9; ++i) node(i, static_cast<float>(i), 0, 0);
  element(1, 8, {1, 2, 3, 4, 5, 6, 7, 8});
  element(2, 4, {5, 6, 7, 9});
  Node* solidOnly = nodeStore().find(1);
  // Node 5 belongs to both the solid and the quad. One element with rotations is enough to give
  // the node all six freedoms.
  Node* shared = nodeStore().find(5);
  EXPECT_EQ(solidOnly->numDofs(), 3);
  // The code has one decimal digit for each freedom the node has.
  EXPECT_EQ(solidOnly->dofCode(), 123);
  EXPECT_FALSE(solidOnly->hasRotations());
  EXPECT_EQ(shared->numDofs(), 6);
  EXPECT_EQ(shared->dofCode(), 123456);
  EXPECT_TRUE(shared->hasRotations());
  // No element uses this node, and it then counts as having all six freedoms, not three.
  Node lonely(50, 0, 0, 0, 0, 0);
  EXPECT_EQ(lonely.numDofs(), 6);
}
