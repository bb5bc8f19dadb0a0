// Global variables of solver result cases: the variables of each analysis
// kind with their standard names, forms, ids and partners, the frequency
// and damping ratio of complex modes against closed forms, and the empty
// blocks of statics and of unknown result cases.
#include "results/DirectAccess/stvglobalvars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "results/DirectAccess/stvdatabase.h"
#include "tests/results/DirectAccess/stvstandin.h"

namespace {

// One variable as a test compares it: the name without its padding and the first of the six floats
// stored for it. The other five are checked in get().
struct Var {
  std::string name;
  int id;
  float value;
  int form;
  int associated;
};

// Each test adds load cases, result cases and variables through calls that take no database, so
// SetUp makes the new database the current one. Reading then names the database explicitly.
class StvGlobalVars : public ::testing::Test {
 protected:
  void SetUp() override {
    StandInResetClient();
    DraStvAddDatabase("/runs/globals.MASTER", &database);
    DraStvSetCurrentDatabase(database);
  }
  void TearDown() override { StandInResetClient(); }

  // Load case `lc` of the analysis kind with `cases` result cases numbered
  // 1 to cases; result case number 7 gets the variables (row, value).
  int resultCase(int lc, int kind, int cases, const std::vector<std::pair<int, float>>& vars) {
    EXPECT_EQ(DraStvAddLoadCase(0, lc, kind, "T", "S", "L"), 0);
    // `seven` stays 0 when `cases` is below 7, and the variables would then go to id 0, so callers
    // pass at least 7.
    int id = 0, seven = 0;
    const int section = 0;
    // Whatever the adding prints is captured and dropped to keep it out of the test log.
    testing::internal::CaptureStdout();
    for (int c = 1; c <= cases; ++c) {
      EXPECT_EQ(DraStvAddResultCase(lc, c, 1, &section, 0, 0, &id), 0);
      if (c == 7) seven = id;
    }
    testing::internal::GetCapturedStdout();
    for (const auto& [row, value] : vars) EXPECT_EQ(DraStvAddResultCaseGlobalVar(seven, row, value), 0);
    return seven;
  }

  // Reads the block of result case `r` and checks that the returned and the stored status agree. A
  // failed read must still leave a block that can be walked and freed.
  std::vector<Var> get(int r, int expectedStatus = 0) {
    DraGlobalVarsData block;
    block.resultCaseId = r;
    int status = -1;
    EXPECT_EQ(DraStvGetGlobalVars(database, &block, &status), expectedStatus);
    EXPECT_EQ(status, expectedStatus);
    std::vector<Var> out;
    for (int k = 0; k < block.count; ++k) {
      // Names lie end to end in fields of 80 characters, so the length is given explicitly.
      std::string name(block.names + k * 80, 80);
      // For an all-blank name the search gives npos, and adding 1 wraps to 0, which erases the
      // whole string.
      name.erase(name.find_last_not_of(' ') + 1);
      for (int j = 1; j < 6; ++j) EXPECT_EQ(block.values[k * 6 + j], 0.0f);
      EXPECT_EQ(block.frames[k], 0);
      EXPECT_EQ(block.systemTypes[k], 0);
      out.push_back({name, block.ids[k], block.values[k * 6], block.numericForms[k], block.associatedIds[k]});
    }
    DraStvFreeGlobalVarsData(&block);
    EXPECT_EQ(block.count, 0);
    EXPECT_EQ(block.ids, nullptr);
    EXPECT_EQ(block.names, nullptr);
    EXPECT_EQ(block.values, nullptr);
    EXPECT_EQ(block.associatedIds, nullptr);
    return out;
  }

  void expectVars(const std::vector<Var>& got, const std::vector<Var>& want) {
    // A fatal check, because the loop below indexes `got` by the size of `want`.
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(got[k].name, want[k].name);
      EXPECT_EQ(got[k].id, want[k].id);
      EXPECT_NEAR(got[k].value, want[k].value, 1e-5);
      EXPECT_EQ(got[k].form, want[k].form);
      EXPECT_EQ(got[k].associated, want[k].associated);
    }
  }

  int database = 0;
};

TEST(StvComplexMode, FrequencyAndDampingRatio) {
  struct Case {
    float re, im;
    double frequency, damping;
  };
  // The digits matter: with the full 2 pi the first frequency would move by about 1.1e-6, more
  // than the 1e-6 tolerance.
  const double twoPi = 6.28318;
  const Case cases[] = {
      {-0.6f, 8.0f, 8.0 / twoPi, 0.6 / std::sqrt(64.36)},  // sqrt(1 - 64/64.36) = 0.6 / sqrt(64.36)
      {0.01f, 0.01f, 0.01 / twoPi, 1.0},                   // Re^2 + Im^2 = 0.0002 < 0.001
      {0.0f, 5.0f, 5.0 / twoPi, 0.0},                      // q = 0
      {0.0f, -3.0f, 3.0 / twoPi, 0.0},                     // |Im|
      {-2.0f, 0.0f, 0.0, 1.0},                             // q = 1
  };
  for (const Case& c : cases) {
    // No case expects -1, so an output left unwritten fails.
    float frequency = -1.0f, damping = -1.0f;
    DraStvComplexModeValues(c.re, c.im, &frequency, &damping);
    EXPECT_NEAR(frequency, c.frequency, 1e-6) << c.re << " " << c.im;
    EXPECT_NEAR(damping, c.damping, 1e-5) << c.re << " " << c.im;
  }
}

TEST_F(StvGlobalVars, OneVariableKindsNumberByTheLoadCasesResultCases) {
  // Result case 7 of load case 1: id 7 + 1 x 100000; twelve result cases.
  const int r = resultCase(1, 2, 12, {{4, 0.25f}});
  ASSERT_EQ(r, 100007);
  // The id is result case id times number of result cases plus row: 100007 x 12 + 4 = 1200088.
  expectVars(get(r), {{"Time", 100007 * 12 + 4, 0.25f, 1, 0}});
  const int f = resultCase(2, 3, 7, {{5, 40.0f}});
  expectVars(get(f), {{"Frequency", 200007 * 7 + 5, 40.0f, 1, 0}});
  const int p = resultCase(3, 5, 8, {});  // the list lacks the variable: 0
  expectVars(get(p), {{"Percent of Load", 300007 * 8 + 6, 0.0f, 1, 0}});
}

TEST_F(StvGlobalVars, ModesAndBucklingModes) {
  // Here the factor is 1000 although the load case has seven result cases: 100007 x 1000 + 3 =
  // 100007003.
  const int r = resultCase(1, 4, 7, {{3, 7.0f}, {5, 12.5f}, {8, 6168.5f}});
  expectVars(get(r), {{"Mode number", 100007003, 7.0f, 1, 0},
                      {"Frequency", 100007005, 12.5f, 1, 0},
                      {"Eigenvalue", 100007008, 6168.5f, 1, 0}});  // partner forced to 0
  // Row 10 is stored too but must not come back, and the ids use the count again: 200007 x 9 + 3 =
  // 1800066.
  const int b = resultCase(2, 6, 9, {{3, 7.0f}, {8, 3.75f}, {10, 99.0f}});
  expectVars(get(b),
             {{"Mode number", 200007 * 9 + 3, 7.0f, 1, 0}, {"Critical load factor", 200007 * 9 + 8, 3.75f, 1, 0}});
}

TEST_F(StvGlobalVars, ComplexModesDeriveFrequencyAndDamping) {
  // Only rows 3, 8 and 9 are stored. Rows 5 and 7 are computed from the real part -0.6 and the
  // imaginary part 8, giving about 1.27324 and 0.0748.
  const int r = resultCase(1, 7, 7, {{3, 7.0f}, {8, -0.6f}, {9, 8.0f}});
  const int base = 100007000;
  // The comparison goes by position, so the derived pair has to come first. The two eigenvalue
  // parts differ in form, 1 and 2, and each names the other's id as its partner.
  expectVars(get(r), {{"Frequency", base + 5, static_cast<float>(8.0 / 6.28318), 1, 0},
                      {"Damping Ratio", base + 7, static_cast<float>(0.6 / std::sqrt(64.36)), 1, 0},
                      {"Mode number", base + 3, 7.0f, 1, 0},
                      {"Eigenvalue", base + 8, -0.6f, 1, base + 9},
                      {"Eigenvalue", base + 9, 8.0f, 2, base + 8}});
}

TEST_F(StvGlobalVars, StaticsAndUnknownCasesGiveEmptyBlocks) {
  // A variable is stored on purpose: the block must be empty because of the analysis kind, not for
  // want of data.
  const int r = resultCase(1, 1, 7, {{4, 1.0f}});
  EXPECT_TRUE(get(r).empty());
  EXPECT_TRUE(get(424242, 1).empty());
  // A database that is not registered.
  DraGlobalVarsData block;
  block.resultCaseId = r;
  int status = -1;
  EXPECT_EQ(DraStvGetGlobalVars(database + 50, &block, &status), 1);
  EXPECT_EQ(block.count, 0);
  EXPECT_EQ(block.ids, nullptr);
}

}  // namespace
