// Fixtures shared by the builder and numerics tests: planes as surface
// blobs with their nearest points in closed form, straight lines as curve
// blobs and their projection onto a plane, straight parameter-space
// segments and rectangular loops of them, a trimmed plane with a square
// hole, a plane as a patch grid, and the trimmed surface built from one
// loop of curves.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "geom/build/boundarysurface.h"
#include "geom/build/surfaceforms.h"
#include "geom/build/trimsurface.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "utilities/memory/membase.h"

namespace buildfixtures {

// The plane (x, y, 0) over [0, a] x [0, b], placed by the 3 x 4 matrix when
// one is given.
inline std::vector<int32_t> planeBlob(float a, float b, const float* placement = nullptr) {
  std::vector<int32_t> s(28, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1013, GEOM_ORIGIN_OWN, placement ? 1 : 0, placement, s.data());
  GeomBlobSetReal(s.data(), 19, a);
  GeomBlobSetReal(s.data(), 21, b);
  s[1] = 28;
  return s;
}

// Straight lines (form 106) onto a plane x = O + u A + v B (A, B
// orthogonal, read by evaluating it) in closed form: one UvSegment, laid out
// as the projection entry of the builders' hook table answers.
inline void lineOntoPlane(int32_t* curve, int32_t* surface, const int*, const int*, const int*, const int*, float*,
                          int* count, float* segments) {
  *count = 0;
  if (curve[0] != 106) return;
  float O[3], U[3], V[3];
  int st = 0;
  SgmSurfaceEvaluate(surface, 0, 0, 0, O, &st);
  SgmSurfaceEvaluate(surface, 1, 0, 0, U, &st);
  SgmSurfaceEvaluate(surface, 0, 1, 0, V, &st);
  for (int k = 0; k < 3; ++k) U[k] -= O[k], V[k] -= O[k];
  float e[6];
  GeomBlobGetReals(curve, 21, e, 6);
  if (curve[GEOM_BLOB_DIRECTION] == 1) std::swap_ranges(e, e + 3, e + 3);
  const auto uv = [&](const float* x, float* out) {
    const float d[3] = {x[0] - O[0], x[1] - O[1], x[2] - O[2]};
    out[0] = (d[0] * U[0] + d[1] * U[1] + d[2] * U[2]) / (U[0] * U[0] + U[1] * U[1] + U[2] * U[2]);
    out[1] = (d[0] * V[0] + d[1] * V[1] + d[2] * V[2]) / (V[0] * V[0] + V[1] * V[1] + V[2] * V[2]);
  };
  float a[2], b[2];
  uv(e, a), uv(e + 3, b);
  const float seg[12] = {a[0], b[0], b[0] - a[0], b[0] - a[0], a[1], b[1], b[1] - a[1], b[1] - a[1], 0, 0, 0, 0};
  std::copy(seg, seg + 12, segments);
  *count = 1;
}

// The plane (2u, v, 0) as a patch grid of 2 x 1 bilinear patches (patch i
// covers u in [i - 1, i] in patch units, u breaks 0, 0.5, 1 in the unit
// square) with the area given for its cache.
inline std::vector<int32_t> patchGridPlane(double area) {
  std::vector<double> c;
  for (int i = 0; i < 2; ++i) {
    // 2 x 2 coefficients per coordinate: c(x, j, k) multiplies s^(k-1) t^(j-1).
    const double x[4] = {2.0 * i, 2.0, 0, 0}, y[4] = {0, 0, 1, 0}, z[4] = {0, 0, 0, 0};
    c.insert(c.end(), x, x + 4), c.insert(c.end(), y, y + 4), c.insert(c.end(), z, z + 4);
  }
  const int m = 2, n = 1, sizes[4] = {2, 2, 2, 2}, flag = 0, origin = 0;
  std::vector<int64_t> storage(200, 0);
  int32_t* b = reinterpret_cast<int32_t*>(storage.data());
  SGM_BUILD_PATCH_GRID_SURFACE(&origin, &flag, nullptr, &m, &n, sizes, c.data(), &area, b);
  return std::vector<int32_t>(b, b + b[1]);
}

// Nearest point of an unplaced plane blob (x, y, 0) over its ranges (words
// 18-21) in closed form, laid out as the nearest-point entry of the
// builders' hook table answers: point, normal, dP/du, dP/dv.
inline void planeNearest(const float* p, const int32_t* blob, MemWordIndex, float* u, float* v, float* r) {
  const float a = GeomBlobReal(blob, 18), b = GeomBlobReal(blob, 19), c = GeomBlobReal(blob, 20),
              d = GeomBlobReal(blob, 21);
  *u = (p[0] - a) / (b - a), *v = (p[1] - c) / (d - c);
  const float res[12] = {p[0], p[1], 0, 0, 0, (b - a) * (d - c), b - a, 0, 0, 0, d - c, 0};
  std::copy(res, res + 12, r);
}

// The straight line curve (form 106) from (x0, y0, z0) to (x1, y1, z1).
inline std::vector<int32_t> lineBlob(float x0, float y0, float z0, float x1, float y1, float z1) {
  std::vector<int32_t> c(27, 0);
  GeomBlobHeaderInit(GEOM_CURVE_BODY, 106, GEOM_ORIGIN_OWN, 0, nullptr, c.data());
  const float d[6] = {x0, y0, z0, x1, y1, z1};
  GeomBlobSetReals(c.data(), 21, d, 6);
  c[1] = 27;
  return c;
}

// A straight UvSegment from (u0, v0) to (u1, v1) with an all-zero box.
inline void uvLine(std::vector<float>& s, float u0, float v0, float u1, float v1) {
  s.insert(s.end(), {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, 0, 0, 0, 0});
}

// The rectangle [u0, u1] x [v0, v1] as four straight UvSegments,
// counter-clockwise or clockwise from (u0, v0).
inline void uvRectangle(std::vector<float>& s, float u0, float u1, float v0, float v1, bool ccw) {
  if (ccw) {
    uvLine(s, u0, v0, u1, v0), uvLine(s, u1, v0, u1, v1), uvLine(s, u1, v1, u0, v1), uvLine(s, u0, v1, u0, v0);
  } else {
    uvLine(s, u0, v0, u0, v1), uvLine(s, u0, v1, u1, v1), uvLine(s, u1, v1, u1, v0), uvLine(s, u1, v0, u0, v0);
  }
}

// A trimmed surface (form 1002) over the plane (x, y, 0) on the unit
// square: the whole square kept, less the hole [lo, hi]^2 when lo < hi.
inline std::vector<int32_t> trimmedUnitPlane(float lo = 0.4f, float hi = 0.6f) {
  const std::vector<int32_t> base = planeBlob(1.0f, 1.0f);
  std::vector<float> s;
  uvRectangle(s, 0, 1, 0, 1, true);
  const bool hole = lo < hi;
  if (hole) uvRectangle(s, lo, hi, lo, hi, false);
  const int n = hole ? 2 : 1, m[2] = {4, 4}, edges[2] = {1, 1}, E[2] = {4, 4};
  int size = 0;
  SGM_TRIMMED_SURFACE_SIZE(base.data(), &n, m, edges, E, &size);
  std::vector<int32_t> blob(size, 0);
  const float a = 0.0f, b = 1.0f;
  const int origin = GEOM_ORIGIN_OWN, flag = 0;
  int flags[2];
  SGM_BUILD_TRIMMED_SURFACE(base.data(), &n, m, edges, E, s.data(), &a, &b, &a, &b, &origin, &flag, nullptr, flags,
                            blob.data());
  return blob;
}

// Surfaces or curves one after another in one word array, with the 0-based
// start of each.
inline std::vector<int32_t> concat(const std::vector<std::vector<int32_t>>& parts, std::vector<int>* starts = nullptr) {
  std::vector<int32_t> all;
  if (starts) starts->clear();
  for (const auto& p : parts) {
    if (starts) starts->push_back(static_cast<int>(all.size()));
    all.insert(all.end(), p.begin(), p.end());
  }
  return all;
}

// The trimmed surface built on the surface from one loop of the curves
// concatenated at starts, each curve's record of the kind: the blob in a
// buffer of the capacity, the count of curves kept (count given in), the
// four-sided flag and the status.
struct TrimmedLoop {
  std::vector<int32_t> blob;
  int count = 0, four = -1, status = -1;
};
inline TrimmedLoop trimmedFromOneLoop(const std::vector<int32_t>& surface, std::vector<int32_t>& curves,
                                      const std::vector<int>& starts, int kind, int count, int capacity) {
  std::vector<int> records;
  for (int s : starts) records.insert(records.end(), {s + 1, kind});
  const int n = 0;
  TrimmedLoop t;
  t.blob.assign(static_cast<size_t>(capacity), 0);
  int c[1] = {count};
  SGM_BUILD_TRIMMED_FROM_CURVES(surface.data(), &n, c, records.data(), curves.data(), &t.four, &capacity, t.blob.data(),
                                &t.status);
  t.count = c[0];
  return t;
}

}  // namespace buildfixtures
