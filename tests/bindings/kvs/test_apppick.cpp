// Ids as pick-list text in a script string value, through installed list
// services whose text routine writes the keyword and the ids.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sm/interface/smvalue.h"
#include "bindings/kvs/utleval.h"
#include "utilities/sys/applist.h"

namespace {

// "keyword id id ...", at most room - 1 characters and a NUL; the whole length.
int appPickIdsText(const char* keyword, int count, const int* ids, int room, char* buffer) {
  std::string text = keyword;
  for (int i = 0; i < count; ++i) text += " " + std::to_string(ids[i]);
  if (buffer && room > 0) {
    const size_t n = text.size() < static_cast<size_t>(room) ? text.size() : static_cast<size_t>(room) - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int>(text.size());
}

const AppListServices appPickServices = {nullptr, nullptr, nullptr, nullptr,       nullptr,
                                         nullptr, nullptr, nullptr, appPickIdsText};

// A cell of the type; a growable scalar string when virtualString is set.
struct AppPickCell {
  SmValue cell;
  explicit AppPickCell(int type, bool virtualString) {
    SmSymbInit(&cell);
    cell.dataType = static_cast<std::uint8_t>(type);
    if (virtualString) {
      cell.flags = SM_FLAG_VIRTUAL_STRING;
      SmVirtStrAllocate(&cell, 1);
    }
  }
  ~AppPickCell() {
    if (cell.flags & SM_FLAG_VIRTUAL_STRING) SmVirtStrFree(&cell, 1);
  }
  std::string text() {
    int maxLen = 0, count = 0;
    char* p = nullptr;
    SmSymbGetStrPtr(&cell, 0, &maxLen, &count, &p);
    return p ? p : "<none>";
  }
};

TEST(AppIdsToPicklistSymb, StoresTheTextSizedToIt) {
  AppSetListServices(&appPickServices);
  const int ids[] = {4, 17, 123456};
  AppPickCell value(SM_TYPE_STRING, true);
  EXPECT_EQ(AppIdsToPicklistSymb("Node", 3, ids, &value.cell), 0);
  EXPECT_EQ(value.text(), "Node 4 17 123456");
  EXPECT_EQ(AppIdsToPicklistSymb("Element", 0, ids, &value.cell), 0);
  EXPECT_EQ(value.text(), "Element");
  AppSetListServices(nullptr);
}

TEST(AppIdsToPicklistSymb, RejectsOtherValuesAndMissingServices) {
  AppSetListServices(&appPickServices);
  const int ids[] = {1};
  AppPickCell fixed(SM_TYPE_STRING, false);
  EXPECT_EQ(AppIdsToPicklistSymb("Node", 1, ids, &fixed.cell), APP_STS_NOT_VIRTUAL_STRING);
  AppPickCell integer(SM_TYPE_INTEGER, false);
  EXPECT_EQ(AppIdsToPicklistSymb("Node", 1, ids, &integer.cell), APP_STS_NOT_VIRTUAL_STRING);
  EXPECT_EQ(AppIdsToPicklistSymb("Node", 1, ids, nullptr), APP_STS_NOT_VIRTUAL_STRING);
  AppSetListServices(nullptr);
  AppPickCell value(SM_TYPE_STRING, true);
  EXPECT_EQ(AppIdsToPicklistSymb("Node", 1, ids, &value.cell), APP_LIST_STS_ABSENT);
}

}  // namespace
