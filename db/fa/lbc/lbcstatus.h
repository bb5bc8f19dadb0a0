// Statuses of the load/boundary-condition access functions and the
// conversion of engine results into them.
#pragma once

class KdbResult;

constexpr int LBC_STS_DATA_END = 13000006;
constexpr int LBC_STS_DUPLICATE = 13000004;
constexpr int LBC_STS_ABORT = 13000007;
constexpr int LBC_STS_FRAME_MISSING = 13000056;
constexpr int LBC_STS_NO_WALK = 13000085;
constexpr int LBC_STS_NO_FEM_REGION = 13000086;
constexpr int LBC_STS_DUPLICATE_LBC = 13000092;
constexpr int LBC_STS_NOT_FOUND = 13000101;
constexpr int LBC_STS_NO_LBC_NAME = 13000103;
constexpr int LBC_STS_END = 13000117;
constexpr int LBC_STS_NO_REGION_AT_INDEX = 13000119;
constexpr int LBC_STS_TYPE_MISSING = 13000174;
constexpr int LBC_STS_FIELD_USED = 13000184;
constexpr int DB_LBC_STS_NO_MEMORY = 13000210;
constexpr int LBC_STS_NO_WORK_MEMORY = 13000211;
constexpr int LBC_STS_NO_LBC = 13000213;
constexpr int LBC_STS_NULL_ARGUMENT = 13000242;
constexpr int LBC_STS_REGION_LISTS_DIFFER = 13000264;
constexpr int LBC_STS_NOT_FE_KIND = 13000268;

// Texts of unbounded length that the readers copy into a caller's buffer
// are cut to this many characters; the buffer holds one more for the
// terminator.
constexpr int DB_LBC_TEXT_ROOM = 1024;
void DbLbcCopyText(char* out, const char* text);

// Success 0; not found 13000213 for "ApplicationRegion", 13000086 for
// "LbcFemRegion", 13000103 for any other table; other results through the
// general conversion (end of iteration 13000117, duplicate 13000025).
int DbLbcResultToStatus(const KdbResult& result, const char* tableName);
