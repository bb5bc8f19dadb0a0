// Break points of curves by form, worked by hand from their stored pieces:
// normalised, mapped onto trimmed ranges and directions, sorted and merged.
#include "sgm/toolkit/sgmbreakpoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/sgm/toolkit/toolkitcurves.h"

namespace h57_breakpoints_test {

using namespace tktest;

std::vector<float> breaks(const std::vector<int32_t>& blob, float tol = 0.01f) {
  std::vector<float> list(600, -7.0f);
  const int room = static_cast<int>(list.size());
  int n = 0;
  CURVE_BREAK_POINTS(blob.data(), &tol, &room, &n, list.data());
  list.resize(static_cast<std::size_t>(n));
  return list;
}

void expectList(const std::vector<float>& got, const std::vector<double>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << what << " value " << i;
}

// A piecewise cubic (form 101) with the given break values: count word,
// the breaks, then 12 zero words a segment.
std::vector<int32_t> hermite(const std::vector<double>& b, double r0 = 0, double r1 = 1, int reversed = 0) {
  std::vector<int32_t> d = {static_cast<int32_t>(b.size()) - 1};
  for (double x : b) d.push_back(word(x));
  d.resize(d.size() + 12 * (b.size() - 1), 0);
  return curveBlob(SGM_CURVE_FORM_HERMITE, d, r0, r1, reversed);
}
// A curve of m equal pieces (form 114): only its count is read.
std::vector<int32_t> pieces(int m) { return curveBlob(SGM_CURVE_FORM_DOUBLE_POLY, {m, 0, 0}); }
// A rational Bezier (form 109) whose stored break values are given.
std::vector<int32_t> rational(const std::vector<double>& b) {
  std::vector<int32_t> d = {0, static_cast<int32_t>(b.size()) - 1, 0};
  for (double x : b) d.push_back(word(x));
  return curveBlob(SGM_CURVE_FORM_RATIONAL_BEZIER, d);
}

TEST(SgmBreakPoints, StoredBreaksByForm) {
  expectList(breaks(line(0, 0, 0, 1, 1, 1)), {0, 1}, "line");
  expectList(breaks(curveBlob(SGM_CURVE_FORM_LINE, {word(0), word(0), word(0), word(1), word(0), word(0)}, 0.2, 0.7)),
             {0, 1}, "trimmed line");
  expectList(breaks(hermite({0, 1}, 0.2, 0.9)), {0, 1}, "one segment, not mapped");
  expectList(breaks(hermite({0, 0.3, 1})), {0, 0.3, 1}, "two segments");
  // Trimmed to [0.2, 1]: 0.3 lies at (0.3 - 0.2) / 0.8.
  expectList(breaks(hermite({0, 0.3, 1}, 0.2, 1)), {0, 0.125, 1}, "two segments trimmed");
  // Reversed: each value x becomes 1 - x.
  expectList(breaks(hermite({0, 0.2, 0.5, 1}, 0, 1, 1)), {0, 0.5, 0.8, 1}, "reversed");
  // Stored on another scale: normalised first.
  expectList(breaks(hermite({2, 2.5, 4})), {0, 0.25, 1}, "normalised");
  expectList(breaks(pieces(4)), {0, 0.25, 0.5, 0.75, 1}, "four equal pieces");
  expectList(breaks(rational({2, 3, 4, 5})), {0, 1.0 / 3, 2.0 / 3, 1}, "rational Bezier");
  // Values closer than 0.0001 are merged.
  expectList(breaks(hermite({0, 0.00005, 0.5, 1})), {0, 0.5, 1}, "merged");
  // A last value within 1e-6 of 1 is left as it stands.
  const std::vector<float> near = breaks(hermite({0.25, 0.5, 0.9999995}));
  ASSERT_EQ(near.size(), 3u);
  EXPECT_FLOAT_EQ(near[0], 0.25f);
}

TEST(SgmBreakPoints, CurvesWithoutStoredPiecesAreSubdivided) {
  // An arc is sampled within the tolerance: its break points are the
  // sample parameters, finer for a finer tolerance, never mapped.
  const std::vector<int32_t> a = arc(10, 0, kPi);
  const std::vector<float> coarse = breaks(a, 0.1f), fine = breaks(a, 0.01f);
  ASSERT_GT(coarse.size(), 3u);
  EXPECT_GT(fine.size(), coarse.size());
  EXPECT_EQ(coarse.front(), 0.0f);
  EXPECT_EQ(coarse.back(), 1.0f);
  // A half circle of radius 10 needs chords of sagitta at most 0.1.
  EXPECT_GE(static_cast<double>(coarse.size()), kPi / (2 * std::acos(1 - 0.1 / 10)));
  for (std::size_t i = 1; i < fine.size(); ++i) EXPECT_GT(fine[i] - fine[i - 1], 0.0001f);
  // The subdividing entry does the same for every form but the composite.
  std::vector<float> list(600);
  const int room = 600;
  int n = 0;
  const float tol = 0.1f;
  const std::vector<int32_t> h = hermite({0, 0.3, 1});
  CURVE_BREAK_POINTS_E1(h.data(), &tol, &room, &n, list.data());
  expectList(std::vector<float>(list.begin(), list.begin() + n), {0, 1}, "subdivided straight cubic");
}

TEST(SgmBreakPoints, CompositeMembersShareTheirJoints) {
  // A line over [0, 0.4] and two equal pieces over [0.4, 1].
  const std::vector<int32_t> c = composite({line(0, 0, 0, 1, 0, 0), pieces(2)});
  std::vector<int32_t> scaled = c;
  scaled[scaled[5] - 1 + 2] = word(0.4);
  scaled[scaled[5] - 1 + 3] = word(1);
  scaled[18] = word(0), scaled[19] = word(1);
  expectList(breaks(scaled), {0, 0.4, 0.7, 1}, "line and two pieces");
  std::vector<float> list(600);
  const int room = 600;
  int n = -1;
  BREAK_POINTS_GENERAL(scaled.data() + scaled[5] - 1, &room, &n, list.data());
  expectList(std::vector<float>(list.begin(), list.begin() + n), {0, 0.4, 0.7, 1}, "general");
  // A nested composite ends the scan: only the first member's values.
  const std::vector<int32_t> nested = composite({pieces(2), composite({line(0, 0, 0, 1, 0, 0)})});
  BREAK_POINTS_GENERAL(nested.data() + nested[5] - 1, &room, &n, list.data());
  expectList(std::vector<float>(list.begin(), list.begin() + n), {0, 0.5, 1}, "nested");
  // No members: nothing.
  const int32_t none[1] = {0};
  BREAK_POINTS_GENERAL(none, &room, &n, list.data());
  EXPECT_EQ(n, 0);
}

// Eight references to one member of 25 equal pieces over joints 0 to 8: 201 breaks i / 200.
// A list of less room takes the members that fit whole, then the joints of the rest, and never
// writes past its room.
TEST(SgmBreakPoints, CompositeBreaksStayInTheListsRoom) {
  std::vector<int32_t> c = composite({pieces(2)});
  const std::vector<int32_t> member = curveBlob(SGM_CURVE_FORM_DOUBLE_POLY, std::vector<int32_t>(52, 0));
  const int n = 8;
  std::vector<int32_t> data = {n};
  for (int k = 0; k <= n; ++k) data.push_back(word(k));
  for (int k = 0; k < n; ++k) data.push_back(2 * n + 3);
  data.insert(data.end(), member.begin(), member.end());
  data[2 * n + 2 + 21] = 25;  // the member's segment count
  c = curveBlob(SGM_CURVE_FORM_COMPOSITE, data, 0, n);
  ASSERT_TRUE(SgmCurveFormDataFits(c.data()));
  struct Case {
    int room;
    std::vector<double> want;
  };
  std::vector<double> all, cut;
  for (int i = 0; i <= 200; ++i) all.push_back(i / 200.0);
  for (int i = 0; i <= 125; ++i) cut.push_back(i / 200.0);
  for (double x : {150.0, 175.0, 200.0}) cut.push_back(x / 200.0);
  const Case cases[] = {{201, all}, {600, all}, {138, cut}, {2, {0, 1}}, {1, {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.room);
    std::vector<float> list(static_cast<std::size_t>(k.room) + 1000, -7.0f);
    const float tol = 0.01f;
    int got = -1;
    CURVE_BREAK_POINTS(c.data(), &tol, &k.room, &got, list.data());
    expectList(std::vector<float>(list.begin(), list.begin() + std::max(got, 0)), k.want, "composite");
    EXPECT_EQ(std::count(list.begin() + k.room, list.end(), -7.0f), 1000);
  }
}

TEST(SgmBreakPoints, SampleToleranceSortsAndMerges) {
  std::vector<float> l = {0.5f, 0.0f, 0.25f, 0.25005f, 1.0f, 0.75f};
  int n = static_cast<int>(l.size());
  GEOM_SAMPLE_TOLERANCE(l.data(), &n);
  expectList(std::vector<float>(l.begin(), l.begin() + n), {0, 0.25, 0.5, 0.75, 1}, "short");
  // A chain of close values: a short list compares with the predecessor in
  // the sorted list (all but the first dropped), a long one with the last
  // value kept.
  std::vector<float> chain;
  for (int i = 0; i < 1200; ++i) chain.push_back(0.00006f * static_cast<float>(i));
  std::vector<float> shortChain(chain.begin(), chain.begin() + 3);
  n = 3;
  GEOM_SAMPLE_TOLERANCE(shortChain.data(), &n);
  EXPECT_EQ(n, 1);
  n = 1200;
  GEOM_SAMPLE_TOLERANCE(chain.data(), &n);
  EXPECT_EQ(n, 600);
  for (int i = 1; i < n; ++i) EXPECT_GE(chain[i] - chain[i - 1], 0.0001f);
}

}  // namespace h57_breakpoints_test
