// MTRMEL: membrane material orientation.
#pragma once

#include "trans/krv7zep/cards/linedcard.h"
#include "trans/krv7zep/cards/zepcard.h"

class zepstream;

class CZepMTRMELCard : public CZepLinedCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  // Element number and angle, on the card's one line.
  int read(CZepCursor& cursor) override;
  int preProcess(CZepFEM&) override { return 0; }
  // Gives the element of the global element store orientation kind 1 with
  // the angle and marks its property set; an unknown element changes nothing.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  // Writer side.
  int set(int elementNumber, float angle);
  int write(zepstream& stream) const;
  void setElementNumber(int number) { number_ = static_cast<float>(number); }

  float elementNumber() const { return number_; }
  float angle() const { return angle_; }

  // Collection order and equality: by id.
  bool operator<(const CZepMTRMELCard& other) const { return id() < other.id(); }
  bool operator==(const CZepMTRMELCard& other) const { return id() == other.id(); }

 private:
  float number_ = 0.0f;
  float angle_ = 0.0f;
};
