// By-reference entries of the results-loading interface: the load case of
// incoming results found or created, and one record at a time of global
// variables, element positions, section positions, layers and result types.
// Strings arrive blank-padded with their lengths; they are trimmed into
// 80-character strings before the database calls. Each entry returns 0 or a
// status; a creator writes the new id only on success. The first argument of
// a creator is the number of records, which is 1: one record's values are
// passed, so another count creates nothing and gives status 1.
#pragma once

// Finds the load case by analysis code, job and sequence number, else by
// name (for analysis code 1 also by the upper-case spelling of a stored
// name), else creates it; *loadCaseId is 0 on failure.
int RES_FIND_OR_CREATE_LOAD_CASE(const char* codeName, int codeNameLength, const char* jobName, int jobNameLength,
                                 const int* seq, const char* loadCaseName, int loadCaseNameLength, const int* type,
                                 const char* description, int descriptionLength, int* loadCaseId);
// count, result case, label, numerical form, coordinate-system type, frame
// id, created-by text, id, six values.
int RES_CREATE_GLOBAL_VARIABLE(const int* count, const int* resultCaseId, const char* label, int labelLength,
                               const int* numericalForm, const int* coordSysType, const int* cid, const char* createdBy,
                               int createdByLength, int* id, const float* values);
// count, coordinate type, four coordinates, id.
int RES_CREATE_ELEM_POSITION(const int* count, const int* coordinateType, const float* c1, const float* c2,
                             const float* c3, const float* c4, int* id);
// count, label, coordinate type, two coordinates, id.
int RES_CREATE_SECTION_POSITION(const int* count, const char* label, int labelLength, const int* coordinateType,
                                const float* c1, const float* c2, int* id);
// count, section position id, layer id, id.
int RES_CREATE_LAYER(const int* count, const int* sectionPositionId, const int* layerId, int* id);
// count, primary label, secondary label, data type, numerical form,
// created-by text, unit type, id.
int RES_CREATE_RESULT_TYPE(const int* count, const char* primaryLabel, int primaryLength, const char* secondaryLabel,
                           int secondaryLength, const int* dataType, const int* numericalForm, const char* createdBy,
                           int createdByLength, const int* unitType, int* id);
