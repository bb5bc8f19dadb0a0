// BNBCD: nodal boundary condition codes.
#pragma once

#include "trans/krv7zep/cards/lbccardbase.h"

#include "trans/krv7zep/cards/cardint.h"

class zepstream;

class CZepBNBCDCard : public CZepNodalLbcCard {
 public:
  static const char* const kKeyword;

  CZepBNBCDCard() = default;
  // Writer side: the node's FEM number, six codes 0.
  explicit CZepBNBCDCard(int nodeNumber);

  // Code count and the first count codes; codes from count on become 0.
  int set(int count, const float codes[]);
  int write(zepstream& out) const;
  // Code of dof i + 1, truncated.
  int code(int i) const { return zepInt(codes_[i]); }
  float nodeNumber() const { return node_; }
  int codeCount() const { return zepInt(count_); }

  bool operator<(const CZepBNBCDCard& o) const { return node_ < o.node_; }
  bool operator==(const CZepBNBCDCard& o) const { return node_ == o.node_; }

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  const CZepCardFields& fields() const { return fields_; }

 private:
  CZepCardFields fields_;
  float node_ = 0.0f;
  float count_ = 0.0f;
  float codes_[6] = {0, 0, 0, 0, 0, 0};
};
