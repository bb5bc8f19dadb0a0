// Completion of material records by directionality and the consistency tests.
#include "materials/util/comp/matcomplete.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "materials/util/comp/matnull.h"
#include "materials/util/comp/matstiff.h"
#include "tests/materials/util/comp/matcomptest.h"

namespace {

using matcomptest::nullRecord;

// A null entry means the word is not defined by a field, so this vector leaves the record's own
// numbers as the sole input.
std::vector<float> matCompleteNoFields() {
  std::vector<float> f(120);
  MatFillNull(f.data(), 120);
  return f;
}

TEST(MatComplete, IsotropicFromAnyTwoConstants) {
  // Each pair describes the same material, so a single set of expected values checks all the
  // conversion routes listed.
  struct Case {
    std::vector<float> rec;
    const char* why;
  } cases[] = {
      {nullRecord({{2, 200.0f}, {8, 80.0f}}), "E and G"},
      {nullRecord({{2, 200.0f}, {5, 0.25f}}), "E and NU"},
      {nullRecord({{14, 400.0f / 3.0f}, {8, 80.0f}}), "K and G"},
      {nullRecord({{8, 80.0f}, {15, 80.0f}}), "G and Lame"},
      {nullRecord({{14, 400.0f / 3.0f}, {15, 80.0f}}), "K and Lame"},
      {nullRecord({{5, 0.25f}, {15, 80.0f}}), "NU and Lame"},
      {nullRecord({{5, 0.25f}, {14, 400.0f / 3.0f}}), "NU and K"},
      {nullRecord({{2, 200.0f}, {14, 400.0f / 3.0f}}), "E and K"},
      {nullRecord({{2, 200.0f}, {15, 80.0f}}), "E and Lame"},
  };
  // E = 200, NU = 0.25: G = 80, K = 400/3, Lame = 80.
  const std::vector<float> flags = matCompleteNoFields();
  for (Case& c : cases) {
    MatCompletion out;
    // Completion writes into the record it is given, so the loop takes each case by non-const
    // reference.
    ASSERT_EQ(MAT_COMPLETE_ISO(c.rec.data(), flags.data(), &out), MAT_COMPLETE_OK) << c.why;
    EXPECT_NEAR(c.rec[1], 200.0f, 1e-2) << c.why;
    EXPECT_NEAR(c.rec[4], 0.25f, 1e-5) << c.why;
    EXPECT_NEAR(c.rec[7], 80.0f, 1e-3) << c.why;
    // Exact equality, since the constants of the other axes are copies and not separately computed
    // values.
    EXPECT_EQ(c.rec[3], c.rec[1]) << c.why;
    EXPECT_EQ(c.rec[9], c.rec[7]) << c.why;
    // Lame + 2G = 240 and the plane-stress Q11 = E / (1 - nu^2).
    EXPECT_NEAR(c.rec[53], 240.0f, 1e-2) << c.why;
    EXPECT_NEAR(c.rec[74], 200.0f / (1 - 0.0625f), 1e-2) << c.why;
  }
}

TEST(MatComplete, IsotropicPartialAndThermal) {
  const std::vector<float> flags = matCompleteNoFields();
  std::vector<float> r = nullRecord({{2, 200.0f}});
  // On a partial result, out names the missing member by category and by an index counted from 1
  // within it. Engineering index 4 is word 5, thermal index 2 is word 25 and elasticity index 18
  // is word 71.
  MatCompletion out;
  EXPECT_EQ(MAT_COMPLETE_ISO(r.data(), flags.data(), &out), MAT_COMPLETE_PARTIAL);
  EXPECT_EQ(out.category, MAT_CAT_ENGINEERING);
  EXPECT_EQ(out.index, 4) << "names NU";
  r = nullRecord({{5, 0.3f}});
  EXPECT_EQ(MAT_COMPLETE_ISO(r.data(), flags.data(), &out), MAT_COMPLETE_PARTIAL);
  EXPECT_EQ(out.index, 1) << "names E";
  // With no elastic constant at all the thermal words are still completed: the single expansion
  // and conductivity are copied to the other axes and the shear terms become 0.
  r = nullRecord({{24, 1e-5f}, {17, 50.0f}});
  EXPECT_EQ(MAT_COMPLETE_ISO(r.data(), flags.data(), &out), MAT_COMPLETE_NO_ELASTIC);
  EXPECT_EQ(r[24], 1e-5f);
  EXPECT_EQ(r[25], 1e-5f);
  EXPECT_EQ(r[26], 0.0f);
  EXPECT_EQ(r[19], 50.0f);
  EXPECT_EQ(r[21], 50.0f);
  EXPECT_EQ(r[17], 0.0f);
  EXPECT_EQ(r[41], 0.0f) << "missing moisture expansion zeroed";
  // G = E / (2 * (1 + NU)) would divide by zero here.
  r = nullRecord({{2, 200.0f}, {5, -1.0f}});
  EXPECT_EQ(MAT_COMPLETE_ISO(r.data(), flags.data(), &out), MAT_COMPLETE_FAILED) << "1 + NU = 0";
}

TEST(MatComplete, OrthotropicWithNu13InsteadOfNu31) {
  const std::vector<float> flags = matCompleteNoFields();
  // Builds a fresh record each time, because completion changes its input. Word 13 holds NU13 and
  // word 7, NU31, is left null.
  auto base = [] {
    return nullRecord(
        {{2, 140.0f}, {3, 10.0f}, {4, 10.0f}, {5, 0.3f}, {6, 0.4f}, {8, 5.0f}, {9, 3.5f}, {10, 5.0f}, {13, 0.3f}});
  };
  std::vector<float> r = base();
  MatCompletion out;
  ASSERT_EQ(MAT_COMPLETE_ORTHO(r.data(), flags.data(), &out), MAT_COMPLETE_OK);
  EXPECT_TRUE(MatIsNullReal(r[6])) << "word 7 keeps its value";
  // The matrix uses NU31 = E33 NU13 / E11: compare with the full block.
  std::vector<float> full = base();
  // Symmetry of the compliance gives NU31 = 10 * 0.3 / 140 = 0.0214.
  full[6] = 10.0f * 0.3f / 140.0f;
  float C[21];
  int failed = 0;
  // The block of engineering constants starts at word 2, hence the address of index 1.
  MAT_ORTHO_STIFFNESS(&full[1], C, &failed);
  for (int k = 0; k < 21; ++k) EXPECT_NEAR(r[53 + k], C[k], 1e-3) << k;

  r = base();
  r[9] = MatNullReal();  // no G31
  EXPECT_EQ(MAT_COMPLETE_ORTHO(r.data(), flags.data(), &out), MAT_COMPLETE_PARTIAL);
  EXPECT_EQ(out.index, 9);
  // Unlike the complete case above, the derived NU31 is written into word 7 when G31 is missing.
  EXPECT_NEAR(r[6], 10.0f * 0.3f / 140.0f, 1e-7) << "NU31 from NU13";
  // Q11 = E11 / D needs only in-plane constants, and D is below 1, so the result exceeds 140 even
  // without G31.
  EXPECT_GT(r[74], 140.0f) << "2D stiffness still filled";
}

TEST(MatComplete, OrthotropicPartialGroups) {
  const std::vector<float> flags = matCompleteNoFields();
  std::vector<float> r = nullRecord({{2, 140.0f}, {3, 10.0f}, {5, 0.3f}, {8, 5.0f}});
  MatCompletion out;
  EXPECT_EQ(MAT_COMPLETE_ORTHO(r.data(), flags.data(), &out), MAT_COMPLETE_PARTIAL);
  EXPECT_EQ(out.index, 3) << "E33";
  // D = 0.9936, so Q11 is about 140.9 and Q22 about 10.06; neither needs the absent E33.
  const double D = 1 - 0.09 * 10.0 / 140.0;
  EXPECT_NEAR(r[74], 140.0 / D, 1e-3);
  EXPECT_NEAR(r[77], 10.0 / D, 1e-4);
  EXPECT_EQ(r[79], 5.0f);

  // All nine elastic constants are present this time, so the first gap found is in the expansions:
  // word 25 lies between the two given.
  r = nullRecord({{2, 140.0f},
                  {3, 10.0f},
                  {4, 10.0f},
                  {5, 0.3f},
                  {6, 0.4f},
                  {7, 0.0214f},
                  {8, 5.0f},
                  {9, 3.5f},
                  {10, 5.0f},
                  {24, 1e-6f},
                  {26, 2e-5f}});
  EXPECT_EQ(MAT_COMPLETE_ORTHO(r.data(), flags.data(), &out), MAT_COMPLETE_PARTIAL);
  EXPECT_EQ(out.category, MAT_CAT_THERMAL);
  EXPECT_EQ(out.index, 2) << "ALPHA22 missing";

  // A field-defined member is present and never named.
  std::vector<float> f = matCompleteNoFields();
  // Marks word 25 as coming from a field. The record itself still holds null there, yet the same
  // input now counts as complete.
  f[24] = 7.0f;
  EXPECT_EQ(MAT_COMPLETE_ORTHO(r.data(), f.data(), &out), MAT_COMPLETE_OK);
  EXPECT_EQ(out.fieldThermal, 1);
}

TEST(MatComplete, AnisotropicAndTwoDimensional) {
  const std::vector<float> flags = matCompleteNoFields();
  // An isotropic stiffness given as 21 terms: E = 200, NU = 0.25.
  std::vector<float> r = nullRecord({});
  // The zeros have to be written first, since a null term would count as missing and not as zero.
  for (int k = 54; k <= 74; ++k) r[static_cast<size_t>(k - 1)] = 0.0f;
  // The 21 terms are stored by blocks: C11, C12, C13, C22, C23, C33 from index 53, the shear block
  // from 59, and the coupling terms from 65. A row-by-row reading of the 6 x 6 triangle would pick
  // the wrong entries.
  r[53] = r[56] = r[58] = 240.0f;
  r[54] = r[55] = r[57] = 80.0f;
  r[59] = r[62] = r[64] = 80.0f;
  MatCompletion out;
  ASSERT_EQ(MAT_COMPLETE_ANISO(r.data(), flags.data(), &out), MAT_COMPLETE_OK);
  EXPECT_NEAR(r[1], 200.0f, 1e-2);
  EXPECT_NEAR(r[4], 0.25f, 1e-5);
  EXPECT_NEAR(r[7], 80.0f, 1e-3);
  // Removes one coupling term from the record completed above; although its engineering constants
  // are now filled in, the gap is still reported.
  r[70] = MatNullReal();
  EXPECT_EQ(MAT_COMPLETE_ANISO(r.data(), flags.data(), &out), MAT_COMPLETE_PARTIAL);
  EXPECT_EQ(out.category, MAT_CAT_ELASTICITY);
  EXPECT_EQ(out.index, 18) << "C26";

  r = nullRecord({{2, 140.0f}, {3, 10.0f}, {5, 0.3f}, {8, 5.0f}});
  ASSERT_EQ(MAT_COMPLETE_2DORTHO(r.data(), flags.data(), &out), MAT_COMPLETE_OK);
  EXPECT_NEAR(r[74], 140.0 / (1 - 0.09 * 10.0 / 140.0), 1e-3);
  EXPECT_TRUE(MatIsNullReal(r[3])) << "no other word changes";
  r = nullRecord({{2, 140.0f}, {5, 0.3f}, {8, 5.0f}});
  EXPECT_EQ(MAT_COMPLETE_2DORTHO(r.data(), flags.data(), &out), MAT_COMPLETE_PARTIAL);
  EXPECT_EQ(out.index, 2);

  r = nullRecord({{75, 141.0f}, {76, 3.0f}, {77, 0.0f}, {78, 10.0f}, {79, 0.0f}, {80, 5.0f}});
  ASSERT_EQ(MAT_COMPLETE_2DANISO(r.data(), flags.data(), &out), MAT_COMPLETE_OK);
  // NU12 = Q12 / Q22 = 3 / 10.
  EXPECT_NEAR(r[4], 0.3f, 1e-6);
  // Equals Q11 - Q12 * NU12 = 141 - 0.9 = 140.1.
  EXPECT_NEAR(r[1], 141.0f * (1 - 3.0f / 141.0f * 0.3f), 1e-3);
  EXPECT_EQ(r[3], 0.0f) << "the other constants cleared";
  r = nullRecord({{24, 1.0f}, {25, 1.0f}});
  EXPECT_EQ(MAT_COMPLETE_2DANISO(r.data(), flags.data(), &out), MAT_COMPLETE_PARTIAL);
  EXPECT_EQ(out.category, MAT_CAT_THERMAL);
  // Index 3 would be ALPHA33, which a 2D material does not need, so the shear expansion is the one
  // named.
  EXPECT_EQ(out.index, 4) << "ALPHA12";
}

TEST(MatComplete, ConsistencyTests) {
  // 200 / (2 * 1.3) = 76.923, so the rounded 76.92 shows that small differences are accepted,
  // while 70 is not.
  std::vector<float> r = nullRecord({{2, 200.0f}, {5, 0.3f}, {8, 76.92f}});
  EXPECT_EQ(MAT_ISO_CONSISTENT(r.data()), 0);
  r[7] = 70.0f;
  EXPECT_EQ(MAT_ISO_CONSISTENT(r.data()), 1);
  r[7] = MatNullReal();
  EXPECT_EQ(MAT_ISO_CONSISTENT(r.data()), 0) << "G missing";
  // Isotropic across the fibre: E22 = E33, G12 = G31 and G23 = E22 / (2 * (1 + NU23)) = 10 / 2.8.
  // Raising E33 to 12 afterwards breaks the first of these.
  std::vector<float> t = nullRecord({{2, 140.0f},
                                     {3, 10.0f},
                                     {4, 10.0f},
                                     {5, 0.3f},
                                     {6, 0.4f},
                                     {7, 0.3f * 10.0f / 140.0f},
                                     {8, 5.0f},
                                     {9, 10.0f / 2.8f},
                                     {10, 5.0f}});
  EXPECT_EQ(MAT_TRANSISO_CONSISTENT(t.data()), 0);
  t[3] = 12.0f;
  EXPECT_EQ(MAT_TRANSISO_CONSISTENT(t.data()), 1);
  const float small[3] = {0.1f, -0.2f, 0.0f};
  // The limit applies to the absolute value and is inclusive, so -0.2 passes at 0.2.
  EXPECT_EQ(MAT_ALL_WITHIN(small, 3, 0.2f), 1);
  EXPECT_EQ(MAT_ALL_WITHIN(small, 3, 0.1f), 0);
}

}  // namespace
