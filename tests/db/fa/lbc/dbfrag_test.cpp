// Fragmentation query, text splitting and CAD model lookup by name.
#include <cstdint>
#include <cstring>
#include <string>

#include "db/fa/lbc/dbfrag.h"
#include "db/util/dbcad.h"
#include "db/util/dbrel.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

using lbctest::LbcDbTest;

TEST(CadModelText, SplitKeepsSpacingInsideEachPart) {
  struct Case {
    const char* text;
    const char* head;
    const char* tail;
  } cases[] = {
      {"model /data/part.x_t", "model", "/data/part.x_t"},
      {"plain  words", "plain  words", ""},
      {"single   ", "single", ""},
      {"a b  c:\\x\\y.prt  rest", "a b", "c:\\x\\y.prt  rest"},
      {"~/home.igs", "~/home.igs", ""},
  };
  for (const Case& c : cases) {
    char head[64] = "x", tail[64] = "x";
    DbSplitCadModelText(c.text, head, tail);
    EXPECT_STREQ(head, c.head) << c.text;
    EXPECT_STREQ(tail, c.tail) << c.text;
  }
}

TEST(CadModelText, TokensSkipLeadingDelimiters) {
  char text[] = "  one,,two ";
  char* state = nullptr;
  EXPECT_STREQ(DbStrTok(text, " ,", &state), "one");
  EXPECT_STREQ(DbStrTok(nullptr, " ,", &state), "two");
  EXPECT_EQ(DbStrTok(nullptr, " ,", &state), nullptr);
}

TEST_F(LbcDbTest, CadModelFoundByFileNameWhateverTheSeparators) {
  struct Model {
    std::int32_t id, key;
    const char* text;
  } models[] = {{3, 1, "/cad/a/part.x_t"}, {4, 2, "/cad/b/wing.x_t"}, {5, 1, "/cad/c/wing.x_t"}};
  for (const Model& m : models) {
    RecordKey key;
    void* address = nullptr;
    ASSERT_EQ(dbAllocRecord(DB_REL_CAD_MODEL, &key, &address, DB_CAD_MODEL_RECORD_BYTES), 0);
    char* record = static_cast<char*>(address);
    std::memcpy(record, &m.id, sizeof m.id);
    std::strcpy(record + DB_CAD_MODEL_NAME, m.text);
    std::memcpy(record + DB_CAD_MODEL_CODE, &m.key, sizeof m.key);
    ASSERT_EQ(mDbAddCadModelId(m.id, key), 0);
  }
  int id = -1;
  EXPECT_EQ(DbFindCadModelByFileName(1, "D:\\models\\wing.x_t", &id), 0);
  EXPECT_EQ(id, 5);
  id = -1;
  EXPECT_NE(DbFindCadModelByFileName(3, "wing.x_t", &id), 0);
  EXPECT_EQ(id, -1);
}

}  // namespace
