// Whether a geometric entity carries loads or boundary conditions.
#pragma once

// flag 1 when an application region of a load or boundary condition holds
// the entity (a surface or solid also through its sub-entities), else 0.
// The end of the region walk counts as 0; other failures are returned.
int DbLbcGeometryIsReferenced(int entityKind, int entityId, int* flag);
