// Material-model built-ins through scripts.
#include "bindings/db/dbfmpblt.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "db/fa/mp/dbmaterial.h"
#include "db/fa/mp/dbmatldefn.h"
#include "db/fa/mp/dbmatlprop.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/util/catalogtest.h"
#include "tests/bindings/db/bindingtest.h"
#include "tests/sm/smtestrun.h"

namespace {

// Rows read by checkArgumentCountsAndKinds(). Argument indexes count from 0: in
// db_get_next_const_model(32, n, nm) the variable n has index 1, so its row is {3, 1}. A built-in
// that fills just an array, such as db_get_matl_const_model, has -1, since the index is meant for
// scalar outputs.
struct DbFmpBuiltin {
  const char* name;
  int argc;
  int firstOutput;  // index of the first scalar output argument, -1 for none
};
// These 31 rows are joined with the 46 of kDbFmpMaterialBuiltins in the first test. A row added to
// or dropped from either table must be matched in the total of 77 asserted there.
const DbFmpBuiltin kDbFmpModelBuiltins[] = {
    {"db_get_all_const_model", 1, -1},
    {"db_get_next_const_model", 3, 1},
    {"db_get_all_magic_alias", 1, -1},
    {"db_get_next_magic_alias", 3, 1},
    {"db_get_all_material_alias", 1, -1},
    {"db_get_next_material_alias", 3, 1},
    {"db_get_const_model_by_name", 4, 2},
    {"db_get_material_id_from_name", 2, 1},
    {"db_create_matl_const_model", 3, -1},
    {"db_get_matl_const_model_count", 2, 1},
    {"db_get_matl_const_model", 2, -1},
    {"db_get_all_material_names", 0, -1},
    {"db_create_mtl_magics_defn", 4, -1},
    {"db_get_mtl_magics_defn", 4, 3},
    {"db_create_mtl_magics_options", 3, -1},
    {"db_get_mtl_magics_options", 3, 2},
    {"db_get_mtl_magics_opt_by_name", 3, 2},
    {"db_create_mtl_allowable_magics", 5, -1},
    {"db_get_mtl_allowable_magic_cnt", 4, 3},
    {"db_get_mtl_allowable_magics", 4, -1},
    {"db_get_mtl_prop_id_count", 1, 0},
    {"db_get_mtl_prop_ids", 1, -1},
    {"db_create_valid_mtl_categories", 4, -1},
    {"db_get_valid_mtl_category_cnt", 3, 2},
    {"db_get_valid_mtl_categories", 3, -1},
    {"db_create_valid_const_models", 5, -1},
    {"db_get_valid_const_models_count", 4, 3},
    {"db_get_valid_const_models", 4, -1},
    {"db_create_mtl_magics", 6, -1},
    {"db_get_mtl_magics_count", 5, 4},
    {"db_get_mtl_magics", 5, -1},
};

// The index can pass over a text output: db_get_material(1, s8, n, ...) writes s8 at index 1, yet
// its row gives index 2, the integer n.
const DbFmpBuiltin kDbFmpMaterialBuiltins[] = {
    {"db_get_next_material_name", 6, 0},
    {"db_count_materials", 1, 0},
    {"db_modify_material", 6, -1},
    {"db_modify_material_name", 2, -1},
    {"db_create_material", 7, 6},
    {"db_get_material", 8, 2},
    {"db_create_matl_prop_defn", 2, -1},
    {"db_get_matl_prop_defn", 2, 1},
    {"db_create_constitutive_model", 4, -1},
    {"db_get_constitutive_model", 4, 2},
    {"db_create_matl_category", 4, -1},
    {"db_get_matl_category", 4, 2},
    {"db_create_matl_prop_alias", 7, -1},
    {"db_get_matl_prop_alias", 7, 5},
    {"db_create_allowable_matl_prop", 7, -1},
    {"db_get_allowable_matl_prop_cnt", 6, -1},
    {"db_get_allowable_matl_prop", 6, -1},
    {"db_get_all_allow_matl_prop_cnt", 5, 4},
    {"db_get_all_allowable_matl_prop", 5, -1},
    {"db_modify_matl_prop_value", 5, -1},
    {"db_create_matl_prop_value", 5, -1},
    {"db_get_matl_prop_value_count", 2, 1},
    {"db_get_matl_prop_value", 4, -1},
    {"db_cr_const_models_specified", 4, -1},
    {"db_mo_const_models_specified", 4, -1},
    {"db_get_active_flag", 4, -1},
    {"db_get_comp_sfc", 9, 1},
    {"db_get_comp_hal", 10, 1},
    {"db_delete_matl_const_model", 2, -1},
    {"db_delete_material_property", 2, -1},
    {"db_get_comp_lam_ids_by_id", 10, 2},
    {"db_get_comp_lam_ids_by_id_2", 11, 2},
    {"db_set_comp_lam", 8, -1},
    {"db_set_comp_lam_by_id", 8, -1},
    {"db_set_comp_lam_by_id_2", 9, -1},
    {"db_get_layers", 5, -1},
    {"db_get_layers_ByGPlyId", 5, -1},
    {"db_get_matl_propval_by_propword", 3, 2},
    {"db_get_matl_propval_by_word", 4, 2},
    {"db_count_all_lam_plies", 2, 1},
    {"db_count_all_mix_components", 2, 1},
    {"db_get_material_desc", 2, 1},
    {"db_get_matl_prop_value2", 9, 7},
    {"db_get_matl_prop_id_from_name", 2, 1},
    {"db_get_lam_lyr_orient_lyrid", 3, 2},
    {"db_get_lam_lyr_orient_gplyid", 3, 2},
};

// Holds the names that run() declares in front of each script. A variable added to that
// declaration text belongs here too, because cleanScript() and runScript() are told about the
// script's globals through this list.
const char* const kDbFmpGlobals[] = {"st", "n", "m", "ids", "nm", "x", "b", "th", "or", "plies", "mats", "s8"};

class DbFmpBlt : public femtest::FemSession {
 protected:
  // The session comes up first, then the option catalogue and the script interpreter; registration
  // follows SmInit(). TearDown() goes the other way and clears the script globals while the
  // session still exists.
  void SetUp() override {
    femtest::FemSession::SetUp();
    catalogtest::insertOptionCatalogue();
    SmInit();
    // One name stands for the whole set: if it is found, an earlier test has already registered
    // the built-ins and they are not registered a second time.
    if (!SmBltFind("db_get_all_const_model")) DbFmpBltRegister();
    clean();
  }
  void TearDown() override {
    clean();
    femtest::FemSession::TearDown();
  }
  static void clean() { bindingtest::cleanScript(kDbFmpGlobals); }
  // Puts the declarations before the script text and returns what the script wrote as one string,
  // which the tests compare whole. The array sizes bound the cases: th(3), or(3) and mats(3) hold
  // a laminate of at most three layers.
  static std::string run(const std::string& text) {
    return bindingtest::runScript(kDbFmpGlobals,
                                  "INTEGER st, n, m, ids(6), mats(3), plies(3)\nSTRING nm[32], s8[8]\n"
                                  "REAL x, th(3), or(3)\nLOGICAL b\n",
                                  text);
  }
};

}  // namespace

TEST_F(DbFmpBlt, EveryBuiltinIsRegisteredAndChecksItsArguments) {
  std::vector<DbFmpBuiltin> all(std::begin(kDbFmpModelBuiltins), std::end(kDbFmpModelBuiltins));
  all.insert(all.end(), std::begin(kDbFmpMaterialBuiltins), std::end(kDbFmpMaterialBuiltins));
  // 31 + 46 = 77, so a row lost from either table stops the test before the check runs on an
  // incomplete list.
  ASSERT_EQ(all.size(), 77u);
  bindingtest::checkArgumentCountsAndKinds(all, run);
}

// The cases run in order and depend on each other, because a walk opened by one script continues
// in the next. A "next" call with no walk open gives 13000085. After db_get_all_const_model(32)
// the calls yield model 1, then model 2, then 13000117 at the end; that end closes the walk, so
// one more call gives 13000085 again.
TEST_F(DbFmpBlt, CatalogueThroughScripts) {
  ASSERT_EQ(DbCreateConstitutiveModel(32, 1, "Elastic", 1), 0);
  ASSERT_EQ(DbCreateConstitutiveModel(32, 2, "Plastic", 2), 0);
  ASSERT_EQ(DbCreateMaterialCategory(32, 1, "Isotropic", 1), 0);
  // A category under code 20 shows which code a walk follows. The walk is opened for 32 and then
  // advanced with 20, yet it returns "Isotropic"; the following advance gives 13000117 and never
  // reaches "Other".
  ASSERT_EQ(DbCreateMaterialCategory(20, 4, "Other", 1), 0);
  // Several rows write a create status followed by what can be read back. Category 99 was not
  // created, so linking it gives 13000166 and the count read afterwards is still 0. An entry count
  // of 0, as in the db_create_mtl_magics row, is accepted with status 0.
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"write(db_get_next_const_model(32, n, nm))", "13000085"},
      {"st = db_get_all_const_model(32)\nwrite(db_get_next_const_model(32, n, nm), n, nm)", "0 1 Elastic"},
      {"write(db_get_next_const_model(32, n, nm), n, db_get_next_const_model(32, n, nm), "
       "db_get_next_const_model(32, n, nm))",
       "0 2 13000117 13000085"},
      {"st = db_get_all_material_alias(32)\nwrite(db_get_next_material_alias(20, n, nm), n, nm)", "0 1 Isotropic"},
      {"write(db_get_const_model_by_name(32, \"Plastic\", n, m), n, m)", "0 2 2"},
      {"write(db_create_valid_mtl_categories(32, 1, [1], 1), db_get_valid_mtl_category_cnt(32, 1, n), n, "
       "db_get_valid_mtl_categories(32, 1, ids), ids(1))",
       "0 0 1 0 1"},
      {"write(db_create_valid_mtl_categories(32, 2, [99], 1), db_get_valid_mtl_category_cnt(32, 2, n), n)",
       "13000166 0 0"},
      {"write(db_create_valid_const_models(32, 1, 1, [1, 2], 2), db_get_valid_const_models(32, 1, 1, ids), ids(1), "
       "ids(2))",
       "0 0 1 2"},
      {"write(db_create_mtl_magics(32, 1, 1, 1, [5], 0), db_get_mtl_magics_count(32, 1, 1, 1, n))", "0 0"},
      {"write(db_get_mtl_prop_id_count(n), n)", "0 0"},
      {"write(db_get_next_material_alias(32, n, nm))", "13000117"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.text), c.line) << c.text;
}

TEST_F(DbFmpBlt, MaterialsAndTheirModels) {
  int steel = 0;
  // 31 characters is the length at which the look-up below cuts a name.
  const std::string longName(31, 'm');
  ASSERT_EQ(DbFCreateMaterial(longName.c_str(), "", 1, 1, 1, 0, &steel), 0);
  ASSERT_EQ(DbCreateConstitutiveModel(32, 1, "Elastic", 1), 0);
  // 31 + 9 = 40 characters. The look-up still finds the material, so the characters after the 31st
  // take no part in the comparison.
  const std::string forty = longName + "xxxxxxxxx";
  EXPECT_EQ(run("write(db_get_material_id_from_name(\"" + forty + "\", n), n)"), "0 " + std::to_string(steel));
  // No material 99 exists, so the link is refused with a status the script can read; no script
  // error is involved.
  EXPECT_EQ(run("write(db_create_matl_const_model(99, [1], 1))"), "13000120");
  EXPECT_EQ(run("write(db_create_matl_const_model(" + std::to_string(steel) +
                ", [1], 1), db_get_matl_const_model_count(" + std::to_string(steel) +
                ", n), n)\nINTEGER one(1)\nwrite(db_get_matl_const_model(" + std::to_string(steel) + ", one), one)"),
            "0 0 1 0 1");
  // The built-in takes no arguments. A wrong count is reported through the message list, not as a
  // return value, which is why the result of run() is ignored and the first message code is
  // checked.
  run("st = db_get_all_material_names(1)");
  EXPECT_EQ(SmMsgFirstCode(), 7000018);
}

// Two kinds of rejection: 7000005 for an array that is too short and 7000019 for an argument of
// the wrong kind. The text ends up naming the argument by its position counted from 1. In the
// first case "5 , 5" concerns the fifth argument, four, which has 4 elements; in the last, "5 , 3"
// concerns the third.
TEST_F(DbFmpBlt, MaterialArgumentChecks) {
  const struct {
    const char* text;
    int code;
    const char* where;
  } cases[] = {
      {"INTEGER four(4)\nst = db_create_allowable_matl_prop(32, 1, 1, 1, four, [1], 1)", 7000005, "5 , 5"},
      {"REAL five(5)\nst = db_cr_const_models_specified(1, 1, five, 1)", 7000019, "3"},
      {"st = db_set_comp_lam(\"lam\", 1, \"a\", [1.0], [0.0], 1, 0.0, 1)", 7000019, "8"},
      {"INTEGER four(4)\nst = db_get_active_flag(1, 1, four, n)", 7000005, "5 , 3"},
  };
  for (const auto& c : cases) {
    run(c.text);
    EXPECT_EQ(SmMsgFirstCode(), c.code) << c.text;
    EXPECT_NE(std::string(SmMsgFirstText()).find(c.where), std::string::npos) << SmMsgFirstText();
  }
}

TEST_F(DbFmpBlt, MaterialsValuesAndLaminates) {
  // Properties 2 and 5 are the ones given values below. Number 5 is also looked up as "DENSITY",
  // which shows that the name search ignores case.
  ASSERT_EQ(DbCreateMatlPropDefn(2, "Elastic Modulus"), 0);
  ASSERT_EQ(DbCreateMatlPropDefn(5, "Density"), 0);
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"write(db_create_material(\"aluminium-6061\", \"plate\", 1, 1, 1, 0, n), n)", "0 1"},
      {"write(db_create_material(\"ply\", \"\", 1, 1, 1, 0, n), db_create_material(\"lam\", \"\", 1, 1, 1, 0, m), "
       "n, m)",
       "0 0 2 3"},
      {"write(db_get_material(1, s8, n, m, st, nm, ids(1), ids(2)), s8, nm)", "0 alumini plate"},
      {"write(db_create_matl_prop_value(1, [2, 5], [0, 0], [70000.0, 2.7], 2), db_get_matl_prop_value_count(1, n), "
       "n)",
       "0 0 2"},
      {"write(db_get_matl_prop_value(1, ids, mats, th), ids(1), ids(2), th(1))", "0 2 5 70000."},
      {"write(db_get_matl_propval_by_propword(1, 9, x), x, db_get_matl_propval_by_word(1, 9, x, n), x, n)",
       "0 0. 13000168 0. 0"},
      {"write(db_get_matl_prop_id_from_name(\"DENSITY\", n), n)", "0 5"},
      {"write(db_set_comp_lam_by_id(3, 3, [2, 2, 2], [0.1, 0.2, 0.3], [0.0, 45.0, 90.0], 1, 0.0, FALSE))", "0"},
      {"write(db_get_comp_lam_ids_by_id(3, 2, nm, n, mats, th, or, m, x, b), th(1), th(2), or(2))",
       "13000093 0.1 0.2 45."},
      {"write(db_get_comp_lam_ids_by_id(3, 3, nm, n, mats, th, or, m, x, b), nm, n, mats(3), or(3))", "0 lam 3 2 90."},
      {"write(db_set_comp_lam_by_id_2(3, 2, [2, 2], [0.1, 0.2], [0.0, 45.0], 1, 0.0, TRUE, [1, 1]))", "0"},
      {"write(db_get_comp_lam_ids_by_id_2(3, 3, nm, n, mats, th, or, m, x, b, plies), n, b)", "0 2 TRUE"},
      {"write(db_set_comp_lam(\"lam\", 1, \"ply\", [0.5], [30.0], 1, 0.0, TRUE), db_count_all_lam_plies(3, n), n)",
       "0 0 1"},
      {"write(db_get_layers(\"lam\", 1, [1], th, or), th(1), or(1))", "0 0.5 30."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.text), c.line) << c.text;
    // A failing status such as 13000093 or 13000168 is handed back to the script as a value and
    // leaves no message behind.
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text;
  }
  // Material id 0: warned, -1, nothing found.
  const std::string value2 = run("write(db_get_matl_prop_value2(0, 2, 0.0, 0.0, 0.0, 0.0, 0.0, n, x), n, x)");
  EXPECT_NE(value2.find("( mat_id < 1 )"), std::string::npos) << value2;
  // The warning text comes before the written values, so the last 7 characters, the length of "-1
  // 0 0.", are compared on their own.
  EXPECT_EQ(value2.substr(value2.size() - 7), "-1 0 0.") << value2;
}
