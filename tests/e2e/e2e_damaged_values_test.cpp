// Values of a model database changed through a writer that keeps every page's checksum: a
// reference to a row that does not exist (in a row's field or in a list of references), a type
// code outside its range, a job's parameter set that the database never gave out, no value in a
// field its records need (a code they switch on, an id or a reference they follow). Each forward
// run that reads the value fails with a message naming the table, the row and the field, and
// leaves the FEM file of the clean run as it was; a run that does not read it writes the same
// cards. No edit gives other cards with exit 0.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/kdb/src/kdb_internal.h"
#include "tests/e2e/e2e_open_probe.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

namespace fs = std::filesystem;

// One edit: the SQL that makes it and the text a run that reads it names.
struct Edit {
  std::string sql;
  std::string named;
};

class E2EDamagedValues : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = e2eTmp() + "/e2e_damaged_values_" + name + "_" + std::to_string(getpid());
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
    fs::copy_file(dir_ + "/m.db", dir_ + "/clean.db");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs `text` through the process's checking VFS (the default one, which keeps the checksums).
  bool sql(const std::string& text, int* changes = nullptr) {
    sqlite3* s = nullptr;
    if (sqlite3_open_v2((dir_ + "/m.db").c_str(), &s, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close(s);
      return false;
    }
    const bool ok = sqlite3_exec(s, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (changes) *changes = sqlite3_changes(s);
    sqlite3_close(s);
    return ok;
  }
  std::int64_t value(const std::string& query) {
    sqlite3* s = nullptr;
    std::int64_t v = 0;
    if (sqlite3_open_v2((dir_ + "/m.db").c_str(), &s, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* q = nullptr;
      if (sqlite3_prepare_v2(s, query.c_str(), -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
        v = sqlite3_column_int64(q, 0);
      sqlite3_finalize(q);
    }
    sqlite3_close(s);
    return v;
  }
  void restore() { fs::copy_file(dir_ + "/clean.db", dir_ + "/m.db", fs::copy_options::overwrite_existing); }

  // Edits over every table that holds a reference, a list of references or a type code, chosen
  // by the seed: a row with a value there gets one that names nothing.
  std::vector<Edit> edits(unsigned seed, bool references, bool codes) {
    std::vector<Edit> out;
    std::mt19937 rng(seed);
    const KdbSchemaRt& s = kdbSchema();
    const auto unquote = [](std::string t) { return t.size() > 1 && t[0] == '"' ? t.substr(1, t.size() - 2) : t; };
    for (int a = 0; references && a < kdb_attr_count; ++a) {
      if (kdb_attr_table[a].entity < 0) continue;
      const KdbAttrRt& ar = s.attr[a];
      const bool ref = kdb_attr_table[a].kind == KdbKind::REF && ar.col >= 0;
      const bool list = !ar.side.empty();
      if (!ref && !list) continue;
      const std::string table = ref ? s.ent[ar.root].table : ar.side;
      const std::string column = ref ? ar.colName : "\"m\"";
      const std::int64_t rows = value("SELECT count(*) FROM " + table + " WHERE " + column + " IS NOT NULL");
      if (rows == 0) continue;
      // A row of a table, or a member of a list (its owner and member: side tables have no row ids).
      const std::string pick = " WHERE " + column + " IS NOT NULL ORDER BY " + (ref ? "rowid" : "\"o\",\"m\"") +
                               " LIMIT 1 OFFSET " + std::to_string(rng() % rows);
      const std::int64_t row = value("SELECT " + std::string(ref ? "rowid" : "\"o\"") + " FROM " + table + pick);
      const std::int64_t member = ref ? 0 : value("SELECT \"m\" FROM " + table + pick);
      const std::int64_t target =
          value("SELECT coalesce(max(rowid), 0) FROM " + s.ent[ar.targetRoot].table) + 1000 + rng() % 30000;
      const std::string where = ref ? " WHERE rowid=" + std::to_string(row)
                                    : " WHERE \"o\"=" + std::to_string(row) + " AND \"m\"=" + std::to_string(member);
      const int kind = kdb_attr_table[a].target;
      const std::string named = "table " + unquote(s.ent[ar.root].table) + " row " + std::to_string(row) + " field " +
                                kdb_attr_table[a].name + " names row ";
      const std::string root = unquote(s.ent[ar.targetRoot].table);
      out.push_back({"UPDATE " + table + " SET " + column + "=" + std::to_string(target) + where,
                     named + std::to_string(target) + " of " + root +
                         (kind == ar.targetRoot ? "" : " as a " + std::string(kdb_entity_table[kind].name)) +
                         ", which does not exist"});
      // A row that exists, of another kind than the reference's.
      if (kind == ar.targetRoot) continue;
      const KdbEntityRt& t = s.ent[kind];
      const std::string other = " FROM " + s.ent[ar.targetRoot].table + " WHERE \"_type\" NOT BETWEEN " +
                                std::to_string(t.typeLo) + " AND " + std::to_string(t.typeHi);
      const std::int64_t others = value("SELECT count(*)" + other);
      if (others == 0) continue;
      const std::string at = " ORDER BY rowid LIMIT 1 OFFSET " + std::to_string(rng() % others);
      const std::int64_t wrong = value("SELECT rowid" + other + at);
      const int code = static_cast<int>(value("SELECT \"_type\"" + other + at));
      out.push_back({"UPDATE " + table + " SET " + column + "=" + std::to_string(wrong) + where,
                     named + std::to_string(wrong) + " of " + root + ", a " +
                         kdb_entity_table[s.ent[ar.targetRoot].codeToEntity[code]].name + " where a " +
                         kdb_entity_table[kind].name + " belongs"});
    }
    for (int e = 0; e < static_cast<int>(s.ent.size()); ++e) {
      const KdbEntityRt& r = s.ent[e];
      if (!codes || r.root != e || !r.hierarchy) continue;
      const std::int64_t rows = value("SELECT count(*) FROM " + r.table);
      if (rows == 0) continue;
      const std::int64_t row =
          value("SELECT rowid FROM " + r.table + " ORDER BY rowid LIMIT 1 OFFSET " + std::to_string(rng() % rows));
      // A code past the tree's last, below its first, or none.
      const unsigned how = rng() % 3;
      const std::string code = how == 0   ? std::to_string(r.codeToEntity.size() + rng() % 1000)
                               : how == 1 ? "-" + std::to_string(1 + rng() % 1000)
                                          : "NULL";
      out.push_back({"UPDATE " + r.table + " SET \"_type\"=" + code + " WHERE rowid=" + std::to_string(row),
                     "table " + unquote(r.table) + " row " + std::to_string(row) + " has the type code " + code +
                         ", outside its range"});
    }
    const std::int64_t largest = value("SELECT maxParamSetId FROM ControlInfo");
    const std::int64_t job = value("SELECT rowid FROM Job ORDER BY rowid LIMIT 1");
    const std::int64_t far = largest + 1 + rng() % 1000;
    out.push_back({"UPDATE Job SET paramSetId=" + std::to_string(far) + " WHERE rowid=" + std::to_string(job),
                   "field paramSetId names parameter set " + std::to_string(far)});
    out.push_back({"UPDATE ParamSet SET id=" + std::to_string(far) + " WHERE rowid=(SELECT min(rowid) FROM ParamSet)",
                   "table ParamSet holds a row of parameter set " + std::to_string(far)});
    return out;
  }

  // Edits that empty a field a record needs (marked so in the schema, and every field of a primary
  // key), one for each such field of every table that holds a value there, in a row of the field's
  // entity chosen by the seed.
  std::vector<Edit> nullEdits(unsigned seed) {
    std::vector<Edit> out;
    std::mt19937 rng(seed);
    const KdbSchemaRt& s = kdbSchema();
    for (int a = 0; a < kdb_attr_count; ++a) {
      const KdbAttrRt& ar = s.attr[a];
      if (!ar.need || kdb_attr_table[a].entity < 0 || ar.col < 0 || ar.isRowid) continue;
      const KdbEntityRt& e = s.ent[kdb_attr_table[a].entity];
      const std::string& table = s.ent[ar.root].table;
      std::string where = " WHERE " + ar.colName + " IS NOT NULL";
      if (e.base >= 0)
        where += " AND \"_type\" BETWEEN " + std::to_string(e.typeLo) + " AND " + std::to_string(e.typeHi);
      const std::int64_t rows = value("SELECT count(*) FROM " + table + where);
      if (rows == 0) continue;
      const std::string row = std::to_string(value("SELECT rowid FROM " + table + where +
                                                   " ORDER BY rowid LIMIT 1 OFFSET " + std::to_string(rng() % rows)));
      out.push_back({"UPDATE " + table + " SET " + ar.colName + "=NULL WHERE rowid=" + row,
                     "table " + std::string(kdb_entity_table[ar.root].name) + " row " + row + " field " +
                         kdb_attr_table[a].name + " holds no value, which its records need"});
    }
    return out;
  }

  // Whether the edit is checked without a translator run of its own: a translator run of its kind
  // was made (`ran`; set otherwise, and the caller makes it), and the translator's open, made in
  // this process, refuses the database naming it as damaged and `named`.
  bool refusedByTheOpen(const std::string& named, bool& ran) {
    if (!ran) {
      ran = true;
      return false;
    }
    const E2EOpenProbe p = e2eOpenProbe(dir_, "m.db");
    return p.refused && p.messages.find("The database m.db is damaged: ") != std::string::npos &&
           p.messages.find(named) != std::string::npos;
  }

  // Every edit of the seed: a run that reads the value fails naming it, any other writes the
  // clean run's cards. Returns the runs refused.
  int eachEditFailsOrWritesTheSameCards(unsigned seed, bool references, bool codes) {
    int refused = 0;
    const std::vector<Edit> all = edits(seed, references, codes);
    EXPECT_GE(all.size(), references ? 10u : 2u);
    bool ran = false;
    for (const Edit& e : all) {
      SCOPED_TRACE(e.sql);
      restore();
      // A value the table's constraints refuse (a type code of none) never reaches the file.
      int changes = 0;
      if (!sql(e.sql, &changes) || changes != 1) continue;
      if (refusedByTheOpen(e.named, ran)) {
        ++refused;
        continue;
      }
      const std::string before = e2eSlurp(dir_ + "/Reader_JobT1.FEM");
      const RunResult r = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_r"}, {}, dir_);
      EXPECT_TRUE(r.status >= 0 && r.status < 128) << r.out;
      if (r.status == 0) {
        EXPECT_EQ(e2eLinesWithoutDate(e2eSlurp(dir_ + "/Reader_JobT1.FEM")), e2eLinesWithoutDate(good_)) << r.out;
        EXPECT_EQ(r.out.find("is damaged"), std::string::npos) << r.out;
        continue;
      }
      ++refused;
      EXPECT_NE(r.out.find("The database m.db is damaged: "), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(e.named), std::string::npos) << r.out;
      EXPECT_TRUE(e2eSlurp(dir_ + "/Reader_JobT1.FEM") == before) << "the failed run wrote the FEM file";
      EXPECT_EQ(r.out.find("Forward translation completed"), std::string::npos) << r.out;
    }
    return refused;
  }

  std::string dir_, good_;
};

// Over every table: a reference to no row or to a row of another kind (in a row's field or in a
// list of references), a type code out of its range or none, and the job's parameter set or the
// rows of a set naming a set the database never gave out.
TEST_F(E2EDamagedValues, DanglingReferencesCodesAndParameterSetsFailByNameOverSeeds) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The open checks every stored reference and code, and every run reads the job: each is refused.
    const int refused = eachEditFailsOrWritesTheSameCards(seed, true, true);
    EXPECT_GE(refused, 30) << seed;
  }
}

// No value in a field a record needs, over every table that holds one and over seeds: each run
// fails naming the table, the row and the field, and leaves the FEM file as it was. The fields the
// reads of the database's files follow are among them.
TEST_F(E2EDamagedValues, NullsInNeededFieldsFailByNameOverSeeds) {
  // The model of a deck with loads and materials too: load sets, their data and load cases.
  for (const char* deck : {"element_loads", "materials_loads"}) {
    fs::copy_file(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/" + deck + ".fem", dir_ + "/" + deck + ".fem");
    const RunResult r = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-i", std::string(deck) + ".fem"}, {}, dir_);
    ASSERT_EQ(r.status, 0) << r.out;
  }
  const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_r"}, {}, dir_);
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  fs::copy_file(dir_ + "/m.db", dir_ + "/clean.db", fs::copy_options::overwrite_existing);
  for (unsigned seed : {5u, 6u, 7u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<Edit> all = nullEdits(seed);
    for (const char* field : {"\"MaterialPropValue\" SET \"materialPropId\"", "\"AssignedLoadSet\" SET \"lbc\"",
                              "\"Job\" SET \"paramSetId\"", "\"ParamSet\" SET \"id\"", "\"Lbc\" SET \"lbcType\""})
      EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const Edit& e) {
        return e.sql.find(field) != std::string::npos;
      })) << field;
    EXPECT_GE(all.size(), 20u);
    bool ran = false;
    for (const Edit& e : all) {
      SCOPED_TRACE(e.sql);
      restore();
      int changes = 0;
      ASSERT_TRUE(sql(e.sql, &changes));
      ASSERT_EQ(changes, 1);
      if (refusedByTheOpen("The database m.db is damaged: " + e.named + ".", ran)) continue;
      const std::string before = e2eSlurp(dir_ + "/Reader_JobT1.FEM");
      const RunResult r = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_r"}, {}, dir_);
      EXPECT_TRUE(r.status > 0 && r.status < 128) << r.status << "\n" << r.out;
      EXPECT_NE(r.out.find("The database m.db is damaged: " + e.named + "."), std::string::npos) << r.out;
      EXPECT_TRUE(e2eSlurp(dir_ + "/Reader_JobT1.FEM") == before) << "the failed run wrote the FEM file";
      EXPECT_EQ(r.out.find("Forward translation completed"), std::string::npos) << r.out;
    }
  }
}

// The evaluated regions of a load set and their data rows, as a forward run stores them, with a
// row added or taken behind valid checksums, over seeds: a data row more for a region than its load
// set's data rows give room for is damage named with the load set and the region; a data row of the
// load set taken is damage named by the list of regions that still names it as its owner. The FEM
// file is left as it was.
TEST_F(E2EDamagedValues, EvaluatedRowsAddedOrTakenAreDamage) {
  fs::copy_file(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/element_loads.fem", dir_ + "/l.fem");
  const std::string rel = dir_.substr(e2eTmp().size() + 1);
  ASSERT_FALSE(e2eNewDatabase(rel + "/m.db").empty());
  const RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-i", "l.fem"}, {}, dir_);
  ASSERT_EQ(rev.status, 0) << rev.out;
  const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_l"}, {}, dir_);
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  const std::string good = e2eSlurp(dir_ + "/Reader_JobT1.FEM");
  ASSERT_GT(value("SELECT count(*) FROM LbcFemData"), 0);
  fs::copy_file(dir_ + "/m.db", dir_ + "/clean.db", fs::copy_options::overwrite_existing);
  bool ran[2] = {false, false};
  for (unsigned seed : {11u, 12u, 13u}) {
    std::mt19937 rng(seed);
    restore();
    const std::int64_t rows = value("SELECT count(*) FROM LbcFemData");
    const std::int64_t row =
        value("SELECT rowid FROM LbcFemData ORDER BY rowid LIMIT 1 OFFSET " + std::to_string(rng() % rows));
    const std::int64_t next = value("SELECT max(rowid) FROM LbcFemData") + 1;
    const std::string at = " FROM LbcFemData WHERE rowid=" + std::to_string(row);
    const std::string lbc = std::to_string(value("SELECT lbc" + at));
    const std::string region = std::to_string(value("SELECT femRegion" + at));
    const std::string taken = std::to_string(value("SELECT min(rowid) FROM LbcData WHERE lbc=" + lbc));
    const Edit edits[] = {
        // The region's data row once more, for another variable.
        {"INSERT INTO LbcFemData SELECT " + std::to_string(next) +
             ", lbc, femRegion, lbcVariable+100, dataType, scalarOrVector, dynamicFlag, integerValue, realValue" + at,
         "load set " + lbc + " has " +
             std::to_string(value("SELECT count(*) FROM LbcFemData WHERE femRegion=" + region) + 1) +
             " data rows for its fem region " + region + " where it counts"},
        // A data row of the region's load set taken.
        {"DELETE FROM LbcData WHERE rowid=" + taken,
         "table LbcData names its owner row " + taken + ", which does not exist"}};
    for (std::size_t k = 0; k < std::size(edits); ++k) {
      const Edit& e = edits[k];
      SCOPED_TRACE("seed " + std::to_string(seed) + ": " + e.sql);
      restore();
      int changes = 0;
      ASSERT_TRUE(sql(e.sql, &changes));
      ASSERT_EQ(changes, 1);
      if (refusedByTheOpen(e.named, ran[k])) continue;
      const std::string before = e2eSlurp(dir_ + "/Reader_JobT1.FEM");
      const RunResult r = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_l"}, {}, dir_);
      EXPECT_TRUE(r.status > 0 && r.status < 128) << r.status << "\n" << r.out;
      EXPECT_NE(r.out.find("The database m.db is damaged: "), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(e.named), std::string::npos) << r.out;
      EXPECT_TRUE(e2eSlurp(dir_ + "/Reader_JobT1.FEM") == before) << "the failed run wrote the FEM file";
    }
  }
  restore();
  const RunResult again = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_l"}, {}, dir_);
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(e2eLinesWithoutDate(e2eSlurp(dir_ + "/Reader_JobT1.FEM")), e2eLinesWithoutDate(good));
}

// Page rows whole with their checksums, written through the checking VFS: a row of another
// database read from the same deck, one of a database copied from the same new-database file, and
// rows of this file before its last writing run (one that
// changed since, one that was removed since, one removed that was there before). Each fails the
// forward run naming what is wrong, over seeds; the file as written still translates.
TEST_F(E2EDamagedValues, PageRowsOfAnotherDatabaseOrOfAnEarlierStateAreRefused) {
  const std::string rel = dir_.substr(e2eTmp().size() + 1);
  // A database of its own (its identity differs), and a copy of the new-database file (it shares it).
  const RunResult made = e2eRun({KDBINIT_EXE, dir_ + "/a.db"});
  ASSERT_EQ(made.status, 0) << made.out;
  ASSERT_FALSE(e2eNewDatabase(rel + "/o.db").empty());
  for (const char* db : {"a.db", "o.db"}) {
    const RunResult other = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", "r.fem"}, {}, dir_);
    ASSERT_EQ(other.status, 0) << other.out;
  }
  // The file written again: clean.db holds its earlier state.
  fs::copy_file(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/beamframe.fem", dir_ + "/b.fem");
  const RunResult again = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-i", "b.fem"}, {}, dir_);
  ASSERT_EQ(again.status, 0) << again.out;
  const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_r"}, {}, dir_);
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  const std::string good = e2eSlurp(dir_ + "/Reader_JobT1.FEM");
  fs::copy_file(dir_ + "/clean.db", dir_ + "/earlier.db");
  fs::copy_file(dir_ + "/m.db", dir_ + "/clean.db", fs::copy_options::overwrite_existing);
  const std::string earlier = "'" + dir_ + "/earlier.db'", odb = "'" + dir_ + "/o.db'", adb = "'" + dir_ + "/a.db'";
  const std::string cols = "\"cap\",\"owner\",\"tag\",\"flag\",\"data\",\"sum\"";
  // Ids of rows that `from` picks from this file's rows `p` and the source's rows `q`.
  const auto ids = [&](const std::string& db, const std::string& from) {
    std::vector<std::int64_t> out;
    sqlite3* s = nullptr;
    if (sqlite3_open_v2((dir_ + "/m.db").c_str(), &s, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_exec(s, ("ATTACH " + db + " AS src").c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
      sqlite3_stmt* q = nullptr;
      sqlite3_prepare_v2(s, from.c_str(), -1, &q, nullptr);
      while (sqlite3_step(q) == SQLITE_ROW) out.push_back(sqlite3_column_int64(q, 0));
      sqlite3_finalize(q);
    }
    sqlite3_close(s);
    return out;
  };
  const std::string differ =
      "SELECT p.id FROM main._kdb_page p JOIN src._kdb_page q ON q.id=p.id WHERE q.sum IS NOT p.sum ORDER BY p.id";
  const std::string removed =
      "SELECT q.id FROM src._kdb_page q WHERE q.id NOT IN (SELECT id FROM main._kdb_page) ORDER BY q.id";
  const std::string added =
      "SELECT p.id FROM main._kdb_page p WHERE p.id NOT IN (SELECT id FROM src._kdb_page) ORDER BY p.id";
  const struct {
    const char* name;
    std::string source;
    std::string pick;
    // The SQL that puts the row (@: its id; src: the source) and what the refusal names.
    std::string edit;
    std::string named;
  } cases[] = {
      {"a row of another database", adb, differ,
       "UPDATE _kdb_page SET (" + cols + ")=(SELECT " + cols + " FROM src._kdb_page WHERE id=@) WHERE id=@",
       "does not match its checksum: a row of another database or a damaged row"},
      {"a row of a database copied from the same new-database file", odb, differ,
       "UPDATE _kdb_page SET (" + cols + ")=(SELECT " + cols + " FROM src._kdb_page WHERE id=@) WHERE id=@",
       "its page rows are not those it last wrote"},
      {"a row of the earlier state", earlier, differ,
       "UPDATE _kdb_page SET (" + cols + ")=(SELECT " + cols + " FROM src._kdb_page WHERE id=@) WHERE id=@",
       "its page rows are not those it last wrote"},
      {"a row of the earlier state removed since", earlier, removed,
       "INSERT INTO _kdb_page SELECT * FROM src._kdb_page WHERE id=@", "its page rows are not those it last wrote"},
      {"a row written since removed", earlier, added, "DELETE FROM _kdb_page WHERE id=@",
       "its page rows are not those it last wrote"},
  };
  for (const auto& c : cases) {
    const std::vector<std::int64_t> pool = ids(c.source, c.pick);
    ASSERT_FALSE(pool.empty()) << c.name;
    bool ran = false;
    for (unsigned seed : {31u, 32u, 33u}) {
      std::mt19937 rng(seed);
      const std::string id = std::to_string(pool[rng() % pool.size()]);
      SCOPED_TRACE(std::string(c.name) + ", row " + id + ", seed " + std::to_string(seed));
      restore();
      std::string edit = c.edit;
      for (std::size_t at; (at = edit.find('@')) != std::string::npos;) edit.replace(at, 1, id);
      int changes = 0;
      ASSERT_TRUE(sql("ATTACH " + c.source + " AS src; " + edit, &changes));
      ASSERT_EQ(changes, 1);
      if (refusedByTheOpen(c.named, ran)) continue;
      const std::string before = e2eSlurp(dir_ + "/Reader_JobT1.FEM");
      const RunResult r = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_r"}, {}, dir_);
      EXPECT_TRUE(r.status > 0 && r.status < 128) << r.status << "\n" << r.out;
      EXPECT_NE(r.out.find("The database m.db is damaged: "), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(c.named), std::string::npos) << r.out;
      EXPECT_TRUE(e2eSlurp(dir_ + "/Reader_JobT1.FEM") == before) << "the failed run wrote the FEM file";
      EXPECT_EQ(r.out.find("Forward translation completed"), std::string::npos) << r.out;
    }
  }
  restore();
  const RunResult r = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-j", "m_r"}, {}, dir_);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(e2eLinesWithoutDate(e2eSlurp(dir_ + "/Reader_JobT1.FEM")), e2eLinesWithoutDate(good));
}

}  // namespace
#endif
