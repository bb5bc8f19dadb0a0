/*
 * Reads the model's geometry tolerance through a hook and, on request, shows the message text of a
 * failed read. The value passes through a local float, so the caller's variable changes only on
 * success. The fallback entry asks for the report and then puts the fixed tolerance in place.
 */
#include "geom/eval/geotol.h"

#include "geom/eval/evalrefhooks.h"
#include "utilities/message/message.h"

namespace {

// A status whose message is not shown by the report.
constexpr int kUnreportedStatus = 13000095;

void reportFailedRead(int status) {
  if (status == kUnreportedStatus) return;
  char text[257] = {};
  const int size = 256;
  MsgGetStringF(&status, text, &size);
  // The buffer is one byte longer than the size passed on, which leaves room for this terminator.
  text[256] = '\0';
  // The text comes back blank-padded.
  for (int k = 255; k >= 0 && (text[k] == ' ' || text[k] == '\0'); --k) text[k] = '\0';
  if (text[0] == '\0') return;
  const int ints[1] = {SGM_GEO_TOL_PREFERENCE};
  const float one = 1.0f;
  const char* strings[1] = {text};
  MsgToFormC(SGM_GEO_TOL_REPORT_MESSAGE, 4, 16000000, ints, &one, 1, strings);
}

}  // namespace

int APP_DB_GET_GEO_TOL(const int* report, float* tolerance) {
  float value = 0.0f;
  const int status = GeomEvalGeoTolerance(&value);
  if (status != 0) {
    if (*report != 0) reportFailedRead(status);
    return status;
  }
  *tolerance = value;
  return 0;
}

int SgmGetGeoTol(int report, float* tolerance) { return APP_DB_GET_GEO_TOL(&report, tolerance); }

float SgmGeoTolOrFallback() {
  float tolerance = SGM_GEO_TOL_FALLBACK;
  if (SgmGetGeoTol(1, &tolerance) != 0) tolerance = SGM_GEO_TOL_FALLBACK;
  return tolerance;
}
