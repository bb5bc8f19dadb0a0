#include "trans/krv7zep/cards/gusyicard.h"

const char* const CZepGUSYICard::kKeyword = "GUSYI   ";

CZepCard* CZepGUSYICard::clone() const { return new CZepGUSYICard(*this); }

int CZepGUSYICard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGUSYICard::store(CZepFEM&) { return 0; }

RWCString CZepGUSYICard::keyword() const { return kKeyword; }

int CZepGUSYICard::id() const { return fields_.id(); }
