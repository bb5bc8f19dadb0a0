// Markers: named sets of display symbols placed on model entities, their
// entities and their links to LBCs. Most functions answer the engine's result
// kind (0 ok, 1 not found, 2 end, 3 duplicate).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kdb/kdb.h"

struct IntList;

struct DbMarkerEntityRecord {
  std::int32_t markerId;
  std::int32_t entityType;
  std::int32_t entityId;
  std::int32_t entitySubId;
  float location[3];
  float normal[3];
  std::int32_t faType;
  std::uint8_t vectorType;
  std::uint8_t anchorStyle;
  char label[33];
  std::uint8_t useLocationFlag;
  std::uint8_t labelStyle;
  std::uint8_t inhibitAltCidDisplay;
  std::uint8_t conflictResolutionFlag;
  std::uint8_t padding;
  std::int32_t cFrameId;  // -1 for none
  std::int32_t conflictResolution[5];
};
static_assert(sizeof(DbMarkerEntityRecord) == 108, "marker entity record layout");

struct DbMarkerRecord {
  std::int32_t id;
  char name[64];
};

// Vector type of entries that the vector queries skip.
constexpr int DB_MARKER_NO_VECTOR = 100;

// ---- creating ---------------------------------------------------------------------------------
// Inserts a marker with the next id of the process's counter.
int DbCreateMarkerRecord(KdbRef<Marker>& marker, const char* name);
// Marker ids follow the largest id of the database they are made in; closing the database ends
// that numbering, so that the next database opened numbers from its own largest id.
int DbMarkerNumberingEnd();
// A marker with one entity per record (a repeated entity is skipped).
int DbCreateMarkerTable(const char* name, int count, const DbMarkerEntityRecord* records, int* markerId);
// Entity ids below 0 mean the location is used (the id negated). labels may
// be null; labelLength above 32 counts as 32.
int DbLoadMarkerCreate(const char* name, int unused1, int unused2, int count, const int* entityTypes,
                       const int* entityIds, const float* locations, const float* normals, const int* vectorTypes,
                       const int* anchorStyles, const int* faTypes, const int* entitySubIds, int labelLength,
                       char** labels, int* markerId);
int DbMarkerCreate(const char* name, int unused1, int unused2, int count, const int* entityTypes, const int* entityIds,
                   const float* locations, const float* normals, const int* vectorTypes, const int* anchorStyles,
                   const int* faTypes, const int* entitySubIds, int* markerId);
// 13000006 for a missing marker.
int DbAddMarkers(int markerId, int count, const DbMarkerEntityRecord* records);

// ---- reading ------------------------------------------------------------------------------------
int DbGetMarkerName(int markerId, char* name);
// 13000213 for a missing marker.
int DbGetMarker(int markerId, DbMarkerRecord** out);
int DbGetMarkerCount(int* count);
int DbInitMarker();
DbMarkerRecord* DbNextMarker();
int DbGetAllMarkerIds();
// 13000117 at the end.
int DbGetNextMarkerId(int* markerId);
int DbInitMarkerEntities(int markerId);
DbMarkerEntityRecord* DbNextMarkerEntity();
// *records from the tracked allocator (application 7), freed by the caller.
int DbGetMarkerEntities(int markerId, char* name, int* count, DbMarkerEntityRecord** records);
int DbGetMarkerEntitiesOfEntity(int markerId, int entityType, int entityId, int* count, DbMarkerEntityRecord** records);
int DbGetMarkerVectors(int markerId, int* entityTypes, int* entityIds, float* normals, int* entitySubIds);
int DbCountMarkerVectors(int markerId, int* count);
// The marker's name (into *name when both are given) and its entities as
// side-by-side arrays sized by the caller (locations and normals three
// floats each; frame -1 for none); a null array is skipped. The engine's
// result kind of the marker's lookup, or 0.
int DbGetMarkerEntityArrays(int markerId, char** name, short* entityTypes, int* entityIds, short* entitySubIds,
                            float* locations, float* normals, char* vectorTypes, short* faTypes, char* anchorStyles,
                            int* cFrameIds);
// 0 when the database holds no marker entity; otherwise the number of marker
// entities whose entity key is (entityId, 0).
int DbCountMarkerEntitiesOfEntity(int entityId);
// New arrays from the tracked allocator; none gives count 0 and null.
int DbGetLbcsOfMarker(int markerId, int* count, int** lbcIds);
int DbGetMarkersOfLbc(int lbcId, int* count, int** markerIds);

// ---- deleting -------------------------------------------------------------------------------------
int DbDeleteMarkerTable(int markerId);
int DbDeleteMarker(int markerId);
int DbDeleteMarkerEntities(int markerId);
int DbDeleteMarkersForFA(int markerId, int faKind);
int DbDeleteMarkerEntitiesOfEntity(int markerId, int entityType, int entityId);
// Removes every marker entity on the entity, adding the marker ids to the list.
int DbDeleteEntityMarkerEntities(IntList* markerIds, int entityType, int entityId);
int DbDeleteMarkerEntitiesForEntities(int entityType, int count, const int* sortedIds, IntList* markerIds);
int DbDeleteLbcMarkerLinks(int lbcId);
int DbDeleteMarkerLbcLinks(int markerId);
int DbDeleteAllLbcMarkerLinks();
// The entity and its dependent kinds leave every marker; a marker left
// without entities is deleted.
int DbMarkersEntityDeleted(int entityType, int entityId);
int DbMarkersEntityRenumbered(int entityType, int oldId, int newId);
// Entities oldIds[i] of the kind (and its dependent kinds) become newIds[i],
// all pairs at once; 0 or the engine's result kind.
int DbMarkersEntitiesRenumbered(int entityType, int n, const int* oldIds, const int* newIds);
