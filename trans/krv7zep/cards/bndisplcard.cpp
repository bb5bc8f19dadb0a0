/*
 * Carries prescribed displacements of a node both ways: store passes the base part's values to
 * createLbc, while set and write work on the separate components_ array of the writer side.
 */
#include "trans/krv7zep/cards/bndisplcard.h"

#include <cmath>
#include <cstdio>

#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepBNDISPLCard::kKeyword = "BNDISPL ";

CZepBNDISPLCard::CZepBNDISPLCard(int loadCase, int nodeNumber) {
  llc_ = static_cast<float>(loadCase);
  entity_ = static_cast<float>(nodeNumber);
}

CZepCard* CZepBNDISPLCard::clone() const { return new CZepBNDISPLCard(*this); }

// BNBCD passes the same arguments for its fixed dofs.
int CZepBNDISPLCard::store(CZepFEM& model) {
  createLbc(model, 6, 1, 2, true);
  return 0;
}

RWCString CZepBNDISPLCard::keyword() const { return kKeyword; }

// Entries past the sixth are not copied, though count_ takes the count as given.
int CZepBNDISPLCard::set(int count, const float components[], int priority) {
  count_ = static_cast<float>(count);
  for (int i = 0; i < count && i < 6; ++i) components_[i] = components[i];
  priority_ = priority;
  return 0;
}

int CZepBNDISPLCard::write(zepstream& out) const {
  double v[6];
  bool any = false;
  for (int i = 0; i < 6; ++i) {
    const float c = components_[i];
    // Unset components have to become 0 before the test below, as NaN != 0.0 is true and would
    // force out an empty card.
    v[i] = (std::isnan(c) || i >= valueCount()) ? 0.0 : static_cast<double>(c);
    any = any || v[i] != 0.0;
  }
  if (!any) return 0;
  const auto r = [](double x) { return zepstream::formatReal(x); };
  out << "BNDISPL " + r(static_cast<double>(llc_)) + r(1.0) + r(0.0) + r(0.0) + "\n        " +
             r(static_cast<double>(entity_)) + r(static_cast<double>(count_)) + r(v[0]) + r(v[1]) + "\n        " +
             r(v[2]) + r(v[3]) + r(v[4]) + r(v[5]) + "\n";
  return 0;
}
