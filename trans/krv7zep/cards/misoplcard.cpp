/*
 * Carries an isotropic plastic material between its card and the model, in both directions.
 * Reading collects the raw fields and sorts them into members by model type; store then builds a
 * material, with a separate stress-strain field for types 1 to 4 or with single parameter words
 * for types 5 and 6. For writing, fromMaterial fills the same members from a material and write
 * lays them out at the positions that reading expects. One table of model types serves both
 * directions.
 */
#include "trans/krv7zep/cards/misoplcard.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/material.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepMISOPLCard::kKeyword = "MISOPL  ";

namespace {

// The material word that refers to the stress-strain field; store sets it and fromMaterial looks
// it up.
constexpr int kCurveWord = 90614;

struct MisoplModel {
  int type, modelId, linearity;
};
// Card type, constitutive model id, linearity. It is searched by type when storing and by model id
// when writing, so both columns must stay free of duplicates.
constexpr MisoplModel kMisoplModels[] = {{1, 3, 3}, {2, 11, 4}, {3, 103, 2}, {4, 104, 2}, {5, 105, 2}, {6, 106, 2}};

}  // namespace

bool CZepMISOPLCard::modelOfType(int type, int& modelId, int& linearity) {
  for (const MisoplModel& m : kMisoplModels)
    if (m.type == type) {
      modelId = m.modelId;
      linearity = m.linearity;
      return true;
    }
  // The two outputs keep the caller's values when the type is not found.
  return false;
}

CZepCard* CZepMISOPLCard::clone() const { return new CZepMISOPLCard(*this); }

int CZepMISOPLCard::read(CZepCursor& cursor) {
  const int st = fields_.read(cursor);
  // Done for a failed read too, so the members match whatever fields were taken; the status still
  // goes to the caller.
  takeFields();
  return st;
}

// Field positions over the card's lines, four to a line: number, type,
// POISS, RHO; DAMP, ALPH, B1; then by the type the curve or the parameters
// of the model.
void CZepMISOPLCard::takeFields() {
  number_ = fields_.value(0);
  type_ = fields_.value(1);
  poiss_ = fields_.value(2);
  rho_ = fields_.value(3);
  damp_ = fields_.value(4);
  alph_ = fields_.value(5);
  const int type = zepInt(type_);
  if (type >= 1 && type <= 4) {
    b1_ = fields_.value(6);
    // The count becomes the loop bound below, so it is held to 0 to 30 to keep the indexes inside
    // sig_ and eps_.
    points_ = std::min(fields_.value(8), static_cast<float>(kMaxPoints));
    if (points_ < 0.0f) points_ = 0.0f;
    // Stress and strain alternate, stress first. Two points take positions 9 to 12: sig_[0],
    // eps_[0], sig_[1], eps_[1].
    for (int c = 0; static_cast<float>(c) < 2.0f * points_; ++c) {
      if (c % 2 == 0)
        sig_[c / 2] = fields_.value(9 + c);
      else
        eps_[c / 2] = fields_.value(9 + c);
    }
  } else if (type == 5 || type == 6) {
    // These types have no curve: the first stress and strain slots hold their two common
    // parameters, and store does not use the count.
    points_ = fields_.value(8);
    sig_[0] = fields_.value(9);
    eps_[0] = fields_.value(10);
    if (type == 5) {
      fcm_ = fields_.value(11);
      // Positions 12 to 14 are passed over for type 5; write puts zeros there. Position 15 ends
      // the fourth line and 16 starts the fifth.
      eu_ = fields_.value(15);
      et_ = fields_.value(16);
    } else {
      szmax_ = fields_.value(11);
      taumax_ = fields_.value(12);
      ezref_ = fields_.value(13);
      gref_ = fields_.value(14);
    }
  }
}

int CZepMISOPLCard::store(CZepFEM& model) {
  const int number = id();
  const int type = zepInt(type_);
  int modelId = 0, linearity = 0;
  // Checked before anything is allocated, so a rejected card leaves no material or field behind.
  if (!modelOfType(type, modelId, linearity)) {
    model.log().warning("MISOPL material " + std::to_string(number) + " has model type " + std::to_string(type) +
                        ", not 1 to 6: not stored");
    return 0;
  }
  char name[32];
  std::snprintf(name, sizeof name, "misopl_%d", number);
  // Composite type 0: a single material.
  auto* material = new GTraC::Material(number, 1, linearity, 1, 0, name, "");
  material->addConstModel(GTraC::MatlConstModel(modelId, 44, 0, 0, 0, 0));
  const struct {
    int word;
    float value;
  } always[] = {{5, poiss_}, {16, rho_}, {30, damp_}, {24, alph_}};
  for (const auto& w : always) material->addWord(MaterialWord(w.word, 0, w.value));

  // The type is known to be 1 to 6 here, so this branch takes the four curve types.
  if (type < 5) {
    // The next id above every field held, so that no field is replaced.
    const int fieldId = std::max(static_cast<int>(fieldStore().entries()), fieldStore().maxId()) + 1;
    auto* curve = new GTraC::Field(fieldId);
    char fieldName[48];
    std::snprintf(fieldName, sizeof fieldName, "stress_strain_MISOPL_%d", number);
    curve->setName(fieldName);
    curve->setTable1D(1, 11, 1, 1);
    // The strain is the table's x and the stress its value; fromMaterial takes them back the same
    // way round.
    for (int i = 0; static_cast<float>(i) < points_; ++i) curve->addTableValue(eps_[i], sig_[i]);
    fieldStore().insert(curve);
    if (type == 4) material->addWord(MaterialWord(90604, 0, b1_));
    // The word points to the curve by field id, and its own value stays 0.
    material->addWord(MaterialWord(kCurveWord, fieldId, 0.0f));
  } else {
    // Words 90605 and 90606 are common to types 5 and 6; the words after them belong to one type
    // each.
    material->addWord(MaterialWord(90605, 0, sig_[0]));
    material->addWord(MaterialWord(90606, 0, eps_[0]));
    const std::pair<int, float> five[] = {{90607, fcm_}, {90608, eu_}, {90609, et_}};
    const std::pair<int, float> six[] = {{90610, szmax_}, {90611, taumax_}, {90612, ezref_}, {90613, gref_}};
    if (type == 5)
      for (const auto& [word, value] : five) material->addWord(MaterialWord(word, 0, value));
    else
      for (const auto& [word, value] : six) material->addWord(MaterialWord(word, 0, value));
  }
  model.materials().insert(material);
  return 0;
}

RWCString CZepMISOPLCard::keyword() const { return kKeyword; }

int CZepMISOPLCard::id() const { return zepInt(number_); }

// Fills the card from the first constitutive model and the words of the material. A model id
// outside the table leaves the type 0. It resets neither the words the material lacks nor the
// curve, so a card is best filled once, from its initial zeros.
void CZepMISOPLCard::fromMaterial(const GTraC::Material& material) {
  const int modelId = material.constModel(0).id();
  type_ = 0.0f;
  for (const MisoplModel& m : kMisoplModels)
    if (m.modelId == modelId) type_ = static_cast<float>(m.type);
  name_ = material.name();
  number_ = static_cast<float>(material.id());

  // Each word is paired with the member it fills. The first stress and strain slots are taken from
  // 90605 and 90606 here, and a curve found further down overwrites them.
  const std::pair<int, float*> words[] = {{5, &poiss_},     {16, &rho_},       {30, &damp_},      {24, &alph_},
                                          {90604, &b1_},    {90605, &sig_[0]}, {90606, &eps_[0]}, {90607, &fcm_},
                                          {90608, &eu_},    {90609, &et_},     {90610, &szmax_},  {90611, &taumax_},
                                          {90612, &ezref_}, {90613, &gref_}};
  for (const auto& [word, slot] : words) {
    MaterialWord w;
    if (!material.getWord(word, w)) continue;
    if (w.field()) {
      errorStream << "Invalid field in material " << material.id() << std::endl;
      *slot = 0.0f;
    } else {
      *slot = w.value();
    }
  }

  MaterialWord curve;
  // A material without the curve word, as store makes for types 5 and 6, is complete at this
  // point.
  if (!material.getWord(kCurveWord, curve)) return;
  const GTraC::Field* field = curve.field();
  if (!field) {
    errorStream << "Error: stress-strain curve must be a field - material [" << material.name().data() << "]("
                << material.id() << ")" << std::endl;
    std::fill(std::begin(sig_), std::end(sig_), 0.0f);
    std::fill(std::begin(eps_), std::end(eps_), 0.0f);
    return;
  }
  // A curve read from the database holds its entries in the value lists;
  // one built in this run still holds them as points.
  const bool lists = !field->values().empty();
  // The shorter of the two lists bounds the loop, so that each stress has a strain.
  int n = lists ? static_cast<int>(std::min(field->values().size(), field->xValues().size())) : field->numPoints();
  if (n > kMaxPoints) {
    errorStream << "Error: ZEPRA requires that the stress-strain "
                << "curve must have 30 or less entries.  " << std::endl;
    errorStream << "Only the first 30 entries will be used." << std::endl;
    n = kMaxPoints;
  }
  points_ = static_cast<float>(n);
  for (int i = 0; i < n; ++i) {
    if (lists) {
      sig_[i] = field->values()[static_cast<size_t>(i)];
      eps_[i] = field->xValues()[static_cast<size_t>(i)];
    } else {
      sig_[i] = field->point(i)->value();
      eps_[i] = field->point(i)->x();
    }
  }
}

// Writes a TEXT card with the material name, then the card with four values to a line. The zeros
// written as constants hold the places that takeFields passes over, so the later values keep their
// positions.
int CZepMISOPLCard::write(zepstream& stream) const {
  const std::string blank = "        ";
  stream << "TEXT    " << 5.0 << static_cast<double>(number_) << 1.0 << 72.0 << '\n';
  stream << blank << name_.data() << '\n';
  stream << "MISOPL  " << static_cast<double>(number_) << static_cast<double>(type_) << static_cast<double>(poiss_)
         << static_cast<double>(rho_) << '\n';
  stream << blank << static_cast<double>(damp_) << static_cast<double>(alph_);
  if (type_ < 5.0f) {
    stream << static_cast<double>(b1_) << 0.0 << '\n';
    stream << blank << static_cast<double>(points_);
    // The count is limited again before it indexes the arrays; each point gives two values.
    const int count = 2 * std::min(std::max(zepInt(points_), 0), kMaxPoints);
    // The number of points takes the first place of the line. Three points give six values: three
    // behind the count and three on the next line.
    int onLine = 1;
    for (int c = 0; c < count; ++c) {
      if (onLine == 4) {
        stream << '\n' << blank;
        onLine = 0;
      }
      stream << static_cast<double>(c % 2 == 0 ? sig_[c / 2] : eps_[c / 2]);
      ++onLine;
    }
    stream << '\n';
  } else if (type_ == 5.0f) {
    stream << 0.0 << 0.0 << '\n';
    // The constant 1.0 stands at the place of the number of points, position 8.
    stream << blank << 1.0 << static_cast<double>(sig_[0]) << static_cast<double>(eps_[0]) << static_cast<double>(fcm_)
           << '\n';
    stream << blank << 0.0 << 0.0 << 0.0 << static_cast<double>(eu_) << '\n';
    stream << blank << static_cast<double>(et_) << 0.0 << 0.0 << 0.0 << '\n';
  } else {
    stream << 0.0 << '\n';
    stream << blank << 1.0 << static_cast<double>(sig_[0]) << static_cast<double>(eps_[0])
           << static_cast<double>(szmax_) << '\n';
    stream << blank << static_cast<double>(taumax_) << static_cast<double>(ezref_) << static_cast<double>(gref_) << 0.0
           << '\n';
  }
  stream.setIntWidth(8);
  return 0;
}
