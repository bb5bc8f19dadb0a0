// Interpreter behaviours pinned one by one: symbol-table warnings, the
// registry's names and the messages of the compiler and executor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "tests/sm/smtestrun.h"
#include "utilities/memory/mem.h"

namespace {

// A local declared and never used draws warning 7000139 when its function
// ends; an aborted compilation reports nothing about it.
TEST(SmSymbEndFunction, UnusedLocalWarnsOnlyWhenTheCompilationEnds) {
  smtest::Clean({});
  smtest::Run("FUNCTION pinunused()\nINTEGER never\nEND FUNCTION");
  EXPECT_EQ(SmMsgFirstCode(), 7000139) << SmMsgFirstText();
  EXPECT_NE(std::string(SmMsgFirstText()).find("NEVER"), std::string::npos) << SmMsgFirstText();
  smtest::Clean({});
  smtest::Run("FUNCTION pinbroken()\nINTEGER never\nx = = 1\nEND FUNCTION");
  EXPECT_NE(SmMsgFirstCode(), 7000139);
  EXPECT_NE(SmMsgLastCode(), 7000139);
  smtest::Clean({});
}

// The argument description of a script function: per position its data
// type and whether it is an array; a built-in answers 2, an unknown name 1.
TEST(SmGetFuncInfo, TypesAndArrayFlagsByArgumentPosition) {
  smtest::Clean({});
  smtest::Run("FUNCTION pininfo(a, b, c)\nINTEGER a\nREAL b(3)\nSTRING c[4]\nwrite(a, b(1), c)\nEND FUNCTION");
  int count = -1, *types = nullptr, *arrays = nullptr;
  ASSERT_EQ(SmGetFuncInfo("PinInfo", &count, &types, &arrays), 0);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(types[0], SM_TYPE_INTEGER);
  EXPECT_EQ(types[1], SM_TYPE_REAL);
  EXPECT_EQ(types[2], SM_TYPE_STRING);
  EXPECT_EQ(arrays[0], 0);
  EXPECT_EQ(arrays[1], 1);
  EXPECT_EQ(arrays[2], 0);
  MEM_FREE(MEM_APPL_SM, types);
  MEM_FREE(MEM_APPL_SM, arrays);
  EXPECT_EQ(SmGetFuncInfo("write", &count, &types, &arrays), 2);
  EXPECT_EQ(SmGetFuncInfo("pin_no_such_function", &count, &types, &arrays), 1);
  EXPECT_EQ(count, 0);
  smtest::Clean({});
}

// A message text ending in a colon carries its name in capitals after the
// colon on its one line; a warning with warnings off counts nothing.
TEST(SmMsg, ColonTextsCarryTheNameAndSilencedWarningsCountNothing) {
  smtest::Clean({});
  smtest::Run("pinundefined = 1");
  const int code = SmMsgFirstCode();
  ASSERT_NE(code, 0);
  const std::string text = SmMsgFirstText();
  ASSERT_GE(text.size(), 14u);
  EXPECT_EQ(text.substr(text.size() - 14), ": PINUNDEFINED") << text;
  SmMsgFirstClear();
  SmMsgCodeName(103, code, "abc");
  EXPECT_EQ(std::string(SmMsgFirstText()), text.substr(0, text.size() - 12) + "ABC");
  smtest::Clean({});
  SmMsgSetWarnings(0);
  const int warnings = SmGetErrCounts(1);
  SmMsgCode(101, code);
  EXPECT_EQ(SmGetErrCounts(1), warnings);
  EXPECT_EQ(SmMsgFirstCode(), 0);
  SmMsgSetWarnings(1);
  smtest::Clean({});
}

// The evaluation stack holds 100 entries: beside the entry of the call of
// write, an argument that needs 99 at once runs; one that needs 101 ends the
// run with 7000114.
TEST(SmExecutor, TheStackHoldsAHundredEntries) {
  const auto nested = [](int depth) {
    std::string text = "pinone";
    for (int k = 1; k < depth; ++k) text = "pinone + (" + text + ")";
    return text;
  };
  smtest::Clean({"pinone"});
  const std::vector<std::string> fits = smtest::Run("INTEGER pinone = 1\nwrite(" + nested(99) + ")");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  ASSERT_FALSE(fits.empty());
  EXPECT_EQ(fits.back(), "99");
  smtest::Clean({"pinone"});
  smtest::Run("INTEGER pinone = 1\nwrite(" + nested(101) + ")");
  EXPECT_EQ(SmMsgFirstCode(), 7000114) << SmMsgFirstText();
  smtest::Clean({"pinone"});
}

// A function without RETURN gives the value of its last expression
// statement, an assignment included; a recursive call runs on a copy and
// leaves its caller's locals as they were.
TEST(SmExecutor, LastStatementValueAndRecursion) {
  smtest::Clean({});
  const std::vector<std::string> lines = smtest::Run(
      "FUNCTION pinlast()\nINTEGER k\nk = 7\nEND FUNCTION\n"
      "FUNCTION pinfact(n)\nINTEGER n, here\nhere = n\nIF (n <= 1) THEN\nRETURN 1\nEND IF\n"
      "RETURN pinfact(n - 1) * here\nEND FUNCTION\n"
      "write(pinlast())\nwrite(pinfact(5))");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  EXPECT_EQ(lines, (std::vector<std::string>{"7", "120"}));
  smtest::Clean({});
}

// Every name of the core built-in table is registered by the interpreter's
// own start-up.
TEST(SmBltSysRegister, EveryNameOfTheCoreTableIsRegistered) {
  const char* const names[] = {"abs",
                               "acosd",
                               "acosr",
                               "asind",
                               "asinr",
                               "atan2d",
                               "atan2r",
                               "atand",
                               "atanr",
                               "cosd",
                               "cosr",
                               "exp",
                               "fio_close",
                               "fio_delete",
                               "fio_opena",
                               "fio_openr",
                               "fio_openw",
                               "fio_read",
                               "fio_rewind",
                               "fio_save_vars",
                               "fio_write",
                               "fio_writec",
                               "fio_writef",
                               "io_write",
                               "io_write_line",
                               "io_writec",
                               "io_writef",
                               "ln",
                               "log",
                               "max",
                               "min",
                               "mod",
                               "mth_abs",
                               "mth_acosd",
                               "mth_acosr",
                               "mth_asind",
                               "mth_asinr",
                               "mth_atan2d",
                               "mth_atan2r",
                               "mth_atand",
                               "mth_atanr",
                               "mth_cosd",
                               "mth_cosr",
                               "mth_exp",
                               "mth_ln",
                               "mth_log",
                               "mth_max",
                               "mth_min",
                               "mth_mod",
                               "mth_nint",
                               "mth_random",
                               "mth_random_max",
                               "mth_random_seed",
                               "mth_round",
                               "mth_sign",
                               "mth_sind",
                               "mth_sinr",
                               "mth_sqrt",
                               "mth_tand",
                               "mth_tanr",
                               "nint",
                               "round",
                               "sign",
                               "sind",
                               "sinr",
                               "sqrt",
                               "str_abbreviation",
                               "str_assign",
                               "str_datatype",
                               "str_equal",
                               "str_find_match",
                               "str_find_nomatch",
                               "str_formatc",
                               "str_formatf",
                               "str_from_ascii",
                               "str_from_integer",
                               "str_from_logical",
                               "str_from_real",
                               "str_index",
                               "str_length",
                               "str_maxlength",
                               "str_strip_lead",
                               "str_strip_trail",
                               "str_substr",
                               "str_to_ascii",
                               "str_to_integer",
                               "str_to_logical",
                               "str_to_lower",
                               "str_to_real",
                               "str_to_upper",
                               "str_token",
                               "sys_allocate_array",
                               "sys_allocate_string",
                               "sys_array_hbound",
                               "sys_array_lbound",
                               "sys_array_nbound",
                               "sys_class_dump",
                               "sys_class_get",
                               "sys_class_set",
                               "sys_clock",
                               "sys_company",
                               "sys_cputime",
                               "sys_date",
                               "sys_error_counts",
                               "sys_eval",
                               "sys_free_array",
                               "sys_free_string",
                               "sys_func_where",
                               "sys_function_dump",
                               "sys_get_func_info",
                               "sys_hash_stat",
                               "sys_input",
                               "sys_library",
                               "sys_list_kvs_functions",
                               "sys_memory_dump",
                               "sys_mktg_namever",
                               "sys_move_raw",
                               "sys_parse_check",
                               "sys_path",
                               "sys_poll_option",
                               "sys_product",
                               "sys_profile",
                               "sys_reallocate_array",
                               "sys_reallocate_string",
                               "sys_release",
                               "sys_sf_argopt",
                               "sys_sf_callopt",
                               "sys_sf_commit",
                               "sys_sf_undo",
                               "sys_sf_vwclear",
                               "sys_sf_write",
                               "sys_stop_input",
                               "sys_time",
                               "sys_trace",
                               "sys_traceback",
                               "tand",
                               "tanr",
                               "ui_write",
                               "ui_write_line",
                               "ui_writec",
                               "ui_writef",
                               "write",
                               "write_line"};
  EXPECT_EQ(sizeof names / sizeof names[0], 143u);
  SmInit();
  SmBltFreeAll();
  SmBltInit();
  for (const char* name : names) EXPECT_NE(SmBltFind(name), nullptr) << name;
}

// Without the geometry services the interpreter keeps the processing mode
// of sys_poll_option itself: each call answers the mode before; -1 asks.
TEST(SmBltSysPollOption, KeepsTheModeWithoutTheGeometryServices) {
  smtest::Clean({});
  SmSetPollOptionHook(nullptr);
  smtest::Run("sys_poll_option(0)");
  EXPECT_EQ(smtest::Run("write(sys_poll_option(4), sys_poll_option(-1), sys_poll_option(0), sys_poll_option(-1))"),
            (std::vector<std::string>{"0", "4", "4", "0"}));
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  smtest::Run("sys_poll_option(\"x\")");
  EXPECT_EQ(SmMsgFirstCode(), 7000019);
  smtest::Clean({});
}

// Assignment copies a real into an integer truncated toward zero, refuses a
// logical for a real, and copies arrays of the same element count whatever
// their shapes.
TEST(SmValueCopy, TruncatesRefusesAndCopiesWholeArrays) {
  smtest::Clean({"pink", "pinr", "pinsix", "pingrid", "pinfive"});
  EXPECT_EQ(smtest::Run("INTEGER pink\npink = 2.7\nwrite(pink)\npink = -2.7\nwrite(pink)"),
            (std::vector<std::string>{"2", "-2"}));
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  smtest::Run("REAL pinr\npinr = TRUE");
  EXPECT_EQ(SmMsgFirstCode(), 7000006) << SmMsgFirstText();
  smtest::Clean({"pink", "pinr", "pinsix", "pingrid", "pinfive"});
  EXPECT_EQ(smtest::Run("INTEGER pinsix(6) = 1, 2, 3, 4, 5, 6\nINTEGER pingrid(2, 3)\n"
                        "pingrid = pinsix\nwrite(pingrid(1, 1), pingrid(2, 3))"),
            (std::vector<std::string>{"1", "6"}));
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  smtest::Run("INTEGER pinfive(5)\npinfive = pinsix");
  EXPECT_EQ(SmMsgFirstCode(), 7000006) << SmMsgFirstText();
  smtest::Clean({"pink", "pinr", "pinsix", "pingrid", "pinfive"});
}

// write puts each argument on a line of its own and folds a long text at
// 80 characters; write_line joins its arguments on one line; a logical
// array is one line; no argument writes nothing.
TEST(SmOutput, WriteAndWriteLineLines) {
  smtest::Clean({"pinflags"});
  EXPECT_EQ(smtest::Run("write(5, \"abc\")\nwrite_line(5, \"abc\")\nwrite()"),
            (std::vector<std::string>{"5", "abc", "5 abc"}));
  const std::vector<std::string> folded = smtest::Run("write(\"" + std::string(200, 'w') + "\")");
  ASSERT_EQ(folded.size(), 3u);
  EXPECT_EQ(folded[0].size(), 80u);
  EXPECT_EQ(folded[1].size(), 80u);
  EXPECT_EQ(folded[2].size(), 40u);
  EXPECT_EQ(smtest::Run("LOGICAL pinflags(3) = TRUE, FALSE, TRUE\nwrite(pinflags)"),
            (std::vector<std::string>{"TRUE FALSE TRUE"}));
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  smtest::Clean({"pinflags"});
}

// str_formatf drops the newline that ends its record; str_formatc keeps
// the one its format asks for; a number in place of the format is refused.
TEST(SmOutput, FormattedStrings) {
  smtest::Clean({"pintext"});
  EXPECT_EQ(smtest::Run("STRING pintext[40]\nstr_formatf(pintext, \"I1\", 3)\n"
                        "write(str_length(pintext))\nstr_formatc(pintext, \"%d\\n\", 3)\n"
                        "write(str_length(pintext))"),
            (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  smtest::Run("STRING pintext[40]\nstr_formatc(1, \"%d\", 2)");
  EXPECT_EQ(SmMsgFirstCode(), 7000019) << SmMsgFirstText();
  smtest::Clean({"pintext"});
}

// The two format languages at their edges: a missing value (7000017), a
// string conversion of a number, a field one character too wide, doubled
// quotes, a new line in the middle, an array spread over the repeats, and a
// value left over after a literal-only format (7000016).
TEST(SmFormat, EdgesOfBothFormatLanguages) {
  smtest::Clean({"pinfour"});
  EXPECT_EQ(smtest::Run("ui_writec(\"x=%d, y=%5.2f\", 3)"), (std::vector<std::string>{"x=3, y=?"}));
  EXPECT_EQ(SmMsgFirstCode(), 7000017) << SmMsgFirstText();
  smtest::Clean({"pinfour"});
  EXPECT_EQ(smtest::Run("ui_writec(\"%s|%g\", 5, 2.0)\nui_writef(\"F5.2\", 123.456)\n"
                        "ui_writef(\"'it''s', /, I2\", 7)\nINTEGER pinfour(4) = 1, 2, 3, 4\n"
                        "ui_writef(\"2I3\", pinfour)"),
            (std::vector<std::string>{"**BAD**|2.", "123.4", "it's", " 7", "  1  2", "  3  4"}));
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  EXPECT_TRUE(smtest::Run("ui_writef(\"'only'\", 1)").empty());
  EXPECT_EQ(SmMsgFirstCode(), 7000016) << SmMsgFirstText();
  smtest::Clean({"pinfour"});
}

// mod with a zero divisor reports 7000033 and ends the statement, leaving
// the variable as it was; the smallest integer modulo -1 is 0.
TEST(SmBltMthMod, ZeroDivisorsAreReported) {
  smtest::Clean({"pinm"});
  EXPECT_EQ(smtest::Run("INTEGER pinm = 5\npinm = mod(7, 0)\nwrite(pinm)"), (std::vector<std::string>{"5"}));
  EXPECT_EQ(SmMsgFirstCode(), 7000033) << SmMsgFirstText();
  smtest::Clean({"pinm"});
  smtest::Run("write(mod(7.5, 0.0))");
  EXPECT_EQ(SmMsgFirstCode(), 7000033) << SmMsgFirstText();
  smtest::Clean({"pinm"});
  EXPECT_EQ(smtest::Run("write(mod(-2147483647 - 1, -1))"), (std::vector<std::string>{"0"}));
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  smtest::Clean({"pinm"});
}

}  // namespace
