// Database walks of the pick-list decoder: per entity class a pair of
// operations over the entities that exist (used to expand a range written
// with "#"), the kind of a connector, and a walk over the connectors of an
// id range.
#pragma once

constexpr int LP_WALK_NODE_END = 13000020;
constexpr int LP_WALK_ELEMENT_END = 13000041;
constexpr int LP_WALK_COORD_END = 13000091;
constexpr int LP_WALK_MPC_END = 13000142;
constexpr int LP_CONNECTOR_RANGE_END = 13000213;

// A walk operation: the first positions the walk and puts the first id (or
// label) into the cell, the next puts the following one. 0, or the end or
// not-found status once the walk is exhausted.
using LpWalkOperation = int (*)(int* cell);

// The walk pair of a class of keyword row 3 (points, curves, surfaces and
// solids by label with their aliases, frames by id, vectors, planes) or row
// 4 (nodes, elements, MPCs and connectors by id); 0. Other classes leave the
// outputs as they are. The node and element walks share one cursor.
int LpDecoderWalkFunctions(int row, int code, LpWalkOperation* first, LpWalkOperation* next);

// The connector's kind: 1 fastener, 2 seam weld, 3 spot weld; 13000243 for a
// missing connector, 13000245 for one of another type.
int LpDecoderConnectorKind(int connectorId, int* kind);

// A walk over the connectors with ids from start to end. kind: 1, 2 or 3
// before the start, replaced by the stored type it stands for (0 for no
// filter).
struct LpConnectorRangeWalk {
  int start;
  int end;
  int kind;
  int status;
};
// Looks the range up in the connector table; a failed lookup sets the status
// 13000213. Returns the status.
int LpConnectorRangeStart(LpConnectorRangeWalk* walk);
// The next connector of the range (of the filtered type); 13000213 at the
// end, also set in the record.
int LpConnectorRangeNext(LpConnectorRangeWalk* walk, int* id);
// Releases the shared connector iterator.
void LpConnectorRangeRelease();
