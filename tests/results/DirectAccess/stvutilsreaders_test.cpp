// Output-datablock key and record readers of the structural-solver client
// against the stand-in server: relation rows, key values, ident texts,
// input-datablock key records with their growing buffer, SORT1 and SORT2
// data records with resume keys and stamping, keyed records, result-case
// keys and subcase records, each with values worked by hand from the
// fixture.
#include "results/DirectAccess/stvreaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvresdef.h"
#include "results/DirectAccess/stvresulttype.h"
#include "results/DirectAccess/stvserver.h"
#include "tests/results/DirectAccess/stvsolverfixture.h"
#include "tests/results/DirectAccess/stvstandin.h"
#include "utilities/message/message.h"

namespace {

std::vector<int> gReaderForms;
int readerForm(int code, int, const char*, const char*, int, const int*, int) {
  gReaderForms.push_back(code);
  return 0;
}

constexpr int kReadersServerId = 3;

// A key row with three key values.
DraStvKeyRow keyRow(int acode, int tcode, int id4, int id5) { return stvfix::KeyRow(acode, tcode, 0, id4, id5, 3); }

// A statics displacement datablock in SORT1 form: subcase 1 on ident 1,
// subcase 2 on idents 2 and 3.
const std::vector<DraStvKeyRow> kSort1Rows = {keyRow(10, 1, 1, 0), keyRow(10, 1, 2, 0), keyRow(10, 1, 2, 0)};
// A transient displacement datablock in SORT2 form: subcase 5, grids 7, 8, 9.
const std::vector<DraStvKeyRow> kSort2Rows = {keyRow(60, 2001, 5, 7), keyRow(60, 2001, 5, 8), keyRow(60, 2001, 5, 9)};

std::vector<StandInDatablock::Record> gridRecords(int first, int count) {
  std::vector<StandInDatablock::Record> out;
  for (int g = first; g < first + count; ++g) out.push_back({g, {g * 10, 1, g + 1, g + 2, g + 3, 0, 0, 0}});
  return out;
}

class StvReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    StandInResetClient();
    server.datablocks.resize(6);
    StandInDatablock& ougv1 = server.datablocks[0];
    ougv1.name = "OUGV1";
    ougv1.key = 7;
    ougv1.keyRecord = {1};
    ougv1.relations["subindex"] = stvfix::RelationWords(kSort1Rows);
    ougv1.relations["eleindex"] = {11, 0, 1, 2, 21, 0, 3, 4};
    ougv1.identKeys[2] = {101, 102, 103, 104, 105};
    ougv1.identTexts[{"TITLE", 1}] = "PLATE UNDER PRESSURE";
    ougv1.identTexts[{"LABEL", 1}] = "LC1";
    ougv1.records[1] = gridRecords(1, 5);
    StandInDatablock& oes1 = server.datablocks[1];
    oes1.name = "OES1X";
    oes1.key = 8;
    oes1.endFlag = 1;
    oes1.keyRecord = {1};
    StandInDatablock& geom = server.datablocks[2];
    geom.name = "GEOM1S";
    geom.type = 5;
    geom.key = 9;
    geom.keyRecord.resize(25000);
    std::iota(geom.keyRecord.begin(), geom.keyRecord.end(), 1);
    geom.keyedRecords = {{10, {10, 1, 2}}, {20, {20, 3, 4, 5}}, {30, {30, 6}}};
    StandInDatablock& ougv2 = server.datablocks[3];
    ougv2.name = "OUGV2";
    ougv2.key = 10;
    ougv2.keyRecord = {1};
    ougv2.relations["subindex"] = stvfix::RelationWords(kSort2Rows);
    const int t = StandInRealBits(0.5f);
    ougv2.records[1] = {{t, {t, 0, 1, 2}}};
    ougv2.records[2] = {{t, {t, 0, 3, 4, 5, 6}}};
    ougv2.records[3] = {{t, {t, 0, 7, 8}}};
    StandInDatablock& empty = server.datablocks[4];
    empty.name = "OQG1";
    empty.key = 11;
    empty.keyRecord = {1};
    StandInDatablock& geomUnindexed = server.datablocks[5];
    geomUnindexed.name = "GEOM2S";
    geomUnindexed.type = 5;
    geomUnindexed.key = 12;
    geomUnindexed.endFlag = 1;
    database = stvfix::ServeDatabase(kReadersServerId, "/models/plate.MASTER");
  }
  void TearDown() override { StandInResetClient(); }

  // A record entered as the scan enters it, its indexed flag asked of the
  // server.
  DraStvDatablock* enter(const char* name, int key, int list = DRA_STV_OFP_LIST) {
    auto* r = new DraStvDatablock();
    std::strcpy(r->name, name);
    r->key = key;
    r->project = 1;
    r->version = 1;
    r->serverId = kReadersServerId;
    r->databaseId = database;
    DraStvEnterDatablock(list, r);
    int status = 0;
    DraStvIsDbIndexed(&status, r);
    EXPECT_EQ(status, 0);
    return r;
  }

  // An output datablock whose element-type table is built from the rows
  // the subindex reader reads.
  DraStvDatablock* indexedOfp(const char* name, int key, int approach, int sort) {
    DraStvDatablock* r = enter(name, key);
    r->tableCode = 1;
    r->approach = approach;
    r->sort = sort;
    std::vector<DraStvKeyRow> rows;
    int count = 0, status = 0;
    EXPECT_EQ(DraStvUtilsReadOFPSubindex(r, &rows, &count, &status), 0);
    DraStvBuildIdentTable(r, rows);
    return r;
  }

  StvStandIn server;
  int database = 0;
};

TEST_F(StvReaders, SubindexOf48WordsGivesThreeKeyRows) {
  DraStvDatablock* r = enter("OUGV1", 7);
  ASSERT_EQ(r->indexed, 1);
  std::vector<DraStvKeyRow> rows;
  int count = -1, status = -1;
  EXPECT_EQ(DraStvUtilsReadOFPSubindex(r, &rows, &count, &status), 0);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(count, 3);
  ASSERT_EQ(rows.size(), 3u);
  for (int k = 0; k < 3; ++k)
    for (int w = 0; w < 16; ++w) EXPECT_EQ(rows[k].words[w], kSort1Rows[k].words[w]) << k << " " << w;
  EXPECT_EQ(server.selects.back(),
            "select(SPOS1,SPOS2,ID3,ID4,ID5,ID6,ID7,ID10,ID1,ID23,ID2,ID11,ID13,EENTRY,EPOS1,ID9),"
            "relation(keyname=subindex)");
  // A probe with room for one row, then a read with room for the 48 words.
  EXPECT_EQ(server.calls[server.calls.size() - 2], "relation 1 1");
  EXPECT_EQ(server.calls.back(), "relation 1 48");
}

// A relation whose words are not a whole number of rows: the stand-in
// answers the whole rows only, so the probe with room for one row is filled
// with one row and nothing beyond it.
TEST_F(StvReaders, ARelationWithAPartialRowGivesItsWholeRows) {
  std::vector<int> words = stvfix::RelationWords({kSort1Rows[0]});
  for (int w = 0; w < 4; ++w) words.push_back(900 + w);
  server.datablocks[0].relations["subindex"] = words;
  DraStvDatablock* r = enter("OUGV1", 7);
  std::vector<DraStvKeyRow> rows;
  int count = -1, status = -1;
  EXPECT_EQ(DraStvUtilsReadOFPSubindex(r, &rows, &count, &status), 0);
  ASSERT_EQ(count, 1);
  for (int w = 0; w < 16; ++w) EXPECT_EQ(rows[0].words[w], kSort1Rows[0].words[w]) << w;
  // Two rows and a half: the probe is told of 32 words, the read gives them.
  words = stvfix::RelationWords({kSort1Rows[0], kSort1Rows[1]});
  words.insert(words.end(), {1, 2, 3});
  server.datablocks[0].relations["subindex"] = words;
  EXPECT_EQ(DraStvUtilsReadOFPSubindex(r, &rows, &count, &status), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(server.calls.back(), "relation 1 32");
}

// A server cut short answers words that end inside a row: 47 words of 16-word rows, 45 of 6-word
// rows, 10 of the element index's 4 columns. Each reader fails with its own code instead of
// keeping the whole rows with status 0; whole answers still read.
TEST_F(StvReaders, ARelationAnsweredCutShortIsAFailure) {
  server.partialRows = true;
  DraStvDatablock* r = enter("OUGV1", 7);
  std::vector<int> words = stvfix::RelationWords({kSort1Rows[0], kSort1Rows[1], kSort1Rows[0]});
  words.pop_back();
  server.datablocks[0].relations["subindex"] = words;
  std::vector<DraStvKeyRow> rows;
  int count = -1, status = -1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(DraStvUtilsReadOFPSubindex(r, &rows, &count, &status), DRA_STV_RELATION_FAILED);
  EXPECT_EQ(status, DRA_STV_RELATION_FAILED);
  EXPECT_EQ(count, 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" >>> API Name: DraStvUtilsReadOFPSubindex"), std::string::npos) << out;
  words.push_back(kSort1Rows[0].words[15]);
  server.datablocks[0].relations["subindex"] = words;
  EXPECT_EQ(DraStvUtilsReadOFPSubindex(r, &rows, &count, &status), 0);
  EXPECT_EQ(count, 3);

  std::vector<int> got;
  const struct {
    const char* relation;
    int words;
    int (*read)(DraStvDatablock*, std::vector<int>*, int*, int*);
  } cut[] = {{"subindex(subi,eentry,spc,mpc,load,total)", 45, DraStvUtilsReadOFPGpfIdent},
             {"eleindex", 10, DraStvUtilsReadOFPOCompIdent}};
  for (const auto& c : cut) {
    SCOPED_TRACE(c.relation);
    std::vector<int> answer(static_cast<std::size_t>(c.words));
    for (int w = 0; w < c.words; ++w) answer[static_cast<std::size_t>(w)] = w + 1;
    server.datablocks[0].relations[c.relation] = answer;
    testing::internal::CaptureStdout();
    count = -1;
    EXPECT_EQ(c.read(r, &got, &count, &status), DRA_STV_RELATION_FAILED);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(got.empty());
  }
}

// A first record longer than the whole buffer is an error with message
// 4012030, not the end of the data.
TEST_F(StvReaders, ARecordLongerThanTheBufferIsAnError) {
  DraStvDatablock* r = indexedOfp("OUGV1", 7, 1, 1);
  std::vector<int> buffer(8, -1);
  DraStvOfpReadArgs a;
  a.record = r;
  a.buffer = buffer.data();
  a.tcode = 1;
  a.capacity = 5;  // records are eight words
  a.subcaseId = 1;
  gReaderForms.clear();
  const UiFormHook before = UiSetFormHook(readerForm);
  EXPECT_EQ(DraStvUtilsReadOFPRecords(&a), DRA_STV_RECORD_TOO_LONG);
  UiSetFormHook(before);
  EXPECT_EQ(a.wordsRead, 0);
  EXPECT_EQ(gReaderForms, std::vector<int>{4012030});
}

TEST_F(StvReaders, ElementIndexAndGridPointForceRelations) {
  DraStvDatablock* r = enter("OUGV1", 7);
  std::vector<int> words;
  int count = -1, status = -1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(DraStvUtilsReadOFPOCompIdent(r, &words, &count, &status), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("***** after checking indexed db->fist: 1\n"), std::string::npos);
  EXPECT_EQ(server.selects.back(), "select(ekey,flag,pos1,pos2),relation(keyname=eleindex)");
  EXPECT_EQ(words, (std::vector<int>{11, 0, 1, 2, 21, 0, 3, 4}));
  EXPECT_EQ(count, 0);  // eight words are less than one 16-word row
  EXPECT_EQ(DraStvUtilsReadOFPGpfIdent(r, &words, &count, &status), 0);
  EXPECT_EQ(words.size(), 48u);
  EXPECT_EQ(count, 8);  // 48 words in rows of six
}

TEST_F(StvReaders, UnindexedAndEmptyDatablocksGiveTheirStatuses) {
  struct Case {
    const char* name;
    int key;
    bool warns;
    int subindex, ocomp, gpf, keys;
  };
  const Case cases[] = {{"OES1X", 8, true, 4, 100004, 100004, 100005}, {"OQG1", 11, false, 4, 100004, 100004, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DraStvDatablock* r = enter(c.name, c.key);
    std::vector<DraStvKeyRow> rows;
    std::vector<int> words, values;
    int count = -1, status = -1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(DraStvUtilsReadOFPSubindex(r, &rows, &count, &status), c.subindex);
    const std::string subindexOut = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, c.subindex);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(rows.empty());
    const std::string warning = std::string("\n***** Warning: datablock ") + c.name + " is not indexed!\n";
    EXPECT_EQ(subindexOut.find(warning) != std::string::npos, c.warns);
    // The subindex reader lists no server messages for these.
    EXPECT_EQ(subindexOut.find(">>> API Name"), std::string::npos);
    testing::internal::CaptureStdout();
    EXPECT_EQ(DraStvUtilsReadOFPOCompIdent(r, &words, &count, &status), c.ocomp);
    EXPECT_EQ(DraStvUtilsReadOFPGpfIdent(r, &words, &count, &status), c.gpf);
    const std::string otherOut = testing::internal::GetCapturedStdout();
    EXPECT_NE(otherOut.find(" >>> API Name: DraStvUtilsReadOFPOCompIdent\n"), std::string::npos);
    EXPECT_NE(otherOut.find(" >>> API Name: DraStvUtilsReadOFPGpfIdent\n"), std::string::npos);
    EXPECT_TRUE(words.empty());
    testing::internal::CaptureStdout();
    EXPECT_EQ(DraStvUtilsReadOFPKeys(r, 1, "", &values, &count, &status), c.keys);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(values.empty());
  }
}

TEST_F(StvReaders, AServerThatHasGoneDuringARelationReadReleasesEverything) {
  DraStvDatablock* r = enter("OUGV1", 7);
  server.failures["relation"] = DRA_STV_SERVER_STATUS_GONE;
  std::vector<DraStvKeyRow> rows;
  int count = -1, status = -1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(DraStvUtilsReadOFPSubindex(r, &rows, &count, &status), DRA_STV_SERVER_GONE);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(DraStvDatabaseCount(), 0);
  EXPECT_EQ(DraStvFindServer(kReadersServerId), nullptr);
}

TEST_F(StvReaders, KeyValuesOfAnIdentAreBoundByItsEntryCount) {
  DraStvDatablock* r = indexedOfp("OUGV1", 7, 1, 1);
  std::vector<int> values;
  int count = -1, status = -1;
  EXPECT_EQ(DraStvUtilsReadOFPKeys(r, 2, "", &values, &count, &status), 0);
  EXPECT_EQ(server.lastKeyName, "");
  EXPECT_EQ(count, 3);  // EENTRY of ident 2, although the server holds five
  EXPECT_EQ(values, (std::vector<int>{101, 102, 103}));
  server.failures["keys"] = 9;
  testing::internal::CaptureStdout();
  EXPECT_EQ(DraStvUtilsReadOFPKeys(r, 2, "EKEY", &values, &count, &status), DRA_STV_KEYS_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(" >>> API Name: DraStvUtilsReadOFPKeys\n"), std::string::npos);
  EXPECT_EQ(server.lastKeyName, "EKEY");
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(values.empty());
}

TEST_F(StvReaders, IdentTextsAreCutAfterTheWordsRead) {
  DraStvDatablock* r = enter("OUGV1", 7);
  struct Case {
    int kind, ident;
    const char* text;
    int status;
  };
  const Case cases[] = {{DRA_STV_TEXT_TITLE, 1, "PLATE UNDER PRESSURE", 0},
                        {DRA_STV_TEXT_LABEL, 1, "LC1 ", 0},
                        {DRA_STV_TEXT_SUBTITLE, 1, "", 0},
                        {4, 1, "", DRA_STV_NO_DATA}};
  for (const Case& c : cases) {
    char text[DRA_STV_IDENT_TEXT];
    std::memset(text, 'x', sizeof text);
    int status = -1;
    EXPECT_EQ(DraStvUtilsReadIdentText(r, c.kind, c.ident, text, &status), c.status) << c.kind;
    EXPECT_STREQ(text, c.text) << c.kind;
  }
  EXPECT_TRUE(server.datablocks[0].open);
  EXPECT_EQ(server.calls.back(), "column SUBTITLE 1");
  DraStvDatablock* unindexed = enter("OES1X", 8);
  char text[DRA_STV_IDENT_TEXT];
  int status = -1;
  EXPECT_EQ(DraStvUtilsReadIdentText(unindexed, DRA_STV_TEXT_TITLE, 1, text, &status), DRA_STV_NO_DATA);
}

TEST_F(StvReaders, InputKeyRecordsGrowTheBufferTenfold) {
  DraStvDatablock* r = enter("GEOM1S", 9, DRA_STV_IFP_LIST);
  ASSERT_EQ(r->indexed, 1);
  server.calls.clear();
  std::vector<int> buffer;
  int count = -1, status = -1;
  EXPECT_EQ(DraStvUtilsReadIFPKeys(r, &count, &buffer, &status), 0);
  const std::vector<std::string> expected = {"ifpkeys 3 2000", "ifpkeys 3 20000", "ifpkeys 3 200000"};
  EXPECT_EQ(server.calls, expected);
  ASSERT_EQ(count, 25000);
  ASSERT_EQ(buffer.size(), 25000u);
  EXPECT_EQ(buffer.front(), 1);
  EXPECT_EQ(buffer.back(), 25000);
  DraStvDatablock* unindexed = enter("GEOM2S", 12, DRA_STV_IFP_LIST);
  testing::internal::CaptureStdout();
  EXPECT_EQ(DraStvUtilsReadIFPKeys(unindexed, &count, &buffer, &status), DRA_STV_IFP_KEYS_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(" >>> API Name: DraStvUtilsReadIFPKeys\n"), std::string::npos);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(buffer.empty());
}

TEST_F(StvReaders, Sort1RecordsOfASubcaseWithIdListAndResumeKey) {
  DraStvDatablock* r = indexedOfp("OUGV1", 7, 1, 1);
  std::vector<int> buffer(1000, -1);
  DraStvOfpReadArgs a;
  a.record = r;
  a.buffer = buffer.data();
  a.tcode = 1;
  // Subcase 1, every grid: five records of eight words.
  a.capacity = 1000;
  a.subcaseId = 1;
  EXPECT_EQ(DraStvUtilsReadOFPRecords(&a), 0);
  EXPECT_EQ(a.valueForm, 1);
  EXPECT_EQ(a.wordsRead, 40);
  EXPECT_EQ(buffer[32], 50);
  EXPECT_EQ(a.resumeKey, 0);
  // Grids 2 and 4 only.
  const int ids[] = {2, 4};
  a.ids = ids;
  a.idCount = 2;
  EXPECT_EQ(DraStvUtilsReadOFPRecords(&a), 0);
  EXPECT_EQ(a.wordsRead, 16);
  EXPECT_EQ(buffer[0], 20);
  EXPECT_EQ(buffer[8], 40);
  // More than capacity - 500 words: read again with 500 words less, which
  // holds two records and leaves the third as the resume key.
  a.ids = nullptr;
  a.idCount = 0;
  a.capacity = 520;
  server.calls.clear();
  EXPECT_EQ(DraStvUtilsReadOFPRecords(&a), DRA_STV_MORE_DATA);
  const std::vector<std::string> expected = {"records 1 1 520 0", "records 1 1 20 0"};
  EXPECT_EQ(server.calls, expected);
  EXPECT_EQ(a.wordsRead, 16);
  EXPECT_EQ(a.resumeKey, 3);
  a.capacity = 1000;
  EXPECT_EQ(DraStvUtilsReadOFPRecords(&a), 0);
  EXPECT_EQ(a.wordsRead, 24);
  EXPECT_EQ(buffer[0], 30);
  EXPECT_EQ(a.resumeKey, 0);
  // Subcase 2 has no records; subcase 9 no ident.
  a.subcaseId = 2;
  EXPECT_EQ(DraStvUtilsReadOFPRecords(&a), DRA_STV_NO_DATA);
  a.subcaseId = 9;
  EXPECT_EQ(DraStvUtilsReadOFPRecords(&a), -1);
  // An id list that is missing, or no room: no data, nothing read.
  a.subcaseId = 1;
  a.idCount = 2;
  EXPECT_EQ(DraStvUtilsReadOFPRecords(&a), DRA_STV_NO_DATA);
  a.idCount = 0;
  a.capacity = 0;
  EXPECT_EQ(DraStvUtilsReadOFPRecords(&a), DRA_STV_NO_DATA);
  EXPECT_EQ(a.wordsRead, 0);
  // A server that has gone during the read releases every database.
  a.capacity = 1000;
  server.failures["records"] = DRA_STV_SERVER_STATUS_GONE;
  testing::internal::CaptureStdout();
  EXPECT_EQ(DraStvUtilsReadOFPRecords(&a), DRA_STV_SERVER_GONE);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(" >>> API Name: DraStvUtilsReadOFPRecords\n"),
            std::string::npos);
  EXPECT_EQ(DraStvDatabaseCount(), 0);
}

TEST_F(StvReaders, Sort2RecordsAreReadPerElementAndStamped) {
  DraStvDatablock* r = indexedOfp("OUGV2", 10, 6, 2);
  ASSERT_EQ(r->idents.size(), 3u);
  std::vector<int> buffer(100, -1);
  const int ids[] = {7, 8, 9};
  const int t = StandInRealBits(0.5f);
  DraStvOfpReadArgs a;
  a.record = r;
  a.buffer = buffer.data();
  a.capacity = 100;
  a.subcaseId = 5;
  a.value = t;
  a.tcode = 2001;
  a.ids = ids;
  a.idCount = 3;
  EXPECT_EQ(DraStvUtilsReadOFPRecords(&a), 0);
  EXPECT_EQ(a.valueForm, 2);
  EXPECT_EQ(a.wordsRead, 14);
  const std::vector<int> stamped = {t, 70, 1, 2, t, 80, 3, 4, 5, 6, t, 90, 7, 8};
  EXPECT_EQ(std::vector<int>(buffer.begin(), buffer.begin() + 14), stamped);
  // A negative id count reads without stamping.
  std::fill(buffer.begin(), buffer.end(), -1);
  a.idCount = -3;
  EXPECT_EQ(DraStvUtilsReadOFPRecords(&a), 0);
  EXPECT_EQ(buffer[1], 0);
  EXPECT_EQ(buffer[5], 0);
  // The second element's record does not fit: status 5, resume at it.
  a.idCount = 3;
  a.capacity = 8;
  EXPECT_EQ(DraStvUtilsReadOFPRecords(&a), DRA_STV_MORE_DATA);
  EXPECT_EQ(a.wordsRead, 4);
  EXPECT_EQ(a.resumeKey, 8);
}

TEST_F(StvReaders, KeyedRecordsGoOnWhereTheBufferWasFull) {
  DraStvDatablock* r = enter("GEOM1S", 9, DRA_STV_IFP_LIST);
  const int pairs[] = {10, 1, 20, 1, 30, 1};
  std::vector<int> buffer(5, -1);
  int words = -1, progress = 0, status = -1;
  struct Step {
    int capacity, status, words, progress;
    std::vector<int> head;
  };
  const Step steps[] = {
      {5, DRA_STV_MORE_DATA, 3, 1, {10, 1, 2}}, {5, DRA_STV_MORE_DATA, 4, 2, {20, 3, 4, 5}}, {5, 0, 2, 0, {30, 6}}};
  for (const Step& s : steps) {
    EXPECT_EQ(DraStvUtilsReadKeyedRecords(r, buffer.data(), s.capacity, pairs, 3, &words, &progress, &status),
              s.status);
    EXPECT_EQ(words, s.words);
    EXPECT_EQ(progress, s.progress);
    EXPECT_EQ(std::vector<int>(buffer.begin(), buffer.begin() + words), s.head);
  }
  // The next record does not fit: an error with message 4012030, not the
  // end of the data.
  progress = 1;
  gReaderForms.clear();
  const UiFormHook before = UiSetFormHook(readerForm);
  EXPECT_EQ(DraStvUtilsReadKeyedRecords(r, buffer.data(), 2, pairs, 3, &words, &progress, &status),
            DRA_STV_RECORD_TOO_LONG);
  UiSetFormHook(before);
  EXPECT_EQ(progress, 1);
  EXPECT_EQ(gReaderForms, std::vector<int>{4012030});
  DraStvDatablock* unindexed = enter("GEOM2S", 12, DRA_STV_IFP_LIST);
  progress = 0;
  EXPECT_EQ(DraStvUtilsReadKeyedRecords(unindexed, buffer.data(), 5, pairs, 3, &words, &progress, &status),
            DRA_STV_NOT_INDEXED);
}

TEST_F(StvReaders, CaseKeysAndSubcaseRecordsOfIdents) {
  DraStvDatablock* s1 = indexedOfp("OUGV1", 7, 1, 1);
  // The ident list holds subcase 1 at ident 1 and subcase 2 at ident 2;
  // ident 3 repeats subcase 2.
  ASSERT_EQ(s1->idents.size(), 2u);
  struct Case {
    int ident, key, recordIdent;
  };
  const Case cases[] = {{1, 1, 1}, {2, 2, 2}, {3, 2, 2}};
  for (const Case& c : cases) {
    int count = 0;
    EXPECT_EQ(DraStvUtilsCountCaseKeys(s1, c.ident, &count), 0);
    EXPECT_EQ(count, 1);
    std::vector<int> keys;
    EXPECT_EQ(DraStvUtilsGetCaseKeys(s1, c.ident, &keys), 0);
    EXPECT_EQ(keys, std::vector<int>{c.key}) << c.ident;
    DraStvSubcaseRecord rec;
    EXPECT_EQ(DraStvUtilsFindSubcaseRecord(s1, c.ident, &rec), 0);
    EXPECT_EQ(rec.ident, c.recordIdent) << c.ident;
    EXPECT_EQ(rec.subcaseId, c.key) << c.ident;
  }
  // SORT2 statics: the case keys are the key values of the ident.
  DraStvDatablock* s2 = indexedOfp("OUGV2", 10, 1, 2);
  server.datablocks[3].identKeys[2] = {4, 6, 8};
  int count = 0;
  EXPECT_EQ(DraStvUtilsCountCaseKeys(s2, 2, &count), 0);
  EXPECT_EQ(count, 3);
  std::vector<int> keys;
  EXPECT_EQ(DraStvUtilsGetCaseKeys(s2, 2, &keys), 0);
  EXPECT_EQ(keys, (std::vector<int>{4, 6, 8}));
  DraStvSubcaseRecord rec;
  EXPECT_EQ(DraStvUtilsFindSubcaseRecord(s2, 2, &rec), 0);
  EXPECT_EQ(rec.ident, 2);
  EXPECT_EQ(rec.elementId, 8);
  EXPECT_EQ(rec.value.i, 4);
  EXPECT_EQ(DraStvUtilsFindSubcaseRecord(s2, 7, &rec), 0);
  EXPECT_EQ(rec.ident, 0);
}

TEST(StvRecordInfo, ComponentCountOfDataTypes) {
  const int expected[] = {0, 1, 3, 6, 6, 6, 0};
  for (int type = 0; type <= 6; ++type) EXPECT_EQ(DraStvComponentCount(type), expected[type]) << type;
  EXPECT_EQ(DraStvComponentCount(-1), 0);
}

TEST_F(StvReaders, NodalRecordInfoThroughMasterMapAndResultType) {
  // Real displacements (table code 1, numeric form 1) go to collector 1;
  // result type 12 was added under nodal row 1 (data type 2, form 1) there.
  ASSERT_EQ(DraStvAddResultType(12, 1, 0, 2, 0, 1, 1), 0);
  // A row of numerical form 5, added for result type 13 under collector 1.
  int form5 = 0;
  for (int row = 1; row < 400 && form5 == 0; ++row) {
    int p = 0, s = 0, d = 0, f = 0;
    if (DraStvGetNodalResDef(row, &p, &s, &d, &f) == 0 && f == 5) form5 = row;
  }
  struct Case {
    int numericForm, tableCode, resultType, status, dataType, flag;
  };
  std::vector<Case> cases = {
      {1, 1, 12, 0, 2, 0},   // found
      {2, 1, 12, 1, -1, 0},  // no master-map row for real/imaginary displacements
      {3, 1, 12, 1, -1, 0},  // collector 3: the result type has no row there
      {1, 1, 99, 1, -1, 0},  // unknown result type
  };
  if (form5 != 0) {
    int p = 0, s = 0, d = 0, f = 0;
    DraStvGetNodalResDef(form5, &p, &s, &d, &f);
    ASSERT_EQ(DraStvAddResultType(13, 1, 0, d, 0, form5, 1), 0);
    cases.push_back({1, 1, 13, 0, d, 1});
  }
  for (const Case& c : cases) {
    int dataType = -1, flag = -1;
    EXPECT_EQ(DraStvNodalRecordInfo(&dataType, c.numericForm, c.tableCode, 0, c.resultType, 0, &flag), c.status)
        << c.numericForm << " " << c.resultType;
    EXPECT_EQ(dataType, c.dataType) << c.numericForm << " " << c.resultType;
    EXPECT_EQ(flag, c.flag) << c.numericForm << " " << c.resultType;
  }
}

}  // namespace
