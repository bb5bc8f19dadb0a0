// By-reference entries of the geometry toolkit: every argument by address;
// the scalars a routine takes by value are read from theirs, the rest are
// passed through.
#pragma once

#include <cstdint>

// Stored measures by id: the routine's status.
int SGM_GET_CURVE_LENGTH(const int* curveId, float* length);
int SGM_GET_SURFACE_AREA(const int* surfaceId, float* area);
// Arc centre and radius of a stored curve at the parameter (0.5 for the
// entry without one): the point there, the centre and the radius; status.
int SGM_U_GET_ARC_CENTER_RADIUS(const int* curveId, const float* t, float* point, float* centre, float* radius);
int SGM_GET_ARC_CENTER_RADIUS(const int* curveId, float* point, float* centre, float* radius);
// 1 when the stored surface is trimmed, else 0.
int SGM_TRM_SF_TRUE_BY_ID(const int* surfaceId);
// Hands the auto-subdivision constant to the display; 0.
int SGM_APPLY_DISPLAY_PROPS(const float* constant);
// The data position of a trimmed blob's base: status, 38000402 for a blob
// that is not trimmed.
int SGM_BLOB_GET_PARENT_OFFSET(const int32_t* blob, int* offset);
// 1 for a trimmed surface blob, else 0.
int SGM_BLOB_IS_TRIMMED(const int32_t* blob);
// Member k of a composite trim surface copied into buffer; 1 on error.
int SGM_COMPOSITE_GET_COMPONENT(const int* k, const int32_t* blob, int32_t* buffer);
// The counts behind the header and the parameter lists; both return 0.
int SGM_BLOB_DATA_COUNTS(const int32_t* blob, int* p, int* q);
int SGM_BLOB_PARAM_LIST(const int32_t* blob, const int* capacity, int* p, int* q, float* values);
// The Bezier control net of a bicubic grid blob: the routine's status.
int SGM_BICUBIC_PATCH_POINTS(const int32_t* blob, const int* a, const int* b, float* net);
