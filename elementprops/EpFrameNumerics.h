// Element and geometry frame numerics: positions and derivative frames of an
// element's geometry at parametric points, orientation vectors in global
// components and small array helpers. By-reference convention: every
// argument by address, arrays passed by their element 1; points are
// interleaved (x, y, z), frames 3 x 3 per point, column after column.
#pragma once

#include "geom/math/mathblock.h"

constexpr int EP_STS_ELEM_PATCH = 30001431;
constexpr int EP_STS_GEOM_NO_MEMORY = 30001401;
constexpr int EP_STS_CURVE_EVAL = 30001428;
// First parametric coordinate of a point that could not be inverted.
constexpr float EP_GEO_PARAM_FAILED = -12345.6f;

// Orientation vector from a definition kind: KIND 9 (frame CID): VEC =
// (1, 0, 0) and OUT(:, i) its global components at XYZ(:, i); KIND 2 with
// CID <= 0: VEC normalised with TOL (1 for a zero vector); KIND 2 with CID > 0:
// OUT(:, i) = VEC turned from frame CID into global components at XYZ(:, i).
// DEFINED = 1 for kinds 2 and 9, PERPOINT = 1 when OUT was written. Any
// other kind: 0, nothing written.
int EP_GET_ORIENT_VECTOR(const int* N, const int* KIND, const int* CID, const float* XYZ, const float* TOL, float* VEC,
                         float* OUT, int* DEFINED, int* PERPOINT);

// Positions POS(3, NPTS) of element topology ETOP (node k at
// XYZ(:, NODEIDX(k))) at the parametric points UVW(3, NPTS); MODE 1 adds
// FRAMES(3, 3, NPTS): the derivatives along each parametric direction, for
// surfaces made usable at collapsed edges and normalised. A2 and A7 are not
// used. 0, or 30001431 when the element's patch cannot be built or a solid
// has no point with a usable frame.
int EP_GET_ELEM_VECS(const int* ETOP, const void* A2, const int* NODEIDX, const float* XYZ, const int* NPTS,
                     const float* UVW, const void* A7, const int* MODE, float* POS, float* FRAMES);

// Parametric coordinates of NPTS points PTS(3, NPTS) on the stored curve
// (KIND 2), surface (KIND 3) or solid (KIND 4) GEOID, written over the
// coordinates: (u, -1, -1) from the nearest point of the curve, (u, v, -1)
// from the nearest point of the surface within its trimming, (u, v, w) from
// the solid's inverse map. A point whose evaluation fails keeps its
// coordinates with -12345.6 as first value; with CHECK 3 a point farther
// than the geometry tolerance from the entity gets u = -12345.6. Statuses of
// the record reads and of the surface's property record (38000003 for
// another kind); 30001401 when no record buffer can be had.
int GEO_POINTS_TO_PARAMS(const int* GEOID, const int* KIND, const int* CHECK, const int* NPTS, float* PTS);
// NOUT = NSEG + 2 points and unit tangents of the curve at t = i / (NSEG + 1),
// i = 0..NSEG + 1; t goes into PARAMS(1, i + 1). 30001428 when the curve
// cannot be read, NSEG is negative, or an evaluation fails (NOUT = the
// samples written); 30001401 when no record buffer can be had.
int CURVE_SAMPLE_TANGENTS(const int* CURVEID, const int* NSEG, int* NOUT, float* PARAMS, float* POINTS,
                          float* TANGENTS);
