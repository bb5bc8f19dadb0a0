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
// Database open: clears the cached curve interval, registers the file
// frustrum and the partition-delta callbacks, starts the kernel (STAMOD with
// journal 0 and the application text "KORVIN") and sets interface parameters
// 2 to 0 and 6 to 2. The kernel's failure codes are not acted upon: 0.
int SgmPsStartModeller();
// Database close: stops the kernel, then finishes the delta bookkeeping;
// the kernel's failure code.
int SgmPsStopModeller();
// 1 while the kernel's older interface is started.
int SgmPsKernelStarted();

// Geometry processing mode of the session: stores mode and returns the mode
// before; -1 (or the mode in force) only returns it.
int SgmSetProcessingMode(int mode);
