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

const char* const kDraGlobals[] = {"st", "n", "m", "k", "path", "short", "ids"};

std::string runDraScript(const std::string& text) {
  return bindingtest::runScript(kDraGlobals, "INTEGER st, n, m, k, ids(3)\nSTRING path[256], short[4]\nst = -5\n",
                                text);
}

struct DraBltEntry {
  const char* name;
  int argc;
  int firstOutput;
};

const DraBltEntry kDraBuiltins[] = {
    {"res_dra_detach_file_kvs", 3, -1},     {"res_dra_file_name", 4, 1},      {"res_dra_get_res_file_by_name", 4, 1},
    {"res_dra_get_ext_res_file_ids", 3, 1}, {"db_count_ext_res_files", 1, 0},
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
  // A number for the file name; a scalar for the ids.
  runDraScript("st = res_dra_get_res_file_by_name(1, n, m, k)");
  EXPECT_EQ(SmMsgFirstCode(), 7000019);
  runDraScript("st = res_dra_get_ext_res_file_ids(3, n, m)");
  EXPECT_EQ(SmMsgFirstCode(), 7000075);
}

// Three registrations (two of one file): all three ids in table order
// within the capacity, count 0 and -1 beyond it; a name gives the id, type
// and parameter set of its newest registration.
TEST_F(DraBlt, ListsRegisteredIdsAndFindsFilesByName) {
  EXPECT_EQ(runDraScript("ids(1) = 9\nwrite(res_dra_get_ext_res_file_ids(3, n, ids), n, ids(1))"), "0 0 0");
  const std::string a = dbtest::scratchPath("first.op2"), b = dbtest::scratchPath("second.op2");
  std::ofstream(a) << "results";
  std::ofstream(b) << "results";
  int id[3] = {}, set[3] = {};
  ASSERT_EQ(DbSetExternalResultsFile(a.c_str(), 3, 1, nullptr, "svc", nullptr, &id[0], &set[0]), 0);
  ASSERT_EQ(DbSetExternalResultsFile(b.c_str(), 5, 1, nullptr, "svc", nullptr, &id[1], &set[1]), 0);
  ASSERT_EQ(DbSetExternalResultsFile(a.c_str(), 3, 1, nullptr, "svc", nullptr, &id[2], &set[2]), 0);
  EXPECT_EQ(runDraScript("write(res_dra_get_ext_res_file_ids(3, n, ids), n, ids(1), ids(2), ids(3))"),
            "0 3 " + std::to_string(id[0]) + " " + std::to_string(id[1]) + " " + std::to_string(id[2]));
  // Capacity 2.9 is 2: too small; the count and the first id are zeroed.
  EXPECT_EQ(runDraScript("ids(1) = 9\nn = 9\nwrite(res_dra_get_ext_res_file_ids(2.9, n, ids), n, ids(1))"), "-1 0 0");
  EXPECT_EQ(runDraScript("write(res_dra_get_res_file_by_name(\"" + b + "\", n, m, k), n, m, k)"),
            "0 " + std::to_string(id[1]) + " 5 " + std::to_string(set[1]));
  EXPECT_EQ(runDraScript("write(res_dra_get_res_file_by_name(\"" + a + "\", n, m, k), n, m, k)"),
            "0 " + std::to_string(id[2]) + " 3 " + std::to_string(set[2]));
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  // An unknown name and an empty one leave the outputs alone.
  EXPECT_EQ(runDraScript("n = 7\nwrite(res_dra_get_res_file_by_name(\"" + a + "x\", n, m, k), n)"),
            std::to_string(DB_STS_RESULTS_FILE_UNKNOWN) + " 7");
  EXPECT_EQ(runDraScript("n = 7\nwrite(res_dra_get_res_file_by_name(\"\", n, m, k), n)"),
            std::to_string(DB_STS_RESULTS_FILE_MISSING) + " 7");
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
