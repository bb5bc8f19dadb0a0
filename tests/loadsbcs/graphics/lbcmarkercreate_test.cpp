// Working markers of one variable: per-component markers, unit vectors,
// values along the normal, field references and tie markers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lbc/lbcdata.h"
#include "db/pref/dbpref.h"
#include "loadsbcs/graphics/LbcMarkerCreate.h"
#include "geom/eval/geocurve.h"
#include "sgm/sgmdbread.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/utltime.h"

namespace {

// The null real marks a component as not given. It is distinct from 0, which is a value and can
// still produce a marker.
float markerNull() {
  float v = 0;
  UtlSetNullReal(&v);
  return v;
}

constexpr int kMarkerUnitType = 61;

// Fixture that calls lbcCreateMarkers with hand-made setup, row, definition and entities. The
// marker array and its count live in the fixture and run() does not reset them, so a second run in
// the same test appends: expected counts and indices are running totals.
class LbcMarkerCreateTest : public lbctest::LbcDbTest {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    // Preference 303 is set to 2.0 if it exists and added otherwise, whichever succeeds first. The
    // length of markers along the normal depends on it.
    ASSERT_TRUE(DbFSetRealPref(303, 2.0f) == 0 || DbFAddPref(303, 3, 0, 0, 2.0f, "") == 0);
    // Force: a vector variable with its null-vector flag, shown per component.
    variable(lbctest::kTypeForce, 1, 2, 1, 1, 1);
    // Pressure: a scalar; the unit-vector type: a vector without the flag.
    variable(lbctest::kTypePressure, 2, 2, 1, 0, 0);
    // The type must exist before variable() is called, because that function looks it up.
    addType(kMarkerUnitType, "Unit", {1});
    variable(kMarkerUnitType, 1, 2, 1, 1, 0);
  }
  void TearDown() override {
    // The array belongs to the caller of lbcCreateMarkers and is released once here, after all
    // runs of the test.
    MEM_FREE(27, markers);
    LbcDbTest::TearDown();
  }
  static void variable(int type, int category, int dim, int id, int vector, int nullVector) {
    KdbRef<LbcType> t;
    ASSERT_TRUE(LbcType::lookup(t, type).isOk());
    KdbRef<LbcVariable> v;
    ASSERT_TRUE(LbcVariable::insert(v, t, static_cast<std::int16_t>(category), static_cast<std::int32_t>(dim),
                                    static_cast<std::int16_t>(id))
                    .isOk());
    v->set_scalarOrVector(static_cast<std::int16_t>(vector));
    v->set_nullVectorFlag(static_cast<std::int16_t>(nullVector));
  }
  // Zero-initialised, so a field not set here is 0. The type and category must name a variable
  // stored in SetUp. A frame of -1 means none, and the scale of 2 makes scaled vectors easy to
  // tell from raw ones.
  LbcDisplaySetup setup(int type, int category, int regions, int frame = -1) {
    LbcDisplaySetup s{};
    s.lbcId = 1;
    s.lbcTypeId = type;
    s.frameIds[0] = s.frameIds[1] = frame;
    s.scale = 2.0f;
    s.category = static_cast<std::uint8_t>(category);
    s.regionCount = static_cast<std::uint8_t>(regions);
    s.targetElemDims[0] = s.targetElemDims[1] = 2;
    return s;
  }
  static LbcDisplayRow row(int variableId, int dataType, int vector, int perLocation, std::vector<float> values) {
    LbcDisplayRow r{};
    r.variableId = variableId;
    r.dataType = static_cast<std::uint8_t>(dataType);
    r.scalarOrVector = static_cast<std::uint8_t>(vector);
    r.evalFlag = static_cast<std::uint8_t>(perLocation);
    // Missing values stay 0 and those beyond the third are dropped. Rows flagged per location take
    // their values from the list given to run() instead.
    for (std::size_t k = 0; k < values.size() && k < 3; ++k) r.values[k] = values[k];
    return r;
  }
  static LbcVarDisplayDefn defn(int displayType0, int displayType1 = 0) {
    LbcVarDisplayDefn d{};
    d.variableId = 1;
    d.displayType[0] = displayType0;
    d.displayType[1] = displayType1;
    d.graphSymbol[0] = d.graphSymbol[1] = 2;
    // The two regions get different anchor styles, 1 and 3, so a test can see from a marker which
    // region's settings it took.
    d.anchorStyle[0] = 1;
    d.anchorStyle[1] = 3;
    d.colorboxId = 9;
    d.resolveConflict = 1;
    return d;
  }
  // Nodes at the given points, one location each, in one region per list.
  int run(const LbcDisplaySetup& s, const LbcDisplayRow& r, const LbcVarDisplayDefn& d,
          std::vector<std::vector<float>> points1, std::vector<std::vector<float>> points2 = {},
          std::vector<float> values = {}, int selector = 0, int shape = 123) {
    std::vector<LbcDisplayEntity> entities;
    locations.clear();
    normals.clear();
    for (const auto* list : {&points1, &points2})
      for (const auto& p : *list) {
        // Ids count on from 10 across both lists. With two points in the first region and three in
        // the second, the regions hold 10 and 11, then 12, 13 and 14.
        entities.push_back({static_cast<int>(entities.size()) + 10, 1, 1, static_cast<std::int16_t>(shape), 0, 0});
        locations.insert(locations.end(), p.begin(), p.end());
        normals.insert(normals.end(), {0, 0, 1});
      }
    // The entities of both regions lie one after the other in a single array, and these counts
    // mark where the second region begins.
    const int perRegion[2] = {static_cast<int>(points1.size()), static_cast<int>(points2.size())};
    return lbcCreateMarkers(&s, 0, &r, values.data(), &valuePosition, perRegion, entities.data(), locations.data(),
                            normals.data(), nullptr, selector, &d, &markers, &count);
  }
  std::vector<float> vec(int i) const { return {markers[i].vector[0], markers[i].vector[1], markers[i].vector[2]}; }
  std::vector<float> loc(int i) const {
    return {markers[i].location[0], markers[i].location[1], markers[i].location[2]};
  }

  std::vector<float> locations, normals;
  MarkerRecord* markers = nullptr;
  int count = 0;
  // Read position in the per-location values, moved on by lbcCreateMarkers. run() does not set it
  // back to 0.
  int valuePosition = 0;
};

TEST_F(LbcMarkerCreateTest, TranslationPerComponentZeroValueAndNull) {
  const float null = markerNull();
  // The values 0, 5 and null give two markers: the zero component has symbol 4 and a vector of
  // length 1, the second has symbol 7 and length 5 x 2 = 10, and the null one is left out.
  ASSERT_EQ(run(setup(lbctest::kTypeForce, 1, 1), row(1, 3, 1, 1, {}), defn(1), {{1, 2, 3}}, {}, {0, 5, null}), 0);
  // All three values are consumed, the null one included; otherwise the values of a next location
  // would be read out of step.
  EXPECT_EQ(valuePosition, 3);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(markers[0].vectorType, 4);
  EXPECT_EQ(markers[0].component, 1);
  EXPECT_EQ(markers[0].labelStyle, 3);
  EXPECT_EQ(vec(0), (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(markers[1].vectorType, 7);
  EXPECT_EQ(markers[1].component, 2);
  EXPECT_EQ(vec(1), (std::vector<float>{0, 10, 0})) << "value 5 at scale 2 along the second axis";
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(markers[i].entityType, 123);
    EXPECT_EQ(markers[i].entityId, 10);
    EXPECT_EQ(markers[i].useLocationFlag, 0);
    EXPECT_EQ(loc(i), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(markers[i].faType, 9);
    EXPECT_EQ(markers[i].conflictResolution[0], lbctest::kTypeForce);
    EXPECT_EQ(markers[i].markerIndex, i);
  }
  // A rotational variable (even id) takes components 4 to 6 and symbols 5 and 8.
  LbcDisplayRow rotation = row(2, 3, 1, 0, {0, 0, 3});
  ASSERT_EQ(run(setup(lbctest::kTypeForce, 1, 1), rotation, defn(1), {{0, 0, 0}}), 0);
  // The three new markers follow the two of the first run. Components 4 and 5 are zero and
  // component 6 is not, so symbol 5 stands for zero here and symbol 8 for a value.
  ASSERT_EQ(count, 5);
  EXPECT_EQ((std::vector<int>{markers[2].component, markers[3].component, markers[4].component}),
            (std::vector<int>{4, 5, 6}));
  EXPECT_EQ((std::vector<int>{markers[2].vectorType, markers[4].vectorType}), (std::vector<int>{5, 8}));
}

TEST_F(LbcMarkerCreateTest, ComponentColumnLabelsWithTheFrame) {
  const float null = markerNull();
  // Display type 6 gives the zero component two markers and the non-zero one a single marker, and
  // the null one has none: 2 + 1 = 3.
  ASSERT_EQ(run(setup(lbctest::kTypeForce, 1, 1, 3), row(1, 3, 1, 1, {}), defn(6), {{0, 0, 0}}, {}, {0, 5, null}), 0);
  ASSERT_EQ(count, 3);
  // The zero component: its 'd' marker, then the zero symbol.
  EXPECT_EQ(markers[0].vectorType, 'd');
  // The label has six columns for the components followed by the frame. The digit stands in the
  // column of its own number, so component 2 is preceded by one blank.
  EXPECT_STREQ(markers[0].label, "1     (CID=3)");
  EXPECT_EQ(markers[0].labelStyle, 2);
  EXPECT_EQ(markers[1].vectorType, 4);
  EXPECT_EQ(markers[1].labelStyle, 3);
  EXPECT_STREQ(markers[1].label, "1     (CID=3)");
  EXPECT_EQ(markers[2].vectorType, 7);
  EXPECT_STREQ(markers[2].label, " 2    (CID=3)");
  EXPECT_EQ(markers[2].labelStyle, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(markers[i].cFrame, 3);
}

TEST_F(LbcMarkerCreateTest, UnitVectorTypesAndValuesAlongTheNormal) {
  // This type lacks the null-vector flag, so the row's values 3, 4 and 5 do not appear. Each
  // location gets one marker of the scale's length, 2, along the first axis, instead of one per
  // component.
  ASSERT_EQ(run(setup(kMarkerUnitType, 1, 1, 0), row(1, 3, 1, 0, {3, 4, 5}), defn(1), {{0, 0, 0}, {1, 0, 0}}), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(vec(0), (std::vector<float>{2, 0, 0}));
  EXPECT_EQ(vec(1), (std::vector<float>{2, 0, 0}));
  EXPECT_EQ(markers[1].position, 0);
  // A pressure of 50 on an element, direction sign -1, length factor
  // 2.0 x 0.001: -0.002 x 2 x 50 along the normal (0, 0, 1).
  LbcVarDisplayDefn d = defn(1);
  d.normalDirFlag = 1;
  ASSERT_EQ(run(setup(lbctest::kTypePressure, 2, 1), row(1, 3, 0, 0, {50, 0, 0}), d, {{0, 0, 0}}, {}, {}, 0, 124), 0);
  ASSERT_EQ(count, 3);
  EXPECT_NEAR(markers[2].vector[2], -0.2f, 1e-6f);
  EXPECT_EQ(markers[2].vector[0], 0.0f);
  EXPECT_EQ(markers[2].entityType, 124);
  EXPECT_EQ(markers[2].useLocationFlag, 0) << "elements use a location only in category 3";
  // Element edges of the in-plane kind are markers of element edges at a location.
  ASSERT_EQ(run(setup(lbctest::kTypePressure, 2, 1), row(1, 3, 0, 0, {50, 0, 0}), d, {{0, 0, 0}}, {}, {}, 0, 1154), 0);
  ASSERT_EQ(count, 4);
  // Type 1154 only steers the creation; the marker itself carries the plain edge type 154.
  EXPECT_EQ(markers[3].entityType, 154);
  EXPECT_EQ(markers[3].useLocationFlag, 1);
  // A null scalar gives no marker; display type 0 none either.
  const float null = markerNull();
  // Both calls succeed without adding a marker, so the total remains at 4.
  ASSERT_EQ(run(setup(lbctest::kTypePressure, 2, 1), row(1, 3, 0, 0, {null, 0, 0}), d, {{0, 0, 0}}), 0);
  ASSERT_EQ(run(setup(lbctest::kTypePressure, 2, 1), row(1, 3, 0, 0, {1, 0, 0}), defn(0), {{0, 0, 0}}), 0);
  EXPECT_EQ(count, 4);
}

TEST_F(LbcMarkerCreateTest, FieldReferenceIsOneSymbol) {
  // Data type 5 marks the row as a field reference. Although two entities are passed, the only
  // marker sits on the row's own node 77 and is labelled with the integer value 12.
  LbcDisplayRow r = row(1, 5, 0, 0, {});
  r.nodeId = 77;
  r.integerValue = 12;
  ASSERT_EQ(run(setup(lbctest::kTypePressure, 2, 1), r, defn(5), {{0, 0, 0}, {1, 1, 1}}), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(markers[0].entityType, 123);
  EXPECT_EQ(markers[0].entityId, 77);
  EXPECT_EQ(vec(0), (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(markers[0].labelStyle, 2);
  EXPECT_STREQ(markers[0].label, "12");
}

TEST_F(LbcMarkerCreateTest, TieMarkersBetweenTheRepresentatives) {
  LbcVarDisplayDefn d = defn(1, 1);
  d.connectLabel[0] = 1;
  const std::vector<std::vector<float>> first = {{0, 0, 0}, {2, 0, 0}}, second = {{5, 5, 0}, {6, 5, 0}, {7, 5, 0}};
  // The five points give five ordinary markers, and the tie pair follows at indices 5 and 6. The
  // second region's centre is (6, 5, 0), which is exactly its middle point, so entity 13
  // represents it.
  ASSERT_EQ(run(setup(lbctest::kTypePressure, 2, 2), row(1, 3, 0, 0, {1, 0, 0}), d, first, second), 0);
  ASSERT_EQ(count, 7);
  EXPECT_EQ(markers[5].vectorType, 't');
  EXPECT_EQ(markers[6].vectorType, 't');
  // Equal distances to (1, 0, 0): the first marker represents region 1.
  EXPECT_EQ(loc(5), (std::vector<float>{0, 0, 0}));
  // In the first tie marker the vector field holds the position of the other end, not a direction.
  // The second one has a zero vector and only marks its own end.
  EXPECT_EQ(vec(5), (std::vector<float>{6, 5, 0}));
  EXPECT_EQ(loc(6), (std::vector<float>{6, 5, 0}));
  EXPECT_EQ(vec(6), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(markers[5].anchorStyle, 1);
  EXPECT_EQ(markers[6].anchorStyle, 3);
  EXPECT_EQ(markers[6].entityId, 13);
  EXPECT_EQ(markers[6].useLocationFlag, 1);
  EXPECT_EQ(markers[6].labelStyle, 2);
  // The second region alone: one tie marker without a vector.
  ASSERT_EQ(run(setup(lbctest::kTypePressure, 2, 2), row(1, 3, 0, 0, {1, 0, 0}), d, first, second, {}, 2), 0);
  // The selector limits the tie markers only: the five ordinary ones are created again and one tie
  // marker follows, 5 + 1 = 6, so the new tie marker is at index 12.
  ASSERT_EQ(count, 7 + 6);
  EXPECT_EQ(loc(12), (std::vector<float>{6, 5, 0}));
  EXPECT_EQ(vec(12), (std::vector<float>{0, 0, 0}));
}

// Curve records are arrays of integer words, so a float is stored by its bit pattern and not by
// its rounded value. memcpy does this without breaking the aliasing rules.
std::int32_t markerWord(float f) {
  std::int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// The general-field symbols on a region of curves.
class LbcMarkerChainTest : public LbcMarkerCreateTest {
 protected:
  void SetUp() override {
    LbcMarkerCreateTest::SetUp();
    dbInstallGeometryMethods();
    SgmDbClearHardGeometry();
  }
  static int line(std::vector<float> a, std::vector<float> b) {
    // The record starts with 21 header words, and the two end points follow as six coordinate
    // words.
    std::vector<std::int32_t> blob(21, 0);
    blob[0] = SGM_CURVE_FORM_LINE;
    blob[5] = SGM_CURVE_HEADER_LENGTH;
    blob[18] = markerWord(0.0f);
    blob[19] = markerWord(1.0f);
    for (float f : a) blob.push_back(markerWord(f));
    for (float f : b) blob.push_back(markerWord(f));
    // The total length, 21 + 6 = 27 words, can be entered only after the points have been
    // appended.
    blob[1] = static_cast<std::int32_t>(blob.size());
    RecordKey key{0, 0};
    const std::int32_t id = geomtest::makeGeom(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 0, SGM_CURVE_FORM_LINE, {}, &key);
    std::int32_t* stored = nullptr;
    // A result of 0 means that the curve could not be made or its record not opened for writing.
    // The geometry is created without data and the finished words are then copied over it.
    if (id == 0 || dbAddressForWrite(geomtest::blockKey(key, DB_CURVE_GEOM_KEY), &stored) != 0) return 0;
    std::copy(blob.begin(), blob.end(), stored);
    return id;
  }
  static void input(int lbc, int variable, std::vector<float> values) {
    const int zeros[3] = {0, 0, 0};
    ASSERT_EQ(DbCreateLbcInputData(lbc, variable, 3, 1, 0, 1, 0, "", values.data(), zeros, zeros, zeros, 0), 0);
  }
  // Markers of the curves (two locations each) with symbol 201.
  int runChain(int lbc, const std::vector<int>& curves) {
    // The setup's usual load id of 1 is replaced by the real one, because the point and vector of
    // rows 6 and 7 are not passed in but come from the stored load.
    LbcDisplaySetup s = setup(lbctest::kTypePressure, 2, 1, 0);
    s.lbcId = lbc;
    LbcVarDisplayDefn d = defn(1);
    d.graphSymbol[0] = LBC_SYMBOL_GEN_FIELD_A;
    std::vector<LbcDisplayEntity> entities;
    // Two locations of three coordinates per curve, all zero. A marker found at another place can
    // therefore only have taken it from the load's rows.
    locations.assign(6 * curves.size(), 0.0f);
    normals.assign(6 * curves.size(), 0.0f);
    for (int c : curves) entities.push_back({c, 2, 1, 2, 0, 0});
    const int perRegion[1] = {static_cast<int>(curves.size())};
    const LbcDisplayRow r = row(1, 3, 0, 0, {1, 0, 0});
    const int st = lbcCreateMarkers(&s, 0, &r, nullptr, &valuePosition, perRegion, entities.data(), locations.data(),
                                    normals.data(), nullptr, 0, &d, &markers, &count);
    // This is checked whether or not the creation succeeded, so the flags must also be cleared
    // when the curves form no chain.
    for (const LbcDisplayEntity& e : entities) EXPECT_EQ(e.chainFlag, 0) << "chain flags reset after the region";
    return st;
  }
};

TEST_F(LbcMarkerChainTest, GeneralFieldSymbolsOnAChainOfCurves) {
  // Two lines meeting at (1, 0, 0), the second drawn towards the joint.
  const int c1 = line({0, 0, 0}, {1, 0, 0}), c2 = line({2, 0, 0}, {1, 0, 0});
  const int lbc = makeLbc("general", lbctest::kTypePressure, 2);
  input(lbc, 1, {-1, 0, 0});
  input(lbc, 6, {5, 5, 5});
  input(lbc, 7, {0, 0, 9});
  ASSERT_EQ(runChain(lbc, {c1, c2}), 0);
  // One marker per curve, at the first location, with the point and vector of rows 6 and 7.
  ASSERT_EQ(count, 2);
  for (int i = 0; i < 2; ++i) {
    // The symbol 201 does not fit a signed char, so the expected value is narrowed in the same way
    // before comparing; where char is signed both sides are -55.
    EXPECT_EQ(markers[i].vectorType, static_cast<char>(LBC_SYMBOL_GEN_FIELD_A));
    EXPECT_EQ(loc(i), (std::vector<float>{5, 5, 5}));
    EXPECT_EQ(vec(i), (std::vector<float>{0, 0, 9}));
    EXPECT_EQ(markers[i].entityType, 2);
    EXPECT_EQ(markers[i].useLocationFlag, 1);
  }
  // Curves that do not form one chain end the creation.
  const int apart = line({10, 10, 0}, {11, 10, 0});
  // The new line touches neither end of the first. The call fails and adds nothing, so the total
  // is still the 2 of the run before.
  EXPECT_NE(runChain(lbc, {c1, apart}), 0);
  EXPECT_EQ(count, 2);
}

TEST_F(LbcMarkerChainTest, WithoutAVectorRowTheSecondSymbol) {
  const int c1 = line({0, 0, 0}, {1, 0, 0});
  const int lbc = makeLbc("general", lbctest::kTypePressure, 2);
  input(lbc, 1, {1, 0, 0});
  input(lbc, 6, {1, 2, 3});
  // The load has row 6 but no row 7. The point is still taken from row 6, while the vector stays
  // zero and the symbol changes to LBC_SYMBOL_GEN_FIELD_B, although the definition asks for
  // LBC_SYMBOL_GEN_FIELD_A.
  ASSERT_EQ(runChain(lbc, {c1}), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(markers[0].vectorType, static_cast<char>(LBC_SYMBOL_GEN_FIELD_B));
  EXPECT_EQ(loc(0), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(vec(0), (std::vector<float>{0, 0, 0}));
}

}  // namespace
