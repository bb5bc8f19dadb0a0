/*
 * Turns the beam and face loads of one LBC into cards of four fields a line. The entity loops read
 * the load variables per entity, scale the vectors by the LBC's factor times the caller's, and
 * hand them to the small card builders at the top, which take the vector into global components
 * node by node. In the two beam load loops the values and flags live outside the loop and carry
 * over from one element to the next, so entity order matters. The pin flags are different: they
 * are read once and give a single card for the whole LBC.
 */
#include "trans/krv7zep/writer/beamloadwriter.h"

#include <cmath>
#include <iostream>
#include <vector>

#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/conventions/zepra_elements.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "trans/krv7zep/writer/loadfields.h"
#include "trans/krv7zep/writer/nodewriter.h"
#include "trans/krv7zep/writer/pressurewriter.h"

namespace {

// The fields are doubles, so ids and counts passed as integers are converted and reach the stream
// as reals.
void beamLine(zepstream& fem, const char* lead, double a, double b, double c, double d) {
  fem << lead << a << b << c << d << '\n';
}

// v in global components at the element's node i (a fresh copy).
void beamGlobalAt(const GTraC::Lbc& lbc, const GTraC::Element& element, int i, const float v[3], float out[3]) {
  // The copy is needed because transformAtNode changes its argument in place, while callers use
  // the same v again for the next node. Without a node at position i the vector goes out unturned.
  for (int c = 0; c < 3; ++c) out[c] = v[c];
  if (const GTraC::Node* node = element.node(i)) lbc.transformAtNode(node->id(), out);
}

// The three load lines of a BELLO2 card on a 3-node beam.
void beamThreeNodeLines(zepstream& fem, const GTraC::Lbc& lbc, const GTraC::Element& element, const float v[3]) {
  float a[3], b[3], c[3];
  beamGlobalAt(lbc, element, 0, v, a);
  beamGlobalAt(lbc, element, 1, v, b);
  beamGlobalAt(lbc, element, 2, v, c);
  // The twelve slots hold a leading 0, the nine components of the three nodes in order, and two
  // zeros of padding, so node 2 starts the second line and node 3 straddles the second and third.
  beamLine(fem, "        ", 0, a[0], a[1], a[2]);
  beamLine(fem, "        ", b[0], b[1], b[2], c[0]);
  beamLine(fem, "        ", c[1], c[2], 0, 0);
}

// Load type 1 is used here for forces and 3 for moments. The 9 on the second line is the number of
// components that follow, three for three nodes.
void beamBello2(zepstream& fem, const GTraC::Lbc& lbc, int llc, const GTraC::Element& element, int loadType,
                const float v[3]) {
  beamLine(fem, "BELLO2  ", llc, loadType, 0, 0);
  beamLine(fem, "        ", element.altID(), 9, 0, 0);
  beamThreeNodeLines(fem, lbc, element, v);
}

// BELOAD1 with the first vector in global components at node 1 and the
// second at node 2 (at node 1 as well when bothAtFirst).
void beamBeload1(zepstream& fem, const GTraC::Lbc& lbc, int llc, const GTraC::Element& element, int loadType,
                 float fourth, float l1, float l2, const float first[3], const float second[3],
                 bool bothAtFirst = false) {
  // The two ends are turned separately, since the transformation is asked for by node id and may
  // differ along the beam. With bothAtFirst the second vector is turned at node 1 too, so a
  // uniform load stays the same at both ends.
  float a[3], b[3];
  beamGlobalAt(lbc, element, 0, first, a);
  beamGlobalAt(lbc, element, bothAtFirst ? 0 : 1, second, b);
  beamLine(fem, "BELOAD1 ", llc, loadType, 0, fourth);
  beamLine(fem, "        ", element.altID(), l1, l2, 6);
  beamLine(fem, "        ", 0, a[0], a[1], a[2]);
  beamLine(fem, "        ", b[0], b[1], b[2], 0);
}

// Variable id of the entity as a real (the first component), times s.
bool beamScalar(const GTraC::Lbc& lbc, int id, const LoadEntity& entity, float& out) {
  float v[3] = {0.0f, 0.0f, 0.0f};
  // The factor is 1, so distances and percentages do not grow with the load scale. On failure out
  // keeps its former value, which the callers use as the default.
  if (!loadEntityVector(lbc, id, entity, 1.0f, v)) return false;
  out = v[0];
  return true;
}

}  // namespace

void writeSurfaceTractions(zepstream& fem, GTraC::Lbc& lbc, int llc, NodeTable&, ElementTable&, float scale) {
  fem.setIntWidth(8);
  const float s = lbc.scale() * scale;
  float t[3] = {0.0f, 0.0f, 0.0f};
  LoadVariable v1;
  (void)lbc.getVariable(1, v1);
  for (int k = 0; k < lbc.numEntities(0); ++k) {
    const LoadEntity* entity = lbc.entityAt(0, k);
    GTraC::Element* element = entity ? entity->element() : nullptr;
    // The property set is needed further down to find the element type for the face map, so an
    // element without one is skipped.
    if (!element || !element->propertySet()) continue;
    loadEntityVector(lbc, 1, *entity, s, t);
    const int shape = element->shape();
    const int nf = faceNodeCount(element, &lbc, k);
    // These shapes get the vector at the nodes of the face; shapes 3 and 4 are the shells and have
    // the fixed side code 2.
    if (shape == 3 || shape == 4 || shape == 5 || shape == 7 || shape == 8) {
      beamLine(fem, "BEUSLO  ", llc, 2, 0, 0);
      // A solid face's side code follows its face number, whether or not the LBC has its vector.
      const int side = (shape == 3 || shape == 4) ? 2 : surfaceSideCode(&lbc, v1, element, k);
      beamLine(fem, "        ", element->altID(), 3 * nf, 0, side);
      // The map gives the element positions of the face's nodes in card order, so j counts along
      // the face while positions[j] picks the node whose transformation applies.
      const int* positions = zepraFaceMap(zepraElementType(element, element->propertySet()), side);
      std::vector<float> run;
      for (int j = 0; j < nf; ++j) {
        float g[3];
        beamGlobalAt(lbc, *element, positions[j], t, g);
        run.insert(run.end(), g, g + 3);
      }
      while (run.size() % 4 != 0) run.push_back(0.0f);
      // Stepping by four is in bounds only because the run was padded to a multiple of four. A
      // face of 3 nodes gives 9 components, padded to 12, hence three lines; one of 8 nodes gives
      // 24 and needs no padding.
      for (size_t i = 0; i < run.size(); i += 4) beamLine(fem, "        ", run[i], run[i + 1], run[i + 2], run[i + 3]);
    } else {
      const int side = surfaceSideCode(&lbc, v1, element, k);
      beamLine(fem, "BELLO2  ", llc, 1, 0, 0);
      beamLine(fem, "        ", element->altID(), 3 * nf, 0, 0);
      beamLine(fem, "        ", side, t[0], t[1], t[2]);
    }
  }
}

// Only the sign of variable 1 reaches the card, never its size, and the scale is not used. On a
// shell with side code 3, a value of 2.5 keeps side 3 and writes -1, while -2.5 changes the side
// to 1 and writes 1.
void writeHydrostaticPressures(zepstream& fem, GTraC::Lbc& lbc, int llc, NodeTable&, ElementTable&, float) {
  fem.setIntWidth(8);
  LoadVariable v1;
  if (!lbc.getVariable(1, v1)) return;
  for (int k = 0; k < lbc.numEntities(0); ++k) {
    const LoadEntity* entity = lbc.entityAt(0, k);
    const GTraC::Element* element = entity ? entity->element() : nullptr;
    if (!element) continue;
    int side = surfaceSideCode(&lbc, v1, element, k);
    if (side == 3 && !(v1.real() > 0.0f)) side = 1;
    const bool shell = element->shape() == 3 || element->shape() == 4;
    beamLine(fem, "BEUSLO  ", llc, 3, 0, 0);
    beamLine(fem, "        ", element->altID(), 1, 0, side);
    beamLine(fem, "        ", side == 3 && shell ? -1 : 1, 0, 0, 0);
  }
}

void writeConcentratedBeamLoads(zepstream& fem, GTraC::Lbc& lbc, int llc, NodeTable&, ElementTable&, float scale) {
  fem.setIntWidth(8);
  const float s = lbc.scale() * scale;
  float f[3] = {0.0f, 0.0f, 0.0f}, m[3] = {0.0f, 0.0f, 0.0f};
  // These defaults stand until an entity supplies variables 3 and 4: distance 0 and a band of 1
  // percent.
  float a = 0.0f, b = 1.0f;
  bool hasForce = false, hasMoment = false;
  for (int k = 0; k < lbc.numEntities(0); ++k) {
    const LoadEntity* entity = lbc.entityAt(0, k);
    GTraC::Element* element = entity ? entity->element() : nullptr;
    if (!element) continue;
    // The call stands before the || so that the vector is read for this element even when the flag
    // is already set. Once set, the flag stays set for the elements that follow.
    hasForce = loadEntityVector(lbc, 1, *entity, s, f) || hasForce;
    hasMoment = loadEntityVector(lbc, 2, *entity, s, m) || hasMoment;
    beamScalar(lbc, 3, *entity, a);
    beamScalar(lbc, 4, *entity, b);
    const int n = element->numNodes();
    if (n == 2) {
      const GTraC::Node* p = element->node(0);
      const GTraC::Node* q = element->node(1);
      if (!p || !q) continue;
      const double dx = q->x() - p->x(), dy = q->y() - p->y(), dz = q->z() - p->z();
      const float length = static_cast<float>(std::sqrt(std::fabs(dx * dx + dy * dy + dz * dz)));
      // The band is centred on the distance a, and l1 and l2 are the free lengths at the two ends.
      // With length 200, a = 50 and b = 10 the band w is 20, l1 is 40 and l2 is 140, so the load
      // covers 40 to 60.
      const float w = b * length / 100.0f;
      const float l1 = a - w / 2.0f, l2 = (length - a) - w / 2.0f;
      if (hasForce) {
        // The force is spread by dividing by w, so a zero band, from b = 0 or coinciding nodes,
        // must be stopped here.
        if (w == 0.0f) {
          errorStream << "Warning : Lbc Element Force [concentrated] has no band width on element " << element->altID()
                      << " - no card written." << std::endl;
        } else {
          // Force per length, so that the band carries the total again: 100 over a band of 20
          // gives 5.
          const float intensity[3] = {f[0] / w, f[1] / w, f[2] / w};
          beamBeload1(fem, lbc, llc, *element, 2, 0.0f, l1, l2, intensity, intensity);
        }
      }
      if (hasMoment)
        errorStream << "Warning : Moments can not be applied on 2 noded beam"
                    << "for Element Force[Concentrated] Lbc" << std::endl;
    } else if (n == 3 && a == 0.0f && b == 0.0f) {
      errorStream << "Warning : Lbc Element Force [concentrated] cannot be applied"
                  << " on 3 noded beam element, writing BELLO2 card " << std::endl;
      if (hasForce) {
        std::cout << "BELLO2  " << llc << " 1 0 0 " << '\n' << "        " << element->altID() << " 9 0 0" << std::endl;
        beamBello2(fem, lbc, llc, *element, 1, f);
      }
      if (hasMoment) beamBello2(fem, lbc, llc, *element, 3, m);
    } else if (n == 3) {
      errorStream << "Warning : Lbc Element Force [concentrated] cannot be applied"
                  << " on 3 noded beam element." << std::endl;
    }
  }
}

void writeDistributedBeamLoads(zepstream& fem, GTraC::Lbc& lbc, int llc, NodeTable&, ElementTable&, float scale) {
  fem.setIntWidth(8);
  const float s = lbc.scale() * scale;
  float f1[3] = {0.0f, 0.0f, 0.0f}, f2[3] = {0.0f, 0.0f, 0.0f}, m[3] = {0.0f, 0.0f, 0.0f};
  float l1 = 0.0f, l2 = 0.0f, c = 0.0f;
  bool hasForce = false, hasMoment = false;
  int step = 1;
  for (int k = 0; k < lbc.numEntities(0); k += step) {
    // Reset on each pass, so that an entity without an element moves the loop on by one and not by
    // the last element's node count.
    step = 1;
    const LoadEntity* entity = lbc.entityAt(0, k);
    GTraC::Element* element = entity ? entity->element() : nullptr;
    if (!element) continue;
    const int n = element->numNodes();
    // The two application types number their variables differently: the moment is variable 2 here
    // and 3 below, and the lengths and c start at 3 here and at 5 below.
    if (lbc.applicType() == 2) {
      hasForce = loadEntityVector(lbc, 1, *entity, s, f1) || hasForce;
      hasMoment = loadEntityVector(lbc, 2, *entity, s, m) || hasMoment;
      beamScalar(lbc, 3, *entity, l1);
      beamScalar(lbc, 4, *entity, l2);
      beamScalar(lbc, 5, *entity, c);
      if (n == 2) {
        if (hasForce) beamBeload1(fem, lbc, llc, *element, 1, c, l1, l2, f1, f1, true);
        if (hasMoment)
          errorStream << "Warning : Moments can not be applied on 2 noded beam"
                      << "for Element Force[Distributed] Lbc" << std::endl;
      }
    } else if (lbc.applicType() == 3) {
      // Element variable loads have one entity per node, so the loop jumps over the whole element.
      // On 2-node beams k runs 0, 2, 4.
      step = n > 0 ? n : 1;
      hasForce = loadEntityVector(lbc, 1, *entity, s, f1) || hasForce;
      // The value at end 2 is the next entity of the element.
      const LoadEntity* end2 = k + 1 < lbc.numEntities(0) ? lbc.entityAt(0, k + 1) : nullptr;
      // The next entity may already belong to another element or not exist; then variable 2 is
      // read from this element's own entity.
      if (end2 && end2->element() == element)
        loadEntityVector(lbc, 2, *end2, s, f2);
      else
        loadEntityVector(lbc, 2, *entity, s, f2);
      hasMoment = loadEntityVector(lbc, 3, *entity, s, m) || hasMoment;
      beamScalar(lbc, 5, *entity, l1);
      beamScalar(lbc, 6, *entity, l2);
      beamScalar(lbc, 7, *entity, c);
      if (n == 2) {
        if (hasForce) beamBeload1(fem, lbc, llc, *element, 1, c, l1, l2, f1, f2);
        if (hasMoment)
          errorStream << "Warning : Moments can not be applied on 2 noded beam"
                      << "for Element Force[Distributed] Lbc" << std::endl;
      }
    }
    if (n == 3) {
      // Free lengths of 0 mean that the load covers the whole beam, the only case passed on to
      // BELLO2, which has no slots for lengths.
      if (l1 == 0.0f && l2 == 0.0f) {
        errorStream << "Lbc Element Force [Distributed] cannot be applied on "
                    << "3 - noded beam, writing BELLO2 card" << std::endl;
        if (hasForce) beamBello2(fem, lbc, llc, *element, 1, f1);
        if (hasMoment) beamBello2(fem, lbc, llc, *element, 3, m);
      } else {
        errorStream << "Warning : Lbc Element Force [Distributed] cannot be applied"
                    << " on 3 noded beam element." << std::endl;
      }
    }
  }
}

void writeBeamPinFlags(zepstream& fem, GTraC::Lbc& lbc, int, NodeTable&, ElementTable&, float) {
  fem.setIntWidth(8);
  // The flags start at 1, and variables 3 and 4 replace the first and last three as whole groups.
  float flags[6] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  LoadVariable v;
  if (lbc.getVariable(3, v))
    for (int i = 0; i < 3; ++i) flags[i] = v.vector(i);
  if (lbc.getVariable(4, v))
    for (int i = 0; i < 3; ++i) flags[3 + i] = v.vector(i);
  const float r = lbc.getVariable(5, v) ? v.real() : 0.0f;
  // Exactly -1 is passed through, 0 or a missing variable gives 0, and other values select the
  // LBC's frame id, or 0 without a frame.
  const int trans = r == -1.0f ? -1 : r == 0.0f ? 0 : lbc.frame() ? lbc.frame()->id() : 0;
  int number = 0;
  for (int k = 0; k < lbc.numEntities(0); ++k) {
    const LoadEntity* entity = lbc.entityAt(0, k);
    const GTraC::Element* element = entity ? entity->element() : nullptr;
    if (!element) continue;
    number = 2 * lbc.id();
    if (element->numNodes() != 2) errorStream << "Warning : Pin-dof is defined for 3-noded beam" << std::endl;
  }
  // The number is set only when an element was found, so an LBC without elements writes no card.
  // LBC 7 writes number 14.
  if (number == 0) return;
  beamLine(fem, "BELFIX  ", number, 1, trans, 0);
  beamLine(fem, "        ", flags[0], flags[1], flags[2], flags[3]);
  beamLine(fem, "        ", flags[4], flags[5], 0, 0);
}

// The zero free lengths make the line load cover the whole 2-node beam. Elements with other than 2
// or 3 nodes write nothing.
void writeBeamLineLoad(zepstream& fem, GTraC::Lbc& lbc, int llc, GTraC::Element& element, int loadType,
                       const float vector[3]) {
  fem.setIntWidth(8);
  if (element.numNodes() == 2) {
    if (loadType == 1)
      beamBeload1(fem, lbc, llc, element, 1, 0.0f, 0.0f, 0.0f, vector, vector);
    else
      errorStream << "Warning : Moments can not be applied on 2 noded beam"
                  << "for Element Force[2 node Line] Lbc" << std::endl;
  } else if (element.numNodes() == 3) {
    beamBello2(fem, lbc, llc, element, loadType, vector);
  }
}

void writeSolidEdgeLoad(zepstream& fem, GTraC::Lbc& lbc, int llc, GTraC::Element& element, int k,
                        const float force[3]) {
  fem.setIntWidth(8);
  const LoadEntity* entity = lbc.entityAt(0, k);
  const int m = nodesPerEdge(&element);
  LoadVariable v1;
  const int side = lbc.getVariable(1, v1) ? surfaceSideCode(&lbc, v1, &element, k) : 0;
  beamLine(fem, "BELLO2  ", llc, 1, 0, 0);
  beamLine(fem, "        ", element.altID(), 3 * m, 0, entity ? entity->subId() : 0);
  beamLine(fem, "        ", side, force[0], force[1], force[2]);
  std::vector<float> run;
  // Starts at 1 because the side code line above already holds the first three of the 3 * m
  // components. With m = 3 the six left are padded to eight and fill two lines.
  for (int i = 1; i < m; ++i) {
    float g[3];
    beamGlobalAt(lbc, element, i, force, g);
    run.insert(run.end(), g, g + 3);
  }
  while (run.size() % 4 != 0) run.push_back(0.0f);
  for (size_t i = 0; i < run.size(); i += 4) beamLine(fem, "        ", run[i], run[i + 1], run[i + 2], run[i + 3]);
}

// The entity loop and the scaling are left to writeElementForceLoads; the tables are not needed.
void writeLineLoads(zepstream& fem, GTraC::Lbc& lbc, int llc, NodeTable&, ElementTable&, float scale) {
  writeElementForceLoads(fem, lbc, llc, scale);
}
