// Display set-up: input-data rows into flat arrays, the set-up of a force on
// nodes into markers, skipped rows and their values, a variable without
// display definition, the row loop at one FEM entity, and the small
// routines that size, convert and merge markers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lbc/lbc.h"
#include "loadsbcs/graphics/LbcDisplayCache.h"
#include "loadsbcs/graphics/lbcGetLbcData.h"
#include "loadsbcs/graphics/lbcSetDisplay.h"
#include "tests/loadsbcs/graphics/lbcdisplaytest.h"
#include "utilities/memory/mem.h"

namespace {

using lbcdisplaytest::nullReal;

// Owns the flat rows and the markers that the routines under test allocate. A test either calls
// read and looks at flat, or calls setUp, which reads first and then makes the markers from the
// same rows.
class LbcSetDisplayTest : public lbcdisplaytest::LbcDisplayDb {
 protected:
  void TearDown() override {
    // Both blocks go before the base class closes down. The arrays in flat point into flat.block,
    // so freeing the block releases them together.
    MEM_FREE(27, markers);
    MEM_FREE(27, flat.block);
    LbcDisplayDb::TearDown();
  }
  int read(int lbc) {
    DbLbcRecord* record = nullptr;
    EXPECT_EQ(DbGetLbc(lbc, &record), 0);
    // Keeps a copy in the fixture, so later steps work on lbcRecord and not on the pointer handed
    // out by the database.
    lbcRecord = *record;
    return lbcGetLbcDataFlat(&lbcRecord, &flat, &rows, &evaluated);
  }
  // The set-up over the given nodes (one location each at the node's grid
  // point) with the rows read from the database.
  int setUp(int lbc, std::vector<int> nodes, const std::vector<float>& values, float scale = 2.0f) {
    EXPECT_EQ(read(lbc), 0);
    LbcDisplaySource source;
    EXPECT_EQ(LbcDisplaySetupSource(&lbcRecord, &source), 0);
    // The flag follows the scale, so a scale of 0 means a set-up without scaling.
    source.scaleFlag = scale != 0.0f;
    const int n = static_cast<int>(nodes.size());
    std::vector<int> counts(n, 1), types(n, 123), subs(n, 0), extra(n, 0);
    std::vector<float> normals, locations;
    for (int node : nodes) {
      // Nodes lie three to a row at a spacing of 2, numbered from 1: node 5 has (5 - 1) % 3 = 1
      // and (5 - 1) / 3 = 1, which gives (2, 2, 0).
      locations.insert(locations.end(), {2.0f * ((node - 1) % 3), 2.0f * ((node - 1) / 3), 0.0f});
      normals.insert(normals.end(), {0, 0, 1});
    }
    // All nodes go into the first region; the other two are empty.
    const int regionIds[3] = {1, 0, 0}, perRegion[3] = {n, 0, 0};
    return lbcSetUpDisplayData(lbc, &source, scale, LBC_APP_MODE_FEM, regionIds, perRegion, counts.data(), types.data(),
                               nodes.data(), subs.data(), extra.data(), normals.data(), locations.data(), nullptr, rows,
                               flat.variableIds, flat.scalarOrVector, flat.anyNull, flat.nullComponentFlags,
                               flat.dataTypes, flat.integerValues, flat.realValues, flat.fieldIds, flat.dynFieldIds,
                               flat.nodeIds, flat.evalFlags, nullptr, values.data(), 0, &markers, &count);
  }
  // Reads markers without a range check, so count has to be asserted first.
  std::vector<float> vec(int i) const { return {markers[i].vector[0], markers[i].vector[1], markers[i].vector[2]}; }

  DbLbcRecord lbcRecord{};
  LbcFlatRows flat{};
  int rows = 0, evaluated = 0;
  MarkerRecord* markers = nullptr;
  int count = 0;
};

TEST_F(LbcSetDisplayTest, RowsIntoFlatArraysInVariableOrder) {
  const int lbc = makeLbc("flat");
  const float null = nullReal();
  // Variable 2 is stored before variable 1, so the ascending order in the flat arrays is the work
  // of the read.
  row(lbc, 2, 0, {5, null, 1}, 1);
  row(lbc, 1, 1, {4, null, 6}, 0, 5, 42);  // a field reference
  ASSERT_EQ(read(lbc), 0);
  ASSERT_EQ(rows, 2);
  EXPECT_EQ(evaluated, 1);
  EXPECT_EQ(std::vector<int>(flat.variableIds, flat.variableIds + 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(std::vector<int>(flat.dataTypes, flat.dataTypes + 2), (std::vector<int>{5, 2}));
  EXPECT_EQ(flat.integerValues[0], 42);
  EXPECT_EQ(std::vector<int>(flat.evalFlags, flat.evalFlags + 2), (std::vector<int>{0, 1}));
  // The vector's null second component is flagged; the scalar's is not.
  EXPECT_EQ(std::vector<int>(flat.nullComponentFlags, flat.nullComponentFlags + 6),
            (std::vector<int>{0, -1, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<int>(flat.anyNull, flat.anyNull + 2), (std::vector<int>{1, 0}));
  // Real values also take three places per row, so index 3 is the first value of the second row.
  EXPECT_FLOAT_EQ(flat.realValues[3], 5.0f);
  // Eleven arrays, 19 words per row, in one block.
  EXPECT_EQ(reinterpret_cast<std::int32_t*>(flat.nodeIds + 2) - flat.block, 19 * 2);
}

TEST_F(LbcSetDisplayTest, WithoutRowsABlockOfOneRowAndNoMarkers) {
  const int lbc = makeLbc("bare");
  onNodes(lbc, {1});
  ASSERT_EQ(setUp(lbc, {1}, {}), 0);
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(evaluated, 0);
  ASSERT_NE(flat.block, nullptr);
  // The node ids start after 18 of the 19 words of a single row, so the arrays are laid out for
  // one row even though there is none.
  EXPECT_EQ(flat.nodeIds - flat.block, 18) << "room for one row";
  EXPECT_EQ(count, 0);
}

TEST_F(LbcSetDisplayTest, ForceOnNodesMakesOneMarkerPerNodeAndDisplayedRow) {
  const int lbc = makeLbc("force");
  row(lbc, 1, 1, {1, 0, 2});
  row(lbc, 2, 0, {3, 0, 0});
  onNodes(lbc, {1, 5});
  ASSERT_EQ(setUp(lbc, {1, 5}, {}), 0);
  // Two rows times two nodes. Rows form the outer loop and nodes the inner one, so the marker
  // index is row x 2 + node, which the checks below take apart with i < 2 and i % 2.
  ASSERT_EQ(count, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(markers[i].lbcId, lbc);
    EXPECT_EQ(markers[i].entityType, 123);
    EXPECT_EQ(markers[i].entityId, i % 2 == 0 ? 1 : 5);
    EXPECT_EQ(markers[i].variableId, i < 2 ? 1 : 2);
    EXPECT_EQ(markers[i].vectorType, i < 2 ? 2 : 3);
    EXPECT_EQ(markers[i].faType, 6);
    EXPECT_EQ(markers[i].cFrame, -1);
  }
  EXPECT_EQ(vec(0), (std::vector<float>{2, 0, 4})) << "force (1, 0, 2) at scale 2";
  // A scalar goes into the first component and leaves the others at 0.
  EXPECT_EQ(vec(2), (std::vector<float>{6, 0, 0})) << "scalar 3 at scale 2";
  EXPECT_FLOAT_EQ(markers[1].location[0], 2.0f);
  EXPECT_FLOAT_EQ(markers[1].location[1], 2.0f);
}

TEST_F(LbcSetDisplayTest, HiddenRowsSkipTheirValueBlockOnlyWhenEvaluated) {
  // Rows in variable order 1 (shown, evaluated), 3 (hidden, evaluated or
  // not), 4 (shown, evaluated): the values of variable 4 come after the
  // hidden row's block only when that row is evaluated.
  variable(lbctest::kTypeForce, 1, 0, 4, 0, 1, 3);
  struct Case {
    int hiddenEvaluated;
    std::vector<float> values;
  };
  // An evaluated row takes three values for its single node. With the hidden row evaluated,
  // variable 4 starts at index 6, otherwise at index 3. The nines would show up in the second
  // marker if the hidden block were not skipped; skipping it in the second case would read past
  // the six values.
  const Case cases[] = {{1, {1, 1, 1, 9, 9, 9, 7, 0, 0}}, {0, {1, 1, 1, 7, 0, 0}}};
  for (const Case& c : cases) {
    const std::string name = "skip" + std::to_string(c.hiddenEvaluated);
    const int lbc = makeLbc(name.c_str());
    // The stored row values are zeros, so the non-zero vectors checked below can only come from
    // the evaluated values.
    row(lbc, 1, 1, {0, 0, 0}, 1);
    row(lbc, 3, 1, {0, 0, 0}, c.hiddenEvaluated);
    row(lbc, 4, 0, {0, 0, 0}, 1);
    onNodes(lbc, {2});
    // setUp allocates anew in each pass, so the results of the pass before are released first. The
    // pointers are cleared as well, or TearDown could free the same block again after a failed
    // set-up.
    MEM_FREE(27, markers);
    markers = nullptr;
    count = 0;
    MEM_FREE(27, flat.block);
    flat.block = nullptr;
    ASSERT_EQ(setUp(lbc, {2}, c.values, 1.0f), 0);
    ASSERT_EQ(count, 2) << name;
    EXPECT_EQ(markers[1].variableId, 4);
    EXPECT_EQ(vec(0), (std::vector<float>{1, 1, 1})) << name;
    EXPECT_EQ(vec(1), (std::vector<float>{7, 0, 0})) << name;
  }
}

TEST_F(LbcSetDisplayTest, VariableWithoutDisplayDefinitionMakesNoMarkers) {
  const int lbc = makeLbc("undefined");
  row(lbc, 1, 1, {1, 0, 0});
  row(lbc, 8, 0, {1, 0, 0});
  onNodes(lbc, {3});
  // The status is passed back to the caller, and the valid row of variable 1 leaves no markers
  // behind either.
  EXPECT_EQ(setUp(lbc, {3}, {}), 13000101);
  EXPECT_EQ(count, 0);
}

TEST_F(LbcSetDisplayTest, RowLoopAtOneFemEntityUsesTheDisplayObject) {
  const int lbc = makeLbc("entity");
  row(lbc, 1, 1, {0, 0, 0}, 1);
  row(lbc, 3, 1, {0, 0, 0}, 1);
  row(lbc, 2, 0, {0, 0, 0}, 1);
  onNodes(lbc, {4});
  // Created after the rows and nodes are stored, since the object takes its rows from the load/BC
  // at construction.
  LbcDisplayObject object(lbc, 0);
  ASSERT_EQ(object.status(), 0);
  LbcDisplaySetup setup = object.setup();
  // setup is a copy, so the scale of 1 applies to this call and keeps the values below unchanged.
  setup.scale = 1.0f;
  LbeEntitySetupRecord entity{};
  entity.entityType = 123;
  entity.entityId = 4;
  entity.nodeCount = 1;
  entity.locationCount = 2;
  const float at[6] = {0, 2, 0, 0, 2, 0}, up[6] = {0, 0, 1, 0, 0, 1};
  const float null = nullReal();
  // Per row, two locations: variable 1, 2 (second location null), 3 (hidden).
  const std::vector<float> values = {1, 0, 0, 2, 0, 0, 5, 0, 0, null, 0, 0, 9, 9, 9, 9, 9, 9};
  int capacity = 0;
  ASSERT_EQ(LbeCreateRowMarkers(&setup, object.rows(), nullptr, values.data(), &entity, up, at, nullptr, &markers,
                                &count, &capacity, &object),
            0);
  // Two displayed rows at two locations would make four markers; the null value at the second
  // location of variable 2 takes one away.
  ASSERT_EQ(count, 3);
  // Space is reserved before the null value is seen, so the capacity is 2 x 2 = 4 and not the
  // final count.
  EXPECT_EQ(capacity, 4) << "grown by the entity's locations per displayed row";
  EXPECT_EQ(vec(0), (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(vec(1), (std::vector<float>{2, 0, 0}));
  EXPECT_EQ(vec(2), (std::vector<float>{5, 0, 0}));
  EXPECT_EQ(markers[2].variableId, 2);
  // Position is the location within the entity, while markerIndex runs on across the rows: the
  // first marker of variable 2 has index 2.
  EXPECT_EQ(markers[1].position, 1);
  EXPECT_EQ(markers[2].markerIndex, 2);
}

TEST(LbcMarkerCountEstimate, PointsPerEntityAndTotal) {
  struct Case {
    int category, elemDim, geoDim, side, perElement, entities, variables, vector, points, total;
  };
  // The total is points x entities x variables, times 3 for a vector: 25 x 10 x 2 x 3 = 1500. In
  // category 1 the points are (side + 2) to the power geoDim, so side 3 in two dimensions gives
  // 25. In category 3 they are 4 to the power elemDim, so 64 for dimension 3 and 1 for dimension
  // 0. Both cases of category 2 give one point.
  const Case cases[] = {
      {1, 0, 2, 3, 0, 10, 2, 1, 25, 1500}, {1, 0, 1, 0, 0, 4, 1, 0, 2, 8},    {1, 0, 3, 1, 0, 1, 1, 0, 27, 27},
      {2, 2, 5, 3, 0, 3, 1, 0, 1, 3},      {2, 2, 2, 3, 1, 5, 1, 0, 1, 5},    {3, 1, 0, 0, 1, 2, 1, 0, 4, 8},
      {3, 2, 0, 0, 1, 2, 1, 1, 16, 96},    {3, 3, 0, 0, 1, 1, 2, 0, 64, 128}, {3, 0, 0, 0, 1, 7, 1, 0, 1, 7},
  };
  for (const Case& c : cases) {
    int points = -1, total = -1;
    LbcMarkerCountEstimate(7, c.category, c.elemDim, c.geoDim, c.side, c.perElement, c.entities, c.variables, c.vector,
                           &points, &total);
    EXPECT_EQ(points, c.points) << c.category << " " << c.geoDim << " " << c.perElement;
    EXPECT_EQ(total, c.total) << c.category << " " << c.geoDim << " " << c.perElement;
  }
}

TEST(LbcApplyDispComponents, ScaledSumReplaceAndNullSlot) {
  MarkerRecord m{};
  m.vector[0] = 1;
  m.vector[1] = 2;
  m.vector[2] = -1;
  // Only the last three entries are factors for x, y and z, the same places as in a load case hash
  // entry. The zeros in front would wipe out the result if they were used.
  const float factors[6] = {0, 0, 0, 1, 10, 0.5f};
  float slot[3] = {nullReal(), 3, 4};
  ASSERT_EQ(LbcApplyDispComponents(&m, 0, 2.0f, factors, slot), 0);
  EXPECT_FLOAT_EQ(slot[0], 2.0f) << "a null slot component takes the scaled marker component alone";
  // The old value plus component x scale x factor: 3 + 2 x 2 x 10 = 43. The z component is 4 - 1 x
  // 2 x 0.5 = 3.
  EXPECT_FLOAT_EQ(slot[1], 43.0f);
  EXPECT_FLOAT_EQ(slot[2], 3.0f);
  ASSERT_EQ(LbcApplyDispComponents(&m, 1, 1.0f, factors, slot), 0);
  // Replacing drops the 43 but still applies scale and factor: 2 x 1 x 10.
  EXPECT_FLOAT_EQ(slot[1], 20.0f) << "replaced";
}

TEST(LbcOverlayDispLabel, BlanksKeepTheSlotUnlessWhole) {
  MarkerRecord m{};
  std::strcpy(m.label, " 2 4");
  // Longer than the marker's label, so the result also shows where the text is cut: the marker's
  // terminator at index 4 is copied over the slot's blank.
  char slot[8] = "1 3   ";
  ASSERT_EQ(LbcOverlayDispLabel(slot, &m, 0), 0);
  EXPECT_STREQ(slot, "1234") << "blanks keep the slot, the terminator ends it";
  char whole[8] = "1 3 5";
  ASSERT_EQ(LbcOverlayDispLabel(whole, &m, 1), 0);
  EXPECT_STREQ(whole, " 2 4");
}

TEST(LbcMarkerToEntityRecord, FieldsCopiedReservedByteLeft) {
  MarkerRecord m{};
  m.lbcId = 3;
  m.entityType = 153;
  m.entityId = 12;
  m.entitySubId = 4;
  m.vector[2] = 7;
  m.faType = 9;
  m.vectorType = 't';
  std::strcpy(m.label, "lab");
  m.cFrame = -1;
  m.conflictResolution[4] = 2;
  MarkerEntityRecord r;
  std::memset(&r, 0, sizeof r);
  // Set before the call, so clearing or overwriting the whole record during the conversion would
  // be noticed.
  r.reserved = 'x';
  LbcMarkerToEntityRecord(&m, &r);
  EXPECT_EQ(r.lbcId, 3);
  EXPECT_EQ(r.entityType, 153);
  EXPECT_EQ(r.entitySubId, 4);
  // The marker's vector is stored under the name normal in the entity record, which is why the
  // resolver tests read their sums from normal.
  EXPECT_FLOAT_EQ(r.normal[2], 7.0f);
  EXPECT_EQ(r.faType, 9);
  EXPECT_EQ(r.vectorType, 't');
  EXPECT_STREQ(r.label, "lab");
  EXPECT_EQ(r.cFrame, -1);
  EXPECT_EQ(r.conflictResolution[4], 2);
  EXPECT_EQ(r.reserved, 'x');
}

}  // namespace
