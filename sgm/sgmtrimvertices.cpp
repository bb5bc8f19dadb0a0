/*
 * Collects the distinct start points of a surface's trimming edges, or the corners of an untrimmed
 * one, and finds the one nearest to a point. For a trimmed surface, tvTrimData locates the
 * trimming words, and two sequences are then walked in step: the edge table behind the parent
 * blob, giving edges per loop and segments per edge, and the segment words that start five words
 * after F. The driver counts the edges first to size the record buffer, then fills it and passes
 * it to the closest-point search.
 */
#include "sgm/sgmtrimvertices.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "geom/build/closestpoints.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "sgm/sgmblob.h"

namespace {

constexpr float kTvDuplicate = 0.005f;

// The trimming data of a trimmed surface: the blob they are counted in,
// the 0-based word F of the parent position (the loop count at F - 1) and
// the end of that blob, past which nothing is read.
struct TvTrim {
  const int32_t* origin = nullptr;
  const int32_t* end = nullptr;
  int F = 0;
  const int32_t* parent = nullptr;
  int loops = 0;
};
bool tvTrimData(const int32_t* blob, TvTrim* t) {
  if (SgmBlobIsTrimmed(blob) != 1) return false;
  int offset = 0;
  const int32_t* origin = blob;
  if (SgmBlobGetParentOffset(blob, &offset, &origin) != 0 || offset < 2) return false;
  t->origin = origin ? origin : blob;
  const int32_t length = t->origin[GEOM_BLOB_LENGTH];
  // Words F to F + 4 must exist: the parent position and the four limits of the trimming window.
  if (length < offset + 5) return false;
  t->end = t->origin + length;
  t->F = offset;
  t->loops = t->origin[t->F - 1];
  // The sum is formed in 64 bits so that a large stored position cannot overflow before the range
  // test. With F = 40 and 100 stored there, the parent starts at word 138.
  const long long parent = static_cast<long long>(t->F) + t->origin[t->F] - 2;
  // The parent's closed flags (words 22, 23) and its length lie inside.
  if (parent < t->F + 5 || parent + 24 > length) return false;
  t->parent = t->origin + parent;
  // The parent's own length is bounded because the edge table is found by stepping over it. The
  // table may still begin exactly at end, so its readers test for that.
  if (t->parent[GEOM_BLOB_LENGTH] < 24 || t->parent[GEOM_BLOB_LENGTH] > length - parent) return false;
  return t->loops >= 0;
}
// The per-loop edge table after the parent blob.
const int32_t* tvEdgeTable(const TvTrim& t) { return t.parent + t.parent[GEOM_BLOB_LENGTH]; }

bool tvNear(const float* a, const float* b) {
  const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) <= kTvDuplicate;
}

// The point at (u, v) into p; false when the evaluation fails.
bool tvEvalPoint(const int32_t* surface, float u, float v, float* p) {
  float r[24];
  int st = 0;
  const int zero = 0;
  SGM_SURFACE_EVALUATE(surface, &u, &v, &zero, r, &st);
  if (st == 1) return false;
  std::memcpy(p, r, 3 * sizeof(float));
  return true;
}

}  // namespace

int SGM_DBQ_TS_NLPS(const int32_t* blob) {
  TvTrim t;
  return tvTrimData(blob, &t) ? t.loops : 0;
}

int SGM_DBQ_EDLP(const int32_t* blob, const int* loop) {
  TvTrim t;
  if (!tvTrimData(blob, &t) || *loop < 1 || *loop > t.loops) return 0;
  const int32_t* e = tvEdgeTable(t);
  // A table entry is an edge count followed by one segment count per edge, so loop i is reached
  // only by stepping over the earlier ones. In 4,1,1,1,1,3,... the second loop starts five words
  // in.
  for (int i = 1; i < *loop; ++i) {
    if (e >= t.end || e[0] < 0 || t.end - e <= e[0]) return 0;
    e += 1 + e[0];
  }
  return e < t.end && e[0] > 0 ? e[0] : 0;
}

void EDGE_LOOP_COUNT(const int32_t* blob, int* count) {
  *count = 0;
  const int loops = SGM_DBQ_TS_NLPS(blob);
  for (int i = 1; i <= loops; ++i) *count += SGM_DBQ_EDLP(blob, &i);
}

void TRIM_LOOP_SAMPLE(const int32_t* blob, int* n, float* records) {
  *n = 0;
  TvTrim t;
  if (SgmBlobIsTrimmed(blob) != 1) {
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int c = 0; c < 4; ++c) {
      float* rec = records + 5 * *n;
      // The point goes straight into the next free record, which counts only once n is raised; a
      // rejected corner is overwritten by the next.
      if (!tvEvalPoint(blob, corners[c][0], corners[c][1], rec)) continue;
      bool keep = true;
      if (c == 1 && *n > 0)
        keep = !tvNear(rec, records + 5 * (*n - 1));
      else
        for (int k = 0; k < *n && keep; ++k) keep = !tvNear(rec, records + 5 * k);
      if (!keep) continue;
      rec[3] = corners[c][0], rec[4] = corners[c][1];
      ++*n;
    }
    return;
  }
  if (!tvTrimData(blob, &t)) return;
  const int32_t* o = t.origin;
  const float umin = GeomBlobReal(o, t.F + 1), umax = GeomBlobReal(o, t.F + 2);
  const float vmin = GeomBlobReal(o, t.F + 3), vmax = GeomBlobReal(o, t.F + 4);
  const float du = umax - umin, dv = vmax - vmin;
  const bool self = blob[GEOM_BLOB_FORM] == SGM_SURFACE_FORM_COMPOSITE_TRIM;
  const int32_t* surface = self ? blob : t.parent;
  const bool closedU = t.parent[22] != 0, closedV = t.parent[23] != 0;
  // Evaluating the parent leaves out the trimmed blob's own matrix, so it is applied to the point
  // below. A composite trim is evaluated as itself and needs no such step.
  const bool placed = blob[GEOM_BLOB_TRANSFORM] != 0 && !self;
  float A[12];
  if (placed) GeomBlobGetReals(blob, GEOM_BLOB_MATRIX, A, 12);
  // The parameters the caller evaluates the blob at (its orientation code).
  const int code = blob[GEOM_BLOB_DIRECTION];
  const long long length = t.end - o;
  long long seg = t.F + 5;
  const int32_t* counts = tvEdgeTable(t);
  for (int loop = 0; loop < t.loops; ++loop) {
    ++seg;  // the loop's segment count
    if (counts >= t.end) return;
    const int edges = *counts++;
    if (edges < 0 || t.end - counts < edges) return;
    for (int e = 0; e < edges; ++e) {
      const int s = *counts++;
      if (s < 0 || seg + 12 > length) return;
      // The edge's start is taken from words 0 and 4 of its first segment.
      float u = GeomBlobReal(o, static_cast<int>(seg)), v = GeomBlobReal(o, static_cast<int>(seg) + 4);
      if (closedU) {
        // One period is taken off or added: 1.2 becomes 0.2, while exactly 1 stays.
        if (u > 1.0f) u -= 1.0f;
        if (u < 0.0f) u += 1.0f;
      }
      if (closedV) {
        if (v > 1.0f) v -= 1.0f;
        if (v < 0.0f) v += 1.0f;
      }
      float* rec = records + 5 * *n;
      // All 12-word segments of the edge are passed before evaluating, so that a skipped vertex
      // still leaves seg at the next edge.
      seg += 12LL * s;
      if (!tvEvalPoint(surface, u, v, rec)) continue;
      if (placed) {
        float q[3];
        for (int r = 0; r < 3; ++r)
          q[r] = A[4 * r] * rec[0] + A[4 * r + 1] * rec[1] + A[4 * r + 2] * rec[2] + A[4 * r + 3];
        std::memcpy(rec, q, sizeof q);
      }
      bool keep = true;
      for (int k = 0; k < *n && keep; ++k) keep = !tvNear(rec, records + 5 * k);
      if (!keep) continue;
      // A window of zero width yields 0 instead of a division by zero. With limits 0.25 and 0.75,
      // u = 0.5 gives 0.5.
      float nu = du != 0.0f ? (u - umin) / du : 0.0f, nv = dv != 0.0f ? (v - vmin) / dv : 0.0f;
      SrfevlCallerParams(code, &nu, &nv);
      rec[3] = nu, rec[4] = nv;
      ++*n;
    }
  }
}

void TRIM_LOOP_SAMPLE_DRIVER(const int32_t* blob, const float* point, const float* tolerance, float* u, float* v,
                             float* distance, int* status) {
  int ne = 0;
  EDGE_LOOP_COUNT(blob, &ne);
  // An untrimmed surface counts no edges and so ends here with status 2.
  if (ne <= 0) {
    *status = 2;
    return;
  }
  std::vector<float> records;
  try {
    // One record per edge is enough, because the sampling adds at most one vertex for each.
    records.resize(5 * static_cast<std::size_t>(ne));
  } catch (const std::bad_alloc&) {
    *status = 2;
    return;
  }
  int n = 0;
  TRIM_LOOP_SAMPLE(blob, &n, records.data());
  std::vector<int32_t> words(records.size());
  std::memcpy(words.data(), records.data(), records.size() * sizeof(float));
  int32_t iu = 0, iv = 0;
  // The search takes words, so u and v travel as bit copies and not as converted integers.
  std::memcpy(&iu, u, 4), std::memcpy(&iv, v, 4);
  FIND_CLOSEST_CANDIDATE_POINT(&n, point, words.data(), tolerance, &iu, &iv, distance, status);
  std::memcpy(u, &iu, 4), std::memcpy(v, &iv, 4);
}
