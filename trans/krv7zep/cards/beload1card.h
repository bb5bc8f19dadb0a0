// BELOAD1: distributed or concentrated load on a beam.
#pragma once

#include <string>

#include "trans/krv7zep/cards/lbccardbase.h"

// Line 1: load case, load type (1 distributed force, 2 concentrated force,
// 3 distributed moment, 4 concentrated moment), complex flag, a real kept
// with a distributed load; line 2: the element, the lengths left free at
// the first and the second end, the value count; line 3: a field not used,
// then the values (two triples).
class CZepBELOAD1Card : public CZepElmLbcCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  void readHeader(CZepCursor& cursor) override;
  // Distributed loads join Distributed_lc<load case> (type 1042) with the
  // two triples and the offsets; concentrated ones Concentrated_lc<load
  // case> (type 1041) with the load times the loaded length at its middle
  // and the loaded length in percent of the beam. The first card of an
  // element stands. -1 for an incomplete card, an element that no card
  // defined or a load type other than 1 to 4.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;

  float firstOffset() const { return offset1_; }
  float secondOffset() const { return offset2_; }

 private:
  void putPoint(GTraC::Lbc& lbc, const std::string& base, bool distributed, int variable, const float* v) const;

  float offset1_ = 0.0f;
  float offset2_ = 0.0f;
  float lineThree_ = 0.0f;
};
