// Geometry entity relations of the in-memory database: points, curves,
// surfaces, solids, planes and vectors. Records are found by id, by label
// and (points) by coordinate sum; each kind has its group membership pair
// X_group / group_X. Every operation exists for each kind; the not-found
// statuses are those of the kind (13000213 from the engine is translated).
#pragma once

#include <cstdint>

#include "db/util/btree/bTreePageStore.h"

constexpr int DB_STS_POINT_NOT_FOUND = 13000032;
constexpr int DB_STS_CURVE_NOT_FOUND = 13000097;
constexpr int DB_STS_SURFACE_NOT_FOUND = 13000122;
constexpr int DB_STS_SOLID_NOT_FOUND = 13000098;
constexpr int DB_STS_PLANE_NOT_FOUND = 13000220;
constexpr int DB_STS_VECTOR_NOT_FOUND = 13000107;
constexpr int DB_STS_GROUP_OF_ENTITY_NOT_FOUND = 13000008;

// Record layouts (byte offsets).
constexpr int32_t DB_POINT_RECORD_BYTES = 40;
constexpr int32_t DB_CURVE_RECORD_BYTES = 68;
constexpr int32_t DB_SURFACE_RECORD_BYTES = 68;
constexpr int32_t DB_SOLID_RECORD_BYTES = 56;
constexpr int32_t DB_PLANE_RECORD_BYTES = 28;
constexpr int32_t DB_VECTOR_RECORD_BYTES = 28;
// Geometry block key of each kind; a point's block holds x, y, z (floats)
// at bytes 12, 16 and 20.
constexpr int32_t DB_POINT_GEOM_KEY = 20;
constexpr int32_t DB_CURVE_GEOM_KEY = 32;
constexpr int32_t DB_SURFACE_GEOM_KEY = 36;
constexpr int32_t DB_SOLID_GEOM_KEY = 36;
constexpr int32_t DB_PLANE_GEOM_KEY = 20;
constexpr int32_t DB_VECTOR_GEOM_KEY = 20;
constexpr int32_t DB_POINT_XYZ_OFFSET = 12;
// Lists of the topology: count word, then the list's block key.
constexpr int32_t DB_POINT_CURVES_COUNT = 28, DB_POINT_CURVES_KEY = 32;
constexpr int32_t DB_CURVE_POINTS_COUNT = 44, DB_CURVE_POINTS_KEY = 48;
constexpr int32_t DB_CURVE_SURFACES_COUNT = 56, DB_CURVE_SURFACES_KEY = 60;
constexpr int32_t DB_SURFACE_CURVES_COUNT = 44, DB_SURFACE_CURVES_KEY = 48;  // 12-byte entries
constexpr int32_t DB_SURFACE_SOLIDS_COUNT = 56, DB_SURFACE_SOLIDS_KEY = 60;
constexpr int32_t DB_SOLID_SURFACES_COUNT = 44, DB_SOLID_SURFACES_KEY = 48;  // 12-byte entries
// Member-value byte.
constexpr int32_t DB_POINT_MEMBER_BYTE = 9;
constexpr int32_t DB_GEOM_MEMBER_BYTE = 8;

// Body length in words of an entity-heap block (a stored geometry), from
// its header.
int dbGeomBlockWords(const void* block);

// Installs the relation methods (allocate, insert, remove, release and the
// delete cascades) of the geometry, CAD-model and mesh-control relations.
// Done once at start-up; call again after dbRelResetMethods.
void dbInstallGeometryMethods();

#define DB_GEOM_DECLARE_KIND(X, Xs)                                                          \
  int mDbGetMax##X##Id(int32_t* id);                                                         \
  int mDbGetMax##X##Label(int32_t* label);                                                   \
  int mDbAdd##X##Id(int32_t id, RecordKey key);                                              \
  int mDbAdd##X##Label(int32_t label, int32_t id, RecordKey key);                            \
  int mDbRemove##X##Id(int32_t id);                                                          \
  int mDbRemove##X##Label(int32_t label, int32_t id);                                        \
  int mDbFind##X(int32_t id, RecordKey* key);                                                \
  int mDbFind##X##ByLabel(int32_t label, RecordKey* key);                                    \
  int mDbGet##X##ReadKeyId(int32_t id, void** address);                                      \
  int mDbGet##X##WriteKeyId(int32_t id, void** address);                                     \
  int mDbGet##X##ReadKeyByLabel(int32_t label, void** address);                              \
  int mDbGet##X##WriteKeyByLabel(int32_t label, void** address);                             \
  int mDbGetFirst##X(int32_t* id);                                                           \
  int mDbGetNext##X(int32_t* id);                                                            \
  int mDbGetFirst##X##Label(int32_t* label);                                                 \
  int mDbGetNext##X##Label(int32_t* label);                                                  \
  int mDbAdd##X##ToGroup(int32_t group, int32_t member, int32_t value);                      \
  int mDbRemove##X##FromGroup(int32_t group, int32_t member);                                \
  int mDbGetFirst##X##InGroup(int32_t group, int32_t* member, int32_t* value);               \
  int mDbGetNext##X##InGroup(int32_t* member, int32_t* value);                               \
  int mDbGetFirstGroupOf##X(int32_t member, int32_t* group);                                 \
  int mDbGetNextGroupOf##X(int32_t* group);                                                  \
  int mDbGetFirstMarked##X##InGroup(int32_t group, BTreePosition* position, RecordKey* key); \
  int mDbGetNextMarked##X##InGroup(int32_t group, BTreePosition* position, RecordKey* key);  \
  int mDbSetGroup##Xs##Value(int32_t group, int32_t value);                                  \
  int mDbSet##X##GroupsValue(int32_t member, int32_t value);

DB_GEOM_DECLARE_KIND(Point, Points)
DB_GEOM_DECLARE_KIND(Curve, Curves)
DB_GEOM_DECLARE_KIND(Surface, Surfaces)
DB_GEOM_DECLARE_KIND(Solid, Solids)
DB_GEOM_DECLARE_KIND(Plane, Planes)
DB_GEOM_DECLARE_KIND(Vector, Vectors)
#undef DB_GEOM_DECLARE_KIND

// Coordinate-sum index of points ("xyz": (x + y + z, id)).
int mDbAddPointKey(const float* xyz, int32_t id, RecordKey key);
int mDbRemovePointKeys(const float* xyz, int32_t id);
// Points in ascending coordinate sum from the first sum at or above `sum`.
int mDbGetFirstPointByXyz(float sum, RecordKey* key);
int mDbGetNextPointByXyz(RecordKey* key);
int mDbGetPointReadKeyFirst(float sum, void** address);
int mDbGetPointReadKeyNext(void** address);
