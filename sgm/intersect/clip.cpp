#include "sgm/intersect/clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "geom/math/cubicroots.h"
#include "sgm/intersect/ixcommon.h"
#include "sgm/intersect/tracer.h"
#include "sgm/intersect/tracestate.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmsurftrim.h"
#include "utilities/memory/mempool.h"

using namespace sgmix;

namespace {

constexpr int kOn = -10;

float segWord(const int32_t* seg, int k) {
  float f;
  std::memcpy(&f, seg + k, 4);
  return f;
}

// Affine map of the face's unit parameters to its loop coordinates, and its
// inverse.
struct FaceMap {
  double o[2] = {}, eu[2] = {1, 0}, ev[2] = {0, 1};
  explicit FaceMap(const int32_t* face) {
    double c, d;
    SgmTrimUvToBox(face, 0, 0, &o[0], &o[1]);
    SgmTrimUvToBox(face, 1, 0, &c, &d);
    eu[0] = c - o[0], eu[1] = d - o[1];
    SgmTrimUvToBox(face, 0, 1, &c, &d);
    ev[0] = c - o[0], ev[1] = d - o[1];
  }
  void toLoop(double u, double v, double* c, double* d) const {
    *c = o[0] + u * eu[0] + v * ev[0];
    *d = o[1] + u * eu[1] + v * ev[1];
  }
  void toUnit(double c, double d, double* u, double* v) const {
    const double det = eu[0] * ev[1] - eu[1] * ev[0];
    const double x = c - o[0], y = d - o[1];
    *u = det != 0.0 ? (x * ev[1] - y * ev[0]) / det : 0.0;
    *v = det != 0.0 ? (eu[0] * y - eu[1] * x) / det : 0.0;
  }
};

int classify(const int32_t* face, double u, double v) {
  int code = 1;
  IN_OUT_ON_DBL(face, &u, &v, &code);
  return code;
}
bool outside(int code) { return code < kOn; }

// Hermite value of the record at t.
double hermite(const int32_t* seg, int base, double t) {
  const double t2 = t * t, t3 = t2 * t;
  const double h0 = 2 * t3 - 3 * t2 + 1, h1 = -2 * t3 + 3 * t2, h2 = t3 - 2 * t2 + t, h3 = t3 - t2;
  return h0 * segWord(seg, base) + h1 * segWord(seg, base + 1) + h2 * segWord(seg, base + 2) +
         h3 * segWord(seg, base + 3);
}

// Nearest point of the face's loops to a model point: sampled, then refined
// by section search on the nearest sample's neighbourhood. Returns false
// when the face has no loops.
bool nearestBoundaryPoint(const int32_t* face, const double* p, int onlyLoop, double* u, double* v, double* q,
                          double* distance) {
  SgmTrimData trim;
  if (!SgmTrimDataOf(face, &trim)) return false;
  const FaceMap map(face);
  double best = 1e300;
  const int32_t* bestSeg = nullptr;
  double bestT = 0.0;
  auto at = [&](const int32_t* seg, double t, double* x) {
    double uu, vv;
    map.toUnit(hermite(seg, 0, t), hermite(seg, 4, t), &uu, &vv);
    double r[12];
    if (!surfaceD1(face, clamp01(uu), clamp01(vv), r)) return 1e300;
    for (int c = 0; c < 3; ++c) x[c] = r[c];
    return dist(r, p);
  };
  for (int l = 0; l < trim.loops; ++l) {
    if (onlyLoop > 0 && l + 1 != onlyLoop) continue;
    for (int s = 0; s < trim.loop[static_cast<size_t>(l)].count; ++s) {
      const int32_t* seg = trim.loop[static_cast<size_t>(l)].segments + 12 * s;
      for (int k = 0; k <= 16; ++k) {
        double x[3];
        const double d = at(seg, k / 16.0, x);
        if (d < best) best = d, bestSeg = seg, bestT = k / 16.0;
      }
    }
  }
  if (!bestSeg) return false;
  double lo = std::max(0.0, bestT - 1.0 / 16), hi = std::min(1.0, bestT + 1.0 / 16);
  const double g = 0.5 * (std::sqrt(5.0) - 1.0);
  double x[3];
  for (int k = 0; k < 40; ++k) {
    const double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
    if (at(bestSeg, a, x) < at(bestSeg, b, x))
      hi = b;
    else
      lo = a;
  }
  const double t = 0.5 * (lo + hi);
  *distance = at(bestSeg, t, q);
  map.toUnit(hermite(bestSeg, 0, t), hermite(bestSeg, 4, t), u, v);
  *u = clamp01(*u), *v = clamp01(*v);
  return true;
}

// The branch's arrays with room behind them for inserted points.
struct Branch {
  float* points;
  float* tangents;
  int* flags;  // may be null
  int* count;
  int behind;  // points behind the branch's last point
  int inserted = 0;
  // Opens a place before 0-based index i.
  bool insert(int i) {
    if (inserted >= TRACE_CLIP_MAX_INSERTS) return false;
    const int moving = *count - i + behind;
    std::memmove(points + 3 * (i + 1), points + 3 * i, sizeof(float) * 3 * static_cast<size_t>(moving));
    std::memmove(tangents + 3 * (i + 1), tangents + 3 * i, sizeof(float) * 3 * static_cast<size_t>(moving));
    if (flags) std::memmove(flags + i + 1, flags + i, sizeof(int) * static_cast<size_t>(moving));
    ++*count;
    ++inserted;
    return true;
  }
};

// Face parameters of a model point, from a guess (-1 for none).
void faceParams(const int32_t* face, MemWordIndex general, const float* point, double* u, double* v) {
  const double p[3] = {point[0], point[1], point[2]};
  double r[12];
  project(p, face, general, u, v, r);
}

// The model point of the face at unit parameters (u, v).
bool surfaceD1Point(const int32_t* face, double u, double v, double* x) {
  double r[12];
  if (!surfaceD1(face, u, v, r)) return false;
  for (int c = 0; c < 3; ++c) x[c] = r[c];
  return true;
}

// Whether the boundary points nearest to two parameter pairs lie on one
// loop.
bool sameLoop(const int32_t* face, double u0, double v0, double u1, double v1) {
  double bu, bv, t;
  int a = 0, b = 0, seg = 0;
  CLOSEST_POINT_TO_BOUNDARY_DBL(face, &u0, &v0, &bu, &bv, &t, &a, &seg);
  CLOSEST_POINT_TO_BOUNDARY_DBL(face, &u1, &v1, &bu, &bv, &t, &b, &seg);
  return a > 0 && a == b;
}

bool nearCollapsed(double x, int c0, int c1, double margin) { return (c0 && x <= margin) || (c1 && x >= 1.0 - margin); }

void pieceOpen(std::vector<int>& pieces, int at) { pieces.insert(pieces.end(), {at, at}); }
void pieceClose(std::vector<int>& pieces, int at) {
  if (!pieces.empty()) pieces.back() = at;
}

void writePieces(const std::vector<int>& pieces, int* pieceCount, int* out) {
  std::vector<int> kept;
  for (size_t k = 0; k + 1 < pieces.size(); k += 2)
    if (pieces[k + 1] >= pieces[k]) kept.insert(kept.end(), {pieces[k], pieces[k + 1]});
  *pieceCount = static_cast<int>(kept.size() / 2);
  std::copy(kept.begin(), kept.end(), out);
}

}  // namespace

namespace {

// Every crossing (u, v) of the straight parameter segment from (u0, v0) to
// (u1, v1) with one 12-word trimming segment, in the order of the trimming
// segment's parameter: up to three, as the trimming segment is a cubic.
int segmentEdgeCrossings(const float* segment, double u0, double v0, double u1, double v1, double* cu, double* cv) {
  // Side of the edge's points against the line: a cubic in the edge
  // parameter.
  const double du = u1 - u0, dv = v1 - v0;
  const double len2 = du * du + dv * dv;
  if (len2 <= 0.0) return 0;
  double pu[4], pv[4];  // power coefficients a t^3 + b t^2 + c t + d
  for (int k = 0; k < 2; ++k) {
    const double p0 = segment[4 * k], p1 = segment[4 * k + 1], t0 = segment[4 * k + 2], t1 = segment[4 * k + 3];
    double* c = k == 0 ? pu : pv;
    c[0] = 2 * p0 - 2 * p1 + t0 + t1;
    c[1] = -3 * p0 + 3 * p1 - 2 * t0 - t1;
    c[2] = t0;
    c[3] = p0;
  }
  double g[4];
  for (int i = 0; i < 4; ++i) g[i] = pu[i] * dv - pv[i] * du;
  g[3] -= u0 * dv - v0 * du;
  const double lo = 0.0, hi = 1.0, tol = 1e-9;
  double roots[3];
  int count = 0, status = 0;
  SOLVE_CUBIC_REAL(g, &lo, &hi, &tol, &count, roots, &status);
  if (status != 0) return 0;
  for (int i = 1; i < count; ++i)
    for (int j = i; j > 0 && roots[j] < roots[j - 1]; --j) std::swap(roots[j], roots[j - 1]);
  int n = 0;
  for (int r = 0; r < count; ++r) {
    const double t = roots[r];
    const double u = ((pu[0] * t + pu[1]) * t + pu[2]) * t + pu[3];
    const double v = ((pv[0] * t + pv[1]) * t + pv[2]) * t + pv[3];
    const double s = ((u - u0) * du + (v - v0) * dv) / len2;
    if (s < -1e-6 || s > 1.0 + 1e-6) continue;
    cu[n] = u, cv[n] = v, ++n;
  }
  return n;
}

}  // namespace

void UV_SEGMENT_EDGE_INTERSECT(const float* segment, const float* u0, const float* v0, const float* u1, const float* v1,
                               float* u, float* v, int* miss) {
  *miss = 1;
  double cu[3], cv[3];
  if (segmentEdgeCrossings(segment, *u0, *v0, *u1, *v1, cu, cv) == 0) return;
  *u = static_cast<float>(cu[0]), *v = static_cast<float>(cv[0]), *miss = 0;
}

void TRIM_CROSSINGS_ON_UV_SEGMENT(const float* u0, const float* v0, const float* u1, const float* v1,
                                  const int32_t* face, int* count, float* fractions) {
  *count = 0;
  SgmTrimData trim;
  if (!SgmTrimDataOf(face, &trim)) return;
  const FaceMap map(face);
  double a0, b0, a1, b1;
  map.toLoop(*u0, *v0, &a0, &b0);
  map.toLoop(*u1, *v1, &a1, &b1);
  // The loops lie in the trimming box's parameters.
  const double du = trim.umax - trim.umin, dv = trim.vmax - trim.vmin;
  a0 = trim.umin + a0 * du, a1 = trim.umin + a1 * du, b0 = trim.vmin + b0 * dv, b1 = trim.vmin + b1 * dv;
  const float fa0 = static_cast<float>(a0), fb0 = static_cast<float>(b0), fa1 = static_cast<float>(a1),
              fb1 = static_cast<float>(b1);
  // A crossing found on two segments that meet there is one: crossings
  // closer than a millionth of the trimming box apart along the segment.
  // Any farther apart bound a stretch of their own, however narrow.
  const double length = std::hypot(a1 - a0, b1 - b0);
  const double same = length > 0.0 ? 1e-6 * std::max(du, dv) / length : 0.0;
  std::vector<float> found;
  for (int l = 0; l < trim.loops; ++l)
    for (int s = 0; s < trim.loop[static_cast<size_t>(l)].count; ++s) {
      float seg[12];
      std::memcpy(seg, trim.loop[static_cast<size_t>(l)].segments + 12 * s, sizeof(seg));
      // A curved segment may cross the step up to three times.
      double cus[3], cvs[3];
      const int crossings = segmentEdgeCrossings(seg, fa0, fb0, fa1, fb1, cus, cvs);
      for (int r = 0; r < crossings; ++r) {
        const float cu = static_cast<float>(cus[r]), cv = static_cast<float>(cvs[r]);
        const double t = std::fabs(b1 - b0) >= std::fabs(a1 - a0) ? (cv - b0) / (b1 - b0) : (cu - a0) / (a1 - a0);
        if (t < -0.0001 || t > 1.0001) continue;
        found.push_back(static_cast<float>(t));
      }
    }
  std::sort(found.begin(), found.end());
  for (float t : found) {
    if (*count > 0 && t - fractions[*count - 1] <= same) continue;
    if (*count >= 64) break;
    fractions[(*count)++] = t;
  }
}

namespace {

// The walk of a branch over a trimmed face whose collapsed edges are deg
// (direction), c0 and c1 (collapsed at 0 and at 1). A step whose ends lie
// nearest one loop and that leaves, enters or touches the face moves the
// nearer of its ends onto the boundary when the boundary lies close enough
// (and, with the other surface of an intersection given, on that surface
// too), and the piece ends or starts there.
void clipBranchToFace(const int32_t* face, int* count, const int* total, float* points, float* tangents,
                      const int* projection, int* pieceCount, int* pieces, int deg, int c0, int c1,
                      const int32_t* other) {
  *pieceCount = 0;
  if (*count <= 0) return;
  const double tol = geometryTolerance();
  MemWordIndex general = 0;
  int genStatus = 1;
  if (*projection) SgmGenSrfPrp(face, &general, &genStatus);
  if (genStatus != 0) general = 0;
  // The other surface's data for the feet of boundary points on it.
  MemWordIndex otherGeneral = 0;
  if (other) {
    int otherStatus = 1;
    SgmGenSrfPrp(other, &otherGeneral, &otherStatus);
    if (otherStatus != 0) otherGeneral = 0;
  }
  Branch br{points, tangents, nullptr, count, std::max(0, *total - *count)};
  const int width = *projection ? 3 : 2;

  auto params = [&](int i, double* u, double* v, bool guess) {
    if (*projection) {
      if (!guess) *u = *v = -1.0;
      faceParams(face, general, points + 3 * i, u, v);
    } else {
      *u = points[3 * i], *v = points[3 * i + 1];
    }
  };
  auto dirParam = [&](double u, double v) { return deg == 1 ? u : v; };
  // A branch that starts on a collapsed edge is reversed.
  if (deg == 1 || deg == 2) {
    double u = -1, v = -1;
    params(0, &u, &v, false);
    if (nearCollapsed(dirParam(u, v), c0, c1, 0.001)) {
      const int three = 3;
      POINT_RECORDS_REVERSE(count, &three, points);
      POINT_RECORDS_REVERSE(count, &three, tangents);
      for (int i = 0; i < *count; ++i)
        for (int c = 0; c < width; ++c) tangents[3 * i + c] = -tangents[3 * i + c];
    }
  }
  std::vector<int> open;  // (first, last) pairs, 1-based
  bool inside = false;
  double pu = -1, pv = -1;
  params(0, &pu, &pv, false);
  {
    double cu = pu, cv = pv;
    if ((deg == 1 || deg == 2) && nearCollapsed(dirParam(pu, pv), c0, c1, 0.001) && *count > 1) {
      double nu = pu, nv = pv;
      params(1, &nu, &nv, true);
      cu = pu + 0.01 * (nu - pu), cv = pv + 0.01 * (nv - pv);
    }
    if (!outside(classify(face, cu, cv))) {
      pieceOpen(open, 1);
      inside = true;
    }
  }
  // The model point of branch point i at face parameters (u, v).
  auto modelPoint = [&](int i, double u, double v, double* x) {
    if (*projection) {
      for (int c = 0; c < 3; ++c) x[c] = points[3 * i + c];
      return true;
    }
    double r[12];
    if (!surfaceD1(face, u, v, r)) return false;
    for (int c = 0; c < 3; ++c) x[c] = r[c];
    return true;
  };
  // Moves the nearer of points j - 1 and j onto the boundary point nearest
  // to point j when it lies within 2 x tolerance of point j (a side change)
  // or its distance differs from the step by at most the tolerance (point j
  // on the boundary). The index moved, or -1.
  auto snapToBoundary = [&](int j, double pu0, double pv0, double* u, double* v, bool onBoundary) {
    double bu, bv, t;
    int loop = 0, seg = 0;
    CLOSEST_POINT_TO_BOUNDARY_DBL(face, u, v, &bu, &bv, &t, &loop, &seg);
    double b[3], pj[3], pp[3];
    if (loop <= 0 || !surfaceD1Point(face, bu, bv, b) || !modelPoint(j, *u, *v, pj) || !modelPoint(j - 1, pu0, pv0, pp))
      return -1;
    const double d = dist(b, pj), step = dist(pj, pp);
    const bool near = onBoundary ? (other ? d - step : std::fabs(d - step)) <= tol : d <= 2 * tol;
    if (!near) return -1;
    // Beside a second surface the boundary point must lie on it as well.
    if (other) {
      double ou = -1.0, ov = -1.0, foot[12] = {1e30, 1e30, 1e30};
      if (otherGeneral == 0) return -1;
      project(b, other, otherGeneral, &ou, &ov, foot);
      if (!(dist(b, foot) <= tol)) return -1;
    }
    const int k = dist(b, pp) < d ? j - 1 : j;
    if (*projection) {
      for (int c = 0; c < 3; ++c) points[3 * k + c] = static_cast<float>(b[c]);
    } else {
      points[3 * k] = static_cast<float>(bu), points[3 * k + 1] = static_cast<float>(bv);
    }
    if (k == j) *u = bu, *v = bv;
    return k;
  };
  for (int j = 1; j < *count; ++j) {
    double u = pu, v = pv;
    const bool guess = !(deg != 0 && nearCollapsed(dirParam(pu, pv), c0, c1, 0.0));
    params(j, &u, &v, guess);
    const int code = classify(face, u, v);
    float fractions[64];
    int nf = 0;
    const float fu0 = static_cast<float>(pu), fv0 = static_cast<float>(pv), fu1 = static_cast<float>(u),
                fv1 = static_cast<float>(v);
    TRIM_CROSSINGS_ON_UV_SEGMENT(&fu0, &fv0, &fu1, &fv1, face, &nf, fractions);
    if (sameLoop(face, pu, pv, u, v)) {
      const bool leaving = inside && outside(code), entering = !inside && code == 0, on = code == kOn;
      int k = -1;
      if (leaving || entering || on) k = snapToBoundary(j, pu, pv, &u, &v, on);
      if (leaving && k >= 0) {
        pieceClose(open, k + 1);
        inside = false;
        pu = u, pv = v;
        continue;
      }
      if (entering && k >= 0) {
        pieceOpen(open, k + 1);
        inside = true;
        pieceClose(open, j + 1);
        pu = u, pv = v;
        continue;
      }
      if (on && (inside || nf < 2)) {
        if (!inside) {
          pieceOpen(open, k >= 0 ? k + 1 : j + 1);
          inside = true;
        }
        pieceClose(open, j + 1);
        pu = u, pv = v;
        continue;
      }
    }
    if (nf == 0) {
      if (!((deg == 1 || deg == 2) && nearCollapsed(dirParam(u, v), c0, c1, 0.05))) {
        if (inside && outside(code)) {
          pieceClose(open, j);
          inside = false;
        } else if (!inside && !outside(code)) {
          pieceOpen(open, code == kOn ? j + 1 : j);
          inside = true;
        }
      }
      pu = u, pv = v;
      if (inside) pieceClose(open, j + 1);
      continue;
    }
    int at = j;  // 0-based index of the current point as insertions move it
    for (int k = 0; k < nf; ++k) {
      const double t = fractions[k];
      const double cu = pu + t * (u - pu), cv = pv + t * (v - pv);
      const double epsU = 0.00001, epsV = 0.00001;
      if (std::fabs(cu - pu) <= epsU && std::fabs(cv - pv) <= epsV) {
        // At the previous point: the state changes there.
        if (inside && outside(code)) {
          pieceClose(open, at);
          inside = false;
        } else if (!inside) {
          pieceOpen(open, at);
          inside = true;
        }
        continue;
      }
      if (std::fabs(cu - u) <= epsU && std::fabs(cv - v) <= epsV) {
        if (inside && outside(code)) {
          pieceClose(open, at);
          inside = false;
        } else if (!inside) {
          pieceOpen(open, at + 1);
          inside = true;
        }
        continue;
      }
      if ((deg == 1 || deg == 2) && nearCollapsed(dirParam(cu, cv), c0, c1, 0.05)) continue;
      if (!br.insert(at)) break;
      float* np = points + 3 * at;
      float* nt = tangents + 3 * at;
      const float* next = points + 3 * (at + 1);
      const float* prev = points + 3 * (at - 1);
      if (*projection) {
        double r[12];
        if (surfaceD1(face, cu, cv, r))
          for (int c = 0; c < 3; ++c) np[c] = static_cast<float>(r[c]);
      } else {
        for (int c = 0; c < 3; ++c) np[c] = static_cast<float>(prev[c] + t * (next[c] - prev[c]));
      }
      for (int c = 0; c < 3; ++c)
        nt[c] = static_cast<float>(tangents[3 * (at - 1) + c] +
                                   t * (tangents[3 * (at + 1) + c] - tangents[3 * (at - 1) + c]));
      if (inside) {
        pieceClose(open, at + 1);
        inside = false;
      } else {
        pieceOpen(open, at + 1);
        inside = true;
      }
      ++at;
    }
    j = at;
    if (inside && outside(code)) {
      // The crossings did not bring the branch back out by its next point.
      open.resize(open.size() - 2);
      inside = false;
    }
    if (inside) pieceClose(open, j + 1);
    pu = u, pv = v;
  }
  if (inside) pieceClose(open, *count);
  writePieces(open, pieceCount, pieces);
  if (*count == 2 && *pieceCount == 1) {
    double u0 = -1, v0 = -1, u1 = -1, v1 = -1;
    params(0, &u0, &v0, false);
    params(1, &u1, &v1, false);
    if (outside(classify(face, 0.5 * (u0 + u1), 0.5 * (v0 + v1)))) *pieceCount = 0;
  }
  if (general != 0) MEM_FREE_REAL(&general);
  if (otherGeneral != 0) MEM_FREE_REAL(&otherGeneral);
}

}  // namespace

void CLIP_BRANCH_TO_TRIMMED_FACE(const int32_t* other, const int32_t* face, int* count, const int* total, float* points,
                                 float* tangents, const int* projection, int* pieceCount, int* pieces,
                                 const int* which) {
  const TraceState& st = SgmTraceState();
  const int deg = *which == 1 ? st.degenerate1 : st.degenerate2;
  const int c0 = *which == 1 ? st.collapsedAt0First : st.collapsedAt0Second;
  const int c1 = *which == 1 ? st.collapsedAt1First : st.collapsedAt1Second;
  clipBranchToFace(face, count, total, points, tangents, projection, pieceCount, pieces, deg, c0, c1, other);
}

void CLIP_SINGLE_SURFACE_BRANCH(const int32_t* face, int* count, const int* total, float* points, float* tangents,
                                const int* projection, int* pieceCount, int* pieces) {
  const TraceState& st = SgmTraceState();
  clipBranchToFace(face, count, total, points, tangents, projection, pieceCount, pieces, st.degenerate, st.collapsedAt0,
                   st.collapsedAt1, nullptr);
}

void BRANCH_ALONG_FACE_BOUNDARY(const int32_t* face, const int* count, float* points, const int* loop,
                                const int* startState, int* along, int* pieceCount, int* pieces) {
  *along = 1;
  std::vector<int> open(pieces, pieces + 2 * *pieceCount);
  if (*startState == 0) {
    open.assign({1, 1});
  }
  auto done = [&]() { writePieces(open, pieceCount, pieces); };
  SgmTrimData trim;
  if (!SgmTrimDataOf(face, &trim) || *loop < 1 || *loop > trim.loops) return done();
  // Edges of the loop from the edge table: per loop its edge count.
  int edges = trim.loop[static_cast<size_t>(*loop - 1)].count;
  if (trim.edges) {
    const int32_t* e = trim.edges;
    for (int l = 0; l < *loop - 1; ++l) e += 1 + std::max(0, *e);
    edges = *e;
  }
  if (edges > 200) return done();
  const double tol = geometryTolerance();
  const std::vector<float> saved(points, points + 3 * *count);
  bool wasAlong = true;
  int nAlong = 1;
  for (int i = 1; i < *count; ++i) {
    const double p[3] = {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
    double u, v, q[3], g = 0.0;
    if (!nearestBoundaryPoint(face, p, *loop, &u, &v, q, &g)) break;
    double step = 0.0;
    for (int c = 0; c < 3; ++c)
      step += (points[3 * i + c] - points[3 * (i - 1) + c]) * (points[3 * i + c] - points[3 * (i - 1) + c]);
    step = std::sqrt(step);
    if (g > 25.0 * tol) {
      if (wasAlong) {
        const double pp[3] = {points[3 * (i - 1)], points[3 * (i - 1) + 1], points[3 * (i - 1) + 2]};
        double bu, bv, bq[3], bd = 0.0;
        if (nearestBoundaryPoint(face, pp, *loop, &bu, &bv, bq, &bd) && bd <= step)
          for (int c = 0; c < 3; ++c) points[3 * (i - 1) + c] = static_cast<float>(bq[c]);
        pieceClose(open, i);
      }
      wasAlong = false;
    } else {
      if (!wasAlong) {
        if (g <= step)
          for (int c = 0; c < 3; ++c) points[3 * i + c] = static_cast<float>(q[c]);
        pieceOpen(open, i + 1);
      }
      wasAlong = true;
      ++nAlong;
    }
  }
  if (nAlong < *count / 4) {
    std::copy(saved.begin(), saved.end(), points);
    *along = 1;
    return done();
  }
  *along = nAlong;
  if (wasAlong && nAlong > 1) pieceClose(open, *count);
  done();
}

void CLIP_BRANCH_TO_TRIMMED_FACES(const int32_t* a, const int32_t* b, int* count, const int* total, float* points,
                                  int* flags, float* tangents, int* pieceCount, int* pieces) {
  *pieceCount = 0;
  if (*count <= 0) return;
  const TraceState& st = SgmTraceState();
  Branch br{points, tangents, flags, count, std::max(0, *total - *count)};
  std::vector<int> open;
  bool inside = false;
  double ua = -1, va = -1, ub = -1, vb = -1;
  auto place = [&](int i, double* u, double* v, const int32_t* f, MemWordIndex g, int deg, int c0, int c1) {
    const bool noGuess = *u < 0.0 || (deg != 0 && nearCollapsed(deg == 1 ? *u : *v, c0, c1, 0.0));
    if (noGuess) *u = *v = -1.0;
    faceParams(f, g, points + 3 * i, u, v);
  };
  auto placeBoth = [&](int i) {
    place(i, &ua, &va, a, SgmTraceGeneralData(1, a), st.degenerate1, st.collapsedAt0First, st.collapsedAt1First);
    place(i, &ub, &vb, b, SgmTraceGeneralData(2, b), st.degenerate2, st.collapsedAt0Second, st.collapsedAt1Second);
  };
  auto inBoth = [&](double au, double av, double bu, double bv) {
    return !outside(classify(a, au, av)) && !outside(classify(b, bu, bv));
  };
  placeBoth(0);
  {
    double bu0, bv0, t;
    int loopNo = 0, seg = 0;
    CLOSEST_POINT_TO_BOUNDARY_DBL(a, &ua, &va, &bu0, &bv0, &t, &loopNo, &seg);
    if (loopNo > 0 && std::hypot(bu0 - ua, bv0 - va) <= 0.003) {
      inside = true;
      const int state0 = 0;
      int alongCount = 1, pc = 0;
      std::vector<int> buf(2 * (*count + 2));
      BRANCH_ALONG_FACE_BOUNDARY(a, count, points, &loopNo, &state0, &alongCount, &pc, buf.data());
      if (alongCount > 0.95 * *count) {
        *pieceCount = 1;
        pieces[0] = 1, pieces[1] = alongCount;
        return;
      }
      open.assign(buf.begin(), buf.begin() + 2 * pc);
    }
    if (inBoth(ua, va, ub, vb)) {
      open.assign({1, 1});
      inside = true;
    }
  }
  bool insertedBefore = false;
  for (int i = 1; i < *count; ++i) {
    const double pa[2] = {ua, va}, pb[2] = {ub, vb};
    placeBoth(i);
    float fa[64], fb[64];
    int na = 0, nb = 0;
    const float a0 = static_cast<float>(pa[0]), a1 = static_cast<float>(pa[1]), a2 = static_cast<float>(ua),
                a3 = static_cast<float>(va);
    const float b0 = static_cast<float>(pb[0]), b1 = static_cast<float>(pb[1]), b2 = static_cast<float>(ub),
                b3 = static_cast<float>(vb);
    TRIM_CROSSINGS_ON_UV_SEGMENT(&a0, &a1, &a2, &a3, a, &na, fa);
    TRIM_CROSSINGS_ON_UV_SEGMENT(&b0, &b1, &b2, &b3, b, &nb, fb);
    std::vector<float> all(fa, fa + na);
    all.insert(all.end(), fb, fb + nb);
    std::sort(all.begin(), all.end());
    // Crossings of both faces at one place are one; any apart bound a
    // stretch of their own, however narrow.
    std::vector<float> merged;
    for (float t : all)
      if (merged.empty() || t - merged.back() > 1e-6f) merged.push_back(t);
    bool insertedHere = false;
    const bool nowIn = inBoth(ua, va, ub, vb);
    if (!merged.empty()) {
      const bool changes = (!inside && nowIn) || (inside && !nowIn);
      int at = i;
      for (size_t k = 0; k < merged.size(); ++k) {
        const float t = merged[k];
        if (t <= 0.000001f && insertedBefore) continue;
        const double cu = pa[0] + t * (ua - pa[0]), cv = pa[1] + t * (va - pa[1]);
        const double du = pb[0] + t * (ub - pb[0]), dv = pb[1] + t * (vb - pb[1]);
        const double gap = std::hypot(std::hypot(cu - pa[0], cv - pa[1]), std::hypot(du - pb[0], dv - pb[1]));
        if (gap <= 0.000001 && !changes) continue;
        double ra[12], rb[12];
        if (!surfaceD1(a, cu, cv, ra) || !surfaceD1(b, du, dv, rb)) continue;
        if (!br.insert(at)) break;
        for (int c = 0; c < 3; ++c) {
          points[3 * at + c] = static_cast<float>(0.5 * (ra[c] + rb[c]));
          tangents[3 * at + c] = 0.0f;
        }
        flags[at] = 0;
        // The branch's state halfway to the next crossing (or to the
        // step's end) decides, unless it lies on a boundary of either face
        // there.
        const double after = k + 1 < merged.size() ? 0.5 * (t + merged[k + 1]) : 0.5 * (t + 1.0);
        const int codeA = classify(a, pa[0] + after * (ua - pa[0]), pa[1] + after * (va - pa[1]));
        const int codeB = classify(b, pb[0] + after * (ub - pb[0]), pb[1] + after * (vb - pb[1]));
        const bool decided = outside(codeA) || outside(codeB) || (codeA > kOn && codeB > kOn);
        const bool inAfter = !outside(codeA) && !outside(codeB);
        if (!inside) {
          if (decided ? inAfter : inBoth(cu, cv, du, dv)) {
            open.insert(open.end(), {at + 1, at + 1});
            inside = true;
          }
        } else if (!decided || !inAfter) {
          pieceClose(open, at + 1);
          inside = false;
        }
        ++at;
        insertedHere = true;
      }
      i = at;
    }
    insertedBefore = insertedHere;
    if (inside) pieceClose(open, i + 1);
  }
  writePieces(open, pieceCount, pieces);
}
