// A whole analysis model made by a script and written by the forward
// translation: a deck of a 2 x 1 plate with nodes and elements only is read
// into a new database; a script run by the interpreter creates, through the
// bindings alone, an isotropic material with its values, a shell property
// region of that material holding the elements, a displacement and a force
// on application regions of nodes, a load case holding both and a job whose
// parameter set names the load case; the translation of that job writes the
// material, the element properties, the fixed nodes and the nodal forces.
#include <sys/stat.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bindings/db/dbfepblt.h"
#include "bindings/db/dbflbcblt.h"
#include "bindings/db/dbflcblt.h"
#include "bindings/db/dbfmpblt.h"
#include "bindings/db/dbfppblt.h"
#include "sm/interface/smblt.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"
#include "tests/e2e/plate_deck.h"
#include "tests/sm/smtestrun.h"

#ifdef KDBINIT_EXE
namespace {

class E2EScriptModel : public dbtest::SessionTest {};

std::string e2eScriptModelRun(const std::string& text) {
  std::string all;
  for (const std::string& line : smtest::Run(text)) all += (all.empty() ? "" : " ") + line;
  return all;
}

}  // namespace

TEST_F(E2EScriptModel, AModelMadeByAScriptIsWritten) {
  const PlateDeck plate{2, 1};
  const std::string dir = e2eTmp() + "/e2e_scriptmodel";
  std::string why;
  const std::string db = e2eReadPlateIntoNewDatabase(plate, "e2e_scriptmodel", "model", &why, false);
  ASSERT_FALSE(db.empty()) << why;

  ASSERT_EQ(open(db), 0);
  SmInit();
  if (!SmBltFind("db_create_material")) DbFmpBltRegister();
  if (!SmBltFind("db_create_phys_prop_region")) DbFepBltRegister();
  if (!SmBltFind("db_get_max_physical_property")) DbFppBltRegister();
  if (!SmBltFind("db_create_lbc_new")) DbFlbcBltRegister();
  if (!SmBltFind("db_create_load_case")) DbFlcBltRegister();

  // The material: isotropic, linear elastic (model 1), with Young's modulus
  // (2), Poisson's ratio (5), density (16) and damping (24).
  const std::string material =
      "INTEGER st, mat, words(4) = 2, 5, 16, 24, nofields(4) = 0, 0, 0, 0, models(1) = 1, magic(5) = 44, 0, 0, 0, 0\n"
      "INTEGER n, active, backmagic(5)\n"
      "REAL values(4) = 2.0E11, 0.25, 7800.0, 0.02\n"
      "st = db_create_material(\"ScriptSteel\", \"made by a script\", 1, 1, 1, 0, mat)\n"
      "write(st, db_create_matl_prop_value(mat, words, nofields, values, 4), "
      "db_create_matl_const_model(mat, models, 1), db_cr_const_models_specified(mat, 1, magic, 1))\n"
      "write(db_get_matl_prop_value_count(mat, n), n, db_get_material_id_from_name(\"ScriptSteel\", st), st == mat)\n"
      "write(db_get_active_flag(mat, 1, backmagic, active), active, backmagic(1))\n";
  EXPECT_EQ(e2eScriptModelRun(material), "0 0 0 0 0 4 0 TRUE 0 1 44");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();

  // The property region: a thin shell (element type 51, options 25, 35, 1,
  // 1, 20) of thickness 0.015 (1080), five integration points (1071) and the
  // material (13), holding both elements.
  const std::string property =
      "INTEGER region, nprops, pmat, ptype, pint, pcid, pnode, pfield\n"
      "REAL thick(3) = 0.015, 0, 0, none(3) = 0, 0, 0, got(3)\n"
      "STRING ptext[32]\n"
      "st = db_get_max_physical_property(region)\n"
      "region = region + 1\n"
      "write(st, db_create_phys_prop_region(region, \"ScriptShell\", 51, 25, 35, 1, 1, 20), "
      "db_create_phys_prop_value(region, 1080, 0, 1, 0, thick, \"\", 0, 0, 0), "
      "db_create_phys_prop_value(region, 1071, 0, 1, 5, none, \"\", 0, 0, 0), "
      "db_create_phys_prop_value(region, 13, mat, 5, 0, none, \"\", 0, 0, 0), "
      "db_associate_element_to_region(1, region), db_associate_element_to_region(2, region))\n"
      "write(db_count_props(region, nprops), nprops)\n"
      "write(db_get_prop_value(region, 13, pmat, ptype, pint, got, ptext, pcid, pnode, pfield), pmat == mat, ptype)\n"
      "write(db_get_prop_value(region, 1080, pmat, ptype, pint, got, ptext, pcid, pnode, pfield), got(1))\n";
  EXPECT_EQ(e2eScriptModelRun(property), "0 0 0 0 0 0 0 0 3 0 TRUE 5 0 0.015");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();

  // Nodes 1 and 4 (the edge x = 0) fixed, nodes 3 and 6 (x = 0.2) pushed
  // along y; each LBC holds two vector variables, its application region
  // and one FE region per node.
  const std::string lbcs =
      "INTEGER fix, push, dims(3) = 0, 0, 0, nos(3) = 0, 0, 0, onreg(3) = 1, 0, 0\n"
      "INTEGER kinds(2) = 123, 123, subs(2) = 0, 0, fixed(2) = 1, 4, pushed(2) = 3, 6, onregion(2) = 1, 1\n"
      "INTEGER norows(2) = 0, 0, unused(1) = 0, ids(2), counts(2)\n"
      "REAL zero(3) = 0, 0, 0, along(3) = 0, 75, 0, noreal(1) = 0\n"
      "st = db_create_lbc_new(\"FixEdge\", 1, 6, dims, 0, -1, 1.0, nos, 0, 0, 0, 0, fix)\n"
      "write(st, db_create_lbc_input_data(fix, 1, 3, 1, 0, 0, 0, \"\", zero, nos, nos, onreg, 0), "
      "db_create_lbc_input_data(fix, 2, 3, 1, 0, 0, 0, \"\", zero, nos, nos, onreg, 0), "
      "db_create_bulk_lbc_app_region_n(fix, 1, 2, kinds, fixed, subs, subs), "
      "db_create_lbc_fem_data(fix, 2, kinds, fixed, subs, subs, onregion, norows, unused, unused, unused, unused, "
      "unused, noreal, unused), db_lbc_set_evaluated(fix, TRUE))\n"
      "st = db_create_lbc_new(\"PushEdge\", 1, 7, dims, 0, -1, 1.0, nos, 0, 0, 0, 0, push)\n"
      "write(st, db_create_lbc_input_data(push, 1, 3, 1, 0, 0, 0, \"\", along, nos, nos, onreg, 0), "
      "db_create_lbc_input_data(push, 2, 3, 1, 0, 0, 0, \"\", zero, nos, nos, onreg, 0), "
      "db_create_bulk_lbc_app_region_n(push, 1, 2, kinds, pushed, subs, subs), "
      "db_create_lbc_fem_data(push, 2, kinds, pushed, subs, subs, onregion, norows, unused, unused, unused, unused, "
      "unused, noreal, unused), db_lbc_set_evaluated(push, TRUE))\n"
      "write(db_count_lbc_appl_region_entity(push, ids, counts), ids(1), counts(1), ids(2), counts(2))\n";
  EXPECT_EQ(e2eScriptModelRun(lbcs), "0 0 0 0 0 0 0 0 0 0 0 0 0 1 2 0 0");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();

  // The load case holding both, and a job that translates it.
  const std::string job =
      "INTEGER lc, jobid, pset, nlbc, both(2), prios(2) = 0, 0, lcs(1)\n"
      "both(1) = fix\n"
      "both(2) = push\n"
      "st = db_create_load_case(\"ScriptCase\", 0, \"made by a script\", 2, both, \"\", 0.0, prios, lc)\n"
      "lcs(1) = lc\n"
      "write(st, db_count_lbc_by_load_case(\"ScriptCase\", nlbc), nlbc)\n"
      "st = db_create_job_name_for_a_code(32, \"scriptmodel\", \"job made by a script\", 0, jobid, pset)\n"
      "write(st, db_create_param_set_entry(pset, \"SUPERELEMENT\", 4, 0.0, \"ScriptModelT1.FEM\", 0), "
      "db_create_param_set_entry(pset, \"NUM_LOAD_COMBINATIONS\", 1, 0.0, \"\", 1), "
      "db_create_param_set_entry(pset, \"NUM_LOAD_FACTORS_1\", 1, 0.0, \"\", 1), "
      "db_create_param_set_entry(pset, \"LOAD_FACTOR_1_1\", 4, 0.0, \"1.0 ScriptCase\", 0), "
      "db_create_job_name_list(jobid, 1, lcs))\n";
  EXPECT_EQ(e2eScriptModelRun(job), "0 0 2 0 0 0 0 0 0");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  smtest::Clean({"st",        "mat",    "words",  "nofields", "models", "magic", "n",      "active",
                 "backmagic", "values", "region", "nprops",   "pmat",   "ptype", "pint",   "pcid",
                 "pnode",     "pfield", "thick",  "none",     "got",    "ptext", "fix",    "push",
                 "dims",      "nos",    "onreg",  "kinds",    "subs",   "fixed", "pushed", "onregion",
                 "norows",    "unused", "ids",    "counts",   "zero",   "along", "noreal", "lc",
                 "jobid",     "pset",   "nlbc",   "both",     "prios",  "lcs"});
  DbCloseDatabase();

  RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "scriptmodel"});
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  const std::string text = e2eSlurp(dir + "/ScriptModelT1.FEM");
  const std::vector<E2ECard> out = e2eCards(text);
  ASSERT_FALSE(out.empty()) << fwd.out;
  const std::string log = e2eSlurp(dir + "/ScriptModelT1.FEM.mlg");
  EXPECT_NE(log.find(" .... reading load case [ScriptCase]"), std::string::npos) << log;

  // The material card with the script's values, and its name.
  std::vector<const E2ECard*> materials, thicknesses, references;
  std::map<int, int> idOfNumber;
  for (const E2ECard& c : out) {
    if (c.keyword == "MISOSEL") materials.push_back(&c);
    if (c.keyword == "GELTH") thicknesses.push_back(&c);
    if (c.keyword == "GELREF1") references.push_back(&c);
    if (c.keyword == "GNODE") idOfNumber[int(c.values[1])] = int(c.values[0]);
  }
  ASSERT_EQ(materials.size(), 1u) << text;
  const std::vector<double>& m = materials[0]->values;
  ASSERT_EQ(m.size(), 6u) << text;
  EXPECT_NEAR(m[1], 2.0e11, 2.0e11 * 1e-6);
  EXPECT_NEAR(m[2], 0.25, 1e-6);
  EXPECT_NEAR(m[3], 7800.0, 1e-3);
  EXPECT_NEAR(m[5], 0.02, 1e-7);
  EXPECT_NE(text.find("\n        ScriptSteel\nMISOSEL"), std::string::npos) << text;

  // The shell thickness card, and each element referring to the material
  // and to that thickness.
  ASSERT_EQ(thicknesses.size(), 1u) << text;
  EXPECT_NE(text.find("\n        ScriptShell\nGELTH"), std::string::npos) << text;
  const std::vector<double>& t = thicknesses[0]->values;
  ASSERT_GE(t.size(), 3u);
  EXPECT_NEAR(t[1], 0.015, 1e-7);
  EXPECT_EQ(t[2], 5.0);
  std::set<int> referenced;
  for (const E2ECard* r : references) {
    ASSERT_GE(r->values.size(), 9u) << text;
    referenced.insert(int(r->values[0]));
    EXPECT_EQ(r->values[1], m[0]) << text;
    EXPECT_EQ(r->values[8], t[0]) << text;
  }
  EXPECT_EQ(referenced, (std::set<int>{1, 2})) << text;

  // The fixed nodes and the nodal forces.
  std::set<int> fixedIds;
  std::map<int, std::vector<double>> force;
  for (const E2ECard& c : out) {
    if (c.keyword == "BNBCD") {
      ASSERT_EQ(c.values.size(), 8u) << text;
      // Six degrees of freedom, each one fixed.
      EXPECT_EQ(std::vector<double>(c.values.begin() + 1, c.values.end()), (std::vector<double>{6, 1, 1, 1, 1, 1, 1}))
          << text;
      fixedIds.insert(idOfNumber[int(c.values[0])]);
    }
    if (c.keyword == "BNLOAD") {
      ASSERT_GE(c.values.size(), 9u) << text;
      EXPECT_EQ(c.values[0], 1.0) << text;
      force[idOfNumber[int(c.values[4])]] = {c.values[6], c.values[7], c.values[8]};
    }
  }
  EXPECT_EQ(fixedIds, (std::set<int>{1, 4})) << text;
  const std::vector<double> pushed = {0.0, 75.0, 0.0};
  EXPECT_EQ(force, (std::map<int, std::vector<double>>{{3, pushed}, {6, pushed}})) << text;
}
#endif
