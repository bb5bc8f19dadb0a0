// Evaluation pick-list reader through LpEval mode 2: sublists per id,
// qualifiers, immediates, groups, refusals, and the filters and walks that
// read the model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lp/eval/lpevalread.h"
#include "lp/eval/lpstore.h"
#include "tests/lp/eval/lptestlist.h"
#include "tests/lp/lptestmodel.h"

namespace {

// Status and texts of one reading, copied out so that they outlive the store.
struct Read {
  int status = 0;
  std::vector<std::string> items;
};

// Reads the text in mode 2 and cleans the store up before returning. A refused text leaves items
// empty, because there is no store to read.
Read readText(const char* text) {
  Read r;
  LpEvalStore* store = nullptr;
  r.status = LpEval(text, 2, &store);
  if (store) r.items = lptest::sublistTexts(store);
  // A store must come back exactly when the status is 0. Empty text counts as success: it gives a
  // store without sublists.
  EXPECT_EQ(store != nullptr, r.status == 0) << text;
  LpEvalCleanup(store);
  return r;
}

struct ReadCase {
  const char* text;
  int status;
  std::vector<std::string> items;
};

// Takes the bounds of a table so that tables of different lengths share one loop. Failures are
// recorded without stopping, and each names its text.
void check(const ReadCase* begin, const ReadCase* end) {
  for (const ReadCase* c = begin; c != end; ++c) {
    const Read r = readText(c->text);
    EXPECT_EQ(r.status, c->status) << c->text;
    EXPECT_EQ(r.items, c->items) << c->text;
  }
}

// A range keeps its direction, so 5:3 gives 5, 4, 3, and it may stop short of its end, as 1:10:4
// gives 1, 5, 9. "1 T 5 B 2" reads the same way as a range with a step. U and V come out in the
// reverse of their written order with Side last, and numbers keep their spelling, so .5 stays .5.
// An unknown word alone and one followed by a number have different statuses.
TEST(LpEvalPicklistRead, TableOfTexts) {
  const int syntax = LP_STS_READ_SYNTAX;
  const ReadCase cases[] = {
      {"Node 1:3", 0, {"(Node (Id 1))", "(Node (Id 2))", "(Node (Id 3))"}},
      {"Node 5:3", 0, {"(Node (Id 5))", "(Node (Id 4))", "(Node (Id 3))"}},
      {"Element 1:10:4", 0, {"(Element (Id 1))", "(Element (Id 5))", "(Element (Id 9))"}},
      {"Node 1 T 5 B 2, 9", 0, {"(Node (Id 1))", "(Node (Id 3))", "(Node (Id 5))", "(Node (Id 9))"}},
      {"Surface 5.2", 0, {"(Surface (Label 5.2))"}},
      {"Solid 4:5.1.2.3", 0, {"(Solid (Label 4.1.2.3))", "(Solid (Label 5.1.2.3))"}},
      {"Frame 7", 0, {"(Coord (Label 7))"}},
      {"MPC 3 Connector 4 Grid 2 Ctor 5",
       0,
       {"(MPC (Id 3))", "(Connector (Id 4))", "(Grid (Label 2))", "(Connector (Id 5))"}},
      {"Surface 1 (U 0.5)(V 0.25)", 0, {"(Surface (Label 1) (v 0.25) (u 0.5))"}},
      {"Curve 2.1 (Side 3)(V .5)(U 1)", 0, {"(Curve (Label 2.1) (u 1) (v .5) (Side 3))"}},
      {"[1 2 3 Coord 5]", 0, {"(PointImmediate 1 2 3 5)"}},
      {"[1,2,3] <0 0 -1>", 0, {"(PointImmediate 1 2 3)", "(VectorImmediate 0 0 -1)"}},
      {"[x yn Z2]", 0, {"(PointImmediate X YN Z2)"}},
      {"PointImmediate 1 2 3 ScreenPick 4 5 6 VectorImmediate 0 1 0",
       0,
       {"(PointImmediate 1 2 3)", "(ScreenPick 4 5 6)", "(VectorImmediate 0 1 0)"}},
      {"{[0 0 0] [0 0 1]}", 0, {"(AxisImmediate (PointImmediate 0 0 0) (PointImmediate 0 0 1))"}},
      {"{Point 3 ScreenPick 1 1 1}", 0, {"(AxisImmediate (Point (Label 3)) (ScreenPick 1 1 1))"}},
      {"(Node 1 Point 2) , ()", 0, {"((Node (Id 1)) (Point (Label 2)))", "~", "()"}},
      {"12", 0, {"12"}},
      {"", 0, {}},
      {"rr", LP_STS_READ_UNKNOWN_WORD, {}},
      {"Axis", LP_STS_READ_UNKNOWN_WORD, {}},
      {"Plane Immediate 1 2 3", LP_STS_READ_UNKNOWN_WORD, {}},
      {"rr 5", syntax, {}},
      {"Node", syntax, {}},
      {"Surface 1.2:3", syntax, {}},
      {"Surface 1 (V 1)", syntax, {}},
      {"Surface 1 (U 1)(Side 2)(V 3)", syntax, {}},
      {"Surface 1.2.3.4.5", syntax, {}},
      {"Node 1 )", syntax, {}},
      {"(Node 1", syntax, {}},
      {"[1 2]", syntax, {}},
      {"{[0 0 0] Curve 1}", syntax, {}},
  };
  check(std::begin(cases), std::end(cases));
}

// The two texts differ just in depth, which fixes the limit: 64 open groups are read and the 65th
// is refused.
TEST(LpEvalPicklistRead, GroupsNestSixtyFourDeep) {
  const std::string ok = std::string(64, '(') + "Node 1" + std::string(64, ')');
  EXPECT_EQ(readText(ok.c_str()).status, 0);
  const std::string deep = std::string(65, '(') + "Node 1" + std::string(65, ')');
  EXPECT_EQ(readText(deep.c_str()).status, LP_STS_READ_TOO_DEEP);
}

using LpReaderModel = lptest::LpModel;

// Ids from a filter or from a range ending in # are looked up in the model, while plain ids are
// not. Element 5 is therefore missing from 1:# and from GE 5:6, yet "Element 5" by itself still
// gives a sublist. The # stands for the highest id, so Node 7:# ends at 9. Connector 12 lies in
// all three connector ranges but comes out once, because each filter keeps just its own kind.
TEST_F(LpReaderModel, FiltersAndWalksReadTheModel) {
  const ReadCase cases[] = {
      {"GE2DL4 1:100", 0, {"(Element (Id 1))", "(Element (Id 2))", "(Element (Id 4))", "(Element (Id 6))"}},
      {"Quad8 1:6", 0, {"(Element (Id 3))"}},
      {"GE 5:6", 0, {"(Element (Id 6))"}},
      {"Element 1:#",
       0,
       {"(Element (Id 1))", "(Element (Id 2))", "(Element (Id 3))", "(Element (Id 4))", "(Element (Id 6))"}},
      {"Node 7:#", 0, {"(Node (Id 7))", "(Node (Id 8))", "(Node (Id 9))"}},
      {"Node 1:# Element 5",
       0,
       {"(Node (Id 1))", "(Node (Id 2))", "(Node (Id 3))", "(Node (Id 4))", "(Node (Id 5))", "(Node (Id 6))",
        "(Node (Id 7))", "(Node (Id 8))", "(Node (Id 9))", "(Element (Id 5))"}},
      {"Connector 1:#", 0, {"(Connector (Id 10))", "(Connector (Id 11))", "(Connector (Id 12))"}},
      {"Spotweld 1:20 Fast 11 12 Seam 12", 0, {"(Connector (Id 10))", "(Connector (Id 11))", "(Connector (Id 12))"}},
  };
  check(std::begin(cases), std::end(cases));
}

}  // namespace
