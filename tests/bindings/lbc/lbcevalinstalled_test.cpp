// Script-facing LBC functions with the loads evaluation installed: values of
// a load variable by region from an LBC evaluated on request, checked against
// the FE data worked out by hand, and node equivalencing from scripts.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "bindings/lbc/dbflbcbltrecords.h"
#include "bindings/lbc/lbcscript.h"
#include "db/fa/field/dbfieldeval.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcequiv.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbctype.h"
#include "db/util/dbhooks.h"
#include "fields/eval/fldeval.h"
#include "loadsbcs/main/LbcDbHooks.h"
#include "loadsbcs/main/LbcEntity.h"
#include "regions/eval/RegnEntryPoints.h"
#include "regions/eval/RegnLbcRegions.h"
#include "sm/interface/smblt.h"
#include "tests/bindings/db/bindingtest.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/db/fem/node/femtest.h"
#include "utilities/memory/mem.h"
#include "tests/db/saved_layer_hooks.h"

namespace {

// cleanScript gets these names before and after each test and runScript on each run, so a global
// newly declared in one of the scripts has to be added here.
const char* const kVvGlobals[] = {"st", "n", "t", "i", "f", "p", "v", "olds", "news", "opts"};

// One row gathered from the five parallel arrays of GetLbcVarValue. Values are compared exactly,
// which holds because the expected ones, such as 2.0 and 5.0, have exact binary forms.
struct VvEntry {
  int type, id, sub, position;
  double value;
  bool operator==(const VvEntry& o) const {
    return type == o.type && id == o.id && sub == o.sub && position == o.position && value == o.value;
  }
  // GoogleTest finds this operator and prints the fields of a mismatched row instead of its raw
  // bytes.
  friend std::ostream& operator<<(std::ostream& os, const VvEntry& e) {
    return os << "(" << e.type << ", " << e.id << ", " << e.sub << ", " << e.position << ", " << e.value << ")";
  }
};

class LbcVarValueEvalTest : public lbctest::LbcDbTest {
 protected:
  // The hook tables as the test found them.
  dbtest::SavedLayerHooks layerHooks_;
  void SetUp() override {
    LbcDbTest::SetUp();
    // The setter returns the evaluator it replaces. Setting null first therefore saves the old one
    // before FldInstallEvaluator puts its own in place.
    previous_ = DbFieldSetGeneralEvaluator(nullptr);
    FldInstallEvaluator();
    LbcRegisterRegionSource();
    LbcRegisterDbHooks();
    // pins() applies its load to nodes 1, 3 and 5, so the grid has to exist before a test
    // evaluates the LBC.
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    // Beam Pin Flags: vector variable 1 "Pins" on the nodes of regions 1 and 2.
    KdbRef<LbcType> type;
    ASSERT_TRUE(LbcType::lookup(type, lbctest::kTypeTwoRegion).isOk());
    KdbRef<LbcVariable> v;
    ASSERT_TRUE(LbcVariable::insert(v, type, std::int16_t{1}, std::int32_t{0}, std::int16_t{1}).isOk());
    v->set_databoxLabel("Pins");
    v->set_scalarOrVector(std::int16_t{1});
    v->set_nullVectorFlag(std::int16_t{0});
    for (int region : {1, 2})
      ASSERT_EQ(DbCreateLbcSelectDatatype(lbctest::kTypeTwoRegion, 1, 0, region, "GEO_NODAL", "FEM_NODAL"), 0);
    SmInit();
    // The lookup guards against registering the built-ins again when an earlier test in the same
    // process has already done so.
    if (!SmBltFind("db_get_lbc_var_value")) DbFlbcBltRegisterRecords();
    bindingtest::cleanScript(kVvGlobals);
  }
  void TearDown() override {
    bindingtest::cleanScript(kVvGlobals);
    // The evaluators, the region factory and the hooks are process-wide, so each one set up above
    // is undone here, before the base fixture ends; otherwise later tests would run with them.
    RegnResetAllEvaluators();
    RegnSetLbcRegionsFactory(nullptr);
    layerHooks_.restore();
    DbResetLbcEquivHooks();
    DbFieldSetGeneralEvaluator(previous_);
    LbcDbTest::TearDown();
  }
  // Pins (1, 0, 2.5) scaled by 2: nodes 3 and 1 in region 1, node 5 in region 2.
  static int pins() {
    const int dims[3] = {0, 0, 0};
    int lbc = -1;
    EXPECT_EQ(DbCreateLbcNew("pins", 1, lbctest::kTypeTwoRegion, dims, 0, -1, 2.0, nullptr, 0, 0, 0, 0, &lbc), 0);
    const float reals[3] = {1.0f, 0.0f, 2.5f};
    const int none[3] = {0, 0, 0};
    EXPECT_EQ(DbCreateLbcInputData(lbc, 1, 3, 1, 0, 1, 0, "", reals, none, none, none, 0), 0);
    // Node 3 is listed before node 1, so a result sorted by id would fail the order checks in the
    // tests.
    std::vector<int> kinds = {123, 123}, ids = {3, 1}, subs = {0, 0};
    EXPECT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 2, kinds.data(), ids.data(), subs.data()), 0);
    kinds = {123}, ids = {5}, subs = {0};
    EXPECT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 2, 1, kinds.data(), ids.data(), subs.data()), 0);
    return lbc;
  }
  static int values(int component, const char* filter, std::vector<VvEntry>* out) {
    // If the call fails before writing a count, -1 keeps the copying loop from running over null
    // arrays.
    int count = -1;
    int *types = nullptr, *ids = nullptr, *subs = nullptr, *positions = nullptr;
    double* vals = nullptr;
    const double t = 0, f = 0;
    const int st = GetLbcVarValue(nullptr, "pins", "Pins", component, &t, &f, filter, &count, &types, &ids, &subs,
                                  &positions, &vals);
    out->clear();
    for (int i = 0; i < count; ++i) out->push_back({types[i], ids[i], subs[i], positions[i], vals[i]});
    // The caller owns the five arrays, so they are released once their contents are copied. A
    // block may be null when there are no values.
    for (void* block : {static_cast<void*>(types), static_cast<void*>(ids), static_cast<void*>(subs),
                        static_cast<void*>(positions), static_cast<void*>(vals)})
      if (block) MemFree(25, block, __FILE__, __LINE__);
    return st;
  }
  // Counts the LBC's FE regions by walking them; if the walk cannot be started, the count is 0.
  // The test uses it to tell an evaluated LBC from one that is not.
  static int femRegions(int lbc) {
    int n = 0;
    if (DbInitLbcFemRegionByLbc(lbc) == 0)
      while (DbGetNextLbcFemRegion()) ++n;
    return n;
  }
  DbFieldGeneralEvaluator previous_ = nullptr;
};

TEST_F(LbcVarValueEvalTest, AnUnevaluatedLbcIsEvaluatedAndFilteredByRegion) {
  const int lbc = pins();
  ASSERT_EQ(femRegions(lbc), 0);
  std::vector<VvEntry> got;
  // The filter is read digit by digit: "12" selects regions 1 and 2, not a region twelve.
  ASSERT_EQ(values(1, "12", &got), 0);
  EXPECT_EQ(femRegions(lbc), 3) << "the request evaluated the LBC";
  // Component 1 is 1.0 times the scale factor 2 on every node of both
  // regions, in the order of the regions' entities; a node has no position.
  EXPECT_EQ(got, (std::vector<VvEntry>{{123, 3, 0, 0, 2.0}, {123, 1, 0, 0, 2.0}, {123, 5, 0, 0, 2.0}}));
  // Component 3 is 2.5 times the scale factor 2, which gives 5.0; the filter leaves only node 5,
  // the one entity of region 2.
  ASSERT_EQ(values(3, "2", &got), 0);
  EXPECT_EQ(got, (std::vector<VvEntry>{{123, 5, 0, 0, 5.0}})) << "region 2 only, component 3";
  ASSERT_EQ(values(3, "1", &got), 0);
  EXPECT_EQ(got, (std::vector<VvEntry>{{123, 3, 0, 0, 5.0}, {123, 1, 0, 0, 5.0}}));
  ASSERT_EQ(values(2, "3", &got), 0);
  EXPECT_TRUE(got.empty()) << "no region 3";
}

TEST_F(LbcVarValueEvalTest, ValuesAndEquivalencingFromScripts) {
  pins();
  const std::string values = bindingtest::runScript(
      kVvGlobals, "INTEGER st, n, t(VIRTUAL), i(VIRTUAL), f(VIRTUAL), p(VIRTUAL)\nREAL v(VIRTUAL)\n",
      "st = db_get_lbc_var_value(\"pins\", \"Pins\", 3, 0.0, 0.0, \"2\", n, t, i, f, p, v)\n"
      "write(st, n, t, i, f, p, v)");
  // In order: status 0, one value, type 123, node 5, sub-id 0, position 0 and the value 5,
  // matching the direct call for component 3 in region 2.
  EXPECT_EQ(values, "0 1 123 5 0 0 5.");
  // Pins is no displacement: the vector option applies, and 3 is refused.
  const std::string options = "INTEGER st, olds(1), news(1), opts(6)\nolds(1) = 3\nnews(1) = 4\n";
  // The two calls differ in options 4 and 5 alone. A 3 in the fourth place passes, because that
  // option is not used for this variable; a 3 in the fifth makes the second call return 1.
  EXPECT_EQ(bindingtest::runScript(kVvGlobals, options,
                                   "opts = [1, 1, 0, 3, 2, 2]\nwrite(db_equiv_lbc_node_attr_and_vals(1, olds, news, "
                                   "opts))"),
            "0");
  EXPECT_EQ(bindingtest::runScript(kVvGlobals, options,
                                   "opts = [1, 1, 0, 2, 3, 2]\nwrite(db_equiv_lbc_node_attr_and_vals(1, olds, news, "
                                   "opts))"),
            "1");
}

}  // namespace
