// FEM deck reader: prototypes, read status, message files and rejected lines.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/file_bytes.h"
#include "trans/krv7zep/cards/bnmasscard.h"
#include "trans/krv7zep/cards/cardtable.h"
#include "trans/krv7zep/cards/gcoordcard.h"
#include "trans/krv7zep/cards/gelmnt1card.h"
#include "trans/krv7zep/cards/gnodecard.h"
#include "trans/gtrac/deck/messagelog.h"
#include "trans/gtrac/deck/runend.h"
#include "trans/gtrac/model/group.h"
#include "trans/gtrac/model/mpc.h"
#include "trans/krv7zep/main/zepdeck.h"
#include "trans/krv7zep/deckmodel/cdata.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {

std::string zdTmp() {
  const char* tmp = std::getenv("KRV_TEST_TMP");
  std::string dir = tmp ? tmp : "/tmp";
  mkdir(dir.c_str(), 0755);
  dir += "/zepdeck";
  mkdir(dir.c_str(), 0755);
  return dir;
}

std::string zdRead(const std::string& path) { return krvTestFileBytes(path); }

// Copies tests/data/krv7zep/<name> into the scratch directory as <as>.
std::string zdCopy(const std::string& name, const std::string& as) {
  std::string to = zdTmp() + "/" + as;
  std::ofstream(to, std::ios::binary) << zdRead(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/" + name);
  return to;
}

// Reads a deck as the reverse driver does; the message files are closed after.
struct DeckRun {
  explicit DeckRun(const std::string& deckName, CZepCard* extraPrototype = nullptr) : cursor(deckName.c_str(), 8) {
    if (extraPrototype) deck.addPrototype(extraPrototype);
    cursor.setDeckName(deckName.c_str());
    testing::internal::CaptureStdout();
    deck.read(cursor, model);
    out = testing::internal::GetCapturedStdout();
    infoStream.close();
    errorStream.close();
    infoStream.setEcho(0);
    errorStream.setEcho(0);
  }
  size_t count(const char* keyword) { return deck.factory().instances(keyword)->entries(); }

  CZepCursor cursor;
  CZepDeck deck;
  GroupStore groups;
  MpcStore mpcs;
  CDataStore clientData;
  CZepFEM model{groups, mpcs, clientData};
  std::string out;
};

// A card whose read fails, as a card with data it cannot take does.
class FailCard : public CZepCard {
 public:
  CZepCard* clone() const override { return new FailCard(*this); }
  int read(CZepCursor&) override { return 7; }
  int store(CZepFEM&) override { return 0; }
  RWCString keyword() const override { return "FAILCARD"; }
  int id() const override { return 0; }
};

TEST(ZepCardTable, FiftyNineKeywordsInRegistrationOrder) {
  ASSERT_EQ(zepCardTableSize, 59);
  const std::vector<std::string> expect{
      "DATE",    "IDENT",    "GCOORD",   "MORSSOL",  "BNTRCOS", "BNDOF",    "GELMNT1",  "MISOSEL", "MISOPL",  "MORSMEL",
      "MORSSEL", "BNDISPL",  "BNLOAD",   "BNTEMP",   "BGRAV",   "BEUSLO",   "BEUVLO",   "BELLO2",  "BELOAD1", "BEISTE",
      "BNACCLO", "GBARM",    "GBOX",     "GCHAN",    "GCHANR",  "GIORH",    "GIORHR",   "GLSEC",   "GLSECR",  "GPIPE",
      "GUSYI",   "GELTH",    "GBEAMG",   "GSEPSPEC", "GSLAYER", "GSLPLATE", "GSLSTIFF", "GECC",    "GELREF1", "GUNIVEC",
      "GECCEN",  "BELFIX",   "MGDAMP",   "MGMASS",   "MGSPRNG", "GNODE",    "MTRMEL",   "MTRSEL",  "MTRSOL",  "TEXT",
      "TDLOAD",  "TDSETNAM", "GSETMEMB", "BLDEP",    "BNBCD",   "BRIGAC",   "BRIGVE",   "BNMASS",  "IEND"};
  CZepDeck deck;
  ASSERT_EQ(deck.factory().numPrototypes(), 59u);
  for (int i = 0; i < 59; ++i) {
    std::string kw = expect[static_cast<size_t>(i)];
    kw.resize(8, ' ');
    EXPECT_EQ(std::string(zepCardTable[i].keyword), kw);
    CZepCard* proto = deck.factory().prototype(static_cast<size_t>(i));
    EXPECT_EQ(proto->keyword(), kw);
    EXPECT_EQ(proto->id(), 0);
    CZepCard* copy = proto->clone();
    EXPECT_EQ(copy->keyword(), kw);
    delete copy;
  }
}

TEST(ZepDeck, ReadsKnownCardsAndRejectsTheRest) {
  const std::string deckName = zdCopy("small.fem", "small.fem");
  DeckRun run(deckName);
  EXPECT_EQ(run.deck.status(), 0);
  EXPECT_EQ(run.count("IDENT   "), 1u);
  EXPECT_EQ(run.count("GCOORD  "), 2u);
  EXPECT_EQ(run.count("GELMNT1 "), 1u);
  EXPECT_EQ(run.count("GNODE   "), 1u);
  EXPECT_EQ(run.count("IEND    "), 1u);

  // The continuation line belongs to the GELMNT1 card.
  auto* el = static_cast<CZepGELMNT1Card*>((*run.deck.factory().instances("GELMNT1 "))[0]);
  ASSERT_EQ(el->fields().numLines(), 2);
  EXPECT_EQ(el->fields().value(2), 15.0f);
  EXPECT_EQ(el->fields().value(5), 2.0f);
  EXPECT_EQ(el->id(), 1);

  EXPECT_EQ(zdRead(deckName + ".rej"),
            "[ Line ][KEYWORD8] line from file ->\n"
            "[     4][XYZCARD ] XYZCARD   1.00000000E+00\n"
            "[     7][        ] \n"
            "[     8][gnode   ] gnode     1.00000000E+00  1.00000000E+00  6.00000000E+00  1.23456000E+05\n");
  const std::string mlg = zdRead(deckName + ".mlg");
  EXPECT_EQ(mlg.rfind("Writing info messages to file: " + deckName +
                          ".mlg\n"
                          "       error messages to file: " +
                          deckName +
                          ".err\n"
                          "       rejected cards to file: " +
                          deckName +
                          ".rej\n"
                          "Finished reading the deck (",
                      0),
            0u)
      << mlg;
  EXPECT_NE(run.out.find("Finished reading the deck ("), std::string::npos);  // echoed
  struct stat st;
  EXPECT_EQ(stat((deckName + ".err").c_str(), &st), 0);
}

// Lines of unknown keywords only: every line is rejected, and with no card read the deck is not
// one: status 1 and the cause.
TEST(ZepDeck, OnlyUnknownKeywordsAreReadToTheEndAndGiveStatusOne) {
  const std::string deckName = zdCopy("unknown.fem", "unknown.fem");
  DeckRun run(deckName);
  EXPECT_EQ(run.deck.status(), 1);
  EXPECT_EQ(zdRead(deckName + ".rej"),
            "[ Line ][KEYWORD8] line from file ->\n"
            "[     1][UNKNOWN1] UNKNOWN1  1.0\n"
            "[     2][NOTACARD] NOTACARD  2.0\n"
            "[     3][ZZZ     ] ZZZ\n"
            "Translation terminated prior to reading [Line 4]\n"
            "Cause: No card could be read from the deck " +
                deckName + ": all of its 3 card lines were rejected.\n");
}

TEST(ZepDeck, EmptyDeckGivesStatusOneAndTerminationLines) {
  const std::string deckName = zdCopy("empty.fem", "empty.fem");
  DeckRun run(deckName);
  EXPECT_EQ(run.deck.status(), 1);
  EXPECT_EQ(zdRead(deckName + ".rej"),
            "[ Line ][KEYWORD8] line from file ->\n"
            "Translation terminated prior to reading [Line 1]\n"
            "Cause: The deck " +
                deckName + " is empty.\n");
}

TEST(ZepDeck, CardReadErrorStopsReadingWithItsStatus) {
  const std::string deckName = zdCopy("readerror.fem", "readerror.fem");
  DeckRun run(deckName, new FailCard());
  EXPECT_EQ(run.deck.status(), 7);
  EXPECT_EQ(run.count("GNODE   "), 1u);  // the card after the failing one is not read
  // The card's line is no rejected line: the termination lines name where the read stopped.
  EXPECT_EQ(zdRead(deckName + ".rej"),
            "[ Line ][KEYWORD8] line from file ->\n"
            "Translation terminated prior to reading [Line 3]\n"
            "Likely cause: unsupported data.  Please check against krv7zep manual \n");
}

TEST(ZepDeck, MissingDeckGivesStatusOne) {
  const std::string deckName = zdTmp() + "/absent.fem";
  testing::internal::CaptureStderr();
  DeckRun run(deckName);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(run.deck.status(), 1);
}

TEST(ZepDeck, OverlongLineIsAReadError) {
  const std::string deckName = zdTmp() + "/longline.fem";
  std::ofstream(deckName) << "IDENT     1.0\n" << std::string(300, '1') << "\nIEND\n";
  DeckRun run(deckName);
  EXPECT_EQ(run.deck.status(), 1);
  EXPECT_NE(zdRead(deckName + ".rej").find("Translation terminated prior to reading [Line 2]\n"), std::string::npos);
}

TEST(ZepDeck, BnmassGetsItsThreeDependentsRightAfterRead) {
  const std::string deckName = zdCopy("bnmass.fem", "bnmass.fem");
  DeckRun run(deckName);
  EXPECT_EQ(run.deck.status(), 0);
  ASSERT_EQ(run.count("BNMASS  "), 1u);
  auto* mass = static_cast<CZepBNMASSCard*>((*run.deck.factory().instances("BNMASS  "))[0]);
  EXPECT_EQ(mass->fields().numLines(), 2);
  EXPECT_EQ(mass->fields().value(4), 7.0f);
  const char* deps[3] = {"GELMNT1 ", "GELREF1 ", "MGMASS  "};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(run.count(deps[i]), 1u) << deps[i];
    EXPECT_EQ(mass->dependent(i), (*run.deck.factory().instances(deps[i]))[0]);
  }
  EXPECT_EQ(run.count("IEND    "), 1u);
}

TEST(ZepDeck, DeckWithoutDotIsReadAsDatWithMessageFilesOnTheGivenName) {
  zdCopy("small.fem", "model.dat");
  const std::string deckName = zdTmp() + "/model";
  DeckRun run(deckName);
  EXPECT_EQ(run.deck.status(), 0);
  EXPECT_EQ(run.count("GCOORD  "), 2u);
  struct stat st;
  EXPECT_EQ(stat((deckName + ".mlg").c_str(), &st), 0);
  EXPECT_EQ(stat((deckName + ".err").c_str(), &st), 0);
  EXPECT_EQ(stat((deckName + ".rej").c_str(), &st), 0);
}

// The GCOORD, GNODE and GELMNT1 cards of a deck read, as "C<node>(x,y,z)", "N<node>(external,
// dofs)" and "E<element>(<nodes>)", then the lines of the reject file after its header.
std::string zdCards(const std::string& name, const std::string& text) {
  const std::string deckName = zdTmp() + "/" + name;
  std::ofstream(deckName, std::ios::binary) << text;
  DeckRun run(deckName);
  std::string out;
  char item[160];
  for (CZepCard* c : *run.deck.factory().instances("GCOORD  ")) {
    auto* g = static_cast<CZepGCOORDCard*>(c);
    std::snprintf(item, sizeof item, "C%g(%g,%g,%g) ", g->nodeNumber(), g->x(), g->y(), g->z());
    out += item;
  }
  for (CZepCard* c : *run.deck.factory().instances("GNODE   ")) {
    auto* g = static_cast<CZepGNODECard*>(c);
    std::snprintf(item, sizeof item, "N%g(%g,%g) ", g->nodeNumber(), g->externalNumber(), g->numDofs());
    out += item;
  }
  for (CZepCard* c : *run.deck.factory().instances("GELMNT1 ")) {
    const CZepCardFields fields = static_cast<CZepGELMNT1Card*>(c)->fields();
    std::snprintf(item, sizeof item, "E%g(", fields.value(1));
    out += item;
    for (int i = 4; i < fields.numValues(); ++i) {
      std::snprintf(item, sizeof item, i > 4 ? ",%g" : "%g", fields.value(i));
      out += item;
    }
    out += ") ";
  }
  const std::string rej = zdRead(deckName + ".rej");
  out += "rej:" + rej.substr(rej.find('\n') + 1);
  return out;
}

// Line ends, short lines, tabs, skipped lines and continuations read into the same cards.
TEST(ZepDeck, LineShapesReadIntoCards) {
  const std::string c1 = "GCOORD    1.00000000E+00  2.50000000E-01 -3.00000000E+00  1.00000000E+01";
  const std::string n7 = "GNODE     7.00000000E+00  1.00000000E+00  6.00000000E+00  1.23456000E+05";
  const std::string e5 = "GELMNT1   1.00000000E+00  5.00000000E+00  8.00000000E+00  0.00000000E+00";
  const std::string e5a = "          1.00000000E+00  2.00000000E+00  3.00000000E+00  4.00000000E+00";
  const std::string e5b = "          5.00000000E+00  6.00000000E+00  7.00000000E+00  8.00000000E+00";
  const std::string cards = "C1(0.25,-3,10) N1(7,6) E5(1,2,3,4,5,6,7,8) rej:";
  const struct {
    std::string text;
    std::string cards;
  } cases[] = {
      {c1 + "\n" + n7 + "\n" + e5 + "\n" + e5a + "\n" + e5b + "\nIEND\n", cards},
      {c1 + "\r\n" + n7 + "\r\n" + e5 + "\r\n" + e5a + "\r\n" + e5b + "\r\nIEND\r\n", cards},
      {c1 + "\n" + n7 + "\n" + e5 + "\n" + e5a + "\n" + e5b, cards},
      {c1 + "\r\n" + n7 + "\r\n" + e5 + "\r\n" + e5a + "\r\n" + e5b + "\r", cards},
      // Blank lines and lines of signs only are skipped, inside a card too; an empty line is not.
      {"\n---- ! /\n" + c1 + "\n  \n" + n7 + "\n" + e5 + "\n\t\n" + e5a + "\n--\n" + e5b + "\n",
       cards + "[     1][        ] \n"},
      // Text past the fourth field and lines of odd length.
      {c1 + " 9.0\n" + n7 + "X\n" + e5 + "\n" + e5a + "12345\n" + e5b + "1\n", cards},
      // Short lines: missing and short fields read as 0, fields of blanks and tabs.
      {"GCOORD    2.00000000E+00     0.5\nGCOORD    3.0\t\t\t\nGCOORD  \t4.0            \t 4.5\n",
       "C2(0.5,0,0) C3(0,0,0) C4(4.5,0,0) rej:"},
      // A continuation line that ends early leaves the element's remaining nodes 0.
      {e5 + "\n          1.0\n          5.0             6.0\n", "E5(1,0,0,0,5,6,0,0) rej:"},
      // An empty line is a card of its own, rejected.
      {c1 + "\n\n" + n7 + "\n", "C1(0.25,-3,10) N1(7,6) rej:[     2][        ] \n"},
      {c1 + "\r\n\r\n" + n7, "C1(0.25,-3,10) N1(7,6) rej:[     2][        ] \n"},
  };
  int k = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(zdCards("shape" + std::to_string(k) + ".fem", c.text), c.cards) << k;
    ++k;
  }
}

TEST(ZepDeck, RejectedLineNumberWidensPastSixDigits) {
  EXPECT_EQ(CZepDeck::rejectedLine(1234567, "ABC     ", "ABC 1"), "[1234567][ABC     ] ABC 1");
}

// The error after the fifth ends the run from inside the deck read: the
// read loses bad lines, not the end of the run.
TEST(ZepDeckDeathTest, SixthCardErrorEndsTheRunWithMinusOne) {
  const std::string deckName = zdTmp() + "/six_errors.fem";
  {
    std::ofstream out(deckName, std::ios::binary);
    for (int i = 0; i < 6; ++i) out << "GCOORD    0.00000000E+00  3.00000000E+00  0.00000000E+00  0.00000000E+00\n";
    out << "IEND      0.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh error count
  EXPECT_EXIT(
      {
        std::cout.flush();
        dup2(STDERR_FILENO, STDOUT_FILENO);
        std::exit(runUntilEnd([&deckName] {
          CZepCursor cursor(deckName.c_str(), 8);
          cursor.setDeckName(deckName.c_str());
          CZepDeck deck;
          GroupStore groups;
          MpcStore mpcs;
          CDataStore clientData;
          CZepFEM model(groups, mpcs, clientData);
          deck.read(cursor, model);
          return deck.status();
        }));
      },
      testing::ExitedWithCode(255),
      "Invalid entity id \\(GCOORD node number 0\\)\nToo many errors \\(5\\) - giving up!\n$");
}

// The threads that read a deck: the count set, else KRV7ZEP_THREADS when it holds a count, else
// the processors the process may run on.
TEST(ZepDeck, ReadThreadsFollowTheSettingThenTheEnvironmentThenTheProcessors) {
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  const int processors = CPU_COUNT(&set);
  const char* saved = std::getenv("KRV7ZEP_THREADS");
  const std::string kept = saved ? saved : "";
  unsetenv("KRV7ZEP_THREADS");
  zepSetReadThreads(0);
  EXPECT_EQ(zepReadThreads(), processors);
  EXPECT_FALSE(zepReadThreadsSet());
  for (const char* bad : {"", "0", "-2", "3x", "257", "many"}) {
    setenv("KRV7ZEP_THREADS", bad, 1);
    EXPECT_EQ(zepReadThreads(), processors) << bad;
    EXPECT_FALSE(zepReadThreadsSet()) << bad;
  }
  setenv("KRV7ZEP_THREADS", "5", 1);
  EXPECT_EQ(zepReadThreads(), 5);
  EXPECT_TRUE(zepReadThreadsSet());
  zepSetReadThreads(3);
  EXPECT_EQ(zepReadThreads(), 3);
  zepSetReadThreads(0);
  EXPECT_EQ(zepReadThreads(), 5);
  if (saved)
    setenv("KRV7ZEP_THREADS", kept.c_str(), 1);
  else
    unsetenv("KRV7ZEP_THREADS");
}

// What a read leaves: every prototype's cards by keyword and id in order, the rejected lines, the
// message files with the seconds blanked, and standard output.
std::string zdReadResult(const std::string& deckName, int threads) {
  zepSetReadThreads(threads);
  CMessageLog::resetCounts();
  std::string result;
  {
    DeckRun run(deckName);
    result = "status " + std::to_string(run.deck.status()) + "\n";
    CZepDeck::Factory& f = run.deck.factory();
    for (std::size_t p = 0; p < f.numPrototypes(); ++p) {
      result += f.prototype(p)->keyword().std() + ":";
      for (CZepCard* card : f.instancesAt(p)) result += " " + std::to_string(card->id());
      result += "\n";
    }
    result += "out:\n" + run.out;
  }
  zepSetReadThreads(0);
  std::string mlg = zdRead(deckName + ".mlg");
  // Each "(N seconds)" as "(_ seconds)".
  std::string masked;
  std::size_t from = 0;
  for (std::size_t at = mlg.find(" seconds)"); at != std::string::npos; at = mlg.find(" seconds)", at + 1)) {
    const std::size_t open = mlg.rfind('(', at);
    if (open == std::string::npos || open < from) continue;
    masked += mlg.substr(from, open + 1 - from) + "_";
    from = at;
  }
  mlg = masked + mlg.substr(from);
  return result + "rej:\n" + zdRead(deckName + ".rej") + "err:\n" + zdRead(deckName + ".err") + "mlg:\n" + mlg;
}

// A deck read by several threads gives the cards, messages and rejected lines of one thread: decks
// with every card kind, rejected lines, read errors and a deck cut inside a card.
TEST(ZepDeck, ReadInRangesGivesWhatOneThreadReads) {
  std::vector<std::string> decks;
  const std::filesystem::path root = std::filesystem::path(KRV_TEST_DATA_DIR) / "krv7zep";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string rel = std::filesystem::relative(entry.path(), root).string();
    if (entry.is_regular_file() && entry.path().extension() == ".fem" && rel.rfind("expected", 0) != 0)
      decks.push_back(rel);
  }
  ASSERT_GT(decks.size(), 30u);
  for (const std::string& name : decks) {
    std::string as = name;
    for (char& c : as)
      if (c == '/') c = '_';
    const std::string deckName = zdCopy(name, "ranges_" + as);
    const std::string one = zdReadResult(deckName, 1);
    EXPECT_NE(one.find("status "), std::string::npos);
    for (int threads : {2, 4, 7}) EXPECT_EQ(zdReadResult(deckName, threads), one) << name << " " << threads;
  }
}

// The error limit reached inside a deck read by several threads ends the run at the same card.
TEST(ZepDeckDeathTest, SixthCardErrorEndsTheRunReadInRanges) {
  const std::string deckName = zdTmp() + "/six_errors_ranges.fem";
  {
    std::ofstream out(deckName, std::ios::binary);
    for (int i = 0; i < 40; ++i) {
      out << "GNODE     1.00000000E+00  1.00000000E+00  6.00000000E+00  1.23456000E+05\n";
      if (i % 6 == 5) out << "GCOORD    0.00000000E+00  3.00000000E+00  0.00000000E+00  0.00000000E+00\n";
    }
    out << "IEND      0.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::cout.flush();
        dup2(STDERR_FILENO, STDOUT_FILENO);
        zepSetReadThreads(5);
        std::exit(runUntilEnd([&deckName] {
          CZepCursor cursor(deckName.c_str(), 8);
          cursor.setDeckName(deckName.c_str());
          CZepDeck deck;
          GroupStore groups;
          MpcStore mpcs;
          CDataStore clientData;
          CZepFEM model(groups, mpcs, clientData);
          deck.read(cursor, model);
          return deck.status();
        }));
      },
      testing::ExitedWithCode(255),
      "Invalid entity id \\(GCOORD node number 0\\)\nToo many errors \\(5\\) - giving up!\n$");
}

}  // namespace
