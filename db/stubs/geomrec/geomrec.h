// Geometry record deletion of the database access layer, as the in-memory
// database's cascades and clean-up use it.
#pragma once

#include <cstdint>

// Delete the entity with that id through its relation's remove and release
// methods, so that its delete triggers run. 0 or a status.
int DbDeletePoint(int32_t id);
int DbDeleteCurve(int32_t id);
int DbDeleteSurface(int32_t id);
int DbDeleteSolidById(int32_t id);
// Deletes a CAD model (its cascade deletes the geometry of its tags), then
// its tag records. 13000133 when there is no such model.
int DbDeleteCadModelById(int32_t id);

// Deletion with the entity's embedded-geometry associations and group
// memberships; used by the clean-up of unassociated geometry.
int DbDeletePointCascade(int32_t id);
int DbDeleteCurveCascade(int32_t id);
int DbDeleteSurfaceCascade(int32_t id);
int DbDeleteSolid(int32_t id);

// Notices to fields and regions that an entity goes away (no field or region
// refers to geometry in this build).
int DbFieldsPointDeleted(int32_t id);
int DbFieldsCurveDeleted(int32_t id);
int DbFieldsSurfaceDeleted(int32_t id);
int DbFieldsSolidDeleted(int32_t id);
