// The forward driver on the beam frame deck: the order of the file's
// sections, and the job parameters it reads, missing or malformed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dbparamset.h"
#include "db/util/dbsession.h"
#include "tests/e2e/e2e_frame_fixture.h"

#ifdef KDBINIT_EXE
namespace {

// The file's sections follow one another in the writer's order, whatever
// cards each section holds.
TEST_F(E2EBeamFrame, ForwardWritesItsSectionsInOrder) {
  ASSERT_TRUE(copyOfFrameRead("e2e_frame_order"));
  ASSERT_EQ(forward(kFrameJob).status, 0);
  const std::map<std::string, int> rank = {
      {"IDENT", 0},    {"DATE", 1},     {"GNODE", 2}, {"GCOORD", 2},  {"GELMNT1", 3}, {"GELREF1", 3},
      {"GIORH", 3},    {"GPIPE", 3},    {"GBOX", 3},  {"GBEAMG", 3},  {"GUNIVEC", 3}, {"GECCEN", 3},
      {"TDSETNAM", 4}, {"GSETMEMB", 4}, {"BLDEP", 6}, {"MISOSEL", 7}, {"IEND", 9}};
  const std::vector<E2ECard> cards = written();
  ASSERT_FALSE(cards.empty());
  EXPECT_EQ(cards.front().keyword, "IDENT");
  EXPECT_EQ(cards.back().keyword, "IEND");
  int last = 0;
  std::vector<int> seen;
  for (const E2ECard& c : cards) {
    const auto at = rank.find(c.keyword);
    if (at == rank.end()) continue;  // TEXT cards belong to several sections
    EXPECT_GE(at->second, last) << c.keyword << " after a card of section " << last;
    last = std::max(last, at->second);
    if (seen.empty() || seen.back() != at->second) seen.push_back(at->second);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 7, 9}));
}

// The driver's parameters: the analysis set, the result groups and the load
// combinations, each missing or malformed, with the messages that say so.
TEST_F(E2EBeamFrame, MissingAndMalformedJobParametersAreReported) {
  struct Entry {
    const char* name;
    int type;  // 1 integer, 4 text
    const char* text;
    int integer;
  };
  struct Case {
    const char* name;
    std::vector<const char*> removed;
    std::vector<Entry> added;
    std::vector<std::string> err, mlg;
  };
  const std::vector<Case> cases = {
      {"set", {"ANALYSIS_SET"}, {}, {"Could not find specification of ANALYSIS_SET\n - using whole model\n"}, {}},
      {"groups", {"NUM_RESULT_GROUPS"}, {}, {"Could not find specification of NUM_RESULT_GROUPS\n"}, {}},
      {"combinations",
       {},
       {{"NUM_LOAD_COMBINATIONS", 1, "", 1},
        {"NUM_LOAD_FACTORS_1", 1, "", 3},
        {"LOAD_FACTOR_1_1", 4, "1.0 Default", 0},
        {"LOAD_FACTOR_1_2", 4, "2.0", 0}},
       {"Could not find a load case in LOAD_FACTOR_1_2\n", "Could not find specification of LOAD_FACTOR_1_3\n"},
       {" .... reading load case [Default]\n"}},
  };
  for (const Case& c : cases) {
    const std::string name = std::string("e2e_frame_param_") + c.name;
    ASSERT_TRUE(copyOfFrameRead(name));
    const std::string job = kFrameJob;
    ASSERT_EQ(open(db_), 0);
    int jobId = 0, paramSet = 0, status = 0;
    char jobName[256], description[256];
    ASSERT_EQ(DbGetIdGivenJobNameCode(32, job.c_str(), &jobId), 0);
    ASSERT_EQ(DbGetJobInfo(32, jobId, jobName, description, &paramSet, &status), 0);
    for (const char* removed : c.removed) ASSERT_EQ(DbFDeleteParamSetEntry(paramSet, removed), 0) << removed;
    for (const Entry& e : c.added)
      ASSERT_EQ(DbCreateParamSetEntryF(paramSet, e.name, e.type, 0.0, e.text, e.integer), 0) << e.name;
    ASSERT_EQ(DbCloseDatabase(), 0);

    const RunResult fwd = forward(job);
    EXPECT_EQ(fwd.status, 0) << c.name << fwd.out;
    const std::string err = e2eSlurp(dir_ + "/Reader_JobT1.FEM.err");
    const std::string mlg = e2eSlurp(dir_ + "/Reader_JobT1.FEM.mlg");
    for (const std::string& line : c.err) EXPECT_NE(err.find(line), std::string::npos) << c.name << ": " << err;
    for (const std::string& line : c.mlg) EXPECT_NE(mlg.find(line), std::string::npos) << c.name << ": " << mlg;
  }
}

}  // namespace
#endif
