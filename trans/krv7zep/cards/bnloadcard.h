// BNLOAD: nodal loads.
#pragma once

#include "trans/krv7zep/cards/lbccardbase.h"

class CZepBNLOADCard : public CZepNodalLbcCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  // The node joins the LBC Force_lc<load case> (forces, moments).
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
};
