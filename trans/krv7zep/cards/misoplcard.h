// MISOPL: isotropic material with a plasticity model.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class zepstream;

namespace GTraC {
class Material;
}

class CZepMISOPLCard : public CZepCard {
 public:
  static const char* const kKeyword;
  // Points of the stress-strain curve that the file format holds.
  static constexpr int kMaxPoints = 30;

  CZepCard* clone() const override;
  // Reads the lines of the card and takes the values of its model type;
  // a curve of more than kMaxPoints points keeps its first kMaxPoints.
  int read(CZepCursor& cursor) override;
  // A material for model types 1 to 6; any other type stores nothing and
  // is reported as a warning.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  const CZepCardFields& fields() const { return fields_; }

  // Constitutive model id and linearity of a model type; false outside 1-6.
  static bool modelOfType(int type, int& modelId, int& linearity);

  // Writer side: fills the card from the material; problems go to the error
  // file.
  void fromMaterial(const GTraC::Material& material);
  int write(zepstream& stream) const;

  int modelType() const { return static_cast<int>(type_); }
  int numPoints() const { return static_cast<int>(points_); }
  float sig(int i) const { return sig_[i]; }
  float eps(int i) const { return eps_[i]; }

 private:
  void takeFields();

  CZepCardFields fields_;
  RWCString name_;
  float number_ = 0.0f;
  float type_ = 0.0f;
  float poiss_ = 0.0f, rho_ = 0.0f, damp_ = 0.0f, alph_ = 0.0f, b1_ = 0.0f;
  float points_ = 0.0f;
  float sig_[kMaxPoints] = {};
  float eps_[kMaxPoints] = {};
  float fcm_ = 0.0f, szmax_ = 0.0f, taumax_ = 0.0f, ezref_ = 0.0f, gref_ = 0.0f, eu_ = 0.0f, et_ = 0.0f;
};
