/*
 * Answers calls to services that have no implementation here, either with a report line or with a
 * quiet zero result. Most entry points pass their own name to one of a few reporters, which differ
 * in wording, spacing and output stream. The reporters hand back the character count from the
 * print call, and the int entry points pass it on as their result. No state is kept between calls,
 * so they can be called in any order.
 */
#include "utilities/sys/stubs.h"

#include <cstdio>

#include "platform/ifort/ifort.h"

namespace {

// Writes the line to standard output; the number of characters written.
int stubOut(const char* line) {
  // The line goes through "%s", so a percent sign in it is printed as it stands. The flush makes
  // it appear at once, even when standard output is buffered. A failed print gives a negative
  // count.
  const int count = std::printf("%s", line);
  std::fflush(stdout);
  return count;
}

// A line longer than 159 characters is cut by snprintf and then loses its newline; the names
// passed here are far shorter.
int neverExecuted(const char* name) {
  char line[160];
  std::snprintf(line, sizeof line, "!!!%s stub:  Stub should never be executed!!!\n", name);
  return stubOut(line);
}

// Differs from neverExecuted only in where the blanks stand. For GaViewportGroupPost the line has
// 63 characters with its newline, and 63 is the result.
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

}  // namespace

// A null name prints as an empty one, since "%s" must not be given a null pointer.
// UtlStubInvalidCall differs only in its small "i".
int UtlStubReport(const char* name) { return std::fprintf(stderr, "Invalid call to stub %s!\n", name ? name : ""); }

int UtlStubInvalidCall(const char* name) {
  return std::fprintf(stderr, "invalid call to stub %s!\n", name ? name : "");
}

int UtlStubNeverComeHere(const char* name, const char* tail) {
  const int count = std::printf("!!! %s stub: we should never come here !!!%s\n", name ? name : "", tail ? tail : "");
  std::fflush(stdout);
  return count;
}

// The count covers the record as ListWriter lays it out, plus the newline.
int UtlStubListDirected(const char* name) {
  ifort::ListWriter record;
  record << "Invalid call to stub function: " << (name ? name : "") << "( ) ";
  const int count = std::printf("%s\n", record.str().c_str());
  std::fflush(stdout);
  return count;
}
void FIX_UVW_ON_CLOSED_GEOM() { UtlStubReport("FIX_UVW_ON_CLOSED_GEOM"); }
void ConnDisplayPreModify() { std::fputs("invalid call to stub ConnDisplayPreModify!\n", stderr); }
void ConnDisplayPostModify() { std::fputs("invalid call to stub ConnDisplayPostModify!\n", stderr); }

// Status 0 with count 0 reads as an empty list, not as a failure.
int LpListIdCount(int, const char*, int, int* status) {
  if (status) *status = 0;
  return 0;
}
int LpListIdGet(int, const char*, int, int, int*) { return 0; }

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
// Takes no argument, so it is a separate overload from the GaGroupVectorLoadGet(int*) declared in
// env.h.
int GaGroupVectorLoadGet() { return neverExecutedSpaced("GaGroupVectorLoadGet"); }
int UtlWinntGetIniFile() { return UtlStubNeverComeHere("UtlWinntGetIniFile", ""); }
int UtlWinntGetIniFile(const char*, char*) { return UtlWinntGetIniFile(); }
int GetPrivateProfileString() { return UtlStubNeverComeHere("GetPrivateProfileString", ""); }
int ResDspUnpostRDMTools() { return neverExecutedFramed("ResDspUnpostRDMTools"); }
int resUpdateResultsForm() { return neverExecutedFramed("resUpdateResultsForm"); }
// record must not be null, as it is written without a test. The result is 0 although there is no
// record, so callers have to look at the pointer.
int ViewportDisplayRecordQuery(int, void** record) {
  *record = nullptr;
  return 0;
}
int ViewportDisplayOperation(void*, int) { return 0; }
int ResDspToolUnpost() { return neverExecutedFramed("ResDspToolUnpost"); }
int ResDspDeformationCreate() { return neverExecutedFramed("ResDspDeformationCreate"); }
int ResDspDeformPost() { return neverExecutedFramed("ResDspDeformPost"); }
int ResDspFringeCreate() { return neverExecutedFramed("ResDspFringeCreate"); }
int ResDspFringePost() { return neverExecutedFramed("ResDspFringePost"); }
int MsgToDraMonitorResForm() { return neverExecutedFramed("MsgToDraMonitorResForm"); }
int GM_c2pViewportFitView() { return neverExecutedFramed("GM_c2pViewportFitView"); }

int DataRegisterValidate() { return 0; }
void GetElemFaceEdge() {}

int SGM_PDES_DB_GET_EDGE_USE(const int*, const int*, const int*, int*, int*, int*) {
  // The blank at the end of the name is printed too, before the "!", and counts in the result: 48
  // characters with the newline.
  return UtlStubInvalidCall("SGM_PDES_DB_GET_EDGE_USE ");
}
