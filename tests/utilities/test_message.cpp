/*
 * Tests how warnings, plain messages, forms and message lookups reach the user. Output passes
 * through replaceable hooks: the recorders here collect lines in gLines and form calls in gForms,
 * while the standard output and error fallbacks are checked in child processes. Hooks are
 * process-wide, so a test that installs one in the test process itself also puts it back or
 * removes it, and the shared vectors are cleared before use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "isolate.h"
#include "utilities/message/message.h"

namespace {

std::vector<std::string> gLines;
void Record(const char* t) { gLines.push_back(t); }

struct FormCall {
  int code, style, count, def;
  std::string title, text;
  std::vector<int> labels;
  bool nullLabels;
};
std::vector<FormCall> gForms;
int gFormAnswer = 0;
int RecordForm(int code, int style, const char* title, const char* text, int n, const int* labels, int def) {
  // A null label array is noted separately because the copied vector is empty both for null and
  // for a count of 0.
  FormCall c{code, style, n, def, title, text, {}, labels == nullptr};
  for (int i = 0; labels && i < n; ++i) c.labels.push_back(labels[i]);
  gForms.push_back(c);
  return gFormAnswer;
}

}  // namespace

TEST(WarnUser, TextFallbackLines) {
  // Status 0 prints no status part, a negative one prints only its number, and a positive one adds
  // a colon and looks up a text. A message that ends in a point gets no second one. The null
  // expectation marks the case whose text depends on the system.
  struct {
    int status;
    const char* message;
    const char* origin;
    const char* expected;
  } cases[] = {
      {0, "Something failed", "DbThing", "Warning :\nSomething failed.  Occured in DbThing.\n"},
      {-1, nullptr, nullptr, "Warning :\nStatus = -1.\n"},
      {0, "Ends with a point.", nullptr, "Warning :\nEnds with a point.\n"},
      {-7, "bad", "", "Warning :\nStatus = -7.  bad.\n"},
      {13000007, "Db abort", "DbX", "Warning :\nStatus = 13000007 :  Db abort.  Occured in DbX.\n"},
      {2, "open", "f", nullptr},
  };
  for (auto& c : cases) {
    // No message file anywhere: a positive status shows no text of its own.
    auto r = RunIsolated({{"KV8_USER_MESSAGES", "/nonexistent/user_messages.database"}}, [&] {
      // Closes any message file opened earlier in the process, so that the path set for this run
      // is the one tried.
      MsgCloseFiles();
      WarnUser(c.status, c.message, c.origin);
    });
    if (c.expected) {
      EXPECT_EQ(r.out, c.expected);
    } else {
      std::string sys = std::strerror(2);
      EXPECT_EQ(r.out, "Warning :\nStatus = 2 :  " + sys + "  open.  Occured in f.\n");
    }
    EXPECT_EQ(r.err, "");
  }
}

TEST(WarnUser, GoesThroughMessageHook) {
  gLines.clear();
  UiTextHook prev = UiSetMessageHook(Record);
  WarnUser(0, "hooked", "here");
  // The setter returns the hook it replaces, so this line restores the old one and checks that
  // Record was installed.
  EXPECT_EQ(UiSetMessageHook(prev), Record);
  EXPECT_EQ(gLines, (std::vector<std::string>{"Warning :", "hooked.  Occured in here."}));
}

TEST(WarnUser, FormAnswerOtherThanTwoReportsFallback) {
  auto r = RunIsolated({}, [] {
    // The form is shown, but the answer 0 counts as a failed display, so the same text is printed
    // as well.
    gFormAnswer = 0;
    UiSetFormHook(RecordForm);
    WarnUser(-3, "msg", "org");
    std::printf("form=%s|%s|%d\n", gForms.at(0).title.c_str(), gForms.at(0).text.c_str(), gForms.at(0).style);
  });
  EXPECT_EQ(r.out,
            "Error in WarnUser().  Could not display in a form this info :\n"
            "   Status = -3.  msg.  Occured in org.\n"
            "form=Warning :|Status = -3.  msg.  Occured in org.|3\n");
}

TEST(UtlWriteMessage, HooksAndBackslashes) {
  gLines.clear();
  UiSetOutputHook(Record);
  // A pair of backslashes becomes one and a single one stays, so the output is a\b\c.
  UtlWriteMessage("a\\\\b\\c");  // a\\b\c
  UiSetMessageHook(Record);
  // Null is written as an empty line.
  UtlWriteMessage(nullptr);
  UiSetMessageHook(nullptr);
  UiWriteOutput("out");
  UiSetOutputHook(nullptr);
  EXPECT_EQ(gLines, (std::vector<std::string>{"a\\b\\c", "", "out"}));

  auto r = RunIsolated({}, [] {
    UtlWriteMessage("plain \\\\\\\\ x");
    UiWriteErrorOutput("err");
    WarnUserShow(0, 1, "No title", "text only");
  });
  EXPECT_EQ(r.out, "plain \\\\ x\ntext only\n");
  EXPECT_EQ(r.err, "err\n");
}

TEST(UiMessageForm, ButtonsByType) {
  EXPECT_EQ(UiMessageForm(1, 5, "t", "x"), -1);  // no hook
  UiSetFormHook(RecordForm);
  struct {
    int type, answerIndex, result, style, def;
    std::vector<int> labels;
  } cases[] = {
      {5 | 0x100 | 0x200, 2, 3, 4, 0, {3, 4, 5, 2}},
      {6 | 0x800 | 0x400, 2, 5, 4, 1, {3, 4, 6, 2}},
      {5, 9, -2, 4, -1, {3, 4, 2}},
      {4, 1, 4, 3, 0, {1, 2}},
      {3, 0, 1, 3, 0, {1, 2}},
      {1, 0, 2, 1, -1, {}},
      {7, 0, 2, 2, -1, {}},
  };
  for (auto& c : cases) {
    gForms.clear();
    gFormAnswer = c.answerIndex;
    // The hook answers with a button position, and the result is that button's code, not its
    // label: position 2 is labelled 5 in the first case but yields 3. Position 9 of three buttons
    // gives -2.
    EXPECT_EQ(UiMessageForm(42, c.type, "T", "X"), c.result) << c.type;
    ASSERT_EQ(gForms.size(), 1u);
    EXPECT_EQ(gForms[0].code, 42);
    EXPECT_EQ(gForms[0].style, c.style) << c.type;
    EXPECT_EQ(gForms[0].def, c.def) << c.type;
    EXPECT_EQ(gForms[0].labels, c.labels) << c.type;
    EXPECT_EQ(gForms[0].nullLabels, c.labels.empty());
  }
  gForms.clear();
  // Type 8 is refused before the hook is called.
  EXPECT_EQ(UiMessageForm(1, 8, "T", "X"), -3);
  EXPECT_TRUE(gForms.empty());
  UiSetFormHook(nullptr);
}

TEST(MsgGetString, SystemErrorsAndMissingDatabase) {
  char buf[200];
  int n = MsgGetString(5, sizeof buf, buf);
  std::string sys = std::strerror(5);
  EXPECT_EQ(n, static_cast<int>(sys.size()));
  // The buffer is padded with blanks to its full size and has no terminator, so it is compared by
  // length.
  EXPECT_EQ(std::string(buf, sizeof buf), sys + std::string(sizeof buf - sys.size(), ' '));
  unsetenv("KV8_MESSAGES_DATABASE_NAME");
  setenv("KV8_USER_MESSAGES", "/nonexistent/user_messages.database", 1);
  MsgCloseFiles();
  std::string want = "Message 13000091, could not open messages.database";
  EXPECT_EQ(MsgGetString(13000091, sizeof buf, buf), 0);
  EXPECT_EQ(std::string(buf, sizeof buf), want + std::string(sizeof buf - want.size(), ' '));
  char small[10];
  EXPECT_EQ(MsgGetString(13000091, sizeof small, small), 0);
  EXPECT_EQ(std::string(small, 10), want.substr(0, 10));
  EXPECT_EQ(MsgGetString(0, sizeof buf, buf), 0);
  EXPECT_EQ(std::string(buf, 13), "Message 10013");
  char cut[4];
  // Four bytes take three characters of system text and a blank, and the result counts the three.
  EXPECT_EQ(MsgGetString(2, sizeof cut, cut), 3);
  EXPECT_EQ(std::string(cut, 4), sys.empty() ? "" : std::string(std::strerror(2)).substr(0, 3) + " ");
  unsetenv("KV8_USER_MESSAGES");
  MsgCloseFiles();
}

TEST(UtlErrnoText, Bounded) {
  char buf[8];
  // The limit of 5 leaves out the terminator, so the buffer needs at least six bytes.
  UtlErrnoText(2, 5, buf);
  EXPECT_EQ(std::string(buf), std::string(std::strerror(2)).substr(0, 5));
}
