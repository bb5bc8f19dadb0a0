// Display properties: named rendering settings that groups refer to, read by
// id and by name, walked, and read one attribute at a time by name.
#pragma once

#include <cstdint>

constexpr int DB_DP_STS_NOT_FOUND = 13000016;
// Group-module codes of the name-level functions.
constexpr int DB_DP_STS_NO_NAME = 11000042;
constexpr int DB_DP_STS_GROUP_NOT_FOUND = 11000105;
constexpr int DB_DP_STS_PROP_NOT_FOUND = 11000107;
constexpr int DB_DP_STS_GROUP_PROP_NOT_FOUND = 11000118;
constexpr int DB_DP_STS_NO_CURRENT_GROUP = 11000121;

struct DbDisplayPropRecord {
  int32_t id;
  char name[32];
  int32_t backFacingFlag;
  int32_t lineStyle;
  float texture;
  int32_t highlight;  // truncated toward zero
  float glossFactor;
  float transparencyValue;
  float shrinkFactor1;
  float shrinkFactor2;
  float surfaceSubdivision;
  int32_t nlsppc;  // truncated toward zero
  int32_t lines;   // truncated toward zero
  float featureAngle;
  int32_t silhouette;
  int32_t nspe;
  int32_t bumpMap;
  int32_t numberMap;
  int32_t specularColor;
  int32_t autoSubdivide;
  float autoSubdivideConst;
  float diffuseReflectance;
  int32_t parametricFlag;
  int32_t labelColor;
  int32_t displayUndeformedFlag;
  int32_t resultLabelFlag;
  int32_t resultLabelFormat;
  int32_t contourLabelSpacing;
  float deformScaleFactor;
  int32_t deformScaleInterpretation;
  int32_t undeformColor;
  int32_t undeformStyle;
  float vectorScaleFactor;
  int32_t vectorColorStyle;
  int32_t vectorColor;
  int32_t vectorLength;
  int32_t vectorCompColor[3];
  int32_t edgeColor;
  int32_t displayEdges;
  int32_t loadVectorColor[5];
  int32_t loadVectorLabelFlag;
  int32_t resultVectorLabelFlag;
  int32_t gravitationalFlag;
  int32_t freeFemStyle;
  int16_t displayElementOffsets;
  int16_t elementDrawMode;
  int16_t displayPinDof;
  int16_t displaySpringDof;
  int16_t faMarkerMagFilterOpt;
  float faMarkerMagFilterMin;
  float faMarkerMagFilterMax;
};

// ---- records, ids and names -------------------------------------------------------------
// 13000016 when there is no such property.
int DbGetDisplayProp(DbDisplayPropRecord* record);
int DbGetDisplayPropByName(const char* name, DbDisplayPropRecord* record);
int DbGetDisplayPropId(const char* name, int* id);
// Name into a 32-character buffer.
int DbGetDisplayPropName(int id, char* name);
// 0 with id 0 when the control information names no current property.
int DbGetCurrentDisplayPropId(int* id);

// ---- walks (13000085 without a walk or properties, 13000117 at the end) ------------------
int DbCountDisplayProps();  // starts the full-record walk; counts nothing
int DbGetAllDisplayProps(DbDisplayPropRecord* record);
int DbGetAllDisplayPropIds();
int DbGetNextDisplayPropId(int* id);
int DbGetAllDisplayPropNames();  // name order
int DbGetNextDisplayPropName(char* name);
// By walking the ids: 13000085 with count 0 when there is none.
int DbGetDisplayPropCount(int* count);
// Every name in name order into the caller's 32-character buffers.
int DbGetDisplayPropNames(char** names);

// ---- by name (13000016 for no or an empty name) -------------------------------------------
int DbDisplayPropExists(const char* name, int* flag);
int DbCheckDisplayPropName(const char* name);

// One attribute of the property of that name; on a non-zero status the output
// is left as it was.
int DbGetDisplayPropBackFacingFlag(const char* name, int* value);
int DbGetDisplayPropLineStyle(const char* name, int* value);
int DbGetDisplayPropTexture(const char* name, float* value);
int DbGetDisplayPropHighlight(const char* name, int* value);
int DbGetDisplayPropGlossFactor(const char* name, float* value);
int DbGetDisplayPropTransparency(const char* name, float* value);
int DbGetDisplayPropShrinkFactor1(const char* name, float* value);
int DbGetDisplayPropShrinkFactor2(const char* name, float* value);
int DbGetDisplayPropSurfaceSubdivision(const char* name, float* value);
int DbGetDisplayPropNlsppc(const char* name, int* value);
int DbGetDisplayPropLines(const char* name, int* value);
int DbGetDisplayPropFeatureAngle(const char* name, float* value);
int DbGetDisplayPropSilhouette(const char* name, int* value);
int DbGetDisplayPropNspe(const char* name, int* value);
int DbGetDisplayPropMaps(const char* name, int* bumpMap, int* numberMap);
int DbGetDisplayPropSpecularColor(const char* name, int* value);
int DbGetDisplayPropAutoSubdivide(const char* name, int* value);
int DbGetDisplayPropAutoSubdivideConst(const char* name, float* value);
int DbGetDisplayPropDiffuseReflectance(const char* name, float* value);
int DbGetDisplayPropParametricFlag(const char* name, int* value);
int DbGetDisplayPropLabelColor(const char* name, int* value);
int DbGetDisplayPropUndeformedFlag(const char* name, int* value);
int DbGetDisplayPropResultLabelFlag(const char* name, int* value);
int DbGetDisplayPropResultLabelFormat(const char* name, int* value);
int DbGetDisplayPropContourLabelSpacing(const char* name, int* value);
int DbGetDisplayPropDeformScaleFactor(const char* name, float* value);
int DbGetDisplayPropDeformScaleInterp(const char* name, int* value);
int DbGetDisplayPropUndeformColor(const char* name, int* value);
int DbGetDisplayPropUndeformStyle(const char* name, int* value);
int DbGetDisplayPropVectorScaleFactor(const char* name, float* value);
int DbGetDisplayPropVectorColorStyle(const char* name, int* value);
int DbGetDisplayPropVectorColor(const char* name, int* value);
int DbGetDisplayPropVectorLength(const char* name, int* value);
int DbGetDisplayPropVectorCompColor1(const char* name, int* value);
int DbGetDisplayPropVectorCompColor2(const char* name, int* value);
int DbGetDisplayPropVectorCompColor3(const char* name, int* value);
int DbGetDisplayPropEdgeColor(const char* name, int* value);
int DbGetDisplayPropDisplayEdges(const char* name, int* value);
int DbGetDisplayPropLoadVectorColors(const char* name, int* colors);  // five entries
int DbGetDisplayPropLoadVectorLabelFlag(const char* name, int* value);
int DbGetDisplayPropResultVectorLabelFlag(const char* name, int* value);
int DbGetDisplayPropGravitationalFlag(const char* name, int* value);
int DbGetDisplayPropGravitationalFlag2(const char* name, int* value);
int DbGetDisplayPropFreeFemStyle(const char* name, int* value);
int DbGetDisplayPropElementOffsets(const char* name, int* value);
int DbGetDisplayPropElementDrawMode(const char* name, int* value);
int DbGetDisplayPropPinDof(const char* name, int* value);
int DbGetDisplayPropSpringDof(const char* name, int* value);
int DbGetDisplayPropMagFilterOpt(const char* name, int* value);
int DbGetDisplayPropMagFilterMin(const char* name, float* value);
int DbGetDisplayPropMagFilterMax(const char* name, float* value);

// ---- group level ----------------------------------------------------------------------------
// Name of the group's display property; 13000008 for no or an empty group name.
int DbGetGroupDisplayPropName(const char* groupName, char* name);
// The same with group-module codes (also set in the status register); an
// empty group name means the current group.
int DbGroupDisplayPropName(const char* groupName, char* name);
// `lines` of the property with group-module codes.
int DbDisplayPropLinesByName(const char* name, int* lines);
