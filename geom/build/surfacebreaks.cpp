/*
 * Builds the parameters at which a curve on a surface is to be broken, starting from natural
 * breaks and filling the gaps with samples. CURVE_ON_SURFACE_BREAKPOINTS fetches the surface's u
 * and v breaks, then branches: a piecewise cubic is intersected with them, an iso-line takes the
 * breaks of its running direction, and an iso-line on a surface that handed back a pool block goes
 * through SUBSURFACE_EDGE_BREAKPOINTS. The three paths meet in refineSpans, and refused input or
 * an overflow leaves the list 0, 1. The pool block stays with the first routine, which frees it
 * after the branches.
 */
#include "geom/build/surfacebreaks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/spansample.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geosurfbreaks.h"
#include "geom/math/blobheader.h"
#include "geom/math/cubicroots.h"
#include "utilities/memory/mempool.h"

namespace {

constexpr int kWorkMax = 2000;
constexpr int kScratch = 1000;
constexpr int kSpanRoom = 1000;

void unitList(float* list, int* count) {
  list[0] = 0.0f, list[1] = 1.0f;
  *count = 2;
}

float realAt(const int32_t* w) {
  float f;
  std::memcpy(&f, w, sizeof f);
  return f;
}

// Appends to work the parameters where the segments' cubic k (1: u, 2: v)
// meets each of the n values, mapped into the segment's break interval.
void addCrossings(const float* segments, int stride, const float* breaks, int m, int k, const float* values, int n,
                  std::vector<float>& work) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      // A root t is local to segment j, so 0.5 between breaks 0.25 and 0.5 lands at 0.375. Results
      // are appended by value and segment, not by size, so callers run thin before they use
      // neighbours as spans.
      float other[3], t[3];
      int found = 0;
      PWC_SOLVE_FOR_COORDINATE(segments + stride * j, &k, &values[i], &found, other, t, nullptr);
      // The cap also counts the break values already in work; crossings past it are dropped.
      for (int r = 0; r < found && static_cast<int>(work.size()) < kWorkMax; ++r)
        work.push_back(breaks[j] + (breaks[j + 1] - breaks[j]) * t[r]);
    }
}

void thin(std::vector<float>& v) {
  int n = static_cast<int>(v.size());
  GeomBuildSampleTolerance(v.data(), &n);
  v.resize(n);
}

// Refines each span between neighbours of work by refine(a, b, out, count)
// into list; false when the output would pass the capacity.
template <typename Refine>
bool refineSpans(const std::vector<float>& work, int capacity, float* list, int* count, Refine refine) {
  // Neighbouring spans each deliver their joint, and the capacity test counts both copies because
  // thin runs later: two spans of 201 samples make 402 and fail a capacity of 401. On false
  // neither list nor count has been written, so the caller supplies the fallback.
  std::vector<float> out, span(kSpanRoom);
  for (size_t i = 0; i + 1 < work.size(); ++i) {
    int c = 0;
    refine(work[i], work[i + 1], span.data(), &c);
    if (static_cast<int>(out.size()) + c > capacity) return false;
    out.insert(out.end(), span.begin(), span.begin() + c);
  }
  thin(out);
  std::copy(out.begin(), out.end(), list);
  *count = static_cast<int>(out.size());
  return true;
}

}  // namespace

void CURVE_ON_SURFACE_BREAKPOINTS(const int32_t* curve, const float* control, const int* capacity, float* list,
                                  int* count) {
  // A curve on a surface that it carries whole (kind 1 or 2), with its segments inside the blob.
  if (curve[GEOM_BLOB_FORM] != SGM_CURVE_FORM_ON_SURFACE || !SgmCurveFormDataFits(curve)) return unitList(list, count);
  // Both starts are 1-based, this one within the blob and body[1] within the body, hence the - 1
  // on each.
  const int32_t* body = curve + curve[GEOM_BLOB_BODY_START] - 1;
  if (body[0] != 1 && body[0] != 2) return unitList(list, count);
  const int32_t* surface = body + body[1] - 1;
  std::vector<float> breaks;
  try {
    breaks.assign(kScratch, 0.0f);
  } catch (...) {
    return unitList(list, count);
  }
  int nu = 0, nv = 0;
  MemWordIndex aux = 0;
  const int room = kScratch;
  // The nv v values follow directly on the nu u values. From here on aux may hold a block, so any
  // new early return has to free it first.
  SURFACE_SAMPLE_ARRAYS(surface, &room, breaks.data(), &nu, &nv, &aux);
  const int N = *capacity, spanRoom = kSpanRoom;
  if (body[0] == 2) {
    const int m = body[2];
    std::vector<float> B(m + 1), segs(8 * static_cast<size_t>(std::max(m, 0)));
    // With m = 2 the breaks fill body[3] to body[5] and the segments start at body[6].
    for (int j = 0; j <= m; ++j) B[j] = realAt(body + 3 + j);
    for (int j = 0; j < 8 * m; ++j) segs[j] = realAt(body + 4 + m + j);
    std::vector<float> work(B.begin(), B.end());
    addCrossings(segs.data(), 8, B.data(), m, 1, breaks.data(), nu, work);
    addCrossings(segs.data(), 8, B.data(), m, 2, breaks.data() + nu, nv, work);
    thin(work);
    if (!refineSpans(work, N, list, count, [&](float a, float b, float* out, int* c) {
          GEOM_SPAN_SUBDIVIDE_E4(&a, &b, control, curve, &spanRoom, out, c);
        }))
      unitList(list, count);
  } else {
    const int s = body[2];
    const float c0 = realAt(body + 3);
    if (aux != 0) {
      std::vector<float> work(kWorkMax);
      SUBSURFACE_EDGE_BREAKPOINTS(&s, &c0, control, capacity, &aux, &nu, &nv, breaks.data(), work.data(), count, list);
    } else {
      // With u fixed (s = 1) v runs, so the v breaks, stored behind the nu u values, cut the line.
      const float* W = s == 1 ? breaks.data() + nu : breaks.data();
      std::vector<float> work(W, W + (s == 1 ? nv : nu));
      if (!refineSpans(work, N, list, count, [&](float a, float b, float* out, int* c) {
            GeomBuildSurfaceIsoLineBreaks(&s, &c0, &a, &b, control, surface, &spanRoom, out, c);
          }))
        unitList(list, count);
    }
  }
  MEM_FREE_REAL(&aux);
}

void SUBSURFACE_EDGE_BREAKPOINTS(const int* selector, const float* value, const float* control, const int* capacity,
                                 const MemWordIndex* aux, const int* nu, const int* nv, const float* breaks,
                                 float* /*work*/, int* count, float* list) {
  const int s = *selector;
  const float c0 = *value;
  int record = 0;
  if (s == 1 && c0 == 0.0f) record = 1;
  if (s == 2 && c0 == 1.0f) record = 2;
  if (s == 1 && c0 == 1.0f) record = 3;
  if (s == 2 && c0 == 0.0f) record = 4;
  if (record == 0 || *aux == 0) return unitList(list, count);
  const int32_t* mapped = reinterpret_cast<const int32_t*>(MemElementAddress(*aux));
  // Each side record (count c, c + 1 breaks, c cubics of 8 words) lies inside the copy.
  const long long words = mapped[GEOM_BLOB_LENGTH];
  // The 1-based body start used as a 0-based index lands on the second body word, where record 1
  // begins.
  long long at = static_cast<long long>(mapped[GEOM_BLOB_BODY_START]);
  for (int k = 1; k <= record; ++k) {
    // Records vary in length, so the wanted one is reached by stepping over those before it: a
    // count of 4 takes 1 + 5 + 32 = 38 words, which is 9 * 4 + 2. A start past the end gives -1
    // and so the unit list.
    const long long n = at < words ? mapped[at] : -1;
    if (n < 1 || at + 9 * n + 2 > words) return unitList(list, count);
    if (k < record) at += 9 * n + 2;
  }
  const int32_t* rec = mapped + at;
  const int c = rec[0];
  std::vector<float> B(c + 1), cubics(8 * static_cast<size_t>(c));
  for (int j = 0; j <= c; ++j) B[j] = realAt(rec + 1 + j);
  for (int j = 0; j < 8 * c; ++j) cubics[j] = realAt(rec + 2 + c + j);
  std::vector<float> w(B.begin(), B.end());
  addCrossings(cubics.data(), 8, B.data(), c, 1, breaks, *nu, w);
  addCrossings(cubics.data(), 8, B.data(), c, 2, breaks + *nu, *nv, w);
  thin(w);
  const int spanRoom = kSpanRoom;
  if (!refineSpans(w, *capacity, list, count, [&](float a, float b, float* out, int* n) {
        GeomBuildSurfaceIsoLineBreaks(&s, &c0, &a, &b, control, mapped, &spanRoom, out, n);
      }))
    unitList(list, count);
}
