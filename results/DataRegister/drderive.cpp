/*
 * Answers questions about a derivation from one table, in which a row's position is the derivation
 * code. A keyword search yields the code, and the code then indexes the table for the name or the
 * output type. Whether a frame matters is decided by code ranges instead, so a new or moved row
 * needs that test checked too.
 */
#include "results/DataRegister/drderive.h"

#include <cstring>

#include "results/DataRegister/drtypes.h"
#include "utilities/strings/str.h"

namespace {

struct DeriveRow {
  const char* keyword;
  // Explicitly signed, so that -1 stays negative where plain char is unsigned.
  signed char vector;  // output type for a vector input, -1 refused
  signed char tensor;  // output type for a tensor input, -1 refused
};

constexpr int S = DR_SCALAR, V = DR_VECTOR, T = DR_TENSOR, X = -1;

// Row order is the contract: DR_DERIVE_ASIS (54) must find "ASIS" and DR_DERIVE_UNKNOWN (60)
// "Unknown".
const DeriveRow drDeriveRows[DR_DERIVE_COUNT] = {
    {"VONM", X, S},      {"OCT", X, S},    {"HYDRO", X, S},  {"TRESCA", X, S}, {"INV1", X, S},      {"INV2", X, S},
    {"INV3", X, S},      {"MXSHR", X, S},  {"MAXCMP", S, S}, {"MINCMP", S, S}, {"MAJOR", X, S},     {"INTER", X, S},
    {"MINOR", X, S},     {"XX", S, S},     {"YY", S, S},     {"ZZ", S, S},     {"XY", X, S},        {"YZ", X, S},
    {"ZX", X, S},        {"XYENG", X, S},  {"YZENG", X, S},  {"ZXENG", X, S},  {"MXSH2D", X, S},    {"MXCP2D", X, S},
    {"MNCP2D", X, S},    {"MJR2D", X, S},  {"MNR2D", X, S},  {"TRES2D", X, S}, {"MAG", S, X},       {"AVG", S, X},
    {"MAJORV", X, V},    {"INTERV", X, V}, {"MINORV", X, V}, {"MJRV2D", X, V}, {"MNRV2D", X, V},    {"MJVXX", X, S},
    {"MJVYY", X, S},     {"MJVZZ", X, S},  {"INVXX", X, S},  {"INVYY", X, S},  {"INVZZ", X, S},     {"MNVXX", X, S},
    {"MNVYY", X, S},     {"MNVZZ", X, S},  {"MJV2XX", X, S}, {"MJV2YY", X, S}, {"MJV2ZZ", X, S},    {"MNV2XX", X, S},
    {"MNV2YY", X, S},    {"MNV2ZZ", X, S}, {"MJRDEV", X, S}, {"INTDEV", X, S}, {"MNRDEV", X, S},    {"DETERM", X, S},
    {"ASIS", V, T},      {"XXABS", S, S},  {"YYABS", S, S},  {"ZZABS", S, S},  {"VMSTRN", X, S},    {"NRMLCOMPS", X, V},
    {"Unknown", X, X},   {"YZPROJ", V, X}, {"ZXPROJ", V, X}, {"XYPROJ", V, X}, {"YZPROJMAG", S, X}, {"ZXPROJMAG", S, X},
    {"XYPROJMAG", S, X},
};

}  // namespace

int DrGetDeriveType(const char* keyword, int* status) {
  *status = 0;
  if (!keyword || !*keyword) return DR_DERIVE_ASIS;
  // The text "Unknown" matches row 60 itself and leaves the status 0, unlike a failed search.
  for (int code = 0; code < DR_DERIVE_COUNT; ++code)
    if (StrCmpNoCase(keyword, drDeriveRows[code].keyword) == 0) return code;
  *status = DR_STS_UNKNOWN_DERIVATION;
  return DR_DERIVE_UNKNOWN;
}

void DrDeriveTypeName(int code, int, char* buffer) {
  // The longest keywords have nine characters, ten with the terminator.
  std::strcpy(buffer, code >= 0 && code < DR_DERIVE_COUNT ? drDeriveRows[code].keyword : "");
}

int DrDeriveOutputType(int inputType, int code) {
  if (code < 0 || code >= DR_DERIVE_COUNT) return DR_UNKNOWN_TYPE;
  int out = -1;
  if (inputType == DR_SCALAR)
    out = code == DR_DERIVE_ASIS ? DR_SCALAR : -1;
  else if (inputType == DR_VECTOR)
    out = drDeriveRows[code].vector;
  else if (inputType == DR_TENSOR)
    out = drDeriveRows[code].tensor;
  return out < 0 ? DR_UNKNOWN_TYPE : out;
}

int DrDeriveNeedsCoordSystem(int code) {
  // Codes 30 to 34 are not listed, since the components of a principal vector change with the
  // axes.
  if ((code >= 0 && code <= 7) || (code >= 10 && code <= 12) || code == 22 || (code >= 25 && code <= 28) ||
      (code >= 50 && code <= 53) || code == DR_DERIVE_VMSTRN)
    return 0;
  return 1;
}
