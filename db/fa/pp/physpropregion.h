// Property regions (PhysPropRegion): named, numbered element property
// assignments with their element type, option codes and application-region
// bundle. Names are at most 31 characters; name buffers are 32 bytes.
#pragma once

#include "platform/kdb/kdb.h"

// ---- counting and listing --------------------------------------------------------------
int DbFCountRegionIds(int* count);
// The n smallest region ids, ascending; 13000119 when there is no region.
int DbFGetAllRegionIds(int n, int* ids);
int DbFGetRegionIdsAndNames(int n, int* ids, char** names);
int DbFGetMaxPhysicalProperty(int* maxId);

// ---- reading one region ----------------------------------------------------------------
int DbFGetRegionDefinition(int id, char* name, int* elementTypeId, int* dofSetId, int* condenseCode, int* geometricCode,
                           int* formulationCode, int* laminateCode, int* reserved, int* materialId,
                           int* materialLinearityCode, int* materialDirectionalityCode);
int DbFGetPhysPropRegion(int id, char* name, int* elementTypeId, int* dofSetId, int* condenseCode, int* geometricCode,
                         int* formulationCode, int* laminateCode);
int DbFGetRegNameFromId(int id, char* name);
int DbGetPhysPropRegionNameById(int id, char* name);
// Returns the engine's result value (0 found, 1 no such region).
int DbGetPhysPropRegionName(int id, char* name);
int DbGetRegionIdFromName(const char* name, int* id);
int DbGetLamOptForRegion(int id, int* laminateCode);
int DbGetPropDefnIdForRegion(int id, int* elementTypeId);
int DbGetPhysPropRegionDefnByName(const char* name, int* id, int* elementTypeId, int* geometricCode, int* condenseCode,
                                  int* formulationCode, int* laminateCode, int* dofSetId, int* bundleKind,
                                  int* bundleItemCount);
int DbGetPhysPropRegionDefnById(int id, char* name, int* elementTypeId, int* geometricCode, int* condenseCode,
                                int* formulationCode, int* laminateCode, int* dofSetId, int* bundleKind,
                                int* bundleItemCount);
// db null: the current database.
int DbGetPhysPropRegionRef(int id, KdbRef<PhysPropRegion>& region, Db* db);
int DbGetPhysPropRegionRefByName(const char* name, KdbRef<PhysPropRegion>& region, Db* db);

// ---- creating, renaming, modifying -----------------------------------------------------------
int DbCreatePhysPropRegion(int id, const char* name, int elementTypeId, int geometricCode, int condenseCode,
                           int formulationCode, int laminateCode, int dofSetId);
int DbModifyPhysPropRegionName(const char* oldName, const char* newName);
int DbModifyPhysPropRegionById(int id, const char* name, int elementTypeId, int geometricCode, int condenseCode,
                               int formulationCode, int laminateCode, int dofSetId, int clearRegion);

// ---- deleting ------------------------------------------------------------------------------
int DbDeletePhysPropRegionEntity(KdbRef<PhysPropRegion>& region);
int DbDeletePhysPropRegion(int id);
// failedName: 32 bytes; "Unknown", the name of a region whose delete failed, or "".
int DbDeleteBulkPpRegion(int n, const int* ids, char* failedName);
int DbDeletePhysPropRegionByName(const char* name);
int DbDeletePhysPropRegionById(int id);
int DbUnassociatePhysPropRegion(int id);

// ---- queries by attribute -----------------------------------------------------------------
// kind: 0 element type id, 1 geometric, 2 condense, 3 formulation, 4 laminate
// option code, 5 dof set id; another kind gives 13000261.
int DbCountRegionsByAttribute(int kind, int value, int* count);
// One walk over all regions for an element type: start, then next calls
// (13000117 at the end, 13000085 with no walk). nameLength: size of name.
int DbGetAllRegionsByElementType(int elementTypeId, int* id, char* name, int nameLength, int start);
int DbGetAllRegionsByElemType(int elementTypeId);
int DbGetNextRegionByElemType(int* id, char* name, int nameLength);

// Optimisation constraint responses whose entity list names the region.
int DbDeleteConstraintResponses(int regionId);

// The largest property region id plus 1, or 1 without regions; the status
// of listing the ids.
int DbGetNextRegionId(int* id);
