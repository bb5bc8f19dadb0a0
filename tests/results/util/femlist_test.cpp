// Entity lists over small models: storage, set operations, conversions,
// position maps, pick items, groups, property regions, face and edge sets
// and dumps, checked against sets worked out by hand from the meshes.
#include "results/util/femlist.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "db/fa/pp/ppmember.h"
#include "results/util/femconnect.h"
#include "results/util/femelemset.h"
#include "results/util/femindex.h"
#include "tests/fem/connector/conntest.h"

namespace {

constexpr int kHex = 45;

template <class T>
using Owned = std::unique_ptr<T>;

class FemListTest : public conntest::ConnSession {
 protected:
  void SetUp() override {
    ConnSession::SetUp();
    FEMIndexFree();
    FEMConnectFree();
    ASSERT_EQ(femtest::makeHex8Topology(kHex, "HEX8N"), 0);
  }
  void TearDown() override {
    FEMConnectFree();
    FEMIndexFree();
    ConnSession::TearDown();
  }
  static void nodes(int first, int n, int group = 0) {
    for (int i = 0; i < n; ++i) {
      const int frame = 0;
      const double at[3] = {double(i), 0.0, 0.0};
      int id = first + i, dup = 0;
      ASSERT_EQ(DbCreateNodes(1, &frame, &frame, at, group, &id, &dup), 0);
    }
  }
  // Two hexahedra 10 and 20 side by side on nodes (i, j, k) = 1 + i + 3j +
  // 6k, a quadrilateral 30 on the x = 2 side of the second (nodes 3, 9, 12,
  // 6), elements 10 and 30 in group 2.
  static void twoHexes() {
    std::vector<int> ids, frames;
    std::vector<double> xyz;
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
          ids.push_back(1 + i + 3 * j + 6 * k);
          frames.push_back(0);
          xyz.insert(xyz.end(), {double(i), double(j), double(k)});
        }
    int dup = 0, conflict = 0;
    ASSERT_EQ(DbCreateNodes(12, frames.data(), frames.data(), xyz.data(), 0, ids.data(), &dup), 0);
    const int tops[] = {kHex, kHex}, zero[] = {0, 0};
    int elems[] = {10, 20};
    const int conn[] = {1, 2, 5, 4, 7, 8, 11, 10, 2, 3, 6, 5, 8, 9, 12, 11};
    ASSERT_EQ(DbFCreateElems(1, 8, tops, zero, zero, conn, 2, elems, &conflict), 0);
    ASSERT_EQ(DbFCreateElems(1, 8, tops, zero, zero, conn + 8, -1, elems + 1, &conflict), 0);
    const int quadTop = 4, quad[] = {3, 9, 12, 6};
    int quadId = 30;
    ASSERT_EQ(DbFCreateElems(1, 4, &quadTop, zero, zero, quad, 2, &quadId, &conflict), 0);
  }
  static std::vector<int> idsOf(const FEMEntityList& list) {
    std::vector<int> out;
    FEMEntityListIter it;
    list.BeginIteration(&it);
    for (int id = list.NextId(&it); id != -1; id = list.NextId(&it)) out.push_back(id);
    return out;
  }
  static std::string dump(const FEMEntityList& list) {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* f = open_memstream(&text, &size);
    list.Dump(f);
    std::fclose(f);
    std::string s(text, size);
    std::free(text);
    return s;
  }
};

// Storage of node lists over 16 and 17 nodes (without elements).
TEST_F(FemListTest, NodeStorageAndSetAll) {
  nodes(1, 16);
  Owned<NodeEntityList> list(NodeEntityListNew());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->storageBytes, 3);
  list->SetAll();
  EXPECT_EQ(list->bits[2], 0);
  EXPECT_EQ(list->Count(), 16);
  EXPECT_EQ(ElemEntityListNew(), nullptr);
  nodes(17, 1);
  FEMIndexMarkModified(0);
  Owned<NodeEntityList> more(NodeEntityListNew());
  ASSERT_TRUE(more);
  more->SetAll();
  EXPECT_EQ(more->bits[2], 1);
  EXPECT_EQ(more->Count(), 17);
  EXPECT_EQ(more->generation, list->generation + 1);
}

// Combine over hand-made sets, the full working list and a bad operation.
TEST_F(FemListTest, CombineIsEqualAndContains) {
  nodes(1, 10);
  Owned<NodeEntityList> a(NodeEntityListNew()), b(NodeEntityListNew());
  const int inA[] = {1, 2, 3, 4}, inB[] = {3, 4, 5, 6};
  ASSERT_EQ(a->AddIds(4, inA, nullptr), 0);
  ASSERT_EQ(b->AddIds(4, inB, nullptr), 0);
  const struct {
    int op;
    std::vector<int> expected;
  } cases[] = {{0, {3, 4}}, {1, {1, 2, 3, 4, 5, 6}}, {2, {1, 2}}, {3, {1, 2, 5, 6}}};
  for (const auto& c : cases) {
    Owned<FEMEntityList> x(FEMEntityListDuplicate(a.get()));
    ASSERT_EQ(x->Combine(c.op, b.get()), 0);
    EXPECT_EQ(idsOf(*x), c.expected) << c.op;
  }
  Owned<FEMEntityList> x(FEMEntityListDuplicate(a.get()));
  EXPECT_EQ(x->IsEqual(a.get()), 1);
  EXPECT_EQ(x->Combine(4, b.get()), FEM_LIST_BAD_COMBINE);
  EXPECT_EQ(x->IsEqual(a.get()), 1);
  ASSERT_EQ(x->Combine(1, nullptr), 0);
  EXPECT_EQ(x->Count(), 10);
  EXPECT_EQ(x->Contains(a.get()), 1);
  EXPECT_EQ(a->Contains(x.get()), 0);
  EXPECT_EQ(a->IsEqual(b.get()), 0);
  x->Clear();
  EXPECT_EQ(x->Count(), 0);
}

// GetIds past the end, the rank map with two set positions and the identity
// map of a full list.
TEST_F(FemListTest, GetIdsAndPositionMap) {
  nodes(1, 320);
  Owned<NodeEntityList> list(NodeEntityListNew());
  const int three[] = {5, 7, 9};
  ASSERT_EQ(list->AddIds(3, three, nullptr), 0);
  int out[5] = {0, 0, 0, 0, 0};
  EXPECT_EQ(list->GetIds(5, out), -1);
  EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{5, 7, 9, -1, 0}));
  EXPECT_EQ(list->GetIds(2, out), 2);
  list->Clear();
  const int positions[] = {3, 300};
  ASSERT_EQ(list->AddPositions(2, positions, nullptr), 0);
  ASSERT_EQ(list->BuildPositionMap(), 0);
  EXPECT_EQ(list->MapPosition(3), 0);
  EXPECT_EQ(list->MapPosition(300), 1);
  EXPECT_EQ(list->MapPosition(4), -1);
  // Every third position: rank = position / 3.
  list->Clear();
  for (int p = 0; p < 320; p += 3) list->SetBit(p);
  ASSERT_EQ(list->BuildPositionMap(), 0);
  for (int p = 0; p < 320; ++p) EXPECT_EQ(list->MapPosition(p), p % 3 == 0 ? p / 3 : -1) << p;
  list->SetAll();
  ASSERT_EQ(list->BuildPositionMap(), 0);
  EXPECT_EQ(list->MapPosition(317), 317);
  EXPECT_TRUE(list->rankBytes.empty());
  EXPECT_TRUE(list->rankBlocks.empty());
}

// The dump of nodes 1 to 16: a new line before the 15th id, the count
// directly after the last.
TEST_F(FemListTest, NodeDump) {
  nodes(1, 16);
  Owned<NodeEntityList> list(NodeEntityListNew());
  list->SetAll();
  EXPECT_EQ(dump(*list), "NodeEntityList Dump:\n  1  2  3  4  5  6  7  8  9  10  11  12  13  14\n  15  16Count = 16\n");
}

// Every conversion of the table on the two hexahedra and the shell.
TEST_F(FemListTest, ConversionsBetweenKinds) {
  twoHexes();
  Owned<NodeEntityList> corner(NodeEntityListNew());
  const int node3[] = {3};  // corner 1 of element 20, corner 0 of the shell
  ASSERT_EQ(corner->AddIds(1, node3, nullptr), 0);
  Owned<ElemEntityList> elems(ElemEntityListNew());
  elems->CopyFrom(corner.get());
  EXPECT_EQ(idsOf(*elems), (std::vector<int>{20, 30}));
  Owned<FaceEntityList> faces(FaceEntityListNew());
  faces->CopyFrom(corner.get());
  // Faces of 20 through its corner 1: (0,1,5,4), (0,1,2,3), (1,5,6,2).
  EXPECT_EQ(faces->bits[1], 0x0D);
  EXPECT_EQ(faces->bits[2], 0x01);
  EXPECT_EQ(faces->bits[0], 0);
  Owned<EdgeEntityList> edges(EdgeEntityListNew());
  edges->CopyFrom(corner.get());
  EXPECT_EQ(edges->EdgeWord(1), (1 << 0) | (1 << 1) | (1 << 9));
  EXPECT_EQ(edges->EdgeWord(2), (1 << 0) | (1 << 3));

  // Element to the others.
  Owned<ElemEntityList> first(ElemEntityListNew());
  const int ten[] = {10};
  first->AddIds(1, ten, nullptr);
  Owned<NodeEntityList> n10(NodeEntityListNew());
  n10->CopyFrom(first.get());
  EXPECT_EQ(idsOf(*n10), (std::vector<int>{1, 2, 4, 5, 7, 8, 10, 11}));
  Owned<FaceEntityList> f10(FaceEntityListNew());
  f10->CopyFrom(first.get());
  EXPECT_EQ(f10->bits[0], 0x3F);
  EXPECT_EQ(f10->Count(), 6);
  Owned<EdgeEntityList> e10(EdgeEntityListNew());
  e10->CopyFrom(first.get());
  EXPECT_EQ(e10->EdgeWord(0), 0x0FFF);

  // Face 3 (x = 1 side) of element 10 to the others.
  Owned<FaceEntityList> side(FaceEntityListNew());
  side->bits[0] = 1 << 3;
  Owned<NodeEntityList> sideNodes(NodeEntityListNew());
  sideNodes->CopyFrom(side.get());
  EXPECT_EQ(idsOf(*sideNodes), (std::vector<int>{2, 5, 8, 11}));
  Owned<ElemEntityList> sideElems(ElemEntityListNew());
  sideElems->CopyFrom(side.get());
  EXPECT_EQ(idsOf(*sideElems), (std::vector<int>{10}));
  Owned<EdgeEntityList> sideEdges(EdgeEntityListNew());
  sideEdges->CopyFrom(side.get());
  EXPECT_EQ(sideEdges->EdgeWord(0), (1 << 1) | (1 << 10) | (1 << 5) | (1 << 9));

  // Edge 1 (corners 1, 5) of element 10 to the others.
  Owned<EdgeEntityList> edge(EdgeEntityListNew());
  edge->SetEdgeWord(0, 1 << 1);
  Owned<NodeEntityList> edgeNodes(NodeEntityListNew());
  edgeNodes->CopyFrom(edge.get());
  EXPECT_EQ(idsOf(*edgeNodes), (std::vector<int>{2, 8}));
  Owned<FaceEntityList> edgeFaces(FaceEntityListNew());
  edgeFaces->CopyFrom(edge.get());
  EXPECT_EQ(edgeFaces->bits[0], (1 << 0) | (1 << 3));
  EXPECT_EQ(idsOf(*edge), (std::vector<int>{10}));
  EXPECT_EQ(dump(*edge), "EdgeEntityList Dump:\n  10, 1 Count = 1\n");

  // A conversion ORs: element 20's touching elements join the list.
  elems->Clear();
  elems->AddIds(1, ten, nullptr);
  Owned<NodeEntityList> node9(NodeEntityListNew());
  const int nine[] = {9};
  node9->AddIds(1, nine, nullptr);
  elems->CopyFrom(node9.get());
  EXPECT_EQ(idsOf(*elems), (std::vector<int>{10, 20, 30}));

  // SetAll of a face list: every face of every element.
  Owned<FaceEntityList> all(FaceEntityListNew());
  all->SetAll();
  EXPECT_EQ(all->Count(), 13);
}

// Pick items: a face sub-index on a hexahedron and a quadrilateral, node
// items ignored by element lists, ranges up and down.
TEST_F(FemListTest, PickItems) {
  twoHexes();
  Owned<FaceEntityList> faces(FaceEntityListNew());
  FEMPickItem quad{4, 2, 30, 30, 1, 3, 0, nullptr};
  FEMPickItem hex{4, 2, 20, 10, -10, 3, 0, &quad};
  faces->AddPickList(&hex);
  EXPECT_EQ(faces->bits[0], 1 << 2);
  EXPECT_EQ(faces->bits[1], 1 << 2);
  EXPECT_EQ(faces->bits[2], 1);
  Owned<ElemEntityList> elems(ElemEntityListNew());
  FEMPickItem nodeItem{4, 1, 1, 12, 1, 0, 0, nullptr};
  FEMPickItem geometry{3, 2, 10, 30, 1, 0, 0, &nodeItem};
  elems->AddPickList(&geometry);
  EXPECT_EQ(elems->Count(), 0);
  FEMPickItem some{4, 2, 10, 30, 20, 0, 0, nullptr};
  elems->AddPickList(&some);
  EXPECT_EQ(idsOf(*elems), (std::vector<int>{10, 30}));
  Owned<NodeEntityList> nodeList(NodeEntityListNew());
  FEMPickItem odd{4, 1, 11, 1, -5, 0, 0, nullptr};
  nodeList->AddPickList(&odd);
  EXPECT_EQ(idsOf(*nodeList), (std::vector<int>{1, 6, 11}));
  // Edge of face 4 (x = 1 side), entry 2: topology edge 11, corners 2 and 6
  // (0-based), local edge 5.
  Owned<EdgeEntityList> edges(EdgeEntityListNew());
  FEMPickItem edgeItem{4, 2, 10, 10, 1, 4, 2, nullptr};
  edges->AddPickList(&edgeItem);
  EXPECT_EQ(edges->EdgeWord(0), 1 << 5);
}

// An element set of the face connectivity: group elements flagged, their
// free faces into another set and a face list, and the edges of those faces
// (two hexahedra sharing local faces 3 and 5: 16 outline edges, 20 distinct).
TEST_F(FemListTest, ElementSetFacesAndEdges) {
  twoHexes();
  FEMConnectElemSet set;
  ASSERT_EQ(set.Init(), 0);
  ASSERT_EQ(set.bytes.size(), 3u);
  EXPECT_EQ(set.lowest, 3);
  EXPECT_EQ(set.highest, -1);
  ASSERT_EQ(set.AddGroupElements(2), 0);
  EXPECT_EQ(set.bytes, (std::vector<uint8_t>{255, 0, 255}));
  EXPECT_EQ(set.lowest, 0);
  EXPECT_EQ(set.highest, 2);
  FEMConnectElemSet faces;
  ASSERT_EQ(set.FreeFacesInto(&faces), 0);
  EXPECT_EQ(faces.bytes, (std::vector<uint8_t>{0x3F, 0, 1}));
  EXPECT_EQ(faces.lowest, 0);
  EXPECT_EQ(faces.highest, 2);
  set.ClearRange();
  EXPECT_EQ(set.bytes, (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(set.lowest, 3);
  EXPECT_EQ(set.highest, -1);

  // Both hexahedra: the shared faces are not free.
  set.bytes = {255, 255, 0};
  set.lowest = 0;
  set.highest = 1;
  ASSERT_EQ(set.FreeFacesInto(&faces), 0);
  EXPECT_EQ(faces.bytes, (std::vector<uint8_t>{0x37, 0x1F, 0}));
  Owned<FaceEntityList> faceList(FaceEntityListNew());
  ASSERT_EQ(set.FreeFacesIntoList(faceList.get()), 0);
  EXPECT_EQ(faceList->Count(), 10);
  EXPECT_EQ(faceList->bits[0], 0x37);
  EXPECT_EQ(faceList->bits[1], 0x1F);
  Owned<EdgeEntityList> outline(EdgeEntityListNew()), distinct(EdgeEntityListNew());
  ASSERT_EQ(faces.FreeEdgesIntoList(outline.get()), 0);
  EXPECT_EQ(outline->Count(), 16);
  ASSERT_EQ(faces.DistinctEdgesIntoList(distinct.get()), 0);
  EXPECT_EQ(distinct->Count(), 20);
  // Lists of another kind are refused; an empty range adds no edge.
  EXPECT_EQ(set.FreeFacesIntoList(outline.get()), FEM_LIST_NO_WORK_LIST);
  EXPECT_EQ(faces.FreeEdgesIntoList(faceList.get()), FEM_LIST_NO_WORK_LIST);
  faces.ClearAll();
  EXPECT_EQ(faces.lowest, 3);
  Owned<EdgeEntityList> none(EdgeEntityListNew());
  ASSERT_EQ(faces.FreeEdgesIntoList(none.get()), 0);
  EXPECT_EQ(none->Count(), 0);
  faces.Release();
  EXPECT_TRUE(faces.bytes.empty());
  EXPECT_EQ(faces.FreeEdgesIntoList(none.get()), FEM_LIST_NO_WORK_LIST);
}

// Groups, topology and shape selection, Fill and unshared corners.
TEST_F(FemListTest, GroupsTopologyShapeFillAndCorners) {
  twoHexes();
  Owned<ElemEntityList> elems(ElemEntityListNew());
  const int group[] = {2};
  ASSERT_EQ(elems->AddGroups(1, group, nullptr, 1), 0);
  EXPECT_EQ(idsOf(*elems), (std::vector<int>{10, 30}));
  Owned<FaceEntityList> groupFaces(FaceEntityListNew());
  ASSERT_EQ(groupFaces->AddGroups(1, group, nullptr, 0), 0);
  EXPECT_EQ(groupFaces->Count(), 7);
  Owned<ElemEntityList> restrictTo(ElemEntityListNew());
  const int thirty[] = {30};
  restrictTo->AddIds(1, thirty, nullptr);
  Owned<ElemEntityList> restricted(ElemEntityListNew());
  ASSERT_EQ(restricted->AddGroups(1, group, restrictTo.get(), 0), 0);
  EXPECT_EQ(idsOf(*restricted), (std::vector<int>{30}));

  Owned<ElemEntityList> byTopology(ElemEntityListNew());
  const int codes[] = {4, 99};
  ASSERT_EQ(byTopology->AddByTopology(2, codes, nullptr), 0);
  EXPECT_EQ(idsOf(*byTopology), (std::vector<int>{30}));
  Owned<ElemEntityList> all(ElemEntityListNew());
  all->SetAll();
  Owned<ElemEntityList> hexes(ElemEntityListNew());
  EXPECT_EQ(hexes->AddByShape(8, all.get()), 2);
  EXPECT_EQ(idsOf(*hexes), (std::vector<int>{10, 20}));
  EXPECT_EQ(hexes->AddByShape(5, all.get()), 0);

  // Elements all of whose nodes are among nodes 1 to 11: only the first
  // hexahedron; the second and the shell use node 12.
  Owned<NodeEntityList> some(NodeEntityListNew());
  const int ids[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  some->AddIds(11, ids, nullptr);
  Owned<ElemEntityList> filled(ElemEntityListNew());
  filled->Fill(some.get(), 0);
  EXPECT_EQ(idsOf(*filled), (std::vector<int>{10}));

  Owned<NodeEntityList> unshared(NodeEntityListNew());
  ASSERT_EQ(unshared->AddUnsharedCornerNodes(hexes.get()), 0);
  EXPECT_EQ(idsOf(*unshared), (std::vector<int>{1, 3, 4, 6, 7, 9, 10, 12}));
}

// Free and distinct faces and their edges through lists.
TEST_F(FemListTest, FreeFacesAndEdgesThroughLists) {
  twoHexes();
  Owned<ElemEntityList> hexes(ElemEntityListNew());
  const int ids[] = {10, 20};
  hexes->AddIds(2, ids, nullptr);
  Owned<FaceEntityList> faces(FaceEntityListNew());
  ASSERT_EQ(faces->AddFreeFaces(hexes.get()), 0);
  EXPECT_EQ(faces->bits[0], 0x37);
  EXPECT_EQ(faces->bits[1], 0x1F);
  EXPECT_EQ(faces->bits[2], 0);
  Owned<FaceEntityList> distinct(FaceEntityListNew());
  ASSERT_EQ(distinct->AddDistinctFaces(hexes.get()), 0);
  EXPECT_EQ(distinct->Count(), 11);
  Owned<EdgeEntityList> edges(EdgeEntityListNew());
  ASSERT_EQ(edges->AddFreeFaceEdges(hexes.get()), 0);
  EXPECT_EQ(edges->Count(), 16);
  Owned<EdgeEntityList> faceEdges(EdgeEntityListNew());
  ASSERT_EQ(faceEdges->AddFaceEdges(hexes.get()), 0);
  EXPECT_EQ(faceEdges->Count(), 20);
  // Into an element list: the elements having free faces.
  Owned<ElemEntityList> holders(ElemEntityListNew());
  ASSERT_EQ(holders->AddFreeFaces(nullptr), 0);
  EXPECT_EQ(idsOf(*holders), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(faces->AddIds(1, ids, nullptr), FEM_LIST_NO_OPERATION);
}

// Property regions: by region id and by element type; no materials.
TEST_F(FemListTest, PropertySelection) {
  twoHexes();
  Owned<ElemEntityList> elems(ElemEntityListNew());
  const int region2[] = {2};
  EXPECT_EQ(elems->AddByProperty(2, 1, region2, nullptr), 0);
  EXPECT_EQ(elems->Count(), 0);
  const int members[] = {20, 30};
  ASSERT_EQ(DbAssociateElementsToRegion(2, members, 2), 0);
  const int other[] = {10};
  ASSERT_EQ(DbAssociateElementsToRegion(1, other, 1), 0);
  ASSERT_EQ(elems->AddByProperty(2, 1, region2, nullptr), 0);
  EXPECT_EQ(idsOf(*elems), (std::vector<int>{20, 30}));
  Owned<ElemEntityList> byType(ElemEntityListNew());
  const int types[] = {126};
  ASSERT_EQ(byType->AddByProperty(1, 1, types, nullptr), 0);
  EXPECT_EQ(idsOf(*byType), (std::vector<int>{10, 20, 30}));
  const int none[] = {127};
  Owned<NodeEntityList> nodesOf(NodeEntityListNew());
  ASSERT_EQ(nodesOf->AddByProperty(1, 1, none, nullptr), 0);
  EXPECT_EQ(nodesOf->Count(), 0);
  ASSERT_EQ(nodesOf->AddByProperty(2, 1, region2, nullptr), 0);
  EXPECT_EQ(idsOf(*nodesOf), (std::vector<int>{2, 3, 5, 6, 8, 9, 11, 12}));
  EXPECT_EQ(byType->AddByProperty(0, 1, types, nullptr), FEM_LIST_NO_MATERIALS);
}

}  // namespace
