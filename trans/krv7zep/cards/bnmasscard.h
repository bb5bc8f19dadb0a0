// BNMASS: nodal lumped masses.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class CZepBNMASSCard : public CZepCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  // The GELMNT1, GELREF1 and MGMASS cards that the deck creates for it.
  int numDependents() const override { return kNumDependents; }
  RWCString dependentName(int index) const override;
  int attachDependent(CZepCard* card, int index) override;
  CZepCard* dependent(int index) const;

  const CZepCardFields& fields() const { return fields_; }

 private:
  CZepCardFields fields_;
  static constexpr int kNumDependents = 3;
  CZepCard* dependents_[kNumDependents] = {nullptr, nullptr, nullptr};  // not owned
};
