// Version texts, application identity and the solver choice of the translator.
#pragma once

const char* versionBanner();
const char* versionNumber();
// "  [built Mmm dd yyyy hh:mm:ss ]" with this build's date and time.
const char* buildStamp();
// The rule line that opens and closes the banner (52 '=').
const char* bannerRule();

// Records the translator's name, release, version and build texts.
void setApplicationIdentity();

// 0 for the SUPERMATRIX solver, 1 for MULTIFRONT. The first call reads
// KRV7ZEP_SOLVER and prints the solver notice; later calls print nothing.
int solverFlag();
inline int readSolverEnvironment() { return solverFlag(); }
// Calls solverFlag once; returns 0.
int initSolverChoice();
// Number of evaluations of the environment (0 or 1).
int solverFlagEvaluations();
