// Uniform patch-grid power-basis surface (form 1020): the unit square cut
// into a x b equal cells, each carrying a tensor-product polynomial in power
// form with double-precision coefficients.
//
// The evaluators fill the 21-double record of SrfevlDbl (see
// geom/eval/geosurfutil.h) as far as the order n asks and set the status:
// 0; 1 a parameter more than one cell outside the grid (nothing written);
// 2 a normal that vanished and was returned as zero. The basis tables are
// cached between calls: the evaluators are not re-entrant.
#pragma once

#include <cstdint>
#include <functional>

// How the degenerate-normal rule of one power-form evaluator reads its
// cases: whether a tangent of squared length S counts as short in the edge
// cases (else only below S), whether a vanishing twist with both tangents
// long gives the zero normal (else the step along the twist), and the
// length below which a substitute is the zero normal (besides 0 itself).
struct SgmDegenerateRule {
  bool shortInclusive;
  bool zeroWithoutTwist;
  double zeroBelow;
};

// The degenerate-normal rule on a 21-double record at patch parameters
// (s, t) in [0, 1]: forms N = Pu x Pv and, when |N|^2 is at most tol,
// replaces it by the substitute of the twist at an edge, of the far edge
// across a short tangent (farEdge(alongU, edge parameter, record) evaluates
// that edge; the parameter taken goes to edge[0] for u or edge[1] for v
// when edge is given), or of a step along the twist, scaled to length
// 0.0001. Returns 0, or 2 with N zero when no substitute could be formed.
int SgmDegenerateNormal(double* full, double s, double t, float tol, const SgmDegenerateRule& rule,
                        const std::function<void(bool, double, double*)>& farEdge, double* edge = nullptr);

// One power-form patch: p coefficients a row in u, q rows in v, the block of
// 3 p q doubles (two words each; x, y, z blocks, v power in rows) at coeffs;
// c(x, j, i) multiplies s^(i-1) t^(j-1). A vanishing normal (|N|^2 at most
// tol) is replaced by the degenerate-normal rule scaled to length 0.0001.
void POWER_PATCH_EVAL_DBL(const int* p, const int* q, const int32_t* coeffs, const double* s, const double* t,
                          const int* n, const float* tol, double* out, int* status);
// Form 1020: cell counts a, b in words 0 and 1, then per cell k = (i - 1) b
// + j (v fastest) a directory entry at words 4 k - 2 .. 4 k + 1: the 1-based
// coefficient offset in doubles from the start of the form data, one unread
// word, p and q. Without the extrapolation flag local parameters within one
// cell outside the grid are clamped to the cell's edge.
void PATCH_GRID_SURFACE_EVAL_DBL(const int32_t* data, const double* u, const double* v, const int* n,
                                 const int* extrapolate, const float* tol, double* out, int* status);
void SrfevlDblForm1020(const int32_t* data, double s, double t, int order, int extrapolate, float tol, double* work,
                       int* status);
// SrfevlDblForm1020 on form data of `words` words whose counts and directory
// fit: the cell's entry read is checked to lie, with its coefficients,
// inside them (status 1 when it does not).
void SrfevlDblForm1020InWords(const int32_t* data, long long words, double s, double t, int order, int extrapolate,
                              float tol, double* work, int* status);
