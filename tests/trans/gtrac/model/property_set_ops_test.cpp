// Property-set variants, orientation fields and constant fields.
#include <gtest/gtest.h>

#include <string>

#include "tests/trans/gtrac/model/model_db_fixture.h"

using GTraC::CoordFrame;
using GTraC::Element;
using GTraC::Node;

namespace {

// Exercises property sets held in the global stores: finding or copying a variant by material and
// formulation, turning an orientation vector into a per-element field, and collapsing a constant
// field to a scalar. Each test first creates an IsolatedModel, because the stores are reached
// through free functions and would otherwise carry objects from one test to the next. Sets then go
// into the store through the helper here, and the tests check both the resulting objects and the
// text printed on stdout.
PropertySet* newSet(int id, const char* name) {
  auto* s = new PropertySet(id, 2, 20, 1, 35, 1, 1, 6);
  s->setName(name);
  propertySetStore().insert(s);
  return s;
}

}  // namespace

TEST(PropertySetVariants, FindAndCopy) {
  modeldbtest::IsolatedModel model;
  propertySetStore().startRun();
  auto* m5 = new GTraC::Material(5, 1, 1, 1, 0, "m5", "");
  materialStore().insert(m5);
  PropertySet* a = newSet(7, "plate");
  const int conn[1] = {1};
  auto* point = new Element(1, 1, 1, conn);
  elementStore().insert(point);
  a->insert(point);
  a->setMaterial(m5);

  bool found = false;
  // With material and formulation both 0 the lookup goes by id alone and does not write the flag,
  // so callers must initialise it.
  EXPECT_EQ(propertySetStore().findVariant(found, 7, 0, 0), a);
  EXPECT_FALSE(found);  // left as it was
  EXPECT_EQ(propertySetStore().findVariant(found, 7, 5, 1), a);
  EXPECT_TRUE(found);
  // A set with the right id but another formulation is still returned; only the flag, reset to
  // false here, tells it from an exact match.
  EXPECT_EQ(propertySetStore().findVariant(found, 7, 5, 17), a);
  EXPECT_FALSE(found);
  EXPECT_EQ(propertySetStore().findVariant(found, 8, 5, 1), nullptr);

  // Set a has an element and material 5, so asking for material 6 and formulation 17 yields a
  // second set with the same id 7, while a keeps its own material. The suffix _M6_F17 keeps the
  // names apart.
  PropertySet* copy = propertySetStore().findOrCopyVariant(7, 6, 17);
  ASSERT_NE(copy, a);
  EXPECT_EQ(copy->id(), 7);
  EXPECT_EQ(copy->name().std(), "plate_M6_F17");
  EXPECT_EQ(copy->formulationOption(), 17);
  ASSERT_NE(copy->material(), nullptr);
  EXPECT_EQ(copy->material()->id(), 6);
  EXPECT_EQ(a->material(), m5);
  EXPECT_EQ(propertySetStore().entries(), 2);

  testing::internal::CaptureStdout();
  EXPECT_EQ(propertySetStore().findOrCopyVariant(7, 6, 17), copy);
  propertySetStore().findVariant(found, 7, 6, 17);
  // Arguments of -1 do not restrict the match: 17 selects the copy, 1 selects a, and 3 selects
  // nothing.
  EXPECT_EQ(propertySetStore().findMatching(7, -1, 17, -1, -1, -1, -1), copy);
  EXPECT_EQ(propertySetStore().findMatching(7, -1, 1, -1, -1, -1, 5), a);
  EXPECT_EQ(propertySetStore().findMatching(7, -1, 3, -1, -1, -1, -1), nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string line = "Duplicate property set IDs encountered: 7\n";
  EXPECT_NE(out.find(line), std::string::npos) << out;
  // Equal first and last positions mean the note was printed exactly once, despite several lookups
  // of the duplicated id.
  EXPECT_EQ(out.find(line), out.rfind(line)) << out;

  // A set without elements takes the material and formulation asked for.
  PropertySet* empty = newSet(9, "empty");
  // Nothing depends on the empty set yet, so it is changed in place and reported as found instead
  // of being copied.
  EXPECT_EQ(lookupPropertySet(found, 9, 5, 17), empty);
  EXPECT_TRUE(found);
  EXPECT_EQ(empty->material(), m5);
  EXPECT_EQ(empty->formulationOption(), 17);
}

// The duplicate note is once per run: a second run reports its own first duplicate id.
TEST(PropertySetVariants, EachRunNotesItsFirstDuplicateIdOnce) {
  modeldbtest::IsolatedModel model;
  for (int id : {7, 7, 8, 8}) newSet(id, "twin");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    propertySetStore().startRun();
    testing::internal::CaptureStdout();
    bool found = false;
    const int first = run == 0 ? 8 : 7;
    // Run 0 looks up 8, 7, 8 and run 1 looks up 7, 8, 7. The exact comparison below fails if the
    // other id is noted too, or if startRun does not rearm the note.
    for (int id : {first, 15 - first, first}) propertySetStore().findVariant(found, id, 5, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Duplicate property set IDs encountered: " + std::to_string(first) + "\n");
  }
}

TEST(PropertySetOrientation, ConvertsWordTwentyToAnElementField) {
  modeldbtest::IsolatedModel model;
  nodeStore().insert(new Node(1, 0, 0, 0, 0, 0));
  nodeStore().insert(new Node(2, 1, 0, 0, 0, 0));
  nodeStore().insert(new Node(3, 1, 1, 0, 0, 0));
  const int conn[3] = {1, 2, 3};
  auto* plain = new Element(10, 3, 3, conn);
  auto* turned = new Element(11, 3, 3, conn);
  auto* framed = new Element(12, 3, 3, conn);
  for (Element* e : {plain, turned, framed}) elementStore().insert(e);
  turned->setOrientationAngle(90.0f);
  // Each row is one axis of the frame. The dot products of (1, 0, 0) with the rows give (0, -1,
  // 0), the value expected for the framed element; the inverse rotation would give (0, 1, 0).
  const float axes[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  auto* frame = new CoordFrame(4, 1, nullptr, axes);
  coordFrameStore().insert(frame);
  framed->setOrientationFrame(frame);

  // The name has 28 characters; the field name keeps the first 26 and adds "_ang", 30 in all.
  PropertySet* s = newSet(3, "a_set_name_that_is_thirty_ch");
  for (Element* e : {plain, turned, framed}) s->insert(e);
  s->setVectorWord(20, 2, Vector(1, 0, 0));
  EXPECT_EQ(s->convertOrientationToField(), 0);  // not asked for
  s->setElementOrientation();
  testing::internal::CaptureStdout();
  EXPECT_EQ(s->makeAngleField(), 1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Overwriting property word [20] value in pset"),
            std::string::npos);
  PropertyWord w;
  ASSERT_TRUE(s->getWord(20, w));
  // The vector type 2 set above is negated once a field supplies the value.
  EXPECT_EQ(w.dataType(), -2);
  GTraC::Field* f = w.field();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->name().std(), "a_set_name_that_is_thirty__ang");
  EXPECT_EQ(fieldStore().find(f->id()), f);
  ASSERT_EQ(f->numPoints(), 3);
  const float expected[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  for (int i = 0; i < 3; ++i) {
    const GTraC::FieldPoint* p = f->point(i);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->entityId(), 10 + i);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p->value(k), expected[i][k], 1e-6) << i << "," << k;
  }
}

TEST(PropertySetFields, ConstantFieldBecomesAPlainValue) {
  modeldbtest::IsolatedModel model;
  auto* f = new GTraC::Field(4);
  f->setName("thick");
  f->setDimensions(124, 1);
  f->addValue(1, 2.5f);
  f->addValue(2, 2.5f);
  f->pointsToArrays();
  fieldStore().insert(f);
  PropertySet* s = newSet(1, "p");
  PropertyWord w(36, 1, 0.0f);
  w.setField(f);
  s->setWord(w);
  testing::internal::CaptureStdout();
  // Both points hold 2.5, so their spread is within the tolerance and the word can become a plain
  // real.
  propertySetStore().replaceAllConstantFields(0.0001f);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("WARNING: Replacing field used by property word [36] in propset [p] with scalar "
                     "[2.500000].\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("WARNING: field [thick] will not be imported.\n"), std::string::npos);
  ASSERT_TRUE(s->getWord(36, w));
  EXPECT_EQ(w.dataType(), 1);
  EXPECT_EQ(w.realValue(), 2.5f);
  EXPECT_EQ(w.field(), nullptr);
  // The field object outlives the replacement and is only marked incomplete, in line with the
  // warning that it will not be imported.
  EXPECT_TRUE(f->incomplete());
}
