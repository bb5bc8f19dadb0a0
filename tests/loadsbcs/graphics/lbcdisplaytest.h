// Fixture of the load/BC display tests: the grid of nine nodes, the force
// type with two displayed variables and one hidden one, and loads/BCs on
// the nodes with their input-data rows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/pref/dbpref.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/db/fem/node/femtest.h"
#include "utilities/strings/utltime.h"

namespace lbcdisplaytest {

inline float nullReal() {
  float v = 0;
  UtlSetNullReal(&v);
  return v;
}

// Force variables: 1 a vector (shown, symbol 2), 2 a scalar (shown, symbol
// 3), 3 a vector that is not shown.
class LbcDisplayDb : public lbctest::LbcDbTest {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    ASSERT_TRUE(DbFSetRealPref(303, 2.0f) == 0 || DbFAddPref(303, 3, 0, 0, 2.0f, "") == 0);
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    KdbRef<LbcType> type;
    ASSERT_TRUE(LbcType::lookup(type, lbctest::kTypeForce).isOk());
    type->set_colorboxId(6);
    variable(lbctest::kTypeForce, 1, 0, 1, 1, 1, 2);
    variable(lbctest::kTypeForce, 1, 0, 2, 0, 1, 3);
    variable(lbctest::kTypeForce, 1, 0, 3, 1, 0, 2);
  }
  static void variable(int type, int category, int dim, int id, int vector, int displayType, int symbol,
                       int normalDir = 0) {
    KdbRef<LbcType> t;
    ASSERT_TRUE(LbcType::lookup(t, type).isOk());
    KdbRef<LbcVariable> v;
    ASSERT_TRUE(LbcVariable::insert(v, t, static_cast<std::int16_t>(category), static_cast<std::int32_t>(dim),
                                    static_cast<std::int16_t>(id))
                    .isOk());
    v->set_scalarOrVector(static_cast<std::int16_t>(vector));
    v->set_normalDirFlag(static_cast<std::int16_t>(normalDir));
    v->displayType().set(0, displayType);
    v->graphSymbolArray().set(0, symbol);
    v->anchorStyleArray().set(0, 1);
  }
  // A row of the load/BC; evaluated rows are given per location.
  static void row(int lbc, int variable, int vector, std::vector<float> reals, int evalFlag = 0, int dataType = 2,
                  int integer = 0) {
    const int none[3] = {0, 0, 0};
    ASSERT_EQ(DbCreateLbcInputData(lbc, variable, dataType, vector, 0, evalFlag, integer, "", reals.data(), none, none,
                                   none, 0),
              0);
  }
  static void onNodes(int lbc, std::vector<int> nodes, int region = 1) {
    std::vector<int> types(nodes.size(), 123), subs(nodes.size(), 0);
    ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, region, static_cast<int>(nodes.size()), types.data(), nodes.data(),
                                           subs.data()),
              0);
  }
};

}  // namespace lbcdisplaytest
