// Bicubic Hermite surfaces through grids of points (surface form 1003 of
// kind 5) and their B-spline form.
//
// Blob (word numbers from 0, H = 28 the header length): the surface header,
// word H - 1 the kind 5, words H and H + 1 the grid counts nu and nv, the
// u- and v-parameters of the grid lines (32-bit reals), 100 zero words; the
// grid points (doubles, u fastest) at byte offset 8 (D - 3 + 3 j + c),
// D = (nu + nv + H + 103) / 2; then from word 2 (D + 3 nu nv) three planes
// (x, y, z) of S = 2 (nu - 1) nv + 2 (nv - 1) nu + 4 (nu - 1)(nv - 1)
// 32-bit reals: the start and end tangents of every u-span row by row, of
// every v-span column by column, and per patch row the twists of the lower
// corners then of the upper corners of its patches. Length 2 (D + 3 nu nv)
// + 3 S words. Patches are parameterised over the unit square each.
//
// One grid work block is shared by the fit and its kernels: nothing here is
// reentrant.
#pragma once

#include <cstdint>

constexpr int PS_GRID_MAX_LINES = 5001;
constexpr int PS_GRID_MAX_PATCHES = 5000;

// Tangent flags of a grid point, per direction.
constexpr int16_t PS_GRID_FREE = 0;
constexpr int16_t PS_GRID_GIVEN = 1;
constexpr int16_t PS_GRID_BOTH = 2;

// Words of the blob of an nu x nv grid.
long long SgmGridSurfaceWords(int nu, int nv);

// Fits the bicubic surface through nu x nv points (3 doubles each, u
// fastest) into blob (SgmGridSurfaceWords words). With constraints on, the
// flags (two per point: u, v) choose the tangent directions given in
// tangents (six doubles per point: the u direction, then the v direction);
// a flag 2 uses that direction for both and clears the caller's other flag.
// Returns 0, or 1 when nu or nv lies outside 2 .. 5001 or (nu - 1)(nv - 1)
// exceeds 5000 (nothing written).
int SgmGridSurfaceFit(int constraintsOn, int frame, int nu, int nv, const double* points, int32_t* blob,
                      const double* tangents, int16_t* flags);

// The B-spline form (order 4 x 4, non-rational, the double-precision
// B-spline blob of geom/eval/numerics/dblspline.h) of a kind-5 bicubic
// blob into out (at least SgmBicubicBSplineWords words). Returns 0; 2 when
// the blob is not form 1003; 1 when its kind is not 5; 3 when a patch cannot
// be read or the B-spline cannot be built.
int SgmBicubicToBSpline(int frame, const int32_t* bicubic, int32_t* out);
// Words the B-spline form of a kind-5 blob needs (0 for another blob).
long long SgmBicubicBSplineWords(const int32_t* bicubic);

// Kernels over the grid work block of the fit running now (directions 1 u,
// 2 v; lines numbered from 1: rows for u, columns for v).
// Parameters of the grid lines of a direction in [0, 1]: the normalised
// chord lengths averaged over the lines across.
void SgmGridLineParams(int direction, double* values);
// Unit tangent of every point of one line (3 doubles a point): the given
// direction, else that of the parabola through the point and its neighbours
// at chord-length parameters (the chord with two points); sets each point's
// factor for the direction: 1, or 0 on a line whose points all coincide.
// The fit stores for every span these directions at its ends with the
// lengths of the cubic Hermite span between them
// (HermiteSegmentFromEndsDbl), times the factors.
void SgmGridLineTangents(int direction, int line, double* tangents);
// flag 1: sets flag to 1 when a span of the line holds a tangent longer
// than three times its chord (a given direction nearly across the chord),
// else 0. flag 2: zeroes the stored tangents of the line's spans of zero
// chord.
void SgmGridLineTest(int direction, int line, int* flag);
// The factor that brings the longest tangent of every span of the line to
// at most three times the span's chord (1 when none is longer).
void SgmGridLineScale(int direction, int line, double* factor);
// Multiplies the stored span tangents of one line by the factor.
void SgmGridScaleLineTangents(int direction, int line, double factor);
// Twists of every patch corner: the mean of the derivatives of the cross
// tangents along the two sides through the corner, each taken from the
// parabola through the corner's tangent and its neighbours' on that grid
// line (one-sided at the ends), scaled to the patch's own parameters.
void SgmGridTwists();
// With only two lines in a direction: the twists at the two ends of every
// span across them are set to their mean.
void SgmGridTwoLineCorrect();
