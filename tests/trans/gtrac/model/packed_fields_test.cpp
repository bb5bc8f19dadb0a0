// Fields that nodes and elements keep packed or shared: a node's degree-of-freedom code and
// BNDOF frame, an element's shape, type codes and property set. Each reads back what was set,
// through copies, assignments and deletions, and an object's change never shows on another.
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/model_index.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

// The global stores are process-wide; every test uses its own id range (9600 up).

namespace {

struct PackedDofCase {
  int code;
  int count;
  int digits;  // dofDigits' answer
  bool rotations;
};

// Codes with rising digits 1-6 are packed; the others (zero, falling or repeated digits, digits
// above 6, more than six digits, negative) are kept aside; each reads back exactly.
TEST(PackedNodeFields, EveryDofCodeReadsBack) {
  const PackedDofCase cases[] = {
      {123, 3, 3, false},    {123456, 6, 6, true}, {15, 2, 2, true},          {4, 1, 1, true},
      {0, 0, 1, false},      {321, 3, 3, false},   {1123, 4, 4, true},        {17, 2, 2, true},
      {1234567, 5, 7, true}, {-5, 1, 2, true},     {2147483647, 5, 10, true}, {120, 2, 3, false},
  };
  int id = 9600;
  for (const PackedDofCase& c : cases) {
    GTraC::Node n(++id);
    ASSERT_EQ(n.numDofs(), 6);  // computed: no elements
    n.reduceDofs(c.count, c.code);
    EXPECT_EQ(n.dofCode(), c.code) << c.code;
    EXPECT_EQ(n.numDofs(), c.count) << c.code;
    int digits[6];
    EXPECT_EQ(n.dofDigits(digits), c.digits) << c.code;
    EXPECT_EQ(n.hasRotationalDofs(), c.rotations) << c.code;
    // A copy reads the same; the code is the copy's own afterwards.
    GTraC::Node copy(n);
    n.reduceDofs(c.count - 1, 135);
    EXPECT_EQ(copy.dofCode(), c.code) << c.code;
    // Reduced below 0 the count is computed again, from no elements.
    EXPECT_EQ(n.dofCode(), c.count > 0 ? 135 : 123456) << c.code;
  }
}

// Codes kept aside follow their node through assignment and deletion: a node made where a
// deleted one was reads no code or frame of the deleted one's.
TEST(PackedNodeFields, AsideValuesFollowTheirNode) {
  auto* a = new GTraC::Node(9650);
  a->numDofs();
  a->reduceDofs(3, 321);
  a->setBndofFrame(7);
  GTraC::Node b(9651);
  b.numDofs();
  b.reduceDofs(4, 1246);
  b.setBndofFrame(2);
  GTraC::Node c(9652);
  c = *a;
  EXPECT_EQ(c.dofCode(), 321);
  EXPECT_EQ(c.bndofFrame(), 7);
  c = b;
  EXPECT_EQ(c.dofCode(), 1246);
  EXPECT_EQ(c.bndofFrame(), 2);
  const GTraC::Node& self = c;
  c = self;
  EXPECT_EQ(c.dofCode(), 1246);
  EXPECT_EQ(c.bndofFrame(), 2);

  GTraC::Node d(*a);
  delete a;
  EXPECT_EQ(d.dofCode(), 321);
  EXPECT_EQ(d.bndofFrame(), 7);
  alignas(GTraC::Node) unsigned char room[sizeof(GTraC::Node)];
  auto* first = ::new (room) GTraC::Node(9653);
  first->numDofs();
  first->reduceDofs(3, 531);
  first->setBndofFrame(9);
  first->~Node();
  auto* second = ::new (room) GTraC::Node(9653);
  EXPECT_EQ(second->bndofFrame(), 0);
  EXPECT_EQ(second->dofCode(), 123456);
  second->reduceDofs(2, 12);
  EXPECT_EQ(second->dofCode(), 12);
  second->reduceDofs(1, 2);
  EXPECT_EQ(second->dofCode(), 2);
  second->~Node();

  // Setting the frame back to 0 removes it; setting it again keeps the latest.
  b.setBndofFrame(0);
  EXPECT_EQ(b.bndofFrame(), 0);
  b.setBndofFrame(4);
  b.setBndofFrame(5);
  EXPECT_EQ(b.bndofFrame(), 5);
  EXPECT_EQ(c.bndofFrame(), 2);
}

struct PackedElemValues {
  int shape, type, eltyad;
  const PropertySet* set;
};

PackedElemValues packedElemValues(const GTraC::Element& e) {
  return {e.shape(), e.elementType(), e.eltyad(), e.propertySet()};
}

void packedExpect(const GTraC::Element& e, const PackedElemValues& w, const char* what) {
  const PackedElemValues g = packedElemValues(e);
  EXPECT_EQ(g.shape, w.shape) << what << " " << e.id();
  EXPECT_EQ(g.type, w.type) << what << " " << e.id();
  EXPECT_EQ(g.eltyad, w.eltyad) << what << " " << e.id();
  EXPECT_EQ(g.set, w.set) << what << " " << e.id();
}

// Elements that share every value share them by index: changing one field of one element, in
// any order and back and forth, changes nothing on the others.
TEST(PackedElementFields, ElementsSharingValuesChangeAlone) {
  PropertySet p1(9701, 2, 20, 1, 35, 1, 1, 6), p2(9702, 2, 20, 1, 35, 1, 1, 6);
  std::unique_ptr<GTraC::Element> e[4];
  for (int i = 0; i < 4; ++i) {
    e[i] = std::make_unique<GTraC::Element>(9701 + i);
    e[i]->setElementType(24);
    e[i]->setPropertySet(&p1);
  }
  packedExpect(*e[0], {0, 24, 0, &p1}, "shared");
  e[1]->setPropertySet(&p2);
  e[2]->setEltyad(1);
  e[3]->setElementType(-3);
  packedExpect(*e[0], {0, 24, 0, &p1}, "untouched");
  packedExpect(*e[1], {0, 24, 0, &p2}, "set");
  packedExpect(*e[2], {0, 24, 1, &p1}, "eltyad");
  packedExpect(*e[3], {0, -3, 0, &p1}, "type");
  // The same steps again take the same values; undoing one gives the first values back.
  e[0]->setPropertySet(&p2);
  packedExpect(*e[0], {0, 24, 0, &p2}, "again");
  e[0]->setPropertySet(&p1);
  e[2]->setEltyad(0);
  packedExpect(*e[0], {0, 24, 0, &p1}, "undone");
  packedExpect(*e[2], {0, 24, 0, &p1}, "undone");
  e[1]->setPropertySet(nullptr);
  packedExpect(*e[1], {0, 24, 0, nullptr}, "none");
}

// The shape given to the constructor, with copies and assignment taking every value.
TEST(PackedElementFields, CopiesAndAssignmentTakeEveryValue) {
  PropertySet p(9711, 2, 20, 1, 35, 1, 1, 6);
  const int nodes[4] = {9711, 9712, 9713, 9714};
  GTraC::Element a(9711, 4, 4, nodes);
  a.setElementType(24);
  a.setEltyad(2);
  a.setPropertySet(&p);
  a.setExternalNumber(77);
  GTraC::Element b(a);
  GTraC::Element c(9712);
  c = a;
  a.setElementType(28);
  for (const GTraC::Element* x : {&b, &c}) {
    packedExpect(*x, {4, 24, 2, &p}, "copy");
    EXPECT_EQ(x->externalNumber(), 77);
    EXPECT_EQ(x->numNodes(), 4);
  }
  packedExpect(a, {4, 28, 2, &p}, "original");
  GTraC::Element plain(9713);
  c = plain;
  packedExpect(c, {0, 0, 0, nullptr}, "cleared");
}

struct PackedNumbersCase {
  int alt;
  int external;
};

// The alternative and external numbers of nodes and elements: equal to the id, 0 or any other
// value (kept aside), each reads back through copies, assignments and id changes.
TEST(PackedNumbers, AltAndExternalNumbersReadBack) {
  const PackedNumbersCase cases[] = {
      {0, 0}, {-1, -1}, {17, 0}, {0, 17}, {-3, 2147483647}, {-2147483647 - 1, 5}, {1, 1},
  };
  int id = 9800;
  for (const PackedNumbersCase& c : cases) {
    ++id;
    // The case's numbers, and the same with the alternative or the external number the id.
    for (int variant = 0; variant < 3; ++variant) {
      const int alt = variant == 1 ? id : c.alt;
      const int ext = variant == 2 ? id : c.external;
      GTraC::Node n(id);
      const int nodeIds[2] = {id, id + 1};
      GTraC::Element e(id, 2, 2, nodeIds);
      n.setAltID(alt);
      n.setExternalNumber(ext);
      e.setAltID(alt);
      e.setExternalNumber(ext);
      const auto expect = [&](const auto& o, int a, int x, int wantId, const char* what) {
        EXPECT_EQ(o.id(), wantId) << what << " case " << id << "/" << variant;
        EXPECT_EQ(o.altID(), a) << what << " case " << id << "/" << variant;
        EXPECT_EQ(o.externalNumber(), x) << what << " case " << id << "/" << variant;
      };
      expect(n, alt, ext, id, "node");
      expect(e, alt, ext, id, "element");
      // Copies, and assignments over objects that hold other values aside.
      GTraC::Node nc(n);
      GTraC::Element ec(e);
      GTraC::Node na(id + 50);
      na.setAltID(99);
      na.setExternalNumber(98);
      na = n;
      GTraC::Element ea(id + 50);
      ea.setAltID(99);
      ea.setExternalNumber(98);
      ea = e;
      n.setAltID(12345);
      e.setExternalNumber(12345);
      for (const GTraC::Node* o : {&nc, &na}) expect(*o, alt, ext, id, "node copy");
      for (const GTraC::Element* o : {&ec, &ea}) expect(*o, alt, ext, id, "element copy");
      // A new id, and then the id that one of the numbers has, leave the numbers as they were.
      nc.setId(id + 100);
      expect(nc, alt, ext, id + 100, "node renumbered");
      if (alt > 0) {
        nc.setId(alt);
        expect(nc, alt, ext, alt, "node given its alternative number");
      }
      if (ext > 0) {
        ec.setId(ext);
        expect(ec, alt, ext, ext, "element given its external number");
      }
    }
  }
}

// An object made where a deleted one was reads none of the deleted one's numbers.
TEST(PackedNumbers, DeletedObjectsLeaveNoNumbers) {
  alignas(GTraC::Node) unsigned char room[sizeof(GTraC::Node)];
  auto* first = ::new (room) GTraC::Node(9890);
  first->setAltID(4);
  first->setExternalNumber(5);
  first->~Node();
  auto* second = ::new (room) GTraC::Node(9891);
  EXPECT_EQ(second->altID(), 0);
  EXPECT_EQ(second->externalNumber(), 0);
  second->setAltID(9891);
  second->~Node();
  auto* third = ::new (room) GTraC::Node(9892);
  EXPECT_EQ(third->altID(), 0);
  EXPECT_EQ(third->externalNumber(), 0);
  third->~Node();
}

// Numbers other than the id on every one of many nodes and elements made by new (in the model's
// blocks): each reads its own, through id changes and copies; new objects in their blocks read 0.
TEST(PackedNumbers, ManyObjectsHoldOtherNumbers) {
  constexpr int kCount = 40000;
  std::vector<GTraC::Node*> nodes;
  std::vector<GTraC::Element*> elements;
  for (int i = 1; i <= kCount; ++i) {
    auto* n = new GTraC::Node(i);
    n->setAltID(3 * i + 1);
    n->setExternalNumber(-i);
    nodes.push_back(n);
    auto* e = new GTraC::Element(i);
    e->setAltID(i % 2 ? i : 5 * i);
    e->setExternalNumber(kCount + i);
    elements.push_back(e);
  }
  for (int i = 1; i <= kCount; ++i) {
    GTraC::Node* n = nodes[static_cast<std::size_t>(i - 1)];
    GTraC::Element* e = elements[static_cast<std::size_t>(i - 1)];
    if (i % 3 == 0) {
      n->setId(i + 1);
      e->setId(kCount + i);
    }
    ASSERT_EQ(n->altID(), 3 * i + 1) << i;
    ASSERT_EQ(n->externalNumber(), -i) << i;
    ASSERT_EQ(e->altID(), i % 2 ? i : 5 * i) << i;
    ASSERT_EQ(e->externalNumber(), kCount + i) << i;
  }
  const GTraC::Node copy(*nodes[100]);
  EXPECT_EQ(copy.altID(), 304);
  EXPECT_EQ(copy.externalNumber(), -101);
  for (GTraC::Node* n : nodes) delete n;
  for (GTraC::Element* e : elements) delete e;
  EXPECT_EQ(copy.altID(), 304);
  for (int i = 0; i < 100; ++i) {
    auto fresh = std::make_unique<GTraC::Node>(i + 1);
    ASSERT_EQ(fresh->altID(), 0) << i;
    ASSERT_EQ(fresh->externalNumber(), 0) << i;
    // Numbers set again once every other has gone read back.
    fresh->setAltID(7 * i + 2);
    ASSERT_EQ(fresh->altID(), 7 * i + 2) << i;
  }
}

// Numbers given along the blocks, then numbers far off that line among them (the extremes of an
// int, and a jump by more than 16 bits): every one reads back, before and after the far ones came,
// and after the others were changed or dropped.
TEST(PackedNumbers, NumbersFarOffTheLineOfTheirBlocks) {
  constexpr int kCount = 5000;  // several pages of numbers
  std::vector<std::unique_ptr<GTraC::Node>> nodes;
  std::vector<int> want(static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    nodes.push_back(std::make_unique<GTraC::Node>(700000 + i));
    // Along the blocks, with swaps and steps as a numbering by elements gives.
    want[static_cast<std::size_t>(i)] = 1 + i + (i % 2 ? -1 : 1) + (i / 7) % 40;
    nodes.back()->setAltID(want[static_cast<std::size_t>(i)]);
  }
  auto check = [&](const char* when) {
    for (int i = 0; i < kCount; ++i)
      ASSERT_EQ(nodes[static_cast<std::size_t>(i)]->altID(), want[static_cast<std::size_t>(i)]) << when << " " << i;
  };
  check("along");
  const int far[] = {-2147483647 - 1, 2147483647, 40000, -40000};
  for (int k = 0; k < 4; ++k) {
    const std::size_t at = static_cast<std::size_t>(1500 + 997 * k);
    want[at] = far[k] + (k >= 2 ? static_cast<int>(at) : 0);
    nodes[at]->setAltID(want[at]);
  }
  check("far");
  // Numbers set after, near the line and far from it, and some dropped.
  for (int i = 0; i < kCount; i += 3) {
    const std::size_t at = static_cast<std::size_t>(i);
    want[at] = i % 2 ? 5 * i : 2 + i;
    nodes[at]->setAltID(want[at]);
  }
  for (int i = 1; i < kCount; i += 5) {
    const std::size_t at = static_cast<std::size_t>(i);
    want[at] = 0;
    nodes[at]->setAltID(0);
  }
  check("changed");
}

struct PackedCountCase {
  int shape;
  int count;
};

// An element's node count is kept with its other shared values: elements of every count keep
// their nodes, values and listing by the nodes through copies and assignments.
TEST(PackedElementFields, NodeCountsThroughCopiesAndAssignments) {
  const PackedCountCase cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {4, 8}, {5, 10}, {8, 20}, {8, 27}};
  std::vector<int> ids;
  for (int i = 0; i < 27; ++i) ids.push_back(9730 + i);
  const GTraC::Node* first = nodeStore().findOrCreate(9730);
  for (const PackedCountCase& c : cases) {
    auto e = std::make_unique<GTraC::Element>(9730, c.shape, c.count, ids.data());
    e->setElementType(c.count);
    e->setOrientationAngle(1.5f * static_cast<float>(c.count));
    const int listed = first->numElements();
    const GTraC::Element copy(*e);
    // A 4-node element takes e's values by assignment, and is listed by e's nodes after.
    const int quad[4] = {9760, 9761, 9762, 9763};
    GTraC::Element assigned(9731, 4, 4, quad);
    assigned = *e;
    for (const GTraC::Element* x :
         {static_cast<const GTraC::Element*>(e.get()), &copy, static_cast<const GTraC::Element*>(&assigned)}) {
      ASSERT_EQ(x->numNodes(), c.count) << c.count;
      EXPECT_EQ(x->shape(), c.shape) << c.count;
      EXPECT_EQ(x->elementType(), c.count) << c.count;
      EXPECT_EQ(x->orientationAngle(), 1.5f * static_cast<float>(c.count)) << c.count;
      for (int i = 0; i < c.count; ++i) EXPECT_EQ(x->node(i)->id(), 9730 + i) << c.count << " node " << i;
      EXPECT_EQ(x->node(c.count), nullptr) << c.count;
    }
    // e and the assigned element are listed by their first node; the copy is not.
    EXPECT_EQ(first->numElements(), listed + 1) << c.count;
    EXPECT_EQ(first->hasElement(&assigned), 1) << c.count;
    EXPECT_EQ(first->hasElement(&copy), 0) << c.count;
    EXPECT_EQ(nodeStore().find(9760)->hasElement(&assigned), 0) << c.count;
    // Assigned a placeholder, the element has no nodes and is listed no more.
    assigned = GTraC::Element(9732);
    EXPECT_EQ(assigned.numNodes(), 0) << c.count;
    EXPECT_EQ(assigned.orientationKind(), 0) << c.count;
    EXPECT_EQ(first->hasElement(&assigned), 0) << c.count;
    e.reset();
    EXPECT_EQ(first->numElements(), listed - 1) << c.count;
    EXPECT_EQ(copy.numNodes(), c.count) << c.count;
  }
}

// The numbers of a model of more than 262144 blocks (whose pages of numbers take rooms of their
// own): random numbers near the line of the blocks, far off it and equal to the id, set, changed
// and dropped on random nodes in random order, each read back against a plain table of them,
// through the deletion of some nodes and a second round on the nodes left.
TEST(PackedNumbers, ManyNumbersOfALargeModelReadBack) {
  for (unsigned seed : {51u, 52u, 53u, 54u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::vector<std::unique_ptr<GTraC::Node>> nodes;
    while (GTraC::modelindex::blockNumbersInUse() < (1u << 18) || nodes.size() < (1u << 16))
      nodes.push_back(std::make_unique<GTraC::Node>(1000000 + static_cast<int>(nodes.size())));
    std::vector<int> want(nodes.size(), 0);
    auto draw = [&](std::size_t at) {
      const int id = nodes[at]->id();
      switch (rng() % 5) {
        case 0:
          return id;
        case 1:
          return 0;
        case 2:
          return static_cast<int>(rng());
        default:
          return 1 + static_cast<int>(at) + static_cast<int>(rng() % 64) - 32;
      }
    };
    std::uniform_int_distribution<std::size_t> pick(0, nodes.size() - 1);
    for (int round = 0; round < 2; ++round) {
      for (std::size_t k = 0; k < 3 * nodes.size() / 2; ++k) {
        const std::size_t at = pick(rng);
        if (!nodes[at]) continue;
        const int value = draw(at);
        nodes[at]->setAltID(value);
        want[at] = value;
      }
      for (std::size_t at = 0; at < nodes.size(); ++at)
        if (nodes[at]) {
          ASSERT_EQ(nodes[at]->altID(), want[at]) << "round " << round << " node " << at;
        }
      // Some nodes go, in random order; the others keep their numbers.
      for (std::size_t k = 0; k < nodes.size() / 4; ++k) nodes[pick(rng)].reset();
    }
  }
}

}  // namespace
