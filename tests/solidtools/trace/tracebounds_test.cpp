// Parameter bounds during a trace: crossings cut back onto the bound, poles,
// start points at the bound and passed on the way, and the stop of an
// accepted point that leaves the square.
#include "solidtools/trace/tracebounds.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "solidtools/trace/tracecontext.h"

namespace tracebounds_test {

using State = std::array<float, 8>;

class TraceBounds : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = IntersectTraceContextGet();
    IntersectTraceContextGet() = IntersectTraceContext{};
  }
  void TearDown() override { IntersectTraceContextGet() = saved_; }
  IntersectTraceContext saved_;
};

void expectState(const State& got, const State& want) {
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << i;
}

TEST_F(TraceBounds, TwoSurfaceCrossingCutsTheStepBackOntoTheBound) {
  const State old = {0.9f, 0.5f, 1.0f, 0.2f, 0.3f, 0.4f, 0.5f, 0.5f};
  const int n = 0;
  int stop = 0;
  {
    // Clamped prediction: the fraction is 1 and the point stays.
    State nw = {1.0f, 0.52f, 1.0f, 0.2f, 0.35f, 0.45f, 0.5f, 0.5f};
    const State want = nw;
    SS_TRACE_BOUNDARY_CROSSING(nw.data(), old.data(), &n, nullptr, nullptr, &stop);
    expectState(nw, want);
    EXPECT_EQ(stop, 0);
  }
  {
    // u1 would reach 1.1: half of the step is taken by every parameter.
    State nw = {1.1f, 0.54f, 1.0f, 0.2f, 0.4f, 0.5f, 0.5f, 0.5f};
    SS_TRACE_BOUNDARY_CROSSING(nw.data(), old.data(), &n, nullptr, nullptr, &stop);
    expectState(nw, {1.0f, 0.52f, 1.0f, 0.2f, 0.35f, 0.45f, 0.5f, 0.5f});
    EXPECT_EQ(stop, 0);
  }
  {
    // A parameter moving inwards from the bound is no crossing.
    State nw = {0.95f, 0.52f, 1.0f, 0.2f, 0.0f, 0.45f, 0.5f, 0.5f};
    const State want = nw;
    SS_TRACE_BOUNDARY_CROSSING(nw.data(), old.data(), &n, nullptr, nullptr, &stop);
    expectState(nw, want);
  }
}

TEST_F(TraceBounds, TwoSurfaceCrossingIntoAPoleStops) {
  IntersectTraceContext& c = IntersectTraceContextGet();
  c.collapseKind[1] = 2;  // surface 2: a v bound collapses
  const std::vector<float> starts = {0.3f, 0.5f, 0.5f, 0.0f};
  const int n = 1;
  for (const auto& [low, want] : std::vector<std::pair<int, float>>{{1, 0.0f}, {0, 1.0f}}) {
    c.collapseLow[1] = low;
    const State old = {0.3f, 0.5f, 0.1f, 0.1f, 0.5f, want == 0.0f ? 0.05f : 0.95f, 0.1f, want == 0.0f ? -1.f : 1.f};
    State nw = old;
    nw[SS_V2] = want == 0.0f ? 0.0005f : 0.9995f;
    nw[SS_U1] = want == 0.0f ? 0.0f : 0.3f;  // u1 crosses its low bound going down
    nw[SS_DU1] = -1.0f;
    State old2 = old;
    old2[SS_DU1] = -1.0f;
    old2[SS_U1] = want == 0.0f ? 0.02f : 0.3f;
    if (want == 1.0f) {
      nw[SS_V2] = 1.0f;
    }
    std::vector<int> visited = {0};
    int stop = 0;
    SS_TRACE_BOUNDARY_CROSSING(nw.data(), old2.data(), &n, starts.data(), visited.data(), &stop);
    EXPECT_EQ(stop, 1) << low;
    EXPECT_EQ(nw[SS_V2], want) << low;
    EXPECT_EQ(visited[0], 0) << "no start search at a pole";
  }
}

TEST_F(TraceBounds, TwoSurfaceCrossingEndsOnACloseStartAndMarksPassedOnes) {
  const State old = {0.9f, 0.5f, 1.0f, 0.0f, 0.3f, 0.4f, 0.5f, 0.5f};
  const std::vector<float> starts = {
      1.0f,  0.5f, 0.35f,  0.4501f,  // 1: 1e-4 from the end of the step
      0.95f, 0.5f, 0.325f, 0.425f,   // 2: on the step on both surfaces
      0.95f, 0.5f, 0.325f, 0.6f,     // 3: on surface 1's step only
  };
  const int n = 3;
  State nw = {1.0f, 0.5f, 1.0f, 0.0f, 0.35f, 0.45f, 0.5f, 0.5f};
  std::vector<int> visited = {0, 0, 0};
  int stop = 0;
  SS_TRACE_BOUNDARY_CROSSING(nw.data(), old.data(), &n, starts.data(), visited.data(), &stop);
  EXPECT_EQ(stop, 1);
  EXPECT_FLOAT_EQ(nw[SS_V2], 0.4501f);
  EXPECT_EQ(visited, (std::vector<int>{1, 1, 0}));
  // Without the close start the crossing leaves the trace running.
  const int two = 2;
  const std::vector<float> passed(starts.begin() + 4, starts.end());
  State nw2 = {1.0f, 0.5f, 1.0f, 0.0f, 0.35f, 0.45f, 0.5f, 0.5f};
  std::vector<int> visited2 = {0, 0};
  int stop2 = 0;
  SS_TRACE_BOUNDARY_CROSSING(nw2.data(), old.data(), &two, passed.data(), visited2.data(), &stop2);
  EXPECT_EQ(stop2, 0);
  EXPECT_EQ(visited2, (std::vector<int>{1, 0}));
}

TEST_F(TraceBounds, TwoSurfaceBoundStopMatchesTheNearestStart) {
  const std::vector<float> starts = {0.0f, 0.3f, 0.6f, 0.6f, 0.5f, 0.5f, 0.5f, 0.5f};
  const int n = 2, iStart = 2;
  struct Case {
    const char* what;
    State state;
    int stop;
    State want;
    std::vector<int> visited;
  };
  const std::vector<Case> cases = {
      {"u1 leaves through 0",
       {0.00005f, 0.31f, -0.5f, 0.1f, 0.6f, 0.6f, 0, 0},
       1,
       {0.0f, 0.3f, -0.5f, 0.1f, 0.6f, 0.6f, 0, 0},
       {1, 1}},
      {"u1 at 0 moving in",
       {0.00005f, 0.31f, 0.5f, 0.1f, 0.6f, 0.6f, 0, 0},
       0,
       {0.00005f, 0.31f, 0.5f, 0.1f, 0.6f, 0.6f, 0, 0},
       {0, 1}},
      {"v2 leaves through 1",
       {0.4f, 0.4f, 0, 0, 0.4f, 0.99995f, 0, 0.3f},
       1,
       {0.4f, 0.4f, 0, 0, 0.4f, 1.0f, 0, 0.3f},
       {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    State state = c.state;
    std::vector<int> visited = {0, 1};
    int stop = 0, closed = 7;
    SS_TRACE_BOUNDARY_STOP(state.data(), &stop, &iStart, &n, starts.data(), visited.data(), &closed);
    EXPECT_EQ(stop, c.stop);
    expectState(state, c.want);
    EXPECT_EQ(visited, c.visited);
    if (c.stop) {
      // The own start (2) is visited and nearest in the last case: closed.
      EXPECT_EQ(closed, c.visited[0] ? 0 : 1);
    } else {
      EXPECT_EQ(closed, 7);
    }
  }
}

TEST_F(TraceBounds, SurfacePlaneCrossingAlwaysStopsAndMarksTheNearestStart) {
  const std::array<float, 4> old = {0.5f, 0.96f, 0.1f, 1.0f};
  const int n = 2;
  struct Case {
    const char* what;
    std::vector<float> starts;
    std::array<float, 4> want;
  };
  const std::vector<Case> cases = {
      // The step is 0.05 long in (u, v): a start 0.01 away is moved onto.
      {"close start", {0.51f, 1.0f, 0.1f, 0.1f}, {0.51f, 1.0f, 0.1f, 1.0f}},
      {"far start", {0.9f, 1.0f, 0.1f, 0.1f}, {0.504f, 1.0f, 0.1f, 1.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::array<float, 4> nw = {0.505f, 1.01f, 0.1f, 1.0f};
    std::vector<int> visited = {0, 0};
    int stop = 0;
    SP_TRACE_BOUNDARY_CROSSING(nw.data(), old.data(), &n, c.starts.data(), visited.data(), &stop);
    EXPECT_EQ(stop, 1);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(nw[i], c.want[i], 1e-6) << i;
    EXPECT_EQ(visited, (std::vector<int>{1, 0}));
  }
  // A rate negligible against the other crosses no bound.
  std::array<float, 4> nw = {1.0f, 0.5f, 0.01f, 1.0f};
  const std::array<float, 4> old2 = {0.9999f, 0.4f, 0.01f, 1.0f};
  std::vector<int> visited = {0, 0};
  int stop = 0;
  const std::vector<float> starts = {1.0f, 0.5f, 0.2f, 0.2f};
  SP_TRACE_BOUNDARY_CROSSING(nw.data(), old2.data(), &n, starts.data(), visited.data(), &stop);
  EXPECT_EQ(stop, 0);
  EXPECT_EQ(visited, (std::vector<int>{0, 0}));
}

TEST_F(TraceBounds, SurfacePlaneBoundStopNeedsAnOutwardRate) {
  const std::vector<float> starts = {0.0f, 0.5f};
  const int n = 1, iStart = 0;
  for (const auto& [du, stops] : std::vector<std::pair<float, int>>{{-0.04f, 0}, {-0.06f, 1}}) {
    std::array<float, 4> state = {0.00005f, 0.5f, du, 1.0f};
    std::vector<int> visited = {0};
    int stop = 0, closed = 0;
    SP_TRACE_BOUNDARY_STOP(state.data(), &stop, &iStart, &n, starts.data(), visited.data(), &closed);
    EXPECT_EQ(state[0], 0.0f);
    EXPECT_EQ(stop, stops) << du;
    EXPECT_EQ(visited[0], stops) << du;
  }
}

}  // namespace tracebounds_test
