// Curve images on a trimmed face: the plane z = 0 over [0, 4]^2 kept on
// [0.4, 3.6]^2 with four boundary members (bottom, right, top, left). Lines
// ending on the boundary keep their ends, lines stopping short are carried
// onto it, lines beyond it fall back on their crossings, and a line off the
// face with no crossing is refused.
#include "sgm/intersect/curveimage.h"

#include <gtest/gtest.h>

#include <vector>

#include "geom/build/buildhooks.h"
#include "ixfixtures.h"
#include "ixsplit.h"
#include "sgm/sgmsurface.h"

namespace {

class CurveImage : public ixtest::NearestHookTest {};

// Passing true splits the trim loop into four separate boundary members, so a chain's start and
// end can each name the edge they lie on.
std::vector<int32_t> ciFace() {
  return ixtest::trimmed(ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4), {{0.1f, 0.9f, 0.1f, 0.9f}}, true);
}

struct CiOut {
  // Status starts at -1, which neither test expects, so a call that never writes it cannot pass as
  // success or refusal.
  int status = -1, nseg = 0, nruns = 0, start = 0, end = 0;
  std::vector<float> segs;
  float box[4] = {};
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // chain start and end
};

// The member numbers start and end go in by value and come back in the result, because the
// routines take them by pointer and may replace them. With find set, callers leave them 0 and read
// back the members the routine found.
CiOut ciRun(std::vector<int32_t> curve, bool find, int extend, int start = 0, int end = 0) {
  std::vector<int32_t> face = ciFace();
  const std::vector<int32_t> before = face;
  CiOut o;
  o.start = start, o.end = end;
  const float tol = 0.005f;
  // The room is counted in segments: each takes 12 floats in segs, and runs gets one int per
  // segment, enough even if every segment were a run of its own.
  const int room = TsCurveImageRoom(curve.data(), face.data(), &tol);
  o.segs.assign(12 * static_cast<size_t>(room), 0.0f);
  std::vector<int> runs(static_cast<size_t>(room));
  if (find)
    TS_CURVE_TO_TRIM_SEGMENTS_FIND(curve.data(), face.data(), &tol, &extend, &o.start, &o.end, &o.nseg, o.segs.data(),
                                   &o.nruns, runs.data(), o.box, &o.status);
  else
    TS_CURVE_TO_TRIM_SEGMENTS(curve.data(), face.data(), &tol, &extend, &o.start, &o.end, &o.nseg, o.segs.data(),
                              &o.nruns, runs.data(), o.box, &o.status);
  // The face is input only, so its words must be the same after the call, whatever the status.
  EXPECT_EQ(face, before);
  // With no segments the chain ends stay 0. Otherwise a segment keeps its u ends at offsets 0 and
  // 1 and its v ends at 4 and 5, so with nseg = 3 the chain ends at segs[25] and segs[29].
  if (o.nseg > 0) {
    o.u0 = o.segs[0], o.v0 = o.segs[4];
    o.u1 = o.segs[12 * (o.nseg - 1) + 1], o.v1 = o.segs[12 * (o.nseg - 1) + 5];
  }
  return o;
}

}  // namespace

TEST_F(CurveImage, EndsOnShortOfAndBeyondTheBoundary) {
  struct Case {
    const char* what;
    std::vector<int32_t> curve;
    bool find;
    int extend, start, end;
    float u0, u1;
    // Members count from 1 in loop order, so 4 is the left edge and 2 the right; the reversed line
    // therefore expects 2, then 4.
    int wantStart, wantEnd;
  };
  // y = 2 is v = 0.5; the face keeps u in [0.1, 0.9].
  const Case cases[] = {
      {"on the boundary", ixtest::line(0.4, 2, 0, 3.6, 2, 0), false, 0, 4, 2, 0.1f, 0.9f, 4, 2},
      {"short, not extended", ixtest::line(0.44, 2, 0, 3.56, 2, 0), false, 0, 4, 2, 0.11f, 0.89f, 4, 2},
      {"short, extended", ixtest::line(0.44, 2, 0, 3.56, 2, 0), false, 1, 4, 2, 0.1f, 0.9f, 4, 2},
      {"beyond, members found", ixtest::line(-0.5, 2, 0, 4.5, 2, 0), true, 0, 0, 0, 0.1f, 0.9f, 4, 2},
      {"right to left, members found", ixtest::line(4.5, 2, 0, -0.5, 2, 0), true, 0, 0, 0, 0.9f, 0.1f, 2, 4},
  };
  for (const Case& c : cases) {
    const CiOut o = ciRun(c.curve, c.find, c.extend, c.start, c.end);
    ASSERT_EQ(o.status, 0) << c.what;
    EXPECT_EQ(o.nruns, 1) << c.what;
    // Since u = x / 4, x = 0.44 gives 0.11 and the edge x = 0.4 gives 0.1; the 2e-3 band is narrow
    // enough to tell an extended end from one left short.
    EXPECT_NEAR(o.u0, c.u0, 2e-3) << c.what;
    EXPECT_NEAR(o.u1, c.u1, 2e-3) << c.what;
    EXPECT_NEAR(o.v0, 0.5, 1e-4) << c.what;
    EXPECT_NEAR(o.v1, 0.5, 1e-4) << c.what;
    EXPECT_EQ(o.start, c.wantStart) << c.what;
    EXPECT_EQ(o.end, c.wantEnd) << c.what;
    // The box holds low u then high u whichever way the curve runs, hence min and max for the
    // right-to-left case.
    EXPECT_NEAR(o.box[0], std::min(c.u0, c.u1), 2e-3) << c.what;
    EXPECT_NEAR(o.box[1], std::max(c.u0, c.u1), 2e-3) << c.what;
  }
}

TEST_F(CurveImage, OffTheFaceWithoutCrossingsIsRefused) {
  EXPECT_EQ(ciRun(ixtest::line(-1, 2, 0, -0.5, 2, 0), true, 0).status, 1);
  // This line lies wholly on the plane, but the plane has no trim boundary for members 1 and 3 to
  // refer to.
  std::vector<int32_t> plane = ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4);
  std::vector<int32_t> line = ixtest::line(0, 2, 0, 4, 2, 0);
  const float tol = 0.005f;
  std::vector<float> segs(12 * static_cast<size_t>(TsCurveImageRoom(line.data(), plane.data(), &tol)));
  std::vector<int> runs(segs.size() / 12);
  float box[4];
  // Status starts at 0 here so that the expected 1 has to come from the call.
  int s = 1, e = 3, nseg = 0, nruns = 0, status = 0, extend = 0;
  TS_CURVE_TO_TRIM_SEGMENTS(line.data(), plane.data(), &tol, &extend, &s, &e, &nseg, segs.data(), &nruns, runs.data(),
                            box, &status);
  EXPECT_EQ(status, 1);
}
