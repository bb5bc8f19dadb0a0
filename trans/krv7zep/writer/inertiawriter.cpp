#include "trans/krv7zep/writer/inertiawriter.h"

#include <ostream>
#include <string>

#include "platform/rw/rwcstring.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/lbc.h"
#include "trans/gtrac/model/load_case.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {

void inertiaCard(zepstream& fem, const char* keyword, int llc, const GTraC::Lbc& lbc, const float v[6]) {
  Vector o = lbc.frame() ? lbc.frame()->origin() : Vector();
  fem.setIntWidth(8);
  fem << keyword << static_cast<double>(llc) << 0.0 << 0.0 << 0.0 << '\n';
  fem << zepstream::blanks << static_cast<double>(o.x()) << static_cast<double>(o.y()) << static_cast<double>(o.z())
      << 0.0 << '\n';
  fem << zepstream::blanks << static_cast<double>(v[0]) << static_cast<double>(v[1]) << static_cast<double>(v[2])
      << static_cast<double>(v[3]) << '\n';
  fem << zepstream::blanks << static_cast<double>(v[4]) << static_cast<double>(v[5]) << 0.0 << 0.0 << '\n';
}

}  // namespace

int writeInertialLoads(zepstream& fem, GTraC::Lbc& lbc, int llc, float scale, const GTraC::LoadCase* lc) {
  const float s = lbc.scale() * scale;
  float a[6] = {}, w[6] = {};
  int fields = 0;
  bool accelerations = false, velocities = false;
  const int accelerationIds[2] = {1, 3};
  for (int k = 0; k < 2; ++k) {
    LoadVariable v;
    if (!lbc.getVariable(accelerationIds[k], v)) continue;
    if (v.type() == LoadVariable::FIELD_VAL) {
      ++fields;
      continue;
    }
    for (int i = 0; i < 3; ++i) {
      a[3 * k + i] = v.vector(i) * s;
      if (a[3 * k + i] != 0.0f) accelerations = true;
    }
  }
  const RWCString lbcName = lbc.name();
  const char* name = lbcName.data();
  const RWCString caseName = lc ? lc->name() : RWCString();
  const std::string inCase = lc ? std::string(" in load case [") + caseName.data() + "]" : std::string();
  // Accelerations or velocities given by a field have no place to be evaluated at: the values
  // are not written and the run goes on, the error file and the log naming the load.
  if (fields != 0) {
    errorStream << "WARNING inertial load uses field for accelerations "
                << "- no location is supplied to evaluate it so "
                << "accleration component of LBC [" << name << "]" << inCase << " will not be written." << std::endl;
  }
  if (!accelerations) {
    infoStream << "WARNING inertial load has no acceleration data supplied."
               << " Accleration component of  LBC [" << name << "]" << inCase << " will not be written." << std::endl;
  } else if (fields != 0) {
    infoStream << "WARNING inertial load uses field for accelerations "
               << "- no location is supplied to evaluate it so "
               << "accleration component of LBC [" << name << "]" << inCase << " will not be written." << std::endl;
  } else {
    infoStream << "Writing BRIGAC entries for load case [" << name << "]" << std::endl;
    inertiaCard(fem, "BRIGAC  ", llc, lbc, a);
  }
  LoadVariable v2;
  const bool velocityField = lbc.getVariable(2, v2) && v2.type() == LoadVariable::FIELD_VAL;
  if (velocityField) {
    errorStream << "WARNING inertial load uses field for velocities - no location is supplied to evaluate it so "
                << "velocity component of LBC [" << name << "]" << inCase << " will not be written." << std::endl;
  } else if (lbc.getVariable(2, v2)) {
    for (int i = 0; i < 3; ++i) {
      w[3 + i] = v2.vector(i) * s;
      if (w[3 + i] != 0.0f) velocities = true;
    }
  }
  if (!velocities) {
    infoStream << "WARNING inertial load has no velocity data "
               << "supplied. Velocity component of LBC [" << name << "]" << inCase << " will not be written."
               << std::endl;
  } else {
    infoStream << "Writing BRIGVE entries for load case [" << name << "]" << std::endl;
    inertiaCard(fem, "BRIGVE  ", llc, lbc, w);
  }
  return 0;
}
