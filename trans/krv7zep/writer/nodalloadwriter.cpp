/*
 * Turns loads and supports at nodes into cards or collection entries. Displacements and fixity
 * codes go to addBNDISPL and addBNBCD, while forces and gravity go straight to the stream. Loads
 * are scaled by the LBC's own scale times the one passed in; fixity codes are not scaled.
 * Displacements and forces share nodalVector, which leaves its output untouched for a missing
 * variable, so each caller sets its default beforehand.
 */
#include "trans/krv7zep/writer/nodalloadwriter.h"

#include <cmath>

#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/load_case.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/cards/loadcollections.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "trans/krv7zep/writer/loadfields.h"
#include "utilities/strings/utltime.h"

namespace {

// Variable id of the LBC at the node times s: false without the variable.
// A field is taken at the node; a vector keeps its unset components.
bool nodalVector(const GTraC::Lbc& lbc, int variableId, GTraC::Node* node, float s, float out[3]) {
  LoadVariable v;
  if (!lbc.getVariable(variableId, v)) return false;
  if (v.type() == LoadVariable::FIELD_VAL) {
    float values[3] = {0.0f, 0.0f, 0.0f};
    GTraC::Node* const nodes[1] = {node};
    loadFieldAtNodes(v.field(), 1, nodes, 3, values);
    for (int c = 0; c < 3; ++c) out[c] = values[c] * s;
  } else {
    for (int c = 0; c < 3; ++c) out[c] = v.vector(c) * s;
  }
  return true;
}

void nodalLine(zepstream& fem, const char* lead, double a, double b, double c, double d) {
  fem << lead << a << b << c << d << '\n';
}

}  // namespace

void writeDisplacements(zepstream&, GTraC::Lbc& lbc, GTraC::LoadCase& loadCase, int llc, NodeTable&, ElementTable&,
                        float scale) {
  if (lbc.applicType() != 1) return;
  const float s = lbc.scale() * scale;
  const int priority = loadCase.priority(lbc.id());
  for (int k = 0; k < lbc.numEntities(0); ++k) {
    const LoadEntity* entity = lbc.entityAt(0, k);
    GTraC::Node* node = entity ? entity->node() : nullptr;
    if (!node || node->altID() == 0) continue;
    float values[6];
    // Starts all six as unset, so that a missing variable gives code 0 and not a prescribed zero.
    for (float& v : values) UtlSetNullReal(&v);
    nodalVector(lbc, 1, node, s, values);
    nodalVector(lbc, 2, node, s, values + 3);
    const int nd = node->numDofs();
    // Dofs the node does not have become unset again, whatever the variables gave for them.
    for (int i = nd; i < 6; ++i) UtlSetNullReal(&values[i]);
    float codes[6];
    bool allZero = true;
    for (int i = 0; i < 6; ++i) {
      // Values 0, 0.5 and unset give codes 1, 2 and 0. An unset value does not count as zero for
      // allZero, so a 3-dof node held at 0 still gets its BNDISPL entry.
      codes[i] = std::isnan(values[i]) ? 0.0f : values[i] == 0.0f ? 1.0f : 2.0f;
      allZero = allZero && values[i] == 0.0f;
    }
    if (!allZero) addBNDISPL(llc, node->altID(), nd, values, priority);
    addBNBCD(node->altID(), nd, codes);
  }
}

void writeNodalForces(zepstream& fem, GTraC::Lbc& lbc, int llc, NodeTable&, ElementTable&, float scale) {
  const float s = lbc.scale() * scale;
  float f[3] = {0.0f, 0.0f, 0.0f}, m[3] = {0.0f, 0.0f, 0.0f};
  for (int k = 0; k < lbc.numEntities(0); ++k) {
    const LoadEntity* entity = lbc.entityAt(0, k);
    GTraC::Node* node = entity ? entity->node() : nullptr;
    if (!node) continue;
    nodalVector(lbc, 1, node, s, f);
    nodalVector(lbc, 2, node, s, m);
    if (node->altID() < 1) continue;
    const int nd = node->numDofs();
    nodalLine(fem, "BNLOAD  ", llc, 1, 0, 0);
    // Works in place on values that nodalVector has just read again for this node, so no transform
    // builds on the one before.
    lbc.transformAtNode(node->id(), f);
    if (nd == 6) {
      lbc.transformAtNode(node->id(), m);
      nodalLine(fem, "        ", node->altID(), 6, f[0], f[1]);
      nodalLine(fem, "        ", f[2], m[0], m[1], m[2]);
    } else {
      // A node without six dofs gets its own dof count and zeros in place of the moments.
      nodalLine(fem, "        ", node->altID(), nd, f[0], f[1]);
      nodalLine(fem, "        ", f[2], 0, 0, 0);
    }
  }
}

void writeFixityCodes(zepstream&, GTraC::Lbc& lbc, int, NodeTable&, ElementTable&, float) {
  int codes[6] = {0, 0, 0, 0, 0, 0};
  for (int variable = 1; variable <= 2; ++variable) {
    LoadVariable v;
    if (!lbc.getVariable(variable, v)) continue;
    for (int i = 0; i < 3; ++i) {
      const float c = v.vector(i);
      // Codes of 5 and above leave the 0 in place, and so does a NaN, which fails the comparison.
      // Variable 2 fills places 3 to 5.
      if (c < 5.0f) codes[3 * (variable - 1) + i] = static_cast<int>(c);
    }
  }
  bool any = false;
  for (int c : codes) any = any || c != 0;
  // With no code other than 0, no node is touched.
  if (!any) return;
  for (int k = 0; k < lbc.numEntities(0); ++k) {
    const LoadEntity* entity = lbc.entityAt(0, k);
    GTraC::Node* node = entity ? entity->node() : nullptr;
    if (!node) continue;
    const int nd = node->numDofs();
    float fix[6];
    for (int i = 0; i < 6; ++i) fix[i] = i < nd ? static_cast<float>(codes[i]) : 0.0f;
    addBNBCD(node->altID(), nd, fix);
  }
}

namespace {

// Set after every BGRAV card written; never cleared.
bool& gravityWritten() {
  static bool written = false;
  return written;
}

}  // namespace

void writeGravity(zepstream& fem, GTraC::Lbc& lbc, int llc, NodeTable&, ElementTable&, float scale) {
  fem.setIntWidth(8);
  const float s = lbc.scale() * scale;
  float g[3] = {0.0f, 0.0f, 0.0f};
  int option = 0;
  LoadVariable v;
  if (lbc.getVariable(1, v)) {
    if (v.type() == LoadVariable::FIELD_VAL) {
      errorStream << "Field can't be applied on Gravity lbc " << std::endl;
    } else {
      for (int c = 0; c < 3; ++c) g[c] = v.vector(c) * s;
      // One vector serves the whole model, so it is transformed at the first node of the store;
      // with an empty store it stays as given.
      DbObjectStoreIterator<GTraC::Node> nodes(nodeStore());
      if (const GTraC::Node* first = nodes()) lbc.transformAtNode(first->id(), g);
    }
  }
  if (lbc.getVariable(2, v)) {
    if (v.type() == LoadVariable::FIELD_VAL)
      errorStream << "Field can't be applied on Gravity lbc " << std::endl;
    else if (v.integer() >= 0 && v.integer() < 2)
      option = v.integer();
  }
  // This only warns: the repeated card is still written to the file below.
  if (gravityWritten()) {
    errorStream << "WARNING: Multiple Gravity lbc specified in the FEM file." << std::endl;
    errorStream << "Following information has been written to file." << std::endl;
    errorStream << "BGRAV   " << static_cast<double>(llc) << " 0.00e00"
                << " 0.00e00 " << static_cast<double>(option) << '\n';
    errorStream << "        " << static_cast<double>(g[0]) << " " << static_cast<double>(g[1]) << " "
                << static_cast<double>(g[2]) << '\n';
  }
  nodalLine(fem, "BGRAV   ", llc, 0, 0, option);
  nodalLine(fem, "        ", g[0], g[1], g[2], 0);
  gravityWritten() = true;
}
