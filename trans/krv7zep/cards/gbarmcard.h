// GBARM: trapezoidal solid bar section, also the section of stiffeners.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class zepstream;

class CZepGBARMCard : public CZepCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  // Makes the bar's property set, its display section when the bar is
  // hardly tapered, and its stiffener section record.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  // Writer side: a bar of one width, shear factors 1; answers 0.
  int set(int geono, float height, float width);
  // Writes the note of the stiffened shell, the bar and its GBEAMG card.
  int write(zepstream& stream) const;

  float geono() const { return geono_; }
  float height() const { return height_; }
  float firstWidth() const { return firstWidth_; }
  float secondWidth() const { return secondWidth_; }
  float shearFactorY() const { return shearFactorY_; }
  float shearFactorZ() const { return shearFactorZ_; }

 private:
  float geono_ = 0.0f;
  float height_ = 0.0f;
  float firstWidth_ = 0.0f;
  float secondWidth_ = 0.0f;
  float shearFactorY_ = 0.0f;
  float shearFactorZ_ = 0.0f;
};
