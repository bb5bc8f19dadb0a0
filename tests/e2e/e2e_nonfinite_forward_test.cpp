// A database whose real values another program made infinite (an edit through a writer that keeps
// every page's checksum): the forward run writes no such value into a FEM file. It fails, names
// the card, its id and its line in the error file, keeps the job's FEM file of the clean run as it
// was and what it wrote under the incomplete name; the same database with the value put back
// writes the clean run's cards again.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

namespace fs = std::filesystem;

class E2ENonFiniteForward : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = e2eTmp() + "/e2e_nonfinite_" + name + "_" + std::to_string(getpid());
    fs::remove_all(dir_);
    ASSERT_TRUE(fs::create_directories(dir_));
    fs::copy_file(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/roundtrip.fem", dir_ + "/r.fem");
    ASSERT_FALSE(e2eNewDatabase(dir_.substr(e2eTmp().size() + 1) + "/m.db").empty());
    const RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-i", "r.fem"}, {}, dir_);
    ASSERT_EQ(rev.status, 0) << rev.out;
    const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_r"}, {}, dir_);
    ASSERT_EQ(fwd.status, 0) << fwd.out;
    good_ = e2eSlurp(dir_ + "/Reader_JobT1.FEM");
    ASSERT_NE(good_.find("IEND"), std::string::npos);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs `text` through the process's checking VFS (the default one, which keeps the checksums);
  // the rows it changed.
  int sql(const std::string& text) {
    sqlite3* s = nullptr;
    int changes = -1;
    if (sqlite3_open_v2((dir_ + "/m.db").c_str(), &s, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(s, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
      changes = sqlite3_changes(s);
    sqlite3_close(s);
    return changes;
  }

  std::string dir_, good_;
};

// The material's modulus (property 2 of MaterialPropValue), its density (16) and Poisson's ratio
// (5), each made +infinity or -infinity: the MISOSEL card (material 1, line 102 of the clean
// file) is named, and no FEM file other than the clean one takes the job's name.
TEST_F(E2ENonFiniteForward, AnInfiniteMaterialValueFailsTheRunNamingItsCard) {
  // The line of the MISOSEL card in the clean file, counted here.
  const size_t at = good_.find("\nMISOSEL ");
  ASSERT_NE(at, std::string::npos);
  const long line = 2 + std::count(good_.begin(), good_.begin() + static_cast<long>(at), '\n');
  struct Case {
    int property;
    const char* value;
    const char* named;
  };
  const std::vector<Case> cases = {{2, "9e999", "infinity"}, {16, "-9e999", "-infinity"}, {5, "9e999", "infinity"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    ASSERT_EQ(sql("UPDATE MaterialPropValue SET matlValue=" + std::string(c.value) +
                  " WHERE materialPropId=" + std::to_string(c.property)),
              1);
    const std::string before = e2eSlurp(dir_ + "/Reader_JobT1.FEM");
    const RunResult run = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_r"}, {}, dir_);
    EXPECT_EQ(run.status, 255) << run.out;
    const std::string err = e2eSlurp(dir_ + "/Reader_JobT1.FEM.err");
    EXPECT_NE(
        err.find("ERROR - The MISOSEL card 1 at line " + std::to_string(line) +
                 " of the FEM file holds a value that is not finite (" + c.named + "): the FEM file cannot hold it."),
        std::string::npos)
        << err;
    EXPECT_NE(err.find("is not complete: 1 value of the database is not finite"), std::string::npos) << err;
    EXPECT_EQ(err.find("Completed Translation of FEM file"), std::string::npos) << err;
    // The job's file is the one of the run before; what the run wrote is not whole.
    EXPECT_EQ(e2eSlurp(dir_ + "/Reader_JobT1.FEM"), before);
    EXPECT_TRUE(fs::exists(dir_ + "/Reader_JobT1.FEM.incomplete"));
    // The value put back (as the clean file gives it, in single precision): the clean cards again.
    const std::vector<E2ECard> cards = e2eCards(good_);
    double clean = 0.0;
    for (const E2ECard& card : cards)
      if (card.keyword == "MISOSEL") clean = card.values[c.property == 2 ? 1 : c.property == 5 ? 2 : 3];
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", clean);
    ASSERT_EQ(sql("UPDATE MaterialPropValue SET matlValue=" + std::string(text) +
                  " WHERE materialPropId=" + std::to_string(c.property)),
              1);
    const RunResult again = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_r"}, {}, dir_);
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_FALSE(fs::exists(dir_ + "/Reader_JobT1.FEM.incomplete"));
    std::vector<E2ECard> now = e2eCards(e2eSlurp(dir_ + "/Reader_JobT1.FEM"));
    ASSERT_EQ(now.size(), cards.size());
    for (size_t i = 0; i < cards.size(); ++i) {
      if (cards[i].keyword != "DATE") {
        EXPECT_EQ(now[i].values, cards[i].values) << cards[i].keyword;
      }
    }
  }
}

}  // namespace
#endif
