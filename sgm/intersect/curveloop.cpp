#include "sgm/intersect/curveloop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "geom/build/trimsurface.h"
#include "geom/eval/numerics/trimloops.h"
#include "geom/eval/numerics/trimseam.h"
#include "geom/eval/sgmcubicseg.h"
#include "geom/math/uvboxchain.h"
#include "geom/math/uvchain.h"
#include "sgm/intersect/looptables.h"
#include "sgm/sgmsurface.h"
#include "sgm/toolkit/sgmcurveproject.h"

namespace {

constexpr int TS_MEMBER_CAP = 200;

float clEndValue(const float* seg, int coord) { return seg[4 * coord + 1]; }
float clStartValue(const float* seg, int coord) { return seg[4 * coord]; }

// Cuts the k new segments (from segs + 12 first) into runs and records
// them; false when the seam cut reports too many runs.
bool clRecordRuns(int closedU, int closedV, int kind, int first, int k, float* segs, int* nruns, int* runLengths) {
  std::vector<int> lengths;
  int split = 0;
  if ((closedU || closedV) && k > 1) {
    std::vector<int> runs(TS_CHAIN_MAX_RUNS + 1);
    int n = 0;
    TRIM_CHAIN_SPLIT_AT_SEAMS(&closedU, &closedV, &k, segs + 12 * first, &n, runs.data(), &split);
    if (split && n == 0) return false;
    if (split) lengths.assign(runs.begin(), runs.begin() + n);
  }
  if (!split && kind >= 1 && k > 1) {
    int a = 0, b = 0, s = 0;
    TRIM_CHAIN_SPLIT_AT_JUMP(&k, segs + 12 * first, &a, &b, &s);
    if (s) lengths = {a, b};
  }
  if (lengths.empty()) lengths = {k};
  int at = first;
  for (int len : lengths) {
    runLengths[(*nruns)++] = len;
    float box[4];
    SEGMENT_TABLE_SCAN(&len, segs + 12 * at, box);
    at += len;
  }
  return true;
}

// Moves k records by n in direction dir: ends and boxes.
void clShift(float* segs, int k, int dir, float n) {
  if (n == 0.0f) return;
  for (int i = 0; i < k; ++i) {
    float* g = segs + 12 * i;
    g[4 * dir] += n, g[4 * dir + 1] += n, g[8 + 2 * dir] += n, g[9 + 2 * dir] += n;
  }
}

}  // namespace

void TRIM_CHAIN_SPLIT_AT_SEAMS(const int* closedU, const int* closedV, const int* count, const float* segments,
                               int* nruns, int* runLengths, int* split) {
  *split = 0;
  *nruns = 0;
  const int n = *count;
  if (n <= 0) return;
  std::vector<int> lengths;
  int start = 0;
  for (int j = 1; j < n; ++j) {
    const float* a = segments + 12 * (j - 1);
    const float* b = segments + 12 * j;
    bool cut = false;
    for (int c = 0; c < 2; ++c) {
      if ((c == 0 ? *closedU : *closedV) == 0) continue;
      const float ea = std::fabs(a[4 * c + 1] - a[4 * c]), eb = std::fabs(b[4 * c + 1] - b[4 * c]);
      if (std::fabs(clStartValue(b, c) - clEndValue(a, c)) > 0.5f * std::max(ea, eb)) cut = true;
    }
    if (cut) {
      lengths.push_back(j - start);
      start = j;
    }
  }
  lengths.push_back(n - start);
  *split = lengths.size() > 1 ? 1 : 0;
  if (static_cast<int>(lengths.size()) > TS_CHAIN_MAX_RUNS) return;
  *nruns = static_cast<int>(lengths.size());
  std::copy(lengths.begin(), lengths.end(), runLengths);
}

void TRIM_CHAIN_SPLIT_AT_JUMP(const int* count, const float* segments, int* first, int* second, int* split) {
  *first = *second = *split = 0;
  for (int i = 2; i <= *count; ++i) {
    const float* a = segments + 12 * (i - 2);
    const float* b = segments + 12 * (i - 1);
    if (std::hypot(b[0] - a[1], b[4] - a[5]) > 0.75f) {
      *first = i - 1;
      *second = *count - i + 1;
      *split = 1;
      return;
    }
  }
}

void TRIM_CHAIN_ALIGN_PIECE(const int* closedU, const int* closedV, const int* count, float* segments,
                            const float* previous) {
  const int c = *closedU ? 0 : (*closedV ? 1 : -1);
  const int n = *count;
  if (c < 0 || n <= 0) return;
  const float pEnd = previous[4 * c + 1];
  const float gap = pEnd - segments[4 * c];
  if (std::fabs(gap) <= 0.0001f) return;
  const float* last = segments + 12 * (n - 1);
  const float pu = previous[1], pv = previous[5];
  if (std::fabs(last[1] - pu) <= 0.0001f && std::fabs(last[5] - pv) <= 0.0001f) {
    // Reverse the chain: segments in reverse order, each run backwards.
    std::vector<float> r(segments, segments + 12 * n);
    for (int i = 0; i < n; ++i) {
      const float* s = &r[12 * (n - 1 - i)];
      float* d = segments + 12 * i;
      for (int k = 0; k < 2; ++k) {
        d[4 * k] = s[4 * k + 1];
        d[4 * k + 1] = s[4 * k];
        d[4 * k + 2] = -s[4 * k + 3];
        d[4 * k + 3] = -s[4 * k + 2];
      }
      std::copy(s + 8, s + 12, d + 8);
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    float* s = segments + 12 * i;
    s[4 * c] += gap;
    s[4 * c + 1] += gap;
    s[8 + 2 * c] += gap;
    s[8 + 2 * c + 1] += gap;
  }
}

void TS_CURVE_INSIDE_CHECK(const int* nloopsPlusOne, const int32_t* blob, const float* segs, const int* nseg,
                           int* status) {
  *status = 0;
  const bool closedU = blob[22] == 1, closedV = blob[23] == 1;
  for (int c = 0; c < 2; ++c) {
    if (!(c == 0 ? closedU : closedV)) continue;
    int touching = 0;
    for (int s = 0; s < *nseg; ++s) {
      const float a = segs[12 * s + 4 * c], b = segs[12 * s + 4 * c + 1];
      if (a <= 0.0001f || std::fabs(a - 1) <= 0.0001f || b <= 0.0001f || std::fabs(b - 1) <= 0.0001f) ++touching;
    }
    if (touching / 2 * 2 == 2) {
      *status = 1;
      return;
    }
  }
  const int h = blob[5];
  float box[4];
  std::memcpy(box, blob + h + 1, sizeof box);
  const float du = box[1] - box[0], dv = box[3] - box[2];
  const bool looseTest = *nloopsPlusOne == 1 || blob[22] != 0 || blob[23] != 0;
  const int two = 2, order = 0;
  for (int s = 0; s < *nseg; ++s) {
    for (int k = 0; k <= 50; ++k) {
      const float t = k / 50.0f;
      float p[6] = {};
      HERMITE_SEGMENT_EVAL(&two, segs + 12 * s, &t, &order, p);
      float a = (p[0] - box[0]) / du, b = (p[1] - box[2]) / dv;
      if (blob[4] != 0) std::swap(a, b);
      int code = 0;
      IN_OUT_ON(blob, &a, &b, &code);
      if (looseTest ? code < -10 : code != 0) {
        *status = 1;
        return;
      }
    }
  }
}

int TsAddCurveLoopWords(const int32_t* blob, int nseg, int nruns) {
  // Loops reworked across a seam gain up to two records and a loop per run.
  return blob[1] + 12 * nseg + 2 * nruns + 64 + 40 * (nruns + 1);
}

void TS_ADD_CURVE_LOOP(const int32_t* blob, const int32_t* curve, const int* kind, const int* flags, int32_t* out,
                       int* nruns, int* nseg, int* runLengths, float* segs, int* status) {
  *nruns = 0;
  *nseg = 0;
  if (blob[0] != 1002) {
    *status = TS_LOOP_BAD_INPUT;
    return;
  }
  *status = TS_LOOP_OK;
  const int h = blob[5];
  const int L = blob[h - 1];
  if (L < 1 || L > blob[1]) {
    *status = TS_LOOP_BAD_INPUT;
    return;
  }
  std::vector<int> loopSeg(L + 1), loopMem(L + 1), matrix(TS_MEMBER_CAP * (L + 1));
  std::vector<float> tableSegs(blob[1] + 12 * TS_PROJECT_MAX_SEGMENTS);
  float umin, umax, vmin, vmax, placement[12];
  int word2 = 0, hasTransform = 0, baseIndex = 0, nl = L;
  TS_LOOP_TABLES_READ_200(blob, &nl, loopSeg.data(), loopMem.data(), matrix.data(), tableSegs.data(), &umin, &umax,
                          &vmin, &vmax, &word2, &hasTransform, placement, &baseIndex);
  const int32_t* baseIn = blob + baseIndex - 1;
  std::vector<int32_t> base(baseIn, baseIn + baseIn[1]);
  const int closedU = base[22] != 0 ? 1 : 0, closedV = base[23] != 0 ? 1 : 0;
  const int poleDir = *kind;
  int poleFlags[2] = {flags[0], flags[1]};
  std::vector<float> work(1);

  auto project = [&](int32_t* c, int first) {
    int k = 0;
    CURVE_PROJECT_ONTO_SURFACE(c, base.data(), &closedU, &closedV, &poleDir, poleFlags, work.data(), &k,
                               segs + 12 * first);
    return k;
  };
  if (curve[0] != 105) {
    std::vector<int32_t> c(curve, curve + curve[1]);
    const int k = project(c.data(), 0);
    if (!clRecordRuns(closedU, closedV, *kind, 0, k, segs, nruns, runLengths)) {
      *status = TS_LOOP_BAD_INPUT;
      return;
    }
    *nseg = k;
  } else {
    const int pieces = COMPOSITE_CURVE_MEMBER_COUNT(curve);
    std::vector<int32_t> piece(curve[1]);
    for (int i = 1; i <= pieces; ++i) {
      int st = 1;
      COMPOSITE_CURVE_MEMBER(curve, &i, piece.data(), &st);
      if (st == 1) {
        *status = TS_LOOP_BAD_INPUT;
        return;
      }
      if (st == -1) continue;
      const int k = project(piece.data(), *nseg);
      if (k <= 0) continue;
      if ((closedU || closedV) && *kind == 0 && *nseg > 0)
        TRIM_CHAIN_ALIGN_PIECE(&closedU, &closedV, &k, segs + 12 * *nseg, segs + 12 * (*nseg - 1));
      if (!clRecordRuns(closedU, closedV, *kind, *nseg, k, segs, nruns, runLengths)) {
        *status = TS_LOOP_BAD_INPUT;
        return;
      }
      *nseg += k;
    }
    float box[4];
    SEGMENT_TABLE_SCAN(nseg, segs, box);
  }
  if (*nseg == 0 && *nruns == 0) runLengths[(*nruns)++] = 0;
  // A face whose box lies off the base's square in a closed direction keeps
  // its loops where the box lies, a whole period on: the projected loop,
  // made continuous, goes there too; one that does not fit in the box
  // crosses the face's own seam edges.
  const float faceBox[4] = {umin, umax, vmin, vmax};
  for (int dir = 0; dir < 2 && *nseg > 0; ++dir) {
    const float eps = 1e-4f, lo = faceBox[2 * dir], hi = faceBox[2 * dir + 1];
    if (!(dir == 0 ? closedU : closedV) || (lo >= -eps && hi <= 1.0f + eps)) continue;
    for (int i = 1; i < *nseg; ++i) {
      const float jump = std::round(segs[12 * i + 4 * dir] - segs[12 * (i - 1) + 4 * dir + 1]);
      if (jump != 0.0f) clShift(segs + 12 * i, *nseg - i, dir, -jump);
    }
    float a = 1e30f, b = -1e30f;
    for (int i = 0; i < *nseg; ++i) {
      const float* g = segs + 12 * i;
      a = std::min({a, g[8 + 2 * dir], g[4 * dir], g[4 * dir + 1]});
      b = std::max({b, g[9 + 2 * dir], g[4 * dir], g[4 * dir + 1]});
    }
    const float n = std::ceil(lo - a - eps);
    if (b + n > hi + eps) {
      *status = TS_LOOP_OUTSIDE;
      return;
    }
    clShift(segs, *nseg, dir, n);
  }

  const int lp1 = L + 1;
  TS_CURVE_INSIDE_CHECK(&lp1, blob, segs, nseg, status);
  if (*status != 0) {
    *status = TS_LOOP_OUTSIDE;
    return;
  }
  const bool closedBase = closedU || closedV;
  // Open base: the projected loop normalised on its own.
  if (!closedBase && *nseg > 0) {
    const int one = 1;
    std::vector<float> ends(4 * std::max(*nruns, 1)), w(UvBoxChainWorkWords(*nseg, *nruns) + 16);
    int st = 0;
    BOX_OF_SEGMENTS(&one, &one, nseg, nruns, runLengths, &closedU, &closedV, segs, ends.data(), w.data(), &st);
    if (st != 0) {
      *status = TS_LOOP_NORMALISE_FAILED;
      return;
    }
  }
  // The projected loop becomes loop L + 1.
  loopSeg[L] = *nseg;
  loopMem[L] = *nruns;
  std::vector<int> scratch(TS_MEMBER_CAP * (L + 1));
  const int mode = 1;
  if (TS_MEMBER_COUNTS_APPEND(&nl, matrix.data(), nruns, runLengths, loopMem.data(), scratch.data(), &mode) != 0) {
    *status = TS_LOOP_APPEND_FAILED;
    return;
  }
  const int total = std::accumulate(loopSeg.begin(), loopSeg.begin() + L, 0);
  std::copy(segs, segs + 12 * *nseg, tableSegs.begin() + 12 * total);
  if (closedBase) {
    // Loops that jump across the seam are reworked into loops inside the
    // square; then the new loop, or every loop when their number changed,
    // is normalised.
    const int roomLoops = 4 * (nl + 1), roomMembers = TS_MEMBER_CAP;
    const int records = total + *nseg, roomSegs = 2 * records + 4 * roomLoops;
    loopSeg.resize(roomLoops, 0);
    loopMem.resize(roomLoops, 0);
    matrix.resize(roomLoops * roomMembers, 0);
    tableSegs.resize(12 * roomSegs, 0.0f);
    float box[4] = {umin, umax, vmin, vmax};
    int repaired = nl, st = 1;
    TRIM_LOOPS_SEAM_REPAIR(&nl, &repaired, &roomLoops, &roomMembers, &roomSegs, loopMem.data(), matrix.data(),
                           loopSeg.data(), &closedU, &closedV, box, tableSegs.data(), &st);
    if (st != 0) {
      *status = TS_LOOP_SEAM_FAILED;
      return;
    }
    const bool changed = repaired != nl;
    nl = repaired;
    int at = 0;
    for (int k = 0; k < nl; ++k) {
      const int n = loopSeg[k];
      if ((changed || k == nl - 1) && n > 0) {
        int p = loopMem[k];
        const int row = k + 1;
        std::vector<float> ends(4 * std::max(p, 1)), w(UvBoxChainWorkWords(n, p) + 16);
        BOX_OF_SEGMENTS(&nl, &row, &n, &p, matrix.data(), &closedU, &closedV, tableSegs.data() + 12 * at, ends.data(),
                        w.data(), &st);
        if (st != 0) {
          *status = TS_LOOP_NORMALISE_FAILED;
          return;
        }
      }
      at += n;
    }
    if (changed) umin = box[0], umax = box[1], vmin = box[2], vmax = box[3];
  }
  std::vector<int> orient(nl, 0);
  SGM_BUILD_TRIMMED_SURFACE(base.data(), &nl, loopSeg.data(), loopMem.data(), matrix.data(), tableSegs.data(), &umin,
                            &umax, &vmin, &vmax, &word2, &hasTransform, placement, orient.data(), out);
}
