/*
 * Keeps one declared list of integer triples behind a single cursor, termIndex_, which filling and
 * reading share: beginMpcDefinition sets it to 1, addMpcTerm advances it, and rewindMpcTerms must
 * follow before mpcHeader and nextMpcTerm can hand out a filled list.
 */
#include "trans/krv7zep/deckmodel/mpc_declaration.h"

#include <cstddef>

void CZepMpcDeclaration::beginMpcDefinition(int h1, int h2, int h3, int h4, int h5) {
  header_[0] = h1;
  header_[1] = h2;
  header_[2] = h3;
  header_[3] = h4;
  header_[4] = h5;
  termIndex_ = 1;
  // Terms of an earlier definition within the new count stay; storage grows
  // only as terms are added.
  declaredTerms_ = h3 > 0 ? h3 : 0;
  if (terms_.size() > static_cast<std::size_t>(declaredTerms_)) terms_.resize(static_cast<std::size_t>(declaredTerms_));
}

void CZepMpcDeclaration::addMpcTerm(int a, int b, int c) {
  // The index is 0 before the first definition, and the lower bound keeps the subtraction below
  // from wrapping to a huge size_t.
  if (termIndex_ < 1 || termIndex_ > numTerms()) return;
  const std::size_t at = static_cast<std::size_t>(termIndex_ - 1);
  if (terms_.size() <= at) terms_.resize(at + 1, std::array<int, 3>{0, 0, 0});
  terms_[at] = {a, b, c};
  ++termIndex_;
}

bool CZepMpcDeclaration::mpcHeader(int& h1, int& h2, int& index, int& h4, int& h5) const {
  if (numTerms() == 0 || termIndex_ > numTerms()) return false;
  h1 = header_[0];
  h2 = header_[1];
  index = termIndex_;
  h4 = header_[3];
  h5 = header_[4];
  return true;
}

void CZepMpcDeclaration::nextMpcTerm(int& a, int& b, int& c) {
  if (termIndex_ < 1 || termIndex_ > numTerms()) return;
  const std::size_t at = static_cast<std::size_t>(termIndex_ - 1);
  // With 5 declared and 2 stored, the third read gives zeros and still advances.
  const std::array<int, 3> t = at < terms_.size() ? terms_[at] : std::array<int, 3>{0, 0, 0};
  a = t[0];
  b = t[1];
  c = t[2];
  ++termIndex_;
}
