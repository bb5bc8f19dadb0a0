// Fields defined on a deleted geometric entity lose it.
#include <string>

#include "db/fa/field/dbfield.h"
#include "db/geometry/geomrec.h"
#include "db/util/dbstatus.h"
#include "tests/db/pref/dbmodeltest.h"

namespace {

// Binds fields to geometric entities by type and id, sends deletion notices, and reads the stored
// fields back to see which bindings were reset to -1, -1. Types count from 1, so 3 is a surface
// and 4 a solid. The notices share one database and run in order, each seeing what the earlier
// ones cleared.
class GeomFieldsTest : public dbmodeltest::ModelDbTest {
 protected:
  int field(const char* name, int entityType, int entityId) {
    int id = 0;
    EXPECT_EQ(DbFCreateField(&id, name, 0, 0, entityType, entityId, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, "", "", "", 0, 0,
                             0, 0, nullptr, nullptr, nullptr, nullptr),
              0);
    return id;
  }
  static std::pair<int, int> entityOf(int id) {
    KdbRef<Field> f;
    EXPECT_TRUE(Field::lookup(f, id).isOk());
    return {f->entityType(), f->entityId()};
  }
};

TEST_F(GeomFieldsTest, NotificationsClearTheEntityOfTheirKindOnly) {
  // Two fields share solid 5 to show that one notice clears both; surface 5 has the same id under
  // another type, and solid 6 the same type under another id.
  const int onSolid = field("onSolid", 4, 5);
  const int onSolid2 = field("onSolid2", 4, 5);
  const int onSurface = field("onSurface", 3, 5);
  const int otherSolid = field("otherSolid", 4, 6);
  struct Case {
    int (*notify)(int32_t);
    int id;
    int lastSql;
  };
  const Case cases[] = {
      {DbFieldsSolidDeleted, 5, 0},
      {DbFieldsSolidDeleted, 5, DB_SQL_NOT_FOUND},  // nothing refers to it any more
      {DbFieldsPointDeleted, 5, DB_SQL_NOT_FOUND},
      {DbFieldsCurveDeleted, 6, DB_SQL_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // A notice that matches no field still returns 0; only DbLastSqlCode tells the two outcomes
    // apart.
    EXPECT_EQ(c.notify(c.id), 0);
    EXPECT_EQ(DbLastSqlCode, c.lastSql);
  }
  EXPECT_EQ(entityOf(onSolid), std::make_pair(-1, -1));
  EXPECT_EQ(entityOf(onSolid2), std::make_pair(-1, -1));
  EXPECT_EQ(entityOf(onSurface), std::make_pair(3, 5));
  EXPECT_EQ(entityOf(otherSolid), std::make_pair(4, 6));
  EXPECT_EQ(DbFieldsSurfaceDeleted(5), 0);
  EXPECT_EQ(entityOf(onSurface), std::make_pair(-1, -1));
}

}  // namespace
