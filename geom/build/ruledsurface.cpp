/*
 * Builds the data block of a ruled surface between two curves and, in mode 0, a table per curve
 * that gives its parameter as a function of normalised arc length. The builder writes header,
 * mode, tables and curves one after another, then sets the block's length, and only then asks for
 * the closure flags, which are worked out from the filled block. A curve that yields no table ends
 * the build with the length still 0.
 */
#include "geom/build/ruledsurface.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/build/surfclosure.h"
#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"

namespace {

constexpr int kRuledForm = 1005;
constexpr int kRsSamples = 101;
constexpr float kRsTableTolerance = 0.001f;

}  // namespace

int SgmCurveArcLengthTable(const int32_t* curve, int32_t* table) {
  std::vector<float> points(3 * kRsSamples, 0.0f), tangents(3 * kRsSamples, 0.0f);
  float previous[3] = {};
  float s = 0.0f;
  for (int i = 0; i < kRsSamples; ++i) {
    const float t = 0.01f * static_cast<float>(i);
    double r[12];
    int st = 0;
    CrvevlDbl(curve, t, 1, r, &st);
    if (st != 0) return 0;
    const float p[3] = {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2])};
    const double speed = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
    // The negated test rejects NaN too; a zero speed would make dt/ds infinite.
    if (!(speed > 0.0) || !std::isfinite(speed)) return 0;
    if (i > 0) {
      const float x = p[0] - previous[0], y = p[1] - previous[1], z = p[2] - previous[2];
      s += std::sqrt(x * x + y * y + z * z);
    }
    std::memcpy(previous, p, sizeof p);
    // Each record holds t and the chord length so far; its tangent holds dt/ds, scaled to
    // dt/dsigma once the total length is known.
    points[3 * i] = i == 0 ? 0.0f : t;
    points[3 * i + 1] = s;
    tangents[3 * i] = static_cast<float>(1.0 / speed);
    tangents[3 * i + 1] = 1.0f;
  }
  const float length = s;
  if (!(length > 0.0f) || !std::isfinite(length)) return 0;
  for (int i = 0; i < kRsSamples; ++i) {
    points[3 * i + 1] /= length;
    tangents[3 * i] *= length;
  }
  // Break samples: each span reaches as far as the Hermite cubic of t over
  // the span's share of sigma (end values and the slopes dt/dsigma times
  // the span's width) stays within the tolerance of every sample inside.
  auto cubicAt = [&](int a, int b, float sigma) {
    // The width is not zero here: spanFits checks that sigma rises before it evaluates the cubic.
    const float width = points[3 * b + 1] - points[3 * a + 1];
    const double x = (sigma - points[3 * a + 1]) / width;
    const double h1 = 2 * x * x * x - 3 * x * x + 1, h3 = x * (x - 1) * (x - 1), h4 = x * x * (x - 1);
    return h1 * points[3 * a] + (1 - h1) * points[3 * b] + h3 * tangents[3 * a] * width + h4 * tangents[3 * b] * width;
  };
  auto spanFits = [&](int a, int b) {
    if (!(points[3 * b + 1] > points[3 * a + 1])) return false;
    for (int i = a + 1; i < b; ++i)
      if (!(std::fabs(cubicAt(a, b, points[3 * i + 1]) - points[3 * i]) <= kRsTableTolerance)) return false;
    return true;
  };
  std::vector<int> breaks = {0};
  while (breaks.back() < kRsSamples - 1) {
    const int a = breaks.back();
    // The step to the next sample is taken unchecked, as it has no samples inside, so the loop
    // always advances. A straight line at constant speed gives the breaks 0 and 100 only.
    int b = a + 1;
    while (b + 1 < kRsSamples && spanFits(a, b + 1)) ++b;
    breaks.push_back(b);
  }
  const int m = static_cast<int>(breaks.size());
  table[0] = m;
  for (int j = 0; j < m; ++j) GeomBlobSetReal(table, 1 + j, j == 0 ? 0.0f : points[3 * breaks[j] + 1]);
  // Each cubic is stored as end values, then end slopes, the order in which cubicAt combines them.
  // For that straight line m = 2 and the table is 2, 0, 1, 0, 1, 1, 1: 7 words.
  for (int j = 0; j + 1 < m; ++j) {
    const int a = breaks[j], b = breaks[j + 1];
    const float width = points[3 * b + 1] - points[3 * a + 1];
    const float cubic[4] = {points[3 * a], points[3 * b], tangents[3 * a] * width, tangents[3 * b] * width};
    GeomBlobSetReals(table, 1 + m + 4 * j, cubic, 4);
  }
  return GeomArcLengthTableWords(m);
}

// An upper bound, for tables that keep all 101 breaks: 1033 words plus the curves.
int SgmTwoCurveSurfaceWords(int curveWords1, int curveWords2) {
  return 28 + 1 + 2 * GeomArcLengthTableWords(kRsSamples) + curveWords1 + curveWords2;
}

void SGM_BUILD_TWO_CURVE_SURFACE(const int* mode, const int32_t* curve1, const int32_t* curve2, float*,
                                 const int* transformFlag, const float* matrix, const int* origin, int32_t* blob,
                                 int* status) {
  *status = 1;
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, kRuledForm, *origin, *transformFlag, matrix, blob);
  blob[GEOM_BLOB_LENGTH] = 0;
  // Index of the next free word, and so the block's length once the curves are in.
  int word = GEOM_SURFACE_BODY - 1;
  blob[word++] = *mode;
  if (*mode == 0) {
    for (const int32_t* curve : {curve1, curve2}) {
      const int words = SgmCurveArcLengthTable(curve, blob + word);
      if (words == 0) return;
      word += words;
    }
  }
  for (const int32_t* curve : {curve1, curve2}) {
    const int length = curve[GEOM_BLOB_LENGTH];
    std::memcpy(blob + word, curve, sizeof(int32_t) * static_cast<size_t>(length));
    word += length;
  }
  blob[GEOM_BLOB_LENGTH] = word;
  int closedU = 0, closedV = 0;
  SGM_SURFACE_IS_CLOSED_UV(blob, &closedU, &closedV);
  blob[GEOM_SURFACE_CLOSED_U] = closedU;
  blob[GEOM_SURFACE_CLOSED_V] = closedV;
  *status = 0;
}
