// The mesh seed of a curve as the meshing callers read it: the mesh count and
// seed flag of the curve record and the first mesh record attached to it.
#pragma once

#include <cstdint>

constexpr int DB_STS_SEED_NOT_KIND12 = 13000044;
constexpr int DB_STS_SEED_BAD_KIND = 13000219;

// Mesh record (mesh_control relation): id, label, then the seed kind (1-4),
// the first and second value and the real value; kind 4 carries data after
// the header.
constexpr int32_t DB_MESH_SEED_KIND = 8;
constexpr int32_t DB_MESH_SEED_FIRST = 12;
constexpr int32_t DB_MESH_SEED_SECOND = 16;
constexpr int32_t DB_MESH_SEED_REAL = 20;
constexpr int32_t DB_MESH_SEED_DATA = 24;

struct DbCurveMeshSeed {
  int first;
  int second;
  int kind;  // 0 none, 1-4 a mesh record's kind, 5 hard mesh
  const void* data;
  float real;
  int meshCount;
  int seedFlag;
};

// With hard mesh: kind 5, values 0, real 1. Without a mesh record: kind 0,
// first the number of hard-geometry pairs of the curve, real 1. Otherwise
// the mesh record's values; 13000219 for a kind outside 1 to 4.
int DbGetCurveMeshSeed(int curveId, int* first, int* second, int* kind, const void** data, float* real, int* meshCount,
                       int* seedFlag);
int DbGetCurveMeshSeedAlt(int curveId, int* first, int* second, int* kind, const void** data, float* real,
                          int* meshCount, int* seedFlag);
// The seed when it is of kind 1 or 2; 13000044 for any other kind.
int DbGetCurveSeedKind12(int curveId, int* second, float* real, int* meshCount, int* seedFlag);
