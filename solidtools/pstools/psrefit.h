// The surface refit: a surface blob replaced by a bicubic Hermite surface
// (form 1003 kind 5), or by its B-spline of order 4 x 4, fitted through a
// grid of points and tangents sampled from the surface; and a quick
// estimate of a surface's area.
#pragma once

#include <cstdint>
#include <vector>

// Modes of SurfaceRefit.
constexpr int PS_REFIT_MESSAGES = 0;
constexpr int PS_REFIT_RELEASE = 1;
constexpr int PS_REFIT_QUIET = 2;

// Statuses of SurfaceRefit beside 0 and the forms 1030 and 1031.
constexpr int PS_REFIT_NOTHING_TO_DO = -1;
constexpr int PS_REFIT_CONVERSION = 1;
constexpr int PS_REFIT_U_LIST = 2;
constexpr int PS_REFIT_V_LIST = 3;
constexpr int PS_REFIT_TOO_MANY_POINTS = 4;
constexpr int PS_REFIT_EVALUATION = 5;
constexpr int PS_REFIT_GRID_FIT = 6;
constexpr int PS_REFIT_BSPLINE_CONVERSION = 7;
constexpr int PS_REFIT_NOT_DOUBLE = 8;
constexpr int PS_REFIT_BSPLINE_BUILD = 9;
constexpr int PS_REFIT_RETRIM = 10;

// Refits the surface blob within the tolerance (at least 1e-5): a bicubic,
// or with nurbs non-zero a non-rational B-spline of order 4 x 4 (form 1001).
// Trimmed surfaces (1002) are refitted through their parent and trimmed
// again; a face held by the solid modeller (1010) is refitted over its
// parameter box. On 0 *result holds the new blob (word 1 its length),
// valid until the next call, which first releases it through the pointer
// it is given; mode 1 does only that. Mode 0 posts the failure messages,
// mode 2 posts none. entityId names the surface in the too-many-points
// message. Statuses: the constants above; the form for a composite (1030)
// or reference (1031) surface.
int SurfaceRefit(int mode, const int32_t* blob, int entityId, int nurbs, double tolerance, int32_t** result);

// SurfaceRefit without messages into *copy (its word 1 words), the
// refit's own result released: 0 or SurfaceRefit's status.
int PsSurfaceRefitCopy(const int32_t* blob, float tolerance, std::vector<int32_t>* copy);

// Estimate of the area of a surface over its parameter square from the
// first derivatives at a grid of interior points; -1 for a blob whose form
// is outside 1001 .. 1050 or that cannot be evaluated.
double SgmSurfaceAreaEstimate(const int32_t* blob);
double SgmSurfaceAreaEstimateShim(const int32_t* blob);
