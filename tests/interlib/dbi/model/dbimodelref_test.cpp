// The model interface's by-reference entries give what its routines give.
#include "interlib/dbi/model/dbimodelref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/fa/beamsect/dbbeamsect.h"
#include "db/fem/elem/dbelem.h"
#include "elementprops/beams/BLDbBeamSect.h"
#include "interlib/dbi/model/dbimodelutil.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/pref/dbmodeltest.h"

namespace dbimodelreftest {

using DbiModelRefNodes = femtest::FemSession;

TEST_F(DbiModelRefNodes, TheNodesOfAGroupByReference) {
  ASSERT_EQ(femtest::makeGridNodes(), 0);
  const int tops[2] = {4, 4}, nodes[8] = {5, 2, 1, 4, 2, 3, 6, 5};
  int ids[2] = {1, 2}, conflict = 0;
  ASSERT_EQ(DbFCreateElems(2, 4, tops, nullptr, nullptr, nodes, 2, ids, &conflict), 0);
  const int group = 2;
  int count = -1;
  ASSERT_EQ(DBI_GET_NODES_IN_GROUP(&group, &count), 0);
  ASSERT_EQ(count, 6);
  std::vector<int> got(6);
  EXPECT_EQ(DBI_GET_NODES_IN_GROUP_COPY(&group, &count, got.data()), 0);
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

class DbiModelRefSections : public dbmodeltest::ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    BLSectionIdCounter = -1;
  }
  void TearDown() override {
    BLSectionIdCounter = -1;
    ModelDbTest::TearDown();
  }
};

TEST_F(DbiModelRefSections, SectionCountAndNameByReference) {
  const int kinds[2] = {3, 3}, fields[2] = {0, 0};
  const float reals[2] = {1, 2};
  int id = 0;
  ASSERT_EQ(BLCreateStdBeamSection("BAR", "flat_bar", 2, kinds, reals, fields, &id), 0);
  int count = 0, direct = 0;
  EXPECT_EQ(DBI_GET_BEAM_SECTION(&id, &count), DbiGetBeamSection(id, &direct));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(direct, 2);
  char name[12];
  EXPECT_EQ(DBI_GET_BEAM_SECTION_NAME(&id, name, 12), 0);
  EXPECT_EQ(std::string(name, 12), "flat_bar    ");
  char shortName[4];
  EXPECT_EQ(DBI_GET_BEAM_SECTION_NAME(&id, shortName, 4), 0);
  EXPECT_EQ(std::string(shortName, 4), "flat");
}

}  // namespace dbimodelreftest
