/*
 * Reads a line load card and adds its averaged triple to an LBC shared by the cards of one load
 * case and line kind. read() gathers the fields and lets complete_ go false once the card runs out
 * of lines; store() refuses such a card before it touches the model. store() then has the line map
 * turn element, SIDE and LINE into kind, face and edge, which decide the LBC name, the key of the
 * field point and the region entry.
 */
#include "trans/krv7zep/cards/bello2card.h"

#include <cmath>

#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/krv7zep/conventions/zepra_elements.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/stream/zepcursor.h"

const char* const CZepBELLO2Card::kKeyword = "BELLO2  ";

CZepCard* CZepBELLO2Card::clone() const { return new CZepBELLO2Card(*this); }

RWCString CZepBELLO2Card::keyword() const { return kKeyword; }

int CZepBELLO2Card::read(CZepCursor& cursor) {
  readHeader(cursor);
  fourthCopy_ = fourth_;
  if (complete_) {
    third2_ = zepReadReal(cursor);
    fourth2_ = zepReadReal(cursor);
    complete_ = zepNextContinuation(cursor);
  }
  if (complete_) side_ = zepReadReal(cursor);
  readValues(cursor, 3);
  if (zepInt(second_) == 0) second_ = 1.0f;
  return 0;
}

int CZepBELLO2Card::store(CZepFEM& model) {
  if (!complete_) return -1;
  const int e = zepInt(entity_);
  if (!definedElement(model, loadCase(), e)) return -1;
  float v[3];
  meanTriple(v);
  kind_ = face_ = edge_ = 0;
  // A nonzero result leaves before an LBC or field is made, so a card whose line has no mapping
  // changes nothing in the model.
  const int mapped = zepraLineMap(entity_, side_, fourth2_, kind_, face_, edge_);
  if (mapped != 0) return mapped;
  const int type = std::abs(zepInt(second_));
  if (type != 1 && type != 3) return 0;

  std::string name = "LineLoad_lc" + std::to_string(loadCase()) + "_";
  int sub[2] = {0, 0};  // face, edge of the point key
  if (kind_ == 2 && edge_ != 0) {
    name += "2de";
    sub[1] = edge_;
  } else if (kind_ == 3 && face_ != 0) {
    name += "3df";
    sub[0] = face_;
    sub[1] = edge_;
  } else if (kind_ == 1) {
    name += "1d";
  } else {
    return 0;
  }
  if (name.size() > 31) name.resize(31);
  // The suffix follows the cut to 31 characters, so the two load types keep distinct field names.
  // Type 3 on kind 2 with an edge in load case 4 gives LBC LineLoad_lc4_2de, field
  // LineLoad_lc4_2de_lv2 and variable 2.
  const std::string fieldName = name + (type == 1 ? "_lv1" : "_lv2");
  const int variable = type == 1 ? 1 : 2;

  GTraC::Lbc* lbc = model.lbcByName(name);
  if (lbc) {
    LoadVariable var;
    if (lbc->getVariable(variable, var) && var.field()) {
      var.field()->addFieldPoint(e, sub[0], sub[1], 0, v);
    } else {
      GTraC::Field* field = newLbcField(124, 3, fieldName);
      field->addFieldPoint(e, sub[0], sub[1], 0, v);
      lbc->setVariable(LoadVariable(variable, field, nullptr));
    }
  } else {
    lbc = new GTraC::Lbc(newLbcId());
    lbc->setApplicRegion(1046, 2, 1, kind_, 0);
    lbc->setName(name.c_str());
    lbc->setScale(1.0f);
    GTraC::Field* field = newLbcField(124, 3, fieldName);
    field->addFieldPoint(e, sub[0], sub[1], 0, v);
    lbc->setVariable(LoadVariable(variable, field, nullptr));
    insertLbc(model, lbc, loadCase());
  }
  if (kind_ == 1)
    addEntityOnce(*lbc, 124, e, 0);
  else
    addEntityOnce(*lbc, 154, e, edge_);
  return 0;
}
