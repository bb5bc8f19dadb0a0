// GSLPLATE: one plate member of a stiffened shell.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class zepstream;

class CZepGSLPLATECard : public CZepCard {
 public:
  static const char* const kKeyword;
  static constexpr int kMaxEntries = 20;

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

  float plateNumber() const { return number_; }
  float materialNumber() const { return material_; }
  float eccentricityCount() const { return eccCount_; }
  float eccentricityNumber(int i) const { return (i >= 0 && i < kMaxEntries) ? ecc_[i] : 0.0f; }
  float thicknessCount() const { return thickCount_; }
  float thicknessNumber(int i) const { return (i >= 0 && i < kMaxEntries) ? thick_[i] : 0.0f; }
  float angle() const { return angle_; }
  // Means of the eccentricity and thickness numbers read (0 for none); after
  // set, the eccentricity and the thickness.
  float meanEccentricity() const { return meanEcc_; }
  float meanThickness() const { return meanThick_; }

 private:
  float number_ = 0.0f;
  float material_ = 0.0f;
  float third_ = 0.0f;
  float eccCount_ = 0.0f;
  float ecc_[kMaxEntries] = {};
  float thickCount_ = 0.0f;
  float thick_[kMaxEntries] = {};
  float angle_ = 0.0f;
  float meanEcc_ = 0.0f;
  float meanThick_ = 0.0f;
};

// Reads the values of a card that run on four to a line, the first on a new
// line.
class CZepRunReader {
 public:
  explicit CZepRunReader(CZepCursor& cursor, int onLine = 4) : cursor_(cursor), onLine_(onLine) {}
  float next();
  // Reads count values (a negative count reads none) into list, keeping up
  // to room of them; answers their mean, 0 for none kept.
  float list(float count, float* list, int room);

 private:
  CZepCursor& cursor_;
  int onLine_;
};
