// The geometry utility built-ins over stored points and curves and a
// trimmed face whose loops and edges are known by construction.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bindings/sgm/sgmtoolkitblt.h"
#include "bindings/sgm/sgmutilblt.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "sm/symfunc/smsymtab.h"
#include "tests/bindings/db/bindingtest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/intersect/ixfixtures.h"

namespace sgmutilmore_test {

const char* const kUtilMoreGlobals[] = {"st", "n", "k", "ids", "d", "srf", "crv", "res"};

std::string run(const std::string& text) {
  std::string all;
  for (const std::string& l : smtest::Run(text))
    if (l.rfind("Sql error", 0) != 0) all += (all.empty() ? "" : " ") + l;
  return all;
}

void setWords(const char* name, const std::vector<int32_t>& words) {
  smtest::Run("REAL " + std::string(name) + "(" + std::to_string(words.size()) + ")");
  SmValue* cell = SmSymbFindGlobal(name);
  ASSERT_NE(cell, nullptr);
  std::memcpy(SmSymbDataPtr(cell), words.data(), words.size() * sizeof(int32_t));
}

class SgmUtilBltMore : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    geomtest::GeomSession::SetUp();
    SmInit();
    SgmBltUtilRegister();
    SgmBltToolkitRegister();
    bindingtest::cleanScript(kUtilMoreGlobals);
  }
  void TearDown() override {
    bindingtest::cleanScript(kUtilMoreGlobals);
    geomtest::GeomSession::TearDown();
  }
};

TEST_F(SgmUtilBltMore, ClosePointsNearestFirstWithRoomForAll) {
  // Two points within 0.01 of (1, 2, 3), one beyond; the script's lists
  // hold one entry, the rest is counted.
  const int exact = geomtest::makePoint(1, 2, 3);
  geomtest::makePoint(1.006f, 2, 3);
  geomtest::makePoint(1, 2.02f, 3);
  EXPECT_EQ(run("INTEGER st = -1, n = -1, ids(1)\nREAL d(1)\n"
                "st = sgm_get_close_points([1.0, 2.0, 3.0], 0.01, 0, 0, 1, n, ids, d)\nwrite(st, n, ids(1), d(1))\n"
                "st = sgm_get_close_points([1.0, 2.0, 3.0], 0.01, 1, 0, 1, n, ids, d)\nwrite(st, n)"),
            "0 2 " + std::to_string(exact) + " 0. 0 2");
}

TEST_F(SgmUtilBltMore, LoopsAndEdgesOfAFaceWithAHole) {
  // The plane over [0, 4]^2 keeping [0.1, 0.9]^2 of its parameters less the
  // hole [0.4, 0.6]^2: two loops of one edge each (four segments); the edge
  // of the outer loop starts and ends at (0.4, 0.4, 0).
  setWords("srf", ixtest::floorFace());
  EXPECT_EQ(run("write(sgm_dbq_ts_nlps(srf), sgm_dbq_edlp(srf, 1), sgm_dbq_edlp(srf, 2))"), "2 1 1");
  const std::string line = run(
      "REAL crv(4000), res(3)\nINTEGER st = -1, k = -1\nst = sgm_db_ext_edg_ts(srf, 1, 1, crv)\n"
      "sgm_curve_evaluate(crv, 0.0, 0, res, k)\n"
      "write(st, k, mth_abs(res(1) - 0.4) < 1.0e-4, mth_abs(res(2) - 0.4) < 1.0e-4, mth_abs(res(3)) < 1.0e-5)\n"
      "sgm_curve_evaluate(crv, 1.0, 0, res, k)\nwrite(mth_abs(res(1) - 0.4) < 1.0e-4, mth_abs(res(2) - 0.4) < 1.0e-4)");
  EXPECT_EQ(line, "0 0 TRUE TRUE TRUE TRUE TRUE");
  // A loop that does not exist, and a curve array too short for the edge.
  EXPECT_EQ(run("REAL res(4)\nINTEGER st = -1\nst = sgm_db_ext_edg_ts(srf, 3, 1, res)\nwrite(st)\n"
                "st = sgm_db_ext_edg_ts(srf, 1, 1, res)\nwrite(st)"),
            "1 1");
}

TEST_F(SgmUtilBltMore, ArgumentErrorsCallNothing) {
  std::vector<int32_t> cut = ixtest::floorFace();
  cut.resize(cut.size() / 2);
  setWords("srf", cut);
  const struct {
    const char* text;
    int code;
  } cases[] = {
      {"st = sgm_dbq_ts_nlps(srf)", 7000005},
      {"st = sgm_dbq_edlp(srf, 1, 2)", 7000018},
      {"st = update_all_curve_lengths(1)", 7000018},
      {"st = sgm_get_close_points([1.0, 2.0], 0.01, 0, 0, 1, n, ids, d)", 7000005},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(std::string("INTEGER st = -3, n, ids(2)\nREAL d(2)\n") + c.text + "\nwrite(st)"), "-3") << c.text;
    EXPECT_EQ(SmMsgFirstCode(), c.code) << c.text;
    SmMsgFirstClear();
    bindingtest::cleanScript(std::vector<const char*>{"st", "n", "ids", "d"});
  }
  EXPECT_EQ(run("INTEGER st = -1\nst = update_all_curve_lengths()\nwrite(st)"), "0");
}

// The CAD model tags of a database without CAD models: none, whether the
// verbosity is given or not; two or three arguments and no other count.
TEST_F(SgmUtilBltMore, CadModelTagsWithAndWithoutVerbosity) {
  const std::string decl = "INTEGER st = -3, n = -1\nSTRING tags[40](VIRTUAL)\n";
  EXPECT_EQ(run(decl + "st = sgm_get_UG_data_tag(n, tags)\nwrite(st, n)"), "0 0");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  bindingtest::cleanScript(std::vector<const char*>{"st", "n", "tags"});
  EXPECT_EQ(run(decl + "st = sgm_get_UG_data_tag(n, tags, 0)\nwrite(st, n)"), "0 0");
  bindingtest::cleanScript(std::vector<const char*>{"st", "n", "tags"});
  for (const char* call : {"sgm_get_UG_data_tag(n)", "sgm_get_UG_data_tag(n, tags, 0, 1)"}) {
    EXPECT_EQ(run(decl + "st = " + call + "\nwrite(st)"), "-3") << call;
    EXPECT_EQ(SmMsgFirstCode(), 7000018) << call;
    SmMsgFirstClear();
    bindingtest::cleanScript(std::vector<const char*>{"st", "n", "tags"});
  }
}

}  // namespace sgmutilmore_test
