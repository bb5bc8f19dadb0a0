/*
 * Exercises the in-memory model objects without a database: helpers, vectors, frames, nodes,
 * elements, fields, property sets, materials and load cases. Objects are built with literal ids
 * and read back through their getters; where one refers to another by id, the two meet in a
 * process-wide store, so a reused id would find what an earlier test left there. The field tests
 * add points first, call pointsToArrays next and read the arrays last. Error paths are checked by
 * the raised text and warnings by captured standard output.
 */
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/load_case.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/model_util.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"

#include "platform/rw/rwerr.h"
#include "tests/trans/krv7zep/isolated_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

// The global stores are process-wide; every test uses its own id range.

namespace {

// Takes a plain function pointer, so the lambdas passed in cannot capture and must build their own
// objects with literal ids. An empty result means nothing was raised, so comparing with a
// non-empty text also proves the throw. An exception of another type passes through and fails the
// test.
std::string raisedText(void (*f)()) {
  try {
    f();
  } catch (const RWxmsg& e) {
    return e.why();
  }
  return "";
}

// ---- utilities ----

TEST(ModelUtilTest, RealComparisons) {
  // The result is 0 for equal and 1 for different. The literal 1.0000001f rounds to the next float
  // above 1, about 1.2e-7 away, which is inside the 1e-6 tolerance.
  EXPECT_EQ(realsDiffer(1.0f, 1.0000001f, 1e-6f), 0);
  EXPECT_EQ(realsDiffer(1.0f, 1.1f, 1e-6f), 1);
  EXPECT_EQ(realsDiffer(0.0f, -0.0f, 1e-6f), 0);
  EXPECT_EQ(realsDiffer(1.0f, -1.0f, 1e-6f), 1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(realsDiffer(nan, 1.0f, 1e-6f), 1);
  // Unlike the == operator, two NaNs count as equal here, while a NaN against a number counts as
  // different.
  EXPECT_EQ(realsDiffer(nan, nan, 1e-6f), 0);
  const float p[3] = {1, 0, 0}, q[3] = {1, 0, 1e-9f};
  // The tolerance is relative and applied per component: 0 against 1e-9 differs although the gap
  // is far below 1e-6.
  EXPECT_EQ(vectorsDiffer(p, q, 1e-6f), 1);
  EXPECT_EQ(vectorsDiffer(p, p, 1e-6f), 0);
}

TEST(ModelUtilTest, UnsetRealIsOneBitPattern) {
  float unset, otherNan;
  // Both patterns are NaNs in IEEE single precision and differ only in their mantissa bits, so no
  // floating-point comparison could tell them apart; the check has to look at the bits.
  const std::uint32_t a = 0x7FFFFFFFu, b = 0x7FC00000u;
  // Copying the bytes keeps the exact pattern, where an assignment from the integer would convert
  // its value instead.
  std::memcpy(&unset, &a, 4);
  std::memcpy(&otherNan, &b, 4);
  EXPECT_TRUE(isUnsetReal(unset));
  EXPECT_FALSE(isUnsetReal(otherNan));
  EXPECT_FALSE(isUnsetReal(0.0f));
}

TEST(ModelUtilTest, RaiseErrorThrowsTheFormattedText) {
  EXPECT_EQ(raisedText([] { raiseError("code %d", 42); }), "code 42");
  // Capturing has to start before the call, and GetCapturedStdout ends it. The warning gets a
  // prefix and a newline, while the raised text above is the bare formatted string.
  testing::internal::CaptureStdout();
  printWarning("careful %s", "here");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "**WARNING** careful here\n");
}

TEST(ModelUtilTest, NonBlankSumAndIndexSort) {
  // The sum is over the character codes of everything that is not a blank or a tab: '1' is 49 and
  // '-' is 45. Blank and empty strings both give 0.
  EXPECT_EQ(nonBlankSum("   "), 0);
  EXPECT_EQ(nonBlankSum(" 1 "), 49);
  EXPECT_EQ(nonBlankSum("\t-\t"), 45);
  EXPECT_EQ(nonBlankSum(""), 0);
  struct Case {
    std::vector<int> values;
  };
  // Covers ties, a fully reversed list, an empty list and a single value. With the empty list
  // data() may be null, so nothing may be read through it when n is 0.
  const std::vector<Case> cases = {{{3, 1, 2}}, {{1, 2, 2}}, {{5, 4, 3, 2, 1}}, {{2, 7, 2, 7, 1, 9, 0}}, {{}}, {{4}}};
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.values.size());
    // Filled with -1 so that a slot indexSort leaves unwritten fails the permutation check below.
    std::vector<int> index(c.values.size(), -1);
    indexSort(n, c.values.data(), index.data());
    std::vector<int> seen(index);
    std::sort(seen.begin(), seen.end());
    for (int i = 0; i < n; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i);  // a permutation
    // Reading the values through the index must never go down. Ties may come in either order as
    // far as this check goes.
    for (int i = 1; i < n; ++i)
      EXPECT_LE(c.values[static_cast<size_t>(index[static_cast<size_t>(i - 1)])],
                c.values[static_cast<size_t>(index[static_cast<size_t>(i)])]);
  }
  int index[3];
  const int shuffled[3] = {3, 1, 2};
  // Entry i of the index is the position of the i-th smallest value, not the rank of value i: for
  // 3, 1, 2 the smallest sits at 1, the next at 2 and the largest at 0. Ranks would have been 2,
  // 0, 1.
  indexSort(3, shuffled, index);
  EXPECT_EQ(std::vector<int>(index, index + 3), (std::vector<int>{1, 2, 0}));
}

TEST(ModelUtilTest, RenamedForDuplicateStaysWithin31Characters) {
  const std::string longName(30, 'm');
  // The result is the name, then "_attempt" unless the attempt is 0, then ".id". The prefix
  // replaces the name only when the whole would pass 31 characters, and without a prefix the name
  // is cut instead. In the last case "_999.123456789" takes 14 characters, which leaves 17 of the
  // 30.
  const struct {
    std::string name;
    int id;
    int attempt;
    std::string prefix;
    std::string expected;
  } cases[] = {
      {"misosel_1", 1, 0, "", "misosel_1.1"},
      {"misosel_1", 1, 1, "", "misosel_1_1.1"},
      {"misosel_1", 1, 12, "Mat_", "misosel_1_12.1"},
      {longName, 7, 0, "Mat_", "Mat_.7"},
      {longName, 7, 3, "Pset9", "Pset9_3.7"},
      {longName, 7, 0, "", std::string(29, 'm') + ".7"},
      {longName, 123456789, 999, "", std::string(17, 'm') + "_999.123456789"},
  };
  for (const auto& c : cases) {
    const std::string got = renamedForDuplicate(c.name, c.id, c.attempt, c.prefix);
    EXPECT_EQ(got, c.expected) << c.name << " " << c.attempt;
    EXPECT_LE(got.size(), 31u);
  }
}

TEST(ModelUtilTest, WrittenIdSetKeepsEachIdOnce) {
  WrittenIdSet set;
  // The return value tells whether the id was already there, so a first insertion gives false and
  // only the repeated 7 gives true.
  EXPECT_FALSE(set.insertIfAbsent(7));
  EXPECT_FALSE(set.insertIfAbsent(3));
  EXPECT_TRUE(set.insertIfAbsent(7));
  EXPECT_EQ(set.entries(), 2);
  EXPECT_EQ(set.max(), 7);
  // setMax hands back the previous maximum. The later insertion of 9 does not pull the raised
  // value of 20 down again.
  EXPECT_EQ(set.setMax(20), 7);
  EXPECT_FALSE(set.insertIfAbsent(9));
  EXPECT_EQ(set.max(), 20);
  // Clearing resets the maximum along with the ids, so 3 counts as new afterwards.
  set.clear();
  EXPECT_EQ(set.entries(), 0);
  EXPECT_EQ(set.max(), 0);
  EXPECT_FALSE(set.insertIfAbsent(3));
  // Both calls must reach one shared set, otherwise ids written by one caller would be unknown to
  // the next.
  EXPECT_EQ(&writtenIdSet(), &writtenIdSet());
}

TEST(ModelUtilTest, PrintersNestOneLevelDeeper) {
  // The base class block is printed inside the derived one, four blanks deeper, and the two zero
  // frame arguments come out as frame id 0.
  GTraC::Node n(5, 1.5f, 2.0f, -3.0f, 0, 0);
  std::ostringstream os;
  os << n;
  EXPECT_EQ(os.str(),
            "class Node {\n"
            "    class DbObject {\n"
            "        id = 5\n"
            "        incomplete = 0\n"
            "    }\n"
            "    x = 1.5\n"
            "    y = 2\n"
            "    z = -3\n"
            "    refFrame() = 0\n"
            "    analyFrame() = 0\n"
            "}");
  std::ostringstream placeholder;
  // A node built from its id alone is a placeholder, hence incomplete = 1. The cast picks the base
  // printer, so no coordinates appear.
  placeholder << static_cast<const DbObject&>(GTraC::Node(9));
  EXPECT_EQ(placeholder.str(), "class DbObject {\n    id = 9\n    incomplete = 1\n}");
}

TEST(VectorTest, Operations) {
  // Length 5 by the 3-4-5 triangle, so the unit vector is (0.6, 0, 0.8).
  const Vector v(3, 0, 4);
  const Vector u = v.unit();
  EXPECT_FLOAT_EQ(u.x(), 0.6f);
  EXPECT_FLOAT_EQ(u.z(), 0.8f);
  // unit() returns a new vector; v itself keeps its length and is still not a unit vector.
  EXPECT_FALSE(v.isUnit());
  EXPECT_FLOAT_EQ(v.unit().x(), 0.6f);
  // unitAxis counts axes from 1 while the subscript counts from 0, so axis 2 is read back as y[1].
  const Vector y = Vector::unitAxis(2);
  EXPECT_TRUE(y.isUnit());
  EXPECT_EQ(y[1], 1.0f);
  const Vector c = Vector::unitAxis(1).cross(Vector::unitAxis(2));
  EXPECT_EQ(c.z(), 1.0f);
  // The product of x and y is exactly (0, 0, 1), yet isUnit() is false: the answer does not follow
  // from the length alone, so a cross product is not to be taken as marked unit.
  EXPECT_FALSE(c.isUnit());
  EXPECT_FLOAT_EQ(v.length(), 5.0f);
  // The difference is (3, 2, 1), halved to (1.5, 1, 0.5).
  const Vector d = (Vector(4, 4, 4) - Vector(1, 2, 3)) / 2.0f;
  EXPECT_FLOAT_EQ(d.x(), 1.5f);
  EXPECT_FLOAT_EQ(d.y(), 1.0f);
  EXPECT_FLOAT_EQ(d.z(), 0.5f);
}

TEST(VectorTest, ZeroMeanAndSixRealComparisonsPerpendicularPartAndMatrices) {
  EXPECT_EQ(realsDifferZeroMean(1.0f, -1.0f, 1e-6f), 1);  // mean 0
  EXPECT_EQ(realsDifferZeroMean(0.0f, -0.0f, 1e-6f), 0);  // equal first
  EXPECT_EQ(realsDifferZeroMean(1.0f, 1.1f, 1e-6f), 1);
  EXPECT_EQ(realsDifferZeroMean(1.0f, 1.0000001f, 1e-6f), 0);
  // The six reals are two vectors one after the other, (1, 0, 0) and (1, 0, 1e-9), judged by the
  // same relative rule as vectorsDiffer.
  EXPECT_EQ(vectorsDiffer6(1, 0, 0, 1, 0, 1e-9f, 1e-6f), 1);
  EXPECT_EQ(vectorsDiffer6(1, 2, 3, 1, 2, 3, 1e-6f), 0);

  // In the plane of (1, 1, 0) and (1, 0, 0), perpendicular to the latter, on the former's side.
  const Vector p = Vector(1, 1, 0).perpendicularPart(Vector(2, 0, 0));
  // Taking the x part out of (1, 1, 0) leaves (0, 1, 0). The length 2 of the argument has no
  // influence on the result.
  EXPECT_NEAR(p.x(), 0.0f, 1e-6);
  EXPECT_NEAR(p.y(), 1.0f, 1e-6);
  EXPECT_NEAR(p.z(), 0.0f, 1e-6);
  // The argument is (0, 0, 4), to which (1, -3, 0) is already perpendicular, so the vector is only
  // divided by its length, the square root of 10.
  const Vector q = Vector(1, -3, 0).perpendicularPart(Vector(0, 0, 5) - Vector(0, 0, 1));
  EXPECT_NEAR(q.x(), 1.0f / std::sqrt(10.0f), 1e-6);
  EXPECT_NEAR(q.y(), -3.0f / std::sqrt(10.0f), 1e-6);
  EXPECT_NEAR(q.z(), 0.0f, 1e-6);

  // Rows are made unit; the fourth vector travels unchanged.
  const Matrix m(Vector(0, 2, 0), Vector(-3, 0, 0), Vector(0, 0, 4), Vector(5, 6, 7));
  // The unit rows are (0, 1, 0), (-1, 0, 0) and (0, 0, 1), so (1, 2, 3) becomes (2, -1, 3).
  // Without the scaling the first component would have been 4.
  const Vector r = m.times(Vector(1, 2, 3));
  EXPECT_FLOAT_EQ(r.x(), 2.0f);
  EXPECT_FLOAT_EQ(r.y(), -1.0f);
  EXPECT_FLOAT_EQ(r.z(), 3.0f);
  EXPECT_EQ(m.fourth().z(), 7.0f);
  const Matrix t = m.transposed();
  // The unit rows are also mutually perpendicular, so the transpose is the inverse and leads back
  // to the starting vector.
  const Vector back = t.times(r);
  EXPECT_FLOAT_EQ(back.x(), 1.0f);
  EXPECT_FLOAT_EQ(back.y(), 2.0f);
  EXPECT_FLOAT_EQ(back.z(), 3.0f);
  EXPECT_EQ(t.fourth().x(), 5.0f);
  const double rows[3][3] = {{0, 0, 2}, {0, 3, 0}, {1, 0, 0}};
  // The three rows keep their order and are made unit here as well; the fourth vector starts as
  // zero.
  const Matrix f = Matrix::fromFrameDefinition(rows);
  EXPECT_EQ(f.row(0).z(), 1.0f);
  EXPECT_EQ(f.row(1).y(), 1.0f);
  EXPECT_EQ(f.row(2).x(), 1.0f);
  EXPECT_EQ(f.fourth().length(), 0.0f);
}

// ---- frames, nodes, elements ----

TEST(CoordFrameTest, GlobalFrameIsNeverStored) {
  // Both lookups give the same object for id 0, but find() does not know it, so code that uses
  // find() has to treat the global frame separately.
  GTraC::CoordFrame* g = coordFrameStore().frame(0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g, coordFrameStore().frameOrCreate(0));
  EXPECT_EQ(g->id(), 0);
  EXPECT_FALSE(g->incomplete());
  EXPECT_EQ(coordFrameStore().find(0), nullptr);

  GTraC::CoordFrame f(5, 0, nullptr, nullptr);
  EXPECT_EQ(f.type(), 1);
  // With null for the last two arguments the frame gets the identity axes and a zero origin.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(f.axis(i, j), i == j ? 1.0f : 0.0f);
  EXPECT_EQ(f.origin().length(), 0.0f);

  // The placeholder goes into the store, so the next lookup returns the same pointer, while an id
  // nobody asked to create gives null.
  GTraC::CoordFrame* placeholder = coordFrameStore().frameOrCreate(1001);
  EXPECT_TRUE(placeholder->incomplete());
  EXPECT_EQ(coordFrameStore().frame(1001), placeholder);
  EXPECT_EQ(coordFrameStore().frame(1002), nullptr);
}

TEST(NodeTest, PlaceholderAndDegreesOfFreedom) {
  GTraC::Node lonely(1101);
  // A placeholder's coordinate holds 1.0e28 as long as no real position is given, so it must not
  // enter a calculation.
  EXPECT_EQ(lonely.x(), 1.0e28f);
  EXPECT_EQ(lonely.refFrame()->id(), 0);
  // A node with no elements has all six freedoms. Each digit of the code names one of them.
  EXPECT_EQ(lonely.numDofs(), 6);
  EXPECT_EQ(lonely.dofCode(), 123456);
  lonely.reduceDofs(3, 123);
  EXPECT_EQ(lonely.numDofs(), 3);
  // The freedoms can only be narrowed: asking for all six after the cut to 1, 2 and 3 changes
  // nothing.
  lonely.reduceDofs(6, 123456);
  EXPECT_EQ(lonely.dofCode(), 123);
  EXPECT_FALSE(lonely.hasRotationalDofs());

  GTraC::Node n15(1102);
  // The digits decide, not the count: two freedoms with code 15 include rotation 5, while three
  // with code 123 include none.
  n15.reduceDofs(2, 15);
  EXPECT_TRUE(n15.hasRotationalDofs());
}

TEST(NodeTest, SolidOnlyNodesHaveThreeFreedoms) {
  const int hexNodes[8] = {1201, 1202, 1203, 1204, 1205, 1206, 1207, 1208};
  // Building the element is enough to put its nodes in the store as placeholders and to register
  // the element with each, so node 1201 is found although nothing defined it.
  GTraC::Element hex(1201, 8, 8, hexNodes);
  GTraC::Node* solidOnly = nodeStore().find(1201);
  ASSERT_NE(solidOnly, nullptr);
  EXPECT_TRUE(solidOnly->incomplete());
  EXPECT_EQ(solidOnly->numElements(), 1);
  EXPECT_EQ(solidOnly->numDofs(), 3);
  EXPECT_EQ(solidOnly->dofCode(), 123);

  const int shellNodes[4] = {1202, 1203, 1209, 1210};
  // Node 1202 now belongs to the hexahedron and to this shell, and the shell brings back all six
  // freedoms.
  GTraC::Element shell(1202, 4, 4, shellNodes);
  GTraC::Node* shared = nodeStore().find(1202);
  EXPECT_EQ(shared->numDofs(), 6);
  // Two elements are registered, at 0 and 1, so index 2 is the first one out of range.
  EXPECT_THROW(shared->element(2), RWBoundsErr);
}

TEST(ElementTest, RepeatedNodeRegistersTwice) {
  const int ids[3] = {1301, 1302, 1301};
  GTraC::Element e(1301, 2, 3, ids);
  EXPECT_FALSE(e.incomplete());
  EXPECT_EQ(e.numNodes(), 3);
  // Both places of the repeated id lead to one Node object, and that node counts the element
  // twice. An index past the last node gives null here, where Node::element throws.
  EXPECT_EQ(e.node(0), e.node(2));
  EXPECT_EQ(e.node(3), nullptr);
  EXPECT_EQ(nodeStore().find(1301)->numElements(), 2);
  EXPECT_EQ(nodeStore().find(1301)->hasElement(&e), 1);
}

TEST(ElementTest, ElementStoreFindOrCreate) {
  GTraC::Element* e = elementStore().findOrCreate(1401);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->incomplete());
  EXPECT_EQ(e->id(), 1401);
  // The second call must find the placeholder made by the first, not make another.
  EXPECT_EQ(elementStore().findOrCreate(1401), e);
}

// ---- fields ----

TEST(FieldTest, DimensionsAreChecked) {
  GTraC::Field f(1);
  EXPECT_EQ(std::string(f.name().data()), "unnamed");
  EXPECT_TRUE(f.incomplete());
  // Two components are refused, while the tests here use 1, 3 and 6. The raised text comes from
  // setDimensions; making the field does not raise.
  EXPECT_EQ(raisedText([] {
              GTraC::Field g(2);
              g.setDimensions(124, 2);
            }),
            "Attempt to establish Field with invalid dimensionality");
  f.setDimensions(123, 6);
  EXPECT_EQ(f.kind(), 3);
  EXPECT_EQ(f.components(), 6);
  // A new field is incomplete until its dimensions are set.
  EXPECT_FALSE(f.incomplete());
}

TEST(FieldTest, AddSetAccumulate) {
  GTraC::Field f(3);
  f.setDimensions(123, 1);
  f.addValue(7, 1.0f);
  f.addValue(7, 2.0f);
  f.setValue(8, 1.0f);
  f.setValue(8, 5.0f);
  f.accumulateValue(9, 1.0f);
  f.accumulateValue(9, 2.5f);
  f.addValue(4, 0.5f);
  // Seven calls leave four points, since repeated ids merge. Id 4 arrived last but is read first
  // because the points are sorted by entity id.
  ASSERT_EQ(f.numPoints(), 4);
  // An index on either side of the range gives null rather than an exception.
  EXPECT_EQ(f.point(4), nullptr);
  EXPECT_EQ(f.point(-1), nullptr);
  EXPECT_EQ(f.point(0)->entityId(), 4);
  EXPECT_EQ(f.point(1)->value(), 1.0f);
  EXPECT_EQ(f.point(2)->value(), 5.0f);
  EXPECT_EQ(f.point(3)->value(), 3.5f);
  EXPECT_EQ(f.pointsToArrays(), 4);
  EXPECT_EQ(f.entityIds(), (std::vector<int>{4, 7, 8, 9}));
  EXPECT_EQ(f.values(), (std::vector<float>{0.5f, 1.0f, 5.0f, 3.5f}));
}

// Each arrival order of points with repeated keys gives the sorted list in
// which Add keeps the first value, Set the last and Accumulate the sum.
TEST(FieldTest, PointsAreSortedAndMergedWhateverTheArrivalOrder) {
  enum Mode { Add, Set, Acc };
  // One call on the field. The points are ordered by id first and sub1 second; the other two sub
  // ids stay 0 throughout.
  struct Op {
    Mode mode;
    int id, sub1;
    float v;
  };
  struct Entry {
    int id, sub1;
    float v;
  };
  struct Case {
    const char* name;
    std::vector<Op> ops;
    std::vector<Entry> expected;
  };
  // In the first case id 7 collects 3 + 6 + 1 = 10, id 8 ends at the later 5, and id 9 stays 1
  // because the Add of 4 finds a point already there. In the last case the Set on (5, 1) replaces
  // the added 7 by 0.5.
  const std::vector<Case> cases = {
      {"descending",
       {{Acc, 9, 0, 1},
        {Set, 8, 0, 2},
        {Acc, 7, 0, 3},
        {Add, 9, 0, 4},
        {Set, 8, 0, 5},
        {Acc, 7, 0, 6},
        {Add, 5, 1, 7},
        {Add, 5, 0, 8},
        {Acc, 7, 0, 1}},
       {{5, 0, 8}, {5, 1, 7}, {7, 0, 10}, {8, 0, 5}, {9, 0, 1}}},
      {"ascending",
       {{Add, 5, 0, 8},
        {Add, 5, 1, 7},
        {Acc, 7, 0, 3},
        {Set, 8, 0, 2},
        {Add, 9, 0, 1},
        {Acc, 7, 0, 6},
        {Set, 8, 0, 5},
        {Add, 9, 0, 4},
        {Add, 5, 0, 2}},
       {{5, 0, 8}, {5, 1, 7}, {7, 0, 9}, {8, 0, 5}, {9, 0, 1}}},
      {"shuffled",
       {{Set, 8, 0, 2},
        {Add, 5, 1, 7},
        {Acc, 7, 0, 3},
        {Add, 9, 0, 1},
        {Add, 5, 0, 8},
        {Set, 8, 0, 5},
        {Acc, 7, 0, 6},
        {Add, 9, 0, 4},
        {Set, 5, 1, 0.5f}},
       {{5, 0, 8}, {5, 1, 0.5f}, {7, 0, 9}, {8, 0, 5}, {9, 0, 1}}},
  };
  int fieldId = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GTraC::Field f(fieldId++);
    f.setDimensions(123, 1);
    for (const Op& op : c.ops) {
      if (op.mode == Add)
        f.addValue(op.id, op.sub1, 0, 0, op.v);
      else if (op.mode == Set)
        f.setValue(op.id, op.sub1, 0, 0, op.v);
      else
        f.accumulateValue(op.id, op.sub1, 0, 0, op.v);
    }
    // Fatal on purpose: the loop below reads through point(i), which is null past the end.
    ASSERT_EQ(f.numPoints(), static_cast<int>(c.expected.size()));
    std::vector<int> ids, subs;
    std::vector<float> values;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const GTraC::FieldPoint* p = f.point(static_cast<int>(i));
      EXPECT_EQ(p->entityId(), c.expected[i].id) << i;
      EXPECT_EQ(p->subId(1), c.expected[i].sub1) << i;
      EXPECT_EQ(p->value(), c.expected[i].v) << i;
      ids.push_back(c.expected[i].id);
      subs.push_back(c.expected[i].sub1);
      values.push_back(c.expected[i].v);
    }
    // The arrays run parallel, one entry per point in the sorted order, so the lists gathered
    // above can be compared with them directly.
    EXPECT_EQ(f.pointsToArrays(), static_cast<int>(c.expected.size()));
    EXPECT_EQ(f.entityIds(), ids);
    EXPECT_EQ(f.subIds(1), subs);
    EXPECT_EQ(f.values(), values);
  }
}

TEST(FieldTest, PointsArrivingAfterAReadMergeIntoTheHeldOnes) {
  GTraC::Field f(50);
  f.setDimensions(123, 3);
  const float a[3] = {1, 2, 3}, b[3] = {10, 20, 30}, c[3] = {-1, -1, -1};
  f.setVector(6, a);
  f.addFieldPoint(2, a);
  // This read between the two batches matters: the calls after it meet points that are already
  // held, and must merge with them by the same rules as points arriving together.
  ASSERT_EQ(f.numPoints(), 2);
  f.accumulateVector(6, b);  // 11 22 33
  f.addFieldPoint(2, b);     // held 1 2 3 stays
  f.setVector(4, c);
  f.accumulateVector(6, a);  // 12 24 36
  f.setVector(2, c);         // -1 -1 -1
  EXPECT_EQ(f.pointsToArrays(), 3);
  EXPECT_EQ(f.entityIds(), (std::vector<int>{2, 4, 6}));
  // The values lie flat, three per point in id order: point 2 was overwritten, point 4 is new and
  // point 6 holds the sum of three vectors.
  EXPECT_EQ(f.values(), (std::vector<float>{-1, -1, -1, -1, -1, -1, 12, 24, 36}));
}

TEST(FieldTest, EqualTableAbscissasAreAllKeptInArrivalOrder) {
  GTraC::Field t(51);
  t.setTable1D(3, 1, 1, 1);
  const float xs[] = {3, 1, 3, 2, 1};
  const float vs[] = {1, 2, 3, 4, 5};
  for (int i = 0; i < 5; ++i) t.addTableValue(xs[i], vs[i]);
  // Unlike entity ids, equal abscissas do not merge. This read also splits the input, so the order
  // among equals has to hold across it: x = 2 gives 4 and then the late 6, x = 3 gives 1 and then
  // 3.
  ASSERT_EQ(t.numPoints(), 5);
  t.addTableValue(2, 6);
  EXPECT_EQ(t.pointsToArrays(), 6);
  EXPECT_EQ(t.xValues(), (std::vector<float>{1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(t.values(), (std::vector<float>{2, 5, 4, 6, 1, 3}));
}

TEST(FieldTest, PointsToArraysOnEmptyFieldKeepsTheLists) {
  GTraC::Field f(4);
  f.setDimensions(124, 3);
  EXPECT_EQ(f.pointsToArrays(), 0);
  EXPECT_TRUE(f.values().empty());
}

TEST(FieldTest, ConstantValue) {
  GTraC::Field f(5);
  f.setDimensions(124, 3);
  int comps = 0;
  float value[3] = {-1, -1, -1};
  // The codes seen here are 3 for a field without points, 0 for a constant field and 1 for
  // differing values.
  EXPECT_EQ(f.constantValue(1e-4f, &comps, value), 3);
  const float v[3] = {1, 2, 3};
  f.addFieldPoint(10, v);
  f.addFieldPoint(11, v);
  // The arrays are filled before constantValue is asked, which then also reports the three
  // components and the common vector.
  f.pointsToArrays();
  EXPECT_EQ(f.constantValue(1e-4f, &comps, value), 0);
  EXPECT_EQ(comps, 3);
  EXPECT_EQ(value[2], 3.0f);

  GTraC::Field g(6);
  g.setDimensions(124, 1);
  g.addValue(1, 1.0f);
  g.addValue(2, 2.0f);
  g.pointsToArrays();
  EXPECT_EQ(g.constantValue(1e-4f, &comps, value), 1);
}

TEST(FieldTest, TableValuesNeedATable) {
  EXPECT_EQ(raisedText([] {
              GTraC::Field g(7);
              g.setDimensions(124, 1);
              g.addTableValue(1.0f, 1.0f);
            }),
            "Attempt to add 1:1 tabular value to wrong kind of Field");
  // A table has kind 1 and a field with plain dimensions kind 3; adding a table value to the
  // latter is refused, as shown above.
  GTraC::Field t(8);
  t.setTable1D(3, 1, 1, 1);
  EXPECT_EQ(t.kind(), 1);
  EXPECT_EQ(t.object(), 3);
  EXPECT_EQ(t.tableDimension(), 1);
  t.addTableValue(2.0f, 2.0f);
  t.addTableValue(2.0f, 2.0f);
  // Even a fully identical pair is kept as a second point.
  EXPECT_EQ(t.numPoints(), 2);
}

TEST(FieldTest, TableListKeepsItsOrderAndNeedsATable) {
  GTraC::Field t(9);
  t.setTable1D(3, 1, 1, 1);
  const std::vector<float> list = {60, 50, 60};
  t.setTableList(list);
  EXPECT_EQ(t.numPoints(), 0);
  // The list goes straight into the arrays and makes no points, so pointsToArrays returns 0 and
  // must leave the arrays alone. The order 60, 50, 60 is neither sorted nor thinned.
  EXPECT_EQ(t.pointsToArrays(), 0);
  EXPECT_EQ(t.xValues(), list);
  EXPECT_EQ(t.values(), list);
  EXPECT_EQ(raisedText([] {
              GTraC::Field g(10);
              g.setDimensions(124, 1);
              g.setTableList({1.0f});
            }),
            "Attempt to add 1:1 tabular value to wrong kind of Field");
}

TEST(FieldTest, DependCode) {
  // The place of an argument matters: 13 gives 2 in the first place, but 0 in the second place
  // behind a 4. All zeros fit no case and raise.
  EXPECT_EQ(GTraC::Field::GetDependCode(0, 0, 11), 1);
  EXPECT_EQ(GTraC::Field::GetDependCode(4, 13, 0), 0);
  EXPECT_EQ(GTraC::Field::GetDependCode(13, 0, 0), 2);
  EXPECT_EQ(raisedText([] { GTraC::Field::GetDependCode(0, 0, 0); }), "Unsupported field type (Field::GetDependCode)");
}

// ---- property sets ----

TEST(PropertyWordTest, KindsAndReferences) {
  GTraC::Field f(20);
  GTraC::Material m(21, 1, 1, 1, 0);
  // The word receives only a base pointer, so its second argument has to say what lies behind it:
  // 6 reads back as a field, 5 as a material.
  const PropertyWord list(7701, 6, static_cast<DbObject*>(&f));
  EXPECT_EQ(list.field(), &f);
  const PropertyWord mat(13, 5, static_cast<DbObject*>(&m));
  EXPECT_EQ(mat.field(), nullptr);
  EXPECT_EQ(mat.materialRef(), &m);

  f.setDimensions(124, 3);
  PropertyWord w(20, 2, Vector(1, 0, 0));
  // Attaching a field to a word of type 2 turns the type into -2, so the sign marks a value that
  // comes from a field.
  w.setField(&f);
  EXPECT_EQ(w.dataType(), -2);
  EXPECT_EQ(w.field(), &f);
  w.setField(nullptr);
  EXPECT_EQ(w.field(), nullptr);
  // Detaching the field leaves the raw type negative, so this sign alone does not prove that a
  // field is attached.
  EXPECT_EQ(w.rawDataType(), -2);

  GTraC::CoordFrame f1(31, 1, nullptr, nullptr), f2(32, 1, nullptr, nullptr);
  const PropertyWord a(20, 2, Vector(1, 0, 0), &f1), b(20, 2, Vector(1, 0, 0), &f2);
  // The words agree in id, type and vector, and the differing frame alone gives -9.
  EXPECT_EQ(a.compare(b), -9);
  GTraC::Material m2(22, 1, 1, 1, 0);
  // The two words point to different materials and still compare as equal, so a result of 0 does
  // not prove the same material.
  EXPECT_EQ(mat.compare(PropertyWord(13, 5, static_cast<DbObject*>(&m2))), 0);
}

TEST(PropertySetTest, TypedSettersAddOnlyMissingWords) {
  PropertySet s(2001, 2, 51, 25, 35, 1, 3, 20);
  s.setName("plate");
  testing::internal::CaptureStdout();
  s.setRealWord(1080, 1, 2.5f);
  // The typed setters keep a word that is already there and say nothing about it, so the 9.0 is
  // dropped. setWord is the call that replaces a value.
  s.setRealWord(1080, 1, 9.0f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  PropertyWord w;
  ASSERT_TRUE(s.getWord(1080, w));
  EXPECT_EQ(w.realValue(), 2.5f);
  // The word was made inside the set, which recorded itself as the owner, and the copy handed out
  // still names it.
  EXPECT_EQ(w.owner(), &s);
  EXPECT_FALSE(s.getWord(1081, w));
}

TEST(PropertySetTest, SetWordOverwritesAtTheEnd) {
  PropertySet s(2002, 2, 51, 25, 35, 1, 3, 20);
  s.setName("shell");
  s.setRealWord(1080, 1, 1.0f);
  s.setIntegerWord(7614, 4, 3);
  testing::internal::CaptureStdout();
  s.setWord(PropertyWord(1080, 1, 2.0f));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Overwriting property word [1080] value in pset shell\n");
  ASSERT_EQ(s.numWords(), 2);
  // The replaced word moves from the front to the end, so positions noted before a setWord are no
  // longer valid.
  EXPECT_EQ(s.wordAt(0).id(), 7614);
  EXPECT_EQ(s.wordAt(1).id(), 1080);
  EXPECT_EQ(s.wordAt(1).realValue(), 2.0f);
}

TEST(PropertySetTest, MaterialWords) {
  GTraC::Material m1(2101, 1, 1, 1, 0), m2(2102, 1, 1, 1, 0), other(2103, 1, 1, 1, 0);
  PropertySet s(2003, 2, 51, 25, 35, 1, 3, 20);
  EXPECT_EQ(s.material(), nullptr);
  // This word takes position 0, which puts the material word 13 at 1 and word 7615 at 2 in the
  // checks below.
  s.setIntegerWord(1, 3, 0);
  s.setMaterial(&m1);
  s.setObjectWord(7615, 5, &other);
  s.setMaterial(&m2);  // word 13 present: no change
  EXPECT_EQ(s.material(), &m1);
  // The material is exchanged in place: word 13 keeps its position, and word 7615 is untouched
  // because it holds another material.
  s.replaceMaterial(&m1, &m2);
  EXPECT_EQ(s.material(), &m2);
  EXPECT_EQ(s.wordAt(1).id(), 13);
  EXPECT_EQ(s.wordAt(2).materialRef(), &other);
  // An argument of -1 matches anything. The last one is the material id and follows the exchange,
  // so 2102 matches and 2101 no longer does.
  EXPECT_TRUE(s.matches(-1, 2, 1, -1, -1, 3, 2102));
  EXPECT_FALSE(s.matches(-1, 3, -1, -1, -1, -1, -1));
  EXPECT_FALSE(s.matches(-1, -1, -1, -1, -1, -1, 2101));

  PropertySet t(2004, 2, 0, 0, 0, 0, 0, 0);
  // A word 13 that holds text must not be taken for a material, so the id alone is not enough.
  t.setStringWord(13, 4, "text");
  EXPECT_EQ(t.material(), nullptr);
}

TEST(PropertySetTest, ElementsAndClone) {
  PropertySet s(2005, 2, 51, 25, 35, 1, 3, 20);
  s.setName("orig");
  s.addElementById(2201);
  s.addElementById(2202);
  EXPECT_EQ(s.entries(), 2);
  // The test made no element 2201 itself: adding by id puts it in the store and points it back to
  // the set.
  EXPECT_EQ(elementStore().find(2201)->propertySet(), &s);
  s.setRealWord(1080, 1, 1.5f);
  // The copy keeps the id and the name and shares the element pointers, but has words of its own
  // that name it as owner. The caller deletes it, and the original keeps its entries.
  PropertySet* c = s.clone();
  EXPECT_EQ(c->id(), 2005);
  EXPECT_EQ(std::string(c->name().data()), "orig");
  EXPECT_EQ(c->entries(), 2);
  EXPECT_EQ(c->find(2202), s.find(2202));
  EXPECT_EQ(c->wordAt(0).owner(), c);
  delete c;
  EXPECT_EQ(s.entries(), 2);
}

TEST(PropertySetTest, StorePlaceholder) {
  PropertySet* p = propertySetStore().findOrCreate(2301);
  ASSERT_NE(p, nullptr);
  // Values a set has when it is made from its id alone.
  EXPECT_EQ(p->dimensionality(), 1);
  EXPECT_EQ(p->genericElemType(), 0);
}

// ---- materials ----

TEST(MaterialTest, PliesAndPropertySets) {
  GTraC::Material lam(2401, 6, 1, 1, 1, "lam", "desc"), ply(2402, 1, 1, 1, 0, "ply", "");
  EXPECT_FALSE(lam.incomplete());
  PropertySet s(2402, 2, 51, 25, 35, 1, 3, 20);
  lam.addPropertySet(&s);
  // A repeated set and a null pointer are both ignored, so the count stays at 1.
  lam.addPropertySet(&s);
  lam.addPropertySet(nullptr);
  EXPECT_EQ(lam.numPropertySets(), 1);
  lam.addPly(Ply(&ply, 0.5f, 45.0f));
  EXPECT_EQ(lam.numPlies(), 1);
  EXPECT_EQ(lam.plyAt(0).thickness(), 0.5f);
  // Adding the ply also linked the laminate's property set to the ply material, which had none of
  // its own.
  EXPECT_EQ(ply.numPropertySets(), 1);
  EXPECT_THROW(lam.plyAt(1), RWBoundsErr);
  PropertySet other(2403, 2, 0, 0, 0, 0, 0, 0);
  // The result tells the cases apart: -1 for a set that is not held, 0 for null and 1 for a
  // removal.
  EXPECT_EQ(lam.removePropertySet(&other), -1);
  EXPECT_EQ(lam.removePropertySet(nullptr), 0);
  EXPECT_EQ(lam.removePropertySet(&s), 1);
}

TEST(MaterialTest, WordsAndConstitutiveModels) {
  GTraC::Material m(2501, 1, 1, 1, 0, "steel", "");
  testing::internal::CaptureStdout();
  // Reading from an empty material does not raise: it prints a message and returns a default entry
  // with id 0.
  EXPECT_EQ(m.wordAt(0).id(), 0);
  EXPECT_EQ(m.constModel(0).id(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Material [steel] has no values set.\nMaterial [steel] has no constitutive model. (material 2501)\n");
  m.addWord(MaterialWord(2, 0, 210e9f));
  MaterialWord w;
  ASSERT_TRUE(m.getWord(2, w));
  EXPECT_EQ(w.value(), 210e9f);
  EXPECT_EQ(w.field(), nullptr);

  GTraC::Material withModels(2502, 1, 1, 1, 0, "wm", "");
  withModels.addConstModel(GTraC::MatlConstModel(4, 1, 2, 3, 4, 5));
  // The id 4 is already present, so this one is dropped and the first model keeps its numbers.
  withModels.addConstModel(GTraC::MatlConstModel(4, 9, 9, 9, 9, 9));
  withModels.addConstModel(GTraC::MatlConstModel(6, 0, 0, 0, 0, 0));
  EXPECT_EQ(withModels.numConstModels(), 2);
  GTraC::Material copy(2503, 1, 1, 1, 0, "c", "");
  copy.addConstModel(GTraC::MatlConstModel(8, 0, 0, 0, 0, 0));
  // Copying replaces the list: model 8 is gone. Number 5, counted from 1, is 5 and not 9, which
  // shows that the first model 4 was the one kept.
  copy.copyConstModels(withModels);
  ASSERT_EQ(copy.numConstModels(), 2);
  EXPECT_EQ(copy.constModel(0).id(), 4);
  EXPECT_EQ(copy.constModel(0).magicNumber(5), 5);
}

// ---- loads ----

TEST(LbcTest, ApplicationRegionsAndEntities) {
  GTraC::Lbc lbc(2601);
  EXPECT_TRUE(lbc.incomplete());
  EXPECT_EQ(raisedText([] {
              GTraC::Lbc l(2602);
              l.setApplicRegion(8, 4, 1, 2, 0);
            }),
            "Invalid Lbc application type");
  // The arguments are the type, the application type, the number of regions and the two element
  // dimensions. The call makes the LBC complete, and the frame falls back to the global one.
  lbc.setApplicRegion(8, 2, 1, 2, 0);
  EXPECT_FALSE(lbc.incomplete());
  EXPECT_EQ(lbc.frame(), coordFrameStore().frame(0));

  const int tri[3] = {2601, 2602, 2603};
  const int hex[8] = {2601, 2602, 2603, 2604, 2605, 2606, 2607, 2608};
  GTraC::Element* shell = new GTraC::Element(2601, 3, 3, tri);
  GTraC::Element* solid = new GTraC::Element(2602, 8, 8, hex);
  // A load entity carries just an element id, so the elements must be in the store before
  // addEntity can check their dimension.
  elementStore().insert(shell);
  elementStore().insert(solid);

  EXPECT_EQ(raisedText([] {
              GTraC::Lbc l(2603);
              l.setApplicRegion(8, 2, 1, 2, 0);
              LoadEntity e(124, 2601, 0, 0);
              // Region ids start at 1, but the message gives the index counted from 0, hence 2 for
              // region 3.
              l.addEntity(3, &e);
            }),
            "application region id out of range : 2");
  EXPECT_EQ(raisedText([] {
              GTraC::Lbc l(2604);
              // The region asks for dimension 3 while element 2601 is a three-node shell, so the
              // entity is refused.
              l.setApplicRegion(8, 2, 1, 3, 0);
              LoadEntity e(124, 2601, 0, 0);
              l.addEntity(1, &e);
            }),
            "Attempt to add 0D ,1D or 2D elem to 3D app region");

  lbc.addEntity(1, new LoadEntity(154, 2601, 2, 0));
  lbc.addEntity(1, new LoadEntity(154, 2601, 3, 0));
  lbc.addEntity(1, new LoadEntity(154, 2601, 1, 0));
  // Entities are added to region 1 and read from region 0, the same region counted from 0. They
  // come back by sub id 1, 2, 3, not in the order added.
  ASSERT_EQ(lbc.numEntities(0), 3);
  EXPECT_EQ(lbc.entityAt(0, 0)->subId(), 1);
  EXPECT_EQ(lbc.entityAt(0, 2)->subId(), 3);
  EXPECT_EQ(lbc.entityAt(0, 3), nullptr);
  EXPECT_EQ(lbc.findEntity(LoadEntity(154, 2601, 2, 0), 0), 1);
  // A missing entity gives a negative result, not an exception.
  EXPECT_LT(lbc.findEntity(LoadEntity(154, 2601, 9, 0), 0), 0);

  // Whole elements come in element id order, whatever the order of creation.
  for (int id : {2611, 2609}) elementStore().insert(new GTraC::Element(id, 3, 3, tri));
  GTraC::Lbc pressure(2605);
  pressure.setApplicRegion(8, 2, 1, 2, 0);
  pressure.addEntity(1, new LoadEntity(124, 2611, 0, 0));
  pressure.addEntity(1, new LoadEntity(124, 2601, 0, 0));
  pressure.addEntity(1, new LoadEntity(124, 2609, 0, 0));
  ASSERT_EQ(pressure.numEntities(0), 3);
  EXPECT_EQ(pressure.entityAt(0, 0)->elementId(), 2601);
  EXPECT_EQ(pressure.entityAt(0, 1)->elementId(), 2609);
  EXPECT_EQ(pressure.entityAt(0, 2)->elementId(), 2611);
}

// Nodes added in descending order are found where they stand once sorted, a node the region
// lacks is not found, and the region reads in ascending order; one node out of that order
// still leaves every node in its place.
TEST(LbcTest, NodesAddedInDescendingOrder) {
  GTraC::Lbc lbc(2801);
  lbc.setApplicRegion(7, 1, 1, 0, 0);
  for (int node : {50, 40, 30, 20, 10}) {
    // Asking before each addition checks that a search in a partly filled region neither finds the
    // new node nor disturbs what is added later.
    EXPECT_LT(lbc.findEntity(LoadEntity(123, node, 0, 0), 0), 0);
    lbc.addEntity(1, new LoadEntity(123, node, 0, 0));
  }
  const std::pair<int, int> found[] = {{10, 0}, {20, 1}, {30, 2}, {40, 3}, {50, 4}};
  for (const auto& [node, at] : found) EXPECT_EQ(lbc.findEntity(LoadEntity(123, node, 0, 0), 0), at) << node;
  // One id below, one between and one above those present.
  for (int missing : {5, 25, 55}) EXPECT_LT(lbc.findEntity(LoadEntity(123, missing, 0, 0), 0), 0) << missing;
  for (int j = 0; j < 5; ++j) EXPECT_EQ(lbc.entityAt(0, j)->node()->id(), 10 * (j + 1));

  GTraC::Lbc mixed(2802);
  mixed.setApplicRegion(7, 1, 1, 0, 0);
  // Node 25 breaks the descending run, so simply reversing the list would not sort it.
  for (int node : {30, 20, 25, 10}) mixed.addEntity(1, new LoadEntity(123, node, 0, 0));
  EXPECT_EQ(mixed.findEntity(LoadEntity(123, 25, 0, 0), 0), 2);
  const int order[4] = {10, 20, 25, 30};
  for (int j = 0; j < 4; ++j) EXPECT_EQ(mixed.entityAt(0, j)->node()->id(), order[j]);
}

TEST(LbcTest, VariablesAndTheirFields) {
  // The fields are the test's own: an earlier test or run leaves none of its values in them.
  ztest::IsolatedStore<GTraC::Field> fields(fieldStore());
  GTraC::Lbc lbc(2701);
  lbc.setApplicRegion(8, 2, 1, 2, 0);
  const float values[3] = {1, 2, 3};
  lbc.setVariable(LoadVariable(5, LoadVariable::REAL_VAL, values, 1, 0));
  GTraC::Field* f1 = fieldStore().findOrCreate(2701);
  GTraC::Field* f2 = fieldStore().findOrCreate(2702);
  f1->setDimensions(124, 1);
  f2->setDimensions(124, 1);
  // The two fields cover entities 1 and 2 in opposite order with different values and still do not
  // count as differing; what matters is which entities they cover. Entity 3, added below, makes
  // the difference.
  f1->addValue(1, 1.0f);
  f1->addValue(2, 1.0f);
  f2->addValue(2, 5.0f);
  f2->addValue(1, 5.0f);
  f1->pointsToArrays();
  f2->pointsToArrays();
  lbc.setVariable(LoadVariable(6, f1, nullptr));
  lbc.setVariable(LoadVariable(7, f2, nullptr));
  EXPECT_EQ(lbc.numVariables(), 3);
  EXPECT_FALSE(lbc.fieldsDiffer());
  f2->addValue(3, 1.0f);
  f2->pointsToArrays();
  EXPECT_TRUE(lbc.fieldsDiffer());

  EXPECT_EQ(lbc.variableIndex(6), 1);
  // Neither 99 nor the 3 below is a held id (5, 6, 7) or a valid index (0 to 2), so both calls
  // leave the list as it is.
  lbc.removeVariable(99);
  EXPECT_EQ(lbc.numVariables(), 3);
  lbc.removeVariable(3);
  EXPECT_EQ(lbc.numVariables(), 3);

  // variable() gives a reference to the held variable, so the changes made here show up in
  // variableAt().
  LoadVariable& v = lbc.variable(1);
  v.setType(LoadVariable::REAL_VAL);
  v.setVector(4, 5, 6);
  v.clearField();
  EXPECT_EQ(lbc.variableAt(1).type(), 3);
  EXPECT_EQ(lbc.variableAt(1).vector(2), 6.0f);
  EXPECT_EQ(lbc.variableAt(1).field(), nullptr);

  GTraC::Field* f6 = fieldStore().findOrCreate(2703);
  f6->setDimensions(124, 6);
  // A field with six components is refused by the constructor itself, whereas those with one were
  // accepted above.
  EXPECT_THROW(LoadVariable(8, f6, nullptr), RWxmsg);
}

// The debug printers of an LBC, its variables and entities, and of a load
// case, in the indented layout of the model printers.
TEST(LbcTest, PrintersShowEveryMemberInTheirLayout) {
  GTraC::Lbc lbc(2901);
  lbc.setApplicRegion(8, 2, 1, 0, 0);
  lbc.setName("press");
  const float half[3] = {1.5f, 0, 0};
  // With the vector flag at 0 only the first value is printed, as real = 1.5. The flag 1 further
  // down prints all three in braces.
  lbc.setVariable(LoadVariable(5, LoadVariable::REAL_VAL, half, 0, 0));
  lbc.setVariable(LoadVariable(6, LoadVariable::INT_VAL, 7, 0, 0));
  lbc.addEntity(1, new LoadEntity(123, 2902, 0, 0));
  lbc.addEntity(1, new LoadEntity(123, 2901, 0, 0));
  std::ostringstream out;
  out << lbc;
  // The block is two levels deep because each variable sits inside the LBC. The lambda puts the
  // variable's id in place of %ID.
  const std::string object = "\n        class DbObject {\n            id = %ID\n            incomplete = 0\n        }";
  auto variable = [&](int id, const std::string& rest) {
    std::string o = object;
    o.replace(o.find("%ID"), 3, std::to_string(id));
    return "\n    class LoadVariable {" + o + rest + "\n    }";
  };
  const std::string expected =
      "class Lbc {\n    class DbObject {\n        id = 2901\n        incomplete = 0\n    }"
      "\n    name = press\n    type = 8\n    applicType = 2\n    elementDim(0) = 0\n    elementDim(1) = 0"
      "\n    dynamic = 0\n    frame = 0\n    numVariables = 2" +
      variable(5, "\n        type = 3\n        vector = 0\n        real = 1.5") +
      variable(6, "\n        type = 1\n        integer = 7") +
      "\n    numRegions = 1\n    numEntities(0) = 2\n    entityAt(i,j) = n:2901 n:2902 \n    valueAt(i,j,k) = \n}";
  EXPECT_EQ(out.str(), expected);

  // Entities: faces and edges add their number, node positions a quote.
  struct Case {
    int kind, id, sub, position;
    const char* text;
  };
  // A sub id or position of 0 prints nothing, so 2904 with sub id 3 and position 4 gives
  // "e:2904.3'4", and without a sub id just "e:2904'2".
  const Case cases[] = {{123, 2903, 0, 0, "n:2903"},
                        {124, 2904, 0, 0, "e:2904"},
                        {153, 2904, 2, 0, "e:2904.2"},
                        {154, 2904, 3, 4, "e:2904.3'4"},
                        {124, 2904, 0, 2, "e:2904'2"}};
  for (const Case& c : cases) {
    std::ostringstream e;
    e << LoadEntity(c.kind, c.id, c.sub, c.position);
    EXPECT_EQ(e.str(), c.text);
  }
  const float vec[3] = {1, 2, 3};
  std::ostringstream v;
  v << LoadVariable(9, LoadVariable::REAL_VAL, vec, 1, 0);
  EXPECT_NE(v.str().find("\n    vector = 1\n    real = {1,2,3}\n}"), std::string::npos) << v.str();

  // A load case: priorities in LBC id order, the second one replaced.
  GTraC::Lbc a(2905), b(2906);
  GTraC::LoadCase lc(3);
  lc.setName("LC1");
  lc.addLbc(&b, 0, 1.0f);
  lc.addLbc(&a, 2, 1.0f);
  // The LBC is addressed by its id, not its position; its priority 0 becomes 5.
  lc.setPriority(2906, 5);
  EXPECT_EQ(lc.priority(2906), 5);
  std::ostringstream l;
  // A name and two LBCs do not make the load case complete, so incomplete stays 1. The remaining
  // members show their defaults.
  l << lc;
  EXPECT_EQ(l.str(),
            "class LoadCase {\n    class DbObject {\n        id = 3\n        incomplete = 1\n    }"
            "\n    priority = 2 5 \n    name = LC1\n    type = 1\n    description = \n    dynamicCaseName = "
            "\n    evaluationPoint = 0\n}");
}

}  // namespace
