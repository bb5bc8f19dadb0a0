// Element creation in a second database of the same process: what it looked up in the first does
// not answer for the second.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "tests/db/fem/node/femtest.h"

namespace {

class ElemCreateCache : public femtest::FemSession {
 protected:
  void restart() {
    TearDown();
    SetUp();
  }
  // Nodes 1..n along a line.
  static void makeNodes(int n) {
    std::vector<int> ids(static_cast<std::size_t>(n)), frames(static_cast<std::size_t>(n), 0);
    std::vector<float> xyz(static_cast<std::size_t>(3 * n), 0.0f);
    for (int k = 0; k < n; ++k) {
      ids[static_cast<std::size_t>(k)] = k + 1;
      xyz[static_cast<std::size_t>(3 * k)] = static_cast<float>(k);
    }
    int dup = 0;
    ASSERT_EQ(DbFCreateNodes(n, frames.data(), frames.data(), xyz.data(), 0, ids.data(), &dup), 0);
  }
};

// A topology code given another definition in the next database: its elements take the new node
// count, whichever definitions the two databases give it (seeded).
TEST_F(ElemCreateCache, ACodeDefinedAnewInTheNextDatabaseMakesElementsOfItsDefinitionThere) {
  constexpr int kCode = 12;
  // Bars of 2 nodes and triangles of 3 under the same code, in either order.
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const bool barFirst = rng() % 2 == 0;
    for (int pass = 0; pass < 2; ++pass) {
      restart();
      const bool bar = (pass == 0) == barFirst;
      const int nodes = bar ? 2 : 3;
      ASSERT_EQ(bar ? DbFCreateElemTopology(kCode, "BARX", 1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, nullptr,
                                            nullptr, nullptr, nullptr, nullptr)
                    : DbFCreateElemTopology(kCode, "TRIX", 2, 1, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, nullptr,
                                            nullptr, nullptr, nullptr, nullptr),
                0);
      ASSERT_NO_FATAL_FAILURE(makeNodes(3));
      const int elemId = 1 + static_cast<int>(rng() % 100);
      int ids[] = {elemId};
      const int topologies[] = {kCode};
      const int zeros[] = {0};
      const int rows[] = {1, 2, 3};
      int conflict = 0;
      ASSERT_EQ(DbFCreateElems(1, 3, topologies, zeros, zeros, rows, 0, ids, &conflict), 0);
      int count = 0;
      int got[8] = {};
      ASSERT_EQ(DbFGetElemNodes(elemId, &count, got), 0);
      ASSERT_EQ(count, nodes);
      for (int k = 0; k < nodes; ++k) EXPECT_EQ(got[k], k + 1) << k;
    }
  }
}

}  // namespace
