// The reverse translation on hostile decks and databases: failed commits,
// errors raised to the top, busy and read-only databases, huge declared
// counts, and kills at any moment.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

// Process exit statuses (0..255) of the translator's negative statuses.
constexpr int kReadErrorExit = -1001 & 0xff;
constexpr int kCommitFailedExit = -1002 & 0xff;
constexpr int kBusyExit = -1003 & 0xff;
constexpr int kReadOnlyExit = -1004 & 0xff;
constexpr int kExceptionExit = -1 & 0xff;

struct Child {
  int status = -1;
  std::string out;
  // The peak resident memory of the translator itself (VmHWM when it exits), in KB; -1 when it
  // could not be read.
  long maxRssKb = -1;
};

// Under AddressSanitizer the child's memory is not measured (its shadow memory is no measure of
// the program's), and its leak checker does not run in a traced process: the child is not traced.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kTracePeak = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kTracePeak = false;
#else
constexpr bool kTracePeak = true;
#endif
#else
constexpr bool kTracePeak = true;
#endif

// The VmHWM line of /proc/<pid>/status in KB; -1 when there is none.
long peakKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// Runs the translator in `dir` with output captured; `setup` runs in the
// child before the program starts. The child is traced to its exit, where its own peak resident
// memory is read: the rusage of a forked child counts the memory of the test process it was
// forked from, which the kernel carries over the exec.
Child runTranslator(const std::vector<std::string>& args, const std::string& dir,
                    const std::function<void()>& setup = {}) {
  Child c;
  int fds[2];
  if (pipe(fds) != 0) return c;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (setup) setup();
    std::vector<char*> argv{const_cast<char*>(KRV7ZEP_EXE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Stops at the exec until the parent has set the trace to stop at the exit.
    if (kTracePeak) ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  // The output is read beside the trace, so that a child writing more than a pipe holds runs on.
  std::thread reader([&c, fd = fds[0]] {
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) c.out.append(buf, static_cast<size_t>(n));
  });
  int ws = 0;
  bool traced = false;
  while (waitpid(pid, &ws, 0) == pid && WIFSTOPPED(ws)) {
    int sig = WSTOPSIG(ws);
    if (sig == SIGTRAP && !traced) {
      // The stop at the exec.
      ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
      traced = true;
      sig = 0;
    } else if (sig == SIGTRAP && (ws >> 16) == PTRACE_EVENT_EXIT) {
      c.maxRssKb = peakKb(pid);
      sig = 0;
    }
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(sig)));
  }
  reader.join();
  close(fds[0]);
  c.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 1000 + WTERMSIG(ws);
  return c;
}

// A deck of n x n four-node shells on a grid of nodes, with a job text.
std::string gridDeck(int n) {
  std::string deck;
  char line[160];
  auto node = [n](int i, int j) { return i * (n + 1) + j + 1; };
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      std::snprintf(line, sizeof line, "GCOORD  %16.8e%16.8e%16.8e%16.8e\n", double(node(i, j)), double(i), double(j),
                    0.0);
      deck += line;
    }
  deck += "TEXT      1.00000000E+00  0.00000000E+00  1.00000000E+00  7.20000000E+01\n";
  deck += "        job text of the grid deck\n";
  int id = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      ++id;
      std::snprintf(line, sizeof line, "GELMNT1 %16.8e%16.8e%16.8e%16.8e\n", double(100000 + id), double(id), 24.0,
                    0.0);
      deck += line;
      std::snprintf(line, sizeof line, "        %16.8e%16.8e%16.8e%16.8e\n", double(node(i, j)), double(node(i + 1, j)),
                    double(node(i + 1, j + 1)), double(node(i, j + 1)));
      deck += line;
    }
  deck += "IEND      0.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n";
  return deck;
}

// Every row of every table, in a fixed order; "" when the file does not
// open or fails its integrity check. Opened for writing, as the next run
// opens it, so that a journal left by a killed run is rolled back.
std::string dump(const std::string& path) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return out;
  }
  auto rows = [&](const std::string& sql, std::string& text) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return false;
    while (sqlite3_step(s) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        const unsigned char* v = sqlite3_column_text(s, c);
        text += v ? reinterpret_cast<const char*>(v) : "<null>";
        text += '|';
      }
      text += '\n';
    }
    sqlite3_finalize(s);
    return true;
  };
  std::string check;
  if (rows("PRAGMA integrity_check", check) && check == "ok|\n") {
    std::string tables;
    rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", tables);
    size_t at = 0;
    while (at < tables.size()) {
      const size_t bar = tables.find('|', at);
      const std::string name = tables.substr(at, bar - at);
      at = tables.find('\n', bar) + 1;
      out += "== " + name + "\n";
      rows("SELECT * FROM \"" + name + "\" ORDER BY rowid", out);
    }
  }
  sqlite3_close(db);
  return out;
}

class E2ESafety : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = e2eTmp() + "/safety_" + info->name();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::permissions(dir_, std::filesystem::perms::all);
  }
  // A new database: a copy of the one kdbinit made for the test program; "" when kdbinit failed.
  std::string newDb(const std::string& name) {
    static const std::string fresh = e2eNewDatabase("safety_fresh.db");
    if (fresh.empty()) return fresh;
    const std::string db = dir_ + "/" + name;
    std::error_code ec;
    std::filesystem::copy_file(fresh, db, std::filesystem::copy_options::overwrite_existing, ec);
    return ec ? std::string() : db;
  }
  std::string writeDeck(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::string dir_;
};

// The database may not grow: the commit fails. The run says so, exits with
// its status, says nothing of success, and the database is as before.
TEST_F(E2ESafety, AFailedCommitIsReportedAndLeavesTheDatabaseAsBefore) {
  const std::string db = newDb("full.db");
  ASSERT_FALSE(db.empty());
  const std::string deck = writeDeck("grid.fem", gridDeck(30));
  const std::string before = dump(db);
  ASSERT_FALSE(before.empty());
  struct stat st;
  ASSERT_EQ(stat(db.c_str(), &st), 0);
  const rlim_t limit = static_cast<rlim_t>(st.st_size);
  const Child c = runTranslator({"-d", db, "-i", deck}, dir_, [limit] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit r = {limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
  });
  EXPECT_EQ(c.status, kCommitFailedExit) << c.out;
  EXPECT_NE(c.out.find("ERROR - The translation was not saved"), std::string::npos) << c.out;
  EXPECT_EQ(c.out.find("Finished writing to database"), std::string::npos) << c.out;
  EXPECT_NE(e2eSlurp(deck + ".err").find("ERROR - The translation was not saved"), std::string::npos);
  EXPECT_TRUE(dump(db) == before);
}

// An element on a node that no card defines is named once, with the deck's own node and element
// numbers and the card's line, in .err and on standard output; the database keeps nothing.
TEST_F(E2ESafety, AnElementOnANodeNoCardDefinesIsNamedOnceAndNothingIsStored) {
  const std::string db = newDb("missing.db");
  ASSERT_FALSE(db.empty());
  const std::string before = dump(db);
  // The last element names node 99, which the deck does not define.
  std::string text = gridDeck(3);
  text.insert(text.rfind("IEND"),
              "GELMNT1   1.00000000E+02  1.00000000E+02  1.50000000E+01  0.00000000E+00\n"
              "          1.00000000E+00  9.90000000E+01\n");
  const std::size_t line =
      static_cast<std::size_t>(std::count(text.begin(), text.begin() + text.rfind("GELMNT1"), '\n')) + 1;
  const std::string deck = writeDeck("missing.fem", text);
  const Child c = runTranslator({"-d", db, "-i", deck}, dir_);
  EXPECT_EQ(c.status, 255) << c.out;
  const std::string message = "ERROR - Node 99, which no GCOORD card of " + deck +
                              " defines, is named by the GELMNT1 card of line " + std::to_string(line) +
                              " (element 100): nothing of the deck is stored.";
  EXPECT_NE(c.out.find(message), std::string::npos) << c.out;
  const std::string err = e2eSlurp(deck + ".err");
  EXPECT_NE(err.find(message), std::string::npos) << err;
  EXPECT_EQ(err.find("Node 99", err.find(message) + message.size()), std::string::npos) << err;
  EXPECT_EQ(c.out.find("DbFCreate"), std::string::npos) << c.out;
  EXPECT_EQ(c.out.find("Exception caught at top level"), std::string::npos) << c.out;
  EXPECT_TRUE(dump(db) == before);
}

// At the error limit the .rej file holds its header and .err the errors and
// the limit's line.
TEST_F(E2ESafety, TheErrorLimitLeavesTheRejectHeaderAndTheErrors) {
  const std::string db = newDb("limit.db");
  ASSERT_FALSE(db.empty());
  std::string text;
  for (int i = 0; i < 6; ++i) text += "GCOORD    0.00000000E+00  1.00000000E+00  0.00000000E+00  0.00000000E+00\n";
  const std::string deck = writeDeck("zeros.fem", text);
  const Child c = runTranslator({"-d", db, "-i", deck}, dir_);
  EXPECT_EQ(c.status, kExceptionExit) << c.out;
  EXPECT_EQ(e2eSlurp(deck + ".rej").rfind("[ Line ][KEYWORD8] line from file ->\n", 0), 0u);
  const std::string err = e2eSlurp(deck + ".err");
  EXPECT_NE(err.find("ERROR -line 1 of deck zeros.fem: Invalid entity id"), std::string::npos) << err;
  EXPECT_NE(err.find("Too many errors (5) - giving up!"), std::string::npos) << err;
}

// A database that another process holds, or that cannot be written, gets
// its own message and status; the file is not called corrupt.
TEST_F(E2ESafety, ABusyDatabaseIsReportedAsBusy) {
  const std::string db = newDb("busy.db");
  ASSERT_FALSE(db.empty());
  const std::string deck = writeDeck("grid.fem", gridDeck(2));
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const Child c = runTranslator({"-d", db, "-i", deck}, dir_);
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_EQ(c.status, kBusyExit) << c.out;
  EXPECT_NE(c.out.find("Unable to open database " + db + ": it is in use by another process."), std::string::npos)
      << c.out;
  EXPECT_EQ(c.out.find("integrity"), std::string::npos) << c.out;
}

TEST_F(E2ESafety, AReadOnlyDatabaseIsReportedAsReadOnly) {
  const std::string db = newDb("readonly.db");
  ASSERT_FALSE(db.empty());
  const std::string deck = writeDeck("grid.fem", gridDeck(2));
  const std::string before = dump(db);
  // The database and its directory are not writable by the run's user (a
  // user other than root when the test runs as root).
  const std::string roDir = dir_ + "/ro";
  std::filesystem::create_directories(roDir);
  const std::string roDb = roDir + "/readonly.db";
  std::filesystem::rename(db, roDb);
  chmod(roDb.c_str(), 0444);
  chmod(roDir.c_str(), 0555);
  const bool root = geteuid() == 0;
  const Child c = runTranslator({"-d", roDb, "-i", deck}, dir_, [root] {
    if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
  });
  chmod(roDir.c_str(), 0755);
  ASSERT_NE(c.status, 127) << "uid 65534 cannot run the translator: a directory on its path is private";
  EXPECT_EQ(c.status, kReadOnlyExit) << c.out;
  EXPECT_NE(c.out.find("Unable to open database " + roDb + ": the database file cannot be written."), std::string::npos)
      << c.out;
  EXPECT_EQ(c.out.find("integrity"), std::string::npos) << c.out;
  chmod(roDb.c_str(), 0644);
  EXPECT_TRUE(dump(roDb) == before);
}

// A load card declaring 1e9 values that its lines do not hold is ignored with
// a warning; the declared count takes no memory.
TEST_F(E2ESafety, AHugeDeclaredLoadValueCountTakesNoMemory) {
  const std::string db = newDb("hugeload.db");
  ASSERT_FALSE(db.empty());
  const std::string text =
      gridDeck(1).insert(gridDeck(1).rfind("IEND"),
                         "BNDISPL   1.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n"
                         "          1.00000000E+00  1.00000000E+09  1.00000000E+00  2.00000000E+00\n");
  const std::string deck = writeDeck("hugeload.fem", text);
  const Child c = runTranslator({"-d", db, "-i", deck}, dir_);
  EXPECT_LT(c.status, 1000) << c.out;
  EXPECT_NE(c.out.find("ends before its 1000000000 values - card ignored."), std::string::npos) << c.out;
  if (kTracePeak) {
    EXPECT_GT(c.maxRssKb, 0);
    EXPECT_LT(c.maxRssKb, 100 * 1024);
  }
}

// Counts of 1e9 records, fields and text lines are refused at once, without
// memory sized by them.
TEST_F(E2ESafety, HugeDeclaredCountsAreRefusedWithoutTheirMemory) {
  const std::string db = newDb("huge.db");
  ASSERT_FALSE(db.empty());
  const char* decks[] = {
      "DATE      1.00000000E+00  0.00000000E+00  1.00000000E+09  7.20000000E+01\n        one record\n",
      "TEXT      1.00000000E+00  0.00000000E+00  1.00000000E+09  7.20000000E+01\n        one record\n",
      ("GSETMEMB  2.00000000E+09  1.00000000E+00  1.00000000E+00  1.00000000E+00\n"
       "                       1  1.00000000E+00  2.00000000E+00  3.00000000E+00\n"),
      "TDSETNAM  4.00000000E+00  1.00000000E+00  0.00000000E+00  1.00000000E+11\n        one line\n",
      "BNMASS    1.00000000E+00  1.00000000E+09  1.00000000E+00  1.00000000E+00\n",
  };
  int k = 0;
  for (const char* text : decks) {
    const std::string deck = writeDeck("huge" + std::to_string(++k) + ".fem", text);
    const Child c = runTranslator({"-d", db, "-i", deck}, dir_);
    EXPECT_EQ(c.status, kReadErrorExit) << text << c.out;
    EXPECT_NE(e2eSlurp(deck + ".err").find("Read error: "), std::string::npos) << text;
    if (kTracePeak) {
      EXPECT_GT(c.maxRssKb, 0) << text;
      EXPECT_LT(c.maxRssKb, 100 * 1024) << text;
    }
  }
}

// The reverse run of a few-thousand-element deck killed at moments spread
// over the run and packed around its commit: every database opens, passes
// its integrity check and is either as before the run or complete.
TEST_F(E2ESafety, AKilledRunLeavesTheDatabaseAsBeforeOrComplete) {
  const std::string deck = writeDeck("grid.fem", gridDeck(60));
  const std::string fresh = newDb("fresh.db");
  ASSERT_FALSE(fresh.empty());
  const std::string before = dump(fresh);
  ASSERT_FALSE(before.empty());

  // Every run writes <dir>/model.db: the job is named after the database.
  auto modelIn = [this](const std::string& name) {
    std::filesystem::create_directories(dir_ + "/" + name);
    return dir_ + "/" + name + "/model.db";
  };
  const std::string full = modelIn("full");
  std::filesystem::copy_file(fresh, full);
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(runTranslator({"-d", full, "-i", deck}, dir_).status, 0);
  const auto runTime = std::chrono::steady_clock::now() - t0;
  const std::string complete = dump(full);
  ASSERT_NE(complete, before);

  // Kills at fractions of the run, then at delays after the line that comes
  // right before the commit.
  std::vector<std::pair<bool, std::chrono::microseconds>> kills;
  for (int f = 1; f <= 9; ++f)
    kills.push_back({false, std::chrono::duration_cast<std::chrono::microseconds>(runTime * f / 10)});
  for (int us : {0, 200, 500, 1000, 2000, 4000, 8000, 15000, 30000, 60000})
    kills.push_back({true, std::chrono::microseconds(us)});

  int asBefore = 0, asComplete = 0;
  for (size_t k = 0; k < kills.size(); ++k) {
    const std::string db = modelIn("kill" + std::to_string(k));
    std::filesystem::copy_file(fresh, db);
    const std::string mlg = deck + ".mlg";
    std::remove(mlg.c_str());
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      if (chdir(dir_.c_str()) != 0) _exit(126);
      execl(KRV7ZEP_EXE, KRV7ZEP_EXE, "-d", db.c_str(), "-i", deck.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const auto start = std::chrono::steady_clock::now();
    if (kills[k].first) {
      // Waits for the line written just before the commit.
      while (e2eSlurp(mlg).find("Added client data to database") == std::string::npos &&
             waitpid(pid, nullptr, WNOHANG) == 0 && std::chrono::steady_clock::now() - start < runTime * 20)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    std::this_thread::sleep_for(kills[k].second);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const std::string after = dump(db);
    ASSERT_FALSE(after.empty()) << "kill " << k << ": the database does not open or is damaged";
    if (after == before)
      ++asBefore;
    else if (after == complete)
      ++asComplete;
    else
      ADD_FAILURE() << "kill " << k << ": the database holds part of the run";
  }
  EXPECT_GT(asBefore, 0);
  std::printf("kills: %zu, as before: %d, complete: %d\n", kills.size(), asBefore, asComplete);
}

}  // namespace
#endif
