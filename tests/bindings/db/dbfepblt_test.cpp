// Element-type and option built-ins through scripts, and the element id-space
// entries.
#include "bindings/db/dbfepblt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/fa/pp/physpropregion.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/mpc/dbmpc.h"
#include "pref/env/env_pref.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/bindings/db/bindingtest.h"
#include "tests/sm/smtestrun.h"

namespace {

// Runs the element-type, option and region built-ins as script text, comparing the line a script
// writes and the first message code it leaves, and then calls the element id-space entries
// directly. The table of names and argument counts drives the registration and refusal checks. The
// fixture opens a database session, fills the option catalogue and registers the built-ins before
// a script runs. Scripts go through run(), which puts the same declarations in front of the text.
// The message code belongs to the latest script, so it is read straight after run().
struct DbFepBuiltin {
  const char* name;
  int argc;
};
// argc is the exact number of arguments. The first test passes one more and expects a refusal, so
// an argc that is one too low would turn that call into a legal one and fail the test.
const DbFepBuiltin kDbFepBuiltins[] = {
    {"Db_Create_Condense_Opt", 2},
    {"Db_Create_Degree_Of_Freedom", 2},
    {"Db_Create_Element_Type", 2},
    {"Db_Create_Formulation_Opt", 2},
    {"Db_Create_Geometric_Opt", 2},
    {"Db_Create_Laminate_Opt", 2},
    {"Db_Create_Matl_Dir", 2},
    {"Db_Create_Matl_Lin", 2},
    {"Db_Create_Dof_Set", 4},
    {"db_get_selected_prop_set", 9},
    {"Db_Count_Elem_Type", 3},
    {"Db_Get_All_Elem_Defn", 3},
    {"Db_Get_Next_Elem_Defn", 2},
    {"Db_Get_All_Geo_Opt_Code_Names", 0},
    {"Db_Get_Next_Geo_Opt_Code_Names", 2},
    {"Db_Get_All_Cond_Opt_Code_Names", 0},
    {"Db_Get_Next_Cond_Opt_Code_Names", 2},
    {"Db_Get_All_Form_Opt_Code_Names", 0},
    {"Db_Get_Next_Form_Opt_Code_Names", 2},
    {"Db_Get_All_Lam_Opt_Code_Names", 0},
    {"Db_Get_Next_Lam_Opt_Code_Names", 2},
    {"Db_Get_All_Dof_Set_Names", 0},
    {"Db_Get_Next_Dof_Set_Names", 2},
    {"Db_Count_Options", 6},
    {"Db_Bulk_Get_Possible_Cond_Opts", 11},
    {"Db_Bulk_Get_Possible_Dof_Sets", 11},
    {"Db_Bulk_Get_Possible_Form_Opts", 11},
    {"Db_Bulk_Get_Possible_Geo_Opts", 11},
    {"Db_Bulk_Get_Possible_Lam_Opts", 11},
    {"Db_Bulk_Get_Possible_Matl_Dirs", 11},
    {"Db_Bulk_Get_Possible_Matl_Lins", 11},
    {"Db_Count_Region_Ids", 1},
    {"Db_Get_All_Region_Ids", 2},
    {"db_get_region_ids_and_names", 3},
    {"Db_Get_Region_Definition", 12},
    {"db_bulk_get_possible_etops", 5},
};

// These names go to both runScript and cleanScript; their types and sizes are declared in run().
const char* const kDbFepGlobals[] = {"st", "n", "m", "c", "ids", "ids2", "nm", "cnt", "a", "b", "d", "e", "f", "g"};

class DbFepBlt : public femtest::FemSession {
 protected:
  // The catalogue needs the open session, and registration needs the initialised script machine.
  // Registration outlives a single test, so one lookup decides whether the whole set still has to
  // be registered.
  void SetUp() override {
    femtest::FemSession::SetUp();
    catalogtest::insertOptionCatalogue();
    SmInit();
    if (!SmBltFind("Db_Count_Options")) DbFepBltRegister();
    clean();
  }
  // Script globals are cleaned while the session is still open, the reverse of the set-up order.
  void TearDown() override {
    clean();
    femtest::FemSession::TearDown();
  }
  static void clean() { bindingtest::cleanScript(kDbFepGlobals); }
  // Returns the line written by the script. The sizes matter to the cases: ids2 holds exactly the
  // two region ids, and nm has the 32 characters that the names array of
  // db_get_region_ids_and_names must have as well.
  static std::string run(const std::string& text) {
    return bindingtest::runScript(kDbFepGlobals,
                                  "INTEGER st, n, m, c, ids(4), ids2(2), cnt(4), codes(8), a, b, d, e, f, g\n"
                                  "STRING nm[32]\n",
                                  text);
  }
};

}  // namespace

TEST_F(DbFepBlt, EveryBuiltinIsRegisteredAndChecksItsArguments) {
  for (const DbFepBuiltin& b : kDbFepBuiltins) {
    ASSERT_NE(SmBltFind(b.name), nullptr) << b.name;
    std::string args;
    // The loop runs to argc inclusive, giving one argument too many: argc 2 yields "1, 1, 1" and
    // argc 0 yields "1".
    for (int k = 0; k <= b.argc; ++k) args += k ? ", 1" : "1";
    run(std::string(b.name) + "(" + args + ")");
    EXPECT_EQ(SmMsgFirstCode(), 7000018) << b.name;
    if (b.argc == 0) continue;
    // Now the count is right and only the kind of the first argument is wrong: 1.5 is a constant
    // where an output needs a variable.
    args = "1.5";
    for (int k = 1; k < b.argc; ++k) args += ", 1";
    // The name patterns also match the Db_Get_All_ forms, but those take no arguments and were
    // skipped above.
    const bool firstIsOutput = b.name == std::string("Db_Get_Next_Elem_Defn") ||
                               std::string(b.name).find("_Code_Names") != std::string::npos ||
                               std::string(b.name).find("_Dof_Set_Names") != std::string::npos ||
                               b.name == std::string("Db_Count_Options") ||
                               b.name == std::string("Db_Count_Region_Ids");
    if (!firstIsOutput) continue;  // a real is accepted for i
    run(std::string(b.name) + "(" + args + ")");
    EXPECT_EQ(SmMsgFirstCode(), 7000019) << b.name;
  }
}

TEST_F(DbFepBlt, CatalogueBuiltinsGiveTheirResults) {
  // Region 3 is created before region 1, so the expected "1 3" and "beams plates" show that
  // regions are listed by id.
  ASSERT_EQ(DbCreatePhysPropRegion(3, "plates", 20, 1, 37, 1, 1, 6), 0);
  ASSERT_EQ(DbCreatePhysPropRegion(1, "beams", 51, 2, 35, 17, 3, 15), 0);
  // The cases run in order on one database, so condense option 40 from the first stays for the
  // rest. A limit of 0 leaves ids(1) at 9. A names array with one element still gets both ids but
  // only the first name. The 77 in g shows that Db_Get_Region_Definition leaves that argument
  // untouched.
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"write(Db_Create_Condense_Opt(40, \"Lumped\"), Db_Create_Condense_Opt(40, \"Again\"))", "0 13000004"},
      {"st = Db_Get_All_Cond_Opt_Code_Names()\nst = Db_Get_Next_Cond_Opt_Code_Names(nm, n)\n"
       "st = Db_Get_Next_Cond_Opt_Code_Names(nm, m)\nwrite(n, m)",
       "35 37"},
      {"write(Db_Count_Options(a, b, c, d, e, f), a, b, c, d, e)", "0 2 3 2 2 2"},
      {"write(Db_Count_Region_Ids(n), n)", "0 2"},
      {"write(Db_Get_All_Region_Ids(4, ids), ids)", "0 1 3 0 0"},
      {"ids(1) = 9\nwrite(Db_Get_All_Region_Ids(0, ids), ids(1))", "0 9"},
      {"STRING names[32](2)\nwrite(db_get_region_ids_and_names(2, ids2, names), ids2, names)", "0 1 3 beams plates"},
      {"STRING one[32](1)\nwrite(db_get_region_ids_and_names(2, ids2, one), ids2, one)", "0 1 3 beams"},
      {"write(Db_Get_Region_Definition(3, nm, a, b, c, d, e, f, g, n, m, st), nm, a, b, c, d, e, f)",
       "0 plates 20 6 37 1 1 1"},
      {"g = 77\nst = Db_Get_Region_Definition(3, nm, a, b, c, d, e, f, g, n, m, st)\nwrite(g)", "77"},
      {"write(Db_Get_Region_Definition(99, nm, a, b, c, d, e, f, g, n, m, st))", "13000119"},
      {"write(db_get_selected_prop_set(1, 32, 1, 37, 1, 1, 4, 6, n))", "13000128"},
      {"write(Db_Bulk_Get_Possible_Cond_Opts(20, 1, 32, 0, 0, 0, 0, 0, 0, n, codes), n)", "0 0"},
      {"write(Db_Bulk_Get_Possible_Cond_Opts(20, 1, 0, 0, 0, 0, 0, 0, 0, n, codes))", "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.text), c.line) << c.text;
    // Database errors such as 13000119 are returned as the result and raise no message, so the
    // code must be 0 for those cases too.
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text;
  }
  // Strings of 31 characters are one too short. The message names the required length 32 and the
  // argument position 3.
  run("STRING short[31](2)\nst = db_get_region_ids_and_names(2, ids2, short)");
  EXPECT_EQ(SmMsgFirstCode(), 7000116);
  EXPECT_NE(std::string(SmMsgFirstText()).find("32 , 3"), std::string::npos) << SmMsgFirstText();
  // An empty names array: the ids are filled and no name is written.
  EXPECT_EQ(run("STRING none[32](VIRTUAL)\nwrite(db_get_region_ids_and_names(2, ids2, none), ids2)"), "0 1 3");
}

// The id-space entries: elements, connectors and (when they share it) MPCs.
TEST_F(DbFepBlt, ElementIdSpace) {
  int id = -1;
  // With no elements the answer is 0 with status 0, not an error; the starting -1 proves the
  // write.
  EXPECT_EQ(DbGetMinElemId(&id), 0);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(DB_GET_MAX_ENTITY_ID(&id), 0);
  EXPECT_EQ(id, 0);
  ASSERT_EQ(femtest::makeGridNodes(), 0);
  // Ids are again given high before low, so the minimum 40 cannot be just the first one created.
  int ids[2] = {120, 40}, dup = 0;
  const int topo[2] = {4, 4}, zero[2] = {0, 0}, conn[8] = {1, 2, 5, 4, 2, 3, 6, 5};
  ASSERT_EQ(DbFCreateElems(2, 4, topo, zero, zero, conn, 0, ids, &dup), 0);
  EXPECT_EQ(DbGetMinElemId(&id), 0);
  EXPECT_EQ(id, 40);
  EXPECT_EQ(DB_GET_MAX_ENTITY_ID(&id), 0);
  EXPECT_EQ(id, 120);
  int a = 1, b = 2, c = 3, d = 4, e = 5, f = 6;
  // The entry returns a nonzero status and must leave its arguments alone.
  EXPECT_NE(DbEpBindingNoOp(&a, &b, &c, &d, &e, &f), 0);
  EXPECT_EQ(a + b + c + d + e + f, 21);
  // The sum alone would miss a swap: exchanging a and f keeps 21 but would give 61 here.
  EXPECT_EQ(a * 10 + f, 16);
}
