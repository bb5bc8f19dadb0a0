// The geometry tolerance: a length the model keeps as preference 303, read
// before distances are compared. Every reader that cannot get it works with
// 0.005 in its place.
#pragma once

constexpr int SGM_GEO_TOL_PREFERENCE = 303;
constexpr float SGM_GEO_TOL_FALLBACK = 0.005f;
// Message that shows the text of a failed read's status.
constexpr int SGM_GEO_TOL_REPORT_MESSAGE = 16000201;

// By reference: reads the tolerance into *tolerance and returns 0, or
// returns the failed read's status (tolerance untouched; when no layer
// reads the model, GEOM_EVAL_STS_UNRESOLVED). When *report is not 0 a
// failure shows the status's message text (if it has one and the status is
// not 13000095) as message 16000201.
int APP_DB_GET_GEO_TOL(const int* report, float* tolerance);
// Plain form of APP_DB_GET_GEO_TOL.
int SgmGetGeoTol(int report, float* tolerance);
// The tolerance, or 0.005 when it cannot be read (reported).
float SgmGeoTolOrFallback();
