/*
 * Reads the rigid-body load cards and collects their vectors in one inertia LBC per load case. The
 * base class reads the lines, finds or creates the LBC, compares origins and appends variables;
 * the derived card chooses which of its values go in under which variable id. The first complete
 * card of a load case creates the LBC and fixes its origin. Later ones add to it through
 * modifyLbc, provided that their origin is the same and the variable is not there yet.
 */
#include "trans/krv7zep/cards/brigaccard.h"

#include <climits>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "trans/gtrac/deck/messagelog.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/stream/zepcursor.h"

int CZepRigidBodyLbcCard::loadCase() const { return zepInt(llc_); }

RWCString CZepRigidBodyLbcCard::lbcName(CZepFEM&, const char*) const { return keyword(); }

// complete_ carries the state through the lines: once a continuation is missing, the later steps
// are skipped and their values stay as they were. The method still returns 0, so a short card
// gives a warning here and is turned away by store.
int CZepRigidBodyLbcCard::read(CZepCursor& cursor) {
  noteLine(cursor);
  zepReadLead(cursor);
  llc_ = zepReadReal(cursor);
  zepReadText(cursor);
  option_ = zepReadReal(cursor);
  zepReadText(cursor);
  complete_ = zepNextContinuation(cursor);
  if (complete_) {
    for (float& o : origin_) o = zepReadReal(cursor);
    zepReadText(cursor);
    complete_ = zepNextContinuation(cursor);
  }
  for (int i = 0; i < 4 && complete_; ++i) values_[i] = zepReadReal(cursor);
  if (complete_) complete_ = zepNextContinuation(cursor);
  // The fourth line holds the last two of the six values, then the first two further ones.
  if (complete_) {
    values_[4] = zepReadReal(cursor);
    values_[5] = zepReadReal(cursor);
    further_[0] = zepReadReal(cursor);
    further_[1] = zepReadReal(cursor);
  }
  // Only option 1 has a fifth line; for other options the card ends here and the next line is not
  // touched.
  if (complete_ && zepInt(option_) == 1) {
    complete_ = zepNextContinuation(cursor);
    for (int i = 2; i < 6 && complete_; ++i) further_[i] = zepReadReal(cursor);
  }
  // The fields were read at width 16; the next keyword needs 8.
  cursor.setWidth(8);
  if (!complete_)
    CMessageLog::instance().warning(keywordText() + " card of load case " + std::to_string(loadCase()) +
                                    " ends before its values - card ignored.");
  return 0;
}

namespace {

// Indexed by variable id; entry 0 serves ids outside 1 to 3.
const char* const kRigidVariableNames[4] = {"values", "translational acceleration", "angular velocity",
                                            "rotational acceleration"};

}  // namespace

std::string CZepRigidBodyLbcCard::vectorText(const float* v) {
  std::ostringstream text;
  text << "(" << v[0] << ", " << v[1] << ", " << v[2] << ")";
  return text.str();
}

std::string CZepRigidBodyLbcCard::valuesText() const {
  std::ostringstream text;
  text << "(";
  for (int i = 0; i < 6; ++i) text << (i ? ", " : "") << values_[i];
  text << ")";
  return text.str();
}

void CZepRigidBodyLbcCard::warnPartial(const char* what, const float* v) const {
  const bool any = v[0] != 0.0f || v[1] != 0.0f || v[2] != 0.0f;
  // Silent for (0, 0, 0), where nothing is lost, and for (1, 2, 3), which modifyLbc passes to
  // appendVariable. A vector such as (0, 0, 9.81) is reported.
  if (!any || (v[0] != 0.0f && v[1] != 0.0f && v[2] != 0.0f)) return;
  warnLost("(load case " + std::to_string(loadCase()) + ") adds a " + what + " " + vectorText(v) +
           " with a component of 0 to an inertial load that has its values already: it is not stored.");
}

bool CZepRigidBodyLbcCard::findLbc(CZepFEM& model, std::string& name, GTraC::Lbc*& lbc) const {
  // The name is the link between the cards of a load case: load case 3 gives Inertia_lc3_2d. It is
  // filled in even when no LBC is found, because store then passes it to newLbc.
  name = "Inertia_lc" + std::to_string(loadCase()) + "_2d";
  if (name.size() > 31) name.resize(31);
  lbc = model.lbcByName(name);
  return lbc != nullptr;
}

bool CZepRigidBodyLbcCard::sameOrigin(const GTraC::Lbc& lbc, const char* other) const {
  // An LBC without a frame counts as having its origin at 0, 0, 0. The comparison has no
  // tolerance, so 1.0 and 1.001 are different origins.
  const Vector o = lbc.frame() ? lbc.frame()->origin() : Vector(0.0f, 0.0f, 0.0f);
  if (o.x() == origin_[0] && o.y() == origin_[1] && o.z() == origin_[2]) return true;
  std::cout << keywordText() << " entry for load combination " << loadCase() << " does not have the same origin as the "
            << other << " in the same load comnbination.  Data will not"
            << " be written to the Inertial Load LBC [" << lbc.name().data() << "]" << std::endl;
  warnLost("(load case " + std::to_string(loadCase()) + ") has another origin than the inertial load LBC [" +
               lbc.name().std() + "] of its load case: its values " + valuesText() + " are not stored.",
           false);
  return false;
}

bool CZepRigidBodyLbcCard::appendVariable(GTraC::Lbc& lbc, int id, const float v[3]) const {
  if (lbc.numVariables() >= 20) {
    warnLost("(load case " + std::to_string(loadCase()) + "): the inertial load LBC [" + lbc.name().std() +
             "] holds 20 variables: the values " + vectorText(v) + " are not stored.");
    return false;
  }
  // The database holds one row per variable of an LBC: a later card of the
  // load case does not replace the values of an earlier one.
  LoadVariable held;
  int position = -1;
  if (lbc.findVariable(id, held, position)) {
    warnLost("(load case " + std::to_string(loadCase()) + "): the inertial load LBC [" + lbc.name().std() +
             "] holds its " + kRigidVariableNames[id < 1 || id > 3 ? 0 : id] + " from an earlier card: the values " +
             vectorText(v) + " are not stored.");
    return false;
  }
  lbc.setVariable(LoadVariable(id, LoadVariable::REAL_VAL, v, 1, 0));
  return true;
}

GTraC::Lbc* CZepRigidBodyLbcCard::newLbc(CZepFEM& model, const std::string& name) const {
  CoordFrameStore& frames = coordFrameStore();
  // Counted in 64 bits: the largest frame number may be the largest int. Past it the run ends:
  // the store pass would lose an error of the card's own.
  const std::int64_t frameId = std::int64_t{frames.maxId()} + 1;
  if (frameId > INT_MAX)
    model.log().fatal("No transformation number is left above " + std::to_string(INT_MAX) + " for a BRIGAC card");
  auto* lbc = new GTraC::Lbc(newLbcId());
  lbc->setApplicRegion(10, 2, 1, 2, 0);
  lbc->setName(name.c_str());
  lbc->setScale(1.0f);
  // The frame carries the card's origin and no axes of its own; sameOrigin reads this origin back
  // when a later card finds the LBC.
  auto* frame = new GTraC::CoordFrame(static_cast<int>(frameId), 1, origin_, nullptr);
  frames.insert(frame);
  lbc->setFrame(frame);
  // Comes last, when name, region and frame are set: the next card of the load case looks the LBC
  // up by its name.
  insertLbc(model, lbc, loadCase());
  return lbc;
}

namespace {

// The stricter test is for an LBC that was found, the looser one for a new LBC. So (0, 0, 9.81) is
// stored by the card that creates the LBC, but not by a card that adds to it.
bool brigAllNonZero(const float* v) { return v[0] != 0.0f && v[1] != 0.0f && v[2] != 0.0f; }
bool brigAnyNonZero(const float* v) { return v[0] != 0.0f || v[1] != 0.0f || v[2] != 0.0f; }

}  // namespace

const char* const CZepBRIGACCard::kKeyword = "BRIGAC  ";

CZepCard* CZepBRIGACCard::clone() const { return new CZepBRIGACCard(*this); }

RWCString CZepBRIGACCard::keyword() const { return kKeyword; }

void CZepBRIGACCard::modifyLbc(GTraC::Lbc& lbc) const {
  // All variables of the LBC share its one frame, so values about another origin cannot join it.
  if (!sameOrigin(lbc, "BRIGVE")) return;
  if (brigAllNonZero(values_)) appendVariable(lbc, 1, values_);
  if (brigAllNonZero(values_ + 3)) appendVariable(lbc, 3, values_ + 3);
  warnPartial("translational acceleration", values_);
  warnPartial("rotational acceleration", values_ + 3);
}

int CZepBRIGACCard::store(CZepFEM& model) {
  if (!complete_) return -1;
  std::string name;
  GTraC::Lbc* lbc = nullptr;
  if (findLbc(model, name, lbc)) {
    modifyLbc(*lbc);
    return 0;
  }
  // A card whose six values are all 0 still creates the LBC, without variables, and so fixes the
  // origin for later cards.
  lbc = newLbc(model, name);
  if (brigAnyNonZero(values_)) appendVariable(*lbc, 1, values_);
  if (brigAnyNonZero(values_ + 3)) appendVariable(*lbc, 3, values_ + 3);
  return 0;
}
