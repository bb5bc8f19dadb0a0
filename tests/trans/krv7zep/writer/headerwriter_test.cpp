/*
 * Checks the cards at the head of a FEM file: IDENT with the superelement number, DATE with host
 * and program details, TEXT with the job description and a legend of load combinations, and TDLOAD
 * with combination names. The job tests fill the fixture's parameter set first, then call
 * writeJobInformation once and split the stream's text into lines. The first six lines are the
 * DATE card, so the indexes from 6 on belong to the TEXT card and what follows it. Texts from the
 * host vary by machine and are checked by length or position.
 */
#include "trans/krv7zep/writer/headerwriter.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "writer_fixture.h"

namespace {

using wtest::card;
using wtest::lines;

class HeaderWriterTest : public wtest::WriterTest {};

TEST_F(HeaderWriterTest, IdentNumbersTheSuperelementFromTheDigitsBeforeTheExtension) {
  struct Case {
    const char* name;
    int number;
  };
  // The number is the run of digits right before the extension, so PLATET12.FEM gives 12 and 9.FEM
  // gives 9 without any T. T7.F gives 0 although a digit stands before its dot.
  const Case cases[] = {{"DefaultT1.FEM", 1}, {"/data/PLATET12.FEM", 12}, {"PLATE.FEM", 0}, {"T7.F", 0}, {"ABC", 0},
                        {"9.FEM", 9}};
  for (const Case& c : cases) {
    zepstream s;
    const std::string path = wtest::scratch("ident");
    ASSERT_EQ(s.open(path.c_str()), 0);
    writeIdent(s, c.name);
    // Closed first, so that the whole card is in the file when it is read back.
    s.close();
    EXPECT_EQ(wtest::slurp(path), card("IDENT   ", {1, static_cast<double>(c.number), 3, 0}) + "\n") << c.name;
  }
  // A null name writes nothing: the text below holds just the card of the second call.
  writeIdent(fem_, nullptr);
  writeIdentAfterT(fem_, "JOBT34.FEM");
  EXPECT_EQ(femText(), card("IDENT   ", {1, 34, 3, 0}) + "\n");
}

TEST_F(HeaderWriterTest, HostTextsAreCutOrPaddedAndUnknownKeysRefused) {
  setenv("ACCOUNT", "a-very-long-account-name-beyond-eighteen", 1);
  // Room for the 18 characters asked for and the terminator.
  char out[20];
  ASSERT_EQ(hostInformation("ACCOUNT", out, 18), 0);
  EXPECT_STREQ(out, "a-very-long-accoun");
  setenv("ACCOUNT", "ops", 1);
  ASSERT_EQ(hostInformation("ACCOUNT", out, 18), 0);
  EXPECT_STREQ(out, "ops               ");
  // An unset variable is no failure: the result is 0 and the text is 18 blanks, which keeps the
  // columns of the DATE card in place.
  unsetenv("ACCOUNT");
  ASSERT_EQ(hostInformation("ACCOUNT", out, 18), 0);
  EXPECT_STREQ(out, std::string(18, ' ').c_str());
  // Known content shows that an unknown key leaves the buffer as it was.
  std::strcpy(out, "keep");
  EXPECT_EQ(hostInformation("SHOE", out, 18), -1);
  EXPECT_STREQ(out, "keep");
  for (const char* key : {"COMPUTER", "INSTALLATION", "USER"}) {
    ASSERT_EQ(hostInformation(key, out, 18), 0);
    EXPECT_EQ(std::strlen(out), 18u) << key;
  }
}

TEST_F(HeaderWriterTest, DateCardLinesHaveTheirFixedLayout) {
  setenv("ACCOUNT", "proj42", 1);
  addString("ZEPRA_PLB_VERSION", "2009r1");
  writeJobInformation("J1", fem_);
  // Unset before the first check, since a failing ASSERT leaves the test at once and would leave
  // the variable set for later tests.
  unsetenv("ACCOUNT");
  const auto l = lines(femText());
  ASSERT_GE(l.size(), 6u);
  EXPECT_EQ(l[0], card("DATE    ", {1, 0, 5, 72}));
  // The date starts at column 18 after an 18 character label, and the time at column 52, where its
  // 8 characters end the line at 60.
  ASSERT_EQ(l[1].size(), 60u);
  EXPECT_EQ(l[1].substr(0, 18), "        DATE:     ");
  EXPECT_EQ(l[1][20], '-');
  EXPECT_NE(l[1][18], ' ');  // day of month with a leading zero
  EXPECT_EQ(l[1].substr(27, 19), std::string(11, ' ') + "TIME:   ");
  EXPECT_EQ(l[1].substr(46, 6), std::string(6, ' '));
  EXPECT_EQ(l[1][54], ':');
  EXPECT_EQ(l[2], "        PROGRAM:  krv7zep             VERSION:      2008.0.04");
  EXPECT_EQ(l[3], "        PROGRAM:  zepra.plb           VERSION:      2009r1");
  // Two labels of 18 and 16 characters and two host texts padded to 18 make 70.
  ASSERT_EQ(l[4].size(), 70u);
  EXPECT_EQ(l[4].substr(0, 18), "        COMPUTER: ");
  EXPECT_EQ(l[4].substr(36, 16), "  INSTALLATION: ");
  // The user name is copied from the line itself because it depends on the machine; the labels and
  // the padded account are what is compared.
  EXPECT_EQ(l[5], std::string("        USER:     ") + l[5].substr(18, 18) + "  ACCOUNT:      proj42            ");
}

TEST_F(HeaderWriterTest, TextCardCarriesDescriptionAndDefaultLegend) {
  // 67 characters make two lines, cut after 64. The newline becomes a blank on the card, while the
  // log keeps the description unchanged.
  const std::string description = std::string(64, 'a') + "b\nc";
  params_->setDescription(description.c_str());
  writeJobInformation("J1", fem_);
  const auto l = lines(femText());
  ASSERT_EQ(l.size(), 11u);
  // The 4 counts the heading, two description lines and one legend line, here the default one as
  // no combinations are given.
  EXPECT_EQ(l[6], card("TEXT    ", {2, 0, 4, 72}));
  EXPECT_EQ(l[7], "        LLC NUMBERS CORRESPONDING TO LOADCASES AND LOADCOMBS:");
  EXPECT_EQ(l[8], "        " + std::string(64, 'a'));
  EXPECT_EQ(l[9], "        b c");
  EXPECT_EQ(l[10], "        CASE LLC            1  = Default");
  EXPECT_NE(mlgText().find("Text record [J1] = (" + description + ")\n"), std::string::npos);
}

TEST_F(HeaderWriterTest, CombinationsGiveLegendLinesAndTdloadCardsForNamedOnes) {
  params_->setDescription(std::string(64, 'x').c_str());
  addInteger("NUM_LOAD_COMBINATIONS", 3);
  addString("LOAD_COMBINATION_1", "Wind");
  addString("LOAD_COMBINATION_2", "");
  addString("LOAD_COMBINATION_3", "Snow");
  writeJobInformation("J1", fem_);
  const auto l = lines(femText());
  ASSERT_EQ(l.size(), 16u);
  // The count is the heading, three legend lines and one description line. The unnamed second
  // combination keeps its legend line but gets no TDLOAD card, and the third still carries number
  // 3.
  EXPECT_EQ(l[6], card("TEXT    ", {2, 0, 1 + 3 + 1, 72}));
  EXPECT_EQ(l[9], "        CASE LLC            1  = Wind");
  EXPECT_EQ(l[10], "        CASE LLC            2  = ");
  EXPECT_EQ(l[11], "        CASE LLC            3  = Snow");
  EXPECT_EQ(l[12], card("TDLOAD  ", {4, 1, 104, 0}));
  EXPECT_EQ(l[13], "        Wind");
  EXPECT_EQ(l[14], card("TDLOAD  ", {4, 3, 104, 0}));
  EXPECT_EQ(l[15], "        Snow");
}

TEST_F(HeaderWriterTest, MissingCombinationNameStopsTheLegendAndIsReported) {
  addInteger("NUM_LOAD_COMBINATIONS", 2);
  addString("LOAD_COMBINATION_1", "Wind");
  writeJobInformation("J1", fem_);
  const auto l = lines(femText());
  // Six DATE lines, the TEXT header, the heading and one legend line. Nothing follows the missing
  // name, not even a TDLOAD card for Wind.
  ASSERT_EQ(l.size(), 9u);
  EXPECT_EQ(l[8], "        CASE LLC            1  = Wind");
  EXPECT_EQ(errText(), "Failed to find LOAD_COMBINATION_2 entry\n");
}

// A damaged count of load combinations names no more combinations than the job holds parameters:
// the count is cut to them, with a message, before the legend is made (never a table of 2^31 names).
TEST_F(HeaderWriterTest, ACountOfCombinationsAboveTheJobsParametersIsCutToThem) {
  addInteger("NUM_LOAD_COMBINATIONS", INT_MAX);
  addString("LOAD_COMBINATION_1", "Wind");
  // Read after both parameters are added, as the count is cut to this number.
  const int m = static_cast<int>(params_->entries());
  writeJobInformation("J1", fem_);
  const auto l = lines(femText());
  ASSERT_EQ(l.size(), 9u);
  EXPECT_EQ(l[6], card("TEXT    ", {2, 0, static_cast<double>(m + 1), 72}));
  EXPECT_EQ(l[8], "        CASE LLC            1  = Wind");
  EXPECT_EQ(errText(), "NUM_LOAD_COMBINATIONS is 2147483647, more items than the " + std::to_string(m) +
                           " parameters of the job left for them: " + std::to_string(m) +
                           " are read\nFailed to find LOAD_COMBINATION_2 entry\n");
}

}  // namespace
