// GCHANR: channel section with a radius.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class CZepGCHANRCard : public CZepCard {
 public:
  static const char* const kKeyword;
  // Fields after GEONO, in file order.
  enum Field {
    Height,
    WebThickness,
    FlangeWidth,
    FlangeThickness,
    ShearFactorY,
    ShearFactorZ,
    OrientationFlag,
    Radius,
    kFieldCount
  };

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  // Makes the beam property set.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  float geono() const { return geono_; }
  // Field f as kept; 0 outside the list.
  float field(int f) const { return (f >= 0 && f < kFieldCount) ? v_[f] : 0.0f; }
  // "Positive" or "Negative" after read, null before.
  const char* orientation() const { return orientation_; }

 private:
  float geono_ = 0.0f;
  float v_[kFieldCount] = {};
  const char* orientation_ = nullptr;
};
