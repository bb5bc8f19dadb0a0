// Solid-modeller session services of the geometry database layer, as the
// database session uses them.
#pragma once

void SgmIncongruentGeomCleanup();
void SgmPsRegisterDeltaCallbacks();
void SgmPsRegisterFrustrum();
void SgmPsClearIntervalCache();
// Delta bookkeeping; mode 2 finishes it after the kernel is stopped.
int SgmPsDeltaTable(int mode);
// Roll-back mark of the modeller: replaced at every commit, used by undo.
int SgmPsSetRollbackMark();
int SgmPsHasRollbackMark();
int SgmPsRollbackToMark();

// Older kernel interface: start, interface parameters, stop.
void STAMOD(const int* journal, const char* appText, const int* appTextLen, int* ifail);
void SEINTP(const int* param, const int* ivalue, const double* rvalue, int* ifail);
void STOMOD(int* ifail);
// 1 while the kernel's older interface is started.
int SgmPsKernelStarted();
