// The counts of an element topology row as a damaged file may hold them: a node count the counts
// make past the node slots of an element record, or a negative count, ends the run naming the
// topology; counts within them give the node count worked from them, whatever the products.
#include "db/fem/elem/elemtopcache.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "db/util/dbfatal.h"
#include "platform/kdb/kdb.h"
#include "tests/db/pref/dbmodeltest.h"

namespace {

class ElemTopCacheTest : public dbmodeltest::ModelDbTest {
 protected:
  void TearDown() override {
    DbElemTopCacheReset();
    ModelDbTest::TearDown();
  }
};

// An eight-node quadrilateral of the code: 4 corners, one node on each of its 4 edges (2 nodes an
// edge), one face of 4 edges.
int makeQuad8(int code) {
  const std::vector<int> edges = {1, 2, 2, 3, 3, 4, 4, 1};
  const int leading[1] = {1};
  const std::vector<int> face = {1, 2, 3, 4};
  const std::string name = "Q8_" + std::to_string(code);
  return DbFCreateElemTopology(code, name.c_str(), 2, 1, 8, 4, 1, 0, 0, 4, 1, 4, 0, 0, 0, 4, 0, edges.data(), leading,
                               face.data(), nullptr, nullptr);
}

TEST_F(ElemTopCacheTest, CountsPastAnElementsNodeSlotsAreDamage) {
  using Set = KdbResult (ElementTopology::*)(ElementTopology::kdbarg_corners);
  struct Case {
    const char* field;
    Set set;
    std::int32_t value;
    int nodes;  // -1: damage
  };
  const Case cases[] = {
      {"none", nullptr, 0, 8},
      {"corners", &ElementTopology::set_corners, 251, 255},  // 251 + 4 edges x 1
      {"corners", &ElementTopology::set_corners, 252, -1},
      {"corners", &ElementTopology::set_corners, INT_MAX, -1},
      {"corners", &ElementTopology::set_corners, -1, -1},
      {"midedges", &ElementTopology::set_midedges, INT_MAX, -1},  // 4 edges x INT_MAX
      {"midedges", &ElementTopology::set_midedges, 62, 252},
      {"midfaces", &ElementTopology::set_midfaces, INT_MAX, -1},
      {"midfaces", &ElementTopology::set_midfaces, 247, 255},
      {"midbodies", &ElementTopology::set_midbodies, INT_MIN, -1},
      {"dimensionality", &ElementTopology::set_dimensionality, INT_MIN, -1},
      {"edgeOrder", &ElementTopology::set_edgeOrder, -1, -1},
      // A face of more edges or nodes than the face table holds: no face, the nodes of the rest.
      {"faceEdges", &ElementTopology::set_faceEdges, INT_MAX, 8},
      {"faceNodes", &ElementTopology::set_faceNodes, INT_MAX, 8},
  };
  int code = 50;
  for (const Case& c : cases) {
    ++code;
    ASSERT_EQ(makeQuad8(code), 0);
    if (c.set) {
      KdbRef<ElementTopology> row;
      ASSERT_TRUE(ElementTopology::lookup(row, code).isOk());
      ASSERT_TRUE(((*row).*c.set)(c.value).isOk());
      ASSERT_TRUE(row.update().isOk());
    }
    DbElemTopCacheReset();
    int nodes = -1;
    if (c.nodes >= 0) {
      EXPECT_EQ(DbFGetElemTopNNodes(code, &nodes), 0) << c.field << " " << c.value;
      EXPECT_EQ(nodes, c.nodes) << c.field << " " << c.value;
      continue;
    }
    testing::internal::CaptureStderr();
    EXPECT_THROW(DbFGetElemTopNNodes(code, &nodes), DbFatalError) << c.field << " " << c.value;
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("is damaged: the element topology " + std::to_string(code) + " counts "), std::string::npos)
        << out;
  }
}

}  // namespace
