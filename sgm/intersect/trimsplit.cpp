#include "sgm/intersect/trimsplit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "geom/build/mappedsurface.h"
#include "geom/build/trimsurface.h"
#include "geom/eval/numerics/trimloops.h"
#include "geom/math/placement.h"
#include "geom/math/uvboxchain.h"
#include "sgm/intersect/curveloop.h"
#include "sgm/intersect/ixcommon.h"
#include "sgm/intersect/looppath.h"
#include "sgm/intersect/surfacesplit.h"
#include "sgm/sgmsurface.h"
#include "sgm/toolkit/sgmsegchain.h"
#include "sgm/sgmtrimvertices.h"

namespace {

constexpr int TSP_ORIGIN = 52054;

// Loose loop tables of one face.
struct TspTables {
  int nloops = 0;
  std::vector<int> segCounts, memberCounts;
  std::vector<std::vector<int>> members;  // per loop, segments per member
  std::vector<std::vector<float>> segs;   // per loop, its records
  float box[4] = {0, 1, 0, 1};
  int word2 = 0, hasTransform = 0, baseIndex = 0;
  float matrix[12] = {};
};

TspTables tspRead(const int32_t* face, int memberCap) {
  TspTables t;
  const int h = face[5];
  int nl = face[h - 1];
  const int cap = std::max(memberCap, 1);
  std::vector<int> segCounts(nl), memberCounts(nl), matrix(nl * cap);
  std::vector<float> segs(face[1] + 12);
  TS_LOOP_TABLES_READ(face, &nl, segCounts.data(), memberCounts.data(), matrix.data(), segs.data(), &cap, &t.box[0],
                      &t.box[1], &t.box[2], &t.box[3], &t.word2, &t.hasTransform, t.matrix, &t.baseIndex);
  t.nloops = nl;
  int at = 0;
  for (int k = 0; k < nl; ++k) {
    std::vector<int> m;
    for (int j = 0; j < memberCounts[k]; ++j) m.push_back(matrix[k + j * nl]);
    t.members.push_back(m);
    t.segs.emplace_back(segs.begin() + 12 * at, segs.begin() + 12 * (at + segCounts[k]));
    at += segCounts[k];
  }
  return t;
}

// The range of a loop's records in direction dir (0 u, 1 v).
void tspLoopRange(const std::vector<float>& segs, int dir, float* lo, float* hi) {
  *lo = 1e30f, *hi = -1e30f;
  for (size_t r = 0; r + 12 <= segs.size(); r += 12) {
    *lo = std::min({*lo, segs[r + 8 + 2 * dir], segs[r + 4 * dir], segs[r + 4 * dir + 1]});
    *hi = std::max({*hi, segs[r + 9 + 2 * dir], segs[r + 4 * dir], segs[r + 4 * dir + 1]});
  }
}

// Moves a loop's records by n in direction dir: ends and boxes.
void tspShiftLoop(std::vector<float>* segs, int dir, float n) {
  if (n == 0.0f) return;
  for (size_t r = 0; r + 12 <= segs->size(); r += 12) {
    float* g = segs->data() + r;
    g[4 * dir] += n, g[4 * dir + 1] += n, g[8 + 2 * dir] += n, g[9 + 2 * dir] += n;
  }
}

// Rebuilds a face from its tables on base into out.
void tspBuild(const int32_t* base, const TspTables& t, int32_t* out) {
  const int n = static_cast<int>(t.segs.size());
  std::vector<int> segCounts, memberCounts;
  size_t cap = 1;
  for (const auto& m : t.members) cap = std::max(cap, m.size());
  std::vector<int> matrix(n * cap, 0);
  std::vector<float> flat;
  for (int k = 0; k < n; ++k) {
    segCounts.push_back(static_cast<int>(t.segs[k].size() / 12));
    memberCounts.push_back(static_cast<int>(t.members[k].size()));
    for (size_t j = 0; j < t.members[k].size(); ++j) matrix[k + j * n] = t.members[k][j];
    flat.insert(flat.end(), t.segs[k].begin(), t.segs[k].end());
  }
  std::vector<int> flags(n, 0);
  SGM_BUILD_TRIMMED_SURFACE(base, &n, segCounts.data(), memberCounts.data(), matrix.data(), flat.data(), &t.box[0],
                            &t.box[1], &t.box[2], &t.box[3], &t.word2, &t.hasTransform, t.matrix, flags.data(), out);
}

// The old face's holes that lie inside the cut leave the first face (the
// old face with the cut as a new loop) for the second (the face inside the
// cut), taken whole periods into its box where a direction is closed. The
// second face follows the first in out and is rebuilt in place.
bool tspHandHolesIn(const int32_t* blob, int32_t* first, int32_t* second) {
  const int C = std::max(TRIM_LOOP_MAX_EDGES(blob), 4);
  const TspTables old = tspRead(blob, C);
  TspTables a = tspRead(first, std::max(TRIM_LOOP_MAX_EDGES(first), 4));
  TspTables b = tspRead(second, std::max(TRIM_LOOP_MAX_EDGES(second), 4));
  const bool closed[2] = {blob[22] != 0, blob[23] != 0};
  bool moved = false;
  for (int i = 2; i <= old.nloops; ++i) {
    std::vector<float> hs = old.segs[i - 1];
    if (hs.empty()) continue;
    float p[2] = {hs[0], hs[4]}, n[2] = {0.0f, 0.0f};
    for (int dir = 0; dir < 2; ++dir)
      if (closed[dir]) n[dir] = std::ceil(b.box[2 * dir] - p[dir] - 1e-6f), p[dir] += n[dir];
    float u = (p[0] - b.box[0]) / (b.box[1] - b.box[0]), v = (p[1] - b.box[2]) / (b.box[3] - b.box[2]);
    if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f) continue;
    if (second[4] != 0) std::swap(u, v);
    int code = -20;
    IN_OUT_ON(second, &u, &v, &code);
    if (code != 0) continue;
    // The same loop in the first face: the one that starts where it does.
    auto starts = [&hs](const std::vector<float>& l) {
      if (l.size() != hs.size()) return false;
      for (size_t r = 0; r < l.size(); r += 12)
        if (std::fabs(l[r] - hs[0]) < 1e-5f && std::fabs(l[r + 4] - hs[4]) < 1e-5f) return true;
      return false;
    };
    size_t k = 1;
    while (k < a.segs.size() && !starts(a.segs[k])) ++k;
    if (k == a.segs.size()) return false;
    a.segs.erase(a.segs.begin() + static_cast<long>(k));
    a.members.erase(a.members.begin() + static_cast<long>(k));
    for (int dir = 0; dir < 2; ++dir) tspShiftLoop(&hs, dir, n[dir]);
    b.segs.push_back(hs);
    b.members.push_back(old.members[i - 1]);
    moved = true;
  }
  if (!moved) return true;
  const int32_t* fb = first + first[5] + first[first[5]] - 2;
  const std::vector<int32_t> base(fb, fb + fb[1]);
  tspBuild(base.data(), a, first);
  int32_t* at = first + first[1];
  tspBuild(base.data(), b, at);
  return true;
}

}  // namespace

void TsCurveLoopAndInside(const int32_t* blob, const int32_t* curve, int32_t* out, int* status,
                          const sgmix::FaceStore* store) {
  const int kind = 0, flags[2] = {0, 0};
  std::vector<int> runs(TS_CHAIN_MAX_RUNS + 1);
  std::vector<float> segs(12 * TS_PROJECT_MAX_SEGMENTS * 4);
  int nruns = 0, nseg = 0, st = 1;
  TS_ADD_CURVE_LOOP(blob, curve, &kind, flags, out, &nruns, &nseg, runs.data(), segs.data(), &st);
  if (st != 0 || nseg < 1) {
    *status = 1;
    return;
  }
  const int closedU = blob[22] != 0 ? 1 : 0, closedV = blob[23] != 0 ? 1 : 0;
  // The projected curve as a loop of its own.
  if (nruns == 1) {
    std::vector<float> scratch(12 * nseg);
    std::vector<int> work(13 * nseg);
    GEOM_TABLE_AUX(&nseg, &closedU, &closedV, segs.data(), scratch.data(), work.data(), &st);
  } else {
    const int one = 1;
    std::vector<float> ends(4 * nruns), work(UvBoxChainWorkWords(nseg, nruns) + 16);
    BOX_OF_SEGMENTS(&one, &one, &nseg, &nruns, runs.data(), &closedU, &closedV, segs.data(), ends.data(), work.data(),
                    &st);
  }
  if (st != 0) {
    *status = 1;
    return;
  }
  float box[4] = {100, -100, 100, -100};
  for (int s = 0; s < nseg; ++s) {
    const float* r = &segs[12 * s];
    box[0] = std::min(box[0], r[8]), box[1] = std::max(box[1], r[9]);
    box[2] = std::min(box[2], r[10]), box[3] = std::max(box[3], r[11]);
  }
  const int h = blob[5];
  const int32_t* base = blob + h + blob[h] - 2;
  int32_t* second = out + out[1];
  const int origin = TSP_ORIGIN, noTransform = 0;
  auto buildTrimmed = [&] {
    const int one = 1;
    int orient[1] = {0};
    SGM_BUILD_TRIMMED_SURFACE(base, &one, &nseg, &nruns, runs.data(), segs.data(), &box[0], &box[1], &box[2], &box[3],
                              &origin, &noTransform, nullptr, orient, second);
  };
  auto place = [&] {
    if (blob[3] == 0) return;
    float fm[12], sm[12];
    std::memcpy(fm, blob + 6, sizeof fm);
    std::memcpy(sm, second + 6, sizeof sm);
    XFORM_COMPOSE(fm, sm, sm);
    std::memcpy(second + 6, sm, sizeof sm);
    second[3] = 1;
  };
  bool built = false;
  *status = 0;
  const int L = SGM_DBQ_TS_NLPS(blob);
  // A face with holes gets a trimmed face inside the cut, which can take them.
  if (nruns == 4 && L == 1) {
    const int four = 4;
    int bs = 1;
    SGM_BUILD_SURFACE_BLOB(&four, base, runs.data(), segs.data(), &origin, &noTransform, nullptr, second, &bs);
    built = bs == 0;
    if (!built) *status = bs;
  }
  if (!built) buildTrimmed();
  if (L > 1) {
    if (!tspHandHolesIn(blob, out, second)) {
      *status = 1;
      return;
    }
    second = out + out[1];
  }
  place();
  if (store && store->write(out, 0) != 0) {
    *status = 1;
    return;
  }
  if (!store) return;
  if (built && store->write(second, 1) == 0) return;
  if (built) {
    // A four-sided face the surface writer refuses is written as a trimmed one.
    buildTrimmed();
    place();
  }
  if (store->write(second, 1) != 0) *status = 1;
}

namespace {

void tspHoles(int32_t* blob, const int32_t* curve, int32_t* out, int* status, const sgmix::FaceStore* store) {
  const int L = SGM_DBQ_TS_NLPS(blob);
  const int C = std::max(TRIM_LOOP_MAX_EDGES(blob), 4);
  const TspTables old = tspRead(blob, C);
  const int h = blob[5];
  int32_t* base = blob + h + blob[h] - 2;
  const std::vector<int32_t> baseAsGiven(base, base + base[1]);
  const bool closed[2] = {base[22] != 0, base[23] != 0};
  // A cut the base's split cannot take on a closed base (one across its
  // seam) becomes a loop of the face, the holes inside it going to the face
  // inside it; the base comes back as it was given.
  auto asCurveLoop = [&] {
    std::copy(baseAsGiven.begin(), baseAsGiven.end(), base);
    TsCurveLoopAndInside(blob, curve, out, status, store);
  };
  if (blob[3] != 0) {
    float fm[12], bm[12];
    std::memcpy(fm, blob + 6, sizeof fm);
    std::memcpy(bm, base + 6, sizeof bm);
    XFORM_COMPOSE(fm, bm, bm);
    std::memcpy(base + 6, bm, sizeof bm);
    base[3] = 1;
  }
  std::vector<int32_t> split(SplitSurfaceOutWords(base));
  const float tol = static_cast<float>(sgmix::geometryTolerance());
  int st = 1;
  SPLIT_SURFACE_BY_CURVE(base, curve, &tol, split.data(), &st);
  if (st != 0) {
    *status = st;
    if (closed[0] || closed[1]) asCurveLoop();
    return;
  }
  const int32_t* f1 = split.data();
  const int32_t* f2 = split.data() + split[1];
  if (f1[0] != 1002 || f2[0] != 1002) {
    *status = 1;
    return;
  }
  TspTables a = tspRead(f1, C), b = tspRead(f2, C);
  if (a.nloops < 1 || a.segs[0].size() != 48) {
    *status = 1;
    if (closed[0] || closed[1]) asCurveLoop();
    return;
  }
  const float f1Box[4] = {a.box[0], a.box[1], a.box[2], a.box[3]};
  // The old outer loop in place of the square. The face's loops lie in the
  // base's parameters, where its box lies, a whole period on in a closed
  // direction; the split's loops lie in the base's square. The cut, a hole
  // of the first face, goes into the old box.
  a.segs[0] = old.segs[0];
  a.members[0] = old.members[0];
  std::copy(old.box, old.box + 4, a.box);
  for (size_t k = 1; k < a.segs.size(); ++k)
    for (int dir = 0; dir < 2; ++dir) {
      if (!closed[dir] || a.segs[k].empty()) continue;
      float lo = 0, hi = 0;
      tspLoopRange(a.segs[k], dir, &lo, &hi);
      const float eps = 1e-4f, n = std::ceil(old.box[2 * dir] - lo - eps);
      if (hi + n > old.box[2 * dir + 1] + eps) {
        asCurveLoop();  // the cut crosses the face's own seam edges
        return;
      }
      tspShiftLoop(&a.segs[k], dir, n);
    }
  // Each hole goes to the face that holds its first point, taken a whole
  // period into the base's square and then into the first face's own
  // square through its box; a hole of the second face moves with it.
  for (int i = 2; i <= L; ++i) {
    std::vector<float> hs = old.segs[i - 1];
    if (hs.empty()) continue;
    float p[2] = {hs[0], hs[4]}, n[2] = {0.0f, 0.0f};
    for (int dir = 0; dir < 2; ++dir)
      if (closed[dir]) n[dir] = -std::floor(p[dir]), p[dir] += n[dir];
    float u = (p[0] - f1Box[0]) / (f1Box[1] - f1Box[0]), v = (p[1] - f1Box[2]) / (f1Box[3] - f1Box[2]);
    if (f1[4] != 0) std::swap(u, v);
    int code = -20;
    IN_OUT_ON(f1, &u, &v, &code);
    const bool inFirst = code >= -10;
    if (!inFirst)
      for (int dir = 0; dir < 2; ++dir)
        if (n[dir] != 0.0f) tspShiftLoop(&hs, dir, n[dir]);
    TspTables& to = inFirst ? a : b;
    to.segs.push_back(hs);
    to.members.push_back(old.members[i - 1]);
  }
  const int32_t* b1 = f1 + f1[5] + f1[f1[5]] - 2;
  const int32_t* b2 = f2 + f2[5] + f2[f2[5]] - 2;
  const std::vector<int32_t> base1(b1, b1 + b1[1]), base2(b2, b2 + b2[1]);
  tspBuild(base1.data(), a, out);
  tspBuild(base2.data(), b, out + out[1]);
  *status = 0;
  if (store && (store->write(out, 0) != 0 || store->write(out + out[1], 1) != 0)) *status = 1;
}

}  // namespace

int SplitTrimmedSurfaceOutWords(const int32_t* blob) {
  return 3 * blob[1] + 2 * (12 * TS_PROJECT_MAX_SEGMENTS * 4 + 1000);
}

namespace {

void tspSplit(int32_t* blob, const int32_t* curve, int32_t* out, int* status, const sgmix::FaceStore* store) {
  *status = 1;
  if (blob[0] != 1002) return;
  const int L = SGM_DBQ_TS_NLPS(blob);
  if (L < 1) return;
  if (L == 1)
    TsCurveLoopAndInside(blob, curve, out, status, store);
  else
    tspHoles(blob, curve, out, status, store);
}

}  // namespace

void SPLIT_TRIMMED_SURFACE_BY_CURVE(int32_t* blob, const int32_t* curve, int32_t* out, int* status) {
  tspSplit(blob, curve, out, status, nullptr);
}

void SPLIT_TRIMMED_SURFACE_BY_CURVE_DB(int* ids, int32_t* blob, const int32_t* curve, int* record, int* count,
                                       int32_t* out, int* status) {
  *count = 0;
  const sgmix::FaceStore store{ids, record, count, static_cast<float>(sgmix::geometryTolerance())};
  tspSplit(blob, curve, out, status, &store);
}
