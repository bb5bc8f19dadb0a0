// The decoder's database walks over the list-processor test model: every
// class's walk gives exactly the entities the model holds, in order, and
// ends with the class's status.
#include "lp/decoder/lpdecwalk.h"

#include <gtest/gtest.h>

#include <vector>

#include "db/fem/conn/dbconn.h"
#include "db/fem/coord/dbcoord.h"
#include "db/fem/mpc/dbmpc.h"
#include "db/util/dbheap.h"
#include "db/util/pdm.h"
#include "platform/kdb/kdb.h"
#include "sgm/sgmwrite.h"
#include "tests/lp/lptestmodel.h"

namespace {

class LpDecoderWalk : public lptest::LpModel {
 protected:
  void SetUp() override {
    lptest::LpModel::SetUp();
    const float origin[3] = {0, 0, 0};
    const float axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Frames 4 and 9 are the coordinate frames that the walk of class 3/11 must return, in this
    // order and without the labels between them.
    for (int label : {4, 9}) {
      int next = 0;
      ASSERT_EQ(DbFCreateCoordinateFrame(&label, 1, origin, axes, &next), 0);
    }
    KdbRef<MpcType> type;
    ASSERT_TRUE(MpcType::insert(type, 1).isOk());
    ASSERT_TRUE(type->set_name("type1").isOk());
    ASSERT_TRUE(type.update().isOk());
    ASSERT_EQ(DbCreateMpc(21, 1, 0, 0.0), 0);
    ASSERT_EQ(DbCreateMpc(23, 1, 0, 0.0), 0);
    int flags[4] = {};
    for (int k : {0, 1}) {
      const float xyz[3] = {static_cast<float>(k), 5, 5};
      // The first point gets label 17 and the second label 3, so they are created against the
      // order of their labels. The walk is expected to give 3 before 17.
      int label = k == 0 ? 17 : 3, reused = 0, id = 0, status = -1;
      SgmDbWriteAsmGeometry(xyz, 0.005f, 0, &label, &flags[0], &flags[1], &flags[2], &flags[3], 0, &reused, &id,
                            &status);
      ASSERT_EQ(status, 0);
    }
  }

  // Every value of the walk of a class and its end status.
  static std::vector<int> walk(int row, int code, int* end) {
    // Both pointers start null because a class without a walk leaves them as they were. The helper
    // then returns an empty vector and does not touch *end.
    LpWalkOperation first = nullptr, next = nullptr;
    EXPECT_EQ(LpDecoderWalkFunctions(row, code, &first, &next), 0);
    std::vector<int> out;
    if (!first || !next) return out;
    int cell = 0;
    int st = first(&cell);
    // The guard stops a walk that never reports its end. After 1000 steps the status is still 0,
    // which the callers that check the end status reject.
    for (int guard = 0; st == 0 && guard < 1000; ++guard) {
      out.push_back(cell);
      st = next(&cell);
    }
    *end = st;
    return out;
  }
};

// Ids missing from the model must be missing from the walk: element 5 and MPC 22 are skipped, and
// connectors 10 to 12 stay out of the element walk. For rows with end 0, whatever nonzero status
// the walk ends with is accepted.
TEST_F(LpDecoderWalk, EachClassWalksWhatTheModelHolds) {
  struct Case {
    int row, code;
    std::vector<int> values;
    int end;  // 0: any nonzero status
  } cases[] = {
      {4, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, LP_WALK_NODE_END},
      {4, 2, {1, 2, 3, 4, 6}, LP_WALK_ELEMENT_END},
      {4, 3, {21, 23}, LP_WALK_MPC_END},
      {4, 4, {10, 11, 12}, DB_STS_CONN_END_OF_WALK},
      {3, 11, {4, 9}, LP_WALK_COORD_END},
      {3, 1, {3, 17}, 0},
      {3, 2, {3, 17}, 0},
      {3, 3, {}, 0},
      {3, 8, {}, 0},
  };
  for (const Case& c : cases) {
    int end = 0;
    EXPECT_EQ(walk(c.row, c.code, &end), c.values) << c.row << "/" << c.code;
    if (c.end)
      EXPECT_EQ(end, c.end) << c.row << "/" << c.code;
    else
      EXPECT_NE(end, 0) << c.row << "/" << c.code;
  }
}

// The walks only read: after a save no page of the model is changed by them.
TEST_F(LpDecoderWalk, WalksChangeNoPage) {
  // SetUp has written to the model, so its pages may be dirty. The commit and the check for an
  // empty list give the starting state without which a page changed by a walk could not be told
  // apart.
  dbCommit();
  const auto dirtyPages = [] {
    std::vector<int> pages;
    const DbPageTable& table = dbPageTable();
    for (int32_t i = 0; i < table.count; ++i)
      if (table.entries[i].dirty) pages.push_back(i);
    return pages;
  };
  ASSERT_EQ(dirtyPages(), std::vector<int>{});
  for (auto [row, code] : {std::pair{4, 1}, {4, 2}, {4, 3}, {4, 4}, {3, 1}, {3, 3}, {3, 5}, {3, 7}, {3, 11}}) {
    int end = 0;
    // An empty walk would prove little about page changes, so the classes of row 4 must return
    // something; the geometry classes of row 3 may be empty.
    EXPECT_FALSE(walk(row, code, &end).empty() && row == 4) << row << "/" << code;
    EXPECT_EQ(dirtyPages(), std::vector<int>{}) << row << "/" << code;
  }
}

TEST_F(LpDecoderWalk, NodeAndElementWalksInterleaveOnOneCursor) {
  LpWalkOperation firstNode = nullptr, nextNode = nullptr, firstElem = nullptr, nextElem = nullptr;
  LpDecoderWalkFunctions(4, 1, &firstNode, &nextNode);
  LpDecoderWalkFunctions(4, 2, &firstElem, &nextElem);
  int cell = 0;
  ASSERT_EQ(firstNode(&cell), 0);
  EXPECT_EQ(cell, 1);
  // Starting the element walk while the node walk is under way must begin at the first element,
  // and the following step must go on through elements.
  ASSERT_EQ(firstElem(&cell), 0);
  EXPECT_EQ(cell, 1);
  ASSERT_EQ(nextElem(&cell), 0);
  EXPECT_EQ(cell, 2);
}

TEST_F(LpDecoderWalk, ClassesWithoutAWalkLeaveTheOutputs) {
  // A lambda without captures converts to a plain function pointer. Its address serves as a mark:
  // if either output were overwritten, even with null, the comparison would fail, although the
  // call itself returns 0.
  const LpWalkOperation mark = [](int*) { return 99; };
  for (auto [row, code] : {std::pair{3, 9}, {3, 10}, {3, 13}, {4, 5}, {4, 0}, {12, 1}}) {
    LpWalkOperation first = mark, next = mark;
    EXPECT_EQ(LpDecoderWalkFunctions(row, code, &first, &next), 0);
    EXPECT_EQ(first, mark) << row << "/" << code;
    EXPECT_EQ(next, mark) << row << "/" << code;
  }
}

TEST_F(LpDecoderWalk, ConnectorKinds) {
  struct Case {
    int id, status, kind;
  } cases[] = {{10, 0, 3}, {11, 0, 1}, {12, 0, 2}, {13, DB_STS_CONN_NOT_FOUND, 0}};
  for (const Case& c : cases) {
    int kind = -1;
    EXPECT_EQ(LpDecoderConnectorKind(c.id, &kind), c.status) << c.id;
    // The output is compared for connectors that were found; for id 13 the status alone is
    // checked.
    if (c.status == 0) {
      EXPECT_EQ(kind, c.kind) << c.id;
    }
  }
  // Type 40 belongs to none of the three kinds, so the connector exists but the answer is "not
  // supported" instead of "not found".
  addConnector(14, 40);
  int kind = -1;
  EXPECT_EQ(LpDecoderConnectorKind(14, &kind), DB_STS_CONN_NOT_SUPPORTED);
}

// The start call replaces the kind in the walk record by the stored connector type: 1 becomes 20,
// 2 becomes 30 and 3 becomes 10. Kinds 0 and 7 become 0, which lets connectors of each type
// through.
TEST_F(LpDecoderWalk, ConnectorRangeWalkFiltersByIdAndKind) {
  addConnector(15, 30);
  struct Case {
    int start, end, kind;
    std::vector<int> ids;
    int storedKind;
  } cases[] = {
      {1, 100, 0, {10, 11, 12, 15}, 0}, {11, 12, 0, {11, 12}, 0}, {1, 100, 2, {12, 15}, 30},
      {13, 100, 2, {15}, 30},           {1, 100, 1, {11}, 20},    {1, 100, 3, {10}, 10},
      {1, 100, 7, {10, 11, 12, 15}, 0}, {16, 100, 0, {}, 0},
  };
  for (const Case& c : cases) {
    LpConnectorRangeWalk w{c.start, c.end, c.kind, -1};
    std::vector<int> ids;
    int id = 0, st = LpConnectorRangeStart(&w);
    EXPECT_EQ(w.kind, c.storedKind);
    // A range without matches, such as 16:100, may report its end at the start or at the first
    // step; st holds the end status either way.
    if (st == 0) {
      while ((st = LpConnectorRangeNext(&w, &id)) == 0 && ids.size() < 100) ids.push_back(id);
    }
    EXPECT_EQ(st, LP_CONNECTOR_RANGE_END) << c.start << ":" << c.end;
    EXPECT_EQ(w.status, LP_CONNECTOR_RANGE_END);
    EXPECT_EQ(ids, c.ids) << c.start << ":" << c.end << " kind " << c.kind;
    // A finished walk must stay finished when it is asked again. The release follows each walk,
    // before the next case starts one.
    EXPECT_EQ(LpConnectorRangeNext(&w, &id), LP_CONNECTOR_RANGE_END);
    LpConnectorRangeRelease();
  }
}

}  // namespace
