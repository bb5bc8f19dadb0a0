// Modeller session state: the start flag, interface parameters and
// roll-back mark of the kernel's older interface.
#include "sgm/sgmps.h"

namespace {
struct SgmPsSession {
  int started = 0;
  int params[8] = {};
  int rollbackMark = 0;
  int deltaOpen = 0;
  int frustrumRegistered = 0;
};
SgmPsSession& sgmPsSession() {
  static SgmPsSession s;
  return s;
}
}  // namespace

void SgmIncongruentGeomCleanup() {}

void SgmPsRegisterDeltaCallbacks() { sgmPsSession().deltaOpen = 1; }

void SgmPsRegisterFrustrum() { sgmPsSession().frustrumRegistered = 1; }

void SgmPsClearIntervalCache() {}

int SgmPsDeltaTable(int mode) {
  if (mode == 2) sgmPsSession().deltaOpen = 0;
  return 0;
}

int SgmPsSetRollbackMark() {
  sgmPsSession().rollbackMark = 1;
  return 0;
}

int SgmPsHasRollbackMark() { return sgmPsSession().rollbackMark; }

int SgmPsRollbackToMark() {
  sgmPsSession().rollbackMark = 0;
  return 0;
}

void STAMOD(const int* journal, const char* appText, const int* appTextLen, int* ifail) {
  (void)journal;
  (void)appText;
  (void)appTextLen;
  sgmPsSession().started = 1;
  if (ifail) *ifail = 0;
}

void SEINTP(const int* param, const int* ivalue, const double* rvalue, int* ifail) {
  (void)rvalue;
  int rc = 1;
  if (param && ivalue && *param >= 0 && *param < 8) {
    sgmPsSession().params[*param] = *ivalue;
    rc = 0;
  }
  if (ifail) *ifail = rc;
}

void STOMOD(int* ifail) {
  sgmPsSession().started = 0;
  sgmPsSession().rollbackMark = 0;
  if (ifail) *ifail = 0;
}

int SgmPsKernelStarted() { return sgmPsSession().started; }

int SgmPsStartModeller() {
  SgmPsClearIntervalCache();
  SgmPsRegisterFrustrum();
  SgmPsRegisterDeltaCallbacks();
  const int journal = 0, appTextLen = 6;
  int ifail = 0;
  STAMOD(&journal, "KORVIN", &appTextLen, &ifail);
  const int param2 = 2, value2 = 0, param6 = 6, value6 = 2;
  const double zero = 0.0;
  SEINTP(&param2, &value2, &zero, &ifail);
  SEINTP(&param6, &value6, &zero, &ifail);
  return 0;
}

int SgmPsStopModeller() {
  int ifail = 0;
  STOMOD(&ifail);
  (void)SgmPsDeltaTable(2);
  return ifail;
}

namespace {
int sgmProcessingMode = 0;
}  // namespace

int SgmSetProcessingMode(int mode) {
  const int before = sgmProcessingMode;
  if (mode != -1) sgmProcessingMode = mode;
  return before;
}
