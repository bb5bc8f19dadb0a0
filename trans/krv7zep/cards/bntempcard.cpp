/*
 * Stores the card as a nodal load through createLbc of its base class, which also reads it.
 */
#include "trans/krv7zep/cards/bntempcard.h"

const char* const CZepBNTEMPCard::kKeyword = "BNTEMP  ";

CZepCard* CZepBNTEMPCard::clone() const { return new CZepBNTEMPCard(*this); }

int CZepBNTEMPCard::store(CZepFEM& model) {
  createLbc(model, 9, 1, 0, false);
  return 0;
}

RWCString CZepBNTEMPCard::keyword() const { return kKeyword; }
