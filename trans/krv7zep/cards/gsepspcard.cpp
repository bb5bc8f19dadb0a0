#include "trans/krv7zep/cards/gsepspcard.h"

const char* const CZepGSEPSPECCard::kKeyword = "GSEPSPEC";

CZepCard* CZepGSEPSPECCard::clone() const { return new CZepGSEPSPECCard(*this); }

int CZepGSEPSPECCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGSEPSPECCard::store(CZepFEM&) { return 0; }

RWCString CZepGSEPSPECCard::keyword() const { return kKeyword; }

int CZepGSEPSPECCard::id() const { return fields_.id(); }
