// Result query texts: the sort class of a text, the composition of element
// and nodal relations, the ply clause, the counting and text routines of
// the three tables, and the installation of a result's texts on the stand-in
// server; expected texts written out by hand from the formats.
#include "results/DirectAccess/stvquery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvreaders.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvresulttype.h"
#include "results/DirectAccess/stvserver.h"
#include "tests/results/DirectAccess/stvsolverfixture.h"
#include "tests/results/DirectAccess/stvstandin.h"

namespace {

// Text k starts at DRA_STV_QUERY_TEXT * k and is read as a null-terminated string, so the callers
// fill the buffer with zeros first; a slot that was never written then reads as an empty text.
std::vector<std::string> qtTexts(const std::vector<char>& buffer, int count) {
  std::vector<std::string> out;
  for (int k = 0; k < count; ++k) out.emplace_back(buffer.data() + DRA_STV_QUERY_TEXT * k);
  return out;
}

// Both words must occur, in letters of either case and anywhere in the text. FREQ alone in the
// third case leaves class 1, while the fourth gets class 2 from Time in the selection and fReQ in
// the where clause. An empty text counts as class 1.
TEST(StvQuery, SortClassNeedsBothFrequencyAndTime) {
  const struct {
    const char* text;
    int sortClass;
  } cases[] = {
      {"select(ekey,freq,time,fqts,MSA)", 2},
      {"select(EKEY,AS,ASR,nullrs,nullrs,TS,TSR,nullrs,nullrs)", 1},
      {"select(EKEY,FREQ,DT1)", 1},
      {"select(ekey,Time,dt1) where(fReQ>0)", 2},
      {"", 1},
  };
  for (const auto& c : cases) {
    int sortClass = 0;
    DraStvQuerySortClass(c.text, &sortClass);
    EXPECT_EQ(sortClass, c.sortClass) << c.text;
  }
}

// The call takes acode before tcode, the reverse of their order in the text. A zero element type
// or word count in the row drops its item: 33 and 20 yield eltype=33 and numwde=20, two zeros
// yield neither.
TEST(StvQuery, ElementRelationsInTheirThreeForms) {
  char buffer[DRA_STV_QUERY_TEXT];
  const DraStvElemQueryRow typed{7, 33, 20, "select(EKEY,SX)", ""};
  DraStvFormatElemRelation(typed, buffer, 10, 4);
  EXPECT_STREQ(buffer, "relation(tcode=4, acode=10, eltype=33 ,numwde=20  ), select(EKEY,SX) ");
  const DraStvElemQueryRow untyped{7, 0, 20, "select(EKEY,SX)", "where(SX>0)"};
  // An approach code of -1 leaves out acode here, where the row has no element type. The typed
  // text of key 151 further down prints acode=-1 instead.
  DraStvFormatElemRelation(untyped, buffer, -1, 4);
  EXPECT_STREQ(buffer, "relation(tcode=4 ,numwde=20  ), select(EKEY,SX)  where(SX>0)");
  const DraStvElemQueryRow plain{7, 0, 0, "select(EKEY,SX)", ""};
  DraStvFormatElemRelation(plain, buffer, 1, 4);
  EXPECT_STREQ(buffer, "relation(tcode=4, acode=1  ), select(EKEY,SX) ");
  // The ply form reads the where text as a format with the ply; a second
  // conversion stands as written.
  const DraStvElemQueryRow ply{7, 0, 0, "select(EKEY,SX)", "where(PLY=%d and %s)"};
  DraStvFormatElemRelationPly(ply, buffer, 1, 43, 3);
  EXPECT_STREQ(buffer, "relation(tcode=43, acode=1  ), select(EKEY,SX)  where(PLY=3 and %s)");
}

// Nodal rows have no element type: the key is followed directly by the word count, where 8 gives
// numwde=8 and 0 drops the item.
TEST(StvQuery, NodalRelationsAndThePlyClause) {
  char buffer[DRA_STV_QUERY_TEXT];
  DraStvFormatNodalRelation({1, 8, "select(EKEY,T1)", ""}, buffer, 10, 1);
  EXPECT_STREQ(buffer, "relation(tcode=1, acode=10, numwde=8 ), select(EKEY,T1) ");
  DraStvFormatNodalRelation({1, 0, "select(EKEY,T1)", "where(T1>0)"}, buffer, 10, 1);
  EXPECT_STREQ(buffer, "relation(tcode=1, acode=10 ), select(EKEY,T1)  where(T1>0)");
  // The clause goes in after the parenthesis that closes the selection, not after the one that
  // closes the relation, and what followed it, here " tail", is cut off.
  DraStvAddPlyWhere("relation(tcode=4, acode=1 ), select(EID,AF) tail", buffer, 3);
  EXPECT_STREQ(buffer, "relation(tcode=4, acode=1 ), select(EID,AF), where(PLY=3) ");
}

TEST(StvQuery, CountingAndTextRoutinesOfTheThreeTables) {
  // Grid point forces: two texts per key whatever the sort class, copied
  // unchanged.
  int n = 0;
  DraStvGpfQueryCount(7, 0, &n);
  EXPECT_EQ(n, 2);
  std::vector<char> buffer(DRA_STV_QUERY_TEXT * DRA_STV_QUERY_SLOTS, '\0');
  DraStvGpfQueryTexts(7, 0, 10, 19, 0, buffer.data());
  EXPECT_EQ(qtTexts(buffer, 2),
            (std::vector<std::string>{"relation(tcode=19),select(EKEY,F1,F2,F3) ",
                                      "select( EKEY,POS1,POS2) relation( tcode=19, keyname=eleindex),where(flag=-3)"}));
  int rows = 0;
  DraStvGpfQueryTable(&rows);
  EXPECT_EQ(rows, 20);
  // Element key 1: one SORT1 and one SORT2 text.
  int sort1 = 0, sort2 = 0;
  DraStvElemQueryCount(1, 1, &sort1);
  DraStvElemQueryCount(1, 2, &sort2);
  EXPECT_EQ(sort1, 1);
  EXPECT_EQ(sort2, 1);
  // Cleared again so that a text left by the previous call cannot pass for the result of a call
  // that writes nothing.
  std::fill(buffer.begin(), buffer.end(), '\0');
  DraStvElemQueryTexts(1, 2, 10, 1004, 0, buffer.data());
  EXPECT_EQ(
      qtTexts(buffer, 1)[0],
      "relation(tcode=1004, acode=10, eltype=1  ), select(ekey,fqts,loadid,freq,time,mode,AF,AFR,nullrs,nullrs) ");
  // A ply other than 0 outside TCODE 43 gets the ply clause.
  std::fill(buffer.begin(), buffer.end(), '\0');
  DraStvElemQueryTexts(1, 1, 10, 4, 2, buffer.data());
  EXPECT_EQ(qtTexts(buffer, 1)[0],
            "relation(tcode=4, acode=10, eltype=1  ), select(EID,AF,AFR,nullrs,nullrs), where(PLY=2) ");
  std::fill(buffer.begin(), buffer.end(), '\0');
  // The element type comes from the table row, not from the key: key 151 gives eltype=1.
  DraStvElemQueryTextsNoApproach(151, 2, 4, buffer.data());
  EXPECT_EQ(qtTexts(buffer, 1)[0],
            "relation(tcode=4, acode=-1, eltype=1  ), select(ekey,freq,time,fqts,MSA)  where( not isflag(MSA) )");
  // Nodal key 4 has only a SORT1 text; an unknown key has none.
  int nodal1 = 0, nodal2 = 0, unknown = 0;
  DraStvNodalQueryCount(4, 1, &nodal1);
  DraStvNodalQueryCount(4, 2, &nodal2);
  DraStvNodalQueryCount(98, 1, &unknown);
  EXPECT_EQ(nodal1, 1);
  EXPECT_EQ(nodal2, 0);
  EXPECT_EQ(unknown, 0);
  std::fill(buffer.begin(), buffer.end(), '\0');
  DraStvNodalQueryTexts(1, 1, 10, 1, 0, buffer.data());
  EXPECT_EQ(qtTexts(buffer, 1)[0], "relation(tcode=1, acode=10 ), select(EKEY,DT1,DT2,DT3,DT1R,DT2R,DT3R) ");
}

constexpr int kQtServer = 5;

// The client is reset before and after each test, so that no database or server of one test
// reaches the next. The datablocks built here are owned by the fixture and are not entered in the
// client's lists.
class StvQueryInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    StandInResetClient();
    database = stvfix::ServeDatabase(kQtServer, "/models/plate.MASTER");
  }
  void TearDown() override { StandInResetClient(); }

  // An output datablock whose ident 1 has the given ACODE and TCODE.
  DraStvDatablock* datablock(const char* name, int acode, int tcode) {
    // Each record is a separate allocation, so the pointer returned stays valid when a later call
    // makes the vector grow.
    records.push_back(std::make_unique<DraStvDatablock>());
    DraStvDatablock* r = records.back().get();
    std::strcpy(r->name, name);
    r->serverId = kQtServer;
    r->type = DRA_STV_OFP;
    r->databaseId = database;
    DraStvKeyRow row{};
    row.words[DRA_STV_KEY_ID1] = acode;
    row.words[DRA_STV_KEY_ID2] = tcode;
    DraStvBuildIdentTable(r, {row});
    return r;
  }

  StvStandIn server;
  int database = 0;
  std::vector<std::unique_ptr<DraStvDatablock>> records;
};

TEST_F(StvQueryInstall, TextsOfEachDatablockIdentAreInstalledAfterTheEmptySelection) {
  DraStvDatablock* a = datablock("OUGV1", 10, 1);
  DraStvDatablock* b = datablock("OUGV2", 60, 2001);
  // Each pair is a datablock's place in the list and an ident within it, both counted from 1.
  const std::vector<DraStvIndexLocation> list = {{1, 1}, {2, 1}};
  ASSERT_EQ(DraStvInstallResultSelects({1, 4}, DraStvNodalQueryCount, {a, b}, list, 0, DraStvNodalQueryTexts), 0);
  // The texts go location by location, with the keys in turn inside each. Keys 1 and 4 both have a
  // SORT1 text for tcode 1, but key 4 has none for the SORT2 code 2001, so the second datablock
  // adds one text.
  EXPECT_EQ(server.selects,
            (std::vector<std::string>{
                "select(nothing)",
                "relation(tcode=1, acode=10 ), select(EKEY,DT1,DT2,DT3,DT1R,DT2R,DT3R) ",
                "relation(tcode=1, acode=10 ), select(EKEY,DR1I,DR2I,DR3I) ",
                "relation(tcode=2001, acode=60 ), select(ekey,freq,time,fqts,DT1,DT2,DT3,DT1R,DT2R,DT3R) ",
            }));
}

// The element index selection goes once between the empty selection and the texts. The tcode of 4
// still comes from the ident, but its acode of 10 gives way to -1.
TEST_F(StvQueryInstall, TheIndexedFormInstallsTheElementIndexSelection) {
  DraStvDatablock* a = datablock("OEF1", 10, 4);
  ASSERT_EQ(DraStvInstallIndexedSelects({1}, DraStvElemQueryCount, {a}, {{1, 1}}, DraStvElemQueryTextsNoApproach), 0);
  EXPECT_EQ(server.selects, (std::vector<std::string>{
                                "select(nothing)",
                                "select(ekey,flag,pos1,pos2),relation(keyname=eleindex)",
                                "relation(tcode=4, acode=-1, eltype=1  ), select(EID,AF,AFR,nullrs,nullrs) ",
                            }));
}

TEST_F(StvQueryInstall, AServerFailureEndsTheInstallation) {
  DraStvDatablock* a = datablock("OUGV1", 10, 1);
  server.selectWord = 3;
  EXPECT_EQ(DraStvInstallResultSelects({1}, DraStvNodalQueryCount, {a}, {{1, 1}}, 0, DraStvNodalQueryTexts), 1);
  // The failure of "select(nothing)" ends it before any text of the key.
  EXPECT_EQ(server.selects, (std::vector<std::string>{"select(nothing)"}));
  // A failing server check ends it before anything is installed.
  server.selects.clear();
  server.selectWord = 0;
  server.flushWord = 4;
  EXPECT_EQ(DraStvInstallResultSelects({1}, DraStvNodalQueryCount, {a}, {{1, 1}}, 0, DraStvNodalQueryTexts), 1);
  EXPECT_TRUE(server.selects.empty());
}

}  // namespace
