// Global variables: creation with reuse of equal rows, pairing, the bulk
// read, distinct-name listings, extremes and the look-up by name.
#include "db/results/resaccess/globalvar.h"

#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lc/dbloadcase.h"
#include "db/results/resload/dbsubcase.h"
#include "tests/db/fa/lc/lctest.h"

namespace {

class GlobalVarTest : public lctest::LcDbTest {
 protected:
  void SetUp() override {
    LcDbTest::SetUp();
    // The variables refer to coordinate frames by id, so frames 1 and 2 must exist before any are
    // created. Frame 99, used further down, is absent on purpose.
    for (int id : {1, 2}) {
      KdbRef<CoordinateFrame> frame;
      ASSERT_TRUE(CoordinateFrame::insert(frame, id).isOk());
    }
    lc_ = loadCase("LC");
    rc_ = resultCase(lc_, "Step");
  }
  static int loadCase(const char* name) {
    int id = 0;
    EXPECT_EQ(DbCreateLoadCase(name, 0, "", 0, nullptr, "", 0.0f, nullptr, &id), 0);
    return id;
  }
  static int resultCase(int lc, const char* title) {
    int id = 0, id2 = 0;
    EXPECT_EQ(DbCreateExternalSubCase(lc, title, &id, &id2), 0);
    return id;
  }
  struct Var {
    std::string label;
    int form;
    int cid;
    float first;
  };
  // Creates the variables in one call; their ids, -1 where none was given.
  static std::vector<int> create(int rc, const std::vector<Var>& vars, int* status = nullptr) {
    const size_t n = vars.size();
    // Each label takes 80 characters padded with blanks and has no terminating null. A label must
    // fit into its 80, since nothing here cuts it.
    std::vector<char> labels(n * 80, ' ');
    // The ids start at -1, so an entry the call never reached can be told from one that got an id.
    std::vector<int> forms, types, cids, ids(n, -1);
    std::vector<float> values(n * 6, 0.0f);
    for (size_t i = 0; i < n; ++i) {
      std::memcpy(&labels[i * 80], vars[i].label.data(), vars[i].label.size());
      forms.push_back(vars[i].form);
      // Type and last value are derived from the position in the call, so a record read back can
      // be traced to its entry: the third one gets type 12 and last value 2.
      types.push_back(static_cast<int>(i) + 10);
      cids.push_back(vars[i].cid);
      values[i * 6] = vars[i].first;
      values[i * 6 + 5] = static_cast<float>(i);
    }
    const int st = DbFCreateGlobalVariables(static_cast<int>(n), rc, labels.data(), forms.data(), types.data(),
                                            cids.data(), "Solver", values.data(), ids.data());
    // A caller that passes a status pointer checks the result itself. Otherwise the call is
    // expected to succeed.
    if (status)
      *status = st;
    else
      EXPECT_EQ(st, 0);
    return ids;
  }
  // Lists names for the given result cases, else for the load case, else, with lc 0, for the whole
  // database. A max of 0 sets no limit.
  static std::vector<std::string> names(int lc, const std::vector<int>* rcs, int max, int* count) {
    // There is room for ten names of 8 characters, filled with 'x'. Reading stops at the first
    // entry still starting with 'x', so no name used with this helper may begin with that letter.
    std::vector<char> buffer(10 * 8, 'x');
    const int st =
        rcs  ? DbGetGVNamesForResCases(static_cast<int>(rcs->size()), rcs->data(), max, 8, count, buffer.data())
        : lc ? DbGetGVNamesForLoadCase(lc, max, 8, count, buffer.data())
             : DbGetAllGVNames(max, 8, count, buffer.data());
    EXPECT_EQ(st, 0);
    std::vector<std::string> out;
    for (int i = 0; i < 10 && buffer[static_cast<size_t>(i) * 8] != 'x'; ++i)
      out.emplace_back(&buffer[static_cast<size_t>(i) * 8], strnlen(&buffer[static_cast<size_t>(i) * 8], 8));
    return out;
  }
  int lc_ = 0;
  int rc_ = 0;
};

TEST_F(GlobalVarTest, CreationReusesEqualRowsAndReadsBackInKeyOrder) {
  const std::vector<int> first = create(rc_, {{"Time", 1, 1, 0.5f}});
  ASSERT_EQ(first, (std::vector<int>{1}));
  const std::vector<int> ids = create(rc_, {{"Freq", 1, 1, 2.0f}, {"Time", 1, 2, 9.0f}, {"", 3, 2, 4.0f}});
  EXPECT_EQ(ids[1], first[0]);  // same label and form: the existing row
  // Freq and the blank label are the two new rows, yet their ids differ by 2: the reused Time
  // between them used up a number as well.
  EXPECT_EQ(ids[2] - ids[0], 2);
  EXPECT_EQ(create(rc_, {{"Time", 2, 1, 1.0f}})[0], ids[2] + 1);  // another form is another variable

  GlobalVarHolder h{7, nullptr};
  ASSERT_EQ(DbBulkGetAllGlobalVariables(rc_, &h), 0);
  ASSERT_EQ(h.count, 4);
  std::vector<std::string> labels;
  for (int i = 0; i < h.count; ++i) labels.emplace_back(h.records[i].label);
  // The records come sorted by label and not by id. The blank label reads back as one blank, and
  // the two Time rows follow each other with form 1 first.
  EXPECT_EQ(labels, (std::vector<std::string>{" ", "Freq", "Time", "Time"}));
  const GlobalVarRecord& blank = h.records[0];
  EXPECT_EQ(blank.loadCaseId, lc_);
  EXPECT_EQ(blank.resultCaseId, rc_);
  EXPECT_EQ(blank.id, ids[2]);
  EXPECT_EQ(blank.numericalForm, 3);
  EXPECT_EQ(blank.coordSysType, 12);
  EXPECT_EQ(blank.cid, 2);
  EXPECT_STREQ(blank.createdByCode, "Solver");
  EXPECT_FLOAT_EQ(blank.values[0], 4.0f);
  EXPECT_FLOAT_EQ(blank.values[5], 2.0f);
  EXPECT_EQ(blank.associatedId, 0);
  // The second call offered 9.0 and frame 2 for this variable. The old 0.5 shows that reuse stores
  // nothing, and that the frame is not part of the comparison.
  EXPECT_FLOAT_EQ(h.records[2].values[0], 0.5f);  // the reused row kept its values
  EXPECT_EQ(DbFreeGlobalVars(&h), 0);
  EXPECT_EQ(h.records, nullptr);
}

TEST_F(GlobalVarTest, CreationStopsAtAMissingFrameOrResultCase) {
  int st = -1;
  // Frame 99 does not exist, so the call ends at B. C is never tried although it is valid, A stays
  // stored, and the status is still 0; the ids left at -1 are the sign that entries are missing.
  const std::vector<int> ids = create(rc_, {{"A", 1, 1, 1.0f}, {"B", 1, 99, 1.0f}, {"C", 1, 1, 1.0f}}, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(ids, (std::vector<int>{1, -1, -1}));
  EXPECT_EQ(GlobalVariable::getCount(), 1);
  create(rc_ + 50, {{"A", 1, 1, 1.0f}}, &st);
  EXPECT_EQ(st, DB_STS_RESULT_CASE_CHECK_FAILED);
}

TEST_F(GlobalVarTest, PairsAreMutual) {
  const std::vector<int> ids = create(rc_, {{"Re", 1, 1, 1.0f}, {"Im", 1, 1, 2.0f}});
  ASSERT_EQ(DbFAssocGlobalVariables(1, rc_, &ids[0], &ids[1]), 0);
  GlobalVarHolder h{0, nullptr};
  ASSERT_EQ(DbBulkGetAllGlobalVariables(rc_, &h), 0);
  ASSERT_EQ(h.count, 2);
  for (int i = 0; i < h.count; ++i) {
    const GlobalVarRecord& rec = h.records[i];
    // One call set both directions, so each record must name the other one.
    EXPECT_EQ(rec.associatedId, rec.id == ids[0] ? ids[1] : ids[0]) << rec.label;
  }
  DbFreeGlobalVars(&h);
  const int missing = 77;
  EXPECT_EQ(DbFAssocGlobalVariables(1, rc_, &ids[0], &missing), DB_STS_GLOBAL_VARS_NOT_FOUND);
  EXPECT_EQ(DbFAssocGlobalVariables(1, rc_ + 9, &ids[0], &ids[1]), DB_STS_RESULT_CASE_CHECK_FAILED);
}

TEST_F(GlobalVarTest, BulkReadOfNothingIsNotFoundWithAnEmptyHolder) {
  for (int rc : {rc_, rc_ + 40}) {
    // The holder starts with a count and a non-null pointer, to show that the call clears both.
    // The pointer is never followed. An existing case without variables and an unknown case give
    // the same status.
    GlobalVarHolder h{3, reinterpret_cast<GlobalVarRecord*>(&h)};
    EXPECT_EQ(DbBulkGetAllGlobalVariables(rc, &h), DB_STS_GLOBAL_VARS_NOT_FOUND) << rc;
    EXPECT_EQ(h.count, 0);
    EXPECT_EQ(h.records, nullptr);
  }
}

TEST_F(GlobalVarTest, NameListingsCountEveryDistinctNameOfTheirScope) {
  const int rc2 = resultCase(lc_, "Step 2");
  const int otherLc = loadCase("Other");
  const int rc3 = resultCase(otherLc, "Step");
  create(rc_, {{"Time", 1, 1, 1.0f}, {"LongerThan8", 1, 1, 1.0f}});
  create(rc2, {{"Time", 1, 1, 2.0f}, {"Mode", 1, 1, 1.0f}});
  create(rc3, {{"Freq", 1, 1, 1.0f}, {"Eigen", 1, 1, 1.0f}, {"Load", 1, 1, 1.0f}});
  int count = 0;
  // Time occurs in both result cases of the load case but is listed once. The 11 letters of
  // LongerThan8 are cut to 8, which leaves no room for a terminating null.
  EXPECT_EQ(names(lc_, nullptr, 0, &count), (std::vector<std::string>{"Time", "LongerTh", "Mode"}));
  EXPECT_EQ(count, 3);
  // The limit of 2 cuts the list but not the count, which still gives the 6 distinct names of the
  // database.
  EXPECT_EQ(names(0, nullptr, 2, &count), (std::vector<std::string>{"Time", "LongerTh"}));
  EXPECT_EQ(count, 6);
  // The cases are given as rc3, rc2, but the names come out in the order of creation, with those
  // of rc2 first.
  const std::vector<int> rcs{rc3, rc2};
  EXPECT_EQ(names(0, &rcs, 0, &count), (std::vector<std::string>{"Time", "Mode", "Freq", "Eigen", "Load"}));
  EXPECT_EQ(count, 5);
  EXPECT_EQ(DbCountGVNames(&count), 0);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(DbGetGVNameCount(), 6);
}

TEST_F(GlobalVarTest, ExtremesKeepTheEarliestOfEqualFirstValues) {
  const int rc2 = resultCase(lc_, "Step 2");
  const int otherLc = loadCase("Other");
  const int rc3 = resultCase(otherLc, "Step");
  create(rc_, {{"Load", 1, 1, 3.0f}, {"Time", 1, 1, 100.0f}});
  // The second Load, of form 2, ties with the 3.0 in the first result case. Their last values, 1
  // and 0, tell which of the two was picked.
  create(rc2, {{"Load", 1, 1, 1.0f}, {"Load", 2, 1, 3.0f}});
  create(rc3, {{"Load", 1, 1, -50.0f}});
  struct Case {
    const char* name;
    bool byLoadCase;
    std::vector<int> rcs;
    float min0, min5, max0, max5;  // first and last components; 7 = left as it was
  };
  const std::vector<Case> cases{
      {"Load  ", true, {}, 1.0f, 0.0f, 3.0f, 0.0f},         // 3.0 of the first variable, 1.0 of rc2
      {"Load", false, {rc2, rc_}, 1.0f, 0.0f, 3.0f, 1.0f},  // rc2 first: its 3.0 comes first
      {"Load", false, {rc3}, -50.0f, 0.0f, -50.0f, 0.0f},
      {"load", true, {}, 7.0f, 7.0f, 7.0f, 7.0f},                // case matters
      {"Load", false, {rc_ + 90, rc3}, 7.0f, 7.0f, 7.0f, 7.0f},  // the walk stops at a missing case
  };
  for (const Case& c : cases) {
    float mn[6], mx[6];
    // Both results start at 7, so a case that finds nothing is recognised by values left
    // untouched. The status is 0 and n is 1 even then, so neither tells a caller whether the name
    // was found.
    std::fill(mn, mn + 6, 7.0f);
    std::fill(mx, mx + 6, 7.0f);
    int n = 0;
    const int st = c.byLoadCase
                       ? DbGetGVMinMaxForLoadCase(lc_, c.name, &n, mn, mx)
                       : DbGetGVMinMaxForResCases(static_cast<int>(c.rcs.size()), c.rcs.data(), c.name, &n, mn, mx);
    EXPECT_EQ(st, 0) << c.name;
    EXPECT_EQ(n, 1);
    EXPECT_FLOAT_EQ(mn[0], c.min0) << c.name;
    EXPECT_FLOAT_EQ(mn[5], c.min5) << c.name;
    EXPECT_FLOAT_EQ(mx[0], c.max0) << c.name;
    EXPECT_FLOAT_EQ(mx[5], c.max5) << c.name;
  }
}

TEST_F(GlobalVarTest, LookUpByNameChecksTheLoadCase) {
  create(rc_, {{"Time", 1, 1, 2.5f}});
  const int otherLc = loadCase("Other");
  float v[6] = {};
  int n = 0;
  // Blanks at the end of the name are ignored.
  EXPECT_EQ(ResGetGlobalVarByName(lc_, rc_, "Time   ", &n, v), 0);
  EXPECT_EQ(n, 1);
  EXPECT_FLOAT_EQ(v[0], 2.5f);
  EXPECT_EQ(ResGetGlobalVarByName(lc_, rc_, "Frequency", &n, v), DB_STS_GLOBAL_VAR_NAME_NOT_FOUND);
  // The result case and the name both exist, but the case belongs to another load case, so the
  // call fails before the name matters.
  EXPECT_EQ(ResGetGlobalVarByName(otherLc, rc_, "Time", &n, v), DB_STS_RESULT_CASE_CHECK_FAILED);
}

}  // namespace
