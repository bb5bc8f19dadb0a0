// What the surface-parameter numerics (prepared surfaces, parameter boxes of
// curves, point sides and curve points on surfaces) ask of the geometry
// services above them: prepared surface blocks, nearest points, the
// in/out test of a parameter pair against a face, the closest point of the
// trimming boundary and the sampling of a curve within a tolerance. The
// geometry services fill the table at start-up; an entry left empty answers
// as the caller's comment says (no block, no point found).
#pragma once

#include <cstdint>

#include "utilities/memory/membase.h"

struct SurfSearchHooks {
  // Builds the prepared block of a surface in the memory pool: 0 with its
  // index, else a status (index 0, nothing held).
  int (*prepareSurface)(const int32_t* blob, MemWordIndex* index) = nullptr;
  // The same build with a mode (1 or 2).
  int (*prepareSurfaceMode)(int mode, const int32_t* blob, MemWordIndex* index) = nullptr;
  // Nearest point of the surface to point (3 floats), with the prepared
  // block (0: none), moved into the face on a trimmed surface: (u, v) in is
  // the start ((-1, -1) for none), out the parameters found; result gets
  // 12 floats: the point, the normal there, dP/du, dP/dv.
  void (*nearestPrepared)(const float* point, const int32_t* blob, MemWordIndex index, float* u, float* v,
                          float* result) = nullptr;
  // As nearestPrepared without a block (12 floats as there).
  void (*nearest)(const float* point, const int32_t* blob, float* u, float* v, float* result) = nullptr;
  // The double-precision search (3 doubles), not moved into a trimmed
  // face: result gets 12 doubles as above.
  void (*nearestDouble)(const double* point, const int32_t* blob, int faceId, double* u, double* v,
                        double* result) = nullptr;
  // (u, v) against the face: 1 on it, -1 off it (outside its trimming),
  // 0 when it cannot be told.
  int (*pointOnFace)(const int32_t* blob, double u, double v, int faceId) = nullptr;
  // The closest point (uo, vo) of the surface's trimming boundary to (u, v).
  void (*closestBoundaryPoint)(const int32_t* blob, double u, double v, double* uo, double* vo) = nullptr;
  // Points (3 floats each) of the curve between t0 and t1 whose spans stay
  // within the tolerance, at most room; the count (0: none).
  int (*sampleCurve)(float t0, float t1, float tolerance, const int32_t* blob, int room, float* points) = nullptr;
};

// Installs the table (a default table empties it).
void SurfSearchSetHooks(const SurfSearchHooks& hooks);
const SurfSearchHooks& SurfSearchGetHooks();
