/*
 * Turns a section type name and its dimensions into drawable outlines and into the perimeter,
 * centroid and principal axes that go with them. A caller first asks for the point and loop
 * counts, sizes its arrays from them, then passes the same counts back to have the outline filled.
 * Circles are sampled by angle, while the other types share one polygon builder for both steps.
 * Centroids use the origin of that polygon, so they can be drawn over the outline without a shift.
 * Property records are read through a small table of word positions, one row for each record kind.
 */
#include "elementprops/beams/BLSectOutline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "elementprops/beams/BLDbBeamSect.h"
#include "elementprops/beams/BLGetTypeInfo.h"

namespace {

constexpr double kOutlinePi = 3.141592653589793;
constexpr double kDegRad = 0.017453292519943295;
// Properties arrive as single reals, whose smallest positive value is far above this, so the tests
// against it pick out zero and negative values.
constexpr double kTiny = 1e-64;

// These values are compared with the result of BLGetSectionTypeIndex, so their order must match
// the index order of that table.
enum Type { ROD, TUBE, L, I, CHAN, T, BOX, BAR, H, Z, BOX1, CROSS, HEXA, HAT, T1, I1, CHAN1, CHAN2, T2 };

// Record words of the two layouts.
struct Words {
  // Zero-based positions in the property record. The -1 entries mark words the uniform record
  // lacks; they must not be used as indices, and BLGetCenters reads them only for kind 2.
  int area, i1, i2, i12, nya, nza;
};
constexpr Words kUniform{0, 1, 2, 16, -1, -1};
constexpr Words kTapered{0, 1, 2, 3, 26, 27};

struct Pt {
  double x, y;
};

// The polygon of a non-circular type, loop after loop.
std::vector<std::vector<Pt>> polygon(int type, const float* dv) {
  double D[7] = {0};
  const int n = BLGetSectionNumDims(BLGetSectionTypeName(type));
  for (int i = 0; i < n && i < 6; ++i) D[i + 1] = dv[i];
  const double D1 = D[1], D2 = D[2], D3 = D[3], D4 = D[4], D5 = D[5], D6 = D[6];
  auto rect = [](double x0, double y0, double x1, double y1) {
    return std::vector<Pt>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  };
  switch (type) {
    case L:
      return {{{0, 0}, {D1, 0}, {D1, D3}, {D4, D3}, {D4, D2}, {0, D2}, {0, 0}}};
    case I: {
      // b and w are the right and left faces of the web and c is the right end of the top flange,
      // all centred on the bottom flange of width D2. A top flange wider than the bottom one
      // therefore starts at negative x.
      const double b = (D2 + D4) / 2, c = (D2 + D3) / 2, w = (D2 - D4) / 2;
      return {{{0, 0},
               {D2, 0},
               {D2, D5},
               {b, D5},
               {b, D1 - D6},
               {c, D1 - D6},
               {c, D1},
               {c - D3, D1},
               {c - D3, D1 - D6},
               {w, D1 - D6},
               {w, D5},
               {0, D5},
               {0, 0}}};
    }
    case CHAN:
      return {{{0, 0}, {D1, 0}, {D1, D4}, {D3, D4}, {D3, D2 - D4}, {D1, D2 - D4}, {D1, D2}, {0, D2}, {0, 0}}};
    case T: {
      // The origin is the foot of the stem, so v, the flange's left end, is negative whenever the
      // flange is wider than the stem. D1 = 6 and D4 = 2 give u = 4 and v = -2.
      const double u = (D1 + D4) / 2, v = -(D1 - D4) / 2;
      return {{{0, 0}, {D4, 0}, {D4, D2 - D3}, {u, D2 - D3}, {u, D2}, {v, D2}, {v, D2 - D3}, {0, D2 - D3}, {0, 0}}};
    }
    case BOX:
      return {rect(0, 0, D1, D2), rect(D4, D3, D1 - D4, D2 - D3)};
    case BAR:
      return {rect(0, 0, D1, D2)};
    case H: {
      // D2 is the width of both uprights together, so each gets half; D1 is the clear gap between
      // them.
      const double h = D2 / 2, p = (D3 - D4) / 2, q = (D3 + D4) / 2;
      return {{{0, 0},
               {h, 0},
               {h, p},
               {h + D1, p},
               {h + D1, 0},
               {D1 + D2, 0},
               {D1 + D2, D3},
               {h + D1, D3},
               {h + D1, q},
               {h, q},
               {h, D3},
               {0, D3},
               {0, 0}}};
    }
    case Z: {
      // D3 is the clear height between the flanges and D4 the overall height, so p is one flange's
      // thickness. The lower flange runs right of the web and the upper one left.
      const double p = (D4 - D3) / 2, q = (D4 + D3) / 2;
      return {{{0, 0}, {D1 + D2, 0}, {D1 + D2, p}, {D2, p}, {D2, D4}, {-D1, D4}, {-D1, q}, {0, q}, {0, 0}}};
    }
    case BOX1:
      // The hole starts at D6 from the left and D4 from the bottom, and stops D5 short of the
      // right and D3 short of the top.
      return {rect(0, 0, D1, D2), rect(D6, D4, D1 - D5, D2 - D3)};
    case CROSS: {
      const double p = (D3 - D4) / 2, q = (D3 + D4) / 2, r = D1 / 2;
      return {{{0, 0},
               {D2, 0},
               {D2, p},
               {r + D2, p},
               {r + D2, q},
               {D2, q},
               {D2, D3},
               {0, D3},
               {0, q},
               {-r, q},
               {-r, p},
               {0, p},
               {0, 0}}};
    }
    case HEXA:
      // The origin is the left end of the lower flat edge, which puts the left tip at -D1.
      return {{{0, 0}, {D2 - 2 * D1, 0}, {D2 - D1, D3 / 2}, {D2 - 2 * D1, D3}, {0, D3}, {-D1, D3 / 2}, {0, 0}}};
    case HAT:
      return {{{0, 0},
               {D2 + D4, 0},
               {D2 + D4, D1 - D2},
               {D3 + D4 - D2, D1 - D2},
               {D3 + D4 - D2, 0},
               {2 * D4 + D3, 0},
               {2 * D4 + D3, D2},
               {D3 + D4, D2},
               {D3 + D4, D1},
               {D4, D1},
               {D4, D2},
               {0, D2},
               {0, 0}}};
    case T1: {
      const double e = (D4 - D1) / 2;
      return {{{0, 0}, {D2, 0}, {D2, e}, {D2 + D3, e}, {D2 + D3, e + D1}, {D2, e + D1}, {D2, D4}, {0, D4}, {0, 0}}};
    }
    case I1: {
      // D3 is the clear height and D4 the overall one, so f is the thickness of a single flange
      // and r the overhang on each side of the web.
      const double f = (D4 - D3) / 2, r = D1 / 2;
      return {{{0, 0},
               {D1 + D2, 0},
               {D1 + D2, f},
               {r + D2, f},
               {r + D2, D4 - f},
               {D1 + D2, D4 - f},
               {D1 + D2, D4},
               {0, D4},
               {0, D4 - f},
               {r, D4 - f},
               {r, f},
               {0, f},
               {0, 0}}};
    }
    case CHAN1: {
      const double f = (D4 - D3) / 2;
      return {{{0, 0},
               {D1 + D2, 0},
               {D1 + D2, f},
               {D2, f},
               {D2, D4 - f},
               {D1 + D2, D4 - f},
               {D1 + D2, D4},
               {0, D4},
               {0, 0}}};
    }
    case CHAN2:
      return {{{0, 0}, {D4, 0}, {D4, D3}, {D4 - D1, D3}, {D4 - D1, D2}, {D1, D2}, {D1, D3}, {0, D3}, {0, 0}}};
    case T2: {
      const double u = (D1 + D4) / 2, v = (D1 - D4) / 2;
      return {{{0, 0}, {D1, 0}, {D1, D3}, {u, D3}, {u, D2}, {v, D2}, {v, D3}, {0, D3}, {0, 0}}};
    }
    default:
      return {};
  }
}

}  // namespace

// For circles the tolerance sets the angle each chord spans; for other types it has no effect. On
// failure neither output is written.
int BLGetSectionOutlinePointCount(const char* type, float tolerance, int* count, int* loops) {
  const int t = BLGetSectionTypeIndex(type);
  if (t < 0) return 1;
  if (t == ROD || t == TUBE) {
    float tol = std::fabs(tolerance);
    if (tol > 1.0f) tol = 1.0f;
    // A chord spanning this angle departs from a unit circle by tol / 5. A tolerance of 0.05 gives
    // about 16.2 degrees, hence g = 5 chords per quarter and 21 points per circle.
    const float step = static_cast<float>(2.0 * std::acos(1.0 - tol / 5.0) / kDegRad);
    int g;
    // The limits hold g between 4 and 18, and also keep a zero tolerance from reaching the
    // division by step. A circle thus has 17 to 73 points, the last one closing it.
    if (step < 5.0f)
      g = 18;
    else if (step > 22.5f)
      g = 4;
    else
      g = static_cast<int>(90.0f / step);
    *count = (t == ROD ? 1 : 2) * (4 * g + 1);
    *loops = t == ROD ? 1 : 2;
    return 0;
  }
  if (t == BOX || t == BOX1) {
    *count = 10;
    *loops = 2;
    return 0;
  }
  *count = static_cast<int>(polygon(t, std::vector<float>(6, 1.0f).data())[0].size());
  *loops = 1;
  return 0;
}

// Outline-defined types are recognised by prefix and sent to their stored counts before the type
// table is consulted. Any other type takes the standard route, where an unlisted name gives 1.
int BLGetSectionOutlinePointCountById(int sectionId, float tolerance, int* count, int* loops) {
  char type[BL_SECT_NAME_BYTES] = {}, name[BL_SECT_NAME_BYTES] = {};
  int values = 0, size = 0;
  if (int st = DbGetBeamSection(sectionId, type, name, &values, &size)) return st;
  if (std::strncmp(type, "ARBITRARY", 9) == 0 || std::strncmp(type, "CENTERLINE", 10) == 0)
    return BLGetArbitrarySectionCounts(sectionId, count, loops);
  return BLGetSectionOutlinePointCount(type, tolerance, count, loops);
}

// count and loops should be the pair reported by BLGetSectionOutlinePointCount for this type.
// Polygons are written in full whatever count says, and a tube gets two circles of count / loops
// points each, so a smaller points array would be overrun.
int BLGetSectionOutline(const char* type, const float* dims, int count, int loops, float* points, int* loopCounts) {
  const int t = BLGetSectionTypeIndex(type);
  if (count < 2 || loops < 1 || t < 0) return 1;
  if (t == ROD || t == TUBE) {
    const int m = t == ROD ? count : count / loops;
    const int circles = t == ROD ? 1 : 2;
    // At least two points are needed because m - 1 divides the full turn.
    if (m < 2) return 1;
    for (int c = 0; c < circles; ++c) {
      // A tube's first dimension is the outer radius and its second the inner, so the outer circle
      // comes first.
      const double r = dims[c];
      for (int i = 0; i < m; ++i) {
        // Dividing by m - 1 makes the last point fall on the first. With m = 21 the step is 18
        // degrees, starting at the top and going clockwise.
        const double a = i * 360.0 / (m - 1) * kDegRad;
        points[2 * (c * m + i)] = static_cast<float>(r * std::sin(a));
        points[2 * (c * m + i) + 1] = static_cast<float>(r * std::cos(a));
      }
      loopCounts[c] = m;
    }
    return 0;
  }
  const std::vector<std::vector<Pt>> shape = polygon(t, dims);
  int k = 0;
  for (const std::vector<Pt>& loop : shape)
    for (const Pt& p : loop) {
      points[2 * k] = static_cast<float>(p.x);
      points[2 * k + 1] = static_cast<float>(p.y);
      ++k;
    }
  if (shape.size() == 2) {
    loopCounts[0] = loopCounts[1] = count / loops;
  } else {
    loopCounts[0] = count;
  }
  return 0;
}

// Adds up only the outer boundary, so holes in TUBE, BOX and BOX1 do not count.
int BLCalcSectionPerimeter(const char* type, const float* d, float* perimeter) {
  const int t = BLGetSectionTypeIndex(type);
  if (t < 0) return 1;
  const double D1 = d[0];
  const int n = BLGetSectionNumDims(type);
  // Dimensions the type does not have are read as 0, which avoids reading past a short d array.
  const double D2 = n > 1 ? d[1] : 0, D3 = n > 2 ? d[2] : 0, D4 = n > 3 ? d[3] : 0;
  double p = 0;
  switch (t) {
    case ROD:
    case TUBE:
      p = 2 * kOutlinePi * D1;
      break;
    case L:
    case T:
    case BOX:
    case BAR:
    case BOX1:
    case T2:
      // For these shapes the outer edges add up to the perimeter of the bounding rectangle,
      // because the steps of L, T and T2 remove as much edge as they add.
      p = 2 * (D1 + D2);
      break;
    case I:
      p = 2 * (D1 + D2 + D3 - D4);
      break;
    case CHAN:
      p = 2 * (2 * D1 + D2 - D3);
      break;
    case H:
      p = 2 * (D1 + D2 + 2 * D3 - D4);
      break;
    case Z:
      p = 4 * D1 + 2 * D2 + 2 * D4;
      break;
    case CROSS:
    case T1:
      p = 2 * (D1 + D2 + D3);
      break;
    case HEXA:
      p = 4 * std::sqrt(D1 * D1 + D3 * D3 / 4) + 2 * (D2 - 2 * D1);
      break;
    case HAT:
      // Follows both faces of the hat. With D1 = 4, D2 = 1, D3 = 4, D4 = 2 it gives 2 * (8 - 1 + 4
      // + 4) = 30.
      p = 2 * (2 * D1 - D2 + D3 + 2 * D4);
      break;
    case I1:
    case CHAN1:
      p = 2 * (2 * D1 + D2 + D4);
      break;
    case CHAN2:
      p = 2 * (D4 + 2 * D3 - D2);
      break;
    default:
      return 1;
  }
  *perimeter = static_cast<float>(p);
  return 0;
}

// Centroids come from first moments of rectangles divided by the AREA word of props, or directly
// from symmetry. The record must therefore belong to the same dimensions, or the unsymmetric types
// are misplaced.
int BLGetCenters(int kind, const char* type, const float* d, const float* props, float centroid[2],
                 float reference[2]) {
  const int t = BLGetSectionTypeIndex(type);
  if (t < 0 || (kind != 1 && kind != 2)) return 1;
  const Words& w = kind == 1 ? kUniform : kTapered;
  const double A = props[w.area];
  if (A < kTiny) return 1;
  double D[7] = {0};
  const int n = BLGetSectionNumDims(type);
  for (int i = 0; i < n && i < 6; ++i) D[i + 1] = d[i];
  const double D1 = D[1], D2 = D[2], D3 = D[3], D4 = D[4], D5 = D[5], D6 = D[6];
  double cx = 0, cy = 0;
  switch (t) {
    case ROD:
    case TUBE:
      break;
    case L:
      // The lower leg is D1 by D3 and the upright adds only its height above it. D1 = 4, D2 = 5,
      // D3 = 1, D4 = 1 with an area of 8 gives cx = 1.25 and cy = 1.75.
      cx = (D1 * D1 / 2 * D3 + D4 * D4 / 2 * (D2 - D3)) / A;
      cy = (D3 * D3 / 2 * (D1 - D4) + D4 * D2 * D2 / 2) / A;
      break;
    case I:
      cx = D2 / 2;
      cy = (D5 * D5 / 2 * (D2 - D4) + D1 * D1 / 2 * D4 + D6 * (D1 - D6 / 2) * (D3 - D4)) / A;
      break;
    case CHAN:
      cx = (2 * D1 * D1 / 2 * D4 + D3 * D3 / 2 * (D2 - 2 * D4)) / A;
      cy = D2 / 2;
      break;
    case T:
      cx = D4 / 2;
      cy = (D3 * (D2 - D3 / 2) * (D1 - D4) + D4 * D2 * D2 / 2) / A;
      break;
    case BOX:
    case BAR:
      cx = D1 / 2;
      cy = D2 / 2;
      break;
    case H:
      cx = (D1 + D2) / 2;
      cy = D3 / 2;
      break;
    case Z:
      cx = D2 / 2;
      cy = D4 / 2;
      break;
    case BOX1:
      cx = ((D6 + D1 - D5) / 2 * (D1 - D5 - D6) * (D3 + D4) + D6 * D2 * D6 / 2 + D5 * D2 * (D1 - D5 / 2)) / A;
      cy = (D4 * D1 * D4 / 2 + D3 * D1 * (D2 - D3 / 2) + (D4 + D2 - D3) / 2 * (D2 - D3 - D4) * (D5 + D6)) / A;
      break;
    case CROSS:
      cx = D2 / 2;
      cy = D3 / 2;
      break;
    case HEXA:
      cx = (D2 - 2 * D1) / 2;
      cy = D3 / 2;
      break;
    case HAT:
      cx = D4 + D3 / 2;
      // Both flanges are combined in the first term: two areas of D2 * D4 at height D2 / 2 come to
      // D2 * D4 * D2.
      cy = (D2 * D4 * D2 + D2 * D1 * D1 + D2 * (D1 - D2 / 2) * (D3 - 2 * D2)) / A;
      break;
    case T1:
      cx = (D4 * D2 * D2 / 2 + D3 * D1 * (D2 + D3 / 2)) / A;
      cy = D4 / 2;
      break;
    case I1:
      cx = (D1 + D2) / 2;
      cy = D4 / 2;
      break;
    case CHAN1:
      cx = (D4 * D2 * D2 / 2 + D1 * (D2 + D1 / 2) * (D4 - D3)) / A;
      cy = D4 / 2;
      break;
    case CHAN2:
      cx = D4 / 2;
      cy = (D4 * D2 * D2 / 2 + 2 * D1 * (D2 + (D3 - D2) / 2) * (D3 - D2)) / A;
      break;
    case T2:
      cx = D1 / 2;
      cy = (D3 * D3 / 2 * (D1 - D4) + D4 * D2 * D2 / 2) / A;
      break;
    default:
      return 1;
  }
  centroid[0] = static_cast<float>(cx);
  centroid[1] = static_cast<float>(cy);
  reference[0] = centroid[0];
  reference[1] = centroid[1];
  if (kind == 2) {
    // NZA shifts x and NYA shifts y, since the section's z axis runs across and its y axis up.
    reference[0] = static_cast<float>(cx - props[w.nza]);
    reference[1] = static_cast<float>(cy - props[w.nya]);
  }
  return 0;
}

// Half the arctangent of I12 over half the inertia difference, with the sign of I2 - I1 kept so
// the quadrant is right. I1 = 1, I2 = 3, I12 = 1 gives 22.5 degrees; I1 = 3, I2 = 1, I12 = 0 gives
// 90.
int BLGetAlpha(int kind, const float* props, float* angle) {
  if (kind != 1 && kind != 2) return 1;
  const Words& w = kind == 1 ? kUniform : kTapered;
  const double c = props[w.i1], d = props[w.i2], y = props[w.i12];
  if (c < kTiny) return 2;
  // Equal inertias leave the direction to the sign of I12 alone.
  if (std::fabs(c - d) / c < kTiny) {
    *angle = y < -kTiny ? -45.0f : y > kTiny ? 45.0f : 0.0f;
    return 0;
  }
  *angle = static_cast<float>(0.5 * std::atan2(y, (d - c) / 2) / kDegRad);
  return 0;
}

// The ends are offsets from centre, not absolute positions, and the second axis is the first
// turned by 90 degrees. A farthest point at 10 with angle 0 gives (11, 0) and (0, 11); with no
// points both ends are zero.
int BLComputePrincAxesPoints(float angle, int count, const float* points, const float centre[2], float first[2],
                             float second[2]) {
  double r = 0;
  for (int i = 0; i < count; ++i)
    r = std::max(r, static_cast<double>(std::hypot(points[2 * i] - centre[0], points[2 * i + 1] - centre[1])));
  const double length = 1.1 * r, a = angle * kDegRad;
  first[0] = static_cast<float>(length * std::cos(a));
  first[1] = static_cast<float>(length * std::sin(a));
  second[0] = static_cast<float>(-length * std::sin(a));
  second[1] = static_cast<float>(length * std::cos(a));
  return 0;
}
