// The geometry utility built-ins called by name from scripts: planarity of
// surfaces whose shape is known.
#include "bindings/sgm/sgmutilblt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymtab.h"
#include "tests/bindings/db/bindingtest.h"
#include "tests/geom/geomtestblobs.h"

namespace {

// Each test feeds script text to the interpreter and checks the line it writes together with the
// first message code. Surface data built in C++ is copied straight into the storage of the script
// array srf, which the script then hands to the built-in. The globals named here outlast a single
// script run, so they are cleaned before and after a test and between the planarity cases.
const char* const kUtilGlobals[] = {"st", "flag", "srf"};

class SgmUtilBlt : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    SgmBltUtilRegister();
    bindingtest::cleanScript(kUtilGlobals);
  }
  void TearDown() override { bindingtest::cleanScript(kUtilGlobals); }
  static std::string run(const std::string& text) {
    std::string all;
    for (const std::string& l : smtest::Run(text)) all += (all.empty() ? "" : " ") + l;
    return all;
  }
  // Declares one REAL element for each 32-bit word and copies the words in bit for bit, so the
  // script array holds the blob itself and not converted numbers.
  static void setWords(const std::vector<int32_t>& words) {
    run("REAL srf(" + std::to_string(words.size()) + ")");
    SmValue* cell = SmSymbFindGlobal("srf");
    ASSERT_NE(cell, nullptr);
    std::memcpy(SmSymbDataPtr(cell), words.data(), words.size() * sizeof(int32_t));
  }
};

TEST_F(SgmUtilBlt, SurfacePlanarByShape) {
  using geomtest::surfaceBlob;
  using geomtest::word;
  const struct {
    const char* name;
    std::vector<int32_t> blob;
    const char* line;
  } cases[] = {
      {"plane", surfaceBlob(SGM_SURFACE_FORM_PLANE), "0 1"},
      {"sphere of radius 2", surfaceBlob(SGM_SURFACE_FORM_SPHERE, {word(2.0)}), "0 0"},
      {"cylinder of radius 2", surfaceBlob(SGM_SURFACE_FORM_CYLINDER, {word(2.0)}), "0 0"},
  };
  for (const auto& c : cases) {
    setWords(c.blob);
    // The written line is the status, then the flag; both start at -1, so "0 0" for a sphere is an
    // answer that was stored and not a leftover.
    EXPECT_EQ(run("INTEGER st, flag = -1\nst = sgm_u_surface_planar(srf, 0.001, flag)\nwrite(st, flag)"), c.line)
        << c.name;
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.name << ": " << SmMsgFirstText();
    bindingtest::cleanScript(kUtilGlobals);
  }
}

TEST_F(SgmUtilBlt, ArgumentErrorsCallNothing) {
  std::vector<int32_t> cut = geomtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  cut.resize(cut.size() - 3);
  setWords(cut);
  const struct {
    const char* text;
    int code;
    const char* where;
  } cases[] = {
      {"st = sgm_u_surface_planar(srf, 0.001, flag)", 7000005, "27 , 1"},
      {"st = sgm_u_surface_planar(srf, 0.001)", 7000018, "3 , 2"},
      {"st = sgm_u_surface_planar(srf, \"x\", flag)", 7000019, "2"},
      {"st = sgm_u_surface_planar(1.0, 0.001, flag)", 7000075, "1"},
  };
  for (const auto& c : cases) {
    // Both variables start at -3, so "-3 -3" shows that a refused call neither returned a value to
    // st nor touched its output argument.
    const std::string line = run(std::string("INTEGER st = -3, flag = -3\n") + c.text + "\nwrite(st, flag)");
    EXPECT_EQ(SmMsgFirstCode(), c.code) << c.text;
    EXPECT_NE(std::string(SmMsgFirstText()).find(c.where), std::string::npos) << c.text << ": " << SmMsgFirstText();
    EXPECT_EQ(line, "-3 -3") << c.text;
    SmMsgFirstClear();
  }
}

}  // namespace
