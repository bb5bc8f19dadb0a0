// The CAD model tags of the stored geometry as a script string array.
#include "sgm/sgmugtag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmwrite.h"
#include "sm/interface/smvalue.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"

namespace sgmugtagtest {

// A builder that names the entity by its class code and id.
int fakeName(int classCode, int id, int room, char* name) {
  // snprintf cuts the name off at room characters, terminator included, so a long id cannot run
  // past the caller's buffer.
  std::snprintf(name, static_cast<std::size_t>(room), "class%d#%d", classCode, id);
  return 0;
}

class SgmUgTag : public geomtest::GeomSession {
 protected:
  // The array starts as a global virtual string array of 40-character elements with no storage of
  // its own, so the tag query can size it. bounds is a pointer to the fixture's bounds_, which
  // therefore has to live as long as array_.
  void SetUp() override {
    GeomSession::SetUp();
    SgmSetEntityNameBuilder(fakeName);
    SmSymbInit(&array_);
    array_.storageClass = SM_CLASS_GLOBAL;
    array_.dataType = SM_TYPE_STRING;
    array_.maxLen = 40;
    array_.bounds = bounds_;
  }
  void TearDown() override {
    // The name builder is set outside the fixture, so it is taken out again before other tests
    // run.
    SgmSetEntityNameBuilder(nullptr);
    (void)SmVirtualFree(&array_, 1);
    GeomSession::TearDown();
  }
  // Lines of length 1 at different heights y are different curves, so the three writes give three
  // ids.
  static int writeCurve(float y) {
    const float a[3] = {0, y, 0}, b[3] = {1, y, 0};
    return sgmtest::writtenCurve(sgmtest::lineBlob(a, b), 0.005f);
  }
  // A missing element becomes a visible text, because building a std::string from a null pointer
  // is undefined.
  std::string element(int i) {
    int maxLen = 0, count = 0;
    char* p = nullptr;
    SmSymbGetStrPtr(&array_, i, &maxLen, &count, &p);
    return p ? std::string(p) : std::string("<none>");
  }
  int32_t bounds_[9] = {SM_VIRTUAL_DIMS};
  SmValue array_;
};

TEST_F(SgmUgTag, EveryEntityOfEveryTagGivesItsNameAndThePermanentId) {
  const int c1 = writeCurve(0), c2 = writeCurve(1), c3 = writeCurve(2);
  const int model = geomtest::makeCadModel("part", 101254);
  ASSERT_GT(model, 0);
  // One tag for curve 1, one tag shared by curves 2 and 3.
  const char* h1[1] = {"UG-17"};
  const int k1[1] = {501}, kinds1[1] = {0}, ids1[1] = {c1};
  ASSERT_EQ(SgmDbCCadModelTagEntry(model, 2, 1, 1, 0, h1, k1, kinds1, ids1, nullptr, nullptr), 0);
  const char* h2[1] = {"UG-18"};
  const int k2[1] = {502}, kinds2[1] = {0}, ids2[2] = {c2, c3};
  // The fourth argument goes from 1 to 2 with the length of the id list, while the head still
  // holds one name.
  ASSERT_EQ(SgmDbCCadModelTagEntry(model, 2, 1, 2, 0, h2, k2, kinds2, ids2, nullptr, nullptr), 0);

  int count = -1;
  testing::internal::CaptureStdout();
  ASSERT_EQ(SgmGetUGDataTag(&count, &array_, 1), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(count, 3);
  std::vector<std::pair<std::string, std::string>> pairs;
  // count is in pairs: for 3 tags the array holds elements 0 to 5, name first and permanent id
  // second. Sorting both lists keeps the test independent of storage order.
  for (int i = 0; i < count; ++i) pairs.emplace_back(element(2 * i), element(2 * i + 1));
  std::sort(pairs.begin(), pairs.end());
  // The builder receives a curve's id negated, so curve 5 is expected as class3#-5.
  const auto name = [](int id) { return "class3#" + std::to_string(-id); };
  std::vector<std::pair<std::string, std::string>> want = {
      {name(c1), "UG-17"}, {name(c2), "UG-18"}, {name(c3), "UG-18"}};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(pairs, want);
  EXPECT_NE(out.find("Num Curves  3 \n"), std::string::npos) << out;
  EXPECT_NE(out.find("Permanent Cad Id      : UG-18\n"), std::string::npos) << out;
  EXPECT_NE(out.find("   KV8 Type, ID        : 2 " + std::to_string(c3) + "\n"), std::string::npos) << out;

  // Quiet: nothing printed, the same pairs.
  testing::internal::CaptureStdout();
  // The array is still filled from the first call; the count starts afresh and gives 3, not 6.
  ASSERT_EQ(SgmGetUGDataTag(&count, &array_, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(count, 3);
}

TEST_F(SgmUgTag, WithoutTagsNothingIsStoredAndAFixedArrayIsRefused) {
  (void)writeCurve(0);
  int count = -1;
  ASSERT_EQ(SgmGetUGDataTag(&count, &array_, 0), 0);
  EXPECT_EQ(count, 0);
  // A value that is no virtual array cannot be sized.
  SmValue fixed;
  SmSymbInit(&fixed);
  fixed.dataType = SM_TYPE_STRING;
  EXPECT_EQ(SgmGetUGDataTag(&count, &fixed, 0), -1);
  EXPECT_EQ(SgmGetUGDataTag(&count, nullptr, 0), -1);
}

}  // namespace sgmugtagtest
