// LBC records: creation, lookup, walk, rename, evaluated flag, deletion.
#include <cstring>
#include <set>
#include <string>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcstatus.h"
#include "db/util/dbsession.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

using lbctest::LbcDbTest;

// Takes LBC records through their whole life: creation by either call, reading by id and name,
// walks over all or one type, renaming, the evaluated flag and deletion. Ids come from a counter
// that the tests follow closely, since it must move past deleted and requested ids, stay put on
// refused creations and outlast a reopen of the database. Most tests make their LBCs through the
// fixture's makeLbc and then compare either the stored record or the counts of the classes
// involved.
TEST_F(LbcDbTest, CreatedLbcReadBackByIdAndName) {
  const int dims[3] = {2, 1, 0};
  int id = -1;
  ASSERT_EQ(DbCreateLbcNew("press1", 2, lbctest::kTypePressure, dims, 1, 4, 2.5, nullptr, 3, 4, 5, 6, &id), 0);
  EXPECT_EQ(id, 1);
  int found = 0;
  EXPECT_EQ(DbFGetLbcId("press1", &found), 0);
  EXPECT_EQ(found, 1);

  DbLbcRecord* rec = nullptr;
  ASSERT_EQ(DbGetLbc(1, &rec), 0);
  EXPECT_STREQ(rec->name, "press1");
  EXPECT_EQ(rec->lbcTypeId, lbctest::kTypePressure);
  EXPECT_EQ(rec->category, 2);
  EXPECT_EQ(rec->targetElemDim[0], 2);
  EXPECT_EQ(rec->targetElemDim[1], 1);
  EXPECT_EQ(rec->cFrameId, 4);
  EXPECT_FLOAT_EQ(rec->scaleFactor, 2.5f);
  EXPECT_EQ(rec->dynamicFlag, 1);
  EXPECT_EQ(rec->appRegionCouple, 3);
  EXPECT_EQ(rec->appRegionOrder, 4);
  EXPECT_EQ(rec->equivFlag, 5);
  EXPECT_EQ(rec->modAcidFlag, 6);
  EXPECT_EQ(rec->allFem[0], 1) << "an empty region holds only FE entities";

  // Argument order differs between the two readers.
  char name[33];
  int a = 0, b = 0, d[3], dyn, frame, fem[3], couple, order, equiv, modAcid, rid;
  float scale;
  // This reader gives the category first and the type second, so a is 2 here, while the walk below
  // gives them the other way round.
  ASSERT_EQ(DbGetLbc_New(1, name, &a, &b, d, &dyn, &frame, &scale, fem, &couple, &order, &equiv, &modAcid), 0);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, lbctest::kTypePressure);
  ASSERT_EQ(DbInitAllLbcs(), 0);
  ASSERT_EQ(DbGetNextLbcsNew(&rid, name, &a, &b, d, &frame, &dyn, &scale, fem, &couple, &order, &modAcid, &equiv), 0);
  EXPECT_EQ(a, lbctest::kTypePressure);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(modAcid, 6);
  EXPECT_EQ(equiv, 5);
  // There is one LBC, so the second step of the walk reports its end.
  EXPECT_EQ(DbGetNextLbcsNew(&rid, name, &a, &b, d, &frame, &dyn, &scale, fem, &couple, &order, &modAcid, &equiv),
            13000117);

  // The region definitions of the type came with empty bundles.
  KdbRef<Lbc> lbc;
  ASSERT_EQ(DbGetLbcById(1, lbc), 0);
  EXPECT_EQ(lbc->appRegions().getCount(), 1);
  EXPECT_EQ(lbc->regionBundles().getCount(), 1);
}

// Frame 0 is a real frame id, so a test for "no frame" must compare with -1 and not with zero.
TEST_F(LbcDbTest, FrameMinusOneIsNoneAndZeroIsAFrame) {
  const int id = makeLbc("f0", lbctest::kTypeForce, 1, 0);
  DbLbcRecord* rec = nullptr;
  ASSERT_EQ(DbGetLbc(id, &rec), 0);
  EXPECT_EQ(rec->cFrameId, 0);
  const int none = makeLbc("fnone");
  ASSERT_EQ(DbGetLbc(none, &rec), 0);
  EXPECT_EQ(rec->cFrameId, -1);
}

TEST_F(LbcDbTest, BadInputGivesStatusAndChangesNothing) {
  makeLbc("one");
  const int dims[3] = {0, 0, 0};
  // The rows are a name already taken, an unknown type, and a name of 33 characters (four times 8,
  // plus 1), one more than a 33-byte name buffer can hold with its terminator.
  struct Case {
    const char* name;
    int type;
    int frame;
    int status;
  } cases[] = {
      {"one", lbctest::kTypeForce, -1, 13000092},
      {"nt", 4242, -1, 13000174},
      {"toolong_toolong_toolong_toolong_x", lbctest::kTypeForce, -1, 13000242},
  };
  for (const auto& c : cases) {
    int id = 0;
    EXPECT_EQ(DbCreateLbcNew(c.name, 1, c.type, dims, 0, c.frame, 1.0, nullptr, 0, 0, 0, 0, &id), c.status) << c.name;
  }
  int count = 0;
  DbFCountLbc(&count);
  EXPECT_EQ(count, 1);
  // "one" took id 1. Had any of the three refused calls used up a counter value, this id would be
  // above 2.
  EXPECT_EQ(makeLbc("two"), 2) << "failed creations leave the counter as it was";
  int id = 0;
  EXPECT_EQ(DbCreateLbcNew(nullptr, 1, 7, dims, 0, -1, 1.0, nullptr, 0, 0, 0, 0, &id), 13000242);
  EXPECT_EQ(DbCreateLbcNew("x", 1, 7, nullptr, 0, -1, 1.0, nullptr, 0, 0, 0, 0, &id), 13000242);
  // A missing frame is found after the insert: the LBC stays, as the caller decides.
  EXPECT_EQ(DbCreateLbcNew("nf", 1, lbctest::kTypeForce, dims, 0, 77, 1.0, nullptr, 0, 0, 0, 0, &id), 13000056);

  DbLbcRecord* rec = nullptr;
  // The status for a missing LBC depends on the call: reading the record or the name by id gives
  // 13000213, while the lookups by name and by reference give 13000103.
  EXPECT_EQ(DbGetLbc(99, &rec), 13000213);
  EXPECT_EQ(rec, nullptr);
  int found = 0;
  EXPECT_EQ(DbFGetLbcId("nobody", &found), 13000103);
  KdbRef<Lbc> lbc;
  EXPECT_EQ(DbGetLbcById(99, lbc), 13000103);
  char name[33];
  EXPECT_EQ(DbGetLbcName(99, name), 13000213);
}

TEST_F(LbcDbTest, NoCurrentGroupRefusesCreation) {
  KdbRef<Viewport> vp;
  ASSERT_TRUE(Viewport::lookup(vp, 1).isOk());
  // Creation needs an active group in the viewport. Without one it is refused before any LBC is
  // inserted, as the count of 0 shows.
  vp->set_activeGroup_null();
  const int dims[3] = {0, 0, 0};
  int id = 0;
  EXPECT_EQ(DbCreateLbcNew("g", 1, lbctest::kTypeForce, dims, 0, -1, 1.0, nullptr, 0, 0, 0, 0, &id), 13000008);
  EXPECT_EQ(Lbc::getCount(), 0);
}

TEST_F(LbcDbTest, IdsNeverReusedAndRequestedIds) {
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(makeLbc(("l" + std::to_string(i)).c_str()), i);
  DbDeleteLbcEntity(3);
  // 5 is the largest id in use, so the next LBC getting 6 shows that neither the hole at 3 nor the
  // freed top id is handed out again.
  DbDeleteLbcEntity(5);
  EXPECT_EQ(makeLbc("l6"), 6);

  const int dims[3] = {0, 0, 0};
  // The id goes in as a request and comes back as the id given. The last argument says what to do
  // when it is taken: 0 takes the next counter value, 1 refuses, and -1 is itself refused as bad
  // input.
  int id = 7;
  EXPECT_EQ(DbCreateLbcObsolete("r7", 1, lbctest::kTypeForce, dims, 0, -1, 1.0f, nullptr, 0, 0, 0, 0, &id, 0), 0);
  EXPECT_EQ(id, 7);
  id = 7;
  EXPECT_EQ(DbCreateLbcObsolete("again", 1, lbctest::kTypeForce, dims, 0, -1, 1.0f, nullptr, 0, 0, 0, 0, &id, 0), 0);
  EXPECT_EQ(id, 8) << "a taken id retries with the next counter value";
  id = 7;
  EXPECT_EQ(DbCreateLbcObsolete("refused", 1, lbctest::kTypeForce, dims, 0, -1, 1.0f, nullptr, 0, 0, 0, 0, &id, 1),
            13000092);
  // A requested id above the counter lifts it, so the next LBC created without a request gets 21.
  id = 20;
  EXPECT_EQ(DbCreateLbcObsolete("r20", 1, lbctest::kTypeForce, dims, 0, -1, 1.0f, nullptr, 0, 0, 0, 0, &id, 0), 0);
  EXPECT_EQ(makeLbc("after20"), 21);
  id = 0;
  EXPECT_EQ(DbCreateLbcObsolete("neg", 1, lbctest::kTypeForce, dims, 0, -1, 1.0f, nullptr, 0, 0, 0, 0, &id, -1),
            13000242);
}

TEST_F(LbcDbTest, CounterSurvivesCloseAndReopen) {
  makeLbc("a");
  makeLbc("b");
  // The largest id is deleted before the commit, so a counter rebuilt from the LBCs left in the
  // file would give 2 again. Getting 3 shows that the counter itself is stored.
  DbDeleteLbcEntity(2);
  ASSERT_EQ(DbCommit(), 0);
  DbCloseDatabase();
  ASSERT_EQ(open(path_), 0);
  EXPECT_EQ(makeLbc("c"), 3);
}

TEST_F(LbcDbTest, WalkRenameAndEvaluatedFlag) {
  makeLbc("a");
  // "b" has another type than "a" and "c", so the walk by type must leave it out.
  makeLbc("b", lbctest::kTypeTwoRegion, 2);
  makeLbc("c");
  std::set<std::string> names;
  ASSERT_EQ(DbGetAllLbcNames(), 0);
  int id, type;
  char name[33];
  while (DbGetNextLbcName(&id, name, &type) == 0) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"a", "b", "c"}));
  ASSERT_EQ(DbFGetAllLbcNamesByType(lbctest::kTypeForce), 0);
  names.clear();
  while (DbFGetNextLbcNameByType(&id, name) == 0) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"a", "c"}));

  EXPECT_EQ(DbModifyLbcName("a", "b"), 13000004);
  // Renaming an LBC to its own name counts as a duplicate, the same as taking another's name.
  EXPECT_EQ(DbModifyLbcName("a", "a"), 13000004);
  EXPECT_EQ(DbModifyLbcName("zz", "yy"), 13000103);
  EXPECT_EQ(DbModifyLbcName("a", "renamed"), 0);
  int found = 0;
  EXPECT_EQ(DbFGetLbcId("renamed", &found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(DbFGetLbcId("a", &found), 13000103);

  int flag = -1;
  EXPECT_EQ(DbLbcSetEvaluated(2, 1), 0);
  EXPECT_EQ(DbLbcGetEvaluated(2, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(DbLbcSetEvaluated(99, 1), 13000213);
  EXPECT_EQ(DbLbcGetEvaluated(99, &flag), 13000213);

  // The array has one slot more than there are LBCs, and the call sets the spare slot to 0. The
  // ids are compared as a set because their order is not part of the check.
  int ids[4] = {9, 9, 9, 9};
  EXPECT_EQ(DbGetAllLbcIds(4, ids), 0);
  EXPECT_EQ(std::set<int>(ids, ids + 3), (std::set<int>{1, 2, 3}));
  EXPECT_EQ(ids[3], 0);
}

TEST_F(LbcDbTest, DeleteRemovesLbcWithItsBundles) {
  const int id = makeLbc("gone", lbctest::kTypeTwoRegion, 2);
  const int types[2] = {123, 123}, ids[2] = {1, 2}, subs[2] = {0, 0};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(id, 1, 2, types, ids, subs), 0);
  // The type has two regions and each holds a bundle, so there are two bundles although only
  // region 1 was filled.
  EXPECT_EQ(AppRegionBundle::getCount(), 2);
  DbDeleteLbcEntity(id);
  DbDeleteLbcEntity(id);  // a missing LBC is nothing to do
  // Bundles, lists and items must all drop to 0, or deleting an LBC would leave rows behind that
  // no LBC owns.
  EXPECT_EQ(Lbc::getCount(), 0);
  EXPECT_EQ(AppRegionBundle::getCount(), 0);
  EXPECT_EQ(AppRegionList::getCount(), 0);
  EXPECT_EQ(AppRegionItem::getCount(), 0);
}

}  // namespace
