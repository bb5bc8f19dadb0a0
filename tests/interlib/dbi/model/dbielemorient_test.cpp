// Element orientation from the orientation words of the property region, and
// the analysis codes' default for bars without them.
#include "interlib/dbi/model/dbielemorient.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppmember.h"
#include "db/fa/pp/propvalue.h"
#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "interlib/dbi/model/dbimodelref.h"
#include "tests/db/fem/node/femtest.h"

namespace {

using OrientVec = std::vector<float>;

// One stored orientation word.
struct OrientWord {
  int word, type, intValue;
  float reals[3];
  int node, cid;
};

// Grid nodes 1 (0, 0, 0), 2 (2, 0, 0), 4 (0, 2, 0) ... (spacing 2); BAR2
// elements are made per case; frame 5 swaps x and y.
class DbiElemOrientTest : public femtest::FemSession {
 protected:
  void SetUp() override {
    FemSession::SetUp();
    catalogtest::insertOptionCatalogue();
    for (int id : {17, 126}) catalogtest::insertCoded<ElementType, std::int32_t>(id);
    catalogtest::insertCoded<GeometricOption, std::int16_t>(25);
    catalogtest::insertCoded<CondenseOption, std::int16_t>(20);
    catalogtest::insertCoded<LaminateOption, std::int16_t>(2);
    catalogtest::insertCoded<DofSet, std::int16_t>(34);
    const int barEdges[] = {1, 2};
    ASSERT_EQ(DbFCreateElemTopology(2, "BAR2", 1, 1, 2, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2, 2, barEdges, nullptr, nullptr,
                                    nullptr, nullptr),
              0);
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    int label = 5, next = 0;
    const float origin[3] = {0, 0, 0};
    const float swap[9] = {0, 1, 0, 1, 0, 0, 0, 0, -1};
    ASSERT_EQ(DbFCreateCoordinateFrame(&label, 1, origin, swap, &next), 0);
  }

  // Bar `id` from node a to node b in a new region `id` of the element type.
  static void bar(int id, int a, int b, int elementType = 17) {
    const int top = 2, zero = 0;
    const int nodes[2] = {a, b};
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(1, 2, &top, &zero, &zero, nodes, 0, &id, &conflict), 0);
    ASSERT_EQ(DbCreatePhysPropRegion(id, ("bar" + std::to_string(id)).c_str(), elementType, 25, 20, 1, 2, 34), 0);
    ASSERT_EQ(DbAssociateElementToRegion(id, id), 0);
  }
  static void store(int region, const OrientWord& w) {
    char text[32] = {};
    ASSERT_EQ(DbCreatePhysPropValue(region, w.word, 0, w.type, w.intValue, w.reals, text, w.node, w.cid, 0), 0);
  }
  static void setAnalysisCode(int id) {
    KdbRef<AnalysisCode> code;
    if (!AnalysisCode::lookup(code, id).isOk()) {
      ASSERT_TRUE(AnalysisCode::insert(code, id).isOk());
      ASSERT_TRUE(code->set_name(("code" + std::to_string(id)).c_str()).isOk());
      ASSERT_TRUE(code.update().isOk());
    }
    KdbRef<ControlInfo> info;
    ASSERT_TRUE(Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk());
    ASSERT_TRUE(info->set_defaultAnalCode(code).isOk());
    ASSERT_TRUE(info.update().isOk());
  }
};

TEST_F(DbiElemOrientTest, FromTheFirstDefinedWord) {
  struct Case {
    std::vector<OrientWord> words;
    int status, word, kind;
    OrientVec vector;
    int node;
  };
  const Case cases[] = {
      // A frame id: that frame's x direction.
      {{{6, 9, 5, {0, 0, 0}, 0, 0}}, 0, 6, 2, {0, 1, 0}, -1},
      {{{4101, 9, 0, {0, 0, 0}, 0, 0}}, 0, 4101, 2, {1, 0, 0}, -1},
      // A vector, in the frame of its frame id.
      {{{4101, 2, 0, {1, 0, 0}, 0, 5}}, 0, 4101, 2, {0, 1, 0}, -1},
      {{{4127, 2, 0, {0, 0, 2}, 0, 0}}, 0, 4127, 2, {0, 0, 2}, -1},
      // An integer of the other words is a node id.
      {{{4174, 9, 7, {0, 0, 0}, 0, 0}}, 0, 4174, 9, {0, 0, 0}, 7},
      // A node: from the point to the node.
      {{{4127, 8, 0, {0, 0, 0}, 9, 0}}, 0, 4127, 2, {3, 4, 0}, -1},
      // Word 6 before the others.
      {{{4127, 2, 0, {0, 0, 1}, 0, 0}, {6, 2, 0, {0, 1, 0}, 0, 0}}, 0, 6, 2, {0, 1, 0}, -1},
      // A text value is no orientation; the word is still reported.
      {{{6, 4, 0, {0, 0, 0}, 0, 0}}, DBI_STS_NO_ORIENTATION, 6, 0, {0, 0, 0}, -1},
  };
  const float point[3] = {1, 0, 0};
  int id = 10;
  for (const Case& c : cases) {
    ++id;
    SCOPED_TRACE(id);
    bar(id, 1, 2);
    for (const OrientWord& w : c.words) store(id, w);
    int word = -1, kind = -1, node = 0;
    float v[3] = {9, 9, 9};
    EXPECT_EQ(DbiGetElemOrientation(id, point, &word, &kind, v, &node), c.status);
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(node, c.node);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], c.vector[k], 1e-6f) << k;
    float only[3];
    const int expected = c.status == 0 && c.kind != 2 ? DBI_STS_NO_ORIENTATION : c.status;
    EXPECT_EQ(DbiGetElemOrientationVector(id, point, only), expected);
  }
}

TEST_F(DbiElemOrientTest, DefaultOfTheAnalysisCodeForBars) {
  bar(1, 1, 2);       // along x
  bar(2, 1, 4);       // along y
  bar(3, 2, 1);       // along -x
  bar(4, 1, 2, 126);  // not a bar region
  bar(5, 1, 1);       // zero length
  struct Case {
    int code, element, status;
    OrientVec vector;
  };
  const Case cases[] = {
      {20, 1, 0, {0, -1, 0}},
      {20, 2, 0, {1, 0, 0}},
      {20, 3, 0, {0, 1, 0}},
      {20, 4, DBI_STS_NO_ORIENTATION, {0, 0, 0}},
      {20, 5, DBI_STS_NO_ORIENTATION, {0, 0, 0}},
      {2, 1, 0, {0, 0, -1}},
      {10, 2, 0, {0, 0, -1}},
      {30, 1, DBI_STS_NO_ORIENTATION, {0, 0, 0}},
      {20, 99, DBI_STS_NO_ORIENTATION, {0, 0, 0}},  // no such element
  };
  const float point[3] = {0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + "/" + std::to_string(c.element));
    setAnalysisCode(c.code);
    int word = -1, kind = -1, node = 0;
    float v[3] = {9, 9, 9};
    EXPECT_EQ(DbiGetElemOrientation(c.element, point, &word, &kind, v, &node), c.status);
    EXPECT_EQ(word, 0);
    EXPECT_EQ(kind, c.status == 0 ? 2 : 0);
    EXPECT_EQ(node, -1);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], c.vector[k], 1e-6f) << k;
  }
}

TEST_F(DbiElemOrientTest, NoDefaultWithoutAnAnalysisCode) {
  bar(1, 1, 2);
  const float point[3] = {0, 0, 0};
  float v[3];
  EXPECT_EQ(DbiGetElemOrientationVector(1, point, v), DBI_STS_NO_ORIENTATION);
}

}  // namespace

namespace {

TEST_F(DbiElemOrientTest, ByValueQueriesOfTheOrientation) {
  const float point[3] = {1, 0, 0};
  // Region 11: a vector in frame 5 (x and y swapped); region 12: a node.
  bar(11, 1, 2);
  store(11, {4101, 2, 0, {1, 0, 0}, 0, 5});
  bar(12, 1, 2);
  store(12, {4174, 9, 7, {0, 0, 0}, 0, 0});
  struct Case {
    int element, shortStatus, fullStatus, kind, node;
    OrientVec vector;
  };
  const Case cases[] = {
      {11, 0, 0, 2, -1, {0, 1, 0}},
      // A node orientation is no vector for the short form.
      {12, DBI_STS_NO_ORIENTATION, 0, 9, 7, {0, 0, 0}},
      {99, DBI_STS_NO_ORIENTATION, DBI_STS_NO_ORIENTATION, 0, -1, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    float v[3] = {9, 9, 9};
    EXPECT_EQ(dbi_elem_query(c.element, point, v), c.shortStatus);
    if (c.shortStatus == 0) {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], c.vector[k], 1e-6f) << k;
    }
    int word = -1, kind = -1, node = 0;
    float full[3] = {9, 9, 9};
    EXPECT_EQ(dbi_elem_query_full(c.element, point, &word, &kind, full, &node), c.fullStatus);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(node, c.node);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(full[k], c.vector[k], 1e-6f) << k;
  }
}

}  // namespace
