// Fit conversion of a CAD face into a trimmed surface.
#include "solidtools/pstools/psfit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

#include "geom/build/compositecurve.h"
#include "geom/build/trimsurface.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "geom/math/pwcfit.h"
#include "geom/math/uvchain.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmfacebody.h"
#include "sgm/sgmps.h"
#include "sgm/sgmsurface.h"
#include "sgm/toolkit/sgmbuildshims.h"
#include "sgm/toolkit/sgmfaceimage.h"
#include "sgm/toolkit/sgmtkmeasure.h"
#include "solidtools/pstools/psdisassemble.h"
#include "solidtools/pstools/psface.h"
#include "solidtools/pstools/psmodutil.h"
#include "utilities/memory/mem.h"
#include "utilities/memory/mempool.h"
#include "utilities/sys/app.h"

namespace {

constexpr int32_t kFitFrameCode = PS_DISASM_FRAME_CODE;
constexpr float kFitDefaultTol = 0.001f;
// Segments a member starts with before refinement, and the deepest halving.
constexpr int kFitFirstSpans = 4;
// The step inside a member end at a collapsed edge that gives the end's
// free parameter.
constexpr double kFitPoleStep = 1e-2;
constexpr int kFitMaxDepth = 12;

bool fitTrace() { return std::getenv("PS2TS") != nullptr; }
bool fitTraceIs(const char* value, std::size_t n) {
  const char* t = std::getenv("PS2TS");
  return t && std::strncmp(t, value, n) == 0;
}

// The tags of a kernel tag list, which is deleted.
int fitTagList(int list, std::vector<int>* tags) {
  tags->clear();
  int ifail = 0;
  double length = 0.0;
  OUTLEN(&list, &length, &ifail);
  if (SgmPsErrorPassThrough(ifail) == 0 && length > 0.5) {
    const int start = 1, count = static_cast<int>(length + 0.5);
    tags->assign(static_cast<std::size_t>(count), 0);
    GTTGLI(&list, &start, &count, tags->data(), &ifail);
    if (SgmPsErrorPassThrough(ifail) != 0) tags->clear();
  }
  DELIST(&list, &ifail);
  return 0;
}

// The fins of the loop, else its edges.
void fitLoopEntities(int loop, std::vector<int>* entities) {
  entities->clear();
  for (int cls : {SK_CLASS_FIN, SK_CLASS_EDGE}) {
    int list = 0, ifail = 0;
    IDCOEN(&loop, &cls, &list, &ifail);
    if (SgmPsErrorPassThrough(ifail) == 0) fitTagList(list, entities);
    if (!entities->empty()) return;
  }
}

// Points along the fin (or edge) in the direction it runs round its loop,
// carried by the face blob's placement when it has one.
int fitEdgePoints(int entity, double chord, const int32_t* face, std::vector<double>* pts) {
  pts->clear();
  int curve = 0, sense = 1, ifail = 0;
  double interval[2] = {0, 0};
  const int option = 0;
  OUGEEF(&entity, &option, &curve, interval, &sense, nullptr, &ifail);
  // An edge with no curve (a pole) is a point in space: no points, and its
  // piece of the loop is laid in the parameter square by the mapping.
  if (ifail == SK_ERR_NO_GEOMETRY) return 0;
  if (SgmPsErrorPassThrough(ifail) != 0) return PS_FIT_KERNEL_LIST;
  int list = 0;
  OUCOCU(&curve, interval, &chord, &list, &ifail);
  if (SgmPsErrorPassThrough(ifail) != 0) return PS_FIT_NO_POINTS;
  double length = 0.0;
  OUTLEN(&list, &length, &ifail);
  const int n = ifail == 0 ? static_cast<int>(length + 0.5) / 3 : 0;
  if (n < 1) {
    DELIST(&list, &ifail);
    return PS_FIT_NO_POINTS;
  }
  pts->assign(static_cast<std::size_t>(3 * n), 0.0);
  const int start = 1, count = 3 * n;
  GTRLLI(&list, &start, &count, pts->data(), &ifail);
  const int got = SgmPsErrorPassThrough(ifail);
  DELIST(&list, &ifail);
  if (got != 0) return PS_FIT_KERNEL_LIST;
  if (sense == 0)
    for (int i = 0, j = n - 1; i < j; ++i, --j) std::swap_ranges(&(*pts)[3 * i], &(*pts)[3 * i + 3], &(*pts)[3 * j]);
  if (face[3] != 0) {
    float m[12];
    for (int k = 0; k < 12; ++k) m[k] = GeomBlobReal(face, 6 + k);
    for (int i = 0; i < n; ++i) {
      double* p = &(*pts)[3 * i];
      const double x = p[0], y = p[1], z = p[2];
      for (int r = 0; r < 3; ++r) p[r] = m[4 * r] * x + m[4 * r + 1] * y + m[4 * r + 2] * z + m[4 * r + 3];
    }
  }
  return 0;
}

// A piecewise cubic curve through the points within the tolerance.
int fitEdgeCurve(const std::vector<double>& pts, float tol, std::vector<int32_t>* curve) {
  const int n = static_cast<int>(pts.size() / 3);
  std::vector<float> p(pts.begin(), pts.end());
  std::vector<int32_t> blob(static_cast<std::size_t>(PwcFitBlobWords(n)) + 8, 0);
  std::vector<int32_t> scratch(static_cast<std::size_t>(PwcFitScratchWords(n)) + 8, 0);
  std::vector<int> flags(static_cast<std::size_t>(n), 0);
  std::vector<float> tangents(static_cast<std::size_t>(3 * n), 0.0f);
  int status = 1;
  PWC_FIT_POINTS_SHIM(p.data(), n, 3, blob.data(), reinterpret_cast<float*>(scratch.data()), scratch.data(), &status,
                      tol, flags.data(), tangents.data(), kFitFrameCode);
  if (status > 0 || blob[1] <= 0) return PS_FIT_EDGE_FIT;
  blob.resize(static_cast<std::size_t>(blob[1]));
  *curve = std::move(blob);
  return 0;
}

// The sum of the chords from the curve's start over its middle to its end.
double fitChordSum(const std::vector<int32_t>& curve) {
  double p[3][12];
  for (int i = 0; i < 3; ++i) {
    int st = 0;
    CrvevlDbl(curve.data(), 0.5 * i, 0, p[i], &st);
    if (st != 0) return 0.0;
  }
  const auto d = [](const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); };
  return d(p[0], p[1]) + d(p[1], p[2]);
}

// The kept curves of a loop joined into a composite curve.
std::vector<int32_t> fitComposite(const std::vector<std::vector<int32_t>>& kept) {
  const int n = static_cast<int>(kept.size());
  std::vector<int> offsets(static_cast<std::size_t>(n) + 1, 1);
  std::vector<int32_t> members;
  for (int i = 0; i < n; ++i) {
    offsets[static_cast<std::size_t>(i)] = static_cast<int>(members.size()) + 1;
    members.insert(members.end(), kept[static_cast<std::size_t>(i)].begin(), kept[static_cast<std::size_t>(i)].end());
    if (members.size() % 2 != 0) members.push_back(0);
  }
  offsets[static_cast<std::size_t>(n)] = static_cast<int>(members.size()) + 1;
  std::vector<int32_t> blob(static_cast<std::size_t>(GeomCompositeCurveWords(n, static_cast<int>(members.size()))) + 8,
                            0);
  std::vector<float> breaks(static_cast<std::size_t>(n) + 1, 0.0f);
  float total = 0.0f;
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  SGM_CURVE_INTERSECT_SETUP_SHIM(n, offsets.data(), members.data(), 0, identity, kFitFrameCode, breaks.data(), &total,
                                 blob.data());
  if (blob[1] > 0 && static_cast<std::size_t>(blob[1]) <= blob.size()) blob.resize(static_cast<std::size_t>(blob[1]));
  return blob;
}

int fitLoops(const int32_t* face, std::vector<std::vector<int32_t>>* loops) {
  if (!face || face[0] != 1010) return PS_FIT_NOT_CAD_FACE;
  int tag = 0;
  if (SgmBlobGetCadTag(face, &tag) != 0 || tag <= 0) return PS_FIT_NO_TAG;
  int entity = 0;
  if (int st = SgmBlobGetModelTagEntity(face, &entity)) return st;
  int dbLoops = 0, dbEdges = 0, st = 0;
  SgmDbGetNumLoopsFace(entity, 0, &dbLoops, &dbEdges, nullptr, &st);
  if (st != 0) return st;
  if (dbLoops < 1) return PS_FIT_NO_LOOP;
  int nk = 0;
  int* kl = nullptr;
  if (PsFaceAskLoopsOuterFirst(tag, &nk, &kl) != 0 || nk < 1) {
    PK_MEMORY_free(kl);
    std::printf("Error -- Face has no loop(s). Under development.\n");
    return PS_FIT_NO_LOOP;
  }
  const std::vector<int> kernelLoops(kl, kl + nk);
  PK_MEMORY_free(kl);
  float tol = kFitDefaultTol;
  if (SgmGetGeoTol(&tol) != 0 || !(tol > 0.0f)) tol = kFitDefaultTol;
  const double scale = SgmBlobMatrixScale(face);
  const double chord = scale > 1e-12 ? tol / scale : tol;
  int loopNumber = 0;
  for (int loop : kernelLoops) {
    ++loopNumber;
    std::vector<int> edges;
    fitLoopEntities(loop, &edges);
    if (edges.empty()) {
      if (AppIsOtherEdition() == 0)
        std::printf("%s, line %d: %s\n", "pgm/pstools/appl/PSFace2TrimSfFitLoops", 230,
                    "Error -- Loop has no fin(s). Under development.");
      return PS_FIT_NO_LOOP;
    }
    std::vector<std::vector<int32_t>> kept;
    std::vector<int32_t> last;
    int edgeNumber = 0;
    for (int e : edges) {
      ++edgeNumber;
      std::vector<double> pts;
      if (int rc = fitEdgePoints(e, chord, face, &pts)) return rc;
      const int n = static_cast<int>(pts.size() / 3);
      if (fitTraceIs("NumPoints", 9)) {
        std::printf("Loop=%-3d  edge=%-3d   npts=%d\n", loopNumber, edgeNumber, n);
        for (int i = 0; i < n; ++i) std::printf("%10.4f %10.4f %10.4f\n", pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]);
      }
      if (n < 2) continue;
      std::vector<int32_t> curve;
      if (int rc = fitEdgeCurve(pts, tol, &curve)) return rc;
      if (tol <= fitChordSum(curve))
        kept.push_back(std::move(curve));
      else
        last = std::move(curve);
    }
    if (kept.empty() && last.empty()) return PS_FIT_NO_POINTS;
    if (kept.size() >= 2)
      loops->push_back(fitComposite(kept));
    else
      loops->push_back(kept.empty() ? last : kept.front());
  }
  return 0;
}

// ---- The loops in the surface's parameter square ------------------------------

struct LcPoint {
  double t = 0.0;  // the member's parameter
  double xyz[3] = {0, 0, 0};
  double u = 0.0, v = 0.0;    // in the surface's square, unwrapped along the loop
  double du = 0.0, dv = 0.0;  // d(u, v)/dt, valid when `tangent`
  bool tangent = false;
};

struct LcContext {
  const int32_t* surface;
  MemWordIndex genSrf;
  double tol;
  bool closedU, closedV;
};

constexpr double kNoStart = std::numeric_limits<double>::quiet_NaN();

double lcWrap(double x, bool closed) {
  if (!closed) return x;
  x -= std::floor(x);
  return x;
}

// The curve point at t projected onto the surface, unwrapped next to (u0,
// v0) in a closed direction; a u0 that is not finite asks for no start (an
// unwrapped start may lie anywhere, below 0 too).
bool lcProject(const LcContext& c, const int32_t* curve, double t, double u0, double v0, LcPoint* p) {
  double r[12] = {};
  int st = 0;
  CrvevlDbl(curve, t, 1, r, &st);
  if (st != 0 || !std::isfinite(r[0] + r[1] + r[2])) return false;
  p->t = t;
  std::copy(r, r + 3, p->xyz);
  const bool started = std::isfinite(u0) && std::isfinite(v0);
  double u = started ? lcWrap(u0, c.closedU) : -1.0, v = started ? lcWrap(v0, c.closedV) : -1.0;
  double s[12] = {};
  SgmPointProjectToSurface(r, c.surface, c.genSrf, &u, &v, s);
  if (!std::isfinite(u) || !std::isfinite(v)) return false;
  if (started) {
    if (c.closedU) u += std::round(u0 - u);
    if (c.closedV) v += std::round(v0 - v);
  }
  p->u = u, p->v = v;
  // d(u, v)/dt from the curve's derivative through the surface's first
  // derivatives (least squares on the tangent plane).
  double e[SGM_SURFACE_RESULT_DOUBLES] = {};
  SrfevlDbl(c.surface, lcWrap(u, c.closedU), lcWrap(v, c.closedV), 1, e, &st);
  if (st != 0) std::copy(s, s + 12, e);
  const double *su = e + 6, *sv = e + 9, *dc = r + 3;
  const double a = su[0] * su[0] + su[1] * su[1] + su[2] * su[2];
  const double b = su[0] * sv[0] + su[1] * sv[1] + su[2] * sv[2];
  const double d = sv[0] * sv[0] + sv[1] * sv[1] + sv[2] * sv[2];
  const double pu = su[0] * dc[0] + su[1] * dc[1] + su[2] * dc[2];
  const double pv = sv[0] * dc[0] + sv[1] * dc[1] + sv[2] * dc[2];
  const double det = a * d - b * b;
  p->tangent = det > 1e-12 * a * d && a * d > 0.0;
  if (p->tangent) {
    p->du = (d * pu - b * pv) / det;
    p->dv = (a * pv - b * pu) / det;
    p->tangent = std::isfinite(p->du) && std::isfinite(p->dv);
  }
  return true;
}

double lcHermite(double p0, double p1, double t0, double t1, double s) {
  const double s2 = s * s, s3 = s2 * s;
  return (2 * s3 - 3 * s2 + 1) * p0 + (s3 - 2 * s2 + s) * t0 + (-2 * s3 + 3 * s2) * p1 + (s3 - s2) * t1;
}

// The Hermite segment between two points (12 values, the box left 0).
void lcSegment(const LcPoint& a, const LcPoint& b, float* seg) {
  const double dt = b.t - a.t;
  const double cu = b.u - a.u, cv = b.v - a.v;
  const double tu0 = a.tangent ? a.du * dt : cu, tv0 = a.tangent ? a.dv * dt : cv;
  const double tu1 = b.tangent ? b.du * dt : cu, tv1 = b.tangent ? b.dv * dt : cv;
  const double w[8] = {a.u, b.u, tu0, tu1, a.v, b.v, tv0, tv1};
  for (int k = 0; k < 8; ++k) seg[k] = static_cast<float>(w[k]);
  for (int k = 8; k < 12; ++k) seg[k] = 0.0f;
}

// Segments from a to b, halved where the segment's middle leaves the
// curve's image on the surface (the curve itself may lie off the surface by
// its fitting tolerance).
bool lcSpan(const LcContext& c, const int32_t* curve, const LcPoint& a, const LcPoint& b, int depth,
            std::vector<float>* segs) {
  float seg[12];
  lcSegment(a, b, seg);
  if (depth < kFitMaxDepth) {
    const double um = lcHermite(seg[0], seg[1], seg[2], seg[3], 0.5);
    const double vm = lcHermite(seg[4], seg[5], seg[6], seg[7], 0.5);
    double s[SGM_SURFACE_RESULT_DOUBLES] = {};
    int st = 0;
    SrfevlDbl(c.surface, lcWrap(um, c.closedU), lcWrap(vm, c.closedV), 0, s, &st);
    LcPoint m;
    if (!lcProject(c, curve, 0.5 * (a.t + b.t), um, vm, &m)) return false;
    double q[SGM_SURFACE_RESULT_DOUBLES] = {};
    int qs = 0;
    SrfevlDbl(c.surface, lcWrap(m.u, c.closedU), lcWrap(m.v, c.closedV), 0, q, &qs);
    if (st != 0 || qs != 0 || !(std::hypot(s[0] - q[0], s[1] - q[1], s[2] - q[2]) <= c.tol))
      return lcSpan(c, curve, a, m, depth + 1, segs) && lcSpan(c, curve, m, b, depth + 1, segs);
  }
  segs->insert(segs->end(), seg, seg + 12);
  return true;
}

// The direction in which the surface collapses at (u, v): 0 when the u
// derivative vanishes there (u is free), 1 for v, -1 when neither does.
int lcCollapsed(const LcContext& c, double u, double v) {
  double e[SGM_SURFACE_RESULT_DOUBLES] = {};
  int st = 0;
  SrfevlDbl(c.surface, lcWrap(u, c.closedU), lcWrap(v, c.closedV), 1, e, &st);
  if (st != 0) return -1;
  const double su = std::hypot(e[6], e[7], e[8]), sv = std::hypot(e[9], e[10], e[11]);
  if (su <= 1e-6 * sv) return 0;
  if (sv <= 1e-6 * su) return 1;
  return -1;
}

// A member end (t 0 or 1) at a point where the surface collapses takes its
// free parameter from the member's image inside that end, extrapolated
// from two points to the end (projections right at the collapsed edge are
// ill-conditioned in the free parameter).
void lcSettleCollapsedEnd(const LcContext& c, const int32_t* curve, LcPoint* p) {
  const int free = lcCollapsed(c, p->u, p->v);
  if (free < 0) return;
  LcPoint near, far;
  const double sign = p->t < 0.5 ? 1.0 : -1.0;
  if (!lcProject(c, curve, p->t + sign * kFitPoleStep, p->u, p->v, &near)) return;
  if (!lcProject(c, curve, p->t + 2.0 * sign * kFitPoleStep, near.u, near.v, &far)) return;
  if (free == 0)
    p->u = 2.0 * near.u - far.u;
  else
    p->v = 2.0 * near.v - far.v;
  p->tangent = false;
}

// The straight segment along a collapsed edge from a to b: the image of an
// edge with no curve.
void lcCollapsedPiece(const LcPoint& a, const LcPoint& b, std::vector<float>* segs) {
  LcPoint x = a, y = b;
  x.tangent = y.tangent = false;
  float seg[12];
  lcSegment(x, y, seg);
  segs->insert(segs->end(), seg, seg + 12);
}

// True when a and b are one point of the surface lying on a collapsed edge
// with different parameters along it.
bool lcApartOnCollapsedEdge(const LcContext& c, const LcPoint& a, const LcPoint& b) {
  return lcCollapsed(c, a.u, a.v) >= 0 && std::hypot(a.u - b.u, a.v - b.v) > 1e-7;
}

// The segment box over the ends and the points 0.27 of the tangents inside.
void lcSegmentBox(float* g) {
  for (int k : {0, 4}) {
    const float q[4] = {g[k], g[k] + 0.27f * g[k + 2], g[k + 1] - 0.27f * g[k + 3], g[k + 1]};
    g[8 + k / 2] = *std::min_element(q, q + 4);
    g[9 + k / 2] = *std::max_element(q, q + 4);
  }
}

// The closed direction (0 u, 1 v) along one of whose lines the member runs:
// its points inside project onto one value of that parameter (up to whole
// periods); -1 for none.
int lcIsoDirection(const LcContext& c, const int32_t* curve) {
  for (int k = 0; k < 2; ++k) {
    if (!(k == 0 ? c.closedU : c.closedV)) continue;
    bool on = true;
    double first = 0.0;
    for (double t : {0.25, 0.5, 0.75}) {
      LcPoint p;
      if (!lcProject(c, curve, t, kNoStart, kNoStart, &p)) return -1;
      const double x = k == 0 ? p.u : p.v;
      if (t == 0.25) first = x;
      const double d = x - first;
      on = on && std::fabs(d - std::round(d)) <= 1e-5;
    }
    if (on) return k;
  }
  return -1;
}

// The side (+1 or -1) of a member along a line of direction k on which
// the face lies: where the face's outward normal crossed with the member's
// direction points, taken into the surface's parameters at the member's
// middle (start near (u0, v0)).
int lcFaceSide(const LcContext& c, const int32_t* curve, int k, double u0, double v0,
               const std::function<bool(const double*, double*)>& faceNormal) {
  double r[12] = {};
  int st = 0;
  CrvevlDbl(curve, 0.5, 1, r, &st);
  LcPoint mid;
  if (st != 0 || !lcProject(c, curve, 0.5, u0, v0, &mid)) return 1;
  double e[SGM_SURFACE_RESULT_DOUBLES] = {};
  SrfevlDbl(c.surface, lcWrap(mid.u, c.closedU), lcWrap(mid.v, c.closedV), 1, e, &st);
  if (st != 0) return 1;
  const double *su = e + 6, *sv = e + 9, *dc = r + 3;
  double n[3] = {su[1] * sv[2] - su[2] * sv[1], su[2] * sv[0] - su[0] * sv[2], su[0] * sv[1] - su[1] * sv[0]};
  if (faceNormal) {
    double fn[3] = {0, 0, 0};
    if (faceNormal(r, fn)) std::copy(fn, fn + 3, n);
  }
  const double d[3] = {n[1] * dc[2] - n[2] * dc[1], n[2] * dc[0] - n[0] * dc[2], n[0] * dc[1] - n[1] * dc[0]};
  const double a = su[0] * su[0] + su[1] * su[1] + su[2] * su[2];
  const double b = su[0] * sv[0] + su[1] * sv[1] + su[2] * sv[2];
  const double g = sv[0] * sv[0] + sv[1] * sv[1] + sv[2] * sv[2];
  const double pu = su[0] * d[0] + su[1] * d[1] + su[2] * d[2];
  const double pv = sv[0] * d[0] + sv[1] * d[1] + sv[2] * d[2];
  const double along = k == 0 ? g * pu - b * pv : a * pv - b * pu;
  return along >= 0.0 ? 1 : -1;
}

// A line of a closed direction run along by a member of a loop: its
// direction, its value and the side of it on which the face lies; paired
// once the loop has run back along it.
struct LcSeamLine {
  int dir;
  double line;
  int side;
  bool paired;
};

}  // namespace

double SgmBlobMatrixScale(const int32_t* blob) {
  if (!blob) return 1.0;
  const int32_t form = blob[0];
  if (!((form >= 101 && form <= 121) || (form >= 1001 && form <= 1050))) return 1.0;
  double sum = 0.0;
  for (int r = 0; r < 3; ++r) {
    double s = 0.0;
    for (int k = 0; k < 3; ++k) {
      const double m = GeomBlobReal(blob, 6 + 4 * r + k);
      s += m * m;
    }
    sum += std::sqrt(s);
  }
  return std::fabs(sum / 3.0);
}

int PSFace2TrimSfFitLoops(const int32_t* face, std::vector<std::vector<int32_t>>* loops) {
  loops->clear();
  const int status = fitLoops(face, loops);
  if (status != 0) {
    loops->clear();
    if (fitTrace()) std::printf("PSFace2TrimSfFitLoops Error=%d\n", status);
  }
  return status;
}

int SgmLoopCurvesToUv(const std::vector<std::vector<int32_t>>& loops, const int32_t* surface, MemWordIndex genSrf,
                      double tolerance, PsFaceBoundary* boundary,
                      const std::function<bool(const double*, double*)>& faceNormal) {
  *boundary = PsFaceBoundary();
  if (loops.empty() || !surface) return 1;
  const LcContext c{surface, genSrf, tolerance, surface[22] == 1, surface[23] == 1};
  const int nLoops = static_cast<int>(loops.size());
  std::vector<std::vector<int>> perEdge(loops.size());
  std::vector<float>& segs = boundary->segments;
  boundary->nLoops = nLoops;
  boundary->segmentsPerLoop.assign(loops.size(), 0);
  boundary->edgesPerLoop.assign(loops.size(), 0);
  std::vector<std::size_t> loopStarts;
  for (int li = 0; li < nLoops; ++li) {
    const std::vector<int32_t>& loop = loops[static_cast<std::size_t>(li)];
    std::vector<const int32_t*> members;
    if (loop.size() < 6 || loop[1] < 6 || static_cast<std::size_t>(loop[1]) > loop.size()) return 1;
    if (SgmCurveCompositeMembers(loop.data(), &members) == 0) members.assign(1, loop.data());
    if (members.empty()) return 1;
    const std::size_t loopStart = segs.size();
    LcPoint first, prev;
    bool started = false;
    std::vector<LcSeamLine> seams;
    for (const int32_t* m : members) {
      LcPoint a;
      if (!lcProject(c, m, 0.0, started ? prev.u : kNoStart, started ? prev.v : kNoStart, &a)) return 2;
      lcSettleCollapsedEnd(c, m, &a);
      // A member running back along the line of an earlier one (the two
      // sides of a seam edge) goes a whole period from it, to the side on
      // which the face lies.
      const int isoDir = lcIsoDirection(c, m);
      if (isoDir >= 0) {
        double& x = isoDir == 0 ? a.u : a.v;
        bool matched = false;
        for (LcSeamLine& s : seams)
          if (!s.paired && s.dir == isoDir && std::fabs(x - s.line) < 1e-3) {
            x = s.line + s.side;
            s.paired = matched = true;
            break;
          }
        if (!matched) seams.push_back({isoDir, x, lcFaceSide(c, m, isoDir, a.u, a.v, faceNormal), false});
      }
      // Members meet where the previous one ended; across an edge with no
      // curve the gap along the collapsed edge is a member of its own.
      if (started &&
          std::hypot(a.xyz[0] - prev.xyz[0], a.xyz[1] - prev.xyz[1], a.xyz[2] - prev.xyz[2]) <= 10.0 * tolerance) {
        if (lcApartOnCollapsedEdge(c, prev, a)) {
          lcCollapsedPiece(prev, a, &segs);
          perEdge[static_cast<std::size_t>(li)].push_back(1);
          boundary->segmentsPerLoop[static_cast<std::size_t>(li)] += 1;
        } else {
          a.u = prev.u, a.v = prev.v;
        }
      }
      if (!started) first = a, started = true;
      const std::size_t at = segs.size();
      for (int k = 1; k <= kFitFirstSpans; ++k) {
        LcPoint b;
        if (!lcProject(c, m, static_cast<double>(k) / kFitFirstSpans, a.u, a.v, &b)) return 2;
        if (k == kFitFirstSpans) lcSettleCollapsedEnd(c, m, &b);
        if (!lcSpan(c, m, a, b, 0, &segs)) return 1;
        a = b;
      }
      prev = a;
      const int n = static_cast<int>((segs.size() - at) / 12);
      perEdge[static_cast<std::size_t>(li)].push_back(n);
      boundary->segmentsPerLoop[static_cast<std::size_t>(li)] += n;
    }
    // The loop closes on its start, across an edge with no curve along the
    // collapsed edge.
    const bool closes = std::hypot(prev.xyz[0] - first.xyz[0], prev.xyz[1] - first.xyz[1],
                                   prev.xyz[2] - first.xyz[2]) <= 10.0 * tolerance;
    if (closes && lcApartOnCollapsedEdge(c, prev, first)) {
      lcCollapsedPiece(prev, first, &segs);
      perEdge[static_cast<std::size_t>(li)].push_back(1);
      boundary->segmentsPerLoop[static_cast<std::size_t>(li)] += 1;
    }
    float* lastSeg = &segs[segs.size() - 12];
    if (closes && std::hypot(lastSeg[1] - first.u, lastSeg[5] - first.v) < 0.5) {
      lastSeg[1] = static_cast<float>(first.u);
      lastSeg[5] = static_cast<float>(first.v);
    }
    loopStarts.push_back(loopStart);
    boundary->edgesPerLoop[static_cast<std::size_t>(li)] =
        static_cast<int>(perEdge[static_cast<std::size_t>(li)].size());
  }
  // Each loop is unwrapped from where its own first point projects; in a
  // closed direction the holes are moved by whole periods next to the outer
  // loop: the middle of a hole's span lies within one period from the outer
  // loop's lowest value.
  loopStarts.push_back(segs.size());
  for (int k = 0; k < 2; ++k) {
    if (!(k == 0 ? c.closedU : c.closedV)) continue;
    const int at = 4 * k;
    auto span = [&](int li, double* lo, double* hi) {
      *lo = 1e300, *hi = -1e300;
      for (std::size_t i = loopStarts[static_cast<std::size_t>(li)]; i < loopStarts[static_cast<std::size_t>(li) + 1];
           i += 12)
        for (int e = 0; e < 2; ++e)
          *lo = std::min(*lo, double(segs[i + at + e])), *hi = std::max(*hi, double(segs[i + at + e]));
    };
    double outerLo = 0.0, outerHi = 0.0;
    span(0, &outerLo, &outerHi);
    for (int li = 1; li < nLoops; ++li) {
      double lo = 0.0, hi = 0.0;
      span(li, &lo, &hi);
      if (!(lo <= hi)) continue;
      const double shift = std::floor(0.5 * (lo + hi) - outerLo);
      if (shift == 0.0) continue;
      for (std::size_t i = loopStarts[static_cast<std::size_t>(li)]; i < loopStarts[static_cast<std::size_t>(li) + 1];
           i += 12)
        for (int e = 0; e < 2; ++e) segs[i + at + e] = static_cast<float>(segs[i + at + e] - shift);
    }
  }
  // The box of the loops; the segments stay in the surface's parameters.
  float box[4] = {1e10f, -1e10f, 1e10f, -1e10f};
  for (std::size_t i = 0; i < segs.size(); i += 12) {
    float* g = &segs[i];
    lcSegmentBox(g);
    box[0] = std::min(box[0], g[8]), box[1] = std::max(box[1], g[9]);
    box[2] = std::min(box[2], g[10]), box[3] = std::max(box[3], g[11]);
  }
  const double du = static_cast<double>(box[1]) - box[0], dv = static_cast<double>(box[3]) - box[2];
  if (!(du > 1e-10) || !(dv > 1e-10)) return 1;
  // Loops carried round a closed direction start within its first period.
  const float shiftU = c.closedU ? std::floor(box[0] + 1e-4f) : 0.0f;
  const float shiftV = c.closedV ? std::floor(box[2] + 1e-4f) : 0.0f;
  for (std::size_t i = 0; i < segs.size(); i += 12) {
    float* g = &segs[i];
    for (int k = 0; k < 2; ++k) g[k] -= shiftU, g[k + 4] -= shiftV;
    lcSegmentBox(g);
  }
  boundary->box[0] = box[0] - shiftU, boundary->box[1] = box[1] - shiftU;
  boundary->box[2] = box[2] - shiftV, boundary->box[3] = box[3] - shiftV;
  std::size_t maxEdges = 0;
  for (const auto& pe : perEdge) maxEdges = std::max(maxEdges, pe.size());
  boundary->segmentMatrix.assign(maxEdges * loops.size(), 0);
  for (std::size_t i = 0; i < perEdge.size(); ++i)
    for (std::size_t j = 0; j < perEdge[i].size(); ++j) boundary->segmentMatrix[j * loops.size() + i] = perEdge[i][j];
  return 0;
}

namespace {

// The outward normal of the kernel face at a point of the face blob's space
// (carried back through the blob's placement when it has one, the normal
// forward through the inverse transpose of its matrix).
std::function<bool(const double*, double*)> fitFaceNormal(int tag, const int32_t* face) {
  int surf = 0, orientation = 1;
  if (PK_FACE_ask_oriented_surf(tag, &surf, &orientation) != 0 || surf == 0) return {};
  double m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  if (face[3] != 0)
    for (int k = 0; k < 12; ++k) m[k] = GeomBlobReal(face, 6 + k);
  // The cofactors of the 3x3 part: its inverse times the determinant, and
  // the map of normals up to scale.
  const auto at = [&m](int r, int col) { return m[4 * r + col]; };
  double cof[3][3];
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col) {
      const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (col + 1) % 3, c2 = (col + 2) % 3;
      cof[r][col] = at(r1, c1) * at(r2, c2) - at(r1, c2) * at(r2, c1);
    }
  const double det = at(0, 0) * cof[0][0] + at(0, 1) * cof[0][1] + at(0, 2) * cof[0][2];
  if (!(std::fabs(det) > 1e-300)) return {};
  return [=](const double* p, double* n) {
    const double q[3] = {p[0] - m[3], p[1] - m[7], p[2] - m[11]};
    double x[3];
    for (int r = 0; r < 3; ++r) x[r] = (cof[0][r] * q[0] + cof[1][r] * q[1] + cof[2][r] * q[2]) / det;
    double uv[2] = {0, 0}, point[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
    if (PK_SURF_parameterise_vector(surf, x, uv) != 0) return false;
    if (PK_SURF_eval_with_normal(surf, uv[0], uv[1], 0, 0, point, normal) != 0) return false;
    const double sign = (orientation ? 1.0 : -1.0) * (det > 0.0 ? 1.0 : -1.0);
    for (int r = 0; r < 3; ++r) n[r] = sign * (cof[r][0] * normal[0] + cof[r][1] * normal[1] + cof[r][2] * normal[2]);
    return std::isfinite(n[0] + n[1] + n[2]);
  };
}

}  // namespace

int PSFace2TrimSfFit(int mode, const int32_t* face, int32_t** out) {
  (void)mode;
  *out = nullptr;
  int tag = 0;
  if (!face || face[0] != 1010 || SgmBlobGetCadTag(face, &tag) != 0 || tag <= 0) return PS_FITCONV_NO_TAG;
  int entity = 0, dbLoops = 0, dbEdges = 0, st = 0;
  if (SgmBlobGetModelTagEntity(face, &entity) != 0) return PS_FITCONV_NO_DB_LOOP;
  SgmDbGetNumLoopsFace(entity, 0, &dbLoops, &dbEdges, nullptr, &st);
  if (st != 0 || dbLoops < 1) return PS_FITCONV_NO_DB_LOOP;
  std::vector<std::vector<int32_t>> loops;
  if (PSFace2TrimSfFitLoops(face, &loops) != 0) return PS_FITCONV_LOOPS;
  int32_t* surface = nullptr;
  SgmDisassembleParasolidSurf(face, -1.0f, SgmGenSurfaceKeepFlag(), &surface, &st);
  if (st != 0 || !surface) {
    MEM_FREE(MEM_APPL_SGM, surface);
    return PS_FITCONV_NO_SURFACE;
  }
  MemWordIndex genSrf = 0;
  SgmGenSrfPrp(surface, &genSrf, &st);
  if (st != 0 || genSrf == 0) {
    MEM_FREE_REAL(&genSrf);
    MEM_FREE(MEM_APPL_SGM, surface);
    return PS_FITCONV_NO_EVALUATOR;
  }
  float tol = kFitDefaultTol;
  if (SgmGetGeoTol(&tol) != 0 || !(tol > 0.0f)) tol = kFitDefaultTol;
  PsFaceBoundary b;
  const int mapped = SgmLoopCurvesToUv(loops, surface, genSrf, 0.05 * tol, &b, fitFaceNormal(tag, face));
  MEM_FREE_REAL(&genSrf);
  if (mapped != 0) {
    MEM_FREE(MEM_APPL_SGM, surface);
    return PS_FITCONV_MAPPING;
  }
  std::vector<int32_t> faceCopy(face, face + face[1]);
  float area = -1.0f;
  PsSurfaceAreaCached(faceCopy.data(), &area);
  int size = 0;
  SGM_TRIMMED_SURFACE_SIZE(surface, &b.nLoops, b.segmentsPerLoop.data(), b.edgesPerLoop.data(), b.segmentMatrix.data(),
                           &size);
  std::vector<int32_t> result(static_cast<std::size_t>(size) + 8, 0);
  std::vector<int> flags(static_cast<std::size_t>(2 * b.nLoops + 2), 0);
  const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  const double a = area, u0 = b.box[0], u1 = b.box[1], v0 = b.box[2], v1 = b.box[3];
  const int code = kFitFrameCode, noMatrix = 0;
  SGM_BUILD_TRIMMED_SURFACE_DBL(surface, &b.nLoops, b.segmentsPerLoop.data(), b.edgesPerLoop.data(),
                                b.segmentMatrix.data(), b.segments.data(), &u0, &u1, &v0, &v1, &code, &noMatrix,
                                identity, &a, flags.data(), result.data());
  MEM_FREE(MEM_APPL_SGM, surface);
  const int words = result[1];
  if (result[0] != 1002 || words < 6 || static_cast<std::size_t>(words) > result.size()) return PS_FITCONV_MAPPING;
  auto* copy = static_cast<int32_t*>(MEM_ALLOC(MEM_APPL_SGM, static_cast<unsigned>(words) * 4u));
  if (!copy) return PS_DISASM_NO_MEMORY;
  std::memcpy(copy, result.data(), static_cast<std::size_t>(words) * 4u);
  *out = copy;
  return 0;
}

int PSFace2TrimSfTryFit(int mode, const int32_t* face, int32_t** out) {
  const int rc = PSFace2TrimSfFit(mode, face, out) == 0 ? 0 : 1;
  if (fitTrace()) {
    if (rc == 0)
      std::printf("*** Convert ParaSolidFace to TrimSurface \"Fit1\" Successful!\n");
    else
      std::printf("PSFace2TrimSfFit Error = %d\n", rc);
  }
  return rc;
}
