// The image of a curve that runs across a trimmed face (form 1002), from
// one member curve of its outer loop to another, as edge segments in the
// face's parameter plane: ends that stop short of the boundary are carried
// onto it along the curve's tangent, ends beyond it fall back on the
// curve's crossings with the members, and the curve's samples become runs
// of segments clipped to the face. Every argument by reference.
#pragma once

#include <cstdint>

// The least room an image is given: segments and runs.
constexpr int TS_CURVE_IMAGE_MAX_SEGMENTS = 1200;

// The room the outputs of both entries need for this curve, face and
// tolerance, in segments (12 reals each) and in runs: the least room, 16
// for each stretch of the curve between its joints (curve pieces, knots,
// vertices, members, crossings of the surface's joints by a curve on a
// surface) and 16 for each chord of sag tol along the curve on a turn of
// radius an eighth of the smaller of the face's and the curve's size; at
// most 4,194,304. The finding entry's narrowed curve needs no more.
int TsCurveImageRoom(int32_t* curve, const int32_t* face, const float* tol);

// segments needs room for 12 TsCurveImageRoom reals, runLengths for
// TsCurveImageRoom values. startMember, endMember: the members of loop 1 at which the curve starts
// and ends (changed where an end is carried or falls back). extend
// non-zero: a carried end adds its point as an extra first or last sample.
// nseg segments in nruns runs of runLengths segments, their overall box
// (u min, u max, v min, v max). status 0; 1 for a face that is not
// trimmed, an end off the face with no crossing to fall back on, or no
// segment; 2 for an image that needs more than TsCurveImageRoom segments
// or runs (nothing is delivered); 3 for an image delivered with a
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
