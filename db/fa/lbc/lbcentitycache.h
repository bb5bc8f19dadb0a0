// Re-evaluation of LBCs when the geometry they are applied to changes, under
// the "LbcUseLbcByEntity" preference, with one cached LBC list per
// geometric entity kind.
#pragma once

// 1 when the preference is on or cannot be read, 0 when it reads false. Read
// once per process.
int DbLbcUseLbcByEntity();
// Called after a point (1), curve (2), surface (3) or solid (4) changed: the
// LBCs applied to it are marked not evaluated. Other kinds are ignored.
void DbLbcEntityChanged(int entityKind, int entityId);
// Forgets the last entity of the four caches (with the preference on).
void DbLbcResetEntityCache();
// The LBCs whose application regions hold the entity (surfaces with their
// sub-entities 149, solids with 146, elements with faces and edges), without
// duplicates in order of first appearance. `ids` must hold every LBC of the
// database.
int DbGetLbcsOnGeometry(int entityKind, int entityId, int* count, int* ids);
// The same through the LBC FE regions of the entity (elements with their
// faces and edges).
int DbGetLbcsOnEntity(int entityKind, int entityId, int* count, int* ids);
