// Orientation triads along curves and the mapping of points onto a geometric
// entity's parametric space. By-reference convention: every argument by
// address; points are interleaved (x, y, z), triads nine reals an item
// (unit x, y and z axes one after the other).
#pragma once

constexpr int FLD_STS_NO_ORIENTATION = 29002030;  // passed on from the property layer
constexpr int FLD_STS_CURVE_ORIENTATION = 30001428;
// First coordinate of a point that has no parametric coordinates.
constexpr float FLD_PARAM_UNMAPPED = -12345.6f;

// Triad from axis x and orientation vector v: x cleaned and normalised,
// z = x cross v, y = z cross x, each cleaned and normalised (relative
// tolerance 1e-6). False, triad partly written, for a zero x or a v
// parallel to x.
bool FldTriadFromAxis(const float x[3], const float v[3], float triad[9]);

// Orientation vectors (three reals a point) at n points from the orientation
// definition of property region regionId (word 6, else 4101) as
// FLD_CURVE_ORIENTATION takes them; *kind the definition's kind, *defined 0
// for a kind that gives no vectors (nothing written). 29002030 when the
// region has neither word, else 0 or the status of a failed read.
int FldRegionOrientVectors(int regionId, int n, const float* points, float* vectors, int* kind, int* defined);

// *divisions + 2 points of curve *curveId and a triad at each: the x axes are
// the unit tangents, the orientation is the definition of the property region
// assigned to the curve (word 6, else 4101): a vector (kind 2) or frame x
// axis (kind 9), the direction to a node (kind 8), or a vector field
// evaluated at the points (kind -2, null components 0). *pointCount: the
// points written; 0 for a definition of another kind (status 0). points and
// triads hold 3 and 9 reals for each of *divisions + 2 points. 29002030 when
// the curve has no region or the region no definition; 30001428 for any
// other failure, a vector parallel to the tangent included.
int FLD_CURVE_ORIENTATION(const int* curveId, const int* divisions, int* pointCount, float* points, float* triads);

// Points (*count triples) on entity *entityId of *entityType (2 curve, 3
// surface, 4 solid) replaced by their parametric coordinates (u, -1, -1 on a
// curve, u, v, -1 on a surface, u, v, w in a solid). A point that cannot be
// mapped, and with *option 3 a point farther than the geometry tolerance
// from the entity, gets FLD_PARAM_UNMAPPED as its first coordinate; another
// entity type gives 38000003.
// On a non-zero status (a curve that cannot be read included) every point is
// marked.
int FLD_POINTS_TO_PARAMETRIC(const int* entityId, const int* entityType, const int* option, const int* count,
                             float* points);
