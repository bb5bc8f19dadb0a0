/*
 * Maps integer codes to names and back through fixed tables in which a row's index is its code.
 * Name lookups search backwards and ignore case; code lookups check the range first and fall back
 * to an Unknown row, null or 0. The last function stands apart, as it asks the database for the
 * type of a load/BC variable.
 */
#include "results/DataRegister/drtypes.h"

#include <cstring>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcvarquery.h"
#include "utilities/strings/str.h"

namespace {

struct DrTypeName {
  const char* name;
  const char* shortName;
};

// The Unknown rows carry the long name "Unk" and the short name "Unknown".
const DrTypeName drTypeNames[4] = {{"Scalar", "S"}, {"Vector", "V"}, {"Tensor", "T"}, {"Unk", "Unknown"}};
const int drTypeComponents[4] = {1, 3, 6, 0};
// Rows 4 to 12 must stay in step with the p-element codes, because DrPElementLocationIndex works
// out the number by subtraction: "PElement:3" is row 6, and 6 - 3 = 3.
const DrTypeName drLocationNames[14] = {
    {"Nodal", "No"},      {"Element", "El"},    {"ENodal", "EN"},     {"Centroidal", "Ce"}, {"PElement:1", "P1"},
    {"PElement:2", "P2"}, {"PElement:3", "P3"}, {"PElement:4", "P4"}, {"PElement:5", "P5"}, {"PElement:6", "P6"},
    {"PElement:7", "P7"}, {"PElement:8", "P8"}, {"PElement:9", "P9"}, {"Unk", "Unknown"}};
// Kinds 5 and 6 share one text, so a kind cannot be recovered from its name.
const char* const drCoordKinds[13] = {"Global", "Coord",   "Material", "IJK",     "Bisector", "ResCoord", "ResCoord",
                                      "CQUAD8", "Unknown", "Nodal",    "Default", "LocalDir", "AsIs"};
// The order fixes the codes. A name added at the end would take 31, now DR_QUALITY_UNKNOWN, so
// that constant and the start of the search loop would have to move with it.
const char* const drQualityNames[31] = {
    "JacobianRatio", "JacobianZero", "ElemIds",    "TriaAspect", "TriaSkew",   "QuadAspect",      "QuadSkew",
    "QuadWarp",      "QuadTaper",    "TetAspect",  "TetAngle",   "TetSkew",    "TetCollapse",     "WedgeAspect",
    "WedgeAngle",    "WedgeSkew",    "WedgeTwist", "WedgeWarp",  "WedgeTaper", "HexAspect",       "HexAngle",
    "HexSkew",       "HexTwist",     "HexWarp",    "HexTaper",   "NodeIds",    "MidNormalOffset", "MidTangentOffset",
    "ElemLoc",       "ElemNodeLoc",  "NodeLoc"};

// Searches rows last to first: short names when the name has shortLength
// characters, else long names; -1 when none matches.
int drFind(const DrTypeName* rows, int count, const char* name, size_t shortLength) {
  const char* text = name ? name : "";
  // The length alone picks the column: with shortLength 2, "en" is compared with short names and
  // gives 2, while "ENodal" is compared with long names and gives the same code.
  const bool byShort = std::strlen(text) == shortLength;
  for (int code = count - 1; code >= 0; --code)
    if (StrCmpNoCase(text, byShort ? rows[code].shortName : rows[code].name) == 0) return code;
  return -1;
}

// The copy takes no room argument. The rooms promised in the header fit the longest names,
// "Unknown" and "PElement:1", plus the terminator, so a longer row needs larger caller buffers.
void drCopyName(const DrTypeName& row, int shortForm, char* buffer) {
  std::strcpy(buffer, shortForm ? row.shortName : row.name);
}

}  // namespace

int DrGetDataType(const char* name, int* status) {
  const int code = drFind(drTypeNames, 4, name, 1);
  if (status) *status = code < 0 ? DR_STS_UNKNOWN_DATA_TYPE : 0;
  return code < 0 ? DR_UNKNOWN_TYPE : code;
}

void DrDataTypeName(int code, int shortForm, char* buffer) {
  drCopyName(drTypeNames[code >= 0 && code < 4 ? code : DR_UNKNOWN_TYPE], shortForm, buffer);
}

int DrGetComponentCount(int code) { return code >= 0 && code < 4 ? drTypeComponents[code] : 0; }

int DrGetDataLocation(const char* name, int* status) {
  const int code = drFind(drLocationNames, 14, name, 2);
  if (status) *status = code < 0 ? DR_STS_UNKNOWN_LOCATION : 0;
  return code < 0 ? DR_UNKNOWN_LOCATION : code;
}

void DrDataLocationName(int code, int shortForm, char* buffer) {
  drCopyName(drLocationNames[code >= 0 && code < 14 ? code : DR_UNKNOWN_LOCATION], shortForm, buffer);
}

int DrLocationFamily(int code) {
  if (code >= DR_NODAL && code <= DR_CENTROIDAL) return 0;
  if (code >= DR_PELEMENT_1 && code <= DR_PELEMENT_9) return 1;
  return 2;
}

int DrPElementLocationIndex(int code) { return code >= DR_PELEMENT_1 && code <= DR_PELEMENT_9 ? code - 3 : 0; }

const char* DrCoordKindName(int kind) { return kind >= 0 && kind <= 12 ? drCoordKinds[kind] : nullptr; }

int DrGetQualityMetric(const char* name) {
  const char* text = name ? name : "";
  for (int code = 30; code >= 0; --code)
    if (StrCmpNoCase(text, drQualityNames[code]) == 0) return code;
  return DR_QUALITY_UNKNOWN;
}

int DrGetLbcDataType(const char* lbcName, int variableId, int* status) {
  // Each read needs the result of the one before: the name gives the id, the id gives the
  // definition, and the definition gives the variable's form. Once st is nonzero the later reads
  // are skipped.
  int id = 0, st = DbFGetLbcId(lbcName ? lbcName : "", &id);
  char name[64] = {}, label[32] = {};
  int type = 0, category = 0, dimension = 0, frame = 0, dynamic = 0;
  if (st == 0) st = DbFGetLbc(id, name, &type, &category, &dimension, &frame, &dynamic);
  int order = 0, box = 0, form = -1, nullVector = 0;
  if (st == 0)
    st = DbGetLbcDataFormDefn(type, category, dimension, variableId, label, &order, &box, &form, &nullVector);
  if (status) *status = st;
  if (st != 0) return DR_UNKNOWN_TYPE;
  // An unexpected form also returns Unknown but leaves the status 0, so only *status tells it from
  // a failed read.
  return form >= 0 && form <= 2 ? form : DR_UNKNOWN_TYPE;
}
