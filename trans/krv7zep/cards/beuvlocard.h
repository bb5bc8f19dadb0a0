// BEUVLO: load vector on an element's volume.
#pragma once

#include "trans/krv7zep/cards/lbccardbase.h"

class CZepBEUVLOCard : public CZepElmLbcCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  // The header, the third field of line 2, then the values from field
  // position 5.
  int read(CZepCursor& cursor) override;
  // Values 1-3 join the LBC Inertial_lc<load case>_<dimension>d (type 10) at
  // the element; the first card of an element stands. -1 for an incomplete
  // card or an element that no card defined.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
};
