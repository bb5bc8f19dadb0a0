// Load/BC name, count, analysis-code, marker-creation, record, input-data and
// FE-data built-ins through scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lp/eval/lphandle.h"
#include "bindings/lbc/dbflbcbltnames.h"
#include "bindings/lbc/dbflbcbltrecords.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfemwrite.h"
#include "db/fa/lbc/marker.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "tests/bindings/db/bindingtest.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "utilities/memory/mem.h"

namespace {

// One row for the shared argument check. Argument indexes count from zero, so db_marker_create
// with 13 arguments has its output at 12, the last one.
struct LbcbBuiltin {
  const char* name;
  int argc;
  int firstOutput;  // index of the first output argument, -1 for none
};
const LbcbBuiltin kLbcbBuiltins[] = {
    {"db_get_all_lbc_names_by_type", 1, -1},
    {"db_get_next_lbc_name_by_type", 2, 0},
    {"db_get_lbc_name", 2, 1},
    {"db_get_lbc_id", 2, 1},
    {"db_count_lbc_appl_region_entity", 3, -1},  // count before kind: below
    {"db_count_lbc_types_by_ac", 2, 1},
    {"db_count_appl_geo_region", 2, 1},
    {"db_get_lbc_fem_count", 2, 1},
    {"db_count_lbc", 1, 0},
    {"db_count_lbc_types", 1, 0},
    {"db_get_cat_for_ac_lbc_defn", 3, 2},
    {"db_get_lbc_types_given_ac", 5, 1},
    {"db_get_val_lbc_target_elem", 4, 3},
    {"db_set_sync_flag", 1, -1},
    {"db_get_sync_flag", 1, 0},
    {"db_add_lbc_c_and_t_for_ac", 5, -1},
    {"db_get_c_and_t_for_ac", 5, 2},
    {"db_marker_create", 13, 12},
    {"db_load_marker_create", 15, 14},
    {"db_get_app_reg_couple", 3, 1},
    {"db_count_lbc_data", 2, 1},
    {"db_get_all_lbcs_new", 0, -1},
    {"db_get_next_lbcs_new", 13, 0},
    {"db_get_lbc_new", 13, 1},
    {"db_get_lbc_input_data", 13, 2},
    {"db_get_bulk_lbc_input_data", 14, 1},
    {"db_get_bulk_lbc_app_region", 8, 2},
    {"db_count_lbc_fem_data", 3, 1},
    {"db_get_lbc_fem_data", 17, 1},
    {"db_get_lbc_type_defn_by_ac", 13, 2},
    {"db_equiv_lbc_node_attr_and_vals", 4, -1},
    {"lbc_get_one_app_reg_str", 4, -1},
    {"db_get_lbc_id_for_type", 4, 2},
    {"db_get_lbc_var_value", 12, 6},
    {"db_delete_all_lbc_fem_region", 0, -1},
    {"db_delete_all_lbc_fem_data", 0, -1},
    {"db_lbc_set_evaluated", 2, -1},
};

// Variable names passed to the script helpers, both for running a script and for cleaning up
// around a test.
const char* const kLbcbGlobals[] = {"st",    "n",   "m",  "k",  "x",   "b",     "nm",   "s8", "one", "two",
                                    "three", "six", "r3", "r6", "ids", "names", "got",  "y",  "e",   "re",
                                    "lab",   "cv",  "v2", "i6", "t",   "o",     "one1", "rr"};

class LbcbRecordsBlt : public lbctest::LbcDbTest {
 protected:
  // The database fixture comes up first, then the interpreter, and only then are the built-ins
  // looked up and registered.
  void SetUp() override {
    LbcDbTest::SetUp();
    SmInit();
    // The application's start-up installs the list services.
    LpRegisterAppListServices();
    // One name stands for its whole group: if it is found, the group is already registered from an
    // earlier test and is not registered again.
    if (!SmBltFind("db_get_lbc_name")) DbFlbcBltRegisterNames();
    if (!SmBltFind("db_get_lbc_new")) DbFlbcBltRegisterRecords();
    clean();
  }
  // Script variables are cleaned while the database fixture is still up, the reverse of the order
  // in SetUp.
  void TearDown() override {
    clean();
    LbcDbTest::TearDown();
  }
  static void clean() { bindingtest::cleanScript(kLbcbGlobals); }
  // Runs the text after a common set of declarations and returns what the script writes. The array
  // names give their sizes, and s8 holds only eight characters, which some cases use to show a cut
  // text. A test declares further variables at the start of its own text.
  static std::string run(const std::string& text) {
    return bindingtest::runScript(kLbcbGlobals,
                                  "INTEGER st, n, m, k, one(1), two(2), three(3), six(6)\nREAL x, r3(3)\n"
                                  "LOGICAL b\nSTRING nm[32], s8[8]\n",
                                  text);
  }
  // An LBC of the force type with the nodes in its application region.
  static int lbcOnNodes(const char* name, const std::vector<int>& nodes) {
    const int lbc = makeLbc(name);
    // 123 is the entity type that the pick-list test below sees written as Node. The three arrays
    // must be equally long, as one count covers them.
    const std::vector<int> types(nodes.size(), 123), subs(nodes.size(), 0);
    // EXPECT is used since ASSERT returns without a value and cannot stand in a function that
    // returns int. The id is therefore returned even if the region could not be made.
    EXPECT_EQ(
        DbCreateBulkLbcAppRegion_new(lbc, 1, static_cast<int>(nodes.size()), types.data(), nodes.data(), subs.data()),
        0);
    return lbc;
  }
};

TEST_F(LbcbRecordsBlt, EveryBuiltinIsRegisteredAndChecksItsArguments) {
  bindingtest::checkArgumentCountsAndKinds(kLbcbBuiltins, run);
}

TEST_F(LbcbRecordsBlt, RefusedArgumentsCallNothing) {
  const struct {
    const char* text;
    int code;
    // Part of the first message. For a wrong size it holds the size needed and then the argument's
    // position: t has 30 characters as argument 4 where 31 are needed, giving "31 , 4". For a
    // wrong argument count it holds the number wanted and the number given, as in "2 , 3".
    const char* where;
  } cases[] = {
      {"st = db_count_lbc_appl_region_entity(1, one, two)", 7000005, "2 , 2"},
      {"st = db_count_lbc_appl_region_entity(1, two, one)", 7000005, "2 , 3"},
      {"st = db_count_lbc_appl_region_entity(1, x, two)", 7000075, "2"},
      {"REAL rr(2)\nst = db_count_lbc_appl_region_entity(1, rr, two)", 7000019, "2"},
      {"st = db_lbc_set_evaluated(1, 1)", 7000019, "2"},
      {"STRING t[30](2)\nst = db_get_lbc_types_given_ac(1, n, two, t, t)", 7000116, "31 , 4"},
      {"STRING one1[16](1)\nst = db_get_lbc_id_for_type(2, one1, n, k)", 7000005, "2 , 2"},
      {"st = db_get_lbc_name(1, 2, 3)", 7000018, "2 , 3"},
  };
  for (const auto& c : cases) {
    // The written text is dropped here, because the refusal is read from the first message that
    // the run leaves behind.
    run(c.text);
    EXPECT_EQ(SmMsgFirstCode(), c.code) << c.text;
    EXPECT_NE(std::string(SmMsgFirstText()).find(c.where), std::string::npos) << c.text << " -> " << SmMsgFirstText();
  }
}

TEST_F(LbcbRecordsBlt, NamesCountsAndTheTypeWalk) {
  // alpha and gamma share the default type 7 and beta has another, so the walk over type 7 must
  // pass over beta.
  const int a = lbcOnNodes("alpha", {3});
  const int b = makeLbc("beta", lbctest::kTypeTwoRegion);
  makeLbc("gamma");
  const struct {
    std::string text;
    // The expected output starts with the returned status, followed by the outputs. The call
    // stands first in the write list, so the variables after it show their new values.
    std::string line;
  } cases[] = {
      {"write(db_get_lbc_id(\"beta\", n), n)", "0 " + std::to_string(b)},
      {"write(db_get_lbc_id(\"none\", n))", "13000103"},
      {"write(db_get_lbc_name(999, nm))", "13000213"},
      {"write(db_count_lbc(n), n, db_count_lbc_types(m), m)", "0 3 0 3"},
      {"write(db_count_appl_geo_region(1045, n), n)", "0 2"},
      // One application region: the second id and count are 0.
      {"write(db_count_lbc_appl_region_entity(" + std::to_string(a) + ", two, three), two, three)", "0 1 0 1 0 0"},
      {"write(db_count_lbc_appl_region_entity(999, two, three))", "13000103"},
      {"write(db_get_app_reg_couple(999, n, m))", "13000213"},
      {"st = db_get_all_lbc_names_by_type(7)\nWHILE (db_get_next_lbc_name_by_type(n, nm) == 0)\nwrite(nm)\nEND "
       "WHILE",
       "alpha gamma"},
      {"write(db_get_next_lbc_name_by_type(n, nm))", "13000117"},
      {"write(db_set_sync_flag(4), db_get_sync_flag(n), n)", "0 0 4"},
  };
  // The order of the cases matters. One script walks the names to the end, and the next asks for
  // another name in a new run and gets 13000117, so the position of the walk outlives a single
  // script.
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.text), c.line) << c.text;
    // A failing status is an ordinary return value for the script. Unlike a refused argument, it
    // leaves no message.
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text;
  }
}

TEST_F(LbcbRecordsBlt, AnalysisCodeLinks) {
  KdbRef<AnalysisCode> code;
  // The insert points code at the new record, so each name must be set before the next insert.
  // Code 50 gets a link in the cases below, while 51 stays without one to give the 13000072 case.
  ASSERT_TRUE(AnalysisCode::insert(code, 50).isOk());
  code->set_name("code50");
  ASSERT_TRUE(AnalysisCode::insert(code, 51).isOk());
  code->set_name("none");
  const struct {
    // The cases build on one another: the first links type 7 to code 50, the second repeats the
    // link and gets 13000004, and the later ones read it back. The second form name prints as
    // "region_f" because s8 cuts it to eight characters.
    const char* text;
    const char* line;
  } cases[] = {
      {"write(db_add_lbc_c_and_t_for_ac(50, 7, 1, \"force_form\", \"region_form\"))", "0"},
      {"write(db_add_lbc_c_and_t_for_ac(50, 7, 1, \"a\", \"b\"))", "13000004"},
      {"write(db_add_lbc_c_and_t_for_ac(99, 7, 1, \"a\", \"b\"))", "13000090"},
      {"write(db_add_lbc_c_and_t_for_ac(50, 4242, 1, \"a\", \"b\"))", "13000174"},
      {"write(db_get_c_and_t_for_ac(50, 7, nm, s8, n), nm, s8, n)", "0 force_form region_f 1"},
      {"write(db_get_c_and_t_for_ac(50, 8, nm, s8, n))", "13000101"},
      {"write(db_count_lbc_types_by_ac(50, n), n)", "0 1"},
      {"STRING t[32](2), o[32](2)\nn = 2\nwrite(db_get_lbc_types_given_ac(50, n, two, t, o), n, two(1), t(1))",
       "0 2 7 Force"},
      {"STRING t[32](1), o[32](1)\nn = 1\nwrite(db_get_lbc_types_given_ac(51, n, one, t, o), n)", "13000072 0"},
      // Not linked: the array keeps its values.
      {"three = [5, 6, 7]\nwrite(db_get_cat_for_ac_lbc_defn(50, 8, three), three)", "0 5 6 7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.text), c.line) << c.text;
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text;
  }
}

TEST_F(LbcbRecordsBlt, MarkersFromScripts) {
  int marker = 0;
  // n starts at -1, so an id that was never written would show. The empty virtual arrays e and re
  // fill the arguments this marker does not use.
  const std::string created = run(
      "n = -1\nINTEGER e(VIRTUAL)\nREAL re(VIRTUAL)\nwrite(db_marker_create(\"m2\", 0, 0, 2, [123, 123], [-17, 4], re, "
      "[0., 0., 1., 0., 1., 0.], [1, 1], [1, 1], e, e, n), n)");
  // This has to stop the test, because the id is parsed from the text after "0 " and an error text
  // there would make std::stoi throw.
  ASSERT_EQ(created.substr(0, 2), "0 ") << created;
  marker = std::stoi(created.substr(2));
  char name[64];
  int count = 0;
  DbMarkerEntityRecord* records = nullptr;
  // The call allocates the records and the caller owns them, so they are released with MemFree
  // before the pointer is used for the next marker.
  ASSERT_EQ(DbGetMarkerEntities(marker, name, &count, &records), 0);
  ASSERT_EQ(count, 2);
  bool found = false;
  // Searches by id, so the test does not depend on the order of the records. The script passed
  // -17, and the record holds 17 with the location flag set.
  for (int i = 0; i < count; ++i)
    if (records[i].entityId == 17) {
      found = true;
      EXPECT_EQ(records[i].useLocationFlag, 1);
      EXPECT_EQ(records[i].labelStyle, 1);
    }
  EXPECT_TRUE(found);
  MemFree(7, records, __FILE__, __LINE__);

  // Label length 40 with a 35-character label keeps 31 characters.
  const std::string label(35, 'L');
  const std::string loaded =
      run("n = -1\nINTEGER e(VIRTUAL)\nREAL re(VIRTUAL)\nSTRING lab[40](1)\nlab(1) = \"" + label +
          "\"\nwrite(db_load_marker_create(\"m3\", 0, 0, 1, [123], [9], re, [0., 0., 1.], [1], [1], e, e, 40, lab, "
          "n), n)");
  ASSERT_EQ(loaded.substr(0, 2), "0 ") << loaded;
  marker = std::stoi(loaded.substr(2));
  ASSERT_EQ(DbGetMarkerEntities(marker, name, &count, &records), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(std::string(records[0].label), std::string(31, 'L'));
  // A load marker with its own label gets style 2, where the plain marker above got 1.
  EXPECT_EQ(records[0].labelStyle, 2);
  MemFree(7, records, __FILE__, __LINE__);
  // No items: nothing made, the id stays.
  EXPECT_EQ(run("n = -3\nINTEGER e(VIRTUAL)\nREAL re(VIRTUAL)\nwrite(db_marker_create(\"m4\", 0, 0, 0, e, e, re, re, "
                "e, e, e, "
                "e, n), n)"),
            "0 -3");
}

TEST_F(LbcbRecordsBlt, RecordsAndInputData) {
  const int lbc = lbcOnNodes("rec", {4, 8, 6});
  // The two input records share these values and differ in variable id, text and last number (0
  // and 5), which is how the readers below tell them apart.
  const float reals[3] = {1.5f, 0, 0};
  const int zeros[3] = {};
  ASSERT_EQ(DbCreateLbcInputData(lbc, 1, 3, 0, 0, 0, 0, "text one", reals, zeros, zeros, zeros, 0), 0);
  ASSERT_EQ(DbCreateLbcInputData(lbc, 2, 3, 0, 0, 0, 0, "second value", reals, zeros, zeros, zeros, 5), 0);
  const std::string id = std::to_string(lbc);
  const struct {
    // Outputs that a case does not check share one variable, which then shows the last value
    // written: k prints 5 because it is also the final argument of db_get_lbc_input_data. In the
    // bulk reader cv holds six characters, so "text one" comes back as "text o" and "second value"
    // as "second".
    std::string text;
    // An unknown id is not treated alike by the built-ins: db_count_lbc_data returns status 0 with
    // a count of 0 for 999, while db_get_lbc_new returns 13000213.
    std::string line;
  } cases[] = {
      // The category and the type swap places between the two readers.
      {"write(db_get_lbc_new(" + id + ", nm, n, m, three, k, k, x, three, k, k, k, k), n, m)", "0 1 7"},
      {"st = db_get_all_lbcs_new()\nwrite(db_get_next_lbcs_new(k, nm, n, m, three, k, k, x, three, k, k, k, k), "
       "nm, n, m)",
       "0 rec 7 1"},
      {"write(db_get_lbc_new(999, nm, n, m, three, k, k, x, three, k, k, k, k))", "13000213"},
      {"write(db_count_lbc_data(" + id + ", n), n, db_count_lbc_data(999, m), m)", "0 2 0 0"},
      {"write(db_get_lbc_input_data(" + id + ", 2, n, m, k, k, k, nm, r3, three, three, three, k), nm, k)",
       "0 second value 5"},
      {"write(db_get_lbc_input_data(" + id + ", 9, n, m, k, k, k, nm, r3, three, three, three, k))", "13000213"},
      {"STRING cv[6](2)\nINTEGER v2(2), i6(6)\nwrite(db_get_bulk_lbc_input_data(" + id +
           ", n, v2, v2, v2, v2, v2, v2, cv, r6, i6, i6, i6, v2), n, cv(1), cv(2), v2(2))",
       "0 2 text o second 5"},
      {"write(db_get_bulk_lbc_app_region(" + id + ", 1, n, three, three, three, three, ids), n, ids)", "0 3 1 2 3"},
      {"write(db_get_bulk_lbc_app_region(999, 1, n, one, one, one, one, one))", "13000103"},
      {"write(db_get_lbc_fem_data(" + id +
           ", n, one, one, one, one, one, one, one, one, one, one, one, r3, three, "
           "one, three), n)",
       "0 0"},
      {"write(db_get_lbc_fem_data(999, n, one, one, one, one, one, one, one, one, one, one, one, r3, three, one, "
       "three))",
       "13000213"},
      {"write(db_count_lbc_fem_data(" + id + ", n, one), n, one)", "0 0 2"},
      {"write(db_lbc_set_evaluated(" + id + ", TRUE), db_lbc_set_evaluated(999, FALSE))", "0 13000213"},
  };
  for (const auto& c : cases) {
    // ids and r6 are declared ahead of the case's own text, since declarations must come before
    // the statements that use them.
    EXPECT_EQ(run("INTEGER ids(3)\nREAL r6(6)\n" + c.text), c.line) << c.text;
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text;
  }
  // Reads the flag through the database call to show that the script's TRUE was stored. The second
  // call in that script, for LBC 999, failed and must not have changed it.
  int evaluated = 0;
  ASSERT_EQ(DbLbcGetEvaluated(lbc, &evaluated), 0);
  EXPECT_EQ(evaluated, 1);
}

TEST_F(LbcbRecordsBlt, IdsOfTypesIntoAVirtualArray) {
  const int a = makeLbc("f1");
  const int b = makeLbc("f2");
  // A pressure LBC that the search for force must leave out.
  makeLbc("p1", lbctest::kTypePressure, 2);
  // The type is asked for as "force" although its stored name prints as "Force", so the match
  // ignores case. The virtual array takes its size from the result, here two ids.
  const std::string line =
      run("INTEGER got(VIRTUAL)\nSTRING names[16](1)\nnames(1) = \"force\"\nwrite(db_get_lbc_id_for_type(1, names, n, "
          "got), n, got)");
  EXPECT_EQ(line, "0 2 " + std::to_string(a) + " " + std::to_string(b));
  // A real scalar is no virtual integer array: -1, the variable unchanged.
  const std::string refused = run(
      "REAL y\ny = 2.5\nSTRING names[16](1)\nnames(1) = \"force\"\nwrite(db_get_lbc_id_for_type(1, names, n, y), y)");
  EXPECT_NE(refused.find("not a virtual array"), std::string::npos) << refused;
  // The message text comes before the script's own output, so only the last six characters are
  // compared: the status -1 and the untouched 2.5.
  EXPECT_EQ(refused.substr(refused.size() - 6), "-1 2.5") << refused;
}

TEST_F(LbcbRecordsBlt, ApplicationRegionAsPickListText) {
  const int lbc = lbcOnNodes("text", {7});
  const std::string id = std::to_string(lbc);
  // The brackets make an empty result or stray blanks visible, and the starting text "old" shows
  // whether the variable was really replaced.
  const std::string one = run("STRING str[VIRTUAL]\nstr = \"old\"\nwrite(lbc_get_one_app_reg_str(" + id +
                              ", \"1\", 0, str), \"[\" // str // \"]\")");
  EXPECT_EQ(one, "0 [Node 7]") << one;
  // Region 2 is not selected; an empty selection gives an empty string.
  EXPECT_EQ(run("STRING str[VIRTUAL]\nstr = \"old\"\nwrite(lbc_get_one_app_reg_str(" + id +
                ", \"2\", 0, str), \"[\" // str // \"]\")"),
            "0 []");
  EXPECT_EQ(run("STRING str[VIRTUAL]\nstr = \"old\"\nwrite(lbc_get_one_app_reg_str(" + id +
                ", \"\", 0, str), \"[\" // str // \"]\")"),
            "0 []");
  // Refused: the variable keeps its text.
  const std::string refused =
      run("STRING str[VIRTUAL]\nstr = \"old\"\nwrite(lbc_get_one_app_reg_str(0, \"1\", 0, str), \"[\" // str // "
          "\"]\")");
  EXPECT_NE(refused.find("( lbc_id < 1 )"), std::string::npos) << refused;
  // Only the last eight characters are the script's own line, as the message is written ahead of
  // it.
  EXPECT_EQ(refused.substr(refused.size() - 8), "-1 [old]") << refused;
  // With the FE regions: node 7 once, node 9 from its FE region.
  const int kinds[2] = {123, 123}, nodes[2] = {7, 9}, zeros[2] = {0, 0}, regions[2] = {1, 1};
  // Both nodes are stored for region 1, the region selected below. Node 7 is also in the
  // application region, so it would appear twice if the two sources were simply joined.
  ASSERT_EQ(DbCreateLbcFemData(lbc, 2, kinds, nodes, zeros, zeros, regions, zeros, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(
      run("STRING str[VIRTUAL]\nwrite(lbc_get_one_app_reg_str(" + id + ", \"1\", 1, str), \"[\" // str // \"]\")"),
      "0 [Node 7 9]");
  // The third argument accepts 0 or 1 only, so 2 is refused with a message and status -1.
  const std::string flag = run("STRING str[VIRTUAL]\nwrite(lbc_get_one_app_reg_str(" + id + ", \"1\", 2, str))");
  EXPECT_NE(flag.find("add_ass_fem not equal to 0 or 1"), std::string::npos) << flag;
  EXPECT_EQ(flag.substr(flag.size() - 2), "-1") << flag;
}

}  // namespace
