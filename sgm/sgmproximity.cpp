// Proximity searches and small geometry utilities.
#include "sgm/sgmproximity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geomquery.h"
#include "db/geometry/geomtopo.h"
#include "db/pref/dbpref.h"
#include "db/util/dbgeom.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmdb.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmenum.h"
#include "sgm/sgmmodify.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmtopo.h"
#include "sgm/sgmwrite.h"
#include "utilities/message/message.h"

namespace {

constexpr int kProxTolerancePref = 303;
constexpr float kProxLengthTolerance = 0.0001f;
// The last header word of a curve blob; SgmUGetCadHeaderById starts a curve's data at word 21.
constexpr int kProxCurveLengthWord = 20;

struct ProxCloseCurve {
  int id;
  float deviation;
};

// The form range only selects which store is read. A form in a gap between the ranges, such as
// 500, gives the mismatch status without any read.
int proxStoredBlob(int form, int id, const int32_t** blob) {
  if (form >= 101 && form <= 121) return DbGetCurveBlob(id, blob);
  if (form >= 1001 && form <= 1050) return DbGetSurfaceBlob(id, blob);
  if (form >= 2001 && form <= 2020) return DbGetSolidBlob(id, blob);
  return SGM_STS_FORM_MISMATCH;
}

}  // namespace

// Uses x + y + z as a one-dimensional filter before measuring real distances. For the point (1, 2,
// 3) and tolerance 0.1 the keys of interest run from 5.7 to 6.3. Within the tolerance no
// coordinate can differ by more than 0.1, so the sum cannot differ by more than 0.3.
int SgmUGetClosePoints(const float point[3], float tolerance, int countOnly, int /*unused*/, int sort, int* count,
                       int* ids, float* distances) {
  *count = 0;
  const float sum = point[0] + point[1] + point[2];
  const float low = sum - 3 * tolerance, high = sum + 3 * tolerance;
  const float slack = 1e-6f * (std::fabs(point[0]) + std::fabs(point[1]) + std::fabs(point[2]));
  try {
    std::vector<std::pair<float, int>> found;
    void* address = nullptr;
    int st = mDbGetPointReadKeyFirst(low, &address);
    for (; st == 0; st = mDbGetPointReadKeyNext(&address)) {
      const int32_t* rec = static_cast<const int32_t*>(address);
      const int id = rec[0];
      const int32_t* block = nullptr;
      if (int rd = DbGetPointBlob(id, &block)) return rd;
      float q[3];
      std::memcpy(q, block + 3, sizeof q);
      const float key = q[0] + q[1] + q[2];
      // The index is in ascending key order and a point whose key is 3t
      // or more away lies farther than t: the walk ends past the window
      // (with room for the rounding of the keys).
      if (key >= high + slack) break;
      if (key >= high) continue;
      const float dx = q[0] - point[0], dy = q[1] - point[1], dz = q[2] - point[2];
      const float d2 = dx * dx + dy * dy + dz * dz;
      // Squared values are compared to spare a root for each candidate; a point exactly at the
      // tolerance is included.
      if (d2 <= tolerance * tolerance) found.emplace_back(d2, id);
    }
    // Running off the end of the index is the normal finish of the walk; any other status is a
    // real failure.
    if (st != 0 && st != DB_STS_POINT_NOT_FOUND) return st;
    *count = static_cast<int>(found.size());
    // Returns before the output arrays are touched, so a counting caller may pass null for both,
    // as SgmUGetCloseCurves does.
    if (countOnly) return 0;
    if (sort) {
      // The stable sort keeps points at equal distance in index order. Roots are taken afterwards,
      // since squares sort the same way.
      std::stable_sort(found.begin(), found.end(), [](const std::pair<float, int>& a, const std::pair<float, int>& b) {
        return a.first < b.first;
      });
      for (auto& f : found) f.first = std::sqrt(f.first);
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
      ids[i] = found[i].second;
      distances[i] = found[i].first;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return SGM_STS_NO_MEMORY;
  }
}

int SgmCompareCloseCurves(const void* a, const void* b) {
  const float da = static_cast<const ProxCloseCurve*>(a)->deviation,
              db = static_cast<const ProxCloseCurve*>(b)->deviation;
  return da < db ? -1 : (da > db ? 1 : 0);
}

// Collects the curves attached to all points near either end, then measures each against the given
// curve in both directions. Nothing filters out the given curve itself, so it can be among the
// results when it is stored.
int SgmUGetCloseCurves(const int32_t* curve, int start, int end, float tolerance, int countOnly, int* count, int* ids,
                       float* deviations) {
  // The count is capacity on entry and result on return, so it has to be read before it is
  // cleared. The caller must set it even when only counting.
  const int most = *count;
  *count = 0;
  try {
    std::vector<int> candidates;
    for (int vertex : {start, end}) {
      float xyz[3];
      int st = 0;
      SgmDbGetPoint(vertex, xyz, &st);
      if (st) return st;
      int n = 0;
      // A first call gets the number of points, so that the arrays of the second call can hold
      // them all.
      if (int rc = SgmUGetClosePoints(xyz, tolerance, 1, 0, 0, &n, nullptr, nullptr)) return rc;
      std::vector<int> points(static_cast<std::size_t>(n));
      std::vector<float> dist(static_cast<std::size_t>(n));
      if (int rc = SgmUGetClosePoints(xyz, tolerance, 0, 0, 0, &n, points.data(), dist.data())) return rc;
      for (int p : points) {
        int m = 0;
        if (int rc = DbCountCurvesForVertex(p, &m)) return rc;
        std::vector<int> curves(static_cast<std::size_t>(m));
        if (m > 0)
          if (int rc = DbGetCurvesForVertex(p, m, curves.data())) return rc;
        candidates.insert(candidates.end(), curves.begin(), curves.end());
      }
    }
    std::sort(candidates.begin(), candidates.end());
    // A curve attached to several nearby points is collected once for each of them; removing
    // duplicates makes it measured and reported once.
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    std::vector<ProxCloseCurve> kept;
    for (int k : candidates) {
      const int32_t* stored = nullptr;
      if (int rc = SgmUGetCurveBlobById(k, &stored)) return rc;
      // Word 1 of a blob is its length in words, so this copies the whole blob.
      const std::vector<int32_t> other(stored, stored + stored[1]);
      float d1 = 0, d2 = 0;
      int flip = 0;
      if (int rc = SgmCvcomp(curve, other.data(), tolerance, &d1, &flip)) return rc;
      if (int rc = SgmCvcomp(other.data(), curve, tolerance, &d2, &flip)) return rc;
      // One curve can lie close to another while the other runs far beyond it, so the larger of
      // the two deviations has to pass.
      const float dev = std::max(d1, d2);
      if (dev < tolerance) kept.push_back({k, dev});
    }
    *count = static_cast<int>(kept.size());
    if (countOnly) return 0;
    if (!kept.empty()) std::qsort(kept.data(), kept.size(), sizeof(ProxCloseCurve), SgmCompareCloseCurves);
    // The count keeps the full number found even when fewer fit: with 5 found and room for 3, the
    // three best are written and the count is 5.
    const int n = std::min(*count, most);
    for (int i = 0; i < n; ++i) {
      ids[i] = kept[static_cast<std::size_t>(i)].id;
      deviations[i] = kept[static_cast<std::size_t>(i)].deviation;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return SGM_STS_NO_MEMORY;
  }
}

// Rewrites the curves one at a time and stops at the first failure, so the curves handled before
// it keep their new lengths.
int SgmUpdateAllCurveLengths() {
  float tolerance = 0;
  if (DbFGetRealPref(kProxTolerancePref, &tolerance) != 0) tolerance = kProxLengthTolerance;
  try {
    int n = 0;
    (void)DbCountCurve(&n);
    // Holds at least one element, so the id list gets a real address even when there are no
    // curves.
    std::vector<int> ids(static_cast<std::size_t>(std::max(n, 1)));
    SgmIdList list{0, ids.data()};
    if (SgmDbCollectCurveIds(&list) != 0) {
      (void)MsgToFormC(SGM_MSG_CURVE_IDS, 4, 38000000, nullptr, nullptr, 0, nullptr);
      return -1;
    }
    for (int i = 0; i < list.count; ++i) {
      const int id = ids[static_cast<std::size_t>(i)];
      const int32_t* stored = nullptr;
      if (int st = SgmUGetCurveBlobById(id, &stored)) return st;
      std::vector<int32_t> blob(stored, stored + stored[1]);
      int pair[2] = {0, 0};
      if (int st = SgmDbGetEdgeVertexIds(id, &pair[0], &pair[1])) return st;
      const float unknown = -1.0f;
      // Marks the cached length as unknown before measuring, so that the old value cannot be taken
      // for the new one.
      std::memcpy(blob.data() + kProxCurveLengthWord, &unknown, sizeof unknown);
      float measure = 0;
      int degenerate = 0;
      if (int st = SgmDbCheckDegenerateF(2, &tolerance, blob.data(), nullptr, 2, pair, nullptr, &measure, &degenerate))
        return st;
      const float length = degenerate ? 0.0f : measure;
      std::memcpy(blob.data() + kProxCurveLengthWord, &length, sizeof length);
      if (int st = SgmDbModifyCrvRecord(SGM_MODIFY_BLOB, id, 0, blob.data(), nullptr)) return st;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    (void)MsgToFormC(SGM_MSG_CURVE_IDS, 4, 38000000, nullptr, nullptr, 0, nullptr);
    return -1;
  }
}

// Zero stands for no point on either side. Joining the new list comes first: if that fails, the
// old reference is still in place, whereas a failed removal leaves the curve in both lists.
int SgmModPntTopForCrvTrim(int curveId, int oldPoint, int newPoint) {
  if (oldPoint == newPoint) return 0;
  if (newPoint != 0)
    if (int st = SgmDbAddCurveTopoRef(newPoint, curveId)) return SGM_REPORT("status", st);
  if (oldPoint != 0)
    if (int st = DbRemoveCurveTopoRef(oldPoint, curveId)) return SGM_REPORT("status", st);
  return 0;
}

int SgmUGetCadHeaderById(int form, int id, int n, int32_t* array) {
  const int32_t* blob = nullptr;
  if (int st = proxStoredBlob(form, id, &blob)) return st;
  // The range check alone is not enough: asking for form 1010 with the id of a surface of form
  // 1035 is refused here.
  if (blob[0] != form) return SGM_STS_FORM_MISMATCH;
  int first = 0;
  if (form <= 121)
    first = 21;
  else if (form <= 1050)
    first = 27 + SgmBlobExtraHeaderWords(blob);
  else
    first = 28;
  const int words = std::max(0, blob[1] - first);
  // When the room is short the leading words are still delivered. A curve blob of 40 words has 19
  // data words; with n = 10 the first ten are copied and the short-array status returned. A
  // negative n copies nothing.
  std::copy(blob + first, blob + first + std::min(words, std::max(n, 0)), array);
  return words > n ? SGM_STS_ARRAY_SHORT : 0;
}

int SgmDbGetSurfaceTransform(int surfaceId, float matrix[12]) {
  const int32_t* blob = nullptr;
  if (int st = DbGetSurfaceBlob(surfaceId, &blob)) return st;
  // The words of the blob are integers holding the bit patterns of floats, so they are copied as
  // bytes, not converted.
  std::memcpy(matrix, blob + 6, 12 * sizeof(float));
  return 0;
}

int SgmDbGetSolidTransform(int solidId, float matrix[12]) {
  const int32_t* blob = nullptr;
  if (int st = DbGetSolidBlob(solidId, &blob)) return st;
  std::memcpy(matrix, blob + 6, 12 * sizeof(float));
  return 0;
}

// Compares instead of subtracting, because the difference of two distant ids could overflow.
int SgmCompareIds(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}
