// Access to CAD-system models, absent from this program. Each entry writes "invalid call to stub <name>!" to
// standard error and returns the number of characters written; callers take
// their path for an unavailable service.
#pragma once

// The reporter of this family, for a name given by the caller.
int SgmCadStubReport(const char* name);

int SgmUnigraphicsOpenModel();
int SgmUnigraphicsGetTagOfHandle();
int SgmUnigraphicsGetBodyOfFace();
int SgmUnigraphicsGetV9BodyEidFromFaceEid();
int SgmAskForNewUgModelName();
// The hook run before a model of this interface is deleted: nothing to
// release here, 0.
int SgmUnigraphicsCloseModel();
// The interface's version query: without the interface, *status is
// 21000001 (neither database state).
constexpr int SGM_CAD_NO_INTERFACE_VERSION = 21000001;
void SgmUnigraphicsQueryVersion(int* status);
int SgmUGGetBoxExtent();
int SgmCadOpenDb();
int SgmCadOpenOldDb();
int SgmCadOpenNewDb();
int SgmAccessModel();
int SgmCadAccess();
int SgmCadAccessV1();
int SgmGetTransmitFileScaleFactor();
int es7010();
int es7010_();
int uf5013();
int uf5013_();
int offacs();
int offacs_();
