// Load-case, job, analysis-step, parameter-set and identifier built-ins
// through scripts.
#include "bindings/db/dbflcblt.h"

#include <gtest/gtest.h>

#include <string>

#include "db/fa/lc/dblcquery.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/util/dbsession.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smdbhooks.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "tests/bindings/db/bindingtest.h"
#include "tests/db/fa/lc/lctest.h"
#include "tests/sm/smtestrun.h"

namespace {

// One row of the argument check, read by checkArgumentCountsAndKinds together with the run
// function of the fixture.
struct DbFlcBuiltin {
  const char* name;
  int argc;
  int firstOutput;  // index of the first scalar output argument, -1 for none
};
// argc must be the exact count and firstOutput a zero-based index: db_get_id_given_step_name takes
// 3 arguments and its output is the third, so its row holds 3 and 2. A new built-in needs a row
// here and a new total in the registration test.
const DbFlcBuiltin kDbFlcBuiltins[] = {
    {"db_count_load_cases", 1, 0},
    {"db_count_load_cases_with_lbc", 2, 1},
    {"db_get_all_job_names", 0, -1},
    {"db_get_next_job_name", 1, 0},
    {"db_get_job_name_given_id", 2, 1},
    {"db_count_all_job_name_ids", 1, 0},
    {"db_get_all_job_name_ids", 3, 1},
    {"db_get_id_given_load_case_name", 2, 1},
    {"db_get_name_given_load_case_id", 2, 1},
    {"db_get_id_given_step_name", 3, 2},
    {"db_get_id_given_job_name", 2, 1},
    {"db_create_job_name", 2, 1},
    {"db_create_job_name_list", 3, -1},
    {"db_add_lbc_to_load_case", 3, -1},
    {"db_add_lbc_to_load_case2", 4, -1},
    {"db_get_load_cases_with_lbc", 4, 1},
    {"db_get_load_cases_with_lbc2", 6, 1},
    {"db_create_job_name_for_a_code", 6, 4},
    {"db_create_job_name_list_entry", 3, -1},
    {"db_create_analysis_step", 5, 3},
    {"db_assign_last_jobname", 1, -1},
    {"db_update_analysis_step", 5, 4},
    {"db_get_jobname_list_entries", 4, 1},
    {"db_get_analysis_steps", 6, 1},
    {"db_get_analysis_step_list", 4, 1},
    {"db_get_job_steps", 5, -1},
    {"db_get_job_info", 6, 2},
    {"db_get_step_info", 5, 2},
    {"db_get_last_jobname", 1, 0},
    {"db_get_steps_for_a_job", 7, -1},
    {"db_get_jobnames_for_a_code", 7, 1},
    {"db_update_jobname_for_a_code", 6, 5},
    {"db_get_param_set_entry", 6, 2},
    {"db_get_param_set_entry_vstring", 6, 2},
    {"db_get_param_set_ent_kvs", 7, 1},
    {"db_get_param_set_entries", 7, 1},
    {"db_create_param_set_entry", 6, -1},
    {"db_create_pset_matrix_entry", 5, -1},
    {"db_get_pset_matrix_size", 4, 2},
    {"db_get_pset_matrix_entry", 3, -1},
    {"db_count_job_names_for_a_code", 2, 1},
    {"db_count_job_name_list_entry", 2, 1},
    {"db_count_param_set_entries", 2, 1},
    {"db_count_steps_for_a_job", 3, 2},
    {"db_count_analysis_steps", 2, 1},
    {"db_delete_job_name_list", 1, -1},
    {"db_delete_analysis_step_id", 2, -1},
    {"db_delete_param_set_entry", 2, -1},
    {"db_delete_param_set_entries", 1, -1},
    {"db_create_load_case", 9, -1},
    {"db_create_load_case2", 11, -1},
    {"db_modify_load_case", 9, -1},
    {"db_modify_load_case2", 11, -1},
    {"db_get_active_load_case", 1, 0},
    {"db_delete_load_case", 1, -1},
    {"db_count_lbc_by_load_case", 2, 1},
    {"db_count_lbc_by_load_case2", 2, 1},
    {"db_get_load_case", 9, 1},
    {"db_get_load_case2", 11, 1},
    {"db_get_load_case3", 12, 2},
    {"db_get_load_case_type", 2, 1},
    {"db_get_all_load_case_names", 0, -1},
    {"db_get_next_load_case_name", 1, 0},
    {"db_activate_load_case", 1, -1},
    {"db_get_all_load_cases", 0, -1},
    {"db_get_next_load_case", 9, 0},
    {"db_get_id_given_job_name_code", 3, 2},
    {"db_delete_job_name", 1, -1},
    {"db_get_lc_id_given_job_seq", 4, 3},
    {"dbw_get_max_param_set_id", 1, 0},
    {"dbw_wid_to_id", 2, 0},
    {"dbw_wid_list_type", 4, 0},
    {"dbw_create_id", 2, 1},
    {"dbw_free_wid", 1, 0},
    {"db_create_load_case_combine", 6, -1},
    {"db_modify_load_case_combine", 6, -1},
    {"db_get_load_case_combine", 6, 1},
    {"db_count_load_case_combine_lcs", 2, 1},
    {"db_is_load_case_combine", 1, -1},
    {"db_init_load_case_combine_by_lc", 1, -1},
    {"db_next_load_case_combine_by_lc", 0, -1},
    {"db_done_load_case_combine_by_lc", 0, -1},
};

// Names of the variables that run declares ahead of each script. A variable added to those
// declarations belongs here too, so that clean removes it and no value reaches the next script.
const char* const kDbFlcGlobals[] = {"st", "n",  "m", "id", "ids", "pr",  "x",   "sc", "ls", "nm", "ds", "dn",
                                     "sn", "sd", "w", "v",  "s8",  "six", "two", "pn", "pt", "ty", "iv", "rv"};

// Script case: the text and the line it writes.
struct DbFlcCase {
  // Script text without declarations; it may use the variables that run declares.
  const char* text;
  // Expected output. Several write calls in one script are joined by a blank, so a script writing
  // "0" and then "0 1 1 2. 3" is compared with "0 0 1 1 2. 3".
  const char* line;
};

// Fixture for scripts on a load-case database. A script goes through run, which adds the
// declarations; runCases plays a table of scripts against one database, so later rows build on
// what earlier rows stored.
class DbFlcBlt : public lctest::LcDbTest {
 protected:
  void SetUp() override {
    lctest::LcDbTest::SetUp();
    SmInit();
    if (!SmBltFind("db_count_load_cases")) {
      // The interpreter hands its string values to the database layer once.
      SmRegisterDbHooks();
      // Done once for all tests, because the registered built-ins outlive the fixture object that
      // added them.
      DbFlcBltRegister();
    }
    clean();
  }
  void TearDown() override {
    // Script variables are removed before the base class takes the database down.
    clean();
    lctest::LcDbTest::TearDown();
  }
  static void clean() { bindingtest::cleanScript(kDbFlcGlobals); }
  static std::string run(const std::string& text) {
    // The declared sizes take part in the tests. nm holds 80 characters and sd 256, the sizes the
    // built-ins ask for, while s8 is too short for a name. two holds fewer values than the six of
    // the stored matrix, and v is a VIRTUAL string for the built-ins that set a text of any
    // length.
    return bindingtest::runScript(kDbFlcGlobals,
                                  "INTEGER st, n, m, id, ids(4), pr(4), ty(5), iv(5)\n"
                                  "REAL x, sc(4), ls(4), six(6), two(2), rv(5)\n"
                                  "STRING nm[80], ds[256], dn[80], sn[80](4), sd[256](4), s8[8], v[VIRTUAL]\n"
                                  "STRING pn[80](5), pt[256](5)\nWIDGET w\n",
                                  text);
  }
  // Runs the cases in order. Ids are handed out as rows are created, so moving, adding or dropping
  // a case changes the ids and counts that later cases expect.
  static void runCases(const DbFlcCase* cases, std::size_t count) {
    // A refused call undoes the uncommitted work: each case's work is
    // committed before the next.
    for (std::size_t k = 0; k < count; ++k) {
      EXPECT_EQ(run(cases[k].text), cases[k].line) << cases[k].text;
      // A database status such as 13000085 is a value the script writes, not an interpreter
      // message, so even a case that expects a failing status must leave the message code at 0.
      EXPECT_EQ(SmMsgFirstCode(), 0) << cases[k].text << ": " << SmMsgFirstText();
      DbCommit();
    }
  }
  // Runs a built-in directly on a result cell holding 77; true when the
  // cell was left as it was.
  static bool leavesResult(const char* name, int argc, SmValue* argv) {
    SmValue result;
    // The cell is initialized before 77 is stored, so the marker is not overwritten. A built-in
    // that stored a status would change the type or the value, and both are checked afterwards.
    SmSymbInit(&result);
    result.value.i = 77;
    // The direct call goes past the interpreter, so the built-in itself meets the argument count
    // and the null argument array.
    SmBltFind(name)(argc, argv, &result);
    return result.dataType == SM_TYPE_NONE && result.value.i == 77;
  }
};

}  // namespace

TEST_F(DbFlcBlt, EveryBuiltinIsRegisteredAndChecksItsArguments) {
  // Ties the table to a fixed total, so a row lost or added by accident fails here before the
  // argument check runs.
  ASSERT_EQ(std::size(kDbFlcBuiltins), 82u);
  bindingtest::checkArgumentCountsAndKinds(kDbFlcBuiltins, run);
}

TEST_F(DbFlcBlt, ArgumentErrorsLeaveTheResultAndCallNothing) {
  // Each row is a script that must be refused, with the message it must raise. The last row passes
  // the integer 1 where a valid call passes TRUE, so argument 2 is of the wrong kind.
  const struct {
    const char* text;
    // Code of the first message: 7000018 for a wrong argument count, 7000019 for a wrong kind,
    // 7000116 for a string that is too short, 7000075 for a scalar where an array is needed.
    int code;
    // Part of the message text. For a count it is the expected and the given number, "1 , 2"; for
    // a short string it is the needed length and the argument position, so s8 as third argument
    // gives "80 , 3" and s255 as fifth gives "256 , 5". Otherwise it is the position alone.
    const char* where;
  } cases[] = {
      {"st = 5\nst = db_count_load_cases(x)", 7000019, "1"},
      {"st = 5\nst = db_count_load_cases(n, m)", 7000018, "1 , 2"},
      {"st = db_get_analysis_steps(32, n, s8, ids, sd, pr)", 7000116, "80 , 3"},
      {"STRING s255[255](2)\nst = db_get_analysis_steps(32, n, sn, ids, s255, pr)", 7000116, "256 , 5"},
      {"st = db_get_load_cases_with_lbc(7, n, m, pr)", 7000075, "3"},
      {"st = db_get_load_case3(\"lc\", 1, id, x, n, ds, m, ids, sc, pr, dn, x)", 7000019, "2"},
  };
  for (const auto& c : cases) {
    const std::string line = run(c.text + std::string("\nwrite(st)"));
    EXPECT_EQ(SmMsgFirstCode(), c.code) << c.text;
    EXPECT_NE(std::string(SmMsgFirstText()).find(c.where), std::string::npos) << SmMsgFirstText();
  }
  // Asked through the C++ function, the database holds no load case after the refused scripts.
  int count = 0;
  EXPECT_EQ(DbCountLoadCases(&count), 0);
  EXPECT_EQ(count, 0);
  // Called with its correct count of zero arguments, this built-in still stores no status, so a
  // script cannot read one from it.
  EXPECT_TRUE(leavesResult("db_done_load_case_combine_by_lc", 0, nullptr));
  // Here zero arguments is the wrong count, and the refusal comes before anything is stored in the
  // result.
  EXPECT_TRUE(leavesResult("db_count_load_cases", 0, nullptr));
}

// One database carries the whole story: lc1 becomes id 1, lc2 id 2 and the combination "both" id
// 3. Walks need their starting call: a next call without one gives 13000085, the call after the
// last row gives 13000117, and the one after that gives 13000085 again.
TEST_F(DbFlcBlt, LoadCasesTheirLbcsAndCombinations) {
  // Arguments of write are evaluated from left to right, so a status comes first and the variables
  // after it show what that call stored. lc1 starts with lbcs 7 and 9; adding 11 with 3.7 as last
  // argument stores 3, since a real is truncated for an integer argument, and brings the count to
  // 3. lc2 holds only lbc 7. For "both" the count is 3 + 1 = 4, while db_get_load_case3 reports 3,
  // the number of distinct lbcs 7, 9 and 11.
  const DbFlcCase cases[] = {
      {"write(db_get_next_load_case(nm, id, n, ds, m, ids, dn, x, pr))", "13000085"},
      {"write(db_create_load_case(\"lc1\", 0, \"first\", 2, [7, 9], \"\", 0.5, [1, 2], id), id)", "0 1"},
      {"write(db_count_load_cases(n), n, db_get_id_given_load_case_name(\"lc1\", id), id)", "0 1 0 1"},
      {"write(db_get_load_case(\"lc1\", id, n, ds, m, ids, dn, x, pr), id, n, ds, m, ids(2), pr(2), x)",
       "0 1 0 first 2 9 2 0.5"},
      {"write(db_create_load_case(\"lc1\", 0, \"\", 0, ids, \"\", 0.0, pr, id))", "13000075"},
      {"write(db_get_load_case_type(\"none\", n), db_get_name_given_load_case_id(1, nm), nm)", "13000052 0 lc1"},
      {"write(db_add_lbc_to_load_case2(1, 11, 2, 3.7))\nn = 4\n"
       "write(db_get_load_cases_with_lbc2(11, n, ids, sc, ls, pr), n, ids(1), ls(1), pr(1))",
       "0 0 1 1 2. 3"},
      {"n = 1\nwrite(db_get_load_cases_with_lbc(7, n, ids, pr), n, ids(1), pr(1))", "0 1 1 1"},
      {"write(db_count_lbc_by_load_case(\"lc1\", n), n, db_count_lbc_by_load_case2(\"lc1\", m), m)", "0 3 0 3"},
      {"write(db_get_all_load_case_names(), db_get_next_load_case_name(nm), nm, db_get_next_load_case_name(nm), nm)",
       "0 0 lc1 13000117 lc1"},
      {"write(db_get_all_load_cases(), db_get_next_load_case(nm, id, n, ds, m, ids, dn, x, pr), nm, m, "
       "db_get_next_load_case(nm, id, n, ds, m, ids, dn, x, pr), db_get_next_load_case(nm, id, n, ds, m, ids, dn, x, "
       "pr))",
       "0 0 lc1 3 13000117 13000085"},
      {"write(db_create_load_case2(\"lc2\", 2.0, 0, \"\", 1, [7], [0.5], [4], \"\", 0.0, id), id)", "0 2"},
      {"write(db_create_load_case_combine(\"both\", \"sum\", 2, [1, 2], [1.0, 3.0], id), id, "
       "db_is_load_case_combine(id), db_is_load_case_combine(1), db_is_load_case_combine(99))",
       "0 3 1 0 0"},
      {"write(db_count_load_case_combine_lcs(\"both\", n), n, db_get_load_case_combine(\"both\", id, ds, n, ids, sc), "
       "id, ds, n, ids(2), sc(2))",
       "0 2 0 3 sum 2 2 3."},
      {"write(db_add_lbc_to_load_case(3, 7, 1), db_count_lbc_by_load_case(\"both\", n), n)", "3001308 0 4"},
      {"write(db_get_load_case3(\"both\", TRUE, id, x, n, ds, m, ids, sc, pr, dn, x), m)", "0 3"},
      {"write(db_init_load_case_combine_by_lc(2), db_next_load_case_combine_by_lc(), "
       "db_next_load_case_combine_by_lc())",
       "0 3 0"},
      {"write(db_modify_load_case_combine(1, \"x\", \"\", 0, ids, sc))", "13000075"},
      {"write(db_activate_load_case(\"lc2\"), db_get_active_load_case(nm), nm)", "0 0 lc2"},
      {"write(db_modify_load_case(2, \"lc2b\", 0, \"renamed\", 0, ids, \"\", 0.0, pr), db_count_lbc_by_load_case("
       "\"lc2b\", n), n)",
       "0 0 0"},
      {"write(db_create_load_case(\"gone\", 0, \"\", 0, ids, \"\", 0.0, pr, id), db_delete_load_case(\"gone\"), "
       "db_delete_load_case(\"gone\"), db_count_load_cases(n), n)",
       "0 0 13000052 0 3"},
  };
  // The later rows check changes and refusals. Adding an lbc directly to combination 3 gives
  // 3001308 and its count stays 4. The walk over combinations using load case 2 answers 3 and then
  // 0, which marks the end. Modifying load case 2 with zero lbcs empties it, and deleting "gone"
  // twice gives 0 and then 13000052, leaving 3 load cases.
  runCases(cases, std::size(cases));
}

// Job names are unique per analysis code, not overall: "job1" without a code is id 1 and "job1"
// for code 32 is id 2. Creating either again is refused, with 13000158 and 13000004.
TEST_F(DbFlcBlt, JobsListsAndSteps) {
  int lc = 0;
  // The two load cases get ids 1 and 2, which the job lists below name as plain numbers; they must
  // be created first and in this order.
  ASSERT_EQ(DbCreateLoadCase("lcA", 0, "", 0, nullptr, "", 0.0f, nullptr, &lc), 0);
  ASSERT_EQ(DbCreateLoadCase("lcB", 0, "", 0, nullptr, "", 0.0f, nullptr, &lc), 0);
  // With two jobs called "job1", the lookup by name alone finds id 2, while the lookup with code 0
  // finds id 1. Job 1 lists load cases 1 and 2, so sequence 2 gives id 2; sequence 3 gives
  // 13000052 and id keeps its 2. The list call refuses an unknown load case 99 and an unknown job
  // 9 with different statuses.
  const DbFlcCase cases[] = {
      {"write(db_create_job_name(\"job1\", id), id)", "0 1"},
      {"write(db_create_job_name_for_a_code(32, \"job1\", \"with code\", 2, id, n), id, n)", "0 2 2"},
      {"write(db_create_job_name(\"job1\", id), db_create_job_name_for_a_code(32, \"job1\", \"\", 0, id, n))",
       "13000158 13000004"},
      {"write(db_get_id_given_job_name(\"job1\", id), id, db_get_id_given_job_name_code(0, \"job1\", n), n)",
       "0 2 0 1"},
      {"write(db_create_job_name_list(1, 2, [1, 2]), db_count_job_name_list_entry(1, n), n)", "0 0 2"},
      {"write(db_create_job_name_list(1, 1, [99]), db_create_job_name_list(9, 1, [1]))", "13000052 13000159"},
      {"write(db_get_lc_id_given_job_seq(0, \"job1\", 2, id), id, db_get_lc_id_given_job_seq(0, \"job1\", 3, id), "
       "id)",
       "0 2 13000052 2"},
      {"n = 4\nwrite(db_get_jobname_list_entries(1, n, ids, pr), n, ids(1), ids(2), pr(1))", "0 2 1 2 0"},
      {"write(db_create_analysis_step(\"step1\", \"s\", 32, id, n), id, n)", "0 1 3"},
      {"write(db_create_job_name_list_entry(2, 1, 1), db_count_steps_for_a_job(32, 2, n), n)", "0 0 1"},
      {"write(db_get_steps_for_a_job(32, 2, 4, sn, ids, sd, pr), sn(1), ids(1), sd(1), pr(1))", "0 step1 1 s 3"},
      {"n = 4\nwrite(db_get_analysis_steps(32, n, sn, ids, sd, pr), n, sn(1))", "0 1 step1"},
      {"write(db_delete_analysis_step_id(32, 1), db_get_id_given_step_name(32, \"none\", id))", "13000005 13000204"},
      {"write(db_get_job_info(32, 2, nm, ds, n, m), nm, ds, n, m)", "0 job1 with code 2 2"},
      {"write(db_get_all_job_name_ids(1, n, ids), n, db_get_all_job_name_ids(4, n, ids), n, ids(1), ids(2))",
       "13000093 2 0 2 1 2"},
      {"write(db_get_all_job_names(), db_get_next_job_name(nm), nm, db_get_next_job_name(nm), "
       "db_get_next_job_name(nm), db_get_next_job_name(nm))",
       "0 0 job1 0 13000117 13000085"},
      {"write(db_assign_last_jobname(\"job1\"), db_get_last_jobname(nm), nm)", "0 0 job1"},
      {"n = 4\nwrite(db_get_jobnames_for_a_code(32, n, sn, ids, sd, pr, iv), n, sn(1), ids(1), iv(1))", "0 1 job1 2 2"},
      {"write(db_update_jobname_for_a_code(32, \"job2\", \"d\", 5, 2, n), n, db_get_job_name_given_id(2, nm), nm)",
       "0 2 0 job2"},
      {"write(db_delete_job_name(2), db_count_all_job_name_ids(n), n)", "0 0 1"},
  };
  // Step 1 cannot be deleted while the list of job 2 names it, hence 13000005. Asking for job ids
  // with room for 1 gives 13000093 but sets n to 2, the room needed; with room for 4 both ids
  // arrive. The walk over names returns a name twice, once for each job, before 13000117. Renaming
  // job 2 keeps its id, and deleting it leaves one job.
  runCases(cases, std::size(cases));
}

// All cases but one work on parameter set 1, which fills up to three entries: SE_NAME, NSTEP and
// the matrix M. The other asks for set 9, which has no entries.
TEST_F(DbFlcBlt, ParameterSetEntries) {
  // A text entry has type 4 and an integer entry type 1, so NSTEP reads back as type 1 with value
  // 5. M is 2 by 3: reading it into six gives 6. last, and reading it into two gives only the
  // first two values, ending in 2. Set id 0 is refused with 13000208, and asking for the matrix
  // size of NSTEP, which is no matrix, gives 13000203.
  const DbFlcCase cases[] = {
      {"write(db_create_param_set_entry(1, \"SE_NAME\", 4, 0.0, \"PLATE\", 0), "
       "db_create_param_set_entry(1, \"NSTEP\", 1, 0.0, \"\", 5), db_count_param_set_entries(1, n), n)",
       "0 0 0 2"},
      {"write(db_get_param_set_entry(1, \"NSTEP\", n, x, ds, m), n, m, db_create_param_set_entry(0, \"X\", 1, 0.0, "
       "\"\", 1))",
       "0 1 5 13000208"},
      {"write(db_create_pset_matrix_entry(1, \"M\", 2, 3, [1.0, 2.0, 3.0, 4.0, 5.0, 6.0]), "
       "db_get_pset_matrix_size(1, \"M\", n, m), n, m)",
       "0 0 2 3"},
      {"write(db_get_pset_matrix_entry(1, \"M\", six), six(6), db_get_pset_matrix_entry(1, \"M\", two), two(2))",
       "0 6. 0 2."},
      {"write(db_get_pset_matrix_size(1, \"NSTEP\", n, m))", "13000203"},
      {"n = 5\nwrite(db_get_param_set_entries(1, n, pn, ty, rv, pt, iv), n)", "13000072 5"},
      {"n = 3\nwrite(db_get_param_set_ent_kvs(1, n, pn, ty, rv, pt, iv), n)", "0 3"},
      {"n = 2\nwrite(db_get_param_set_entries(9, n, pn, ty, rv, pt, iv), n)", "13000203 0"},
      {"v = \"old\"\nwrite(db_get_param_set_entry_vstring(1, \"SE_NAME\", n, x, v, m), n, v)", "0 4 PLATE"},
      {"write(db_get_param_set_entry_vstring(1, \"SE_NAME\", n, x, m, id), n, x, id)", "20001 0 0. -1"},
      {"write(db_delete_param_set_entry(1, \"M\"), db_count_param_set_entries(1, n), n, "
       "db_delete_param_set_entries(1), db_count_param_set_entries(1, m), m)",
       "0 0 2 0 0 0"},
  };
  // For the list calls n is the number of entries wanted: 5 with three stored gives 13000072 and n
  // stays 5, 3 succeeds, and the empty set 9 sets n to 0. The text call replaces "old" in v by the
  // whole stored text; given an integer instead of a string it answers 20001 and sets id to -1.
  // Removing M leaves 2 entries, removing the rest 0.
  runCases(cases, std::size(cases));
}

// An identifier widget carries an id and a type. It must be created before it is read, and it can
// be freed once: the first free answers 0, the second 1.
TEST_F(DbFlcBlt, IdentifierWidgets) {
  // Creating 7 in a widget that holds 42 replaces the id, so the later read gives 7. On a database
  // without parameter sets the maximum id is 0, yet the widget still has the ParamSet type. An
  // unset widget gives 7000009 and n stays 0. The type name WorksWithAnything has 17 characters,
  // so s8 with room for 8 gives 7000014.
  const DbFlcCase cases[] = {
      {"write(dbw_create_id(42, w), dbw_wid_to_id(n, w), n)\nwrite(dbw_create_id(7, w), dbw_wid_to_id(m, w), m, "
       "dbw_wid_list_type(id, st, nm, w), id, st, nm, dbw_free_wid(w), dbw_free_wid(w))",
       "0 0 42 0 0 7 0 135 3 WorksWithAnything 0 1"},
      {"v = \"\"\nwrite(dbw_get_max_param_set_id(w), dbw_wid_list_type(n, m, v, w), n, m, v, dbw_wid_to_id(id, w), "
       "id, dbw_free_wid(w))",
       "0 0 135 5 ParamSet 0 0 0"},
      {"write(dbw_wid_to_id(n, w), n, dbw_wid_list_type(m, id, nm, w))", "7000009 0 7000009"},
      {"write(dbw_create_id(1, w), dbw_wid_list_type(n, m, s8, w), dbw_wid_list_type(n, m, id, w), dbw_free_wid(w))",
       "0 7000014 7000009 0"},
  };
  runCases(cases, std::size(cases));
}
