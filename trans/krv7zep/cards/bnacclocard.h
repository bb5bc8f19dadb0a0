// BNACCLO: nodal accelerations.
#pragma once

#include <string>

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
  // The values (then the imaginary ones of a complex card) after the node
  // and the count, four to a line, the last line filled with zeros.
  int write(zepstream& out) const;

  float nodeNumber() const { return entity_; }

  bool operator<(const CZepBNACCLOCard& o) const { return llc_ < o.llc_ || (llc_ == o.llc_ && entity_ < o.entity_); }
  bool operator==(const CZepBNACCLOCard& o) const { return llc_ == o.llc_ && entity_ == o.entity_; }

  CZepCard* clone() const override;
  // The node joins the LBC NodalAccel_lc<load case>: T - R x r (r the
  // node's position) in variable 1, R in variable 3; the first card of a
  // node and load case stands. -1 for an incomplete card or a node that no
  // card defined.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;

  // The LBC name and the LBC of that name; false when none.
  bool findLbc(CZepFEM& model, std::string& name, GTraC::Lbc*& lbc) const;
  void addToLbc(GTraC::Lbc& lbc, const float t[3], const float r[3]) const;
};
