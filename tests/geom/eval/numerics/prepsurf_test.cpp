// The parameter box of a curve on a surface with scripted services: the
// samples' feet are given (the projection answers (x, y) of each sample as
// its (u, v)), so that the handling of a singular side, of the extrapolation
// flag, of start values and of a closed direction's seam is checked against
// values worked by hand.
#include "geom/eval/numerics/prepsurf.h"

#include <gtest/gtest.h>

#include <vector>

#include "geom/eval/numerics/surfsearchhooks.h"
#include "utilities/memory/mempool.h"

namespace {

struct Seen {
  float u, v;
  int32_t extrapolate;
};
struct Script {
  std::vector<float> samples;  // (x, y, z) records
  std::vector<Seen> seen;
};
Script& script() {
  static Script s;
  return s;
}

int sample(float, float, float, const int32_t*, int room, float* points) {
  const std::vector<float>& s = script().samples;
  const int n = std::min(room, static_cast<int>(s.size() / 3));
  std::copy(s.begin(), s.begin() + 3 * n, points);
  return n;
}
void project(const float* p, const int32_t* blob, MemWordIndex, float* u, float* v, float* result) {
  script().seen.push_back({*u, *v, blob[24]});
  *u = p[0];
  *v = p[1];
  for (int c = 0; c < 12; ++c) result[c] = 0.0f;
}

class UvBoxScripted : public ::testing::Test {
 protected:
  void SetUp() override {
    SurfSearchHooks h;
    h.sampleCurve = sample;
    h.nearestPrepared = project;
    SurfSearchSetHooks(h);
    script() = Script{};
    surface_.assign(40, 0);
    const int n = 3, zero = 1;
    ASSERT_EQ(MEM_ALLOC_REAL(&n, &zero, &block_), 0);
  }
  void TearDown() override {
    MEM_FREE_REAL(&block_);
    SurfSearchSetHooks(SurfSearchHooks{});
  }
  void header(int side, int e0, int e1) {
    int* w = MemElementAddress(block_);
    w[0] = side, w[1] = e0, w[2] = e1;
  }
  std::vector<float> run(std::vector<float> uv, std::vector<float>* records = nullptr) {
    script().samples.clear();
    for (std::size_t i = 0; i + 1 < uv.size(); i += 2)
      script().samples.insert(script().samples.end(), {uv[i], uv[i + 1], 7.0f});
    std::vector<float> points(3 * SURF_UV_BOX_MAX_POINTS, -9.0f), box(4, -9.0f);
    SURFACE_UV_BOX_OF_CURVE(surface_.data(), &block_, nullptr, points.data(), box.data());
    if (records) records->assign(points.begin(), points.begin() + static_cast<long>(3 * (uv.size() / 2)));
    return box;
  }
  std::vector<int32_t> surface_;
  MemWordIndex block_ = 0;
};

void expectBox(const std::vector<float>& got, std::vector<float> want) {
  ASSERT_EQ(got.size(), 4u);
  for (int k = 0; k < 4; ++k)
    EXPECT_NEAR(got[static_cast<std::size_t>(k)], want[static_cast<std::size_t>(k)], 1e-6) << k;
}

TEST_F(UvBoxScripted, OpenSurfaceBoxWidenedByAQuarterWithinTheSquare) {
  header(0, 0, 0);
  std::vector<float> rec;
  expectBox(run({0.4f, 0.2f, 0.5f, 0.3f, 0.6f, 0.25f}, &rec), {0.35f, 0.175f, 0.65f, 0.325f});
  EXPECT_EQ(rec, (std::vector<float>{0.4f, 0.2f, 0, 0.5f, 0.3f, 0, 0.6f, 0.25f, 0}));
  // Each projection starts from the foot before; the first from none.
  ASSERT_EQ(script().seen.size(), 3u);
  EXPECT_EQ(script().seen[0].u, -1.0f);
  EXPECT_EQ(script().seen[1].u, 0.4f);
  EXPECT_EQ(script().seen[2].v, 0.3f);
  // Clamped to the unit square.
  expectBox(run({0.0f, 0.1f, 0.8f, 1.0f}), {0.0f, 0.0f, 1.0f, 1.0f});
}

TEST_F(UvBoxScripted, SingularSideTakesTheOtherParameterFromTheNeighbours) {
  // Side u = 0 collapses (D = 1, E0 = 1). A foot on it gets v from the
  // line through the two feet before: 0.6 + (0.1 / 0.1) x 0.2 = 0.8.
  header(1, 1, 0);
  std::vector<float> rec;
  const std::vector<float> box = run({0.1f, 0.5f, 0.2f, 0.6f, 0.00002f, 0.95f}, &rec);
  EXPECT_FLOAT_EQ(rec[6], 0.0f);
  EXPECT_NEAR(rec[7], 0.8f, 1e-6);
  expectBox(box, {0.0f, 0.425f, 0.25f, 0.875f});
  // When u did not grow between the two before, v is the one before.
  run({0.3f, 0.2f, 0.2f, 0.3f, 0.00005f, 0.9f}, &rec);
  EXPECT_FLOAT_EQ(rec[6], 0.0f);
  EXPECT_FLOAT_EQ(rec[7], 0.3f);
  // The second foot on the side has only one foot before it: kept.
  run({0.3f, 0.2f, 0.00005f, 0.9f}, &rec);
  EXPECT_FLOAT_EQ(rec[3], 0.0f);
  EXPECT_FLOAT_EQ(rec[4], 0.9f);
}

TEST_F(UvBoxScripted, BothEndsSingularSnapNearEitherEnd) {
  header(2, 1, 1);  // v = 0 and v = 1 collapse
  std::vector<float> rec;
  run({0.3f, 0.5f, 0.4f, 0.99995f, 0.5f, 0.00003f}, &rec);
  EXPECT_FLOAT_EQ(rec[4], 1.0f);
  EXPECT_FLOAT_EQ(rec[7], 0.0f);
  // The third foot's u: 0.4 + ((0.4 - 0.3) / (0.99995 - 0.5 → 1 - 0.5)) x |0 - 1|.
  EXPECT_NEAR(rec[6], 0.4f + (0.1f / 0.5f) * 1.0f, 1e-5);
}

TEST_F(UvBoxScripted, ExtrapolationIsSwitchedOffNearTheSingularSideOnly) {
  header(2, 0, 1);  // v = 1 collapses
  surface_[24] = 1;
  run({0.5f, 0.5f, 0.5f, 0.9f, 0.5f, 0.95f});
  ASSERT_EQ(script().seen.size(), 3u);
  EXPECT_EQ(script().seen[0].extrapolate, 1);  // no start value
  EXPECT_EQ(script().seen[1].extrapolate, 1);  // start v 0.5
  EXPECT_EQ(script().seen[2].extrapolate, 0);  // start v 0.9, near 1
  EXPECT_EQ(surface_[24], 1);
}

TEST_F(UvBoxScripted, ClosedDirectionSeamAndStartValues) {
  header(0, 0, 0);
  surface_[22] = 1;  // closed in u
  std::vector<float> rec;
  // Across the seam: the foot at 0.00003 after 0.99995 becomes 1, and then
  // 1 before 0.05 becomes 0. First and last lie 0.9 apart: the whole square.
  expectBox(run({0.95f, 0.5f, 0.99995f, 0.5f, 0.00003f, 0.5f, 0.05f, 0.5f}, &rec), {0, 0, 1, 1});
  EXPECT_FLOAT_EQ(rec[3], 0.99995f);
  EXPECT_FLOAT_EQ(rec[6], 0.0f);
  EXPECT_FLOAT_EQ(rec[9], 0.05f);
  // Starts near the seam are dropped.
  for (const Seen& s : script().seen) EXPECT_EQ(s.u, -1.0f);
  // Away from the seam the start is the foot before; the last foot is
  // snapped onto the seam.
  script().seen.clear();
  expectBox(run({0.3f, 0.4f, 0.5f, 0.4f, 0.99996f, 0.4f}, &rec), {0.125f, 0.4f, 1.0f, 0.4f});
  EXPECT_EQ(script().seen[1].u, 0.3f);
  EXPECT_FLOAT_EQ(rec[6], 1.0f);
}

TEST_F(UvBoxScripted, HeaderOfABlockAndOfNone) {
  header(2, 0, 1);
  int side = -1, rest[2] = {-1, -1};
  POOL_GET_TRIPLE(&block_, &side, rest);
  EXPECT_EQ(side, 2);
  EXPECT_EQ(rest[0], 0);
  EXPECT_EQ(rest[1], 1);
  POOL_GET_TRIPLE_SHIM(0, &side, rest);
  EXPECT_EQ(side, 0);
  EXPECT_EQ(rest[0], 0);
  EXPECT_EQ(rest[1], 0);
  // Without a block the box is that of an open surface without a singular side.
  MemWordIndex none = 0;
  std::vector<float> points = {0.4f, 0.2f, 7.0f, 0.6f, 0.3f, 7.0f}, box(4);
  script().samples = points;
  points.resize(3 * SURF_UV_BOX_MAX_POINTS);
  SURFACE_UV_BOX_OF_CURVE(surface_.data(), &none, nullptr, points.data(), box.data());
  expectBox(box, {0.35f, 0.175f, 0.65f, 0.325f});
}

TEST_F(UvBoxScripted, WithoutSamplesOrServicesTheWholeSquare) {
  header(0, 0, 0);
  expectBox(run({}), {0, 0, 1, 1});
  SurfSearchSetHooks(SurfSearchHooks{});
  expectBox(run({0.4f, 0.4f, 0.5f, 0.5f}), {0, 0, 1, 1});
}

}  // namespace
