// Session listeners: the work registered at start-up runs at open, commit,
// undo and close at its place in the session's order.
#include <string>
#include <utility>
#include <vector>

#include "db/util/dbevents.h"
#include "sgm/sgmps.h"
#include "tests/db/util/dbtestutil.h"

namespace {

// Records which session points fire, and in what order, as a database is opened, committed, undone
// and closed. The callbacks append their point's name to one shared list, which the main test
// drains after each operation so that a comparison covers that operation alone. The names are
// indexed by point number, so they must follow the order of the point constants. The other tests
// cover a failing close and the registration rules.
const char* const kPointNames[DB_SESSION_POINT_COUNT] = {
    "tools open",     "modeller start", "results reset",   "transmit write", "rollback mark",
    "node-elem free", "source files",   "transmit delete", "tools undo",     "modeller rollback",
    "group row",      "elem types",     "elem topologies", "incongruent",    "lbc caches",
    "modeller stop",  "results free",   "engine closed",   "coord frames",   "cad update",
};

class DbSessionListenerTest : public dbtest::SessionTest {
 protected:
  // The base class first closes a database left open, so that close is not recorded. Each
  // registration passes the address of its own Point, which must stay valid until TearDown.
  void SetUp() override {
    SessionTest::SetUp();
    path_ = dbtest::scratchPath("model.db");
    dbtest::createModelDb(path_);
    for (int p = 0; p < DB_SESSION_POINT_COUNT; ++p) {
      points_[p] = Point{&calls_, kPointNames[p]};
      ASSERT_EQ(DbSessionListenerAdd(p, record, &points_[p]), 0);
    }
  }
  void TearDown() override {
    // The registrations hold pointers into this fixture, so they go before it is destroyed, and
    // before the base class closes a database that is still open.
    for (int p = 0; p < DB_SESSION_POINT_COUNT; ++p) DbSessionListenerRemove(p, record, &points_[p]);
    // Removed here and not in the test that adds it, so a failed assertion there cannot leave
    // later closes answering 7.
    DbSessionListenerRemove(DB_SESSION_MODELLER_STOP, stopFails);
    SessionTest::TearDown();
  }

  struct Point {
    std::vector<std::string>* calls;
    const char* name;
  };
  static int record(void* data) {
    const Point* p = static_cast<const Point*>(data);
    p->calls->push_back(p->name);
    return 0;
  }
  static int stopFails(void*) { return 7; }

  // The calls recorded since the last take.
  std::vector<std::string> take() { return std::exchange(calls_, {}); }

  std::string path_;
  std::vector<std::string> calls_;
  Point points_[DB_SESSION_POINT_COUNT] = {};
};

TEST_F(DbSessionListenerTest, OpenCommitUndoCloseRunTheirWorkInOrder) {
  ASSERT_EQ(open(path_), 0);
  std::vector<std::string> opened = take();
  // The results store is reset only by the first open of the process.
  std::erase(opened, std::string("results reset"));
  // A file without saved in-memory data is committed once by the roll-in.
  // The CAD geometry update comes last, once the embedded-geometry model is known.
  EXPECT_EQ(opened, (std::vector<std::string>{"tools open", "modeller start", "transmit write", "rollback mark",
                                              "node-elem free", "source files", "cad update"}));
  EXPECT_EQ(SgmPsKernelStarted(), 1);

  ASSERT_EQ(DbCommit(), 0);
  EXPECT_EQ(take(), (std::vector<std::string>{"transmit write", "rollback mark", "node-elem free", "source files"}));
  EXPECT_EQ(SgmPsHasRollbackMark(), 1);

  ASSERT_EQ(dbUndo(), 0);
  EXPECT_EQ(take(), (std::vector<std::string>{"transmit delete", "node-elem free", "tools undo", "modeller rollback",
                                              "group row", "elem types", "elem topologies"}));
  EXPECT_EQ(SgmPsHasRollbackMark(), 0);

  ASSERT_EQ(DbCloseDatabase(), 0);
  // The whole list is compared, so it also shows what stays silent: a close runs "transmit write"
  // but not "rollback mark".
  EXPECT_EQ(take(), (std::vector<std::string>{"incongruent", "transmit write", "group row", "elem types",
                                              "elem topologies", "lbc caches", "node-elem free", "modeller stop",
                                              "results free", "engine closed"}));
  EXPECT_EQ(SgmPsKernelStarted(), 0);
}

TEST_F(DbSessionListenerTest, ModellerStopAnswerIsTheCloseResult) {
  ASSERT_EQ(open(path_), 0);
  ASSERT_EQ(DbSessionListenerAdd(DB_SESSION_MODELLER_STOP, stopFails), 0);
  EXPECT_EQ(DbCloseDatabase(), 7);
  EXPECT_EQ(DbIsOpen(), 0);
}

TEST(DbSessionListeners, RegistrationRules) {
  // Static, so the lambdas can use it without a capture and still convert to plain function
  // pointers.
  static std::vector<int> calls;
  calls.clear();
  auto first = [](void*) -> int {
    calls.push_back(1);
    return 0;
  };
  auto second = [](void*) -> int {
    calls.push_back(2);
    return 5;
  };
  const int point = DB_SESSION_SOURCE_FILES_FREE;
  ASSERT_EQ(DbSessionListenerAdd(point, first), 0);
  ASSERT_EQ(DbSessionListenerAdd(point, second), 0);
  ASSERT_EQ(DbSessionListenerAdd(point, first), 0);  // registered again: keeps its place
  EXPECT_EQ(DbSessionNotify(point), 5);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  DbSessionListenerRemove(point, first);
  DbSessionListenerRemove(point, second);
  calls.clear();
  EXPECT_EQ(DbSessionNotify(point), 0);
  EXPECT_TRUE(calls.empty());
  // Valid points run from 0 to DB_SESSION_POINT_COUNT - 1; a point on either side, or a null
  // function, is refused with 1.
  EXPECT_EQ(DbSessionListenerAdd(-1, first), 1);
  EXPECT_EQ(DbSessionListenerAdd(DB_SESSION_POINT_COUNT, first), 1);
  EXPECT_EQ(DbSessionListenerAdd(point, nullptr), 1);
}

}  // namespace
