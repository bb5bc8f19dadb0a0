// Geometry records by id and label: label and id translation, label ranges,
// point records by label, base definitions behind reference geometry and
// the solid form tests. In-memory style: relation statuses, no reports.
#pragma once

#include <cstdint>

constexpr int DB_STS_GEOM_NO_LABEL = 13000126;

// Solid, curve and surface forms with a meaning here.
constexpr int32_t DB_SOLID_FORM_REFERENCE = 2012;
constexpr int32_t DB_SOLID_FORM_2014 = 2014;
constexpr int32_t DB_CURVE_FORM_REFERENCE = 119;
constexpr int32_t DB_SURFACE_FORM_REFERENCE = 1031;
constexpr int32_t DB_SURFACE_FORM_TRIMMED = 1002;

// Point record (40 bytes, stored with the database).
struct DbPointRecord {
  int32_t id;
  int32_t label;
  uint8_t volatility;
  uint8_t reserved9[11];
  int32_t blob[2];  // blob address (page, offset)
  int32_t curveCount;
  int32_t curves[2];  // address of the curve id list
};
static_assert(sizeof(DbPointRecord) == 40, "point record layout");

// Label to id: the kind's not-found status when no record has the label.
int DbGetPointIdByLabel(int label, int* id);
int DbGetCurveIdFromLabel(int label, int* id);
int DbGetSurfaceIdFromLabel(int label, int* id);
int DbGetSolidIdFromLabel(int label, int* id);
int DbGetPlaneIdFromLabel(int label, int* id);
int DbGetVectorIdFromLabel(int label, int* id);
// Id to label: the kind's not-found status for a missing record; 13000126
// (label stored) when the label is below 0.
int DbGetPointLabelFromId(int id, int* label);
int DbGetCurveLabelFromId(int id, int* label);
int DbGetSurfaceLabelFromId(int id, int* label);
int DbGetSolidLabelFromId(int id, int* label);
// Copies the stored record of the point whose label the record holds.
int DbGetPointRecordByLabel(DbPointRecord* record);
// Smallest label in use (0 when none); the last label handed out; the
// largest solid (curve, surface) label + 1 (unchanged on failure).
int DbGetMinCurveLabel(int* label);
int DbGetMinSurfaceLabel(int* label);
void DbGetLastCurveLabel(int* label);
void DbGetLastSurfaceLabel(int* label);
int DbGetNextSolidLabel(int* label);
int DbQueryNextCurveLabel(int* label);
int DbQueryNextSurfaceLabel(int* label);
// 1 when the surface's shell-mesh flag is set; 0 otherwise or when unreadable.
int DbGetSurfaceShellMeshFlag(int id);
// The blob behind reference curves (form 119), reference surfaces (1031,
// through the parents of the trimmed surfaces they name) and reference
// solids (2012). A blob that is no reference is its own base.
int DbGetBaseCurveDefn(const int32_t* blob, const int32_t** base);
int DbGetBaseSurfaceDefn(const int32_t* blob, const int32_t** base);
int DbGetBaseSolidDefn(const int32_t* blob, const int32_t** base);
// Solid forms: face-bounded are 2002, 2010, 2011 and 2014.
int DbIsSolidFormWithDefn(int form);
int DbIsFaceBoundedSolidForm(int form);
int DbIsSolidForm2014(int form);
// The same tests on a solid's blob; 1 when the blob cannot be read.
int DbIsSolidWithDefn(int solidId);
int DbIsFaceBoundedSolid(int solidId);
int DbIsSolid2014(int solidId);
// The blob of a curve, surface or solid by id.
int DbGetCurveBlob(int id, const int32_t** blob);
int DbGetSurfaceBlob(int id, const int32_t** blob);
int DbGetSolidBlob(int id, const int32_t** blob);
// The stored block of a point, plane or vector (form, words, company, then
// the coordinates from word 3).
int DbGetPointBlob(int id, const int32_t** block);
int DbGetPlaneBlob(int id, const int32_t** block);
int DbGetVectorBlob(int id, const int32_t** block);
// The highest label of the relation plus 1.
int DbQueryNextPointLabel(int* label);
int DbQueryNextPlaneLabel(int* label);
int DbQueryNextVectorLabel(int* label);
// The label most recently given by an insert of the relation (0 before any).
void DbGetLastPointLabel(int* label);
void DbGetLastPlaneLabel(int* label);
void DbGetLastSolidLabel(int* label);
void DbGetLastVectorLabel(int* label);
// Word 1 of a plane or vector record; 13000126 (label given) when negative.
int DbGetPlaneLabelFromId(int id, int* label);
int DbGetVectorLabelFromId(int id, int* label);
