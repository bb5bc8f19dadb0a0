#include "results/util/reshistory.h"

#include <vector>

#include "results/util/resextract.h"
#include "results/util/resutlcid.h"

namespace {

int componentsOf(int dataType) { return dataType == 2 ? 3 : dataType == 3 ? 6 : 1; }

}  // namespace

void ResUtlHistoryExtremes(int entities, int components, int stride, int steps, const float* values, int* minimumSteps,
                           int* maximumSteps) {
  const size_t block = static_cast<size_t>(entities) * static_cast<size_t>(stride);
  for (int e = 0; e < entities; ++e)
    for (int c = 0; c < components; ++c) {
      const size_t at = static_cast<size_t>(e) * stride + c;
      float lo = values[at], hi = values[at];
      int loStep = 1, hiStep = 1;
      for (int k = 1; k < steps; ++k) {
        const float v = values[k * block + at];
        if (v < lo) {
          lo = v;
          loStep = k + 1;
        } else if (v > hi) {
          hi = v;
          hiStep = k + 1;
        }
      }
      minimumSteps[e * components + c] = loStep;
      maximumSteps[e * components + c] = hiStep;
    }
}

void ResUtlElemHistoryExtremes(int elements, int components, int stride, int steps, int totalPoints,
                               const int* pointsPerElement, const float* values, int* minimum, int* maximum) {
  const size_t block = static_cast<size_t>(totalPoints) * static_cast<size_t>(stride);
  int first = 0;
  for (int e = 0; e < elements; ++e) {
    const int points = pointsPerElement[e];
    for (int c = 0; c < components; ++c) {
      const size_t base = static_cast<size_t>(first) * stride + c;
      float lo = points > 0 ? values[base] : 0.0f, hi = lo;
      int lo0 = 1, lo1 = 1, hi0 = 1, hi1 = 1;
      for (int k = 0; k < steps; ++k)
        for (int p = 0; p < points; ++p) {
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
      const size_t row = static_cast<size_t>(e) * 2 * components;
      minimum[row + c] = lo0;
      minimum[row + components + c] = lo1;
      maximum[row + c] = hi0;
      maximum[row + components + c] = hi1;
    }
    first += points;
  }
}

int ResUtlCExtractNodalHistory2(int steps, const int* loadCaseIds, const int* resultCaseIds, const int common[3],
                                int count, const int* nodeIds, const char* derivation, const char* coordinate,
                                const char* avgMethod, const char* avgDomain, const char* extrapolation,
                                const char* complexForm, const float* angle, int stride, int* dataType, int* hasData,
                                float* values, int* minimumSteps, int* maximumSteps) {
  if (count <= 0 || !nodeIds) return RESUTL_STS_NO_NODES;
  if (steps < 1) return RESUTL_STS_REQUEST_MISFIT;
  std::vector<int> scratchFlags(static_cast<size_t>(count));
  int mn[6], mx[6];
  const size_t block = static_cast<size_t>(count) * static_cast<size_t>(stride);
  for (int k = 0; k < steps; ++k) {
    const int ids[5] = {loadCaseIds[k], resultCaseIds[k], common[0], common[1], common[2]};
    int type = 0;
    const int st = ResUtlCExtractNodalResults2(ids, count, nodeIds, derivation, coordinate, avgMethod, avgDomain,
                                               extrapolation, complexForm, angle, stride, &type,
                                               k == 0 ? hasData : scratchFlags.data(), values + k * block, mn, mx);
    if (st != 0) return st;
    if (k == 0) *dataType = type;
  }
  ResUtlHistoryExtremes(count, componentsOf(*dataType), stride, steps, values, minimumSteps, maximumSteps);
  return 0;
}

int ResUtlCExtractNodalHistory(int steps, const int* loadCaseIds, const int* resultCaseIds, const int common[3],
                               int count, const int* nodeIds, const char* derivation, int frameId, int stride,
                               int* dataType, int* hasData, float* values, int* minimumSteps, int* maximumSteps) {
  char frame[32] = {};
  if (const int st = ResUtlCoordLabel(frameId, frame)) return st;
  return ResUtlCExtractNodalHistory2(steps, loadCaseIds, resultCaseIds, common, count, nodeIds, derivation, frame,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, stride, dataType, hasData, values,
                                     minimumSteps, maximumSteps);
}

int ResUtlCExtractElemHistory2(int steps, const int* loadCaseIds, const int* resultCaseIds, const int common[3],
                               int count, const int* elemIds, const char* derivation, const char* location,
                               const char* coordinate, const char* avgMethod, const char* avgDomain,
                               const char* extrapolation, const char* complexForm, const float* angle, int maxPoints,
                               int stride, int* dataType, int* locationCode, int* pointsPerElement, float* values,
                               int* minimum, int* maximum) {
  if (count <= 0 || !elemIds) return RESUTL_STS_NO_ELEMENTS;
  if (steps < 1) return RESUTL_STS_REQUEST_MISFIT;
  const size_t block = static_cast<size_t>(count) * static_cast<size_t>(maxPoints) * static_cast<size_t>(stride);
  for (int k = 0; k < steps; ++k) {
    const int ids[5] = {loadCaseIds[k], resultCaseIds[k], common[0], common[1], common[2]};
    const int st = ResUtlCExtractElemResults2(ids, count, elemIds, derivation, location, coordinate, avgMethod,
                                              avgDomain, extrapolation, complexForm, angle, maxPoints, stride, dataType,
                                              locationCode, pointsPerElement, values + k * block, minimum, maximum);
    if (st != 0) return st;
    if (k == 0) {
      int total = 0;
      for (int e = 0; e < count; ++e) total += pointsPerElement[e];
      if (total == 0) return RESUTL_STS_NO_ELEMENTS;
    }
  }
  return 0;
}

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
