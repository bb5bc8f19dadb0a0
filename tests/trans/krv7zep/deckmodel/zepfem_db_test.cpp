// The reverse model put into a database that already holds coordinate frames.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/group/currentgroup.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodeelemcache.h"
#include "platform/rw/rwerr.h"
#include "tests/trans/gtrac/model/model_db_fixture.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/gtrac_db.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/deckmodel/zepfem.h"

namespace {

class ZepFemDb : public modeldbtest::ModelDbTest {};

// What the database holds of the nodes and elements: a node's position and element count, an
// element's topology, nodes and centre.
struct ZepFemDbMesh {
  std::map<int, std::array<float, 4>> nodes;
  std::map<int, std::vector<float>> elements;
  bool operator==(const ZepFemDbMesh& o) const { return nodes == o.nodes && elements == o.elements; }
};

ZepFemDbMesh zepFemDbMesh() {
  ZepFemDbMesh m;
  int n = 0;
  EXPECT_EQ(DbFCountNodes(&n), 0);
  std::vector<int> ids(static_cast<size_t>(n)), ref(ids.size()), analysis(ids.size()), counts(ids.size());
  std::vector<float> xyz(3 * ids.size());
  EXPECT_EQ(DbFGetNodeIds(n, ids.data()), 0);
  EXPECT_EQ(DbFGetNodes(n, ids.data(), ref.data(), analysis.data(), xyz.data()), 0);
  int unused = 0;
  EXPECT_EQ(DbCountElemsUsingNodes(n, ids.data(), counts.data(), &unused), 0);
  for (size_t i = 0; i < ids.size(); ++i)
    m.nodes[ids[i]] = {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], static_cast<float>(counts[i])};
  EXPECT_EQ(DbFCountElems(&n), 0);
  ids.assign(static_cast<size_t>(n), 0);
  std::vector<int> topologies(ids.size()), nodeIds(4 * ids.size());
  EXPECT_EQ(DbFGetElemIds(n, ids.data()), 0);
  EXPECT_EQ(DbFGetElemEtop(n, ids.data(), topologies.data()), 0);
  EXPECT_EQ(DbFGetNodesForElems(n, 4, ids.data(), nodeIds.data()), 0);
  for (size_t i = 0; i < ids.size(); ++i) {
    const DbElemRecord* record = nullptr;
    EXPECT_EQ(mDbGetElement(ids[i], &record), 0);
    std::vector<float>& e = m.elements[ids[i]];
    e.push_back(static_cast<float>(topologies[i]));
    for (size_t k = 0; k < 4; ++k) e.push_back(static_cast<float>(nodeIds[4 * i + k]));
    if (record) e.insert(e.end(), record->centre, record->centre + 3);
  }
  return m;
}

// A strip of quadrilaterals and triangles of more nodes and elements than the model puts in one
// call, and a node referenced but not defined: the reverse model's insertion leaves the database
// as putting all the rows in one call each does.
TEST_F(ZepFemDb, NodesAndElementsInBatchesGiveWhatTheWholeStoresGive) {
  constexpr int kColumns = 20000;
  for (int i = 0; i <= kColumns; ++i) {
    nodeStore().insert(new GTraC::Node(i + 1, 0.5f * static_cast<float>(i), 0.0f, 0.0f, 0, 0));
    nodeStore().insert(new GTraC::Node(kColumns + i + 2, 0.5f * static_cast<float>(i), 1.0f, 0.25f, 0, 0));
  }
  nodeStore().insert(new GTraC::Node(3 * kColumns));  // a placeholder: not put
  for (int i = 1; i <= kColumns; ++i) {
    const int quad[4] = {i, i + 1, kColumns + i + 2, kColumns + i + 1};
    GTraC::Element* e = i % 7 == 0 ? new GTraC::Element(i, 3, 3, quad) : new GTraC::Element(i, 4, 4, quad);
    elementStore().insert(e);
  }

  openFresh("batched");
  CZepFEM fem;
  fem.insertNodes();
  fem.insertElements();
  const ZepFemDbMesh batched = zepFemDbMesh();

  // The same rows in one call each.
  openFresh("whole");
  std::vector<int> ids, frames, topologies, nodeIds;
  std::vector<float> xyz;
  DbObjectStoreIterator<GTraC::Node> nit(nodeStore());
  while (GTraC::Node* n = nit()) {
    if (n->incomplete()) continue;
    ids.push_back(n->id());
    frames.push_back(0);
    xyz.insert(xyz.end(), {n->x(), n->y(), n->z()});
  }
  int group = 0, existing = 0;
  ASSERT_EQ(DbGetCurrentGroupId(&group), 0);
  ASSERT_EQ(DbFCreateNodes(static_cast<int>(ids.size()), frames.data(), frames.data(), xyz.data(), group, ids.data(),
                           &existing),
            0);
  ids.clear();
  DbObjectStoreIterator<GTraC::Element> eit(elementStore());
  while (GTraC::Element* e = eit()) {
    ids.push_back(e->id());
    topologies.push_back(GTraC::Element::topologyCode(e->shape(), e->numNodes()));
    for (int j = 0; j < 4; ++j) nodeIds.push_back(j < e->numNodes() ? e->node(j)->id() : 0);
  }
  const std::vector<int> zeros(ids.size(), 0);
  ASSERT_EQ(DbFCreateElems(static_cast<int>(ids.size()), 4, topologies.data(), zeros.data(), zeros.data(),
                           nodeIds.data(), 0, ids.data(), &existing),
            0);
  const ZepFemDbMesh whole = zepFemDbMesh();

  EXPECT_EQ(batched.nodes.size(), static_cast<size_t>(2 * (kColumns + 1)));
  EXPECT_EQ(batched.elements.size(), static_cast<size_t>(kColumns));
  EXPECT_EQ(batched.nodes.at(2)[3], 2.0f);  // elements 1 and 2
  EXPECT_TRUE(batched == whole);
}

// Frames 1 and 2 of a deck meet frames 5 and 8 of the database: they become
// 9 and 10, in the database too, and a node defined in frame 1 keeps it.
TEST_F(ZepFemDb, FramesAreRenumberedFromTheDatabasesNextLabel) {
  openFresh("frames");
  const float origin[3] = {0, 0, 0};
  const float axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int label : {5, 8}) {
    int next = 0;
    ASSERT_EQ(DbFCreateCoordinateFrame(&label, 1, origin, axes, &next), 0);
  }
  const float shifted[3] = {1, 2, 3};
  auto* cylinder = new GTraC::CoordFrame(1, 2, shifted, nullptr);
  auto* cartesian = new GTraC::CoordFrame(2, 1, origin, nullptr);
  coordFrameStore().insert(cylinder);
  coordFrameStore().insert(cartesian);
  nodeStore().insert(new GTraC::Node(100, 1.0f, 0.0f, 0.0f, 1, 0));

  CZepFEM fem;
  fem.insertFrames();
  fem.insertNodes();

  EXPECT_EQ(cylinder->id(), 9);
  EXPECT_EQ(cartesian->id(), 10);
  EXPECT_EQ(coordFrameStore().find(9), cylinder);
  int id = 0, type = 0;
  float definition[12];
  ASSERT_EQ(DbFGetCoordinateFrame(9, &id, &type, definition, definition + 3), 0);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(definition[2], 3.0f);
  ASSERT_EQ(DbFGetCoordinateFrame(10, &id, &type, definition, definition + 3), 0);
  EXPECT_EQ(type, 1);
  const int node = 100;
  int ref = 0, analysis = 0;
  float xyz[3];
  ASSERT_EQ(DbFGetNodes(1, &node, &ref, &analysis, xyz), 0);
  EXPECT_EQ(ref, 9);
}

// An element whose node was deleted after the nodes went in is refused with the database's
// status rather than read through the missing node.
TEST_F(ZepFemDb, AnElementThatLostANodeIsRefused) {
  for (int i = 1; i <= 4; ++i) nodeStore().insert(new GTraC::Node(i, static_cast<float>(i), 0.0f, 0.0f, 0, 0));
  const int quad[4] = {1, 2, 3, 4};
  elementStore().insert(new GTraC::Element(1, 4, 4, quad));
  openFresh("lost");
  CZepFEM fem;
  fem.insertNodes();
  GTraC::Node* lost = nodeStore().find(3);
  nodeStore().remove(lost);
  delete lost;
  ASSERT_EQ(elementStore().find(1)->node(2), nullptr);
  try {
    fem.insertElements();
    ADD_FAILURE() << "an element without its node is refused";
  } catch (const RWxmsg& e) {
    EXPECT_NE(std::string(e.why()).find("returned from DbFCreateElems."), std::string::npos) << e.why();
  }
  int count = -1;
  EXPECT_EQ(DbFCountElems(&count), 0);
  EXPECT_EQ(count, 0);
}

}  // namespace
