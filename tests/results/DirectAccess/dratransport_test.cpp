// The results-access transport: ids mapped between the model database and
// a results file, element reads that replace the id array, the messages of
// attachment statuses, and registered solver databases attached through the
// structural-solver client against the stand-in server and detached again.
#include "results/DirectAccess/dratransport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "db/fa/lc/dbparamset.h"
#include "db/results/resload/dbextfile.h"
#include "results/DirectAccess/draparams.h"
#include "results/DirectAccess/drastore.h"
#include "results/DirectAccess/qryelempos.h"
#include "results/DirectAccess/stvconnect.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvserver.h"
#include "tests/db/util/imdb/imdbTestUtil.h"
#include "tests/results/DirectAccess/stvsolverfixture.h"
#include "tests/results/DirectAccess/stvstandin.h"
#include "utilities/memory/mem.h"

namespace {

// ---- a plug-in on the file's own ids -----------------------------------------------------------

std::vector<DraListRequest> gTrSeen;

// Element 5 has two sets at native positions 40 and 41, element 6 none.
int trList(int, DraListRequest* r) {
  // The copy is taken before the request is edited below, so the counts and ids stay as the
  // transport passed them. The array pointers are copied as pointers, so entries read through them
  // later would show the edits.
  gTrSeen.push_back(*r);
  if (r->resultCaseId != 700) return 3;
  int k = 0;
  // Compacts the id array in place: k never passes i, so no id is overwritten before it is read.
  // For {5, 6}, i = 0 keeps 5 and makes k 1, i = 1 drops 6, and entityCount becomes 1.
  for (int i = 0; i < r->entityCount; ++i)
    if (r->entityIds[i] == 5) r->entityIds[k++] = 5;
  r->entityCount = k;
  // No element with data still counts as success: zero sets, status 0 and the output arrays
  // untouched.
  if (k == 0) {
    r->setCount = 0;
    return 0;
  }
  // Written without a null check, although the test's request never sets this array, so the
  // transport has to supply one for the call.
  r->setsPerEntity[0] = 2;
  r->positionIds[0] = 40;
  r->positionIds[1] = 41;
  // One value per set, in the same order as the positions: 1.5 belongs to native position 40, 2.5
  // to 41.
  r->values[0] = 1.5f;
  r->values[1] = 2.5f;
  r->setCount = 2;
  return 0;
}

// Stores one record under the database id, holding a single pair of file and native id. Room is
// reserved before the insert. A failed ASSERT leaves only this helper, so the calling SetUp would
// run on.
void trPair(int kind, int dbId, int fileId, int nativeId) {
  ASSERT_EQ(DraDataStoreReserve(1, kind), 0);
  DraEntityRecord* rec = DraEntityRecordNew(dbId);
  ASSERT_EQ(DraEntityRecordAddFile(rec, fileId, nativeId), 0);
  ASSERT_EQ(DraDataStoreInsert(kind, rec), 0);
}

class DraTransportMap : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store and gTrSeen are shared by the whole process, so entries left by an earlier test
    // would otherwise answer these lookups.
    DraDataStoreFreeAll();
    gTrSeen.clear();
    trPair(DRA_KIND_RESULT_CASE, 7, 3, 700);
    trPair(DRA_KIND_RESULT_CASE, 8, 4, 800);  // another file's case
    trPair(DRA_KIND_RESULT_TYPE, 11, 3, 1100);
    trPair(DRA_KIND_LAYER_POSITION, 2, 3, 20);
    // A negative database id is an ordinary id here, so a mapped result of -1 must not be taken
    // for "not found".
    trPair(DRA_KIND_ELEMENT_POSITION, -1, 3, 40);
    trPair(DRA_KIND_ELEMENT_POSITION, 9, 3, 41);
  }
  void TearDown() override { DraDataStoreFreeAll(); }
  DraPlugin plugin() const {
    DraPlugin p;
    p.analysisCode = 9;
    p.listResults = trList;
    return p;
  }
};

TEST_F(DraTransportMap, AnElementReadMapsIdsBothWaysAndReplacesTheIdArray) {
  DataTransport t(3, 9, plugin(), 1);
  // Allocated from the pool rather than the stack because the read replaces the array. Afterwards
  // the test frees only r.entityIds, under the same tag.
  auto* ids = static_cast<int*>(MEM_ALLOC(MEM_APPL_POST, sizeof(int) * 3));
  ids[0] = 5;
  ids[1] = 6;
  int positions[4] = {}, frames[4] = {}, types[4] = {};
  float values[4] = {};
  DraListRequest r;
  r.resultCaseId = 7;
  r.resultTypeId = 11;
  r.layerId = 2;
  r.entityCount = 2;
  r.entityIds = ids;
  r.positionIds = positions;
  r.frameIds = frames;
  r.frameTypes = types;
  r.values = values;
  ASSERT_EQ(t.DraGetListResults(&r), 0);
  // The plug-in saw the file's ids.
  ASSERT_EQ(gTrSeen.size(), 1u);
  EXPECT_EQ(gTrSeen[0].resultCaseId, 700);
  EXPECT_EQ(gTrSeen[0].resultTypeId, 1100);
  EXPECT_EQ(gTrSeen[0].layerId, 20);
  // Two sets of element 5, a spare entry after them, database positions.
  ASSERT_EQ(r.setCount, 2);
  EXPECT_NE(r.entityIds, ids);
  // The ids are now one per set instead of one per element: 5 appears twice for its two sets, 6 is
  // gone because it had none, and -1 fills the third entry.
  EXPECT_EQ(std::vector<int>(r.entityIds, r.entityIds + 3), (std::vector<int>{5, 5, -1}));
  // The native positions 40 and 41 come back through the pairs made in SetUp, as -1 and 9.
  EXPECT_EQ(positions[0], -1);
  EXPECT_EQ(positions[1], 9);
  EXPECT_EQ(r.setsPerEntity, nullptr);
  // The plug-in was given 700, yet the caller finds its own database id in the request again.
  EXPECT_EQ(r.resultCaseId, 7);
  MEM_FREE(MEM_APPL_POST, r.entityIds);
}

TEST_F(DraTransportMap, IdsWithoutAPairForTheFileAreRefused) {
  DataTransport t(3, 9, plugin(), 1);
  int id = 5;
  float values[2] = {};
  struct Case {
    int resultCase, resultType, layer;
  };
  // Another file's result case, an unknown type, an unknown layer.
  for (const Case& c : {Case{8, 11, 2}, Case{7, 12, 2}, Case{7, 11, 5}}) {
    DraListRequest r;
    r.resultCaseId = c.resultCase;
    r.resultTypeId = c.resultType;
    r.layerId = c.layer;
    r.entityCount = 1;
    // A stack variable will do here because each request is refused before any id array is
    // replaced.
    r.entityIds = &id;
    r.values = values;
    EXPECT_EQ(t.DraGetListResults(&r), DRA_STS_TRANSPORT_FAILED);
  }
  // All three requests were refused during mapping, before the plug-in was called.
  EXPECT_TRUE(gTrSeen.empty());
  // A disconnected transport answers nothing.
  EXPECT_EQ(t.Disconnect(), 0);
  DraListRequest r;
  r.resultCaseId = 7;
  r.resultTypeId = 11;
  EXPECT_EQ(t.DraGetListResults(&r), DRA_STS_TRANSPORT_FAILED);
  EXPECT_EQ(t.DraGetOpaqueData(10600, nullptr, nullptr), DRA_STS_TRANSPORT_FAILED);
}

TEST(DraReportAttachStatus, StatusesGiveTheirMessages) {
  // Each pair is a status and the message number returned for it, 0 meaning none. The mapping does
  // not go by ranges: 400005 and 400007 share 4012371, while 400006 between them gives 0.
  const std::pair<int, int> cases[] = {{100001, 4012372},  {100015, 4012372}, {100010, 0},       {400004, 4012370},
                                       {4012370, 4012370}, {400005, 4012371}, {400007, 4012371}, {4012376, 4012376},
                                       {4012379, 4012379}, {4012381, 0},      {400006, 0},       {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(DraReportAttachStatus(c.first, "bracket.MASTER"), c.second) << c.first;
}

TEST(DraMonitorRes, TheFlagFollowsTheMonitorsUses) {
  EXPECT_EQ(DraMonitorActive(), 0);
  {
    // Construction already counts as one use. Use() adds a second, so the first End() leaves the
    // flag at 1 and only the second clears it.
    DraMonitorRes m;
    EXPECT_EQ(DraMonitorActive(), 1);
    m.Use();
    m.End();
    EXPECT_EQ(DraMonitorActive(), 1);
    m.End();
    EXPECT_EQ(DraMonitorActive(), 0);
    // Raises the flag again with no use outstanding, so the check after the block shows that the
    // destructor clears it too.
    DraMonitorRes::SetFlag(1);
  }
  EXPECT_EQ(DraMonitorActive(), 0);
}

// ---- registered databases through the structural-solver client ------------------------------

class DraAttach : public imdbtest::ImdbSession {
 protected:
  void SetUp() override {
    ImdbSession::SetUp();
    StandInResetClient();
    DraDisconnectAll();
    DraInstallStvPlugin();
    ASSERT_NO_FATAL_FAILURE(folder_.SetUp("draatt", "bracket", ::testing::TempDir()));
    stvfix::DbsetInfo().master = 1;
    master_ = folder_.master;
    int set = 0;
    // Registers the master file under analysis code 5. The file id and parameter set returned here
    // are what attaching and the JOBNAME entry depend on.
    ASSERT_EQ(DbSetExternalResultsFile(master_.c_str(), 5, 1, nullptr, nullptr, nullptr, &fileId_, &set), 0);
    ASSERT_EQ(DbFCreateParamSetEntry(set, "JOBNAME", 4, 0.0f, "bracket", 0), 0);
  }
  void TearDown() override {
    // Connections are dropped while the folder and the database session still exist.
    DraDisconnectAll();
    folder_.TearDown();
    ImdbSession::TearDown();
  }
  // Displacements of statics subcases 1 and 2, or only grid-point
  // stresses, which give no load case.
  void displacements(bool withLoadCases = true) {
    // Both variants carry identifications for subcases 1 and 2; just the table code and the
    // datablock name differ.
    const int tcode = withLoadCases ? 1 : 26;
    StandInDatablock& d = stvfix::AddDatablock(server_, withLoadCases ? "OUGV1" : "OGS1", 12, 7);
    d.relations["subindex"] =
        stvfix::RelationWords({stvfix::StaticsIdent(tcode, 0, 1, 0, 2), stvfix::StaticsIdent(tcode, 0, 2, 0, 2)});
    d.identTexts[{"TITLE", 1}] = "TENSION";
  }
  int attach(DataTransport** t) {
    // Output is held back and repeated on stderr if the attach fails, so a successful attach stays
    // quiet and a refused one can still be diagnosed.
    testing::internal::CaptureStdout();
    const int st = DraAttachFile(fileId_, 5, "bracket", nullptr, t, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    if (st != 0) std::fprintf(stderr, "%s", out.c_str());
    return st;
  }
  bool registered() const {
    char name[256];
    int code = 0, set = 0;
    // Only the "unknown file" status counts as unregistered; any other failure would read as
    // registered.
    return DraGetResFileName(fileId_, &code, &set, name) != DB_STS_RESULTS_FILE_UNKNOWN;
  }
  StvStandIn server_;
  stvfix::SolverFolder folder_;
  std::string master_;
  int fileId_ = 0;
};

TEST_F(DraAttach, ARegisteredDatabaseIsAttachedOnceAndDetached) {
  displacements();
  char name[256];
  int code = 0, set = 0;
  // Also fetches the parameter set number that DraDetachFile needs further down.
  ASSERT_EQ(DraGetResFileName(fileId_, &code, &set, name), 0);
  EXPECT_EQ(std::string(name), master_);
  EXPECT_EQ(code, 5);
  DataTransport* t = nullptr;
  ASSERT_EQ(attach(&t), 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->FileId(), fileId_);
  EXPECT_EQ(DraStvDatabaseCount(), 1);
  DraConnectionRecord record;
  // Only the file id is filled in; the check looks up the connection and supplies the transport.
  record.fileId = fileId_;
  ASSERT_EQ(DraCheckConnection(&record), 0);
  EXPECT_EQ(record.transport, t);
  // A second attach finds the connection.
  DataTransport* again = nullptr;
  ASSERT_EQ(attach(&again), 0);
  EXPECT_EQ(again, t);
  EXPECT_EQ(DraConnectionCount(), 1);
  // Detaching releases the client's database, stops the server and
  // deletes the registration.
  EXPECT_EQ(DraDetachFile(fileId_, set), 0);
  EXPECT_EQ(DraConnectionCount(), 0);
  EXPECT_EQ(DraStvDatabaseCount(), 0);
  EXPECT_EQ(DraStvServerCount(), 0);
  EXPECT_FALSE(registered());
  // Cleared because the pointer still names the detached transport.
  record.transport = nullptr;
  EXPECT_EQ(DraCheckConnection(&record), 1);
}

TEST_F(DraAttach, RefusedAttachmentsGiveTheirStatuses) {
  DataTransport* t = nullptr;
  // The database check fails: 4012020, the registration stays.
  stvfix::DbsetStatus() = 2;
  // Load cases are present, so the failed database check is the one reason for this refusal.
  displacements();
  EXPECT_EQ(attach(&t), DRA_STS_ATTACH_FAILED);
  EXPECT_TRUE(registered());
  EXPECT_EQ(DraConnectionCount(), 0);
  // A database without load cases: detached, its registration deleted.
  stvfix::DbsetStatus() = 0;
  // displacements() adds to the server's datablocks. Without the clear, the OUGV1 block from the
  // first attempt would still supply load cases and the attach would not be refused for lacking
  // them.
  server_.datablocks.clear();
  displacements(false);
  EXPECT_EQ(attach(&t), DRA_STS_ATTACH_FAILED);
  // Unlike the failed check above, which left the registration in place, this refusal comes late
  // enough to remove it.
  EXPECT_FALSE(registered());
  EXPECT_EQ(DraStvDatabaseCount(), 0);
  // No plug-in serves analysis code 2; an unregistered file.
  EXPECT_EQ(DraAttachFile(fileId_, 2, "bracket", nullptr, &t, 0), DRA_STS_ATTACH_FAILED);
  EXPECT_EQ(DraAttachFile(fileId_ + 50, 5, "bracket", nullptr, &t, 0), DRA_STS_ATTACH_FAILED);
}

TEST_F(DraAttach, AParameterSetIsPackedInNameOrder) {
  int set = 0, id = 0;
  ASSERT_EQ(DbSetExternalResultsFile(master_.c_str(), 5, 1, nullptr, nullptr, nullptr, &id, &set), 0);
  // B_VERSION is entered before A_COUNT, so finding A_COUNT at index 0 shows sorting by name and
  // not by order of entry.
  ASSERT_EQ(DbFCreateParamSetEntry(set, "B_VERSION", 4, 0.0f, "2005", 0), 0);
  ASSERT_EQ(DbFCreateParamSetEntry(set, "A_COUNT", 1, 0.0f, "", 12), 0);
  int st = -1;
  DraJobParams* p = DraParamsPack(set, &st);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(st, 0);
  char value[DRA_PARAM_VALUE_ROOM];
  EXPECT_EQ(DraParamsGetValue(p, 0, value), 0);
  // The integer 12 was stored as a number but is handed out as text, like the string entry.
  EXPECT_STREQ(value, "12");
  EXPECT_EQ(DraParamsGetValue(p, 1, value), 0);
  EXPECT_STREQ(value, "2005");
  // Index 2 lies past the two entries added here and gives a non-zero status.
  EXPECT_EQ(DraParamsGetValue(p, 2, value), 2);
  DraParamsFree(p);
}

}  // namespace
