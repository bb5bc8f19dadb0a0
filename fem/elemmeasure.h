// Measures of elements and of their faces and edges, from the coordinates
// of their corner nodes: the length of a one-dimensional element or of an
// edge, the area of a two-dimensional element or of a face, the volume of a
// solid element.
#pragma once

// An element whose corner nodes give no measure of its dimension (a solid
// of other than 4, 5, 6 or 8 corners, a face or edge with too few corners).
constexpr int FEM_MEASURE_STS_BAD_SHAPE = 2008504;

// The measure of element elementId (kind 124), of its face `sub` (kind 153)
// or of its edge `sub` (kind 154) into *measure. 0, the database status of
// a missing element, topology, face, edge or node, or
// FEM_MEASURE_STS_BAD_SHAPE (also for another kind).
int FemElemMeasure(int kind, int elementId, int sub, double* measure);
// The dimension that FemElemMeasure measures the entity in: 1 length,
// 2 area, 3 volume; 0 for another kind. 0 or the database status.
int FemElemMeasureDimension(int kind, int elementId, int* dimension);
