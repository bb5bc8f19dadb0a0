// Analysis codes, analysis types and degrees of freedom.
#include "db/dbinit/dbanalysis.h"

#include <cstring>
#include <string>
#include <vector>

#include "db/dbinit/dbcatalog.h"
#include "tests/db/pref/dbmodeltest.h"

using dbmodeltest::ModelDbTest;
using dbmodeltest::NoCurrentDb;
using dbtest::MessageCapture;

namespace {

// Checks lookups, defaults, file suffixes, walks and counts over analysis codes, analysis types
// and degrees of freedom against a small set of rows that SetUp inserts and commits for each test.
// A walk is one Start call followed by Next calls, with its position held between calls behind the
// API. Failure cases look at the returned status, at whether the outputs kept their earlier
// values, and at the captured messages and the pending-abort flag, because an unknown name, an
// alert and an abort leave different traces.
class DbAnalysisTest : public ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    addType(1, "Structural");
    addType(2, "Thermal");
    addType(3, "Modal");
    // The arguments are id, name, order, default type and supported types. Neither the ids nor the
    // insertion sequence follow the order values, so a walk by order can be told from one by id or
    // by insertion.
    addCode(2, "TKV.Korvin FEA", 2, 1, {1, 3});
    addCode(3, "TKV.Korvin Advanced FEA", 3, 1, {1});
    addCode(1, "TKV.Stavrik", 5, 2, {2});
    // This code has neither a default type nor supported types, and the tests use it for the empty
    // cases.
    addCode(9, "Bare", 1, 0, {});
    // Inserted as 3, 1, 2, so the 1, 2, 3 expected from the walk cannot be plain insertion order.
    ASSERT_EQ(DbFCreateDof(3, "UZ"), 0);
    ASSERT_EQ(DbFCreateDof(1, "UX"), 0);
    ASSERT_EQ(DbFCreateDof(2, "UY"), 0);
    ASSERT_EQ(DbCommit(), 0);
  }
  static void addType(int id, const char* name) {
    KdbRef<AnalysisType> t;
    ASSERT_TRUE(AnalysisType::insert(t, id).isOk());
    ASSERT_TRUE(t->set_name(name).isOk());
    ASSERT_TRUE(t.update().isOk());
  }
  // A defaultType of 0 leaves the default unset. Other type ids are looked up as existing rows, so
  // the addType calls have to come first.
  static void addCode(int id, const char* name, int order, int defaultType, std::vector<int> supported) {
    KdbRef<AnalysisCode> c;
    ASSERT_TRUE(AnalysisCode::insert(c, id).isOk());
    ASSERT_TRUE(c->set_name(name).isOk());
    ASSERT_TRUE(c->set_order(order).isOk());
    if (defaultType) {
      KdbRef<AnalysisType> t;
      ASSERT_TRUE(AnalysisType::lookup(t, defaultType).isOk());
      ASSERT_TRUE(c->set_defaultAnalType(t).isOk());
    }
    for (int s : supported) {
      KdbRef<AnalysisType> t;
      ASSERT_TRUE(AnalysisType::lookup(t, s).isOk());
      ASSERT_TRUE(c->supportedAnalTypes().insert(t).isOk());
    }
    ASSERT_TRUE(c.update().isOk());
  }
  // Drains a walk that the caller has already started, from wherever it stands, so after one
  // earlier Next it returns only the remaining names. The end is reported once; that closes the
  // walk, and a further Next says it was not started.
  static std::vector<std::string> typeWalk() {
    std::vector<std::string> names;
    char name[64];
    int status;
    while ((status = DbFGetAnalysisTypesNext(name)) == 0) names.emplace_back(name);
    EXPECT_EQ(status, DB_STS_END_OF_WALK);
    EXPECT_EQ(DbFGetAnalysisTypesNext(name), DB_STS_WALK_NOT_STARTED);
    return names;
  }
};

using Names = std::vector<std::string>;

TEST_F(DbAnalysisTest, LookupsByNameAndId) {
  int id = -1;
  char name[64] = "";
  EXPECT_EQ(DbFGetAnalysisTypeId("Modal", &id), 0);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(DbFGetAnalysisTypeName(2, name), 0);
  EXPECT_STREQ(name, "Thermal");
  EXPECT_EQ(DbFGetAnalysisCodeId("TKV.Stavrik", &id), 0);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(DbFGetAnalysisCodeName(2, name), 0);
  EXPECT_STREQ(name, "TKV.Korvin FEA");
  // A null output is accepted, which lets a caller ask only whether the name exists.
  EXPECT_EQ(DbFGetAnalysisCodeId("Bare", nullptr), 0);

  MessageCapture capture;
  id = -1;
  std::strcpy(name, "keep");
  // Names are compared with case: "Modal" was found above, "modal" is not.
  EXPECT_EQ(DbFGetAnalysisTypeId("modal", &id), DB_STS_ANAL_TYPE_NOT_FOUND);
  EXPECT_EQ(DbFGetAnalysisTypeName(99, name), DB_STS_ANAL_TYPE_NOT_FOUND);
  EXPECT_EQ(DbFGetAnalysisCodeId("NASTY", &id), DB_STS_ANAL_CODE_NOT_FOUND);
  EXPECT_EQ(DbFGetAnalysisCodeName(99, name), DB_STS_ANAL_CODE_NOT_FOUND);
  EXPECT_EQ(DbFGetAnalysisCodeId(nullptr, &id), DB_STS_ANAL_CODE_NOT_FOUND);
  EXPECT_EQ(id, -1);
  EXPECT_STREQ(name, "keep");
  // An unknown name or id is an ordinary status here: no message is raised and no abort becomes
  // pending.
  EXPECT_TRUE(MessageCapture::lines().empty());
  EXPECT_EQ(DbIsAbortPending(), 0);
}

TEST_F(DbAnalysisTest, NormaliserSpellings) {
  struct Case {
    const char* in;
    const char* out;
    int result;
  };
  // The normaliser rewrites its buffer in place and returns a separate verdict. The Advanced FEA
  // spellings are rewritten and still give -1, as does the full name itself. Aliases match in all
  // upper or all lower case, so "Kv8/Fea" stays as it is with result 0. A name of 32 characters
  // passes and one of 33 gives -1, its text unchanged.
  const Case cases[] = {
      {"KV8/FEA", "TKV.Korvin FEA", 0},
      {"TKV/KORVIN_FEA", "TKV.Korvin FEA", 0},
      {"kv8/fea", "TKV.Korvin FEA", 0},
      {"tkv/korvin_fea", "TKV.Korvin FEA", 0},
      {"KV8/ADVANCEDFEA", "TKV.Korvin Advanced FEA", -1},
      {"TKV/ADVANCED_FEA", "TKV.Korvin Advanced FEA", -1},
      {"kv8/advancedfea", "TKV.Korvin Advanced FEA", -1},
      {"tkv/advanced_fea", "TKV.Korvin Advanced FEA", -1},
      {"TKV.Korvin Advanced FEA", "TKV.Korvin Advanced FEA", -1},
      {"KV8/THERMAL", "TKV.Korvin Thermal", 0},
      {"TKV/THERMAL", "TKV.Korvin Thermal", 0},
      {"kv8/thermal", "TKV.Korvin Thermal", 0},
      {"tkv/thermal", "TKV.Korvin Thermal", 0},
      {"TKV/STAVRIK", "TKV.Stavrik", 0},
      {"tkv/stavrik", "TKV.Stavrik", 0},
      {"VOSK K6", "TKV.Vosk", 0},
      {"Kv8/Fea", "Kv8/Fea", 0},
      {"vosk k6", "vosk k6", 0},
      {"", "", 0},
      {"12345678901234567890123456789012", "12345678901234567890123456789012", 0},
      {"123456789012345678901234567890123", "123456789012345678901234567890123", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    // The result can be longer than the input, as when "TKV/ADVANCED_FEA" grows from 16 to 23
    // characters, so the buffer needs room beyond the given name.
    char buffer[64];
    std::strcpy(buffer, c.in);
    EXPECT_EQ(AnalysisCodeNameNormalise(buffer), c.result);
    EXPECT_STREQ(buffer, c.out);
  }
  EXPECT_EQ(AnalysisCodeNameNormalise(nullptr), -1);
}

TEST_F(DbAnalysisTest, SetAnalysisCodeNormalisesAndSetsTheDefault) {
  char name[64] = "";
  // No default has been set yet, which is a status of its own and leaves the id output alone.
  EXPECT_EQ(DbFGetDefaultAnalysisCode(name), DB_STS_NO_DEFAULT);
  int id = -1;
  EXPECT_EQ(DbFGetDefaultAnalysisCodeId(&id), DB_STS_NO_DEFAULT);
  EXPECT_EQ(id, -1);

  // This has to be a writable array, because the call replaces the alias with the stored name
  // before the code is looked up.
  char given[32] = "KV8/FEA";
  EXPECT_EQ(DbFSetAnalysisCode(given), 0);
  EXPECT_STREQ(given, "TKV.Korvin FEA");
  EXPECT_EQ(DbFGetDefaultAnalysisCode(name), 0);
  EXPECT_STREQ(name, "TKV.Korvin FEA");
  EXPECT_EQ(DbFGetDefaultAnalysisCodeId(&id), 0);
  EXPECT_EQ(id, 2);
}

TEST_F(DbAnalysisTest, SetAnalysisCodeRefusals) {
  char first[32] = "TKV.Stavrik";
  ASSERT_EQ(DbFSetAnalysisCode(first), 0);

  char advanced[32] = "TKV/ADVANCED_FEA";
  // A row with exactly the rewritten name exists, so the refusal comes from the normaliser's -1
  // and not from a failed lookup. The caller's buffer has changed even though the call was
  // refused.
  EXPECT_EQ(DbFSetAnalysisCode(advanced), DB_STS_ANAL_CODE_NOT_FOUND);
  EXPECT_STREQ(advanced, "TKV.Korvin Advanced FEA");
  char longName[40] = "123456789012345678901234567890123";
  EXPECT_EQ(DbFSetAnalysisCode(longName), DB_STS_ANAL_CODE_NOT_FOUND);
  // Mixed case is no alias, so the text stays as given and no row has that name.
  char wrongCase[32] = "kv8/FEA";
  EXPECT_EQ(DbFSetAnalysisCode(wrongCase), DB_STS_ANAL_CODE_NOT_FOUND);
  EXPECT_STREQ(wrongCase, "kv8/FEA");
  EXPECT_EQ(DbFSetAnalysisCode(nullptr), DB_STS_ANAL_CODE_NOT_FOUND);

  int id = 0;
  // The refused calls left the default at the code set first, TKV.Stavrik with id 1.
  EXPECT_EQ(DbFGetDefaultAnalysisCodeId(&id), 0);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(DbIsAbortPending(), 0);
}

TEST_F(DbAnalysisTest, DefaultAnalysisType) {
  char name[64] = "";
  EXPECT_EQ(DbFGetDefaultAnalysisType(name), DB_STS_NO_DEFAULT);
  EXPECT_EQ(DbFSetAnalysisType("Nope"), DB_STS_ANAL_TYPE_NOT_FOUND);
  EXPECT_EQ(DbFSetAnalysisType("Thermal"), 0);
  EXPECT_EQ(DbFGetDefaultAnalysisType(name), 0);
  EXPECT_STREQ(name, "Thermal");

  int id = -1;
  // Code id 0 asks for the overall default, just set to Thermal (2). Code id 2 on the next call
  // asks for that code's own default, Structural (1).
  EXPECT_EQ(DbFGetDefaultAnalysisTypeId(0, &id), 0);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(DbFGetDefaultAnalysisTypeId(2, &id), 0);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(DbFGetDefaultAnalysisTypeId(9, &id), DB_STS_NO_DEFAULT);

  // An unknown code only raises an alert and delivers nothing.
  MessageCapture capture;
  id = -1;
  // The status is 0 although no id was stored, so a caller can notice the unknown code only from
  // the untouched output or the alert.
  EXPECT_EQ(DbFGetDefaultAnalysisTypeId(77, &id), 0);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(capture.count("DbAlert during select - analysis_type."), 1);
  EXPECT_EQ(DbIsAbortPending(), 0);
}

TEST_F(DbAnalysisTest, FileSuffixes) {
  char suffix[32] = "";
  EXPECT_EQ(DbFSetModelFileSuffix("TKV.Stavrik", "stv"), 0);
  EXPECT_EQ(DbFSetResultsFileSuffix("TKV.Stavrik", "str"), 0);
  EXPECT_EQ(DbFGetModelFileSuffix("TKV.Stavrik", suffix), 0);
  EXPECT_STREQ(suffix, "stv");
  EXPECT_EQ(DbFGetResultsFileSuffix("TKV.Stavrik", suffix), 0);
  EXPECT_STREQ(suffix, "str");
  // A suffix that was never set reads as an empty string with status 0; only an unknown code is an
  // error.
  EXPECT_EQ(DbFGetModelFileSuffix("Bare", suffix), 0);
  EXPECT_STREQ(suffix, "");

  std::strcpy(suffix, "keep");
  EXPECT_EQ(DbFSetModelFileSuffix("Nope", "x"), DB_STS_ANAL_CODE_NOT_FOUND);
  EXPECT_EQ(DbFGetModelFileSuffix("Nope", suffix), DB_STS_ANAL_CODE_NOT_FOUND);
  EXPECT_EQ(DbFGetResultsFileSuffix("Nope", suffix), DB_STS_ANAL_CODE_NOT_FOUND);
  EXPECT_STREQ(suffix, "keep");
}

TEST_F(DbAnalysisTest, TypeForCode) {
  char name[64] = "";
  EXPECT_EQ(DbFGetAnalysisTypeForCode("TKV.Stavrik", name), 0);
  EXPECT_STREQ(name, "Thermal");
  // Modal is not among the supported types given to this code in SetUp, and it is still accepted
  // as its default.
  EXPECT_EQ(DbFSetAnalysisTypeForCode("TKV.Stavrik", "Modal"), 0);
  EXPECT_EQ(DbFGetAnalysisTypeForCode("TKV.Stavrik", name), 0);
  EXPECT_STREQ(name, "Modal");

  EXPECT_EQ(DbFSetAnalysisTypeForCode("Nope", "Modal"), DB_STS_ANAL_CODE_NOT_FOUND);
  EXPECT_EQ(DbFSetAnalysisTypeForCode("TKV.Stavrik", "Nope"), DB_STS_ANAL_TYPE_NOT_FOUND);
  EXPECT_EQ(DbFGetAnalysisTypeForCode("Nope", name), DB_STS_ANAL_CODE_NOT_FOUND);
  // The code exists but has no default type, so the status speaks of the type and not of the code.
  EXPECT_EQ(DbFGetAnalysisTypeForCode("Bare", name), DB_STS_ANAL_TYPE_NOT_FOUND);
  EXPECT_EQ(DbFGetAnalysisTypeForCode("TKV.Stavrik", name), 0);
  EXPECT_STREQ(name, "Modal");
}

TEST_F(DbAnalysisTest, TypeWalks) {
  ASSERT_EQ(DbFGetAnalysisTypesStart(""), 0);
  EXPECT_EQ(typeWalk(), (Names{"Structural", "Thermal", "Modal"}));
  // Null and an empty name both mean every type; a code name narrows the walk to its supported
  // types, here 1 and 3.
  ASSERT_EQ(DbFGetAnalysisTypesStart(nullptr), 0);
  EXPECT_EQ(typeWalk(), (Names{"Structural", "Thermal", "Modal"}));
  ASSERT_EQ(DbFGetAnalysisTypesStart("TKV.Korvin FEA"), 0);
  EXPECT_EQ(typeWalk(), (Names{"Structural", "Modal"}));

  // A code without supported types starts a walk holding no rows.
  ASSERT_EQ(DbFGetAnalysisTypesStart("Bare"), 0);
  char name[64];
  // With no rows, the first Next already answers that no walk was started; the end-of-walk status
  // does not appear.
  EXPECT_EQ(DbFGetAnalysisTypesNext(name), DB_STS_WALK_NOT_STARTED);
}

TEST_F(DbAnalysisTest, UnknownCodeLeavesTheTypeWalkAsItWas) {
  ASSERT_EQ(DbFGetAnalysisTypesStart(""), 0);
  char name[64];
  ASSERT_EQ(DbFGetAnalysisTypesNext(name), 0);
  EXPECT_STREQ(name, "Structural");
  MessageCapture capture;
  // The unknown code gives status 0 and an alert, and the open walk keeps its position. Structural
  // was already taken, so Thermal and Modal remain.
  EXPECT_EQ(DbFGetAnalysisTypesStart("Nope"), 0);
  EXPECT_EQ(capture.count("DbAlert during select - analysis type table."), 1);
  EXPECT_EQ(typeWalk(), (Names{"Thermal", "Modal"}));
}

TEST_F(DbAnalysisTest, CodeWalkFollowsTheConfiguredOrder) {
  ASSERT_EQ(DbFGetAnalysisCodesStart(), 0);
  Names names;
  char name[64];
  int status;
  while ((status = DbFGetAnalysisCodesNext(name)) == 0) names.emplace_back(name);
  EXPECT_EQ(status, DB_STS_END_OF_WALK);
  EXPECT_EQ(DbFGetAnalysisCodesNext(name), DB_STS_WALK_NOT_STARTED);
  // Order values 1, 2, 3 and 5 belong to ids 9, 2, 3 and 1. Sorting by id would put TKV.Stavrik
  // first instead of last.
  EXPECT_EQ(names, (Names{"Bare", "TKV.Korvin FEA", "TKV.Korvin Advanced FEA", "TKV.Stavrik"}));
}

TEST_F(DbAnalysisTest, DofWalkAndLookups) {
  ASSERT_EQ(DbFGetAllDofsStart(), 0);
  std::vector<int> codes;
  Names names;
  int code = 0;
  char name[64];
  int status;
  while ((status = DbFGetAllDofsNext(&code, name)) == 0) {
    codes.push_back(code);
    names.emplace_back(name);
  }
  EXPECT_EQ(status, DB_STS_END_OF_WALK);
  EXPECT_EQ(DbFGetAllDofsNext(nullptr, nullptr), DB_STS_WALK_NOT_STARTED);
  EXPECT_EQ(codes, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(names, (Names{"UX", "UY", "UZ"}));

  ASSERT_EQ(DbFGetAllDofsStart(), 0);
  // Both outputs may be null; the step still succeeds when a row is there.
  EXPECT_EQ(DbFGetAllDofsNext(nullptr, nullptr), 0);

  EXPECT_EQ(DbFGetDofId("UY", &code), 0);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(DbFGetDofName(3, name), 0);
  EXPECT_STREQ(name, "UZ");
  code = -1;
  std::strcpy(name, "keep");
  EXPECT_EQ(DbFGetDofId("RX", &code), DB_STS_DOF_ID_NOT_FOUND);
  EXPECT_EQ(DbFGetDofName(4, name), DB_STS_DOF_NAME_NOT_FOUND);
  EXPECT_EQ(code, -1);
  EXPECT_STREQ(name, "keep");
}

TEST_F(DbAnalysisTest, Counts) {
  int count = -1;
  EXPECT_EQ(DbFCountAnalysisCodes(&count), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(DbFCountAnalysisTypes("", &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(DbFCountAnalysisTypes("TKV.Korvin FEA", &count), 0);
  EXPECT_EQ(count, 2);
  MessageCapture capture;
  count = -1;
  EXPECT_EQ(DbFCountAnalysisTypes("Nope", &count), 0);
  // Here the unknown code overwrites the output with 0, unlike the default-type lookup, which
  // leaves its id as it was.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(capture.count("DbAlert during count - analysis type."), 1);
}

TEST_F(DbAnalysisTest, MissingControlRecordIsAnAbort) {
  {
    KdbRef<ControlInfo> control;
    // The defaults are read from this single control record. A record without a default gives
    // DB_STS_NO_DEFAULT, whereas a missing record is treated as an abort.
    ASSERT_TRUE(Db::m_current->lookupByAutoId(control, 1, &ControlInfo::entity).isOk());
    ASSERT_TRUE(control.remove().isOk());
  }
  MessageCapture capture;
  char name[64] = "keep";
  EXPECT_EQ(DbFGetDefaultAnalysisCode(name), DB_STS_ABORT);
  EXPECT_STREQ(name, "keep");
  EXPECT_EQ(capture.count("DbAbort during record select - control_info table."), 1);
  EXPECT_EQ(DbIsAbortPending(), 1);
}

TEST_F(DbAnalysisTest, RefusedDatabaseAborts) {
  // Pairs a message text with a call that must raise it. The lambdas capture nothing, so they
  // convert to plain function pointers, and each supplies its own output buffers.
  struct Case {
    const char* text;
    int (*call)();
  };
  const Case cases[] = {
      {"DbAbort during select on name - analysis type table",
       [] {
         int i;
         return DbFGetAnalysisTypeId("Modal", &i);
       }},
      {"DbAbort during select on id - analysis code table",
       [] {
         char n[64];
         return DbFGetAnalysisCodeName(1, n);
       }},
      {"DbAbort during record select - control_info table",
       [] {
         char n[64];
         return DbFGetDefaultAnalysisType(n);
       }},
      {"DbAbort during select - analysis code",
       [] {
         char n[32] = "TKV.Stavrik";
         return DbFSetAnalysisCode(n);
       }},
      {"DbAbort during record select - analysis code",
       [] {
         char n[64];
         return DbFGetModelFileSuffix("Bare", n);
       }},
      {"DbAbort during open - analysis code table", [] { return DbFGetAnalysisCodesStart(); }},
      {"DbAbort during fetch - analysis type table", [] { return DbFGetAnalysisTypesStart(""); }},
      {"DbAbort during DbAbort during select from degrees_of_freedom",
       [] {
         char n[8];
         return DbFGetDofName(1, n);
       }},
      {"DbAbort during insert - degrees_of_freedom", [] { return DbFCreateDof(7, "RX"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The pending flag outlasts the call that set it, so it is cleared for each case; otherwise
    // the check below could pass on the abort of the case before.
    dbClearAbortPending();
    MessageCapture capture;
    {
      // Lives just for the one call, so the checks after the block run once it has been destroyed.
      NoCurrentDb hidden;
      EXPECT_EQ(c.call(), DB_STS_ABORT);
    }
    EXPECT_EQ(DbIsAbortPending(), 1);
    ASSERT_EQ(MessageCapture::lines().size(), 1u);
    // The separators on both sides pin the whole text, so a longer message that merely contains it
    // does not count.
    EXPECT_EQ(capture.count(std::string("; ") + c.text + ". Occurred in file "), 1);
  }
}

TEST_F(DbAnalysisTest, WalkOverAClosedDatabaseAborts) {
  ASSERT_EQ(DbFGetAnalysisCodesStart(), 0);
  char name[64];
  // One successful step shows that the walk was live before the close. The next step must then
  // abort and not pass for a normal end of the rows.
  ASSERT_EQ(DbFGetAnalysisCodesNext(name), 0);
  ASSERT_EQ(DbCloseDatabase(), 0);
  MessageCapture capture;
  EXPECT_EQ(DbFGetAnalysisCodesNext(name), DB_STS_ABORT);
  EXPECT_EQ(capture.count("DbAbort during fetch - analysis code table."), 1);
}

}  // namespace
