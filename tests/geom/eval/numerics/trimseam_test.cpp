// Runs of a trimming loop put in order, and loops reworked across the seam
// of a closed surface, on tables worked by hand.
#include "geom/eval/numerics/trimseam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A straight record from (u0, v0) to (u1, v1), its box filled.
void line(std::vector<float>& s, float u0, float v0, float u1, float v1) {
  s.insert(s.end(), {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, std::fmin(u0, u1), std::fmax(u0, u1),
                     std::fmin(v0, v1), std::fmax(v0, v1)});
}

// Signed area of a loop of straight records (shoelace over their starts).
double area(const std::vector<float>& s) {
  double a = 0;
  for (size_t i = 0; i < s.size(); i += 12) a += s[i] * s[i + 5] - s[i + 1] * s[i + 4];
  return 0.5 * a;
}

// The largest gap between a record's end and the next record's start.
double gap(const std::vector<float>& s) {
  double g = 0;
  const size_t n = s.size() / 12;
  for (size_t i = 0; i < n; ++i) {
    const float* r = &s[12 * i];
    const float* q = &s[12 * ((i + 1) % n)];
    g = std::fmax(g, std::hypot(r[1] - q[0], r[5] - q[4]));
  }
  return g;
}

}  // namespace

TEST(TrimRunsOrder, RunsJoinedEndToStart) {
  struct Case {
    const char* what;
    std::vector<float> segs;
    std::vector<int> runs;
    int status;
    std::vector<int> runsOut;
    std::vector<float> startsU;  // u of each run's start, in the order made
  };
  std::vector<Case> cases;
  {
    // A square's sides as runs given out of order: bottom, top, right, left.
    std::vector<float> s;
    line(s, 0, 0, 0.5f, 0), line(s, 0.5f, 0, 1, 0);  // bottom, 2 records
    line(s, 1, 1, 0, 1);                             // top
    line(s, 1, 0, 1, 1);                             // right
    line(s, 0, 1, 0, 0);                             // left
    cases.push_back({"square", s, {2, 1, 1, 1}, 0, {2, 1, 1, 1}, {0, 1, 1, 0}});
  }
  {
    // A gap of 0.3 after the first run, whose chord (0.4) allows only 0.1.
    std::vector<float> s;
    line(s, 0, 0, 0.4f, 0), line(s, 0.7f, 0, 0.7f, 1);
    cases.push_back({"gap", s, {1, 1}, 1, {1, 1}, {}});
  }
  {
    std::vector<float> s;
    line(s, 0, 0, 1, 0);
    cases.push_back({"empty run", s, {1, 0}, 1, {1, 0}, {}});
  }
  for (Case& c : cases) {
    const std::vector<float> before = c.segs;
    const int nruns = static_cast<int>(c.runs.size());
    int status = -1;
    TRIM_RUNS_ORDER(&nruns, c.runs.data(), c.segs.data(), &status);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(c.runs, c.runsOut) << c.what;
    if (status != 0) {
      EXPECT_EQ(c.segs, before) << c.what;
      continue;
    }
    EXPECT_LT(gap(c.segs), 1e-6) << c.what;
    int at = 0;
    for (size_t k = 0; k < c.runs.size(); ++k) {
      EXPECT_FLOAT_EQ(c.segs[12 * at], c.startsU[k]) << c.what << " run " << k;
      at += c.runs[k];
    }
  }
}

TEST(TrimLoopSeamRework, LoopsAcrossTheSeamStayInTheSquare) {
  const int closedU = 1, closedV = 0;
  // A clockwise hole across the seam u = 0: from (0.9, 0.4) right to the
  // seam, on from u = 0 to (0.1, 0.4), up to (0.1, 0.6), back to the seam,
  // on from u = 1 to (0.9, 0.6) and down again: area -0.2 * 0.2 in all.
  TrimSeamLoop hole;
  line(hole.segs, 0.9f, 0.6f, 1.0f, 0.6f);
  line(hole.segs, 0.0f, 0.6f, 0.1f, 0.6f);
  line(hole.segs, 0.1f, 0.6f, 0.1f, 0.4f);
  line(hole.segs, 0.1f, 0.4f, 0.0f, 0.4f);
  line(hole.segs, 1.0f, 0.4f, 0.9f, 0.4f);
  line(hole.segs, 0.9f, 0.4f, 0.9f, 0.6f);
  hole.members = {2, 3, 1};
  std::vector<TrimSeamLoop> out;
  int status = -1;
  TRIM_LOOP_SEAM_REWORK(&closedU, &closedV, &hole, &out, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(out.size(), 2u);
  double total = 0;
  for (const TrimSeamLoop& l : out) {
    EXPECT_LT(gap(l.segs), 1e-7);
    EXPECT_NEAR(area(l.segs), -0.02, 1e-7);
    int records = 0;
    for (int m : l.members) records += m;
    EXPECT_EQ(records * 12, static_cast<int>(l.segs.size()));
    for (size_t i = 0; i < l.segs.size(); i += 12) {
      EXPECT_GE(l.segs[i + 8], 0.0f);
      EXPECT_LE(l.segs[i + 9], 1.0f);
    }
    total += area(l.segs);
  }
  EXPECT_NEAR(total, -0.04, 1e-7);

  // A loop that goes round the surface once bounds no region: refused.
  TrimSeamLoop round;
  line(round.segs, 0.5f, 0.3f, 1.0f, 0.3f);
  line(round.segs, 0.0f, 0.3f, 0.5f, 0.3f);
  round.members = {1, 1};
  TRIM_LOOP_SEAM_REWORK(&closedU, &closedV, &round, &out, &status);
  EXPECT_EQ(status, 1);

  // A loop without a jump comes back as it was; one whose jump ends far
  // from the seam is refused.
  TrimSeamLoop inner;
  line(inner.segs, 0.4f, 0.4f, 0.6f, 0.4f), line(inner.segs, 0.6f, 0.4f, 0.5f, 0.6f);
  line(inner.segs, 0.5f, 0.6f, 0.4f, 0.4f);
  inner.members = {3};
  TRIM_LOOP_SEAM_REWORK(&closedU, &closedV, &inner, &out, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].segs, inner.segs);
  TrimSeamLoop far;
  line(far.segs, 0.2f, 0.4f, 0.8f, 0.4f), line(far.segs, 0.1f, 0.4f, 0.2f, 0.4f);
  far.members = {1, 1};
  TRIM_LOOP_SEAM_REWORK(&closedU, &closedV, &far, &out, &status);
  EXPECT_EQ(status, 1);
}

TEST(TrimLoopsSeamRepair, TablesGainTheLoopsOfTheRework) {
  // Two loops: the whole square (four members) and the hole across the seam
  // of the test above (three members); the tables come back with three
  // loops, the leading dimension of the member table following the count.
  std::vector<float> segs;
  line(segs, 0, 0, 1, 0), line(segs, 1, 0, 1, 1), line(segs, 1, 1, 0, 1), line(segs, 0, 1, 0, 0);
  line(segs, 0.9f, 0.6f, 1.0f, 0.6f), line(segs, 0.0f, 0.6f, 0.1f, 0.6f), line(segs, 0.1f, 0.6f, 0.1f, 0.4f);
  line(segs, 0.1f, 0.4f, 0.0f, 0.4f), line(segs, 1.0f, 0.4f, 0.9f, 0.4f), line(segs, 0.9f, 0.4f, 0.9f, 0.6f);
  const int closedU = 1, closedV = 0;
  const int roomLoops = 4, roomMembers = 8, roomSegs = 20;
  segs.resize(12 * roomSegs, 0.0f);
  std::vector<int> memberCounts(roomLoops, 0), matrix(roomLoops * roomMembers, 0), segCounts(roomLoops, 0);
  memberCounts[0] = 4, memberCounts[1] = 3;
  segCounts[0] = 4, segCounts[1] = 6;
  // Leading dimension 2: loop k, member j at k + 2 j.
  for (int j = 0; j < 4; ++j) matrix[2 * j] = 1;
  matrix[1] = 2, matrix[3] = 3, matrix[5] = 1;
  float box[4] = {0, 1, 0, 1};
  int nl = 2, out = 0, status = -1;
  TRIM_LOOPS_SEAM_REPAIR(&nl, &out, &roomLoops, &roomMembers, &roomSegs, memberCounts.data(), matrix.data(),
                         segCounts.data(), &closedU, &closedV, box, segs.data(), &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(out, 3);
  EXPECT_EQ(segCounts[0], 4);
  EXPECT_EQ(memberCounts[0], 4);
  // Each hole piece: its records and one closing record along the seam.
  int at = 4;
  for (int k = 1; k < 3; ++k) {
    int records = 0;
    for (int j = 0; j < memberCounts[k]; ++j) records += matrix[k + 3 * j];
    EXPECT_EQ(records, segCounts[k]) << k;
    const std::vector<float> loop(segs.begin() + 12 * at, segs.begin() + 12 * (at + segCounts[k]));
    EXPECT_NEAR(area(loop), -0.02, 1e-7) << k;
    EXPECT_LT(gap(loop), 1e-7) << k;
    at += segCounts[k];
  }
  EXPECT_EQ(segCounts[1] + segCounts[2], 8);
  EXPECT_FLOAT_EQ(box[0], 0.0f);
  EXPECT_FLOAT_EQ(box[1], 1.0f);
  // Too little room: refused, tables as they were.
  const std::vector<int> kept = segCounts;
  const int small = 2;
  TRIM_LOOPS_SEAM_REPAIR(&out, &nl, &small, &roomMembers, &roomSegs, memberCounts.data(), matrix.data(),
                         segCounts.data(), &closedU, &closedV, box, segs.data(), &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(segCounts, kept);
}
