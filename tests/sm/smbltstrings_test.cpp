// The six string built-ins with the interpreter's own start-up alone (this
// program links no binding library), and the symbol-table, message and
// system routines reached by name.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "sm/execute/smexe.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smsupport.h"
#include "sm/symfunc/smsymb.h"
#include "sm/symfunc/smsymtab.h"
#include "tests/sm/smtestrun.h"
#include "utilities/memory/mem.h"
#include "utilities/sys/app.h"

namespace {

// Feeds short scripts to smtest::Run and checks either the values they write or the first message
// code they leave behind. Script variables are global and outlive a run, so the tables call
// smtest::Clean with their names around the cases. Later tests go below the script level: they put
// hand-built cells into the symbol table and format an I/O error directly.
TEST(SmBltStrings, TheInterpreterRegistersAllSix) {
  SmInit();
  for (const char* name : {"string_to_lower_case", "string_pattern", "str_pattern", "sys_uneval_assign",
                           "sys_evaluate_value_uneval", "sys_expand_dynamic_add", "STRING_PATTERN"})
    EXPECT_NE(SmBltFind(name), nullptr) << name;
  EXPECT_EQ(SmBltFind("string_pattern"), SmBltFind("str_pattern"));
}

// The last argument picks the matching rules. In mode 1 "?" stands for one character and "%" is
// literal; in mode 2 "%" takes that part. A leading "*" in mode 2 does not cross the dot in
// "x.y.z" to reach "*.z", although a trailing one takes "y.z" for "x.*".
TEST(SmBltStrings, PatternsAndLowerCaseByScript) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"write(string_pattern(\"abc\", \"*\", 0), string_pattern(\"\", \"*\", 0))", "TRUE TRUE"},
      {"write(string_pattern(\"abc\", \"a?c\", 1), string_pattern(\"abc\", \"a%c\", 1), str_pattern(\"abc\", \"a%c\", "
       "2))",
       "TRUE FALSE TRUE"},
      {"write(string_pattern(\"ab\", \"ab?\", 1), string_pattern(\"ABC\", \"abc\", 1))", "FALSE FALSE"},
      {"write(str_pattern(\"x.y.z\", \"*.z\", 2), str_pattern(\"x.y.z\", \"x.*\", 2), str_pattern(\"x.y.z\", \"*.z\", "
       "1))",
       "FALSE TRUE TRUE"},
      // A real mode is truncated: 2.9 is mode 2.
      {"write(string_pattern(\"abc\", \"a%c\", 2.9))", "TRUE"},
      {"STRING s[8]\ns = \"AbC  \"\nstring_to_lower_case(s)\nwrite(s // \"|\", str_length(s))", "abc| 3"},
      {"STRING s[8]\ns = \"X1-Y_z\"\nstring_to_lower_case(s)\nwrite(s)", "x1-y_z"},
  };
  for (const auto& c : cases) {
    smtest::Clean({"s"});
    std::string all;
    // Run gives one string per written value, so three results come back as "TRUE", "FALSE",
    // "TRUE" and are joined with blanks to compare with a single literal.
    for (const std::string& l : smtest::Run(c.text)) all += (all.empty() ? "" : " ") + l;
    EXPECT_EQ(all, c.line) << c.text;
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text;
  }
  smtest::Clean({"s"});
}

// A wrong number of arguments gives 7000018 and a wrong type 7000019. A logical mode is refused,
// though a real one is accepted and truncated.
TEST(SmBltStrings, BadArgumentsReportTheirCodes) {
  const struct {
    const char* text;
    int code;
  } cases[] = {
      {"LOGICAL b\nb = string_pattern(\"abc\", \"a\")", 7000018},
      {"LOGICAL b\nb = str_pattern(1, \"a\", 1)", 7000019},
      {"LOGICAL b\nb = string_pattern(\"a\", 2.5, 1)", 7000019},
      {"LOGICAL b\nb = string_pattern(\"a\", \"a\", TRUE)", 7000019},
      {"string_to_lower_case()", 7000018},
      {"INTEGER k\nstring_to_lower_case(k)", 7000019},
  };
  for (const auto& c : cases) {
    smtest::Clean({"b", "k"});
    smtest::Run(c.text);
    EXPECT_EQ(SmMsgFirstCode(), c.code) << c.text;
  }
  smtest::Clean({"b", "k"});
}

TEST(SmBltStrings, SysProductIsTheProductName) {
  smtest::Clean({"t"});
  SmMsgFirstClear();
  const std::vector<std::string> lines = smtest::Run("write(sys_product() // \"|\")");
  ASSERT_FALSE(lines.empty());
  // The bar is appended in the script so that trailing blanks in the product name would show.
  EXPECT_EQ(lines.back(), std::string(AppGetProductName()) + "|");
  // Cleared again so that the code checked below can only come from the call with a surplus
  // argument.
  SmMsgFirstClear();
  smtest::Run("STRING t[8]\nt = sys_product(1)");
  EXPECT_EQ(SmMsgFirstCode(), 7000018);
  smtest::Clean({"t"});
}

// Globals entered by cell, walked, freed by name; the last index and the
// declaration scope kept as set.
TEST(SmSymtab, GlobalsAddedWalkedAndFreedByName) {
  smtest::Clean({"sm_added_a", "sm_added_b"});
  SmSymbBeginGlobal();
  // Cell and name are separate MEM_APPL_SM blocks, which is why a cell the table refuses needs two
  // MEM_FREE calls.
  auto make = [](const char* name) {
    auto* cell = static_cast<SmValue*>(MEM_ALLOC(MEM_APPL_SM, sizeof(SmValue)));
    SmSymbInit(cell);
    cell->name = static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(std::strlen(name) + 1)));
    std::strcpy(cell->name, name);
    cell->dataType = SM_TYPE_INTEGER;
    cell->storageClass = SM_CLASS_GLOBAL;
    return cell;
  };
  SmValue* a = make("sm_added_a");
  EXPECT_EQ(SmSymbAddGlobal(a), 0);
  // Lookup ignores case: the cell was entered in lower case.
  EXPECT_EQ(SmSymbFindGlobal("SM_ADDED_A"), a);
  EXPECT_EQ(SmSymbLastIndex(), a->index);
  SmValue* twin = make("sm_added_a");
  SmMsgFirstClear();
  // A second cell of the same name is refused with 1 and a message. The table has not taken it
  // over, so the caller still frees it; accepted cells are left to the SmSymbFree routines.
  EXPECT_EQ(SmSymbAddGlobal(twin), 1);
  EXPECT_EQ(SmMsgFirstCode(), 7000035);
  MEM_FREE(MEM_APPL_SM, twin->name);
  MEM_FREE(MEM_APPL_SM, twin);
  EXPECT_EQ(SmSymbAddGlobal(make("sm_added_b")), 0);
  // The cursor starts at 0 and is moved on by SmSymbNextGlobal until it returns null. Other
  // globals may turn up in the walk, hence the comparison by name.
  int cursor = 0, seen = 0;
  while (const SmValue* cell = SmSymbNextGlobal(&cursor))
    if (cell->name && (std::strcmp(cell->name, "sm_added_a") == 0 || std::strcmp(cell->name, "sm_added_b") == 0))
      ++seen;
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(SmSymbFreeByName("sm_added_a"), 1);
  EXPECT_EQ(SmSymbFindGlobal("sm_added_a"), nullptr);
  // The result tells whether something was freed, so a repeated call gives 0.
  EXPECT_EQ(SmSymbFreeByName("sm_added_a"), 0);
  EXPECT_EQ(SmSymbFreeByIndex(SmSymbIndexOf("sm_added_b")), 1);
  EXPECT_EQ(SmSymbFindGlobal("sm_added_b"), nullptr);
  SmSymbSetLastIndex(7);
  EXPECT_EQ(SmSymbLastIndex(), 7);
  // The scope is saved and put back because it is interpreter state that later tests share.
  const int scope = SmSymbDeclScope();
  SmSymbSetDeclScope(SM_CLASS_LOCAL);
  EXPECT_EQ(SmSymbDeclScope(), SM_CLASS_LOCAL);
  SmSymbSetDeclScope(scope);
}

TEST(SmMsg, IoErrorCarriesTheSystemText) {
  SmInit();
  SmMsgLastClear();
  SmMsgCodeIoError(1, 7000027, ENOENT, "data.txt");
  const std::string text = SmMsgLastText();
  char errorText[160];
  // The expected wording is fetched at run time, since the system's text for ENOENT differs
  // between platforms.
  SmIoErrorText(ENOENT, errorText, static_cast<int>(sizeof errorText));
  EXPECT_NE(text.find("data.txt"), std::string::npos) << text;
  EXPECT_NE(text.find(errorText), std::string::npos) << text << " / " << errorText;
}

}  // namespace
