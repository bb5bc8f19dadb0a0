// Marker tables of a group resolved from the builders of each load/BC.
#include "loadsbcs/graphics/LbcResolveMTable.h"

#include <cstring>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "loadsbcs/femeval/LbcEvalFemLbc.h"
#include "loadsbcs/graphics/LbcMTableBuild.h"
#include "loadsbcs/graphics/LbcResolveDisp.h"
#include "loadsbcs/graphics/MarkerPagedArray.h"
#include "loadsbcs/util/LbcReport.h"
#include "utilities/memory/mem.h"

namespace {

// Builds the markers of each load/BC of a group and feeds them to a resolver, which merges them
// and stores the result in the paged array from index start. The regions of a load/BC decide the
// route: geometric builder, FEM evaluation, or both joined in one block. Marker blocks are owned
// here from the builder's return until they are freed after the merge, all under one memory
// application number. The plain and the displacement entry points share the loop and differ in
// resolver, tie pairing and displacement attribute.
constexpr int kRmtMarkerApp = 27;

// Joins b (cb markers) after a into a new block; both blocks are freed.
int rmtJoin(MarkerRecord** a, int* ca, MarkerRecord* b, int cb) {
  // b is used up on every path, including failure, so callers must not free it afterwards. On
  // failure the block in a stays valid and remains the caller's.
  if (cb <= 0) {
    if (b) MEM_FREE(kRmtMarkerApp, b);
    return 0;
  }
  if (*ca <= 0 || !*a) {
    if (*a) MEM_FREE(kRmtMarkerApp, *a);
    *a = b;
    *ca = cb;
    return 0;
  }
  const unsigned bytes = static_cast<unsigned>(sizeof(MarkerRecord)) * static_cast<unsigned>(*ca + cb);
  auto* joined = static_cast<MarkerRecord*>(MEM_REALLOC(kRmtMarkerApp, *a, bytes));
  if (!joined) {
    MEM_FREE(kRmtMarkerApp, b);
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return -1;
  }
  std::memcpy(static_cast<void*>(joined + *ca), b, sizeof(MarkerRecord) * static_cast<std::size_t>(cb));
  MEM_FREE(kRmtMarkerApp, b);
  *a = joined;
  *ca += cb;
  return 0;
}

// FEM markers of the regions selected: evaluated for display, or evaluated
// and stored first when the load/BC uses a slow field or needs normals.
int rmtFemMarkers(const LbcGroupResolveInput& in, const DbLbcRecord* lbc, int lbcId, float scale, int selector,
                  bool storedPath, int* count, MarkerRecord** markers) {
  int slow = 0;
  // The check is needed only while the direct route is still open. The selector reaches the direct
  // evaluation alone; the stored route takes none, which fits the callers, as they ask for both
  // regions.
  if (!storedPath && LbcUsesSlowField(lbc, &slow) != 0) return -1;
  if (!storedPath && !slow)
    return LbcEvalFemLbcGraphics(lbcId, scale, in.mode, selector, in.useLoadCase, in.evaluationArgument, count,
                                 markers);
  if (int st = LbcEvalFemLbc(lbcId, in.mode, in.useLoadCase, in.evaluationArgument)) return st;
  return LbcCreateFemMTable(lbcId, scale, count, markers);
}

}  // namespace

int LbcAppendGeoMarkers(int lbcId, float scale, int regionSelector, int* count, MarkerRecord** markers) {
  int more = 0;
  MarkerRecord* added = nullptr;
  if (int st = LbcCreateGeoMTable(lbcId, scale, regionSelector, &more, &added)) return st;
  return rmtJoin(markers, count, added, more);
}

// On a nonzero status the output is null with count 0; otherwise the caller owns the block and
// must free it.
int LbcBuildGroupLbcMarkers(const LbcGroupResolveInput& in, int i, int needNormals, bool pairTies, int* count,
                            MarkerRecord** markers) {
  *count = 0;
  *markers = nullptr;
  const int lbcId = in.lbcIds[i];
  const float scale = (in.scaleFactors ? in.scaleFactors[i] : 1.0f) * in.globalScale;
  DbLbcRecord* record = nullptr;
  if (int st = DbGetLbc(lbcId, &record); st != 0 || !record) {
    LbcReportCallStatus("DbGetLbc", "lbcResolveMTable", st, lbcId);
    return -1;
  }
  const DbLbcRecord lbc = *record;
  int regionIds[2] = {0, 0};
  int counts[2] = {0, 0};
  if (int st = DbFCountLbcApplRegionEntity(lbcId, regionIds, counts)) {
    LbcReportCallStatus("DbFCountLbcApplRegionEntity", "lbcResolveMTable", st, lbcId);
    return -1;
  }
  const int t[2] = {lbc.allFem[0], lbc.allFem[1]};
  int g[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    // The question is put only for a filled region that is not all FEM, so a g of 0 also stands
    // for empty and all-FEM regions.
    if (counts[k] == 0 || t[k] != 0) continue;
    if (int st = DbIsLbcAppRegionAllGeo(lbcId, regionIds[k], &g[k])) {
      LbcReportCallStatus("DbIsLbcAppRegionAllGeo", "lbcResolveMTable", st, lbcId);
      return -1;
    }
  }
  const bool force = in.forceFem != 0;
  // An all-FEM region keeps g at 0, so differing g values mean that the other region is entirely
  // geometric.
  if (pairTies && counts[0] && counts[1] && t[0] != t[1] && g[0] != g[1]) {
    // One geometric and one FEM region: each on its own, then the ties paired.
    int geoCount = 0, femCount = 0;
    MarkerRecord* geo = nullptr;
    MarkerRecord* fem = nullptr;
    int status = 0;
    for (int r = 1; r <= 2 && status == 0; ++r) {
      int c = 0;
      MarkerRecord* m = nullptr;
      // Forced FEM display sends both regions through the evaluation and leaves geo empty.
      if (t[r - 1] == 0 && !force) {
        status = LbcCreateGeoMTable(lbcId, scale, r, &c, &m);
        if (status == 0) status = rmtJoin(&geo, &geoCount, m, c);
      } else {
        status = LbcEvalFemLbcGraphics(lbcId, scale, in.mode, r, in.useLoadCase, in.evaluationArgument, &c, &m);
        if (status == 0) status = rmtJoin(&fem, &femCount, m, c);
      }
    }
    if (status == 0) status = LbcPairTieMarkers(lbcId, geoCount, femCount, geo, fem);
    if (status == 0) {
      // The block holding region 1 goes first. The join consumes its second block even on failure,
      // so that pointer is cleared at once; the first passes to the output, and clearing it keeps
      // the frees below from releasing it twice.
      if (t[0] == 0) {
        status = rmtJoin(&geo, &geoCount, fem, femCount);
        fem = nullptr;
        *markers = geo;
        *count = geoCount;
        geo = nullptr;
      } else {
        status = rmtJoin(&fem, &femCount, geo, geoCount);
        geo = nullptr;
        *markers = fem;
        *count = femCount;
        fem = nullptr;
      }
    }
    if (geo) MEM_FREE(kRmtMarkerApp, geo);
    if (fem) MEM_FREE(kRmtMarkerApp, fem);
    if (status != 0 && *markers) {
      MEM_FREE(kRmtMarkerApp, *markers);
      *markers = nullptr;
      *count = 0;
    }
    return status;
  }
  int status = 0;
  // Empty regions pass both this test and the next, so a single filled region decides alone. With
  // region 1 geometric and region 2 mixed, t = {0, 0} and g = {1, 0} reach the last branch, where
  // geometric markers follow the FEM ones unless FEM is forced.
  if ((counts[0] == 0 || t[0] != 0) && (counts[1] == 0 || t[1] != 0)) {
    status = rmtFemMarkers(in, &lbc, lbcId, scale, LBC_REGIONS_BOTH, false, count, markers);
  } else if (!force && (counts[0] == 0 || g[0]) && (counts[1] == 0 || g[1])) {
    status = LbcCreateGeoMTable(lbcId, scale, LBC_REGIONS_BOTH, count, markers);
  } else {
    status = rmtFemMarkers(in, &lbc, lbcId, scale, LBC_REGIONS_BOTH, needNormals != 0, count, markers);
    if (status == 0 && !force) status = LbcAppendGeoMarkers(lbcId, scale, LBC_REGIONS_BOTH, count, markers);
  }
  if (status != 0 && *markers) {
    MEM_FREE(kRmtMarkerApp, *markers);
    *markers = nullptr;
    *count = 0;
  }
  return status;
}

namespace {

// Element normals are needed for the group when its first load/BC needs them.
int rmtNeedNormals(const LbcGroupResolveInput& in, int* need) {
  *need = 0;
  if (in.n <= 0) return 0;
  DbLbcRecord* record = nullptr;
  if (int st = DbGetLbc(in.lbcIds[0], &record); st != 0 || !record) {
    LbcReportCallStatus("DbGetLbc", "lbcResolveMTable", st, in.lbcIds[0]);
    return -1;
  }
  const DbLbcRecord lbc = *record;
  if (LbcRequiresElemNormals(&lbc, need) != 0) return -1;
  return 0;
}

// Runs build, merge and free for each load/BC in the order of lbcIds. The order matters in the
// displacement merge, where a nonzero precedence replaces what earlier loads/BCs left in a slot.
// Absent optional arrays mean 0 data rows, precedence 0 and factor 1.
template <typename Resolver, typename Add>
int rmtResolve(const LbcGroupResolveInput& in, bool pairTies, Resolver& resolver, Add add) {
  if (!resolver.ok()) return -1;
  int need = 0;
  if (rmtNeedNormals(in, &need) != 0) return -1;
  for (int i = 0; i < in.n; ++i) {
    if (in.markerCounts) in.markerCounts[i] = 0;
    int count = 0;
    MarkerRecord* markers = nullptr;
    if (LbcBuildGroupLbcMarkers(in, i, need, pairTies, &count, &markers) != 0) return -1;
    if (in.markerCounts) in.markerCounts[i] = count;
    int st = 0;
    if (count > 0) {
      DbLbcRecord* record = nullptr;
      // A record that cannot be read here does not stop the group; its own factor then counts as
      // 1.
      const float own = (DbGetLbc(in.lbcIds[i], &record) == 0 && record) ? record->scaleFactor : 1.0f;
      LbcMergeInput merge;
      merge.dataRows = in.dataRows ? in.dataRows[i] : 0;
      merge.precedence = in.precedences ? in.precedences[i] : 0;
      merge.scale = LbcMergeScale(in.globalScale, in.scaleFactors ? in.scaleFactors[i] : 1.0f, own);
      merge.loadCaseType = in.loadCaseType;
      merge.loadCaseFactors = in.loadCaseFactors;
      merge.varAttrs = in.varAttrs;
      merge.varAttrCount = in.varAttrCount;
      st = add(merge, i, markers, count);
    }
    // Freeing comes before the status test so that a failed merge does not leak the block.
    if (markers) MEM_FREE(kRmtMarkerApp, markers);
    if (st != 0) return -1;
  }
  return 0;
}

}  // namespace

int lbcResolveMTable(const LbcGroupResolveInput& in, int start, int* stored, std::vector<int>* factorFields,
                     MarkerPagedArray& array) {
  *stored = 0;
  LbcMarkerResolver resolver(in.loadCaseType);
  if (rmtResolve(in, true, resolver, [&](const LbcMergeInput& merge, int, MarkerRecord* markers, int count) {
        return resolver.add(merge, markers, count);
      }) != 0)
    return -1;
  // Reached only after each load/BC has been merged, so a failure in the loop leaves the array
  // untouched.
  return resolver.finish(array, start, factorFields, stored);
}

int lbcResolveDispMTable(const LbcGroupResolveInput& in, int start, int* stored, std::vector<int>* factorFields,
                         MarkerPagedArray& array) {
  *stored = 0;
  LbcDispMarkerResolver resolver(in.loadCaseType);
  if (rmtResolve(in, false, resolver, [&](const LbcMergeInput& merge, int i, MarkerRecord* markers, int count) {
        // The attribute is part of the merge key, so markers with different attributes do not
        // share a slot.
        const int attribute = in.displacementAttributes ? in.displacementAttributes[i] : 0;
        return resolver.add(merge, attribute, markers, count);
      }) != 0)
    return -1;
  // The mode goes along because table mode 4 nulls the components that a component marker does not
  // own.
  return resolver.finish(in.mode, array, start, factorFields, stored);
}
