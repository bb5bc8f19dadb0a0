/*
 * Reads a text card whose type number decides both how its lines are parsed and what becomes of
 * them. The read step picks one of three parsers and leaves the results in the card's fields. Each
 * later step looks at the type again and acts only on its own: handOn passes on MPC terms,
 * preProcess registers geometry numbers, store sets names and job text, and postProcess builds the
 * material frame. That last step looks up an element and its property set, so both must be in the
 * model by then.
 */
#include "trans/krv7zep/cards/textcard.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "trans/gtrac/deck/messagelog.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/load_case.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/gelref1card.h"
#include "trans/krv7zep/deckmodel/cdata.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepTEXTCard::kKeyword = "TEXT    ";

namespace {

// The next field as an integer; a blank field gives 0.
int textReadInt(CZepCursor& cursor) {
  int v = 0;
  cursor.readInt(v);
  return v;
}

// A name without the blanks that pad its record.
RWCString textRecordName(const RWCString& text) { return text.strip(RWCString::both); }

}  // namespace

CZepCard* CZepTEXTCard::clone() const { return new CZepTEXTCard(*this); }

int CZepTEXTCard::read(CZepCursor& cursor) {
  CZepCardCheck check(cursor, kKeyword);
  zepReadLead(cursor);
  type_ = check("type", zepReadReal(cursor));
  subtype_ = check("subtype", zepReadReal(cursor));
  numRecords_ = check("number of records", zepReadReal(cursor));
  charsPerRecord_ = check("characters per record", zepReadReal(cursor));
  texts_.clear();
  names_.clear();
  numbers_.clear();
  // A bad header stops here, before its type and counts can steer the reading of further lines.
  if (check.failed()) {
    cursor.setWidth(8);
    return check.status();
  }

  switch (zepInt(type_)) {
    case 16:
      readMaterialFrame(cursor, check);
      break;
    case 12:
      readMpcDeclaration(cursor, check);
      break;
    // Types 1, 2, 5 and 6 share this parser with every number not listed above; store later
    // decides which of them have an effect.
    default:
      readGeneric(cursor, check);
      break;
  }
  cursor.setWidth(8);
  return check.status();
}

void CZepTEXTCard::handOn(CZepFEM& model) {
  if (zepInt(type_) != 12) return;
  CZepMpcDeclaration& declaration = model.mpcDeclaration();
  // The order matters: the header opens the definition, the terms follow in card order, and the
  // rewind comes after the last one is added.
  declaration.beginMpcDefinition(mpcHeader_[0], mpcHeader_[1], mpcHeader_[2], mpcHeader_[3], mpcHeader_[4]);
  for (const std::array<int, 3>& t : mpcTerms_) declaration.addMpcTerm(t[0], t[1], t[2]);
  declaration.rewindMpcTerms();
}

void CZepTEXTCard::readGeneric(CZepCursor& cursor, CZepCardCheck& check) {
  const int records = zepInt(numRecords_);
  const int chars = zepInt(charsPerRecord_);
  for (int i = 0; i < records; ++i) {
    if (!zepNextContinuation(cursor)) {
      check.missingLines("number of records", numRecords_, i);
      return;
    }
    cursor.setWidth(72);
    const RWCString line = zepReadText(cursor);
    RWCString text;
    RWCString name;
    int number = 0;
    // The third word is the load case number and the fifth its name, so "CASE LLC 3 = GUST" gives
    // 3 and GUST. The record's text stays empty. A line with fewer words leaves the name empty,
    // and a third word that is not a number converts to 0.
    if (line.index("CASE LLC ") != RW_NPOS) {
      std::istringstream words(line.std());
      std::string word;
      for (int w = 1; w <= 5 && words >> word; ++w) {
        if (w == 3) number = zepInt(check.modelId("load case number", std::strtof(word.c_str(), nullptr)));
        if (w == 5) name = RWCString(word).strip(RWCString::both);
      }
    } else if (line.index("LLC NUMBERS ") == RW_NPOS) {
      text = line;
      // A negative count is handled apart because, cast to size_t, it would become huge and cut
      // nothing.
      if (chars < 0)
        text = RWCString();
      else if (text.length() > static_cast<size_t>(chars))
        text = text(0, static_cast<size_t>(chars));
    }
    // Each line read adds one entry to all three vectors, so index i means the same record in
    // each. A line with "LLC NUMBERS " adds an empty text, an empty name and 0.
    texts_.push_back(text);
    names_.push_back(name);
    numbers_.push_back(number);
  }
}

void CZepTEXTCard::readMpcDeclaration(CZepCursor& cursor, CZepCardCheck& check) {
  if (!zepNextContinuation(cursor)) {
    check.missingLines("number of records", numRecords_, 0);
    return;
  }
  cursor.setWidth(10);
  // The subtype of an MPC declaration is the MPC's id.
  mpcHeader_[0] = zepInt(check.head("subtype", subtype_));
  for (int i = 1; i < 5; ++i) mpcHeader_[i] = textReadInt(cursor);
  mpcTerms_.clear();
  // The header line just read is one of the records: a count of 4 leaves 3 term lines, thus 6
  // terms. The i + 1 reported below counts the header line too.
  const int lines = zepIntSum(zepInt(numRecords_), -1);
  for (int i = 0; i < lines; ++i) {
    if (!zepNextContinuation(cursor)) {
      check.missingLines("number of records", numRecords_, i + 1);
      return;
    }
    cursor.setWidth(10);
    // Each line holds two terms of three fields. Both are stored even when the second is blank,
    // which then becomes {0, 0, 0}.
    for (int t = 0; t < 2; ++t) {
      const int sub = textReadInt(cursor);
      // The two term numbers become ids of the MPC's terms.
      const int dependent = textReadInt(cursor);
      // The result is not used: the call is made for its check, and the integer as read goes into
      // the term.
      check.modelId("dependent term", static_cast<float>(dependent));
      const int independent = textReadInt(cursor);
      check.modelId("independent term", static_cast<float>(independent));
      mpcTerms_.push_back({sub, dependent, independent});
    }
  }
}

// The layout is fixed at eight continuation lines, whatever the number of records says: one that
// is dropped, the element and frame name, the kind, the reference vector, the origin and three
// axis rows. Fields come in sequence, so unwanted ones must still be read to reach those behind
// them.
void CZepTEXTCard::readMaterialFrame(CZepCursor& cursor, CZepCardCheck& check) {
  zepNextLine(cursor);
  zepReadText(cursor);

  zepNextLine(cursor);
  frameElement_ = check("element number", zepReadReal(cursor));
  zepReadReal(cursor);
  frameName_ = zepReadText(cursor);

  zepNextLine(cursor);
  const RWCString kind = zepReadText(cursor).strip(RWCString::leading);
  frameType_ = 0;
  // Index 0 means the text begins with the word, which is why leading blanks are stripped first.
  // Any other kind leaves type 0, and reading goes on after the message.
  if (kind.index("CYLINDRICAL") == 0)
    frameType_ = 2;
  else if (kind.index("SPHERICAL") == 0)
    frameType_ = 3;
  else
    infoStream << "Material Coord frame should be CYLINDRICAL or SPHERICAL. " << std::endl;

  float* rows[2] = {reference_, origin_};
  for (float* row : rows) {
    zepNextLine(cursor);
    zepReadText(cursor);
    for (int j = 0; j < 3; ++j) row[j] = zepReadReal(cursor);
  }
  // Axis row i lands in axes_[3i..3i+2], so the second row fills elements 3 to 5.
  for (int i = 0; i < 3; ++i) {
    zepNextLine(cursor);
    zepReadText(cursor);
    for (int j = 0; j < 3; ++j) axes_[3 * i + j] = zepReadReal(cursor);
  }
}

int CZepTEXTCard::preProcess(CZepFEM& model) {
  if (zepInt(type_) == 6) model.geometryNumbers().add(zepInt(subtype_));
  return 0;
}

int CZepTEXTCard::store(CZepFEM& model) {
  const int type = zepInt(type_);
  const int subtype = zepInt(subtype_);
  if (type == 1 || type == 2) {
    RWCString joined;
    for (const RWCString& t : texts_) joined += t;
    auto* record = new CData(type, model.jobName().c_str(), joined.data());
    record->setTypeName("Job Name Text Record");
    model.clientData().insert(record);

    bool named = false;
    // A number of 0 marks a record that named no load case. Only when all are 0 does the first
    // load case in the store, if there is one, become "Default".
    for (size_t i = 0; i < numbers_.size(); ++i) {
      if (numbers_[i] == 0) continue;
      named = true;
      if (GTraC::LoadCase* lc = loadCaseStore().findOrCreate(numbers_[i])) lc->setName(names_[i].data());
    }
    if (!named) {
      DbObjectStoreIterator<GTraC::LoadCase> it(loadCaseStore());
      if (GTraC::LoadCase* first = it()) first->setName("Default");
    }
    return 0;
  }
  // This guards the texts_[0] below when no record could be read. Types 12 and 16 leave here too,
  // since their parsers fill no texts.
  if (texts_.empty()) return 0;
  if (type == 5) {
    if (GTraC::Material* m = model.materials().find(subtype)) m->setName(textRecordName(texts_[0]).data());
  } else if (type == 6) {
    if (PropertySet* s = model.propertySets().find(subtype)) s->setName(textRecordName(texts_[0]).data());
  }
  return 0;
}

int CZepTEXTCard::postProcess(CZepFEM& model) {
  if (zepInt(type_) != 16) return 0;
  CoordFrameStore& frames = model.coordFrames();
  // Counted in 64 bits: the largest frame number may be the largest int.
  const std::int64_t frameId = std::int64_t{frames.maxId()} + 1;
  if (frameId > INT_MAX)
    model.log().fatal("No transformation number is left above " + std::to_string(INT_MAX) + " for a TEXT card");
  auto* frame = new GTraC::CoordFrame(static_cast<int>(frameId), frameType_, origin_, axes_);
  // The frame joins the store before the element is looked up, so it stays there even when the
  // element or its property set is not found.
  frames.insert(frame);

  GTraC::Element* element = model.elements().find(zepInt(frameElement_));
  PropertySet* set = element ? element->propertySet() : nullptr;
  if (!set) return 0;
  PropertyWord held;
  // A solid's material axes are read from word 21 alone; its word 20 keeps the material's own
  // vector, which orients the transformation card written after the material.
  const bool solid = CZepGELREF1Card::propertyClass(set->condensationOption()) == 3;
  // Only a word the set already has is replaced, and at most one of them; held merely receives the
  // old value. A solid without word 21 falls through to word 20, which takes the reference vector
  // along with the frame. A set with neither word gets just the mark below.
  if (solid && set->getWord(21, held))
    set->setWord(PropertyWord(21, 9, static_cast<DbObject*>(frame)));
  else if (set->getWord(20, held))
    set->setWord(PropertyWord(20, 2, Vector(reference_), frame));
  else if (set->getWord(21, held))
    set->setWord(PropertyWord(21, 9, static_cast<DbObject*>(frame)));
  // The frame gives the orientation: the store-wide angle-field pass leaves the set.
  set->setOrientationFromText(1);
  return 0;
}

RWCString CZepTEXTCard::keyword() const { return kKeyword; }

// The id is the type, not the subtype, so all cards of one type answer the same id.
int CZepTEXTCard::id() const { return zepInt(type_); }
