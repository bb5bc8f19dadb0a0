/*
 * Forwards section services to the routines that do the work, passing their statuses back. Most
 * functions only rename a call; the centroid and general-section functions also prepare buffers
 * around it.
 */
#include "elementprops/beams/BLSectLib.h"

#include <algorithm>

#include "elementprops/beams/BLDbBeamSect.h"
#include "elementprops/beams/BLGetProp.h"
#include "elementprops/beams/BLGetTypeInfo.h"
#include "elementprops/beams/BLSectOutline.h"
#include "elementprops/beams/BLSectionProps.h"

int BLGetSectionTypeLabel(const char* typeName, char* label) { return BLGetLabelIcon(typeName, label); }

int BLGetPrincipalAngle(int kind, const float* props, float* angle) { return BLGetAlpha(kind, props, angle); }

int BLCalcSectionCentroid(int kind, const char* typeName, const float* dims, const float* props, float* cx, float* cy) {
  // Local results keep cx and cy untouched when the call fails. The reference point is required by
  // the call but not handed on.
  float centroid[2] = {0, 0}, reference[2] = {0, 0};
  const int st = BLGetCenters(kind, typeName, dims, props, centroid, reference);
  if (st) return st;
  *cx = centroid[0];
  *cy = centroid[1];
  return 0;
}

int BLCalcSectionAxes(float angleDeg, int count, const float* points, const float centre[2], float axis[2],
                      float second[2]) {
  return BLComputePrincAxesPoints(angleDeg, count, points, centre, axis, second);
}

int BLGeneralSectionProps(int kind, const float* values, float* props, int* count) {
  if (kind == 1) {
    // Cleared first because the copy skips words 5 and 6, which would otherwise keep the caller's
    // old contents.
    std::fill(props, props + BL_PROPS_UNIFORM, 0.0f);
    return BLGetGenProps(kind, values, 15, props, count);
  }
  if (kind == 2) {
    // Same need as for kind 1: words 6, 17 to 20 and 23 to 26 receive no value from the copy.
    std::fill(props, props + BL_PROPS_TAPERED, 0.0f);
    return BLGetGenProps(kind, values, 21, props, count);
  }
  // Another kind also returns 0, with props and count untouched, so the status does not tell
  // whether a record was written.
  return 0;
}

int BLCreateStdBeamSection2(const char* currentName, const char* typeName, const char* newName, int count,
                            const int* kinds, const float* reals, const int* fieldIds, int* id) {
  // The type name comes first in this call and the current name second, the reverse of this
  // function's own order. All are plain strings, so the compiler would not notice a swap.
  return BLModifyStdBeamSection(typeName, currentName, newName, count, kinds, reals, fieldIds, id);
}

int BLReadStdBeamSection(int kind, int regionId, int wordId, int* found, float* value, int* dataType, int* fieldId) {
  return BLGetSectionPropValue(kind, regionId, wordId, found, value, dataType, fieldId);
}

int BLReadStdBeamSections(int kind, int regionId, int count, const int* words, int* found, int* dataTypes,
                          float* values, int* fieldIds) {
  return BLGetSectionPropValues(kind, regionId, count, words, found, dataTypes, values, fieldIds);
}
