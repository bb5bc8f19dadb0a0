/*
 * Evaluates surfaces into flat arrays of records, either over a parameter grid or at the edge
 * starts of trimming loops. The two grid entries check the mode, supply the u and v lists and
 * leave the filling to grid. The boundary routine works apart from them, reading the loops and the
 * edge table straight from the blob.
 */
#include "sgm/toolkit/sgmsurfgrid.h"

#include <cmath>
#include <vector>

#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "sgm/sgmblob.h"

namespace {

// Checks the mode against ncomp; the evaluation order and whether normals
// are made unit follow from the mode.
bool modeAgrees(int mode, int ncomp) {
  switch (mode) {
    case 0:
      return ncomp == 3;
    case 1:
      return ncomp == 6;
    case 2:
      return ncomp == 8;
    default:
      // Other modes, negative ones included, fill six fields, so wider records are accepted and
      // their remaining fields are left untouched.
      return ncomp >= 6;
  }
}

void grid(const int32_t* surface, int nu, int nv, const float* us, const float* vs, int ncomp, int mode, float* out) {
  const int order = mode == 0 ? 0 : 1;
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      float r[12] = {};
      int st = 0;
      SgmSurfaceEvaluate(surface, us[i], vs[j], order, r, &st);
      // u runs fastest: with ncomp 6 and nu 4, the record for i = 1, j = 2 starts at 6 * (2 * 4 +
      // 1) = 54.
      float* rec = out + static_cast<long long>(ncomp) * (static_cast<long long>(j) * nu + i);
      for (int k = 0; k < 3; ++k) rec[k] = r[k];
      if (mode == 0) continue;
      float* n = r + 3;
      // A negative mode delivers the normal as evaluated, neither scaled nor replaced.
      if (mode >= 0) {
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (st > 0 || len == 0.0f) {
          // Where no normal can be had, the left neighbour's is reused, in the first column that
          // of the row below in j, and (1, 0, 0) at the very first record. This relies on records
          // being filled in order.
          const float* from = i > 0   ? rec - ncomp + 3
                              : j > 0 ? out + static_cast<long long>(ncomp) * (static_cast<long long>(j - 1) * nu) + 3
                                      : nullptr;
          const float unitX[3] = {1, 0, 0};
          if (!from) from = unitX;
          for (int k = 0; k < 3; ++k) n[k] = from[k];
        } else {
          for (int k = 0; k < 3; ++k) n[k] /= len;
        }
      }
      for (int k = 0; k < 3; ++k) rec[3 + k] = n[k];
      if (mode == 2) rec[6] = us[i], rec[7] = vs[j];
    }
}

}  // namespace

void SURFACE_POINT_GRID_UNIFORM(const int32_t* surface, const int* nu, const int* nv, const int* ncomp, const int* mode,
                                float* out, int* status) {
  // At least two values each way are needed because the step divides by the count less one; five
  // values give 0, 0.25, 0.5, 0.75, 1.
  if (*nu < 2 || *nv < 2 || !modeAgrees(*mode, *ncomp)) {
    *status = 1;
    return;
  }
  std::vector<float> us(*nu), vs(*nv);
  for (int i = 0; i < *nu; ++i) us[i] = static_cast<float>(i) / static_cast<float>(*nu - 1);
  for (int j = 0; j < *nv; ++j) vs[j] = static_cast<float>(j) / static_cast<float>(*nv - 1);
  grid(surface, *nu, *nv, us.data(), vs.data(), *ncomp, *mode, out);
  *status = 0;
}

void SURFACE_POINT_GRID(const int32_t* surface, const int* nu, const int* nv, const float* params, const int* ncomp,
                        const int* mode, float* out, int* status) {
  if (!modeAgrees(*mode, *ncomp)) {
    *status = 1;
    return;
  }
  *status = 0;
  if (*nu < 1 || *nv < 1) return;
  grid(surface, *nu, *nv, params, params + *nu, *ncomp, *mode, out);
}

// Walks two runs in step: the segments behind the trimming header and the edge table behind the
// parent surface. The caller must provide 4 floats and 2 ids for each edge of loops with two or
// more edges, as no room is passed. A walk that leaves the blob ends early and keeps the points
// found so far.
void TRIM_BOUNDARY_POINTS(const int32_t* blob, float* points, int* ids, int* count) {
  *count = 0;
  if (blob[GEOM_BLOB_FORM] != SGM_SURFACE_FORM_TRIMMED) return;
  int offset = 0;
  const int32_t* o = nullptr;
  if (SgmBlobGetParentOffset(blob, &offset, &o) != 0 || offset < 1 || !o) return;
  const long long size = o[1];
  const long long d = offset - 1;  // the loop count
  if (d + 6 > size) return;
  const int loops = o[d];
  // The stored distance counts from 1: d = 10 with 40 in the next word puts the parent at 49.
  const long long parent = d + o[d + 1] - 1;
  if (loops < 1 || parent <= d || parent + 2 > size) return;
  const int32_t* surface = o + parent;
  long long table = parent + surface[1];  // per loop: edges, then segments per edge
  long long seg = d + 6;                  // the first loop's segment count
  for (int l = 1; l <= loops; ++l) {
    if (seg >= size || table >= size) return;
    const int segments = o[seg];
    const int edges = o[table++];
    const long long first = seg + 1;
    int s = 1;
    for (int e = 1; e <= edges; ++e) {
      if (table >= size) return;
      const int edgeSegments = o[table++];
      // A loop of one edge gives no point, but its table entry is still consumed.
      if (edges >= 2 && s <= segments) {
        // Words 0 and 4 of a 12-word segment are its start u and v; segment 3 begins 24 words
        // after the first.
        const long long at = first + 12LL * (s - 1);
        if (at + 4 >= size) return;
        float u = GeomBlobReal(o, static_cast<int>(at)), v = GeomBlobReal(o, static_cast<int>(at + 4));
        if (u > 1.0f) u -= 1.0f;
        if (v > 1.0f) v -= 1.0f;
        float r[12] = {};
        int st = 0;
        SgmSurfaceEvaluate(surface, u, v, 0, r, &st);
        float* p = points + 4 * *count;
        p[0] = r[0], p[1] = r[1], p[2] = r[2], p[3] = 0.0f;
        ids[2 * *count] = l, ids[2 * *count + 1] = s;
        ++*count;
      }
      // Edges of 2, 3 and 1 segments therefore start at segments 1, 3 and 6.
      s += edgeSegments;
    }
    seg = first + 12LL * segments;
  }
}
