// A reader element's orientation and beam numbers, kept beside the element: values, defaults
// and copies.
#include <gtest/gtest.h>

#include <cmath>

#include "trans/gtrac/model/model_util.h"
#include "trans/krv7zep/cards/zepnode.h"
#include "tests/trans/krv7zep/isolated_store.h"

namespace {

// The reader makes one of each per node and element of the deck.
static_assert(sizeof(CZepNode) <= 24, "a reader node stays within 24 bytes");
static_assert(sizeof(CZepElem) <= sizeof(GTraC::Element), "a reader element is no larger than an element");

struct ZepElemValues {
  int kind;
  float x, y, z;
  const void* frame;
  int transformation, pin1, pin2, ecc1, ecc2, ecc3;
};

ZepElemValues zepelemValues(const CZepElem& e) {
  const Vector& v = e.orientationVector();
  return {e.orientationKind(),
          v.x(),
          v.y(),
          v.z(),
          e.orientationFrame(),
          e.transformationNumber(),
          e.pinCode(0),
          e.pinCode(1),
          e.eccentricityNumber(CZepElem::EccStart),
          e.eccentricityNumber(CZepElem::EccEnd),
          e.eccentricityNumber(CZepElem::EccMiddle)};
}

void zepelemExpect(const CZepElem& e, const ZepElemValues& w, const char* what) {
  const ZepElemValues g = zepelemValues(e);
  EXPECT_EQ(g.kind, w.kind) << what;
  EXPECT_EQ(g.x, w.x) << what;
  EXPECT_EQ(g.y, w.y) << what;
  EXPECT_EQ(g.z, w.z) << what;
  EXPECT_EQ(g.frame, w.frame) << what;
  EXPECT_EQ(g.transformation, w.transformation) << what;
  EXPECT_EQ(g.pin1, w.pin1) << what;
  EXPECT_EQ(g.pin2, w.pin2) << what;
  EXPECT_EQ(g.ecc1, w.ecc1) << what;
  EXPECT_EQ(g.ecc2, w.ecc2) << what;
  EXPECT_EQ(g.ecc3, w.ecc3) << what;
}

// Each setter keeps what the others set; setting zeros on an element without numbers, or
// setting numbers back to zero, reads as zero; out-of-range eccentricity positions read 0.
TEST(ZepElem, OrientationAndBeamNumbersKeepTheirValues) {
  CZepElem e(1, 2, 0, nullptr);
  zepelemExpect(e, {0, 0, 0, 0, nullptr, 0, 0, 0, 0, 0, 0}, "new");
  e.setPinCodes(0, 0);
  e.setEccentricityNumbers(0, 0, 0);
  e.setTransformationNumber(0);
  zepelemExpect(e, {0, 0, 0, 0, nullptr, 0, 0, 0, 0, 0, 0}, "zeros");

  e.setOrientationAngle(30.0f);
  e.setPinCodes(1, 2);
  e.setEccentricityNumbers(5, 6, 7);
  e.setTransformationNumber(9);
  zepelemExpect(e, {1, 30.0f, 0, 0, nullptr, 9, 1, 2, 5, 6, 7}, "set");
  EXPECT_EQ(e.orientationAngle(), 30.0f);
  EXPECT_EQ(e.fixEnd(2), 2);
  EXPECT_EQ(e.eccentricityNumber(3), 0);
  EXPECT_EQ(e.eccentricityNumber(-1), 0);

  // A frame keeps the angle's vector; a vector of its own replaces it.
  int frameStandIn = 0;
  auto* frame = reinterpret_cast<GTraC::CoordFrame*>(&frameStandIn);
  e.setOrientationFrame(frame);
  zepelemExpect(e, {9, 30.0f, 0, 0, frame, 9, 1, 2, 5, 6, 7}, "frame");
  e.setOrientationVector(Vector(0.0f, 1.0f, 0.5f));
  e.setPinCodes(0, 0);
  e.setTransformationNumber(0);
  zepelemExpect(e, {3, 0, 1.0f, 0.5f, frame, 0, 0, 0, 5, 6, 7}, "vector");
}

// Copies are deep: changing the original or the copy afterwards leaves the other as it was.
TEST(ZepElem, CopiesOwnTheirOrientationAndBeamNumbers) {
  CZepElem a(1, 2, 0, nullptr);
  a.setOrientationAngle(45.0f);
  a.setPinCodes(3, 4);
  a.setEccentricityNumbers(1, 2, 0);
  a.setGeometryNumber(8);
  CZepElem b(a);
  CZepElem c(2, 2, 0, nullptr);
  c = a;
  a.setOrientationAngle(10.0f);
  a.setPinCodes(0, 6);
  a.setEccentricityNumbers(0, 0, 0);
  for (const CZepElem* copy : {&b, &c}) {
    zepelemExpect(*copy, {1, 45.0f, 0, 0, nullptr, 0, 3, 4, 1, 2, 0}, "copy");
    EXPECT_EQ(copy->geometryNumber(), 8);
  }
  EXPECT_EQ(c.id(), 1);
  zepelemExpect(a, {1, 10.0f, 0, 0, nullptr, 0, 0, 6, 0, 0, 0}, "original");
  // A copy of an element without them has none; assigning it clears the target's.
  CZepElem plain(3, 2, 0, nullptr);
  c = plain;
  zepelemExpect(c, {0, 0, 0, 0, nullptr, 0, 0, 0, 0, 0, 0}, "cleared");
  const CZepElem& alias = c;
  c = alias;
  zepelemExpect(c, {0, 0, 0, 0, nullptr, 0, 0, 0, 0, 0, 0}, "self");
}

// Elements that took the same numbers share them: a change on one shows on no other, and an
// assignment through the model's element class leaves the reader's numbers as they were.
TEST(ZepElem, SharedNumbersChangeOnOneElementAlone) {
  CZepElem a(11, 2, 0, nullptr), b(12, 2, 0, nullptr);
  for (CZepElem* e : {&a, &b}) {
    e->setGeometryNumber(3);
    e->setMaterialNumber(4);
    e->setTransformationNumber(5);
  }
  b.setGeometryNumber(6);
  b.setPinCodes(1, 0);
  EXPECT_EQ(a.geometryNumber(), 3);
  EXPECT_EQ(a.pinCode(0), 0);
  EXPECT_EQ(b.geometryNumber(), 6);
  EXPECT_EQ(b.materialNumber(), 4);
  EXPECT_EQ(b.transformationNumber(), 5);
  EXPECT_EQ(b.pinCode(0), 1);

  GTraC::Element plain(13);
  plain.setElementType(24);
  static_cast<GTraC::Element&>(a) = plain;
  EXPECT_EQ(a.elementType(), 24);
  EXPECT_EQ(a.geometryNumber(), 3);
  EXPECT_EQ(a.materialNumber(), 4);
  EXPECT_EQ(a.transformationNumber(), 5);
}

// The reader node and element, and types derived from them, are told from the model's other
// nodes and elements, copies made as the base class among them.
struct ZepElemDerivedNode : CZepNode {
  ZepElemDerivedNode() : CZepNode(3, 0.0f, 0.0f, 0.0f) {}
};
struct ZepElemDerivedElem : CZepElem {
  explicit ZepElemDerivedElem(const int* ids) : CZepElem(3, 4, 4, ids) {}
};

TEST(ZepElem, ReaderNodesAndElementsAreToldFromOthers) {
  const int ids[4] = {1, 2, 3, 4};
  CZepNode zepNode(1, 0.0f, 0.0f, 0.0f);
  GTraC::Node plainNode(2);
  ZepElemDerivedNode derivedNode;
  CZepElem zepElem(1, 4, 4, ids);
  GTraC::Element plainElem(2, 4, 4, ids);
  ZepElemDerivedElem derivedElem(ids);
  GTraC::Node* nodes[] = {&zepNode, &plainNode, &derivedNode, nullptr};
  GTraC::Element* elems[] = {&zepElem, &plainElem, &derivedElem, nullptr};
  CZepNode* nodeWant[] = {&zepNode, nullptr, &derivedNode, nullptr};
  CZepElem* elemWant[] = {&zepElem, nullptr, &derivedElem, nullptr};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(zepNodeOf(nodes[i]), nodeWant[i]) << i;
    EXPECT_EQ(zepElemOf(elems[i]), elemWant[i]) << i;
  }
  // A copy as the base class is no reader object; a reader copy is, whatever its numbers.
  zepNode.setNumDofsRead(2.5f);
  zepElem.setGeometryNumber(7);
  const GTraC::Node plainNodeCopy(zepNode);
  const GTraC::Element plainElemCopy(zepElem);
  const CZepNode zepNodeCopy(zepNode);
  const CZepElem zepElemCopy(zepElem);
  EXPECT_EQ(zepNodeOf(&plainNodeCopy), nullptr);
  EXPECT_EQ(zepElemOf(&plainElemCopy), nullptr);
  EXPECT_EQ(zepNodeOf(&zepNodeCopy), &zepNodeCopy);
  EXPECT_EQ(zepElemOf(&zepElemCopy), &zepElemCopy);
  EXPECT_EQ(zepNodeCopy.numDofsRead(), 2.5f);
  EXPECT_EQ(zepElemCopy.geometryNumber(), 7);
  GTraC::Node assigned(9);
  assigned = zepNode;
  EXPECT_EQ(zepNodeOf(&assigned), nullptr);
  EXPECT_EQ(zepNodeOf(&zepNode), &zepNode);
  EXPECT_EQ(zepElemOf(&zepElem), &zepElem);
  EXPECT_EQ(zepNodeOf(&derivedNode), &derivedNode);
  EXPECT_EQ(zepElemOf(&derivedElem), &derivedElem);
  EXPECT_EQ(zepNodeOf(&plainNode), nullptr);
  EXPECT_EQ(zepElemOf(&plainElem), nullptr);
}

// Degree-of-freedom counts read from GNODE: small whole numbers are kept in the node's bits,
// any other value beside it; each reads back exactly through copies, assignments and the
// node's other packed fields.
TEST(ZepNode, DofCountsReadBack) {
  const float cases[] = {0.0f, 1.0f, 3.0f, 6.0f, 62.0f, 63.0f, 64.0f, 2.5f, -1.0f, -0.0f, 1.0e30f, 1.0e-40f};
  int id = 500;
  for (const float c : cases) {
    ++id;
    CZepNode n(id, 1.0f, 2.0f, 3.0f);
    n.setNumDofsRead(c);
    n.setBndofFrame(7);
    n.setExternalNumber(id + 1);
    const auto same = [](float a, float b) { return a == b && std::signbit(a) == std::signbit(b); };
    EXPECT_TRUE(same(n.numDofsRead(), c)) << c << " read " << n.numDofsRead();
    CZepNode copy(n);
    CZepNode assigned(id + 1000, 0.0f, 0.0f, 0.0f);
    assigned.setNumDofsRead(4.25f);
    assigned = n;
    n.setNumDofsRead(c == 6.0f ? 5.0f : 6.0f);
    EXPECT_TRUE(same(copy.numDofsRead(), c)) << c << " copy " << copy.numDofsRead();
    EXPECT_TRUE(same(assigned.numDofsRead(), c)) << c << " assigned " << assigned.numDofsRead();
    EXPECT_EQ(n.numDofsRead(), c == 6.0f ? 5.0f : 6.0f);
    EXPECT_EQ(copy.bndofFrame(), 7);
    EXPECT_EQ(copy.externalNumber(), id + 1);
    EXPECT_EQ(copy.x(), 1.0f);
  }
  // A NaN count reads back as NaN.
  CZepNode nan(600, 0.0f, 0.0f, 0.0f);
  nan.setNumDofsRead(std::nanf(""));
  EXPECT_TRUE(std::isnan(nan.numDofsRead()));
  nan.setNumDofsRead(3.0f);
  EXPECT_EQ(nan.numDofsRead(), 3.0f);
}

// The count stays with its node while elements give the node a handle, and a node made where a
// deleted one was reads none of the deleted one's count.
TEST(ZepNode, DofCountsBesideHandlesAndDeletion) {
  ztest::IsolatedStore<GTraC::Node> isolated(nodeStore());
  auto* n = new CZepNode(610, 0.0f, 0.0f, 0.0f);
  nodeStore().insert(n);
  n->setNumDofsRead(6.0f);
  const int ids[2] = {610, 611};
  GTraC::Element bar(610, 2, 2, ids);
  EXPECT_EQ(bar.node(0), n);
  EXPECT_EQ(n->numElements(), 1);
  EXPECT_EQ(n->numDofsRead(), 6.0f);
  n->setNumDofsRead(2.5f);
  EXPECT_EQ(n->numElements(), 1);
  EXPECT_EQ(n->element(0), &bar);
  n->setNumDofsRead(63.0f);
  n->setBndofFrame(3);
  n->setBndofFrame(0);
  EXPECT_EQ(n->numDofsRead(), 63.0f);
  EXPECT_EQ(bar.node(0), n);
  nodeStore().remove(n);
  delete n;
  EXPECT_EQ(bar.node(0), nullptr);
  EXPECT_NE(bar.node(1), nullptr);

  alignas(CZepNode) unsigned char room[sizeof(CZepNode)];
  auto* first = ::new (room) CZepNode(612, 0.0f, 0.0f, 0.0f);
  first->setNumDofsRead(7.5f);
  first->~CZepNode();
  auto* second = ::new (room) CZepNode(613, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(second->numDofsRead(), 0.0f);
  second->~CZepNode();
}

}  // namespace
