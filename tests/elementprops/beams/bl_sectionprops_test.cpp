// Section-derived property words of beam regions, and the database layer's
// beam-section forms that serve them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "db/fa/beamsect/dbbeamsect.h"
#include "db/fa/pp/propvalue.h"
#include "db/util/dbrel.h"
#include "elementprops/beams/BLDbBeamSect.h"
#include "elementprops/beams/BLSectOutline.h"
#include "elementprops/beams/BLSectionProps.h"
#include "tests/db/pref/dbmodeltest.h"

namespace {

constexpr float kPiF = 3.14159265f;
constexpr int kRegion = 3;

class BlSectionPropsTest : public dbmodeltest::ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    // The counter is global; restarting it keeps section ids independent of the tests that ran
    // before.
    BLSectionIdCounter = -1;
    BLRegisterSectionPropHooks();
  }
  void TearDown() override {
    // Takes the library out of the database layer again, so that later tests do not find it
    // connected.
    DbResetBeamSectionPropHooks();
    BLSectionIdCounter = -1;
    ModelDbTest::TearDown();
  }
  // A section with the given dimensions; a negative dimension is given by
  // field id -value.
  static int section(const char* type, const char* name, std::vector<float> dims) {
    std::vector<int> kinds, fields;
    // A dimension of -12 becomes a field dimension with field id 12; zero and positive values are
    // real dimensions.
    for (float& d : dims) {
      kinds.push_back(d < 0 ? BL_DIM_KIND_FIELD : BL_DIM_KIND_REAL);
      fields.push_back(d < 0 ? static_cast<int>(-d) : 0);
    }
    int id = 0;
    EXPECT_EQ(BLCreateStdBeamSection(type, name, static_cast<int>(dims.size()), kinds.data(), dims.data(),
                                     fields.data(), &id),
              0);
    return id;
  }
  // Word 39 referring to the section, and a stored real word 5.
  static void beamRegion(int region, int sectionId) {
    const float reals[3] = {0, 0, 0};
    // Type 11 carries the section id in the integer value, while word 5 below has type 1 and
    // carries 2.5 in its first real. Word 5 gives the tests a word that is stored, not derived.
    ASSERT_EQ(DbCreatePhysPropValue(region, BL_SECTION_WORD, 0, 11, sectionId, reals, "", 0, 0, 0), 0);
    const float thick[3] = {2.5f, 0, 0};
    ASSERT_EQ(DbCreatePhysPropValue(region, 5, 0, 1, 0, thick, "", 0, 0, 0), 0);
  }
};

TEST_F(BlSectionPropsTest, DerivedWordsOfARodByKind) {
  beamRegion(kRegion, section("ROD", "R1", {1.0f}));
  struct Case {
    int kind, word, derived;
    float value;
  };
  // With radius 1 the area is pi, and the other values are pi r^4 / 4 and pi r^4 / 2. Word numbers
  // belong to a kind: word 10 is derived under 4013 but not under 4014. A foreign word or the
  // unknown kind 5000 is reported as not derived, still with status 0.
  const Case cases[] = {
      {4013, 10, 1, kPiF / 4},   {4013, 1, 1, kPiF}, {4013, 1026, 1, kPiF / 2}, {4014, 4070, 1, kPiF},
      {4072, 4078, 1, kPiF / 4}, {4014, 10, 0, 0},   {4013, 4070, 0, 0},        {5000, 1, 0, 0},
  };
  for (const Case& c : cases) {
    int derived = -1, type = -1, field = -1;
    float value = -1.0f;
    ASSERT_EQ(BLGetSectionPropValue(c.kind, kRegion, c.word, &derived, &value, &type, &field), 0) << c.word;
    EXPECT_EQ(derived, c.derived) << c.kind << " " << c.word;
    EXPECT_EQ(field, 0);
    EXPECT_EQ(type, c.derived ? 1 : 0) << c.kind << " " << c.word;
    if (c.derived) {
      EXPECT_NEAR(value, c.value, 1e-5f) << c.kind << " " << c.word;
    }
  }
}

TEST_F(BlSectionPropsTest, RegionsWithoutUsableSections) {
  // No section (-1): not derived, no error.
  beamRegion(4, -1);
  int derived = -1, type = 0, field = 0;
  float value = 0;
  EXPECT_EQ(BLGetSectionPropValue(4013, 4, 1, &derived, &value, &type, &field), 0);
  EXPECT_EQ(derived, 0);
  // A dimension given by a field.
  beamRegion(5, section("BOX", "B1", {4.0f, -12.0f, 0.5f, 0.5f}));
  EXPECT_EQ(BLGetSectionPropValue(4013, 5, 1, &derived, &value, &type, &field), BL_STS_FIELD_DIMENSION);
  // Word 39 absent, or a section id with no record: the read's status.
  EXPECT_NE(BLGetSectionPropValue(4013, 77, 1, &derived, &value, &type, &field), 0);
  // No section 40 has been created: word 39 can be read, but the record it refers to cannot.
  beamRegion(6, 40);
  EXPECT_EQ(BLGetSectionPropValue(4013, 6, 1, &derived, &value, &type, &field), BL_STS_NO_SECTION);
}

TEST_F(BlSectionPropsTest, ValuesOfSeveralWordsComeFromOneComputation) {
  beamRegion(kRegion, section("ROD", "R1", {1.0f}));
  beamRegion(8, section("ROD", "R2", {2.0f}));
  const int words[4] = {5, 1, 11, 1026};
  int derived[4], types[4], fields[4];
  // Three floats per word, so word i starts at values[3 * i]. The -7 shows that the first value of
  // a word that is not derived is left alone.
  std::vector<float> values(12, -7.0f);
  // The store holds region 8's record; the call computes region 3 once.
  int d = 0, t = 0, f = 0;
  float v = 0;
  // Leaves the record of the radius 2 rod in the store; if region 3 were answered from it, the
  // area would be 4 pi instead of pi.
  ASSERT_EQ(BLGetSectionPropValue(4013, 8, 1, &d, &v, &t, &f), 0);
  ASSERT_EQ(BLGetSectionPropValues(4013, kRegion, 4, words, derived, types, values.data(), fields), 0);
  EXPECT_EQ(derived[0], 0);
  EXPECT_EQ(values[0], -7.0f);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(derived[i], 1) << i;
  EXPECT_NEAR(values[3], kPiF, 1e-5f);
  EXPECT_NEAR(values[6], kPiF / 4, 1e-5f);
  EXPECT_EQ(values[7], 0.0f);
  EXPECT_NEAR(values[9], kPiF / 2, 1e-5f);
}

TEST_F(BlSectionPropsTest, WordListsExpandInTheKindsOrder) {
  std::vector<int> words = {5, 39, 7};
  int count = 3;
  EXPECT_EQ(BLAdjustPropCount(4013, 5, &count), 0);
  EXPECT_EQ(BLAdjustPropCount(4013, 39, &count), 1);
  // The section word gives way to the 15 words of kind 4013: 3 - 1 + 15 = 17. Kind 4072 has 21, so
  // a count of 1 becomes 21 below. An unknown kind leaves the count as it is, though word 39 still
  // returns 1.
  ASSERT_EQ(count, 17);
  words.resize(17);
  // Expands in place: it is given the original count of 3 but fills 17 entries, so the list must
  // be enlarged first. Word 39 drops out, 7 moves up and the derived words follow.
  BLExpandPropWordList(4013, 3, words.data());
  EXPECT_EQ(words, (std::vector<int>{5, 7, 1, 10, 11, 4026, 1026, 4044, 4045, 4047, 4048, 4050, 4051, 4053, 4054, 4056,
                                     4057}));
  count = 1;
  EXPECT_EQ(BLAdjustPropCount(4072, 39, &count), 1);
  EXPECT_EQ(count, 21);
  count = 1;
  EXPECT_EQ(BLAdjustPropCount(5000, 39, &count), 1);
  EXPECT_EQ(count, 1);
  std::vector<int> plain = {5, 7};
  BLExpandPropWordList(4013, 2, plain.data());
  EXPECT_EQ(plain, (std::vector<int>{5, 7}));

  int mapWords[21], positions[21];
  ASSERT_EQ(BLGetSectionPropWordMap(4014, mapWords, positions), 21);
  EXPECT_EQ(mapWords[15], 4087);
  EXPECT_EQ(positions[15], 20);
  EXPECT_EQ(positions[20], 29);
  ASSERT_EQ(BLGetSectionPropWordMap(4013, mapWords, positions), 15);
  // The map has an order of its own: 4026 is last here but fourth among the derived words of the
  // expanded list.
  EXPECT_EQ(mapWords[14], 4026);
  EXPECT_EQ(positions[14], 16);
  EXPECT_EQ(BLGetSectionPropWordMap(5000, mapWords, positions), 0);
}

// The database layer's beam-section forms with the library behind them, and
// without it.
TEST_F(BlSectionPropsTest, DatabaseFormsListCountAndReadDerivedWords) {
  beamRegion(kRegion, section("ROD", "R1", {1.0f}));
  for (bool library : {true, false}) {
    // The hooks are not put back within the loop, so the pass with the library has to come first.
    if (!library) DbResetBeamSectionPropHooks();
    int count = 0;
    ASSERT_EQ(DbBsCountProps(4013, kRegion, &count), 0);
    // Words 5 and 39 are stored; with the library, 39 is replaced by 15 derived words: 2 - 1 + 15
    // = 16.
    EXPECT_EQ(count, library ? 16 : 2);
    std::vector<int> ids(static_cast<size_t>(count));
    ASSERT_EQ(DbBsGetPropsByRegion(4013, 0, kRegion, ids.data()), 0);
    EXPECT_EQ(ids.front(), 5);
    EXPECT_EQ(ids.back(), library ? 4057 : 39);
    int material = -1, type = -1, intValue = -1, cid = -1, node = -1, field = -1;
    float reals[3] = {9, 9, 9};
    // Word 10 is not stored in the region, so without the library the form has to return the same
    // status as the plain read.
    char text[32];
    ASSERT_EQ(DbBsGetPropValue(4013, kRegion, 10, &material, &type, &intValue, reals, text, &cid, &node, &field),
              library ? 0 : DbGetPropValue(kRegion, 10, &material, &type, &intValue, reals, text, &cid, &node, &field));
    if (library) {
      EXPECT_EQ(type, 1);
      EXPECT_NEAR(reals[0], kPiF / 4, 1e-5f);
      EXPECT_EQ(reals[1], 0.0f);
      EXPECT_EQ(reals[2], 0.0f);
    }
    // A stored word reads as stored.
    ASSERT_EQ(DbBsGetPropValue(4013, kRegion, 5, &material, &type, &intValue, reals, text, &cid, &node, &field), 0);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(reals[0], 2.5f);
  }
}

// The outline point count of a stored section follows its type.
TEST_F(BlSectionPropsTest, OutlinePointCountOfAStoredSection) {
  const int rod = section("ROD", "R1", {1.0f});
  const int box = section("BOX", "B1", {4.0f, 6.0f, 0.5f, 0.5f});
  int count = 0, loops = 0;
  // Twenty chords and the closing point for the rod; the box below has two loops of four corners,
  // each closed by a fifth point.
  ASSERT_EQ(BLGetSectionOutlinePointCountById(rod, 0.05f, &count, &loops), 0);
  EXPECT_EQ(count, 21);
  EXPECT_EQ(loops, 1);
  ASSERT_EQ(BLGetSectionOutlinePointCountById(box, 0.05f, &count, &loops), 0);
  EXPECT_EQ(count, 10);
  EXPECT_EQ(loops, 2);
  EXPECT_EQ(BLGetSectionOutlinePointCountById(99, 0.05f, &count, &loops), BL_STS_NO_SECTION);
}

}  // namespace
