// By-reference entries of the load-case and job binding file: blank-padded
// texts in and out, fixed and allocated temporaries, statuses unchanged.
#include "bindings/db/dbflcbltentries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dblcquery.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/fa/lc/dbparamset.h"
#include "tests/db/fa/lc/lctest.h"

namespace {

// Fixture for the by-reference entries, where numbers come as pointers and a text is followed by
// its length. Stored rows are checked through the C++ functions, so an entry is not judged by its
// own reverse.
class DbFlcEntries : public lctest::LcDbTest {
 protected:
  // The text blank-padded to the length, as a by-reference caller holds it.
  static std::string padded(const std::string& text, std::size_t length) {
    // A longer text is cut and a shorter one filled: "NSTEP" at length 80 becomes 5 letters and 75
    // blanks, without a terminating zero.
    std::string out = text.substr(0, std::min(text.size(), length));
    out.resize(length, ' ');
    return out;
  }
};

}  // namespace

TEST_F(DbFlcEntries, FixedNamesAreCutAndAllocatedNamesAreWhole) {
  const std::string name80(80, 'n');
  // 80 letters n and 20 letters x fill the 100 positions exactly, so no blank is added and the cut
  // at 80 is what matters.
  const std::string given = padded(name80 + std::string(20, 'x'), 100);
  const int type = 0, none = 0;
  const float map = 0.0f;
  int id = 0;
  // The creation keeps only 80 characters of the name, which is why the next lookup finds the load
  // case under name80.
  ASSERT_EQ(DB_CREATE_LOAD_CASE(given.data(), 100, &type, "  ", 2, &none, nullptr, "", 0, &map, nullptr, &id), 0);
  int found = 0;
  ASSERT_EQ(DbGetIdGivenLoadCaseName(name80.c_str(), &found), 0);
  EXPECT_EQ(found, id);
  ASSERT_EQ(DbAddLbcToLoadCase(id, 7, 1), 0);
  int count = 0;
  // This entry cuts the name in the same way, so the 100-character text still reaches the load
  // case and its one lbc.
  EXPECT_EQ(DB_COUNT_LBC_BY_LOAD_CASE(given.data(), 100, &count), 0);
  EXPECT_EQ(count, 1);
  found = -5;
  // The id lookup uses the whole text: with the 20 letters x it matches no load case, and the
  // output keeps the -5 set before the call.
  EXPECT_EQ(DB_GET_ID_GIVEN_LOAD_CASE_NAME(given.data(), 100, &found), DB_STS_LOAD_CASE_NOT_FOUND);
  EXPECT_EQ(found, -5);
  const std::string exact = padded(name80, 96);
  // 80 letters and 16 blanks do match, since trailing blanks are dropped before the lookup.
  EXPECT_EQ(DB_GET_ID_GIVEN_LOAD_CASE_NAME(exact.data(), 96, &found), 0);
  EXPECT_EQ(found, id);
}

TEST_F(DbFlcEntries, OutputNamesAreBlankPaddedOrCut) {
  int id = 0;
  ASSERT_EQ(DbCreateLoadCase("loadcase_long", 0, "", 0, nullptr, "", 0.0f, nullptr, &id), 0);
  ASSERT_EQ(DB_GET_ALL_LOAD_CASE_NAMES(), 0);
  std::string shortName(8, '#');
  // The 13-character name is cut to the 8 positions given, with no room taken for a terminator.
  EXPECT_EQ(DB_GET_NEXT_LOAD_CASE_NAME(shortName.data(), 8), 0);
  EXPECT_EQ(shortName, "loadcase");
  // The only name has been read, so the walk must be started again before the second read.
  ASSERT_EQ(DB_GET_ALL_LOAD_CASE_NAMES(), 0);
  std::string longName(120, '#');
  EXPECT_EQ(DB_GET_NEXT_LOAD_CASE_NAME(longName.data(), 120), 0);
  EXPECT_EQ(longName, padded("loadcase_long", 120));
  EXPECT_EQ(DB_GET_NEXT_LOAD_CASE_NAME(longName.data(), 120), 13000117);
  // The answer is 0 both for a plain load case and for an id that does not exist, so 0 does not
  // prove that the load case is there.
  EXPECT_EQ(DB_IS_LOAD_CASE_COMBINE(&id), 0);
  const int missing = 99;
  EXPECT_EQ(DB_IS_LOAD_CASE_COMBINE(&missing), 0);

  std::string description(40, '#');
  // The four trailing blanks are not stored; the description read back below is "new text" padded
  // by the entry itself.
  EXPECT_EQ(DB_MODIFY_LOAD_CASE_DESCRIPTION(&id, "new text    ", 12), 0);
  int type = 0, lbcs = 0;
  float map = 0.0f;
  std::string dynamic(10, '#');
  const std::string name = padded("loadcase_long", 20);
  // This load case has no lbcs, and null is passed for both arrays that would receive them.
  EXPECT_EQ(DB_GET_LOAD_CASE(name.data(), 20, &id, &type, description.data(), 40, &lbcs, nullptr, dynamic.data(), 10,
                             &map, nullptr),
            0);
  EXPECT_EQ(description, padded("new text", 40));
  // An empty stored text comes back as blanks over the full length, replacing each '#'.
  EXPECT_EQ(dynamic, std::string(10, ' '));
}

TEST_F(DbFlcEntries, JobsAndParameterSets) {
  int lc = 0, job = 0, set = 0;
  ASSERT_EQ(DbCreateLoadCase("lc", 0, "", 0, nullptr, "", 0.0f, nullptr, &lc), 0);
  ASSERT_EQ(DbCreateJobNameForACode(32, "job", "", 0, &job, &set), 0);
  const int code = 32, one = 1, two = 2;
  // The list has one entry, so sequence 1 finds the load case and sequence 2 below finds nothing
  // and leaves found at -3.
  ASSERT_EQ(DB_CREATE_JOB_NAME_LIST(&job, &one, &lc), 0);
  int found = -3;
  EXPECT_EQ(DB_GET_LC_ID_GIVEN_JOB_SEQ(&code, "job ", 4, &one, &found), 0);
  EXPECT_EQ(found, lc);
  found = -3;
  EXPECT_EQ(DB_GET_LC_ID_GIVEN_JOB_SEQ(&code, "job", 3, &two, &found), DB_STS_LOAD_CASE_NOT_FOUND);
  EXPECT_EQ(found, -3);
  EXPECT_EQ(DB_GET_ID_GIVEN_JOB_NAME_CODE(&code, "nojob", 5, &found), DB_STS_JOB_NOT_FOUND);

  // A job that does not exist: status 0, the texts come back blank.
  const int missing = 42;
  std::string jobName(6, '#'), jobDescription(6, '#');
  int pset = -1, status = -1;
  EXPECT_EQ(DB_GET_JOB_INFO(&code, &missing, jobName.data(), 6, jobDescription.data(), 6, &pset, &status), 0);
  EXPECT_EQ(jobName, "      ");
  // The number outputs keep their old value for a missing job, so a caller must set them
  // beforehand to tell this case from a real answer.
  EXPECT_EQ(pset, -1);

  const int integerType = 1, textType = 4, five = 5, zero = 0;
  const float none = 0.0f;
  ASSERT_EQ(DB_CREATE_PARAM_SET_ENTRY(&set, "NSTEP   ", 8, &integerType, &none, "", 0, &five), 0);
  ASSERT_EQ(DB_CREATE_PARAM_SET_ENTRY(&set, "SUPERELEMENT", 12, &textType, &none, "PLATE  ", 7, &zero), 0);
  // Number of entries wanted; the arrays below must have room for that many.
  int count = 2;
  // Texts lie one after another without separators, names 80 wide and texts 256 wide, so entry k
  // starts at k * 80 and k * 256. The '#' filling shows any position that is not padded.
  std::vector<char> names(2 * 80, '#'), texts(2 * 256, '#');
  int types[2] = {}, integers[2] = {};
  float reals[2] = {};
  EXPECT_EQ(DB_GET_PARAM_SET_ENTRIES(&set, &count, names.data(), types, reals, texts.data(), integers), 0);
  EXPECT_EQ(std::string(names.data(), 80), padded("NSTEP", 80));
  EXPECT_EQ(std::string(names.data() + 80, 80), padded("SUPERELEMENT", 80));
  EXPECT_EQ(std::string(texts.data() + 256, 256), padded("PLATE", 256));
  EXPECT_EQ(integers[0], 5);
  EXPECT_EQ(types[1], 4);
  int n = 0;
  EXPECT_EQ(DB_COUNT_PARAM_SET_ENTRIES(&set, &n), 0);
  EXPECT_EQ(n, 2);
  // Stored from "NSTEP" with three blanks, the entry is found by its bare five letters.
  EXPECT_EQ(DB_DELETE_PARAM_SET_ENTRY(&set, "NSTEP", 5), 0);
  EXPECT_EQ(DB_COUNT_PARAM_SET_ENTRIES(&set, &n), 0);
  EXPECT_EQ(n, 1);
}

TEST_F(DbFlcEntries, ResultsBulkBracketAnswersZero) {
  EXPECT_EQ(DB_BEGIN_RESULTS_DATA_BULK(), 0);
  EXPECT_EQ(DB_FLUSH_RESULTS_DATA_BULK(), 0);
  EXPECT_EQ(DB_END_RESULTS_DATA_BULK(), 0);
}
