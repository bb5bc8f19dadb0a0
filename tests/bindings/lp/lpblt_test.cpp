// The list processor's built-ins called by name from scripts, and its
// by-reference entries: pick lists evaluated, walked and released, texts
// filtered and built, with the values the pick lists give by hand.
#include "bindings/lp/lpblt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lp/decoder/lpdeclookup.h"
#include "lp/eval/lphandle.h"
#include "lp/main/lpshape.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "tests/bindings/db/bindingtest.h"
#include "utilities/memory/mem.h"
#include "utilities/memory/membase.h"

namespace {

const char* const kGlobals[] = {"st", "h", "n", "len", "r", "ids", "cnt", "txt", "out", "rec", "ra", "gc", "fc"};

class LpBlt : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    LpBltRegister();
    LpRegisterGeometryTextHooks();
    LpHandleTableClear();
  }
  void TearDown() override {
    for (int h = LP_HANDLE_FIRST; h < LP_HANDLE_FIRST + LpHandleTableLength(); ++h) LpHandleCleanup(h);
    LpHandleTableClear();
    bindingtest::cleanScript(kGlobals);
  }
  static std::string run(const std::string& text) {
    return bindingtest::runScript(kGlobals,
                                  "INTEGER st, h, n, len, ids(4), cnt(2), rec(12), gc(2), fc(2)\nREAL r, ra(2)\n"
                                  "STRING txt[64], out[VIRTUAL]\nst = -5\n",
                                  text);
  }
};

struct LpBltEntry {
  const char* name;
  int argc;
  int firstOutput;
};

const LpBltEntry kLpBuiltins[] = {
    {"lp_eval", 3, 2},
    {"lp_eval_cleanup", 1, -1},
    {"lp_print_list", 1, -1},
    {"lp_sublist_next", 1, -1},
    {"lp_sublist_attribute_get_int", 3, -1},
    {"lp_sublist_attribute_get_float", 3, 2},
    {"lp_sublist_attribute_get_string", 5, 3},
    {"lp_sublist_attribute_get_inta", 5, -1},
    {"lp_sublist_attribute_get_floata", 5, -1},
    {"lp_sublist_type", 3, 2},
    {"lp_print_sublist", 1, -1},
    {"lp_sublist_reset", 1, -1},
    {"lp_sublist_fetch", 4, 2},
    {"lp_sublist_count", 3, 2},
    {"lp_keyword", 2, -1},
    {"lp_keyword_text", 3, 2},
    {"lp_geometry_text", 5, -1},
    {"lp_picklist_string_creator", 6, -1},
    {"lp_picklist_string_creator_v", 4, -1},
    {"lp_sublist_attribute_get", 6, -1},
    {"screen_picked_entities_count", 8, -1},
    {"screen_picked_entities_get", 13, -1},
    {"lp_sub_str_by_keyword", 4, -1},
    {"list_rem_duplicate", 2, -1},
    {"list_intersect", 3, -1},
    {"list_filter_by_ent_shape", 16, -1},
    {"list_filter_by_presence", 4, -1},
    {"arr_int_1d_to_lp_str_as_is", 5, -1},
    {"arr_int_1d_to_lp_str", 5, -1},
};

TEST_F(LpBlt, EveryBuiltinIsRegisteredAndChecksItsArguments) {
  EXPECT_EQ(sizeof kLpBuiltins / sizeof kLpBuiltins[0], 29u);
  bindingtest::checkArgumentCountsAndKinds(kLpBuiltins, run);
  EXPECT_EQ(SmBltFind("LP_EVAL"), SmBltFind("lp_eval"));
}

// A list evaluated, walked sublist by sublist (the attribute of each read in
// every value form), counted, reset and released.
TEST_F(LpBlt, ScriptEvaluatesAndWalksAPickList) {
  const std::string line =
      run("st = lp_eval(\"Node 7 Point 8 Node 9\", 2, h)\n"
          "write(st, h)\n"
          "write(lp_sublist_count(h, 512, n), n)\n"
          "write(lp_sublist_attribute_get_int(h, 1, ids), ids(1))\n"
          "write(lp_sublist_next(h))\n"
          "write(lp_sublist_type(h, 4, n), n)\n"
          "write(lp_sublist_attribute_get_string(h, 2, 64, txt, len), txt)\n"
          "write(lp_sublist_attribute_get_float(h, 2, r), r)\n"
          "write(lp_sublist_attribute_get_inta(h, 2, 8, ids, len), ids(1), len)\n"
          "write(lp_sublist_fetch(h, 64, txt, len), txt)\n"
          "write(lp_sublist_attribute_get(h, 2, 1, 4, ids, len), ids(1))\n"
          "write(lp_sublist_next(h), lp_sublist_next(h), lp_sublist_next(h))\n"
          "write(lp_sublist_reset(h), lp_sublist_attribute_get_int(h, 1, ids), ids(1))\n"
          "write(lp_eval_cleanup(h), lp_sublist_next(h))");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  EXPECT_EQ(line, "0 101 0 2 0 7 0 0 4 0 8 0 8. 0 8 4 0 (Point (Label 8)) 0 8 0 14000015 14000014 0 0 7 0 0");
}

TEST_F(LpBlt, KeywordsAndTextsFromIdsAndRecords) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      // Codes of the entity class row; 0 outside 1 to 14 or for no keyword.
      {"write(lp_keyword(\"curve\", 3), lp_keyword(\"Node\", 4), lp_keyword(\"Node\", 3), lp_keyword(\"Node\", 15), "
       "lp_keyword(\"x\", 0))",
       "3 1 0 0 0"},
      {"n = lp_keyword(\"Curve\", 3)\nwrite(n > 0, lp_keyword_text(n, 3, txt), txt)", "TRUE 0 Curve"},
      {"write(lp_keyword_text(999, 3, txt) != 0)", "TRUE"},
      // Runs of consecutive ids become ranges, in the given order.
      {"ids(1) = 2\nids(2) = 3\nids(3) = 4\nids(4) = 9\n"
       "write(lp_geometry_text(lp_keyword(\"Curve\", 3), 4, ids, 64, txt), txt)",
       "0 Curve 2:4,9"},
      {"ids(1) = 4\nids(2) = 2\nids(3) = 3\nids(4) = 9\nwrite(lp_geometry_text(lp_keyword(\"Curve\", 3), 4, ids, 5, "
       "txt) != 0)",
       "TRUE"},
      {"ids(1) = 3\nids(2) = 1\nids(3) = 2\nids(4) = 7\nwrite(arr_int_1d_to_lp_str(4, 1, 4, ids, out), out)",
       "0 Node 1:3 7 "},
      // The script's array keeps its order and its repeats.
      {"ids(1) = 3\nids(2) = 1\nids(3) = 3\nids(4) = 7\nst = arr_int_1d_to_lp_str(4, 1, 4, ids, out)\n"
       "write(ids(1), ids(2), ids(3), ids(4), out)",
       "3 1 3 7 Node 1 3 7 "},
      {"ids(1) = 3\nids(2) = 1\nids(3) = 2\nids(4) = 7\nwrite(arr_int_1d_to_lp_str_as_is(3, 3, 4, ids, out), out)",
       "0 Curve 3 1 2 7 "},
      {"ids(1) = 3\nwrite(arr_int_1d_to_lp_str_as_is(4, 5, 1, ids, out))", "-1"},
      {"ids(1) = 3\nwrite(arr_int_1d_to_lp_str_as_is(3, 2, 1, ids, out))", "-1"},
      {"write(list_rem_duplicate(\"Node 3 1 2 2\", out), out)", "0 Node 1:3"},
      {"write(list_intersect(\"Node 1:10\", \"Node 5:20\", out), out)", "0 Node 5:10"},
      {"write(lp_sub_str_by_keyword(\"Node 1:5 Element 3 Node 7\", \"Node\", 1, out), out)", "0 Node 1:5 7"},
      {"write(list_filter_by_presence(\"Solid 5\", \"parent\", \"Solid 5.2.1\", out), out)", "0 Solid 5"},
      {"write(list_filter_by_presence(\"Solid 5\", \"child\", \"Solid 5.2.1\", out))", "-1"},
      {"write(list_filter_by_ent_shape(\"Point 1 Curve 2\", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, out), out)",
       "0 Point 1"},
      {"write(list_filter_by_ent_shape(\"Point 1 Curve 2\", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, out), "
       "\"[\" // out // \"]\")",
       "0 []"},
      // Two node records (class 4, type 1) and one point record (class 3,
      // type 1), written in order and then sorted.
      {"rec(1) = 4\nrec(2) = 1\nrec(3) = 5\nrec(7) = 3\nrec(8) = 1\nrec(9) = 2\n"
       "write(lp_picklist_string_creator(rec, 2, 0, 64, txt, len), txt)",
       "0 Node 5 Point 2"},
      {"rec(1) = 4\nrec(2) = 1\nrec(3) = 5\nrec(7) = 4\nrec(8) = 1\nrec(9) = 2\n"
       "write(lp_picklist_string_creator_v(rec, 2, 1, out), out)",
       "0 Node 2 5"},
  };
  // The list processor's own warnings come first on a failing call; the
  // line ends with what the script wrote.
  for (const auto& c : cases) {
    const std::string line = run(c.text);
    const std::string want = c.line;
    EXPECT_TRUE(line.size() >= want.size() && line.compare(line.size() - want.size(), want.size(), want) == 0 &&
                (line.size() == want.size() || line[line.size() - want.size() - 1] == ' '))
        << c.text << ": " << line;
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text << ": " << SmMsgFirstText();
  }
}

// A screen pick counted by the kinds asked for: the count arrays start at
// zero whatever they held.
TEST_F(LpBlt, ScreenPickCountsByKind) {
  const std::string line =
      run("gc(1) = 9\ngc(2) = 9\nfc(1) = 9\nfc(2) = 9\n"
          "st = screen_picked_entities_count(\"Node 1:3 Point 5 Curve 2 Element 4\", 2, [1, 3], 0, 2, [1, 2], gc, fc)\n"
          "write(st, gc(1), gc(2), fc(1), fc(2))");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  EXPECT_EQ(line, "0 1 1 3 1");
}

// The first failing argument is reported and nothing is called: no handle
// is made and the result keeps its value.
TEST_F(LpBlt, ArgumentErrorsCallNothing) {
  const struct {
    const char* text;
    int code;
    const char* where;
  } cases[] = {
      {"st = lp_eval(\"Node 1\", 2)", 7000018, "3 , 2"},
      {"st = lp_eval(\"Node 1\", \"2\", h)", 7000019, "2"},
      {"st = lp_eval(5, 2, h)", 7000019, "1"},
      {"st = lp_eval(\"Node 1\", 2, r)", 7000019, "3"},
      {"st = lp_geometry_text(1, 1, 5, 64, txt)", 7000075, "3"},
      {"st = lp_geometry_text(1, 1, r, 64, txt)", 7000019, "3"},
      {"st = lp_sublist_attribute_get_int(101, 1, n)", 7000075, "3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.text + std::string("\nwrite(st)")), "-5") << c.text;
    EXPECT_EQ(SmMsgFirstCode(), c.code) << c.text;
    EXPECT_NE(std::string(SmMsgFirstText()).find(c.where), std::string::npos) << c.text << ": " << SmMsgFirstText();
    EXPECT_EQ(LpHandleTableLength(), 0) << c.text;
  }
  // A real handle is used truncated toward zero: 101.9 names list 101.
  EXPECT_EQ(run("st = lp_eval(\"Node 4 Node 6\", 2.9, h)\nwrite(lp_sublist_next(101.9), "
                "lp_sublist_attribute_get_int(h + 0.7, 1, ids), ids(1))"),
            "0 0 6");
}

TEST_F(LpBlt, ByReferenceEntriesConvertTextsBothWays) {
  LpListHandle h = 0;
  ASSERT_EQ(LpEvalToHandle("Node 7 Point 8", 2, &h), 0);
  int id = 0, length = 0;
  const int idCode = 1;
  EXPECT_EQ(LP_SUBLIST_ATTRIBUTE_GET_INT(&h, &idCode, &id), 0);
  EXPECT_EQ(id, 7);
  EXPECT_EQ(LP_SUBLIST_RESET(&h), 0);
  // The sublist text comes back blank-filled to the caller's length, cut to
  // it when the capacity asks for more.
  char text[24];
  const int big = 64;
  EXPECT_EQ(LP_SUBLIST_FETCH(&h, &big, text, 20, &length), 0);
  EXPECT_EQ(std::string(text, 20), "(Node (Id 7))       ");
  const int row = 3;
  EXPECT_EQ(LP_KEYWORD("Point   ", 8, &row), 1);
  char word[12];
  const int code = 5;
  EXPECT_EQ(SGM_GET_TABLE_ROW_TEXT(&code, &row, word, 12), 0);
  EXPECT_EQ(std::string(word, 12), "Surface     ");
  const int ids[] = {5, 6, 7, 9};
  const int four = 4, curve = 3, room = 30;
  char geometry[30];
  EXPECT_EQ(LP_GEOMETRY_TEXT(&curve, &four, ids, &room, geometry, 30), 0);
  EXPECT_EQ(std::string(geometry, 30), "Curve 5:7,9                   ");
  // The decoder gives the records counted from the caller's base.
  int count = -1;
  MemWordIndex index = -1;
  int base[1] = {};
  EXPECT_EQ(LP_PICKLIST_DECODER_WO_LKUP("Node 3:5   ", 11, base, &count, &index), 0);
  ASSERT_EQ(count, 1);
  ASSERT_NE(index, 0);
  // One record: nodes (row 4, kind 1) from 3 to 5.
  const auto* record = static_cast<const LpDecoderFixedRecord*>(MemWordAddress(index, base));
  EXPECT_EQ(sizeof *record, 56u);
  EXPECT_EQ(record->classRow, 4);
  EXPECT_EQ(record->subclass, 1);
  EXPECT_EQ(record->from, 3);
  EXPECT_EQ(record->to, 5);
  int prefixedCount = -1;
  MemWordIndex prefixedIndex = -1;
  EXPECT_EQ(LP_PICKLIST_DECODER_WO_LKUP_PREFIXED("Node ", 5, "3:5", 3, base, &prefixedCount, &prefixedIndex), 0);
  EXPECT_EQ(prefixedCount, count);
  for (MemWordIndex i : {index, prefixedIndex}) MEM_FREE(MEM_APPL_LP, MemWordAddress(i, base));
}

}  // namespace
