#include "sgm/intersect/planefit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geosurface.h"
#include "geom/math/pwcfit.h"
#include "sgm/intersect/clip.h"
#include "sgm/intersect/planeclip.h"
#include "sgm/intersect/ixcommon.h"
#include "sgm/intersect/planetrace.h"
#include "sgm/intersect/tracer.h"
#include "sgm/intersect/tracestate.h"
#include "sgm/sgmsurface.h"
#include "sgm/toolkit/sgmequalarc.h"
#include "utilities/memory/mempool.h"

namespace {

constexpr int PF_MAX_POINTS = 1000;
constexpr int PF_MAX_CHAINS = 50;
constexpr int PF_ORIGIN = 52054;

// Most chains whose ends are looked at on a surface with collapsed edges.
constexpr int PF_MAX_POLE_CHAINS = 20;

// The extrapolation word the run clears: the surface's, or its parent's.
int32_t* pfExtrapolationWord(int32_t* surface) {
  if (surface[0] != SGM_SURFACE_FORM_TRIMMED) return surface + 24;
  const int hl = surface[5];
  return surface + hl + surface[hl] + 22;
}

// Chains that touch the collapsed edges of a trimmed surface: a chain that
// starts on one is turned round to end there; a chain from one collapsed
// edge to another is cut at its middle point (which both halves keep), the
// first half turned round, so both halves run from the middle to a
// collapsed edge. n and the chain counts grow; split lists the 0-based
// number of each chain's first half. Nothing is done for more chains than
// PF_MAX_POLE_CHAINS.
void PLANE_TRACE_SPLIT_AT_POLES(const int32_t* surface, int* chains, int* counts, int* n, float* points,
                                float* tangents, int* flags, std::vector<int>& split) {
  if (*chains > PF_MAX_POLE_CHAINS) return;
  const TraceState& ts = SgmTraceState();
  const int hl = surface[5];
  const int32_t* base = surface + hl + surface[hl] - 2;
  auto onEdge = [&](const float* p) {
    float u = -1, v = -1, r[12] = {};
    SGM_NEAREST_POINT_ON_SURFACE(p, base, &u, &v, r);
    const float x = ts.degenerate == 1 ? u : v;
    return x <= 0.001f || std::fabs(1 - x) <= 0.001f;
  };
  auto turn = [&](int first, int count) {
    const int three = 3;
    POINT_RECORDS_REVERSE(&count, &three, points + 3 * first);
    POINT_RECORDS_REVERSE(&count, &three, tangents + 3 * first);
    for (int i = first; i < first + count; ++i)
      for (int c = 0; c < 3; ++c) tangents[3 * i + c] = -tangents[3 * i + c];
  };
  int start = 0;
  for (int j = 0; j < *chains; ++j) {
    const int c = counts[j];
    if (c < 1 || !onEdge(points + 3 * start)) {
      start += c;
      continue;
    }
    if (!onEdge(points + 3 * (start + c - 1))) {
      turn(start, c);
      start += c;
      continue;
    }
    if (c < 3 || *chains >= PF_MAX_CHAINS) {
      start += c;
      continue;
    }
    // Point h (1-based) copied after itself.
    const int h = c / 2, at = start + h;
    const int moving = *n - at;
    std::memmove(points + 3 * (at + 1), points + 3 * at, sizeof(float) * 3 * static_cast<size_t>(moving));
    std::memmove(tangents + 3 * (at + 1), tangents + 3 * at, sizeof(float) * 3 * static_cast<size_t>(moving));
    std::memmove(flags + at + 1, flags + at, sizeof(int) * static_cast<size_t>(moving));
    std::copy(points + 3 * (at - 1), points + 3 * at, points + 3 * at);
    std::copy(tangents + 3 * (at - 1), tangents + 3 * at, tangents + 3 * at);
    flags[at] = flags[at - 1];
    ++*n;
    turn(start, h);
    std::copy_backward(counts + j + 1, counts + *chains, counts + *chains + 1);
    counts[j] = h;
    counts[j + 1] = c - h + 1;
    ++*chains;
    split.push_back(j);
    start += c + 1;
    ++j;
  }
}

// Joins the two curves of every split chain into one (the equal-arc
// division into one piece through both, within the geometry tolerance);
// curveOf[j] is the number of chain j's curve, -1 when it gave none or
// several. The curves, their offsets and count are rewritten; a pair that
// does not join stays as it was, and nothing is joined when the joined
// curves would not fit the room.
void PLANE_TRACE_REJOIN_SPLIT(const std::vector<int>& split, const std::vector<int>& curveOf, int maxWords,
                              int* ncurves, int32_t* words, int* offsets) {
  std::vector<std::vector<int32_t>> curves;
  for (int k = 0; k < *ncurves; ++k) {
    const int32_t* c = words + offsets[k] - 1;
    curves.emplace_back(c, c + c[1]);
  }
  std::vector<bool> drop(curves.size(), false);
  const float tol = static_cast<float>(sgmix::geometryTolerance());
  for (int j : split) {
    const int a = curveOf[j], b = curveOf[j + 1];
    if (a < 0 || b < 0 || b != a + 1) continue;
    std::vector<int32_t> input(curves[a]);
    input.insert(input.end(), curves[b].begin(), curves[b].end());
    const int two = 2, capacity = static_cast<int>(input.size()) + 4000;
    int one = 1, st = 1;
    std::vector<int> positions(3);
    std::vector<int32_t> joined(capacity, 0);
    CURVE_EQUAL_ARC_POINTS_B(&two, input.data(), &one, &capacity, &tol, positions.data(), joined.data(), &st);
    if (st != 0 || one != 1) continue;
    const int32_t* j1 = joined.data() + positions[0] - 1;
    curves[a].assign(j1, j1 + j1[1]);
    drop[b] = true;
  }
  // The joined curves replace the outputs when they fit the room.
  size_t words1 = 0;
  for (size_t k = 0; k < curves.size(); ++k)
    if (!drop[k]) words1 += curves[k].size();
  if (words1 > static_cast<size_t>(maxWords)) return;
  int next = 1, count = 0;
  for (size_t k = 0; k < curves.size(); ++k) {
    if (drop[k]) continue;
    std::copy(curves[k].begin(), curves[k].end(), words + next - 1);
    offsets[count++] = next;
    next += static_cast<int>(curves[k].size());
  }
  *ncurves = count;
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
  std::vector<int> split;
  const TraceState& ts = SgmTraceState();
  if (trimmed && (ts.degenerate == 1 || ts.degenerate == 2) && ts.collapsedAt0 && ts.collapsedAt1)
    PLANE_TRACE_SPLIT_AT_POLES(surface, &chains, counts, &n, points, tangents, flags, split);
  std::vector<int> curveOf(chains, -1);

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
    const int before = *ncurves;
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
    if (*ncurves == before + 1) curveOf[j] = before;
    start += cnt;
  }
  if (*status == PLANE_FIT_OK && !split.empty())
    PLANE_TRACE_REJOIN_SPLIT(split, curveOf, maxWords, ncurves, words, offsets);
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
