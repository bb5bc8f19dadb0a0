/*
 * Writes surface blobs as flat word arrays: the header, then the body of the form, then sfFinish,
 * which comes last because it tests the finished surface for closure. Profile curves, base
 * surfaces and solids are copied in whole with their own headers, so the caller must provide room
 * that grows with them. The solid routines build on each other: SURFACE_FROM_EVALUATIONS_B lays
 * down an iso-parameter surface, SURFACE_FROM_EVALUATIONS_A adds the normal length at its centre,
 * and SOLID_PINNED_UVW_SEARCH uses that surface to search two parameters instead of three.
 */
#include "geom/build/surfaceforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/curveforms.h"
#include "geom/build/surfclosure.h"
#include "geom/eval/geosolid.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfmore.h"
#include "geom/eval/geosurfutil.h"
#include "geom/math/blobheader.h"

namespace {

// Call this once the whole body is in place: the closure test is given nothing but the blob, and
// the length must already be right when it runs.
void sfFinish(int32_t* blob, int words) {
  blob[GEOM_BLOB_LENGTH] = words;
  int closedU = 0, closedV = 0;
  SGM_SURFACE_IS_CLOSED_UV(blob, &closedU, &closedV);
  blob[GEOM_SURFACE_CLOSED_U] = closedU;
  blob[GEOM_SURFACE_CLOSED_V] = closedV;
}

bool sfNormalise(float* bounds, int spans) {
  // Both values are copied before the loop because it overwrites the two ends they come from.
  // Bounds 2, 3, 6 become 0, 0.25, 1; descending bounds 6, 3, 2 come out ascending as 0, 0.75, 1,
  // since the width is negative too.
  const float first = bounds[0], width = bounds[spans] - first;
  if (!(width != 0.0f)) return false;
  for (int k = 0; k <= spans; ++k) bounds[k] = (bounds[k] - first) / width;
  return true;
}

}  // namespace

void SGM_BUILD_REVOLVED_SURFACE(const float* startAngle, const float* endAngle, const int32_t* profile,
                                const float* axisPoint, const float* axisDirection, const int* transformFlag,
                                const float* matrix, const int* origin, int32_t* blob, int* status) {
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, SGM_SURFACE_FORM_REVOLUTION, *origin, *transformFlag, matrix, blob);
  // GEOM_SURFACE_BODY counts words from 1, while word is a 0-based index.
  int word = GEOM_SURFACE_BODY - 1;
  GeomBlobSetReals(blob, word, axisPoint, 3);
  GeomBlobSetReals(blob, word + 3, axisDirection, 3);
  GeomBlobSetReal(blob, word + 6, *startAngle);
  GeomBlobSetReal(blob, word + 7, *endAngle);
  word += 8;
  const int length = profile[GEOM_BLOB_LENGTH];
  std::memcpy(blob + word, profile, sizeof(int32_t) * static_cast<size_t>(length));
  sfFinish(blob, word + length);
  *status = 0;
}

void SGM_BUILD_OFFSET_SURFACE(const int* origin, const int32_t* base, const float* distance, const int* transformFlag,
                              const float* matrix, int32_t* blob, int* status) {
  if (SgmBlobIsTrimmed(base) == 1) {
    *status = 1;
    return;
  }
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, SGM_SURFACE_FORM_OFFSET, *origin, *transformFlag, matrix, blob);
  int word = GEOM_SURFACE_BODY - 1;
  blob[word] = 1;
  // The 1-based position of the base within the body: three words come before it.
  blob[word + 1] = 4;
  GeomBlobSetReal(blob, word + 2, *distance);
  word += 3;
  const int length = base[GEOM_BLOB_LENGTH];
  std::memcpy(blob + word, base, sizeof(int32_t) * static_cast<size_t>(length));
  sfFinish(blob, word + length);
  *status = 0;
}

void SGM_BUILD_BEZIER_SPAN_SURFACE(const int* N, const int* ou, const int* ov, const int* d, const int* su,
                                   const int* sv, float* uBounds, float* vBounds, const float* net,
                                   const int* transformFlag, const float* matrix, const void*, const void*, const void*,
                                   const void*, const int* origin, int32_t* blob, int* status) {
  *status = 1;
  if (*ou < 1 || *ov < 1 || *su < 1 || *sv < 1 || (*d != 3 && *d != 4)) return;
  // Neighbouring spans share their boundary points. Order 4 with 2 spans gives 3 * 2 + 1 = 7
  // points in u, and order 4 with 1 span gives 4 in v, so N must be 28.
  const int points = ((*ou - 1) * *su + 1) * ((*ov - 1) * *sv + 1);
  if (*N != points) return;
  // Both directions are tested before either is rescaled, so a refusal leaves the caller's bounds
  // as they were and the results of sfNormalise need no check.
  if (uBounds[*su] == uBounds[0] || vBounds[*sv] == vBounds[0]) return;
  sfNormalise(uBounds, *su);
  sfNormalise(vBounds, *sv);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, SGM_SURFACE_FORM_BEZIER_NET, *origin, *transformFlag, matrix, blob);
  int word = GEOM_SURFACE_BODY - 1;
  const int head[5] = {*ou, *ov, *su, *sv, *d - 3};
  std::memcpy(blob + word, head, sizeof head);
  word += 5;
  GeomBlobSetReals(blob, word, uBounds, *su + 1);
  word += *su + 1;
  GeomBlobSetReals(blob, word, vBounds, *sv + 1);
  word += *sv + 1;
  float* row = reinterpret_cast<float*>(blob + word);
  // The second argument of each call points at words that are filled afterwards, first the v row
  // and then the net. Keep the u call first and copy the net only after both.
  BINOMIAL_ROW(ou, row + *ou, row);
  BINOMIAL_ROW(ov, row + *ou + *ov, row + *ou);
  word += *ou + *ov;
  std::memcpy(blob + word, net, sizeof(float) * static_cast<size_t>(points) * static_cast<size_t>(*d));
  sfFinish(blob, word + points * *d);
  *status = 0;
}

void SGM_BUILD_PATCH_GRID_SURFACE(const int* origin, const int* transformFlag, const float* matrix, const int* m,
                                  const int* n, const int* sizes, const double* data, const double* area,
                                  int32_t* blob) {
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, SGM_SURFACE_FORM_POWER_GRID, *origin, *transformFlag, matrix, blob);
  // Must follow the header call, which was given the usual start; the body moves up one word here.
  blob[GEOM_BLOB_BODY_START] = GEOM_SURFACE_BODY + 1;
  const int body = GEOM_SURFACE_BODY;
  const int patches = *m * *n;
  blob[body] = *m;
  blob[body + 1] = *n;
  // Offsets count doubles from 1, starting at the body. Two patches need 2 + 8 = 10 words of
  // table, or 5 doubles, so the first patch is at 6; if it is 4 by 4 it takes 48 doubles and the
  // second is at 54.
  int offset = 2 * patches + 2, doubles = 0;
  for (int k = 0; k < patches; ++k) {
    const int nu = sizes[2 * k], nv = sizes[2 * k + 1];
    int32_t* entry = blob + body + 2 + 4 * k;
    entry[0] = offset, entry[1] = 0, entry[2] = nu, entry[3] = nv;
    offset += 3 * nu * nv;
    doubles += 3 * nu * nv;
  }
  const int start = body + 2 + 4 * patches;
  std::memcpy(blob + start, data, sizeof(double) * static_cast<size_t>(doubles));
  // An area word that is not negative after the header call is kept.
  if (GeomBlobReal(blob, GEOM_SURFACE_AREA) < 0.0f) GeomBlobSetReal(blob, GEOM_SURFACE_AREA, static_cast<float>(*area));
  sfFinish(blob, start + 2 * doubles);
}

void SURFACE_FROM_EVALUATIONS_B(const int32_t* solid, const int* direction, const float* value, int32_t* blob,
                                int* status) {
  *status = 1;
  if (*direction < 1 || *direction > 3 || solid[0] < SGM_SOLID_FORM_FIRST || solid[0] > SGM_SOLID_FORM_LAST) return;
  // The origin is taken from the solid, and the surface gets no placement of its own.
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, SGM_SURFACE_FORM_ON_SOLID, solid[GEOM_BLOB_COMPANY], 0, nullptr, blob);
  int word = GEOM_SURFACE_BODY - 1;
  blob[word] = *direction;
  GeomBlobSetReal(blob, word + 1, *value);
  // The solid starts at the body's fourth word.
  blob[word + 2] = 4;
  word += 3;
  const int length = solid[GEOM_BLOB_LENGTH];
  std::memcpy(blob + word, solid, sizeof(int32_t) * static_cast<size_t>(length));
  sfFinish(blob, word + length);
  *status = 0;
}

void SURFACE_FROM_EVALUATIONS_A(const int32_t* solid, const int* direction, const float* value, int32_t* blob,
                                int* status) {
  SURFACE_FROM_EVALUATIONS_B(solid, direction, value, blob, status);
  if (*status != 0) return;
  const double half = 0.5;
  const int order = 1;
  double record[SGM_SURFACE_RESULT_DOUBLES];
  // This overwrites the status of the build, so a nonzero status from here on does not mean that
  // the blob is unusable.
  SRFEVL_DBL(blob, &half, &half, &order, record, status);
  const float normal =
      *status == 0
          ? static_cast<float>(std::sqrt(record[3] * record[3] + record[4] * record[4] + record[5] * record[5]))
          : 0.0f;
  GeomBlobSetReal(blob, GEOM_SURFACE_AREA, normal);
}

void SOLID_PINNED_UVW_SEARCH(const int32_t* solid, const int* selector, const float* pinned, const float* point,
                             const float* start, float* work, float* result) {
  const int s = *selector;
  for (int d = 0; d < 3; ++d) result[d] = start[d];
  if (s >= 1 && s <= 3) result[s - 1] = *pinned;
  const auto fullInversion = [&] { SOLID_XYZ_TO_UVW(point, solid, &result[0], &result[1], &result[2], work); };
  std::vector<int32_t> surface;
  try {
    // The zero fill matters: if the builder refuses the selector or the solid, the form word stays
    // 0 and the test below sends the search to the full inversion. The 50 extra words cover the
    // header and the three body words before the solid.
    surface.assign(static_cast<size_t>(std::max(solid[GEOM_BLOB_LENGTH], 0)) + 50, 0);
  } catch (const std::bad_alloc&) {
    return fullInversion();
  }
  // The iso-parameter surface at the pinned value, over the free two in cyclic order; a failed
  // evaluation at its centre still leaves it whole.
  int status = 1;
  SURFACE_FROM_EVALUATIONS_A(solid, selector, pinned, surface.data(), &status);
  // The form is tested instead of status, which is also nonzero when just the evaluation at the
  // centre failed.
  if (surface[GEOM_BLOB_FORM] != SGM_SURFACE_FORM_ON_SOLID) return fullInversion();
  // 0-based indices of the free parameters: s = 1 gives 1 and 2 (v, w), s = 2 gives 2 and 0 (w,
  // u), s = 3 gives 0 and 1 (u, v).
  const int first = s % 3, second = (s + 1) % 3;
  float a = result[first], b = result[second];
  // The search works on the copies a and b, so when it fails result still holds the start values
  // for the fallback.
  if (GeomBuildSurfaceNearestPoint(point, surface.data(), 0, &a, &b, work) != 0) {
    // Without a surface search, local steps on the solid.
    const float from[3] = {result[0], result[1], result[2]};
    return SolidPinnedIsoSteps(solid, selector, pinned, point, from, result);
  }
  result[first] = a, result[second] = b;
}

void SGM_SOLID_FACE_SURFACE(const int32_t* solid, const int* face, int32_t* blob, int* status) {
  if (*face < 1 || *face > 6) {
    *status = 1;
    return;
  }
  // Integer division pairs the faces: face 4 gives direction 2 with value 1, face 5 gives
  // direction 3 with value 0.
  const int direction = (*face + 1) / 2;
  const float value = (*face % 2 == 0) ? 1.0f : 0.0f;
  SURFACE_FROM_EVALUATIONS_B(solid, &direction, &value, blob, status);
}
