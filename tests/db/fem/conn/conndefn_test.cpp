// Connector type names and the form and flag bits of the state.
#include <cstring>

#include "db/fem/conn/dbconn.h"
#include "tests/db/fem/node/femtest.h"

namespace {

class ConnDefnTest : public femtest::FemSession {
 protected:
  static void addConnector(int id, int kind, int state) {
    KdbRef<Connector> c;
    ASSERT_TRUE(Connector::insert(c, id).isOk());
    ASSERT_TRUE(c->set_type_id(kind).isOk());
    ASSERT_TRUE(c->set_state(state).isOk());
    ASSERT_TRUE(c->set_duid(id).isOk());
    ASSERT_TRUE(c.update().isOk());
  }
  static int stateOf(int id) {
    KdbRef<Connector> c;
    EXPECT_TRUE(Connector::lookup(c, id).isOk());
    return c->state();
  }
};

TEST_F(ConnDefnTest, TypeNames) {
  addConnector(1, DB_CONN_SPOT_WELD, 4);
  addConnector(2, DB_CONN_FASTENER, 1);
  addConnector(3, DB_CONN_KIND_30, 1);
  struct Case {
    int id, status;
    const char* name;
  };
  const Case cases[] = {
      {1, 0, "Spot Weld"}, {2, 0, "Fastener"}, {3, DB_STS_CONN_NOT_SUPPORTED, ""}, {9, DB_STS_CONN_NOT_FOUND, ""}};
  for (const Case& c : cases) {
    char name[16] = "junk";
    EXPECT_EQ(DbConnectorTypeName(c.id, name), c.status) << c.id;
    EXPECT_STREQ(name, c.name);
  }
}

TEST_F(ConnDefnTest, FlagAndFormBits) {
  addConnector(1, DB_CONN_SPOT_WELD, 0x23);
  int flag = -1;
  ASSERT_EQ(DbGetConnectorFlag(1, &flag), 0);
  EXPECT_EQ(flag, 1);
  // Flag 0 sets bit 0x40 and keeps only the form of the other bits.
  ASSERT_EQ(DbSetConnectorFlag(1, 0), 0);
  EXPECT_EQ(stateOf(1), 0x43);
  ASSERT_EQ(DbGetConnectorFlag(1, &flag), 0);
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(DbSetConnectorFlag(1, 7), 0);
  EXPECT_EQ(stateOf(1), 0x03);
  // A new form keeps the other bits.
  ASSERT_EQ(DbSetConnectorFlag(1, 0), 0);
  KdbRef<Connector> c;
  ASSERT_TRUE(Connector::lookup(c, 1).isOk());
  ASSERT_EQ(DbSetConnectorForm(c, 5), 0);
  EXPECT_EQ(stateOf(1), 0x45);
  // Unknown ids give the engine's not-found result.
  flag = -1;
  EXPECT_EQ(DbSetConnectorFlag(9, 0), 1);
  EXPECT_EQ(DbGetConnectorFlag(9, &flag), 1);
  EXPECT_EQ(flag, -1);
}

}  // namespace
