#include "sgm/intersect/surfacesplit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "geom/build/mappedsurface.h"
#include "geom/build/samplefit.h"
#include "geom/build/trimsurface.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/math/uvchain.h"
#include "sgm/intersect/curveloop.h"
#include "sgm/intersect/ixcommon.h"
#include "sgm/intersect/looptables.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmsurface.h"
#include "utilities/memory/mempool.h"
#include "utilities/message/message.h"

namespace {

using SsSeg = sgmix::UvSegment;
constexpr int SS_ORIGIN = 52054;
constexpr int SS_MAX_RUNS = 200;
// How near a parameter must be to 0 or 1 to lie on the seam.
constexpr float SS_SEAM_EPS = 0.001f;

// A face loop: members of runs of segments.
struct SsLoop {
  std::vector<SsSeg> segs;
  std::vector<int> members;
};

SsSeg ssLine(double u0, double v0, double u1, double v1) {
  const float a = static_cast<float>(u0), b = static_cast<float>(u1), c = static_cast<float>(v0),
              d = static_cast<float>(v1);
  return {a, b, b - a, b - a, c, d, d - c, d - c, std::min(a, b), std::max(a, b), std::min(c, d), std::max(c, d)};
}

// Progress along a side in the direction of travel (clockwise or not) and
// the next side.
double ssProgress(bool cw, int side, double u, double v) {
  if (cw) return side == 1 ? v : side == 2 ? u : side == 3 ? 1 - v : 1 - u;
  return side == 4 ? u : side == 3 ? v : side == 2 ? 1 - u : 1 - v;
}
int ssNext(bool cw, int side) { return cw ? side % 4 + 1 : (side == 1 ? 4 : side - 1); }
// The corner at the end of a side in the direction of travel.
std::array<double, 2> ssCorner(bool cw, int side) {
  if (cw)
    return side == 1   ? std::array<double, 2>{0, 1}
           : side == 2 ? std::array<double, 2>{1, 1}
           : side == 3 ? std::array<double, 2>{1, 0}
                       : std::array<double, 2>{0, 0};
  return side == 4   ? std::array<double, 2>{1, 0}
         : side == 3 ? std::array<double, 2>{1, 1}
         : side == 2 ? std::array<double, 2>{0, 1}
                     : std::array<double, 2>{0, 0};
}
bool ssOnSide(int side, double u, double v, double eps) {
  return side == 1 ? u <= eps : side == 2 ? v >= 1 - eps : side == 3 ? u >= 1 - eps : v <= eps;
}

// The boundary walk from the chain's end back to its start; false when it
// takes too many members.
bool ssWalk(bool cw, int s, int e, const std::array<double, 2>& start, const std::array<double, 2>& end, double ptol,
            int limitOnStart, int limitElse, SsLoop& loop) {
  std::array<double, 2> p = end;
  int side = e;
  int added = 0;
  for (int guard = 0; guard < 64; ++guard) {
    if (side == s) {
      if (std::hypot(p[0] - start[0], p[1] - start[1]) <= ptol) return true;
      if (ssProgress(cw, side, start[0], start[1]) >= ssProgress(cw, side, p[0], p[1]) - 1e-6) {
        if (std::hypot(p[0] - start[0], p[1] - start[1]) < 0.001) return true;
        loop.segs.push_back(ssLine(p[0], p[1], start[0], start[1]));
        loop.members.push_back(1);
        return true;
      }
    }
    const std::array<double, 2> corner = ssCorner(cw, side);
    if (std::hypot(p[0] - corner[0], p[1] - corner[1]) >= 0.001) {
      loop.segs.push_back(ssLine(p[0], p[1], corner[0], corner[1]));
      loop.members.push_back(1);
      if (++added > (side == s ? limitOnStart : limitElse)) return false;
    }
    p = corner;
    side = ssNext(cw, side);
  }
  return false;
}

// Builds the face of one loop into out: a four-sided surface when the loop
// has four members and the builder takes it, else a trimmed surface of one
// loop. With a store the face is written under ids[which]: a four-sided
// surface the writer keeps as an equal one (or under a refused label) is
// taken as done; one it cannot write is built and written again as a
// trimmed surface. 0, 1 for a loop of no extent, or the trimmed-surface
// writer's failing status.
int ssBuildFace(const int32_t* surface, SsLoop loop, double ptol, int32_t* out, const sgmix::FaceStore* store,
                int which) {
  if (loop.members.size() == 3) {
    const SsSeg& last = loop.segs.back();
    loop.segs.push_back({last[1], last[1], 0, 0, last[5], last[5], 0, 0, last[1], last[1], last[5], last[5]});
    loop.members.push_back(1);
  }
  std::vector<float> flat;
  for (const SsSeg& s : loop.segs) flat.insert(flat.end(), s.begin(), s.end());
  const int origin = SS_ORIGIN, noTransform = 0;
  if (loop.members.size() == 4) {
    const int four = 4;
    int st = 1;
    SGM_BUILD_SURFACE_BLOB(&four, surface, loop.members.data(), flat.data(), &origin, &noTransform, nullptr, out, &st);
    if (st == 0) {
      if (!store) return 0;
      const int ws = store->write(out, which);
      if (ws == 0 || ws == SGM_STS_IDENTICAL || ws == SGM_STS_LABEL_KEPT) return 0;
    }
  }
  float box[4] = {2, -1, 2, -1};
  for (const SsSeg& s : loop.segs) {
    box[0] = std::min({box[0], s[8], s[0], s[1]});
    box[1] = std::max({box[1], s[9], s[0], s[1]});
    box[2] = std::min({box[2], s[10], s[4], s[5]});
    box[3] = std::max({box[3], s[11], s[4], s[5]});
  }
  if (!(box[1] - box[0] > ptol && box[3] - box[2] > ptol)) return 1;
  const int one = 1, nseg = static_cast<int>(loop.segs.size()), nm = static_cast<int>(loop.members.size());
  int flags[1] = {0};
  SGM_BUILD_TRIMMED_SURFACE(surface, &one, &nseg, &nm, loop.members.data(), flat.data(), &box[0], &box[1], &box[2],
                            &box[3], &origin, &noTransform, nullptr, flags, out);
  if (!store) return 0;
  return store->write(out, which);
}

// The chain of count segments in runs as a loop of members.
SsLoop ssChain(int count, const float* segs, const int* runs, int nruns) {
  SsLoop chain;
  for (int i = 0; i < count; ++i) {
    SsSeg r;
    std::copy(segs + 12 * i, segs + 12 * i + 12, r.begin());
    chain.segs.push_back(r);
  }
  chain.members.assign(runs, runs + nruns);
  return chain;
}

// The two faces of a chain from side e back to side s: the first walks
// clockwise from the chain's end, the second counter-clockwise; the second
// face follows the first in out (the storing entry builds both at its
// start). 0, 1 when a walk takes too many members or a face has no extent,
// or a writer's failing status.
int ssCutFaces(const int32_t* surface, const SsLoop& chain, int s, int e, double ptol, int32_t* out,
               const sgmix::FaceStore* store) {
  const SsSeg& a = chain.segs.front();
  const SsSeg& b = chain.segs.back();
  const std::array<double, 2> start{a[0], a[4]}, end{b[1], b[5]};
  SsLoop first = chain, second = chain;
  if (!ssWalk(true, s, e, start, end, ptol, 200, 10, first)) return 1;
  if (!ssWalk(false, s, e, start, end, ptol, 10, 10, second)) return 1;
  const int st = ssBuildFace(surface, first, ptol, out, store, 0);
  if (st != 0) return st;
  return ssBuildFace(surface, second, ptol, store ? out : out + out[1], store, 1);
}

// The sides a chain that goes round a surface closed in u (v) runs
// between: from u = 0 to u = 1 (v = 0 to v = 1) when it starts at 0.
void ssRoundSides(int closedU, float firstU, float firstV, int* s, int* e) {
  if (closedU) {
    *s = firstU <= 0.00001f ? 1 : 3;
    *e = *s == 1 ? 3 : 1;
  } else {
    *s = firstV <= 0.00001f ? 4 : 2;
    *e = *s == 4 ? 2 : 4;
  }
}

// The deepest halving of a fitted segment, and the most segments a refined
// chain takes (the output's room, see SplitSurfaceOutWords, holds 1200 for
// a face).
constexpr int SS_REFINE_DEPTH = 10;
constexpr int SS_MAX_CHAIN_SEGMENTS = 1000;

// The largest extent of the curve's box over 17 samples.
double ssCurveSize(const int32_t* curve) {
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  for (int i = 0; i <= 16; ++i) {
    double c[12] = {};
    int st = 1;
    CrvevlDbl(curve, i / 16.0, 0, c, &st);
    if (st != 0) continue;
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
  }
  return hi[0] >= lo[0] ? std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]}) : 0.0;
}

// A fitted segment carried onto the curve: a segment whose middle maps to
// a point of the surface farther than `limit` from the curve and from the
// curve's foot on the surface is halved at that foot, the halves
// keeping the segment's own tangents at their ends. At most `room`
// segments in out; a middle that projects away from the segment (across a
// seam or at a collapsed edge) keeps the segment.
void ssRefineSegment(const int32_t* curve, const int32_t* surface, const MemWordIndex* handle, const SsSeg& g,
                     double limit, int depth, int room, std::vector<SsSeg>* out) {
  auto keep = [&] { out->push_back(g); };
  if (depth >= SS_REFINE_DEPTH || static_cast<int>(out->size()) + 2 > room) return keep();
  double um = 0.0, vm = 0.0;
  sgmix::segmentMiddle(g, &um, &vm);
  if (!(um >= 0.0 && um <= 1.0 && vm >= 0.0 && vm <= 1.0)) return keep();
  double r[21] = {};
  int st = 1;
  SrfevlDbl(surface, um, vm, 0, r, &st);
  if (st != 0) return keep();
  const float at[3] = {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2])};
  float ft = -1.0f, onCurve[3] = {};
  SGM_NEAREST_POINT_ON_CURVE(at, curve, &ft, onCurve);
  // The nearest point of the curve and its foot on the surface, polished in
  // double precision.
  double t = ft, c[12] = {};
  for (int it = 0; it < 4; ++it) {
    CrvevlDbl(curve, t, 2, c, &st);
    if (st != 0) return keep();
    const double d[3] = {c[0] - r[0], c[1] - r[1], c[2] - r[2]};
    const double f = d[0] * c[3] + d[1] * c[4] + d[2] * c[5];
    const double df = c[3] * c[3] + c[4] * c[4] + c[5] * c[5] + d[0] * c[6] + d[1] * c[7] + d[2] * c[8];
    if (!(df > 0.0)) break;
    t = std::clamp(t - f / df, 0.0, 1.0);
  }
  CrvevlDbl(curve, t, 0, c, &st);
  if (st != 0) return keep();
  const double off = std::hypot(c[0] - r[0], c[1] - r[1], c[2] - r[2]);
  if (!(off > limit)) return keep();
  const float cf[3] = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
  float fu = static_cast<float>(um), fv = static_cast<float>(vm), foot[12] = {};
  SGM_MDPTSFX(cf, surface, handle, &fu, &fv, foot);
  double u = fu, v = fv;
  for (int it = 0; it < 4 && std::isfinite(u) && std::isfinite(v); ++it) {
    double e[21] = {};
    SrfevlDbl(surface, std::clamp(u, 0.0, 1.0), std::clamp(v, 0.0, 1.0), 1, e, &st);
    if (st != 0) break;
    const double d[3] = {c[0] - e[0], c[1] - e[1], c[2] - e[2]};
    const double *su = e + 6, *sv = e + 9;
    const double a = su[0] * su[0] + su[1] * su[1] + su[2] * su[2], b = su[0] * sv[0] + su[1] * sv[1] + su[2] * sv[2],
                 cc = sv[0] * sv[0] + sv[1] * sv[1] + sv[2] * sv[2];
    const double pu = su[0] * d[0] + su[1] * d[1] + su[2] * d[2], pv = sv[0] * d[0] + sv[1] * d[1] + sv[2] * d[2];
    const double det = a * cc - b * b;
    if (!(det > 1e-12 * a * cc && a * cc > 0.0)) break;
    u = std::clamp(u + (cc * pu - b * pv) / det, 0.0, 1.0), v = std::clamp(v + (a * pv - b * pu) / det, 0.0, 1.0);
  }
  const double chord = std::hypot(g[1] - g[0], g[5] - g[4]);
  if (!std::isfinite(u) || !std::isfinite(v) || std::hypot(u - um, v - vm) > 0.25 * chord) return keep();
  // The curve's own distance from the surface is no error of the segment:
  // the middle is measured against the curve's foot on the surface.
  {
    double f[21] = {};
    SrfevlDbl(surface, u, v, 0, f, &st);
    if (st == 1 || !(std::hypot(f[0] - r[0], f[1] - r[1], f[2] - r[2]) > limit)) return keep();
  }
  SsSeg first, second;
  sgmix::halveSegment(g, u, v, &first, &second);
  ssRefineSegment(curve, surface, handle, first, limit, depth + 1, room, out);
  ssRefineSegment(curve, surface, handle, second, limit, depth + 1, room, out);
}

// The foot of p on the surface's square by Newton steps on the distance
// from (u, v), held in the square in a direction that is not closed and
// taken round it in one that is. beyond: the foot lies on a side that is
// not closed and the distance falls on leaving the square there.
struct SsFoot {
  double u, v;
  bool beyond;
};

SsFoot ssFoot(const int32_t* surface, const double* p, double u, double v, int closedU, int closedV) {
  auto wrap = [](double x, int closed) { return closed ? x - std::floor(x) : std::clamp(x, 0.0, 1.0); };
  double du = 0.0, dv = 0.0;
  for (int it = 0; it < 40; ++it) {
    double e[21] = {};
    int st = 1;
    SrfevlDbl(surface, u, v, 3, e, &st);
    if (st == 1) break;
    const double d[3] = {p[0] - e[0], p[1] - e[1], p[2] - e[2]};
    const double *su = e + 6, *sv = e + 9, *suu = e + 12, *svv = e + 15, *suv = e + 18;
    auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const double a = dot(su, su) - dot(d, suu), b = dot(su, sv) - dot(d, suv), c = dot(sv, sv) - dot(d, svv);
    const double gu = dot(su, d), gv = dot(sv, d);
    double det = a * c - b * b;
    if (det > 1e-14 * std::fabs(a * c) && a > 0.0) {
      du = (c * gu - b * gv) / det, dv = (a * gv - b * gu) / det;
    } else {
      // Away from a minimum: a step along the gradient.
      const double g = dot(su, su) + dot(sv, sv);
      if (!(g > 0.0)) break;
      du = gu / g, dv = gv / g;
    }
    // Held on a side: the step runs along it.
    const double nu = u + du, nv = v + dv;
    if (!closedU && (nu < 0.0 || nu > 1.0) && (u <= 0.0 || u >= 1.0)) {
      du = 0.0;
      if (std::fabs(c) > 0.0) dv = gv / c;
    }
    if (!closedV && (nv < 0.0 || nv > 1.0) && (v <= 0.0 || v >= 1.0)) {
      dv = 0.0;
      if (std::fabs(a) > 0.0 && du != 0.0) du = gu / a;
    }
    const double pu = u, pv = v;
    u = wrap(u + du, closedU), v = wrap(v + dv, closedV);
    if (std::fabs(u - pu) < 1e-15 && std::fabs(v - pv) < 1e-15) break;
  }
  // The distance's slope out of the square across each side it lies on.
  double e[21] = {};
  int st = 1;
  SrfevlDbl(surface, u, v, 1, e, &st);
  bool beyond = false;
  if (st != 1) {
    const double d[3] = {p[0] - e[0], p[1] - e[1], p[2] - e[2]};
    const double gu = e[6] * d[0] + e[7] * d[1] + e[8] * d[2], gv = e[9] * d[0] + e[10] * d[1] + e[11] * d[2];
    const double dist = std::hypot(d[0], d[1], d[2]);
    const double sized = 1e-12 * (std::hypot(e[0], e[1], e[2]) + 1.0);
    if (dist > sized) {
      if (!closedU) beyond = beyond || (u <= 0.0 && gu < 0.0) || (u >= 1.0 && gu > 0.0);
      if (!closedV) beyond = beyond || (v <= 0.0 && gv < 0.0) || (v >= 1.0 && gv > 0.0);
    }
  }
  return {u, v, beyond};
}

// The curve cut to the part of it on the surface's square: its parameter
// range (words 18 and 19) narrowed to where it enters the square and
// leaves it again, found by samples and bisection in double precision. A
// curve on the square all along is kept as it is; false for a curve that
// never meets the square (*why SS_CLIP_OFF), leaves it and comes back
// (SS_CLIP_REENTERS) or cannot be evaluated (SS_CLIP_FAILED).
enum SsClipWhy { SS_CLIP_OFF, SS_CLIP_REENTERS, SS_CLIP_FAILED };
bool ssClipToSquare(int32_t* curve, const int32_t* surface, const MemWordIndex* handle, int closedU, int closedV,
                    SsClipWhy* why) {
  *why = SS_CLIP_FAILED;
  constexpr int kSamples = 128;
  struct Sample {
    double t;
    SsFoot foot;
  };
  auto point = [&](double t, double* p) {
    double c[12] = {};
    int st = 1;
    CrvevlDbl(curve, t, 0, c, &st);
    std::copy(c, c + 3, p);
    return st == 0;
  };
  auto footAt = [&](double t, const SsFoot* near, SsFoot* out) {
    double p[3];
    if (!point(t, p)) return false;
    float u = near ? static_cast<float>(near->u) : -1.0f, v = near ? static_cast<float>(near->v) : -1.0f;
    if (!near) {
      const float fp[3] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
      float r[12] = {};
      SGM_MDPTSFX(fp, surface, handle, &u, &v, r);
      if (!std::isfinite(u) || !std::isfinite(v)) return false;
    }
    *out = ssFoot(surface, p, std::clamp(static_cast<double>(u), 0.0, 1.0),
                  std::clamp(static_cast<double>(v), 0.0, 1.0), closedU, closedV);
    return true;
  };
  std::vector<Sample> samples(kSamples + 1);
  for (int i = 0; i <= kSamples; ++i) {
    samples[i].t = static_cast<double>(i) / kSamples;
    if (!footAt(samples[i].t, nullptr, &samples[i].foot)) return false;
  }
  int first = -1, last = -1;
  for (int i = 0; i <= kSamples; ++i)
    if (!samples[i].foot.beyond) {
      if (first < 0) first = i;
      last = i;
    }
  if (first < 0) {
    *why = SS_CLIP_OFF;
    return false;
  }
  for (int i = first; i <= last; ++i)
    if (samples[i].foot.beyond) {
      *why = SS_CLIP_REENTERS;
      return false;
    }
  if (first == 0 && last == kSamples) return true;
  // The crossing between a sample on the square and one beyond it.
  auto crossing = [&](const Sample& in, const Sample& out) {
    double a = in.t, b = out.t;
    SsFoot near = in.foot;
    for (int it = 0; it < 60 && std::fabs(b - a) > 1e-15; ++it) {
      const double m = 0.5 * (a + b);
      SsFoot f{};
      if (!footAt(m, &near, &f)) break;
      if (f.beyond) {
        b = m;
      } else {
        a = m, near = f;
      }
    }
    return 0.5 * (a + b);
  };
  const double t0 = first > 0 ? crossing(samples[first], samples[first - 1]) : 0.0;
  const double t1 = last < kSamples ? crossing(samples[last], samples[last + 1]) : 1.0;
  float r0, r1;
  std::memcpy(&r0, curve + 18, sizeof r0);
  std::memcpy(&r1, curve + 19, sizeof r1);
  const float n0 = static_cast<float>(r0 + t0 * (static_cast<double>(r1) - r0));
  const float n1 = static_cast<float>(r0 + t1 * (static_cast<double>(r1) - r0));
  if (!(n0 != n1)) return false;
  std::memcpy(curve + 18, &n0, sizeof n0);
  std::memcpy(curve + 19, &n1, sizeof n1);
  return true;
}

double ssParamTolerance(const int32_t* surface, float tol) {
  const double area = std::max(SgmBlobSurfaceArea(surface), 1.0);
  return std::max(0.1 * tol / area, 0.000001);
}

}  // namespace

void CLOSED_CHAIN_REORDER(const int* nseg, const int* nruns, const int* closedU, const int* closedV, float* segments,
                          int* runLengths, int* status) {
  *status = 1;
  const int n = *nseg, r = *nruns;
  const int c = *closedU ? 0 : (*closedV ? 1 : -1);
  if (n < 1 || r < 1 || c < 0) return;
  std::vector<int> firsts(r);
  int total = 0;
  for (int k = 0; k < r; ++k) {
    if (runLengths[k] < 1) return;
    firsts[k] = total;
    total += runLengths[k];
  }
  if (total != n) return;
  const float* segs = segments;
  auto startOf = [&](int k) { return segs + 12 * firsts[k]; };
  auto endOf = [&](int k) { return segs + 12 * (firsts[k] + runLengths[k] - 1); };
  auto onSeam = [](float x) { return x <= SS_SEAM_EPS || x >= 1 - SS_SEAM_EPS; };
  // The chain starts after its jump across the seam, else at the first run
  // that starts on the seam.
  int head = -1;
  for (int k = 0; k < r && head < 0; ++k) {
    const float* prev = endOf((k + r - 1) % r);
    if (std::fabs(startOf(k)[4 * c] - prev[4 * c + 1]) > 0.5f) head = k;
  }
  for (int k = 0; k < r && head < 0; ++k)
    if (onSeam(startOf(k)[4 * c])) head = k;
  if (head < 0) return;
  std::vector<float> ordered;
  std::vector<int> lengths;
  for (int j = 0; j < r; ++j) {
    const int k = (head + j) % r;
    ordered.insert(ordered.end(), startOf(k), startOf(k) + 12 * runLengths[k]);
    lengths.push_back(runLengths[k]);
  }
  // Running from the seam at 1 down to 0: the chain is turned round.
  if (ordered[4 * c] > 0.5f) {
    std::vector<float> back(ordered.size());
    for (int i = 0; i < n; ++i) {
      const float* src = &ordered[12 * (n - 1 - i)];
      float* d = &back[12 * i];
      for (int k = 0; k < 2; ++k) {
        d[4 * k] = src[4 * k + 1];
        d[4 * k + 1] = src[4 * k];
        d[4 * k + 2] = -src[4 * k + 3];
        d[4 * k + 3] = -src[4 * k + 2];
      }
      std::copy(src + 8, src + 12, d + 8);
    }
    ordered.swap(back);
    std::reverse(lengths.begin(), lengths.end());
  }
  // From the seam at 0 round to the seam at 1, its runs meeting end to start.
  if (!(ordered[4 * c] <= SS_SEAM_EPS && ordered[12 * (n - 1) + 4 * c + 1] >= 1 - SS_SEAM_EPS)) return;
  for (int i = 1; i < n; ++i) {
    const float* a = &ordered[12 * (i - 1)];
    const float* b = &ordered[12 * i];
    if (std::hypot(b[0] - a[1], b[4] - a[5]) > SS_SEAM_EPS) return;
  }
  std::copy(ordered.begin(), ordered.end(), segments);
  std::copy(lengths.begin(), lengths.end(), runLengths);
  *status = 0;
}

void SPLIT_SURFACE_BY_SEAM_CURVE(int* ids, int* record, const int32_t* surface, const float* tol, const int* startSide,
                                 const int* endSide, const int* nseg, const int* nruns, int* runLengths,
                                 const int* closedU, const int* closedV, float* segments, int* count, int32_t* out,
                                 int* status) {
  *status = 1;
  if (count) *count = 0;
  if (*startSide != 0 || *endSide != 0) return;
  int st = 1;
  CLOSED_CHAIN_REORDER(nseg, nruns, closedU, closedV, segments, runLengths, &st);
  if (st != 0) return;
  int s = 0, e = 0;
  ssRoundSides(*closedU, segments[0], segments[4], &s, &e);
  int at = 0;
  for (int k = 0; k < *nruns; ++k) {
    float box[4];
    SEGMENT_TABLE_SCAN(&runLengths[k], segments + 12 * at, box);
    at += runLengths[k];
  }
  const SsLoop chain = ssChain(*nseg, segments, runLengths, *nruns);
  if (ids && record && count) {
    const sgmix::FaceStore store{ids, record, count, *tol};
    *status = ssCutFaces(surface, chain, s, e, ssParamTolerance(surface, *tol), out, &store);
  } else {
    *status = ssCutFaces(surface, chain, s, e, ssParamTolerance(surface, *tol), out, nullptr);
  }
}

void CURVE_BOUNDARY_SIDES(const int32_t* curve, const int32_t* surface, const float* ptol, int* startSide, int* endSide,
                          int* flag, int* status) {
  *startSide = *endSide = *flag = 0;
  *status = 1;
  float a[12] = {}, b[12] = {};
  int sa = 1, sb = 1;
  SgmCurveEvaluate(curve, 0.0f, 0, a, &sa);
  SgmCurveEvaluate(curve, 1.0f, 0, b, &sb);
  if (sa != 0 || sb != 0) return;
  *status = 0;
  float uv[2][2];
  for (int k = 0; k < 2; ++k) {
    float u = -1, v = -1, near[12] = {};
    SGM_NEAREST_POINT_ON_SURFACE(k == 0 ? a : b, surface, &u, &v, near);
    uv[k][0] = u, uv[k][1] = v;
  }
  auto sideOf = [&](const float* p) {
    for (int s = 1; s <= 4; ++s)
      if (ssOnSide(s, p[0], p[1], *ptol)) return s;
    return 0;
  };
  *startSide = sideOf(uv[0]);
  *endSide = sideOf(uv[1]);
  if (*startSide == 0 && *endSide == 0 && std::hypot(uv[0][0] - uv[1][0], uv[0][1] - uv[1][1]) <= *ptol) *flag = 1;
}

int SplitSurfaceOutWords(const int32_t* surface) { return 2 * (surface[1] + 12 * 1200 + 600); }

namespace {

// The body of both entries; store is null for the plain one.
void ssSplit(const int32_t* surface, const int32_t* curve, const float* tol, int32_t* out,
             const sgmix::FaceStore* store, int* status) {
  *status = 1;
  if (surface[0] == 1002 || surface[0] == 1030) return;
  const double ptol = ssParamTolerance(surface, *tol);
  std::vector<int32_t> surf(surface, surface + surface[1]);
  const int closedU = surf[22] != 0 ? 1 : 0, closedV = surf[23] != 0 ? 1 : 0;
  const bool closedSurface = closedU + closedV > 0;
  MemWordIndex handle = 0;
  int st = 1;
  SGM_GEN_SRF_PRP(surf.data(), &handle, &st);
  if (st != 0) return;
  struct Release {
    MemWordIndex* h;
    ~Release() {
      if (*h != 0) MEM_FREE_REAL(h);
    }
  } release{&handle};

  // A single curve is cut to the part of it on the surface first, whatever
  // range the caller gives; a composite curve piece by piece below.
  // A curve that leaves the surface and comes back would cut it more than
  // once: it is refused with a status and a message of its own.
  auto refuseReentry = [status](int piece) {
    char text[200];
    std::snprintf(text, sizeof text,
                  piece > 0
                      ? "Piece %d of the cutting curve leaves the surface and comes back: the surface is not split."
                      : "The cutting curve leaves the surface and comes back: the surface is not split.",
                  piece);
    UtlWriteMessage(text);
    *status = SPLIT_CURVE_REENTERS;
  };
  std::vector<int32_t> clipped;
  SsClipWhy why = SS_CLIP_OFF;
  if (curve[0] != 105) {
    clipped.assign(curve, curve + curve[1]);
    if (!ssClipToSquare(clipped.data(), surf.data(), &handle, closedU, closedV, &why)) {
      if (why == SS_CLIP_REENTERS) refuseReentry(0);
      return;
    }
    curve = clipped.data();
  }

  int s = 0, e = 0, flag = 0;
  const float fptol = static_cast<float>(ptol);
  CURVE_BOUNDARY_SIDES(curve, surface, &fptol, &s, &e, &flag, &st);
  if (st != 0) return;
  if (flag == 0 && (s == 0 || e == 0)) return;
  if (flag != 0 && (s != 0 || e != 0)) return;

  float c0[12] = {}, c1[12] = {};
  int s0 = 1, s1 = 1;
  SgmCurveEvaluate(curve, 0.0f, 0, c0, &s0);
  SgmCurveEvaluate(curve, 1.0f, 0, c1, &s1);
  if (s0 != 0 || s1 != 0) return;
  const bool closedCurve = std::hypot(c0[0] - c1[0], c0[1] - c1[1], c0[2] - c1[2]) <= *tol;

  // The chain of fitted segments, one run per curve or composite piece.
  std::vector<float> segs;
  std::vector<int> runs;
  // The chain is carried onto the curve to a hundredth of the tolerance
  // (or the rounding of the curve's size), within the room of the output.
  const double limit = std::max(0.01 * static_cast<double>(*tol), 1e-7 * ssCurveSize(curve));
  auto fit = [&](const int32_t* c) {
    std::vector<float> buf(12 * GEOM_SAMPLE_FIT_MAX_SEGMENTS);
    int n = 0;
    SGM_FIT_PWC_THROUGH_SAMPLES(c, surf.data(), &handle, &n, buf.data());
    buf.resize(12 * std::max(n, 0));
    // The room left after the pieces already fitted.
    const int room = SS_MAX_CHAIN_SEGMENTS - static_cast<int>(segs.size() / 12);
    std::vector<SsSeg> refined;
    for (int i = 0; i < n; ++i) {
      SsSeg g;
      std::copy(buf.begin() + 12 * i, buf.begin() + 12 * i + 12, g.begin());
      ssRefineSegment(c, surf.data(), &handle, g, limit, 0, room - (n - i - 1), &refined);
    }
    buf.clear();
    for (const SsSeg& g : refined) buf.insert(buf.end(), g.begin(), g.end());
    return buf;
  };
  bool seamJump = false;
  if (curve[0] != 105) {
    std::vector<float> f = fit(curve);
    if (f.empty()) return;
    segs = f;
    const int k = static_cast<int>(f.size() / 12);
    // A single curve that crosses the seam of a closed surface is cut there.
    std::vector<int> lengths(TS_CHAIN_MAX_RUNS + 1);
    int n = 0, split = 0;
    if (closedSurface && k > 1) TRIM_CHAIN_SPLIT_AT_SEAMS(&closedU, &closedV, &k, f.data(), &n, lengths.data(), &split);
    if (split && n == 0) return;
    if (split) {
      runs.assign(lengths.begin(), lengths.begin() + n);
      seamJump = true;
    } else {
      runs.push_back(k);
    }
  } else {
    std::vector<int32_t> piece(curve[1]);
    // Whether the curve has left the surface after a piece on it: a later
    // piece on the surface comes back.
    bool left = false;
    for (int i = 1; i <= COMPOSITE_CURVE_MEMBER_COUNT(curve); ++i) {
      int ps = 1;
      COMPOSITE_CURVE_MEMBER(curve, &i, piece.data(), &ps);
      if (ps == 1) return;
      if (ps == -1) continue;
      // A piece wholly off the surface is left out; one that cannot be
      // evaluated fails the split.
      const std::array<int32_t, 2> range = {piece[18], piece[19]};
      if (!ssClipToSquare(piece.data(), surf.data(), &handle, closedU, closedV, &why)) {
        if (why == SS_CLIP_REENTERS) return refuseReentry(i);
        if (why == SS_CLIP_FAILED) return;
        left = left || !segs.empty();
        continue;
      }
      if (left || (!segs.empty() && piece[18] != range[0])) return refuseReentry(i);
      left = piece[19] != range[1];
      std::vector<float> f = fit(piece.data());
      if (f.empty()) continue;
      if (closedSurface && !segs.empty()) {
        const int c = closedU ? 0 : 4;
        if (std::fabs(f[c] - segs[segs.size() - 12 + c + 1]) > 0.5f) seamJump = true;
      }
      // A piece that crosses the seam of a closed surface is cut there, as
      // a single curve is.
      const int k = static_cast<int>(f.size() / 12);
      std::vector<int> lengths(TS_CHAIN_MAX_RUNS + 1);
      int n = 0, split = 0;
      if (closedSurface && k > 1)
        TRIM_CHAIN_SPLIT_AT_SEAMS(&closedU, &closedV, &k, f.data(), &n, lengths.data(), &split);
      if (split && n == 0) return;
      segs.insert(segs.end(), f.begin(), f.end());
      if (split) {
        runs.insert(runs.end(), lengths.begin(), lengths.begin() + n);
        seamJump = true;
      } else {
        runs.push_back(k);
      }
      if (static_cast<int>(runs.size()) > SS_MAX_RUNS) return;
    }
    if (segs.empty()) return;
  }
  const int nseg = static_cast<int>(segs.size() / 12);
  if (seamJump) {
    if (store) std::fill(store->ids, store->ids + 3, 0);
    int nruns = static_cast<int>(runs.size());
    // A closed curve that goes round the surface: its ends lie on no side.
    if (closedCurve) s = e = 0;
    SPLIT_SURFACE_BY_SEAM_CURVE(store ? store->ids : nullptr, store ? store->record : nullptr, surface, tol, &s, &e,
                                &nseg, &nruns, runs.data(), &closedU, &closedV, segs.data(),
                                store ? store->count : nullptr, out, status);
    return;
  }
  {
    int at = 0;
    for (int len : runs) {
      float box[4];
      SEGMENT_TABLE_SCAN(&len, segs.data() + 12 * at, box);
      at += len;
    }
  }
  SsLoop chain = ssChain(nseg, segs.data(), runs.data(), static_cast<int>(runs.size()));

  if (flag != 0) {
    // A closed curve inside: the surface with the curve as a hole, then the
    // inside of the curve.
    SsLoop square;
    square.segs = {ssLine(0, 0, 1, 0), ssLine(1, 0, 1, 1), ssLine(1, 1, 0, 1), ssLine(0, 1, 0, 0)};
    square.members = {1, 1, 1, 1};
    std::vector<float> flat;
    for (const SsLoop* l : {&square, &chain})
      for (const SsSeg& r : l->segs) flat.insert(flat.end(), r.begin(), r.end());
    const int two = 2, origin = SS_ORIGIN, noTransform = 0;
    const int segCounts[2] = {4, nseg}, memberCounts[2] = {4, static_cast<int>(runs.size())};
    const int cap = std::max(4, static_cast<int>(runs.size()));
    std::vector<int> matrix(2 * cap, 0);
    for (int j = 0; j < 4; ++j) matrix[2 * j] = 1;
    for (size_t j = 0; j < runs.size(); ++j) matrix[2 * j + 1] = runs[j];
    int flags[2] = {0, 0};
    const float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    SGM_BUILD_TRIMMED_SURFACE(surface, &two, segCounts, memberCounts, matrix.data(), flat.data(), &u0, &u1, &v0, &v1,
                              &origin, &noTransform, nullptr, flags, out);
    if (store) {
      const int ws = store->write(out, 0);
      if (ws != 0) {
        *status = ws;
        return;
      }
    }
    *status = ssBuildFace(surface, chain, ptol, store ? out : out + out[1], store, 1);
    return;
  }

  if (closedSurface && closedCurve) {
    if (runs.size() > 1) {
      int nruns = static_cast<int>(runs.size());
      CLOSED_CHAIN_REORDER(&nseg, &nruns, &closedU, &closedV, segs.data(), runs.data(), &st);
      if (st != 0) return;
      chain = ssChain(nseg, segs.data(), runs.data(), nruns);
    }
    ssRoundSides(closedU, segs[0], segs[4], &s, &e);
  }
  *status = ssCutFaces(surface, chain, s, e, ptol, out, store);
}

}  // namespace

void SPLIT_SURFACE_BY_CURVE(const int32_t* surface, const int32_t* curve, const float* tol, int32_t* out, int* status) {
  ssSplit(surface, curve, tol, out, nullptr, status);
}

void SPLIT_SURFACE_BY_CURVE_DB(int* ids, const int32_t* surface, const int32_t* curve, const float* tol, int* record,
                               int* count, int32_t* out, int* status) {
  *count = 0;
  const sgmix::FaceStore store{ids, record, count, *tol};
  ssSplit(surface, curve, tol, out, &store, status);
}
