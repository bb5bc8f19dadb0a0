/*
 * Covers the region exceptions and messages: the arguments they carry, their trace output and the
 * type of form they are shown with. An exception keeps its arguments in a RegnMessage beside the
 * base message, and display on any of them goes through the former. Messages about a region start
 * from an owner pair, which names either the region itself or the load that owns it; the latter
 * needs the database, so those tests use a fixture with a session. The incongruent-geometry
 * messages also remember whether one was shown before, so the order of the display calls matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "regions/util/RegnException.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/regions/util/apptest_forms.h"

namespace {

// Stands in for a real region by returning three fixed values, so that messages can be built
// without creating a region in the database.
class RegnFakeRegion : public RegnRegionInfo {
 public:
  RegnFakeRegion(int lbcId, const char* name, int target) : lbcId_(lbcId), name_(name), target_(target) {}
  int getLbcId() const override { return lbcId_; }
  const char* getName() const override { return name_; }
  int getTargetType() const override { return target_; }

 private:
  int lbcId_;
  // Kept as a bare pointer, not a copy: the text must outlive the object, which the string
  // literals used here do.
  const char* name_;
  int target_;
};

TEST(RegnExceptionFamily, ArrayTooSmallCarriesCodeAndArgumentsInOrder) {
  RegnArrayTooSmallExcept e("RegnFaceEvaluator::getElementFaces", 10, 12, 67001014);
  EXPECT_EQ(e.getStatus(), 67001014);
  EXPECT_EQ(e.isSilent(), 0);
  const RegnMessage& m = e.getArguments();
  EXPECT_EQ(m.getCode(), 67001014);
  ASSERT_EQ(m.getStringCount(), 1);
  EXPECT_EQ(m.getString(0), "RegnFaceEvaluator::getElementFaces");
  ASSERT_EQ(m.getIntegerCount(), 2);
  EXPECT_EQ(m.getInteger(0), 10);
  EXPECT_EQ(m.getInteger(1), 12);
  // The base message holds the code without the arguments.
  EXPECT_EQ(e.getMessage().getIntegerCount(), 0);
}

TEST(RegnExceptionFamily, SilentClassesCarryTheStatusAndShowNothing) {
  apptest::FormCapture forms;
  RegnNodeOnSurfExcept surf(3333);
  RegnNodeOnCurveExcept curve(-4);
  RegnLenAreaVolExcept lav(-5);
  // The casts give the braced list a single element type; three different derived pointer types
  // would not compile in a range-based for.
  for (const RegnException* e : {static_cast<const RegnException*>(&surf), static_cast<const RegnException*>(&curve),
                                 static_cast<const RegnException*>(&lav)}) {
    EXPECT_EQ(e->isSilent(), 1);
    EXPECT_EQ(e->getArguments().getCode(), 0);
    EXPECT_EQ(e->display(4, 26000000), 4);
  }
  EXPECT_EQ(surf.getStatus(), 3333);
  EXPECT_TRUE(forms.shown().empty());
}

TEST(RegnExceptionFamily, DisplayShowsTheArgumentMessage) {
  apptest::FormCapture forms;
  try {
    throw RegnArrayTooSmallExcept("RegnX", 10, 12, 67001014);
  } catch (const AppException& e) {
    e.display(4, 26000000);
    EXPECT_EQ(e.getStatus(), 67001014);
  }
  ASSERT_EQ(forms.shown().size(), 1u);
  EXPECT_NE(forms.shown()[0].text.find("RegnX: the array holds 10 entries, 12 are needed"), std::string::npos);
}

TEST(RegnExceptionFamily, ArgumentsOfTheOtherClasses) {
  struct Case {
    // Each derived exception is copied into its RegnException part here, so status, code and
    // arguments must all survive in that base.
    RegnException e;
    int code;
    std::vector<std::string> strings;
    std::vector<int> ints;
  };
  // Some of these constructors write to stderr, so the whole table is built under one capture. The
  // text looked up afterwards belongs to 14000298, the status given to RegnLpException, which is
  // stored as its integer argument while the exception's own status is 67001047.
  testing::internal::CaptureStderr();
  const Case cases[] = {
      {RegnMemAllocExcept(400, 67001003), 67001003, {}, {400}},
      {RegnUnassocNodesGeoExcept(4, 67001009), 67001009, {}, {4}},
      {RegnInvalidElemIdExcept(77, 67001011), 67001011, {}, {77}},
      {RegnDbCountExcept("DbA", "DbB", 67001015), 67001015, {"DbA", "DbB"}, {}},
      {RegnMemberParseExcept(67001016), 67001016, {}, {}},
      {RegnInvalidTargTypeExcept("Unknown", 67001030), 67001030, {"Unknown"}, {}},
      {RegnInvalidTargDimExcept("Edge", 3, 67001031), 67001031, {"Edge"}, {3}},
      {RegnInvalidLpTypeExcept(5, 6, 67001039), 67001039, {}, {5, 6}},
      {RegnNameTooLongExcept("n", 67001042), 67001042, {"n"}, {}},
      {RegnInvalidElementDimExcept(1, 67001049), 67001049, {}, {1}},
      {RegnBlankEntryInListExcept("a,,b", 67001052), 67001052, {"a,,b"}, {}},
      {RegnLpException(14000298, 67001047), 67001047, {}, {14000298}},
      {RegnIndexBoundsExcept(9, 4, 67001050), 67001050, {}, {}},
      {RegnAlreadyExistsExcept("r1", 0, 67001051), 67001051, {"r1"}, {}},
  };
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("The text is not a pick list."), std::string::npos) << err;  // the list-processor status's message
  for (const Case& c : cases) {
    const RegnMessage& m = c.e.getArguments();
    EXPECT_EQ(c.e.getStatus(), c.code);
    EXPECT_EQ(m.getCode(), c.code);
    // The code is streamed on failure to tell which row of the table is at fault.
    ASSERT_EQ(m.getStringCount(), static_cast<int>(c.strings.size())) << c.code;
    for (size_t i = 0; i < c.strings.size(); ++i) EXPECT_EQ(m.getString(static_cast<int>(i)), c.strings[i]);
    ASSERT_EQ(m.getIntegerCount(), static_cast<int>(c.ints.size())) << c.code;
    for (size_t i = 0; i < c.ints.size(); ++i) EXPECT_EQ(m.getInteger(static_cast<int>(i)), c.ints[i]);
  }
  // The index and the bound are read back through getters here, whereas the RegnIndexBoundsExcept
  // row above leaves both out of its arguments.
  RegnStrIndexBoundsExcept bounds(9, 4, 1);
  EXPECT_EQ(bounds.getIndex(), 9);
  EXPECT_EQ(bounds.getBound(), 4);
  // The second parameter is the silent flag: with 1 the message code becomes 0, while the row with
  // 0 above keeps its code and its name.
  RegnAlreadyExistsExcept quiet("r1", 1, 67001051);
  EXPECT_EQ(quiet.isSilent(), 1);
  EXPECT_EQ(quiet.getArguments().getCode(), 0);
}

TEST(RegnExceptionTrace, BadAllocLines) {
  testing::internal::CaptureStderr();
  RegnBadAllocExcept withFile("RegnIntList.cpp", 42, 67001002);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Bad memory allocation from RegnIntList.cpp at line 42.\n");
  testing::internal::CaptureStderr();
  RegnBadAllocExcept bare(nullptr, 0, 67001002);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Bad memory allocation.\n");
  EXPECT_EQ(bare.getArguments().getIntegerCount(), 0);
}

TEST(RegnExceptionTrace, DbExceptionWithAndWithoutItsCallSite) {
  testing::internal::CaptureStderr();
  // With no file and no function the call-site lines are left out, but something is still written.
  // The database status 13000213 becomes the integer argument, and the exception's own status is
  // the last parameter.
  RegnDbException bare(13000213, nullptr, 0, nullptr, 67001029);
  const std::string bareErr = testing::internal::GetCapturedStderr();
  EXPECT_EQ(bareErr.find("The database function"), std::string::npos);
  EXPECT_FALSE(bareErr.empty());
  ASSERT_EQ(bare.getArguments().getIntegerCount(), 1);
  EXPECT_EQ(bare.getArguments().getInteger(0), 13000213);
  EXPECT_EQ(bare.getStatus(), 67001029);

  testing::internal::CaptureStderr();
  RegnDbException placed(13000213, "RegnUtilities.cpp", 88, "DbFGetElemEtop", 67001029);
  const std::string err = testing::internal::GetCapturedStderr();
  // Searching backwards from position 0 can match nowhere but at the start, so this is a test for
  // a prefix: the call-site lines must come before the rest of the trace.
  EXPECT_EQ(err.rfind("The database function DbFGetElemEtop returned status 13000213.\n"
                      "The call was made from RegnUtilities.cpp at line 88.\n",
                      0),
            0u)
      << err;
  EXPECT_GT(err.size(), bareErr.size());
}

class RegnMessageDb : public lbctest::LbcDbTest {};

TEST_F(RegnMessageDb, OwnerPairOfNamedRegionAndOfLoad) {
  const int lbc = makeLbc("pressure_top");
  RegnMessage named;
  // The load id decides the pair. With 0 it is "Region" and the region's own name; otherwise it is
  // "Load/BC" and the name of the load, so "ignored" must not appear below. An id without a load
  // still gives the pair, with asterisks as the name.
  named.addOwnerPair(RegnFakeRegion(0, "my_region", 124));
  ASSERT_EQ(named.getStringCount(), 2);
  EXPECT_EQ(named.getString(0), "Region");
  EXPECT_EQ(named.getString(1), "my_region");
  RegnMessage owned;
  owned.addOwnerPair(RegnFakeRegion(lbc, "ignored", 124));
  EXPECT_EQ(owned.getString(0), "Load/BC");
  EXPECT_EQ(owned.getString(1), "pressure_top");
  RegnMessage missing;
  missing.addOwnerPair(RegnFakeRegion(lbc + 100, "ignored", 124));
  EXPECT_EQ(missing.getString(0), "Load/BC");
  EXPECT_EQ(missing.getString(1), "******");
  RegnInvalidFemTypeExcept fem(RegnFakeRegion(0, "r", 99), 67001012);
  // The target type 99 of the region is taken over as the integer argument.
  EXPECT_EQ(fem.getArguments().getInteger(0), 99);
  EXPECT_EQ(fem.getArguments().getString(1), "r");
  RegnArrayTooSmallLbcExcept lbcArray("R", 1, 2, lbc, 67001014);
  EXPECT_EQ(lbcArray.getArguments().getString(1), "pressure_top");
}

TEST_F(RegnMessageDb, IncongruentGeometryShownFirstWithType3ThenType2) {
  apptest::FormCapture forms;
  RegnFakeRegion region(0, "r", 153);
  RegnIncongSolidSurfMsg first(region, 7, 2, 5, 0.005f, 67001006);
  EXPECT_EQ(first.getString(2), "Solid");
  EXPECT_EQ(first.getString(3), "Surface");
  EXPECT_EQ(first.getInteger(0), 7);
  EXPECT_FLOAT_EQ(first.getReal(0), 0.005f);
  // Type 0 leaves the choice to the message: 3 the first time, 2 afterwards. The second message is
  // of another class and still gets 2, so both classes share the memory of what was shown. The
  // explicit 1 in the last call overrides this.
  first.display(0, REGN_APPL_CODE);
  RegnIncongSurfCurveMsg second(region, 3, 1, 0, 0.005f, 67001006);
  EXPECT_EQ(second.getString(3), "Curve");
  second.display(0, REGN_APPL_CODE);
  second.display(1, REGN_APPL_CODE);  // a given type is used as it is
  ASSERT_EQ(forms.shown().size(), 3u);
  EXPECT_EQ(forms.shown()[0].style, 3);
  EXPECT_EQ(forms.shown()[1].style, 2);
  EXPECT_EQ(forms.shown()[2].style, 1);
}

TEST_F(RegnMessageDb, AnotherDatabaseStartsAgainWithType3) {
  apptest::FormCapture forms;
  RegnIncongSolidSurfMsg msg(RegnFakeRegion(0, "r", 153), 7, 2, 5, 0.005f, 67001006);
  // If the previous test ran in the same process, such a message has already been shown there.
  // Style 3 is expected again because the fixture sets up its database anew, so the memory must
  // not carry over from one database to the next.
  msg.display(0, REGN_APPL_CODE);
  ASSERT_EQ(forms.shown().size(), 1u);
  EXPECT_EQ(forms.shown()[0].style, 3);
}

TEST_F(RegnMessageDb, FaceByProximitySettingsFromPreferencesOrDefaults) {
  // Nothing in this test sets a preference, so the reals 20 and 30 are the values the message
  // finds or assumes by itself; the constructor is given neither.
  RegnFaceByProximityMsg msg(RegnFakeRegion(0, "faces", 153), 4, 67001007);
  ASSERT_EQ(msg.getRealCount(), 2);
  EXPECT_FLOAT_EQ(msg.getReal(0), 20.0f);
  EXPECT_FLOAT_EQ(msg.getReal(1), 30.0f);
  EXPECT_EQ(msg.getString(1), "faces");
  EXPECT_EQ(msg.getInteger(0), 4);
}

}  // namespace
