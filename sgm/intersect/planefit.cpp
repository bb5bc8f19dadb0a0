#include "sgm/intersect/planefit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "geom/eval/sgmsurface.h"
#include "geom/math/pwcfit.h"
#include "sgm/intersect/clip.h"
#include "sgm/intersect/planeclip.h"
#include "sgm/intersect/planetrace.h"
#include "utilities/memory/mempool.h"

namespace {

constexpr int PF_MAX_POINTS = 1000;
constexpr int PF_MAX_CHAINS = 50;
constexpr int PF_ORIGIN = 52054;

// The extrapolation word the run clears: the surface's, or its parent's.
int32_t* pfExtrapolationWord(int32_t* surface) {
  if (surface[0] != SGM_SURFACE_FORM_TRIMMED) return surface + 24;
  const int hl = surface[5];
  return surface + hl + surface[hl] + 22;
}

void pfBody(const float* plane, int32_t* surface, float traceTol, float fitTol, int maxWords, int* ncurves,
            int32_t* words, int* offsets, int* status) {
  *status = PLANE_FIT_OK;
  *ncurves = 0;
  const bool trimmed = surface[0] == SGM_SURFACE_FORM_TRIMMED;
  // Points and tangents with room for what clipping inserts in every chain.
  const int room = PF_MAX_POINTS + TRACE_CLIP_MAX_INSERTS * PF_MAX_CHAINS;
  const int recordWords = 2 * PF_MAX_POINTS * 6;
  const int scratchWords = PwcFitScratchWords(room);
  const int blobWords = PwcFitBlobWords(room);
  const int total = recordWords + 7 * room + scratchWords + blobWords;
  const int zero = 0;
  MemWordIndex block = 0;
  if (MEM_ALLOC_REAL(&total, &zero, &block) != 0 || block == 0) {
    *status = PLANE_FIT_NO_MEMORY;
    return;
  }
  float* records = reinterpret_cast<float*>(MemElementAddress(block));
  float* points = records + recordWords;
  float* tangents = points + 3 * room;
  int* flags = reinterpret_cast<int*>(tangents + 3 * room);
  float* scratch = reinterpret_cast<float*>(flags + room);
  int32_t* blob = reinterpret_cast<int32_t*>(scratch + scratchWords);

  const int maxPoints = PF_MAX_POINTS, maxChains = PF_MAX_CHAINS, mode = 2, width = 6;
  int chains = 0, counts[PF_MAX_CHAINS] = {}, n = 0, tangential = 0, traceStatus = 0;
  PLANE_SURFACE_TRACE(plane, surface, &traceTol, &maxPoints, &maxChains, &mode, &width, &chains, counts, &n, records,
                      &tangential, &traceStatus);
  if (traceStatus != 0) {
    *status = PLANE_FIT_TRACE_FAILED;
    MEM_FREE_REAL(&block);
    return;
  }
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) points[3 * i + c] = records[6 * i + c], tangents[3 * i + c] = records[6 * i + 3 + c];
  std::fill(flags, flags + room, tangential ? 0 : 1);

  int next = 1;
  auto fit = [&](int first, int count) {
    const int fitMode = 3;
    int fitStatus = 0;
    PWC_FIT_POINTS(points + 3 * first, &count, &fitMode, blob, scratch, reinterpret_cast<int*>(scratch), &fitStatus,
                   &fitTol, flags + first, tangents + 3 * first, &PF_ORIGIN);
    if (fitStatus != 0) {
      *status = PLANE_FIT_FIT_FAILED;
      return;
    }
    const int length = blob[1];
    if (next + length - 1 > maxWords) {
      *status = PLANE_FIT_NO_ROOM;
      return;
    }
    std::memcpy(words + next - 1, blob, sizeof(int32_t) * static_cast<size_t>(length));
    offsets[(*ncurves)++] = next;
    next += length;
  };
  int start = 0, all = n;
  std::vector<int> runs(2 * (PF_MAX_POINTS + TRACE_CLIP_MAX_INSERTS));
  for (int j = 0; j < chains && *status == PLANE_FIT_OK; ++j) {
    int cnt = counts[j];
    if (!trimmed) {
      if (cnt >= 2) fit(start, cnt);
      start += cnt;
      continue;
    }
    int behind = all - start, nruns = 0;
    const int threeD = 1;
    PLANE_TRACE_CLIP_TO_TRIM(plane, surface, &cnt, &behind, points + 3 * start, tangents + 3 * start, &threeD, &nruns,
                             runs.data());
    all += cnt - counts[j];
    for (int k = 0; k < nruns && *status == PLANE_FIT_OK; ++k)
      if (runs[2 * k + 1] > runs[2 * k]) fit(start + runs[2 * k] - 1, runs[2 * k + 1] - runs[2 * k] + 1);
    start += cnt;
  }
  MEM_FREE_REAL(&block);
}

}  // namespace

void INTERSECT_PLANE_SURFACE_BY_FIT(const float* plane, int32_t* surface, const float* traceTol, const float* fitTol,
                                    const int* maxWords, int* ncurves, int32_t* words, int* offsets, int* status) {
  int32_t* ext = pfExtrapolationWord(surface);
  const int32_t saved = *ext;
  *ext = 0;
  pfBody(plane, surface, *traceTol, *fitTol, *maxWords, ncurves, words, offsets, status);
  *ext = saved;
}

void INTERSECT_PLANE_SURFACE_BY_FIT_EXT(const float* plane, int32_t* surface, const float* traceTol,
                                        const float* fitTol, const int* maxWords, int* ncurves, int32_t* words,
                                        int* offsets, int* status) {
  pfBody(plane, surface, *traceTol, *fitTol, *maxWords, ncurves, words, offsets, status);
}

void IntersectPlaneSurfaceByFitShim(const float* plane, int32_t* surface, float traceTol, float fitTol, int maxWords,
                                    int* ncurves, int32_t* words, int* offsets, int* status) {
  INTERSECT_PLANE_SURFACE_BY_FIT(plane, surface, &traceTol, &fitTol, &maxWords, ncurves, words, offsets, status);
}
