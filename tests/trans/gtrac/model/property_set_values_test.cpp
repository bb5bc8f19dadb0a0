// Per-element values of the field-valued words of a property set, and the references of words
// read from rows whose ids are below -1.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "db/fa/field/dbfield.h"
#include "db/fa/pp/propvalue.h"
#include "tests/trans/gtrac/model/model_db_fixture.h"
#include "trans/gtrac/model/gtrac_db.h"

using GTraC::Element;
using GTraC::Node;
using GField = GTraC::Field;

namespace {

// Word ids of the test set.
constexpr int psvThickness = 36;  // element scalar field
constexpr int psvOffset = 37;     // constant real
constexpr int psvOrient = 20;     // element vector field

class PropertySetValuesTest : public modeldbtest::ModelDbTest {
 protected:
  // Elements 5, 7, 9 (the set) and 11 (outside it), in the model and in
  // the database; scalar element field 3 and vector element field 4.
  void SetUp() override {
    ModelDbTest::SetUp();
    openFresh("psvalues");
    KdbRef<CoordinateFrame> frame;
    ASSERT_TRUE(CoordinateFrame::insert(frame, 0).isOk());
    ASSERT_TRUE(frame->set_label(0).isOk());
    ASSERT_TRUE(frame.update().isOk());
    for (int i = 1; i <= 6; ++i) nodeStore().insert(new Node(i, static_cast<float>(i), 0.0f, 0.0f, 0, 0));
    const int conn[4][3] = {{1, 2, 3}, {2, 3, 4}, {3, 4, 5}, {4, 5, 6}};
    const int ids[4] = {5, 7, 9, 11};
    for (int k = 0; k < 4; ++k) elementStore().insert(new Element(ids[k], 3, 3, conn[k]));
    ASSERT_EQ(gtracDbPutNodes(nodeStore()), 6);
    ASSERT_EQ(gtracDbPutElements(elementStore()), 4);

    // Entries deliberately out of element order.
    int id = 3;
    const int sElems[4] = {9, 5, 11, 7}, none[4] = {0, 0, 0, 0};
    const float sValues[4] = {0.9f, 0.5f, 1.1f, 0.7f};
    ASSERT_EQ(DbFCreateFieldDFemElem(&id, "thick", 0, 0, 124, 4, sElems, none, none, none, sValues), 0);
    id = 4;
    const int vElems[3] = {7, 9, 5};
    const float vValues[9] = {7, 70, 700, 9, 90, 900, 5, 50, 500};
    ASSERT_EQ(DbFCreateFieldDFemElem(&id, "orient", 0, 1, 124, 3, vElems, none, none, none, vValues), 0);

    set_ = new PropertySet(1, 2, 20, 1, 35, 1, 1, 6);
    set_->setName("shell");
    propertySetStore().insert(set_);
    // Added out of id order: the table follows the element order.
    for (int e : {9, 5, 7}) set_->addElementById(e);
  }

  // A word of the set given by field fieldId (read from the database).
  void addFieldWord(int wordId, int dataType, int fieldId) {
    GField* f = fieldStore().findOrCreate(fieldId);
    f->dbGet();
    PropertyWord w(wordId, dataType, 0.0f);
    w.setField(f);
    set_->setWord(w);
  }

  float wordReal(int wordId) const {
    PropertyWord w;
    EXPECT_TRUE(set_->getWord(wordId, w));
    return w.realValue();
  }

  Vector wordVector(int wordId) const {
    PropertyWord w;
    EXPECT_TRUE(set_->getWord(wordId, w));
    return w.vectorValue();
  }

  PropertySet* set_ = nullptr;
};

}  // namespace

TEST_F(PropertySetValuesTest, ScalarFieldAndConstantWordGiveOneValuePerElement) {
  addFieldWord(psvThickness, 1, 3);
  set_->setRealWord(psvOffset, 1, 2.5f);
  set_->buildElementValues();

  EXPECT_EQ(set_->valueColumns(), 1);  // the constant word has no column
  ASSERT_EQ(set_->elementValues().entries(), 3u);
  const float expected[3] = {0.5f, 0.7f, 0.9f};  // elements 5, 7, 9
  for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(set_->elementValues()[i], expected[i]) << i;

  const struct {
    int element;
    int position;
    float thickness;
  } cases[] = {{7, 1, 0.7f}, {5, 0, 0.5f}, {9, 2, 0.9f}};
  for (const auto& c : cases) {
    const Element* e = elementStore().find(c.element);
    EXPECT_EQ(set_->elementIndex(e), c.position) << c.element;
    set_->wordValuesFor(e);
    EXPECT_FLOAT_EQ(wordReal(psvThickness), c.thickness) << c.element;
    EXPECT_FLOAT_EQ(wordReal(psvOffset), 2.5f) << c.element;
  }

  // Element 11 is not in the set: no position, and the words keep the
  // values of the last element asked for.
  const Element* outside = elementStore().find(11);
  EXPECT_EQ(set_->elementIndex(outside), -1);
  set_->wordValuesFor(outside);
  EXPECT_FLOAT_EQ(wordReal(psvThickness), 0.9f);
  EXPECT_FLOAT_EQ(wordReal(psvOffset), 2.5f);
  set_->wordValuesAt(outside, 3);
  EXPECT_FLOAT_EQ(wordReal(psvThickness), 0.9f);
}

TEST_F(PropertySetValuesTest, ScalarAndVectorWordsShareTheTableInWordOrder) {
  addFieldWord(psvThickness, 1, 3);
  addFieldWord(psvOrient, 2, 4);
  set_->buildElementValues();

  const int n = 3;
  EXPECT_EQ(set_->valueColumns(), 4);
  ASSERT_EQ(set_->elementValues().entries(), static_cast<size_t>(4 * n));
  const float expected[12] = {0.5f, 0.7f, 0.9f, 5, 50, 500, 7, 70, 700, 9, 90, 900};
  for (size_t i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(set_->elementValues()[i], expected[i]) << i;

  for (int p = 0; p < n; ++p) {
    set_->wordValuesAt(nullptr, p);
    EXPECT_FLOAT_EQ(wordReal(psvThickness), expected[p]) << p;
    const Vector v = wordVector(psvOrient);
    EXPECT_FLOAT_EQ(v.x(), expected[n + 3 * p]) << p;
    EXPECT_FLOAT_EQ(v.y(), expected[n + 3 * p + 1]) << p;
    EXPECT_FLOAT_EQ(v.z(), expected[n + 3 * p + 2]) << p;
  }
}

TEST_F(PropertySetValuesTest, NothingIsBuiltWithoutElementsOrFieldWords) {
  set_->setRealWord(psvOffset, 1, 2.5f);
  set_->buildElementValues();
  EXPECT_EQ(set_->valueColumns(), 0);
  EXPECT_EQ(set_->elementValues().entries(), 0u);
  set_->wordValuesAt(nullptr, 0);
  EXPECT_FLOAT_EQ(wordReal(psvOffset), 2.5f);

  PropertySet empty(2, 2, 20, 1, 35, 1, 1, 6);
  GField* f = fieldStore().findOrCreate(3);
  f->dbGet();
  PropertyWord w(psvThickness, 1, 0.0f);
  w.setField(f);
  ASSERT_NE(w.field(), nullptr);
  empty.setWord(w);
  empty.buildElementValues();
  EXPECT_EQ(empty.valueColumns(), 0);
  EXPECT_EQ(empty.elementValues().entries(), 0u);
}

TEST_F(PropertySetValuesTest, WordFieldNotYetReadIsReadAndEvaluated) {
  // The field as a region read leaves it: a placeholder of the field id.
  GField* f = fieldStore().findOrCreate(3);
  ASSERT_TRUE(f->incomplete());
  PropertyWord w(psvThickness, 1, static_cast<DbObject*>(f));
  w.setRefKind(-1);
  ASSERT_EQ(w.field(), f);
  set_->setWord(w);
  ASSERT_TRUE(set_->getWord(psvThickness, w));
  ASSERT_EQ(w.owner(), set_);
  w.evaluateField();

  EXPECT_FALSE(f->incomplete());
  EXPECT_EQ(f->components(), 1);
  ASSERT_EQ(w.elementValues().entries(), 3u);
  const float expected[3] = {0.5f, 0.7f, 0.9f};
  for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(w.elementValues()[i], expected[i]) << i;
  EXPECT_FLOAT_EQ(w.realAt(elementStore().find(7)), 0.7f);
  EXPECT_FLOAT_EQ(w.realAt(elementStore().find(11)), w.realValue());
}

// Rows of a damaged database whose material, node, frame or field id is below -1 (the record fuzz
// target wrote such a frame id): the word refers to nothing and no object is made; rows naming
// the ids of objects refer to them.
TEST_F(PropertySetValuesTest, WordsNamingIdsBelowMinusOneReferToNothing) {
  const float vector[3] = {1.0f, 2.0f, 3.0f};
  const char text[32] = {};
  // slot: the row's id that the word's type reads (material, node, frame, field).
  const struct {
    const char* name;
    int type, slot, damaged, held;
    DbObject* (*ref)(const PropertyWord&);
  } rows[] = {
      {"material", 5, 0, -5, 7, [](const PropertyWord& w) -> DbObject* { return w.materialRef(); }},
      {"node", 8, 1, -2, 3, [](const PropertyWord& w) -> DbObject* { return w.nodeRef(); }},
      {"frame", 9, 2, INT32_MIN, 4, [](const PropertyWord& w) -> DbObject* { return w.coordFrameRef(); }},
      {"frame of a vector", 2, 2, -3, 4, [](const PropertyWord& w) -> DbObject* { return w.coordFrameRef(); }},
      {"field", 6, 3, -7, 3, [](const PropertyWord& w) -> DbObject* { return w.field(); }},
  };
  const int region = 30;
  int word = 40;
  testing::internal::CaptureStderr();
  for (const auto& r : rows)
    for (const bool damaged : {true, false}) {
      SCOPED_TRACE(std::string(r.name) + (damaged ? " damaged" : " held"));
      int ids[4] = {0, 0, 0, 0};
      ids[r.slot] = damaged ? r.damaged : r.held;
      ++word;
      ASSERT_EQ(DbCreatePhysPropValue(region, word, ids[0], r.type, 0, vector, text, ids[1], ids[2], ids[3]), 0);
      PropertyWord w(word);
      w.dbGet(region);
      const DbObject* o = r.ref(w);
      if (damaged) {
        EXPECT_EQ(o, nullptr);
      } else {
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->id(), r.held);
      }
    }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("an id below -1: ignored"), std::string::npos) << err;
  EXPECT_EQ(nodeStore().find(-2), nullptr);
  EXPECT_EQ(fieldStore().find(-7), nullptr);
  EXPECT_EQ(coordFrameStore().find(-3), nullptr);
}
