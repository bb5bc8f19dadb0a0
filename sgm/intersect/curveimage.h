// The image of a curve that runs across a trimmed face (form 1002), from
// one member curve of its outer loop to another, as edge segments in the
// face's parameter plane: ends that stop short of the boundary are carried
// onto it along the curve's tangent, ends beyond it fall back on the
// curve's crossings with the members, and the curve's samples become runs
// of segments clipped to the face. Every argument by reference.
#pragma once

#include <cstdint>

// Room the outputs need: segments and runs.
constexpr int TS_CURVE_IMAGE_MAX_SEGMENTS = 1200;

// startMember, endMember: the members of loop 1 at which the curve starts
// and ends (changed where an end is carried or falls back). extend
// non-zero: a carried end adds its point as an extra first or last sample.
// nseg segments in nruns runs of runLengths segments, their overall box
// (u min, u max, v min, v max). status 0; 1 for a face that is not
// trimmed, an end off the face with no crossing to fall back on, or no
// segment; 2 for an image that needs more than TS_CURVE_IMAGE_MAX_SEGMENTS
// segments or runs (nothing is delivered); 3 for an image delivered with a
// segment that stays farther than the tolerance from the curve where its
// halvings or the room ran out (segments are carried onto the curve to a
// hundredth of the tolerance, the curve fitted corner to corner); a failed
// member lookup's status.
void TS_CURVE_TO_TRIM_SEGMENTS(int32_t* curve, int32_t* face, const float* tol, const int* extend, int* startMember,
                               int* endMember, int* nseg, float* segments, int* nruns, int* runLengths, float* box,
                               int* status);
// The same, the members found first from the curve's crossings with
// ribbons along the members of loop 1; with more than one member crossed,
// the curve's parameter range (words 18 and 19) is narrowed to its first
// and last crossings.
void TS_CURVE_TO_TRIM_SEGMENTS_FIND(int32_t* curve, int32_t* face, const float* tol, const int* extend,
                                    int* startMember, int* endMember, int* nseg, float* segments, int* nruns,
                                    int* runLengths, float* box, int* status);
