// Evaluation store: heap blocks, list text, sublist walk, fetch and print,
// attribute reads with their conversions, and the Token operation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lp/decoder/lpdecoder.h"
#include "lp/eval/lpevalops.h"
#include "lp/eval/lpstore.h"
#include "sm/interface/sminit.h"
#include "tests/lp/eval/lptestlist.h"
#include "utilities/memory/mem.h"

namespace {

using lptest::sublistTexts;

// A store evaluated from list text (mode 1); freed with the fixture.
class LpStoreTest : public ::testing::Test {
 protected:
  // Runs even when a fatal assertion ends a test early. A test that never calls eval leaves store_
  // null, which LpEvalCleanup accepts. Stores a test makes itself with LpEvalUtil are not covered
  // and must be freed in the test.
  void TearDown() override { LpEvalCleanup(store_); }
  // Frees the previous store first, so node pointers taken from an earlier eval dangle afterwards.
  // store_ is nulled before the call so that a failed LpEval cannot leave TearDown with a freed
  // store; the status is kept in status_.
  LpEvalStore* eval(const char* text, int mode = 1) {
    LpEvalCleanup(store_);
    store_ = nullptr;
    status_ = LpEval(text, mode, &store_);
    return store_;
  }
  LpEvalStore* store_ = nullptr;
  int status_ = 0;
};

TEST_F(LpStoreTest, HeapSpaceRoundsToEightAndGrowsAtTheFront) {
  LpEvalStore* s = LpEvalUtil();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(LpCurrentStore(), s);
  EXPECT_EQ(s->blocks->capacity, 32768);
  void* a = nullptr;
  ASSERT_EQ(LpGetHeapSpace(s, 1, &a), 0);
  EXPECT_EQ(s->blocks->used, 8);
  // A request of 0 bytes still takes a full unit of 8, so used goes from 8 to 16.
  ASSERT_EQ(LpGetHeapSpace(s, 0, &a), 0);
  EXPECT_EQ(s->blocks->used, 16);
  LpStoreBlock* first = s->blocks;
  // 32769 rounds up to 32776, more than the default capacity of 32768, so the request gets a block
  // of its own size, linked in front of the first.
  ASSERT_EQ(LpGetHeapSpace(s, 32769, &a), 0);
  EXPECT_NE(s->blocks, first);
  EXPECT_EQ(s->blocks->capacity, 32776);  // the rounded request
  EXPECT_EQ(s->blocks->next, first);
  // First fit: a small request still comes from the older block.
  ASSERT_EQ(LpGetHeapSpace(s, 9, &a), 0);
  // 9 rounds up to 16, and with the 16 bytes already used that makes 32. The front block has no
  // room left, since the large request filled it.
  EXPECT_EQ(first->used, 32);
  EXPECT_EQ(LpEvalCleanup(s), 0);
  EXPECT_EQ(LpCurrentStore(), nullptr);
  EXPECT_EQ(LpEvalCleanup(nullptr), 0);
}

TEST_F(LpStoreTest, BadModeLeavesNoStore) {
  EXPECT_EQ(eval("Node 1:3", 12), nullptr);
  EXPECT_EQ(status_, LP_STS_BAD_MODE);
  EXPECT_EQ(eval("Node 1", 0), nullptr);
  EXPECT_EQ(status_, LP_STS_BAD_MODE);
}

TEST_F(LpStoreTest, ListTextReadsNestedLists) {
  ASSERT_NE(eval("(Node (Id 1)) (Point (Label 2 3)) ()\n(Node)"), nullptr);
  EXPECT_EQ(sublistTexts(store_), (std::vector<std::string>{"(Node (Id 1))", "(Point (Label 2 3))", "()", "(Node)"}));
  LpEvalStore* s = LpEvalUtil();
  LpNode* node = nullptr;
  // Each failing parse reports its own status: a close before any open, then two lists still open
  // at the end of the text. The store stays usable for the parses that follow.
  EXPECT_EQ(LpEvalParseText(s, ")", &node), LP_STS_PARSE_CLOSE_FIRST);
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(LpEvalParseText(s, "(a (b", &node), LP_STS_PARSE_UNCLOSED);
  // A bare word becomes a string atom, not a list of one element.
  ASSERT_EQ(LpEvalParseText(s, "word", &node), 0);
  EXPECT_EQ(node->type, LP_ATOM_STRING);
  EXPECT_STREQ(static_cast<const char*>(node->value), "word");
  // An empty list is an atom of type nil, not a pair, so code that walks lists has to test the
  // type before following value.
  ASSERT_EQ(LpEvalParseText(s, "()", &node), 0);
  EXPECT_EQ(node->type, LP_ATOM_NIL);
  LpEvalCleanup(s);
}

TEST_F(LpStoreTest, ListTextTokens) {
  const char* text = "  ab(c)\n[1,2]";
  std::vector<std::string> tokens;
  // The loop passes text as both input and output, so each call resumes where the last one ended.
  // start points into the original text without a terminator there, hence the copy by length.
  // Blanks are dropped, while brackets and the newline are tokens of their own and the comma stays
  // inside "1,2".
  const char* start = nullptr;
  int length = 0;
  while (LpListTextToken(text, &start, &length, &text) == 0) tokens.emplace_back(start, static_cast<size_t>(length));
  EXPECT_EQ(tokens, (std::vector<std::string>{"ab", "(", "c", ")", "\n", "[", "1,2", "]"}));
}

TEST_F(LpStoreTest, NextResetTypeAndCount) {
  ASSERT_NE(eval("(Node 1)"), nullptr);
  // Stepping off the only sublist reports LAST_SUBLIST once; further steps report END_OF_LIST. The
  // cursor is nil from the first of these on, so a type query fails until a reset.
  EXPECT_EQ(LpSublistNext(store_), LP_STS_LAST_SUBLIST);
  EXPECT_EQ(LpSublistNext(store_), LP_STS_END_OF_LIST);
  int type = 0;
  EXPECT_EQ(LpSublistType(store_, -1, &type), LP_STS_NIL_CURRENT);
  EXPECT_EQ(LpSublistReset(store_), 0);
  EXPECT_EQ(LpSublistType(store_, 512, &type), 0);
  EXPECT_EQ(type, 512);

  ASSERT_NE(eval("(Node 1) (Point 2) (Node 3) (Grid 4) (Element 5) (Float (Value 2.5)) (Connector 6)"), nullptr);
  int count = 0;
  ASSERT_EQ(LpSublistNext(store_), 0);
  // Saved to show that counting leaves the cursor alone. The cursor is on Point, yet both Node
  // sublists are counted, so the count starts at the head and not at the cursor.
  LpNode* at = store_->current;
  EXPECT_EQ(LpSublistCount(store_, 512, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(store_->current, at);
  // These four bits cover the five sublists that are not Node, so at least two of them share a
  // bit.
  EXPECT_EQ(LpSublistCount(store_, 4 | 1024 | 16384 | 2097152, &count), 0);
  EXPECT_EQ(count, 5);
  // A type outside the mask is an error, but the type found is still written: 4 for the Point
  // under the cursor.
  EXPECT_EQ(LpSublistType(store_, 512, &type), LP_STS_TYPE_NOT_IN_MASK);
  EXPECT_EQ(type, 4);
  EXPECT_EQ(LpSublistType(store_, 0, &type), LP_STS_ZERO_MASK);

  ASSERT_NE(eval("(Frobnicate 1) (Node 2)"), nullptr);
  EXPECT_EQ(LpSublistType(store_, -1, &type), LP_STS_UNKNOWN_CLASS);
  // One unknown name fails the whole count, even though a valid Node follows it.
  EXPECT_EQ(LpSublistCount(store_, -1, &count), LP_STS_UNKNOWN_CLASS);
  // The first element is itself a list, so there is no name from which to take a type.
  ASSERT_NE(eval("((a) 2)"), nullptr);
  EXPECT_EQ(LpSublistType(store_, -1, &type), LP_STS_NOT_A_SUBLIST);
  // Empty text gives a valid store with nothing under the cursor. Counting it is an error, and
  // count is set to 0 rather than left at its old value.
  ASSERT_NE(eval(""), nullptr);
  EXPECT_EQ(LpSublistCount(store_, -1, &count), LP_STS_NIL_CURRENT);
  EXPECT_EQ(count, 0);
}

TEST_F(LpStoreTest, FetchStopsAtTheLastPieceThatFits) {
  ASSERT_NE(eval("(Node (Id 12) (Label 7))"), nullptr);
  const std::string full = "(Node (Id 12) (Label 7))";
  char buf[64];
  int length = 0;
  // The room includes the terminator and the returned length does not: the text has 24 characters,
  // so 25 bytes are just enough.
  ASSERT_EQ(LpSublistFetch(store_, static_cast<int>(full.size()) + 1, buf, &length), 0);
  EXPECT_EQ(std::string(buf), full);
  EXPECT_EQ(length, static_cast<int>(full.size()));
  // With 24 bytes the last parenthesis no longer fits. The buffer still holds a terminated prefix,
  // so the status is the sign that text was cut.
  EXPECT_EQ(LpSublistFetch(store_, static_cast<int>(full.size()), buf, &length), LP_STS_FETCH_TOO_SMALL);
  EXPECT_EQ(std::string(buf), "(Node (Id 12) (Label 7)");
  // 7 bytes hold "(Node " with its blank and the terminator, which gives length 6.
  EXPECT_EQ(LpSublistFetch(store_, 7, buf, &length), LP_STS_FETCH_TOO_SMALL);
  EXPECT_EQ(std::string(buf), "(Node ");
  EXPECT_EQ(length, 6);
}

TEST_F(LpStoreTest, PrintIndentsEveryThirdLevel) {
  // LpPrintList adds the parentheses of the outer list, which makes (c) the fourth open level and
  // puts it on a new line after two blanks. LpPrintSublist starts one level further in, so (c) is
  // the third level and stays on the line.
  ASSERT_NE(eval("(a (b (c)))"), nullptr);
  testing::internal::CaptureStdout();
  EXPECT_EQ(LpPrintList(store_), 0);
  EXPECT_EQ(LpPrintSublist(store_), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "((a (b \n  (c))))\n(a (b (c)))\n");
}

TEST_F(LpStoreTest, AttributesConvertStringValues) {
  ASSERT_NE(eval("(Node (Label 12.7) (Id abc) (ClassName Field) (NodeList 3 4 5) (ParseSubclassTopologicalContext 2 "
                 "1.9 0) (NodeCount) (Error (FaceNumber 14000123)))"),
            nullptr);
  int i = 0;
  float r = 0;
  // Values read from text are string atoms and are converted on each read. An integer read drops
  // the fraction, 12.7 to 12, while a real read of the same item keeps it.
  EXPECT_EQ(LpSublistAttributeGetInt(store_, 2, &i), 0);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(LpSublistAttributeGetFloat(store_, 2, &r), 0);
  EXPECT_FLOAT_EQ(r, 12.7f);
  EXPECT_EQ(LpSublistAttributeGetInt(store_, 1, &i), LP_STS_COERCE_NOT_INTEGER);
  EXPECT_EQ(LpSublistAttributeGetFloat(store_, 1, &r), LP_STS_COERCE_NOT_REAL);
  // A status of 0 does not prove that a number was written: for this item the read succeeds and
  // leaves i alone, which the preset -5 shows. The text abc under attribute 1 fails instead.
  i = -5;
  EXPECT_EQ(LpSublistAttributeGetInt(store_, 14, &i), 0);  // the text Field
  EXPECT_EQ(i, -5);
  char text[8];
  int length = 0;
  EXPECT_EQ(LpSublistAttributeGet(store_, 2, LP_VALUE_STRING, sizeof text, text, &length), 0);
  EXPECT_STREQ(text, "12.7");
  EXPECT_EQ(length, 4);
  // "12.7" needs 5 bytes with its terminator, so 4 are refused although the length reported above
  // is 4.
  EXPECT_EQ(LpSublistAttributeGet(store_, 2, LP_VALUE_STRING, 4, text, &length), LP_STS_COERCE_TOO_SMALL);
  int ids[3] = {};
  // Sizes and lengths of arrays are in bytes, not elements: three ints give 12, and the room of 8
  // tried below would hold only two of them.
  EXPECT_EQ(LpSublistAttributeGetIntArray(store_, 21, sizeof ids, ids, &length), 0);
  EXPECT_EQ(length, 12);
  EXPECT_EQ(std::vector<int>(ids, ids + 3), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(LpSublistAttributeGetIntArray(store_, 21, 8, ids, &length), LP_STS_COERCE_TOO_SMALL);
  int context[3] = {};
  // Each array element is cut to an integer like a single value, so 1.9 becomes 1.
  EXPECT_EQ(LpSublistAttributeGet(store_, 25, LP_VALUE_INT_ARRAY, sizeof context, context, &length), 0);
  EXPECT_EQ(std::vector<int>(context, context + 3), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(length, 12);
  // The item is present but holds only its name, which is a different status from an item that is
  // absent.
  EXPECT_EQ(LpSublistAttributeGetInt(store_, 20, &i), LP_STS_ATTR_NO_VALUE);
  // The number stored inside the Error item comes back as the return status and not through i, so
  // callers can meet statuses that come from the data.
  EXPECT_EQ(LpSublistAttributeGetInt(store_, 17, &i), 14000123);  // from the Error item
  EXPECT_EQ(LpSublistAttributeGetInt(store_, 18, &i), LP_STS_ATTR_NOT_FOUND);
  EXPECT_EQ(LpSublistAttributeGetInt(store_, 0, &i), LP_STS_ATTR_BAD_CODE);
  EXPECT_EQ(LpSublistAttributeGetInt(store_, 45, &i), LP_STS_ATTR_BAD_CODE);
  EXPECT_EQ(LpSublistAttributeGet(store_, 2, 6, 4, &i, &length), LP_STS_COERCE_BAD_TYPE);
  // Moves past the only sublist. Attribute reads report a nil cursor with a status of their own,
  // not the one LpSublistType uses.
  LpSublistNext(store_);
  EXPECT_EQ(LpSublistAttributeGetInt(store_, 2, &i), LP_STS_ATTR_NIL_CURRENT);
}

TEST_F(LpStoreTest, IntegerAndArrayAtoms) {
  LpEvalStore* s = LpEvalUtil();
  void* space = nullptr;
  // Parsed words become string atoms, so the integer and array atoms are built by hand. One
  // request holds the node and, right behind it at atom + 1, its value. Both belong to the store's
  // heap and go away with LpEvalCleanup.
  ASSERT_EQ(LpGetHeapSpace(s, sizeof(LpNode) + 8, &space), 0);
  auto* atom = static_cast<LpNode*>(space);
  *atom = LpNode{LP_NODE_ATOM, LP_ATOM_INTEGER, reinterpret_cast<int*>(atom + 1), 0, nullptr};
  *reinterpret_cast<int*>(atom + 1) = 42;
  int i = 0, length = 0;
  float r = -1.0f;
  EXPECT_EQ(LpCOERCE(atom, LP_VALUE_INT, 4, &i, &length), 0);
  EXPECT_EQ(i, 42);
  EXPECT_EQ(length, 4);
  testing::internal::CaptureStdout();
  // An unsupported conversion prints a message but returns 0. The output stays untouched and only
  // the length of 0 tells the caller that nothing was converted.
  EXPECT_EQ(LpCOERCE(atom, LP_VALUE_REAL, 4, &r, &length), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "LpCOERCE does not support int/float conversion yet!\n");
  EXPECT_EQ(r, -1.0f);
  EXPECT_EQ(length, 0);
  char text[4];
  // 3 bytes are exactly "42" and its terminator.
  EXPECT_EQ(LpCOERCE(atom, LP_VALUE_STRING, 3, text, &length), 0);
  EXPECT_STREQ(text, "42");
  EXPECT_EQ(length, 2);

  ASSERT_EQ(LpGetHeapSpace(s, sizeof(LpNode) + 16, &space), 0);
  auto* array = static_cast<LpNode*>(space);
  auto* value = reinterpret_cast<LpArrayValue*>(array + 1);
  // The byte count covers the words only: two floats of 4 bytes each.
  value->bytes = 8;
  const float xy[2] = {1.5f, -2.0f};
  std::memcpy(value->words, xy, 8);
  *array = LpNode{LP_NODE_ATOM, LP_ATOM_ARRAY, value, 0, nullptr};
  float out[2] = {};
  EXPECT_EQ(LpCOERCE(array, LP_VALUE_REAL_ARRAY, 8, out, &length), 0);
  EXPECT_EQ(out[0], 1.5f);
  EXPECT_EQ(out[1], -2.0f);
  EXPECT_EQ(length, 8);
  // The status is one of the REALS group that LpCopyReals returns, not a COERCE status, so callers
  // must expect both groups from LpCOERCE.
  EXPECT_EQ(LpCOERCE(array, LP_VALUE_REAL_ARRAY, 4, out, &length), LP_STS_REALS_ARRAY_TOO_BIG);
  testing::internal::CaptureStdout();
  EXPECT_EQ(LpCOERCE(array, LP_VALUE_STRING, 8, text, &length), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "LpCOERCE does not support blob/stringconversion yet!\n");
  int count = 0;
  EXPECT_EQ(LpCopyReals(array, 0, out, &count), LP_STS_REALS_NO_ROOM);
  LpNode nil{LP_NODE_ATOM, LP_ATOM_NIL, nullptr, 0, nullptr};
  EXPECT_EQ(LpCOERCE(&nil, LP_VALUE_INT, 4, &i, &length), LP_STS_COERCE_NIL);
  EXPECT_EQ(LpCopyReals(&nil, 1, out, &count), LP_STS_REALS_NIL);
  LpEvalCleanup(s);
}

TEST_F(LpStoreTest, TokenClassifiesEachAtom) {
  LpEvalStore* s = LpEvalUtil();
  LpNode* expression = nullptr;
  // An expression is a verb, an operation and an argument list, here one argument for each kind of
  // atom.
  ASSERT_EQ(LpEvalParseText(s, "(Evaluate Token (12 3.5 1e3 ~ F:steel M:alu abc))", &expression), 0);
  // The result goes straight to the head of the store, where sublistTexts can walk it after its
  // reset.
  ASSERT_EQ(LpEvalExpression(s, expression, &s->head), 0);
  // The prefixes F: and M: choose Field and Material and are removed from the value. Numbers keep
  // their spelling, so 1e3 is not rewritten as 1000.
  EXPECT_EQ(sublistTexts(s),
            (std::vector<std::string>{"(Integer (Value 12))", "(Float (Value 3.5))", "(Float (Value 1e3))",
                                      "(Null (Value ~))", "(Field (Value steel))", "(Material (Value alu))",
                                      "(String (Value abc))"}));
  LpNode* result = nullptr;
  // The additional parentheses make the argument a list, and Token accepts atoms only.
  ASSERT_EQ(LpEvalParseText(s, "(Evaluate Token ((12)))", &expression), 0);
  EXPECT_EQ(LpEvalExpression(s, expression, &result), LP_STS_TOKEN_NOT_ATOM);
  ASSERT_EQ(LpEvalParseText(s, "(Evaluate Token)", &expression), 0);
  EXPECT_EQ(LpEvalExpression(s, expression, &result), LP_STS_EXPR_TOO_SHORT);
  ASSERT_EQ(LpEvalParseText(s, "(Frobnicate Token (1))", &expression), 0);
  EXPECT_EQ(LpEvalExpression(s, expression, &result), LP_STS_EXPR_BAD_VERB);
  // Here the verb's place holds a list, which is told apart from a word that is not a known verb.
  ASSERT_EQ(LpEvalParseText(s, "((Evaluate) Token (1))", &expression), 0);
  EXPECT_EQ(LpEvalExpression(s, expression, &result), LP_STS_EXPR_NO_VERB);
  ASSERT_EQ(LpEvalParseText(s, "(Evaluate Frobnicate (1))", &expression), 0);
  EXPECT_EQ(LpEvalExpression(s, expression, &result), LP_STS_EXPR_BAD_OPERATION);
  LpEvalCleanup(s);
  // Mode 3 runs Token over the read pick list.
  ASSERT_NE(eval("12 3.5 ,", 3), nullptr);
  // The lone comma of the pick list arrives as ~ and is classified as Null.
  EXPECT_EQ(sublistTexts(store_),
            (std::vector<std::string>{"(Integer (Value 12))", "(Float (Value 3.5))", "(Null (Value ~))"}));
}

TEST_F(LpStoreTest, ListLengthAndIntText) {
  LpEvalStore* s = LpEvalUtil();
  LpNode* list = nullptr;
  ASSERT_EQ(LpEvalParseText(s, "(a b)", &list), 0);
  EXPECT_EQ(LpListLength(list), 2);
  ASSERT_EQ(LpEvalParseText(s, "()", &list), 0);
  EXPECT_EQ(LpListLength(list), 0);
  char text[12];
  // Written as a difference because 2147483648 does not fit an int. The result has 11 characters,
  // so the buffer of 12 is just large enough with the terminator.
  LpIntToText(-2147483647 - 1, text);
  EXPECT_STREQ(text, "-2147483648");
  LpEvalCleanup(s);
}

}  // namespace

namespace {

TEST(LpExpandText, BackQuotesAreEvaluated) {
  SmInit();
  char* out = nullptr;
  ASSERT_EQ(LpExpandText("Node `1+2`:`2*4`", &out), 0);
  EXPECT_STREQ(out, "Node 3:8");
  MEM_FREE(MEM_APPL_LP, out);
  // The back quote is never closed. A failed call sets out to null, which also clears the pointer
  // freed just above.
  EXPECT_EQ(LpExpandText("Node `1", &out), LP_STS_EXPAND_FAILED);
  EXPECT_EQ(out, nullptr);
  // Empty text is a success with an allocated empty string that the caller must free; null text is
  // an error.
  ASSERT_EQ(LpExpandText("", &out), 0);
  EXPECT_STREQ(out, "");
  MEM_FREE(MEM_APPL_LP, out);
  EXPECT_EQ(LpExpandText(nullptr, &out), LP_STS_EXPAND_NO_TEXT);

  LpDecoderNode* first = nullptr;
  int count = 0;
  // The decoder expands the text before reading it, so the range starts at the computed 6.
  ASSERT_EQ(LpPicklistDecoder("Node `2*3`", &first, &count), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(first->from, 6);
  LpPicklistDecoderCleanUp(first);
  EXPECT_EQ(LpPicklistDecoder("Node `", &first, &count), LP_STS_EXPAND_FAILED);
  EXPECT_EQ(first, nullptr);

  LpEvalStore* store = nullptr;
  ASSERT_EQ(LpEval("Node `5-1`", 2, &store), 0);
  EXPECT_EQ(lptest::sublistTexts(store), (std::vector<std::string>{"(Node (Id 4))"}));
  LpEvalCleanup(store);
  // store still holds the address freed on the line above, so the failing call has to overwrite it
  // with null.
  EXPECT_EQ(LpEval("Node `", 2, &store), LP_STS_EXPAND_FAILED);
  EXPECT_EQ(store, nullptr);
}

}  // namespace
