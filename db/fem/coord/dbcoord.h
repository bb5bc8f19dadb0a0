// Coordinate frames in the database: creation and reading by label, labels,
// the frame a frame is defined in, and the three reference nodes.
#pragma once

constexpr int DB_STS_COORD_NOT_FOUND = 13000056;
constexpr int DB_STS_COORD_INVALID_REF = 13000242;

// Creates a frame with id = label = *label (0: the next free label, written
// back). origin and axes (row i = axis i) go into a new transform.
// *nextLabel receives the next free label.
int DbFCreateCoordinateFrame(int* label, int type, const float origin[3], const float axes[9], int* nextLabel);
// Reads the frame with that label: id, type, origin and axes (row i = axis
// i); 13000056 when there is none.
int DbFGetCoordinateFrame(int label, int* id, int* type, float origin[3], float axes[9]);
// Largest label (unchanged when there is no frame) and largest + 1 (1 when
// there is no frame).
int DbGetMaxCoordFrameLabel(int* label);
int DbGetNextCoordFrameLabel(int* label);
// Frame in which frame id is defined (0 when none) with its 4 x 4 transform,
// row by row; m is unchanged when there is none.
int DbGetCoordRefCoordD(int id, int* refId, double m[16]);
// Three reference node ids of the frame (0 where none).
int DbGetCoordRefNodes(int id, int nodes[3]);
// All three above 0: records them; all three 0: clears them; 13000242 for
// a mixed triple.
int DbSetCoordRefNodes(int id, const int nodes[3]);
