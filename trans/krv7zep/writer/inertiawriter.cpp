/*
 * Turns the variables of one inertial load into at most two cards, one for accelerations and one
 * for velocities. The values are gathered and scaled first, then each card is either written or
 * explained by a message. A card needs a nonzero value, no field among its variables and a load
 * that names no elements. Messages are split between the error file and the log, and none of these
 * cases changes the answer of 0.
 */
#include "trans/krv7zep/writer/inertiawriter.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/rw/rwcstring.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/load_case.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {

void inertiaCard(zepstream& fem, const char* keyword, int llc, const GTraC::Lbc& lbc, const float v[6]) {
  // The frame gives only the origin on the card's second line; the six values are written as they
  // come, without being turned into or out of the frame.
  Vector o = lbc.frame() ? lbc.frame()->origin() : Vector();
  fem.setIntWidth(8);
  fem << keyword << static_cast<double>(llc) << 0.0 << 0.0 << 0.0 << '\n';
  fem << zepstream::blanks << static_cast<double>(o.x()) << static_cast<double>(o.y()) << static_cast<double>(o.z())
      << 0.0 << '\n';
  fem << zepstream::blanks << static_cast<double>(v[0]) << static_cast<double>(v[1]) << static_cast<double>(v[2])
      << static_cast<double>(v[3]) << '\n';
  fem << zepstream::blanks << static_cast<double>(v[4]) << static_cast<double>(v[5]) << 0.0 << 0.0 << '\n';
}

// "element 7" or "elements 3, 5 and 9" of the elements in the load's first application region
// (at most twenty named, then their count); empty when the region holds none.
std::string inertiaElements(const GTraC::Lbc& lbc) {
  std::vector<int> ids;
  // Entities that are not elements are passed over, so a region holding only such entities counts
  // as empty and the load is written for the whole model.
  for (int k = 0; k < lbc.numEntities(0); ++k)
    if (const LoadEntity* e = lbc.entityAt(0, k); e && e->element()) ids.push_back(e->element()->id());
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  if (ids.empty()) return std::string();
  std::string text = ids.size() == 1 ? "element " : "elements ";
  const size_t named = std::min<size_t>(ids.size(), 20);
  for (size_t i = 0; i < named; ++i) {
    // "and" stands only before the very last id. With 21 ids the loop stops at the twentieth, so
    // all are joined by commas and the text ends in ", ... (21 elements)".
    if (i > 0) text += i + 1 == ids.size() ? " and " : ", ";
    text += std::to_string(ids[i]);
  }
  if (named < ids.size()) text += ", ... (" + std::to_string(ids.size()) + " elements)";
  return text;
}

}  // namespace

int writeInertialLoads(zepstream& fem, GTraC::Lbc& lbc, int llc, float scale, const GTraC::LoadCase* lc) {
  // The load's own scale and the caller's multiply; if either is 0 all values vanish and both
  // cards are left out.
  const float s = lbc.scale() * scale;
  float a[6] = {}, w[6] = {};
  int fields = 0;
  bool accelerations = false, velocities = false;
  // Variable 1 fills a[0] to a[2] and variable 3 fills a[3] to a[5], through the index 3 * k + i.
  const int accelerationIds[2] = {1, 3};
  for (int k = 0; k < 2; ++k) {
    LoadVariable v;
    if (!lbc.getVariable(accelerationIds[k], v)) continue;
    if (v.type() == LoadVariable::FIELD_VAL) {
      // One field is enough to hold back the whole card, even when the other variable has plain
      // values.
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
  // A load that lists its elements acts on those alone: the file's inertial cards act on the whole
  // model, so neither card is written for it.
  const std::string elements = inertiaElements(lbc);
  // A load whose accelerations come only from fields also lands here, as no value was stored: the
  // log then speaks of missing data, while the error file has the field warning from above.
  if (!accelerations) {
    infoStream << "WARNING inertial load has no acceleration data supplied."
               << " Accleration component of  LBC [" << name << "]" << inCase << " will not be written." << std::endl;
  } else if (fields != 0) {
    infoStream << "WARNING inertial load uses field for accelerations "
               << "- no location is supplied to evaluate it so "
               << "accleration component of LBC [" << name << "]" << inCase << " will not be written." << std::endl;
  } else if (elements.empty()) {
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
      // Variable 2 goes to the second half of w; the first half is never filled, so the BRIGVE
      // card carries zeros in its first three values.
      w[3 + i] = v2.vector(i) * s;
      if (w[3 + i] != 0.0f) velocities = true;
    }
  }
  // Velocities given by a field reach this branch as well, since w is still all zero, so the log
  // has its line besides the warning in the error file.
  if (!velocities) {
    infoStream << "WARNING inertial load has no velocity data "
               << "supplied. Velocity component of LBC [" << name << "]" << inCase << " will not be written."
               << std::endl;
  } else if (elements.empty()) {
    infoStream << "Writing BRIGVE entries for load case [" << name << "]" << std::endl;
    inertiaCard(fem, "BRIGVE  ", llc, lbc, w);
  }
  // Depends on the element list alone, so it is also written for a load whose values are all zero.
  if (!elements.empty())
    errorStream << "WARNING - The inertial load LBC [" << name << "]" << inCase << " acts on " << elements
                << " only, and the file's inertial cards act on the whole model: the load is not written." << std::endl;
  return 0;
}
