// GSEPSPEC: stiffener spacings under a spacing number.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class zepstream;

class CZepGSEPSPECCard : public CZepCard {
 public:
  static const char* const kKeyword;
  static constexpr int kMaxSpacings = 100;

  CZepCard* clone() const override;
  // Spacings past the room of the card are read and dropped.
  int read(CZepCursor& cursor) override;
  // The spacing record with the first spacing.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  int set(int spacingNumber, float spacing);
  // Writes only the first spacing.
  int write(zepstream& stream) const;

  float spacingNumber() const { return number_; }
  float spacingCount() const { return count_; }
  float spacing(int i) const { return (i >= 0 && i < kMaxSpacings) ? spacings_[i] : 0.0f; }
  float meanSpacing() const { return mean_; }

 private:
  float number_ = 0.0f;
  float field2_ = 0.0f;
  float count_ = 0.0f;
  float field4_ = 0.0f;
  float spacings_[kMaxSpacings] = {};
  float mean_ = 0.0f;
};
