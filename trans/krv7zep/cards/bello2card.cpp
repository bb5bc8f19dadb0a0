#include "trans/krv7zep/cards/bello2card.h"

const char* const CZepBELLO2Card::kKeyword = "BELLO2  ";

CZepCard* CZepBELLO2Card::clone() const { return new CZepBELLO2Card(*this); }

int CZepBELLO2Card::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBELLO2Card::store(CZepFEM&) { return 0; }

RWCString CZepBELLO2Card::keyword() const { return kKeyword; }

int CZepBELLO2Card::id() const { return fields_.id(); }
