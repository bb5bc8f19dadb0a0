// Resolution of the markers of loads/BCs shown per degree of freedom: one
// slot per displacement ('d' markers of one entity position) with the
// labels of its components overlaid, single-component markers apart, and
// components of different coordinate frames flagged.
#pragma once

#include <vector>

#include "loadsbcs/graphics/LbcResolveMarkers.h"

// Symbol code of a displacement marker.
constexpr char LBC_DISP_MARKER = 100;

// Sorts the markers ('d' markers first, then by vectorType descending,
// entityType, entityId, entitySubId, variableId, position, component,
// markerIndex) and counts the groups: consecutive 'd' markers of one entity
// position form one group; the other markers, sorted again by entityType,
// entityId, entitySubId, vectorType, position, component, variableId and
// markerIndex, form a group each.
void LbcSortDispMarkerGroups(MarkerRecord* markers, int count, int* groupCount, int* groupSizes);

// Merges the groups of one load/BC into the resolved set (which keeps labels
// and starts its vectors with the null value). The merge hash holds 10
// integers per entry, 9 in the key: entityType, entityId, entitySubId,
// position, vectorType, component and variableId (both 0 for 'd' markers),
// displacement attribute, duplicate counter. 0 or -1 (reported).
int LbcMergeDispMarkerGroups(HashUnique* mergeHash, const LbcMergeInput& input, int displacementAttribute,
                             int markerCount, int groupCount, const int* groupSizes, const MarkerRecord* markers,
                             int* lastSlot, LbcResolvedSet& set);

// Verdicts per run of slots at one entity position: components of
// different frames among the winners give -1, losers of the precedence 0,
// variables outnumbering the data rows -2; else the contributions count.
int LbcResolveDispDof(int slotCount, const MarkerRecord* records, int* contributions, const int* precedences,
                      const int* dataRows);

// Stores the slots whose verdict is not 0 from index start (the array must
// hold them). Zero component markers of verdict 2 or more become the unit
// symbols 4, 5, 6; a 'd' marker is labelled with a blank and the non-blank
// characters of its slot label; in table mode 4 a component marker keeps
// only its own component, the others null. 0 or -1.
int LbcStoreDispMarkers(int mode, const LbcResolvedSet& set, int* stored, MarkerPagedArray& array, int start,
                        std::vector<int>* factorFields);

// The merge and verdict of one group of loads/BCs shown per degree of
// freedom.
class LbcDispMarkerResolver {
 public:
  explicit LbcDispMarkerResolver(int loadCaseType);
  ~LbcDispMarkerResolver();
  LbcDispMarkerResolver(const LbcDispMarkerResolver&) = delete;
  LbcDispMarkerResolver& operator=(const LbcDispMarkerResolver&) = delete;

  bool ok() const { return ok_; }
  int add(const LbcMergeInput& input, int displacementAttribute, MarkerRecord* markers, int count);
  int finish(int mode, MarkerPagedArray& array, int start, std::vector<int>* factorFields, int* stored);
  const LbcResolvedSet& set() const { return set_; }

 private:
  LbcResolvedSet set_;
  HashUnique* hash_ = nullptr;
  std::vector<int> groupSizes_;
  int lastSlot_ = -1;
  int buckets_ = 0;
  bool ok_ = false;
};
