// Areas of trimmed surfaces asked for again and again, as a search on a
// surface without a stored area does: each answer is the area of the words
// given, also when a buffer is rewritten in place with other loops or
// another parent, and when more surfaces take turns than are remembered.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "sgm/sgmsurface.h"
#include "tests/sgm/sgmtestblobs.h"

namespace {

struct Case {
  float sx, sy;  // the plane's spans along x and y
  float outer[4], hole[4];
  double area() const {
    return static_cast<double>(sx) * sy *
           ((static_cast<double>(outer[1]) - outer[0]) * (static_cast<double>(outer[3]) - outer[2]) -
            (static_cast<double>(hole[1]) - hole[0]) * (static_cast<double>(hole[3]) - hole[2]));
  }
  std::vector<int32_t> blob() const {
    return sgmtest::trimmedWithHole(geomtest::planePatch({0, 0, 0}, {sx, 0, 0}, {0, sy, 0}), outer, hole);
  }
};

Case randomCase(std::mt19937& g) {
  std::uniform_real_distribution<float> span(0.5f, 3.0f), lo(0.02f, 0.2f), hi(0.8f, 0.98f), in(0.3f, 0.45f),
      out(0.55f, 0.7f);
  return {span(g), span(g), {lo(g), hi(g), lo(g), hi(g)}, {in(g), out(g), in(g), out(g)}};
}

TEST(SgmTrimAreaMemo, EveryAnswerIsTheAreaOfTheWordsGiven) {
  for (unsigned seed : {3u, 4u}) {
    std::mt19937 g(seed);
    std::vector<Case> cases;
    for (int i = 0; i < 5; ++i) cases.push_back(randomCase(g));
    // One buffer rewritten in place: the same address, other words (all
    // blobs of this shape have one length).
    std::vector<int32_t> buffer = cases[0].blob();
    for (int round = 0; round < 2; ++round)
      for (const Case& c : cases) {
        const std::vector<int32_t> words = c.blob();
        ASSERT_EQ(words.size(), buffer.size());
        buffer = words;
        for (int ask = 0; ask < 2; ++ask)
          EXPECT_NEAR(SgmBlobSurfaceArea(buffer.data()), c.area(), 1e-6 * c.area()) << seed << " " << round;
      }
    // Separate buffers taking turns, more of them than are remembered.
    std::vector<std::vector<int32_t>> blobs;
    for (const Case& c : cases) blobs.push_back(c.blob());
    for (int round = 0; round < 2; ++round)
      for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_NEAR(SgmBlobSurfaceArea(blobs[i].data()), cases[i].area(), 1e-6 * cases[i].area()) << seed;
    // A loop word changed in place: the hole moved and grown.
    std::vector<int32_t> moved = cases[1].blob();
    const double before = SgmBlobSurfaceArea(moved.data());
    Case grown = cases[1];
    grown.hole[1] = 0.75f;
    moved = grown.blob();
    EXPECT_NEAR(before, cases[1].area(), 1e-6 * cases[1].area());
    EXPECT_NEAR(SgmBlobSurfaceArea(moved.data()), grown.area(), 1e-6 * grown.area());
  }
}

}  // namespace
