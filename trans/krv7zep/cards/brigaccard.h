// BRIGAC: rigid-body acceleration; with BRIGVE it shares the layout and the
// inertia LBC of a load case.
#pragma once

#include <string>

#include "trans/krv7zep/cards/lbccardbase.h"

// Line 1: load case, a field not kept, the option, a field not kept; line
// 2: the origin; lines 3 and 4: values 1-6 and further values 1-2; option
// 1 adds a line of further values 3-6.
class CZepRigidBodyLbcCard : public CZepBaseLbcCard {
 public:
  // A card whose lines end early is reported as a warning and is not
  // stored.
  int read(CZepCursor& cursor) override;
  int id() const override { return loadCase(); }
  // The card's own keyword.
  RWCString lbcName(CZepFEM& model, const char* prefix) const override;

  // The LBC Inertia_lc<load case>_2d and its name; false when none.
  bool findLbc(CZepFEM& model, std::string& name, GTraC::Lbc*& lbc) const;

  int loadCase() const;
  float option() const { return option_; }
  float origin(int i) const { return origin_[i]; }
  float value(int i) const { return values_[i]; }

 protected:
  // False (with the message naming the other keyword on standard output)
  // when the LBC's frame has another origin than the card.
  bool sameOrigin(const GTraC::Lbc& lbc, const char* other) const;
  // Appends variable id holding v; false (with a warning) when the LBC
  // holds 20 variables already.
  bool appendVariable(GTraC::Lbc& lbc, int id, const float v[3]) const;
  // A new inertia LBC with a new frame at the card's origin, in its load
  // case, without variables.
  GTraC::Lbc* newLbc(CZepFEM& model, const std::string& name) const;
  // The error file's warning that a vector v (not all 0) with a component of 0 was not added to an
  // LBC that the card found: nothing when v is 0 or has no component of 0.
  void warnPartial(const char* what, const float* v) const;
  // "(x, y, z)" of three values; "(a1, ..., a6)" of the card's six values.
  static std::string vectorText(const float* v);
  std::string valuesText() const;

  float llc_ = 0.0f;
  float option_ = 0.0f;
  float origin_[3] = {0, 0, 0};
  float values_[6] = {0, 0, 0, 0, 0, 0};
  float further_[6] = {0, 0, 0, 0, 0, 0};
  bool complete_ = true;
};

class CZepBRIGACCard : public CZepRigidBodyLbcCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  // The translational acceleration (values 1-3) as variable 1 and the
  // rotational one (4-6) as variable 3 of the load case's inertia LBC.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;

  void modifyLbc(GTraC::Lbc& lbc) const;
};
