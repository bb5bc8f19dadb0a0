// A load/BC with what region evaluation needs of its application regions,
// read once from the database: its record, the ids of its type's region
// definitions and, per region, the (geometric type, FEM type) pairs it admits.
// Also the plain-function reads of a load/BC's region entities.
#pragma once

#include <string>

class LbcWithRegions {
 public:
  static constexpr int kMaxRegions = 3;
  static constexpr int kMaxPairs = 8;

  LbcWithRegions() = default;
  explicit LbcWithRegions(int lbcId);
  LbcWithRegions(const LbcWithRegions& other) = default;
  LbcWithRegions& operator=(const LbcWithRegions& other) = default;

  // Reads the load/BC again; every failure leaves by an LbcException.
  void load();

  int lbcId() const { return lbcId_; }
  const char* name() const { return name_.c_str(); }
  int category() const { return category_; }
  int lbcTypeId() const { return lbcTypeId_; }
  int coordFrameId() const { return cFrameId_; }
  int dynamicFlag() const { return dynamicFlag_; }
  float scaleFactor() const { return scaleFactor_; }
  int appRegionCount() const { return appRegionCount_; }
  int appRegionCouple() const { return appRegionCouple_; }
  int appRegionOrder() const { return appRegionOrder_; }
  int equivFlag() const { return equivFlag_; }
  int analysisFrameFlag() const { return analysisFrameFlag_; }
  int appRegionId(int index) const { return regionIds_[index]; }
  int targetElemDim(int index) const { return targetElemDims_[index]; }
  int allFemFlag(int index) const { return allFem_[index]; }
  int typePairCount(int index) const { return pairCounts_[index]; }
  int geoType(int index, int pair) const { return geoTypes_[index][pair]; }
  int femType(int index, int pair) const { return femTypes_[index][pair]; }
  const int* geoTypes(int index) const { return geoTypes_[index]; }
  const int* femTypes(int index) const { return femTypes_[index]; }
  // The three all-FEM flags as bytes of 0 or 1 in a buffer the next call
  // overwrites.
  const unsigned char* allFemFlags() const;

  int isAppRegionAllFem(int index) const { return allFem_[index] != 0 ? 1 : 0; }
  // Slot of the region id; LbcInvalidAppRegionIdExcept (26002146) for none.
  int appRegionIndex(int regionId) const;
  // Entities of the region in slot 0 or 1.
  int appRegionEntityCount(int index) const;
  // FEM type of the region's first pair with that geometric type;
  // LbcInvalidGeoTypeExcept (26006011) for none.
  int femTypeForGeoType(int regionId, int geoType) const;

 private:
  int lbcId_ = 0;
  std::string name_;
  int category_ = 0;
  int lbcTypeId_ = 0;
  int cFrameId_ = 0;
  int dynamicFlag_ = 0;
  float scaleFactor_ = 0.0f;
  int appRegionCount_ = 0;
  int appRegionCouple_ = 0;
  int appRegionOrder_ = 0;
  int equivFlag_ = 0;
  int analysisFrameFlag_ = 0;
  int regionIds_[kMaxRegions] = {};
  int targetElemDims_[kMaxRegions] = {};
  int allFem_[kMaxRegions] = {};
  int pairCounts_[kMaxRegions] = {};
  int geoTypes_[kMaxRegions][kMaxPairs] = {};
  int femTypes_[kMaxRegions][kMaxPairs] = {};
};

// Installs LbcWithRegions as the source that region evaluation reads
// load/BC regions from.
void LbcRegisterRegionSource();

// The entities of application region appRegionId of the load/BC through a
// region object; *count: capacity in, number written out. 0 or the status of
// the failure, which is shown (application 29000000).
int LbcGetAppRegionEntities(int lbcId, int appRegionId, int filterMode, void* filterArgument, int* count, int* types,
                            int* ids, int* subIds);

// Position of id in the ascending ids, or -1 (also for count <= 0 or no array).
int LbcSortedNodeIndex(int count, const int* sortedIds, int id);
