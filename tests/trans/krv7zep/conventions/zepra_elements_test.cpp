/*
 * Checks the lookups that translate node positions, edges, faces and line loads between two
 * element numberings, keyed by an integer element type or by shape and node count. The table tests
 * need no setup and compare both the returned slots and the printed text, since an unknown code is
 * reported on standard output and answered with a fallback list. The line-load and normal tests
 * first put elements or nodes into the global stores, because the functions find them there by
 * number. Nothing in these tests takes them out again, so each test keeps to its own block of ids.
 */
#include "trans/krv7zep/conventions/zepra_elements.h"

#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The lookups return a bare pointer with no length, so n must not exceed what the table holds. The
// copy lets whole lists be compared with ==.
std::vector<int> slots(const int* a, int n) { return std::vector<int>(a, a + n); }

// Runs f, returns what it wrote to standard output.
template <class F>
std::string stdoutOf(F f) {
  // Only one capture can be active at a time, so f must not start another, and it must not throw,
  // or the capture would stay open.
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

TEST(ZepraNodeOrderTest, TablesAndTheirInverses) {
  // In and Out undo each other: position 2 of type 20 goes in to 9, and 9 comes out as 2. The
  // answer 0 stands for no position, either because the type has no family (14) or because the
  // position lies past the end (21 of 20).
  EXPECT_EQ(zepraNodeOrderIn(20, 2), 9);
  EXPECT_EQ(zepraNodeOrderOut(20, 9), 2);
  EXPECT_EQ(zepraNodeOrderOut(21, 5), 5);
  EXPECT_EQ(zepraNodeOrderOut(14, 3), 0);
  EXPECT_EQ(zepraNodeOrderIn(52, 3), 4);
  EXPECT_EQ(zepraNodeOrderOut(22, 2), 3);
  EXPECT_EQ(zepraNodeOrderOut(20, 21), 0);
  const struct {
    int type, n;
  } typed[] = {{20, 20}, {30, 15}, {31, 10}, {28, 8}, {29, 8}, {35, 8},
               {33, 4},  {52, 4},  {53, 4},  {22, 3}, {23, 3}, {24, 4}};
  for (const auto& t : typed) {
    for (int k = 1; k <= t.n; ++k) {
      // The assertion comes first so that a 0 is not passed on as a position. Coming back to k
      // also proves that no two positions share an out value, since In could return only one of
      // them.
      const int out = zepraNodeOrderOut(t.type, k);
      ASSERT_GE(out, 1) << t.type << " " << k;
      EXPECT_EQ(zepraNodeOrderIn(t.type, out), k) << t.type << " " << k;
    }
  }
}

TEST(ZepraEdgeMapTest, LinesByFamily) {
  const struct {
    int type, line, n;
    std::vector<int> nodes;
  } cases[] = {
      {11, 3, 1, {0}},    {15, 1, 2, {0, 1}},     {23, 2, 3, {0, 2, 1}}, {25, 1, 2, {1, 2}},    {26, 2, 3, {0, 5, 2}},
      {24, 4, 2, {3, 0}}, {8, 4, 3, {0, 4, 1}},   {28, 4, 3, {3, 6, 2}}, {29, 6, 3, {0, 4, 1}}, {20, 12, 3, {7, 19, 4}},
      {21, 7, 2, {2, 6}}, {30, 9, 3, {5, 14, 3}}, {32, 4, 2, {0, 3}},    {31, 6, 3, {2, 9, 3}}, {33, 1, 2, {0, 2}},
      {33, 3, 2, {3, 0}}, {33, 6, 2, {3, 1}},
  };
  for (const auto& c : cases) {
    std::vector<int> got;
    EXPECT_EQ(stdoutOf([&] { got = slots(zepraEdgeMap(c.type, c.line), c.n); }), "") << c.type << " " << c.line;
    EXPECT_EQ(got, c.nodes) << c.type << " " << c.line;
  }
}

TEST(ZepraEdgeMapTest, UnknownLinesFallBackWithAMessage) {
  // Some families tell a mid-face line from an unknown one: type 20 gives one message for 13 and
  // another for 25. Type 52 has a node order but no edge data, so it is refused as a whole type.
  const struct {
    int type, line;
    const char* text;
  } cases[] = {
      {24, 5, "Unknown quad4 line data: 5\n"},
      {8, 2, "Unsupported mid-face line data: 2\n"},
      {35, 7, "Unknown quad4 line data: 7\n"},
      {20, 13, "Unsupported mid-face line data: 13\n"},
      {20, 25, "Unknown IHEX_20 line data: 25\n"},
      {21, 13, "Unknown LHEX_21 hex line data: 13\n"},
      {30, 12, "Unsupported mid-face line data: 12\n"},
      {30, 16, "Unknown IPRI_30 wedge line data: 16\n"},
      {32, 10, "Unknown TPRI_32 wedge line data: 10\n"},
      {31, 7, "Unknown tet10 line data: 7\n"},
      {33, 0, "Unknown tet line data: 0\n"},
      {25, 4, "Unknown tria3 line data: 4\n"},
      {6, 0, "Unknown tria6 line data: 0\n"},
      {52, 1, "Attempted to get line data for unsupported element type: 52\n"},
      {14, 1, "Attempted to get line data for unsupported element type: 14\n"},
  };
  for (const auto& c : cases) {
    std::vector<int> got;
    EXPECT_EQ(stdoutOf([&] { got = slots(zepraEdgeMap(c.type, c.line), 2); }), c.text);
    EXPECT_EQ(got, (std::vector<int>{0, 1})) << c.type << " " << c.line;
  }
}

TEST(ZepraFaceMapTest, FacesAndWholeElements) {
  const std::vector<int> identity8 = {0, 1, 2, 3, 4, 5, 6, 7};
  // Code 0 asks for the whole element; otherwise the place of the single digit 1 picks the face.
  // Faces are padded with zeros to eight slots, and 0 is also a real slot, so the list alone does
  // not tell how many nodes a face has: type 21 with 100000 gives 4 5 6 7 and then four zeros.
  const struct {
    int type, code;
    std::vector<int> nodes;
  } cases[] = {
      {25, 10, {0, 1, 2}},
      {23, 100, {0, 2, 1}},
      {29, 0, {0, 4, 1, 5, 2, 6, 3, 7}},
      {55, 1, {0, 4, 1, 5, 2, 6, 3, 7}},
      {53, 10, {0, 1, 3, 2}},
      {20, 0, {0, 8, 1, 9, 2, 10, 3, 11, 12, 13, 14, 15, 4, 16, 5, 17, 6, 18, 7, 19}},
      {20, 1000, {0, 8, 1, 13, 5, 16, 4, 12}},
      {21, 0, identity8},
      {21, 100000, {4, 5, 6, 7, 0, 0, 0, 0}},
      {30, 1, {5, 13, 4, 12, 3, 14, 0, 0}},
      {30, 0, {0, 6, 1, 7, 2, 8, 9, 10, 11, 3, 12, 4, 13, 5, 14}},
      {32, 1000, {2, 0, 3, 5, 0, 0, 0, 0}},
      {31, 0, {0, 4, 1, 5, 2, 6, 7, 8, 9, 3}},
      {31, 1000, {1, 5, 2, 9, 3, 8, 0, 0}},
      {33, 0, {0, 2, 1, 3}},
      {33, 10, {2, 0, 3, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    std::vector<int> got;
    EXPECT_EQ(stdoutOf([&] { got = slots(zepraFaceMap(c.type, c.code), static_cast<int>(c.nodes.size())); }), "")
        << c.type << " " << c.code;
    EXPECT_EQ(got, c.nodes) << c.type << " " << c.code;
  }
}

TEST(ZepraFaceMapTest, UnknownFacesFallBackWithAMessage) {
  // Refused codes are those that are no power of ten, such as 7, and those naming a face the
  // element lacks: 10000 would be a fifth face of type 31. Types 57, 61 and 1 have no mapping at
  // all, even for code 0.
  const struct {
    int type, code;
    const char* text;
  } cases[] = {
      {31, 10000, "Unknown tet face data: 10000\n"},
      {33, 7, "Unknown tet face data: 7\n"},
      {20, 2, "Unknown IHEX_20 face data: 2\n"},
      {21, 5, "Unknown LHEX_21 hex face data: 5\n"},
      {30, 100000, "Unknown IPRI_30 wedge face data: 100000\n"},
      {32, 100000, "Unknown TPRI_32 wedge face data: 100000\n"},
      {57, 1, "Attempted to get face mapping for unsupported element type: 57\n"},
      {61, 0, "Attempted to get face mapping for unsupported element type: 61\n"},
      {1, 0, "Attempted to get face mapping for unsupported element type: 1\n"},
  };
  for (const auto& c : cases) {
    std::vector<int> got;
    // Twenty slots are read whatever the type, so the fallback list must be at least that long.
    EXPECT_EQ(stdoutOf([&] { got = slots(zepraFaceMap(c.type, c.code), 20); }), c.text);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(got[static_cast<size_t>(i)], i);
  }
}

// Elements for the line-load mapping, ids 8000 and up.
GTraC::Element* makeElement(int id, int shape, int n) {
  // The node numbers are placeholders with no nodes behind them; the line mapping depends on shape
  // and node count.
  std::vector<int> nodes;
  for (int i = 0; i < n; ++i) nodes.push_back(8000 + i);
  auto* e = new GTraC::Element(id, shape, n, nodes.data());
  elementStore().insert(e);
  return e;
}

struct LineMapCase {
  // Three inputs, then the return value, then the three output arguments in call order. An edge of
  // 0 with result 0 means the element is usable but the LINE has no matching edge.
  int element, side, line;
  int result, dimension, face, edge;
  const char* warning;  // empty: none
};

TEST(ZepraLineMapTest, SideAndLineMapping) {
  makeElement(8001, 2, 2);
  makeElement(8002, 3, 3);
  makeElement(8003, 4, 4);
  makeElement(8004, 4, 8);
  makeElement(8005, 5, 4);
  makeElement(8006, 5, 10);
  makeElement(8007, 7, 6);
  makeElement(8008, 8, 20);
  makeElement(8009, 8, 8);
  makeElement(8010, 1, 1);
  const LineMapCase cases[] = {
      {8001, 0, 0, 0, 1, 0, 0, ""},
      {8002, 0, 0, -1, 2, 0, 0, "WARNING - BELLO2(8002) - LINE and SIDE can not be zero for element dimension 2.\n"},
      {8010, 0, 0, -1, 0, 0, 0, "WARNING - BELLO2(8010) - LINE and SIDE can not be zero for element dimension 0.\n"},
      {8002, 1, 1, 0, 2, 1, 2, ""},
      {8002, 1, 3, 0, 2, 1, 1, ""},
      {8003, 2, 3, 0, 2, 2, 3, ""},
      {8004, 1, 1, 0, 2, 1, 2, ""},
      {8004, 1, 2, 0, 2, 1, 0, "WARNING - BELLO2(8004) - KORVIN supports only element edges as the LINE numbers.\n"},
      {8005, 1, 2, 0, 3, 3, 5, ""},
      {8006, 2, 4, 0, 3, 2, 4, ""},
      {8007, 1, 4, 0, 3, 5, 8, ""},
      {8008, 1, 2, 0, 3, 6, 10, ""},
      {8008, 1, 13, 0, 3, 6, 0, "WARNING - BELLO2(8008) - KORVIN supports only element edges as the LINE numbers.\n"},
      {8009, 1, 12, 0, 3, 5, 12, ""},
      {8009, 9, 1, 0, 3, 0, 1, ""},
  };
  for (const auto& c : cases) {
    // The 99 is neither 0 nor -1, so a result that was not assigned shows up.
    int dim = 0, face = 0, edge = 0, result = 99;
    const std::string out = stdoutOf([&] {
      result = zepraLineMap(static_cast<float>(c.element), static_cast<float>(c.side), static_cast<float>(c.line), dim,
                            face, edge);
    });
    const std::string where = std::to_string(c.element) + " S" + std::to_string(c.side) + " L" + std::to_string(c.line);
    EXPECT_EQ(result, c.result) << where;
    EXPECT_EQ(dim, c.dimension) << where;
    EXPECT_EQ(face, c.face) << where;
    EXPECT_EQ(edge, c.edge) << where;
    EXPECT_EQ(out, c.warning) << where;
  }
}

TEST(ZepraLineMapTest, UnknownElementCannotBeUsed) {
  int dim = 0, face = 0, edge = 0;
  // No test here inserts element 8999. The capture just keeps the message out of the test log; its
  // text is not compared.
  testing::internal::CaptureStdout();
  EXPECT_EQ(zepraLineMap(8999.0f, 1.0f, 1.0f, dim, face, edge), -1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(dim, 0);
}

TEST(ZepraLineNumberTest, KorvinEdgesToZepraLines) {
  // The opposite direction to the line mapping, edge in and line out. The last row asks for edge 5
  // of a four-edge shape and expects 0.
  const struct {
    int id, shape, n, edge;
    float line;
  } cases[] = {
      {8101, 3, 3, 1, 3}, {8102, 4, 4, 3, 3}, {8103, 4, 8, 1, 6},    {8104, 5, 4, 2, 5}, {8105, 5, 10, 4, 4},
      {8106, 7, 6, 4, 7}, {8107, 8, 8, 2, 6}, {8108, 8, 20, 12, 12}, {8109, 4, 8, 5, 0},
  };
  for (const auto& c : cases) {
    makeElement(c.id, c.shape, c.n);
    GTraC::Lbc lbc(c.id);
    const int dim = c.shape == 3 || c.shape == 4 ? 2 : 3;
    lbc.setApplicRegion(8, 2, 1, dim, 0);
    // The entity carries just the element number and the edge, so the element must already be in
    // the store for its shape and node count to be found.
    lbc.addEntity(1, new LoadEntity(154, c.id, c.edge, 0));
    EXPECT_EQ(zepraLineNumber(lbc, 0), c.line) << c.id;
  }
}

TEST(ElementNormalTest, UnitNormalOrZero) {
  auto* a = new GTraC::Node(8201, 0, 0, 0, 0, 0);
  auto* b = new GTraC::Node(8202, 2, 0, 0, 0, 0);
  auto* c = new GTraC::Node(8203, 2, 3, 0, 0, 0);
  auto* d = new GTraC::Node(8204, 4, 0, 0, 0, 0);
  for (auto* n : {a, b, c, d}) nodeStore().insert(n);
  // The edge vectors (2,0,0) and (2,3,0) have the cross product (0,0,6), which scales to (0,0,1).
  // Reversing the node order would flip the sign.
  const int tri[3] = {8201, 8202, 8203};
  const GTraC::Element e(8201, 3, 3, tri);
  const Vector n = elementNormal(e);
  EXPECT_FLOAT_EQ(n.x(), 0.0f);
  EXPECT_FLOAT_EQ(n.y(), 0.0f);
  EXPECT_FLOAT_EQ(n.z(), 1.0f);
  // These nodes lie at x = 0, 2 and 4 on one line, so the cross product has no length. Dividing by
  // it would give NaN, which fails the exact comparisons with 0.
  const int line[3] = {8201, 8202, 8204};
  const GTraC::Element flat(8202, 3, 3, line);
  const Vector z = elementNormal(flat);
  EXPECT_EQ(z.x(), 0.0f);
  EXPECT_EQ(z.y(), 0.0f);
  EXPECT_EQ(z.z(), 0.0f);
}

}  // namespace
