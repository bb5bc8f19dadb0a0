// Form-110 curve blobs from parameter-plane segments.
#include "geom/build/curveonsurface.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/math/blobheader.h"

namespace {

constexpr int kH = GEOM_CURVE_BODY;  // header length
constexpr int kTypeSegments = 2;

// The n + 1 breaks from kH + 2 and the 8 n reals after them end just before kH + 9 n + 3; an odd
// index is moved up by one.
int surfaceStart(int n) {
  const int first = kH + 9 * n + 3;
  return first % 2 == 0 ? first : first + 1;
}

}  // namespace

int CurveFitSegmentsWords(int n, const int32_t* surface) { return surfaceStart(n) + surface[GEOM_BLOB_LENGTH]; }

void CURVE_FIT_SEGMENTS_A(const int* n, const int* dim, const float* segments, const int32_t* surface, const int* word2,
                          const int* matrixFlag, const float* matrix, int32_t* blob, int* status) {
  if (*n < 1 || (*dim != 2 && *dim != 3)) {
    *status = 1;
    return;
  }
  *status = 0;
  const int m = *n, stride = 4 * *dim;
  GeomBlobHeaderInit(GEOM_CURVE_BODY, 110, *word2, *matrixFlag, matrix, blob);
  blob[kH + 1] = m;
  GeomBlobSetReal(blob, kH + 2, 0.0f);
  std::vector<double> sums(static_cast<size_t>(m));
  double total = 0.0;
  for (int i = 0; i < m; ++i) {
    const float* s = segments + static_cast<long>(stride) * i;
    // Words 2 and 6 are the start tangent's u and v, words 3 and 7 the end tangent's.
    total += std::hypot(s[2], s[6]) + std::hypot(s[3], s[7]);
    sums[i] = total;
  }
  for (int i = 0; i < m; ++i) {
    // Tangent sums of 2 and 6 put the inner break at 0.25; with hardly any tangent length, four
    // segments get breaks at 0.25, 0.5, 0.75 and 1.
    const double b = total < 1e-6 ? static_cast<double>(i + 1) / m : sums[i] / total;
    GeomBlobSetReal(blob, kH + 3 + i, static_cast<float>(b));
  }
  GeomBlobSetReal(blob, kH + 2 + m, 1.0f);
  for (int i = 0; i < m; ++i) GeomBlobSetReals(blob, kH + m + 3 + 8 * i, segments + static_cast<long>(stride) * i, 8);
  const int at = surfaceStart(m);
  std::memcpy(blob + at, surface, sizeof(int32_t) * static_cast<size_t>(surface[GEOM_BLOB_LENGTH]));
  blob[kH - 1] = kTypeSegments;
  // Counted from 1 at the type word, as cjDataJoints reads it.
  blob[kH] = at - kH + 2;
  blob[GEOM_BLOB_LENGTH] = at + surface[GEOM_BLOB_LENGTH];
}
