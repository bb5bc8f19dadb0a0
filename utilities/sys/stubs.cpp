#include "utilities/sys/stubs.h"

#include <cstdio>

namespace {

// Writes the line to standard output; the number of characters written.
int stubOut(const char* line) {
  const int count = std::printf("%s", line);
  std::fflush(stdout);
  return count;
}

int neverExecuted(const char* name) {
  char line[160];
  std::snprintf(line, sizeof line, "!!!%s stub:  Stub should never be executed!!!\n", name);
  return stubOut(line);
}

int neverExecutedSpaced(const char* name) {
  char line[160];
  std::snprintf(line, sizeof line, "!!!%s stub: Stub should never be executed !!!\n", name);
  return stubOut(line);
}

int neverExecutedFramed(const char* name) {
  char line[160];
  std::snprintf(line, sizeof line, "!!! %s stub: Stub should never be executed !!!\n", name);
  return stubOut(line);
}

int neverComeHere(const char* name) {
  char line[160];
  std::snprintf(line, sizeof line, "!!! %s stub: we should never come here !!!\n", name);
  return stubOut(line);
}

}  // namespace

int UtlStubReport(const char* name) { return std::fprintf(stderr, "Invalid call to stub %s!\n", name ? name : ""); }
void FIX_UVW_ON_CLOSED_GEOM() { UtlStubReport("FIX_UVW_ON_CLOSED_GEOM"); }
void ConnDisplayPreModify() { std::fputs("invalid call to stub ConnDisplayPreModify!\n", stderr); }
void ConnDisplayPostModify() { std::fputs("invalid call to stub ConnDisplayPostModify!\n", stderr); }

int SgmEvalPrimitiveSurface() { return neverExecuted("SgmEvalPrimitiveSurface"); }
int SgmTransformTranslate_v1() { return neverExecuted("SgmTransformTranslate_v1"); }
int SgmEvalPrimitiveSolid() { return neverExecuted("SgmEvalPrimitiveSolid"); }
int GaDisplayAutosubdivconstSet() { return neverExecutedSpaced("GaDisplayAutosubdivconstSet"); }
int GaViewportCurrentGet() { return neverExecutedSpaced("GaViewportCurrentGet"); }
int GaViewportGroupPost() { return neverExecutedSpaced("GaViewportGroupPost"); }
int GaGroupLoadVectorGet() { return neverExecutedSpaced("GaGroupLoadVectorGet"); }
int GaGroupCurrentGet() { return neverExecutedSpaced("GaGroupCurrentGet"); }
int GaViewportNgroupsGet() { return neverExecutedSpaced("GaViewportNgroupsGet"); }
int DbGetCurrentViewportBN() { return neverExecutedSpaced("DbGetCurrentViewportBN"); }
int GaGroupCurrentSet() { return neverExecutedSpaced("GaGroupCurrentSet"); }
int GaViewportCurrentSet() { return neverExecutedSpaced("GaViewportCurrentSet"); }
int GaViewportGroupsUnpost() { return neverExecutedSpaced("GaViewportGroupsUnpost"); }
int GaGroupVectorLoadGet() { return neverExecutedSpaced("GaGroupVectorLoadGet"); }
int UtlWinntGetIniFile() { return neverComeHere("UtlWinntGetIniFile"); }
int GetPrivateProfileString() { return neverComeHere("GetPrivateProfileString"); }
int ResDspUnpostRDMTools() { return neverExecutedFramed("ResDspUnpostRDMTools"); }
int resUpdateResultsForm() { return neverExecutedFramed("resUpdateResultsForm"); }
int ResDspToolUnpost() { return neverExecutedFramed("ResDspToolUnpost"); }
int ResDspDeformationCreate() { return neverExecutedFramed("ResDspDeformationCreate"); }
int ResDspDeformPost() { return neverExecutedFramed("ResDspDeformPost"); }
int ResDspFringeCreate() { return neverExecutedFramed("ResDspFringeCreate"); }
int ResDspFringePost() { return neverExecutedFramed("ResDspFringePost"); }
int MsgToDraMonitorResForm() { return neverExecutedFramed("MsgToDraMonitorResForm"); }
int GM_c2pViewportFitView() { return neverExecutedFramed("GM_c2pViewportFitView"); }

int DataRegisterValidate() { return 0; }
void GetElemFaceEdge() {}
