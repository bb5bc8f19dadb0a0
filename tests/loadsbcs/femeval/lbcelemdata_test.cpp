/*
 * Checks the LBC routines that turn a load's target into entity codes, nodes, evaluation points
 * and normals. The first tests feed literal arrays to routines that need no model; the later ones
 * run on a fixture that creates element topologies and grid nodes, after which each test adds the
 * elements it needs. The routines take most inputs by pointer, write results through output
 * arguments and mostly return a status, 0 for success. Node positions, face and edge numbers and
 * coordinate indices count from 1, and natural coordinates take three floats per node. A face's
 * sign and two indices come from the centre or location call and must be passed on to the normals
 * call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "fields/eval/fldnull.h"
#include "loadsbcs/femeval/LbcElemData.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/regions/util/apptest_forms.h"

namespace {

// Gives the exact bit pattern of a float, so that a test can tell apart constants that a tolerant
// comparison would treat as equal. The copy through memcpy avoids reading a float through an
// unsigned pointer, which the language does not allow.
unsigned lbcBits(float v) {
  unsigned b;
  std::memcpy(&b, &v, 4);
  return b;
}

// Each name must decode into a list of targets with a kind and a number of sub codes each, plus a
// dimension and a FEM flag. Sub codes come back in one flat array with four slots per target, so
// target 2 starts at index 4.
TEST(LbcTargetTypeCode, DecodesEveryRowShape) {
  struct Case {
    const char* name;
    int targets;
    std::vector<int> kinds;
    std::vector<int> subCounts;
    std::vector<int> codesOfTarget1;
    std::vector<int> codesOfTarget2;
    int dimension;
    int fem;
  };
  // GEO_SHELL_BNDRY, for example, yields kinds 16 and 8; the first has no sub codes and the second
  // has one, so its 5 is expected in codes[4]. FEM_NODAL carries trailing blanks that are counted
  // in the length passed, so a padded name must decode as well.
  const Case cases[] = {
      {"GEO_NODAL", 4, {4, 8, 16, 32}, {0, 0, 0, 0}, {}, {}, 0, 0},
      {"FEM_NODAL   ", 1, {512}, {0}, {}, {}, 0, 1},
      {"BEAMELEM", 1, {1024}, {0}, {}, {}, 1, 1},
      {"GEO_SHELL_BNDRY", 2, {16, 8}, {0, 1}, {}, {5}, 0, 0},
      {"SURFACE_EDGE", 1, {8}, {1}, {5}, {}, 0, 0},
      {"FEM_SHELL_BNDRY", 1, {1024}, {2}, {0, 18}, {}, 2, 1},
      {"ELEM_EDGE_2D", 1, {1024}, {2}, {18, 0}, {}, 2, 1},
      {"GEO_SOLID_BNDRY", 1, {16}, {1}, {7}, {}, 0, 0},
      {"FEM_SOLID_BNDRY", 1, {1024}, {1}, {17}, {}, 3, 1},
  };
  for (const Case& c : cases) {
    // The scalars start at -1, which no row expects, so an output left unwritten fails. The arrays
    // hold four targets, the number that GEO_NODAL fills, and stay uninitialised because just the
    // first count entries are read.
    int count = -1, kinds[4], subCounts[4], codes[16], dim = -1, fem = -1;
    const int len = static_cast<int>(std::strlen(c.name));
    ASSERT_EQ(LBC_TARGET_TYPE_CODE(c.name, &len, &count, kinds, subCounts, codes, &dim, &fem), 0) << c.name;
    EXPECT_EQ(count, c.targets) << c.name;
    for (int j = 0; j < count; ++j) {
      EXPECT_EQ(kinds[j], c.kinds[j]) << c.name;
      EXPECT_EQ(subCounts[j], c.subCounts[j]) << c.name;
    }
    // An empty list in the table makes its loop check nothing; the sub counts above already state
    // that no codes are expected there.
    for (size_t k = 0; k < c.codesOfTarget1.size(); ++k) EXPECT_EQ(codes[k], c.codesOfTarget1[k]) << c.name;
    for (size_t k = 0; k < c.codesOfTarget2.size(); ++k) EXPECT_EQ(codes[4 + k], c.codesOfTarget2[k]) << c.name;
    EXPECT_EQ(dim, c.dimension) << c.name;
    EXPECT_EQ(fem, c.fem) << c.name;
  }
}

// BEAM and ELEM are the beginnings of valid names, so a decoder that matched on a prefix would
// wrongly accept them. A refusal returns -1 and shows one message per name, hence three captured
// forms.
TEST(LbcTargetTypeCode, UnknownNamesAreRefusedWithTheirMessage) {
  apptest::FormCapture forms;
  for (const char* name : {"BEAM", "ELEM", "ELEM2"}) {
    int count = 9, kinds[4], subCounts[4], codes[16], dim = 9, fem = 9;
    EXPECT_EQ(
        lbc_target_type_code(name, static_cast<int>(std::strlen(name)), &count, kinds, subCounts, codes, &dim, &fem),
        -1);
    // Both values were preset to 9, so finding 0 proves that a refused name clears them instead of
    // leaving the caller's old values.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(fem, 0);
  }
  ASSERT_EQ(forms.shown().size(), 3u);
  EXPECT_EQ(forms.shown()[0].code, 26002120);
}

// Follows the codes in three directions: kind and sub code to entity type, entity type to the type
// of its owner, and face or edge type back to its sub code.
TEST(LbcEntityTypeMaps, KindsSubCodesAndBaseTypes) {
  struct Case {
    int kind, sub, type;
  };
  // Sub code 0 stands for the entity itself and a nonzero one selects a part of it: kind 16 gives
  // 3 with sub 0 but 146 with sub 7. Kind 77 is unknown and must leave the preset -5 in place.
  for (const Case& c :
       {Case{4, 0, 1}, Case{8, 5, 149}, Case{8, 0, 2}, Case{16, 7, 146}, Case{16, 0, 3}, Case{32, 0, 4},
        Case{512, 0, 123}, Case{1024, 17, 153}, Case{1024, 18, 154}, Case{1024, 0, 124}, Case{77, 0, -5}}) {
    int type = -5;
    lbc_elem_dim_for_target(c.kind, c.sub, &type);
    EXPECT_EQ(type, c.type) << c.kind << "/" << c.sub;
  }
  const int types[] = {1, 2, 3, 149, 4, 146, 123, 124, 153, 157, 99};
  int base[11], flag = 5;
  // The slot for type 99, which has no base type, holds -1 before the call and must hold -1 after
  // it, while the flag has to drop from 5 to 0.
  base[10] = -1;
  const int n = 11;
  LBC_BASE_ENTITY_TYPES(&n, types, base, &flag);
  // Boundary types fold into their owner's type: 149 becomes 3, 146 becomes 4, and 153 and 157
  // both become 124. Types that are already a base come back unchanged.
  EXPECT_EQ(std::vector<int>(base, base + 11), (std::vector<int>{1, 2, 3, 3, 4, 4, 123, 124, 124, 124, -1}));
  EXPECT_EQ(flag, 0);
  const int faceEdge[] = {153, 154, 1154, 124};
  int codes[4];
  const int four = 4;
  // The offset between type and code is 136, and a thousand added to the type is carried over: 154
  // gives 18 and 1154 gives 1018. The element type 124 has no face or edge code and gives 0.
  LBC_FACE_EDGE_TYPE_CODES(&four, faceEdge, codes);
  EXPECT_EQ(std::vector<int>(codes, codes + 4), (std::vector<int>{17, 18, 1018, 0}));
}

// From a face's corners in natural coordinates the routine must find the centre, the two
// coordinates that run along the face and the side on which the face lies.
TEST(LbcFaceCentre, ThreeAndFourCornerFaces) {
  struct Case {
    int corners;
    std::vector<float> natural;
    int status;
    float centre[3];
    float sign;
    int index, index2;
  };
  const float t = 0.6666667f;
  // The index pair follows the held coordinate cyclically: u gives 2, 3, v gives 3, 1 and w gives
  // 1, 2, so the product of the two columns points along the held axis. The sign is 1 for a face
  // at value 1 and -1 at 0. In the first four rows the centre is not the corner mean: the lower
  // free coordinate gets 0.5 and the other 2/3. Row 1 has corner means of 2/3 and 1/3 in v and w,
  // yet expects 0.5 and 2/3.
  const Case cases[] = {
      {3, {0, 1, 0, 0, 0, 1, 0, 1, 0}, 0, {0, 0.5f, t}, -1, 2, 3},
      {3, {1, 1, 0, 1, 0, 1, 0, 0, 0}, 0, {1, 0.5f, t}, 1, 2, 3},
      {3, {1, 1, 1, 0, 1, 1, 0, 0, 0}, 0, {0.5f, 1, t}, 1, 3, 1},
      {3, {1, 1, 1, 1, 1, 1, 0, 0, 0}, 0, {0.5f, t, 1}, 1, 1, 2},
      {4, {1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1}, 0, {1, 0.5f, 0.5f}, 1, 2, 3},
      {4, {0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1}, 0, {0, 0.5f, 0.5f}, -1, 2, 3},
      {4, {0, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1}, 0, {0.5f, 1, 0.5f}, 1, 3, 1},
      {4, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 0, {0.5f, 0.5f, 0}, -1, 1, 2},
      // Faces of a tetrahedron in volume coordinates (corners (1,0,0), (0,1,0), (0,0,1), (0,0,0)):
      // the centroid, the two coordinates along the face, the normal away from the element.
      {3, {0, 1, 0, 0, 0, 1, 0, 0, 0}, 0, {0, 1.0f / 3, 1.0f / 3}, -1, 2, 3},
      {3, {1, 0, 0, 0, 0, 1, 0, 0, 0}, 0, {1.0f / 3, 0, 1.0f / 3}, -1, 3, 1},
      {3, {0, 0, 0, 1, 0, 0, 0, 1, 0}, 0, {1.0f / 3, 1.0f / 3, 0}, -1, 1, 2},
      // The fourth face, across all three coordinates, whatever the corners' order.
      {3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, {1.0f / 3, 1.0f / 3, 1.0f / 3}, 1, 0, 0},
      {3, {0, 0, 1, 1, 0, 0, 0, 1, 0}, 0, {1.0f / 3, 1.0f / 3, 1.0f / 3}, 1, 0, 0},
  };
  for (const Case& c : cases) {
    float centre[3] = {}, sign = 0;
    int i1 = 0, i2 = 0;
    // A failing status stops the test here, before the outputs of a refused face could be
    // compared.
    ASSERT_EQ(LBC_FACE_CENTRE_UVW(&c.corners, c.natural.data(), centre, &sign, &i1, &i2), c.status);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(centre[k], c.centre[k]) << k;
    EXPECT_EQ(sign, c.sign);
    EXPECT_EQ(i1, c.index);
    EXPECT_EQ(i2, c.index2);
  }
  const int three = 3;
  // Six ones, as in the fourth row above, still name a face; the seventh makes the corner set
  // ambiguous. The routine then returns the message code itself as its status, and the outputs are
  // not read.
  const float seven[] = {1, 1, 1, 1, 1, 1, 1, 0, 0};  // truncated sums 3 + 2 + 2
  float centre[3], sign;
  int i1, i2;
  EXPECT_EQ(LBC_FACE_CENTRE_UVW(&three, seven, centre, &sign, &i1, &i2), 30001431);
}

// The four faces of a tetrahedron with the corners (1,0,0), (0,1,0), (0,0,1), (0,0,0) in
// volume coordinates (the corners of the quadratic tetrahedron too; its faces' corners are the
// same), mapped onto x = 2u + v, y = 3v, z = w + u: each face's centre from its corners, and the
// outward normal of the face from the mapping's columns, worked by hand from the mapped corners
// P1 = (2,0,1), P2 = (1,3,0), P3 = (0,0,1), P4 = (0,0,0).
TEST(LbcFaceCentre, FourFacesOfATetrahedronGiveTheirCentresAndOutwardNormals) {
  const float corner[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
  // Columns d/du, d/dv, d/dw of the mapping.
  const float columns[9] = {2, 0, 1, 1, 3, 0, 0, 0, 1};
  // The mapping is linear without a constant part, so the first three mapped corners equal its
  // three columns and the fourth is the origin.
  const float p[4][3] = {{2, 0, 1}, {1, 3, 0}, {0, 0, 1}, {0, 0, 0}};
  struct Face {
    int a, b, c, away;  // corners (0-based) and the corner off the face
    float centre[3];
  };
  // Each row lists the three corners of a face and then the one left out. That fourth corner lies
  // on the inner side, which is what fixes the outward direction further down.
  const Face faces[] = {
      {0, 1, 2, 3, {1.0f / 3, 1.0f / 3, 1.0f / 3}},
      {1, 2, 3, 0, {0, 1.0f / 3, 1.0f / 3}},
      {0, 2, 3, 1, {1.0f / 3, 0, 1.0f / 3}},
      {0, 1, 3, 2, {1.0f / 3, 1.0f / 3, 0}},
  };
  const int three = 3, subFace = 17, naturalCount = 3, one = 1, unused = 0, mode2 = 2;
  for (const Face& f : faces) {
    SCOPED_TRACE(f.away);
    float natural[9];
    for (int k = 0; k < 3; ++k) {
      natural[k] = corner[f.a][k];
      natural[3 + k] = corner[f.b][k];
      natural[6 + k] = corner[f.c][k];
    }
    int count = 0, positions[4], ids[4], i1 = -1, i2 = -1;
    float centre[12] = {}, sign = 0;
    // Mode 2 asks for the single centre of the face, and for that the natural corners suffice: the
    // node lists may be null. Sign, i1 and i2 are outputs here and inputs of the normals call, so
    // this call has to come first.
    ASSERT_EQ(
        LBC_GET_ELEM_EVAL_LOC(&mode2, &unused, &subFace, &unused, &unused, &unused, nullptr, nullptr, &three, &unused,
                              natural, nullptr, nullptr, &count, centre, positions, ids, &sign, &i1, &i2),
        0);
    ASSERT_EQ(count, 1);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(centre[k], f.centre[k]) << k;
    float normal[3] = {};
    // The slanted face across all three coordinates gets 0 for both indices, so for it the normal
    // cannot be the product of two columns picked by index. The loop covers that case along with
    // the three faces on which one coordinate is zero.
    ASSERT_EQ(LBC_EVAL_LOC_NORMALS(&unused, &subFace, &unused, &unused, &naturalCount, &unused, &one, &unused, columns,
                                   &sign, &i1, &i2, normal),
              0);
    // By hand: n = (Pb - Pa) x (Pc - Pa), turned away from the off-face corner, made unit.
    float e1[3], e2[3], n[3];
    for (int k = 0; k < 3; ++k) {
      e1[k] = p[f.b][k] - p[f.a][k];
      e2[k] = p[f.c][k] - p[f.a][k];
    }
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
    float toAway = 0, length = 0;
    for (int k = 0; k < 3; ++k) {
      toAway += n[k] * (p[f.away][k] - p[f.a][k]);
      length += n[k] * n[k];
    }
    // The sign is folded into the length, so one division both normalises and turns the vector.
    // For the face on P2, P3, P4 the product is (3, -1, 0); its dot product with P1 - P2 = (1, -3,
    // 1) is 6, which is positive and so points inwards. The length becomes -sqrt(10) and the
    // expected normal (-3, 1, 0) / sqrt(10).
    length = std::sqrt(length) * (toAway > 0 ? -1.0f : 1.0f);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(normal[k], n[k] / length, 1e-6) << k;
  }
}

// The index names the coordinate in which the two ends differ. The sign tells on which side of the
// element the edge lies, not which way it runs: all four edges here run from 0 to 1.
TEST(LbcEdgeDirection, IndexAndSignFromTheEnds) {
  struct Case {
    float ends[6];
    int index;
    float sign;
  };
  // For edges along v the sign is 1 at u = 0 and -1 at u = 1. For edges along u it is the other
  // way round, 1 at v = 1 and -1 at v = 0.
  for (const Case& c : {Case{{0, 0, 0, 0, 1, 0}, 2, 1}, Case{{1, 0, 0, 1, 1, 0}, 2, -1}, Case{{0, 1, 0, 1, 1, 0}, 1, 1},
                        Case{{0, 0, 0, 1, 0, 0}, 1, -1}}) {
    float sign = 0;
    int index = 0;
    EXPECT_EQ(LBC_EDGE_DIRECTION(c.ends, &sign, &index), 0);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(sign, c.sign);
  }
}

// The three columns have different lengths and point along the axes, so an expected vector shows
// which columns were used and whether the result was made unit.
TEST(LbcLocationNormals, ByNaturalCountAndSubEntity) {
  // Columns along u, v and w.
  const float d[9] = {2, 0, 0, 0, 3, 0, 0, 0, 4};
  const int one = 1, two = 2, three = 3, locations = 1, none = 0;
  float v[3];
  const float plus = 1.0f, minus = -1.0f;
  int sub = 0, i1 = 1, i2 = 2;
  // With sub code 0 the number of natural coordinates selects the rule. For two it is u x v: (2,
  // 0, 0) x (0, 3, 0) = (0, 0, 6), made unit.
  LBC_EVAL_LOC_NORMALS(&none, &sub, &none, &none, &two, &none, &locations, &none, d, &plus, &i1, &i2, v);
  EXPECT_EQ(std::vector<float>(v, v + 3), (std::vector<float>{0, 0, 1}));
  LBC_EVAL_LOC_NORMALS(&none, &sub, &none, &none, &one, &none, &locations, &none, d, &plus, &i1, &i2, v);
  EXPECT_EQ(std::vector<float>(v, v + 3), (std::vector<float>{0, 1, 0}));  // -(u x w)
  // For an edge the result is a negated column at its full length, 3 here, and not a unit vector.
  // Callers that need a direction alone must normalise it themselves.
  sub = 18;
  LBC_EVAL_LOC_NORMALS(&none, &sub, &none, &none, &two, &none, &locations, &none, d, &plus, &i1, &i2, v);
  EXPECT_EQ(std::vector<float>(v, v + 3), (std::vector<float>{0, -3, 0}));
  sub = 17;
  i1 = 2;
  i2 = 3;  // v x w, scaled by the sign
  LBC_EVAL_LOC_NORMALS(&none, &sub, &none, &none, &three, &none, &locations, &none, d, &minus, &i1, &i2, v);
  EXPECT_EQ(std::vector<float>(v, v + 3), (std::vector<float>{-1, 0, 0}));
  // The oriented variant gets the same face and the same negative sign but also a reference
  // direction. The plain result (-1, 0, 0) points against it and therefore comes back turned
  // round.
  const float reference[3] = {1, 0, 0};
  LBC_EVAL_LOC_NORMALS_ORIENTED(&none, &sub, &none, &none, &three, &none, &locations, &none, d, &minus, reference, &i1,
                                &i2, v);
  EXPECT_EQ(std::vector<float>(v, v + 3), (std::vector<float>{1, 0, 0}));
  // Sub code 5 is none of 0, 17 and 18, and the output must stay as the caller left it. The
  // recognisable 7 makes a stray write visible.
  float untouched[3] = {7, 7, 7};
  sub = 5;
  LBC_EVAL_LOC_NORMALS(&none, &sub, &none, &none, &two, &none, &locations, &none, d, &plus, &i1, &i2, untouched);
  EXPECT_EQ(untouched[0], 7);
}

// The use flags apply to both means. The element's is taken over nodes 1, 2 and 4, so x is (0 + 2
// + 0) / 3 and z is 4 / 3. The face lists positions 3 and 4, but 3 is switched off, which leaves
// the coordinates of node 4 alone.
TEST(LbcNodeCentroids, UsedNodesOnly) {
  const float coords[] = {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 4};
  const int four = 4, two = 2;
  const int facePositions[] = {3, 4};
  const int use[] = {1, 1, 0, 1};
  float elem[3] = {}, face[3] = {};
  LBC_NODE_CENTROIDS(&four, coords, &two, facePositions, use, elem, face);
  EXPECT_FLOAT_EQ(elem[0], 2.0f / 3);
  EXPECT_FLOAT_EQ(elem[2], 4.0f / 3);
  EXPECT_EQ(std::vector<float>(face, face + 3), (std::vector<float>{0, 2, 4}));
}

TEST(LbcNullComponents, FlagsWhereTheNullValueIs) {
  float values[3] = {1.0f, 0.0f, 2.0f};
  // The null value is fetched from the library instead of being written as a literal, so the test
  // holds whatever its representation is. A null component is flagged with -1 and does not turn
  // the status into an error.
  UTL_GET_NULL_REAL(&values[1]);
  int flags[3] = {5, 5, 5};
  EXPECT_EQ(LBC_NULL_COMPONENT_FLAGS(values, flags), 0);
  EXPECT_EQ(std::vector<int>(flags, flags + 3), (std::vector<int>{0, -1, 0}));
}

// The output follows the order of the positions, not that of the nodes: position 3 comes first and
// delivers the third triple. The two leading arguments may be null for this call.
TEST(LbcGatherNodes, NaturalCoordinatesByPosition) {
  const float natural[] = {0, 0, -1, 1, 0, -1, 1, 1, -1};
  const int positions[] = {3, 1};
  const int count = 2;
  float out[6];
  LBC_GATHER_NODE_UVW(nullptr, nullptr, natural, &count, positions, out);
  EXPECT_EQ(std::vector<float>(out, out + 6), (std::vector<float>{1, 1, -1, 0, 0, -1}));
}

class LbcElemDb : public femtest::FemSession {
 protected:
  // Topologies that SetUp creates. The tests also use 4 and 8, which are not created here, so the
  // session must already hold them.
  static constexpr int kQuadNat = 41, kTri3 = 42, kTet4 = 43, kTet10 = 44, kHex8 = 45;
  // The base class has to set up the session before anything can be created in it. Elements refer
  // to topologies and nodes, so both are in place before a test calls makeElems. A failed
  // assertion here keeps the test body from running.
  void SetUp() override {
    femtest::FemSession::SetUp();
    const float quadNat[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const int quadEdges[] = {1, 2, 2, 3, 3, 4, 4, 1};
    ASSERT_EQ(DbFCreateElemTopology(kQuadNat, "QUADNAT", 2, 1, 4, 4, 0, 0, 0, 4, 0, 0, 0, 0, 2, 4, 4, quadEdges,
                                    nullptr, nullptr, nullptr, quadNat),
              0);
    const float hexNat[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
    const int hexEdges[] = {1, 2, 2, 3, 3, 4, 4, 1, 5, 6, 6, 7, 7, 8, 8, 5, 1, 5, 2, 6, 3, 7, 4, 8};
    const int hexLeading[] = {4, 4, 4, 4, 4, 4};
    // Each face is given by four edge numbers that count the pairs of hexEdges from 1. Face 2 is
    // edges 5 to 8 and so has corners 5, 6, 7 and 8; face 3 is edges 1, 10, 5 and 9, which join
    // corners 1, 2, 6 and 5. Reordering the edges would silently change the faces.
    const int hexFaces[] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 10, 5, 9, 2, 11, 6, 10, 3, 12, 7, 11, 4, 9, 8, 12};
    ASSERT_EQ(DbFCreateElemTopology(kHex8, "HEX8N", 3, 1, 8, 8, 0, 0, 0, 12, 6, 4, 0, 0, 3, 8, 8, hexEdges, hexLeading,
                                    hexFaces, nullptr, hexNat),
              0);
    // The triangle and both tetrahedra get null edge, face and natural coordinate tables, so they
    // serve for node counts and centres, not for face or edge queries.
    ASSERT_EQ(DbFCreateElemTopology(kTri3, "TRI3", 2, 1, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, nullptr, nullptr,
                                    nullptr, nullptr, nullptr),
              0);
    ASSERT_EQ(DbFCreateElemTopology(kTet4, "TET4", 3, 1, 4, 4, 0, 0, 0, 0, 0, 3, 3, 0, 0, 5, 5, nullptr, nullptr,
                                    nullptr, nullptr, nullptr),
              0);
    ASSERT_EQ(DbFCreateElemTopology(kTet10, "TET10", 3, 2, 10, 4, 6, 0, 1, 0, 0, 3, 6, 0, 0, 5, 10, nullptr, nullptr,
                                    nullptr, nullptr, nullptr),
              0);
    ASSERT_EQ(femtest::makeGridNodes(), 0);
  }
  // Creates several elements of one topology. The node list is flat with maxNodes entries per
  // element, so it must hold ids.size() * maxNodes values. A failed assertion leaves this helper
  // but not the calling test.
  static void makeElems(int topology, std::vector<int> ids, std::vector<int> nodes, int maxNodes) {
    const int n = static_cast<int>(ids.size());
    std::vector<int> tops(n, topology), zeros(n, 0);
    int conflict = 0;
    ASSERT_EQ(
        DbFCreateElems(n, maxNodes, tops.data(), zeros.data(), zeros.data(), nodes.data(), 0, ids.data(), &conflict),
        0);
  }
};

TEST_F(LbcElemDb, ElementDataWithNaturalCoordinatesAndTheTopologyCache) {
  makeElems(kQuadNat, {1}, {1, 2, 5, 4}, 4);
  // The node list has gaps: the sixth and eighth positions are 0, meaning that no node is there.
  makeElems(8, {2}, {1, 3, 9, 7, 2, 0, 8, 0}, 8);
  int count = 0, ids[64], natCount = 0;
  float coords[192], natural[192];
  const int e1 = 1, top = kQuadNat;
  ASSERT_EQ(LBC_GET_ELEM_DATA(&e1, &top, &count, ids, coords, &natCount, natural), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(natCount, 2);
  EXPECT_EQ(std::vector<int>(ids, ids + 4), (std::vector<int>{1, 2, 5, 4}));
  EXPECT_EQ(std::vector<float>(coords + 6, coords + 9), (std::vector<float>{2, 2, 0}));
  // The topology stores two natural coordinates per node, but the output has three floats per node
  // with -1 in the third.
  EXPECT_EQ(std::vector<float>(natural + 3, natural + 9), (std::vector<float>{1, 0, -1, 1, 1, -1}));
  // The same topology again: its counts come from the cache, whatever the element is.
  const int e2 = 2;
  ASSERT_EQ(LBC_GET_ELEM_DATA(&e2, &top, &count, ids, coords, &natCount, natural), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(std::vector<int>(ids, ids + 4), (std::vector<int>{1, 3, 9, 7}));
  // An element whose node list holds a 0 id: the missing node is not an error.
  const int quad8 = 8;
  ASSERT_EQ(LBC_GET_ELEM_DATA(&e2, &quad8, &count, ids, coords, &natCount, natural), 0);
  // The count is that of the topology's positions, including the empty ones, so a caller has to
  // look for id 0 itself.
  EXPECT_EQ(count, 8);
  EXPECT_EQ(ids[5], 0);
  const int unknown = 999;
  EXPECT_EQ(LBC_GET_ELEM_DATA(&e1, &unknown, &count, ids, coords, &natCount, natural), -1);
}

TEST_F(LbcElemDb, LargestNodeCountsOfTopologies) {
  int largest = -1;
  const int zero = 0;
  // An empty list is valid even with a null pointer, and the result is set to 0 instead of keeping
  // the preset -1.
  EXPECT_EQ(LBC_ETOP_MAX_NODES(&zero, nullptr, &largest), 0);
  EXPECT_EQ(largest, 0);
  // The first three entries end before topology 8, so the same array gives 5 with a count of three
  // and 8 with a count of five. Repeated topologies are allowed.
  const int tops[] = {4, 4, kTet10, kTet10, 8};
  const int five = 5;
  EXPECT_EQ(LBC_ETOP_LIST_MAX_NODES(&five, tops, &largest), 0);
  EXPECT_EQ(largest, 8);
  const int three = 3;
  EXPECT_EQ(LBC_ETOP_LIST_MAX_NODES(&three, tops, &largest), 0);
  EXPECT_EQ(largest, 5);  // four corners and a mid-body node
  // One unknown topology fails the whole call, even though the first entry is valid.
  const int bad[] = {4, 999};
  const int two = 2;
  EXPECT_EQ(LBC_ETOP_MAX_NODES(&two, bad, &largest), -1);
}

TEST_F(LbcElemDb, ElementNodesAndTheirCorners) {
  makeElems(8, {1}, {1, 3, 9, 7, 2, 6, 8, 4}, 8);
  makeElems(4, {2}, {1, 2, 5, 4}, 4);
  const int elems[] = {1, 2}, two = 2;
  int counts[2], ids[16], positions[16];
  // Elements are packed one after another without padding. The first fills entries 0 to 7, so the
  // second starts at index 8, and its positions start again from 1. The counts are needed to find
  // where an element begins.
  ASSERT_EQ(LBC_GET_ELEM_NODES(&two, elems, counts, ids, positions), 0);
  EXPECT_EQ(counts[0], 8);
  EXPECT_EQ(counts[1], 4);
  EXPECT_EQ(ids[8], 1);
  EXPECT_EQ(positions[8], 1);
  const int tops[] = {8, 4};
  int kept[2], keptIds[16], keptPositions[16];
  // Takes the packed lists of the previous call and packs them anew with the corners alone. The
  // 8-node element shrinks to its first four nodes, so the second element now starts at index 4
  // instead of 8.
  ASSERT_EQ(LBC_ELEM_CORNER_NODES(&two, tops, counts, ids, positions, kept, keptIds, keptPositions), 0);
  EXPECT_EQ(kept[0], 4);
  EXPECT_EQ(kept[1], 4);
  EXPECT_EQ(std::vector<int>(keptIds, keptIds + 8), (std::vector<int>{1, 3, 9, 7, 1, 2, 5, 4}));
  const int missing[] = {99};
  const int one = 1;
  EXPECT_EQ(LBC_GET_ELEM_NODES(&one, missing, counts, ids, positions), -1);
}

TEST_F(LbcElemDb, CentreOfAnElementFromItsCorners) {
  float centre[3];
  const int tri = kTri3, three = 3;
  const float triCorners[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  ASSERT_EQ(LBC_ELEM_CTR_UVW(&tri, &three, triCorners, centre), 0);
  EXPECT_EQ(centre[0], 0.5f);
  // The pattern is the float nearest to 0.66667. It lies 56 steps above the one nearest to 2/3,
  // far outside the four steps that EXPECT_FLOAT_EQ allows, so the bits are compared instead.
  EXPECT_EQ(lbcBits(centre[1]), 0x3F2AAAE3u);
  EXPECT_FLOAT_EQ(centre[2], 0.0f);
  const int quad = 4, four = 4;
  const float quadCorners[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  ASSERT_EQ(LBC_ELEM_CTR_UVW(&quad, &four, quadCorners, centre), 0);
  EXPECT_EQ(std::vector<float>(centre, centre + 3), (std::vector<float>{0.5f, 0.5f, 0}));
  const int tet4 = kTet4, tet10 = kTet10;
  // With all corners at zero, a mean would be zero too. The nonzero centres expected below
  // therefore show that these tetrahedra get a point chosen by topology, one for the 4-node and
  // another for the 10-node element.
  const float tetCorners[12] = {};
  ASSERT_EQ(LBC_ELEM_CTR_UVW(&tet4, &four, tetCorners, centre), 0);
  EXPECT_EQ(lbcBits(centre[2]), 0x3F2AAAE3u);
  ASSERT_EQ(LBC_ELEM_CTR_UVW(&tet10, &four, tetCorners, centre), 0);
  EXPECT_EQ(std::vector<float>(centre, centre + 3), (std::vector<float>{0.5f, 0.5f, 0.5f}));
  const int unknown = 999;
  EXPECT_EQ(LBC_ELEM_CTR_UVW(&unknown, &four, tetCorners, centre), -1);
}

TEST_F(LbcElemDb, AnalysisFrameOfNodesWithOneMessage) {
  KdbRef<CoordinateFrame> frame;
  // The frame must exist before nodes can be moved to it by its id.
  ASSERT_TRUE(CoordinateFrame::insert(frame, 3).isOk());
  apptest::FormCapture forms;
  const int nodes[] = {1, 2}, two = 2, three = 3;
  const char name[] = "pin_left    ";
  // The name is blank-padded and its length of 12 is passed separately. Both nodes change frame,
  // yet a single message is expected for the call.
  ASSERT_EQ(LBC_UPDATE_NODE_ACID(&two, nodes, &three, name, 12), 0);
  ASSERT_EQ(forms.shown().size(), 1u);
  EXPECT_EQ(forms.shown()[0].code, 26002223);
  int refs[2], anal[2];
  float xyz[6];
  ASSERT_EQ(DbFGetNodes(2, nodes, refs, anal, xyz), 0);
  EXPECT_EQ(anal[0], 3);
  EXPECT_EQ(anal[1], 3);
  ASSERT_EQ(LBC_UPDATE_NODE_ACID(&two, nodes, &three, name, 12), 0);  // nothing changes
  EXPECT_EQ(forms.shown().size(), 1u);
  const int zero = 0, others[] = {4, 5};
  // The flag is both input and output: 1 lets the call show its message, after which it is
  // cleared. A caller that keeps passing the same flag thus gets one message over many calls, as
  // the next call with node 6 shows.
  int flag = 1;
  ASSERT_EQ(LBC_UPDATE_NODE_ACID_ONCE(&two, others, &three, name, &flag, 12), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(forms.shown().size(), 2u);
  const int more[] = {6};
  const int one = 1;
  ASSERT_EQ(LBC_UPDATE_NODE_ACID_ONCE(&one, more, &three, name, &flag, 12), 0);
  EXPECT_EQ(forms.shown().size(), 2u);
  EXPECT_EQ(LBC_UPDATE_NODE_ACID(&zero, nullptr, &three, name, 12), 0);
  const int missing[] = {77};
  EXPECT_EQ(LBC_UPDATE_NODE_ACID(&one, missing, &three, name, 12), -1);
}

// The code 17, 18 or 0 selects a face, an edge or the whole element. For the first two the number
// array says which one, here the second in both cases.
TEST_F(LbcElemDb, CornerNodesOfElementsFacesAndEdges) {
  makeElems(kHex8, {1}, {1, 2, 5, 4, 3, 6, 9, 8}, 8);
  makeElems(8, {2}, {1, 3, 9, 7, 2, 6, 8, 4}, 8);
  const int one = 1, hex[] = {1}, quad[] = {2}, hexTop[] = {kHex8}, quadTop[] = {8}, number[] = {2};
  int counts[1], ids[64], positions[64];
  const int face = 17, edge = 18, element = 0;
  ASSERT_EQ(LBC_GET_ELEM_CRN_NODE_INFO(&one, &face, hex, number, hexTop, counts, ids, positions), 0);
  EXPECT_EQ(counts[0], 4);
  EXPECT_EQ(std::vector<int>(positions, positions + 4), (std::vector<int>{5, 6, 7, 8}));
  ASSERT_EQ(LBC_GET_ELEM_CRN_NODE_INFO(&one, &edge, quad, number, quadTop, counts, ids, positions), 0);
  EXPECT_EQ(counts[0], 2);
  // Edge 2 runs from the second to the third corner. The 8-node element also has node 6 midway on
  // that edge, and it must not be listed.
  EXPECT_EQ(std::vector<int>(ids, ids + 2), (std::vector<int>{3, 9}));
  ASSERT_EQ(LBC_GET_ELEM_CRN_NODE_INFO(&one, &element, quad, number, quadTop, counts, ids, positions), 0);
  EXPECT_EQ(counts[0], 4);
  const int missing[] = {50};
  EXPECT_EQ(LBC_GET_ELEM_CRN_NODE_INFO(&one, &face, missing, number, hexTop, counts, ids, positions), -1);
}

// Mode 1 returns the nodes of the entity and mode 2 its centre as one location.
TEST_F(LbcElemDb, EvaluationLocationsOfFacesEdgesAndElements) {
  makeElems(kHex8, {1}, {1, 2, 5, 4, 3, 6, 9, 8}, 8);
  makeElems(kQuadNat, {3}, {1, 2, 5, 4}, 4);
  int count = 0, positions[64], ids[64], i1 = -1, i2 = -1;
  float natural[192] = {}, sign = 0;
  const int mode1 = 1, mode2 = 2, face = 17, edge = 18, element = 0, four = 4, two = 2, unused = 0;
  const int hex = 1, hexTop = kHex8, face2 = 2;
  // All corners have w = 1, so the face lies on the positive side and runs along u and v: sign 1,
  // indices 1 and 2. The first corner is position 5 of the hexahedron, which holds node 3.
  const float faceCorners[] = {0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
  ASSERT_EQ(LBC_GET_ELEM_EVAL_LOC(&mode1, &hex, &face, &face2, &hexTop, &unused, nullptr, nullptr, &four, &unused,
                                  faceCorners, nullptr, nullptr, &count, natural, positions, ids, &sign, &i1, &i2),
            0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(ids[0], 3);
  EXPECT_EQ(natural[2], 1.0f);
  EXPECT_EQ(sign, 1.0f);
  EXPECT_EQ(i1, 1);
  EXPECT_EQ(i2, 2);
  ASSERT_EQ(LBC_GET_ELEM_EVAL_LOC(&mode2, &hex, &face, &face2, &hexTop, &unused, nullptr, nullptr, &four, &unused,
                                  faceCorners, nullptr, nullptr, &count, natural, positions, ids, &sign, &i1, &i2),
            0);
  EXPECT_EQ(count, 1);
  // A centre is not a node, which position 0 expresses.
  EXPECT_EQ(positions[0], 0);
  EXPECT_EQ(std::vector<float>(natural, natural + 3), (std::vector<float>{0.5f, 0.5f, 1}));
  // The centre of an edge from v = 0 to v = 1 at u = 1: the mean of its ends.
  const int quad = 3, quadTop = kQuadNat, edge2 = 2;
  const float edgeEnds[] = {1, 0, -1, 1, 1, -1};
  ASSERT_EQ(LBC_GET_ELEM_EVAL_LOC(&mode2, &quad, &edge, &edge2, &quadTop, &unused, nullptr, nullptr, &two, &unused,
                                  edgeEnds, nullptr, nullptr, &count, natural, positions, ids, &sign, &i1, &i2),
            0);
  EXPECT_EQ(std::vector<float>(natural, natural + 2), (std::vector<float>{1, 0.5f}));
  ASSERT_EQ(LBC_GET_ELEM_EVAL_LOC(&mode1, &quad, &edge, &edge2, &quadTop, &unused, nullptr, nullptr, &two, &unused,
                                  edgeEnds, nullptr, nullptr, &count, natural, positions, ids, &sign, &i1, &i2),
            0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(std::vector<int>(ids, ids + 2), (std::vector<int>{2, 5}));
  // The element's own nodes, those with id 0 dropped.
  const int nodeIds[] = {1, 0, 5, 4};
  const float nodeNatural[] = {0, 0, -1, 1, 0, -1, 1, 1, -1, 0, 1, -1};
  ASSERT_EQ(
      LBC_GET_ELEM_EVAL_LOC(&mode1, &quad, &element, &edge2, &quadTop, &four, nodeIds, nodeNatural, &four, &unused,
                            nodeNatural, nullptr, nullptr, &count, natural, positions, ids, &sign, &i1, &i2),
      0);
  EXPECT_EQ(count, 3);
  // The positions still refer to the element's full node list, while the ids and coordinates are
  // closed up. The second output triple therefore belongs to position 3.
  EXPECT_EQ(std::vector<int>(positions, positions + 3), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(std::vector<float>(natural + 3, natural + 6), (std::vector<float>{1, 1, -1}));
  // Corners that name no face are refused with the status as message.
  apptest::FormCapture forms;
  const float noFace[] = {1, 1, 1, 1, 1, 1, 1, 0, 0};
  const int three = 3;
  // The caller gets a plain -1; the face routine's own status is passed on as the code of the
  // message.
  EXPECT_EQ(LBC_GET_ELEM_EVAL_LOC(&mode2, &hex, &face, &face2, &hexTop, &unused, nullptr, nullptr, &three, &unused,
                                  noFace, nullptr, nullptr, &count, natural, positions, ids, &sign, &i1, &i2),
            -1);
  ASSERT_EQ(forms.shown().size(), 1u);
  EXPECT_EQ(forms.shown()[0].code, 30001431);
}

}  // namespace
