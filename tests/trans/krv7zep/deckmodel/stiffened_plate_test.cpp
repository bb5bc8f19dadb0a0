/*
 * Checks how stiffened plate records turn into property sets, laminated materials and value tables
 * of the neutral model. A test puts materials and property sets into the process-wide stores, adds
 * a plate to the reader stores, and attaches a composite of plies and perhaps a stiffener to the
 * plate found in the plate store. storeAll then fills the two-dimensional property set that has
 * the plate's id and adds the materials and fields it needs. The materials and sets have to be in
 * place before that call, because plies and plates refer to them by number.
 */
#include "trans/krv7zep/deckmodel/stiffened_plate.h"

#include "platform/rw/rwerr.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/deckmodel/reader_stores.h"
#include "tests/trans/gtrac/model/model_db_fixture.h"
#include "trans/krv7zep/deckmodel/zep_prop_set.h"

#include <gtest/gtest.h>

#include <climits>

#include <string>
#include <vector>

namespace {

// The neutral model's stores are process-wide: each test has them empty, and what it puts in them
// is deleted after it.
class CompositeTest : public testing::Test {
  modeldbtest::IsolatedModel stores_;
};
using StiffenedPlateTest = CompositeTest;

// The material goes into the process-wide store because a ply names its material only by id. It
// carries one constant model.
GTraC::Material* newMaterial(int id, int category = 1) {
  auto* m = new GTraC::Material(id, category, 2, 3, 0, "ply", "");
  m->addConstModel(GTraC::MatlConstModel(11, 1, 2, 3, 4, 5));
  materialStore().insert(m);
  return m;
}

// Sets with the same id can be held side by side, which the test of the property set choice
// depends on.
CZepPropSet* newSet(int id, int dimensionality = 2) {
  auto* s = new CZepPropSet(id, dimensionality, 0, 0, 0, 0, 0, 0);
  propertySetStore().insert(s);
  return s;
}

// A null material gives an empty name, so a failed comparison is reported and does not end the
// run.
std::string nameOf(const GTraC::Material* m) { return m ? m->name().data() : ""; }

TEST_F(CompositeTest, PliesSumAndConsistentOffsets) {
  CZepReaderStores model;
  newMaterial(7001);
  Composite c(7000);
  // The numbers of a ply are its material, thickness, angle and the offset of its middle. A ply of
  // thickness 1 that starts at 0 has its middle at 0.5.
  c.addPly(ZepraPly(7001, 1.0f, 0.0f, 0.5f));
  c.addPly(ZepraPly(7001, 2.0f, 90.0f, 2.0f));  // 0.5 + (1 + 2) / 2
  EXPECT_EQ(c.numPlies(), 2);
  EXPECT_FLOAT_EQ(c.totalThickness(), 3.0f);
  // The offsets are simply added, 0.5 + 2.0 = 2.5.
  EXPECT_FLOAT_EQ(c.offsetSum(), 2.5f);
  EXPECT_EQ(c.firstPlyMaterial(model)->id(), 7001);

  GTraC::Material lam(7002, 6, 2, 3, 1, "lam", "");
  // The warning about offsets goes to standard output, so the capture has to start before the
  // plies are added; empty output means that they fit together.
  testing::internal::CaptureStdout();
  EXPECT_EQ(c.addPliesTo(model, &lam), 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(lam.numPlies(), 2);
  EXPECT_EQ(lam.plyAt(1).angle(), 90.0f);
  EXPECT_EQ(lam.materialType(), 1);
  // The plies reach from 0 to 3, yet the laminate's own offset stays 0 and its flag unset.
  EXPECT_FLOAT_EQ(lam.laminateOffset(), 0.0f);
  EXPECT_EQ(lam.laminateOffsetFlag(), 0);
  // Equality disregards thickness, angle and offset, which all differ here.
  EXPECT_TRUE(ZepraPly(7001, 1, 0, 0) == ZepraPly(7001, 2, 3, 4));
}

TEST_F(CompositeTest, GapBetweenPliesWarns) {
  CZepReaderStores model;
  newMaterial(7011);
  // Two plies of thickness 1 need offsets (1 + 1) / 2 = 1 apart. A step of 1.5 leaves a gap of
  // 0.5, and it must be noticed wherever the first ply lies, at 0 or below it too.
  for (float firstOffset : {0.5f, 0.0f, -3.0f}) {
    Composite c(7010);
    c.addPly(ZepraPly(7011, 1.0f, 0.0f, firstOffset));
    c.addPly(ZepraPly(7011, 1.0f, 0.0f, firstOffset + 1.5f));
    GTraC::Material lam(7012, 6, 2, 3, 1, "lam", "");
    testing::internal::CaptureStdout();
    c.addPliesTo(model, &lam);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: inconsistent plate offsets\n") << firstOffset;
  }
}

TEST_F(StiffenedPlateTest, PlateWithoutStiffenerBecomesLaminatedComposite) {
  CZepReaderStores model;
  newMaterial(7101);
  CZepPropSet* set = newSet(7100);
  // The set starts with the plain ply material, so finding the laminate there later shows that it
  // was replaced.
  set->setMaterial(materialStore().find(7101));
  const int layers[2] = {7102, 7103};
  model.addStiffenedPlate(7100, 2, layers);
  // A layer record names its material, offset, thickness record and angle; the thickness itself is
  // looked up through 7104 or 7105.
  model.addGSLPlate(7102, 7101, 0.5f, 7104, 0.0f);
  model.addGSLPlate(7103, 7101, 1.5f, 7105, 45.0f);
  model.addGSLThick(7104, 1.0f);
  model.addGSLThick(7105, 1.0f);
  // Elements of the layers' thickness sets move into the plate's set.
  CZepPropSet* thick = newSet(7104);
  // Only layer thickness 7104 has a property set with elements. There is none for 7105, which must
  // not disturb the run.
  thick->addElement(7106);
  thick->addElement(7107);

  StiffenedPlateStore plates = model.stiffenedPlateStore();
  // The composite is attached through the same store object on which storeAll is called
  // afterwards.
  StiffenedPlate* plate = plates.find(7100);
  ASSERT_NE(plate, nullptr);
  auto* comp = new Composite(7100);
  comp->addPly(ZepraPly(7101, 1.0f, 0.0f, 0.5f));
  comp->addPly(ZepraPly(7101, 1.0f, 45.0f, 1.5f));
  plate->setComposite(comp);

  testing::internal::CaptureStdout();
  // The result counts the plates that were stored, not the plates held.
  EXPECT_EQ(plates.storeAll(model), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  EXPECT_EQ(set->dimensionality(), 2);
  EXPECT_EQ(set->genericElemType(), 51);
  EXPECT_EQ(set->geometricOption(), 25);
  EXPECT_EQ(set->condensationOption(), 35);
  // Formulation is 1 for a plate without a stiffener and 38 with one. Lamination is 3 when the set
  // gets a laminate and 1 when it keeps the ply material.
  EXPECT_EQ(set->formulationOption(), 1);
  EXPECT_EQ(set->laminationOption(), 3);
  EXPECT_EQ(set->dofOption(), 20);

  GTraC::Material* lam = set->material();
  ASSERT_NE(lam, nullptr);
  EXPECT_EQ(nameOf(lam), "GSL_composite_7100");
  EXPECT_EQ(std::string(lam->description().data()), " This material is constructed from GSPLATE entries");
  EXPECT_EQ(lam->category(), 6);
  EXPECT_EQ(lam->linearity(), 2);
  EXPECT_EQ(lam->directionality(), 3);
  EXPECT_EQ(lam->materialType(), 1);
  EXPECT_EQ(lam->numPlies(), 2);
  EXPECT_EQ(lam->numConstModels(), 1);
  // The laminate is not just referred to by the set; it is also entered in the material store
  // under its id.
  EXPECT_EQ(materialStore().find(lam->id()), lam);
  PropertyWord w;
  // Without a stiffener the set gets neither the stiffener material word 7615 nor a table word
  // such as 7701.
  EXPECT_FALSE(set->getWord(7615, w));
  EXPECT_FALSE(set->getWord(7701, w));
  EXPECT_EQ(set->numWords(), 1);

  EXPECT_EQ(set->entries(), 2);
  EXPECT_EQ(thick->entries(), 0);
  // The element's own reference to its set has to follow the move, or the element and the set
  // would disagree.
  EXPECT_EQ(elementStore().find(7106)->propertySet(), set);
}

// One ply and one stiffener material need no laminate, so the set takes over the ply's material
// itself.
TEST_F(StiffenedPlateTest, SingleMaterialStiffenerKeepsThePlyMaterial) {
  CZepReaderStores model;
  GTraC::Material* ply = newMaterial(7201);
  GTraC::Material* stiffMat = newMaterial(7202);
  CZepPropSet* set = newSet(7200);
  const int layers[1] = {7203};
  model.addStiffenedPlate(7200, 1, layers);

  StiffenedPlateStore plates = model.stiffenedPlateStore();
  StiffenedPlate* plate = plates.find(7200);
  auto* comp = new Composite(7200);
  comp->addPly(ZepraPly(7201, 0.8f, 0.0f, 0.4f));
  plate->setComposite(comp);
  auto* stiff = new Stiffener(7200);
  stiff->append(Stiffener::Section1, 10.0f);
  stiff->append(Stiffener::Section2, 20.0f);
  stiff->append(Stiffener::LayerValue1, 30.0f);
  stiff->append(Stiffener::LayerValue2, 40.0f);
  // The spacings repeat a value and are not sorted, so a table that sorted them or merged equal
  // ones would be noticed.
  stiff->append(Stiffener::Spacing, 60.0f);
  stiff->append(Stiffener::Spacing, 50.0f);
  stiff->append(Stiffener::Spacing, 60.0f);
  stiff->appendMaterial(stiffMat);
  plate->setStiffener(stiff);
  // The three spacings give three stiffeners, though each other list has a single entry.
  EXPECT_EQ(stiff->count(), 3);

  // The fields are counted beforehand so that just the ones added by storeAll are compared.
  const int fieldsBefore = fieldStore().entries();
  EXPECT_EQ(plates.storeAll(model), 1);
  EXPECT_EQ(set->formulationOption(), 38);
  EXPECT_EQ(set->laminationOption(), 1);
  EXPECT_EQ(set->material(), ply);

  PropertyWord w;
  // No laminate carries the ply's data here, so its thickness 0.8 is found in word 1080 and its
  // offset 0.4 in word 7616.
  ASSERT_TRUE(set->getWord(1080, w));
  EXPECT_FLOAT_EQ(w.realValue(), 0.8f);
  ASSERT_TRUE(set->getWord(7616, w));
  EXPECT_FLOAT_EQ(w.realValue(), 0.4f);
  ASSERT_TRUE(set->getWord(7615, w));
  EXPECT_EQ(w.materialRef(), stiffMat);

  EXPECT_EQ(fieldStore().entries(), fieldsBefore + 5);
  // Each table lists its values in the stiffeners' order, each value as its own key.
  const struct {
    // The differing values show which list feeds which word: LayerValue2 goes to 7701, Section1 to
    // 7702, Section2 to 7703, Spacing to 7704 and LayerValue1 to 7705.
    int word;
    std::vector<float> values;
  } tables[] = {{7701, {40.0f}}, {7702, {10.0f}}, {7703, {20.0f}}, {7704, {60.0f, 50.0f, 60.0f}}, {7705, {30.0f}}};
  for (const auto& t : tables) {
    ASSERT_TRUE(set->getWord(t.word, w)) << t.word;
    EXPECT_EQ(w.dataType(), 6);
    GTraC::Field* f = w.field();
    ASSERT_NE(f, nullptr) << t.word;
    // The field's name is built from the word and the set's id, as in PROP_FIELD_P7701R7200, which
    // keeps the tables of different plates apart.
    EXPECT_EQ(std::string(f->name().data()), "PROP_FIELD_P" + std::to_string(t.word) + "R7200");
    EXPECT_EQ(f->kind(), 1);
    EXPECT_EQ(f->xValues(), t.values) << t.word;
    EXPECT_EQ(f->values(), t.values) << t.word;
  }
}

TEST_F(StiffenedPlateTest, MixedStiffenerMaterialsGetALaminatedStiffenerMaterial) {
  CZepReaderStores model;
  newMaterial(7301);
  // This first stiffener material has category 4 and the second has 1, so the category 6 expected
  // below cannot have been copied from either.
  GTraC::Material* s1 = newMaterial(7302, 4);
  GTraC::Material* s2 = newMaterial(7303);
  CZepPropSet* set = newSet(7300);
  const int layers[1] = {7304};
  model.addStiffenedPlate(7300, 1, layers);
  StiffenedPlateStore plates = model.stiffenedPlateStore();
  StiffenedPlate* plate = plates.find(7300);
  auto* comp = new Composite(7300);
  comp->addPly(ZepraPly(7301, 1.0f, 0.0f, 0.5f));
  plate->setComposite(comp);
  auto* stiff = new Stiffener(7300);
  stiff->appendMaterial(s1);
  stiff->appendMaterial(s2);
  plate->setStiffener(stiff);

  EXPECT_EQ(plates.storeAll(model), 1);
  // Two different stiffener materials bring a laminate for the plate as well, even though it has
  // only one ply.
  EXPECT_EQ(set->laminationOption(), 3);
  GTraC::Material* lam = set->material();
  EXPECT_EQ(nameOf(lam), "GSL_composite_7300");
  PropertyWord w;
  ASSERT_TRUE(set->getWord(7615, w));
  GTraC::Material* sm = w.materialRef();
  ASSERT_NE(sm, nullptr);
  EXPECT_EQ(nameOf(sm), "GSL_stiffener_7300");
  // The composite takes its id first and the stiffener material takes the next one.
  EXPECT_EQ(sm->id(), lam->id() + 1);
  // A composite whose plies are the stiffeners' materials in order (without sections nor angles,
  // of thickness and angle 0), of the first stiffener material's kind otherwise.
  EXPECT_EQ(sm->category(), 6);
  EXPECT_EQ(sm->linearity(), 2);
  EXPECT_EQ(sm->directionality(), 3);
  EXPECT_EQ(sm->materialType(), 1);
  EXPECT_EQ(sm->numConstModels(), 1);
  ASSERT_EQ(sm->numPlies(), 2);
  GTraC::Material* const plies[] = {s1, s2};
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(sm->plyAt(k).material(), plies[k]) << k;
    EXPECT_EQ(sm->plyAt(k).thickness(), 0.0f) << k;
    EXPECT_EQ(sm->plyAt(k).angle(), 0.0f) << k;
  }
  EXPECT_EQ(materialStore().find(sm->id()), sm);
  // Sections that name no beam section give no values: no table, rather than an empty one
  // that the database refuses.
  for (int word = 7701; word <= 7705; ++word) EXPECT_FALSE(set->getWord(word, w)) << word;
}

// A stiffener whose material number names no material: its ply is left out and the run says so;
// the other stiffeners keep theirs.
TEST_F(StiffenedPlateTest, AStiffenerWithoutMaterialIsLeftOutOfTheStiffenerMaterialAndSaid) {
  CZepReaderStores model;
  newMaterial(7311);
  GTraC::Material* s1 = newMaterial(7312, 4);
  GTraC::Material* s3 = newMaterial(7313);
  CZepPropSet* set = newSet(7310);
  const int layers[1] = {7314};
  model.addStiffenedPlate(7310, 1, layers);
  StiffenedPlateStore plates = model.stiffenedPlateStore();
  StiffenedPlate* plate = plates.find(7310);
  auto* comp = new Composite(7310);
  comp->addPly(ZepraPly(7311, 1.0f, 0.0f, 0.5f));
  plate->setComposite(comp);
  auto* stiff = new Stiffener(7310);
  stiff->appendMaterial(s1);
  // The empty place is in the middle, so the test sees both the ply before it and the ply after
  // it.
  stiff->appendMaterial(nullptr);
  stiff->appendMaterial(s3);
  plate->setStiffener(stiff);

  testing::internal::CaptureStdout();
  EXPECT_EQ(plates.storeAll(model), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  // The warning counts stiffeners from 1, so the null at position 1 of the list is stiffener 2.
  EXPECT_NE(out.find("Warning: no material for stiffener 2 of stiffened plate 7310"), std::string::npos) << out;
  PropertyWord w;
  ASSERT_TRUE(set->getWord(7615, w));
  GTraC::Material* sm = w.materialRef();
  ASSERT_NE(sm, nullptr);
  ASSERT_EQ(sm->numPlies(), 2);
  EXPECT_EQ(sm->plyAt(0).material(), s1);
  // The third stiffener's material moves up to ply 1; ply numbers no longer match stiffener
  // numbers once one is left out.
  EXPECT_EQ(sm->plyAt(1).material(), s3);
}

TEST_F(StiffenedPlateTest, PropertySetChoice) {
  CZepReaderStores model;
  newMaterial(7401);
  // Two sets with the plate's id: the two-dimensional one is taken.
  CZepPropSet* beam = newSet(7400, 1);
  CZepPropSet* shell = newSet(7400, 2);
  const int layers[1] = {0};
  model.addStiffenedPlate(7400, 1, layers);
  model.addStiffenedPlate(7410, 1, layers);  // no set at all
  model.addStiffenedPlate(7420, 1, layers);  // only non-2D sets
  newSet(7420, 1);
  newSet(7420, 3);
  StiffenedPlateStore plates = model.stiffenedPlateStore();
  for (int id : {7400, 7410, 7420}) {
    auto* comp = new Composite(id);
    comp->addPly(ZepraPly(7401, 1.0f, 0.0f, 0.5f));
    plates.find(id)->setComposite(comp);
  }
  testing::internal::CaptureStdout();
  // One of the three plates finds a usable set. The other two are reported and passed over without
  // stopping the run.
  EXPECT_EQ(plates.storeAll(model), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  // Plate 7420 gives two lines: its sets are first found to be of the wrong dimensionality, and
  // then the search as a whole is reported as failed.
  EXPECT_EQ(out,
            "Couldn't find Property set 7410\n"
            "No matching property set for GEONO 7420\n"
            "Couldn't find Property set 7420\n");
  EXPECT_EQ(shell->genericElemType(), 51);
  // The one-dimensional set with the same id must stay as it was made.
  EXPECT_EQ(beam->genericElemType(), 0);
}

TEST_F(StiffenedPlateTest, RecordsKeepTheirLayers) {
  const int ids[3] = {4, 5, 6};
  StiffenedPlate p(9, 3, ids);
  EXPECT_EQ(p.numLayers(), 3);
  EXPECT_EQ(p.layerId(2), 6);
  EXPECT_EQ(p.composite(), nullptr);
  EXPECT_EQ(p.stiffener(), nullptr);
  // A plate without a composite has nothing to store and answers 0.
  EXPECT_EQ(p.store(), 0);
  GSL_ThickStore thick;
  GSL_Thick t(3, 1.5f);
  thick.insert(&t);
  EXPECT_EQ(thick.thicknessOf(3), 1.5f);
  // An unknown number gives thickness 0 and no error, so a caller cannot tell it from a stored 0.
  EXPECT_EQ(thick.thicknessOf(4), 0.0f);
}

// The composite and stiffener materials take the ids above the largest material id, counted past
// the largest int without wrapping: a material that would need an id past it is an error naming
// the plate.
TEST_F(StiffenedPlateTest, LaminateIdsStopAtTheLargestInt) {
  struct Case {
    int largest;    // the largest material id held: the ply material
    int composite;  // 0: an error
    int stiffener;  // 0: an error
  };
  // With INT_MAX - 2 held, two ids are left and both materials fit; with INT_MAX - 1 only the
  // composite fits; with INT_MAX neither does.
  const Case cases[] = {{INT_MAX - 2, INT_MAX - 1, INT_MAX}, {INT_MAX - 1, INT_MAX, 0}, {INT_MAX, 0, 0}};
  for (const Case& c : cases) {
    // Each case needs empty stores of its own, since an id near INT_MAX left from the case before
    // would decide the largest id of the next.
    modeldbtest::IsolatedModel stores;
    CZepReaderStores model;
    newMaterial(c.largest);
    // The stiffener materials have small ids, so the ply material still holds the largest one.
    GTraC::Material* s1 = newMaterial(7302, 4);
    GTraC::Material* s2 = newMaterial(7303);
    CZepPropSet* set = newSet(7300);
    const int layers[1] = {7304};
    model.addStiffenedPlate(7300, 1, layers);
    StiffenedPlateStore plates = model.stiffenedPlateStore();
    auto* comp = new Composite(7300);
    comp->addPly(ZepraPly(c.largest, 1.0f, 0.0f, 0.5f));
    plates.find(7300)->setComposite(comp);
    auto* stiff = new Stiffener(7300);
    stiff->appendMaterial(s1);
    stiff->appendMaterial(s2);
    plates.find(7300)->setStiffener(stiff);
    if (c.stiffener != 0) {
      EXPECT_EQ(plates.storeAll(model), 1);
      ASSERT_NE(set->material(), nullptr);
      EXPECT_EQ(set->material()->id(), c.composite);
      PropertyWord w;
      ASSERT_TRUE(set->getWord(7615, w));
      ASSERT_NE(w.materialRef(), nullptr);
      EXPECT_EQ(w.materialRef()->id(), c.stiffener);
      continue;
    }
    try {
      plates.storeAll(model);
      // Reached only when storeAll returns normally, which is wrong for a case without enough ids.
      ADD_FAILURE() << c.largest;
    } catch (const RWxmsg& e) {
      const std::string what = c.composite == 0 ? "the composite" : "the stiffener material";
      EXPECT_EQ(std::string(e.why()),
                "No material id is left above 2147483647 for " + what + " of stiffened plate 7300");
    }
    // The composite is stored before the stiffener material asks for its id, so it remains in the
    // store after the error.
    if (c.composite != 0) EXPECT_NE(materialStore().find(c.composite), nullptr);
    // In both error cases the largest id is exactly INT_MAX, held by the composite or by the ply
    // material, so nothing wrapped round to a negative id.
    EXPECT_EQ(materialStore().maxId(), INT_MAX);
  }
}

}  // namespace
