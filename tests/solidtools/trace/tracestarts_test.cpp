// Start points reached by a trace: the nearest start where a trace ends, the
// starts an accepted step passes, closed loops and the seam guard.
#include "solidtools/trace/tracestarts.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "solidtools/trace/tracecontext.h"

namespace tracestarts_test {

using State = std::array<float, 8>;

// The traced routines read settings such as closedU1 from one shared context, so the fixture saves
// it, resets it before a test and puts it back afterwards. Without this, a flag set in one test
// would change the results of the next.
class TraceStarts : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = IntersectTraceContextGet();
    IntersectTraceContextGet() = IntersectTraceContext{};
  }
  void TearDown() override { IntersectTraceContextGet() = saved_; }
  IntersectTraceContext saved_;
};

// The nearest start is found by squared distance over all four parameters, and snapping and
// closing are decided separately. Snapping depends on distance, with a limit between 0.0036 and
// 0.005184. Closing needs the nearest start to be the trace's own and already visited, and still
// happens at a squared distance of 0.1.
TEST_F(TraceStarts, TwoSurfaceMatchSnapsCloseStartsAndReportsTheOwnStart) {
  // A start holds (u1, v1, u2, v2), while a state also carries two rates after each surface's
  // pair. Start numbers count from 1.
  const std::vector<float> starts = {0.2f, 0.2f, 0.5f, 0.5f,   // 1
                                     0.8f, 0.8f, 0.1f, 0.1f,   // 2
                                     0.2f, 0.2f, 0.5f, 0.5f};  // 3: same as 1
  const int n = 3;
  struct Case {
    const char* what;
    State state;
    int iStart;
    std::vector<int> visitedIn;
    int nearest, closed;
    std::vector<int> visitedOut;
    bool snapped;
  };
  // In the last case starts 1 and 3 tie at 0.0001. Because 3 wins, the own start 1 is not the
  // nearest, so the loop stays open although start 1 was visited.
  const std::vector<Case> cases = {
      // Squared distance 4 x 0.03^2 = 0.0036.
      {"close start snapped", {0.83f, 0.77f, 1, 2, 0.13f, 0.07f, 3, 4}, 1, {1, 0, 0}, 2, 0, {1, 1, 0}, true},
      // 0.036^2 x 4 = 0.005184: too far to snap.
      {"far start kept", {0.836f, 0.764f, 1, 2, 0.136f, 0.064f, 3, 4}, 1, {1, 0, 0}, 2, 0, {1, 0, 0}, false},
      {"own visited start far away closes", {0.6f, 0.6f, 1, 2, 0.2f, 0.2f, 3, 4}, 2, {0, 1, 0}, 2, 1, {0, 1, 0}, false},
      {"own unvisited start does not close",
       {0.6f, 0.6f, 1, 2, 0.2f, 0.2f, 3, 4},
       2,
       {0, 0, 0},
       2,
       0,
       {0, 0, 0},
       false},
      {"equal distances: the later start", {0.21f, 0.2f, 1, 2, 0.5f, 0.5f, 3, 4}, 1, {1, 0, 0}, 3, 0, {1, 0, 1}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The call updates the state and the visited flags in place, so it gets copies; the case's own
    // state is still needed for the expected value.
    State state = c.state;
    std::vector<int> visited = c.visitedIn;
    int nearest = -1, closed = 0;
    SS_TRACE_MATCH_START(state.data(), &c.iStart, &n, starts.data(), visited.data(), &nearest, &closed);
    EXPECT_EQ(nearest, c.nearest);
    EXPECT_EQ(closed, c.closed);
    EXPECT_EQ(visited, c.visitedOut);
    const float* s = starts.data() + 4 * (c.nearest - 1);
    // A snap takes over the start's parameters but keeps the four rates, so the march direction
    // survives it.
    const State snapped = {s[0], s[1], c.state[2], c.state[3], s[2], s[3], c.state[6], c.state[7]};
    EXPECT_EQ(state, c.snapped ? snapped : c.state);
  }
}

// Both starts lie on the seam of surface 1 at v1 = 0.4, one at u1 = 0 and one at u1 = 1. The state
// snaps to the first; the second is marked too if the trace runs along the seam, even though its
// surface 2 parameters differ by 0.1.
TEST_F(TraceStarts, MatchAlongASeamMarksTheTwin) {
  IntersectTraceContextGet().closedU1 = 1;
  const std::vector<float> starts = {0.0f, 0.4f, 0.5f, 0.5f, 1.0f, 0.4f, 0.6f, 0.6f};
  const int n = 2, iStart = 0;
  // With dv1 = 1, a du1 of 0.05 counts as running along the seam and 0.2 as leaving it.
  for (const auto& [du1, twin] : std::vector<std::pair<float, int>>{{0.05f, 1}, {0.2f, 0}}) {
    State state = {0.0f, 0.41f, du1, 1.0f, 0.5f, 0.5f, 0.0f, 0.0f};
    std::vector<int> visited = {0, 0};
    int nearest = 0, closed = 0;
    SS_TRACE_MATCH_START(state.data(), &iStart, &n, starts.data(), visited.data(), &nearest, &closed);
    EXPECT_EQ(visited, (std::vector<int>{1, twin})) << du1;
  }
}

TEST_F(TraceStarts, TwoSurfaceStepMarksEveryStartItPasses) {
  // The step runs along u on surface 1 and along v on surface 2, so a start has to fit both
  // segments: start 2 fits on surface 2 but is still left out.
  const State old = {0.1f, 0.1f, 0, 0, 0.1f, 0.1f, 0, 0};
  const State nw = {0.5f, 0.1f, 1, 0, 0.1f, 0.5f, 0, 1};
  const std::vector<float> starts = {
      0.3f,  0.102f,  0.1f, 0.3f,   // 1: on the step
      0.3f,  0.2f,    0.1f, 0.3f,   // 2: 0.1 beside it on surface 1
      0.45f, 0.1004f, 0.1f, 0.45f,  // 3: on the step
      0.1f,  0.1f,    0.1f, 0.1f,   // 4: where the step began
      0.6f,  0.1f,    0.1f, 0.6f,   // 5: beyond its end
  };
  const int n = 5;
  {
    const int iStart = 0;
    std::vector<int> visited(n, 0);
    int closed = 0, stop = 0;
    SS_TRACE_STARTS_ON_STEP(old.data(), nw.data(), &iStart, &n, starts.data(), visited.data(), &closed, &stop);
    EXPECT_EQ(visited, (std::vector<int>{1, 0, 1, 1, 0}));
    EXPECT_EQ(closed + stop, 0);
  }
  {
    // Reaching the trace's own (visited) start closes the loop.
    const int iStart = 3;
    // Start 4 comes after the own start in the list and is still marked, so closing the loop must
    // not end the scan early.
    std::vector<int> visited = {0, 0, 1, 0, 0};
    int closed = 0, stop = 0;
    SS_TRACE_STARTS_ON_STEP(old.data(), nw.data(), &iStart, &n, starts.data(), visited.data(), &closed, &stop);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(stop, 1);
    EXPECT_EQ(visited, (std::vector<int>{1, 0, 1, 1, 0}));
  }
}

TEST_F(TraceStarts, StartAcrossTheSeamIsNotMarkedButStillCloses) {
  // Surface 1 barely moves towards u1 = 0; surface 2 carries the step. The
  // start lies at u1 = 0.999, across the seam of surface 1.
  const State old = {0.01f, 0.5f, -1, 0, 0.1f, 0.1f, 0, 0};
  const State nw = {0.0f, 0.5f, -1, 0, 0.5f, 0.1f, 1, 0};
  const std::vector<float> starts = {0.999f, 0.5f, 0.3f, 0.1f};
  const int n = 1;
  // Without the closed flag the start is marked despite its u1 being almost 1 away, as surface 1
  // moves only 0.01 and surface 2 decides. The flag prevents just the marking.
  for (int closedU1 = 0; closedU1 < 2; ++closedU1) {
    IntersectTraceContextGet().closedU1 = closedU1;
    for (const int iStart : {0, 1}) {
      // The own start closes the loop here without having been visited beforehand, unlike in the
      // match at a trace's end.
      std::vector<int> visited = {0};
      int closed = 0, stop = 0;
      SS_TRACE_STARTS_ON_STEP(old.data(), nw.data(), &iStart, &n, starts.data(), visited.data(), &closed, &stop);
      EXPECT_EQ(visited[0], closedU1 ? 0 : 1) << closedU1 << iStart;
      EXPECT_EQ(closed, iStart);
    }
  }
}

// Against a plane, starts are (u, v) pairs and a state is (u, v, du, dv). The snapping limit is
// tighter than for two surfaces, where 0.0036 still snaps.
TEST_F(TraceStarts, SurfacePlaneMatchAndStep) {
  const std::vector<float> starts = {0.3f, 0.3f, 0.7f, 0.3f, 0.5f, 0.3f};
  const int n = 3;
  {
    // Squared distance 0.0009: snapped; 0.0011: not.
    for (const auto& [dv, snapped] : std::vector<std::pair<float, bool>>{{0.03f, true}, {0.0332f, false}}) {
      std::array<float, 4> state = {0.7f, 0.3f + dv, 1.0f, 0.0f};
      std::vector<int> visited = {0, 0, 0};
      int nearest = 0, closed = 0;
      const int iStart = 1;
      SP_TRACE_MATCH_START(state.data(), &iStart, &n, starts.data(), visited.data(), &nearest, &closed);
      EXPECT_EQ(nearest, 2);
      EXPECT_EQ(visited[1], snapped ? 1 : 0);
      EXPECT_FLOAT_EQ(state[1], snapped ? 0.3f : 0.3f + dv);
    }
  }
  {
    // At u = 0.3 and 0.5 the step passes 0.00025 and 0.00075 from starts 1 and 3, near enough to
    // count; start 2 at u = 0.7 lies beyond its end.
    const std::array<float, 4> old = {0.2f, 0.3f, 1, 0}, nw = {0.6f, 0.301f, 1, 0};
    std::vector<int> visited = {1, 0, 0};
    int closed = 0, stop = 0;
    const int iStart = 1, spare = 0;
    SP_TRACE_STARTS_ON_STEP(old.data(), nw.data(), &iStart, &n, starts.data(), visited.data(), &spare, &closed, &stop);
    EXPECT_EQ(visited, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(stop, 1);
  }
  {
    // No movement in (u, v) stops the trace and marks nothing.
    const std::array<float, 4> old = {0.5f, 0.3f, 1, 0};
    std::vector<int> visited = {0, 0, 0};
    int closed = 0, stop = 0;
    const int iStart = 1, spare = 0;
    // The same point serves as both ends of the step. Start 3 coincides with it and still stays
    // unmarked.
    SP_TRACE_STARTS_ON_STEP(old.data(), old.data(), &iStart, &n, starts.data(), visited.data(), &spare, &closed, &stop);
    EXPECT_EQ(stop, 1);
    EXPECT_EQ(visited, (std::vector<int>{0, 0, 0}));
  }
}

}  // namespace tracestarts_test
