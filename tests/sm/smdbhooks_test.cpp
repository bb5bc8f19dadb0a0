// Script arrays filled by the database access functions through the
// interpreter's hooks: response names and the nodes near a point.
#include "sm/interface/smdbhooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "db/fem/elem/dbresponse.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbhooks.h"
#include "sm/interface/smvalue.h"
#include "tests/db/fem/node/femtest.h"
#include "bindings/kvs/arrsymb.h"

namespace {

// A writable virtual one-dimensional array cell of the type.
struct HookArrayCell {
  // Only the first element is given and the rest are zero; the hook that fills the array sets the
  // lower and upper bound in elements 1 and 2.
  std::int32_t bounds[9] = {SM_VIRTUAL_DIMS};
  SmValue v;
  explicit HookArrayCell(int type) {
    SmSymbInit(&v);
    v.storageClass = static_cast<std::uint8_t>(SM_CLASS_GLOBAL);
    v.dataType = static_cast<std::uint8_t>(type);
    // The value points into this object, so a copied cell would still use the bounds of the
    // original; the tests keep each cell as a named local.
    v.bounds = bounds;
    if (type == SM_TYPE_STRING) v.flags |= SM_FLAG_VIRTUAL_STRING;
  }
  ~HookArrayCell() {
    // The strings go first, while the array they are reached through still exists.
    if (v.dataType == SM_TYPE_STRING) SmVirtStrFree(&v, 1);
    SmVirtualFree(&v, 1);
  }
  int lower() const { return bounds[1]; }
  int upper() const { return bounds[2]; }
  std::vector<std::string> strings() {
    std::vector<std::string> out;
    // Elements are addressed from 0 whatever the lower bound is: bounds 1..3 give indexes 0, 1 and
    // 2.
    for (int i = 0; i <= upper() - lower(); ++i) {
      int maxLength = 0, count = 0;
      char* p = nullptr;
      SmSymbGetStrPtr(&v, i, &maxLength, &count, &p);
      out.emplace_back(p ? p : "<null>");
    }
    return out;
  }
  std::vector<int> ints() const {
    // Needs a cell that a hook has filled: a fresh one has bounds 0..0, which count as one
    // element, while its data pointer is null.
    const auto* d = static_cast<const std::int32_t*>(v.value.p);
    return std::vector<int>(d, d + (upper() - lower() + 1));
  }
};

class SmDbHooksTest : public femtest::FemSession {
 protected:
  void SetUp() override {
    femtest::FemSession::SetUp();
    SmRegisterDbHooks();
    ArrSymbRegisterDbHooks();
  }
  void TearDown() override {
    // The cache is reset while the session it belongs to is still up; the base class ends the
    // session afterwards.
    DbFemCacheReset();
    femtest::FemSession::TearDown();
  }
};

TEST_F(SmDbHooksTest, ResponseNamesAllAndBySolution) {
  HookArrayCell none(SM_TYPE_STRING);
  EXPECT_EQ(DbGetAllResponseNames(&none.v), 0);
  EXPECT_EQ(none.v.value.p, nullptr) << "no responses: the value is left as it was";

  // Longer than a stored response name may be, so the lists below must show it cut to
  // DB_RESPONSE_NAME_LENGTH characters.
  const std::string longName(40, 'x');
  ASSERT_EQ(DbCreateResponse("stress", 101, 1, 0, 0, 0, 0, 0), 0);
  ASSERT_EQ(DbCreateResponse("disp", 103, 1, 0, 0, 0, 0, 0), 0);
  ASSERT_EQ(DbCreateResponse(longName.c_str(), 101, 1, 0, 0, 0, 0, 0), 0);
  HookArrayCell all(SM_TYPE_STRING);
  ASSERT_EQ(DbGetAllResponseNames(&all.v), 0);
  EXPECT_EQ(all.lower(), 1);
  ASSERT_EQ(all.upper(), 3);
  std::vector<std::string> names = all.strings();
  // The test does not depend on the order in which the names are delivered.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"disp", "stress", std::string(DB_RESPONSE_NAME_LENGTH, 'x')}));

  HookArrayCell some(SM_TYPE_STRING);
  // "stress" and the long name were created with 101 and "disp" with 103, so only the first two
  // are expected.
  ASSERT_EQ(DbGetResponseNamesOfSolution(101, &some.v), 0);
  names = some.strings();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"stress", std::string(DB_RESPONSE_NAME_LENGTH, 'x')}));

  // An integer cell cannot take names, and the call reports this by its code instead of
  // converting.
  HookArrayCell wrongType(SM_TYPE_INTEGER);
  EXPECT_EQ(DbGetAllResponseNames(&wrongType.v), 13000211);
}

TEST_F(SmDbHooksTest, ClosestNodesIntoAnIntegerArray) {
  // Nodes 1..9 on a 3 x 3 grid of spacing 2: node 1 at the origin, node 2 at (2, 0, 0).
  ASSERT_EQ(femtest::makeGridNodes(), 0);
  HookArrayCell near(SM_TYPE_INTEGER);
  // Node 1 is 0.9 away and node 2 is 1.1 away, both within the radius of 1.2; the other grid nodes
  // are at least 2 away.
  const float at[3] = {0.9f, 0, 0};
  // Starts at a value no search can give, so the count checked below must have been written by the
  // call.
  int count = -1;
  ASSERT_EQ(DbGetClosestNodes(at, 1.2f, &count, &near.v), 0);
  ASSERT_EQ(count, 2);
  std::vector<int> got = near.ints();
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<int>{1, 2}));

  HookArrayCell nothing(SM_TYPE_INTEGER);
  // A radius that reaches no node is a success with count 0, not an error.
  ASSERT_EQ(DbGetClosestNodes(at, 0.1f, &count, &nothing.v), 0);
  EXPECT_EQ(count, 0);

  HookArrayCell text(SM_TYPE_STRING);
  // The same point and radius found two nodes above, so the refusal comes from the cell's type
  // alone.
  EXPECT_EQ(DbGetClosestNodes(at, 1.2f, &count, &text.v), 13000210);
  EXPECT_EQ(count, 0);
}

}  // namespace
