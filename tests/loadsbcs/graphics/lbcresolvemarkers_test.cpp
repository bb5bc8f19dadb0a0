// Merge, verdicts and store of the markers of several loads/BCs on the same
// entities, and of displacement markers per degree of freedom.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "db/fem/coord/dbcoord.h"
#include "loadsbcs/graphics/LbcResolveDisp.h"
#include "loadsbcs/graphics/LbcResolveMarkers.h"
#include "loadsbcs/graphics/MarkerPagedArray.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "utilities/hash/hash.h"
#include "utilities/strings/utltime.h"

namespace {

// The memset zeroes each field that is not set below, so position, markerIndex and cFrame start at
// 0 and two markers differ only where a test makes them differ. The variable is written twice
// because the stored MarkerEntityRecord is checked through conflictResolution[1], not variableId.
// The node number also serves as location[0], which gives markers of different nodes different
// places.
MarkerRecord rmMarker(int lbc, int node, int variable, float x, float y = 0, float z = 0) {
  MarkerRecord m;
  std::memset(&m, 0, sizeof m);
  m.lbcId = lbc;
  m.entityType = 123;
  m.entityId = node;
  m.variableId = variable;
  m.vectorType = 1;
  m.vector[0] = x;
  m.vector[1] = y;
  m.vector[2] = z;
  m.location[0] = static_cast<float>(node);
  m.conflictResolution[1] = variable;
  return m;
}

// One load/BC as input of a resolver. The tests fill it by position, as in {markers, 2, 2} for
// precedence 2 and two rows, so the order of the members matters.
struct RmLbc {
  std::vector<MarkerRecord> markers;
  int precedence = 0;
  int rows = 1;
  float scale = 1.0f;
};

// Resolves the loads/BCs in order into a fresh memory array.
std::vector<MarkerEntityRecord> rmResolve(std::vector<RmLbc> lbcs, const std::vector<LbcVarAttr>& attrs = {},
                                          int lcType = 0, HashUnique* factors = nullptr,
                                          std::vector<int>* fields = nullptr) {
  // Follows the order the resolver is used in: construct and check ok(), add the loads/BCs one by
  // one, then finish once into an array. The order of lbcs is significant, since a later load can
  // add to an earlier one or replace it.
  LbcMarkerResolver resolver(lcType);
  EXPECT_TRUE(resolver.ok());
  for (RmLbc& l : lbcs) {
    LbcMergeInput in;
    in.dataRows = l.rows;
    in.precedence = l.precedence;
    in.scale = l.scale;
    in.loadCaseType = lcType;
    in.loadCaseFactors = factors;
    // Only a pointer into attrs is handed over; the vector belongs to the caller and outlives the
    // resolver.
    in.varAttrs = attrs.data();
    in.varAttrCount = static_cast<int>(attrs.size());
    EXPECT_EQ(resolver.add(in, l.markers.data(), static_cast<int>(l.markers.size())), 0);
  }
  MarkerPagedArray array;
  // Starts at -1 so that a finish that fails without setting the count makes the copy loop below
  // run zero times.
  int stored = -1;
  EXPECT_EQ(resolver.finish(array, 0, fields, &stored), 0);
  std::vector<MarkerEntityRecord> out;
  // The records are copied out because the array is local and ends with this function.
  for (int i = 0; i < stored; ++i) out.push_back(*array.at(i));
  return out;
}

TEST(LbcResolveMarkers, SortGroupsByEntityVariableAndSymbol) {
  // The input is deliberately out of order in node, variable, symbol and position, so each sort
  // key has something to move.
  std::vector<MarkerRecord> m = {rmMarker(1, 5, 2, 1), rmMarker(1, 3, 1, 1), rmMarker(1, 5, 1, 1), rmMarker(1, 5, 1, 1),
                                 rmMarker(1, 3, 1, 1)};
  m[3].vectorType = 't';
  m[3].markerIndex = 1;
  m[1].position = 1;
  // One size per marker is the worst case, reached when each marker forms a group of its own. Here
  // only the first four are used, and they add up to the five markers.
  std::vector<int> sizes(m.size(), 0);
  int groups = 0;
  LbcSortMarkerGroups(m.data(), 5, &groups, sizes.data());
  // Node 3 (positions 0, 1), node 5 variable 1 (symbol 1, then 't'), node 5 variable 2.
  ASSERT_EQ(groups, 4);
  EXPECT_EQ(std::vector<int>(sizes.begin(), sizes.begin() + 4), (std::vector<int>{2, 1, 1, 1}));
  EXPECT_EQ(m[0].entityId, 3);
  // Position orders the markers inside a group without splitting it: node 3 came in with position
  // 1 first and now has it second.
  EXPECT_EQ(m[1].position, 1);
  EXPECT_EQ(m[3].vectorType, 't');
  EXPECT_EQ(m[4].variableId, 2);
}

// Adding, replacing and the verdicts at one node, case by case.
TEST(LbcResolveMarkers, PrecedenceOrderSumsReplacesAndVerdicts) {
  // An expected row is held as floats so that ids, value and verdict fit one list; the ids and the
  // verdict are cast back to int for the comparison.
  struct Case {
    const char* name;
    std::vector<RmLbc> lbcs;
    std::vector<LbcVarAttr> attrs;
    // Per stored marker: load/BC, variable, x component, verdict.
    std::vector<std::vector<float>> expect;
  };
  // In these cases a positive verdict is the number of loads that met at the slot, and a replaced
  // load still counts: 3 replacing 2 gives verdict 2. The scaled sum is 2 x 2 + 3 x 10 = 34, kept
  // under the id of the first load. Replacement follows the order of adding, not the size of the
  // number: precedence 1 after 2 and precedence 3 after 1 both replace. Two single-row loads on
  // different variables of a node are both kept but get -2, while two variables of one two-row
  // load keep 1.
  const std::vector<Case> cases = {
      {"two adds of one variable sum", {{{rmMarker(1, 7, 1, 2)}, 0}, {{rmMarker(2, 7, 1, 3)}, 0}}, {}, {{1, 1, 5, 2}}},
      {"scale applies to each contribution",
       {{{rmMarker(1, 7, 1, 2)}, 0, 1, 2.0f}, {{rmMarker(2, 7, 1, 3)}, 0, 1, 10.0f}},
       {},
       {{1, 1, 34, 2}}},
      {"second replaces first, other variable of first dropped",
       {{{rmMarker(1, 7, 1, 2), rmMarker(1, 7, 2, 9)}, 2, 2}, {{rmMarker(2, 7, 1, 3)}, 1}},
       {},
       {{2, 1, 3, 2}}},
      {"a later non-zero precedence replaces",
       {{{rmMarker(1, 7, 1, 2)}, 1}, {{rmMarker(2, 7, 1, 3)}, 3}},
       {},
       {{2, 1, 3, 2}}},
      {"different variables of single-row loads at equal precedence",
       {{{rmMarker(1, 7, 1, 2)}, 0}, {{rmMarker(2, 7, 2, 3)}, 0}},
       {},
       {{1, 1, 2, -2}, {2, 2, 3, -2}}},
      {"different variables of one two-row load keep their counts",
       {{{rmMarker(1, 7, 1, 2), rmMarker(1, 7, 2, 3)}, 0, 2}},
       {},
       {{1, 1, 2, 1}, {1, 2, 3, 1}}},
      {"no merge at precedence 0 keeps both",
       {{{rmMarker(1, 7, 1, 2)}, 0}, {{rmMarker(2, 7, 1, 3)}, 0}},
       {{1, 1, 0, 0}, {2, 1, 0, 0}},
       {{1, 1, 2, 1}, {2, 1, 3, 1}}},
      {"markers on different nodes stay apart",
       {{{rmMarker(1, 7, 1, 2)}, 0}, {{rmMarker(2, 8, 1, 3)}, 0}},
       {},
       {{1, 1, 2, 1}, {2, 1, 3, 1}}},
  };
  for (const Case& c : cases) {
    const std::vector<MarkerEntityRecord> out = rmResolve(c.lbcs, c.attrs);
    // Stops the test on a wrong count, because the loop below indexes expect by the position in
    // out.
    ASSERT_EQ(out.size(), c.expect.size()) << c.name;
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].lbcId, static_cast<int>(c.expect[i][0])) << c.name << " " << i;
      EXPECT_EQ(out[i].conflictResolution[1], static_cast<int>(c.expect[i][1])) << c.name << " " << i;
      EXPECT_FLOAT_EQ(out[i].normal[0], c.expect[i][2]) << c.name << " " << i;
      EXPECT_EQ(out[i].conflictResolution[4], static_cast<int>(c.expect[i][3])) << c.name << " " << i;
    }
  }
}

TEST(LbcResolveMarkers, TieMarkersNeverMerge) {
  // Same node, variable and precedence as the case that sums to 5 above; only the 't' symbol keeps
  // the two apart.
  RmLbc a{{rmMarker(1, 7, 1, 2)}, 0};
  RmLbc b{{rmMarker(2, 7, 1, 3)}, 0};
  a.markers[0].vectorType = 't';
  b.markers[0].vectorType = 't';
  const std::vector<MarkerEntityRecord> out = rmResolve({a, b});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FLOAT_EQ(out[0].normal[0], 2);
  EXPECT_FLOAT_EQ(out[1].normal[0], 3);
}

TEST(LbcResolveMarkers, MarkersAtOneSpotOfAnElementCollapse) {
  std::vector<MarkerRecord> m;
  for (int i = 0; i < 3; ++i) {
    MarkerRecord r = rmMarker(1, 40, 1, static_cast<float>(i + 1));
    r.entityType = 124;
    // The three markers differ in markerIndex, yet the first two still share a slot: position
    // decides, not the index.
    r.markerIndex = i;
    m.push_back(r);
  }
  m[2].position = 1;  // its own slot
  const std::vector<MarkerEntityRecord> out = rmResolve({{m, 0}});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FLOAT_EQ(out[0].normal[0], 3);  // 1 + 2
  EXPECT_FLOAT_EQ(out[1].normal[0], 3);
  // A second load with the same group shape adds slot by slot.
  std::vector<MarkerRecord> m2 = m;
  for (MarkerRecord& r : m2) r.lbcId = 2;
  const std::vector<MarkerEntityRecord> twice = rmResolve({{m, 0}, {m2, 0}});
  ASSERT_EQ(twice.size(), 2u);
  EXPECT_FLOAT_EQ(twice[0].normal[0], 6);
  EXPECT_FLOAT_EQ(twice[1].normal[0], 6);
  // The verdict counts loads, not markers: this slot took in four markers, two from each load, and
  // still shows 2.
  EXPECT_EQ(twice[0].conflictResolution[4], 2);
}

TEST(LbcResolveMarkers, NoMarkersStoreNothing) {
  LbcMarkerResolver resolver(0);
  MarkerPagedArray array;
  // A start value other than 0 shows that finish writes the count even when there is nothing to
  // store.
  int stored = -1;
  EXPECT_EQ(resolver.finish(array, 0, nullptr, &stored), 0);
  EXPECT_EQ(stored, 0);
  EXPECT_TRUE(array.isEmpty(0));
}

// More slots than the first capacity, stored after a start index.
TEST(LbcResolveMarkers, GrowsPastFirstCapacityAndStoresFromStart) {
  std::vector<MarkerRecord> m;
  // Nodes are added from 12000 down to 1 with the node number as value, so the ascending order
  // checked below comes from the resolver and not from the input.
  for (int i = 0; i < 12000; ++i) m.push_back(rmMarker(1, 12000 - i, 1, static_cast<float>(12000 - i)));
  LbcMarkerResolver resolver(0);
  LbcMergeInput in;
  ASSERT_EQ(resolver.add(in, m.data(), static_cast<int>(m.size())), 0);
  // A second load on every node below 6000 finds the slots of the first
  // after the merge hash has grown.
  std::vector<MarkerRecord> second;
  for (int node = 1; node < 6000; ++node) second.push_back(rmMarker(2, node, 1, 0.5f));
  ASSERT_EQ(resolver.add(in, second.data(), static_cast<int>(second.size())), 0);
  MarkerPagedArray array;
  // Three entries are already in the array, and storing starts behind them. The stored count
  // covers the new records only (12000), while the array's own count includes the three (12003).
  ASSERT_TRUE(array.allocate(3));
  int stored = 0;
  ASSERT_EQ(resolver.finish(array, 3, nullptr, &stored), 0);
  EXPECT_EQ(stored, 12000);
  ASSERT_EQ(array.count(), 12003);
  // Node n sits at index n + 2. The chosen indices cover the first node, one in the middle, both
  // sides of the limit (6001 is node 5999 with two loads, 6002 is node 6000 with one) and the
  // last.
  for (int i : {3, 5000, 6001, 6002, 12002}) {
    const int node = i - 2;
    EXPECT_EQ(array.at(i)->entityId, node);
    EXPECT_FLOAT_EQ(array.at(i)->normal[0], static_cast<float>(node) + (node < 6000 ? 0.5f : 0.0f));
    EXPECT_EQ(array.at(i)->conflictResolution[4], node < 6000 ? 2 : 1);
  }
}

TEST(LbcResolveMarkers, LoadCaseFactorsAndFactorFields) {
  HashUnique* factors = nullptr;
  ASSERT_EQ(HashUniqueCreate(6, 2, 16, &factors), 0);
  // An entry is six words with the first two as key: load/BC id and a 1, then the field id and
  // three factors. The hash stores ints, so the factors go in as their bit patterns.
  int e1[6] = {1, 1, 11, std::bit_cast<int>(2.0f), std::bit_cast<int>(3.0f), std::bit_cast<int>(4.0f)};
  int e2[6] = {2, 1, 12, std::bit_cast<int>(10.0f), std::bit_cast<int>(1.0f), std::bit_cast<int>(1.0f)};
  ASSERT_EQ(HashUniqueAdd(factors, e1), 0);
  ASSERT_EQ(HashUniqueAdd(factors, e2), 0);
  std::vector<int> fields;
  const std::vector<MarkerEntityRecord> out = rmResolve(
      {{{rmMarker(1, 7, 1, 1, 1, 1), rmMarker(1, 8, 1, 1)}, 0}, {{rmMarker(2, 7, 1, 1)}, 0}}, {}, 2, factors, &fields);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FLOAT_EQ(out[0].normal[0], 12);  // 1 x 2 + 1 x 10
  // The factors act per component. The second load has y = z = 0, so only the first one counts
  // here: 1 x 3, and 1 x 4 for z.
  EXPECT_FLOAT_EQ(out[0].normal[1], 3);
  EXPECT_FLOAT_EQ(out[0].normal[2], 4);
  ASSERT_EQ(fields.size(), 2u);
  // The size of the number is the field of the last contribution, 12, and the minus sign tells
  // that another field, 11, took part. Node 8 has one contribution and keeps a plain 11.
  EXPECT_EQ(fields[0], -12);  // contributions of different fields
  EXPECT_EQ(fields[1], 11);
  HashUniqueDestroy(factors);
}

TEST(LbcResolveMarkers, TieMarkersPairAcrossSets) {
  // Within a variable the markers pair in order, first with first and second with second. The
  // variable 2 marker in between is passed over without using up a partner from B.
  std::vector<MarkerRecord> a = {rmMarker(1, 1, 1, 0), rmMarker(1, 2, 2, 0), rmMarker(1, 3, 1, 0)};
  std::vector<MarkerRecord> b = {rmMarker(1, 11, 1, 0), rmMarker(1, 12, 1, 0)};
  for (MarkerRecord& m : a) m.vectorType = 't';
  for (MarkerRecord& m : b) m.vectorType = 't';
  LbcPairTieMarkersRows(3, 3, 2, a.data(), b.data());
  // The vector receives the partner's place: 11 is the location[0] that rmMarker gave to node 11.
  // The exchange goes both ways, so B's marker points back at 1.
  EXPECT_FLOAT_EQ(a[0].vector[0], 11);  // paired with B's first
  EXPECT_FLOAT_EQ(b[0].vector[0], 1);
  EXPECT_FLOAT_EQ(a[2].vector[0], 12);
  EXPECT_FLOAT_EQ(b[1].vector[0], 3);
  // A marker left without a partner is marked by clearing its load/BC id rather than removed, so
  // the set keeps its length.
  EXPECT_EQ(a[1].lbcId, 0);  // variable 2 has no partner
  EXPECT_EQ(a[0].lbcId, 1);
  // More tie markers than rows: nothing paired.
  std::vector<MarkerRecord> c = {rmMarker(1, 1, 1, 0), rmMarker(1, 2, 1, 0)};
  std::vector<MarkerRecord> d = {rmMarker(1, 11, 1, 0)};
  for (MarkerRecord& m : c) m.vectorType = 't';
  d[0].vectorType = 't';
  LbcPairTieMarkersRows(1, 2, 1, c.data(), d.data());
  // An untouched marker keeps its id and its zero vector, unlike the unmatched marker above, whose
  // id is cleared.
  EXPECT_EQ(c[0].lbcId, 1);
  EXPECT_FLOAT_EQ(c[0].vector[0], 0);
}

// Frames are read from the database, so these tests need a fixture that provides one.
class LbcResolveFrameTest : public lbctest::LbcDbTest {};

// Vectors of frame 7 (x along global y) and of the global frame add in
// global components.
TEST_F(LbcResolveFrameTest, AddsInGlobalComponentsAcrossFrames) {
  const float origin[3] = {0, 0, 0};
  // Each group of three is one axis of the frame in global components: x is (0, 1, 0) and y is
  // (-1, 0, 0). A vector (2, 0, 0) in this frame is therefore (0, 2, 0) globally.
  const float turned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  int label = 7, next = 0;
  ASSERT_EQ(DbFCreateCoordinateFrame(&label, 1, origin, turned, &next), 0);
  RmLbc a{{rmMarker(1, 7, 1, 2)}, 0};
  a.markers[0].cFrame = label;
  RmLbc b{{rmMarker(2, 7, 1, 3)}, 0};
  const std::vector<MarkerEntityRecord> out = rmResolve({a, b});
  ASSERT_EQ(out.size(), 1u);
  // The sum of (0, 2, 0) and (3, 0, 0) fits neither input frame's original numbers, so the record
  // is relabelled to frame 0 along with its vector.
  EXPECT_EQ(out[0].cFrame, 0);
  EXPECT_NEAR(out[0].normal[0], 3, 1e-6);
  EXPECT_NEAR(out[0].normal[1], 2, 1e-6);
  EXPECT_EQ(out[0].conflictResolution[4], 2);
  // Equal frames keep theirs.
  RmLbc c = b;
  c.markers[0].lbcId = 3;
  c.markers[0].cFrame = label;
  const std::vector<MarkerEntityRecord> same = rmResolve({a, c});
  ASSERT_EQ(same.size(), 1u);
  EXPECT_EQ(same[0].cFrame, label);
  // No turning takes place when the frames agree: 2 + 3 is added directly and stays an x component
  // of frame 7.
  EXPECT_FLOAT_EQ(same[0].normal[0], 5);
}

TEST_F(LbcResolveFrameTest, UnreadableFrameFailsTheMerge) {
  RmLbc a{{rmMarker(1, 7, 1, 2)}, 0};
  a.markers[0].cFrame = 99;
  RmLbc b{{rmMarker(2, 7, 1, 3)}, 0};
  LbcMarkerResolver resolver(0);
  LbcMergeInput in;
  // A marker with an unknown frame is accepted on its own; the frame is needed only when a marker
  // of another frame meets it at the same slot, so the failure shows in the second add.
  ASSERT_EQ(resolver.add(in, a.markers.data(), 1), 0);
  EXPECT_EQ(resolver.add(in, b.markers.data(), 1), -1);
}

// ---- displacement markers -------------------------------------------------

MarkerRecord rmDisp(int lbc, int component, int frame, char vectorType) {
  // Component runs from 1 to 6. Components 4 to 6 use the vector entries 0 to 2 again, so
  // component 5 sets vector[1]. The label has one place per component with blanks elsewhere:
  // component 3 gives two blanks, '3' and three blanks, closed by a terminator at index 6.
  MarkerRecord m = rmMarker(lbc, 7, 1, 0);
  m.vectorType = vectorType;
  m.component = static_cast<char>(component);
  m.cFrame = frame;
  m.vector[(component - 1) % 3] = 1.0f;
  std::memset(m.label, ' ', 6);
  m.label[component - 1] = static_cast<char>('0' + component);
  m.label[6] = '\0';
  return m;
}

// A zero prescribed component: its unit component marker and its 'd' marker.
std::vector<MarkerRecord> rmZeroComponent(int lbc, int component, int frame) {
  return {rmDisp(lbc, component, frame, 7), rmDisp(lbc, component, frame, LBC_DISP_MARKER)};
}

std::vector<MarkerEntityRecord> rmResolveDisp(std::vector<RmLbc> lbcs, int mode = 1, std::vector<int> attr = {}) {
  // The counterpart of rmResolve for displacements, with an attribute per load (0 where attr is
  // too short) and a mode for finish. The scale of an RmLbc is not passed on, so the default of
  // LbcMergeInput applies.
  LbcDispMarkerResolver resolver(0);
  EXPECT_TRUE(resolver.ok());
  for (std::size_t i = 0; i < lbcs.size(); ++i) {
    RmLbc& l = lbcs[i];
    LbcMergeInput in;
    in.dataRows = l.rows;
    in.precedence = l.precedence;
    EXPECT_EQ(resolver.add(in, i < attr.size() ? attr[i] : 0, l.markers.data(), static_cast<int>(l.markers.size())), 0);
  }
  MarkerPagedArray array;
  int stored = -1;
  EXPECT_EQ(resolver.finish(mode, array, 0, nullptr, &stored), 0);
  std::vector<MarkerEntityRecord> out;
  for (int i = 0; i < stored; ++i) out.push_back(*array.at(i));
  return out;
}

TEST(LbcResolveDisp, ComponentsOfOneFrameShareTheDisplacement) {
  const std::vector<MarkerEntityRecord> out =
      rmResolveDisp({{rmZeroComponent(1, 1, 0), 0}, {rmZeroComponent(2, 3, 0), 0}});
  // Two loads with two markers each give four inputs, but the two 'd' markers share one slot,
  // which comes first.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].vectorType, LBC_DISP_MARKER);
  // The stored label is packed: a blank followed by the digits in use, not one place per component
  // as in the input.
  EXPECT_STREQ(out[0].label, " 13");
  EXPECT_EQ(out[0].conflictResolution[4], 2);
  for (int i : {1, 2}) {
    EXPECT_EQ(out[i].vectorType, 7);
    EXPECT_EQ(out[i].conflictResolution[4], 1);
  }
}

TEST(LbcResolveDisp, ComponentsInDifferentFramesAreFlagged) {
  const std::vector<MarkerEntityRecord> out =
      rmResolveDisp({{rmZeroComponent(1, 1, 0), 0}, {rmZeroComponent(2, 3, 5), 0}});
  ASSERT_EQ(out.size(), 3u);
  // The conflict marks the unit component markers too, although neither of them shares its
  // component with the other load.
  for (const MarkerEntityRecord& r : out) EXPECT_EQ(r.conflictResolution[4], -1);
  // The 'd' slot keeps the first frame.
  EXPECT_EQ(out[0].cFrame, 0);
}

TEST(LbcResolveDisp, DifferentAttributesStayApart) {
  const std::vector<MarkerEntityRecord> out =
      rmResolveDisp({{rmZeroComponent(1, 1, 0), 0}, {rmZeroComponent(2, 3, 0), 0}}, 1, {1, 2});
  // The loads match in node and frame, so only the attributes 1 and 2 keep the 'd' markers from
  // merging. Each load is stored as its own pair, 'd' first and then the unit marker.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_STREQ(out[0].label, " 1");
  EXPECT_EQ(out[1].vectorType, 7);
  EXPECT_STREQ(out[2].label, " 3");
}

TEST(LbcResolveDisp, OnlyTheLowestPrecedenceIsStored) {
  const std::vector<MarkerEntityRecord> out =
      rmResolveDisp({{rmZeroComponent(1, 1, 0), 2}, {rmZeroComponent(2, 3, 5), 1}});
  // Keeps the loop below from passing on an empty result.
  ASSERT_GE(out.size(), 1u);
  for (const MarkerEntityRecord& r : out) {
    EXPECT_EQ(r.lbcId, 2);
    // Frames 0 and 5 would be flagged at equal precedence, as above. The load of precedence 2 is
    // out of the comparison here, so the verdict stays positive.
    EXPECT_GT(r.conflictResolution[4], 0);
  }
}

TEST(LbcResolveDisp, ZeroComponentOfVerdictTwoBecomesUnitSymbol) {
  MarkerRecord a = rmDisp(1, 2, 0, 8);
  // Replaces the 1 set by rmDisp, so both loads prescribe a zero.
  a.vector[1] = 0.0f;
  MarkerRecord b = a;
  b.lbcId = 2;
  const std::vector<MarkerEntityRecord> out = rmResolveDisp({{{a}, 0}, {{b}, 0}});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].conflictResolution[4], 2);
  // The sum is zero and would leave a vector without direction. The stored marker therefore
  // changes its type from 8 to 5 and gets a 1 in the component it stands for.
  EXPECT_EQ(out[0].vectorType, 5);
  EXPECT_FLOAT_EQ(out[0].normal[1], 1);
}

TEST(LbcResolveDisp, UntouchedComponentsAreNullAndModeFourKeepsTheOwnComponent) {
  MarkerRecord a = rmDisp(1, 2, 0, 8);
  // A value outside the marker's own component 2: it must not reach the result, which is null
  // there and not 5.
  a.vector[0] = 5.0f;
  a.vector[1] = 4.0f;
  const std::vector<MarkerEntityRecord> one = rmResolveDisp({{{a}, 0}}, 4);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(UtlIsNullReal(one[0].normal[0]));
  EXPECT_FLOAT_EQ(one[0].normal[1], 4);
  EXPECT_TRUE(UtlIsNullReal(one[0].normal[2]));
  // The set's own slots start null in every component.
  LbcDispMarkerResolver resolver(0);
  // Null rather than 0 is what lets an untouched component be told from a prescribed zero.
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(UtlIsNullReal(resolver.set().vectors[static_cast<std::size_t>(k)]));
}

}  // namespace
