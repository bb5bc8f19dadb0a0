// Patch reorientation against the grid rearrangements worked by hand.
#include "geom/math/patchreorient.h"

#include <gtest/gtest.h>

#include <vector>

namespace h53b_patchreorient_test {

std::vector<float> numbered() {
  std::vector<float> p(48);
  for (int i = 0; i < 48; ++i) p[i] = float(i);
  return p;
}

TEST(PatchReorient, EachCodeMovesTheGridAsTabled) {
  // g'(i, j) = g(r, c); with g(i, j) = 4i + j (+16 per block).
  auto want = [](int code, int i, int j) {
    const int r[8] = {i, j, 3 - i, j, 3 - j, 3 - i, 3 - j, i};
    const int c[8] = {j, i, j, 3 - i, 3 - i, 3 - j, i, 3 - j};
    return 4 * r[code] + c[code];
  };
  for (int code = 0; code <= 8; ++code) {
    auto p = numbered();
    int closed = -1;
    EXPECT_EQ(AsmUPatchGraphicsReorient(p.data(), 1, code, 0, &closed), 0);
    EXPECT_EQ(closed, 0);
    for (int b = 0; b < 3; ++b)
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
          EXPECT_EQ(p[16 * b + 4 * i + j], float(16 * b + want(code > 7 ? 0 : code, i, j))) << code;
  }
}

TEST(PatchReorient, InversesAndTheReorientFlag) {
  auto p = numbered();
  int closed = 0;
  AsmUPatchGraphicsReorient(p.data(), 1, 5, 0, &closed);
  AsmUPatchGraphicsReorient(p.data(), 1, 5, 0, &closed);
  EXPECT_EQ(p, numbered());
  AsmUPatchGraphicsReorient(p.data(), 1, 3, 0, &closed);
  EXPECT_NE(p, numbered());
  AsmUPatchGraphicsReorient(p.data(), 1, 6, 0, &closed);
  EXPECT_EQ(p, numbered());
  AsmUPatchGraphicsReorient(p.data(), 0, 5, 0, &closed);
  EXPECT_EQ(p, numbered());
}

TEST(PatchReorient, ClosureByColumnsOrRows) {
  auto p = numbered();
  for (int b = 0; b < 3; ++b)
    for (int i = 0; i < 4; ++i) p[16 * b + 4 * i + 3] = p[16 * b + 4 * i] + 1e-6f * 0.5f;
  int closed = -1;
  AsmUPatchGraphicsReorient(p.data(), 0, 0, 1, &closed);
  EXPECT_EQ(closed, 1);
  p[16 + 7] += 2e-6f;
  AsmUPatchGraphicsReorient(p.data(), 0, 0, 1, &closed);
  EXPECT_EQ(closed, 0);
  // The transposed patch closes by rows instead.
  auto q = numbered();
  for (int b = 0; b < 3; ++b)
    for (int j = 0; j < 4; ++j) q[16 * b + 12 + j] = q[16 * b + j];
  AsmUPatchGraphicsReorient(q.data(), 0, 0, 1, &closed);
  EXPECT_EQ(closed, 1);
  // The test looks at the rearranged patch: the transpose of a row-closed
  // patch closes by columns.
  AsmUPatchGraphicsReorient(q.data(), 1, 1, 1, &closed);
  EXPECT_EQ(closed, 1);
}

}  // namespace h53b_patchreorient_test

// The orientation map of the parameter square against the table worked by
// hand, and its inverse taking every mapped point back.
TEST(PatchOrientationMap, EveryCodeAndItsInverse) {
  const double u = 0.2, v = 0.7;
  const double want[8][2] = {{u, v},         {v, u},         {u, 1 - v}, {v, 1 - u},
                             {1 - u, 1 - v}, {1 - v, 1 - u}, {1 - v, u}, {1 - u, v}};
  for (int code = 0; code < 8; ++code) {
    double s = -1, t = -1, back_u = -1, back_v = -1;
    PatchOrientationMap(code, u, v, &s, &t);
    EXPECT_DOUBLE_EQ(s, want[code][0]) << code;
    EXPECT_DOUBLE_EQ(t, want[code][1]) << code;
    PatchOrientationUnmap(code, s, t, &back_u, &back_v);
    EXPECT_DOUBLE_EQ(back_u, u) << code;
    EXPECT_DOUBLE_EQ(back_v, v) << code;
  }
}
