// BRIGVE: rigid-body angular velocity.
#pragma once

#include "trans/krv7zep/cards/brigaccard.h"

class CZepBRIGVECard : public CZepRigidBodyLbcCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  // The angular velocity (values 4-6) as variable 2 of the load case's
  // inertia LBC.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;

  void modifyLbc(GTraC::Lbc& lbc) const;
};
