/*
 * Answers calls for CAD-system models with no such interface behind them. Nearly all entries pass
 * their own name to one shared reporter and return its result, so they touch no model, keep no
 * state and need no order of calls. The close hook and the version query differ: they report
 * nothing and give a fixed answer.
 */
#include "sgm/sgmcad.h"

#include "utilities/sys/stubs.h"

// The count comes back as the entry's result, so a caller that takes 0 as success goes down its
// failure path.
int SgmCadStubReport(const char* name) { return UtlStubInvalidCall(name); }

int SgmUnigraphicsOpenModel() { return SgmCadStubReport("SgmUnigraphicsOpenModel"); }
int SgmUnigraphicsGetTagOfHandle() { return SgmCadStubReport("SgmUnigraphicsGetTagOfHandle"); }
int SgmUnigraphicsGetBodyOfFace() { return SgmCadStubReport("SgmUnigraphicsGetBodyOfFace"); }
int SgmUnigraphicsGetV9BodyEidFromFaceEid() { return SgmCadStubReport("SgmUnigraphicsGetV9BodyEidFromFaceEid"); }
int SgmAskForNewUgModelName() { return SgmCadStubReport("SgmAskForNewUgModelName"); }
int SgmUnigraphicsCloseModel() { return 0; }
// A null status is accepted, and then nothing is written.
void SgmUnigraphicsQueryVersion(int* status) {
  if (status) *status = SGM_CAD_NO_INTERFACE_VERSION;
}
int SgmUGGetBoxExtent() { return SgmCadStubReport("SgmUGGetBoxExtent"); }
int SgmCadOpenDb() { return SgmCadStubReport("SgmCadOpenDb"); }
int SgmCadOpenOldDb() { return SgmCadStubReport("SgmCadOpenOldDb"); }
int SgmCadOpenNewDb() { return SgmCadStubReport("SgmCadOpenNewDb"); }
int SgmAccessModel() { return SgmCadStubReport("SgmAccessModel"); }
int SgmCadAccess() { return SgmCadStubReport("SgmCadAccess"); }
int SgmCadAccessV1() { return SgmCadStubReport("SgmCadAccessV1"); }
int SgmGetTransmitFileScaleFactor() { return SgmCadStubReport("SgmGetTransmitFileScaleFactor"); }
int es7010() { return SgmCadStubReport("es7010"); }
int es7010_() { return SgmCadStubReport("es7010_"); }
int uf5013() { return SgmCadStubReport("uf5013"); }
int uf5013_() { return SgmCadStubReport("uf5013_"); }
int offacs() { return SgmCadStubReport("offacs"); }
int offacs_() { return SgmCadStubReport("offacs_"); }
