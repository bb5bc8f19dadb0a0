// Surface refit through a curvature-spaced grid and the quick area
// estimate.
#include "solidtools/pstools/psrefit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "geom/eval/geobicubicldp.h"
#include "geom/eval/geoblobread.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfmapped.h"
#include "geom/eval/geosurfretry.h"
#include "geom/math/blobheader.h"
#include "geom/build/bsplinesurface.h"
#include "sgm/sgmugtag.h"
#include "sgm/toolkit/sgmfaceimage.h"
#include "solidtools/pstools/psface2trim.h"
#include "solidtools/pstools/psgridbicubic.h"
#include "solidtools/pstools/psrefitspacing.h"
#include "solidtools/pstools/psretrim.h"
#include "utilities/memory/memprobe.h"
#include "utilities/message/message.h"

namespace psrefit_impl {

constexpr int kFrame = GEOM_ORIGIN_OWN;
constexpr int kMaxValues = 1000;
// Upper limit for nu * nv, tested again in each round because halving spans makes the grid grow.
constexpr int kMaxPoints = 5000;
constexpr int kMsgType = 4;
constexpr int kMsgBase = 38000000;
constexpr int kMsgUList = 38000155;
constexpr int kMsgVList = 38000156;
constexpr int kMsgTooMany = 38001321;
constexpr int kKind = 5;
// The class of a surface in pick-list names.
constexpr int kSurfaceClass = 5;
// The shortest surface blob: its header.
constexpr int kMinWords = 28;
// Rounds of checking the fit against the surface, and the share of the
// tolerance a checked point may deviate: the curvature spacing alone
// leaves bicubic patches of doubly curved surfaces (a torus) well beyond
// the tolerance between the grid lines.
constexpr int kCheckRounds = 8;
constexpr double kCheckShare = 0.8;

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Whether *result holds a buffer of an earlier call.
bool g_held = false;

// Returns zeroed words, or null for a count of 0 or less or when the allocation fails.
int32_t* allocWords(long long words) {
  void* block = nullptr;
  if (words <= 0 || MemGet(1, static_cast<unsigned>(4 * words), &block) != 0) return nullptr;
  std::memset(block, 0, static_cast<size_t>(4 * words));
  return static_cast<int32_t*>(block);
}
// Takes the pointer by reference and clears it, so a second call on the same variable does
// nothing.
void freeWords(int32_t*& p) {
  if (!p) return;
  void* block = p;
  MemGet(2, 0, &block);
  p = nullptr;
}

// The debug options of the REFIT variable: fields read, the integer, the
// double and the word.
struct DebugOptions {
  int fields = 0, integer = 0;
  double real = 0.0;
  std::string word;
  // Needs all three fields, so an incomplete options file switches nothing on. The word has to
  // begin with the prefix, not match it in full.
  bool has(const char* prefix) const { return fields == 3 && word.rfind(prefix, 0) == 0; }
};

DebugOptions readDebugOptions() {
  DebugOptions d;
  const char* env = std::getenv("REFIT");
  if (!env || std::strncmp(env, "kv8refitfile", 12) != 0) return d;
  std::FILE* f = std::fopen("/tmp/kv8refitfile", "r");
  if (!f) return d;
  char word[256] = {};
  const int n = std::fscanf(f, "%d%lf%255s", &d.integer, &d.real, word);
  std::fclose(f);
  // fscanf returns a negative value for an empty file; that counts as no fields.
  d.fields = n < 0 ? 0 : n;
  d.word = word;
  std::printf("SurfaceRefit debug options: n=%d  iDebug=%d  dDebug=%10.7f  sDebug=%s\n", d.fields, d.integer, d.real,
              word);
  return d;
}

// The form number alone does not settle it: the last word of the header must hold the bicubic kind
// too.
bool isBicubic(const int32_t* s) { return s[0] == SGM_SURFACE_FORM_PATCH_NETWORK && s[s[5] - 1] == kKind; }

float blobArea(const int32_t* blob) {
  float a = -1.0f;
  if (SgmBlobSurfaceAreaChecked(blob, &a) != 0) a = -1.0f;
  return a;
}

// The B-spline of order 4 x 4 (form 1001) of a bicubic blob into a new
// buffer of the size the conversion asks plus 5000 doubles.
int bicubicToSurface(const int32_t* bicubic, double area, int convert, long long extraDoubles, int32_t** out) {
  const int hl = bicubic[5];
  const long long a = bicubic[hl], b = bicubic[hl + 1];
  // The larger of two estimates in doubles, the second turned from words into doubles and rounded
  // up. For a 2 x 2 grid the first one is 18 * 4 + 12 + 5012 = 5096.
  const long long doubles =
      std::max((12 * a - 6) * (3 * b - 2) + 6 * a + 5012, (SgmBicubicBSplineWords(bicubic) + 1) / 2);
  std::vector<int32_t> dbl(static_cast<size_t>(2 * doubles), 0);
  if (SgmBicubicToBSpline(kFrame, bicubic, dbl.data()) != 0) return PS_REFIT_BSPLINE_CONVERSION;
  // The last header word marks a body stored in doubles. Without the mark, reading the values
  // below as doubles would give nonsense.
  if (std::memcmp(dbl.data() + hl - 1, "Dbl ", 4) != 0) return PS_REFIT_NOT_DOUBLE;
  const int32_t* d = dbl.data() + hl;
  const int pu = d[0], pv = d[1], ku = d[2], kv = d[3], rational = d[4];
  const int w5 = d[5], w6 = d[6], pad = d[10];
  const double* vals = reinterpret_cast<const double*>(d + 13 + pad + 2 * (w5 + w6));
  const size_t nuk = static_cast<size_t>(pu + ku), nvk = static_cast<size_t>(pv + kv);
  const size_t npts = static_cast<size_t>(pu) * static_cast<size_t>(pv);
  std::vector<float> uk(nuk), vk(nvk), w(rational ? npts : 0), p(3 * npts);
  // One running index reads the values in their stored order: u knots, v knots, weights if
  // rational, then points. The order of the four loops must not change. The values are narrowed to
  // float for the builder.
  size_t at = 0;
  for (float& x : uk) x = static_cast<float>(vals[at++]);
  for (float& x : vk) x = static_cast<float>(vals[at++]);
  for (float& x : w) x = static_cast<float>(vals[at++]);
  for (float& x : p) x = static_cast<float>(vals[at++]);
  const long long words = 2 * (doubles + extraDoubles);
  int32_t* blob = allocWords(words);
  if (!blob) return PS_REFIT_BSPLINE_BUILD;
  const int nuk32 = static_cast<int>(nuk), nvk32 = static_cast<int>(nvk), transform = 0, origin = kFrame;
  const int capacity = static_cast<int>(words);
  const double u0 = 0.0, u1 = 1.0;
  float matrix[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  int st = 0;
  SGM_BUILD_BSPLINE_SURFACE_DBL(&pu, &pv, &ku, &kv, p.data(), &rational, w.empty() ? nullptr : w.data(), &nuk32,
                                uk.data(), &nvk32, vk.data(), &u0, &u1, &u0, &u1, &transform, matrix, &origin, &convert,
                                &capacity, &area, blob, &st);
  // The buffer is freed here and *out is left alone, so the caller has nothing to release after a
  // failure.
  if (st != 0) {
    freeWords(blob);
    return PS_REFIT_BSPLINE_BUILD;
  }
  *out = blob;
  return 0;
}

}  // namespace psrefit_impl

// Works in stages: choose the surface S to fit, lay out grid lines, fit a bicubic and refine it
// until it stays within tolerance, convert it to a B-spline if nurbs is set, and put the loops
// back if the source was trimmed. The buffer in *result belongs to this routine: the next call, or
// one with PS_REFIT_RELEASE, frees it when given the same pointer. *result must be null or hold
// such a buffer, and it can be set even when the status is not 0.
int SurfaceRefit(int mode, const int32_t* blob, int entityId, int nurbs, double tolerance, int32_t** result) {
  using namespace psrefit_impl;
  tolerance = std::max(tolerance, 0.00001);
  const bool messages = mode == PS_REFIT_MESSAGES;
  // A single flag serves all callers, so it speaks only for the buffer of the latest call.
  if (g_held && *result) freeWords(*result);
  g_held = false;
  // Returns before the blob is looked at; a release needs just the result pointer.
  if (mode == PS_REFIT_RELEASE) return 0;
  const DebugOptions debug = readDebugOptions();

  // The surface to refit, and the trimmed surface whose loops the result
  // takes over: the input, or the trimmed surface a modeller face converts
  // into.
  const int32_t* S = blob;
  const int32_t* source = blob;
  std::vector<int32_t> converted;
  const char* kind = nullptr;
  bool trimmed = blob[0] == SGM_SURFACE_FORM_TRIMMED;
  // A trimmed surface whose counts or parent position reach past its length is bad data.
  if (trimmed && !SgmSurfaceFormDataFits(blob)) return PS_REFIT_CONVERSION;
  // The word after the header holds the parent's position, and the result is 2 less than the sum.
  // With a header of 28 words and a position of 11, S starts at word 37.
  if (trimmed) S = blob + blob[5] + blob[blob[5]] - 2;

  int subStatus = 0, nu = 0, nv = 0;
  int32_t* fitted = nullptr;  // the bicubic
  int32_t* second = nullptr;  // the B-spline handed to the re-trimming
  // The common exit. It frees the working buffers but spares a fit that *result points to, since
  // that one is released by the next call.
  auto finish = [&](int st) {
    freeWords(second);
    if (fitted && fitted != *result) freeWords(fitted);
    if (debug.has("Success") || debug.has("Green")) {
      const char* option = nurbs ? "NURBS" : "CUBIC";
      if (st != 0) {
        std::printf("SurfaceRefit Option=%s  Error1=%d  Error2=%d\n", option, st, subStatus);
      } else {
        if (kind) std::printf("COS Solution=%s  ", kind);
        std::printf("SurfaceRefit Option=%s Successful -- NumU=%-2d  NumV=%-2d  NPatch=%d\n", option, nu - 1, nv - 1,
                    (nu - 1) * (nv - 1));
      }
      std::fflush(stdout);
    }
    return st;
  };
  // A copy of blob as the held result.
  auto holdCopy = [&](const int32_t* from) {
    // Word 1 of a blob is its length in words.
    int32_t* copy = allocWords(from[1]);
    if (!copy) return false;
    std::memcpy(copy, from, 4 * static_cast<size_t>(from[1]));
    *result = copy;
    g_held = true;
    return true;
  };

  // The debug word "Green" skips the conversion, so the face blob itself is sampled as the
  // surface.
  if (blob[0] == SGM_SURFACE_FORM_CAD_FACE && !debug.has("Green")) {
    // The face as a trimmed surface of its own, refitted through its
    // parent and trimmed by its loops again.
    if (PSFace2TrimSf(0, blob) != 0) return finish(PS_REFIT_CONVERSION);
    const int bytes = SgmGenSurfaceSize();
    if (bytes < 4 * kMinWords) return finish(PS_REFIT_CONVERSION);
    converted.assign(static_cast<size_t>(bytes) / 4, 0);
    int copied = 1;
    SgmGenSurfaceCopy(bytes, converted.data(), &copied);
    // The length is checked against the header size and the copied bytes before the words behind
    // it are used.
    if (copied != 0 || converted[1] < kMinWords || converted[1] > bytes / 4) return finish(PS_REFIT_CONVERSION);
    source = converted.data();
    S = source;
    if (source[0] == SGM_SURFACE_FORM_MAPPED) {
      kind = "OTS";
      if (debug.has("OtsOut")) {
        if (!holdCopy(source)) return finish(PS_REFIT_CONVERSION);
        std::printf("SurfaceRefit -- Returning the OTS surface!\n");
        return 0;
      }
    } else if (source[0] == SGM_SURFACE_FORM_TRIMMED) {
      kind = "TrimSf";
      trimmed = true;
      const int h = source[5];
      // Uses the same arithmetic as the parent position below, so that S starts inside the
      // converted blob.
      if (h <= 0 || h >= source[1] || source[h] < 2 || h + source[h] - 2 >= source[1])
        return finish(PS_REFIT_CONVERSION);
      S = source + h + source[h] - 2;
      // A trimmed sphere is handed over as converted, without a fit, whichever form was asked for.
      if (S[0] == SGM_SURFACE_FORM_SPHERE) return finish(holdCopy(source) ? 0 : PS_REFIT_CONVERSION);
    } else {
      kind = "Trivial";
    }
  }
  // Read once from the source and written into the results later; the area of the fit itself is
  // not measured.
  const float inputArea = blobArea(source);

  // Nothing to do, or a surface this refit does not take.
  const int hS = S[5];
  if (!nurbs && isBicubic(S)) return finish(PS_REFIT_NOTHING_TO_DO);
  if (nurbs && S[0] == SGM_SURFACE_FORM_BSPLINE &&
      (S[hS + 1] < 4 || S[hS + 2] < 4 || (S[hS + 1] == 4 && S[hS + 2] == 4 && S[hS + 3] == 0)))
    return finish(PS_REFIT_NOTHING_TO_DO);
  // The form number itself is the status for these two forms.
  if (S[0] == SGM_SURFACE_FORM_COMPOSITE_TRIM || S[0] == SGM_SURFACE_FORM_REFERENCE) return finish(S[0]);
  if (S[0] < 1001 || S[0] > 1050) return finish(PS_REFIT_EVALUATION);

  if (nurbs && isBicubic(S)) {
    // A copy is needed because S lies in the caller's or the converted blob, while fitted is freed
    // further down. No sampling takes place, so the patches stay as they are.
    fitted = allocWords(S[1] + 16);
    if (!fitted) return finish(PS_REFIT_GRID_FIT);
    std::memcpy(fitted, S, 4 * static_cast<size_t>(S[1]));
    nu = S[hS], nv = S[hS + 1];
  } else {
    // Grid-line parameters.
    std::vector<double> uv(kMaxValues), vv(kMaxValues);
    const double range[2] = {0.0, 1.0};
    subStatus = SgmSurfaceParamSpacing(0, S, 1, tolerance, 0.5, range, kMaxValues, uv.data(), &nu);
    // A patch needs two grid lines in each direction, so a shorter list counts as a failure.
    if (subStatus != 0 || nu < 2) {
      if (messages) MsgToFormC(kMsgUList, kMsgType, kMsgBase, nullptr, nullptr, 0, nullptr);
      return finish(PS_REFIT_U_LIST);
    }
    subStatus = SgmSurfaceParamSpacing(0, S, 2, tolerance, 0.5, range, kMaxValues, vv.data(), &nv);
    if (subStatus != 0 || nv < 2) {
      if (messages) MsgToFormC(kMsgVList, kMsgType, kMsgBase, nullptr, nullptr, 0, nullptr);
      return finish(PS_REFIT_V_LIST);
    }
    std::vector<double> us(uv.begin(), uv.begin() + nu), vs(vv.begin(), vv.begin() + nv);
    float m[12] = {};
    // S is the parent inside a trimmed blob, so the transform of the outer blob has to be applied
    // to the samples. Surfaces converted from a modeller face, where kind is set, are not placed.
    const bool place = trimmed && !kind && blob[GEOM_BLOB_TRANSFORM] != 0;
    if (place) GeomBlobGetReals(blob, GEOM_BLOB_MATRIX, m, 12);
    // S at (u, v): point, normal, Su, Sv, placed like the input.
    auto sampleAt = [&](double u, double v, double* r) {
      const int st = SrfevlDblRetryShim(S, u, v, 1, r);
      if (st != 0 || !place) return st;
      for (int k = 0; k < 4; ++k) {
        // The normal is left unplaced; the fit and the check below do not use it.
        if (k == 1) continue;
        // A separate array, because each new coordinate needs all three old ones. The translation
        // is added to the point alone, not to the derivatives.
        double y[3];
        for (int row = 0; row < 3; ++row)
          y[row] = m[4 * row] * r[3 * k] + m[4 * row + 1] * r[3 * k + 1] + m[4 * row + 2] * r[3 * k + 2] +
                   (k == 0 ? m[4 * row + 3] : 0.0);
        std::copy(y, y + 3, r + 3 * k);
      }
      return 0;
    };
    // Each round fits the whole grid anew, checks it and halves the spans of bad patches. It ends
    // when no patch is bad, at an error, or with the fit of round 8, which is accepted without a
    // check.
    for (int round = 0;; ++round) {
      nu = static_cast<int>(us.size()), nv = static_cast<int>(vs.size());
      // 70 x 70 = 4900 points pass; 71 x 71 = 5041 do not.
      if (static_cast<long long>(nu) * nv > kMaxPoints) {
        if (messages) {
          const int ints[2] = {nu * nv, 2 * (48 * nu * nv + nu + nv)};
          char name[81] = {};
          SgmEntityPicklistName(kSurfaceClass, -entityId, 80, name);
          const char* strings[1] = {name};
          MsgToFormC(kMsgTooMany, kMsgType, kMsgBase, ints, nullptr, 1, strings);
        }
        return finish(PS_REFIT_TOO_MANY_POINTS);
      }
      // Sample points and derivatives, v outer.
      const long long bytes =
          ((static_cast<long long>(3 * nv - 2) * (nu - 1) + static_cast<long long>(nu) * (2 * nv - 1)) * 3 +
           (nv + nu + 1101) / 2) *
              40 +
          8;
      // The byte estimate is rounded up to words. For nu = nv = 2 it is (30 + 552) * 40 + 8 =
      // 23288 bytes, or 5822 words; the grid's own size wins if it is larger.
      const long long words = std::max((bytes + 3) / 4, SgmGridSurfaceWords(nu, nv) + 8);
      // *result still points to the fit of the previous round. If it were not cleared, a failed
      // allocation would leave it on freed memory, and the next call would free that again.
      if (*result == fitted) *result = nullptr;
      freeWords(fitted);
      fitted = allocWords(words);
      if (!fitted) return finish(PS_REFIT_GRID_FIT);
      *result = fitted;
      // Held from here on, so an error return during sampling or checking leaves the buffer to be
      // freed by the next call.
      g_held = true;
      const size_t np = static_cast<size_t>(nu) * static_cast<size_t>(nv);
      std::vector<double> pts(3 * np), tans(6 * np);
      // Two flags per point, one for each direction: both tangents come from the surface and need
      // not be estimated.
      std::vector<int16_t> flags(2 * np, PS_GRID_GIVEN);
      for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
          double r[12] = {};
          subStatus = sampleAt(us[static_cast<size_t>(i)], vs[static_cast<size_t>(j)], r);
          if (subStatus != 0) return finish(PS_REFIT_EVALUATION);
          // u runs fastest: with nu = 4, the point i = 1, j = 2 has index 9.
          const size_t k = static_cast<size_t>(j) * static_cast<size_t>(nu) + static_cast<size_t>(i);
          std::copy(r, r + 3, &pts[3 * k]);
          std::copy(r + 6, r + 12, &tans[6 * k]);
        }
      subStatus = SgmGridSurfaceFit(1, kFrame, nu, nv, pts.data(), fitted, tans.data(), flags.data());
      if (subStatus != 0) return finish(PS_REFIT_GRID_FIT);
      // The last fit is taken as it is, because halving after it would have no fit to follow.
      if (round == kCheckRounds) break;
      // The fit at nine points of every patch against the surface (the
      // nearest point from the patch's own parameters); the spans of a patch
      // that leaves the tolerance are halved.
      std::vector<char> splitU(static_cast<size_t>(nu), 0), splitV(static_cast<size_t>(nv), 0);
      const int hl = fitted[5];
      bool any = false;
      for (int r = 0; r + 1 < nv; ++r)
        for (int i = 0; i + 1 < nu; ++i) {
          // The fit has grid parameters of its own, stored after the two counts: nu values for u,
          // then nv values for v. They need not equal us and vs, so the two are matched by patch
          // and by the fractions s and t.
          const double g0 = GeomBlobReal(fitted, hl + 2 + i), g1 = GeomBlobReal(fitted, hl + 3 + i);
          const double h0 = GeomBlobReal(fitted, hl + 2 + nu + r), h1 = GeomBlobReal(fitted, hl + 3 + nu + r);
          bool bad = false;
          for (int a = 1; a <= 3 && !bad; ++a)
            for (int c = 1; c <= 3 && !bad; ++c) {
              // The fractions are 0.25, 0.5 and 0.75, which keeps the test points off the grid
              // lines, where the fit was given its data.
              const double s = 0.25 * a, t = 0.25 * c;
              double f[21];
              int st = 0;
              SrfevlDblBicubicGrid(fitted, g0 + s * (g1 - g0), h0 + t * (h1 - h0), 0, f, &st);
              if (st != 0) return finish(PS_REFIT_GRID_FIT);
              // The same fraction of the same span on the surface serves as the first guess for
              // the nearest point.
              double u = us[static_cast<size_t>(i)] + s * (us[static_cast<size_t>(i) + 1] - us[static_cast<size_t>(i)]);
              double v = vs[static_cast<size_t>(r)] + t * (vs[static_cast<size_t>(r) + 1] - vs[static_cast<size_t>(r)]);
              double q[12] = {};
              // Newton-like steps, at most 12, towards the point of the surface nearest to f. Each
              // solves a 2 x 2 system that makes the remaining gap perpendicular to both
              // derivatives. With Su = (2, 0, 0), Sv = (0, 1, 0) and a gap of (0.2, 0, 0), du is
              // -0.4 / 4 = -0.1.
              for (int it = 0; it < 12; ++it) {
                if (sampleAt(u, v, q) != 0) return finish(PS_REFIT_EVALUATION);
                const double d[3] = {q[0] - f[0], q[1] - f[1], q[2] - f[2]};
                const double* su = q + 6;
                const double* sv = q + 9;
                const double a11 = dot3(su, su), a12 = dot3(su, sv), a22 = dot3(sv, sv);
                const double b1 = -dot3(su, d), b2 = -dot3(sv, d), det = a11 * a22 - a12 * a12;
                // Stops where the derivatives are parallel or zero, as at a pole, and also for
                // NaN; the current u and v are then kept.
                if (!(std::fabs(det) > 1e-300)) break;
                const double du = (b1 * a22 - b2 * a12) / det, dv = (a11 * b2 - a12 * b1) / det;
                // Clamped so that a step cannot leave the unit square the surface is evaluated on.
                u = std::clamp(u + du, 0.0, 1.0), v = std::clamp(v + dv, 0.0, 1.0);
                if (std::fabs(du) + std::fabs(dv) < 1e-12) break;
              }
              // u and v may have moved since q was computed, so the point is evaluated again
              // before the distance is taken.
              if (sampleAt(u, v, q) != 0) return finish(PS_REFIT_EVALUATION);
              // With a tolerance of 0.01 a point may lie up to 0.008 away.
              if (std::hypot(q[0] - f[0], q[1] - f[1], q[2] - f[2]) > kCheckShare * tolerance) bad = true;
            }
          // Grid lines cross the whole surface, so one bad patch splits its u span in all rows and
          // its v span in all columns.
          if (bad) splitU[static_cast<size_t>(i)] = splitV[static_cast<size_t>(r)] = 1, any = true;
        }
      if (!any) break;
      auto halve = [](std::vector<double>& values, const std::vector<char>& split) {
        std::vector<double> out;
        for (size_t k = 0; k < values.size(); ++k) {
          out.push_back(values[k]);
          // The values 0, 0.5, 1 with the first span marked become 0, 0.25, 0.5, 1. The last value
          // begins no span, so its flag is not looked at.
          if (k + 1 < values.size() && split[k]) out.push_back(0.5 * (values[k] + values[k + 1]));
        }
        values = std::move(out);
      };
      halve(us, splitU), halve(vs, splitV);
    }
    GeomBlobSetReal(fitted, GEOM_SURFACE_AREA, inputArea);
    if (!kind) SgmBlobGetClosureFlags(blob, &fitted[GEOM_SURFACE_CLOSED_U], &fitted[GEOM_SURFACE_CLOSED_V]);
  }

  // The bicubic becomes the held result, or its B-spline form does.
  int32_t* mapping = nullptr;  // the surface the loops are mapped onto
  if (nurbs) {
    const int hl = fitted[5];
    nu = fitted[hl], nv = fitted[hl + 1];
    // Detaches the bicubic from the result, so that finish frees it if the conversion fails.
    if (*result == fitted) *result = nullptr, g_held = false;
    int32_t* bs = nullptr;
    subStatus = bicubicToSurface(fitted, inputArea, 0, 5000, &bs);
    if (subStatus != 0) return finish(subStatus);
    *result = bs;
    g_held = true;
    if (trimmed) {
      // Loops need a second B-spline, built with convert set to 1, to be mapped onto. It gets
      // extra room for the length of the first one, and finish frees it.
      subStatus = bicubicToSurface(fitted, inputArea, 1, 5000 + bs[1], &second);
      if (subStatus != 0) return finish(subStatus);
      mapping = second;
    }
    freeWords(fitted);
  } else {
    *result = fitted;
    g_held = true;
    mapping = fitted;
  }
  // The bicubic now belongs to *result. The re-trimming below frees *result and may then fail; a
  // pointer left here would make finish free the same block twice.
  fitted = nullptr;

  if (trimmed) {
    // Carry the loops of the input over to the refitted parent.
    const long long words = 2LL * (*result)[1] + 200000;
    int32_t* out = allocWords(words);
    if (!out) return finish(PS_REFIT_RETRIM);
    subStatus = SgmTrimSurfaceRetrim(source, mapping, *result, tolerance, inputArea, out, words);
    // Must come after the re-trimming: without nurbs, mapping points to this same buffer.
    freeWords(*result);
    g_held = false;
    if (subStatus != 0) {
      freeWords(out);
      // Running out of memory keeps its own status; other causes are merged into one, and the
      // debug trace prints the detailed code.
      return finish(subStatus == PS_RETRIM_MEMORY ? PS_RETRIM_MEMORY : PS_REFIT_RETRIM);
    }
    *result = allocWords(out[1]);
    if (!*result) {
      freeWords(out);
      return finish(PS_REFIT_RETRIM);
    }
    std::memcpy(*result, out, 4 * static_cast<size_t>(out[1]));
    freeWords(out);
    g_held = true;
  }

  // Finish: the area and the input's closure flags.
  GeomBlobSetReal(*result, GEOM_SURFACE_AREA, inputArea);
  if (!kind) SgmBlobGetClosureFlags(blob, &(*result)[GEOM_SURFACE_CLOSED_U], &(*result)[GEOM_SURFACE_CLOSED_V]);
  return finish(0);
}

// Multiplies the mean length of Su by the mean height of Sv across it, both taken over a small
// grid in the unit square. A flat 2 by 3 rectangle gives 2 * 3 = 6. Returns -1 for a form outside
// 1001 to 1050 or when an evaluation fails.
double SgmSurfaceAreaEstimate(const int32_t* blob) {
  using namespace psrefit_impl;
  if (blob[0] < 1001 || blob[0] > 1050) return -1.0;
  auto eval = [blob](double u, double v, double* r) {
    int st = 0;
    SrfevlDbl(blob, u, v, 1, r, &st);
    return st;
  };
  double r[21];
  double A = 0.0, B = 0.0;
  // Four probes compare the size of the derivatives in u and v; the longer direction then gets
  // more samples.
  for (double u : {1.0 / 3, 2.0 / 3})
    for (double v : {1.0 / 3, 2.0 / 3}) {
      if (eval(u, v, r) != 0) return -1.0;
      A += std::hypot(r[6], r[7], r[8]);
      B += std::hypot(r[9], r[10], r[11]);
    }
  int nu = 3, nv = 3;
  // If A is twice B, nu becomes 6 and fix makes it 7, while nv stays 3. The test against 1e-8
  // avoids dividing by nearly nothing on a collapsed surface.
  if (A > B)
    nu = B < 1e-8 ? 3 : static_cast<int>(3 * A / B);
  else
    nv = A < 1e-8 ? 3 : static_cast<int>(3 * B / A);
  auto fix = [](int n) {
    // An odd count puts a sample at the middle, 0.5. A count of 30 becomes 31 and is then cut to
    // 9.
    if (n % 2 == 0) ++n;
    return std::min(n, 9);
  };
  nu = fix(nu), nv = fix(nv);
  // The samples run from 0.1 to 0.9, clear of the edges: three of them lie at 0.1, 0.5 and 0.9.
  double du = nu == 3 ? 0.4 : 0.8 / (nu - 1), dv = nv == 3 ? 0.4 : 0.8 / (nv - 1);
  // Grids of 3 x 3 and 3 x 5 are too coarse and become 5 x 5 with samples at 0.1, 0.3, 0.5, 0.7
  // and 0.9; 3 x 7 stays.
  if (nu * nv == 9 || nu * nv == 15) nu = nv = 5, du = dv = 0.2;
  double sa = 0.0, sb = 0.0;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      if (eval(0.1 + i * du, 0.1 + j * dv, r) != 0) return -1.0;
      const double la = std::hypot(r[6], r[7], r[8]), lb = std::hypot(r[9], r[10], r[11]);
      sa += la;
      // The cosine of the angle between the derivatives, taken as 0 where one of them vanishes, to
      // avoid dividing by zero.
      double c = la > 0.0 && lb > 0.0 ? (r[6] * r[9] + r[7] * r[10] + r[8] * r[11]) / (la * lb) : 0.0;
      // The length of Sv times the sine of the angle. Rounding can push 1 - c * c just below 0 for
      // parallel derivatives; fabs keeps the root from giving NaN.
      sb += lb * std::sqrt(std::fabs(1.0 - c * c));
    }
  const double N = static_cast<double>(nu) * nv;
  return (sa / N) * (sb / N);
}

double SgmSurfaceAreaEstimateShim(const int32_t* blob) { return SgmSurfaceAreaEstimate(blob); }

// Makes a bicubic refit without messages and hands it over in a vector, which frees the caller
// from the hold and release rule of SurfaceRefit. The vector is changed only on success.
int PsSurfaceRefitCopy(const int32_t* blob, float tolerance, std::vector<int32_t>* copy) {
  int32_t* result = nullptr;
  int st = SurfaceRefit(PS_REFIT_QUIET, blob, -1, 0, tolerance, &result);
  // The words are copied before the release call below frees the buffer. A status of 0 with no
  // usable blob is turned into a conversion error.
  if (st == 0 && result && result[1] > 0)
    copy->assign(result, result + result[1]);
  else if (st == 0)
    st = PS_REFIT_CONVERSION;
  (void)SurfaceRefit(PS_REFIT_RELEASE, blob, -1, 0, tolerance, &result);
  return st;
}
