// Element shapes of the model entity index as the data register's patterns
// name them.
#pragma once

#include "results/DataRegister/drpattern.h"

// Corner nodes of each shape code 0 to 8.
inline constexpr int kDrShapeCorners[9] = {0, 1, 2, 3, 4, 4, 0, 6, 8};

// The shape code of element position e of the model index; 0 without an
// index or for a position outside it.
int DrElemShape(int e);
// The pattern key of element position e: its shape and node count.
DrPtnKey DrElemKey(int e);
