// Status mapping with separately worded abort and alert reports.
#include "db/pref/dbaccess.h"

#include "tests/db/pref/dbmodeltest.h"

using dbtest::MessageCapture;

namespace {

class DbAccessTest : public dbmodeltest::ModelDbTest {};

TEST_F(DbAccessTest, SqlCodesMapToStatuses) {
  struct Case {
    int sqlCode;
    // Either the status to return for SQL code 100, or one of the two special values that turn it
    // into an abort or an alert.
    int notFound;
    int status;
    const char* report;  // null: nothing reported
    int abort;
  };
  // Code 100 follows the notFound choice, while -803 gives 13000004 whatever that choice is.
  // Another negative code such as -1 aborts; a positive one such as 5 only alerts and still
  // returns 0.
  const Case cases[] = {
      {0, 13000090, 0, nullptr, 0},
      {-803, 13000090, 13000004, nullptr, 0},
      {100, 13000090, 13000090, nullptr, 0},
      {100, 0, 0, nullptr, 0},
      {100, DB_ACCESS_NOT_FOUND_ABORTS, 13000007, "AbortText", 1},
      {100, DB_ACCESS_NOT_FOUND_ALERTS, 0, "AlertText", 0},
      {-1, 13000090, 13000007, "AbortText", 1},
      {-803, DB_ACCESS_NOT_FOUND_ABORTS, 13000004, nullptr, 0},
      {5, 13000090, 0, "AlertText", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sqlCode << " " << c.notFound);
    dbClearAbortPending();
    MessageCapture capture;
    EXPECT_EQ(DB_ACCESS_STATUS(c.sqlCode, "AbortText", "AlertText", c.notFound), c.status);
    // The code is recorded for each row, success included.
    EXPECT_EQ(DbLastSqlCode, c.sqlCode);
    if (c.report) {
      ASSERT_EQ(MessageCapture::lines().size(), 1u);
      // The report names this test file, so the location comes from the place where
      // DB_ACCESS_STATUS is used.
      EXPECT_EQ(capture.count("Sql error : code = " + std::to_string(c.sqlCode) + " vector = []; " + c.report +
                              ". Occurred in file dbaccess_test.cpp"),
                1);
    } else {
      EXPECT_TRUE(MessageCapture::lines().empty());
    }
    EXPECT_EQ(DbIsAbortPending(), c.abort);
  }
}

}  // namespace
