// The stored text lengths of general field terms as a damaged file may hold them: a length that is
// negative, shorter than the term's text or past twice it ends the run naming the field and the
// term, before any caller sizes a buffer by it; a length from the text's own to twice it reads the
// text padded with blanks to exactly that length.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/util/dbfatal.h"
#include "db/util/dbsession.h"
#include "platform/kdb/kdb.h"
#include "tests/db/pref/dbmodeltest.h"

namespace {

class FieldGeneralTest : public dbmodeltest::ModelDbTest {
 protected:
  void TearDown() override {
    while (DbTransactionDepth() > 0) DbTransactionEnd();
    ModelDbTest::TearDown();
  }
  // A general field "gen" with term 1 "X*2.0" (length 5) and term 2 "abc" (length 3); its id.
  int makeGeneral() {
    int id = 0;
    EXPECT_EQ(DbFCreateField(&id, "gen", 0, 0, 0, 0, 0, 0, -1, DB_FIELD_DEFN_GENERAL, 0, 0, 0, 0, 0, 0, 0, "", "", "",
                             0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(DbCreateGeneralField(id, 0, 0, 1, 5, "X*2.0"), 0);
    EXPECT_EQ(DbCreateGeneralField(id, 0, 0, 2, 3, "abc"), 0);
    while (DbTransactionDepth() > 0) DbTransactionEnd();
    EXPECT_EQ(DbCommit(), 0);
    return id;
  }
  // Sets term 2's stored length through the file, past the database layer, and opens it again.
  void damageLength(std::int64_t length) {
    DbCloseDatabase();
    sqlite3* s = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &s, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const std::string sql =
        "UPDATE \"FieldGeneral\" SET \"fieldDataLength\"=" + std::to_string(length) + " WHERE \"termId\"=2";
    EXPECT_EQ(sqlite3_exec(s, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(s);
    ASSERT_EQ(open(path_), 0);
  }
};

TEST_F(FieldGeneralTest, AStoredLengthOutsideTheTextIsDamage) {
  const int g = makeGeneral();
  struct Case {
    std::int64_t length;
    bool damage;
  };
  const Case cases[] = {{3, false}, {4, false}, {6, false},      {7, true},       {2, true},
                        {0, true},  {-1, true}, {INT_MIN, true}, {INT_MAX, true}, {0x7FFFFF00, true}};
  for (const Case& c : cases) {
    damageLength(c.length);
    int count = 2;
    int termIds[2] = {-1, -1}, lengths[2] = {-1, -1};
    if (!c.damage) {
      EXPECT_EQ(DbGetGeneralFieldLength(g, &count, termIds, lengths), 0) << c.length;
      EXPECT_EQ(count, 2);
      EXPECT_EQ(termIds[1], 2);
      EXPECT_EQ(lengths[0], 5);
      EXPECT_EQ(lengths[1], c.length);
      // The reader writes exactly the length: the text, blanks after it, nothing past.
      std::vector<char> text(static_cast<std::size_t>(c.length) + 4, '#');
      int termField = -1, kind = -1;
      EXPECT_EQ(DbGetGeneralField(g, 2, static_cast<int>(c.length), &termField, &kind, text.data()), 0) << c.length;
      EXPECT_EQ(std::string(text.begin(), text.end()),
                "abc" + std::string(static_cast<std::size_t>(c.length) - 3, ' ') + "####");
      EXPECT_EQ(termField, 0);
      continue;
    }
    const std::string said = "The database " + path_ + " is damaged: the term 2 of the general field " +
                             std::to_string(g) + " gives its text the length " + std::to_string(c.length) +
                             ", outside the 3 to 6 its 3 stored characters admit.";
    testing::internal::CaptureStderr();
    EXPECT_THROW(DbGetGeneralFieldLength(g, &count, termIds, lengths), DbFatalError) << c.length;
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find(said), std::string::npos) << out;
    // The term before it was read; the damaged one gave no length.
    EXPECT_EQ(lengths[0], 5);
    EXPECT_EQ(lengths[1], -1);
    // Reading the term by the damaged length is damage too, whatever buffer the caller holds.
    char text[8] = "#######";
    int termField = -1, kind = -1;
    testing::internal::CaptureStderr();
    EXPECT_THROW(DbGetGeneralField(g, 2, static_cast<int>(c.length), &termField, &kind, text), DbFatalError)
        << c.length;
    out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find(said), std::string::npos) << out;
    // A length of 0 empties the text first, as for any call with that length; nothing else is written.
    EXPECT_EQ(text[0], c.length == 0 ? '\0' : '#');
    EXPECT_EQ(std::string(text + 1), "######");
  }
}

}  // namespace
