// Script-facing LBC queries: LBC ids by type name into a script array and
// the values of a load variable over an LBC's FE entities.
#include "bindings/lbc/lbcscript.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/field/dbfieldeval.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfem.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcfemwalk.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbctype.h"
#include "db/util/dbhooks.h"
#include "loadsbcs/femeval/LbcEvalFemLbc.h"
#include "loadsbcs/main/LbcEntity.h"
#include "regions/eval/RegnEntryPoints.h"
#include "regions/eval/RegnLbcRegions.h"
#include "tests/db/fem/node/femtest.h"
#include "fields/eval/fldeval.h"
#include "fields/eval/fldexpr.h"
#include "sm/interface/smvalue.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "utilities/memory/mem.h"

namespace {

// A virtual one-dimensional script array of the type.
struct LsCell {
  // Only the first element is set to the virtual marker and the rest start at 0; the called
  // function fills in the actual bounds when it sizes the array.
  std::int32_t bounds[9] = {SM_VIRTUAL_DIMS};
  SmValue v;
  // The symbol is initialized before its class, type and bounds are set. It points at the bounds
  // inside this same object, so an LsCell must not be copied: the copy would use the other's
  // bounds and both would free the same storage.
  explicit LsCell(int type) {
    SmSymbInit(&v);
    v.storageClass = static_cast<std::uint8_t>(SM_CLASS_GLOBAL);
    v.dataType = static_cast<std::uint8_t>(type);
    v.bounds = bounds;
  }
  ~LsCell() { SmVirtualFree(&v, 1); }
  std::vector<int> ints() const {
    const auto* d = static_cast<const int*>(v.value.p);
    // Elements 1 and 2 hold the inclusive lower and upper bound, so bounds 1 to 2 give 2 - 1 + 1 =
    // 2 elements. Valid only once a call has filled the array.
    return std::vector<int>(d, d + (bounds[2] - bounds[1] + 1));
  }
  std::vector<float> reals() const {
    // Reads the storage as floats, so the cell must have been made with SM_TYPE_REAL.
    const auto* d = static_cast<const float*>(v.value.p);
    return std::vector<float>(d, d + (bounds[2] - bounds[1] + 1));
  }
};

// One value of GetLbcVarValue.
struct LsEntry {
  int type, id, sub, position;
  double value;
  bool operator==(const LsEntry& o) const {
    return type == o.type && id == o.id && sub == o.sub && position == o.position && value == o.value;
  }
};

// Most tests here store finished FE data through value() and never evaluate the LBC, which lets
// each one choose node, region and components freely. The one test that evaluates on request
// installs the region source itself.
class LbcScriptTest : public lbctest::LbcDbTest {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    // Clearing the evaluator first returns the previous one, which TearDown puts back; after the
    // installation it could no longer be read this way.
    previous_ = DbFieldSetGeneralEvaluator(nullptr);
    FldInstallEvaluator();
    // Force: scalar variable 1 "Magnitude"; Beam Pin Flags: vector 1 "Pins".
    var(lbctest::kTypeForce, "Magnitude", 0, 0);
    // The null vector flag starts at 0, so absent components read as 0 until a test turns the flag
    // on.
    var(lbctest::kTypeTwoRegion, "Pins", 1, 0);
  }
  void TearDown() override {
    DbFieldSetGeneralEvaluator(previous_);
    LbcDbTest::TearDown();
  }
  DbFieldGeneralEvaluator previous_ = nullptr;
  static void var(int typeId, const char* label, int scalarOrVector, int nullVectorFlag) {
    KdbRef<LbcType> type;
    ASSERT_TRUE(LbcType::lookup(type, typeId).isOk());
    KdbRef<LbcVariable> v;
    // The three numbers after the type form the key of the variable; a test that wants to change
    // the variable later must look it up with the same 1, 0, 1.
    ASSERT_TRUE(LbcVariable::insert(v, type, std::int16_t{1}, std::int32_t{0}, std::int16_t{1}).isOk());
    v->set_databoxLabel(label);
    v->set_scalarOrVector(static_cast<std::int16_t>(scalarOrVector));
    v->set_nullVectorFlag(static_cast<std::int16_t>(nullVectorFlag));
  }
  // An LBC with the evaluated input row of its variable 1.
  static int lbc(const char* name, int type, double scale, int dynamic = 0) {
    const int dims[3] = {0, 0, 0};
    int id = -1;
    EXPECT_EQ(DbCreateLbcNew(name, 1, type, dims, dynamic, -1, scale, nullptr, 0, 0, 0, 0, &id), 0);
    // The input row holds zeros on purpose of contrast with the FE rows: the values returned come
    // from value(), as in 3.5 times scale 2 giving 7, not from here.
    const float reals[3] = {0, 0, 0};
    const int z[3] = {0, 0, 0};
    // The row's scalar or vector flag has to agree with the variable that SetUp declared for the
    // type: a vector for the two-region type, a scalar for the force.
    const int sv = type == lbctest::kTypeTwoRegion ? 1 : 0;
    EXPECT_EQ(DbCreateLbcInputData(id, 1, 3, sv, dynamic, 1, 0, "", reals, z, z, z, 0), 0);
    return id;
  }
  // An FE region on the node in application region `region` with one row of
  // variable 1.
  static void value(int lbcId, int node, int region, int sv, int dyn, std::vector<float> reals,
                    std::vector<int> fields = {0, 0, 0}) {
    // The region comes first because the data row is stored under its id. The scale factor is not
    // applied to the reals here; GetLbcVarValue does that when reading.
    KdbRef<LbcFemRegion> r;
    ASSERT_EQ(DbCreateLbcFemRegionForEntity(lbcId, 123, node, 0, r), 0);
    ASSERT_EQ(DbLbcFemRegionSetAttributes(r, lbcId, 1, 1, 2, region, 1, 1), 0);
    ASSERT_EQ(DbCreateLbcFemDataRow(lbcId, r->id(), 1, 3, sv, dyn, 0, reals.data(), fields.data()), 0);
  }
  static int timeField(const char* name, float slope) {
    int id = 0;
    // Two table points, (0, 0) and (10, 10 x slope), make a straight line, so the field at time t
    // is slope x t within 0 to 10: slope 2 at t = 4 gives 8.
    const float x[2] = {0, 10}, vals[2] = {0, 10 * slope};
    EXPECT_EQ(dbCreateField(&id, name, DB_FIELD_NON_SPATIAL, 0, 0, 0, 1, 0, -1, DB_FIELD_DEFN_TABLE, 1, FLD_VAR_TIME, 0,
                            0, 0, 0, 0, "", "", "", 0, 0, 0, 2, 0, 0, nullptr, x, nullptr, nullptr, vals),
              0);
    return id;
  }
  static int values(const char* name, const char* label, int component, const char* filter, std::vector<LsEntry>* out,
                    double t = 0) {
    int count = -1;
    int *types = nullptr, *ids = nullptr, *subs = nullptr, *positions = nullptr;
    double* vals = nullptr;
    const double f = 0;
    const int st =
        GetLbcVarValue(nullptr, name, label, component, &t, &f, filter, &count, &types, &ids, &subs, &positions, &vals);
    // Tests reuse one vector for several calls, so old entries are dropped even when the call
    // fails.
    out->clear();
    for (int i = 0; i < count; ++i) out->push_back({types[i], ids[i], subs[i], positions[i], vals[i]});
    // The arrays belong to the caller and are released after copying, with null blocks passed
    // over.
    for (void* block : {static_cast<void*>(types), static_cast<void*>(ids), static_cast<void*>(subs),
                        static_cast<void*>(positions), static_cast<void*>(vals)})
      if (block) MemFree(25, block, __FILE__, __LINE__);
    // A failed or empty result must hand back no array. The pointer is looked at only in this
    // case, since otherwise its block has just been freed.
    if (st != 0 || count == 0) {
      EXPECT_EQ(types, nullptr);
    }
    return st;
  }
};

TEST_F(LbcScriptTest, LbcIdsOfTypesGoIntoAScriptArray) {
  const int forces[2] = {makeLbc("f1"), makeLbc("f2")};
  makeLbc("pins", lbctest::kTypeTwoRegion);
  // Two spellings of one type: the match ignores case, and naming the type twice must not list its
  // LBCs twice. The LBC of the other type must stay out.
  const char* names[2] = {"FORCE", "force"};
  LsCell ids(SM_TYPE_INTEGER);
  int count = -1;
  ASSERT_EQ(GetLbcIdForTypeKVS(2, names, &count, &ids.v), 0);
  EXPECT_EQ(count, 2);
  // Script arrays count from 1, so the function has to set the lower bound accordingly.
  EXPECT_EQ(ids.bounds[1], 1);
  EXPECT_EQ(ids.ints(), (std::vector<int>{forces[0], forces[1]}));

  dbtest::MessageCapture capture;
  const char* missing[1] = {"Temperature"};
  // An unknown type name gives -1 and resets the count, which still held 2 from the call before.
  // The inner function and the script-facing one each report the failure.
  EXPECT_EQ(GetLbcIdForTypeKVS(1, missing, &count, &ids.v), -1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(capture.count("status!=0 for GetLbcIdForType()"), 1);
  EXPECT_EQ(capture.count("GetLbcIdForTypeKVS"), 1);
}

TEST_F(LbcScriptTest, ScaledValuesOfSelectedRegions) {
  const int force = lbc("load", lbctest::kTypeForce, 2.0);
  // The stored 3.5 is unscaled; with the LBC's factor of 2 the expected value is 7.0.
  value(force, 10, 1, 0, 0, {3.5f, 0, 0});
  std::vector<LsEntry> got;
  ASSERT_EQ(values("load", "Magnitude", 1, "1", &got), 0);
  EXPECT_EQ(got, (std::vector<LsEntry>{{123, 10, 0, 2, 7.0}}));

  // Application regions 1 and 2 of a two-region type.
  const int pins = lbc("pins", lbctest::kTypeTwoRegion, 1.0);
  value(pins, 10, 1, 1, 0, {1, 0, 0});
  value(pins, 11, 2, 1, 0, {2, 0, 0});
  ASSERT_EQ(values("pins", "Pins", 1, "2", &got), 0);
  EXPECT_EQ(got, (std::vector<LsEntry>{{123, 11, 0, 2, 2.0}}));
  // Digits that match no region of the LBC are ignored, so naming all ten selects the same two
  // values as "12" would.
  ASSERT_EQ(values("pins", "Pins", 1, "0123456789", &got), 0);
  EXPECT_EQ(got.size(), 2u);
  ASSERT_EQ(values("pins", "Pins", 1, "3", &got), 0);
  EXPECT_TRUE(got.empty());
}

TEST_F(LbcScriptTest, VectorComponentsSkipAbsentOnes) {
  const int pins = lbc("pins", lbctest::kTypeTwoRegion, 1.0);
  // Absent components are marked by a special value obtained from the database layer, so the test
  // does not depend on what that value is.
  const float absent = DbLbcNullComponent();
  value(pins, 4, 1, 1, 0, {1, absent, 3});
  value(pins, 5, 1, 1, 0, {4, 5, 6});
  std::vector<LsEntry> got;
  ASSERT_EQ(values("pins", "Pins", 2, "1", &got), 0);
  EXPECT_EQ(got, (std::vector<LsEntry>{{123, 4, 0, 2, 0.0}, {123, 5, 0, 2, 5.0}}))
      << "an absent component reads as 0 while the variable has no null vectors";
  KdbRef<LbcType> type;
  ASSERT_TRUE(LbcType::lookup(type, lbctest::kTypeTwoRegion).isOk());
  KdbRef<LbcVariable> v;
  ASSERT_TRUE(LbcVariable::lookup(v, type, std::int16_t{1}, std::int32_t{0}, std::int16_t{1}).isOk());
  // Changing the stored variable is enough; the FE rows stay as they are and the next call treats
  // the absent component differently.
  v->set_nullVectorFlag(std::int16_t{1});
  ASSERT_EQ(values("pins", "Pins", 2, "1", &got), 0);
  // With the flag on, node 4 is left out instead of reading as 0. The choice is made per
  // component: the same node is listed again for component 3, which it does have.
  EXPECT_EQ(got, (std::vector<LsEntry>{{123, 5, 0, 2, 5.0}}));
  ASSERT_EQ(values("pins", "Pins", 3, "1", &got), 0);
  EXPECT_EQ(got, (std::vector<LsEntry>{{123, 4, 0, 2, 3.0}, {123, 5, 0, 2, 6.0}}));
}

TEST_F(LbcScriptTest, RejectedArgumentsAndUnknownNames) {
  lbc("load", lbctest::kTypeForce, 1.0);
  struct Case {
    const char *name, *label;
    int component;
    const char* filter;
    int status;
    const char* message;
  };
  // The first three rows are quiet: status 0, no values, no message. The component must lie from 1
  // to 3 even for the scalar "Magnitude", and an unknown LBC name passes on the status of the
  // failed lookup.
  const Case cases[] = {
      {"load", "Unknown", 1, "1", 0, nullptr},
      {"", "Magnitude", 1, "1", 0, nullptr},
      {"load", "Magnitude", 1, "", 0, nullptr},
      {"load", "Magnitude", 0, "1", -1, "lbc_var_component=0 is <1"},
      {"load", "Magnitude", 4, "1", -1, "lbc_var_component=4 is >3"},
      {"nothing", "Magnitude", 1, "1", 13000103, "L/BC name 'nothing' does not exist.  status!=0 for DbFGetLbcId()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case keeps the messages of one case from being counted in the next.
    dbtest::MessageCapture capture;
    std::vector<LsEntry> got;
    EXPECT_EQ(values(c.name, c.label, c.component, c.filter, &got), c.status);
    EXPECT_TRUE(got.empty());
    if (c.message)
      EXPECT_EQ(capture.count(c.message), 1);
    else
      EXPECT_TRUE(capture.lines().empty());
  }
}

TEST_F(LbcScriptTest, DynamicValuesTakeOneFieldAtTheIndependentValues) {
  const int twice = timeField("twice", 2.0f), thrice = timeField("thrice", 3.0f);
  const int one = lbc("one", lbctest::kTypeForce, 1.0, 1);
  // At the independent value 4 the field gives 8, so the two nodes yield 1.5 x 8 = 12 and 2.0 x 8
  // = 16. Both rows use the same field, which a single request requires.
  value(one, 10, 1, 0, 1, {1.5f, 0, 0}, {twice, 0, 0});
  value(one, 11, 1, 0, 1, {2.0f, 0, 0}, {twice, 0, 0});
  std::vector<LsEntry> got;
  ASSERT_EQ(values("one", "Magnitude", 1, "1", &got, 4.0), 0);
  EXPECT_EQ(got, (std::vector<LsEntry>{{123, 10, 0, 2, 12.0}, {123, 11, 0, 2, 16.0}}));

  const int two = lbc("two", lbctest::kTypeForce, 1.0, 1);
  value(two, 10, 1, 0, 1, {1.0f, 0, 0}, {twice, 0, 0});
  // The second node refers to another field, so the request would need two field evaluations and
  // is refused with -1 instead of returning part of the values.
  value(two, 11, 1, 0, 1, {1.0f, 0, 0}, {thrice, 0, 0});
  dbtest::MessageCapture capture;
  EXPECT_EQ(values("two", "Magnitude", 1, "1", &got, 4.0), -1);
  EXPECT_EQ(capture.count("More than 1 field evaluation needed"), 1);
}

// The values of a dynamic load evaluated on request from its region: each
// stored value is the constant magnitude, scaled and multiplied by its
// dynamic field at the independent value.
TEST_F(LbcScriptTest, DynamicLoadEvaluatedOnRequestGivesItsValuesByRegion) {
  // The hooks are saved before they are replaced, so the end of the test can put back exactly what
  // was there.
  const DbLbcEvalHooks saved = dbLbcEvalHooks();
  // The second hook is what evaluates an LBC by its id. Without it and the region source, the
  // request below would find an LBC that has input data but no FE data.
  DbSetLbcEvalHooks({nullptr, [](int lbcId) { return LbcEvalFemLbcDefault(lbcId); }});
  LbcRegisterRegionSource();
  ASSERT_EQ(femtest::makeGridNodes(), 0);
  ASSERT_EQ(DbCreateLbcSelectDatatype(lbctest::kTypeForce, 1, 0, 1, "GEO_NODAL", "FEM_NODAL"), 0);
  const int twice = timeField("twice", 2.0f);
  const int dims[3] = {0, 0, 0};
  int id = -1;
  ASSERT_EQ(DbCreateLbcNew("pulse", 1, lbctest::kTypeForce, dims, 1, -1, 2.0, nullptr, 0, 0, 0, 0, &id), 0);
  const float reals[3] = {1.5f, 0, 0};
  // The field goes into the dynamic array, not the one before it, and the LBC is created with its
  // dynamic flag set to 1 to match.
  const int none[3] = {0, 0, 0}, dynamicFields[3] = {twice, 0, 0};
  ASSERT_EQ(DbCreateLbcInputData(id, 1, 3, 0, 1, 1, 0, "", reals, none, dynamicFields, none, 0), 0);
  const int types[2] = {123, 123}, nodes[2] = {3, 5}, subs[2] = {0, 0};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(id, 1, 2, types, nodes, subs), 0);

  struct Case {
    const char* filter;
    double t;
    std::vector<LsEntry> want;
  };
  // 1.5 x scale 2 x twice(t) = 6 t.
  const Case cases[] = {
      {"1", 4.0, {{123, 3, 0, 0, 24.0}, {123, 5, 0, 0, 24.0}}},
      {"0123", 0.5, {{123, 3, 0, 0, 3.0}, {123, 5, 0, 0, 3.0}}},
      {"2", 4.0, {}},
  };
  // The same LBC is asked at different times, so the time must enter on each request and not be
  // fixed by the first evaluation: 6 x 4 = 24, then 6 x 0.5 = 3.
  for (const Case& c : cases) {
    std::vector<LsEntry> got;
    EXPECT_EQ(values("pulse", "Magnitude", 1, c.filter, &got, c.t), 0) << c.filter;
    // The sizes must agree before the loop, which uses one index for both vectors.
    ASSERT_EQ(got.size(), c.want.size()) << c.filter;
    for (size_t i = 0; i < got.size(); ++i) {
      // The value is compared with a tolerance because it passes through field interpolation. The
      // copy then takes the expected value, so the comparison with == checks the remaining fields
      // exactly.
      LsEntry near = got[i];
      EXPECT_NEAR(near.value, c.want[i].value, 1e-5) << c.filter << " at " << c.t;
      near.value = c.want[i].value;
      EXPECT_EQ(near, c.want[i]) << c.filter << " entry " << i;
    }
  }
  int evaluated = 0;
  EXPECT_EQ(DbLbcGetEvaluated(id, &evaluated), 0);
  EXPECT_EQ(evaluated, 1);
  // The fixture's own TearDown restores the field evaluator; the region source and evaluation
  // hooks installed by this test are undone here.
  RegnResetAllEvaluators();
  RegnSetLbcRegionsFactory(nullptr);
  DbSetLbcEvalHooks(saved);
}

TEST_F(LbcScriptTest, ScriptArraysOfTheValues) {
  const int force = lbc("load", lbctest::kTypeForce, 2.0);
  value(force, 10, 1, 0, 0, {3.5f, 0, 0});
  // The integer results need integer cells and the values a real one, since ints() and reals()
  // read the storage as the type they return.
  LsCell types(SM_TYPE_INTEGER), ids(SM_TYPE_INTEGER), subs(SM_TYPE_INTEGER), positions(SM_TYPE_INTEGER),
      vals(SM_TYPE_REAL);
  int count = -1;
  ASSERT_EQ(GetLbcVarValueKVS("load", "Magnitude", 1, 0.0f, 0.0f, "1", &count, &types.v, &ids.v, &subs.v, &positions.v,
                              &vals.v),
            0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(types.ints(), std::vector<int>{123});
  EXPECT_EQ(ids.ints(), std::vector<int>{10});
  EXPECT_EQ(positions.ints(), std::vector<int>{2});
  // The value is computed as a double and stored in the script as a float; 7.0 is exact in both,
  // so exact comparison works.
  EXPECT_EQ(vals.reals(), std::vector<float>{7.0f});

  dbtest::MessageCapture capture;
  EXPECT_EQ(GetLbcVarValueKVS("load", "Magnitude", 9, 0.0f, 0.0f, "1", &count, &types.v, &ids.v, &subs.v, &positions.v,
                              &vals.v),
            -1);
  // The failure climbs through two wrappers, and each one adds its own message to the log.
  EXPECT_EQ(capture.count("status!=0 for GetLbcVarValue()"), 1);
  EXPECT_EQ(capture.count("status!=0 for GetLbcVarValueC()"), 1);
}

}  // namespace
