// Rigid-body acceleration (BRIGAC) and velocity (BRIGVE) of an inertial LBC.
#pragma once

class zepstream;

namespace GTraC {
class Lbc;
class LoadCase;
}  // namespace GTraC

// Writes BRIGAC, then BRIGVE; a card without data is replaced by a warning in the information
// log. Accelerations or velocities given by a field have no place to be evaluated at: they are
// not written, and a warning naming the LBC and its load case `lc` goes to the error file and
// the log as well. Answers 0.
int writeInertialLoads(zepstream& fem, GTraC::Lbc& lbc, int llc, float scale, const GTraC::LoadCase* lc = nullptr);
