/*
 * Checks the load and boundary condition exceptions: which arguments each constructor stores, what
 * it writes to stderr, and how its message is shown. The arguments sit in a separate LbcMessage
 * reached through getArguments, while the base message stays without them. Classes that take a
 * load id look up the load's name, so their tests run on a database fixture that creates a load
 * first. The vectors-off message depends on state that lasts for the whole process, which is why
 * part of its test runs in a child process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "regions/util/LbcException.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/regions/util/apptest_forms.h"

namespace {

TEST(LbcExceptionFamily, ArgumentsOfTheClassesWithoutLookups) {
  struct Case {
    // Held by value, so each row copies just the LbcException part of the derived object. The
    // checks below therefore rest on state kept in that base, not on anything a derived class
    // adds.
    LbcException e;
    int code;
    std::vector<std::string> strings;
    std::vector<int> ints;
  };
  const Case cases[] = {
      {LbcIdNotFoundExcept(42, 26006021), 26006021, {}, {42}},
      {LbcInvalidRegionTypeExcept("a", "b", 26006030), 26006030, {"a", "b"}, {}},
      {LbcRegionNotEvaluatableExcept("x", "y", 26006031), 26006031, {"x", "y"}, {}},
      {LbcRegionTargetsDifferExcept("t", 26006032), 26006032, {"t"}, {}},
      {LbcInvalidAppRegnTypesExcept("p", "q", 26006033), 26006033, {"p", "q"}, {}},
      {LbcInvalidAppRegnTypeExcept("r", 26006034), 26006034, {"r"}, {}},
      {LbcMultAppRegionsExcept("m", 26006035), 26006035, {"m"}, {}},
      {LbcMultPhysPropRegionsExcept(26006036), 26006036, {}, {}},
      {LbcDupRegionNameExcept("d", 26006037), 26006037, {"d"}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.e.getStatus(), c.code);
    EXPECT_EQ(c.e.isSilent(), 0);
    const LbcMessage& m = c.e.getArguments();
    EXPECT_EQ(m.getCode(), c.code);
    ASSERT_EQ(m.getStringCount(), static_cast<int>(c.strings.size()));
    for (size_t i = 0; i < c.strings.size(); ++i) EXPECT_EQ(m.getString(static_cast<int>(i)), c.strings[i]);
    ASSERT_EQ(m.getIntegerCount(), static_cast<int>(c.ints.size()));
    for (size_t i = 0; i < c.ints.size(); ++i) EXPECT_EQ(m.getInteger(static_cast<int>(i)), c.ints[i]);
    // The base message must hold no strings and no integers, even in rows whose own message has
    // some.
    EXPECT_EQ(c.e.getMessage().getStringCount() + c.e.getMessage().getIntegerCount(), 0);
  }
}

TEST(LbcExceptionFamily, SilentExceptionShowsNothing) {
  apptest::FormCapture forms;
  LbcException quiet(26006004, 1);
  EXPECT_EQ(quiet.getArguments().getCode(), 0);
  EXPECT_EQ(quiet.display(4, 26000000), 4);
  EXPECT_TRUE(forms.shown().empty());
  LbcException loud(26006004, 0);
  EXPECT_EQ(loud.getArguments().getCode(), 26006004);
}

TEST(LbcExceptionTrace, DatabaseAndMemoryLines) {
  testing::internal::CaptureStderr();
  LbcDbException db(13000007, "LbcUtilities.cpp", 40, "DbGetLbc");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "The database function DbGetLbc returned status 13000007.\n"
            "The call was made from LbcUtilities.cpp at line 40.\n");
  EXPECT_EQ(db.getStatus(), 13000007);
  EXPECT_EQ(db.getArguments().getCode(), 13000007);
  testing::internal::CaptureStderr();
  // A null file name suppresses both trace lines, even though the function name is given.
  LbcDbException quietDb(13000007, nullptr, 0, "DbGetLbc");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  LbcMemAllocExcept mem("LbcUtilities.cpp", 7, 26006004);
  // Without a file name the memory exception still writes a short line, unlike the database
  // exception above. Both objects are built under one capture, so the lines must appear in
  // construction order.
  LbcMemAllocExcept bare(nullptr, 0, 26006004);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Bad memory allocation from LbcUtilities.cpp at line 7.\nBad memory allocation.\n");
}

TEST(LbcFaVectorsOff, FirstShownWithType3ThenType1) {
  // The first of a process: in a process of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threadsafe style runs the statement in a freshly started process, where no such message
  // has been shown yet. The child reports through its exit code: 0 if the styles were 3, 1, 1. The
  // first is style 3 although display was given type 1, and a second object gets style 1 although
  // it was given 3, so the state is shared between objects.
  EXPECT_EXIT(
      {
        apptest::FormCapture forms;
        LbcFaVectorsOffMsg first(67001014);
        LbcFaVectorsOffMsg second(67001014);
        first.display(1, 67000000);
        second.display(3, 67000000);
        first.display(0, 0);
        const std::vector<apptest::ShownForm>& shown = forms.shown();
        std::exit(shown.size() == 3 && shown[0].style == 3 && shown[1].style == 1 && shown[2].style == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // Once one has been shown, each later one is type 1, whatever type it is given.
  {
    // Makes sure one message has been shown in this process too, even if the test runs alone. The
    // block ends before the next capture starts, so the hooks are restored in order and the list
    // is cleared again.
    apptest::FormCapture quiet;
    LbcFaVectorsOffMsg(67001014).display(1, 67000000);
  }
  apptest::FormCapture forms;
  LbcFaVectorsOffMsg later(67001014);
  later.display(3, 67000000);
  later.display(0, 0);
  ASSERT_EQ(forms.shown().size(), 2u);
  EXPECT_EQ(forms.shown()[0].style, 1);
  EXPECT_EQ(forms.shown()[1].style, 1);
}

class LbcExceptionDb : public lbctest::LbcDbTest {};

TEST_F(LbcExceptionDb, LoadNamesAndTheirFallback) {
  const int lbc = makeLbc("edge_pressure");
  LbcInvalidAppRegionIdExcept known(lbc, 3, 26002146);
  EXPECT_EQ(known.getArguments().getInteger(0), 3);
  EXPECT_EQ(known.getArguments().getString(0), "edge_pressure");
  // No load has this id, so the name falls back to six asterisks instead of the constructor
  // failing.
  LbcInvalidAppRegionIdExcept missing(lbc + 50, 3, 26002146);
  EXPECT_EQ(missing.getArguments().getString(0), "******");
  LbcInvalidFemTypeExcept fem(lbc, 5, 6, 26006025);
  EXPECT_EQ(fem.getArguments().getInteger(1), 6);
  EXPECT_EQ(fem.getArguments().getString(0), "edge_pressure");
  // The routine name comes before the looked-up load name in the strings, and the two sizes keep
  // their order in the integers.
  LbcArraySizeTooSmallExcept small("LbcX", 1, 2, lbc, 26006040);
  EXPECT_EQ(small.getArguments().getString(0), "LbcX");
  EXPECT_EQ(small.getArguments().getString(1), "edge_pressure");
  EXPECT_EQ(small.getArguments().getInteger(1), 2);
  LbcInvalidPsetTypeExcept pset(999, "text", 26006041);
  EXPECT_EQ(pset.getArguments().getString(0), "******");
  EXPECT_EQ(pset.getArguments().getString(1), "text");
  LbcUnknownRegionTypeExcept unknown(lbc, 26006022);
  EXPECT_EQ(unknown.getArguments().getString(0), "edge_pressure");
  // The name is stored as an argument, yet the formatted text for this code is expected not to
  // contain it.
  EXPECT_EQ(unknown.toString(1, 26000000).find("edge_pressure"), std::string::npos);
}

}  // namespace
