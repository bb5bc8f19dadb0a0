// IDENT: identification card opening the file; changes nothing in the model.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class CZepIDENTCard : public CZepCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  // Field i (0 to 2) of the card.
  float value(int i) const { return (i >= 0 && i < 3) ? values_[i] : 0.0f; }

 private:
  float values_[3] = {0.0f, 0.0f, 1.0f};
};
