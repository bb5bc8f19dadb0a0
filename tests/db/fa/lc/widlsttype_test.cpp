// Database ids as widget values: records of database-id kinds are made,
// read, typed and freed; widgets of other kinds are only read.
#include "db/fa/lc/widlsttype.h"

#include <string>

#include "tests/db/fa/lc/lctest.h"

namespace {

// Adds no members of its own, so the tests start from what LcDbTest sets up.
class WidTest : public lctest::LcDbTest {};

// A user-interface widget: its kind in the first word.
struct UiWidget {
  int kind;
  int words[3];
};

// Folds the status and the name into one string: the name when the status is 0, otherwise "status
// N". A single comparison then fails on either a wrong name or an unexpected status.
std::string listType(const void* record, int* kind, int* subtype) {
  char name[32] = "?";
  const int st = DbwWidListType(kind, subtype, name, record);
  return st == 0 ? std::string(name) : "status " + std::to_string(st);
}

TEST_F(WidTest, IdRecordsRoundTripAndReplaceOnlyTheirOwnKind) {
  void* record = nullptr;
  ASSERT_EQ(DbwCreateId(42, &record), 0);
  ASSERT_NE(record, nullptr);
  int id = 0, kind = -1, subtype = -1;
  ASSERT_EQ(DbwWidToId(&id, record), 0);
  EXPECT_EQ(id, 42);
  EXPECT_EQ(listType(record, &kind, &subtype), "WorksWithAnything");
  EXPECT_EQ(kind, 135);
  EXPECT_EQ(subtype, 3);
  ASSERT_EQ(DbwCreateId(7, &record), 0);  // the old record is freed first
  ASSERT_EQ(DbwWidToId(&id, record), 0);
  EXPECT_EQ(id, 7);
  EXPECT_EQ(DbwFreeWid(&record), 0);
  EXPECT_EQ(record, nullptr);
  // The first free cleared the pointer, so the second finds null and answers 1 instead of freeing
  // twice.
  EXPECT_EQ(DbwFreeWid(&record), 1);
  EXPECT_EQ(DbwCreateId(1, nullptr), 1);
  EXPECT_EQ(DbwWidToId(nullptr, record), 1);
}

TEST_F(WidTest, OtherWidgetsAreReadOnly) {
  UiWidget toggle{7, {1, 2, 3}};
  void* record = &toggle;
  // The toggle lives on the stack and has a foreign kind (7), so creation must answer 2 and leave
  // the pointer alone rather than free it and put a new record there.
  EXPECT_EQ(DbwCreateId(5, &record), 2);
  EXPECT_EQ(record, &toggle);
  // Status 0 does not mean something was freed: for a foreign widget the pointer stays set, unlike
  // the id record above, whose pointer becomes null.
  EXPECT_EQ(DbwFreeWid(&record), 0);
  EXPECT_EQ(record, &toggle);
  // Starts at 9 so that the 0 below proves the failing call writes its output.
  int id = 9;
  EXPECT_EQ(DbwWidToId(&id, &toggle), DBW_STS_NOT_AN_ID);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(DbwGetMaxParamSetId(&record), 0);
  EXPECT_EQ(toggle.words[0], 1);  // not marked as a parameter-set record
  struct Case {
    int kind;
    const char* name;
  };
  // Names are compared exactly, including the spelling "Seperator". "Unknown" covers a gap between
  // known kinds (32) as well as values past either end (36 and -1).
  for (const Case& c : {Case{0, "Form"}, Case{13, "Label"}, Case{15, "Seperator"}, Case{32, "Unknown"},
                        Case{35, "Tree"}, Case{36, "Unknown"}, Case{-1, "Unknown"}}) {
    UiWidget w{c.kind, {0, 0, 0}};
    int kind = -5, subtype = -5;
    EXPECT_EQ(listType(&w, &kind, &subtype), c.name) << c.kind;
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(subtype, 0);
  }
  int kind = 3;
  char name[32] = "x";
  // A null record still resets the outputs that were passed: kind goes from 3 to 0 and the name
  // becomes empty.
  EXPECT_EQ(DbwWidListType(&kind, nullptr, name, nullptr), DBW_STS_NOT_AN_ID);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(name[0], '\0');
  EXPECT_EQ(DbwWidListType(nullptr, nullptr, name, &toggle), 2);
  EXPECT_EQ(DbwWidListType(&kind, nullptr, nullptr, &toggle), 1);
}

TEST_F(WidTest, MaxParameterSetIdRecord) {
  KdbRef<ControlInfo> ci = control();
  // The value is set on the control row and written by update() first, because the record made
  // below has to carry the stored 17.
  ASSERT_TRUE(ci->set_maxParamSetId(17).isOk());
  ASSERT_TRUE(ci.update().isOk());
  void* record = nullptr;
  ASSERT_EQ(DbwGetMaxParamSetId(&record), 0);
  int id = 0, kind = 0, subtype = 0;
  ASSERT_EQ(DbwWidToId(&id, record), 0);
  EXPECT_EQ(id, 17);
  EXPECT_EQ(listType(record, &kind, &subtype), "ParamSet");
  EXPECT_EQ(kind, 135);
  EXPECT_EQ(subtype, 5);
  DbwFreeWid(&record);
}

}  // namespace
