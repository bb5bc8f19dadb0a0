// Reading many nodes and elements at once: every order of ids (ascending dense or with wide gaps,
// descending, shuffled, repeated, absent) gives what reading each id on its own gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "tests/db/fem/node/femtest.h"

namespace {

// Nodes 3k + 1 for k < kNodes (a node's coordinates follow from its id); every seventh node has
// frames. Elements 5e + 2 for e < kElems, four-node quads of consecutive nodes.
constexpr int kNodes = 6000;
// Element e uses nodes e to e + 3, so kElems + 3 must not exceed kNodes; the last element, 3999,
// ends at node index 4002.
constexpr int kElems = 4000;

// The steps of 3 and 5 leave unused ids between the held ones: nodes are 1, 4, 7 up to 17998,
// elements 2, 7, 12 up to 19997.
int nodeId(int k) { return 3 * k + 1; }
int elemId(int e) { return 5 * e + 2; }

// The fixture fills the model by formula, so a test can work out from an id alone whether it is
// held and what it should contain. Both order tests read a whole list in one batch, then compare
// each entry with a single read of that id and with the formula.
class FemBatchRead : public femtest::FemSession {
 protected:
  void SetUp() override {
    femtest::FemSession::SetUp();
    std::vector<int> ids(kNodes), ref(kNodes), an(kNodes);
    std::vector<float> xyz(3 * kNodes);
    for (int k = 0; k < kNodes; ++k) {
      ids[k] = nodeId(k);
      // Both frames are set together: reference 2 and analysis 3 at k = 0, 7, 14 and so on, 0
      // elsewhere.
      ref[k] = k % 7 == 0 ? 2 : 0;
      an[k] = k % 7 == 0 ? 3 : 0;
      // Multiples of 0.5 and 0.25 in this range are exact in a float, so the tests can compare
      // coordinates for equality.
      xyz[3 * k] = 0.5f * static_cast<float>(k);
      xyz[3 * k + 1] = -0.25f * static_cast<float>(k);
      xyz[3 * k + 2] = static_cast<float>(k % 11);
    }
    int existing = 0;
    ASSERT_EQ(DbFCreateNodes(kNodes, ref.data(), an.data(), xyz.data(), 0, ids.data(), &existing), 0);
    std::vector<int> eids(kElems), topo(kElems, 4), zeros(kElems, 0), conn(4 * kElems);
    for (int e = 0; e < kElems; ++e) {
      eids[e] = elemId(e);
      // Neighbouring elements share three nodes; element index 10, id 52, has nodes 31, 34, 37 and
      // 40.
      for (int j = 0; j < 4; ++j) conn[4 * e + j] = nodeId(e + j);
    }
    ASSERT_EQ(
        DbFCreateElems(kElems, 4, topo.data(), zeros.data(), zeros.data(), conn.data(), 0, eids.data(), &existing), 0);
  }
};

// Lists of ids in the orders a caller may give them.
std::vector<std::pair<std::string, std::vector<int>>> idLists(int count, int (*idOf)(int), int largest) {
  std::vector<std::pair<std::string, std::vector<int>>> lists;
  std::vector<int> all;
  for (int k = 0; k < count; ++k) all.push_back(idOf(k));
  lists.push_back({"ascending", all});
  std::vector<int> gaps;
  // Taking every 97th entry puts consecutive node ids 291 apart: 1, 292, 583.
  for (int k = 0; k < count; k += 97) gaps.push_back(idOf(k));
  lists.push_back({"ascending with wide gaps", gaps});
  std::vector<int> absent;
  // Odd ids from -3 to past the end mix hits and misses: for nodes 1, 7 and 13 are held, while -3,
  // -1, 3 and 5 are not.
  for (int id = -3; id <= largest + 40; id += 2) absent.push_back(id);
  lists.push_back({"ascending, held and absent", absent});
  lists.push_back({"descending", std::vector<int>(all.rbegin(), all.rend())});
  std::vector<int> shuffled = all;
  // The fixed seed makes a failing order repeatable. Cutting to a third after the shuffle leaves a
  // scattered subset rather than the lowest ids.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
  shuffled.resize(shuffled.size() / 3);
  lists.push_back({"shuffled", shuffled});
  // The repeats also step backwards, from the tenth id to the third.
  lists.push_back({"repeats", {idOf(5), idOf(5), idOf(9), idOf(9), idOf(9), idOf(2), idOf(2)}});
  lists.push_back({"beyond the last, then back", {largest + 1, idOf(count - 1), idOf(0), largest + 9, idOf(1)}});
  lists.push_back({"empty", {}});
  return lists;
}

}  // namespace

TEST_F(FemBatchRead, NodesInEveryOrderAreTheNodesReadOneByOne) {
  for (const auto& [name, ids] : idLists(kNodes, nodeId, nodeId(kNodes - 1))) {
    const int n = static_cast<int>(ids.size());
    std::vector<int> ref(n, -1), an(n, -1);
    std::vector<float> xyz(3 * n, -1.0f);
    bool anyMissing = false;
    const int st = DbFGetNodes(n, ids.data(), ref.data(), an.data(), xyz.data());
    for (int i = 0; i < n; ++i) {
      const int id = ids[i];
      // The lower bound is needed because the remainder test alone would accept some negative ids:
      // for -2, (id - 1) % 3 is 0.
      const bool held = id >= 1 && (id - 1) % 3 == 0 && (id - 1) / 3 < kNodes;
      // The record and frames of the id on its own.
      const DbNodeRecord* record = DbReadNodeRecordPtr(id);
      ASSERT_EQ(record != nullptr, held) << name << " id " << id;
      anyMissing |= !held;
      const int k = (id - 1) / 3;
      // An absent node must come back as zeros, which also shows that its -1 fill was overwritten.
      const float expect[3] = {held ? 0.5f * static_cast<float>(k) : 0.0f, held ? -0.25f * static_cast<float>(k) : 0.0f,
                               held ? static_cast<float>(k % 11) : 0.0f};
      for (int c = 0; c < 3; ++c) EXPECT_EQ(xyz[3 * i + c], expect[c]) << name << " id " << id << " coordinate " << c;
      int analysis = 0, reference = 0;
      // The single read succeeds for an absent node too and gives 0 for both frames.
      ASSERT_EQ(mDbGetNodeAnalysisIds(id, &analysis, &reference), 0);
      EXPECT_EQ(an[i], analysis) << name << " id " << id;
      EXPECT_EQ(ref[i], reference) << name << " id " << id;
      // Checked against the formula as well, since two reads could agree on the same wrong value.
      EXPECT_EQ(an[i], held && k % 7 == 0 ? 3 : 0) << name << " id " << id;
      EXPECT_EQ(ref[i], held && k % 7 == 0 ? 2 : 0) << name << " id " << id;
    }
    // One missing id sets the status for the whole batch, yet the held nodes around it are still
    // filled in.
    EXPECT_EQ(st, anyMissing ? DB_STS_NODE_NOT_FOUND : 0) << name;
  }
}

TEST_F(FemBatchRead, ElementsInEveryOrderAreTheElementsReadOneByOne) {
  for (const auto& [name, ids] : idLists(kElems, elemId, elemId(kElems - 1))) {
    const int n = static_cast<int>(ids.size());
    std::vector<int> codes(n, -1);
    bool anyMissing = false;
    const int st = DbFGetElemEtop(n, ids.data(), codes.data());
    // Five columns for four nodes: the fifth stays 0; rows of absent elements keep -1.
    std::vector<int> rows(5 * static_cast<size_t>(n), -1);
    // Unlike the topology read above, the row read returns 0 even when some elements are absent.
    ASSERT_EQ(DbFGetNodesForElems(n, 5, ids.data(), rows.data()), 0) << name;
    for (int i = 0; i < n; ++i) {
      const int id = ids[i];
      const bool held = id >= 2 && (id - 2) % 5 == 0 && (id - 2) / 5 < kElems;
      anyMissing |= !held;
      const DbElemRecord* record = nullptr;
      ASSERT_EQ(mDbGetElement(id, &record) == 0 && record != nullptr, held) << name << " id " << id;
      EXPECT_EQ(codes[i], held ? 4 : 0) << name << " id " << id;
      std::vector<int> expect(5, -1);
      if (held) {
        // The element's nodes by the node walk of one element.
        expect.assign(5, 0);
        // The walk fills the first four slots in order, and the fifth keeps the 0 set just before.
        DbElemCursor cursor;
        ASSERT_EQ(mDbInitElemNodeIter(&cursor, id), 0);
        int node = 0, slot = 0, topology = 0;
        for (int k = 0; mDbNextElemNode(&cursor, &node, &slot, &topology) == 0; ++k) expect[k] = node;
        const int e = (id - 2) / 5;
        EXPECT_EQ(expect, (std::vector<int>{nodeId(e), nodeId(e + 1), nodeId(e + 2), nodeId(e + 3), 0}));
      }
      EXPECT_EQ(std::vector<int>(rows.begin() + 5 * i, rows.begin() + 5 * i + 5), expect) << name << " id " << id;
    }
    EXPECT_EQ(st, anyMissing ? 13000021 : 0) << name;
  }
}

// The given width is also the stride between rows. With width 2, element index 10 keeps nodes 31
// and 34 of its four, and the next element's row starts straight after them.
TEST_F(FemBatchRead, ARowNarrowerThanTheElementTakesItsFirstNodes) {
  const int ids[3] = {elemId(10), elemId(11), elemId(12)};
  int rows[6] = {-1, -1, -1, -1, -1, -1};
  ASSERT_EQ(DbFGetNodesForElems(3, 2, ids, rows), 0);
  EXPECT_EQ(std::vector<int>(rows, rows + 6),
            (std::vector<int>{nodeId(10), nodeId(11), nodeId(11), nodeId(12), nodeId(12), nodeId(13)}));
}
