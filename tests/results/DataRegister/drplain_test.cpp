// The data register through its plain functions: registers made from stored
// results, combined, queried, stored for named targets and deleted by key
// and names, with values worked by hand from the stored displacements.
#include "results/DataRegister/drplain.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "db/dbinit/dbanalysis.h"
#include "db/dbinit/dbcatalog.h"
#include "db/results/resaccess/resdatabulk.h"
#include "lp/eval/lpresservice.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drsource.h"
#include "results/DirectAccess/draresultlabel.h"
#include "results/util/rdmtarget.h"
#include "tests/results/DataRegister/drresultsmodel.h"

namespace {

class DrPlainTest : public drresults::ResultsModel {
 protected:
  void SetUp() override {
    ResultsModel::SetUp();
    LpRegisterResultsService();
    DrContainersReset();
    DrRegistersReset();
    DrRegisterDbHooks();
  }
  void TearDown() override {
    DrContainersReset();
    DrRegistersReset();
    ResultsModel::TearDown();
  }
  // Register 1: the stored displacements of nodes 1 (1, 2, 3) and 2 (4, 5, 6).
  void registerDisplacements() {
    ASSERT_EQ(DrDataRegisterSaveResult(0, 1, "Nodal", "Vector", "LC1", "Static", "Displacement", "Translation",
                                       layerName().c_str(), "", "", "", "", "", "", 0.0f),
              0);
  }
  // The values of node n of a register's data object.
  std::vector<float> nodeValues(int id, const char* type, int node) {
    int st = 0;
    DrDataRegister* reg = DrFindRegisterByNames(id, type, "Nodal", &st);
    EXPECT_NE(reg, nullptr) << st;
    if (!reg) return {};
    DrDataObject* o = DrGetDataObject(nodes_.get(), nullptr, *reg, &st);
    EXPECT_NE(o, nullptr) << id << " " << type << " " << st;
    if (!o) return {};
    std::vector<float> out;
    if (const float* v = o->GetEntityData(FEMIndexNodePosition(node))) out.assign(v, v + o->dataNcomp);
    DrReleaseDataObject(o);
    return out;
  }
};

TEST_F(DrPlainTest, StoredResultRegisteredQueriedAndDeleted) {
  registerDisplacements();
  EXPECT_EQ(nodeValues(1, "Vector", 1), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(nodeValues(1, "Vector", 2), (std::vector<float>{4, 5, 6}));
  EXPECT_EQ(DrDataRegisterExists(1, "Nodal", "Vector"), 1);
  EXPECT_EQ(DrDataRegisterExists(1, "Nodal", "Scalar"), 0);

  char lc[81], rc[81], pri[81], sec[81], layer[81], der[81], coord[81], avg[81], dom[81], ext[81];
  char form[81] = "untouched";
  float angle = -1.0f;
  int listFlag = -1, extra = -1;
  ASSERT_EQ(DrDataRegisterGetAttributes(1, "Nodal", "Vector", lc, rc, pri, sec, layer, der, coord, avg, dom, ext,
                                        &listFlag, &extra, nullptr, &angle),
            0);
  EXPECT_STREQ(lc, "LC1");
  EXPECT_STREQ(rc, "Static");
  EXPECT_STREQ(pri, "Displacement");
  EXPECT_STREQ(sec, "Translation");
  EXPECT_EQ(std::string(layer), layerName());
  EXPECT_EQ(listFlag, 0);
  EXPECT_EQ(angle, -1.0f);
  EXPECT_STREQ(form, "untouched");
  char kind[33] = {};
  ASSERT_EQ(DrDataRegisterGetSourceKind(1, "Nodal", "Vector", kind), 0);
  EXPECT_STREQ(kind, "Db");
  int count = -5;
  ASSERT_EQ(DrDataRegisterGetListCount(1, "Nodal", "Vector", &count), 0);
  EXPECT_EQ(count, 0);

  // Labels.
  const char* labels[] = {"first label", "second"};
  ASSERT_EQ(DrDataRegisterSetLabels(1, "Nodal", "Vector", 2, labels), 0);
  char b0[1024], b1[1024];
  char* buffers[] = {b0, b1};
  ASSERT_EQ(DrDataRegisterGetAllLabels(1, "Nodal", "Vector", &count, buffers), 0);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(b0, "first label");
  EXPECT_STREQ(b1, "second");
  ASSERT_EQ(DrDataRegisterGetLabels(1, "Nodal", "Vector", 5, &count, buffers), 0);
  EXPECT_STREQ(b0, "first");

  // A register only in the database is loaded by the existence check.
  DrRegistersReset();
  EXPECT_EQ(DrDataRegisterExists(1, "Nodal", "Vector"), 1);
  EXPECT_EQ(DrDataRegisterNextId("Nodal", "Vector"), 2);
  EXPECT_EQ(DrDataRegisterDelete(1, "Nodal", "Vector"), 0);
  EXPECT_EQ(DrDataRegisterExists(1, "Nodal", "Vector"), 0);
  EXPECT_EQ(DrDataRegisterDelete(1, "Nodal", "Vector"), DR_STS_NO_REGISTER);
}

// Register 1 combined with itself: its magnitude |d| (sqrt 14 and sqrt 77),
// d . d = 14 and 77, d x d = 0, d + d = 2 d, |d| |d| = 14.
// Under the structural solver's analysis code a stored result is
// registered after its adapted mesh is shown; without a client database
// there is none to show, and the register holds the stored displacements.
// Under the nonlinear solver's the labels must carry its tags: "Static" has
// no file tag, and a load case whose increments are broken or leave out the
// result case's is refused (4012004, no register); the case "A7:I2-2:Time = 1" of the load case
// "I1-3:Load step" is registered with its own displacements. File 7 is not
// attached, so the values come from the database.
TEST_F(DrPlainTest, SavedResultsUnderTheSolversAnalysisCodes) {
  for (const auto& [id, name] : {std::pair<int, const char*>{1, "TKV.Stavrik"}, {20, "TKV.Vosk"}}) {
    KdbRef<AnalysisCode> code;
    ASSERT_TRUE(AnalysisCode::insert(code, id).isOk());
    ASSERT_TRUE(code->set_name(name).isOk());
    ASSERT_TRUE(code->set_order(id).isOk());
    ASSERT_TRUE(code.update().isOk());
  }
  char stavrik[32] = "TKV.Stavrik";
  ASSERT_EQ(DbFSetAnalysisCode(stavrik), 0);
  registerDisplacements();
  EXPECT_EQ(nodeValues(1, "Vector", 2), (std::vector<float>{4, 5, 6}));

  int lc = 0, rc = 0, id2 = 0;
  ASSERT_EQ(DbCreateLoadCase("I1-3:Load step", 0, "", 0, nullptr, "", 0.0f, nullptr, &lc), 0);
  ASSERT_EQ(DbCreateExternalSubCase(lc, "A7:I2-2:Time = 1", &rc, &id2), 0);
  const float d1[3] = {10, 20, 30}, d2[3] = {-4, 0.5f, 8};
  ASSERT_EQ(ResultsDataBulkAddNodalVector(disp_, rc, static_cast<int16_t>(layer_), 2, 0, 0, d2), 0);
  ASSERT_EQ(ResultsDataBulkAddNodalVector(disp_, rc, static_cast<int16_t>(layer_), 1, 0, 0, d1), 0);
  ASSERT_EQ(DbFlushResultsDataBulk(), 0);

  char voskName[32] = "TKV.Vosk";
  ASSERT_EQ(DbFSetAnalysisCode(voskName), 0);
  const std::string layer = layerName();
  auto save = [&](int id, const char* loadCase, const char* resultCase) {
    return DrDataRegisterSaveResult(0, id, "Nodal", "Vector", loadCase, resultCase, "Displacement", "Translation",
                                    layer.c_str(), "", "", "", "", "", "", 0.0f);
  };
  EXPECT_EQ(save(2, "LC1", "Static"), DRA_STS_BAD_RESULT_LABEL);
  EXPECT_EQ(DrDataRegisterExists(2, "Nodal", "Vector"), 0);
  EXPECT_EQ(save(2, "I3-1:Load step", "A7:I2-2:Time = 1"), DRA_STS_BAD_RESULT_LABEL);
  EXPECT_EQ(DrDataRegisterExists(2, "Nodal", "Vector"), 0);
  EXPECT_EQ(save(2, "I3-9:Load step", "A7:I2-2:Time = 1"), DRA_STS_BAD_RESULT_LABEL);
  EXPECT_EQ(DrDataRegisterExists(2, "Nodal", "Vector"), 0);
  ASSERT_EQ(save(2, "I1-3:Load step", "A7:I2-2:Time = 1"), 0);
  EXPECT_EQ(nodeValues(2, "Vector", 1), (std::vector<float>{10, 20, 30}));
  EXPECT_EQ(nodeValues(2, "Vector", 2), (std::vector<float>{-4, 0.5f, 8}));
}

// A register over a list of result cases is dumped case by case: the
// displacements of "Static" and of its list member (the same case) each in
// their own history block, not their sum (2, 4, 6 at node 1).
TEST_F(DrPlainTest, AListRegisterIsDumpedCaseByCase) {
  registerDisplacements();
  const std::string layer = layerName();
  const char* lcs[1] = {"LC1"};
  const char* rcs[1] = {"Static"};
  const char* pri[1] = {"Displacement"};
  const char* sec[1] = {"Translation"};
  const char* lay[1] = {layer.c_str()};
  ASSERT_EQ(DrDataRegisterSetListSources(1, "Nodal", "Vector", 1, lcs, rcs, pri, sec, lay), 0);
  const float weights[2] = {1.0f, 1.0f};
  ASSERT_EQ(DrDataRegisterAddListSum(1, "Nodal", "Vector", 2, weights), 0);
  EXPECT_EQ(nodeValues(1, "Vector", 1), (std::vector<float>{2, 4, 6}));
  const std::string file = std::string(::testing::TempDir()) + "/drplain_dump_" + std::to_string(::getpid()) + ".txt";
  ASSERT_EQ(DrDataRegisterDumpResult(1, "Nodal", "Vector", file.c_str(), "Overwrite"), 0);
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(file.c_str());
  EXPECT_NE(text.find("---History Block=0"), std::string::npos) << text;
  EXPECT_NE(text.find("---History Block=1"), std::string::npos) << text;
  size_t node1 = 0, at = 0;
  while ((at = text.find("NID= 1 ", at)) != std::string::npos) {
    ++node1;
    EXPECT_EQ(text.compare(text.find(':', at), 2, ": "), 0);
    EXPECT_NE(text.substr(at, 80).find("1.000000e+00"), std::string::npos) << text.substr(at, 80);
    EXPECT_NE(text.substr(at, 80).find("3.000000e+00"), std::string::npos) << text.substr(at, 80);
    ++at;
  }
  EXPECT_EQ(node1, 2u) << text;
  EXPECT_EQ(text.find("2.000000e+00 : 4.0"), std::string::npos) << text;
}

TEST_F(DrPlainTest, RegistersCombined) {
  registerDisplacements();
  ASSERT_EQ(DrDataRegisterAddScalarFromVector(10, "Nodal", "", "MAG", 1), 0);
  ASSERT_EQ(nodeValues(10, "Scalar", 1).size(), 1u);
  EXPECT_NEAR(nodeValues(10, "Scalar", 1)[0], std::sqrt(14.0), 1e-5);
  ASSERT_EQ(DrDataRegisterAddDot(2, "Nodal", 1, 1), 0);
  ASSERT_EQ(nodeValues(2, "Scalar", 1).size(), 1u);
  EXPECT_NEAR(nodeValues(2, "Scalar", 1)[0], 14.0f, 1e-4);
  EXPECT_NEAR(nodeValues(2, "Scalar", 2)[0], 77.0f, 1e-4);
  // Dot operands are Vector registers: the Scalar register 10 is not one.
  EXPECT_EQ(DrDataRegisterAddDot(11, "Nodal", 10, 10), DR_STS_NO_REGISTER);
  ASSERT_EQ(DrDataRegisterAddMathOp(12, "Nodal", "Scalar", 10, "*", 10), 0);
  ASSERT_EQ(nodeValues(12, "Scalar", 1).size(), 1u);
  EXPECT_NEAR(nodeValues(12, "Scalar", 1)[0], 14.0f, 1e-4);
  ASSERT_EQ(DrDataRegisterAddCross(3, "Nodal", 1, 1), 0);
  EXPECT_EQ(nodeValues(3, "Vector", 2), (std::vector<float>{0, 0, 0}));
  ASSERT_EQ(DrDataRegisterAddMathOp(4, "Nodal", "Vector", 1, "+", 1), 0);
  EXPECT_EQ(nodeValues(4, "Vector", 2), (std::vector<float>{8, 10, 12}));
  // A failed change removes the register the call made and keeps one that
  // existed.
  EXPECT_NE(DrDataRegisterAddMathOp(5, "Nodal", "Vector", 1, "NOSUCHOP", 1), 0);
  EXPECT_EQ(DrDataRegisterExists(5, "Nodal", "Vector"), 0);
  EXPECT_NE(DrDataRegisterAddMathOp(4, "Nodal", "Vector", 1, "NOSUCHOP", 1), 0);
  EXPECT_EQ(DrDataRegisterExists(4, "Nodal", "Vector"), 1);
  EXPECT_EQ(nodeValues(4, "Vector", 1), (std::vector<float>{2, 4, 6}));
  // An operand register that does not exist.
  EXPECT_EQ(DrDataRegisterAddDot(6, "Nodal", 1, 99), DR_STS_NO_REGISTER);
  EXPECT_EQ(DrDataRegisterExists(6, "Nodal", "Scalar"), 0);
  // A merge needs a list.
  EXPECT_EQ(DrDataRegisterAddListMerge(1, "Nodal", "Vector"), DR_STS_NO_LIST);
  EXPECT_EQ(DrDataRegisterAddListAverage(9, "Nodal", "Vector"), DR_STS_NO_REGISTER);
}

// The dot product stored for the target node 1 only, read back from the
// results tables; bad requests get their statuses.
TEST_F(DrPlainTest, StoredForTargetsAndReadBack) {
  registerDisplacements();
  ASSERT_EQ(DrDataRegisterAddDot(2, "Nodal", 1, 1), 0);
  const char* targets[] = {"NO:Node 1"};
  ASSERT_EQ(DrDataRegisterStore(2, "Nodal", "Scalar", "LC1", "Static", "", "Dot", "Derived", 1, targets), 0);
  ASSERT_EQ(DbFlushResultsDataBulk(), 0);
  int st = 0;
  DrDbDataSource saved("LC1", "Static", "Dot", "Derived", "(NON-LAYERED)", &st);
  ASSERT_EQ(st, 0);
  std::unique_ptr<DrDataObject> back(DrLoadDataObject(nodes_.get(), nullptr, &saved, &st));
  ASSERT_NE(back, nullptr) << st;
  const float* one = back->GetEntityData(FEMIndexNodePosition(1));
  ASSERT_NE(one, nullptr);
  EXPECT_NEAR(one[0], 14.0f, 1e-4);
  EXPECT_EQ(back->GetEntityData(FEMIndexNodePosition(2)), nullptr);

  EXPECT_EQ(DrDataRegisterStore(7, "Nodal", "Scalar", "LC1", "Static", "", "X", "Y", 0, nullptr), DR_STS_NO_REGISTER);
  const char* badKey[] = {"QQ:Node 1"};
  EXPECT_EQ(DrDataRegisterStore(2, "Nodal", "Scalar", "LC1", "Static", "", "X", "Y", 1, badKey),
            RDM_STS_UNKNOWN_TARGET);
  EXPECT_EQ(DrDataRegisterStore(2, "Nowhere", "Scalar", "LC1", "Static", "", "X", "Y", 0, nullptr),
            DR_STS_UNKNOWN_LOCATION);
  EXPECT_NE(DrDataRegisterStore(2, "Nodal", "Scalar", "NoSuchCase", "Static", "", "X", "Y", 0, nullptr), 0);
}

TEST_F(DrPlainTest, RegisterMakersByTypeAndName) {
  int st = 0;
  ASSERT_EQ(DrDataRegisterSaveQuality(1, "Nodal", "NodeLoc", nullptr), 0);
  EXPECT_NE(DrFindRegister(1, 1, 0, &st), nullptr);
  ASSERT_EQ(DrDataRegisterSaveQuality(2, "Element", "QuadWarp", nullptr), 0);
  EXPECT_NE(DrFindRegister(2, 0, 1, &st), nullptr);
  EXPECT_EQ(DrDataRegisterSaveQuality(3, "Nodal", "NoSuchMetric", nullptr), DR_STS_UNKNOWN_QUALITY);
  EXPECT_EQ(DrDataRegisterExists(3, "Nodal", "Scalar"), 0);
  ASSERT_EQ(DrDataRegisterSaveGeneric(4, "Centroidal", nullptr, nullptr, nullptr), 0);
  EXPECT_NE(DrFindRegister(4, 3, 3, &st), nullptr);
  const int ids[] = {1, 2};
  ASSERT_EQ(DrDataRegisterSaveENodalValues(5, "Tensor", nullptr, 2, ids, nullptr, nullptr), 0);
  EXPECT_EQ(DrDataRegisterExists(5, "ENodal", "Tensor"), 1);
  EXPECT_EQ(DrDataRegisterSaveNodalValues(6, "Matrix", nullptr, 2, ids, nullptr, nullptr), DR_STS_UNKNOWN_DATA_TYPE);
  ASSERT_EQ(DrDataRegisterPrepare(7, "Element"), 0);
  EXPECT_EQ(DrDataRegisterExists(7, "Element", "Scalar"), 1);
  int i = -1;
  float r = 0;
  EXPECT_EQ(DrDataRegisterGetFixedPair(nullptr, nullptr, nullptr, nullptr, &i, &r), 0);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(r, 100.0f);
  DrDataRegisterSetPElementLocation(5);
  EXPECT_EQ(DrDataRegisterGetPElementLocation(), 5);
  // A stored result that does not exist leaves no register behind.
  EXPECT_NE(DrDataRegisterSaveResult(0, 8, "Nodal", "Vector", "LC1", "Static", "NoSuchResult", "Translation",
                                     layerName().c_str(), "", "", "", "", "", "", 0.0f),
            0);
  EXPECT_EQ(DrDataRegisterExists(8, "Nodal", "Vector"), 0);
  EXPECT_EQ(DrDataRegisterGetPElementLocation(), 0);
}

}  // namespace
