/*
 * Interpolates a result at points in space from the nodal values of the elements that contain
 * them. ResUtlInterpolatePath does the work: it prepares the request, locates the points in the
 * current group, makes the found elements the target list, applies the request and sums weighted
 * node values per point. The other two functions are fronts for it, one turning a frame id into a
 * text, the other sizing and allocating script arrays. Result objects are released by hand, so an
 * early return must release the one currently held.
 */
#include "results/util/respath.h"

#include <algorithm>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "db/fem/group/currentgroup.h"
#include "results/DataRegister/drobject.h"
#include "results/DataRegister/drop.h"
#include "results/DataRegister/drtypes.h"
#include "results/util/femindex.h"
#include "results/util/femlist.h"
#include "results/util/reslocate.h"
#include "results/util/resextract.h"
#include "results/util/resutlcid.h"
#include "sm/interface/smvalue.h"

int ResUtlInterpolatePath(const int ids[5], int count, const float* points, const char* derivation,
                          const char* coordinate, int stride, float* values, int* minimum, int* maximum,
                          int* elemPerPoint) {
  if (count <= 0 || !points) return RESUTL_STS_NO_NODES;
  std::string text(coordinate ? coordinate : "");
  while (!text.empty() && text.back() == ' ') text.pop_back();
  DrOpCoerce record{};
  // Derivation and frame text are checked before any result is fetched, so a failure here has
  // nothing to release.
  if (const int st = ResUtlBuildRequestOp("ENodal", derivation, "", "", "", "", &record)) return st;
  if (const int st = DrParseCoordSpec(text.c_str(), &record.coordSysData)) return st;
  record.avgMethod = 1;
  record.avgDomain = 0;
  record.extrapMethod = 0;

  int st = 0;
  DrDataObject* real = ResUtlGetRealResult(ids, &st);
  if (!real) return st;
  int group = 0, nodes = 0;
  if ((st = DbGetCurrentGroupId(&group)) != 0 || (st = ResGroupMaxNodes(group, &nodes)) != 0) {
    ResUtlReleaseResult(real);
    return st;
  }
  // At least one column is kept, so the weight table has storage even when the group reports no
  // nodes.
  const int width = std::max(nodes, 1);
  std::vector<float> weights(static_cast<size_t>(count) * static_cast<size_t>(width));
  std::vector<int> elems(static_cast<size_t>(count)), missing(static_cast<size_t>(count));
  if ((st = GroupLocatePoints(group, count, points, width, weights.data(), elems.data(), nullptr, missing.data())) !=
      0) {
    ResUtlReleaseResult(real);
    return st;
  }
  // The found elements become the object's target list.
  std::unique_ptr<FEMEntityList> found(ElemEntityListNew());
  if (!found || found->AddIds(count, elems.data(), nullptr) != 0) {
    ResUtlReleaseResult(real);
    return RESUTL_STS_NO_LIST;
  }
  // The object and the list are both handed over here; from this point only the returned object is
  // released.
  DrDataObject* own = ResUtlSetTargetList(real, found.release(), &st);
  if (!own) return st;
  DrDataObject* r = ResUtlApplyNodalRequest(own, record, &st);
  if (!r) return st;
  const int m = r->dataNcomp;
  // The component count is known only after the derivation, and this test comes before anything is
  // written to values.
  if (stride < m) {
    ResUtlReleaseResult(r);
    return RESUTL_STS_ARRAY_TOO_SMALL;
  }
  for (int p = 0; p < count; ++p) {
    float* row = values + static_cast<size_t>(p) * static_cast<size_t>(stride);
    std::fill(row, row + stride, 0.0f);
    if (missing[static_cast<size_t>(p)]) continue;
    const int e = FEMIndexElemPosition(elems[static_cast<size_t>(p)]);
    // Weights lie in rows of width entries, one row per point: with width 8, point index 2 starts
    // at entry 16.
    const float* w = &weights[static_cast<size_t>(p) * static_cast<size_t>(width)];
    const int n = std::min(width, FEMIndexElemNodeCount(e));
    for (int i = 0; i < n; ++i) {
      // A node with zero weight or without data adds nothing, and the remaining weights are not
      // rescaled.
      const float* v = w[i] != 0.0f ? r->GetEntityPointData(e, i) : nullptr;
      if (!v) continue;
      for (int c = 0; c < m; ++c) row[c] += w[i] * v[c];
    }
  }
  ResUtlReleaseResult(r);
  // Both index arrays hold 6 entries, hence the cap. Points outside every element take part with
  // their zeros. Strict comparisons keep the earlier row on ties: values 3, 1, 5, 1 give minimum 2
  // and maximum 3.
  for (int c = 0; c < std::min(m, 6); ++c) {
    float lo = values[c], hi = values[c];
    minimum[c] = maximum[c] = 1;
    for (int p = 1; p < count; ++p) {
      const float v = values[static_cast<size_t>(p) * static_cast<size_t>(stride) + c];
      if (v < lo) {
        lo = v;
        minimum[c] = p + 1;
      } else if (v > hi) {
        hi = v;
        maximum[c] = p + 1;
      }
    }
  }
  if (elemPerPoint) std::copy(elems.begin(), elems.end(), elemPerPoint);
  return 0;
}

int ResUtlCExtractPathResults(const int ids[5], int count, const float* points, const char* derivation, int frameId,
                              int stride, int, float* values, int* minimum, int* maximum, int* elemPerPoint) {
  char frame[32] = {};
  if (const int st = ResUtlCoordLabel(frameId, frame)) return st;
  return ResUtlInterpolatePath(ids, count, points, derivation, frame, stride, values, minimum, maximum, elemPerPoint);
}

int ResUtlExtractPathResults(const int ids[5], int count, const float* points, const char* derivation,
                             const char* coordinate, SmValue* values, int* minimum, int* maximum,
                             SmValue* elemPerPoint) {
  if (count <= 0 || !points) return RESUTL_STS_NO_NODES;
  int st = 0;
  DrDataObject* real = ResUtlGetRealResult(ids, &st);
  if (!real) return st;
  // This object serves only to size the array; ResUtlInterpolatePath fetches its own.
  const int components = ResUtlDeriveComponentCount(real, derivation);
  ResUtlReleaseResult(real);
  if (components <= 0) {
    (void)ResUtlGetDeriveCode(derivation, &st);
    return st != 0 ? st : RESUTL_STS_REQUEST_MISFIT;
  }
  // Five points with three components give 1..5 by 1..3; a one-dimensional array uses just the
  // first pair, as does the element array below.
  const int bounds[4] = {1, count, 1, components};
  if (!values || SmVirtualAllocate(values, components == 1 ? 1 : 2, bounds) != 0 || !SmSymbDataPtr(values))
    return RESUTL_STS_NO_MEMORY;
  std::vector<int> elems(static_cast<size_t>(count));
  st = ResUtlInterpolatePath(ids, count, points, derivation, coordinate, components,
                             static_cast<float*>(SmSymbDataPtr(values)), minimum, maximum, elems.data());
  if (st != 0 || !elemPerPoint) return st;
  if (SmVirtualAllocate(elemPerPoint, 1, bounds) != 0 || !SmSymbDataPtr(elemPerPoint)) return RESUTL_STS_NO_MEMORY;
  std::copy(elems.begin(), elems.end(), static_cast<int*>(SmSymbDataPtr(elemPerPoint)));
  return 0;
}
