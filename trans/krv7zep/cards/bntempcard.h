// BNTEMP: nodal temperatures.
#pragma once

#include "trans/krv7zep/cards/lbccardbase.h"

class CZepBNTEMPCard : public CZepNodalLbcCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  // The node joins the LBC Temperature_Nodal_lc<load case> (one temperature).
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
};
