// GECC: an eccentricity under an eccentricity number, given to the
// stiffeners of stiffened shells.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class CZepGECCCard : public CZepCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  // Option 1: one value; option 2: x, y and z on a second line; any other
  // option reads nothing more.
  int read(CZepCursor& cursor) override;
  // Sets the eccentricity of every stiffener record of the number.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  float eccentricityNumber() const { return number_; }
  float option() const { return option_; }
  float x() const { return x_; }
  float y() const { return y_; }
  // The option-1 eccentricity or the option-2 z component.
  float value() const { return value_; }

 private:
  float number_ = 0.0f;
  float option_ = 0.0f;
  float x_ = 0.0f;
  float y_ = 0.0f;
  float value_ = 0.0f;
};
