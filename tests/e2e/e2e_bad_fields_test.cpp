// Fields a card cannot take end the read at that card, named by the card and the field's line in
// the .err file: text where a number stands, nan, inf, a value beyond single precision, a fraction
// or text where a whole number stands, a node numbered below 1. Nothing of the deck is stored. A
// seeded generator puts one such field into any field of a shell model's cards.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

namespace fs = std::filesystem;

// Rows of a table, or -1 when the database cannot be read.
int badFieldsRows(const std::string& path, const char* table) {
  sqlite3* db = nullptr;
  int count = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    const std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      count = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return count;
}

// The deck's lines: a 4 x 3 plate of shells on material 3 and thickness card 12.
std::vector<std::string> badFieldsDeckLines() {
  std::string text = e2ePlateMesh(12, 0);
  text += e2eCard("GELTH", {12, 0.01, 5});
  text += e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0});
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::string badFieldsJoin(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// A field of the deck: its line (0-based) and its number on the line (0 to 3).
struct FieldAt {
  std::size_t line;
  int field;
};

// Sets the 16 columns of a field to the text, right-aligned.
void badFieldsPut(std::vector<std::string>& lines, FieldAt at, const std::string& text) {
  std::string& l = lines[at.line];
  const std::size_t col = 8 + 16 * static_cast<std::size_t>(at.field);
  if (l.size() < col + 16) l.resize(col + 16, ' ');
  std::string field(16, ' ');
  field.replace(16 - text.size(), text.size(), text);
  l.replace(col, 16, field);
}

// The card keyword a deck line belongs to: its own, or that of the card it continues.
std::string badFieldsKeyword(const std::vector<std::string>& lines, std::size_t line) {
  while (line > 0 && lines[line].compare(0, 8, "        ") == 0) --line;
  std::string k = lines[line].substr(0, 8);
  while (!k.empty() && k.back() == ' ') k.pop_back();
  return k;
}

struct BadRun {
  RunResult run;
  std::string err;
  std::string rej;
  std::string db;
};

BadRun badFieldsRun(const std::string& tag, const std::string& deckText) {
  const std::string dir = e2eTmp() + "/e2e_badfields_" + tag + "_" + std::to_string(getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir + "/b.fem") << deckText;
  BadRun r;
  r.db = e2eNewDatabase(dir.substr(e2eTmp().size() + 1) + "/m.db");
  r.run = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-i", "b.fem"}, {}, dir);
  r.err = e2eSlurp(dir + "/b.fem.err");
  r.rej = e2eSlurp(dir + "/b.fem.rej");
  return r;
}

void badFieldsClean(const std::string& tag) {
  fs::remove_all(e2eTmp() + "/e2e_badfields_" + tag + "_" + std::to_string(getpid()));
}

}  // namespace

// The unchanged deck is read and stored: the faults below come from their one field.
TEST(E2EBadFields, TheCleanDeckIsStored) {
  const BadRun r = badFieldsRun("clean", badFieldsJoin(badFieldsDeckLines()));
  EXPECT_EQ(r.run.status, 0) << r.run.out;
  EXPECT_EQ(badFieldsRows(r.db, "Job"), 1);
  badFieldsClean("clean");
}

// Any real field of a node, the material or the thickness holding a value that is no finite
// single-precision real, or text: the card is refused with its line, nothing is stored.
TEST(E2EBadFields, NonFiniteAndTextRealsAreReadErrorsOfTheirCard) {
  const std::vector<std::string> base = badFieldsDeckLines();
  // Real fields of each kind: coordinates, the material's E, nu and density, the thickness.
  std::vector<std::vector<FieldAt>> reals(3);
  for (std::size_t i = 0; i < base.size(); ++i) {
    const std::string k = badFieldsKeyword(base, i);
    if (k == "GCOORD")
      for (int f = 1; f < 4; ++f) reals[0].push_back({i, f});
    if (k == "MISOSEL" && base[i].compare(0, 7, "MISOSEL") == 0)
      for (int f = 1; f < 4; ++f) reals[1].push_back({i, f});
    if (k == "GELTH") reals[2].push_back({i, 1});
  }
  const std::vector<std::string> bad = {"nan",  "NaN",   "-nan",   "inf",      "-inf",     "Infinity",
                                        "1e39", "-1e39", "3.5e38", "1.0e+999", "1.0D+999", "-2.0E+40",
                                        "abc",  "x1.0",  "*",      "--1.0"};
  for (unsigned seed : {11u, 12u, 13u}) {
    std::mt19937 rng(seed);
    for (int k = 0; k < 8; ++k) {
      std::vector<std::string> lines = base;
      const std::vector<FieldAt>& kind = reals[rng() % reals.size()];
      const FieldAt at = kind[rng() % kind.size()];
      const std::string token = bad[rng() % bad.size()];
      badFieldsPut(lines, at, token);
      const std::string keyword = badFieldsKeyword(lines, at.line);
      const std::string tag = "r" + std::to_string(seed) + "_" + std::to_string(k);
      const BadRun r = badFieldsRun(tag, badFieldsJoin(lines));
      const std::string line = std::to_string(at.line + 1);
      SCOPED_TRACE(keyword + " line " + line + " field " + std::to_string(at.field) + " = " + token);
      EXPECT_EQ(r.run.status, 23) << r.run.out;
      const std::string expected = "Read error: " + keyword + " card at line " + line + ": field at column " +
                                   std::to_string(9 + 16 * at.field) + " = " + token + " is not ";
      EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
      // The read stops after the card: the .rej file names the line it did not read.
      EXPECT_NE(r.rej.find("Translation terminated prior to reading [Line "), std::string::npos) << r.rej;
      EXPECT_EQ(badFieldsRows(r.db, "Job"), 0);
      badFieldsClean(tag);
    }
  }
}

// A whole-number field holding a fraction or text, and a node numbered below 1: the card is
// refused with its line and the deck's own value, nothing is stored.
TEST(E2EBadFields, FractionsTextAndNodeNumbersBelowOneAreRefused) {
  const std::vector<std::string> base = badFieldsDeckLines();
  struct Case {
    const char* keyword;
    int field;
    const char* token;
    const char* says;
  };
  const Case cases[] = {
      {"GCOORD", 0, "1.5", "field node number = 1.5 is not a whole number in range"},
      {"GCOORD", 0, "abc", "= abc is not a number"},
      {"GCOORD", 0, "0.0", "Invalid entity id (GCOORD node number 0)"},
      {"GCOORD", 0, "-7.0", "Invalid entity id (GCOORD node number -7)"},
      {"GELMNT1", 1, "2.25", "field internal element number = 2.25 is not a whole number in range"},
      {"GELREF1", 1, "3.5", "field material number = 3.5 is not an id from -1 up"},
      {"GELTH", 0, "12.5", "field GEONO = 12.5 is not an id from -1 up"},
      {"MISOSEL", 0, "three", "= three is not a number"},
  };
  std::mt19937 rng(5);
  int n = 0;
  for (const Case& c : cases) {
    std::vector<std::size_t> cards;
    for (std::size_t i = 0; i < base.size(); ++i)
      if (base[i].compare(0, 8, (std::string(c.keyword) + "        ").substr(0, 8)) == 0) cards.push_back(i);
    ASSERT_FALSE(cards.empty()) << c.keyword;
    std::vector<std::string> lines = base;
    const FieldAt at{cards[rng() % cards.size()], c.field};
    badFieldsPut(lines, at, c.token);
    const std::string tag = "i" + std::to_string(n++);
    const BadRun r = badFieldsRun(tag, badFieldsJoin(lines));
    SCOPED_TRACE(std::string(c.keyword) + " line " + std::to_string(at.line + 1) + " = " + c.token);
    EXPECT_EQ(r.run.status, 23) << r.run.out;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line " + std::to_string(at.line + 1)), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("DbFCreate"), std::string::npos) << r.err;
    EXPECT_EQ(badFieldsRows(r.db, "Job"), 0);
    badFieldsClean(tag);
  }
}

#endif
