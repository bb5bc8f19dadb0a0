// Pick-list text utilities and the string creator, by tables of texts.
#include "lp/util/lptextutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lpstore.h"
#include "lp/main/lppick.h"
#include "lp/util/lpstrcreate.h"
#include "sm/interface/smvalue.h"
#include "tests/lp/lptestmodel.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/strutil.h"

namespace {

// Takes a result text (application id 25) and frees it.
std::string take(char* text) {
  std::string out = text ? text : "<none>";
  // The text is copied first, because this releases the block that out was built from. Texts
  // allocated under another application id must not come through here.
  MEM_FREE(MEM_APPL_APP, text);
  return out;
}

// Ids are gathered from each run under the keyword and written after one keyword: "Node 1:5
// Element 3 Node 7" gives "Node 1:5 7". Flag 0 also accepts "node" for "Node", and a trailing
// blank in the keyword does no harm. No match, an empty text or an empty keyword still returns 0,
// with an empty text.
TEST(LpTextUtil, SubStrByKeyword) {
  struct Case {
    const char* text;
    const char* keyword;
    int caseFlag;
    const char* out;
  } cases[] = {
      {"Node 1:5 Element 3 Node 7", "Node", 1, "Node 1:5 7"},
      {"Node 1:5 Element 3 Node 7", "Element ", 1, "Element 3"},
      {"node 1 Node 2", "Node", 0, "Node 1 2"},
      {"Point 4 Curve 2", "Node", 1, ""},
      {"", "Node", 1, ""},
      {"Node 1", "", 1, ""},
  };
  for (const Case& c : cases) {
    char* out = nullptr;
    EXPECT_EQ(LpSubStrByKeyword(c.text, c.keyword, c.caseFlag, &out), 0) << c.text;
    EXPECT_EQ(take(out), c.out) << c.text;
  }
}

// Both routines sort by kind and id and fold runs. In the second case 9 and 7:9 merge into
// "Element 7:9", and Node comes before Element although it was read later.
TEST(LpTextUtil, RemDuplAndIntersectGiveSortedCompressedText) {
  struct Case {
    const char* in;
    const char* out;
  } dupl[] = {
      {"Node 3 1 2 2 3", "Node 1:3"},
      {"  Element 9 Node 4 Element 7:9", "Node 4 Element 7:9"},
      {"", ""},
      {"   ", ""},
  };
  for (const Case& c : dupl) {
    // The text goes in by address and comes back through the same pointer, so it has to be a heap
    // block of the application id that take() frees, with one byte more for the terminator.
    char* text = static_cast<char*>(MEM_ALLOC(MEM_APPL_APP, static_cast<unsigned>(std::strlen(c.in) + 1)));
    std::strcpy(text, c.in);
    EXPECT_EQ(LpStrRemDupl(&text), 0) << c.in;
    EXPECT_EQ(take(text), c.out) << c.in;
  }
  // An entity must agree in kind and in its whole id to be common to both texts. 1:10 and 5:20
  // share 5:10, but Solid 5 does not meet its own part 5.2.1.
  struct Pair {
    const char* a;
    const char* b;
    const char* out;
  } meet[] = {
      {"Node 1:10", "Node 5:20", "Node 5:10"},
      {"Node 1:10", "Element 1:10", ""},
      {"Solid 5", "Solid 5.2.1", ""},
      {"Curve 3 Surface 2.1", "Surface 2.1 Curve 4", "Surface 2.1"},
      {"", "Node 1", ""},
  };
  for (const Pair& c : meet) {
    char* out = nullptr;
    EXPECT_EQ(LpStrIntersect(c.a, c.b, &out), 0) << c.a;
    EXPECT_EQ(take(out), c.out) << c.a;
  }
}

// The type decides how closely an entity of the first text must match the second. Solid 5 passes
// "parent" on the strength of 5.2.1 but fails "exact". With "s_id" the match is made on two id
// levels and the result is cut to them, so 5.2.1 comes out as 5.2, while "ss_id" finds no partner
// in the shorter 5.2.
TEST(LpTextUtil, SelIfExistByAcceptanceType) {
  struct Case {
    const char* a;
    const char* type;
    const char* b;
    int status;
    const char* out;
  } cases[] = {
      {"Solid 5", "parent", "Solid 5.2.1", 0, "Solid 5"},
      {"Solid 5", "ID", "Solid 5.2.1", 0, "Solid 5"},
      {"Solid 5", "exact", "Solid 5.2.1", 0, ""},
      {"Solid 5.2.1 Solid 6.1", "s_id", "Solid 5.2", 0, "Solid 5.2"},
      {"Solid 5.2.1", "ss_id", "Solid 5.2", 0, ""},
      {"Solid 5 Solid 7", "parent", "Solid 5.1 Solid 5.3", 0, "Solid 5"},
      {"Solid 5", "child", "Solid 5", -1, "<none>"},
  };
  for (const Case& c : cases) {
    char* out = nullptr;
    EXPECT_EQ(LpStrSelIfExist(c.a, c.type, c.b, &out), c.status) << c.a << " " << c.type;
    EXPECT_EQ(take(out), c.out) << c.a << " " << c.type;
  }
  char* out = nullptr;
  EXPECT_EQ(LpStrSelIfExistSubEnt("Solid 5 Node 2", "Solid 5.2.1", &out), 0);
  EXPECT_EQ(take(out), "Solid 5");
}

// The AsIs form keeps the order and the duplicates of the array and folds three or more ids with
// an equal step. 1 2 4 6 becomes "1 2:6:2", 9 6 3 1 becomes "9:3:-3 1", and three equal ids give
// step 0. Two ids such as 5 6 stay separate. Texts with ids end in a blank, and class 0 writes no
// keyword.
TEST(LpTextUtil, IdArraysAsPickLists) {
  struct Case {
    int entityClass, subclass;
    std::vector<int> ids;
    int status;
    const char* out;
  } cases[] = {
      {4, 1, {1, 2, 3, 7, 8, 9}, 0, "Node 1:3 7:9 "},
      {0, 0, {1, 2, 4, 6}, 0, "1 2:6:2 "},
      {3, 5, {4, 2, 9}, 0, "Surface 4 2 9 "},
      {3, 1, {1, 1, 1}, 0, "Point 1:1:0 "},
      {4, 2, {9, 6, 3, 1}, 0, "Element 9:3:-3 1 "},
      {3, 11, {5, 6}, 0, "Coord 5 6 "},
      {4, 1, {}, 0, ""},
      {3, 2, {1}, -1, "<none>"},
      {7, 1, {1}, -1, "<none>"},
  };
  for (const Case& c : cases) {
    char* out = nullptr;
    EXPECT_EQ(ArrInt1dToLpStr_AsIs(c.entityClass, c.subclass, static_cast<int>(c.ids.size()), c.ids.data(), &out),
              c.status)
        << c.out;
    EXPECT_EQ(take(out), c.out);
  }
  // Unlike the AsIs form, this one sorts and drops duplicates before it folds: 9 3 1 2 3 9 becomes
  // 1 2 3 9 and then "1:3 9".
  std::vector<int> ids = {9, 3, 1, 2, 3, 9};
  char* out = nullptr;
  EXPECT_EQ(ArrInt1dToLpStr(4, 2, 6, ids.data(), &out), 0);
  EXPECT_EQ(take(out), "Element 1:3 9 ");
}

// The return value is the position, counted from 1, of the last match reached, and 0 means none. A
// wanted number of 0 runs through all matches, and one larger than the number present stops at the
// last. Matches do not overlap: "aa" is found in "aaaa" at 1 and 3, so the count is 2.
TEST(LpTextUtil, CountSubstring) {
  struct Case {
    const char* text;
    const char* pattern;
    int wanted, position, count;
  } cases[] = {
      {"abcabc", "bc", 0, 5, 2}, {"abcabc", "bc", 1, 2, 1}, {"abcabc", "bc", 5, 5, 2},
      {"aaaa", "aa", 0, 3, 2},   {"abc", "x", 0, 0, 0},     {"", "a", 0, 0, 0},
  };
  for (const Case& c : cases) {
    int count = 0;
    EXPECT_EQ(LpCountSubstring(c.text, c.pattern, c.wanted, &count), c.position) << c.text << " " << c.pattern;
    EXPECT_EQ(count, c.count) << c.text << " " << c.pattern;
  }
}

// Text -> records -> text gives the sorted compressed text again.
TEST(LpTextUtil, RoundTrips) {
  for (const char* text :
       {"Node 1:3", "Node 1:9:2 Element 4", "Point 1 Curve 2:4 Surface 2.1 Solid 3.1.2", "Element 12.3.1"}) {
    // The routine needs a writable heap text that it may replace, so the literal is copied first.
    char* copy = static_cast<char*>(MEM_ALLOC(MEM_APPL_APP, static_cast<unsigned>(std::strlen(text) + 1)));
    std::strcpy(copy, text);
    ASSERT_EQ(LpStrRemDupl(&copy), 0) << text;
    EXPECT_EQ(take(copy), text);
  }
}

class LpTextShape : public lptest::LpModel {};

// Each entity is filtered by its shape and not by its keyword. Surface 2.1 and Solid 3.1.2 are
// edges and pass the edge flag together with Curve 1, while Curve 5.1 passes as a vertex. Element
// 1, 2.1 and 3.1.2 fall under s1, s2 and s4. Older words such as Grid and Patch come out as Point
// and Surface.
TEST_F(LpTextShape, SubStrByEntShapeKeepsFlaggedKinds) {
  struct Case {
    const char* text;
    std::vector<int> flags;  // vertex edge face body s1 s2 s3 s4 s5 s7 s8 node mpc other
    const char* out;
  } cases[] = {
      {"Curve 1 Surface 2.1 Solid 3.1.2",
       {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       "Curve 1 Surface 2.1 Solid 3.1.2"},
      {"Curve 1 Surface 2.1 Solid 3.1.2", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
      {"Grid 4 Line 5.1 Patch 6 Hyperpatch 7",
       {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       "Point 4 Curve 5.1 Surface 6"},
      {"Point 1 Solid 2", {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Point 1 Solid 2"},
      {"Element 1 2.1 3.1.2 Node 4", {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, "Element 2.1"},
      {"Element 1 2.1 3.1.2 Node 4", {0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0}, "Node 4 Element 1 3.1.2"},
      {"Element 1 2.1 Node 4 Mpc 2", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0}, "Element 1 2.1 MPC 2"},
      {"Element 99 Node 4", {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "Element 99"},
  };
  for (const Case& c : cases) {
    const std::vector<int>& f = c.flags;
    char* out = nullptr;
    // The flags go in by position, so the order of the vector must stay that of the comment on its
    // field. There is no entry for s6.
    EXPECT_EQ(LpSubStrByEntShape(c.text, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11],
                                 f[12], f[13], &out),
              0)
        << c.text;
    EXPECT_EQ(take(out), c.out) << c.text;
  }
}

// Ids given as 3, 1, 2 still come out as the run 1:3. The length 8 leaves out the terminator, and
// a buffer of 4 is refused with a status instead of being given a shortened text.
TEST(LpStringCreator, RecordsToText) {
  const LpPickRecord nodes[] = {{4, 1, 3, {0, 0, 0}}, {4, 1, 1, {0, 0, 0}}, {4, 1, 2, {0, 0, 0}}};
  char buffer[64];
  int length = 0;
  ASSERT_EQ(LpPicklistStringCreator(nodes, 3, 1, 64, buffer, &length), 0);
  EXPECT_EQ(std::string(buffer), "Node 1:3");
  EXPECT_EQ(length, 8);
  EXPECT_EQ(LpPicklistStringCreator(nodes, 3, 1, 4, buffer, &length), LP_STS_FETCH_TOO_SMALL);
}

// A stand-alone growable string value, freed at the end.
struct LpTextValue {
  // The cell owns its string storage from the constructor to the destructor, so the struct is
  // meant to be used as a local and not copied.
  SmValue cell;
  LpTextValue() {
    // Initialisation comes first, so that the type and the growable flag set after it are in place
    // when the storage is allocated.
    SmSymbInit(&cell);
    cell.dataType = SM_TYPE_STRING;
    cell.flags = SM_FLAG_VIRTUAL_STRING;
    SmVirtStrAllocate(&cell, 1);
  }
  ~LpTextValue() { SmVirtStrFree(&cell, 1); }
  std::string text() {
    int maxLen = 0, count = 0;
    char* p = nullptr;
    // The pointer is fetched anew on each call, since the storage may have moved when the value
    // grew.
    SmSymbGetStrPtr(&cell, 0, &maxLen, &count, &p);
    return p ? p : "<none>";
  }
};

TEST(LpStringCreator, IntoGrowableValues) {
  std::vector<LpPickRecord> records;
  std::string expected;
  // Every third id: no runs, a text longer than the first buffer.
  for (int i = 0; i < 600; ++i) records.push_back({4, 1, 1000 + 3 * i + (i % 2), {0, 0, 0}});
  {
    // The steps between ids alternate between 4 and 2, so nothing folds. 600 ids of four digits
    // and a separator take about 3000 characters, well past 1024.
    LpTextValue value;
    ASSERT_EQ(LpPicklistStringCreatorV(records.data(), static_cast<int>(records.size()), 0, &value.cell), 0);
    char* text = nullptr;
    int length = 0;
    ASSERT_EQ(LpPicklistToString(records.data(), static_cast<int>(records.size()), 0, &text, &length), 0);
    EXPECT_GT(length, 1024);
    EXPECT_EQ(value.text(), std::string(text));
    // This text belongs to the caller under the LP application id, so take() would free it under
    // the wrong one.
    MEM_FREE(MEM_APPL_LP, text);
  }
  // A string value without the growable flag and its storage has to be refused by both creators.
  SmValue plain;
  SmSymbInit(&plain);
  plain.dataType = SM_TYPE_STRING;
  EXPECT_EQ(LpPicklistStringCreatorV(records.data(), 1, 0, &plain), LP_STS_NOT_GROWABLE_STRING);
  const int ids[] = {1, 2, 3, 5, 7, 9, 10};
  EXPECT_EQ(LpGeometryTextV(LP_GEO_POINT, 7, ids, &plain), LP_STS_NOT_GROWABLE_STRING);
  LpTextValue value;
  ASSERT_EQ(LpGeometryTextV(LP_GEO_POINT, 7, ids, &value.cell), 0);
  // Geometry texts separate their parts by commas: 1 2 3 folds to 1:3, then 5 7 9 to 5:9:2, and 10
  // is left alone.
  EXPECT_EQ(value.text(), "Point 1:3,5:9:2,10");
}

TEST(LpStringCreator, GeometryTextNeedsRoom) {
  const int ids[] = {1, 2, 3, 5, 7, 9, 10};
  char buffer[64];
  ASSERT_EQ(LpGeometryText(LP_GEO_CURVE, 7, ids, 64, buffer), 0);
  EXPECT_EQ(std::string(buffer), "Curve 1:3,5:9:2,10");
  // The text has 18 characters and a terminator, so 10 bytes cannot hold it.
  char small[10];
  EXPECT_EQ(LpGeometryText(LP_GEO_CURVE, 7, ids, 10, small), LP_STS_TEXT_ROOM_TOO_SMALL);
}

// Adapter with the signature that the string services expect: it hands back the storage of the
// first string and its room, and drops the count.
char* lpTextTestStorage(SmValue* cell, int* length) {
  int count = 0;
  char* p = nullptr;
  SmSymbGetStrPtr(cell, 0, length, &count, &p);
  return p;
}

// The script forms store the same texts into a growable string value.
TEST(LpTextUtil, ScriptForms) {
  // Static storage keeps the table alive for as long as the services may point to it.
  static const StrSymbServices services{SmVirtStrAllocate, lpTextTestStorage};
  StrSetSymbServices(&services);
  // One value serves all calls, so each expected text also shows that the earlier one was replaced
  // and not appended to.
  LpTextValue value;
  EXPECT_EQ(LpSubStrByKeywordKVS("Node 1:5 Element 3 Node 7", "Node", 1, &value.cell), 0);
  EXPECT_EQ(value.text(), "Node 1:5 7");
  EXPECT_EQ(LpStrRemDuplKVS("Node 3 1 2 2", &value.cell), 0);
  EXPECT_EQ(value.text(), "Node 1:3");
  EXPECT_EQ(LpStrIntersectKVS("Node 1:10", "Node 5:20", &value.cell), 0);
  EXPECT_EQ(value.text(), "Node 5:10");
  EXPECT_EQ(LpStrSelIfExistKVS("Solid 5", "parent", "Solid 5.2.1", &value.cell), 0);
  EXPECT_EQ(value.text(), "Solid 5");
  EXPECT_EQ(LpStrSelIfExistKVS("Solid 5", "child", "Solid 5.2.1", &value.cell), -1);
  EXPECT_EQ(LpSubStrByEntShapeKVS("Point 1 Curve 2", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, &value.cell), 0);
  EXPECT_EQ(value.text(), "Point 1");
  const int ids[] = {1, 2, 3};
  EXPECT_EQ(ArrInt1dToLpStr_AsIsKVS(4, 1, 3, ids, &value.cell), 0);
  EXPECT_EQ(value.text(), "Node 1:3 ");
  int unsorted[] = {3, 1, 2, 2};
  EXPECT_EQ(ArrInt1dToLpStrKVS(4, 2, 4, unsorted, &value.cell), 0);
  EXPECT_EQ(value.text(), "Element 1:3 ");
  // The services are process-wide, so they are taken out again before other tests run.
  StrSetSymbServices(nullptr);
}

}  // namespace
