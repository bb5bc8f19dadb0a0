// The glide surface (form 1027): a glide curve placed between the start
// points of two guide curves, carried along them by the two-rail sweep.
#pragma once

#include <cstdint>

// Sets the direction words (word 4) of n curves packed one after another
// so that each starts where the previous one ends, within the geometry
// tolerance. status 0, 1 when they cannot be chained, or a failed
// evaluation's status.
void SgmCurveChainOrient(int n, int32_t* curves, int* status);

// Words the glide surface of the three curves takes.
int SrfGlideBlobWords(const int32_t* glide, const int32_t* guide1, const int32_t* guide2);
// Builds the glide surface of the given type into out (SrfGlideBlobWords
// words): the second guide curve turned to continue the first, both turned
// round when their starts coincide, the glide curve turned to run towards
// the second guide's start and placed to start at the first guide's start
// with its chord along the line to the second's. The three curve blobs are
// changed accordingly (direction words, the glide curve's placement).
// status 0; 1 when the guides cannot be arranged (their starts coincide
// either way round) or the frames cannot be formed (the chord or the line
// between the starts along the first guide's tangent); the status of a
// failed evaluation or chain orientation.
void SrfGlideBld2(int32_t* glide, int32_t* guide1, int32_t* guide2, int type, int32_t* out, int* status);
