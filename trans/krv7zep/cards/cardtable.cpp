/*
 * Ties card keywords to functions that make an empty card of the matching class, so that code
 * holding the table can create cards without knowing their classes. A captureless lambda converts
 * to the plain function pointer that CZepCardEntry holds, and a call to it answers a new heap
 * object that the table does not keep, so the caller must take ownership. The keywords are read
 * from constants defined in the cards' own .cpp files, so the table may be filled at run time
 * during start-up. Do not read it from a static initializer in another file, where it may still
 * hold null pointers.
 */
#include "trans/krv7zep/cards/cardtable.h"

#include "trans/krv7zep/cards/datecard.h"
#include "trans/krv7zep/cards/identcard.h"
#include "trans/krv7zep/cards/gcoordcard.h"
#include "trans/krv7zep/cards/morssolcard.h"
#include "trans/krv7zep/cards/bntrcoscard.h"
#include "trans/krv7zep/cards/bndofcard.h"
#include "trans/krv7zep/cards/gelmnt1card.h"
#include "trans/krv7zep/cards/misoselcard.h"
#include "trans/krv7zep/cards/misoplcard.h"
#include "trans/krv7zep/cards/morsmelcard.h"
#include "trans/krv7zep/cards/morsselcard.h"
#include "trans/krv7zep/cards/bndisplcard.h"
#include "trans/krv7zep/cards/bnloadcard.h"
#include "trans/krv7zep/cards/bntempcard.h"
#include "trans/krv7zep/cards/bgravcard.h"
#include "trans/krv7zep/cards/beuslocard.h"
#include "trans/krv7zep/cards/beuvlocard.h"
#include "trans/krv7zep/cards/bello2card.h"
#include "trans/krv7zep/cards/beload1card.h"
#include "trans/krv7zep/cards/beistecard.h"
#include "trans/krv7zep/cards/bnacclocard.h"
#include "trans/krv7zep/cards/gbarmcard.h"
#include "trans/krv7zep/cards/gboxcard.h"
#include "trans/krv7zep/cards/gchancard.h"
#include "trans/krv7zep/cards/gchanrcard.h"
#include "trans/krv7zep/cards/giorhcard.h"
#include "trans/krv7zep/cards/giorhrcard.h"
#include "trans/krv7zep/cards/glseccard.h"
#include "trans/krv7zep/cards/glsecrcard.h"
#include "trans/krv7zep/cards/gpipecard.h"
#include "trans/krv7zep/cards/gusyicard.h"
#include "trans/krv7zep/cards/gelthcard.h"
#include "trans/krv7zep/cards/gbeamgcard.h"
#include "trans/krv7zep/cards/gsepspcard.h"
#include "trans/krv7zep/cards/gslayercard.h"
#include "trans/krv7zep/cards/gslplatecard.h"
#include "trans/krv7zep/cards/gslstiffcard.h"
#include "trans/krv7zep/cards/gecccard.h"
#include "trans/krv7zep/cards/gelref1card.h"
#include "trans/krv7zep/cards/guniveccard.h"
#include "trans/krv7zep/cards/geccencard.h"
#include "trans/krv7zep/cards/belfixcard.h"
#include "trans/krv7zep/cards/mgdampcard.h"
#include "trans/krv7zep/cards/mgmasscard.h"
#include "trans/krv7zep/cards/mgsprngcard.h"
#include "trans/krv7zep/cards/gnodecard.h"
#include "trans/krv7zep/cards/mtrmelcard.h"
#include "trans/krv7zep/cards/mtrselcard.h"
#include "trans/krv7zep/cards/mtrsolcard.h"
#include "trans/krv7zep/cards/textcard.h"
#include "trans/krv7zep/cards/tdloadcard.h"
#include "trans/krv7zep/cards/tdsetnamcard.h"
#include "trans/krv7zep/cards/gsetmembcard.h"
#include "trans/krv7zep/cards/bldepcard.h"
#include "trans/krv7zep/cards/bnbcdcard.h"
#include "trans/krv7zep/cards/brigaccard.h"
#include "trans/krv7zep/cards/brigvecard.h"
#include "trans/krv7zep/cards/bnmasscard.h"
#include "trans/krv7zep/cards/iendcard.h"

// The order matters to the stores. CZepGBEAMGCard::store looks for a property set with its own
// GEONO and, when it finds one, adds only area and shear centre to it. GBARM, GBOX, GCHAN and
// GCHANR therefore stand ahead of GBEAMG; with GBEAMG first it would find no set, make one of its
// own, and the section card would then make a second set for the same number. DATE stands first
// and IEND last. A new card needs its header above and one row here, at the place where its pass
// belongs.
const CZepCardEntry zepCardTable[] = {
    {CZepDATECard::kKeyword, []() -> CZepCard* { return new CZepDATECard(); }},
    {CZepIDENTCard::kKeyword, []() -> CZepCard* { return new CZepIDENTCard(); }},
    {CZepGCOORDCard::kKeyword, []() -> CZepCard* { return new CZepGCOORDCard(); }},
    {CZepMORSSOLCard::kKeyword, []() -> CZepCard* { return new CZepMORSSOLCard(); }},
    {CZepBNTRCOSCard::kKeyword, []() -> CZepCard* { return new CZepBNTRCOSCard(); }},
    {CZepBNDOFCard::kKeyword, []() -> CZepCard* { return new CZepBNDOFCard(); }},
    {CZepGELMNT1Card::kKeyword, []() -> CZepCard* { return new CZepGELMNT1Card(); }},
    {CZepMISOSELCard::kKeyword, []() -> CZepCard* { return new CZepMISOSELCard(); }},
    {CZepMISOPLCard::kKeyword, []() -> CZepCard* { return new CZepMISOPLCard(); }},
    {CZepMORSMELCard::kKeyword, []() -> CZepCard* { return new CZepMORSMELCard(); }},
    {CZepMORSSELCard::kKeyword, []() -> CZepCard* { return new CZepMORSSELCard(); }},
    {CZepBNDISPLCard::kKeyword, []() -> CZepCard* { return new CZepBNDISPLCard(); }},
    {CZepBNLOADCard::kKeyword, []() -> CZepCard* { return new CZepBNLOADCard(); }},
    {CZepBNTEMPCard::kKeyword, []() -> CZepCard* { return new CZepBNTEMPCard(); }},
    {CZepBGRAVCard::kKeyword, []() -> CZepCard* { return new CZepBGRAVCard(); }},
    {CZepBEUSLOCard::kKeyword, []() -> CZepCard* { return new CZepBEUSLOCard(); }},
    {CZepBEUVLOCard::kKeyword, []() -> CZepCard* { return new CZepBEUVLOCard(); }},
    {CZepBELLO2Card::kKeyword, []() -> CZepCard* { return new CZepBELLO2Card(); }},
    {CZepBELOAD1Card::kKeyword, []() -> CZepCard* { return new CZepBELOAD1Card(); }},
    {CZepBEISTECard::kKeyword, []() -> CZepCard* { return new CZepBEISTECard(); }},
    {CZepBNACCLOCard::kKeyword, []() -> CZepCard* { return new CZepBNACCLOCard(); }},
    {CZepGBARMCard::kKeyword, []() -> CZepCard* { return new CZepGBARMCard(); }},
    {CZepGBOXCard::kKeyword, []() -> CZepCard* { return new CZepGBOXCard(); }},
    {CZepGCHANCard::kKeyword, []() -> CZepCard* { return new CZepGCHANCard(); }},
    {CZepGCHANRCard::kKeyword, []() -> CZepCard* { return new CZepGCHANRCard(); }},
    {CZepGIORHCard::kKeyword, []() -> CZepCard* { return new CZepGIORHCard(); }},
    {CZepGIORHRCard::kKeyword, []() -> CZepCard* { return new CZepGIORHRCard(); }},
    {CZepGLSECCard::kKeyword, []() -> CZepCard* { return new CZepGLSECCard(); }},
    {CZepGLSECRCard::kKeyword, []() -> CZepCard* { return new CZepGLSECRCard(); }},
    {CZepGPIPECard::kKeyword, []() -> CZepCard* { return new CZepGPIPECard(); }},
    {CZepGUSYICard::kKeyword, []() -> CZepCard* { return new CZepGUSYICard(); }},
    {CZepGELTHCard::kKeyword, []() -> CZepCard* { return new CZepGELTHCard(); }},
    {CZepGBEAMGCard::kKeyword, []() -> CZepCard* { return new CZepGBEAMGCard(); }},
    {CZepGSEPSPECCard::kKeyword, []() -> CZepCard* { return new CZepGSEPSPECCard(); }},
    {CZepGSLAYERCard::kKeyword, []() -> CZepCard* { return new CZepGSLAYERCard(); }},
    {CZepGSLPLATECard::kKeyword, []() -> CZepCard* { return new CZepGSLPLATECard(); }},
    {CZepGSLSTIFFCard::kKeyword, []() -> CZepCard* { return new CZepGSLSTIFFCard(); }},
    {CZepGECCCard::kKeyword, []() -> CZepCard* { return new CZepGECCCard(); }},
    {CZepGELREF1Card::kKeyword, []() -> CZepCard* { return new CZepGELREF1Card(); }},
    {CZepGUNIVECCard::kKeyword, []() -> CZepCard* { return new CZepGUNIVECCard(); }},
    {CZepGECCENCard::kKeyword, []() -> CZepCard* { return new CZepGECCENCard(); }},
    {CZepBELFIXCard::kKeyword, []() -> CZepCard* { return new CZepBELFIXCard(); }},
    {CZepMGDAMPCard::kKeyword, []() -> CZepCard* { return new CZepMGDAMPCard(); }},
    {CZepMGMASSCard::kKeyword, []() -> CZepCard* { return new CZepMGMASSCard(); }},
    {CZepMGSPRNGCard::kKeyword, []() -> CZepCard* { return new CZepMGSPRNGCard(); }},
    {CZepGNODECard::kKeyword, []() -> CZepCard* { return new CZepGNODECard(); }},
    {CZepMTRMELCard::kKeyword, []() -> CZepCard* { return new CZepMTRMELCard(); }},
    {CZepMTRSELCard::kKeyword, []() -> CZepCard* { return new CZepMTRSELCard(); }},
    {CZepMTRSOLCard::kKeyword, []() -> CZepCard* { return new CZepMTRSOLCard(); }},
    {CZepTEXTCard::kKeyword, []() -> CZepCard* { return new CZepTEXTCard(); }},
    {CZepTDLOADCard::kKeyword, []() -> CZepCard* { return new CZepTDLOADCard(); }},
    {CZepTDSETNAMCard::kKeyword, []() -> CZepCard* { return new CZepTDSETNAMCard(); }},
    {CZepGSETMEMBCard::kKeyword, []() -> CZepCard* { return new CZepGSETMEMBCard(); }},
    {CZepBLDEPCard::kKeyword, []() -> CZepCard* { return new CZepBLDEPCard(); }},
    {CZepBNBCDCard::kKeyword, []() -> CZepCard* { return new CZepBNBCDCard(); }},
    {CZepBRIGACCard::kKeyword, []() -> CZepCard* { return new CZepBRIGACCard(); }},
    {CZepBRIGVECard::kKeyword, []() -> CZepCard* { return new CZepBRIGVECard(); }},
    {CZepBNMASSCard::kKeyword, []() -> CZepCard* { return new CZepBNMASSCard(); }},
    {CZepIENDCard::kKeyword, []() -> CZepCard* { return new CZepIENDCard(); }},
};

// Counted here because the header declares the array without a bound, so sizeof on it does not
// compile in other files. With 8-byte pointers a row takes 16 bytes, and 944 / 16 gives 59 rows; a
// row added or removed changes the count by itself. The value is a compile-time constant and so is
// ready before the table's rows are. The header's extern declarations must stay included above: a
// const at namespace scope is otherwise private to its file, and users of the table would not
// link.
const int zepCardTableSize = static_cast<int>(sizeof zepCardTable / sizeof zepCardTable[0]);
