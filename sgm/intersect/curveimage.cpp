#include "sgm/intersect/curveimage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/build/curvejoints.h"
#include "geom/build/spansample.h"
#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"
#include "geom/math/hermite.h"
#include "geom/math/uvchain.h"
#include "sgm/intersect/chainsegments.h"
#include "sgm/intersect/curveposition.h"
#include "sgm/intersect/curvesurface.h"
#include "sgm/intersect/ixcommon.h"
#include "sgm/intersect/looptables.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmsurface.h"
#include "sgm/toolkit/sgmarclength.h"
#include "sgm/sgmtrimvertices.h"

namespace {

constexpr int CI_ROOM = 400;
// The most segments an image may take, whatever the curve: the room's
// count and its words stay well inside an int.
constexpr long long CI_ROOM_CAP = 1LL << 22;
// Halvings of one fitted segment.
constexpr int kCiRefineDepth = 10;

float ciReal(const int32_t* b, int w) {
  float f;
  std::memcpy(&f, b + w, sizeof f);
  return f;
}
void ciSetReal(int32_t* b, int w, float f) { std::memcpy(b + w, &f, sizeof f); }

bool ciEval(const int32_t* c, double t, double* p, double* d) {
  double r[6];
  if (!sgmix::curveD1(c, t, r)) return false;
  std::copy(r, r + 3, p);
  if (d) std::copy(r + 3, r + 6, d);
  return true;
}

// Samples of a curve between t0 and t1 within the span tolerance: the
// sampler's room starts at CI_ROOM, the tolerance is coarsened tenfold up
// to four times while the room fills, then the room doubles up to `most`
// (beyond which `tooMany` is set and nothing is returned). Fewer than
// minimum samples are joined by evenly spaced ones, keeping the sampler's
// own. The first and last samples lie at t0 and t1 exactly (the sampler
// takes single-precision ends). Their parameters in *taken.
std::vector<float> ciSamples(const int32_t* curve, double t0, double t1, float spanTol, int minimum, int most,
                             bool* tooMany, std::vector<double>* taken) {
  std::vector<float> pts, params;
  int count = 0, room = std::min(CI_ROOM, std::max(most, 2));
  float tol = spanTol;
  const float f0 = static_cast<float>(t0), f1 = static_cast<float>(t1);
  for (int k = 0;; ++k) {
    pts.assign(3 * static_cast<size_t>(room), 0.0f);
    params.assign(static_cast<size_t>(room), 0.0f);
    GEOM_SPAN_SUBDIVIDE_E5(&f0, &f1, &tol, curve, &room, pts.data(), params.data(), &count);
    if (count < room) break;
    if (k < 4) {
      tol *= 10;
    } else if (room >= most) {
      *tooMany = true;
      return {};
    } else {
      room = static_cast<int>(std::min(2LL * room, static_cast<long long>(most)));
    }
  }
  std::vector<double> at;
  for (int i = 0; i < count; ++i) at.push_back(params[static_cast<size_t>(i)]);
  if (count >= 2) at.front() = t0, at.back() = t1;
  if (count < minimum) {
    std::sort(at.begin(), at.end());
    const double gap = 0.25 * std::fabs(t1 - t0) / (minimum - 1);
    for (int i = 0; i < minimum; ++i) {
      const double t = i == 0 ? t0 : i == minimum - 1 ? t1 : t0 + (t1 - t0) * i / (minimum - 1);
      const auto near = std::lower_bound(at.begin(), at.end(), t - gap);
      if (near == at.end() || *near > t + gap) at.insert(near, t);
    }
    if (t1 < t0) std::reverse(at.begin(), at.end());
  }
  pts.assign(3 * at.size(), 0.0f);
  for (size_t i = 0; i < at.size(); ++i) {
    double p[3];
    if (!ciEval(curve, at[i], p, nullptr)) return {};
    for (int c = 0; c < 3; ++c) pts[3 * i + static_cast<size_t>(c)] = static_cast<float>(p[c]);
  }
  *taken = at;
  return pts;
}

// The corners of a curve strictly between t0 and t1 (its joints, exact,
// at which the derivatives on the two sides differ), in order from t0 to
// t1; a curve on a surface also at its crossings of the surface's joints.
// A corner nearer than gap in model space to the last one kept (or to t0,
// or to t1) is left to the sampler.
std::vector<double> ciCorners(const int32_t* curve, double t0, double t1, double gap) {
  std::vector<double> kept;
  double last[3], end[3], p[3];
  if (!ciEval(curve, t0, last, nullptr) || !ciEval(curve, t1, end, nullptr)) return kept;
  for (const GeomCurveCorner& c : GeomCurveCorners(curve, t0, t1, SgmSurfaceKnotBreaks)) {
    if (!ciEval(curve, c.t, p, nullptr)) continue;
    if (std::hypot(p[0] - last[0], p[1] - last[1], p[2] - last[2]) <= gap ||
        std::hypot(p[0] - end[0], p[1] - end[1], p[2] - end[2]) <= gap)
      continue;
    kept.push_back(c.t);
    std::copy(p, p + 3, last);
  }
  return kept;
}

// The nearest point to p of the curve between parameters ta and tb: the
// nearest of five even points of the bracket (and, with `search`, of the
// float search over the whole curve held in the bracket) polished by
// Newton steps on the distance in double precision. Its parameter in *at,
// the point and the curve's derivative there in c (6 doubles).
bool ciNearestOnCurve(const int32_t* curve, const double* p, double ta, double tb, bool search, double* at, double* c) {
  const double lo = std::min(ta, tb), hi = std::max(ta, tb);
  double t = lo, best = 1e300, r[6];
  auto consider = [&](double s) {
    if (!ciEval(curve, s, r, nullptr)) return;
    const double d = std::hypot(r[0] - p[0], r[1] - p[1], r[2] - p[2]);
    if (d < best) best = d, t = s;
  };
  for (int k = 0; k <= 4; ++k) consider(lo + (hi - lo) * k / 4.0);
  if (search) {
    const float fp[3] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
    float ft = -1.0f, near[3] = {};
    SGM_NEAREST_POINT_ON_CURVE(fp, curve, &ft, near);
    if (std::isfinite(ft)) consider(std::clamp(static_cast<double>(ft), lo, hi));
  }
  for (int it = 0; it < 8; ++it) {
    if (!ciEval(curve, t, r, r + 3)) return false;
    const double d[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
    const double dd = sgmix::dot(r + 3, r + 3);
    if (!(dd > 0.0)) break;
    const double nt = std::clamp(t - sgmix::dot(d, r + 3) / dd, lo, hi);
    if (std::fabs(nt - t) < 1e-14) break;
    t = nt;
  }
  *at = t;
  return ciEval(curve, t, c, c + 3);
}

// The foot of p on the face from (u, v) by Gauss-Newton steps, held in the
// face's square.
bool ciFoot(const int32_t* face, const double* p, double* u, double* v) {
  for (int it = 0; it < 6; ++it) {
    double e[12];
    if (!sgmix::surfaceD1(face, *u, *v, e)) return false;
    const double d[3] = {p[0] - e[0], p[1] - e[1], p[2] - e[2]};
    const double *su = e + 6, *sv = e + 9;
    const double a = sgmix::dot(su, su), b = sgmix::dot(su, sv), c = sgmix::dot(sv, sv);
    const double pu = sgmix::dot(su, d), pv = sgmix::dot(sv, d), det = a * c - b * b;
    if (!(det > 1e-12 * a * c && a * c > 0.0)) break;
    *u = sgmix::clamp01(*u + (c * pu - b * pv) / det), *v = sgmix::clamp01(*v + (a * pv - b * pu) / det);
  }
  return std::isfinite(*u) && std::isfinite(*v);
}

using CiSeg = sgmix::UvSegment;

// The slope per unit of the curve's parameter of its image on the face at
// (u, v), the curve's derivative taken at t, or just inside [lo, hi] where
// t is an end of it (the side of a corner the piece lies on).
bool ciSlope(const int32_t* curve, const int32_t* face, double t, double lo, double hi, double u, double v, double* s) {
  const double inside = 1e-7 * (hi - lo);
  if (t <= lo) t = lo + inside;
  if (t >= hi) t = hi - inside;
  double c[6], f[12];
  if (!ciEval(curve, t, c, c + 3) || !sgmix::surfaceD1(face, u, v, f)) return false;
  sgmix::paramAlong(f + 6, f + 9, c + 3, s, s + 1);
  return std::isfinite(s[0]) && std::isfinite(s[1]);
}

CiSeg ciPiece(double u0, double u1, double du0, double du1, double v0, double v1, double dv0, double dv1) {
  const double words[8] = {u0, u1, du0, du1, v0, v1, dv0, dv1};
  CiSeg h{};
  for (int k = 0; k < 8; ++k) h[static_cast<size_t>(k)] = static_cast<float>(words[k]);
  const int one = 1;
  float box[4];
  SEGMENT_TABLE_SCAN(&one, h.data(), box);
  return h;
}

// The farthest of the curve's points at a quarter, half and three quarters
// of [ta, tb] and at its joints inside from the segment g (mapped onto the
// face: the nearest of its points at eighths, refined by golden sections
// beside it), when farther than `allowed`: its distance, parameter and
// foot on the face (from the segment's nearest point).
bool ciBackOff(const int32_t* curve, const int32_t* face, const CiSeg& g, double ta, double tb,
               const std::vector<double>& joints, double allowed, double* off, double* at, double* u, double* v) {
  double ring[9][3];
  auto onSegment = [&](double s, double* p) {
    double e[12];
    if (!sgmix::surfaceD1(face, HermiteValue(g.data(), s), HermiteValue(g.data() + 4, s), e)) return false;
    std::copy(e, e + 3, p);
    return true;
  };
  for (int k = 0; k <= 8; ++k)
    if (!onSegment(k / 8.0, ring[k])) return false;
  bool found = false;
  std::vector<double> check = {ta + 0.25 * (tb - ta), ta + 0.5 * (tb - ta), ta + 0.75 * (tb - ta)};
  const double lo = std::min(ta, tb), hi = std::max(ta, tb);
  for (auto j = std::upper_bound(joints.begin(), joints.end(), lo); j != joints.end() && *j < hi; ++j)
    check.push_back(*j);
  for (const double tq : check) {
    double c[3];
    if (!ciEval(curve, tq, c, nullptr)) continue;
    auto dist = [&](const double* p) { return std::hypot(p[0] - c[0], p[1] - c[1], p[2] - c[2]); };
    int near = 0;
    for (int k = 1; k <= 8; ++k)
      if (dist(ring[k]) < dist(ring[near])) near = k;
    double sLo = std::max(0.0, (near - 1) / 8.0), sHi = std::min(1.0, (near + 1) / 8.0), best = dist(ring[near]);
    double bestS = near / 8.0;
    const double r = 0.5 * (std::sqrt(5.0) - 1.0);
    for (int it = 0; it < 24 && best > allowed; ++it) {
      const double s1 = sHi - r * (sHi - sLo), s2 = sLo + r * (sHi - sLo);
      double p1[3], p2[3];
      if (!onSegment(s1, p1) || !onSegment(s2, p2)) break;
      const double d1 = dist(p1), d2 = dist(p2);
      if (d1 < best) best = d1, bestS = s1;
      if (d2 < best) best = d2, bestS = s2;
      if (d1 < d2)
        sHi = s2;
      else
        sLo = s1;
    }
    if (!(best > allowed) || !(best > *off)) continue;
    double fu = HermiteValue(g.data(), bestS), fv = HermiteValue(g.data() + 4, bestS);
    if (!ciFoot(face, c, &fu, &fv)) continue;
    *off = best, *at = tq, *u = fu, *v = fv;
    found = true;
  }
  return found;
}

// A fitted segment carried onto the curve. With `span` it is the image of
// the curve between parameters ta and tb, whose image slopes per unit of
// the parameter at its ends are sa and sb; without it it lies somewhere
// between ta and tb (searched over the whole curve as well). A segment
// whose middle maps to a face point farther than `limit` from the curve's
// foot on the face, or with a quarter point farther than `allowed` from
// the curve, is halved (with `span`, a segment of the fit is first rebuilt
// as the image of its stretch and measured again): with `span` into the
// images of the two stretches of the curve, at the foot, with the curve's
// own slopes; otherwise at the foot, the halves keeping the segment's end
// slopes and taking its slope there. A segment whose middle's foot lies
// away from it (across a seam or at a collapsed edge) is halved where its
// middle stands, and only when that foot lies farther than `allowed`. With
// `span` the curve's side is measured too (ciBackOff): a point of the
// stretch farther than `allowed` from the segment is where it is halved;
// a stretch whose middle's foot lies away from the segment or near an end
// of the stretch is halved at its middle parameter. At most `room`
// segments in out (the first half keeps a place for the second); a segment
// kept at the depth limit or for want of room farther than `allowed` from
// the curve sets *coarse.
struct CiStretch {
  double ta, tb;
  bool span;
  double sa[2], sb[2];
  // The segment is the fit's own, not yet rebuilt from the curve.
  bool fitted;
};
void ciRefine(const int32_t* curve, const int32_t* face, const CiSeg& g, const CiStretch& st,
              const std::vector<double>& joints, double limit, double allowed, int depth, size_t room,
              std::vector<CiSeg>* out, bool* coarse) {
  auto keep = [&] { out->push_back(g); };
  // A carried end beyond the curve's end is a straight piece along the
  // end's tangent.
  if (st.span && st.ta == st.tb) return keep();
  double um = 0.0, vm = 0.0;
  sgmix::segmentMiddle(g, &um, &vm);
  if (!(um >= 0.0 && um <= 1.0 && vm >= 0.0 && vm <= 1.0)) return keep();
  double r[12], c[6], t = 0.0;
  if (!sgmix::surfaceD1(face, um, vm, r) || !ciNearestOnCurve(curve, r, st.ta, st.tb, !st.span, &t, c)) return keep();
  double u = um, v = vm, off = 0.0, f[12];
  const double chord = std::hypot(g[1] - g[0], g[5] - g[4]);
  const bool onFace = ciFoot(face, c, &u, &v) && sgmix::surfaceD1(face, u, v, f);
  bool footed = onFace && std::hypot(u - um, v - vm) <= 0.25 * chord;
  if (onFace) off = std::hypot(f[0] - r[0], f[1] - r[1], f[2] - r[2]);
  if (!footed) {
    // A foot away from the segment: only a middle farther than `allowed`
    // from it is taken for off the curve.
    u = um, v = vm;
    if (!(off > allowed)) off = 0.0;
  }
  // A segment whose middle lies on the curve may run past a turn of it: a
  // quarter point farther than `allowed` from the curve's foot on the face.
  for (int q = 1; q <= 3 && !(off > limit); q += 2) {
    double uq = HermiteValue(g.data(), 0.25 * q), vq = HermiteValue(g.data() + 4, 0.25 * q);
    double e[12], cq[6], fq[12], tq = 0.0;
    if (!sgmix::surfaceD1(face, uq, vq, e) || !ciNearestOnCurve(curve, e, st.ta, st.tb, !st.span, &tq, cq) ||
        !ciFoot(face, cq, &uq, &vq) || !sgmix::surfaceD1(face, uq, vq, fq))
      continue;
    const double d = std::hypot(fq[0] - e[0], fq[1] - e[1], fq[2] - e[2]);
    if (d > allowed) off = d;
  }
  // The image of a stretch also comes within `allowed` of the curve's
  // points at a quarter, half and three quarters of the stretch: a segment
  // may cut across a sharp bend whose legs lie near its points. The worst
  // such point, farther than `allowed`, is where the segment is halved.
  if (st.span && !(off > limit)) {
    double back = 0.0, tb = t, ub = u, vb = v;
    if (ciBackOff(curve, face, g, st.ta, st.tb, joints, allowed, &back, &tb, &ub, &vb))
      off = back, t = tb, u = ub, v = vb;
    footed = footed || off > limit;
  }
  if (!(off > limit)) return keep();
  // The image of a stretch whose middle's foot lies away from it, or near
  // an end of the stretch, is halved at the stretch's middle parameter, where the curve's point has its foot
  // on the face (searched from the segment's points at eighths, nearest
  // first, and from the nearest point of the whole face).
  const double margin = 0.05 * std::fabs(st.tb - st.ta);
  if (st.span && (!footed || !(std::fabs(t - st.ta) > margin && std::fabs(t - st.tb) > margin))) {
    footed = false;
    double cm[3];
    const double tm = 0.5 * (st.ta + st.tb);
    if (ciEval(curve, tm, cm, nullptr)) {
      std::vector<std::array<double, 3>> starts;  // distance, u, v
      for (int k = 0; k <= 8; ++k) {
        const double su = HermiteValue(g.data(), k / 8.0), sv = HermiteValue(g.data() + 4, k / 8.0);
        double e[12];
        if (sgmix::surfaceD1(face, su, sv, e))
          starts.push_back({std::hypot(e[0] - cm[0], e[1] - cm[1], e[2] - cm[2]), su, sv});
      }
      std::sort(starts.begin(), starts.end());
      if (starts.size() > 3) starts.resize(3);
      const float fp[3] = {static_cast<float>(cm[0]), static_cast<float>(cm[1]), static_cast<float>(cm[2])};
      float nu = -1, nv = -1, q[12] = {};
      SGM_NEAREST_POINT_ON_SURFACE(fp, const_cast<int32_t*>(face), &nu, &nv, q);
      if (std::isfinite(nu) && std::isfinite(nv) && nu >= 0.0f && nv >= 0.0f) starts.push_back({0.0, nu, nv});
      for (const auto& st0 : starts) {
        double fu = st0[1], fv = st0[2], e[12];
        if (ciFoot(face, cm, &fu, &fv) && ciFoot(face, cm, &fu, &fv) && sgmix::surfaceD1(face, fu, fv, e) &&
            std::hypot(e[0] - cm[0], e[1] - cm[1], e[2] - cm[2]) <= limit) {
          t = tm, u = fu, v = fv, footed = true;
          break;
        }
      }
    }
  }

  if (st.span && st.fitted) {
    // A fitted segment off the curve is rebuilt as the image of its
    // stretch, with the curve's own slopes at its ends, and measured again.
    CiStretch own = st;
    own.fitted = false;
    const double h = st.tb - st.ta;
    const CiSeg image = ciPiece(g[0], g[1], st.sa[0] * h, st.sb[0] * h, g[4], g[5], st.sa[1] * h, st.sb[1] * h);
    return ciRefine(curve, face, image, own, joints, limit, allowed, depth, room, out, coarse);
  }
  if (depth >= kCiRefineDepth || out->size() + 2 > room) {
    if (!(off <= allowed)) *coarse = true;
    return keep();
  }
  CiSeg first, second;
  CiStretch a = st, b = st;
  const bool split = footed;
  a.tb = b.ta = t;
  double sm[2], sn[2];
  if (st.span && split && t > std::min(st.ta, st.tb) && t < std::max(st.ta, st.tb) &&
      ciSlope(curve, face, t, std::min(st.ta, t), std::max(st.ta, t), u, v, sm) &&
      ciSlope(curve, face, t, std::min(t, st.tb), std::max(t, st.tb), u, v, sn)) {
    const double ha = t - st.ta, hb = st.tb - t;
    first = ciPiece(g[0], u, st.sa[0] * ha, sm[0] * ha, g[4], v, st.sa[1] * ha, sm[1] * ha);
    second = ciPiece(u, g[1], sn[0] * hb, st.sb[0] * hb, v, g[5], sn[1] * hb, st.sb[1] * hb);
    a.sb[0] = sm[0], a.sb[1] = sm[1], b.sa[0] = sn[0], b.sa[1] = sn[1];
  } else {
    sgmix::halveSegment(g, u, v, &first, &second);
    a = b = st;
    a.span = b.span = false;
  }
  ciRefine(curve, face, first, a, joints, limit, allowed, depth + 1, room - 1, out, coarse);
  ciRefine(curve, face, second, b, joints, limit, allowed, depth + 1, room, out, coarse);
}

struct CiCrossing {
  bool flagged = false;
  float t = 0;
};

void ciImage(bool find, int32_t* curve, int32_t* face, const float* tol, const int* extend, int* startMember,
             int* endMember, int* nseg, float* segments, int* nruns, int* runLengths, float* box, int* status) {
  *nseg = *nruns = 0;
  const int room = TsCurveImageRoom(curve, face, tol);
  *status = 1;
  if (face[0] != 1002) return;
  const int loop1 = 1;
  const int m = SGM_DBQ_EDLP(face, &loop1);
  if (m < 1) return;
  *status = 0;
  const int closedU = face[22] != 0 ? 1 : 0, closedV = face[23] != 0 ? 1 : 0;
  const double area = std::max(SgmBlobSurfaceArea(face), 0.0);
  const double size = std::min(std::sqrt(area), static_cast<double>(SgmCurveLengthFromBlob(curve)));

  std::vector<CiCrossing> cross(m + 1);
  if (!find) {
    if (*startMember >= 1 && *startMember <= m) cross[*startMember] = {true, 0.0f};
    if (*endMember >= 1 && *endMember <= m) cross[*endMember] = {true, 1.0f};
  } else {
    std::vector<int32_t> ribbon(TsFaceScratchWords(face));
    const float lo = static_cast<float>(-2 * size), hi = static_cast<float>(2 * size);
    const int zero = 0, one = 1;
    int flaggedCount = 0;
    for (int i = 1; i <= m; ++i) {
      int rs = 1;
      TS_EDGE_RIBBON_SURFACE(face, &loop1, &i, &lo, &hi, &zero, ribbon.data(), &rs);
      if (rs != 0) continue;
      float hit[3] = {};
      int tangent[1] = {0}, count = 0;
      INTERSECT_CURVE_SURFACE(curve, ribbon.data(), tol, &one, &count, hit, tangent);
      if (count < 1) continue;
      bool repeat = false;
      for (int j = 1; j <= m; ++j)
        if (cross[j].flagged && std::fabs(cross[j].t - hit[0]) <= 0.00001f) repeat = true;
      if (repeat) continue;
      cross[i] = {true, hit[0]};
      ++flaggedCount;
    }
    if (flaggedCount > 1) {
      float tmin = 2, tmax = -1;
      for (int j = 1; j <= m; ++j)
        if (cross[j].flagged) tmin = std::min(tmin, cross[j].t), tmax = std::max(tmax, cross[j].t);
      const float s = ciReal(curve, 18), e = ciReal(curve, 19);
      ciSetReal(curve, 18, s + tmin * (e - s));
      ciSetReal(curve, 19, s + tmax * (e - s));
      for (int j = 1; j <= m; ++j)
        if (cross[j].flagged) cross[j].t = (cross[j].t - tmin) / std::max(tmax - tmin, 1e-12f);
    }
  }

  // The two ends.
  float endT[2] = {0.0f, 1.0f};
  bool moved[2] = {false, false};
  double movedPt[2][3] = {};
  int* memberOut[2] = {startMember, endMember};
  for (int end = 0; end < 2; ++end) {
    double P[3], D[3];
    if (!ciEval(curve, endT[end], P, D)) {
      *status = 1;
      return;
    }
    float fp[3] = {static_cast<float>(P[0]), static_cast<float>(P[1]), static_cast<float>(P[2])};
    float u = -1, v = -1, q[12] = {};
    SGM_NEAREST_POINT_ON_SURFACE(fp, face, &u, &v, q);
    double r[12];
    const bool evaluated = sgmix::surfaceD1(face, u, v, r);
    const double QP[3] = {q[0] - P[0], q[1] - P[1], q[2] - P[2]};
    const double d = sgmix::norm(QP);
    double alpha = 0;
    if (d > *tol && evaluated) {
      const double nn = sgmix::norm(r + 3);
      const double c = nn > 0 ? std::fabs(sgmix::dot(r + 3, QP)) / (nn * d) : 1.0;
      alpha = std::acos(std::min(c, 1.0));
    }
    if (d > *tol && alpha > 0.01745) {
      int best = 0;
      for (int j = 1; j <= m; ++j) {
        if (!cross[j].flagged) continue;
        if (best == 0 || (end == 0 ? cross[j].t < cross[best].t : cross[j].t > cross[best].t)) best = j;
      }
      if (best == 0) {
        *status = 1;
        return;
      }
      endT[end] = cross[best].t;
      *memberOut[end] = best;
      continue;
    }
    const double du0 = u, dv0 = v;
    double bu = 0, bv = 0, bt = 0;
    int loop = 0, segment = 0;
    CLOSEST_POINT_TO_BOUNDARY_DBL(face, &du0, &dv0, &bu, &bv, &bt, &loop, &segment);
    if (std::hypot(bu - u, bv - v) > 0.001 && evaluated) {
      // Carried along the tangent (backwards at the start) to a side of the
      // unit parameter square.
      double T[3] = {D[0], D[1], D[2]};
      const double tl = sgmix::norm(T);
      if (tl > 0)
        for (double& x : T) x /= tl;
      if (end == 0)
        for (double& x : T) x = -x;
      double a[3], b[3], N[3];
      sgmix::cross(r + 6, r + 9, N);
      const double nn = std::max(sgmix::dot(N, N), 1e-20);
      sgmix::cross(T, r + 9, a);
      sgmix::cross(r + 6, T, b);
      double pu = sgmix::dot(a, N) / nn, pv = sgmix::dot(b, N) / nn;
      const double big = std::max(std::fabs(pu), std::fabs(pv));
      if (std::fabs(pu) < 0.0001 * big) pu = 0;
      if (std::fabs(pv) < 0.0001 * big) pv = 0;
      double best = 1e30;
      double nu = u, nv = v;
      if (pu != 0) {
        const double s = ((pu > 0 ? 1.0 : 0.0) - u) / pu;
        if (s >= 0 && s < best) best = s, nu = u + s * pu, nv = v + s * pv;
      }
      if (pv != 0) {
        const double s = ((pv > 0 ? 1.0 : 0.0) - v) / pv;
        if (s >= 0 && s < best) best = s, nu = u + s * pu, nv = v + s * pv;
      }
      double S[12];
      if (best < 1e30 && sgmix::surfaceD1(face, nu, nv, S)) {
        const double SP[3] = {S[0] - P[0], S[1] - P[1], S[2] - P[2]};
        const double k = sgmix::dot(SP, T);
        for (int c = 0; c < 3; ++c) movedPt[end][c] = P[c] + k * T[c];
        moved[end] = true;
      }
    }
    int member = 0, ms = 1;
    TS_LOOP_MEMBER_OF_EDGE(face, &loop1, &segment, &member, &ms);
    if (loop != 1 || ms != 0) {
      *status = ms != 0 ? ms : 1;
      return;
    }
    *memberOut[end] = member;
  }

  const float spanTol = static_cast<float>(std::min(size * *tol, static_cast<double>(*tol)));
  const int pole = 0, poleFlags[2] = {0, 0};
  // The fitted runs are carried onto the curve to a hundredth of the
  // tolerance (or the rounding of the face's size), within the room of
  // the output.
  const double limit = std::max(0.01 * static_cast<double>(*tol), 1e-7 * std::sqrt(area));
  // A segment left farther than the tolerance itself makes the image coarse.
  const double allowed = std::max(static_cast<double>(*tol), limit);
  bool tooMany = false, coarse = false;
  // A piece that starts where the last run ended continues that run.
  // The segments of a fit through samples of the curve run from sample to
  // sample, save where a run is cut: a segment whose ends are samples is
  // the image of the curve between their parameters, any other lies
  // between the first and last samples' parameters.
  auto convert = [&](std::vector<float> pts, const std::vector<double>& at, const int32_t* on,
                     const std::vector<double>& joints, bool join) {
    int n = static_cast<int>(pts.size() / 3);
    if (n < 2 || at.size() != static_cast<size_t>(n)) return;
    std::vector<int> lengths(n + TS_CHAIN_EXTRA);
    std::vector<float> fitted(12 * (n + TS_CHAIN_EXTRA));
    int runs = 0, fittedCount = 0;
    TS_POINTS_TO_TRIM_SEGMENTS(&n, pts.data(), face, &closedU, &closedV, &pole, poleFlags, &runs, &fittedCount,
                               lengths.data(), fitted.data());
    // The sample at a segment end, searched forward from the last one found.
    size_t next = 0;
    // A sample matches within a hundredth of the tolerance, or within what
    // a single-precision step of (u, v) moves the face's point there; of
    // consecutive matches the nearest.
    auto endParam = [&](float u, float v, double* t) {
      double f[12];
      if (!sgmix::surfaceD1(face, u, v, f)) return false;
      const double step =
          2.0 * std::max(std::fabs(std::nextafter(u, 2.0f) - u), std::fabs(std::nextafter(v, 2.0f) - v));
      const double within = std::max(limit, step * (sgmix::norm(f + 6) + sgmix::norm(f + 9)));
      size_t found = at.size();
      double best = within;
      for (size_t k = next; k < at.size(); ++k) {
        const double d = std::hypot(f[0] - pts[3 * k], f[1] - pts[3 * k + 1], f[2] - pts[3 * k + 2]);
        if (d <= best)
          best = d, found = k;
        else if (found < at.size())
          break;
      }
      if (found == at.size()) return false;
      *t = at[found];
      next = found;
      return true;
    };
    std::vector<float> segs;
    int count = 0;
    for (int r = 0, first = 0; r < runs; ++r) {
      std::vector<CiSeg> refined;
      for (int i = 0; i < lengths[r]; ++i) {
        CiSeg g;
        std::copy(fitted.begin() + 12 * (first + i), fitted.begin() + 12 * (first + i + 1), g.begin());
        const size_t left = static_cast<size_t>(std::max(room - *nseg - count - (fittedCount - first - i - 1) - 1, 1));
        CiStretch st{at.front(), at.back(), false, {}, {}, true};
        double ta = 0.0, tb = 0.0;
        if (endParam(g[0], g[4], &ta) && endParam(g[1], g[5], &tb)) st = {ta, tb, true, {}, {}, true};
        // The curve's slopes at the ends of a segment from sample to sample.
        if (st.span && st.ta != st.tb) {
          const double lo = std::min(st.ta, st.tb), hi = std::max(st.ta, st.tb);
          st.span = ciSlope(on, face, st.ta, lo, hi, g[0], g[4], st.sa) &&
                    ciSlope(on, face, st.tb, lo, hi, g[1], g[5], st.sb);
        }
        ciRefine(on, face, g, st, joints, limit, allowed, 0, left, &refined, &coarse);
      }
      first += lengths[r];
      lengths[r] = static_cast<int>(refined.size());
      for (const CiSeg& g : refined) segs.insert(segs.end(), g.begin(), g.end());
      count += lengths[r];
    }
    if (*nseg + count > room || *nruns + runs > room) {
      tooMany = true;
      return;
    }
    std::copy(segs.begin(), segs.begin() + 12 * count, segments + 12 * *nseg);
    int from = 0;
    if (join && *nseg > 0 && *nruns > 0 && runs > 0 && count > 0) {
      const float* last = segments + 12 * (*nseg - 1);
      const float* first = segments + 12 * *nseg;
      if (std::fabs(last[1] - first[0]) <= 1e-6f && std::fabs(last[5] - first[4]) <= 1e-6f) {
        runLengths[*nruns - 1] += lengths[0];
        from = 1;
      }
    }
    std::copy(lengths.begin() + from, lengths.begin() + runs, runLengths + *nruns);
    *nseg += count;
    *nruns += runs - from;
  };
  // A carried end lies beyond the curve's end: its parameter is the end's.
  auto addEnds = [&](std::vector<float>& pts, std::vector<double>& at, bool first, bool last) {
    if (*extend == 0 || at.empty()) return;
    if (first && moved[0]) {
      pts.insert(pts.begin(), {static_cast<float>(movedPt[0][0]), static_cast<float>(movedPt[0][1]),
                               static_cast<float>(movedPt[0][2])});
      at.insert(at.begin(), at.front());
    }
    if (last && moved[1]) {
      pts.insert(pts.end(), {static_cast<float>(movedPt[1][0]), static_cast<float>(movedPt[1][1]),
                             static_cast<float>(movedPt[1][2])});
      at.push_back(at.back());
    }
  };
  // A curve is sampled and fitted corner to corner, so that each side of a
  // corner keeps its own tangent; the pieces join into one run.
  auto image = [&](const int32_t* on, double t0, double t1, int minimum, bool first, bool last) {
    std::vector<double> at = ciCorners(on, t0, t1, 0.0);
    const std::vector<double> joints = GeomCurveJointParams(on, SgmSurfaceKnotBreaks);
    at.insert(at.begin(), t0);
    at.push_back(t1);
    const double whole = std::max(std::fabs(t1 - t0), 1e-30);
    for (size_t k = 0; k + 1 < at.size() && !tooMany; ++k) {
      const double share = std::fabs(at[k + 1] - at[k]) / whole;
      const int least = std::max(2, static_cast<int>(std::ceil((minimum - 1) * share)) + 1);
      std::vector<double> params;
      std::vector<float> pts =
          ciSamples(on, at[k], at[k + 1], spanTol, least, std::max(room - *nseg, 2) + 1, &tooMany, &params);
      addEnds(pts, params, first && k == 0, last && k + 2 == at.size());
      convert(pts, params, on, joints, k > 0);
    }
  };
  if (curve[0] != 105) {
    image(curve, endT[0], endT[1], 101, true, true);
  } else {
    const int pieces = COMPOSITE_CURVE_MEMBER_COUNT(curve);
    std::vector<int32_t> piece(curve[1]);
    for (int i = 1; i <= pieces; ++i) {
      int ps = 1;
      COMPOSITE_CURVE_MEMBER(curve, &i, piece.data(), &ps);
      if (ps != 0) continue;
      image(piece.data(), 0.0, 1.0, 11, i == 1, i == pieces);
    }
  }
  if (tooMany) {
    *nseg = *nruns = 0;
    *status = 2;
    return;
  }
  if (*nseg == 0) {
    *status = 1;
    return;
  }
  SEGMENT_TABLE_SCAN(nseg, segments, box);
  if (coarse) *status = 3;
}

}  // namespace

int TsCurveImageRoom(int32_t* curve, const int32_t* face, const float* tol) {
  // A face that is not trimmed gets no image.
  if (face[0] != 1002) return TS_CURVE_IMAGE_MAX_SEGMENTS;
  const double spans = 1.0 + static_cast<double>(GeomCurveJointParams(curve, SgmSurfaceKnotBreaks).size());
  const double area = std::max(SgmBlobSurfaceArea(face), 0.0);
  const double length = std::max(static_cast<double>(SgmCurveLengthFromBlob(curve)), 0.0);
  const double size = std::min(std::sqrt(area), length);
  // Chords of sag tol on a turn of radius an eighth of the size (a
  // tolerance under the rounding of the size asks no more than that).
  double demand = 0.0;
  if (size > 0.0) demand = std::ceil(length / std::sqrt(std::max(static_cast<double>(*tol), 1e-7 * size) * size));
  if (!std::isfinite(demand)) demand = 0.0;
  const double room = TS_CURVE_IMAGE_MAX_SEGMENTS + 16.0 * spans + 16.0 * demand;
  return static_cast<int>(std::min(room, static_cast<double>(CI_ROOM_CAP)));
}

void TS_CURVE_TO_TRIM_SEGMENTS(int32_t* curve, int32_t* face, const float* tol, const int* extend, int* startMember,
                               int* endMember, int* nseg, float* segments, int* nruns, int* runLengths, float* box,
                               int* status) {
  ciImage(false, curve, face, tol, extend, startMember, endMember, nseg, segments, nruns, runLengths, box, status);
}

void TS_CURVE_TO_TRIM_SEGMENTS_FIND(int32_t* curve, int32_t* face, const float* tol, const int* extend,
                                    int* startMember, int* endMember, int* nseg, float* segments, int* nruns,
                                    int* runLengths, float* box, int* status) {
  ciImage(true, curve, face, tol, extend, startMember, endMember, nseg, segments, nruns, runLengths, box, status);
}
