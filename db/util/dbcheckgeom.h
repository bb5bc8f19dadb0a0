// Consistency check of the geometry in the in-memory database: topology lists
// that refer both ways, hosts and embedded entities that exist, hidden
// entities left unused. Findings go to standard output when printing; repairs
// happen whether or not findings are printed.
#pragma once

#include <cstdint>

// Checks every solid, surface, curve and point. 0 when nothing was found,
// 1 when an entity possibly should have been deleted, else the first
// finding's code or failing status.
int dbcheckgeometry(int print, int repair);
int DbCheckGeometryPrint();
// The same check of the solids and their faces alone (each face's surface
// must list the solid back; the face orientations when the environment
// setting "CHECK_SOLID_FACES" is "yes").
int DbCheckSolidFaces(int print, int repair);

// Every host (respectively every embedded entity) of (kind, id) of kind 0 to
// 3 must exist as a point, curve, surface or solid record. Returns the number
// of missing ones; *status is raised as the check's status rule says.
int dbCheckHostsExist(int kind, int32_t id, int print, int* status);
int dbCheckEmbeddedExist(int kind, int32_t id, int print, int* status);
