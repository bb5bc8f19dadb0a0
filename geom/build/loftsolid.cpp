/*
 * Assembles one solid blob from a run of surface blobs. The lengths are checked first since they
 * locate every surface, then corners are aligned on request, cross parameters are derived, and
 * finally header, parameters and surface copies are written. The output blob is touched only after
 * all checks have passed, but the input surfaces may already carry new orientation codes by then.
 */
#include "geom/build/loftsolid.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/loftalign.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"

namespace {

constexpr int kLoftSolidForm = 2004;

// Status starts at 1, so each bare return below reports failure.
void loftSolid(const int* np, int32_t* surfaces, const int* byDistance, const int* origin, const int* transformFlag,
               const float* matrix, bool align, int32_t* blob, int* status) {
  *status = 1;
  const int n = *np;
  if (n < 2 || n > 25) return;
  std::vector<int> offsets(static_cast<size_t>(n));
  offsets[0] = 1;
  for (int i = 1; i < n; ++i) {
    // Offsets count from 1, as the alignment expects, hence the - 1 at each use. A length shorter
    // than a surface header would misplace all later surfaces, so it ends the call.
    const int length = surfaces[offsets[i - 1] - 1 + GEOM_BLOB_LENGTH];
    if (length < GEOM_SURFACE_BODY) return;
    offsets[i] = offsets[i - 1] + length;
  }
  if (surfaces[offsets[n - 1] - 1 + GEOM_BLOB_LENGTH] < GEOM_SURFACE_BODY) return;
  int collapsed = 0;
  // Looks at the first surface alone; the answer decides which end the alignment walks from.
  SGM_SURFACE_HAS_COLLAPSED_EDGE(np, surfaces, &collapsed);
  if (align) {
    int st = 0;
    LOFT_SURFACES_ORIENT(np, surfaces, offsets.data(), &collapsed, &st);
    if (st != 0) {
      *status = st;
      return;
    }
  }
  std::vector<float> t(static_cast<size_t>(n));
  // Cross parameters are running sums of the distances between successive centres, scaled to end
  // at 1. Alignment comes before this, so the centres are taken from the oriented surfaces.
  if (*byDistance == 1) {
    float previous[3] = {}, centre[3];
    t[0] = 0.0f;
    for (int i = 0; i < n; ++i) {
      int st = 0;
      SgmSurfaceEvaluate(surfaces + offsets[i] - 1, 0.5f, 0.5f, 0, centre, &st);
      if (st == 1) return;
      if (i > 0) {
        const float x = centre[0] - previous[0], y = centre[1] - previous[1], z = centre[2] - previous[2];
        t[i] = t[i - 1] + std::sqrt(x * x + y * y + z * z);
      }
      std::memcpy(previous, centre, sizeof previous);
    }
    // Written so that NaN fails as well as zero. The total sits in the last entry and is divided
    // last, so it stays intact during the loop: 0, 2, 5 becomes 0, 0.4, 1.
    if (!(t[n - 1] > 0.0f)) return;
    for (int i = 0; i < n; ++i) t[i] /= t[n - 1];
  } else {
    const float step = 1.0f / static_cast<float>(n - 1);
    for (int i = 0; i < n; ++i) t[i] = static_cast<float>(i) * step;
  }
  GeomBlobHeaderInit(GEOM_SOLID_BODY, kLoftSolidForm, *origin, *transformFlag, matrix, blob);
  blob[GEOM_BLOB_LENGTH] = 0;
  // Index from 0 of the count; the n parameters follow it, and word is where the first surface
  // copy goes.
  int body = GEOM_SOLID_BODY - 1;
  int word = body + 1 + n;
  // Alignment is tested on the actual address in blob, so the layout depends on where the caller's
  // buffer lies.
  if (SGM_BLOB_FORM_IN_SET(surfaces) == 1 && MEM_IS_DOUBLE_ALIGNED(blob + word) == 0) {
    blob[GEOM_BLOB_BODY_START] = GEOM_SOLID_BODY + 1;
    ++body, ++word;
  }
  blob[body] = n;
  GeomBlobSetReals(blob, body + 1, t.data(), n);
  int previousCopy = -1;
  for (int i = 0; i < n; ++i) {
    const int32_t* s = surfaces + offsets[i] - 1;
    // The spare word is added to the length of the copy before it, so stepping from copy to copy
    // by length still lands on the next surface. The source's length word is not changed.
    if (i > 0 && SGM_BLOB_FORM_IN_SET(s) == 1 && MEM_IS_DOUBLE_ALIGNED(blob + word) == 0) {
      ++blob[previousCopy + GEOM_BLOB_LENGTH];
      ++word;
    }
    const int length = s[GEOM_BLOB_LENGTH];
    std::memmove(blob + word, s, sizeof(int32_t) * static_cast<size_t>(length));
    previousCopy = word;
    word += length;
  }
  blob[GEOM_BLOB_LENGTH] = word;
  *status = 0;
}

}  // namespace

void SGM_SURFACE_HAS_COLLAPSED_EDGE(const int*, const int32_t* surface, int* result) {
  *result = 0;
  const float tol = GeomBuildGeometryTolerance();
  const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  float q[4][3] = {};
  for (int c = 0; c < 4; ++c) {
    int st = 0;
    SgmSurfaceEvaluate(surface, corners[c][0], corners[c][1], 0, q[c], &st);
  }
  // Compares squared lengths, which spares the roots; an edge exactly as long as the tolerance
  // counts as collapsed.
  const float limit = tol * tol;
  for (int e = 0; e < 4; ++e) {
    const float* a = q[e];
    const float* b = q[(e + 1) % 4];
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    if (x * x + y * y + z * z <= limit) {
      *result = 1;
      return;
    }
  }
}

// An upper bound, as not every surface needs its alignment word. Surfaces of 28 and 33 words give
// 29 + 1 + 2 + 61 + 2 = 95.
int SgmLoftSolidSize(int n, int surfaceWords) { return 29 + 1 + n + surfaceWords + n; }

void LOFT_SOLID_THROUGH_SURFACES(const int* n, int32_t* surfaces, const int* byDistance, const int*, const int* origin,
                                 const int* transformFlag, const float* matrix, int32_t* blob, int* status) {
  loftSolid(n, surfaces, byDistance, origin, transformFlag, matrix, true, blob, status);
}

void LOFT_SOLID_THROUGH_SURFACES_OPT(const int* n, int32_t* surfaces, const int* byDistance, const int*,
                                     const int* origin, const int* transformFlag, const float* matrix, const int* align,
                                     int32_t* blob, int* status) {
  loftSolid(n, surfaces, byDistance, origin, transformFlag, matrix, *align != 0, blob, status);
}
