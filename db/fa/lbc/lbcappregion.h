// Application regions of LBCs: one or two per LBC, each an application
// region definition of the LBC's type filled by a region bundle (an
// application-region bundle or a property region); the LBCs whose regions
// hold an entity; and the iterator over an LBC's region entities.
#pragma once

#include <cstdint>

#include "db/fa/lbc/lbcrecords.h"
#include "platform/kdb/kdb.h"

struct IntList;

// ---- creating and attaching -------------------------------------------------------------------
int DbCreateBulkLbcAppRegion_new(int lbcId, int appRegionId, int count, const int* entityTypes, const int* entityIds,
                                 const int* entitySubIds);
int DbCreateLbcAppRegion(int lbcId, int appRegionId, int entityType, int entityId, int entitySubId);
int DbSetLbcRegionBundle(KdbRef<Lbc>& lbc, const KdbRef<RegionBundle>& regionBundle,
                         const KdbRef<ApplicationRegion>& appRegion);
int DbNewLbcAppRegionBundle(KdbRef<AppRegionBundle>& bundle, const KdbRef<ApplicationRegion>& appRegion,
                            KdbRef<Lbc>& lbc);
int DbSetLbcAppRegionPropRegion(int lbcId, int appRegionId, int propRegionId);
int DbSetLbcAppRegionNamedRegions(int lbcId, int appRegionId, int count, char** names);

// ---- reading -----------------------------------------------------------------------------------
int DbGetLbcRegionBundle(const KdbRef<Lbc>& lbc, const KdbRef<ApplicationRegion>& appRegion,
                         KdbRef<RegionBundle>& regionBundle);
int DbGetLbcAppRegionBundle(const KdbRef<ApplicationRegion>& appRegion, const KdbRef<Lbc>& lbc,
                            KdbRef<AppRegionBundle>& bundle);
int DbGetLbcAppRegionByIndex(const KdbRef<Lbc>& lbc, int index, KdbRef<ApplicationRegion>& appRegion);
// *n: capacity in, number written out.
int DbGetLbcAppRegion(int lbcId, int appRegionId, int* n, int* types, int* ids, int* subIds);
// Arrays sized from DbFCountLbcApplRegionEntity; sets and orders may be null.
int DbGetBulkLbcAppRegion(int lbcId, int appRegionId, int* count, int* types, int* ids, int* subIds, int* sets,
                          int* orders);
int DbFCountLbcApplRegionEntity(int lbcId, int* regionIds, int* counts);
int DbFCountLbcAppRegionEntities(int lbcId, int appRegionId, int* count);
int DbCountLbcAppRegionEntities(const KdbRef<Lbc>& lbc, const KdbRef<ApplicationRegion>& appRegion, int* count);
int DbGetLbcTotalEntityCount(int lbcId, int* count);
int DbCountLbcAppRegions(int lbcId, int* count);
int DbGetLbcAppRegionIds(int lbcId, int* n, int* ids);
// names: *n buffers of at least 32 bytes; slot i gets the name of bundle item
// i when it is a named region. 13000262 when the bundle has more than *n items.
int DbGetLbcAppRegionNames(int lbcId, int appRegionId, int* n, char** names);
// 0 unless the region is a property region.
int DbGetLbcAppRegionPropRegionId(int lbcId, int appRegionId, int* propRegionId);
// *count: bundle items (kind 2), 1 (kind 3), entities (kinds 4 and 5).
int DbCountLbcAppRegionItems(int lbcId, int appRegionId, int* kind, int* count);
// 2 first item a named region, 3 property region, 4 FE entities only,
// 5 geometry held; 13000266 for another kind of bundle.
int DbGetLbcAppRegionKind(const InstanceHandle& regionBundle, int* kind);

// ---- FE-only tests -----------------------------------------------------------------------------
int DbIsLbcAppRegionAllGeo(int lbcId, int appRegionId, int* allGeo);
int DbIsLbcNamedAppRegionAllFem(int lbcId, int appRegionId, int* allFem);
int DbIsLbcAllAppRegionsFem(int lbcId, int* allFem);
int DbSetLbcAppRegionAllFem(int lbcId, int appRegionId);

// ---- LBCs of an entity ----------------------------------------------------------------------------
int DbCollectEntityLbcRegions(IntList* lbcIds, IntList* regionIds, int entityType, int entityId, IntList* subIds);
// The three arrays come from the tracked allocator (application 7); the
// caller frees them.
int DbGetEntityLbcRegions(int entityType, int entityId, int* count, int** lbcIds, int** regionIds, int** subIds);
// LBC ids appended to lbcIds unless already there: of the entity with its
// dependent kinds, or of the one item (kind, id, sub id).
int DbGetEntityLbcIds(int entityType, int entityId, IntList* lbcIds);
int DbGetItemLbcIds(int entityType, int entityId, int entitySubId, IntList* lbcIds);
// LBC ids appended unless already there: of the regions that use the list
// directly or through its named region.
int DbGetListLbcIds(const KdbRef<AppRegionList>& list, IntList* lbcIds);
// 1 when the item lies in a region bundle that some LBC uses.
int DbIsAppRegionItemInLbcRegion(const KdbRef<AppRegionItem>& item, int* inRegion);
int DbIsEntityInLbcAppRegion(int entityType, int entityId, int* inRegion);

// ---- consistency -----------------------------------------------------------------------------------
int DbSetRegionBundleLbcsEvaluated(const InstanceHandle& regionBundle, int flag);
int DbSetNamedAppRegionLbcsEvaluated(const char* name, int flag);
int DbSetPropRegionLbcsEvaluated(int propRegionId, int flag);
int DbIsRegionBundleUsedByLbc(const InstanceHandle& regionBundle);
int DbIsPropRegionUsedByLbc(int propRegionId, int* used);
// An entity in none of the bundles is not a failure.
int DbRemoveEntityFromLbcAppRegions(int lbcId, int entityType, int entityId);
void DbReleaseLbcAppRegions(int lbcId);

// ---- item cache ----------------------------------------------------------------------------------
void DbLbcAppRegionCacheOn();
void DbLbcAppRegionCacheOff();
int DbLbcAppRegionCacheIsOn();
void DbLbcAppRegionCacheReset();

// ---- the iterator ----------------------------------------------------------------------------------
class DbLbcAppRegionIter {
 public:
  explicit DbLbcAppRegionIter(int lbcId);
  explicit DbLbcAppRegionIter(bool keepStorage);
  DbLbcAppRegionIter(int entityType, int entityId);
  virtual ~DbLbcAppRegionIter();
  DbLbcAppRegionIter(const DbLbcAppRegionIter&) = delete;
  DbLbcAppRegionIter& operator=(const DbLbcAppRegionIter&) = delete;

  int initByLbc(int lbcId);
  int initByEntity(int entityType, int entityId);
  int reset();
  // 13000117 at the end; on any non-zero status the outputs are 0.
  int next(int* lbcId, int* appRegionId, int* entityType, int* entityId, int* entitySubId, int* regionSet,
           int* setOrder);
  int next(DbLbcAppRegionRecord* record);
  int status() const { return status_; }

 private:
  void freeArrays();
  int loadNextRegion();

  int lbcId_ = 0;
  int appRegionId_ = 0;
  int regionIndex_ = -1;
  int entityType_ = 0;
  int entityId_ = 0;
  int position_ = -1;
  int count_ = 0;
  std::int32_t* lbcIds_ = nullptr;
  std::int32_t* regionIds_ = nullptr;
  std::int32_t* types_ = nullptr;
  std::int32_t* ids_ = nullptr;
  std::int32_t* subIds_ = nullptr;
  std::int32_t* block_ = nullptr;
  bool loaded_ = false;
  int status_ = 0;
  bool keepStorage_ = false;
};

int mDbInitLbcAppRegionByLbc(int lbcId);
int DbGetAllApplGeoRegions(int lbcId);
DbLbcAppRegionRecord* mDbNextLbcAppRegionByLbc();
int mDbInitLbcAppRegionByEntity(int entityType, int entityId);
DbLbcAppRegionRecord* mDbNextLbcAppRegionByEntity();
int DbGetNextApplGeoRegion(int* appRegionId, int* entityType, int* entityId, int* entitySubId);
DbLbcAppRegionIter* mDbGetLbcAppRegionIter();
int mDbResetLbcAppRegionIter();
