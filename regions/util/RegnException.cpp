// Region exceptions and messages.
#include "regions/util/RegnException.h"

#include <cstring>
#include <iostream>

#include "db/fa/lbc/lbc.h"
#include "db/pref/dbpref.h"
#include "db/util/dbsession.h"
#include "lp/main/lppick.h"
#include "lp/util/lpstrcreate.h"
#include "regions/eval/RegnCloseNodes.h"

namespace {

// Builds region exceptions and messages whose constructors add arguments in a fixed order, naming
// the owner of a region by a word and a name. Database and list-processor failures also write the
// text of the underlying status to standard error as they are constructed. Two of the messages
// choose their own type when displayed with type 0, by comparing the current database name with
// the one remembered from last time. Each of the two remembers its name separately, so showing one
// does not affect the other.
constexpr int kRegnDbMsgType = 4;
constexpr int kRegnNameBuffer = 33;
// 255 characters and the terminator.
constexpr int kRegnDbNameBuffer = 256;

// Writes the formatted message of a database or list-processor status.
void regnWriteStatusMessage(int status) {
  RegnMessage message(status);
  std::cerr << message.toString(kRegnDbMsgType, REGN_APPL_CODE) << std::endl;
}

// Lives for the whole run and is shared by all messages of this kind.
std::string& regnIncongruentLastDbName() {
  static std::string name;
  return name;
}

std::string& regnUnassocNodesLastDbName() {
  static std::string name;
  return name;
}

}  // namespace

int RegnMessage::display(int type, int applCode) const { return AppMessage::display(type, applCode); }

void RegnMessage::addLbcName(int lbcId) {
  char name[kRegnNameBuffer];
  std::memset(name, 0, sizeof name);
  if (DbGetLbcName(lbcId, name) != 0) {
    // Drops anything the failed read may have left before the asterisks are set.
    std::memset(name, 0, sizeof name);
    std::strcpy(name, "******");
  }
  name[kRegnNameBuffer - 1] = '\0';
  addString(name);
}

// Adds two strings in either branch, so what follows keeps its index: in RegnIncongruentGeoMsg the
// first word is string 2. A non-zero load/BC id takes precedence over the region's name.
void RegnMessage::addOwnerPair(const RegnRegionInfo& region) {
  if (region.getLbcId() != 0) {
    addString("Load/BC");
    addLbcName(region.getLbcId());
  } else {
    addString("Region");
    const char* name = region.getName();
    // A std::string must not be built from a null pointer, so a missing name becomes an empty
    // string.
    addString(name ? name : "");
  }
}

int RegnException::display(int type, int applCode) const { return args_.display(type, applCode); }

RegnBadAllocExcept::RegnBadAllocExcept(const char* file, int line, int code) : RegnException(code, 0) {
  if (file)
    std::cerr << "Bad memory allocation from " << file << " at line " << line << "." << std::endl;
  else
    std::cerr << "Bad memory allocation." << std::endl;
}

RegnInvalidFemTypeExcept::RegnInvalidFemTypeExcept(const RegnRegionInfo& region, int code) : RegnException(code, 0) {
  arguments().addInteger(region.getTargetType());
  arguments().addOwnerPair(region);
}

// For faces that name 11 node entries where 10 were given, capacity is 10 and needed is 11.
RegnArrayTooSmallExcept::RegnArrayTooSmallExcept(const std::string& routine, int capacity, int needed, int code)
    : RegnException(code, 0) {
  arguments().addString(routine);
  arguments().addInteger(capacity);
  arguments().addInteger(needed);
}

RegnDbCountExcept::RegnDbCountExcept(const std::string& first, const std::string& second, int code)
    : RegnException(code, 0) {
  arguments().addString(first);
  arguments().addString(second);
}

// Two numbers are involved: code identifies this exception, while dbStatus is its integer argument
// and selects the text written to standard error.
RegnDbException::RegnDbException(int dbStatus, const char* file, int line, const char* function, int code)
    : RegnException(code, 0) {
  if (file && function)
    std::cerr << "The database function " << function << " returned status " << dbStatus << ".\nThe call was made from "
              << file << " at line " << line << "." << std::endl;
  // Written even when the file or function is not given.
  regnWriteStatusMessage(dbStatus);
  arguments().addInteger(dbStatus);
}

RegnInvalidTargDimExcept::RegnInvalidTargDimExcept(const std::string& name, int dimension, int code)
    : RegnException(code, 0) {
  arguments().addString(name);
  arguments().addInteger(dimension);
}

RegnInvalidLpTypeExcept::RegnInvalidLpTypeExcept(int first, int second, int code) : RegnException(code, 0) {
  arguments().addInteger(first);
  arguments().addInteger(second);
}

// As with RegnDbException, the underlying status is written out and kept as an argument, apart
// from the exception's own code.
RegnLpException::RegnLpException(int lpStatus, int code) : RegnException(code, 0) {
  regnWriteStatusMessage(lpStatus);
  arguments().addInteger(lpStatus);
}

RegnArrayTooSmallLbcExcept::RegnArrayTooSmallLbcExcept(const std::string& routine, int capacity, int needed, int lbcId,
                                                       int code)
    : RegnException(code, 0) {
  arguments().addString(routine);
  arguments().addInteger(capacity);
  arguments().addInteger(needed);
  arguments().addLbcName(lbcId);
}

// The text is stored whether or not the exception is silent.
RegnAlreadyExistsExcept::RegnAlreadyExistsExcept(const std::string& text, int silent, int code)
    : RegnException(code, silent) {
  arguments().addString(text);
}

RegnIncongruentGeoMsg::RegnIncongruentGeoMsg(const RegnRegionInfo& region, const std::string& firstWord,
                                             const std::string& secondWord, int a, int b, int c, float x, int code)
    : RegnMessage(code) {
  addOwnerPair(region);
  addString(firstWord);
  addString(secondWord);
  addInteger(a);
  addInteger(b);
  addInteger(c);
  addReal(x);
}

// Type 0 becomes 3 when the database differs from the last one seen here and 2 while it stays the
// same. Any other type is used as given and leaves the remembered name alone.
int RegnIncongruentGeoMsg::display(int type, int applCode) const {
  if (type == 0) type = RegnTypeForDatabase(&regnIncongruentLastDbName(), 2, "******");
  return RegnMessage::display(type, applCode);
}

RegnFaceByProximityMsg::RegnFaceByProximityMsg(const RegnRegionInfo& region, int faceCount, int code)
    : RegnMessage(code) {
  float percentage = 0.0f;
  // A failed read or a value outside 0 to 100 falls back to 20, so 120 gives 20 while 0 and 100
  // are accepted. The angle below is handled likewise, with the range 0 to 90 and the fallback 30.
  if (DbFGetRealPref(1107, &percentage) != 0 || percentage < 0.0f || percentage > 100.0f) percentage = 20.0f;
  float angle = 0.0f;
  if (DbFGetRealPref(1108, &angle) != 0 || angle < 0.0f || angle > 90.0f) angle = 30.0f;
  addReal(percentage);
  addReal(angle);
  addOwnerPair(region);
  addInteger(faceCount);
}

RegnUnassocNodesFndMsg::RegnUnassocNodesFndMsg(const RegnRegionInfo& region, const RegnCloseNodes& found, int code)
    : RegnMessage(code) {
  // Type 2 is treated as a curve and every other type as a surface, here and in the last string.
  const bool curve = found.getGeometryType() == 2;
  LpPickRecord record{};
  record.parseClass = 3;
  record.parseSubclass = curve ? 3 : 5;
  record.parseSubclassId = -found.getGeometryId();
  char text[128];
  int written = 0;
  // The terminator goes after the written characters but never past the buffer: 12 written sets
  // index 12, and 128 or more sets index 127.
  if (LpPicklistStringCreator(&record, 1, 0, static_cast<int>(sizeof text), text, &written) == 0)
    text[written < static_cast<int>(sizeof text) ? written : static_cast<int>(sizeof text) - 1] = '\0';
  else
    std::strcpy(text, "*****");
  // The strings end up as owner word, owner name, picked text and geometry word.
  addOwnerPair(region);
  addString(text);
  addInteger(found.getCount());
  addReal(found.getTolerance());
  addString(curve ? "Curve" : "Surface");
}

int RegnUnassocNodesFndMsg::display(int type, int applCode) const {
  // Repeats for the same database get type 1 here, not 2 as for RegnIncongruentGeoMsg.
  if (type == 0) type = RegnTypeForDatabase(&regnUnassocNodesLastDbName(), 1, "*****");
  return RegnMessage::display(type, applCode);
}

// Changes the remembered name as it answers, so it should run once per showing. Only the last name
// is kept: databases A, A, B, A give 3, laterType, 3, 3.
int RegnTypeForDatabase(std::string* lastName, int laterType, const char* unknownName) {
  char name[kRegnDbNameBuffer];
  std::memset(name, 0, sizeof name);
  // A failed read counts as a database called unknownName, so repeated failures give laterType
  // from the second one on.
  if (DbNameGet(kRegnDbNameBuffer - 1, name) != 0) std::strcpy(name, unknownName);
  name[kRegnDbNameBuffer - 1] = '\0';
  if (*lastName != name) {
    *lastName = name;
    return 3;
  }
  return laterType;
}
