// Job and step names, descriptions and parameter texts are handed out within
// their widths (80 and 256 characters and a terminator), whatever was stored.
#include <string>
#include <vector>

#include "db/fa/lc/dbastep.h"
#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dblcutil.h"
#include "db/fa/lc/dbparamset.h"
#include "tests/db/fa/lc/lctest.h"

namespace {

// Stores a 120-character name and a 400-character text through the job, step and parameter-set
// creators, then reads them back into guarded buffers and checks the cut text and the bytes behind
// it. guarded() fills a buffer with '#', a getter writes into it, and guardKept() then inspects
// what lies beyond the terminator's place. A buffer is made anew before another getter uses it, so
// a text left by an earlier read cannot satisfy a later check.
class LcWidthTest : public lctest::LcDbTest {
 protected:
  // A buffer of width + 1 characters followed by a guard of '#'.
  static std::vector<char> guarded(int width) { return std::vector<char>(static_cast<std::size_t>(width) + 9, '#'); }
  static bool guardKept(const std::vector<char>& b, int width) {
    // Index width belongs to the terminator, so the scan starts one past it: with a width of 80
    // the buffer has 89 characters and indices 81 to 88 are the guard.
    for (std::size_t k = static_cast<std::size_t>(width) + 1; k < b.size(); ++k)
      if (b[k] != '#') return false;
    return true;
  }
};

}  // namespace

TEST_F(LcWidthTest, LongTextsAreCutToTheirWidths) {
  const std::string longName(120, 'j'), longText(400, 't');
  int job = 0, set = 0, step = 0, stepSet = 0;
  ASSERT_EQ(DbCreateJobNameForACode(32, longName.c_str(), longText.c_str(), 0, &job, &set), 0);
  ASSERT_EQ(DbFCreateAnalysisStep(longName.c_str(), longText.c_str(), 32, &step, &stepSet), 0);
  // Type 4 carries a text, so the long text is stored with the entry; set is the id handed out by
  // the job creation above.
  ASSERT_EQ(DbFCreateParamSetEntry(set, longName.c_str(), 4, 0.0f, longText.c_str(), 0), 0);

  std::vector<char> name = guarded(DB_LC_NAME_WIDTH), text = guarded(DB_LC_TEXT_WIDTH);
  int pset = 0, status = 0;
  ASSERT_EQ(DbGetJobInfo(32, job, name.data(), text.data(), &pset, &status), 0);
  EXPECT_EQ(std::string(name.data()), longName.substr(0, 80));
  EXPECT_EQ(std::string(text.data()), longText.substr(0, 256));
  EXPECT_TRUE(guardKept(name, DB_LC_NAME_WIDTH));
  EXPECT_TRUE(guardKept(text, DB_LC_TEXT_WIDTH));

  name = guarded(DB_LC_NAME_WIDTH);
  ASSERT_EQ(DbGetJobNameGivenId(job, name.data()), 0);
  EXPECT_EQ(std::string(name.data()), longName.substr(0, 80));
  EXPECT_TRUE(guardKept(name, DB_LC_NAME_WIDTH));

  name = guarded(DB_LC_NAME_WIDTH);
  text = guarded(DB_LC_TEXT_WIDTH);
  ASSERT_EQ(DbFGetStepInfo(32, step, name.data(), text.data(), &pset), 0);
  EXPECT_EQ(std::string(text.data()), longText.substr(0, 256));
  EXPECT_TRUE(guardKept(name, DB_LC_NAME_WIDTH));
  EXPECT_TRUE(guardKept(text, DB_LC_TEXT_WIDTH));

  // Through element pointers: each element keeps within its width.
  name = guarded(DB_LC_NAME_WIDTH);
  text = guarded(DB_LC_TEXT_WIDTH);
  char* names[1] = {name.data()};
  char* texts[1] = {text.data()};
  int count = 1, types[1] = {}, integers[1] = {};
  float reals[1] = {};
  ASSERT_EQ(DbGetParamSetEntriesKvs(set, &count, names, types, reals, texts, integers), 0);
  EXPECT_EQ(std::string(name.data()), longName.substr(0, 80));
  EXPECT_TRUE(guardKept(name, DB_LC_NAME_WIDTH));
  EXPECT_TRUE(guardKept(text, DB_LC_TEXT_WIDTH));
  char one[DB_LC_TEXT_WIDTH + 1];
  int type = 0, integer = 0;
  float real = 0.0f;
  // The key is given at its full 120 characters and still finds the entry, although the read above
  // handed out only 80 of them.
  ASSERT_EQ(DbFGetParamSetEntry(set, longName.c_str(), &type, &real, one, &integer), 0);
  EXPECT_EQ(std::string(one), longText.substr(0, 256));
}
