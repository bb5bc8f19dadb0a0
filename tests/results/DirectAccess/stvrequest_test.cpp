// Datablock requests of the structural-solver client against the stand-in
// server: locating, typing, opening, closing, key reads, selections,
// dictionary queries, the common failure path and the server-gone rule;
// and the element-type tables, searches and name rules worked by hand.
#include "results/DirectAccess/stvrequest.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvserver.h"
#include "tests/results/DirectAccess/stvsolverfixture.h"
#include "tests/results/DirectAccess/stvstandin.h"

namespace {

constexpr int kServerId = 5;

// Packs four characters into one key word by copying their bytes, so the text must have at least
// four; shorter names are padded with blanks, as in "4   ".
int textWord(const char* four) {
  int w;
  std::memcpy(&w, four, sizeof w);
  return w;
}

// A key row with three key values.
DraStvKeyRow keyRow(int acode, int tcode, int id3, int id4, int id5, int id11 = 0, int id9 = 0) {
  // ID11 comes before ID9 in the optional arguments. ID5 is an integer word, so a caller with a
  // real value passes its bits through StandInRealBits.
  return stvfix::KeyRow(acode, tcode, id3, id4, id5, 3, 0, id11, id9);
}

// Serves three datablocks of known type and end flag and enters client records for testing. Many
// tests drive the client through those records and then read server.calls to see which requests
// were sent. The client is reset on both sides of a test because its lists, databases and servers
// are not held by the fixture.
class StvRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    StandInResetClient();
    // OUGV1 has type 12 and key 7, GEOM1S type 5 and key 3, CASECC type 6 and key 4. The last
    // number before the lists is the end flag, 2 for indexed and 1 for not.
    server.datablocks = {{"OUGV1", 12, 7, 1, 1, 1, 2, {41, 42}, {{"STEPCUR", "3"}}},
                         {"GEOM1S", 5, 3, 1, 1, 1, 1, {}, {}},
                         {"CASECC", 6, 4, 1, 1, 1, 2, {}, {}}};
    database = stvfix::ServeDatabase(kServerId, "/models/plate.MASTER");
  }
  void TearDown() override { StandInResetClient(); }

  // The default key 7 is the one OUGV1 is served under. Type and handle are left as constructed,
  // so the first request has to locate the datablock. The client list gets the raw pointer, and
  // the fixture does not delete it.
  DraStvDatablock* enter(const char* name, int list = DRA_STV_OFP_LIST, int key = 7) {
    auto* r = new DraStvDatablock();
    std::strcpy(r->name, name);
    r->key = key;
    r->project = 1;
    r->version = 1;
    r->serverId = kServerId;
    r->databaseId = database;
    DraStvEnterDatablock(list, r);
    return r;
  }

  StvStandIn server;
  int database = 0;
};

// Opening runs a type query, a search and the open itself. The open flag makes a second open or
// close send nothing, which is why two opens and two closes leave four calls. Closing clears the
// flag but keeps the handle for the next open.
TEST_F(StvRequest, OpenLocatesOnceAndCloseKeepsTheHandle) {
  DraStvDatablock* r = enter("OUGV1");
  int status = 0;
  EXPECT_EQ(DraStvUtilsOpenRDatablock(r, &status), 0);
  EXPECT_EQ(r->type, 12);
  EXPECT_EQ(r->handle, 1);
  EXPECT_EQ(r->open, 1);
  EXPECT_TRUE(server.datablocks[0].open);
  EXPECT_EQ(DraStvUtilsOpenRDatablock(r, &status), 0);
  EXPECT_EQ(DraStvUtilsCloseRDatablock(r, &status), 0);
  EXPECT_EQ(r->open, 0);
  EXPECT_EQ(r->handle, 1);
  EXPECT_EQ(DraStvUtilsCloseRDatablock(r, &status), 0);
  const std::vector<std::string> expected = {"type OUGV1", "find DATABLK=OUGV1 WHERE(KEY=7, VERSION=1, PROJNO=1)",
                                             "open 1 RY", "close 1 N"};
  EXPECT_EQ(server.calls, expected);
  EXPECT_FALSE(server.datablocks[0].open);
  // Opened again: no new location.
  EXPECT_EQ(DraStvUtilsGOpenRDatablock(r, &status), 0);
  EXPECT_EQ(server.calls.back(), "openG 1 RY");
  EXPECT_EQ(DraStvCloseAllDatablocks(), 0);
  EXPECT_EQ(r->open, 0);
}

TEST_F(StvRequest, ADatablockTheServerDoesNotFindKeepsMinus999) {
  // No datablock is served under key 8, so the search misses. That is not an error, and the -999
  // then counts as located, so the second call sends nothing.
  DraStvDatablock* r = enter("OUGV1", DRA_STV_OFP_LIST, 8);
  int status = 0;
  EXPECT_EQ(UtlsAllocateOFPDatablock(r, &status), 0);
  EXPECT_EQ(r->handle, DRA_STV_NOT_FOUND_HANDLE);
  server.calls.clear();
  EXPECT_EQ(UtlsAllocateOFPDatablock(r, &status), 0);
  EXPECT_TRUE(server.calls.empty());
  testing::internal::CaptureStdout();
  EXPECT_EQ(DraStvUtilsOpenRDatablock(r, &status), DRA_STV_OPEN_FAILED);
  const std::string out = testing::internal::GetCapturedStdout();
  // The open is the first call, with no search before it: the -999 goes to the server as it
  // stands, and the refusal gives the failure code.
  EXPECT_EQ(server.calls.front(), "open -999 RY");
  EXPECT_NE(out.find(" >>> API Name: DraStvUtilsOpenRDatablock\n"), std::string::npos);
  EXPECT_EQ(r->open, 0);
  // A qualified search answers the handle only when found.
  EXPECT_EQ(UtlsFindQualDatablock(r, &status, "WILDCARD=TRUE"), 0);
  EXPECT_EQ(server.calls.back(), "find DATABLK=OUGV1 WHERE(WILDCARD=TRUE)");
}

TEST_F(StvRequest, FailedRequestsGiveTheirOwnCodesAfterTheServerMessages) {
  struct Case {
    const char* operation;
    int expected;
  } cases[] = {{"type", DRA_STV_TYPE_FAILED},
               {"find", DRA_STV_LOCATE_FAILED},
               {"open", DRA_STV_OPEN_FAILED},
               {"close", DRA_STV_CLOSE_FAILED},
               {"keys", DRA_STV_KEYS_FAILED}};
  // Type, find and open all fail inside one open call, which makes those requests in that order.
  // Each round enters a new record, so no location made earlier can hide a request.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    DraStvDatablock* r = enter("OUGV1");
    int status = 0;
    // These two are opened before the failure is set; a close of an unopened record would send no
    // request at all.
    if (std::strcmp(c.operation, "close") == 0 || std::strcmp(c.operation, "keys") == 0) {
      ASSERT_EQ(DraStvUtilsOpenRDatablock(r, &status), 0);
    }
    server.failures[c.operation] = 11;
    server.messages = {"UFM 1234 no such datablock"};
    testing::internal::CaptureStdout();
    if (std::strcmp(c.operation, "close") == 0)
      DraStvUtilsCloseRDatablock(r, &status);
    else if (std::strcmp(c.operation, "keys") == 0)
      EXPECT_EQ(DraStvIsDbIndexed(&status, r), 0);
    else
      DraStvUtilsOpenRDatablock(r, &status);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, c.expected);
    EXPECT_NE(out.find(" >>> Receiving Mesages from STAVRIK Server ...\n\n    UFM 1234 no such datablock\n"),
              std::string::npos);
    server.failures.clear();
    EXPECT_EQ(DraStvDatabaseCount(), 1);
  }
  // The type query of a datablock whose server is not in the table.
  DraStvDatablock* orphan = enter("OUGV1");
  orphan->serverId = 99;
  int status = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(DraStvUtilsDblkGetType(&status, orphan), -1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, DRA_STV_TYPE_FAILED);
}

// The open is refused with the gone status after the type query and the search have succeeded.
// Both databases go, including the second, for which no request was made, along with the server
// record and the datablock list.
TEST_F(StvRequest, AServerThatHasGoneReleasesEveryDatabase) {
  int second = 0;
  DraStvAddDatabase("/models/wing.MASTER", &second);
  DraStvDatablock* r = enter("OUGV1");
  int status = 0;
  server.failures["open"] = DRA_STV_SERVER_STATUS_GONE;
  testing::internal::CaptureStdout();
  EXPECT_EQ(DraStvUtilsOpenRDatablock(r, &status), DRA_STV_SERVER_GONE);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(DraStvDatabaseCount(), 0);
  EXPECT_EQ(DraStvFindServer(kServerId), nullptr);
  EXPECT_EQ(DraStvServerCount(), 0);
  EXPECT_TRUE(DraStvDatablockList(DRA_STV_OFP_LIST).empty());
  // The server was gone: no stop request went to it.
  for (const std::string& c : server.calls) EXPECT_NE(c, "stop");
}

TEST_F(StvRequest, IndexedTestByTypeAndEndFlag) {
  int status = 0;
  DraStvDatablock* ofp = enter("OUGV1");
  EXPECT_EQ(DraStvIsDbIndexed(&status, ofp), 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(server.calls.back(), "keys 1");
  server.calls.clear();
  EXPECT_EQ(DraStvIsDbIndexed(&status, ofp), 1);
  EXPECT_TRUE(server.calls.empty());

  DraStvDatablock* geom = enter("GEOM1S", DRA_STV_IFP_LIST, 3);
  EXPECT_EQ(DraStvIsDbIndexed(&status, geom), 0);
  EXPECT_EQ(geom->type, 5);

  DraStvDatablock* cases = enter("CASECC", DRA_STV_IFP_LIST, 4);
  server.calls.clear();
  EXPECT_EQ(DraStvIsDbIndexed(&status, cases), 1);
  // rfind with position 0 gives 0 exactly when the call begins with "keys"; CASECC, of type 6,
  // gets its answer without a key read.
  for (const std::string& c : server.calls) EXPECT_NE(c.rfind("keys", 0), 0u);

  // Location failing: 0 and the caller's status stays 0.
  DraStvDatablock* missing = enter("NOSUCH");
  server.failures["type"] = 3;
  testing::internal::CaptureStdout();
  // The failure is not passed on, so the caller cannot tell it from a datablock that is not
  // indexed.
  EXPECT_EQ(DraStvIsDbIndexed(&status, missing), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
}

TEST_F(StvRequest, LongServerMessagesArePrintedTruncated) {
  server.messages = {std::string(900, 'x'), "short"};
  testing::internal::CaptureStdout();
  DraStvShowMessages("Caller");
  const std::string out = testing::internal::GetCapturedStdout();
  std::string expected = "\n\n >>> API Name: Caller\n >>> Receiving Mesages from STAVRIK Server ...\n\n";
  expected += " >>> The Error Messages is Longer than \"801\" Characters.\n";
  expected += " >>> The Error Message may be Truncated.\n";
  // A message takes ten lines of 80 characters, so 800 of the 900 are printed and the rest
  // dropped. The short message also takes ten, its text and nine lines with the indent alone.
  for (int k = 0; k < 10; ++k) expected += "    " + std::string(80, 'x') + "\n";
  expected += "    short\n";
  for (int k = 1; k < 10; ++k) expected += "    \n";
  EXPECT_EQ(out, expected);
}

TEST_F(StvRequest, DictionaryColumnGivesTheLastValue) {
  DraStvDatablock* r = enter("OUGV1");
  DraStvServerRecord* s = DraStvFindServer(kServerId);
  char text[64] = "junk";
  int status = 0;
  DraStvDictColumn(text, r, s, "STEPCUR", 1, &status);
  EXPECT_EQ(status, 0);
  EXPECT_STREQ(text, "3");
  EXPECT_EQ(server.calls.front(),
            "dict DBDICT DATABLK=OUGV1,SELECT(HIGHQUAL, STEPCUR ),WHERE(  KEY=7 AND HIGHQUAL=1  )");
  EXPECT_EQ(server.calls.back(), "dictFree");
  DraStvDictColumn(text, r, s, "DESITER", 1, &status);
  EXPECT_EQ(status, 1);
  server.failures["dict"] = DRA_STV_SERVER_STATUS_GONE;
  DraStvDictColumn(text, r, s, "STEPCUR", 1, &status);
  EXPECT_EQ(status, DRA_STV_SERVER_GONE);
  EXPECT_EQ(DraStvDatabaseCount(), 0);
}

// Both records are on one server, so two texts give two selections, not four. In the buffer text k
// starts at 200 * k.
TEST_F(StvRequest, SelectionsGoOncePerServer) {
  DraStvDatablock* a = enter("OUGV1");
  DraStvDatablock* b = enter("OES1X");
  char texts[400] = {};
  std::strcpy(texts, "SELECT A");
  std::strcpy(texts + 200, "SELECT B");
  EXPECT_EQ(DraStvInstallSelects({a, b}, 2, texts), 0);
  EXPECT_EQ(server.selects, (std::vector<std::string>{"SELECT A", "SELECT B"}));
  server.selectWord = 4;
  EXPECT_EQ(DraStvInstallSelects({a, b}, 2, texts), 1);
  // The list grew from 2 to 3: the refused first text is recorded, and the second is not sent.
  EXPECT_EQ(server.selects.size(), 3u);
  EXPECT_EQ(DraStvCheckServers({a, b}), 0);
  server.flushWord = 2;
  EXPECT_EQ(DraStvCheckServers({a, b}), 1);
}

TEST_F(StvRequest, SearchesOfTheLists) {
  DraStvDatablock* first = enter("OUGV1");
  DraStvDatablock* second = enter("OES1X");
  DraStvDatablock* other = enter("OEF1X");
  other->databaseId = database + 100;
  second->designIteration = 2;
  second->tableCode = 19;
  EXPECT_EQ(first->tableId + 1, second->tableId);
  EXPECT_EQ(DraStvCountDatablocks(database), 2);
  // The walk keeps its place between calls, so it has to be restarted here. Asking again past the
  // end still gives nullptr.
  DraStvFirstDatablock();
  EXPECT_EQ(DraStvNextDatablock(database), second);  // newest first
  EXPECT_EQ(DraStvNextDatablock(database), first);
  EXPECT_EQ(DraStvNextDatablock(database), nullptr);
  EXPECT_EQ(DraStvNextDatablock(database), nullptr);
  int status = 0;
  EXPECT_EQ(DraStvFindDatablock("OES", 12, &status), second);
  EXPECT_EQ(DraStvFindDatablock("OEF1X", 12, &status), nullptr);
  EXPECT_EQ(status, DRA_STV_NO_DATABLOCK);
  status = 0;
  EXPECT_EQ(DraStvFindDatablock("OUGV1", 6, &status), nullptr);
  EXPECT_EQ(status, DRA_STV_NO_DATABLOCK);
  std::vector<DraStvDatablock*> found;
  // The result follows the order asked for, and the unknown 9999 is skipped without failure
  // because other ids are found.
  EXPECT_EQ(DraStvCollectByTableId({second->tableId, 9999, first->tableId}, &found), 0);
  EXPECT_EQ(found, (std::vector<DraStvDatablock*>{second, first}));
  EXPECT_EQ(DraStvCollectByTableId({9999}, &found), 1);
  EXPECT_EQ(DraStvHasDesignIterations(database), 1);
  EXPECT_EQ(DraStvHasDesignIterations(database + 100), 0);
  EXPECT_EQ(DraStvHasTableCode19(), 1);
  while (DraStvDatablockList(DRA_STV_OFP_LIST).front()->tableId < 18) enter("OUGV1");
  // The running number is never reset: when earlier tests of the process
  // took it past 18, the newest record is given that number.
  if (std::none_of(DraStvDatablockList(DRA_STV_OFP_LIST).begin(), DraStvDatablockList(DRA_STV_OFP_LIST).end(),
                   [](const DraStvDatablock* r) { return r->tableId == 18; }))
    DraStvDatablockList(DRA_STV_OFP_LIST).front()->tableId = 18;
  const size_t before = DraStvDatablockList(DRA_STV_OFP_LIST).size();
  DraStvRemoveTableId18();
  EXPECT_EQ(DraStvDatablockList(DRA_STV_OFP_LIST).size(), before - 1);
  for (const DraStvDatablock* r : DraStvDatablockList(DRA_STV_OFP_LIST)) EXPECT_NE(r->tableId, 18);
}

TEST_F(StvRequest, ElementTypeTableOfAStressDatablock) {
  DraStvDatablock* r = enter("OES1X");
  r->type = 12;
  r->tableCode = 5;
  r->approach = 1;
  r->complexForm = 1;
  // Element type and ID11 vary together. Element 33 with ID11 1 is expected to give stress form 1
  // and von Mises code 2, element 74 with 2 gives 3 and 1, and element 34 with 3 gives 2 and 0.
  DraStvBuildIdentTable(r, {keyRow(10, 5, 33, 101, 0, 1), keyRow(10, 5, 74, 101, 0, 2), keyRow(10, 5, 34, 102, 0, 3),
                            keyRow(50, 1005, 200, 103, StandInRealBits(2.5f), 2, 3)});
  ASSERT_EQ(DraStvIdentCount(r), 4);
  // The fourth row shows the codes being split: acode 50 gives approach 5, tcode 1005 gives table
  // 5, and its form is 3 although the record's own is 1.
  struct Row {
    int table, approach, form, stressStrain, vonOct, element;
  } rows[] = {{5, 1, 1, 1, 2, 33}, {5, 1, 1, 3, 1, 74}, {5, 1, 1, 2, 0, 34}, {5, 5, 3, 2, 0, 200}};
  for (int j = 1; j <= 4; ++j) {
    SCOPED_TRACE(j);
    int table = 0, approach = 0, form = 0, ss = 0, vo = 0, element = 0, flag = 0, sort = 0;
    ASSERT_EQ(DraStvIdentCodes(r, j, &table, &approach, &form), 0);
    ASSERT_EQ(DraStvIdentElementInfo(r, j, &ss, &vo, &element, &flag), 0);
    ASSERT_EQ(DraStvIdentSortCode(r, j, &sort), 0);
    const Row& e = rows[j - 1];
    EXPECT_EQ(table, e.table);
    EXPECT_EQ(approach, e.approach);
    EXPECT_EQ(form, e.form);
    EXPECT_EQ(ss, e.stressStrain);
    EXPECT_EQ(vo, e.vonOct);
    EXPECT_EQ(element, e.element);
    EXPECT_EQ(sort, 1);
  }
  int acode = 0, tcode = 0, id11 = 0;
  EXPECT_EQ(DraStvIdentRawCodes(r, 4, &acode, &tcode, &id11), 0);
  EXPECT_EQ(acode, 50);
  EXPECT_EQ(tcode, 1005);
  EXPECT_EQ(id11, 2);
  // The table keeps the raw bits of 2.5 in an integer word, so it is compared as bits.
  EXPECT_EQ(r->identTable[3].words[9], StandInRealBits(2.5f));
  EXPECT_EQ(r->identTable[3].words[13], 3);
  int table = 0, approach = 0, form = 0;
  EXPECT_EQ(DraStvIdentCodes(r, 5, &table, &approach, &form), 1);
  EXPECT_EQ(DraStvIdentCodes(nullptr, 1, &table, &approach, &form), 1);
  // One subcase record per distinct subcase, SORT1 at the end of the list.
  ASSERT_EQ(r->idents.size(), 3u);
  // Rows 1 and 2 are both of subcase 101 and share one record, so four rows give three; the third
  // record carries ident 4, its row in the table.
  EXPECT_EQ(r->idents[0].subcaseId, 101);
  EXPECT_EQ(r->idents[1].subcaseId, 102);
  EXPECT_EQ(r->idents[2].subcaseId, 103);
  EXPECT_EQ(r->idents[2].ident, 4);
  EXPECT_EQ(r->idents[2].valueForm, 2);  // from its own approach code 5
  EXPECT_EQ(r->identBuilt, 1);
  testing::internal::CaptureStdout();
  DraStvDumpDatablock(r);
  const std::string dump = testing::internal::GetCapturedStdout();
  EXPECT_NE(dump.find(" Elem Type[ 2 ]( CTRIA3 )= \"74\"\n stress/strain[ 2 ]( STRAIN CURVATURE )= 3 \n"
                      " Von mises/Octahedral [ 2 ]( OCTAHEDRAL )= 1 \n"),
            std::string::npos);
  EXPECT_NE(dump.find(" format = \"MAGNITUDE PHASE\"\n"), std::string::npos);
}

// Times are equal up to 0.00001. The first two differ by 0.000008 and share the record of ident 1;
// 1.1 gets its own with ident 3, so ident numbers are not list positions.
TEST_F(StvRequest, TransientTimesWithinTheToleranceShareOneSubcase) {
  DraStvDatablock* r = enter("OUGV1");
  r->type = 12;
  r->tableCode = 1;
  r->approach = 6;
  DraStvBuildIdentTable(
      r, {keyRow(60, 1, 0, 5, StandInRealBits(1.000001f)), keyRow(60, 1, 0, 5, StandInRealBits(1.000009f)),
          keyRow(60, 1, 0, 5, StandInRealBits(1.1f))});
  ASSERT_EQ(r->idents.size(), 2u);
  EXPECT_EQ(r->idents[0].ident, 1);
  EXPECT_EQ(r->idents[1].ident, 3);
  EXPECT_FLOAT_EQ(r->idents[1].value.r, 1.1f);
  int ident = 0;
  DraStvSubcaseRecord key;
  // Form 2 compares the value as a real. The key 1.000005 is 0.000004 from the kept 1.000001 and
  // finds ident 1; 2.0 finds nothing and gives -1.
  key.valueForm = 2;
  key.subcaseId = 5;
  key.value.r = 1.000005f;
  DraStvFindSubcaseIdent(key, r, &ident);
  EXPECT_EQ(ident, 1);
  key.value.r = 2.0f;
  DraStvFindSubcaseIdent(key, r, &ident);
  EXPECT_EQ(ident, -1);
  std::deque<DraStvSubcaseRecord> subcases;
  EXPECT_EQ(DraStvCollectSubcases(r, &subcases), 1);
}

// In SORT2 rows ID5 holds the element id instead of a time. Each new record goes to the front of
// the list, so the second row, element 9, comes first.
TEST_F(StvRequest, Sort2IdentsCarryTheirElementIdsAtTheHead) {
  DraStvDatablock* r = enter("OUGV2");
  r->type = 12;
  r->tableCode = 1;
  r->approach = 6;
  r->sort = 2;
  DraStvBuildIdentTable(r, {keyRow(60, 2001, 0, 5, 7), keyRow(60, 2001, 0, 5, 9)});
  ASSERT_EQ(r->idents.size(), 2u);
  EXPECT_EQ(r->idents[0].elementId, 9);
  EXPECT_EQ(r->idents[1].elementId, 7);
  int element = -1;
  // The lookup goes by ident number, not list place: ident 1 is element 7 although element 9 heads
  // the list. An ident without a record gives element 0 and still returns 0; with the sort set to
  // 1 the call returns 1.
  EXPECT_EQ(DraStvSort2Element(r, 1, &element), 0);
  EXPECT_EQ(element, 7);
  EXPECT_EQ(DraStvSort2Element(r, 3, &element), 0);
  EXPECT_EQ(element, 0);
  r->sort = 1;
  EXPECT_EQ(DraStvSort2Element(r, 1, &element), 1);
}

// For table 18 the element type is found from the name packed into ID6 and ID7, here QUAD4 for 33,
// and an unknown name gives 0. For table 4 it is ID3, except in OFCON3D; tables 45 and 7 give 0
// even with 88 there.
TEST_F(StvRequest, ElementTypesOfKeyRows) {
  DraStvKeyRow quad = keyRow(10, 18, 0, 1, 0);
  quad.words[DRA_STV_KEY_ID6] = textWord("QUAD");
  quad.words[DRA_STV_KEY_ID7] = textWord("4   ");
  DraStvKeyRow unknown = quad;
  unknown.words[DRA_STV_KEY_ID6] = textWord("FOO ");
  EXPECT_EQ(DraStvKeyRowElementType(quad, 18, "OGPFB1"), 33);
  EXPECT_EQ(DraStvKeyRowElementType(unknown, 18, "OGPFB1"), 0);
  EXPECT_EQ(DraStvKeyRowElementType(keyRow(10, 4, 88, 1, 0), 4, "OEF1X"), 88);
  EXPECT_EQ(DraStvKeyRowElementType(keyRow(10, 45, 88, 1, 0), 45, "OEF1X"), 0);
  EXPECT_EQ(DraStvKeyRowElementType(keyRow(10, 4, 88, 1, 0), 4, "OFCON3D"), 0);
  EXPECT_EQ(DraStvKeyRowElementType(keyRow(10, 7, 88, 1, 0), 7, "OUGV1"), 0);
  // Element type 88 carries ID10 in word 3.
  DraStvDatablock* r = enter("OEF1X");
  r->type = 12;
  r->approach = 1;
  DraStvKeyRow nonlinear = keyRow(10, 4, 88, 1, 0);
  nonlinear.words[DRA_STV_KEY_ID10] = 77;
  DraStvBuildIdentTable(r, {nonlinear});
  int ss = 0, vo = 0, element = 0, flag = 0;
  EXPECT_EQ(DraStvIdentElementInfo(r, 1, &ss, &vo, &element, &flag), 0);
  EXPECT_EQ(element, 88);
  EXPECT_EQ(flag, 77);
  int form = 0, vonOct = 0;
  const int table3[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {4, 4}, {5, 0}};
  for (const auto& c : table3) {
    DraStvDecodeStressStrain(c[0], 33, 3, 1, &form, &vonOct);
    EXPECT_EQ(form, c[1]);
    EXPECT_EQ(vonOct, 0);
  }
  DraStvDecodeStressStrain(1, 33, 5, 2, &form, &vonOct);  // complex record: no von Mises choice
  EXPECT_EQ(vonOct, 0);
  int table = 0, sort = 0, numeric = 0;
  // Thousands digit 4 gives no sort code, hence 0. In 3039 the 3 stands for SORT2 and the
  // remaining 39 is the table.
  DraStvDecodeTcode(4007, 0, &table, &sort, &numeric);
  EXPECT_EQ(sort, 0);
  EXPECT_EQ(numeric, 0);
  DraStvDecodeTcode(3039, 3, &table, &sort, &numeric);
  EXPECT_EQ(table, 39);
  EXPECT_EQ(sort, 2);
  EXPECT_EQ(numeric, 3);
}

// GEOM1K passes without being indexed, while plain GEOM1 is refused with end flag 1 and accepted
// with 2; CSTM passes unindexed. Accepted GEOM names lose their K or S, whereas DYNAMICK becomes
// DYNAMICS. Refused names are left as they were, and GEOM1KX shows that a matching start is not
// enough.
TEST_F(StvRequest, InputDatablocksAreAcceptedAndRenamed) {
  struct Case {
    const char* name;
    int indexed;  // stand-in end flag 2 indexed, 1 not
    int accepted;
    const char* renamed;
  } cases[] = {{"GEOM1K", 1, 1, "GEOM1"},   {"GEOM1", 1, 0, "GEOM1"},     {"GEOM1", 2, 1, "GEOM1"},
               {"GEOM1S", 2, 1, "GEOM1"},   {"GEOM2K", 1, 1, "GEOM2"},    {"DYNAMICK", 1, 1, "DYNAMICS"},
               {"CSTM", 1, 1, "CSTM"},      {"GEOM201", 1, 0, "GEOM201"}, {"OUGV1", 2, 0, "OUGV1"},
               {"GEOM1KX", 2, 0, "GEOM1KX"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.datablocks = {{c.name, 5, 3, 1, 1, 1, c.indexed, {}, {}}};
    DraStvDatablock* r = enter(c.name, DRA_STV_IFP_LIST, 3);
    int status = 9;
    EXPECT_EQ(DraStvNormaliseIfpName(&status, r), c.accepted);
    EXPECT_EQ(status, 0);
    EXPECT_STREQ(r->name, c.renamed);
  }
}

TEST_F(StvRequest, DictionaryRowsAndStepIds) {
  DraStvDatablock r;
  // The fields are name, key, project, version, database and design iteration. The last may be
  // missing; it is then set to 0, overwriting the 4 that the reused record still holds. A row of
  // three fields fails.
  EXPECT_EQ(DraStvParseDictRow("OUGV1     12   1   2   3   4", &r), 0);
  EXPECT_STREQ(r.name, "OUGV1");
  EXPECT_EQ(r.key, 12);
  EXPECT_EQ(r.project, 1);
  EXPECT_EQ(r.version, 2);
  EXPECT_EQ(r.databaseId, 3);
  EXPECT_EQ(r.designIteration, 4);
  EXPECT_EQ(DraStvParseDictRow("OES1X 5 1 1 2", &r), 0);
  EXPECT_EQ(r.designIteration, 0);
  EXPECT_EQ(DraStvParseDictRow("OES1X 5 1", &r), 1);

  // Puts each record at the front of the shared step table, so the steps stand there in reverse
  // order of these calls; the table receives the raw pointer.
  auto step = [](int approach, int stepNumber, std::vector<int> values) {
    auto* s = new DraStvStepRecord{1, 1, 1, approach, 10, stepNumber, std::move(values)};
    DraStvStepTable().push_front(s);
  };
  step(2, 1, {1, 2, 3});
  step(6, 1, {StandInRealBits(0.1f), StandInRealBits(0.2f)});
  step(6, 2, {StandInRealBits(0.3f), StandInRealBits(0.4f), StandInRealBits(0.5f)});
  step(6, 3, {StandInRealBits(0.6f)});
  int id = 0;
  DraStvFindStepId(1, 1, 1, 2, 10, 1, 3.0f, &id);
  EXPECT_EQ(id, 3);
  DraStvFindStepId(1, 1, 1, 6, 10, 1, 0.2f, &id);
  EXPECT_EQ(id, 2);
  DraStvFindStepId(1, 1, 1, 6, 10, 2, 0.400009f, &id);
  // For approach 6 the id runs on across steps: the value's place in its step plus the number of
  // values in the lower steps. 0.400009 is within the tolerance of 0.4, second in step 2, and step
  // 1 has two values, so the id is 4.
  EXPECT_EQ(id, 2 + 2);
  DraStvFindStepId(1, 1, 1, 6, 10, 3, 0.6f, &id);
  EXPECT_EQ(id, 1 + 3 + 2);
  DraStvFindStepId(1, 1, 1, 6, 10, 3, 0.7f, &id);
  EXPECT_EQ(id, -99);
  DraStvFindStepId(1, 1, 1, 1, 10, 1, 1.0f, &id);
  EXPECT_EQ(id, -99);
}

TEST_F(StvRequest, NameTables) {
  EXPECT_STREQ(DraStvElementTypeName(96), "CQUAD8 Composite ");
  EXPECT_STREQ(DraStvElementTypeName(0), "NOT APPLICABLE");
  EXPECT_STREQ(DraStvElementTypeName(5), "NONE");
  EXPECT_STREQ(DraStvApproachName(7), "BUCKLING STATICS");
  EXPECT_STREQ(DraStvApproachName(3), "UNKNOWN");
  EXPECT_STREQ(DraStvDatablockTypeName(12), "OFP DB ");
  EXPECT_STREQ(DraStvSortName(3), "UNKNOWN");
  // Names are looked up padded with blanks to eight characters; one that is not in the table gives
  // 0.
  EXPECT_EQ(DraStvElementTypeOfName("WELDP   "), 118);
  EXPECT_EQ(DraStvElementTypeOfName("WELDQ   "), 0);
}

}  // namespace

namespace {

TEST_F(StvRequest, InputDatablockReportNamesThemOrSaysThereAreNone) {
  std::vector<const char*> names;
  int count = -1;
  testing::internal::CaptureStdout();
  DraStvReportIfpDatablocks(database, &count, &names);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(count, 0);
  EXPECT_NE(out.find("There are no usefull IFP datablocks"), std::string::npos) << out;
  enter("GEOM1", DRA_STV_IFP_LIST, 3);
  enter("EPT", DRA_STV_IFP_LIST, 5);
  DraStvDatablock* other = enter("MPT", DRA_STV_IFP_LIST, 6);
  // Being in another database keeps MPT out of the count and the names, which come newest first.
  other->databaseId = database + 1;
  testing::internal::CaptureStdout();
  DraStvReportIfpDatablocks(database, &count, &names);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(count, 2);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_STREQ(names[0], "EPT");
  EXPECT_STREQ(names[1], "GEOM1");
  // The line breaks are taken out because the printed message may break in the middle of the
  // phrase.
  std::string flat;
  for (char c : out)
    if (c != '\n') flat += c;
  EXPECT_NE(flat.find("A total of \"2\" IFP datablocks"), std::string::npos) << out;
}

}  // namespace

namespace {

// The ident list against a plain walk of the list per ident: subcases,
// element ids and times drawn so that many fall within the tolerance.
TEST_F(StvRequest, IdentListMatchesAPlainWalk) {
  std::mt19937 rng(68);
  for (int approach : {6, 2, 1, 7}) {
    SCOPED_TRACE(approach);
    std::uniform_int_distribution<int> small(1, 4);
    // Up to 0.00003 is added to a time, three times the tolerance, so some times near the same
    // half merge and others do not. Only kept records are compared: in the order 0, 8, 16
    // millionths, 8 joins 0, but 16 is kept although the dropped 8 lies within reach of it.
    std::uniform_int_distribution<int> jitter(0, 30);
    std::vector<DraStvKeyRow> rows;
    for (int k = 0; k < 400; ++k) {
      const float whole = 0.5f * static_cast<float>(small(rng));
      const float t = whole + 0.000001f * static_cast<float>(jitter(rng));
      const int id5 = approach == 6 ? StandInRealBits(t) : small(rng);
      const int tcode = k % 5 == 0 ? 2001 : 1;  // some SORT2 rows
      const int id3 = small(rng), id4 = small(rng);
      rows.push_back(keyRow(10 * approach, tcode, id3, id4, id5));
    }
    DraStvDatablock* r = enter("OUGV1");
    r->type = 12;
    r->tableCode = 1;
    r->approach = approach;
    DraStvBuildIdentTable(r, rows);
    // Reference: the keys of step 2, kept when no earlier kept record equals them.
    std::deque<DraStvSubcaseRecord> expected;
    for (size_t j = 0; j < rows.size(); ++j) {
      const int* key = rows[j].words;
      DraStvSubcaseRecord s;
      s.ident = static_cast<int>(j) + 1;
      s.tcode = key[DRA_STV_KEY_ID2];
      s.id3 = key[DRA_STV_KEY_ID3];
      // 2 marks a real value, 1 an integer and 0 no value, as for approach 7.
      const int ownForm = approach == 6 ? 2 : approach == 1 || approach == 2 ? 1 : 0;
      if (s.tcode == 1) {
        // -9999 is neither form 1 nor 2, so the value tests below are skipped and subcase and
        // element alone decide.
        s.valueForm = approach == 7 ? -9999 : ownForm;
        s.value.i = approach == 7 ? -9999 : key[DRA_STV_KEY_ID5];
        s.subcaseId = key[DRA_STV_KEY_ID4];
      } else {
        s.valueForm = ownForm;
        // For approach 1 the subcase of a SORT2 row is put at 0, so rows of one element that
        // differ only in subcase merge.
        s.subcaseId = ownForm == 1 && approach == 1 ? 0 : key[DRA_STV_KEY_ID4];
        s.value.i = 0;
        s.elementId = key[DRA_STV_KEY_ID5];
      }
      bool present = false;
      for (const DraStvSubcaseRecord& e : expected) {
        bool equal = e.subcaseId == s.subcaseId && e.elementId == s.elementId;
        if (equal && s.valueForm == 1) equal = e.value.i == s.value.i;
        // Written as not greater, so a difference of exactly the tolerance still counts as equal.
        if (equal && s.valueForm == 2) equal = !(std::fabs(e.value.r - s.value.r) > 0.00001f);
        present = present || equal;
      }
      if (present) continue;
      DraStvSubcaseRecord added = s;
      // What is stored is not the search key: the own form replaces -9999, and a record without a
      // value stores 0.
      added.valueForm = ownForm;
      if (ownForm == 0) added.value.i = 0;
      // SORT1 records go to the end and SORT2 ones to the front, so the comparison below checks
      // the order as well as the content.
      if (s.tcode == 1)
        expected.push_back(added);
      else
        expected.push_front(added);
    }
    ASSERT_EQ(r->idents.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
      EXPECT_EQ(r->idents[k].ident, expected[k].ident) << k;
      // Compared as integers, which for times means the exact bits of the kept row, not just a
      // value near it.
      EXPECT_EQ(r->idents[k].value.i, expected[k].value.i) << k;
    }
  }
}

}  // namespace
