// BGRAV: gravity load.
#pragma once

#include <string>

#include "trans/krv7zep/cards/lbccardbase.h"

// Line 1: load case, two fields not kept, the option; line 2: the
// acceleration vector.
class CZepBGRAVCard : public CZepBaseLbcCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  // A card without its second line is reported as a warning and is not
  // stored.
  int read(CZepCursor& cursor) override;
  // The vector joins the LBC Gravity_lc<load case> (type 1037): added to
  // its vector when the options agree, else dropped with a warning.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override { return 0; }

  bool locateLbc(CZepFEM& model, const char* base, std::string& name, GTraC::Lbc*& lbc) const;
  void modifyLbc(GTraC::Lbc& lbc, const float g[3]);

  int loadCase() const;
  float option() const { return option_; }
  float acceleration(int i) const { return acceleration_[i]; }

 private:
  float llc_ = 0.0f;
  float option_ = 0.0f;
  float acceleration_[3] = {0, 0, 0};
  bool complete_ = true;
};
