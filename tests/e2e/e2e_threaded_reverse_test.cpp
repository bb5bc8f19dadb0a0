// The reverse translation read by several threads gives what one thread gives: every row of the
// database, the FEM file written back from it, and the .mlg, .err and .rej files beside the deck.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

// The database's header values a program reads (user version, application id), its schema, the
// engine's check of every page and index (read through the process's checking file layer, which
// refuses a page whose checksum fails), and every table's rows as text, tables by name, rows in
// the order of their keys; blobs in hex.
std::string thrDumpDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return "cannot open " + path;
  }
  std::vector<std::string> tables;
  sqlite3_stmt* st = nullptr;
  std::string header;
  for (const char* sql : {"PRAGMA user_version", "PRAGMA application_id", "PRAGMA integrity_check",
                          "SELECT type || ' ' || name || ' ' || ifnull(sql, '') FROM sqlite_master ORDER BY name"}) {
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK)
      while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        header += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + "\n";
    if (rc != SQLITE_OK && rc != SQLITE_DONE) header += std::string("error: ") + sqlite3_errmsg(db) + "\n";
    sqlite3_finalize(st);
    st = nullptr;
  }
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  std::string out = header;
  static const char* const hex = "0123456789abcdef";
  for (const std::string& t : tables) {
    out += "table " + t + "\n";
    const std::string byRowid = "SELECT * FROM \"" + t + "\" ORDER BY rowid";
    const std::string byColumns = "SELECT * FROM \"" + t + "\" ORDER BY 1, 2";
    if (sqlite3_prepare_v2(db, byRowid.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      sqlite3_finalize(st);
      st = nullptr;
      sqlite3_prepare_v2(db, byColumns.c_str(), -1, &st, nullptr);
    }
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        if (c > 0) out += '|';
        switch (sqlite3_column_type(st, c)) {
          case SQLITE_NULL:
            out += "NULL";
            break;
          case SQLITE_BLOB: {
            const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(st, c));
            const int n = sqlite3_column_bytes(st, c);
            for (int i = 0; i < n; ++i) {
              out += hex[b[i] >> 4];
              out += hex[b[i] & 15];
            }
            break;
          }
          default:
            out += reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        }
      }
      out += '\n';
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

// The text with the seconds of its timed steps blanked.
std::string thrWithoutTimes(const std::string& text) {
  static const std::regex seconds("\\((total=)? *[0-9]+ seconds\\)");
  return std::regex_replace(text, seconds, "($1_ seconds)");
}

struct ThrRun {
  int status = -1;
  std::string rows;  // the database's rows after the reverse run
  std::string fem;   // the FEM file written back from it
  std::string mlg, err, rej;
  std::string out;  // what the reverse run wrote on standard output
};

// Reads the deck into a new database with that many threads, then, when `writeBack`, writes the
// database's job back out with one.
ThrRun thrRun(const std::string& deckText, const std::string& stem, int threads, bool writeBack) {
  ThrRun out;
  const std::string dir = e2eTmp() + "/thr_" + stem;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
  const std::string db = e2eNewDatabase("thr_" + stem + "/model.db");
  if (db.empty()) return out;
  const std::string deck = dir + "/deck.fem";
  std::ofstream(deck, std::ios::binary) << deckText;
  const std::string count = "KRV7ZEP_THREADS=" + std::to_string(threads);
  const RunResult reverse = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck}, {count}, dir);
  out.status = reverse.status;
  out.out = thrWithoutTimes(reverse.out);
  out.mlg = thrWithoutTimes(e2eSlurp(deck + ".mlg"));
  out.err = e2eSlurp(deck + ".err");
  out.rej = e2eSlurp(deck + ".rej");
  out.rows = thrDumpDatabase(db);
  if (!writeBack) return out;
  e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "model_deck"}, {"KRV7ZEP_THREADS=1"}, dir);
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".FEM") == 0) {
      const std::vector<std::string> lines = e2eLinesWithoutDate(e2eSlurp(entry.path().string()));
      for (const std::string& l : lines) out.fem += l;
    }
  }
  return out;
}

// Every deck that the reverse runs of the tests read.
std::vector<std::string> thrFixtureDecks() {
  std::vector<std::string> decks;
  const std::filesystem::path root = std::filesystem::path(KRV_TEST_DATA_DIR) / "krv7zep";
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec)) {
    const std::string rel = std::filesystem::relative(entry.path(), root).string();
    if (entry.is_regular_file() && entry.path().extension() == ".fem" && rel.rfind("expected", 0) != 0)
      decks.push_back(rel);
  }
  std::sort(decks.begin(), decks.end());
  return decks;
}

// One half of the fixture decks in name order (0: the first, 1: the rest): each half runs in a
// test process of its own, well within a process's time on a slow machine.
std::vector<std::string> thrFixtureDeckHalf(int half) {
  std::vector<std::string> decks = thrFixtureDecks();
  const auto middle = decks.begin() + static_cast<std::ptrdiff_t>(decks.size() / 2);
  return half == 0 ? std::vector<std::string>(decks.begin(), middle) : std::vector<std::string>(middle, decks.end());
}

// A plate of nx x ny shells as the writer writes it, with `extra(k)` after node k's cards.
template <class Extra>
std::string thrPlate(int nx, int ny, Extra extra) {
  std::string d = e2eCard("IDENT", {1, 1, 1}) + e2eCard("TEXT", {6, 1, 1, 72}) + "        PLATE\n";
  const int nodes = (nx + 1) * (ny + 1);
  for (int k = 1; k <= nodes; ++k) {
    d += e2eCard("GNODE", {double(k), double(k), 6, 123456});
    d += e2eCard("GCOORD", {double(k), 0.1 * ((k - 1) % (nx + 1)), 0.1 * ((k - 1) / (nx + 1)), 0});
    d += extra(k);
  }
  for (int e = 1; e <= nx * ny; ++e) {
    const int a = ((e - 1) / nx) * (nx + 1) + (e - 1) % nx + 1;
    d += e2eCard("GELMNT1",
                 {double(e), double(e), 24, 0, double(a), double(a + 1), double(a + nx + 2), double(a + nx + 1)});
    d += e2eCard("GELREF1", {double(e), 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
  }
  d += e2eCard("GELTH", {1, 0.01, 5}) + e2eCard("MISOSEL", {1, 2.1e11, 0.3, 7850, 0, 0, 1.2e-5});
  return d;
}

std::string thrNothing(int) { return {}; }

struct ThrDeck {
  std::string name;
  std::string text;
  std::vector<std::string> shows;  // texts that the one-thread run's files and output hold
};

std::vector<ThrDeck> thrMadeDecks() {
  std::vector<ThrDeck> decks;
  // Rejected lines and warnings of the read all through the deck, more warnings than the log
  // writes out.
  decks.push_back(
      {"rejected_and_warnings",
       thrPlate(24, 20,
                [](int k) -> std::string {
                  if (k % 37 == 0) return e2eCard("gnode", {double(k), 1, 6, 1});
                  if (k % 41 == 0) return e2eCard("XYZCARD", {double(k)});
                  if (k % 19 == 0) return e2eCard("BNDOF", {double(k), 1, 2, 0});
                  if (k % 53 == 0) return "\n";
                  return {};
                }) +
           e2eCard("IEND", {0, 0, 0, 0}),
       {"[    79][gnode   ] gnode", "[   114][        ] \n", "Too many warnings (20) - continuing quietly!"}});
  // A card that cannot be read in the middle of the deck ends the read there.
  decks.push_back({"read_error_mid_deck",
                   thrPlate(20, 20,
                            [](int k) -> std::string {
                              return k == 230 ? e2eCard("GELMNT1", {1e20, 1, 24, 0, 1, 2, 3, 4}) : std::string();
                            }) +
                       e2eCard("IEND", {0, 0, 0, 0}),
                   {"Read error: GELMNT1 card at line 464", "Translation terminated prior to reading [Line 465]"}});
  // A line too long for a card in the middle of the deck.
  decks.push_back({"long_line_mid_deck",
                   thrPlate(16, 16,
                            [](int k) -> std::string {
                              return k == 150 ? "GCOORD  " + std::string(300, '1') + "\n" : std::string();
                            }) +
                       e2eCard("IEND", {0, 0, 0, 0}),
                   {"Line 304 of the deck "}});
  // The deck ends inside a card: its continuation line is missing.
  decks.push_back({"cut_at_end",
                   thrPlate(12, 12, thrNothing) + "GELMNT1  1.00000000e+000 1.00000000e+000"
                                                  " 2.40000000e+001 0.00000000e+000\n",
                   {"ends inside the GELMNT1 card of line 1065"}});
  // Cards that take the card lines after them as their own: a range that starts at such a line
  // is read again from where the range before it ended.
  {
    std::string d = e2eCard("IDENT", {1, 1, 1});
    for (int i = 1; i <= 300; ++i) {
      d += "GBEAMG   " + std::to_string(i) + ".0\n";
      for (int j = 0; j < 3; ++j) d += e2eCard("GCOORD", {double(3 * i + j), 1, 2, 3});
    }
    decks.push_back({"cards_taking_card_lines", d + e2eCard("IEND", {0, 0, 0, 0}), {}});
  }
  // MPC declarations handed on to the BLDEP cards after them, across the whole deck.
  {
    std::string d = thrPlate(10, 10, thrNothing);
    for (int m = 0; m < 40; ++m) {
      const int id = 500 + m;
      d += e2eCard("TEXT", {12, double(id), 2, 72});
      d += "               1         1         0         1\n";
      d += "               1         1         2         0         0         0\n";
      d += e2eCard("BLDEP", {double(2 + m), double(1 + m), 1, 1, 1, 1, 1});
    }
    decks.push_back({"mpc_declarations",
                     d + e2eCard("IEND", {0, 0, 0, 0}),
                     {"Start of definition of ZKP MPC [     500]", "Start of definition of ZKP MPC [     539]"}});
  }
  return decks;
}

// Reads the deck with `threads` threads and compares the run with the one-thread run `one`. The
// FEM file is written back from the one-thread run's database only: the forward run reads
// nothing but the database, whose every row and header value the comparison of the rows
// covers, so a database of the same rows writes the same file.
void thrExpectSame(const ThrRun& one, const std::string& deckText, const std::string& stem, int threads) {
  const ThrRun many = thrRun(deckText, stem, threads, false);
  EXPECT_EQ(many.status, one.status) << threads << " threads";
  EXPECT_EQ(many.rows, one.rows) << threads << " threads";
  EXPECT_EQ(many.mlg, one.mlg) << threads << " threads";
  EXPECT_EQ(many.err, one.err) << threads << " threads";
  EXPECT_EQ(many.rej, one.rej) << threads << " threads";
  EXPECT_EQ(many.out, one.out) << threads << " threads";
}

// Reads a fixture deck with several threads and compares each run with the one-thread run.
void thrFixtureDeckAtEveryThreadCount(const std::string& deck) {
  const std::string path = std::string(KRV_TEST_DATA_DIR) + "/krv7zep/" + deck;
  ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
  const std::string text = e2eSlurp(path);
  std::string stem = deck;
  std::replace(stem.begin(), stem.end(), '/', '_');
  const ThrRun one = thrRun(text, stem, 1, true);
  ASSERT_NE(one.status, -1);
  ASSERT_FALSE(one.rows.empty());
  for (int threads : {2, 3, 8}) thrExpectSame(one, text, stem, threads);
}

std::string thrFixtureDeckName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.substr(0, info.param.size() - 4);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class E2EThreadedReverseFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(E2EThreadedReverseFixture, EveryThreadCountGivesTheDatabaseAndFilesOfOne) {
  thrFixtureDeckAtEveryThreadCount(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Decks, E2EThreadedReverseFixture, ::testing::ValuesIn(thrFixtureDeckHalf(0)),
                         thrFixtureDeckName);

class E2EThreadedReverseFixtureRest : public ::testing::TestWithParam<std::string> {};

TEST_P(E2EThreadedReverseFixtureRest, EveryThreadCountGivesTheDatabaseAndFilesOfOne) {
  thrFixtureDeckAtEveryThreadCount(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Decks, E2EThreadedReverseFixtureRest, ::testing::ValuesIn(thrFixtureDeckHalf(1)),
                         thrFixtureDeckName);

// Both halves together hold every fixture deck, each once.
TEST(E2EThreadedReverseDecks, TheTwoHalvesHoldEveryFixtureDeckOnce) {
  std::vector<std::string> both = thrFixtureDeckHalf(0);
  const std::vector<std::string> rest = thrFixtureDeckHalf(1);
  both.insert(both.end(), rest.begin(), rest.end());
  EXPECT_EQ(both, thrFixtureDecks());
  EXPECT_GE(thrFixtureDecks().size(), 40u);
}

class E2EThreadedReverseMade : public ::testing::TestWithParam<ThrDeck> {};

TEST_P(E2EThreadedReverseMade, EveryThreadCountGivesTheDatabaseAndFilesOfOne) {
  const ThrDeck& deck = GetParam();
  const ThrRun one = thrRun(deck.text, deck.name, 1, true);
  ASSERT_NE(one.status, -1);
  for (const std::string& text : deck.shows)
    EXPECT_NE((one.rej + one.err + one.mlg + one.out + one.fem).find(text), std::string::npos) << text;
  for (int threads : {2, 3, 8}) thrExpectSame(one, deck.text, deck.name, threads);
}

INSTANTIATE_TEST_SUITE_P(Decks, E2EThreadedReverseMade, ::testing::ValuesIn(thrMadeDecks()),
                         [](const ::testing::TestParamInfo<ThrDeck>& info) { return info.param.name; });

}  // namespace
#endif
