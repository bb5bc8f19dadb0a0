/*
 * Reads BEISTE cards into memory, turns them into temperature fields on LBCs, and writes cards
 * built by a caller back to a stream. On the way in, read() fills the header fields and real_, and
 * store() then looks up the LBC by a name made of load case and element dimension. If it finds one
 * it adds the values there, otherwise it creates one, and in both cases it enters the element in
 * the LBC's region. On the way out, set() supplies the values and write() picks the short or the
 * full form.
 */
#include "trans/krv7zep/cards/beistecard.h"

#include <algorithm>
#include <cmath>

#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/krv7zep/conventions/zepra_elements.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepBEISTECard::kKeyword = "BEISTE  ";

CZepCard* CZepBEISTECard::clone() const { return new CZepBEISTECard(*this); }

RWCString CZepBEISTECard::keyword() const { return kKeyword; }

int CZepBEISTECard::zepSetCount() const { return zepInt(second_); }

int CZepBEISTECard::read(CZepCursor& cursor) {
  readHeader(cursor);
  // A short header only warns and still returns 0; complete_ stays false, and that is what makes
  // store() refuse the card later.
  if (!complete_) {
    cursor.setWidth(8);
    warnIncomplete();
    return 0;
  }
  const int nodes = valueCount();
  // A set count of 0 or less is read as one set. The node count is per set, so 2 sets of 8 nodes
  // announce 16 temperatures.
  const int sets = std::max(zepSetCount(), 1);
  // Declared counts multiply beyond an int; the values read stop at the
  // card's last line.
  const long long total = nodes > 0 ? static_cast<long long>(sets) * nodes : 0;
  third2_ = zepReadReal(cursor);
  if (total > 0) {
    real_.push_back(zepReadReal(cursor));
    // A uniform card keeps its one value: the declared count is not memory.
    if (fourth_ != 1.0f) {
      for (long long i = 1; i < total; ++i) {
        if ((i + 3) % 4 == 0 && !zepNextContinuation(cursor)) break;
        real_.push_back(zepReadReal(cursor));
      }
    }
  }
  cursor.setWidth(8);
  return 0;
}

bool CZepBEISTECard::findLbc(CZepFEM& model, int dimension, std::string& name, std::string& fieldName,
                             GTraC::Lbc*& lbc) const {
  name = "Temperature_lc" + std::to_string(loadCase()) + "_" + std::to_string(dimension) + "de";
  // The cut comes before the field name is built, so the lookup here and the LBC made by newLbc()
  // use the same shortened name.
  if (name.size() > 31) name.resize(31);
  fieldName = name + "_lv1";
  lbc = model.lbcByName(name);
  return lbc != nullptr;
}

namespace {

// Temperature c of set k (0 first), 0 where the card holds none; a uniform
// card gives every temperature of its first set its one value.
float beisteTemperature(const std::vector<float>& values, bool uniform, int nodes, int k, int c) {
  if (uniform) return k == 0 && !values.empty() ? values[0] : 0.0f;
  // Sets lie one after the other: with 8 nodes, temperature 2 of set 1 is at 1 * 8 + 2 = 10. The
  // bound check covers cards that ended early.
  const size_t i = static_cast<size_t>(k) * static_cast<size_t>(nodes) + static_cast<size_t>(c);
  return i < values.size() ? values[i] : 0.0f;
}

}  // namespace

// Writes the card's temperatures into the fields of the LBC's variables 1 and 2, which must be set
// beforehand. An element that is not in the store leaves the LBC as it was.
void CZepBEISTECard::addToLbc(GTraC::Lbc& lbc) const {
  const int e = zepInt(entity_);
  const GTraC::Element* element = elementStore().find(e);
  if (!element) return;
  const int type = zepraElementType(element);
  const int nodes = valueCount();
  const bool uniform = fourth_ == 1.0f;
  LoadVariable v1, v2;
  GTraC::Field* f1 = lbc.getVariable(1, v1) ? v1.field() : nullptr;
  GTraC::Field* f2 = lbc.getVariable(2, v2) ? v2.field() : nullptr;
  // A card of two sets on an LBC that cards of one set made: the LBC gets its second variable,
  // which holds the elements of two sets only.
  if (zepSetCount() == 2 && f1 && !lbc.getVariable(2, v2)) {
    f2 = newLbcField(124, 1, std::string(lbc.name().data()) + "_lv2");
    lbc.setVariable(LoadVariable(2, f2, nullptr));
  }
  // Temperatures beyond the element's own nodes have no position to go to.
  const int positions = std::min(nodes, element->numNodes());
  for (int c = 0; c < positions; ++c) {
    const int p = zepraNodeOrderIn(type, c + 1);
    // With two sets the first goes to variable 2 and the second to variable 1; with any other
    // count only the first set is stored, in variable 1.
    if (zepSetCount() == 2) {
      if (f2) f2->addValue(e, 0, 0, p, beisteTemperature(real_, uniform, nodes, 0, c));
      if (f1) f1->addValue(e, 0, 0, p, beisteTemperature(real_, uniform, nodes, 1, c));
    } else if (f1) {
      f1->addValue(e, 0, 0, p, beisteTemperature(real_, uniform, nodes, 0, c));
    }
  }
}

GTraC::Lbc* CZepBEISTECard::newLbc(CZepFEM& model, int dimension, const std::string& name,
                                   const std::string& fieldName) const {
  auto* lbc = new GTraC::Lbc(newLbcId());
  lbc->setApplicRegion(9, 3, 1, dimension, 0);
  lbc->setScale(1.0f);
  lbc->setName(name.c_str());
  GTraC::Field* f1 = newLbcField(124, 1, fieldName);
  lbc->setVariable(LoadVariable(1, f1, nullptr));
  if (zepSetCount() == 2) lbc->setVariable(LoadVariable(2, newLbcField(124, 1, name + "_lv2"), nullptr));
  // The variables have to be in place by now, since addToLbc() gets its fields from them.
  addToLbc(*lbc);
  insertLbc(model, lbc, loadCase());
  return lbc;
}

// Adds the element to region 1 once, however many cards name it; an entity that turns out to be
// there already is not handed over and is deleted here.
void CZepBEISTECard::addElementToRegion(GTraC::Lbc& lbc) const {
  auto* entity = new LoadEntity(124, zepInt(entity_), 0, 0);
  if (lbc.findEntity(*entity, 0) >= 0) {
    delete entity;
    return;
  }
  lbc.addEntity(1, entity);
}

int CZepBEISTECard::store(CZepFEM& model) {
  if (!complete_) return -1;
  const int e = zepInt(entity_);
  // The checks run before any LBC is looked up or made, so a rejected card leaves no empty LBC
  // behind.
  if (!definedElement(model, loadCase(), e)) return -1;
  const int d = elementDimension(e);
  if (d < 0) return -1;
  std::string name, fieldName;
  GTraC::Lbc* lbc = nullptr;
  if (findLbc(model, d, name, fieldName, lbc))
    addToLbc(*lbc);
  else
    lbc = newLbc(model, d, name, fieldName);
  addElementToRegion(*lbc);
  return 0;
}

CZepBEISTECard::CZepBEISTECard(int loadCase, int elementNumber) {
  llc_ = static_cast<float>(loadCase);
  entity_ = static_cast<float>(elementNumber);
  second_ = 1.0f;
}

int CZepBEISTECard::set(int count, const float values[], int priority) {
  count = count > 0 ? count : 0;
  count_ = static_cast<float>(count);
  real_.assign(static_cast<size_t>(count) + 3, 0.0f);
  for (int i = 0; i < count; ++i) real_[static_cast<size_t>(i)] = values[i];
  priority_ = priority;
  return 0;
}

bool CZepBEISTECard::addLbc(int lbcId) {
  // lbcs_ is kept sorted and free of duplicates, which the binary search relies on.
  auto it = std::lower_bound(lbcs_.begin(), lbcs_.end(), lbcId);
  if (it != lbcs_.end() && *it == lbcId) return false;
  lbcs_.insert(it, lbcId);
  return true;
}

int CZepBEISTECard::write(zepstream& out) const {
  const int n = valueCount();
  if (n <= 0 || real_.empty()) return 0;
  bool nonZero = false;
  int form = 1;
  for (int i = 0; i < n; ++i) {
    const float t = real_[static_cast<size_t>(i)];
    if (t != 0.0f) nonZero = true;
    // Values within 1e-7 of the first count as equal to it, so the uniform form writes the first
    // value for all of them.
    if (std::fabs(t - real_[0]) > 1e-7f) form = 2;
  }
  if (!nonZero) return 0;
  const int sets = setCount();
  // The card carries the count per set: 16 values in 2 sets are written as 8, which read()
  // multiplies back to 16.
  const int perSet = sets > 0 ? n / sets : n;
  out << "BEISTE  " << static_cast<double>(llc_) << static_cast<double>(sets) << 0.0 << static_cast<double>(form)
      << std::endl;
  out << "        " << static_cast<double>(entity_) << static_cast<double>(perSet) << 0.0
      << static_cast<double>(real_[0]) << std::endl;
  if (form == 2) {
    const int lines = (n - 1 + 3) / 4;
    for (int l = 0; l < lines; ++l) {
      out << "        ";
      for (int k = 0; k < 4; ++k) {
        const size_t i = static_cast<size_t>(1 + 4 * l + k);
        out << static_cast<double>(i < real_.size() ? real_[i] : 0.0f);
      }
      out << std::endl;
    }
  }
  return 0;
}
