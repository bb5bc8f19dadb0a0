// Section outline polygons.
#include "loadsbcs/femeval/LbcSectionOutline.h"

#include <cfloat>
#include <cmath>
#include <numbers>

namespace {

// Builds closed outline polygons for a cross and a tube section and passes them to a replaceable
// polygon routine, whose status is returned. The installed routine is shared by the whole process,
// so a replacement affects later calls of both shapes. The double-precision forms clamp their
// inputs, run the single-precision forms and widen the results.
constexpr int kLbcSectionValues = 30;
constexpr int kLbcTubeLoopPoints = 300;

// The routine linked in the translator: no section values.
int lbcSectionPolygonLinked(int, const int*, const float*, int*, float*) { return 0; }

LbcSectionPolygonRoutine& lbcSectionPolygon() {
  static LbcSectionPolygonRoutine routine = lbcSectionPolygonLinked;
  return routine;
}

// Clamping first matters because converting a double beyond the range of float is undefined.
float lbcClampToSingle(double v) {
  const double m = std::fabs(v);
  if (m < static_cast<double>(FLT_MIN)) return 0.0f;
  if (m > static_cast<double>(FLT_MAX)) return v < 0 ? -FLT_MAX : FLT_MAX;
  return static_cast<float>(v);
}

void lbcTubeLoop(float radius, float* points) {
  const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(kLbcTubeLoopPoints - 1);
  for (int i = 0; i < kLbcTubeLoopPoints - 1; ++i) {
    points[2 * i] = radius * std::cos(static_cast<float>(i) * step);
    points[2 * i + 1] = radius * std::sin(static_cast<float>(i) * step);
  }
  // Copying the first point closes the loop exactly; computing it at the full angle could miss by
  // rounding.
  points[2 * (kLbcTubeLoopPoints - 1)] = points[0];
  points[2 * (kLbcTubeLoopPoints - 1) + 1] = points[1];
}

}  // namespace

LbcSectionPolygonRoutine LbcSetSectionPolygonRoutine(LbcSectionPolygonRoutine routine) {
  LbcSectionPolygonRoutine previous = lbcSectionPolygon();
  lbcSectionPolygon() = routine ? routine : lbcSectionPolygonLinked;
  return previous;
}

// With D1 = 2, D2 = 1, D3 = 6 and D4 = 2, a is -1, b is 4, c is 2 and e is 2: the loop starts at
// (-1, 4) and runs clockwise.
int LBC_SECTION_CROSS_PROPS(const float* d1, const float* d2, const float* d3, const float* d4, float* values) {
  const float a = -*d1 / 2.0f, b = *d3 / 2.0f + *d4 / 2.0f, c = *d3 / 2.0f - *d4 / 2.0f, e = *d2 + *d1 / 2.0f;
  const float points[26] = {a, b, 0, b, 0, *d3, *d2, *d3, *d2, b, e, b, e, c, *d2, c, *d2, 0, 0, 0, 0, c, a, c, a, b};
  const int loopCounts[1] = {13};
  int zeroBlock[4] = {0, 0, 0, 0};
  return lbcSectionPolygon()(1, loopCounts, points, zeroBlock, values);
}

int LBC_SECTION_TUBE_PROPS(const float* outerRadius, const float* innerRadius, float* values) {
  if (!values) return 1;
  // The buffer is shared between calls, so calls must not overlap.
  static float points[4 * kLbcTubeLoopPoints];  // two loops of (x, y) pairs
  lbcTubeLoop(*outerRadius, points);
  lbcTubeLoop(*innerRadius, points + 2 * kLbcTubeLoopPoints);
  const int loopCounts[2] = {kLbcTubeLoopPoints, kLbcTubeLoopPoints};
  int zeroBlock[4] = {0, 0, 0, 0};
  return lbcSectionPolygon()(2, loopCounts, points, zeroBlock, values);
}

int LBC_SECTION_CROSS_PROPS_DBL(const double* d1, const double* d2, const double* d3, const double* d4,
                                double* values) {
  const float f1 = lbcClampToSingle(*d1), f2 = lbcClampToSingle(*d2), f3 = lbcClampToSingle(*d3),
              f4 = lbcClampToSingle(*d4);
  // Starting from zeros gives 30 zeros when the linked routine answers 0 without writing.
  float result[kLbcSectionValues] = {};
  const int st = LBC_SECTION_CROSS_PROPS(&f1, &f2, &f3, &f4, result);
  if (st == 0)
    for (int k = 0; k < kLbcSectionValues; ++k) values[k] = result[k];
  return st;
}

int LBC_SECTION_TUBE_PROPS_DBL(const double* outerRadius, const double* innerRadius, double* values) {
  // Tested here because the inner call receives the local array, which is not null.
  if (!values) return 1;
  const float ro = lbcClampToSingle(*outerRadius), ri = lbcClampToSingle(*innerRadius);
  float result[kLbcSectionValues] = {};
  const int st = LBC_SECTION_TUBE_PROPS(&ro, &ri, result);
  if (st == 0)
    for (int k = 0; k < kLbcSectionValues; ++k) values[k] = result[k];
  return st;
}
