// The text of a vector value: components, null components, a vector in angle
// brackets, and the errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "loadsbcs/util/LbcVectorText.h"
#include "lp/eval/lphandle.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "utilities/sys/applist.h"

namespace {

// Fixture that gives the parser its list services and prepares two stored fields: 12 of field type
// 1, accepted as a vector, and 5 of type 0, which is not.
class LbcVectorTextTest : public lbctest::LbcDbTest {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    LpRegisterAppListServices();
    for (int id : {5, 12}) {
      KdbRef<Field> field;
      // The fields must already be stored, as a failed lookup ends the set-up. The changes reach
      // the database only with the update below.
      ASSERT_TRUE(Field::lookup(field, id).isOk());
      ASSERT_TRUE(field->set_fieldObject(std::int16_t{0}).isOk());
      ASSERT_TRUE(field->set_fieldType(static_cast<std::int16_t>(id == 12 ? 1 : 0)).isOk());
      ASSERT_TRUE(field.update().isOk());
    }
  }
  // The list services and the handle table are shared by the process, so both are emptied before
  // the database goes away.
  void TearDown() override {
    AppSetListServices(nullptr);
    LpHandleTableClear();
    LbcDbTest::TearDown();
  }
};

TEST_F(LbcVectorTextTest, ComponentsFieldsAndErrors) {
  // One text with its expected status and outputs. A flag of 0 marks a given component and -1 a
  // null one, as in "-2 7", where the third is missing.
  struct Case {
    std::string text;
    int status;
    std::vector<float> reals;
    std::vector<int> flags, fields;
  } cases[] = {
      // A comma that no number takes is a null component.
      {"1.5,,3", 0, {1.5f, 0, 3}, {0, -1, 0}, {0, 0, 0}},
      {"-2 7", 0, {-2, 7, 0}, {0, 0, -1}, {0, 0, 0}},
      {"  4  ", 0, {4, 0, 0}, {0, -1, -1}, {0, 0, 0}},
      {"<1 2 3>", 0, {1, 2, 3}, {0, 0, 0}, {0, 0, 0}},
      {"", 0, {0, 0, 0}, {-1, -1, -1}, {0, 0, 0}},
      // The pick-list reader takes no names: a field name ends with its status.
      {"field12", 14000310, {0, 0, 0}, {-1, -1, -1}, {0, 0, 0}},
      {"1 2 3 4", LBC_STS_NOT_A_VECTOR, {1, 2, 3}, {0, 0, 0}, {0, 0, 0}},
      {"1 <2 3>", LBC_STS_NOT_A_VECTOR, {0, 0, 0}, {-1, -1, -1}, {0, 0, 0}},
      {"<1 2 3", LBC_STS_NOT_A_VECTOR, {0, 0, 0}, {-1, -1, -1}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // All outputs start at 9, so a component that the parser leaves unwritten shows up.
    int fields[3] = {9, 9, 9}, flags[3] = {9, 9, 9};
    float reals[3] = {9, 9, 9};
    EXPECT_EQ(LbcParseVectorText(c.text.c_str(), static_cast<int>(c.text.size()), fields, flags, reals), c.status)
        << c.text;
    // For failing texts only the status is compared; the other values listed in those rows are not
    // checked.
    if (c.status != 0) continue;
    EXPECT_EQ(std::vector<float>(reals, reals + 3), c.reals) << c.text;
    EXPECT_EQ(std::vector<int>(flags, flags + 3), c.flags) << c.text;
    EXPECT_EQ(std::vector<int>(fields, fields + 3), c.fields) << c.text;
  }
  // No handle may be left after any of the texts, the failing ones included.
  EXPECT_EQ(LpHandleTableGet(LP_HANDLE_FIRST), nullptr) << "every evaluation is cleaned up";
}

// A list processor that evaluates every text to one Field sublist whose
// value is the text itself.
std::string* g_vecTextFieldName = nullptr;
// The services are plain functions without a context argument, so the text reaches the attribute
// function through the global pointer, which has to be set before any parse.
int vecTextFakeEval(const char* text, int, int* handle) {
  *g_vecTextFieldName = text;
  *handle = 7;
  return 0;
}
// The list has a single sublist and owns nothing, so cleaning up and stepping on only need to
// report success.
int vecTextFakeCleanup(int) { return 0; }
int vecTextFakeNext(int) { return 0; }
int vecTextFakeType(int, int, int* type) {
  *type = 65536;
  return 0;
}
int vecTextFakeCount(int, int, int* count) {
  *count = 1;
  return 0;
}
// Answers a single request, code 29 with type 3, and refuses others with an error, so a parser
// that asks for something else fails visibly.
int vecTextFakeAttribute(int, int code, int type, int size, void* buffer, int* length) {
  if (code != 29 || type != 3) return 14000013;
  // Copies at most the size the caller gave, terminator included; the length reported below leaves
  // the terminator out.
  std::snprintf(static_cast<char*>(buffer), static_cast<std::size_t>(size), "%s", g_vecTextFieldName->c_str());
  *length = static_cast<int>(g_vecTextFieldName->size());
  return 0;
}

TEST_F(LbcVectorTextTest, FieldSublistsNameVectorFields) {
  // The order of the entries decides which service each function serves, and the unused ones are
  // null. The table is passed by address, so it is kept for the whole test.
  const AppListServices fake{vecTextFakeEval,  vecTextFakeCleanup,   vecTextFakeNext, vecTextFakeType,
                             vecTextFakeCount, vecTextFakeAttribute, nullptr,         nullptr,
                             nullptr};
  std::string evaluated;
  g_vecTextFieldName = &evaluated;
  AppSetListServices(&fake);
  int fields[3], flags[3];
  float reals[3];
  ASSERT_EQ(LbcParseVectorText("field12", 7, fields, flags, reals), 0);
  // One vector field supplies the whole vector, so its id 12 stands in all three components and
  // none is null.
  EXPECT_EQ(std::vector<int>(fields, fields + 3), (std::vector<int>{12, 12, 12}));
  EXPECT_EQ(std::vector<int>(flags, flags + 3), (std::vector<int>{0, 0, 0}));
  // Field 5 exists but has type 0, which gets a status of its own.
  EXPECT_EQ(LbcParseVectorText("field5", 6, fields, flags, reals), LBC_STS_FIELD_NOT_VECTOR);
  EXPECT_NE(LbcParseVectorText("nofield", 7, fields, flags, reals), 0);
  // The first parse left the flags at 0, so the failed one has set every component back to null.
  EXPECT_EQ(std::vector<int>(flags, flags + 3), (std::vector<int>{-1, -1, -1}));
  // The string is local to this test, so the global pointer must not outlive it.
  g_vecTextFieldName = nullptr;
}

}  // namespace
