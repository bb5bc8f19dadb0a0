// Candidate elements of grids and the projection search over them.
#include "fem/connector/util/conncandidates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "db/fem/elem/elemtopcache.h"
#include "tests/fem/connector/conntest.h"
#include "utilities/memory/mem.h"

namespace {

// Holds the arrays of the latest fetch, which the tests read directly and the fixture frees.
class ConnCandidatesTest : public conntest::ConnSession {
 protected:
  void SetUp() override {
    ConnSession::SetUp();
    ASSERT_EQ(DbFCreateElemTopology(3, "TRI3", 2, 1, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
              0);
    // QUAD9: a mid-side node on each edge and one on the face.
    const int edges[12] = {1, 5, 2, 2, 6, 3, 3, 7, 4, 4, 8, 1};
    const int leading[1] = {1}, face[5] = {1, 2, 3, 4, 9};
    ASSERT_EQ(DbFCreateElemTopology(39, "QUAD9", 2, 2, 9, 4, 1, 1, 0, 4, 1, 4, 1, 0, 0, 4, 39, edges, leading, face,
                                    nullptr, nullptr),
              0);
    makeMesh(2, 0.0, 1, 1);  // nodes 1-9 (spacing 1), elements 1-4
  }
  void TearDown() override {
    release();
    ConnSession::TearDown();
  }
  // The earlier arrays are freed first, because the call overwrites both pointers. Anything a test
  // took from them is invalid after the next fetch.
  int fetch(std::vector<int> grids) {
    release();
    return FemConnUProjectNodesFetch(static_cast<int>(grids.size()), grids.data(), &pairs_, &pairCount_, &recs_,
                                     &recCount_, &elemCount_);
  }
  // The arrays belong to the caller and go back under the memory tag MEM_APPL_FEM. The pointers
  // are reset because both fetch and TearDown come through here, at times with nothing to free.
  void release() {
    if (pairs_) MEM_FREE(MEM_APPL_FEM, pairs_);
    if (recs_) MEM_FREE(MEM_APPL_FEM, recs_);
    pairs_ = nullptr;
    recs_ = nullptr;
  }
  static int element(int topology, std::vector<int> nodes, int id) {
    const int zero = 0;
    int conflict = 0;
    return DbFCreateElems(1, static_cast<int>(nodes.size()), &topology, &zero, &zero, nodes.data(), 1, &id, &conflict);
  }
  FemConnPair* pairs_ = nullptr;
  FemConnNodeRec* recs_ = nullptr;
  int pairCount_ = 0, recCount_ = 0, elemCount_ = 0;
};

TEST_F(ConnCandidatesTest, ElementsFormedByTheGrids) {
  // Element 1 has nodes 1 2 5 4; element 2 has 2 3 6 5.
  ASSERT_EQ(fetch({1, 2, 4, 5}), 0);
  EXPECT_EQ(elemCount_, 1);
  EXPECT_EQ(pairCount_, 4);
  EXPECT_EQ(recCount_, 4);
  for (int i = 0; i < pairCount_; ++i) EXPECT_EQ(pairs_[i].elemId, 1);
  // firstPair is an index from 0 into the pairs. The records follow the grids in ascending order,
  // so record 3 is node 5 at (1, 1).
  EXPECT_EQ(pairs_[recs_[3].firstPair].nodeId, 5);
  EXPECT_EQ(recs_[3].xyz[0], 1.0);
  EXPECT_EQ(recs_[3].xyz[1], 1.0);
  // Node 6 of element 2 is missing: element 2 contributes nothing.
  ASSERT_EQ(fetch({1, 2, 3, 4, 5}), 0);
  EXPECT_EQ(elemCount_, 1);
  ASSERT_EQ(fetch({1, 2, 3, 4, 5, 6}), 0);
  EXPECT_EQ(elemCount_, 2);
  // Two elements of four nodes give eight pairs, but nodes 2 and 5 are shared, which leaves six
  // records.
  EXPECT_EQ(pairCount_, 8);
  EXPECT_EQ(recCount_, 6);
  // The corners of a triangle that only it uses.
  int corners[3] = {0, 0, 0}, frames[3] = {}, dup = 0;
  const double xyz[9] = {10, 0, 0, 11, 0, 0, 10, 1, 0};
  corners[0] = 50;
  corners[1] = 51;
  corners[2] = 52;
  ASSERT_EQ(DbCreateNodes(3, frames, frames, xyz, 1, corners, &dup), 0);
  ASSERT_EQ(element(3, {50, 51, 52}, 60), 0);
  ASSERT_EQ(fetch({50, 51, 52}), 0);
  EXPECT_EQ(elemCount_, 1);
  EXPECT_EQ(pairCount_, 3);
  // A nine-node quadrilateral contributes its first eight nodes.
  ASSERT_EQ(element(39, {1, 3, 9, 7, 2, 6, 8, 4, 5}, 70), 0);
  // Node 5, the ninth node of element 70, is left out and the element still counts. The four mesh
  // elements all use node 5, so none of them is complete.
  ASSERT_EQ(fetch({1, 2, 3, 4, 6, 7, 8, 9}), 0);
  EXPECT_EQ(elemCount_, 1);
  EXPECT_EQ(pairCount_, 8);
  // Grids no element uses.
  ASSERT_EQ(fetch({50, 77}), 0);
  EXPECT_EQ(elemCount_, 0);
}

TEST_F(ConnCandidatesTest, ProjectionSearchFindsTheElementUnderThePoint) {
  ASSERT_EQ(fetch({1, 2, 3, 4, 5, 6, 7, 8, 9}), 0);
  EXPECT_EQ(elemCount_, 4);
  // The first point lies above element 2 (x from 1 to 2, y from 0 to 1), the second below element
  // 3 (x from 0 to 1, y from 1 to 2). Projection drops the heights 0.3 and -0.4.
  const double points[6] = {1.5, 0.25, 0.3, 0.2, 1.7, -0.4};
  FemConnProjWork work[2] = {};
  ASSERT_EQ(FemConnUProjectOntoCandidates(points, 2, pairs_, pairCount_, recs_, recCount_, nullptr, work), 0);
  EXPECT_EQ(work[0].elemId, 2);
  EXPECT_NEAR(work[0].projected[0], 1.5, 1e-9);
  EXPECT_NEAR(work[0].projected[1], 0.25, 1e-9);
  EXPECT_NEAR(work[0].projected[2], 0.0, 1e-9);
  EXPECT_NEAR(std::abs(work[0].normal[2]), 1.0, 1e-12);
  // One hundredth of the diagonal of a unit square, about 0.01414.
  EXPECT_NEAR(work[0].sizeTolerance, 0.01 * std::sqrt(2.0), 1e-12);
  EXPECT_EQ(work[1].elemId, 3);
  EXPECT_EQ(work[1].nodeIds[0], 4);
  // Points beside the mesh: minus the number of points without an element.
  const double off[6] = {5, 5, 0, -3, 1, 0};
  FemConnProjWork none[2] = {};
  EXPECT_EQ(FemConnUProjectOntoCandidates(off, 1, pairs_, pairCount_, recs_, recCount_, nullptr, none), -1);
  EXPECT_EQ(FemConnUProjectOntoCandidates(off, 2, pairs_, pairCount_, recs_, recCount_, nullptr, none), -2);
  // A reference normal across the feature angle rejects every element.
  const double tilted[3] = {1, 0, 0};
  FemConnProjWork w = {};
  EXPECT_EQ(FemConnUProjectOntoCandidates(points, 1, pairs_, pairCount_, recs_, recCount_, tilted, &w), -1);
  const double up[3] = {0, 0, -1};
  EXPECT_EQ(FemConnUProjectOntoCandidates(points, 1, pairs_, pairCount_, recs_, recCount_, up, &w), 0);
}

TEST_F(ConnCandidatesTest, ElementRouteReusesTheStoredNodes) {
  FemConnProjWork w = {};
  const double p[3] = {0.5, 0.5, 2};
  int elem = 1;
  ASSERT_EQ(FemConnUProjectOntoElement(p, 2, &elem, -1, &w), 0);
  EXPECT_EQ(w.nodeCount, 4);
  // The record holds element 1: its coordinates are used again.
  w.nodes[2][2] = 4.0;
  ASSERT_EQ(FemConnUProjectOntoElement(p, 2, &elem, -1, &w), 0);
  EXPECT_GT(w.projected[2], 0.5);
  // An id other than the stored one forces a new read, and an unknown element ends in an error
  // instead of a projection onto the old nodes.
  elem = 999;
  EXPECT_EQ(FemConnUProjectOntoElement(p, 2, &elem, -1, &w), CONN_STS_BAD_NODE_COUNT);
}

}  // namespace
