// Loads and boundary conditions made through the load/BC bindings and written
// by the forward translation: a 2 x 1 plate is read into a new database; a
// script run by the interpreter creates a displacement and a force on
// application regions of nodes, with their input data and FE regions, marks
// them evaluated and reads them back through the record built-ins; the
// active load case takes both, and the written file holds the fixed nodes and
// the nodal forces.
#include <sys/stat.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "bindings/db/dbflbcblt.h"
#include "bindings/lbc/dbflbcbltnames.h"
#include "bindings/lbc/dbflbcbltrecords.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lc/dblcquery.h"
#include "db/fa/lc/dbloadcase.h"
#include "sm/interface/smblt.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"
#include "tests/e2e/plate_deck.h"
#include "tests/sm/smtestrun.h"

#ifdef KDBINIT_EXE
namespace {

class E2ELbcScript : public dbtest::SessionTest {};

std::string e2eLbcRun(const std::string& text) {
  std::string all;
  for (const std::string& line : smtest::Run(text)) all += (all.empty() ? "" : " ") + line;
  return all;
}

}  // namespace

TEST_F(E2ELbcScript, LoadsAndBoundaryConditionsMadeThroughTheBindingsAreWritten) {
  const PlateDeck plate{2, 1};
  const std::string dir = e2eTmp() + "/e2e_lbcscript";
  std::string why;
  const std::string db = e2eReadPlateIntoNewDatabase(plate, "e2e_lbcscript", "lbc", &why);
  ASSERT_FALSE(db.empty()) << why;

  ASSERT_EQ(open(db), 0);
  SmInit();
  if (!SmBltFind("db_create_lbc_new")) DbFlbcBltRegister();
  if (!SmBltFind("db_get_lbc_name")) DbFlbcBltRegisterNames();
  if (!SmBltFind("db_get_lbc_new")) DbFlbcBltRegisterRecords();
  // Nodes 1 and 4 (the edge x = 0) fixed, nodes 3 and 6 (x = 0.2) pushed
  // down; each LBC holds two vector variables and one FE region per node.
  const std::string script =
      "INTEGER st, fix, push, dims(3) = 0, 0, 0, none(3) = 0, 0, 0, region(3) = 1, 0, 0\n"
      "INTEGER kinds(2) = 123, 123, subs(2) = 0, 0, fixed(2) = 1, 4, pushed(2) = 3, 6, onregion(2) = 1, 1\n"
      "INTEGER norows(2) = 0, 0, unused(1) = 0, ids(2), counts(2), cat, typ, frame, dyn, flags(3), cp, od, eq, ac\n"
      "INTEGER nrows, vars(2), dtypes(2), svs(2), dyns(2), evals(2), ints(2), fids(6), dfids(6), regs(6), nodes(2)\n"
      "REAL zero(3) = 0, 0, 0, down(3) = 0, 0, -50, noreal(1) = 0, scale, vals(6)\n"
      "STRING nm[32], chars[8](2)\n"
      "st = db_create_lbc_new(\"FixEdge\", 1, 6, dims, 0, -1, 1.0, none, 0, 0, 0, 0, fix)\n"
      "write(st, db_create_lbc_input_data(fix, 1, 3, 1, 0, 0, 0, \"\", zero, none, none, region, 0), "
      "db_create_lbc_input_data(fix, 2, 3, 1, 0, 0, 0, \"\", zero, none, none, region, 0), "
      "db_create_bulk_lbc_app_region_n(fix, 1, 2, kinds, fixed, subs, subs), "
      "db_create_lbc_fem_data(fix, 2, kinds, fixed, subs, subs, onregion, norows, unused, unused, unused, unused, "
      "unused, noreal, unused), db_lbc_set_evaluated(fix, TRUE))\n"
      "st = db_create_lbc_new(\"PushEdge\", 1, 7, dims, 0, -1, 1.0, none, 0, 0, 0, 0, push)\n"
      "write(st, db_create_lbc_input_data(push, 1, 3, 1, 0, 0, 0, \"\", down, none, none, region, 0), "
      "db_create_lbc_input_data(push, 2, 3, 1, 0, 0, 0, \"\", zero, none, none, region, 0), "
      "db_create_bulk_lbc_app_region_n(push, 1, 2, kinds, pushed, subs, subs), "
      "db_create_lbc_fem_data(push, 2, kinds, pushed, subs, subs, onregion, norows, unused, unused, unused, unused, "
      "unused, noreal, unused), db_lbc_set_evaluated(push, TRUE))\n"
      "write(db_count_lbc(st), st, db_get_lbc_id(\"PushEdge\", st), st == push)\n"
      "write(db_get_lbc_new(push, nm, cat, typ, dims, dyn, frame, scale, flags, cp, od, eq, ac), nm, cat, typ)\n"
      "write(db_count_lbc_appl_region_entity(fix, ids, counts), ids(1), counts(1), ids(2), counts(2))\n"
      "write(db_get_bulk_lbc_input_data(push, nrows, vars, dtypes, svs, dyns, evals, ints, chars, vals, fids, "
      "dfids, regs, nodes), nrows, vals(3))\n"
      "write(db_count_lbc_fem_data(push, st, none), st, none(1))\n";
  const std::string written = e2eLbcRun(script);
  EXPECT_EQ(written, "0 0 0 0 0 0 0 0 0 0 0 0 0 2 0 TRUE 0 PushEdge 1 7 0 1 2 0 0 0 2 -50. 0 2 2") << written;
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  int fix = 0, push = 0;
  ASSERT_EQ(DbFGetLbcId("FixEdge", &fix), 0);
  ASSERT_EQ(DbFGetLbcId("PushEdge", &push), 0);
  smtest::Clean({"st",     "fix",      "push",   "dims",   "none", "region", "kinds", "subs",  "fixed",
                 "pushed", "onregion", "norows", "unused", "ids",  "counts", "cat",   "typ",   "frame",
                 "dyn",    "flags",    "cp",     "od",     "eq",   "ac",     "nrows", "vars",  "dtypes",
                 "svs",    "dyns",     "evals",  "ints",   "fids", "dfids",  "regs",  "nodes", "zero",
                 "down",   "noreal",   "scale",  "vals",   "nm",   "chars"});

  // The active load case takes both (no load-case built-in is registered by
  // these bindings).
  char active[256] = "";
  int caseId = 0;
  ASSERT_EQ(DbFGetActiveLoadCase(active), 0);
  ASSERT_EQ(DbGetLoadCaseId(active, &caseId), 0);
  const int lbcs[2] = {fix, push}, priorities[2] = {0, 0};
  const float scales[2] = {1.0f, 1.0f};
  ASSERT_EQ(DbModifyLoadCase2(caseId, active, 1.0f, 0, "Default load case", 2, lbcs, scales, priorities, "", 0.0f), 0);
  ASSERT_EQ(DbCommit(), 0);
  DbCloseDatabase();

  RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "lbc_lbc"});
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  const std::string text = e2eSlurp(dir + "/Reader_JobT1.FEM");
  const std::vector<E2ECard> out = e2eCards(text);
  std::map<int, int> idOfNumber;
  for (const E2ECard& c : out)
    if (c.keyword == "GNODE") idOfNumber[int(c.values[1])] = int(c.values[0]);
  std::set<int> fixedIds;
  std::map<int, double> zForce;
  for (const E2ECard& c : out) {
    if (c.keyword == "BNBCD") fixedIds.insert(idOfNumber[int(c.values[0])]);
    if (c.keyword == "BNLOAD") zForce[idOfNumber[int(c.values[4])]] += c.values[8];
  }
  EXPECT_EQ(fixedIds, (std::set<int>{1, 4})) << text;
  EXPECT_EQ(zForce, (std::map<int, double>{{3, -50.0}, {6, -50.0}})) << text;
}
#endif
