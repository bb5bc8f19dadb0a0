// Direct results-access built-ins called by name and the contact-condition
// script call: registered results files counted through a script, and the
// script function reached with the body name, kind, count and ids.
#include "bindings/dra/drablt.h"

#include <sys/sysinfo.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "bindings/dra/drastream.h"
#include "db/results/resload/dbextfile.h"
#include "results/DirectAccess/drajobparam.h"
#include "results/DirectAccess/draparams.h"
#include "results/DirectAccess/dratransport.h"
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
    {"res_dra_detach_file_kvs", 3, -1},
    {"res_dra_file_name", 4, 1},
    {"res_dra_get_res_file_by_name", 4, 1},
    {"res_dra_get_ext_res_file_ids", 3, 1},
    {"db_count_ext_res_files", 1, 0},
    {"res_dra_read_job_param", 4, -1},
    {"res_dra_import_results", 1, -1},
    {"res_dra_detach_file_by_name", 1, -1},
    {"res_dra_detach_file_by_jbr", 1, -1},
    // The readers of the other solvers' results and their qualifier tables.
    {"analysis_tkvquarry_read_res_kvs", 1, -1},
    {"analysis_vosk_read_res_kvs", 1, -1},
    {"analysis_abaqus_read_res_kvs", 0, -1},
    {"analysis_ansys_read_res_kvs", 0, -1},
    {"analysis_tkvfenwyk_read_res_kvs", 0, -1},
    {"analysis_lsdyna3d_read_res_kvs", 0, -1},
    {"vosk_init_info_database", 0, -1},
    {"vosk_read_info_from_file", 2, -1},
    {"vosk_get_qual_size", 2, 1},
    {"vosk_get_qual_data", 2, -1},
    {"vosk_get_qual_id", 2, -1},
    {"analysis_brisel_read_result", 1, -1},
    {"brisel_set_opt_adapt_loops", 2, -1},
    {"brisel_server_var_set", 2, -1},
    {"brisel_server_var_get", 2, 1},
    {"brisel_get_analysis_type", 1, 0},
    {"qry_init_info_database", 0, -1},
    {"qry_read_info_from_file", 2, -1},
    {"qry_get_qual_size", 2, 1},
    {"qry_get_qual_data", 2, 1},
    {"qry_get_text_for_qual_size", 3, 2},
    {"qry_get_text_for_qual_data", 3, 2},
    {"qry_get_dq_for_iq_size", 4, 3},
    {"qry_get_dq_for_iq_data", 4, 3},
    {"qry_get_num_aero_config", 2, 1},
    {"qry_get_num_nlinear_aero", 3, 0},
    {"qry_get_nlinear_aero_data", 14, -1},
    {"tkv_dra_init_stream", 0, -1},
    {"tkv_dra_add_param", 2, -1},
    {"tkv_dra_get_param", 2, 1},
    {"tkv_dra_finish_stream", 0, -1},
    {"tkv_dra_deinit_stream", 0, -1},
    {"tkv_dra_read_res_stream_kvs", 0, -1},
    {"tkv_dra_read_dball_kvs", 0, -1},
};

class DraBlt : public lctest::LcDbTest {
 protected:
  void SetUp() override {
    LcDbTest::SetUp();
    SmInit();
    if (!SmBltFind("db_count_ext_res_files")) DraBltRegister();
  }
  void TearDown() override {
    (void)DraParamsDeinitStream();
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
  // A scalar where the aeroelastic data's second argument, an array, belongs.
  runDraScript("st = qry_get_nlinear_aero_data(1, 2, ids, ids, 1, 1, 1, path, path, ids, ids, ids, ids, ids)");
  EXPECT_EQ(SmMsgFirstCode(), 7000075);
  // A number for the job file, an integer variable for the value, a text
  // for the capacity; numbers for the names of the other three.
  for (const char* call : {"res_dra_read_job_param(1, \"K\", path, 9)", "res_dra_read_job_param(\"j\", \"K\", n, 9)",
                           "res_dra_read_job_param(\"j\", \"K\", path, \"9\")", "res_dra_import_results(3)",
                           "res_dra_detach_file_by_name(3)", "res_dra_detach_file_by_jbr(3)"}) {
    runDraScript(std::string("st = ") + call);
    EXPECT_EQ(SmMsgFirstCode(), 7000019) << call;
  }
}

// The value lands in the variable, within its declared length whatever the
// capacity says; the result is 0 for a value found, missing or too long.
TEST_F(DraBlt, ReadsJobParametersIntoAStringVariable) {
  const std::string job = dbtest::scratchPath("run.jbr");
  std::ofstream(job) << "TITLE = abcd\nLONG = abcdef\nJOINED = ab@\ncd\n";
  const std::string open = "path = \"old\"\nshort = \"old\"\nst = res_dra_read_job_param(\"" + job + "\", ";
  const struct {
    std::string call;
    const char* expected;
  } cases[] = {
      {"\"TITLE\", path, 256)\nwrite(st, path)", "0 abcd"},
      {"\"JOINED\", path, 256)\nwrite(st, path)", "0 abcd"},
      {"\"TITLE\", path, 4)\nwrite(st, path == \"\")", "0 TRUE"},
      {"\"NONE\", path, 256)\nwrite(st, path == \"\")", "0 TRUE"},
      // Four characters and the end mark fit short[4]; six do not, though
      // the capacity would take them.
      {"\"TITLE\", short, 100)\nwrite(st, short)", "0 abcd"},
      {"\"LONG\", short, 100)\nwrite(st, short == \"\")", "0 TRUE"},
      {"\"TITLE\", \"constant\", 100)\nwrite(st)", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(runDraScript(open + c.call), c.expected) << c.call;
  EXPECT_EQ(runDraScript("path = \"old\"\nwrite(res_dra_read_job_param(\"" + job +
                         ".none\", \"TITLE\", path, 256), "
                         "path == \"\")"),
            "0 TRUE");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
}

// Import refused by the job file's switch, for a file not registered and for
// one whose analysis code has no plug-in; detach by name and by job file.
TEST_F(DraBlt, ImportsAndDetachesTheFileAJobNames) {
  const std::string file = dbtest::scratchPath("jobres.op2");
  std::ofstream(file) << "results";
  const std::string off = dbtest::scratchPath("off.jbr"), on = dbtest::scratchPath("on.jbr");
  std::ofstream(off) << "IMPORT RESULTS = OFF\nRESULTS FILE = " << file << "\n";
  std::ofstream(on) << "IMPORT RESULTS = ON\nRESULTS FILE = " << file << "\n";
  // The script's output: the message, then the status.
  auto import = [](const std::string& job) { return runDraScript("write(res_dra_import_results(\"" + job + "\"))"); };
  EXPECT_EQ(import(off), "Error from Element library and results Import of results not enabled. 4012057");
  EXPECT_EQ(import(on), "Error from Element library and results Unable to access external results file. 4012020");
  int id = 0, set = 0;
  ASSERT_EQ(DbSetExternalResultsFile(file.c_str(), 3, 1, nullptr, "svc", nullptr, &id, &set), 0);
  EXPECT_EQ(import(on), "Error from Element library and results Unable to access external results file. 4012020");
  EXPECT_EQ(runDraScript("write(res_dra_detach_file_by_name(\"\"), res_dra_detach_file_by_jbr(\"\"))"),
            "4001049 4001049");
  EXPECT_EQ(runDraScript("write(res_dra_detach_file_by_name(\"" + file + "x\"))"),
            std::to_string(DB_STS_RESULTS_FILE_UNKNOWN));
  EXPECT_EQ(runDraScript("write(res_dra_detach_file_by_name(\"" + file + "\"), db_count_ext_res_files(n), n)"),
            "0 0 0");
  ASSERT_EQ(DbSetExternalResultsFile(file.c_str(), 3, 1, nullptr, "svc", nullptr, &id, &set), 0);
  EXPECT_EQ(runDraScript("write(res_dra_detach_file_by_jbr(\"" + on + "\"), db_count_ext_res_files(n), n)"), "0 0 0");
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

// The job-parameter stream: nothing before it starts; names and values in,
// a name again replaces its value; a value read back within the string's
// length; a stream that names no registered file reads nothing; gone after
// the release.
TEST_F(DraBlt, JobParameterStreamKeepsNamedValues) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"write(tkv_dra_add_param(\"A\", \"1\"), tkv_dra_get_param(\"A\", path), tkv_dra_finish_stream())", "1 1 1"},
      {"write(tkv_dra_init_stream(), tkv_dra_add_param(\"JOBNAME\", \"j1\"), tkv_dra_get_param(\"JOBNAME\", path), "
       "path)",
       "0 0 0 j1"},
      {"write(tkv_dra_add_param(\"JOBNAME\", \"job two\"), tkv_dra_get_param(\"JOBNAME\", path), path)", "0 0 job two"},
      // An empty name, or one holding "=", cannot be a job-file line.
      {"write(tkv_dra_add_param(\"\", \"x\"), tkv_dra_add_param(\"A=B\", \"x\"))", "2 2"},
      {"path = \"old\"\nwrite(tkv_dra_get_param(\"NONE\", path), path == \"\")", "3 TRUE"},
      // Four characters fit short[4]; seven do not.
      {"st = tkv_dra_add_param(\"LONG\", \"abcdefg\")\nwrite(tkv_dra_get_param(\"LONG\", short), short == \"\")",
       "4 TRUE"},
      {"st = tkv_dra_add_param(\"TINY\", \"abcd\")\nwrite(tkv_dra_get_param(\"TINY\", short), short)", "0 abcd"},
      {"write(tkv_dra_finish_stream())", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(runDraScript(c.text), c.expected) << c.text;
  EXPECT_EQ(DraParamsStreamCount(), 3);
  // No results file named, then one that is not registered.
  EXPECT_EQ(runDraScript("write(tkv_dra_read_res_stream_kvs())"),
            "Error from Element library and results Results file not found in job-parameter stream. 4012057");
  EXPECT_EQ(runDraScript("st = tkv_dra_add_param(\"RESULTS FILE\", \"" + dbtest::scratchPath("none.op2") +
                         "\")\nwrite(tkv_dra_read_res_stream_kvs())"),
            "Error from Element library and results Unable to access external results file. 4012020");
  EXPECT_EQ(runDraScript("write(tkv_dra_deinit_stream(), tkv_dra_get_param(\"JOBNAME\", path), path == \"\")"),
            "0 1 TRUE");
  EXPECT_EQ(DraParamsStreamCount(), -1);
  // A parameter block holds 44 parameters.
  ASSERT_EQ(DraParamsInitStream(), 0);
  for (int k = 0; k < 44; ++k) EXPECT_EQ(DraParamsAddParam(("P" + std::to_string(k)).c_str(), "v"), 0);
  EXPECT_EQ(DraParamsAddParam("P44", "v"), DRA_STREAM_FULL);
  EXPECT_EQ(DraParamsAddParam("P0", "w"), 0);
}

// The server variables: the debug level as an integer, the server memory
// through VANTRA_STVR_MEM, the machine's memory in megabytes as the system
// reports it; other names leave the text alone.
TEST_F(DraBlt, ServerVariablesSetAndRead) {
  const char* saved = std::getenv("VANTRA_STVR_MEM");
  const std::string keep = saved ? saved : "";
  EXPECT_EQ(runDraScript("brisel_server_var_set(\"SERVER_DEBUG\", \"7\")\nbrisel_server_var_get(\"SERVER_DEBUG\", "
                         "path)\nwrite(path)"),
            "7");
  EXPECT_EQ(runDraScript("brisel_server_var_set(\"SERVER_MEMORY\", \"400mb\")\nbrisel_server_var_get(\"SERVER_"
                         "MEMORY\", path)\nwrite(path)"),
            "400mb");
  EXPECT_STREQ(std::getenv("VANTRA_STVR_MEM"), "400mb");
  EXPECT_EQ(runDraScript("path = \"old\"\nbrisel_server_var_set(\"OTHER\", \"1\")\nbrisel_server_var_get(\"OTHER\", "
                         "path)\nwrite(path)"),
            "old");
  struct sysinfo info {};
  ASSERT_EQ(sysinfo(&info), 0);
  const long long physical = static_cast<long long>(info.totalram) * info.mem_unit / (1024 * 1024);
  const long long virt =
      (static_cast<long long>(info.totalram) + static_cast<long long>(info.totalswap)) * info.mem_unit / (1024 * 1024);
  EXPECT_EQ(runDraScript("brisel_server_var_get(\"MACHINE_PHYSICAL_MEMORY\", path)\nwrite(path)"),
            std::to_string(physical) + "MB");
  EXPECT_EQ(runDraScript("brisel_server_var_get(\"MACHINE_VIRTUAL_MEMORY\", path)\nwrite(path)"),
            std::to_string(virt) + "MB");
  BrsServerVarSet("SERVER_DEBUG", "0");
  if (saved)
    ::setenv("VANTRA_STVR_MEM", keep.c_str(), 1);
  else
    ::unsetenv("VANTRA_STVR_MEM");
}

// The readers of formats not read: a message naming the format and the
// status 4012057 where the built-in has a value; those without a value
// leave the result alone; the qualifier-text checks answer 1 before that.
TEST_F(DraBlt, ReadersOfOtherFormatsSayTheFormatIsNotRead) {
  EXPECT_EQ(runDraScript("write(analysis_abaqus_read_res_kvs())"),
            "Error from Element library and results The results format of analysis code 8 is not read by this program "
            "(analysis_abaqus_read_res_kvs). 4012057");
  for (const char* call :
       {"analysis_vosk_read_res_kvs(\"j\")", "analysis_ansys_read_res_kvs()", "analysis_tkvfenwyk_read_res_kvs()",
        "analysis_lsdyna3d_read_res_kvs()", "vosk_init_info_database()", "vosk_read_info_from_file(\"f\", 0)",
        "vosk_get_qual_size(1, n)", "brisel_set_opt_adapt_loops(1, 2)", "qry_init_info_database()",
        "qry_read_info_from_file(\"f\", 0)", "qry_get_qual_size(1, n)", "qry_get_qual_data(1, ids)",
        "qry_get_text_for_qual_size(3, 0, n)", "qry_get_text_for_qual_data(1, 1, path)",
        "qry_get_dq_for_iq_size(1, 1, 1, n)", "qry_get_dq_for_iq_data(1, 1, 1, ids)",
        "qry_get_num_aero_config(\"f\", n)", "qry_get_num_nlinear_aero(ids, ids, ids)"}) {
    const std::string line = runDraScript(std::string("write(") + call + ")");
    EXPECT_NE(line.find("is not read by this program"), std::string::npos) << call << ": " << line;
    EXPECT_EQ(line.substr(line.size() - 8), " 4012057") << call;
  }
  // Without a value: the result cell is not set, the variable keeps -5.
  for (const char* call : {"analysis_tkvquarry_read_res_kvs(\"j\")", "analysis_brisel_read_result(\"j\")",
                           "brisel_get_analysis_type(n)"}) {
    const std::string line = runDraScript(std::string(call) + "\nwrite(st)");
    EXPECT_NE(line.find("is not read by this program"), std::string::npos) << call;
    EXPECT_EQ(line.substr(line.size() - 3), " -5") << call;
  }
  // No qualifier record is read: none matches, the id is 1, without a
  // message.
  EXPECT_EQ(runDraScript("write(vosk_get_qual_id(1, \"x\") == 1)"), "TRUE");
  // Types outside 1 to 10, types 7 to 9 and values the type refuses.
  for (const char* args : {"0, 1", "11, 1", "7, 1", "9, 1", "1, 0", "3, -1"})
    EXPECT_EQ(runDraScript(std::string("write(qry_get_text_for_qual_size(") + args + ", n))"), "1") << args;
}

namespace {

// A plug-in of the structural-solver code that records what it was handed,
// and an importer that records the transport it got.
int gDballConnects = 0;
std::string gDballPath, gDballParams;
void dballConnect(const char* path, const DraJobParams* params, int* handle, int* status) {
  ++gDballConnects;
  gDballPath = path ? path : "";
  gDballParams.clear();
  for (int k = 0; k < 3; ++k) {
    char value[DRA_PARAM_VALUE_ROOM] = {};
    (void)DraParamsGetValue(params, k, value);
    gDballParams += std::string(k ? "|" : "") + value;
  }
  *handle = 23;
  *status = 0;
}
int dballRelease(int) { return 0; }
int gDballImportCode = 0, gDballImportFile = 0, gDballImportSet = 0;
int dballImporter(DataTransport* t, int fileId, int paramSetId) {
  gDballImportCode = t ? t->AnalysisCode() : -1;
  gDballImportFile = fileId;
  gDballImportSet = paramSetId;
  return 31;
}

class DraBltDball : public DraBlt {
 protected:
  void SetUp() override {
    DraBlt::SetUp();
    DraDisconnectAll();
    DraPlugin p;
    p.analysisCode = 5;
    p.connect = dballConnect;
    p.release = dballRelease;
    DraInstallPlugin(p);
    saved_ = DraSetResultsImporter(dballImporter);
    gDballConnects = gDballImportCode = gDballImportFile = gDballImportSet = 0;
  }
  void TearDown() override {
    DraDisconnectAll();
    // A plug-in without entries attaches nothing, as when none is installed.
    DraPlugin none;
    none.analysisCode = 5;
    DraInstallPlugin(none);
    (void)DraSetResultsImporter(saved_);
    DraBlt::TearDown();
  }
  DraResultsImporter saved_ = nullptr;
};

}  // namespace

// Arguments are refused before anything is read: one argument of any kind
// gives 7000018 and leaves the result alone; the stream is not touched.
TEST_F(DraBltDball, ReadOfASolverDatabaseRefusesArguments) {
  const std::string file = dbtest::scratchPath("refused.MASTER");
  std::ofstream(file) << "dbset";
  int id = 0, set = 0;
  ASSERT_EQ(DbSetExternalResultsFile(file.c_str(), 5, 1, nullptr, nullptr, nullptr, &id, &set), 0);
  ASSERT_EQ(DraParamsInitStream(), 0);
  ASSERT_EQ(DraParamsAddParam("RESULTS FILE", file.c_str()), 0);
  for (const char* args : {"1", "\"x\"", "2.5", "ids", "1, 2"}) {
    EXPECT_EQ(runDraScript(std::string("st = tkv_dra_read_dball_kvs(") + args + ")\nwrite(st)"), "-5") << args;
    EXPECT_EQ(SmMsgFirstCode(), 7000018) << args;
  }
  EXPECT_EQ(gDballConnects, 0);
  EXPECT_EQ(gDballImportFile, 0);
  EXPECT_EQ(DraConnectionCount(), 0);
  EXPECT_EQ(DraParamsStreamCount(), 1);
}

// Without a stream, without a results file, with a file not registered:
// nothing is attached. A registered file is attached through the plug-in of
// code 5 with the stream's parameters in name order and handed to the
// importer, whose status is the result.
TEST_F(DraBltDball, ReadOfASolverDatabaseAttachesTheStreamsFileAndImports) {
  EXPECT_EQ(runDraScript("write(tkv_dra_read_dball_kvs())"), "1");
  const std::string file = dbtest::scratchPath("model.MASTER");
  std::ofstream(file) << "dbset";
  EXPECT_EQ(runDraScript("write(tkv_dra_init_stream(), tkv_dra_add_param(\"JOBNAME\", \"wing\"), "
                         "tkv_dra_read_dball_kvs())"),
            "Error from Element library and results Results file not found in job-parameter stream. 0 0 4012057");
  EXPECT_EQ(runDraScript("write(tkv_dra_add_param(\"RESULTS FILE\", \"" + file + "\"), tkv_dra_read_dball_kvs())"),
            "Error from Element library and results Unable to access external results file. 0 4012020");
  EXPECT_EQ(gDballConnects, 0);
  // Registered under another analysis code: read through code 5 all the same.
  int id = 0, set = 0;
  ASSERT_EQ(DbSetExternalResultsFile(file.c_str(), 3, 1, nullptr, nullptr, nullptr, &id, &set), 0);
  EXPECT_EQ(runDraScript("write(tkv_dra_add_param(\"DEBUG\", \"2\"), tkv_dra_read_dball_kvs())"), "0 31");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  EXPECT_EQ(gDballConnects, 1);
  EXPECT_EQ(gDballPath, file);
  EXPECT_EQ(gDballParams, "2|wing|" + file);
  EXPECT_EQ(gDballImportCode, 5);
  EXPECT_EQ(gDballImportFile, id);
  EXPECT_EQ(gDballImportSet, set);
  EXPECT_EQ(DraConnectionCount(), 1);
  // Attached already: imported again without a second connection.
  EXPECT_EQ(runDraScript("write(tkv_dra_read_dball_kvs())"), "31");
  EXPECT_EQ(gDballConnects, 1);
}
