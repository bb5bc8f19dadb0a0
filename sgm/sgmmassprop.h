// Mass properties of curves, surfaces, solids and closed sets of faces by
// Gauss-Legendre integration over their parameter domains: lengths, areas
// and volumes (cached in the blob header: curve word 20, surface word 26,
// solid word 27), first moments and centroids, inertia tensors about the
// origin, and the centroids and inertia of the shells and solids swept by
// revolving a curve or a surface about a coordinate axis.
//
// By-reference routines (upper case): every argument by address. Results
// and sums are single precision. The inertia tensor is Ixx, Ixy, Ixz, Iyy,
// Iyz, Izz about the origin, times the density, products negated. n is the
// number of Gauss points per direction (2 to 10); nsub the number of equal
// sub-intervals of the parameter range per direction.
#pragma once

#include <cstdint>
#include <vector>

// Integrands. A curve integrand takes the sample (point, first derivative:
// 6 reals), a second point and the chord flag: with the flag set the sample
// holds the start point and the second point the end of a straight chord,
// integrated exactly. Surface and solid integrands take the sample (surface:
// point, normal, S_u, S_v; solid: point, P_u, P_v, P_w) and add nothing:
// they write their values, which the drivers weight and sum.
using SgmCurveIntegrand = void (*)(const float* sample, const float* second, const int* chord, float* values);
using SgmSampleIntegrand = void (*)(const float* sample, float* values);

// s; chord: the chord's length.
void CRV_INTEGRAND_LENGTH(const float* sample, const float* second, const int* chord, float* values);
// x s, y s, z s, s; chord: the midpoint times the length, and the length.
void CRV_INTEGRAND_CENTROID(const float* sample, const float* second, const int* chord, float* values);
// (xy, xz, yz, y^2 + z^2, x^2 + z^2, x^2 + y^2) s; chord: their exact
// integrals along the segment.
void CRV_INTEGRAND_INERTIA(const float* sample, const float* second, const int* chord, float* values);
// dA = |S_u x S_v|; moments x dA, y dA, z dA, dA; the six products dA.
void SRF_INTEGRAND_AREA(const float* sample, float* values);
void SRF_INTEGRAND_CENTROID(const float* sample, float* values);
void SRF_INTEGRAND_INERTIA(const float* sample, float* values);
// P . (S_u x S_v) / 3, signed.
void SRF_INTEGRAND_ENCLOSED_VOLUME(const float* sample, float* values);
// With c = S_u x S_v: x y c_y, x y c_x, x z c_x, x c_x, whose sums over a
// closed outward set are the first moments and the volume of the solid.
void SRF_INTEGRAND_ENCLOSED_MOMENTS(const float* sample, float* values);
// x y z c_z, x y z c_y, x y z c_x, x (y^2 + z^2) c_x, y (x^2 + z^2) c_y,
// z (x^2 + y^2) c_z: the six volume products of the enclosed solid.
void SRF_INTEGRAND_ENCLOSED_INERTIA(const float* sample, float* values);
// J = |P_u . (P_v x P_w)|; x J, y J, z J, J; the six products J.
void SOL_INTEGRAND_VOLUME(const float* sample, float* values);
void SOL_INTEGRAND_CENTROID(const float* sample, float* values);
void SOL_INTEGRAND_INERTIA(const float* sample, float* values);
// The revolved integrands of an axis pair (axes 1 x, 2 y, 3 z): centroid
// x_k |x_j| s and |x_j| s for k != j in 1..3; inertia R^3 s and
// (R^3 + 2 R x_k^2) s with R = |x_j| (j in 1..3, j != k) or the distance
// from axis k (j = 0); surfaces with dA for s. Null for any other pair.
SgmCurveIntegrand SgmCurveRevolvedCentroidIntegrand(int k, int j);
SgmSampleIntegrand SgmSurfaceRevolvedCentroidIntegrand(int k, int j);
SgmCurveIntegrand SgmCurveRevolvedInertiaIntegrand(int k, int j);
SgmSampleIntegrand SgmSurfaceRevolvedInertiaIntegrand(int k, int j);
// The same members by name: axis of revolution, then the radius coordinate
// (none: the distance from the axis).
void CRV_INTEGRAND_REV_CENTROID_ZY(const float* sample, const float* second, const int* chord, float* values);
void CRV_INTEGRAND_REV_CENTROID_ZX(const float* sample, const float* second, const int* chord, float* values);
void CRV_INTEGRAND_REV_CENTROID_YZ(const float* sample, const float* second, const int* chord, float* values);
void CRV_INTEGRAND_REV_CENTROID_YX(const float* sample, const float* second, const int* chord, float* values);
void CRV_INTEGRAND_REV_CENTROID_XZ(const float* sample, const float* second, const int* chord, float* values);
void CRV_INTEGRAND_REV_CENTROID_XY(const float* sample, const float* second, const int* chord, float* values);
void CRV_INTEGRAND_REV_INERTIA_Z(const float* sample, const float* second, const int* chord, float* values);
void CRV_INTEGRAND_REV_INERTIA_ZY(const float* sample, const float* second, const int* chord, float* values);
void CRV_INTEGRAND_REV_INERTIA_ZX(const float* sample, const float* second, const int* chord, float* values);
void CRV_INTEGRAND_REV_INERTIA_Y(const float* sample, const float* second, const int* chord, float* values);
void CRV_INTEGRAND_REV_INERTIA_YZ(const float* sample, const float* second, const int* chord, float* values);
void CRV_INTEGRAND_REV_INERTIA_YX(const float* sample, const float* second, const int* chord, float* values);
void CRV_INTEGRAND_REV_INERTIA_X(const float* sample, const float* second, const int* chord, float* values);
void CRV_INTEGRAND_REV_INERTIA_XZ(const float* sample, const float* second, const int* chord, float* values);
void CRV_INTEGRAND_REV_INERTIA_XY(const float* sample, const float* second, const int* chord, float* values);
void SRF_INTEGRAND_REV_CENTROID_ZY(const float* sample, float* values);
void SRF_INTEGRAND_REV_CENTROID_ZX(const float* sample, float* values);
void SRF_INTEGRAND_REV_CENTROID_YZ(const float* sample, float* values);
void SRF_INTEGRAND_REV_CENTROID_YX(const float* sample, float* values);
void SRF_INTEGRAND_REV_CENTROID_XZ(const float* sample, float* values);
void SRF_INTEGRAND_REV_CENTROID_XY(const float* sample, float* values);
void SRF_INTEGRAND_REV_INERTIA_Z(const float* sample, float* values);
void SRF_INTEGRAND_REV_INERTIA_ZY(const float* sample, float* values);
void SRF_INTEGRAND_REV_INERTIA_ZX(const float* sample, float* values);
void SRF_INTEGRAND_REV_INERTIA_Y(const float* sample, float* values);
void SRF_INTEGRAND_REV_INERTIA_YZ(const float* sample, float* values);
void SRF_INTEGRAND_REV_INERTIA_YX(const float* sample, float* values);
void SRF_INTEGRAND_REV_INERTIA_X(const float* sample, float* values);
void SRF_INTEGRAND_REV_INERTIA_XZ(const float* sample, float* values);
void SRF_INTEGRAND_REV_INERTIA_XY(const float* sample, float* values);

// Gauss drivers. The rule on [a, b] samples (a + b)/2 -+ (b - a)/2 x_i.
// The curve, surface and solid rules return 1 with the values untouched
// when a node does not evaluate (a failed status, or a point or first
// derivative that is not finite), else 0.
int INTEG_CURVE_SPANS(const int32_t* curve, SgmCurveIntegrand fn, const int* n, const int* nvals, const float* a,
                      const float* b, float* values);
void INTEG_ACCUMULATE(const float* start, const float* end, SgmCurveIntegrand fn, const int* nvals, float* sums);
// v the outer loop.
int INTEG_SURFACE_RECT(const int32_t* surface, SgmSampleIntegrand fn, const int* n, const float* u0, const float* u1,
                       const float* v0, const float* v1, const int* nvals, float* values);
// nsub^3 equal boxes of the unit cube (w outermost, then v, then u), each
// by INTEG_SOLID_CELL; status 0, or SGM_STS_SOLID_NOT_EVALUATED with the
// sums untouched when a box's rule fails.
void INTEG_SOLID_CELLS(const int32_t* solid, SgmSampleIntegrand fn, const int* n, const int* nsub, const int* nvals,
                       float* sums, int* status);
// One parameter box: w nodes outermost, then v, then u.
int INTEG_SOLID_CELL(const int32_t* solid, SgmSampleIntegrand fn, const int* n, const float* u0, const float* u1,
                     const float* v0, const float* v1, const float* w0, const float* w1, const int* nvals, float* sums);
// Field-weighted rules: every sample times the field's value at its point
// transformed by the 4 x 4 matrix (by columns). The curve rule ignores the
// field's status (its value then weighs the sample) and returns 1 with the
// sums untouched when a sample point does not evaluate, else 0; the surface
// rule returns 1 when a sample point does not evaluate (status 1, or a
// point or first derivative that is not finite) and the
// first failed field status otherwise (sums incomplete either way), else 0.
// The field entry is the one the field layer installs for line integrals.
int INTEG_CURVE_SPAN_FIELD(const int32_t* curve, SgmCurveIntegrand fn, const int* n, const int* nvals, const float* a,
                           const float* b, const int* field, const float* matrix, float* sums);
int INTEG_SURFACE_RECT_FIELD(const int32_t* surface, SgmSampleIntegrand fn, const int* n, const float* u0,
                             const float* u1, const float* v0, const float* v1, const int* nvals, const int* field,
                             const float* matrix, float* sums);
// Break-point words to reserve for a curve, by form: 2 for lines and
// polylines of one kind, the knot counts of splines, 20000 (10000 for a
// member of a chain) for curves without a bound, the members' sum for a
// chain (a member whose counts are negative adding none).
void CURVE_BREAK_CAPACITY(const int32_t* curve, int* count);
// -1 (result untouched) when the mass is not positive, else result(i) =
// moments(i) / mass for i = 1..n and 0.
int INTEG_DIVIDE_BY_MASS(const float* moments, const float* mass, const int* n, float* result);
// From the sums of xy, xz, yz, y^2 + z^2, x^2 + z^2, x^2 + y^2.
void INERTIA_TENSOR_SCALE(const float* sums, const float* rho, float* tensor);
// From m1 = int R^3 and m2 = int (R^3 + 2 R x_k^2): the axial entry
// 2 pi rho m1, the two others pi rho m2, products 0.
void REVOLVE_MOMENTS(const float* m, const float* rho, const int* axis, float* tensor);

// Curve span by span between its break points (CURVE_BREAK_POINTS at twice
// the geometry tolerance), each span in nsub equal pieces; close adds the
// chord from the end back to the start when they differ by more than
// 0.00001 (sum of the coordinate differences). Status 0; 1 with the sums
// untouched when a rule node (or an end, for the chord) does not evaluate or
// no work area can be had.
int CRV_INTEGRATE(const int32_t* curve, SgmCurveIntegrand fn, const int* n, const int* nsub, const int* close,
                  const int* nvals, float* sums);
// Surface rectangle by rectangle between its break values
// (SURFACE_BREAK_POINTS at 100 times the geometry tolerance, at most 1000
// per direction; the unit square when they fail), each in nsub x nsub equal
// pieces: status 0. A trimmed surface (form 1002) is integrated over its
// trimmed region by SRF_INTEG_SPANS, a face of the solid modeller (1010)
// over its trimmed-surface image (SgmCadFaceTrimmedImage); a face whose
// image cannot be built and other trimmed forms (1030, references) give
// status 1 with the sums untouched, as do a blob whose form data (or whose
// referenced surface's) reach past its length, checked once on entry, and a
// rule node that does not evaluate.
void SRF_INTEGRATE(const int32_t* surface, SgmSampleIntegrand fn, const int* n, const int* nsub, const int* nvals,
                   float* sums, int* status);

// Most curve evaluations SgmCurveLengthBySpans spends on one span.
constexpr int SGM_CURVE_SPAN_EVALUATIONS_MAX = 32768;
// The area, first moments and second moments about the origin (row by row,
// x x to z z) of a face of the solid modeller (form 1010), as the modeller
// measures the face, carried through the blob's placement when it has one;
// false for other blobs, when the modeller gives no positive area, or for a
// placement that is not a rotation with one scale.
bool SgmCadFaceMoments(const int32_t* surface, double* area, double moments[3], double second[9]);
// Double-precision length of a curve blob: the 10-point Gauss rule on
// every span between its break points (every distinct knot of a B-spline;
// the break points of other forms merged only within 1e-6), a piece halved
// while the rules of its halves disagree with its own by more than 1e-10 of
// its value or of the curve's mean speed; -1 when a sample cannot be
// evaluated or when a span's rules still disagree after
// SGM_CURVE_SPAN_EVALUATIONS_MAX evaluations or 48 halvings (its length
// does not settle). The cached word is not read. The most evaluations any
// one span took go to *mostSpanEvaluations when given.
double SgmCurveLengthBySpans(const int32_t* curve, int* mostSpanEvaluations = nullptr);
// Double-precision area of an untrimmed surface blob: the 10 x 10-point
// rule on every rectangle between its break values (joined with every
// distinct knot of a B-spline surface, or its joints where they are known:
// SgmSurfaceKnotBreaks), a rectangle halved across u or v while the rules of
// its halves across either disagree with its own by more than 1e-10 of its
// value or of the surface's mean area element; -1 when a sample cannot be
// evaluated or the rules still disagree after 32 halvings or 4e6
// evaluations (the area does not settle). The cached word is not read.
double SgmSurfaceAreaBySpans(const int32_t* surface);

// The joints strictly inside the unit square of a surface built of
// patches, spans or curves (the distinct knots, more than 1e-6 apart, of a
// B-spline; patch and span borders; the breaks of the curves a surface is
// built of; an offset's base's joints; a mapped surface's map breaks and
// the map's crossings of its base's joints along its sides, a base of one
// smooth piece (plane, quadric, torus) giving none of its own; or a reference
// to one) as parameters of the blob, through its ranges and orientation;
// false for other forms and data that do not fit.
bool SgmSurfaceKnotBreaks(const int32_t* blob, std::vector<double>* u, std::vector<double>* v);

// Trimmed surfaces (form 1002): strips across the v direction of the
// trimming box, cut at the parent surface's v breaks, at the v values of the
// trimming curves' segment ends and turning points and where the curves
// cross the u breaks, each integrated over lines of constant v clipped by
// the loops and cut at the parent's u breaks; a B-spline parent's breaks are
// its distinct knots, other parents' the chord breaks of SURFACE_UV_BREAKS
// joined with their definition breaks. Strips and line pieces are halved
// until the 10-point rule agrees with its halves', in double precision. The
// work area (SGM_TRIM_INTEG_WORK floats) receives the u list, then the v
// list, as fractions of the trimming box. Status 0; 1 for a trimming box of
// no height, a blob without trimming data or lists beyond the work area
// (sums untouched), or sums that do not settle within the halvings and
// evaluations (sums written); the field variants weight every sample by the
// field at its point transformed by matrix and pass on a failed field
// evaluation's status.
constexpr int SGM_TRIM_INTEG_WORK = 8000;
void SRF_INTEG_SPANS(const int32_t* blob, SgmSampleIntegrand fn, const int* m, float* work, float* sums, int* status);
void SRF_INTEG_SPANS_FIELD(const int32_t* blob, SgmSampleIntegrand fn, const int* m, float* work, const int* field,
                           const float* matrix, float* sums, int* status);
// Strips over the uSpans + 1 u values and vSpans + 1 v values of work.
void SRF_TRIM_SPAN_INTEG(const int32_t* blob, const float* work, const int* uSpans, const int* vSpans,
                         SgmSampleIntegrand fn, const int* m, float* sums);
void SRF_TRIM_SPAN_INTEG_FIELD(const int32_t* blob, const float* work, const int* uSpans, const int* vSpans,
                               SgmSampleIntegrand fn, const int* m, const int* field, const float* matrix, float* sums,
                               int* status);

// A whole surface with every sample weighted by the field: a trimmed one
// (forms 1002, 1010, 1030 after references) by SRF_INTEG_SPANS_FIELD
// (status 1 for a face without readable trimming data), any other one over
// k x k equal cells of every rectangle between its break values
// (SURFACE_BREAK_POINTS, as SRF_INTEGRATE; v cells outermost), stopping at the
// first failed field evaluation with its status.
void INTEG_SURFACE(const int32_t* surface, SgmSampleIntegrand fn, const int* n, const int* k, const int* m,
                   const int* field, const float* matrix, float* sums, int* status);

// Cached measures: the cache word when set (curve and surface: not
// negative; solid: anything but exactly -1), else integrated (n = 9) and
// stored. A surface that cannot be integrated gives area -1, cache untouched;
// a solid that cannot be evaluated at its centre or at a node of its rule
// gives status 38000452, volume and cache untouched. A curve that cannot be integrated gives
// status 1 and length -1, cache untouched; else status 0.
int CRV_LENGTH(int32_t* curve, float* length);
// Length between the fractions f0 and f1 of the active range; the blob is
// left as it was. Status and failure as CRV_LENGTH.
int CRV_LENGTH_RANGE(int32_t* curve, const float* f0, const float* f1, float* length);
void SRF_AREA(int32_t* surface, const int* n, float* area);
void SOL_VOLUME(int32_t* solid, float* volume, int* status);
void SgmBlobSurfaceAreaF(const int32_t* surface, float* area);
// A face's share of the volume it encloses with others.
void SRF_VOLUME_CONTRIBUTION(const int32_t* surface, const int* n, const int* nsub, const int* nvals, float* sums,
                             int* status);
// Closed sets of faces back to back in words, face k from word offs(k)
// (1-based), oriented with S_u x S_v outward.
void BREP_VOLUME(const int* count, const int32_t* words, const int* offs, float* volume, int* status);
int BREP_CENTROID(const int* count, const int32_t* words, const int* offs, const int* n, float* moments, float* volume,
                  float* centroid);
int BREP_INERTIA(const int* count, const int32_t* words, const int* offs, const float* rho, const int* n,
                 float* tensor);
// Centroids: 0, -1 for a mass that is not positive (centroid untouched),
// 1 when a curve, surface or solid cannot be integrated (nothing written).
// A face of the solid modeller takes the modeller's moments
// (SgmCadFaceMoments), as its area does; its trimmed-surface image is
// integrated only when the modeller gives none.
int CRV_CENTROID(const int32_t* curve, const int* n, float* moments, float* mass, float* centroid);
int SRF_CENTROID(const int32_t* surface, const int* n, float* moments, float* mass, float* centroid);
int SOL_CENTROID(const int32_t* solid, const int* n, float* moments, float* mass, float* centroid);
// The k coordinate of the centroid of the shell (curve) or solid (surface)
// swept by revolving the geometry, drawn in the plane of axes k and j,
// about axis k; 1 for another pair or geometry that cannot be integrated
// (nothing written).
int CRV_REVOLVED_CENTROID(const int32_t* curve, const int* k, const int* j, const int* n, float* moments, float* mass,
                          float* centroid);
int SRF_REVOLVED_CENTROID(const int32_t* surface, const int* k, const int* j, const int* n, float* moments, float* mass,
                          float* centroid);
// The curve and surface forms return 1 with the tensor untouched when the
// geometry cannot be integrated, else 0; a face of the solid modeller as
// for its centroid.
int CRV_INERTIA(const int32_t* curve, const float* rho, const int* n, float* tensor);
int SRF_INERTIA(const int32_t* surface, const float* rho, const int* n, float* tensor);
// 1 with the tensor untouched when the solid cannot be integrated, else 0.
int SOL_INERTIA(const int32_t* solid, const float* rho, const int* n, float* tensor);
// Another pair, or geometry that cannot be integrated, leaves the tensor
// untouched and returns 1.
int CRV_REVOLVED_INERTIA(const int32_t* curve, const int* k, const int* j, const float* rho, const int* n,
                         float* tensor);
int SRF_REVOLVED_INERTIA(const int32_t* surface, const int* k, const int* j, const float* rho, const int* n,
                         float* tensor);

// Enclosed volume of faces at words + offs[k] (0-based): 0, 38000052 when a
// face cannot be integrated (the volume holds the faces before it).
constexpr int SGM_STS_VOLUME_FACE_FAILED = 38000052;
void VolSolW(int count, const int32_t* words, const int* offs, float* volume, int* status);
int VOLSOLW(const int* count, const int32_t* words, const int* offs, float* volume, int* status);
// The same for stored surfaces: the read's status, or 1000025 when the
// packed copy cannot be allocated.
void VolSolWByIds(int count, const int* surfaceIds, float* volume, int* status);

// Value-argument entries.
int SgmCalcCurveLength(int32_t* curve, float* length);
int SgmCalcCurveLengthRange(int32_t* curve, float f0, float f1, float* length);
void SgmGetBlobSurfaceArea(const int32_t* surface, float* area);
int SgmIntegrateCurve(const int32_t* curve, SgmCurveIntegrand fn, int n, int nsub, int close, int nvals, float* sums);
void SgmIntegrateSurface(const int32_t* surface, SgmSampleIntegrand fn, int n, int nsub, int nvals, float* sums,
                         int* status);
void SgmCalcSurfaceIntegral(const int32_t* surface, int n, int nsub, int nvals, float* sums, int* status);
void SgmCalcBrepVolume(int count, const int32_t* words, const int* offs, float* volume, int* status);
void SgmCalcSolidVolume(int32_t* solid, float* volume, int* status);
void SgmCalcSurfaceArea(int32_t* surface, int n, float* area);
int SgmCalcBrepCentroid(int count, const int32_t* words, const int* offs, int n, float* moments, float* volume,
                        float* centroid);
int SgmCalcCurveCentroid(const int32_t* curve, int n, float* moments, float* mass, float* centroid);
int SgmCalcSurfaceCentroid(const int32_t* surface, int n, float* moments, float* mass, float* centroid);
int SgmCalcSolidCentroid(const int32_t* solid, int n, float* moments, float* mass, float* centroid);
int SgmCalcCurveRevolvedCentroid(const int32_t* curve, int k, int j, int n, float* moments, float* mass,
                                 float* centroid);
int SgmCalcSurfaceRevolvedCentroid(const int32_t* surface, int k, int j, int n, float* moments, float* mass,
                                   float* centroid);
int SgmCalcBrepInertia(int count, const int32_t* words, const int* offs, float rho, int n, float* tensor);
int SgmCalcCurveInertia(const int32_t* curve, float rho, int n, float* tensor);
int SgmCalcSurfaceInertia(const int32_t* surface, float rho, int n, float* tensor);
int SgmCalcSolidInertia(const int32_t* solid, float rho, int n, float* tensor);
int SgmCalcCurveRevolvedInertia(const int32_t* curve, int k, int j, float rho, int n, float* tensor);
int SgmCalcSurfaceRevolvedInertia(const int32_t* surface, int k, int j, float rho, int n, float* tensor);
