// Results job files read by key (first match, blanks after "=", "@"
// continuation lines, the capacity, lines longer than one read), and the
// results file a job file names imported through a stand-in plug-in or
// detached by name and by job file, with every status.
#include "results/DirectAccess/drajobparam.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "db/fa/lc/dbparamset.h"
#include "db/results/resload/dbextfile.h"
#include "results/DirectAccess/draparams.h"
#include "results/DirectAccess/dratransport.h"
#include "tests/db/fa/lc/lctest.h"
#include "tests/db/util/dbtestutil.h"

namespace {

// Writes small job files into scratch space and checks what is read from them by key, then follows
// the results file they name through import and detach. The fixture registers one results file and
// installs a plug-in whose callbacks count their calls and keep their arguments in the gJob
// variables, which SetUp resets. An import goes from the job file's keys to the registered file,
// then to the plug-in's connection and last to the importer. The reading helper fills its buffer
// with "stale" first, so a value that was not written shows up.
std::string jobReadParam(const std::string& file, const char* key, int capacity = 512) {
  char value[640];
  std::strcpy(value, "stale");
  EXPECT_EQ(DraReadJobParam(file.c_str(), key, value, capacity), 0);
  return value;
}

TEST(DraReadJobParam, FindsTheFirstLineOfTheKeyAndJoinsContinuations) {
  const std::string file = dbtest::scratchPath("run.jbr");
  // A 255-character line head: a read of 256 characters ends right before
  // "TRAP", which is not the start of a line.
  const std::string trapLine = "PAD = " + std::string(249, 'y') + "TRAP = wrong";
  // With its end mark this value needs 601 characters, more than the helper's default capacity of
  // 512, so the reads below pass their own capacity.
  const std::string big(600, 'x');
  std::ofstream(file) << "TITLE = bracket run\n"
                      << "RESULTS FILE =   /data/a.op2\n"
                      << "RESULTS FILE = /data/b.op2\n"
                      << "NOEQUALS RESULTS\n"
                      << "NOEQUALS = second\n"
                      << "KEYX=v\n"
                      << "LONG = aaaa@\nbbbb@ tail ignored\ncccc\n"
                      << "CRLF = win\r\n"
                      << "TAB =\t \ttabbed\n"
                      << "EMPTY =\n"
                      << trapLine << "\n"
                      << "BIG = " << big << "\n"
                      << "LASTAT = end@";
  // A key matches the start of a line, so "KEY" finds "KEYX=v" and gives "v". A matching line
  // without "=" is passed over, which is why "NOEQUALS" gives "second". For "LONG", the text from
  // "@" to the line's end is dropped and the next line joined: "aaaa", "bbbb" and "cccc" become
  // one value.
  const struct {
    const char* key;
    std::string value;
  } cases[] = {
      {"TITLE", "bracket run"},
      {"RESULTS FILE", "/data/a.op2"},
      {"NOEQUALS", "second"},
      {"KEY", "v"},
      {"LONG", "aaaabbbbcccc"},
      {"CRLF", "win"},
      {"TAB", "tabbed"},
      {"EMPTY", ""},
      {"MISSING", ""},
      {"TRAP", ""},
      {"PAD", std::string(249, 'y') + "TRAP = wrong"},
      {"LASTAT", "end"},
  };
  for (const auto& c : cases) EXPECT_EQ(jobReadParam(file, c.key), c.value) << c.key;
  EXPECT_EQ(jobReadParam(file, "BIG", 601), big);
  // "bracket run" is 11 characters: 12 with the end mark fit, 11 do not.
  EXPECT_EQ(jobReadParam(file, "TITLE", 12), "bracket run");
  // A value that does not fit comes back empty instead of cut short, and the status is still 0.
  EXPECT_EQ(jobReadParam(file, "TITLE", 11), "");
  EXPECT_EQ(jobReadParam(file, "BIG", 600), "");
  // A job file that cannot be found reads like a missing key: status 0 and an empty value.
  EXPECT_EQ(jobReadParam(file + ".none", "TITLE"), "");
  // No room at all: the buffer is left alone.
  char one[2] = {'q', '\0'};
  EXPECT_EQ(DraReadJobParam(file.c_str(), "TITLE", one, 0), 0);
  EXPECT_EQ(one[0], 'q');
}

// ---- import and detach ----------------------------------------------------------------------

constexpr int kJobCode = 61;
int gJobConnects = 0, gJobReleases = 0, gJobConnectStatus = 0;
std::string gJobParam0;

// Keeps the value of parameter 0, or an empty string when no parameters are passed. The handle is
// set to 40 even when gJobConnectStatus makes the connection fail, so the caller has to go by the
// status.
void jobConnect(const char*, const DraJobParams* params, int* handle, int* status) {
  ++gJobConnects;
  char value[DRA_PARAM_VALUE_ROOM] = {};
  if (params) (void)DraParamsGetValue(params, 0, value);
  gJobParam0 = value;
  *handle = 40;
  *status = gJobConnectStatus;
}
int jobRelease(int) {
  ++gJobReleases;
  return 0;
}

DataTransport* gJobSeenTransport = nullptr;
int gJobSeenFile = 0, gJobSeenSet = 0;
// Records what it was handed and returns 17, a number the import test expects back unchanged from
// DraImportResults.
int jobImporter(DataTransport* t, int fileId, int paramSetId) {
  gJobSeenTransport = t;
  gJobSeenFile = fileId;
  gJobSeenSet = paramSetId;
  return 17;
}

class DraJobFileTest : public lctest::LcDbTest {
 protected:
  void SetUp() override {
    LcDbTest::SetUp();
    // Done before the counters are reset, because closing a connection left by an earlier test may
    // run jobRelease and raise gJobReleases.
    DraDisconnectAll();
    // Other tests install the solver client's importer and keep it.
    (void)DraSetResultsImporter(nullptr);
    DraPlugin p;
    p.analysisCode = kJobCode;
    p.connect = jobConnect;
    p.release = jobRelease;
    DraInstallPlugin(p);
    gJobConnects = gJobReleases = gJobConnectStatus = 0;
    gJobParam0.clear();
    results_ = dbtest::scratchPath("model.res");
    std::ofstream(results_) << "results";
    ASSERT_EQ(DbSetExternalResultsFile(results_.c_str(), kJobCode, 1, nullptr, "svc", nullptr, &fileId_, &set_), 0);
    // Stored in the parameter set of the registered file; jobConnect must later receive "bracket"
    // as parameter 0.
    ASSERT_EQ(DbFCreateParamSetEntry(set_, "JOBNAME", 4, 0.0f, "bracket", 0), 0);
  }
  void TearDown() override {
    // Connections are closed while the database of the base fixture is still up.
    DraDisconnectAll();
    (void)DraSetResultsImporter(nullptr);
    LcDbTest::TearDown();
  }
  // The running number gives every job text its own file, so one test can hold several job files
  // side by side.
  std::string job(const std::string& text) {
    const std::string file = dbtest::scratchPath("job" + std::to_string(++jobs_) + ".jbr");
    std::ofstream(file) << text;
    return file;
  }
  // The status, and what the messages wrote.
  int import(const std::string& file, std::string* out) {
    testing::internal::CaptureStdout();
    const int st = DraImportResults(file.c_str());
    *out = testing::internal::GetCapturedStdout();
    return st;
  }
  static int fileCount() {
    // A count that was never written stays -1 and cannot pass for an empty table.
    int n = -1;
    EXPECT_EQ(DbCountExtResultsFiles(&n), 0);
    return n;
  }
  std::string results_;
  int fileId_ = 0, set_ = 0, jobs_ = 0;
};

TEST_F(DraJobFileTest, ImportNeedsTheSwitchAndAResultsFile) {
  // The switch is compared with case, so "on" is refused like "OFF" or a missing line. The last
  // row passes the switch and names a file, but one that was never registered, so it fails at the
  // attach step with another status.
  const struct {
    std::string text;
    int status;
    const char* message;
  } cases[] = {
      {"RESULTS FILE = " + results_ + "\n", DRA_MSG_IMPORT, "Import of results not enabled."},
      {"IMPORT RESULTS = OFF\nRESULTS FILE = " + results_ + "\n", DRA_MSG_IMPORT, "Import of results not enabled."},
      {"IMPORT RESULTS = on\nRESULTS FILE = " + results_ + "\n", DRA_MSG_IMPORT, "Import of results not enabled."},
      {"IMPORT RESULTS = ON\n", DRA_MSG_IMPORT, "Results file not found in job file."},
      {"IMPORT RESULTS = ON\nRESULTS FILE = " + results_ + ".other\n", DRA_STS_ATTACH_FAILED,
       "Unable to access external results file."},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(import(job(c.text), &out), c.status) << c.text;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
  std::string out;
  EXPECT_EQ(import(results_ + ".nojob", &out), DRA_MSG_IMPORT);
  // None of the refusals above may get as far as the plug-in.
  EXPECT_EQ(gJobConnects, 0);
  EXPECT_EQ(DraConnectionCount(), 0);
}

TEST_F(DraJobFileTest, ImportAttachesTheNamedFileAndHandsItToTheImporter) {
  // "ONCE" turns the import on as well as "ON" does.
  const std::string file = job("IMPORT RESULTS = ONCE\nRESULTS FILE = " + results_ + "\n");
  std::string out;
  // No importer: the file is attached, the import is refused.
  EXPECT_EQ(import(file, &out), DRA_MSG_IMPORT);
  EXPECT_NE(out.find("No results importer is installed."), std::string::npos) << out;
  // The attach comes before the importer is looked up, so the connection exists and stays open
  // although the import was refused.
  EXPECT_EQ(gJobConnects, 1);
  EXPECT_EQ(gJobParam0, "bracket");
  EXPECT_EQ(DraConnectionCount(), 1);
  (void)DraSetResultsImporter(jobImporter);
  EXPECT_EQ(import(file, &out), 17);
  EXPECT_EQ(gJobConnects, 1) << "an attached file is not connected again";
  ASSERT_NE(gJobSeenTransport, nullptr);
  EXPECT_EQ(gJobSeenTransport->FileId(), fileId_);
  EXPECT_EQ(gJobSeenTransport->Handle(), 40);
  EXPECT_EQ(gJobSeenFile, fileId_);
  EXPECT_EQ(gJobSeenSet, set_);
  // A connection the plug-in refuses with a status that has a message.
  DraDisconnectAll();
  // This works only after the disconnect above: a file still attached would be reused without
  // calling jobConnect, and the status would never be seen.
  gJobConnectStatus = 4012373;
  EXPECT_EQ(import(file, &out), DRA_STS_ATTACH_FAILED);
  EXPECT_NE(out.find("Unable to access external results file."), std::string::npos) << out;
  EXPECT_EQ(DraConnectionCount(), 0);
}

TEST_F(DraJobFileTest, DetachByNameAndByJobFile) {
  // An empty or null name counts as missing, while a name that matches no registration is unknown.
  // A job file that is absent or has no results file line ends in the missing status too.
  EXPECT_EQ(DraDetachFileByName(""), DB_STS_RESULTS_FILE_MISSING);
  EXPECT_EQ(DraDetachFileByName(nullptr), DB_STS_RESULTS_FILE_MISSING);
  EXPECT_EQ(DraDetachFileByName((results_ + "x").c_str()), DB_STS_RESULTS_FILE_UNKNOWN);
  EXPECT_EQ(DraDetachFileByJbr(""), DB_STS_RESULTS_FILE_MISSING);
  EXPECT_EQ(DraDetachFileByJbr(job("TITLE = none\n").c_str()), DB_STS_RESULTS_FILE_MISSING);
  EXPECT_EQ(DraDetachFileByJbr((results_ + ".nojob").c_str()), DB_STS_RESULTS_FILE_MISSING);
  // The refused calls must leave the registration from SetUp in place.
  EXPECT_EQ(fileCount(), 1);
  // An attached file: its connection is released with the registration.
  DataTransport* t = nullptr;
  ASSERT_EQ(DraAttachFile(fileId_, kJobCode, "bracket", nullptr, &t, 0), 0);
  EXPECT_EQ(DraDetachFileByName(results_.c_str()), 0);
  EXPECT_EQ(gJobReleases, 1);
  EXPECT_EQ(DraConnectionCount(), 0);
  EXPECT_EQ(fileCount(), 0);
  int id = 0, set = 0;
  // The detach above removed the registration, so the file is registered anew; this time it is
  // detached without ever having been attached.
  ASSERT_EQ(DbSetExternalResultsFile(results_.c_str(), kJobCode, 1, nullptr, "svc", nullptr, &id, &set), 0);
  EXPECT_EQ(DraDetachFileByJbr(job("RESULTS FILE = " + results_ + "\n").c_str()), 0);
  EXPECT_EQ(fileCount(), 0);
}

}  // namespace
