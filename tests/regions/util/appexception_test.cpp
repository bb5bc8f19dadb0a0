/*
 * Exercises the message and exception base classes, from storing arguments to what the user ends
 * up seeing. Arguments go into an AppMessage, which renders itself as a form, a string or standard
 * output; an exception carries a status, a silent flag and such a message; AppRunCatching turns
 * whatever a callable throws into a status. Tests that may show a form create a FormCapture first,
 * because its constructor installs the hook and clears the list of forms shared by all captures.
 * Trace lines are checked by capturing stderr around the constructors.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "regions/util/AppException.h"
#include "tests/regions/util/apptest_forms.h"

namespace {

// Integers, strings and reals are counted and indexed separately, so "second" is string 1 although
// a real was added before it. Of the 25 integers the first 20 stay: index 19 holds 20, and 21 to
// 25 are dropped without an error.
TEST(AppMessageArgs, KeepsTwentyOfEachKindInOrder) {
  AppMessage m(67001014);
  for (int i = 0; i < 25; ++i) m.addInteger(i + 1);
  m.addString("first");
  m.addReal(2.5f);
  m.addString("second");
  EXPECT_EQ(m.getIntegerCount(), 20);
  EXPECT_EQ(m.getInteger(0), 1);
  EXPECT_EQ(m.getInteger(19), 20);
  EXPECT_EQ(m.getStringCount(), 2);
  EXPECT_EQ(m.getString(1), "second");
  EXPECT_EQ(m.getRealCount(), 1);
  EXPECT_FLOAT_EQ(m.getReal(0), 2.5f);
}

TEST(AppMessageArgs, CopyIsDeepAndIndependent) {
  AppMessage m(123);
  m.addString("a");
  m.addString("b");
  m.addString("c");
  m.addInteger(4);
  m.addInteger(5);
  m.addReal(6.0f);
  AppMessage copy(m);
  EXPECT_EQ(copy.getCode(), 123);
  EXPECT_EQ(copy.getStringCount(), 3);
  EXPECT_EQ(copy.getInteger(1), 5);
  EXPECT_FLOAT_EQ(copy.getReal(0), 6.0f);
  AppMessage assigned;
  assigned = m;
  assigned.addString("d");
  EXPECT_EQ(m.getStringCount(), 3);
  EXPECT_EQ(assigned.getStringCount(), 4);
  const AppMessage& same = assigned;
  assigned = same;  // self-assignment keeps everything
  EXPECT_EQ(assigned.getString(3), "d");
}

TEST(AppMessageShow, CodeZeroIsInert) {
  apptest::FormCapture forms;
  AppMessage m;
  m.addString("ignored");
  // With code 0 the type passed in comes back unchanged, here 4, which a caller can tell apart
  // from the 1 expected when a form was answered.
  EXPECT_EQ(m.display(4, 26000000), 4);
  testing::internal::CaptureStdout();
  EXPECT_EQ(m.toText(4, 26000000, 0), 4);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(m.toString(4, 26000000), "");
  EXPECT_TRUE(forms.shown().empty());
}

TEST(AppMessageShow, DisplayShowsTheCodeWithItsArguments) {
  apptest::FormCapture forms;
  AppMessage m(67001014);
  m.addString("RegnX");
  m.addInteger(10);
  m.addInteger(12);
  // The capturing hook answers 0 for the first button, and display is expected to report that as
  // 1.
  EXPECT_EQ(m.display(4, 26000000), 1);  // answer of the first button
  ASSERT_EQ(forms.shown().size(), 1u);
  EXPECT_EQ(forms.shown()[0].code, 67001014);
  EXPECT_NE(forms.shown()[0].text.find("RegnX: the array holds 10 entries, 12 are needed"), std::string::npos)
      << forms.shown()[0].text;
}

TEST(AppMessageShow, ToStringAndToTextFormatTheMessage) {
  AppMessage m(67001014);
  m.addString("boom");
  const std::string s = m.toString(1, 26000000);
  EXPECT_NE(s.find("boom"), std::string::npos) << s;
  EXPECT_LE(s.size(), 256u);
  testing::internal::CaptureStdout();
  EXPECT_EQ(m.toText(1, 26000000, 0), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("boom"), std::string::npos) << out;
}

TEST(AppMessageShow, ToStringOfAnErrorTypeHasItsHeaderLineFirst) {
  AppMessage m(67001014);
  m.addString("boom");
  const std::string s = m.toString(4, 67000000);
  // Searching for the argument from the newline onwards proves that it stands after the header
  // line, not in it.
  const size_t nl = s.find('\n');
  ASSERT_NE(nl, std::string::npos) << s;
  EXPECT_NE(s.find("boom", nl), std::string::npos) << s;
}

TEST(AppMessageShow, ToStringIsCutAt256Characters) {
  AppMessage m(67001014);
  // 600 characters exceed the limit whatever fixed text surrounds them, so the result must be
  // exactly 256 long.
  m.addString(std::string(600, 'x'));
  EXPECT_EQ(m.toString(1, 26000000).size(), 256u);
}

TEST(AppExceptionBasics, StatusSilentFlagAndMessageCode) {
  apptest::FormCapture forms;
  AppException loud(67001014, 0);
  EXPECT_EQ(loud.getStatus(), 67001014);
  EXPECT_EQ(loud.isSilent(), 0);
  EXPECT_EQ(loud.getMessage().getCode(), 67001014);
  // A silent exception gives its message code 0 instead of the status, and that is what makes
  // display and toString inert.
  AppException quiet(-4, 1);
  EXPECT_EQ(quiet.getMessage().getCode(), 0);
  EXPECT_EQ(quiet.display(4, 26000000), 4);
  EXPECT_EQ(quiet.toString(4, 26000000), "");
  EXPECT_TRUE(forms.shown().empty());
  AppException def;
  EXPECT_EQ(def.isSilent(), 1);
  EXPECT_EQ(def.getStatus(), 0);
  EXPECT_EQ(loud.display(4, 26000000), 1);
  EXPECT_EQ(forms.shown().size(), 1u);
}

TEST(AppStdExceptionTrace, NullRoutineWritesNothing) {
  // The trace is written during construction, so the capture has to start before the object
  // exists.
  testing::internal::CaptureStderr();
  AppStdException e(std::runtime_error("bad thing"), nullptr, 0, 16000003);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(e.getStatus(), 16000003);
  EXPECT_EQ(e.isSilent(), 0);
  EXPECT_EQ(e.getMessage().getCode(), 16000003);
  ASSERT_EQ(e.getMessage().getStringCount(), 1);
  EXPECT_EQ(e.getMessage().getString(0), "bad thing");
}

TEST(AppStdExceptionTrace, RoutineNameWritesOneLine) {
  testing::internal::CaptureStderr();
  AppStdException e(std::runtime_error("bad thing"), "RegnSomething", 12, 16000003);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "std::exception from RegnSomething at line 12 - bad thing\n");
  testing::internal::CaptureStderr();
  // The default constructor still writes a line, though without routine or text, and the object is
  // silent.
  AppStdException d;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "std::exception caught.\n");
  EXPECT_EQ(d.isSilent(), 1);
}

TEST(AppRunCatchingRule, StatusesOfTheThreeOutcomes) {
  apptest::FormCapture forms;
  EXPECT_EQ(AppRunCatching([] {}), 0);
  // The status of a thrown AppException becomes the return value, and its form is shown on the
  // way. The silent -4 below is returned too but leaves the count at 1, while a plain
  // std::length_error is mapped to 16000003 and adds the second form.
  EXPECT_EQ(AppRunCatching([] { throw AppException(67001021, 0); }), 67001021);
  ASSERT_EQ(forms.shown().size(), 1u);
  EXPECT_EQ(forms.shown()[0].code, 67001021);
  EXPECT_EQ(forms.shown()[0].style, 3);  // type 4
  EXPECT_EQ(AppRunCatching([] { throw AppException(-4, 1); }), -4);
  EXPECT_EQ(forms.shown().size(), 1u);
  EXPECT_EQ(AppRunCatching([] { throw std::length_error("too long"); }), 16000003);
  ASSERT_EQ(forms.shown().size(), 2u);
  EXPECT_EQ(forms.shown()[1].code, 16000003);
}

}  // namespace
