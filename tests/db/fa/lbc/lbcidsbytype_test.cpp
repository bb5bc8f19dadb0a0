// LBC ids selected by parts of their type names.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "db/fa/lbc/lbcidsbytype.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "utilities/memory/mem.h"

namespace {

// Checks that GetLbcIdForType turns partial type names into a sorted list of LBC ids without
// duplicates. The fixture adds a displacement type, creates three LBCs and keeps their ids by
// name, so a case can list the LBCs it expects without knowing their ids. A separate test covers a
// database without LBCs and a null name array.
constexpr int kTypeDisplacement = 6;

struct ByTypeCase {
  const char* name;
  std::vector<const char*> typeNames;
  int status;
  std::vector<const char*> lbcs;  // names of the LBCs selected
};

class LbcIdsByTypeTest : public lbctest::LbcDbTest, public ::testing::WithParamInterface<ByTypeCase> {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    addType(kTypeDisplacement, "Displacement", {1});
    ids_["force1"] = makeLbc("force1");
    ids_["disp"] = makeLbc("disp", kTypeDisplacement);
    ids_["force2"] = makeLbc("force2");
  }
  std::map<std::string, int> ids_;
};

TEST_P(LbcIdsByTypeTest, SelectsSortedUniqueIds) {
  const ByTypeCase& c = GetParam();
  std::vector<int> want;
  for (const char* lbc : c.lbcs) want.push_back(ids_.at(lbc));
  std::sort(want.begin(), want.end());
  // A block of an earlier call is freed and replaced.
  int* ids = static_cast<int*>(MemAlloc(25, 4 * sizeof(int), __FILE__, __LINE__));
  int count = -1;
  EXPECT_EQ(GetLbcIdForType(static_cast<int>(c.typeNames.size()), c.typeNames.data(), &count, &ids), c.status);
  // When nothing is selected, count must be 0 and ids null, which makes this an empty range equal
  // to an empty want.
  EXPECT_EQ(std::vector<int>(ids, ids + count), want);
  EXPECT_EQ(ids == nullptr, want.empty());
  if (ids) MemFree(25, ids, __FILE__, __LINE__);
}

// "Force" and "orce" match the same type, yet its two LBCs are expected once each. In the last
// case "Force" does match, but the one name without a type fails the whole call and no ids come
// back.
const ByTypeCase kByTypeCases[] = {
    {"no_names", {}, 0, {}},
    {"case_ignored", {"force"}, 0, {"force1", "force2"}},
    {"two_types", {"Disp", "FORCE"}, 0, {"disp", "force1", "force2"}},
    {"two_names_one_type", {"Force", "orce"}, 0, {"force1", "force2"}},
    {"type_without_lbcs", {"Pressure"}, 0, {}},
    {"name_without_type", {"Force", "Temperature"}, -1, {}},
};

INSTANTIATE_TEST_SUITE_P(Names, LbcIdsByTypeTest, ::testing::ValuesIn(kByTypeCases),
                         [](const ::testing::TestParamInfo<ByTypeCase>& info) { return std::string(info.param.name); });

using LbcIdsEmptyTest = lbctest::LbcDbTest;

TEST_F(LbcIdsEmptyTest, NoLbcsOrNoNames) {
  const char* names[1] = {"Temperature"};
  int* ids = nullptr;
  int count = -1;
  // No LBC at all: success even for a name that matches nothing.
  EXPECT_EQ(GetLbcIdForType(1, names, &count, &ids), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ids, nullptr);
  // A null array with a count of 1 is refused even here, where an unmatched name succeeds.
  EXPECT_EQ(GetLbcIdForType(1, nullptr, &count, &ids), -1);
  EXPECT_EQ(ids, nullptr);
}

}  // namespace
