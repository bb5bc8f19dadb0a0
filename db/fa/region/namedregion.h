// Named application regions: reusable named lists of entities with a target
// type and element dimension, shared by property regions and LBC regions.
#pragma once

#include "platform/kdb/kdb.h"

int DbGetNamedAppRegion(const char* name, KdbRef<NamedAppRegion>& namedRegion);
int DbNamedAppRegionExists(const char* name, int* exists);
int DbIsNamedAppRegionInUse(const char* name, int* inUse);
int DbCountNamedAppRegions(int* count);
int DbCountNamedAppRegionsOfType(int targetType, int* count);
int DbCountNamedAppRegionsOfTarget(int targetType, int targetElemDim, int* count);

// names: n buffers of at least 32 bytes.
int DbGetAllNamedAppRegionNames(int n, char** names);
int DbGetNamedAppRegionNamesOfType(int targetType, int n, char** names);
int DbGetNamedAppRegionNamesOfTarget(int targetType, int targetElemDim, int n, char** names);

int DbCreateNamedAppRegion(const char* name, int targetType, int targetElemDim, int n, int allFem, const int* types,
                           const int* ids, const int* subIds);
int DbModifyNamedAppRegion(const char* name, const char* newName, int targetType, int targetElemDim, int n, int allFem,
                           const int* types, const int* ids, const int* subIds);
int DbSetNamedAppRegionEntities(const char* name, int n, int allFem, const int* types, const int* ids,
                                const int* subIds);
int DbClearNamedAppRegion(KdbRef<NamedAppRegion>& namedRegion);
int DbDeleteNamedAppRegion(const char* name);
int DbRemoveItemFromNamedAppRegion(KdbRef<AppRegionItem>& item, KdbRef<NamedAppRegion>& namedRegion);

// Queries of the region evaluators.
int DbIsRegionAllFem(const char* name, int* allFem);
int DbIsRegionAllGeo(const char* name, int* allGeo);
int DbGet1stRegionGeoType(const char* name, int* type);
int DbGetRegion(const char* name, int* targetType, int* targetElemDim, int* itemCount);
int DbGetNamedAppRegionInfo(const char* name, int* targetType, int* targetElemDim, int* listId, int* reserved);
// The items of a named region in list order: *n capacity in, number written
// out (the count DbGetRegion gives sizes the arrays); types and subIds may be
// null.
int DbGetRegionItems(const char* name, int* n, int* types, int* ids, int* subIds);
