// Direct results-access built-ins called by name and the contact-condition
// script call: registered results files counted through a script, and the
// script function reached with the body name, kind, count and ids.
#include "bindings/dra/drablt.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "db/results/resload/dbextfile.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smexec.h"
#include "sm/interface/smmsg.h"
#include "tests/bindings/db/bindingtest.h"
#include "tests/db/fa/lc/lctest.h"
#include "tests/db/util/dbtestutil.h"

namespace {

const char* const kDraGlobals[] = {"st", "n", "m", "path", "short"};

std::string runDraScript(const std::string& text) {
  return bindingtest::runScript(kDraGlobals, "INTEGER st, n, m\nSTRING path[256], short[4]\nst = -5\n", text);
}

struct DraBltEntry {
  const char* name;
  int argc;
  int firstOutput;
};

const DraBltEntry kDraBuiltins[] = {
    {"res_dra_detach_file_kvs", 3, -1},
    {"res_dra_file_name", 4, 1},
    {"db_count_ext_res_files", 1, 0},
};

class DraBlt : public lctest::LcDbTest {
 protected:
  void SetUp() override {
    LcDbTest::SetUp();
    SmInit();
    if (!SmBltFind("db_count_ext_res_files")) DraBltRegister();
  }
  void TearDown() override {
    bindingtest::cleanScript(kDraGlobals);
    LcDbTest::TearDown();
  }
};

TEST_F(DraBlt, EveryBuiltinIsRegisteredAndChecksItsArguments) {
  bindingtest::checkArgumentCountsAndKinds(kDraBuiltins, runDraScript);
  // A text where the file id belongs, an integer for the path.
  runDraScript("st = res_dra_detach_file_kvs(\"1\", 0, 0)");
  EXPECT_EQ(SmMsgFirstCode(), 7000019);
  runDraScript("st = res_dra_file_name(1, n, m, n)");
  EXPECT_EQ(SmMsgFirstCode(), 7000019);
}

// A registered file's type, parameter set and name (cut to a short
// variable); an unknown id; detaching with either value of the unread
// second argument removes the registration.
TEST_F(DraBlt, NamesAndDetachesRegisteredFiles) {
  const std::string file = dbtest::scratchPath("named.op2");
  std::ofstream(file) << "results";
  int first = 0, firstSet = 0, second = 0, secondSet = 0;
  ASSERT_EQ(DbSetExternalResultsFile(file.c_str(), 3, 1, nullptr, "svc", nullptr, &first, &firstSet), 0);
  ASSERT_EQ(DbSetExternalResultsFile(file.c_str(), 3, 1, nullptr, "svc", nullptr, &second, &secondSet), 0);
  const std::string id = std::to_string(first);
  // The path compared in the script: a long written line would wrap.
  EXPECT_EQ(runDraScript("m = 0\nwrite(res_dra_file_name(" + id + ", n, m, path), n, m, path == \"" + file + "\")"),
            "0 3 " + std::to_string(firstSet) + " TRUE");
  EXPECT_EQ(runDraScript("write(res_dra_file_name(" + id + ", n, m, short), short == \"" + file.substr(0, 4) + "\")"),
            "0 TRUE");
  EXPECT_EQ(runDraScript("n = 7\nwrite(res_dra_file_name(" + std::to_string(second + 100) + ", n, m, path), n)"),
            std::to_string(DB_STS_RESULTS_FILE_UNKNOWN) + " 7");
  EXPECT_EQ(runDraScript("write(res_dra_detach_file_kvs(" + id + ", 1, " + std::to_string(firstSet) +
                         "), db_count_ext_res_files(n), n)"),
            "0 0 1");
  EXPECT_EQ(runDraScript("write(res_dra_detach_file_kvs(" + std::to_string(second) + ", -7, " +
                         std::to_string(secondSet) + "), db_count_ext_res_files(n), n)"),
            "0 0 0");
  EXPECT_EQ(runDraScript("write(res_dra_file_name(" + id + ", n, m, path))"),
            std::to_string(DB_STS_RESULTS_FILE_UNKNOWN));
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
}

// Two registrations of one file are two rows.
TEST_F(DraBlt, CountsTheRegisteredResultsFiles) {
  EXPECT_EQ(runDraScript("write(db_count_ext_res_files(n), n)"), "0 0");
  const std::string file = dbtest::scratchPath("counted.op2");
  std::ofstream(file) << "results";
  int id = 0, set = 0;
  ASSERT_EQ(DbSetExternalResultsFile(file.c_str(), 3, 1, nullptr, "svc", nullptr, &id, &set), 0);
  ASSERT_EQ(DbSetExternalResultsFile(file.c_str(), 3, 1, nullptr, "svc", nullptr, &id, &set), 0);
  EXPECT_EQ(runDraScript("write(db_count_ext_res_files(n), n)"), "0 2");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
}

// The function sees the four arguments (the ids as an array of the count's
// length, assignable), and its integer result comes back; a text result
// or no function gives 0.
TEST(DraContactCall, ScriptFunctionGetsNameKindCountAndIds) {
  SmInit();
  SmExecString(
      "FUNCTION c2p_vosk_create_contact_lbc(body, kind, count, ids)\nSTRING body[4]\nINTEGER kind, count, ids(3)\n"
      "IF (count > 0) THEN\nids(count) = 0\nEND IF\nIF (body == \"Ball\") THEN\nRETURN 1000 * kind + 10 * count + "
      "ids(1)\nEND IF\n"
      "RETURN \"text\"\nEND FUNCTION",
      nullptr);
  int ids[3] = {7, 8, 9};
  EXPECT_EQ(C2P_vosk_create_contact_lbc("Ball", 2, 3, ids), 2037);
  EXPECT_EQ(ids[2], 0);
  EXPECT_EQ(C2P_vosk_create_contact_lbc("Ball", 1, 0, nullptr), 1000);
  EXPECT_EQ(C2P_vosk_create_contact_lbc("Cube", 1, 3, ids), 0);
  SmMsgFirstClear();
}

}  // namespace
