// BELFIX: beam end fixation.
#pragma once

#include "trans/krv7zep/cards/lbccardbase.h"

// Line 1: the fixation number, an option, the transformation number
// (TRANO); lines 2 and 3: the release values of the six degrees of freedom
// (0 keeps a degree of freedom connected).
class CZepBELFIXCard : public CZepElmLbcCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  // A card whose lines end before its release values is reported as a
  // warning and is not stored.
  int read(CZepCursor& cursor) override;
  // A new LBC pinjoint_lc1_<n> (type 1045) of the beams whose end carries
  // the fixation number and the nodes at those ends; the releases in
  // variables 3 and 4, the same with every released component unset in 1
  // and 2, TRANO in 5.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  float fixationNumber() const { return fixation_; }
  float trano() const { return trano_; }
  float release(int i) const { return release_[i]; }

 private:
  float fixation_ = 0.0f;
  float option_ = 0.0f;
  float trano_ = 0.0f;
  float release_[6] = {0, 0, 0, 0, 0, 0};
};
