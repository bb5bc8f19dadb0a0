// Fields a record needs: a null that reaches one of them, through the engine's own writes or
// through another connection, is refused at the next open with the message naming its table, row
// and field, whether or not the engine's last session vouched for the file; a null filled again or
// removed before the commit leaves the file as the engine vouches for it.
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/kdb/src/kdb_internal.h"
#include "platform/kdb/src/kdb_sumvfs.h"
#include "tests/platform/kdb/test_kdb_fixture.h"

namespace {

std::vector<std::pair<std::string, int>> g_needMsgs;
void needCollect(const char* text, int type) { g_needMsgs.emplace_back(text ? text : "", type); }

// Whether the check of every page of `file` finds page 1 vouching for the pages the file holds,
// under the checks of digest `checks`.
bool needVouched(const std::string& file, std::uint64_t checks = kdbCheckSetDigest()) {
  sqlite3* s = nullptr;
  bool vouched = false;
  if (sqlite3_open_v2(file.c_str(), &s, SQLITE_OPEN_READONLY, "kdbsum") == SQLITE_OK &&
      sqlite3_exec(s, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK) {
    bool checked = false;
    if (kdbSumVfsCheckAll(s, &checked).page == 0 && checked) vouched = kdbSumVfsVouched(s, checks);
    sqlite3_exec(s, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_close(s);
  return vouched;
}

class KdbNeedTest : public KdbTest {
 protected:
  // Opens `file` read-only: true when it opens; the messages go to g_needMsgs.
  bool opens(const std::string& file) {
    g_needMsgs.clear();
    KdbSession::registerMessageCallback(needCollect);
    Db other;
    const bool ok = other.open(file.c_str(), kdbModeReadOnly).isOk();
    if (ok) other.close();
    KdbSession::registerMessageCallback(nullptr);
    if (Db::m_current == &other) db->makeCurrent();
    return ok;
  }
  bool said(const std::string& text) const {
    for (const auto& m : g_needMsgs)
      if (m.first == text && m.second == kdbMsgError) return true;
    return false;
  }
  std::string needMessage(const std::string& table, std::int64_t row, const std::string& field) const {
    return "The database " + path + " is damaged: table " + table + " row " + std::to_string(row) + " field " + field +
           " holds no value, which its records need.";
  }
  // Records whose needed fields hold values, committed, and the file opened again for writing,
  // so that the engine vouches for what the session writes.
  void model() {
    KdbRef<AnalysisCode> ac;
    ASSERT_TRUE(AnalysisCode::insert(ac, 7).isOk());
    ASSERT_TRUE(ac->set_name("code 7").isOk());
    KdbRef<Job> job;
    ASSERT_TRUE(Job::insert(job, 3).isOk());
    ASSERT_TRUE(job->set_analysisCode(ac).isOk());
    ASSERT_TRUE(job->set_paramSetId(1).isOk());
    KdbRef<LbcType> type;
    ASSERT_TRUE(LbcType::insert(type, 4).isOk());
    for (int id : {11, 12}) {
      KdbRef<Lbc> lbc;
      ASSERT_TRUE(Lbc::insert(lbc, id).isOk());
      ASSERT_TRUE(lbc->set_lbcType(type).isOk());
      ASSERT_TRUE(lbc->set_category(1).isOk());
      KdbRef<LoadCase> lc;
      ASSERT_TRUE(LoadCase::insert(lc, id).isOk());
      ASSERT_TRUE(lc->set_loadCaseType(2).isOk());
    }
    KdbRef<KdbTestGroup> group;
    ASSERT_TRUE(KdbTestGroup::insert(group, 5, "five").isOk());
    groupRow = group.getAutoId();
    ASSERT_TRUE(db->commit().isOk());
    reopen();
    ASSERT_TRUE(db->commit().isOk());
  }
  std::int64_t groupRow = 0;
};

// Each way a null reaches a needed field: the open refuses the file naming table, row and field.
TEST_F(KdbNeedTest, ANullInANeededFieldIsRefusedHoweverItWasWritten) {
  struct Case {
    const char* what;
    std::function<void()> write;  // writes the null (the file is open for writing)
    const char* table;
    std::function<std::int64_t()> row;
    const char* field;
  };
  const auto loadCase = [](int id) {
    KdbRef<LoadCase> r;
    EXPECT_TRUE(LoadCase::lookup(r, id).isOk());
    return r;
  };
  const auto sqlite = [this](const char* sql) {
    db->close();
    sqlite3* s = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &s, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(s, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(s);
  };
  const std::vector<Case> cases = {
      {"a deferred field set to null", [&] { ASSERT_TRUE(loadCase(12)->set_loadCaseType_null().isOk()); }, "LoadCase",
       [] { return std::int64_t{12}; }, "loadCaseType"},
      {"a key field set to null",
       [&] {
         KdbRef<KdbTestGroup> g;
         ASSERT_TRUE(KdbTestGroup::lookup(g, 5, "five").isOk());
         ASSERT_TRUE(g->set_label_null().isOk());
       },
       "KdbTestGroup", [&] { return groupRow; }, "label"},
      {"a record inserted without the field",
       [&] {
         KdbRef<Lbc> r;
         ASSERT_TRUE(Lbc::insert(r, 40).isOk());
         ASSERT_TRUE(r->set_name("no category").isOk());
       },
       "Lbc", [] { return std::int64_t{40}; }, "lbcType"},
      {"the row a needed reference names removed",
       [&] {
         KdbRef<AnalysisCode> ac;
         ASSERT_TRUE(AnalysisCode::lookup(ac, 7).isOk());
         ASSERT_TRUE(ac.remove().isOk());
       },
       "Job", [] { return std::int64_t{3}; }, "analysisCode"},
      {"the row of a needed reference of several records removed",
       [&] {
         KdbRef<LbcType> t;
         ASSERT_TRUE(LbcType::lookup(t, 4).isOk());
         ASSERT_TRUE(t.remove().isOk());
       },
       "Lbc", [] { return std::int64_t{11}; }, "lbcType"},
      {"the sqlite3 library on the file", [&] { sqlite("UPDATE \"Lbc\" SET \"category\"=NULL WHERE \"id\"=12"); },
       "Lbc", [] { return std::int64_t{12}; }, "category"},
      {"the sqlite3 library on another needed field",
       [&] { sqlite("UPDATE \"Job\" SET \"paramSetId\"=NULL WHERE \"id\"=3"); }, "Job", [] { return std::int64_t{3}; },
       "paramSetId"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (db->isOpen()) db->close();
    std::filesystem::remove(path);
    ASSERT_TRUE(db->create(path.c_str(), "2008 r2").isOk());
    model();
    c.write();
    if (db->isOpen()) {
      ASSERT_TRUE(db->commit().isOk());
      db->close();
    }
    EXPECT_FALSE(needVouched(path));
    EXPECT_FALSE(opens(path));
    const std::string expect = needMessage(c.table, c.row(), c.field);
    EXPECT_TRUE(said(expect)) << expect << "\n got: " << (g_needMsgs.empty() ? "" : g_needMsgs.front().first);
  }
}

// A null that is filled again, or whose row goes, before the commit leaves the file vouched for.
TEST_F(KdbNeedTest, ANullMendedBeforeTheCommitKeepsTheWord) {
  model();
  KdbRef<LoadCase> a;
  ASSERT_TRUE(LoadCase::lookup(a, 11).isOk());
  ASSERT_TRUE(a->set_loadCaseType_null().isOk());
  ASSERT_TRUE(a.update().isOk());
  ASSERT_TRUE(a->set_loadCaseType(6).isOk());
  KdbRef<Lbc> b;
  ASSERT_TRUE(Lbc::insert(b, 50).isOk());
  ASSERT_TRUE(b.update().isOk());
  ASSERT_TRUE(b.remove().isOk());
  KdbRef<KdbTestGroup> g;
  ASSERT_TRUE(KdbTestGroup::lookup(g, 5, "five").isOk());
  ASSERT_TRUE(g->set_label_null().isOk());
  ASSERT_TRUE(g->set_label("again").isOk());
  ASSERT_TRUE(db->commit().isOk());
  db->close();
  EXPECT_TRUE(needVouched(path));
  EXPECT_TRUE(opens(path)) << (g_needMsgs.empty() ? "" : g_needMsgs.front().first);
  // A null committed in one transaction and filled in the next: the next open checks and passes.
  ASSERT_TRUE(db->open(path.c_str(), kdbModeReadWrite).isOk());
  ASSERT_TRUE(LoadCase::lookup(a, 12).isOk());
  ASSERT_TRUE(a->set_loadCaseType_null().isOk());
  ASSERT_TRUE(db->commit().isOk());
  ASSERT_TRUE(a->set_loadCaseType(3).isOk());
  ASSERT_TRUE(db->commit().isOk());
  db->close();
  EXPECT_FALSE(needVouched(path));
  EXPECT_TRUE(opens(path)) << (g_needMsgs.empty() ? "" : g_needMsgs.front().first);
  ASSERT_TRUE(db->open(path.c_str(), kdbModeReadWrite).isOk());
  item(900);
  ASSERT_TRUE(db->commit().isOk());
  db->close();
  EXPECT_TRUE(needVouched(path));
}

// More rows given a null than the commit keeps track of: the file loses the word even when every
// null was filled, and the next open checks every row and passes; up to that many, it keeps it.
TEST_F(KdbNeedTest, NullsPastTheRoomKeptTakeTheWordAway) {
  for (int rows : {100, 5000}) {
    SCOPED_TRACE(rows);
    if (db->isOpen()) db->close();
    std::filesystem::remove(path);
    ASSERT_TRUE(db->create(path.c_str(), "2008 r2").isOk());
    model();
    // Each record written before its needed field is set: the next insert writes the one before.
    std::vector<KdbRef<LoadCase>> cases(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) ASSERT_TRUE(LoadCase::insert(cases[static_cast<std::size_t>(i)], 100 + i).isOk());
    ASSERT_TRUE(cases.back().update().isOk());
    for (auto& c : cases) ASSERT_TRUE(c->set_loadCaseType(1).isOk());
    ASSERT_TRUE(db->commit().isOk());
    db->close();
    EXPECT_EQ(needVouched(path), rows <= 4096);
    EXPECT_TRUE(opens(path)) << (g_needMsgs.empty() ? "" : g_needMsgs.front().first);
  }
}

// The engine's word for a file holds under the set of checks it was made under only: a file vouched
// for by a set that left a field out opens under that set with a null in the field, and is checked
// whole, and refused, under any other.
TEST_F(KdbNeedTest, AWordMadeUnderAnotherSetOfChecksIsNotHonoured) {
  struct Restore {
    ~Restore() { kdbSetCheckSetDigest(0); }
  } restore;
  const std::uint64_t real = kdbCheckSetDigest();
  model();
  item(1);
  ASSERT_TRUE(db->commit().isOk());
  db->close();
  EXPECT_TRUE(needVouched(path, real));
  for (std::uint64_t other : {real ^ 1, real ^ (std::uint64_t{1} << 63), ~real, std::uint64_t{0}})
    EXPECT_FALSE(needVouched(path, other)) << other;
  // A writer vouching under an older set of checks writes the null.
  const std::uint64_t older = real ^ 0x5A5A5A5A5A5Aull;
  sqlite3* s = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &s, SQLITE_OPEN_READWRITE, "kdbsum"), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(s, "BEGIN IMMEDIATE; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr),
            SQLITE_OK);
  bool checked = false;
  ASSERT_EQ(kdbSumVfsCheckAll(s, &checked).page, 0);
  ASSERT_TRUE(checked);
  kdbSumVfsVouch(s, older);
  ASSERT_EQ(sqlite3_exec(s, "UPDATE \"Lbc\" SET \"category\"=NULL WHERE \"id\"=11; COMMIT", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(s);
  EXPECT_TRUE(needVouched(path, older));
  EXPECT_FALSE(needVouched(path, real));
  kdbSetCheckSetDigest(older);
  EXPECT_TRUE(opens(path)) << "the older set's own word";
  kdbSetCheckSetDigest(0);
  EXPECT_FALSE(opens(path));
  EXPECT_TRUE(said(needMessage("Lbc", 11, "category")));
  // Another set given by the hook: the same.
  kdbSetCheckSetDigest(older ^ 2);
  EXPECT_FALSE(opens(path));
  EXPECT_TRUE(said(needMessage("Lbc", 11, "category")));
}

}  // namespace
