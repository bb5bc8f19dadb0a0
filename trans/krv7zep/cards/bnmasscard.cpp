#include "trans/krv7zep/cards/bnmasscard.h"

const char* const CZepBNMASSCard::kKeyword = "BNMASS  ";

CZepCard* CZepBNMASSCard::clone() const { return new CZepBNMASSCard(*this); }

int CZepBNMASSCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBNMASSCard::store(CZepFEM&) { return 0; }

RWCString CZepBNMASSCard::keyword() const { return kKeyword; }

int CZepBNMASSCard::id() const { return fields_.id(); }

RWCString CZepBNMASSCard::dependentName(int index) const {
  static const char* const names[kNumDependents] = {"GELMNT1 ", "GELREF1 ", "MGMASS  "};
  if (index < 0 || index >= kNumDependents) return RWCString();
  return names[index];
}

int CZepBNMASSCard::attachDependent(CZepCard* card, int index) {
  if (index >= 0 && index < kNumDependents) dependents_[index] = card;
  return 0;
}

CZepCard* CZepBNMASSCard::dependent(int index) const {
  return index >= 0 && index < kNumDependents ? dependents_[index] : nullptr;
}
