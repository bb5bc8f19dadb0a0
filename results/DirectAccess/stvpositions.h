// Layer positions (a named place through the thickness, or the middle of a
// ply) and element positions (a point inside an element by its natural
// coordinates) of the structural-solver client's current database, each
// with ids of its own, and the transport's blocks of them.
#pragma once

struct DraLayerPositionsData;
struct DraElementPositionsData;

struct DraStvLayerPosition {
  int layerId;  // ply id, 0 when not layered
  int code;     // 1..10
  int id;
};

struct DraStvElementPosition {
  int id;
  int coordType;
  float coords[4];
};

// One registration of the layer positions of element RES_DEF rows.
struct DraStvLayerRowsRequest {
  int nonLayered;
  int count;
  const int* rows;
  int* ids;
};

// ---- Layer positions ----
// 0 and the id of the (folded code, layer) record, added when new; 400001
// when no memory is left (id 0). No current database: 0, id untouched.
int DraStvAddLayerPosition(int code, int layerId, int* id);
// Registers each row's layer key (key 11: positions 1 and 2), then with the
// flag set the non-layered position 10 into ids[0].
int DraStvAddLayerPositionsForRows(const DraStvLayerRowsRequest& request);
// The middle position of every ply; *n the number registered.
int DraStvAddPlyLayerPositions(int count, const int* plies, int* n, int* ids);
// 0 when count <= 0 or at least one id was found; 1 when none was. Ids not
// found leave their entries as they were.
int DraStvLookupLayerPositions(int count, const int* ids, int* codes, int* layers);
int DraStvFillLayerPositions(int count, const int* ids, int* idsOut, int* layersOut, char* names);
// The name of the (folded) code blank-padded to 80 characters, unterminated.
void DraStvLayerPositionName(int code, int unused, char* name);
int DraStvLayerPositionCount();
void DraStvFreeLayerPositions();
void DraStvDumpLayerPositionTable();

// ---- Element positions ----
// -1, 0 or 1: coordinate types first, then each coordinate beyond 1e-5.
int DraStvCompareElementPositions(int typeA, const float* a, int typeB, const float* b);
// The status, also returned: 0 when added or found (*id set); 400001 when no
// memory is left. No current database: 0, id untouched.
int DraStvAddElementPosition(int coordType, const float* coords, int* id, int* status);
// The points of location kind `kind` (0 the positions of the row's element
// position key, 1 corners, 2 Gauss points) for positions 1..*count of the
// element type's shape, in ids[0 .. *count) for the points the coordinate
// table has (positions without a row leave no gap). 0, or the status of a failed addition
// (the element-position table then emptied).
int DraStvAddElementPositionsForRow(int elementType, int kind, float station, int* count, int row, int* ids);
// The corner points, then the Gauss points; *count both together.
int DraStvAddCornerAndGaussPositions(int elementType, int* count, int row, int* ids);
// One point per station value and row, each id once in `ids`.
int DraStvAddStationElementPositions(int elementType, int kind, int stationCount, const float* stations, int rowCount,
                                     const int* rows, int* count, int* ids);
int DraStvLookupElementPositions(int count, const int* ids, int* types, float* coords);
int DraStvElementPositionCount();
// The records in table order (by the comparison).
const DraStvElementPosition* DraStvElementPositionAt(int place);
void DraStvFreeElementPositions();
void DraStvDumpElementPositionTable();

// ---- Entry points of the transport ----
void DraStvGetLayerPositions(int database, DraLayerPositionsData* block, int* status);
void DraStvFreeLayerPositionsData(DraLayerPositionsData* block);
void DraStvDumpLayerPositionsData(int database, const DraLayerPositionsData* block);
void DraStvGetElementPositions(int database, DraElementPositionsData* block, int* status);
void DraStvFreeElementPositionsData(DraElementPositionsData* block);
void DraStvDumpElementPositionsData(int database, const DraElementPositionsData* block);
