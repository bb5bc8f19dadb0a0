// Pick lists of a model evaluated and walked from a script: a 1 x 1 plate
// is read into a new database, and a script run by the interpreter counts
// and lists the picked nodes and element by their database ids, walks the
// evaluated list and builds pick-list texts from the ids it got back; a
// second script makes a coordinate frame and evaluates points and vectors in
// it, its axes and an axis between two points.
#include <string>

#include "bindings/db/dbcoordblt.h"
#include "bindings/lp/lpblt.h"
#include "lp/eval/lphandle.h"
#include "lp/main/lpshape.h"
#include "sm/interface/smblt.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"
#include "tests/e2e/plate_deck.h"
#include "tests/sm/smtestrun.h"

#ifdef KDBINIT_EXE
namespace {

class E2ELpScript : public dbtest::SessionTest {};

std::string e2eLpRun(const std::string& text) {
  std::string all;
  for (const std::string& line : smtest::Run(text)) all += (all.empty() ? "" : " ") + line;
  return all;
}

}  // namespace

TEST_F(E2ELpScript, PickedModelEntitiesAreCountedListedAndWalked) {
  const PlateDeck plate{1, 1};
  std::string why;
  const std::string db = e2eReadPlateIntoNewDatabase(plate, "e2e_lpscript", "lps", &why);
  ASSERT_FALSE(db.empty()) << why;
  ASSERT_EQ(open(db), 0);

  SmInit();
  if (!SmBltFind("lp_eval")) LpBltRegisterAll();
  LpRegisterGeometryTextHooks();
  const char* const globals[] = {"st", "h", "n", "npc", "pieces", "gc", "fc", "kinds", "ids", "txt", "out"};
  const std::string written = e2eLpRun(
      "INTEGER st, h, n, npc, pieces(8), gc(1), fc(2), kinds(8), ids(8)\nSTRING txt[64], out[VIRTUAL]\n"
      // Nodes 1 to 4 and the element: node 9 is not in the model.
      "st = screen_picked_entities_get(\"Node 1:4 9 Element 1\", 0, [1], 0, 2, [1, 2], 0, npc, pieces, gc, fc, "
      "kinds, ids)\n"
      "write(st, fc(1), fc(2), kinds(1), kinds(4), kinds(5), ids(1), ids(2), ids(3), ids(4), ids(5))\n"
      // The node ids back to one compressed text, and that text evaluated
      // against the model (one sublist per node) and walked.
      "write(arr_int_1d_to_lp_str(4, 1, 4, ids, out), out)\n"
      "write(lp_eval(out, 2, h), lp_sublist_count(h, 512, n), n)\n"
      "write(lp_sublist_fetch(h, 64, txt, n), txt, lp_sublist_next(h), lp_eval_cleanup(h))\n");
  EXPECT_EQ(written, "0 4 1 123 123 124 1 2 3 4 1 0 Node 1:4  0 0 4 0 (Node (Id 1)) 0 0") << written;
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  smtest::Clean({});
  for (const char* g : globals) SmSymbDeleteGlobal(g);
  LpHandleTableClear();
  DbCloseDatabase();
}

// Nodes evaluated for their geometry from a script become points that carry
// their coordinates as the geometry definition, three reals, as the deck
// placed them: node 4 of the plate at (0.1, 0.1, 0).
TEST_F(E2ELpScript, NodesEvaluatedForGeometryGiveTheirCoordinates) {
  const PlateDeck plate{1, 1};
  std::string why;
  const std::string db = e2eReadPlateIntoNewDatabase(plate, "e2e_lpscript_geo", "lpg", &why);
  ASSERT_FALSE(db.empty()) << why;
  ASSERT_EQ(open(db), 0);

  SmInit();
  if (!SmBltFind("lp_eval")) LpBltRegisterAll();
  const char* const globals[] = {"h", "t", "n", "xyz"};
  const std::string written = e2eLpRun(
      "INTEGER h, t, n\nREAL xyz(3)\n"
      "write(lp_eval(\"Node 4\", 6, h), lp_sublist_type(h, 516, t), t)\n"
      "write(lp_sublist_attribute_get_floata(h, 3, 12, xyz, n), n)\n"
      "write(nint(xyz(1) * 1000), nint(xyz(2) * 1000), nint(xyz(3) * 1000), lp_eval_cleanup(h))\n");
  EXPECT_EQ(written, "0 0 4 0 12 100 100 0 0") << written;
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  smtest::Clean({});
  for (const char* g : globals) SmSymbDeleteGlobal(g);
  LpHandleTableClear();
  DbCloseDatabase();
}

TEST_F(E2ELpScript, FramesAxesAndImmediatesEvaluatedFromAScript) {
  const PlateDeck plate{1, 1};
  std::string why;
  const std::string db = e2eReadPlateIntoNewDatabase(plate, "e2e_lpframe", "lpf", &why);
  ASSERT_FALSE(db.empty()) << why;
  ASSERT_EQ(open(db), 0);

  SmInit();
  if (!SmBltFind("lp_eval")) LpBltRegisterAll();
  if (!SmBltFind("db_create_coord")) DbCoordBltRegister();
  const char* const globals[] = {"st", "frame", "next", "h", "n", "origin", "axes", "p", "b", "t", "d"};
  // Frame 7 at (10, 20, 30) with its first axis along global y and its
  // second along -x. Attribute codes: 3 GeometryDefinition, 7 Origin, 11
  // Displacement, 12 Base, 13 Tip.
  const std::string written = e2eLpRun(
      "INTEGER st, frame = 7, next, h, n\n"
      "REAL origin(3) = 10, 20, 30, axes(9) = 0, 1, 0, -1, 0, 0, 0, 0, 1, p(3), b(3), t(3), d(3)\n"
      "st = db_create_coord(frame, 1, origin, axes, next)\n"
      "write(st, frame)\n"
      // (1, 2, 3) in frame 7: origin + 1 y - 2 x + 3 z.
      "write(lp_eval(\"[1 2 3 Coord 7]\", 6, h), lp_sublist_attribute_get_floata(h, 3, 12, p, n), n, p, "
      "lp_eval_cleanup(h))\n"
      "write(lp_eval(\"<0 0 2 Coord 7>\", 7, h), lp_sublist_attribute_get_floata(h, 11, 12, d, n), d, "
      "lp_eval_cleanup(h))\n"
      "write(lp_eval(\"Coord 7\", 7, h), lp_sublist_attribute_get_floata(h, 7, 12, p, n), p, lp_eval_cleanup(h))\n"
      // The second axis of the frame, and an axis from two points.
      "write(lp_eval(\"Coord 7.2\", 7, h), lp_sublist_attribute_get_floata(h, 12, 12, b, n), b, "
      "lp_sublist_attribute_get_floata(h, 13, 12, t, n), t, lp_eval_cleanup(h))\n"
      "write(lp_eval(\"{[1 1 1] [1 1 4]}\", 6, h), lp_sublist_attribute_get_floata(h, 11, 12, d, n), d, "
      "lp_eval_cleanup(h))\n"
      // No fourth axis: the frame stays in the list with its failure, so it
      // has no origin (14000013). No frame 8: the immediate point fails.
      "write(lp_eval(\"Coord 7.4\", 7, h), lp_sublist_attribute_get_floata(h, 7, 12, p, n), lp_eval_cleanup(h), "
      "lp_eval(\"[1 2 3 Coord 8]\", 6, h))\n");
  EXPECT_EQ(written,
            "0 7 0 0 12 8. 21. 33. 0 0 0 0. 0. 2. 0 0 0 10. 20. 30. 0 0 0 10. 20. 30. 0 9. 20. 30. 0 0 0 0. 0. 3. 0 "
            "0 14000013 0 14000032")
      << written;
  smtest::Clean({});
  for (const char* g : globals) SmSymbDeleteGlobal(g);
  LpHandleTableClear();
  DbCloseDatabase();
}
#endif
