#include "geom/eval/geosurfbreaks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geotol.h"
#include "geom/eval/geopsderiv.h"
#include "geom/eval/geosortmerge.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfmapped.h"
#include "geom/math/breakpoints.h"
#include "utilities/memory/mempool.h"

namespace {

float breaksReal(const int32_t* w, long long i) {
  float f;
  std::memcpy(&f, w + i, sizeof f);
  return f;
}

float breaksDistance(const float* a, const float* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

struct BreakLists {
  std::vector<float> u, v;
};

BreakLists breaksDefault() { return {{0.0f, 1.0f}, {0.0f, 1.0f}}; }

// Lists of a resolved surface by form; false for the default list.
bool breaksByForm(const int32_t* w, int capacity, BreakLists* out) {
  const long long h = w[5];
  const long long length = w[1];
  const auto fits = [length](long long first, long long count) { return count >= 0 && first + count <= length; };
  const auto reals = [w](long long first, long long count, std::vector<float>* to) {
    to->clear();
    for (long long k = 0; k < count; ++k) to->push_back(breaksReal(w, first + k));
  };
  // The count words, from word h - 1 to h + 2, lie inside the blob.
  if (h < 1 || h + 3 > length) return false;
  switch (w[0]) {
    case SGM_SURFACE_FORM_POWER_GRID: {
      // Only the counts are read: counts past the blob give the default lists.
      const int m = w[h - 1], n = w[h];
      if (m < 1 || n < 1 || m >= length || n >= length || static_cast<long long>(m) + n + 2 > capacity) return false;
      for (int i = 0; i <= m; ++i) out->u.push_back(static_cast<float>(i) / static_cast<float>(m));
      for (int j = 0; j <= n; ++j) out->v.push_back(static_cast<float>(j) / static_cast<float>(n));
      return true;
    }
    case SGM_SURFACE_FORM_BSPLINE: {
      const int a = w[h - 1], b = w[h], ku = w[h + 1], kv = w[h + 2];
      if (a < 1 || b < 1 || ku < 1 || kv < 1 || static_cast<long long>(a) + b > capacity) return false;
      const long long nuk = static_cast<long long>(a) + ku, nvk = static_cast<long long>(b) + kv;
      if (!fits(h + 4, nuk + nvk)) return false;
      std::vector<float> knots;
      const auto collect = [&](long long first, long long count, float p, float q, std::vector<float>* to) {
        reals(first, count, &knots);
        const int n = static_cast<int>(count);
        std::vector<float> got(static_cast<size_t>(n) + 1);
        int c = 0;
        BREAKPOINT_COLLECT(&n, knots.data(), &p, &q, &c, got.data());
        to->assign(got.begin(), got.begin() + std::clamp(c, 0, static_cast<int>(got.size())));
      };
      collect(h + 4, nuk, breaksReal(w, 18), breaksReal(w, 19), &out->u);
      collect(h + 4 + nuk, nvk, breaksReal(w, 20), breaksReal(w, 21), &out->v);
      // The collected knots of both directions fit the capacity.
      return static_cast<long long>(out->u.size()) + static_cast<long long>(out->v.size()) <= capacity;
    }
    case SGM_SURFACE_FORM_POWER_SPLINE: {
      const int nu = w[h + 1], nv = w[h + 2];
      if (nu < 0 || nv < 0 || static_cast<long long>(nu) + nv > capacity || !fits(h + 4, nu + nv)) return false;
      reals(h + 4, nu, &out->u);
      reals(h + 4 + nu, nv, &out->v);
      return true;
    }
    case SGM_SURFACE_FORM_PATCH_NETWORK: {
      if (w[h - 1] == 5) {
        // The grid's parameters: A values in u, then B values in v.
        const int A = w[h], B = w[h + 1];
        if (A < 2 || B < 2 || static_cast<long long>(A) + B > capacity || !fits(h + 2, A + B)) return false;
        reals(h + 2, A, &out->u);
        reals(h + 2 + A, B, &out->v);
        return true;
      }
      const int nu = w[h], nv = w[h + 1];
      if (nu < 1 || nv < 1 || static_cast<long long>(nu) + nv > capacity || !fits(h + 2, nu + nv)) return false;
      reals(h + 2, nu, &out->u);
      reals(h + 2 + nu, nv, &out->v);
      for (std::vector<float>* l : {&out->u, &out->v}) {
        const float last = l->back();
        if (std::fabs(last) >= 1e-20f) {
          (*l)[0] = 0.0f;
          for (size_t k = 1; k < l->size(); ++k) (*l)[k] /= last;
        }
      }
      return true;
    }
    default:
      return false;
  }
}

// Normalised by the ranges [r0, r1], clamped to [0, 1], sorted and merged.
void breaksNormalise(std::vector<float>* l, float r0, float r1) {
  const float span = r1 - r0;
  if (!(span > 1e-8f)) return;
  for (float& x : *l) x = std::clamp((x - r0) / span, 0.0f, 1.0f);
  int n = static_cast<int>(l->size());
  const float tol = 0.0001f;
  SORT_REAL_AUTO(&tol, l->data(), &n);
  l->resize(static_cast<size_t>(std::max(n, 0)));
}

void breaksWrite(const BreakLists& b, float* list, int* nu, int* nv) {
  std::copy(b.u.begin(), b.u.end(), list);
  std::copy(b.v.begin(), b.v.end(), list + b.u.size());
  *nu = static_cast<int>(b.u.size()), *nv = static_cast<int>(b.v.size());
}

}  // namespace

void SURFACE_COLLAPSED_EDGES(const int32_t* blob, int* kind, int* flags, int* status) {
  float tol = SGM_GEO_TOL_FALLBACK;
  if (SgmGetGeoTol(0, &tol) != 0) tol = SGM_GEO_TOL_FALLBACK;
  *kind = 0, flags[0] = flags[1] = 0, *status = 0;
  const struct {
    float a[2], b[2], mid[2];
    int kind, flag;
  } edges[4] = {{{0, 0}, {0, 1}, {0, 0.5f}, 1, 0},
                {{1, 0}, {1, 1}, {1, 0.5f}, 1, 1},
                {{0, 0}, {1, 0}, {0.5f, 0}, 2, 0},
                {{0, 1}, {1, 1}, {0.5f, 1}, 2, 1}};
  for (const auto& e : edges) {
    float pa[21], pb[21], pm[21];
    int sa = 0, sb = 0, sm = 0;
    SgmSurfaceEvaluate(blob, e.a[0], e.a[1], 0, pa, &sa);
    SgmSurfaceEvaluate(blob, e.b[0], e.b[1], 0, pb, &sb);
    if (sb != 0) {
      *status = 1;
      return;
    }
    if (breaksDistance(pa, pb) > tol) continue;
    SgmSurfaceEvaluate(blob, e.mid[0], e.mid[1], 0, pm, &sm);
    if (breaksDistance(pa, pm) + breaksDistance(pm, pb) <= tol) *kind = e.kind, flags[e.flag] = 1;
  }
}

void SURFACE_SAMPLE_ARRAYS(const int32_t* blob, const int* capacity, float* list, int* nu, int* nv,
                           MemWordIndex* kept) {
  *kept = 0;
  BreakLists lists = breaksDefault();
  const int32_t form = blob[0];
  const int32_t* source = blob;
  if (form == SGM_SURFACE_FORM_REFERENCE && GeomEvalBaseSurface(blob, &source) != 0) source = nullptr;
  const int words = source ? source[1] : 0;
  MemWordIndex copy = 0;
  const int room = words + 100;
  const int zero = 0;
  if (form < SGM_SURFACE_FORM_FIRST || form > SGM_SURFACE_FORM_LAST || words < 27 || room <= words ||
      MEM_ALLOC_REAL(&room, &zero, &copy) != 0) {
    breaksWrite(lists, list, nu, nv);
    return;
  }
  int32_t* w = MemElementAddress(copy);
  std::memcpy(w, source, static_cast<size_t>(words) * sizeof(int32_t));
  // The surface whose breaks are listed.
  const int32_t* s = w;
  bool keep = false;
  const long long h = w[5];
  if (w[0] == SGM_SURFACE_FORM_TRIMMED && h >= 1 && h < words) {
    const long long at = h + w[h] - 2;
    s = at >= 0 && at + 27 <= words ? w + at : nullptr;
  } else if (w[0] == SGM_SURFACE_FORM_MAPPED && h >= 1 && h < words) {
    const long long at = h + w[h - 1] - 1;
    s = at >= 0 && at + 27 <= words ? w + at : nullptr;
    keep = s != nullptr;
  }
  BreakLists found;
  if (s != nullptr && s[1] >= 27 && s[1] <= words - (s - w) && breaksByForm(s, *capacity, &found)) {
    lists = found;
    breaksNormalise(&lists.u, breaksReal(s, 18), breaksReal(s, 19));
    breaksNormalise(&lists.v, breaksReal(s, 20), breaksReal(s, 21));
  }
  if (keep)
    *kept = copy;
  else
    MEM_FREE_REAL(&copy);
  breaksWrite(lists, list, nu, nv);
}

namespace {

void sbParamBreaks(SgmPsDerivHooks::ParamBreaksFn fn, const int32_t* surface, const int* direction,
                   const float* tolerance, const int* capacity, float* list, int* count, int* status) {
  *count = 0;
  if (fn == nullptr) {
    *status = 1;
    return;
  }
  fn(surface, direction, tolerance, capacity, list, count, status);
}

}  // namespace

void SRF_PARAM_BREAKS_A(const int32_t* surface, const int* direction, const float* tolerance, const int* capacity,
                        float* list, int* count, int* status) {
  sbParamBreaks(SgmPsGetDerivHooks().paramBreaksA, surface, direction, tolerance, capacity, list, count, status);
}

void SRF_PARAM_BREAKS_B(const int32_t* surface, const int* direction, const float* tolerance, const int* capacity,
                        float* list, int* count, int* status) {
  sbParamBreaks(SgmPsGetDerivHooks().paramBreaksB, surface, direction, tolerance, capacity, list, count, status);
}

void SURFACE_UV_BREAKS(const int32_t* blob, const float* tolerance, const int* capacity, int* nu, int* nv, float* list,
                       int* status) {
  *status = 0;
  *nu = *nv = 0;
  const int u = 1, v = 2;
  SRF_PARAM_BREAKS_A(blob, &u, tolerance, capacity, list, nu, status);
  if (*status != 0) return;
  const int left = *capacity - *nu;
  SRF_PARAM_BREAKS_A(blob, &v, tolerance, &left, list + *nu, nv, status);
}

namespace {

// The list clipped to [0, 1] with both ends, sorted, merged and cut to max
// values (the last kept at 1).
void breaksFinish(std::vector<float>* list, int max) {
  std::vector<float> kept = {0.0f, 1.0f};
  for (float x : *list)
    if (x > 0.0f && x < 1.0f) kept.push_back(x);
  int n = static_cast<int>(kept.size());
  SORT_REAL_MERGE_FIXED_TOL(kept.data(), &n);
  kept.resize(static_cast<size_t>(std::min(n, max)));
  if (kept.size() >= 2) kept.back() = 1.0f;
  *list = std::move(kept);
}

}  // namespace

void SURFACE_BREAK_POINTS(const int32_t* blob, const float* tolerance, const int* max, int* nu, int* nv, float* work,
                          int* failed) {
  *failed = 0;
  const int most = *max;
  if (most < 2) {
    *failed = 1;
    BreakLists d = breaksDefault();
    breaksWrite(d, work, nu, nv);
    return;
  }
  const int room = 2 * most;
  std::vector<float> found(static_cast<size_t>(room) + 4, 0.0f);
  BreakLists lists;
  // A surface that holds its breaks is read in place; the others (trimmed
  // and mapped surfaces) through their resolved surface.
  if (blob[1] >= 27 && breaksByForm(blob, room, &lists)) {
    breaksNormalise(&lists.u, breaksReal(blob, 18), breaksReal(blob, 19));
    breaksNormalise(&lists.v, breaksReal(blob, 20), breaksReal(blob, 21));
  } else {
    int du = 0, dv = 0;
    MemWordIndex kept = 0;
    SURFACE_SAMPLE_ARRAYS(blob, &room, found.data(), &du, &dv, &kept);
    if (kept != 0) MEM_FREE_REAL(&kept);
    lists.u.assign(found.begin(), found.begin() + du);
    lists.v.assign(found.begin() + du, found.begin() + du + dv);
  }
  breaksFinish(&lists.u, most);
  breaksFinish(&lists.v, most);
  if (lists.u.size() <= 2 || lists.v.size() <= 2) {
    int cu = 0, cv = 0, status = 0;
    SURFACE_UV_BREAKS(blob, tolerance, &room, &cu, &cv, found.data(), &status);
    if (status == 0 && cu >= 0 && cv >= 0 && cu + cv <= room) {
      if (lists.u.size() <= 2) {
        lists.u.assign(found.begin(), found.begin() + cu);
        breaksFinish(&lists.u, most);
      }
      if (lists.v.size() <= 2) {
        lists.v.assign(found.begin() + cu, found.begin() + cu + cv);
        breaksFinish(&lists.v, most);
      }
    }
  }
  breaksWrite(lists, work, nu, nv);
}
