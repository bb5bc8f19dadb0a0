/*
 * Checks the region helpers for database statuses, allocation, target types, names and name lists,
 * then those that read the model. Expected failures are compared as numbers through
 * regnThrownStatus, which turns a thrown RegnException into its status. The plain tests need no
 * session. The fixture tests run on a small mesh that SetUp builds, so their expected dimensions
 * rest on element 1 having four nodes and element 2 being a two-node bar.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/pref/dbpref.h"
#include "regions/util/RegnException.h"
#include "regions/util/RegnUtilities.h"
#include "tests/db/fem/node/femtest.h"

namespace {

// Runs f and answers the status of the region exception it throws (0: none).
template <class F>
int regnThrownStatus(F&& f) {
  try {
    f();
  } catch (const RegnException& e) {
    return e.getStatus();
  }
  // Reached only when f returns normally. An exception outside the RegnException family leaves
  // this helper and fails the calling test.
  return 0;
}

TEST(RegnStatusChecks, PassingStatusesOfEachVariant) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(regnThrownStatus([] { RegnCheckDbStatus(0, "f", "file", 1); }), 0);
  EXPECT_EQ(regnThrownStatus([] { RegnCheckDbStatusNoRecord(13000213, "f", "file", 1); }), 0);
  // Each lenient variant forgives one status: NoRecord accepts 13000213 and EndOfWalk accepts
  // 13000117. Swapping the two, or using the plain check, gives 67001029.
  EXPECT_EQ(regnThrownStatus([] { RegnCheckDbStatus(13000213, "f", "file", 1); }), 67001029);
  EXPECT_EQ(regnThrownStatus([] { RegnCheckDbStatusEndOfWalk(13000117, "f", "file", 1); }), 0);
  EXPECT_EQ(regnThrownStatus([] { RegnCheckDbStatusEndOfWalk(13000213, "f", "file", 1); }), 67001029);
  EXPECT_EQ(regnThrownStatus([] { RegnCheckDbStatusNoRecord(13000117, "f", "file", 1); }), 67001029);
  // Ends the first capture, because gtest allows one stderr capture at a time and the try block
  // starts another.
  testing::internal::GetCapturedStderr();
  try {
    testing::internal::CaptureStderr();
    RegnCheckDbStatus(13000007, "DbGetRegion", "RegnX.cpp", 5);
  } catch (const RegnDbException& e) {
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("The database function DbGetRegion returned status 13000007."), std::string::npos);
    // The database's own status travels as integer argument 0; the region status alone would not
    // tell which database error occurred.
    EXPECT_EQ(e.getArguments().getInteger(0), 13000007);
  }
}

TEST(RegnAllocation, NullForEmptyRequestsAndTablesOfEmptyStrings) {
  // A zero or negative size is answered with null, not an exception; for a table, either dimension
  // being zero is enough.
  EXPECT_EQ(RegnAllocIntArray(0, 1), nullptr);
  EXPECT_EQ(RegnAllocString(-1), nullptr);
  EXPECT_EQ(RegnAllocStringTable(0, 5), nullptr);
  EXPECT_EQ(RegnAllocStringTable(3, 0), nullptr);
  int* ints = RegnAllocIntArray(5, 1);
  ASSERT_NE(ints, nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ints[i], 0);
  // The pointer is passed by address so that the call can reset it to null, which makes the
  // repeated call below harmless.
  RegnFreeArray(&ints);
  EXPECT_EQ(ints, nullptr);
  RegnFreeArray(&ints);  // a null pointer is left alone
  char* text = RegnAllocString(8);
  EXPECT_STREQ(text, "");
  RegnFreeArray(&text);
  char** table = RegnAllocStringTable(3, 33);
  ASSERT_NE(table, nullptr);
  // The strings sit in one block at a stride of the string size: two steps of 33 characters make
  // 66.
  EXPECT_EQ(table[2] - table[0], 66);
  EXPECT_STREQ(table[1], "");
  RegnFreeStringTable(&table);
  EXPECT_EQ(table, nullptr);
}

TEST(RegnTargetTypes, NamesCodesAndDimensions) {
  EXPECT_EQ(RegnTargetCodeFromName("Element"), 124);
  EXPECT_EQ(RegnTargetCodeFromName("Node"), 123);
  EXPECT_EQ(RegnTargetCodeFromName("Edge"), 126);
  EXPECT_EQ(RegnTargetCodeFromName("Face"), 144);
  // The look-up is case-sensitive: "Face" is 144, but "face" is unknown.
  EXPECT_EQ(regnThrownStatus([] { RegnTargetCodeFromName("face"); }), 67001030);
  char buffer[33];
  EXPECT_STREQ(RegnTargetCodeName(126, buffer), "Edge");
  EXPECT_EQ(regnThrownStatus([] {
              char b[33];
              RegnTargetCodeName(153, b);
            }),
            67001041);
  struct Case {
    int code, dim, status;
  };
  // The rows sit at the edges of what each type accepts: 123 passes at 0 and fails at 1, 124 fails
  // at 4, 126 fails at 3, and 144 needs 3 where 2 fails. An unknown code such as 153 has its own
  // status, whatever the dimension.
  const Case cases[] = {{123, 0, 0}, {123, 1, 67001031}, {124, 0, 0}, {124, 3, 0},        {124, 4, 67001031},
                        {126, 2, 0}, {126, 3, 67001031}, {144, 3, 0}, {144, 2, 67001031}, {153, 2, 67001041}};
  for (const Case& c : cases)
    EXPECT_EQ(regnThrownStatus([&] { RegnCheckTargetDim(c.code, c.dim); }), c.status) << c.code << " " << c.dim;
}

TEST(RegnNames, TrimAndCharacterChecks) {
  // A writable array, not a literal, because trimming happens in place; the blank between the
  // words stays.
  char text[] = "  two words  ";
  RegnTrimBlanks(text);
  EXPECT_STREQ(text, "two words");
  char blanks[] = "    ";
  RegnTrimBlanks(blanks);
  EXPECT_STREQ(blanks, "");
  EXPECT_EQ(RegnCheckNameChars("a\tb"), 2);
  EXPECT_EQ(RegnCheckNameChars("a#b"), 3);
  // The blank after the # does not change the answer of 3.
  EXPECT_EQ(RegnCheckNameChars("a#b c"), 3);
  EXPECT_EQ(RegnCheckNameChars(""), 4);
  EXPECT_EQ(RegnCheckNameChars(std::string(32, 'a').c_str()), 1);
  EXPECT_EQ(RegnCheckNameChars("ok_name-1.2"), 0);
}

TEST(RegnNames, VerifyName) {
  EXPECT_EQ(RegnVerifyName("  top face  "), "top_face");
  // 31 characters is the longest accepted name; one more is refused.
  EXPECT_EQ(RegnVerifyName(std::string(31, 'n').c_str()), std::string(31, 'n'));
  EXPECT_EQ(regnThrownStatus([] { RegnVerifyName(std::string(32, 'n').c_str()); }), 67001042);
  EXPECT_EQ(regnThrownStatus([] { RegnVerifyName("a/b"); }), 67001045);
  EXPECT_EQ(regnThrownStatus([] { RegnVerifyName("   "); }), 67001021);
  EXPECT_EQ(regnThrownStatus([] { RegnVerifyName(nullptr); }), 67001021);
  EXPECT_EQ(regnThrownStatus([] { RegnVerifyName("a\tb"); }), 67001045);
}

TEST(RegnNames, SplitNameList) {
  int count = -1;
  char** names = RegnSplitNameList(" a , b,c ", &count);
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(names[0], "a");
  EXPECT_STREQ(names[1], "b");
  EXPECT_STREQ(names[2], "c");
  RegnFreeStringTable(&names);
  // Blank or null text is an empty list, giving null and a count of 0, whereas an empty field
  // beside a comma is an error.
  EXPECT_EQ(RegnSplitNameList("   ", &count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(RegnSplitNameList(nullptr, &count), nullptr);
  for (const char* bad : {"a,,b", "a,b,", ",a", "a, ,b"}) {
    // Starting from 7 shows that the count is set to 0 even when the call throws.
    count = 7;
    EXPECT_EQ(regnThrownStatus([&] { RegnSplitNameList(bad, &count); }), 67001052) << bad;
    EXPECT_EQ(count, 0);
  }
  const std::string longField = "a," + std::string(32, 'x');
  EXPECT_EQ(regnThrownStatus([&] { RegnSplitNameList(longField.c_str(), &count); }), 67001042);
}

TEST(RegnElementItems, CountAndCopyElementIds) {
  const int types[] = {123, 124, 3, 124, 124};
  const int ids[] = {1, 10, 2, 11, 12};
  EXPECT_EQ(RegnCountElementItems(5, types), 3);
  // Room for two of the three matching ids: 10 and 11 are copied in item order and 12 is left out.
  int out[2] = {0, 0};
  RegnGetElementIds(5, types, ids, 2, out);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], 11);
}

class RegnUtilitiesDb : public femtest::FemSession {
 protected:
  void SetUp() override {
    // The order matters: the session comes first, then the bar topology, then the nodes, and last
    // the elements that refer to them.
    femtest::FemSession::SetUp();
    const int barEdges[] = {1, 2};
    ASSERT_EQ(DbFCreateElemTopology(2, "BAR2", 1, 1, 2, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2, 2, barEdges, nullptr, nullptr,
                                    nullptr, nullptr),
              0);
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    makeElems(4, {1}, {1, 2, 5, 4}, 4);
    makeElems(2, {2}, {5, 6}, 2);
  }
  // Creates one element per id, all of the same topology. The nodes are one flat list with
  // maxNodes entries per element, so two four-node elements would need eight.
  static void makeElems(int topology, std::vector<int> ids, std::vector<int> nodes, int maxNodes) {
    const int n = static_cast<int>(ids.size());
    std::vector<int> tops(n, topology), zeros(n, 0);
    int conflict = 0;
    ASSERT_EQ(
        DbFCreateElems(n, maxNodes, tops.data(), zeros.data(), zeros.data(), nodes.data(), 0, ids.data(), &conflict),
        0);
  }
};

TEST_F(RegnUtilitiesDb, ModelToleranceFromPreferenceOrDefault) {
  EXPECT_FLOAT_EQ(RegnGetModelTolerance(), 0.005f);
  // Once preference 303 holds a value, it replaces the default of 0.005.
  ASSERT_EQ(DbFAddPref(303, DB_PREF_REAL, 0, 0, 0.25f, ""), 0);
  DbFGetPref(0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FLOAT_EQ(RegnGetModelTolerance(), 0.25f);
}

TEST_F(RegnUtilitiesDb, ElementDimensionOfItemTypes) {
  EXPECT_EQ(RegnElemDimFromGeoType(0, 4), 3);
  EXPECT_EQ(RegnElemDimFromGeoType(0, 123), -1);
  EXPECT_EQ(RegnElemDimFromGeoType(0, 149), 1);
  EXPECT_EQ(RegnElemDimFromGeoType(0, 146), 2);
  EXPECT_EQ(RegnElemDimFromGeoType(0, 157), 0);
  // Type 124 says nothing about dimension by itself, so the element is looked up: 1 is a surface,
  // 2 a bar. The calls above pass id 0 because the type alone decides.
  EXPECT_EQ(RegnElemDimFromGeoType(1, 124), 2);
  EXPECT_EQ(RegnElemDimFromGeoType(2, 124), 1);
}

TEST_F(RegnUtilitiesDb, ElementTopologiesOfARegion) {
  const int types[] = {124, 124, 3};
  const int ids[] = {1, 2, 5};
  EXPECT_EQ(regnThrownStatus([&] { RegnCheckElementTopologies("Node", 2, 3, types, ids); }), 0);
  // A count of 1 stops before the bar, so only the four-node element is checked and the region
  // passes.
  EXPECT_EQ(regnThrownStatus([&] { RegnCheckElementTopologies("Element", 2, 1, types, ids); }), 0);
  try {
    RegnCheckElementTopologies("Element", 2, 3, types, ids);
    // Without this, a call that throws nothing would pass unnoticed.
    ADD_FAILURE() << "a beam in a two-dimensional element region passed";
  } catch (const RegnInvalidElementDimExcept& e) {
    EXPECT_EQ(e.getStatus(), 67001049);
    EXPECT_EQ(e.getArguments().getInteger(0), 1);
  }
  // Element 99 is not in the mesh, which is reported with a different status from a wrong
  // dimension.
  const int missing[] = {1, 99, 5};
  EXPECT_EQ(regnThrownStatus([&] { RegnCheckElementTopologies("Element", 2, 3, types, missing); }), 67001048);
}

}  // namespace
