/*
 * Holds one MPC definition as five header numbers and a list of integer triples, stepped through
 * by a cursor counting from 1. Adding and reading move the same cursor, so its position decides
 * which term either one touches.
 */
#include "trans/krv7zep/reader/mpc_declaration.h"

#include <cstddef>

void CZepMpcDeclaration::beginMpcDefinition(int h1, int h2, int h3, int h4, int h5) {
  header_[0] = h1;
  header_[1] = h2;
  header_[2] = h3;
  header_[3] = h4;
  header_[4] = h5;
  termIndex_ = 1;
  // A zero or negative h3 leaves no terms.
  terms_.resize(h3 > 0 ? static_cast<std::size_t>(h3) : 0, std::array<int, 3>{0, 0, 0});
}

void CZepMpcDeclaration::addMpcTerm(int a, int b, int c) {
  if (termIndex_ < 1 || termIndex_ > numTerms()) return;
  terms_.at(static_cast<std::size_t>(termIndex_ - 1)) = {a, b, c};
  ++termIndex_;
}

bool CZepMpcDeclaration::mpcHeader(int& h1, int& h2, int& index, int& h4, int& h5) const {
  // On false the caller's variables stay unchanged.
  if (numTerms() == 0 || termIndex_ > numTerms()) return false;
  h1 = header_[0];
  h2 = header_[1];
  // The cursor takes the place of the third header number here.
  index = termIndex_;
  h4 = header_[3];
  h5 = header_[4];
  return true;
}

void CZepMpcDeclaration::nextMpcTerm(int& a, int& b, int& c) {
  if (termIndex_ < 1 || termIndex_ > numTerms()) return;
  const std::array<int, 3>& t = terms_.at(static_cast<std::size_t>(termIndex_ - 1));
  a = t[0];
  b = t[1];
  c = t[2];
  ++termIndex_;
}
