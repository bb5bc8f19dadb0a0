// Preference and analysis-code built-ins through scripts, and their
// by-reference entries.
#include "bindings/db/dbprfblt.h"

#include <gtest/gtest.h>

#include <string>

#include "db/dbinit/dbanalysis.h"
#include "db/pref/dbpref.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/util/catalogtest.h"
#include "tests/bindings/db/bindingtest.h"
#include "tests/sm/smtestrun.h"

namespace {

struct DbPrfBuiltin {
  const char* name;
  // The number of arguments of a correct call.
  int argc;
  int firstOutput;  // index of the first output argument, -1 for none
};
// The shared argument check in bindingtest reads these rows, so a count or output index that
// drifts from the built-in shows up there. Indexes start at 0: db_get_pref takes two inputs first
// and so has 2.
const DbPrfBuiltin kDbPrfBuiltins[] = {
    {"db_add_pref", 6, -1},
    {"db_set_pref", 6, -1},
    {"db_get_pref", 6, 2},
    {"db_get_default_anal_code", 1, 0},
    {"db_get_default_anal_code_id", 1, 0},
    {"db_set_default_anal_code", 1, -1},
    {"db_get_default_anal_type", 1, 0},
    {"db_get_default_anal_type_id", 2, 1},
    {"db_set_default_anal_type", 1, -1},
    {"db_get_model_file_suffix", 2, 1},
    {"db_set_model_file_suffix", 2, -1},
    {"db_get_results_file_suffix", 2, 1},
    {"db_set_results_file_suffix", 2, -1},
    {"db_get_anal_type_name", 2, 1},
    {"db_get_anal_type_id", 2, 1},
    {"db_get_anal_code_name", 2, 1},
    {"db_get_anal_code_id", 2, 1},
    {"db_get_all_anal_types", 1, -1},
    {"db_get_next_anal_type", 1, 0},
    {"db_get_all_anal_codes", 0, -1},
    {"db_get_next_anal_code", 1, 0},
    {"db_count_anal_codes", 1, 0},
    {"db_count_anal_types", 2, 1},
    {"db_set_at_for_ac", 2, -1},
    {"db_get_at_for_ac", 2, 1},
    {"db_get_all_degrees_of_freedom", 0, -1},
    {"db_get_next_degrees_of_freedom", 2, 0},
    {"db_get_dof_name", 2, 1},
    {"db_get_dof_id", 2, 1},
    {"db_set_pref_int", 2, -1},
    {"db_set_pref_logical", 2, -1},
    {"db_set_pref_real", 2, -1},
    {"db_set_pref_string", 2, -1},
    {"db_set_renderstyle", 4, -1},
    {"db_get_pref_int", 2, 1},
    {"db_get_pref_logical", 2, 1},
    {"db_get_pref_real", 2, 1},
    {"db_get_pref_string", 2, 1},
};

// These must cover the names declared in run below, since they are what the clean-up is given.
const char* const kDbPrfGlobals[] = {"st", "n", "m", "b", "x", "nm", "s16", "sfx"};

class DbPrfBlt : public femtest::FemSession {
 protected:
  void SetUp() override {
    femtest::FemSession::SetUp();
    // The analysis names and codes used by the tests, AnalysisCode20 and AnalysisCode32, come from
    // this catalogue; without it the lookups have nothing to find.
    catalogtest::insertOptionCatalogue();
    SmInit();
    // Registers once per process, with one name standing for the whole table.
    if (!SmBltFind("db_get_pref_string")) DbPrfBltRegister();
    clean();
  }
  void TearDown() override {
    clean();
    femtest::FemSession::TearDown();
  }
  static void clean() { bindingtest::cleanScript(kDbPrfGlobals); }
  // The three string lengths are chosen for the tests: nm holds a full name of 32 characters, s16
  // is too short for one, and sfx has room for a file suffix.
  static std::string run(const std::string& text) {
    return bindingtest::runScript(kDbPrfGlobals,
                                  "INTEGER st, n, m\nLOGICAL b\nREAL x\nSTRING nm[32], s16[16], sfx[8]\n", text);
  }
};

}  // namespace

TEST_F(DbPrfBlt, EveryBuiltinIsRegisteredAndChecksItsArguments) {
  bindingtest::checkArgumentCountsAndKinds(kDbPrfBuiltins, run);
}

TEST_F(DbPrfBlt, ShortNamesAreRefusedBeforeTheCall) {
  // Names need room for 32 characters, and s16 has 16. The message gives the length needed and the
  // argument's position. In the third case nm is long enough, so the complaint is about argument
  // 2.
  const struct {
    const char* text;
    const char* where;
  } cases[] = {
      {"st = db_get_anal_type_name(1, s16)", "32 , 2"},
      {"st = db_get_all_anal_types(s16)", "32 , 1"},
      {"st = db_set_at_for_ac(nm, s16)", "32 , 2"},
      {"st = db_get_next_degrees_of_freedom(n, s16)", "32 , 2"},
  };
  for (const auto& c : cases) {
    run(c.text);
    EXPECT_EQ(SmMsgFirstCode(), 7000116) << c.text;
    EXPECT_NE(std::string(SmMsgFirstText()).find(c.where), std::string::npos) << SmMsgFirstText();
  }
}

TEST_F(DbPrfBlt, PreferencesAndCodesThroughScripts) {
  // The second argument of db_add_pref picks the value that counts: 1 integer, 2 logical, 3 real,
  // 4 string. Preferences stay in the database between cases, so 9001 and 9004 are reused later.
  // When db_set_renderstyle fails on the missing 9999, 9001 keeps its 3 and does not become 4.
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"write(db_add_pref(9001, 1, 7, FALSE, 0.0, \"\"), db_get_pref_int(9001, n), n)", "0 0 7"},
      {"write(db_add_pref(9002, 2, 0, TRUE, 0.0, \"\"), db_get_pref_logical(9002, b), b)", "0 0 TRUE"},
      {"write(db_add_pref(9003, 3, 0, FALSE, 0.5, \"\"), db_set_pref_real(9003, 2), db_get_pref_real(9003, x), x)",
       "0 0 0 2."},
      {"write(db_add_pref(9004, 4, 0, FALSE, 0.0, \"wire\"), db_get_pref_string(9004, nm), nm)", "0 0 wire"},
      {"write(db_get_pref(9001, 0, n, b, x, nm), n, db_get_pref(9001, 77, m, b, x, nm), m)", "0 7 0 7"},
      {"write(db_set_renderstyle(9004, \"hidden\", 9001, 3), db_get_pref_int(9001, n), n)", "0 0 3"},
      {"write(db_set_renderstyle(9999, \"x\", 9001, 4), db_get_pref_int(9001, n), n)", "13000088 0 3"},
      {"write(db_get_pref_int(9999, n))", "13000088"},
      {"write(db_get_anal_code_id(\"AnalysisCode32\", n), n, db_get_anal_code_name(20, nm), nm)",
       "0 32 0 AnalysisCode20"},
      {"write(db_get_anal_type_id(\"nothing\", n))", "13000091"},
      {"write(db_count_anal_codes(n), n)", "0 2"},
      {"write(db_set_model_file_suffix(\"AnalysisCode32\", \"dat\"), db_get_model_file_suffix(\"AnalysisCode32\", "
       "sfx), sfx)",
       "0 0 dat"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.text), c.line) << c.text;
    // Statuses such as 13000088 are returned to the script and leave the message list empty.
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text;
  }
}

TEST_F(DbPrfBlt, EntriesUseFixedWidths) {
  // In the by-reference entries a true logical is -1, as the value read back below confirms.
  const int id = 9101, one = 1, minus = -1, zero = 0;
  const float real = 0.0f;
  const int logicalType = 2;
  ASSERT_EQ(DB_ADD_PREF(&id, &logicalType, &zero, &minus, &real, "", 0), 0);
  int i = 0, logical = 0;
  float r = 0.0f;
  char text[40];
  // The preference was added as a logical but is asked for with type 1, and the logical still
  // comes back. The type argument does not have to match, just as 0 and 77 work in the script
  // cases.
  EXPECT_EQ(DB_GET_PREF(&id, &one, &i, &logical, &r, text, 40), 0);
  EXPECT_EQ(logical, -1);
  // An empty string fills the whole buffer with blanks and no terminator is written, so the text
  // has to be compared by length.
  EXPECT_EQ(std::string(text, 40), std::string(40, ' '));
  int code = 0;
  // The name has 14 characters and 18 blanks bring it to 32, the width the entry reads. The word
  // after that must not disturb the lookup, although the length passed covers it.
  const std::string longName = "AnalysisCode32" + std::string(18, ' ') + "ignored";
  EXPECT_EQ(DB_GET_ANAL_CODE_ID(longName.c_str(), static_cast<int>(longName.size()), &code), 0);
  EXPECT_EQ(code, 32);
  EXPECT_EQ(DB_SET_MODEL_FILE_SUFFIX("AnalysisCode32", 14, "results", 7), 0);
  char suffix[8];
  EXPECT_EQ(DB_GET_MODEL_FILE_SUFFIX("AnalysisCode32", 14, suffix, 8), 0);
  // Seven characters went in and six come back, padded with blanks to the 8 of the buffer. The
  // buffer had room for all seven, so the cut comes from the width of the suffix and not from the
  // reader.
  EXPECT_EQ(std::string(suffix, 8), "result  ");
  char name[10];
  const int twenty = 20;
  EXPECT_EQ(DB_GET_ANAL_CODE_NAME(&twenty, name, 10), 0);
  // A buffer shorter than the name takes the first ten characters of AnalysisCode20, with no
  // terminator and no error status.
  EXPECT_EQ(std::string(name, 10), "AnalysisCo");
}
