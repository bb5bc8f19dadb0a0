/*
 * Passes a node's forces and moments to createLbc, with 7 where BNDISPL passes 6.
 */
#include "trans/krv7zep/cards/bnloadcard.h"

const char* const CZepBNLOADCard::kKeyword = "BNLOAD  ";

CZepCard* CZepBNLOADCard::clone() const { return new CZepBNLOADCard(*this); }

int CZepBNLOADCard::store(CZepFEM& model) {
  createLbc(model, 7, 1, 2, true);
  return 0;
}

RWCString CZepBNLOADCard::keyword() const { return kKeyword; }
