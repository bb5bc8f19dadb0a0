// Decks that cannot be read name their cause: an empty deck, a folder given as the deck, a line
// too long for a card, a card whose lines the end of the deck cuts off, a text without one card.
// The run ends with the unread-deck status (-1001, 23 to the shell), the .rej file says why and
// the database holds no job.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

namespace fs = std::filesystem;

struct DeckCase {
  const char* name;
  const char* deck;            // file name given with -i
  const char* cause;           // expected on standard output and in the .rej file
  const char* text = nullptr;  // the deck's lines, for decks of cards
};

const char* const kNodeLine = "GCOORD    1.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n";
// A quadrilateral shell element: its four nodes follow on the next line.
const std::string kShellHead = "GELMNT1   1.00100000E+03  1.00000000E+00  2.40000000E+01  0.00000000E+00\n";
// An eight-node shell element: its nodes take the next two lines.
const std::string kCurvedShell = std::string(kNodeLine) +
                                 "GELMNT1   1.00100000E+03  1.00000000E+00  2.80000000E+01  0.00000000E+00\n" +
                                 "          1.00000000E+00  1.00000000E+00  1.00000000E+00  1.00000000E+00\n";
const std::string kCutShell = kNodeLine + kShellHead;
// A text that is not a deck: two lines of a password file, each starting with a letter as a card
// line does.
const char* const kPasswordLines =
    "root:x:0:0:root:/root:/bin/bash\n"
    "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n";

// Rows of the Job table, or -1 when the database cannot be read.
int jobCount(const std::string& path) {
  sqlite3* db = nullptr;
  int count = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM Job", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      count = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return count;
}

class E2EDeckFailures : public ::testing::TestWithParam<DeckCase> {};

TEST_P(E2EDeckFailures, CauseIsNamed) {
  const DeckCase& c = GetParam();
  const std::string dir = e2eTmp() + "/e2e_deckfail_" + c.name + "_" + std::to_string(getpid());
  fs::remove_all(dir);
  ASSERT_TRUE(fs::create_directories(dir));
  const std::string deck = dir + "/" + c.deck;
  const std::string kind = c.name;
  if (kind == "empty") {
    std::ofstream(deck).flush();
  } else if (kind == "folder") {
    ASSERT_TRUE(fs::create_directory(deck));
  } else if (c.text != nullptr) {
    std::ofstream(deck) << c.text;
  } else {
    std::ofstream out(deck);
    out << "GCOORD    1.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n";
    out << "GCOORD  " << std::string(300, '1') << "\n";
  }
  const std::string db = e2eNewDatabase(dir.substr(e2eTmp().size() + 1) + "/m.db");
  ASSERT_FALSE(db.empty());
  const RunResult r = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-i", c.deck}, {}, dir);
  EXPECT_EQ(r.status, 23) << r.out;
  const std::string cause = std::string("ERROR - ") + c.cause;
  EXPECT_NE(r.out.find(cause), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("deck read successfully"), std::string::npos) << r.out;
  EXPECT_EQ(jobCount(db), 0);
  if (kind != "folder") {
    const std::string rej = e2eSlurp(deck + ".rej");
    EXPECT_NE(rej.find(std::string("Cause: ") + c.cause), std::string::npos) << rej;
    EXPECT_EQ(rej.find("unsupported data"), std::string::npos) << rej;
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Decks, E2EDeckFailures,
                         ::testing::Values(DeckCase{"empty", "e.fem", "The deck e.fem is empty."},
                                           DeckCase{"folder", "d.fem", "The deck d.fem is not a file."},
                                           DeckCase{"longline", "l.fem",
                                                    "Line 2 of the deck l.fem is longer than 254 characters."},
                                           DeckCase{"cutcard", "c.fem",
                                                    "The deck c.fem ends inside the GELMNT1 card of line 2: lines of "
                                                    "the card are missing.",
                                                    kCutShell.c_str()},
                                           DeckCase{"cutnodes", "n.fem",
                                                    "The deck n.fem ends inside the GELMNT1 card of line 2: lines of "
                                                    "the card are missing.",
                                                    kCurvedShell.c_str()},
                                           DeckCase{"notadeck", "p.fem",
                                                    "No card could be read from the deck p.fem: all of its 2 card "
                                                    "lines were rejected.",
                                                    kPasswordLines}),
                         [](const ::testing::TestParamInfo<DeckCase>& info) { return std::string(info.param.name); });

// A card whose further lines may be left out ends the deck as well as any other card: a load case
// without its name line is read and stored.
TEST(E2EDeckEnd, CardWithoutItsOptionalLineEndsTheDeck) {
  const std::string dir = e2eTmp() + "/e2e_deckend_" + std::to_string(getpid());
  fs::remove_all(dir);
  ASSERT_TRUE(fs::create_directories(dir));
  std::ofstream(dir + "/o.fem") << kNodeLine
                                << "TDLOAD    4.00000000E+00  1.00000000E+00  1.00000000E+00  0.00000000E+00\n";
  const std::string db = e2eNewDatabase(dir.substr(e2eTmp().size() + 1) + "/m.db");
  ASSERT_FALSE(db.empty());
  const RunResult r = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-i", "o.fem"}, {}, dir);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("deck read successfully"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("ends inside"), std::string::npos) << r.out;
  fs::remove_all(dir);
}

}  // namespace
#endif
