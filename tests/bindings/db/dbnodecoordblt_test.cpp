// Node and coordinate-frame built-ins through scripts on a model database,
// and their by-reference entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/db/dbcoordblt.h"
#include "bindings/db/dbnodeblt.h"
#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/bindings/db/bindingtest.h"
#include "tests/sm/smtestrun.h"
#include "bindings/kvs/arrsymb.h"
#include "utilities/lm/lm.h"

namespace {

// Every built-in of the two tables with its argument count.
struct DbNcBuiltin {
  // Looked up in the script interpreter's table with SmBltFind and also pasted into script text,
  // so it must match the registered spelling.
  const char* name;
  // The exact number of arguments the built-in accepts. The argument test sends one more than this
  // to provoke the count error.
  int argc;
};
// The argument test walks this table, so a built-in is covered there only once it has a row here.
// A count of 0 also skips the wrong-kind check, since there is no first argument to replace by a
// string.
const DbNcBuiltin kDbNcBuiltins[] = {
    {"db_get_node_coords", 5},
    {"db_count_unref_nodes", 1},
    {"db_get_next_node_id", 1},
    {"db_get_node", 2},
    {"db_get_nodes", 5},
    {"db_count_nodes_in_group", 2},
    {"db_count_nodes", 1},
    {"db_get_unreferenced_node_ids", 3},
    {"db_get_min_node_id", 1},
    {"db_get_max_node_id", 1},
    {"db_get_node_ids", 2},
    {"db_get_all_node_ids_in_group", 3},
    {"db_verify_nodes_exist", 3},
    {"count_orphan_nodes", 1},
    {"get_orphan_nodes", 2},
    {"db_update_node_locations", 3},
    {"begin_node_location_updates", 0},
    {"end_node_location_updates", 0},
    {"db_unassociate_nodes_from_geo", 2},
    {"db_get_last_node_id", 1},
    {"db_get_closest_nodes", 4},
    {"destroy_node_xyz_relation", 0},
    {"db_get_all_posted_coord", 0},
    {"db_get_next_posted_coord", 1},
    {"db_get_all_coord_frame_ids", 0},
    {"db_get_next_coord_frame_ids", 1},
    {"db_check_coord_frame_exist", 1},
    {"db_create_coord", 5},
    {"db_get_coord", 5},
    {"db_delete_coord", 1},
    {"db_update_coord", 4},
    {"db_post_coord", 1},
    {"db_unpost_coord", 1},
    {"db_get_current_coord", 1},
    {"db_set_current_coord", 1},
    {"db_get_min_coord_label", 1},
    {"db_get_max_coord_label", 1},
    {"db_count_coordinate_frame", 1},
    {"db_get_coord_frame_label", 2},
    {"db_create_res_coord", 5},
    {"dump_coord", 1},
    {"dump_coord_by_id", 1},
    {"dump_all_coords", 0},
    {"db_set_coord_ref_nodes", 2},
    {"db_set_coord_ref_coord", 3},
    {"db_get_coord_ref_nodes", 2},
    {"db_get_coord_ref_coord", 3},
};

// Names handed to the clean-up between scripts. The variable v shows why it matters: one script
// declares it as a virtual INTEGER array and another as a virtual REAL one, and a leftover of the
// first kind would get in the way of the second.
const char* const kDbNcGlobals[] = {"st", "n",   "m",   "t",   "xyz", "par", "ids", "ids2", "ref",
                                    "an", "lab", "nxt", "org", "ax",  "mat", "rn",  "ok",   "v"};

// Starts each test with nodes 1 to 9 of the grid, node 12 and one element, 20. The expected counts
// and id lists in the tests are worked out from exactly this model, so a node added here changes
// many of them.
class DbNodeCoordBlt : public femtest::FemSession {
 protected:
  void SetUp() override {
    femtest::FemSession::SetUp();
    // The interpreter has to be up before built-ins are looked up or registered below.
    SmInit();
    ArrSymbRegisterDbHooks();
    // Registered functions can still be there from an earlier test in the same process, and
    // registering them again raises message 7000138. One name of each table stands for the whole
    // table.
    if (!SmBltFind("db_get_node")) DbNodeBltRegister();
    if (!SmBltFind("db_get_coord")) DbCoordBltRegister();
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    // Node 12 beyond the single-precision range in x and y.
    int id = 12, dup = 0, frames[1] = {0};
    // In single precision 1.0e-40 reads back as 0, and 1.0e39 and -1.0e39 are held at the largest
    // finite values, plus and minus 3.4028235E+38. The tests read this node through both the
    // script and the by-reference route.
    const double far[3] = {1.0e-40, 1.0e39, -1.0e39};
    ASSERT_EQ(DbCreateNodes(1, frames, frames, far, 0, &id, &dup), 0);
    int eid = 20;
    // The element uses nodes 1, 2, 5 and 4, so of the ten nodes six stay unreferenced: 3, 6, 7, 8,
    // 9 and 12. The unreferenced-node cases rely on this split.
    const int topo = 4, zero = 0, conn[4] = {1, 2, 5, 4};
    ASSERT_EQ(DbFCreateElems(1, 4, &topo, &zero, &zero, conn, 0, &eid, &dup), 0);
    clean();
  }
  // Script variables go first, while the session that the base class takes down is still there.
  void TearDown() override {
    clean();
    femtest::FemSession::TearDown();
  }
  static void clean() { bindingtest::cleanScript(kDbNcGlobals); }
  // The lines written, joined by blanks.
  static std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    // The blank goes in only once something has been collected, so a single line comes back
    // unchanged and no lines give an empty string.
    for (const std::string& l : lines) all += (all.empty() ? "" : " ") + l;
    return all;
  }
  // Runs one script with a fresh set of variables. The declarations are put in front of the text,
  // so a case may use these names at once and declares only what it needs beyond them. Variables
  // do not carry over from one run to the next, but changes to the database do.
  static std::vector<std::string> run(const std::string& text) {
    clean();
    return smtest::Run(
        "INTEGER st, n, m, t, lab, nxt, ids(4), ids2(2), ref(3), an(3), rn(3)\n"
        "REAL xyz(3), par(3), org(3), ax(9), mat(16)\n" +
        text);
  }
};

}  // namespace

// Each built-in refuses a wrong argument count, and a string where its
// first argument is a number, before it reaches the database.
TEST_F(DbNodeCoordBlt, EveryBuiltinIsRegisteredAndChecksItsArguments) {
  for (const DbNcBuiltin& b : kDbNcBuiltins) {
    ASSERT_NE(SmBltFind(b.name), nullptr) << b.name;
    std::string args;
    // The loop runs to argc inclusive, which makes argc + 1 arguments: a built-in with no
    // arguments gets "1", one with two gets "1, 1, 1".
    for (int k = 0; k <= b.argc; ++k) args += k ? ", 1" : "1";
    run(std::string(b.name) + "(" + args + ")");
    EXPECT_EQ(SmMsgFirstCode(), 7000018) << b.name;
    if (b.argc == 0) continue;
    // Now the count is right and only the kind of the first argument is wrong, so the count check
    // passes and the kind check has to answer with 7000019.
    args = "\"x\"";
    for (int k = 1; k < b.argc; ++k) args += ", 1";
    run(std::string(b.name) + "(" + args + ")");
    EXPECT_EQ(SmMsgFirstCode(), 7000019) << b.name;
  }
  // A second registration refuses every name and keeps the first.
  SmBltFunction before = SmBltFind("db_get_node");
  // SetUp has registered this table already, so the names are taken. The pointer fetched before
  // must still be the one found afterwards.
  DbNodeBltRegister();
  EXPECT_EQ(SmMsgLastCode(), 7000138);
  EXPECT_EQ(SmBltFind("db_get_node"), before);
}

// Good and bad calls of the node built-ins against their statuses.
TEST_F(DbNodeCoordBlt, NodeBuiltinsGiveTheirResults) {
  // The cases share one database and run in order. Node 2 is read at 2, 0, 0 before a later case
  // moves it to 4, 5, 6, so that case must stay behind. The real 5.9 is cut to node 5, which lies
  // at 2, 2, 0; the closest-node search around that point with 0.5 finds the same node.
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"st = db_get_node(5.9, xyz)\nwrite(st, xyz)", "0 2. 2. 0."},
      {"st = db_get_node(12, xyz)\nwrite(xyz)", "0. 3.4028235E+38 -3.4028235E+38"},
      {"write(db_get_node(99, xyz))", "13000020"},
      {"st = db_get_node_coords(2, xyz, n, m, par)\nwrite(st, xyz, n, m)", "0 2. 0. 0. 0 0"},
      {"ids2(1) = 3\nids2(2) = 77\nREAL c(6)\nst = db_get_nodes(2, ids2, ref, an, c)\nwrite(st, c)",
       "13000020 4. 0. 0. 0. 0. 0."},
      {"st = db_count_nodes(n)\nwrite(st, n)", "0 10"},
      {"st = db_get_min_node_id(n)\nst = db_get_max_node_id(m)\nwrite(n, m)", "1 12"},
      {"st = db_get_next_node_id(n)\nwrite(n)", "13"},
      {"st = db_count_unref_nodes(n)\nwrite(st, n)", "0 6"},
      {"INTEGER u(6)\nst = db_get_unreferenced_node_ids(6, n, u)\nwrite(st, n, u)", "0 6 3 6 7 8 9 12"},
      {"st = db_get_unreferenced_node_ids(2, n, ids2)\nwrite(st)", "13000048"},
      {"st = db_get_node_ids(4, ids)\nwrite(ids)", "1 2 3 4"},
      {"st = db_count_nodes_in_group(1, n)\nwrite(st, n)", "0 10"},
      {"st = db_get_all_node_ids_in_group(2, 1, ids2)\nwrite(st, ids2)", "0 1 2"},
      {"ids2(1) = 4\nids2(2) = 40\nINTEGER f(2)\nst = db_verify_nodes_exist(2, ids2, f)\nwrite(st, f)", "13000020 1 0"},
      {"ids2(1) = 1\nids2(2) = 2\nREAL c(6) = 1, 2, 3, 4, 5, 6\nst = db_update_node_locations(2, ids2, c)\n"
       "st = db_get_node(2, xyz)\nwrite(st, xyz)",
       "0 4. 5. 6."},
      {"ids2(1) = 1\nids2(2) = 50\nwrite(db_unassociate_nodes_from_geo(2, ids2))", "13000021"},
      {"n = -5\ndb_get_last_node_id(n)\nwrite(n)", "12"},
      {"REAL p(3) = 2, 2, 0\nINTEGER v(VIRTUAL)\nst = db_get_closest_nodes(p, 0.5, n, v)\nwrite(st, n, v)", "0 1 5"},
      {"begin_node_location_updates()\nend_node_location_updates()\ndestroy_node_xyz_relation()\nwrite(1)", "1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(joined(run(c.text)), c.line) << c.text;
    // A database failure such as 13000020 comes back as the value of the call and raises no
    // interpreter message, so this holds for the failing cases too.
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text;
  }
}

TEST_F(DbNodeCoordBlt, NodeBuiltinEdgeCases) {
  // An array of two reals is too short for the three coordinates. The message names the size
  // needed and the argument's position, hence "3 , 2" for size 3 at argument 2.
  run("REAL r2(2)\nst = db_get_node(1, r2)");
  EXPECT_EQ(SmMsgFirstCode(), 7000005);
  EXPECT_NE(std::string(SmMsgFirstText()).find("3 , 2"), std::string::npos) << SmMsgFirstText();
  run("begin_node_location_updates(1)");
  EXPECT_EQ(SmMsgFirstCode(), 7000018);
  // For a wrong count the two numbers are the count expected and the count given: 0 and 1.
  EXPECT_NE(std::string(SmMsgFirstText()).find("0 , 1"), std::string::npos) << SmMsgFirstText();
  // The orphan list is handed out once per count.
  ASSERT_EQ(mDbRemoveNodeFromGroup(3, 1), 0);
  // Node 3 has just left group 1 and is the one orphan. The first fetch puts 3 into ids2; the
  // marker -1 is then set again, and the second fetch must leave it there.
  std::vector<std::string> lines =
      run("st = count_orphan_nodes(n)\nids2(1) = -1\nst = get_orphan_nodes(2, ids2)\nwrite(n, ids2)\n"
          "ids2(1) = -1\nst = get_orphan_nodes(2, ids2)\nwrite(ids2(1))");
  EXPECT_EQ(joined(lines), "1 3 0 -1");
  // The closest nodes go through DbGetClosestNodes: none found leaves the
  // variable alone; a variable that is no integer array gives 13000210.
  EXPECT_EQ(joined(run("REAL p(3) = 2, 2, 0\nREAL q(3) = 90, 90, 90\nINTEGER v(VIRTUAL)\nn = 9\n"
                       "st = db_get_closest_nodes(p, 0.5, n, v)\nst = db_get_closest_nodes(q, 0.5, n, v)\n"
                       "write(st, n, v)")),
            "0 0 5");
  lines = run("REAL p(3) = 2, 2, 0\nREAL v(VIRTUAL)\nn = 9\nst = db_get_closest_nodes(p, 0.5, n, v)\nwrite(st, n)");
  const std::string warned = joined(lines);
  // The size is unsigned, so the subtraction in the next check would wrap round on a shorter text.
  // This stops the test before that.
  ASSERT_GE(warned.size(), 10u) << warned;
  // Only the last ten characters are compared, exactly the length of "13000210 0", because other
  // output may come before the script's own line. The 0 shows that n no longer holds its 9.
  EXPECT_EQ(warned.substr(warned.size() - 10), "13000210 0") << warned;
}

// Good and bad calls of the frame built-ins against their statuses.
TEST_F(DbNodeCoordBlt, FrameBuiltinsGiveTheirResults) {
  // Label 7 is the fixed starting point of the cases: with it in place, a script asking for label
  // 0 is given 8 and told that 9 comes next.
  int label = 7, next = 0;
  const float origin[3] = {1, 2, 3}, axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  ASSERT_EQ(DbFCreateCoordinateFrame(&label, 1, origin, axes, &next), 0);
  // Order matters here as well, because the first case creates frame 8 and nearly all later ones
  // work on it. Reading past the end of the posted list gives 13000117 once and 13000085 on the
  // next call. Reference nodes 1, 2 and 4 are set in one case and go back to zeros in the next,
  // where rn is freshly declared.
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"lab = 0\nax(1) = 1\nax(5) = 1\nax(9) = 1\nst = db_create_coord(lab, 2, org, ax, nxt)\nwrite(st, lab, nxt)",
       "0 8 9"},
      {"write(db_check_coord_frame_exist(8), db_check_coord_frame_exist(99))", "TRUE FALSE"},
      {"st = db_get_coord(7, n, t, org, ax)\nwrite(st, n, t, org)", "0 7 1 1. 2. 3."},
      {"write(db_get_coord(99, n, t, org, ax))", "13000056"},
      {"st = db_count_coordinate_frame(n)\nst = db_get_max_coord_label(m)\nwrite(n, m)", "2 8"},
      {"st = db_get_coord_frame_label(8, n)\nwrite(st, n)", "0 8"},
      {"write(db_post_coord(8), db_get_all_posted_coord())\nwrite(db_get_next_posted_coord(n), n)\n"
       "write(db_get_next_posted_coord(n))\nwrite(db_get_next_posted_coord(n))",
       "0 0 0 8 13000117 13000085"},
      {"st = db_get_all_coord_frame_ids()\nst = db_get_next_coord_frame_ids(n)\nst = db_get_next_coord_frame_ids(m)\n"
       "write(n, m, db_get_next_coord_frame_ids(t))",
       "7 8 13000117"},
      {"write(db_set_current_coord(8), db_get_current_coord(n), n, db_set_current_coord(99))", "0 0 8 13000056"},
      {"org(1) = 5\nwrite(db_update_coord(8, 1, org, ax), db_get_coord(8, n, t, xyz, ax), t, xyz(1))", "0 0 1 5."},
      {"rn(1) = 1\nrn(2) = 2\nrn(3) = 4\nwrite(db_set_coord_ref_nodes(8, rn), db_get_coord_ref_nodes(8, ref), ref)",
       "0 0 1 2 4"},
      {"write(db_set_coord_ref_nodes(8, rn), db_get_coord_ref_nodes(8, ref), ref)", "0 0 0 0 0"},
      {"mat(1) = 1\nmat(6) = 1\nmat(11) = 1\nmat(16) = 1\nmat(4) = 10\n"
       "write(db_set_coord_ref_coord(8, 7, mat), db_get_coord_ref_coord(8, n, mat), n, mat(4))",
       "0 0 7 10."},
      {"write(db_set_coord_ref_coord(8, -1, mat))", "13000242"},
      {"write(db_unpost_coord(8), db_delete_coord(99))", "0 13000056"},
      {"write(db_create_res_coord(n, 7, 1, 0, par), n > 0)", "0 TRUE"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(joined(run(c.text)), c.line) << c.text;
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text;
  }
  // The last cases took frame 8 off the posted list, so this shows that a frame can be posted
  // again and is then listed once.
  std::vector<std::string> lines =
      run("write(db_post_coord(8), db_get_all_posted_coord())\n"
          "write(db_get_next_posted_coord(n), n)\nwrite(db_get_next_posted_coord(n))\n"
          "write(db_get_next_posted_coord(n))");
  EXPECT_EQ(joined(lines), "0 0 0 8 13000117 13000085");
  // One element short of the 16 the matrix needs, at argument 3, which gives "16 , 3" in the
  // message.
  run("REAL m15(15)\nst = db_set_coord_ref_coord(8, 0, m15)");
  EXPECT_EQ(SmMsgFirstCode(), 7000005);
  EXPECT_NE(std::string(SmMsgFirstText()).find("16 , 3"), std::string::npos) << SmMsgFirstText();
}

// The by-reference entries forward their arguments read through the
// references and hand back what the functions write.
TEST_F(DbNodeCoordBlt, EntriesForwardToTheDatabaseFunctions) {
  const int twelve = 12, missing = 99;
  // Starting from -1 makes the 0 expected in x a value that was really written.
  float xyz[3] = {-1, -1, -1};
  EXPECT_EQ(DB_GET_NODE(&twelve, xyz), 0);
  EXPECT_EQ(xyz[0], 0.0f);
  EXPECT_EQ(xyz[1], 3.4028235e38f);
  EXPECT_EQ(DB_GET_NODE(&missing, xyz), 13000020);
  const int n = 2, group = 0;
  int ids[2] = {30, 31}, dup = 0;
  const int frames[2] = {0, 0};
  const float at[6] = {1, 1, 1, 2, 2, 2};
  EXPECT_EQ(DB_CREATE_NODES(&n, frames, frames, at, &group, ids, &dup), 0);
  // The same ids a second time: the call is refused and dup names the first id already in use, 30.
  EXPECT_EQ(DB_CREATE_NODES(&n, frames, frames, at, &group, ids, &dup), 13000004);
  EXPECT_EQ(dup, 30);
  int count = 0;
  EXPECT_EQ(DB_COUNT_NODES(&count), 0);
  // Ten nodes from SetUp and the two created here. The refused second call has added none.
  EXPECT_EQ(count, 12);
  const int acid[2] = {0, 0};
  EXPECT_EQ(DB_UPDATE_NODE_ACID(&n, ids, acid), 0);
  int rf[2], af[2];
  float both[6];
  EXPECT_EQ(DB_GET_NODES(&n, ids, rf, af, both), 0);
  // Three coordinates per node, so index 3 is the x of the second node, 31.
  EXPECT_EQ(both[3], 2.0f);
  // Label 0 asks for the next free label, which the create call writes back; the calls below use
  // that value.
  int label = 0, next = 0, type = 1, id = 0;
  const double origin[3] = {1, 2, 3}, axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(DB_CREATE_COORD_DBL(&label, &type, origin, axes, &next), 0);
  EXPECT_EQ(DB_CHECK_COORD_FRAME_EXIST(&label), 1);
  float o[3], a[9];
  // The frame was created from doubles and is read back in floats. The call also fills id, which
  // the label lookup below needs.
  EXPECT_EQ(DB_GET_COORD(&label, &id, &type, o, a), 0);
  EXPECT_EQ(o[2], 3.0f);
  int frameLabel = 0;
  EXPECT_EQ(DB_GET_COORD_FRAME_LABEL(&id, &frameLabel), 0);
  EXPECT_EQ(frameLabel, label);
  EXPECT_EQ(DB_DELETE_COORD(&label), 0);
  // This entry answers 1 or 0 for existing or not, unlike its neighbours, where 0 means success.
  EXPECT_EQ(DB_CHECK_COORD_FRAME_EXIST(&label), 0);
}

// The caller owns the list: it registers a type, makes the list and passes its handle by reference
// for the entry to fill.
TEST_F(DbNodeCoordBlt, UsedFramesEntryFillsTheList) {
  ASSERT_EQ(LM_Init(), 0);
  int type = 0, list = 0;
  ASSERT_EQ(LM_RegisterType("used frames", 4, 16, 0, &type), 0);
  ASSERT_EQ(LM_NewList(&list, type), 0);
  ASSERT_NE(mDbCreateNodeRecord(40), nullptr);
  // Two different ids on one node, 5 and 6, match the two entries expected in the list.
  ASSERT_EQ(mDbSetNodeAnalysisIds(40, 5, 6), 0);
  EXPECT_EQ(DB_LIST_USED_COORD_FRAMES(&list), 0);
  int typeId = 0, count = 0, state = 0;
  ASSERT_EQ(LM_QueryList(list, &typeId, &count, &state), 0);
  EXPECT_EQ(count, 2);
  // Released in reverse order of creation: the list before its type, and the type before the list
  // manager itself.
  LM_KillList(list);
  LM_RemoveType(type);
  LM_Exit();
}
