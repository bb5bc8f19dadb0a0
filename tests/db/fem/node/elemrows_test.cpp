// Element rows in one read of each record: seeded models of elements of two to eight nodes in
// shuffled id order, read in every order a caller may give their ids, with and without the node
// reads' notes, against the connectivity they were made with.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodekeyids.h"
#include "tests/db/fem/node/femtest.h"

namespace {

// The topologies of the fixture and the generator's own (code: node count).
const std::map<int, int> kNodeCounts = {{2, 2}, {3, 3}, {4, 4}, {8, 8}};

struct ElemRowsModel {
  std::map<int, int> topology;               // by element id
  std::map<int, std::vector<int>> elements;  // node ids by element id
  int largestId = 0;
};

class ElemRows : public femtest::FemSession {
 protected:
  void SetUp() override {
    femtest::FemSession::SetUp();
    ASSERT_EQ(femtest::makeBar2Topology(), 0);
    ASSERT_EQ(femtest::makeTri3Topology(), 0);
  }

  // Nodes with ids from above `base` in steps of 2; elements of random topologies on distinct
  // random nodes, their ids from above `base` in steps of 3, made in shuffled order, one per call.
  static ElemRowsModel makeModel(unsigned seed, int base, int nodes, int elems) {
    std::mt19937 rng(seed);
    ElemRowsModel m;
    const int nodeBase = base + 1 + static_cast<int>(rng() % 50), elemBase = base + 1 + static_cast<int>(rng() % 50);
    std::vector<int> nodeIds(static_cast<std::size_t>(nodes)), frames(nodeIds.size(), 0);
    std::vector<float> xyz(3 * nodeIds.size());
    for (int k = 0; k < nodes; ++k) {
      nodeIds[static_cast<std::size_t>(k)] = nodeBase + 2 * k;
      for (int c = 0; c < 3; ++c) xyz[3 * static_cast<std::size_t>(k) + c] = static_cast<float>(rng() % 100);
    }
    int existing = 0;
    EXPECT_EQ(DbFCreateNodes(nodes, frames.data(), frames.data(), xyz.data(), 0, nodeIds.data(), &existing), 0);
    std::vector<int> ids(static_cast<std::size_t>(elems));
    for (int e = 0; e < elems; ++e) ids[static_cast<std::size_t>(e)] = elemBase + 3 * e;
    std::shuffle(ids.begin(), ids.end(), rng);
    const int codes[] = {2, 3, 4, 8};
    int code = 4;
    for (int id : ids) {
      // Runs of one topology with the odd change, as models hold them.
      if (rng() % 5 == 0) code = codes[rng() % 4];
      const int count = kNodeCounts.at(code);
      std::vector<int> row;
      while (static_cast<int>(row.size()) < count) {
        const int node = nodeIds[rng() % nodeIds.size()];
        if (std::find(row.begin(), row.end(), node) == row.end()) row.push_back(node);
      }
      int zero = 0;
      EXPECT_EQ(DbFCreateElems(1, count, &code, &zero, &zero, row.data(), 0, &id, &existing), 0) << id;
      m.topology[id] = code;
      m.elements[id] = row;
      m.largestId = std::max(m.largestId, id);
    }
    EXPECT_EQ(DbCommit(), 0);
    return m;
  }
};

// Lists of the model's ids (and others) in the orders a caller gives them.
std::vector<std::pair<std::string, std::vector<int>>> idLists(const ElemRowsModel& m, unsigned seed) {
  std::vector<std::pair<std::string, std::vector<int>>> lists;
  std::vector<int> all;
  for (const auto& [id, row] : m.elements) all.push_back(id);
  lists.push_back({"ascending", all});
  lists.push_back({"descending", std::vector<int>(all.rbegin(), all.rend())});
  std::vector<int> shuffled = all;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(seed));
  lists.push_back({"shuffled", shuffled});
  std::vector<int> sparse;
  for (std::size_t k = 0; k < all.size(); k += 7) sparse.push_back(all[k]);
  lists.push_back({"every seventh", sparse});
  lists.push_back({"empty", {}});
  return lists;
}

// Checks the rows of one list read with a starting width.
void checkRows(const ElemRowsModel& m, const std::string& name, const std::vector<int>& ids, int startWidth) {
  const int n = static_cast<int>(ids.size());
  std::vector<int> codes(ids.size(), -1), shapes(ids.size(), -1), counts(ids.size(), -1), rows(3, -1);
  int width = startWidth;
  ASSERT_EQ(DbFGetElemRows(n, ids.data(), codes.data(), shapes.data(), counts.data(), rows, &width), 0) << name;
  int widest = std::max(startWidth, 1);
  for (int id : ids) widest = std::max(widest, kNodeCounts.at(m.topology.at(id)));
  ASSERT_EQ(width, widest) << name;
  ASSERT_EQ(rows.size(), ids.size() * static_cast<std::size_t>(widest)) << name;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const int id = ids[i], code = m.topology.at(id);
    EXPECT_EQ(codes[i], code) << name << " id " << id;
    int shape = -1;
    ASSERT_EQ(DbFGetElemTopShape(code, &shape), 0);
    EXPECT_EQ(shapes[i], shape) << name << " id " << id;
    EXPECT_EQ(counts[i], kNodeCounts.at(code)) << name << " id " << id;
    std::vector<int> expect = m.elements.at(id);
    expect.resize(static_cast<std::size_t>(widest), 0);
    EXPECT_EQ(std::vector<int>(rows.begin() + static_cast<long>(i) * widest,
                               rows.begin() + static_cast<long>(i + 1) * widest),
              expect)
        << name << " id " << id;
  }
}

}  // namespace

TEST_F(ElemRows, RowsInEveryOrderAreTheElementsMade) {
  int base = 0;
  for (unsigned seed : {3u, 17u, 101u}) {
    // Each seed's model beside the ones before, its ids apart from theirs.
    const ElemRowsModel m = makeModel(seed, base, 400, 300);
    base += 10000;
    for (const auto& [name, ids] : idLists(m, seed)) {
      for (int startWidth : {0, 1, 4, 8, 11})
        checkRows(m, name + " from width " + std::to_string(startWidth), ids, startWidth);
      // Inside the node reads' notes, twice: the second read takes the ids the first one noted.
      DbNodeKeyIdsScope scope;
      checkRows(m, name + " noted", ids, 1);
      checkRows(m, name + " noted again", ids, 1);
    }
  }
}

TEST_F(ElemRows, AMissingElementGivesZerosAndTheMissingStatus) {
  const ElemRowsModel m = makeModel(7, 0, 50, 40);
  std::vector<int> ids;
  for (const auto& [id, row] : m.elements) ids.push_back(id);
  // Ids around every element's: the ones between and beyond are not held.
  std::vector<int> asked;
  for (int id = -2; id <= m.largestId + 4; ++id) asked.push_back(id);
  const int n = static_cast<int>(asked.size());
  std::vector<int> codes(asked.size(), -1), shapes(asked.size(), -1), counts(asked.size(), -1), rows;
  int width = 1;
  EXPECT_EQ(DbFGetElemRows(n, asked.data(), codes.data(), shapes.data(), counts.data(), rows, &width), 13000021);
  ASSERT_EQ(rows.size(), asked.size() * static_cast<std::size_t>(width));
  for (std::size_t i = 0; i < asked.size(); ++i) {
    const auto held = m.elements.find(asked[i]);
    std::vector<int> expect = held == m.elements.end() ? std::vector<int>{} : held->second;
    expect.resize(static_cast<std::size_t>(width), 0);
    EXPECT_EQ(codes[i], held == m.elements.end() ? 0 : m.topology.at(asked[i])) << asked[i];
    if (held == m.elements.end()) {
      EXPECT_EQ(shapes[i], 0) << asked[i];
    }
    EXPECT_EQ(counts[i], held == m.elements.end() ? 0 : kNodeCounts.at(m.topology.at(asked[i]))) << asked[i];
    EXPECT_EQ(
        std::vector<int>(rows.begin() + static_cast<long>(i) * width, rows.begin() + static_cast<long>(i + 1) * width),
        expect)
        << asked[i];
  }
}
