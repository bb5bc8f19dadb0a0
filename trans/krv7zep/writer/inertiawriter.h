// Rigid-body acceleration (BRIGAC) and velocity (BRIGVE) of an inertial LBC.
#pragma once

class zepstream;

namespace GTraC {
class Lbc;
}

// Writes BRIGAC, then BRIGVE; a card without data is replaced by a warning in the information
// log. Accelerations or velocities given by a field cannot be written: the warning then goes to
// the error file and the answer is 1 (the load is left out); otherwise 0.
int writeInertialLoads(zepstream& fem, GTraC::Lbc& lbc, int llc, float scale);
