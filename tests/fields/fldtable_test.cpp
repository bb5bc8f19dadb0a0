// Table location, bracketing, multilinear interpolation and complex forms.
#include "fields/eval/fldinterp.h"
#include "fields/eval/fldtable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// One row of the location table. The indices lo and hi count from 0 and, like kind, are compared
// only when status is 0; in the failing rows they are filler.
struct LocateCase {
  std::vector<float> x;
  float v;
  int option;
  int status, kind, lo, hi;
};

TEST(FldTableLocate, Cases) {
  // A value outside the table still gets a pair of neighbours: for {1, 2, 4}, 0 yields the first
  // pair (0, 1) and 5 the last pair (1, 2). Option 2 needs a length in the pair it uses, so {1, 3,
  // 3} at 4 fails while {1, 1, 3} at 4 passes, its last interval running from 1 to 3. A NaN
  // compares false with every number, so no interval can hold it.
  const LocateCase cases[] = {
      {{1, 2, 4}, 2, 1, 0, FLD_LOC_ON, 1, 1},
      {{1, 2, 4}, 3, 1, 0, FLD_LOC_BETWEEN, 1, 2},
      {{1, 2, 4}, 0, 1, 0, FLD_LOC_BELOW, 0, 1},
      {{1, 2, 4}, 5, 1, 0, FLD_LOC_ABOVE, 1, 2},
      {{1, 2, 4}, 5, 2, 0, FLD_LOC_ABOVE, 1, 2},
      {{7}, 8, 2, FLD_STS_EXTRAP_ONE_POINT, 0, 0, 0},
      {{7}, 6, 2, FLD_STS_EXTRAP_ONE_POINT, 0, 0, 0},
      {{7}, 7, 2, 0, FLD_LOC_ON, 0, 0},
      {{7}, 9, 1, 0, FLD_LOC_ABOVE, 0, 0},
      {{7}, 5, 3, 0, FLD_LOC_BELOW, 0, 0},
      {{1, 1, 3}, 0, 2, FLD_STS_EXTRAP_ZERO_LENGTH, 0, 0, 0},
      {{1, 1, 3}, 4, 2, 0, FLD_LOC_ABOVE, 1, 2},
      {{1, 3, 3}, 4, 2, FLD_STS_EXTRAP_ZERO_LENGTH, 0, 0, 0},
      {{1, 3, 3}, 4, 1, 0, FLD_LOC_ABOVE, 1, 2},
      {{1, NAN, 4}, 3, 1, FLD_STS_NOT_BRACKETED, 0, 0, 0},
      {{1, 2, 4}, NAN, 1, FLD_STS_NOT_BRACKETED, 0, 0, 0},
      {{}, 1, 1, FLD_STS_NO_ABSCISSAE, 0, 0, 0},
  };
  for (const LocateCase& c : cases) {
    int kind = -1, lo = -1, hi = -1;
    float xlo = -1, xhi = -1;
    const int st =
        FldTableLocate(static_cast<int>(c.x.size()), c.x.data(), &c.v, c.option, &kind, &lo, &hi, &xlo, &xhi);
    SCOPED_TRACE(::testing::Message() << "n=" << c.x.size() << " v=" << c.v << " option=" << c.option);
    EXPECT_EQ(st, c.status);
    // Stops before lo and hi serve as subscripts: the row without abscissae has no element 0 to
    // compare with.
    if (st != 0 || c.status != 0) continue;
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(hi, c.hi);
    // The end values must be the table's own entries, so the comparison is exact. For a value on a
    // breakpoint lo equals hi and both ends are the same entry.
    EXPECT_EQ(xlo, c.x[static_cast<size_t>(c.lo)]);
    EXPECT_EQ(xhi, c.x[static_cast<size_t>(c.hi)]);
  }
}

// Here indices count from 1 and the weight runs from -1 at lo to +1 at hi, w = 2 (v - xlo) / (xhi
// - xlo) - 1. For {0, 10}, 2.5 gives -0.5 and 12 gives 1.4 unclamped. Clamping 12 moves both
// indices to 2 with weight 1. An interval without length, {5, 5}, gives weight 0 instead of a
// division by zero.
TEST(FldTableBracket, Cases) {
  struct Case {
    std::vector<float> x;
    float v;
    int clamp, lo, hi;
    float w;
  } cases[] = {
      {{0, 10}, 2.5f, 0, 1, 2, -0.5f}, {{0, 10}, 12, 0, 1, 2, 1.4f},     {{0, 10}, 12, 1, 2, 2, 1.0f},
      {{0, 10}, -1, 1, 1, 1, -1.0f},   {{0, 0, 10}, 0, 0, 2, 3, -1.0f},  {{5, 5}, 3, 0, 1, 2, 0.0f},
      {{3}, 99, 0, 1, 1, 1.0f},        {{0, 10, 20}, 15, 0, 2, 3, 0.0f},
  };
  for (const auto& c : cases) {
    int lo = -9, hi = -9;
    float w = -9;
    const int n = static_cast<int>(c.x.size());
    EXPECT_EQ(FLD_TABLE_BRACKET(&lo, &hi, &w, &c.v, &c.clamp, c.x.data(), &n), 0);
    SCOPED_TRACE(::testing::Message() << "v=" << c.v << " clamp=" << c.clamp);
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(hi, c.hi);
    EXPECT_NEAR(w, c.w, 1e-6f);
  }
}

// Runs the three-variable routine on one variable: the other two axes have a single breakpoint and
// a dummy abscissa. Every position is 1 because the point holds just one float. Only the axis
// length is passed on, so data must have as many entries as axis.
float interp1(const std::vector<float>& axis, const std::vector<float>& data, float x, int mode) {
  const int n1 = static_cast<int>(axis.size()), one = 1, ignored = 0, pos[3] = {1, 1, 1};
  const float dummy = 0;
  float r = -999;
  EXPECT_EQ(FLD_TABLE_INTERP(&n1, &one, &one, axis.data(), &dummy, &dummy, data.data(), &x, &r, pos, &ignored, &mode),
            0);
  return r;
}

// Outside the axis the modes part ways: at 12, mode 1 holds the end value 7, mode 3 gives 0, and
// mode 2 extends the last interval.
TEST(FldTableInterp, OneVariableModes) {
  const std::vector<float> axis = {0, 10}, data = {3, 7};
  EXPECT_FLOAT_EQ(interp1(axis, data, 5, 1), 5.0f);
  EXPECT_FLOAT_EQ(interp1(axis, data, 12, 1), 7.0f);
  EXPECT_FLOAT_EQ(interp1(axis, data, 12, 3), 0.0f);
  // The point 12 is 1.2 of the way from 0 to 10, so the ends weigh -0.2 and 1.2 and the result is
  // 7.8.
  EXPECT_FLOAT_EQ(interp1(axis, data, 12, 2), 3 * -0.2f + 7 * 1.2f);
  EXPECT_FLOAT_EQ(interp1(axis, data, -5, 1), 3.0f);
  // A weight of 1.00005 still counts as inside.
  EXPECT_NEAR(interp1(axis, data, 10.00025f, 3), 7.0001f, 1e-3f);
  // A single breakpoint: outside always; mode 3 gives 0, others the value.
  EXPECT_FLOAT_EQ(interp1({4}, {9}, 4, 3), 0.0f);
  EXPECT_FLOAT_EQ(interp1({4}, {9}, 8, 1), 9.0f);
  EXPECT_FLOAT_EQ(interp1({4}, {9}, 8, 2), 9.0f);
}

TEST(FldTableInterp, TwoAndThreeVariables) {
  // f = x + 10 y + 100 z on the unit cube; third axis fastest.
  const float axis[2] = {0, 1};
  float data[8];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) data[i * 4 + j * 2 + k] = i + 10.0f * j + 100.0f * k;
  const int two = 2, one = 1, ignored = 0, mode = 1;
  // Variables at positions 3, 1, 2 of the point.
  const int pos[3] = {3, 1, 2};
  // Through pos, x is the third component 0.75, y the first 0.5 and z the second 0.25, so f = 0.75
  // + 5 + 25 = 30.75. Three different components make a mixed-up position change the sum.
  const float point[3] = {0.5f, 0.25f, 0.75f};
  float r = 0;
  EXPECT_EQ(FLD_TABLE_INTERP(&two, &two, &two, axis, axis, axis, data, point, &r, pos, &ignored, &mode), 0);
  EXPECT_FLOAT_EQ(r, 0.75f + 5.0f + 25.0f);
  // Two variables: f = x + 10 y.
  const float plane[4] = {0, 10, 1, 11};
  // A count of 1 on the third axis drops it from the result although a two-entry axis is still
  // passed. The second axis is then the fastest in the data.
  EXPECT_EQ(FLD_TABLE_INTERP(&two, &two, &one, axis, axis, axis, plane, point, &r, pos, &ignored, &mode), 0);
  EXPECT_FLOAT_EQ(r, 0.75f + 5.0f);
}

// The pair is converted in place. Form 1 is real and imaginary part, 2 is magnitude and degrees, 3
// magnitude and radians, and 4 has decibels first: magnitude 10 becomes 20 log10(10) = 20. Form 4
// as a source and form 5 as a target are refused, and the pair keeps its old values.
TEST(FldComplex, ConvertCases) {
  struct Case {
    int from, to;
    float a, b;
    int status;
    float ra, rb;
  } cases[] = {
      {1, 2, 0, 0, 0, 0, 0},
      {1, 2, 0, 1, 0, 1, 90},
      {1, 4, 10, 0, 0, 20, 0},
      {2, 1, 2, 90, 0, 0, 2},
      {3, 2, 1, 3.14159265f, 0, 1, 180},
      {4, 1, 5, 6, FLD_STS_COMPLEX_PAIR, 5, 6},
      {1, 5, 1, 1, FLD_STS_COMPLEX_TARGET, 1, 1},
  };
  for (const auto& c : cases) {
    float v[2] = {c.a, c.b};
    const int n = 1;
    SCOPED_TRACE(::testing::Message() << c.from << "->" << c.to);
    EXPECT_EQ(FLD_COMPLEX_CONVERT(&c.from, &c.to, &n, v), c.status);
    EXPECT_NEAR(v[0], c.ra, 1e-4f);
    EXPECT_NEAR(v[1], c.rb, 1e-3f);
  }
  // No decibel value of a zero magnitude: the undefined marker and 0.
  float v[2] = {0, 0};
  const int from = 1, to = 4, n = 1;
  EXPECT_EQ(FLD_COMPLEX_CONVERT(&from, &to, &n, v), FLD_STS_COMPLEX_NO_DECIBEL);
  std::uint32_t bits;
  // Copying the bytes lets the marker be compared bit for bit, free of rounding and without
  // reading a float through an integer pointer.
  std::memcpy(&bits, &v[0], sizeof bits);
  EXPECT_EQ(bits, 0xC4653601u);
  EXPECT_EQ(v[1], 0.0f);
}

TEST(FldComplex, MultiKeepsPhaseNearReference) {
  // One entry: reference phase 350 degrees, interpolated direction -5.
  const int one = 1, two = 2, form = 2, ignored = 0, mode = 1, pos[3] = {1, 1, 1};
  const float axis[1] = {0};
  const float re = std::cos(-5.0f * 0.017453292f), im = std::sin(-5.0f * 0.017453292f);
  const float data[2] = {re, im};
  // The direction -5 degrees could be reported as -5 or 355; the latter is only 5 away from the
  // reference phase 350, so it is the one expected.
  const float ref[2] = {1, 350};
  const float x = 0;
  float out[3];
  EXPECT_EQ(
      FLD_TABLE_INTERP_MULTI(&one, &one, &one, &two, axis, axis, axis, data, &form, ref, &x, pos, &ignored, &mode, out),
      0);
  EXPECT_NEAR(out[0], 1.0f, 1e-5f);
  EXPECT_NEAR(out[1], 355.0f, 1e-3f);
  const int three = 3;
  // Components are taken two by two as real and imaginary part, so an odd count of three is
  // refused.
  const float data3[3] = {re, im, 0};
  EXPECT_EQ(FLD_TABLE_INTERP_MULTI(&one, &one, &one, &three, axis, axis, axis, data3, &form, ref, &x, pos, &ignored,
                                   &mode, out),
            FLD_STS_COMPLEX_COUNT);
}

// Codes 19, 20 and 21 are the complex ones and map to forms 1, 2 and 3, each with 14 as the third
// output. Other codes must write 0 to all three outputs, which the starting value -1 brings to
// light.
TEST(FldComplex, FormOfVariable) {
  for (int code : {19, 20, 21, 14, 1}) {
    int flag = -1, form = -1, dyn = -1;
    EXPECT_EQ(FLD_COMPLEX_FORM_OF_TYPE(&code, &flag, &form, &dyn), 0);
    EXPECT_EQ(flag, code >= 19 ? 1 : 0);
    EXPECT_EQ(form, code >= 19 ? code - 18 : 0);
    EXPECT_EQ(dyn, code >= 19 ? 14 : 0);
  }
}

}  // namespace
