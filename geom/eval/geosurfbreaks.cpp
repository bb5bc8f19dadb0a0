/*
 * Lists the parameter values at which a surface's definition breaks, and finds which edges of its
 * unit square shrink to a point. GeomSurfacePatchJoints reads the raw joints from the blob;
 * breaksByForm narrows them to single precision, and breaksNormalise maps them to [0, 1] by the
 * blob's ranges. SURFACE_SAMPLE_ARRAYS does this on a pool copy, so that references, trimmed and
 * mapped surfaces can be followed to the surface inside them. SURFACE_BREAK_POINTS reads the blob
 * in place where it can, goes through that copy otherwise, and asks the hooked modeller routine
 * for a direction left without interior breaks.
 */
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

// Blob words are integers, some of which hold the bits of a float; copying the bytes reads one
// without breaking the aliasing rules.
float breaksReal(const int32_t* w, long long i) {
  float f;
  std::memcpy(&f, w + i, sizeof f);
  return f;
}

float breaksDistance(const float* a, const float* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Values of both directions, kept apart until breaksWrite packs them into one array.
struct BreakLists {
  std::vector<float> u, v;
};

// One span over the whole square, the answer whenever nothing better can be listed.
BreakLists breaksDefault() { return {{0.0f, 1.0f}, {0.0f, 1.0f}}; }

// Lists of a resolved surface by form (its joints, GeomSurfacePatchJoints,
// in single precision, within the capacity); false for the default list.
bool breaksByForm(const int32_t* w, int capacity, BreakLists* out) {
  // Word 5 is the position of the form's data counted from 1, so the data begins at w[h - 1]. Both
  // callers check that the blob has at least 27 words before coming here, which covers the range
  // words 18 to 21 read below.
  const long long h = w[5];
  const long long length = w[1];
  // The count words, from word h - 1 to h + 2, lie inside the blob.
  if (h < 1 || h + 3 > length) return false;
  const int32_t form = w[0];
  // The form is tested before the counts because the same four words mean different things in each
  // form.
  if (form != SGM_SURFACE_FORM_POWER_GRID && form != SGM_SURFACE_FORM_BSPLINE &&
      form != SGM_SURFACE_FORM_POWER_SPLINE && form != SGM_SURFACE_FORM_PATCH_NETWORK)
    return false;
  // Counts past the capacity give the default lists before any joint is listed.
  const long long cu = w[h - 1], cv = w[h], du = w[h + 1], dv = w[h + 2];
  switch (form) {
    case SGM_SURFACE_FORM_POWER_GRID:
      // A direction of n cells has n + 1 borders: 3 by 2 cells give 4 + 3 = 7 values, hence the 2
      // added to the counts.
      if (cu + cv + 2 > capacity) return false;
      break;
    case SGM_SURFACE_FORM_BSPLINE:
      // These are control point counts, so this is an early bound only; the knots that remain are
      // counted again after they are collected.
      if (cu + cv > capacity) return false;
      break;
    case SGM_SURFACE_FORM_POWER_SPLINE:
      if (du + dv > capacity) return false;
      break;
    default:
      // Kind, then the two knot counts.
      if (cv + du > capacity) return false;
  }
  std::vector<double> s, t;
  double gap = 0.0;
  if (!GeomSurfacePatchJoints(w, &s, &t, &gap)) return false;
  // Joints are read as doubles for other callers, while the break lists and the sorting work in
  // single precision.
  const auto single = [](const std::vector<double>& from, std::vector<float>* to) {
    to->clear();
    for (double x : from) to->push_back(static_cast<float>(x));
  };
  single(s, &out->u);
  single(t, &out->v);
  if (form != SGM_SURFACE_FORM_BSPLINE) return true;
  // A B-spline's distinct knots within its ranges.
  const auto collect = [](float p, float q, std::vector<float>* l) {
    const int n = static_cast<int>(l->size());
    std::vector<float> got(static_cast<size_t>(n) + 1);
    int c = 0;
    BREAKPOINT_COLLECT(&n, l->data(), &p, &q, &c, got.data());
    l->assign(got.begin(), got.begin() + std::clamp(c, 0, static_cast<int>(got.size())));
  };
  // Words 18 and 19 hold the range of the first direction, 20 and 21 that of the second.
  collect(breaksReal(w, 18), breaksReal(w, 19), &out->u);
  collect(breaksReal(w, 20), breaksReal(w, 21), &out->v);
  // The collected knots of both directions fit the capacity.
  return static_cast<long long>(out->u.size()) + static_cast<long long>(out->v.size()) <= capacity;
}

// Normalised by the ranges [r0, r1], clamped to [0, 1], sorted and merged.
void breaksNormalise(std::vector<float>* l, float r0, float r1) {
  const float span = r1 - r0;
  // Written as a negated comparison so that a reversed, empty or NaN range also leaves the list as
  // it was instead of dividing by it.
  if (!(span > 1e-8f)) return;
  // With the range 2 to 6 a break at 3 becomes 0.25, and one at 7 becomes 1.75 and is clamped to
  // 1.
  for (float& x : *l) x = std::clamp((x - r0) / span, 0.0f, 1.0f);
  int n = static_cast<int>(l->size());
  const float tol = 0.0001f;
  // The count goes in and out by reference: values that were merged away, such as several clamped
  // to the same end, are cut off by the resize.
  SORT_REAL_AUTO(&tol, l->data(), &n);
  l->resize(static_cast<size_t>(std::max(n, 0)));
}

// The v values follow the u values directly, so a reader finds them at list + nu, not at a fixed
// offset.
void breaksWrite(const BreakLists& b, float* list, int* nu, int* nv) {
  std::copy(b.u.begin(), b.u.end(), list);
  std::copy(b.v.begin(), b.v.end(), list + b.u.size());
  *nu = static_cast<int>(b.u.size()), *nv = static_cast<int>(b.v.size());
}

}  // namespace

// Every count read from the blob is compared with the words that remain before any joint is read,
// so the reads stay inside the length the blob states.
bool GeomSurfacePatchJoints(const int32_t* base, std::vector<double>* s, std::vector<double>* t, double* gap) {
  const long long h = base[5], length = base[1];
  s->clear(), t->clear();
  *gap = 0.0;
  if (h < 1 || h + 3 > length) return false;
  // From here on positions count from the first data word. With h = 28 and a length of 60, data is
  // word 27 and 33 words remain.
  const int32_t* data = base + h - 1;
  const long long words = length - (h - 1);
  const auto reals = [data](long long first, long long count, std::vector<double>* to) {
    to->reserve(static_cast<size_t>(count));
    for (long long k = 0; k < count; ++k) to->push_back(breaksReal(data, first + k));
  };
  switch (base[0]) {
    case SGM_SURFACE_FORM_BSPLINE: {
      // Control point counts, orders, the rational flag, then the knots.
      const long long a = data[0], b = data[1], ku = data[2], kv = data[3];
      if (a < 1 || b < 1 || ku < 1 || kv < 1 || a > words || b > words || ku > words || kv > words ||
          5 + a + ku + b + kv > words)
        return false;
      // A direction has as many knots as control points plus order. With 6 points of order 4 the
      // first list takes data words 5 to 14 and the second starts at word 15.
      reals(5, a + ku, s);
      reals(5 + a + ku, b + kv, t);
      *gap = 1e-6;
      return true;
    }
    case SGM_SURFACE_FORM_POWER_SPLINE: {
      // Orders, break counts, the rational flag, then the breaks.
      const long long mu = data[2], mv = data[3];
      if (mu < 2 || mv < 2 || mu > words || mv > words || 5 + mu + mv > words) return false;
      reals(5, mu, s);
      reals(5 + mu, mv, t);
      return true;
    }
    case SGM_SURFACE_FORM_BEZIER_NET: {
      // Orders, spans, the rational flag, then the spans' bounds.
      const long long su = data[2], sv = data[3];
      // n spans have n + 1 bounds, which is where the extra 2 in the length test comes from. For
      // su = 3 the first list is words 5 to 8 and the second starts at 6 + su = 9.
      if (su < 1 || sv < 1 || su > words || sv > words || 5 + su + sv + 2 > words) return false;
      reals(5, su + 1, s);
      reals(6 + su, sv + 1, t);
      return true;
    }
    case SGM_SURFACE_FORM_PATCH_NETWORK: {
      // Kind, knot counts, the knots.
      const long long kind = data[0], nu = data[1], nv = data[2];
      if (kind < 1 || kind > 5 || nu < 2 || nv < 2 || nu > words || nv > words || 3 + nu + nv > words) return false;
      reals(3, nu, s);
      reals(3 + nu, nv, t);
      if (kind <= 3) {
        // Kinds 1 to 3 stretch the knot range over the parameters.
        for (std::vector<double>* l : {s, t}) {
          // At least two knots were required above, so front and back exist. Knots 2, 3, 6 become
          // 0, 0.25, 1; a falling range also maps to 0 through 1 because its span is negative.
          const double first = l->front(), span = l->back() - first;
          if (!(std::fabs(span) > 1e-20)) return false;
          for (double& x : *l) x = (x - first) / span;
        }
      }
      return true;
    }
    case SGM_SURFACE_FORM_POWER_GRID: {
      // Cell counts, then a directory entry of four words a cell.
      const long long a = data[0], b = data[1];
      if (a < 1 || b < 1 || a > words || b > words || 2 + 4 * a * b > words) return false;
      s->reserve(static_cast<size_t>(a) + 1), t->reserve(static_cast<size_t>(b) + 1);
      // The borders are not stored but spaced evenly: 4 cells give 0, 0.25, 0.5, 0.75, 1.
      for (long long i = 0; i <= a; ++i) s->push_back(static_cast<double>(i) / static_cast<double>(a));
      for (long long j = 0; j <= b; ++j) t->push_back(static_cast<double>(j) / static_cast<double>(b));
      return true;
    }
    default:
      return false;
  }
}

void SURFACE_COLLAPSED_EDGES(const int32_t* blob, int* kind, int* flags, int* status) {
  float tol = SGM_GEO_TOL_FALLBACK;
  // The fallback is set again on failure, so nothing the failed call may have left in tol is used.
  if (SgmGetGeoTol(0, &tol) != 0) tol = SGM_GEO_TOL_FALLBACK;
  *kind = 0, flags[0] = flags[1] = 0, *status = 0;
  // Both ends, the midpoint, the kind and the flag index of each edge. The edges u = 0 and v = 0
  // share flags[0], and u = 1 and v = 1 share flags[1]. If u = 0 and v = 1 both collapse, kind
  // ends as 2 with both flags set.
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
    // Coinciding ends alone prove nothing, since a closed edge such as a cylinder's rim has them
    // too; its midpoint lies a diameter away and fails the next test.
    if (breaksDistance(pa, pb) > tol) continue;
    SgmSurfaceEvaluate(blob, e.mid[0], e.mid[1], 0, pm, &sm);
    // The sum of the two distances has to stay within the tolerance, not each one by itself.
    if (breaksDistance(pa, pm) + breaksDistance(pm, pb) <= tol) *kind = e.kind, flags[e.flag] = 1;
  }
}

void SURFACE_SAMPLE_ARRAYS(const int32_t* blob, const int* capacity, float* list, int* nu, int* nv,
                           MemWordIndex* kept) {
  *kept = 0;
  BreakLists lists = breaksDefault();
  const int32_t form = blob[0];
  const int32_t* source = blob;
  // A reference is followed to the surface it names; if that fails the null source gives a length
  // of 0, which the test below turns into the default lists.
  if (form == SGM_SURFACE_FORM_REFERENCE && GeomEvalBaseSurface(blob, &source) != 0) source = nullptr;
  const int words = source ? source[1] : 0;
  MemWordIndex copy = 0;
  const int room = words + 100;
  const int zero = 0;
  // The allocation stands last in the condition, so an earlier refusal returns with nothing to
  // release. The 27 words cover the header fields read later.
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
    // The second data word gives the parent's position, counted from 1 from the start of the data.
    // With h = 28 and w[28] = 5 the parent starts at word 31 of the copy.
    const long long at = h + w[h] - 2;
    s = at >= 0 && at + 27 <= words ? w + at : nullptr;
  } else if (w[0] == SGM_SURFACE_FORM_MAPPED && h >= 1 && h < words) {
    const long long at = h + w[h - 1] - 1;
    s = at >= 0 && at + 27 <= words ? w + at : nullptr;
    // Only a mapped surface whose inner surface was located hands its copy to the caller.
    keep = s != nullptr;
  }
  BreakLists found;
  // The inner blob states its own length, which breaksByForm relies on, so that length must end
  // within the copy. The capacity covers both lists together.
  if (s != nullptr && s[1] >= 27 && s[1] <= words - (s - w) && breaksByForm(s, *capacity, &found)) {
    lists = found;
    breaksNormalise(&lists.u, breaksReal(s, 18), breaksReal(s, 19));
    breaksNormalise(&lists.v, breaksReal(s, 20), breaksReal(s, 21));
  }
  // s points into the copy, so the copy may go only now that the breaks are held in the vectors.
  // When it is kept, the caller becomes its owner.
  if (keep)
    *kept = copy;
  else
    MEM_FREE_REAL(&copy);
  breaksWrite(lists, list, nu, nv);
}

namespace {

// Shared by both entries. The count is cleared first, so a caller without the hook sees an empty
// list along with status 1.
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
  // The hook is looked up on each call, so one installed later takes effect at once.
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
  // With a capacity of 20 and 6 u values, the v values may take 14 and start at list + 6. If the u
  // call fails, nv stays 0.
  const int left = *capacity - *nu;
  SRF_PARAM_BREAKS_A(blob, &v, tolerance, &left, list + *nu, nv, status);
}

namespace {

// The list clipped to [0, 1] with both ends, sorted, merged and cut to max
// values (the last kept at 1).
void breaksFinish(std::vector<float>* list, int max) {
  // Both ends are put in first and only values strictly between them are added, so the list has
  // its ends even when the input is empty.
  std::vector<float> kept = {0.0f, 1.0f};
  for (float x : *list)
    if (x > 0.0f && x < 1.0f) kept.push_back(x);
  int n = static_cast<int>(kept.size());
  SORT_REAL_MERGE_FIXED_TOL(kept.data(), &n);
  kept.resize(static_cast<size_t>(std::min(n, max)));
  // Cutting drops the largest values, the end at 1 among them. With max 3 the values 0, 0.3, 0.6,
  // 1 are cut to 0, 0.3, 0.6 and become 0, 0.3, 1.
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
  // Room for both directions together, as the capacity is understood by the routines called below.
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
    // The values are already in found, so a kept copy is of no use here and is released at once.
    if (kept != 0) MEM_FREE_REAL(&kept);
    lists.u.assign(found.begin(), found.begin() + du);
    lists.v.assign(found.begin() + du, found.begin() + du + dv);
  }
  breaksFinish(&lists.u, most);
  breaksFinish(&lists.v, most);
  // Two values or fewer means just the ends, that is, no interior break in that direction.
  if (lists.u.size() <= 2 || lists.v.size() <= 2) {
    int cu = 0, cv = 0, status = 0;
    SURFACE_UV_BREAKS(blob, tolerance, &room, &cu, &cv, found.data(), &status);
    // The counts come from a routine behind a hook, so they are checked before they serve as
    // offsets into found.
    if (status == 0 && cu >= 0 && cv >= 0 && cu + cv <= room) {
      if (lists.u.size() <= 2) {
        lists.u.assign(found.begin(), found.begin() + cu);
        breaksFinish(&lists.u, most);
      }
      if (lists.v.size() <= 2) {
        // The v values start after the cu values of this call, even if the u list keeps its
        // definition breaks.
        lists.v.assign(found.begin() + cu, found.begin() + cu + cv);
        breaksFinish(&lists.v, most);
      }
    }
  }
  breaksWrite(lists, work, nu, nv);
}
