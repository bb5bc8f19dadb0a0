// Physical-property, property-set, region and value built-ins through
// scripts, and their by-reference entries.
#include "bindings/db/dbfppblt.h"

#include <gtest/gtest.h>

#include <string>

#include "bindings/db/dbfepblt.h"
#include "db/fa/pp/physprop.h"
#include "db/fa/pp/physpropregion.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/util/catalogtest.h"
#include "tests/bindings/db/bindingtest.h"
#include "tests/sm/smtestrun.h"

namespace {

// Unlike a scalar-only index, firstOutput here also points at arrays: db_get_props_by_region(2, 7,
// ids) has index 2, which is ids.
struct DbFppBuiltin {
  const char* name;
  int argc;
  int firstOutput;  // index of the first output argument, -1 for none
};
// The rows come from two registrations, DbFppBltRegister() and DbFepBltRegister(), and both must
// have run before this table is checked.
const DbFppBuiltin kDbFppBuiltins[] = {
    {"db_get_a_phys_prop_w_nord", 11, 3},
    {"db_get_allowable_phys_prop", 10, 2},
    {"db_get_prop_name_from_ids", 3, 2},
    {"db_get_all_pp_ids_and_names", 0, -1},
    {"db_get_next_pp_ids_and_names", 3, 0},
    {"db_get_max_physical_property", 1, 0},
    {"db_create_phys_prop_set_defn", 4, -1},
    {"db_create_phys_prop_defn", 2, -1},
    {"db_create_pp_set_defn_wnord", 5, -1},
    {"db_get_region_id_from_name", 2, 1},
    {"db_get_reg_name_from_id", 2, 1},
    {"db_delete_phys_prop_value", 2, -1},
    {"db_unassociate_phys_prop_region", 1, -1},
    {"dump_phys_prop_value", 0, -1},
    // Rows of the element-property table.
    {"db_create_allowable_phys_prop", 10, -1},
    {"db_get_phys_prop_set_name", 2, 1},
    {"db_get_phys_prop_set_num", 2, 1},
    {"db_get_phys_prop_set_defn", 4, 1},
    {"db_create_phys_prop_region", 8, -1},
    {"db_modify_phys_prop_region", 8, -1},
    {"db_modify_phys_prop_region_name", 2, -1},
    {"db_create_phys_prop_value", 10, -1},
    {"db_count_props", 2, 1},
    {"db_bs_count_props", 3, 2},
    {"db_get_props_by_region", 3, 2},
    {"db_bs_get_props_by_region", 4, 3},
    {"db_get_prop_value", 10, 2},
    {"db_bs_get_prop_value", 11, 3},
    {"db_associate_geo_to_region", 4, -1},
    {"db_associate_element_to_region", 2, -1},
    {"db_delete_phys_prop_region", 1, -1},
    {"db_delete_bulk_pp_region", 4, -1},
};

// Lists the same names that run() declares; the two have to be changed together.
const char* const kDbFppGlobals[] = {"st", "n", "m", "a", "b", "c", "d", "e", "f", "ids", "reals", "nm", "cv"};

class DbFppBlt : public femtest::FemSession {
 protected:
  void SetUp() override {
    femtest::FemSession::SetUp();
    catalogtest::insertOptionCatalogue();
    SmInit();
    // Each registration is guarded by a name of its own, because finding a built-in of one set
    // says nothing about the other.
    if (!SmBltFind("db_get_max_physical_property")) DbFppBltRegister();
    if (!SmBltFind("db_create_phys_prop_value")) DbFepBltRegister();
    clean();
  }
  void TearDown() override {
    clean();
    femtest::FemSession::TearDown();
  }
  static void clean() { bindingtest::cleanScript(kDbFppGlobals); }
  // The declared sizes matter to the cases: ids has four elements and reals three, while a row
  // that needs a shorter array or text declares its own.
  static std::string run(const std::string& text) {
    return bindingtest::runScript(kDbFppGlobals,
                                  "INTEGER st, n, m, a, b, c, d, e, f, ids(4)\nREAL reals(3)\n"
                                  "STRING nm[32], cv[32]\n",
                                  text);
  }
};

}  // namespace

TEST_F(DbFppBlt, EveryBuiltinIsRegisteredAndChecksItsArguments) {
  bindingtest::checkArgumentCountsAndKinds(kDbFppBuiltins, run);
}

// Nine elements are too few for the type array of both the reading and the creating built-in. The
// error is raised as a message, so the return value of run() is not looked at.
TEST_F(DbFppBlt, TooShortAllowableTypeArrays) {
  run("INTEGER t9(9)\nst = db_get_allowable_phys_prop(1, 1, nm, n, t9, a, b, nm, nm, nm)");
  EXPECT_EQ(SmMsgFirstCode(), 7000005);
  run("INTEGER t9(9)\nst = db_create_allowable_phys_prop(1, 1, \"x\", 1, t9, 1, 1, \"\", \"\", \"\")");
  EXPECT_EQ(SmMsgFirstCode(), 7000005);
}

// The rows share one database and run in order: property definitions, then set 5, region 7, its
// values, and last the renaming. An output array shorter than the result is filled as far as it
// goes with status 0: with one(1), set 5 still reports 2 properties but stores just the first. The
// count therefore cannot be taken as the number of elements written.
TEST_F(DbFppBlt, SetsRegionsAndValuesRoundTrip) {
  // Properties 1 and 39 are defined here and property 2 by the first script row; set 5 needs 1 and
  // 2, and the values stored in region 7 use 1 and 39.
  ASSERT_EQ(DbFCreatePhysPropDefn(1, "thickness"), 0);
  ASSERT_EQ(DbFCreatePhysPropDefn(39, "section"), 0);
  // The grid nodes come before the value rows: there 3 is accepted as the eighth argument of
  // db_create_phys_prop_value, while 99999 is refused with 13000020.
  ASSERT_EQ(femtest::makeGridNodes(), 0);
  // Creating and reading a value use different argument orders. The create row passes 3 and then
  // 4, and db_get_prop_value hands back 4 in d and 3 in e.
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"write(db_create_phys_prop_defn(2, \"area\"), db_create_phys_prop_set_defn(5, \"shellset\", 2, [1, 2]))", "0 0"},
      {"write(db_get_phys_prop_set_num(5, n), n)", "0 2"},
      {"write(db_get_phys_prop_set_defn(5, nm, n, ids), nm, n, ids(1), ids(2))", "0 shellset 2 1 2"},
      {"INTEGER one(1)\nwrite(db_get_phys_prop_set_defn(5, nm, n, one), n, one)", "0 2 1"},
      {"STRING s8[8]\nwrite(db_get_phys_prop_set_name(5, s8), s8)", "0 shellse"},
      {"write(db_create_phys_prop_region(7, \"plates\", 20, 1, 37, 1, 1, 6), db_get_region_id_from_name(\"plates\", "
       "n), n)",
       "0 0 7"},
      {"write(db_get_reg_name_from_id(7, nm), nm)", "0 plates"},
      {"write(db_get_region_id_from_name(\"nothing\", n))", "13000119"},
      {"write(db_get_max_physical_property(n), n)", "0 7"},
      {"write(db_create_phys_prop_value(7, 1, 0, 1, 0, [0.25, 0.0, 0.0], \"\", 3, 4, 0))", "0"},
      {"write(db_get_prop_value(7, 1, a, b, c, reals, cv, d, e, f), b, reals(1), d, e)", "0 1 0.25 4 3"},
      {"write(db_create_phys_prop_value(7, 39, 0, 11, 42, [0.0, 0.0, 0.0], \"I-beam\", 0, 0, 0))", "0"},
      {"write(db_get_prop_value(7, 39, a, b, c, reals, cv, d, e, f), b, c, cv)", "0 11 42 I-beam"},
      {"write(db_count_props(7, n), n)", "0 2"},
      {"write(db_get_props_by_region(2, 7, ids), ids(1), ids(2))", "0 1 39"},
      {"INTEGER one(1)\nwrite(db_get_props_by_region(2, 7, one), one)", "0 1"},
      {"write(db_create_phys_prop_value(7, 2, 0, 1, 0, [1.0], \"\", 99999, 0, 0))", "13000020"},
      {"write(db_associate_element_to_region(555, 7))", "13000041"},
      {"write(db_associate_geo_to_region(1, 9, 0, 7))", "13000161"},
      {"write(db_modify_phys_prop_region_name(\"plates\", \"shells\"), db_get_reg_name_from_id(7, nm), nm)",
       "0 0 shells"},
      {"write(db_delete_phys_prop_region(99))", "13000125"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.text), c.line) << c.text;
    // The refusals in the table, such as 13000119 for an unknown region name, are return values
    // and must not leave a message.
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text;
  }
}

// A failed bulk delete removes nothing: region 9 does not exist, so [9, 1] is refused, and region
// 1 is still there for the second call to delete.
TEST_F(DbFppBlt, BulkDeleteAndDump) {
  ASSERT_EQ(DbCreatePhysPropRegion(1, "r1", 20, 1, 37, 1, 1, 6), 0);
  ASSERT_EQ(DbCreatePhysPropRegion(2, "r2", 20, 1, 37, 1, 1, 6), 0);
  ASSERT_EQ(DbCreatePhysPropRegion(3, "r3", 20, 1, 37, 1, 1, 6), 0);
  // nm is preset to "x" to show that the call writes it in both outcomes: "Unknown" for the
  // missing region, and an empty text on success. The "|" in the second script makes that empty
  // text visible.
  EXPECT_EQ(run("nm = \"x\"\nwrite(db_delete_bulk_pp_region(2, [9, 1], 0, nm), nm)"), "13000125 Unknown");
  EXPECT_EQ(run("nm = \"x\"\nwrite(db_delete_bulk_pp_region(3, [1, 2, 3], 0, nm), nm, \"|\")"), "0 |");
  int count = -1;
  EXPECT_EQ(DbFCountRegionIds(&count), 0);
  EXPECT_EQ(count, 0);
  // With all three regions deleted the dump has no region left to report on, and it must still end
  // without a message.
  run("dump_phys_prop_value()");
  EXPECT_EQ(SmMsgFirstCode(), 0);
}

// Blanks at the end of a text are ignored on input, whatever length is passed: the region is
// created as "plates" with 2 blanks and found with 4.
TEST_F(DbFppBlt, EntriesPadAndCutTheirTexts) {
  const int id = 4, zero = 0, one = 1, type = 20, geo = 1, cond = 37, dof = 6;
  ASSERT_EQ(DB_CREATE_PHYS_PROP_DEFN(&one, "thickness   ", 12), 0);
  ASSERT_EQ(DB_CREATE_PHYS_PROP_REGION(&id, "plates  ", 8, &type, &geo, &cond, &one, &one, &dof), 0);
  int found = 0;
  EXPECT_EQ(DB_GET_REGION_ID_FROM_NAME("plates    ", 10, &found), 0);
  EXPECT_EQ(found, 4);
  const float reals[3] = {2.5f, 0.0f, 0.0f};
  ASSERT_EQ(DB_CREATE_PHYS_PROP_VALUE(&id, &one, &zero, &one, &zero, reals, "abc", 3, &zero, &zero, &zero), 0);
  // The presets differ from the stored values, so an output left unwritten would not pass for a
  // result where it is checked.
  int mat = -1, dataType = -1, intValue = -1, cid = -1, node = -1, field = -1;
  float out[3] = {};
  char text[6];
  EXPECT_EQ(DB_GET_PROP_VALUE(&id, &one, &mat, &dataType, &intValue, out, text, 6, &cid, &node, &field), 0);
  // The three characters stored are padded with blanks to the 6 of the buffer, without a
  // terminator.
  EXPECT_EQ(std::string(text, 6), "abc   ");
  EXPECT_FLOAT_EQ(out[0], 2.5f);
  int count = 0, props[1] = {};
  EXPECT_EQ(DB_COUNT_PROPS(&id, &count), 0);
  EXPECT_EQ(count, 1);
  // The count just read serves as the room in props, which has one element; the check on count
  // before it keeps the two in step.
  EXPECT_EQ(DB_GET_PROPS_BY_REGION(&count, &id, props), 0);
  EXPECT_EQ(props[0], 1);
  char name[3];
  const int missing = 99;
  EXPECT_EQ(DB_DELETE_BULK_PP_REGION(&one, &missing, &zero, name, 3), 13000125);
  // All 3 positions carry text when "Unknown" is cut, with no place kept for a blank.
  EXPECT_EQ(std::string(name, 3), "Unk");
  EXPECT_EQ(DB_DELETE_BULK_PP_REGION(&one, &id, &zero, name, 3), 0);
  // On success the name is cleared to blanks, so the "Unk" of the failed call does not linger.
  EXPECT_EQ(std::string(name, 3), "   ");
}
