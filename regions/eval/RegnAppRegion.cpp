// Application regions of load/BCs and named regions, read from the database.
#include "regions/eval/RegnAppRegion.h"

#include <new>
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcrecords.h"
#include "db/fa/region/namedregion.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/geometry/geomtopo.h"
#include "fem/elemmeasure.h"
#include "regions/eval/RegnLbcRegions.h"
#include "regions/util/RegnUtilities.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmmeasure.h"

namespace {

// Stays null until RegnSetLbcRegionsFactory is called, which must happen before a region is built
// from a load/BC id.
RegnLbcRegionsFactory regnLbcRegionsFactory = nullptr;

}  // namespace

void RegnSetLbcRegionsFactory(RegnLbcRegionsFactory factory) { regnLbcRegionsFactory = factory; }

std::unique_ptr<RegnLbcRegions> RegnMakeLbcRegions(int lbcId) {
  if (!regnLbcRegionsFactory) RegnCheckDbStatus(-1, "LbcWithRegions", __FILE__, __LINE__);
  return regnLbcRegionsFactory(lbcId);
}

// A null name is stored as an empty one, which initByName leaves as a region with no items.
RegnAppRegion::RegnAppRegion(const char* name) : name_(name ? name : "") { initByName(); }

RegnAppRegion::RegnAppRegion(int lbcId, int regionId) : lbcId_(lbcId), regionId_(regionId) { init(); }

// The item count and the all-FEM flag come from the load/BC's region object, while the types come
// from walking the database records of the same load/BC.
void RegnAppRegion::init() {
  // With either id at zero the defaults stay: count 0, no target type, all-FEM set.
  if (lbcId_ == 0 || regionId_ == 0) return;
  const std::unique_ptr<RegnLbcRegions> lbc = RegnMakeLbcRegions(lbcId_);
  const int slot = lbc->appRegionIndex(regionId_);
  const int slotCount = lbc->appRegionEntityCount(slot);
  if (slotCount == 0) return;
  RegnCheckDbStatus(mDbInitLbcAppRegionByLbc(lbcId_), "mDbInitLbcAppRegionByLbc", __FILE__, __LINE__);
  allFem_ = lbc->isAppRegionAllFem(slot);
  while (const DbLbcAppRegionRecord* item = mDbNextLbcAppRegionByLbc()) {
    // The walk covers the whole load/BC, so records of its other application regions are passed
    // over.
    if (item->appRegionId != regionId_) continue;
    if (RegnIsFemItemType(item->entityType)) {
      targetType_ = item->entityType;
    } else {
      geoType_ = item->entityType;
      // A geometric item doesn't name its target itself, so the load/BC is asked which FEM type
      // this geometry stands for.
      targetType_ = lbc->femTypeForGeoType(regionId_, item->entityType);
    }
    // Set only on a matching record, so a count still at 0 after the loop means that no record
    // belonged to the region.
    count_ = slotCount;
    // An all-FEM region is settled by its first item with a target type. Otherwise the walk goes
    // on past FEM items until a geometric one supplies geoType_.
    if ((allFem_ && targetType_ != 0) || geoType_ != 0) break;
  }
  if (count_ == 0) throw RegnDbCountExcept("DbFCountLbcApplRegionEntity", "mDbNextLbcAppRegionByLbc", 67001015);
  // No geometric item turned up, so the region counts as all-FEM after all. The result is also
  // written back, which means that constructing a region can change the database.
  if (!allFem_ && geoType_ == 0) {
    allFem_ = 1;
    RegnCheckDbStatus(DbSetLbcAppRegionAllFem(lbcId_, regionId_), "RegnAppRegion::init", __FILE__, __LINE__);
  }
  if (!allFem_)
    RegnCheckDbStatus(DbIsLbcAppRegionAllGeo(lbcId_, regionId_, &allGeo_), "RegnAppRegion::init", __FILE__, __LINE__);
}

void RegnAppRegion::initByName() {
  if (name_.empty()) return;
  int storedTarget = 0, dimension = 0, items = 0;
  RegnCheckDbStatus(DbGetRegion(name_.c_str(), &storedTarget, &dimension, &items), "DbGetRegion", __FILE__, __LINE__);
  // An empty region returns before its target is looked at, so it keeps the default target type
  // and count.
  if (items == 0) return;
  RegnCheckDbStatus(DbIsRegionAllFem(name_.c_str(), &allFem_), "DbIsRegionAllFem", __FILE__, __LINE__);
  switch (storedTarget) {
    case REGN_DB_TARGET_NODE:
      targetType_ = REGN_TARGET_NODE;
      if (!allFem_) {
        // The geometry under a node region isn't fixed by its target, so the stored geometric type
        // is asked for; 0 means there is none and the region is treated as all-FEM.
        RegnCheckDbStatus(DbGet1stRegionGeoType(name_.c_str(), &geoType_), "DbGet1stRegionGeoType", __FILE__, __LINE__);
        if (geoType_ == 0) allFem_ = 1;
      }
      break;
    case REGN_DB_TARGET_ELEMENT:
      targetType_ = REGN_TARGET_ELEMENT;
      if (!allFem_) {
        if (dimension < 0 || dimension > 3) throw RegnInvalidElementDimExcept(dimension, 67001049);
        // Shifts dimensions 0 to 3 onto geometric types 1 to 4: a region of dimension 2 gets type
        // 3, which regnMeasureItem measures as a surface.
        geoType_ = dimension + 1;
      }
      break;
    case REGN_DB_TARGET_EDGE:
      targetType_ = REGN_TARGET_EDGE;
      if (!allFem_) geoType_ = REGN_ITEM_SURFACE_EDGE;
      break;
    case REGN_DB_TARGET_FACE:
      targetType_ = REGN_TARGET_FACE;
      if (!allFem_) geoType_ = REGN_ITEM_SOLID_FACE;
      break;
    default:
      throw RegnInvalidTargTypeExcept("Unknown", 67001030);
  }
  if (!allFem_) RegnCheckDbStatus(DbIsRegionAllGeo(name_.c_str(), &allGeo_), "DbIsRegionAllGeo", __FILE__, __LINE__);
  count_ = items;
}

void RegnAppRegion::getEntities(int* count, int* types, int* ids, int* subIds, int filterMode,
                                void* filterArgument) const {
  // The capacity is saved before *count is cleared, so an early return or an exception leaves the
  // caller with a count of 0.
  const int capacity = *count;
  *count = 0;
  // Tested against the unfiltered count, because all items are read into the caller's arrays
  // before the filter shrinks them. A region of 10 items needs room for 10 even if 2 are kept.
  if (capacity < count_) throw RegnArrayTooSmallExcept("RegnAppRegion::getEntities", capacity, count_, 67001014);
  int n = capacity;
  if (lbcId_ != 0 && regionId_ != 0) {
    if (capacity == 0) return;
    RegnCheckDbStatus(DbGetLbcAppRegion(lbcId_, regionId_, &n, types, ids, subIds), "DbGetLbcAppRegion", __FILE__,
                      __LINE__);
  } else {
    if (capacity == 0 || name_.empty()) return;
    RegnCheckDbStatus(DbGetRegionItems(name_.c_str(), &n, types, ids, subIds), "DbGetRegionItems", __FILE__, __LINE__);
  }
  filterEntities(filterMode, filterArgument, &n, types, ids, subIds);
  *count = n;
}

void RegnAppRegion::filterEntities(int filterMode, void* filterArgument, int* count, int* types, int* ids,
                                   int* subIds) const {
  if (*count == 0 || filterMode == RegnEntityList::kAllEntities) return;
  // The region's flags already prove that nothing would be dropped here. The geometry-only
  // shortcut below also needs a null filter argument, since otherwise each item has to be checked
  // for associated nodes or elements.
  if (filterMode == RegnEntityList::kFemOnly && allFem_) return;
  if (filterMode == RegnEntityList::kGeometryOnly && !filterArgument && allGeo_) return;
  // Compacts in place and keeps the order. kept never passes i, so no unread item is overwritten:
  // if items 0 and 2 of three stay, item 2 moves to slot 1 and the count becomes 2.
  int kept = 0;
  for (int i = 0; i < *count; ++i) {
    if (!keepEntity(filterMode, filterArgument, targetType_, types[i], ids[i])) continue;
    types[kept] = types[i];
    ids[kept] = ids[i];
    subIds[kept] = subIds[i];
    ++kept;
  }
  *count = kept;
}

// With a filter argument, geometry-only mode keeps just the geometric items that have no
// associated nodes (node target) or elements (other targets). Modes other than the two filters
// keep everything.
int RegnAppRegion::keepEntity(int filterMode, void* filterArgument, int targetType, int itemType, int itemId) {
  const bool fem = RegnIsFemItemType(itemType);
  if (filterMode == RegnEntityList::kFemOnly) return fem ? 1 : 0;
  if (filterMode != RegnEntityList::kGeometryOnly) return 1;
  if (fem) return 0;
  if (!filterArgument) return 1;
  // The counts answer "none" with a status of their own and a count of 0:
  // that is the item to keep, not a failure.
  int associated = -1;
  if (targetType == REGN_TARGET_NODE) {
    const int st = DbFCountNodesForGeometry(itemType, itemId, &associated);
    // associated starts at -1, so a 0 here was really written by the count call. The same status
    // with another count goes on to the status check.
    if (st == DB_STS_NODE_NO_GEOMETRY_NODES && associated == 0) return 1;
    RegnCheckDbStatus(st, "DbFCountNodesForGeometry", __FILE__, __LINE__);
  } else {
    const int st = DbFCountElemsForGeometry(itemType, itemId, &associated);
    if (st == DB_STS_ETOP_NOT_FOUND && associated == 0) return 1;
    RegnCheckDbStatus(st, "DbFCountElemsForGeometry", __FILE__, __LINE__);
  }
  return associated == 0 ? 1 : 0;
}

namespace {

// The surface of face `face` (from 1) of a solid; 0 or the database status.
int regnMeasureSolidFace(int solidId, int face, int* surfaceId) {
  int faces = 0;
  if (int st = DbGetSolidFaceCount(solidId, &faces)) return st;
  // face is used as an index below, so it must lie within 1 to faces; face 1 reads element 0.
  if (face < 1 || face > faces) return SGM_STS_NO_BLOB;
  // One buffer serves two arrays: with 6 faces it holds 12 ints, and the second array starts at
  // index 6.
  std::vector<int> words(2 * static_cast<std::size_t>(faces), 0);
  DbSolidFaceList list{solidId, faces, words.data(), words.data() + faces, nullptr};
  if (int st = DbGetSolidFaceIds(&list)) return st;
  *surfaceId = list.surfaceIds[face - 1];
  return 0;
}

// The measure of one item; throws RegnLenAreaVolExcept with a failing status.
float regnMeasureItem(int type, int id, int subId) {
  float measure = 0.0f;
  int st = 0;
  switch (type) {
    case 2:
      st = SgmGetCurveLength(id, &measure);
      break;
    case 3:
      st = SgmGetSurfaceArea(id, &measure);
      break;
    case 4:
      st = SgmGetSolidVolume(id, &measure);
      break;
    case 146: {
      int surface = 0;
      // A solid's face has to be resolved to its surface before an area can be asked for; the edge
      // case below finds its curve in the same way.
      if ((st = regnMeasureSolidFace(id, subId, &surface)) == 0) st = SgmGetSurfaceArea(surface, &measure);
      break;
    }
    case 149: {
      int curve = 0;
      if ((st = RegnGetGeomEntityAttr(id, subId, &curve)) == 0) st = SgmGetCurveLength(curve, &measure);
      break;
    }
    case 124:
    case 153:
    case 154: {
      double value = 0.0;
      st = FemElemMeasure(type, id, subId, &value);
      measure = static_cast<float>(value);
      break;
    }
    default:
      break;
  }
  if (st != 0) throw RegnLenAreaVolExcept(st);
  return measure;
}

}  // namespace

float RegnAppRegion::totalMeasure() const {
  if (count_ == 0) return 0.0f;
  const RegnEntityList items(*this, RegnEntityList::kAllEntities, nullptr, 0);
  // A short list would give a sum that looks valid but misses items.
  if (items.getCount() != count_)
    throw RegnDbCountExcept("DbFCountLbcApplRegionEntity", "DbFGetNextApplGeoRegion", 67001015);
  float total = 0.0f;
  int first = 0;
  for (int i = 0; i < items.getCount(); ++i) {
    const int type = items.getTypes()[i], id = items.getIds()[i], subId = items.getSubIds()[i];
    const int dimension = RegnElemDimFromGeoType(id, type);
    // Points have dimension 0 and end here with -5.
    if (dimension < 1 || dimension > 3) throw RegnLenAreaVolExcept(-5);
    if (i == 0) first = dimension;
    // Lengths, areas and volumes can't be added up. A curve followed by a surface gives 1, then 2,
    // and throws -4.
    if (dimension != first) throw RegnLenAreaVolExcept(-4);
    total += regnMeasureItem(type, id, subId);
  }
  return total;
}

// Builds the list in the caller's storage, which must be large enough and suitably aligned. The
// caller must end it with a destructor call, not delete.
RegnEntityList* RegnAppRegion::makeEntityList(void* storage, int filterMode, void* filterArgument, int borrowed) const {
  return new (storage) RegnEntityList(*this, filterMode, filterArgument, borrowed);
}

RegnPairedEntityList* RegnAppRegion::makePairedList(void* storage, int entityType) const {
  return new (storage) RegnPairedEntityList(*this, entityType);
}

RegnEntityList::RegnEntityList(const RegnAppRegion& region, int filterMode, void* filterArgument, int borrowed)
    : filterMode_(filterMode), borrowed_(borrowed), filterArgument_(filterArgument) {
  try {
    release();
    const int n = region.getCount();
    if (n == 0) return;
    // Sized for the unfiltered count, as getEntities demands; count_ may end up smaller.
    allocate(n);
    int written = n;
    region.getEntities(&written, types_, ids_, subIds_, filterMode, filterArgument);
    count_ = written;
  } catch (...) {
    // The destructor doesn't run for an object whose constructor throws, so the cleanup has to
    // happen here.
    borrowed_ = 0;
    removeRef();
    throw;
  }
}

RegnPairedEntityList::RegnPairedEntityList(const RegnAppRegion& region, int entityType) : type_(entityType) {
  const int n = region.getCount();
  if (n == 0) return;
  try {
    std::vector<int> types(static_cast<size_t>(n)), ids(static_cast<size_t>(n)), subIds(static_cast<size_t>(n));
    int written = n;
    region.getEntities(&written, types.data(), ids.data(), subIds.data(), RegnEntityList::kAllEntities, nullptr);
    // Another constructor of this class does the pairing on a temporary, using only the items
    // actually read.
    RegnPairedEntityList pairs(entityType, written, types.data(), ids.data(), subIds.data());
    // Takes the sorted pairs over; the temporary lets go of them.
    count_ = pairs.count_;
    pairs_ = pairs.pairs_;
    // Without clearing these, the temporary's destructor would still refer to the storage that
    // this object now holds.
    pairs.count_ = 0;
    pairs.pairs_ = nullptr;
  } catch (...) {
    removeRef();
    throw;
  }
}
