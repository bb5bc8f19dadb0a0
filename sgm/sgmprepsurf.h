// Fills the table of services that the surface-parameter numerics of
// geom/eval/numerics take from the geometry services (surfsearchhooks.h):
// the prepared surface block, the nearest-point searches, the in/out test of
// a parameter pair, the closest trimming-boundary point and the sampling of
// curves. Called once at start-up.
#pragma once

void SgmRegisterSurfaceSearchHooks();
