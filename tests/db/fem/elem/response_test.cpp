// Responses: ids, attributes, re-keying on a new solution type, entity lists.
#include "db/fem/elem/dbresponse.h"

#include <vector>

#include "tests/db/pref/dbmodeltest.h"

namespace {

class ResponseTest : public dbmodeltest::ModelDbTest {
 protected:
  static int idOf(const char* name) {
    int st = 0, id = -1, rt = 0, region = 0, ref = 0, et = 0;
    double a = 0, b = 0;
    EXPECT_EQ(DbFGetResponseByName(name, &st, &id, &rt, &region, &ref, &et, &a, &b), 0) << name;
    return id;
  }
  static std::vector<int> entities(const char* name) {
    int n = -1;
    EXPECT_EQ(DbCountResponseEntities(name, &n), 0);
    // n starts at -1 and is clamped, because a negative count cast to size_t would ask for a huge
    // vector.
    std::vector<int> ids(static_cast<std::size_t>(n > 0 ? n : 0));
    EXPECT_EQ(DbGetResponseEntities(name, ids.data()), 0);
    return ids;
  }
};

TEST_F(ResponseTest, IdsGrowFromTheLargest) {
  ASSERT_EQ(DbCreateResponse("r1", 1, 2, 3, 4, 5, 0.5, 1.5), 0);
  ASSERT_EQ(DbFCreateResponse("r2", 1, 2, 3, 4, 5, 0.5, 1.5), 0);
  ASSERT_EQ(DbCreateResponse("r3", 1, 2, 3, 4, 5, 0.5, 1.5), 0);
  EXPECT_EQ(idOf("r1"), 1);
  EXPECT_EQ(idOf("r3"), 3);
  ASSERT_EQ(DbDeleteResponse("r1"), 0);
  // Deleting r1 leaves ids 2 and 3, so r4 gets 3 + 1 = 4; the freed id 1 is not handed out again.
  ASSERT_EQ(DbCreateResponse("r4", 1, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(idOf("r4"), 4);
  // A second response of the same name, even of another solution type, is a duplicate.
  EXPECT_EQ(DbCreateResponse("r4", 2, 0, 0, 0, 0, 0, 0), 3);
  int count = 0;
  EXPECT_EQ(DbCountResponses(&count), 0);
  // r2, r3 and r4 remain; the rejected duplicate added no row.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(DbDeleteResponse("r1"), 1);
}

TEST_F(ResponseTest, ModifyKeepsOrChangesTheKey) {
  ASSERT_EQ(DbCreateResponse("r", 1, 2, 3, 4, 5, 0.5, 1.5), 0);
  struct Case {
    int solution;
  };
  // The first pass keeps solution type 1, the second moves the response to type 7. Its id stays 1
  // both times.
  for (const Case& c : {Case{1}, Case{7}}) {
    ASSERT_EQ(DbModifyResponse("r", c.solution, 20, 30, 40, 50, 2.5, 3.5), 0);
    int st = 0, id = 0, rt = 0, region = 0, ref = 0, et = 0;
    double a = 0, b = 0;
    ASSERT_EQ(DbFGetResponseByName("r", &st, &id, &rt, &region, &ref, &et, &a, &b), 0);
    EXPECT_EQ(st, c.solution);
    EXPECT_EQ(id, 1);
    // 20 + 30 + 40 + 50 = 140.
    EXPECT_EQ(rt + region + ref + et, 140);
    EXPECT_EQ(a, 2.5);
    EXPECT_EQ(b, 3.5);
    // Name, solution type and id make up the key, so a change of type must also move the row to
    // the new key for this lookup to find it.
    KdbRef<Response> byKey;
    EXPECT_TRUE(kdbLookupKey(byKey, ResponseAllKey("r", c.solution, 1), Db::m_current).isOk()) << c.solution;
  }
  EXPECT_EQ(DbModifyResponse("none", 1, 0, 0, 0, 0, 0, 0), 1);
}

TEST_F(ResponseTest, EntityLists) {
  ASSERT_EQ(DbCreateResponse("r", 1, 0, 0, 0, 0, 0, 0), 0);
  const int a[3] = {5, 3, 9}, b[2] = {7, 7};
  ASSERT_EQ(DbAddResponseEntities("r", 3, a), 0);
  // Adding appends in call order, neither sorting nor dropping the repeated 7, whereas
  // DbSetResponseEntities below replaces the whole list.
  ASSERT_EQ(DbAddResponseEntities("r", 2, b), 0);
  EXPECT_EQ(entities("r"), (std::vector<int>{5, 3, 9, 7, 7}));
  ASSERT_EQ(DbSetResponseEntities("r", 2, b), 0);
  EXPECT_EQ(entities("r"), (std::vector<int>{7, 7}));
  ASSERT_EQ(DbClearResponseEntities("r"), 0);
  EXPECT_TRUE(entities("r").empty());
  // An unknown name returns 1 and must not create a response, so the count stays at 1.
  EXPECT_EQ(DbSetResponseEntities("none", 2, b), 1);
  EXPECT_EQ(Response::getCount(), 1);
}

}  // namespace
