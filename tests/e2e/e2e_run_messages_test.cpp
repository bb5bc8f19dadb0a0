// What a user sees when a run fails or meets a card it cannot use: one message for each failure,
// naming the file, the ids and the deck lines; no message files for a deck never opened; no
// journal beside a database the run did not change; a failed forward run keeps the job's FEM file
// and puts what it wrote under a name that says it is incomplete.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/e2e_open_probe.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

namespace fs = std::filesystem;

// How often `what` occurs in `text`.
int e2eCount(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The 1-based number of the deck line that starts with `line`; 0 when none does.
int e2eLineOf(const std::string& deck, const std::string& line) {
  int number = 1;
  for (std::size_t at = 0; at < deck.size(); ++number) {
    if (deck.compare(at, line.size(), line) == 0) return number;
    const std::size_t eol = deck.find('\n', at);
    if (eol == std::string::npos) break;
    at = eol + 1;
  }
  return 0;
}

std::string e2eBytes(const std::string& path) { return e2eSlurp(path); }

// A scratch folder with a new database m.db, removed with the object.
struct MsgDir {
  std::string dir;
  std::string db;
  explicit MsgDir(const std::string& tag) : dir(e2eTmp() + "/e2e_msg_" + tag + "_" + std::to_string(getpid())) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    db = e2eNewDatabase(dir.substr(e2eTmp().size() + 1) + "/m.db");
  }
  ~MsgDir() {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }
  MsgDir(const MsgDir&) = delete;
  MsgDir& operator=(const MsgDir&) = delete;
  RunResult run(const std::vector<std::string>& args) const {
    std::vector<std::string> all{KRV7ZEP_EXE};
    all.insert(all.end(), args.begin(), args.end());
    return e2eRun(all, {}, dir);
  }
  void write(const std::string& name, const std::string& text) const { std::ofstream(dir + "/" + name) << text; }
};

// Two four-node shells of material `material` and 3 (nodes 1 to 6, internal numbers 1 and 2,
// external numbers `ext1` and `ext2`, the second with internal number `int2`), their thickness
// and material 3, a support of node 1 and, when `bcNode` is set, one of that node.
std::string e2eTwoShells(double material, double ext1, double ext2, double int2, double bcNode) {
  std::string s = e2eCard("IDENT", {1, 1, 1});
  for (int j = 0, n = 1; j < 2; ++j)
    for (int i = 0; i < 3; ++i, ++n) s += e2eCard("GCOORD", {double(n), double(i), double(j), 0});
  s += e2eCard("GELMNT1", {ext1, 1, 24, 0, 1, 2, 5, 4});
  s += e2eCard("GELMNT1", {ext2, int2, 24, 0, 2, 3, 6, 5});
  s += e2eCard("GELREF1", {1, material, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0});
  s += e2eCard("GELREF1", {2, 3, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0});
  s += e2eCard("GELTH", {12, 0.01, 5});
  s += e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0});
  s += e2eCard("BNBCD", {1, 6, 1, 1, 1, 1, 1, 1});
  if (bcNode != 0) s += e2eCard("BNBCD", {bcNode, 6, 1, 1, 1, 1, 1, 1});
  return s + e2eCard("IEND", {0, 0, 0, 0});
}

TEST(E2ERunMessages, MissingDatabaseIsReportedOnce) {
  const MsgDir d("nodb");
  const RunResult r = d.run({"-d", "nosuch.db", "-j", "any"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(e2eCount(r.out, "KDB ERROR : cannot open file nosuch.db\n"), 1) << r.out;
  EXPECT_EQ(e2eCount(r.out, " Can't open file 'nosuch.db'!"), 1) << r.out;
  EXPECT_EQ(e2eCount(r.out, " DbOpenInterbase() = "), 1) << r.out;
  EXPECT_EQ(e2eCount(r.out, "FATAL - Unable to open database nosuch.db"), 1) << r.out;
  EXPECT_FALSE(fs::exists(d.dir + "/nosuch.db"));
}

TEST(E2ERunMessages, TextFileAsDatabaseIsRefusedWithItsLineOnce) {
  const MsgDir d("textdb");
  d.write("notes.db", "a note that is not a database\n");
  const RunResult r = d.run({"-d", "notes.db", "-j", "any"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(e2eCount(r.out, "An attempt will be made to convert this file.\n"), 1) << r.out;
  EXPECT_EQ(e2eCount(r.out, "FATAL - Unable to open database notes.db"), 1) << r.out;
  // The read-only look at the file after the failed open says nothing of its own.
  EXPECT_EQ(r.out.find("KDB ERROR"), std::string::npos) << r.out;
  EXPECT_EQ(e2eBytes(d.dir + "/notes.db"), "a note that is not a database\n");
}

TEST(E2ERunMessages, UnknownJobIsReportedOnceAndLeavesNoJournal) {
  const MsgDir d("nojob");
  ASSERT_FALSE(d.db.empty());
  const std::string before = e2eBytes(d.db);
  const RunResult r = d.run({"-d", "m.db", "-j", "nosuchjob"});
  EXPECT_EQ(r.status, 255) << r.out;
  EXPECT_EQ(e2eCount(r.out, "Can't find job [nosuchjob] in database."), 1) << r.out;
  // The run ended with its own message: no report of an undo beside it.
  EXPECT_EQ(r.out.find("serious error"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(d.dir + "/m.db-journal"));
  EXPECT_TRUE(e2eBytes(d.db) == before) << "the run changed the database";
  // No file of a FEM run is made for a job that does not exist.
  for (const auto& e : fs::directory_iterator(d.dir))
    EXPECT_EQ(e.path().filename().string().find(".FEM"), std::string::npos) << e.path();
}

TEST(E2ERunMessages, MissingDeckIsNamedOnceWithoutMessageFiles) {
  const MsgDir d("nodeck");
  ASSERT_FALSE(d.db.empty());
  const RunResult r = d.run({"-d", "m.db", "-i", "nosuch.fem"});
  EXPECT_EQ(r.status, 23) << r.out;
  EXPECT_EQ(e2eCount(r.out, "Error opening ./nosuch.fem: No such file or directory\n"), 1) << r.out;
  EXPECT_EQ(e2eCount(r.out, "nosuch.fem"), 1) << r.out;
  EXPECT_NE(r.out.find("Ending translation prematurely due to read error in .FEM file. [1]"), std::string::npos)
      << r.out;
  for (const char* ext : {".mlg", ".err", ".rej"}) EXPECT_FALSE(fs::exists(d.dir + "/nosuch.fem" + ext)) << ext;
  EXPECT_FALSE(fs::exists(d.dir + "/m.db-journal"));
}

TEST(E2ERunMessages, ShortHelpOptionAnswersAsTheLongOne) {
  const MsgDir d("help");
  const RunResult shortForm = d.run({"-h"});
  const RunResult longForm = d.run({"--help"});
  EXPECT_EQ(shortForm.status, 0) << shortForm.out;
  EXPECT_EQ(longForm.status, 0) << longForm.out;
  EXPECT_EQ(shortForm.out.find("FATAL"), std::string::npos) << shortForm.out;
  const std::string usage = std::string("Usage : ") + KRV7ZEP_EXE + " -d <database> -i <deck> -j <job>\n";
  EXPECT_NE(shortForm.out.find(usage + "  -d <database> -i <deck>   reverse:"), std::string::npos) << shortForm.out;
  // The banner's build stamp is the same program's: both answers are the same text.
  EXPECT_EQ(shortForm.out, longForm.out);
}

// Cards that name what no card defines are named with their ids and lines; cards that define an
// element twice fail the run, naming the element and both lines, and nothing is stored.
TEST(E2ERunMessages, CardsNamingWhatIsNotDefinedAreNamedWithTheirLines) {
  const MsgDir d("refs");
  ASSERT_FALSE(d.db.empty());
  const std::string deck = e2eTwoShells(7, 101, 102, 2, 99);
  d.write("r.fem", deck);
  const int materialLine = e2eLineOf(deck, e2eCard("GELREF1", {1, 7, 0, 0}).substr(0, 72));
  const int bcLine = e2eLineOf(deck, e2eCard("BNBCD", {99, 6, 1, 1}).substr(0, 72));
  ASSERT_GT(materialLine, 0);
  ASSERT_GT(bcLine, 0);
  const RunResult r = d.run({"-d", "m.db", "-i", "r.fem"});
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string material =
      "WARNING - Material 7, which no material card defines, is named by the GELREF1 card of "
      "line " +
      std::to_string(materialLine) + " of r.fem (element 1)";
  const std::string node = "WARNING - The BNBCD card of line " + std::to_string(bcLine) +
                           " of r.fem names node 99, which no card defines: the boundary condition is not stored.";
  const std::string err = e2eSlurp(d.dir + "/r.fem.err");
  for (const std::string& text : {material, node}) {
    EXPECT_EQ(e2eCount(r.out, text), 1) << r.out;
    EXPECT_EQ(e2eCount(err, text), 1) << err;
  }
  // A deck whose cards all name what they use draws neither warning.
  const MsgDir good("refs_good");
  good.write("g.fem", e2eTwoShells(3, 101, 102, 2, 0));
  const RunResult g = good.run({"-d", "m.db", "-i", "g.fem"});
  EXPECT_EQ(g.status, 0) << g.out;
  EXPECT_EQ(g.out.find("WARNING - "), std::string::npos) << g.out;
}

// Two eight-node solids (nodes 1 to 12 on the grid x = 0..2, y and z = 0..1, external ids 101 and
// 102), the first of material `material`, the second of isotropic material 3.
std::string e2eTwoSolids(double material) {
  std::string s = e2eCard("IDENT", {1, 1, 1});
  const auto node = [](int i, int j, int k) { return double(1 + i + 3 * j + 6 * k); };
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i) s += e2eCard("GCOORD", {node(i, j, k), double(i), double(j), double(k)});
  for (int e = 0; e < 2; ++e)
    s += e2eCard("GELMNT1", {101.0 + e, 1.0 + e, 21, 0, node(e, 0, 0), node(e + 1, 0, 0), node(e + 1, 1, 0),
                             node(e, 1, 0), node(e, 0, 1), node(e + 1, 0, 1), node(e + 1, 1, 1), node(e, 1, 1)});
  s += e2eCard("GELREF1", {1, material, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  s += e2eCard("GELREF1", {2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  s += e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0});
  return s + e2eCard("IEND", {0, 0, 0, 0});
}

// A deck naming material 7, which no card defines, written back: no element reference names a
// material number without saying so. The shell of material 7 got no property set, so it is
// written as an element without one (material 0 and the thickness card after the largest set
// id, of thickness 0), named in a warning; the solid of material 7 keeps the number, and the
// warning that the material was not written names the material and the element.
TEST(E2ERunMessages, ElementsOfAnUndefinedMaterialAreNamedWhenWritten) {
  struct Case {
    const char* name;
    std::string deck;
    std::map<double, double> external;         // the external id by written element number
    std::vector<std::vector<double>> gelref1;  // by written element number
    std::vector<double> missing;               // material numbers named without a card
    std::string warning;
    std::string reverseSays;  // how the reverse run's warning on material 7 ends
  };
  const Case cases[] = {
      {"shells",
       e2eTwoShells(7, 101, 102, 2, 0),
       {{1, 102}, {2, 101}},
       {{1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, {2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}},
       {},
       "Warning: element 101 has no property set: its GELREF1 card names material 0 and no section (thickness 0 "
       "for a shell).\n",
       "(element 1): its elements are stored without a material model; element 1 is stored without a property "
       "set.\n"},
      {"solids",
       e2eTwoSolids(7),
       {{1, 101}, {2, 102}},
       {{1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
       {7},
       "Material may be externally defined and was not written. (material 7; element 101)\n",
       "(element 1): its elements are stored without a material model.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MsgDir d(std::string("undefined_") + c.name);
    ASSERT_FALSE(d.db.empty());
    d.write("u.fem", c.deck);
    const RunResult reverse = d.run({"-d", "m.db", "-i", "u.fem"});
    ASSERT_EQ(reverse.status, 0) << reverse.out;
    EXPECT_EQ(e2eCount(reverse.out, c.reverseSays), 1) << reverse.out;
    const RunResult r = d.run({"-d", "m.db", "-j", "m_u"});
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string written = e2eSlurp(d.dir + "/Reader_JobT1.FEM");
    const std::vector<E2ECard> cards = e2eCards(written);
    std::vector<std::vector<double>> gelref1;
    std::map<double, double> externalOf;
    for (const E2ECard& card : cards) {
      if (card.keyword == "GELREF1") gelref1.push_back(card.values);
      if (card.keyword == "GELMNT1") externalOf[card.values[1]] = card.values[0];
    }
    EXPECT_EQ(externalOf, c.external);
    EXPECT_EQ(gelref1, c.gelref1);
    EXPECT_EQ(e2eMaterialsWithoutCard(cards), c.missing);
    if (c.missing.empty()) {
      // The shell of material 3 keeps its set's thickness; the other names a thickness card of 0.
      std::map<double, double> thickness;
      for (const E2ECard& card : cards)
        if (card.keyword == "GELTH") thickness[card.values[0]] = card.values[1];
      ASSERT_EQ(thickness.size(), 2u);
      EXPECT_NEAR(thickness.at(1), 0.01, 1e-9);
      EXPECT_EQ(thickness.at(2), 0);
    }
    const std::string err = e2eSlurp(d.dir + "/Reader_JobT1.FEM.err");
    EXPECT_EQ(e2eCount(err, c.warning), 1) << err;
  }
}

TEST(E2ERunMessages, ElementDefinedTwiceIsNamedWithBothLines) {
  struct Twice {
    const char* name;
    double ext2, int2;
    const char* said;  // the message after the Part's text, up to the lines
  };
  const Twice cases[] = {
      {"external", 101, 2, "Element 101 is defined by the GELMNT1 cards of lines "},
      {"internal", 102, 1, "Internal element number 1 is given by the GELMNT1 cards of lines "},
  };
  for (const Twice& c : cases) {
    SCOPED_TRACE(c.name);
    const MsgDir d(std::string("twice_") + c.name);
    ASSERT_FALSE(d.db.empty());
    const std::string deck = e2eTwoShells(3, 101, c.ext2, c.int2, 0);
    d.write("t.fem", deck);
    const int first = e2eLineOf(deck, "GELMNT1   1.01000000E+02");
    const int second = e2eLineOf(deck, e2eCard("GELMNT1", {c.ext2, c.int2}).substr(0, 40));
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);
    const std::string before = e2eBytes(d.db);
    const RunResult r = d.run({"-d", "m.db", "-i", "t.fem"});
    EXPECT_EQ(r.status, 255) << r.out;
    const std::string text = std::string("ERROR - Attempt to overwrite elements in database. ") + c.said +
                             std::to_string(first) + " and " + std::to_string(second) + " of t.fem.";
    EXPECT_EQ(e2eCount(r.out, text), 1) << r.out;
    EXPECT_EQ(e2eCount(e2eSlurp(d.dir + "/t.fem.err"), text), 1);
    EXPECT_TRUE(e2eBytes(d.db) == before) << "the failed run changed the database";
    EXPECT_FALSE(fs::exists(d.dir + "/m.db-journal"));
  }
}

// A forward run that leaves a load out keeps the job's FEM file of the run before it; what it
// wrote is under "<FEM file>.incomplete", and the messages say so instead of a completed
// translation. The next whole run replaces the file and removes the incomplete one.
TEST(E2ERunMessages, FailedForwardRunKeepsThePreviousFemFile) {
  const MsgDir d("fwdfail");
  ASSERT_FALSE(d.db.empty());
  std::string deck = e2ePlateMesh(12, 0);
  deck += e2eCard("GELTH", {12, 0.01, 5}) + e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0});
  deck += e2eCard("BNLOAD", {1, 1, 0, 0, 16, 3, 10, 0, 0});
  deck += e2eCard("BNBCD", {1, 6, 1, 1, 1, 1, 1, 1}) + e2eCard("IEND", {0, 0, 0, 0});
  d.write("p.fem", deck);
  ASSERT_EQ(d.run({"-d", "m.db", "-i", "p.fem"}).status, 0);
  fs::copy_file(d.db, d.dir + "/whole.db");
  const RunResult first = d.run({"-d", "m.db", "-j", "m_p"});
  ASSERT_EQ(first.status, 0) << first.out;
  const std::string fem = d.dir + "/Reader_JobT1.FEM";
  const std::string previous = e2eBytes(fem);
  ASSERT_NE(previous.find("BNLOAD"), std::string::npos);
  // The database as the reverse left it, without the catalogue row that the force's region is
  // selected by: the force's evaluation fails.
  fs::copy_file(d.dir + "/whole.db", d.db, fs::copy_options::overwrite_existing);
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(d.db.c_str(), &handle), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(handle, "DELETE FROM LbcSelectDatatype WHERE lbcType = 7", nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_GT(sqlite3_changes(handle), 0);
  sqlite3_close(handle);
  const RunResult failed = d.run({"-d", "m.db", "-j", "m_p"});
  EXPECT_EQ(failed.status, 255) << failed.out;
  EXPECT_TRUE(e2eBytes(fem) == previous) << "the failed run changed the job's FEM file";
  const std::string incomplete = e2eBytes(fem + ".incomplete");
  EXPECT_NE(incomplete.find("GCOORD"), std::string::npos);
  EXPECT_EQ(incomplete.find("BNLOAD"), std::string::npos);
  const std::string said =
      "ERROR - The FEM file ./Reader_JobT1.FEM is not complete: 1 load or support was left out of "
      "it. ./Reader_JobT1.FEM is left as it was; what the run wrote is in "
      "./Reader_JobT1.FEM.incomplete.";
  EXPECT_EQ(e2eCount(failed.out, said), 1) << failed.out;
  const std::string err = e2eSlurp(fem + ".err");
  EXPECT_EQ(e2eCount(err, said), 1) << err;
  EXPECT_EQ(err.find("Completed Translation"), std::string::npos) << err;
  EXPECT_NE(e2eSlurp(fem + ".mlg").find("FEM file writing failed"), std::string::npos);
  EXPECT_EQ(failed.out.find("Forward translation completed"), std::string::npos) << failed.out;
  for (const auto& e : fs::directory_iterator(d.dir))
    EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos) << e.path();
  // A whole run again: the job's file is replaced and the incomplete one goes.
  fs::copy_file(d.dir + "/whole.db", d.db, fs::copy_options::overwrite_existing);
  const RunResult again = d.run({"-d", "m.db", "-j", "m_p"});
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_FALSE(fs::exists(fem + ".incomplete"));
  EXPECT_EQ(e2eLinesWithoutDate(e2eBytes(fem)), e2eLinesWithoutDate(previous));
}

// SQLite pages of the database zeroed one at a time, every page after the first: each is found
// damaged when the database is opened, so the run fails naming the database and its page, leaves
// the job's file as it was and no incomplete file, never reports a completed translation, and
// leaves no journal. The translator runs on the second and the last page zeroed and on pages that
// generators of three seeds pick, one seed for each third of the pages; the other copies go through
// the open the translator makes (in the test's process), which must refuse them naming the page,
// and through the translator whenever it does not.
TEST(E2ERunMessages, ZeroedFilePageNeverLeavesAnIncompleteFileUnderTheJobsName) {
  const MsgDir d("zeroed");
  ASSERT_FALSE(d.db.empty());
  fs::copy_file(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/beamframe.fem", d.dir + "/b.fem");
  ASSERT_EQ(d.run({"-d", "m.db", "-i", "b.fem"}).status, 0);
  ASSERT_EQ(d.run({"-d", "m.db", "-j", "m_b"}).status, 0);
  const std::string fem = d.dir + "/Reader_JobT1.FEM";
  std::string previous = e2eBytes(fem);
  fs::copy_file(d.db, d.dir + "/clean.db");
  const std::uintmax_t pages = fs::file_size(d.db) / 4096;
  ASSERT_GT(pages, 8u);
  int runs = 0;
  for (const unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 pick(seed);
    for (std::uintmax_t page = seed; page < pages; page += 3) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " page " + std::to_string(page));
      fs::copy_file(d.dir + "/clean.db", d.db, fs::copy_options::overwrite_existing);
      fs::remove(fem + ".incomplete");
      fs::remove(fem + ".err");
      {
        std::fstream f(d.db, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(page * 4096));
        const std::string zeros(4096, '\0');
        f.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
      }
      // Every page carries its checksum and every page is checked at open: the run fails before
      // it writes, naming the database and the page.
      const std::string named = "The database m.db is damaged: file page " + std::to_string(page + 1) + " ";
      const bool run = page == 1 || page == pages - 1 || pick() % 40 == 0;
      if (!run && e2eNamedByTheOpen(d.dir, "m.db", named)) continue;
      ++runs;
      const RunResult r = d.run({"-d", "m.db", "-j", "m_b"});
      ASSERT_LT(r.status, 1000) << "ended by a signal\n" << r.out;
      EXPECT_FALSE(fs::exists(d.db + "-journal"));
      EXPECT_NE(r.status, 0) << r.out;
      EXPECT_NE(r.out.find(named), std::string::npos) << r.out;
      EXPECT_TRUE(e2eBytes(fem) == previous) << r.out;
      EXPECT_FALSE(fs::exists(fem + ".incomplete"));
      EXPECT_EQ(r.out.find("Forward translation completed"), std::string::npos) << r.out;
      EXPECT_EQ(e2eSlurp(fem + ".err").find("Completed Translation"), std::string::npos);
    }
  }
  EXPECT_GE(runs, 3);
}

// A database whose folder cannot be written has no room for its journal: the run is refused at
// the start, naming the folder and the journal, and the database is left whole.
TEST(E2ERunMessages, FolderThatCannotHoldTheJournalIsNamed) {
  const MsgDir d("rofolder");
  ASSERT_FALSE(d.db.empty());
  fs::copy_file(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/groups.fem", d.dir + "/g.fem");
  const std::string before = e2eBytes(d.db);
  // The folder and the files in it keep their modes; only the folder is closed to new files.
  fs::permissions(d.db, fs::perms::all, fs::perm_options::add);
  fs::permissions(d.dir, fs::perms::others_write | fs::perms::group_write | fs::perms::owner_write,
                  fs::perm_options::remove);
  fs::permissions(d.dir, fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add);
  std::vector<std::string> args;
  if (::geteuid() == 0) {
    // The superuser writes any folder: the run takes the rights of an ordinary user.
    if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv to run as an ordinary user";
    for (fs::path p = fs::path(d.dir).parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
      if ((fs::status(p).permissions() & fs::perms::others_exec) == fs::perms::none)
        GTEST_SKIP() << p << " cannot be entered by an ordinary user";
    args = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  args.insert(args.end(), {KRV7ZEP_EXE, "-d", "m.db", "-i", d.dir + "/g.fem"});
  const RunResult r = e2eRun(args, {}, d.dir);
  fs::permissions(d.dir, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(r.status, 20) << r.out;
  const std::string folder = fs::canonical(d.dir).string();
  EXPECT_NE(r.out.find("Unable to open database m.db: its folder " + folder +
                       " cannot be written (Permission "
                       "denied), so the journal " +
                       folder + "/m.db-journal"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("integrity is in doubt"), std::string::npos) << r.out;
  EXPECT_TRUE(e2eBytes(d.db) == before) << "the refused run changed the database";
  EXPECT_FALSE(fs::exists(d.dir + "/m.db-journal"));
}

}  // namespace
#endif
