// MORSMEL: anisotropic membrane material, a 3 by 3 stiffness matrix.
#pragma once

#include "trans/gtrac/model/model_util.h"
#include "trans/krv7zep/cards/zepcard.h"

class PropertySet;
class zepstream;

namespace GTraC {
class CoordFrame;
class Material;
}  // namespace GTraC

class CZepMORSMELCard : public CZepCard {
 public:
  static const char* const kKeyword;
  // Fields in file order: number, direction (3), RHO, D11, D12, D22, D31,
  // D32, D33, PS1, PS2, ALPH12, reserved, ALPH11, ALPH22.
  static constexpr int kFields = 17;

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  // A 2D orthotropic material "morsmel_<number>" and its material angle.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  // Writer side: fills the card from the material and orients the set's
  // elements (MTRMEL cards to their collection). 0; -1 without a set, -2
  // without a material.
  int fromMaterial(const PropertySet* set, const GTraC::Material* material);
  // The TEXT card of the name, the axis definition of a curvilinear
  // orientation frame, then the card.
  int write(zepstream& stream) const;

  // Field i in file order (0-based).
  float field(int i) const { return (i >= 0 && i < kFields) ? values_[i] : 0.0f; }
  const GTraC::CoordFrame* orientationFrame() const { return frame_; }

 private:
  float values_[kFields] = {};
  RWCString name_;
  Vector localVector_;
  const GTraC::CoordFrame* frame_ = nullptr;
  const PropertySet* set_ = nullptr;
};
