// Status convention of the database access functions.
#include "db/util/dbstatus.h"

#include "tests/db/util/dbtestutil.h"

using dbtest::MessageCapture;
using dbtest::SessionTest;

namespace {

// Checks how SQL codes become the status values that callers see, and which side effects go with
// them: the last code, the reported message and the pending abort. The fixture opens a new model
// database because an abort can be pending only while a session is open. The tests without it
// cover report texts, result comparison and the exception handler.
class DbStatusTest : public SessionTest {
 protected:
  void openFresh() {
    path_ = dbtest::scratchPath("model.db");
    dbtest::createModelDb(path_);
    ASSERT_EQ(open(path_), 0);
  }
  std::string path_;
};

TEST_F(DbStatusTest, SqlCodesMapToStatuses) {
  openFresh();
  struct Case {
    int sqlCode;
    int notFound;
    int status;
    int reports;
    const char* prefix;
    int abort;
  };
  // Code 100 returns whatever the caller passed as its not-found status, so the same code gives
  // DB_STS_NOT_FOUND or 0. A duplicate (-803) is silent, the positive code 5 is reported but still
  // gives 0, and -1 is reported and leaves an abort pending.
  const Case cases[] = {
      {0, DB_STS_NOT_FOUND, 0, 0, "", 0},
      {-803, DB_STS_NOT_FOUND, DB_STS_DUPLICATE, 0, "", 0},
      {100, DB_STS_NOT_FOUND, DB_STS_NOT_FOUND, 0, "", 0},
      {100, 0, 0, 0, "", 0},
      {5, DB_STS_NOT_FOUND, 0, 1, "DbAlert during select - field", 0},
      {-1, DB_STS_NOT_FOUND, DB_STS_ABORT, 1, "DbAbort during select - field", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sqlCode);
    // The abort flag outlives a case, so each one starts by clearing it.
    dbClearAbortPending();
    MessageCapture capture;
    EXPECT_EQ(DB_SQL_STATUS(c.sqlCode, "select - field", c.notFound), c.status);
    EXPECT_EQ(DbLastSqlCode, c.sqlCode);
    EXPECT_EQ(static_cast<int>(MessageCapture::lines().size()), c.reports);
    if (c.reports) {
      EXPECT_EQ(capture.count(c.prefix), 1);
      EXPECT_EQ(capture.count("Sql error : code = " + std::to_string(c.sqlCode) + " vector = []; "), 1);
    }
    EXPECT_EQ(DbIsAbortPending(), c.abort);
  }
  dbClearAbortPending();
}

TEST_F(DbStatusTest, AbortReportNamesFileAndLine) {
  openFresh();
  MessageCapture capture;
  // The call under test must stay on the very next line, because the expected line number is
  // counted from here.
  int line = __LINE__ + 1;
  EXPECT_EQ(DB_SQL_STATUS(-1, "update control_info", DB_STS_NOT_FOUND), DB_STS_ABORT);
  ASSERT_EQ(MessageCapture::lines().size(), 1u);
  EXPECT_EQ(MessageCapture::lines()[0],
            "Sql error : code = -1 vector = []; DbAbort during update control_info. Occurred in file "
            "dbstatus_test.cpp at line " +
                std::to_string(line));
  EXPECT_STREQ(DbGetLastSqlErrorText(), MessageCapture::lines()[0].c_str());
  dbClearAbortPending();
}

TEST(DbStatusReport, SourceFileWithoutDirectories) {
  MessageCapture capture;
  DbReportSqlError("src/db/fem/conn/DbConnectorExists", 12, "DbAbort during select - Connector table", -7);
  EXPECT_STREQ(DbGetLastSqlErrorText(),
               "Sql error : code = -7 vector = []; DbAbort during select - Connector table. Occurred "
               "in file DbConnectorExists at line 12");
  // Only forward slashes separate directories; a path with backslashes is kept whole.
  DbReportSqlError("src\\db\\fem\\conn\\DbConnectorExists", 13, "x", 5);
  EXPECT_STREQ(DbGetLastSqlErrorText(),
               "Sql error : code = 5 vector = []; x. Occurred in file "
               "src\\db\\fem\\conn\\DbConnectorExists at line 13");
  ASSERT_EQ(MessageCapture::lines().size(), 2u);
}

TEST(DbStatusReport, AbortPendingNeedsASession) {
  ASSERT_EQ(DbIsOpen(), 0);
  dbClearAbortPending();
  DbSetAbortPending();
  EXPECT_EQ(DbIsAbortPending(), 0);
  MessageCapture capture;
  // The caller still gets the abort status without a session; only the pending flag stays unset.
  EXPECT_EQ(DB_SQL_STATUS(-1, "insert - node", 0), DB_STS_ABORT);
  EXPECT_EQ(DbIsAbortPending(), 0);
}

TEST(DbStatusReport, ResultsCompareByValue) {
  // Equality goes by the result kind, so a not-found result carrying SQL code 100 equals one built
  // without a code.
  EXPECT_EQ(KdbResultEqual(KdbResult(kdbNotFound, 100), KdbResult(kdbNotFound)), 1);
  EXPECT_EQ(KdbResultDiffer(KdbResult(kdbNotFound, 100), KdbResult(kdbNotFound)), 0);
  EXPECT_EQ(KdbResultEqual(KdbResult(), KdbResult(kdbDuplicate, -803)), 0);
  EXPECT_EQ(KdbResultDiffer(KdbResult(), KdbResult(kdbDuplicate, -803)), 1);
  EXPECT_EQ(DB_RESULT_STATUS(KdbResult(kdbDuplicate, -803), "insert - node", 0), DB_STS_DUPLICATE);
}

TEST(DbStatusReport, ExceptionHandlerGoesOnWithZero) {
  // A non-zero start makes the handler's reset to 0 visible.
  DbLastSqlCode = -5;
  int reached = 0;
  try {
    throw KdbException(KdbResult(kdbEngineError, -1));
  }
  // Supplies the catch part of the try above and does not leave the function, so the next
  // statement runs.
  DB_CATCH_RETURN_ZERO
  reached = 1;
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(DbLastSqlCode, 0);
}

}  // namespace
