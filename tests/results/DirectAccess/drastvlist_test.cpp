// List results of the structural-solver plug-in (analysis code 5): a
// registered solver database of three grids and two rods, attached through
// the transport against the stand-in server; nodal and element reads on the
// file's own ids and through the transport on database ids, count queries,
// and requests the client refuses, against values worked by hand from the
// fixture.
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
#include "results/DirectAccess/drablocks.h"
#include "results/DirectAccess/drastore.h"
#include "results/DirectAccess/dratransport.h"
#include "results/DirectAccess/qryelempos.h"
#include "results/DirectAccess/stvconnect.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvelemresmap.h"
#include "results/DirectAccess/stvmerge.h"
#include "results/DirectAccess/stvpositions.h"
#include "results/DirectAccess/stvreaders.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvresdef.h"
#include "results/DirectAccess/stvresulttype.h"
#include "results/DirectAccess/stvserver.h"
#include "tests/db/util/imdb/imdbTestUtil.h"
#include "tests/results/DirectAccess/stvsolverfixture.h"
#include "tests/results/DirectAccess/stvstandin.h"
#include "utilities/memory/mem.h"

namespace {

class DraStvListResults : public imdbtest::ImdbSession {
 protected:
  void SetUp() override {
    ImdbSession::SetUp();
    DraDisconnectAll();
    DraDataStoreFreeAll();
    DraInstallStvPlugin();
    ASSERT_NO_FATAL_FAILURE(folder_.SetUp("drastvl", "truss"));
    stvfix::DbsetInfo().master = 1;
    const std::string master = folder_.master;
    fixture();
    int set = 0;
    ASSERT_EQ(DbSetExternalResultsFile(master.c_str(), 5, 1, nullptr, nullptr, nullptr, &fileId_, &set), 0);
    ASSERT_EQ(DbFCreateParamSetEntry(set, "JOBNAME", 4, 0.0f, "truss", 0), 0);
    testing::internal::CaptureStdout();
    const int st = DraAttachFile(fileId_, 5, "truss", nullptr, &transport_, 0);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(st, 0);
    ASSERT_NE(transport_, nullptr);
    plugin_ = DraFindPlugin(5);
    ASSERT_NE(plugin_, nullptr);
    ASSERT_NE(plugin_->listResults, nullptr);
    database_ = transport_->Handle();
    axial_ = DraStvElemResultTypeId(1);
  }
  void TearDown() override {
    DraDisconnectAll();
    DraDataStoreFreeAll();
    folder_.TearDown();
    ImdbSession::TearDown();
  }

  // The truss of three grids and two rods.
  void fixture() { stvfix::TrussDatablocks(server_, 3); }

  // The client's result case of load case `lc` and the one layer position
  // of a result type in it.
  int resultCase(int lc) { return stvfix::ResultCaseOf(database_, lc); }
  int layer(int resultCase, int resultType) { return stvfix::LayerOf(database_, resultCase, resultType); }

  // A request on the file's ids with arrays for four sets per id, every
  // entry marked -7.
  struct Request {
    std::vector<int> ids, perId, positions, frameTypes, frameIds;
    std::vector<float> values;
    DraListRequest r;
  };
  Request request(int subcase, int resultType, const std::vector<int>& ids, bool positions) {
    Request q;
    q.ids = ids;
    const size_t n = ids.size() * 4;
    q.perId.assign(ids.size(), -7);
    q.positions.assign(n, -7);
    q.frameTypes.assign(n, -7);
    q.frameIds.assign(n, -7);
    q.values.assign(n * 6, -7.0f);
    q.r.resultCaseId = resultCase(subcase);
    q.r.resultTypeId = resultType;
    q.r.layerId = layer(q.r.resultCaseId, resultType);
    q.r.entityCount = static_cast<int>(ids.size());
    q.r.entityIds = q.ids.data();
    q.r.setsPerEntity = q.perId.data();
    q.r.positionIds = positions ? q.positions.data() : nullptr;
    q.r.frameTypes = q.frameTypes.data();
    q.r.frameIds = q.frameIds.data();
    q.r.values = q.values.data();
    return q;
  }
  int list(DraListRequest* r) { return plugin_->listResults(database_, r); }

  // The client's element position of the rods' middle: the point at 0.5
  // along the rod (the ends are registered too).
  int centroidPosition() {
    EXPECT_EQ(DraStvSetCurrentDatabase(database_), 0);
    for (int i = 0; i < DraStvElementPositionCount(); ++i)
      if (const DraStvElementPosition* p = DraStvElementPositionAt(i); p && p->coords[0] == 0.5f) return p->id;
    return 0;
  }

  StvStandIn server_;
  stvfix::SolverFolder folder_;
  int fileId_ = 0, database_ = 0, axial_ = 0;
  DataTransport* transport_ = nullptr;
  const DraPlugin* plugin_ = nullptr;
};

TEST_F(DraStvListResults, NodalReadsGiveTheGridsWithValuesAndOneSetEach) {
  for (int s = 1; s <= 2; ++s) {
    // Grid 7 is not in the file.
    Request q = request(s, 10001, {3, 7, 1}, false);
    ASSERT_EQ(list(&q.r), 0) << s;
    EXPECT_EQ(q.r.entityCount, 2);
    EXPECT_EQ(q.r.setCount, 2);
    // The ids with values at the front, in the file's order.
    EXPECT_EQ(q.ids[0], 1);
    EXPECT_EQ(q.ids[1], 3);
    EXPECT_EQ(q.perId[0], 1);
    EXPECT_EQ(q.perId[1], 1);
    EXPECT_EQ(q.perId[2], -7);
    // Translations (g + s, 2 g, -s); no values past the second set.
    const float expected[6] = {1.0f + s, 2.0f, -1.0f * s, 3.0f + s, 6.0f, -1.0f * s};
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(q.values[static_cast<size_t>(k)], expected[k]) << k;
    EXPECT_FLOAT_EQ(q.values[6], -7.0f);
    // Grid 1 in the basic frame, grid 3 in frame 5 (frame type 3: a frame
    // id).
    EXPECT_EQ(q.frameTypes[0], 3);
    EXPECT_EQ(q.frameIds[0], 0);
    EXPECT_EQ(q.frameTypes[1], 3);
    EXPECT_EQ(q.frameIds[1], 5);
  }
}

TEST_F(DraStvListResults, ElementReadsGiveTheirSetsWithPositions) {
  const int centroid = centroidPosition();
  ASSERT_GT(centroid, 0);
  Request q = request(2, axial_, {102, 55, 101}, true);
  ASSERT_EQ(list(&q.r), 0);
  EXPECT_EQ(q.r.entityCount, 2);
  EXPECT_EQ(q.r.setCount, 2);
  EXPECT_EQ(q.ids[0], 101);
  EXPECT_EQ(q.ids[1], 102);
  EXPECT_EQ(q.perId[0], 1);
  EXPECT_EQ(q.perId[1], 1);
  EXPECT_EQ(q.positions[0], centroid);
  EXPECT_EQ(q.positions[1], centroid);
  EXPECT_EQ(q.positions[2], -7);
  // Axial force, then the two zero components of the record.
  EXPECT_FLOAT_EQ(q.values[0], 10102.0f);
  EXPECT_FLOAT_EQ(q.values[1], 0.0f);
  EXPECT_FLOAT_EQ(q.values[3], 10202.0f);
}

TEST_F(DraStvListResults, CountQueriesAnswerTheSetsAndTouchNothing) {
  struct Case {
    int resultType;
    std::vector<int> ids;
    int sets;
  };
  const Case cases[] = {{10001, {1, 2, 3, 9}, 3}, {axial_, {101, 102}, 2}, {axial_, {101}, 1}, {10001, {8, 9}, 0}};
  for (const Case& c : cases) {
    Request q = request(1, c.resultType, c.ids, false);
    DraListRequest r = q.r;
    r.setCount = -1;
    r.setsPerEntity = r.positionIds = r.frameTypes = r.frameIds = nullptr;
    r.values = nullptr;
    ASSERT_EQ(list(&r), 0) << c.resultType;
    EXPECT_EQ(r.setCount, c.sets) << c.resultType << " " << c.ids.size();
    EXPECT_EQ(q.ids, c.ids);
  }
  // Nothing held between requests: a release request answers 0.
  Request q = request(1, 10001, {1}, false);
  q.r.setCount = -2;
  EXPECT_EQ(list(&q.r), 0);
  EXPECT_EQ(q.r.setCount, -2);
}

TEST_F(DraStvListResults, RefusedRequestsGiveTheClientsStatuses) {
  // No id with values: 400002, nothing written.
  Request none = request(1, 10001, {8, 9}, false);
  EXPECT_EQ(list(&none.r), DRA_STV_NO_SERVER_DATA);
  EXPECT_FLOAT_EQ(none.values[0], -7.0f);
  // A result type the file does not hold: 1.
  Request unknown = request(1, 10099, {1}, false);
  EXPECT_EQ(list(&unknown.r), 1);
  // A read without values: no data; a database the client does not know.
  Request bare = request(1, 10001, {1}, false);
  bare.r.values = nullptr;
  EXPECT_EQ(list(&bare.r), DRA_STV_NO_DATA);
  Request lost = request(1, 10001, {1}, false);
  EXPECT_NE(plugin_->listResults(database_ + 40, &lost.r), 0);
  // An empty request reads nothing.
  Request empty = request(1, 10001, {}, false);
  EXPECT_EQ(list(&empty.r), 0);
  EXPECT_EQ(empty.r.setCount, 0);
}

// Database ids mapped to the file's by the data store: the element read
// through the transport replaces the id array by one id per set and gives
// database position ids.
TEST_F(DraStvListResults, ReadsThroughTheTransportOnDatabaseIds) {
  const int centroid = centroidPosition();
  auto pair = [&](int kind, int dbId, int nativeId) {
    ASSERT_EQ(DraDataStoreReserve(1, kind), 0);
    DraEntityRecord* rec = DraEntityRecordNew(dbId);
    ASSERT_EQ(DraEntityRecordAddFile(rec, fileId_, nativeId), 0);
    ASSERT_EQ(DraDataStoreInsert(kind, rec), 0);
  };
  const int nativeCase = resultCase(2);
  const int nativeLayer = layer(nativeCase, axial_);
  pair(DRA_KIND_RESULT_CASE, 31, nativeCase);
  pair(DRA_KIND_RESULT_TYPE, 41, axial_);
  pair(DRA_KIND_RESULT_TYPE, 42, 10001);
  pair(DRA_KIND_LAYER_POSITION, 51, nativeLayer);
  pair(DRA_KIND_ELEMENT_POSITION, -4, centroid);

  auto* ids = static_cast<int*>(MEM_ALLOC(MEM_APPL_POST, sizeof(int) * 3));
  ids[0] = 102;
  ids[1] = 101;
  std::vector<int> positions(8, -7), frameTypes(8, -7), frameIds(8, -7);
  std::vector<float> values(24, -7.0f);
  DraListRequest r;
  r.resultCaseId = 31;
  r.resultTypeId = 41;
  r.layerId = 51;
  r.entityCount = 2;
  r.entityIds = ids;
  r.positionIds = positions.data();
  r.frameTypes = frameTypes.data();
  r.frameIds = frameIds.data();
  r.values = values.data();
  ASSERT_EQ(transport_->DraGetListResults(&r), 0);
  ASSERT_EQ(r.setCount, 2);
  EXPECT_EQ(std::vector<int>(r.entityIds, r.entityIds + 3), (std::vector<int>{101, 102, -1}));
  EXPECT_EQ(positions[0], -4);
  EXPECT_EQ(positions[1], -4);
  EXPECT_FLOAT_EQ(values[0], 10102.0f);
  EXPECT_FLOAT_EQ(values[3], 10202.0f);
  EXPECT_EQ(r.resultCaseId, 31);
  MEM_FREE(MEM_APPL_POST, r.entityIds);

  // A nodal read of grid 2 in the layer of the displacements.
  pair(DRA_KIND_LAYER_POSITION, 52, layer(nativeCase, 10001));
  int grid = 2;
  float d[3] = {};
  int frameType = -7, frameId = -7;
  DraListRequest n;
  n.resultCaseId = 31;
  n.resultTypeId = 42;
  n.layerId = 52;
  n.entityCount = 1;
  n.entityIds = &grid;
  n.frameTypes = &frameType;
  n.frameIds = &frameId;
  n.values = d;
  ASSERT_EQ(transport_->DraGetListResults(&n), 0);
  EXPECT_EQ(n.setCount, 1);
  EXPECT_FLOAT_EQ(d[0], 4.0f);
  EXPECT_FLOAT_EQ(d[1], 4.0f);
  EXPECT_FLOAT_EQ(d[2], -2.0f);
  EXPECT_EQ(frameType, 3);
  EXPECT_EQ(frameId, 0);

  // The client's failure reaches the caller as the transport's.
  grid = 9;
  testing::internal::CaptureStdout();
  EXPECT_EQ(transport_->DraGetListResults(&n), DRA_STS_TRANSPORT_FAILED);
  testing::internal::GetCapturedStdout();
}

}  // namespace
