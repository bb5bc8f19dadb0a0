// Rows of the derived-results register and reads of the results display
// tools.
#include "db/results/vki/dbdataregister.h"

#include <cstring>
#include <utility>
#include <vector>

#include "db/results/vki/dbvki.h"
#include "tests/db/fa/lc/lctest.h"

namespace {

std::vector<std::pair<int, int>> deletedDescriptors;
void recordDeleted(int pageId, int pageOffset) { deletedDescriptors.emplace_back(pageId, pageOffset); }

class DataRegisterTest : public lctest::LcDbTest {
 protected:
  void SetUp() override {
    LcDbTest::SetUp();
    deletedDescriptors.clear();
    DbSetStoredDescriptorDeleter(recordDeleted);
  }
  void TearDown() override {
    DbSetStoredDescriptorDeleter(nullptr);
    LcDbTest::TearDown();
  }
};

TEST_F(DataRegisterTest, CreateGetModifyDelete) {
  DbDataRegisterRecord r{7, 2, 3, 10, 20};
  ASSERT_EQ(DbCreateDataRegister(&r), 0);
  // Created again under the same key: the row is replaced.
  r.pageId = -1;
  r.pageOffset = -1;
  ASSERT_EQ(DbCreateDataRegister(&r), 0);
  DbDataRegisterRecord got{7, 2, 3, 0, 0};
  ASSERT_EQ(DbGetDataRegister(&got), 0);
  EXPECT_EQ(got.pageId, -1);
  EXPECT_EQ(got.pageOffset, -1);
  EXPECT_EQ(ResultsDataRegister::getCount(), 1);
  EXPECT_TRUE(deletedDescriptors.empty());
  // From no address to one: nothing to delete.
  DbDataRegisterRecord moved{7, 2, 3, 11, 21};
  ASSERT_EQ(DbModifyDataRegister(&moved), 0);
  EXPECT_TRUE(deletedDescriptors.empty());
  // The same address again changes nothing.
  ASSERT_EQ(DbModifyDataRegister(&moved), 0);
  EXPECT_TRUE(deletedDescriptors.empty());
  // A new address deletes the descriptor at the old one.
  DbDataRegisterRecord again{7, 2, 3, 12, 22};
  ASSERT_EQ(DbModifyDataRegister(&again), 0);
  EXPECT_EQ(deletedDescriptors, (std::vector<std::pair<int, int>>{{11, 21}}));
  ASSERT_EQ(DbGetDataRegister(&got), 0);
  EXPECT_EQ(got.pageId, 12);
  EXPECT_EQ(got.pageOffset, 22);
  ASSERT_EQ(DbDeleteDataRegister(&got), 0);
  EXPECT_EQ(deletedDescriptors.back(), std::make_pair(12, 22));
  EXPECT_EQ(ResultsDataRegister::getCount(), 0);
  // A register that does not exist.
  EXPECT_EQ(DbGetDataRegister(&got), 4600702);
  EXPECT_EQ(DbModifyDataRegister(&got), 4600702);
  EXPECT_EQ(DbDeleteDataRegister(&got), 4600702);
}

TEST_F(DataRegisterTest, DisplayToolWithItsTargetCount) {
  KdbRef<RDMTool> tool;
  ASSERT_TRUE(RDMTool::insert(tool, "fringe", 4).isOk());
  ASSERT_TRUE(tool->set_id(9).isOk());
  ASSERT_TRUE(tool->set_entityType(124).isOk());
  ASSERT_TRUE(tool->set_scaleFactor(2.5f).isOk());
  ASSERT_TRUE(tool->set_rangeName("auto").isOk());
  ASSERT_TRUE(tool->set_pOrder(3).isOk());
  ASSERT_TRUE(tool.update().isOk());
  for (int type : {1, 2, 13}) {
    KdbRef<RDMTarget> target;
    ASSERT_TRUE(RDMTarget::insert(target, type, tool).isOk());
    ASSERT_TRUE(target.update().isOk());
  }
  DbRDMToolRecord byName{};
  byName.id = -1;
  std::strcpy(byName.name, "fringe");
  byName.toolType = 4;
  ASSERT_EQ(DbGetRDMTool(&byName), 0);
  EXPECT_EQ(byName.id, 9);
  EXPECT_EQ(byName.entityType, 124);
  EXPECT_EQ(byName.scaleFactor, 2.5f);
  EXPECT_STREQ(byName.rangeName, "auto");
  EXPECT_EQ(byName.order, 3);
  EXPECT_EQ(byName.targetCount, 2);
  DbRDMToolRecord byId{};
  byId.id = 9;
  ASSERT_EQ(DbGetRDMTool(&byId), 0);
  EXPECT_STREQ(byId.name, "fringe");
  EXPECT_EQ(byId.toolType, 4);
  DbRDMToolRecord missing{};
  missing.id = 77;
  EXPECT_EQ(DbGetRDMTool(&missing), 4700201);
}

// Objects 5, 2 and 8; 2 targets 8; set A holds 5 alone, set B holds 5 and 2.
TEST_F(DataRegisterTest, AnObjectGoesOnlyWhenNothingTargetsIt) {
  std::vector<KdbRef<VKIObject>> objects;
  for (int id : {5, 2, 8}) {
    KdbRef<VKIObject> o;
    ASSERT_TRUE(VKIObject::insert(o, id).isOk());
    objects.push_back(o);
  }
  ASSERT_TRUE(objects[1]->objectTargets().setSize(2).isOk());
  ASSERT_TRUE(objects[1]->objectTargets().set(1, objects[2]).isOk());
  KdbRef<VKIObjectSet> a, b;
  ASSERT_TRUE(Db::m_current->insert(a, VKIObjectSet::entity).isOk());
  ASSERT_TRUE(Db::m_current->insert(b, VKIObjectSet::entity).isOk());
  ASSERT_TRUE(a->objects().insert(objects[0]).isOk());
  ASSERT_TRUE(b->objects().insert(objects[0]).isOk());
  ASSERT_TRUE(b->objects().insert(objects[1]).isOk());

  EXPECT_EQ(DbDeleteVkiObject(8), 0);  // 2 targets it: it stays
  EXPECT_EQ(VKIObject::getCount(), 3);
  EXPECT_EQ(DbDeleteVkiObject(5), 0);  // set A is left empty and goes
  EXPECT_EQ(VKIObject::getCount(), 2);
  ASSERT_EQ(VKIObjectSet::getCount(), 1);
  EXPECT_EQ(b->objects().getCount(), 1);
  EXPECT_EQ(DbDeleteVkiObject(2), 0);  // the last member of B
  EXPECT_EQ(VKIObjectSet::getCount(), 0);
  EXPECT_EQ(DbDeleteVkiObject(8), 0);  // nothing targets it now
  EXPECT_EQ(VKIObject::getCount(), 0);
  EXPECT_EQ(DbDeleteVkiObject(8), 13000086);
}

}  // namespace
