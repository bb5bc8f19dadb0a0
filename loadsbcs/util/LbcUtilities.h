// Load/BC utilities: the entity types that the application regions of a
// load/BC type admit, paired with the FEM types they evaluate to; the types a
// stored region was built from; status checks and allocations that throw
// load/BC exceptions; the script-string setter; the reset of region
// evaluation; and the vector-display test of a load/BC type.
#pragma once

struct SmValue;

// Most (geometric, FEM) type pairs of one application region.
constexpr int LBC_MAX_TYPE_PAIRS = 8;

// The pairs of an application region of a load/BC type, from its geometric
// and FEM selection names. The load/BC id is not used. 0, the status of the
// selection lookup, or -1 for a name that is not a target type.
int LbcValidAppRegDbTypes(int lbcId, int lbcTypeId, int category, int elemDimension, int appRegionId, int* pairCount,
                          int* geoTypes, int* femTypes);
// Entity types of a target-type name (at most 16); 0 or -1.
int LbcTargetEntityTypes(const char* name, int* count, int* entityTypes);
// FEM types of the geometric entries of a geometric selection name; 0.
int LbcGeoToFemTypes(const char* geoSelectName, int count, const int* geoTypes, int* femTypes);
// FEM and geometric type of the first item stored in an application region
// of a load/BC (both 0 for an empty region); 0 or a status.
int LbcGetOrigGeoFemTypes(int lbcId, int appRegionId, int pairCount, const int* geoTypes, const int* femTypes,
                          int* femType, int* geoType);

// LbcDbException for any status but 0 (and 13000117, 13000213 for the walk
// and no-record forms); the lookup form throws LbcIdNotFoundExcept (id,
// 26006021) for 13000103.
void LbcCheckDbStatus(int status, const char* routine, const char* file, int line);
void LbcCheckDbWalkStatus(int status, const char* routine, const char* file, int line);
void LbcCheckDbNoRecordStatus(int status, const char* routine, const char* file, int line);
void LbcCheckDbLookupStatus(int status, int id, const char* routine, const char* file, int line);

// count integers (zeroed when asked); null for a count of 0 or less;
// LbcMemAllocExcept (26006004) when memory runs out.
int* LbcNewInts(int count, int zero);
// rows pointers into one block of rows x columns characters, each row empty.
char** LbcNew2DChars(int rows, int columns);
void LbcFreeInts(int** array);
void LbcFree2DChars(char*** rows);

// The text (null: empty) into a script string value; 0.
int LbcSetScriptString(const char* text, SmValue* value);

// Restarts the database layer's application-region walk and empties every
// cached region evaluator; the first failure of the caches, else 0.
int LbcResetRegionEvaluation();

// 1 in *result when the values of the load/BC type are shown as vectors:
// types 6, 71, 72, 73 and 79, or a variable that is a vector with its null
// vector flag set. 0, or -1 after a reported failure.
int lbcDisplTypeCheck(int lbcTypeId, int category, int elemDimension, int* result);
