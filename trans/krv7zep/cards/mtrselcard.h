// MTRSEL: shell material orientation, with the angle of each layer.
#pragma once

#include <vector>

#include "trans/krv7zep/cards/linedcard.h"
#include "trans/krv7zep/cards/zepcard.h"

class zepstream;

class CZepMTRSELCard : public CZepLinedCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  // Element number, angle, number of layers and the layer angles (one after
  // the count, then four to a line). A negative count reads no angles; the
  // angles read stop at the card's last line.
  int read(CZepCursor& cursor) override;
  int preProcess(CZepFEM&) override { return 0; }
  // Checks the layers against the element's laminate and gives the element
  // orientation kind 1 with the angle: 0; -1 without a material, -2 and -3
  // on a layer count or layer angle that the material does not have.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  // Writer side. With count 0 or less the card holds one layer of angle 0
  // and the answer is -1.
  int set(int elementNumber, float angle, int count, const float layerAngles[]);
  int write(zepstream& stream) const;
  void setElementNumber(int number) { number_ = static_cast<float>(number); }

  float elementNumber() const { return number_; }
  float angle() const { return angle_; }
  float numLayers() const { return layers_; }
  const std::vector<float>& layerAngles() const { return layerAngles_; }

  bool operator<(const CZepMTRSELCard& other) const { return id() < other.id(); }
  bool operator==(const CZepMTRSELCard& other) const { return id() == other.id(); }

 private:
  float number_ = 0.0f;
  float angle_ = 0.0f;
  float layers_ = 0.0f;
  std::vector<float> layerAngles_;
};
