// Database-utility built-ins through scripts and their by-reference
// entries.
#include "bindings/db/dbutilblt.h"

#include <gtest/gtest.h>

#include <string>

#include "db/util/dbidlabel.h"
#include "db/util/dbsession.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "tests/bindings/db/bindingtest.h"
#include "tests/db/pref/dbmodeltest.h"
#include "tests/sm/smtestrun.h"

namespace {

struct DbUtlBuiltin {
  const char* name;
  int argc;
  // Zero-based index of the first argument the built-in writes to, or -1 when it writes none.
  int firstOutput;
};
// Adding a row also means changing the count of 18 that the registration test asserts.
const DbUtlBuiltin kDbUtlBuiltins[] = {
    {"db_is_open", 0, -1},
    {"db_name_get", 1, 0},
    {"db_commit_raw", 0, -1},
    {"db_compact", 2, 1},
    {"db_compact_auto", 2, 1},
    {"db_get_frag", 2, 0},
    {"db_start_transaction_raw", 0, -1},
    {"db_set_kv8_version", 1, -1},
    {"db_get_kv8_version", 1, 0},
    {"db_get_db_version", 1, 0},
    {"db_get_last_product_using_db", 1, 0},
    {"db_get_curr_product_using_db", 1, 0},
    {"db_set_curr_product_using_db", 1, -1},
    {"db_delete_unassociated_geometry", 0, -1},
    {"db_set_postpone_delete_unassoc", 1, -1},
    {"db_get_next_id_label", 2, 1},
    {"db_get_latest_id_label", 2, 1},
    {"db_verify_entity_exists", 2, -1},
};
const char* const kDbUtlGlobals[] = {"st", "n", "m", "x", "nm", "s8"};

class DbUtlBlt : public dbmodeltest::ModelDbTest {
 protected:
  void SetUp() override {
    dbmodeltest::ModelDbTest::SetUp();
    SmInit();
    // The registration outlives a single test, so it is done only when the first name of the table
    // is not found.
    if (!SmBltFind("db_is_open")) DbUtilBltRegister();
    bindingtest::cleanScript(kDbUtlGlobals);
  }
  void TearDown() override {
    bindingtest::cleanScript(kDbUtlGlobals);
    dbmodeltest::ModelDbTest::TearDown();
  }
  static std::string run(const std::string& text) {
    // nm has 256 characters to hold a database name, and s8 is enough for a version text.
    return bindingtest::runScript(kDbUtlGlobals, "INTEGER st, n, m\nREAL x\nSTRING nm[256], s8[8]\n", text);
  }
};

}  // namespace

TEST_F(DbUtlBlt, EveryBuiltinIsRegisteredAndChecksItsArguments) {
  // Guards the table itself: a row dropped by accident would otherwise just go unchecked.
  ASSERT_EQ(std::size(kDbUtlBuiltins), 18u);
  bindingtest::checkArgumentCountsAndKinds(kDbUtlBuiltins, run);
}

TEST_F(DbUtlBlt, SessionVersionsAndIdLabels) {
  // An unknown kind of entity leaves the caller's variable alone, so n keeps its 5, while "node"
  // in a model without nodes gives 1. The compaction case starts n at 7 to show that the 0 was
  // written. The postpone flag is put back to 0 for the cases that follow.
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"write(db_is_open(), db_name_get(nm))", "TRUE 0"},
      {"write(db_set_kv8_version(\"R7\"), db_get_kv8_version(s8), s8)", "0 0 R7"},
      {"n = 5\ndb_get_next_id_label(\"bogus\", n)\nm = 5\ndb_get_next_id_label(\"node\", m)\nwrite(n, m)", "0 1"},
      {"db_set_postpone_delete_unassoc(1)\nwrite(db_delete_unassociated_geometry())\n"
       "db_set_postpone_delete_unassoc(0)",
       "0"},
      {"n = 7\nwrite(db_compact_auto(2, n), n)", "0 0"},
      {"write(db_commit_raw(), db_start_transaction_raw())", "0 0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.text), c.line) << c.text;
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text << ": " << SmMsgFirstText();
  }
  // The lookup's status reaches the script unchanged.
  const int missing = DbVerifyEntityExists("node", 1);
  // Without this the comparison below could pass on a plain success.
  EXPECT_NE(missing, 0);
  EXPECT_EQ(run("write(db_verify_entity_exists(\"node\", 1))"), std::to_string(missing));
  SmValue result;
  SmSymbInit(&result);
  // A marker value. The built-in is called directly, without a script, to see that one with no
  // result sets the type to none and leaves the value field as it was.
  result.value.i = 77;
  SmValue flag;
  SmSymbInit(&flag);
  flag.dataType = SM_TYPE_INTEGER;
  flag.storageClass = SM_CLASS_CONSTANT;
  flag.value.i = 0;
  SmBltFind("db_set_postpone_delete_unassoc")(1, &flag, &result);
  EXPECT_EQ(result.dataType, SM_TYPE_NONE);
  EXPECT_EQ(result.value.i, 77);
}

TEST_F(DbUtlBlt, AClosedDatabase) {
  EXPECT_EQ(DB_IS_OPEN(), 1);
  // Closed behind the interpreter's back. The built-ins must still answer: not open, status 1 for
  // the name, and nm left holding "keep".
  DbCloseDatabase();
  EXPECT_EQ(DB_IS_OPEN(), 0);
  EXPECT_EQ(run("nm = \"keep\"\nwrite(db_is_open(), db_name_get(nm), nm)"), "FALSE 1 keep");
  // Opened again so that TearDown finds the state it expects.
  ASSERT_EQ(open(path_), 0);
}

TEST_F(DbUtlBlt, GeneratedIdsTakeTheWordsFirst32Characters) {
  // "node", blanks up to 36 characters, then text beyond the 32 the entry reads.
  std::string word = "node";
  // Blanks reach position 36, so "junk" starts after the 32 characters that are read. The length
  // of 40 passed below covers it all the same.
  word.resize(36, ' ');
  word += "junk";
  const int check = 0, given = 0, position = 1, base = 1, derive = 0, step = 1, wanted = 2;
  // Two ids are wanted from base 1 in steps of 1, which gives 1 and 2 as there are no nodes yet.
  int ids[2] = {};
  EXPECT_EQ(
      DB_GENERATE_ID_LIST(word.data(), 40, &check, &given, nullptr, &position, &base, &derive, &step, &wanted, ids), 0);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 2);
  EXPECT_EQ(DB_DELETE_UNASSOCIATED_GEOMETRY(), 0);
  // Flags of a record that does not exist: the lookup's status; another kind
  // changes nothing.
  const int missing = 9999, on = 1, kind = 5;
  EXPECT_NE(DB_SET_CURVE_FLAG(&missing, &on), 0);
  // Kind 5 is not one the entry handles, so it returns 0 without looking for the record, even
  // though 9999 does not exist.
  EXPECT_EQ(DB_SET_GEOM_FLAG(&kind, &missing, &on), 0);
}
