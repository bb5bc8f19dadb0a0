// Pick-list extraction: the split of a vector text into its vector and frame
// parts, the bracketed retries and the point type check, against a list
// processor that records what it is asked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "elementprops/create/EpExtractPointXYZList.h"
#include "elementprops/create/EpExtractVectorCoord.h"
#include "elementprops/create/EpPickListService.h"

namespace {

// The recording list processor: texts evaluated with their modes; texts in
// `failing` do not evaluate; every list is of type `type` with Displacement
// and GeometryDefinition (1, 2, 3) and Id 5.
struct ExtractFake {
  std::vector<std::string> evaluated;
  std::vector<int> modes;
  std::vector<std::string> failing;
  int type = 4;
  int live = 0;
};
ExtractFake* extractFake = nullptr;

int extractEval(const char* text, int mode, int* handle) {
  extractFake->evaluated.push_back(text);
  extractFake->modes.push_back(mode);
  for (const std::string& f : extractFake->failing)
    if (f == text) return 14000002;
  ++extractFake->live;
  *handle = 101;
  return 0;
}
int extractCleanup(int) {
  --extractFake->live;
  return 0;
}
int extractType(int, int mask, int* type) {
  EXPECT_EQ(mask, (1 << 21) - 1);
  *type = extractFake->type;
  return 0;
}
int extractAttr(int, int code, int type, int size, void* buffer, int* length) {
  EXPECT_EQ(type, 5);
  EXPECT_EQ(size, 12);
  const float v[3] = {code == 11 ? 1.0f : 7.0f, 2.0f, 3.0f};
  std::memcpy(buffer, v, sizeof v);
  *length = 3;
  return 0;
}
int extractAttrInt(int, int code, int* value) {
  EXPECT_EQ(code, 1);
  *value = 5;
  return 0;
}
int extractSubstring(const char* text, const char* pattern, int wanted, int* count) {
  EXPECT_EQ(wanted, 0);
  int at = 0;
  for (const char* p = std::strstr(text, pattern); p; p = std::strstr(p + 1, pattern)) {
    ++*count;
    at = static_cast<int>(p - text) + 1;
  }
  return at;
}

class EpExtract : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = EpGetPickListService();
    if (saved_) keep_ = *saved_;
    extractFake = &fake_;
    EpSetPickListService({extractEval, extractCleanup, extractType, extractAttr, extractAttrInt, extractSubstring});
  }
  void TearDown() override {
    EXPECT_EQ(fake_.live, 0);  // every evaluated list released
    EpSetPickListService(saved_ ? keep_ : EpPickListService{});
    extractFake = nullptr;
  }
  ExtractFake fake_;
  const EpPickListService* saved_ = nullptr;
  EpPickListService keep_{};
};

TEST_F(EpExtract, VectorTextSplitIntoVectorAndFrame) {
  struct Case {
    const char* text;
    std::vector<std::string> evaluated;  // vector part, then the frame part
    int frameId;
  } cases[] = {
      {"<1 0 0> Coord 5", {"<1 0 0> ", "COORD 5"}, 5},
      {"<1 0 0 coord 5>", {"<1 0 0 >", "COORD 5"}, 5},
      {"<1 0 0>", {"<1 0 0>"}, 0},
      {"<1 0 0> cf 5", {"<1 0 0> ", "CF 5"}, 5},
      // With CF present, FRAME is not looked for.
      {"<1 0 0> Frame 2 CF 5", {"<1 0 0> FRAME 2 ", "CF 5"}, 5},
      {"<1 0 0> Fr 3", {"<1 0 0> ", "FR 3"}, 5},
      // A "." in the tail keeps the whole text, case and all.
      {"<1 0 0> Coord 1.5", {"<1 0 0> Coord 1.5"}, 0},
  };
  for (const Case& c : cases) {
    fake_.evaluated.clear();
    fake_.modes.clear();
    float v[3] = {};
    int frame = -1;
    EXPECT_EQ(EpExtractVectorCoord(c.text, v, &frame), 0) << c.text;
    EXPECT_EQ(fake_.evaluated, c.evaluated) << c.text;
    EXPECT_EQ(frame, c.frameId) << c.text;
    EXPECT_EQ(v[0], 1.0f) << c.text;  // Displacement
    EXPECT_EQ(fake_.modes[0], 6) << c.text;
    if (fake_.modes.size() > 1) {
      EXPECT_EQ(fake_.modes[1], 4) << c.text;
    }
  }
}

TEST_F(EpExtract, VectorRetriedInBracketsAndFailuresReturned) {
  fake_.failing = {"1 0 0"};
  float v[3] = {};
  int frame = -1;
  ASSERT_EQ(EpExtractVectorCoord("1 0 0", v, &frame), 0);
  EXPECT_EQ(fake_.evaluated, (std::vector<std::string>{"1 0 0", "<1 0 0>"}));
  fake_.failing = {"x", "<x>"};
  EXPECT_EQ(EpExtractVectorCoord("x", v, &frame), 14000002);
  EXPECT_EQ(frame, 0);
  fake_.failing = {"COORD 9"};
  EXPECT_EQ(EpExtractVectorCoord("<1 0 0> Coord 9", v, &frame), 14000002);
  EXPECT_EQ(frame, 0);
}

TEST_F(EpExtract, PointListsAndTheirType) {
  fake_.failing = {"1 2 3"};
  float xyz[3] = {};
  ASSERT_EQ(EpExtractPointXYZList("1 2 3", xyz), 0);
  EXPECT_EQ(fake_.evaluated, (std::vector<std::string>{"1 2 3", "[1 2 3]"}));
  EXPECT_EQ(xyz[0], 7.0f);  // GeometryDefinition
  EXPECT_EQ(xyz[2], 3.0f);
  fake_.type = 3;
  float untouched[3] = {9, 9, 9};
  EXPECT_EQ(EpExtractPointXYZList("[1 2 3]", untouched), 3);
  EXPECT_EQ(untouched[0], 9.0f);
}

TEST(EpExtractService, NothingRegisteredIsReported) {
  const EpPickListService* saved = EpGetPickListService();
  const EpPickListService keep = saved ? *saved : EpPickListService{};
  EpSetPickListService(EpPickListService{});
  float v[3];
  int frame = -1;
  EXPECT_EQ(EpExtractVectorCoord("<1 0 0>", v, &frame), EP_STS_NO_LIST_PROCESSOR);
  EXPECT_EQ(frame, 0);
  EXPECT_EQ(EpExtractPointXYZList("[1 2 3]", v), EP_STS_NO_LIST_PROCESSOR);
  EpSetPickListService(keep);
}

}  // namespace
