#include "trans/krv7zep/cards/glsecrcard.h"

const char* const CZepGLSECRCard::kKeyword = "GLSECR  ";

CZepCard* CZepGLSECRCard::clone() const { return new CZepGLSECRCard(*this); }

int CZepGLSECRCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepGLSECRCard::store(CZepFEM&) { return 0; }

RWCString CZepGLSECRCard::keyword() const { return kKeyword; }

int CZepGLSECRCard::id() const { return fields_.id(); }
