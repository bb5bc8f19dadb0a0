// The list processor as the list services of the layers below it: the
// pick-list walks of the utilities over real evaluated lists.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "lp/eval/lphandle.h"
#include "utilities/sys/appbyref.h"
#include "utilities/sys/applist.h"

namespace {

class LpAppList : public ::testing::Test {
 protected:
  // Each case starts from an empty handle table, whatever earlier tests left in it.
  void SetUp() override {
    LpHandleTableClear();
    LpRegisterAppListServices();
  }
  void TearDown() override {
    AppSetListServices(nullptr);
    LpHandleTableClear();
  }
};

// The ids of one class, walked with APP_NEXT_ID over the list as read (its FE
// sublists carry their Id).
std::vector<int> lpAppListIds(const char* text, int cls, int* status) {
  const int length = static_cast<int>(std::strlen(text));
  const int option = 2, show = 0;
  int handle = 0, done = 0;
  std::vector<int> ids;
  *status = APP_GET_HANDLE(text, length, &option, &show, &handle);
  if (*status != 0) return ids;
  EXPECT_GE(handle, LP_HANDLE_FIRST);
  for (int guard = 0; guard < 1000; ++guard) {
    const int id = APP_NEXT_ID(&handle, &cls, text, length, &show, &done, status);
    if (*status != 0 || (done && id == 0)) break;
    ids.push_back(id);
  }
  EXPECT_EQ(LP_EVAL_CLEANUP(&handle), 0);
  EXPECT_EQ(LpHandleTableGet(handle), nullptr);
  return ids;
}

TEST_F(LpAppList, NextIdWalksTheIdsOfOneClass) {
  struct Case {
    const char* text;
    int cls;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {"Node 1:3", 512, {1, 2, 3}},
      {"Node 7 Curve 2 Node 9", 512, {7, 9}},
      {"Node 7 Curve 2 Curve 5:6 Node 9 Element 4 5", 512 | 1024, {7, 9, 4, 5}},
      {"Element 4 4", 1024, {4, 4}},
      {"Node 1:3", 8, {}},
  };
  for (const Case& c : cases) {
    int status = -1;
    EXPECT_EQ(lpAppListIds(c.text, c.cls, &status), c.ids) << c.text;
    EXPECT_EQ(status, 0) << c.text;
  }
}

TEST_F(LpAppList, BadTextGivesTheEvaluationStatusAndNoHandle) {
  const int option = 2, show = 0;
  int handle = 9;
  const char text[] = "Surface 1 (V 1)";
  EXPECT_NE(APP_GET_HANDLE(text, static_cast<int>(sizeof text - 1), &option, &show, &handle), 0);
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(LpHandleTableLength(), 0);
}

TEST_F(LpAppList, AnIdThatCannotBeReadEndsTheWalk) {
  // As read, a curve carries its Label, not its Id.
  int status = 0;
  EXPECT_EQ(lpAppListIds("Curve 4 Node 2", 8 | 512, &status), std::vector<int>{});
  EXPECT_NE(status, 0);
}

}  // namespace
