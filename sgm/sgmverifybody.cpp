// Verification of a B-rep body.
#include "sgm/sgmverifybody.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geomtopo.h"
#include "db/util/dbgeom.h"
#include "db/pref/dbpref.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "sgm/sgmbodyparts.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmfacebody.h"
#include "sgm/sgmincongruent.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmmeasure.h"
#include "sgm/sgmmodify.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmsurfedge.h"
#include "sgm/sgmtrimedge.h"
#include "sgm/sgmwrite.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"

namespace {

constexpr int kVerifyApplication = 38000000;
constexpr int kGeometryTolerancePref = 303;

// The arrays of the body: the caller's where given, else owned here.
struct VbArrays {
  // SgmBRepBodyValues receives raw pointers into these vectors, so they must outlive its use and
  // must not be resized once a pointer has been taken.
  std::vector<int> faceIds, edgeIds, offsets, edges, senses, loops, blobOffsets;
  std::vector<int32_t> blobs;
};

bool vbGiven(const SgmBRepBodyInput* in, int word) { return in && in->flags[word] != 0; }

// The flag words with their prerequisites applied.
void vbEffectiveFlags(const SgmBRepBodyInput* in, int out[15]) {
  for (int i = 0; i < 15; ++i) out[i] = vbGiven(in, i) ? 1 : 0;
  // Word 4 stands for the face count, without which the arrays laid out by face cannot be
  // interpreted.
  if (!out[4]) out[5] = out[8] = out[9] = out[10] = out[11] = out[12] = 0;
  if (!out[6]) out[7] = 0;
  if (!out[8]) out[9] = out[10] = out[11] = 0;
  // Words 8 to 11 stand or fall together, as do 12 and 13, because vbGather refills each group as
  // a whole. If 8, 9 and 10 are given without 11, all four are cleared and the edge uses are read
  // from the database.
  if (!out[9] || !out[10] || !out[11]) out[8] = out[9] = out[10] = out[11] = 0;
  if (!out[12]) out[13] = 0;
  if (!out[13]) out[12] = 0;
}

float vbTolerance(float caller) {
  int i = 0, l = 0;
  float r = 0;
  char s[256] = {};
  // The stored preference wins over the caller's value, which serves only when the preference
  // cannot be read; 0.005 replaces a caller's value that is not positive.
  if (DbFGetPref(kGeometryTolerancePref, DB_PREF_REAL, &i, &l, &r, s) == 0) return r;
  return caller > 0 ? caller : 0.005f;
}

int vbCurveLength(int curveId, bool geometry, float* length) {
  if (!geometry) return SgmGetCurveLength(curveId, length);
  const int32_t* stored = nullptr;
  if (int st = DbGetCurveBlob(curveId, &stored)) return st;
  // The length is computed from a copy, since word 20 is overwritten with -1 and the blob held by
  // the database must stay as it is. Word 1 is the blob's length in words.
  std::vector<int32_t> copy(stored, stored + stored[1]);
  float w20;
  std::memcpy(&w20, copy.data() + 20, 4);
  const float unknown = -1.0f;
  std::memcpy(copy.data() + 20, &unknown, 4);
  (void)w20;
  return SgmCalcCurveLength(copy.data(), length) != 0 ? SGM_STS_CURVE_EVAL : 0;
}

// The k-th (1-based over all loops) edge of a face as a curve.
bool vbFaceEdgeCurve(const int32_t* blob, int k, std::vector<int32_t>* curve) {
  if (SgmBlobIsTrimmed(blob)) {
    const int loops = sgmdbqtsnlps(blob);
    for (int loop = 1; loop <= loops; ++loop) {
      const int n = sgmdbqedlp(blob, loop);
      // k counts over all loops, so each loop passed takes its edges off. With loops of 4 and 3
      // edges, k = 6 becomes edge 2 of loop 2.
      if (k <= n) {
        int32_t* c = nullptr;
        if (SgmTrimEdgeCurve(blob, loop, k, &c) != 0 || !c) return false;
        // The curve is copied so that the block from SgmTrimEdgeCurve can be freed here, leaving
        // the caller nothing to release.
        curve->assign(c, c + c[1]);
        MEM_FREE(SGM_TRIM_APP, c);
        return true;
      }
      k -= n;
    }
    return false;
  }
  if (k < 1 || k > 4) return false;
  // The buffer is cleared first, so a first word that is still 0 after the call means that no
  // curve was built.
  curve->assign(static_cast<size_t>(std::max(SgmForm110Words(blob[1]), 64)), 0);
  SgmDbBuildSurfaceEdgeCurve(k - 1, 0.0f, 1, blob, curve->data());
  return (*curve)[0] != 0;
}

// Checks edges and orientation over one flat list of edge uses, where the uses of face f run from
// faceEdgeOffsets[f] up to but not including faceEdgeOffsets[f + 1]. t_ is the tolerance from
// vbTolerance and c_ the caller's: face curves are compared with the database edge at t_ and with
// each other at c_.
class VbBody {
 public:
  VbBody(SgmBRepBodyValues* v, float t, float c, int checkGeometry)
      : v_(v), t_(t), c_(c), geometry_(checkGeometry != 0) {}

  int faceOf(int use) const {
    const int* off = v_->faceEdgeOffsets;
    // The first offset above use lies one past its face. With offsets 0, 4, 4, 8, use 4 finds
    // index 3 and so face 2, passing over the empty face 1.
    return static_cast<int>(std::upper_bound(off, off + v_->faceCount + 1, use) - off) - 1;
  }
  const int32_t* blobOf(int face) const { return v_->blobs + v_->blobOffsets[face]; }

  // The marks are kept outside this object by the SgmIncongruentGeom functions. edgeCheck resets
  // them at its start and draws its verdict from their pending total.
  void markEdge(int edge) {
    (void)SgmIncongruentGeomAddMarker(2, edge);
    for (int u = 0; u < v_->faceEdgeOffsets[v_->faceCount]; ++u)
      if (v_->faceEdgeIds[u] == edge) (void)SgmIncongruentGeomAddHighlight(3, v_->faceIds[faceOf(u)]);
  }

  // The curve of use u as its face bounds it.
  bool useCurve(int u, std::vector<int32_t>* curve) const {
    const int f = faceOf(u);
    return vbFaceEdgeCurve(blobOf(f), u - v_->faceEdgeOffsets[f] + 1, curve);
  }

  // Requires every edge of significant length to have exactly two uses. The first pass goes
  // through the edge ids and settles uses by id; the second, run only with geometry checking,
  // pairs what is left by comparing curves. matched marks the uses already settled, and statuses
  // other than incongruence end the check at once.
  int edgeCheck() {
    SgmIncongruentGeomReset();
    const int uses = v_->faceEdgeOffsets[v_->faceCount];
    std::vector<char> matched(static_cast<size_t>(uses), 0);
    bool firstPass = false;
    if (v_->edgeIds && v_->edgeCount > 0) {
      firstPass = true;
      for (int i = 0; i < v_->edgeCount; ++i) {
        const int e = v_->edgeIds[i];
        std::vector<int> found;
        for (int u = 0; u < uses; ++u)
          if (v_->faceEdgeIds[u] == e && !matched[static_cast<size_t>(u)]) found.push_back(u);
        if (found.size() == 2) {
          matched[static_cast<size_t>(found[0])] = matched[static_cast<size_t>(found[1])] = 1;
          // Without geometry checking, two uses of the same id are enough.
          if (!geometry_) continue;
          float length = 0;
          if (int st = vbCurveLength(e, true, &length)) return st;
          // Edges this short are accepted without comparing their curves; the limit is 0.0001, or
          // c_ if that is smaller.
          if (length <= std::min(c_, 0.0001f)) continue;
          const int32_t* edge = nullptr;
          if (int st = DbGetCurveBlob(e, &edge)) return st;
          std::vector<int32_t> a, b;
          if (!useCurve(found[0], &a) || !useCurve(found[1], &b)) return SGM_STS_CURVE_EVAL;
          const int ae = SgmVerifyEdgesCoincide(t_, a.data(), edge);
          const int be = SgmVerifyEdgesCoincide(t_, b.data(), edge);
          if (ae != 0 && ae != SGM_STS_VERIFY_INCONGRUENT) return ae;
          if (be != 0 && be != SGM_STS_VERIFY_INCONGRUENT) return be;
          if (ae || be) {
            // One of the face curves strays from the database edge, so both uses are released and
            // the second pass compares them with each other instead.
            matched[static_cast<size_t>(found[0])] = matched[static_cast<size_t>(found[1])] = 0;
            continue;
          }
          // Agreeing with the edge does not make the two curves agree with each other. With both
          // tolerances at 0.005, curves lying 0.004 to either side of the edge pass the first
          // tests yet are 0.008 apart.
          const int ab = SgmVerifyEdgesCoincide(c_, a.data(), b.data());
          if (ab != 0 && ab != SGM_STS_VERIFY_INCONGRUENT) return ab;
          if (ab) {
            markEdge(e);
            (void)SgmIncongruentGeomAddMarker(2, e);
            (void)SgmIncongruentGeomAddHighlight(3, v_->faceIds[faceOf(found[0])]);
          }
        } else {
          int total = 0;
          for (int u = 0; u < uses; ++u) total += v_->faceEdgeIds[u] == e;
          if (total == 2) continue;  // both uses taken by a repeated edge id
          float length = 0;
          if (int st = vbCurveLength(e, geometry_, &length)) return st;
          // An edge with the wrong number of uses is excused when it is no longer than the smaller
          // tolerance.
          if (length > std::min(t_, c_)) markEdge(e);
          // The uses are settled here so that the second pass does not judge them again.
          for (int u : found) matched[static_cast<size_t>(u)] = 1;
        }
      }
    }
    const bool pending = std::find(matched.begin(), matched.end(), 0) != matched.end();
    if (geometry_ && (!firstPass || pending)) {
      for (int u = 0; u < uses; ++u) {
        if (matched[static_cast<size_t>(u)]) continue;
        std::vector<int32_t> a;
        if (!useCurve(u, &a)) return SGM_STS_CURVE_EVAL;
        float length = 0;
        if (SgmCalcCurveLength(a.data(), &length) != 0) return SGM_STS_CURVE_EVAL;
        if (length <= std::min(c_, 0.0001f)) continue;
        int count = 1;
        matched[static_cast<size_t>(u)] = 1;
        for (int w = u + 1; w < uses; ++w) {
          // Only uses carrying the same edge id are candidates, even when their curves coincide
          // with another edge's.
          if (matched[static_cast<size_t>(w)] || v_->faceEdgeIds[w] != v_->faceEdgeIds[u]) continue;
          std::vector<int32_t> b;
          if (!useCurve(w, &b)) return SGM_STS_CURVE_EVAL;
          const int st = SgmVerifyEdgesCoincide(c_, a.data(), b.data());
          if (st != 0 && st != SGM_STS_VERIFY_INCONGRUENT) return st;
          // A use that does not coincide stays unmatched and gets its own turn as u, where it
          // starts a new count.
          if (st == 0) {
            matched[static_cast<size_t>(w)] = 1;
            ++count;
          } else {
            (void)SgmIncongruentGeomAddMarker(2, v_->faceEdgeIds[u]);
            (void)SgmIncongruentGeomAddHighlight(3, v_->faceIds[faceOf(w)]);
          }
        }
        // A count of 1 is an open edge, and 3 or more means that too many faces meet there.
        if (count != 2) markEdge(v_->faceEdgeIds[u]);
      }
    }
    int total = 0;
    const int enabled = SgmIncongruentGeomPending(&total);
    // On failure the marks are left in place; the cleanup runs only when nothing is pending.
    if (enabled && total > 0) return SGM_STS_VERIFY_INCONGRUENT;
    if (enabled) SgmIncongruentGeomCleanup();
    return 0;
  }

  // Reads a face's edge uses again after it was flipped.
  int reread(int f) {
    // A flip reorders a face's uses without changing their number, so its slice is overwritten in
    // place. If the caller supplied the arrays, it is the caller's data that changes.
    const int begin = v_->faceEdgeOffsets[f], n = v_->faceEdgeOffsets[f + 1] - begin;
    std::vector<int> loops(static_cast<size_t>(n)), edges(static_cast<size_t>(n)), senses(static_cast<size_t>(n));
    if (int st = SgmDbGetGFaceEdgeIds(v_->faceIds[f], 0, n, loops.data(), edges.data(), senses.data())) return st;
    std::copy(edges.begin(), edges.end(), v_->faceEdgeIds + begin);
    std::copy(senses.begin(), senses.end(), v_->faceEdgeSenses + begin);
    std::copy(loops.begin(), loops.end(), v_->faceEdgeLoops + begin);
    quadOrder(f);
    return 0;
  }

  bool isQuad(int f) const {
    return !SgmBlobIsTrimmed(blobOf(f)) && v_->faceEdgeOffsets[f + 1] - v_->faceEdgeOffsets[f] == 4;
  }
  void quadOrder(int f) {
    if (isQuad(f)) {
      const int b = v_->faceEdgeOffsets[f];
      SgmVerifyFlipQuadEdges(v_->faceEdgeIds + b, v_->faceEdgeSenses + b);
    }
  }

  // Spreads one orientation from face 0 across shared edges, flipping each newly reached face that
  // disagrees. It changes stored surfaces as it goes, and an error return does not undo the flips
  // already made.
  int orientationCheck(bool showProgress, float* volume) {
    const int n = v_->faceCount;
    // This must be applied exactly once to uses as the database gives them: a second application
    // restores the order of the ids but inverts every sense. reread starts from fresh database
    // values for the same reason.
    for (int f = 0; f < n; ++f) quadOrder(f);
    std::vector<char> oriented(static_cast<size_t>(n), 0);
    if (n > 0) oriented[0] = 1;
    int result = 0;
    // Passes repeat until none reaches a new face. Each pass but the last orients at least one, so
    // n faces take at most n passes.
    for (int pass = 1;; ++pass) {
      if (showProgress) {
        int ints[1] = {pass};
        (void)MsgToFormC(SGM_MSG_VERIFY_PASS, 1, 44000000, ints, nullptr, 0, nullptr);
      }
      bool changed = false;
      for (int f = 0; f < n; ++f) {
        if (!oriented[static_cast<size_t>(f)]) continue;
        for (int u = v_->faceEdgeOffsets[f]; u < v_->faceEdgeOffsets[f + 1]; ++u) {
          const int e = v_->faceEdgeIds[u];
          float length = 0;
          // Edges shorter than t_ do not carry orientation from face to face. An edge whose length
          // cannot be read is still used.
          if (SgmGetCurveLength(std::abs(e), &length) == 0 && length < t_) continue;
          for (int g = 0; g < n; ++g) {
            if (g == f) continue;
            for (int w = v_->faceEdgeOffsets[g]; w < v_->faceEdgeOffsets[g + 1]; ++w) {
              if (v_->faceEdgeIds[w] != e) continue;
              // Neighbours agree when they run along the shared edge in opposite directions, so
              // equal senses mean that one face must be turned.
              const bool disagree = (v_->faceEdgeSenses[w] != 0) == (v_->faceEdgeSenses[u] != 0);
              if (oriented[static_cast<size_t>(g)]) {
                if (disagree) {
                  // Both faces are already fixed, so flipping one would only move the conflict.
                  // The scan goes on in order to report further edges.
                  result = SGM_STS_VERIFY_UNORIENTED;
                  int ints[2] = {3, std::abs(e)};
                  (void)MsgToFormC(SGM_MSG_VERIFY_UNORIENTED, 4, kVerifyApplication, ints, nullptr, 0, nullptr);
                }
              } else {
                if (disagree) {
                  // Passing the body's own id keeps its stored face codes as they are, while other
                  // solids holding the face have theirs adjusted.
                  if (int st = SgmVerifyFlipFace(v_->faceIds[g], v_->id)) return st;
                  // The senses in memory are out of date after the flip, and later comparisons
                  // against g depend on them.
                  if (int st = reread(g)) return st;
                }
                oriented[static_cast<size_t>(g)] = 1;
                changed = true;
              }
              // Only the first use of the edge in g is considered.
              break;
            }
          }
        }
      }
      if (!changed) break;
    }
    // What remains was not reached from face 0 through edges long enough to count, as with a
    // separate shell.
    for (int f = 0; f < n; ++f)
      if (!oriented[static_cast<size_t>(f)]) {
        int ints[2] = {5, v_->faceIds[f]};
        (void)MsgToFormC(SGM_MSG_VERIFY_UNORIENTED, 2, kVerifyApplication, ints, nullptr, 0, nullptr);
        result = SGM_STS_VERIFY_UNORIENTED;
      }
    if (result) return result;
    // The test for a body turned inside out depends on the volume, so passing a null pointer skips
    // that test too.
    if (volume) {
      float vol = 0;
      int st = 0;
      VolSolWByIds(n, v_->faceIds, &vol, &st);
      // A volume that cannot be computed is not a verification error: the result is 0 and *volume
      // is left untouched.
      if (st != 0) {
        if (v_->label > 0) {
          int ints[1] = {v_->label};
          (void)MsgToFormC(SGM_STS_VERIFY_NO_VOLUME, 2, kVerifyApplication, ints, nullptr, 0, nullptr);
        }
        return 0;
      }
      // The faces agree with each other but point inwards, so all are flipped and the sign is
      // changed: -12 is reported as 12.
      if (vol < 0) {
        for (int f = 0; f < n; ++f) {
          if (int s = SgmVerifyFlipFace(v_->faceIds[f], v_->id)) return s;
          if (int s = reread(f)) return s;
        }
        vol = -vol;
      }
      *volume = vol;
    }
    return 0;
  }

 private:
  SgmBRepBodyValues* v_;
  float t_, c_;
  bool geometry_;
};

// Position of id among the n edge ids at ids, -1 when absent.
int vbPosition(const int* ids, int n, int id) {
  for (int k = 0; k < n; ++k)
    if (ids[k] == id) return k;
  return -1;
}

// The faces ordered as two caps and a ring of side faces (form 2010), or
// false (form 2002).
class VbParameterize {
 public:
  VbParameterize(SgmBRepBodyValues* v, float t) : v_(v), t_(t), used_(static_cast<size_t>(v->faceCount), 0) {}

  // Two trimmed faces are taken as the caps; with no trimmed face, five or six faces are tried as
  // a ring. Both searches follow the caps in opposite directions, so they need the consistent
  // orientation that orientationCheck leaves behind.
  bool run() {
    const int n = v_->faceCount;
    std::vector<int> trimmed;
    for (int f = 0; f < n; ++f)
      if (SgmBlobIsTrimmed(v_->blobs + v_->blobOffsets[f])) trimmed.push_back(f);
    if (trimmed.size() == 2) return trimmedCaps(trimmed[0], trimmed[1]);
    if (trimmed.empty() && (n == 5 || n == 6)) return quadRing();
    return false;
  }
  const std::vector<int>& order() const { return order_; }

 private:
  int count(int f) const { return v_->faceEdgeOffsets[f + 1] - v_->faceEdgeOffsets[f]; }
  const int* ids(int f) const { return v_->faceEdgeIds + v_->faceEdgeOffsets[f]; }
  // The first unused four-sided face holding the edge; -1 when none.
  int sideWith(int edge) const {
    for (int f = 0; f < v_->faceCount; ++f)
      if (!used_[static_cast<size_t>(f)] && vbPosition(ids(f), count(f), edge) >= 0) return f;
    return -1;
  }
  // The edge two positions round a four-sided face from edge; 0 when the
  // face has no such edge.
  int opposite(int f, int edge) const {
    const int p = vbPosition(ids(f), count(f), edge);
    if (p < 0 || p >= 4 || count(f) != 4) return 0;
    // With ids 11, 12, 13, 14, edge 14 is at position 3 and its opposite is at (3 + 2) % 4 = 1,
    // which is 12.
    return ids(f)[(p + 2) % 4];
  }
  bool allUsed() const { return std::find(used_.begin(), used_.end(), 0) == used_.end(); }

  bool trimmedCaps(int c1, int c2) {
    if (count(c1) != count(c2)) return false;
    const int* l1 = v_->faceEdgeLoops + v_->faceEdgeOffsets[c1];
    const int* l2 = v_->faceEdgeLoops + v_->faceEdgeOffsets[c2];
    // The caps must have the same loops in the same order, because the index range of a loop in c1
    // is also used for c2.
    for (int k = 0; k < count(c1); ++k)
      if (l1[k] != l2[k]) return false;
    used_[static_cast<size_t>(c1)] = used_[static_cast<size_t>(c2)] = 1;
    order_ = {c1, c2};
    for (int begin = 0; begin < count(c1);) {
      int end = begin;
      while (end < count(c1) && l1[end] == l1[begin]) ++end;
      int w = -1;
      for (int p = begin; p < end; ++p) {
        const int edge = ids(c1)[p];
        int opp = 0;
        // Each side is marked used before the next search, which is what ends this loop. Several
        // faces holding the same cap edge are all taken in turn.
        for (int side = sideWith(edge); side >= 0; side = sideWith(edge)) {
          opp = opposite(side, edge);
          if (opp == 0) return false;
          used_[static_cast<size_t>(side)] = 1;
          order_.push_back(side);
        }
        if (p == begin) {
          // The first side's far edge fixes where the walk round the second cap begins, and it
          // must lie in the matching loop.
          w = vbPosition(ids(c2), count(c2), opp);
          if (w < begin || w >= end) return false;
        } else {
          // The second cap is walked backwards with wrap-around: in a loop at positions 0 to 3, w
          // = 0 is followed by 3.
          w = w == begin ? end - 1 : w - 1;
          if (ids(c2)[w] != opp) return false;
        }
      }
      begin = end;
    }
    return allUsed();
  }

  // Accepts six four-sided faces, or five of which two have collapsed edges and act as caps. Ids
  // of collapsed edges are negated in faceEdgeIds, and the walk later passes over them by sign;
  // the change remains even when the method returns false.
  bool quadRing() {
    const int n = v_->faceCount;
    std::vector<int> degenerateFaces;
    // Row k is the boundary curve tested for the face's id at position k, so the rows must keep
    // the order of the ids.
    static const int kIso[4][2] = {{2, 0}, {1, 1}, {2, 1}, {1, 0}};
    for (int f = 0; f < n; ++f) {
      if (count(f) != 4) return false;
      const int32_t* blob = v_->blobs + v_->blobOffsets[f];
      bool any = false;
      for (int k = 0; k < 4; ++k) {
        std::vector<int32_t> curve, scratch;
        try {
          curve.assign(static_cast<size_t>(blob[1] + 128), 0);
          scratch.assign(static_cast<size_t>(blob[1] + 128), 0);
        } catch (const std::bad_alloc&) {
          // Running out of memory here only means that no ordering is found; the body keeps form
          // 2002 and the verification result stays 0.
          return false;
        }
        const int kind = kIso[k][0], company = blob[2], unused = 0;
        const float value = static_cast<float>(kIso[k][1]);
        SGM_CREATE_FORM110_BLOB(&kind, &value, blob, &company, &unused, scratch.data(), curve.data());
        float length = 0;
        int degenerate = 0;
        if (SgmDbCheckDegenerate(2, t_, curve.data(), nullptr, 0, nullptr, nullptr, &length, &degenerate) != 0)
          return false;
        int& id = v_->faceEdgeIds[v_->faceEdgeOffsets[f] + k];
        if (degenerate && id > 0) id = -id;
        any = any || degenerate;
      }
      if (any) degenerateFaces.push_back(f);
    }
    int cap1 = 0, cap2 = -1;
    if (degenerateFaces.empty()) {
      // Without collapsed edges there is nothing to single out a cap, so face 0 is taken as the
      // first and the second is found across the first side.
      if (n != 6) return false;
    } else if (degenerateFaces.size() == 2) {
      if (n != 5) return false;
      cap1 = degenerateFaces[0], cap2 = degenerateFaces[1];
      used_[static_cast<size_t>(cap2)] = 1;
    } else {
      return false;
    }
    used_[static_cast<size_t>(cap1)] = 1;
    const int* c1 = ids(cap1);
    int d = 0;
    while (d < 4 && c1[d] < 0) ++d;
    if (d == 4) return false;
    int positions = 0;
    // Each cap edge that has not collapsed needs one side: four for a full cap, three when one
    // edge has collapsed.
    for (int k = 0; k < 4; ++k) positions += c1[k] >= 0;
    int m = c1[d];
    const int first = sideWith(m);
    if (first < 0) return false;
    used_[static_cast<size_t>(first)] = 1;
    std::vector<int> sides = {first};
    // Crossing the first side leads from the edge it shares with cap 1 to the edge it must share
    // with cap 2.
    m = opposite(first, m);
    if (m == 0) return false;
    if (cap2 < 0) {
      for (int f = 1; f < n && cap2 < 0; ++f)
        if (!used_[static_cast<size_t>(f)] && vbPosition(ids(f), 4, m) >= 0) cap2 = f;
      if (cap2 < 0) return false;
      used_[static_cast<size_t>(cap2)] = 1;
    }
    const int* c2 = ids(cap2);
    int v = vbPosition(c2, 4, m);
    if (v < 0) return false;
    // d moves forward round cap 1 while v moves back round cap 2, both passing collapsed edges.
    // With d = 1 and a negative id at 2, step becomes 2 and d becomes 3; v = 0 moves to 3.
    for (int s = 1; s < positions; ++s) {
      int step = 1;
      while (step <= 3 && c1[(d + step) % 4] < 0) ++step;
      if (step > 3) return false;
      d = (d + step) % 4;
      v = (v + 3) % 4;
      for (int guard = 0; guard < 4 && c2[v] < 0; ++guard) v = (v + 3) % 4;
      const int side = sideWith(c1[d]);
      // The side must join the two caps at matching places, otherwise the faces do not form a ring
      // in this order.
      if (side < 0 || opposite(side, c1[d]) != c2[v]) return false;
      used_[static_cast<size_t>(side)] = 1;
      sides.push_back(side);
    }
    if (!allUsed()) return false;
    order_ = {cap1, cap2};
    order_.insert(order_.end(), sides.begin(), sides.end());
    return true;
  }

  SgmBRepBodyValues* v_;
  float t_;
  std::vector<char> used_;
  // Holds face positions, not ids: the two caps, then the sides. It is meaningful only after run
  // has returned true.
  std::vector<int> order_;
};

// Fills whatever the flags leave out, in an order where each stage uses the one before: label and
// id, face count, face ids, edge uses, distinct edges, then blobs.
int vbGather(const int flags[15], SgmBRepBodyValues* v, VbArrays* own) {
  if (!flags[2]) v->label = 0;
  if (!flags[3]) v->id = 0;
  if (!flags[2] && v->id > 0) (void)DbGetSolidLabelFromId(v->id, &v->label);
  if (!flags[3]) {
    if (DbGetSolidIdFromLabel(v->label, &v->id) != 0) {
      // A body not in the database is accepted only when the caller gives its company, faces and
      // edges; the id -1 then keeps the later lookups by id from running.
      if (flags[1] && flags[4] && flags[5] && flags[6] && flags[7])
        v->id = -1;
      else
        return DB_STS_SOLID_NOT_FOUND;
    }
  }
  if (!flags[1] && v->id > 0) {
    int form = 0, st = 0;
    SgmDbGetCompanyOfOrigin(4, v->id, &v->company, &form, &st);
    if (st) return st;
  }
  if (!flags[4]) {
    int st = 0;
    SgmDbGetNumFacesBody(v->id, &v->faceCount, &st);
    if (st) return st;
  }
  const int n = v->faceCount;
  if (!flags[5]) {
    own->faceIds.assign(static_cast<size_t>(std::max(n, 1)), 0);
    std::vector<int> codes(static_cast<size_t>(std::max(n, 1)));
    int st = 0;
    if (n > 0) SgmDbGetGBdyFaceIds(v->id, n, own->faceIds.data(), codes.data(), nullptr, &st);
    if (st) return st;
    v->faceIds = own->faceIds.data();
  }
  if (!flags[8]) {
    // Offsets are running sums with one extra entry for the total: faces with 4, 4 and 3 uses give
    // 0, 4, 8, 11.
    own->offsets.assign(static_cast<size_t>(n + 1), 0);
    for (int f = 0; f < n; ++f) {
      int loops = 0, edges = 0, st = 0;
      SgmDbGetNumLoopsFace(v->faceIds[f], 0, &loops, &edges, nullptr, &st);
      if (st) return st;
      own->offsets[static_cast<size_t>(f + 1)] = own->offsets[static_cast<size_t>(f)] + edges;
    }
    const size_t uses = static_cast<size_t>(own->offsets.back());
    own->edges.assign(std::max<size_t>(uses, 1), 0);
    own->senses.assign(std::max<size_t>(uses, 1), 0);
    own->loops.assign(std::max<size_t>(uses, 1), 0);
    for (int f = 0; f < n; ++f) {
      const int b = own->offsets[static_cast<size_t>(f)], m = own->offsets[static_cast<size_t>(f + 1)] - b;
      if (m > 0)
        if (int st = SgmDbGetGFaceEdgeIds(v->faceIds[f], 0, m, own->loops.data() + b, own->edges.data() + b,
                                          own->senses.data() + b))
          return st;
    }
    v->faceEdgeOffsets = own->offsets.data();
    v->faceEdgeIds = own->edges.data();
    v->faceEdgeSenses = own->senses.data();
    v->faceEdgeLoops = own->loops.data();
  }
  if (!flags[7]) {
    // The edge list is derived from the uses, so every edge in it has at least one use and a
    // repeated id appears once.
    std::vector<int> distinct(v->faceEdgeIds, v->faceEdgeIds + v->faceEdgeOffsets[n]);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    own->edgeIds = distinct;
    v->edgeIds = own->edgeIds.data();
    v->edgeCount = static_cast<int>(distinct.size());
  }
  if (!flags[12]) {
    own->blobOffsets.assign(static_cast<size_t>(n + 1), 0);
    std::vector<int> sizes(static_cast<size_t>(n));
    for (int f = 0; f < n; ++f) {
      int size = 0, st = 0;
      SgmDbGetBlobSize(3, v->faceIds[f], &size, &st);
      if (st) return SGM_STS_BAD_INPUT;
      sizes[static_cast<size_t>(f)] = size + 64;
      // Each blob gets 64 spare words, and its slot grows by the same amount. Sizes 300 and 200
      // give offsets 0, 364 and 628.
      own->blobOffsets[static_cast<size_t>(f + 1)] = own->blobOffsets[static_cast<size_t>(f)] + size + 64;
    }
    own->blobs.assign(static_cast<size_t>(std::max(own->blobOffsets.back(), 1)), 0);
    for (int f = 0; f < n; ++f) {
      int st = 0;
      SgmDbGetSurface(v->faceIds[f], sizes[static_cast<size_t>(f)],
                      own->blobs.data() + own->blobOffsets[static_cast<size_t>(f)], &st);
      if (st) return SGM_STS_BAD_INPUT;
    }
    v->blobOffsets = own->blobOffsets.data();
    v->blobs = own->blobs.data();
  }
  return 0;
}

}  // namespace

// Compares the end points before the costlier whole-curve comparison. Incongruence has its own
// status, which lets callers tell a mismatch from a failed evaluation.
int SgmVerifyEdgesCoincide(float tolerance, const int32_t* a, const int32_t* b) {
  float a0[12], a1[12], b0[12], b1[12];
  int s[4] = {0, 0, 0, 0};
  SgmCurveEvaluate(a, 0.0f, 0, a0, &s[0]);
  SgmCurveEvaluate(a, 1.0f, 0, a1, &s[1]);
  SgmCurveEvaluate(b, 0.0f, 0, b0, &s[2]);
  SgmCurveEvaluate(b, 1.0f, 0, b1, &s[3]);
  for (int st : s)
    if (st == 1) return SGM_STS_CURVE_EVAL;
  const auto dist = [](const float* p, const float* q) {
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
  };
  const float d00 = dist(a0, b0);
  // Distances that are not measured keep a huge value, so the minimums below ignore them. If the
  // starts coincide, only the far ends are compared; otherwise the curves are tried in opposite
  // directions. At tolerance 0.005, d00 = 3, d01 = 0.001 and d10 = 0.002 pass.
  float d01 = 1e10f, d10 = 1e10f, d11 = 1e10f;
  if (d00 > tolerance) {
    d01 = dist(a0, b1);
    d10 = dist(a1, b0);
  } else {
    d11 = dist(a1, b1);
  }
  if (std::min(d00, d01) > tolerance || std::min(d11, d10) > tolerance) return SGM_STS_VERIFY_INCONGRUENT;
  float deviation = 0;
  int flip = 0;
  if (int st = SgmCvcomp(a, b, tolerance, &deviation, &flip)) return st;
  return deviation > tolerance ? SGM_STS_VERIFY_INCONGRUENT : 0;
}

// Reverses the order and inverts the senses of the first two edges, which end up last. Ids 11, 12,
// 13, 14 with senses 1, 1, 1, 1 become 14, 13, 12, 11 with 1, 1, 0, 0. Applying it twice does not
// restore the senses.
void SgmVerifyFlipQuadEdges(int ids[4], int senses[4]) {
  const int i[4] = {ids[3], ids[2], ids[1], ids[0]};
  const int s[4] = {senses[3] != 0, senses[2] != 0, senses[1] == 0, senses[0] == 0};
  std::copy(i, i + 4, ids);
  std::copy(s, s + 4, senses);
}

// Turns a stored surface over and then adjusts every solid that holds it, except skipSolid. The
// writes are made one after another, so an error part way leaves the earlier ones in place.
int SgmVerifyFlipFace(int surfaceId, int skipSolid) {
  const int32_t* stored = nullptr;
  if (int st = DbGetSurfaceBlob(surfaceId, &stored)) return SGM_REPORT("status", st);
  std::vector<int32_t> blob(stored, stored + stored[1]);
  // The table is its own inverse, for example 2 to 6 and 6 to 2, so a second flip restores the
  // code. Codes outside 0 to 7 are left alone.
  static const int kFlip[8] = {1, 0, 6, 7, 5, 4, 2, 3};
  if (blob[4] >= 0 && blob[4] < 8) blob[4] = kFlip[blob[4]];
  // The closed flags of the two parameter directions change places.
  std::swap(blob[22], blob[23]);
  int loopsCount = 0, n = 0, st = 0;
  SgmDbGetNumLoopsFace(surfaceId, 0, &loopsCount, &n, nullptr, &st);
  if (st) return SGM_REPORT("status", st);
  std::vector<int> loops(static_cast<size_t>(n)), edges(static_cast<size_t>(n)), senses(static_cast<size_t>(n));
  if (n > 0 && (st = SgmDbGetGFaceEdgeIds(surfaceId, 0, n, loops.data(), edges.data(), senses.data())) != 0)
    return SGM_REPORT("status", st);
  if (SgmBlobIsTrimmed(blob.data())) {
    // Each loop is reversed within its own range so that loops keep their places, and every sense
    // is inverted because the loop is now walked backwards. Edges 7, 8, 9 with senses 1, 1, 0
    // become 9, 8, 7 with 1, 0, 0.
    for (int b = 0; b < n;) {
      int e = b;
      while (e < n && loops[static_cast<size_t>(e)] == loops[static_cast<size_t>(b)]) ++e;
      std::reverse(edges.begin() + b, edges.begin() + e);
      std::reverse(senses.begin() + b, senses.begin() + e);
      for (int k = b; k < e; ++k) senses[static_cast<size_t>(k)] = senses[static_cast<size_t>(k)] ? 0 : 1;
      b = e;
    }
  } else if (n == 4) {
    // For an untrimmed face the senses move with their edges but are not inverted, unlike in a
    // trimmed loop.
    std::reverse(edges.begin(), edges.end());
    std::reverse(senses.begin(), senses.end());
  }
  if ((st = SgmDbModifySurfaceRecord(SGM_MODIFY_BLOB | SGM_MODIFY_TOPOLOGY, surfaceId, 0, blob.data(), n, edges.data(),
                                     loops.data(), senses.data())) != 0)
    return SGM_REPORT("status", st);
  int count = 0;
  if ((st = DbCountSolidsForSurface(surfaceId, &count)) != 0) return SGM_REPORT("status", st);
  std::vector<int> solids(static_cast<size_t>(std::max(count, 1)));
  if (count > 0 && (st = DbGetSolidsForSurface(surfaceId, count, solids.data())) != 0) return SGM_REPORT("status", st);
  for (int k = 0; k < count; ++k) {
    const int solid = solids[static_cast<size_t>(k)];
    if (solid == skipSolid) continue;
    int faces = 0;
    SgmDbGetNumFacesBody(solid, &faces, &st);
    if (st) return SGM_REPORT("status", st);
    std::vector<int> ids(static_cast<size_t>(faces)), codes(static_cast<size_t>(faces)),
        shells(static_cast<size_t>(faces));
    DbSolidFaceList list{solid, faces, ids.data(), codes.data(), shells.data()};
    if ((st = DbGetSolidFaceIds(&list)) != 0) return SGM_REPORT("status", st);
    // Only this face's code changes; the other faces and the shells are written back as they were
    // read.
    for (int i = 0; i < faces; ++i)
      if (ids[static_cast<size_t>(i)] == surfaceId && codes[static_cast<size_t>(i)] >= 0 &&
          codes[static_cast<size_t>(i)] < 8)
        codes[static_cast<size_t>(i)] = kFlip[codes[static_cast<size_t>(i)]];
    if ((st = SgmDbModifySolid(SGM_MODIFY_TOPOLOGY, solid, 0, nullptr, faces, ids.data(), codes.data(),
                               shells.data())) != 0)
      return SGM_REPORT("status", st);
  }
  return 0;
}

// Works on a shallow copy of values, so pointers into the local arrays do not reach the caller.
// Arrays that the caller supplied are still changed in place by the orientation and ordering
// steps.
int SgmVerifyBRepBody(int checkGeometry, int showProgress, const SgmBRepBodyInput* input, float tolerance,
                      SgmBRepBodyValues* values, int* form, float* volume) {
  int flags[15];
  vbEffectiveFlags(input, flags);
  // Without a label, an id or a face count there is nothing to start from, and values is left
  // untouched.
  if (!flags[2] && !flags[3] && !flags[4]) return -1;
  const float t = vbTolerance(tolerance), c = tolerance;
  SgmBRepBodyValues v = *values;
  VbArrays own;
  int result = 0;
  try {
    result = vbGather(flags, &v, &own);
    if (result == 0) {
      if (form) *form = 2002;
      VbBody body(&v, t, c, checkGeometry);
      if (showProgress) {
        int ints[1] = {v.edgeCount};
        (void)MsgToFormC(SGM_MSG_VERIFY_EDGES, 1, kVerifyApplication, ints, nullptr, 0, nullptr);
      }
      // This must come before the orientation check, because it takes a use's position as the
      // number of the face's natural edge, and orientationCheck reorders the uses of four-sided
      // faces.
      result = body.edgeCheck();
      if (result == 0 && v.label > 0) result = body.orientationCheck(showProgress != 0, volume);
      if (result == 0 && v.label > 0 && flags[SGM_BREP_PARAMETERIZE]) {
        VbParameterize p(&v, t);
        if (p.run()) {
          // The ids are collected before being copied back, since writing in place would overwrite
          // some still to be read. Only faceIds is reordered; the other arrays by face keep their
          // order.
          std::vector<int> ids;
          for (int f : p.order()) ids.push_back(v.faceIds[f]);
          std::copy(ids.begin(), ids.end(), v.faceIds);
          if (form) *form = 2010;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    result = SGM_STS_NO_MEMORY;
  }
  // The faces of a failed body are written out as separate parts. The status of that write is
  // ignored, so the caller still receives the verification result.
  if (result != 0 && v.label > 0 && v.id > 0 && v.faceIds && v.faceCount > 0) {
    std::vector<int> labels(static_cast<size_t>(v.faceCount), 0);
    (void)SgmUWriteBRepBodyParts(0, v.faceCount, v.faceIds, nullptr, nullptr, tolerance, labels.data());
  }
  // Scalars are handed back; the arrays filled here are released.
  values->company = v.company;
  values->label = v.label;
  values->id = v.id;
  values->faceCount = v.faceCount;
  values->edgeCount = v.edgeCount;
  return result;
}
