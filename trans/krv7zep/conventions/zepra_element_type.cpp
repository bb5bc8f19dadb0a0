// Element types, node numbers, loaded faces and node-to-element choice of
// the FEM file, worked out from the neutral model's elements.
#include <cassert>

#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/model_index.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/conventions/zepra_elements.h"

namespace {

// Entity k of the load's first region, null outside the region.
const LoadEntity* zetEntity(const GTraC::Lbc* lbc, int k) {
  if (!lbc || k < 0 || k >= lbc->numEntities(0)) return nullptr;
  return lbc->entityAt(0, k);
}

// A laminate is told by the material's composite type (its fourth type code), 1 for a material
// built from plies; its category (1 for every isotropic material) does not tell it.
bool zetIsLaminateMaterial(const GTraC::Material* m) { return m && m->materialType() == 1; }

// A missing property set counts as not laminated, which lets zetBaseType work without one.
bool zetIsLaminate(const PropertySet* set) { return zetIsLaminateMaterial(set ? set->material() : nullptr); }

// Type from shape and node count alone (the set only tells laminates apart).
int zetBaseType(int shape, int n, const PropertySet* set) {
  // Shapes 3 and 4 share one node-count switch, and so do 5, 7 and 8, because the count alone
  // separates their types. An answer of 0 means that no type fits.
  switch (shape) {
    case 1:
      return 11;
    case 2:
      return n == 2 ? 15 : n == 3 ? 23 : 0;
    case 3:
    case 4:
      switch (n) {
        case 3:
          return 25;
        case 4:
          return 24;
        case 6:
          return zetIsLaminate(set) ? 27 : 26;
        case 8:
          return zetIsLaminate(set) ? 29 : 28;
        default:
          return 0;
      }
    case 5:
    case 7:
    case 8:
      switch (n) {
        case 4:
          return 33;
        case 6:
          return 32;
        case 8:
          return 21;
        case 10:
          return 31;
        case 15:
          return 30;
        case 20:
          return 20;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

// Shells of 6 or 8 nodes: formulation 38 is layered, else the material decides.
int zetHigherShell(int type, const PropertySet* set, int layered, int plain, int laminate) {
  // The set must not be null here; zepraElementType has returned by then. Formulation 38 is tested
  // first, so it wins over a laminate material. For 8 nodes: formulation 38 gives 35, no material
  // gives 28, a laminate gives 29, and otherwise the type passed in stays.
  if (set->formulationOption() == 38) return layered;
  const GTraC::Material* m = set->material();
  if (!m) return plain;
  if (zetIsLaminateMaterial(m)) return laminate;
  return type;
}

// Entry k names the model node, counted from 1, whose number is written at place k: the second
// number of a 20-node solid is that of model node 9. These orders match the inward tables in
// zepra_elements.cpp, so the two sets must be changed together.
const int kZetOrder20[] = {1, 9, 2, 10, 3, 11, 4, 12, 13, 14, 15, 16, 5, 17, 6, 18, 7, 19, 8, 20};
const int kZetOrder3[] = {1, 3, 2};
const int kZetOrder4[] = {1, 2, 3, 4};
const int kZetOrder6[] = {1, 2, 3, 4, 5, 6};
const int kZetOrder8[] = {1, 5, 2, 6, 3, 7, 4, 8};
const int kZetOrder30[] = {1, 7, 2, 8, 3, 9, 10, 11, 12, 4, 13, 5, 14, 6, 15};
const int kZetOrder31[] = {1, 5, 2, 6, 3, 7, 8, 9, 10, 4};
const int kZetOrder33[] = {1, 3, 2, 4};

}  // namespace

// The element must not be null, as it is asked for its property set before the other overload can
// test it.
int zepraElementType(const GTraC::Element* element) { return zepraElementType(element, element->propertySet()); }

// Shape and node count give a base type, which the property set's options may then replace.
// Without a set, or with an option or node count not listed below, the base type stands.
int zepraElementType(const GTraC::Element* e, PropertySet* p) {
  if (!e) return 0;
  const int n = e->numNodes();
  int type = zetBaseType(e->shape(), n, p);
  if (!p) return type;
  switch (p->condensationOption()) {
    // These two options make the element a one-node type whatever its shape.
    case 18:
    case 53:
      type = 11;
      break;
    case 54:
      if (p->geometricOption() == 25)
        type = 18;
      else if (p->geometricOption() == 1)
        type = 19;
      break;
    // Replaces the base line types 15 and 23 by 10 and 22.
    case 37:
      if (n == 2)
        type = 10;
      else if (n == 3)
        type = 22;
      break;
    case 42:
      if (n == 2)
        type = 15;
      else if (n == 3)
        type = 23;
      break;
    // For 3 and 4 nodes the formulation decides: 1 gives the usual 25 or 24, 34 gives 59 or 60,
    // and another value keeps the base type.
    case 35:
      if (n == 3) {
        if (p->formulationOption() == 1)
          type = 25;
        else if (p->formulationOption() == 34)
          type = 59;
      } else if (n == 4) {
        if (p->formulationOption() == 1)
          type = 24;
        else if (p->formulationOption() == 34)
          type = 60;
      } else if (n == 6) {
        type = zetHigherShell(type, p, 34, 26, 27);
      } else if (n == 8) {
        type = zetHigherShell(type, p, 35, 28, 29);
      }
      break;
    // Solids of 4 or 10 nodes are not listed and keep their base types 33 and 31.
    case 30:
      if (n == 6)
        type = 32;
      else if (n == 15)
        type = 30;
      else if (n == 8)
        type = 21;
      else if (n == 20)
        type = 20;
      break;
    default:
      break;
  }
  return type;
}

void zepraNodeNumbers(const GTraC::Element* e, PropertySet* p, int numbers[]) {
  // The numbers written are the nodes' altID values, so these must be assigned beforehand. The
  // check covers the first node only, and vanishes in builds with NDEBUG.
  assert(e->node(0) && e->node(0)->altID() > 0 && "e->node(0)->altID()>0");
  const GTraC::Element::NodeView v = e->nodeView();
  zepraTypeNodeNumbers(zepraElementType(e, p), v.count, v.handles, numbers);
}

// For a type without an order here, such as 11, 21, 25 or 32, numbers is left untouched. For the
// others the array needs room for the type's full node count, up to 20.
void zepraTypeNodeNumbers(int type, int count, const std::uint32_t* handles, int numbers[]) {
  const int* order = nullptr;
  int size = 0;
  switch (type) {
    case 20:
      order = kZetOrder20;
      size = 20;
      break;
    case 22:
    case 23:
      order = kZetOrder3;
      size = 3;
      break;
    case 24:
    case 60:
      order = kZetOrder4;
      size = 4;
      break;
    case 26:
    case 27:
    case 34:
      order = kZetOrder6;
      size = 6;
      break;
    case 28:
    case 29:
    case 35:
      order = kZetOrder8;
      size = 8;
      break;
    case 30:
      order = kZetOrder30;
      size = 15;
      break;
    case 31:
      order = kZetOrder31;
      size = 10;
      break;
    case 33:
      order = kZetOrder33;
      size = 4;
      break;
    default:
      return;
  }
  // Writes a number for every place of the type; one whose node is missing, or lies beyond count,
  // gets 0. For type 33 the second number comes from handles[2].
  for (int k = 0; k < size; ++k) {
    const int i = order[k] - 1;
    const GTraC::Node* node = i >= 0 && i < count ? GTraC::modelindex::nodeAt(handles[i]) : nullptr;
    numbers[k] = node ? node->altID() : 0;
  }
}

int surfaceSideCode(const GTraC::Lbc* lbc, const LoadVariable& v, const GTraC::Element* e, int k) {
  if (!e) return 0;
  const int shape = e->shape();
  // Shells are decided by the load variable alone, so lbc may be null for them.
  if (shape == 3 || shape == 4) return v.id() == 1 ? 3 : v.id() == 2 ? 1 : 0;
  const LoadEntity* entity = zetEntity(lbc, k);
  const int f = entity ? entity->subId() : 0;
  if (f < 1) return 0;
  // Each table turns the model's face number into a power of ten, the form zepraFaceMap takes.
  // Node count matters for tetrahedra and bricks: face 3 of a brick is 1 with 8 nodes but 10 with
  // 20. The wedge table serves both wedge sizes.
  static const int tet4[] = {1, 100, 1000, 10};
  static const int tet10[] = {1, 10, 1000, 100};
  static const int wedge[] = {10, 1, 100, 1000, 10000};
  static const int hex8[] = {10000, 100, 1, 1000, 100000, 10};
  static const int hex20[] = {1000, 100, 10, 10000, 1, 100000};
  const int n = e->numNodes();
  if (shape == 5 && n == 4 && f <= 4) return tet4[f - 1];
  if (shape == 5 && n == 10 && f <= 4) return tet10[f - 1];
  if (shape == 7 && f <= 5) return wedge[f - 1];
  if (shape == 8 && n == 8 && f <= 6) return hex8[f - 1];
  if (shape == 8 && n == 20 && f <= 6) return hex20[f - 1];
  return 0;
}

int zepraSideCode(const GTraC::Lbc* lbc, const LoadVariable& v, const GTraC::Element* e, int k) {
  return surfaceSideCode(lbc, v, e, k);
}

// A shell's face is the element itself, so its whole node count is answered.
int faceNodeCount(const GTraC::Element* e, const GTraC::Lbc* lbc, int k) {
  if (!e) return 0;
  const int n = e->numNodes();
  switch (e->shape()) {
    case 3:
      return n == 3 ? 3 : n == 6 ? 6 : 0;
    case 4:
      return n == 4 ? 4 : n == 8 ? 8 : 0;
    case 5:
      return n == 4 ? 3 : n == 10 ? 6 : 0;
    // Only wedges depend on the loaded face: 1 and 2 are the triangles, the rest have four sides.
    // Without an entity the four-sided count is used.
    case 7: {
      const LoadEntity* entity = zetEntity(lbc, k);
      const bool endFace = entity && (entity->subId() == 1 || entity->subId() == 2);
      if (n == 6) return endFace ? 3 : 4;
      if (n == 15) return endFace ? 6 : 8;
      return 0;
    }
    case 8:
      return n == 8 ? 4 : n == 20 ? 8 : 0;
    default:
      return 0;
  }
}

GTraC::Element* simplestElementAtNode(int nodeId) {
  const GTraC::Node* node = nodeStore().find(nodeId);
  if (!node || node->numElements() == 0) return nullptr;
  GTraC::Element* best = node->element(0);
  for (int i = 1; i < node->numElements(); ++i) {
    GTraC::Element* e = node->element(i);
    // The strict comparison keeps the earliest element among equal shapes, and a null first entry
    // gives way to the first real element.
    if (e && (!best || e->shape() < best->shape())) best = e;
  }
  return best;
}

GTraC::Element* lowestShapeElement(int nodeId) { return simplestElementAtNode(nodeId); }
