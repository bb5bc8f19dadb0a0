/*
 * Reads a card that gives lumped masses at one node and stores it by way of three other cards.
 * read fills the node, the count and up to six masses. store takes new element and material
 * numbers from the model, passes them to the attached dependents and then lets these store
 * themselves, so attachDependent has to run before store; an empty slot or a card of another type
 * is skipped.
 */
#include "trans/krv7zep/cards/bnmasscard.h"

#include <string>

#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/gelmnt1card.h"
#include "trans/krv7zep/cards/gelref1card.h"
#include "trans/krv7zep/cards/mgmasscard.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/stream/zepcursor.h"

const char* const CZepBNMASSCard::kKeyword = "BNMASS  ";

CZepCard* CZepBNMASSCard::clone() const { return new CZepBNMASSCard(*this); }

int CZepBNMASSCard::read(CZepCursor& cursor) {
  // Clears the masses of an earlier read, so that entries past the new count are 0.
  for (float& m : masses_) m = 0.0f;
  CZepCardCheck check(cursor, kKeyword);
  zepReadLead(cursor);
  node_ = check("node number", zepReadReal(cursor));
  count_ = check("number of masses", zepReadReal(cursor));
  if (check.failed()) {
    // Each way out of read sets the width back to 8, the width of a card's keyword.
    cursor.setWidth(8);
    return check.status();
  }
  // The read stops at a node below 1 or a count below 1; the error file names the card's line.
  if (node_ < 1.0f) {
    log_.error(cursor.position() +
               (": Invalid entity id (BNMASS node number " + std::to_string(zepInt(node_)) + ")").c_str());
    cursor.setWidth(8);
    return -1;
  }
  if (count_ < 1.0f) {
    log_.error(cursor.position() +
               (": Invalid number of masses (BNMASS count " + std::to_string(zepInt(count_)) + ")").c_str());
    cursor.setWidth(8);
    return -2;
  }
  // Node and count have used two of the line's four fields: with 5 masses, two follow here and
  // three stand on a continuation line.
  CZepRunReader masses(cursor, 2);
  masses.list(count_, masses_, kMaxMasses);
  if (!masses.complete()) check.missingLines("number of masses", count_, masses.valuesRead());
  cursor.setWidth(8);
  return check.status();
}

int CZepBNMASSCard::store(CZepFEM& model) {
  elementNumber_ = zepIntSum(model.elements().maxId(), 1);
  materialNumber_ = zepIntSum(model.propertySets().maxId(), 1);

  auto* element = dynamic_cast<CZepGELMNT1Card*>(dependents_[0]);
  auto* reference = dynamic_cast<CZepGELREF1Card*>(dependents_[1]);
  auto* matrix = dynamic_cast<CZepMGMASSCard*>(dependents_[2]);
  // The matrix card gets this whole card, so both numbers must be set before these calls.
  if (element) element->setFromMass(elementNumber_, zepInt(node_));
  if (reference) reference->setFromMass(elementNumber_, materialNumber_);
  if (matrix) matrix->setFromMass(*this, model);

  CZepCard* cards[kNumDependents] = {element, reference, matrix};
  // Every dependent is pre-processed before the first one is stored.
  for (CZepCard* c : cards)
    if (c) c->preProcess(model);
  for (CZepCard* c : cards)
    if (c) c->store(model);
  return 0;
}

RWCString CZepBNMASSCard::keyword() const { return kKeyword; }

int CZepBNMASSCard::id() const { return zepInt(node_); }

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

CZepCardFields CZepBNMASSCard::fields() const {
  CZepCardFields f;
  float values[2 + kMaxMasses] = {node_, count_};
  int n = zepInt(count_);
  if (n < 0) n = 0;
  // Keeps the copy inside both arrays; a count of 5 gives 7 values, and the initial count of -1
  // gives just the two lead values.
  if (n > kMaxMasses) n = kMaxMasses;
  for (int i = 0; i < n; ++i) values[2 + i] = masses_[i];
  f.appendValues(values, 2 + n);
  return f;
}
