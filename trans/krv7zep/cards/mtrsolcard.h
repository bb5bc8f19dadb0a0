// MTRSOL: solid material orientation by a coordinate frame.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class zepstream;

class CZepMTRSOLCard : public CZepCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  // Element number and frame number, on the card's one line.
  int read(CZepCursor& cursor) override;
  int preProcess(CZepFEM&) override { return 0; }
  // Gives the element the frame (0: the global frame) as orientation frame,
  // kind 9, and marks its property set; an unknown element or frame changes
  // nothing.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  // Writer side.
  int set(int elementNumber, int frameNumber);
  int write(zepstream& stream) const;
  void setElementNumber(int number) { number_ = static_cast<float>(number); }

  float elementNumber() const { return number_; }
  float frameNumber() const { return frame_; }

  bool operator<(const CZepMTRSOLCard& other) const { return id() < other.id(); }
  bool operator==(const CZepMTRSOLCard& other) const { return id() == other.id(); }

 private:
  float number_ = 0.0f;
  float frame_ = 0.0f;
};
