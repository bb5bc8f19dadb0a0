/*
 * Reads a symmetric matrix card and turns it into property sets that hold the lower triangle. A
 * card is filled by read or by setFromMass, and either one marks it complete; store does nothing
 * before that. The shared fields find the elements of the material number and insert one set for
 * each different transformation number among them. Keyword, first set id and type codes come from
 * the caller, so other matrix cards can use the same fields.
 */
#include "trans/krv7zep/cards/mgmasscard.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "trans/gtrac/deck/messagelog.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/bnmasscard.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/zepnode.h"
#include "trans/krv7zep/deckmodel/zep_prop_set.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"

const char* const CZepMGMASSCard::kKeyword = "MGMASS  ";

// Limits the order to what term can hold: -2 gives 0, 3 stays 3 and 8 gives 6.
int CZepMatrixFields::usedOrder() const {
  const int n = zepInt(order);
  if (n < 0) return 0;
  return n < kOrder ? n : kOrder;
}

int CZepMatrixFields::read(CZepCursor& cursor, const char* keyword) {
  for (auto& row : term)
    for (float& t : row) t = 0.0f;
  CZepCardCheck check(cursor, keyword);
  zepReadLead(cursor);
  materialNumber = check("material number", zepReadReal(cursor));
  order = check("degrees of freedom", zepReadReal(cursor));
  // The order as given, not usedOrder: terms past the sixth row or column must still be consumed
  // to keep the cursor in step.
  const int n = check.failed() ? 0 : zepInt(order);
  // The number and the order already take two of the four places. With order 3, (1,1) and (2,1)
  // end the card line, and (3,1), (2,2), (3,2) and (3,3) fill one continuation.
  int onLine = 2;
  int terms = 0;
  for (int c = 1; c <= n; ++c) {
    for (int r = c; r <= n; ++r) {
      if (onLine == 4) {
        if (!zepNextContinuation(cursor)) {
          check.missingLines("degrees of freedom", order, terms);
          cursor.setWidth(8);
          return check.status();
        }
        onLine = 0;
      }
      ++onLine;
      ++terms;
      const float v = zepReadReal(cursor);
      // Only the lower triangle is filled; the places above the diagonal stay 0.
      if (r <= kOrder && c <= kOrder) term[r - 1][c - 1] = v;
    }
  }
  cursor.setWidth(8);
  return check.status();
}

namespace {

// The id above the largest property set id, counted in 64 bits: past the largest int the run ends
// with an error naming the card `name` (the store pass would lose an error of the card's own).
int zepMatrixNextSetId(CZepFEM& model, const char* name) {
  const std::int64_t next = std::int64_t{model.propertySets().maxId()} + 1;
  if (next > INT_MAX)
    model.log().fatal("No property set id is left above " + std::to_string(INT_MAX) + " for an " + name + " card");
  return static_cast<int>(next);
}

}  // namespace

void CZepMatrixFields::store(CZepFEM& model, int setId, const int codes[7], const char* name) const {
  const int material = zepInt(materialNumber);
  std::vector<CZepElem*> users;
  DbObjectStoreIterator<GTraC::Element> it(model.elements());
  while (GTraC::Element* e = it()) {
    auto* zep = zepElemOf(e);
    if (zep && zep->materialNumber() == material) users.push_back(zep);
  }
  // The elements' transformation numbers in order of first use: a set holds one frame, so the
  // elements of each number get a set of their own, the first under setId, the others under the
  // next free ids.
  std::vector<int> transformations;
  for (const CZepElem* e : users)
    if (std::find(transformations.begin(), transformations.end(), e->transformationNumber()) == transformations.end())
      transformations.push_back(e->transformationNumber());
  // Without users one set is still made, with no elements and no frame.
  if (transformations.empty()) transformations.push_back(0);

  const int n = usedOrder();
  for (size_t k = 0; k < transformations.size(); ++k) {
    // Asked for only after the previous set is inserted below, so the ids differ: with 12 as the
    // largest id, two transformations get 13 and 14.
    const int id = k == 0 ? setId : zepMatrixNextSetId(model, name);
    auto* set = new CZepPropSet(id, codes[0], codes[1], codes[2], codes[3], codes[4], codes[5], codes[6]);
    // Row by row, unlike the file: (1,1) goes to 4002, (2,1) to 4003, (2,2) to 4004, and order 6
    // ends at 4022.
    int word = 4002;
    for (int r = 1; r <= n; ++r)
      for (int c = 1; c <= r; ++c) set->setRealWord(word++, 1, term[r - 1][c - 1]);
    char text[32];
    std::snprintf(text, sizeof text, "%s.%d", name, id);
    set->setName(text);
    for (CZepElem* e : users) {
      if (e->transformationNumber() != transformations[k]) continue;
      set->addElement(e->id());
      if (GTraC::CoordFrame* frame = model.coordFrames().frameOrCreate(e->transformationNumber()))
        set->setObjectWord(21, 9, frame);
    }
    model.propertySets().insert(set);
  }
}

CZepCard* CZepMGMASSCard::clone() const { return new CZepMGMASSCard(*this); }

int CZepMGMASSCard::read(CZepCursor& cursor) {
  // A failed read leaves the flag alone, so a new card that could not be read is not stored.
  if (const int status = matrix_.read(cursor, kKeyword); status != 0) return status;
  readComplete_ = 0;
  return 0;
}

int CZepMGMASSCard::store(CZepFEM& model) {
  if (readComplete_ == 1) return 0;
  static const int codes[7] = {0, 1, 1, 18, 17, 1, 20};
  matrix_.store(model, zepMatrixNextSetId(model, "MGMASS"), codes, "MGMASS");
  return 0;
}

RWCString CZepMGMASSCard::keyword() const { return kKeyword; }

int CZepMGMASSCard::id() const { return zepInt(matrix_.materialNumber); }

int CZepMGMASSCard::setFromMass(const CZepBNMASSCard& mass, CZepFEM&) {
  matrix_.materialNumber = static_cast<float>(mass.materialNumber());
  for (auto& row : matrix_.term)
    for (float& t : row) t = 0.0f;
  const int n = zepInt(mass.massCount());
  for (int i = 1; i <= n && i <= CZepMatrixFields::kOrder; ++i) matrix_.term[i - 1][i - 1] = mass.mass(i - 1);
  // The order is six however many masses there are; three masses give a diagonal of three values
  // and three zeros.
  matrix_.order = static_cast<float>(CZepMatrixFields::kOrder);
  readComplete_ = 0;
  return 0;
}
