// Pick lists of a model evaluated and walked from a script: a 1 x 1 plate
// is read into a new database, and a script run by the interpreter counts
// and lists the picked nodes and element by their database ids, walks the
// evaluated list and builds pick-list texts from the ids it got back.
#include <string>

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
#endif
