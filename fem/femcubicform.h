// The conversions between the coefficient forms of cubics belong to the
// geometry numerics, which the tricubic solid builder shares with the
// element library.
#pragma once

#include "geom/math/cubicform.h"
