// GBEAMG: beam cross-section given by its section properties.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class CZepGBARMCard;
class zepstream;

class CZepGBEAMGCard : public CZepCard {
 public:
  static const char* const kKeyword;
  // The sixteen fields in card order.
  enum Field {
    Geono,
    Unused,
    Area,
    TorsionalInertia,
    InertiaY,
    InertiaZ,
    ProductOfInertia,
    TorsionalModulus,
    ModulusY,
    ModulusZ,
    ShearAreaY,
    ShearAreaZ,
    ShearCentreY,
    ShearCentreZ,
    StaticMomentY,
    StaticMomentZ,
    kFieldCount
  };

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  // Adds area and shear centre to the set of the same GEONO, or makes a set
  // of its own.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  // All sixteen fields from a bar section; answers 0.
  int setFromGBARM(const CZepGBARMCard& gbarm);
  // Writes the card; answers 0.
  int write(zepstream& stream) const;

  float field(int f) const { return (f >= 0 && f < kFieldCount) ? v_[f] : 0.0f; }
  void setField(int f, float value) {
    if (f >= 0 && f < kFieldCount) v_[f] = value;
  }

 private:
  float v_[kFieldCount] = {};
};
