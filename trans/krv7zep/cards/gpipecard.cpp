#include "trans/krv7zep/cards/gpipecard.h"

const char* const CZepGPIPECard::kKeyword = "GPIPE   ";

CZepCard* CZepGPIPECard::clone() const { return new CZepGPIPECard(*this); }

int CZepGPIPECard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGPIPECard::store(CZepFEM&) { return 0; }

RWCString CZepGPIPECard::keyword() const { return kKeyword; }

int CZepGPIPECard::id() const { return fields_.id(); }
