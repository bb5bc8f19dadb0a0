// GECCEN: an eccentricity vector under an eccentricity number, given to the
// beam elements that refer to it.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class CZepGECCENCard : public CZepCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  // Adds the vector to the start, middle and end eccentricity fields of the
  // property sets of the elements that use the number there.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  float eccentricityNumber() const { return number_; }
  float x() const { return x_; }
  float y() const { return y_; }
  float z() const { return z_; }

 private:
  float number_ = 0.0f;
  float x_ = 0.0f;
  float y_ = 0.0f;
  float z_ = 0.0f;
};
