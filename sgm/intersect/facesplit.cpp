#include "sgm/intersect/facesplit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geom/build/mappedsurface.h"
#include "geom/build/trimsurface.h"
#include "geom/eval/numerics/trimseam.h"
#include "geom/math/placement.h"
#include "sgm/intersect/curveimage.h"
#include "sgm/intersect/curveposition.h"
#include "sgm/intersect/ixcommon.h"
#include "sgm/intersect/looppath.h"
#include "sgm/intersect/looptables.h"
#include "sgm/intersect/trimsplit.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmsurftrim.h"
#include "sgm/sgmtrimvertices.h"

namespace {

constexpr int FS_ORIGIN = 52054;

// Restores word 4 of the face on every way out.
struct FsWord4 {
  int32_t* face;
  int32_t saved;
  explicit FsWord4(int32_t* f) : face(f), saved(f[4]) { f[4] = 0; }
  ~FsWord4() { face[4] = saved; }
  FsWord4(const FsWord4&) = delete;
  FsWord4& operator=(const FsWord4&) = delete;
};

// One new face: its outer loop as members of segments, then inner loops.
struct FsFace {
  std::vector<float> segs;   // outer loop records
  std::vector<int> members;  // segments per member
};

// Where a chain end lies on loop 1: edge (member), loop-wide segment and
// parameter; false when it is off the boundary.
bool fsLocate(const int32_t* face, const float* box, float u, float v, int* member, int* segment, float* t) {
  const double nu = (u - box[0]) / (box[1] - box[0]), nv = (v - box[2]) / (box[3] - box[2]);
  double bu = 0, bv = 0, bt = 0;
  int loop = 0, seg = 0;
  CLOSEST_POINT_TO_BOUNDARY_DBL(face, &nu, &nv, &bu, &bv, &bt, &loop, &seg);
  if (loop != 1 || std::hypot(bu - nu, bv - nv) > 0.001) return false;
  const int one = 1;
  int st = 1;
  TS_LOOP_MEMBER_OF_EDGE(face, &one, &seg, member, &st);
  if (st != 0) return false;
  *segment = seg;
  *t = static_cast<float>(bt);
  return true;
}

// Points along Hermite segment records (u words 0 to 3, v words 4 to 7),
// eight a segment and the last end.
using FsPoint = std::array<double, 2>;
void fsSample(const float* g, int count, std::vector<FsPoint>* out) {
  auto h = [](const float* w, double t) {
    const double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * w[0] + (-2 * t3 + 3 * t2) * w[1] + (t3 - 2 * t2 + t) * w[2] + (t3 - t2) * w[3];
  };
  for (int s = 0; s < count; ++s)
    for (int i = 0; i < 8; ++i) out->push_back({h(g + 12 * s, i / 8.0), h(g + 12 * s + 4, i / 8.0)});
  if (count > 0) out->push_back({g[12 * (count - 1) + 1], g[12 * (count - 1) + 5]});
}

// Whether the cut's image (records in the loops' coordinates) meets a hole
// of the face: enters the region of an inner loop or crosses it.
bool fsChainMeetsHole(const int32_t* face, const std::vector<float>& chain) {
  SgmTrimData trim;
  if (!SgmTrimDataOf(face, &trim) || trim.loops < 2) return false;
  std::vector<FsPoint> cut;
  fsSample(chain.data(), static_cast<int>(chain.size() / 12), &cut);
  auto boxOf = [](const std::vector<FsPoint>& p) {
    std::array<double, 4> b{1e300, -1e300, 1e300, -1e300};
    for (const FsPoint& q : p)
      b = {std::min(b[0], q[0]), std::max(b[1], q[0]), std::min(b[2], q[1]), std::max(b[3], q[1])};
    return b;
  };
  const std::array<double, 4> cb = boxOf(cut);
  auto cross = [](const FsPoint& o, const FsPoint& a, const FsPoint& b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
  };
  for (int k = 1; k < trim.loops; ++k) {
    const SgmTrimLoopData& l = trim.loop[static_cast<size_t>(k)];
    std::vector<float> recs(12 * static_cast<size_t>(l.count));
    std::memcpy(recs.data(), l.segments, sizeof(float) * recs.size());
    std::vector<FsPoint> hole;
    fsSample(recs.data(), l.count, &hole);
    if (hole.size() < 3) continue;
    const std::array<double, 4> hb = boxOf(hole);
    if (hb[0] > cb[1] || hb[1] < cb[0] || hb[2] > cb[3] || hb[3] < cb[2]) continue;
    // A point of the cut inside the hole (a winding count).
    for (const FsPoint& q : cut) {
      if (q[0] < hb[0] || q[0] > hb[1] || q[1] < hb[2] || q[1] > hb[3]) continue;
      int w = 0;
      for (size_t i = 0; i + 1 < hole.size(); ++i) {
        const FsPoint &a = hole[i], &b = hole[i + 1];
        if (a[1] <= q[1]) {
          if (b[1] > q[1] && cross(a, b, q) > 0) ++w;
        } else if (b[1] <= q[1] && cross(a, b, q) < 0) {
          --w;
        }
      }
      if (w != 0) return true;
    }
    // A step of the cut across the hole's boundary.
    for (size_t i = 0; i + 1 < cut.size(); ++i) {
      const FsPoint &a = cut[i], &b = cut[i + 1];
      if (std::max(a[0], b[0]) < hb[0] || std::min(a[0], b[0]) > hb[1] || std::max(a[1], b[1]) < hb[2] ||
          std::min(a[1], b[1]) > hb[3])
        continue;
      for (size_t j = 0; j + 1 < hole.size(); ++j) {
        const FsPoint &c = hole[j], &d = hole[j + 1];
        if (cross(a, b, c) * cross(a, b, d) <= 0 && cross(c, d, a) * cross(c, d, b) <= 0) return true;
      }
    }
  }
  return false;
}

// Builds one face on base from its outer loop and the face's holes that lie
// inside it (a four-sided surface when allowed and the builder takes it);
// the placement of the old face is carried over.
bool fsBuild(const int32_t* oldFace, const int32_t* base, FsFace f, int32_t* out, bool allowFour = true) {
  if (f.members.size() == 3) {
    const float* last = &f.segs[f.segs.size() - 12];
    const float deg[12] = {last[1], last[1], 0, 0, last[5], last[5], 0, 0, last[1], last[1], last[5], last[5]};
    f.segs.insert(f.segs.end(), deg, deg + 12);
    f.members.resize(4, 1);
  }
  const int origin = FS_ORIGIN, noTransform = 0;
  const int L = SGM_DBQ_TS_NLPS(oldFace);
  bool built = false;
  if (allowFour && f.members.size() == 4 && L == 1) {
    const int four = 4;
    int st = 1;
    SGM_BUILD_SURFACE_BLOB(&four, base, f.members.data(), f.segs.data(), &origin, &noTransform, nullptr, out, &st);
    built = st == 0;
  }
  if (!built) {
    // The loop tables with the old face's holes that lie inside this face.
    const int nseg = static_cast<int>(f.segs.size() / 12);
    int maxMembers = std::max(static_cast<int>(f.members.size()), TRIM_LOOP_MAX_EDGES(oldFace));
    const int cap = L + 1;
    std::vector<int> S(cap, 0), A(cap, 0), V(cap * maxMembers, 0), D(cap * maxMembers, 0);
    std::vector<int32_t> records(oldFace[1] + f.segs.size() + 12);
    int m = 1;
    S[0] = nseg;
    A[0] = static_cast<int>(f.members.size());
    for (size_t j = 0; j < f.members.size(); ++j) V[j] = f.members[j];
    std::memcpy(records.data(), f.segs.data(), sizeof(float) * f.segs.size());
    for (int k = 2; k <= L; ++k)
      FACE_INNER_LOOP_APPEND(oldFace, &k, &m, S.data(), A.data(), V.data(), D.data(), records.data());
    float box[4] = {2, -1, 2, -1};
    for (int s = 0; s < nseg; ++s) {
      const float* r = &f.segs[12 * s];
      box[0] = std::min({box[0], r[8], r[0], r[1]}), box[1] = std::max({box[1], r[9], r[0], r[1]});
      box[2] = std::min({box[2], r[10], r[4], r[5]}), box[3] = std::max({box[3], r[11], r[4], r[5]});
    }
    if (!(box[1] > box[0] && box[3] > box[2])) return false;
    std::vector<int> flags(m, 0);
    SGM_BUILD_TRIMMED_SURFACE(base, &m, S.data(), A.data(), V.data(), reinterpret_cast<float*>(records.data()), &box[0],
                              &box[1], &box[2], &box[3], &origin, &noTransform, nullptr, flags.data(), out);
  }
  if (oldFace[3] != 0) {
    float fm[12], nm[12];
    std::memcpy(fm, oldFace + 6, sizeof fm);
    std::memcpy(nm, out + 6, sizeof nm);
    XFORM_COMPOSE(fm, nm, nm);
    std::memcpy(out + 6, nm, sizeof nm);
    out[3] = 1;
  }
  return true;
}

}  // namespace

// Room for two faces cut across, or for the closed-curve split's.
int SplitFaceOutWords(int32_t* face, int32_t* curve, const float* tol) {
  const long long image = face[0] == 1002 ? TsCurveImageRoom(curve, face, tol) : TS_CURVE_IMAGE_MAX_SEGMENTS;
  const long long words = 4LL * face[1] + 2 * 12 * image + 2000;
  return static_cast<int>(std::max(std::min(words, static_cast<long long>(INT32_MAX)),
                                   static_cast<long long>(SplitTrimmedSurfaceOutWords(face))));
}

namespace {

// The body of both entries; store is null for the plain one.
void fsSplit(int32_t* face, int32_t* curve, const float* tol, int32_t* out, const sgmix::FaceStore* store,
             int* status) {
  *status = 1;
  if (face[0] != 1002) return;
  const FsWord4 word4(face);
  const double area = std::max(SgmBlobSurfaceArea(face), 1.0);
  const float eps = static_cast<float>(std::max(0.1 * *tol / area, 1e-6));
  const int h = face[5];
  float box[4];
  std::memcpy(box, face + h + 1, sizeof box);
  int sm = 0, em = 0, interior = 0, st = 1;
  TS_CURVE_CLASSIFY(curve, face, &eps, &sm, &em, &interior, &st);
  if (st != 0) return;
  if (interior) {
    // The closed-curve split; on a closed base it takes a face with holes,
    // which it shares between the two faces. A face of one loop on a
    // closed base, and one whose cut that split cannot take (across the
    // base's seam), gets the curve as a new loop and the face inside it.
    const bool closedBase = face[22] != 0 || face[23] != 0;
    if (!closedBase || SGM_DBQ_TS_NLPS(face) > 1) {
      if (store)
        SPLIT_TRIMMED_SURFACE_BY_CURVE_DB(store->ids, face, curve, store->record, store->count, out, status);
      else
        SPLIT_TRIMMED_SURFACE_BY_CURVE(face, curve, out, status);
      if (!closedBase || *status == 0 || (store && *store->count != 0)) return;
    }
    TsCurveLoopAndInside(face, curve, out, status, store);
    return;
  }
  // From boundary to boundary: the curve's image as runs of segments.
  const int room = TsCurveImageRoom(curve, face, tol);
  std::vector<float> chain(12 * static_cast<size_t>(room));
  std::vector<int> runs(static_cast<size_t>(room));
  int nseg = 0, nruns = 0;
  float cbox[4];
  const int extend = 1;
  TS_CURVE_TO_TRIM_SEGMENTS(curve, face, tol, &extend, &sm, &em, &nseg, chain.data(), &nruns, runs.data(), cbox, &st);
  // An image that strays from the curve somewhere (status 3) builds no
  // piece; it still tells a cut through a hole.
  const bool stray = st == 3 && nseg > 0;
  if ((st != 0 && !stray) || nseg < 1) {
    *status = st != 0 ? st : 1;
    return;
  }
  chain.resize(12 * nseg);
  runs.resize(nruns);
  // The image lies in the face's own square; the loops lie in the base's
  // parameters, which the trimming box spans.
  for (int i = 0; i < nseg; ++i) {
    float* g = &chain[12 * static_cast<size_t>(i)];
    for (int dir = 0; dir < 2; ++dir) {
      const float lo = box[2 * dir], span = box[2 * dir + 1] - box[2 * dir];
      g[4 * dir] = lo + span * g[4 * dir], g[4 * dir + 1] = lo + span * g[4 * dir + 1];
      g[4 * dir + 2] *= span, g[4 * dir + 3] *= span;
      g[8 + 2 * dir] = lo + span * g[8 + 2 * dir], g[9 + 2 * dir] = lo + span * g[9 + 2 * dir];
    }
  }
  // The pieces' loops run from the outer loop to the outer loop: a cut
  // through a hole is not taken.
  if (fsChainMeetsHole(face, chain)) return;
  if (stray) {
    *status = st;
    return;
  }
  int startMember = 0, startSeg = 0, endMember = 0, endSeg = 0;
  float startT = 0, endT = 0;
  if (!fsLocate(face, box, chain[0], chain[4], &startMember, &startSeg, &startT) ||
      !fsLocate(face, box, chain[12 * (nseg - 1) + 1], chain[12 * (nseg - 1) + 5], &endMember, &endSeg, &endT))
    return;
  const int32_t* base = face + h + face[h] - 2;
  const std::vector<int32_t> baseCopy(base, base + base[1]);
  const int loop = 1;
  const int edges = TRIM_LOOP_MAX_EDGES(face);
  int32_t* at = out;
  for (int pass = 0; pass < 2; ++pass) {
    FsFace f;
    f.segs = chain;
    f.members = runs;
    std::vector<int> sizes(edges + 2);
    const int loopSegs = SGM_DBQ_EDLP(face, &loop) > 0 ? (face[1] / 12 + 2) : 2;
    std::vector<float> path(12 * loopSegs);
    int pieces = 0, count = 0, ps = 1;
    const int forward = pass == 0 ? 1 : 0;
    float e0 = endT, s0 = startT;
    TRIM_LOOP_PATH(face, &loop, &startMember, &startSeg, &s0, &endMember, &endSeg, &e0, &forward, &pieces, &count,
                   sizes.data(), path.data(), &ps);
    if (ps != 0) {
      *status = ps;
      return;
    }
    f.segs.insert(f.segs.end(), path.begin(), path.begin() + 12 * count);
    f.members.insert(f.members.end(), sizes.begin(), sizes.begin() + pieces);
    // The runs in order end to start and, on a closed base, the loop
    // reworked where it jumps across the seam.
    int nm = static_cast<int>(f.members.size()), os = 1;
    TRIM_RUNS_ORDER(&nm, f.members.data(), f.segs.data(), &os);
    if (os != 0) return;
    if (face[22] != 0 || face[23] != 0) {
      const int cu = face[22] != 0 ? 1 : 0, cv = face[23] != 0 ? 1 : 0;
      const TrimSeamLoop loop{f.segs, f.members};
      std::vector<TrimSeamLoop> reworked;
      TRIM_LOOP_SEAM_REWORK(&cu, &cv, &loop, &reworked, &os);
      if (os != 0 || reworked.size() != 1) return;
      f.segs = reworked[0].segs;
      f.members = reworked[0].members;
    }
    if (!fsBuild(face, baseCopy.data(), f, at)) return;
    if (store && store->write(at, pass) != 0) {
      // A four-sided face the surface writer refuses is written as a
      // trimmed one.
      if (at[0] == 1002 || !fsBuild(face, baseCopy.data(), f, at, false) || store->write(at, pass) != 0) return;
    }
    at += at[1];
  }
  *status = 0;
}

}  // namespace

void SPLIT_FACE_BY_CURVE(int32_t* face, int32_t* curve, const float* tol, int32_t* out, int* status) {
  fsSplit(face, curve, tol, out, nullptr, status);
}

void SPLIT_FACE_BY_CURVE_DB(int* ids, int32_t* face, int32_t* curve, const float* tol, int* record, int* count,
                            int32_t* out, int* status) {
  *count = 0;
  const sgmix::FaceStore store{ids, record, count, *tol};
  fsSplit(face, curve, tol, out, &store, status);
}

void SplitFaceByCurveShim(int32_t* face, int32_t* curve, float tol, int32_t* out, int* status) {
  SPLIT_FACE_BY_CURVE(face, curve, &tol, out, status);
}
