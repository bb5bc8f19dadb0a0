// Smaller services of the model interface library.
#include "interlib/dbi/model/dbimodelutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "db/fa/beamsect/dbbeamsect.h"
#include "db/fem/elem/dbelem.h"
#include "elementprops/beams/BLDbBeamSect.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/pref/dbmodeltest.h"
#include "utilities/message/message.h"

namespace {

// Checks the small services of the model interface against results worked by hand: clearing
// negligible vector components, posting call statuses, principal values of symmetric tensors, the
// nodes of a group, and beam section values. The status tests swap in a recording form hook and
// restore it at the end. The group and section tests work on a fresh database session from their
// fixtures, and a group's nodes are fetched in two calls, the count before the copy.
TEST(DbiMathVecZeroSmall, ClearsOnlyComponentsBelowTheFractionOfTheLargest) {
  const float tiny = std::numeric_limits<float>::min();  // 2^-126
  // Magnitudes are what counts: the largest is 3, from the negative last component, and -2 x
  // 2^-126 is cleared like the positive one.
  float v[4] = {1.0f, 0.5f * tiny, -2.0f * tiny, -3.0f};
  MathVecZeroSmall(v, 4, tiny);
  // limit x largest = 3 x 2^-126: both small components lie below it.
  EXPECT_EQ(v[1], 0.0f);
  EXPECT_EQ(v[2], 0.0f);
  EXPECT_EQ(v[0], 1.0f);
  float w[3] = {1.0f, 0.01f, 0.1f};
  // The bound is 0.05 x 1 = 0.05, so 0.01 is cleared and 0.1 stays.
  MathVecZeroSmall(w, 3, 0.05f);
  EXPECT_EQ(w[1], 0.0f);
  EXPECT_EQ(w[2], 0.1f) << "at or above the bound stays";
  float zero[3] = {0.0f, -0.0f, 0.0f};
  MathVecZeroSmall(zero, 3, 0.5f);
  // The sign bit is tested because -0 compares equal to 0; a rewritten zero would pass a plain
  // comparison.
  EXPECT_EQ(std::signbit(zero[1]), true) << "an all-zero vector is left as it is";
}

int dbiFormCount = 0;
std::string dbiFormText;
// Stores a copy of the text, so the test can search it after the reporting call has returned.
int dbiRecordForm(int, int, const char*, const char* text, int, const int*, int) {
  ++dbiFormCount;
  dbiFormText = text;
  return 0;
}

TEST(DbiReportCallStatus, PostsTheStatusTextUnlessOffOrInterrupted) {
  UiFormHook previous = UiSetFormHook(dbiRecordForm);
  const int ints[1] = {0};
  const int on = 1, off = 0, systemError = 2, interrupted = 13000095;
  dbiFormCount = 0;
  // The last two arguments are the lengths of the two names, both 12 characters, and the flag and
  // status go in by address.
  DbiReportCallStatus(&off, "DB_GET_NODES", "LBC_FEM_LOCS", &systemError, ints, 12, 12);
  EXPECT_EQ(dbiFormCount, 0);
  DbiReportCallStatus(&on, "DB_GET_NODES", "LBC_FEM_LOCS", &interrupted, ints, 12, 12);
  EXPECT_EQ(dbiFormCount, 0);
  DbiReportCallStatus(&on, "DB_GET_NODES", "LBC_FEM_LOCS", &systemError, ints, 12, 12);
  EXPECT_EQ(dbiFormCount, 1);
  EXPECT_EQ(dbiFormText.find("DB_GET_NODES"), std::string::npos) << "the names are not reported";
  UiSetFormHook(previous);
}

// The components are ordered xx, yy, zz, xy, yz, zx, and the expected values run from largest to
// smallest.
struct PrincipalCase {
  float tensor[6];
  float values[3];
};

class DbiPrincipalTest : public testing::TestWithParam<PrincipalCase> {};

// Values against hand-worked eigenvalues; each direction d satisfies
// T d = value d and the three form a right-handed frame.
TEST_P(DbiPrincipalTest, ValuesAndDirections) {
  const PrincipalCase& c = GetParam();
  float values[3], d[9];
  ASSERT_EQ(DbiPrincipalValues(c.tensor, values, d), 0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(values[k], c.values[k], 1e-4f) << k;
  const float* t = c.tensor;
  // Spreads the six components into the full symmetric matrix, row by row, for the product T d
  // below.
  const float m[9] = {t[0], t[3], t[5], t[3], t[1], t[4], t[5], t[4], t[2]};
  // Directions are tested through T d = value d instead of against fixed vectors, since a repeated
  // value such as the two 1s of {4, 1, 1} leaves its directions free within a plane.
  for (int k = 0; k < 3; ++k) {
    for (int r = 0; r < 3; ++r) {
      const float td = m[3 * r] * d[3 * k] + m[3 * r + 1] * d[3 * k + 1] + m[3 * r + 2] * d[3 * k + 2];
      EXPECT_NEAR(td, values[k] * d[3 * k + r], 1e-4f) << "direction " << k;
    }
  }
  // The third direction dotted with the cross product of the first two: 1 for a right-handed
  // orthonormal frame, -1 if one direction is flipped.
  const float triple =
      d[6] * (d[1] * d[5] - d[2] * d[4]) + d[7] * (d[2] * d[3] - d[0] * d[5]) + d[8] * (d[0] * d[4] - d[1] * d[3]);
  EXPECT_NEAR(triple, 1.0f, 1e-5f);
  float noDir[3];
  ASSERT_EQ(DbiPrincipalValuesNoDir(c.tensor, noDir), 0);
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(noDir[k], values[k]);
}

// The cases include a repeated largest value, a repeated smallest one, and a largest value on zz
// that must move to the front. In the last case yy = 2 stands alone and lies between the values 2
// +/- sqrt(2) of the xz block.
INSTANTIATE_TEST_SUITE_P(
    Tensors, DbiPrincipalTest,
    testing::Values(PrincipalCase{{3, 1, 0, 1, 0, 0}, {2.0f + 1.4142136f, 2.0f - 1.4142136f, 0}},  // plane: Mohr
                    PrincipalCase{{1, 1, 0, 0, 0, 0}, {1, 1, 0}}, PrincipalCase{{2, 0, 0, 0, 0, 0}, {2, 0, 0}},
                    PrincipalCase{{2, 2, 2, 1, 1, 1}, {4, 1, 1}},  // J - I + 2I
                    PrincipalCase{{0, 0, 5, 0, 0, 0}, {5, 0, 0}},
                    PrincipalCase{{1, 2, 3, 0, 0, -1}, {2.0f + 1.4142136f, 2, 2.0f - 1.4142136f}}));

TEST(DbiPrincipal, TwoDimensionalAndMatrixForms) {
  const float plane[6] = {0, 0, 7, 2, 9, 9};  // only xx, yy, xy and zz count
  float values[3], d[9];
  ASSERT_EQ(DbiPrincipalValues2D(plane, values, d), 0);
  EXPECT_NEAR(values[0], 2.0f, 1e-6f);
  EXPECT_NEAR(values[1], -2.0f, 1e-6f);
  // The zz value stays third although 7 exceeds the in-plane 2 and -2; just those two are ordered.
  EXPECT_EQ(values[2], 7.0f);
  EXPECT_NEAR(d[0], std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(d[1], std::sqrt(0.5f), 1e-6f);
  const float matrix[9] = {2, 1, 1, 1, 2, 1, 1, 1, 2};
  ASSERT_EQ(DbiPrincipalValuesOfMatrix(matrix, values, d), 0);
  EXPECT_NEAR(values[0], 4.0f, 1e-5f);
  EXPECT_NEAR(values[1], 1.0f, 1e-5f);
  EXPECT_NEAR(values[2], 1.0f, 1e-5f);
}

class DbiGroupNodesTest : public femtest::FemSession {
 protected:
  // The copy is given group 0 and still returns the nodes counted just before, so the two calls
  // form a pair with nothing in between. A count left at -1 is clamped, as it would otherwise turn
  // into a huge vector size.
  static std::vector<int> gather(int group) {
    int count = -1;
    EXPECT_EQ(DbiGetNodesInGroup(group, &count), 0);
    std::vector<int> ids(static_cast<std::size_t>(count > 0 ? count : 0));
    EXPECT_EQ(DbiGetNodesInGroupCopy(0, count, ids.data()), 0);
    return ids;
  }
};

TEST_F(DbiGroupNodesTest, ElementNodesAndOwnNodesSortedWithoutTheEmptySlot) {
  ASSERT_EQ(femtest::makeGridNodes(), 0);
  // Two quads in group 2, which holds no nodes of its own.
  const int tops[2] = {4, 4}, nodes[8] = {5, 2, 1, 4, 2, 3, 6, 5};
  int ids[2] = {1, 2}, conflict = 0;
  ASSERT_EQ(DbFCreateElems(2, 4, tops, nullptr, nullptr, nodes, 2, ids, &conflict), 0);
  // Nodes 2 and 5 belong to both quads and must appear once.
  EXPECT_EQ(gather(2), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(gather(1).size(), 9u) << "the grid's nodes are in the current group";
  // Group 0 and a negative group give no nodes and still return status 0.
  EXPECT_EQ(gather(0), std::vector<int>{});
  EXPECT_EQ(gather(-4), std::vector<int>{});
  int count = -1;
  EXPECT_EQ(DbiGetNodesInGroup(3, &count), 0);
  EXPECT_EQ(count, 0) << "an empty group";
}

// The section id counter is global, so it is reset around each test to keep ids from running on
// between databases.
class DbiBeamSectionTest : public dbmodeltest::ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    BLSectionIdCounter = -1;
  }
  void TearDown() override {
    BLSectionIdCounter = -1;
    ModelDbTest::TearDown();
  }
};

TEST_F(DbiBeamSectionTest, ValuesSplitByTheirTypeCode) {
  // Slots: (type code, 4-byte value).
  std::vector<unsigned char> slots(8 * 3, 0);
  auto put = [&](int k, int type, float value) {
    std::memcpy(&slots[8 * k], &type, 4);
    std::memcpy(&slots[8 * k + 4], &value, 4);
  };
  put(0, 3, 1.5f);
  put(1, 1, 2.5f);
  put(2, 3, 3.5f);
  int id = 0;
  ASSERT_EQ(BLBeamSectionCreate("ARBITRARY", "arb", 3, 8, slots.data(), &id), 0);
  int count = 0;
  ASSERT_EQ(DbiGetBeamSection(id, &count), 0);
  EXPECT_EQ(count, 3);
  // Unlike the by-reference entry, this routine gives a terminated C string.
  char name[33] = {};
  ASSERT_EQ(DbiGetBeamSectionName(id, name), 0);
  EXPECT_STREQ(name, "arb");
  float v3[4], other[4];
  ASSERT_EQ(DbiGetBeamSectionValues(id, 4, v3, other), 0);
  EXPECT_EQ(std::vector<float>(v3, v3 + 4), (std::vector<float>{1.5f, 0, 3.5f, 0}));
  EXPECT_EQ(std::vector<float>(other, other + 4), (std::vector<float>{0, 2.5f, 0, 0}));
  // A capacity of 2 is less than the three slots; the call still succeeds and delivers the first
  // two.
  ASSERT_EQ(DbiGetBeamSectionValues(id, 2, v3, other), 0);
  EXPECT_EQ(v3[0], 1.5f);
  EXPECT_EQ(other[1], 2.5f);
  EXPECT_NE(DbiGetBeamSectionValues(id + 100, 2, v3, other), 0) << "a missing section";
  EXPECT_EQ(DbiCheckArbitraryBeam(id, 0), 0);
}

}  // namespace
