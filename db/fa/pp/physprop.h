// Physical property definitions: numbered properties (PhysProp), numbered
// property sets with their members and neutral-file orders (PhysPropSet),
// and the properties each analysis code allows (AllowablePhysProp). Ids are
// chosen by the caller and stored in 16 bits. Text outputs are 32-byte
// buffers (31 characters) unless said otherwise.
#pragma once

constexpr int PP_ALLOWABLE_TYPES = 10;
constexpr int PP_WALK_NAME_BUFFER = 80;

int DbFCreatePhysPropDefn(int propId, const char* name);
// Members are stored in the order given; an unknown member id ends the
// members there (alert, status 0).
int DbFCreatePhysPropSetDefn(int setId, const char* name, int n, const int* propIds);
int DbFCreatePpSetDefnWnord(int setId, const char* name, int n, const int* propIds, const int* orders);
// 13000125 for an unknown property, 13000090 for an unknown analysis code,
// 13000004 when the pair exists or the alias is taken under the code.
int DbFCreateAllowablePhysProp(int analysisCodeId, int propId, const char* alias, int requiredFlag,
                               const int dataTypes[PP_ALLOWABLE_TYPES], int defaultDataType, int neutralFileOrder,
                               const char* intValidationFn, const char* realValidationFn, const char* charValidationFn);
// 13000125 when the allowable property does not exist (outputs unchanged).
int DbFGetAllowablePhysProp(int analysisCodeId, int propId, char* alias, int* requiredFlag,
                            int dataTypes[PP_ALLOWABLE_TYPES], int* defaultDataType, int* neutralFileOrder,
                            char* intValidationFn, char* realValidationFn, char* charValidationFn);
// As above, with the neutral-file order of the property in the set (0 when
// the set has no orders, does not hold the property or does not exist);
// 13000172 when the allowable property does not exist.
int DbFGetAPhysPropWNord(int analysisCodeId, int propId, int setId, char* alias, int* requiredFlag,
                         int dataTypes[PP_ALLOWABLE_TYPES], int* defaultDataType, int* neutralFileOrder,
                         char* intValidationFn, char* realValidationFn, char* charValidationFn);
int DbFGetPropNameFromIds(int analysisCodeId, int propId, char* alias);
// An unknown set returns 0 and writes nothing; propIds is sized from
// DbFGetPhysPropSetNum.
int DbFGetPhysPropSetDefn(int setId, char* name, int* count, int* propIds);
// Returns the SQL code itself: 0, 100 for an unknown set (count unchanged),
// or a positive alert code; 13000004 / 13000007 for errors.
int DbFGetPhysPropSetNum(int setId, int* count);
// Copies at most length - 1 characters and a terminating zero.
int DbFGetPhysPropSetName(int setId, int length, char* name);

// Walk over the property ids used by property values, ascending, each once
// with the data type of its first value.
int DbGetAllPpIdsAndNames();
// name: PP_WALK_NAME_BUFFER bytes ("" for an undefined property).
// 13000085 with no walk started, 13000117 at the end.
int DbGetNextPpIdsAndNames(int* propId, char* name, int* dataType);

// Modifies a property region, keeping its application region and links.
int DbModifyPhysPropRegion(int id, const char* name, int elementTypeId, int geometricCode, int condenseCode,
                           int formulationCode, int laminateCode, int dofSetId);
