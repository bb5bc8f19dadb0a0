// GSEPSPEC: stiffener spacing.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class CZepGSEPSPECCard : public CZepCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  const CZepCardFields& fields() const { return fields_; }

 private:
  CZepCardFields fields_;
};
