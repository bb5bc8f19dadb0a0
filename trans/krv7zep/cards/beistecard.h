// BEISTE: element temperature.
#pragma once

#include <string>
#include <vector>

#include "trans/krv7zep/cards/lbccardbase.h"

class zepstream;

// Line 1: load case, set count, complex flag, uniform flag; line 2: the
// element, the node count, a field not used and temperature 1; the other
// temperatures four to a line after it, the second set after the first.
class CZepBEISTECard : public CZepElmLbcCard {
 public:
  static const char* const kKeyword;

  CZepBEISTECard() = default;
  // Writer side: load case and element number, one set, no values.
  CZepBEISTECard(int loadCase, int elementNumber);

  // Value count, the values followed by three 0, and the priority.
  int set(int count, const float values[], int priority);
  // Records a contributing LBC; false when it had contributed already.
  bool addLbc(int lbcId);
  // Nothing when every temperature is 0; the uniform form (1) when all
  // equal the first, else every temperature (form 2).
  int write(zepstream& out) const;

  float elementNumber() const { return entity_; }
  int setCount() const { return zepSetCount(); }
  void setSetCount(int n) { second_ = static_cast<float>(n); }
  int priority() const { return priority_; }
  void setPriority(int p) { priority_ = p; }
  // Temperature i (0-based); the writer keeps three zeros behind them.
  float& valueRef(int i) { return real_[static_cast<size_t>(i)]; }
  int numStored() const { return static_cast<int>(real_.size()); }

  bool operator<(const CZepBEISTECard& o) const { return llc_ < o.llc_ || (llc_ == o.llc_ && entity_ < o.entity_); }
  bool operator==(const CZepBEISTECard& o) const { return llc_ == o.llc_ && entity_ == o.entity_; }

  CZepCard* clone() const override;
  // A card that ends before its temperatures keeps those read; a uniform
  // card (flag 1) gives every temperature of its first set the first one.
  int read(CZepCursor& cursor) override;
  // The element joins the LBC Temperature_lc<load case>_<dimension>de with
  // its temperatures at the element's node positions; the first card of an
  // element and node position stands. -1 for an incomplete card or an
  // element that no card defined.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;

  // The LBC name, the field name and the LBC of that name; false when none.
  bool findLbc(CZepFEM& model, int dimension, std::string& name, std::string& fieldName, GTraC::Lbc*& lbc) const;
  GTraC::Lbc* newLbc(CZepFEM& model, int dimension, const std::string& name, const std::string& fieldName) const;
  void addToLbc(GTraC::Lbc& lbc) const;
  void addElementToRegion(GTraC::Lbc& lbc) const;

 private:
  int zepSetCount() const;

  int priority_ = 0;
  std::vector<int> lbcs_;
};
