// The MPC that a TEXT card of type 12 declares for the BLDEP cards read
// after it: header values h1..h5 (h3 the number of terms) and the terms,
// each (sub-term index, dependent term id, independent term id), handed out
// one per BLDEP card.
#pragma once

#include <array>
#include <vector>

class CZepMpcDeclaration {
 public:
  // Replaces the declaration of h3 terms and restarts the term index at 1;
  // stored terms within the new count are kept.
  void beginMpcDefinition(int h1, int h2, int h3, int h4, int h5);
  // Stores the term at the term index and advances it; nothing once all h3
  // terms are filled.
  void addMpcTerm(int a, int b, int c);
  void rewindMpcTerms() { termIndex_ = 1; }
  // False when there are no terms or all were taken; otherwise h1, h2, the
  // current term index, h4 and h5.
  bool mpcHeader(int& h1, int& h2, int& index, int& h4, int& h5) const;
  // The term at the term index (zeros for a declared term not stored),
  // advancing it; the outputs are left as they were once all terms were
  // taken.
  void nextMpcTerm(int& a, int& b, int& c);

 private:
  int numTerms() const { return declaredTerms_; }

  int header_[5] = {0, 0, 0, 0, 0};
  int termIndex_ = 0;
  int declaredTerms_ = 0;
  // Terms are stored as they are added, so a large declared count costs
  // nothing until its terms are read.
  std::vector<std::array<int, 3>> terms_;
};
