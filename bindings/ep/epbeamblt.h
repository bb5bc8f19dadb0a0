// By-reference entries of the beam-section library and of element-property
// creation: every argument by address, each string followed by its length
// passed by value. Each returns what its routine returns unless noted.
#pragma once

int BL_SECTION_KIND_FLAG(const int* report, const int* kind, int* cls);
int BL_GET_MAX_STD_SECTION_COUNTS(int* typeCount, int* maxDims);
int BL_GET_MAX_STD_SECTION_COUNTS2(int* typeCount, int* maxDims);
// 1 when a temporary cannot be allocated, with the label left unchanged. The label may be shorter
// than the library's longest name, since the library writes to a temporary first.
int BL_GET_SECTION_TYPE_LABEL(const char* type, int typeLen, char* label, int labelLen);
int BL_GET_SECTION_ICON_NAME(const char* type, int typeLen, char* icon, int iconLen);
// -1 when the type name cannot be copied; otherwise whatever the library's lookup gives.
int BL_GET_SECTION_TYPE_INDEX(const char* type, int typeLen);
int BL_GET_SECTION_NUM_DIMS(const char* type, int typeLen);
// Call this before BL_GET_SECTION_OUTLINE, with the same type, to learn the count and loops that
// the outline entry needs.
int BL_GET_SECTION_OUTLINE_POINT_COUNT(const char* type, int typeLen, const float* tolerance, int* count, int* loops);
int BL_GET_SECTION_OUTLINE_POINT_COUNT_BY_ID(const int* sectionId, const float* tolerance, int* count, int* loops);
// The points and loopCounts arrays belong to the caller and must match the count and loops passed
// in.
int BL_GET_SECTION_OUTLINE(const char* type, int typeLen, const float* dims, const int* count, const int* loops,
                           float* points, int* loopCounts);
int BL_GET_PLOT_POINTS(const int* sectionRef, const int* kind, const int* entityType, const int* elementId,
                       const int* stations, const float* u, const int* frameOption, const int* pointCount,
                       const int* loopCount, float* points, int* loopCounts, float* firstAxis, float* secondAxis,
                       float* stationPositions);
int BL_GET_PRINCIPAL_ANGLE(const int* kind, const float* props, float* angle);
int BL_CALC_SECTION_CENTROID(const int* kind, const char* type, int typeLen, const float* dims, const float* props,
                             float* cx, float* cy);
int BL_CALC_SECTION_PERIMETER(const char* type, int typeLen, const float* dims, float* perimeter);
int BL_CALC_SECTION_AXES(const float* angleDeg, const int* count, const float* points, const float* centre, float* axis,
                         float* second);
// The field ids, the last argument, are passed on as they come.
int BL_CREATE_STD_BEAM_SECTION(const char* name, int nameLen, const char* type, int typeLen, const int* count,
                               const int* kinds, const float* reals, int* id, const int* fieldIds);
// The field ids come before the id here, the other way round from BL_CREATE_STD_BEAM_SECTION; both
// are integer addresses, so a caller without type checks can mix them up unnoticed.
int BL_CREATE_STD_BEAM_SECTION2(const char* name, int nameLen, const char* type, int typeLen, const char* newName,
                                int newNameLen, const int* count, const int* kinds, const float* reals,
                                const int* fieldIds, int* id);
int BL_GET_STD_BEAM_SECTION_DIMS(const int* sectionId, const int* count, int* kinds, float* reals, int* fieldIds);

// EP_STS_NO_MEMORY when the text cannot be copied; vector and frameId are then untouched.
int EP_EXTRACT_VECTOR_COORD(const char* text, int textLen, float* vector, int* frameId);
int EP_EXTRACT_POINT_XYZ_LIST(const char* text, int textLen, float* xyz);
// 0.
int EP_GET_PSET_DEF_FROM_REG_ID(const int* regionId, int* propSetId);
int EP_BUILD_VALUE_INDEX_A();
// 0.
int EP_FREE_VALUE_INDEX_A();
// An exception to the by-address rule: first and second are passed by value, only the key by
// address.
int EP_VALUE_INDEX_A_ADD(const int* key, int first, int second);
int EP_BUILD_PROP_VALUE_INDEX();
// 0.
int EP_FREE_PROP_VALUE_INDEX();
// The property id is read through its address, so it may not be null.
int EP_PROP_VALUE_INDEX_FIND(const int* propId, int* found);
