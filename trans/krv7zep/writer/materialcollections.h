// Cards gathered while the materials are written and written together
// right after the material section, in key order.
#pragma once

class CZepBNTRCOSCard;
class zepstream;

// Keeps a copy, after any held card of the same number.
void addBNTRCOS(const CZepBNTRCOSCard& card);
int writeAllBNTRCOS(zepstream& stream);
void clearBNTRCOS();
int numBNTRCOS();

// Material orientation cards: the collections hold no cards, so these
// write nothing and answer 0.
int writeAllMTRMEL(zepstream& stream);
int writeAllMTRSEL(zepstream& stream);
int writeAllMTRSOL(zepstream& stream);
void clearMTRMEL();
void clearMTRSEL();
void clearMTRSOL();
