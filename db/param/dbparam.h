// Parameters of the model database: count, ids and one record per id.
#pragma once

constexpr int DB_STS_PARAM_NOT_FOUND = 13000228;
// Texts of a parameter are delivered through buffers of this size.
constexpr int DB_PARAM_TEXT_SIZE = 256;

// Number of parameter records; status always 0.
int DbGetNumParams(int* count);
// Ids of the first `count` parameters in the engine's order; entries past
// the last record are left untouched.
int DbGetParamIds(int count, int* ids);
// One parameter: texts (at most 255 characters each) into buffers of
// DB_PARAM_TEXT_SIZE, values as single precision. 13000228 for an unknown
// id, outputs untouched. Null pointers are skipped.
int DbGetParam(int id, char* label, char* externLabel, char* description, int* category, float* defaultValue,
               float* regenValue, float* modValue, int* useCount);
// The field the parameter refers to.
int DbGetParamField(int id, int* fieldId);
