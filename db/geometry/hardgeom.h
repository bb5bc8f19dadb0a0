// Hard geometry: pairs (entity, hard entity) saying that the entity's mesh
// passes through the hard entity. Kinds are the in-memory kinds 0 point,
// 1 curve, 2 surface, 3 solid. In-memory style: relation statuses.
#pragma once

// Adds the pair with its 16 bytes of data.
int DbAddEntityHardGeom(int kind, int id, int hardKind, int hardId, const void* data);
// Removes the pair; when a curve pair (or a pair of equal kinds) goes and the
// entity has no curve left in its hard geometry, its hard-mesh flag is
// cleared and its mesh count lowered.
int DbRemoveEntityHardGeom(int kind, int id, int hardKind, int hardId);
// Removes every pair in which the entity is the meshed or the hard entity.
int DbRemoveAllHardGeomOfEntity(int kind, int id);
// Removes the pair, then deletes the hard entity when no pair names it any
// more and nothing keeps it (a label of 0 or above, a fixed point, an entity
// one level up that uses it). 13000022 for a hard kind outside 0 to 3.
int DbRemoveHardGeomAndUnused(int kind, int id, int hardKind, int hardId);
// *notHard 0 when an entity one level up that uses the entity (type code
// 1 point, 2 curve, 3 surface) is the hard entity of some pair, else 1.
int DbGetHardGeomOfEntity(int typeCode, int id, int* notHard);
