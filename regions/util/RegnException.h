// Region exceptions and messages: every failure of region evaluation is a
// RegnException subclass, every mesh warning a RegnMessage subclass. They
// hold message codes of class 67 and the arguments of the message texts.
#pragma once

#include <string>

#include "regions/util/AppException.h"

// Application code of the region messages.
constexpr int REGN_APPL_CODE = 67000000;

// What the region messages read of an application region: the load/BC that
// owns it (0 for a named region), its name and its target type.
class RegnRegionInfo {
 public:
  virtual ~RegnRegionInfo() = default;
  virtual int getLbcId() const = 0;
  virtual const char* getName() const = 0;
  virtual int getTargetType() const = 0;
};

class RegnMessage : public AppMessage {
 public:
  RegnMessage() = default;
  explicit RegnMessage(int code) : AppMessage(code) {}
  RegnMessage(const RegnMessage& other) = default;
  RegnMessage& operator=(const RegnMessage& other) = default;
  ~RegnMessage() override = default;
  int display(int type, int applCode) const override;
  // The load/BC's name, or "******" when it cannot be read.
  void addLbcName(int lbcId);
  // "Load/BC" and the load/BC's name for a region of a load/BC, else
  // "Region" and the region's name.
  void addOwnerPair(const RegnRegionInfo& region);
};

class RegnException : public AppException {
 public:
  RegnException() = default;
  // The argument message gets the status as its code unless silent.
  RegnException(int status, int silent) : AppException(status, silent), args_(silent == 0 ? status : 0) {}
  RegnException(const RegnException& other) = default;
  ~RegnException() override = default;
  // The argument message's display; the silent flag is not looked at.
  int display(int type, int applCode) const override;
  const RegnMessage& getArguments() const { return args_; }

 protected:
  RegnMessage& arguments() { return args_; }

 private:
  RegnMessage args_;
};

// Classes whose message has no arguments.
#define REGN_CODE_ONLY_EXCEPTION(Name)                  \
  class Name : public RegnException {                   \
   public:                                              \
    explicit Name(int code) : RegnException(code, 0) {} \
    ~Name() override = default;                         \
  };
// Silent classes: the argument is the status, nothing is shown.
#define REGN_SILENT_EXCEPTION(Name)                         \
  class Name : public RegnException {                       \
   public:                                                  \
    explicit Name(int status) : RegnException(status, 1) {} \
    ~Name() override = default;                             \
  };
// Classes with one string argument.
#define REGN_TEXT_EXCEPTION(Name)                                                                     \
  class Name : public RegnException {                                                                 \
   public:                                                                                            \
    Name(const std::string& text, int code) : RegnException(code, 0) { arguments().addString(text); } \
    ~Name() override = default;                                                                       \
  };
// Classes with one integer argument.
#define REGN_INT_EXCEPTION(Name)                                                          \
  class Name : public RegnException {                                                     \
   public:                                                                                \
    Name(int value, int code) : RegnException(code, 0) { arguments().addInteger(value); } \
    ~Name() override = default;                                                           \
  };

// Writes "Bad memory allocation from <file> at line <line>." (or "Bad memory
// allocation.") to standard error.
class RegnBadAllocExcept : public RegnException {
 public:
  RegnBadAllocExcept(const char* file, int line, int code);
  ~RegnBadAllocExcept() override = default;
};

REGN_INT_EXCEPTION(RegnMemAllocExcept)
REGN_INT_EXCEPTION(RegnUnassocNodesGeoExcept)
REGN_INT_EXCEPTION(RegnInvalidElemIdExcept)

// I: the region's target type; S, S: the owner pair.
class RegnInvalidFemTypeExcept : public RegnException {
 public:
  RegnInvalidFemTypeExcept(const RegnRegionInfo& region, int code);
  ~RegnInvalidFemTypeExcept() override = default;
};

// S: routine; I: capacity, count needed.
class RegnArrayTooSmallExcept : public RegnException {
 public:
  RegnArrayTooSmallExcept(const std::string& routine, int capacity, int needed, int code);
  ~RegnArrayTooSmallExcept() override = default;
};

class RegnDbCountExcept : public RegnException {
 public:
  RegnDbCountExcept(const std::string& first, const std::string& second, int code);
  ~RegnDbCountExcept() override = default;
};

REGN_CODE_ONLY_EXCEPTION(RegnMemberParseExcept)
REGN_CODE_ONLY_EXCEPTION(RegnMissingNameExcept)

// I: the database status. Writes where the failing call was made (when the
// file and function are given) and the status's message to standard error.
class RegnDbException : public RegnException {
 public:
  RegnDbException(int dbStatus, const char* file, int line, const char* function, int code);
  ~RegnDbException() override = default;
};

REGN_TEXT_EXCEPTION(RegnInvalidTargTypeExcept)

class RegnInvalidTargDimExcept : public RegnException {
 public:
  RegnInvalidTargDimExcept(const std::string& name, int dimension, int code);
  ~RegnInvalidTargDimExcept() override = default;
};

REGN_INT_EXCEPTION(RegnMemberDimExcept)
REGN_CODE_ONLY_EXCEPTION(RegnMemberFaceExcept)
REGN_CODE_ONLY_EXCEPTION(RegnMemberNotEdgeExcept)
REGN_CODE_ONLY_EXCEPTION(RegnMemberNotFaceExcept)
REGN_CODE_ONLY_EXCEPTION(RegnMemberNotOnSurfExcept)
REGN_CODE_ONLY_EXCEPTION(RegnMemberNotOnSolidExcept)
REGN_CODE_ONLY_EXCEPTION(RegnMemberBadItemExcept)

class RegnInvalidLpTypeExcept : public RegnException {
 public:
  RegnInvalidLpTypeExcept(int first, int second, int code);
  ~RegnInvalidLpTypeExcept() override = default;
};

REGN_INT_EXCEPTION(RegnInvalidDbTypeExcept)
REGN_TEXT_EXCEPTION(RegnNameTooLongExcept)
REGN_TEXT_EXCEPTION(RegnInvalidCharExcept)

// I: the list-processor status; writes the status's message to standard error.
class RegnLpException : public RegnException {
 public:
  RegnLpException(int lpStatus, int code);
  ~RegnLpException() override = default;
};

REGN_CODE_ONLY_EXCEPTION(RegnNonExistentElementExcept)
REGN_INT_EXCEPTION(RegnInvalidElementDimExcept)
REGN_TEXT_EXCEPTION(RegnBlankEntryInListExcept)
REGN_CODE_ONLY_EXCEPTION(RegnNonExistentGeoExcept)
REGN_SILENT_EXCEPTION(RegnNodeOnSurfExcept)
REGN_SILENT_EXCEPTION(RegnNodeOnCurveExcept)
REGN_SILENT_EXCEPTION(RegnLenAreaVolExcept)

// Index and bound are kept in the exception, not in its message.
class RegnIndexBoundsExcept : public RegnException {
 public:
  RegnIndexBoundsExcept(int index, int bound, int code) : RegnException(code, 0), index_(index), bound_(bound) {}
  ~RegnIndexBoundsExcept() override = default;
  int getIndex() const { return index_; }
  int getBound() const { return bound_; }

 private:
  int index_;
  int bound_;
};

class RegnStrIndexBoundsExcept : public RegnIndexBoundsExcept {
 public:
  RegnStrIndexBoundsExcept(int index, int bound, int code) : RegnIndexBoundsExcept(index, bound, code) {}
  ~RegnStrIndexBoundsExcept() override = default;
};

// S: routine; I: capacity, count; S: the load/BC's name.
class RegnArrayTooSmallLbcExcept : public RegnException {
 public:
  RegnArrayTooSmallLbcExcept(const std::string& routine, int capacity, int needed, int lbcId, int code);
  ~RegnArrayTooSmallLbcExcept() override = default;
};

REGN_TEXT_EXCEPTION(RegnListCreateExcept)
REGN_TEXT_EXCEPTION(RegnDoesNotExistExcept)

// Silent when the flag says so; the text is added either way.
class RegnAlreadyExistsExcept : public RegnException {
 public:
  RegnAlreadyExistsExcept(const std::string& text, int silent, int code);
  ~RegnAlreadyExistsExcept() override = default;
};

REGN_CODE_ONLY_EXCEPTION(RegnTargetChangedExcept)
REGN_TEXT_EXCEPTION(RegnModifyOverwriteExcept)

#undef REGN_CODE_ONLY_EXCEPTION
#undef REGN_SILENT_EXCEPTION
#undef REGN_TEXT_EXCEPTION
#undef REGN_INT_EXCEPTION

// ---- messages -------------------------------------------------------------------

// S: owner pair; S: first word; S: second word; I: A, B, C; R: X. Shown with
// type 0, it chooses its type: 3 for the first message of this family for
// the open database, 2 after that.
class RegnIncongruentGeoMsg : public RegnMessage {
 public:
  RegnIncongruentGeoMsg(const RegnRegionInfo& region, const std::string& firstWord, const std::string& secondWord,
                        int a, int b, int c, float x, int code);
  ~RegnIncongruentGeoMsg() override = default;
  int display(int type, int applCode) const override;
};

// Solid label, face number, nodes found and tolerance, with the words
// "Solid" and "Surface".
class RegnIncongSolidSurfMsg : public RegnIncongruentGeoMsg {
 public:
  RegnIncongSolidSurfMsg(const RegnRegionInfo& region, int solidLabel, int faceNumber, int nodesFound, float tolerance,
                         int code)
      : RegnIncongruentGeoMsg(region, "Solid", "Surface", solidLabel, faceNumber, nodesFound, tolerance, code) {}
  ~RegnIncongSolidSurfMsg() override = default;
};

// Surface label, edge number, nodes found and tolerance, with the words
// "Surface" and "Curve".
class RegnIncongSurfCurveMsg : public RegnIncongruentGeoMsg {
 public:
  RegnIncongSurfCurveMsg(const RegnRegionInfo& region, int surfaceLabel, int edgeNumber, int nodesFound,
                         float tolerance, int code)
      : RegnIncongruentGeoMsg(region, "Surface", "Curve", surfaceLabel, edgeNumber, nodesFound, tolerance, code) {}
  ~RegnIncongSurfCurveMsg() override = default;
};

// R: proximity percentage (preference 1107, 20 outside 0..100); R: angle in
// degrees (preference 1108, 30 outside 0..90); S, S: owner pair; I: faces.
class RegnFaceByProximityMsg : public RegnMessage {
 public:
  RegnFaceByProximityMsg(const RegnRegionInfo& region, int faceCount, int code);
  ~RegnFaceByProximityMsg() override = default;
};

class RegnCloseNodes;

// S: owner pair; S: pick-list text of the curve or surface ("*****" when it
// cannot be made); I: nodes found; R: tolerance; S: "Curve" or "Surface".
// Shown with type 0, it chooses its type: 3 for the first message of this
// class for the open database, 1 after that.
class RegnUnassocNodesFndMsg : public RegnMessage {
 public:
  RegnUnassocNodesFndMsg(const RegnRegionInfo& region, const RegnCloseNodes& found, int code);
  ~RegnUnassocNodesFndMsg() override = default;
  int display(int type, int applCode) const override;
};

#define REGN_TEXT_MESSAGE(Name)                                                      \
  class Name : public RegnMessage {                                                  \
   public:                                                                           \
    Name(const std::string& text, int code) : RegnMessage(code) { addString(text); } \
    ~Name() override = default;                                                      \
  };
REGN_TEXT_MESSAGE(RegnOverwriteMsg)
REGN_TEXT_MESSAGE(RegnUsedByOthersMsg)
REGN_TEXT_MESSAGE(RegnExistingInUseMsg)
REGN_TEXT_MESSAGE(RegnModifyInUseMsg)
#undef REGN_TEXT_MESSAGE

// Chooses the type of a message that is shown once per database with type 3
// and later with `laterType`: the open database's name (or `unknownName`)
// is compared with the one remembered in `lastName`, which is updated.
int RegnTypeForDatabase(std::string* lastName, int laterType, const char* unknownName);
