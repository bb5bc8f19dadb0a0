// Region-content, selection, analysis-element and beam-section built-ins of
// the element-property table through scripts.
#include "bindings/db/dbfepbltregions.h"

#include <gtest/gtest.h>

#include <string>

#include "bindings/db/dbfepblt.h"
#include "db/fa/pp/physpropregion.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/util/catalogtest.h"
#include "tests/bindings/db/bindingtest.h"
#include "tests/sm/smtestrun.h"

namespace {

// Checks the region, selection, analysis-element and beam-section built-ins through scripts. The
// table gives a name, an argument count and the place of the first scalar output, and a shared
// helper turns it into calls with wrong counts and kinds. The other tests run short scripts and
// compare the written line or the message code. The fixture prepares the session, catalogue and
// registration, and run() supplies the common declarations. Cases within a test share one
// database, so later ones can rely on what earlier ones stored.
struct DbFepRegionBuiltin {
  const char* name;
  int argc;
  int firstOutput;  // index of the first scalar output argument, -1 for none
};
// firstOutput counts from 0, so the 10 of db_bulk_get_selected_etops is the eleventh of its 12
// arguments. Entries whose outputs are arrays only, such as db_get_anl_elm_summary, carry -1.
const DbFepRegionBuiltin kDbFepRegionBuiltins[] = {
    {"db_get_elem_dimens", 2, 1},
    {"db_get_elem_top_name", 2, 1},
    {"db_get_material_name_from_id", 2, 1},
    {"db_count_geo_in_region", 2, 1},
    {"db_get_geo_in_region", 5, -1},
    {"db_count_elements_in_region_exp", 2, 1},
    {"db_get_elements_in_region_exp", 3, -1},
    {"db_bulk_get_selected_etops", 12, 10},
    {"db_bulk_get_selected_etops_mat", 10, 8},
    {"db_get_etop_for_a_code", 4, -1},
    {"db_count_etop_for_a_code", 3, 2},
    {"db_create_selected_etype", 11, -1},
    {"db_create_selected_etype_wc", 12, -1},
    {"db_get_elem_config_ntl", 11, 10},
    {"db_create_selected_prop_set", 9, -1},
    {"db_bulk_get_possible_geo_opts1", 5, 3},
    {"db_bulk_get_possible_cond_opts1", 5, 3},
    {"db_bulk_get_possible_cond_opts2", 6, 4},
    {"db_bulk_get_possible_lam_opts1", 5, 3},
    {"db_bulk_get_possible_lam_opts2", 7, 5},
    {"db_bulk_get_possible_form_opts1", 5, 3},
    {"db_bulk_get_possible_form_opts2", 8, 6},
    {"db_bulk_get_possible_dof_sets1", 5, 3},
    {"db_bulk_get_possible_dof_sets2", 9, 7},
    {"db_create_analysis_elements", 5, -1},
    {"db_create_anl_elm_summary", 3, -1},
    {"db_delete_analysis_elements", 4, -1},
    {"db_delete_anl_elm_summary", 2, -1},
    {"db_get_analysis_elements", 6, 3},
    {"db_get_anl_elm_summary", 3, -1},
    {"db_get_beam_section_id", 2, 1},
    {"db_get_beam_section_name", 2, 1},
    {"db_get_beam_section", 5, 1},
    {"db_get_all_beam_section_ids", 0, -1},
    {"db_get_next_beam_section_id", 1, 0},
    {"db_delete_beam_section", 1, -1},
    {"db_dump_beam_sections", 0, -1},
    {"db_get_prop_defn_id_for_region", 2, 1},
    {"db_get_lam_opt_for_region", 2, 1},
    {"db_count_regions_by_attribute", 3, 2},
    {"db_get_phys_prop_region", 8, 1},
    {"dump_selected_element_type", 0, -1},
    {"db_get_all_regions_by_elem_type", 1, -1},
    {"db_get_next_region_by_elem_type", 2, 0},
    {"db_bulk_find_etop_for_region", 3, 1},
};

// names is listed although run() does not declare it: the cases declare it themselves, with
// different sizes.
const char* const kDbFepRegionGlobals[] = {"st", "n", "m", "a", "b", "c", "d", "e", "f", "ids", "nm", "s4", "names"};

class DbFepRegionBlt : public femtest::FemSession {
 protected:
  // The last name in the table is used as the probe; if it is already known, registration is
  // skipped. Cleaning comes last, once the script machine is initialised.
  void SetUp() override {
    femtest::FemSession::SetUp();
    catalogtest::insertOptionCatalogue();
    SmInit();
    if (!SmBltFind("db_bulk_find_etop_for_region")) DbFepBltRegister();
    clean();
  }
  void TearDown() override {
    clean();
    femtest::FemSession::TearDown();
  }
  static void clean() { bindingtest::cleanScript(kDbFepRegionGlobals); }
  // s4 holds only four characters, which lets a case show how a longer region name is cut.
  static std::string run(const std::string& text) {
    return bindingtest::runScript(kDbFepRegionGlobals,
                                  "INTEGER st, n, m, a, b, c, d, e, f, ids(4)\nSTRING nm[32], s4[4]\n", text);
  }
};

}  // namespace

TEST_F(DbFepRegionBlt, EveryBuiltinIsRegisteredAndChecksItsArguments) {
  bindingtest::checkArgumentCountsAndKinds(kDbFepRegionBuiltins, run);
}

TEST_F(DbFepRegionBlt, ArrayChecksComeBeforeTheCall) {
  // Too short an array gives 7000005 whether it holds integers or strings, so its size is checked
  // before its kind. A plain number in place of the counts array gives 7000075, and one in place
  // of the names array 7000019.
  const struct {
    const char* text;
    int code;
  } cases[] = {
      {"INTEGER three(3)\nst = db_create_anl_elm_summary(32, 1, three)", 7000005},
      {"STRING three[8](3)\nst = db_create_anl_elm_summary(32, 1, three)", 7000005},
      {"INTEGER three(3)\nst = db_get_anl_elm_summary(32, 1, three)", 7000005},
      {"st = db_create_anl_elm_summary(32, 1, 4)", 7000075},
      {"st = dump_selected_element_type(1)", 7000018},
      {"INTEGER t(1)\nst = db_create_analysis_elements(32, 1, 1, t, 5)", 7000019},
  };
  for (const auto& c : cases) {
    run(c.text);
    EXPECT_EQ(SmMsgFirstCode(), c.code) << c.text;
  }
  // Nothing was stored by the refused summary.
  EXPECT_EQ(run("INTEGER four(4)\nwrite(db_get_anl_elm_summary(32, 1, four))"), "13000006");
}

TEST_F(DbFepRegionBlt, AnalysisElementsAndRegionWalks) {
  // The last code given here comes back second: region 4 is created with 51 2 35 17 3 15 and read
  // as 51 15 35 2 17 3.
  ASSERT_EQ(DbCreatePhysPropRegion(3, "plates-long", 20, 1, 37, 1, 1, 6), 0);
  ASSERT_EQ(DbCreatePhysPropRegion(4, "beams", 51, 2, 35, 17, 3, 15), 0);
  // Order matters here. The first case stores types 20 and 51 without names, and the next reads
  // them back as ElementType20 and ElementType51. With room for one name of 7 characters, n is
  // still 2 and the name is cut to "Element". The summary is created, read and deleted in turn.
  // The walk over regions of type 20 is opened in one script and finished in the next, so its
  // cursor outlives a script: region 3 first, then 13000117 and 13000085.
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"STRING none[8](VIRTUAL)\nwrite(db_create_analysis_elements(32, 1, 2, [20, 51], none))", "0"},
      {"STRING names[32](2)\nwrite(db_get_analysis_elements(32, 1, 2, n, ids, names), n, ids(1), ids(2), names)",
       "0 2 20 51 ElementType20 ElementType51"},
      {"STRING names[7](1)\nwrite(db_get_analysis_elements(32, 1, 2, n, ids, names), n, names)", "0 2 Element"},
      {"write(db_create_anl_elm_summary(32, 1, [1, 2, 3, 4]))", "0"},
      {"write(db_get_anl_elm_summary(32, 1, ids), ids)", "0 1 2 3 4"},
      {"write(db_delete_anl_elm_summary(32, 1), db_get_anl_elm_summary(32, 1, ids))", "0 13000006"},
      {"write(db_get_phys_prop_region(4, nm, a, b, c, d, e, f), nm, a, b, c, d, e, f)", "0 beams 51 15 35 2 17 3"},
      {"write(db_get_prop_defn_id_for_region(4, n), n, db_get_lam_opt_for_region(3, m), m)", "0 51 0 1"},
      {"write(db_count_regions_by_attribute(9, 20, n))", "13000261"},
      {"st = db_get_all_regions_by_elem_type(20)\nwrite(db_get_next_region_by_elem_type(n, s4), n, s4)", "0 3 plat"},
      {"write(db_get_next_region_by_elem_type(n, nm), db_get_next_region_by_elem_type(n, nm))", "13000117 13000085"},
      {"write(db_get_elem_dimens(4, n), n, db_get_elem_top_name(4, nm), nm)", "0 2 0 QUAD4"},
      {"write(db_bulk_find_etop_for_region(0, n, ids))", "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.text), c.line) << c.text;
  }
  // The empty names array warns and the call still goes ahead.
  SmMsgSetWarnings(1);
  // Type 51 was already stored for this pair by the first case, and storing it again still gives
  // 0.
  const std::string line = run("STRING none[8](VIRTUAL)\nwrite(db_create_analysis_elements(32, 1, 1, [51], none))");
  // Warnings are switched off again before the checks, so the setting does not carry over to later
  // scripts.
  SmMsgSetWarnings(0);
  // The last code is read, as this is a warning raised by a call that goes on to succeed.
  EXPECT_EQ(SmMsgLastCode(), 7000008);
  EXPECT_EQ(line, "0");
}
