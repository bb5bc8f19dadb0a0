// MORSSEL: anisotropic shell material, a 5 by 5 stiffness matrix per layer.
#pragma once

#include <vector>

#include "trans/gtrac/model/model_util.h"
#include "trans/krv7zep/cards/zepcard.h"

class PropertySet;
class zepstream;

namespace GTraC {
class CoordFrame;
class Material;
}  // namespace GTraC

class CZepMORSSELCard : public CZepCard {
 public:
  static const char* const kKeyword;
  // Values per layer in the file, and the lists the card keeps of them (the
  // reserved 19th value has none): percentage, angle, D11 ... D55 (15),
  // ALPH12, ALPH11, ALPH22.
  static constexpr int kLayerValues = 21;
  static constexpr int kLists = 20;

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  int preProcess(CZepFEM&) override { return 0; }
  // A material "morssel_<number>" for one layer; for more, a laminate
  // "comp_morssel_<number>" with one material per layer as its plies.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  // Writer side: fills the layers from the material (a laminate's plies, or
  // the material with the set's shell thickness) and orients the set's
  // elements (MTRSEL cards to their collection). 0; -1 without a set, -2
  // without a material.
  int fromMaterial(const PropertySet* set, const GTraC::Material* material);
  // The TEXT card of the name, the axis definition of a curvilinear
  // orientation frame, the card and its GELTH thickness card.
  int write(zepstream& stream) const;

  float number() const { return number_; }
  const Vector& direction() const { return direction_; }
  float density() const { return rho_; }
  float numLayers() const { return layers_; }
  // List k (0 to kLists - 1) with one entry per layer.
  const std::vector<float>& list(int k) const { return lists_[k]; }
  const std::vector<float>& layerThicknesses() const { return thicknesses_; }
  float totalThickness() const { return total_; }
  const GTraC::CoordFrame* orientationFrame() const { return frame_; }

 private:
  // Layer i's value of list k, 0 when the list is shorter.
  float layerValue(int k, int i) const;

  float number_ = 0.0f;
  Vector direction_;
  float rho_ = 0.0f;
  float layers_ = 0.0f;
  std::vector<float> lists_[kLists];
  RWCString name_;
  std::vector<float> thicknesses_;
  float total_ = 0.0f;
  float setId_ = 0.0f;
  Vector localVector_;
  const GTraC::CoordFrame* frame_ = nullptr;
  const PropertySet* set_ = nullptr;
};
