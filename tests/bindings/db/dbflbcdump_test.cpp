// Dump built-ins of the marker and load/BC tables through scripts.
#include "bindings/db/dbflbcdump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/common/dbblt.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "tests/bindings/db/bindingtest.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/sm/smtestrun.h"

namespace {

// One row of the argument check: the script name, the exact number of arguments, and the index of
// the first scalar output argument, with -1 for none.
struct DbLbdBuiltin {
  const char* name;
  int argc;
  int firstOutput;
};
// A dump writes to standard output and has no output argument, so firstOutput is -1 in each row.
const DbLbdBuiltin kDbLbdBuiltins[] = {
    {"dump_marker", 0, -1},
    {"dump_marker_entity", 0, -1},
    {"dump_marker_entity2", 0, -1},
    {"dump_marker_entity_by_id", 1, -1},
    {"dump_marker_entity_by_entity", 2, -1},
    {"dump_lbc_marker", 0, -1},
    {"dump_lbc_marker_by_id", 1, -1},
    {"dump_lbc_marker_by_lbc", 1, -1},
    {"dump_lbc_marker_entity", 0, -1},
    {"dump_lbc_marker_entity2", 0, -1},
    {"dump_lbc_marker_entity_by_id", 1, -1},
    {"dump_lbc_marker_entity_by_ent", 2, -1},
    {"dump_lbc_marker_in_marker", 0, -1},
    {"dump_lbc", 0, -1},
    {"dump_lbc_data", 0, -1},
    {"dump_lbc_app_region", 0, -1},
    {"dump_lbc_app_region_by_entity", 2, -1},
    {"dump_lbc_fem_region", 0, -1},
    {"dump_lbc_fem_region_by_lbc", 1, -1},
    {"dump_lbc_fem_region_by_entity", 2, -1},
    {"dump_lbc_fem_data", 0, -1},
    {"dump_lbc_fem_data_by_lbc", 1, -1},
    {"dump_lbc_fem_data_by_region", 1, -1},
};
const char* const kDbLbdGlobals[] = {"st"};

// Tests run a script through run or printed and then read the first message code. A refused call
// shows up as a code and no output, not as a failed script.
class DbLbdBlt : public lbctest::LbcDbTest {
 protected:
  void SetUp() override {
    lbctest::LbcDbTest::SetUp();
    SmInit();
    // SetUp runs before each test while registered built-ins outlive one, so finding the first
    // name means the rows are already there.
    if (!SmBltFind("dump_marker")) {
      int count = 0;
      const DbBltRow* rows = DbFlbcDumpRows(&count);
      DbBltRegisterRows(rows, count);
    }
    bindingtest::cleanScript(kDbLbdGlobals);
  }
  void TearDown() override {
    // The script globals go first, while the database session is still up.
    bindingtest::cleanScript(kDbLbdGlobals);
    lbctest::LbcDbTest::TearDown();
  }
  static std::string run(const std::string& text) { return bindingtest::runScript(kDbLbdGlobals, "", text); }
  // What the script prints on standard output.
  static std::string printed(const std::string& text) {
    // The capture starts before the script and ends after it; what run returns is dropped, because
    // a dump is judged by its printed text.
    testing::internal::CaptureStdout();
    run(text);
    return testing::internal::GetCapturedStdout();
  }
};

}  // namespace

TEST_F(DbLbdBlt, EveryDumpIsRegisteredAndChecksItsArguments) {
  int count = 0;
  // Only the count is wanted here, so the returned row pointer is ignored.
  DbFlbcDumpRows(&count);
  ASSERT_EQ(count, 23);
  ASSERT_EQ(std::size(kDbLbdBuiltins), 23u);
  bindingtest::checkArgumentCountsAndKinds(kDbLbdBuiltins, run);
  // The count of arguments is right but a string stands where a number is needed, so the call ends
  // before it prints.
  EXPECT_EQ(printed("dump_lbc_fem_data_by_lbc(\"x\")"), "");
  EXPECT_EQ(SmMsgFirstCode(), 7000019);
}

TEST_F(DbLbdBlt, DumpsPrintTheirTables) {
  EXPECT_EQ(printed("dump_marker(1)"), "");
  EXPECT_EQ(SmMsgFirstCode(), 7000018);
  // The message names the expected count and then the given one: 0 wanted, 1 passed.
  EXPECT_NE(std::string(SmMsgFirstText()).find("0 , 1"), std::string::npos) << SmMsgFirstText();
  // An empty table is no error: the dump prints a line saying so and the message code stays 0.
  EXPECT_EQ(printed("dump_lbc_fem_data()"), "The LBC_FEM_DATA table is empty\n");
  EXPECT_EQ(SmMsgFirstCode(), 0);

  // The lbc without regions has the lower id: rows follow its key.
  const int other = makeLbc("b");
  const int lbc = makeLbc("a");
  KdbRef<LbcFemRegion> r;
  // The region row must exist before the next call can set its attributes through r.
  ASSERT_EQ(DbCreateLbcFemRegionForEntity(lbc, 123, 8, 0, r), 0);
  ASSERT_EQ(DbLbcFemRegionSetAttributes(r, lbc, 1, 2, 3, 1, 4, 5), 0);
  // A real key is truncated: 7.6 names the regions of lbc 7.
  const std::string byReal = printed("dump_lbc_fem_region_by_lbc(" + std::to_string(lbc) + ".6)");
  EXPECT_NE(byReal.find("LbcFemRegion Table (1)"), std::string::npos) << byReal;
  // A filtered dump that matches no region prints nothing at all, not even a table heading, and
  // still raises no message.
  EXPECT_EQ(printed("dump_lbc_fem_region_by_lbc(" + std::to_string(other) + ")"), "");
  EXPECT_EQ(SmMsgFirstCode(), 0);
}
