// Element faces of the faces of block solids and of faces named directly.
#include "regions/eval/RegnFaceEvaluator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "db/fem/node/nodeelemcache.h"
#include "pref/env/env_pref.h"
#include "tests/regions/eval/RegnFaceEvaluatorFixture.h"
#include "tests/regions/eval/regneval_fixture.h"
#include "tests/regions/util/apptest_forms.h"

namespace {

using regnfacetest::BlockGeometry;

// One face of the result with its nodes.
struct FaceOut {
  int topology, elem, face, solid, surface;
  std::vector<int> nodes, positions;
};

std::vector<FaceOut> faceEvaluate(RegnFaceEvaluator& eval, int unevaluatedOnly = 0, int option = 0) {
  const int room = eval.getCount();
  std::vector<int> tops(room), elems(room), faces(room), counts(room), solids(room), surfaces(room);
  std::vector<int> nodes(4 * room), positions(4 * room);
  int n = room;
  eval.getEntities(unevaluatedOnly, &n, tops.data(), elems.data(), faces.data(), counts.data(), nodes.data(),
                   positions.data(), solids.data(), surfaces.data(), option);
  std::vector<FaceOut> out;
  for (int k = 0, at = 0; k < n; at += counts[k], ++k)
    out.push_back({tops[k], elems[k], faces[k], solids[k], surfaces[k],
                   std::vector<int>(nodes.begin() + at, nodes.begin() + at + counts[k]),
                   std::vector<int>(positions.begin() + at, positions.begin() + at + counts[k])});
  return out;
}

std::vector<std::pair<int, int>> elemFaces(const std::vector<FaceOut>& faces) {
  std::vector<std::pair<int, int>> out;
  for (const FaceOut& f : faces) out.emplace_back(f.elem, f.face);
  return out;
}

class RegnFaceEvaluatorTest : public regnfacetest::RegnMeshTest {
 protected:
  // A 2 x 2 x 2 block: elements 1..8 (cell i + 2j + 4k), nodes from 1.
  void makeBlock() {
    g_ = makeBlockGeometry(2, 2, 2);
    makeBlockMesh(2, 2, 2, 1, 1, g_.solid, &g_);
  }
  BlockGeometry g_;
};

// Each face of the block solid gives the four element faces on it, with the
// element's own face number, the corner nodes on the face's plane and their
// positions in the element.
TEST_F(RegnFaceEvaluatorTest, EachFaceOfTheSolidGivesTheElementFacesOnIt) {
  makeBlock();
  // Face number, the axis fixed on it and its coordinate, its elements.
  const struct {
    int face, axis;
    double at;
    std::vector<int> elems;
  } cases[] = {{1, 2, 0, {1, 2, 3, 4}}, {2, 2, 2, {5, 6, 7, 8}}, {3, 1, 0, {1, 2, 5, 6}},
               {4, 0, 2, {2, 4, 6, 8}}, {5, 1, 2, {3, 4, 7, 8}}, {6, 0, 0, {1, 3, 5, 7}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.face);
    const int lbc = lbcWith(("face" + std::to_string(c.face)).c_str(), {146}, {g_.solid}, {c.face});
    RegnFaceEvaluator eval{RegnAppRegion(lbc, 1)};
    EXPECT_EQ(eval.getBoundaryFaceCount(), 24);
    EXPECT_EQ(eval.getCount(), 144);
    const std::vector<FaceOut> faces = faceEvaluate(eval);
    ASSERT_EQ(faces.size(), 4u);
    for (size_t k = 0; k < faces.size(); ++k) {
      const FaceOut& f = faces[k];
      EXPECT_EQ(f.elem, c.elems[k]);
      EXPECT_EQ(f.face, c.face);
      EXPECT_EQ(f.topology, regnfacetest::kHex);
      EXPECT_EQ(f.solid, g_.solid);
      EXPECT_EQ(f.surface, g_.surfaces[c.face - 1]);
      ASSERT_EQ(f.nodes.size(), 4u);
      int slots[8] = {};
      ASSERT_EQ(mDbGetElemNodeIds(f.elem, 8, slots), 0);
      for (size_t m = 0; m < 4; ++m) {
        EXPECT_EQ(slots[f.positions[m] - 1], f.nodes[m]);
        double xyz[3];
        ASSERT_EQ(DbFGetNodeXyz(f.nodes[m], xyz), 0);
        EXPECT_EQ(xyz[c.axis], c.at);
      }
    }
  }
}

// All six faces: the 24 element faces of the skin, each once; the faces
// between two elements of the block are never output.
TEST_F(RegnFaceEvaluatorTest, WholeSkinWithoutInteriorFaces) {
  makeBlock();
  const int s = g_.solid;
  const int lbc = lbcWith("skin", {146, 146, 146, 146, 146, 146}, {s, s, s, s, s, s}, {6, 5, 4, 3, 2, 1});
  RegnFaceEvaluator eval{RegnAppRegion(lbc, 1)};
  const std::vector<FaceOut> faces = faceEvaluate(eval);
  ASSERT_EQ(faces.size(), 24u);
  std::vector<std::pair<int, int>> pairs = elemFaces(faces);
  std::sort(pairs.begin(), pairs.end());
  EXPECT_EQ(std::unique(pairs.begin(), pairs.end()), pairs.end());
  for (const FaceOut& f : faces) EXPECT_EQ(f.surface, g_.surfaces[f.face - 1]) << f.elem;
}

// A face named through the solid and directly is output once, as the direct
// entry; the order is by solid, surface, topology, element and face, or by
// element and face with the option set.
TEST_F(RegnFaceEvaluatorTest, DirectFacesMergedAndMadeUnique) {
  makeBlock();
  const int lbc = lbcWith("mixed", {153, 146, 153}, {8, g_.solid, 1}, {2, 1, 1});
  RegnFaceEvaluator eval{RegnAppRegion(lbc, 1)};
  EXPECT_EQ(eval.getCount(), 6 * 24 + 2);
  const std::vector<FaceOut> bySolid = faceEvaluate(eval, 0, 0);
  const std::vector<std::pair<int, int>> expected = {{1, 1}, {8, 2}, {2, 1}, {3, 1}, {4, 1}};
  EXPECT_EQ(elemFaces(bySolid), expected);
  EXPECT_EQ(bySolid[0].solid, 0);
  EXPECT_EQ(bySolid[0].surface, 0);
  EXPECT_EQ(bySolid[0].nodes, (std::vector<int>{1, 2, 5, 4}));
  EXPECT_EQ(bySolid[1].nodes, (std::vector<int>{23, 24, 27, 26}));
  EXPECT_EQ(bySolid[2].solid, g_.solid);
  const std::vector<FaceOut> byElement = faceEvaluate(eval, 0, 1);
  const std::vector<std::pair<int, int>> ordered = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {8, 2}};
  EXPECT_EQ(elemFaces(byElement), ordered);
  EXPECT_EQ(byElement[0].solid, 0);
  EXPECT_EQ(byElement[4].nodes, (std::vector<int>{23, 24, 27, 26}));
  // Direct faces alone keep the order in which they were generated.
  const int lbc2 = lbcWith("direct", {153, 153}, {7, 3}, {1, 6});
  RegnFaceEvaluator direct{RegnAppRegion(lbc2, 1)};
  EXPECT_EQ(direct.getCount(), 2);
  EXPECT_EQ(elemFaces(faceEvaluate(direct)), (std::vector<std::pair<int, int>>{{3, 6}, {7, 1}}));
}

// Elements with stored face rows of the region (types 153 and 156) are left
// out of both kinds of faces when only unevaluated entities are asked for.
TEST_F(RegnFaceEvaluatorTest, UnevaluatedOnlyLeavesOutStoredElements) {
  makeBlock();
  const int lbc = lbcWith("stored", {146, 153, 153}, {g_.solid, 8, 2}, {1, 2, 3});
  storeFemRow(lbc, 153, 2, 1);
  storeFemRow(lbc, 156, 8, 5);
  storeFemRow(lbc, 154, 3, 1);  // an edge row: element 3 stays
  RegnFaceEvaluator eval{RegnAppRegion(lbc, 1)};
  EXPECT_EQ(elemFaces(faceEvaluate(eval, 0, 1)),
            (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {2, 3}, {3, 1}, {4, 1}, {8, 2}}));
  EXPECT_EQ(elemFaces(faceEvaluate(eval, 1, 1)), (std::vector<std::pair<int, int>>{{1, 1}, {3, 1}, {4, 1}}));
}

// Two elements side by side: with one on each of two solids that share the
// surface between them, each solid's face gives its own element's face and
// every face is on the skin of its solid's mesh; on one solid the face
// between them is interior and nothing is found.
TEST_F(RegnFaceEvaluatorTest, FacesBetweenTwoSolids) {
  int p[4];
  const float corners[4][3] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}};
  for (int i = 0; i < 4; ++i) p[i] = geomtest::makePoint(corners[i][0], corners[i][1], corners[i][2]);
  const int senses[4] = {0, 0, 0, 0};
  const int shared = geomtest::quadFace(p, senses);
  // The far side of each element lies on a surface of its own solid.
  int q[4];
  for (int i = 0; i < 4; ++i) q[i] = geomtest::makePoint(0, corners[i][1], corners[i][2]);
  const int outerA = geomtest::quadFace(q, senses);
  for (int i = 0; i < 4; ++i) q[i] = geomtest::makePoint(2, corners[i][1], corners[i][2]);
  const int outerB = geomtest::quadFace(q, senses);
  const int a = makeSolidOf({shared, outerA}), b = makeSolidOf({shared, outerB});
  const int c = makeSolidOf({shared, outerA, outerB});
  makeBlockMesh(2, 1, 1, 1, 1, a, nullptr);
  for (int node : {2, 5, 8, 11}) associate(node, 3, shared);
  for (int node : {1, 4, 7, 10}) associate(node, 3, outerA);
  for (int node : {3, 6, 9, 12}) associate(node, 3, outerB);
  const int elem2 = 2, typeSolid = 4;
  ASSERT_EQ(DbFSetElemsGeometry(1, &b, &typeSolid, &elem2), 0);
  const int lbc = lbcWith("between", {146, 146}, {a, b}, {1, 1});
  RegnFaceEvaluator eval{RegnAppRegion(lbc, 1)};
  EXPECT_EQ(eval.getBoundaryFaceCount(), 12);
  const std::vector<FaceOut> faces = faceEvaluate(eval, 0, 1);
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(std::make_tuple(faces[0].elem, faces[0].face, faces[0].solid, faces[0].surface),
            std::make_tuple(1, 4, a, shared));
  EXPECT_EQ(std::make_tuple(faces[1].elem, faces[1].face, faces[1].solid, faces[1].surface),
            std::make_tuple(2, 6, b, shared));
  const int both[2] = {1, 2}, solids[2] = {c, c}, types[2] = {4, 4};
  ASSERT_EQ(DbFSetElemsGeometry(2, solids, types, both), 0);
  const int lbc2 = lbcWith("inside", {146}, {c}, {1});
  RegnFaceEvaluator one{RegnAppRegion(lbc2, 1)};
  EXPECT_EQ(one.getBoundaryFaceCount(), 10);
  EXPECT_TRUE(faceEvaluate(one).empty());
}

TEST_F(RegnFaceEvaluatorTest, CapacityEmptyRegionAndMissingElement) {
  makeBlock();
  const int lbc = lbcWith("small", {146}, {g_.solid}, {1});
  RegnFaceEvaluator eval{RegnAppRegion(lbc, 1)};
  const int room = eval.getCount();
  std::vector<int> w(room), nodes(4 * room);
  int n = room - 1;
  try {
    eval.getElementFaces(0, &n, w.data(), w.data(), w.data(), w.data(), nodes.data(), nodes.data(), w.data(), w.data(),
                         0);
    ADD_FAILURE() << "no throw";
  } catch (const RegnArrayTooSmallExcept& e) {
    EXPECT_EQ(e.getStatus(), 67001014);
  }
  EXPECT_EQ(n, room - 1);
  RegnFaceEvaluator empty;
  EXPECT_EQ(empty.getCount(), 0);
  n = 0;
  empty.getElementFaces(0, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(n, 0);
  // Copies share the lists built at construction.
  RegnFaceEvaluator copy(eval);
  RegnFaceEvaluator assigned;
  assigned = copy;
  EXPECT_EQ(faceEvaluate(assigned).size(), 4u);
  const int gone = lbcWith("gone", {153}, {99}, {1});
  RegnFaceEvaluator missing{RegnAppRegion(gone, 1)};
  apptest::FormCapture forms;
  testing::internal::CaptureStderr();
  try {
    faceEvaluate(missing);
    ADD_FAILURE() << "no throw";
  } catch (const RegnDbException& e) {
    EXPECT_EQ(e.getStatus(), 67001029);
    ASSERT_EQ(e.getArguments().getIntegerCount(), 1);
    EXPECT_EQ(e.getArguments().getInteger(0), 13000021);
  }
  testing::internal::GetCapturedStderr();
}

// With the centre node of the bottom face left unassociated: on the plane it
// counts as associated (the faces around it are found with the proximity
// check off or on); lifted off the plane but within the probe distance (a
// fifth of the edge length) the four faces are found only by proximity, and
// beyond it not at all.
TEST_F(RegnFaceEvaluatorTest, UnassociatedNodesAndFacesByProximity) {
  makeBlock();
  setSurfaceBlob(g_.surfaceKeys[0], regntest::planeBlob(0, 2, 0, 2));
  struct Switch {
    Switch() { EnvPrefCreate("fem_geo_lbc_prox_check", ENV_PREF_LOGICAL, 0)->value.i = 1; }
    ~Switch() { EnvPrefDelete("fem_geo_lbc_prox_check"); }
  };
  const auto formsOf = [](int code) {
    int n = 0;
    for (const apptest::ShownForm& f : apptest::FormCapture::shown()) n += f.code == code;
    return n;
  };
  const int centre = 5;
  ASSERT_EQ(DbFUnassocNodesFromGeo(1, &centre), 0);
  const std::vector<std::pair<int, int>> bottom = {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, none;
  const struct {
    double lift;
    bool byAssociation, byProximity;
  } cases[] = {{0.0, true, false}, {0.05, false, true}, {0.5, false, false}};
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lift);
    const double xyz[3] = {1, 1, c.lift};
    ASSERT_EQ(DbFModifyNodeCoordsVec(1, &centre, xyz), 0);
    const int lbc = lbcWith(("lifted" + std::to_string(run++)).c_str(), {146}, {g_.solid}, {1});
    apptest::FormCapture forms;
    RegnFaceEvaluator eval{RegnAppRegion(lbc, 1)};
    EXPECT_EQ(formsOf(67001006), c.lift == 0.05 ? 1 : 0);
    EXPECT_EQ(elemFaces(faceEvaluate(eval)), c.byAssociation ? bottom : none);
    const Switch on;
    const std::vector<FaceOut> faces = faceEvaluate(eval);
    EXPECT_EQ(elemFaces(faces), c.byAssociation || c.byProximity ? bottom : none);
    for (const FaceOut& f : faces) {
      EXPECT_EQ(f.surface, g_.surfaces[0]);
      EXPECT_EQ(f.solid, g_.solid);
      EXPECT_NE(std::find(f.nodes.begin(), f.nodes.end(), centre), f.nodes.end()) << f.elem;
    }
    EXPECT_EQ(formsOf(67001007), c.byProximity ? 1 : 0);
  }
}

}  // namespace
