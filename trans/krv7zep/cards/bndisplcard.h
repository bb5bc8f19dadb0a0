// BNDISPL: nodal prescribed displacements.
#pragma once

#include "trans/krv7zep/cards/lbccardbase.h"

class CZepBNDISPLCard : public CZepNodalLbcCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  // The node joins the LBC Displacement_Nodal[_<frame>]_lc<load case> (translations, rotations).
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
};
