// A forward run that has nothing to store reads the database and changes nothing in it: for decks
// of every card kind, the database file keeps its bytes and its modification time (nothing was
// committed or written back), no journal is left beside it, and every run writes the same FEM
// file. A model with loads stores the evaluation of its loads in the first run; the runs after it
// change nothing.
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The file's modification time in nanoseconds; -1 when it cannot be read.
long long e2eMtimeNs(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

bool e2eExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

struct ReadOnlyDeck {
  const char* stem;
  bool storesEvaluations;  // the first forward run stores the evaluated loads
};

class E2EForwardReadOnly : public testing::TestWithParam<ReadOnlyDeck> {};

TEST_P(E2EForwardReadOnly, LeavesTheDatabaseUntouchedAndWritesTheSameFile) {
  const std::string stem = GetParam().stem;
  const std::string dir = e2eTmp() + "/e2e_fwd_readonly_" + stem;
  mkdir(dir.c_str(), 0755);
  const std::string db = e2eNewDatabase("e2e_fwd_readonly_" + stem + "/" + stem + ".db");
  ASSERT_FALSE(db.empty());
  const std::string deck = dir + "/" + stem + ".fem";
  {
    std::ifstream in(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/" + stem + ".fem", std::ios::binary);
    std::ofstream out(deck, std::ios::binary);
    out << in.rdbuf();
    ASSERT_TRUE(in && out) << stem;
  }
  const RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
  ASSERT_EQ(rev.status, 0) << rev.out;
  const std::string job = stem + "_" + stem;
  if (GetParam().storesEvaluations) {
    const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", job});
    ASSERT_EQ(fwd.status, 0) << stem << "\n" << fwd.out;
  }
  const std::string before = e2eSlurp(db);
  ASSERT_FALSE(before.empty());
  // An old modification time: any write to the file during a run makes it the present.
  const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, db.c_str(), old, 0), 0);
  const long long stamp = e2eMtimeNs(db);
  ASSERT_EQ(stamp, 1000000000LL * 1000000000LL);
  std::vector<std::string> first;
  for (int run = 0; run < 2; ++run) {
    const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", job});
    ASSERT_EQ(fwd.status, 0) << stem << " run " << run << "\n" << fwd.out;
    EXPECT_EQ(e2eMtimeNs(db), stamp) << stem << " run " << run << ": the database file was written";
    EXPECT_TRUE(e2eSlurp(db) == before) << stem << " run " << run << ": the database's bytes changed";
    EXPECT_FALSE(e2eExists(db + "-journal") || e2eExists(db + "-wal")) << stem << " run " << run;
    const std::string fem = e2eSlurp(dir + "/Reader_JobT1.FEM");
    ASSERT_FALSE(fem.empty()) << stem;
    if (run == 0)
      first = e2eLinesWithoutDate(fem);
    else
      EXPECT_TRUE(e2eLinesWithoutDate(fem) == first) << stem;
  }
}

INSTANTIATE_TEST_SUITE_P(Decks, E2EForwardReadOnly,
                         testing::Values(ReadOnlyDeck{"roundtrip", false}, ReadOnlyDeck{"shell_solid", false},
                                         ReadOnlyDeck{"groups", false}, ReadOnlyDeck{"mpc", false},
                                         ReadOnlyDeck{"loads_model", false}, ReadOnlyDeck{"laminate", false},
                                         ReadOnlyDeck{"anisotropic", false}, ReadOnlyDeck{"beamframe", false},
                                         ReadOnlyDeck{"small", false}, ReadOnlyDeck{"materials_loads", true},
                                         ReadOnlyDeck{"element_loads", true}));

}  // namespace
#endif
