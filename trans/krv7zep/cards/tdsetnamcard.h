// TDSETNAM: set name. In reverse translation it makes the group of the set
// (named "<name>_<set number>") and a client-data record with its text.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class CZepTDSETNAMCard : public CZepCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  float setNumber() const { return setNumber_; }
  const RWCString& name() const { return name_; }
  const RWCString& text() const { return text_; }

 private:
  float first_ = 0.0f;
  float setNumber_ = 0.0f;
  float nameCode_ = 0.0f;
  float textCode_ = 0.0f;
  RWCString name_;
  RWCString text_;
};
