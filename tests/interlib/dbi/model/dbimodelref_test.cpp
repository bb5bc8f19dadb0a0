// The model interface's by-reference entries give what its routines give.
#include "interlib/dbi/model/dbimodelref.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/fa/beamsect/dbbeamsect.h"
#include "db/fem/elem/dbelem.h"
#include "elementprops/beams/BLDbBeamSect.h"
#include "interlib/dbi/model/dbimodelutil.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/pref/dbmodeltest.h"
#include "utilities/message/message.h"

namespace dbimodelreftest {

using DbiModelRefNodes = femtest::FemSession;

// The entries take their inputs by address too, the group number and count included. The quads
// 5-2-1-4 and 2-3-6-5 share nodes 2 and 5, so eight corners give six nodes, each listed once in
// ascending order. The count has to be fetched first, because it sizes the array that the copy
// call fills.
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

// BLSectionIdCounter is a global that outlives the test database. Resetting it on both sides keeps
// ids numbered for one test's sections from carrying over into the next.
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
  // The entry must return the same status as the direct routine, and the two counts are checked
  // separately below.
  EXPECT_EQ(DBI_GET_BEAM_SECTION(&id, &count), DbiGetBeamSection(id, &direct));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(direct, 2);
  char name[12];
  EXPECT_EQ(DBI_GET_BEAM_SECTION_NAME(&id, name, 12), 0);
  // The name is padded with blanks to the given length: 8 characters and 4 blanks fill 12. It is
  // compared by length because no terminator is promised.
  EXPECT_EQ(std::string(name, 12), "flat_bar    ");
  char shortName[4];
  EXPECT_EQ(DBI_GET_BEAM_SECTION_NAME(&id, shortName, 4), 0);
  // A buffer shorter than the name receives its first characters, with no error status.
  EXPECT_EQ(std::string(shortName, 4), "flat");
}

TEST_F(DbiModelRefSections, SectionValuesAndArbitraryCheckByReference) {
  // Slots: (type code, 4-byte value).
  std::vector<unsigned char> slots(8 * 3, 0);
  // Each slot takes 8 bytes, the code at offset 0 and the value at offset 4. Copying bytes avoids
  // alignment trouble in the char buffer.
  auto put = [&](int k, int type, float value) {
    std::memcpy(&slots[8 * k], &type, 4);
    std::memcpy(&slots[8 * k + 4], &value, 4);
  };
  put(0, 3, 1.5f);
  put(1, 1, 2.5f);
  put(2, 3, 3.5f);
  int id = 0;
  ASSERT_EQ(BLBeamSectionCreate("ARBITRARY", "arb", 3, 8, slots.data(), &id), 0);
  const int capacity = 4;
  float v3[4], other[4];
  ASSERT_EQ(DBI_GET_BEAM_SECTION_RECORD(&id, &capacity, v3, other), 0);
  // Values of code 3 go to the first array and the value of code 1 to the second. Each keeps its
  // slot number and leaves 0 at that place in the other array; the fourth place, past the last
  // slot, is 0 in both.
  EXPECT_EQ(std::vector<float>(v3, v3 + 4), (std::vector<float>{1.5f, 0, 3.5f, 0}));
  EXPECT_EQ(std::vector<float>(other, other + 4), (std::vector<float>{0, 2.5f, 0, 0}));
  const int missing = id + 100;
  float d3[4], dOther[4];
  EXPECT_EQ(DBI_GET_BEAM_SECTION_RECORD(&missing, &capacity, v3, other),
            DbiGetBeamSectionValues(missing, capacity, d3, dOther));
  // Equal statuses could both be 0, so this line also demands that a missing section fails.
  EXPECT_NE(DBI_GET_BEAM_SECTION_RECORD(&missing, &capacity, v3, other), 0);
  const int zero = 0;
  EXPECT_EQ(DBI_CHECK_ARBITRARY_SECTION(&id, &zero), DbiCheckArbitraryBeam(id, 0));
  EXPECT_EQ(DBI_CHECK_ARBITRARY_SECTION(&id, &zero), 0);
  EXPECT_EQ(DBI_CHECK_ARBITRARY_SECTION(&missing, &zero), DbiCheckArbitraryBeam(missing, 0));
}

int refFormCount = 0;
// Takes the place of the form display and counts the messages that reach it.
int refRecordForm(int, int, const char*, const char*, int, const int*, int) {
  ++refFormCount;
  return 0;
}

TEST(DbiModelRefReport, BothShimsPostAsTheReportDoes) {
  UiFormHook previous = UiSetFormHook(refRecordForm);
  const int ints[1] = {0};
  const int systemError = 2, interrupted = 13000095;
  refFormCount = 0;
  // A flag of 0 suppresses the message even for a real error status, and the next call shows that
  // status 13000095 is suppressed with the flag on. Both still return 0.
  EXPECT_EQ(dbi_report_call_status(0, "DB_GET_NODES", "LBC_FEM_LOCS", &systemError, ints), 0);
  EXPECT_EQ(DbiReportCallStatusC(1, "DB_GET_NODES", "LBC_FEM_LOCS", &interrupted, ints), 0);
  EXPECT_EQ(refFormCount, 0);
  EXPECT_EQ(dbi_report_call_status(1, "DB_GET_NODES", "", &systemError, ints), 0);
  EXPECT_EQ(refFormCount, 1);
  EXPECT_EQ(DbiReportCallStatusC(1, "", "LBC_FEM_LOCS", &systemError, ints), 0);
  EXPECT_EQ(refFormCount, 2);
  // The hook is global, so it is put back; otherwise messages of later tests would land in this
  // counter.
  UiSetFormHook(previous);
}

}  // namespace dbimodelreftest
