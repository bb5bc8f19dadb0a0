/*
 * Answers lookups of referenced geometry through a table of function pointers, with a fallback for
 * each null entry. Every call reads its entry from the one table behind refHooks() at that moment,
 * so GeomEvalSetRefHooks redirects later calls. Without an entry, base lookups go through ownBase
 * and the others return GEOM_EVAL_STS_UNRESOLVED.
 */
#include "geom/eval/evalrefhooks.h"

namespace {

GeomEvalRefHooks& refHooks() {
  static GeomEvalRefHooks hooks;
  return hooks;
}

int ownBase(const int32_t* blob, int32_t referenceForm, const int32_t** base) {
  // Word 0 is the form number. On this exit base stays unwritten, so test the status before using
  // it.
  if (blob[0] == referenceForm) return GEOM_EVAL_STS_UNRESOLVED;
  *base = blob;
  return 0;
}

}  // namespace

// Replaces the whole table; to change one entry, get a copy, alter it and set it back.
void GeomEvalSetRefHooks(const GeomEvalRefHooks& hooks) { refHooks() = hooks; }
GeomEvalRefHooks GeomEvalGetRefHooks() { return refHooks(); }

int GeomEvalBaseCurve(const int32_t* blob, const int32_t** base) {
  const auto fn = refHooks().baseCurve;
  return fn ? fn(blob, base) : ownBase(blob, GEOM_EVAL_CURVE_FORM_REFERENCE, base);
}

int GeomEvalBaseSurface(const int32_t* blob, const int32_t** base) {
  const auto fn = refHooks().baseSurface;
  return fn ? fn(blob, base) : ownBase(blob, GEOM_EVAL_SURFACE_FORM_REFERENCE, base);
}

int GeomEvalBaseSolid(const int32_t* blob, const int32_t** base) {
  const auto fn = refHooks().baseSolid;
  return fn ? fn(blob, base) : ownBase(blob, GEOM_EVAL_SOLID_FORM_REFERENCE, base);
}

int GeomEvalSurfaceById(int id, const int32_t** blob) {
  const auto fn = refHooks().surfaceById;
  return fn ? fn(id, blob) : GEOM_EVAL_STS_UNRESOLVED;
}

int GeomEvalGeoTolerance(float* tolerance) {
  const auto fn = refHooks().geoTolerance;
  return fn ? fn(tolerance) : GEOM_EVAL_STS_UNRESOLVED;
}

int GeomEvalModellerCurve(const int32_t* data, double t, const int32_t* blob, int order, double mapped,
                          double* result) {
  const auto fn = refHooks().modellerCurve;
  return fn ? fn(data, t, blob, order, mapped, result) : GEOM_EVAL_STS_UNRESOLVED;
}
