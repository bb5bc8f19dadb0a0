// Refit of parameter-plane segments to the geometry tolerance.
#include "geom/build/pwcrefit.h"

#include <algorithm>

#include "geom/build/buildhooks.h"
#include "geom/build/curvechain.h"
#include "geom/build/curveonsurface.h"
#include "geom/build/samplefit.h"
#include "geom/math/blobheader.h"
#include "geom/math/uvchain.h"
#include "utilities/memory/mempool.h"

namespace {

constexpr int kNoMemory = 1000025;
constexpr int kWorkWords = 20000;

struct Block {
  MemWordIndex index = 0;
  ~Block() { MEM_FREE_REAL(&index); }
  int alloc(int words) {
    const int zero = 1;
    return MEM_ALLOC_REAL(&words, &zero, &index);
  }
  int32_t* words() const { return MemElementAddress(index); }
};

}  // namespace

// Alternates measuring and refitting: each pass builds the curve on the surface from the current
// segments, compares it with the reference and, if it is not close enough, samples again at a
// smaller tolerance h.
int PWC_REFIT_TO_TOLERANCE(const int32_t* reference, int32_t* surface, const MemWordIndex* handle, int* count,
                           float* segments, const int* maxPasses, float* deviation) {
  const float tol = GeomBuildGeometryTolerance();
  float h = tol;
  Block work;
  const float* current = segments;
  int n = *count;
  bool refitted = false;
  *deviation = -1.0f;
  for (int pass = 1;; ++pass) {
    {
      // Freed at the end of this scope, before the refit runs.
      Block curve;
      const int words = surface[GEOM_BLOB_LENGTH] + 12 * n + 37;
      if (curve.alloc(words) != 0) return kNoMemory;
      if (n >= 1) {
        if (CurveFitSegmentsWords(n, surface) > words) return kNoMemory;
        const int three = 3, origin = GEOM_ORIGIN_OWN, noMatrix = 0;
        int status = 0;
        CURVE_FIT_SEGMENTS_A(&n, &three, current, surface, &origin, &noMatrix, nullptr, curve.words(), &status);
        int reversed = 0;
        SGM_CVCOMP2(reference, curve.words(), &tol, &tol, deviation, &reversed);
      }
    }
    // The caller's segments are overwritten only here, once a refit has been measured and found
    // close enough. With n below 1 nothing was measured and deviation is still -1.
    if (n >= 1 && *deviation < tol) {
      if (refitted) {
        std::copy(current, current + UV_SEGMENT_WORDS * n, segments);
        *count = n;
      }
      return 0;
    }
    if (h / tol >= 1e6f) return 0;
    // The step shrinks with the square of h and with the miss: for tol 0.01, h 0.01 and deviation
    // 0.05, h becomes 0.0001 / 0.5 = 0.0002. The floor is 1e-6.
    h = std::max(h * h / (10.0f * std::max(*deviation, tol)), 1e-6f);
    // Allocated once and kept for all passes, since current points into it after the first refit.
    if (work.index == 0 && work.alloc(kWorkWords) != 0) return kNoMemory;
    float* out = reinterpret_cast<float*>(work.words()) + kWorkWords / 2;
    int g = 0;
    SGM_FIT_PWC_THROUGH_SAMPLES_E3(reference, surface, handle, &g, &h, out);
    if (g <= 0) return 0;
    current = out;
    n = g;
    refitted = true;
    if (pass >= *maxPasses) return 0;
  }
}
