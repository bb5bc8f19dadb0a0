// Mesh state of curves, surfaces and solids: the mesh count and mesh flags
// of their records and the mesh records attached to them.
#pragma once

#include <cstdint>

constexpr int DB_STS_MESH_CURVE_NOT_FOUND = 13000033;
constexpr int DB_STS_MESH_NO_SEED = 13000100;

// meshFlags bits.
constexpr uint16_t DB_MESH_FLAG_SEED = 1;
constexpr uint16_t DB_MESH_FLAG_BEAM = 2;
constexpr uint16_t DB_MESH_FLAG_SHELL = 4;
constexpr uint16_t DB_MESH_FLAG_NODE_MOVED = 8;
constexpr uint16_t DB_MESH_FLAG_HARD = 16;
constexpr uint16_t DB_MESH_FLAG_KEEP_RECORDS = 32;  // surfaces

// Mesh count of a curve, surface or solid (kinds 1-3); 0 or the record
// lookup's status (count 0).
int DbGetMeshCount(int kind, int id, int* count);
// Removes the curve's seed (and those of the curves that are its hard
// geometry) and lowers its mesh count; 13000033 for a missing curve,
// 13000100 when it has no seed.
int DbRemoveCurveMeshSeed(int curveId);
// Lower the mesh count (curves pass it on to the curves of their hard
// geometry); at 0 the seed and the attached mesh records go (surfaces with
// bit 32 keep theirs). The record forms take a record mapped for writing.
void DbDecrCurveMeshCount(int curveId);
int dbDecrCurveMeshCount(void* curveRecord);
void DbDecrSurfaceMeshCount(int surfaceId);
int dbDecrSurfaceMeshCount(void* surfaceRecord);
// One mesh record, or every mesh record of (kind, id) (1 curve, 2 surface,
// 3 solid).
int DbDeleteMeshRecord(int meshRecordId);
int DbDeleteMeshRecordsOfEntity(int kind, int id);
// hardMeshFlag of a curve, surface or solid (kinds 1-3; others: 0).
int DbSetHardMeshFlag(int kind, int id, int flag);
// Clears hardMeshFlag and lowers the mesh count when the flag was set.
int DbClearHardMeshFlag(int kind, int id);
int DbSetBeamMeshFlag(int curveId, int flag);
