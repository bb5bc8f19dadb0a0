// Curve forms beyond the analytic and cubic ones: the spline forms (in
// geom/eval/geocurvespline.h), the forms built from other geometry
// (composite 105, curve on a surface 110, offset 113, projected 120) and the
// involute of a circle (121).
#pragma once

#include <cstdint>
#include <vector>

#include "geom/eval/geocurvespline.h"
#include "utilities/memory/membase.h"

constexpr int32_t SGM_CURVE_FORM_COMPOSITE = 105;
constexpr int32_t SGM_CURVE_FORM_ON_SURFACE = 110;
constexpr int32_t SGM_CURVE_FORM_OFFSET = 113;
constexpr int32_t SGM_CURVE_FORM_BUNDLE = 117;
constexpr int32_t SGM_CURVE_FORM_PROJECTED = 120;
constexpr int32_t SGM_CURVE_FORM_INVOLUTE = 121;

// Plain form evaluators called by CrvevlDbl: form data, mapped parameter,
// order (order % 10 the derivative order), result blocks of 12 doubles,
// status (0; 1 for a failure; inner statuses are passed up).
//
// Composite: member count n, n + 1 breakpoints, n 1-based member positions;
// each member a complete curve blob. `words` is the number of words from
// `data` to the end of the composite blob; status 1 when the data do not
// fit in them (SgmCompositeDataFits).
void CrvevlDblForm105(const int32_t* data, long long words, double t, int order, double* result, int* status);
// The member a composite evaluates at t: the first i with t <= breakpoint
// i + 1, else the last; its blob through *member.
int CrvevlDblForm105Member(const int32_t* data, double t, const int32_t** member);
// Words of a curve blob's form data, from its data start (word 5, 1-based)
// to its stated length (word 1); 0 when the start lies inside the header or
// not before the length.
long long SgmCurveDataWords(const int32_t* blob);
// Whether a curve blob holds its whole header and the form data its
// evaluator reads (counts, breakpoints, knots, weights, control points and
// segments) inside its stated length (word 1). Forms whose data are read by
// their own checks (curves on surfaces, offsets, projections, references)
// answer true once the header fits.
bool SgmCurveFormDataFits(const int32_t* blob);
// Whether a curve blob's placement, parameter range and the reals of its
// form data (breakpoints, knots, weights, control points and segment
// coefficients, members of a composite) are all finite; false as well when
// its data do not fit (SgmCurveFormDataFits).
bool SgmCurveRealsFinite(const int32_t* blob);
// Whether composite form data of `words` words hold at least one member and
// their count, breakpoints and member positions, with every member a blob
// that lies wholly inside them (its stated length at least a header's) and
// whose own form data start inside it with at least two words.
bool SgmCompositeDataFits(const int32_t* data, long long words);
// The members of a composite curve blob (form 105), in order, when the
// blob is one: 1, with every member's blob inside the composite's length
// (word 1); 1 with no members when its data do not fit. 0 (no members) for
// any other form.
int SgmCurveCompositeMembers(const int32_t* blob, std::vector<const int32_t*>* members);
// Curve on a surface: an iso-parameter line (kind 1 carried, 11 by id) or a
// parameter-plane Hermite curve (kind 2 carried, 12 by id). Evaluating
// outside 0..1 sets the extrapolation flag of the carried surface.
void CrvevlDblForm110(int32_t* data, double t, int order, double* result, int* status);
// Offset curve: word 0 the 1-based position of the base curve, the rest read
// by OFFSET_CURVE_EVAL_DBL.
void CrvevlDblForm113(const int32_t* data, double t, int order, double* result, int* status);
// Projection of an embedded curve onto the plane n . x = d, along the normal
// (kind 1) or along a direction (other kinds; status 1 when the direction is
// parallel to the plane).
void CrvevlDblForm120(const int32_t* data, double t, int order, double* result, int* status);
// Involute of a circle of radius A from angle theta0 over span B.
void CrvevlDblForm121(const int32_t* data, double t, int order, double* result, int* status);

// Offset of a base curve (point and three derivatives in base) by a
// distance law in the direction axis x tangent. Status 1 for a tangent of
// zero length or parallel to the axis, else the law curve's status.
void OFFSET_CURVE_EVAL_DBL(const int32_t* data, const double* t, const double* base, const int* n, double* out,
                           int* status);

// Parameter-plane Hermite curve of form 110: word 0 the coordinate count
// (2; the form-110 kinds 2 and 12 are accepted), segment count in word 2,
// breakpoints from word 3, then 8 reals a segment. out: u, v and their
// derivatives, two doubles each. Status 1 for bad data.
void UV_HERMITE_CURVE_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out, int* status);
// Bundle of Hermite curves on shared breakpoints: segment count, member
// count M, breakpoints, then M form-101 segments per span. code: 10(K - 1) +
// derivative order; min(K, M) blocks of 12 doubles are written.
void CURVE_BUNDLE_EVAL_DBL(const int32_t* data, const double* t, const int* code, double* out, int* status);

// The surface a surface blob stands for: references followed, a trimmed
// surface replaced by the one it trims, forms 1008 and 1037 by the surface
// they carry. Returns 0, 1 for a null argument, or the resolution status.
int SgmBlobResolveBaseF(const int32_t* blob, const int32_t** base);
// The resolved surface as a 1-based word index in the shared memory pool
// (64-bit: a heap address can lie further from the pool base than an int
// reaches); returns the status of SgmBlobResolveBaseF (index untouched on
// failure).
int SgmBlobResolveBaseShim(const int32_t* blob, MemWordIndex* index);
