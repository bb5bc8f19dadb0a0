// The grid of the face refit: a Hermite bicubic spline surface through NU x
// NV points sampled on a face, with a tangent at each end of every grid
// segment in both directions, a twist at each corner of every patch and the
// grid's parameters. The refit driver fills the process-wide grid and calls
// the routines below in its fixed order; nothing here is reentrant.
//
// Grid point (i, j), 1 <= i <= NU, 1 <= j <= NV, has the number
// (j - 1) NU + i. Vector arrays are three planes of floats (x, y, z) a
// stride apart (the stride is the array's vector count):
// - u-tangents: for row j and segment i (1 <= i < NU), the start tangent at
//   2 (j - 1)(NU - 1) + 2 (i - 1) and the end tangent just after it;
// - v-tangents: for column i and segment j, the start tangent at
//   2 (i - 1)(NV - 1) + 2 (j - 1) and the end tangent just after it;
// - twists: for patch row j (1 <= j < NV) from 4 (j - 1)(NU - 1): the
//   lower-left and lower-right corners of patch i at 2 (i - 1) and
//   2 (i - 1) + 1, then the upper-left and upper-right ones 2 (NU - 1)
//   further on.
// Indexes above are 0-based positions in the arrays.
#pragma once

#include <array>
#include <vector>

namespace facerefit {

// Words of a point's work record: 0-2 the u-derivative estimate of the twist
// step, 3-5 its v-derivative estimate, 6 and 7 the magnitudes of the
// u-tangents before and after the point, 8 and 9 those of the v-tangents.
constexpr int REFIT_WORK_WORDS = 10;
constexpr int REFIT_WORK_MAG_U = 6;
constexpr int REFIT_WORK_MAG_V = 8;

struct FaceRefitGrid {
  int nu = 0;
  int nv = 0;
  std::vector<double> points;  // 3 per point, in point-number order
  std::vector<float> uTan;     // 3 planes of 2 (NU - 1) NV vectors
  std::vector<float> vTan;     // 3 planes of 2 (NV - 1) NU vectors
  std::vector<float> twist;    // 3 planes of 4 (NU - 1)(NV - 1) vectors
  std::vector<float> work;     // REFIT_WORK_WORDS per point
  // Given-tangent flags, per point and direction the flags of the tangent
  // before and after the point: 0 free, 1 given by the face, 2 confined to
  // the plane whose normal is the given vector. Index 2 (p - 1) + 0 before,
  // + 1 after.
  std::vector<int> givenU;
  std::vector<int> givenV;
  // Given vectors (3 doubles per point) of the u and v directions.
  std::vector<double> givenVecU;
  std::vector<double> givenVecV;
  // Twist flags f1, f2 per point (index 2 (p - 1) and 2 (p - 1) + 1).
  std::vector<int> twistFlags;
  // Grid parameters, NU in u and NV in v.
  std::vector<double> uParams;
  std::vector<double> vParams;
};

// The process-wide grid.
FaceRefitGrid& FaceRefitGridState();

// Sizes every array of the process-wide grid for nu x nv points (at least 2
// each) and clears them; the points are left for the driver to fill.
void FaceRefitGridReset(int nu, int nv);

// Vector k of a three-plane array (k 0-based).
std::array<float, 3> RefitGridVec(const std::vector<float>& planes, int k);
void RefitGridSetVec(std::vector<float>& planes, int k, const double* v);

// Positions (0-based) of a point's u-tangent, v-tangent and twist, as set by
// GRID_DERIV_INDEX.
struct GridDerivPositions {
  int uTan = 0;
  int vTan = 0;
  int twist = 0;
};
// The positions of the last GRID_DERIV_INDEX call.
const GridDerivPositions& GridDerivIndexState();

// A point's tangent along u is the start tangent of the segment beginning
// there (the end tangent of the last segment at the row's last point); its
// twist is the lower-left corner of the patch beginning there, falling back
// to the lower-right, upper-left or upper-right corner on the last column,
// last row or both. Keeps the positions process-wide and returns them.
GridDerivPositions GRID_DERIV_INDEX(int pointNumber);

// Hermite segments (12 doubles each: x, y and z records of value at 0,
// value at 1, derivative at 0, derivative at 1) of one grid line: direction
// 1 row `line` along u, direction 2 column `line` along v.
void GRID_LINE_SEGMENTS(int direction, int line, double* segments, int* count);

// Arc length of one Hermite segment: the chord of a straight one, else the
// 9-point Gauss-Legendre rule.
void HERMITE_SEGMENT_LENGTH_DBL(const double* segment, double* length);

// Grid parameters of one direction (NU values for 1, NV for 2): cumulative
// segment lengths summed over all lines, scaled to run from 0 to exactly 1.
void GRID_PARAMETERS(int direction, double* values);

// Unit tangents and magnitudes along one grid line. tangents receives five
// doubles per point: the unit tangent, the magnitude of the tangent before
// the point and that after it (0 where there is no such segment). The
// magnitudes also go into the points' work records where the face does not
// fix that tangent.
void REFIT_LINE_TANGENTS(int direction, int line, double* tangents);

// Unit tangents of a polyline of n points (3 doubles each). flags: 0 free,
// 1 given (the given vector), 2 confined to the plane whose normal is the
// given vector. Flag-1 tangents may be reversed to follow the polyline.
void POLYLINE_TANGENTS_DBL(int n, const int* flags, const double* points, const double* given, double* tangents);

// Tangent magnitudes of the segment P0 -> P1 with unit end tangents.
void HERMITE_MAGNITUDES_DBL(const double* p0, const double* t0, const double* p1, const double* t1, double* m0,
                            double* m1);

// The Hermite segment with those end directions (unit when flag is non-zero,
// normalised here otherwise) and the magnitudes of HERMITE_MAGNITUDES_DBL.
void HERMITE_SEGMENT_FROM_ENDS_DBL(int flag, const double* p0, const double* t0, const double* p1, const double* t1,
                                   double* segment);

// Balances the cross tangents on both sides of interior line `line`
// (direction 1 a row: the v-tangents ending at it and starting from it;
// direction 2 a column: the u-tangents). A ratio of 0 is computed first and
// returned.
void GRID_LINE_RATIO(int direction, int line, double* ratio);

// Copies the twists of the patches after interior line `line` (above the
// row for direction 1, right of the column for 2), times ratio, into the
// corresponding corners of the patches before it.
void GRID_SCALE_TWISTS(int direction, int line, double ratio);

// Twist estimates at all grid points from the two mixed derivatives,
// chosen by the points' twist flags.
void GRID_TWISTS();

// Twists of the lines of a grid with two points in one direction: a line
// whose end tangents along it are parallel to its chord takes the
// difference of the cross tangents at its ends.
void GRID_TWO_POINT_TWISTS();

// The parallel-tangent test of one line (mode other than 2: mode becomes 0
// when the cross tangents are parallel within a sine of 1e-4) and, in mode
// 2, the reduction of the line's twists to their components along the cross
// tangents, copied to the neighbouring patch corners.
void GRID_LINE_PARALLEL_TWISTS(int direction, int line, int* mode);

}  // namespace facerefit
