// Break points of curves: the routines live with the builders, below the
// geometry services that integrate along curves.
#pragma once

#include "geom/build/curvebreaks.h"
