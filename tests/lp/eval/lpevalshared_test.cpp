// Operations shared by the list evaluators: error attributes, appending to
// sublists and to the result, the expression tokenizer, the attribute name
// search, the geometry record readers and the solid orientation test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "geom/eval/geosolid.h"
#include "lp/eval/lpconstructgeo.h"
#include "lp/eval/lpevalitems.h"
#include "lp/eval/lpstore.h"
#include "lp/main/lpgeomrec.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/lp/eval/lptestlist.h"

namespace {

// Each test gets its own store. The parsed lists live in it, so no node may be used after
// TearDown.
class LpEvalShared : public ::testing::Test {
 protected:
  void SetUp() override { store_ = LpEvalStoreCreate(LP_STORE_BLOCK_SIZE); }
  void TearDown() override { LpEvalCleanup(store_); }
  // Records a parse failure and returns whatever node was set, which may be null. A fatal
  // assertion cannot be used here, because it needs a function returning void.
  LpNode* parse(const char* text) {
    LpNode* n = nullptr;
    EXPECT_EQ(LpEvalParseText(store_, text, &n), 0) << text;
    return n;
  }
  // The printed form of a list, atoms as their texts.
  static std::string show(const LpNode* n) {
    if (!n) return "null";
    // Nil is an atom with a type of its own and is printed as "()", apart from atoms with text.
    if (n->kind == LP_NODE_ATOM) return n->type == LP_ATOM_NIL ? "()" : static_cast<const char*>(n->value);
    std::string out = "(";
    // Stops at the first cell that is not a pair. The closing nil is not printed, and neither is a
    // text atom standing in its place.
    for (const LpNode* p = n; p && p->kind == LP_NODE_PAIR; p = p->next) {
      if (p != n) out += " ";
      out += show(static_cast<const LpNode*>(p->value));
    }
    return out + ")";
  }
  LpEvalStore* store_ = nullptr;
};

// The status passed in is also the return value, so a caller can record and return an error in one
// step. A status of 0 is recorded like any other.
TEST_F(LpEvalShared, ErrorAttributeKeepsTheStatus) {
  LpNode* s = parse("(Node (Id 4))");
  EXPECT_EQ(LpaEvalError(store_, "Location", 14000152, s), 14000152);
  EXPECT_EQ(show(s), "(Node (Id 4) (Error (Location 14000152)))");
  EXPECT_EQ(LpaEvalError(store_, "Location", 0, s), 0);
  EXPECT_EQ(show(s), "(Node (Id 4) (Error (Location 14000152)) (Error (Location 0)))");
  // A target that is not a list: nothing appended, the status still returned.
  LpNode* atom = parse("Word");
  EXPECT_EQ(LpaEvalError(store_, "Id", 14000178, atom), 14000178);
  EXPECT_EQ(show(atom), "Word");
}

TEST_F(LpEvalShared, AppendToListsNilAndAtoms) {
  LpNode* s = parse("(Node (Id 1))");
  // The list is changed in place, so the pointer s shows the longer list afterwards.
  EXPECT_EQ(LpaAPPEND(store_, s, parse("((Label 1) (Location x))")), 0);
  EXPECT_EQ(show(s), "(Node (Id 1) (Label 1) (Location x))");
  // A nil target becomes the appended list.
  LpNode* nil = parse("()");
  // An empty list is parsed as a nil atom, not as a pair. The append has to turn this very node
  // into the first pair, since the caller keeps the same pointer.
  ASSERT_EQ(nil->kind, LP_NODE_ATOM);
  EXPECT_EQ(LpaAPPEND(store_, nil, parse("(Element (Id 2))")), 0);
  EXPECT_EQ(show(nil), "(Element (Id 2))");
  EXPECT_EQ(LpaAPPEND(store_, parse("Word"), parse("(a)")), LP_STS_APPEND_TO_ATOM);
  // A list whose last pair ends in a text atom instead of nil.
  LpNode* dotted = parse("(a b)");
  // The second cell's next is the closing nil; replacing it with an atom gives a list that the
  // append cannot extend.
  dotted->next->next = parse("c");
  EXPECT_EQ(LpaAPPEND(store_, dotted, parse("(d)")), LP_STS_APPEND_UNTERMINATED);
}

TEST_F(LpEvalShared, ExtendSplicesOntoTheResult) {
  LpNode* nil = nullptr;
  ASSERT_EQ(LpNewNilNode(store_, &nil), 0);
  // Head and current both start on the nil node, which the first call turns into the result. Later
  // calls go on from where the last one ended.
  store_->head = store_->current = nil;
  LpaEXTEND(store_, parse("((Node (Id 1)) (Node (Id 2)))"));
  // An atom is no list of sublists, so it leaves the result as it was and the next list still
  // joins on.
  LpaEXTEND(store_, parse("Atom"));
  LpaEXTEND(store_, parse("((Element (Id 3)))"));
  EXPECT_EQ(show(store_->head), "((Node (Id 1)) (Node (Id 2)) (Element (Id 3)))");
  EXPECT_EQ(lptest::sublistTexts(store_).size(), 3u);
}

// A new cell comes as an empty pair, with neither value nor next set. Without a store, getting a
// cell reports no memory and returning one gives -1.
TEST_F(LpEvalShared, NewAndReturnedCells) {
  LpNode* cell = nullptr;
  ASSERT_EQ(LpaGetNewNode(store_, &cell), 0);
  EXPECT_EQ(cell->kind, LP_NODE_PAIR);
  EXPECT_EQ(cell->value, nullptr);
  EXPECT_EQ(cell->next, nullptr);
  EXPECT_EQ(LpaReturnNode(store_), 0);
  EXPECT_EQ(LpaReturnNode(nullptr), -1);
  EXPECT_EQ(LpaGetNewNode(nullptr, &cell), LP_STS_NO_MEMORY);
}

TEST_F(LpEvalShared, TokensOfTheListReader) {
  const auto tokens = [](const char* text) {
    std::vector<std::string> out;
    // Bounds the loop in case the tokenizer stops moving forward.
    for (int guard = 0; guard < 64; ++guard) {
      const char* start = nullptr;
      int length = 0;
      // The call moves text on to the rest of the input. A token is a start and a length within
      // that input and has no terminator of its own; length 0 marks the end.
      EXPECT_EQ(LpParseToken(text, &start, &length, &text), 0);
      if (length == 0) break;
      out.emplace_back(start, static_cast<size_t>(length));
    }
    return out;
  };
  using T = std::vector<std::string>;
  // A comma after a token merely separates, with or without blanks around it. A comma with no
  // token before it stands for an empty place and gives "~".
  EXPECT_EQ(tokens("(Node 1, 2)"), (T{"(", "Node", "1", "2", ")"}));
  EXPECT_EQ(tokens("a/b"), (T{"a", "b"}));
  EXPECT_EQ(tokens(",x"), (T{"~", "x"}));
  EXPECT_EQ(tokens("  [x]<y>{z}"), (T{"[", "x", "]", "<", "y", ">", "{", "z", "}"}));
  EXPECT_EQ(tokens("ab\n"), (T{"ab"}));
  EXPECT_EQ(tokens("a , b"), (T{"a", "b"}));
}

TEST_F(LpEvalShared, TagSearchIsExact) {
  LpNode* s = parse("(Node (label 3) (Label 4) (Id 5))");
  LpNode* tag = nullptr;
  // The lower-case "label" comes first in the list but is passed over, so the cell found is the
  // one in front of 4.
  ASSERT_EQ(LpaSearchForTag(store_, "Label", s, &tag), 0);
  ASSERT_NE(tag, nullptr);
  // The name cell itself: renaming it renames the attribute.
  tag->value = const_cast<char*>("Renamed");
  EXPECT_EQ(show(s), "(Node (label 3) (Renamed 4) (Id 5))");
  // A failed search also clears the tag, which still held the cell found before.
  EXPECT_EQ(LpaSearchForTag(store_, "ID", s, &tag), LP_STS_TAG_NOT_FOUND);
  EXPECT_EQ(tag, nullptr);
  EXPECT_EQ(LpItemFind(s, 2), nullptr) << "attribute names compare case included";
  EXPECT_NE(LpItemFind(s, 1), nullptr);
}

// Copies the bits of the number, narrowed to single precision, into an integer word. Using memcpy
// avoids reading a float through an integer pointer, which the language does not allow.
int32_t realWord(double x) {
  const float f = static_cast<float>(x);
  int32_t w = 0;
  std::memcpy(&w, &f, 4);
  return w;
}

// A block solid with edge lengths a, b, c along x, y, z: (a u, b v, c w).
std::vector<int32_t> blockSolid(double a, double b, double c) {
  // The header is one word shorter than its length constant because that constant counts from 1.
  // The first coefficient pushed below then lands on the word that blob[5] names.
  std::vector<int32_t> blob(SGM_SOLID_HEADER_LENGTH - 1, 0);
  blob[0] = SGM_SOLID_FORM_BLOCK;
  blob[5] = SGM_SOLID_HEADER_LENGTH;
  for (int i : {19, 21, 23}) blob[i] = realWord(1.0);
  for (double x : {a, b, c}) blob.push_back(realWord(x));
  // The total length can be set only after the coefficients have been added.
  blob[1] = static_cast<int32_t>(blob.size());
  return blob;
}

// The sign of a * b * c decides: 24 gives flag 0 and -24 gives flag 1. With c = 0 the product
// vanishes, so the status is 1 and the flag keeps its starting -7.
TEST(LpSolidOrientation, HandednessOfTheParametrisation) {
  struct {
    double a, b, c;
    int status, flag;
  } cases[] = {
      {2, 3, 4, 0, 0},   // (du, dv, dw) = (x, y, z): right-handed
      {2, 3, -4, 0, 1},  // w runs along -z: left-handed
      {-2, 3, 4, 0, 1},  // u runs along -x
      {2, 3, 0, 1, -7},  // dw vanishes at every sample: no decision
  };
  for (const auto& c : cases) {
    const std::vector<int32_t> blob = blockSolid(c.a, c.b, c.c);
    int flag = -7;
    EXPECT_EQ(LpSolidOrientationTest(blob.data(), 0.005f, &flag), c.status) << c.a << " " << c.b << " " << c.c;
    EXPECT_EQ(flag, c.flag) << c.a << " " << c.b << " " << c.c;
  }
  std::vector<int32_t> bad = blockSolid(1, 1, 1);
  // An unknown form is refused with an error status, different from the 1 that means no decision,
  // and the flag again stays untouched.
  bad[0] = 999999;
  int flag = -7;
  EXPECT_EQ(LpSolidOrientationTest(bad.data(), 0.005f, &flag), 38000452);
  EXPECT_EQ(flag, -7);
}

class LpGeomRecords : public geomtest::GeomSession {};

TEST_F(LpGeomRecords, ReadByIdAndByLabel) {
  const int32_t curve = geomtest::makeCurve(41);
  const int32_t surface = geomtest::makeSurface(42);
  const int32_t solid = geomtest::makeSolid(43);
  const int32_t vector = geomtest::makeGeom(DB_REL_VECTORS, DB_VECTOR_GEOM_KEY, 44);
  const int32_t plane = geomtest::makeGeom(DB_REL_PLANES, DB_PLANE_GEOM_KEY, 45);
  // An id of 0 means that the entity was not made, and the readings below would then prove
  // nothing.
  ASSERT_TRUE(curve && surface && solid && vector && plane);
  struct {
    const char* what;
    // All ten readers take a pointer to the record's words, so one loop can drive them. Word 0
    // holds the id and word 1 the label; one is the input and the other is filled in.
    int (*byId)(int*);
    int (*byLabel)(int*);
    int id, label;
  } cases[] = {{"curve", LpGetCurveRecord, LpGetCurveRecordByLabel, curve, 41},
               {"surface", LpGetSurfaceRecord, LpGetSurfaceRecordByLabel, surface, 42},
               {"solid", LpGetSolidRecord, LpGetSolidRecordByLabel, solid, 43},
               {"vector", LpGetVectorRecord, LpGetVectorRecordByLabel, vector, 44},
               {"plane", LpGetPlaneRecord, LpGetPlaneRecordByLabel, plane, 45}};
  for (const auto& c : cases) {
    // One buffer size serves all five kinds, so no record may be longer than a curve record.
    int record[LP_CURVE_RECORD_WORDS] = {};
    record[0] = c.id;
    EXPECT_EQ(c.byId(record), 0) << c.what;
    EXPECT_EQ(record[1], c.label) << c.what;
    int byLabel[LP_CURVE_RECORD_WORDS] = {};
    byLabel[1] = c.label;
    EXPECT_EQ(c.byLabel(byLabel), 0) << c.what;
    EXPECT_EQ(byLabel[0], c.id) << c.what;
    int missing[LP_CURVE_RECORD_WORDS] = {};
    // Both words are set because the same array goes to both readers: the first looks up word 0
    // and the second word 1.
    missing[0] = 987654;
    missing[1] = 987654;
    EXPECT_NE(c.byId(missing), 0) << c.what;
    EXPECT_EQ(missing[0], 987654) << c.what << ": unchanged on failure";
    EXPECT_NE(c.byLabel(missing), 0) << c.what;
  }
  // The vertex ids of a curve without a vertex list are 0.
  int words[3] = {curve, -1, -1};
  // Word 0 is the curve id going in. The other two start at -1, so the zeros checked below must
  // have been written by the call.
  EXPECT_EQ(LpGetCurveVertexIds(words), 0);
  EXPECT_EQ(words[1], 0);
  EXPECT_EQ(words[2], 0);
}

}  // namespace
