// BNACCLO: nodal accelerations.
#pragma once

#include <vector>

#include "trans/krv7zep/cards/lbccardbase.h"

class zepstream;

namespace GTraC {
class CoordFrame;
class Node;
}  // namespace GTraC

class CZepBNACCLOCard : public CZepNodalLbcCard {
 public:
  static const char* const kKeyword;

  CZepBNACCLOCard() = default;
  // Writer side: load case and node number, no values.
  CZepBNACCLOCard(int loadCase, int nodeNumber);

  // count values of 0, then the node's rigid-body acceleration added.
  int set(int loadCase, int nodeNumber, int count, const GTraC::Node* node, const float a0[3], const float omega[3],
          const float alpha[3], const GTraC::CoordFrame* frame);
  // Adds a0 + alpha x r + omega x (omega x r) to values 1-3 and alpha to
  // values 4-6 (as far as the card has values); r from the frame origin.
  int computeValues(const GTraC::Node* node, const float a0[3], const float omega[3], const float alpha[3],
                    const GTraC::CoordFrame* frame);
  int write(zepstream& out) const;

  float loadCase() const { return llc_; }
  float nodeNumber() const { return node_; }
  int valueCount() const { return static_cast<int>(values_.size()); }
  float value(int i) const { return values_[static_cast<size_t>(i)]; }

  bool operator<(const CZepBNACCLOCard& o) const { return llc_ < o.llc_ || (llc_ == o.llc_ && node_ < o.node_); }
  bool operator==(const CZepBNACCLOCard& o) const { return llc_ == o.llc_ && node_ == o.node_; }

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  const CZepCardFields& fields() const { return fields_; }

 private:
  CZepCardFields fields_;
  float llc_ = 0.0f;
  float node_ = 0.0f;
  std::vector<float> values_;
};
