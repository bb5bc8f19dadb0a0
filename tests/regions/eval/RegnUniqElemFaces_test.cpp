// Unique element faces in output order.
#include "regions/eval/RegnUniqElemFaces.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "regions/util/RegnException.h"

namespace {

// (element, face, solid, surface, first node) of each record in output order.
std::vector<std::tuple<int, int, int, int, int>> rows(const RegnUniqElemFaces& faces) {
  std::vector<std::tuple<int, int, int, int, int>> out;
  for (int k = 0; k < faces.getCount(); ++k) {
    const RegnUniqFaceRecord& r = faces.getRecords()[k];
    out.emplace_back(r.elemId, r.faceNumber, r.solidId, r.surfaceId, faces.getNodeIds()[r.nodeStart]);
  }
  return out;
}

// Five faces, two of them twice: element 7 face 2 (through solid 3 and
// directly) and element 4 face 1 (through two surfaces of solid 3); 3, 4 and 3
// nodes per face in turn.
struct UniqFacesInput {
  std::vector<int> tops = {45, 45, 45, 45, 45, 45, 45};
  std::vector<int> elems = {7, 4, 4, 9, 7, 2, 9};
  std::vector<int> faces = {2, 1, 1, 3, 2, 5, 4};
  std::vector<int> counts = {3, 4, 3, 4, 3, 4, 3};
  std::vector<int> solids = {3, 3, 3, 1, 0, 1, 1};
  std::vector<int> surfaces = {11, 12, 10, 20, 0, 21, 22};
  std::vector<int> nodes, positions;
  UniqFacesInput() {
    for (size_t k = 0; k < elems.size(); ++k)
      for (int c = 0; c < counts[k]; ++c) {
        nodes.push_back(100 * static_cast<int>(k) + c);
        positions.push_back(c + 1);
      }
  }
  RegnUniqElemFaces make(int option, int nodeEntries = -1) const {
    return RegnUniqElemFaces(static_cast<int>(elems.size()),
                             nodeEntries < 0 ? static_cast<int>(nodes.size()) : nodeEntries, tops.data(), elems.data(),
                             faces.data(), counts.data(), nodes.data(), positions.data(), solids.data(),
                             surfaces.data(), option);
  }
};

TEST(RegnUniqElemFacesTest, LowestSolidAndSurfaceKeptThenOrdered) {
  const UniqFacesInput in;
  const RegnUniqElemFaces bySolid = in.make(0);
  ASSERT_EQ(bySolid.getCount(), 5);
  EXPECT_EQ(bySolid.isOrdered(), 1);
  const std::vector<std::tuple<int, int, int, int, int>> geometryOrder = {
      {7, 2, 0, 0, 400}, {9, 3, 1, 20, 300}, {2, 5, 1, 21, 500}, {9, 4, 1, 22, 600}, {4, 1, 3, 10, 200}};
  EXPECT_EQ(rows(bySolid), geometryOrder);
  const RegnUniqElemFaces byElement = in.make(1);
  const std::vector<std::tuple<int, int, int, int, int>> elementOrder = {
      {2, 5, 1, 21, 500}, {4, 1, 3, 10, 200}, {7, 2, 0, 0, 400}, {9, 3, 1, 20, 300}, {9, 4, 1, 22, 600}};
  EXPECT_EQ(rows(byElement), elementOrder);
  // The kept record points at its own nodes and positions.
  const RegnUniqFaceRecord& r = byElement.getRecords()[1];
  EXPECT_EQ(r.nodeCount, 3);
  EXPECT_EQ(byElement.getNodeIds()[r.nodeStart + 2], 202);
  EXPECT_EQ(byElement.getNodePositions()[r.nodeStart + 2], 3);
  // A copy owns its own records and survives the original's release.
  auto* original = new RegnUniqElemFaces(in.make(1));
  const RegnUniqElemFaces copy(*original);
  original->release();
  EXPECT_EQ(original->getCount(), 0);
  delete original;
  EXPECT_EQ(rows(copy), elementOrder);
}

TEST(RegnUniqElemFacesTest, EmptyInputsAndTooFewNodeEntries) {
  const UniqFacesInput in;
  EXPECT_EQ(
      RegnUniqElemFaces(0, 3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0).getCount(), 0);
  EXPECT_EQ(in.make(0, 0).getCount(), 0);
  try {
    in.make(0, static_cast<int>(in.nodes.size()) - 1);
    ADD_FAILURE() << "no throw";
  } catch (const RegnArrayTooSmallExcept& e) {
    EXPECT_EQ(e.getStatus(), 67001014);
  }
}

}  // namespace
