// Results created from computed values: nodal and element results stored
// under new labels, read back through extraction and combined by result
// arithmetic, against the values given and values worked by hand.
#include "results/util/rescreate.h"

#include <gtest/gtest.h>

#include <vector>

#include "db/fa/lc/dblcquery.h"
#include "db/results/resaccess/respos.h"
#include "db/results/resaccess/restype.h"
#include "results/DataRegister/drbuild.h"
#include "results/util/resarith.h"
#include "results/util/resextract.h"
#include "tests/results/DataRegister/drresultsmodel.h"

namespace {

// Stores nodal and element results on a ready-made results model and reads them back through the
// extraction functions. A result is addressed by five ids; a test fills in the load case, result
// case and layer, and creation writes the primary and secondary ids into the same array, which
// then serves for reading. Extraction state outlives a single call, so the containers are reset
// around each test.
class ResCreateTest : public drresults::ResultsModel {
 protected:
  void SetUp() override {
    ResultsModel::SetUp();
    DrContainersReset();
    ASSERT_EQ(DbGetLoadCaseId("LC1", &lc_), 0);
  }
  void TearDown() override {
    ResUtlClearResult();
    DrContainersReset();
    ResultsModel::TearDown();
  }
  // The order is load case, result case, primary, secondary, layer. The two zeros are filled by
  // the create call, so an array must have passed through one before it is used for extraction.
  void where(int ids[5]) const {
    ids[0] = lc_;
    ids[1] = rc_;
    ids[2] = 0;
    ids[3] = 0;
    ids[4] = layer_;
  }
  // Reads one result for the given nodes, with stride floats per node. Frame 0 asks for global
  // components and -99 for the values as stored. Each node must report a value, and -7 would show
  // where none was written.
  std::vector<float> nodal(const int ids[5], const std::vector<int>& nodes, int frame, int stride) {
    std::vector<float> v(nodes.size() * static_cast<size_t>(stride), -7.0f);
    std::vector<int> has(nodes.size());
    int type = 0, mn[6], mx[6];
    EXPECT_EQ(ResUtlCExtractNodalResults(ids, static_cast<int>(nodes.size()), nodes.data(), "", frame, stride, &type,
                                         has.data(), v.data(), mn, mx),
              0);
    for (int h : has) EXPECT_EQ(h, 1);
    return v;
  }
  int lc_ = 0;
};

// Nodal scalars stored, read back, doubled by result arithmetic, stored
// again and read back.
TEST_F(ResCreateTest, NodalScalarsStoredCombinedAndReadBack) {
  int ids[5];
  where(ids);
  const std::vector<int> nodes = {1, 2, 3};
  const float values[] = {10, 20, 30};
  // This form names the frame by text, while the "C" form further down takes its number. Both
  // store scalars here.
  ASSERT_EQ(ResUtlCreateNodalResult(ids, "Temperature", "Computed", 3, nodes.data(), "", 1, values), 0);
  int pri = 0, sec = 0;
  ASSERT_EQ(DbGetPriResId("Temperature", &pri), 0);
  ASSERT_EQ(DbGetSecResId(pri, "Computed", &sec), 0);
  EXPECT_EQ(ids[2], pri);
  EXPECT_EQ(ids[3], sec);
  const std::vector<float> back = nodal(ids, nodes, 0, 1);
  EXPECT_EQ(back, (std::vector<float>{10, 20, 30}));

  float doubled[3];
  // A lone factor is applied to all three values.
  const float two = 2.0f;
  ASSERT_EQ(ResUtlCCalcResults(3, back.data(), "*", 1, &two, doubled), 0);
  int ids2[5];
  where(ids2);
  // The primary name already exists, so its id is used again; only the new secondary name gets an
  // id of its own.
  ASSERT_EQ(ResUtlCCreateNodalResult(ids2, "Temperature", "Doubled", 3, nodes.data(), 0, 1, doubled), 0);
  EXPECT_EQ(ids2[2], pri);
  EXPECT_NE(ids2[3], sec);
  EXPECT_EQ(nodal(ids2, nodes, 0, 1), (std::vector<float>{20, 40, 60}));
}

// Vectors stored in the global system and in the frame whose x axis is the
// global Y axis: (1, 0, 0) in that frame reads back as (0, 1, 0) globally.
TEST_F(ResCreateTest, NodalVectorsInTheirFrames) {
  const std::vector<int> nodes = {4, 5};
  const float values[] = {1, 0, 0, 0, 2, 0};
  int global[5];
  where(global);
  // Data type 2 is a vector with three floats per node, where type 1 above was a scalar with one.
  ASSERT_EQ(ResUtlCCreateNodalResult(global, "Velocity", "Global", 2, nodes.data(), 0, 2, values), 0);
  EXPECT_EQ(nodal(global, nodes, 0, 3), (std::vector<float>(values, values + 6)));
  // Starting at -5 makes the expected 0, the global frame, distinguishable from a code that was
  // never written.
  int codes[2] = {-5, -5};
  ASSERT_EQ(ResUtlCGetResultsCids(global, 1, 2, nodes.data(), codes), 0);
  EXPECT_EQ(codes[0], 0);
  EXPECT_EQ(codes[1], 0);

  int framed[5];
  where(framed);
  ASSERT_EQ(ResUtlCCreateNodalResult(framed, "Velocity", "Framed", 2, nodes.data(), frame_, 2, values), 0);
  ASSERT_EQ(ResUtlCGetResultsCids(framed, 1, 2, nodes.data(), codes), 0);
  EXPECT_EQ(codes[0], frame_);
  EXPECT_EQ(codes[1], frame_);
  const std::vector<float> inGlobal = nodal(framed, nodes, 0, 3);
  // The frame's y axis is global -X, so its (0, 2, 0) reads back as (-2, 0, 0).
  const float expected[] = {0, 1, 0, -2, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(inGlobal[i], expected[i], 1e-6) << i;
  // The result held for extraction keeps the values in their own frame.
  const std::vector<float> asIs = nodal(framed, nodes, -99, 3);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(asIs[i], values[i], 1e-6) << i;
}

// Two quadrilaterals of one topology share one centroid position; element
// node values come back in node order.
TEST_F(ResCreateTest, ElementCentroidAndNodeValues) {
  const int elems[] = {1, 2};
  int ids[5];
  where(ids);
  const float centroid[] = {5, 7};
  // A centroid result has one value per element, so no counts are passed. The location letter is
  // accepted in either case: stored with "c", read with "C".
  ASSERT_EQ(ResUtlCCreateElemResult(ids, "Energy", "Centroid", 2, elems, 0, 1, 1, "c", nullptr, centroid), 0);
  // Each element owns four slots in the id array, so the second element's first position is at
  // index 4.
  int perElement[2] = {0, 0}, positionIds[8] = {};
  ASSERT_EQ(ResUtlCExtractElemPosIds(ids, 2, 4, elems, perElement, positionIds), 0);
  EXPECT_EQ(perElement[0], 1);
  EXPECT_EQ(perElement[1], 1);
  EXPECT_GT(positionIds[0], 0);
  EXPECT_EQ(positionIds[0], positionIds[4]);
  int type = 0, code = 0, ppe[2] = {}, mn[12], mx[12];
  float v[8] = {};
  ASSERT_EQ(ResUtlCExtractElemResults(ids, 2, elems, "", "C", -99, 1, 1, &type, &code, ppe, v, mn, mx), 0);
  EXPECT_EQ(v[0], 5.0f);
  EXPECT_EQ(v[1], 7.0f);

  int nodeIds[5];
  where(nodeIds);
  // The counts say how many values belong to each element. The values follow element by element: 1
  // to 4 for the first, 5 to 8 for the second.
  const int sets[] = {4, 4};
  const float atNodes[] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(ResUtlCreateElemResult(nodeIds, "Energy", "Nodes", 2, elems, "", 1, "N", sets, atNodes), 0);
  ASSERT_EQ(ResUtlCExtractElemResults(nodeIds, 2, elems, "", "N", -99, 4, 1, &type, &code, ppe, v, mn, mx), 0);
  EXPECT_EQ(ppe[0], 4);
  EXPECT_EQ(ppe[1], 4);
  EXPECT_EQ(std::vector<float>(v, v + 8), std::vector<float>(atNodes, atNodes + 8));
}

// The element positions of one creation: the two quadrilaterals share one
// topology, so one centroid position (the middle of the unit square, type
// 1) and one row of four node positions serve both; a second creation finds
// the same rows in the database.
TEST_F(ResCreateTest, PositionsOfATopologyAreMadeOnceAndShared) {
  ResUtlElemPositionCache cache;
  int c1 = 0, c2 = 0;
  // Element 2 is asked for first, so the entry it makes has to serve element 1 as well; the cache
  // must still hold a single centroid afterwards.
  ASSERT_EQ(ResUtlElemCentroidPosition(&cache, 2, &c1), 0);
  ASSERT_EQ(ResUtlElemCentroidPosition(&cache, 1, &c2), 0);
  EXPECT_GT(c1, 0);
  EXPECT_EQ(c1, c2);
  EXPECT_EQ(cache.centroids.size(), 1u);
  ElemPosRec rec{};
  // The id is the lookup key, and the call fills in the rest of the record.
  rec.id = c1;
  ASSERT_EQ(DbGetElemPosition(&rec), 0);
  EXPECT_EQ(rec.coordinateType, 1);
  // The centroid is in the element's own coordinates: the mean of the unit square's corners is
  // (0.5, 0.5, 0).
  EXPECT_FLOAT_EQ(rec.coordinates[0], 0.5f);
  EXPECT_FLOAT_EQ(rec.coordinates[1], 0.5f);
  EXPECT_FLOAT_EQ(rec.coordinates[2], 0.0f);

  int four[4] = {}, two[2] = {}, again[4] = {};
  ASSERT_EQ(ResUtlElemNodePositions(&cache, 1, 4, four), 0);
  // Asking for fewer nodes gives the leading part of the same row, even through the other element.
  ASSERT_EQ(ResUtlElemNodePositions(&cache, 2, 2, two), 0);
  EXPECT_EQ(two[0], four[0]);
  EXPECT_EQ(two[1], four[1]);
  for (int i = 0; i < 4; ++i) {
    EXPECT_GT(four[i], 0);
    // The four node positions must differ from one another, and the next check keeps them apart
    // from the centroid.
    for (int j = 0; j < i; ++j) EXPECT_NE(four[i], four[j]);
    EXPECT_NE(four[i], c1);
  }
  // A quadrilateral has four nodes, so 5 is too many, and 0 is refused too. For the unknown
  // element 999 only a failure is required, not a particular status.
  int five[5] = {};
  EXPECT_EQ(ResUtlElemNodePositions(&cache, 1, 5, five), RESUTL_STS_REQUEST_MISFIT);
  EXPECT_EQ(ResUtlElemNodePositions(&cache, 1, 0, five), RESUTL_STS_REQUEST_MISFIT);
  EXPECT_NE(ResUtlElemNodePositions(&cache, 999, 1, five), 0);

  // This cache starts empty, so equal ids can only come from rows found in the database, not from
  // memory.
  ResUtlElemPositionCache second;
  ASSERT_EQ(ResUtlElemNodePositions(&second, 2, 4, again), 0);
  EXPECT_EQ(std::vector<int>(again, again + 4), std::vector<int>(four, four + 4));
  int c3 = 0;
  ASSERT_EQ(ResUtlElemCentroidPosition(&second, 1, &c3), 0);
  EXPECT_EQ(c3, c1);
}

TEST_F(ResCreateTest, BadRequestsStoreNothing) {
  const int nodes[] = {1}, elems[] = {1};
  const float values[] = {1, 2, 3, 4};
  int ids[5];
  where(ids);
  // Only the layer is wrong here. The lookup after the call shows that the refusal came before the
  // primary name was registered.
  ids[4] = 9999;
  EXPECT_EQ(ResUtlCCreateNodalResult(ids, "Never", "Made", 1, nodes, 0, 1, values), RESUTL_STS_NO_LAYER);
  int pri = 0;
  EXPECT_NE(DbGetPriResId("Never", &pri), 0);
  where(ids);
  EXPECT_EQ(ResUtlCCreateNodalResult(ids, "Never", "Made", 0, nodes, 0, 1, values), RESUTL_STS_NO_NODES);
  EXPECT_EQ(ResUtlCreateNodalResult(ids, "Never", "Made", 0, nodes, "", 1, values), RESUTL_STS_NO_NODES);
  EXPECT_EQ(ResUtlCreateElemResultWorker(ids, "Never", "Made", 0, elems, 0, 1, "c", nullptr, values),
            RESUTL_STS_NO_ELEMENTS);
  EXPECT_EQ(ResUtlCreateElemResultWorker(ids, "Never", "Made", 1, elems, 0, 1, "x", nullptr, values),
            RESUTL_STS_BAD_ELEM_LOCATION);
  // Five node values are asked for on an element with four nodes.
  const int tooMany[] = {5};
  EXPECT_EQ(ResUtlCreateElemResultWorker(ids, "Never", "Made", 1, elems, 0, 1, "n", tooMany, values),
            RESUTL_STS_REQUEST_MISFIT);
  // One lookup at the end covers all the refusals above, since they use the same primary name.
  EXPECT_NE(DbGetPriResId("Never", &pri), 0);
}

}  // namespace
