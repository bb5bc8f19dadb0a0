// The region-point table of the load/BC display.
#include "loadsbcs/graphics/LbcRegionPoints.h"

#include <cstring>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "sgm/sgmdbread.h"
#include "geom/math/mathvec.h"
#include "utilities/memory/mem.h"

namespace {

// Collects the ends of curves in one table that all functions here share. A caller resets the
// table, adds curves, then asks for free ends, the lower of two points or the far end of a curve.
// Each end is evaluated and compared with the points already held, and either joins one of them or
// becomes a new record. Indices from the queries hold until the next reset or release.
constexpr int kRgPointsMemApp = 17;
constexpr int kRgPointsEqual = 109;

struct RgPointsState {
  RgPointRecord* records = nullptr;
  int capacity = 0;
  int count = 0;
  float tolerance = SGM_GEO_TOL_DEFAULT;
};

RgPointsState& rgPoints() {
  static RgPointsState state;
  return state;
}

// Grows to twice the capacity plus 20, so 0, 20, 60, 140. When the allocation fails, the old block
// and its records stay in place.
bool rgPointsMakeRoom() {
  RgPointsState& t = rgPoints();
  if (t.count < t.capacity) return true;
  const int capacity = 2 * t.capacity + 20;
  auto* grown = static_cast<RgPointRecord*>(
      MEM_ALLOC(kRgPointsMemApp, static_cast<unsigned>(sizeof(RgPointRecord)) * static_cast<unsigned>(capacity)));
  if (!grown) return false;
  if (t.count > 0) std::memcpy(grown, t.records, sizeof(RgPointRecord) * static_cast<std::size_t>(t.count));
  MEM_FREE(kRgPointsMemApp, t.records);
  t.records = grown;
  t.capacity = capacity;
  return true;
}

// Composites nest at most this deep.
constexpr int kRgPointsCompositeDepth = 16;

// The sign flips at every level: words (3, 5) reach a member as (-3, -5) and a member of that
// member as (3, 5) again. A composite met at depth 16 adds nothing.
void rgPointsAddCurveAt(const RgCurveUse* use, int depth) {
  if (!use || !use->geometry) return;
  std::vector<const std::int32_t*> members;
  if (SgmCurveCompositeMembers(use->geometry, &members) == 0) {
    RgPointsAddCurveEnd(use, 0.0f);
    RgPointsAddCurveEnd(use, 1.0f);
    return;
  }
  if (depth >= kRgPointsCompositeDepth) return;
  for (const std::int32_t* member : members) {
    const RgCurveUse memberUse{{-use->words[0], -use->words[1]}, member};
    rgPointsAddCurveAt(&memberUse, depth + 1);
  }
}

}  // namespace

int RgPointsReset() {
  RgPointsState& t = rgPoints();
  t.count = 0;
  float tol = SGM_GEO_TOL_DEFAULT;
  const int st = SgmGetGeoTol(&tol);
  t.tolerance = st == 0 ? tol : SGM_GEO_TOL_DEFAULT;
  return st;
}

void RgPointsFree() {
  RgPointsState& t = rgPoints();
  MEM_FREE(kRgPointsMemApp, t.records);
  t.records = nullptr;
  t.capacity = 0;
  t.count = 0;
}

int RgPointsCount() { return rgPoints().count; }
// The pointer goes stale when an added point makes the table grow, and on release.
const RgPointRecord* RgPointsTable() { return rgPoints().records; }
int RgPointsCapacity() { return rgPoints().capacity; }

void RgPointsAddCurve(const RgCurveUse* use) { rgPointsAddCurveAt(use, 0); }

void RgPointsAddCurveEnd(const RgCurveUse* use, float parameter) {
  if (!use || !use->geometry || !rgPointsMakeRoom()) return;
  RgPointsState& t = rgPoints();
  float result[12];
  int status = 0;
  SgmCurveEvaluate(use->geometry, parameter, 0, result, &status);
  if (status != 0) return;
  for (int i = 0; i < t.count; ++i) {
    RgPointRecord& p = t.records[i];
    // The record keeps its first position. A closed curve added to an empty table meets itself
    // here, with parameter 0 in the first use and 1 in the second, so it leaves no free end.
    if (MathPointDistance(p.position, result) < t.tolerance) {
      p.parameter2 = parameter;
      p.use2 = *use;
      return;
    }
  }
  RgPointRecord& p = t.records[t.count];
  std::memcpy(p.position, result, sizeof p.position);
  p.parameter1 = parameter;
  p.parameter2 = 0.0f;
  p.use1 = *use;
  p.use2 = RgCurveUse{{0, 0}, nullptr};
  ++t.count;
}

int RgPointsFreeEnds(int* first, int* second) {
  const RgPointsState& t = rgPoints();
  *first = -1;
  *second = -1;
  int i = 0;
  // With one-use points at 1 and 4 of 6, the scan ends at 4 and the result is 5.
  while (i < t.count && *second < 0) {
    if (t.records[i].use2.geometry == nullptr) {
      if (*first < 0)
        *first = i;
      else
        *second = i;
    }
    ++i;
  }
  return i;
}

int RgPointsLower(int a, int b, int* lower) {
  const RgPointRecord* r = rgPoints().records;
  for (int c = 0; c < 3; ++c) {
    // Coordinates are compared exactly, without the tolerance: (1, 2, 0) is lower than (1, 3, -5)
    // because y decides.
    if (r[a].position[c] < r[b].position[c]) {
      *lower = a;
      return 0;
    }
    if (r[b].position[c] < r[a].position[c]) {
      *lower = b;
      return 0;
    }
  }
  return kRgPointsEqual;
}

int RgPointsFindOtherEnd(float parameter, const std::int32_t* geometry) {
  const RgPointsState& t = rgPoints();
  for (int i = 0; i < t.count; ++i) {
    const RgPointRecord& p = t.records[i];
    // Geometry is matched by address and the parameter exactly, which works because both are
    // stored as they were given.
    if (p.use1.geometry == geometry && p.parameter1 != parameter) return i;
    if (p.use2.geometry == geometry && p.parameter2 != parameter) return i;
  }
  return t.count;
}
