/*
 * Repeats a nodal or element result extraction over a series of steps and stores the steps one
 * after another in a single float buffer; the load case and result case ids change per step, while
 * three further ids are shared. One group of entry points fills plain arrays supplied by the
 * caller, the other parses an entity list and shapes SmValue arrays itself. In the script forms
 * the first step settles data type, component count and layout for all later ones. The nodal paths
 * and the script element path finish by scanning the whole buffer for the step, and for elements
 * also the point, of each extreme. A failing step ends the run with its status.
 */
#include "results/util/reshistory.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "results/DataRegister/drobject.h"
#include "results/DataRegister/drop.h"
#include "results/util/femlist.h"
#include "results/util/resextract.h"
#include "results/util/resutlcid.h"
#include "results/util/resutlids.h"
#include "sm/interface/smvalue.h"

namespace {

// Type 2 has three components, type 3 has six and any other value counts as one, so an unknown
// type is scanned in its first column only.
int componentsOf(int dataType) { return dataType == 2 ? 3 : dataType == 3 ? 6 : 1; }

}  // namespace

// Finds, per entity and component, the 1-based step of the smallest and largest value. At least
// one step must be present because the first one seeds both extremes. Ties keep the earliest step:
// the values 5, 2, 2, 9 give minimum step 2 and maximum step 4.
void ResUtlHistoryExtremes(int entities, int components, int stride, int steps, const float* values, int* minimumSteps,
                           int* maximumSteps) {
  // Floats per step. The product is formed in size_t so that large models do not overflow int.
  const size_t block = static_cast<size_t>(entities) * static_cast<size_t>(stride);
  for (int e = 0; e < entities; ++e)
    for (int c = 0; c < components; ++c) {
      // Offset within one step. With stride 6, entity 2 and component 1 sit at 13; with 10
      // entities a step takes 60 floats, so the same entry at k = 3 is 193.
      const size_t at = static_cast<size_t>(e) * stride + c;
      float lo = values[at], hi = values[at];
      int loStep = 1, hiStep = 1;
      for (int k = 1; k < steps; ++k) {
        const float v = values[k * block + at];
        // Since lo never exceeds hi, a value below lo cannot also be above hi, and one branch per
        // value is enough.
        if (v < lo) {
          lo = v;
          loStep = k + 1;
        } else if (v > hi) {
          hi = v;
          hiStep = k + 1;
        }
      }
      // The output is packed by components, not by stride: with 3 components, entity 2 and
      // component 1 go to index 7 even if the input row is wider.
      minimumSteps[e * components + c] = loStep;
      maximumSteps[e * components + c] = hiStep;
    }
}

// Element counterpart, which searches all steps and all points of an element together and reports
// both the step and the point of each extreme. Points of consecutive elements follow each other
// without gaps, and the same point counts apply to every step. With counts {2, 1}, one component
// and steps (1, 4, 7) and (0, 9, 7), the first element has its minimum at step 2, point 1 and its
// maximum at step 2, point 2.
void ResUtlElemHistoryExtremes(int elements, int components, int stride, int steps, int totalPoints,
                               const int* pointsPerElement, const float* values, int* minimum, int* maximum) {
  const size_t block = static_cast<size_t>(totalPoints) * static_cast<size_t>(stride);
  // Number of points before the current element, counted in points rather than floats.
  int first = 0;
  for (int e = 0; e < elements; ++e) {
    const int points = pointsPerElement[e];
    for (int c = 0; c < components; ++c) {
      const size_t base = static_cast<size_t>(first) * stride + c;
      // An element without points must not be read, as its base may belong to the next element or
      // lie past the buffer. Its loops do not run and it reports step 1, point 1 for both
      // extremes.
      float lo = points > 0 ? values[base] : 0.0f, hi = lo;
      int lo0 = 1, lo1 = 1, hi0 = 1, hi1 = 1;
      // Steps form the outer loop, so equal values resolve to the earliest step and, within it, to
      // the lowest point.
      for (int k = 0; k < steps; ++k)
        for (int p = 0; p < points; ++p) {
          // This entry already seeded lo and hi.
          if (k == 0 && p == 0) continue;
          const float v = values[k * block + base + static_cast<size_t>(p) * stride];
          if (v < lo) {
            lo = v;
            lo0 = k + 1;
            lo1 = p + 1;
          } else if (v > hi) {
            hi = v;
            hi0 = k + 1;
            hi1 = p + 1;
          }
        }
      // Each element owns two rows of components: first the steps, then the points. With 3
      // components, element 1 starts at 6, with steps in 6 to 8 and points in 9 to 11.
      const size_t row = static_cast<size_t>(e) * 2 * components;
      minimum[row + c] = lo0;
      minimum[row + components + c] = lo1;
      maximum[row + c] = hi0;
      maximum[row + components + c] = hi1;
    }
    // Advances only after all components are done, because each of them starts from the same first
    // point.
    first += points;
  }
}

namespace {

// Shared body of the two nodal array forms; targets selects which single-step extraction runs. The
// values buffer must hold steps * count * stride floats, and the two step arrays count *
// components ints each.
int nodalHistory(int steps, const int* loadCaseIds, const int* resultCaseIds, const int common[3], int count,
                 const int* nodeIds, const char* derivation, const char* coordinate, const char* avgMethod,
                 const char* avgDomain, const char* extrapolation, const char* complexForm, const float* angle,
                 int stride, bool targets, int targetCount, const char* const* targetNames, int* dataType, int* hasData,
                 float* values, int* minimumSteps, int* maximumSteps) {
  if (count <= 0 || !nodeIds) return RESUTL_STS_NO_NODES;
  // At least one step is required: the data type is taken from the first step, and the extremes
  // scan reads that step unconditionally.
  if (steps < 1) return RESUTL_STS_REQUEST_MISFIT;
  // Receives the flags of later steps, so that hasData keeps describing the first step.
  std::vector<int> scratchFlags(static_cast<size_t>(count));
  // The single-step calls demand room for their own extremes; these are dropped, as the extremes
  // over the history are computed at the end.
  int mn[6], mx[6];
  const size_t block = static_cast<size_t>(count) * static_cast<size_t>(stride);
  for (int k = 0; k < steps; ++k) {
    // Only the first two ids vary with the step; the remaining three are the same throughout.
    const int ids[5] = {loadCaseIds[k], resultCaseIds[k], common[0], common[1], common[2]};
    int type = 0;
    int* flags = k == 0 ? hasData : scratchFlags.data();
    float* at = values + static_cast<size_t>(k) * block;
    const int st =
        targets ? ResUtlCExtractNodalResults3(ids, count, nodeIds, derivation, coordinate, avgMethod, avgDomain,
                                              extrapolation, complexForm, angle, stride, targetCount, targetNames,
                                              &type, flags, at, mn, mx)
                : ResUtlCExtractNodalResults2(ids, count, nodeIds, derivation, coordinate, avgMethod, avgDomain,
                                              extrapolation, complexForm, angle, stride, &type, flags, at, mn, mx);
    // On failure the blocks of earlier steps stay in values, while the extreme arrays have not
    // been written yet.
    if (st != 0) return st;
    // The type of the first step stands for the whole history and decides how many components are
    // scanned below.
    if (k == 0) *dataType = type;
  }
  ResUtlHistoryExtremes(count, componentsOf(*dataType), stride, steps, values, minimumSteps, maximumSteps);
  return 0;
}

}  // namespace

// Nodal history without target names.
int ResUtlCExtractNodalHistory2(int steps, const int* loadCaseIds, const int* resultCaseIds, const int common[3],
                                int count, const int* nodeIds, const char* derivation, const char* coordinate,
                                const char* avgMethod, const char* avgDomain, const char* extrapolation,
                                const char* complexForm, const float* angle, int stride, int* dataType, int* hasData,
                                float* values, int* minimumSteps, int* maximumSteps) {
  return nodalHistory(steps, loadCaseIds, resultCaseIds, common, count, nodeIds, derivation, coordinate, avgMethod,
                      avgDomain, extrapolation, complexForm, angle, stride, false, 0, nullptr, dataType, hasData,
                      values, minimumSteps, maximumSteps);
}

// Same as the form above, but each step goes through the extraction that takes target names, even
// when targetCount is 0.
int ResUtlCExtractNodalHistory3(int steps, const int* loadCaseIds, const int* resultCaseIds, const int common[3],
                                int count, const int* nodeIds, const char* derivation, const char* coordinate,
                                const char* avgMethod, const char* avgDomain, const char* extrapolation,
                                const char* complexForm, const float* angle, int stride, int targetCount,
                                const char* const* targetNames, int* dataType, int* hasData, float* values,
                                int* minimumSteps, int* maximumSteps) {
  return nodalHistory(steps, loadCaseIds, resultCaseIds, common, count, nodeIds, derivation, coordinate, avgMethod,
                      avgDomain, extrapolation, complexForm, angle, stride, true, targetCount, targetNames, dataType,
                      hasData, values, minimumSteps, maximumSteps);
}

// Short form: the coordinate label is derived from frameId, and averaging, extrapolation, complex
// form and angle are passed as null.
int ResUtlCExtractNodalHistory(int steps, const int* loadCaseIds, const int* resultCaseIds, const int common[3],
                               int count, const int* nodeIds, const char* derivation, int frameId, int stride,
                               int* dataType, int* hasData, float* values, int* minimumSteps, int* maximumSteps) {
  char frame[32] = {};
  // A frame id that yields no label returns here, before any output is touched.
  if (const int st = ResUtlCoordLabel(frameId, frame)) return st;
  return ResUtlCExtractNodalHistory2(steps, loadCaseIds, resultCaseIds, common, count, nodeIds, derivation, frame,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, stride, dataType, hasData, values,
                                     minimumSteps, maximumSteps);
}

// Runs the single-step element extraction for each step, giving every step its own block in
// values. The caller must size values for steps * count * maxPoints * stride floats.
int ResUtlCExtractElemHistory2(int steps, const int* loadCaseIds, const int* resultCaseIds, const int common[3],
                               int count, const int* elemIds, const char* derivation, const char* location,
                               const char* coordinate, const char* avgMethod, const char* avgDomain,
                               const char* extrapolation, const char* complexForm, const float* angle, int maxPoints,
                               int stride, int* dataType, int* locationCode, int* pointsPerElement, float* values,
                               int* minimum, int* maximum) {
  if (count <= 0 || !elemIds) return RESUTL_STS_NO_ELEMENTS;
  if (steps < 1) return RESUTL_STS_REQUEST_MISFIT;
  // Spacing is based on the maxPoints capacity, not on the points actually found, so step k starts
  // at k * block whatever the elements return. For 10 elements, 8 points and stride 6 that is 480
  // floats per step.
  const size_t block = static_cast<size_t>(count) * static_cast<size_t>(maxPoints) * static_cast<size_t>(stride);
  for (int k = 0; k < steps; ++k) {
    const int ids[5] = {loadCaseIds[k], resultCaseIds[k], common[0], common[1], common[2]};
    const int st = ResUtlCExtractElemResults2(ids, count, elemIds, derivation, location, coordinate, avgMethod,
                                              avgDomain, extrapolation, complexForm, angle, maxPoints, stride, dataType,
                                              locationCode, pointsPerElement, values + k * block, minimum, maximum);
    if (st != 0) return st;
    // If none of the elements has a point in the first step, the run ends here instead of
    // requesting the remaining steps.
    if (k == 0) {
      int total = 0;
      for (int e = 0; e < count; ++e) total += pointsPerElement[e];
      if (total == 0) return RESUTL_STS_NO_ELEMENTS;
    }
  }
  return 0;
}

// Short element form, deriving the coordinate label from frameId and leaving the other options
// null.
int ResUtlCExtractElemHistory(int steps, const int* loadCaseIds, const int* resultCaseIds, const int common[3],
                              int count, const int* elemIds, const char* derivation, const char* location, int frameId,
                              int maxPoints, int stride, int* dataType, int* locationCode, int* pointsPerElement,
                              float* values, int* minimum, int* maximum) {
  char frame[32] = {};
  if (const int st = ResUtlCoordLabel(frameId, frame)) return st;
  return ResUtlCExtractElemHistory2(steps, loadCaseIds, resultCaseIds, common, count, elemIds, derivation, location,
                                    frame, nullptr, nullptr, nullptr, nullptr, nullptr, maxPoints, stride, dataType,
                                    locationCode, pointsPerElement, values, minimum, maximum);
}

// ---- script forms -------------------------------------------------------------------------

namespace {

// The avgDomain code in the request record for which the target lists are built.
constexpr int kHistTargetDomain = 3;

// The two extreme arrays of (entities, components) entries (one dimension
// for one component) or, for elements, (elements, 2, components).
bool histExtremeArrays(SmValue* minimum, SmValue* maximum, int entities, int components, bool pairs) {
  // Lower and upper bound per dimension, 1-based; entries beyond the dimension count passed along
  // are unused.
  const int bounds[6] = {1, entities, 1, pairs ? 2 : components, 1, components};
  // A single component drops the last dimension: element pairs then become (n, 2) and nodal steps
  // (n), while 6 components give (n, 2, 6) and (n, 6).
  const int dims = pairs ? (components == 1 ? 2 : 3) : (components == 1 ? 1 : 2);
  return ResUtlScriptArray(minimum, dims, bounds) && ResUtlScriptArray(maximum, dims, bounds);
}

// Shared body of the nodal script forms. Unlike the array forms it builds the request record once,
// asks for one result object per step and packs the values as (steps, nodes, components).
int nodalHistoryScript(int steps, const int* loadCaseIds, const int* resultCaseIds, const int common[3],
                       const char* list, const char* derivation, const char* coordinate, const char* avgMethod,
                       const char* avgDomain, const char* extrapolation, const char* complexForm, float angle,
                       bool targets, int targetCount, const char* const* targetNames, int* dataType, int* count,
                       SmValue* nodeIds, SmValue* values, SmValue* minimumSteps, SmValue* maximumSteps) {
  *count = 0;
  ResUtlIdList nodes;
  std::vector<int> positions;
  // Every return after this point goes through done, which frees the parsed id list; a plain
  // return would skip that.
  auto done = [&](int status) {
    ResUtlIdListFree(&nodes);
    return status;
  };
  int st = ResUtlParseEntities(1, list, &nodes, &positions);
  if (st != 0) return done(st);
  // Checked after parsing, so an error in the list takes precedence over a bad step count. The
  // first-step setup and the final scan both rely on steps being at least 1.
  if (steps < 1) return done(RESUTL_STS_REQUEST_MISFIT);
  const int n = nodes.count;
  DrOpCoerce record{};
  st = ResUtlBuildRequestOp("Nodal", derivation, coordinate, avgMethod, avgDomain, extrapolation, &record);
  if (st != 0) return done(st);
  std::unique_ptr<FEMEntityList> nodeList, elemList;
  // The target names matter only for this averaging domain. Otherwise both lists stay null and the
  // request is made without them.
  if (targets && record.avgDomain == kHistTargetDomain) {
    st = ResUtlNodalTargetLists(n, nodes.ids, targetCount, targetNames, &nodeList, &elemList);
    if (st != 0) return done(st);
  }
  int components = 1;
  float* out = nullptr;
  // Nodes per step; the component factor is added where the offset is formed, since it is not
  // known until the first result arrives.
  const size_t block = static_cast<size_t>(n);
  int mn[6], mx[6];
  for (int k = 0; k < steps; ++k) {
    const int ids[5] = {loadCaseIds[k], resultCaseIds[k], common[0], common[1], common[2]};
    DrDataObject* o = ResUtlRequestResult(ids, nodeList.get(), elemList.get(), record, complexForm, angle, &st);
    if (!o) return done(st);
    // The array can be shaped only now, because the component count comes from the result object.
    // Later steps are extracted with this same count, which keeps all blocks equally long.
    if (k == 0) {
      *dataType = o->dataType + 1;
      *count = n;
      components = std::max(o->dataNcomp, 1);
      const int bounds[6] = {1, steps, 1, n, 1, components};
      // The result object has no owner that frees it on scope exit, so this error path must
      // release it before leaving.
      if (!ResUtlScriptArray(values, components == 1 ? 2 : 3, bounds)) {
        ResUtlReleaseResult(o);
        return done(RESUTL_STS_NO_MEMORY);
      }
      out = static_cast<float*>(SmSymbDataPtr(values));
    }
    // With 10 nodes and 3 components, step k = 2 starts at float 60.
    ResUtlExtractNodalValues(o, n, positions.data(), components,
                             out + static_cast<size_t>(k) * block * static_cast<size_t>(components), mn, mx);
    // Released within the loop, so results do not pile up over a long history.
    ResUtlReleaseResult(o);
  }
  // Ids and extremes are shaped only after every step has succeeded.
  const int idBounds[2] = {1, n};
  if (!ResUtlScriptArray(nodeIds, 1, idBounds) || !histExtremeArrays(minimumSteps, maximumSteps, n, components, false))
    return done(RESUTL_STS_NO_MEMORY);
  std::memcpy(SmSymbDataPtr(nodeIds), nodes.ids, sizeof(int) * static_cast<size_t>(n));
  // The script array has no padding, so the stride equals the component count.
  ResUtlHistoryExtremes(n, components, components, steps, out, static_cast<int*>(SmSymbDataPtr(minimumSteps)),
                        static_cast<int*>(SmSymbDataPtr(maximumSteps)));
  return done(0);
}

}  // namespace

// Nodal script form without target names.
int ResUtlExtractNodalHist(int steps, const int* loadCaseIds, const int* resultCaseIds, const int common[3],
                           const char* list, const char* derivation, const char* coordinate, const char* avgMethod,
                           const char* avgDomain, const char* extrapolation, const char* complexForm, float angle,
                           int* dataType, int* count, SmValue* nodeIds, SmValue* values, SmValue* minimumSteps,
                           SmValue* maximumSteps) {
  return nodalHistoryScript(steps, loadCaseIds, resultCaseIds, common, list, derivation, coordinate, avgMethod,
                            avgDomain, extrapolation, complexForm, angle, false, 0, nullptr, dataType, count, nodeIds,
                            values, minimumSteps, maximumSteps);
}

// Nodal script form with target names, which take effect only if the averaging domain is the
// target one.
int ResUtlExtractNodalHistTargets(int steps, const int* loadCaseIds, const int* resultCaseIds, const int common[3],
                                  const char* list, const char* derivation, const char* coordinate,
                                  const char* avgMethod, const char* avgDomain, const char* extrapolation,
                                  const char* complexForm, float angle, int targetCount, const char* const* targetNames,
                                  int* dataType, int* count, SmValue* nodeIds, SmValue* values, SmValue* minimumSteps,
                                  SmValue* maximumSteps) {
  return nodalHistoryScript(steps, loadCaseIds, resultCaseIds, common, list, derivation, coordinate, avgMethod,
                            avgDomain, extrapolation, complexForm, angle, true, targetCount, targetNames, dataType,
                            count, nodeIds, values, minimumSteps, maximumSteps);
}

// Element script form. The first step fixes how many points each element has, and later steps are
// fitted into that layout so that the values remain one regular array and the final scan can use a
// single set of point counts.
int ResUtlExtractElemHist(int steps, const int* loadCaseIds, const int* resultCaseIds, const int common[3],
                          const char* list, const char* derivation, const char* location, const char* coordinate,
                          const char* avgMethod, const char* avgDomain, const char* extrapolation,
                          const char* complexForm, float angle, int* dataType, int* locationCode, int* count,
                          SmValue* elemIds, SmValue* pointsPerElement, SmValue* values, SmValue* minimum,
                          SmValue* maximum) {
  *count = 0;
  char name[16] = {};
  int dataLocation = 0;
  // Resolved before the id list exists, so a plain return is enough here. A null location is
  // passed on as an empty string.
  int st = ResUtlElemLocationName(location ? location : "", name, &dataLocation);
  if (st != 0) return st;
  ResUtlIdList elems;
  std::vector<int> positions;
  auto done = [&](int status) {
    ResUtlIdListFree(&elems);
    return status;
  };
  if ((st = ResUtlParseEntities(2, list, &elems, &positions)) != 0) return done(st);
  if (steps < 1) return done(RESUTL_STS_REQUEST_MISFIT);
  const int n = elems.count;
  DrOpCoerce record{};
  st = ResUtlBuildRequestOp(name, derivation, coordinate, avgMethod, avgDomain, extrapolation, &record);
  if (st != 0) return done(st);
  int components = 1, total = 0;
  float* out = nullptr;
  int* points = nullptr;
  std::vector<float> scratch;
  // Point counts of the current later step, kept apart from points, which must go on describing
  // the first step.
  std::vector<int> stepPoints(static_cast<size_t>(n));
  int mn[12], mx[12];
  for (int k = 0; k < steps; ++k) {
    const int ids[5] = {loadCaseIds[k], resultCaseIds[k], common[0], common[1], common[2]};
    DrDataObject* o = ResUtlElemRequestResult(ids, n, positions.data(), record, complexForm, angle, &st);
    if (!o) return done(st);
    if (k == 0) {
      *dataType = o->dataType + 1;
      *locationCode = DrGetLocationCode(o->dataLocation);
      *count = n;
      components = std::max(o->dataNcomp, 1);
      // Total points over all listed elements; it becomes the second dimension of values and the
      // block length of every step.
      total = ResUtlCountElemPositions(o, n, positions.data());
      if (total <= 0) {
        ResUtlReleaseResult(o);
        return done(RESUTL_STS_NO_ELEMENTS);
      }
      const int bounds[6] = {1, steps, 1, total, 1, components}, countBounds[2] = {1, n};
      if (!ResUtlScriptArray(values, components == 1 ? 2 : 3, bounds) ||
          !ResUtlScriptArray(pointsPerElement, 1, countBounds)) {
        ResUtlReleaseResult(o);
        return done(RESUTL_STS_NO_MEMORY);
      }
      out = static_cast<float*>(SmSymbDataPtr(values));
      points = static_cast<int*>(SmSymbDataPtr(pointsPerElement));
      // The first step defines the layout, so it is extracted straight into the output and also
      // fills the per-element counts that later steps are matched against.
      ResUtlExtractElemValues(o, n, positions.data(), 0, components, out, points, mn, mx, 0);
      ResUtlReleaseResult(o);
      continue;
    }
    // A later step goes into the layout of the first: each element keeps
    // the points it had there, extra points are dropped, missing ones stay
    // zero.
    const int here = ResUtlCountElemPositions(o, n, positions.data());
    // Sized by this step's own point count, which may differ from total. The minimum of one row
    // keeps the buffer non-empty when the step has no points.
    scratch.assign(static_cast<size_t>(std::max(here, 1)) * static_cast<size_t>(components), 0.0f);
    ResUtlExtractElemValues(o, n, positions.data(), 0, components, scratch.data(), stepPoints.data(), mn, mx, 0);
    ResUtlReleaseResult(o);
    float* block = out + static_cast<size_t>(k) * static_cast<size_t>(total) * static_cast<size_t>(components);
    // Cleared first because an element with fewer points than in the first step leaves part of its
    // range unwritten.
    std::fill(block, block + static_cast<size_t>(total) * static_cast<size_t>(components), 0.0f);
    // Two cursors in points: from follows this step's counts in scratch, to follows the first
    // step's counts in the output. With first counts {4, 4} and later counts {6, 2}, element one
    // keeps 4 points; element two then copies points 6 and 7 of scratch to 4 and 5, and output
    // points 6 and 7 stay zero.
    size_t from = 0, to = 0;
    for (int e = 0; e < n; ++e) {
      const size_t keep = static_cast<size_t>(std::min(stepPoints[static_cast<size_t>(e)], points[e]));
      std::copy_n(scratch.begin() + static_cast<std::ptrdiff_t>(from * components), keep * components,
                  block + to * components);
      // Moves past all points of the element, including dropped ones; advancing by keep would
      // shift every following element.
      from += static_cast<size_t>(stepPoints[static_cast<size_t>(e)]);
      to += static_cast<size_t>(points[e]);
    }
  }
  const int idBounds[2] = {1, n};
  if (!ResUtlScriptArray(elemIds, 1, idBounds) || !histExtremeArrays(minimum, maximum, n, components, true))
    return done(RESUTL_STS_NO_MEMORY);
  std::memcpy(SmSymbDataPtr(elemIds), elems.ids, sizeof(int) * static_cast<size_t>(n));
  // Uses the total and counts of the first step, which is valid because every later block was
  // rearranged to match them.
  ResUtlElemHistoryExtremes(n, components, components, steps, total, points, out,
                            static_cast<int*>(SmSymbDataPtr(minimum)), static_cast<int*>(SmSymbDataPtr(maximum)));
  return done(0);
}
