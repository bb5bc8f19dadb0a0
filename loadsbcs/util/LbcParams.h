// Load/BC parameters of a list of loads/BCs, grouping by type, category and
// target dimension with the members of each group in priority order, real
// comparison by significant digits, and the label texts of displayed values.
// The upper-case routines take every argument by address, arrays by their
// first element.
#pragma once

// Per load/BC: type id, category, three target element dimensions, frame id
// (-1 none) and dynamic flag. Stops at the first failing load/BC: -1.
int LBC_GET_LBC_PARAMS_NEW(const int* n, const int* lbcIds, int* typeIds, int* categories, int* targetDims,
                           int* frameIds, int* dynamicFlags);
// Groups the n entries (type per entry, sorted, and the 1-based load/BC of
// each) by (type, category, first target dimension of the load/BC): group
// count, members per group, keys (3 per group) and the group of each
// load/BC. Returns 0.
int LBC_GROUP_BY_TYPE(const int* unused1, const int* unused2, const int* n, const int* types, const int* lbcIndex,
                      const int* categories, const int* targetDims, const int* unused3, const int* unused4,
                      int* groupCount, int* members, int* keys, int* groupOf);
// Lists the loads/BCs group after group; within a group of several, the
// members whose priority key is 0 first, then the others from the largest
// key down. The scratch arrays hold n entries each.
void LBC_ORDER_GROUPS(const int* n, const int* a, const int* key, const int* c, const int* groupCount,
                      const int* members, const int* groupOf, int* outA, int* outKey, int* outC, int* scratch1,
                      int* scratch2, int* scratch3, int* scratchIndex);
void LBC_ORDER_GROUPS4(const int* n, const int* a, const int* key, const int* c, const int* d, const int* groupCount,
                       const int* members, const int* groupOf, int* outA, int* outKey, int* outC, int* outD,
                       int* scratch1, int* scratch2, int* scratch3, int* scratchIndex);
int LBC_COUNT_ZEROS(const int* values, const int* n);
// 1 when a and b agree to the given significant digits, both lie within the
// zero tolerance, or the smaller is 0 and the larger not above half a unit of
// the last digit. The difference is scaled to the digits and then rounded to
// a whole number, which is compared with 50.
int LBC_REAL_EQUAL_DIGITS(const float* a, const float* b, const int* digits, const float* zeroTolerance);
int LbcRealsAgree(float a, float b, int digits);
int LbcRealsEqualTol(float a, float b, int digits, float zeroTolerance);
int LbcRealsEqualTolPtr(const float* a, const float* b, int digits, const float* zeroTolerance);
int LbcAppIsOtherEdition();
// Label of a displayed value by its kind (low byte) and data type, into out.
void LbcValueLabelText(int dataType, int kind, int unused, int flag, const char* textA, const char* textB, int value,
                       char* out);
void LbcValueLabelKind(int dataType, int kind, int flag, int* labelKind);
