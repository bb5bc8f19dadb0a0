// Re-trimming of refitted surfaces.
#include "solidtools/pstools/psretrim.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "db/pref/dbpref.h"
#include "db/util/dbsession.h"
#include "geom/build/compositecurve.h"
#include "geom/build/spansample.h"
#include "geom/build/surfclosure.h"
#include "geom/build/trimsurface.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "geom/math/pwcfit.h"
#include "sgm/sgmtrimedge.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmsurface.h"
#include "solidtools/pstools/psexact.h"
#include "solidtools/pstools/psfit.h"
#include "utilities/memory/mem.h"
#include "utilities/memory/mempool.h"

namespace psretrim_impl {

// Carries the trimming loops of an old trimmed surface over to a refitted parent. Each loop's edge
// curves are fetched, optionally resplined, and chained into one curve; the loop curves are mapped
// into the parameter square of the mapping surface, and a new trimmed surface is built on the
// parent from the mapped segments. The geometry tolerance preference is lowered for the whole run
// and put back on every return.
constexpr int kPrefGeoTol = 303;
constexpr int kMaxSamples = 1000;

bool isCurve(const std::vector<int32_t>& c) { return !c.empty() && c[0] >= 101 && c[0] <= 121; }

// Replaces an edge curve by a piecewise cubic through its samples.
bool respline(const std::vector<int32_t>& edge, float tol, std::vector<int32_t>* out) {
  std::vector<float> pts(3 * kMaxSamples), tans(3 * kMaxSamples);
  const float t0 = 0.0f, t1 = 1.0f;
  const int room = kMaxSamples;
  int n = 0;
  GEOM_SPAN_SUBDIVIDE_E2(&t0, &t1, &tol, edge.data(), &room, pts.data(), tans.data(), &n);
  if (n <= 2) return false;
  std::vector<int32_t> blob(static_cast<size_t>(PwcFitBlobWords(n)) + 8, 0);
  std::vector<int32_t> scratch(static_cast<size_t>(PwcFitScratchWords(n)) + 8, 0);
  const int mode = 1, origin = GEOM_ORIGIN_OWN;
  // Starts as a failure, so a fit that leaves the status untouched is not taken as done.
  int status = 1;
  PWC_FIT_POINTS(pts.data(), &n, &mode, blob.data(), reinterpret_cast<float*>(scratch.data()), scratch.data(), &status,
                 &tol, nullptr, nullptr, &origin);
  if (status != 0 || blob[1] <= 0) return false;
  blob.resize(static_cast<size_t>(blob[1]));
  *out = std::move(blob);
  return true;
}

// Length estimate from the points at 0, 0.5 and 1. The middle point gives a closed edge, whose
// ends coincide, a length above zero. A failed evaluation counts as length 0, which drops the edge
// for any positive tolerance.
double chordSum(const std::vector<int32_t>& curve) {
  double p[3][12] = {};
  int st = 0;
  for (int k = 0; k < 3; ++k) {
    CrvevlDbl(curve.data(), 0.5 * k, 0, p[k], &st);
    if (st != 0) return 0.0;
  }
  return std::hypot(p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]) +
         std::hypot(p[2][0] - p[1][0], p[2][1] - p[1][1], p[2][2] - p[1][2]);
}

// Puts the geometry tolerance preference back when the call ends.
struct TolerancePref {
  float old = 0.0f;
  bool read = false;
  explicit TolerancePref(double tolerance) {
    int i = 0, l = 0;
    char s[256] = {};
    // The preference is changed only if its old value could be read; otherwise the destructor
    // would have nothing valid to restore.
    read = DbIsOpen() != 0 && DbFGetPref(kPrefGeoTol, 0, &i, &l, &old, s) == 0;
    if (read) DbFSetRealPref(kPrefGeoTol, static_cast<float>(tolerance / 2.0));
  }
  ~TolerancePref() {
    if (read) DbFSetRealPref(kPrefGeoTol, old);
  }
  // A copy would restore the preference a second time, possibly while the original is still in
  // use.
  TolerancePref(const TolerancePref&) = delete;
  TolerancePref& operator=(const TolerancePref&) = delete;
};

}  // namespace psretrim_impl

int RefitCubicSpline(int mode, double tolerance, const int32_t* trimmed, int loop, std::vector<int32_t>* curve) {
  using namespace psretrim_impl;
  curve->clear();
  if (trimmed[0] != SGM_SURFACE_FORM_TRIMMED && trimmed[0] != SGM_SURFACE_FORM_COMPOSITE_TRIM) return 1;
  if (loop < 1 || loop > sgmdbqtsnlps(trimmed)) return 2;
  // The environment variable forces resplining even for callers that pass mode 0.
  const char* env = std::getenv("REFITSPLINE");
  if (env && std::strncmp(env, "RefitCubicSpline", 16) == 0) mode = 1;
  const int edges = sgmdbqedlp(trimmed, loop);
  std::vector<std::vector<int32_t>> kept;
  for (int j = 1; j <= edges; ++j) {
    int32_t* raw = nullptr;
    if (SgmTrimEdgeCurve(trimmed, loop, j, &raw) != 0 || !raw) continue;
    // The edge is copied by its length in word 1, so the fetched blob can be released at once,
    // whatever happens to the edge later.
    std::vector<int32_t> edge(raw, raw + raw[1]);
    MEM_FREE(SGM_TRIM_APP, raw);
    if (mode == 1) {
      std::vector<int32_t> fit;
      // An edge that cannot be resplined is kept in its original form.
      if (respline(edge, static_cast<float>(tolerance), &fit)) edge = std::move(fit);
    }
    if (tolerance <= chordSum(edge)) kept.push_back(std::move(edge));
  }
  // No usable edge still returns 0, with an empty curve; callers have to check the curve itself.
  if (kept.empty()) return 0;
  if (kept.size() == 1) {
    *curve = std::move(kept[0]);
    return 0;
  }
  // Chain the kept curves into a composite.
  const int n = static_cast<int>(kept.size());
  // Offsets are 1-based, with one extra entry just past the last member: curves of 10 and 20 words
  // give 1, 11 and 31.
  std::vector<int> offsets(static_cast<size_t>(n) + 1, 1);
  std::vector<int32_t> members;
  for (int k = 0; k < n; ++k) {
    offsets[static_cast<size_t>(k)] = static_cast<int>(members.size()) + 1;
    members.insert(members.end(), kept[static_cast<size_t>(k)].begin(), kept[static_cast<size_t>(k)].end());
  }
  offsets[static_cast<size_t>(n)] = static_cast<int>(members.size()) + 1;
  std::vector<int32_t> blob(static_cast<size_t>(GeomCompositeCurveWords(n, static_cast<int>(members.size()))) + 8, 0);
  std::vector<float> breaks(static_cast<size_t>(n) + 1, 0.0f);
  float total = 0.0f;
  const int transform = 0, origin = GEOM_ORIGIN_OWN;
  const float matrix[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  SGM_BUILD_COMPOSITE_CURVE(&n, offsets.data(), members.data(), &transform, matrix, &origin, breaks.data(), &total,
                            blob.data());
  if (blob[1] > 0) blob.resize(static_cast<size_t>(blob[1]));
  *curve = std::move(blob);
  return 0;
}

int SgmTrimSurfaceRetrim(const int32_t* old, int32_t* mapping, const int32_t* parent, double tolerance, double area,
                         int32_t* result, long long capacity) {
  using namespace psretrim_impl;
  // Must live until the function returns, since the fits and the mapping below run under the
  // lowered tolerance.
  TolerancePref pref(tolerance);
  if (old[0] != SGM_SURFACE_FORM_TRIMMED) return PS_RETRIM_NOT_TRIMMED;
  const int L = sgmdbqtsnlps(old);
  if (L < 1) return PS_RETRIM_NO_LOOP;
  // Capacity of the loop curves, from the trimming table's sizes.
  long long E = 0, smax = 1;
  for (int l = 1; l <= L; ++l) {
    const int e = sgmdbqedlp(old, l);
    E += e;
    for (int j = 1; j <= e; ++j) {
      int count = 0, position = 0, failed = 0;
      sgmdbqedlp2(old, &l, &j, &count, &position, &failed);
      if (!failed) smax = std::max<long long>(smax, count);
    }
  }
  const long long w = old[5] + old[old[5] - 1 + 1];  // first word of the trimming table's parent
  const long long c = w + 48 * smax;
  // Upper limit in words for all loop curves together. With one loop, four edges, smax = 10 and w
  // = 1000, c is 1480 and C is 15 + 5000 + 6720 = 11735.
  const long long C = (smax + 1 + E) * L + 5000 + (c + 200) * E;
  const double loopTol = std::max(0.1 * tolerance, 1e-06);

  std::vector<std::vector<int32_t>> curves;
  long long used = 0;
  for (int l = 1; l <= L; ++l) {
    std::vector<int32_t> curve;
    RefitCubicSpline(0, loopTol, old, l, &curve);
    if (!isCurve(curve)) return PS_RETRIM_NO_CURVE;
    // A loop that would exceed the limit is fetched once more with its edges resplined, and only
    // if that is still too long does the retrim give up.
    if (used + static_cast<long long>(curve.size()) > C) {
      RefitCubicSpline(1, loopTol, old, l, &curve);
      if (!isCurve(curve)) return PS_RETRIM_NO_CURVE_RESPLINED;
      if (used + static_cast<long long>(curve.size()) > C) return PS_RETRIM_TOO_LARGE;
    }
    used += static_cast<long long>(curve.size());
    curves.push_back(std::move(curve));
  }

  // Map the loop curves into the parameter square of the mapping surface,
  // edge by edge as the fit conversion maps a face's loops, so that the
  // corners between edges stay corners.
  SGM_SURFACE_IS_CLOSED_UV(mapping, &mapping[GEOM_SURFACE_CLOSED_U], &mapping[GEOM_SURFACE_CLOSED_V]);
  MemWordIndex genSrf = 0;
  int prepared = 1;
  SgmGenSrfPrp(mapping, &genSrf, &prepared);
  // Preparation is optional: if it fails, the mapping goes on with index 0.
  if (prepared != 0) {
    MEM_FREE_REAL(&genSrf);
    genSrf = 0;
  }
  float gtol = 0.0f;
  // The fallback equals the value the preference guard sets, half the tolerance. For 0.01 that is
  // 0.005, and the mapping then works to 0.00025.
  if (SgmGetGeoTol(&gtol) != 0 || !(gtol > 0.0f)) gtol = static_cast<float>(0.5 * tolerance);
  PsFaceBoundary b;
  const int mapped = SgmLoopCurvesToUv(curves, mapping, genSrf, 0.05 * gtol, &b);
  // Released before the mapping status is tested, so the failure return does not leave it
  // allocated.
  MEM_FREE_REAL(&genSrf);
  if (mapped != 0 || b.nLoops != L) return PS_RETRIM_MAPPING;

  // The new trimmed surface.
  std::vector<int> flags(static_cast<size_t>(2 * L + 2), 0);
  int size = 0;
  SGM_TRIMMED_SURFACE_SIZE(parent, &b.nLoops, b.segmentsPerLoop.data(), b.edgesPerLoop.data(), b.segmentMatrix.data(),
                           &size);
  // The size is checked before building because the builder is not told the capacity of result.
  if (size <= 0 || size > capacity) return PS_RETRIM_MEMORY;
  const double u0 = b.box[0], u1 = b.box[1], v0 = b.box[2], v1 = b.box[3];
  const int origin = GEOM_ORIGIN_OWN, transform = 0;
  const float matrix[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  SGM_BUILD_TRIMMED_SURFACE_DBL(parent, &b.nLoops, b.segmentsPerLoop.data(), b.edgesPerLoop.data(),
                                b.segmentMatrix.data(), b.segments.data(), &u0, &u1, &v0, &v1, &origin, &transform,
                                matrix, &area, flags.data(), result);
  return 0;
}
