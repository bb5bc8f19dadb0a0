// MISOSEL: isotropic linear elastic material.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class zepstream;

namespace GTraC {
class Material;
}

class CZepMISOSELCard : public CZepCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  const CZepCardFields& fields() const { return fields_; }

  // Writer side: number, name and values from the material; a field-valued
  // word is reported on standard output and takes its fallback value.
  void fromMaterial(const GTraC::Material& material);
  // The TEXT card of the name, then the card.
  int write(zepstream& stream) const;

  float youngsModulus() const { return values_[0]; }
  float poisson() const { return values_[1]; }
  float density() const { return values_[2]; }
  float damping() const { return values_[3]; }
  float expansion() const { return values_[4]; }

 private:
  CZepCardFields fields_;
  float number_ = 0.0f;
  // Young's modulus, Poisson's ratio, density, damping, expansion.
  float values_[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  RWCString name_;
};
