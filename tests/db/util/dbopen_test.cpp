// Database open: version check, refused files, helper programs and the
// version stamp.
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>

#include "db/util/dbfatal.h"
#include "db/util/dbstate.h"
#include "platform/kdb/kdb_pagememory.h"
#include "tests/db/util/dbtestutil.h"

using dbtest::MessageCapture;
using dbtest::SessionTest;
using dbtest::snapshot;

namespace {

class DbOpenTest : public SessionTest {};

TEST(DbCompareVersion, Values) {
  struct Case {
    const char* running;
    const char* database;
    int result;
  };
  // The sign tells which side is newer, positive for the running program. A year counts 100, a
  // release 10 and a letter 1, so 2008 r2 against 2009 r1 is -100 + 10 = -90. Text after the
  // release such as a build number is ignored, and a version that can't be read on either side
  // gives 1.
  const Case cases[] = {
      {"2008 r2", "2008 r2", 0},  {"2008 r2", "2008 r2a", -1}, {"2008 r2", "2008 r2 build 7", 0},
      {"2008 r2", "2008 r1", 10}, {"2008 r2", "2009 r1", -90}, {"2008 r2c", "2008 r2", 3},
      {"2008 r2", "unknown", 1},  {"2008 r2", "", 1},          {"*UNDEFINED*", "2099 r1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.running) + " vs " + c.database);
    EXPECT_EQ(dbCompareVersion(c.running, c.database), c.result);
  }
}

TEST_F(DbOpenTest, OpensStampsAndCloses) {
  const std::string path = dbtest::scratchPath("model.db");
  dbtest::createModelDb(path, "2008 r2");
  // Has to exist before the open, because the success message is sent during it.
  MessageCapture capture;
  ASSERT_EQ(open(path), 0);
  EXPECT_EQ(DbIsOpen(), 1);
  EXPECT_EQ(capture.count("Database version 3.9 created by Korvin 2008r2 successfully opened."), 1);
  char name[300] = "";
  EXPECT_EQ(DbNameGet(sizeof name, name), 0);
  EXPECT_EQ(path, name);
  char version[64] = "";
  EXPECT_EQ(DbGetProductVersion(version, sizeof version), 0);
  // The product version is the short form without the build text, while the stamp read below
  // carries the full text of the running program.
  EXPECT_STREQ(version, "2008 r2");
  EXPECT_EQ(dbCheckSchemaVersion(), 1);
  char stamp[128] = "";
  EXPECT_EQ(DbGetKv8Version(stamp, sizeof stamp), 0);
  EXPECT_STREQ(stamp, "2008 r2 KRV7ZEP test build");
  EXPECT_EQ(DbCloseDatabase(), 0);
  // Read from the file after the close: the file was created with the plain version, so the longer
  // text shows that the stamp was really saved.
  EXPECT_EQ(dbtest::fileKv8Version(path), "2008 r2 KRV7ZEP test build");
}

// The budget and SQLite's cache size go to the open database only.
TEST_F(DbOpenTest, PageCacheBudgetOfTheOpenDatabase) {
  // Without an open database the setters return 1 and keep nothing, as the default values after
  // the open below show.
  EXPECT_EQ(DbSetPageCacheBudget(8ll << 20), 1);
  EXPECT_EQ(DbSetSqlCacheSize(2048), 1);
  const std::string path = dbtest::scratchPath("budget.db");
  dbtest::createModelDb(path);
  ASSERT_EQ(open(path), 0);
  EXPECT_EQ(kdbPageMemoryStats(dbState().db).budgetBytes, kKdfDefaultResidentBudget);
  EXPECT_EQ(kdbPageMemoryStats(dbState().db).sqliteCacheKib, kKdbSqliteCacheKib);
  EXPECT_EQ(DbSetPageCacheBudget(8ll << 20), 0);
  EXPECT_EQ(DbSetSqlCacheSize(2048), 0);
  EXPECT_EQ(kdbPageMemoryStats(dbState().db).budgetBytes, 8ll << 20);
  EXPECT_EQ(kdbPageMemoryStats(dbState().db).sqliteCacheKib, 2048);
  // A request for 1 KiB is accepted but raised to the minimum of 64.
  EXPECT_EQ(DbSetSqlCacheSize(1), 0);
  EXPECT_EQ(kdbPageMemoryStats(dbState().db).sqliteCacheKib, 64);
  EXPECT_EQ(DbCloseDatabase(), 0);
  EXPECT_EQ(DbSetPageCacheBudget(8ll << 20), 1);
  EXPECT_EQ(DbSetSqlCacheSize(2048), 1);
}

TEST_F(DbOpenTest, SecondOpenLeavesTheFirstSession) {
  const std::string first = dbtest::scratchPath("first.db");
  const std::string second = dbtest::scratchPath("second.db");
  dbtest::createModelDb(first);
  dbtest::createModelDb(second);
  ASSERT_EQ(open(first), 0);
  dbtest::insertItem(1);
  // The refused open must not disturb the first session. The item inserted before it is found in
  // the first file after the close, and the second file stays without it.
  EXPECT_EQ(open(second), DB_STS_CANNOT_OPEN);
  EXPECT_EQ(DbIsOpen(), 1);
  char name[300] = "";
  DbNameGet(sizeof name, name);
  EXPECT_EQ(first, name);
  EXPECT_EQ(DbCloseDatabase(), 0);
  EXPECT_EQ(dbtest::committedItem(first, 1), 1);
  EXPECT_EQ(dbtest::committedItem(second, 1), 0);
}

TEST_F(DbOpenTest, MissingFile) {
  const std::string path = dbtest::scratchPath("missing.db");
  EXPECT_EQ(open(path), DB_STS_CANNOT_OPEN);
  EXPECT_EQ(DbIsOpen(), 0);
  // SQLite creates a missing file on a plain open, so this checks that a failed open leaves no
  // empty database behind.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(DbOpenTest, FilesThatAreNotModelDatabases) {
  // A text file, and an SQLite file of another program.
  const std::string text = dbtest::scratchPath("notes.db");
  {
    std::ofstream out(text);
    out << "just some text\n";
  }
  const std::string other = dbtest::scratchPath("other.db");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    // This file is valid SQLite but lacks the model's tables, so it gets past the file format and
    // must be refused for its contents.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(a); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  for (const std::string& path : {text, other}) {
    SCOPED_TRACE(path);
    const auto before = snapshot(path);
    MessageCapture capture;
    EXPECT_EQ(open(path), DB_STS_REFUSED);
    EXPECT_EQ(DbIsOpen(), 0);
    EXPECT_TRUE(snapshot(path) == before);
  }
}

TEST_F(DbOpenTest, NewerDatabaseIsRefusedUntouched) {
  const std::string path = dbtest::scratchPath("newer.db");
  dbtest::createModelDb(path, "2099 r1");
  const auto before = snapshot(path);
  dbtest::FormCapture forms;
  EXPECT_EQ(open(path), DB_STS_VERSION_REFUSED);
  EXPECT_EQ(DbIsOpen(), 0);
  EXPECT_EQ(forms.count(13100029), 1);  // the file report
  EXPECT_EQ(forms.count(13100028), 1);  // newer than the program
  EXPECT_TRUE(snapshot(path) == before);
  // The old stamp is still there, so the refusal came before the step that writes the running
  // version.
  EXPECT_EQ(dbtest::fileKv8Version(path), "2099 r1");
}

TEST_F(DbOpenTest, OlderSchemaIsDeclinedUntouched) {
  const std::string path = dbtest::scratchPath("old.db");
  // The third argument is the schema version. 3.8 is behind the current 3.9, which makes the open
  // ask about a conversion.
  dbtest::createModelDb(path, "2007 r1", "3.8");
  const auto before = snapshot(path);
  EXPECT_EQ(open(path), DB_STS_VERSION_REFUSED);  // no responder: declined
  EXPECT_EQ(DbIsOpen(), 0);
  EXPECT_TRUE(snapshot(path) == before);
}

TEST_F(DbOpenTest, OlderSchemaConversion) {
  const std::string path = dbtest::scratchPath("old.db");
  dbtest::createModelDb(path, "2007 r1", "3.8");
  {
    // Each block has its own capture, so the form counts start from zero. The number is the answer
    // given: 0 accepts the conversion and 1 declines it.
    dbtest::FormCapture forms(0);  // accept the conversion
    // No helper has been written yet, so the accepted conversion finds no program to run.
    EXPECT_EQ(open(path), DB_STS_CONVERTER_MISSING);
    EXPECT_EQ(forms.count(13100023), 1);
    EXPECT_EQ(DbIsOpen(), 0);
  }
  {
    // A converter that leaves the schema as it was.
    writeHelper("kv8convert", "exit 0");
    dbtest::FormCapture forms(0);
    // The converter reports success, but the schema is checked again afterwards and not taken on
    // trust from the exit status.
    EXPECT_EQ(open(path), DB_STS_SCHEMA_STILL_OLD);
    EXPECT_EQ(forms.count(13100012), 1);
    EXPECT_EQ(DbIsOpen(), 0);
  }
  {
    dbtest::FormCapture forms(1);
    // The converter from the previous block is still in place, so the refusal comes from the
    // answer alone.
    EXPECT_EQ(open(path), DB_STS_VERSION_REFUSED);
    EXPECT_EQ(forms.count(13100023), 1);
    EXPECT_EQ(forms.count(13100029), 1);
  }
}

TEST_F(DbOpenTest, UnreadableFileThroughTheHelpers) {
  const std::string path = dbtest::scratchPath("gone.db");
  // Exit status 0 from the detection helper makes the open treat the missing file as one to
  // convert, so every case below reaches the question.
  writeHelper("dbInterbaseDetect", "exit 0");
  struct Case {
    const char* converter;  // null: no converter
    int questionIndex;
    int status;
  };
  // Declining ends the open before a converter is looked for. Once accepted, exit 4 has a status
  // of its own, exit 7 is added to DB_STS_CONVERT_BASE, and exit 0 leads to another open, which
  // fails because the file still doesn't exist.
  const Case cases[] = {
      {nullptr, 1, DB_STS_VERSION_REFUSED},   {nullptr, 0, DB_STS_CONVERTER_MISSING}, {"exit 4", 0, DB_STS_CANNOT_OPEN},
      {"exit 7", 0, DB_STS_CONVERT_BASE + 7}, {"exit 0", 0, kdbOpenFailed},  // converted, and still not there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Clears the converter of the previous case; removing a file that isn't there is no error.
    std::filesystem::remove(helperDir_ + "/kv8convert");
    if (c.converter) writeHelper("kv8convert", c.converter);
    dbtest::FormCapture forms(c.questionIndex);
    EXPECT_EQ(open(path), c.status);
    EXPECT_EQ(DbIsOpen(), 0);
    EXPECT_EQ(forms.count(13100023), 1);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(DbOpenTest, OlderProductWithCurrentSchemaOpens) {
  const std::string path = dbtest::scratchPath("older.db");
  dbtest::createModelDb(path, "2007 r1");
  // Only the schema decides about conversion. An older product version opens without a question,
  // and the close leaves the running program's stamp in the file.
  EXPECT_EQ(open(path), 0);
  EXPECT_EQ(DbCloseDatabase(), 0);
  EXPECT_EQ(dbtest::fileKv8Version(path), "2008 r2 KRV7ZEP test build");
}

TEST_F(DbOpenTest, DriveLetterPathIsNormalised) {
  // The path is rewritten in the caller's own buffer, so it has to be a writable array. Turning
  // "/q=" into "q:" makes it one character shorter, so it always fits.
  char path[] = "/q=no/such/dir/model.db";
  EXPECT_EQ(DbOpenDatabase(path), DB_STS_CANNOT_OPEN);
  EXPECT_STREQ(path, "q:no/such/dir/model.db");
  char plain[] = "/no/such/dir/model.db";
  EXPECT_EQ(DbOpenDatabase(plain), DB_STS_CANNOT_OPEN);
  EXPECT_STREQ(plain, "/no/such/dir/model.db");
}

TEST_F(DbOpenTest, DetectionHelperAnswers) {
  const std::string dir = dbtest::scratchPath("odd dir");
  std::filesystem::create_directories(dir);
  // Spaces, both kinds of quotes, a semicolon and a $( ) are all in the name, and the helper must
  // still receive it as one unchanged argument.
  const std::string path = dir + "/it's \"a\"; touch pwned $(id).db";
  const std::string argFile = dbtest::scratchPath("arg.txt");
  struct Case {
    int answer;
    int status;
  };
  // Answers 1 and 4 each have a status of their own; 9 stands for an answer without one and falls
  // back to the general failure.
  for (const Case& c :
       {Case{1, DB_STS_DETECT_ANSWER_1}, Case{4, DB_STS_DETECT_ANSWER_4}, Case{9, DB_STS_CANNOT_OPEN}}) {
    SCOPED_TRACE(c.answer);
    // The script saves its first argument before it exits, so the comparison below sees exactly
    // what the helper was given.
    writeHelper("dbInterbaseDetect", "printf '%s' \"$1\" > '" + argFile + "'\nexit " + std::to_string(c.answer));
    EXPECT_EQ(open(path), c.status);
    std::ifstream in(argFile);
    std::string arg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(arg, path);
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/pwned"));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(DbOpenTest, HelperProgramsMissing) {
  // No helper has been written in this test, so each call reports its own status for a missing
  // program.
  EXPECT_EQ(dbInterbaseDetect("x.db"), 3);
  EXPECT_EQ(dbRunPort("x.db"), DB_STS_PORT_MISSING);
  EXPECT_EQ(dbConvertDatabase("x.db"), DB_STS_CONVERTER_MISSING);
}

TEST_F(DbOpenTest, ConverterExitStatus) {
  writeHelper("kv8convert", "exit 3");
  // The converter's exit status is passed on as an offset from the base, while the port helper
  // below has a single status for failure.
  EXPECT_EQ(dbConvertDatabase("x.db"), DB_STS_CONVERT_BASE + 3);
  writeHelper("kv8convert", "exit 0");
  EXPECT_EQ(dbConvertDatabase("x.db"), 0);
  writeHelper("dbport", "exit 2");
  EXPECT_EQ(dbRunPort("x.db"), DB_STS_PORT_FAILED);
}

TEST_F(DbOpenTest, ReadFileVersionOfMissingFile) {
  char buffer[32] = "unknown";
  EXPECT_EQ(dbReadFileVersion(dbtest::scratchPath("none.db").c_str(), buffer, sizeof buffer), DB_STS_CONVERTER_MISSING);
  // On failure the caller's buffer keeps its text, so a default put there beforehand survives.
  EXPECT_STREQ(buffer, "unknown");
}

TEST_F(DbOpenTest, IllegalProductionSchemaVersionEndsTheProgram) {
  const std::string path = dbtest::scratchPath("bad.db");
  // The open throws DbFatalError for this schema version. The exit check runs its statement in a
  // child process, so the std::exit in the handler doesn't end the test program.
  dbtest::createModelDb(path, "2008 r2", "3.9.1");
  // The program's top-level handler ends the run with the error's status.
  EXPECT_EXIT(
      try { open(path); } catch (const DbFatalError& e) { std::exit(e.exitStatus()); }, ::testing::ExitedWithCode(1),
      "");
}

TEST_F(DbOpenTest, CheckDatabaseKind) {
  const std::string current = dbtest::scratchPath("current.db");
  dbtest::createModelDb(current);
  const std::string old = dbtest::scratchPath("old.db");
  dbtest::createModelDb(old, "2007 r1", "3.8");
  // DbCheckDatabaseKind takes a writable char pointer, so the paths are copied into vectors with a
  // terminating zero.
  std::vector<char> a(current.begin(), current.end());
  a.push_back('\0');
  std::vector<char> b(old.begin(), old.end());
  b.push_back('\0');
  EXPECT_EQ(DbCheckDatabaseKind(a.data()), 0);
  EXPECT_EQ(DbCheckDatabaseKind(b.data()), DB_STS_NEEDS_CONVERSION);
  EXPECT_EQ(DbIsOpen(), 0);
  // An open database is closed around the check and opened again.
  ASSERT_EQ(open(current), 0);
  // The check of another file needs the session for itself, so the name read afterwards must again
  // be that of the first database.
  EXPECT_EQ(DbCheckDatabaseKind(b.data()), DB_STS_NEEDS_CONVERSION);
  EXPECT_EQ(DbIsOpen(), 1);
  char name[300] = "";
  DbNameGet(sizeof name, name);
  EXPECT_EQ(current, name);
}

TEST(DbMessageCallback, Routing) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Type 0 is information and 1 a warning, both on stdout; 2 is an error and other types are
  // unknown, both on stderr. The text can override this: compaction notes, null instance access
  // and CMF_UNKNOWN_ERROR are dropped, and remaining references are lowered to a warning.
  dbMessageCallback("KDF COMPACT INFO: done", 0);
  dbMessageCallback("hello", 0);
  dbMessageCallback("careful", 1);
  dbMessageCallback("Access made to null instance", 2);
  dbMessageCallback("Instance still has references (3)", 2);
  dbMessageCallback("CMF_UNKNOWN_ERROR 7", 2);
  dbMessageCallback("disk full", 2);
  dbMessageCallback("strange", 9);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "KDB INFO : hello\nKDB WARNING : careful\nKDB WARNING : Instance still has references (3)\n");
  EXPECT_EQ(err, "KDB ERROR : disk full\nKDB UNKNOWN MESSAGE TYPE : strange\n");
}

}  // namespace
