// What region evaluation reads of the application regions of one load/BC:
// slot of a region id, entity count and FEM-only flag of a slot, and the FEM
// target type of a geometric item type. The load/BC layer installs the
// factory at start-up.
#pragma once

#include <memory>

class RegnLbcRegions {
 public:
  virtual ~RegnLbcRegions() = default;
  // Slot 0 to 2 of the region id; throws when the load/BC has no such region.
  virtual int appRegionIndex(int regionId) const = 0;
  virtual int appRegionEntityCount(int index) const = 0;
  virtual int isAppRegionAllFem(int index) const = 0;
  // Throws when the region maps no FEM type for the geometric type.
  virtual int femTypeForGeoType(int regionId, int geoType) const = 0;
};

using RegnLbcRegionsFactory = std::unique_ptr<RegnLbcRegions> (*)(int lbcId);

void RegnSetLbcRegionsFactory(RegnLbcRegionsFactory factory);
// The installed factory's object for the load/BC; RegnDbException naming
// "LbcWithRegions" when no factory is installed.
std::unique_ptr<RegnLbcRegions> RegnMakeLbcRegions(int lbcId);
