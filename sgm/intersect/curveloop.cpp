#include "sgm/intersect/curveloop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "geom/build/trimsurface.h"
#include "geom/eval/numerics/trimloops.h"
#include "geom/eval/numerics/trimseam.h"
#include "geom/eval/geocubicseg.h"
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

// Value and derivative at t of the Hermite cubic (a, b, da, db).
double clHermite(const float* c, double t, double* d) {
  const double t2 = t * t, t3 = t2 * t;
  *d = (6 * t2 - 6 * t) * c[0] + (3 * t2 - 4 * t + 1) * c[2] + (-6 * t2 + 6 * t) * c[1] + (3 * t2 - 2 * t) * c[3];
  return (2 * t3 - 3 * t2 + 1) * c[0] + (t3 - 2 * t2 + t) * c[2] + (-2 * t3 + 3 * t2) * c[1] + (t3 - t2) * c[3];
}

// The part of a record between t0 and t1, its box from the cubics' ends and
// turning points.
void clSubSegment(const float* g, double t0, double t1, float* out) {
  for (int c = 0; c < 2; ++c) {
    const float* h = g + 4 * c;
    double d0 = 0, d1 = 0;
    const double a = clHermite(h, t0, &d0), b = clHermite(h, t1, &d1);
    float* o = out + 4 * c;
    o[0] = static_cast<float>(a), o[1] = static_cast<float>(b);
    o[2] = static_cast<float>((t1 - t0) * d0), o[3] = static_cast<float>((t1 - t0) * d1);
    double lo = std::min(a, b), hi = std::max(a, b);
    // Turning points: roots of the derivative, a quadratic in t.
    const double A = 6 * h[0] + 3 * h[2] - 6 * h[1] + 3 * h[3], B = -6 * h[0] - 4 * h[2] + 6 * h[1] - 2 * h[3],
                 C = h[2];
    std::vector<double> roots;
    if (std::fabs(A) > 1e-12) {
      const double disc = B * B - 4 * A * C;
      if (disc >= 0) roots = {(-B - std::sqrt(disc)) / (2 * A), (-B + std::sqrt(disc)) / (2 * A)};
    } else if (std::fabs(B) > 1e-12) {
      roots = {-C / B};
    }
    for (double r : roots)
      if (r > t0 && r < t1) {
        double d = 0;
        const double x = clHermite(h, r, &d);
        lo = std::min(lo, x), hi = std::max(hi, x);
      }
    out[8 + 2 * c] = static_cast<float>(lo), out[9 + 2 * c] = static_cast<float>(hi);
  }
}

// Cuts a closed continuous loop of n records wherever it crosses the line
// dir = at, the parts beyond it moved back a period, so that the loop jumps
// across that line; the runs begin at the cuts.
void clCutAtLine(const float* segs, int n, int dir, float at, std::vector<float>* cut, std::vector<int>* runs) {
  cut->clear();
  runs->clear();
  int run = 0;
  for (int i = 0; i < n; ++i) {
    const float* g = segs + 12 * i;
    std::vector<double> ts = {0.0};
    constexpr int kSteps = 32;
    double d = 0, prev = clHermite(g + 4 * dir, 0.0, &d) - at;
    for (int k = 1; k <= kSteps; ++k) {
      const double t = static_cast<double>(k) / kSteps, f = clHermite(g + 4 * dir, t, &d) - at;
      if ((prev < 0) != (f < 0)) {
        double a = t - 1.0 / kSteps, b = t, fa = prev;
        for (int it = 0; it < 60; ++it) {
          const double m = 0.5 * (a + b), fm = clHermite(g + 4 * dir, m, &d) - at;
          if ((fa < 0) == (fm < 0))
            a = m, fa = fm;
          else
            b = m;
        }
        ts.push_back(0.5 * (a + b));
      }
      prev = f;
    }
    ts.push_back(1.0);
    for (size_t k = 0; k + 1 < ts.size(); ++k) {
      if (k > 0 && run > 0) runs->push_back(run), run = 0;
      float part[12];
      clSubSegment(g, ts[k], ts[k + 1], part);
      if (k > 0) part[4 * dir] = at;
      if (k + 2 < ts.size()) part[4 * dir + 1] = at;
      double dd = 0;
      if (clHermite(g + 4 * dir, 0.5 * (ts[k] + ts[k + 1]), &dd) > at) clShift(part, 1, dir, -1.0f);
      cut->insert(cut->end(), part, part + 12);
      ++run;
    }
  }
  if (run > 0) runs->push_back(run);
}

// The pieces of a loop cut at the face's seam edges, each closed along the
// line dir = 0 or 1 it starts and ends on, are taken into the first loop
// where one of its straight records runs along that line over the piece's
// ends: the record is cut there and the piece put between its parts, so
// that no two loops share a stretch of that line. Loops [first, n) are the
// pieces; tables as TRIM_LOOPS_SEAM_REPAIR leaves them, n updated.
void clMergeSeamPieces(int dir, int first, int roomMembers, int* n, int* loopMem, int* matrix, int* loopSeg,
                       float* segs) {
  const int nl = *n;
  std::vector<TrimSeamLoop> loops(nl);
  int at = 0;
  for (int k = 0; k < nl; ++k) {
    loops[k].segs.assign(segs + 12 * at, segs + 12 * (at + loopSeg[k]));
    for (int j = 0; j < loopMem[k]; ++j) loops[k].members.push_back(matrix[k + j * nl]);
    at += loopSeg[k];
  }
  constexpr float kOn = 1e-5f;
  std::vector<bool> merged(nl, false);
  for (int k = first; k < nl; ++k) {
    TrimSeamLoop& d = loops[k];
    if (d.members.size() < 2 || d.members.back() != 1 || d.segs.size() < 24) continue;
    const float* close = &d.segs[d.segs.size() - 12];
    const float a = close[4 * dir];
    const float w2 = close[4 * (1 - dir)], w1 = close[4 * (1 - dir) + 1];  // the piece runs from w1 to w2
    TrimSeamLoop& o = loops[0];
    int rec = -1;
    for (size_t r = 0; r + 12 <= o.segs.size() && rec < 0; r += 12) {
      const float* g = &o.segs[r];
      const float p = g[4 * (1 - dir)], q = g[4 * (1 - dir) + 1];
      if (std::fabs(g[4 * dir] - a) < kOn && std::fabs(g[4 * dir + 1] - a) < kOn && std::fabs(g[4 * dir + 2]) < kOn &&
          std::fabs(g[4 * dir + 3]) < kOn && std::min(w1, w2) > std::min(p, q) && std::max(w1, w2) < std::max(p, q))
        rec = static_cast<int>(r / 12);
    }
    if (rec < 0 || static_cast<int>(o.members.size()) + 2 > roomMembers) continue;
    const float* g = &o.segs[12 * rec];
    const float p = g[4 * (1 - dir)], q = g[4 * (1 - dir) + 1];
    // The piece oriented along the record.
    std::vector<float> piece(d.segs.begin(), d.segs.end() - 12);
    float s1 = w1, s2 = w2;
    if ((q - p) * (w2 - w1) < 0) {
      std::vector<float> rev;
      for (size_t r = piece.size(); r >= 12; r -= 12) {
        float x[12];
        std::copy(piece.begin() + static_cast<long>(r) - 12, piece.begin() + static_cast<long>(r), x);
        for (int c = 0; c < 2; ++c) {
          float* h = x + 4 * c;
          const float v0 = h[0], v1 = h[1], d0 = h[2], d1 = h[3];
          h[0] = v1, h[1] = v0, h[2] = -d1, h[3] = -d0;
        }
        rev.insert(rev.end(), x, x + 12);
      }
      piece.swap(rev);
      std::swap(s1, s2);
    }
    auto pointOf = [dir, a](float w, float* u, float* v) {
      *u = dir == 0 ? a : w;
      *v = dir == 0 ? w : a;
    };
    float pu, pv, au, av, bu, bv, qu, qv;
    pointOf(p, &pu, &pv), pointOf(s1, &au, &av), pointOf(s2, &bu, &bv), pointOf(q, &qu, &qv);
    std::vector<float> repl;
    TrimSegmentAppendLine(repl, pu, pv, au, av);
    repl.insert(repl.end(), piece.begin(), piece.end());
    TrimSegmentAppendLine(repl, bu, bv, qu, qv);
    // The record's member becomes three: up to the piece, the piece, after it.
    int member = 0, before = 0;
    for (int cum = 0; member < static_cast<int>(o.members.size()); ++member) {
      if (rec < cum + o.members[member]) {
        before = rec - cum;
        break;
      }
      cum += o.members[member];
    }
    if (member == static_cast<int>(o.members.size())) continue;
    const int after = o.members[member] - before - 1;
    o.segs.erase(o.segs.begin() + 12 * rec, o.segs.begin() + 12 * rec + 12);
    o.segs.insert(o.segs.begin() + 12 * rec, repl.begin(), repl.end());
    o.members[member] = before + 1;
    o.members.insert(o.members.begin() + member + 1, {static_cast<int>(piece.size() / 12), after + 1});
    merged[k] = true;
  }
  std::vector<TrimSeamLoop> kept;
  for (int k = 0; k < nl; ++k)
    if (!merged[k]) kept.push_back(std::move(loops[k]));
  const int m = static_cast<int>(kept.size());
  at = 0;
  for (int k = 0; k < m; ++k) {
    loopSeg[k] = static_cast<int>(kept[k].segs.size() / 12);
    loopMem[k] = static_cast<int>(kept[k].members.size());
    for (size_t j = 0; j < kept[k].members.size(); ++j) matrix[k + static_cast<int>(j) * m] = kept[k].members[j];
    std::copy(kept[k].segs.begin(), kept[k].segs.end(), segs + 12 * at);
    at += loopSeg[k];
  }
  *n = m;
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
  std::vector<float> cutSegs;
  std::vector<int> cutRuns;
  int cutDir = -1;
  float cutAt = 0.0f;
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
    clShift(segs, *nseg, dir, n);
    if (b + n <= hi + eps) continue;
    // A loop across the face's own seam edges, where the face spans a whole
    // period: cut there, it jumps across them as a loop across the base's
    // seam does across the square's sides.
    if (std::fabs(hi - lo - 1.0f) > eps || cutDir >= 0) {
      *status = TS_LOOP_OUTSIDE;
      return;
    }
    cutDir = dir, cutAt = lo;
  }
  if (cutDir >= 0) clCutAtLine(segs, *nseg, cutDir, cutAt + 1.0f, &cutSegs, &cutRuns);
  // The loop as the face's tables take it: the projected one, or the one
  // cut at the face's seam edges.
  float* loopSegs = segs;
  int loopN = *nseg, loopRuns = *nruns;
  int* loopRunLengths = runLengths;
  if (cutDir >= 0) {
    loopSegs = cutSegs.data();
    loopN = static_cast<int>(cutSegs.size() / 12);
    loopRuns = static_cast<int>(cutRuns.size());
    loopRunLengths = cutRuns.data();
    if (loopRuns > TS_MEMBER_CAP) {
      *status = TS_LOOP_OUTSIDE;
      return;
    }
  }

  const int lp1 = L + 1;
  TS_CURVE_INSIDE_CHECK(&lp1, blob, loopSegs, &loopN, status);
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
  loopSeg[L] = loopN;
  loopMem[L] = loopRuns;
  std::vector<int> scratch(TS_MEMBER_CAP * (L + 1));
  const int mode = 1;
  if (TS_MEMBER_COUNTS_APPEND(&nl, matrix.data(), &loopRuns, loopRunLengths, loopMem.data(), scratch.data(), &mode) !=
      0) {
    *status = TS_LOOP_APPEND_FAILED;
    return;
  }
  const int total = std::accumulate(loopSeg.begin(), loopSeg.begin() + L, 0);
  if (tableSegs.size() < static_cast<size_t>(12 * (total + loopN))) tableSegs.resize(12 * (total + loopN));
  std::copy(loopSegs, loopSegs + 12 * loopN, tableSegs.begin() + 12 * total);
  if (closedBase) {
    // Loops that jump across the seam are reworked into loops inside the
    // square; then the new loop, or every loop when their number changed,
    // is normalised. A loop cut at the face's seam edges is reworked with
    // the tables moved so that those edges lie on the square's sides.
    const int roomLoops = 4 * (nl + 1), roomMembers = TS_MEMBER_CAP;
    const int records = total + loopN, roomSegs = 2 * records + 4 * roomLoops;
    loopSeg.resize(roomLoops, 0);
    loopMem.resize(roomLoops, 0);
    matrix.resize(roomLoops * roomMembers, 0);
    tableSegs.resize(12 * roomSegs, 0.0f);
    float box[4] = {umin, umax, vmin, vmax};
    // The face's own holes, which have no jump, come back after the outer
    // loop and as they were.
    const int outer = loopSeg[0];
    const std::vector<float> own(tableSegs.begin() + 12 * outer, tableSegs.begin() + 12 * total);
    if (cutDir >= 0) {
      clShift(tableSegs.data(), records, cutDir, -cutAt);
      box[2 * cutDir] -= cutAt, box[2 * cutDir + 1] -= cutAt;
    }
    int repaired = nl, st = 1;
    TRIM_LOOPS_SEAM_REPAIR(&nl, &repaired, &roomLoops, &roomMembers, &roomSegs, loopMem.data(), matrix.data(),
                           loopSeg.data(), &closedU, &closedV, box, tableSegs.data(), &st);
    if (st != 0) {
      *status = TS_LOOP_SEAM_FAILED;
      return;
    }
    if (cutDir >= 0) {
      clMergeSeamPieces(cutDir, L, roomMembers, &repaired, loopMem.data(), matrix.data(), loopSeg.data(),
                        tableSegs.data());
      clShift(tableSegs.data(), std::accumulate(loopSeg.begin(), loopSeg.begin() + repaired, 0), cutDir, cutAt);
      box[2 * cutDir] += cutAt, box[2 * cutDir + 1] += cutAt;
      std::copy(own.begin(), own.end(), tableSegs.begin() + 12 * loopSeg[0]);
    }
    const bool changed = repaired != nl || cutDir >= 0;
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
