// Chord-length parameters and end-tangent magnitudes worked by hand.
#include "geom/math/chordparams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace h53_chordparams_test {

// Runs the chord-length parametrisation on short point lists and compares the parameters and the
// two end-tangent lengths with hand-worked values. Each table row goes through one helper, which
// sizes the output from the points and passes the end tangents and the mode along.
struct Result {
  std::vector<float> params;
  float lengths[2];
};

Result run(const std::vector<float>& pts, const float* t0, const float* t1, int mode) {
  Result r;
  // Points are stored as x, y, z in turn, so three floats make one point.
  const int n = static_cast<int>(pts.size() / 3), ld = 3, nc = 3;
  r.params.assign(n, 0.0f);
  CHORD_LENGTH_PARAMS(&n, &ld, &nc, pts.data(), t0, t1, &mode, r.params.data(), r.lengths);
  return r;
}

TEST(ChordLengthParams, TableOfHandWorkedCases) {
  const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  struct Case {
    const char* what;
    std::vector<float> pts;
    const float *t0, *t1;
    int mode;
    // Chords 1 and 2 of the uneven row put the middle point at 1 / (1 + 2) = 1/3.
    std::vector<float> params;
    float first, last;  // negative: not checked
  } cases[] = {
      {"straight, chord", {0, 0, 0, 1, 0, 0, 2, 0, 0}, x, x, 1, {0, 0.5f, 1}, 4.0f / 3, 4.0f / 3},
      {"straight, uniform", {0, 0, 0, 1, 0, 0, 2, 0, 0}, x, x, 3, {0, 0.5f, 1}, -1, -1},
      {"corner, angles", {0, 0, 0, 1, 0, 0, 1, 1, 0}, x, y, 2, {0, 0.5f, 1}, -1, -1},
      {"uneven chords", {0, 0, 0, 1, 0, 0, 3, 0, 0}, x, x, 1, {0, 1.0f / 3, 1}, -1, -1},
      {"two points", {0, 0, 0, 3, 4, 0}, x, x, 1, {0, 1}, 5, 5},
      {"coincident points", {1, 1, 1, 1, 1, 1, 1, 1, 1}, x, x, 1, {0, 0.5f, 1}, -1, -1},
  };
  for (const Case& c : cases) {
    const Result r = run(c.pts, c.t0, c.t1, c.mode);
    for (size_t i = 0; i < c.params.size(); ++i) EXPECT_NEAR(r.params[i], c.params[i], 1e-6) << c.what;
    if (c.first >= 0) {
      EXPECT_NEAR(r.lengths[0], c.first, 1e-5) << c.what;
    }
    if (c.last >= 0) {
      EXPECT_NEAR(r.lengths[1], c.last, 1e-5) << c.what;
    }
    // This also covers rows whose lengths are not compared, such as the coincident points, where
    // the total chord is 0.
    for (float l : r.lengths) EXPECT_TRUE(std::isfinite(l)) << c.what;
  }
}

}  // namespace h53_chordparams_test
