// Application region definitions of LBC types: creation, the walk over a
// type's definitions, and the number of regions of a type.
#pragma once

// Inserts definition `regionId` with its data-box label; 13000004 when the
// type has it.
int DbCreateLbcAppRegionDefn(int lbcTypeId, const char* label, int regionId);
// Adds the definition after the type's largest one.
int DbCreateAppRegionDefn(int lbcTypeId, const char* label);
// Opens the walk (always 0). Next: 0, 13000117 at the end, 13000085 with no
// walk open; `label` must hold the whole label.
int DbFGetAllApplGeoRegionDefns(int lbcTypeId);
int DbFGetNextApplGeoRegionDefn(int* regionId, char* label);
// Ends the walk, which reads the database it was opened on (called when that database closes):
// the next call answers 13000085 until a walk is opened again. Always 0.
int DbApplGeoRegionDefnWalkEnd();
// 13000101 for an unknown type (count unchanged).
int DbGetNumAppRegions(int lbcTypeId, int* count);
