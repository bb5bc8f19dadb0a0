#include "sgm/intersect/curveimage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/build/spansample.h"
#include "geom/eval/geocurve.h"
#include "geom/math/uvchain.h"
#include "sgm/intersect/chainsegments.h"
#include "sgm/intersect/curveposition.h"
#include "sgm/intersect/curvesurface.h"
#include "sgm/intersect/ixcommon.h"
#include "sgm/intersect/looptables.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/sgmsurface.h"
#include "sgm/toolkit/sgmarclength.h"
#include "sgm/sgmtrimvertices.h"

namespace {

constexpr int CI_ROOM = 400;
constexpr int CI_MAX_SAMPLES = 64 * TS_CURVE_IMAGE_MAX_SEGMENTS;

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
// to four times while the room fills, then the room doubles until every
// joint of the curve has its sample (at most CI_MAX_SAMPLES, beyond which
// `tooMany` is set and nothing is returned). Fewer than minimum samples
// are joined by evenly spaced ones, keeping the sampler's own.
std::vector<float> ciSamples(const int32_t* curve, float t0, float t1, float spanTol, int minimum, bool* tooMany) {
  std::vector<float> pts, params;
  int count = 0, room = CI_ROOM;
  float tol = spanTol;
  for (int k = 0;; ++k) {
    pts.assign(3 * static_cast<size_t>(room), 0.0f);
    params.assign(static_cast<size_t>(room), 0.0f);
    GEOM_SPAN_SUBDIVIDE_E5(&t0, &t1, &tol, curve, &room, pts.data(), params.data(), &count);
    if (count < room) break;
    if (k < 4) {
      tol *= 10;
    } else if (room >= CI_MAX_SAMPLES) {
      *tooMany = true;
      return {};
    } else {
      room = std::min(2 * room, CI_MAX_SAMPLES);
    }
  }
  if (count >= minimum) {
    pts.resize(3 * static_cast<size_t>(count));
    return pts;
  }
  std::vector<double> at;
  for (int i = 0; i < count; ++i) at.push_back(params[static_cast<size_t>(i)]);
  std::sort(at.begin(), at.end());
  const double gap = 0.25 * std::fabs(t1 - t0) / (minimum - 1);
  for (int i = 0; i < minimum; ++i) {
    const double t = t0 + (static_cast<double>(t1) - t0) * i / (minimum - 1);
    const auto near = std::lower_bound(at.begin(), at.end(), t - gap);
    if (near == at.end() || *near > t + gap) at.insert(near, t);
  }
  if (t1 < t0) std::reverse(at.begin(), at.end());
  pts.assign(3 * at.size(), 0.0f);
  for (size_t i = 0; i < at.size(); ++i) {
    double p[3];
    if (!ciEval(curve, at[i], p, nullptr)) return {};
    for (int c = 0; c < 3; ++c) pts[3 * i + static_cast<size_t>(c)] = static_cast<float>(p[c]);
  }
  return pts;
}

// The nearest point of the curve to p, from the float search polished by
// Newton steps on the distance in double precision.
bool ciNearestOnCurve(const int32_t* curve, const double* p, double* c) {
  const float fp[3] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
  float ft = -1.0f, near[3] = {};
  SGM_NEAREST_POINT_ON_CURVE(fp, curve, &ft, near);
  double t = std::clamp(static_cast<double>(ft), 0.0, 1.0), r[6];
  for (int it = 0; it < 6; ++it) {
    if (!ciEval(curve, t, r, r + 3)) return false;
    const double d[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
    const double dd = sgmix::dot(r + 3, r + 3);
    if (!(dd > 0.0)) break;
    const double nt = std::clamp(t - sgmix::dot(d, r + 3) / dd, 0.0, 1.0);
    if (std::fabs(nt - t) < 1e-14) break;
    t = nt;
  }
  return ciEval(curve, t, c, nullptr);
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

// A fitted segment carried onto the curve: a segment whose middle maps to
// a face point farther than `limit` from the curve's foot on the face is
// halved at that foot, the halves keeping the segment's own end tangents.
// A middle whose foot lies away from the segment (across a seam or at a
// collapsed edge) keeps the segment; at most `room` segments in out (the
// first half keeps a place for the second).
void ciRefine(const int32_t* curve, const int32_t* face, const CiSeg& g, double limit, int depth, size_t room,
              std::vector<CiSeg>* out) {
  auto keep = [&] { out->push_back(g); };
  if (depth >= 10 || out->size() + 2 > room) return keep();
  double um = 0.0, vm = 0.0;
  sgmix::segmentMiddle(g, &um, &vm);
  if (!(um >= 0.0 && um <= 1.0 && vm >= 0.0 && vm <= 1.0)) return keep();
  double r[12], c[3];
  if (!sgmix::surfaceD1(face, um, vm, r) || !ciNearestOnCurve(curve, r, c)) return keep();
  double u = um, v = vm;
  if (!ciFoot(face, c, &u, &v)) return keep();
  const double chord = std::hypot(g[1] - g[0], g[5] - g[4]);
  if (std::hypot(u - um, v - vm) > 0.25 * chord) return keep();
  double f[12];
  if (!sgmix::surfaceD1(face, u, v, f) || !(std::hypot(f[0] - r[0], f[1] - r[1], f[2] - r[2]) > limit)) return keep();
  CiSeg first, second;
  sgmix::halveSegment(g, u, v, &first, &second);
  ciRefine(curve, face, first, limit, depth + 1, room - 1, out);
  ciRefine(curve, face, second, limit, depth + 1, room, out);
}

struct CiCrossing {
  bool flagged = false;
  float t = 0;
};

void ciImage(bool find, int32_t* curve, int32_t* face, const float* tol, const int* extend, int* startMember,
             int* endMember, int* nseg, float* segments, int* nruns, int* runLengths, float* box, int* status) {
  *nseg = *nruns = 0;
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
  bool tooMany = false;
  auto convert = [&](std::vector<float> pts, const int32_t* on) {
    int n = static_cast<int>(pts.size() / 3);
    if (n < 2) return;
    std::vector<int> lengths(n + TS_CHAIN_EXTRA);
    std::vector<float> fitted(12 * (n + TS_CHAIN_EXTRA));
    int runs = 0, fittedCount = 0;
    TS_POINTS_TO_TRIM_SEGMENTS(&n, pts.data(), face, &closedU, &closedV, &pole, poleFlags, &runs, &fittedCount,
                               lengths.data(), fitted.data());
    std::vector<float> segs;
    int count = 0;
    for (int r = 0, at = 0; r < runs; ++r) {
      std::vector<CiSeg> refined;
      for (int i = 0; i < lengths[r]; ++i) {
        CiSeg g;
        std::copy(fitted.begin() + 12 * (at + i), fitted.begin() + 12 * (at + i + 1), g.begin());
        const size_t room = static_cast<size_t>(
            std::max(TS_CURVE_IMAGE_MAX_SEGMENTS - *nseg - count - (fittedCount - at - i - 1) - 1, 1));
        ciRefine(on, face, g, limit, 0, room, &refined);
      }
      at += lengths[r];
      lengths[r] = static_cast<int>(refined.size());
      for (const CiSeg& g : refined) segs.insert(segs.end(), g.begin(), g.end());
      count += lengths[r];
    }
    if (*nseg + count > TS_CURVE_IMAGE_MAX_SEGMENTS || *nruns + runs > TS_CURVE_IMAGE_MAX_SEGMENTS) {
      tooMany = true;
      return;
    }
    std::copy(segs.begin(), segs.begin() + 12 * count, segments + 12 * *nseg);
    std::copy(lengths.begin(), lengths.begin() + runs, runLengths + *nruns);
    *nseg += count;
    *nruns += runs;
  };
  auto addEnds = [&](std::vector<float>& pts, bool first, bool last) {
    if (*extend == 0) return;
    if (first && moved[0])
      pts.insert(pts.begin(), {static_cast<float>(movedPt[0][0]), static_cast<float>(movedPt[0][1]),
                               static_cast<float>(movedPt[0][2])});
    if (last && moved[1])
      pts.insert(pts.end(), {static_cast<float>(movedPt[1][0]), static_cast<float>(movedPt[1][1]),
                             static_cast<float>(movedPt[1][2])});
  };
  if (curve[0] != 105) {
    std::vector<float> pts = ciSamples(curve, endT[0], endT[1], spanTol, 101, &tooMany);
    addEnds(pts, true, true);
    convert(pts, curve);
  } else {
    const int pieces = COMPOSITE_CURVE_MEMBER_COUNT(curve);
    std::vector<int32_t> piece(curve[1]);
    for (int i = 1; i <= pieces; ++i) {
      int ps = 1;
      COMPOSITE_CURVE_MEMBER(curve, &i, piece.data(), &ps);
      if (ps != 0) continue;
      std::vector<float> pts = ciSamples(piece.data(), 0.0f, 1.0f, spanTol, 11, &tooMany);
      addEnds(pts, i == 1, i == pieces);
      convert(pts, piece.data());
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
}

}  // namespace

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
