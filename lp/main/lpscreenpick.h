// Entities named by the pick-list text of a screen pick, counted and listed by
// the kinds the caller accepts: points, curves, surfaces and solids (pieces
// of geometry counted as their own kind or as their parent) and nodes and
// elements.
#pragma once

// Geometry classes are codes of keyword row 3 (1, 2 points; 3, 4 curves; 5, 6
// surfaces; 7, 8 solids; others ignored); FEM classes codes of row 4 (1
// nodes, 2 elements). Each count array position receives the count of the
// class at the same position of the request. The decoder's status when it
// fails or gives no node, else 0.
int screenPickedEntitiesCount(const char* text, int geometryClassCount, const int* geometryClasses, int pieceFlag,
                              int femClassCount, const int* femClasses, int* geometryCounts, int* femCounts);

// As the count, resolving each accepted item's database id (items that do not
// resolve are skipped) and writing its kind (1 point, 2 curve, 3 surface, 4
// solid, 123 node, 124 element) and id to the next positions of kinds and
// ids; the arrays must hold what the count gives. With the element-piece flag
// each accepted element also appends (element id, topology 1 to 3) to
// elementPieces and counts it. 0 at once when both class counts are 0; -1 when
// the decoder fails or gives no node; else 0.
int screenPickedEntitiesGet(const char* text, int geometryClassCount, const int* geometryClasses, int pieceFlag,
                            int femClassCount, const int* femClasses, int elementPieceFlag, int* elementPieceCount,
                            int* elementPieces, int* geometryCounts, int* femCounts, int* kinds, int* ids);
