// Deletion of points, curves, surfaces and solids by label. The entity is
// marked for deletion, then:
// - while other geometry still uses it (a curve using the point, a surface
//   bounded by the curve, a solid bounded by the surface), it loses its
//   label (-1; curves, surfaces and solids stay in the label index under
//   -1), its groups and its mark, and becomes a candidate of the clean-up
//   of unassociated geometry, which frees it once unused;
// - otherwise it leaves the upward lists of its parts (vertices, edges,
//   faces) and is deleted with its associations and group memberships, and
//   each of its parts that is unlabelled and no longer used is deleted the
//   same way. Labelled parts stay, except a volatile vertex that no
//   labelled curve, surface or solid uses any more: it goes too when
//   unused, else it is unlabelled as above.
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
