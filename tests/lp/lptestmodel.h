// Fixture of the list-processor tests that read the model: the 3 x 3 node
// grid, QUAD4 elements 1, 2, 4 and 6, QUAD8 element 3, and connectors 10
// (spot weld), 11 (fastener) and 12 (seam weld).
#pragma once

#include <gtest/gtest.h>

#include "db/fem/elem/dbelem.h"
#include "tests/db/fem/node/femtest.h"

namespace lptest {

class LpModel : public femtest::FemSession {
 protected:
  void SetUp() override {
    femtest::FemSession::SetUp();
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    int ids[] = {1, 2, 3, 4, 6};
    int tops[] = {4, 4, 8, 4, 4};
    int zeros[5] = {};
    int nodes[] = {1, 2, 5, 4, 0, 0, 0, 0, 2, 3, 6, 5, 0, 0, 0, 0, 1, 3, 9, 7,
                   2, 6, 8, 4, 4, 5, 8, 7, 0, 0, 0, 0, 5, 6, 9, 8, 0, 0, 0, 0};
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(5, 8, tops, zeros, zeros, nodes, 0, ids, &conflict), 0);
    addConnector(10, 10);
    addConnector(11, 20);
    addConnector(12, 30);
  }
  static void addConnector(int id, int storedType) {
    KdbRef<Connector> c;
    ASSERT_TRUE(Connector::insert(c, id).isOk());
    ASSERT_TRUE(c->set_type_id(storedType).isOk());
    ASSERT_TRUE(c->set_state(1).isOk());
    ASSERT_TRUE(c->set_duid(id).isOk());
    ASSERT_TRUE(c.update().isOk());
  }
};

}  // namespace lptest
