// Surface forms that the dispatcher hands on past its own switch: the
// surface on a surface (forms 1008 and 1037) with its Coons parameter map,
// the surface in cylindrical coordinates (1019) and the faces held by the
// solid modeller (1010, 1035), which a higher layer evaluates through the
// table below. Every evaluator fills the 21-double work array of SrfevlDbl
// in its own parameters (S, T) and sets the status: 0, 1 failure (nothing
// written), 2 degenerate normal.
#pragma once

#include <cstdint>

constexpr int32_t SGM_SURFACE_FORM_SIMPLY_TRIMMED = 1008;
constexpr int32_t SGM_SURFACE_FORM_CYLINDRICAL = 1019;
constexpr int32_t SGM_SURFACE_FORM_MDC_SCULPTURED = 1033;
constexpr int32_t SGM_SURFACE_FORM_MDC_PARENT = 1035;
constexpr int32_t SGM_SURFACE_FORM_OVER_PARAMETRIZED = 1037;

// Evaluators of the forms held elsewhere. An empty entry answers status 1.
struct GeomEvalSurfaceFormHooks {
  // A face of the solid modeller (forms 1010 and 1035): the resolved blob,
  // the order, S and T in the blob's stored ranges and the work array; 0,
  // or nonzero when the face cannot be evaluated. The blob's range words may
  // be rewritten to the face's parameter box.
  int (*modellerFace)(const int32_t* blob, int order, double s, double t, double* work) = nullptr;
};
void GeomEvalSetSurfaceFormHooks(const GeomEvalSurfaceFormHooks& hooks);

// Evaluates the forms of this header for the dispatcher: `blob` is the
// resolved surface blob, flag1 and flag2 the no-clamp flags of S and T.
// Returns false for a form no evaluator serves (1031, 1033, 1043 to 1050
// and any other left to the dispatcher), status untouched.
bool SrfevlDblMoreForms(const int32_t* blob, double s, double t, int order, int flag1, int flag2, float tol,
                        double* work, int* status);

// The Coons map of the unit square into a base surface's parameters, from
// four Hermite boundary curves in parameter space and four corners. data is
// the form data of a form-1008 or 1037 surface (word 0 the base's word
// index, the curves from word 1: A (u = 0), B (v = 1), C (u = 1), D (v = 0),
// each m, m + 1 breakpoints and 8 m Hermite words, then the corners M(0,0),
// M(0,1), M(1,1), M(1,0)). out: M, M_uv, M_u, M_v (n >= 1), M_uu, M_vv
// (n >= 2), two doubles each. status 0.
void COONS_UV_MAP_EVAL_DBL(const int32_t* data, const double* u, const double* v, const int* n, double* out,
                           int* status);
// The parameter map of forms 1008 and 1037 (the Coons map above).
void SURFACE_PARAM_MAP_EVAL(const int32_t* data, const double* s, const double* t, const int* order, double* out,
                            int* status);
int SURFACE_PARAM_MAP_EVAL_SHIM(const int32_t* data, double s, double t, int order, double* out, int* status);

// Forms 1008 and 1037: S and T clamped unless their flag is set, mapped
// onto the base surface (word 0 of the data) and composed by the chain rule,
// with the degenerate-normal recovery.
void SrfevlDblForm1008(const int32_t* data, double s, double t, int order, int flag1, int flag2, float tol,
                       double* work, int* status);
// Form 1019: the form-1003 data read as (radius, angle, height).
void SrfevlDblForm1019(const int32_t* data, double s, double t, int order, float tol, double* work, int* status);
