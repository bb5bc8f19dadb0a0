// Plain-argument forms of element-property routines.
#include "elementprops/EpPlainShims.h"

#include "elementprops/EpElemAngles.h"

// The by-value parameters are local copies whose addresses stay valid for the whole call; arrays
// and outputs are handed on as they came.
int EpGetAnglesForElems(int count, const int* elems, float* angles) {
  return EP_GET_ANGLES_FOR_ELEMS(&count, elems, angles);
}
int EpGetMidsForElems(int count, const int* elems, int maxPairs, int* nPairs, int* pairs) {
  return EP_GET_MIDS_FOR_ELEMS(&count, elems, &maxPairs, nPairs, pairs);
}
int EpGetPlyAnglesForElems(int count, int ply, const int* elems, float* angles) {
  return EP_GET_PLY_ANGLES_FOR_ELEMS(&count, &ply, elems, angles);
}
// Both arguments are already pointers to outputs, so no address has to be taken.
int EpGetDefaultAnalysisIdsC(int* typeId, int* codeId) { return EpGetDefaultAnalysisIds(typeId, codeId); }
int EpGetPropRegionDimensionC(int elemType, int analysisType, int analysisCode, int* dim) {
  return EpGetElemTypeDimension(&elemType, &analysisType, &analysisCode, dim);
}
