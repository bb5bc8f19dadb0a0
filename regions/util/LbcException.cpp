// Load/BC exceptions and messages.
#include "regions/util/LbcException.h"

#include <cstring>
#include <iostream>

#include "db/fa/lbc/lbc.h"
#include "db/fa/pp/physpropregion.h"

namespace {

// Builds the load/BC exceptions by filling their argument message in the constructor bodies, after
// the base class has set the code. Load/BC and region ids are turned into names right there, so a
// thrown object carries finished text and needs no database read when it is shown. Display goes
// through that argument message and not through the one in the base class. The message about
// vectors switched off also shares a flag across the whole run, which lowers its type after the
// first showing.
constexpr int kLbcNameBuffer = 33;
constexpr int kLbcApplCode = 26000000;

// Serves both name lookups through the function pointer; any non-zero result selects the
// asterisks.
std::string lbcNameOr(int (*lookup)(int, char*), int id) {
  char name[kLbcNameBuffer];
  std::memset(name, 0, sizeof name);
  if (lookup(id, name) != 0) {
    // Wipes whatever the failed lookup may have left in the buffer.
    std::memset(name, 0, sizeof name);
    std::strcpy(name, "******");
  }
  // A name that fills the buffer is cut to 32 characters.
  name[kLbcNameBuffer - 1] = '\0';
  return name;
}

// Returns a reference to one static flag, so display() can both read and set it for all messages
// of the run.
bool& lbcFaVectorsOffShown() {
  static bool shown = false;
  return shown;
}

}  // namespace

int LbcMessage::display(int type, int applCode) const { return AppMessage::display(type, applCode); }

// A failed lookup still takes a string slot, so strings added later keep their positions.
void LbcMessage::addLbcName(int lbcId) { addString(lbcNameOr(DbGetLbcName, lbcId)); }

void LbcMessage::addRegionName(int regionId) { addString(lbcNameOr(DbFGetRegNameFromId, regionId)); }

// Ignores both parameters. The type is picked before the flag is set, so the first call uses 3 and
// later calls use 1. The flag is set whatever the result of the display, even for code 0.
int LbcFaVectorsOffMsg::display(int, int) const {
  const int type = lbcFaVectorsOffShown() ? 1 : 3;
  lbcFaVectorsOffShown() = true;
  return AppMessage::display(type, kLbcApplCode);
}

// The constructors put their arguments only into args_, so the base class's display would show the
// code without them. When built as silent, args_ has code 0 and the result is 4.
int LbcException::display(int type, int applCode) const { return args_.display(type, applCode); }

// The database status itself becomes both the exception's status and its message code; no
// arguments are added.
LbcDbException::LbcDbException(int dbStatus, const char* file, int line, const char* function)
    : LbcException(dbStatus, 0) {
  if (file && function) {
    std::cerr << "The database function " << function << " returned status " << dbStatus << "." << std::endl;
    std::cerr << "The call was made from " << file << " at line " << line << "." << std::endl;
  }
}

LbcMemAllocExcept::LbcMemAllocExcept(const char* file, int line, int code) : LbcException(code, 0) {
  if (file)
    std::cerr << "Bad memory allocation from " << file << " at line " << line << "." << std::endl;
  else
    std::cerr << "Bad memory allocation." << std::endl;
}

LbcIdNotFoundExcept::LbcIdNotFoundExcept(int id, int code) : LbcException(code, 0) { arguments().addInteger(id); }

// The id goes to the integers and the name to the strings, so the order of these two calls does
// not affect the placeholders.
LbcInvalidAppRegionIdExcept::LbcInvalidAppRegionIdExcept(int lbcId, int appRegionId, int code) : LbcException(code, 0) {
  arguments().addInteger(appRegionId);
  arguments().addLbcName(lbcId);
}

LbcInvalidGeoTypeExcept::LbcInvalidGeoTypeExcept(int lbcId, int geoType, int code) : LbcException(code, 0) {
  arguments().addInteger(geoType);
  arguments().addLbcName(lbcId);
}

// The order of the two integers matters: a is integer 0 and b is integer 1.
LbcInvalidFemTypeExcept::LbcInvalidFemTypeExcept(int lbcId, int a, int b, int code) : LbcException(code, 0) {
  arguments().addInteger(a);
  arguments().addInteger(b);
  arguments().addLbcName(lbcId);
}

LbcUnknownRegionTypeExcept::LbcUnknownRegionTypeExcept(int lbcId, int code) : LbcException(code, 0) {
  arguments().addLbcName(lbcId);
}

LbcListCreateExcept::LbcListCreateExcept(int lbcId, int code) : LbcException(code, 0) { arguments().addLbcName(lbcId); }

// Strings are the text, then the name; integers are a, then b.
LbcArraySizeTooSmallExcept::LbcArraySizeTooSmallExcept(const std::string& text, int a, int b, int lbcId, int code)
    : LbcException(code, 0) {
  arguments().addString(text);
  arguments().addLbcName(lbcId);
  arguments().addInteger(a);
  arguments().addInteger(b);
}

// An int as second argument is looked up as a load/BC name, while the overload below takes a ready
// string. Both fill strings 0 and 1.
LbcInvalidRegionTypeExcept::LbcInvalidRegionTypeExcept(const std::string& text, int lbcId, int code)
    : LbcException(code, 0) {
  arguments().addString(text);
  arguments().addLbcName(lbcId);
}

LbcInvalidRegionTypeExcept::LbcInvalidRegionTypeExcept(const std::string& text1, const std::string& text2, int code)
    : LbcException(code, 0) {
  arguments().addString(text1);
  arguments().addString(text2);
}

// The region id comes first here, whereas LbcInvalidAppRegionIdExcept takes the load/BC id first.
// All are plain ints, so the compiler does not notice a swap.
LbcInvalidPsetTypeExcept::LbcInvalidPsetTypeExcept(int regionId, int lbcId, int code) : LbcException(code, 0) {
  arguments().addRegionName(regionId);
  arguments().addLbcName(lbcId);
}

LbcInvalidPsetTypeExcept::LbcInvalidPsetTypeExcept(int regionId, const std::string& text, int code)
    : LbcException(code, 0) {
  arguments().addRegionName(regionId);
  arguments().addString(text);
}

LbcRegionNotEvaluatableExcept::LbcRegionNotEvaluatableExcept(const std::string& text, int lbcId, int code)
    : LbcException(code, 0) {
  arguments().addString(text);
  arguments().addLbcName(lbcId);
}

// Takes the second string as it is, with no database lookup.
LbcRegionNotEvaluatableExcept::LbcRegionNotEvaluatableExcept(const std::string& text1, const std::string& text2,
                                                             int code)
    : LbcException(code, 0) {
  arguments().addString(text1);
  arguments().addString(text2);
}

LbcPsetNotEvaluatableExcept::LbcPsetNotEvaluatableExcept(int regionId, int lbcId, int code) : LbcException(code, 0) {
  arguments().addRegionName(regionId);
  arguments().addLbcName(lbcId);
}

// Only the region id is looked up; the given text takes the slot that the load/BC name has in the
// overload above.
LbcPsetNotEvaluatableExcept::LbcPsetNotEvaluatableExcept(int regionId, const std::string& text, int code)
    : LbcException(code, 0) {
  arguments().addRegionName(regionId);
  arguments().addString(text);
}

LbcRegionTargetsDifferExcept::LbcRegionTargetsDifferExcept(const std::string& text, int code) : LbcException(code, 0) {
  arguments().addString(text);
}

LbcInvalidAppRegnTypesExcept::LbcInvalidAppRegnTypesExcept(const std::string& text1, const std::string& text2, int code)
    : LbcException(code, 0) {
  arguments().addString(text1);
  arguments().addString(text2);
}

LbcInvalidAppRegnTypeExcept::LbcInvalidAppRegnTypeExcept(const std::string& text, int code) : LbcException(code, 0) {
  arguments().addString(text);
}

LbcMultAppRegionsExcept::LbcMultAppRegionsExcept(const std::string& text, int code) : LbcException(code, 0) {
  arguments().addString(text);
}

// Adds no arguments, so the message consists of its code alone.
LbcMultPhysPropRegionsExcept::LbcMultPhysPropRegionsExcept(int code) : LbcException(code, 0) {}

LbcDupRegionNameExcept::LbcDupRegionNameExcept(const std::string& text, int code) : LbcException(code, 0) {
  arguments().addString(text);
}
