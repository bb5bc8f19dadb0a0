// By-reference entries of the geometry toolkit.
#include "bindings/sgm/sgmtoolkitref.h"

#include "geom/eval/geosurface.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmmeasure.h"
#include "sgm/sgmwrite.h"
#include "sgm/toolkit/sgmarccenter.h"
#include "sgm/toolkit/sgmblobutil.h"
#include "sgm/toolkit/sgmpowerpatch.h"
#include "sgm/toolkit/sgmsmalltests.h"

// Offers toolkit routines in a calling form where every argument is an address. Scalars that a
// routine takes by value are read through their pointers before the call, so those pointers must
// not be null. Blobs, point arrays and output cells go on as the same pointers, so results land
// directly in the caller's storage. The routine's own result is handed back, except where an entry
// returns a fixed 0.
int SGM_GET_CURVE_LENGTH(const int* curveId, float* length) { return SgmGetCurveLength(*curveId, length); }

int SGM_GET_SURFACE_AREA(const int* surfaceId, float* area) { return SgmGetSurfaceArea(*surfaceId, area); }

int SGM_U_GET_ARC_CENTER_RADIUS(const int* curveId, const float* t, float* point, float* centre, float* radius) {
  return SgmUGetArcCenterRadius(*curveId, *t, point, centre, radius);
}

int SGM_GET_ARC_CENTER_RADIUS(const int* curveId, float* point, float* centre, float* radius) {
  return SgmGetArcCenterRadius(*curveId, point, centre, radius);
}

int SGM_TRM_SF_TRUE_BY_ID(const int* surfaceId) { return SgmTrmSfTrueById(*surfaceId); }

// The 0 is fixed here and is not an answer from the display call.
int SGM_APPLY_DISPLAY_PROPS(const float* constant) {
  SgmApplyDisplayProps(*constant);
  return 0;
}

int SGM_BLOB_GET_PARENT_OFFSET(const int32_t* blob, int* offset) { return SgmBlobGetParentOffset(blob, offset); }

int SGM_BLOB_IS_TRIMMED(const int32_t* blob) { return SgmBlobIsTrimmed(blob); }

int SGM_COMPOSITE_GET_COMPONENT(const int* k, const int32_t* blob, int32_t* buffer) {
  return SgmCompositeGetComponent(*k, blob, buffer);
}

int SGM_BLOB_DATA_COUNTS(const int32_t* blob, int* p, int* q) {
  SgmBlobDataCounts(blob, p, q);
  return 0;
}

// Only capacity is read here. The fixed 0 tells nothing about the outcome, so a caller has to look
// at p, q and values.
int SGM_BLOB_PARAM_LIST(const int32_t* blob, const int* capacity, int* p, int* q, float* values) {
  SgmBlobParamList(blob, *capacity, p, q, values);
  return 0;
}

int SGM_BICUBIC_PATCH_POINTS(const int32_t* blob, const int* a, const int* b, float* net) {
  return BICUBIC_PATCH_POINTS(blob, *a, *b, net);
}
