// Step limits in a surface's parameter square and at trimming loops.
#include "fields/orient/fldsteplimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "sgm/sgmsurface.h"

namespace {

// Checks how far a 3-D step may run from a point of a surface before it meets the edge of the
// parameter square, a trimming loop or a given limit. Small builders pack planes into word arrays,
// with or without trimming loops, and a shared runner feeds tables of cases to
// FLD_SURFACE_STEP_LIMIT and compares the factor, the stopping point and the boundary flag. Other
// tests call it directly for zero tangents, for classifying stops and for swapped parameters.
int32_t stepTestWord(float f) {
  int32_t w;
  // Copies the bits unchanged; a numeric cast would turn 0.5 into 0.
  std::memcpy(&w, &f, 4);
  return w;
}

// A surface blob: 28-word header, identity placement, orientation 0,
// ranges [a0, a1] x [b0, b1], then the data words.
std::vector<int32_t> stepTestBlob(int32_t form, float a0 = 0, float a1 = 1, float b0 = 0, float b1 = 1) {
  std::vector<int32_t> w(27, 0);
  w[0] = form;
  w[5] = SGM_SURFACE_HEADER_LENGTH;
  // With four words to a row, the diagonal of the placement falls on every fifth word.
  w[6] = w[11] = w[16] = stepTestWord(1.0f);
  w[18] = stepTestWord(a0), w[19] = stepTestWord(a1), w[20] = stepTestWord(b0), w[21] = stepTestWord(b1);
  w[26] = stepTestWord(-1.0f);
  // Word 1 holds the blob's total length, so a caller that appends data must set it again.
  w[1] = static_cast<int32_t>(w.size());
  return w;
}

// The unit plane trimmed to the square [lo, hi]^2 (counter-clockwise), with
// a clockwise hole [0.45, 0.55]^2 when asked; straight Hermite segments.
std::vector<int32_t> stepTestTrimmedPlane(float lo, float hi, bool hole) {
  // Appends one loop of 49 words: the segment count, then twelve words for each of four segments.
  // Both end tangents equal the chord, which makes the cubic Hermite segment a straight line run
  // at even speed. The last four words are the segment's u and v bounds.
  const auto square = [](float a, float b, bool clockwise, std::vector<int32_t>* out) {
    const float ccw[5][2] = {{a, a}, {b, a}, {b, b}, {a, b}, {a, a}};
    const float cw[5][2] = {{a, a}, {a, b}, {b, b}, {b, a}, {a, a}};
    const float(&pts)[5][2] = clockwise ? cw : ccw;
    out->push_back(4);
    for (int s = 0; s < 4; ++s) {
      const float u0 = pts[s][0], v0 = pts[s][1], u1 = pts[s + 1][0], v1 = pts[s + 1][1];
      for (float f : {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, std::min(u0, u1), std::max(u0, u1),
                      std::min(v0, v1), std::max(v0, v1)})
        out->push_back(stepTestWord(f));
    }
  };
  std::vector<int32_t> loops;
  square(lo, hi, false, &loops);
  if (hole) square(0.45f, 0.55f, true, &loops);
  const std::vector<int32_t> parent = stepTestBlob(SGM_SURFACE_FORM_PLANE);
  std::vector<int32_t> t = stepTestBlob(SGM_SURFACE_FORM_TRIMMED);
  t.push_back(hole ? 2 : 1);
  // One-based position of the parent blob in the data after the header: two leading words and four
  // range words, then the loops. One loop gives 6 + 49 + 1 = 56, two give 105.
  t.push_back(static_cast<int32_t>(6 + loops.size() + 1));
  for (float f : {0.0f, 1.0f, 0.0f, 1.0f}) t.push_back(stepTestWord(f));
  t.insert(t.end(), loops.begin(), loops.end());
  t.insert(t.end(), parent.begin(), parent.end());
  for (int l = 0; l < (hole ? 2 : 1); ++l) t.insert(t.end(), {4, 1, 1, 1, 1});
  // Replaces the header-only length now that loops, parent and trailing records are in: 114 words
  // with one loop, 168 with the hole.
  t[1] = static_cast<int32_t>(t.size());
  return t;
}

// One start point and 3-D step with the expected results. The factor scales the whole step and
// never exceeds limit; boundary is 1 when an edge or loop stopped the step, 0 when the limit did.
struct FldStepLimitCase {
  const char* name;
  float u, v;
  float step[3];
  float limit;
  float factor;
  float uv[2];
  int boundary;
};

// The outputs start at -1, which no case expects, so one left unwritten fails. A failed ASSERT
// leaves only this helper, and the caller's loop goes on to the next case.
void stepTestRun(const std::vector<int32_t>& blob, const FldStepLimitCase& c) {
  float factor = -1.0f, uv[2] = {-1.0f, -1.0f};
  int boundary = -1;
  ASSERT_EQ(FLD_SURFACE_STEP_LIMIT(blob.data(), &c.u, &c.v, c.step, &c.limit, &factor, uv, &boundary), 0) << c.name;
  EXPECT_NEAR(factor, c.factor, 1e-5) << c.name;
  EXPECT_NEAR(uv[0], c.uv[0], 1e-5) << c.name;
  EXPECT_NEAR(uv[1], c.uv[1], 1e-5) << c.name;
  EXPECT_EQ(boundary, c.boundary) << c.name;
}

TEST(FldSurfaceStepLimit, PlaneSquareEdgesAndLimit) {
  // P(u, v) = (2u, 4v, 0): a 3-D step (x, y, z) is (x / 2, y / 4) in (u, v).
  const std::vector<int32_t> plane = stepTestBlob(SGM_SURFACE_FORM_PLANE, 0, 2, 0, 4);
  // For example, the step (-2, 2, 0) is (-1, 0.5) in (u, v): from (0.5, 0.5) it meets u = 0 at
  // factor 0.5, where v is 0.75. A limit equal to the edge factor still counts as a boundary stop.
  const FldStepLimitCase cases[] = {
      {"+u to the edge", 0.75f, 0.5f, {1, 0, 0}, 2.0f, 0.5f, {1.0f, 0.5f}, 1},
      {"limit before the edge", 0.75f, 0.5f, {1, 0, 0}, 0.25f, 0.25f, {0.875f, 0.5f}, 0},
      {"limit equal to the edge factor", 0.75f, 0.5f, {1, 0, 0}, 0.5f, 0.5f, {1.0f, 0.5f}, 1},
      {"normal part dropped", 0.75f, 0.5f, {1, 0, 7}, 2.0f, 0.5f, {1.0f, 0.5f}, 1},
      {"-u reaches u = 0 first", 0.5f, 0.5f, {-2, 2, 0}, 5.0f, 0.5f, {0.0f, 0.75f}, 1},
      {"+v reaches v = 1 first", 0.5f, 0.8f, {1, 4, 0}, 5.0f, 0.2f, {0.6f, 1.0f}, 1},
      {"zero step takes the limit", 0.3f, 0.4f, {0, 0, 0}, 3.0f, 3.0f, {0.3f, 0.4f}, 0},
      {"start on the edge stepping out", 1.0f, 0.5f, {1, 0, 0}, 2.0f, 0.0f, {1.0f, 0.5f}, 1},
  };
  for (const FldStepLimitCase& c : cases) stepTestRun(plane, c);
}

TEST(FldSurfaceStepLimit, DegenerateTangentsReturnOne) {
  // Zero u range: dP/du = 0.
  const std::vector<int32_t> flat = stepTestBlob(SGM_SURFACE_FORM_PLANE, 1, 1, 0, 1);
  const float u = 0.5f, v = 0.5f, step[3] = {1, 1, 0}, limit = 2.0f;
  float factor = -1.0f, uv[2] = {-1.0f, -1.0f};
  int boundary = -1;
  // Return value 1 still comes with written outputs: factor 0, the unchanged start point and no
  // boundary flag.
  EXPECT_EQ(FLD_SURFACE_STEP_LIMIT(flat.data(), &u, &v, step, &limit, &factor, uv, &boundary), 1);
  EXPECT_EQ(factor, 0.0f);
  EXPECT_EQ(uv[0], u);
  EXPECT_EQ(uv[1], v);
  EXPECT_EQ(boundary, 0);
}

TEST(FldSurfaceStepLimit, TrimmedSurfaceStopsAtTheNearestLoopCrossing) {
  const std::vector<int32_t> outer = stepTestTrimmedPlane(0.25f, 0.75f, false);
  const std::vector<int32_t> holed = stepTestTrimmedPlane(0.25f, 0.75f, true);
  // The crossing at factor 0 does not stop a step that starts on the loop and heads inwards, so
  // the last case runs to its limit.
  const FldStepLimitCase outerCases[] = {
      {"+u leaves through the outer loop", 0.3f, 0.5f, {1, 0, 0}, 2.0f, 0.45f, {0.75f, 0.5f}, 1},
      {"diagonal leaves through a side", 0.5f, 0.6f, {1, 1, 0}, 2.0f, 0.15f, {0.65f, 0.75f}, 1},
      {"step inside keeps its limit", 0.3f, 0.5f, {1, 0, 0}, 0.1f, 0.1f, {0.4f, 0.5f}, 0},
      {"start on the loop stepping inwards", 0.25f, 0.3f, {1, 0, 0}, 0.2f, 0.2f, {0.45f, 0.3f}, 0},
  };
  for (const FldStepLimitCase& c : outerCases) stepTestRun(outer, c);
  // The nearest crossing wins: from u = 0.3 at v = 0.5 the hole at 0.45 comes before the outer
  // loop at 0.75. At v = 0.6 the path misses the hole, so the factor is 0.75 - 0.3 = 0.45.
  const FldStepLimitCase holeCases[] = {
      {"+u stops at the hole", 0.3f, 0.5f, {1, 0, 0}, 2.0f, 0.15f, {0.45f, 0.5f}, 1},
      {"+v stops at the hole", 0.5f, 0.3f, {0, 1, 0}, 2.0f, 0.15f, {0.5f, 0.45f}, 1},
      {"-u from the hole's far side", 0.7f, 0.52f, {-1, 0, 0}, 2.0f, 0.15f, {0.55f, 0.52f}, 1},
      {"passing beside the hole", 0.3f, 0.6f, {1, 0, 0}, 2.0f, 0.45f, {0.75f, 0.6f}, 1},
  };
  for (const FldStepLimitCase& c : holeCases) stepTestRun(holed, c);

  // Every flagged stop lies on the trimming boundary.
  for (const FldStepLimitCase& c : holeCases) {
    float factor, uv[2];
    int boundary;
    ASSERT_EQ(FLD_SURFACE_STEP_LIMIT(holed.data(), &c.u, &c.v, c.step, &c.limit, &factor, uv, &boundary), 0);
    // Starts at a value other than the expected 1, so a class left unwritten fails.
    int cls = 7;
    SgmClassifyUvOnSurface(holed.data(), uv[0], uv[1], &cls);
    EXPECT_EQ(cls, 1) << c.name;
  }
}

TEST(FldSurfaceStepLimit, TrimmedSurfaceWithSwappedParameters) {
  // Orientation code 1 swaps the surface's u and v against the loops; the
  // step runs along the surface's own u tangent.
  std::vector<int32_t> blob = stepTestTrimmedPlane(0.25f, 0.75f, true);
  // Only the trimmed surface's own header changes; the parent blob copied into its data keeps
  // orientation 0.
  blob[4] = 1;
  double r[SGM_SURFACE_RESULT_DOUBLES];
  int st = 0;
  SrfevlDbl(blob.data(), 0.5, 0.3, 1, r, &st);
  ASSERT_NE(st, 1);
  const float step[3] = {static_cast<float>(r[6]), static_cast<float>(r[7]), static_cast<float>(r[8])};
  // The same pair goes to the evaluator as (0.5, 0.3) and here as u = 0.3, v = 0.5. The step moves
  // u alone, so it meets the hole at 0.45 after 0.15.
  const float u = 0.3f, v = 0.5f, limit = 2.0f;
  float factor = 0.0f, uv[2];
  int boundary = 0;
  ASSERT_EQ(FLD_SURFACE_STEP_LIMIT(blob.data(), &u, &v, step, &limit, &factor, uv, &boundary), 0);
  EXPECT_NEAR(factor, 0.15f, 1e-5);
  EXPECT_NEAR(uv[0], 0.45f, 1e-5);
  EXPECT_NEAR(uv[1], 0.5f, 1e-5);
  EXPECT_EQ(boundary, 1);
}

}  // namespace
