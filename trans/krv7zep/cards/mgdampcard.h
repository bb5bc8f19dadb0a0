// MGDAMP: symmetric damping matrix of up to six degrees of freedom, by
// material number.
#pragma once

#include "trans/krv7zep/cards/mgmasscard.h"

class CZepMGDAMPCard : public CZepCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  const CZepMatrixFields& matrix() const { return matrix_; }

 private:
  CZepMatrixFields matrix_;
};
