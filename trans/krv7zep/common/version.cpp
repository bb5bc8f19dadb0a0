/*
 * Supplies the translator's version texts and decides which solver the FEM file is meant for. The
 * solver choice is read from the environment once and kept in two file-level variables, so later
 * changes of the environment have no effect.
 */
#include "trans/krv7zep/common/version.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "utilities/sys/app.h"

namespace {

int versionSolverFlag = 1;
int versionSolverEvaluations = 0;

void versionNotice(const char* line) { std::cout << line << std::endl; }

}  // namespace

const char* versionBanner() { return "ZEPRA-KorvinPre translator version 2008.0.04"; }

const char* versionNumber() { return "2008.0.04"; }

// The compiler fills in date and time when this file is compiled, so building other files leaves
// the stamp as it was.
const char* buildStamp() { return "  [built " __DATE__ " " __TIME__ " ]"; }

const char* bannerRule() { return "===================================================="; }

void setApplicationIdentity() {
  AppSetName("KRV7/ZEPRA");
  AppSetVersion("16.1.066 (hvostek.zkp2008)", "2008 r2");
  AppSetBuild("Thu Jul 8 07:40:43 PDT 2010");
}

int solverFlag() {
  // The counter doubles as the mark that the choice was already made.
  if (versionSolverEvaluations > 0) return versionSolverFlag;
  const char* value = std::getenv("KRV7ZEP_SOLVER");
  char buffer[200] = "";
  // A value of 200 characters or more leaves the buffer empty and ends in the badly specified
  // branch. The comparison is exact, so "supermatrix" in lower case also gives 1.
  bool fits = value && std::strlen(value) < sizeof buffer;
  if (fits) std::strcpy(buffer, value);
  if (!value) {
    versionSolverFlag = 1;
    versionNotice("KRV7ZEP_SOLVER environment variable not set. ");
    versionNotice(" FEM file should be used with MULTIFRONT solver if it contains top level MPCs.");
  } else if (fits && std::strcmp(buffer, "SUPERMATRIX") == 0) {
    versionSolverFlag = 0;
    versionNotice("KRV7ZEP_SOLVER environment variable set to SUPERMATRIX ");
    versionNotice(" FEM file should be used with SUPERMATRIX solver if it contains top level MPCs.");
  } else {
    versionSolverFlag = 1;
    versionNotice("KRV7ZEP_SOLVER environment variable badly specified set. ");
    versionNotice(" FEM file should be used with MULTIFRONT solver if it contains top level MPCs.");
    versionNotice(" If you wish to use FEM file with SUPERMATRIX solver use:");
    versionNotice("    setenv KRV7ZEP_SOLVER SUPERMATRIX ");
    versionNotice(" before writing out the file. ");
  }
  ++versionSolverEvaluations;
  return versionSolverFlag;
}

int initSolverChoice() {
  // Called for its effect: the notice is printed now, if no earlier call did so.
  solverFlag();
  return 0;
}

int solverFlagEvaluations() { return versionSolverEvaluations; }
