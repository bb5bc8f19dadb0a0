// Geometry record deletion of the database access layer, as the in-memory
// database's cascades and clean-up use it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "db/util/btree/bTreePageStore.h"

// The record deletion of the entity with that id. No record is freed: a
// deleted entity loses its label (-1; a curve, surface or solid is entered
// again in the label index under -1, which frees the label), leaves its
// groups, loses its deletion marker (0, 0) (DbEmbGeomAssocAddRoot) and
// becomes a candidate of the clean-up of unassociated geometry
// (DbDeleteUnassociatedGeometry), which frees it once nothing uses it.
// - A labelled curve, surface or solid goes only when it carries the
//   marker; without it, 0 is returned and nothing changes. It goes first,
//   then each of its vertices, edges or faces, in stored order, by these
//   same rules without a marker (labelled parts stay). A surface or solid
//   that carries elements lowers each edge curve's or face surface's mesh
//   count before that part's deletion.
// - A labelled non-volatile point goes only with the marker. A labelled
//   volatile point goes with the marker or when no labelled curve, surface
//   or solid uses it; otherwise it stays labelled and becomes a candidate.
//   An unlabelled point only becomes a candidate.
// 0, the lookup's not-found status, or the first failing status.
int DbDeletePoint(int32_t id);
int DbDeleteCurve(int32_t id);
int DbDeleteSurface(int32_t id);
int DbDeleteSolidById(int32_t id);
// The same deletions of the entity whose record is at `key`.
int dbDeletePointRecord(RecordKey key);
int dbDeleteCurveRecord(RecordKey key);
int dbDeleteSurfaceRecord(RecordKey key);
int dbDeleteSolidRecord(RecordKey key);
// Deletes a CAD model (its cascade deletes the geometry of its tags with
// their associations, leaving their parts' upward lists), then its tag
// records. 0 with nothing deleted for the embedded-geometry model; 13000133
// when there is no such model.
int DbDeleteCadModelById(int32_t id);

// Plane and vector deletion by label or id: the record leaves its relation
// (delete and free), then every group. The lookup's not-found status when
// there is no such record.
int DbDeletePlaneByLabel(int32_t label);
int DbDeletePlane(int32_t id);
int DbDeleteVectorByLabel(int32_t label);
int DbDeleteVector(int32_t id);

// Deletion with the entity's embedded-geometry associations and group
// memberships; used by the clean-up of unassociated geometry, which gives
// the entity's notice itself. A solid whose
// mesh count is above 0 first lowers the mesh count of its edge curves,
// from the last edge to the first (13000211 when the room for its edges
// cannot be had).
int DbDeletePointCascade(int32_t id);
int DbDeleteCurveCascade(int32_t id);
int DbDeleteSurfaceCascade(int32_t id);
int DbDeleteSolid(int32_t id);

// Notices that an entity goes away: the FEM layer's listener drops the
// entity from element and node geometry associations (and the curve's mesh
// seed), then every field defined on the entity gets entity (-1, -1). The
// last SQL code is 0 when a field changed, 100 when none referred to the
// entity. Always 0.
int DbFieldsPointDeleted(int32_t id);
int DbFieldsCurveDeleted(int32_t id);
int DbFieldsSurfaceDeleted(int32_t id);
int DbFieldsSolidDeleted(int32_t id);

// The entity gets the deletion marker, then goes through its record
// deletion above. The lookup's not-found status (nothing marked) when there
// is no such entity.
int DbDeletePointAndAssoc(int32_t id);
int DbDeleteCurveAndAssoc(int32_t id);
int DbDeleteSurfaceAndAssoc(int32_t id);
int DbDeleteSolidAndAssoc(int32_t id);

// Repairs of the topology lists (the record's list block is rewritten):
// removes a surface id from a curve's faces, a solid id from a surface's
// bodies, a curve id from a point's edges; adds a solid to a surface's
// bodies. 0 (also when nothing was to change) or the failing status.
int dbRemoveMissingCurveFaces(int32_t curve, int32_t surface);
int dbRemoveMissingSurfaceBodies(int32_t surface, int32_t solid);
int DbAddPointToLabelIndex(int32_t point, int32_t curve);
int DbAddSurfaceToLabelIndex(int32_t surface, int32_t solid);

// Removes every occurrence of the entity (kind 0 point .. 3 solid) from the
// upward lists of its existing parts: a curve from its vertices' curves, a
// surface from its edges' surfaces, a solid from its faces' solids. The
// deletions with associations and the clean-up cascades run it before the
// record goes. 0 (a point has no parts), the kind's not-found status, or the
// first failing status.
int dbGeomLeaveParts(int kind, int32_t id);

// Rewrites a 4-byte id list of a geometry record (kind 0 point .. 3 solid):
// adds `value` when absent (add) or removes every occurrence (remove).
int dbGeomListEdit(int kind, int32_t id, int32_t countOffset, int32_t keyOffset, int32_t value, bool add);
// Rewrites such a list through `edit`, which changes the ids in place and
// answers whether it changed anything (nothing is written otherwise).
int dbGeomListRewrite(int kind, int32_t id, int32_t countOffset, int32_t keyOffset,
                      const std::function<bool(std::vector<int32_t>&)>& edit);

// Counts the elements associated with a geometric entity (Entity type code
// 1 point .. 4 solid); installed by the FEM layer. Without it no entity
// carries elements.
using DbGeometryElemCounter = int (*)(int entityType, int32_t id, int* count);
void DbGeometrySetElemCounter(DbGeometryElemCounter counter);
// A surface (kind 2) or solid (kind 3) that carries elements lowers the
// mesh count of each item of its edge or face list, in order (a curve or
// surface listed twice is lowered twice). The record deletions above run it
// before the record goes; the deletions that leave the entity in place
// unlabelled run it when they take its label. 0 or the read's status.
int dbGeomLowerPartsMeshCount(int kind, int32_t id);

// Called with the Entity type code (1 point .. 4 solid) and the id of a
// deleted geometric entity; installed by the FEM layer.
using DbGeometryDeletedListener = void (*)(int entityType, int32_t id);
void DbGeometrySetDeletedListener(DbGeometryDeletedListener listener);
// Called after that listener with the same arguments; installed by the
// application-region layer, whose regions drop the entity.
void DbGeometrySetRegionListener(DbGeometryDeletedListener listener);

// Hands the geometry record deletion and repairs above to the engine's
// cascades, clean-up and geometry check, and the lookups below to the
// evaluators (DbGeometryRegisterEvalHooks).
void DbGeometryRegisterHooks();
// Hands the evaluators of geom/eval the stored geometry: references
// followed to their base blobs, surfaces and solids fetched by id.
void DbGeometryRegisterEvalHooks();
