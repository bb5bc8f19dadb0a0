/*
 * Lets callers that pass scalars by address and strings as a pointer with a length reach the C++
 * routines for beam sections and element properties. An entry reads its scalar inputs through
 * their addresses, turns each input string into a RefText temporary, makes one library call and
 * hands back the status. Label and icon texts travel the other way: the library fills a temporary
 * and toField writes it into the caller's string. The temporaries are tested before the library is
 * called, so a failed allocation returns a code chosen by the entry and the routine does not run.
 * The value-index entries exchange no handle with the caller.
 */
#include "bindings/ep/epbeamblt.h"

#include <algorithm>

#include "db/util/dbheap.h"
#include "elementprops/beams/BLDbBeamSect.h"
#include "elementprops/beams/BLGetPlotPoints.h"
#include "elementprops/beams/BLGetTypeInfo.h"
#include "elementprops/beams/BLSectLib.h"
#include "elementprops/beams/BLSectOutline.h"
#include "elementprops/create/EpExtractPointXYZList.h"
#include "elementprops/create/EpExtractVectorCoord.h"
#include "elementprops/create/EpGetPSetDefFromRegId.h"
#include "elementprops/create/EpValueIndexA.h"
#include "elementprops/results/EpGetElemProps.h"
#include "utilities/blt/reftext.h"

// The two inputs are read through their addresses without a test, so neither may be null; cls is
// handed on as an address.
int BL_SECTION_KIND_FLAG(const int* report, const int* kind, int* cls) {
  return BLSectionKindFlag(*report, *kind, cls);
}

int BL_GET_MAX_STD_SECTION_COUNTS(int* typeCount, int* maxDims) { return BLGetMaxStdSectionCounts(typeCount, maxDims); }

int BL_GET_MAX_STD_SECTION_COUNTS2(int* typeCount, int* maxDims) {
  return BLGetMaxStdSectionCounts2(typeCount, maxDims);
}

int BL_GET_SECTION_TYPE_LABEL(const char* type, int typeLen, char* label, int labelLen) {
  const RefText name = REF_TEXT_IN(type, typeLen);
  // The library writes whole file names: the temporary holds one.
  const RefText out(std::max(labelLen, static_cast<int>(BL_ICON_NAME_MAX)), __FILE__, __LINE__);
  // The 1 is returned before toField runs, so a failed allocation leaves the caller's label as it
  // was.
  if (!name.text() || !out.text()) return 1;
  const int st = BLGetSectionTypeLabel(name.text(), out.text());
  // The copy back does not depend on st: the label is rewritten even when the lookup reports a
  // failure, so the caller must test the status before using the text.
  out.toField(label, labelLen);
  return st;
}

int BL_GET_SECTION_ICON_NAME(const char* type, int typeLen, char* icon, int iconLen) {
  const RefText name = REF_TEXT_IN(type, typeLen);
  // The larger of the two sizes is taken, so a short caller string does not limit what the library
  // may write; the fitting to iconLen is left to toField.
  const RefText out(std::max(iconLen, static_cast<int>(BL_ICON_NAME_MAX)), __FILE__, __LINE__);
  if (!name.text() || !out.text()) return 1;
  const int st = BLGetSectionIconName(name.text(), out.text());
  out.toField(icon, iconLen);
  return st;
}

// The result is an index and not a status, so a failed allocation gives -1, where the outline
// entries give 1.
int BL_GET_SECTION_TYPE_INDEX(const char* type, int typeLen) {
  const RefText name = REF_TEXT_IN(type, typeLen);
  return name.text() ? BLGetSectionTypeIndex(name.text()) : -1;
}

int BL_GET_SECTION_NUM_DIMS(const char* type, int typeLen) {
  const RefText name = REF_TEXT_IN(type, typeLen);
  return name.text() ? BLGetSectionNumDims(name.text()) : -1;
}

// Gives the two sizes that BL_GET_SECTION_OUTLINE later takes as inputs. The tolerance is given
// here and not there, so the fineness of the outline reaches the second call only through these
// counts.
int BL_GET_SECTION_OUTLINE_POINT_COUNT(const char* type, int typeLen, const float* tolerance, int* count, int* loops) {
  const RefText name = REF_TEXT_IN(type, typeLen);
  return name.text() ? BLGetSectionOutlinePointCount(name.text(), *tolerance, count, loops) : 1;
}

int BL_GET_SECTION_OUTLINE_POINT_COUNT_BY_ID(const int* sectionId, const float* tolerance, int* count, int* loops) {
  return BLGetSectionOutlinePointCountById(*sectionId, *tolerance, count, loops);
}

// The count and loops are inputs here, read through their addresses; points and loopCounts are the
// caller's arrays and must be sized before the call.
int BL_GET_SECTION_OUTLINE(const char* type, int typeLen, const float* dims, const int* count, const int* loops,
                           float* points, int* loopCounts) {
  const RefText name = REF_TEXT_IN(type, typeLen);
  return name.text() ? BLGetSectionOutline(name.text(), dims, *count, *loops, points, loopCounts) : 1;
}

int BL_GET_PLOT_POINTS(const int* sectionRef, const int* kind, const int* entityType, const int* elementId,
                       const int* stations, const float* u, const int* frameOption, const int* pointCount,
                       const int* loopCount, float* points, int* loopCounts, float* firstAxis, float* secondAxis,
                       float* stationPositions) {
  // Eight scalars are dereferenced, while u and the output arrays go on as addresses; a null
  // scalar address fails here, before the library is reached.
  return BLGetPlotPoints(*sectionRef, *kind, *entityType, *elementId, *stations, u, *frameOption, *pointCount,
                         *loopCount, points, loopCounts, firstAxis, secondAxis, stationPositions);
}

int BL_GET_PRINCIPAL_ANGLE(const int* kind, const float* props, float* angle) {
  return BLGetPrincipalAngle(*kind, props, angle);
}

int BL_CALC_SECTION_CENTROID(const int* kind, const char* type, int typeLen, const float* dims, const float* props,
                             float* cx, float* cy) {
  const RefText name = REF_TEXT_IN(type, typeLen);
  return name.text() ? BLCalcSectionCentroid(*kind, name.text(), dims, props, cx, cy) : 1;
}

int BL_CALC_SECTION_PERIMETER(const char* type, int typeLen, const float* dims, float* perimeter) {
  const RefText name = REF_TEXT_IN(type, typeLen);
  return name.text() ? BLCalcSectionPerimeter(name.text(), dims, perimeter) : 1;
}

int BL_CALC_SECTION_AXES(const float* angleDeg, const int* count, const float* points, const float* centre, float* axis,
                         float* second) {
  return BLCalcSectionAxes(*angleDeg, *count, points, centre, axis, second);
}

int BL_CREATE_STD_BEAM_SECTION(const char* name, int nameLen, const char* type, int typeLen, const int* count,
                               const int* kinds, const float* reals, int* id, const int* fieldIds) {
  const RefText section = REF_TEXT_IN(name, nameLen);
  const RefText typeName = REF_TEXT_IN(type, typeLen);
  if (!section.text() || !typeName.text()) return DB_STS_HEAP_NO_MEMORY;
  // The library takes the type name before the section name, the reverse of this entry, and the id
  // after the field ids. Both names are plain character pointers, so a swap would compile without
  // a warning.
  return BLCreateStdBeamSection(typeName.text(), section.text(), *count, kinds, reals, fieldIds, id);
}

int BL_CREATE_STD_BEAM_SECTION2(const char* name, int nameLen, const char* type, int typeLen, const char* newName,
                                int newNameLen, const int* count, const int* kinds, const float* reals,
                                const int* fieldIds, int* id) {
  const RefText section = REF_TEXT_IN(name, nameLen);
  const RefText typeName = REF_TEXT_IN(type, typeLen);
  const RefText renamed = REF_TEXT_IN(newName, newNameLen);
  if (!section.text() || !typeName.text() || !renamed.text()) return DB_STS_HEAP_NO_MEMORY;
  // Unlike the call above, the section name comes first here and the type name second, as in the
  // entry's own arguments.
  return BLCreateStdBeamSection2(section.text(), typeName.text(), renamed.text(), *count, kinds, reals, fieldIds, id);
}

// The count is an input that tells the library how many dimensions to deal with; it is not updated
// for the caller.
int BL_GET_STD_BEAM_SECTION_DIMS(const int* sectionId, const int* count, int* kinds, float* reals, int* fieldIds) {
  return BLGetStdBeamSectionDims(*sectionId, *count, kinds, reals, fieldIds);
}

int EP_EXTRACT_VECTOR_COORD(const char* text, int textLen, float* vector, int* frameId) {
  const RefText pick = REF_TEXT_IN(text, textLen);
  if (!pick.text()) return EP_STS_NO_MEMORY;
  return EpExtractVectorCoord(pick.text(), vector, frameId);
}

int EP_EXTRACT_POINT_XYZ_LIST(const char* text, int textLen, float* xyz) {
  const RefText pick = REF_TEXT_IN(text, textLen);
  if (!pick.text()) return EP_STS_NO_MEMORY;
  return EpExtractPointXYZList(pick.text(), xyz);
}

// The 0 says only that the call was made; what was found must be read from propSetId.
int EP_GET_PSET_DEF_FROM_REG_ID(const int* regionId, int* propSetId) {
  EpGetPSetDefFromRegId(*regionId, propSetId);
  return 0;
}

int EP_BUILD_VALUE_INDEX_A() { return EpBuildValueIndexA(); }

int EP_FREE_VALUE_INDEX_A() {
  EpFreeValueIndexA();
  return 0;
}

// Only the key comes by address; first and second arrive as plain values and are passed on
// unchanged.
int EP_VALUE_INDEX_A_ADD(const int* key, int first, int second) { return EpValueIndexAAdd(*key, first, second); }

int EP_BUILD_PROP_VALUE_INDEX() { return EpBuildPropValueIndex(); }

int EP_FREE_PROP_VALUE_INDEX() {
  EpFreePropValueIndex();
  return 0;
}

int EP_PROP_VALUE_INDEX_FIND(const int* propId, int* found) { return EpPropValueIndexFind(*propId, found); }
