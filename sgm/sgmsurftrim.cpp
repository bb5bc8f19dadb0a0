// Trimmed surfaces: in/out/on classification of parameter pairs and the
// nearest point of the trimming boundary.
#include "sgm/sgmsurftrim.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/math/patchreorient.h"
#include "geom/eval/sgmtrimnear.h"
#include "sgm/sgmsurface.h"

namespace {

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

struct TrimNearest {
  double u = 0.0, v = 0.0, t = 0.0, dist2 = HUGE_VAL;
  int loop = 0, segment = 0;
};

// Nearest point of loops [first, last) to (c, d) in box fractions.
TrimNearest trimNearest(const SgmTrimData& trim, int first, int last, double c, double d) {
  TrimNearest best;
  if (!trim.data) return best;
  TrimLoopPointEvalRange(trim.data, first, last, c, d, &best.u, &best.v, &best.t, &best.loop, &best.segment);
  if (best.loop > 0) {
    const TrimFrac f = trimFracOf(trim);
    best.dist2 = (best.u - c) * (best.u - c) * f.du * f.du + (best.v - d) * (best.v - d) * f.dv * f.dv;
  }
  return best;
}

// Real roots of c3 x^3 + c2 x^2 + c1 x + c0 within [lo - tol, hi + tol],
// moved onto [lo, hi]; false when the equation has no root (all
// coefficients below tol included).
bool trimSolveCubic(const double c[4], double lo, double hi, double tol, std::vector<double>* roots) {
  roots->clear();
  double found[3];
  int n = 0;
  if (std::fabs(c[0]) >= tol) {
    const double a = c[1] / c[0], b = c[2] / c[0], d = c[3] / c[0];
    const double p = b - a * a / 3.0, q = 2.0 * a * a * a / 27.0 - a * b / 3.0 + d;
    const double disc = q * q / 4.0 + p * p * p / 27.0;
    if (disc < 0.0) {
      const double r = std::sqrt(-p / 3.0);
      const double phi = std::acos(std::clamp(-q / (2.0 * r * r * r), -1.0, 1.0));
      const double pi = std::acos(-1.0);
      for (int k = 0; k < 3; ++k) found[n++] = 2.0 * r * std::cos((phi + 2.0 * pi * k) / 3.0) - a / 3.0;
    } else {
      const double sq = std::sqrt(disc);
      found[n++] = std::cbrt(-q / 2.0 + sq) + std::cbrt(-q / 2.0 - sq) - a / 3.0;
    }
  } else if (std::fabs(c[1]) >= tol) {
    const double disc = c[2] * c[2] - 4.0 * c[1] * c[3];
    if (disc < 0.0) return false;
    const double sq = std::sqrt(disc);
    found[n++] = (-c[2] - sq) / (2.0 * c[1]);
    const double second = (-c[2] + sq) / (2.0 * c[1]);
    if (std::fabs(second - found[0]) >= tol) found[n++] = second;
  } else if (std::fabs(c[2]) >= tol) {
    found[n++] = -c[3] / c[2];
  } else {
    return false;
  }
  for (int k = 0; k < n; ++k)
    if (found[k] >= lo - tol && found[k] <= hi + tol) roots->push_back(std::clamp(found[k], lo, hi));
  return true;
}

// Value and first derivative of the Hermite coordinate (words P0 P1 T0 T1).
double trimCoordDerivative(const int32_t* w, double t) {
  double out[3];
  trimHermite(w, t, out);
  return out[1];
}

// Crossings of the line on which coordinate `fixed` (1 u, 2 v) equals value
// (loop-box units) with loops [first, last): the other coordinate at each
// crossing, sorted, near duplicates merged. Status 1 when an odd count
// cannot be paired.
int trimLineCrossings(const SgmTrimData& trim, int first, int last, int fixed, double value,
                      std::vector<double>* list) {
  list->clear();
  const double eps = 0.002 * std::min(trim.umax - trim.umin, trim.vmax - trim.vmin);
  const int fw = fixed == 1 ? 0 : 4, ow = fixed == 1 ? 4 : 0;
  const int boxLo = fixed == 1 ? 8 : 10, boxHi = boxLo + 1;
  std::vector<double> roots, own;
  bool stop = false;
  for (int l = first; l < last && !stop; ++l) {
    const SgmTrimLoopData& loop = trim.loop[l];
    own.clear();
    for (int s = 0; s < loop.count && !stop; ++s) {
      const int32_t* seg = loop.segments + 12 * s;
      const int32_t* pred = loop.segments + 12 * ((s + loop.count - 1) % loop.count);
      const int32_t* succ = loop.segments + 12 * ((s + 1) % loop.count);
      const double lo = trimReal(seg, boxLo), hi = trimReal(seg, boxHi);
      if (value < lo - eps || value > hi + eps) continue;
      const double t0 = trimReal(seg, fw + 2), t1 = trimReal(seg, fw + 3);
      if ((value < lo - 1e-6 && t0 > 0.0) || (value > hi + 1e-6 && t1 > 0.0)) continue;
      const double p0 = trimReal(seg, fw), p1 = trimReal(seg, fw + 1);
      const double cubic[4] = {2 * p0 - 2 * p1 + t0 + t1, -3 * p0 + 3 * p1 - 2 * t0 - t1, t0, p0 - value};
      if (!trimSolveCubic(cubic, 0.0, 1.0, 1e-5, &roots) || roots.empty()) continue;
      if (own.size() + roots.size() > 100) {
        own.clear();
        stop = true;
        break;
      }
      for (double t : roots) {
        bool record = true;
        if (t <= static_cast<double>(0.0001f) || std::fabs(1.0 - t) <= static_cast<double>(0.0001f)) {
          const bool start = t <= static_cast<double>(0.0001f);
          const double mine = start ? t0 : t1;
          const double theirs = start ? trimReal(pred, fw + 3) : trimReal(succ, fw + 2);
          const double p = mine * theirs;
          if (start ? p <= -1e-6 : p < -1e-6) {
            record = false;
          } else if (!(p > 1e-6)) {
            const int32_t* other = start ? pred : succ;
            const double near = start ? 0.1 : 0.9, far = start ? 0.9 : 0.1;
            double q;
            if (std::fabs(mine) <= 1e-6) {
              const double d1 = trimCoordDerivative(seg + fw, near);
              q = std::fabs(theirs) > 1e-6 ? d1 * theirs : d1 * trimCoordDerivative(other + fw, far);
            } else {
              q = mine * trimCoordDerivative(other + fw, far);
            }
            record = q > -1e-6;
          }
        }
        if (record) {
          double o[3];
          trimHermite(seg + ow, t, o);
          own.push_back(o[0]);
        }
      }
    }
    list->insert(list->end(), own.begin(), own.end());
  }
  if (list->size() < 2) {
    list->clear();
    return 0;
  }
  std::sort(list->begin(), list->end());
  std::vector<double> kept;
  for (size_t i = 0; i < list->size(); ++i)
    if (i == 0 || std::fabs((*list)[i] - (*list)[i - 1]) > 1e-6) kept.push_back((*list)[i]);
  *list = kept;
  if (list->size() % 2 == 1) {
    for (size_t i = 0; i + 1 < list->size(); ++i)
      if ((*list)[i + 1] - (*list)[i] <= 10.0 * eps) {
        (*list)[i] = 0.5 * ((*list)[i] + (*list)[i + 1]);
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return 0;
      }
    return 1;
  }
  return 0;
}

// Scan-line classification of (u, v) in box fractions against loops
// [first, last): 0 inside, -10 on the boundary, -20 outside.
int trimLoopClassify(const SgmTrimData& trim, int first, int last, double u, double v) {
  u = std::clamp(u, 0.0, 1.0), v = std::clamp(v, 0.0, 1.0);
  const TrimNearest near = trimNearest(trim, first, last, u, v);
  const TrimFrac f = trimFracOf(trim);
  const double U = trim.umin + u * f.du, V = trim.vmin + v * f.dv;
  const double X = trim.umin + near.u * f.du, Y = trim.vmin + near.v * f.dv;
  if (std::fabs(X - U) <= 0.00005 * f.du && std::fabs(Y - V) <= 0.00005 * f.dv) return -10;
  const float fu = static_cast<float>(u), fv = static_cast<float>(v);
  bool horizontal =
      std::fabs(X - U) > std::fabs(Y - V) || (std::fabs(X - U) < 0.00005 && (fu <= 0.00005f || fu > 0.9995f));
  std::vector<double> list;
  for (int scans = 0;;) {
    if (horizontal && std::fabs(Y - V) < 0.00005 && (fv <= 0.00005f || fv > 0.9995f)) horizontal = false;
    if (++scans > 2) return -20;
    // The line: fixed coordinate, its value, the coordinate along it.
    const int fixed = horizontal ? 2 : 1;
    const double at = horizontal ? V : U, along = horizontal ? U : V;
    const double tol = 0.00005 * (horizontal ? f.du : f.dv);
    if (trimLineCrossings(trim, first, last, fixed, at, &list) > 0) {
      const double moved = at + 2 * tol > 1.0 ? at - 2 * tol : at + 2 * tol;
      if (trimLineCrossings(trim, first, last, fixed, moved, &list) > 0) {
        horizontal = !horizontal;
        continue;
      }
    }
    if (list.empty()) return -20;
    double best = 10000.0;
    size_t k = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      const double gap = std::fabs(along - list[i]);
      best = std::min(best, gap);
      if (gap <= tol) return -10;
      if (list[i] - tol > along) {
        k = i + 1;
        break;
      }
    }
    if (k == 0) {
      if (list.back() + tol <= along) return -20;
      k = list.size();
    }
    if ((list.size() == 1 && best <= tol) || k % 2 == 0) return best <= tol ? -10 : 0;
    horizontal = !horizontal;
  }
}

}  // namespace

void TRIM_LOOP_CLASSIFY(const int32_t* data, const double* u, const double* v, int* code) {
  SgmTrimData trim;
  trim.loops = std::max(0, data[0]);
  trim.data = data;
  trim.umin = trimReal(data, 2), trim.umax = trimReal(data, 3), trim.vmin = trimReal(data, 4),
  trim.vmax = trimReal(data, 5);
  const int32_t* p = data + 6;
  for (int l = 0; l < trim.loops; ++l) {
    const int n = std::max(0, *p);
    trim.loop.push_back({n, p + 1});
    p += 1 + 12 * n;
  }
  *code = trimLoopClassify(trim, 0, trim.loops, *u, *v);
}

bool SgmTrimDataOf(const int32_t* blob, SgmTrimData* trim) {
  *trim = SgmTrimData();
  if (blob[0] != SGM_SURFACE_FORM_TRIMMED) return false;
  const int32_t length = blob[1], h = blob[5];
  if (h < 2 || h + 6 > length) return false;
  const int32_t* d = blob + h - 1;
  const int32_t* end = blob + length;
  trim->loops = d[0];
  trim->data = d;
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

void SgmTrimUvToBox(const int32_t* blob, double u, double v, double* c, double* d) {
  PatchOrientationMap(blob[4], u, v, c, d);
  const double w18 = trimReal(blob, 18), w19 = trimReal(blob, 19), w20 = trimReal(blob, 20), w21 = trimReal(blob, 21);
  *c = w18 + *c * (w19 - w18), *d = w20 + *d * (w21 - w20);
}

void IN_OUT_ON_DBL(const int32_t* blob, const double* u, const double* v, int* code) {
  SgmTrimData trim;
  if (!SgmTrimDataOf(blob, &trim)) {
    *code = 1;
    return;
  }
  double c, d;
  SgmTrimUvToBox(blob, std::clamp(*u, 0.0, 1.0), std::clamp(*v, 0.0, 1.0), &c, &d);
  const TrimNearest near = trimNearest(trim, 0, trim.loops, c, d);
  const float tol = 0.00005f * static_cast<float>(std::max(trim.umax - trim.umin, trim.vmax - trim.vmin));
  const float dx = static_cast<float>(near.u) - static_cast<float>(c);
  const float dy = static_cast<float>(near.v) - static_cast<float>(d);
  if (tol >= std::sqrt(dx * dx + dy * dy)) {
    *code = -10;
    return;
  }
  if (near.loop < 1 || near.loop > trim.loops) return;
  const SgmTrimLoopData& loop = trim.loop[near.loop - 1];
  const int32_t* seg = loop.segments + 12 * (near.segment - 1);
  const int32_t* next = loop.segments + 12 * (near.segment % loop.count);
  const int32_t* prev = loop.segments + 12 * ((near.segment + loop.count - 2) % loop.count);
  double tu[3], tv[3];
  trimHermite(seg, near.t, tu);
  trimHermite(seg + 4, near.t, tv);
  double side = dx * tv[1] - dy * tu[1];
  const auto crossing = [&trim, c, d]() { return trimLoopClassify(trim, 0, trim.loops, c, d); };
  if (near.t > static_cast<double>(0.9999f) || near.t < static_cast<double>(0.0001f)) {
    const bool atEnd = near.t > static_cast<double>(0.9999f);
    const int32_t* other = atEnd ? next : prev;
    const int word = atEnd ? 2 : 3;
    const double side2 = dx * trimReal(other, 4 + word) - dy * trimReal(other, word);
    if (std::fabs(side2) > tol) {
      if (std::fabs(side) <= tol) {
        side = side2;
      } else if (atEnd ? side * side2 < 0.0 : side * side2 < tol) {
        *code = crossing();
        return;
      }
    }
  }
  if (std::fabs(side) > 0.05 * tol) {
    *code = side > 0.0 ? 0 : -20;
    return;
  }
  const bool before = near.t <= 0.5;
  const int32_t* other = before ? prev : next;
  double pu[3], pv[3];
  trimHermite(other, before ? static_cast<double>(0.99f) : 0.01, pu);
  trimHermite(other + 4, before ? static_cast<double>(0.99f) : 0.01, pv);
  const TrimFrac f = trimFracOf(trim);
  const double uu = static_cast<float>(trim.umin + c * f.du), vv = static_cast<float>(trim.vmin + d * f.dv);
  const double side3 = (pu[0] - uu) * pv[1] - (pv[0] - vv) * pu[1];
  if (std::fabs(side3) > (before ? 0.05 * tol : static_cast<double>(tol))) {
    *code = side3 > 0.0 ? 0 : -20;
    return;
  }
  *code = crossing();
}

int IN_OUT_ON_DBL_SHIM(const int32_t* blob, double u, double v, int* code) {
  IN_OUT_ON_DBL(blob, &u, &v, code);
  return 0;
}

void CLOSEST_POINT_TO_BOUNDARY_DBL(const int32_t* blob, const double* u, const double* v, double* uo, double* vo,
                                   double* t, int* loop, int* segment) {
  if (!SgmBlobIsTrimmed(blob)) {
    // Sides of the unit square: 1 u = 0, 2 v = 1, 3 u = 1, 4 v = 0; the
    // lower side wins a tie.
    const double dist[4] = {*u, std::fabs(1.0 - *v), std::fabs(1.0 - *u), *v};
    const int side = static_cast<int>(std::min_element(dist, dist + 4) - dist);
    const double px[4] = {0.0, *u, 1.0, *u}, py[4] = {*v, 1.0, *v, 0.0}, along[4] = {*v, *u, *v, *u};
    *uo = px[side], *vo = py[side], *t = along[side], *loop = 1, *segment = side + 1;
    return;
  }
  SgmTrimData trim;
  TrimNearest near;
  double c = 0.0, d = 0.0;
  if (SgmTrimDataOf(blob, &trim)) {
    PatchOrientationMap(blob[4], *u, *v, &c, &d);
    near = trimNearest(trim, 0, trim.loops, c, d);
  }
  if (near.loop == 0) {
    // No boundary found: the loop box's origin.
    const TrimFrac f = trimFracOf(trim);
    near.u = -trim.umin / f.du, near.v = -trim.vmin / f.dv, near.t = 0.0;
  }
  PatchOrientationUnmap(blob[4], near.u, near.v, uo, vo);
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
  PatchOrientationMap(blob[4], *u, *v, &c, &d);
  if (trimLoopClassify(trim, 0, 1, c, d) != -20) return;
  const TrimNearest near = trimNearest(trim, 0, 1, c, d);
  if (near.loop == 0) return;
  PatchOrientationUnmap(blob[4], near.u, near.v, u, v);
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
      PatchOrientationUnmap(blob[4], pu[0], pv[0], &u, &v);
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

void IN_OUT_ON(const int32_t* blob, const float* u, const float* v, int* code) {
  const double du = *u, dv = *v;
  IN_OUT_ON_DBL(blob, &du, &dv, code);
}

int IN_OUT_ON_SHIM(const int32_t* blob, float u, float v, int* code) {
  IN_OUT_ON(blob, &u, &v, code);
  return 0;
}
