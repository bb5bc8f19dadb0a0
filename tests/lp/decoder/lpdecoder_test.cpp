// Pick-list decoder: a table of texts against their decoded chains and
// statuses, and the filters and "#" lookups that read the model.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lp/decoder/lpconnkind.h"
#include "lp/decoder/lpdecoder.h"
#include "tests/lp/lptestmodel.h"

namespace {

// One node as "class/subclass from:to:step" with the topology words, side,
// node count, qualifiers and point immediate where they are set.
std::string describe(const LpDecoderNode* n) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "%d/%d %d:%d:%d", n->classRow, n->subclass, n->from, n->to, n->step);
  std::string s = buf;
  // One nonzero word prints all three, so position .2 of a surface reads ".2.0.0" in the expected
  // strings.
  if (n->topology[0] || n->topology[1] || n->topology[2]) {
    std::snprintf(buf, sizeof buf, " .%d.%d.%d", n->topology[0], n->topology[1], n->topology[2]);
    s += buf;
  }
  if (n->side) s += " side=" + std::to_string(n->side);
  if (n->nodeCount) s += " n=" + std::to_string(n->nodeCount);
  // The value -999 marks a parameter that was not given, so a real 0 is still printed. The comma
  // operator keeps the formatting and the append in the single statement that the condition
  // guards.
  if (n->u != -999.0f) std::snprintf(buf, sizeof buf, " u=%g", n->u), s += buf;
  if (n->v != -999.0f) std::snprintf(buf, sizeof buf, " v=%g", n->v), s += buf;
  // Class 3/9 is the point given by its coordinates. They are printed even when they are zero,
  // because its from and to are 0 and tell nothing.
  if (n->classRow == 3 && n->subclass == 9) std::snprintf(buf, sizeof buf, " [%g %g %g]", n->x, n->y, n->z), s += buf;
  return s;
}

struct Decoded {
  int status = 0;
  std::vector<std::string> nodes;
};

// Decodes without lookups and checks the chain on the way: back links, length against the reported
// count, then cleanup. The returned strings are copies, so they outlive the chain, and refused
// texts go through the same cleanup with their partial chains.
Decoded decode(const char* text) {
  Decoded d;
  LpDecoderNode* first = nullptr;
  int count = -1;
  d.status = LpPicklistDecoder(text, &first, &count);
  const LpDecoderNode* prev = nullptr;
  // prev trails n by one node, so the first node must have a null back link and each later one
  // must point at its predecessor.
  for (const LpDecoderNode* n = first; n; prev = n, n = n->next) {
    EXPECT_EQ(n->previous, prev);
    d.nodes.push_back(describe(n));
  }
  EXPECT_EQ(count, static_cast<int>(d.nodes.size())) << text;
  LpPicklistDecoderCleanUp(first);
  return d;
}

struct DecoderCase {
  const char* text;
  int status;
  std::vector<std::string> nodes;
};

// Nodes are compared for refused texts too, since the decoder hands over what it had built when
// the error came. "Surface 1.2:3" gives the bad status together with 3/5 1:1:1 .2.0.0, while "[1
// 2] Node 1" fails before its first node is made.
TEST(LpPicklistDecoder, TableOfTexts) {
  const int bad = LP_STS_NOT_A_PICKLIST;
  const DecoderCase cases[] = {
      // ranges with steps
      {"Node 1:10:2", 0, {"4/1 1:10:2"}},
      {"Node 1 T 10 B 2", 0, {"4/1 1:10:2"}},
      {"node 1 t 10 b 2", 0, {"4/1 1:10:2"}},
      {"Node 3 7", 0, {"4/1 3:3:1", "4/1 7:7:1"}},
      {"Node 8:4:-2", 0, {"4/1 8:4:-2"}},
      {"Point 5:1", 0, {"3/1 5:1:1"}},
      {"Point 3:3:0", 0, {"3/1 3:3:0"}},
      {"MPC 4, 8/9", 0, {"4/3 4:4:1", "4/3 8:8:1", "4/3 9:9:1"}},
      {"Node1", 0, {"4/1 1:1:1"}},
      // mixed entity kinds
      {"Point 1:10:3 Curve 7 Solid 5.2.1", 0, {"3/1 1:10:3", "3/3 7:7:1", "3/7 5:5:1 .2.1.0"}},
      {"Element 5 T 9 Surface 3 Connector 2 CTOR 4", 0, {"4/2 5:9:1", "3/5 3:3:1", "4/4 2:2:1", "4/4 4:4:1"}},
      {"Grid 1 Line 2 Patch 3 Hp 4 PL 5 Vec 6 Fe 7 Finelm 8",
       0,
       {"3/2 1:1:1", "3/4 2:2:1", "3/6 3:3:1", "3/8 4:4:1", "3/16 5:5:1", "3/12 6:6:1", "4/2 7:7:1", "4/2 8:8:1"}},
      {"frame 5", 0, {"3/11 5:5:1"}},
      {"FR 5", 0, {"3/11 5:5:1"}},
      {"Coord 0 1", 0, {"3/11 1:1:1"}},
      // geometry with topological positions and qualifiers
      {"Surface 1.2.3(U 0.5)(V .25)", 0, {"3/5 1:1:1 .2.3.0 u=0.5 v=0.25"}},
      {"Surface 1:3.2", 0, {"3/5 1:3:1 .2.0.0"}},
      {"Solid 4.1.2.3", 0, {"3/7 4:4:1 .1.2.3"}},
      {"Surface 3.2(Side 2)(U 1)(V 5.)", 0, {"3/5 3:3:1 .2.0.0 side=2 u=1 v=5"}},
      {"Surface 3 (V 1)(U -0.5)(Side 1) 4", 0, {"3/5 3:3:1 side=1 u=-0.5 v=1", "3/5 4:4:1"}},
      {"Curve 2 (U .75)", 0, {"3/3 2:2:1 u=0.75"}},
      // coordinate and vector forms
      {"[1 2 3] Node 5", 0, {"3/9 0:0:1 [1 2 3]", "4/1 5:5:1"}},
      {"[ 1.5,-2/.5 ]", 0, {"3/9 0:0:1 [1.5 -2 0.5]"}},
      {"[1 2 3][4 5. 6]", 0, {"3/9 0:0:1 [1 2 3]", "3/9 0:0:1 [4 5 6]"}},
      // malformed lists
      {"Node", bad, {"4/1 0:0:1"}},
      {"Surface 1 (V 1)", bad, {"3/5 1:1:1 v=1"}},
      {"Surface 1.2:3", bad, {"3/5 1:1:1 .2.0.0"}},
      {"Surface 1.2.3.4.5", bad, {"3/5 1:1:1 .2.3.4"}},
      {"Surface 3 (U 1)(Side 1)(V 2)", bad, {"3/5 3:3:1 side=1 u=1"}},
      {"Surface 3 (Side 1)(Side 2)", bad, {"3/5 3:3:1 side=1"}},
      {"rr 5", bad, {}},
      {"$", bad, {}},
      {"Node 1 )", bad, {"4/1 1:1:1"}},
      {"Node 1::2", bad, {"4/1 1:1:1"}},
      {"Hex8", bad, {"3/8 0:0:1"}},
      {"[1 2] Node 1", bad, {}},
      {"[1e5 2 3]", bad, {}},
      {"   ", bad, {}},
      {"", 0, {}},
  };
  for (const DecoderCase& c : cases) {
    const Decoded d = decode(c.text);
    EXPECT_EQ(d.status, c.status) << c.text;
    EXPECT_EQ(d.nodes, c.nodes) << c.text;
  }
}

TEST(LpPicklistDecoder, NullTextGivesNothing) {
  // The pointer starts non-null and the count at 7, so the checks show that a null text still
  // writes both outputs. Cleanup must also accept a null chain.
  LpDecoderNode* first = reinterpret_cast<LpDecoderNode*>(&first);
  int count = 7;
  EXPECT_EQ(LpPicklistDecoder(nullptr, &first, &count), 0);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(count, 0);
  LpPicklistDecoderCleanUp(nullptr);
}

TEST(LpPicklistDecoder, ByteFfEndsTheText) {
  // The "$" after the 0xFF byte would be refused if it were read, as the table shows for "$"
  // alone. Status 0 therefore proves that the scan stopped at 0xFF.
  const char text[] = {'N', 'o', 'd', 'e', ' ', '4', static_cast<char>(0xFF), '$', '\0'};
  const Decoded d = decode(text);
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(d.nodes, (std::vector<std::string>{"4/1 4:4:1"}));
}

TEST(LpPicklistDecoder, LongTokenTextIsCut) {
  // 300 digits go past the limit for stored token text, which cuts the token with a message but is
  // no error. The number does not fit an int, so the test checks that there is one node and leaves
  // its id open.
  std::string text = "Node " + std::string(300, '7');
  testing::internal::CaptureStdout();
  const Decoded d = decode(text.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "LpPicklistDecoderLexTokenPush TOKEN SIZE OVERFLOW!!!\n");
  EXPECT_EQ(d.status, 0);
  ASSERT_EQ(d.nodes.size(), 1u);
}

TEST(LpPicklistDecoder, OverlongTokenIsRefused) {
  // 60000 digits reach a different limit, the token buffer of the scanner. Here the message goes
  // to stderr instead of stdout, and the text is refused instead of cut.
  std::string text = "Node " + std::string(60000, '1');
  testing::internal::CaptureStderr();
  const Decoded d = decode(text.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "yyLpPicklistDecoderlex: Token buffer overflow\n");
  EXPECT_EQ(d.status, LP_STS_NOT_A_PICKLIST);
}

using LpDecoderModel = lptest::LpModel;

// The keyword filters by element shape and the surviving ids are split into runs. Quad4 1:10 keeps
// 1, 2, 4 and 6, which gives three nodes; GEL 6:1:-1 gives 6:6, 4:4 and 2:1 with the step still
// negative. A keyword that matches nothing adds no node and is not an error, so "GE3D 1:10 Node 1"
// still gives its node.
TEST_F(LpDecoderModel, GenericElementsKeepMatchingElementsOnly) {
  const DecoderCase cases[] = {
      {"Quad4 1:10", 0, {"4/2 1:2:1 n=4", "4/2 4:4:1 n=4", "4/2 6:6:1 n=4"}},
      {"GE2DQ 1:10", 0, {"4/2 3:3:1"}},
      {"GEL 6:1:-1", 0, {"4/2 6:6:-1", "4/2 4:4:-1", "4/2 2:1:-1"}},
      {"Quad 1:6:2", 0, {"4/2 1:3:2"}},
      {"Quad 1:5:2 Node 1", 0, {"4/2 1:3:2", "4/1 1:1:1"}},
      {"GE3D 1:10 Node 1", 0, {"4/1 1:1:1"}},
      {"Tria 1:6", 0, {}},
      {"GE 3 5", 0, {"4/2 3:3:1"}},
      {"Bar 1:3 Element 2", 0, {"4/2 2:2:1"}},
      {"Quad8 7:1", 0, {}},
  };
  for (const DecoderCase& c : cases) {
    const Decoded d = decode(c.text);
    EXPECT_EQ(d.status, c.status) << c.text;
    EXPECT_EQ(d.nodes, c.nodes) << c.text;
  }
}

// Connectors 10, 11 and 12 have kinds 3, 1 and 2, so a range over them keeps one id for each kind
// keyword: Spot 1:20 leaves 10, and Seam 12:10:-1 leaves 12 with its step of -1.
TEST_F(LpDecoderModel, ConnectorKindsKeepTheirConnectors) {
  EXPECT_EQ(decode("Spot 1:20").nodes, (std::vector<std::string>{"4/4 10:10:1"}));
  EXPECT_EQ(decode("Fastener 10:12 Seam 12:10:-1").nodes, (std::vector<std::string>{"4/4 11:11:1", "4/4 12:12:-1"}));
  EXPECT_EQ(decode("Connector #").nodes, (std::vector<std::string>{"4/4 12:12:1"}));
  int kind = 0;
  EXPECT_EQ(LpConnectorKind(12, &kind), 0);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(LpConnectorKind(10, &kind), 0);
  EXPECT_EQ(kind, 3);
  // kind still holds 3 from the call before, so the 0 checked next shows that a failed lookup
  // resets the output.
  EXPECT_NE(LpConnectorKind(99, &kind), 0);
  EXPECT_EQ(kind, 0);
}

TEST_F(LpDecoderModel, PoundIsTheHighestId) {
  EXPECT_EQ(decode("Node #").nodes, (std::vector<std::string>{"4/1 9:9:1"}));
  EXPECT_EQ(decode("Element 2:#").nodes, (std::vector<std::string>{"4/2 2:12:1"}));  // connectors share the ids
  // "#" may also start a range that runs downwards. The element filter still applies after it, so
  // the first run begins at 6, the highest four-node quad.
  EXPECT_EQ(decode("Quad4 #:1:-1").nodes,
            (std::vector<std::string>{"4/2 6:6:-1 n=4", "4/2 4:4:-1 n=4", "4/2 2:1:-1 n=4"}));
  // The model holds no points here, and "#" then becomes 0 instead of an error.
  EXPECT_EQ(decode("Point #").nodes, (std::vector<std::string>{"3/1 0:0:1"}));
}

}  // namespace
