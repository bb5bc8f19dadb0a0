// The symbol tables by name and by index: names found without regard to
// case, indices renumbered when a cell leaves, and the most cells a table's
// 16-bit indices can number.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymb.h"
#include "sm/symfunc/smsymtab.h"

namespace {

int smSymtabGlobalCount() {
  int cursor = 0, count = 0;
  while (SmSymbNextGlobal(&cursor)) ++count;
  return count;
}

std::string smSymtabName(int i) { return "sym_tab_" + std::to_string(i); }

// The main global array takes cells up to index 29999; the next global is
// refused with 7000117 and made nowhere. Every name answers, in any case,
// with the cell at its index, also after an earlier cell has left.
TEST(SmSymtab, GlobalsUpToTheLastIndexAnswerToTheirNames) {
  SmInit();
  SmSymbBeginGlobal();
  const int before = smSymtabGlobalCount();
  const int room = SM_SYMB_SECOND_BASE - before;
  ASSERT_GT(room, 10);
  std::vector<SmValue*> cells;
  for (int i = 0; i < room; ++i) {
    SmValue* cell = SmSymbCreate(smSymtabName(i).c_str(), SM_TYPE_INTEGER, SM_CLASS_GLOBAL);
    ASSERT_NE(cell, nullptr) << i;
    cell->value.i = i;
    cells.push_back(cell);
  }
  EXPECT_EQ(cells.back()->index, SM_SYMB_SECOND_BASE - 1);
  SmMsgLastClear();
  EXPECT_EQ(SmSymbCreate("sym_tab_over", SM_TYPE_INTEGER, SM_CLASS_GLOBAL), nullptr);
  EXPECT_EQ(SmMsgLastCode(), 7000117);
  EXPECT_EQ(SmMsgLastSeverity(), 104);
  EXPECT_EQ(SmSymbFindGlobal("sym_tab_over"), nullptr);
  SmAbortEnd();

  // A name taken in another case is a duplicate.
  SmMsgLastClear();
  EXPECT_EQ(SmSymbCreate("SYM_TAB_7", SM_TYPE_INTEGER, SM_CLASS_GLOBAL), nullptr);
  EXPECT_EQ(SmMsgLastCode(), 7000035);

  for (int i : {0, 1, room / 2, room - 1}) {
    std::string upper = smSymtabName(i);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const SmValue* cell = SmSymbFind(upper.c_str());
    ASSERT_NE(cell, nullptr) << upper;
    EXPECT_EQ(cell->value.i, i);
    EXPECT_EQ(cell->index, before + i);
    EXPECT_EQ(SmSymbIndexOf(smSymtabName(i).c_str()), before + i);
    EXPECT_EQ(SmSymbGet(before + i), cell);
  }

  // The first of them leaves: the others move down one place.
  EXPECT_EQ(SmSymbDeleteGlobal(smSymtabName(0).c_str()), 1);
  EXPECT_EQ(SmSymbFind(smSymtabName(0).c_str()), nullptr);
  for (int i : {1, 2, room - 1}) {
    const SmValue* cell = SmSymbFind(smSymtabName(i).c_str());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->index, before + i - 1);
    EXPECT_EQ(cell->value.i, i);
  }
  // Room for one again.
  SmValue* again = SmSymbCreate(smSymtabName(0).c_str(), SM_TYPE_INTEGER, SM_CLASS_GLOBAL);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->index, SM_SYMB_SECOND_BASE - 1);
  EXPECT_EQ(SmSymbFind(smSymtabName(0).c_str()), again);

  for (int i = room - 1; i >= 0; --i) EXPECT_EQ(SmSymbDeleteGlobal(smSymtabName(i).c_str()), 1);
  EXPECT_EQ(smSymtabGlobalCount(), before);
}

// A global replaced while a run may still refer to it keeps its place but
// no longer answers to its name; the new one does.
TEST(SmSymtab, AReplacedGlobalNoLongerAnswers) {
  SmInit();
  SmSymbBeginGlobal();
  SmValue* old = SmSymbCreate("sym_tab_twice", SM_TYPE_INTEGER, SM_CLASS_GLOBAL);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(SmSymbReplaceGlobal("Sym_Tab_Twice"), 1);
  EXPECT_EQ(SmSymbFind("sym_tab_twice"), nullptr);
  SmValue* fresh = SmSymbCreate("SYM_TAB_TWICE", SM_TYPE_REAL, SM_CLASS_GLOBAL);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(SmSymbFind("sym_tab_twice"), fresh);
  SmSymbEndStatement();
  EXPECT_EQ(SmSymbFind("sym_tab_twice"), fresh);
  EXPECT_EQ(SmSymbDeleteGlobal("sym_tab_twice"), 1);
  EXPECT_EQ(SmSymbFind("sym_tab_twice"), nullptr);
}

// A function holds at most 32768 symbols: the next is refused with 7000117,
// fatal for the compilation.
TEST(SmSymtab, AFunctionHoldsAtMostItsIndexRange) {
  SmInit();
  SmSymbBeginFunction();
  for (int i = 0; i <= SM_SYMB_MOST_INDEX; ++i)
    ASSERT_NE(SmSymbCreate(smSymtabName(i).c_str(), SM_TYPE_INTEGER, SM_CLASS_LOCAL), nullptr) << i;
  EXPECT_EQ(SmSymbFind(smSymtabName(SM_SYMB_MOST_INDEX).c_str())->index, SM_SYMB_MOST_INDEX);
  SmMsgLastClear();
  EXPECT_EQ(SmSymbCreate("sym_tab_over", SM_TYPE_INTEGER, SM_CLASS_LOCAL), nullptr);
  EXPECT_EQ(SmMsgLastCode(), 7000117);
  EXPECT_EQ(SmMsgLastSeverity(), 6);
  EXPECT_EQ(SmMsgCompileAbort(), 1);
  SmSymbEndFunction(1);
  SmSymbBeginGlobal();
  EXPECT_EQ(SmSymbCount(), 0);
  SmAbortEnd();
  EXPECT_EQ(SmMsgCompileAbort(), 0);
}

}  // namespace
