// Load/BC exceptions and messages: failures of the class-based load/BC code
// as LbcException subclasses holding a code and the arguments of its
// message; load/BC messages as LbcMessage objects.
#pragma once

#include <string>

#include "regions/util/AppException.h"

class LbcMessage : public AppMessage {
 public:
  LbcMessage() = default;
  explicit LbcMessage(int code) : AppMessage(code) {}
  LbcMessage(const LbcMessage& other) = default;
  LbcMessage& operator=(const LbcMessage& other) = default;
  ~LbcMessage() override = default;
  int display(int type, int applCode) const override;
  // The load/BC's name, or "******" when it cannot be read.
  void addLbcName(int lbcId);
  // The property region's name, or "******" when it cannot be read.
  void addRegionName(int regionId);
};

// Shown with type 3 the first time any such message is shown in the run and
// with type 1 after that, always for the load/BC application.
class LbcFaVectorsOffMsg : public LbcMessage {
 public:
  explicit LbcFaVectorsOffMsg(int code) : LbcMessage(code) {}
  ~LbcFaVectorsOffMsg() override = default;
  int display(int type, int applCode) const override;
};

class LbcException : public AppException {
 public:
  LbcException() = default;
  // The member message gets the code only when not silent.
  LbcException(int code, int silent) : AppException(code, silent), args_(silent == 0 ? code : 0) {}
  LbcException(const LbcException& other) = default;
  ~LbcException() override = default;
  // The member message's display; the silent flag is not looked at.
  int display(int type, int applCode) const override;
  const LbcMessage& getArguments() const { return args_; }

 protected:
  LbcMessage& arguments() { return args_; }

 private:
  LbcMessage args_;
};

#define LBC_EXCEPTION_CLASS_BEGIN(Name) \
  class Name : public LbcException {    \
   public:                              \
    Name() = default;                   \
    Name(const Name& other) = default;  \
    ~Name() override = default;

// Code only; writes where the failing database call was made when both the
// file and the function are given.
LBC_EXCEPTION_CLASS_BEGIN(LbcDbException)
LbcDbException(int dbStatus, const char* file, int line, const char* function);
}
;
// Writes "Bad memory allocation from <file> at line <line>." (or "Bad memory
// allocation.") to standard error.
LBC_EXCEPTION_CLASS_BEGIN(LbcMemAllocExcept)
LbcMemAllocExcept(const char* file, int line, int code);
}
;
LBC_EXCEPTION_CLASS_BEGIN(LbcIdNotFoundExcept)
LbcIdNotFoundExcept(int id, int code);
}
;
// I: region id; S: load/BC name.
LBC_EXCEPTION_CLASS_BEGIN(LbcInvalidAppRegionIdExcept)
LbcInvalidAppRegionIdExcept(int lbcId, int appRegionId, int code);
}
;
// I: geometric type; S: load/BC name.
LBC_EXCEPTION_CLASS_BEGIN(LbcInvalidGeoTypeExcept)
LbcInvalidGeoTypeExcept(int lbcId, int geoType, int code);
}
;
// I: A, B; S: load/BC name.
LBC_EXCEPTION_CLASS_BEGIN(LbcInvalidFemTypeExcept)
LbcInvalidFemTypeExcept(int lbcId, int a, int b, int code);
}
;
LBC_EXCEPTION_CLASS_BEGIN(LbcUnknownRegionTypeExcept)
LbcUnknownRegionTypeExcept(int lbcId, int code);
}
;
LBC_EXCEPTION_CLASS_BEGIN(LbcListCreateExcept)
LbcListCreateExcept(int lbcId, int code);
}
;
// S: text, load/BC name; I: A, B.
LBC_EXCEPTION_CLASS_BEGIN(LbcArraySizeTooSmallExcept)
LbcArraySizeTooSmallExcept(const std::string& text, int a, int b, int lbcId, int code);
}
;
LBC_EXCEPTION_CLASS_BEGIN(LbcInvalidRegionTypeExcept)
LbcInvalidRegionTypeExcept(const std::string& text, int lbcId, int code);
LbcInvalidRegionTypeExcept(const std::string& text1, const std::string& text2, int code);
}
;
LBC_EXCEPTION_CLASS_BEGIN(LbcInvalidPsetTypeExcept)
LbcInvalidPsetTypeExcept(int regionId, int lbcId, int code);
LbcInvalidPsetTypeExcept(int regionId, const std::string& text, int code);
}
;
LBC_EXCEPTION_CLASS_BEGIN(LbcRegionNotEvaluatableExcept)
LbcRegionNotEvaluatableExcept(const std::string& text, int lbcId, int code);
LbcRegionNotEvaluatableExcept(const std::string& text1, const std::string& text2, int code);
}
;
LBC_EXCEPTION_CLASS_BEGIN(LbcPsetNotEvaluatableExcept)
LbcPsetNotEvaluatableExcept(int regionId, int lbcId, int code);
LbcPsetNotEvaluatableExcept(int regionId, const std::string& text, int code);
}
;
LBC_EXCEPTION_CLASS_BEGIN(LbcRegionTargetsDifferExcept)
LbcRegionTargetsDifferExcept(const std::string& text, int code);
}
;
LBC_EXCEPTION_CLASS_BEGIN(LbcInvalidAppRegnTypesExcept)
LbcInvalidAppRegnTypesExcept(const std::string& text1, const std::string& text2, int code);
}
;
LBC_EXCEPTION_CLASS_BEGIN(LbcInvalidAppRegnTypeExcept)
LbcInvalidAppRegnTypeExcept(const std::string& text, int code);
}
;
LBC_EXCEPTION_CLASS_BEGIN(LbcMultAppRegionsExcept)
LbcMultAppRegionsExcept(const std::string& text, int code);
}
;
LBC_EXCEPTION_CLASS_BEGIN(LbcMultPhysPropRegionsExcept)
explicit LbcMultPhysPropRegionsExcept(int code);
}
;
LBC_EXCEPTION_CLASS_BEGIN(LbcDupRegionNameExcept)
LbcDupRegionNameExcept(const std::string& text, int code);
}
;

#undef LBC_EXCEPTION_CLASS_BEGIN
