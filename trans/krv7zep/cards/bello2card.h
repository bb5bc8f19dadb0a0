// BELLO2: line load on a beam or an element edge.
#pragma once

#include <string>

#include "trans/krv7zep/cards/lbccardbase.h"

// Line 1: load case, load type (1 force, 3 moment; 0 reads as 1); line 2:
// the element, the value count, a field not used and LINE; line 3: SIDE,
// then the values, triples (x, y, z).
class CZepBELLO2Card : public CZepElmLbcCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  // The mean triple in LineLoad_lc<load case>_<kind>d[e|f] (type 1046) at
  // the beam, edge or face of the element that SIDE and LINE name; the
  // first card of a key stands. The line map's result when it names no
  // line (nothing is created).
  int store(CZepFEM& model) override;
  RWCString keyword() const override;

  float line() const { return fourth2_; }
  float side() const { return side_; }
  int lineKind() const { return kind_; }
  int face() const { return face_; }
  int edge() const { return edge_; }

 private:
  float fourthCopy_ = 0.0f;
  float side_ = 0.0f;
  int kind_ = 0;
  int face_ = 0;
  int edge_ = 0;
};
