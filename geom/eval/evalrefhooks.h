// Geometry that a blob names by id: the hook table through which the
// evaluators follow reference curves, surfaces and solids, fetch the
// surfaces that forms carry by id and read the geometry tolerance. The layer
// that holds the geometry records fills it at start-up
// (DbGeometryRegisterHooks); an entry left empty answers as if no geometry
// were stored.
#pragma once

#include <cstdint>

constexpr int32_t GEOM_EVAL_CURVE_FORM_REFERENCE = 119;
constexpr int32_t GEOM_EVAL_SURFACE_FORM_REFERENCE = 1031;
constexpr int32_t GEOM_EVAL_SOLID_FORM_REFERENCE = 2012;
// Status of a reference or id that no filled entry could resolve.
constexpr int GEOM_EVAL_STS_UNRESOLVED = 1;

struct GeomEvalRefHooks {
  // The blob behind a reference curve (surface, solid); a blob that is no
  // reference is its own base. 0, or the status of the failed lookup.
  int (*baseCurve)(const int32_t* blob, const int32_t** base) = nullptr;
  int (*baseSurface)(const int32_t* blob, const int32_t** base) = nullptr;
  int (*baseSolid)(const int32_t* blob, const int32_t** base) = nullptr;
  // The stored blob of the surface with this id.
  int (*surfaceById)(int id, const int32_t** blob) = nullptr;
  // The geometry tolerance as the model keeps it: 0 and the value, or the
  // status of the failed read (value untouched).
  int (*geoTolerance)(float* tolerance) = nullptr;
  // A curve held by the solid modeller (form 112): its form data, the
  // normalised t, the blob passed to the curve dispatcher, the order, the
  // mapped parameter and the result block; 0 or a failure status.
  int (*modellerCurve)(const int32_t* data, double t, const int32_t* blob, int order, double mapped,
                       double* result) = nullptr;
};

void GeomEvalSetRefHooks(const GeomEvalRefHooks& hooks);
GeomEvalRefHooks GeomEvalGetRefHooks();

// The entries of the table; an empty entry makes a blob that is no
// reference its own base and answers GEOM_EVAL_STS_UNRESOLVED for a
// reference or an id.
int GeomEvalBaseCurve(const int32_t* blob, const int32_t** base);
int GeomEvalBaseSurface(const int32_t* blob, const int32_t** base);
int GeomEvalBaseSolid(const int32_t* blob, const int32_t** base);
int GeomEvalSurfaceById(int id, const int32_t** blob);
int GeomEvalGeoTolerance(float* tolerance);
int GeomEvalModellerCurve(const int32_t* data, double t, const int32_t* blob, int order, double mapped, double* result);
