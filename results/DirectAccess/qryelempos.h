// The element-position coordinate table of the solver database reader: for
// an element shape, a location kind (0 the positions of an element-position
// key, 1 corner points, 2 Gauss points), a position number and a key, the
// kind of natural coordinates and the point.
#pragma once

struct QryElemPositionCoordRow {
  int shape;
  int locationKind;
  int position;
  int key;
  int coordType;
  float coords[4];
  int station;  // non-zero: the point is a station along the element
};

// Installs the rows the lookup searches (the caller keeps them alive; null
// or count 0 empties the table). The table holds no rows until one is
// installed.
void QrySetElemPositionCoordTable(const QryElemPositionCoordRow* rows, int count);
// 0 with the coordinate type and the four coordinates of the row of (shape,
// kind, position, key) — (station, 0, 0, 0) for a station row; 1 when the
// table has no such row (outs untouched).
int QryGetElemPositionCoords(int locationKind, float station, int position, int shape, int key, int* coordType,
                             float* coords);
