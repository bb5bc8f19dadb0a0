/*
 * Runs the operating-system layer against the live system: child processes and their redirections,
 * shared libraries, environment variables, files and directories, a settings parser, and facts
 * about the host. Most tests walk a table of inputs with expected results, and failures are
 * expected as errno values rather than exceptions. Tests that need files ask for a scratch
 * directory by name, which is emptied on entry and not removed afterwards, so two tests must not
 * share a name. The environment and the current directory belong to the whole process, so the
 * tests that change them put them back or clear them.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/os.h"

namespace {

// Children go first because a directory must be empty before it can be removed. The listing has to
// include names with a leading dot, such as the .model.dat one test leaves behind, or the
// directory would survive. Results are ignored, so a path that does not exist is no error.
void removeTree(const std::string& path) {
  if (os::isDirectory(path)) {
    std::vector<std::string> names;
    os::listDirectory(path, "*", names);
    for (const std::string& n : names) removeTree(path + "/" + n);
  }
  os::removeFile(path);
}

// A fresh, empty scratch directory for one test.
std::string scratchDir(const std::string& name) {
  // An unset and an empty variable both fall back to /tmp.
  const char* base = std::getenv("KRV_TEST_TMP");
  std::string dir = std::string(base && *base ? base : "/tmp") + "/os_" + name;
  removeTree(dir);
  // Parents are created too, so the base directory need not exist beforehand.
  os::makeDirectory(dir, true);
  return dir;
}

// A file that cannot be opened reads as an empty string, so a comparison with non-empty text also
// shows that the file exists.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is closed at the end of the statement, so the text is in the file before a
// child process opens it. Existing contents are replaced.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(OsProcess, ExitStatusOfPrograms) {
  struct Case {
    std::vector<std::string> argv;
    int rc;
    int code;
  };
  // The return value tells whether the program could be started, and the code what it ended with.
  // A program that starts and fails, like false, still returns 0; the code of a row that expects
  // an error is not compared.
  const Case cases[] = {
      {{"true"}, 0, 0},
      {{"false"}, 0, 1},
      {{"sh", "-c", "exit 3"}, 0, 3},
      {{"sh", "-c", "exit 255"}, 0, 255},
      {{"krv-no-such-program-0815"}, ENOENT, 0},
      {{"/nonexistent/dir/prog"}, ENOENT, 0},
      {{}, EINVAL, 0},
  };
  for (const Case& c : cases) {
    os::ExitStatus st;
    int rc = os::runProcess(c.argv, st);
    EXPECT_EQ(rc, c.rc) << (c.argv.empty() ? "<empty>" : c.argv[0]);
    if (rc == 0) {
      EXPECT_TRUE(st.exited);
      EXPECT_EQ(st.code, c.code) << c.argv.back();
    }
  }
}

TEST(OsProcess, ArgumentsReachTheProgramUninterpreted) {
  std::string dir = scratchDir("args");
  os::Redirect r;
  r.output = dir + "/out.txt";
  os::ExitStatus st;
  // printf repeats its format for each remaining argument, so every argument comes out followed by
  // a bar. A shell in between would have expanded $HOME and the star and ended the command at the
  // semicolon.
  ASSERT_EQ(os::runProcess({"printf", "%s|", "a b", "$HOME", ";", "*", "`x`"}, r, st), 0);
  EXPECT_EQ(st.code, 0);
  EXPECT_EQ(readFile(r.output), "a b|$HOME|;|*|`x`|");
}

TEST(OsProcess, Redirections) {
  std::string dir = scratchDir("redir");
  writeFile(dir + "/in.txt", "line one\nline two\n");

  os::Redirect r;
  r.input = dir + "/in.txt";
  r.output = dir + "/copy.txt";
  os::ExitStatus st;
  ASSERT_EQ(os::runProcess({"cat"}, r, st), 0);
  EXPECT_EQ(readFile(r.output), "line one\nline two\n");

  // The input and output paths are still set from the first run, so the two lines already in
  // copy.txt are followed by the same two again.
  r.appendOutput = true;  // appended, not truncated
  ASSERT_EQ(os::runProcess({"cat"}, r, st), 0);
  EXPECT_EQ(readFile(r.output), "line one\nline two\nline one\nline two\n");

  os::Redirect both;
  both.output = dir + "/both.txt";
  // Both streams must share one file position: with the file opened separately for each, the
  // second write would start at offset 0 and overwrite the first.
  both.errorToOutput = true;
  ASSERT_EQ(os::runProcess({"sh", "-c", "echo out; echo err >&2"}, both, st), 0);
  EXPECT_EQ(readFile(both.output), "out\nerr\n");

  os::Redirect err;
  err.error = dir + "/err.txt";
  ASSERT_EQ(os::runProcess({"sh", "-c", "echo bad >&2; exit 4"}, err, st), 0);
  EXPECT_EQ(st.code, 4);
  EXPECT_EQ(readFile(err.error), "bad\n");

  // A redirection that cannot be opened starts nothing.
  os::Redirect bad;
  bad.output = dir + "/missing/dir/out.txt";
  // Starts at a value other than -1, so the check below proves that the failed start wrote to it.
  os::ProcessId pid = 123;
  EXPECT_NE(os::startProcess({"true"}, bad, pid), 0);
  EXPECT_EQ(pid, -1);
}

TEST(OsProcess, WaitTimeoutAndTerminate) {
  os::ProcessId pid = -1;
  ASSERT_EQ(os::startProcess({"sleep", "30"}, pid), 0);
  ASSERT_GT(pid, 0);
  os::ExitStatus st;
  // A wait that times out does not collect the child, which can still be queried, signalled and
  // waited for again.
  EXPECT_EQ(os::waitProcess(pid, st, 20), ETIMEDOUT);
  EXPECT_TRUE(os::processRunning(pid));
  EXPECT_EQ(os::terminateProcess(pid), 0);
  ASSERT_EQ(os::waitProcess(pid, st, 10000), 0);
  EXPECT_FALSE(st.exited);
  EXPECT_EQ(st.signal, SIGTERM);
  EXPECT_FALSE(os::processRunning(pid));
  EXPECT_EQ(os::waitProcess(pid, st, 0), ECHILD);  // already collected

  // An ended child that has not been waited for no longer runs.
  ASSERT_EQ(os::startProcess({"true"}, pid), 0);
  // Polls for up to 1000 times 10 ms, about ten seconds. The query must not collect the ended
  // child, because the wait below still expects its status.
  for (int i = 0; i < 1000 && os::processRunning(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(os::processRunning(pid));
  EXPECT_EQ(os::waitProcess(pid, st, 10000), 0);  // still there to collect
  EXPECT_TRUE(st.exited);

  // Never signals or waits for process groups.
  EXPECT_EQ(os::terminateProcess(0), EINVAL);
  EXPECT_EQ(os::terminateProcess(-1), EINVAL);
  EXPECT_EQ(os::waitProcess(-1, st), EINVAL);
  EXPECT_FALSE(os::processRunning(0));
}

TEST(OsProcess, SplitArgs) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  };
  // Quotes group characters without ending the word, so x"y z"w is the single argument xy zw. An
  // empty pair of quotes still makes an argument, and one kind of quote is plain text inside the
  // other.
  const Case cases[] = {
      {"prog a  b", {"prog", "a", "b"}}, {"  prog\t'a b'  \"c d\" ", {"prog", "a b", "c d"}},
      {"x\"y z\"w", {"xy zw"}},          {"p '' \"\"", {"p", "", ""}},
      {"p 'it\"s'", {"p", "it\"s"}},     {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(os::splitArgs(c.line), c.args) << c.line;
}

TEST(OsDynlib, OpenFailuresAndSymbols) {
  std::string err;
  EXPECT_EQ(os::openLibrary("/nonexistent/libkrvnope.so", &err), nullptr);
  EXPECT_FALSE(err.empty());
  // Cleared so that the next check cannot pass on the message left by the first failure.
  err.clear();
  EXPECT_EQ(os::openLibrary("", &err), nullptr);
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(os::openLibrary("libkrv-no-such-lib.so"), nullptr);
  EXPECT_EQ(os::findSymbol(nullptr, "cos"), nullptr);
  EXPECT_EQ(os::closeLibrary(nullptr), EINVAL);

  os::LibHandle m = os::openLibrary("libm.so.6", &err);
  ASSERT_NE(m, nullptr) << err;
  void* sym = os::findSymbol(m, "cos");
  ASSERT_NE(sym, nullptr);
  // The cast must match the C signature of cos, since a looked-up symbol carries no type. The
  // pointer is valid only until the library is closed below.
  auto cosFn = reinterpret_cast<double (*)(double)>(sym);
  EXPECT_EQ(cosFn(0.0), 1.0);
  EXPECT_EQ(os::findSymbol(m, "krv_no_such_symbol"), nullptr);
  EXPECT_EQ(os::closeLibrary(m), 0);
  EXPECT_STREQ(os::sharedLibrarySuffix(), ".so");
}

TEST(OsEnv, SetGetUnset) {
  bool found = true;
  // The variable may have been inherited from the caller's environment, so it is removed before
  // its absence is tested.
  os::unsetEnv("KRV_OS_TEST_VAR");
  EXPECT_EQ(os::getEnv("KRV_OS_TEST_VAR", &found), "");
  EXPECT_FALSE(found);
  EXPECT_EQ(os::setEnv("KRV_OS_TEST_VAR", "a=b c"), 0);
  EXPECT_EQ(os::getEnv("KRV_OS_TEST_VAR", &found), "a=b c");
  EXPECT_TRUE(found);
  EXPECT_EQ(os::setEnv("KRV_OS_TEST_VAR", ""), 0);
  EXPECT_EQ(os::getEnv("KRV_OS_TEST_VAR", &found), "");
  EXPECT_TRUE(found);
  EXPECT_EQ(os::putEnv("KRV_OS_TEST_VAR=/korvin/home"), 0);
  EXPECT_EQ(os::getEnv("KRV_OS_TEST_VAR"), "/korvin/home");
  // With nothing after the equals sign putEnv removes the variable, whereas setEnv with an empty
  // value above keeps it defined.
  EXPECT_EQ(os::putEnv("KRV_OS_TEST_VAR="), 0);
  os::getEnv("KRV_OS_TEST_VAR", &found);
  EXPECT_FALSE(found);
  for (const char* bad : {"", "A=B"}) {
    EXPECT_EQ(os::setEnv(bad, "x"), EINVAL);
    EXPECT_EQ(os::unsetEnv(bad), EINVAL);
  }
  EXPECT_EQ(os::putEnv("novalue"), EINVAL);
  EXPECT_EQ(os::putEnv("=x"), EINVAL);
}

TEST(OsFiles, DirectoriesListingRenameRemove) {
  std::string dir = scratchDir("files");
  std::string deep = dir + "/a/b/c";
  EXPECT_EQ(os::makeDirectory(deep), ENOENT);
  EXPECT_EQ(os::makeDirectory(deep, true), 0);
  // With parents requested, an existing directory counts as success; without, the next line gets
  // EEXIST.
  EXPECT_EQ(os::makeDirectory(deep, true), 0);
  EXPECT_EQ(os::makeDirectory(deep), EEXIST);
  EXPECT_TRUE(os::isDirectory(deep));
  EXPECT_FALSE(os::isFile(deep));

  for (const char* f : {"model.dat", "model.dat.01", "model.dat.02", ".model.dat", "other", "m[1].dat"})
    writeFile(dir + "/" + f, "x");
  os::makeDirectory(dir + "/model.dat.dir");

  struct Case {
    std::string pattern;
    bool filesOnly;
    std::vector<std::string> names;
  };
  // Names are expected in byte order: '.' sorts before 'm', and '[' before 'o', which puts
  // m[1].dat ahead of model.dat. A star also matches a leading dot, and two question marks leave
  // out model.dat.dir. Unescaped, m[1].dat would be a bracket pattern matching m1.dat.
  const Case cases[] = {
      {"model.dat*", true, {"model.dat", "model.dat.01", "model.dat.02"}},
      {"model.dat*", false, {"model.dat", "model.dat.01", "model.dat.02", "model.dat.dir"}},
      {"*.dat", true, {".model.dat", "m[1].dat", "model.dat"}},
      {"model.dat.??", true, {"model.dat.01", "model.dat.02"}},
      {os::wildcardEscape("m[1].dat"), true, {"m[1].dat"}},
      {"nothing*", true, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    EXPECT_EQ(os::listDirectory(dir, c.pattern, names, c.filesOnly), 0);
    EXPECT_EQ(names, c.names) << c.pattern;
  }
  // The old entry shows that a failed listing also empties the result.
  std::vector<std::string> names{"stale"};
  EXPECT_EQ(os::listDirectory(dir + "/none", "*", names), ENOENT);
  EXPECT_TRUE(names.empty());

  EXPECT_EQ(os::renameFile(dir + "/other", dir + "/renamed"), 0);
  EXPECT_FALSE(os::fileExists(dir + "/other"));
  EXPECT_TRUE(os::isFile(dir + "/renamed"));
  EXPECT_EQ(os::renameFile(dir + "/other", dir + "/x"), ENOENT);
  EXPECT_EQ(os::removeFile(dir + "/renamed"), 0);
  EXPECT_EQ(os::removeFile(dir + "/renamed"), ENOENT);
  EXPECT_FALSE(os::fileExists(""));

  std::string here = os::currentDirectory();
  ASSERT_FALSE(here.empty());
  EXPECT_EQ(os::changeDirectory(deep), 0);
  EXPECT_TRUE(os::isDirectory(os::currentDirectory()));
  // Only the tail is compared, so a base directory reached through a symbolic link may be reported
  // under its resolved path.
  EXPECT_NE(os::currentDirectory().find("/a/b/c"), std::string::npos);
  EXPECT_EQ(os::changeDirectory(here), 0);
  EXPECT_EQ(os::changeDirectory(dir + "/none"), ENOENT);
}

TEST(OsSettings, ParsesSectionsAndKeys) {
  const char* text =
      "; comment\n"
      "top = level\n"
      "\n"
      "[Database]\n"
      "  Path =  /data/model.db  \n"
      "retries=3\n"
      "# another comment\n"
      "[Paths]\r\n"
      "home = \"/korvin home\"\r\n"
      "empty =\n"
      "[database]\n"
      "RETRIES = 5\n"
      "eq = a=b\n";
  os::Settings s;
  ASSERT_EQ(s.parse(text, "cfg.ini"), 0) << s.error();
  struct Case {
    const char* section;
    const char* key;
    bool found;
    const char* value;
  };
  // Lookups ignore case, and the second [database] header reopens the first section, so its
  // RETRIES = 5 replaces the 3. A line splits at its first equals sign, which makes the value of
  // eq a=b.
  const Case cases[] = {
      {"", "top", true, "level"},
      {"Database", "path", true, "/data/model.db"},
      {"DATABASE", "Retries", true, "5"},
      {"database", "eq", true, "a=b"},
      {"Paths", "home", true, "/korvin home"},
      {"Paths", "empty", true, ""},
      {"Paths", "path", false, ""},
      {"Nope", "top", false, ""},
  };
  for (const Case& c : cases) {
    std::string v = "unchanged";
    EXPECT_EQ(s.get(c.section, c.key, v), c.found) << c.section << "/" << c.key;
    // A failed lookup must leave the caller's string as it was.
    EXPECT_EQ(v, c.found ? c.value : "unchanged");
  }
  EXPECT_EQ(s.get("Paths", "missing", "dflt"), "dflt");
  EXPECT_EQ(s.getInt("database", "retries", -1), 5);
  EXPECT_EQ(s.getInt("database", "path", -1), -1);
  EXPECT_EQ(s.getInt("Paths", "empty", 7), 7);
  // Sections and keys keep the spelling and position of their first appearance, so RETRIES adds no
  // entry. Keys ahead of any header belong to the section with the empty name.
  EXPECT_EQ(s.sections(), (std::vector<std::string>{"", "Database", "Paths"}));
  EXPECT_EQ(s.keys("database"), (std::vector<std::string>{"Path", "retries", "eq"}));
}

TEST(OsSettings, BadInputIsReportedAndLosesNothing) {
  os::Settings s;
  ASSERT_EQ(s.parse("[a]\nk=v\n"), 0);
  struct Case {
    const char* text;
    const char* where;
  };
  const Case cases[] = {
      {"[a]\njunk line\n", "bad.ini:2:"},
      {"[unclosed\nk=v\n", "bad.ini:1:"},
      {"k=v\n\n = v\n", "bad.ini:3:"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.parse(c.text, "bad.ini"), EINVAL) << c.text;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(s.error().rfind(c.where, 0), 0u) << s.error();
    EXPECT_EQ(s.get("a", "k", ""), "v");  // previous contents kept
  }

  std::string dir = scratchDir("settings");
  EXPECT_EQ(s.load(dir + "/missing.ini"), ENOENT);
  EXPECT_EQ(s.get("a", "k", ""), "v");
  writeFile(dir + "/ok.ini", "[s]\nx = 1\n");
  EXPECT_EQ(s.load(dir + "/ok.ini"), 0);
  EXPECT_EQ(s.getInt("s", "x", 0), 1);
  // A successful load replaces the contents instead of merging, so section a is gone.
  EXPECT_FALSE(s.get("a", "k", std::string()) == "v");
}

TEST(OsHost, NamesVersionAdapterAndTimes) {
  EXPECT_FALSE(os::computerName().empty());
  EXPECT_EQ(os::computerName().find('.'), std::string::npos);
  EXPECT_FALSE(os::userName().empty());
  os::OsVersion v = os::osVersion();
  EXPECT_EQ(v.sysname, "Linux");
  EXPECT_GT(v.major, 0);
  EXPECT_EQ(os::osVersionText().rfind("Linux ", 0), 0u);

  std::string id = os::hostAdapterId();
  EXPECT_EQ(id, os::hostAdapterId());  // stable
  // An empty id is accepted for a host without a usable adapter, and the format checks are then
  // skipped.
  if (!id.empty()) {
    EXPECT_EQ(id.size(), 12u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(id, "000000000000");
    unsigned char a[6];
    ASSERT_TRUE(os::hostAdapterAddress(a));
    char buf[13];
    // Two digits per byte keep leading zeros, so a byte of 10 prints as 0a and six bytes give 12
    // characters plus the terminator.
    std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x%02x%02x", a[0], a[1], a[2], a[3], a[4], a[5]);
    EXPECT_EQ(id, buf);
  }

  double w0 = os::wallClockSeconds();
  os::CpuTimes t0 = os::processCpuTimes();
  // Volatile keeps the compiler from dropping the loop, which is there to use up measurable
  // processor time.
  volatile double sink = 0;
  for (int i = 0; i < 2000000; ++i) sink = sink + i * 0.5;
  os::CpuTimes t1 = os::processCpuTimes();
  EXPECT_GE(t1.user, t0.user);
  EXPECT_GE(t1.system, 0.0);
  EXPECT_GT(t1.user + t1.system, 0.0);
  EXPECT_GE(os::wallClockSeconds(), w0);
}

}  // namespace
