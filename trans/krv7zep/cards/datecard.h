// DATE: date card opening the file; its record texts are read for type 1.
#pragma once

#include <vector>

#include "trans/krv7zep/cards/zepcard.h"

class CZepDATECard : public CZepCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  // Changes nothing in the model.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  float type() const { return type_; }
  float subtype() const { return subtype_; }
  float numRecords() const { return numRecords_; }
  float charsPerRecord() const { return charsPerRecord_; }
  const std::vector<RWCString>& records() const { return records_; }

 private:
  float type_ = 0.0f;
  float subtype_ = 0.0f;
  float numRecords_ = 0.0f;
  float charsPerRecord_ = 0.0f;
  std::vector<RWCString> records_;
};
