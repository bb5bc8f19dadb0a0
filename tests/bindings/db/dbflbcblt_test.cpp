// Load/BC built-ins through scripts: markers and FE data, definitions,
// variables and data, definition walks and creation, bulk input data and
// type queries.
#include "bindings/db/dbflbcblt.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcrecords.h"
#include "db/fa/lbc/lbcstatus.h"
#include "db/fa/lbc/lbctype.h"
#include "db/fa/lbc/lbctypeac.h"
#include "db/fa/lbc/marker.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "tests/bindings/db/bindingtest.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/sm/smtestrun.h"

namespace {

// One row of the built-in table. argc counts inputs and outputs together, and firstOutput counts
// from 0: db_get_marker_name(id, nm) has argc 2 and firstOutput 1. A built-in whose outputs are
// only arrays, such as db_get_valid_cat_by_type, has -1.
struct DbFlbcBuiltin {
  const char* name;
  int argc;
  int firstOutput;  // index of the first scalar output argument, -1 for none
};
// The argument check walks this table, so a new built-in needs a row here as well as a new total
// in the size assertion of that test. A wrong argc or firstOutput makes the check test the wrong
// argument.
const DbFlbcBuiltin kDbFlbcBuiltins[] = {
    {"db_get_marker_name", 2, 1},
    {"db_get_marker_ids_in_use", 3, 0},
    {"db_get_all_marker_ids", 0, -1},
    {"db_get_next_marker_id", 1, 0},
    {"db_get_marker_count", 1, 0},
    {"db_delete_marker_table", 1, -1},
    {"db_add_lbc_type_for_ac", 2, -1},
    {"db_get_all_fem_ss_by_id", 1, -1},
    {"db_get_next_fem_ss_by_id", 8, 0},
    {"db_get_all_fem_sv_by_id", 1, -1},
    {"db_get_next_fem_sv_by_id", 9, 0},
    {"db_delete_lbc_defn", 1, -1},
    {"db_get_all_fem_ds_by_id", 1, -1},
    {"db_get_next_fem_ds_by_id", 9, 0},
    {"db_get_all_fem_dv_by_id", 1, -1},
    {"db_get_next_fem_dv_by_id", 10, 0},
    {"db_add_lbc_defn_for_ac", 4, -1},
    {"db_create_fem_ss", 10, -1},
    {"db_create_fem_sv", 11, -1},
    {"db_create_fem_ds", 11, -1},
    {"db_create_fem_dv", 12, -1},
    {"db_count_lbc_for_geometry", 3, 2},
    {"db_get_nodes_by_lbc", 4, 2},
    {"db_get_elems_by_lbc", 4, 2},
    {"db_get_lbc_var_defn", 5, -1},
    {"db_get_lbc_for_geometry", 5, 3},
    {"db_get_lbc_data_form_defn", 9, 4},
    {"db_create_lbc_var_defn", 16, -1},
    {"db_modify_lbc_var_defn_label", 5, -1},
    {"db_get_lbc_var_display_defn", 14, 4},
    {"db_get_lbc_select_datatype", 6, 4},
    {"db_create_lbc_select_datatype", 6, -1},
    {"db_create_lbc_type_defn", 14, -1},
    {"db_create_lbc_defn", 19, -1},
    {"db_delete_lbc", 1, -1},
    {"db_modify_lbc_name", 2, -1},
    {"db_create_lbc_app_region_defn", 3, -1},
    {"db_create_lbc_input_data", 13, -1},
    {"db_create_bulk_lbc_app_region_n", 7, -1},
    {"db_create_lbc_fem_data", 15, -1},
    {"db_create_lbc_fem_data_2reg", 18, -1},
    {"db_create_app_region_defn", 2, -1},
    {"db_create_nodal_lbc_var_defn", 2, -1},
    {"db_create_elem_lbc_var_defn", 4, -1},
    {"db_get_all_lbc_type_defns", 0, -1},
    {"db_get_next_lbc_type_defn", 14, 0},
    {"db_get_all_elem_lbc_var_defns", 3, -1},
    {"db_get_next_elem_lbc_var_defn", 2, 0},
    {"db_get_all_node_lbc_var_defns", 1, -1},
    {"db_get_next_node_lbc_var_defn", 2, 0},
    {"db_get_all_appl_reg_defns", 1, -1},
    {"db_get_next_appl_reg_defn", 2, 0},
    {"db_create_lbc_new", 13, -1},
    {"db_create_lbc_obsolete", 14, -1},
    {"db_create_lbc_app_region", 5, -1},
    {"db_create_lbc_sv", 7, -1},
    {"db_get_all_lbc_var_defns", 1, -1},
    {"db_get_next_lbc_var_defn", 2, 0},
    {"db_get_all_lbc_names", 0, -1},
    {"db_get_next_lbc_name", 3, 0},
    {"db_bulk_get_lbc_dv", 9, 2},
    {"db_bulk_get_lbc_sv", 8, 2},
    {"db_bulk_get_lbc_ds", 8, 2},
    {"db_bulk_get_lbc_ss", 7, 2},
    {"db_get_lbc_type_defn_by_id", 14, 1},
    {"db_get_lbc_type_display_defn", 3, 1},
    {"db_get_lbc_defn", 19, 1},
    {"db_get_lbc_defn_int_attribs", 3, 2},
    {"db_get_lbc_defn_id", 3, 2},
    {"db_get_lbc_defn_name", 3, 1},
    {"db_get_num_app_regions", 2, 1},
    {"db_get_lbc_type_defn", 14, 1},
    {"db_get_lbc", 7, 1},
    {"db_get_all_appl_geo_regions", 1, -1},
    {"db_get_next_appl_geo_region", 4, 0},
    {"db_get_valid_lbc_var_ids", 5, 3},
    {"db_create_val_lbc_tar_elem", 4, -1},
    {"db_get_valid_eldim_by_type_cat", 3, -1},
    {"db_get_valid_cat_by_type", 2, -1},
    {"db_get_all_lbc_type_names", 0, -1},
    {"db_get_next_lbc_type_name", 2, 0},
};

// Names of the script variables the tests use, passed both to the cleanup and to the script
// runner. It covers the shared declarations in run() and the arrays single scripts declare for
// themselves, such as none, comps or five. Scripts reuse a name with another kind, for example
// INTEGER three(3) and then REAL three(3), so a newly declared name belongs here too.
const char* const kDbFlbcGlobals[] = {"st",   "n",     "m",  "a",  "b",   "c",    "d",     "f",   "g",     "h",
                                      "p",    "q",     "x",  "y",  "ids", "jds",  "v3",    "f3",  "n3",    "c4",
                                      "nm",   "s1",    "s2", "s3", "one", "none", "rnone", "two", "three", "four",
                                      "five", "comps", "sc", "fl", "df",  "nf",   "vals"};

// Fixture that puts the script interpreter on top of the load/BC database of LbcDbTest. Tests make
// loads in C++ or through a script, run script text and compare what it writes, and sometimes read
// the database back directly to confirm what was stored.
class DbFlbcBlt : public lbctest::LbcDbTest {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    SmInit();
    // The lookup of one name stands for the whole set. SetUp runs before each test, so without
    // this condition the built-ins would be registered again every time.
    if (!SmBltFind("db_get_marker_name")) DbFlbcBltRegister();
    // Variables are cleared before the first script as well as in TearDown, so a test does not
    // start with values left by an earlier one.
    clean();
  }
  void TearDown() override {
    // The script variables go first, while the database of the base class is still up.
    clean();
    LbcDbTest::TearDown();
  }
  static void clean() { bindingtest::cleanScript(kDbFlbcGlobals); }
  // Runs a script after the shared declarations and returns what it wrote. Output of several write
  // calls comes back joined by blanks, so a script with two writes is still compared as one line.
  // The arguments of write are evaluated from left to right: in write(db_get_marker_count(n), n)
  // the second value is the n that the call has just stored.
  static std::string run(const std::string& text) {
    // Sizes here matter to the expected results: nm and s1 to s3 hold 32 characters, ids holds 6
    // numbers. f3 is an INTEGER array like n3; only v3 is REAL. A script that needs another size
    // or kind declares its own array in its text.
    return bindingtest::runScript(kDbFlbcGlobals,
                                  "INTEGER st, n, m, a, b, c, d, f, g, h, p, q, ids(6), jds(6), f3(3), n3(3), c4(4)\n"
                                  "STRING nm[32], s1[32], s2[32], s3[32]\nREAL x, y, v3(3)\n",
                                  text);
  }
  // Runs each case and compares the written line.
  template <class Cases>
  static void expectLines(const Cases& cases) {
    // Cases run in table order against one database, and many rely on rows stored, deleted or
    // walked by the cases before them. Reordering or removing a case can therefore change later
    // results.
    for (const auto& c : cases) EXPECT_EQ(run(c.text), c.line) << c.text;
  }
  // Runs each case and compares the first message and its numbers.
  template <class Cases>
  static void expectRefusals(const Cases& cases) {
    // What the script writes is dropped here. The refusal is judged by the first message alone,
    // since that is the one raised by the argument check and later ones may follow from it.
    for (const auto& c : cases) {
      run(c.text);
      EXPECT_EQ(SmMsgFirstCode(), c.code) << c.text;
      EXPECT_NE(std::string(SmMsgFirstText()).find(c.where), std::string::npos) << c.text << ": " << SmMsgFirstText();
    }
  }
  // Reads the scale factor straight from the stored record, without going through a script. A
  // missing record gives -1 after the failed expectation, so the caller does not follow a null
  // pointer.
  static float scaleOf(int lbcId) {
    DbLbcRecord* rec = nullptr;
    EXPECT_EQ(DbGetLbc(lbcId, &rec), 0);
    return rec ? rec->scaleFactor : -1.0f;
  }
};

// Script text and the exact output expected from it, status codes included.
struct FlbcLine {
  std::string text;
  std::string line;
};
// Script text, the message code expected and a fragment of the message text. The fragment holds
// the message's numbers, with arguments counted from 1: "3 , 5" with code 7000005 means that
// argument 5 needs 3 elements, and "0 , 1" with 7000018 means no arguments allowed and one given.
struct FlbcRefusal {
  std::string text;
  int code;
  const char* where;
};

std::string flbcNum(int v) { return std::to_string(v); }

}  // namespace

TEST_F(DbFlbcBlt, EveryBuiltinIsRegisteredAndChecksItsArguments) {
  // Fails when a row is added or lost without this total being changed too, so the table cannot
  // shrink unnoticed.
  ASSERT_EQ(std::size(kDbFlbcBuiltins), 81u);
  bindingtest::checkArgumentCountsAndKinds(kDbFlbcBuiltins, run);
}

// Two markers are made in C++ and only "pins" is set on group 1, so the in-use query has exactly
// one pair to return: group 1 with the id of pins.
TEST_F(DbFlbcBlt, MarkersThroughScripts) {
  const int kinds[1] = {123}, nodes[1] = {4};
  int arrows = 0, pins = 0;
  ASSERT_EQ(
      DbMarkerCreate("arrows", 0, 0, 1, kinds, nodes, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &arrows),
      0);
  ASSERT_EQ(DbMarkerCreate("pins", 0, 0, 1, kinds, nodes, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &pins),
            0);
  KdbRef<Group> group;
  ASSERT_TRUE(Group::lookup(group, 1).isOk());
  KdbRef<Marker> marker;
  ASSERT_TRUE(Marker::lookup(marker, pins).isOk());
  // The change to the group must be written with update() before the scripts run, because they
  // read the stored group and not this reference.
  group->set_crntMarker(marker);
  ASSERT_TRUE(group.update().isOk());
  const std::string a = flbcNum(arrows), p = flbcNum(pins);
  // The walk returns both markers and then 13000117 for its end. The delete is passed a real
  // number, id.9, which is cut and not rounded: with id 2, 2.9 still deletes marker 2. It comes
  // near the end because the cases above need pins. Afterwards one marker is left and the in-use
  // query finds no group, so the deleted marker no longer counts as used by group 1.
  const FlbcLine cases[] = {
      {"write(db_get_marker_count(n), n)", "0 2"},
      {"write(db_get_marker_name(" + p + ", nm), nm)", "0 pins"},
      {"write(db_get_marker_ids_in_use(n, ids, jds), n, ids(1), jds(1))", "0 1 1 " + p},
      {"st = db_get_all_marker_ids()\nwrite(db_get_next_marker_id(n), n, db_get_next_marker_id(m), m, "
       "db_get_next_marker_id(a))",
       "0 " + a + " 0 " + p + " 13000117"},
      {"write(db_delete_marker_table(" + p + ".9), db_get_marker_count(n), n)", "0 0 1"},
      {"write(db_get_marker_ids_in_use(n, ids, jds), n)", "0 0"},
  };
  expectLines(cases);
}

// Stores FEM data of the four kinds through the create built-ins and reads it back with the
// matching walks. Each kind has its own load, so no walk meets rows of another.
TEST_F(DbFlbcBlt, FemDataCreatedAndWalked) {
  const int ss = makeLbc("ss"), sv = makeLbc("sv"), ds = makeLbc("ds"), dv = makeLbc("dv");
  const std::string outs = "a, b, c, d";
  // A component whose entry in the last integer triple is -1 comes back as 0: sv values 1, 9, 3
  // with 0, -1, 0 read as 1, 0, 3. For dv the middle 7 of 5, 7, 12 is dropped in the same way. The
  // ds walk is opened in one script and finished in the next, so its position outlives a script;
  // at the end it gives 13000117 and leaves a at 77. An unknown load gives 13000103.
  const FlbcLine cases[] = {
      {"write(db_create_lbc_input_data(" + flbcNum(ss) +
           ", 1, 3, 0, 0, 1, 0, \"\", [0.0, 0.0, 0.0], [0, 0, 0], [0, 0, 0], [0, 0, 0], 0))",
       "0"},
      {"write(db_create_fem_ss(" + flbcNum(ss) +
           ", 2, [1, 2], [123, 0], [4, 0], [0, 0], [2.5, 3.5], [2.0], [1, 0], [1, 0]))",
       "0"},
      {"st = db_get_all_fem_ss_by_id(" + flbcNum(ss) + ")\nst = db_get_next_fem_ss_by_id(" + outs +
           ", x, y, p, q)\nwrite(st, " + outs + ", x, y, p, q)\nst = db_get_next_fem_ss_by_id(" + outs +
           ", x, y, p, q)\nwrite(st, a, x)",
       "0 1 123 4 0 2.5 2. 1 1 0 2 3.5"},
      {"write(db_create_fem_sv(" + flbcNum(sv) +
           ", 1, [2], [123], [5], [0], [1.0, 9.0, 3.0], [0, -1, 0], [1.5], [0], [1]))",
       "0"},
      {"st = db_get_all_fem_sv_by_id(" + flbcNum(sv) + ")\nwrite(db_get_next_fem_sv_by_id(" + outs +
           ", v3, n3, x, p, q), " + outs + ", v3, n3, x, db_get_next_fem_sv_by_id(" + outs + ", v3, n3, x, p, q))",
       "0 2 123 5 0 1. 0. 3. 0 -1 0 1.5 13000117"},
      {"write(db_create_lbc_input_data(" + flbcNum(ds) +
           ", 3, 3, 0, 1, 1, 0, \"\", [0.0, 0.0, 0.0], [0, 0, 0], [0, 0, 0], [0, 0, 0], 0))",
       "0"},
      {"write(db_create_fem_ds(" + flbcNum(ds) + ", 1, [3], [124], [7], [2], [4.5], [12], [1.0], [0], [1]))", "0"},
      {"st = db_get_all_fem_ds_by_id(" + flbcNum(ds) + ")\nwrite(db_get_next_fem_ds_by_id(" + outs +
           ", x, f, y, p, q), " + outs + ", x, f, y)",
       "0 3 124 7 2 4.5 12 1."},
      {"a = 77\nwrite(db_get_next_fem_ds_by_id(" + outs + ", x, f, y, p, q), a)", "13000117 77"},
      {"write(db_create_fem_dv(" + flbcNum(dv) +
           ", 1, [4], [123], [8], [0], [1.0, 2.0, 3.0], [5, 7, 12], [0, -1, 0], [1.0], [0], [1]))",
       "0"},
      {"st = db_get_all_fem_dv_by_id(" + flbcNum(dv) + ")\nwrite(db_get_next_fem_dv_by_id(" + outs +
           ", v3, f3, n3, x, p, q), a, v3, f3, n3)",
       "0 4 1. 0. 3. 5 0 12 0 -1 0"},
      {"write(db_create_fem_ss(999, 1, [1], [123], [4], [0], [1.0], [1.0], [0], [1]))", "13000103"},
  };
  expectLines(cases);

  // An item count of 0 with empty arrays warns once for each and only sets
  // the scale factor.
  SmMsgSetWarnings(1);
  // The empty arrays are declared VIRTUAL, without elements. The scale list still needs its one
  // value, 3.0, which replaces the 2.0 stored by the first create.
  EXPECT_EQ(run("INTEGER none(VIRTUAL)\nREAL rnone(VIRTUAL)\nwrite(db_create_fem_ss(" + flbcNum(ss) +
                ", 0, none, none, none, none, rnone, [3.0], none, none))"),
            "0");
  // Warnings are switched off again at once so that later scripts run as usual; the last message
  // code can still be read afterwards.
  SmMsgSetWarnings(0);
  EXPECT_EQ(SmMsgLastCode(), 7000008);
  EXPECT_EQ(scaleOf(ss), 3.0f);
}

// Links types to analysis codes and then deletes a type that a load still uses. Linking the same
// pair twice gives 13000004, and an unknown type gives 13000174.
TEST_F(DbFlbcBlt, TypesLinkedToAnalysisCodesAndDeleted) {
  const int doomed = makeLbc("doomed", lbctest::kTypePressure, 2);
  // Deleting definition 8 returns -1 although it takes effect: the second delete of 8 gives
  // 13000174, the same as for the unknown 999. A caller cannot take every non-zero result here to
  // mean that nothing was removed.
  const FlbcLine cases[] = {
      {"write(db_add_lbc_type_for_ac(32, 7), db_add_lbc_type_for_ac(32, 7), db_add_lbc_type_for_ac(32, 999))",
       "0 13000004 13000174"},
      {"write(db_add_lbc_defn_for_ac(20, 7, 2, [1, 2]))", "0"},
      {"write(db_delete_lbc_defn(999), db_delete_lbc_defn(8), db_delete_lbc_defn(8))", "13000174 -1 13000174"},
  };
  expectLines(cases);
  // Filled with 9 so that written slots can be told from untouched ones. Two categories were
  // stored, yet the third slot changes to 0, so the query writes all three.
  int categories[3] = {9, 9, 9};
  EXPECT_EQ(DbGetCatForAcLbcDefn(20, 7, categories), 0);
  EXPECT_EQ(std::vector<int>(categories, categories + 3), (std::vector<int>{1, 2, 0}));
  DbLbcRecord* rec = nullptr;
  // The load made on the pressure type is gone together with its definition.
  EXPECT_EQ(DbGetLbc(doomed, &rec), 13000213);
}

TEST_F(DbFlbcBlt, MarkerAndFemDataArgumentChecks) {
  const std::string outs = "a, b, c, d";
  // Covers a short array, a scalar in place of an array, the wrong number kind and a wrong
  // argument count. Array kinds must match exactly: the integer list [1] as argument 7 of
  // db_create_fem_ss is refused with 7000019, not converted to real.
  const FlbcRefusal cases[] = {
      {"REAL two(2)\nst = db_get_next_fem_sv_by_id(" + outs + ", two, n3, x, p, q)", 7000005, "3 , 5"},
      {"st = db_get_next_fem_sv_by_id(" + outs + ", x, n3, x, p, q)", 7000075, "5"},
      {"st = db_get_next_fem_sv_by_id(" + outs + ", v3, v3, x, p, q)", 7000019, "6"},
      {"st = db_get_all_marker_ids(1)", 7000018, "0 , 1"},
      {"st = db_create_fem_ss(1, 1, [1], [123], [4], [0], [1], [1.0], [0], [1])", 7000019, "7"},
      {"st = db_create_fem_dv(1, 1, [1], [123], [4], [0], [1.0, 2.0, 3.0], [0, 0, 0], [0, 0, 0], 1.0, [0], [1])",
       7000075, "10"},
  };
  expectRefusals(cases);
}

// Builds one definition step by step, 21 with a region, a variable and a pair of data type names,
// and reads each piece back. A second create with the same key gives 13000004.
TEST_F(DbFlbcBlt, DefinitionsAndVariablesThroughScripts) {
  // Stored numbers return in creation order: after the label and variable id come 2, 3, 0, 1, 1,
  // of which the data form query gives 2 3 0 1 and the display query 3 0 1 1. They treat an
  // unknown variable differently: for 9 the data form query gives 13000101, while the display
  // query gives 0 and leaves its outputs alone, so a stays 66.
  const FlbcLine cases[] = {
      {"write(db_create_lbc_type_defn(\"Temp\", 1, 0, 0, 0, 1, 0, 0, 1, [32], 3, 4, 5, 20), "
       "db_create_lbc_type_defn(\"Temp\", 1, 0, 0, 0, 1, 0, 0, 1, [32], 3, 4, 5, 20))",
       "0 13000004"},
      {"write(db_create_lbc_defn(\"Heat\", \"opt\", 1, 0, 0, 0, 0, 0, 1, 2, 1, 0, \"inform\", \"appform\", 1, 1, 0, "
       "1, 21))",
       "0"},
      {"write(db_create_lbc_app_region_defn(21, \"Region A\", 1), db_create_lbc_app_region_defn(21, \"Again\", 1))",
       "0 13000004"},
      {"write(db_create_lbc_var_defn(21, 1, 0, \"Temperature\", 1, 2, 3, 0, 1, 1, [1, 2, 3], [4, 5, 6, 7], "
       "[8, 9, 10], 1, [11, 12, 13], 1))",
       "0"},
      {"write(db_get_lbc_var_defn(21, 1, 0, \"Temperature\", ids), ids(1), db_get_lbc_var_defn(21, 1, 0, \"Other\", "
       "ids))",
       "0 1 13000101"},
      {"write(db_get_lbc_data_form_defn(21, 1, 0, 1, nm, a, b, c, d), nm, a, b, c, d, "
       "db_get_lbc_data_form_defn(21, 1, 0, 9, nm, a, b, c, d))",
       "0 Temperature 2 3 0 1 13000101"},
      {"write(db_get_lbc_var_display_defn(21, 1, 0, 1, a, b, c, d, f3, c4, n3, f, ids, g), a, b, c, d, f3, c4, n3, "
       "f, ids(1), ids(3), g)",
       "0 3 0 1 1 1 2 3 4 5 6 7 8 9 10 1 11 13 1"},
      {"a = 66\nwrite(db_get_lbc_var_display_defn(21, 1, 0, 9, a, b, c, d, f3, c4, n3, f, ids, g), a)", "0 66"},
      {"write(db_modify_lbc_var_defn_label(21, 1, 0, 1, \"Temp\"), db_modify_lbc_var_defn_label(21, 1, 0, 9, \"x\"), "
       "db_get_lbc_data_form_defn(21, 1, 0, 1, nm, a, b, c, d), nm)",
       "0 13000174 0 Temp"},
      {"write(db_create_lbc_select_datatype(21, 1, 0, 1, \"GEO_NODAL\", \"FEM_NODAL\"), "
       "db_create_lbc_select_datatype(21, 1, 0, 1, \"GEO_NODAL\", \"FEM_NODAL\"))",
       "0 13000004"},
      {"write(db_get_lbc_select_datatype(21, 1, 0, 1, s1, s2), s1, s2, db_get_lbc_select_datatype(21, 2, 0, 1, s1, "
       "s2))",
       "0 GEO_NODAL FEM_NODAL 13000101"},
  };
  expectLines(cases);
}

// Follows one load through renaming, region and data storage and the queries by node and element,
// while a second load is renamed and deleted.
TEST_F(DbFlbcBlt, LoadsRenamedDeletedAndStoredInBulk) {
  const int load = makeLbc("load");
  const int other = makeLbc("other");
  const std::string l = flbcNum(load);
  // A load renamed to its own name is refused as a duplicate, 13000004. Node 4 is stored by both
  // the bulk region call and the FEM data call, yet the count for it is 1, because loads are
  // counted and not rows. In the FEM data call the counts [1, 2] add up to the 3 entries of the
  // lists after them, and 3 components for each make 9 values. No elements is a normal result, 0
  // with n = 0, but a node without loads gives 13000086.
  const FlbcLine cases[] = {
      {"write(db_modify_lbc_name(\"load\", \"load\"), db_modify_lbc_name(\"nope\", \"x\"), "
       "db_modify_lbc_name(\"other\", \"renamed\"))",
       "13000004 13000103 0"},
      {"write(db_delete_lbc(" + flbcNum(other) + "), db_get_lbc(" + flbcNum(other) + ", nm, a, b, c, d, f))",
       "0 13000213"},
      {"write(db_create_bulk_lbc_app_region_n(" + l + ", 1, 2, [123, 123], [4, 5], [0, 0], [0]))", "0"},
      {"write(db_create_lbc_fem_data(" + l +
           ", 2, [123, 123], [4, 5], [0, 0], [1, 1], [1, 1], [1, 2], [1, 1, 1], [3, 3, 3], [0, 0, 0], [0, 0, 0], "
           "[0, 0, 0], [1.0, 0.0, 0.0, 2.0, 0.0, 0.0, 3.0, 0.0, 0.0], [0, 0, 0, 0, 0, 0, 0, 0, 0]))",
       "0"},
      {"write(db_get_nodes_by_lbc(" + l + ", 5, n, ids), n, ids(1), ids(2))", "0 2 4 5"},
      {"write(db_get_elems_by_lbc(" + l + ", 5, n, ids), n)", "0 0"},
      {"st = db_count_lbc_for_geometry(123, 4, n)\nwrite(st, n)\nst = db_count_lbc_for_geometry(123, 99, n)\n"
       "write(st, n)",
       "0 1 13000086 0"},
      {"write(db_get_lbc_for_geometry(5, 123, 5, n, ids), n, ids(1))", "0 1 " + l},
      {"write(db_create_lbc_fem_data_2reg(" + l +
           ", 1, [124], [7], [1], [0], [1], [1], [2], [3], [1], [1], [3], [0], [0], [0], [4.0, 0.0, 0.0], "
           "[0, 0, 0]))",
       "0"},
      {"write(db_get_elems_by_lbc(" + l + ", 5, n, ids), n, ids(1))", "0 1 7"},
  };
  expectLines(cases);
}

TEST_F(DbFlbcBlt, CapacitiesOfTheEntityQueries) {
  const int a = makeLbc("a"), b = makeLbc("b"), c = makeLbc("c");
  // Rows are stored in the order c, a, b so that a result sorted by id cannot be mistaken for one
  // in order of creation.
  for (int id : {c, a, b})
    ASSERT_EQ(run("write(db_create_fem_ss(" + flbcNum(id) + ", 1, [1], [123], [4], [0], [1.0], [1.0], [0], [1]))"),
              "0");
  // Three load/BCs on node 4 and room for two: the two smallest ids, the
  // count untouched.
  EXPECT_EQ(run("n = 9\nwrite(db_get_lbc_for_geometry(2, 123, 4, n, ids), n, ids(1), ids(2), ids(3))"),
            "13000093 9 " + flbcNum(a) + " " + flbcNum(b) + " 0");
  // A script array shorter than the capacity gets only what it holds.
  EXPECT_EQ(run("INTEGER one(1)\nwrite(db_get_lbc_for_geometry(3, 123, 4, n, one), n, one(1))"), "0 3 " + flbcNum(a));
  // The nodes and elements of a load/BC over three of each, room for one:
  // the smallest, count 1, result 0.
  ASSERT_EQ(run("write(db_create_fem_ss(" + flbcNum(a) +
                ", 4, [1, 1, 1, 1], [123, 123, 124, 124], [9, 5, 8, 6], [0, 0, 0, 0], [1.0, 1.0, 1.0, 1.0], "
                "[1.0], [0, 0, 0, 0], [1, 1, 1, 1]))"),
            "0");
  // The load now covers nodes 4, 9 and 5, where 4 comes from the first create, so 4 is the one
  // returned. Unlike the query by geometry, these two queries do not report that the list was cut.
  EXPECT_EQ(run("write(db_get_nodes_by_lbc(" + flbcNum(a) + ", 1, n, ids), n, ids(1))"), "0 1 4");
  // Elements 8 and 6 were stored in that order, and 6 is returned.
  EXPECT_EQ(run("write(db_get_elems_by_lbc(" + flbcNum(a) + ", 1, n, ids), n, ids(1))"), "0 1 6");
}

TEST_F(DbFlbcBlt, DefinitionArgumentChecks) {
  // Sizes differ by argument: in db_create_lbc_var_defn argument 12 needs 4 elements, while 11 and
  // 13 need 3. Kinds are checked both ways, a real list where integers belong (argument 7 of the
  // bulk region call) and integers where reals belong (argument 14 of the FEM data call).
  const FlbcRefusal cases[] = {
      {"INTEGER three(3)\nst = db_create_lbc_var_defn(7, 1, 0, \"l\", 1, 1, 3, 0, 0, 1, [1, 2, 3], three, "
       "[1, 2, 3], 1, [1, 2, 3], 1)",
       7000005, "4 , 12"},
      {"st = db_create_lbc_var_defn(7, 1, 0, \"l\", 1, 1, 3, 0, 0, 1, [1, 2, 3], [1, 2, 3, 4], [1, 2], 1, "
       "[1, 2, 3], 1)",
       7000005, "3 , 13"},
      {"INTEGER two(2)\nst = db_get_lbc_var_display_defn(7, 1, 0, 1, a, b, c, d, f3, c4, n3, f, two, g)", 7000005,
       "3 , 13"},
      {"st = db_create_lbc_input_data(1, 1, 3, 0, 0, 0, 0, \"\", [1.0, 2.0, 3.0], [0, 0, 0], [0, 0, 0], [0, 0], 0)",
       7000005, "3 , 12"},
      {"st = db_create_bulk_lbc_app_region_n(1, 1, 1, [123], [4], [0], [0.0])", 7000019, "7"},
      {"st = db_create_lbc_type_defn(1, 1, 0, 0, 0, 1, 0, 0, 1, [32], 3, 4, 5, 20)", 7000019, "1"},
      {"st = db_create_lbc_fem_data(1, 1, [123], [4], [0], [1], [1], [1], [1], [3], [0], [0], [0], [1, 0, 0], [0])",
       7000019, "14"},
  };
  expectRefusals(cases);
  // Real values of two elements pass the wrapper (the third reads as 0).
  const int load = makeLbc("load");
  // Only the real triple may be short; an integer triple of two elements in the same call is
  // refused above as "3 , 12".
  EXPECT_EQ(run("write(db_create_lbc_input_data(" + flbcNum(load) +
                ", 1, 3, 1, 0, 0, 0, \"\", [1.0, 2.0], [0, 0, 0], [0, 0, 0], [0, 0, 0], 0))"),
            "0");
}

// Each walk is opened by a get_all call and stepped by get_next. The first step past the last row
// gives 13000117 and closes the walk, and a further step gives 13000085.
TEST_F(DbFlbcBlt, DefinitionWalksThroughScripts) {
  // Type 7 already has "Application Region" as number 1, so "Second" becomes 2. Opening a variable
  // walk for the unknown type 999 still gives 0, and only the first step shows 13000117. In the
  // type walk st is also passed as the last output, so the script writes the values and not the
  // status. The database starts with three types, which is why the last case has three zeros
  // before the end codes.
  const FlbcLine cases[] = {
      {"write(db_create_app_region_defn(7, \"Second\"))", "0"},
      {"st = db_get_all_appl_reg_defns(7)\nst = db_get_next_appl_reg_defn(n, nm)\nwrite(st, n, nm)\n"
       "st = db_get_next_appl_reg_defn(n, nm)\nwrite(st, n, nm)\n"
       "write(db_get_next_appl_reg_defn(n, nm), db_get_next_appl_reg_defn(n, nm))",
       "0 1 Application Region 0 2 Second 13000117 13000085"},
      {"write(db_create_nodal_lbc_var_defn(7, \"Force\"), db_create_nodal_lbc_var_defn(1045, \"Pin\"))", "0 0"},
      {"st = db_get_all_node_lbc_var_defns(7)\nst = db_get_next_node_lbc_var_defn(n, nm)\nwrite(st, n, nm)\n"
       "write(db_get_next_node_lbc_var_defn(n, nm), db_get_next_node_lbc_var_defn(n, nm))",
       "0 1 Force 13000117 13000085"},
      {"write(db_create_elem_lbc_var_defn(8, 2, 1, \"Pressure\"))", "0"},
      {"st = db_get_all_elem_lbc_var_defns(8, 2, 1)\nst = db_get_next_elem_lbc_var_defn(n, nm)\nwrite(st, n, nm)\n"
       "write(db_get_next_elem_lbc_var_defn(n, nm), db_get_next_elem_lbc_var_defn(n, nm))",
       "0 1 Pressure 13000117 13000085"},
      {"st = db_get_all_lbc_var_defns(7)\nst = db_get_next_lbc_var_defn(a, b)\nwrite(st, a, b)\n"
       "write(db_get_next_lbc_var_defn(a, b), db_get_all_lbc_var_defns(999), db_get_next_lbc_var_defn(a, b))",
       "0 1 0 13000117 0 13000117"},
      {"st = db_add_lbc_type_for_ac(32, 7)\nst = db_get_all_lbc_type_defns()\nst = db_get_next_lbc_type_defn(n, nm, a, "
       "b, c, d, f, g, h, p, ids, m, q, st)\nwrite(n, nm, p, ids(1))",
       "7 Force 1 32"},
      {"st = db_get_all_lbc_type_defns()\nwrite(db_get_next_lbc_type_defn(n, nm, a, b, c, d, f, g, h, p, ids, m, q, "
       "st), db_get_next_lbc_type_defn(n, nm, a, b, c, d, f, g, h, p, ids, m, q, st), db_get_next_lbc_type_defn(n, "
       "nm, a, b, c, d, f, g, h, p, ids, m, q, st), db_get_next_lbc_type_defn(n, nm, a, b, c, d, f, g, h, p, ids, m, "
       "q, st), db_get_next_lbc_type_defn(n, nm, a, b, c, d, f, g, h, p, ids, m, q, st))",
       "0 0 0 13000117 13000085"},
  };
  expectLines(cases);
  // A missing type has no application region.
  const std::string missing = run("write(db_create_elem_lbc_var_defn(999, 2, 2, \"x\"))");
  // Only the last eight characters, the length of the code, are compared; anything written before
  // them appears in the failure text.
  EXPECT_EQ(missing.substr(missing.size() - 8), "13000101") << missing;
}

// Checks the three ways of creating loads and regions by script, with the refusals for a taken
// name, an unknown type and bad arguments.
TEST_F(DbFlbcBlt, LoadsCreatedThroughScripts) {
  const int taken = makeLbc("taken");
  // These two pieces surround the scale factor: args ends just before it, and flags follows the
  // list after it and ends with n, which receives the new id.
  const std::string args = ", 1, 7, [0, 0, 0], 0, -1, ";
  const std::string flags = ", 0, 0, 0, 0, n";
  // The last argument of db_create_lbc_obsolete decides how n is treated. With 0 the n passed in
  // is replaced by a new id; with 1, and n holding the id of an existing load, the call gives
  // 13000092 and leaves n alone; -1 is refused with 13000242. An empty id triple is also refused
  // with 13000242.
  const FlbcLine created[] = {
      {"write(db_create_lbc_new(\"two\"" + args + "2, [0]" + flags + "), n)", "0 " + flbcNum(taken + 1)},
      {"write(db_create_lbc_new(\"taken\"" + args + "1.0, [0]" + flags + "))", "13000092"},
      {"write(db_create_lbc_new(\"x\", 1, 999, [0, 0, 0], 0, -1, 1.0, [0]" + flags + "))", "13000174"},
      {"write(db_create_lbc_new(\"x\", 1, 7, [0, 0, 0], 0, 99, 1.0, [0]" + flags + "))", "13000056"},
      {"INTEGER none(VIRTUAL)\nwrite(db_create_lbc_new(\"x\", 1, 7, none, 0, -1, 1.0, [0]" + flags + "))", "13000242"},
      {"n = " + flbcNum(taken) + "\nst = db_create_lbc_obsolete(\"o1\"" + args + "1.0, [0]" + flags +
           ", 0)\nwrite(st, n > " + flbcNum(taken + 1) + ", db_get_lbc(n, nm, a, b, c, d, f), nm)",
       "0 TRUE 0 o1"},
      {"n = " + flbcNum(taken) + "\nwrite(db_create_lbc_obsolete(\"o2\"" + args + "1.0, [0]" + flags + ", 1), n)",
       "13000092 " + flbcNum(taken)},
      {"n = 0\nwrite(db_create_lbc_obsolete(\"o3\"" + args + "1.0, [0]" + flags + ", -1))", "13000242"},
      {"write(db_create_lbc_app_region(" + flbcNum(taken) +
           ", 1, 123, 4, 0), db_create_lbc_app_region(0, 1, 123, 4, "
           "0), db_create_lbc_app_region(" +
           flbcNum(taken) + ", 5, 123, 4, 0))",
       "0 13000103 13000213"},
  };
  expectLines(created);
  // The script passed the scale as the integer 2. A scalar is converted to real, unlike the
  // integer arrays refused in the argument checks.
  EXPECT_EQ(scaleOf(taken + 1), 2.0f);
  int id = 0;
  // The refused "o2" must not have left a load behind.
  EXPECT_EQ(DbFGetLbcId("o2", &id), 13000103);
  // The unread array may be empty: a warning, and the load/BC is created.
  SmMsgSetWarnings(1);
  EXPECT_EQ(run("INTEGER none(VIRTUAL)\nwrite(db_create_lbc_new(\"w\"" + args + "1.0, none" + flags + "))"), "0");
  SmMsgSetWarnings(0);
  EXPECT_EQ(SmMsgLastCode(), 7000008);
  EXPECT_EQ(DbFGetLbcId("w", &id), 0);
}

TEST_F(DbFlbcBlt, InputDataAndNameWalks) {
  const int load = makeLbc("load"), second = makeLbc("second");
  const std::string l = flbcNum(load);
  std::string dv;
  // Adds variables 1, 2 and 3 with first components 1.0, 2.0 and 3.0, so that each row can be
  // recognised in the bulk result.
  for (int var : {1, 2, 3})
    dv += "st = db_create_lbc_input_data(" + l + ", " + flbcNum(var) + ", 7, 1, 1, 0, 0, \"\", [" + flbcNum(var) +
          ".0, 0.0, 0.0], [5, 0, 0], [12, 0, 0], [0, 0, 0], 0)\n";
  // With room for 2 of 3 rows the dv query fills two, leaves ids(3) at 0, sets n to the full 3 and
  // gives 13000117, so a script can retry with enough room. Components lie three to a row:
  // comps(4) is the first one of row 2, hence 2. The scale 2.5 comes from the sv call before it
  // and applies to the whole load. Opening the name walk again restarts it at "load".
  const FlbcLine cases[] = {
      {"write(db_create_lbc_sv(" + l +
           ", 2, [4, 5], [1.0, 2.0, 3.0, 4.0, 5.0, 6.0], [0, 0, 0, 5, 0, 0], [0, -1, 0, 0, 0, 0], [2.5]), "
           "db_create_lbc_sv(999, 0, [0], [0.0], [0], [0], [1.0]))",
       "0 13000213"},
      {dv + "REAL comps(6), sc(2)\nINTEGER fl(6), df(6), nf(6)\nn = 0\nwrite(db_bulk_get_lbc_dv(" + l +
           ", 2, n, ids, comps, fl, df, nf, sc), n, ids(1), ids(2), ids(3), comps(4), df(1), sc(2))",
       "13000117 3 1 2 0 2. 12 2.5"},
      {"REAL comps(9), sc(3)\nINTEGER fl(9), df(9), nf(9)\nwrite(db_bulk_get_lbc_dv(" + l +
           ", 3, n, ids, comps, fl, df, nf, sc), n, db_bulk_get_lbc_dv(999, 3, n, ids, comps, fl, df, nf, sc))",
       "0 3 13000213"},
      {"st = db_get_all_lbc_names()\nst = db_get_next_lbc_name(n, nm, a)\nwrite(st, n, nm, a)\n"
       "st = db_get_next_lbc_name(n, nm, a)\nwrite(st, nm, db_get_next_lbc_name(n, nm, a))",
       "0 " + l + " load 7 0 second 13000117"},
      {"st = db_get_all_lbc_names()\nst = db_get_next_lbc_name(n, nm, a)\nst = db_get_all_lbc_names()\n"
       "write(db_get_next_lbc_name(n, nm, a), nm)",
       "0 load"},
  };
  expectLines(cases);
  (void)second;
}

TEST_F(DbFlbcBlt, BulkInputDataByKind) {
  const int load = makeLbc("load"), empty = makeLbc("empty");
  const std::string l = flbcNum(load);
  // One row of each of three kinds, run only by the first case and read by the later ones. The
  // fourth and fifth arguments of db_create_lbc_input_data choose the kind: 0, 1 is found by the
  // ds query, 0, 0 by the ss query, and 1, 1 in the test before by the dv query.
  const std::string rows = "st = db_create_lbc_sv(" + l + ", 1, [4], [1.0, 2.0, 3.0], [5, 0, 0], [0, -1, 0], [2.5])\n" +
                           "st = db_create_lbc_input_data(" + l +
                           ", 6, 3, 0, 1, 0, 0, \"\", [7.5, 0.0, 0.0], [5, 0, 0], [12, 0, 0], " + "[0, 0, 0], 0)\n" +
                           "st = db_create_lbc_input_data(" + l + ", 8, 3, 0, 0, 0, 0, \"\", [9.5, 0.0, 0.0], " +
                           "[12, 0, 0], [0, 0, 0], [0, 0, 0], 0)\n";
  // Each query returns only rows of its own kind, so n is 1 although the load has three. A load
  // without data gives 0 and sets n from 5 to 0, while a capacity of 0 with one row present gives
  // 13000117 and still reports n = 1.
  const FlbcLine cases[] = {
      {rows + "REAL comps(3), sc(1)\nINTEGER fl(3), nf(3)\nwrite(db_bulk_get_lbc_sv(" + l +
           ", 1, n, ids, comps, fl, nf, sc), n, ids(1), comps, fl(1), nf, sc)",
       "0 1 4 1. 0. 3. 5 0 -1 0 2.5"},
      {"REAL vals(1), sc(1)\nINTEGER fl(1), df(1)\nwrite(db_bulk_get_lbc_ds(" + l +
           ", 1, n, ids, vals, fl, df, sc), n, ids(1), vals, fl, df, sc)",
       "0 1 6 7.5 5 12 2.5"},
      {"REAL vals(1), sc(1)\nINTEGER fl(1)\nwrite(db_bulk_get_lbc_ss(" + l +
           ", 1, n, ids, vals, fl, sc), n, ids(1), vals, fl, db_bulk_get_lbc_ss(999, 1, n, ids, vals, fl, sc))",
       "0 1 8 9.5 12 13000213"},
      {"REAL vals(1), sc(1)\nINTEGER fl(1)\nn = 5\nwrite(db_bulk_get_lbc_ss(" + flbcNum(empty) +
           ", 1, n, ids, vals, fl, sc), n)",
       "0 0"},
      {"REAL vals(1), sc(1)\nINTEGER fl(1), df(1)\nwrite(db_bulk_get_lbc_ds(" + l +
           ", 0, n, ids, vals, fl, df, sc), n)",
       "13000117 1"},
  };
  expectLines(cases);
}

TEST_F(DbFlbcBlt, TypeQueriesThroughScripts) {
  const int load = makeLbc("load");
  const std::string l = flbcNum(load);
  // The outputs that the lookups by id and by name have in common. The list ends with st, so a
  // script that needs the status writes the call itself and does not assign it to st first.
  const std::string outs12 = "a, b, c, d, f, g, h, p, ids, m, q, st";
  // A missing type gives 13000103 by id but 13000101 by name. The integer attributes are numbered
  // from 1 in creation order: "Heat" is created with 1, 2, 0, 1, 0, 0, 5, 6, 1, 0, so attribute 2
  // is 2 and attribute 9 is 1, while 15 is out of range and gives 13000101.
  const FlbcLine cases[] = {
      {"write(db_create_lbc_defn(\"Heat\", \"opt\", 1, 2, 0, 1, 0, 0, 5, 6, 1, 0, \"inform\", \"appform\", 1, 1, 0, "
       "1, 21), db_add_lbc_type_for_ac(32, 21))",
       "0 0"},
      {"write(db_get_lbc_type_defn_by_id(21, nm, " + outs12 +
           "), nm, a, b, c, d, p, ids(1), m, db_get_lbc_type_defn_by_id(999, nm, " + outs12 + "))",
       "0 Heat 1 2 0 1 1 32 5 13000103"},
      {"write(db_get_lbc_type_defn(\"Heat\", n, " + outs12 + "), n, p, db_get_lbc_type_defn(\"None\", n, " + outs12 +
           "))",
       "0 21 1 13000101"},
      {"write(db_get_lbc_type_display_defn(21, a, b), a, b, db_get_lbc_type_display_defn(999, a, b))",
       "0 1 6 13000101"},
      {"write(db_get_lbc_defn(21, s1, s2, a, b, c, d, f, g, h, p, q, m, nm, s3, n, st, g, g), s2, a, b, h, p, q, m, "
       "nm, s3, n)",
       "0 opt 1 2 5 6 1 0 inform appform 1"},
      {"st = db_get_lbc_defn_int_attribs(21, 9, n)\nwrite(st, n)\nst = db_get_lbc_defn_int_attribs(21, 2, n)\n"
       "write(st, n, db_get_lbc_defn_int_attribs(21, 15, n), db_get_lbc_defn_int_attribs(999, 1, n))",
       "0 1 0 2 13000101 13000101"},
      {"write(db_get_lbc_defn_id(\"Heat\", \"opt\", n), n, db_get_lbc_defn_id(\"Heat\", \"x\", n))", "0 21 13000101"},
      {"st = db_get_lbc_defn_name(21, s1, s2)\nwrite(st, s1, s2)\nst = db_get_num_app_regions(21, n)\n"
       "write(st, n, db_get_num_app_regions(999, n))",
       "0 Heat opt 0 1 13000101"},
      {"write(db_get_lbc(" + l + ", nm, a, b, c, d, f), nm, a, b, c, d, f, db_get_lbc(999, nm, a, b, c, d, f))",
       "0 load 7 1 0 -1 0 13000213"},
      {"write(db_get_all_lbc_type_names(), db_get_next_lbc_type_name(n, nm), n, nm)", "0 0 7 Force"},
  };
  expectLines(cases);
  // The type-name walk ends with 13000117, then gives 13000085.
  std::string walk = "st = db_get_all_lbc_type_names()\n";
  // There are four names, the three types present from the start and "Heat" added above, so the
  // fifth step is the one that meets the end.
  for (int k = 0; k < 5; ++k) walk += "a = db_get_next_lbc_type_name(n, nm)\n";
  EXPECT_EQ(run(walk + "write(a, db_get_next_lbc_type_name(n, nm))"), "13000117 13000085");
}

TEST_F(DbFlbcBlt, ApplicationRegionsAndValidValues) {
  const int load = makeLbc("load");
  const std::string l = flbcNum(load);
  // Stores the rows the queries below search: categories 2 and 3 for type 8, dimensions 1 and 3
  // under category 2, and regions on nodes 4 and 5.
  ASSERT_EQ(run("write(db_create_nodal_lbc_var_defn(7, \"Force\"), db_create_elem_lbc_var_defn(8, 2, 1, \"P\"), "
                "db_create_elem_lbc_var_defn(8, 2, 3, \"Q\"), db_create_elem_lbc_var_defn(8, 3, 1, \"R\"), "
                "db_create_bulk_lbc_app_region_n(" +
                l + ", 1, 2, [123, 123], [4, 5], [0, 0], [0]))"),
            "0 0 0 0 0");
  // The region walk ends differently from the definition walks: the first step past the end sets
  // all four outputs to 0, and a later one gives 13000117 again and leaves them alone. In
  // db_get_valid_lbc_var_ids n is capacity on input and count on output, so 0 is refused with
  // 13000093. The arrays filled with 9 show that only found values are written: 1 and 3, then 2
  // and 3.
  const FlbcLine cases[] = {
      {"st = db_get_all_appl_geo_regions(" + l + ")\nst = db_get_next_appl_geo_region(a, b, c, d)\n" +
           "write(st, a, b, c, d)\nst = db_get_next_appl_geo_region(a, b, c, d)\nwrite(st, c)",
       "0 1 123 4 0 0 5"},
      {"st = db_get_all_appl_geo_regions(" + l +
           ")\nst = db_get_next_appl_geo_region(a, b, c, d)\nst = db_get_next_appl_geo_region(a, b, c, d)\n" +
           "write(db_get_next_appl_geo_region(a, b, c, d), a, b, c, d)\na = 7\n" +
           "write(db_get_next_appl_geo_region(a, b, c, d), a)",
       "13000117 0 0 0 0 13000117 7"},
      {"n = 0\nwrite(db_get_valid_lbc_var_ids(7, 1, 0, n, ids))", "13000093"},
      {"n = 5\nwrite(db_get_valid_lbc_var_ids(7, 1, 0, n, ids), n, ids(1))", "0 1 1"},
      {"write(db_create_val_lbc_tar_elem(7, 2, 2, [4, 8]))", "0"},
      {"INTEGER five(5)\nfive = [9, 9, 9, 9, 9]\nwrite(db_get_valid_eldim_by_type_cat(8, 2, five), five)",
       "0 1 3 9 9 9"},
      {"INTEGER three(3)\nthree = [9, 9, 9]\nwrite(db_get_valid_cat_by_type(8, three), three)", "0 2 3 9"},
  };
  expectLines(cases);
  // Reads the two codes back through the C++ interface, as no script case here does so.
  int codes[2] = {};
  EXPECT_EQ(DbGetValLbcTargetElem(7, 2, 2, codes), 0);
  EXPECT_EQ(std::vector<int>(codes, codes + 2), (std::vector<int>{4, 8}));

  // The output array of db_get_valid_eldim_by_type_cat must have at least 5 elements even when
  // fewer values are found, so four(4) is refused before the query.
  const FlbcRefusal refusals[] = {
      {"INTEGER four(4)\nst = db_get_valid_eldim_by_type_cat(8, 2, four)", 7000005, "5 , 3"},
      {"st = db_get_valid_eldim_by_type_cat(8, 2, n)", 7000075, "3"},
      {"REAL three(3)\nst = db_get_valid_cat_by_type(8, three)", 7000019, "2"},
  };
  expectRefusals(refusals);
}

// Stored texts longer than any script string reach the script cut to its
// declared length.
TEST_F(DbFlbcBlt, LongStoredTextsAreCut) {
  const std::string label(1500, 'L'), geo(2000, 'G');
  // The first step of the walk returns the existing region 1 and the second the long label, of
  // which nm keeps 32 characters. Both texts are stored without an error, so the cut happens on
  // the way out to the script.
  const FlbcLine cases[] = {
      {"write(db_create_app_region_defn(7, \"" + label +
           "\"), db_get_all_appl_reg_defns(7), "
           "db_get_next_appl_reg_defn(n, nm), db_get_next_appl_reg_defn(n, nm), n, nm)",
       "0 0 0 0 2 " + std::string(32, 'L')},
      {"write(db_create_lbc_select_datatype(7, 1, 0, 1, \"" + geo +
           "\", \"F\"), "
           "db_get_lbc_select_datatype(7, 1, 0, 1, s1, s2), s1, s2)",
       "0 0 " + std::string(32, 'G') + " F"},
  };
  expectLines(cases);
  // One character more than the room, for the terminator. The C++ call cuts the text as well, to
  // DB_LBC_TEXT_ROOM characters, and accepts a null pointer for the second text when it is not
  // wanted.
  char text[DB_LBC_TEXT_ROOM + 1];
  EXPECT_EQ(DbGetLbcSelectDatatype(7, 1, 0, 1, text, nullptr), 0);
  EXPECT_EQ(std::string(text), std::string(DB_LBC_TEXT_ROOM, 'G'));
}
