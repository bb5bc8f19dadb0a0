// GSLSTIFF: one stiffener member of a stiffened shell.
#pragma once

#include "trans/krv7zep/cards/gslplatecard.h"
#include "trans/krv7zep/cards/zepcard.h"

class zepstream;

class CZepGSLSTIFFCard : public CZepCard {
 public:
  static const char* const kKeyword;
  static constexpr int kMaxEntries = CZepGSLMemberHead::kMaxEntries;

  CZepCard* clone() const override;
  // Entries past the room of a list are read and dropped.
  int read(CZepCursor& cursor) override;
  // The stiffener record.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  int set(int stiffenerNumber, int materialNumber, float eccentricity, int sectionNumber, int spacingNumber,
          float angle);
  // The stiffener card and its GECC card (number = stiffener number +
  // 10000000).
  int write(zepstream& stream) const;

  float stiffenerNumber() const { return head_.number; }
  float materialNumber() const { return head_.material; }
  float eccentricityCount() const { return head_.eccCount; }
  float eccentricityNumber(int i) const { return head_.eccentricityNumber(i); }
  float sectionCount() const { return sectCount_; }
  float sectionNumber(int i) const { return (i >= 0 && i < kMaxEntries) ? sect_[i] : 0.0f; }
  float spacingNumber() const { return spacing_; }
  float angle() const { return angle_; }
  // Mean of the eccentricity numbers read (0 for none); after set, the
  // eccentricity.
  float meanEccentricity() const { return head_.meanEcc; }
  int firstSection() const { return firstSection_; }

 private:
  CZepGSLMemberHead head_;
  float sectCount_ = 0.0f;
  float sect_[kMaxEntries] = {};
  float spacing_ = 0.0f;
  float angle_ = 0.0f;
  int firstSection_ = 0;
};
