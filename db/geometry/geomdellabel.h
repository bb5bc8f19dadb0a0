// Deletion of points, curves, surfaces and solids by label: the entity
// with the label gets the deletion marker and goes through its record
// deletion (dbDeletePointRecord and the others): it loses its label (-1;
// curves, surfaces and solids stay in the label index under -1), its
// groups and its marker and becomes a candidate of the clean-up of
// unassociated geometry, which frees it once nothing uses it. Its unlabelled
// vertices, edges or faces, and its volatile vertices that no labelled
// geometry uses, go the same way; labelled parts stay.
#pragma once

#include <cstdint>

// 0, the lookup's not-found status when no entity has the label, the status
// of the marking, or that of the first failing step.
int DbDeletePointByLabel(int32_t label);
int DbDeleteCurveByLabel(int32_t label);
int DbDeleteSurfaceByLabel(int32_t label);
int DbDeleteSolidByLabel(int32_t label);

// Whether a point is volatile, and whether a labelled curve uses it, or a
// labelled surface of one of its curves, or a labelled solid of such a
// surface (the walk stops at the first). 0 or a failing record read.
int dbGeomVolatileHeld(int32_t point, bool* isVolatile, bool* labelledUser);
