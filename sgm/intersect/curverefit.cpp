/*
 * Turns a curve blob into a piecewise-cubic one by sampling it and fitting the samples, and holds
 * thin forwarding functions around kernels with other calling conventions. The conversion goes
 * through two of those forwarders, one to sample points and tangents and one to fit them. Its
 * result lives in a single unlocked buffer that each call empties first, so callers must copy what
 * they want to keep and must not convert from several threads at once.
 */
#include "sgm/intersect/curverefit.h"

#include <algorithm>
#include <vector>

#include "db/pref/dbpref.h"
#include "geom/build/spansample.h"
#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"
#include "geom/math/pwcfit.h"
#include "sgm/toolkit/sgmbuildshims.h"
#include "sgm/toolkit/sgmcvcomp.h"
#include "sgm/toolkit/sgmsurfdev.h"

namespace {

// The shared result of RefitCurveBlobToPwc.
std::vector<int32_t> g_refitCurveResult;

}  // namespace

int RefitCurveBlobToPwc(int mode, const int32_t* curve, double tolerance, const int32_t** result) {
  // Swapping with an empty vector gives the memory back, which clear need not do. It happens
  // before curve is read, so curve must not be the pointer an earlier call handed out.
  std::vector<int32_t>().swap(g_refitCurveResult);
  if (mode == 1) return REFIT_CURVE_OK;
  if (curve == nullptr || result == nullptr) return REFIT_CURVE_FIT_FAILED;
  const int form = curve[0], words = curve[1];
  if (form == 101 || form == 103) {
    if (words <= 0) return REFIT_CURVE_FIT_FAILED;
    g_refitCurveResult.assign(curve, curve + words);
    *result = g_refitCurveResult.data();
    return REFIT_CURVE_OK;
  }
  float tol = static_cast<float>(tolerance);
  // The negated comparison also turns a NaN tolerance into 1e-5. A request of 1e-9 gives 1e-5, and
  // one of 5 gives 0.1.
  if (!(tol >= 1e-5f)) tol = 1e-5f;
  if (tol > 0.1f) tol = 0.1f;

  std::vector<float> points(3 * REFIT_CURVE_MAX_SAMPLES), tangents(3 * REFIT_CURVE_MAX_SAMPLES);
  const float t0 = 0.0f, t1 = 1.0f;
  int n = 0;
  GeomSpanSubdivideE2AdapterB(&t0, &t1, &tol, curve, REFIT_CURVE_MAX_SAMPLES, points.data(), tangents.data(), &n);
  if (n < 2) return REFIT_CURVE_TOO_FEW_SAMPLES;

  std::vector<float> scratch(PwcFitScratchWords(n));
  std::vector<int> weights(n, 1);
  std::vector<int32_t> fitted(PwcFitBlobWords(n), 0);
  int status = 1;
  // With mode 3 and every flag in weights set to 1, the sampled tangents are given to the fit at
  // all points. The one scratch buffer is passed twice, as real and as integer workspace.
  PwcFitPointsAdapterB(points.data(), n, 3, fitted.data(), scratch.data(), reinterpret_cast<int*>(scratch.data()),
                       &status, &tol, weights.data(), tangents.data(), GEOM_ORIGIN_OWN);
  // The blob's own word count is checked against the buffer before it bounds the copy, which then
  // drops the unused tail.
  if (status != 0 || fitted[1] <= 0 || fitted[1] > static_cast<int32_t>(fitted.size())) return REFIT_CURVE_FIT_FAILED;
  g_refitCurveResult.assign(fitted.begin(), fitted.begin() + fitted[1]);
  *result = g_refitCurveResult.data();
  return REFIT_CURVE_OK;
}

int RefitCurveBufferWords() { return static_cast<int>(g_refitCurveResult.size()); }

void SgmCvcompAdapter(int32_t* a, const int32_t* b, const float* tol, float* deviation, int* reversed) {
  SgmCvcomp(a, b, *tol, deviation, reversed);
}

float SurfacePointProjectE3Adapter(const int32_t* a, const int32_t* b, const float* tolerance) {
  return SurfacePointProjectE3(a, b, *tolerance);
}

void SgmCurveEvaluateAdapter(const int32_t* blob, const float* t, int order, float* result, int* status) {
  SgmCurveEvaluate(blob, *t, order, result, status);
}

int DbFSetRealPrefAdapter(int id, const float* value) { return DbFSetRealPref(id, *value); }

void GeomSpanSubdivideE2Adapter(const float* t0, const float* t1, const float* tol, const int32_t* blob, int room,
                                float* points, float* tangents, int* count) {
  // The kernel takes room by address and gets that of the local copy, so a change made to it would
  // not reach the caller.
  GEOM_SPAN_SUBDIVIDE_E2(t0, t1, tol, blob, &room, points, tangents, count);
}

void GeomSpanSubdivideE2AdapterB(const float* t0, const float* t1, const float* tol, const int32_t* blob, int room,
                                 float* points, float* tangents, int* count) {
  // Adds nothing to the adapter it calls, so a change there reaches both names.
  GeomSpanSubdivideE2Adapter(t0, t1, tol, blob, room, points, tangents, count);
}

void PwcFitPointsAdapter(const float* points, int n, int mode, int32_t* blob, float* realScratch, int* intScratch,
                         int* status, const float* tolerance, int* tangentFlags, float* givenTangents, int origin) {
  PWC_FIT_POINTS(points, &n, &mode, blob, realScratch, intScratch, status, tolerance, tangentFlags, givenTangents,
                 &origin);
}

void PwcFitPointsAdapterB(const float* points, int n, int mode, int32_t* blob, float* realScratch, int* intScratch,
                          int* status, const float* tolerance, int* tangentFlags, float* givenTangents, int origin) {
  PwcFitPointsAdapter(points, n, mode, blob, realScratch, intScratch, status, tolerance, tangentFlags, givenTangents,
                      origin);
}

void Form102FromPointsAdapter(int n, int k, int rational, int tangentFlag, int knotCount, int d, const float* points,
                              const float* weights, float* knots, int transformFlag, const float* matrix,
                              const float* start, const float* end, int origin, int convert, int32_t* blob,
                              int* status) {
  // start and end are read here, before the builder runs, so neither may be null.
  SGM_BUILD_FORM102_FROM_POINTS_SHIM(n, k, rational, tangentFlag, knotCount, d, points, weights, knots, transformFlag,
                                     matrix, *start, *end, origin, convert, blob, status);
}
