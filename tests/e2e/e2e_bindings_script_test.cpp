// A model extended through the database bindings and written by the forward
// translation: a 1 x 1 plate is read into a new database; two nodes and a
// shell element are added through the by-reference entries, and a script
// run by the interpreter creates a coordinate frame, moves the new nodes and
// reads them back through the built-ins; the written file holds the moved
// nodes and the new element.
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "bindings/db/dbcoordblt.h"
#include "bindings/db/dbelemblt.h"
#include "bindings/db/dbnodeblt.h"
#include "db/fa/pp/ppmember.h"
#include "db/fem/coord/dbcoord.h"
#include "db/fem/node/dbnode.h"
#include "sm/interface/smblt.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"
#include "tests/e2e/plate_deck.h"
#include "tests/sm/smtestrun.h"

#ifdef KDBINIT_EXE
namespace {

class E2EBindingsScript : public dbtest::SessionTest {};

// Lines the script writes, joined by blanks.
std::string e2eBindRun(const std::string& text) {
  std::string all;
  for (const std::string& line : smtest::Run(text)) all += (all.empty() ? "" : " ") + line;
  return all;
}

}  // namespace

TEST_F(E2EBindingsScript, NodesElementsAndFramesMadeThroughTheBindingsAreWritten) {
  const PlateDeck plate{1, 1};
  const std::string dir = e2eTmp() + "/e2e_bindscript";
  std::string why;
  const std::string db = e2eReadPlateIntoNewDatabase(plate, "e2e_bindscript", "bind", &why);
  ASSERT_FALSE(db.empty()) << why;

  ASSERT_EQ(open(db), 0);
  // The plate's group and region take the new entities.
  DbNodeCursor cursor{};
  int group = 0;
  ASSERT_EQ(mDbInitGroupsOfNode(&cursor, 1), 0);
  ASSERT_EQ(mDbNextGroupOfNode(&cursor, &group), 0);
  const int one = 1, elem1 = 1;
  int region = 0;
  ASSERT_EQ(DB_GET_ELEM_PROP_REGIONS(&one, &elem1, &region), 0);
  ASSERT_GT(region, 0);

  const int two = 2, frames[2] = {0, 0};
  const float at[6] = {0, 0, 0, 0, 0, 0};
  int nodeIds[2] = {5, 6}, existing = 0;
  ASSERT_EQ(DB_CREATE_NODES(&two, frames, frames, at, &group, nodeIds, &existing), 0);
  int code = 0;
  ASSERT_EQ(DB_GET_ELEM_ETOP(&one, &elem1, &code), 0);
  const int width = 4, zero = 0, corners[4] = {2, 5, 6, 4};
  int elemId = 2;
  ASSERT_EQ(DB_CREATE_ELEMS(&one, &width, &code, &zero, &zero, corners, &group, &elemId, &existing), 0);
  ASSERT_EQ(DbAssociateElementToRegion(elemId, region), 0);

  SmInit();
  if (!SmBltFind("db_get_node")) DbNodeBltRegister();
  if (!SmBltFind("db_create_coord")) DbCoordBltRegister();
  const std::string written = e2eBindRun(
      "INTEGER frame = 0, next, st, ids(2) = 5, 6\n"
      "REAL origin(3) = 0.2, 0, 0, axes(9) = 1, 0, 0, 0, 1, 0, 0, 0, 1, xyz(6) = 0.2, 0, 0, 0.2, 0.1, 0, back(3)\n"
      "st = db_create_coord(frame, 1, origin, axes, next)\n"
      "write(st, frame, db_check_coord_frame_exist(frame))\n"
      "write(db_update_node_locations(2, ids, xyz))\n"
      "write(db_get_node(6, back), back)\n");
  EXPECT_EQ(written, "0 1 TRUE 0 0 0.2 0.1 0.") << written;
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  smtest::Clean({"frame", "next", "st", "ids", "origin", "axes", "xyz", "back"});
  DbCloseDatabase();

  RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "bind_bind"});
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  const std::vector<E2ECard> out = e2eCards(e2eSlurp(dir + "/Reader_JobT1.FEM"));
  std::map<int, int> idOfNumber;
  std::map<int, std::vector<double>> xyzOfId;
  std::map<int, std::vector<int>> nodesOfElement;
  std::map<int, std::vector<double>> xyzOfNumber;
  for (const E2ECard& c : out) {
    if (c.keyword == "GNODE") idOfNumber[int(c.values[1])] = int(c.values[0]);
    if (c.keyword == "GCOORD") xyzOfNumber[int(c.values[0])] = {c.values[1], c.values[2], c.values[3]};
  }
  for (const auto& [number, p] : xyzOfNumber) xyzOfId[idOfNumber[number]] = p;
  for (const E2ECard& c : out)
    if (c.keyword == "GELMNT1")
      for (size_t i = 4; i < c.values.size(); ++i)
        if (c.values[i] != 0) nodesOfElement[int(c.values[0])].push_back(idOfNumber[int(c.values[i])]);
  ASSERT_EQ(xyzOfId.size(), 6u);
  EXPECT_NEAR(xyzOfId[5][0], 0.2, 1e-6);
  EXPECT_NEAR(xyzOfId[5][1], 0.0, 1e-6);
  EXPECT_NEAR(xyzOfId[6][0], 0.2, 1e-6);
  EXPECT_NEAR(xyzOfId[6][1], 0.1, 1e-6);
  EXPECT_EQ(nodesOfElement[1], (std::vector<int>{1, 2, 4, 3}));
  EXPECT_EQ(nodesOfElement[2], (std::vector<int>{2, 5, 6, 4}));

  // The frame the script made is in the database after the run.
  ASSERT_EQ(open(db), 0);
  EXPECT_EQ(DbCoordFrameExists(1), 1);
  DbCloseDatabase();
}
#endif
