// Curves packed one after another turned head to tail: the direction word
// of each is set so that it starts where the previous one ends. Every
// argument by reference.
#pragma once

#include <cstdint>

// Sets the direction words (word 4) of the n curves packed in curves (each
// of its own length, word 1) so that each starts where the previous one
// ends, within the geometry tolerance; nothing else of a curve changes.
// status 0 (also for n below 2), 1 when the curves cannot be chained or
// memory is short, or the status of an evaluation that failed.
void CURVE_CHAIN_CONTINUITY_CHECK(const int* n, int32_t* curves, int* status);
