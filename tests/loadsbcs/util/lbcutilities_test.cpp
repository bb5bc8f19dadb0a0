/*
 * Checks the helpers that translate between target names, geometry types and FEM types, and those
 * that check statuses, allocate arrays and set script strings. The first tests run on plain
 * values. The last two store selection rows or regions in the database and read them back as pairs
 * of geometry and FEM types. Failures come in two ways, as a returned status or as an exception,
 * and the tests turn the exceptions into statuses.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbctype.h"
#include "loadsbcs/util/LbcUtilities.h"
#include "regions/util/LbcException.h"
#include "sm/interface/smvalue.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/regions/util/apptest_forms.h"

namespace {

// Runs the callable and gives the status of the AppException it threw, or 0 if it returned. A
// value returned by the callable is dropped, and exceptions of other types pass through.
template <class F>
int lbcThrownStatus(F&& f) {
  try {
    f();
  } catch (const AppException& e) {
    return e.getStatus();
  }
  return 0;
}

// The order of the types is part of the expectation: FEM_SHELL_BNDRY gives 124, 154 and
// ELEM_EDGE_2D the same two the other way round.
TEST(LbcTargetEntities, TypesOfEveryTargetName) {
  const std::pair<const char*, std::vector<int>> cases[] = {
      {"GEO_NODAL", {1, 2, 3, 4}},
      {"FEM_NODAL", {123}},
      {"GEO_BEAM", {2}},
      {"BEAMELEM", {124}},
      {"GEO_SHELL", {3}},
      {"GEO_SHELL_BNDRY", {3, 149}},
      {"SURFACE_EDGE", {149}},
      {"ELEM2D", {124}},
      {"FEM_SHELL_BNDRY", {124, 154}},
      {"ELEM_EDGE_2D", {154, 124}},
      {"GEO_SOLID", {4}},
      {"GEO_SOLID_BNDRY", {146}},
      {"ELEM3D", {124}},
      {"FEM_SOLID_BNDRY", {153}},
  };
  for (const auto& c : cases) {
    int count = -1, types[16];
    // Fatal, because the count is used next as the length of the array.
    ASSERT_EQ(LbcTargetEntityTypes(c.first, &count, types), 0) << c.first;
    EXPECT_EQ(std::vector<int>(types, types + count), c.second) << c.first;
  }
  apptest::FormCapture forms;
  int count = -1, types[16];
  // Part of a known name is not enough: BEAM fails although BEAMELEM and GEO_BEAM are known, and
  // the count is set to 0.
  EXPECT_EQ(LbcTargetEntityTypes("BEAM", &count, types), -1);
  EXPECT_EQ(count, 0);
}

TEST(LbcGeoToFem, WholeNamesOnly) {
  const int geo[] = {3, 149, 2};
  int fem[3] = {0, 0, 0};
  // Type 3 becomes 124 and 149 becomes 154; type 2 has no counterpart under this name, so its
  // place keeps the 0 it started with.
  LbcGeoToFemTypes("GEO_SHELL_BNDRY", 3, geo, fem);
  EXPECT_EQ(std::vector<int>(fem, fem + 3), (std::vector<int>{124, 154, 0}));
  int untouched[3] = {-1, -1, -1};
  // The trailing blank makes this a different name, so nothing is written.
  LbcGeoToFemTypes("GEO_SHELL ", 3, geo, untouched);
  EXPECT_EQ(untouched[0], -1);
  // The same type 3 now becomes 153: the result depends on the name as well as on the type. The
  // other two places keep their -1.
  LbcGeoToFemTypes("GEO_SOLID_BNDRY", 3, geo, untouched);
  EXPECT_EQ(std::vector<int>(untouched, untouched + 3), (std::vector<int>{153, -1, -1}));
}

TEST(LbcStatusChecks, PassingStatusesAndLookups) {
  testing::internal::CaptureStderr();
  // The walk check lets 13000117 pass, while the plain check on the next line throws it.
  EXPECT_EQ(lbcThrownStatus([] { LbcCheckDbWalkStatus(13000117, "f", "file", 1); }), 0);
  EXPECT_EQ(lbcThrownStatus([] { LbcCheckDbStatus(13000117, "f", "file", 1); }), 13000117);
  EXPECT_EQ(lbcThrownStatus([] { LbcCheckDbNoRecordStatus(13000213, "f", "file", 1); }), 0);
  EXPECT_EQ(lbcThrownStatus([] { LbcCheckDbNoRecordStatus(13000117, "f", "file", 1); }), 13000117);
  EXPECT_EQ(lbcThrownStatus([] { LbcCheckDbLookupStatus(13000103, 7, "f", "file", 1); }), 26006021);
  EXPECT_EQ(lbcThrownStatus([] { LbcCheckDbLookupStatus(13000007, 7, "f", "file", 1); }), 13000007);
  EXPECT_EQ(lbcThrownStatus([] { LbcCheckDbLookupStatus(0, 7, "f", "file", 1); }), 0);
  testing::internal::GetCapturedStderr();
}

TEST(LbcAllocations, NullForEmptyAndTablesOfEmptyRows) {
  // A size of 0 gives a null pointer and not an empty block, so callers cannot take null for a
  // failure here.
  EXPECT_EQ(LbcNewInts(0, 1), nullptr);
  EXPECT_EQ(LbcNew2DChars(0, 4), nullptr);
  int* ints = LbcNewInts(3, 1);
  EXPECT_EQ(ints[2], 0);
  // Takes the address of the pointer so that it can set it to null after freeing.
  LbcFreeInts(&ints);
  EXPECT_EQ(ints, nullptr);
  char** rows = LbcNew2DChars(2, 33);
  EXPECT_STREQ(rows[1], "");
  // The rows lie one row width apart in a single block, so they are freed together through the
  // table and not one by one.
  EXPECT_EQ(rows[1] - rows[0], 33);
  LbcFree2DChars(&rows);
  EXPECT_EQ(rows, nullptr);
  // Freeing again after the pointer became null does nothing.
  LbcFree2DChars(&rows);
}

// A plain TEST without the database fixture: these types have to be decided from the type number
// alone.
TEST(LbcDisplayType, VectorTypesWithoutTheDatabase) {
  for (int type : {6, 71, 72, 73, 79}) {
    int result = 0;
    EXPECT_EQ(lbcDisplTypeCheck(type, 1, 2, &result), 0);
    EXPECT_EQ(result, 1) << type;
  }
}

TEST(LbcScriptString, TextIntoAVirtualString) {
  SmValue s;
  SmSymbInit(&s);
  s.storageClass = SM_CLASS_GLOBAL;
  s.dataType = SM_TYPE_STRING;
  // This flag lets the setter allocate the text itself; the variable without it, further down, is
  // refused.
  s.flags = SM_FLAG_VIRTUAL_STRING;
  EXPECT_EQ(LbcSetScriptString("GEO_NODAL", &s), 0);
  EXPECT_STREQ(static_cast<char*>(s.value.p), "GEO_NODAL");
  // Nine characters and the terminating zero.
  EXPECT_EQ(s.maxLen, 10);
  // A null text is stored as an empty string, so the value still points to something readable.
  EXPECT_EQ(LbcSetScriptString(nullptr, &s), 0);
  EXPECT_STREQ(static_cast<char*>(s.value.p), "");
  // The text belongs to the variable and has to be released through it.
  EXPECT_EQ(SmVirtStrFree(&s, 1), 0);
  SmValue fixed;
  SmSymbInit(&fixed);
  fixed.dataType = SM_TYPE_STRING;
  testing::internal::CaptureStderr();
  // Without the virtual flag no storage is obtained for the text, and the setter reports the
  // out-of-memory status of the loads layer.
  EXPECT_EQ(lbcThrownStatus([&] { LbcSetScriptString("x", &fixed); }), 26006004);
  testing::internal::GetCapturedStderr();
}

class LbcUtilitiesDb : public lbctest::LbcDbTest {};

TEST_F(LbcUtilitiesDb, PairsOfTheSelectionNames) {
  ASSERT_EQ(DbCreateLbcSelectDatatype(lbctest::kTypeForce, 1, 0, 1, "GEO_NODAL", "FEM_NODAL"), 0);
  // The two rows differ in their third number, 0 and 2, which is what selects between them in the
  // lookups below.
  ASSERT_EQ(DbCreateLbcSelectDatatype(lbctest::kTypeForce, 1, 2, 1, "GEO_SHELL_SIDE_BNDRY", "ELEM_EDGE_2D"), 0);
  int count = 0, geo[8], fem[8];
  ASSERT_EQ(LbcValidAppRegDbTypes(0, lbctest::kTypeForce, 1, 0, 1, &count, geo, fem), 0);
  // The geometric name gives types 1 to 4, each paired with 123. The FEM type then follows as its
  // own pair, 123 with 123, which makes five.
  EXPECT_EQ(std::vector<int>(geo, geo + count), (std::vector<int>{1, 2, 3, 4, 123}));
  EXPECT_EQ(std::vector<int>(fem, fem + count), (std::vector<int>{123, 123, 123, 123, 123}));
  ASSERT_EQ(LbcValidAppRegDbTypes(0, lbctest::kTypeForce, 1, 2, 1, &count, geo, fem), 0);
  // Types 3 and 149 map to 124 and 154, and these two follow, each paired with itself.
  EXPECT_EQ(std::vector<int>(geo, geo + count), (std::vector<int>{3, 149, 124, 154}));
  EXPECT_EQ(std::vector<int>(fem, fem + count), (std::vector<int>{124, 154, 124, 154}));
  EXPECT_NE(LbcValidAppRegDbTypes(0, lbctest::kTypeForce, 1, 3, 1, &count, geo, fem), 0);  // no such row
  apptest::FormCapture forms;
  // The pressure type's geometric selection name is not a target type.
  EXPECT_EQ(LbcValidAppRegDbTypes(0, lbctest::kTypePressure, 2, 2, 1, &count, geo, fem), -1);
  // Fatal, since the next line reads the first form.
  ASSERT_EQ(forms.shown().size(), 1u);
  EXPECT_EQ(forms.shown()[0].code, 26002120);
}

TEST_F(LbcUtilitiesDb, OriginalTypesOfAStoredRegion) {
  const int lbc = makeLbc("force_on_edges");
  const int geo[] = {3, 149, 124, 154}, fem[] = {124, 154, 124, 154};
  int femType = -1, geoType = -1;
  // The load has no region yet: the call succeeds and replaces both -1 values with 0.
  EXPECT_EQ(LbcGetOrigGeoFemTypes(lbc, 1, 4, geo, fem, &femType, &geoType), 0);
  EXPECT_EQ(femType, 0);
  EXPECT_EQ(geoType, 0);
  const int types[] = {149, 149}, ids[] = {5, 6}, subIds[] = {1, 2};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 2, types, ids, subIds), 0);
  // The stored items have type 149, the second entry of the geometry list, so the second entry of
  // the FEM list, 154, goes with it.
  EXPECT_EQ(LbcGetOrigGeoFemTypes(lbc, 1, 4, geo, fem, &femType, &geoType), 0);
  EXPECT_EQ(geoType, 149);
  EXPECT_EQ(femType, 154);
  // Region 7 has no items, so the 149 and 154 of the call before must be reset to 0.
  EXPECT_EQ(LbcGetOrigGeoFemTypes(lbc, 7, 4, geo, fem, &femType, &geoType), 0);
  EXPECT_EQ(femType, 0);
  EXPECT_EQ(geoType, 0);
}

}  // namespace
