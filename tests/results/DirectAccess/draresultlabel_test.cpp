// The nonlinear solver's result labels, worked by hand: the file tag of the
// result case title, the increments of either text, and the tags that are
// refused.
#include "results/DirectAccess/draresultlabel.h"

#include <gtest/gtest.h>

namespace {

struct Parsed {
  const char* loadCase;
  const char* resultCase;
  int fileId, first, last;
};

TEST(DraParseResultLabel, FileTagAndIncrementsFromEitherText) {
  const Parsed cases[] = {
      {"Step 1", "A3:Time = 0.5", 3, -1, -1},
      {"I2-7:Step 1", "A3:Time = 0.5", 3, 2, 7},
      {"Step 1", "A3:I2-7:Time = 0.5", 3, 2, 7},
      {"I2-7:Step 1", "A3:I2-7:Time = 0.5", 3, 2, 7},
      {"I2-7:Step 1", "A3:I4-4:Time = 0.5", 3, 4, 4},
      {"I2-7:Step 1", "A3:I2-3:Time = 0.5", 3, 2, 3},
      {"I2-7:Step 1", "A3:I7-7:Time = 0.5", 3, 7, 7},
      {"A3:I0-0:Step 1", "A3:Time", 3, 0, 0},
      {"A3:Step 1", "A3:", 3, -1, -1},
      {nullptr, "A12:x", 12, -1, -1},
      {"", "A2147483647:I2147483646-2147483647:", 2147483647, 2147483646, 2147483647},
      {"I007-010:", "A0001:", 1, 7, 10},
      // Texts that begin with the letters but no digit carry no tag.
      {"Axial load", "A5:Ice", 5, -1, -1},
      {"I-beam", "A5:I 1-2:", 5, -1, -1},
  };
  for (const Parsed& c : cases) {
    DraResultLabel out;
    out.fileId = out.firstIncrement = out.lastIncrement = -99;
    ASSERT_EQ(DraParseResultLabel(c.loadCase, c.resultCase, &out), 0)
        << (c.loadCase ? c.loadCase : "(null)") << " | " << c.resultCase;
    EXPECT_EQ(out.fileId, c.fileId) << c.resultCase;
    EXPECT_EQ(out.firstIncrement, c.first) << c.resultCase;
    EXPECT_EQ(out.lastIncrement, c.last) << c.resultCase;
    EXPECT_EQ(DraParseResultLabel(c.loadCase, c.resultCase), 0);
  }
}

TEST(DraParseResultLabel, MissingOrBrokenTagsAreRefusedAndLeaveTheOutputAlone) {
  const char* const cases[][2] = {
      // No file tag on the title (the load case's does not count).
      {"LC1", "Static"},
      {"A3:LC1", "Static"},
      {"LC1", "I1-2:A3:Static"},
      {"LC1", ""},
      {"LC1", nullptr},
      {"LC1", "a3:Static"},
      {"LC1", " A3:Static"},
      {"LC1", "A -3:Static"},
      {"LC1", "A+3:Static"},
      // Broken file tags.
      {"LC1", "A3"},
      {"LC1", "A3 :Static"},
      {"LC1", "A3-4:Static"},
      {"LC1", "A0:Static"},
      {"LC1", "A2147483648:Static"},
      {"LC1", "A99999999999999999999:Static"},
      {"A2147483648:LC1", "A3:Static"},
      // Broken increments, in either text.
      {"LC1", "A3:I5:Static"},
      {"LC1", "A3:I5-:Static"},
      {"LC1", "A3:I5-2:Static"},
      {"LC1", "A3:I5-6"},
      {"LC1", "A3:I2-2147483648:Static"},
      {"I5:LC1", "A3:Static"},
      {"I1-x:LC1", "A3:Static"},
      {"I9-8:LC1", "A3:Static"},
      {"I4294967297-4294967298:LC1", "A3:Static"},
      // The texts disagree: another file, or the result case's increments
      // outside the load case's.
      {"A4:LC1", "A3:Static"},
      {"I1-2:LC1", "A3:I1-3:Static"},
      {"I2-7:LC1", "A3:I1-1:Static"},
      {"I2-7:LC1", "A3:I8-9:Static"},
  };
  for (const auto& c : cases) {
    DraResultLabel out;
    out.fileId = out.firstIncrement = out.lastIncrement = -99;
    EXPECT_EQ(DraParseResultLabel(c[0], c[1], &out), DRA_STS_BAD_RESULT_LABEL)
        << c[0] << " | " << (c[1] ? c[1] : "(null)");
    EXPECT_EQ(out.fileId, -99);
    EXPECT_EQ(out.firstIncrement, -99);
    EXPECT_EQ(out.lastIncrement, -99);
  }
}

}  // namespace
