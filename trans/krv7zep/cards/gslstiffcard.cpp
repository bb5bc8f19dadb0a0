#include "trans/krv7zep/cards/gslstiffcard.h"

const char* const CZepGSLSTIFFCard::kKeyword = "GSLSTIFF";

CZepCard* CZepGSLSTIFFCard::clone() const { return new CZepGSLSTIFFCard(*this); }

int CZepGSLSTIFFCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGSLSTIFFCard::store(CZepFEM&) { return 0; }

RWCString CZepGSLSTIFFCard::keyword() const { return kKeyword; }

int CZepGSLSTIFFCard::id() const { return fields_.id(); }
