// The command language through the public entry: statements and their
// output, the diagnostics of the compiler and the executor, and the
// interpreter staying usable after them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sm/interface/smblt.h"
#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymb.h"
#include "sm/symfunc/smsymtab.h"
#include "utilities/message/message.h"

namespace {

// The message hook is a plain function with no context argument, so the lines reach the running
// case through this pointer. It is null outside a run, and smLangCapture then drops the text.
std::vector<std::string>* smLangLines = nullptr;

void smLangCapture(const char* text) {
  if (smLangLines) smLangLines->push_back(text ? text : "");
}

// Runs the text as one script and returns what it wrote, one element per hook call. The hook and
// the pointer to the local vector are both put back before returning, so no later message reaches
// a dead vector. Only the message hook is replaced; tests of errors look at the message codes and
// counts instead.
std::vector<std::string> smLangRun(const char* text) {
  SmInit();
  std::vector<std::string> lines;
  smLangLines = &lines;
  UiTextHook old = UiSetMessageHook(smLangCapture);
  SmExecString(text, nullptr);
  UiSetMessageHook(old);
  smLangLines = nullptr;
  return lines;
}

// Functions and globals of one case do not leak into the next.
void smLangClean() {
  // A null name clears all functions, where a name, as in SmFuncClear("twice") below, clears that
  // one.
  SmFuncClear(nullptr);
  const char* const globals[] = {"a", "b", "c", "g", "i", "j", "k", "n", "s", "t", "x", "v", "w", "z", "total"};
  for (const char* g : globals) SmSymbDeleteGlobal(g);
}

// A script and the exact lines it must write, in order; one line too many fails as well.
struct SmOutputCase {
  const char* text;
  std::vector<std::string> lines;
};

TEST(SmLang, StatementsWriteTheirOutput) {
  // Some values worth tracing: -2 ** 2 gives 4 because the minus binds before the power, and 7 / 2
  // gives 3 because two integers divide as integers. In f(n, x) n starts at 4, so a becomes 8 and
  // b 8.5, which is both the value written and the caller's new x.
  const SmOutputCase cases[] = {
      // A string longer than its declared length is cut at the length.
      {"STRING s[3]\ns = \"abcdef\"\nwrite(s)", {"abc"}},
      {"STRING s[VIRTUAL]\ns = \"abcdef\"\ns = s // s\nwrite(s)", {"abcdefabcdef"}},
      // BREAK inside a SWITCH leaves only the SWITCH; a labelled BREAK the loop.
      {"INTEGER i = 0\nWHILE (i < 5) outer\ni += 1\nSWITCH (i)\nCASE (2)\nBREAK\nCASE (4)\nBREAK outer\nEND SWITCH\n"
       "write(i)\nEND WHILE\nwrite_line(\"end\", i)",
       {"1", "2", "3", "end 4"}},
      {"INTEGER i\nFOR (i = 10 TO 1 BY -4)\nwrite(i)\nEND FOR", {"10", "6", "2"}},
      {"INTEGER i, j, n = 0\nFOR (i = 1 TO 3)\nFOR (j = i TO 3)\nn += 1\nEND FOR\nEND FOR\nwrite(n)", {"6"}},
      {"INTEGER k = 5\nREPEAT\nk -= 2\nUNTIL (k < 0)\nwrite(k)", {"-1"}},
      {"REAL x\nLIST (x = 1, 2.5, -1)\nwrite(x)\nEND LIST", {"1.", "2.5", "-1."}},
      {"IF (1 > 2) THEN write(\"no\")\nIF (2 > 1) THEN write(\"yes\")", {"yes"}},
      {"INTEGER n = 3\nIF (n == 1) THEN\nwrite(1)\nELSE IF (n == 3) THEN\nwrite(3)\nELSE\nwrite(0)\nEND IF", {"3"}},
      {"LOGICAL t(3) = TRUE, FALSE, TRUE\nwrite(t)", {"TRUE FALSE TRUE"}},
      {"write(5, \"abc\")\nwrite_line(5, \"abc\")", {"5", "abc", "5 abc"}},
      {"write(-2 ** 2, 7 / 2, 1 / 2.0, 100.0)", {"4", "3", "0.5", "100."}},
      {"REAL x(0:1, 2) = 1, 2, 3, 4\ndump x", {"REAL x(0:1,2) = [[1., 2.][3., 4.]]"}},
      {"STRING t[8] = \"say \"\"hi\"\"\"\ndump t\nwrite(t)", {"STRING t[8] = \"say \"\"hi\"\"\"", "say hi"}},
      // Arguments are passed by reference; a function without RETURN gives
      // the value of its last expression statement.
      {"FUNCTION f(a, b)\nINTEGER a\nREAL b\na = a * 2\nb = a + 0.5\nEND FUNCTION\nINTEGER n = 4\nREAL x\n"
       "write(f(n, x))\nwrite_line(n, x)",
       {"8.5", "8 8.5"}},
      {"FUNCTION h(v)\nINTEGER v(3)\nRETURN v(1) + v(3)\nEND FUNCTION\nINTEGER w(3) = 1, 2, 3\nwrite(h(w))", {"4"}},
      {"FUNCTION cnt()\nSTATIC INTEGER c = 10\nc += 1\nRETURN c\nEND FUNCTION\ncnt()\ncnt()\nwrite(cnt())", {"13"}},
      {"FUNCTION fib(n)\nINTEGER n\nIF (n < 2) THEN RETURN n\nRETURN fib(n - 1) + fib(n - 2)\nEND FUNCTION\n"
       "write(fib(15))",
       {"610"}},
      {"INTEGER m(2, 3) = 1, 2, 3, 4, 5, 6\nwrite(m(2, 2:3), m(1:2, :))", {"5 6", "1 2 3 4 5 6"}},
      // Array constants: the kinds mix into reals; rows of strings widen.
      {"REAL v(2)\nv = [1, 2.5]\nwrite(v)", {"1. 2.5"}},
      {"INTEGER m(2, 3)\nm = [[1, 2, 3], [4, 5, 6]]\nwrite(m(2, 1))", {"4"}},
      {"FUNCTION pick(k)\nINTEGER k\nSTRING s[3](3)\ns = [\"a\", \"bcd\", \"ef\"]\nRETURN s(k)\nEND FUNCTION\n"
       "write(pick(2), pick(3))",
       {"bcd", "ef"}},
  };
  for (const SmOutputCase& c : cases) {
    // Cases reuse names such as i, n and f with other types or bodies, so each starts by clearing
    // those of the case before.
    smLangClean();
    EXPECT_EQ(smLangRun(c.text), c.lines) << c.text;
  }
}

// A faulty script and the code of the first message it must raise.
struct SmErrorCase {
  const char* text;
  int code;
};

// Each script must raise its code first and add to the error count, and a plain write must work
// straight after it. The run-time cases compile and fail while running; the compile cases are
// refused before that.
TEST(SmLang, ErrorsGiveTheirCodesAndTheInterpreterStaysUsable) {
  const SmErrorCase cases[] = {
      // Run-time errors.
      {"FUNCTION deep(n)\nINTEGER n\nRETURN deep(n + 1)\nEND FUNCTION\ndeep(1)", 7000026},
      {"INTEGER z = 0\nz = 5 / z", 7000033},
      {"REAL z = 0.\nz = 5 / z", 7000033},
      {"INTEGER a(3)\na(4) = 1", 7000004},
      {"INTEGER a(2:4, 3)\nwrite(a(5, 1))", 7000004},
      {"INTEGER a(3)\nwrite(a(1, 1))", 7000105},
      {"INTEGER m(3, 4)\nwrite(m(1:2, 1))", 7000004},
      {"FUNCTION one(a)\nINTEGER a\nEND FUNCTION\none(1, 2)", 7000003},
      {"FUNCTION two(a, b)\nINTEGER a, b\nEND FUNCTION\ntwo(1)", 7000002},
      {"FUNCTION three(a)\nINTEGER a\nEND FUNCTION\nthree(1.5)", 7000001},
      {"FUNCTION four(a)\nINTEGER a\nEND FUNCTION\nINTEGER w(2)\nfour(w)", 7000001},
      {"FUNCTION ro(a)\nREADONLY INTEGER a\na = 2\nEND FUNCTION\nro(1)", 7000047},
      {"nosuch(1)", 7000040},
      {"LOGICAL t\nREAL x\nt = TRUE\nx = t", 7000006},
      {"INTEGER i\nSTRING s[4]\ni = s", 7000006},
      // Compile errors.
      {"FUNCTION u()\nq = 1\nEND FUNCTION", 7000120},
      {"FUNCTION untyped(a)\nEND FUNCTION", 7000119},
      {"INTEGER i\nWHILE (i < 1)\nEND FOR", 7000010},
      {"BREAK", 7000134},
      {"STRING s", 7000102},
      {"STRING s[0]", 7000014},
      {"INTEGER abcdefghijklmnopqrstuvwxyz123456", 7000064},
      {"LOCAL INTEGER k", 7000013},
      {"INTEGER a()", 7000008},
      {"INTEGER n = \"x\"", 7000079},
      {"FUNCTION f(a)\nINTEGER a\nREAL a\nEND FUNCTION", 7000035},
      {"INTEGER i\nFOR (i = 1 10)\nEND FOR", 7000090},
      {"IF (1) write(1)", 7000103},
      {"INTEGER i\nWHILE (i < 1\nEND WHILE", 7000101},
      {"INTEGER i\nIF (i == 0) THEN\nwrite(1)", 7000010},
      {"INTEGER v(2)\nv = [1, \"a\"]", 7000007},
      {"INTEGER v(3)\nv = [[1, 2], [3]]", 7000007},
      {"INTEGER v(2)\nINTEGER n\nv = [n, 2]", 7000007},
  };
  for (const SmErrorCase& c : cases) {
    smLangClean();
    // The first code is the one checked, since later messages may follow from the first. It is
    // cleared here so that a code left by an earlier case cannot pass for this one's.
    SmMsgFirstClear();
    // The count runs on from case to case, so only its rise over this value tells of a new error.
    const int before = SmGetErrCounts(0);
    smLangRun(c.text);
    EXPECT_EQ(SmMsgFirstCode(), c.code) << c.text;
    EXPECT_GT(SmGetErrCounts(0), before) << c.text;
    // Still usable: a new statement compiles and runs.
    EXPECT_EQ(smLangRun("write(1 + 1)"), std::vector<std::string>{"2"}) << c.text;
  }
  smLangClean();
}

// An element of a READONLY array argument is read but never assigned: the
// assignment is refused and the caller's array keeps its values.
TEST(SmLang, ElementsOfAReadonlyArrayArgumentAreNotAssigned) {
  // Plain and compound assignment are both tried, as each must refuse the element.
  for (const char* body : {"a(1) = 5", "a(1) += 5"}) {
    smLangClean();
    const int before = SmGetErrCounts(0);
    // The write of w(1) comes last, so the last line shows the caller's element whether or not the
    // call of roa before it wrote anything. It must still be 1, not 5.
    const std::string text = std::string("FUNCTION roa(a)\nREADONLY INTEGER a(2)\n") + body +
                             "\nRETURN a(2)\nEND FUNCTION\nINTEGER w(2) = 1, 2\nwrite(roa(w))\nwrite(w(1))";
    const std::vector<std::string> out = smLangRun(text.c_str());
    // Taking back() of an empty vector is undefined, so the test stops here if nothing was
    // written.
    ASSERT_FALSE(out.empty()) << body;
    EXPECT_EQ(out.back(), "1") << body;
    EXPECT_GT(SmGetErrCounts(0), before) << body;
  }
}

// The table above checks the codes of these two errors, 7000002 and 7000003; this checks the
// wording, by a part of the last message's text.
TEST(SmLang, ArgumentCountMessagesSayWhichWay) {
  const struct {
    const char* text;
    const char* words;
  } cases[] = {
      {"FUNCTION two(a, b)\nINTEGER a, b\nEND FUNCTION\ntwo(1)", "Too few arguments"},
      {"FUNCTION one(a)\nINTEGER a\nEND FUNCTION\none(1, 2)", "Too many arguments"},
  };
  for (const auto& c : cases) {
    smLangClean();
    SmMsgLastClear();
    smLangRun(c.text);
    EXPECT_NE(std::string(SmMsgLastText()).find(c.words), std::string::npos) << SmMsgLastText();
  }
}

TEST(SmLang, AnAbortedStatementLeavesTheRestOfTheInputAndTheNextRunStartsClean) {
  smLangClean();
  // All three statements go in as one input. The second fails to compile, yet the first has
  // already written and the third still runs.
  EXPECT_EQ(smLangRun("write(1)\n2 * )\nwrite(3)"), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(smLangRun("write(4)"), std::vector<std::string>{"4"});
}

// A built-in that leaves its arguments and result alone and only leaves an interrupt pending, so
// that one arises at a known point inside a running function.
void smLangRaiseInterrupt(int, SmValue*, SmValue*) { SmAddInterrupt(2, 0); }

TEST(SmLang, APendingInterruptStopsTheRun) {
  smLangClean();
  // The built-in is registered before smLangRun makes its own call of SmInit, so the interpreter
  // is started here first.
  SmInit();
  SmBltRegister("test_raise_interrupt", smLangRaiseInterrupt);
  // The run of irq() stops before its write; the next statement is a new run.
  EXPECT_EQ(smLangRun("FUNCTION irq()\ntest_raise_interrupt()\nwrite(1)\nEND FUNCTION\nirq()\nwrite(2)"),
            std::vector<std::string>{"2"});
  // The stopped run must use up the interrupt; one still counted here would stop the next run too.
  EXPECT_EQ(*SmInterruptCounter(), 0);
  EXPECT_EQ(smLangRun("write(4)"), std::vector<std::string>{"4"});
  // The table of built-ins outlives this test, so the name is taken out again.
  SmBltUnregister("test_raise_interrupt");
}

TEST(SmLang, NestingDeeperThanTwentyLoopsIsReported) {
  smLangClean();
  std::string text = "INTEGER i\n";
  // 21 loops are one more than the limit of twenty.
  for (int k = 0; k < 21; ++k) text += "WHILE (i < 0)\n";
  // Each loop is closed, so that the nesting is the only mistake: a missing end would raise an
  // error of its own, and the last code is the one checked.
  for (int k = 0; k < 21; ++k) text += "END WHILE\n";
  SmMsgLastClear();
  smLangRun(text.c_str());
  EXPECT_EQ(SmMsgLastCode(), 7000072);
}

// The three bodies are told apart by the value for 4: 8 from the first, still 8 after the failed
// second, and 12 once the third has replaced it.
TEST(SmLang, FailedFunctionIsNotInstalledAndAGoodOneReplacesTheOld) {
  smLangClean();
  smLangRun("FUNCTION twice(a)\nINTEGER a\nRETURN 2 * a\nEND FUNCTION");
  EXPECT_EQ(smLangRun("write(twice(4))"), std::vector<std::string>{"8"});
  smLangRun("FUNCTION twice(a)\nINTEGER a\nRETURN 3 * q\nEND FUNCTION");  // undeclared q
  EXPECT_EQ(smLangRun("write(twice(4))"), std::vector<std::string>{"8"});
  smLangRun("FUNCTION twice(a)\nINTEGER a\nRETURN 3 * a\nEND FUNCTION");
  EXPECT_EQ(smLangRun("write(twice(4))"), std::vector<std::string>{"12"});
  EXPECT_EQ(SmFuncClear("twice"), 1);
  EXPECT_EQ(SmFuncFind("twice"), nullptr);
}

TEST(SmLang, ParseCheckCompilesWithoutRunningOrWriting) {
  smLangClean();
  // The length given to SmParseCheck leaves out the closing NUL, so 40 characters need 41 bytes.
  char buffer[41];
  EXPECT_EQ(SmParseCheck("write(1)", 40, buffer), 0);
  // Nothing ran: the parse check of a write writes nothing.
  std::vector<std::string> lines;
  // The hook is set by hand because smLangRun would execute the text, not just check it.
  smLangLines = &lines;
  UiTextHook old = UiSetMessageHook(smLangCapture);
  EXPECT_EQ(SmParseCheck("write(2)\nwrite(3)", 40, buffer), 0);
  UiSetMessageHook(old);
  smLangLines = nullptr;
  EXPECT_TRUE(lines.empty());
  const int errors = SmGetErrCounts(0);
  // A failed check returns the message's code and puts its text in the buffer; rfind from position
  // 0 tests that the text begins with the prefix.
  EXPECT_EQ(SmParseCheck("2 * )", 40, buffer), 7000099);
  EXPECT_EQ(std::string(buffer).rfind("(KVS) ", 0), 0u) << buffer;
  EXPECT_EQ(SmGetErrCounts(0), errors);  // not counted
  // Empty text is refused with a code and a text of its own.
  EXPECT_EQ(SmParseCheck("", 40, buffer), 7000126);
  EXPECT_STREQ(buffer, "Invalid");
  // The same error with room for 3 characters: the text is cut to "(KV" and still ends in a NUL.
  EXPECT_EQ(SmParseCheck("2 * )", 3, buffer), 7000099);
  EXPECT_STREQ(buffer, "(KV");
  // The failed checks must leave nothing behind that upsets a real run.
  EXPECT_EQ(smLangRun("write(1 + 1)"), std::vector<std::string>{"2"});
}

}  // namespace
