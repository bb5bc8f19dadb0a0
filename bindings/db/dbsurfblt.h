// Surface-query bindings: built-ins registered by DbSurfaceBltRegister and
// their by-reference entries.
#pragma once

#include <cstdint>

// Registers the surface-query built-ins by script name, in table order.
void DbSurfaceBltRegister();

int DB_GET_SURFACE_ATTR(const int* surfaceId, const int* attribute, int* value);
int DB_GET_SURFACE_LABEL(const int* surfaceId, int* label);
int DB_GET_SURFACE_COO_AND_TYPE(const int* surfaceId, int* company, int* form);
int DB_GET_SURFACE_ID(const int* label, int* surfaceId);
int DB_DELETE_SURFACE(const int* label);
// Bit 2 of the surface's flags (0 when it cannot be read), not a status.
int DB_GET_SURFACE_FLAG(const int* surfaceId);
// n: room in, count out.
int DB_GET_POINT_SURFACE_IDS(const int* pointId, int* n, int* surfaceIds);
int DB_GET_BLOB_NUM_EDGES_FACE(const int32_t* blob, int* count);
int DB_GET_NUM_EDGES_FACE(const int* faceId, int* count);
int DB_COUNT_SURFACE(int* count);
