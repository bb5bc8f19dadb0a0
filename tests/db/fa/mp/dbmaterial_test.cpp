// Material records and property values.
#include "db/fa/mp/dbmaterial.h"

#include <cstring>
#include <string>
#include <vector>

#include "tests/db/fa/mp/materialtest.h"

using dbtest::MessageCapture;

namespace {

// Helpers for creating materials, reopening the database and reading names back. The tests expect
// ids to start at 1, so the inherited set-up must not create materials.
class MaterialTest : public materialtest::MaterialDbTest {
 protected:
  void SetUp() override {
    MaterialDbTest::SetUp();
    // Ends the unit of the set-up, so that a test whose close undoes its work loses only what it
    // did itself.
    ASSERT_EQ(DbCommit(), 0);
  }
  // Uses a non-fatal check because a function that returns a value cannot use ASSERT. After a
  // failure the caller gets whatever the call left in id, -1 if it was not written.
  int create(const char* name, int category = 1, int linearity = 1, int directionality = 1, int type = 0) {
    int id = -1;
    EXPECT_EQ(DbFCreateMaterial(name, "desc", category, linearity, directionality, type, &id), 0);
    return id;
  }
  // closeStatus: what the close answers (DB_STS_ABORT when it undid the unit).
  void reopen(int closeStatus = 0) {
    ASSERT_EQ(DbCloseDatabase(), closeStatus);
    // Opens the same file again, so later reads see what the close left on disk. A failed ASSERT
    // leaves only this helper, not the calling test.
    ASSERT_EQ(open(path_), 0);
  }
  // The buffer starts as "?", so a failed read cannot pass for a name.
  std::string nameOf(int id) {
    char name[32] = "?";
    EXPECT_EQ(DbGetMaterialNameById(id, name), 0);
    return name;
  }
};

// The status convention of every schema-style access function, pinned
// through the material functions.
TEST_F(MaterialTest, StatusConvention) {
  ASSERT_EQ(create("steel"), 1);
  const std::string line = "Sql error : code = ";
  struct Case {
    const char* what;
    int status;
    int lastSql;         // DbLastSqlCode afterwards
    const char* report;  // null: nothing reported
    int abort;
  };
  const Case cases[] = {
      {"duplicate name", 13000004, -803, nullptr, 0},
      {"duplicate value", 13000004, -803, nullptr, 0},
      {"missing material", 13000120, 100, nullptr, 0},
      {"undefined linearity", 13000091, 100,
       "Sql error : code = 100 vector = []; DbAlert during insert - material table (DbFCreateMaterial). "
       "Occurred in file dbmaterial.cpp at line",
       0},
      {"engine failure", 13000007, -13,
       "Sql error : code = -13 vector = []; DbAbort during select - material. Occurred in file "
       "dbmaterial.cpp at line",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The engine failure leaves the abort flag set; clearing it before each case keeps the
    // expected flag independent of the order of the table.
    dbClearAbortPending();
    MessageCapture capture;
    int status = -1;
    const std::string what = c.what;
    if (what == "duplicate name") {
      int id = 0;
      status = DbFCreateMaterial("steel", "", 1, 1, 1, 0, &id);
      // The new id is handed out although the insert was refused as a duplicate, so callers must
      // go by the status and not by the id.
      EXPECT_EQ(id, 2);
    } else if (what == "duplicate value") {
      // The same property and field twice in one batch: the first value is stored and the second
      // is the duplicate. The count after the loop relies on that one stored value.
      const int prop[] = {2, 2};
      const int field[] = {0, 0};
      const float value[] = {1.0f, 2.0f};
      status = DbCreateMaterialPropValue(1, prop, field, value, 2);
    } else if (what == "missing material") {
      char name[32] = "unchanged";
      status = DbGetMaterialNameById(99, name);
      EXPECT_STREQ(name, "unchanged");
    } else if (what == "undefined linearity") {
      int id = 0;
      status = DbFCreateMaterial("brass", "", 1, 9, 1, 0, &id);
      // Again 2: the refused duplicate of "steel" left no row behind that would have moved the
      // largest id.
      EXPECT_EQ(id, 2);
      char name[32];
      // The rejected material must not be stored. A missing material reports nothing, so this read
      // does not add to the single message expected below.
      EXPECT_EQ(DbGetMaterialNameById(id, name), 13000120);
    } else {
      // Hides the current database until the end of this branch, which turns an ordinary read into
      // an engine failure. Calls after the loop have the database again.
      dbmodeltest::NoCurrentDb hidden;
      char name[32] = "";
      status = DbGetMaterialNameById(1, name);
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(DbLastSqlCode, c.lastSql);
    if (c.report) {
      // Fatal on purpose of the next line, which indexes the first message and needs it to exist.
      ASSERT_EQ(MessageCapture::lines().size(), 1u);
      EXPECT_EQ(capture.count(c.report), 1) << MessageCapture::lines()[0];
    } else {
      EXPECT_TRUE(MessageCapture::lines().empty());
    }
    EXPECT_EQ(DbIsAbortPending(), c.abort);
  }
  // The duplicate left the first value of its batch in place.
  int count = 0;
  EXPECT_EQ(DbGetMaterialPropValueCount(1, &count), 0);
  EXPECT_EQ(count, 1);
}

TEST_F(MaterialTest, AbortPendingMakesCloseUndo) {
  ASSERT_EQ(create("kept"), 1);
  ASSERT_EQ(DbCommit(), 0);
  // Left uncommitted, so it belongs to the unit that the close will undo, while "kept" is already
  // committed.
  ASSERT_EQ(create("undone"), 2);
  {
    // The inner block ends before the close, because the close needs the database that this object
    // hides.
    dbmodeltest::NoCurrentDb hidden;
    char name[32];
    MessageCapture capture;
    ASSERT_EQ(DbGetMaterialNameById(1, name), 13000007);
  }
  ASSERT_EQ(DbIsAbortPending(), 1);
  // The pending abort turns the commit of the close into an undo, and the close reports it with
  // the abort status. Only "undone" is lost.
  reopen(13000007);
  EXPECT_EQ(nameOf(1), "kept");
  char name[32];
  EXPECT_EQ(DbGetMaterialNameById(2, name), 13000120);
  // Without an abort the close commits.
  ASSERT_EQ(create("committed"), 2);
  reopen();
  EXPECT_EQ(nameOf(2), "committed");
}

TEST_F(MaterialTest, CreateReadWalkAndValuesSurviveReopen) {
  int id = 0;
  ASSERT_EQ(DbFCreateMaterial("aluminium", "6061-T6", 1, 2, 1, 0, &id), 0);
  EXPECT_EQ(id, 1);
  ASSERT_EQ(create("laminate", 6, 1, 2, 1), 2);
  // Property ids are given in ascending order, which is also how they are compared after the read;
  // field 7 must exist in the set-up, and 0 stands for a value without a field.
  const int prop[] = {2, 5, 120};
  const int field[] = {0, 7, 0};
  const float value[] = {7.0e10f, 0.33f, -1.5f};
  ASSERT_EQ(DbCreateMaterialPropValue(1, prop, field, value, 3), 0);
  ASSERT_EQ(DbCommit(), 0);
  reopen();

  char name[256], desc[256];
  // type and has start at -1 because 0 is a valid answer for both.
  int cat = 0, lin = 0, dir = 0, type = -1, has = -1;
  ASSERT_EQ(DbFGetMaterialPropValues(1, name, &cat, &lin, &dir, desc, &type, &has), 0);
  EXPECT_STREQ(name, "aluminium");
  EXPECT_STREQ(desc, "6061-T6");
  EXPECT_EQ(cat, 1);
  EXPECT_EQ(lin, 2);
  EXPECT_EQ(dir, 1);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(has, 1);
  ASSERT_EQ(DbFGetMaterialPropValues(2, name, &cat, &lin, &dir, desc, &type, &has), 0);
  EXPECT_EQ(cat, 6);
  EXPECT_EQ(dir, 2);
  EXPECT_EQ(type, 1);
  // The last output tells whether the material has property values: 1 for the first material with
  // three, 0 for the second with none.
  EXPECT_EQ(has, 0);
  EXPECT_EQ(DbFGetMaterialPropValues(3, name, &cat, &lin, &dir, desc, &type, &has), 13000120);

  int count = 0;
  ASSERT_EQ(DbGetMaterialPropValueCount(1, &count), 0);
  ASSERT_EQ(count, 3);
  std::vector<int> props(3), fields(3, -1);
  std::vector<float> values(3);
  ASSERT_EQ(DbGetMaterialPropValue(1, props.data(), fields.data(), values.data()), 0);
  EXPECT_EQ(props, (std::vector<int>{2, 5, 120}));
  EXPECT_EQ(fields, (std::vector<int>{0, 7, 0}));
  EXPECT_EQ(values, (std::vector<float>{7.0e10f, 0.33f, -1.5f}));
  std::vector<int> ids(3);
  ASSERT_EQ(DbGetMaterialPropValueIds(1, ids.data()), 0);
  EXPECT_EQ(ids, props);
  // No values is a status of its own here, not a plain count of 0, and an unknown material (42)
  // gets the same answer. Callers cannot tell the two apart by this call.
  EXPECT_EQ(DbGetMaterialPropValueCount(2, &count), 13000168);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(DbGetMaterialPropValueCount(42, &count), 13000168);

  // Walk: both materials, then the end, then no walk.
  ASSERT_EQ(DbFGetAllMaterialNames(), 0);
  std::vector<std::string> walked;
  int wid = 0;
  while (DbFGetNextMaterialName(name, &wid, &cat, &lin, &dir, &type) == 0) walked.push_back(name);
  EXPECT_EQ(walked, (std::vector<std::string>{"aluminium", "laminate"}));
  // The loop above consumed the end-of-walk answer, which also closed the walk. A further call
  // therefore finds no walk and gets 13000085.
  EXPECT_EQ(DbFGetNextMaterialName(name, &wid, &cat, &lin, &dir, &type), 13000085);

  int n = 0;
  EXPECT_EQ(DbFCountMaterials(&n), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(DbFCountPropValuesByPropId(5, &n), 0);
  EXPECT_EQ(n, 1);
}

TEST_F(MaterialTest, IdsGrowFromTheLargest) {
  EXPECT_EQ(create("a"), 1);
  EXPECT_EQ(create("b"), 2);
  EXPECT_EQ(create("c"), 3);
  KdbRef<Material> m;
  // Removes an id from the middle: the next one is 4, one above the largest left (3), so the gap
  // at 2 is not refilled.
  ASSERT_TRUE(Material::lookup(m, 2).isOk());
  ASSERT_TRUE(m.remove().isOk());
  EXPECT_EQ(create("d"), 4);
}

TEST_F(MaterialTest, ReadersByIdAndSelector) {
  ASSERT_EQ(create("abcde", 3, 2, 1, 4), 1);
  // The sizes passed below include the terminator: with 4 characters "abcde" is cut to "abc",
  // while "desc" fits into 8.
  char name[4], desc[8];
  int cat = 0, lin = 0, dir = 0, type = 0, has = -1;
  ASSERT_EQ(DbFGetMaterialFull(1, 4, name, &cat, &lin, &dir, 8, desc, &type, &has), 0);
  EXPECT_STREQ(name, "abc");
  EXPECT_STREQ(desc, "desc");
  EXPECT_EQ(has, 0);
  EXPECT_EQ(DbFGetMaterialFull(9, 4, name, &cat, &lin, &dir, 8, desc, &type, &has), 13000120);

  struct Case {
    int id, selector, value;
  };
  // Selectors 0 to 3 pick category, linearity, directionality and type, created here as 3, 2, 1
  // and 4. An unknown selector (7) or material (5) gives -9999 with status 0, so the value is the
  // only sign of failure.
  const Case cases[] = {{1, 0, 3}, {1, 1, 2}, {1, 2, 1}, {1, 3, 4}, {1, 7, -9999}, {5, 0, -9999}};
  for (const Case& c : cases) {
    int v = 0;
    EXPECT_EQ(DbFGetMaterial(c.id, c.selector, &v), 0);
    EXPECT_EQ(v, c.value) << c.id << " " << c.selector;
  }
}

TEST_F(MaterialTest, WalkOfEmptyTable) {
  ASSERT_EQ(DbFGetAllMaterialNames(), 0);
  char name[32];
  int id, cat, lin, dir, type;
  // An empty table answers the first fetch with 13000117. That fetch ends the walk, so the second
  // gets the same 13000085 as after a full walk.
  EXPECT_EQ(DbFGetNextMaterialName(name, &id, &cat, &lin, &dir, &type), 13000117);
  EXPECT_EQ(DbFGetNextMaterialName(name, &id, &cat, &lin, &dir, &type), 13000085);
}

TEST_F(MaterialTest, CountsByCodes) {
  create("m1", 1, 1, 1, 0);
  create("m2", 6, 2, 1, 1);
  create("m3", 6, 2, 2, 2);
  struct Case {
    int selector, value, count;
  };
  // Selectors have the same meaning as in DbFGetMaterial. For {0, 6, 2} the materials of category
  // 6 are m2 and m3. An unused value (9) or an unknown selector (5) counts 0 without an error.
  const Case cases[] = {{0, 6, 2}, {0, 1, 1}, {3, 1, 1}, {1, 2, 2}, {1, 1, 1},
                        {1, 9, 0}, {2, 1, 2}, {2, 2, 1}, {5, 1, 0}};
  for (const Case& c : cases) {
    int n = -1;
    EXPECT_EQ(DbFCountMaterialsByCodes(c.selector, c.value, &n), 0);
    EXPECT_EQ(n, c.count) << c.selector << " " << c.value;
  }
}

TEST_F(MaterialTest, MaterialsUsingAField) {
  create("m1");
  create("m2");
  create("m3");
  const int p1[] = {1, 2, 3};
  // m1 uses field 7 for two properties; it must count as one material, so with m3 the count for
  // field 7 is 2.
  const int f1[] = {7, 7, 0};
  const float v[] = {1, 2, 3};
  ASSERT_EQ(DbCreateMaterialPropValue(1, p1, f1, v, 3), 0);
  const int p2[] = {1};
  const int f2[] = {8};
  ASSERT_EQ(DbCreateMaterialPropValue(2, p2, f2, v, 1), 0);
  const int f3[] = {7};
  ASSERT_EQ(DbCreateMaterialPropValue(3, p2, f3, v, 1), 0);

  int n = -1;
  EXPECT_EQ(DbFCountMaterialsUsingField(7, &n), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(DbFCountMaterialsUsingField(0, &n), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(DbFCountMaterialsUsingField(99, &n), 0);
  EXPECT_EQ(n, 0);
  // Filled with -1 to show that the unused third entry is set to 0: ids 1 and 3 are found for a
  // capacity of 3.
  int ids[3] = {-1, -1, -1};
  EXPECT_EQ(DbGetMaterialByFieldId(7, 3, ids), 0);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 3);
  EXPECT_EQ(ids[2], 0);
  // A capacity below the number of matches cuts the list without an error.
  int one[1] = {-1};
  EXPECT_EQ(DbGetMaterialByFieldId(7, 1, one), 0);
  EXPECT_EQ(one[0], 1);
}

TEST_F(MaterialTest, ValueCreationEdges) {
  create("m1");
  // With a count of 0 the arrays may be null, but the material is still looked up, as the next
  // call shows.
  EXPECT_EQ(DbCreateMaterialPropValue(1, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(DbCreateMaterialPropValue(5, nullptr, nullptr, nullptr, 0), 13000120);
  // A field that does not exist: that value is not stored, the others are.
  const int prop[] = {1, 2, 3};
  const int field[] = {0, 55, 8};
  const float value[] = {1, 2, 3};
  // The status reports the missing field 55 although the batch went on: properties 1 and 3 are
  // stored. Callers must not take a failure as nothing written.
  EXPECT_EQ(DbCreateMaterialPropValue(1, prop, field, value, 3), 13000127);
  int ids[3] = {0, 0, 0};
  int n = 0;
  ASSERT_EQ(DbGetMaterialPropValueCount(1, &n), 0);
  ASSERT_EQ(n, 2);
  ASSERT_EQ(DbGetMaterialPropValueIds(1, ids), 0);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 3);
  // Deletion, also of a value that is not there.
  EXPECT_EQ(DbFDeleteMatlPropValue(1, 1), 0);
  EXPECT_EQ(DbFDeleteMatlPropValue(1, 1), 0);
  ASSERT_EQ(DbGetMaterialPropValueCount(1, &n), 0);
  // Property 3 is left; the second deletion removed nothing and still answered 0.
  EXPECT_EQ(n, 1);
}

}  // namespace
