// Spot welds and fasteners: creation, update, read-back, groups, deletion
// and the shared records of the connector entities.
#include "fem/connector/spotweld.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "fem/connector/fastener.h"
#include "tests/fem/connector/conntest.h"

namespace {

// Follows connectors through their whole life: written from data, read back, printed, changed, put
// into groups and deleted. An object built with data serves create and update, one built from an
// id alone loads what is stored, and one given only a handle serves groups and deletion. Reading
// back through a fresh object makes the values come from the database and not from the members of
// the writer. The nodes, elements and groups that connectors refer to have shared records, and the
// tests check that these vanish with their last user.
class SpotWeldTest : public conntest::ConnSession {
 protected:
  void SetUp() override {
    ConnSession::SetUp();
    makeMesh(2, 0.0, 1, 1);      // nodes 1-9, elements 1-4
    makeMesh(2, 1.0, 101, 101);  // nodes 101-109, elements 101-104
  }
  // Counts the shared node records held for connectors, not the nodes of the mesh.
  static int simNodeCount() { return SimNode::getCount(); }
  // The tests pass an object built from an id alone, so print has to fetch the content itself. A
  // failing print is reported here, and the text gathered so far is still returned.
  static std::string text(DbBaseEntity& c) {
    std::ostringstream out;
    EXPECT_EQ(c.print(out), 0);
    return out.str();
  }
};

TEST_F(SpotWeldTest, GridFormCreatedUpdatedAndReadBack) {
  const int listA[8] = {2, 3, 4, 0, 0, 0, 0, 0};
  const int listB[8] = {102, 103, 0, 0, 0, 0, 0, 0};
  KdbRef<Connector> ref;
  // Id 0 asks for the next free id, which is 1 in an empty database. The lists have eight places,
  // and the first 0 ends the used part.
  StavrikCWELD_GRIDID weld(ref, 0, 1, 0, 1, 101, listA, listB);
  int record[4] = {};
  ASSERT_EQ(DbConnectorCreateAndGetId(weld, record), 0);
  EXPECT_EQ(record[0], 1);  // first connector of the database
  EXPECT_EQ(weld.handle->duid(), 1);

  StavrikCWELD_GRIDID back(ref, 1);
  int pid = 0, gs = -1, ga = 0, gb = 0, la[8], lb[8];
  ASSERT_EQ(back.getWeldData(&pid, &gs, &ga, &gb, la, lb), 0);
  EXPECT_EQ(pid, 1);
  EXPECT_EQ(gs, 0);
  EXPECT_EQ(ga, 1);
  EXPECT_EQ(gb, 101);
  EXPECT_EQ(std::vector<int>(la, la + 8), (std::vector<int>{2, 3, 4, 0, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<int>(lb, lb + 8), (std::vector<int>{102, 103, 0, 0, 0, 0, 0, 0}));
  // The counts include the leading grid: 1 with 2, 3 and 4 makes four, and 101 with 102 and 103
  // makes three.
  EXPECT_EQ(back.countA, 4);
  EXPECT_EQ(back.countB, 3);
  int main = 0, result = -1;
  DbSimEntitiesArr(back.handle, 0, 0).count(result, main);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(main, 1);  // no GS: one slot
  StavrikCWELD_GRIDID shown(ref, 1);
  EXPECT_EQ(text(shown), "CWELD 1 1  noGS  GRIDID  1 101  sptyp\n2 3 4 \n102 103 \n");

  // New content under the same id.
  const int newA[8] = {5, 0, 0, 0, 0, 0, 0, 0};
  const int newB[8] = {105, 106, 107, 0, 0, 0, 0, 0};
  // Both lists change length, A from three to one and B from two to three, so a leftover of the
  // old content would show in the values read back.
  StavrikCWELD_GRIDID changed(ref, 1, 2, 9, 2, 102, newA, newB);
  ASSERT_EQ(changed.update(), 0);
  StavrikCWELD_GRIDID again(ref, 1);
  ASSERT_EQ(again.getWeldData(&pid, &gs, &ga, &gb, la, lb), 0);
  EXPECT_EQ(pid, 2);
  EXPECT_EQ(gs, 9);
  EXPECT_EQ(ga, 2);
  EXPECT_EQ(gb, 102);
  EXPECT_EQ(la[0], 5);
  EXPECT_EQ(la[1], 0);
  EXPECT_EQ(std::vector<int>(lb, lb + 4), (std::vector<int>{105, 106, 107, 0}));
  // Grids 1, 3 and 4 are held by nothing any more.
  KdbRef<SimNode> node;
  // Grid 3 was named only by the old list, so its shared record goes with the update, while grid 9
  // gains one as the new GS.
  EXPECT_FALSE(SimNode::lookup(node, 3).isOk());
  EXPECT_TRUE(SimNode::lookup(node, 9).isOk());
}

TEST_F(SpotWeldTest, ElementFormWritesElementsThenGrids) {
  // The first place holds the element and the grids follow, hence nine places instead of eight. A
  // leading 0, as in list B, means no element on that side, yet its grids are kept.
  const int listA[9] = {1, 2, 3, 0, 0, 0, 0, 0, 0};
  const int listB[9] = {0, 102, 0, 0, 0, 0, 0, 0, 0};
  KdbRef<Connector> ref;
  StavrikCWELD_ELEMID weld(ref, 7, 3, 5, 1, 101, listA, listB);
  ASSERT_EQ(weld.create(), 0);
  KdbRef<SimElement> element;
  EXPECT_TRUE(SimElement::lookup(element, 1).isOk());
  StavrikCWELD_ELEMID back(ref, 7);
  int pid = 0, gs = 0, ga = 0, gb = 0, la[9], lb[9];
  ASSERT_EQ(back.getWeldData(&pid, &gs, &ga, &gb, la, lb), 0);
  EXPECT_EQ(pid, 3);
  EXPECT_EQ(gs, 5);
  EXPECT_EQ(ga, 1);
  EXPECT_EQ(gb, 101);
  EXPECT_EQ(std::vector<int>(la, la + 4), (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(std::vector<int>(lb, lb + 3), (std::vector<int>{0, 102, 0}));  // SHIDB 0 reads back as 0
  StavrikCWELD_ELEMID shown(ref, 7);
  EXPECT_EQ(text(shown), "CWELD 7 3 5 ELEMID  1 101\n 1  noSHIDB  ");
}

TEST_F(SpotWeldTest, AlignedForm) {
  KdbRef<Connector> ref;
  // A negative GB counts as absent. Create also stores the assigned id in the object, which the
  // read below relies on.
  StavrikCWELD_ALIGN weld(ref, 0, 1, 5, -3);
  ASSERT_EQ(weld.create(), 0);
  StavrikCWELD_ALIGN back(ref, weld.id);
  int pid = 0, ga = 0, gb = 77;
  ASSERT_EQ(back.getWeldData(&pid, &ga, &gb), 0);
  EXPECT_EQ(pid, 1);
  EXPECT_EQ(ga, 5);
  EXPECT_EQ(gb, 77);  // no GB: the output is left alone
  StavrikCWELD_ALIGN shown(ref, weld.id);
  EXPECT_EQ(text(shown), "CWELD 1 1  noGS  ALIGN  5  noGB \n");
}

TEST_F(SpotWeldTest, PatternFormsKeepTheirFormAndLocation) {
  struct Case {
    int form, stored, gs;
    int mainA, mainB;
    const char* keyword;
  };
  // The order matters because the welds pile up in one database. The last case stores form 9 as
  // form 2 and so creates a record for element 3; placed before SEARCHRAD, whose leading value is
  // also 3, it would break the check there that no such element record exists.
  const Case cases[] = {
      {2, 2, 0, 4, 104, "ELPAT"},   {1, 1, 5, 1, 2, "PARTPAT"}, {6, 6, -1, 2, 3, "PARTPATA"},
      {7, 7, 0, 3, 1, "SEARCHRAD"}, {9, 2, 0, 3, 103, "ELPAT"},
  };
  int id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    // The first place holds an element for stored form 2 and a property region for the others; the
    // pattern grids follow it.
    int listA[33] = {c.mainA, 2, 3}, listB[33] = {c.mainB, 102};
    const double location[3] = {0.5, 0.25, 0.75};
    KdbRef<Connector> ref;
    StavrikCWELD_ELPAT weld(ref, ++id, 1, c.form, c.gs, location, 1, 101, listA, listB);
    ASSERT_EQ(weld.create(), 0);
    EXPECT_EQ(weld.storedForm(), c.stored);
    StavrikCWELD_ELPAT back(ref, id);
    int pid = 0, gs = 0, ga = 0, gb = 0, la[33] = {}, lb[33] = {};
    // The values 9 show that the call writes zeros when no location is stored, instead of leaving
    // the array alone.
    double xyz[3] = {9, 9, 9};
    ASSERT_EQ(back.getWeldData(&pid, &gs, xyz, &ga, &gb, la, lb), 0);
    EXPECT_EQ(back.form, c.stored);
    // A GS of -1 means that neither a node nor a location is given, and it reads back as 0 just as
    // a location does. The coordinates alone tell the two apart.
    EXPECT_EQ(gs, c.gs > 0 ? c.gs : 0);
    EXPECT_EQ(la[0], c.mainA);
    EXPECT_EQ(lb[0], c.mainB);
    EXPECT_EQ(std::vector<int>(la + 1, la + 4), (std::vector<int>{2, 3, 0}));
    EXPECT_EQ(lb[1], 102);
    EXPECT_EQ(ga, 1);
    EXPECT_EQ(gb, 101);
    if (c.gs == 0) {
      EXPECT_EQ(xyz[0], 0.5);
      EXPECT_EQ(xyz[2], 0.75);
    } else {
      EXPECT_EQ(xyz[0], 0.0);  // a node or nothing: no location stored
    }
    const bool elements = c.stored == 2;
    KdbRef<SimElement> e;
    EXPECT_EQ(SimElement::lookup(e, c.mainA).isOk(), elements);
    char name[16] = {};
    ASSERT_EQ(DbConnectorWeldFormName(id, name), 0);
    EXPECT_STREQ(name, c.keyword);
  }
  KdbRef<Connector> ref;
  // Ids are raised before use, so 11 is the first case, the one with a location.
  StavrikCWELD_ELPAT shown(ref, 11);
  EXPECT_EQ(text(shown), "CWELD 11 1  noGS  ELPAT  1 101\n 4 104\n 0.5 0.25 0.75\n");
}

TEST_F(SpotWeldTest, FastenersOfBothForms) {
  // For the PROP form the leading entries 1 and 2 are property regions; for the ELEM form below
  // the leading 4 is an element.
  int listA[31] = {1, 2}, listB[31] = {2, 103};
  const double location[3] = {1.5, 0.5, 0.5};
  KdbRef<Connector> ref;
  StavrikCFAST_PROP prop(ref, 40, 3, 0, location, 1, 101, listA, listB);
  int record[2] = {};
  ASSERT_EQ(DbConnectorCreateAndGetId(prop, record), 0);
  EXPECT_EQ(record[0], 40);
  StavrikCFAST_PROP back(ref, 40);
  int pid = 0, gs = -1, ga = 0, gb = 0, la[31] = {}, lb[31] = {};
  double xyz[3] = {};
  ASSERT_EQ(back.getFastenerData(&pid, &gs, xyz, &ga, &gb, la, lb), 0);
  EXPECT_EQ(pid, 3);
  EXPECT_EQ(gs, 0);
  EXPECT_EQ(xyz[0], 1.5);
  EXPECT_EQ(la[0], 1);
  EXPECT_EQ(la[1], 2);
  EXPECT_EQ(lb[0], 2);
  EXPECT_EQ(lb[1], 103);
  EXPECT_EQ(ga, 1);
  EXPECT_EQ(gb, 101);
  StavrikCFAST_PROP shown(ref, 40);
  EXPECT_EQ(text(shown), "CFAST 40 3  PROP 1 2  noGS  1 101\n 1.5 0.5 0.5\n");
  char form[16] = {};
  ASSERT_EQ(shown.formName(form), 0);
  EXPECT_STREQ(form, "PROP");

  int elemA[31] = {4}, elemB[31] = {};
  // With GS given the location may be null, and the printed text then shows 0 0 0 in its place.
  StavrikCFAST_ELEM elem(ref, 41, 1, 5, nullptr, 5, 105, elemA, elemB);
  ASSERT_EQ(elem.create(), 0);
  KdbRef<SimElement> e;
  EXPECT_TRUE(SimElement::lookup(e, 4).isOk());
  StavrikCFAST_ELEM elemBack(ref, 41);
  lb[0] = -7;
  ASSERT_EQ(elemBack.getFastenerData(&pid, &gs, nullptr, &ga, &gb, la, lb), 0);
  EXPECT_EQ(gs, 5);
  EXPECT_EQ(la[0], 4);
  EXPECT_EQ(lb[0], -7);  // no IDB: left as the caller set it
  StavrikCFAST_ELEM elemShown(ref, 41);
  EXPECT_EQ(text(elemShown), "CFAST 41 1  ELEM 4  noIDB 5 5 105\n 0 0 0\n");

  // Update under the same id (the caller passes the stored record), then a
  // read of the wrong form.
  int newA[31] = {3, 4}, newB[31] = {1, 104};
  // A separate reference is looked up because the shared one has since been used for other
  // objects, the last of them fastener 41.
  KdbRef<Connector> stored;
  ASSERT_TRUE(Connector::lookup(stored, 40).isOk());
  StavrikCFAST_PROP changed(stored, 40, 2, 6, nullptr, 4, 104, newA, newB);
  ASSERT_EQ(changed.update(), 0);
  StavrikCFAST_PROP reread(ref, 40);
  ASSERT_EQ(reread.getFastenerData(&pid, &gs, nullptr, &ga, &gb, la, lb), 0);
  EXPECT_EQ(pid, 2);
  EXPECT_EQ(gs, 6);
  EXPECT_EQ(la[0], 3);
  EXPECT_EQ(gb, 104);
  // The constructor already records the mismatch in the result. Output is captured only
  // afterwards, so the message checked below comes from load.
  StavrikCFAST_ELEM wrong(ref, 40);
  EXPECT_EQ(wrong.result, CONN_RESULT_WRONG_KIND);
  testing::internal::CaptureStdout();
  EXPECT_EQ(wrong.load(), CONN_RESULT_WRONG_KIND);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Connector Error: "), std::string::npos);
}

TEST_F(SpotWeldTest, IdsDuidsAndLatestCreated) {
  int latest = -1;
  EXPECT_EQ(LatestCreated::getCount(), 0);
  // Asking for the latest connector creates its record when there is none, with 0 as the value, so
  // the count goes from 0 to 1 without any connector.
  ASSERT_EQ(DbConnectorGetLatestCreated(&latest), 0);
  EXPECT_EQ(latest, 0);
  EXPECT_EQ(LatestCreated::getCount(), 1);
  KdbRef<Connector> ref;
  const int none[8] = {};
  StavrikCWELD_GRIDID a(ref, 0, 1, 0, 1, 101, none, none);
  ASSERT_EQ(a.create(), 0);
  StavrikCWELD_GRIDID b(ref, 5, 1, 0, 2, 102, none, none);
  ASSERT_EQ(b.create(), 0);
  ASSERT_EQ(DbConnectorSetLatestCreated(5), 0);
  ASSERT_EQ(DbConnectorGetLatestCreated(&latest), 0);
  EXPECT_EQ(latest, 5);
  // With ids 1 and 5 in use, id 0 leads to 6 and the gap from 2 to 4 stays open. The duid counts
  // creations instead, so the third connector gets 3.
  StavrikCWELD_GRIDID c(ref, 0, 1, 0, 3, 103, none, none);
  ASSERT_EQ(c.create(), 0);
  EXPECT_EQ(c.id, 6);
  EXPECT_EQ(c.handle->duid(), 3);
  // The id of an existing connector: duplicate, silently.
  StavrikCWELD_GRIDID dup(ref, 5, 1, 0, 3, 103, none, none);
  testing::internal::CaptureStdout();
  EXPECT_EQ(dup.create(), CONN_STS_DUPLICATE);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // A region that does not exist.
  StavrikCWELD_GRIDID noRegion(ref, 8, 99, 0, 3, 103, none, none);
  // Unlike a duplicate id, a missing region is reported on standard output as well as by the
  // status.
  testing::internal::CaptureStdout();
  EXPECT_EQ(noRegion.create(), kdbNotFound);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Connector Error: "), std::string::npos);
  KdbRef<Connection> connection;
  ASSERT_TRUE(Connection::lookup(connection, CONN_DEFAULT_ID).isOk());
  EXPECT_EQ(std::string(connection->name().c_str()), "The Default Connection entity - Korvin 2005");
  EXPECT_EQ(connection->part()->id(), CONN_DEFAULT_ID);
}

TEST_F(SpotWeldTest, GroupsAndDeletion) {
  KdbRef<Connector> ref;
  const int none[8] = {};
  StavrikCWELD_GRIDID a(ref, 1, 1, 7, 1, 101, none, none);
  ASSERT_EQ(a.create(), 0);
  StavrikCWELD_GRIDID b(ref, 2, 1, 7, 2, 102, none, none);
  ASSERT_EQ(b.create(), 0);
  // Five grids are in use here: 1 and 101 of a, 2 and 102 of b, and 7, which both name as GS.
  const int shared = simNodeCount();

  StavrikCWELD_GRIDID ga(ref);
  ga.handle = a.handle;
  int count = -1, ids[4] = {};
  // A capacity of 0 is enough while there are no groups; with two groups a capacity of 1 is
  // refused below.
  ASSERT_EQ(ga.getGroupIds(0, &count, ids), 0);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(ga.addToGroup(1), 0);
  ASSERT_EQ(ga.addToGroup(2), 0);
  testing::internal::CaptureStdout();
  // Adding the same group twice gives a status but no message, and the count below stays at 2.
  EXPECT_EQ(ga.addToGroup(2), CONN_STS_DUPLICATE);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(ga.getGroupIds(1, &count, ids), CONN_STS_GROUP_CAPACITY);
  ASSERT_EQ(ga.getGroupIds(4, &count, ids), 0);
  EXPECT_EQ(count, 2);
  int n = 0;
  EXPECT_EQ(ga.getGroupCount(&n), 0);
  EXPECT_EQ(n, 2);
  KdbRef<Group> g2;
  ASSERT_TRUE(Group::lookup(g2, 2).isOk());
  // Membership is kept on both sides, so the group has to list the connector too.
  EXPECT_EQ(g2->connectors().getCount(), 1);
  ASSERT_EQ(ga.removeFromGroup(1), 0);
  ASSERT_EQ(ga.getGroupIds(4, &count, ids), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(ids[0], 2);

  // Deleting a removes it from group 2; node 7 stays for b.
  StavrikCWELD_GRIDID del(ref);
  del.handle = a.handle;
  ASSERT_EQ(del.deleteConnector(), 0);
  EXPECT_EQ(g2->connectors().getCount(), 0);
  // Group 2 was the last group in use by a connector, so its shared record disappears with the
  // membership.
  EXPECT_EQ(SimGroup::getCount(), 0);
  KdbRef<SimNode> node;
  EXPECT_TRUE(SimNode::lookup(node, 7).isOk());
  EXPECT_EQ(simNodeCount(), shared - 2);  // grids 1 and 101 of a
  StavrikCWELD_GRIDID delB(ref);
  delB.handle = b.handle;
  ASSERT_EQ(delB.deleteConnector(), 0);
  // Connector b was the last user of grid 7, so now its record goes too, and the empty counts
  // below show that nothing is left over.
  EXPECT_FALSE(SimNode::lookup(node, 7).isOk());
  EXPECT_EQ(Connector::getCount(), 0);
  EXPECT_EQ(SimEntities::getCount(), 0);
  // The placeholder deletes nothing.
  StavrikCWELD_PARTPAT placeholder(ref);
  // The failing call may print a message, which is captured and dropped because only the status
  // matters here.
  testing::internal::CaptureStdout();
  EXPECT_NE(placeholder.deleteConnector(), 0);
  testing::internal::GetCapturedStdout();
}

}  // namespace
