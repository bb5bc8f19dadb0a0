// The results utilities' built-ins called by name from scripts: argument
// counts and kinds, arithmetic on result arrays against values worked by
// hand, and the queries and creation of results over a small model whose
// contents are known by construction; their by-reference entries and the
// pick-list count shim.
#include "bindings/res/resutlblt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/results/resaccess/globalvar.h"
#include "db/results/resaccess/respos.h"
#include "db/results/resload/dbsubcase.h"
#include "db/fa/lc/dblcquery.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/fem/group/currentgroup.h"
#include "db/fem/group/dbgroupmember.h"
#include "lp/eval/lphandle.h"
#include "lp/eval/lpresservice.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drsource.h"
#include "results/util/resextract.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smexec.h"
#include "tests/bindings/db/bindingtest.h"
#include "tests/sm/smtestrun.h"
#include "tests/results/DataRegister/drresultsmodel.h"
#include "utilities/sys/applist.h"

namespace {

const char* const kResGlobals[] = {"st", "n",  "m",  "k",  "c",  "lg",    "ids", "ia",  "ib",  "mn", "mx", "ra",
                                   "rb", "rc", "rv", "c2", "c3", "names", "txt", "sel", "ti",  "t2", "sh", "vt",
                                   "tg", "s4", "ic", "ja", "jb", "lo",    "hi",  "lcs", "rcs", "com"};

const char* const kDeclarations =
    "INTEGER st, n, m, k, c, ids(8), ia(VIRTUAL), ib(VIRTUAL), sel(5), mn(6), mx(12)\nLOGICAL lg\n"
    "INTEGER ic(VIRTUAL), ja(VIRTUAL), jb(VIRTUAL), lo(12), hi(12), lcs(2), rcs(2), com(3)\n"
    "REAL ra(8), rb(8), rc(8), rv(VIRTUAL), c2(2), c3(3)\n"
    "STRING txt[80], names[80](VIRTUAL), ti[80](3), t2[80](2), sh[8](3), vt[VIRTUAL], tg[32](2), s4[4]\nst = -5\n";

std::string runResScript(const std::string& text) { return bindingtest::runScript(kResGlobals, kDeclarations, text); }

struct ResBltEntry {
  const char* name;
  int argc;
  int firstOutput;
};

const ResBltEntry kResBuiltins[] = {
    {"res_utl_get_result_info", 9, -1},
    {"res_utl_clear_result", 0, -1},
    {"res_utl_list_ids", 3, 1},
    {"res_utl_cid_parser", 2, 1},
    {"res_utl_rescid_parser", 2, 1},
    {"res_utl_get_results_cids", 5, -1},
    {"res_utl_extract_nodal_results", 10, -1},
    {"res_utl_extract_nodal_results2", 15, -1},
    {"res_utl_extract_nodal_results3", 17, -1},
    {"res_utl_extract_nodal_history", 13, -1},
    {"res_utl_extract_nodal_history2", 18, -1},
    {"res_utl_extract_nodal_history3", 20, -1},
    {"res_utl_extract_elem_results", 13, -1},
    {"res_utl_extract_elem_results2", 18, -1},
    {"res_utl_extract_elem_pos_ids", 6, -1},
    {"res_utl_extract_elem_history", 16, -1},
    {"res_utl_extract_elem_history2", 21, -1},
    {"res_utl_extract_path_results", 10, -1},
    {"res_utl_create_nodal_result", 8, -1},
    {"res_utl_create_elem_result", 10, -1},
    {"res_utl_get_loadcases", 3, 0},
    {"res_utl_get_subcases", 3, 1},
    {"res_utl_get_result_ids", 6, -1},
    {"res_utl_get_result_layers", 4, -1},
    {"res_utl_get_global_vars", 2, 0},
    {"res_utl_get_gvs_for_rescases", 4, -1},
    {"res_utl_get_gvs_for_loadcase", 3, 1},
    {"res_utl_gv_minmax_for_rescases", 6, -1},
    {"res_utl_gv_minmax_for_loadcase", 5, 2},
    {"res_utl_get_global_var_for_lc", 5, 3},
    {"res_utl_get_subcases_by_gv", 8, 6},
    {"res_utl_calc_results", 4, -1},
    {"res_utl_dot_results", 4, -1},
    {"res_utl_cross_results", 4, -1},
    {"res_utl_transform_results", 6, -1},
    {"res_utl_get_result_type", 2, -1},
    {"res_utl_get_result_entities", 2, -1},
    {"res_utl_get_elem_pos_loc", 4, 3},
    {"res_utl_transform_nodal_results", 5, -1},
    {"db_count_elem_pos", 1, 0},
};

class ResUtlBlt : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    if (!SmBltFind("res_utl_clear_result")) ResUtlBltRegister();
  }
  void TearDown() override { bindingtest::cleanScript(kResGlobals); }
};

TEST_F(ResUtlBlt, EveryBuiltinIsRegisteredAndChecksItsArguments) {
  bindingtest::checkArgumentCountsAndKinds(kResBuiltins, runResScript);
  // A built-in without arguments reports the expected count 0.
  runResScript("st = res_utl_clear_result(1)");
  EXPECT_EQ(SmMsgFirstCode(), 7000018);
  // A scalar for the selection array, a text for an integer output.
  const struct {
    const char* text;
    int code;
  } bad[] = {
      {"st = res_utl_get_result_type(1, n)", 7000075},
      {"st = res_utl_get_result_type(sel, txt)", 7000019},
      {"st = res_utl_get_result_layers(sel, 1.5, ia, names)", 7000019},
      {"st = res_utl_gv_minmax_for_rescases(1, ids, \"Time\", n, 1, rb)", 7000019},
      {"st = res_utl_calc_results(ra, \"+\", ids, rc)", 7000019},
      // Fewer than three description texts; a scalar for the target names.
      {"st = res_utl_get_result_info(sel, t2, n, m, k, c, lg, mn, mx)", 7000005},
      {"st = res_utl_extract_nodal_results3(sel, \"Node 1\", \"\", \"\", \"\", \"\", \"\", \"\", 0., 1, \"g\", n, m, "
       "ia, "
       "rv, mn, mx)",
       7000075},
      {"st = res_utl_get_elem_pos_loc(1, 0, 0, n)", 7000019},
      // Two common ids where three belong; a scalar for the result cases.
      {"st = res_utl_extract_nodal_history(1, ids, ids, c3, \"Node 1\", \"\", \"\", n, m, ia, rv, ib, ib)", 7000019},
      {"st = res_utl_extract_nodal_history(1, ids, ids, [1, 2], \"Node 1\", \"\", \"\", n, m, ia, rv, ib, ib)",
       7000005},
      {"st = res_utl_extract_elem_history(1, 1, ids, ids, \"Element 1\", \"\", \"\", \"\", n, m, k, ia, ib, rv, ia, "
       "ib)",
       7000075},
      // A real where the element count goes out.
      {"st = res_utl_extract_elem_results(sel, \"Element 1\", \"\", \"\", \"\", n, m, 1.5, ia, ib, rv, mn, mx)",
       7000019},
      // The tenth path argument must be an integer array.
      {"st = res_utl_extract_path_results(sel, 1, ra, \"\", \"\", n, rv, mn, mn, rb)", 7000019},
      {"st = res_utl_extract_path_results(sel, 1, ra, \"\", \"\", n, rv, mn, mn, 1)", 7000075},
  };
  for (const auto& b : bad) {
    runResScript(b.text);
    EXPECT_EQ(SmMsgFirstCode(), b.code) << b.text;
  }
  EXPECT_EQ(SmBltFind("RES_UTL_CALC_RESULTS"), SmBltFind("res_utl_calc_results"));
  // The path built-in takes 9 or 10 arguments: outside that range the
  // count error names both bounds.
  for (const char* text : {"st = res_utl_extract_path_results(sel, 1, ra, \"\", \"\", n, rv, mn)",
                           "st = res_utl_extract_path_results(sel, 1, ra, \"\", \"\", n, rv, mn, mn, ia, ib)"}) {
    runResScript(text);
    EXPECT_EQ(SmMsgFirstCode(), 7000018) << text;
  }
}

// Element-by-element arithmetic, a one-element operand paired with every
// value of the other, and the size checks; dot and cross products and the
// component and size checks of the frame transform.
TEST_F(ResUtlBlt, ArithmeticOnResultArrays) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"write(res_utl_calc_results([1., 2., 3.], \"+\", [10.], c3), c3(1), c3(2), c3(3))", "0 11. 12. 13."},
      {"write(res_utl_calc_results([9., 16.], \"/\", [2., 8.], c2), c2(1), c2(2))", "0 4.5 2."},
      {"write(res_utl_calc_results([30.], \"sind\", [0.], c2), c2(1))", "0 0.5"},
      // Sizes 2 and 3: neither is 1.
      {"write(res_utl_calc_results([1., 2.], \"+\", [1., 2., 3.], c3))", "4500001"},
      // A result smaller than the larger operand.
      {"write(res_utl_calc_results([1., 2., 3.], \"*\", [1., 2., 3.], c2))", "4500001"},
      // (1, 2, 3) . (4, 5, 6) = 32 and (1, 0, 0) . (0, 1, 0) = 0.
      {"write(res_utl_dot_results(2, [1., 2., 3., 1., 0., 0.], [4., 5., 6., 0., 1., 0.], c2), c2(1), c2(2))",
       "0 32. 0."},
      // x cross y = z.
      {"write(res_utl_cross_results(1, [1., 0., 0.], [0., 1., 0.], c3), c3(1), c3(2), c3(3))", "0 0. 0. 1."},
      // Four components per value; too few values before the frames.
      {"write(res_utl_transform_results(2, 4, ra, 0, 0, rc))", "4500017"},
      {"write(res_utl_transform_results(3, 3, ra, 0, 0, rc))", "4500001"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runResScript(c.text), c.line) << c.text;
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text << " " << SmMsgFirstText();
  }
}

// The small results model plus a second load case "LC3" with result cases
// "T1" to "T3" whose variable "Time" is 1, 2 and 3.
class ResUtlBltModel : public drresults::ResultsModel {
 protected:
  void SetUp() override {
    ResultsModel::SetUp();
    DrContainersReset();
    SmInit();
    if (!SmBltFind("res_utl_clear_result")) ResUtlBltRegister();
    LpRegisterResultsService();
    ASSERT_EQ(DbGetLoadCaseId("LC1", &lc1_), 0);
    ASSERT_EQ(DbCreateLoadCase("LC3", 0, "", 0, nullptr, "", 0.0f, nullptr, &lc3_), 0);
    for (int i = 0; i < 3; ++i) {
      int id = 0, id2 = 0;
      ASSERT_EQ(DbCreateExternalSubCase(lc3_, ("T" + std::to_string(i + 1)).c_str(), &id, &id2), 0);
      t_.push_back(id);
      char labels[80];
      std::memset(labels, ' ', sizeof labels);
      std::memcpy(labels, "Time", 4);
      const int form = 1, type = 0, cid = frame_;
      float values[6] = {float(i + 1), 0, 0, 0, 0, 0};
      int gv = 0;
      ASSERT_EQ(DbFCreateGlobalVariables(1, id, labels, &form, &type, &cid, "Solver", values, &gv), 0);
    }
  }
  void TearDown() override {
    bindingtest::cleanScript(kResGlobals);
    ResUtlClearResult();
    DrContainersReset();
    ResultsModel::TearDown();
  }
  std::string run(const std::string& text) { return runResScript(text); }
  int lc1_ = 0, lc3_ = 0;
  std::vector<int> t_;
};

TEST_F(ResUtlBltModel, LoadCasesResultCasesAndGlobalVariables) {
  const std::string lc1 = std::to_string(lc1_), lc3 = std::to_string(lc3_);
  EXPECT_EQ(run("write(res_utl_get_loadcases(n, ia, ib), n, ia(1), ia(2), ib(1), ib(2))"),
            "0 2 " + lc1 + " " + lc3 + " 1 3");
  EXPECT_EQ(run("write(res_utl_get_subcases(" + lc3 + ", n, ia), n, ia(1), ia(3))"),
            "0 3 " + std::to_string(t_[0]) + " " + std::to_string(t_[2]));
  EXPECT_EQ(run("write(res_utl_get_gvs_for_loadcase(" + lc3 + ", n, names), n, names(1))"), "0 1 Time");
  EXPECT_EQ(run("write(res_utl_get_global_vars(n, names), n, names(1))"), "0 1 Time");
  // A load case without variables: count 0, the variable left alone.
  EXPECT_EQ(run("write(res_utl_get_gvs_for_loadcase(" + lc1 + ", n, names), n)"), "0 0");
  EXPECT_EQ(run("write(res_utl_get_global_var_for_lc(" + lc3 + ", " + std::to_string(t_[1]) +
                ", \"Time\", n, rc), n, rc(1))"),
            "0 1 2.");
  EXPECT_EQ(run("write(res_utl_gv_minmax_for_loadcase(" + lc3 + ", \"Time\", n, ra, rb), ra(1), rb(1))"), "0 1. 3.");
  // Between 1.5 and 2.5 by an upper-case "B": only T2; "x" is no code.
  EXPECT_EQ(run("write(res_utl_get_subcases_by_gv(" + lc3 + ", \"Time\", 1, 1.5, 2.5, \"Btw\", n, ia), n, ia(1))"),
            "0 1 " + std::to_string(t_[1]));
  EXPECT_EQ(run("write(res_utl_get_subcases_by_gv(" + lc3 + ", \"Time\", 1, 1.5, 2.5, \"x\", n, ia))"), "4500013");
  EXPECT_EQ(run("write(res_utl_get_result_ids(0, ids, ids, n, ia, ib))"), "4500009");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
}

// Node and element lists into ids, frame texts, and a nodal result created
// from values and read back by its type.
TEST_F(ResUtlBltModel, ListsFramesAndCreatedResults) {
  EXPECT_EQ(run("write(res_utl_list_ids(\"Node 2:4\", n, ia), n, ia(1), ia(3))"), "0 3 2 4");
  EXPECT_EQ(run("write(res_utl_list_ids(\"Element 2\", n, ia), n, ia(1))"), "0 1 2");
  EXPECT_EQ(run("write(res_utl_list_ids(\"Point 1\", n, ia), n)"), "4500014 0");
  EXPECT_EQ(run("n = 7\nwrite(res_utl_cid_parser(\"\", n), n)"), "0 0");
  EXPECT_NE(run("write(res_utl_cid_parser(\"Coord 99\", n))"), "0");
  const std::string sel = "sel(1) = " + std::to_string(lc1_) + "\nsel(2) = " + std::to_string(rc_) +
                          "\nsel(5) = " + std::to_string(layer_) + "\n";
  // Count 0: 4500004 before the frame text is looked at.
  EXPECT_EQ(run(sel + "write(res_utl_create_nodal_result(sel, \"P\", \"S\", 0, ids, \"Coord 99\", 1, ra))"), "4500004");
  EXPECT_EQ(run(sel + "ids(1) = 1\nids(2) = 2\nra(1) = 5\nra(2) = 6\n"
                      "st = res_utl_create_nodal_result(sel, \"Pressure\", \"Real\", 2, ids, \"\", 1, ra)\n"
                      "write(st, sel(3) > 0, res_utl_get_result_type(sel, n), n)"),
            "0 TRUE 0 1");
  int count = 0;
  ASSERT_EQ(DbCountElemPos(&count), 0);
  EXPECT_EQ(run("write(db_count_elem_pos(n), n)"), "0 " + std::to_string(count));
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
}

// The displacement result of the model: nodes 1 (1, 2, 3), 2 (4, 5, 6) and
// 10 ((1, 0, 0) in a frame whose x axis is global Y: (0, 1, 0) globally).
class ResUtlBltNodal : public ResUtlBltModel {
 protected:
  void SetUp() override {
    ResUtlBltModel::SetUp();
    LpRegisterAppListServices();
    int primary = 0, secondary = 0;
    ASSERT_EQ(DrGetResultIds("Displacement", "Translation", &primary, &secondary), 0);
    const int ids[5] = {lc1_, rc_, primary, secondary, layer_};
    for (int k = 0; k < 5; ++k) sel_ += "sel(" + std::to_string(k + 1) + ") = " + std::to_string(ids[k]) + "\n";
  }
  std::string sel_;
};

// Nodal values into new arrays sized by the extraction: rows per node, a
// column per component, the positions of the extremes; a derivation to a
// scalar gives one column; the target form without targets reads alike.
TEST_F(ResUtlBltNodal, NodalResultsFillNewArrays) {
  EXPECT_EQ(run(sel_ + "st = res_utl_extract_nodal_results(sel, \"Node 1 2 10\", \"\", \"Global\", n, m, ia, rv, mn, "
                       "mx)\nwrite(st, n, m, ia(1), ia(3), rv(1, 3), rv(2, 2), rv(3, 1), rv(3, 2), mx(1), mn(2))"),
            "0 2 3 1 10 3. 5. 0. 1. 2 3");
  // |(1, 2, 3)| = sqrt(14); |(0, 1, 0)| = 1.
  EXPECT_EQ(run(sel_ + "st = res_utl_extract_nodal_results2(sel, \"Node 1 10\", \"mag\", \"Global\", \"\", \"\", \"\", "
                       "\"Real\", 0., n, m, ia, rv, mn, mx)\n"
                       "write(st, n, m, rv(2), abs(rv(1) - 3.7416574) < 1.e-5, mx(1), mn(1))"),
            "0 1 2 1. TRUE 1 2");
  EXPECT_EQ(
      run(sel_ + "tg(1) = \"GR TGT\"\nst = res_utl_extract_nodal_results3(sel, \"Node 2\", \"\", \"Global\", \"\", "
                 "\"\", \"\", \"\", 0., 3, tg, n, m, ia, rv, mn, mx)\nwrite(st, n, m, ia(1), rv(1, 3))"),
      "0 2 1 2 6.");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  // A list without nodes; a variable of a fixed size cannot be sized.
  EXPECT_EQ(run(sel_ + "write(res_utl_extract_nodal_results(sel, \"Element 1\", \"\", \"\", n, m, ia, rv, mn, mx), m)"),
            "4500004 0");
  EXPECT_EQ(run(sel_ + "write(res_utl_extract_nodal_results(sel, \"Node 1\", \"\", \"\", n, m, ia, ra, mn, mx))"),
            "4500003");
}

// A history over the static result case read twice: the values of each
// step are those of the single case (node 1 (1, 2, 3), node 2 (4, 5, 6)),
// and ties keep step 1 as the step of every extreme.
TEST_F(ResUtlBltNodal, NodalHistoriesRepeatTheResultCase) {
  const std::string cases = sel_ +
                            "lcs(1) = sel(1)\nlcs(2) = sel(1)\nrcs(1) = sel(2)\nrcs(2) = sel(2)\n"
                            "com(1) = sel(3)\ncom(2) = sel(4)\ncom(3) = sel(5)\nsh(1) = \"x\"\n";
  EXPECT_EQ(run(cases + "st = res_utl_extract_nodal_history(2, lcs, rcs, com, \"Node 1 2\", \"\", \"Global\", n, m, "
                        "ia, rv, ja, jb)\nwrite(st, n, m, ia(2), rv(1, 1, 1), rv(2, 2, 3), rv(1, 2, 2), ja(2, 3), "
                        "jb(1, 1))"),
            "0 2 2 2 1. 6. 5. 1 1");
  // |(4, 5, 6)| = sqrt(77) at both steps.
  EXPECT_EQ(run(cases + "st = res_utl_extract_nodal_history2(2, lcs, rcs, com, \"Node 2\", \"mag\", \"Global\", "
                        "\"\", \"\", \"\", \"Real\", 0., n, m, ia, rv, ja, jb)\n"
                        "write(st, n, m, abs(rv(1, 1) - 8.7749644) < 1.e-5, abs(rv(2, 1) - 8.7749644) < 1.e-5, ja(1))"),
            "0 1 1 TRUE TRUE 1");
  EXPECT_EQ(run(cases + "st = res_utl_extract_nodal_history3(2, lcs, rcs, com, \"Node 1\", \"\", \"Global\", \"\", "
                        "\"\", \"\", \"\", 0., 1, sh, n, m, ia, rv, ja, jb)\nwrite(st, n, m, rv(2, 1, 3))"),
            "0 2 1 3.");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  // No steps; a list without nodes.
  EXPECT_EQ(run(cases + "write(res_utl_extract_nodal_history(0, lcs, rcs, com, \"Node 1\", \"\", \"\", n, m, ia, rv, "
                        "ja, jb))"),
            "4500017");
  EXPECT_EQ(run(cases + "write(res_utl_extract_nodal_history(2, lcs, rcs, com, \"Element 1\", \"\", \"\", n, m, ia, "
                        "rv, ja, jb))"),
            "4500004");
}

// The nodal field 10 x + y over the grid (node k at x = 2 ((k - 1) mod 3),
// y = 2 ((k - 1) div 3)) created through the bindings and read at points:
// (1, 1) lies in element 1 and gives 11, (3, 0.5) in element 2 gives 30.5,
// (9, 9) lies outside and gives 0.
TEST_F(ResUtlBltModel, PathResultsInterpolateALinearField) {
  LpRegisterAppListServices();
  // The path's elements are looked for in the current group.
  int group = 0;
  ASSERT_EQ(DbGetCurrentGroupId(&group), 0);
  for (int e = 1; e <= 2; ++e) ASSERT_EQ(DbFAddMemberToGroup(124, e, 0, group), 0);
  const std::string make =
      "sel(1) = " + std::to_string(lc1_) + "\nsel(2) = " + std::to_string(rc_) +
      "\nsel(5) = " + std::to_string(layer_) +
      "\nst = res_utl_create_nodal_result(sel, \"Field\", \"Linear\", 9, [1, 2, 3, 4, 5, 6, 7, 8, 9], \"\", 1, "
      "[0., 20., 40., 2., 22., 42., 4., 24., 44.])\n";
  const std::string points = "[1., 1., 0., 3., 0.5, 0., 9., 9., 0.]";
  EXPECT_EQ(run(make + "n = 7\nst = res_utl_extract_path_results(sel, 3, " + points +
                ", \"\", \"AsIs\", n, rv, mn, mx, ia)\n"
                "write(st, n, rv(1), rv(2), rv(3), ia(1), ia(2), ia(3), mx(1), mn(1))"),
            "0 7 11. 30.5 0. 1 2 0 2 3");
  // Nine arguments: no element per point.
  EXPECT_EQ(run(make + "st = res_utl_extract_path_results(sel, 1, " + points +
                ", \"\", \"AsIs\", n, rv, mn, mx)\nwrite(st, rv(1))"),
            "0 11.");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  EXPECT_EQ(run(make + "write(res_utl_extract_path_results(sel, 0, " + points + ", \"\", \"AsIs\", n, rv, mn, mx))"),
            "4500004");
}

// The element-nodal stress of the model: xx = 100 e + 10 k at node k of
// element e; the centroid of element 1 averages 100 .. 130 to 115.
class ResUtlBltElem : public ResUtlBltModel {
 protected:
  void SetUp() override {
    ResUtlBltModel::SetUp();
    LpRegisterAppListServices();
    int primary = 0, secondary = 0;
    ASSERT_EQ(DrGetResultIds("Stress", "Tensor", &primary, &secondary), 0);
    const int ids[5] = {lc1_, rc_, primary, secondary, layer_};
    for (int k = 0; k < 5; ++k) sel_ += "sel(" + std::to_string(k + 1) + ") = " + std::to_string(ids[k]) + "\n";
    sel_ +=
        "lcs(1) = sel(1)\nlcs(2) = sel(1)\nrcs(1) = sel(2)\nrcs(2) = sel(2)\ncom(1) = sel(3)\ncom(2) = sel(4)\n"
        "com(3) = sel(5)\n";
  }
  std::string sel_;
};

TEST_F(ResUtlBltElem, ElementResultsPositionsAndHistories) {
  // Element 2 first, then 1; the smallest value is in element 1 (list
  // position 2) at its first point, the largest in element 2 at its fourth.
  EXPECT_EQ(
      run(sel_ + "st = res_utl_extract_elem_results(sel, \"Element 2 1\", \"xx\", \"N\", \"AsIs\", n, m, k, "
                 "ia, ib, rv, lo, hi)\nwrite(st, n, m, k, ia(1), ib(2), rv(4), rv(5), lo(1), lo(7), hi(1), hi(7))"),
      "0 1 2 2 2 4 230. 100. 2 1 1 4");
  EXPECT_EQ(run(sel_ + "st = res_utl_extract_elem_results2(sel, \"Element 1\", \"xx\", \"c\", \"\", \"\", \"\", "
                       "\"\", \"Real\", 0., n, m, k, ia, ib, rv, lo, hi)\nwrite(st, m, ib(1), rv(1))"),
            "0 1 1 115.");
  EXPECT_EQ(run(sel_ + "st = res_utl_extract_elem_pos_ids(sel, \"Element 2 1\", n, ia, ib, ic)\n"
                       "write(st, n, ia(1), ia(2), ib(1), ib(2))"),
            "0 2 2 1 4 4");
  // Two steps of the same result case: 115 at both, the extremes at
  // step 1, point 1; in element 2 the largest at step 1, point 4.
  EXPECT_EQ(
      run(sel_ + "st = res_utl_extract_elem_history(2, lcs, rcs, com, \"Element 1\", \"xx\", \"C\", \"\", n, m, "
                 "k, ia, ib, rv, ja, jb)\nwrite(st, n, m, k, ia(1), ib(1), rv(1, 1), rv(2, 1), jb(1, 1), jb(1, 2))"),
      "0 1 1 1 1 1 115. 115. 1 1");
  EXPECT_EQ(run(sel_ + "st = res_utl_extract_elem_history2(2, lcs, rcs, com, \"Element 2\", \"xx\", \"N\", \"\", "
                       "\"\", \"\", \"\", \"Real\", 0., n, m, k, ia, ib, rv, ja, jb)\n"
                       "write(st, k, ib(1), rv(2, 4), jb(1, 1), jb(1, 2))"),
            "0 1 4 230. 1 4");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  // A bad location letter; a list without elements; element positions of
  // a nodal result.
  EXPECT_EQ(run(sel_ + "write(res_utl_extract_elem_results(sel, \"Element 1\", \"xx\", \"Q\", \"\", n, m, k, ia, ib, "
                       "rv, lo, hi))"),
            "4500008");
  EXPECT_EQ(run(sel_ + "write(res_utl_extract_elem_history(2, lcs, rcs, com, \"Node 1\", \"xx\", \"C\", \"\", n, m, k, "
                       "ia, ib, rv, ja, jb))"),
            "4500005");
  int primary = 0, secondary = 0;
  ASSERT_EQ(DrGetResultIds("Displacement", "Translation", &primary, &secondary), 0);
  EXPECT_EQ(run(sel_ + "sel(3) = " + std::to_string(primary) + "\nsel(4) = " + std::to_string(secondary) +
                "\nwrite(res_utl_extract_elem_pos_ids(sel, \"Element 1\", n, ia, ib, ic))"),
            "4500017");
}

// The description of the result with its texts cut to the array's length,
// the frames of entities, the entities as pick-list text and the locations
// of element nodes (element 1: nodes 1 (0, 0), 2 (2, 0), 5 (2, 2), 4 (0, 2)).
TEST_F(ResUtlBltNodal, DescriptionFramesEntitiesAndLocations) {
  EXPECT_EQ(run(sel_ + "st = res_utl_get_result_info(sel, ti, n, m, k, c, lg, mn, mx)\n"
                       "write(st, ti(1), \"/\", ti(2), n, m, k, lg, mx(2))"),
            "0 LC1, Static / Displacement, Translation 3 2 1 TRUE 2");
  EXPECT_EQ(run(sel_ + "write(res_utl_get_result_info(sel, sh, n, m, k, c, lg, mn, mx), sh(2))"), "0 Displace");
  EXPECT_EQ(run(sel_ + "st = res_utl_get_results_cids(sel, 1, 3, [1, 10, 3], ia)\nwrite(st, ia(1), ia(2), ia(3))"),
            "0 0 " + std::to_string(frame_) + " 0");
  EXPECT_EQ(run(sel_ + "write(res_utl_get_results_cids(sel, 3, 1, [1], ia))"), "4500016");
  EXPECT_EQ(run(sel_ + "write(res_utl_get_results_cids(sel, 1, 0, [1], ia))"), "4500004");
  EXPECT_EQ(run(sel_ + "write(res_utl_get_result_entities(sel, vt), vt)"), "0 Node 1:10");
  EXPECT_EQ(run(sel_ + "write(res_utl_get_result_entities(sel, txt), txt)"), "0 Node 1:10");
  EXPECT_EQ(run(sel_ + "write(res_utl_get_result_entities(sel, n))"), "4500003");
  // A declared string too short for the whole list keeps its text.
  EXPECT_EQ(run(sel_ + "s4 = \"old\"\nwrite(res_utl_get_result_entities(sel, s4), s4)"), "4500001 old");
  // Node 5 (third of the layout) into an array of three: what fits.
  EXPECT_EQ(run("write(res_utl_get_elem_pos_loc(1, 0, -2, c3), c3(1), c3(2), c3(3))"), "0 2. 2. 0.");
  EXPECT_EQ(run("write(res_utl_get_elem_pos_loc(777, 0, 0, c3))"), "4500005");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  float location[4] = {9, 9, 9, 9};
  const int element = 1, mode = 0, node = -1;
  EXPECT_EQ(RES_UTL_GET_ELEM_POS_LOC(&element, &mode, &node, location), 0);
  EXPECT_EQ(std::vector<float>(location, location + 4), (std::vector<float>{2, 0, 0, 0}));
}

// The by-reference entries take blank-padded texts with their lengths; the
// count shim counts the sublists of a class.
TEST(ResUtlRef, EntriesForwardTheirArguments) {
  const float a[3] = {1, 2, 3}, b[1] = {2};
  float out[3] = {};
  const int na = 3, nb = 1, room = 3;
  EXPECT_EQ(RES_UTL_CALC_RESULTS(&na, a, "^   ", 4, &nb, b, &room, out), 0);
  EXPECT_FLOAT_EQ(out[2], 9.0f);
  const int small = 2;
  EXPECT_EQ(RES_UTL_CALC_RESULTS(&na, a, "+", 1, &nb, b, &small, out), 4500001);
  const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  float z[3] = {};
  const int one = 1, four = 4, zero = 0;
  EXPECT_EQ(RES_UTL_CROSS_RESULTS(&one, y, x, z), 0);
  EXPECT_FLOAT_EQ(z[2], -1.0f);
  EXPECT_EQ(RES_UTL_TRANSFORM_RESULTS(&one, &four, x, &zero, &zero, z), 4500017);
}

// The by-reference entries over the model: load cases into caller arrays,
// names into 80-character slots, the selection letter read from its first
// byte (result cases up to the capacity the count brings in) and the name
// given blank-padded with its length.
TEST_F(ResUtlBltModel, ReferenceEntriesReadTheResultsTables) {
  int count = 0, ids[4] = {}, cases[4] = {};
  ASSERT_EQ(RES_UTL_GET_LOADCASES(&count, ids, cases), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ids[1], lc3_);
  EXPECT_EQ(cases[1], 3);
  char names[2][80];
  ASSERT_EQ(RES_UTL_GET_GLOBAL_VARS(&count, names[0], 160), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(std::string(names[0], 4), "Time");
  const float low = 1.5f, high = 2.5f;
  const int component = 1;
  int found = 4, rc[4] = {};
  ASSERT_EQ(RES_UTL_GET_SUBCASES_BY_GV(&lc3_, "Time    ", 8, &component, &low, &high, "Between", &found, rc), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(rc[0], t_[1]);
  float values[6] = {};
  ASSERT_EQ(RES_UTL_GET_GLOBAL_VAR_FOR_LC(&lc3_, &t_[2], "Time  ", 6, &count, values), 0);
  EXPECT_EQ(count, 1);
  EXPECT_FLOAT_EQ(values[0], 3.0f);
  EXPECT_EQ(RES_UTL_CLEAR_RESULT(), 0);
}

// Nodes (class bit 4) and elements (bit 1024) of a mixed list, one sublist
// per entity, the text passed with its own length; without the list
// services -1 and their status.
TEST_F(ResUtlBltModel, CountShimCountsSublistsOfAClass) {
  LpRegisterAppListServices();
  int status = -1;
  EXPECT_EQ(app_count_list(4, "Node 1:3 Element 2 Node 7", 0, &status), 4);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(app_count_list(1024, "Node 1:3 Element 2 Node 7", 0, &status), 1);
  AppSetListServices(nullptr);
  EXPECT_EQ(app_count_list(512, "Node 1", 0, &status), -1);
  EXPECT_EQ(status, APP_LIST_STS_ABSENT);
}

// The job-file and import script functions reached by name: the texts and
// the logical arrive, the open's integer result comes back (0 for a result
// of another kind or no function), the others give nothing back.
TEST(ResUtlScriptCalls, JobFileAndImportFunctionsCalledByName) {
  SmInit();
  EXPECT_EQ(CallJobfileOpen("a.job", "w"), 0) << "no such function";
  SmMsgFirstClear();
  SmExecString(
      "CLASS jobfile\nCLASSWIDE STRING seen[64]\n"
      "FUNCTION open(name, mode)\nSTRING name[VIRTUAL], mode[VIRTUAL]\nseen = name // \":\" // mode\n"
      "IF (mode == \"w\") THEN\nRETURN 17\nEND IF\nRETURN \"text\"\nEND FUNCTION\n"
      "FUNCTION writeC(key, value)\nSTRING key[VIRTUAL], value[VIRTUAL]\nseen = seen // \" \" // key // \"=\" // "
      "value\n"
      "END FUNCTION\n"
      "FUNCTION close()\nseen = seen // \" closed\"\nEND FUNCTION\n"
      "FUNCTION get()\nRETURN seen\nEND FUNCTION\nEND CLASS\n"
      "FUNCTION analysis_import(a, b, c, d, flag)\nSTRING a[VIRTUAL], b[VIRTUAL], c[VIRTUAL], d[VIRTUAL]\nLOGICAL "
      "flag\n"
      "IF (flag) THEN\njobfile.writeC(a // b, c // d)\nEND IF\nEND FUNCTION",
      nullptr);
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  EXPECT_EQ(CallJobfileOpen("a.job", "w"), 17);
  EXPECT_EQ(CallJobfileOpen("a.job", "r"), 0) << "a text result";
  CallJobfileWriteC("KEY", "value");
  CallAnalysisImport("x", "y", "u", "v", 1);
  CallAnalysisImport("p", "q", "r", "s", 0);
  CallJobfileClose();
  const std::vector<std::string> lines = smtest::Run("write(jobfile.get())");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "a.job:r KEY=value xy=uv closed");
  SmMsgFirstClear();
}

}  // namespace
