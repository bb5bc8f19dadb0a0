/*
 * Gathers the gravity cards of a load case into a single LBC that holds the acceleration vector in
 * variable 1 and the option in variable 2. read() records in complete_ whether the second line was
 * there, and store() depends on it. store() asks locateLbc() for the LBC and either creates it or
 * passes the vector to modifyLbc(), which adds it.
 */
#include "trans/krv7zep/cards/bgravcard.h"

#include <string>

#include "trans/gtrac/deck/messagelog.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/stream/zepcursor.h"

const char* const CZepBGRAVCard::kKeyword = "BGRAV   ";

CZepCard* CZepBGRAVCard::clone() const { return new CZepBGRAVCard(*this); }

RWCString CZepBGRAVCard::keyword() const { return kKeyword; }

int CZepBGRAVCard::loadCase() const { return zepInt(llc_); }

int CZepBGRAVCard::read(CZepCursor& cursor) {
  noteLine(cursor);
  zepReadLead(cursor);
  llc_ = zepReadReal(cursor);
  // The two fields are read and dropped only to bring the cursor to the option.
  zepReadText(cursor);
  zepReadText(cursor);
  option_ = zepReadReal(cursor);
  complete_ = zepNextContinuation(cursor);
  if (complete_) {
    for (float& a : acceleration_) a = zepReadReal(cursor);
    zepReadText(cursor);
  } else {
    CMessageLog::instance().warning("BGRAV card of load case " + std::to_string(loadCase()) +
                                    " ends before its acceleration - card ignored.");
  }
  // Set on both paths, so the cursor is left at width 8 whether or not the card was complete.
  cursor.setWidth(8);
  return 0;
}

// The name is filled in even when the result is false, and store() then gives it to the new LBC,
// so the next card of the load case finds it.
bool CZepBGRAVCard::locateLbc(CZepFEM& model, const char* base, std::string& name, GTraC::Lbc*& lbc) const {
  name = std::string(base) + "_lc" + std::to_string(loadCase());
  if (name.size() > 31) name.resize(31);
  lbc = model.lbcByName(name);
  return lbc != nullptr;
}

void CZepBGRAVCard::modifyLbc(GTraC::Lbc& lbc, const float g[3]) {
  LoadVariable vector, option;
  lbc.getVariable(1, vector);
  // An LBC without variable 2 counts as a disagreement too. The return leaves the stored vector
  // and option untouched.
  if (!lbc.getVariable(2, option) || option.integer() != zepInt(option_)) {
    log().warning("Two Gravity loads appearing in same load case.");
    warnLost("(load case " + std::to_string(loadCase()) + ") has option " + std::to_string(zepInt(option_)) +
                 " where the gravity load LBC [" + lbc.name().std() + "] of its load case has option " +
                 std::to_string(option.integer()) + ": its acceleration " + valuesText(g, 3) + " is not stored.",
             false);
    return;
  }
  // A stored (0, 0, -9.81) and a card with (1, 0, 0) give (1, 0, -9.81).
  const float sum[3] = {vector.vector(0) + g[0], vector.vector(1) + g[1], vector.vector(2) + g[2]};
  // Copied before the region is set again and then put back, so that locateLbc() still finds the
  // LBC under its name.
  const RWCString name = lbc.name();
  lbc.setApplicRegion(1037, 1, 1, 0, 0);
  lbc.setName(name.data());
  lbc.setScale(1.0f);
  lbc.setVariable(LoadVariable(1, LoadVariable::REAL_VAL, sum, 1, 0));
  lbc.setVariable(LoadVariable(2, LoadVariable::INT_VAL, zepInt(option_), 0, 0));
}

int CZepBGRAVCard::store(CZepFEM& model) {
  if (!complete_) return -1;
  std::string name;
  GTraC::Lbc* lbc = nullptr;
  if (locateLbc(model, "Gravity", name, lbc)) {
    modifyLbc(*lbc, acceleration_);
    return 0;
  }
  lbc = new GTraC::Lbc(newLbcId());
  lbc->setApplicRegion(1037, 1, 1, 0, 0);
  lbc->setScale(1.0f);
  lbc->setName(name.c_str());
  lbc->setVariable(LoadVariable(1, LoadVariable::REAL_VAL, acceleration_, 1, 0));
  lbc->setVariable(LoadVariable(2, LoadVariable::INT_VAL, zepInt(option_), 0, 0));
  insertLbc(model, lbc, loadCase());
  return 0;
}
