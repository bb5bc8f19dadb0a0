// Coordinate values of the list processor: a real constant, or one
// coordinate of a point or node named by a direction word and an id.
#pragma once

// Reads text as a real constant or as a coordinate reference: a word of
// the direction keywords (at most 63 letters; XP, YP, ZP take x, y or z of
// the point with that label, XN, YN, ZN of the node with that id) followed
// by the id. *kind receives the word's code (0 for a constant). Null on
// success; on failure, the place in text where reading failed.
const char* LpReadCoordinate(const char* text, float* value, int* kind);
