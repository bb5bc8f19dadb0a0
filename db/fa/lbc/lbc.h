// LBC records: creation with application regions, lookup by id and name, the
// shared walk over all LBCs, renaming, the evaluated flag and deletion.
// Names are at most 32 characters; name buffers hold 33 bytes.
#pragma once

#include "db/fa/lbc/lbcrecords.h"
#include "platform/kdb/kdb.h"

constexpr int DB_LBC_NAME_MAX = 32;

// ---- creation ---------------------------------------------------------------------------
// reserved is not read. *id receives the new id.
int DbFCreateLbcNew(const char* name, int category, int lbcTypeId, const int* targetElemDim, int dynamicFlag,
                    int cFrameId, float scaleFactor, const int* reserved, int appRegionCouple, int appRegionOrder,
                    int equivFlag, int modAcidFlag, int* id);
int DbCreateLbcNew(const char* name, int category, int lbcTypeId, const int* targetElemDim, int dynamicFlag,
                   int cFrameId, double scaleFactor, const int* reserved, int appRegionCouple, int appRegionOrder,
                   int equivFlag, int modAcidFlag, int* id);
// *id in and out: a positive id asks for that id, 0 for the next one.
// noRetry non-zero: no second attempt with a fresh id after a duplicate.
int DbCreateLbcObsolete(const char* name, int category, int lbcTypeId, const int* targetElemDim, int dynamicFlag,
                        int cFrameId, float scaleFactor, const int* reserved, int appRegionCouple, int appRegionOrder,
                        int equivFlag, int modAcidFlag, int* id, int noRetry);
// The LBC writer itself, as DbCreateLbcObsolete with the scale factor in
// double precision (stored in single precision).
int DbLbcWriter(const char* name, int category, int lbcTypeId, const int* targetElemDim, int dynamicFlag, int cFrameId,
                double scaleFactor, const int* reserved, int appRegionCouple, int appRegionOrder, int equivFlag,
                int modAcidFlag, int* id, int noRetry);
int DbCreateLbcFromRecord(const DbLbcRecord* record, KdbRef<Lbc>& lbc);
// Next LBC id from the persistent counter; ids are never reused.
int DbGetNextLbcId(int* id);
// Inserts the bare LBC (id, name, type); 13000092 for a taken id or name.
int DbLbcInsert(int id, const char* name, int lbcTypeId, KdbRef<Lbc>& lbc);
// Attaches the first two application region definitions of the LBC's type,
// each with a new empty bundle.
int DbLbcCreateAppRegions(KdbRef<Lbc>& lbc);

// ---- lookup -----------------------------------------------------------------------------
// The record stays valid until the next DbGetLbc.
int DbGetLbc(int id, DbLbcRecord** record);
int DbGetLBCStruct(int id, DbLbcRecord** record);
int DbLbcFillRecord(const KdbRef<Lbc>& lbc, DbLbcRecord* record);
int DbFGetLbc(int id, char* name, int* lbcTypeId, int* category, int* targetElemDim0, int* cFrameId, int* dynamicFlag);
int DbGetLbc_New(int id, char* name, int* category, int* lbcTypeId, int* targetElemDim, int* dynamicFlag, int* cFrameId,
                 float* scaleFactor, int* allFem, int* appRegionCouple, int* appRegionOrder, int* equivFlag,
                 int* modAcidFlag);
int DbFGetLbcId(const char* name, int* id);
int DbGetLbcName(int id, char* name);
int DbGetLbcTypeId(int id, int* lbcTypeId);
int DbGetAppRegCouple(int id, int* appRegionCouple, int* appRegionOrder);
// A missing LBC gives 13000103.
int DbGetLbcById(int id, KdbRef<Lbc>& lbc);
int DbFCountLbc(int* count);
int DbFGetMaxLbcId(int* maxId);
int DbGetAllLbcIds(int n, int* ids);

// Reads nothing; always 0.
int DbNoOpById(int id);

// ---- the shared walk ----------------------------------------------------------------------
int DbInitAllLbcs();
int DbGetAllLbcsNew();
int DbGetAllLbcNames();
int DbFGetAllLbcNamesByType(int lbcTypeId);
// Null at the end; the record changes at the next call.
DbLbcRecord* DbNextLbcRecord();
int DbGetNextLbcsNew(int* id, char* name, int* lbcTypeId, int* category, int* targetElemDim, int* cFrameId,
                     int* dynamicFlag, float* scaleFactor, int* allFem, int* appRegionCouple, int* appRegionOrder,
                     int* modAcidFlag, int* equivFlag);
int DbGetNextLbcName(int* id, char* name, int* lbcTypeId);
int DbFGetNextLbcNameByType(int* id, char* name);

// ---- change and deletion ------------------------------------------------------------------
int DbModifyLbcName(const char* oldName, const char* newName);
int DbLbcSetEvaluated(int id, int flag);
int DbLbcGetEvaluated(int id, int* flag);
// Deletes the LBC with its FE regions and bundles; nothing for a missing LBC.
void DbDeleteLbcEntity(int id);
