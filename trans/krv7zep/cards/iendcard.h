// IEND: end of the file; changes nothing in the model.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class CZepIENDCard : public CZepCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;
};
