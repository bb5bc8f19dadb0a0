// GSLAYER: a stiffened shell under its property set's number, with the
// numbers of its plate and stiffener members.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class zepstream;

class CZepGSLAYERCard : public CZepCard {
 public:
  static const char* const kKeyword;
  static constexpr int kMaxMembers = 1000;

  CZepCard* clone() const override;
  // Members past the room of the card are read and dropped.
  int read(CZepCursor& cursor) override;
  // The plate record; the shell set converted or made.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  int set(int shellNumber, int count, const int numbers[]);
  int write(zepstream& stream) const;

  float shellNumber() const { return shell_; }
  float memberCount() const { return count_; }
  // 0-based; 0 past the members held.
  float member(int i) const { return (i >= 0 && i < kMaxMembers) ? members_[i] : 0.0f; }
  // The number of members held.
  int heldMembers() const;

 private:
  float shell_ = 0.0f;
  float count_ = 0.0f;
  float members_[kMaxMembers] = {};
  RWCString text_;
};
