#include "sgm/intersect/surfacesplit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geom/build/mappedsurface.h"
#include "geom/build/samplefit.h"
#include "geom/build/trimsurface.h"
#include "geom/eval/sgmcurve.h"
#include "geom/math/uvchain.h"
#include "sgm/intersect/ixcommon.h"
#include "sgm/intersect/looptables.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmsurface.h"
#include "utilities/memory/mempool.h"

namespace {

using SsSeg = std::array<float, 12>;
constexpr int SS_ORIGIN = 52054;
constexpr int SS_MAX_RUNS = 200;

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

}  // namespace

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
  const double area = std::max(SgmBlobSurfaceArea(surface), 1.0);
  const double ptol = std::max(0.1 * *tol / area, 0.000001);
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
  auto fit = [&](const int32_t* c) {
    std::vector<float> buf(12 * GEOM_SAMPLE_FIT_MAX_SEGMENTS);
    int n = 0;
    SGM_FIT_PWC_THROUGH_SAMPLES(c, surf.data(), &handle, &n, buf.data());
    buf.resize(12 * std::max(n, 0));
    return buf;
  };
  bool seamJump = false;
  if (curve[0] != 105) {
    std::vector<float> f = fit(curve);
    if (f.empty()) return;
    segs = f;
    runs.push_back(static_cast<int>(f.size() / 12));
  } else {
    std::vector<int32_t> piece(curve[1]);
    for (int i = 1; i <= COMPOSITE_CURVE_MEMBER_COUNT(curve); ++i) {
      int ps = 1;
      COMPOSITE_CURVE_MEMBER(curve, &i, piece.data(), &ps);
      if (ps == 1) return;
      if (ps == -1) continue;
      std::vector<float> f = fit(piece.data());
      if (f.empty()) continue;
      if (closedSurface && !segs.empty()) {
        const int c = closedU ? 0 : 4;
        if (std::fabs(f[c] - segs[segs.size() - 12 + c + 1]) > 0.5f) seamJump = true;
      }
      segs.insert(segs.end(), f.begin(), f.end());
      runs.push_back(static_cast<int>(f.size() / 12));
      if (static_cast<int>(runs.size()) > SS_MAX_RUNS) return;
    }
    if (segs.empty()) return;
  }
  if (seamJump) return;
  {
    int at = 0;
    for (int len : runs) {
      float box[4];
      SEGMENT_TABLE_SCAN(&len, segs.data() + 12 * at, box);
      at += len;
    }
  }
  const int nseg = static_cast<int>(segs.size() / 12);
  const std::array<double, 2> start{segs[0], segs[4]};
  const std::array<double, 2> end{segs[12 * (nseg - 1) + 1], segs[12 * (nseg - 1) + 5]};

  SsLoop chain;
  for (int i = 0; i < nseg; ++i) {
    SsSeg r;
    std::copy(segs.begin() + 12 * i, segs.begin() + 12 * i + 12, r.begin());
    chain.segs.push_back(r);
  }
  chain.members = runs;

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
    if (runs.size() > 1) return;
    if (closedU) {
      s = start[0] <= 0.00001 ? 1 : 3;
      e = s == 1 ? 3 : 1;
    } else {
      s = start[1] <= 0.00001 ? 4 : 2;
      e = s == 4 ? 2 : 4;
    }
  }
  SsLoop first = chain, second = chain;
  if (!ssWalk(true, s, e, start, end, ptol, 200, 10, first)) return;
  if (!ssWalk(false, s, e, start, end, ptol, 10, 10, second)) return;
  *status = ssBuildFace(surface, first, ptol, out, store, 0);
  if (*status != 0) return;
  *status = ssBuildFace(surface, second, ptol, store ? out : out + out[1], store, 1);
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
