// Composite trim surface evaluation.
#include "sgm/sgmcomptrim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "db/geometry/geomlabel.h"
#include "geom/eval/geosurface.h"
#include "sgm/sgmcomptrimpierce.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmtrimuvclass.h"
#include "utilities/message/message.h"

namespace {

// Widens a member's parameter box on each side before it is tested, so a point just outside the
// recorded box still gets a projection attempt.
constexpr double kBoxMargin = 0.05;
constexpr double kTrimTol = 0.0001;
constexpr double kDegenerateStep = 0.0005;
constexpr int kStsNoPoint = 3;
constexpr int kProjectIterations = 40;
constexpr int kCodeAlong = 3;
constexpr int kCodeFailed = 1;

// The last gap worth remembering and the last message. The point starts at 999 in each coordinate,
// so an ordinary first gap lies far enough from it to count as a new place.
struct GapMemory {
  double gap = 0.0;
  double point[3] = {999.0, 999.0, 999.0};
  char text[400] = {};
};

// One record shared by all evaluations in the process. The text is cleared at the start of each
// evaluation, while gap and point stay until another gap replaces them.
GapMemory& memory() {
  static GapMemory m;
  return m;
}

// k counts doubles, not words. The copy through memcpy is needed because a double in an int32_t
// blob need not lie on an 8-byte boundary.
double getDouble(const int32_t* words, int k) {
  double d;
  std::memcpy(&d, words + 2 * k, sizeof d);
  return d;
}

void putDouble(int32_t* words, int k, double d) { std::memcpy(words + 2 * k, &d, sizeof d); }

float getReal(const int32_t* words, int w) {
  float f;
  std::memcpy(&f, words + w, sizeof f);
  return f;
}

void putReal(int32_t* words, int w, float f) { std::memcpy(words + w, &f, sizeof f); }

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// x minus its component along unit d.
void perp(const double* x, const double* d, double* out) {
  const double k = dot3(x, d);
  for (int c = 0; c < 3; ++c) out[c] = x[c] - k * d[c];
}

// Distance of point p from the line through o along unit d.
double lineDistance(const double* o, const double* d, const double* p) {
  double r[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]}, q[3];
  perp(r, d, q);
  return std::sqrt(dot3(q, q));
}

// box holds s low, s high, t low, t high. With the margin, a box of 0.2 to 0.5 in s takes 0.15 to
// 0.55; the widened box never leaves 0 to 1.
bool inBox(const float* box, double s, double t) {
  const double s0 = std::max(0.0, box[0] - kBoxMargin), s1 = std::min(1.0, box[1] + kBoxMargin);
  const double t0 = std::max(0.0, box[2] - kBoxMargin), t1 = std::min(1.0, box[3] + kBoxMargin);
  return s >= s0 && s <= s1 && t >= t0 && t <= t1;
}

// The distance of a member point from the line measured in the plane
// through the origin perpendicular to d.
double planeMiss(const double* o, const double* d, const double* p) {
  const double line[6] = {p[0], p[1], p[2], d[0], d[1], d[2]}, plane[6] = {o[0], o[1], o[2], d[0], d[1], d[2]};
  double x[3], offset = 0;
  // The huge value on failure lets a caller's std::min fall back on the other distance measure,
  // and fails any comparison with a gap.
  if (IntersLinPlaDbl(line, plane, x, &offset) != 0) return 1e30;
  const double r[3] = {x[0] - o[0], x[1] - o[1], x[2] - o[2]};
  return std::sqrt(dot3(r, r));
}

// A member accepted for a trimmed member: inside or on its trim, or its
// nearest boundary point within g of the line.
bool trimmedAccepts(const int32_t* member, const double* o, const double* d, double g, const double* work,
                    double* boundaryMiss) {
  *boundaryMiss = 0;
  if (!SgmBlobIsTrimmed(member)) return true;
  // Slots 2 and 3 of the work area are the foot CompTrimProjectToMember found last, so this must
  // run after that call for the same member and before another one.
  const double u = getDouble(reinterpret_cast<const int32_t*>(work), 2);
  const double v = getDouble(reinterpret_cast<const int32_t*>(work), 3);
  double uo = u, vo = v;
  int nu = 0, nv = 0;
  // A zero return means inside or on the trim within kTrimTol. Otherwise uo, vo hold the boundary
  // parameters that are evaluated below to measure the miss.
  if (TrmSfuvioo(1, member, u, v, kTrimTol, &nu, &nv, nullptr, &uo, &vo) == 0) return true;
  double r[SGM_SURFACE_RESULT_DOUBLES] = {};
  int st = 0;
  SrfevlDbl(member, uo, vo, 0, r, &st);
  if (st == 1) {
    *boundaryMiss = 1e30;
    return false;
  }
  *boundaryMiss = std::min(lineDistance(o, d, r), planeMiss(o, d, r));
  return *boundaryMiss <= g;
}

struct Member {
  const int32_t* blob = nullptr;
  int number = 0, offset = 0, inlineFlag = 0, id = 0;
  float box[4] = {};
};

// The member blob of a record (inline or by id); 0 or the read's status.
int memberBlob(const int32_t* data, const int32_t* rec, const int32_t** blob) {
  // Word 0 of a record selects the source: non-zero means the blob lies inside the composite's own
  // data at the offset in word 3, zero means it is looked up by the id in word 2.
  if (rec[0] != 0) {
    *blob = data + rec[3];
    return 0;
  }
  return SgmUGetSurfaceBlobById(rec[2], blob);
}

bool isSurfaceForm(const int32_t* blob) {
  return blob[0] >= SGM_SURFACE_FORM_FIRST && blob[0] <= SGM_SURFACE_FORM_LAST;
}

// Solves the Gram system of (a, b) against x; the determinant floored.
void solve2(const double* a, const double* b, const double* x, double* p, double* q) {
  // Least squares for p*a + q*b = x. For a = (1,0,0), b = (0,2,0), x = (3,4,0): det = 4, r1 = 3,
  // r2 = 8, giving p = 3 and q = 2. Flooring the determinant keeps its sign and avoids a division
  // by zero when a and b are parallel.
  const double g11 = dot3(a, a), g12 = dot3(a, b), g22 = dot3(b, b);
  double det = g11 * g22 - g12 * g12;
  if (std::fabs(det) < 1e-20) det = det < 0 ? -1e-20 : 1e-20;
  const double r1 = dot3(a, x), r2 = dot3(b, x);
  *p = (g22 * r1 - g12 * r2) / det;
  *q = (g11 * r2 - g12 * r1) / det;
}

}  // namespace

// Finds where the projection line meets the member by Gauss-Newton steps on the offset
// perpendicular to the line. The code is 0 for a hit, -1 when the nearest point misses the line, 3
// when the line runs along the surface, 1 when evaluation failed; with 1, work, result and nearest
// are left untouched.
void CompTrimProjectToMember(int mode, const double* projection, const int32_t* member, int order, double* work,
                             double* result, double* nearest, int* code) {
  const double* o = projection;
  const double* d = projection + 3;
  double u = 0.5, v = 0.5;
  // Mode 1 starts from the predicted parameters in slots 0 and 1. Stored values far outside the
  // unit square are ignored in favour of the middle of the patch.
  if (mode == 1 && work[0] >= -0.25 && work[0] <= 1.25 && work[1] >= -0.25 && work[1] <= 1.25) u = work[0], v = work[1];
  // First derivatives are needed for the step itself; second ones are fetched only when the caller
  // will differentiate the result twice.
  const int inner = order >= 2 ? 2 : 1;
  double r[SGM_SURFACE_RESULT_DOUBLES] = {};
  *code = kCodeFailed;
  double miss = 0;
  for (int it = 0; it < kProjectIterations; ++it) {
    int st = 0;
    SrfevlDbl(member, u, v, inner, r, &st);
    if (st == 1) {
      *code = kCodeFailed;
      return;
    }
    double e[3] = {r[0] - o[0], r[1] - o[1], r[2] - o[2]}, ep[3], au[3], av[3];
    perp(e, d, ep);
    perp(r + 6, d, au);
    perp(r + 9, d, av);
    miss = std::sqrt(dot3(ep, ep));
    const double g11 = dot3(au, au), g12 = dot3(au, av), g22 = dot3(av, av);
    const double det = g11 * g22 - g12 * g12;
    // Seen along the line, the two tangents are nearly parallel, so no unique step exists. The
    // test is relative to the tangent lengths, and its negated form also catches a NaN.
    if (!(det > 1e-14 * (g11 * g22 + 1e-300))) {
      *code = kCodeAlong;
      break;
    }
    double du = 0, dv = 0;
    solve2(au, av, ep, &du, &dv);
    // Clamping keeps the foot on the patch. If the line passes outside, the iteration settles on
    // the border and the remaining miss turns the code into -1.
    const double nu = std::clamp(u - du, 0.0, 1.0), nv = std::clamp(v - dv, 0.0, 1.0);
    const bool still = std::fabs(nu - u) < 1e-13 && std::fabs(nv - v) < 1e-13;
    u = nu, v = nv;
    if (still) {
      *code = miss <= 1e-9 * (1.0 + std::sqrt(dot3(r, r))) ? 0 : -1;
      break;
    }
    // When the steps run out before settling, a looser tolerance decides. This miss belongs to the
    // parameters before the last step, hence the new evaluation and check below.
    if (it == kProjectIterations - 1) *code = miss <= 1e-7 * (1.0 + std::sqrt(dot3(r, r))) ? 0 : -1;
  }
  if (*code == kCodeFailed) return;
  int st = 0;
  SrfevlDbl(member, u, v, inner, r, &st);
  std::copy(r, r + SGM_SURFACE_RESULT_DOUBLES, result);
  nearest[0] = r[0], nearest[1] = r[1], nearest[2] = r[2];
  nearest[3] = lineDistance(o, d, r);
  if (*code == 0 && nearest[3] > 1e-7 * (1.0 + std::sqrt(dot3(r, r)))) *code = -1;
  if (mode == 1) {
    // Running from the top down moves the two newer feet back one place without overwriting them.
    // Slots 2-3 then hold the newest foot, 4-5 the one before, 6-7 the oldest.
    for (int k = 7; k >= 4; --k) work[k] = work[k - 2];
    work[2] = u, work[3] = v;
    // Quadratic prediction of the next foot from the last three: u values 0.1, 0.2, 0.3 give 0.9 -
    // 0.6 + 0.1 = 0.4.
    work[0] = std::clamp(3 * work[2] - 3 * work[4] + work[6], 0.0, 1.0);
    work[1] = std::clamp(3 * work[3] - 3 * work[5] + work[7], 0.0, 1.0);
  } else {
    // A fresh search has no history, so all four pairs get the same foot and the next prediction
    // is that foot itself.
    for (int k = 0; k < 4; ++k) work[2 * k] = u, work[2 * k + 1] = v;
  }
}

// The pointer refers to the shared buffer, so the next evaluation clears or replaces the text;
// copy it if it must last.
const char* CompTrimLastText() { return memory().text; }

double CompTrimLastGap(double point[3]) {
  std::copy(memory().point, memory().point + 3, point);
  return memory().gap;
}

// Takes the base surface point at (s, t), projects it along the stored direction onto the cached
// member or else the first member that accepts it, and carries the base derivatives over to that
// member. Status 0 is success, 1 a wrong form, 2 a vanishing normal, 3 no usable member; a
// non-zero status from the base evaluation is passed on.
void CompTrimSrfevlDbl(const int32_t* blob, double s, double t, int order, double* work, int* status) {
  *status = 1;
  memory().text[0] = '\0';
  if (blob[0] != SGM_SURFACE_FORM_COMPOSITE_TRIM && blob[0] != SGM_SURFACE_FORM_ORDINARY_COMPOSITE_TRIM) return;
  // Order 11 asks for first derivatives but refuses the nearest-member fallback: without an
  // accepting member it ends with status 3.
  const bool quick = order == 11;
  order = quick ? 1 : std::clamp(order, 0, 3);
  // The cache and work area live in the blob, which evaluation writes.
  int32_t* data = const_cast<int32_t*>(blob + blob[5] - 1);
  s = std::clamp(s, 0.0, 1.0), t = std::clamp(t, 0.0, 1.0);
  const int32_t* projWords = data + data[2];
  double proj[6];
  for (int k = 0; k < 6; ++k) proj[k] = getDouble(projWords, k);
  const double* d = proj + 3;
  double workArea[8];
  int32_t* workWords = data + data[3];
  for (int k = 0; k < 8; ++k) workArea[k] = getDouble(workWords, k);
  const int n = data[4];
  int32_t* cache = data + data[5];
  const double g = std::max(static_cast<double>(getReal(data, 7)), 1e-5);
  // Member records start at word 12 of the cache block, 10 words each. Record 0 is the base
  // surface, always read as inline, which is why the member search starts at 1.
  const int32_t* base = data + cache[12 + 3];
  const double s0 = s, t0 = t;
  bool extrapolate = false;
  if (blob[0] == SGM_SURFACE_FORM_COMPOSITE_TRIM) {
    double so = s, to = t;
    int nu = 0, nv = 0;
    // Off the base's trim, evaluation moves to the returned boundary parameters. If that shift,
    // measured in model space by the first derivatives, exceeds the gap, the point is extrapolated
    // later: a derivative of length 10 over 0.01 is 0.1, beyond a gap of 0.05.
    if (TrmSfuvioo(2, base, s, t, kTrimTol, &nu, &nv, nullptr, &so, &to) != 0) {
      double q[SGM_SURFACE_RESULT_DOUBLES] = {};
      int st = 0;
      SrfevlDbl(base, so, to, 1, q, &st);
      const double a = std::sqrt(dot3(q + 6, q + 6)) * std::fabs(s - so);
      const double b = std::sqrt(dot3(q + 9, q + 9)) * std::fabs(t - to);
      if (std::sqrt(a * a + b * b) > g) extrapolate = true;
      s = so, t = to;
    }
  }
  double savedPoint[3] = {};
  // The second pass runs only when the first finds a vanishing normal; it takes derivatives
  // slightly inside and keeps the first pass's point.
  for (int pass = 0; pass < 2; ++pass) {
    double q[SGM_SURFACE_RESULT_DOUBLES] = {};
    int st = 0;
    SrfevlDbl(base, std::clamp(s, 0.0, 1.0), std::clamp(t, 0.0, 1.0), std::max(order, 1), q, &st);
    if (st != 0) {
      *status = st;
      return;
    }
    // Only the line's origin moves to the base point, and only in the local copy; the direction
    // stays as stored.
    proj[0] = q[0], proj[1] = q[1], proj[2] = q[2];
    double m[SGM_SURFACE_RESULT_DOUBLES] = {}, nearest[4] = {};
    bool accepted = false;
    // The cached member first.
    if (cache[4] != 0) {
      Member c;
      c.inlineFlag = cache[6], c.offset = cache[5], c.id = cache[7];
      for (int k = 0; k < 4; ++k) c.box[k] = getReal(cache, 8 + k);
      if (inBox(c.box, s, t)) {
        const int32_t rec[4] = {c.inlineFlag, 0, c.id, c.offset};
        // A cached member that cannot be read just leads to the full search, where the same
        // failure in a candidate ends the evaluation with a message.
        if (memberBlob(data, rec, &c.blob) == 0 && isSurfaceForm(c.blob)) {
          int code = 0;
          CompTrimProjectToMember(1, proj, c.blob, order, workArea, m, nearest, &code);
          if (code <= 0) {
            bool hit = code == 0 || nearest[3] <= g || planeMiss(proj, d, nearest) <= g;
            double bm = 0;
            if (hit) hit = trimmedAccepts(c.blob, proj, d, g, workArea, &bm);
            accepted = hit;
          }
        }
      }
    }
    if (!accepted) {
      double H = 1e10;
      int B = 0;
      double best[SGM_SURFACE_RESULT_DOUBLES] = {};
      for (int j = 1; j < n && !accepted; ++j) {
        const int32_t* rec = cache + 12 + 10 * j;
        float box[4];
        for (int k = 0; k < 4; ++k) box[k] = getReal(rec, 6 + k);
        if (!inBox(box, s, t)) continue;
        const int32_t* mb = nullptr;
        if (memberBlob(data, rec, &mb) != 0 || !isSurfaceForm(mb)) {
          int label = 0;
          (void)DbGetSurfaceLabelFromId(rec[2], &label);
          (void)MsgToFormC(SGM_MSG_COMPOSITE_MEMBER_MISSING, 4, 38000000, &label, nullptr, 0, nullptr);
          *status = kStsNoPoint;
          return;
        }
        int code = 0;
        double r[SGM_SURFACE_RESULT_DOUBLES] = {}, near[4] = {};
        CompTrimProjectToMember(0, proj, mb, order, workArea, r, near, &code);
        if (code > 0 && code != kCodeAlong) continue;
        double missHere = 0;
        if (code < 0) {
          missHere = std::min(near[3], planeMiss(proj, d, near));
          // Remembers the closest miss for the gap fill. B is only tested against zero afterwards,
          // to tell whether there was any candidate at all.
          if (missHere < H) H = missHere, B = rec[0] != 0 ? 10000 + j : rec[2], std::copy(r, r + 21, best);
        }
        if (code == kCodeAlong) continue;
        if (code == 0 || missHere <= g) {
          // The cache is set before the trim test, so a member its trim rejects is remembered too;
          // the next evaluation repeats the box, distance and trim tests before using it.
          cache[4] = j, cache[5] = rec[3], cache[6] = rec[0], cache[7] = rec[2];
          for (int k = 0; k < 4; ++k) putReal(cache, 8 + k, box[k]);
          double bm = 0;
          if (trimmedAccepts(mb, proj, d, g, workArea, &bm)) {
            std::copy(r, r + 21, m);
            accepted = true;
          } else if (bm < H) {
            H = bm, B = rec[0] != 0 ? 10000 + j : rec[2], std::copy(r, r + 21, best);
          }
        }
      }
      if (!accepted) {
        if (quick) {
          *status = kStsNoPoint;
          return;
        }
        std::copy(best, best + 21, m);
        if (B == 0) {
          std::snprintf(memory().text, sizeof memory().text, "%s%s%s%s%s",
                        "ERROR -- Composite Trim Surface Evaluator cannot ",
                        "compute a point on surface!  The problem ", "is a vertical surface.   Check the geometry, ",
                        "change view orientation, ", "Delete and Rebuild the Composite Trim Surface!");
          *status = kStsNoPoint;
          return;
        }
        // The point is still returned; only the text reports the gap. With g = 0.01, H = 0.03
        // exceeds 0.02 and is printed as 0.06, and up to H = 10.01 the text speaks of automatic
        // filling.
        if (H > 2 * g) {
          std::snprintf(
              memory().text, sizeof memory().text,
              "WARNING -- The Composite Trim Surface Evaluator has detected a large gap (or missing "
              "surface) of %7.5f.  The design build gap is %7.5f.  %s",
              2 * H, g,
              H <= 1001 * g ? "Automatic gap fill invoked!" : "Delete and Rebuild the Composite Trim Surface!");
          memory().text[sizeof memory().text - 1] = '\0';
          const double dp[3] = {m[0] - memory().point[0], m[1] - memory().point[1], m[2] - memory().point[2]};
          // Both the size and the place must differ by more than 0.1, so neighbouring evaluations
          // over one gap do not keep replacing the record.
          if (std::fabs(H - memory().gap) > 0.1 && std::sqrt(dot3(dp, dp)) > 0.1) {
            memory().gap = H;
            std::copy(m, m + 3, memory().point);
          }
        }
      }
    }
    // Saves the feet in the blob to seed the next evaluation. The earlier returns skip this and
    // leave the stored work area as it was.
    for (int k = 0; k < 8; ++k) putDouble(workWords, k, workArea[k]);
    if (extrapolate) {
      // Extends the member by its tangent plane: the line through the base point at the original
      // parameters is cut with the plane at m. If the plane is nearly parallel to the direction,
      // the boundary point stays.
      SrfevlDbl(base, s0, t0, std::max(order, 1), q, &st);
      double nrm[3] = {m[3], m[4], m[5]};
      const double ln = std::sqrt(dot3(nrm, nrm));
      if (ln > 0) {
        for (double& x : nrm) x /= ln;
        if (std::fabs(dot3(nrm, d)) > 1e-10) {
          const double line[6] = {q[0], q[1], q[2], d[0], d[1], d[2]};
          const double plane[6] = {m[0], m[1], m[2], nrm[0], nrm[1], nrm[2]};
          double x[3], offset = 0;
          if (IntersLinPlaDbl(line, plane, x, &offset) == 0) std::copy(x, x + 3, m);
        }
      }
    }
    // Derivatives through the projection.
    double au[3], av[3];
    perp(m + 6, d, au);
    perp(m + 9, d, av);
    double us, vs, ut, vt, qs[3], qt[3];
    perp(q + 6, d, qs);
    perp(q + 9, d, qt);
    // Base and member agree when seen along d, so the projected tangents give the rates of u and
    // v. With d = (0,0,1), base s-tangent (1,0,0) and member tangents (2,0,1) and (0,1,0), us =
    // 0.5 and vs = 0, so the s-derivative is (1,0,0.5).
    solve2(au, av, qs, &us, &vs);
    solve2(au, av, qt, &ut, &vt);
    const double *Mu = m + 6, *Mv = m + 9, *Muu = m + 12, *Mvv = m + 15, *Muv = m + 18;
    auto quad = [&](double a1, double b1, double a2, double b2, double* out) {
      for (int c = 0; c < 3; ++c) out[c] = a1 * a2 * Muu[c] + (a1 * b2 + b1 * a2) * Muv[c] + b1 * b2 * Mvv[c];
    };
    std::fill(work, work + 21, 0.0);
    std::copy(m, m + 3, work);
    for (int c = 0; c < 3; ++c) {
      work[6 + c] = us * Mu[c] + vs * Mv[c];
      work[9 + c] = ut * Mu[c] + vt * Mv[c];
    }
    // Second derivative by the chain rule: the member's curvature term k, plus the tangent
    // combination that makes the projected sum equal the base's own second derivative.
    auto second = [&](double a1, double b1, double a2, double b2, const double* Qab, double* out) {
      double k[3], rhs[3], rp[3];
      quad(a1, b1, a2, b2, k);
      for (int c = 0; c < 3; ++c) rhs[c] = Qab[c] - k[c];
      perp(rhs, d, rp);
      double x = 0, y = 0;
      solve2(au, av, rp, &x, &y);
      for (int c = 0; c < 3; ++c) out[c] = k[c] + x * Mu[c] + y * Mv[c];
    };
    if (order >= 2) {
      second(us, vs, us, vs, q + 12, work + 12);
      second(ut, vt, ut, vt, q + 15, work + 15);
    }
    // The mixed derivative is filled for order 3 only; at order 2 its slots stay zero.
    if (order >= 3) second(us, vs, ut, vt, q + 18, work + 18);
    *status = 0;
    // Order 0 ends here with the normal slots still zero, so a degenerate point is not detected
    // for it.
    if (order < 1) return;
    double N[3] = {work[7] * work[11] - work[8] * work[10], work[8] * work[9] - work[6] * work[11],
                   work[6] * work[10] - work[7] * work[9]};
    std::copy(N, N + 3, work + 3);
    if (std::sqrt(dot3(N, N)) > 1e-20) {
      if (pass == 1) std::copy(savedPoint, savedPoint + 3, work);
      return;
    }
    *status = 2;
    if (pass == 1) {
      std::copy(savedPoint, savedPoint + 3, work);
      return;
    }
    std::copy(work, work + 3, savedPoint);
    // Steps towards the middle of the square, so the nudged parameters stay in range: 0 becomes
    // 0.0005 and 1 becomes 0.9995.
    s += s < 0.5 ? kDegenerateStep : -kDegenerateStep;
    t += t < 0.5 ? kDegenerateStep : -kDegenerateStep;
  }
}
