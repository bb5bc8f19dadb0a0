// Result positions: section positions (labelled points), their layers, and
// element positions (points in element coordinates), created in lists with
// reuse of equal rows, read back and listed.
#pragma once

#include "db/results/resload/dbsubcase.h"

constexpr int DB_STS_SECTION_POSITION_NOT_FOUND = 13000062;
constexpr int DB_STS_SECTION_POSITION_ATTRS_NOT_FOUND = 13000086;
constexpr int DB_STS_LAYER_POSITION_NOT_FOUND = 13000078;
constexpr int DB_STS_ELEMENT_POSITION_NOT_FOUND = 13000094;
constexpr int DB_STS_LAYERS_MORE_THAN_ROOM = 13000093;

struct LayerPosRec {
  int id;
  int sectionPositionId;
  int layerId;
};

struct SectionPosRec {
  int id;
  char label[80];
  int coordinateType;
  float coordinate1;
  float coordinate2;
};

struct ElemPosRec {
  int id;
  int coordinateType;
  char label[80];
  float coordinates[4];
};

// Labels in blank-padded 80-character fields; coordinates two per entry.
int DbFCreateSectPos(int n, const char* labels, const int* coordinateTypes, const float* coordinates, int* ids);
int DbFCreateLayers(int n, const int* sectionPositionIds, const int* layerIds, int* ids);
// Four coordinates per entry; positions within 0.00001 of a stored one of
// the same type reuse it.
int DbFCreateElemPositions(int n, int coordinateType, const float* coordinates, int* ids);
int DbGetSectionPosAttrs(SectionPosRec* rec);
int DbGetLayerPosAttrs(LayerPosRec* rec);
int DbGetElemPosition(ElemPosRec* rec);
int DbCountElemPos(int* count);
int DbBulkGetLayerPosIds(DbIdArray* ids);
// The distinct layer positions, ascending, at which the result case holds
// results of the result type.
int GetLayerIds(int resultCaseId, int resultTypeId, DbIdArray* ids);
int GetLayerIdsEntry(int resultCaseId, int resultTypeId, DbIdArray* ids);
// The number of coordinates an element position of the type uses.
int DbElemPosCoordCount(int coordinateType);
// The layer positions of the result type of a primary and secondary result
// in the result case; 13000071 when the pair has no result type.
int DbBulkGetLayerIdsForPriSec(int resultCaseId, int primaryId, int secondaryId, int unused, DbIdArray* ids);
