// GUNIVEC: a unit vector under a transformation number, the orientation of
// the beam elements that refer to it.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class CZepGUNIVECCard : public CZepCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  // Gives the vector to the line property sets of the elements that use the
  // number, as orientation and in their orientation fields.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  float transformationNumber() const { return number_; }
  float x() const { return x_; }
  float y() const { return y_; }
  float z() const { return z_; }

 private:
  float number_ = 0.0f;
  float x_ = 0.0f;
  float y_ = 0.0f;
  float z_ = 0.0f;
};
