// One application region read from the database: either application region
// (load/BC id, region id) of a load/BC or a named region. It knows its target
// type, geometric type, item count and FEM-only / geometry-only flags, hands
// out its items and filters them. A plain value once constructed.
#pragma once

#include <string>

#include "regions/eval/RegnTargetType.h"
#include "regions/util/RegnException.h"
#include "regions/util/RegnRefCount.h"

class RegnAppRegion : public RegnRegionInfo {
 public:
  RegnAppRegion() = default;
  explicit RegnAppRegion(const char* name);
  RegnAppRegion(int lbcId, int regionId);
  RegnAppRegion(const RegnAppRegion& other) = default;
  RegnAppRegion& operator=(const RegnAppRegion& other) = default;
  ~RegnAppRegion() override = default;

  const char* getName() const override { return name_.c_str(); }
  int getLbcId() const override { return lbcId_; }
  int getRegionId() const { return regionId_; }
  int getCount() const { return count_; }
  int getTargetType() const override { return targetType_; }
  int getGeoType() const { return geoType_; }
  int isAllFem() const { return allFem_; }
  int isAllGeo() const { return allGeo_; }

  // *count: capacity in, number written out. Mode 101 every item, 102
  // geometric items only, 103 FEM items only; the filter argument is only
  // tested for null. RegnArrayTooSmallExcept when the capacity is below the
  // region's count.
  void getEntities(int* count, int* types, int* ids, int* subIds, int filterMode, void* filterArgument) const;
  // Keeps, compacted to the front, the items that keepEntity keeps.
  void filterEntities(int filterMode, void* filterArgument, int* count, int* types, int* ids, int* subIds) const;
  static int keepEntity(int filterMode, void* filterArgument, int targetType, int itemType, int itemId);

  // The sum of the lengths, areas or volumes of the region's items: curves,
  // surfaces, solids, faces of solids, edges of surfaces, elements and their
  // faces and edges. RegnLenAreaVolExcept with -5 for an item without such a
  // measure, -4 for items of different dimensions, or the status of a
  // measure that fails; RegnDbCountExcept when fewer items come back than
  // the region counts.
  float totalMeasure() const;

  RegnEntityList* makeEntityList(void* storage, int filterMode, void* filterArgument, int borrowed) const;
  RegnPairedEntityList* makePairedList(void* storage, int entityType) const;

 private:
  void init();
  void initByName();

  std::string name_;
  int lbcId_ = 0;
  int regionId_ = 0;
  int count_ = 0;
  int targetType_ = REGN_TARGET_NONE;
  int geoType_ = 0;
  int allFem_ = 1;
  int allGeo_ = 0;
};
