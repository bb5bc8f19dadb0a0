/*
 * Writes surface pressures as BEUSLO cards and line loads on shell edges as BELLO2 cards, and
 * hands loads on beams and solid edges to their own writers. For pressure, each variable fills an
 * array of 20 slots, the array is scaled, and a face map then picks the slots in the order the
 * card wants. For element forces, the vector is scaled while it is read, and the element's
 * dimension and node count choose the writer. writeEdgeLineLoad therefore expects a vector that is
 * already scaled.
 */
#include "trans/krv7zep/writer/pressurewriter.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/model_util.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/conventions/zepra_elements.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "trans/krv7zep/writer/beamloadwriter.h"
#include "trans/krv7zep/writer/loadfields.h"
#include "trans/krv7zep/writer/nodewriter.h"

namespace {

// Size of each slot array and the bound that pressureFill and pressureAt check against, so arrays,
// fills and reads change together.
const int kPressureSlots = 20;

// A 16-column field; a value that is not a number is written as such.
std::string pressureField(float v) {
  // NaN is printed here with the same width of 16, so the columns after it stay in place and
  // formatReal is not given one.
  if (std::isnan(v)) {
    char text[32];
    std::snprintf(text, sizeof text, "%16.8e", static_cast<double>(v));
    return text;
  }
  return zepstream::formatReal(static_cast<double>(v));
}

// The pressure of one variable at the element's node slots; false when the entity holds no value
// of the variable (a face loaded on its other side only, or a value that is gone), which leaves
// the slots 0.
bool pressureFill(const GTraC::Lbc& lbc, const LoadVariable& v, int position, const LoadEntity& entity,
                  const GTraC::Element* element, int constantSlots, float slots[kPressureSlots]) {
  // With application type 2 the entity carries one value, which goes to all 20 slots so that
  // whichever slot the face map picks holds it. With type 3 the field is read at the element's
  // nodes, so slots may differ. Another type leaves the caller's zeros and still counts as held.
  if (v.type() == LoadVariable::FIELD_VAL) {
    if (lbc.applicType() == 2) {
      const float value = entity.value(position).x();
      if (isUnsetReal(value)) return false;
      for (int i = 0; i < kPressureSlots; ++i) slots[i] = value;
    } else if (lbc.applicType() == 3) {
      loadFieldAtElementNodes(v.field(), element, kPressureSlots, slots);
    }
    return true;
  }
  // A constant has no unset test and so counts as held on each entity; slots from constantSlots on
  // keep their 0.
  for (int i = 0; i < constantSlots && i < kPressureSlots; ++i) slots[i] = v.real();
  return true;
}

// map turns card position k into a slot. An entry outside 0 to 19, such as -1, gives pressure 0
// instead of a read outside the array.
float pressureAt(const float slots[kPressureSlots], const int* map, int k) {
  int slot = map[k];
  return slot >= 0 && slot < kPressureSlots ? slots[slot] : 0.0f;
}

// Lines of four 16-column fields: llc, then the element with n and the side, then four pressures,
// and a further line only for n above 4. For n = 3 the fourth pressure is 0 and map[3] is not
// read; for n = 6 the last line holds map[4], map[5] and two zeros; for n = 8 it holds four
// pressures.
void pressureCard(zepstream& fem, int llc, int element, int n, int side, const float slots[kPressureSlots],
                  const int* map) {
  std::string text = "BEUSLO  ";
  text += pressureField(static_cast<float>(llc)) + pressureField(1.0f) + pressureField(0.0f) + pressureField(0.0f);
  text += "\n        ";
  text += pressureField(static_cast<float>(element)) + pressureField(static_cast<float>(n)) + pressureField(0.0f) +
          pressureField(static_cast<float>(side));
  text += "\n        ";
  for (int k = 0; k < 3; ++k) text += pressureField(pressureAt(slots, map, k));
  text += pressureField(n == 3 ? 0.0f : pressureAt(slots, map, 3));
  if (n > 4) {
    text += "\n        ";
    text += pressureField(pressureAt(slots, map, 4)) + pressureField(pressureAt(slots, map, 5));
    text += pressureField(n == 8 ? pressureAt(slots, map, 6) : 0.0f) +
            pressureField(n == 8 ? pressureAt(slots, map, 7) : 0.0f);
  }
  fem << text << '\n';
}

}  // namespace

void writeSurfacePressureLoads(zepstream& fem, GTraC::Lbc& lbc, int llc, NodeTable&, ElementTable&, float scale) {
  LoadVariable v1, v2;
  int p1 = -1, p2 = -1;
  const bool has1 = lbc.findVariable(1, v1, p1);
  const bool has2 = lbc.findVariable(2, v2, p2);
  const float s = lbc.scale() * scale;
  fem.setIntWidth(8);
  int step = 1;
  for (int j = 0; j < lbc.numEntities(0); j += step) {
    const LoadEntity* entity = lbc.entityAt(0, j);
    const GTraC::Element* element = entity ? entity->element() : nullptr;
    if (!element) continue;
    const int n = faceNodeCount(element, &lbc, j);
    // With application type 3 a face takes up n consecutive entities, so the walk jumps by n:
    // faces with n = 4 start at j = 0, 4, 8. Otherwise each entity is a step of its own.
    step = lbc.applicType() == 3 ? n : 1;
    // A face of unknown size still moves the walk on.
    if (step < 1) step = 1;
    // Zeroed again for each face, so that a variable that fills nothing does not repeat the
    // pressures of the face before.
    float a1[kPressureSlots] = {}, a2[kPressureSlots] = {};
    int side1 = 0, side2 = 0;
    bool held1 = false, held2 = false;
    if (has1) {
      held1 = pressureFill(lbc, v1, p1, *entity, element, kPressureSlots, a1);
      side1 = zepraSideCode(&lbc, v1, element, j);
      if (side1 == 3)
        for (int i = 0; i < 8; ++i) a1[i] = -a1[i];
    }
    if (has2) {
      held2 = pressureFill(lbc, v2, p2, *entity, element, n, a2);
      side2 = zepraSideCode(&lbc, v2, element, j);
    }
    for (int i = 0; i < kPressureSlots; ++i) {
      a1[i] *= s;
      a2[i] *= s;
    }
    const int type = zepraElementType(element);
    if (type == 0) return;
    const int* map = zepraFaceMap(type, side1);
    // One card per face and variable, the side that the face's entity does not load with pressure
    // 0; an entity that holds a value of neither variable has lost its load and gives no card.
    if (!held1 && !held2) continue;
    if (has1) pressureCard(fem, llc, element->altID(), n, side1, a1, map);
    if (has2) pressureCard(fem, llc, element->altID(), n, side2, a2, map);
  }
}

int writeEdgeLineLoad(zepstream& fem, int llc, GTraC::Lbc& lbc, GTraC::Element* element, int elementNumber,
                      int lineNumber, int loadType, const float vector[3]) {
  if (!element) return 0;
  const int nn = element->numNodes();
  // Elements of 8 or 6 nodes have a midside node and give 3 nodes per edge; those of 4 or 3 nodes
  // give 2.
  const int edgeNodes = (nn == 8 || nn == 6) ? 3 : (nn == 4 || nn == 3) ? 2 : 0;
  // Elements without edge nodes have no card.
  if (edgeNodes == 0) return 0;
  const int* map = zepraEdgeMap(zepraElementType(element), lineNumber);
  float v[3][3] = {};
  for (int i = 0; i < edgeNodes; ++i) {
    for (int c = 0; c < 3; ++c) v[i][c] = vector[c];
    // Each node has its own copy of the vector because the transformation depends on the node, so
    // the nodes of one edge may end with different components.
    const GTraC::Node* node = element->node(map[i]);
    if (node) lbc.transformAtNode(node->id(), v[i]);
  }
  fem.setIntWidth(8);
  fem << "BELLO2  " << static_cast<double>(llc) << static_cast<double>(loadType) << 0.0 << 0.0 << '\n';
  // The second field counts components, three per edge node: 6 for two nodes, 9 for three. The
  // components then run on across the lines after one leading 0, so a third node's first component
  // closes the fourth line and its other two need a fifth.
  fem << zepstream::blanks << static_cast<double>(elementNumber) << static_cast<double>(3 * edgeNodes) << 0.0
      << static_cast<double>(lineNumber) << '\n';
  fem << zepstream::blanks << 0.0 << static_cast<double>(v[0][0]) << static_cast<double>(v[0][1])
      << static_cast<double>(v[0][2]) << '\n';
  fem << zepstream::blanks << static_cast<double>(v[1][0]) << static_cast<double>(v[1][1])
      << static_cast<double>(v[1][2]) << static_cast<double>(edgeNodes == 3 ? v[2][0] : 0.0f) << '\n';
  if (edgeNodes == 3)
    fem << zepstream::blanks << static_cast<double>(v[2][1]) << static_cast<double>(v[2][2]) << 0.0 << 0.0 << '\n';
  return 0;
}

namespace {

bool forceIsZero(const float v[3]) { return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f; }

}  // namespace

void writeElementForceLoads(zepstream& fem, GTraC::Lbc& lbc, int llc, float scale) {
  const float s = lbc.scale() * scale;
  for (int j = 0; j < lbc.numEntities(0); ++j) {
    const LoadEntity* entity = lbc.entityAt(0, j);
    GTraC::Element* element = entity ? entity->element() : nullptr;
    if (!element) continue;
    // The element's dimension: its property set's, or its shape's for an element without one.
    const PropertySet* set = element->propertySet();
    const int shape = element->shape();
    const int dimension = set                        ? set->dimensionality()
                          : shape == 2               ? 1
                          : shape == 3 || shape == 4 ? 2
                          : shape >= 5               ? 3
                                                     : 0;
    float force[3] = {0.0f, 0.0f, 0.0f}, moment[3] = {0.0f, 0.0f, 0.0f};
    // The vector is read with the scale s before it is tested, so a load that scales to zero gives
    // no card either.
    const bool hasForce = loadEntityVector(lbc, 1, *entity, s, force) && !forceIsZero(force);
    const bool hasMoment = loadEntityVector(lbc, 2, *entity, s, moment) && !forceIsZero(moment);
    const int n = element->numNodes();
    // Beams come before the subId test below because the load runs along the whole element and
    // needs no edge. A one-dimensional element with another node count passes on and ends without
    // a card.
    if (dimension == 1 && (n == 2 || n == 3)) {
      if (n == 2)
        errorStream << "Lbc Element Force [2 node Line] cannot be applied on "
                    << "2 - noded beam, writing BELOAD1 card" << std::endl;
      if (hasForce) writeBeamLineLoad(fem, lbc, llc, *element, 1, force);
      if (hasMoment) writeBeamLineLoad(fem, lbc, llc, *element, 3, moment);
      continue;
    }
    // Shell and solid loads need a subId other than 0. Solids then take the force alone; their
    // moment is read but not written.
    if (entity->subId() == 0) continue;
    if (dimension == 3) {
      if (hasForce) writeSolidEdgeLoad(fem, lbc, llc, *element, j, force);
      continue;
    }
    if (dimension != 2 || nodesPerEdge(element) == 0) continue;
    // The line number is looked up by entity index j, since several entities may load different
    // edges of one element.
    const int line = zepInt(zepraLineNumber(lbc, j));
    if (hasForce) writeEdgeLineLoad(fem, llc, lbc, element, element->altID(), line, 1, force);
    if (hasMoment) writeEdgeLineLoad(fem, llc, lbc, element, element->altID(), line, 3, moment);
  }
}
