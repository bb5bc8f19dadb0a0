// Fixture of the connector tests: a model database with groups 1 to 3,
// property regions 1 to 3 and two parallel shell meshes.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "db/fa/pp/physpropregion.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "tests/db/fem/node/femtest.h"

namespace conntest {

class ConnSession : public femtest::FemSession {
 protected:
  void SetUp() override {
    FemSession::SetUp();
    catalogtest::insertOptionCatalogue();
    // The catalogue rows of connector property regions.
    for (int id : {126, 127}) catalogtest::insertCoded<ElementType, std::int32_t>(id);
    catalogtest::insertCoded<GeometricOption, std::int16_t>(25);
    catalogtest::insertCoded<CondenseOption, std::int16_t>(20);
    catalogtest::insertCoded<LaminateOption, std::int16_t>(2);
    for (int c : {20, 34}) catalogtest::insertCoded<DofSet, std::int16_t>(c);
    for (int r = 1; r <= 3; ++r)
      ASSERT_EQ(DbCreatePhysPropRegion(r, ("r" + std::to_string(r)).c_str(), 126, 25, 20, 1, 2, 34), 0);
  }

  // An n x n mesh of unit quadrilaterals at height z: nodes firstNode + i +
  // (n + 1) j at (i, j, z), element firstElem + i + n j with nodes counter-
  // clockwise from its lower-left corner.
  static void makeMesh(int n, double z, int firstNode, int firstElem) {
    const int side = n + 1;
    std::vector<int> ids(static_cast<size_t>(side) * side), frames(ids.size(), 0);
    std::vector<double> xyz(ids.size() * 3);
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        const size_t k = static_cast<size_t>(i + side * j);
        ids[k] = firstNode + static_cast<int>(k);
        xyz[3 * k] = i;
        xyz[3 * k + 1] = j;
        xyz[3 * k + 2] = z;
      }
    int dup = 0;
    ASSERT_EQ(
        DbCreateNodes(static_cast<int>(ids.size()), frames.data(), frames.data(), xyz.data(), 1, ids.data(), &dup), 0);
    std::vector<int> tops(static_cast<size_t>(n) * n, 4), gt(tops.size(), 0), eids(tops.size()), nodes;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const int a = firstNode + i + side * j;
        nodes.insert(nodes.end(), {a, a + 1, a + 1 + side, a + side});
        eids[static_cast<size_t>(i + n * j)] = firstElem + i + n * j;
      }
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(static_cast<int>(tops.size()), 4, tops.data(), gt.data(), gt.data(), nodes.data(), 1,
                             eids.data(), &conflict),
              0);
  }
};

}  // namespace conntest
