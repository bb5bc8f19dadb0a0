/*
 * Reads BELFIX cards and turns each into an LBC for the beam ends whose pin code equals the card's
 * fixation number. read() takes the number, the coordinate system option and six release values;
 * store() puts the values into five variables and then adds the matching elements and end nodes.
 * The matches come from an index of pin codes kept in the model, filled from the element store by
 * the first card stored.
 */
#include "trans/krv7zep/cards/belfixcard.h"

#include <cstdio>
#include <iostream>

#include "trans/gtrac/deck/messagelog.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/cards/zepnode.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "utilities/strings/utltime.h"

const char* const CZepBELFIXCard::kKeyword = "BELFIX  ";

CZepCard* CZepBELFIXCard::clone() const { return new CZepBELFIXCard(*this); }

RWCString CZepBELFIXCard::keyword() const { return kKeyword; }

int CZepBELFIXCard::id() const { return zepInt(fixation_); }

int CZepBELFIXCard::read(CZepCursor& cursor) {
  // The card is always filed under load case 1, the same number store() passes to insertLbc().
  llc_ = 1.0f;
  zepReadLead(cursor);
  fixation_ = zepReadReal(cursor);
  option_ = zepReadReal(cursor);
  trano_ = zepReadReal(cursor);
  zepReadText(cursor);
  complete_ = zepNextContinuation(cursor);
  // The six values are split four and two over two continuation lines. If either line is missing,
  // complete_ turns false, the remaining reads are skipped and store() returns -1.
  for (int i = 0; i < 4 && complete_; ++i) release_[i] = zepReadReal(cursor);
  if (complete_) complete_ = zepNextContinuation(cursor);
  for (int i = 4; i < 6 && complete_; ++i) release_[i] = zepReadReal(cursor);
  cursor.setWidth(8);
  if (!complete_) {
    char text[160];
    std::snprintf(text, sizeof text, "BELFIX card of fixation number %d ends before its release values - card ignored.",
                  zepInt(fixation_));
    CMessageLog::instance().warning(text);
  }
  return 0;
}

namespace {

// Pin codes of the beam ends of the element store: (element id, end).
void belfixIndexEnds(CZepFEM& model) {
  // The element store is walked once per model, so the beams must be stored before the first
  // BELFIX card is; later calls use the index as it stands.
  if (model.pinnedBeamEndsFilled) return;
  model.pinnedBeamEndsFilled = true;
  auto& ends = model.pinnedBeamEnds();
  DbObjectStoreIterator<GTraC::Element> it(elementStore());
  while (GTraC::Element* e = it()) {
    const auto* beam = zepElemOf(e);
    if (!beam || e->shape() != 2 || e->numNodes() < 2) continue;
    const int first = beam->pinCode(0), second = beam->pinCode(1);
    if (first != 0) ends[first].emplace_back(e->id(), 1);
    // Ends count from 1 here. A beam with the same code at both ends is listed once, for end 1.
    if (second != 0 && second != first) ends[second].emplace_back(e->id(), 2);
  }
}

}  // namespace

int CZepBELFIXCard::store(CZepFEM& model) {
  if (!complete_) return -1;
  const int code = zepInt(fixation_);
  auto* lbc = new GTraC::Lbc(newLbcId());
  lbc->setScale(1.0f);
  lbc->setApplicRegion(1045, 2, 2, 1, 0);
  char prefix[80];
  std::snprintf(prefix, sizeof prefix, "pinjoint_lc%d_", loadCase());
  lbc->setName(lbcName(model, prefix).data());

  float released[6];
  for (int i = 0; i < 6; ++i) {
    released[i] = release_[i];
    // A released component becomes the null real instead of a number. For release values 1 0 0 0 1
    // 0, variables 1 and 2 hold (null, 0, 0) and (0, null, 0), while variables 3 and 4 keep the
    // flags (1, 0, 0) and (0, 1, 0).
    if (zepInt(release_[i]) != 0) UtlSetNullReal(&released[i]);
  }
  lbc->setVariable(LoadVariable(1, LoadVariable::REAL_VAL, released, 1, 0));
  lbc->setVariable(LoadVariable(2, LoadVariable::REAL_VAL, released + 3, 1, 0));
  lbc->setVariable(LoadVariable(3, LoadVariable::REAL_VAL, release_, 1, 0));
  lbc->setVariable(LoadVariable(4, LoadVariable::REAL_VAL, release_ + 3, 1, 0));

  float trano = trano_;
  const int t = zepInt(trano_);
  // Only a positive number is looked up as a frame; 0 and -1 pass on unchanged to variable 5
  // without one, and anything lower is reported and replaced by 0.
  if (t > 0) {
    if (GTraC::CoordFrame* frame = coordFrameStore().find(t)) lbc->setFrame(frame);
  } else if (t < -1) {
    std::cout << "Bad format entry on card BELFIX: " << code << std::endl
              << "  TRANO should be >= -1" << std::endl
              << "  using global coordinate system." << std::endl;
    trano = 0.0f;
  }
  const float tranoValue[3] = {trano, 0.0f, 0.0f};
  lbc->setVariable(LoadVariable(5, LoadVariable::REAL_VAL, tranoValue, 0, 0));

  belfixIndexEnds(model);
  const auto found = model.pinnedBeamEnds().find(code);
  if (code != 0 && found != model.pinnedBeamEnds().end()) {
    for (const auto& [elementId, end] : found->second) {
      const GTraC::Element* e = elementStore().find(elementId);
      // Element and node are added together or not at all, so entry i of region 1 and entry i of
      // region 2 belong to the same beam end.
      const GTraC::Node* node = e ? e->node(end - 1) : nullptr;
      if (!node) continue;
      lbc->addEntity(1, new LoadEntity(124, elementId, 0, 0));
      lbc->addEntity(2, new LoadEntity(123, node->id(), 0, 0));
    }
  }
  // The LBC is inserted even when no beam end carries the code; its regions are then empty.
  insertLbc(model, lbc, 1);
  return 0;
}
