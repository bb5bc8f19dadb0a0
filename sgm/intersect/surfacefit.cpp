/*
 * Traces the intersection of two surfaces, cuts the branches where a face is trimmed and turns the
 * pieces of two or more points into curve blobs. Both public entries go through fitEntry and
 * differ only in whether form 1002 counts as trimmed. fitBody works in one pool block holding
 * records, points, tangents, flags, scratch and a single blob reused for each fit. Branches lie
 * end to end in the point arrays and must be handled in order, because clipping may lengthen one
 * and so move those after it.
 */
#include "sgm/intersect/surfacefit.h"

#include <algorithm>
#include <cstring>

#include "geom/math/pwcfit.h"
#include "geom/eval/geosurface.h"
#include "sgm/intersect/clip.h"
#include "sgm/intersect/tracer.h"
#include "sgm/intersect/tracestate.h"
#include "utilities/memory/mempool.h"

namespace {

constexpr int kMaxPoints = 400;
constexpr int kMaxBranches = 50;
constexpr int kBlockWords = 30000;
constexpr int kCurveOrigin = 52054;

void fitBody(int32_t* a, int32_t* b, bool trimA, bool trimB, float traceTol, float fitTol, int capacity,
             int* curveCount, int32_t* curves, int* offsets, int* status) {
  *status = 0;
  // Work memory: the tracer's records, then the points, tangents and flags
  // with room for inserted points, the fitting scratch and the fitted blob.
  const int room = kMaxPoints + TRACE_CLIP_MAX_INSERTS * kMaxBranches;
  const int recordWords = 2 * kMaxPoints * 6;
  const int scratchWords = PwcFitScratchWords(room);
  const int blobWords = PwcFitBlobWords(room);
  // Seven words a point cover three coordinates, three tangent components and one flag; the block
  // is never smaller than kBlockWords.
  const int words = std::max(kBlockWords, recordWords + 7 * room + scratchWords + blobWords);
  const int zero = 0;
  MemWordIndex block = 0;
  if (MEM_ALLOC_REAL(&words, &zero, &block) != 0 || block == 0) {
    *status = 1;
    return;
  }
  float* base = reinterpret_cast<float*>(MemElementAddress(block));
  float* records = base;
  float* points = records + recordWords;
  float* tangents = points + 3 * room;
  int* flags = reinterpret_cast<int*>(tangents + 3 * room);
  float* scratch = reinterpret_cast<float*>(flags + room);
  int32_t* blob = reinterpret_cast<int32_t*>(scratch + scratchWords);

  // A lone trimmed surface always ends up as s2, which is why the single-face clip below passes
  // which = 2.
  const bool swapped = trimA && !trimB;
  int32_t* s1 = swapped ? b : a;
  int32_t* s2 = swapped ? a : b;
  const int mode = 2, width = 6, maxPoints = kMaxPoints, maxBranches = kMaxBranches;
  int branches = 0, counts[kMaxBranches] = {}, n = 0, tangential = 0, traceStatus = 0;
  TRACE_SURFACE_INTERSECTION(s1, s2, &traceTol, &maxPoints, &maxBranches, &mode, &width, &branches, counts, &n, records,
                             &tangential, &traceStatus);
  if (traceStatus != 0) {
    *status = 2;
    MEM_FREE_REAL(&block);
    return;
  }
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) points[3 * i + c] = records[6 * i + c], tangents[3 * i + c] = records[6 * i + 3 + c];
  const int flag = tangential ? 0 : 1;
  std::fill(flags, flags + room, flag);

  *curveCount = 0;
  // next is the 1-based word for the next curve, start the 0-based first point of the current
  // branch, total the points now in the arrays.
  int next = 1, start = 0, total = n;
  auto fit = [&](int first, int count) {
    const int fitMode = 3;
    int fitStatus = 0;
    PWC_FIT_POINTS(points + 3 * first, &count, &fitMode, blob, scratch, reinterpret_cast<int*>(scratch), &fitStatus,
                   &fitTol, flags + first, tangents + 3 * first, &kCurveOrigin);
    if (fitStatus != 0) {
      *status = 3;
      return false;
    }
    const int length = blob[1];
    // The last word written would be next + length - 1: with next 101 and length 50 that is 150,
    // so a capacity of 150 still fits.
    if (next + length - 1 > capacity) {
      *status = 6;
      return false;
    }
    std::memcpy(curves + next - 1, blob, sizeof(int32_t) * static_cast<size_t>(length));
    offsets[(*curveCount)++] = next;
    next += length;
    return true;
  };
  for (int j = 0; j < branches && *status == 0; ++j) {
    int cnt = counts[j];
    const int behind = total - start;
    int pieces[2 * (kMaxPoints + TRACE_CLIP_MAX_INSERTS)], np = 0;
    if (!trimA && !trimB) {
      np = 1, pieces[0] = 1, pieces[1] = cnt;
    } else if (trimA && trimB) {
      CLIP_BRANCH_TO_TRIMMED_FACES(a, b, &cnt, &behind, points + 3 * start, flags + start, tangents + 3 * start, &np,
                                   pieces);
    } else {
      const int projection = 1, which = 2;
      CLIP_BRANCH_TO_TRIMMED_FACE(s1, s2, &cnt, &behind, points + 3 * start, tangents + 3 * start, &projection, &np,
                                  pieces, &which);
    }
    // If clipping grows a branch from 120 to 123 points, total rises by 3 and start later advances
    // by 123, past the inserted points.
    total += cnt - counts[j];
    // Pieces are 1-based inclusive ranges within the branch: with start 120, piece 5 to 9 is
    // fitted from index 124 with 5 points.
    for (int k = 0; k < np && *status == 0; ++k)
      if (pieces[2 * k + 1] > pieces[2 * k]) fit(start + pieces[2 * k] - 1, pieces[2 * k + 1] - pieces[2 * k] + 1);
    start += cnt;
  }
  MEM_FREE_REAL(&block);
}

void fitEntry(int32_t* a, int32_t* b, bool trimA, bool trimB, const float* traceTol, const float* fitTol,
              const int* capacity, int* curveCount, int32_t* curves, int* offsets, int* status) {
  SgmTraceReleaseGeneralData();
  // Both words are read before either is cleared, so one blob passed as both a and b still gets
  // its value back.
  const int32_t saved[2] = {a[24], b[24]};
  a[24] = 0, b[24] = 0;
  fitBody(a, b, trimA, trimB, *traceTol, *fitTol, *capacity, curveCount, curves, offsets, status);
  SgmTraceReleaseGeneralData();
  a[24] = saved[0], b[24] = saved[1];
}

}  // namespace

void INTERSECT_SURFACES_BY_FIT(int32_t* a, int32_t* b, const float* traceTol, const float* fitTol, const int* capacity,
                               int* curveCount, int32_t* curves, int* offsets, int* status) {
  fitEntry(a, b, a[0] == SGM_SURFACE_FORM_TRIMMED, b[0] == SGM_SURFACE_FORM_TRIMMED, traceTol, fitTol, capacity,
           curveCount, curves, offsets, status);
}

void INTERSECT_SURFACES_BY_FIT_UNTRIMMED(int32_t* a, int32_t* b, const float* traceTol, const float* fitTol,
                                         const int* capacity, int* curveCount, int32_t* curves, int* offsets,
                                         int* status) {
  fitEntry(a, b, false, false, traceTol, fitTol, capacity, curveCount, curves, offsets, status);
}
