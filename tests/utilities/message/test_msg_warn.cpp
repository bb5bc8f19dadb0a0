/*
 * Checks the output side of the message system: information lines, warnings, interface hooks and
 * line input. Hook tests install recorder functions that append what they receive to gOut in order
 * of arrival; others run a lambda under RunIsolated and compare what it wrote. Hooks, script
 * services and the form function stay set until replaced, so the tests put them back to null or
 * empty, and gOut is cleared before a new recording.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/utilities/message/msg_fixture.h"
#include "utilities/message/message.h"

namespace {

// The hooks are plain functions without a context pointer, so the recorders share this global; the
// prefix or title tells which one received a text.
std::vector<std::string> gOut;
void RecordOut(const char* t) { gOut.push_back(std::string("out:") + t); }
void RecordA(const char* t) { gOut.push_back(std::string("A:") + t); }
void RecordB(const char* t) { gOut.push_back(std::string("B:") + t); }
void RecordTitled(const char* title, const char* t) { gOut.push_back(std::string(title) + "|" + t); }
int Answer7(int, const char*) { return 7; }
int PollOne() { return 1; }

int ScriptReady() { return 1; }
std::string gScriptCall;
// Keeps the call as text, hands 11 back through result and returns 0; WarnUserShow is expected to
// pass the 11 on.
int ScriptForm(const char* fn, int type, const char* title, const char* text, int* result) {
  gScriptCall = std::string(fn) + "(" + std::to_string(type) + "," + title + "," + text + ")";
  *result = 11;
  return 0;
}

}  // namespace

TEST(WarnInfo, InfoLines) {
  auto r = RunIsolated({}, [] {
    WriteInfoLine("plain");
    WriteInfoLine("with $# mark");
    WriteInfoLine("");
    const char* lines[] = {"ab", "abcd"};
    std::printf("%d\n", WriteInfoLineArrayWithBorder(2, lines));
  });
  // Information lines go out on two channels, and without hooks both end on standard output, hence
  // the doubled lines. The empty line writes nothing, and a text containing $# gets $# in front.
  // The border is the longest line plus two blanks wide: 6 dashes for abcd, with ab padded to 4.
  EXPECT_EQ(r.out,
            "plain\nplain\n$# with $# mark\n$# with $# mark\n"
            ",------,\n,------,\n| ab   |\n| ab   |\n| abcd |\n| abcd |\n'------'\n'------'\n0\n");
}

TEST(WarnInfo, InfoLinesGoToEchoHooks) {
  gOut.clear();
  UiSetEchoHookA(RecordA);
  UiSetEchoHookB(RecordB);
  // The last blank within 20 columns is at 16, short of 2 + 19 = 21, so delta is split and the
  // rest follows after two blanks.
  WriteInfoLineWrap(20, 2, "alpha beta gamma delta epsilon zeta");
  WriteInfoLineWrap(10, 0, "abcdefghijklmnopqrstuvw");
  UiSetEchoHookA(nullptr);
  UiSetEchoHookB(nullptr);
  std::vector<std::string> lines;
  // Entries come in pairs, hook B before hook A with the same text, so one of the two is kept as
  // the line.
  for (size_t i = 0; i < gOut.size(); i += 2) {
    EXPECT_EQ(gOut[i].substr(0, 2), "B:");
    EXPECT_EQ(gOut[i + 1], "A:" + gOut[i].substr(2));
    lines.push_back(gOut[i].substr(2));
  }
  // The last blank before column 20 lies before offset + 19: cut hard.
  EXPECT_EQ(lines,
            (std::vector<std::string>{"alpha beta gamma del", "  ta epsilon zeta", "abcdefghij", "klmnopqrst", "uvw"}));
  gOut.clear();
  UiSetEchoHookB(RecordB);
  UiSetEchoHookA(RecordA);
  std::string text(40, 'x');
  text[25] = ' ';
  WriteInfoLineWrap(30, 2, text.c_str());  // blank at 25 >= offset + 19: break after it
  UiSetEchoHookA(nullptr);
  UiSetEchoHookB(nullptr);
  ASSERT_EQ(gOut.size(), 4u);
  // The blank at the break stays on the first line, making it 26 characters.
  EXPECT_EQ(gOut[0], "B:" + text.substr(0, 26));
  EXPECT_EQ(gOut[2], "B:  " + text.substr(26));
}

TEST(WarnInfo, InfoWriterInputErrors) {
  auto r = RunIsolated({}, [] {
    // An offset of 12 in a line of 10 leaves no room for continuation text.
    WriteInfoLineWrap(10, 12, "abc");
    std::printf("%d\n", WriteInfoLineArrayWithBorder(-1, nullptr));
    const char* empty[] = {""};
    std::printf("%d\n", WriteInfoLineArrayWithBorder(1, empty));
    // The frame needs 5 more characters: 997 + 5 = 1002 exceeds 1001, while 996 would just fit.
    std::string wide(997, 'w');
    const char* lines[] = {wide.c_str()};
    std::printf("%d\n", WriteInfoLineArrayWithBorder(1, lines));
  });
  EXPECT_EQ(r.out,
            "Warning :\n"
            "Conflict between input values :  line_char_max, next_line_char_offset.  Occured in "
            "WriteInfoLineWrap.\n"
            "Error occured in function WriteInfoLineWrap(), when string 'abc' was passed.\n"
            "Error occured in function WriteInfoLineWrap(), when string 'abc' was passed.\n"
            "Warning :\n( line_qtt < 0 ).  Occured in WriteInfoLineArrayWithBorder.\n-1\n"
            "Warning :\n( line_length_max < 1 ).  Occured in WriteInfoLineArrayWithBorder.\n-1\n"
            "Warning :\n( WRITE_LINE_LENGTH < line_length_max+5 ).  (1001 < 1002).  Occured in "
            "WriteInfoLineArrayWithBorder.\n-1\n");
  auto longLine = RunIsolated({}, [] { WriteInfoLine(std::string(998, 'y').c_str()); });
  // A plain line may have 1001 - 4 = 997 characters. One more brings the warning, but the line is
  // still written on both channels, as the next count shows.
  EXPECT_EQ(CountOf(longLine.out, "( WRITE_LINE_LENGTH-4 < line_length ).  (997 < 998)."), 1);
  EXPECT_EQ(CountOf(longLine.out, std::string(998, 'y')), 2);
}

TEST(WarnInfo, ChannelsAndFallbacks) {
  gOut.clear();
  EXPECT_EQ(UiSetOutputHook(RecordOut), nullptr);
  // With just the output hook set, these five channels fall back to it and the title T is dropped.
  // A channel with its own hook bypasses it, as info2 and ui2 show.
  UtlWriteInfo("info");
  UiWriteTextA("ta");
  UiWriteTextB("tb");
  UiWriteEchoA("ea");
  UiWriteUiText("T", "ui");
  EXPECT_EQ(UiSetInfoHook(RecordA), nullptr);
  UtlWriteInfo("info2");
  EXPECT_EQ(UiSetInfoHook(nullptr), RecordA);
  UiSetUiTextHook(RecordTitled);
  UiWriteUiText("T", "ui2");
  UiSetUiTextHook(nullptr);
  EXPECT_EQ(UiSetOutputHook(nullptr), RecordOut);
  EXPECT_EQ(gOut, (std::vector<std::string>{"out:info", "out:ta", "out:tb", "out:ea", "out:ui", "A:info2", "T|ui2"}));

  EXPECT_EQ(UiQuery(1, "q"), -1);
  UiSetQueryHook(Answer7);
  EXPECT_EQ(UiQuery(1, "q"), 7);
  UiSetQueryHook(nullptr);
  EXPECT_EQ(UiPoll(), 0);
  gOut.clear();
  UiSetErrorHooks(RecordTitled, RecordTitled, PollOne);
  UiError("E", "first");
  UiErrorMore("E", "more");
  EXPECT_EQ(UiPoll(), 1);
  UiSetErrorHooks(nullptr, nullptr, nullptr);
  EXPECT_EQ(gOut, (std::vector<std::string>{"E|first", "E|more"}));
  UiHookForward(3, nullptr, nullptr);  // no hook: nothing

  auto r = RunIsolated({}, [] {
    UiError("title", "error text");
    UiErrorMore("title", "more text");
    UtlWriteInfo("info");
    UiWriteUiText("title", "ui text");
  });
  // Without hooks, errors go to standard error and the rest to standard output, both without
  // titles.
  EXPECT_EQ(r.out, "info\nui text\n");
  EXPECT_EQ(r.err, "error text\nmore text\n");
}

TEST(WarnInfo, GetLineFromStandardInput) {
  std::string dir = MsgTestDir("getline");
  MsgTestWriteFile(dir + "/in.txt", "first line\r\nsecond\nabcdefghij\n");
  auto r = RunIsolated({}, [&] {
    if (!std::freopen((dir + "/in.txt").c_str(), "r", stdin)) return;
    char buf[64];
    while (UiGetLine(6, buf) == 0) std::printf("[%s]", buf);
    std::printf("end\n");
  });
  // The size 6 includes the NUL, so a call returns at most 5 characters and the next one goes on
  // from there. After [ line] just the line end is left, which gives []; [d] takes its line end
  // along, so no empty text follows.
  EXPECT_EQ(r.out, "[first][ line][][secon][d][abcde][fghij][]end\n");
}

TEST(WarnInfo, WarnUserWithMessageTexts) {
  std::string dir = MsgTestDir("warn");
  MsgTestWriteFile(dir + "/u.txt", "13000007 Database abort.\n");
  auto r = RunIsolated({{"KV8_USER_MESSAGES", dir + "/u.txt"}}, [] {
    MsgCloseFiles();
    WarnUser(13000007, "during select", "DbGetNode");
    WarnUserKVS(0, "script failed", "   my_func");
    WarnUserKVS(-2, nullptr, nullptr);
  });
  // Status 0 and null strings are left out, and -2 appears as a bare number without a text.
  // WarnUserKVS strips the blanks before my_func and adds (KVS).
  EXPECT_EQ(r.out,
            "Warning :\nStatus = 13000007 :  Database abort.  during select.  Occured in DbGetNode.\n"
            "Warning :\nscript failed.  Occured in my_func (KVS).\n"
            "Warning :\nStatus = -2.\n");
}

TEST(WarnInfo, FormFunctionAndTiming) {
  char name[80];
  MsgSetFormFunction("show_form");
  MsgGetFormFunction(name, sizeof name);
  EXPECT_STREQ(name, "show_form");
  MsgScriptServices services{ScriptReady, ScriptForm, nullptr};
  MsgSetScriptServices(&services);
  EXPECT_EQ(WarnUserShow(5, 3, "Title", "Text"), 11);
  EXPECT_EQ(gScriptCall, "show_form(3,Title,Text)");
  // The script services are still registered, so it is the missing function name that makes
  // WarnUserShow write title and text and return 2.
  MsgSetFormFunction(nullptr);
  auto r = RunIsolated({}, [] { std::printf("%d\n", WarnUserShow(5, 3, "Title", "Text")); });
  EXPECT_EQ(r.out, "Title\nText\n2\n");
  MsgSetScriptServices(nullptr);
  MsgSetFormFunction(std::string(100, 'f').c_str());
  MsgGetFormFunction(name, sizeof name);
  // The buffer has room for 80, so the limit of 64 belongs to the stored name and not to the
  // caller.
  EXPECT_EQ(std::strlen(name), 64u);
  MsgSetFormFunction("");

  auto t = RunIsolated({}, [] {
    UiTimingOn();
    UtlWriteInfo("step");
    UiTimingOff();
    UtlWriteInfo("done");
  });
  // The elapsed time varies, so the start of the line and the part after the number are compared
  // separately. The timing line precedes step; done, written after UiTimingOff, has none.
  EXPECT_EQ(t.out.rfind(" ===> ", 0), 0u) << t.out;
  EXPECT_NE(t.out.find(" seconds of real time elapsed.\nstep\ndone\n"), std::string::npos) << t.out;
}

TEST(WarnInfo, ByReferenceForms) {
  auto r = RunIsolated({{"KV8_USER_MESSAGES", "/nonexistent"}}, [] {
    MsgCloseFiles();
    int status = 0;
    // Status comes by address, and the string lengths follow the other arguments: 17 and 8 count
    // the trailing blanks, which are trimmed from the output.
    WARN_USER(&status, "padded message   ", "origin  ", 17, 8);
    WRITE_INFO_LINE("info   ", 7);
    int code = 13000091;
    std::printf("%d\n", MSG_CLASS_OF(&code));
  });
  EXPECT_EQ(r.out, "Warning :\npadded message.  Occured in origin.\ninfo\ninfo\n13000000\n");
}
