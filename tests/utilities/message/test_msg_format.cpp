/*
 * Checks how a numbered template becomes finished text and where that text goes. The tests that
 * look up texts first build Files, which writes kTemplates to a scratch file and points the
 * message system at it; Fmt then formats one code and verifies the padding behind the result.
 * Later tests follow the text through titles, line splitting, text units, standard output and a
 * form hook. The recorded error, form mode, hooks and pending lines outlive a single call, so
 * tests that change them reset them, and a test that rewrites the file must call MsgCloseFiles
 * before the next lookup.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/utilities/message/msg_fixture.h"
#include "utilities/io/textunit.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"
#include "utilities/message/msg_internal.h"
#include "utilities/sys/app.h"

namespace {

// What is absent matters too: 6000000, 13000000 and 38000000 have class names, but 99000000 has
// none, so titles for the 99000xxx codes say Unknown.
const std::string kTemplates =
    "10002 Information\n10003 Warning\n10004 Error\n10005 Alert\n10006 Question\n"
    "10009 %A% from %A%\n"
    "10010 %A% from %A% (%A%)\n"
    "10015 \\n   File: %s\n"
    "6000000 User message\n"
    "13000000 Database\n"
    "38000000 Geometry\n"
    "99000001 Value %I% and %A8%\n"
    "99000002 %F%|%F%|%F.2%|%E%|%E%|%G%|%G%|%E.0%\n"
    "99000003 a %Q% b %I%\n"
    "99000004 <%A%>\n"
    "99000005 missing %I% %F% %A% end\n"
    "99000006 100%% done %I4%|%F8.3%|%A3%|%I1%\n"
    "99000007 bad %I end %I%\n"
    "99000008 %V% and %V12%!\n"
    "99000009 %G%|%G%|%G%\n"
    "99000010 Cannot open the file.\n"
    "99000011 Made by PRODUCT_NAME of company_name.\n"
    "99000012 trailing %\n"
    "99000020 Short message.\n"
    "99000040 " +
    std::string(450, 't') + " %I%\n";

// Scope object of a test. The member dir is initialized before the constructor body runs, so the
// folder is ready when the file is written; MsgTestFiles comes last because its constructor
// selects the file and closes those opened before.
struct Files {
  std::string dir = MsgTestDir("format");
  MsgTestFiles* files;
  Files() {
    MsgTestWriteFile(dir + "/u.txt", kTemplates);
    // The empty database name makes MsgTestFiles unset that variable, so u.txt supplies the texts.
    files = new MsgTestFiles("", dir + "/u.txt");
  }
  ~Files() { delete files; }
};

// Formats one code and returns the text cut to outSize. The buffer starts as '#', so the check on
// its tail proves that MsgFmtStringFC overwrote the unused part with blanks. n is the length the
// whole text needs and may exceed outSize: with n = 21 and outSize = 9 the tail is empty and nine
// characters come back.
std::string Fmt(int code, const int* ints, const float* reals, const char* strings, int width, int outSize = 300,
                int* needed = nullptr) {
  std::string out(static_cast<size_t>(outSize), '#');
  int n = MsgFmtStringFC(code, ints, reals, strings, width, outSize, out.data());
  if (needed) *needed = n;
  EXPECT_EQ(out.substr(std::min(n, outSize)), std::string(static_cast<size_t>(outSize - std::min(n, outSize)), ' '));
  return out.substr(0, static_cast<size_t>(std::min(n, outSize)));
}

// Script callback for %V%: 7 gives four characters, one of them a backslash, and other values give
// null, so both outcomes can be tested.
const char* ScriptText(int value) { return value == 7 ? "sv\\x" : nullptr; }

}  // namespace

TEST(MsgFormat, Placeholders) {
  Files f;
  int ints[] = {42, -7, 12345, 3};
  float reals[] = {2.5f, 3.f, 2.5f, 1.f, 1.5f, 2.5f, 100000.f, 150000.f};
  char slots[] = "GROUP1  ab\\c    xyzw    ";  // three slots of 8
  struct {
    int code;
    const int* ints;
    const float* reals;
    const char* strings;
    int width;
    std::string expected;
  } cases[] = {
      {99000001, ints, nullptr, slots, 8, "Value 42 and   GROUP1"},
      {99000002, nullptr, reals, nullptr, 0, "2.5|3.|2.50|1.E+00|1.5E+00|2.5|100000|2E+05"},
      {99000003, ints, nullptr, nullptr, 0, "a ????Q% b %I%"},
      {99000004, nullptr, nullptr, slots + 8, 8, "<ab\\\\c>"},
      {99000005, nullptr, nullptr, nullptr, 0, "missing NO_DATA NO_DATA NO_DATA end"},
      {99000006, ints, reals, slots + 16, 8, "100% done   42|   2.500|xyzw|-7"},
      {99000007, ints, nullptr, nullptr, 0, "bad ????I end %I%"},
      {99000009, nullptr, reals + 5, nullptr, 0, "2.5|100000|150000"},
      {99000012, nullptr, nullptr, nullptr, 0, "trailing ????"},
      {99000020, ints, reals, slots, 8, "Short message."},
  };
  for (const auto& c : cases) EXPECT_EQ(Fmt(c.code, c.ints, c.reals, c.strings, c.width), c.expected) << c.code;

  // A slot is read up to its first NUL, within its width.
  char nul[16] = {'a', 'b', '\0', 'z', ' ', ' ', ' ', ' '};
  EXPECT_EQ(Fmt(99000004, nullptr, nullptr, nul, 8), "<ab>");
  // The text is cut to the out size; the result is what it needs.
  int needed = 0;
  EXPECT_EQ(Fmt(99000001, ints, nullptr, slots, 8, 9, &needed), "Value 42 ");
  // "Value 42 and " has 13 characters and %A8% adds 8.
  EXPECT_EQ(needed, 21);
  // A template longer than the first buffer is read whole.
  EXPECT_EQ(Fmt(99000040, ints, nullptr, nullptr, 0, 600), std::string(450, 't') + " 42");
  // A missing text is formatted as the template.
  EXPECT_EQ(Fmt(99000099, nullptr, nullptr, nullptr, 0), "Message 99000099 not found in message file(s)");
}

TEST(MsgFormat, ScriptValues) {
  Files f;
  int ints[] = {7, 8};
  EXPECT_EQ(Fmt(99000008, ints, nullptr, nullptr, 0), " and !");  // no interpreter
  MsgScriptServices services{nullptr, nullptr, ScriptText};
  MsgSetScriptServices(&services);
  // Swapped, the script text lands in %V12%: its doubled backslash makes it 5 characters, so 7
  // blanks fill the width of 12. A null text gets no padding, as %V12% shows in the call before.
  int swapped[] = {8, 7};
  EXPECT_EQ(Fmt(99000008, ints, nullptr, nullptr, 0), "sv\\\\x and !");
  EXPECT_EQ(Fmt(99000008, swapped, nullptr, nullptr, 0), " and " + std::string(7, ' ') + "sv\\\\x!");
  MsgSetScriptServices(nullptr);
}

// The record is appended when its code is the one being formatted: the strerror text on a line of
// its own, then template 10015 with the recorded text. The parts are independent, so the last
// case, with number 0, shows the file line alone.
TEST(MsgFormat, RecordedErrorIsAppended) {
  Files f;
  UtlSetError(99000010, ENOENT, "/tmp/missing.txt");
  EXPECT_EQ(Fmt(99000010, nullptr, nullptr, nullptr, 0),
            std::string("Cannot open the file.\n") + std::strerror(ENOENT) + "\n   File: /tmp/missing.txt");
  // Another code gets nothing; a record without text and number adds nothing.
  EXPECT_EQ(Fmt(99000020, nullptr, nullptr, nullptr, 0), "Short message.");
  UtlSetError(99000010, 0, nullptr);
  EXPECT_EQ(Fmt(99000010, nullptr, nullptr, nullptr, 0), "Cannot open the file.");
  // A failed search for the message database does not replace the record.
  UtlSetError(99000010, 0, "a%dfile");
  // Makes the search run again between recording and formatting. The %d in the recorded text must
  // come out unchanged, as data and not as a format.
  MsgCloseFiles();
  EXPECT_EQ(Fmt(99000010, nullptr, nullptr, nullptr, 0), "Cannot open the file.\n   File: a%dfile");
  UtlSetError(0, 0, nullptr);
}

// A recorded text longer than the record's room keeps its first 256 characters; shorter ones, all.
TEST(MsgFormat, RecordedErrorTextIsCutToItsRoom) {
  // The lengths lie on both sides of the limit, and the letters cycle through a to z so that a
  // shifted copy would not compare equal.
  for (const std::size_t length :
       {std::size_t{0}, std::size_t{1}, std::size_t{255}, std::size_t{256}, std::size_t{257}, std::size_t{499}}) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    UtlSetError(99000010, 0, text.c_str());
    MsgErrorRecord record{};
    MsgGetErrorRecord(&record);
    EXPECT_EQ(std::string(record.text), text.substr(0, 256)) << length;
  }
  UtlSetError(0, 0, nullptr);
}

TEST(MsgFormat, TitlesAndWords) {
  Files f;
  char title[100];
  // The class of a code supplies the name: 13000091 belongs to 13000000, Database. A nonzero appl
  // is named first and the class follows in parentheses, by template 10010.
  struct {
    int code, type, appl;
    const char* expected;
  } cases[] = {
      {13000091, 2, 0, "Warning from Database"},
      {13000091, 4, 38000000, "Error from Geometry (Database)"},
      {99000001, 3, 0, "Alert from Unknown"},
      {5, 1, 0, "Information from Unknown"},
  };
  for (const auto& c : cases) {
    int n = MsgTitle(c.code, c.type, c.appl, sizeof title, title);
    EXPECT_STREQ(title, c.expected) << c.code;
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
  }

  char out[64];
  int needed = 0;
  // Matching ignores case and both occurrences are replaced: 13 characters lose two each time,
  // leaving 9.
  MsgReplaceWord("a WORD b word", "word", "xx", sizeof out, out, &needed);
  EXPECT_STREQ(out, "a xx b xx");
  EXPECT_EQ(needed, 9);
  MsgReplaceWord("a word", "word", "longer text", 8, out, &needed);
  EXPECT_STREQ(out, "a word");  // too small: unchanged
  // 2 characters before the word plus 11 of the replacement; the length is reported although
  // nothing was replaced.
  EXPECT_EQ(needed, 13);
  MsgReplaceWord("nothing", "word", "x", sizeof out, out, &needed);
  EXPECT_STREQ(out, "nothing");
  EXPECT_EQ(needed, 7);
}

TEST(MsgFormat, LinesOfAMessage) {
  Files f;
  std::string words;
  while (words.size() < 150) words += "abcdefghij ";
  // Blanks fall at 10, 21 and so on to 76, then 87, so 76 is the last that fits a line of 80. The
  // cut at 150 ends inside a word, leaving no trailing blank.
  words.resize(150);
  std::string longWord(120, 'w');
  std::string text = "99000030 " + words + "\n99000031 " + longWord + "\n";
  MsgTestWriteFile(f.dir + "/u.txt", kTemplates + text);
  // Texts already read would hide the rewritten file without this.
  MsgCloseFiles();

  char line[81];
  int left = MsgToStringFC(99000030, 1, 0, nullptr, nullptr, nullptr, 0, 80, line);
  line[80] = '\0';
  EXPECT_EQ(std::string(line), words.substr(0, 76));  // breaks at the blank at 76
  // The blank at the break is used up too, so 73 characters remain.
  EXPECT_EQ(left, 150 - 77);
  left = MsgNextLine(80, line);
  EXPECT_EQ(std::string(line), words.substr(77));
  EXPECT_EQ(left, 0);
  left = MsgNextLine(80, line);
  EXPECT_EQ(left, 0);
  // Past the end the line is filled with NULs, not blanks.
  EXPECT_EQ(std::string(line, 80), std::string(80, '\0'));

  left = MsgToStringFC(99000031, 2, 0, nullptr, nullptr, nullptr, 0, 80, line);
  EXPECT_EQ(std::string(line, 80), longWord.substr(0, 80));
  EXPECT_EQ(left, 40);

  // A title line first for other types; the product and company names are put in.
  left = MsgToStringFC(99000011, 4, 0, nullptr, nullptr, nullptr, 0, 80, line);
  EXPECT_STREQ(line, "Error from Unknown");
  MsgNextLine(80, line);
  EXPECT_EQ(std::string(line), std::string("Made by ") + AppGetProductName() + " of " + AppGetCompanyName() + ".");

  char cline[81];
  const char* args[] = {"G1", nullptr, "LONGER"};
  MsgToStringC(99000001, 1, 0, nullptr, nullptr, 3, args, 80, cline);
  EXPECT_STREQ(cline, "Value NO_DATA and       G1");

  MsgFreeBuffer();
  EXPECT_EQ(MsgNextLine(80, line), 0);
  EXPECT_EQ(MsgNextLineC(10, cline), 0);
  EXPECT_STREQ(cline, "");
}

TEST(MsgFormat, UnitsAndRouting) {
  Files f;
  std::string text = "99000032 " + std::string(250, 'x') + "\n";
  MsgTestWriteFile(f.dir + "/u.txt", kTemplates + text);
  MsgCloseFiles();
  int ints[] = {5};
  auto r = RunIsolated({}, [&] {
    MsgCloseFiles();
    std::printf("%d\n", MsgToUnit(99000032, 3, 0, nullptr, nullptr, nullptr, 0, 300, 0));
    std::printf("%d\n", MsgToUnit(99000020, 1, 0, nullptr, nullptr, nullptr, 0, 80, 0));
    std::printf("%d\n", MsgToUser(99000001, 5 | 0x200, ints, nullptr, 0, nullptr));
  });
  // Type 3 gets a title and an asterisk before its lines. A line holds 200 characters with the
  // asterisk although 300 were asked for, so the 250 x split into 199 and 51. 5 | 0x200 is still
  // titled Question.
  EXPECT_EQ(r.out, "*Alert from Unknown\n*" + std::string(199, 'x') + "\n*" + std::string(51, 'x') +
                       "\n2\nShort message.\n2\n*Question from User message (Unknown)\n*Value 5 and NO_DATA\n1\n");

  // To a text unit.
  std::string path = f.dir + "/unit.txt";
  int unit = 0;
  ASSERT_EQ(TextOpen(path.c_str(), "WN", nullptr, nullptr, &unit), 0);
  EXPECT_EQ(MsgToTextC(99000001, 2, 0, ints, nullptr, 1, nullptr, 80, unit), 2);
  const char* args[] = {"abc"};
  EXPECT_EQ(MsgToTextC(99000001, 2, 0, ints, nullptr, 1, args, 80, unit), 2);
  EXPECT_EQ(TextClose(unit, ""), 0);
  EXPECT_EQ(IsolateReadFile(path), "Value 5 and NO_DATA\nValue 5 and      abc\n");
  EXPECT_EQ(UtlWriteUnitLine(unit, "closed"), TEXT_NOT_OPEN);
  EXPECT_EQ(UtlWriteUnitLine(31, "x"), TEXT_NOT_OPEN);
  EXPECT_EQ(UtlWriteUnitLine(-1, "x"), TEXT_NOT_OPEN);
}

namespace {
std::vector<std::string> gFormTitles, gFormTexts;
int gFormIndex = 0;
// Form hook that keeps title and text and answers with the button index in gFormIndex. Callers
// receive that index plus one.
int RecordForm(int, int, const char* title, const char* text, int, const int*, int) {
  gFormTitles.push_back(title);
  gFormTexts.push_back(text);
  return gFormIndex;
}
}  // namespace

TEST(MsgFormat, FormRouting) {
  Files f;
  UiSetFormHook(RecordForm);
  gFormIndex = 1;
  const char* args[] = {"abc"};
  int ints[] = {9};
  EXPECT_EQ(MsgToFormC(99000001, 5, 13000000, ints, nullptr, 1, args), 2);  // second button
  EXPECT_EQ(gFormTitles.back(), "Question from Database (Unknown)");
  EXPECT_EQ(gFormTexts.back(), "Value 9 and      abc");
  const char* nullArgs[] = {nullptr};
  // A null entry is refused here, whereas MsgToStringC formatted a list containing one.
  EXPECT_EQ(MsgToFormC(99000001, 5, 0, ints, nullptr, 1, nullArgs), MSG_NULL_STRING);
  // Form mode sends MsgToUser to the form.
  MsgSetFormMode(1);
  gFormIndex = 0;
  EXPECT_EQ(MsgToUserFC(99000011, 4, nullptr, nullptr, nullptr, 0), 1);
  // MsgToUserFC takes no application code; the title names class 6000000.
  EXPECT_EQ(gFormTitles.back(), "Error from User message (Unknown)");
  EXPECT_EQ(gFormTexts.back(), std::string("Made by ") + AppGetProductName() + " of " + AppGetCompanyName() + ".");
  MsgSetFormMode(0);
  UiSetFormHook(nullptr);
  EXPECT_EQ(MsgGetFormMode(), 0);
  EXPECT_EQ(MsgQueueInfo(6, 137, 1, 0, 0), 0);
}

TEST(MsgFormat, ShutdownReleasesTheLineBuffer) {
  Files f;
  auto r = RunIsolated({}, [&] {
    char line[40];
    // A width of 5 leaves part of the 14 characters pending, so the 0 printed after UtlShutdown
    // means the rest was dropped, not that the message had ended.
    MsgToStringFC(99000020, 1, 0, nullptr, nullptr, nullptr, 0, 5, line);
    UtlShutdown();
    std::printf("%d\n", MsgNextLine(5, line));
  });
  EXPECT_EQ(r.out, "0\n");
}
