/*
 * Turns the member list of a stiffened shell into a plate record and a two-dimensional property
 * set with the same number. read and set fill a fixed array, and the other methods take its usable
 * length from heldMembers rather than from the count on the card. store reuses a matching property
 * set or makes a new one, then names it after the shell.
 */
#include "trans/krv7zep/cards/gslayercard.h"

#include <cstdio>

#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/gelref1card.h"
#include "trans/krv7zep/deckmodel/zep_prop_set.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepGSLAYERCard::kKeyword = "GSLAYER ";

CZepCard* CZepGSLAYERCard::clone() const { return new CZepGSLAYERCard(*this); }

// Limits the count to the array: 1200 gives 1000 and -3 gives 0. count_ itself stays as it was
// given.
int CZepGSLAYERCard::heldMembers() const {
  const int n = zepInt(count_);
  if (n < 0) return 0;
  return n < kMaxMembers ? n : kMaxMembers;
}

int CZepGSLAYERCard::read(CZepCursor& cursor) {
  for (float& m : members_) m = 0.0f;
  CZepCardCheck check(cursor, kKeyword);
  zepReadLead(cursor);
  shell_ = check.modelId("shell number", zepReadReal(cursor));
  count_ = check("number of layers", zepReadReal(cursor));
  if (!check.failed()) {
    // The 2 stands for the shell number and the count, already taken from this line, so two
    // members follow on it before the next line starts.
    CZepRunReader values(cursor, 2);
    values.list(count_, members_, kMaxMembers);
    if (!values.complete()) check.missingLines("number of layers", count_, values.valuesRead());
    for (int i = 0; i < heldMembers(); ++i) check("layer number", members_[i]);
  }
  cursor.setWidth(8);
  return check.status();
}

int CZepGSLAYERCard::store(CZepFEM& model) {
  const int shell = id();
  const int n = heldMembers();
  int numbers[kMaxMembers];
  for (int i = 0; i < n; ++i) numbers[i] = zepInt(members_[i]);
  model.addStiffenedPlate(shell, n, numbers);

  bool carries = false;
  PropertySet* set = zepLookupPropertySet(carries, shell, 0, 0);
  if (set && set->matches(-1, 2, -1, -1, -1, -1, -1)) {
    set->setDimensionality(2);
    set->setGenericElemType(51);
    set->setGeometricOption(25);
    set->setCondensationOption(35);
    set->setFormulationOption(1);
    set->setLaminationOption(3);
    set->setDofOption(20);
    // A converted bar section keeps none of its section words.
    for (int word : {27, 1047, 1048, 2097, 2098}) (void)set->removeWord(word);
  } else {
    // The codes are those set in the branch above, so a converted and a new set end up alike; a
    // change to one belongs in both.
    set = new CZepPropSet(shell, 2, 51, 25, 35, 1, 3, 20);
    model.propertySets().insert(set);
  }
  char name[32];
  std::snprintf(name, sizeof name, "GSLAYER_%d", shell);
  set->setName(name);
  return 0;
}

RWCString CZepGSLAYERCard::keyword() const { return kKeyword; }

int CZepGSLAYERCard::id() const { return zepInt(shell_); }

int CZepGSLAYERCard::set(int shellNumber, int count, const int numbers[]) {
  shell_ = static_cast<float>(shellNumber);
  count_ = static_cast<float>(count);
  for (float& m : members_) m = 0.0f;
  // Both limits matter: count protects the caller's array, kMaxMembers the card's own.
  for (int i = 0; i < count && i < kMaxMembers; ++i) members_[i] = static_cast<float>(numbers[i]);
  text_ = "Property Set name = ";
  return 0;
}

int CZepGSLAYERCard::write(zepstream& stream) const {
  stream << kKeyword << static_cast<double>(shell_) << static_cast<double>(count_);
  const int n = heldMembers();
  // Two fields are already on the first line, which makes 7 members fall into lines of 2, 4 and 1.
  int onLine = 2;
  for (int i = 0; i < n; ++i) {
    // The break comes before the next member, not after the fourth field, so 6 members end without
    // an empty continuation line.
    if (onLine == 4) {
      stream << "\n"
             << "        ";
      onLine = 0;
    }
    ++onLine;
    stream << static_cast<double>(members_[i]);
  }
  stream << "\n";
  return 0;
}
