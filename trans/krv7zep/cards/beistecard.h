// BEISTE: element temperature.
#pragma once

#include <vector>

#include "trans/krv7zep/cards/lbccardbase.h"

class zepstream;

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

  float loadCase() const { return llc_; }
  float elementNumber() const { return element_; }
  int setCount() const { return sets_; }
  void setSetCount(int n) { sets_ = n; }
  int valueCount() const { return count_; }
  int priority() const { return priority_; }
  void setPriority(int p) { priority_ = p; }
  // Value i (0-based), with room for the three trailing zeros.
  float value(int i) const { return values_[static_cast<size_t>(i)]; }
  float& valueRef(int i) { return values_[static_cast<size_t>(i)]; }
  int numStored() const { return static_cast<int>(values_.size()); }

  bool operator<(const CZepBEISTECard& o) const { return llc_ < o.llc_ || (llc_ == o.llc_ && element_ < o.element_); }
  bool operator==(const CZepBEISTECard& o) const { return llc_ == o.llc_ && element_ == o.element_; }

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  const CZepCardFields& fields() const { return fields_; }

 private:
  CZepCardFields fields_;
  float llc_ = 0.0f;
  float element_ = 0.0f;
  int sets_ = 1;
  int count_ = 0;
  std::vector<float> values_;
  int priority_ = 0;
  std::vector<int> lbcs_;
};
