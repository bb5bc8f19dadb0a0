// Curve comparison and the chaining of member curves on lines and arcs
// laid out by hand: deviations, reversal, chain order, turned members, the
// start member and the closing gap.
#include "geom/build/curvechain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/build/curveforms.h"
#include "geom/build/framed.h"
#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"

namespace h53_curvechain_test {

std::vector<int32_t> line(float x0, float y0, float x1, float y1) {
  const float p[3] = {x0, y0, 0}, q[3] = {x1, y1, 0};
  const int tf = 0, origin = GEOM_ORIGIN_OWN;
  std::vector<int32_t> b(GEOM_LINE_WORDS, 0);
  SGM_BUILD_FORM106_BLOB(p, q, &tf, nullptr, &origin, b.data());
  return b;
}

std::vector<int32_t> arc(float a0, float a1) {
  float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  const float o[3] = {0, 0, 0}, r = 1.0f;
  const int tf = 0;
  std::vector<int32_t> b(40, 0);
  int st = -1;
  SGM_BUILD_ARC_IN_FRAME(x, y, o, &a0, &a1, &r, &tf, nullptr, b.data(), &st);
  b.resize(b[1]);
  return b;
}

TEST(CurveCompare, DeviationAndSense) {
  const float tol = 0.005f;
  float dev = 0;
  int rev = -1;
  const std::vector<int32_t> a = line(0, 0, 4, 0);
  SGM_CVCOMP(a.data(), a.data(), &tol, &dev, &rev);
  EXPECT_NEAR(dev, 0.0, 1e-6);
  EXPECT_EQ(rev, 0);
  std::vector<int32_t> back = a;
  back[GEOM_BLOB_DIRECTION] = 1;
  SGM_CVCOMP(a.data(), back.data(), &tol, &dev, &rev);
  EXPECT_NEAR(dev, 0.0, 1e-6);
  EXPECT_EQ(rev, 1);
  // A parallel line 0.3 away.
  const std::vector<int32_t> off = line(0, 0.3f, 4, 0.3f);
  SGM_CVCOMP(a.data(), off.data(), &tol, &dev, &rev);
  EXPECT_NEAR(dev, 0.3, 1e-5);
  // A piece in the middle of a quarter circle: the quarter circle has the
  // more samples and is measured against the piece, whose nearest points
  // to the quarter's ends are its own ends: the larger chord, across
  // pi / 2 - 1 radians.
  const std::vector<int32_t> q = arc(0.0f, 1.5707963f), mid = arc(0.5f, 1.0f);
  SGM_CVCOMP(q.data(), mid.data(), &tol, &dev, &rev);
  EXPECT_NEAR(dev, 2 * std::sin((1.5707963 - 1.0) / 2), 1e-4);
  EXPECT_EQ(rev, 1);  // B(0) is the end nearer A's start
  // With a limit below the true deviation the search stops early.
  const float limit = 0.1f;
  SGM_CVCOMP1(a.data(), off.data(), &tol, &limit, &dev, &rev);
  EXPECT_NEAR(dev, 0.3, 1e-5);
  const float ignored = 123.0f;
  float dev2 = 0;
  int rev2 = -1;
  SGM_CVCOMP2(q.data(), mid.data(), &tol, &ignored, &dev2, &rev2);
  SGM_CVCOMP(q.data(), mid.data(), &tol, &dev, &rev);
  EXPECT_EQ(dev2, dev);
  EXPECT_EQ(rev2, rev);
}

struct Members {
  std::vector<int32_t> words;
  std::vector<int> offsets{1};
  void add(const std::vector<int32_t>& m) {
    words.insert(words.end(), m.begin(), m.end());
    offsets.push_back(static_cast<int>(words.size()) + 1);
  }
  int n() const { return static_cast<int>(offsets.size()) - 1; }
  const int32_t* member(int j) const { return words.data() + offsets[j] - 1; }
};

int chain(Members& m, int* closed, float* gap) {
  const int n = m.n();
  std::vector<int> used(n), copy(n + 1);
  std::vector<float> starts(3 * n), ends(3 * n), work(std::max<size_t>(6 * n, m.words.size()) + 8);
  int status = -1;
  SGM_CHAIN_MEMBER_CURVES(&n, m.offsets.data(), m.words.data(), used.data(), starts.data(), ends.data(), work.data(),
                          copy.data(), closed, &status, gap);
  return status;
}

std::vector<float> endAt(const int32_t* blob, float t) {
  std::vector<float> r(12);
  int st = -1;
  const int order = 0;
  SGM_CURVE_EVALUATE(blob, &t, &order, r.data(), &st);
  return r;
}

TEST(ChainMemberCurves, ShuffledTurnedSquareCloses) {
  Members m;
  m.add(line(1, 1, 1, 0));  // right side, backwards
  m.add(line(0, 0, 1, 0));  // bottom
  m.add(line(0, 1, 1, 1));  // top, backwards
  m.add(line(0, 1, 0, 0));  // left
  int closed = -1;
  float gap = -1;
  ASSERT_EQ(chain(m, &closed, &gap), 0);
  EXPECT_EQ(closed, 1);
  EXPECT_NEAR(gap, 0.0, 1e-6);
  for (int j = 0; j < 4; ++j) {
    const std::vector<float> e = endAt(m.member(j), 1.0f), s = endAt(m.member((j + 1) % 4), 0.0f);
    EXPECT_NEAR(e[0], s[0], 1e-6) << j;
    EXPECT_NEAR(e[1], s[1], 1e-6) << j;
  }
  // Chaining the chain again turns nothing.
  std::vector<int> dirs;
  for (int j = 0; j < 4; ++j) dirs.push_back(m.member(j)[GEOM_BLOB_DIRECTION]);
  m.offsets = {1, 28, 55, 82, 109};
  ASSERT_EQ(chain(m, &closed, &gap), 0);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(m.member(j)[GEOM_BLOB_DIRECTION], dirs[j]);
}

TEST(ChainMemberCurves, FreeEndsGapsAndCoincidentMembers) {
  // A path B -> C, A -> B, C -> D: it starts at the member with a free end.
  Members path;
  path.add(line(1, 0, 2, 0));
  path.add(line(0, 0, 1, 0));
  path.add(line(2, 0, 3, 1));
  int closed = -1;
  float gap = -1;
  ASSERT_EQ(chain(path, &closed, &gap), 0);
  EXPECT_EQ(closed, 0);
  EXPECT_NEAR(gap, std::hypot(3.0, 1.0), 1e-5);
  EXPECT_NEAR(endAt(path.member(0), 0.0f)[0], 0.0, 1e-6);
  EXPECT_NEAR(endAt(path.member(2), 1.0f)[0], 3.0, 1e-6);
  // A gap wider than the tolerance cannot be bridged.
  Members apart;
  apart.add(line(0, 0, 1, 0));
  apart.add(line(1.1f, 0, 2, 0));
  EXPECT_EQ(chain(apart, &closed, &gap), 1);
  // Two coincident members are never joined one after the other.
  Members twins;
  twins.add(line(0, 0, 1, 0));
  twins.add(line(1, 0, 0, 0));
  EXPECT_EQ(chain(twins, &closed, &gap), 1);
  // A start member whose end is free is turned round and the chain grows
  // from its other end.
  Members turn;
  turn.add(line(1, 0, 0, 0));
  turn.add(line(1, 0, 2, 0));
  ASSERT_EQ(chain(turn, &closed, &gap), 0);
  EXPECT_NEAR(endAt(turn.member(0), 0.0f)[0], 0.0, 1e-6);
  EXPECT_NEAR(endAt(turn.member(1), 1.0f)[0], 2.0, 1e-6);
}

TEST(ChainStartMember, SmoothLoopsStartAtOneAndCornersWin) {
  // Three arcs of one circle: no corner, member 1.
  const float tol = 0.005f;
  std::vector<float> s, e, t;
  for (const auto& ab : {std::pair<float, float>{2.0f, 4.0f}, {4.0f, 6.2831853f}, {0.0f, 2.0f}}) {
    const float a = ab.first, b = ab.second;
    s.insert(s.end(), {std::cos(a), std::sin(a), 0});
    e.insert(e.end(), {std::cos(b), std::sin(b), 0});
    t.insert(t.end(), {-std::sin(a), std::cos(a), 0, -std::sin(b), std::cos(b), 0});
  }
  const int n = 3;
  int start = -1;
  SGM_CHAIN_START_MEMBER(&n, &tol, s.data(), e.data(), t.data(), &start);
  EXPECT_EQ(start, 1);
  // A square: the first member's start is a corner.
  const std::vector<float> ss = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, ee = {1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0};
  const std::vector<float> tt = {1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, -1, 0, 0, -1, 0, 0, 0, -1, 0, 0, -1, 0};
  const int four = 4;
  SGM_CHAIN_START_MEMBER(&four, &tol, ss.data(), ee.data(), tt.data(), &start);
  EXPECT_EQ(start, 1);
  // Smooth at member 1's start, a corner at member 2's.
  std::vector<float> t2 = tt;
  t2[0] = 0, t2[1] = -1;  // member 1 starts along the left side's end
  SGM_CHAIN_START_MEMBER(&four, &tol, ss.data(), ee.data(), t2.data(), &start);
  EXPECT_EQ(start, 2);
}

}  // namespace h53_curvechain_test
