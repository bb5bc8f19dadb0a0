// Writer side of the BLDEP, BNBCD, BEISTE and BNACCLO cards and the merging
// rules of their collections.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include <sys/stat.h>

#include "tests/file_bytes.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/cards/beistecard.h"
#include "trans/krv7zep/cards/bldepcard.h"
#include "trans/krv7zep/cards/bnacclocard.h"
#include "trans/krv7zep/cards/loadcollections.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {

// Expected numbers go through the stream's own formatter, so these tests check the layout and the
// values of a card but not how a real is printed.
std::string f(double v) { return zepstream::formatReal(v); }
// The key must already be eight columns wide, as nothing is padded here.
std::string line(const char* key, double a, double b, double c, double d) {
  return std::string(key) + f(a) + f(b) + f(c) + f(d) + "\n";
}
const char* const B8 = "        ";

// Gives each test an output file and empty BNBCD and BEISTE collections. Those collections are
// shared by the whole program, so they are cleared before and after, and no test sees cards of
// another.
class LoadCardTest : public ::testing::Test {
 protected:
  LoadCardTest() {
    const char* env = std::getenv("KRV_TEST_TMP");
    std::string dir = env && *env ? env : "/tmp";
    // The result is ignored because the directory may already exist. Only the last level of the
    // path is created.
    mkdir(dir.c_str(), 0755);
    // The test's name is part of the path, so tests do not overwrite each other's output.
    path_ = dir + "/loadcards_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    out_.open(path_.c_str());
    out_.setIntWidth(8);
    clearBNBCD();
    clearBEISTE();
  }
  ~LoadCardTest() override {
    clearBNBCD();
    clearBEISTE();
  }
  std::string text() {
    // Closing first gets buffered output into the file, so this has to come after the last write
    // of a test.
    out_.close();
    return krvTestFileBytes(path_);
  }
  std::string path_;
  zepstream out_;
};

// The header's last two numbers are 2 and 3: the dependent dofs are 1, 2 and 1 again, thus two
// distinct ones, in three terms.
TEST_F(LoadCardTest, BldepCountsDistinctDependentDofsAndWritesOneLinePerTerm) {
  CZepBLDEPCard card(5, 9);
  card.addTerm(1, 1, 1.0f);
  card.addTerm(2, 2, 1.0f);
  card.addTerm(1, 5, 0.5f);
  card.write(out_);
  EXPECT_EQ(text(),
            line("BLDEP   ", 5, 9, 2, 3) + line(B8, 1, 1, 1, 0) + line(B8, 2, 2, 1, 0) + line(B8, 1, 5, 0.5, 0));
}

// For node 7, codes 1 1 1 merged with 2 0 2 give 2 1 2, and the count drops from 6 to 3. The call
// returns 0 for a new card and 1 for a merge.
TEST_F(LoadCardTest, BnbcdLargerCodeWinsSmallerCountStaysAndCardsSortByNode) {
  const float one[6] = {1, 1, 1, 1, 1, 1};
  const float two[3] = {2, 0, 2};
  EXPECT_EQ(addBNBCD(7, 6, one), 0);
  EXPECT_EQ(addBNBCD(7, 3, two), 1);
  EXPECT_EQ(addBNBCD(3, 3, two), 0);
  writeAllBNBCD(out_);
  EXPECT_EQ(text(),
            line("BNBCD   ", 3, 3, 2, 0) + line(B8, 2, 0, 0, 0) + line("BNBCD   ", 7, 3, 2, 1) + line(B8, 2, 0, 0, 0));
}

// Equal values are written once with a 1 at the end of the header, varying ones in full with a 2.
// The all-zero card is held, hence the count of 3, but not written.
TEST_F(LoadCardTest, BeisteUniformVaryingAndZeroCards) {
  const float uniform[4] = {20, 20, 20, 20};
  const float varying[5] = {1, 2, 3, 4, 5};
  const float zeros[4] = {0, 0, 0, 0};
  addBEISTE(1, 1, 1, 4, 4, uniform, 0);
  addBEISTEForElement(1, 1, 6, 5, varying, 0);
  addBEISTE(1, 1, 1, 2, 4, zeros, 0);
  EXPECT_EQ(numBEISTE(), 3);
  writeAllBEISTE(out_);
  EXPECT_EQ(text(), line("BEISTE  ", 1, 1, 0, 1) + line(B8, 4, 4, 0, 20) + line("BEISTE  ", 1, 1, 0, 2) +
                        line(B8, 6, 5, 0, 1) + line(B8, 2, 3, 4, 5));
}

TEST_F(LoadCardTest, BeisteMergeRules) {
  // NaN marks a position without a value: merging a and b gives 10 + 5 = 15 in the first place and
  // plain 7 in the second.
  const float a[2] = {10, std::numeric_limits<float>::quiet_NaN()};
  const float b[2] = {5, 7};
  EXPECT_EQ(addBEISTE(1, 1, 1, 3, 2, a, 0), 0);
  EXPECT_EQ(addBEISTE(1, 2, 1, 3, 2, b, 0), 1);
  EXPECT_EQ(addBEISTE(1, 2, 1, 3, 2, b, 0), -1);  // the same LBC again
  EXPECT_EQ(addBEISTE(1, 3, 1, 3, 2, b, 4), 1);   // a priority against none: unchanged
  // Priorities: the smaller number replaces, whichever comes first.
  EXPECT_EQ(addBEISTE(2, 1, 1, 3, 2, a, 2), 0);
  // Priority 1 replaces the values of priority 2, giving 5 and 7 with no sum. The next call offers
  // priority 2 again and returns 1 too, yet the values stay.
  EXPECT_EQ(addBEISTE(2, 2, 1, 3, 2, b, 1), 1);
  EXPECT_EQ(addBEISTE(2, 3, 1, 3, 2, a, 2), 1);
  writeAllBEISTE(out_);
  EXPECT_EQ(text(), line("BEISTE  ", 1, 1, 0, 2) + line(B8, 3, 2, 0, 15) + line(B8, 7, 0, 0, 0) +
                        line("BEISTE  ", 2, 1, 0, 2) + line(B8, 3, 2, 0, 5) + line(B8, 7, 0, 0, 0));
}

// The expected 2 on the second line is alpha x r: (0, 0, 2) x (1, 0, 0) = (0, 2, 0). Two values
// share that line with the node and the count; the rest go on the next, where the three-value card
// is padded with zeros.
TEST_F(LoadCardTest, BnaccloOfSixAndThreeValuesFillTheirLastLine) {
  GTraC::Node node(1, 1, 0, 0, 0, 0);
  const float a0[3] = {0, 0, 0}, w[3] = {0, 0, 0}, alpha[3] = {0, 0, 2};
  CZepBNACCLOCard six, three;
  six.set(2, 4, 6, &node, a0, w, alpha, nullptr);
  three.set(1, 4, 3, &node, a0, w, alpha, nullptr);
  EXPECT_TRUE(three < six);
  six.write(out_);
  three.write(out_);
  EXPECT_EQ(text(), line("BNACCLO ", 2, 0, 0, 0) + line(B8, 4, 6, 0, 2) + line(B8, 0, 0, 0, 2) +
                        line("BNACCLO ", 1, 0, 0, 0) + line(B8, 4, 3, 0, 2) + line(B8, 0, 0, 0, 0));
}

}  // namespace
