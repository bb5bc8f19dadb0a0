// A small model with stored results for the data register tests: nodes 1
// to 9 on a grid, QUAD4 elements 1 and 2, node 10 in its own analysis frame;
// load case "LC1" with result case "Static" holding element-nodal stress
// tensors and nodal displacements at the layer position "At Mid".
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "db/fa/lc/dbloadcase.h"
#include "db/fa/lc/dbparamset.h"
#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "db/results/resaccess/resdatabulk.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resload/dbextfile.h"
#include "db/results/resload/dbsubcase.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drregutil.h"
#include "results/DirectAccess/drastore.h"
#include "results/DirectAccess/dratransport.h"
#include "results/util/femindex.h"
#include "results/util/femlist.h"
#include "results/util/reslayer.h"
#include "tests/db/fem/node/femtest.h"

namespace drresults {

// The stress tensor stored at node k of element e (independent of the code
// under test, so that expectations can be worked from it).
inline void stressAt(int e, int k, float t[6]) {
  t[0] = 100.0f * e + 10.0f * k;
  t[1] = -20.0f + k;
  t[2] = 5.0f;
  t[3] = 3.0f * k;
  t[4] = 1.0f;
  t[5] = -2.0f;
}

// sqrt(I1^2 - 3 I2): von Mises from the invariants.
inline double vonMisesOf(const float* t) {
  const double i1 = double(t[0]) + t[1] + t[2];
  const double i2 = double(t[0]) * t[1] + double(t[1]) * t[2] + double(t[0]) * t[2] -
                    (double(t[3]) * t[3] + double(t[4]) * t[4] + double(t[5]) * t[5]);
  return std::sqrt(i1 * i1 - 3 * i2);
}

// A result type of the given names (blank-padded to 80 characters), data
// type and form; its id.
inline int ResultType(const char* primary, const char* secondary, int dataType, int form = 1) {
  char p[80], s[80];
  std::memset(p, ' ', 80);
  std::memset(s, ' ', 80);
  std::memcpy(p, primary, std::strlen(primary));
  std::memcpy(s, secondary, std::strlen(secondary));
  int unit = 0, id = 0;
  EXPECT_EQ(DbFCreateResTypes(1, p, s, &dataType, &form, "Result_Utilities", &unit, &id), 0);
  return id;
}

// The pair of a database id and a results file's native id in the data
// store.
inline void PairInStore(int kind, int dbId, int fileId, int nativeId) {
  ASSERT_EQ(DraDataStoreReserve(1, kind), 0);
  DraEntityRecord* rec = DraEntityRecordNew(dbId);
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ(DraEntityRecordAddFile(rec, fileId, nativeId), 0);
  ASSERT_EQ(DraDataStoreInsert(kind, rec), 0);
}

// Registers `file` as the results file of analysis code `code` with job
// name `job` in its parameter set; the file's id.
inline int RegisterResultsFile(const std::string& file, int code, const char* job) {
  int id = 0, set = 0;
  EXPECT_EQ(DbSetExternalResultsFile(file.c_str(), code, 1, nullptr, nullptr, nullptr, &id, &set), 0);
  EXPECT_EQ(DbFCreateParamSetEntry(set, "JOBNAME", 4, 0.0f, job, 0), 0);
  return id;
}

// A session over a results file registered with the model: the data
// register's frames, patterns and index and the access layer's connections
// and data store start empty and are emptied again at the end, when the
// file is removed.
class DirectFileSession : public femtest::FemSession {
 protected:
  void SetUp() override {
    FemSession::SetUp();
    FEMIndexFree();
    DrCoordSystemsClear();
    DrPatternsClear();
    DraDisconnectAll();
    DraDataStoreFreeAll();
  }
  void TearDown() override {
    DraDisconnectAll();
    DraDataStoreFreeAll();
    DraInstallStvPlugin();
    DrEndRequest();
    DrCoordSystemsClear();
    DrPatternsClear();
    FEMIndexFree();
    std::remove(file_.c_str());
    FemSession::TearDown();
  }
  // The results file <stem>_<process id>.<extension> in the scratch folder.
  void writeResultsFile(const char* stem, const char* extension) {
    file_ = std::string(::testing::TempDir()) + "/" + stem + "_" + std::to_string(::getpid()) + "." + extension;
    std::ofstream(file_) << "results";
  }
  // Load case "LC1" with the file's result case titled "A<file id>:Static"
  // and the layer position "Mid".
  void fileSubCase() {
    int lc = 0, id2 = 0;
    ASSERT_EQ(DbCreateLoadCase("LC1", 0, "", 0, nullptr, "", 0.0f, nullptr, &lc), 0);
    title_ = "A" + std::to_string(fileId_) + ":Static";
    ASSERT_EQ(DbFCreateExternalSubCase(lc, title_.c_str(), fileId_, 0, &rc_, &id2), 0);
    ASSERT_EQ(ResUtlCreateLayerPosition(0, 0, "Mid", &layer_), 0);
    char label[101] = {};
    ASSERT_EQ(ResUtlGetLayerLabel(layer_, label), 0);
    layerName_ = label;
  }
  std::string file_, title_, layerName_;
  int fileId_ = 0, rc_ = 0, layer_ = 0;
};

class ResultsModel : public femtest::FemSession {
 protected:
  void SetUp() override {
    FemSession::SetUp();
    FEMIndexFree();
    DrCoordSystemsClear();
    DrPatternsClear();
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    elem(1, {1, 2, 5, 4});
    elem(2, {2, 3, 6, 5});
    // Node 10 whose analysis frame is a frame with x along global Y.
    int label = 0, next = 0;
    const float origin[3] = {0, 0, 0}, axes[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    ASSERT_EQ(DbFCreateCoordinateFrame(&label, 1, origin, axes, &next), 0);
    frame_ = label;
    int ids[1] = {10}, ref[1] = {0}, analysis[1] = {frame_}, dup = 0;
    const double xyz[3] = {9, 9, 0};
    ASSERT_EQ(DbCreateNodes(1, ref, analysis, xyz, 0, ids, &dup), 0);
    ASSERT_EQ(FEMIndexValidate(), 0);

    int lc = 0, id2 = 0;
    ASSERT_EQ(DbCreateLoadCase("LC1", 0, "", 0, nullptr, "", 0.0f, nullptr, &lc), 0);
    ASSERT_EQ(DbCreateExternalSubCase(lc, "Static", &rc_, &id2), 0);
    ASSERT_EQ(ResUtlCreateLayerPosition(0, 0, "Mid", &layer_), 0);
    stress_ = type("Stress", "Tensor", 3);
    disp_ = type("Displacement", "Translation", 2);
    // Element-nodal stress tensors, the rows of each element from its last
    // node to its first.
    for (int e = 1; e <= 2; ++e)
      for (int k = 3; k >= 0; --k) {
        float t[6];
        stressAt(e, k, t);
        ASSERT_EQ(ResultsDataBulkAddElemTensor(stress_, rc_, static_cast<int16_t>(layer_), static_cast<int16_t>(-k), e,
                                               0, 0, t),
                  0);
      }
    // Displacements of nodes 1 and 2 (node 2 twice: the first row counts)
    // and of node 10 in its analysis frame.
    const float d1[3] = {1, 2, 3}, d2[3] = {4, 5, 6}, d2b[3] = {7, 8, 9}, d10[3] = {1, 0, 0};
    ASSERT_EQ(ResultsDataBulkAddNodalVector(disp_, rc_, static_cast<int16_t>(layer_), 1, 0, 0, d1), 0);
    ASSERT_EQ(ResultsDataBulkAddNodalVector(disp_, rc_, static_cast<int16_t>(layer_), 2, 0, 0, d2), 0);
    ASSERT_EQ(ResultsDataBulkAddNodalVector(disp_, rc_, static_cast<int16_t>(layer_), 2, 0, 0, d2b), 0);
    ASSERT_EQ(ResultsDataBulkAddNodalVector(disp_, rc_, static_cast<int16_t>(layer_), 10, 0, 1, d10), 0);
    ASSERT_EQ(DbFlushResultsDataBulk(), 0);
    nodes_.reset(NodeEntityListNew());
    elems_.reset(ElemEntityListNew());
    nodes_->SetAll();
    elems_->SetAll();
  }
  void TearDown() override {
    nodes_.reset();
    elems_.reset();
    DrEndRequest();
    DrCoordSystemsClear();
    DrPatternsClear();
    FEMIndexFree();
    FemSession::TearDown();
  }
  static void elem(int id, std::vector<int> nodeIds) {
    int tops = 4, zero = 0, conflict = 0, ids = id;
    ASSERT_EQ(DbFCreateElems(1, 4, &tops, &zero, &zero, nodeIds.data(), -1, &ids, &conflict), 0);
  }
  static int type(const char* primary, const char* secondary, int dataType) {
    return ResultType(primary, secondary, dataType);
  }
  std::string layerName() const {
    char label[101] = {};
    EXPECT_EQ(ResUtlGetLayerLabel(layer_, label), 0);
    return label;
  }
  int rc_ = 0, layer_ = 0, stress_ = 0, disp_ = 0, frame_ = 0;
  std::unique_ptr<FEMEntityList> nodes_, elems_;
};

}  // namespace drresults
