// GELREF1: pins, eccentricities, transformations, property sets, thickness.
#include <cstdio>
#include <string>
#include <vector>

#include "cards_fixture.h"
#include "trans/krv7zep/cards/gelref1card.h"
#include "trans/krv7zep/cards/zepnode.h"
#include "trans/krv7zep/deckmodel/zep_prop_set.h"

namespace {

using cardtest::CardDeckTest;

CZepElem* zepElem(int id) { return zepElemOf(elementStore().find(id)); }

std::vector<int> assocIds(GECCENAssocStore& store, int number) {
  std::vector<int> ids;
  if (GECCENAssoc* a = store.find(number))
    for (int i = 0; i < a->numElements(); ++i) ids.push_back(a->elementId(i));
  return ids;
}

// Three beams of one section number whose materials are 3, 4 and 3: the second makes a copy of
// the section's set under the same id, which the third finds beside it.
std::string gelref1SharedSectionDeck(int section) {
  auto line = [](const char* keyword, std::vector<double> values) {
    std::string s = keyword;
    s.resize(8, ' ');
    for (size_t i = 0; i < values.size(); ++i) {
      if (i > 0 && i % 4 == 0) s += "\n        ";
      char field[32];
      std::snprintf(field, sizeof field, "%16.8E", values[i]);
      s += field;
    }
    return s + "\n";
  };
  const double g = section;
  std::string s = line("IDENT", {1, 1, 1});
  for (int n = 1; n <= 4; ++n) s += line("GCOORD", {double(n), double(n), 0, 0});
  for (int e = 1; e <= 3; ++e) s += line("GELMNT1", {200.0 + e, double(e), 15, 0, double(e), e + 1.0});
  s += line("GELREF1", {1, 3, 0, 0, 0, 0, 0, 0, g, 0, 0, 7});
  s += line("GELREF1", {2, 4, 0, 0, 0, 0, 0, 0, g, 0, 0, 7});
  s += line("GELREF1", {3, 3, 0, 0, 0, 0, 0, 0, g, 0, 0, 7});
  s += line("GIORH", {g, 300, 10, 150, 20, 150, 20, 1, 1});
  s += line("GUNIVEC", {7, 0, 1, 0});
  s += line("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0});
  s += line("MISOSEL", {4, 7e10, 0.33, 2700, 0, 0});
  return s + line("IEND", {0, 0, 0, 0});
}

// Two translations in one process, each with a section number held by two sets: each reports its
// own, once.
TEST_F(CardDeckTest, EachTranslationReportsItsOwnDuplicateSetIds) {
  for (int section : {11, 12}) {
    SCOPED_TRACE(section);
    readDeckText("shared" + std::to_string(section) + ".fem", gelref1SharedSectionDeck(section));
    passes();
    const std::string line = "Duplicate property set IDs encountered: " + std::to_string(section) + "\n";
    EXPECT_NE(storeOut_.find(line), std::string::npos) << storeOut_;
    EXPECT_EQ(storeOut_.find("Duplicate property set IDs"), storeOut_.rfind("Duplicate property set IDs")) << storeOut_;
  }
}

TEST_F(CardDeckTest, BeamReferencesRecordPinsEccentricitiesAndTransformation) {
  readDeck("gelref1_beam.fem");
  ASSERT_EQ(deck_->status(), 0);
  // The GNODE line after the node-wise values is a card of its own.
  EXPECT_EQ(count("GELREF1 "), 4u);
  EXPECT_EQ(count("GNODE   "), 1u);
  EXPECT_EQ(rej(), std::string(CZepDeck::kRejectHeader) + "\n");
  auto* first = card<CZepGELREF1Card>("GELREF1 ");
  EXPECT_EQ(first->nodeCount(), 2);
  EXPECT_EQ(first->fixation(0), 1.0f);
  EXPECT_EQ(first->fixation(1), 2.0f);
  passes();

  EXPECT_EQ(zepElem(1)->pinCode(0), 1);
  EXPECT_EQ(zepElem(1)->pinCode(1), 2);
  // Three-node beam: the pin is ignored, the transformation recorded.
  EXPECT_EQ(zepElem(2)->pinCode(0), 0);
  EXPECT_NE(storeOut_.find("Pin joint Ignored - specified for 3 noded beam : 2\n"), std::string::npos) << storeOut_;
  EXPECT_EQ(zepElem(2)->transformationNumber(), 7);
  ASSERT_NE(transnoAssocStore().find(7), nullptr);
  EXPECT_EQ(transnoAssocStore().find(7)->element(0), elementStore().find(2));
  // Whole-element eccentricity 5 on a two-node beam: both ends, middle ignored.
  EXPECT_EQ(zepElem(3)->eccentricityNumber(CZepElem::EccStart), 5);
  EXPECT_EQ(zepElem(3)->eccentricityNumber(CZepElem::EccEnd), 5);
  EXPECT_EQ(assocIds(geccenStartStore(), 5), std::vector<int>{3});
  EXPECT_EQ(assocIds(geccenEndStore(), 5), std::vector<int>{3});
  EXPECT_NE(storeOut_.find("Mid node eccentricity Ignored - specified for the 2 noded beam: 3\n"), std::string::npos);
  // Node-wise eccentricities of a three-node beam: start, middle, end.
  EXPECT_EQ(zepElem(4)->eccentricityNumber(CZepElem::EccStart), 11);
  EXPECT_EQ(zepElem(4)->eccentricityNumber(CZepElem::EccMiddle), 12);
  EXPECT_EQ(zepElem(4)->eccentricityNumber(CZepElem::EccEnd), 13);
  EXPECT_EQ(assocIds(geccenStartStore(), 11), std::vector<int>{4});
  EXPECT_EQ(assocIds(geccenMidStore(), 12), std::vector<int>{4});
  EXPECT_EQ(assocIds(geccenEndStore(), 13), std::vector<int>{4});
  // GEONO 0 on beams: no property set.
  for (int e = 1; e <= 4; ++e) EXPECT_EQ(elementStore().find(e)->propertySet(), nullptr);
  EXPECT_EQ(propertySetStore().entries(), 0);
  EXPECT_EQ(nodeStore().find(1)->externalNumber(), 501);
}

class SolidGeonoTest : public CardDeckTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SolidGeonoTest, SolidWithoutGeonoGetsNewSolidSet) {
  const bool taken = GetParam();
  if (taken) propertySetStore().insert(new CZepPropSet(999, 2, 51, 25, 35, 1, 1, 20));
  readDeck("gelref1_solid.fem");
  auto* beamSet = new CZepPropSet(20, 1, 20, 2, 37, 1, 1, 20);
  propertySetStore().insert(beamSet);
  passes();

  const int expectId = taken ? 1000 : 999;
  PropertySet* set = elementStore().find(1)->propertySet();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->id(), expectId);
  EXPECT_EQ(set->name(), "SOLID." + std::to_string(expectId));
  EXPECT_EQ(set->condensationOption(), 30);
  EXPECT_EQ(set->dimensionality(), 3);
  ASSERT_NE(set->material(), nullptr);
  EXPECT_EQ(set->material()->id(), 3);
  EXPECT_NE(set->find(1), nullptr);

  // GEONO 20 names a beam set and nothing else: the element is not imported.
  EXPECT_EQ(elementStore().find(2)->propertySet(), nullptr);
  EXPECT_NE(storeOut_.find("No matching GEONO with same property type. Element 2 not imported. \n"), std::string::npos)
      << storeOut_;
  EXPECT_EQ(beamSet->entries(), 0);
}

INSTANTIATE_TEST_SUITE_P(FreeOrTaken, SolidGeonoTest, ::testing::Bool());

// A solid without GEONO makes the set "SOLID.999" of its material; a shell of
// the same material looked up by material must not take that solid set.
TEST_F(CardDeckTest, ShellOfTheMaterialOfASolidSetGetsAShellSet) {
  readDeck("gelref1_solid_and_shell.fem");
  ASSERT_EQ(deck_->status(), 0);
  passes();
  PropertySet* solid = elementStore().find(1)->propertySet();
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(solid->dimensionality(), 3);
  PropertySet* shell = elementStore().find(2)->propertySet();
  ASSERT_NE(shell, nullptr);
  EXPECT_NE(shell, solid);
  EXPECT_EQ(shell->dimensionality(), 2);
  EXPECT_EQ(shell->id(), 12);
  ASSERT_NE(shell->material(), nullptr);
  EXPECT_EQ(shell->material()->id(), 3);
  EXPECT_EQ(storeOut_.find("not imported"), std::string::npos) << storeOut_;
}

// Four solids of material 3 without a geometry number, the second and the fourth naming
// transformations 7 and 8: the first and the third share one set, each rotated solid gets a set
// of its own that holds its transformation, so no solid takes another's axes.
TEST_F(CardDeckTest, SolidsOfOneMaterialShareASetOnlyWithTheirTransformation) {
  auto line = [](const char* keyword, std::vector<double> values) {
    std::string s = keyword;
    s.resize(8, ' ');
    for (size_t i = 0; i < values.size(); ++i) {
      if (i > 0 && i % 4 == 0) s += "\n        ";
      char field[32];
      std::snprintf(field, sizeof field, "%16.8E", values[i]);
      s += field;
    }
    return s + "\n";
  };
  std::string d = line("IDENT", {1, 1, 1});
  for (int n = 1; n <= 4; ++n) d += line("GCOORD", {double(n), double(n % 2), double(n / 3), double(n / 4)});
  for (int e = 1; e <= 4; ++e) d += line("GELMNT1", {1000.0 + e, double(e), 33, 0, 1, 2, 3, 4});
  const double transformation[4] = {0, 7, 0, 8};
  for (int e = 1; e <= 4; ++e) d += line("GELREF1", {double(e), 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, transformation[e - 1]});
  d += line("BNTRCOS", {7, 0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0});
  d += line("BNTRCOS", {8, 0, 0, 1, 0, 1, 0, -1, 0, 0, 0, 0});
  d += line("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0});
  readDeckText("solids_by_transformation.fem", d + line("IEND", {0, 0, 0, 0}));
  ASSERT_EQ(deck_->status(), 0);
  passes();
  PropertySet* set[4] = {};
  for (int e = 1; e <= 4; ++e) {
    set[e - 1] = elementStore().find(e)->propertySet();
    ASSERT_NE(set[e - 1], nullptr) << e;
    EXPECT_EQ(set[e - 1]->condensationOption(), 30) << e;
    ASSERT_NE(set[e - 1]->material(), nullptr) << e;
    EXPECT_EQ(set[e - 1]->material()->id(), 3) << e;
  }
  EXPECT_EQ(set[0], set[2]);
  EXPECT_NE(set[1], set[0]);
  EXPECT_NE(set[3], set[0]);
  EXPECT_NE(set[3], set[1]);
  EXPECT_EQ(set[0]->id(), 999);
  for (int e : {2, 4}) {
    auto* zep = dynamic_cast<CZepPropSet*>(set[e - 1]);
    ASSERT_NE(zep, nullptr);
    EXPECT_EQ(zep->transformationNumber(), transformation[e - 1]);
    PropertyWord word;
    ASSERT_TRUE(set[e - 1]->getWord(21, word)) << e;
    ASSERT_NE(word.coordFrameRef(), nullptr) << e;
    EXPECT_EQ(word.coordFrameRef()->id(), transformation[e - 1]);
  }
  PropertyWord word;
  EXPECT_FALSE(set[0]->getWord(21, word));
}

// A geometry number without a thickness card (thickness 0) gives its set no thickness word,
// which leaves the word to the thickness a stiffened plate's layers give the set.
TEST_F(CardDeckTest, AShellGeonoWithoutThicknessGivesNoThicknessWord) {
  for (int m : {3, 4, 5}) materialStore().insert(new GTraC::Material(m, 1, 1, 1, 0));
  readDeck("gelref1_shell.fem");
  ASSERT_EQ(deck_->status(), 0);
  preProcess();
  ASSERT_NE(model_->thickGeonoStore().find(30), nullptr);
  model_->thickGeonoStore().find(30)->setThickness(0.0f);
  store();
  postProcess();
  PropertySet* single = elementStore().find(2)->propertySet();
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->id(), 30);
  PropertyWord word;
  EXPECT_FALSE(single->getWord(1080, word));
  single->setRealWord(1080, 1, 0.04f);
  ASSERT_TRUE(single->getWord(1080, word));
  EXPECT_EQ(word.realValue(), 0.04f);
}

TEST_F(CardDeckTest, ShellReferencesFindOrMakeSetsAndThickness) {
  for (int m : {3, 4, 5}) materialStore().insert(new GTraC::Material(m, 1, 1, 1, 0));
  auto* beamSet = new CZepPropSet(40, 1, 20, 2, 37, 1, 1, 20);
  beamSet->setName("BEAM40");
  auto* material6 = new GTraC::Material(6, 1, 1, 1, 0);
  materialStore().insert(material6);
  beamSet->setMaterial(material6);
  propertySetStore().insert(beamSet);
  beamSet->addElement(900);

  readDeck("gelref1_shell.fem");
  ASSERT_EQ(deck_->status(), 0);
  preProcess();
  EXPECT_TRUE(model_->geometryNumbers().contains(12));  // marked before any GELREF1 is stored
  EXPECT_EQ(model_->maxGeono(), 40);
  const struct {
    int geono;
    float thickness;
  } thick[] = {{30, 0.25f}, {31, 0.1f}, {32, 0.2f}};
  for (const auto& t : thick) {
    ASSERT_NE(model_->thickGeonoStore().find(t.geono), nullptr) << t.geono;
    model_->thickGeonoStore().find(t.geono)->setThickness(t.thickness);
  }
  store();
  postProcess();

  // Marked GEONO: a shell set of that id, named by the TEXT card afterwards.
  PropertySet* marked = elementStore().find(1)->propertySet();
  ASSERT_NE(marked, nullptr);
  EXPECT_EQ(marked->id(), 12);
  EXPECT_EQ(marked->name(), "DECK_PLATE");
  EXPECT_EQ(marked->condensationOption(), 35);
  PropertyWord word;
  EXPECT_FALSE(marked->getWord(1080, word));

  // One GEONO of material 4: the set by material with a constant thickness.
  PropertySet* single = elementStore().find(2)->propertySet();
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->id(), 30);
  EXPECT_EQ(single->altID(), 30);
  EXPECT_EQ(single->name(), "GELTH_variable_M4_F1");
  ASSERT_TRUE(single->getWord(1080, word));
  EXPECT_EQ(word.dataType(), 1);
  EXPECT_EQ(word.realValue(), 0.25f);

  // Two GEONOs of material 5: one set, thickness and integration-point fields.
  PropertySet* shared = elementStore().find(3)->propertySet();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(elementStore().find(4)->propertySet(), shared);
  EXPECT_EQ(shared->name(), "GELTH_variable_M5_F1");
  ASSERT_TRUE(shared->getWord(1080, word));
  GTraC::Field* field = word.field();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->name(), "elem_thickness_mat_5");
  ASSERT_EQ(field->numPoints(), 2);
  EXPECT_EQ(field->point(0)->entityId(), 1003);
  EXPECT_FLOAT_EQ(field->point(0)->value(), 0.1f);
  EXPECT_EQ(field->point(1)->entityId(), 1004);
  EXPECT_FLOAT_EQ(field->point(1)->value(), 0.2f);
  ASSERT_TRUE(shared->getWord(1071, word));
  ASSERT_NE(word.field(), nullptr);
  EXPECT_EQ(word.field()->name(), "shell_int_pts_5");
  EXPECT_NE(fieldStore().find(word.field()->id()), nullptr);

  // A beam set of another material is copied for material 7.
  PropertySet* copy = elementStore().find(5)->propertySet();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, beamSet);
  EXPECT_EQ(copy->id(), 40);
  EXPECT_EQ(copy->name(), "BEAM40_M7_F1");
  EXPECT_EQ(copy->material()->id(), 7);
  EXPECT_EQ(copy->entries(), 1);
  EXPECT_EQ(beamSet->entries(), 1);
  auto* zepCopy = dynamic_cast<CZepPropSet*>(copy);
  ASSERT_NE(zepCopy, nullptr);
  ASSERT_EQ(zepCopy->linkedSetCount(), 1);
  EXPECT_EQ(zepCopy->linkedSet(0), beamSet);
  ASSERT_EQ(beamSet->linkedSetCount(), 1);
  EXPECT_EQ(beamSet->linkedSet(0), zepCopy);

  const std::string log = mlg();
  EXPECT_NE(log.find("GELREF: adding elem_nodal field for thickness to GELTH_variable_M5_F1\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("GELREF: adding field for int. pts. to GELTH_variable_M5_F1\n"), std::string::npos);
  EXPECT_NE(log.find("GELREF: reusing field for thickness in GELTH_variable_M5_F1\n"), std::string::npos);
}

// One GELREF1 card per list option: -1 with node-wise values (more than the lists hold, fewer
// than the options share, a transformation taking its first value), 0, and positive options
// spread over their lists. Each card reads, pre-processes and stores its lists as such.
TEST_F(CardDeckTest, ReferenceListsFollowEachOption) {
  struct Case {
    int element, type;          // 15: two-node beam, 23: three-node beam
    float options[4];           // GEONO, fixation, eccentricity, transformation
    std::vector<float> values;  // node-wise values
    int nodeCount;
    float geono[8], ecc[4], fix[2];
    float transformation;
    int stored[6];  // element's pins 1 and 2, eccentricities start, end, middle, transformation
  } cases[] = {
      {1,
       15,
       {-1, -1, -1, -1},
       {21, 22, 1, 2, 31, 32, 41, 42},
       2,
       {21, 22},
       {31, 32},
       {1, 2},
       41,
       {1, 2, 31, 32, 0, 41}},
      {2, 15, {0, 0, 0, 0}, {}, 0, {}, {}, {}, 0, {0, 0, 0, 0, 0, 0}},
      {3, 15, {7, 3, 5, 9}, {}, 0, {7}, {5, 5, 5, 5}, {3, 3}, 9, {3, 3, 5, 5, 0, 9}},
      // Four values over two options with the last one 0: one node, the rest ignored.
      {4, 15, {6, 0, -1, -1}, {4, 5, 88, 0}, 1, {6}, {4}, {}, 5, {0, 0, 4, 0, 0, 5}},
      {5, 23, {0, 0, -1, 0}, {11, 12, 13}, 3, {}, {11, 12, 13}, {}, 0, {0, 0, 11, 13, 12, 0}},
      // Ten GEONOs: the list keeps eight, the node count all ten.
      {6,
       15,
       {-1, 0, 0, 0},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       10,
       {1, 2, 3, 4, 5, 6, 7, 8},
       {},
       {},
       0,
       {0, 0, 0, 0, 0, 0}},
  };
  auto line = [](const char* lead, const std::vector<float>& v) {
    std::string text = lead;
    for (float x : v) {
      char field[32];
      std::snprintf(field, sizeof field, "%16.8E", static_cast<double>(x));
      text += field;
    }
    return text + "\n";
  };
  std::string deck = line("GCOORD  ", {1, 0, 0, 0}) + line("GCOORD  ", {2, 1, 0, 0}) + line("GCOORD  ", {3, 2, 0, 0});
  for (const Case& c : cases) {
    deck += line("GELMNT1 ",
                 {static_cast<float>(1000 + c.element), static_cast<float>(c.element), static_cast<float>(c.type), 0});
    deck += line("        ", c.type == 15 ? std::vector<float>{1, 2} : std::vector<float>{1, 2, 3});
  }
  // The references after the elements, in an order of their own.
  for (int k : {3, 0, 5, 1, 4, 2}) {
    const Case& c = cases[k];
    deck += line("GELREF1 ", {static_cast<float>(c.element), 3, 0, 0});
    deck += line("        ", {99, 99, 99, 99});
    deck += line("        ", {c.options[0], c.options[1], c.options[2], c.options[3]});
    for (size_t i = 0; i < c.values.size(); i += 4)
      deck +=
          line("        ", std::vector<float>(c.values.begin() + static_cast<long>(i),
                                              c.values.begin() + static_cast<long>(std::min(i + 4, c.values.size()))));
  }
  deck += line("IEND    ", {0, 0, 0, 0});
  readDeckText("lists.fem", deck);
  ASSERT_EQ(deck_->status(), 0);
  ASSERT_EQ(count("GELREF1 "), 6u);
  passes();

  for (size_t k = 0; k < 6; ++k) {
    auto* card = this->card<CZepGELREF1Card>("GELREF1 ", k);
    const auto found =
        std::find_if(std::begin(cases), std::end(cases), [card](const Case& c) { return c.element == card->id(); });
    ASSERT_NE(found, std::end(cases)) << card->id();
    const Case& c = *found;
    SCOPED_TRACE(c.element);
    EXPECT_EQ(card->geonoOption(), c.options[0]);
    EXPECT_EQ(card->fixationOption(), c.options[1]);
    EXPECT_EQ(card->eccentricityOption(), c.options[2]);
    EXPECT_EQ(card->transformationOption(), c.transformation);
    EXPECT_EQ(card->nodeCount(), c.nodeCount);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(card->geono(i), c.geono[i]) << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(card->eccentricity(i), c.ecc[i]) << i;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(card->fixation(i), c.fix[i]) << i;
    EXPECT_EQ(card->geono(-1), 0.0f);
    EXPECT_EQ(card->geono(8), 0.0f);
    EXPECT_EQ(card->eccentricity(4), 0.0f);
    EXPECT_EQ(card->fixation(2), 0.0f);

    // Pre-process: the element uses each GEONO of its list at its node position, or its GEONO
    // option as a whole.
    const int listed = c.options[0] > 0 ? 1 : std::min(c.nodeCount, 8);
    for (int i = 0; i < listed; ++i) {
      const int geono = static_cast<int>(c.geono[i]);
      const int position = c.options[0] > 0 ? 0 : i + 1;
      CThickGeono* t = model_->thickGeonoStore().find(geono);
      ASSERT_NE(t, nullptr) << geono;
      bool used = false;
      for (int u = 0; u < t->numUsers(); ++u)
        used = used || (t->userMaterial(u) == c.element && t->userPosition(u) == position);
      EXPECT_TRUE(used) << geono << " at " << position;
    }

    CZepElem* e = zepElem(c.element);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->pinCode(0), c.stored[0]);
    EXPECT_EQ(e->pinCode(1), c.stored[1]);
    EXPECT_EQ(e->eccentricityNumber(CZepElem::EccStart), c.stored[2]);
    EXPECT_EQ(e->eccentricityNumber(CZepElem::EccEnd), c.stored[3]);
    EXPECT_EQ(e->eccentricityNumber(CZepElem::EccMiddle), c.stored[4]);
    EXPECT_EQ(e->transformationNumber(), c.stored[5]);
    EXPECT_EQ(e->geometryNumber(), static_cast<int>(c.options[0]));
  }

  // A copy of a card keeps its lists; the copy and the card end on their own.
  auto* listed = card<CZepGELREF1Card>("GELREF1 ", 1);
  ASSERT_EQ(listed->id(), 1);
  {
    CZepGELREF1Card copy(*listed);
    CZepGELREF1Card assigned;
    assigned = copy;
    const CZepGELREF1Card& same = assigned;
    assigned = same;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(assigned.geono(i), listed->geono(i)) << i;
    EXPECT_EQ(copy.fixation(1), 2.0f);
    EXPECT_EQ(assigned.eccentricity(1), 32.0f);
  }
  EXPECT_EQ(listed->eccentricity(1), 32.0f);
}

// A card keeps room for its lists only when an option asks for them.
static_assert(sizeof(CZepGELREF1Card) <= 40);

TEST(ZepGelref1, ElementAndPropertyClasses) {
  const struct {
    int type, dim, formulation;
  } cases[] = {{11, 0, 1}, {15, 1, 1}, {23, 1, 1}, {24, 2, 1}, {35, 2, 1}, {59, 2, 34}, {60, 2, 34}, {31, 3, 1}};
  for (const auto& c : cases) {
    int dim = -1, formulation = -1;
    CZepGELREF1Card::elementClass(c.type, dim, formulation);
    EXPECT_EQ(dim, c.dim) << c.type;
    EXPECT_EQ(formulation, c.formulation) << c.type;
  }
  EXPECT_EQ(CZepGELREF1Card::propertyClass(18), 0);
  EXPECT_EQ(CZepGELREF1Card::propertyClass(42), 1);
  EXPECT_EQ(CZepGELREF1Card::propertyClass(30), 3);
  EXPECT_EQ(CZepGELREF1Card::propertyClass(35), 2);
}

}  // namespace
