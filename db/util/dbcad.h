// CAD models, CAD model tags, geometry embeddings and mesh controls of the
// in-memory database (relations 4, 5, 21 and 22). CAD model lookups answer
// 13000133 when nothing is found; the other families pass 13000213 through.
#pragma once

#include <cstdint>
#include <vector>

#include "db/util/btree/bTreePageStore.h"

constexpr int DB_STS_CAD_MODEL_NOT_FOUND = 13000133;

// cad_model record.
constexpr int32_t DB_CAD_MODEL_RECORD_BYTES = 1060;
constexpr int32_t DB_CAD_MODEL_NAME = 4;  // 512 characters
constexpr int32_t DB_CAD_MODEL_NAME_BYTES = 512;
constexpr int32_t DB_CAD_MODEL_CODE = 516;
constexpr int32_t DB_CAD_MODEL_COUNT = 1040;
constexpr int32_t DB_CAD_MODEL_BLOCK = 1044;
// cad_model_tag record.
constexpr int32_t DB_CAD_TAG_RECORD_BYTES = 284;
constexpr int32_t DB_CAD_TAG_MODEL = 4;
constexpr int32_t DB_CAD_TAG_KERNEL_TAG = 264;
constexpr int32_t DB_CAD_TAG_COUNT = 272;
constexpr int32_t DB_CAD_TAG_BLOCK = 276;
constexpr int32_t DB_CAD_ENTRY_BYTES = 16;
// mesh_control record: id, label, then the bytes of its writer.
constexpr int32_t DB_MESH_CONTROL_HEADER_BYTES = 24;
constexpr int32_t DB_HARD_GEOM_DATA_BYTES = 16;

// ---- CAD models ------------------------------------------------------------
int mDbGetMaxCadModelId(int32_t* id);
int mDbAddCadModelId(int32_t id, RecordKey key);
int mDbRemoveCadModelId(int32_t id);
int mDbFindCadModel(int32_t id, RecordKey* key);
int mDbGetCadModelReadKeyId(int32_t id, void** address);
int mDbGetCadModelWriteKeyId(int32_t id, void** address);
int mDbGetFirstCadModel(int32_t* id);
int mDbGetNextCadModel(int32_t* id);

// ---- CAD model tags --------------------------------------------------------
int mDbGetMaxCadModelTagId(int32_t* id);
int mDbAddCadModelTagId(int32_t id, RecordKey key);
int mDbRemoveCadModelTagId(int32_t id);
int mDbFindCadModelTag(int32_t id, RecordKey* key);
int mDbGetCadModelTagReadKeyId(int32_t id, void** address);
int mDbGetCadModelTagWriteKeyId(int32_t id, void** address);
int mDbGetFirstCadModelTag(int32_t* id);
int mDbGetNextCadModelTag(int32_t* id);
// (model, tag) pairs.
int mDbAddModelTag(int32_t model, int32_t tag, RecordKey key);
int mDbRemoveModelTag(int32_t model, int32_t tag);
int mDbFindModelTag(int32_t model, int32_t tag, RecordKey* key);
int mDbGetModelTagReadKey(int32_t model, int32_t tag, void** address);
int mDbGetModelTagWriteKey(int32_t model, int32_t tag, void** address);
int mDbGetFirstTagOfModel(int32_t model, int32_t* tag);
int mDbGetNextTagOfModel(int32_t* tag);
// (model, kernel tag, tag).
int mDbAddModelTagTag(int32_t model, int32_t kernelTag, int32_t tag);
int mDbRemoveModelTagTag(int32_t model, int32_t kernelTag, int32_t tag);
int mDbGetFirstModelTagTag(int32_t model, int32_t kernelTag, int32_t* tag);
int mDbGetNextModelTagTag(int32_t* tag);
// Entities (kind 1 point, 2 curve, 3 surface, 4 solid) of tags, both ways.
int mDbAddEntityModelTag(int32_t kind, int32_t id, int32_t tag);
int mDbRemoveEntityModelTag(int32_t kind, int32_t id, int32_t tag);
int mDbGetFirstEntityOfModelTag(int32_t tag, int32_t* kind, int32_t* id);
int mDbGetNextEntityOfModelTag(int32_t* kind, int32_t* id);
int mDbGetFirstModelTagOfEntity(int32_t kind, int32_t id, int32_t* tag);
int mDbGetNextModelTagOfEntity(int32_t* tag);

// ---- embeddings (kinds 0 point, 1 curve, 2 surface, 3 solid) ------------------
int mDbAddEntityAssoc(int32_t hostKind, int32_t hostId, int32_t embeddedKind, int32_t embeddedId);
int mDbRemoveEntityAssoc(int32_t hostKind, int32_t hostId, int32_t embeddedKind, int32_t embeddedId);
// Hosts of an embedded entity.
int mDbGetFirstEntityAssoc(int32_t embeddedKind, int32_t embeddedId, int32_t* hostKind, int32_t* hostId);
int mDbGetNextEntityAssoc(int32_t* hostKind, int32_t* hostId);
// Entities embedded in a host.
int mDbGetFirstEntityAssocRev(int32_t hostKind, int32_t hostId, int32_t* embeddedKind, int32_t* embeddedId);
int mDbGetNextEntityAssocRev(int32_t* embeddedKind, int32_t* embeddedId);

// ---- mesh controls ---------------------------------------------------------------
int mDbGetMaxMeshControlId(int32_t* id);
int mDbGetMaxMeshControlLabel(int32_t* label);
int mDbAddMeshControlId(int32_t id, RecordKey key);
int mDbRemoveMeshControlId(int32_t id);
int mDbAddMeshControlLabel(int32_t label, int32_t id, RecordKey key);
int mDbRemoveMeshControlLabel(int32_t label, int32_t id);
int mDbFindMeshControl(int32_t id, RecordKey* key);
int mDbGetMeshControlReadKeyId(int32_t id, void** address);
int mDbGetMeshControlWriteKeyId(int32_t id, void** address);
int mDbGetFirstMeshControl(int32_t* id);
int mDbGetNextMeshControl(int32_t* id);
int mDbAddMeshControlEntity(int32_t kind, int32_t id, int32_t control);
int mDbRemoveMeshControlEntity(int32_t kind, int32_t id, int32_t control);
int mDbGetFirstEntityOfMeshControl(int32_t control, int32_t* kind, int32_t* id);
int mDbGetNextEntityOfMeshControl(int32_t* kind, int32_t* id);
int mDbGetFirstEntityId(int32_t kind, int32_t id, int32_t* control);
int mDbGetNextEntityId(int32_t* control);
// Hard geometry of entities; `data` is 16 bytes, kept in entity-hardgeom.
int mDbAddEntityHardGeom(int32_t kind, int32_t id, int32_t hardKind, int32_t hardId, const void* data);
int mDbRemoveEntityHardGeom(int32_t kind, int32_t id, int32_t hardKind, int32_t hardId);
int mDbGetFirstEntityHardGeom(int32_t kind, int32_t id, int32_t* hardKind, int32_t* hardId, void* data);
int mDbGetNextEntityHardGeom(int32_t* hardKind, int32_t* hardId, void* data);
// Ids of the curves (hard kind 1) in an entity's hard geometry, collected before any record is
// mapped for writing.
std::vector<int32_t> mDbEntityHardCurves(int32_t kind, int32_t id);
// Hard geometry of one kind for an entity, with a caller-held position.
int mDbGetFirstHardGeomOfEntity(BTreePosition* position, int32_t kind, int32_t id, int32_t hardKind, int32_t* hardId,
                                void* data);
int mDbGetNextHardGeomOfEntity(BTreePosition* position, int32_t kind, int32_t id, int32_t hardKind, int32_t* hardId,
                               void* data);
int mDbGetFirstHardGeomOfType(int32_t kind, int32_t id, int32_t hardKind, int32_t* hardId, void* data);
int mDbGetNextHardGeomOfType(int32_t* hardId, void* data);
// Entities that use a hard geometry.
int mDbGetFirstHardGeomEntity(int32_t hardKind, int32_t hardId, int32_t* kind, int32_t* id);
int mDbGetNextHardGeomEntity(int32_t* kind, int32_t* id);
