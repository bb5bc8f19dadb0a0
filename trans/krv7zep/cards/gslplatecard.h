// GSLPLATE: one plate member of a stiffened shell.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class zepstream;

// The fields that lead the plate and the stiffener cards.
class CZepCardCheck;

struct CZepGSLMemberHead {
  static constexpr int kMaxEntries = 20;

  // The card line's number, material, third field and eccentricity count,
  // then the eccentricity numbers from values (the list zeroed first).
  void read(CZepCursor& cursor, CZepRunReader& values, CZepCardCheck& check);
  // The list zeroed; third field 1.2, one eccentricity.
  void set(int memberNumber, int materialNumber, float eccentricity);
  float eccentricityNumber(int i) const { return (i >= 0 && i < kMaxEntries) ? ecc[i] : 0.0f; }

  float number = 0.0f;
  float material = 0.0f;
  float third = 0.0f;
  float eccCount = 0.0f;
  float ecc[kMaxEntries] = {};
  // Mean of the eccentricity numbers read (0 for none); after set, the
  // eccentricity.
  float meanEcc = 0.0f;
};

class CZepGSLPLATECard : public CZepCard {
 public:
  static const char* const kKeyword;
  static constexpr int kMaxEntries = CZepGSLMemberHead::kMaxEntries;

  CZepCard* clone() const override;
  // Entries past the room of a list are read and dropped.
  int read(CZepCursor& cursor) override;
  // The plate record.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  int set(int plateNumber, int materialNumber, float eccentricity, float thickness, float angle);
  // The plate card, its GECC card (only for an eccentricity that truncates
  // to a non-zero integer) and its GELTH card.
  int write(zepstream& stream) const;

  float plateNumber() const { return head_.number; }
  float materialNumber() const { return head_.material; }
  float eccentricityCount() const { return head_.eccCount; }
  float eccentricityNumber(int i) const { return head_.eccentricityNumber(i); }
  float thicknessCount() const { return thickCount_; }
  float thicknessNumber(int i) const { return (i >= 0 && i < kMaxEntries) ? thick_[i] : 0.0f; }
  float angle() const { return angle_; }
  // Means of the eccentricity and thickness numbers read (0 for none); after
  // set, the eccentricity and the thickness.
  float meanEccentricity() const { return head_.meanEcc; }
  float meanThickness() const { return meanThick_; }

 private:
  CZepGSLMemberHead head_;
  float thickCount_ = 0.0f;
  float thick_[kMaxEntries] = {};
  float angle_ = 0.0f;
  float meanThick_ = 0.0f;
};
