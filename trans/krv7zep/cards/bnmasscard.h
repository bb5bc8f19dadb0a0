// BNMASS: lumped masses at one node; stored as a one-node mass element with
// a diagonal mass matrix through three dependent cards.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class CZepBNMASSCard : public CZepCard {
 public:
  static const char* const kKeyword;
  static constexpr int kMaxMasses = 6;

  CZepCard* clone() const override;
  // -1 for a node below 1, -2 for a mass count below 1, else 0. Masses
  // past the sixth are read and dropped.
  int read(CZepCursor& cursor) override;
  // Fills, pre-processes and stores the dependents.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  // The GELMNT1, GELREF1 and MGMASS cards that the deck creates for it.
  int numDependents() const override { return kNumDependents; }
  RWCString dependentName(int index) const override;
  int attachDependent(CZepCard* card, int index) override;
  CZepCard* dependent(int index) const;

  float nodeNumber() const { return node_; }
  float massCount() const { return count_; }
  // Mass i, 0-based.
  float mass(int i) const { return (i >= 0 && i < kMaxMasses) ? masses_[i] : 0.0f; }
  int elementNumber() const { return elementNumber_; }
  int materialNumber() const { return materialNumber_; }

  // The fields as lines of the file.
  CZepCardFields fields() const;

 private:
  static constexpr int kNumDependents = 3;
  float node_ = 0.0f;
  float count_ = -1.0f;
  float masses_[kMaxMasses] = {};
  int elementNumber_ = 0;
  int materialNumber_ = 0;
  CZepCard* dependents_[kNumDependents] = {nullptr, nullptr, nullptr};  // not owned
};
