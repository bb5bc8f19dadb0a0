#include "trans/krv7zep/cards/glseccard.h"

const char* const CZepGLSECCard::kKeyword = "GLSEC   ";

CZepCard* CZepGLSECCard::clone() const { return new CZepGLSECCard(*this); }

int CZepGLSECCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGLSECCard::store(CZepFEM&) { return 0; }

RWCString CZepGLSECCard::keyword() const { return kKeyword; }

int CZepGLSECCard::id() const { return fields_.id(); }
