// In/out/on classification of random parameter points on trimmed planes
// with curved holes and a loop along the seam edges, against the winding
// number of the loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "sgm/sgmsurface.h"
#include "tests/sgm/trimclassfixtures.h"

namespace sgmtrimclass_test {
namespace {

struct Tally {
  long inside = 0, outside = 0, on = 0, band = 0, wrong = 0;
};

Tally classify(const trimclass::Surface& s, int points, unsigned seed) {
  // The on-boundary tolerance is 5e-5 of the unit loop box; the band left
  // to either answer is 20 times that.
  const trimclass::Reference ref(s, 1e-3);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> U(-0.02, 1.02);
  Tally t;
  for (int i = 0; i < points; ++i) {
    const double u = U(rng), v = U(rng);
    int code = 7;
    IN_OUT_ON_DBL_SHIM(s.blob.data(), u, v, &code);
    (code == 0 ? t.inside : code == -20 ? t.outside : t.on)++;
    const double cu = std::clamp(u, 0.0, 1.0), cv = std::clamp(v, 0.0, 1.0);
    if (ref.nearBoundary(cu, cv)) {
      ++t.band;
      if (code != 0 && code != -10 && code != -20) ++t.wrong;
      continue;
    }
    const int expect = ref.winding(cu, cv) != 0 ? 0 : -20;
    if (code != expect) {
      if (++t.wrong <= 5) ADD_FAILURE() << "(" << u << ", " << v << "): " << code << " expected " << expect;
    }
  }
  return t;
}

TEST(TrimClassification, MillionPointsAgainstTheWindingNumber) {
  const trimclass::Surface disc =
      trimclass::trimmedPlane({trimclass::circle(0.5, 0.5, 0.45, 6, false), trimclass::circle(0.35, 0.4, 0.1, 4, true),
                               trimclass::circle(0.65, 0.62, 0.12, 3, true)});
  const trimclass::Surface band =
      trimclass::trimmedPlane({trimclass::seamBand(), trimclass::circle(0.5, 0.5, 0.1, 4, true)});
  for (const auto* s : {&disc, &band}) {
    const Tally t = classify(*s, 500000, s == &disc ? 1u : 2u);
    EXPECT_EQ(t.wrong, 0);
    // Every kind of answer occurs, and the band holds few points.
    EXPECT_GT(t.inside, 100000);
    EXPECT_GT(t.outside, 50000);
    EXPECT_GT(t.on, 0);
    EXPECT_LT(t.band, 30000);
  }
}

}  // namespace
}  // namespace sgmtrimclass_test
