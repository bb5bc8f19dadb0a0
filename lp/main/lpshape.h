// Sub-entity shape codes of elements, geometry ids at topological positions,
// and ids written as compressed pick-list text.
#pragma once

// Element shape codes.
enum LpElemShape {
  LP_SHAPE_POINT = 1,
  LP_SHAPE_BAR = 2,
  LP_SHAPE_TRI = 3,
  LP_SHAPE_QUAD = 4,
  LP_SHAPE_TET = 5,
  LP_SHAPE_WEDGE = 7,
  LP_SHAPE_HEX = 8,
};

// Status when working memory of a position lookup cannot be had.
constexpr int LP_STS_POSITION_NO_MEMORY = 13000210;

// Shape of the element's face, edge or vertex at positions a, b, c (a of 0:
// the element's own shape). 0 with shape 0 for a missing element; -1 when
// the positions do not fit the element.
int GetSubElShapeCode(int elementId, int a, int b, int c, int* shape);

// Geometry at positions (counted from 1, values of 0 or less unused) of a
// parent (2 curve, 3 surface, 4 solid): 0, -1 when the request does not fit
// the parent, or the status of a failed query.
int getSurfaceIdFromFacePos(int parentType, int parentId, int count, const int* positions, int* surfaceId);
int getCurveIdFromEdgePos(int parentType, int parentId, int count, const int* positions, int* curveId);
int getPointIdFromVrtxPos(int parentType, int parentId, int count, const int* positions, int* pointId);

// Keyword and ids as compressed pick-list text, at most room characters into
// buffer (none when buffer is null); the length the whole text needs,
// terminating zero included.
int LpIdsToPicklistText(const char* keyword, int count, const int* ids, int room, char* buffer);
// Hands the id text builder and the keyword texts to the geometry services.
void LpRegisterGeometryTextHooks();
