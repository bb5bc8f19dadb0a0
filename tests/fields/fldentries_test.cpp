// By-reference field entries and the single-precision math wrappers.
#include "fields/eval/fldentries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/db/fa/field/fieldtest.h"

namespace {

TEST(FldMathWrappers, Cases) {
  using Unary = float (*)(float);
  // The cases pair a wrapper with the double-precision library function it must agree with, at one
  // argument in that function's ordinary range.
  struct UnaryCase {
    Unary f;
    // The pointer type selects the double overload of the std function, so the reference is worked
    // out in double and narrowed once, in the comparison below.
    double (*reference)(double);
    float x;
  };
  const UnaryCase unary[] = {
      {MathCoshF, std::cosh, 1.5f},     {MathExpF, std::exp, -2.25f},  {MathLogF, std::log, 7.0f},
      {MathLog10F, std::log10, 250.0f}, {MathSinhF, std::sinh, 0.75f}, {MathTanF, std::tan, 1.2f},
      {MathTanhF, std::tanh, -0.4f},
  };
  for (const UnaryCase& c : unary)
    EXPECT_EQ(c.f(c.x), static_cast<float>(c.reference(static_cast<double>(c.x)))) << c.x;
  // y comes first: the point (-1, 1) lies at three quarters of pi, where swapped arguments would
  // give -0.7853982.
  EXPECT_EQ(MathAtan2F(1.0f, -1.0f), 2.3561945f);
  EXPECT_EQ(MathPowF(2.0f, 0.5f), 1.4142135f);
  EXPECT_EQ(MathPowF(3.0f, 4.0f), 81.0f);
  // Domain and range errors are the library's.
  EXPECT_TRUE(std::isinf(MathLog10F(0.0f)) && MathLog10F(0.0f) < 0);
  EXPECT_TRUE(std::isnan(MathLogF(-1.0f)));
  EXPECT_TRUE(std::isinf(MathExpF(1000.0f)));
}

class FldEntriesTest : public fieldtest::FieldSession {};

TEST_F(FldEntriesTest, DiscreteEntriesForwardTheirArguments) {
  // Nodes 2 and 5 over two steps, scalar, values per node step-major.
  const int nodes[] = {2, 5};
  const float steps[] = {0, 1};
  // Step 0 holds 1 and 2 for nodes 2 and 5, step 1 holds 3 and 4.
  const float values[] = {1, 2, 3, 4};
  int id = 0;
  ASSERT_EQ(DbFCreateFieldDFemV2(&id, "dyn", DB_FIELD_NON_SPATIAL, 0, DB_FIELD_ENTITY_NODE, 2, nullptr, nodes, nullptr,
                                 nullptr, nullptr, nullptr, DB_FIELD_VAR_TIME, 1, 2, steps, values),
            0);
  // Step indices count from zero and the last one is included, so 0 to 1 covers both steps and
  // four values come back.
  const int first = 0, last = 1;
  struct Case {
    bool reordered;
    std::vector<float> expected;
  };
  // The reordered entry lets the step vary fastest: node 2 gives 1, 3 and node 5 gives 2, 4.
  for (const Case& c : {Case{false, {1, 2, 3, 4}}, Case{true, {1, 3, 2, 4}}}) {
    int count = 2;
    // One buffer serves the six integer outputs, two slots apiece at offsets 0, 2, 4, 6, 8 and 10.
    // The node ids land in the second pair, which is why ints[2] and ints[3] are checked.
    std::vector<int> ints(12, -1);
    std::vector<float> got(4, -1);
    int* p = ints.data();
    const int st = c.reordered ? DB_GET_FIELD_DFEM_V2_REORDERED(&id, &count, &first, &last, p, p + 2, p + 4, p + 6,
                                                                p + 8, p + 10, got.data())
                               : DB_GET_FIELD_DFEM_V2(&id, &count, &first, &last, p, p + 2, p + 4, p + 6, p + 8, p + 10,
                                                      got.data());
    ASSERT_EQ(st, 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ints[2], 2);
    EXPECT_EQ(ints[3], 5);
    EXPECT_EQ(got, c.expected) << c.reordered;
  }

  int maxId = 0, minId = 0;
  const int other = plainField("other");
  EXPECT_EQ(DB_GET_MAX_FIELD(&maxId), 0);
  EXPECT_EQ(DB_GET_MIN_FIELD(&minId), 0);
  // The expected ids come from std::max and std::min, so the test does not depend on the order in
  // which ids are handed out.
  EXPECT_EQ(maxId, std::max(id, other));
  EXPECT_EQ(minId, std::min(id, other));
}

TEST_F(FldEntriesTest, EntriesOfOneEntity) {
  // Element 7 has two entries on face 0, at positions 1 and 2; element 9 has one on face 1.
  const int elems[] = {7, 7, 9}, faces[] = {0, 0, 1}, positions[] = {1, 2, 0};
  const float values[] = {10, 20, 30};
  int id = 0;
  ASSERT_EQ(
      DbFCreateFieldDFemElem(&id, "el", 0, 0, DB_FIELD_ENTITY_ELEMENT, 3, elems, faces, nullptr, positions, values), 0);
  const int seven = 7, nine = 9;
  int count = -1;
  EXPECT_EQ(DB_COUNT_FIELD_DFEM_BY_ENTITY(&id, &seven, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(DB_COUNT_FIELD_DFEM_BY_ENTITY(&id, &nine, &count), 0);
  EXPECT_EQ(count, 1);
  // Goes in as the room in the output arrays and is checked afterwards as the number of entries.
  int n = 2;
  int f[2] = {-1, -1}, e[2] = {-1, -1}, pos[2] = {-1, -1}, m[2] = {-1, -1}, nd[2] = {-1, -1};
  float v[2] = {-1, -1};
  ASSERT_EQ(DB_GET_FIELD_DFEM_BY_ENTITY(&id, &n, &seven, f, e, pos, m, nd, v), 0);
  EXPECT_EQ(n, 2);
  // Sums leave the order of the two entries open: positions 1 + 2 = 3, values 10 + 20 = 30.
  EXPECT_EQ(pos[0] + pos[1], 3);
  EXPECT_EQ(v[0] + v[1], 30.0f);
}

}  // namespace
