// The meeting point of a straight line of a surface's parameter plane with
// one UvSegment (12 reals: u start, end, start and end tangents; v the same;
// the segment's box). Computed in double precision; every argument by
// reference.
#pragma once

// The line runs from (x0, y0) to (x1, y1). (xi, yi) receives the meeting
// point; status 0 found, 1 not found, or (general line) the cubic solver's
// negative status.
// Roots t of the segment and line parameters s are accepted within
// [-1e-5, 1.00001]. A general line takes the first root whose point lies on
// the line within that window (with several roots, the first whose line
// parameters in x and y agree to a ratio above 0.2); a nearly horizontal
// (vertical) line takes the segment's crossing of its y (x) value, a touching
// root included, and refuses a nearly vertical line that the cubic meets more
// than once. A line shorter than 1e-20 in both directions meets nothing.
void LINE_UV_SEGMENT_INTERSECT(const float* seg, const float* x0, const float* y0, const float* x1, const float* y1,
                               float* xi, float* yi, int* status);
