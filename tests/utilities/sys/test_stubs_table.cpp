// Every reporting entry of the services built without graphics, viewports
// and results display writes its own line on its stream and answers the
// number of characters written (the standard-error ones answer nothing).
#include <gtest/gtest.h>

#include <string>

#include "utilities/sys/stubs.h"

namespace stubs_table_test {

// The lines are compared to the character because their form differs between entries: some have a
// blank after the first exclamation marks, some have two blanks before Stub, and some say that we
// should never come here. A new int entry needs its line copied exactly as the stub writes it.
TEST(UtilityStubsTable, EveryStandardOutputEntryWritesItsLineAndAnswersItsLength) {
  struct Case {
    int (*stub)();
    const char* line;
  } cases[] = {
      {SgmEvalPrimitiveSurface, "!!!SgmEvalPrimitiveSurface stub:  Stub should never be executed!!!\n"},
      {SgmTransformTranslate_v1, "!!!SgmTransformTranslate_v1 stub:  Stub should never be executed!!!\n"},
      {SgmEvalPrimitiveSolid, "!!!SgmEvalPrimitiveSolid stub:  Stub should never be executed!!!\n"},
      {GaDisplayAutosubdivconstSet, "!!!GaDisplayAutosubdivconstSet stub: Stub should never be executed !!!\n"},
      {GaViewportCurrentGet, "!!!GaViewportCurrentGet stub: Stub should never be executed !!!\n"},
      {GaViewportGroupPost, "!!!GaViewportGroupPost stub: Stub should never be executed !!!\n"},
      {GaGroupLoadVectorGet, "!!!GaGroupLoadVectorGet stub: Stub should never be executed !!!\n"},
      {GaGroupCurrentGet, "!!!GaGroupCurrentGet stub: Stub should never be executed !!!\n"},
      {GaViewportNgroupsGet, "!!!GaViewportNgroupsGet stub: Stub should never be executed !!!\n"},
      {DbGetCurrentViewportBN, "!!!DbGetCurrentViewportBN stub: Stub should never be executed !!!\n"},
      {GaGroupCurrentSet, "!!!GaGroupCurrentSet stub: Stub should never be executed !!!\n"},
      {GaViewportCurrentSet, "!!!GaViewportCurrentSet stub: Stub should never be executed !!!\n"},
      {GaViewportGroupsUnpost, "!!!GaViewportGroupsUnpost stub: Stub should never be executed !!!\n"},
      {GaGroupVectorLoadGet, "!!!GaGroupVectorLoadGet stub: Stub should never be executed !!!\n"},
      {UtlWinntGetIniFile, "!!! UtlWinntGetIniFile stub: we should never come here !!!\n"},
      {GetPrivateProfileString, "!!! GetPrivateProfileString stub: we should never come here !!!\n"},
      {ResDspUnpostRDMTools, "!!! ResDspUnpostRDMTools stub: Stub should never be executed !!!\n"},
      {resUpdateResultsForm, "!!! resUpdateResultsForm stub: Stub should never be executed !!!\n"},
      {ResDspToolUnpost, "!!! ResDspToolUnpost stub: Stub should never be executed !!!\n"},
      {ResDspDeformationCreate, "!!! ResDspDeformationCreate stub: Stub should never be executed !!!\n"},
      {ResDspDeformPost, "!!! ResDspDeformPost stub: Stub should never be executed !!!\n"},
      {ResDspFringeCreate, "!!! ResDspFringeCreate stub: Stub should never be executed !!!\n"},
      {ResDspFringePost, "!!! ResDspFringePost stub: Stub should never be executed !!!\n"},
      {MsgToDraMonitorResForm, "!!! MsgToDraMonitorResForm stub: Stub should never be executed !!!\n"},
      {GM_c2pViewportFitView, "!!! GM_c2pViewportFitView stub: Stub should never be executed !!!\n"},
  };
  for (const Case& c : cases) {
    // Both captures must start before the call and be fetched before the next round, since the
    // framework allows only one capture per stream at a time. The checks below do not leave the
    // loop on a mismatch, so the pairs stay complete.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int n = c.stub();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    // An entry that wrote its line on both streams would pass the check above and fail here.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The length includes the line feed: 61 for GaGroupCurrentGet, made of 3 exclamation marks,
    // the 17-letter name, 40 characters of text and the line feed.
    EXPECT_EQ(n, static_cast<int>(std::string(c.line).size()));
  }
}

// These entries return nothing, so they need their own table with another function type, and only
// their text can be checked. GetElemFaceEdge is listed with an empty line because it must stay
// silent on both streams.
TEST(UtilityStubsTable, StandardErrorEntriesWriteTheirLinesOnly) {
  struct Case {
    void (*stub)();
    const char* line;
  } cases[] = {
      {FIX_UVW_ON_CLOSED_GEOM, "Invalid call to stub FIX_UVW_ON_CLOSED_GEOM!\n"},
      {ConnDisplayPreModify, "invalid call to stub ConnDisplayPreModify!\n"},
      {ConnDisplayPostModify, "invalid call to stub ConnDisplayPostModify!\n"},
      {GetElemFaceEdge, ""},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    c.stub();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
  // Only standard error is captured from here on, as this call is checked for its line and its
  // count.
  testing::internal::CaptureStderr();
  const int n = UtlStubReport("GaFoo");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid call to stub GaFoo!\n");
  // 21 characters before the name, 5 for GaFoo, and 2 for the exclamation mark and the line feed.
  EXPECT_EQ(n, 28);
}

}  // namespace stubs_table_test
