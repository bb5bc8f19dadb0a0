// GUSYI: I or T profile with two further flange dimensions.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class CZepGUSYICard : public CZepCard {
 public:
  static const char* const kKeyword;
  // Fields after GEONO, in file order.
  enum Field {
    Height,
    WebThickness,
    TopFlangeWidth,
    TopFlangeWidth2,
    TopFlangeThickness,
    BottomFlangeWidth,
    BottomFlangeWidth2,
    BottomFlangeThickness,
    ShearFactorY,
    ShearFactorZ,
    kFieldCount
  };

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  // Makes the beam property set and its display section.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  float geono() const { return geono_; }
  // Field f as kept; 0 outside the list.
  float field(int f) const { return (f >= 0 && f < kFieldCount) ? v_[f] : 0.0f; }

 private:
  float geono_ = 0.0f;
  float v_[kFieldCount] = {};
};
