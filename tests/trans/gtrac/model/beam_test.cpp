// Beam sections of the neutral model with the beam section library.
#include <gtest/gtest.h>

#include <string>

#include "db/fa/beamsect/dbbeamsect.h"
#include "elementprops/beams/BLDbBeamSect.h"
#include "platform/rw/rwerr.h"
#include "tests/db/pref/dbmodeltest.h"
#include "tests/trans/krv7zep/isolated_store.h"
#include "trans/gtrac/model/beam.h"
#include "trans/gtrac/model/field.h"
#include "db/fa/pp/propvalue.h"
#include "trans/gtrac/model/gtrac_db.h"
#include "trans/gtrac/model/gtrac_fem.h"
#include "trans/gtrac/model/property_set.h"

namespace {

using ztest::IsolatedStore;

TEST(BeamModel, PropertyIdsByKindCode) {
  // One beam goes through both kinds on purpose: the second call writes over the first, so slot 16
  // still shows kind 1's 4026 while slot 0 changes from 1 to 4070.
  Beam b(1);
  b.setPropertyIds(1);
  EXPECT_EQ(b.propertyId(0), 1);
  EXPECT_EQ(b.propertyId(16), 4026);
  EXPECT_EQ(b.propertyId(20), 0);
  b.setPropertyIds(2);
  EXPECT_EQ(b.kindCode(), 2);
  EXPECT_EQ(b.propertyId(0), 4070);
  EXPECT_EQ(b.propertyId(4), 4081);
  EXPECT_EQ(b.propertyId(20), 4087);
  EXPECT_EQ(b.propertyId(26), 4095);
  EXPECT_EQ(b.propertyId(29), 4098);
  // Slots the kind-2 table does not name keep what they held.
  EXPECT_EQ(b.propertyId(16), 4026);
  // Slots that neither kind has filled remain 0.
  for (int s : {5, 17, 18, 19, 22, 23, 24, 25}) EXPECT_EQ(b.propertyId(s), 0) << s;
  // A fresh beam, so that nothing left from kinds 1 and 2 can hide that kind 5 leaves slot 0
  // empty.
  Beam c(2);
  c.setPropertyIds(5);
  EXPECT_EQ(c.kindCode(), 5);
  EXPECT_EQ(c.propertyId(14), 4044);
  EXPECT_EQ(c.propertyId(15), 4045);
  EXPECT_EQ(c.propertyId(0), 0);
}

TEST(BeamModel, RecordConstructorFillsSixSlots) {
  // Three values for six slots: the constructor has to clear the other three, which the loops
  // below check.
  const float dims[3] = {1.5f, 2.5f, 3.5f};
  Beam b(7, "HEXA", "hex", 3, dims);
  EXPECT_EQ(b.id(), 7);
  EXPECT_STREQ(b.typeName().data(), "HEXA");
  EXPECT_STREQ(b.name().data(), "hex");
  EXPECT_EQ(b.dimensionCount(), 3);
  EXPECT_EQ(b.dimension(2), 3.5f);
  for (int i = 3; i < 6; ++i) EXPECT_EQ(b.dimension(i), 0.0f);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(b.dimensionField(i), nullptr);
  EXPECT_FALSE(b.hasFieldDimensions());
  // A beam built from a card counts as incomplete and has library id 0 until it has been written
  // to or read from the library.
  EXPECT_TRUE(b.incomplete());
  EXPECT_EQ(b.libraryId(), 0);
  EXPECT_EQ(b.kindCode(), 2);
}

// Gives each test a model database and its own hold on the process-wide beam and field stores. The
// two members are built before SetUp runs and destroyed after TearDown, so they outlast the
// database work of the test.
class BeamDbTest : public dbmodeltest::ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    // The section counter is global to the process. Set back to -1, it makes the first section of
    // each test entry 1, and the tests check entries by number.
    BLSectionIdCounter = -1;
  }
  void TearDown() override {
    // Reset again so that a count belonging to this test's database does not reach whatever runs
    // next in the process.
    BLSectionIdCounter = -1;
    ModelDbTest::TearDown();
  }
  IsolatedStore<Beam> beams_{beamStore()};
  IsolatedStore<GTraC::Field> fields_{fieldStore()};
};

TEST_F(BeamDbTest, PutAndReadBackGiveTheSameSections) {
  auto* field = new GTraC::Field(31);
  // The library keeps a field dimension as a field id; reading back looks the id up in this store,
  // which is how r2 below ends with this very pointer.
  fieldStore().insert(field);
  const float bar[2] = {2.0f, 3.0f};
  const float tube[2] = {5.0f, 4.0f};
  auto* b1 = new Beam(10, "BAR", "bar_h3w2", 2, bar);
  auto* b2 = new Beam(20, "TUBE", "pipe", 2, tube);
  b2->setDimensionField(1, field);
  beamStore().insert(b1);
  beamStore().insert(b2);
  testing::internal::CaptureStdout();
  EXPECT_EQ(gtracDbPutBeams(beamStore()), 2);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" GEONO[10] written to beam library entry: 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" GEONO[20] written to beam library entry: 2\n"), std::string::npos) << out;
  EXPECT_EQ(b1->libraryId(), 1);
  EXPECT_EQ(b2->libraryId(), 2);
  // Writing the beams this way leaves the card's id alone and records the entry only in libraryId;
  // CGtracFEM::insertBeams, tested below, renumbers the beam itself.
  EXPECT_EQ(b1->id(), 10);

  // Placeholders of the library ids, read as the forward direction does.
  BeamStore store;
  store.insert(new Beam(1));
  store.insert(new Beam(2));
  // Id 0 names no section: it is left out of the count of 2 and its placeholder stays incomplete.
  store.insert(new Beam(0));
  EXPECT_EQ(Beam::dbGetReferenced(store), 2);
  Beam* r1 = store.find(1);
  Beam* r2 = store.find(2);
  EXPECT_STREQ(r1->typeName().data(), "BAR");
  EXPECT_STREQ(r1->name().data(), "bar_h3w2");
  EXPECT_EQ(r1->dimensionCount(), 2);
  EXPECT_EQ(r1->dimension(0), 2.0f);
  EXPECT_EQ(r1->dimension(1), 3.0f);
  EXPECT_FALSE(r1->hasFieldDimensions());
  EXPECT_FALSE(r1->incomplete());
  // Kind 2 properties: the area of a 2 x 3 bar first.
  EXPECT_EQ(r1->propertyCount(), 30);
  EXPECT_FLOAT_EQ(r1->property(0), 6.0f);
  EXPECT_EQ(r1->propertyId(0), 4070);
  EXPECT_STREQ(r2->typeName().data(), "TUBE");
  EXPECT_EQ(r2->dimension(0), 5.0f);
  EXPECT_EQ(r2->dimensionKind(1), Beam::kDimField);
  EXPECT_EQ(r2->dimensionField(1), field);
  EXPECT_TRUE(r2->hasFieldDimensions());
  EXPECT_TRUE(store.find(0)->incomplete());
  // The placeholders were made here and are deleted here. The store still holds their addresses
  // afterwards, so it must not be searched again.
  DbObjectStoreIterator<Beam> it(store);
  while (Beam* b = it()) delete b;
}

// Section cards numbered apart from the library: the property word that
// names a section holds the library entry written for it.
TEST_F(BeamDbTest, BeamsTakeTheirLibraryIdsBeforePropertyWordsAreWritten) {
  // Card numbers 101 and 205 are far from entries 1 and 2, so a mix-up of the two numberings
  // cannot pass unnoticed.
  const float bar[2] = {2.0f, 3.0f};
  const float tube[2] = {5.0f, 4.0f};
  auto* b1 = new Beam(101, "BAR", "bar101", 2, bar);
  auto* b2 = new Beam(205, "TUBE", "tube205", 2, tube);
  beamStore().insert(b1);
  beamStore().insert(b2);
  CGtracFEM fem;
  testing::internal::CaptureStdout();
  fem.insertBeams();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" GEONO[205] written to beam library entry: 2\n"), std::string::npos) << out;
  EXPECT_EQ(b1->id(), 1);
  EXPECT_EQ(b2->id(), 2);
  // The store has to be searchable by the new ids at once: the same object answers to 2, and 205
  // finds nothing.
  EXPECT_EQ(beamStore().find(2), b2);
  EXPECT_EQ(beamStore().find(205), nullptr);

  // Written only after insertBeams, when b2 already has id 2. The section number read back below
  // must be that 2, since the library has no entry 205.
  PropertyWord word(39, 11, static_cast<DbObject*>(b2));
  ASSERT_EQ(word.dbPut(7), 0);
  int materialId = 0, type = 0, section = 0, cid = 0, nodeId = 0, fieldId = 0;
  float reals[3];
  char text[32];
  ASSERT_EQ(DbGetPropValue(7, 39, &materialId, &type, &section, reals, text, &cid, &nodeId, &fieldId), 0);
  EXPECT_EQ(type, 11);
  EXPECT_EQ(section, 2);

  BeamStore read;
  // Closes the circle: the number taken from the property word is enough to read the right
  // section, tube205, from the library.
  read.insert(new Beam(section));
  EXPECT_EQ(Beam::dbGetReferenced(read), 1);
  EXPECT_STREQ(read.find(2)->name().data(), "tube205");
  DbObjectStoreIterator<Beam> it(read);
  while (Beam* b = it()) delete b;
}

TEST_F(BeamDbTest, NameInUseTakesTheFirstFreeName) {
  const float rod[1] = {1.0f};
  // Neither beam is put in the store; createStdSection works on the object alone.
  Beam a(3, "ROD", "same", 1, rod);
  Beam b(4, "ROD", "same", 1, rod);
  testing::internal::CaptureStdout();
  a.createStdSection();
  b.createStdSection();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("BLCreateStdBeamSection error: name already in use.\n"
                     " Renaming [same] to [ROD_GEONO_4]\n"
                     " GEONO[4] written to beam library entry: 2\n"),
            std::string::npos)
      << out;
  // The beam takes over the new name, built from its type and card number, so that beam and
  // library agree.
  EXPECT_STREQ(b.name().data(), "ROD_GEONO_4");
  int id = 0;
  EXPECT_EQ(BLGetBeamSectionIdByName("ROD_GEONO_4", &id), 0);
  EXPECT_EQ(id, 2);

  // The renamed name taken too (a deck read again): the next free "_<n>" form is taken, so the
  // section is stored rather than lost.
  Beam c(4, "ROD", "same", 1, rod);
  testing::internal::CaptureStdout();
  c.createStdSection();
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("BLCreateStdBeamSection error: name already in use.\n"
                     " Renaming [same] to [ROD_GEONO_4_1]\n"
                     " GEONO[4] written to beam library entry: 3\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(BLGetBeamSectionIdByName("ROD_GEONO_4_1", &id), 0);
  EXPECT_EQ(id, 3);
}

TEST_F(BeamDbTest, MissingFieldMakesAConstantDimension) {
  // Kind 3 goes with a value and kind 7 with a field id; here the second dimension names field 99,
  // which the field store does not hold.
  const int kinds[2] = {3, 7};
  const float reals[2] = {4.0f, 0.0f};
  const int fields[2] = {0, 99};
  int id = 0;
  ASSERT_EQ(BLCreateStdBeamSection("BAR", "b", 2, kinds, reals, fields, &id), 0);
  Beam b(id);
  testing::internal::CaptureStdout();
  b.dbGet();
  testing::internal::GetCapturedStdout();
  // A field that cannot be found does not make the read fail: the dimension falls back to a
  // constant with a null field, and the beam no longer counts as having field dimensions.
  EXPECT_EQ(b.dimensionKind(1), Beam::kDimConstant);
  EXPECT_EQ(b.dimensionField(1), nullptr);
  EXPECT_FALSE(b.hasFieldDimensions());
}

TEST_F(BeamDbTest, ReadFailuresRaise) {
  // No section has been written in this test, so entry 42 cannot exist.
  Beam absent(42);
  try {
    absent.dbGet();
    FAIL() << "no error raised";
  } catch (const RWxmsg& e) {
    EXPECT_NE(std::string(e.why()).find("Bad status return from DbGetBeamSection"), std::string::npos);
  }
  // The kind 2 property ids are already in place when the read fails, but the beam stays marked
  // incomplete.
  EXPECT_EQ(absent.propertyId(20), 4087);
  EXPECT_TRUE(absent.incomplete());

  // A general section's fifteen values do not fit the dimension slots.
  int kinds[15], fields[15] = {};
  float reals[15];
  for (int i = 0; i < 15; ++i) {
    kinds[i] = 3;
    reals[i] = 1.0f;
  }
  int id = 0;
  ASSERT_EQ(BLCreateStdBeamSection("GENERAL", "g", 15, kinds, reals, fields, &id), 0);
  Beam general(id);
  // A beam has six dimension slots, so fifteen values must raise an error rather than be stored
  // past the end.
  EXPECT_THROW(general.dbGet(), RWxmsg);
}

TEST_F(BeamDbTest, ArbitrarySectionAsksNoDimensions) {
  int slots[6] = {3, 9, 3, 9, 3, 9};
  int id = 0;
  ASSERT_EQ(BLBeamSectionCreate("ARBITRARY", "arb", 3, 8, slots, &id), 0);
  Beam b(id);
  testing::internal::CaptureStdout();
  b.dbGet();
  testing::internal::GetCapturedStdout();
  // The count of 3 is taken from the library, but kinds and values stay 0 as no dimensions are
  // read. That still counts as a full read, so the beam is not incomplete.
  EXPECT_EQ(b.dimensionCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(b.dimensionKind(i), 0);
    EXPECT_EQ(b.dimension(i), 0.0f);
  }
  EXPECT_FALSE(b.incomplete());
}

TEST(BeamModel, DumpListsDimensionsAndProperties) {
  const float dims[2] = {2.0f, 3.0f};
  Beam b(5, "BAR", "b", 2, dims);
  testing::internal::CaptureStdout();
  b.dump();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string rule(50, '=');
  // rfind with start position 0 can match only at the very beginning, so this tests that the
  // output starts with the block. For this beam, never read from the library, the dump gives the
  // count of 30 properties and then the closing rule, with no property lines between.
  EXPECT_EQ(out.rfind(rule + "\nBeam data for [BAR]\n" + std::string(50, '-') +
                          "\nId = 5    Type = BAR\n"
                          "Dimensions:[2]\n[0] = 2\n[1] = 3\nProperties:[30]\n" +
                          rule + "\n",
                      0),
            0u)
      << out;
}

}  // namespace
