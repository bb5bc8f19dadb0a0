// Orientation triads along curves and the mapping of points onto a geometric
// entity's parametric space. By-reference convention: every argument by
// address; points are interleaved (x, y, z), triads nine reals an item
// (unit x, y and z axes one after the other).
#pragma once

constexpr int FLD_STS_NO_ORIENTATION = 29002030;  // passed on from the property layer
constexpr int FLD_STS_CURVE_ORIENTATION = 30001428;
constexpr int FLD_STS_ELEM_AXES = 30001431;
// First coordinate of a point that has no parametric coordinates.
constexpr float FLD_PARAM_UNMAPPED = -12345.6f;

// Triad from axis x and orientation vector v: x cleaned and normalised,
// z = x cross v, y = z cross x, each cleaned and normalised (relative
// tolerance 1e-6). False, triad partly written, for a zero x or a v
// parallel to x.
bool FldTriadFromAxis(const float x[3], const float v[3], float triad[9]);

// Triad of a shell item from its in-plane vectors x and y and the
// classification of the element's orientation coefficients: with a non-zero
// code, z = x cross y (cleaned), x replaced by y for mode 2 and reversed for
// sign -1, then y = z cross x (cleaned); with code 0, z = x cross y and
// y = z cross x, each cleaned. x is used as given. False for parallel or
// zero vectors.
bool FldShellTriad(const float x[3], const float y[3], int code, int mode, int sign, float triad[9]);

// Triads at *NPTS parametric points UVW(3, *NPTS) of element *ELEMID of
// topology *ETOP whose node k lies at XYZ(:, NODEIDX(k)) (the element data of
// EP_GET_ELEM_VECS). Bars: a coordinate frame of the element's orientation
// definition (type 9 under word 4127 or 4174) that is cylindrical or
// spherical gives its own unit directions at the first point (radial,
// tangential, axial; or radial, polar, azimuthal) for every point; any other
// definition (word 6, 4101, 4127 or 4174, the first that exists) gives an
// orientation vector at each point, and the triad is built from the bar's
// tangent and that vector. Shells: the two parametric derivatives go through
// FldShellTriad with code 0 (the coefficients are not classified). Other
// dimensions: the status of the element's evaluation, no triads. 29002030
// when the bar has no usable definition; 30001431 for any other failure.
int FLD_ELEM_AXES_FOR_LOADS(const int* ELEMID, const int* ETOP, const int* NODEIDX, const float* XYZ, const int* NPTS,
                            const float* UVW, float* TRIADS);
// The same triads for plots, and the points' positions POS(3, *NPTS): *MODE 1
// writes the triads as FLD_ELEM_AXES_FOR_LOADS does, then the positions;
// any other mode writes the positions only. Statuses as there.
int FLD_ELEM_AXES_FOR_PLOTS(const int* MODE, const int* ELEMID, const int* ETOP, const int* NODEIDX, const float* XYZ,
                            const int* NPTS, const float* UVW, float* TRIADS, float* POS);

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
