#include "sgm/intersect/curveimage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/build/spansample.h"
#include "geom/eval/sgmcurve.h"
#include "geom/math/uvchain.h"
#include "sgm/intersect/chainsegments.h"
#include "sgm/intersect/curveposition.h"
#include "sgm/intersect/curvesurface.h"
#include "sgm/intersect/ixcommon.h"
#include "sgm/intersect/looptables.h"
#include "sgm/sgmsurface.h"
#include "sgm/toolkit/sgmarclength.h"
#include "sgm/sgmtrimvertices.h"

namespace {

constexpr int CI_ROOM = 400;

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

// Samples of a curve between t0 and t1 within the span tolerance, at most
// CI_ROOM; fewer than minimum become minimum evenly spaced ones.
std::vector<float> ciSamples(const int32_t* curve, float t0, float t1, float spanTol, int minimum) {
  std::vector<float> pts(3 * CI_ROOM);
  int count = 0;
  const int room = CI_ROOM;
  float tol = spanTol;
  for (int k = 0; k < 5; ++k) {
    GEOM_SPAN_SUBDIVIDE(&t0, &t1, &tol, curve, &room, pts.data(), &count);
    if (count < CI_ROOM) break;
    tol *= 10;
  }
  if (count >= CI_ROOM || count < minimum) {
    count = minimum;
    for (int i = 0; i < minimum; ++i) {
      double p[3];
      const double t = t0 + (t1 - t0) * i / (minimum - 1);
      if (!ciEval(curve, t, p, nullptr)) return {};
      for (int c = 0; c < 3; ++c) pts[3 * i + c] = static_cast<float>(p[c]);
    }
  }
  pts.resize(3 * count);
  return pts;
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
  auto convert = [&](std::vector<float> pts) {
    int n = static_cast<int>(pts.size() / 3);
    if (n < 2) return;
    std::vector<int> lengths(n + TS_CHAIN_EXTRA);
    std::vector<float> segs(12 * (n + TS_CHAIN_EXTRA));
    int runs = 0, count = 0;
    TS_POINTS_TO_TRIM_SEGMENTS(&n, pts.data(), face, &closedU, &closedV, &pole, poleFlags, &runs, &count,
                               lengths.data(), segs.data());
    if (*nseg + count > TS_CURVE_IMAGE_MAX_SEGMENTS || *nruns + runs > TS_CURVE_IMAGE_MAX_SEGMENTS) return;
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
    std::vector<float> pts = ciSamples(curve, endT[0], endT[1], spanTol, 101);
    addEnds(pts, true, true);
    convert(pts);
  } else {
    const int pieces = COMPOSITE_CURVE_MEMBER_COUNT(curve);
    std::vector<int32_t> piece(curve[1]);
    for (int i = 1; i <= pieces; ++i) {
      int ps = 1;
      COMPOSITE_CURVE_MEMBER(curve, &i, piece.data(), &ps);
      if (ps != 0) continue;
      std::vector<float> pts = ciSamples(piece.data(), 0.0f, 1.0f, spanTol, 11);
      addEnds(pts, i == 1, i == pieces);
      convert(pts);
    }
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
