// MORSSOL: anisotropic solid material, a 6 by 6 stiffness matrix.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class PropertySet;
class zepstream;

namespace GTraC {
class CoordFrame;
class Material;
}  // namespace GTraC

class CZepMORSSOLCard : public CZepCard {
 public:
  static const char* const kKeyword;
  // Fields in file order: number, RHO, D11 ... D66 (21), ALPH12, ALPH23,
  // ALPH31, ALPH11, ALPH22, ALPH33, coordinate-system number.
  static constexpr int kFields = 30;

  CZepCard* clone() const override;
  // Eight lines. A continuation line that is missing or whose first 8
  // columns are not blank ends the card with a warning; the line is read
  // again as the next card and the card stores nothing.
  int read(CZepCursor& cursor) override;
  // An anisotropic material "morssol_<number>" and its material angle by
  // the coordinate-system number.
  int store(CZepFEM& model) override;
  // A coordinate-system number other than 0 that no transformation card
  // defined is reported; the material then gives its sets no orientation.
  int postProcess(CZepFEM& model) override;
  bool postProcesses() const override { return true; }
  RWCString keyword() const override;
  int id() const override;

  // Writer side: fills the card from the material; a set oriented by a
  // cylindrical or spherical system gets one Cartesian frame per element
  // (BNTRCOS and MTRSOL cards to their collections). 0; -1 without a set,
  // -2 without a material.
  int fromMaterial(const PropertySet* set, const GTraC::Material* material);
  int write(zepstream& stream) const;

  float field(int i) const { return (i >= 0 && i < kFields) ? values_[i] : 0.0f; }
  const GTraC::CoordFrame* orientationFrame() const { return frame_; }

 private:
  float values_[kFields] = {};
  bool complete_ = true;
  RWCString name_;
  const GTraC::CoordFrame* frame_ = nullptr;
  const PropertySet* set_ = nullptr;
};
