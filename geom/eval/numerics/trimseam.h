// Trimming loops in the parameter square of a surface closed in u or v:
// the runs (member curves) of a loop put in order end to start, and loops
// that jump across the seam reworked into loops that stay inside the
// square, each piece between two jumps closed along the seam line. Records
// are 12-real segments (u cubic and v cubic in Hermite form, then the box
// u min, u max, v min, v max). Every argument by reference.
#pragma once

#include <vector>

// Appends the straight segment record (12 words, its box included) from (u0, v0) to (u1, v1).
void TrimSegmentAppendLine(std::vector<float>& s, float u0, float v0, float u1, float v1);

// Puts the nruns runs of a loop (runLengths records each, one after the
// other in segments) in order so that each run's end meets the next run's
// start within a quarter of the shortest run's chord length (at least
// 1e-6), the first run staying first. status 0; 1 when a run has no
// segment or no run starts at the end of the one before (tables left
// alone).
void TRIM_RUNS_ORDER(const int* nruns, int* runLengths, float* segments, int* status);

// One trimming loop: its records and the record count of each member.
struct TrimSeamLoop {
  std::vector<float> segs;
  std::vector<int> members;
};

// Reworks one loop of a surface closed in u (closedU) and/or v: where the
// loop jumps across the seam (a record starting more than 0.5 from the end
// of the one before in the closed parameter) it is cut into pieces from
// seam to seam, and each piece, which starts and ends on the same seam
// line, is closed by a straight member along that line into a loop of its
// own. A loop without a jump comes back as it was. The loops replace out.
// status 0; 1 for a piece end farther than 0.05 from the seam line, or a
// piece that goes round the surface (from one seam line to the other).
void TRIM_LOOP_SEAM_REWORK(const int* closedU, const int* closedV, const TrimSeamLoop* loop,
                           std::vector<TrimSeamLoop>* out, int* status);

// Reworks every loop of a trimmed surface's tables across the seam
// (TRIM_LOOP_SEAM_REWORK), which may raise the loop count. Tables in and
// out: nloops loops of loopSegCounts records and loopMemberCounts members,
// the member record counts at memberSegCounts[k + j * nloops] (loop k,
// member j, both from 0; the leading dimension is the loop count, in and
// out), the records one after the other in segments. room: the loops,
// members per loop and records the arrays hold. box (u min, u max, v min,
// v max) is widened by the records of the first loop. status 0; 1 when a
// loop cannot be reworked or the result does not fit (tables left alone).
void TRIM_LOOPS_SEAM_REPAIR(const int* nloops, int* nloopsOut, const int* roomLoops, const int* roomMembers,
                            const int* roomSegs, int* loopMemberCounts, int* memberSegCounts, int* loopSegCounts,
                            const int* closedU, const int* closedV, float* box, float* segments, int* status);
