// Direct results of the structural solver: a deck reverse translated into a
// new database, a solver database of the same model served by the client's
// stand-in server registered with it and attached through the results
// transport, its displacements (shell and solid deck) or rod forces (a rod
// deck) read through a direct-results data source and a results request,
// and the file detached again; its results imported into the model
// database through a job file or by a script through the job-parameter
// stream, and read from there; values against the fixture's, worked by
// hand.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bindings/dra/drablt.h"
#include "bindings/dra/drastream.h"
#include "db/fa/lc/dblcquery.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/fa/lc/dbparamset.h"
#include "db/results/resaccess/respos.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resaccess/sumresinfo.h"
#include "db/results/resload/dbextfile.h"
#include "db/results/resload/dbsubcase.h"
#include "results/DataRegister/drdirect.h"
#include "results/DataRegister/drregutil.h"
#include "results/DirectAccess/drablocks.h"
#include "results/DirectAccess/drajobparam.h"
#include "results/DirectAccess/draparams.h"
#include "results/DirectAccess/drastore.h"
#include "results/DirectAccess/dratransport.h"
#include "results/DirectAccess/qryelempos.h"
#include "results/DirectAccess/stvconnect.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvpositions.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvresdef.h"
#include "results/DirectAccess/stvresulttype.h"
#include "results/DirectAccess/stvserver.h"
#include "results/util/femlist.h"
#include "sm/interface/smblt.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "utilities/memory/mem.h"
#include "tests/e2e/e2e_results_fixture.h"
#include "tests/results/DirectAccess/stvsolverfixture.h"
#include "tests/results/DirectAccess/stvstandin.h"
#include "tests/sm/smtestrun.h"

#ifdef KDBINIT_EXE
namespace {

// The deck's grids: id and coordinates.
struct DirGrid {
  int id;
  double x, y, z;
};
const DirGrid kDirGrids[] = {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 1, 1, 0}, {4, 0, 1, 0}, {5, 0, 0, 1},
                             {6, 1, 0, 1}, {7, 1, 1, 1}, {8, 0, 1, 1}, {9, 2, 0, 1}, {10, 2, 1, 1}};

// Translation of grid g in subcase s as the solver database holds it:
// (g + s, 2 g, -s); the rotations (g / 2, 0, s / 4) follow in the record.
void dirDisplacement(int g, int s, float* t) {
  t[0] = static_cast<float>(g + s);
  t[1] = 2.0f * static_cast<float>(g);
  t[2] = -static_cast<float>(s);
}

// Axial force of rod e in subcase s: 100 e + s.
float dirAxialForce(int e, int s) { return 100.0f * static_cast<float>(e) + static_cast<float>(s); }

class E2EDirectResults : public e2eresults::ResultsSession {
 protected:
  void SetUp() override {
    ResultsSession::SetUp();
    StandInResetClient();
    DraDisconnectAll();
    DraDataStoreFreeAll();
    // As the program's start-up installs them.
    DraInstallStvPlugin();
    DraRegisterTransportSessionHooks();
    ASSERT_NO_FATAL_FAILURE(folder_.SetUp("e2edra", "shellsolid", e2eTmp()));
    stvfix::DbsetInfo().master = 1;
    // The element-position coordinate rows are the test's own.
    QrySetElemPositionCoordTable(nullptr, 0);
    master_ = folder_.master;
  }
  void TearDown() override {
    DraDisconnectAll();
    DraDataStoreFreeAll();
    folder_.TearDown();
    ResultsSession::TearDown();
  }

  // A statics subcase ident of a datablock whose entries hold `entry` words.
  static void identRow(std::vector<int>* rows, int tcode, int elementType, int subcase, int entry) {
    const DraStvKeyRow r = stvfix::StaticsIdent(tcode, elementType, subcase, entry, 1);
    rows->insert(rows->end(), r.words, r.words + 16);
  }

  // The grids of the solver database, in the basic frame.
  void gridsOf(const std::vector<DirGrid>& grids) {
    StandInDatablock& geom1 = add("GEOM1", 5, 9);
    geom1.keyRecord.clear();
    for (const DirGrid& g : grids) {
      geom1.keyRecord.insert(geom1.keyRecord.end(), {g.id, 1});
      geom1.keyedRecords[g.id] = stvfix::GridRecord(g.id, g.x, g.y, g.z, 0);
    }
  }

  // The solver database of the shell and solid deck: its grids and the
  // displacements of every grid in statics subcases 1 and 2.
  void shellSolidDatabase() {
    gridsOf(std::vector<DirGrid>(std::begin(kDirGrids), std::end(kDirGrids)));
    std::vector<int> rows;
    identRow(&rows, 1, 0, 1, 8);
    identRow(&rows, 1, 0, 2, 8);
    StandInDatablock& ougv = add("OUGV1", 12, 7);
    ougv.relations["subindex"] = rows;
    for (int s = 1; s <= 2; ++s)
      for (const DirGrid& g : kDirGrids) {
        std::vector<int> w = {s, g.id * 10, 1};
        for (float v : stvfix::Displacement(g.id, s)) w.push_back(StandInRealBits(v));
        ougv.records[s].push_back({g.id, w});
      }
    for (StandInDatablock& d : server_.datablocks) d.identTexts[{"TITLE", 1}] = "PRESSURE";
  }

  // The solver database of the rod deck: grids 1 to 3, rods 101 (1-2) and
  // 102 (2-3) and their forces in statics subcases 1 and 2.
  void rodDatabase() {
    gridsOf({{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 2, 0, 0}});
    StandInDatablock& geom2 = add("GEOM2", 5, 10);
    geom2.keyRecord = {11, 48, 12, 48};
    geom2.keyedRecords = {{11, {8, 48, 0, 0, 101, 1, 1, 2}}, {12, {8, 48, 0, 0, 102, 1, 2, 3}}};
    std::vector<int> rows;
    identRow(&rows, 4, 1, 1, 5);
    identRow(&rows, 4, 1, 2, 5);
    StandInDatablock& oef = add("OEF1", 12, 8);
    oef.relations["subindex"] = rows;
    for (int s = 1; s <= 2; ++s)
      for (int e : {101, 102})
        oef.records[s].push_back({e, {s, e * 10, 0, StandInRealBits(dirAxialForce(e, s)), 0, 0}});
    for (StandInDatablock& d : server_.datablocks) d.identTexts[{"TITLE", 1}] = "TENSION";
  }

  // The shell and solid deck, or a deck of its own, reverse translated into
  // a new database, then opened.
  void reverseDeckAndOpen(const std::string& name, const std::string& deckText) {
    const std::string dir = e2eTmp() + "/" + name;
    mkdir(dir.c_str(), 0755);
    db_ = e2eNewDatabase(name + "/" + name + ".db");
    ASSERT_FALSE(db_.empty());
    const std::string deck = dir + "/" + name + ".fem";
    std::ofstream(deck, std::ios::binary) << deckText;
    ASSERT_EQ(e2eRun({KRV7ZEP_EXE, "-d", db_, "-i", deck}).status, 0);
    reopen();
  }

  // Registers the solver database with the model database, as its results
  // file of analysis code 5, with the job name in its parameter set.
  void registerFile() {
    ASSERT_EQ(DbSetExternalResultsFile(master_.c_str(), 5, 1, nullptr, nullptr, nullptr, &fileId_, &paramSet_), 0);
    ASSERT_EQ(DbFCreateParamSetEntry(paramSet_, "JOBNAME", 4, 0.0f, "shellsolid", 0), 0);
    ASSERT_EQ(DbCommit(), 0);
  }

  void attach() {
    int st = -1;
    DraJobParams* params = DraParamsPack(paramSet_, &st);
    ASSERT_NE(params, nullptr) << st;
    testing::internal::CaptureStdout();
    st = DraAttachFile(fileId_, 5, "shellsolid", params, &transport_, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    DraParamsFree(params);
    ASSERT_EQ(st, 0) << out;
    ASSERT_NE(transport_, nullptr);
  }

  // The pair of a database id and the file's id, as the import leaves it in
  // the data store.
  void pair(int kind, int dbId, int nativeId) {
    ASSERT_EQ(DraDataStoreReserve(1, kind), 0);
    DraEntityRecord* rec = DraEntityRecordNew(dbId);
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(DraEntityRecordAddFile(rec, fileId_, nativeId), 0);
    ASSERT_EQ(DraDataStoreInsert(kind, rec), 0);
  }

  // The file's two result cases and one of its results enter the model
  // database here by hand: the import of an attached file's load cases,
  // result cases, result types, layers and element positions into the
  // database belongs to a subsystem that no part of this system specifies.
  // Each database entity is made as that import would make it and paired in
  // the data store with the file's id. `resultsClass` is the class of the
  // stored result (23 nodal vectors, 13 element vectors); element results
  // bring the file's element positions of the result type.
  void importByHand(int nativeType, const char* primaryName, const char* secondaryName, int dataType,
                    int resultsClass) {
    const int database = transport_->Handle();
    DraLoadCaseData lcs;
    int st = -1;
    DraStvGetLoadCases(database, &lcs, &st);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(lcs.count, 2);
    ASSERT_EQ(DbCreateLoadCase("Solver Statics", 0, "", 0, nullptr, "", 0.0f, nullptr, &loadCase_), 0);
    std::vector<int> nativeLoadCases(lcs.ids, lcs.ids + lcs.count);
    DraStvFreeLoadCaseData(&lcs);
    char primary[80], secondary[80];
    std::memset(primary, ' ', 80);
    std::memset(secondary, ' ', 80);
    std::memcpy(primary, primaryName, std::strlen(primaryName));
    std::memcpy(secondary, secondaryName, std::strlen(secondaryName));
    int form = 1, unit = 0;
    ASSERT_EQ(DbFCreateResTypes(1, primary, secondary, &dataType, &form, "e2e", &unit, &resultType_), 0);
    pair(DRA_KIND_RESULT_TYPE, resultType_, nativeType);
    for (size_t k = 0; k < nativeLoadCases.size(); ++k) {
      DraResultCaseData rcs;
      rcs.loadCaseId = nativeLoadCases[k];
      DraStvGetResultCases(database, &rcs, &st);
      ASSERT_EQ(st, 0);
      ASSERT_EQ(rcs.count, 1);
      const int nativeCase = rcs.ids[0];
      DraStvFreeResultCaseData(&rcs);
      // The database title carries the file's tag.
      const std::string title = "A" + std::to_string(fileId_) + ":Subcase " + std::to_string(k + 1);
      int rc = 0, id2 = 0;
      ASSERT_EQ(DbFCreateExternalSubCase(loadCase_, title.c_str(), fileId_, 0, &rc, &id2), 0);
      titles_.push_back(title);
      resultCases_.push_back(rc);
      pair(DRA_KIND_RESULT_CASE, rc, nativeCase);
      DraLayerPositionsData lp;
      lp.resultCaseId = nativeCase;
      lp.resultTypeId = nativeType;
      DraStvGetLayerPositions(database, &lp, &st);
      ASSERT_EQ(st, 0);
      ASSERT_EQ(lp.count, 1);
      const std::string name(lp.names, strnlen(lp.names, 80));
      const int nativeLayer = lp.ids[0];
      DraStvFreeLayerPositionsData(&lp);
      if (layer_ == 0) {
        layerName_ = name.substr(0, name.find_last_not_of(' ') + 1);
        ASSERT_EQ(ResUtlCreateLayerPosition(0, 0, layerName_.c_str(), &layer_), 0);
        char label[101] = {};
        ASSERT_EQ(ResUtlGetLayerLabel(layer_, label), 0);
        layerName_ = label;
        pair(DRA_KIND_LAYER_POSITION, layer_, nativeLayer);
      }
      if (resultsClass < 20 && positions_.empty()) {
        DraElementPositionsData ep;
        ep.resultCaseId = nativeCase;
        ep.resultTypeId = nativeType;
        DraStvGetElementPositions(database, &ep, &st);
        ASSERT_EQ(st, 0);
        ASSERT_GT(ep.count, 0);
        for (int i = 0; i < ep.count; ++i) {
          int id = 0;
          ASSERT_EQ(DbFCreateElemPositions(1, ep.coordTypes[i], ep.coordinates + 4 * i, &id), 0);
          pair(DRA_KIND_ELEMENT_POSITION, id, ep.ids[i]);
          positions_.push_back({id, ep.coordinates[4 * i]});
        }
        DraStvFreeElementPositionsData(&ep);
      }
      ASSERT_EQ(DbCreateResInfo(rc, resultType_, layer_, 0, resultsClass, 0), 0);
      ASSERT_EQ(SumResInfoInsert(resultType_, rc, resultsClass), 0);
    }
    ASSERT_EQ(DbCommit(), 0);
  }

  StandInDatablock& add(const char* name, int type, int key) { return stvfix::AddDatablock(server_, name, type, key); }

  // The result case of the load case with the title.
  static int resultCase(int loadCase, const std::string& title) {
    int subcase = 0, id = 0;
    EXPECT_EQ(DbGetSubcaseId(loadCase, title.c_str(), &subcase), 0) << title;
    EXPECT_EQ(DbGetResultCaseId(loadCase, subcase, &id), 0) << title;
    return id;
  }
  // The one layer of a result in a result case, and its label.
  static int layerId(int loadCase, const std::string& title, const std::pair<std::string, std::string>& names) {
    int pri = 0, sec = 0;
    EXPECT_EQ(DbGetPriResId(names.first.c_str(), &pri), 0);
    EXPECT_EQ(DbGetSecResId(pri, names.second.c_str(), &sec), 0);
    DbIdArray layers{};
    EXPECT_EQ(DbBulkGetLayerIdsForPriSec(resultCase(loadCase, title), pri, sec, 0, &layers), 0);
    EXPECT_EQ(layers.count, 1) << names.first;
    const int id = layers.count == 1 ? layers.ids[0] : 0;
    MEM_FREE(MEM_APPL_DB, layers.ids);
    return id;
  }
  static std::string layerLabel(int loadCase, const std::string& title,
                                const std::pair<std::string, std::string>& names) {
    char label[101] = {};
    EXPECT_EQ(ResUtlGetLayerLabel(layerId(loadCase, title, names), label), 0);
    return label;
  }
  std::pair<std::string, std::string> displacement_, force_, stress_;

  void rodResultsDatabase(const std::string& name);
  void expectImportedResults(const std::function<int()>& detach);

  StvStandIn server_;
  stvfix::SolverFolder folder_;
  std::string master_;
  int fileId_ = 0, paramSet_ = 0, loadCase_ = 0, resultType_ = 0;
  // The database's element positions made from the file's: id and first
  // natural coordinate.
  std::vector<std::pair<int, float>> positions_;
  DataTransport* transport_ = nullptr;
  std::vector<std::string> titles_;
  std::vector<int> resultCases_;
};

TEST_F(E2EDirectResults, DisplacementsOfAnAttachedSolverDatabase) {
  reverseAndOpen("e2e_direct_results");
  const FEMIndex* x = FEMIndexGet();
  ASSERT_EQ(x->nodeCount, 10);
  shellSolidDatabase();
  registerFile();
  attach();
  EXPECT_EQ(DraConnectionCount(), 1);
  EXPECT_EQ(DraStvDatabaseCount(), 1);
  importByHand(10001, "Displacement", "Translation", 2, 23);
  ASSERT_EQ(resultCases_.size(), 2u);

  // Subcase 1 through a direct-results data source made from the tagged
  // title: every node of the model, from the file.
  int st = -1;
  std::unique_ptr<DrDbDataSource> source(DrCreateDbDataSource("Solver Statics", titles_[0].c_str(), "Displacement",
                                                              "Translation", layerName_.c_str(), &st));
  ASSERT_EQ(st, 0);
  ASSERT_NE(source, nullptr);
  auto* direct = dynamic_cast<DrDRAStvQuarryDataSource*>(source.get());
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(direct->GetTransport(), transport_);
  EXPECT_EQ(std::string(direct->resultsFileName), master_);
  std::unique_ptr<FEMEntityList> nodes(NodeEntityListNew());
  nodes->SetAll();
  DrSourceData out;
  ASSERT_EQ(source->GetData(nodes.get(), &out), 0);
  ASSERT_EQ(out.count, 10);
  EXPECT_EQ(out.dataType, 1);
  for (int p = 0; p < x->nodeCount; ++p) {
    ASSERT_TRUE(out.entities->IsSet(p));
    float t[3];
    dirDisplacement(x->nodeIds[static_cast<size_t>(p)], 1, t);
    int row = 0;
    for (int q = 0; q < p; ++q) row += out.entities->IsSet(q) ? 1 : 0;
    for (int c = 0; c < 3; ++c)
      EXPECT_FLOAT_EQ(out.values[static_cast<size_t>(3 * row + c)], t[c]) << "node " << x->nodeIds[size_t(p)];
  }
  // One node at a time through the same transport.
  float one[3] = {};
  ASSERT_EQ(source->GetNodalData(FEMIndexNodePosition(9), one), 0);
  EXPECT_FLOAT_EQ(one[0], 10.0f);
  EXPECT_FLOAT_EQ(one[1], 18.0f);
  EXPECT_FLOAT_EQ(one[2], -1.0f);
  source.reset();

  // Subcase 2 through a results request of the extraction interface, for
  // nodes 10, 3 and 7 in that order.
  int pri = 0, sec = 0;
  ASSERT_EQ(DbGetPriResId("Displacement", &pri), 0);
  ASSERT_EQ(DbGetSecResId(pri, "Translation", &sec), 0);
  const int ids[5] = {loadCase_, resultCases_[1], pri, sec, layer_};
  const int asked[3] = {10, 3, 7};
  float values[9] = {};
  int has[3] = {}, type = 0, mn[6], mx[6];
  ASSERT_EQ(ResUtlCExtractNodalResults(ids, 3, asked, "", -99, 3, &type, has, values, mn, mx), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(has[i], 1) << asked[i];
    float t[3];
    dirDisplacement(asked[i], 2, t);
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(values[3 * i + c], t[c]) << asked[i] << " " << c;
  }
  EXPECT_EQ(DraConnectionCount(), 1);

  // Detached: the connection, the client's database and its server are
  // gone, and so is the file's registration.
  ResUtlClearResult();
  EXPECT_EQ(DraDetachFile(fileId_, paramSet_), 0);
  EXPECT_EQ(DraConnectionCount(), 0);
  EXPECT_EQ(DraStvDatabaseCount(), 0);
  EXPECT_EQ(DraStvServerCount(), 0);
  char name[256];
  int code = 0, set = 0;
  EXPECT_EQ(DraGetResFileName(fileId_, &code, &set, name), DB_STS_RESULTS_FILE_UNKNOWN);
}

// Rod forces: an element result at the middle of each rod, read through the
// sizing element read of the direct-results source and through a results
// request, each value from the file at the database's element position.
TEST_F(E2EDirectResults, RodForcesOfAnAttachedSolverDatabase) {
  std::string deck = e2eCard("IDENT", {1, 1, 1});
  for (int g = 1; g <= 3; ++g) deck += e2eCard("GCOORD", {double(g), double(g - 1), 0, 0});
  deck += e2eCard("GELMNT1", {101, 1, 15, 0, 1, 2});
  deck += e2eCard("GELMNT1", {102, 2, 15, 0, 2, 3});
  deck += e2eCard("IEND", {0, 0, 0, 0});
  reverseDeckAndOpen("e2e_direct_rods", deck);
  const FEMIndex* x = FEMIndexGet();
  ASSERT_EQ(x->elemCount, 2);
  // The rows of the solver database reader's element-position coordinate
  // table are given in no part of this system: the one row the rods' forces
  // need, their middle, is installed here.
  static const QryElemPositionCoordRow middle[] = {{0, 0, 1, 1, 1, {0.5f, 0, 0, 0}, 0}};
  QrySetElemPositionCoordTable(middle, 1);
  rodDatabase();
  registerFile();
  attach();
  const int axial = DraStvElemResultTypeId(1);
  importByHand(axial, "Bar Forces", "Translational", 2, 13);
  // The one position of the rods' forces: their middle.
  ASSERT_EQ(positions_.size(), 1u);
  EXPECT_FLOAT_EQ(positions_[0].second, 0.5f);

  int st = -1;
  std::unique_ptr<DrDbDataSource> source(DrCreateDbDataSource("Solver Statics", titles_[1].c_str(), "Bar Forces",
                                                              "Translational", layerName_.c_str(), &st));
  ASSERT_EQ(st, 0);
  ASSERT_NE(dynamic_cast<DrDRAStvQuarryDataSource*>(source.get()), nullptr);
  std::unique_ptr<FEMEntityList> elems(ElemEntityListNew());
  elems->SetAll();
  DrSourceData out;
  ASSERT_EQ(source->GetData(elems.get(), &out), 0);
  ASSERT_EQ(out.count, 2);
  for (int e : {101, 102}) {
    const int p = FEMIndexElemPosition(e);
    ASSERT_TRUE(out.entities->IsSet(p)) << e;
    const size_t at = static_cast<size_t>(out.offsets[static_cast<size_t>(p == FEMIndexElemPosition(101) ? 0 : 1)]);
    EXPECT_FLOAT_EQ(out.values[at], dirAxialForce(e, 2)) << e;
    EXPECT_FLOAT_EQ(out.values[at + 1], 0.0f) << e;
    EXPECT_FLOAT_EQ(out.values[at + 2], 0.0f) << e;
  }
  source.reset();

  // Subcase 1 through a results request for rods 102 and 101.
  int pri = 0, sec = 0;
  ASSERT_EQ(DbGetPriResId("Bar Forces", &pri), 0);
  ASSERT_EQ(DbGetSecResId(pri, "Translational", &sec), 0);
  const int ids[5] = {loadCase_, resultCases_[0], pri, sec, layer_};
  const int asked[2] = {102, 101};
  float values[6] = {};
  int type = 0, location = 0, points[2] = {}, mn[12], mx[12];
  ASSERT_EQ(ResUtlCExtractElemResults(ids, 2, asked, "", "", -99, 1, 3, &type, &location, points, values, mn, mx), 0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(points[i], 1) << asked[i];
    EXPECT_FLOAT_EQ(values[3 * i], dirAxialForce(asked[i], 1)) << asked[i];
  }
  ResUtlClearResult();
  EXPECT_EQ(DraDetachFile(fileId_, paramSet_), 0);
  EXPECT_EQ(DraConnectionCount(), 0);
}

// Stress tensor of rod e in subcase s as the solver database holds it:
// axial 1000 e + s, torsional 10 e + s.
void dirRodStress(int e, int s, float* t) {
  const float a = 1000.0f * static_cast<float>(e) + static_cast<float>(s);
  const float b = 10.0f * static_cast<float>(e) + static_cast<float>(s);
  const float v[6] = {a, 0, 0, b, 0, 0};
  std::copy(v, v + 6, t);
}

// The text without its trailing blanks, upper-cased when asked.
std::string dirTrim(const char* text, size_t width, bool upper = false) {
  std::string s(text, strnlen(text, width));
  s.erase(s.find_last_not_of(' ') + 1);
  if (upper)
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The rod deck reverse translated into a new database of the name, and its
// solver database registered with it: displacements of the grids, forces
// and stresses of the rods, in two statics subcases.
void E2EDirectResults::rodResultsDatabase(const std::string& name) {
  std::string deck = e2eCard("IDENT", {1, 1, 1});
  for (int g = 1; g <= 3; ++g) deck += e2eCard("GCOORD", {double(g), double(g - 1), 0, 0});
  deck += e2eCard("GELMNT1", {101, 1, 15, 0, 1, 2});
  deck += e2eCard("GELMNT1", {102, 2, 15, 0, 2, 3});
  deck += e2eCard("IEND", {0, 0, 0, 0});
  reverseDeckAndOpen(name, deck);
  static const QryElemPositionCoordRow middle[] = {{0, 0, 1, 1, 1, {0.5f, 0, 0, 0}, 0}};
  QrySetElemPositionCoordTable(middle, 1);
  rodDatabase();
  std::vector<int> rows;
  identRow(&rows, 1, 0, 1, 8);
  identRow(&rows, 1, 0, 2, 8);
  add("OUGV1", 12, 7).relations["subindex"] = rows;
  rows.clear();
  identRow(&rows, 5, 1, 1, 8);
  identRow(&rows, 5, 1, 2, 8);
  add("OES1", 12, 11).relations["subindex"] = rows;
  // Taken after the last datablock is added: adding moves them.
  StandInDatablock& ougv = server_.datablocks[static_cast<size_t>(server_.handleOf("OUGV1") - 1)];
  StandInDatablock& oes = server_.datablocks[static_cast<size_t>(server_.handleOf("OES1") - 1)];
  // The grids' records in descending order.
  for (int s = 1; s <= 2; ++s) {
    for (int g = 3; g >= 1; --g) {
      std::vector<int> w = {s, g * 10, 1};
      for (float v : stvfix::Displacement(g, s)) w.push_back(StandInRealBits(v));
      ougv.records[s].push_back({g, w});
    }
    for (int e : {102, 101}) {
      float t[6];
      dirRodStress(e, s, t);
      std::vector<int> w = {s, e * 10, 0};
      for (float v : t) w.push_back(StandInRealBits(v));
      oes.records[s].push_back({e, w});
    }
  }
  for (StandInDatablock& d : server_.datablocks) d.identTexts[{"TITLE", 1}] = "TENSION";
  registerFile();
}

// The results imported from the attached file, read through the data
// register and the extraction interface against the values the stand-in
// holds, before and after `detach` detaches the file.
void E2EDirectResults::expectImportedResults(const std::function<int()>& detach) {
  DraConnectionRecord connection;
  connection.fileId = fileId_;
  ASSERT_EQ(DraCheckConnection(&connection), 0);
  const int database = connection.transport->Handle();

  // The names the import gave: the client's load case (upper-cased), its
  // result cases and the result types of the first one.
  DraLoadCaseData lcs;
  int st = -1;
  DraStvGetLoadCases(database, &lcs, &st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(lcs.count, 2);
  struct Case {
    std::string loadCase, title;
    int subcase;
  };
  std::vector<Case> cases;
  for (int i = 0; i < lcs.count; ++i) {
    DraResultCaseData rcs;
    rcs.loadCaseId = lcs.ids[i];
    DraStvGetResultCases(database, &rcs, &st);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(rcs.count, 1);
    cases.push_back({dirTrim(lcs.names + 80 * i, 80, true), dirTrim(rcs.names, 80), i + 1});
    if (i == 0) {
      DraResultTypeData rt;
      rt.resultCaseId = rcs.ids[0];
      DraStvGetResultTypes(database, &rt, &st);
      ASSERT_EQ(st, 0);
      for (int t = 0; t < rt.count; ++t) {
        const std::pair<std::string, std::string> names = {dirTrim(rt.primaryNames + 80 * t, 80),
                                                           dirTrim(rt.secondaryNames + 80 * t, 80)};
        if (rt.entityTypes[t] == 1 && rt.dataTypes[t] == 2 && displacement_.first.empty()) displacement_ = names;
        if (rt.entityTypes[t] == 2 && rt.dataTypes[t] == 2) force_ = names;
        if (rt.entityTypes[t] == 2 && rt.dataTypes[t] == 3) stress_ = names;
      }
      DraStvFreeResultTypeData(&rt);
    }
    DraStvFreeResultCaseData(&rcs);
  }
  DraStvFreeLoadCaseData(&lcs);
  ASSERT_FALSE(displacement_.first.empty());
  ASSERT_FALSE(force_.first.empty());
  ASSERT_FALSE(stress_.first.empty());

  // Read before and after the file is detached: the values are the model
  // database's own.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "attached" : "detached");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.title);
      int loadCase = 0;
      ASSERT_EQ(DbGetLoadCaseId(c.loadCase.c_str(), &loadCase), 0) << c.loadCase;
      // Displacements through a data source of the data register: a
      // database source, every node.
      const std::string layer = layerLabel(loadCase, c.title, displacement_);
      std::unique_ptr<DrDbDataSource> source(DrCreateDbDataSource(c.loadCase.c_str(), c.title.c_str(),
                                                                  displacement_.first.c_str(),
                                                                  displacement_.second.c_str(), layer.c_str(), &st));
      ASSERT_EQ(st, 0);
      ASSERT_NE(source, nullptr);
      EXPECT_EQ(dynamic_cast<DrDRAStvQuarryDataSource*>(source.get()), nullptr);
      std::unique_ptr<FEMEntityList> nodes(NodeEntityListNew());
      nodes->SetAll();
      DrSourceData data;
      ASSERT_EQ(source->GetData(nodes.get(), &data), 0);
      ASSERT_EQ(data.count, 3);
      for (int g = 1; g <= 3; ++g) {
        float one[3] = {};
        ASSERT_EQ(source->GetNodalData(FEMIndexNodePosition(g), one), 0) << g;
        const std::vector<float> d = stvfix::Displacement(g, c.subcase);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(one[k], d[static_cast<size_t>(k)]) << g << " " << k;
      }
      source.reset();
      // Forces and stresses of rods 102 and 101 through the extraction
      // interface.
      const int rodIds[2] = {102, 101};
      for (const auto* names : {&force_, &stress_}) {
        int pri = 0, sec = 0;
        ASSERT_EQ(DbGetPriResId(names->first.c_str(), &pri), 0);
        ASSERT_EQ(DbGetSecResId(pri, names->second.c_str(), &sec), 0);
        const int ids[5] = {loadCase, resultCase(loadCase, c.title), pri, sec, layerId(loadCase, c.title, *names)};
        float values[12] = {};
        int type = 0, location = 0, points[2] = {}, mn[12], mx[12];
        const int comps = names == &force_ ? 3 : 6;
        ASSERT_EQ(
            ResUtlCExtractElemResults(ids, 2, rodIds, "", "", -99, 1, comps, &type, &location, points, values, mn, mx),
            0);
        for (int i = 0; i < 2; ++i) {
          EXPECT_EQ(points[i], 1) << rodIds[i];
          if (names == &force_) {
            EXPECT_FLOAT_EQ(values[3 * i], dirAxialForce(rodIds[i], c.subcase)) << rodIds[i];
          } else {
            float t[6];
            dirRodStress(rodIds[i], c.subcase, t);
            for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(values[6 * i + k], t[k]) << rodIds[i] << " " << k;
          }
        }
        ResUtlClearResult();
      }
    }
    if (pass == 0) {
      ASSERT_EQ(detach(), 0);
      EXPECT_EQ(DraConnectionCount(), 0);
    }
  }
}

// The results of an attached solver database imported into the model
// database through a job file are read back through the data register and
// the extraction interface, compared with the values the stand-in holds,
// and they stay readable once the file is detached.
TEST_F(E2EDirectResults, ImportedResultsAreReadFromTheModelDatabase) {
  ASSERT_NO_FATAL_FAILURE(rodResultsDatabase("e2e_import_results"));
  const std::string job = e2eTmp() + "/e2e_import_results/import.job";
  std::ofstream(job) << "IMPORT RESULTS = ON\nRESULTS FILE = " << master_ << "\n";

  testing::internal::CaptureStdout();
  const int imported = DraImportResults(job.c_str());
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(imported, 0) << out;
  expectImportedResults([&job] { return DraDetachFileByJbr(job.c_str()); });
}

// A script names the solver database in the job-parameter stream and reads
// it with tkv_dra_read_dball_kvs: its results are imported into the model
// database and read from there like those imported through a job file.
TEST_F(E2EDirectResults, AScriptImportsASolverDatabaseThroughTheStream) {
  ASSERT_NO_FATAL_FAILURE(rodResultsDatabase("e2e_read_dball"));
  SmInit();
  if (!SmBltFind("tkv_dra_read_dball_kvs")) DraBltRegister();
  SmMsgFirstClear();
  testing::internal::CaptureStdout();
  const std::vector<std::string> lines = smtest::Run(
      "write(tkv_dra_init_stream(), tkv_dra_add_param(\"JOBNAME\", \"shellsolid\"), tkv_dra_add_param(\"RESULTS "
      "FILE\", \"" +
      master_ + "\"), tkv_dra_read_dball_kvs(), tkv_dra_deinit_stream())");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  smtest::Clean({});
  (void)DraParamsDeinitStream();
  std::string written;
  for (const std::string& l : lines) written += (written.empty() ? "" : " ") + l;
  ASSERT_EQ(written, "0 0 0 0 0") << out;
  EXPECT_EQ(DraConnectionCount(), 1);
  expectImportedResults([this] { return DraDetachFileByName(master_.c_str()); });
}

}  // namespace
#endif
