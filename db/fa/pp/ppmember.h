// Property region membership: the elements and geometric entities that a
// property region covers, held as items of its application-region bundle.
// Elements (kind 124) are assigned one by one; the elements of a suitable
// topology on an assigned point, curve, surface or solid belong to the
// region unless an item of their own assigns them to a region.
#pragma once

#include "platform/kdb/kdb.h"

// ---- element association cache (off until started) -------------------------------
void DbStartElementAssociationCache();
void DbStopElementAssociationCache();
int DbIsElementAssociationCacheOn();
// Forgets the cached list; caching stays on.
void DbDropElementAssociationCache();

// ---- adding and moving entities ---------------------------------------------------------
// 13000041 when the element does not exist.
int DbAssociateElementToRegion(int elementId, int regionId);
int DbAssociateEntityToRegion(int kind, int id, int subId, int regionId);
// Marks the element property cache stale and the region's LBCs not
// evaluated, then adds the elements in order; 13000041 at the first missing
// element (those before it stay added).
int DbAssociateElementsToRegion(int regionId, const int* elementIds, int count);
// id 0 adds nothing.
int DbAddEntityToPhysPropRegion(int kind, int id, int subId, KdbRef<PhysPropRegion>& region);
// kind 1 point, 2 curve, 3 surface, 4 solid (else 13000161); the entity
// leaves the region that held it.
int DbAssociateGeoToRegion(int id, int kind, int subId, int regionId);
// 13000022 when the region does not hold the entity.
int DbRemoveGeoFromRegion(int id, int kind, int subId, int regionId);
// 0 when no item names the entity; 13000256 when the region does not hold it.
int DbRemoveEntityFromPhysPropRegion(int regionId, int kind, int id, int subId);
int DbRemoveElementFromPhysPropRegion(int regionId, int elementId);
int DbRemoveElementFromRegion(int elementId, int regionId);

// ---- region of an entity (13000119 when none) ---------------------------------------------
int DbGetRegionIdForEntity(int kind, int id, int subId, int* regionId);
int DbGetRegionIdForEntityF(int elementId, int* regionId);
// The property region of an entity (sub-id 0); region 0 and status 0 when
// none holds it; other lookup failures return their status.
int dbLookupNoTransaction(int kind, int id, int* regionId);
// The regions of n elements assigned through items of their own (as DbGetRegionIdForEntityF
// finds them), from one walk of the region lists; 0 for an element without such an item.
int DbGetRegionIdsForElements(int n, const int* ids, int* regionIds);
int DbGetPhysPropRegionOfNamedRegion(const char* name, int* regionId);

// ---- counting and listing a region's entities (bundle order) ---------------------------------
int DbCountPhysPropRegionEntities(int regionId, int* count);
int DbGetPhysPropRegionEntities(int regionId, int n, int* types, int* ids, int* subIds);
int DbCountElementsInRegionExp(int regionId, int* count);
int DbGetElementsInRegionExp(int n, int regionId, int* ids);
int DbCountGeoInRegion(int regionId, int* count);
// 13000125 when the region does not exist.
int DbGetGeoInRegion(int n, int regionId, int* ids, int* types, int* subIds);
int DbIsPhysPropRegionAllFem(int regionId, int* allFem);

// ---- collecting elements ---------------------------------------------------------------------
// Collects the region's element ids (explicit, and those on its geometry),
// ascending without repeats, into a shared list; count: their number.
// 13000119 when the region has neither geometry nor elements.
int DbInitElemsInRegion(int regionId, int* count);
// Copies the list collected for the region (collecting it first for another
// region) and releases it. *capacity 0 on entry: set to the number of ids;
// a smaller non-zero capacity gives 13000093 and copies nothing.
int DbFGetElemIdsForList(int* capacity, int regionId, int* ids);
// The same list as an element query: the property region's distinct
// elements in increasing order.
int DbFGetElemIdsInPropRegion(int* count, int regionId, int* ids);

// ---- replacing or reshaping a region's application region ---------------------------------------
int DbSetPhysPropRegionEntities(int regionId, int n, int allFem, const int* types, const int* ids, const int* subIds);
int DbSetPhysPropRegionNamedRegions(int regionId, int n, char** names);
int DbRemoveNamedRegionFromPhysPropRegion(int regionId, const char* name);
int DbRemoveNamedRegionFromItsRegion(const KdbRef<NamedAppRegion>& bundleItem);
// names: n buffers of 32 bytes; slot i names bundle item i when it is a
// named region; 13000262 when the bundle holds more than n items.
int DbGetPhysPropRegionNamedRegionNames(int regionId, int n, char** names);
int DbFlattenPhysPropRegionBundle(int regionId);
int DbFlattenPhysPropRegionBundleAndRemoveFem(int regionId);
int DbMovePhysPropRegionEntities(int regionId, int otherRegionId);
