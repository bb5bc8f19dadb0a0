// Nodes, elements, coordinate frames, materials and property sets read from a
// database into the model's stores and put back into a fresh database.
#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "db/fa/mp/dbmaterial.h"
#include "db/fa/mp/dbmatlmodel.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppmember.h"
#include "db/fa/pp/propvalue.h"
#include "db/fa/region/appregion.h"
#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "platform/rw/rwerr.h"
#include "tests/trans/gtrac/model/model_db_fixture.h"
#include "trans/gtrac/model/gtrac_db.h"
#include "trans/gtrac/model/gtrac_fem.h"
#include "trans/gtrac/model/model_index.h"

using GTraC::CoordFrame;
using GTraC::Element;
using GMaterial = GTraC::Material;
using GTraC::Node;

namespace {

// What the database holds of the mesh, in comparable form.
struct MeshSnapshot {
  std::map<int, std::tuple<int, int, float, float, float>> nodes;  // ref, analysis, xyz
  std::map<int, std::tuple<int, std::vector<float>>> frames;       // type, origin + axes
  std::map<int, std::tuple<int, std::vector<int>>> elements;       // topology, node ids
  bool operator==(const MeshSnapshot& o) const {
    return nodes == o.nodes && frames == o.frames && elements == o.elements;
  }
};

MeshSnapshot meshSnapshot() {
  MeshSnapshot s;
  int n = 0;
  DbFCountNodes(&n);
  std::vector<int> ids(static_cast<size_t>(n)), ref(ids.size()), an(ids.size());
  std::vector<float> xyz(3 * ids.size());
  EXPECT_EQ(DbFGetNodeIds(n, ids.data()), 0);
  EXPECT_EQ(DbFGetNodes(n, ids.data(), ref.data(), an.data(), xyz.data()), 0);
  for (size_t i = 0; i < ids.size(); ++i) s.nodes[ids[i]] = {ref[i], an[i], xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]};
  int next = 0;
  DbGetNextCoordFrameLabel(&next);
  for (int label = 1; label < next; ++label) {
    int id = 0, type = 0;
    std::vector<float> def(12);
    if (DbFGetCoordinateFrame(label, &id, &type, def.data(), def.data() + 3) == 0) s.frames[label] = {type, def};
  }
  DbFCountElems(&n);
  std::vector<int> eids(static_cast<size_t>(n)), topo(eids.size()), nodeIds(8 * eids.size(), 0);
  EXPECT_EQ(DbFGetElemIds(n, eids.data()), 0);
  EXPECT_EQ(DbFGetElemEtop(n, eids.data(), topo.data()), 0);
  EXPECT_EQ(DbFGetNodesForElems(n, 8, eids.data(), nodeIds.data()), 0);
  for (size_t i = 0; i < eids.size(); ++i)
    s.elements[eids[i]] = {topo[i], std::vector<int>(nodeIds.begin() + 8 * i, nodeIds.begin() + 8 * i + 8)};
  return s;
}

class ModelDb : public modeldbtest::ModelDbTest {
 protected:
  // Two frames, six nodes (some in those frames) and three elements.
  void writeMesh() {
    const float cylOrigin[3] = {1, 2, 3};
    const float cylAxes[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    int label = 5, next = 0;
    ASSERT_EQ(DbFCreateCoordinateFrame(&label, 2, cylOrigin, cylAxes, &next), 0);
    const float sphOrigin[3] = {-1, 0, 0.5f};
    const float sphAxes[9] = {1, 0, 0, 0, 0.6f, 0.8f, 0, -0.8f, 0.6f};
    label = 8;
    ASSERT_EQ(DbFCreateCoordinateFrame(&label, 3, sphOrigin, sphAxes, &next), 0);
    int ids[6] = {1, 2, 3, 4, 5, 6};
    const int ref[6] = {0, 5, 0, 0, 8, 0};
    const int an[6] = {0, 0, 8, 5, 0, 0};
    const float xyz[18] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5f, 0.5f, 2, 3, 3, 3};
    int existing = 0;
    ASSERT_EQ(DbFCreateNodes(6, ref, an, xyz, 0, ids, &existing), 0);
    int eids[3] = {10, 11, 12};
    const int topo[3] = {4, 3, 2};
    const int zeros[3] = {0, 0, 0};
    const int conn[12] = {1, 2, 3, 4, 1, 2, 5, 0, 5, 6, 0, 0};
    ASSERT_EQ(DbFCreateElems(3, 4, topo, zeros, zeros, conn, 0, eids, &existing), 0);
  }
};

}  // namespace

TEST_F(ModelDb, MeshReadIntoStoresAndPutIntoFreshDatabase) {
  openFresh("first");
  writeMesh();
  const MeshSnapshot original = meshSnapshot();
  ASSERT_EQ(original.nodes.size(), 6u);
  ASSERT_EQ(original.frames.size(), 2u);
  ASSERT_EQ(original.elements.size(), 3u);

  EXPECT_EQ(Node::dbGetAll(nodeStore()), 6);
  EXPECT_EQ(Element::dbGetAll(elementStore()), 3);
  EXPECT_EQ(CoordFrame::dbGetReferenced(coordFrameStore()), 2);

  Node* n2 = nodeStore().find(2);
  ASSERT_NE(n2, nullptr);
  EXPECT_EQ(n2->refFrame()->id(), 5);
  EXPECT_EQ(n2->x(), 1.0f);
  EXPECT_EQ(nodeStore().find(3)->analyFrame()->id(), 8);
  CoordFrame* cyl = coordFrameStore().frame(5);
  ASSERT_NE(cyl, nullptr);
  EXPECT_FALSE(cyl->incomplete());
  EXPECT_EQ(cyl->type(), 2);
  EXPECT_EQ(cyl->origin().z(), 3.0f);
  EXPECT_EQ(cyl->axis(1, 0), -1.0f);
  Element* quad = elementStore().find(10);
  ASSERT_NE(quad, nullptr);
  EXPECT_EQ(quad->shape(), 4);
  EXPECT_EQ(quad->numNodes(), 4);
  EXPECT_EQ(quad->node(2), nodeStore().find(3));
  EXPECT_EQ(elementStore().find(12)->shape(), 2);
  EXPECT_EQ(nodeStore().find(1)->numElements(), 2);

  openFresh("second");
  EXPECT_EQ(gtracDbNextCoordFrameLabel(), 1);
  EXPECT_EQ(gtracDbNextNodeId(), 1);
  EXPECT_EQ(gtracDbPutFrames(coordFrameStore()), 2);
  EXPECT_EQ(gtracDbPutNodes(nodeStore()), 6);
  EXPECT_EQ(gtracDbPutElements(elementStore()), 3);
  EXPECT_EQ(gtracDbNextNodeId(), 7);
  EXPECT_EQ(gtracDbNextElementId(), 13);
  EXPECT_EQ(gtracDbNextCoordFrameLabel(), 9);
  EXPECT_TRUE(meshSnapshot() == original);

  // Read back from the second database into fresh stores.
  resetModel();
  EXPECT_EQ(Node::dbGetAll(nodeStore()), 6);
  EXPECT_EQ(Element::dbGetAll(elementStore()), 3);
  EXPECT_EQ(CoordFrame::dbGetReferenced(coordFrameStore()), 2);
  EXPECT_EQ(nodeStore().find(5)->refFrame()->type(), 3);
  EXPECT_EQ(elementStore().find(11)->node(2)->z(), 2.0f);
}

TEST_F(ModelDb, GroupReadKeepsCompleteNodesAndCompletesPlaceholders) {
  openFresh("group");
  writeMesh();
  ASSERT_EQ(mDbAddNodeToGroupById(2, 2), 0);
  ASSERT_EQ(mDbAddNodeToGroupById(4, 2), 0);
  // A placeholder made by an element that names node 4 before it is read.
  const int conn[2] = {4, 1};
  auto* bar = new Element(50, 2, 2, conn);
  elementStore().insert(bar);
  Node* placeholder = nodeStore().find(4);
  ASSERT_TRUE(placeholder->incomplete());
  EXPECT_EQ(Node::dbGetGroup(nodeStore(), 2), 2);
  EXPECT_EQ(Node::dbGetGroup(nodeStore(), 2), 0);
  EXPECT_EQ(nodeStore().find(4), placeholder);
  EXPECT_FALSE(placeholder->incomplete());
  EXPECT_EQ(placeholder->y(), 1.0f);
  EXPECT_EQ(placeholder->analyFrame()->id(), 5);
  EXPECT_EQ(nodeStore().entries(), 3);

  RecordKey key;
  ASSERT_EQ(mDbFindElement(11, &key), 0);
  ASSERT_EQ(mDbAddElemToGroupIndex(key, 2), 0);
  EXPECT_EQ(Element::dbGetGroup(elementStore(), 2), 1);
  EXPECT_EQ(elementStore().find(11)->numNodes(), 3);
  EXPECT_EQ(Element::dbGetGroup(elementStore(), 2), 0);
}

// More nodes than one read takes: each keeps its own coordinates and frames across the batches, and
// a placeholder past the first batch is completed in place.
TEST_F(ModelDb, ManyNodesReadWholeAndByGroup) {
  openFresh("manynodes");
  writeMesh();
  const int n = 70000, first = 1001;
  std::vector<int> ids(static_cast<size_t>(n)), ref(ids.size()), an(ids.size());
  std::vector<float> xyz(3 * ids.size());
  for (int i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(i);
    ids[k] = first + i;
    ref[k] = i % 3 == 0 ? 5 : 0;
    an[k] = i % 7 == 0 ? 8 : 0;
    xyz[3 * k] = static_cast<float>(i);
    xyz[3 * k + 1] = 0.5f * static_cast<float>(i);
    xyz[3 * k + 2] = -static_cast<float>(i);
  }
  int existing = 0;
  ASSERT_EQ(DbFCreateNodes(n, ref.data(), an.data(), xyz.data(), 0, ids.data(), &existing), 0);
  for (int id : ids) ASSERT_EQ(mDbAddNodeToGroupById(id, 2), 0);
  auto check = [&](const char* how) {
    SCOPED_TRACE(how);
    for (int i : {0, 1, 65535, 65536, 65537, n - 1}) {
      const Node* node = nodeStore().find(first + i);
      ASSERT_NE(node, nullptr) << i;
      EXPECT_FALSE(node->incomplete()) << i;
      EXPECT_EQ(node->x(), static_cast<float>(i)) << i;
      EXPECT_EQ(node->y(), 0.5f * static_cast<float>(i)) << i;
      EXPECT_EQ(node->z(), -static_cast<float>(i)) << i;
      EXPECT_EQ(node->refFrame() ? node->refFrame()->id() : 0, i % 3 == 0 ? 5 : 0) << i;
      EXPECT_EQ(node->analyFrame() ? node->analyFrame()->id() : 0, i % 7 == 0 ? 8 : 0) << i;
    }
  };
  EXPECT_EQ(Node::dbGetAll(nodeStore()), n + 6);
  check("whole");

  resetModel();
  // A placeholder made by an element that names a node of the second batch before it is read.
  const int late = first + 65537;
  const int conn[2] = {late, first};
  elementStore().insert(new Element(50, 2, 2, conn));
  Node* placeholder = nodeStore().find(late);
  ASSERT_TRUE(placeholder->incomplete());
  EXPECT_EQ(Node::dbGetGroup(nodeStore(), 2), n);
  EXPECT_EQ(nodeStore().find(late), placeholder);
  EXPECT_EQ(nodeStore().entries(), n);
  check("group");
}

// A group of more elements than one read takes: each keeps its own shape and nodes across the
// batches of the group's walk, and a placeholder past the first batch is completed in place.
TEST_F(ModelDb, ManyElementsReadByGroup) {
  openFresh("manyelements");
  writeMesh();
  const int nodes = 1000, firstNode = 1001;
  std::vector<int> nodeIds(static_cast<size_t>(nodes)), frames(nodeIds.size(), 0);
  std::vector<float> xyz(3 * nodeIds.size(), 0.0f);
  for (int i = 0; i < nodes; ++i) nodeIds[static_cast<size_t>(i)] = firstNode + i;
  int existing = 0;
  ASSERT_EQ(DbFCreateNodes(nodes, frames.data(), frames.data(), xyz.data(), 0, nodeIds.data(), &existing), 0);
  // Element i: a quad on nodes i, i + 1, i + 2, i + 3 (modulo the nodes) or, every fifth, a bar.
  const int n = 40000, first = 5001;
  auto cornersOf = [&](int i, int k) { return firstNode + (i + k) % nodes; };
  std::vector<int> ids(static_cast<size_t>(n)), topologies(ids.size()), zeros(ids.size(), 0), conn(4 * ids.size(), 0);
  for (int i = 0; i < n; ++i) {
    const size_t at = static_cast<size_t>(i);
    ids[at] = first + i;
    topologies[at] = i % 5 == 0 ? 2 : 4;
    for (int k = 0; k < (i % 5 == 0 ? 2 : 4); ++k) conn[4 * at + static_cast<size_t>(k)] = cornersOf(i, k);
  }
  ASSERT_EQ(DbFCreateElems(n, 4, topologies.data(), zeros.data(), zeros.data(), conn.data(), 0, ids.data(), &existing),
            0);
  for (int id : ids) {
    RecordKey key;
    ASSERT_EQ(mDbFindElement(id, &key), 0);
    ASSERT_EQ(mDbAddElemToGroupIndex(key, 2), 0);
  }
  const int late = first + 16384 + 3;
  Element* placeholder = elementStore().findOrCreate(late);
  ASSERT_TRUE(placeholder->incomplete());

  EXPECT_EQ(Element::dbGetGroup(elementStore(), 2), n);
  EXPECT_EQ(elementStore().entries(), n);
  EXPECT_EQ(elementStore().find(late), placeholder);
  EXPECT_FALSE(placeholder->incomplete());
  for (int i : {0, 1, 16383, 16384, 16385, 16387, 32767, 32768, n - 1}) {
    const Element* e = elementStore().find(first + i);
    ASSERT_NE(e, nullptr) << i;
    EXPECT_FALSE(e->incomplete()) << i;
    const int count = i % 5 == 0 ? 2 : 4;
    EXPECT_EQ(e->shape(), count) << i;
    ASSERT_EQ(e->numNodes(), count) << i;
    for (int k = 0; k < count; ++k) EXPECT_EQ(e->node(k)->id(), cornersOf(i, k)) << i << " " << k;
  }
  // A second read finds every member complete.
  EXPECT_EQ(Element::dbGetGroup(elementStore(), 2), 0);
}

TEST_F(ModelDb, PutErrorsAreRaised) {
  openFresh("errors");
  writeMesh();
  nodeStore().insert(new Node(3, 0, 0, 0, 0, 0));
  try {
    Node::dbPut(nodeStore());
    ADD_FAILURE() << "a node id in use is refused";
  } catch (const RWxmsg& e) {
    EXPECT_STREQ(e.why(), "Error code 13000004 returned from DbFCreateNodes.");
  }
  auto* frame = new CoordFrame(5, 1, nullptr, nullptr);
  coordFrameStore().insert(frame);
  try {
    frame->dbPut();
    ADD_FAILURE() << "a taken label is refused";
  } catch (const RWxmsg& e) {
    EXPECT_STREQ(e.why(), "Error code 13000004 returned from DbFCreateCoordinateFrame.");
  }
  auto* missing = new CoordFrame(77, 1, nullptr, nullptr);
  EXPECT_THROW(missing->dbGet(), RWxmsg);
  delete missing;
}

namespace {

// What the database holds of materials and regions, by name.
struct PropSnapshot {
  std::map<std::string, std::vector<float>> materials;  // codes, values, models, layers
  std::map<std::string, std::vector<std::string>> regions;
  bool operator==(const PropSnapshot& o) const { return materials == o.materials && regions == o.regions; }
};

std::string materialName(int id) {
  char name[32] = "";
  if (id > 0) DbGetMaterialNameById(id, name);
  return name;
}

PropSnapshot propSnapshot() {
  PropSnapshot s;
  EXPECT_EQ(DbFGetAllMaterialNames(), 0);
  std::vector<int> materialIds;
  for (;;) {
    char name[256];
    int id, c, l, d, t;
    if (DbFGetNextMaterialName(name, &id, &c, &l, &d, &t) != 0) break;
    materialIds.push_back(id);
  }
  for (int id : materialIds) {
    char name[256], description[256];
    int c = 0, l = 0, d = 0, t = 0, has = 0;
    DbFGetMaterialPropValues(id, name, &c, &l, &d, description, &t, &has);
    std::vector<float> v = {float(c), float(l), float(d), float(t)};
    int n = 0;
    DbGetMaterialPropValueCount(id, &n);
    std::vector<int> props(static_cast<size_t>(n)), fields(props.size());
    std::vector<float> values(props.size());
    if (n > 0) DbGetMaterialPropValue(id, props.data(), fields.data(), values.data());
    for (size_t i = 0; i < props.size(); ++i) {
      v.push_back(float(props[i]));
      v.push_back(values[i]);
    }
    int k = 0;
    DbGetMatlConstModelDefnCount(id, &k);
    std::vector<int> models(static_cast<size_t>(k));
    if (k > 0) DbGetMatlConstModelDefn(id, models.data());
    for (int m : models) {
      int magic[5], active = 0;
      DbGetActiveFlag(id, m, magic, &active);
      v.push_back(float(m));
      v.push_back(float(active));
      for (int x : magic) v.push_back(float(x));
    }
    int layers = 0, comps[8], conv = 0, flag = 0;
    float th[8], an[8], off = 0;
    if (DbGetCompLamIdsById(id, 8, nullptr, &layers, comps, th, an, &conv, &off, &flag) == 0)
      for (int i = 0; i < layers; ++i) {
        v.push_back(th[i]);
        v.push_back(an[i]);
        v.push_back(float(materialName(comps[i]).size()));
      }
    s.materials[name] = v;
  }
  int m = 0;
  DbFCountRegionIds(&m);
  std::vector<int> regions(static_cast<size_t>(m));
  if (m > 0) DbFGetAllRegionIds(m, regions.data());
  for (int r : regions) {
    char name[256];
    int et, dof, cond, geo, form, lam, res, mat, lin, dir;
    DbFGetRegionDefinition(r, name, &et, &dof, &cond, &geo, &form, &lam, &res, &mat, &lin, &dir);
    std::vector<std::string> rows = {std::to_string(et) + " " + std::to_string(dof) + " " + std::to_string(cond) + " " +
                                     std::to_string(geo) + " " + std::to_string(form) + " " + std::to_string(lam)};
    int n = 0;
    DbFCountProps(r, &n);
    std::vector<int> props(static_cast<size_t>(n));
    if (n > 0) DbFGetPropsByRegion(n, r, props.data());
    for (int p : props) {
      int matId = 0, type = 0, iv = 0, cid = 0, node = 0, field = 0;
      float reals[3];
      char text[33] = {0};
      DbGetPropValue(r, p, &matId, &type, &iv, reals, text, &cid, &node, &field);
      rows.push_back(std::to_string(p) + ":" + std::to_string(type) + ":" + std::to_string(iv) + ":" +
                     std::to_string(reals[0]) + "," + std::to_string(reals[1]) + "," + std::to_string(reals[2]) + ":" +
                     std::string(text, strnlen(text, 32)) + ":" + materialName(matId) + ":" + std::to_string(node) +
                     ":" + std::to_string(cid));
    }
    int all = 0;
    DbFCountElems(&all);
    std::vector<int> eids(static_cast<size_t>(all)), of(eids.size());
    DbFGetElemIds(all, eids.data());
    DbFGetElemPropRegions(all, eids.data(), of.data());
    std::string members = "elements";
    for (size_t i = 0; i < eids.size(); ++i)
      if (of[i] == r) members += " " + std::to_string(eids[i]);
    rows.push_back(members);
    s.regions[name] = rows;
  }
  return s;
}

}  // namespace

TEST_F(ModelDb, MaterialsAndPropertySetsReadAndPutBack) {
  openFresh("props-first");
  writeMesh();
  int steel = 0, ply = 0, lam = 0;
  ASSERT_EQ(DbFCreateMaterial("Steel", "mild", 1, 1, 1, 0, &steel), 0);
  const int steelProps[2] = {2, 5};
  const int noFields[2] = {0, 0};
  const float steelValues[2] = {210000.0f, 0.3f};
  ASSERT_EQ(DbCreateMaterialPropValue(steel, steelProps, noFields, steelValues, 2), 0);
  const int modelId = 1;
  const int magic[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(DbCreateMatlConstModelDefn(steel, &modelId, 1), 0);
  ASSERT_EQ(DbCreateConstitutiveModelsSpecified(steel, 1, magic, 1), 0);
  ASSERT_EQ(DbFCreateMaterial("Ply", "", 1, 1, 2, 0, &ply), 0);
  ASSERT_EQ(DbFCreateMaterial("Lam", "stack", 1, 1, 2, 1, &lam), 0);
  // Ply count and offset.
  const int lamProps[2] = {40, 41};
  const float lamValues[2] = {2.0f, 0.0f};
  ASSERT_EQ(DbCreateMaterialPropValue(lam, lamProps, noFields, lamValues, 2), 0);
  const int comps[2] = {ply, ply};
  const float th[2] = {0.25f, 0.5f}, angles[2] = {0.0f, 45.0f};
  ASSERT_EQ(DbSetCompLamById(lam, 2, comps, th, angles, 1, 0.0, 1), 0);

  ASSERT_EQ(DbCreatePhysPropRegion(3, "shell", 20, 1, 35, 1, 1, 6), 0);
  ASSERT_EQ(DbCreatePhysPropRegion(4, "skin", 20, 1, 35, 1, 3, 6), 0);
  const float none[3] = {0, 0, 0};
  const float thick[3] = {0.125f, 0, 0};
  const float dir[3] = {1, 1, 0};
  char blank[32] = "";
  char label[32] = "top";
  ASSERT_EQ(DbCreatePhysPropValue(3, 13, steel, 5, 0, none, blank, 0, 0, 0), 0);
  ASSERT_EQ(DbCreatePhysPropValue(3, 36, 0, 1, 0, thick, blank, 0, 0, 0), 0);
  ASSERT_EQ(DbCreatePhysPropValue(3, 20, 0, 2, 0, dir, blank, 0, 5, 0), 0);
  ASSERT_EQ(DbCreatePhysPropValue(3, 7, 0, 3, 42, none, blank, 0, 0, 0), 0);
  ASSERT_EQ(DbCreatePhysPropValue(3, 8, 0, 4, 0, none, label, 0, 0, 0), 0);
  ASSERT_EQ(DbCreatePhysPropValue(3, 9, 0, 8, 0, none, blank, 6, 0, 0), 0);
  ASSERT_EQ(DbCreatePhysPropValue(4, 13, lam, 5, 0, none, blank, 0, 0, 0), 0);
  ASSERT_EQ(DbAssociateElementToRegion(10, 3), 0);
  ASSERT_EQ(DbAssociateElementToRegion(11, 3), 0);
  ASSERT_EQ(DbAssociateElementToRegion(12, 4), 0);
  const PropSnapshot original = propSnapshot();
  ASSERT_EQ(original.materials.size(), 3u);
  ASSERT_EQ(original.regions.size(), 2u);
  ASSERT_EQ(original.regions.at("shell").size(), 8u);
  EXPECT_EQ(original.regions.at("shell").back(), "elements 10 11");
  EXPECT_EQ(original.regions.at("skin").back(), "elements 12");
  // Codes, two values, the model with its five numbers, two layers.
  EXPECT_EQ(original.materials.at("Steel").size(), 4u + 4u + 7u);
  EXPECT_EQ(original.materials.at("Lam").size(), 4u + 4u + 6u);

  Node::dbGetAll(nodeStore());
  Element::dbGetAll(elementStore());
  EXPECT_EQ(PropertySet::dbGet(propertySetStore()), 2);
  EXPECT_EQ(GMaterial::dbGetReferenced(materialStore()), 3);
  CoordFrame::dbGetReferenced(coordFrameStore());

  PropertySet* shell = propertySetStore().find(3);
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell->name().std(), "shell");
  EXPECT_EQ(shell->propType(), 35);
  EXPECT_EQ(shell->genericElemType(), 20);
  EXPECT_EQ(shell->dofOption(), 6);
  EXPECT_EQ(shell->dimensionality(), 2);
  EXPECT_EQ(shell->entries(), 2);
  EXPECT_EQ(shell->numWords(), 6);
  EXPECT_EQ(elementStore().find(10)->propertySet(), shell);
  PropertyWord w;
  ASSERT_TRUE(shell->getWord(36, w));
  EXPECT_EQ(w.dataType(), 1);
  EXPECT_EQ(w.realValue(), 0.125f);
  ASSERT_TRUE(shell->getWord(20, w));
  EXPECT_EQ(w.coordFrameRef(), coordFrameStore().frame(5));
  EXPECT_EQ(w.vectorValue().y(), 1.0f);
  ASSERT_TRUE(shell->getWord(8, w));
  EXPECT_EQ(w.name().std(), "top");
  ASSERT_TRUE(shell->getWord(9, w));
  EXPECT_EQ(w.nodeRef(), nodeStore().find(6));
  GMaterial* m = shell->material();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->name().std(), "Steel");
  EXPECT_EQ(m->numWords(), 2);
  ASSERT_EQ(m->numConstModels(), 1);
  EXPECT_EQ(m->constModel(0).option(5), 5);
  EXPECT_EQ(m->numPropertySets(), 1);
  GMaterial* laminate = propertySetStore().find(4)->material();
  ASSERT_NE(laminate, nullptr);
  ASSERT_EQ(laminate->numPlies(), 2);
  EXPECT_EQ(laminate->ply(1).angle(), 45.0f);
  EXPECT_EQ(laminate->ply(0).material()->name().std(), "Ply");
  EXPECT_FALSE(laminate->ply(0).material()->incomplete());

  openFresh("props-second");
  EXPECT_EQ(gtracDbPutFrames(coordFrameStore()), 2);
  EXPECT_EQ(gtracDbPutNodes(nodeStore()), 6);
  EXPECT_EQ(gtracDbPutElements(elementStore()), 3);
  EXPECT_EQ(gtracDbPutMaterials(materialStore()), 3);
  EXPECT_EQ(gtracDbPutPropertySets(propertySetStore()), 2);
  EXPECT_TRUE(propSnapshot() == original);
  const PropSnapshot copy = propSnapshot();
  for (const auto& [name, rows] : original.regions) {
    ASSERT_EQ(copy.regions.count(name), 1u) << name;
    EXPECT_EQ(copy.regions.at(name), rows) << name;
  }
  for (const auto& [name, values] : original.materials) {
    ASSERT_EQ(copy.materials.count(name), 1u) << name;
    EXPECT_EQ(copy.materials.at(name), values) << name;
  }
}

// A vector row with a frame refers to the frame and says so; a section row
// without a section id is reported and refers to nothing; a set never read is
// reported and not written.
TEST_F(ModelDb, ValueRowsOfFramesAndSectionsAndSetsNeverRead) {
  openFresh("value-rows");
  writeMesh();
  ASSERT_EQ(DbCreatePhysPropRegion(3, "bar", 20, 1, 35, 1, 1, 6), 0);
  const float none[3] = {0, 0, 0};
  const float dir[3] = {0, 0, 1};
  char blank[32] = "";
  ASSERT_EQ(DbCreatePhysPropValue(3, 20, 0, 2, 0, dir, blank, 0, 5, 0), 0);
  ASSERT_EQ(DbCreatePhysPropValue(3, 50, 0, 11, 0, none, blank, 0, 0, 0), 0);
  ASSERT_EQ(DbAssociateElementToRegion(10, 3), 0);
  Node::dbGetAll(nodeStore());
  Element::dbGetAll(elementStore());
  testing::internal::CaptureStdout();
  EXPECT_EQ(PropertySet::dbGet(propertySetStore()), 1);
  const std::string read = testing::internal::GetCapturedStdout();
  EXPECT_NE(read.find("Adding coord. frame ref. by vector\n"), std::string::npos) << read;
  EXPECT_NE(read.find("Ignored section 0\n"), std::string::npos) << read;
  PropertySet* bar = propertySetStore().find(3);
  ASSERT_NE(bar, nullptr);
  PropertyWord w;
  ASSERT_TRUE(bar->getWord(20, w));
  EXPECT_EQ(w.coordFrameRef(), coordFrameStore().frame(5));
  EXPECT_EQ(w.vectorValue().z(), 1.0f);
  ASSERT_TRUE(bar->getWord(50, w));
  EXPECT_EQ(w.beamRef(), nullptr);

  // A set whose definition was never read in (marked as such).
  PropertySet* never = propertySetStore().findOrCreate(77);
  never->setName("ghost");
  never->setIncomplete(true);
  int before = 0;
  ASSERT_EQ(DbFCountRegionIds(&before), 0);
  testing::internal::CaptureStdout();
  propertySetStore().dbPutAll();
  const std::string put = testing::internal::GetCapturedStdout();
  EXPECT_NE(put.find("Property not imported: ghost\n"), std::string::npos) << put;
  int after = 0;
  ASSERT_EQ(DbFCountRegionIds(&after), 0);
  EXPECT_EQ(after, before + 1);  // the set read is written again, the placeholder is not
}

TEST_F(ModelDb, DuplicateNamesAreRenamedOnPut) {
  openFresh("rename");
  writeMesh();
  int id = 0;
  ASSERT_EQ(DbFCreateMaterial("Steel", "", 1, 1, 1, 0, &id), 0);
  ASSERT_EQ(DbCreatePhysPropRegion(40, "Plate", 20, 1, 35, 1, 1, 6), 0);

  auto* steel = new GMaterial(3, 1, 1, 1, 0, "Steel", "");
  materialStore().insert(steel);
  testing::internal::CaptureStdout();
  EXPECT_EQ(steel->dbPut(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "WARNING: renaming Material [Steel] to [Steel.3] due to duplicate in database.\n");
  EXPECT_EQ(steel->id(), 2);
  EXPECT_EQ(steel->name().std(), "Steel");
  auto* placeholder = new GMaterial(9, 0, 0, 0, 0);
  materialStore().insert(placeholder);
  EXPECT_EQ(placeholder->dbPut(), 0);
  EXPECT_EQ(placeholder->id(), 9);

  auto* plate = new PropertySet(12, 2, 20, 1, 35, 1, 1, 6);
  plate->setName("Plate");
  testing::internal::CaptureStdout();
  EXPECT_EQ(plate->dbPut(), 41);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "WARNING: renaming Property Region [Plate] to [Plate.12] due to duplicate in database.\n");
  EXPECT_EQ(plate->id(), 12);
  PropertySet unnamed(7, 2, 20, 1, 35, 1, 1, 6);
  EXPECT_EQ(unnamed.dbPut(), 42);
  char name[256];
  int et, dof, cond, geo, form, lam, res, mat, lin, dirc;
  ASSERT_EQ(DbFGetRegionDefinition(42, name, &et, &dof, &cond, &geo, &form, &lam, &res, &mat, &lin, &dirc), 0);
  EXPECT_STREQ(name, "Pset42.7");
  delete plate;
}

// A set put into a database whose largest region id is the largest int: the region id above it is
// counted without wrapping and refused with an error naming the set; one below it still gives the
// largest int.
TEST_F(ModelDb, ARegionIdPastTheLargestIntIsAnError) {
  openFresh("region-past-int");
  writeMesh();
  ASSERT_EQ(DbCreatePhysPropRegion(INT_MAX - 1, "Low", 20, 1, 35, 1, 1, 6), 0);
  PropertySet fits(12, 2, 20, 1, 35, 1, 1, 6);
  fits.setName("Fits");
  EXPECT_EQ(fits.dbPut(), INT_MAX);
  PropertySet past(13, 2, 20, 1, 35, 1, 1, 6);
  past.setName("Past");
  try {
    past.dbPut();
    ADD_FAILURE() << "no region id is left above the largest int";
  } catch (const RWxmsg& e) {
    EXPECT_EQ(std::string(e.why()), "No property region id is left above 2147483647 for property set 13");
  }
  int largest = 0;
  ASSERT_EQ(DbFGetMaxPhysicalProperty(&largest), 0);
  EXPECT_EQ(largest, INT_MAX);
  char name[256];
  int et, dof, cond, geo, form, lam, res, mat, lin, dirc;
  ASSERT_EQ(DbFGetRegionDefinition(INT_MAX, name, &et, &dof, &cond, &geo, &form, &lam, &res, &mat, &lin, &dirc), 0);
  EXPECT_STREQ(name, "Fits");
}

TEST_F(ModelDb, ReferencedRegionsAreReadOnce) {
  openFresh("referenced");
  writeMesh();
  ASSERT_EQ(DbCreatePhysPropRegion(3, "a", 20, 1, 35, 1, 1, 6), 0);
  ASSERT_EQ(DbCreatePhysPropRegion(7, "b", 20, 1, 35, 1, 1, 6), 0);
  ASSERT_EQ(DbAssociateElementToRegion(10, 7), 0);
  ASSERT_EQ(DbAssociateElementToRegion(11, 3), 0);
  int ids[1] = {13};
  const int topo[1] = {2}, zeros[1] = {0}, conn[2] = {1, 6};
  int existing = 0;
  ASSERT_EQ(DbFCreateElems(1, 2, topo, zeros, zeros, conn, 0, ids, &existing), 0);
  ASSERT_EQ(DbAssociateElementToRegion(13, 7), 0);
  // Only elements 10 and 11 are in the model; element 12 has no region.
  const int c10[4] = {1, 2, 3, 4}, c11[3] = {1, 2, 5}, c12[2] = {5, 6};
  elementStore().insert(new Element(10, 4, 4, c10));
  elementStore().insert(new Element(11, 3, 3, c11));
  elementStore().insert(new Element(12, 2, 2, c12));
  testing::internal::CaptureStdout();
  EXPECT_EQ(PropertySet::dbGetReferenced(propertySetStore()), 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: some elements have no property set.\n");
  PropertySet* b = propertySetStore().find(7);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->entries(), 1);
  EXPECT_NE(b->find(10), nullptr);
  EXPECT_EQ(elementStore().find(13), nullptr);
  int count = 0;
  const int* members = nullptr;
  ASSERT_EQ(PropertySetStore::regionElements(7, count, members), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(members[0], 10);
  EXPECT_EQ(members[1], 13);
}

TEST(PropertySetStoreOps, SortUniqueIdsAndIdsFromNames) {
  int ids[5] = {3, 1, 3, 0, 1};
  int count = 5;
  sortUniqueIds(count, ids);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(ids[0], 0);
  EXPECT_EQ(ids[1], 1);
  EXPECT_EQ(ids[2], 3);

  PropertySetStore store;
  EXPECT_FALSE(store.idsFromNames());
  PropertySet a(1, 2, 20, 1, 35, 1, 1, 6), b(2, 2, 20, 1, 35, 1, 1, 6);
  a.setName("Pset10.7");
  b.setName("Pset11.8");
  store.insert(&a);
  store.insert(&b);
  EXPECT_TRUE(store.idsFromNames());
  EXPECT_EQ(a.id(), 7);
  EXPECT_EQ(b.id(), 8);
  b.setName("Beam");
  EXPECT_FALSE(store.idsFromNames());
  EXPECT_EQ(b.id(), 8);

  MaterialStore materials;
  GMaterial m1(1, 1, 1, 1, 0, "Steel.12", ""), m2(2, 1, 1, 1, 0, "Alu.12", "");
  materials.insert(&m1);
  materials.insert(&m2);
  EXPECT_FALSE(materials.idsFromNames());
  m2.setName("Alu.x5");
  EXPECT_FALSE(materials.idsFromNames());
  m2.setName("Alu..5 extra");
  EXPECT_TRUE(materials.idsFromNames());
  EXPECT_EQ(m1.id(), 12);
  EXPECT_EQ(m2.id(), 5);
}

TEST(MaterialCopies, CopyForOverwriteAndSharedMaterials) {
  modeldbtest::IsolatedModel model;
  auto* m = new GMaterial(17, 1, 1, 1, 0, "Steel", "mild");
  m->addWord(MaterialWord(2, 0, 200.0f));
  materialStore().insert(m);
  int newId = 0;
  GMaterial* copy = m->copyForOverwrite(newId);
  EXPECT_EQ(newId, 18);
  EXPECT_EQ(copy->name().std(), "Steel.copy");
  EXPECT_EQ(copy->numWords(), 1);
  EXPECT_EQ(copy->numPropertySets(), 0);
  delete copy;

  auto* s1 = new PropertySet(1, 2, 20, 1, 35, 1, 1, 6);
  auto* s2 = new PropertySet(2, 2, 20, 1, 35, 1, 1, 6);
  auto* s3 = new PropertySet(3, 2, 20, 1, 35, 1, 1, 6);
  for (PropertySet* s : {s1, s2, s3}) {
    s->setMaterial(m);
    m->addPropertySet(s);
    propertySetStore().insert(s);
  }
  s1->setVectorWord(20, 2, Vector(1, 0, 0));
  s2->setVectorWord(20, 2, Vector(1, 0, 0));
  s3->setVectorWord(20, 2, Vector(0, 1, 0));
  const int copies = cloneSharedMaterials();
  // Each set whose orientation differs from another user's moves to a copy
  // of its own, leaving one set on the original.
  EXPECT_EQ(copies, 2);
  EXPECT_EQ(m->numPropertySets(), 1);
  std::set<GMaterial*> used;
  for (PropertySet* s : {s1, s2, s3}) {
    ASSERT_NE(s->material(), nullptr);
    used.insert(s->material());
    EXPECT_EQ(s->material()->numPropertySets(), 1);
    EXPECT_EQ(s->material()->propertySetAt(0), s);
  }
  EXPECT_EQ(used.size(), 3u);
  EXPECT_EQ(s1->material()->name().std(), "Steel_0018");
  EXPECT_EQ(materialStore().entries(), 3);
}

// A model read into a database that holds nodes 1 to 6 and elements 10 to
// 12: the values of node and element fields, held as points or as value
// lists, follow their entities to the new ids.
TEST_F(ModelDb, FieldValuesFollowRenumberedNodesAndElements) {
  openFresh("renumber-fields");
  writeMesh();
  for (int id : {1, 2, 3}) nodeStore().insert(new Node(id, float(id), 0.0f, 0.0f, 0, 0));
  const int bar1[2] = {1, 2}, bar2[2] = {2, 3};
  elementStore().insert(new Element(4, 2, 2, bar1));
  elementStore().insert(new Element(9, 2, 2, bar2));
  const float a[3] = {0, 0, 1}, b[3] = {0, 1, 0};
  auto* orientation = new GTraC::Field(1);  // element points
  orientation->setDimensions(124, 3);
  orientation->addFieldPoint(4, a);
  orientation->addFieldPoint(9, b);
  auto* offsets = new GTraC::Field(2);  // node value lists
  offsets->setDimensions(123, 3);
  offsets->addFieldPoint(3, b);
  offsets->addFieldPoint(1, a);
  offsets->pointsToArrays();
  fieldStore().insert(orientation);
  fieldStore().insert(offsets);

  CGtracFEM fem;
  testing::internal::CaptureStdout();
  fem.insertNodes();
  fem.insertElements();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Renumbering nodes from 7 up"), std::string::npos) << out;
  EXPECT_NE(out.find("Renumbering elements from 13 up"), std::string::npos) << out;
  ASSERT_EQ(orientation->numPoints(), 2);
  EXPECT_EQ(orientation->point(0)->entityId(), 13);
  EXPECT_EQ(orientation->point(0)->value(2), 1.0f);
  EXPECT_EQ(orientation->point(1)->entityId(), 14);
  EXPECT_EQ(orientation->point(1)->value(1), 1.0f);
  EXPECT_EQ(offsets->entityIds(), (std::vector<int>{7, 9}));
}

// A real word that carries an integer (the integration points of a deck's
// GELTH card) keeps both through the database.
TEST_F(ModelDb, RealWordKeepsItsIntegerThroughTheDatabase) {
  openFresh("int-in-real");
  PropertyWord put(1071, 1, 5);
  ASSERT_EQ(put.dbPut(3), 0);
  PropertyWord got(1071);
  got.dbGet(3);
  EXPECT_EQ(got.dataType(), 1);
  EXPECT_EQ(got.intValue(), 5);
}

// A field-reference word (kind 6, a stiffener's table) keeps its field through the database,
// also when the table holds one entry, whose value a real word would take instead.
TEST_F(ModelDb, FieldWordOfOneEntryKeepsItsField) {
  openFresh("field-word");
  GTraC::Field* table = fieldStore().findOrCreate(3);
  table->setName("PROP_FIELD_P7702R3");
  table->setTable1D(3, 1, 1, 1);
  table->addTableValue(250.0f, 250.0f);
  PropertyWord put(7702, 6, static_cast<DbObject*>(table));
  ASSERT_EQ(put.dbPut(3), 0);
  ASSERT_TRUE(table->dbPut());
  PropertyWord got(7702);
  got.dbGet(3);
  EXPECT_EQ(got.dataType(), 6);
  ASSERT_NE(got.field(), nullptr);
  EXPECT_EQ(got.field()->id(), table->id());
}

// A table that holds a list (a stiffener's values) keeps the list's order, equal entries
// included, through the database: read back, its values are the list as given.
TEST_F(ModelDb, TableListKeepsItsOrderThroughTheDatabase) {
  openFresh("table-list");
  const std::vector<float> list = {0.3f, 0.2f, 0.2f, 90.0f, 0.0f};
  GTraC::Field* table = fieldStore().findOrCreate(4);
  table->setName("PROP_FIELD_P7701R4");
  table->setTable1D(3, 1, 1, 1);
  table->setTableList(list);
  EXPECT_EQ(table->xValues(), list);
  EXPECT_EQ(table->values(), list);
  EXPECT_EQ(table->pointsToArrays(), 0);
  EXPECT_EQ(table->values(), list);
  ASSERT_TRUE(table->dbPut());
  GTraC::Field back(table->id());
  back.dbGet();
  EXPECT_EQ(back.kind(), 1);
  EXPECT_EQ(back.values(), list);
}

namespace {

// Bars 1..n on nodes 1 and 2, with element i + 1 in region regionOf[i] (0: none) of regions 3 and 7.
void writeBarsInRegions(const std::vector<int>& regionOf) {
  const int n = static_cast<int>(regionOf.size());
  int nodeIds[2] = {1, 2};
  const int ref[2] = {0, 0};
  const float xyz[6] = {0, 0, 0, 1, 0, 0};
  int existing = 0;
  ASSERT_EQ(DbFCreateNodes(2, ref, ref, xyz, 0, nodeIds, &existing), 0);
  std::vector<int> ids(static_cast<size_t>(n)), topo(ids.size(), 2), zeros(ids.size(), 0), conn;
  for (int i = 0; i < n; ++i) {
    ids[static_cast<size_t>(i)] = i + 1;
    conn.push_back(1);
    conn.push_back(2);
  }
  ASSERT_EQ(DbFCreateElems(n, 2, topo.data(), zeros.data(), zeros.data(), conn.data(), 0, ids.data(), &existing), 0);
  ASSERT_EQ(DbCreatePhysPropRegion(3, "a", 20, 1, 35, 1, 1, 6), 0);
  ASSERT_EQ(DbCreatePhysPropRegion(7, "b", 20, 1, 35, 1, 1, 6), 0);
  DbStartElementAssociationCache();
  for (int i = 0; i < n; ++i) {
    if (regionOf[static_cast<size_t>(i)]) {
      ASSERT_EQ(DbAssociateElementToRegion(i + 1, regionOf[static_cast<size_t>(i)]), 0);
    }
  }
  DbStopElementAssociationCache();
}

std::vector<int> setMembers(PropertySet& set) {
  std::vector<int> ids;
  DbObjectStoreIterator<Element> it(set);
  while (Element* e = it()) ids.push_back(e->id());
  return ids;
}

}  // namespace

// The regions' elements grouped in database order (the ids kept where they are), against it, and
// interleaved; a set already held reads every element of its region, a new one only the model's.
TEST_F(ModelDb, ReferencedRegionsFollowEveryLayoutOfTheirElements) {
  struct Case {
    const char* layout;
    std::vector<int> regionOf;
    std::vector<int> model;  // element ids in the element store
    int held;                // a set held before the read (0: none)
  };
  const Case cases[] = {
      {"grouped", {3, 3, 3, 0, 7, 7, 7, 7}, {1, 3, 5, 7, 8}, 0},
      {"reversed", {7, 7, 7, 3, 3, 0, 3, 3}, {2, 4, 7}, 0},
      {"interleaved", {3, 7, 3, 7, 0, 7, 3, 7}, {1, 2, 4, 5}, 7},
      {"one region, model without it", {0, 0, 3, 3, 3, 0, 0, 0}, {1, 2, 6}, 0},
      // The model holds every element of the database.
      {"grouped, whole model", {3, 3, 3, 0, 7, 7, 7, 7}, {1, 2, 3, 4, 5, 6, 7, 8}, 0},
      {"reversed, whole model", {7, 7, 7, 3, 3, 0, 3, 3}, {1, 2, 3, 4, 5, 6, 7, 8}, 0},
      {"interleaved, whole model", {3, 7, 3, 7, 0, 7, 3, 7}, {1, 2, 3, 4, 5, 6, 7, 8}, 0},
      {"interleaved, whole model, a set held", {3, 7, 3, 7, 0, 7, 3, 7}, {1, 2, 3, 4, 5, 6, 7, 8}, 7},
      {"one region, whole model", {3, 3, 3, 3, 3, 3, 3, 3}, {1, 2, 3, 4, 5, 6, 7, 8}, 0},
  };
  // Every set read with elements has the element kind of the bars, whichever way it was read.
  int dimensionality = 0, definition = -1;
  int caseNo = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    resetModel();
    openFresh("layout" + std::to_string(caseNo++));
    writeBarsInRegions(c.regionOf);
    const int conn[2] = {1, 2};
    for (int id : c.model) elementStore().insert(new Element(id, 2, 2, conn));
    if (c.held) propertySetStore().insert(propertySetStore().newObject(c.held));

    std::map<int, std::vector<int>> inDb, inModel;
    bool unassigned = false;
    for (size_t i = 0; i < c.regionOf.size(); ++i)
      if (c.regionOf[i]) inDb[c.regionOf[i]].push_back(static_cast<int>(i) + 1);
    for (int id : c.model) {
      const int r = c.regionOf[static_cast<size_t>(id) - 1];
      if (r)
        inModel[r].push_back(id);
      else
        unassigned = true;
    }

    testing::internal::CaptureStdout();
    EXPECT_EQ(PropertySet::dbGetReferenced(propertySetStore()), static_cast<int>(inModel.size()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              unassigned ? "Warning: some elements have no property set.\n" : "");
    for (int r : {3, 7}) {
      SCOPED_TRACE(r);
      PropertySet* s = propertySetStore().find(r);
      if (!inModel.count(r) && r != c.held) {
        EXPECT_EQ(s, nullptr);
        continue;
      }
      ASSERT_NE(s, nullptr);
      EXPECT_FALSE(s->incomplete());
      EXPECT_EQ(s->name(), r == 3 ? "a" : "b");
      EXPECT_EQ(setMembers(*s), r == c.held ? inDb[r] : inModel[r]);
      if (dimensionality == 0) {
        dimensionality = s->dimensionality();
        definition = s->propSetDefnId();
      }
      EXPECT_EQ(s->dimensionality(), dimensionality);
      EXPECT_EQ(s->propSetDefnId(), definition);
      int count = 0;
      const int* members = nullptr;
      ASSERT_EQ(PropertySetStore::regionElements(r, count, members), 0);
      EXPECT_EQ(std::vector<int>(members, members + count), inDb[r]);
    }
    for (int id : c.model) {
      const int r = c.regionOf[static_cast<size_t>(id) - 1];
      EXPECT_EQ(elementStore().find(id)->propertySet(), r ? propertySetStore().find(r) : nullptr) << "element " << id;
    }
  }
  EXPECT_NE(dimensionality, 27);
}

// More elements than one request of their regions takes: every element keeps its region across
// the batches.
// Property sets put after their elements: each region lists exactly the elements of its set that
// the database holds, both where the element put wrote them all and nothing changed since (their
// records are not looked up) and where elements were taken out of the database after the put
// (then each is looked up and a missing one left out); worked from the regions drawn.
TEST_F(ModelDb, PropertySetsPutAfterTheirElementsListTheElementsTheDatabaseHolds) {
  for (unsigned seed : {5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const int n = std::uniform_int_distribution<int>(40, 400)(rng);
    std::vector<int> regionOf(static_cast<size_t>(n));
    for (int& r : regionOf) r = std::vector<int>{0, 3, 7}[rng() % 3];
    resetModel();
    openFresh("stored-" + std::to_string(seed));
    ASSERT_NO_FATAL_FAILURE(writeBarsInRegions(regionOf));
    Node::dbGetAll(nodeStore());
    Element::dbGetAll(elementStore());
    ASSERT_EQ(PropertySet::dbGet(propertySetStore()), 2);

    openFresh("stored-" + std::to_string(seed) + "-copy");
    ASSERT_EQ(gtracDbPutNodes(nodeStore()), 2);
    ASSERT_EQ(gtracDbPutElements(elementStore()), n);
    std::set<int> gone;
    if (seed % 2 == 0)
      for (int k = 0; k < 6; ++k) gone.insert(1 + static_cast<int>(rng() % static_cast<unsigned>(n)));
    for (int id : gone) ASSERT_EQ(DbFDeleteElem(id), 0) << id;
    EXPECT_EQ(gtracDbElementsStored(elementStore()), gone.empty());
    ASSERT_EQ(gtracDbPutPropertySets(propertySetStore()), 2);

    std::map<std::string, std::vector<int>> want, got;
    for (int i = 0; i < n; ++i)
      if (regionOf[static_cast<size_t>(i)] && !gone.count(i + 1))
        want[regionOf[static_cast<size_t>(i)] == 3 ? "a" : "b"].push_back(i + 1);
    int m = 0;
    ASSERT_EQ(DbFCountRegionIds(&m), 0);
    std::vector<int> regions(static_cast<size_t>(m));
    if (m > 0) {
      ASSERT_EQ(DbFGetAllRegionIds(m, regions.data()), 0);
    }
    for (int r : regions) {
      char name[256];
      int et, dof, cond, geo, form, lam, res, mat, lin, dir;
      ASSERT_EQ(DbFGetRegionDefinition(r, name, &et, &dof, &cond, &geo, &form, &lam, &res, &mat, &lin, &dir), 0);
      int count = 0;
      ASSERT_EQ(DbCountPhysPropRegionEntities(r, &count), 0);
      std::vector<int> types(static_cast<size_t>(count)), ids(types.size()), subIds(types.size());
      if (count > 0) {
        ASSERT_EQ(DbGetPhysPropRegionEntities(r, count, types.data(), ids.data(), subIds.data()), 0);
      }
      std::vector<int>& members = got[name];
      for (int k = 0; k < count; ++k)
        if (types[static_cast<size_t>(k)] == FA_KIND_ELEMENT) members.push_back(ids[static_cast<size_t>(k)]);
      std::sort(members.begin(), members.end());
    }
    EXPECT_EQ(got, want);
  }
}

TEST_F(ModelDb, ReferencedRegionsOfManyElements) {
  openFresh("many");
  const int n = 70000, split = 66000;
  std::vector<int> regionOf(static_cast<size_t>(n), 3);
  for (int i = split; i < n; ++i) regionOf[static_cast<size_t>(i)] = 7;
  regionOf[100] = 7;
  writeBarsInRegions(regionOf);
  const int conn[2] = {1, 2};
  for (int id = 1; id <= n; ++id) elementStore().insert(new Element(id, 2, 2, conn));
  EXPECT_EQ(PropertySet::dbGetReferenced(propertySetStore()), 2);
  PropertySet* a = propertySetStore().find(3);
  PropertySet* b = propertySetStore().find(7);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->entries(), split - 1);
  EXPECT_EQ(b->entries(), n - split + 1);
  EXPECT_NE(b->find(101), nullptr);
  EXPECT_EQ(a->find(101), nullptr);
  EXPECT_NE(b->find(n), nullptr);
  EXPECT_NE(a->find(split), nullptr);
  EXPECT_EQ(elementStore().find(split + 1)->propertySet(), b);
}

// Nodes made with their counts of the elements put next: each node record counts its elements
// once, a node the elements name twice included, and a node of the database that the model holds
// only as a placeholder counts the new elements on it; centres are the corners' means, worked by
// hand. The plain puts give the same.
TEST_F(ModelDb, NodesPutWithTheirElementCountsHoldTheCountsWorkedByHand) {
  for (const bool counting : {true, false}) {
    SCOPED_TRACE(counting ? "nodes made with their counts" : "plain puts");
    resetModel();
    openFresh(counting ? "counted" : "plain");
    // Node 40 is in the database before the translation, at (5, 5, 5).
    int id40 = 40, frame = 0, existing = 0;
    const float at40[3] = {5, 5, 5};
    ASSERT_EQ(DbFCreateNodes(1, &frame, &frame, at40, 0, &id40, &existing), 0);
    const float xyz[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int k = 0; k < 4; ++k) nodeStore().insert(new Node(k + 1, xyz[k][0], xyz[k][1], xyz[k][2], 0, 0));
    const int quad[4] = {1, 2, 3, 4}, twice[4] = {1, 2, 40, 40}, bar[2] = {3, 40};
    elementStore().insert(new Element(10, 4, 4, quad));
    elementStore().insert(new Element(11, 4, 4, twice));
    elementStore().insert(new Element(12, 2, 2, bar));
    ASSERT_TRUE(nodeStore().find(40)->incomplete());
    EXPECT_EQ(counting ? gtracDbPutNodesCounting(nodeStore(), elementStore()) : gtracDbPutNodes(nodeStore()), 4);
    EXPECT_EQ(gtracDbPutElements(elementStore()), 3);

    const std::map<int, int> counts = {{1, 2}, {2, 2}, {3, 2}, {4, 1}, {40, 2}};
    for (const auto& [id, count] : counts) {
      const DbNodeRecord* node = DbReadNodeRecordPtr(id);
      ASSERT_NE(node, nullptr) << "node " << id;
      EXPECT_EQ(node->elemCount, count) << "node " << id;
    }
    const std::map<int, std::vector<float>> centres = {
        {10, {0.5f, 0.5f, 0}}, {11, {2.75f, 2.5f, 2.5f}}, {12, {3, 3, 2.5f}}};
    for (const auto& [id, centre] : centres) {
      const DbElemRecord* element = nullptr;
      ASSERT_EQ(mDbGetElement(id, &element), 0);
      for (int d = 0; d < 3; ++d) EXPECT_FLOAT_EQ(element->centre[d], centre[d]) << "element " << id;
    }
    int slots[4] = {};
    const int eleven = 11;
    ASSERT_EQ(DbFGetNodesForElems(1, 4, &eleven, slots), 0);
    EXPECT_EQ(std::vector<int>(slots, slots + 4), std::vector<int>(twice, twice + 4));
  }
}

// A seeded grid of quads larger than a batch of the puts, its node ids consecutive but for a gap
// between two rows: the elements' put after the counting node put looks no node up in the "id"
// index, and the counts (the cells around each node) and centres (the cells' middles) come out as
// worked in closed form, each element on its four corners.
TEST_F(ModelDb, ElementsPutAfterTheirCountedNodesLookNoNodeUp) {
  for (unsigned seed : {2u, 13u, 77u, 4099u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    resetModel();
    openFresh("lookups");
    const int columns = 120 + static_cast<int>(rng() % 60), rows = 130 + static_cast<int>(rng() % 40);
    const int split = 1 + static_cast<int>(rng() % static_cast<unsigned>(rows));
    const int first = 1 + static_cast<int>(rng() % 1000), gap = 1 + static_cast<int>(rng() % 500);
    const float h = 0.5f + static_cast<float>(rng() % 8);
    const auto nodeId = [&](int r, int c) { return first + r * (columns + 1) + c + (r >= split ? gap : 0); };
    for (int r = 0; r <= rows; ++r)
      for (int c = 0; c <= columns; ++c)
        nodeStore().insert(new Node(nodeId(r, c), static_cast<float>(c) * h, static_cast<float>(r) * h, 0, 0, 0));
    std::vector<int> corners;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const int quad[4] = {nodeId(r, c), nodeId(r, c + 1), nodeId(r + 1, c + 1), nodeId(r + 1, c)};
        elementStore().insert(new Element(1 + r * columns + c, 4, 4, quad));
        corners.insert(corners.end(), quad, quad + 4);
      }
    const int elements = rows * columns;
    ASSERT_GT(elements, kGtracDbPutBatch);
    EXPECT_EQ(gtracDbPutNodesCounting(nodeStore(), elementStore()), (rows + 1) * (columns + 1));
    const int64_t before = DbElemNodeLookups();
    EXPECT_EQ(gtracDbPutElements(elementStore()), elements);
    EXPECT_EQ(DbElemNodeLookups(), before);

    for (int r = 0; r <= rows; ++r)
      for (int c = 0; c <= columns; ++c) {
        const DbNodeRecord* node = DbReadNodeRecordPtr(nodeId(r, c));
        ASSERT_NE(node, nullptr);
        const int cells = ((c > 0) + (c < columns)) * ((r > 0) + (r < rows));
        ASSERT_EQ(node->elemCount, cells) << "node " << nodeId(r, c);
      }
    std::vector<int> ids(static_cast<size_t>(elements)), slots(4 * ids.size());
    for (int e = 0; e < elements; ++e) ids[static_cast<size_t>(e)] = e + 1;
    ASSERT_EQ(DbFGetNodesForElems(elements, 4, ids.data(), slots.data()), 0);
    EXPECT_EQ(slots, corners);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const DbElemRecord* element = nullptr;
        ASSERT_EQ(mDbGetElement(1 + r * columns + c, &element), 0);
        ASSERT_NEAR(element->centre[0], (static_cast<float>(c) + 0.5f) * h, 1e-5f * h * static_cast<float>(columns));
        ASSERT_NEAR(element->centre[1], (static_cast<float>(r) + 0.5f) * h, 1e-5f * h * static_cast<float>(rows));
        ASSERT_EQ(element->centre[2], 0.0f);
      }
  }
}

// Elements read whole and by group take the nodes their rows name, over node ids dense, with gaps
// and sparse.
TEST_F(ModelDb, ElementsReadTakeTheNodesTheirRowsName) {
  for (unsigned seed : {3u, 17u, 29u}) {
    for (int spacing : {1, 3, 9}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " spacing " << spacing);
      openFresh("elementnodes" + std::to_string(seed) + "_" + std::to_string(spacing));
      std::mt19937 random(seed);
      // Node ids spacing apart from 1; one in four is left out of the database.
      const int slots = 600;
      std::vector<int> held, frames;
      for (int i = 0; i < slots; ++i) {
        const int id = 1 + i * spacing;
        if (random() % 4 != 0) held.push_back(id);
      }
      frames.assign(held.size(), 0);
      std::vector<float> xyz(3 * held.size(), 1.0f);
      int existing = 0;
      ASSERT_EQ(DbFCreateNodes(static_cast<int>(held.size()), frames.data(), frames.data(), xyz.data(), 0, held.data(),
                               &existing),
                0);
      // Each element names four distinct nodes held.
      const int n = 2000, first = 100001;
      std::vector<int> ids(static_cast<size_t>(n)), topologies(ids.size(), 4), zeros(ids.size(), 0),
          conn(4 * ids.size());
      for (int i = 0; i < n; ++i) {
        ids[static_cast<size_t>(i)] = first + i;
        const size_t at = static_cast<size_t>(random() % (held.size() - 3));
        const size_t step = 1 + static_cast<size_t>(random() % std::max<size_t>((held.size() - at - 1) / 3, 1));
        for (size_t k = 0; k < 4; ++k) conn[4 * static_cast<size_t>(i) + k] = held[at + k * step];
      }
      ASSERT_EQ(
          DbFCreateElems(n, 4, topologies.data(), zeros.data(), zeros.data(), conn.data(), 0, ids.data(), &existing),
          0);
      for (int id : ids) {
        RecordKey key;
        ASSERT_EQ(mDbFindElement(id, &key), 0);
        ASSERT_EQ(mDbAddElemToGroupIndex(key, 2), 0);
      }
      for (bool byGroup : {false, true}) {
        SCOPED_TRACE(byGroup ? "group" : "whole");
        resetModel();
        ASSERT_EQ(Node::dbGetAll(nodeStore()), static_cast<int>(held.size()));
        ASSERT_EQ(byGroup ? Element::dbGetGroup(elementStore(), 2) : Element::dbGetAll(elementStore()), n);
        for (int i = 0; i < n; ++i) {
          const Element* e = elementStore().find(first + i);
          ASSERT_NE(e, nullptr);
          const Element::NodeView v = e->nodeView();
          ASSERT_EQ(v.count, 4);
          for (int k = 0; k < 4; ++k) {
            const Node* node = GTraC::modelindex::nodeAt(v.handles[k]);
            const int want = conn[4 * static_cast<size_t>(i) + static_cast<size_t>(k)];
            ASSERT_NE(node, nullptr);
            ASSERT_EQ(node->id(), want);
            EXPECT_FALSE(node->incomplete()) << want;
            EXPECT_EQ(nodeStore().find(want), node);
          }
        }
        EXPECT_EQ(nodeStore().entries(), static_cast<int>(held.size()));
      }
    }
  }
}

namespace {

// A region id the stored form admits, drawn from its extremes: near the largest int, in the upper
// half of the ints, negative down to the smallest int, 0, or small (in proportion to a few regions).
int drawRegionId(std::mt19937& rng, bool small) {
  switch (small ? 4 : rng() % 6) {
    case 0:
      return INT_MAX - static_cast<int>(rng() % 4);
    case 1:
      return (1 << 30) + static_cast<int>(rng() % (1u << 30));
    case 2:
      return INT_MIN + static_cast<int>(rng() % 4);
    case 3:
      return -1 - static_cast<int>(rng() % 1000000);
    case 4:
      return 1 + static_cast<int>(rng() % 40);
    default:
      return 0;
  }
}

// A property id of a region's value rows: from the lowest the key takes to the largest int.
int drawWordId(std::mt19937& rng) {
  switch (rng() % 4) {
    case 0:
      return INT_MAX - static_cast<int>(rng() % 3);
    case 1:
      return DB_PROP_ID_LOWEST + static_cast<int>(rng() % 3);
    case 2:
      return static_cast<int>(rng() % 0x7FFFFFFFu);
    default:
      return 1 + static_cast<int>(rng() % 60);
  }
}

}  // namespace

// Regions and property words whose ids are drawn sparse and at the extremes of the ints (made in
// shuffled order), elements of the regions drawn at random: every set read, from the walk of a
// model that holds every element and from the index of a model that holds some, holds its words and
// the elements of its region, and the index lists the database's elements of each region; all
// worked from the draws in plain maps. A region id of 0 or less names no elements' set.
TEST_F(ModelDb, RegionsOfSparseAndExtremeIdsHoldTheirElementsAndWords) {
  for (unsigned seed : {21u, 22u, 23u, 24u, 25u, 26u, 27u, 28u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const bool small = seed % 4 == 0;  // the ids in proportion to their count
    const bool whole = seed % 2 == 0;  // the model holds every element
    std::set<int> drawn;
    const size_t k = 2 + rng() % 9;
    while (drawn.size() < k) drawn.insert(drawRegionId(rng, small));
    std::vector<int> regionIds(drawn.begin(), drawn.end());
    std::shuffle(regionIds.begin(), regionIds.end(), rng);

    resetModel();
    openFresh("extreme-" + std::to_string(seed));
    std::map<int, std::map<int, int>> words;  // region -> word id -> integer value
    std::map<int, std::string> names;
    for (const int r : regionIds) {
      names[r] = "r" + std::to_string(r);
      ASSERT_EQ(DbCreatePhysPropRegion(r, names[r].c_str(), 20, 1, 35, 1, 1, 6), 0) << r;
      const int nWords = static_cast<int>(rng() % 4);
      for (int w = 0; w < nWords; ++w) {
        const int wordId = drawWordId(rng);
        if (words[r].count(wordId)) continue;
        const int value = static_cast<int>(rng());
        const float reals[3] = {0, 0, 0};
        const char text[32] = "";
        ASSERT_EQ(DbCreatePhysPropValue(r, wordId, 0, 3, value, reals, text, 0, 0, 0), 0) << r << " " << wordId;
        words[r][wordId] = value;
      }
    }

    // Bars 1 .. n, each in a region drawn or in none (0 below).
    const int n = 20 + static_cast<int>(rng() % 200);
    int nodeIds[2] = {1, 2};
    const int ref[2] = {0, 0};
    const float xyz[6] = {0, 0, 0, 1, 0, 0};
    int existing = 0;
    ASSERT_EQ(DbFCreateNodes(2, ref, ref, xyz, 0, nodeIds, &existing), 0);
    std::vector<int> ids(static_cast<size_t>(n)), topo(ids.size(), 2), zeros(ids.size(), 0), conn;
    for (int i = 0; i < n; ++i) {
      ids[static_cast<size_t>(i)] = i + 1;
      conn.insert(conn.end(), {1, 2});
    }
    ASSERT_EQ(DbFCreateElems(n, 2, topo.data(), zeros.data(), zeros.data(), conn.data(), 0, ids.data(), &existing), 0);
    std::map<int, int> regionOf;  // element -> region, those associated
    for (int id = 1; id <= n; ++id) {
      if (rng() % 8 == 0) continue;
      const int r = regionIds[rng() % regionIds.size()];
      // Region 0 takes no elements.
      if (r == 0) {
        EXPECT_NE(DbAssociateElementToRegion(id, r), 0) << id;
        continue;
      }
      ASSERT_EQ(DbAssociateElementToRegion(id, r), 0) << id << " " << r;
      regionOf[id] = r;
    }
    std::vector<int> model;
    for (int id = 1; id <= n; ++id)
      if (whole || rng() % 3 != 0) model.push_back(id);
    const int c[2] = {1, 2};
    for (const int id : model) elementStore().insert(new Element(id, 2, 2, c));

    // The reference: a set for every region other than 0 that some element of the model names,
    // holding the model's elements of its region when the id is above 0.
    std::map<int, std::vector<int>> inDb, inModel;
    std::set<int> named;
    bool unassigned = false;
    for (const auto& [id, r] : regionOf)
      if (r > 0) inDb[r].push_back(id);
    for (const int id : model) {
      const auto at = regionOf.find(id);
      const int r = at == regionOf.end() ? 0 : at->second;
      if (r == 0) {
        unassigned = true;
        continue;
      }
      named.insert(r);
      if (r > 0) inModel[r].push_back(id);
    }

    testing::internal::CaptureStdout();
    const int read = PropertySet::dbGetReferenced(propertySetStore());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(read, static_cast<int>(named.size()));
    EXPECT_EQ(out.find("Warning: some elements have no property set.") != std::string::npos, unassigned) << out;
    EXPECT_EQ(static_cast<int>(propertySetStore().entries()), static_cast<int>(named.size()));
    for (const int r : regionIds) {
      SCOPED_TRACE(r);
      PropertySet* s = propertySetStore().find(r);
      if (!named.count(r)) {
        EXPECT_EQ(s, nullptr);
        continue;
      }
      ASSERT_NE(s, nullptr);
      EXPECT_FALSE(s->incomplete());
      EXPECT_EQ(s->name(), names[r].c_str());
      EXPECT_EQ(setMembers(*s), inModel[r]);
      ASSERT_EQ(s->numWords(), static_cast<int>(words[r].size()));
      for (const auto& [wordId, value] : words[r]) {
        PropertyWord w;
        ASSERT_TRUE(s->getWord(wordId, w)) << wordId;
        EXPECT_EQ(w.intValue(), value) << wordId;
      }
    }
    for (const int id : model) {
      const auto at = regionOf.find(id);
      const int r = at == regionOf.end() ? 0 : at->second;
      EXPECT_EQ(elementStore().find(id)->propertySet(), r > 0 ? propertySetStore().find(r) : nullptr) << id;
    }
    // The index of the database's regions, built anew by the first request.
    for (const int r : {INT_MIN, -1, 0, 1, INT_MAX}) drawn.insert(r);
    for (const int r : drawn) {
      SCOPED_TRACE(r);
      int count = -1;
      const int* members = nullptr;
      ASSERT_EQ(PropertySetStore::regionElements(r, count, members), 0);
      EXPECT_EQ(std::vector<int>(members, members + count), inDb[r]);
    }
  }
}
