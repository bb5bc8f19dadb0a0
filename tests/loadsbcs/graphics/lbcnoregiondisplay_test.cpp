// Display of loads/BCs without regions, the marker vector, the null test and
// the region-point table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lc/dblcquery.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/pref/dbpref.h"
#include "loadsbcs/graphics/LbcNoRegionDisplay.h"
#include "loadsbcs/graphics/LbcRegionPoints.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "utilities/strings/utltime.h"
#include "utilities/sys/graphics.h"

namespace {

// Tests the marker vector rule, the null test, the table of curve end points and the display of
// loads without regions. The table tests build curve blobs word by word, add them as uses and
// inspect the records, which point back into those blobs, so the blobs must outlive the table's
// use of them. The display tests replace the graphics services by recording functions that write
// through a global pointer to the running fixture, then compare the vectors, labels and segment
// counts. Null values are obtained from the library, so the tests do not depend on their
// representation.
float noRegionNull() {
  float v = 0;
  UtlSetNullReal(&v);
  return v;
}

TEST(LbcMarkerVector, ScalarAndVectorValues) {
  const float null = noRegionNull();
  // Frame whose columns are e1 = y, e2 = -x, e3 = z (row by row).
  const float frame[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  const float normal[3] = {0, 0, 1};
  struct Case {
    const char* what;
    int flag;
    int kind;
    float length;
    std::vector<float> values;
    std::vector<float> want;
  } cases[] = {
      {"scalar along the normal", -1, 0, -0.5f, {4, 0, 0}, {0, 0, -4}},
      {"scalar without length factor", -1, 0, 0.0f, {4, 0, 0}, {8, 0, 0}},
      {"scalar not oriented", 0, 0, 3.0f, {4, 0, 0}, {8, 0, 0}},
      {"vector, null component zero", 0, 1, 1.0f, {1, null, 3}, {2, 0, 6}},
      {"vector through the frame transpose", -1, 1, 1.0f, {1, 0, 0}, {0, -2, 0}},
      {"other kinds leave the marker", 0, 2, 1.0f, {1, 1, 1}, {7, 7, 7}},
  };
  for (const Case& c : cases) {
    // The flag goes into the entry at index 1, the one the call below selects with its first
    // argument; the neighbours stay 0.
    LbcMarkerVectorDisplay display{2.0f, {0, c.flag, 0}};
    MarkerRecord marker{};
    // The 7 marks components that were not written, which the case with kind 2 expects to find
    // unchanged.
    for (float& v : marker.vector) v = 7;
    EXPECT_EQ(LbcMarkerVector(1, &display, c.kind, c.length, c.values.data(), normal, frame, nullptr, &marker), 0);
    EXPECT_EQ(std::vector<float>(marker.vector, marker.vector + 3), c.want) << c.what;
  }
}

// An empty array counts as all null. A real 0.0 is a value, so one zero among nulls is enough for
// the answer 0.
TEST(LbcAllNullReals, EmptyAllNullAndMixed) {
  const float null = noRegionNull();
  const float all[3] = {null, null, null};
  const float mixed[3] = {null, 0.0f, null};
  EXPECT_EQ(LbcAllNullReals(all, 0), 1);
  EXPECT_EQ(LbcAllNullReals(all, 3), 1);
  EXPECT_EQ(LbcAllNullReals(mixed, 3), 0);
}

// Copies the bits of the float into an integer word, with no numeric conversion, since the blobs
// hold reals and integers in the same array. memcpy does this without breaking the aliasing rules.
std::int32_t noRegionWord(float f) {
  std::int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// A line blob from a to b over parameters 0..1.
std::vector<std::int32_t> noRegionLine(std::vector<float> a, std::vector<float> b) {
  // 21 header words are followed by the two end points, three words each. Words 18 and 19 hold the
  // parameter range.
  std::vector<std::int32_t> blob(21, 0);
  blob[0] = SGM_CURVE_FORM_LINE;
  blob[5] = SGM_CURVE_HEADER_LENGTH;
  blob[18] = noRegionWord(0.0f);
  blob[19] = noRegionWord(1.0f);
  for (float f : a) blob.push_back(noRegionWord(f));
  for (float f : b) blob.push_back(noRegionWord(f));
  // The total length is known only after the points are appended: 21 + 6 = 27 words for a line.
  blob[1] = static_cast<std::int32_t>(blob.size());
  return blob;
}

// The geometric tolerance comes from the database: 0.01.
class RgPointsTest : public lbctest::LbcDbTest {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    // Changes the preference if it exists and adds it otherwise. This precedes the reset, so
    // points are added under the 0.01 tolerance.
    ASSERT_TRUE(DbFSetRealPref(303, 0.01f) == 0 || DbFAddPref(303, 3, 0, 0, 0.01f, "") == 0);
    ASSERT_EQ(RgPointsReset(), 0);
  }
  void TearDown() override {
    // Gives the memory back, unlike a reset, which keeps the capacity. The growth test needs this,
    // as it expects to begin with room for 20 points.
    RgPointsFree();
    LbcDbTest::TearDown();
  }
};

TEST_F(RgPointsTest, SharedEndWithinToleranceHasTwoUses) {
  const auto a = noRegionLine({0, 0, 0}, {1, 0, 0});
  // Starts 0.008 away from the end of the first line, inside the 0.01 tolerance, so four curve
  // ends give three points.
  const auto b = noRegionLine({1.008f, 0, 0}, {1, 2, 0});
  const RgCurveUse ua{{1, 10}, a.data()}, ub{{2, 20}, b.data()};
  RgPointsAddCurve(&ua);
  RgPointsAddCurve(&ub);
  ASSERT_EQ(RgPointsCount(), 3);
  const RgPointRecord* t = RgPointsTable();
  EXPECT_EQ(t[1].use1.geometry, a.data());
  EXPECT_EQ(t[1].parameter1, 1.0f);
  EXPECT_EQ(t[1].use2.geometry, b.data());
  EXPECT_EQ(t[1].use2.words[1], 20);
  EXPECT_EQ(t[1].parameter2, 0.0f);
  EXPECT_EQ(t[0].use2.geometry, nullptr);
  int first = 0, second = 0;
  // Points 0 and 2 have one use each and are the free ends; point 1 has both uses filled.
  EXPECT_EQ(RgPointsFreeEnds(&first, &second), 3);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 2);
  // From the start of a the other end is the shared point; from b's start
  // (its use at 0 on point 1) its other end is point 2.
  EXPECT_EQ(RgPointsFindOtherEnd(0.0f, a.data()), 1);
  EXPECT_EQ(RgPointsFindOtherEnd(0.0f, b.data()), 2);
  // The result equals the number of points, one past the last valid index, when nothing is found.
  EXPECT_EQ(RgPointsFindOtherEnd(0.0f, nullptr), 3) << "no point has a use without a curve";
}

// A composite curve blob over the given member blobs (equal parameter
// spans); `shift` moves the last member's position past the blob.
std::vector<std::int32_t> noRegionComposite(const std::vector<std::vector<std::int32_t>>& members, int shift = 0) {
  std::vector<std::int32_t> blob(21, 0);
  blob[0] = SGM_CURVE_FORM_COMPOSITE;
  blob[5] = SGM_CURVE_HEADER_LENGTH;
  blob[18] = noRegionWord(0.0f);
  blob[19] = noRegionWord(1.0f);
  const int n = static_cast<int>(members.size());
  // After the header come the member count n, n + 1 parameters and n member positions, followed by
  // the member blobs.
  blob.push_back(n);
  for (int i = 0; i <= n; ++i) blob.push_back(noRegionWord(static_cast<float>(i) / static_cast<float>(n)));
  // Positions count from 1, starting at the word that holds n. For n = 2 the first member is at 1
  // + 3 + 2 + 1 = 7, which is six words after that word; with 27-word lines the second is at 34.
  int at = 1 + (n + 1) + n + 1;
  for (const auto& m : members) {
    blob.push_back(at);
    at += static_cast<int>(m.size());
  }
  // Must happen while the last position is still the last word, before the member blobs are
  // appended.
  blob.back() += shift;
  for (const auto& m : members) blob.insert(blob.end(), m.begin(), m.end());
  blob[1] = static_cast<std::int32_t>(blob.size());
  return blob;
}

TEST_F(RgPointsTest, ACompositeCurveAddsTheEndsOfItsMembersWithItsUseNegated) {
  const auto first = noRegionLine({0, 0, 0}, {1, 0, 0}), second = noRegionLine({1, 0, 0}, {1, 2, 0});
  const auto composite = noRegionComposite({first, second});
  const auto after = noRegionLine({1, 2, 0}, {5, 2, 0});
  const RgCurveUse uc{{3, 30}, composite.data()}, ul{{4, 40}, after.data()};
  RgPointsAddCurve(&uc);
  RgPointsAddCurve(&ul);
  ASSERT_EQ(RgPointsCount(), 4);
  const RgPointRecord* t = RgPointsTable();
  // Uses refer to the member's blob inside the composite, not to the composite or the separate
  // line: 21 header words plus the six words of count, parameters and positions.
  const std::int32_t* member0 = composite.data() + 21 + 6;
  const std::int32_t* member1 = member0 + first.size();
  struct Expect {
    float x, y;
    const std::int32_t* geometry1;
    int words1;
    float parameter1;
    const std::int32_t* geometry2;
    int words2;
    float parameter2;
  };
  // Three curves have six ends, and two pairs coincide, which leaves four points. The words of the
  // composite's use appear as -3 on both members, while the plain line keeps 4.
  const Expect expected[] = {{0, 0, member0, -3, 0.0f, nullptr, 0, 0.0f},
                             {1, 0, member0, -3, 1.0f, member1, -3, 0.0f},
                             {1, 2, member1, -3, 1.0f, after.data(), 4, 0.0f},
                             {5, 2, after.data(), 4, 1.0f, nullptr, 0, 0.0f}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Expect& e = expected[i];
    EXPECT_EQ(t[i].position[0], e.x);
    EXPECT_EQ(t[i].position[1], e.y);
    EXPECT_EQ(t[i].use1.geometry, e.geometry1);
    EXPECT_EQ(t[i].use1.words[0], e.words1);
    EXPECT_EQ(t[i].parameter1, e.parameter1);
    EXPECT_EQ(t[i].use2.geometry, e.geometry2);
    // The words of the second use are compared only where there is one; a free end has a null
    // geometry.
    if (e.geometry2) {
      EXPECT_EQ(t[i].use2.words[0], e.words2);
      EXPECT_EQ(t[i].parameter2, e.parameter2);
    }
  }
  EXPECT_EQ(t[0].use1.words[1], -30);
}

TEST_F(RgPointsTest, NestedAndMalformedComposites) {
  const auto a = noRegionLine({0, 0, 0}, {1, 0, 0}), b = noRegionLine({1, 0, 0}, {1, 1, 0});
  const auto c = noRegionLine({1, 1, 0}, {0, 1, 0});
  // A member that is itself composite negates the words again.
  const auto inner = noRegionComposite({b, c});
  const auto outer = noRegionComposite({a, inner});
  const RgCurveUse uo{{5, 50}, outer.data()};
  RgPointsAddCurve(&uo);
  ASSERT_EQ(RgPointsCount(), 4);
  const RgPointRecord* t = RgPointsTable();
  EXPECT_EQ(t[0].use1.words[0], -5);
  // Point 1 joins both levels: the plain member carries the words negated once (-5), the line
  // within the inner composite has them negated twice and so back at 5.
  EXPECT_EQ(t[1].use1.words[0], -5);
  EXPECT_EQ(t[1].use2.words[0], 5);
  EXPECT_EQ(t[1].use2.words[1], 50);
  EXPECT_EQ(t[3].position[0], 0.0f);
  EXPECT_EQ(t[3].position[1], 1.0f);

  // Member data outside the composite's length add no point.
  RgPointsReset();
  // The second member would start at 1034 or -966 instead of 34, outside the 81 words on either
  // side. The first member is intact, yet the expected count is 0, so a bad position rejects the
  // whole composite.
  for (int shift : {1000, -1000}) {
    const auto broken = noRegionComposite({a, b}, shift);
    const RgCurveUse ub{{6, 60}, broken.data()};
    RgPointsAddCurve(&ub);
    EXPECT_EQ(RgPointsCount(), 0) << shift;
  }
}

TEST_F(RgPointsTest, TableGrowsFromTwentyToSixty) {
  std::vector<std::vector<std::int32_t>> lines;
  // The lines stand 10 apart and are 1 long, so no ends fall together and ten of them fill exactly
  // 20 records.
  for (int i = 0; i < 11; ++i) lines.push_back(noRegionLine({float(10 * i), 0, 0}, {float(10 * i), 1, 0}));
  for (int i = 0; i < 10; ++i) {
    const RgCurveUse use{{i, 0}, lines[static_cast<size_t>(i)].data()};
    RgPointsAddCurve(&use);
  }
  EXPECT_EQ(RgPointsCount(), 20);
  EXPECT_EQ(RgPointsCapacity(), 20);
  const RgCurveUse use{{10, 0}, lines[10].data()};
  // Adds a single end, the 21st point, which is the first that does not fit.
  RgPointsAddCurveEnd(&use, 0.0f);
  EXPECT_EQ(RgPointsCount(), 21);
  EXPECT_EQ(RgPointsCapacity(), 60);
  EXPECT_EQ(RgPointsTable()[0].position[1], 0.0f) << "records kept across the growth";
  EXPECT_EQ(RgPointsTable()[19].position[1], 1.0f);
  RgPointsReset();
  EXPECT_EQ(RgPointsCount(), 0);
  EXPECT_EQ(RgPointsCapacity(), 60) << "a reset keeps the memory";
}

TEST_F(RgPointsTest, LowerByCoordinatesAndEqualPoints) {
  const auto a = noRegionLine({1, 2, 3}, {1, 2, 5});
  const auto b = noRegionLine({1, 2, 3}, {1, 1, 9});
  const RgCurveUse ua{{1, 0}, a.data()}, ub{{2, 0}, b.data()};
  RgPointsAddCurve(&ua);
  // Adds the end at (1, 1, 9) alone, as point 2.
  RgPointsAddCurveEnd(&ub, 1.0f);
  ASSERT_EQ(RgPointsCount(), 3);
  int lower = -7;
  // x and y are equal, so z decides: 3 is below 5 and point 0 is the lower one.
  EXPECT_EQ(RgPointsLower(0, 1, &lower), 0);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(RgPointsLower(1, 2, &lower), 0);
  EXPECT_EQ(lower, 2) << "y decides before z";
  lower = -7;
  // Comparing a point with itself finds no lower one: status 109, and the output keeps its preset
  // value.
  EXPECT_EQ(RgPointsLower(0, 0, &lower), 109);
  EXPECT_EQ(lower, -7);
}

// What the display drew: one entry per vector with its label.
struct NoRegionDrawn {
  std::vector<std::vector<float>> vectors;
  std::vector<std::string> labels;
  std::vector<int> anchors;
  int opened = 0, closed = 0, released = 0;
};
// The graphics services are plain functions without a context argument, so they reach the running
// fixture's record through this pointer. It must be set while they are installed.
NoRegionDrawn* g_noRegionDrawn = nullptr;

// Hands out 101, 102 and so on, which lets a test tell from the number which display a segment
// belongs to.
int noRegionOpen(int* segment) {
  *segment = 100 + ++g_noRegionDrawn->opened;
  return 0;
}
int noRegionClose(int) { return ++g_noRegionDrawn->closed, 0; }
int noRegionRelease(int) { return ++g_noRegionDrawn->released, 0; }
// Keeps the components alone; the start point and the last argument are not recorded.
int noRegionVector(const float*, const float* v, int) {
  g_noRegionDrawn->vectors.push_back({v[0], v[1], v[2]});
  return 0;
}
int noRegionText(const float*, const char* text, float size, int, int anchor) {
  EXPECT_EQ(size, 0.1f);
  g_noRegionDrawn->labels.push_back(text);
  g_noRegionDrawn->anchors.push_back(anchor);
  return 0;
}

class LbcNoRegionDisplayTest : public lbctest::LbcDbTest {
 protected:
  // Installs the recorder and makes property 4 the current display property, with labels on and
  // style values 2, 7 and 9. The force type then gets variable 1 as a vector with anchor style 3,
  // the number the recorded labels carry.
  void SetUp() override {
    LbcDbTest::SetUp();
    g_noRegionDrawn = &drawn;
    const UtlGraphicsServices services{noRegionOpen, noRegionClose, noRegionRelease, noRegionVector, noRegionText};
    UtlSetGraphicsServices(&services);
    ASSERT_TRUE(DbFSetRealPref(303, 1.0f) == 0 || DbFAddPref(303, 3, 0, 0, 1.0f, "") == 0);
    KdbRef<DisplayProperty> prop;
    ASSERT_TRUE(DisplayProperty::insert(prop, 4).isOk());
    ASSERT_TRUE(prop->set_name("loads").isOk());
    ASSERT_TRUE(prop->set_loadVectorLabelFlag(std::int16_t{1}).isOk());
    ASSERT_TRUE(prop->set_vectorColorStyle(2).isOk());
    ASSERT_TRUE(prop->set_vectorColor(7).isOk());
    ASSERT_TRUE(prop->set_vectorLength(9).isOk());
    ASSERT_TRUE(prop.update().isOk());
    KdbRef<ControlInfo> info;
    ASSERT_TRUE(Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk());
    ASSERT_TRUE(info->set_currentDp(prop).isOk());
    ASSERT_TRUE(info.update().isOk());
    ASSERT_EQ(DbFAddPref(kColourPref, 1, 5, 0, 0.0f, ""), 0);
    KdbRef<LbcType> type;
    ASSERT_TRUE(LbcType::lookup(type, lbctest::kTypeForce).isOk());
    type->set_colorboxId(kColourPref);
    KdbRef<LbcVariable> v;
    ASSERT_TRUE(LbcVariable::insert(v, type, std::int16_t{1}, std::int32_t{0}, std::int16_t{1}).isOk());
    v->set_scalarOrVector(1);
    // The virtual call reaches the derived fixture's override, since SetUp runs after construction
    // is complete.
    v->set_nullVectorFlag(static_cast<std::int16_t>(perComponent()));
    v->set_evalFlag(1);
    v->displayType().set(0, 1);
    v->anchorStyleArray().set(0, 3);
  }
  void TearDown() override {
    // Releases a segment still held from the last display. This calls the recorder, so it has to
    // come before the services and the pointer are cleared.
    LbcNoAppRegionSegment();
    UtlSetGraphicsServices(nullptr);
    g_noRegionDrawn = nullptr;
    LbcDbTest::TearDown();
  }
  // 1 draws and labels the components separately, 0 draws one vector for the whole value.
  virtual int perComponent() const { return 1; }
  // A force of the given values in a load case of scale 2 (the LBC at 0.5 in it).
  int force(const char* name, std::vector<float> values) {
    // The two scales multiply to 2 x 0.5 = 1, so the display shows the values as given. The load
    // case holds this load/BC alone and is made active, which the failed-read test depends on.
    const int lbc = makeLbc(name);
    const int zeros[3] = {0, 0, 0};
    EXPECT_EQ(DbCreateLbcInputData(lbc, 1, 3, 1, 0, 1, 0, "", values.data(), zeros, zeros, zeros, 0), 0);
    const float scale = 0.5f;
    const int prio = 1;
    int id = -1;
    EXPECT_EQ(DbCreateLoadCase2("lc", 2.0f, 0, "", 1, &lbc, &scale, &prio, "", 0.0f, &id), 0);
    EXPECT_EQ(DbFActivateLoadCase("lc"), 0);
    return lbc;
  }
  static constexpr int kColourPref = 4711;
  NoRegionDrawn drawn;
};

TEST_F(LbcNoRegionDisplayTest, PerComponentLabelsAboveTheThreshold) {
  // Scaled by 2 x 0.5: (5, -5, 0); the threshold is 1.0 x 0.001.
  const int lbc = force("gravity", {5, -5, 0});
  ASSERT_EQ(LbcCreateMarkersNoAppRegion(1, &lbc), 0);
  // Of the three components just 5 is above 0.001; neither -5 nor 0 gets a vector or a label.
  EXPECT_EQ(drawn.labels, std::vector<std::string>{"5"});
  ASSERT_EQ(drawn.vectors.size(), 1u);
  EXPECT_EQ(drawn.vectors[0], (std::vector<float>{5, 0, 0}));
  EXPECT_EQ(drawn.anchors, std::vector<int>{3});
  EXPECT_EQ(drawn.closed, 1);
  // The next display releases the segment of this one; the handle is then handed out once.
  ASSERT_EQ(LbcCreateMarkersNoAppRegion(1, &lbc), 0);
  // The first segment, 101, is released when the second display starts. Asking for the segment
  // then returns 102, releases it and leaves 0 for the next request.
  EXPECT_EQ(drawn.released, 1);
  EXPECT_EQ(LbcNoAppRegionSegment(), 102);
  EXPECT_EQ(LbcNoAppRegionSegment(), 0);
  EXPECT_EQ(drawn.released, 2);
}

TEST_F(LbcNoRegionDisplayTest, NothingToShowAndFailedReads) {
  EXPECT_EQ(LbcCreateMarkersNoAppRegion(0, nullptr), 0);
  EXPECT_EQ(drawn.opened, 0);
  const int bare = makeLbc("bare");
  // No active load case: its read's status, the segment still closed.
  EXPECT_EQ(LbcCreateMarkersNoAppRegion(1, &bare), 13000052);
  EXPECT_EQ(drawn.opened, 1);
  EXPECT_EQ(drawn.closed, 1);
  // An LBC without input rows draws nothing.
  const int shown = force("shown", {1, 0, 0});
  ASSERT_EQ(LbcCreateMarkersNoAppRegion(1, &bare), 0);
  EXPECT_TRUE(drawn.vectors.empty());
  // With rows but outside the active load case: the load-case read fails
  // and the loads/BCs after it are not drawn.
  const float values[3] = {1, 2, 3};
  const int zeros[3] = {0, 0, 0};
  ASSERT_EQ(DbCreateLbcInputData(bare, 1, 3, 1, 0, 1, 0, "", values, zeros, zeros, zeros, 0), 0);
  // The failing load/BC stands first. The second could be drawn by itself, so an empty record
  // shows that the loop ended at the failure.
  const int both[2] = {bare, shown};
  EXPECT_NE(LbcCreateMarkersNoAppRegion(2, both), 0);
  EXPECT_TRUE(drawn.vectors.empty());
  EXPECT_EQ(drawn.closed, drawn.opened);
}

TEST_F(LbcNoRegionDisplayTest, VectorStyleOfTheCurrentDisplayProperty) {
  int on = -1, style[3] = {-1, -1, -1};
  ASSERT_EQ(LbcDbGetVectorStyle(&on, style), 0);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(std::vector<int>(style, style + 3), (std::vector<int>{2, 7, 9}));
  KdbRef<DisplayProperty> prop;
  ASSERT_TRUE(DisplayProperty::lookup(prop, 4).isOk());
  ASSERT_TRUE(prop->set_loadVectorLabelFlag(std::int16_t{0}).isOk());
  ASSERT_TRUE(prop.update().isOk());
  ASSERT_EQ(LbcDbGetVectorStyle(&on, style), 0);
  EXPECT_EQ(on, 0);
  // The array still held 2, 7 and 9 from the first call, so the zeros must have been written when
  // the labels are off.
  EXPECT_EQ(std::vector<int>(style, style + 3), (std::vector<int>{0, 0, 0}));
}

TEST_F(LbcNoRegionDisplayTest, FieldObjectTypeWrittenOnlyWhenRead) {
  KdbRef<Field> field;
  ASSERT_TRUE(Field::lookup(field, 12).isOk());
  ASSERT_TRUE(field->set_fieldObject(std::int16_t{0}).isOk());
  ASSERT_TRUE(field->set_fieldType(std::int16_t{1}).isOk());
  ASSERT_TRUE(field.update().isOk());
  int object = -1, type = -1;
  ASSERT_EQ(LbcFieldObjectType(12, &object, &type), 0);
  EXPECT_EQ(object, 0);
  EXPECT_EQ(type, 1);
  // Preset again, so that a failed read which touched the outputs would be noticed.
  object = type = -1;
  EXPECT_NE(LbcFieldObjectType(999, &object, &type), 0);
  EXPECT_EQ(object, -1);
  EXPECT_EQ(type, -1);
}

// Repeats the display set-up with the per-component flag off.
class LbcNoRegionWholeVectorTest : public LbcNoRegionDisplayTest {
 protected:
  int perComponent() const override { return 0; }
};

TEST_F(LbcNoRegionWholeVectorTest, OneVectorLabelledWithItsLength) {
  const int lbc = force("accel", {6, 0, -8});
  ASSERT_EQ(LbcCreateMarkersNoAppRegion(1, &lbc), 0);
  ASSERT_EQ(drawn.vectors.size(), 1u);
  // The negative component is part of the one vector here, and the label is its length: the root
  // of 36 + 64 is 10.
  EXPECT_EQ(drawn.vectors[0], (std::vector<float>{6, 0, -8}));
  EXPECT_EQ(drawn.labels, std::vector<std::string>{"10"});
}

}  // namespace
