// TDLOAD: name and description of a load case; also filled and written by
// the FEM file writer.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class zepstream;

class CZepTDLOADCard : public CZepCard {
 public:
  static const char* const kKeyword;
  static constexpr int kMaxName = 31;

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  // Names the load case of the number, created when absent.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  // Writer side: first field 4, the load case, the name without outer
  // blanks, name code 100 + its length (0 for no name), text code 0.
  int set(int loadCase, const char* name, const char* description);
  // The card line and the name line.
  int write(zepstream& stream) const;

  float firstField() const { return firstField_; }
  float loadCase() const { return loadCase_; }
  float nameCode() const { return nameCode_; }
  float textCode() const { return textCode_; }
  const RWCString& name() const { return name_; }
  const RWCString& description() const { return description_; }

 private:
  float firstField_ = 0.0f;
  float loadCase_ = 0.0f;
  float nameCode_ = 0.0f;
  float textCode_ = 0.0f;
  RWCString name_;
  RWCString description_;
};
