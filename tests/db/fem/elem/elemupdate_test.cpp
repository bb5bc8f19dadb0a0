// Element renumbering and deletion keep every reference to the elements
// consistent.
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodeelemcache.h"
#include "db/geometry/meshstate.h"
#include "db/util/dbevents.h"
#include "db/util/dbfieldval.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

// A copy of one id change event, kept so that it can be compared after the call that sent it has
// returned.
struct Heard {
  int action;
  std::vector<int> from, to;
};

// The user pointer is the fixture's heard_ list. An event without new ids leaves the to list
// empty.
int heardElemEvent(void* event, void* user) {
  auto* e = static_cast<DbIdChangeEvent*>(event);
  Heard h{e->action, std::vector<int>(e->from, e->from + e->count), {}};
  if (e->to) h.to.assign(e->to, e->to + e->count);
  static_cast<std::vector<Heard>*>(user)->push_back(h);
  return 0;
}

// Grid nodes; quads 1 (1 2 5 4) and 2 (2 3 6 5) in group 1, quad 2 also in
// group 2; both on curve 3 (geometry type 2).
class ElemUpdateTest : public femtest::FemSession {
 protected:
  // The curve must exist before the quads that name it. The listener is added last, so heard_
  // holds only what the test itself causes.
  void SetUp() override {
    femtest::FemSession::SetUp();
    dbInstallGeometryMethods();
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    curve_ = geomtest::makeGeom(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 1, 0, {}, &curveKey_);
    ASSERT_NE(curve_, 0);
    const int tops[] = {4, 4}, types[] = {2, 2}, geoms[] = {curve_, curve_}, nodes[] = {1, 2, 5, 4, 2, 3, 6, 5};
    int ids[] = {1, 2}, conflict = 0;
    ASSERT_EQ(DbFCreateElems(2, 4, tops, types, geoms, nodes, 1, ids, &conflict), 0);
    // Creation gives one group for the whole call, so the second group of quad 2 is added through
    // its record key.
    RecordKey quad2;
    ASSERT_EQ(mDbFindElement(2, &quad2), 0);
    ASSERT_EQ(mDbAddElemToGroupIndex(quad2, 2), 0);
    listener_ = DbEventListenerAdd(DB_EVENT_TYPE_ELEMENT, heardElemEvent, &heard_);
  }
  // The listener holds a pointer to heard_, so it is removed while that list still exists and
  // before the session closes.
  void TearDown() override {
    DbEventListenerRemove(listener_);
    femtest::FemSession::TearDown();
  }
  // The count is asked for first and sizes the list. It starts at 0, so a group for which no count
  // is set gives an empty list.
  static std::vector<int> groupElems(int group) {
    std::vector<int> ids(4, 0);
    int count = 0;
    DbFCountElemsInGroup(group, &count);
    ids.resize(static_cast<std::size_t>(count));
    DbFGetElemIdsInGroup(count, group, ids.data());
    return ids;
  }
  static std::vector<int> nodesOf(int elem) {
    std::vector<int> ids(4, 0);
    EXPECT_EQ(mDbGetElemNodeIds(elem, 4, ids.data()), 0);
    return ids;
  }
  int curve_ = 0;
  RecordKey curveKey_{0, 0};
  std::vector<Heard> heard_;
  DbEventListenerItem* listener_ = nullptr;
};

TEST_F(ElemUpdateTest, RenumberingSwapKeepsReferences) {
  KdbRef<Field> field;
  ASSERT_TRUE(Field::insert(field, 4).isOk());
  ASSERT_TRUE(field.update().isOk());
  const int32_t methods[] = {0}, elems[] = {2}, zero[] = {0};
  const float values[] = {3.5f};
  int32_t sequence = 0;
  // One result row on element 2 of field 4 gives the swap an element key to carry over.
  ASSERT_EQ(mDbPutElemResults(4, 0, 1, 1, 0, methods, &sequence, elems, zero, zero, zero, zero, values), 0);

  int current[] = {1, 2};
  const int wanted[] = {2, 1};
  // Both wanted ids are in use, but by elements that are themselves being renumbered, so the swap
  // is allowed. The caller's list is left as it was.
  ASSERT_EQ(DbFRenumberElems(2, current, wanted), 0);
  EXPECT_EQ(std::vector<int>(current, current + 2), (std::vector<int>{1, 2}));
  // Connectivity: the element now numbered 1 is the old quad 2.
  EXPECT_EQ(nodesOf(1), (std::vector<int>{2, 3, 6, 5}));
  // Groups.
  EXPECT_EQ(groupElems(2), (std::vector<int>{1}));
  // Geometry.
  int type = 0, geometry = 0;
  ASSERT_EQ(mDbGetElementGeometry(1, &type, &geometry), 0);
  EXPECT_EQ(geometry, curve_);
  // Element-keyed field values.
  int count = 0;
  // The row stored for element 2 is now found under 1, and none is left under 2.
  ASSERT_EQ(mDbCountFieldElemRowsOfElem(4, 1, &count), 0);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(mDbCountFieldElemRowsOfElem(4, 2, &count), 0);
  EXPECT_EQ(count, 0);
  // The whole swap is announced as one event, not one for each element.
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_EQ(heard_[0].action, DB_ID_EVENT_RENUMBERED);
  EXPECT_EQ(heard_[0].to, (std::vector<int>{2, 1}));
}

TEST_F(ElemUpdateTest, RenumberingRefusals) {
  const int tops[] = {4}, nodes[] = {4, 5, 8, 7};
  int ids[] = {9}, conflict = 0;
  ASSERT_EQ(DbFCreateElems(1, 4, tops, nullptr, nullptr, nodes, 1, ids, &conflict), 0);
  // A connector with id 50 is enough to block that number for an element.
  KdbRef<Connector> connector;
  ASSERT_TRUE(Connector::insert(connector, 50).isOk());
  ASSERT_TRUE(connector.update().isOk());
  struct Case {
    std::vector<int> current, wanted;
  };
  // Id 9 belongs to an element outside the list, and 50 to the connector. In the second case 1 to
  // 7 alone would be possible, but the clash of 2 with 9 refuses the whole list, so element 1
  // keeps its number too.
  const Case cases[] = {{{1}, {9}}, {{1, 2}, {7, 9}}, {{1}, {50}}};
  for (const Case& c : cases) {
    std::vector<int> current = c.current;
    EXPECT_EQ(DbFRenumberElems(static_cast<int>(current.size()), current.data(), c.wanted.data()), 13000118);
    EXPECT_EQ(current, c.current);
    EXPECT_EQ(nodesOf(1), (std::vector<int>{1, 2, 5, 4}));
    EXPECT_EQ(nodesOf(2), (std::vector<int>{2, 3, 6, 5}));
    EXPECT_EQ(nodesOf(9), (std::vector<int>{4, 5, 8, 7}));
    EXPECT_EQ(groupElems(2), (std::vector<int>{2}));
  }
  // A refused renumbering tells the listeners nothing.
  EXPECT_TRUE(heard_.empty());
}

TEST_F(ElemUpdateTest, DeletingTheLastElementLowersTheCurveMeshState) {
  // The word holds the mesh state in its low 16 bits and the flags in its high 16 bits.
  geomtest::setWord(curveKey_, 40, 1 | ((DB_MESH_FLAG_BEAM | DB_MESH_FLAG_SEED) << 16));
  // Quad 2 is still on the curve, so state and flags both stay; only deleting the last element
  // clears the word to 0.
  ASSERT_EQ(DbFDeleteElem(1), 0);
  EXPECT_EQ(geomtest::recordWord(curveKey_, 40), 1 | ((DB_MESH_FLAG_BEAM | DB_MESH_FLAG_SEED) << 16));
  ASSERT_EQ(DbFDeleteElem(2), 0);
  EXPECT_EQ(geomtest::recordWord(curveKey_, 40), 0);
  int count = -1;
  ASSERT_EQ(DbCountElemsUsingNode(2, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(groupElems(1).empty());
}

TEST_F(ElemUpdateTest, BulkDeletionAndSchemaElements) {
  // A SimElement row with the same id makes the deletion of element 1 fail.
  KdbRef<SimElement> row;
  ASSERT_TRUE(SimElement::insert(row, 1).isOk());
  ASSERT_TRUE(row.update().isOk());
  EXPECT_EQ(DbFDeleteElem(1), 13000005);
  // From here deletions are only noted in a list. Elements 7 and 2 stay in place until
  // DbFDeleteElemsInList, so 7 still exists after its own delete call.
  ASSERT_EQ(DbFBeginDeleteElems(), 0);
  const int tops[] = {4}, nodes[] = {4, 5, 8, 7};
  int ids[] = {7}, conflict = 0;
  ASSERT_EQ(DbFCreateElems(1, 4, tops, nullptr, nullptr, nodes, 1, ids, &conflict), 0);
  ASSERT_EQ(DbFDeleteElem(7), 0);
  ASSERT_EQ(DbFDeleteElem(2), 0);
  EXPECT_EQ(DbFElemExists(7), 1);
  ASSERT_EQ(DbFDeleteElemsInList(), 0);
  EXPECT_EQ(DbFElemExists(7), 0);
  EXPECT_EQ(DbFElemExists(2), 0);
  EXPECT_EQ(DbFElemExists(1), 1);
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_EQ(heard_[0].action, DB_ID_EVENT_DELETED);
  // The ids are announced in increasing order, although 7 was deleted before 2.
  EXPECT_EQ(heard_[0].from, (std::vector<int>{2, 7}));
}

}  // namespace

namespace {

TEST_F(ElemUpdateTest, DeletingTheLastElementOfASolidLowersItsFaces) {
  RecordKey surfaceKey{0, 0}, solidKey{0, 0};
  const int surface = geomtest::makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 0, 1001, {}, &surfaceKey);
  const int solid = geomtest::makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 0, 2002, {}, &solidKey);
  // One face item (surface, shell, orientation).
  RecordKey block{0, 0};
  // Twelve bytes hold the three 32-bit words of one face item.
  ASSERT_EQ(dbMalloc(0, 12, &block), 0);
  int32_t* item = nullptr;
  ASSERT_EQ(dbAddressForWrite(block, &item), 0);
  item[0] = surface;
  item[1] = 1;
  item[2] = 0;
  // The count and the block's page and offset link the solid to its face list, through which the
  // surface is reached when the solid loses its last element.
  geomtest::setWord(solidKey, DB_SOLID_SURFACES_COUNT, 1);
  geomtest::setWord(solidKey, DB_SOLID_SURFACES_KEY, block.page);
  geomtest::setWord(solidKey, DB_SOLID_SURFACES_KEY + 4, block.offset);
  geomtest::setWord(solidKey, 32, 3);
  geomtest::setWord(surfaceKey, 32, 2 | (DB_MESH_FLAG_SHELL << 16));
  // The element is a quad placed on the solid itself (geometry type 4); the surface gets no
  // element of its own.
  const int tops[] = {4}, types[] = {4}, geoms[] = {solid}, nodes[] = {4, 5, 8, 7};
  int ids[] = {20}, conflict = 0;
  ASSERT_EQ(DbFCreateElems(1, 4, tops, types, geoms, nodes, 1, ids, &conflict), 0);
  ASSERT_EQ(DbFDeleteElem(20), 0);
  // Only the low 16 bits are compared for the solid, where state 3 falls to 0. The surface is
  // compared as a whole word: its state falls from 2 to 1 and the shell flag goes.
  EXPECT_EQ(geomtest::recordWord(solidKey, 32) & 0xFFFF, 0);
  EXPECT_EQ(geomtest::recordWord(surfaceKey, 32), 1);
}

}  // namespace
