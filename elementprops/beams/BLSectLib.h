// The beam library's exported section services under the names by which
// the forwarders and other libraries reach them: type labels, principal
// angles, centroids and axes, general sections, a section's new version
// under its id, and the computed section words of a beam region.
#pragma once

// Diagram label file name of a type ("bl_<stem>_dia.icon") into label (at
// least BL_ICON_NAME_MAX bytes): 0, or 1 with label untouched for a name not
// in the table.
int BLGetSectionTypeLabel(const char* typeName, char* label);

// Principal-axis angle in degrees of a 17-word (kind 1) or 30-word (kind 2)
// property record: 0; 1 for another kind, 2 when I1 is below 1e-64.
int BLGetPrincipalAngle(int kind, const float* props, float* angle);

// Centroid of a standard section from its dimensions, in the outline's
// coordinates: 0; 1 when the area is below 1e-64, the type is not in the
// table or the kind is neither 1 nor 2 (cx, cy untouched).
int BLCalcSectionCentroid(int kind, const char* typeName, const float* dims, const float* props, float* cx, float* cy);

// Principal axes drawn through centre: r = 1.1 x the largest distance of the
// count (x, y) points from it; axis = r (cos a, sin a), second = r (-sin a,
// cos a) for a in degrees. Always 0.
int BLCalcSectionAxes(float angleDeg, int count, const float* points, const float centre[2], float axis[2],
                      float second[2]);

// Property record of a "GENERAL" section from its values (15 for kind 1,
// 21 for kind 2): kind 1 fills 17 words, kind 2 30; the words no value goes
// to read 0. Another kind writes nothing. Always 0.
int BLGeneralSectionProps(int kind, const float* values, float* props, int* count);

// Replaces the standard section that bears currentName by a new record under
// the same id with the type, newName and the (kind, value or field id)
// pairs: BLModifyStdBeamSection's statuses.
int BLCreateStdBeamSection2(const char* currentName, const char* typeName, const char* newName, int count,
                            const int* kinds, const float* reals, const int* fieldIds, int* id);

// Computed section word of a beam region (kind 4013, 4014 or 4072): found 1
// with its value and data type 1 when wordId is a derived word and the
// region has a section, else 0; fieldId 0. Read and computation statuses.
int BLReadStdBeamSection(int kind, int regionId, int wordId, int* found, float* value, int* dataType, int* fieldId);
// Each word of words[0..count-1] as BLReadStdBeamSection; a found word's
// value goes to values[3i] as (value, 0, 0). The section is computed once;
// the first failing status ends the loop and is returned.
int BLReadStdBeamSections(int kind, int regionId, int count, const int* words, int* found, int* dataTypes,
                          float* values, int* fieldIds);
