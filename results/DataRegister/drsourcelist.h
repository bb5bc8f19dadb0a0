// Lists of data sources, one per result case of a request, and their
// combinations: weighted sums, averages, minima and maxima, the first value
// found, and values interpolated at a global-variable value. Each
// combination hands out the same outputs as one source's GetData.
#pragma once

#include <vector>

#include "results/DataRegister/drop.h"
#include "results/DataRegister/drsource.h"

constexpr int DR_STS_MIXED_LOCATIONS = 4600210;
constexpr int DR_STS_SOURCE_WITHOUT_VARIABLE = 4000042;

class DrDataSourceList {
 public:
  // n empty slots; order 0 .. n - 1, every source active.
  explicit DrDataSourceList(int n);
  // Deletes every source still held.
  ~DrDataSourceList();
  DrDataSourceList(const DrDataSourceList&) = delete;
  DrDataSourceList& operator=(const DrDataSourceList&) = delete;

  // Keys from the named global variable (1, 2, 3, ... for an empty name or
  // "LOAD_CASE_INDEX"); sources without it are reported and dropped, and
  // with sort the kept ones are ordered by ascending key. 4600112 when none
  // is kept.
  int OrderByGlobalVariable(const char* name, int sort);
  // The first min(count, max) keys; 0 (n = 0 without keys).
  int CopyKeys(int max, float* dst, int* n) const;
  // low + (high - low) * fraction after clamping to the key range.
  float ValueAtFraction(float fraction, float low, float high) const;

  int GetAverage(const FEMEntityList* request, DrSourceData* out) const;
  int GetMerged(const FEMEntityList* request, DrSourceData* out) const;
  // One weight per source.
  int GetWeightedSum(const FEMEntityList* request, const float* weights, DrSourceData* out) const;
  int GetMinMax(const FEMEntityList* request, const DrOpListMinMax& record, DrSourceData* out) const;
  // The list ordered by its global variable; methods 0 Linear, 1 Cubic,
  // 2 Closest, 3 Ceiling, 4 Floor.
  int GetInterpolated(const FEMEntityList* request, float value, int method, DrSourceData* out) const;

  // Every source's values kept apart, one block per source in list order:
  // block 0 holds the union entities, data type, location, coordinate
  // systems and patterns; every block its values, second values, value
  // count and offsets over the union list (-1 for entities a source lacks).
  // 4600103 for an empty request.
  int GetHistory(const FEMEntityList* request, std::vector<DrSourceData>* blocks) const;

  int count = 0;
  std::vector<DrDataSource*> sources;
  std::vector<float> keys;  // empty until ordered
  std::vector<int> order;
  std::vector<int> active;
  int shareCount = 1;
};

// The one or two sources around a key value: the last key at most the value
// (the first below every key) and, for methods other than 2, 3 and 4 when
// the value lies strictly above a key that is not the last, the next one.
void DrFindBracketSources(float value, int method, int count, const float* keys, int* indices, int* n);
