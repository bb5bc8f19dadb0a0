/*
 * Checks the way from a message code to its text. A lookup tries the binary database and then the
 * user file; when neither supplies the code, the buffer receives a notice naming the failure and
 * the result is 0. Small files are written for the cases and selected through MsgTestFiles or the
 * environment given to RunIsolated, and many checks compare the whole blank-padded buffer. Texts
 * of the user file are kept once read, so a change on disk counts after MsgCloseFiles. Two tests
 * near the end use the project's own message file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/utilities/message/msg_fixture.h"
#include "utilities/message/message.h"

namespace {

// Returns the buffer as MsgGetString left it, size characters with no NUL added; the '#' filling
// exposes positions that were not written. result receives the full text length, even when the
// buffer is shorter, or 0 when there is no text.
std::string Lookup(int code, int size, int* result = nullptr) {
  std::string buf(static_cast<size_t>(size), '#');
  int n = MsgGetString(code, size, buf.data());
  if (result) *result = n;
  return buf;
}

// Expected buffer: the text cut to size or filled up with blanks. Both lengths are unsigned, so
// the condition keeps the subtraction from wrapping around when the text is longer.
std::string Padded(const std::string& text, size_t size) {
  return text.substr(0, size) + std::string(size > text.size() ? size - text.size() : 0, ' ');
}

// Covers the file syntax: a line starting with a number opens a message, unnumbered lines continue
// it, and blank lines and lines starting with # add nothing. The bare 123 is there to close
// 99000005.
const char kUserFile[] =
    "# comment line\n"
    "\n"
    "99000001 First chunk\n"
    "   second chunk  \n"
    "# a comment inside is skipped\n"
    "\tthird chunk\n"
    "99000002 Escapes: a\\nb\\tc\\ d \\\\ e\n"
    "99000003 exactly ten\n"
    "99000004 crlf text\r\n"
    "\r\n"
    "99000005 after crlf\r\n"
    "123\n"
    "99000006 %I% items\n";

}  // namespace

TEST(MsgLookup, DatabaseTextsBlankPaddedAndCut) {
  std::string dir = MsgTestDir("db");
  MsgTestWriteDatabase(dir + "/m.db", {{13000091, "Entry not found."},
                                       {13000004, "Duplicate entry."},
                                       {20000001, "A longer text of the database."},
                                       {38000001, ""}});
  MsgTestFiles files(dir + "/m.db", dir + "/none");
  int n = 0;
  EXPECT_EQ(Lookup(13000091, 40, &n), Padded("Entry not found.", 40));
  EXPECT_EQ(n, 16);
  EXPECT_EQ(Lookup(13000004, 20, &n), Padded("Duplicate entry.", 20));
  // Cut to the buffer; the result is the full length.
  EXPECT_EQ(Lookup(20000001, 8, &n), "A longer");
  // A result above the buffer size, here 30 against 8, tells the caller that the text was cut.
  EXPECT_EQ(n, 30);
  // An entry with an empty text counts as found: blanks come back, not the notice about the user
  // file that a missing code gets below.
  EXPECT_EQ(Lookup(38000001, 5, &n), "     ");
  EXPECT_EQ(n, 0);
  // Not in the database, and the user file cannot be opened.
  EXPECT_EQ(Lookup(13000092, 120, &n),
            Padded("Message 13000092, Error opening secondary message file " + dir + "/none", 120));
  // The buffer holds a notice, yet the result is 0, the same as for an empty text.
  EXPECT_EQ(n, 0);
}

TEST(MsgLookup, DatabaseSearchFindsEveryCodeAndNoOther) {
  std::string dir = MsgTestDir("search");
  std::map<int, std::string> texts;
  // Codes run from 13000000 to 13000108 in steps of 3, which leaves two absent codes between
  // neighbours.
  for (int i = 0; i < 37; ++i) texts[13000000 + 3 * i] = "text " + std::to_string(i);
  MsgTestWriteDatabase(dir + "/m.db", texts);
  MsgTestWriteFile(dir + "/u.txt", "13000001 from the user file\n");
  MsgTestFiles files(dir + "/m.db", dir + "/u.txt");
  for (const auto& [code, text] : texts) EXPECT_EQ(Lookup(code, 12), Padded(text, 12)) << code;
  // 13000001 lies between two entries, so a search that settled for the nearest code would fail
  // here. The next two codes lie below the first entry and above the last.
  EXPECT_EQ(MsgTestTrim(Lookup(13000001, 40).data(), 40), "from the user file");
  EXPECT_EQ(MsgTestTrim(Lookup(12999999, 60).data(), 60), "Message 12999999 not found in message file(s)");
  EXPECT_EQ(MsgTestTrim(Lookup(13000200, 60).data(), 60), "Message 13000200 not found in message file(s)");
}

TEST(MsgLookup, UserFileMessages) {
  std::string dir = MsgTestDir("user");
  MsgTestWriteDatabase(dir + "/m.db", {{13000091, "x"}});
  MsgTestWriteFile(dir + "/u.txt", kUserFile);
  MsgTestFiles files(dir + "/m.db", dir + "/u.txt");
  // 36 is 11 + 1 + 12 + 1 + 11: outer blanks go and one blank joins the chunks. In 99000002 each
  // backslash pair becomes one character, a backslash before a blank giving a plain blank, for 20
  // in total. Carriage returns are not part of a text, and %I% stays because MsgGetString does not
  // substitute.
  struct {
    int code;
    int size;
    std::string text;
    int result;
  } cases[] = {
      {99000001, 60, "First chunk second chunk third chunk", 36},
      {99000002, 40, "Escapes: a\nb\tc d \\ e", 20},
      {99000003, 11, "exactly ten", 11},  // fills the buffer exactly
      {99000003, 5, "exact", 11},         // cut; the result is the full length
      {99000004, 30, "crlf text", 9},
      {99000005, 30, "after crlf", 10},
      {99000006, 30, "%I% items", 9},
  };
  for (const auto& c : cases) {
    int n = -1;
    EXPECT_EQ(Lookup(c.code, c.size, &n), Padded(c.text, static_cast<size_t>(c.size))) << c.code;
    EXPECT_EQ(n, c.result) << c.code;
  }
  // A numbered line ends a message even when its text is empty.
  EXPECT_EQ(MsgTestTrim(Lookup(123, 30).data(), 30), std::strerror(123));
}

TEST(MsgLookup, UserFileTextsReadOnceUntilClosed) {
  std::string dir = MsgTestDir("once");
  // A code given twice: the first message of it is the one found.
  MsgTestWriteFile(dir + "/u.txt", "99000011 First of two\n99000012 Other\n99000011 Second of two\n");
  {
    MsgTestFiles files("", dir + "/u.txt");
    // Repeated so that answers from the kept texts are compared with those of the first reading,
    // for codes present and absent.
    for (int pass = 0; pass < 3; ++pass) {
      EXPECT_EQ(MsgTestTrim(Lookup(99000011, 40).data(), 40), "First of two") << pass;
      EXPECT_EQ(MsgTestTrim(Lookup(99000012, 40).data(), 40), "Other") << pass;
      EXPECT_EQ(MsgTestTrim(Lookup(99000013, 60).data(), 60), "Message 99000013 not found in message file(s)");
    }
    // The file changes on disk: the texts read stay until the files are closed.
    MsgTestWriteFile(dir + "/u.txt", "99000011 Rewritten\n99000013 New\n");
    EXPECT_EQ(MsgTestTrim(Lookup(99000011, 40).data(), 40), "First of two");
    MsgCloseFiles();
    EXPECT_EQ(MsgTestTrim(Lookup(99000011, 40).data(), 40), "Rewritten");
    EXPECT_EQ(MsgTestTrim(Lookup(99000013, 40).data(), 40), "New");
    EXPECT_EQ(MsgTestTrim(Lookup(99000012, 60).data(), 60), "Message 99000012 not found in message file(s)");
  }
}

TEST(MsgLookup, MissingFilesGiveTheirTextsAndAreRetried) {
  std::string dir = MsgTestDir("missing");
  {
    // No database and no user file anywhere.
    MsgTestFiles files("", dir + "/none");
    // The notice depends on what failed: with neither file open it names the database; with a
    // database open and no user file, as in the first test, it names the user file.
    EXPECT_EQ(MsgTestTrim(Lookup(67001002, 80).data(), 80), "Message 67001002, could not open messages.database");
    // The user file turns up later: the next lookup finds it.
    MsgTestWriteFile(dir + "/none", "67001002 Found later.\n");
    // No MsgCloseFiles in between: a failed open is tried again, unlike a file whose texts were
    // read.
    EXPECT_EQ(MsgTestTrim(Lookup(67001002, 80).data(), 80), "Found later.");
    EXPECT_EQ(MsgTestTrim(Lookup(67001003, 80).data(), 80), "Message 67001003 not found in message file(s)");
  }
  {
    // A named database that is not one.
    MsgTestWriteFile(dir + "/bad.db", "# not a binary database\n");
    // By the layout in MsgTestWriteDatabase the first four bytes are the entry count, so here
    // letters are read as a number far beyond what 24 bytes can hold. The notice must name this
    // file, not the absent user file.
    MsgTestFiles files(dir + "/bad.db", dir + "/none");
    // The whole name, however long the scratch folder's path.
    const std::string text = "Message 13000007, read error on " + dir + "/bad.db";
    // The spare room makes an unexpectedly longer notice show up instead of being cut to match.
    const int size = static_cast<int>(text.size()) + 8;
    EXPECT_EQ(MsgTestTrim(Lookup(13000007, size).data(), size), text);
  }
  {
    // An index pointing past the end of the file.
    std::string data =
        std::string("\x01\x00\x00\x00", 4) + std::string("\x47\x5d\xc6\x00", 4) + std::string("\x00\x10\x00\x00", 4);
    // Twelve bytes: a count, one code and one offset, with no text behind them. The lengths are
    // explicit because a zero byte would otherwise end the literal.
    MsgTestWriteFile(dir + "/short.db", data);
    MsgTestFiles files(dir + "/short.db", "");
    // The whole name, however long the scratch folder's path.
    const std::string text = "Message 13000007, read error on " + dir + "/short.db";
    const int size = static_cast<int>(text.size()) + 8;
    EXPECT_EQ(MsgTestTrim(Lookup(13000007, size).data(), size), text);
  }
}

TEST(MsgLookup, TypeNamesAndClasses) {
  std::string dir = MsgTestDir("types");
  MsgTestWriteFile(dir + "/u.txt",
                   "10002 Info\n10003 Warn\n10004 Err\n10005 Alert\n10006 Ask\n10007 Ask2\n10008 Other\n");
  MsgTestFiles files("", dir + "/u.txt");
  // Types 2 and 7 share a text, and 0 and 8 get the last one. Upper bits are ignored for
  // questions, 517 being 0x200 + 5 and 773 being 0x300 + 5, but 513, which is 0x200 + 1, gives
  // Other and not Info.
  struct {
    int type;
    const char* name;
  } cases[] = {{1, "Info"},  {2, "Warn"},  {7, "Warn"}, {4, "Err"},   {3, "Alert"},   {5, "Ask"},
               {517, "Ask"}, {773, "Ask"}, {6, "Ask2"}, {0, "Other"}, {513, "Other"}, {8, "Other"}};
  for (const auto& c : cases) {
    char buf[40];
    MsgTypeName(c.type, sizeof buf, buf);
    EXPECT_STREQ(buf, c.name) << c.type;
  }
  MsgTestWriteFile(dir + "/empty.txt", "");
  // Lives alongside files and is destroyed first, as locals go in reverse order: it restores the
  // environment files had set, and files then restores the one from before the test.
  MsgTestFiles none("", dir + "/empty.txt");
  char buf[40];
  EXPECT_EQ(MsgTypeName(3, sizeof buf, buf), 0);
  EXPECT_STREQ(buf, "Unknown Type");
  EXPECT_EQ(MsgClassOf(13000091), 13000000);
  // A class is the code rounded down to a whole million, so a code below 1000000 has class 0.
  EXPECT_EQ(MsgClassOf(999999), 0);
  int code = 38000450, size = 4;
  char f[4];
  EXPECT_EQ(MsgGetStringF(&code, f, &size), 0);
  // The four characters are the start of the not-found notice. No NUL fits, so the length is
  // given.
  EXPECT_EQ(std::string(f, 4), "Mess");
}

TEST(MsgLookup, DumpAllListsTheDatabaseFromTheLast) {
  std::string dir = MsgTestDir("dump");
  MsgTestWriteDatabase(dir + "/m.db", {{13000004, "Duplicate."}, {13000091, "Not found."}});
  auto r = RunIsolated({{"KV8_MESSAGES_DATABASE_NAME", dir + "/m.db"}}, [] {
    MsgCloseFiles();
    MsgDumpAll();
  });
  EXPECT_EQ(r.out, "\n13000091      Not found.\n13000004      Duplicate.\n");
}

// The project's own message file: every text parses, and the texts the
// system formats with arguments take them.
TEST(MsgLookup, ProjectMessageFile) {
  std::string path = std::string(KRV_SOURCE_DIR) + "/utilities/message/user_messages.database";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  // With the database variable unset, the texts come from the file being checked.
  MsgTestFiles files("", path);
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;
    int code = std::atoi(line.c_str());
    if (code <= 10000 || code == MSG_CODE_RECORDED_ERROR) continue;
    ++count;
    char text[600];
    int n = MsgGetString(code, sizeof text, text);
    EXPECT_GT(n, 0) << code;
    int ints[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    float reals[8] = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f};
    char strings[8 * 8];
    std::memset(strings, 'S', sizeof strings);
    char out[800];
    int len = MsgFmtStringFC(code, ints, reals, strings, 8, sizeof out, out);
    std::string formatted(out, static_cast<size_t>(std::min<int>(len, sizeof out)));
    EXPECT_EQ(formatted.find("????"), std::string::npos) << code << ": " << formatted;
    EXPECT_EQ(formatted.find("NO_DATA"), std::string::npos) << code;
  }
  // Guards against a loop that skipped the lines and so checked nothing.
  EXPECT_GT(count, 400);
  // Texts the database session formats with arguments.
  const char* args[6] = {"/d/model.db", "2007", "Korvin-Pre", "Korvin 2008r2", "A", "B"};
  char line1[200];
  MsgToStringC(13100028, 1, 13000000, nullptr, nullptr, 6, args, 199, line1);
  // rfind from position 0 can match at the start alone, which makes this a prefix test. Type 1
  // adds no title that would come first.
  EXPECT_EQ(std::string(line1).rfind("Database /d/model.db was written by version 2007 of Korvin-Pre", 0), 0u) << line1;
  float reals[2] = {12.5f, 40.f};
  char out[200];
  int len = MsgFmtStringFC(36000016, nullptr, reals, nullptr, 0, sizeof out, out);
  EXPECT_EQ(std::string(out, static_cast<size_t>(len)),
            "Database compacted: 12.5 MB recovered, the file now holds 40.0 MB.");
}

TEST(MsgLookup, ProjectFileFoundWithoutSettings) {
  // Neither variable set: the installed search finds nothing, and the file of
  // the source tree answers.
  auto r = RunIsolated({}, [] {
    unsetenv("KV8_MESSAGES_DATABASE_NAME");
    unsetenv("KV8_USER_MESSAGES");
    // Files opened under the earlier settings would otherwise go on answering.
    MsgCloseFiles();
    char buf[40];
    int n = MsgGetString(13000020, sizeof buf, buf);
    std::printf("%d|%s\n", n, MsgTestTrim(buf, sizeof buf).c_str());
  });
  EXPECT_EQ(r.out, "15|Node not found.\n");
}
