// A job made through the load-case and job bindings and translated: a plate
// is read into a new database, a script run by the interpreter creates a
// load case, a job with its parameter set and its job list, and the forward
// translation of that job writes the file its parameter set names, reading
// the load case its load factor names.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "bindings/db/dbflcblt.h"
#include "db/fa/lc/dbjob.h"
#include "sm/interface/smblt.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"
#include "tests/e2e/plate_deck.h"
#include "tests/sm/smtestrun.h"

#ifdef KDBINIT_EXE
namespace {

class E2EBind34Job : public dbtest::SessionTest {};

std::string e2eBind34Run(const std::string& text) {
  std::string all;
  for (const std::string& line : smtest::Run(text)) all += (all.empty() ? "" : " ") + line;
  return all;
}

}  // namespace

TEST_F(E2EBind34Job, AJobMadeByAScriptIsTranslated) {
  const PlateDeck plate{2, 1};
  const std::string dir = e2eTmp() + "/e2e_bind34";
  std::string why;
  const std::string db = e2eReadPlateIntoNewDatabase(plate, "e2e_bind34", "job", &why);
  ASSERT_FALSE(db.empty()) << why;

  ASSERT_EQ(open(db), 0);
  SmInit();
  if (!SmBltFind("db_create_load_case")) DbFlcBltRegister();
  const std::string written = e2eBind34Run(
      "INTEGER st, n, lc, job, pset, lcs(1)\n"
      "st = db_create_load_case(\"Scripted\", 0, \"made by a script\", 0, lcs, \"\", 0.0, lcs, lc)\n"
      "lcs(1) = lc\n"
      "st = db_create_job_name_for_a_code(32, \"scripted\", \"job made by a script\", 0, job, pset)\n"
      "write(st, db_create_param_set_entry(pset, \"SUPERELEMENT\", 4, 0.0, \"ScriptedT1.FEM\", 0), "
      "db_create_param_set_entry(pset, \"NUM_LOAD_COMBINATIONS\", 1, 0.0, \"\", 1), "
      "db_create_param_set_entry(pset, \"NUM_LOAD_FACTORS_1\", 1, 0.0, \"\", 1), "
      "db_create_param_set_entry(pset, \"LOAD_FACTOR_1_1\", 4, 0.0, \"1.0 Scripted\", 0))\n"
      "write(db_create_job_name_list(job, 1, lcs), db_get_lc_id_given_job_seq(32, \"scripted\", 1, n), n == lc)\n"
      "write(db_count_param_set_entries(pset, n), n)\n");
  EXPECT_EQ(written, "0 0 0 0 0 0 0 TRUE 0 4") << written;
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  smtest::Clean({"st", "n", "lc", "job", "pset", "lcs"});
  DbCloseDatabase();

  RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "scripted"});
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  const std::vector<E2ECard> cards = e2eCards(e2eSlurp(dir + "/ScriptedT1.FEM"));
  ASSERT_FALSE(cards.empty()) << fwd.out;
  int nodes = 0, elements = 0;
  for (const E2ECard& c : cards) {
    nodes += c.keyword == "GNODE";
    elements += c.keyword == "GELMNT1";
  }
  EXPECT_EQ(nodes, plate.nodes());
  EXPECT_EQ(elements, plate.elements());
  EXPECT_EQ(cards.back().keyword, "IEND");
  const std::string log = e2eSlurp(dir + "/ScriptedT1.FEM.mlg");
  EXPECT_NE(log.find(" .... reading load case [Scripted]"), std::string::npos) << log;

  // The job and its list stay in the database after the run.
  ASSERT_EQ(open(db), 0);
  int job = 0, lc = 0;
  EXPECT_EQ(DbGetIdGivenJobNameCode(32, "scripted", &job), 0);
  EXPECT_EQ(DbFGetLcIdGivenJobSeq(32, "scripted", 1, &lc), 0);
  EXPECT_GT(lc, 0);
  DbCloseDatabase();
}
#endif
