/*
 * Checks how a property set keeps its words, shares eccentricity fields with linked sets, takes
 * orientations and material angles, and clones itself. Most tests build sets through newSet, which
 * puts them in the process-wide store, and read words back by number with getWord. The fixture's
 * member isolates those stores, so one test's objects don't reach the next.
 */
#include "trans/krv7zep/deckmodel/zep_prop_set.h"

#include "platform/rw/rwerr.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/material.h"
#include "trans/krv7zep/deckmodel/reader_stores.h"
#include "tests/trans/gtrac/model/model_db_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The neutral model's stores are process-wide: each test has them empty, and what it puts in them
// is deleted after it.
class CZepPropSetTest : public testing::Test {
  modeldbtest::IsolatedModel stores_;
};

// The returned pointer is borrowed: the set belongs to the store, so a test must not delete it.
CZepPropSet* newSet(int id, int dimensionality = 2) {
  auto* s = new CZepPropSet(id, dimensionality, 51, 25, 35, 1, 3, 20);
  propertySetStore().insert(s);
  return s;
}

TEST_F(CZepPropSetTest, FirstStatedWordWins) {
  CZepPropSet* s = newSet(6001);
  s->setName("shell");
  testing::internal::CaptureStdout();
  s->setRealWord(1080, 1, 0.5f);
  // The second value for word 1080 is dropped without a message: 0.5 stays.
  s->setRealWord(1080, 1, 0.7f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  PropertyWord w;
  ASSERT_TRUE(s->getWord(1080, w));
  EXPECT_EQ(w.realValue(), 0.5f);
}

TEST_F(CZepPropSetTest, AddElementMakesPlaceholdersAndPointsThemAtTheSet) {
  CZepPropSet* s = newSet(6002);
  // No element 6002 exists yet, so the set has to create an incomplete one in the element store.
  s->addElement(6002);
  GTraC::Element* e = elementStore().find(6002);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->incomplete());
  EXPECT_EQ(e->propertySet(), s);
  EXPECT_EQ(s->find(6002), e);
}

TEST_F(CZepPropSetTest, EccentricitiesOfOneEndShareAFieldWithLinkedSets) {
  CZepPropSet* s = newSet(6003);
  CZepPropSet* split = new CZepPropSet(*s);
  propertySetStore().insert(split);
  // Links are one-way, so each set is told of the other.
  s->addLinkedSet(split);
  split->addLinkedSet(s);
  EXPECT_EQ(s->linkedSetCount(), 1);
  EXPECT_EQ(s->linkedSet(0), split);
  EXPECT_THROW(s->linkedSet(1), RWBoundsErr);

  const int fieldsBefore = fieldStore().entries();
  s->addEccentricityField(701, CZepPropSet::FirstNode, Vector(0, 0, 1));
  s->addEccentricityField(702, CZepPropSet::FirstNode, Vector(0, 0, 2));
  // Nodes 701 and 702 are at the same end, so the second call adds a point to the first call's
  // field and the store grows by one.
  EXPECT_EQ(fieldStore().entries(), fieldsBefore + 1);

  PropertyWord w;
  ASSERT_TRUE(s->getWord(2081, w));
  // A word backed by a field reports -2 here, where the plain vector word in MaterialAngles
  // reports 2.
  EXPECT_EQ(w.dataType(), -2);
  GTraC::Field* f = w.field();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::string(f->name().data()), "eccn_field_start_6003");
  EXPECT_EQ(f->entityType(), 124);
  EXPECT_EQ(f->components(), 3);
  ASSERT_EQ(f->numPoints(), 2);
  EXPECT_EQ(f->point(1)->value(2), 2.0f);

  PropertyWord linked;
  ASSERT_TRUE(split->getWord(2081, linked));
  EXPECT_EQ(linked.field(), f);
  // The linked set has a word of its own, with itself as owner; only the field is shared.
  EXPECT_EQ(linked.owner(), split);

  s->addEccentricityField(703, CZepPropSet::MiddleNode, Vector(1, 0, 0));
  ASSERT_TRUE(s->getWord(7613, w));
  EXPECT_EQ(std::string(w.field()->name().data()), "eccn_field_mid_6003");
  s->addEccentricityField(703, CZepPropSet::LastNode, Vector(1, 0, 0));
  ASSERT_TRUE(s->getWord(2082, w));
  EXPECT_EQ(std::string(w.field()->name().data()), "eccn_field_end_6003");
}

TEST_F(CZepPropSetTest, NewFieldIdsClearIdsInUse) {
  // A field with an id far above the count must not be reused.
  const int high = fieldStore().maxId() + 50;
  fieldStore().insert(new GTraC::Field(high));
  CZepPropSet* s = newSet(6004);
  s->addOrientationField(801, Vector(0, 1, 0));
  PropertyWord w;
  ASSERT_TRUE(s->getWord(6, w));
  // The new id follows the largest one in the store: were maxId() 10 before, the planted field
  // would get 60 and this one 61.
  EXPECT_EQ(w.field()->id(), high + 1);
  EXPECT_EQ(std::string(w.field()->name().data()), "orient_field_6004");
  EXPECT_EQ(s->orientation().y(), 1.0f);
  int count = 0, position = 0;
  fieldStore().findRun(high + 1, count, position);
  EXPECT_EQ(count, 1);
}

TEST_F(CZepPropSetTest, MaterialAngles) {
  CZepReaderStores model;
  auto* m = new GTraC::Material(6101, 1, 1, 1, 0, "m", "");
  auto* bare = new GTraC::Material(6102, 1, 1, 1, 0, "bare", "");
  materialStore().insert(m);
  materialStore().insert(bare);
  auto* frame = new GTraC::CoordFrame(6103, 1, nullptr, nullptr);
  coordFrameStore().insert(frame);
  model.addMatAngle(6101, Vector(1, 1, 0));
  model.addMatAngleFrame(6102, 6103);

  CZepPropSet* none = newSet(6105);
  none->applyMaterialAngle(model);
  EXPECT_EQ(none->numWords(), 0);

  CZepPropSet* noRecord = newSet(6106);
  auto* other = new GTraC::Material(6107, 1, 1, 1, 0, "other", "");
  materialStore().insert(other);
  noRecord->setMaterial(other);
  noRecord->applyMaterialAngle(model);
  // Material 6107 has no angle record, so the one word is what setMaterial left.
  EXPECT_EQ(noRecord->numWords(), 1);

  CZepPropSet* shell = newSet(6108, 2);
  shell->setMaterial(m);
  shell->applyMaterialAngle(model);
  PropertyWord w;
  ASSERT_TRUE(shell->getWord(20, w));
  EXPECT_EQ(w.dataType(), 2);
  EXPECT_EQ(w.vectorValue().y(), 1.0f);

  CZepPropSet* solid = newSet(6109, 3);
  solid->setMaterial(bare);
  solid->applyMaterialAngle(model);
  // An angle given by a frame goes to word 21 as a frame reference, and word 20 stays unset.
  ASSERT_TRUE(solid->getWord(21, w));
  EXPECT_EQ(w.dataType(), 9);
  EXPECT_EQ(w.coordFrameRef(), frame);
  EXPECT_FALSE(solid->getWord(20, w));
}

TEST_F(CZepPropSetTest, CloneIsAPlainPropertySet) {
  CZepPropSet* s = newSet(6201);
  s->setName("orig");
  PropertySet* c = s->clone();
  EXPECT_EQ(dynamic_cast<CZepPropSet*>(c), nullptr);
  EXPECT_EQ(c->id(), 6201);
  // The clone is not in the store, so the test deletes it itself.
  delete c;
}

}  // namespace
