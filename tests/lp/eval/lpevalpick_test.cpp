// Evaluate PickList: enumeration, and the merge of pick lists written back
// as compressed tokens; the decimal reader behind the merge keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lp/eval/lpevalops.h"
#include "lp/eval/lpstore.h"
#include "tests/lp/eval/lptestlist.h"

namespace {

// An input text, the evaluation mode and the expected sublists, one string for each sublist of the
// store.
struct PickCase {
  const char* text;
  int mode;
  std::vector<std::string> result;
};

// Mode 9 compresses the ids in the order given and keeps repeats, so "Node 5 1" and "Node 5 5"
// stay as they are. Modes 10 and 11 sort and drop repeats: 9 2, 2 and 4 3 become 2:4 9. A step
// other than 1 is written for 1 3 5 7 as 1:7:2, while the two ids 4 6 stay apart. Mode 8 returns
// one sublist per entity with its qualifiers.
TEST(LpEvalPickList, MergeAndEnumerateTable) {
  const PickCase cases[] = {
      {"(Node 1:5) (Node 3:8)", 10, {"(Node 1:8)"}},
      {"(Node 1:10) (Node 4:6)", 11, {"(Node 1:3 7:10)"}},
      {"(Node 1 3 5 7) (Element 2)", 10, {"(Node 1:7:2 Element 2)"}},
      {"(Element 2) (Point 4)", 10, {"(Point 4 Element 2)"}},
      {"(Element 5.2) (Element 6.2)", 9, {"(Element 5:6.2)"}},
      {"(Node 9 2) (Node 2) (Node 4 3)", 10, {"(Node 2:4 9)"}},
      {"(Node 1:9) (Node 2) (Node 4:5)", 11, {"(Node 1 3 6:9)"}},
      {"Node 1 5 6 7", 9, {"(Node 1 5:7)"}},
      {"Node 4 6", 9, {"(Node 4 6)"}},
      {"Node 5 1", 9, {"(Node 5 1)"}},
      {"Node 5 5", 9, {"(Node 5 5)"}},
      {"Node 1:3 Solid 4.1.2 Node 4", 9, {"(Node 1:3 Solid 4.1.2 Node 4)"}},
      {"Surface 3 (Side 2)", 9, {"(Surface 3 ( Side 2 ))"}},
      {"Node 7 Curve 2 (Side 1) PointImmediate 1 2 3 Surface 4 (U .5)(Side 2)",
       8,
       {"(Node 7)", "(Curve 2 (Side 1))", "(PointImmediate 1 2 3)", "(Surface 4 (u .5) (Side 2))"}},
  };
  for (const PickCase& c : cases) {
    LpEvalStore* store = nullptr;
    // Stops the test at a failed evaluation, since the reads below need a filled store.
    ASSERT_EQ(LpEval(c.text, c.mode, &store), 0) << c.text;
    EXPECT_EQ(lptest::sublistTexts(store), c.result) << c.text;
    LpEvalCleanup(store);
  }
}

// The first row shows that the class may be written N and the id given as a Label. The other rows
// each break one part of the argument and expect that part's own status.
TEST(LpEvalPickList, ArgumentsAndLabels) {
  struct {
    const char* expression;
    int status;
    std::vector<std::string> result;
  } cases[] = {
      {"(Evaluate PickList (((N (Label 7)) (Element (Id 3))) Enumerate))", 0, {"(Node 7)", "(Element 3)"}},
      {"(Evaluate PickList (((Node (Id 1))) Merge))", LP_STS_PICKLIST_BAD_OPERATION, {}},
      {"(Evaluate PickList (x Enumerate))", LP_STS_PICKLIST_ATOM_ARGUMENT, {}},
      {"(Evaluate PickList (((Node (Id 1)))))", LP_STS_PICKLIST_TOO_SHORT, {}},
      {"(Evaluate PickList (((Node (Id 1))) (Add)))", LP_STS_PICKLIST_NO_OPERATION, {}},
      {"(Evaluate PickList (((Node)) Enumerate))", LP_STS_ENUMERATE_BAD_SUBLIST, {}},
      {"(Evaluate PickList (((Frob (Id 1))) Add))", LP_STS_MERGE_BAD_CLASS, {}},
      {"(Evaluate PickList (((Node (Id 99999999999))) Add))", LP_STS_ATOI_OVERFLOW, {}},
  };
  for (const auto& c : cases) {
    LpEvalStore* s = LpEvalUtil();
    LpNode* expression = nullptr;
    // Refused expressions must parse as well, so their statuses come from the evaluation and not
    // from the text reader.
    ASSERT_EQ(LpEvalParseText(s, c.expression, &expression), 0);
    // The result goes to the head of the store, which is where sublistTexts reads it.
    EXPECT_EQ(LpEvalExpression(s, expression, &s->head), c.status) << c.expression;
    if (c.status == 0) {
      EXPECT_EQ(lptest::sublistTexts(s), c.result) << c.expression;
    }
    LpEvalCleanup(s);
  }
}

// Reading stops at the first character that does not belong to the number, so 5.2 gives 5 and
// 12abc gives 12. Empty text gives 0 with status 0. The value 2147483646 is still read, while
// 2147483647 is reported as overflow.
TEST(LpAtoi, ReadsDecimalText) {
  struct {
    const char* text;
    int status, value;
  } cases[] = {{"-12", 0, -12},
               {"+7", 0, 7},
               {"5.2", 0, 5},
               {"12abc", 0, 12},
               {" -3", 0, -3},
               {" 3", 0, 0},
               {"", 0, 0},
               {"2147483646", 0, 2147483646},
               {"2147483647", LP_STS_ATOI_OVERFLOW, 0}};
  for (const auto& c : cases) {
    // Starts at a value no row expects, so a result of 0 counts only if it was written.
    int v = -1;
    EXPECT_EQ(LpAtoi(c.text, &v), c.status) << c.text;
    if (c.status == 0) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

}  // namespace
