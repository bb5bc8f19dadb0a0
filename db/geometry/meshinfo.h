// The mesh word of a geometry record as the reversing and node-attachment
// services read it, and the mesh seed record of a curve for rewriting.
#pragma once

// Mesh count (low 16 bits of the curve's mesh word) and the seed flag (bit 0
// of its high half); the curve lookup's status.
int DbGetCurveMeshInfo(int curveId, int* meshCount, int* seedFlag);
// The 16 mesh flag bits of a curve (2), surface (3) or solid (4); the
// lookup's status, 13000022 for another kind.
int DbGetGeometryMeshFlags(int type, int id, int* flags);
// The first mesh record attached to the curve, mapped for writing; the
// entity index's not-found status when the curve has none.
int DbGetCurveMeshSeedForWrite(int curveId, void** record);
