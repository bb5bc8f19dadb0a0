// Physical-property bindings: the property, property-set and property-value
// built-ins registered by DbFppBltRegister and their by-reference entries.
#pragma once

// Registers the 14 physical-property built-ins by script name.
void DbFppBltRegister();

// DbCreatePhysPropValue with a character value of any length: its first 32
// characters are stored.
int DbFppCreateValue(int regionId, int propId, int materialId, int dataType, int intValue, const float* reals,
                     const char* charValue, int nodeId, int cid, int fieldId);

// The DB_ entries here take even their scalar inputs by address, while the length of a text
// argument follows its pointer by value.
int DB_RENUMBER_PROP_ID(const int* oldPropId, const int* newPropId);
int DB_GET_REGION_ID_FROM_NAME(const char* name, int nameLen, int* id);
int DB_COUNT_GEO_IN_REGION(const int* regionId, int* count);
// Hands back only a status. The properties themselves are fetched one per call through
// DB_GET_NEXT_PP_IDS_AND_NAMES, so this call comes first.
int DB_GET_ALL_PP_IDS_AND_NAMES();
int DB_GET_NEXT_PP_IDS_AND_NAMES(int* propId, char* name, int nameLen, int* dataType);
int DB_GET_MAX_PHYSICAL_PROPERTY(int* maxId);
// ids, types and subIds are parallel arrays: one index describes one geometry item.
// DB_COUNT_GEO_IN_REGION gives the count for sizing them.
int DB_GET_GEO_IN_REGION(const int* n, const int* regionId, int* ids, int* types, int* subIds);
int DB_REMOVE_GEO_FROM_PP_REGION(const int* id, const int* kind, const int* subId, const int* regionId);
int DB_DELETE_PHYS_PROP_REGION(const int* regionId);
// failedName is an output buffer of failedNameLen characters, separate from the returned status.
int DB_DELETE_BULK_PP_REGION(const int* n, const int* ids, const int* unused, char* failedName, int failedNameLen);
int DB_DELETE_PHYS_PROP_VALUE(const int* regionId, const int* propId);
// The last results come as cid, nodeId, fieldId, whereas DB_CREATE_PHYS_PROP_VALUE takes nodeId,
// cid, fieldId. Both are int pointers, so the compiler does not catch a swap.
int DB_GET_PROP_VALUE(const int* regionId, const int* propId, int* materialId, int* dataType, int* intValue,
                      float* reals, char* charValue, int charValueLen, int* cid, int* nodeId, int* fieldId);
// Has the same result list, in the same order, as DB_GET_PROP_VALUE, with sectionKind added in
// front.
int DB_BS_GET_PROP_VALUE(const int* sectionKind, const int* regionId, const int* propId, int* materialId, int* dataType,
                         int* intValue, float* reals, char* charValue, int charValueLen, int* cid, int* nodeId,
                         int* fieldId);
int DB_COUNT_PROPS(const int* regionId, int* count);
int DB_BS_COUNT_PROPS(const int* sectionKind, const int* regionId, int* count);
int DB_GET_PROPS_BY_REGION(const int* n, const int* regionId, int* propIds);
// No argument gives the size of propIds, so the caller must make it large enough beforehand;
// DB_BS_COUNT_PROPS takes the same sectionKind and regionId.
int DB_BS_GET_PROPS_BY_REGION(const int* sectionKind, const int* reserved, const int* regionId, int* propIds);
int DB_CREATE_PHYS_PROP_DEFN(const int* propId, const char* name, int nameLen);
int DB_CREATE_PHYS_PROP_REGION(const int* id, const char* name, int nameLen, const int* elementTypeId,
                               const int* geometricCode, const int* condenseCode, const int* formulationCode,
                               const int* laminateCode, const int* dofSetId);
// orders runs parallel to propIds, one entry per property; DB_CREATE_PHYS_PROP_SET_DEFN is the
// form without it.
int DB_CREATE_PP_SET_DEFN_WNORD(const int* setId, const char* name, int nameLen, const int* n, const int* propIds,
                                const int* orders);
int DB_CREATE_PHYS_PROP_SET_DEFN(const int* setId, const char* name, int nameLen, const int* n, const int* propIds);
// Here nodeId precedes cid, the reverse of DB_GET_PROP_VALUE, so values read there must be passed
// on by name and not by position.
int DB_CREATE_PHYS_PROP_VALUE(const int* regionId, const int* propId, const int* materialId, const int* dataType,
                              const int* intValue, const float* reals, const char* charValue, int charValueLen,
                              const int* nodeId, const int* cid, const int* fieldId);
// Each of the four text results has its own length argument directly behind it. The list matches
// DB_GET_ALLOWABLE_PHYS_PROP except for the extra setId input.
int DB_GET_A_PHYS_PROP_W_NORD(const int* analysisCodeId, const int* propId, const int* setId, char* alias, int aliasLen,
                              int* requiredFlag, int* dataTypes, int* defaultDataType, int* neutralFileOrder,
                              char* intFn, int intFnLen, char* realFn, int realFnLen, char* charFn, int charFnLen);
int DB_GET_ALLOWABLE_PHYS_PROP(const int* analysisCodeId, const int* propId, char* alias, int aliasLen,
                               int* requiredFlag, int* dataTypes, int* defaultDataType, int* neutralFileOrder,
                               char* intFn, int intFnLen, char* realFn, int realFnLen, char* charFn, int charFnLen);
int DB_GET_PROP_NAME_FROM_IDS(const int* analysisCodeId, const int* propId, char* alias, int aliasLen);
