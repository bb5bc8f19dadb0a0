// The MPC that a TEXT card of type 12 declares for the BLDEP cards read
// after it: header values h1..h5 (h3 the number of terms) and the terms,
// each (sub-term index, dependent term id, independent term id), handed out
// one per BLDEP card.
#pragma once

#include <array>
#include <vector>

class CZepMpcDeclaration {
 public:
  // Replaces the declaration; the term list takes h3 entries (kept up to
  // the smaller size, new ones zero) and the term index restarts at 1.
  void beginMpcDefinition(int h1, int h2, int h3, int h4, int h5);
  // Fills the entry at the term index and advances it; nothing once all
  // h3 entries are filled.
  void addMpcTerm(int a, int b, int c);
  void rewindMpcTerms() { termIndex_ = 1; }
  // False when there are no terms or all were taken; otherwise h1, h2, the
  // current term index, h4 and h5.
  bool mpcHeader(int& h1, int& h2, int& index, int& h4, int& h5) const;
  // The entry at the term index, advancing it; the outputs are left as
  // they were once all terms were taken.
  void nextMpcTerm(int& a, int& b, int& c);

 private:
  int numTerms() const { return static_cast<int>(terms_.size()); }

  int header_[5] = {0, 0, 0, 0, 0};
  int termIndex_ = 0;
  std::vector<std::array<int, 3>> terms_;
};
