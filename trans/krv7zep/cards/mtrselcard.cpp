/*
 * Carries a shell element's orientation angle, with the angles of its layers, between a card and
 * the model. On input, read collects the values, and store compares the layers with the material
 * of the element's property set before it hands over the angle; the layer angles serve for that
 * comparison and are not stored. On output, set fills the card and write spreads the angles over
 * its lines.
 */
#include "trans/krv7zep/cards/mtrselcard.h"

#include <sstream>
#include <string>

#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepMTRSELCard::kKeyword = "MTRSEL  ";

namespace {

constexpr int kMtrselPlyCountWord = 40;

}  // namespace

CZepCard* CZepMTRSELCard::clone() const { return new CZepMTRSELCard(*this); }

int CZepMTRSELCard::read(CZepCursor& cursor) {
  noteDeckLine(cursor);
  CZepCardFields fields;
  const int st = fields.read(cursor);
  number_ = fields.value(0);
  angle_ = fields.value(1);
  layers_ = fields.value(2);
  layerAngles_.clear();
  const int declared = zepInt(layers_);
  const int present = fields.numValues() - 3;
  // Three fields come before the angles, and the shorter of the two counts decides. A card that
  // declares 4 layers but holds 6 fields gives 6 - 3 = 3 angles; store takes the absent fourth as
  // 0.
  for (int i = 0; i < declared && i < present; ++i) layerAngles_.push_back(fields.value(3 + i));
  return st;
}

// The element and its set are changed only in the last steps, so every earlier return leaves both
// as they were.
int CZepMTRSELCard::store(CZepFEM& model) {
  GTraC::Element* element = model.elements().find(id());
  if (!element) {
    std::ostringstream angle;
    angle << angle_;
    warnDeckLine("names element " + std::to_string(id()) + ", which no card defines: its angle " + angle.str() +
                 " is not stored.");
    return 0;
  }
  PropertySet* set = element->propertySet();
  const GTraC::Material* material = set ? set->material() : nullptr;
  // A material implies a set, so set can be used below without another test.
  if (!material) return -1;

  // A material without the ply count word counts as one layer.
  int materialLayers = 1;
  MaterialWord count;
  if (material->getWord(kMtrselPlyCountWord, count)) {
    if (count.field()) {
      model.log().info("Material " + material->name().std() + " referenced in MORSSEL [" +
                       std::to_string(material->id()) + "] only has one layer - not a composite. ");
      return 0;
    }
    materialLayers = zepInt(count.value());
  }
  const int cardLayers = zepInt(layers_);
  if (cardLayers != materialLayers) {
    errorStream << "Mismatched number of layers (" << cardLayers << ") in MTRMSEL for element "
                << static_cast<double>(number_) << " compared to material " << material->name().data() << " ("
                << materialLayers << ") " << std::endl;
    return -2;
  }
  for (int i = 0; i < cardLayers; ++i) {
    if (i >= material->numPlies()) return 0;
    const float layerAngle = static_cast<size_t>(i) < layerAngles_.size() ? layerAngles_[static_cast<size_t>(i)] : 0.0f;
    // The comparison is exact, without a tolerance: 45 on the card does not match 45.001 in the
    // material.
    if (layerAngle != material->ply(i).angle()) {
      errorStream << "Mismatched angle for layer " << i + 1 << " in MTRMSEL for element "
                  << static_cast<double>(number_) << " compared to material " << material->name().data() << std::endl;
      return -3;
    }
  }
  set->setElementOrientation();
  element->setOrientationAngle(angle_);
  return 0;
}

RWCString CZepMTRSELCard::keyword() const { return kKeyword; }

int CZepMTRSELCard::id() const { return zepInt(number_); }

int CZepMTRSELCard::set(int elementNumber, float angle, int count, const float layerAngles[]) {
  number_ = static_cast<float>(elementNumber);
  angle_ = angle;
  layerAngles_.clear();
  // Even on this path the card is left complete, with a count of 1 that matches its single angle,
  // so it can still be written.
  if (count <= 0 || !layerAngles) {
    layers_ = 1.0f;
    layerAngles_.push_back(0.0f);
    return -1;
  }
  layers_ = static_cast<float>(count);
  // The angles are copied, so the caller's array need not outlive the call.
  layerAngles_.assign(layerAngles, layerAngles + count);
  return 0;
}

int CZepMTRSELCard::write(zepstream& stream) const {
  stream << kKeyword << static_cast<double>(number_) << static_cast<double>(angle_) << static_cast<double>(layers_);
  // The first line takes one angle, every further line four.
  int onLine = 3;
  for (float a : layerAngles_) {
    // The count starts at 3 for the number, angle and layer count already on the line. Six angles
    // thus go out as 1, 4 and 1, and the newline after the loop closes the last line; with five,
    // the second line is full and was closed inside the loop.
    if (onLine == 4) {
      stream << "        ";
      onLine = 0;
    }
    stream << static_cast<double>(a);
    if (++onLine == 4) stream << '\n';
  }
  if (onLine != 4) stream << '\n';
  return 0;
}
