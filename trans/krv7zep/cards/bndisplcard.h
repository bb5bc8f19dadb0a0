// BNDISPL: nodal prescribed displacements.
#pragma once

#include "trans/krv7zep/cards/lbccardbase.h"

class zepstream;

class CZepBNDISPLCard : public CZepNodalLbcCard {
 public:
  static const char* const kKeyword;

  CZepBNDISPLCard() = default;
  // Writer side: load case and node number, six components 0.
  CZepBNDISPLCard(int loadCase, int nodeNumber);

  CZepCard* clone() const override;
  // The node joins the LBC Displacement_Nodal[_<frame>]_lc<load case>
  // (translations, rotations).
  int store(CZepFEM& model) override;
  RWCString keyword() const override;

  // Writer side: component count, the first count components as given
  // (unset markers included) and the priority; later components keep what
  // they held. 0.
  int set(int count, const float components[], int priority);
  // Unset components and those from the count on are written as 0; a card
  // whose six written components are all 0 writes nothing. 0.
  int write(zepstream& out) const;
  float component(int i) const { return components_[i]; }
  int priority() const { return priority_; }

  bool operator<(const CZepBNDISPLCard& o) const { return llc_ < o.llc_ || (llc_ == o.llc_ && entity_ < o.entity_); }
  bool operator==(const CZepBNDISPLCard& o) const { return llc_ == o.llc_ && entity_ == o.entity_; }

 private:
  float components_[6] = {0, 0, 0, 0, 0, 0};
  int priority_ = 0;
};
