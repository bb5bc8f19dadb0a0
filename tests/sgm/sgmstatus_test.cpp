// The failure report's edition gate, the tracking log and its metrics, the
// totals report's messages and the blob chunk setting.
#include "sgm/sgmstatus.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sgm/sgmblob.h"
#include "utilities/message/message.h"
#include "utilities/sys/app.h"
#include "tests/sgm/sgmtestblobs.h"

namespace {

namespace fs = std::filesystem;

using sgmtest::word;

// A straight line (form 106 data: start and end point) of the cached length.
std::vector<int32_t> line(float length, float x1) {
  // The header is 21 words, with the data after it: b[5] counts from 1, so 22 means index 21. With
  // the six coordinates added, b[1] becomes 27.
  std::vector<int32_t> b(21, 0);
  b[0] = 106;
  b[5] = 22;
  b[6] = b[11] = b[16] = word(1.0f);
  b[19] = word(1.0f);
  b[20] = word(length);
  for (float c : {0.0f, 0.0f, 0.0f, x1, 0.0f, 0.0f}) b.push_back(word(c));
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// The log is opened as a new version of its name: "<name>.01", ...
fs::path logOf(const fs::path& dir, const std::string& name) {
  // A file matches when its name begins with the given one. Directory order is unspecified, so
  // only one version of a name should exist when this is called.
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(name, 0) == 0) return e.path();
  // With no match the bare name comes back, a path that does not exist, so the abort test can
  // check for absence through the same helper.
  return dir / name;
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs in a scratch directory with the application name of the edition
// under test; restores both.
class SgmStatusTest : public testing::Test {
 protected:
  void SetUp() override {
    before_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("sgmstatus_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
    name_ = AppGetName();
  }
  // Tracking state outlives a test, so it is ended here even when a failed ASSERT left the test
  // early, and before the directory holding its log is removed.
  void TearDown() override {
    (void)SgmDbAbortGeometryTracking();
    AppSetName(name_.c_str());
    fs::current_path(before_);
    fs::remove_all(dir_);
  }
  fs::path before_, dir_;
  std::string name_;
};

// The line is printed when AppIsOtherEdition() gives 0 and suppressed when it gives 1. The status
// passed in is returned either way, so callers can return the report's result directly.
TEST_F(SgmStatusTest, ReportOnlyInTheOtherEdition) {
  AppSetName("Korvin-Pre");
  ASSERT_EQ(AppIsOtherEdition(), 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(SgmReportStatus("a.cpp", 12, "*status", 38000003), 38000003);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  AppSetName("Quillmonte");
  ASSERT_EQ(AppIsOtherEdition(), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(SgmReportStatus("a.cpp", 12, "*status", 38000003), 38000003);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "a.cpp 12: *status = 38000003\n");
}

// One session from start to finish. Kind k is kept in lists[k - 1], and t stays readable after the
// exit, so counts are checked on the live state first and in the log file afterwards.
TEST_F(SgmStatusTest, TrackingLogCollectsStatusesAndMetrics) {
  AppSetName("Quillmonte");
  EXPECT_EQ(std::string(SgmTrackingLogName(40686)), "CATIA_Geometry.log");
  EXPECT_EQ(std::string(SgmTrackingLogName(101867)), "TKV_KORVIN_Geometry.log");
  EXPECT_EQ(std::string(SgmTrackingLogName(112762)), "STEP_Geometry.log");
  ASSERT_EQ(SgmDbInitGeometryTracking(40686, "part.model"), 0);
  SgmGeometryTracking* t = SgmDbGetTrackingState();
  ASSERT_EQ(t->active, 1);
  EXPECT_EQ(t->shortestLength, 1e10f);
  // The second start returns 0 without replacing the session: the log must still name part.model
  // further down.
  EXPECT_EQ(SgmDbInitGeometryTracking(62738, "other"), 0);  // already on: nothing

  // A failure in a getter: the printed line, then one status line in the log.
  testing::internal::CaptureStdout();
  EXPECT_EQ(SgmDbGetBlobGeometryPtr(nullptr), 38000003);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("MSG_SGM_NO_BLOB_PROVIDED = 38000003"), std::string::npos);

  const float mid[3] = {1, 2, 3};
  std::vector<int32_t> zero = line(0.0f, 0.0f), tiny = line(1e-7f, 1e-7f), half = line(0.5f, 0.5f);
  EXPECT_EQ(SgmDbTrackGeometry(1, zero.data(), mid), 0);
  EXPECT_EQ(t->lists[0].count, 1);
  EXPECT_EQ(t->shortestLength, 1e10f);  // its computed length is 0
  // A length of 1e-7 neither adds to the degenerate count nor lowers the minimum, whereas the 0.5
  // below is not counted but replaces the starting 1e10.
  EXPECT_EQ(SgmDbTrackGeometry(1, tiny.data(), mid), 0);
  EXPECT_EQ(t->lists[0].count, 1);
  EXPECT_EQ(t->shortestLength, 1e10f);
  EXPECT_EQ(SgmDbTrackGeometry(1, half.data(), mid), 0);
  EXPECT_EQ(t->lists[0].count, 1);
  EXPECT_EQ(t->shortestLength, 0.5f);
  EXPECT_EQ(SgmDbTrackCurveLength(0.25f), 0);
  EXPECT_EQ(t->shortestLength, 0.25f);
  EXPECT_EQ(SgmDbTrackGeometry(6, nullptr, mid), -1);

  // Ids reach the pending entries: kind 2 also lists 3 and 4.
  EXPECT_EQ(SgmDbTrackGeometryId(1, 501), 0);
  EXPECT_EQ(SgmDbTrackGeometry(2, nullptr, mid), 0);
  EXPECT_EQ(SgmDbTrackGeometry(3, nullptr, mid), 0);
  EXPECT_EQ(SgmDbTrackGeometry(4, nullptr, mid), 0);
  EXPECT_EQ(SgmDbTrackGeometry(5, nullptr, mid), 0);
  // lists[1] to lists[3] each hold one entry waiting for its id, so 602 goes to all three, while
  // lists[4], the kind 5 entry, keeps id 0.
  EXPECT_EQ(SgmDbTrackGeometryId(2, 602), 0);
  EXPECT_EQ(t->lists[0].ids[0], 501);
  EXPECT_EQ(t->lists[1].ids[0], 602);
  EXPECT_EQ(t->lists[2].ids[0], 602);
  EXPECT_EQ(t->lists[3].ids[0], 602);
  EXPECT_EQ(t->lists[4].ids[0], 0);
  // A negative kind returns 0 but assigns nothing: the kind 5 entry keeps id 0 and stays pending.
  EXPECT_EQ(SgmDbTrackGeometryId(-5, 700), 0);
  EXPECT_EQ(t->lists[4].ids[0], 0);
  EXPECT_EQ(t->lists[4].pending, 1);

  // The 64th entry grows the arrays to 128 entries before it is stored.
  for (int i = 1; i < 63; ++i) ASSERT_EQ(SgmDbTrackGeometry(2, nullptr, mid), 0);
  // One entry from the id checks and 62 from the loop make 63, the highest count that 64 slots
  // hold before they double.
  EXPECT_EQ(t->lists[1].count, 63);
  EXPECT_EQ(t->lists[1].capacity, 64);
  ASSERT_EQ(SgmDbTrackGeometry(2, nullptr, mid), 0);
  EXPECT_EQ(t->lists[1].count, 64);
  EXPECT_EQ(t->lists[1].capacity, 128);

  // The text keeps its line break in the log, yet counts as one external error, not two.
  EXPECT_EQ(SgmDbTrackExternalError("first line\nsecond line"), 0);
  EXPECT_EQ(SgmDbExitGeometryTracking(), 0);
  EXPECT_EQ(t->active, 0);
  EXPECT_EQ(t->lists[1].points, nullptr);

  const std::string log = readAll(logOf(dir_, "CATIA_Geometry.log"));
  EXPECT_NE(log.find("G E O M E T R Y    T R A C K I N G    R E S U L T S"), std::string::npos);
  EXPECT_NE(log.find("FILE :  part.model"), std::string::npos);
  EXPECT_NE(log.find("   Status code  38000003"), std::string::npos);
  EXPECT_NE(log.find("sgmblob.cpp"), std::string::npos);
  EXPECT_NE(log.find("Number of Degenerate Curves:  1"), std::string::npos);
  EXPECT_NE(log.find("Number of Gap Surfaces:  64"), std::string::npos);
  EXPECT_NE(log.find("No Curve Written To the Database"), std::string::npos);
  EXPECT_NE(log.find("External System Errors:  1"), std::string::npos);
  EXPECT_NE(log.find("\nfirst line\nsecond line\n"), std::string::npos);
  EXPECT_LT(log.find("ERRORS:"), log.find("METRICS: "));
}

// Ending without a curve reports 0 in place of the untouched starting minimum of 1e10. An abort
// removes the file that the start had already created.
TEST_F(SgmStatusTest, ShortestLengthIsZeroWithoutCurvesAndAbortDeletesTheLog) {
  ASSERT_EQ(SgmDbInitGeometryTracking(101254, "a"), 0);
  EXPECT_EQ(SgmDbExitGeometryTracking(), 0);
  const std::string log = readAll(logOf(dir_, "Unigraphics_Geometry.log"));
  EXPECT_NE(log.find("Shortest Curve Length:  0"), std::string::npos) << log;

  ASSERT_EQ(SgmDbInitGeometryTracking(22058, "b"), 0);
  EXPECT_TRUE(fs::exists(logOf(dir_, "ProENGINEER_Geometry.log")));
  EXPECT_EQ(SgmDbAbortGeometryTracking(), 0);
  EXPECT_FALSE(fs::exists(logOf(dir_, "ProENGINEER_Geometry.log")));
  // Off: nothing is recorded.
  const float mid[3] = {0, 0, 0};
  EXPECT_EQ(SgmDbTrackGeometry(2, nullptr, mid), 0);
  EXPECT_EQ(SgmDbGetTrackingState()->lists[1].count, 0);
}

struct FormLog {
  static std::vector<int>& codes() {
    static std::vector<int> c;
    return c;
  }
  // Codes are kept in order so that the test can compare the whole sequence. The list is static
  // because a plain function pointer carries no context.
  static int hook(int code, int, const char*, const char*, int, const int*, int) {
    codes().push_back(code);
    return 1;
  }
};
struct TextCall {
  int count;
  std::vector<int> ids;
};
std::vector<TextCall>& textCalls() {
  static std::vector<TextCall> c;
  return c;
}
// Only a call with room 0 is logged, so a further call that fills a buffer does not add a second
// entry for the same text. The result 2 covers a one-digit count and its terminator.
int fakeText(const char*, int count, const int* ids, int room, char* buffer) {
  if (room == 0) textCalls().push_back({count, std::vector<int>(ids, ids + count)});
  if (buffer && room > 0) std::snprintf(buffer, static_cast<size_t>(room), "%d", count);
  return 2;
}

TEST_F(SgmStatusTest, TotalReportIssuesTheMessageOfItsOperation) {
  const UiFormHook before = UiSetFormHook(FormLog::hook);
  SgmSetPicklistTextBuilder(fakeText);
  const int curves[3] = {4, 5, 6};
  int st = -1;
  FormLog::codes().clear();
  textCalls().clear();
  SgmUTotalReport(2, 0, nullptr, 3, curves, 1, 0, &st);
  EXPECT_EQ(st, 0);
  ASSERT_EQ(textCalls().size(), 1u);
  EXPECT_EQ(textCalls()[0].ids, (std::vector<int>{4, 5, 6}));
  SgmUTotalReport(2, 0, nullptr, 0, nullptr, 1, 0, &st);
  SgmUTotalReport(2, 0, nullptr, 0, nullptr, 1, 1, &st);  // quiet
  SgmUTotalReport(3, 0, nullptr, 0, nullptr, 4, 0, &st);
  SgmUTotalReport(175, 0, nullptr, 0, nullptr, 6, 0, &st);
  SgmUTotalReport(4, 0, nullptr, 0, nullptr, 8, 0, &st);
  SgmUTotalReport(1, 0, nullptr, 0, nullptr, 9, 0, &st);  // no message
  // Seven calls give five codes: the quiet call and operation 9 add none. Operation 1 issues
  // 38000110 for the three curves and 38000111 when there is nothing to count.
  EXPECT_EQ(FormLog::codes(), (std::vector<int>{38000110, 38000111, 38000208, 38001314, 38000343}));
  const int one = 1;
  SgmUTotalReport(5, 1, &one, 0, nullptr, 1, 0, &st);
  EXPECT_EQ(st, 1000054);
  const int type = 2, zero = 0, op = 2, quiet = 0;
  // This entry takes its arguments by address, and its 0 overwrites the 1000054 left by the call
  // before.
  SGM_U_TOTAL_REPORT(&type, &zero, nullptr, &zero, nullptr, &op, &quiet, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(FormLog::codes().back(), 38000301);
  SgmSetPicklistTextBuilder(nullptr);
  (void)UiSetFormHook(before);
}

// The variable is read at each call, not once at start-up, so the test can change it in between.
// Unset and empty both give 4000.
TEST(SgmBlobChunk, EnvironmentOrDefault) {
  ::unsetenv("KV8_SGM_BLOB_CHUNK");
  EXPECT_EQ(SgmGetBlobChunkSize(), 4000);
  ::setenv("KV8_SGM_BLOB_CHUNK", "", 1);
  EXPECT_EQ(SgmGetBlobChunkSize(), 4000);
  ::setenv("KV8_SGM_BLOB_CHUNK", "2500", 1);
  EXPECT_EQ(SgmGetBlobChunkSize(), 2500);
  ::unsetenv("KV8_SGM_BLOB_CHUNK");
}

}  // namespace
