// Rigid-body acceleration (BRIGAC) and velocity (BRIGVE) of an inertial LBC.
#pragma once

class zepstream;

namespace GTraC {
class Lbc;
}

// Writes BRIGAC, then BRIGVE; a card without constant data is replaced by a
// warning in the information log. Returns 0.
int writeInertialLoads(zepstream& fem, GTraC::Lbc& lbc, int llc, float scale);
