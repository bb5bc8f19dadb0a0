// The smart refit of curves, surfaces and solids.
#include "sgm/toolkit/sgmsmartrefit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iostream>
#include <limits>
#include <new>
#include <vector>

#include "db/pref/dbpref.h"
#include "geom/build/curveforms.h"
#include "geom/build/spansample.h"
#include "geom/eval/geocurve.h"
#include "geom/math/pwcfit.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmwrite.h"
#include "sgm/toolkit/sgmsixrefit.h"
#include "sgm/toolkit/sgmsurfdev.h"
#include "sgm/toolkit/sgmsurfrefit.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int kSrApplication = 15;
constexpr int kSrOrigin = 52054;
// FitCurve's signal that its budget leaves fewer than two samples; RefitCurve answers by doubling
// the budget, not by failing.
constexpr int kSrTooSmall = -1000;
constexpr double kSrSizeRatio = 1.3;
constexpr int kSrSixFaceLimit = 100000;

// Every block of one call of the entry; emptied when the call returns.
std::deque<std::vector<int32_t>> g_srPool;

// Returns a zeroed block that lives until the pool is cleared. Adding blocks to the deque does not
// move earlier ones, so pointers already handed out stay valid.
int32_t* srTake(std::size_t words) {
  g_srPool.emplace_back(words, 0);
  return g_srPool.back().data();
}

int32_t* srCopy(const int32_t* blob) {
  int32_t* c = srTake(static_cast<std::size_t>(blob[1]));
  std::copy(blob, blob + blob[1], c);
  return c;
}

float srLength(const int32_t* curve) {
  std::vector<int32_t> c(curve, curve + curve[1]);
  float length = 0;
  // NaN fails every ordered comparison, so ReplaceByLine, which asks for length < tolerance in
  // negated form, refuses a curve whose length is unknown.
  if (SgmCalcCurveLength(c.data(), &length) != 0) return std::numeric_limits<float>::quiet_NaN();
  return length;
}

// Refits one blob and holds the outcome in result_, which may point into the pool, at the source
// itself or into the buffer of SgmSurfaceRefit. Sub-curves and sub-surfaces are refitted by nested
// objects of this class that share the pool. The source blob is read but not written.
class SgmSmartRefitter {
 public:
  SgmSmartRefitter(int32_t* source, double tolerance, double ratio, int report, double threshold)
      : report_(report),
        ratio_(ratio),
        tolerance_(tolerance),
        threshold_(threshold < 0 ? tolerance : threshold),
        source_(source) {
    const int form = source ? source[0] : 0;
    // The kind follows from the form number by ranges: up to 121 a curve, up to 1050 a surface, up
    // to 2020 a solid, and 0 for anything else or no blob.
    kind_ = !source ? 0 : form <= 121 ? 1 : form <= 1050 ? 2 : form <= 2020 ? 4 : 0;
  }
  int kind() const { return kind_; }
  int32_t* result() const { return result_; }
  bool stopped() const { return stopped_ != 0; }

  int RefitCurve();
  int RefitSurface(int mode);
  int RefitSolid(int mode);
  int32_t* CopyResult();
  void ReleaseSurfaceRefit();
  void ReportQuality();
  void ReportSize();

 private:
  int FitCurve(float T, int32_t** fitted, int n);
  int ReplaceByLine();
  int RefitSixFace();
  int32_t* RefitSubCurve(int32_t* sub);
  int32_t* RefitSubSurface(int32_t* sub);
  int EmbedSubCurve(int a);
  int EmbedSubSurface();
  int RebuildTwoCurves(int before);
  void typesLine() const { std::cout << "Old/New Types: " << source_[0] << " " << result_[0] << "\n"; }

  int report_ = 0;
  // Set during a pass to ask for a doubled word budget in the next one, and cleared at the end of
  // the pass.
  int grow_ = 0;
  // Once set, the curve is sampled at even parameters instead of by subdivision; it is not reset.
  int uniform_ = 0;
  int previousCount_ = 0;
  int stopped_ = 0;
  // A negative value means that no pass has been measured yet.
  float previousLength_ = -1.0f;
  float previousDeviation_ = -1.0f;
  double ratio_;
  double tolerance_;
  double threshold_;
  // 1 curve, 2 surface from the general refit, 3 surface rebuilt around refitted sub-curves, 4
  // solid, 5 curve replaced by a line. Only with 2 does result_ belong to SgmSurfaceRefit.
  int kind_ = 0;
  int32_t* source_;
  int32_t* result_ = nullptr;
};

// Makes one fit at tolerance T with room for n / 4 samples, and sets the flags that steer the next
// pass. The smallest budget of RefitCurve, N = 50000, arrives here as n = 2500 and gives 625
// samples.
int SgmSmartRefitter::FitCurve(float T, int32_t** fitted, int n) {
  const int q = n / 4;
  if (q < 2) return kSrTooSmall;
  std::vector<float> points(static_cast<std::size_t>(3 * q)), tangents(static_cast<std::size_t>(3 * q));
  std::vector<int> flags(static_cast<std::size_t>(q), 0);
  int m = 0;
  if (!uniform_) {
    std::fill(flags.begin(), flags.end(), 1);
    const float t0 = 0.0f, t1 = 1.0f;
    GEOM_SPAN_SUBDIVIDE_E2(&t0, &t1, &T, source_, &q, points.data(), tangents.data(), &m);
    // No samples at all means that subdivision does not work for this curve, so even sampling
    // takes over in this same call. A nearly full room suggests that the sampler was cut short, so
    // the next pass gets more.
    if (m == 0)
      uniform_ = 1;
    else if (q - m < 2)
      grow_ = 1;
  }
  if (uniform_) {
    m = q;
    // Even samples are taken without tangents, so their flags are 0, against 1 for the subdivided
    // samples.
    std::fill(flags.begin(), flags.end(), 0);
    for (int i = 0; i < q; ++i) {
      float r[12] = {};
      int st = 0;
      SgmCurveEvaluate(source_, static_cast<float>(i) / static_cast<float>(q - 1), 0, r, &st);
      if (st) return SGM_STS_CURVE_EVAL;
      std::copy(r, r + 3, points.begin() + 3 * i);
    }
  }
  // The same count twice means that a smaller T brought no new samples. The first remedy is even
  // sampling; if that is already on, the count depends only on the room, so the room has to grow.
  if (previousCount_ > 0 && previousCount_ == m) {
    if (!uniform_)
      uniform_ = 1;
    else
      grow_ = 1;
  }
  previousCount_ = m;
  std::vector<float> scratch(static_cast<std::size_t>(PwcFitScratchWords(m)));
  int32_t* blob = srTake(static_cast<std::size_t>(PwcFitBlobWords(m)));
  const int mode = 3, origin = kSrOrigin;
  // Starting from failure means that a fit which leaves the status alone is not taken for a
  // success.
  int st = 1;
  PWC_FIT_POINTS(points.data(), &m, &mode, blob, scratch.data(), reinterpret_cast<int*>(scratch.data()), &st, &T,
                 flags.data(), tangents.data(), &origin);
  // A length word outside the allocated room also counts as failure, because later copies trust
  // that word.
  if (st == 0 && (blob[1] <= 0 || blob[1] > PwcFitBlobWords(m))) st = 1;
  *fitted = blob;
  return st;
}

int SgmSmartRefitter::ReplaceByLine() {
  // Only a curve shorter than the tolerance may collapse to the line between its end points.
  if (!(srLength(source_) < tolerance_)) return SGM_STS_CURVE_EVAL;
  float a[12] = {}, b[12] = {};
  int sa = 0, sb = 0;
  SgmCurveEvaluate(source_, 0.0f, 0, a, &sa);
  SgmCurveEvaluate(source_, 1.0f, 0, b, &sb);
  if (sa || sb) return SGM_STS_CURVE_EVAL;
  ReleaseSurfaceRefit();
  result_ = srTake(33);
  const int noTransform = 0, origin = kSrOrigin;
  SGM_BUILD_FORM106_BLOB(a, b, &noTransform, nullptr, &origin, result_);
  // Kind 5 takes the result out of the quality report, which handles kinds 1 to 3.
  kind_ = 5;
  return 0;
}

// Repeats the fit with T halved each time until the length measure g is at most half the threshold
// and the deviation f at most half the geometry tolerance. That tolerance preference is set to T
// for each pass, so P0 is kept and put back after the loop.
int SgmSmartRefitter::RefitCurve() {
  float P0 = 0;
  if (int st = DbFGetRealPref(SGM_GEO_TOL_PREF, &P0)) return st;
  float T = static_cast<float>(tolerance_);
  const float c = static_cast<float>(threshold_);
  // These starting values lie above both limits when c and P0 are positive, which forces a first
  // pass.
  float g = 2 * c, f = P0;
  int32_t* fallback = nullptr;
  long long N = std::max<long long>(100LL * source_[1], 50000);
  long long size = source_[1];
  int status = 0;
  while (g > 0.5f * c || f > 0.5f * P0) {
    // size remembers the budget last used. When the budget has grown, the result of the smaller
    // one is kept as the fallback in case the larger brings no gain.
    if (size < N) {
      if (result_) fallback = result_;
      size = N;
    }
    if (int st = DbFSetRealPref(SGM_GEO_TOL_PREF, T)) return st;
    int32_t* fitted = nullptr;
    bool line = false;
    status = FitCurve(T, &fitted, static_cast<int>(std::min<long long>(N / 20, 1 << 28)));
    if (status == kSrTooSmall) {
      N *= 2;
      continue;
    }
    if (status != 0) {
      if (int rl = ReplaceByLine()) {
        (void)DbFSetRealPref(SGM_GEO_TOL_PREF, P0);
        return rl;
      }
      line = true;
      status = 0;
    } else {
      result_ = fitted;
    }
    // The budget is at least ten times the fitted length: a fit of 6000 words raises N to 60000,
    // which gives 750 samples in the next pass.
    N = std::max<long long>(N, 10LL * result_[1]);
    if (grow_) N *= 2;
    if (line) {
      // A line needs no measuring; zeros end the loop at once.
      g = f = 0;
      grow_ = 0;
      continue;
    }
    int flip = 0;
    SgmSmartRefitMeasure(1, source_, result_, tolerance_, &g, &f, &flip);
    if (flip) result_[4] = result_[4] == 0 ? 1 : 0;
    // Even sampling with a grown room is the last remedy. If either measure has then failed to
    // improve, the fallback is restored and the search stops. The entry point answers a stopped
    // search with the original blob, while RefitSubCurve does not ask and uses the fallback.
    if (uniform_ && grow_) {
      const bool noBetter =
          (previousLength_ >= 0 && previousLength_ <= g) || (previousDeviation_ >= 0 && previousDeviation_ <= f);
      if (noBetter) {
        if (fallback) result_ = fallback;
        stopped_ = 1;
        const int st = DbFSetRealPref(SGM_GEO_TOL_PREF, P0);
        return st;
      }
    }
    previousLength_ = g;
    previousDeviation_ = f;
    // An error above ten times the geometry tolerance makes the following passes sample evenly.
    if (g > 10 * P0 || f > 10 * P0) uniform_ = 1;
    T /= 2;
    // Bounds the number of halvings: from 0.001 the loop ends after 17. The last fit then stands
    // with status 0.
    if (T < 1e-8f) break;
    grow_ = 0;
  }
  const int st = DbFSetRealPref(SGM_GEO_TOL_PREF, P0);
  return st ? st : status;
}

// Copies the result into the pool, so that a nested refitter can release its surface buffer and
// the caller still holds the blob. Without a result or memory the source pointer comes back, which
// reads as unchanged.
int32_t* SgmSmartRefitter::CopyResult() {
  if (!result_) return source_;
  try {
    return srCopy(result_);
  } catch (const std::bad_alloc&) {
    return source_;
  }
}

// Must run before result_ or kind_ is overwritten, since the two together tell whether there is a
// buffer of SgmSurfaceRefit to give up. Results in the pool are left alone.
void SgmSmartRefitter::ReleaseSurfaceRefit() {
  if (result_ && kind_ == 2) {
    (void)SgmSurfaceRefit(1, nullptr, -1, 0, 0.005, &result_);
    result_ = nullptr;
  }
}

int32_t* SgmSmartRefitter::RefitSubCurve(int32_t* sub) {
  // A negative threshold makes the nested refitter use the tolerance in its place. The curve
  // itself is returned when its refit fails, so callers always get a usable blob.
  SgmSmartRefitter nested(sub, tolerance_, ratio_, report_, -1);
  int32_t* answer = sub;
  if (nested.RefitCurve() == 0) {
    nested.ReportQuality();
    answer = nested.CopyResult();
  }
  nested.ReleaseSurfaceRefit();
  return answer;
}

int32_t* SgmSmartRefitter::RefitSubSurface(int32_t* sub) {
  SgmSmartRefitter nested(sub, tolerance_, ratio_, report_, -1);
  int32_t* answer = sub;
  if (nested.RefitSurface(0) == 0) answer = nested.CopyResult();
  nested.ReleaseSurfaceRefit();
  return answer;
}

// Replaces the sub-curve that starts a words into the data at word 27. It is taken to be the last
// part of the blob: only the words before it are copied. With a = 8, a source of 127 words and a
// sub-curve of 92 refitted to 60, the new length is 127 - 92 + 60 = 95 = 35 + 60.
int SgmSmartRefitter::EmbedSubCurve(int a) {
  // The header words of the sub-curve must lie inside the blob before its length can be read and
  // checked in turn.
  if (27 + a + 2 > source_[1]) return SGM_STS_BAD_INPUT;
  int32_t* d = source_ + 27;
  int32_t* sub = d + a;
  if (sub[1] <= 0 || 27 + a + sub[1] > source_[1]) return SGM_STS_BAD_INPUT;
  int32_t* refit = RefitSubCurve(sub);
  // No new blob is made for an unchanged sub-curve; result_ stays null.
  if (refit == sub) return 0;
  const int before = 27 + a;
  int32_t* blob = srTake(static_cast<std::size_t>(before + refit[1]));
  std::copy(source_, source_ + before, blob);
  std::copy(refit, refit + refit[1], blob + before);
  blob[1] = source_[1] - sub[1] + refit[1];
  ReleaseSurfaceRefit();
  result_ = blob;
  return 0;
}

// The source's first `before` words, then its two sub-curves (the second
// right after the first) refitted.
int SgmSmartRefitter::RebuildTwoCurves(int before) {
  if (before + 2 > source_[1]) return SGM_STS_BAD_INPUT;
  int32_t* first = source_ + before;
  if (first[1] <= 0 || before + first[1] + 2 > source_[1]) return SGM_STS_BAD_INPUT;
  int32_t* second = first + first[1];
  if (second[1] <= 0 || before + first[1] + second[1] > source_[1]) return SGM_STS_BAD_INPUT;
  // Unlike EmbedSubCurve this builds a new blob even when both curves come back unchanged.
  int32_t* a = RefitSubCurve(first);
  int32_t* b = RefitSubCurve(second);
  int32_t* blob = srTake(static_cast<std::size_t>(before + a[1] + b[1]));
  std::copy(source_, source_ + before, blob);
  std::copy(a, a + a[1], blob + before);
  std::copy(b, b + b[1], blob + before + a[1]);
  blob[1] = source_[1] - first[1] - second[1] + a[1] + b[1];
  ReleaseSurfaceRefit();
  result_ = blob;
  return 0;
}

// Mode 0 keeps the surface's form where it can and refits just the curves it is built from; any
// other mode, and any form not listed, goes to the general surface refit.
int SgmSmartRefitter::RefitSurface(int mode) {
  const auto general = [&]() {
    kind_ = 2;
    return SgmSurfaceRefit(2, source_, -1, 0, tolerance_, &result_);
  };
  if (mode != 0) return general();
  const int32_t* d = source_ + 27;
  int st = 0;
  switch (source_[0]) {
    case 1004:
    case 1026:
      st = EmbedSubCurve(8);
      break;
    case 1006:
      st = EmbedSubCurve(3);
      break;
    case 1028:
      st = EmbedSubCurve(2);
      break;
    case 1005: {
      // The first sub-curve: D + 1 with D[0] non-zero, else after the
      // parameter maps, 5 (D[1] + D[5 D[1] - 2] - 1) words into D.
      long long at = 1;
      if (d[0] == 0) {
        // With D[1] = 2, k is 8; if D[8] is 3, the first sub-curve starts 5 * (2 + 3 - 1) = 20
        // words into D, at word 47. Counts that lead outside the blob fall back to the general
        // refit instead of failing.
        const long long k = 5LL * d[1] - 2;
        if (d[1] <= 0 || 27 + k >= source_[1]) return general();
        at = 5LL * (d[1] + d[k] - 1);
      }
      if (at <= 0 || 27 + at + 2 > source_[1]) return general();
      st = RebuildTwoCurves(static_cast<int>(27 + at));
      break;
    }
    case 1027:
      if (d[0] == 0 || d[0] == 1) {
        st = RebuildTwoCurves(27 + (d[0] == 0 ? 14 : 5));
        break;
      }
      return general();
    default:
      return general();
  }
  // Set only after the rebuild, whose call of ReleaseSurfaceRefit depends on the old kind. Kind 3
  // is measured like kind 2, but its result lies in the pool.
  kind_ = 3;
  return st;
}

// Replaces the sub-surface at word 36, taken to be the last part of the solid, and corrects the
// length word as EmbedSubCurve does.
int SgmSmartRefitter::EmbedSubSurface() {
  if (36 + 2 > source_[1]) return SGM_STS_BAD_INPUT;
  int32_t* sub = source_ + 28 + 8;
  if (sub[1] <= 0 || 36 + sub[1] > source_[1]) return SGM_STS_BAD_INPUT;
  int32_t* refit = RefitSubSurface(sub);
  int32_t* blob = srTake(static_cast<std::size_t>(36 + refit[1]));
  std::copy(source_, source_ + 36, blob);
  std::copy(refit, refit + refit[1], blob + 36);
  blob[1] = source_[1] - sub[1] + refit[1];
  result_ = blob;
  return 0;
}

int SgmSmartRefitter::RefitSixFace() {
  const float x = static_cast<float>(tolerance_);
  float deviation = 0;
  const int st = SixFaceRefit(source_, x, &deviation, kSrSixFaceLimit, 1);
  // Stricter than SixFaceRefit itself, which also accepts a deviation equal to the tolerance.
  if (st == 0 && deviation < x) {
    // The count has to be read before the fetch, which resets it to 0.
    const int k = SixFaceRefitCount();
    result_ = srTake(static_cast<std::size_t>(std::max(k, 1)));
    const int copied = SixFaceRefitGetBlob(k, result_);
    SixFaceRefitFree();
    return copied;
  }
  result_ = source_;
  SixFaceRefitFree();
  return SGM_STS_REFIT_FAILED;
}

// Mode 0 decides by form: some solids are returned as they are, some have their sub-surface or
// sub-curve refitted, and the rest go through the six-face refit, as does everything in other
// modes.
int SgmSmartRefitter::RefitSolid(int mode) {
  if (mode != 0) return RefitSixFace();
  int32_t* d = source_ + 28;
  switch (source_[0]) {
    case 2001:
    case 2002:
    case 2003:
    case 2010:
    case 2011:
    case 2013:
      // Pointing the result at the source tells SgmDbSmartRefit that there is nothing to replace,
      // which it reports as status 0.
      result_ = source_;
      return 0;
    case 2005:
    case 2007:
      return EmbedSubSurface();
    case 2008: {
      if (d[0] != 0 && d[0] != 1) return 0;
      // The surface starts at word 42 or 33, and the curve follows directly behind it; each length
      // is checked before the next position is derived from it.
      const int before = 28 + (d[0] == 0 ? 14 : 5);
      if (before + 2 > source_[1]) return SGM_STS_BAD_INPUT;
      int32_t* surface = source_ + before;
      if (surface[1] <= 0 || before + surface[1] + 2 > source_[1]) return SGM_STS_BAD_INPUT;
      int32_t* curve = surface + surface[1];
      if (curve[1] <= 0 || before + surface[1] + curve[1] > source_[1]) return SGM_STS_BAD_INPUT;
      int32_t* a = RefitSubSurface(surface);
      int32_t* b = RefitSubCurve(curve);
      int32_t* blob = srTake(static_cast<std::size_t>(before + a[1] + b[1]));
      std::copy(source_, source_ + before, blob);
      std::copy(a, a + a[1], blob + before);
      std::copy(b, b + b[1], blob + before + a[1]);
      blob[1] = source_[1] - surface[1] - curve[1] + a[1] + b[1];
      result_ = blob;
      return 0;
    }
    default:
      return RefitSixFace();
  }
}

void SgmSmartRefitter::ReportQuality() {
  if (!report_ || !source_ || !result_) return;
  float P = 0;
  // Five times the tolerance stands in for an unreadable preference, matching SgmDbSmartRefit,
  // which derives its default tolerance as a fifth of it.
  if (DbFGetRealPref(SGM_GEO_TOL_PREF, &P) != 0) P = static_cast<float>(5 * tolerance_);
  float g = 0, f = 0;
  int flip = 0;
  SgmSmartRefitMeasure(kind_, source_, result_, tolerance_, &g, &f, &flip);
  if (kind_ == 1) {
    if (g > 0.5f * P) typesLine(), std::cout << "Length difference: " << g << "\n";
    if (f > 0.5f * P) typesLine(), std::cout << "Maximum deviation = " << f << "\n";
  } else if (kind_ == 2 || kind_ == 3) {
    if (g > 0.5f * P) typesLine(), std::cout << "Maximum deviation = " << g << "\n";
  }
}

void SgmSmartRefitter::ReportSize() {
  if (!report_ || !source_ || !result_ || source_[1] <= 0 || result_[1] <= 0) return;
  const double r = static_cast<double>(result_[1]) / source_[1];
  // With the ratio 1.3, a blob grown from 1000 to 1400 words is reported, one grown to 1200 is
  // not.
  if (r > ratio_) typesLine(), std::cout << "Refit blob is " << r << " times the size of the original\n";
}

}  // namespace

// For curves f is the deviation of the source against the result. g is the length difference
// unless that exceeds f; then it is the larger of the deviations taken both ways. Lengths 10 and
// 10.3 with deviations 0.1 and 0.25 give g = 0.25. For surfaces only g is set.
void SgmSmartRefitMeasure(int kind, const int32_t* source, const int32_t* result, double tolerance, float* g, float* f,
                          int* flip) {
  *g = *f = 0;
  *flip = 0;
  if (!source || !result) return;
  const float t = static_cast<float>(tolerance);
  if (kind == 1) {
    const float L0 = srLength(source), L1 = srLength(result);
    float d1 = 0, d2 = 0;
    SgmCvcomp(source, result, t, &d1, flip);
    *g = std::fabs(L0 - L1);
    *f = d1;
    if (*g > d1) {
      SgmCvcomp(result, source, t, &d2, flip);
      *g = std::max(d1, d2);
    }
  } else if (kind == 2 || kind == 3) {
    *g = SurfacePointProjectE3(source, result, t);
  }
}

// Hands back either the caller's own blob or a new copy from MEM_ALLOC, so the caller must compare
// *out with blob before freeing anything. The work runs on pool blocks, and the pool is emptied on
// the way out.
int SgmDbSmartRefit(int32_t* blob, int mode, double tolerance, int32_t** out) {
  *out = nullptr;
  double t = 0, c = 0.005;
  if (tolerance > 0) {
    t = tolerance;
  } else {
    float p = 0;
    // Without a given tolerance the refit works at a fifth of the geometry tolerance: 0.005 gives
    // 0.001.
    c = DbFGetRealPref(SGM_GEO_TOL_PREF, &p) == 0 ? p : 0.005;
    t = c / 5;
  }
  // The floor keeps very small tolerances from driving the refit loops needlessly deep.
  const double tPrime = std::max(t, 0.00001);
  SgmSmartRefitter refitter(blob, tPrime, kSrSizeRatio, 0, c);
  int st = 0;
  try {
    switch (refitter.kind()) {
      case 1:
        st = refitter.RefitCurve();
        break;
      case 2:
      case 3:
        st = refitter.RefitSurface(mode);
        break;
      case 4:
        st = refitter.RefitSolid(mode);
        break;
      default:
        st = SGM_STS_REFIT_NOT_GEOMETRY;
    }
  } catch (const std::bad_alloc&) {
    st = SGM_STS_NO_MEMORY;
  }
  const auto finish = [&](int status) {
    // After this, pool pointers are dead, so the result must have been copied and reported on
    // before finish is called.
    g_srPool.clear();
    refitter.ReleaseSurfaceRefit();
    return status;
  };
  if (st != 0) {
    *out = blob;
    // In mode 0 a failed refit is not an error: the original blob comes back with status 0. Other
    // modes pass the status on.
    return finish(mode == 0 ? 0 : st);
  }
  int32_t* result = refitter.result();
  if (!result || result == blob || refitter.stopped()) {
    *out = blob;
    // A result that is the source, or a stopped search, means keep the original and is a success;
    // no result at all is a failure.
    return finish(result ? 0 : SGM_STS_REFIT_FAILED);
  }
  // Word 1 counts 4-byte words, while the allocation is in bytes.
  auto* copy = static_cast<int32_t*>(MEM_ALLOC(kSrApplication, static_cast<unsigned>(result[1]) * 4u));
  if (!copy) {
    *out = blob;
    return finish(SGM_STS_NO_MEMORY);
  }
  std::copy(result, result + result[1], copy);
  refitter.ReportQuality();
  refitter.ReportSize();
  *out = copy;
  return finish(0);
}
