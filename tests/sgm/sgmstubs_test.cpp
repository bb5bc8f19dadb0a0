// The geometry services absent from this program report their call.
#include <gtest/gtest.h>

#include <string>

#include "sgm/sgmcad.h"
#include "sgm/sgmexport.h"
#include "sgm/sgmtransform.h"
#include "utilities/sys/stubs.h"

namespace {

// Each stub writes one line to standard error, nothing to standard output, and returns the number
// of characters written: for uf5013_ that is 30, the newline included.
TEST(SgmStubs, ReportTheirNameOnStandardError) {
  struct Case {
    // Entries must fit one signature without parameters, so a function that takes arguments goes
    // in through a lambda without captures, which converts to a plain pointer.
    int (*stub)();
    const char* line;
  } cases[] = {
      {SgmTransformRotate, "invalid call to stub SgmTransformRotate !\n"},
      {SgmDbWriteSolid, "invalid call to stub SgmDbWriteSolid!\n"},
      {asm_point_intersect, "invalid call to stub asm_point_intersect !\n"},
      {asm_point_intersect_, "invalid call to stub asm_point_intersect_!\n"},
      {[] { return SGM_PDES_DB_GET_EDGE_USE(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); },
       "invalid call to stub SGM_PDES_DB_GET_EDGE_USE !\n"},
      {SgmUCalcMscaleMatrix, "invalid call to stub SgmUCalcMscaleMatrix !\n"},
      {SgmCadOpenDb, "invalid call to stub SgmCadOpenDb!\n"},
      {uf5013_, "invalid call to stub uf5013_!\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int count = c.stub();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(err, c.line);
    EXPECT_EQ(count, static_cast<int>(err.size()));
  }
}

// These two are quiet, unlike the stubs above. status starts at 1 so that 21000001 shows it was
// written, and a null pointer is accepted without output.
TEST(SgmStubs, CadInterfaceCloseHookAndVersionQuery) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(SgmUnigraphicsCloseModel(), 0);
  int status = 1;
  SgmUnigraphicsQueryVersion(&status);
  EXPECT_EQ(status, 21000001);
  SgmUnigraphicsQueryVersion(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
