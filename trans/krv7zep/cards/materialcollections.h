// Cards gathered while the materials are written and written together
// right after the material section: the material orientation cards and the
// transformation cards of the frames made for solid elements. Each
// collection keeps a copy of every card added, sorted by id (cards of one
// id in the order added), and writes them in that order.
#pragma once

#include <functional>

class CZepBNTRCOSCard;
class CZepMTRMELCard;
class CZepMTRSELCard;
class CZepMTRSOLCard;
class zepstream;

void addBNTRCOS(const CZepBNTRCOSCard& card);
int writeAllBNTRCOS(zepstream& stream);
void clearBNTRCOS();
int numBNTRCOS();

void addMTRMEL(const CZepMTRMELCard& card);
int writeAllMTRMEL(zepstream& stream);
void clearMTRMEL();
int numMTRMEL();

void addMTRSEL(const CZepMTRSELCard& card);
int writeAllMTRSEL(zepstream& stream);
void clearMTRSEL();
int numMTRSEL();

void addMTRSOL(const CZepMTRSOLCard& card);
int writeAllMTRSOL(zepstream& stream);
void clearMTRSOL();
int numMTRSOL();

// Gives the held MTRMEL, MTRSEL and MTRSOL cards the file's number of their
// element (femNumber of the element id; a 0 answer keeps the id) and sorts
// each collection again, cards of one number in the order added.
void numberMaterialOrientationCards(const std::function<int(int)>& femNumber);
