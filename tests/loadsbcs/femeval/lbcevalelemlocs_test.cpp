// Evaluation locations of elements, faces and edges, and of the FEM
// entities of a load: coordinates, outward normals, node ids and positions,
// mapping derivatives.
#include <gtest/gtest.h>

#include <vector>

#include "db/fem/elem/dbelem.h"
#include "fem/paramlayout.h"
#include "loadsbcs/femeval/LbcElemData.h"
#include "loadsbcs/femeval/LbcEvalElemLocs.h"
#include "loadsbcs/femeval/LbcFemLocs.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/regions/util/apptest_forms.h"

namespace {

// Copies a run of floats into a vector, so that a failed comparison prints the whole run instead
// of one component.
std::vector<float> evalLocsSlice(const float* v, int from, int count) {
  return std::vector<float>(v + from, v + from + count);
}

// Nodes 1..9 on the z = 0 grid of spacing 2; nodes 101..108 at the corners
// of the box [0,2] x [0,3] x [0,4] in the order of the hexahedron's natural
// coordinates. Element 1: the hexahedron on 101..108; element 2: the same
// box with its node list turned over (positions 1-4 at z = 4, 5-8 at
// z = 0); element 3: a quadrilateral on nodes 1, 3, 9, 7 ((0,0) to (4,4)).
class LbcEvalLocsDb : public femtest::FemSession {
 protected:
  // The tests pass these topology ids again with every element they evaluate.
  static constexpr int kQuad = 41, kHex = 45;
  void SetUp() override {
    femtest::FemSession::SetUp();
    const float quadNat[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const int quadEdges[] = {1, 2, 2, 3, 3, 4, 4, 1};
    ASSERT_EQ(DbFCreateElemTopology(kQuad, "QUADNAT", 2, 1, 4, 4, 0, 0, 0, 4, 0, 0, 0, 0, 2, 4, 4, quadEdges, nullptr,
                                    nullptr, nullptr, quadNat),
              0);
    ASSERT_EQ(femtest::makeHex8Topology(kHex, "HEX8N"), 0);
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    // The corners are the hexahedron's natural coordinates, scaled below by 2, 3 and 4. The
    // mapping of element 1 is therefore x = 2u, y = 3v, z = 4w, and its derivatives can be read
    // off directly.
    const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    int ids[8], frames[8] = {}, dup = 0;
    double xyz[24];
    for (int k = 0; k < 8; ++k) {
      ids[k] = 101 + k;
      xyz[3 * k] = 2.0 * corner[k][0];
      xyz[3 * k + 1] = 3.0 * corner[k][1];
      xyz[3 * k + 2] = 4.0 * corner[k][2];
    }
    ASSERT_EQ(DbCreateNodes(8, frames, frames, xyz, 0, ids, &dup), 0);
    makeElem(kHex, 1, {101, 102, 103, 104, 105, 106, 107, 108});
    // Exchanging the two layers makes z = 4 - 4w, so the w derivative is -4. Such an element shows
    // whether normals are turned by the geometry or merely by the face's place in natural
    // coordinates.
    makeElem(kHex, 2, {105, 106, 107, 108, 101, 102, 103, 104});
    makeElem(kQuad, 3, {1, 3, 9, 7});
    // The layout is reset here and again in TearDown, so what one test leaves in it cannot reach
    // the next.
    FemParamLayoutReset();
  }
  void TearDown() override {
    FemParamLayoutReset();
    femtest::FemSession::TearDown();
  }
  // Creates one element; the length of the node list serves as the maximum node count, so the list
  // must match the topology's number of nodes.
  static void makeElem(int topology, int id, std::vector<int> nodes) {
    const int zero = 0;
    int conflict = 0;
    ASSERT_EQ(
        DbFCreateElems(1, static_cast<int>(nodes.size()), &topology, &zero, &zero, nodes.data(), 0, &id, &conflict), 0);
  }
};

TEST_F(LbcEvalLocsDb, FaceNodesOfTwoElementsWithOutwardNormals) {
  const int n = 2, face = 17, elems[] = {1, 2}, tops[] = {kHex, kHex}, faces[] = {2, 2};
  int givenCounts[2], givenIds[16], givenPositions[16];
  // The corner query comes first because the evaluation takes its counts, ids and positions as the
  // given nodes of each element.
  ASSERT_EQ(LBC_GET_ELEM_CRN_NODE_INFO(&n, &face, elems, faces, tops, givenCounts, givenIds, givenPositions), 0);
  // A value of -1 asks for normals and derivatives; with 0 both come back as zeros, as a case in
  // the next test shows.
  const int mode = 1, normals = -1, unused = 0;
  int counts[2], ids[8], positions[8];
  // Room for two faces with four locations each: three floats per location for coordinates and
  // vectors, nine for derivatives.
  float xyz[24], vectors[24], d[72];
  ASSERT_EQ(LBC_EVAL_ELEM_LOCS(&mode, &n, tops, elems, &face, faces, givenCounts, givenIds, givenPositions, &normals,
                               counts, xyz, vectors, ids, positions, d, &unused),
            0);
  EXPECT_EQ(std::vector<int>(counts, counts + 2), (std::vector<int>{4, 4}));
  EXPECT_EQ(std::vector<int>(ids, ids + 8), (std::vector<int>{105, 106, 107, 108, 101, 102, 103, 104}));
  EXPECT_EQ(std::vector<int>(positions, positions + 8), (std::vector<int>{5, 6, 7, 8, 5, 6, 7, 8}));
  EXPECT_EQ(evalLocsSlice(xyz, 0, 12), (std::vector<float>{0, 0, 4, 2, 0, 4, 2, 3, 4, 0, 3, 4}));
  EXPECT_EQ(evalLocsSlice(xyz, 12, 12), (std::vector<float>{0, 0, 0, 2, 0, 0, 2, 3, 0, 0, 3, 0}));
  // Face 2 is the top of element 1 and the bottom of element 2, whose
  // mapping turns z over: both normals point out of their element.
  for (int i = 0; i < 8; ++i) {
    // For face 2 the product of the u and v columns is (0, 0, 6) in both elements. In the turned
    // one that points into the box, so the sign from natural coordinates is not enough and the
    // normal has to be reversed.
    const float z = i < 4 ? 1.0f : -1.0f;
    EXPECT_EQ(evalLocsSlice(vectors, 3 * i, 3), (std::vector<float>{0, 0, z})) << i;
    // Stored by component: x along u, v, w, then y, then z.
    EXPECT_EQ(evalLocsSlice(d, 9 * i, 9), (std::vector<float>{2, 0, 0, 0, 3, 0, 0, 0, 4 * z})) << i;
  }
}

TEST_F(LbcEvalLocsDb, CentresAndNodesOfElementsFacesAndEdges) {
  // One element per case, with the expected values of its first location. Centres belong to no
  // node, so their node id and position are 0.
  struct Case {
    const char* name;
    int elem, topology, sub, faceEdge, mode, normals;
    int count;
    int nodeId, position;  // of the first location
    std::vector<float> xyz, vector, derivatives;
  };
  // The bottom centre of element 1 is at u = v = 0.5, w = 0, hence (1, 1.5, 0). In element 2 the
  // same face lies at z = 4 and its normal is reversed. The quadrilateral has no third natural
  // direction, so its w derivatives are 0. Its edge 2, from (4, 0) to (4, 4), gives (0, -4, 0),
  // which keeps the length of the v column.
  const Case cases[] = {
      {"hexahedron bottom centre",
       1,
       kHex,
       17,
       1,
       2,
       -1,
       1,
       0,
       0,
       {1, 1.5f, 0},
       {0, 0, -1},
       {2, 0, 0, 0, 3, 0, 0, 0, 4}},
      {"turned hexahedron top centre",
       2,
       kHex,
       17,
       1,
       2,
       -1,
       1,
       0,
       0,
       {1, 1.5f, 4},
       {0, 0, 1},
       {2, 0, 0, 0, 3, 0, 0, 0, -4}},
      {"quadrilateral centre", 3, kQuad, 0, 0, 2, -1, 1, 0, 0, {2, 2, 0}, {0, 0, 1}, {4, 0, 0, 0, 4, 0, 0, 0, 0}},
      {"quadrilateral nodes", 3, kQuad, 0, 0, 1, -1, 4, 1, 1, {0, 0, 0}, {0, 0, 1}, {4, 0, 0, 0, 4, 0, 0, 0, 0}},
      {"quadrilateral nodes, no normals",
       3,
       kQuad,
       0,
       0,
       1,
       0,
       4,
       1,
       1,
       {0, 0, 0},
       {0, 0, 0},
       std::vector<float>(9, 0)},
      {"quadrilateral edge", 3, kQuad, 18, 2, 1, -1, 2, 3, 2, {4, 0, 0}, {0, -4, 0}, {4, 0, 0, 0, 4, 0, 0, 0, 0}},
      {"hexahedron element nodes", 1, kHex, 0, 0, 1, 0, 8, 101, 1, {0, 0, 0}, {0, 0, 0}, std::vector<float>(9, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int one = 1, unused = 0;
    int given = 0, givenIds[8], givenPositions[8];
    ASSERT_EQ(
        LBC_GET_ELEM_CRN_NODE_INFO(&one, &c.sub, &c.elem, &c.faceEdge, &c.topology, &given, givenIds, givenPositions),
        0);
    int count = -1, ids[64], positions[64];
    // Sized for 64 locations. The arrays start uninitialised, so the zeros expected in the cases
    // without normals must be written by the call.
    float xyz[192], vectors[192], d[576];
    ASSERT_EQ(LBC_EVAL_ELEM_LOCS(&c.mode, &one, &c.topology, &c.elem, &c.sub, &c.faceEdge, &given, givenIds,
                                 givenPositions, &c.normals, &count, xyz, vectors, ids, positions, d, &unused),
              0);
    ASSERT_EQ(count, c.count);
    EXPECT_EQ(ids[0], c.nodeId);
    EXPECT_EQ(positions[0], c.position);
    EXPECT_EQ(evalLocsSlice(xyz, 0, 3), c.xyz);
    EXPECT_EQ(evalLocsSlice(vectors, 0, 3), c.vector);
    EXPECT_EQ(evalLocsSlice(d, 0, 9), c.derivatives);
  }
}

TEST_F(LbcEvalLocsDb, MissingElementsAndNodesFail) {
  apptest::FormCapture forms;
  const int one = 1, mode = 1, normals = -1, sub = 0, top = kHex, missing = 999, given = 0, unused = 0;
  int count = 0, ids[64], positions[64];
  float xyz[192], vectors[192], d[576];
  // With no given nodes the node lists may be null; the failure has to come from the missing
  // element.
  EXPECT_EQ(LBC_EVAL_ELEM_LOCS(&mode, &one, &top, &missing, &sub, &sub, &given, nullptr, nullptr, &normals, &count, xyz,
                               vectors, ids, positions, d, &unused),
            -1);
  EXPECT_FALSE(forms.shown().empty());
  // A given node outside the element.
  const int elem = 1, four = 4, outside[] = {1, 2, 3, 9};
  EXPECT_EQ(LBC_EVAL_ELEM_LOCS(&mode, &one, &top, &elem, &sub, &sub, &four, outside, outside, &normals, &count, xyz,
                               vectors, ids, positions, d, &unused),
            -1);
  for (const int type : {123, 124, 153}) {
    SCOPED_TRACE(type);
    // The capture also holds messages from earlier calls, so each type has to add at least one of
    // its own to pass.
    const size_t before = forms.shown().size();
    EXPECT_EQ(
        LBC_FEM_LOCS(&mode, &normals, &one, &type, &missing, &one, &count, xyz, vectors, positions, ids, d, &unused),
        -1);
    EXPECT_GT(forms.shown().size(), before);
  }
}

TEST_F(LbcEvalLocsDb, FemLocationsOfNodesElementsFacesAndEdges) {
  // Four entities read column by column: node 5, element 3, face 1 of element 2 and edge 2 of
  // element 3. The sub id is 0 where the entity is a whole node or element.
  const int n = 4, types[] = {123, 124, 153, 154}, entityIds[] = {5, 3, 2, 3}, subIds[] = {0, 0, 1, 2};
  const int mode3 = 3, normals = -1, unused = 0;
  int counts[4], positions[16], nodeIds[16];
  float xyz[48], vectors[48], d[144];
  ASSERT_EQ(LBC_FEM_LOCS(&mode3, &normals, &n, types, entityIds, subIds, counts, xyz, vectors, positions, nodeIds, d,
                         &unused),
            0);
  // The outputs are packed in entity order, so the counts 1, 4, 4 and 2 put the entities at
  // locations 0, 1, 5 and 9. The offsets in the checks below follow from that, eleven locations in
  // all.
  EXPECT_EQ(std::vector<int>(counts, counts + 4), (std::vector<int>{1, 4, 4, 2}));
  EXPECT_EQ(std::vector<int>(nodeIds, nodeIds + 11), (std::vector<int>{5, 1, 3, 9, 7, 105, 106, 107, 108, 3, 9}));
  // A node entity has position 0. For faces and edges the positions refer to the element's node
  // list: edge 2 joins positions 2 and 3.
  EXPECT_EQ(std::vector<int>(positions, positions + 11), (std::vector<int>{0, 1, 2, 3, 4, 1, 2, 3, 4, 2, 3}));
  EXPECT_EQ(evalLocsSlice(xyz, 0, 3), (std::vector<float>{2, 2, 0}));           // the node
  EXPECT_EQ(evalLocsSlice(xyz, 6, 3), (std::vector<float>{4, 0, 0}));           // second quadrilateral node
  EXPECT_EQ(evalLocsSlice(xyz, 3 * 7, 3), (std::vector<float>{2, 3, 4}));       // third face node, z = 4
  EXPECT_EQ(evalLocsSlice(xyz, 3 * 10, 3), (std::vector<float>{4, 4, 0}));      // edge end
  EXPECT_EQ(evalLocsSlice(vectors, 0, 3), (std::vector<float>{0, 0, 0}));       // nodes have no vector
  EXPECT_EQ(evalLocsSlice(vectors, 3 * 4, 3), (std::vector<float>{0, 0, 1}));   // quadrilateral normal
  EXPECT_EQ(evalLocsSlice(vectors, 3 * 8, 3), (std::vector<float>{0, 0, 1}));   // face 1 of the turned box: out
  EXPECT_EQ(evalLocsSlice(vectors, 3 * 9, 3), (std::vector<float>{0, -4, 0}));  // edge: negated v column
  // Other modes leave the integer outputs alone; no entities is no work.
  std::vector<int> untouched(16, -7);
  const int mode1 = 1;
  ASSERT_EQ(LBC_FEM_LOCS(&mode1, &normals, &n, types, entityIds, subIds, counts, xyz, vectors, untouched.data(),
                         untouched.data(), d, &unused),
            0);
  EXPECT_EQ(untouched, std::vector<int>(16, -7));
  const int none = 0;
  // The preset -3 must survive, because a call without entities succeeds and writes no counts.
  counts[0] = -3;
  EXPECT_EQ(LBC_FEM_LOCS(&mode1, &normals, &none, types, entityIds, subIds, counts, xyz, vectors, positions, nodeIds, d,
                         &unused),
            0);
  EXPECT_EQ(counts[0], -3);
}

}  // namespace
