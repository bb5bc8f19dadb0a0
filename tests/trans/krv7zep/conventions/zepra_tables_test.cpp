// Every entry of the element-type convention tables, row by row, as the
// FEM file's conventions give them.
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/krv7zep/conventions/zepra_elements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The count comes from the expected row, so entries a table holds beyond that row are not looked
// at.
std::vector<int> tableSlots(const int* a, int n) { return std::vector<int>(a, a + n); }

template <class F>
std::string tableStdout(F f) {
  // Table tests require the captured text to be empty; the line-load test drops it, using the
  // capture just to keep warnings out of the log.
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

// Index k of both lists holds the answer for position k + 1. The lists are inverses: for type 20
// the second out entry is 3 and the third in entry is 2.
struct OrderRow {
  std::vector<int> types;
  std::vector<int> out, in;
};

TEST(ZepraTables, NodeOrderOfEveryPosition) {
  const OrderRow rows[] = {
      {{20},
       {1, 3, 5, 7, 13, 15, 17, 19, 2, 4, 6, 8, 9, 10, 11, 12, 14, 16, 18, 20},
       {1, 9, 2, 10, 3, 11, 4, 12, 13, 14, 15, 16, 5, 17, 6, 18, 7, 19, 8, 20}},
      {{30}, {1, 3, 5, 10, 12, 14, 2, 4, 6, 7, 8, 9, 11, 13, 15}, {1, 7, 2, 8, 3, 9, 10, 11, 12, 4, 13, 5, 14, 6, 15}},
      {{31}, {1, 3, 5, 10, 2, 4, 6, 7, 8, 9}, {1, 5, 2, 6, 3, 7, 8, 9, 10, 4}},
      {{28, 29, 35}, {1, 3, 5, 7, 2, 4, 6, 8}, {1, 5, 2, 6, 3, 7, 4, 8}},
      {{33}, {1, 3, 2, 4}, {1, 3, 2, 4}},
      {{52, 53}, {1, 2, 4, 3}, {1, 2, 4, 3}},
      {{22, 23}, {1, 3, 2}, {1, 3, 2}},
  };
  for (const OrderRow& r : rows)
    for (int t : r.types)
      for (size_t k = 0; k < r.out.size(); ++k) {
        // The loop runs to the length of out but indexes in as well, so both lists of a row must
        // be equally long.
        EXPECT_EQ(zepraNodeOrderOut(t, static_cast<int>(k) + 1), r.out[k]) << t << " out " << k + 1;
        EXPECT_EQ(zepraNodeOrderIn(t, static_cast<int>(k) + 1), r.in[k]) << t << " in " << k + 1;
      }
  // Family types without a table of their own map every position to itself.
  for (int t : {11, 2, 15, 51, 3, 59, 6, 43, 9, 60, 8, 44, 21, 32})
    for (int k = 1; k <= 8; ++k) {
      // All eight positions are tried whatever the node count, so type 32 answers 7 and 8 with
      // themselves although its whole-element list has six nodes.
      EXPECT_EQ(zepraNodeOrderOut(t, k), k) << t;
      EXPECT_EQ(zepraNodeOrderIn(t, k), k) << t;
    }
  // Types in no family give 0.
  for (int t : {0, 1, 4, 5, 7, 14, 36, 39, 45, 50, 54, 58, 61, 99})
    for (int k = 1; k <= 4; ++k) {
      // Positions start at 1, which leaves 0 free to mean that the type has no order.
      EXPECT_EQ(zepraNodeOrderOut(t, k), 0) << t;
      EXPECT_EQ(zepraNodeOrderIn(t, k), 0) << t;
    }
}

struct EdgeFamily {
  std::vector<int> types;
  std::vector<std::vector<int>> lines;  // line 1, 2, ...; empty: not held
};

TEST(ZepraTables, EveryLineOfEveryFamily) {
  const EdgeFamily families[] = {
      {{11, 18, 19}, {{0}, {0}, {0}}},
      {{2, 10, 12, 13, 15, 16, 17, 40, 51}, {{0, 1}, {0, 1}, {0, 1}}},
      {{22, 23}, {{0, 2, 1}, {0, 2, 1}}},
      {{3, 25, 41, 59}, {{1, 2}, {0, 2}, {0, 1}}},
      {{6, 26, 27, 34, 43}, {{1, 4, 2}, {0, 5, 2}, {0, 3, 1}}},
      {{9, 24, 42, 60}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
      {{8, 44}, {{1, 5, 2}, {}, {0, 7, 3}, {0, 4, 1}, {}, {3, 6, 2}}},
      {{28, 29, 35}, {{1, 5, 2}, {}, {0, 7, 3}, {3, 6, 2}, {}, {0, 4, 1}}},
      {{20},
       {{0, 8, 1},
        {1, 9, 2},
        {2, 10, 3},
        {3, 11, 0},
        {0, 12, 4},
        {1, 13, 5},
        {2, 14, 6},
        {3, 15, 7},
        {4, 16, 5},
        {5, 17, 6},
        {6, 18, 7},
        {7, 19, 4}}},
      {{21}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5}, {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}}},
      {{30}, {{0, 6, 1}, {1, 7, 2}, {2, 8, 0}, {0, 9, 3}, {1, 10, 4}, {2, 11, 5}, {3, 12, 4}, {4, 13, 5}, {5, 14, 3}}},
      {{32}, {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 4}, {2, 5}, {3, 4}, {4, 5}, {5, 3}}},
      {{31}, {{0, 4, 1}, {1, 5, 2}, {2, 6, 0}, {0, 7, 3}, {1, 8, 3}, {2, 9, 3}}},
      // Lines 3 and 6 of the table are one pair; line 3 is read as the
      // missing pair 3 0.
      {{33}, {{0, 2}, {2, 3}, {3, 0}, {0, 1}, {2, 1}, {3, 1}}},
  };
  for (const EdgeFamily& f : families)
    for (int t : f.types)
      for (size_t l = 0; l < f.lines.size(); ++l) {
        const std::vector<int>& want = f.lines[l];
        if (want.empty()) continue;
        std::vector<int> got;
        EXPECT_EQ(tableStdout([&] { got = tableSlots(zepraEdgeMap(t, static_cast<int>(l) + 1), int(want.size())); }),
                  "")
            << t << " line " << l + 1;
        EXPECT_EQ(got, want) << t << " line " << l + 1;
      }
}

// Entry c of faces belongs to entry c of the codes array in the test, so a missing face needs an
// empty list to hold its place.
struct FaceRow {
  int type;
  std::vector<std::vector<int>> faces;  // codes 0, 1, 10, ..., 100000; empty: none
};

TEST(ZepraTables, EveryFaceOfTheSolids) {
  const std::vector<int> id8 = {0, 1, 2, 3, 4, 5, 6, 7};
  // The first list of the types with a node order of their own is the in order less one: position
  // 2 of type 20 goes in to 9, and slot 1 here holds 8. A change to one table therefore needs the
  // same change in the other. The face lists of types 20, 30 and 31 alternate corner and middle
  // nodes around the face, the last middle node closing the loop back to the first corner.
  const FaceRow rows[] = {
      {20,
       {{0, 8, 1, 9, 2, 10, 3, 11, 12, 13, 14, 15, 4, 16, 5, 17, 6, 18, 7, 19},
        {7, 19, 4, 16, 5, 17, 6, 18},
        {3, 10, 2, 9, 1, 8, 0, 11},
        {3, 15, 7, 18, 6, 14, 2, 10},
        {0, 8, 1, 13, 5, 16, 4, 12},
        {2, 14, 6, 17, 5, 13, 1, 9},
        {3, 11, 0, 12, 4, 19, 7, 15}}},
      {21, {id8, {0, 3, 2, 1}, {3, 0, 4, 7}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 1, 5, 4}, {4, 5, 6, 7}}},
      {30,
       {{0, 6, 1, 7, 2, 8, 9, 10, 11, 3, 12, 4, 13, 5, 14},
        {5, 13, 4, 12, 3, 14},
        {0, 6, 1, 7, 2, 8},
        {0, 6, 1, 10, 4, 12, 3, 9},
        {2, 8, 0, 9, 3, 14, 5, 11},
        {1, 7, 2, 11, 5, 13, 4, 10},
        {}}},
      {32, {{0, 1, 2, 3, 4, 5}, {5, 4, 3}, {0, 1, 2}, {0, 1, 4, 3}, {2, 0, 3, 5}, {1, 2, 5, 4}, {}}},
      {31,
       {{0, 4, 1, 5, 2, 6, 7, 8, 9, 3},
        {0, 6, 2, 5, 1, 4},
        {0, 4, 1, 8, 3, 7},
        {2, 6, 0, 7, 3, 9},
        {1, 5, 2, 9, 3, 8},
        {},
        {}}},
      {33, {{0, 2, 1, 3}, {0, 2, 1}, {2, 0, 3}, {0, 1, 3}, {1, 2, 3}, {}, {}}},
  };
  const int codes[] = {0, 1, 10, 100, 1000, 10000, 100000};
  for (const FaceRow& r : rows)
    for (size_t c = 0; c < r.faces.size(); ++c) {
      const std::vector<int>& want = r.faces[c];
      if (want.empty()) continue;
      // A face fills eight slots, zeros past its nodes.
      std::vector<int> padded = want;
      // Code 0 is left as it is, because cutting to eight would drop twelve of the twenty nodes of
      // type 20. Code 1 of type 33 grows from 0 2 1 to 0 2 1 0 0 0 0 0.
      if (codes[c] != 0) padded.resize(8, 0);
      std::vector<int> got;
      EXPECT_EQ(tableStdout([&] { got = tableSlots(zepraFaceMap(r.type, codes[c]), int(padded.size())); }), "")
          << r.type << " code " << codes[c];
      EXPECT_EQ(got, padded) << r.type << " code " << codes[c];
    }
  // Types whose node order is their own give it whatever the code; other
  // family types give the identity list.
  const struct {
    // Each type is tried with all seven codes, so a face code has no effect on these types.
    std::vector<int> types;
    std::vector<int> nodes;
  } whatever[] = {
      {{22, 23}, {0, 2, 1}},
      {{28, 29, 35, 54, 55, 56}, {0, 4, 1, 5, 2, 6, 3, 7}},
      {{52, 53}, {0, 1, 3, 2}},
      {{11, 2, 51, 3, 25, 6, 43, 9, 24, 8, 44}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
  };
  for (const auto& w : whatever)
    for (int t : w.types)
      for (int code : codes) {
        std::vector<int> got;
        // The identity list looks just like the fallback for an unsupported type. The empty output
        // is what shows that these types are accepted.
        EXPECT_EQ(tableStdout([&] { got = tableSlots(zepraFaceMap(t, code), int(w.nodes.size())); }), "")
            << t << " code " << code;
        EXPECT_EQ(got, w.nodes) << t << " code " << code;
      }
}

// Elements of the line-load mapping, each shape and node count once; they
// leave the element store when the test ends.
class ZepraLineTables : public testing::Test {
 protected:
  // Creates an element, stores it so the mapping can find it by id, and notes it for TearDown. The
  // node numbers have no nodes behind them.
  GTraC::Element* element(int id, int shape, int n) {
    std::vector<int> nodes;
    for (int i = 0; i < n; ++i) nodes.push_back(9900 + i);
    auto* e = new GTraC::Element(id, shape, n, nodes.data());
    elementStore().insert(e);
    made_.push_back(e);
    return e;
  }
  void TearDown() override {
    // Runs even after a failed assertion. The element leaves the store before it is deleted, so
    // the store is not left pointing at freed memory.
    for (GTraC::Element* e : made_) {
      elementStore().remove(e);
      delete e;
    }
  }
  // Elements this test created and must free. Each test gets a new fixture object, so the list
  // starts out empty.
  std::vector<GTraC::Element*> made_;
};

TEST_F(ZepraLineTables, SideAndLineOfEveryShape) {
  struct Shape {
    int id, shape, n, dimension;
    std::vector<int> faces;  // SIDE from faceBase up
    int faceBase;
    std::vector<int> edges;  // LINE from edgeBase up
    int edgeBase;
  };
  const std::vector<int> hexEdges = {1, 10, 5, 9, 4, 2, 6, 8, 3, 11, 7, 12};
  const Shape shapes[] = {
      {9801, 1, 1, 0, {}, 1, {}, 1},
      {9802, 2, 2, 1, {}, 1, {}, 1},
      {9803, 3, 3, 2, {1, 2, 3, 4}, 1, {2, 3, 1}, 1},
      {9804, 4, 4, 2, {1, 2, 3}, 1, {1, 2, 3, 4}, 1},
      {9805, 4, 8, 2, {1, 2}, 1, {2, 0, 4, 3, 0, 1}, 1},
      {9806, 4, 6, 2, {1, 2}, 1, {0, 0, 0}, 1},
      {9807, 5, 4, 3, {0, 3, 4, 2, 1}, 0, {0, 1, 5, 4, 3, 2, 6}, 0},
      {9808, 5, 10, 3, {0, 3, 2, 4, 1}, 0, {0, 1, 2, 3, 4, 5, 6}, 0},
      {9809, 7, 6, 3, {5, 4, 3, 1, 2}, 1, {1, 3, 2, 8, 7, 9, 4, 6, 5}, 1},
      {9810, 8, 20, 3, {0, 6, 4, 1, 2, 3, 5}, 0, hexEdges, 1},
      {9811, 8, 8, 3, {0, 5, 1, 4, 2, 6, 3}, 0, hexEdges, 1},
      {9812, 8, 27, 3, {0, 0, 0, 0, 0, 0, 0}, 0, hexEdges, 1},
      {9813, 6, 5, 0, {}, 1, {}, 1},
  };
  for (const Shape& s : shapes) {
    element(s.id, s.shape, s.n);
    // The face of each SIDE, with LINE 1 so that no side is 0 with a line 0.
    for (size_t i = 0; i < s.faces.size(); ++i) {
      // Fresh zeros for each call keep an earlier answer from passing as this one.
      int dim = 0, face = 0, edge = 0;
      const int side = s.faceBase + static_cast<int>(i);
      int result = 99;
      tableStdout([&] { result = zepraLineMap(float(s.id), float(side), 1.0f, dim, face, edge); });
      EXPECT_EQ(result, 0) << s.id << " S" << side;
      EXPECT_EQ(dim, s.dimension) << s.id << " S" << side;
      EXPECT_EQ(face, s.faces[i]) << s.id << " S" << side;
    }
    // The edge of each LINE, with SIDE 1.
    for (size_t i = 0; i < s.edges.size(); ++i) {
      int dim = 0, face = 0, edge = 0;
      const int line = s.edgeBase + static_cast<int>(i);
      tableStdout([&] { zepraLineMap(float(s.id), 1.0f, float(line), dim, face, edge); });
      EXPECT_EQ(dim, s.dimension) << s.id << " L" << line;
      EXPECT_EQ(edge, s.edges[i]) << s.id << " L" << line;
    }
    // Shapes without a mapping leave every output at 0.
    if (s.dimension == 0) {
      int dim = 0, face = 0, edge = 0;
      tableStdout([&] { zepraLineMap(float(s.id), 2.0f, 2.0f, dim, face, edge); });
      EXPECT_EQ(dim + face + edge, 0) << s.id;
    }
  }
  // Values past the listed ranges leave the output at 0; shells take any
  // SIDE as their face.
  const struct {
    int id, side, line, face;
  } outside[] = {{9803, 1, 4, 1}, {9805, 1, 7, 1},  {9807, 5, 7, 0},
                 {9808, 5, 7, 0}, {9809, 6, 10, 0}, {9811, 7, 13, 0}};
  for (const auto& o : outside) {
    int dim = 0, face = 0, edge = 0;
    tableStdout([&] { zepraLineMap(float(o.id), float(o.side), float(o.line), dim, face, edge); });
    EXPECT_EQ(face, o.face) << o.id;
    EXPECT_EQ(edge, 0) << o.id;
  }
}

TEST_F(ZepraLineTables, LineNumberOfEveryKorvinEdge) {
  struct Row {
    int id, shape, n;
    std::vector<int> lines;  // for Korvin edges 1, 2, ...
  };
  const Row rows[] = {
      {9851, 3, 3, {3, 1, 2}},
      {9852, 4, 4, {1, 2, 3, 4}},
      {9853, 4, 8, {6, 1, 4, 3, 0}},
      {9854, 5, 4, {1, 5, 4, 3, 2, 6}},
      {9855, 5, 10, {1, 2, 3, 4, 5, 6}},
      {9856, 7, 6, {1, 3, 2, 7, 9, 8, 5, 4, 6}},
      {9857, 7, 15, {1, 3, 2, 7, 9, 8, 5, 4, 6}},
      {9858, 8, 8, {1, 6, 9, 5, 3, 7, 11, 8, 4, 2, 10, 12}},
      {9859, 8, 20, {1, 6, 9, 5, 3, 7, 11, 8, 4, 2, 10, 12, 0}},
  };
  for (const Row& r : rows) {
    // The element has to be stored before the edge loop, because the line number depends on its
    // shape and node count.
    element(r.id, r.shape, r.n);
    for (size_t e = 0; e < r.lines.size(); ++e) {
      // A new object for each edge makes the entity just added the one at index 0.
      GTraC::Lbc lbc(r.id);
      const int dim = r.shape == 3 || r.shape == 4 ? 2 : 3;
      lbc.setApplicRegion(8, 2, 1, dim, 0);
      lbc.addEntity(1, new LoadEntity(154, r.id, static_cast<int>(e) + 1, 0));
      EXPECT_EQ(zepraLineNumber(lbc, 0), static_cast<float>(r.lines[e])) << r.id << " edge " << e + 1;
    }
  }
}

}  // namespace
