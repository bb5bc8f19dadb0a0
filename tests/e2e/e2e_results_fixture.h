// Fixture of the results end-to-end tests: the shell and solid deck reverse
// translated into a new database, opened with the results register's
// database hooks and the entity index, and element-nodal stresses stored in
// two result cases.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "db/fa/lc/dbloadcase.h"
#include "db/results/resaccess/resdatabulk.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resload/dbsubcase.h"
#include "db/util/dbsession.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drpattern.h"
#include "results/util/femindex.h"
#include "results/util/reslayer.h"
#include "results/util/resextract.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"

namespace e2eresults {

// Von Mises stress of a symmetric tensor (xx, yy, zz, xy, yz, zx).
inline double vonMises(const float* t) {
  const double i1 = double(t[0]) + t[1] + t[2];
  const double i2 = double(t[0]) * t[1] + double(t[1]) * t[2] + double(t[0]) * t[2] -
                    (double(t[3]) * t[3] + double(t[4]) * t[4] + double(t[5]) * t[5]);
  return std::sqrt(i1 * i1 - 3 * i2);
}

class ResultsSession : public dbtest::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    clearResultsState();
  }
  void TearDown() override {
    clearResultsState();
    SessionTest::TearDown();
  }
  // Forgets every held result, register, pattern, frame and the entity index.
  static void clearResultsState() {
    ResUtlClearResult();
    DrContainersReset();
    DrRegistersReset();
    DrPatternsClear();
    DrCoordSystemsClear();
    FEMIndexFree();
  }
  // Reverse run of the shell and solid deck into the new database `name`,
  // then opened.
  void reverseAndOpen(const std::string& name) {
    const std::string dir = e2eTmp() + "/" + name;
    mkdir(dir.c_str(), 0755);
    db_ = e2eNewDatabase(name + "/" + name + ".db");
    ASSERT_FALSE(db_.empty());
    const std::string deck = dir + "/" + name + ".fem";
    {
      std::ifstream in(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/shell_solid.fem", std::ios::binary);
      std::ofstream(deck, std::ios::binary) << in.rdbuf();
    }
    ASSERT_EQ(e2eRun({KRV7ZEP_EXE, "-d", db_, "-i", deck}).status, 0);
    reopen();
  }
  void reopen() {
    ASSERT_EQ(open(db_), 0);
    DrRegisterDbHooks();
    ASSERT_EQ(FEMIndexValidate(), 0);
  }
  // Element-nodal stress tensors of every element in the result cases
  // "Static" and `second` of the load case "Results", on the layer "Mid":
  // `stress(e, k, t)` is the Static tensor at slot k of element e, and
  // `second` holds it times `factor`. Each node's (element, slot) pairs go
  // into slots_, each element's shape code into shapes_.
  void storeStressCases(const char* second, float factor, void (*stress)(int, int, float*)) {
    int lc = 0, id2 = 0, rc1 = 0, rc2 = 0;
    ASSERT_EQ(DbCreateLoadCase("Results", 0, "", 0, nullptr, "", 0.0f, nullptr, &lc), 0);
    ASSERT_EQ(DbCreateExternalSubCase(lc, "Static", &rc1, &id2), 0);
    ASSERT_EQ(DbCreateExternalSubCase(lc, second, &rc2, &id2), 0);
    ASSERT_EQ(ResUtlCreateLayerPosition(0, 0, "Mid", &layer_), 0);
    char label[101] = {};
    ASSERT_EQ(ResUtlGetLayerLabel(layer_, label), 0);
    layerName_ = label;
    char p[80], s[80];
    std::memset(p, ' ', 80);
    std::memset(s, ' ', 80);
    std::memcpy(p, "Stress", 6);
    std::memcpy(s, "Tensor", 6);
    int dataType = 3, form = 1, unit = 0, type = 0;
    ASSERT_EQ(DbFCreateResTypes(1, p, s, &dataType, &form, "e2e", &unit, &type), 0);
    const FEMIndex* x = FEMIndexGet();
    for (int e = 0; e < x->elemCount; ++e) {
      const int id = x->elemIds[static_cast<size_t>(e)];
      shapes_[id] = x->elemShapes[static_cast<size_t>(e)] + 3;
      for (int k = 0; k < FEMIndexElemNodeCount(e); ++k) {
        slots_[x->nodeIds[static_cast<size_t>(FEMIndexGetElemNodePosition(e, k))]].push_back({id, k});
        float t[6];
        stress(id, k, t);
        const auto position = static_cast<int16_t>(-k);
        ASSERT_EQ(ResultsDataBulkAddElemTensor(type, rc1, static_cast<int16_t>(layer_), position, id, 0, 0, t), 0);
        for (float& v : t) v *= factor;
        ASSERT_EQ(ResultsDataBulkAddElemTensor(type, rc2, static_cast<int16_t>(layer_), position, id, 0, 0, t), 0);
      }
    }
    ASSERT_EQ(DbFlushResultsDataBulk(), 0);
    ASSERT_EQ(DbCommit(), 0);
  }
  std::string db_, layerName_;
  int layer_ = 0;
  std::map<int, std::vector<std::pair<int, int>>> slots_;
  std::map<int, int> shapes_;
};

}  // namespace e2eresults
