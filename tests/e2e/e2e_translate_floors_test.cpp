// The floors bench_translate times the translator against do the translator's work: on plates of
// random sizes in both number forms, the floor's rows are the nodes and elements the reverse
// stores, and the floor's file holds the node and element cards of the forward's file byte for
// byte.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_translate_floors.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"
#include "tests/e2e/plate_deck.h"

#ifdef KDBINIT_EXE
namespace {

class E2ETranslateFloors : public dbtest::SessionTest {};

// The lines of a FEM file's GNODE, GCOORD, GELMNT1 and GELREF1 cards (with their continuation
// lines), in the file's order.
std::string nodeAndElementCards(const std::string& text) {
  std::string out;
  bool in = false;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t eol = text.find('\n', at);
    eol = eol == std::string::npos ? text.size() : eol + 1;
    const std::string line = text.substr(at, eol - at);
    at = eol;
    if (!line.empty() && line[0] != ' ') {
      const std::string keyword = line.substr(0, line.find(' '));
      in = keyword == "GNODE" || keyword == "GCOORD" || keyword == "GELMNT1" || keyword == "GELREF1";
    }
    if (in) out += line;
  }
  return out;
}

// The rows of one table of a floor's database.
std::vector<std::vector<double>> floorRows(const std::string& db, const char* sql, int columns) {
  std::vector<std::vector<double>> rows;
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(h);
    return rows;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<double> row;
      for (int i = 0; i < columns; ++i) row.push_back(sqlite3_column_double(st, i));
      rows.push_back(row);
    }
  sqlite3_finalize(st);
  sqlite3_close(h);
  return rows;
}

TEST_F(E2ETranslateFloors, FloorRowsAndCardsEqualTheTranslatorsOnPlatesOfBothForms) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const PlateDeck plate{std::uniform_int_distribution<int>(1, 30)(rng),
                          std::uniform_int_distribution<int>(1, 25)(rng)};
    const PlateDeckForms forms = seed % 2 ? PlateDeckForms::Mixed : PlateDeckForms::Stream;
    const std::string sub = "e2e_translate_floors_" + std::to_string(seed);
    const std::string dir = e2eTmp() + "/" + sub;
    mkdir(dir.c_str(), 0755);
    const std::string db = e2eNewDatabase(sub + "/plate.db");
    ASSERT_FALSE(db.empty());
    const std::string deck = dir + "/plate.fem";
    ASSERT_TRUE(writePlateDeck(plate, deck, true, forms));
    const RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
    ASSERT_EQ(rev.status, 0) << rev.out;
    const std::string fem = dir + "/Reader_JobT1.FEM";
    std::remove(fem.c_str());
    const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "plate_plate"});
    ASSERT_EQ(fwd.status, 0) << fwd.out;

    const std::string floorDb = dir + "/floor.db", floorFem = dir + "/floor.FEM";
    std::remove(floorDb.c_str());
    ASSERT_TRUE(floors::floorReadWork(deck, floorDb));
    ASSERT_TRUE(floors::floorWriteWork(floorDb, floorFem));

    // The floor's rows: the translator's nodes and elements.
    ASSERT_EQ(open(db), 0);
    int count = 0;
    ASSERT_EQ(DbFCountNodes(&count), 0);
    std::vector<int> ids(static_cast<std::size_t>(count)), ref(ids.size()), analysis(ids.size());
    std::vector<float> xyz(3 * ids.size());
    ASSERT_EQ(DbFGetNodeIds(count, ids.data()), 0);
    ASSERT_EQ(DbFGetNodes(count, ids.data(), ref.data(), analysis.data(), xyz.data()), 0);
    const auto nodes = floorRows(floorDb, "SELECT id,x,y,z FROM node ORDER BY id", 4);
    ASSERT_EQ(nodes.size(), ids.size());
    for (std::size_t k = 0; k < nodes.size(); ++k) {
      ASSERT_EQ(nodes[k][0], ids[k]);
      for (std::size_t i = 0; i < 3; ++i) ASSERT_EQ(nodes[k][1 + i], static_cast<double>(xyz[3 * k + i])) << ids[k];
    }
    ASSERT_EQ(DbFCountElems(&count), 0);
    std::vector<int> elems(static_cast<std::size_t>(count)), corners(4 * elems.size());
    ASSERT_EQ(DbFGetElemIds(count, elems.data()), 0);
    ASSERT_EQ(DbFGetNodesForElems(count, 4, elems.data(), corners.data()), 0);
    DbCloseDatabase();
    const auto elements = floorRows(floorDb, "SELECT id,type,n1,n2,n3,n4 FROM element ORDER BY id", 6);
    ASSERT_EQ(elements.size(), elems.size());
    ASSERT_EQ(static_cast<int>(elements.size()), plate.elements());
    for (std::size_t k = 0; k < elements.size(); ++k) {
      ASSERT_EQ(elements[k][0], elems[k]);
      ASSERT_EQ(elements[k][1], 24) << elems[k];
      for (std::size_t i = 0; i < 4; ++i) ASSERT_EQ(elements[k][2 + i], corners[4 * k + i]) << elems[k];
    }

    // The floor's file: the node and element cards of the translator's, byte for byte.
    const std::string ours = nodeAndElementCards(e2eSlurp(fem));
    ASSERT_FALSE(ours.empty());
    const std::string floor = e2eSlurp(floorFem);
    EXPECT_EQ(floor.size(), ours.size());
    EXPECT_TRUE(floor == ours) << floor.substr(0, 400) << "\n----\n" << ours.substr(0, 400);
  }
}

// A field is read as the FEM stream and other programs write it: 'D' and lower-case exponents,
// whole numbers without a point, a leading '+', blanks, and a field cut short by its line's end.
TEST(TranslateFloorFields, FieldsOfEveryFormReadAsTheirNumbers) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {{" 1.50000000e+000", 1.5},   {"1.234567890E+001", 12.3456789},
                        {"  -2.5000000D-01", -0.25}, {"      7.5000d+02", 750.0},
                        {"              24", 24.0},  {"            +3.5", 3.5},
                        {"                ", 0.0},   {"   PLATE", 0.0},
                        {"  1.0e+1", 10.0}};
  for (const Case& c : cases) {
    const std::string text = c.text;
    EXPECT_EQ(floors::floorFieldValue(text.data(), std::min<std::size_t>(text.size(), 16)), c.value) << c.text;
  }
}

// A field is written as "%16.8e" with a three-digit exponent writes it, whole numbers included.
TEST(TranslateFloorFields, FieldsAreWrittenAsTheStreamWritesThem) {
  std::mt19937 rng(7);
  std::vector<double> values = {0.0,         1.0, -1.0, 6.0, 123456.0, 999999999.0,
                                100000000.0, 1e9, -0.0, 0.1, 2.5e-7,   static_cast<float>(0.1),
                                -3.75e12};
  for (int i = 0; i < 2000; ++i) {
    values.push_back(std::uniform_int_distribution<int>(-2000000000, 2000000000)(rng));
    const double mantissa = std::uniform_real_distribution<double>(-1, 1)(rng);
    values.push_back(std::ldexp(mantissa, std::uniform_int_distribution<int>(-60, 60)(rng)));
  }
  for (double v : values) {
    char ours[32] = {0};
    *floors::floorField(ours, v) = '\0';
    char text[40];
    std::snprintf(text, sizeof text, "%.8e", v);
    std::string expected = text;
    const std::size_t e = expected.find('e');
    if (expected.size() - e - 2 < 3) expected.insert(e + 2, 3 - (expected.size() - e - 2), '0');
    while (expected.size() < 16) expected.insert(expected.begin(), ' ');
    EXPECT_EQ(std::string(ours), expected) << v;
  }
}

}  // namespace
#endif
