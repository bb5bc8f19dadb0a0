/*
 * Reports a failed status together with its source position while passing it through, and supplies
 * the geometry tolerance or its fallback.
 */
#include "sgm/toolkit/sgmtkreport.h"

#include <cstdio>

#include "geom/eval/geotol.h"
#include "sgm/sgmstatus.h"
#include "utilities/sys/app.h"

int SgmToolkitReport(const char* path, int line, int status) {
  if (AppIsOtherEdition() == 0) {
    std::printf("%s %d: status = %d\n", path, line, status);
    std::fflush(stdout);
    SgmDbTrackStatus(status, path, line);
  }
  return status;
}

float SgmToolkitGeoTol() {
  float tol = 0.0f;
  // The negated comparison rejects NaN as well as negative values; a tolerance of exactly 0 is
  // accepted.
  if (SgmGetGeoTol(0, &tol) != 0 || !(tol >= 0.0f)) return SGM_GEO_TOL_FALLBACK;
  return tol;
}
