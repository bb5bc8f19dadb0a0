// Direct-results data sources over a registered results file whose values
// a test plug-in serves from formulas: the factory, the transport found and
// attached on first use, nodal and element reads laid out like stored
// results, the counting and sizing element reads, and the statuses of a
// changed, missing or unknown file.
#include "results/DataRegister/drdirect.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/dbinit/dbanalysis.h"
#include "db/dbinit/dbcatalog.h"
#include "db/fa/lc/dblcquery.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/fa/lc/dbparamset.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/group/dbgroup.h"
#include "db/results/resaccess/respos.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resaccess/sumresinfo.h"
#include "db/results/resload/dbextfile.h"
#include "db/results/resload/dbsubcase.h"
#include "db/util/dbsession.h"
#include "platform/kdb/kdb.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drdesc.h"
#include "results/DataRegister/drfailed.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drregutil.h"
#include "results/DirectAccess/drastore.h"
#include "results/DirectAccess/dratransport.h"
#include "results/util/femindex.h"
#include "results/util/femlist.h"
#include "results/util/reslayer.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/results/DataRegister/drresultsmodel.h"

namespace {

// Native ids of the file.
constexpr int kDdCase = 7, kDdDisp = 70, kDdStress = 71, kDdLayer = 3;

// Displacement of node n and stress at node slot k of element e, as the
// file holds them.
void ddDisp(int n, float* v) {
  v[0] = static_cast<float>(n);
  v[1] = 10.0f * n;
  v[2] = 100.0f * n;
}
void ddStress(int e, int k, float* t) {
  for (int i = 0; i < 6; ++i) t[i] = 1000.0f * e + 100.0f * k + static_cast<float>(i);
}

struct DdLog {
  int connects = 0;
  int releases = 0;
  std::vector<int> setCounts;                // setCount of every request received
  std::vector<std::vector<int>> requestIds;  // ids of every request
  int failWith = 0;
};
DdLog gDd;

void ddConnect(const char*, const DraJobParams*, int* handle, int* status) {
  ++gDd.connects;
  *handle = 1;
  *status = 0;
}

int ddRelease(int) {
  ++gDd.releases;
  return 0;
}

// Nodes 1 to 6 have displacements; elements 1 and 2 have stresses at
// their four nodes, listed from the last node to the first.
int ddList(int, DraListRequest* r) {
  gDd.setCounts.push_back(r->setCount);
  gDd.requestIds.emplace_back(r->entityIds, r->entityIds + r->entityCount);
  if (r->setCount == -2) return 0;
  if (gDd.failWith) return gDd.failWith;
  if (r->resultCaseId != kDdCase || (r->layerId != kDdLayer && r->layerId != 0)) return 9;
  std::vector<int> have;
  for (int i = 0; i < r->entityCount; ++i) {
    const int id = r->entityIds[i];
    if (r->resultTypeId == kDdDisp && id >= 1 && id <= 6) have.push_back(id);
    if (r->resultTypeId == kDdStress && (id == 1 || id == 2)) have.push_back(id);
  }
  const int per = r->resultTypeId == kDdStress ? 4 : 1;
  if (r->setCount == -1) {
    r->setCount = per * static_cast<int>(have.size());
    return 0;
  }
  int set = 0;
  for (size_t i = 0; i < have.size(); ++i) {
    r->entityIds[i] = have[i];
    if (r->setsPerEntity) r->setsPerEntity[i] = per;
    for (int s = 0; s < per; ++s, ++set) {
      if (per == 1) {
        ddDisp(have[i], r->values + 3 * set);
      } else {
        const int k = 3 - s;
        ddStress(have[i], k, r->values + 6 * set);
        if (r->positionIds) r->positionIds[set] = 1000 + k;
      }
      if (r->frameTypes) r->frameTypes[set] = 0;
      if (r->frameIds) r->frameIds[set] = 0;
    }
  }
  r->entityCount = static_cast<int>(have.size());
  r->setCount = set;
  return 0;
}

class DrDirect : public drresults::DirectFileSession {
 protected:
  void SetUp() override {
    DirectFileSession::SetUp();
    gDd = DdLog{};
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    for (int e = 1; e <= 2; ++e) {
      int tops = 4, zero = 0, conflict = 0, id = e;
      std::vector<int> nodes = e == 1 ? std::vector<int>{1, 2, 5, 4} : std::vector<int>{2, 3, 6, 5};
      ASSERT_EQ(DbFCreateElems(1, 4, &tops, &zero, &zero, nodes.data(), -1, &id, &conflict), 0);
    }
    ASSERT_EQ(FEMIndexValidate(), 0);
    writeResultsFile("drdirect", "op2");
    for (int code : {5, 9, 8, 104}) {
      DraPlugin p;
      p.analysisCode = code;
      p.connect = ddConnect;
      p.listResults = ddList;
      p.release = ddRelease;
      DraInstallPlugin(p);
    }
    fileId_ = registerFile(5);
    ASSERT_NO_FATAL_FAILURE(fileSubCase());
    stress_ = type("Stress", "Tensor", 3);
    disp_ = type("Displacement", "Translation", 2);
    ASSERT_EQ(DbCreateResInfo(rc_, stress_, layer_, 0, 16, 0), 0);
    ASSERT_EQ(DbCreateResInfo(rc_, disp_, layer_, 0, 23, 0), 0);
    ASSERT_EQ(SumResInfoInsert(stress_, rc_, 16), 0);
    ASSERT_EQ(SumResInfoInsert(disp_, rc_, 23), 0);
    // Four element positions: room for four value sets per element in the
    // sizing read.
    const float corners[16] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0};
    int positions[4] = {};
    ASSERT_EQ(DbFCreateElemPositions(4, 1, corners, positions), 0);
    pairs(fileId_);
  }
  int registerFile(int code) { return drresults::RegisterResultsFile(file_, code, "bracket"); }
  void pairs(int fileId) {
    drresults::PairInStore(DRA_KIND_RESULT_CASE, rc_, fileId, kDdCase);
    drresults::PairInStore(DRA_KIND_RESULT_TYPE, stress_, fileId, kDdStress);
    drresults::PairInStore(DRA_KIND_RESULT_TYPE, disp_, fileId, kDdDisp);
    drresults::PairInStore(DRA_KIND_LAYER_POSITION, layer_, fileId, kDdLayer);
    for (int k = 0; k < 4; ++k) drresults::PairInStore(DRA_KIND_ELEMENT_POSITION, -k, fileId, 1000 + k);
  }
  static int type(const char* primary, const char* secondary, int dataType) {
    return drresults::ResultType(primary, secondary, dataType);
  }
  std::unique_ptr<DrDbDataSource> make(const char* primary, const char* secondary, int* st) {
    return std::unique_ptr<DrDbDataSource>(
        DrCreateDbDataSource("LC1", title_.c_str(), primary, secondary, layerName_.c_str(), st));
  }
  int stress_ = 0, disp_ = 0;
};

TEST_F(DrDirect, LabelsNameTheirResultsFile) {
  int id = -1, code = 0;
  EXPECT_EQ(DraGetResFileFromLabel(title_.c_str(), &id, &code), 0);
  EXPECT_EQ(id, fileId_);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(DraGetResFileFromLabel("Static", &id, &code), DB_STS_RESULTS_FILE_UNKNOWN);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(DraGetResFileFromLabel("A99:Static", &id, &code), DB_STS_RESULTS_FILE_UNKNOWN);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(DraFindResFileLabel(nullptr, 0), 1);
  const char* labels[2] = {"Static", title_.c_str()};
  EXPECT_EQ(DraFindResFileLabel(labels, 2), 0);
  EXPECT_EQ(DraFindResFileLabel(labels, 1), DB_STS_RESULTS_FILE_UNKNOWN);
  EXPECT_EQ(DraCheckResFileLabel("A99:x"), DB_STS_RESULTS_FILE_UNKNOWN);
}

TEST_F(DrDirect, NodalValuesComeFromTheFileThroughOneAttachment) {
  int st = -1;
  auto source = make("Displacement", "Translation", &st);
  ASSERT_EQ(st, 0);
  ASSERT_NE(dynamic_cast<DrDRAStvQuarryDataSource*>(source.get()), nullptr);
  EXPECT_EQ(source->GetKindName(), "Db");
  EXPECT_EQ(source->kind, 0);
  EXPECT_EQ(std::string(static_cast<DrDRADataSource*>(source.get())->resultsFileName), file_);
  // Nodes 1, 2, 5 and 9: the file has no values for node 9.
  std::unique_ptr<FEMEntityList> nodes(NodeEntityListNew());
  for (int id : {1, 2, 5, 9}) nodes->SetBit(FEMIndexNodePosition(id));
  DrSourceData out;
  ASSERT_EQ(source->GetData(nodes.get(), &out), 0);
  ASSERT_EQ(out.count, 3);
  EXPECT_EQ(out.location, 0);
  EXPECT_EQ(out.dataType, 1);
  const int expected[3] = {1, 2, 5};
  for (int i = 0; i < 3; ++i) {
    float d[3];
    ddDisp(expected[i], d);
    for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(out.values[static_cast<size_t>(3 * i + j)], d[j]);
  }
  EXPECT_FALSE(out.entities->IsSet(FEMIndexNodePosition(9)));
  // One value at a time, through the same transport: no second connection.
  auto again = make("Displacement", "Translation", &st);
  ASSERT_EQ(st, 0);
  float v[3] = {};
  ASSERT_EQ(again->GetNodalData(FEMIndexNodePosition(6), v), 0);
  EXPECT_FLOAT_EQ(v[2], 600.0f);
  EXPECT_EQ(gDd.connects, 1);
  EXPECT_EQ(DraConnectionCount(), 1);
}

// A stored result named by its five ids, as the results extraction builds
// it: the tagged result case is read from the file, not from the results
// tables (which hold nothing for it).
TEST_F(DrDirect, AResultBuiltFromItsIdsIsReadFromTheFile) {
  int lc = 0, pri = 0, sec = 0, st = -1;
  ASSERT_EQ(DbGetLoadCaseId("LC1", &lc), 0);
  ASSERT_EQ(DbGetPriResId("Displacement", &pri), 0);
  ASSERT_EQ(DbGetSecResId(pri, "Translation", &sec), 0);
  std::unique_ptr<FEMEntityList> nodes(NodeEntityListNew());
  for (int id : {2, 6}) nodes->SetBit(FEMIndexNodePosition(id));
  std::unique_ptr<DrDataObject> o(DrBuildDataObject(lc, rc_, pri, sec, layer_, nodes.get(), nullptr, &st));
  ASSERT_NE(o, nullptr) << st;
  EXPECT_EQ(o->dataEntCount, 2);
  for (int id : {2, 6}) {
    const float* v = o->GetEntityData(FEMIndexNodePosition(id));
    ASSERT_NE(v, nullptr) << id;
    float d[3];
    ddDisp(id, d);
    for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(v[j], d[j]) << id;
  }
  EXPECT_EQ(gDd.connects, 1);
}

TEST_F(DrDirect, ElementValuesAreLaidOutByTheirPatternsInBothReads) {
  std::unique_ptr<FEMEntityList> elems(ElemEntityListNew());
  elems->SetAll();
  // Sizing read (structural solver) and counting read (ANSYS).
  int st = -1;
  auto sizing = make("Stress", "Tensor", &st);
  ASSERT_EQ(st, 0);
  std::unique_ptr<DrDbDataSource> counting(
      CreateDrDRADataSource(fileId_, "LC1", title_.c_str(), "Stress", "Tensor", layerName_.c_str(), &st, 9));
  ASSERT_EQ(st, 0);
  ASSERT_NE(dynamic_cast<DrDRAAnsysDataSource*>(counting.get()), nullptr);
  for (DrDbDataSource* s : {sizing.get(), counting.get()}) {
    gDd.setCounts.clear();
    DrSourceData out;
    ASSERT_EQ(s->GetData(elems.get(), &out), 0);
    ASSERT_EQ(out.count, 2);
    EXPECT_EQ(out.location, 2);  // every element at its nodes
    for (int i = 0; i < 2; ++i) {
      const int e = i + 1;
      for (int k = 0; k < 4; ++k) {
        float t[6];
        ddStress(e, k, t);
        for (int j = 0; j < 6; ++j)
          EXPECT_FLOAT_EQ(out.values[static_cast<size_t>(out.offsets[static_cast<size_t>(i)] + 6 * k + j)], t[j])
              << "element " << e << " node " << k;
      }
    }
    const std::vector<int> reads = s == counting.get() ? std::vector<int>{-1, 0} : std::vector<int>{0};
    EXPECT_EQ(gDd.setCounts, reads);
  }
  // One element into a pattern's point order.
  const int e2 = FEMIndexElemPosition(2);
  DrDataPattern* pattern = DrPatternForNodes(DrPtnKeyMake(4, 4, 0, nullptr));
  ASSERT_NE(pattern, nullptr);
  std::vector<float> one(24, -1.0f);
  ASSERT_EQ(sizing->GetElementData(e2, pattern, one.data()), 0);
  float t[6];
  ddStress(2, 2, t);
  EXPECT_FLOAT_EQ(one[6 * 2 + 4], t[4]);
}

// A results file name of 300 characters is kept as its first 255; with its
// class's trace switch on, an operation first writes the class name, two
// colons, two blanks and the operation's name.
TEST_F(DrDirect, LongFileNamesAndTraceLines) {
  char name[256] = {};
  DataTransport* transport = nullptr;
  ASSERT_EQ(DraGetDataTransport(fileId_, name, sizeof name, &transport), 0);
  const std::string longName(300, 'f');
  int st = -1;
  DrDRAStavrikDataSource s("LC1", title_.c_str(), "Displacement", "Translation", layerName_.c_str(), longName.c_str(),
                           transport, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(std::string(s.resultsFileName), std::string(255, 'f'));
  float v[3] = {};
  DrDRAStavrikDataSource::trace = true;
  testing::internal::CaptureStdout();
  const int read = s.GetNodalData(FEMIndexNodePosition(4), v);
  const std::string printed = testing::internal::GetCapturedStdout();
  DrDRAStavrikDataSource::trace = false;
  EXPECT_EQ(read, 0);
  EXPECT_EQ(printed, "DrDRAStavrikDataSource::  GetNodalData\n");
  EXPECT_FLOAT_EQ(v[1], 40.0f);
}

// The file holds four sets of element 2; a pattern of two of its points
// takes the sets of those points, and the read has room for all four.
TEST_F(DrDirect, AnElementReadIntoAPatternOfFewerPointsKeepsItsPoints) {
  int st = -1;
  auto source = make("Stress", "Tensor", &st);
  ASSERT_EQ(st, 0);
  const int32_t points[2] = {0, -2};
  DrDataPattern* pattern = DrPatternFind(4, 4, 2, points);
  ASSERT_NE(pattern, nullptr);
  ASSERT_EQ(pattern->pointCount, 2);
  std::vector<float> two(12, -1.0f);
  ASSERT_EQ(source->GetElementData(FEMIndexElemPosition(2), pattern, two.data()), 0);
  for (int q = 0; q < 2; ++q) {
    float t[6];
    ddStress(2, -pattern->pointIds[q], t);
    for (int j = 0; j < 6; ++j) EXPECT_FLOAT_EQ(two[static_cast<size_t>(6 * q + j)], t[j]) << q << " " << j;
  }
}

TEST_F(DrDirect, AFailedAbaqusReadAsksThePluginToDropItsData) {
  int st = -1;
  std::unique_ptr<DrDbDataSource> s(
      CreateDrDRADataSource(fileId_, "LC1", title_.c_str(), "Stress", "Tensor", layerName_.c_str(), &st, 8));
  ASSERT_EQ(st, 0);
  std::unique_ptr<FEMEntityList> elems(ElemEntityListNew());
  elems->SetAll();
  gDd.failWith = 77;
  DrSourceData out;
  EXPECT_EQ(s->GetData(elems.get(), &out), DRA_STS_TRANSPORT_FAILED);
  ASSERT_FALSE(gDd.setCounts.empty());
  EXPECT_EQ(gDd.setCounts.back(), -2);
  EXPECT_EQ(out.count, 0);
}

TEST_F(DrDirect, CodesWithoutASourceClassAndUnservedFiles) {
  int st = -1;
  // Analysis code 2: no class; the file was attached, status 0.
  EXPECT_EQ(CreateDrDRADataSource(fileId_, "LC1", title_.c_str(), "Stress", "Tensor", layerName_.c_str(), &st, 2),
            nullptr);
  EXPECT_EQ(st, 0);
  // A file that no longer exists cannot be attached: 4012020, no source.
  DraDisconnectAll();
  std::remove(file_.c_str());
  auto gone = make("Stress", "Tensor", &st);
  EXPECT_EQ(gone, nullptr);
  EXPECT_EQ(st, DRA_STS_ATTACH_FAILED);
}

TEST_F(DrDirect, AChangedFileIsServedOnlyToARunningMonitorOfTheNonlinearSolver) {
  const int nonlinear = registerFile(104);
  pairs(nonlinear);
  // The files change after they were registered.
  utimbuf later{time(nullptr) + 100, time(nullptr) + 100};
  ASSERT_EQ(utime(file_.c_str(), &later), 0);
  char name[256];
  DataTransport* t = nullptr;
  EXPECT_EQ(DraGetDataTransport(fileId_, name, sizeof name, &t), DRA_STS_ATTACH_FAILED);
  EXPECT_EQ(DraGetDataTransport(nonlinear, name, sizeof name, &t), DRA_STS_ATTACH_FAILED);
  {
    DraMonitorRes monitor;
    EXPECT_EQ(DraGetDataTransport(nonlinear, name, sizeof name, &t), 0);
    EXPECT_NE(t, nullptr);
    EXPECT_EQ(DraGetDataTransport(fileId_, name, sizeof name, &t), DRA_STS_ATTACH_FAILED);
  }
  EXPECT_EQ(DraMonitorActive(), 0);
}

}  // namespace

namespace {

TEST_F(DrDirect, ListMembersOfTheNonlinearSolverComeFromOneFile) {
  // A result case of a second file of the nonlinear solver in the same load
  // case; the first file is re-registered as one of that solver.
  const std::string other = file_ + ".b";
  std::ofstream(other) << "results";
  int secondId = 0, set = 0;
  ASSERT_EQ(DbSetExternalResultsFile(other.c_str(), 104, 1, nullptr, nullptr, nullptr, &secondId, &set), 0);
  ASSERT_EQ(DbFCreateParamSetEntry(set, "JOBNAME", 4, 0.0f, "other", 0), 0);
  const int nonlinear = registerFile(104);
  int lc = 0, rcA = 0, rcB = 0, id2 = 0;
  ASSERT_EQ(DbGetLoadCaseId("LC1", &lc), 0);
  const std::string titleA = "A" + std::to_string(nonlinear) + ":Inc 1";
  const std::string titleB = "A" + std::to_string(secondId) + ":Inc 1";
  ASSERT_EQ(DbFCreateExternalSubCase(lc, titleA.c_str(), nonlinear, 0, &rcA, &id2), 0);
  ASSERT_EQ(DbFCreateExternalSubCase(lc, titleB.c_str(), secondId, 0, &rcB, &id2), 0);
  for (int rc : {rcA, rcB}) {
    ASSERT_EQ(DbCreateResInfo(rc, disp_, layer_, 0, 23, 0), 0);
    ASSERT_EQ(SumResInfoInsert(disp_, rc, 23), 0);
  }
  DrDataDescriptor d(0, 1, 0);
  ASSERT_EQ(d.SetFromDatabase("LC1", titleA.c_str(), "Displacement", "Translation", layerName_.c_str(), "", "", "", "",
                              "", "", 0.0f),
            0);
  const char* lcs[2] = {"LC1", "LC1"};
  const char* p[2] = {"Displacement", "Displacement"};
  const char* s[2] = {"Translation", "Translation"};
  const char* l[2] = {layerName_.c_str(), layerName_.c_str()};
  const char* same[2] = {titleA.c_str(), titleA.c_str()};
  EXPECT_EQ(d.SetListSources(2, lcs, same, p, s, l), 0);
  const char* mixed[2] = {titleA.c_str(), titleB.c_str()};
  EXPECT_EQ(d.SetListSources(2, lcs, mixed, p, s, l), DR_STS_OTHER_RESULTS_FILE);
  std::remove(other.c_str());
}

}  // namespace

namespace {

TEST_F(DrDirect, ClosingTheDatabaseDisconnectsItsFiles) {
  DraRegisterTransportSessionHooks();
  int st = -1;
  auto source = make("Displacement", "Translation", &st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(DraConnectionCount(), 1);
  source.reset();
  DbCloseDatabase();
  EXPECT_EQ(DraConnectionCount(), 0);
  EXPECT_EQ(gDd.releases, 1);
}

}  // namespace

namespace {

DraSpotWeldRecord ddWeld(int frame, int type, int flag, std::vector<std::vector<float>> q) {
  DraSpotWeldRecord r;
  r.frameId = frame;
  r.patchType = type;
  r.patchFlag = flag;
  for (size_t i = 0; i < q.size(); ++i)
    for (int j = 0; j < 3; ++j) r.q[i][j] = q[i][static_cast<size_t>(j)];
  return r;
}

TEST(DrSpotWeldFrame, AxesOfTheWeldAndItsPatch) {
  struct Case {
    const char* what;
    DraSpotWeldRecord record;
    float rows[9];
  };
  // Patch corners Q2, Q3, Q4 in the plane z = 0: normal +z.
  const std::vector<float> q2{0, 0, 0}, q3{2, 0, 0}, q4{0, 2, 0}, q5{2, 2, 0};
  const Case cases[] = {
      // Weld along z, no tolerance: x is the smallest component first.
      {"axis z", ddWeld(1, 0, 0, {{0, 0, 0}, {0, 0, 5}, q2, q3, q4, q5}), {0, 0, 1, 1, 0, 0, 0, 1, 0}},
      // Coinciding ends: the patch normal (Q3 - Q2) x (Q4 - Q2).
      {"patch normal", ddWeld(2, 30, 1, {{1, 1, 1}, {1, 1, 1}, q2, q3, q4, q5}), {0, 0, 1, 1, 0, 0, 0, 1, 0}},
      // No tolerance and coinciding ends: the x axis; the smallest component
      // of (1, 0, 0), the earlier of y and z, gives the second axis.
      {"no length", ddWeld(3, 0, 0, {{1, 1, 1}, {1, 1, 1}, q2, q3, q4, q5}), {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      // Along y with a tolerance: the first component below it is x.
      {"axis y", ddWeld(4, 40, 0, {{0, 0, 0}, {0, 3, 0}, q2, q3, q4, q5}), {0, 1, 0, 1, 0, 0, 0, 0, -1}},
  };
  for (const Case& c : cases) {
    float rows[9];
    ASSERT_EQ(DrSpotWeldFrame(c.record, rows), 0) << c.what;
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(rows[k], c.rows[k], 1e-6) << c.what << " " << k;
  }
}

std::vector<DraSpotWeldRecord> gDdWelds;
int gDdReleased = 0;
int ddOpaque(int, int code, void* data, void* out) {
  if (code == 31100) {
    auto* records = static_cast<DraConnectorRecords*>(data);
    delete[] records->records;
    records->records = nullptr;
    ++gDdReleased;
    return 0;
  }
  if (code != 11100) return 5;
  const auto* request = static_cast<const DraConnectorFrameRequest*>(data);
  auto* records = static_cast<DraConnectorRecords*>(out);
  records->count = request->count;
  records->records = new void*[static_cast<size_t>(request->count)];
  for (int i = 0; i < request->count; ++i)
    for (DraSpotWeldRecord& w : gDdWelds)
      if (w.frameId == request->frameIds[i]) records->records[i] = &w;
  return 0;
}

TEST(DrSpotWeldFrame, TheTransportsRecordsBecomeTheFramesOfTheSystems) {
  DrCoordSystemsClear();
  gDdWelds = {ddWeld(51, 0, 0, {{0, 0, 0}, {0, 0, 2}})};
  gDdReleased = 0;
  DraPlugin p;
  p.analysisCode = 5;
  p.opaqueData = ddOpaque;
  DataTransport t(1, 5, p, 1);
  DrCoordSystem* weld = DrGetCoordSystem(51, 13);
  ASSERT_NE(weld, nullptr);
  const std::vector<DrCoordSystem*> systems = {DrGetCoordSystem(0, 0), weld, weld};
  ASSERT_EQ(DrDraSpotWeldFrames(&t, 7, systems), 0);
  EXPECT_EQ(gDdReleased, 1);
  int noTransform = 0;
  const float* m = weld->GetMatrix(-1, 0, 0, nullptr, &noTransform);
  ASSERT_NE(m, nullptr);
  const float expected[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
  for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(m[k], expected[k]);
  // Without spot welds nothing is asked.
  EXPECT_EQ(DrDraSpotWeldFrames(nullptr, 7, {DrGetCoordSystem(0, 0)}), 0);
  DrCoordSystemsClear();
}

DraConnectorFrameRecord ddConnector(int frame, int option, std::vector<float> axis) {
  DraConnectorFrameRecord r;
  r.frameId = frame;
  r.option = option;
  for (int k = 0; k < 3; ++k) r.axis[k] = r.points[1][k] = axis[static_cast<size_t>(k)];
  r.patchNodeCount = 8;  // a multiple of 4: four corners
  const float square[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  std::memcpy(r.corners, square, sizeof square);
  return r;
}

std::vector<DraConnectorFrameRecord> gDdConnectors;
int ddConnectorOpaque(int, int code, void* data, void* out) {
  if (code == 31200) {
    auto* records = static_cast<DraConnectorRecords*>(data);
    delete[] records->records;
    records->records = nullptr;
    ++gDdReleased;
    return 0;
  }
  if (code != 11200) return 5;
  const auto* request = static_cast<const DraConnectorFrameRequest*>(data);
  auto* records = static_cast<DraConnectorRecords*>(out);
  records->count = request->count;
  records->records = new void*[static_cast<size_t>(request->count)];
  for (int i = 0; i < request->count; ++i)
    for (DraConnectorFrameRecord& c : gDdConnectors)
      if (c.frameId == request->frameIds[i]) records->records[i] = &c;
  return 0;
}

// End B at the origin, the axis point on end C = (0, 3, 4): x = (0, 0.6,
// 0.8). A negative option takes the least aligned global axis (y = (1, 0,
// 0), z = (0, 0.8, -0.6)); option 0 the local y of frame 0 (z = unit (x
// cross (0, 1, 0)) = (-1, 0, 0), y = z cross x).
TEST(DrConnectorFrame, TheTransportsRecordsThroughTheProjectionFrame) {
  DrCoordSystemsClear();
  float rows[9];
  ASSERT_EQ(DrConnectorRecordFrame(ddConnector(1, -1, {0, 3, 4}), rows), 0);
  const float global[9] = {0, 0.6f, 0.8f, 1, 0, 0, 0, 0.8f, -0.6f};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(rows[k], global[k], 1e-6) << k;
  gDdConnectors = {ddConnector(61, 0, {0, 3, 4}), ddConnector(62, 0, {0, 5, 0})};
  gDdReleased = 0;
  DraPlugin p;
  p.analysisCode = 5;
  p.opaqueData = ddConnectorOpaque;
  DataTransport t(1, 5, p, 1);
  DrCoordSystem* conn = DrGetCoordSystem(61, 16);
  ASSERT_EQ(DrDraConnectorFrames(&t, 7, {DrGetCoordSystem(0, 0), conn, DrGetCoordSystem(51, 13)}), 0);
  EXPECT_EQ(gDdReleased, 1);
  int noTransform = 0;
  const float* m = conn->GetMatrix(-1, 0, 0, nullptr, &noTransform);
  const float fromFrame[9] = {0, 0.6f, 0.8f, 0, 0.8f, -0.6f, -1, 0, 0};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(m[k], fromFrame[k], 1e-6) << k;
  // A connector along global y has no second axis from frame 0's y: the
  // routine's status 1, and the records are still released.
  EXPECT_EQ(DrDraConnectorFrames(&t, 7, {DrGetCoordSystem(62, 16)}), 1);
  EXPECT_EQ(gDdReleased, 2);
  EXPECT_EQ(DrDraConnectorFrames(nullptr, 7, {DrGetCoordSystem(51, 13)}), 0);
  DrCoordSystemsClear();
}

}  // namespace

namespace {

constexpr int kDdFail = 90, kDdPlain = 4;

// Failure values of elements 1 and 2 by the file's failure result.
float gDdFailValues[2] = {0.0f, 1.0f};
int ddFailList(int, DraListRequest* r) {
  if (r->resultTypeId != kDdFail || r->layerId != kDdPlain) return 9;
  if (r->setCount == -1) {
    r->setCount = 2;
    return 0;
  }
  for (int i = 0; i < 2; ++i) {
    r->entityIds[i] = i + 1;
    r->setsPerEntity[i] = 1;
    r->values[i] = gDdFailValues[i];
    if (r->positionIds) r->positionIds[i] = 1000;
  }
  r->entityCount = 2;
  r->setCount = 2;
  return 0;
}

TEST_F(DrDirect, FailedElementsOfTheExplicitSolvers) {
  int plain = 0;
  ASSERT_EQ(ResUtlCreateLayerPosition(0, 0, "(NON-LAYERED)", &plain), 0);
  drresults::PairInStore(DRA_KIND_LAYER_POSITION, plain, fileId_, kDdPlain);
  struct Case {
    int code;
    const char* label;
    float values[2];
    std::vector<int> failed;
  };
  // LS-DYNA keeps the elements whose value is 0, the explicit-dynamics
  // solver those with a failure time above 0.
  const Case cases[] = {{11, "Fail", {0.0f, 1.0f}, {1}}, {10, "FAIL", {0.0f, 0.002f}, {2}}};
  for (const Case& c : cases) {
    const int fail = type(c.label, "Element", 1);
    ASSERT_EQ(SumResInfoInsert(fail, rc_, 11), 0);
    drresults::PairInStore(DRA_KIND_RESULT_TYPE, fail, fileId_, kDdFail);
    // The file is read by the plug-in of its registered code.
    DraPlugin p;
    p.analysisCode = 5;
    p.connect = ddConnect;
    p.listResults = ddFailList;
    DraInstallPlugin(p);
    DraDisconnectAll();
    int st = -1;
    std::unique_ptr<DrDRADataSource> s(
        CreateDrDRADataSource(fileId_, "LC1", title_.c_str(), "Stress", "Tensor", layerName_.c_str(), &st, c.code));
    ASSERT_EQ(st, 0);
    std::memcpy(gDdFailValues, c.values, sizeof gDdFailValues);
    DrFailedElements() = DrFailedElementList{};
    testing::internal::CaptureStdout();
    s->LoadFailedElements(rc_);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "") << c.label;
    EXPECT_TRUE(DrFailedElements().active);
    EXPECT_EQ(DrFailedElements().ids, c.failed) << c.label;
  }
}

// The failed element's values and then the rest from one plug-in.
int ddFailOrValues(int handle, DraListRequest* r) {
  return r->resultTypeId == kDdFail ? ddFailList(handle, r) : ddList(handle, r);
}

// The whole path of the filter in an explicit analysis (default analysis
// code 17): a results file registered under the explicit solver's code (11
// or 10) holds the failure result of elements 1 and 2, by which element 2
// has failed; a request of the file's stresses over every element and
// node has element 2 and the nodes only it uses (3 and 6) taken out, reads
// the stresses of element 1 alone, and gets them back when restored.
TEST_F(DrDirect, FailedElementsOfAnExplicitFileLeaveTheResult) {
  KdbRef<AnalysisCode> explicitCode;
  ASSERT_TRUE(AnalysisCode::insert(explicitCode, 17).isOk());
  ASSERT_TRUE(explicitCode->set_name("Explicit17").isOk());
  ASSERT_TRUE(explicitCode->set_order(17).isOk());
  ASSERT_TRUE(explicitCode.update().isOk());
  char codeName[32] = "Explicit17";
  ASSERT_EQ(DbFSetAnalysisCode(codeName), 0);
  int plain = 0;
  ASSERT_EQ(ResUtlCreateLayerPosition(0, 0, "(NON-LAYERED)", &plain), 0);
  int lc = 0;
  ASSERT_EQ(DbGetLoadCaseId("LC1", &lc), 0);
  struct Case {
    int code;
    const char* label;
    float values[2];
  };
  // LS-DYNA: element 2 has failed when its value is 0; the explicit
  // dynamics solver: when its failure time is above 0.
  const Case cases[] = {{11, "Fail", {1.0f, 0.0f}}, {10, "FAIL", {0.0f, 0.002f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    DraPlugin p;
    p.analysisCode = c.code;
    p.connect = ddConnect;
    p.release = ddRelease;
    p.listResults = ddFailOrValues;
    DraInstallPlugin(p);
    std::memcpy(gDdFailValues, c.values, sizeof gDdFailValues);
    // The file under the solver's code and its result case "A<id>:Run<code>".
    const int file = registerFile(c.code);
    const std::string title = "A" + std::to_string(file) + ":Run" + std::to_string(c.code);
    int rc = 0, id2 = 0;
    ASSERT_EQ(DbFCreateExternalSubCase(lc, title.c_str(), file, 0, &rc, &id2), 0);
    const int fail = type(c.label, "Element", 1);
    ASSERT_EQ(SumResInfoInsert(fail, rc, 11), 0);
    ASSERT_EQ(DbCreateResInfo(rc, stress_, layer_, 0, 16, 0), 0);
    ASSERT_EQ(SumResInfoInsert(stress_, rc, 16), 0);
    drresults::PairInStore(DRA_KIND_RESULT_CASE, rc, file, kDdCase);
    drresults::PairInStore(DRA_KIND_RESULT_TYPE, stress_, file, kDdStress);
    drresults::PairInStore(DRA_KIND_RESULT_TYPE, fail, file, kDdFail);
    drresults::PairInStore(DRA_KIND_LAYER_POSITION, layer_, file, kDdLayer);
    drresults::PairInStore(DRA_KIND_LAYER_POSITION, plain, file, kDdPlain);
    for (int k = 0; k < 4; ++k) drresults::PairInStore(DRA_KIND_ELEMENT_POSITION, -k, file, 1000 + k);

    DrDataDescriptor d(0, 2, 2);
    ASSERT_EQ(
        d.SetFromDatabase("LC1", title.c_str(), "Stress", "Tensor", layerName_.c_str(), "", "", "", "", "", "", 0.0f),
        0);
    std::unique_ptr<FEMEntityList> elems(ElemEntityListNew()), nodes(NodeEntityListNew());
    elems->SetAll();
    nodes->SetAll();
    DrFailedElements() = DrFailedElementList{};
    DrRemoveFailedElements(elems.get(), d);
    EXPECT_TRUE(DrFailedElements().active);
    EXPECT_EQ(DrFailedElements().ids, std::vector<int>{2});
    EXPECT_TRUE(elems->IsSet(FEMIndexElemPosition(1)));
    EXPECT_FALSE(elems->IsSet(FEMIndexElemPosition(2)));
    DrRemoveFailedElementNodes(nodes.get(), d);
    for (int n = 1; n <= 9; ++n)
      EXPECT_EQ(nodes->IsSet(FEMIndexNodePosition(n)) != 0, n != 3 && n != 6) << "node " << n;

    // The request's stresses, read from the file for what is left.
    int st = -1;
    std::unique_ptr<DrDbDataSource> source(
        DrCreateDbDataSource("LC1", title.c_str(), "Stress", "Tensor", layerName_.c_str(), &st));
    ASSERT_NE(source, nullptr) << st;
    DrSourceData out;
    ASSERT_EQ(source->GetData(elems.get(), &out), 0);
    ASSERT_EQ(out.count, 1);
    EXPECT_TRUE(out.entities->IsSet(FEMIndexElemPosition(1)));
    EXPECT_FALSE(out.entities->IsSet(FEMIndexElemPosition(2)));
    ASSERT_EQ(out.values.size(), 24u);
    for (int k = 0; k < 4; ++k)
      for (int j = 0; j < 6; ++j)
        EXPECT_FLOAT_EQ(out.values[static_cast<size_t>(6 * k + j)], 1000.0f + 100.0f * k + static_cast<float>(j))
            << "node slot " << k;

    DrRestoreFailedElements(elems.get());
    DrRestoreFailedElementNodes(nodes.get());
    EXPECT_TRUE(elems->IsSet(FEMIndexElemPosition(2)));
    for (int n : {3, 6}) EXPECT_TRUE(nodes->IsSet(FEMIndexNodePosition(n))) << n;
  }
  DrFailedElements() = DrFailedElementList{};
}

}  // namespace

namespace {

int gDdMeshFlag = 0;
int ddVoskOpaque(int, int code, void*, void* out) {
  if (code == 10600) *static_cast<int*>(out) = 3;
  if (code == 10700) *static_cast<int*>(out) = gDdMeshFlag;
  return 0;
}

TEST_F(DrDirect, ANonlinearSourceNeedsTheMeshGroupOfItsIncrement) {
  DraPlugin p;
  p.analysisCode = 5;
  p.connect = ddConnect;
  p.listResults = ddList;
  p.opaqueData = ddVoskOpaque;
  DraInstallPlugin(p);
  auto make104 = [&](int* st) {
    return std::unique_ptr<DrDRADataSource>(CreateDrDRADataSource(fileId_, "LC1", title_.c_str(), "Displacement",
                                                                  "Translation", layerName_.c_str(), st, 104));
  };
  int st = -1;
  // Without adapted meshes no group is needed.
  gDdMeshFlag = 0;
  EXPECT_NE(make104(&st), nullptr);
  EXPECT_EQ(st, 0);
  // With them, increment 3 needs its group.
  gDdMeshFlag = 1;
  EXPECT_EQ(make104(&st), nullptr);
  EXPECT_EQ(st, DRA_STS_TRANSPORT_FAILED);
  ASSERT_EQ(DbCreateGroupByName("Mesh Set A1-2"), 0);
  EXPECT_EQ(make104(&st), nullptr);
  ASSERT_EQ(DbCreateGroupByName("Mesh Set A1-3"), 0);
  EXPECT_NE(make104(&st), nullptr);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(DraHasMeshGroup(0), 0);
  ASSERT_EQ(DbCreateGroupByName("default_group"), 0);
  EXPECT_EQ(DraHasMeshGroup(0), 1);
}

}  // namespace

namespace {

TEST_F(DrDirect, AFileWithoutItsRegistrationStampIsRegisteredAgainAndAttached) {
  int oldSet = 0, code = 0;
  char name[256];
  ASSERT_EQ(DraGetResFileName(fileId_, &code, &oldSet, name), 0);
  // The row has lost its registration stamp.
  KdbRef<SourceFile> row;
  ASSERT_TRUE(SourceFile::lookup(row, fileId_).isOk());
  ASSERT_TRUE(row->set_timestamp(0).isOk());
  ASSERT_TRUE(row.update().isOk());
  EXPECT_EQ(DraCheckResFileLabel(title_.c_str()), DB_STS_RESULTS_FILE_REREGISTER);
  int st = -1;
  testing::internal::CaptureStdout();
  auto s = make("Displacement", "Translation", &st);
  testing::internal::GetCapturedStdout();
  // The request is not served; the file is registered under a new id with
  // the old parameter set, and attached.
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(st, DRA_STS_FILE_REATTACHED);
  int count = 0;
  ASSERT_EQ(DbCountExtResultsFiles(&count), 0);
  EXPECT_EQ(count, 2);
  const int newId = fileId_ + 1;
  int newSet = 0;
  ASSERT_EQ(DraGetResFileName(newId, &code, &newSet, name), 0);
  EXPECT_EQ(newSet, oldSet);
  EXPECT_EQ(code, 5);
  DraConnectionRecord record;
  record.fileId = newId;
  EXPECT_EQ(DraCheckConnection(&record), 0);
  EXPECT_EQ(gDd.connects, 1);
}

}  // namespace

namespace {

TEST_F(DrDirect, AFileWhoseParameterSetHasNoJobNameIsNotAttached) {
  int id = 0, set = 0;
  ASSERT_EQ(DbSetExternalResultsFile(file_.c_str(), 5, 1, nullptr, nullptr, nullptr, &id, &set), 0);
  char name[256];
  DataTransport* t = nullptr;
  EXPECT_EQ(DraGetDataTransport(id, name, sizeof name, &t), DRA_STS_ATTACH_FAILED);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(gDd.connects, 0);
}

}  // namespace
