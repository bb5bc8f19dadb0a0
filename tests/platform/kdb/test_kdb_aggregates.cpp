// kdb aggregates: sets, lists, reference arrays and number arrays.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/kdb/test_kdb_fixture.h"

namespace {
std::vector<int> ids(const AggregateHandle& agg) {
  KdbIter<KdbTestItem> it;
  std::vector<int> out;
  if (!agg.initIterator(it).isOk()) return out;
  KdbRef<KdbTestItem> h;
  while (it.next(h).isOk()) out.push_back(h->id());
  return out;
}
}  // namespace

TEST_F(KdbTest, SetMembership) {
  KdbRef<KdbTestItem> o = item(1), a = item(2), b = item(3);
  KdbSet<KdbTestItem> s = o->members();
  EXPECT_TRUE(s.isEmpty());
  ASSERT_TRUE(s.insert(b).isOk());
  ASSERT_TRUE(s.insert(a).isOk());
  KdbResult r = s.insert(a);
  EXPECT_EQ(r.value(), kdbDuplicate);
  EXPECT_EQ(s.getCount(), 2);
  EXPECT_TRUE(s.contains(a));
  EXPECT_EQ(ids(s), (std::vector<int>{2, 3}));
  ASSERT_TRUE(s.remove(a).isOk());
  EXPECT_EQ(s.remove(a).value(), kdbNotFound);
  EXPECT_FALSE(s.contains(a));
  KdbRef<KdbTestGroup> g;
  ASSERT_TRUE(KdbTestGroup::insert(g, 1, "g").isOk());
  EXPECT_EQ(s.insert(g).value(), kdbTypeMismatch);
  ASSERT_TRUE(db->commit().isOk());
  reopen();
  ASSERT_TRUE(KdbTestItem::lookup(o, 1).isOk());
  EXPECT_EQ(ids(o->members()), (std::vector<int>{3}));
  ASSERT_TRUE(o->members().removeAll().isOk());
  EXPECT_EQ(o->members().getCount(), 0);
}

TEST_F(KdbTest, ListOrderAndCursor) {
  KdbRef<KdbTestItem> o = item(1);
  std::vector<KdbRef<KdbTestItem>> m;
  for (int i = 10; i < 15; ++i) m.push_back(item(i));
  KdbRefList<KdbTestItem> l = o->sequence();
  ASSERT_TRUE(l.insert(m[2]).isOk());
  ASSERT_TRUE(l.insert(m[0]).isOk());
  ASSERT_TRUE(l.insert(m[2]).isOk());  // lists may repeat
  EXPECT_EQ(ids(l), (std::vector<int>{12, 10, 12}));
  // front insertion and insertion after the current item
  ASSERT_TRUE(l.positionStart().isOk());
  ASSERT_TRUE(l.addItemAfterCurrent(m[4]).isOk());
  EXPECT_EQ(ids(l), (std::vector<int>{14, 12, 10, 12}));
  ASSERT_TRUE(l.addItemAfterCurrent(m[3]).isOk());  // after 14
  EXPECT_EQ(ids(l), (std::vector<int>{14, 13, 12, 10, 12}));
  // many insertions at one place force renumbering, order kept
  for (int k = 0; k < 20; ++k) ASSERT_TRUE(l.addItemAfterCurrent(m[1]).isOk());
  EXPECT_EQ(l.getCount(), 25);
  KdbRef<KdbTestItem> h;
  ASSERT_TRUE(l.get(0, h).isOk());
  EXPECT_EQ(h->id(), 14);
  ASSERT_TRUE(l.get(22, h).isOk());
  EXPECT_EQ(h->id(), 12);
  EXPECT_EQ(l.get(25, h).value(), kdbIndexRange);
  // walk and remove every 11
  ASSERT_TRUE(l.positionStart().isOk());
  while (l.next(h).isOk()) {
    if (h->id() == 11) {
      ASSERT_TRUE(l.removeCurrent().isOk());
    }
  }
  EXPECT_EQ(ids(l), (std::vector<int>{14, 13, 12, 10, 12}));
  EXPECT_EQ(l.next(h).value(), kdbEndOfCursor);
  ASSERT_TRUE(l.positionEnd().isOk());
  ASSERT_TRUE(l.addItemAfterCurrent(m[1]).isOk());
  ASSERT_TRUE(l.remove(m[2]).isOk());  // first occurrence
  EXPECT_EQ(ids(l), (std::vector<int>{14, 13, 10, 12, 11}));
}

TEST_F(KdbTest, ReferenceArrays) {
  KdbRef<KdbTestItem> o = item(1), a = item(2), b = item(3);
  KdbRefVarArray<KdbTestItem> arr = o->slots();
  EXPECT_TRUE(o->slots_is_null());
  EXPECT_TRUE(arr.isNull());
  EXPECT_EQ(arr.set(0, a).value(), kdbAbsent);
  ASSERT_TRUE(arr.setSize(3).isOk());
  EXPECT_FALSE(arr.isNull());
  ASSERT_TRUE(DbSetValue(arr, 2).set(b).isOk());
  ASSERT_TRUE(arr.set(0, a).isOk());
  EXPECT_EQ(arr.set(3, a).value(), kdbIndexRange);
  KdbRef<KdbTestItem> h;
  ASSERT_TRUE(DbValue(arr, 2).get(h).isOk());
  EXPECT_EQ(h->id(), 3);
  EXPECT_EQ(arr.get(1, h).value(), kdbAbsent);  // empty slot
  EXPECT_TRUE(arr[1].isNull());
  EXPECT_EQ(arr[0]->id(), 2);
  EXPECT_EQ(ids(arr), (std::vector<int>{2, 3}));
  ASSERT_TRUE(arr.setNull(0).isOk());
  EXPECT_EQ(arr.getCount(), 3);
  ASSERT_TRUE(arr.setSize(2).isOk());  // drops slot 2
  EXPECT_TRUE(arr.isEmpty() == false);
  EXPECT_EQ(b.getReferenceCount(), 0);
  ASSERT_TRUE(o->set_slots_null().isOk());
  EXPECT_TRUE(o->slots_is_null());

  KdbRefFixedArray<KdbTestItem> fix = o->corners();
  EXPECT_EQ(fix.getCount(), 3);
  ASSERT_TRUE(fix.set(1, b).isOk());
  EXPECT_EQ(fix[1]->id(), 3);
  EXPECT_EQ(fix.set(3, b).value(), kdbIndexRange);
}

namespace {
std::vector<std::string> g_aggErrors;
void aggCollect(const char* text, int type) {
  if (type == kdbMsgError) g_aggErrors.emplace_back(text ? text : "");
}
}  // namespace

// A reference array's stored size as a damaged file may hold it, against the members held at its
// positions 0 to size - 1: within the members and 65,536 empty slots the size reads as stored;
// beyond them, negative or past the int range it is damage, named by table, row and field, before
// any slot is walked. A size written in the session reads as written.
TEST_F(KdbTest, AReferenceArraySizeBeyondItsMembersIsDamage) {
  constexpr std::int64_t kEmpty = std::int64_t(1) << 16;
  struct Case {
    std::int64_t size;                    // stored in the owner's row
    std::vector<std::int64_t> positions;  // of the members, in the side table
    bool damaged;
    std::int64_t held;  // members within the size
  };
  const std::vector<Case> cases = {
      {0, {}, false, 0},
      {5, {0, 3}, false, 2},
      {kEmpty, {}, false, 0},
      {kEmpty + 1, {}, true, 0},
      {kEmpty + 3, {0, 1, kEmpty + 2}, false, 3},
      {kEmpty + 3, {0, 1}, true, 2},
      {kEmpty + 3, {0, 1, kEmpty + 3}, true, 2},  // a member past the size fills none of its slots
      {kEmpty + 3, {-1, 0, 1}, true, 2},
      {0x7FFFFF00, {0, 1, 2}, true, 3},
      {-1, {}, true, 0},
      {std::int64_t(1) << 31, {0}, true, 0},
      {(std::int64_t(1) << 32) + 3, {0, 1, 2}, true, 0},  // an int would take it for 3
  };
  KdbRef<KdbTestItem> member = item(2);
  std::vector<std::int64_t> rows;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    KdbRef<KdbTestItem> o = item(10 + static_cast<int>(i));
    KdbRefVarArray<KdbTestItem> arr = o->slots();
    const int n = static_cast<int>(cases[i].positions.size());
    ASSERT_TRUE(arr.setSize(n).isOk());
    for (int p = 0; p < n; ++p) ASSERT_TRUE(arr.set(p, member).isOk());
    rows.push_back(o.getAutoId());
  }
  ASSERT_TRUE(db->commit().isOk());
  db->close();
  // The damage, written as another program would write it.
  sqlite3* s = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &s, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string row = std::to_string(rows[i]);
    std::string sql =
        "UPDATE \"KdbTestItem\" SET \"slots\"=" + std::to_string(cases[i].size) + " WHERE rowid=" + row + ";";
    for (std::size_t p = 0; p < cases[i].positions.size(); ++p)
      sql += "UPDATE \"KdbTestItem.slots\" SET \"p\"=" + std::to_string(cases[i].positions[p]) + " WHERE \"o\"=" + row +
             " AND \"p\"=" + std::to_string(p) + ";";
    ASSERT_EQ(sqlite3_exec(s, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }
  sqlite3_close(s);
  ASSERT_TRUE(db->open(path.c_str(), kdbModeReadWrite).isOk());
  KdbSession::registerMessageCallback(aggCollect);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    KdbRef<KdbTestItem> o;
    ASSERT_TRUE(KdbTestItem::lookup(o, 10 + static_cast<int>(i)).isOk());
    KdbRefVarArray<KdbTestItem> arr = o->slots();
    g_aggErrors.clear();
    if (!c.damaged) {
      EXPECT_EQ(arr.getSize(), c.size) << i;
      for (std::int64_t p : c.positions) EXPECT_EQ(arr[static_cast<int>(p)]->id(), 2) << i;
      for (std::int64_t p = 0; p < std::min<std::int64_t>(c.size, 6); ++p)
        EXPECT_EQ(arr[static_cast<int>(p)].isNull(),
                  std::find(c.positions.begin(), c.positions.end(), p) == c.positions.end())
            << i << " " << p;
      EXPECT_TRUE(g_aggErrors.empty()) << i;
      continue;
    }
    EXPECT_THROW(arr.getSize(), KdbException) << i;
    EXPECT_THROW(arr[0], KdbException) << i;
    ASSERT_FALSE(g_aggErrors.empty()) << i;
    EXPECT_EQ(g_aggErrors.front(), "The database is damaged: table KdbTestItem row " + std::to_string(rows[i]) +
                                       " field slots holds the size " + std::to_string(c.size) +
                                       " of a reference array that holds " + std::to_string(c.held) + " members.")
        << i;
  }
  KdbSession::registerMessageCallback(nullptr);
  // Grown here, beyond the empty slots allowed, and filled after.
  KdbRef<KdbTestItem> grown = item(99);
  KdbRefVarArray<KdbTestItem> arr = grown->slots();
  ASSERT_TRUE(arr.setSize(static_cast<int>(kEmpty) + 10).isOk());
  EXPECT_EQ(arr.getSize(), kEmpty + 10);
  ASSERT_TRUE(KdbTestItem::lookup(member, 2).isOk());
  ASSERT_TRUE(arr.set(static_cast<int>(kEmpty) + 9, member).isOk());
  EXPECT_EQ(arr[static_cast<int>(kEmpty) + 9]->id(), 2);
}

TEST_F(KdbTest, NumberArrays) {
  KdbRef<KdbTestItem> o = item(1);
  KdbVarArray<std::int16_t> d = o->dofs();
  EXPECT_TRUE(d.isNull());
  EXPECT_EQ(d.getCount(), 0);
  ASSERT_TRUE(d.setSize(4).isOk());
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(d.set(i, static_cast<std::int16_t>(-i * 1000)).isOk());
  EXPECT_EQ(d.set(4, 1).value(), kdbIndexRange);
  ASSERT_TRUE(d.setSize(6).isOk());
  std::int32_t v = 1;
  ASSERT_TRUE(DbValue(d, 5).get(v).isOk());
  EXPECT_EQ(v, 0);
  KdbFixedArray<double> xyz = o->xyz();
  EXPECT_EQ(xyz.getCount(), 3);
  EXPECT_DOUBLE_EQ(xyz[2], 0.0);
  ASSERT_TRUE(xyz.set(2, 2.5).isOk());
  ASSERT_TRUE(db->commit().isOk());
  reopen();
  ASSERT_TRUE(KdbTestItem::lookup(o, 1).isOk());
  EXPECT_EQ(o->dofs().getCount(), 6);
  EXPECT_EQ(o->dofs()[3], -3000);
  EXPECT_DOUBLE_EQ(o->xyz()[2], 2.5);
}

// Many entries of a number array at once: the same kind is copied, other kinds are converted as
// the one-entry set converts, the range must lie inside the array, and the values survive a
// commit.
TEST_F(KdbTest, NumberArrayRanges) {
  KdbRef<KdbTestItem> o = item(1);
  KdbVarArray<std::int16_t> d = o->dofs();
  const std::int16_t none[1] = {0};
  EXPECT_EQ(d.set(0, 1, none).value(), kdbAbsent);
  const std::int16_t first[3] = {7, -8, 9};
  ASSERT_TRUE(d.append(3, first).isOk());  // creates the absent array
  const std::int16_t more[2] = {-32768, 32767};
  ASSERT_TRUE(d.append(2, more).isOk());
  EXPECT_EQ(d.getCount(), 5);
  const std::int32_t wide[2] = {70000, -2};  // 70000 keeps its low 16 bits, as set(i, v) does
  ASSERT_TRUE(d.setNumbers(1, 2, wide, KdbKind::I32).isOk());
  const double reals[1] = {-41.9};
  ASSERT_TRUE(d.setNumbers(4, 1, reals, KdbKind::F64).isOk());
  ASSERT_TRUE(d.set(0, 0, first).isOk());  // empty range at any place inside
  ASSERT_TRUE(d.set(5, 0, first).isOk());
  struct Bad {
    int index, count;
    int value;
  };
  for (const Bad& b :
       {Bad{-1, 1, kdbIndexRange}, Bad{4, 2, kdbIndexRange}, Bad{6, 0, kdbIndexRange}, Bad{0, -1, kdbBadArgument}})
    EXPECT_EQ(d.set(b.index, b.count, first).value(), b.value) << b.index << " " << b.count;
  EXPECT_EQ(d.setNumbers(0, 1, nullptr, KdbKind::I16).value(), kdbBadArgument);
  EXPECT_EQ(d.setNumbers(0, 1, first, KdbKind::STR).value(), kdbBadArgument);
  EXPECT_EQ(o->members().setNumbers(0, 0, first, KdbKind::I16).value(), kdbNotSupported);
  KdbFixedArray<double> xyz = o->xyz();
  const float xyzIn[2] = {1.5f, -2.25f};
  ASSERT_TRUE(xyz.setNumbers(1, 2, xyzIn, KdbKind::F32).isOk());
  EXPECT_EQ(xyz.setNumbers(2, 2, xyzIn, KdbKind::F32).value(), kdbIndexRange);
  ASSERT_TRUE(db->commit().isOk());
  reopen();
  ASSERT_TRUE(KdbTestItem::lookup(o, 1).isOk());
  std::vector<int> got;
  for (int i = 0; i < o->dofs().getCount(); ++i) got.push_back(o->dofs()[i]);
  EXPECT_EQ(got, (std::vector<int>{7, static_cast<std::int16_t>(70000), -2, -32768, -41}));
  EXPECT_DOUBLE_EQ(o->xyz()[0], 0.0);
  EXPECT_DOUBLE_EQ(o->xyz()[1], 1.5);
  EXPECT_DOUBLE_EQ(o->xyz()[2], -2.25);
}

// Set and list counts stay those of the stored members through every kind of change: adds,
// removals, cursor edits, removal of members and owners, re-keyed owners and rollback.
TEST_F(KdbTest, CountsFollowEveryChange) {
  std::vector<KdbRef<KdbTestItem>> m;
  for (int i = 1; i <= 8; ++i) m.push_back(item(i));
  ASSERT_TRUE(db->commit().isOk());
  KdbRef<KdbTestItem> o = m[0], p = m[1];
  auto check = [&](const char* step) {
    for (const KdbRef<KdbTestItem>& owner : {o, p}) {
      if (owner.isNull()) continue;
      EXPECT_EQ(owner->members().getCount(), static_cast<int>(ids(owner->members()).size())) << step;
      EXPECT_EQ(owner->sequence().getCount(), static_cast<int>(ids(owner->sequence()).size())) << step;
    }
  };
  check("empty");
  for (int i = 2; i < 8; ++i) {
    ASSERT_TRUE(o->members().insert(m[static_cast<size_t>(i)]).isOk());
    ASSERT_TRUE(o->sequence().insert(m[static_cast<size_t>(i)]).isOk());
    ASSERT_TRUE(p->sequence().insert(m[static_cast<size_t>(i)]).isOk());
  }
  EXPECT_EQ(o->members().insert(m[2]).value(), kdbDuplicate);
  check("adds");
  EXPECT_EQ(o->sequence().getCount(), 6);
  ASSERT_TRUE(o->members().remove(m[3]).isOk());
  ASSERT_TRUE(o->sequence().remove(m[3]).isOk());
  check("removals");
  KdbRefList<KdbTestItem> l = o->sequence();
  ASSERT_TRUE(l.positionStart().isOk());
  ASSERT_TRUE(l.addItemAfterCurrent(m[3]).isOk());
  KdbRef<KdbTestItem> h;
  ASSERT_TRUE(l.next(h).isOk());
  ASSERT_TRUE(l.removeCurrent().isOk());
  ASSERT_TRUE(l.positionEnd().isOk());
  ASSERT_TRUE(l.addItemAfterCurrent(m[6]).isOk());
  ASSERT_TRUE(o->sequence().insert(m[5]).isOk());
  check("cursor edits");
  EXPECT_EQ(ids(o->sequence()).back(), 6);
  ASSERT_TRUE(m[4].remove().isOk());  // a member of both owners
  check("member removed");
  ASSERT_TRUE(db->rollback().isOk());
  ASSERT_TRUE(KdbTestItem::lookup(o, 1).isOk());
  ASSERT_TRUE(KdbTestItem::lookup(p, 2).isOk());
  check("rollback");
  EXPECT_EQ(o->sequence().getCount(), 0);
  ASSERT_TRUE(o->sequence().insert(p).isOk());
  ASSERT_TRUE(o->set_id(20).isOk());  // re-keyed: the members follow the owner
  check("re-keyed");
  EXPECT_EQ(o->sequence().getCount(), 1);
  ASSERT_TRUE(o->remove().isOk());
  ASSERT_TRUE(KdbTestItem::insert(o, 20).isOk());  // the same row id again
  check("owner removed and made again");
  EXPECT_EQ(o->sequence().getCount(), 0);
  ASSERT_TRUE(o->sequence().removeAll().isOk());
  ASSERT_TRUE(o->sequence().insert(p).isOk());
  check("cleared");
  EXPECT_EQ(o->sequence().getCount(), 1);
}

// A walk of a set or list gives its members with their values; a change made during the walk
// leaves the remaining members those that the aggregate held when it started (members removed
// from the database are skipped), and reset() starts that same walk again.
TEST_F(KdbTest, AggregateWalksKeepTheirMembersThroughChanges) {
  struct Case {
    const char* name;
    bool list;
    std::function<void(std::vector<KdbRef<KdbTestItem>>&, KdbRef<KdbTestItem>&)> change;  // after the first member
    std::vector<std::string> walked;
    std::vector<std::string> afterReset;
  };
  auto agg = [](KdbRef<KdbTestItem>& o, bool list) {
    return list ? AggregateHandle(o->sequence()) : AggregateHandle(o->members());
  };
  const std::vector<Case> cases = {
      {"list unchanged", true, nullptr, {"m4", "m2", "m3", "m4"}, {"m4", "m2", "m3", "m4"}},
      {"set unchanged", false, nullptr, {"m2", "m3", "m4"}, {"m2", "m3", "m4"}},
      {"list member left and renamed",
       true,
       [&](auto& m, auto& o) {
         ASSERT_TRUE(o->sequence().remove(m[3]).isOk());
         ASSERT_TRUE(o->sequence().insert(m[5]).isOk());
         ASSERT_TRUE(m[2]->set_name("m3x").isOk());
       },
       {"m4", "m2", "m3x", "m4"},
       {"m4", "m2", "m3x", "m4"}},
      {"set member removed from the database",
       false,
       [&](auto& m, auto&) { ASSERT_TRUE(m[2].remove().isOk()); },
       {"m2", "m4"},
       {"m2", "m4"}},
      {"list owner cleared",
       true,
       [&](auto&, auto& o) { ASSERT_TRUE(o->sequence().removeAll().isOk()); },
       {"m4", "m2", "m3", "m4"},
       {"m4", "m2", "m3", "m4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<KdbRef<KdbTestItem>> m;
    const int base = 10 * static_cast<int>(&c - cases.data()) + 100;
    for (int i = 0; i < 6; ++i) m.push_back(item(base + i, ("m" + std::to_string(i + 1)).c_str()));
    KdbRef<KdbTestItem> o = m[0];
    for (int i : {3, 1, 2, 3}) ASSERT_TRUE(o->sequence().insert(m[static_cast<size_t>(i)]).isOk());
    for (int i : {3, 1, 2}) o->members().insert(m[static_cast<size_t>(i)]);
    BaseIter it;
    ASSERT_TRUE(agg(o, c.list).initIterator(it).isOk());
    std::vector<std::string> walked;
    KdbRef<KdbTestItem> h;
    while (it.next(h).isOk()) {
      walked.push_back(h->name().str());
      if (walked.size() == 1 && c.change) c.change(m, o);
    }
    EXPECT_EQ(walked, c.walked);
    ASSERT_TRUE(it.reset().isOk());
    std::vector<std::string> again;
    while (it.next(h).isOk()) again.push_back(h->name().str());
    EXPECT_EQ(again, c.afterReset);
    ASSERT_TRUE(db->rollback().isOk());
  }
}
