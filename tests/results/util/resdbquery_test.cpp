// Queries of the results tables: load cases and result cases, result types
// with their titles and complex pairs, layers, global variables and the
// selection of result cases by a global variable, over a small model whose
// contents are known by construction.
#include "results/util/resdbquery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lc/dbloadcase.h"
#include "db/fa/lc/dblcquery.h"
#include "db/results/resaccess/globalvar.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resload/dbsubcase.h"
#include "results/DataRegister/drbuild.h"
#include "results/util/rescreate.h"
#include "results/util/resextract.h"
#include "tests/results/DataRegister/drresultsmodel.h"

namespace {

// Blank space at the end of each label is dropped before the two are joined with a comma, and an
// empty secondary label leaves the primary alone, without a comma.
TEST(ResDbMakeTitle, ShortLongAndVeryLongLabels) {
  struct Case {
    std::string primary, secondary, title;
  };
  const std::string forty = "Averaged stress over the element faces x";  // 40 characters
  const std::string thirty = "Maximum principal, upper layer";           // 30 characters
  const std::string seventy(70, 's');
  // Joined in full, the third case would need 40 + 2 + 30 = 72 characters, so its primary is cut
  // after the first word and the blank stays. In the fourth an asterisk stands for the primary,
  // and the secondary keeps 65 of its 66 characters, which makes 3 + 65 = 68. The fifth has a
  // primary without a blank to cut at, so it too becomes an asterisk although the secondary is
  // short.
  const Case cases[] = {
      {"Stress Tensor  \t", "Von Mises\n", "Stress Tensor, Von Mises"},
      {"Displacement", "", "Displacement"},
      {forty, thirty, "Averaged , " + thirty},
      {forty, forty + "abcdefghijklmnopqrstuvwxyz", "*, " + forty + "abcdefghijklmnopqrstuvwxy"},
      {"Word" + std::string(70, 'w'), thirty, "*, " + thirty},
  };
  (void)seventy;
  for (const Case& c : cases) {
    // The zeroed buffers supply the terminators that the copies below leave out; the longest label
    // here has 74 characters.
    char p[81] = {}, s[81] = {}, title[81] = {};
    std::memcpy(p, c.primary.c_str(), c.primary.size());
    std::memcpy(s, c.secondary.c_str(), c.secondary.size());
    ResDbMakeTitle(p, s, title);
    EXPECT_EQ(std::string(title), c.title) << c.primary;
  }
}

TEST(ResDbCompareTrimmed, TrailingBlanksDoNotCount) {
  // Writable arrays, because the comparison cuts the trailing blanks in the caller's own text, as
  // the check of a below shows.
  char a[] = "Time   ", b[] = "Time", c[] = "Tima ";
  EXPECT_EQ(ResDbCompareTrimmed(a, b), 0);
  EXPECT_STREQ(a, "Time");
  // After trimming, "Tima" sorts before "Time" at the fourth letter. The result is exactly -1 or
  // 1, and swapping the arguments swaps the sign.
  EXPECT_EQ(ResDbCompareTrimmed(c, b), -1);
  EXPECT_EQ(ResDbCompareTrimmed(b, c), 1);
}

// LC1 holds "Static" (stresses and displacements at the layer "Mid"), LC2
// no result case, LC3 four result cases "T1" to "T4" whose variable "Time"
// is 1, 2 and 3 (T4 has none) and whose T2 also has "Freq" = 50.
class ResDbQueryTest : public drresults::ResultsModel {
 protected:
  void SetUp() override {
    // The model comes first, since LC1 is looked up in it. A fatal failure in here keeps the test
    // body from running, while TearDown still runs.
    ResultsModel::SetUp();
    DrContainersReset();
    ASSERT_EQ(DbGetLoadCaseId("LC1", &lc1_), 0);
    ASSERT_EQ(DbCreateLoadCase("LC2", 0, "", 0, nullptr, "", 0.0f, nullptr, &lc2_), 0);
    ASSERT_EQ(DbCreateLoadCase("LC3", 0, "", 0, nullptr, "", 0.0f, nullptr, &lc3_), 0);
    for (int i = 0; i < 4; ++i) {
      int id = 0, id2 = 0;
      ASSERT_EQ(DbCreateExternalSubCase(lc3_, ("T" + std::to_string(i + 1)).c_str(), &id, &id2), 0);
      t_.push_back(id);
      // T4 is left without "Time" on purpose: the selection by variable below depends on a result
      // case that has no value to compare.
      if (i < 3) variable(id, "Time", float(i + 1));
    }
    // The trailing blanks are part of the data; the queries are expected to give the name back as
    // "Freq". It is created after the "Time" variables, and the order by first id relies on that.
    variable(t_[1], "Freq    ", 50.0f);
  }
  void TearDown() override {
    // What was extracted from the model goes before the model does.
    ResUtlClearResult();
    DrContainersReset();
    ResultsModel::TearDown();
  }
  // Stores one number as a global variable of result case rc. A failed assertion in here leaves
  // only this helper, not its caller.
  void variable(int rc, const char* label, float value) {
    // The label goes in as one field of 80 characters padded with blanks and without a terminator,
    // so label may not be longer than 80.
    char labels[80];
    std::memset(labels, ' ', sizeof labels);
    std::memcpy(labels, label, std::strlen(label));
    const int form = 1, type = 0, cid = frame_;
    float values[6] = {value, 0, 0, 0, 0, 0};
    int id = 0;
    ASSERT_EQ(DbFCreateGlobalVariables(1, rc, labels, &form, &type, &cid, "Solver", values, &id), 0);
  }
  int lc1_ = 0, lc2_ = 0, lc3_ = 0;
  // Entry i is the id of the result case named T followed by i + 1.
  std::vector<int> t_;
};

TEST_F(ResDbQueryTest, LoadCasesAndResultCases) {
  std::vector<int> ids, counts;
  ASSERT_EQ(ResUtlGetLoadcases(&ids, &counts), 0);
  // LC2 is left out because it has no result case. The counts run parallel to the ids.
  EXPECT_EQ(ids, (std::vector<int>{lc1_, lc3_}));
  EXPECT_EQ(counts, (std::vector<int>{1, 4}));
  int n = 0, cIds[3] = {}, cCounts[3] = {};
  ASSERT_EQ(ResUtlCGetLoadcases(&n, cIds, cCounts), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(cCounts[1], 4);
  std::vector<int> cases;
  ASSERT_EQ(ResUtlGetSubcases(lc3_, &cases), 0);
  EXPECT_EQ(cases, t_);
  // One result case of LC1 and four of LC3.
  EXPECT_EQ(ResDbCountResultCases(), 5);
  std::vector<int> all;
  ASSERT_EQ(ResDbGetResCaseIdList(&all), 0);
  EXPECT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0], rc_);
}

// Two stored results and a complex pair of which only the first member is
// listed; the list is ordered by primary id, then secondary id.
TEST_F(ResDbQueryTest, ResultTypesOncePerPairInIdOrder) {
  // The record holds load case, result case, primary id, secondary id and layer. The two zeros are
  // filled in by the call that creates the result, and the pair is read from there below.
  int ids[5] = {lc3_, t_[0], 0, 0, layer_};
  const int node = 1;
  const float v = 1.0f;
  ASSERT_EQ(ResUtlCCreateNodalResult(ids, "Pressure", "Real", 1, &node, 0, 1, &v), 0);
  int ids2[5] = {lc3_, t_[1], 0, 0, layer_};
  ASSERT_EQ(ResUtlCCreateNodalResult(ids2, "Pressure", "Imaginary", 1, &node, 0, 1, &v), 0);
  int real = 0, imaginary = 0;
  ASSERT_TRUE(DbResultTypeOfPair(ids[2], ids[3], &real));
  ASSERT_TRUE(DbResultTypeOfPair(ids2[2], ids2[3], &imaginary));
  // From here on the two types are one complex pair, and the queries list it under its first
  // member, the real one.
  ASSERT_EQ(DbFAssocResTypes(1, &real, &imaginary), 0);

  std::vector<int> pri, sec;
  // Four requests, three pairs expected: rc_ brings stress and displacement, T1 the real pressure,
  // T2 only the second member of the pair, and result case 999 does not exist and is passed over
  // without an error.
  const int lcs[] = {lc1_, lc3_, lc3_, lc3_}, rcs[] = {rc_, t_[0], t_[1], 999};
  ASSERT_EQ(ResUtlGetResultIds(4, lcs, rcs, &pri, &sec), 0);
  int stressPri = 0, stressSec = 0, dispPri = 0, dispSec = 0;
  ASSERT_EQ(DbGetPriResId("Stress", &stressPri), 0);
  ASSERT_EQ(DbGetSecResId(stressPri, "Tensor", &stressSec), 0);
  ASSERT_EQ(DbGetPriResId("Displacement", &dispPri), 0);
  ASSERT_EQ(DbGetSecResId(dispPri, "Translation", &dispSec), 0);
  std::vector<std::pair<int, int>> expected = {{stressPri, stressSec}, {dispPri, dispSec}, {ids[2], ids[3]}};
  // The ids are given out by the database, so the expected order is worked out here instead of
  // being written down.
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(pri.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pri[i], expected[i].first) << i;
    EXPECT_EQ(sec[i], expected[i].second) << i;
  }
  int number = 0, p[8], s[8], types[8];
  char titles[8][81];
  ASSERT_EQ(ResDbGetResultsRc(1, &rc_, &number, p, s, types, titles), 0);
  ASSERT_EQ(number, 2);
  // The titles follow the order of the primary ids, so which one comes first depends on the ids of
  // this run.
  const bool stressFirst = stressPri < dispPri;
  EXPECT_STREQ(titles[stressFirst ? 0 : 1], "Stress, Tensor");
  EXPECT_STREQ(titles[stressFirst ? 1 : 0], "Displacement, Translation");
  // Stress, displacement and the pair counted once; the imaginary member is not a fourth type.
  EXPECT_EQ(ResDbGetNbrOfResTypes(), 3);
  EXPECT_EQ(ResUtlGetResultIds(0, lcs, rcs, &pri, &sec), RESUTL_STS_NOTHING_FOUND);
  const int none[] = {999};
  EXPECT_EQ(ResUtlGetResultIds(1, &lc2_, none, &pri, &sec), RESUTL_STS_NOTHING_FOUND);

  // Starts at -1 so that the 0 expected further down can be told from a value that was never
  // written.
  int type = -1;
  ASSERT_EQ(ResUtlGetResultType(lc1_, rc_, stressPri, stressSec, &type), 0);
  EXPECT_EQ(type, 3);
  // A load case that does not hold the result is no error for this query: the status is 0 and the
  // type is 0.
  ASSERT_EQ(ResUtlGetResultType(lc2_, rc_, stressPri, stressSec, &type), 0);
  EXPECT_EQ(type, 0);
}

TEST_F(ResDbQueryTest, LayersOfAResult) {
  int stressPri = 0, stressSec = 0;
  ASSERT_EQ(DbGetPriResId("Stress", &stressPri), 0);
  ASSERT_EQ(DbGetSecResId(stressPri, "Tensor", &stressSec), 0);
  std::vector<int> layers;
  std::vector<std::string> labels;
  ASSERT_EQ(ResUtlGetResultLayers(lc1_, rc_, stressPri, stressSec, &layers, &labels), 0);
  EXPECT_EQ(layers, (std::vector<int>{layer_}));
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0], layerName());
  int n = 0, ids[2] = {};
  char sections[2][80];
  ASSERT_EQ(ResUtlCGetResultLayers(lc1_, rc_, stressPri, stressSec, &n, ids, sections), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(ids[0], layer_);
  EXPECT_STREQ(sections[0], "Mid");
  ASSERT_EQ(ResUtlCGetNumLayers(lc1_, rc_, stressPri, stressSec, &n), 0);
  EXPECT_EQ(n, 1);
  // Unlike the query for the type, the count of layers fails when the load case does not hold the
  // result.
  EXPECT_NE(ResUtlCGetNumLayers(lc2_, rc_, stressPri, stressSec, &n), 0);
}

TEST_F(ResDbQueryTest, GlobalVariableNamesAndValues) {
  std::vector<std::string> names;
  ASSERT_EQ(ResUtlGetGlobalVars(&names), 0);
  // Sorted here because this form is not checked for an order; the plain form below is.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Freq", "Time"}));
  ASSERT_EQ(ResUtlGetGVsForResCases(1, &t_[0], &names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"Time"}));
  // A load case without variables succeeds and empties the list, which still held "Time" from the
  // call before.
  ASSERT_EQ(ResUtlGetGVsForLoadCase(lc1_, &names), 0);
  EXPECT_TRUE(names.empty());
  // Ordered by the id of the first variable of each name: "Time" was made
  // first.
  int count = 4;
  char slots[4][80];
  // The count goes in as the number of slots, 4, and comes back as the number of names, 2.
  ASSERT_EQ(ResUtlCGetGlobalVars(&count, slots), 0);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(slots[0], "Time");
  EXPECT_STREQ(slots[1], "Freq");
  int keys[4];
  ASSERT_EQ(ResDbGetAllLcVars(&count, keys, slots), 0);
  EXPECT_EQ(count, 2);
  EXPECT_LT(keys[0], keys[1]);

  int n = -1;
  float values[6] = {-1, -1, -1, -1, -1, -1};
  ASSERT_EQ(ResUtlCGetGlobalVarForLc(lc3_, t_[1], "Freq", &n, values), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(values[0], 50.0f);
  // T1 has no "Freq". The call still returns 0 and leaves count and values as they were, so a
  // caller has to preset the count to notice it.
  n = -1;
  values[0] = -1;
  ASSERT_EQ(ResUtlCGetGlobalVarForLc(lc3_, t_[0], "Freq", &n, values), 0);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(values[0], -1.0f);
}

TEST_F(ResDbQueryTest, ResultCasesSelectedByAGlobalVariable) {
  struct Case {
    const char* letter;
    float first, second;
    std::vector<int> kept;  // indices into T1..T4
    // How many of the kept cases have the variable and meet the condition; T4 is kept as well but
    // not counted.
    int passed;
  };
  // With "Time" at 1, 2 and 3, between 1.5 and 3.0 passes T2 and T3, and between 2.0 and 2.0
  // passes T2, so both bounds are included. The letter a compares with the second bound (2 and 3
  // pass 2.0), the letter U with the first (1 passes 1.0), and o takes what lies outside both (1
  // and 3). Only the first letter counts, in either case.
  const Case cases[] = {
      {"B", 1.5f, 3.0f, {1, 2, 3}, 2}, {"between", 2.0f, 2.0f, {1, 3}, 1}, {"a", 0, 2.0f, {1, 2, 3}, 2},
      {"o", 1.5f, 2.5f, {0, 2, 3}, 2}, {"U", 1.0f, 0, {0, 3}, 1},
  };
  for (const Case& c : cases) {
    std::vector<int> ids;
    ASSERT_EQ(ResUtlGetSubcasesByGV(lc3_, "Time", 1, c.first, c.second, c.letter, &ids), 0) << c.letter;
    std::vector<int> expected;
    for (int k : c.kept) expected.push_back(t_[static_cast<size_t>(k)]);
    EXPECT_EQ(ids, expected) << c.letter;
    int count = 4, out[4] = {};
    ASSERT_EQ(ResUtlCGetSubcasesByGV(lc3_, "Time", 1, c.first, c.second, c.letter[0], &count, out), 0);
    // The count covers the cases that passed, while the array goes on with the ones that lack the
    // variable: for the first row the count is 2 and out holds T2, T3, T4.
    EXPECT_EQ(count, c.passed) << c.letter;
    EXPECT_EQ(std::vector<int>(out, out + expected.size()), expected) << c.letter;
  }
  std::vector<int> ids;
  EXPECT_EQ(ResUtlGetSubcasesByGV(lc3_, "Time", 1, 0, 1, "x", &ids), RESUTL_STS_BAD_SELECTION);
  // A load case without result cases is an error here, not an empty selection.
  EXPECT_NE(ResUtlGetSubcasesByGV(lc2_, "Time", 1, 0, 1, "a", &ids), 0);
}

}  // namespace
