#include "trans/krv7zep/cards/misoplcard.h"

const char* const CZepMISOPLCard::kKeyword = "MISOPL  ";

CZepCard* CZepMISOPLCard::clone() const { return new CZepMISOPLCard(*this); }

int CZepMISOPLCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepMISOPLCard::store(CZepFEM&) { return 0; }

RWCString CZepMISOPLCard::keyword() const { return kKeyword; }

int CZepMISOPLCard::id() const { return fields_.id(); }
