#include "trans/krv7zep/cards/bndisplcard.h"

const char* const CZepBNDISPLCard::kKeyword = "BNDISPL ";

CZepCard* CZepBNDISPLCard::clone() const { return new CZepBNDISPLCard(*this); }

int CZepBNDISPLCard::store(CZepFEM& model) {
  createLbc(model, 6, 1, 2, true);
  return 0;
}

RWCString CZepBNDISPLCard::keyword() const { return kKeyword; }
