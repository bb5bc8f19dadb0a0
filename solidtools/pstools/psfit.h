// Fit conversion of a CAD face (form 1010) into a trimmed surface (form
// 1002): every loop of the face is sampled edge by edge through the kernel,
// each edge fitted with a piecewise cubic curve in space and the edge curves
// of a loop chained into one curve; the loop curves are then carried into
// the parameter square of the face's untrimmed surface and the trimmed
// surface is built on them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "solidtools/pstools/psexact.h"
#include "utilities/memory/membase.h"

// Statuses of the loop fitter.
constexpr int PS_FIT_NOT_CAD_FACE = 21011004;
constexpr int PS_FIT_NO_TAG = 1;
constexpr int PS_FIT_NO_LOOP = 38000636;
constexpr int PS_FIT_NO_MEMORY = 16000501;
constexpr int PS_FIT_KERNEL_LIST = 21011005;
constexpr int PS_FIT_NO_POINTS = 21010026;
constexpr int PS_FIT_EDGE_FIT = 38000402;

// Statuses of the conversion.
constexpr int PS_FITCONV_NO_TAG = 1;
constexpr int PS_FITCONV_NO_DB_LOOP = 2;
constexpr int PS_FITCONV_LOOPS = 3;
constexpr int PS_FITCONV_NO_SURFACE = 4;
constexpr int PS_FITCONV_MAPPING = 5;
constexpr int PS_FITCONV_NO_EVALUATOR = 6;

// The mean length of the rows of a curve's (101 to 121) or surface's (1001
// to 1050) 3x3 placement (words 6-8, 10-12, 14-16), whatever its placement
// flag; 1 for other blobs.
double SgmBlobMatrixScale(const int32_t* blob);

// One curve blob a loop of the face, the outer loop first: the loop's edges
// sampled within the chordal tolerance (the geometry tolerance over the
// blob's matrix scale), mapped by the blob's placement when it has one,
// each fitted within the geometry tolerance, edges whose fitted curve is
// shorter than the tolerance left out, and the kept curves of a loop joined
// into a composite curve (form 105) when there are two or more. The loop
// list is emptied first. 0, or one of the PS_FIT_ statuses above (a
// database status when the face's entity or loops cannot be read).
int PSFace2TrimSfFitLoops(const int32_t* face, std::vector<std::vector<int32_t>>* loops);

// The space curves of the loops (outer loop first) carried into the
// parameter square of the surface: each member of a loop curve (each edge)
// becomes cubic Hermite segments between points projected onto the surface
// (genSrf: its property record, 0 for none), with the tangents carried
// through the surface's derivatives, refined until the segments' midpoints
// lie within the tolerance of the curve, joined end to start across closed
// seams. A member running along a line of a closed direction whose image
// would fall on the line of an earlier such member of its loop (the two
// sides of a seam edge met across a collapsed edge) goes one whole period to
// the side on which the face lies, so that the loop encloses the face: the
// side is where the face's outward normal crossed with the member's
// direction points (the loops run anticlockwise about that normal); the
// normal comes from faceNormal (point in, unit normal out, false when it
// cannot be had), else from the surface's derivatives. The trimming box is
// the box of the segments, which stay in the surface's parameters, loops
// carried round a closed direction starting in its first period. 0; 1 for
// no loop or a member that cannot be evaluated; 2 when a point cannot be
// projected.
int SgmLoopCurvesToUv(const std::vector<std::vector<int32_t>>& loops, const int32_t* surface, MemWordIndex genSrf,
                      double tolerance, PsFaceBoundary* boundary,
                      const std::function<bool(const double*, double*)>& faceNormal = {});

// The fit conversion: the result blob in a new block (MEM_ALLOC,
// application 15) that the caller frees; *out null on failure. 0 or one of
// the PS_FITCONV_ statuses. The mode is not used.
int PSFace2TrimSfFit(int mode, const int32_t* face, int32_t** out);
// PSFace2TrimSfFit with its result: 0 when it converted, else 1.
int PSFace2TrimSfTryFit(int mode, const int32_t* face, int32_t** out);
