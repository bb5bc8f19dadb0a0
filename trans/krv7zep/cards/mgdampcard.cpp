/*
 * Reads a card's fields and answers its keyword and id; storing the card adds nothing to the model
 * and answers 0.
 */
#include "trans/krv7zep/cards/mgdampcard.h"

const char* const CZepMGDAMPCard::kKeyword = "MGDAMP  ";

CZepCard* CZepMGDAMPCard::clone() const { return new CZepMGDAMPCard(*this); }

int CZepMGDAMPCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepMGDAMPCard::store(CZepFEM&) { return 0; }

RWCString CZepMGDAMPCard::keyword() const { return kKeyword; }

int CZepMGDAMPCard::id() const { return fields_.id(); }
