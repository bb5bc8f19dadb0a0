/*
 * Sorts element surface loads by load type into pressure, component and hydrostatic LBCs, one per
 * load case and element dimension. store() is the gate: it checks load type, element and side, so
 * the three store methods below it work with a side that names a face. Each of them looks up its
 * LBC through findLbc(), creates it on the first card, and ends by entering the element in the
 * region. Pressures and components add up in fields, while a hydrostatic LBC holds a single factor
 * for its whole region.
 */
#include "trans/krv7zep/cards/beuslocard.h"

#include <cstdio>
#include <cstdlib>

#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/fieldint.h"

const char* const CZepBEUSLOCard::kKeyword = "BEUSLO  ";

CZepCard* CZepBEUSLOCard::clone() const { return new CZepBEUSLOCard(*this); }

RWCString CZepBEUSLOCard::keyword() const { return kKeyword; }

int CZepBEUSLOCard::side() const { return zepInt(fourth2_); }

// Both names are filled even when no LBC is found, because the caller needs them to create one.
// Load case 3 with prefix Pressure gives Pressure_lc3_2d on a shell and Pressure_lc3_3df on a
// solid. The field suffix is added after the cut to 31 characters, so it survives a long name.
GTraC::Lbc* CZepBEUSLOCard::findLbc(CZepFEM& model, const char* prefix, int dimension, std::string& name,
                                    std::string& fieldName) const {
  const int s = std::abs(side());
  name = std::string(prefix) + "_lc" + std::to_string(loadCase()) + "_" + std::to_string(dimension) +
         (dimension == 3 ? "df" : "d");
  if (name.size() > 31) name.resize(31);
  fieldName = name;
  if (dimension == 2 && s == 1) fieldName += "_lv1";
  if (dimension == 2 && s == 3) fieldName += "_lv2";
  return model.lbcByName(name);
}

namespace {

// The variable that a BEUSLO side selects: 1 for shell sides 2 and 3 and
// for solids, 2 for shell side 1.
int beusloVariable(int side, int dimension) {
  const int s = std::abs(side);
  if (s == 2 || dimension == 3) return 1;
  return s == 1 ? 2 : s == 3 ? 1 : 0;
}

// Repeated points are summed, unlike the fields of a card type where the first card stands:
// pressures of 3 and 4 on the same element and face leave 7.
void beusloAddPoint(GTraC::Field& field, int element, int face, const float values[], int components) {
  if (components == 3)
    field.accumulateVector(element, face, 0, 0, values);
  else
    field.accumulateValue(element, face, 0, 0, values[0]);
}

}  // namespace

void CZepBEUSLOCard::addElementValue(GTraC::Lbc& lbc, const std::string& fieldName, const float values[],
                                     int components, int dimension) const {
  const int variable = beusloVariable(side(), dimension);
  const int e = zepInt(entity_);
  // Face 0 keys the point of a whole shell. A solid keeps one point per loaded face, so loads on
  // two faces of one element stay apart.
  const int face = dimension == 3 ? solidFaceNumber(side()) : 0;
  LoadVariable v;
  if (variable != 0 && lbc.getVariable(variable, v) && v.field()) {
    beusloAddPoint(*v.field(), e, face, values, components);
    return;
  }
  GTraC::Field* field = newLbcField(124, components, fieldName);
  beusloAddPoint(*field, e, face, values, components);
  if (variable != 0) lbc.setVariable(LoadVariable(variable, field, nullptr));
}

// Runs for new and existing LBCs alike. The entry is made once, however many cards add to the
// value, so a repeated card does not list its element or face twice.
void CZepBEUSLOCard::addElementToRegion(GTraC::Lbc& lbc, int dimension) const {
  const int e = zepInt(entity_);
  if (dimension == 2)
    addEntityOnce(lbc, 124, e, 0);
  else if (dimension == 3)
    addEntityOnce(lbc, 153, e, solidFaceNumber(side()));
}

// Averages the values and fixes the sign by side. Values 2, 4, 6 and 8 have the mean 5: shell side
// 3 stores -5 in variable 1, shell side 1 stores 5 in variable 2, and a solid face stores 5 in
// variable 1. A card without values stores 0, since the count is tested before the division.
int CZepBEUSLOCard::storePressure(CZepFEM& model, int d) {
  const int n = valueCount();
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += value(i);
  const float mean = n > 0 ? static_cast<float>(sum / n) : 0.0f;
  const int s = side();
  const float p = d == 3 ? mean : (s == 3 || s == 2) ? -mean : mean;
  std::string name, fieldName;
  GTraC::Lbc* lbc = findLbc(model, "Pressure", d, name, fieldName);
  if (lbc) {
    addElementValue(*lbc, fieldName, &p, 1, d);
  } else {
    lbc = new GTraC::Lbc(newLbcId());
    lbc->setApplicRegion(8, 2, 1, d, 0);
    lbc->setScale(1.0f);
    lbc->setName(name.c_str());
    GTraC::Field* field = newLbcField(124, 1, fieldName);
    const int e = zepInt(entity_);
    field->accumulateValue(e, d == 3 ? solidFaceNumber(s) : 0, 0, 0, p);
    lbc->setVariable(LoadVariable(beusloVariable(s, d), field, nullptr));
    insertLbc(model, lbc, loadCase());
  }
  addElementToRegion(*lbc, d);
  return 0;
}

int CZepBEUSLOCard::storeComponent(CZepFEM& model, int d) {
  float v[3];
  meanTriple(v);
  std::string name, fieldName;
  GTraC::Lbc* lbc = findLbc(model, "Component", d, name, fieldName);
  if (lbc) {
    addElementValue(*lbc, fieldName, v, 3, d);
  } else {
    lbc = new GTraC::Lbc(newLbcId());
    lbc->setApplicRegion(1036, 2, 1, d, 0);
    lbc->setScale(1.0f);
    lbc->setName(name.c_str());
    GTraC::Field* field = newLbcField(124, 3, fieldName);
    field->accumulateVector(zepInt(entity_), d == 3 ? solidFaceNumber(side()) : 0, 0, 0, v);
    lbc->setVariable(LoadVariable(1, field, nullptr));
    insertLbc(model, lbc, loadCase());
  }
  addElementToRegion(*lbc, d);
  return 0;
}

int CZepBEUSLOCard::storeHydro(CZepFEM& model, int d) {
  std::string name, fieldName;
  GTraC::Lbc* lbc = findLbc(model, "Hydro", d, name, fieldName);
  if (!lbc) {
    lbc = new GTraC::Lbc(newLbcId());
    lbc->setApplicRegion(1039, 2, 1, d, 0);
    lbc->setScale(1.0f);
    lbc->setName(name.c_str());
    const int s = side();
    // The factor comes from the side and the first value of the creating card. A solid gets 1,
    // shell side 3 with -1 gets 1, shell side 1 with 1 gets -1, and other shell combinations get
    // 0.
    const int first = zepInt(value(0));
    float q = 0.0f;
    if (d == 3)
      q = 1.0f;
    else if (s == 3 && first == -1)
      q = 1.0f;
    else if (s == 1 && first == 1)
      q = -1.0f;
    const float factor[3] = {q, 0.0f, 0.0f};
    lbc->setVariable(LoadVariable(1, LoadVariable::REAL_VAL, factor, 0, 0));
    insertLbc(model, lbc, loadCase());
  }
  addElementToRegion(*lbc, d);
  return 0;
}

int CZepBEUSLOCard::store(CZepFEM& model) {
  if (!complete_) return -1;
  const int type = zepInt(second_);
  // An unknown load type counts as handled and returns 0 without a warning, whereas the checks
  // that follow return -1.
  if (type < 1 || type > 3) return 0;
  const int e = zepInt(entity_);
  if (!definedElement(model, loadCase(), e)) return -1;
  const int d = elementDimension(e);
  const int s = side();
  // A negative shell side is refused here, although the helpers take the absolute value of the
  // side. For the sides let through, beusloVariable() gives 1 or 2 and not its 0 for no variable.
  const bool faceKnown = (d == 2 && s >= 1 && s <= 3) || (d == 3 && solidFaceNumber(s) != 0);
  if (!faceKnown) {
    char text[160];
    std::snprintf(text, sizeof text, "BEUSLO card of load case %d: side %d names no face of element %d - card ignored.",
                  loadCase(), s, e);
    model.log().warning(text);
    return -1;
  }
  if (type == 1) return storePressure(model, d);
  if (type == 2) return storeComponent(model, d);
  return storeHydro(model, d);
}
