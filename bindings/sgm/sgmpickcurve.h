// A curve created in the database through the points a pick list names,
// fitted in order, open or closed, and handed back as a pick list or as
// its label. Texts come with their lengths (each after its text, compared
// blank-padded); every other argument by reference.
#pragma once

#include <cstdint>

// Messages posted (severity 4, application 38000000).
constexpr int SGM_MSG_PICK_CURVE_FAILED = 38000472;
constexpr int SGM_MSG_PICK_CURVE_TOO_MANY = 38000475;
// Most entities the points list may name.
constexpr int SGM_PICK_CURVE_MAX_POINTS = 1000;

// labelList: the entity whose label the curve takes; blank, "#" or "0"
// leave the label to the database. pointsList: the points, counted under
// the class word "Point". k: the order (and the least number of points).
// q: 0 the points are the control points of a B-spline of order k,
// otherwise the curve interpolates them. r: the end condition of an open
// curve (the chord-length mode of its knots). s non-zero: a closed curve
// (the first point appended when the last lies farther than the geometry
// tolerance from it). word: entry A always, entry B when it is non-zero,
// holds the address of a script string value that receives the pick list
// of the new curve ("CURVE" and its label; a value of another kind is left
// as it is); entry B with a zero word receives the label.
// Result 0, also when the points list is blank or empty (the count's own
// message); -1 with message 38000472 when the label list cannot be read,
// there are fewer than k points, no work memory, the points cannot be
// read, the curve cannot be built or it cannot be written; -1 with message
// 38000475 beyond 1000 points. Unassociated geometry is deleted on every
// way out.
int PICK_STRING_TO_GEOMETRY_A(const char* labelList, int labelLength, const char* pointsList, int pointsLength,
                              const int* k, const int* q, const int* r, const int* s, intptr_t* word);
int PICK_STRING_TO_GEOMETRY_B(const char* labelList, int labelLength, const char* pointsList, int pointsLength,
                              const int* k, const int* q, const int* r, const int* s, intptr_t* word);

// String shims: the two terminated texts passed blank-padded with their
// lengths (1 for an empty text), the four values by address and the word as
// it came; the entry's result, or -1 (nothing created) when a text cannot
// be copied.
int PickStringToGeometryA(const char* labelList, const char* pointsList, int k, int q, int r, int s, intptr_t* word);
int PickStringToGeometryB(const char* labelList, const char* pointsList, int k, int q, int r, int s, intptr_t* word);

// Words of the work block for c picked entities: 10000 below 100, 30000
// below 300, 60000 below 500, else 100000.
int SgmPickCurveWorkWords(int c);
