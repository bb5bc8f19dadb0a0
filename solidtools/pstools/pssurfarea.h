// A quick estimate of a surface blob's area over its parameter square.
#pragma once

#include <cstdint>

// The mean of |Su| times the mean of |Sv| sin(angle of Su and Sv) over a grid
// of 3 to 9 points a direction (more along the longer derivative; 5 x 5 for
// the nearly square cases), from 0.1 to 0.9 in both parameters. -1 for a
// blob whose form is not a surface form (1001 to 1050); a point that cannot
// be evaluated adds nothing.
double SgmSurfaceAreaEstimate(const int32_t* blob);
double SgmSurfaceAreaEstimateShim(const int32_t* blob);
