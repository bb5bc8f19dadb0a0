// GSETMEMB: set members. In reverse translation the nodes (member type 1)
// or elements (2) are added to the group that TDSETNAM made for the set.
#pragma once

#include <vector>

#include "trans/krv7zep/cards/zepcard.h"

class CZepGSETMEMBCard : public CZepCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  // After read: the number of members.
  float numFields() const { return numFields_; }
  float memberType() const { return memberType_; }
  const std::vector<float>& members() const { return members_; }

 private:
  float numFields_ = 0.0f;
  float setNumber_ = 0.0f;
  float recordIndex_ = 0.0f;
  float memberType_ = 0.0f;
  std::vector<float> members_;
};
