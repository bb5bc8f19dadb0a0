// The parameter map of mapped surfaces (Coons maps of Hermite boundary
// curves) at parameters within single precision of a joint of a boundary
// curve with a kink: each side takes its own segment, against the Hermite
// form of that segment worked by hand.
#include "geom/eval/geosurfmapped.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace geosurfmapped_test {
namespace {

int32_t word(float f) {
  int32_t w;
  std::memcpy(&w, &f, sizeof w);
  return w;
}

// A 2D Hermite segment: start, end, start and end tangents of u, then v.
struct Segment {
  float u[4], v[4];
};

// Value and first derivative of one coordinate's Hermite cubic at s.
void hermite(const float* c, double s, double* value, double* slope) {
  const double s2 = s * s, s3 = s2 * s;
  *value = (2 * s3 - 3 * s2 + 1) * c[0] + (-2 * s3 + 3 * s2) * c[1] + (s3 - 2 * s2 + s) * c[2] + (s3 - s2) * c[3];
  *slope = (6 * s2 - 6 * s) * c[0] + (-6 * s2 + 6 * s) * c[1] + (3 * s2 - 4 * s + 1) * c[2] + (3 * s2 - 2 * s) * c[3];
}

TEST(GeoSurfMapped, BoundaryCurveJointsResolveInDoublePrecision) {
  for (unsigned seed : {5u, 1707u, 90001u}) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> joint(0.05, 0.95), unit(-1.0, 1.0);
    for (int draw = 0; draw < 8; ++draw) {
      // The side u = 0 (curve A, along v): two segments over [0, b] and
      // [b, 1] meeting at a point with tangents of their own (a kink).
      const float b = static_cast<float>(joint(g));
      const float mid[2] = {static_cast<float>(unit(g)), static_cast<float>(b + 0.1 * unit(g))};
      Segment left{}, right{};
      left.u[0] = 0.0f, left.u[1] = mid[0], left.v[0] = 0.0f, left.v[1] = mid[1];
      right.u[0] = mid[0], right.u[1] = 0.0f, right.v[0] = mid[1], right.v[1] = 1.0f;
      for (Segment* s : {&left, &right})
        for (float* c : {s->u, s->v}) c[2] = static_cast<float>(2 * unit(g)), c[3] = static_cast<float>(2 * unit(g));
      // Record: a leading word, curve A of two segments, curves B, C and D
      // without segments, then the corner terms (zero).
      std::vector<int32_t> record = {0, 2, word(0.0f), word(b), word(1.0f)};
      for (const Segment* s : {&left, &right}) {
        for (float x : s->u) record.push_back(word(x));
        for (float x : s->v) record.push_back(word(x));
      }
      for (int c = 0; c < 3; ++c) record.insert(record.end(), {0, 0});
      for (int k = 0; k < 8; ++k) record.push_back(word(0.0f));
      for (double delta : {-2e-8, -1e-9, 1e-9, 2e-8}) {
        const double v = static_cast<double>(b) + delta, u = 0.0;
        const bool before = delta < 0.0;
        const Segment& seg = before ? left : right;
        const double a0 = before ? 0.0 : b, a1 = before ? b : 1.0, s = (v - a0) / (a1 - a0);
        double want[2], slope[2];
        hermite(seg.u, s, &want[0], &slope[0]);
        hermite(seg.v, s, &want[1], &slope[1]);
        const int n = 1;
        double out[12] = {};
        int status = -1;
        COONS_UV_MAP_EVAL_DBL(record.data(), &u, &v, &n, out, &status);
        const std::string at =
            std::to_string(seed) + " joint " + std::to_string(b) + " offset " + std::to_string(delta);
        ASSERT_EQ(status, 0) << at;
        for (int c = 0; c < 2; ++c) {
          EXPECT_NEAR(out[c], want[c], 1e-12) << at;
          // The map along v at u = 0 is the side's derivative.
          EXPECT_NEAR(out[6 + c], slope[c] / (a1 - a0), 1e-6 * (1.0 + std::fabs(slope[c] / (a1 - a0)))) << at;
        }
      }
    }
  }
}

}  // namespace
}  // namespace geosurfmapped_test
