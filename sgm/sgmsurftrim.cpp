// Trimmed surfaces: in/out/on classification of parameter pairs and the
// nearest point of the trimming boundary.
#include "sgm/sgmsurftrim.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sgm/sgmsurface.h"

namespace {

constexpr int kTrimPolylineSteps = 64;
constexpr int kTrimCoarseSteps = 16;
constexpr double kTrimOnBand = 0.00005;

double trimReal(const int32_t* words, int i) {
  float f;
  std::memcpy(&f, words + i, sizeof f);
  return f;
}

// Hermite value and derivatives of one coordinate (words P0 P1 T0 T1).
void trimHermite(const int32_t* w, double t, double out[3]) {
  const double p0 = trimReal(w, 0), p1 = trimReal(w, 1), t0 = trimReal(w, 2), t1 = trimReal(w, 3);
  const double t2 = t * t, t3 = t2 * t;
  out[0] = (2 * t3 - 3 * t2 + 1) * p0 + (-2 * t3 + 3 * t2) * p1 + (t3 - 2 * t2 + t) * t0 + (t3 - t2) * t1;
  out[1] = (6 * t2 - 6 * t) * p0 + (-6 * t2 + 6 * t) * p1 + (3 * t2 - 4 * t + 1) * t0 + (3 * t2 - 2 * t) * t1;
  out[2] = (12 * t - 6) * p0 + (-12 * t + 6) * p1 + (6 * t - 4) * t0 + (6 * t - 2) * t1;
}

struct TrimFrac {
  double du, dv;
};

TrimFrac trimFracOf(const SgmTrimData& trim) {
  const double du = trim.umax - trim.umin, dv = trim.vmax - trim.vmin;
  return {std::fabs(du) >= 1e-20 ? du : 1.0, std::fabs(dv) >= 1e-20 ? dv : 1.0};
}

// Segment point in box fractions with first and second derivatives.
void trimSegmentPoint(const SgmTrimData& trim, const int32_t* seg, double t, double u[3], double v[3]) {
  const TrimFrac f = trimFracOf(trim);
  trimHermite(seg, t, u);
  trimHermite(seg + 4, t, v);
  u[0] -= trim.umin, v[0] -= trim.vmin;
  for (int k = 0; k < 3; ++k) u[k] /= f.du, v[k] /= f.dv;
}

// Orientation code: caller (u, v) to box fractions and back.
void trimToBox(int code, double u, double v, double* c, double* d) {
  switch (code) {
    case 1:
      *c = v, *d = u;
      break;
    case 2:
      *c = u, *d = 1 - v;
      break;
    case 3:
      *c = v, *d = 1 - u;
      break;
    case 4:
      *c = 1 - u, *d = 1 - v;
      break;
    case 5:
      *c = 1 - v, *d = 1 - u;
      break;
    case 6:
      *c = 1 - v, *d = u;
      break;
    case 7:
      *c = 1 - u, *d = v;
      break;
    default:
      *c = u, *d = v;
  }
}

void trimFromBox(int code, double a, double b, double* u, double* v) {
  switch (code) {
    case 1:
      *u = b, *v = a;
      break;
    case 2:
      *u = a, *v = 1 - b;
      break;
    case 3:
      *u = 1 - b, *v = a;
      break;
    case 4:
      *u = 1 - a, *v = 1 - b;
      break;
    case 5:
      *u = 1 - b, *v = 1 - a;
      break;
    case 6:
      *u = b, *v = 1 - a;
      break;
    case 7:
      *u = 1 - a, *v = b;
      break;
    default:
      *u = a, *v = b;
  }
}

struct TrimNearest {
  double u = 0.0, v = 0.0, t = 0.0, dist2 = HUGE_VAL;
  int loop = 0, segment = 0;
};

// Nearest point of loops [first, last) to (c, d) in box fractions: a coarse
// sampling of every segment refined by Newton steps on the segment.
TrimNearest trimNearest(const SgmTrimData& trim, int first, int last, double c, double d) {
  TrimNearest best;
  for (int l = first; l < last; ++l)
    for (int s = 0; s < trim.loop[l].count; ++s) {
      const int32_t* seg = trim.loop[l].segments + 12 * s;
      double t = 0.0, bestSeg = HUGE_VAL;
      for (int k = 0; k <= kTrimCoarseSteps; ++k) {
        double u[3], v[3];
        const double tk = static_cast<double>(k) / kTrimCoarseSteps;
        trimSegmentPoint(trim, seg, tk, u, v);
        const double e = (u[0] - c) * (u[0] - c) + (v[0] - d) * (v[0] - d);
        if (e < bestSeg) bestSeg = e, t = tk;
      }
      double u[3], v[3];
      for (int it = 0; it < 15; ++it) {
        trimSegmentPoint(trim, seg, t, u, v);
        const double f = (u[0] - c) * u[1] + (v[0] - d) * v[1];
        const double fp = u[1] * u[1] + v[1] * v[1] + (u[0] - c) * u[2] + (v[0] - d) * v[2];
        if (std::fabs(f) <= 1e-14 || std::fabs(fp) <= 1e-14) break;
        const double next = std::clamp(t - f / fp, 0.0, 1.0);
        if (next == t) break;
        t = next;
      }
      trimSegmentPoint(trim, seg, t, u, v);
      const double e = (u[0] - c) * (u[0] - c) + (v[0] - d) * (v[0] - d);
      if (e < best.dist2) best = {u[0], v[0], t, e, l + 1, s + 1};
    }
  return best;
}

// Crossings of the ray from (c, d) towards growing c with the loops
// [first, last), each segment followed as a fine polyline.
int trimCrossings(const SgmTrimData& trim, int first, int last, double c, double d) {
  int count = 0;
  for (int l = first; l < last; ++l)
    for (int s = 0; s < trim.loop[l].count; ++s) {
      const int32_t* seg = trim.loop[l].segments + 12 * s;
      double pu[3], pv[3];
      trimSegmentPoint(trim, seg, 0.0, pu, pv);
      for (int k = 1; k <= kTrimPolylineSteps; ++k) {
        double qu[3], qv[3];
        trimSegmentPoint(trim, seg, static_cast<double>(k) / kTrimPolylineSteps, qu, qv);
        if ((pv[0] > d) != (qv[0] > d)) {
          const double x = pu[0] + (d - pv[0]) * (qu[0] - pu[0]) / (qv[0] - pv[0]);
          if (x > c) ++count;
        }
        pu[0] = qu[0], pv[0] = qv[0];
      }
    }
  return count;
}

}  // namespace

bool SgmTrimDataOf(const int32_t* blob, SgmTrimData* trim) {
  *trim = SgmTrimData();
  if (blob[0] != SGM_SURFACE_FORM_TRIMMED) return false;
  const int32_t length = blob[1], h = blob[5];
  if (h < 2 || h + 6 > length) return false;
  const int32_t* d = blob + h - 1;
  const int32_t* end = blob + length;
  trim->loops = d[0];
  if (trim->loops < 0 || trim->loops > length) return false;
  trim->umin = trimReal(d, 2), trim->umax = trimReal(d, 3), trim->vmin = trimReal(d, 4), trim->vmax = trimReal(d, 5);
  const int32_t* p = d + 6;
  for (int l = 0; l < trim->loops; ++l) {
    if (p >= end) return false;
    const int n = *p;
    if (n < 0 || (end - (p + 1)) / 12 < n) return false;
    trim->loop.push_back({n, p + 1});
    p += 1 + 12 * n;
  }
  const int32_t* parent = d + d[1] - 1;
  if (d[1] >= 1 && parent + 2 <= end && parent[1] > 0 && end - parent >= parent[1]) trim->edges = parent + parent[1];
  return true;
}

void IN_OUT_ON_DBL(const int32_t* blob, const double* u, const double* v, int* code) {
  SgmTrimData trim;
  if (!SgmTrimDataOf(blob, &trim) || trim.loops == 0) {
    *code = 1;
    return;
  }
  double c, d;
  trimToBox(blob[4], std::clamp(*u, 0.0, 1.0), std::clamp(*v, 0.0, 1.0), &c, &d);
  const TrimNearest near = trimNearest(trim, 0, trim.loops, c, d);
  if (std::fabs(near.u - c) <= kTrimOnBand && std::fabs(near.v - d) <= kTrimOnBand) {
    *code = -10;
    return;
  }
  *code = trimCrossings(trim, 0, trim.loops, c, d) % 2 == 1 ? 0 : -20;
}

int IN_OUT_ON_DBL_SHIM(const int32_t* blob, double u, double v, int* code) {
  IN_OUT_ON_DBL(blob, &u, &v, code);
  return 0;
}

void CLOSEST_POINT_TO_BOUNDARY_DBL(const int32_t* blob, const double* u, const double* v, double* uo, double* vo,
                                   double* t, int* loop, int* segment) {
  SgmTrimData trim;
  if (!SgmTrimDataOf(blob, &trim) || trim.loops == 0) {
    // The sides of the unit square: v = 0, u = 1, v = 1, u = 0.
    const double x = std::clamp(*u, 0.0, 1.0), y = std::clamp(*v, 0.0, 1.0);
    const double dist[4] = {std::fabs(*v), std::fabs(*u - 1.0), std::fabs(*v - 1.0), std::fabs(*u)};
    const int side = static_cast<int>(std::min_element(dist, dist + 4) - dist);
    const double px[4] = {x, 1.0, x, 0.0}, py[4] = {0.0, y, 1.0, y};
    const double along[4] = {x, y, 1.0 - x, 1.0 - y};
    *uo = px[side], *vo = py[side], *t = along[side], *loop = 1, *segment = side + 1;
    return;
  }
  double c, d;
  trimToBox(blob[4], *u, *v, &c, &d);
  const TrimNearest near = trimNearest(trim, 0, trim.loops, c, d);
  trimFromBox(blob[4], near.u, near.v, uo, vo);
  *t = near.t, *loop = near.loop, *segment = near.segment;
}

int CLOSEST_POINT_TO_BOUNDARY_SHIM(const int32_t* blob, double u, double v, double* uo, double* vo, double* t,
                                   int* loop, int* segment) {
  CLOSEST_POINT_TO_BOUNDARY_DBL(blob, &u, &v, uo, vo, t, loop, segment);
  return 0;
}

void SgmTrimOuterLoopPoint(const int32_t* blob, double* u, double* v) {
  *u = std::clamp(*u, 0.0, 1.0), *v = std::clamp(*v, 0.0, 1.0);
  SgmTrimData trim;
  if (!SgmTrimDataOf(blob, &trim) || trim.loops == 0) return;
  double c, d;
  trimToBox(blob[4], *u, *v, &c, &d);
  if (trimCrossings(trim, 0, 1, c, d) % 2 == 1) return;
  const TrimNearest near = trimNearest(trim, 0, 1, c, d);
  if (near.loop == 0) return;
  trimFromBox(blob[4], near.u, near.v, u, v);
}

void SgmTrimLoopVertices(const int32_t* blob, std::vector<float>* out) {
  out->clear();
  SgmTrimData trim;
  if (!SgmTrimDataOf(blob, &trim) || trim.edges == nullptr) return;
  const int32_t* end = blob + blob[1];
  const int32_t* e = trim.edges;
  for (int l = 0; l < trim.loops; ++l) {
    if (e >= end) return;
    const int edges = *e++;
    if (edges < 0 || end - e < edges) return;
    int first = 0;
    for (int k = 0; k < edges; ++k) {
      if (first >= trim.loop[l].count) break;
      double pu[3], pv[3], u, v;
      trimSegmentPoint(trim, trim.loop[l].segments + 12 * first, 0.0, pu, pv);
      trimFromBox(blob[4], pu[0], pv[0], &u, &v);
      float p[3];
      int st = 0;
      SgmSurfaceEvaluate(blob, static_cast<float>(u), static_cast<float>(v), 0, p, &st);
      if (st != 1) {
        out->insert(out->end(), {p[0], p[1], p[2], static_cast<float>(u), static_cast<float>(v)});
      }
      first += std::max(0, e[k]);
    }
    e += edges;
  }
}
