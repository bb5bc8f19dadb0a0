/*
 * Carries a layered shell material between its card and the model. The card's layer values are
 * kept as one list per quantity, indexed by layer: relative thickness, angle and 18 material
 * words. Store builds a composite with one material per layer, or a single plain material when
 * there is just one layer. For writing, fromMaterial gathers the same lists from the plies and
 * sends the element angles to the MTRSEL collection; write then puts out the name, the axis
 * definition, the card and the total thickness of the property set.
 */
#include "trans/krv7zep/cards/morsselcard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/materialaxes.h"
#include "trans/krv7zep/cards/materialcollections.h"
#include "trans/krv7zep/cards/mtrselcard.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepMORSSELCard::kKeyword = "MORSSEL ";

namespace {

constexpr int kMorsselReserved = 18;  // position in the layer, read and discarded
constexpr int kMorsselPlyCountWord = 40;
constexpr int kMorsselThicknessWord = 1080;
constexpr int kMorsselDensityWord = 16;
// Material words of lists 2 to 19: D11 ... D55, ALPH12, ALPH11, ALPH22.
constexpr int kMorsselLayerWords[18] = {54, 55, 57, 56, 58, 59, 66, 69, 72, 60, 67, 70, 73, 61, 63, 27, 24, 25};
// Membrane words that stand in for missing shell words of D11 ... D33.
constexpr int kMorsselMembraneWords[6] = {75, 76, 78, 77, 79, 80};

// List of a position in the layer; -1 for the reserved position.
int morsselListOf(int position) {
  if (position == kMorsselReserved) return -1;
  // Positions behind the reserved one move down by one, so position 17 is list 17 and position 19
  // is list 18.
  return position < kMorsselReserved ? position : position - 1;
}

// The material for one layer: density and the 18 words of that layer.
void morsselLayerWords(GTraC::Material& material, float rho, const float values[18]) {
  material.addWord(MaterialWord(kMorsselDensityWord, 0, rho));
  for (int w = 0; w < 18; ++w) material.addWord(MaterialWord(kMorsselLayerWords[w], 0, values[w]));
}

}  // namespace

CZepCard* CZepMORSSELCard::clone() const { return new CZepMORSSELCard(*this); }

int CZepMORSSELCard::read(CZepCursor& cursor) {
  CZepCardFields fields;
  const int st = fields.read(cursor);
  number_ = fields.value(0);
  direction_ = Vector(fields.value(1), fields.value(2), fields.value(3));
  rho_ = fields.value(4);
  layers_ = fields.value(5);
  // The values are appended below, so a second read must start from empty lists.
  for (std::vector<float>& l : lists_) l.clear();
  // The layer values start after the number of layers and stop at the
  // card's last line.
  const int present = fields.numValues() - 6;
  int k = 0;
  // The values come layer by layer. Each pass through the positions adds one entry to each list,
  // so index i in a list belongs to layer i. A card with fewer than six fields makes present
  // negative and the loop does not run.
  for (; static_cast<float>(k) < kLayerValues * layers_ && k < present; ++k) {
    const int list = morsselListOf(k % kLayerValues);
    if (list >= 0) lists_[list].push_back(fields.value(6 + k));
  }
  if (st == 0 && static_cast<float>(k) < kLayerValues * layers_)
    errorStream << "Warning: MORSSEL card " << std::to_string(id()) << " ends after " << std::to_string(k)
                << " of its layer values; the missing values are 0" << std::endl;
  return st;
}

float CZepMORSSELCard::layerValue(int k, int i) const {
  const std::vector<float>& l = lists_[k];
  // Layers that a short card did not reach have no entry and answer 0, so callers need no check of
  // their own.
  return i >= 0 && static_cast<size_t>(i) < l.size() ? l[static_cast<size_t>(i)] : 0.0f;
}

int CZepMORSSELCard::store(CZepFEM& model) {
  const int number = id();
  // The layer thicknesses are percentages. Without a geometry number for this material the total
  // is taken as 1; with a total of 2, a layer of 25 becomes a ply of 0.5.
  float total = 1.0f;
  if (const CMatGeono* mg = model.matGeonoStore().find(number); mg && mg->geometryNumber() != 0)
    total = model.gslThickStore().thicknessOf(mg->geometryNumber());

  GTraC::Material* material = nullptr;
  // Names are cut to the 19 characters of their 20-character buffers.
  char name[64];
  if (layers_ > 1.0f) {
    // The prefix has 13 characters, so numbers of up to six digits stay whole.
    std::snprintf(name, sizeof name, "comp_morssel_%d", number);
    name[19] = '\0';
    material = new GTraC::Material(number, 4, 3, 5, 1, name, "");
    const int count = zepInt(layers_);
    for (int i = 0; i < count; ++i) {
      // Above every material number the deck names and every material held.
      const int layerId = std::max(model.maxMaterialId(), model.materials().maxId()) + 1;
      // Raised at once, so that the next layer and later users of this maximum get another id.
      model.raiseMaxMaterialId(layerId);
      // A number of five digits and three digits for the layer just fill the 19 characters; longer
      // numbers lose the end of the layer number.
      std::snprintf(name, sizeof name, "morssel_%d_l_%03d", number, i + 1);
      name[19] = '\0';
      auto* layer = new GTraC::Material(layerId, 4, 3, 5, 0, name, "");
      layer->addConstModel(GTraC::MatlConstModel(1, 90103, 0, 0, 0, 0));
      float values[18];
      for (int w = 0; w < 18; ++w) values[w] = layerValue(2 + w, i);
      morsselLayerWords(*layer, rho_, values);
      model.materials().insert(layer);
      // The ply refers to the layer's material, which the model already holds; thickness and angle
      // belong to the ply and not to that material.
      material->addPly(Ply(layer, layerValue(0, i) * total / 100.0f, layerValue(1, i)));
    }
    material->addWord(MaterialWord(kMorsselPlyCountWord, 0, layers_));
  } else {
    // With a single layer only its 18 words are used; its relative thickness and angle are not
    // stored.
    std::snprintf(name, sizeof name, "morssel_%d", number);
    name[19] = '\0';
    material = new GTraC::Material(number, 4, 3, 5, 0, name, "");
    float values[18];
    for (int w = 0; w < 18; ++w) values[w] = layerValue(2 + w, 0);
    morsselLayerWords(*material, rho_, values);
  }
  material->addConstModel(GTraC::MatlConstModel(1, 90103, 0, 0, 0, 0));
  model.materials().insert(material);
  model.addMatAngle(number, direction_);
  return 0;
}

RWCString CZepMORSSELCard::keyword() const { return kKeyword; }

int CZepMORSSELCard::id() const { return zepInt(number_); }

// Collects the card's values from a material and its property set. Plies are walked first, because
// the percentages need the total thickness and the element cards need the complete list of angles.
// Answers -1 without a set and -2 without a material, before anything is changed.
int CZepMORSSELCard::fromMaterial(const PropertySet* set, const GTraC::Material* material) {
  if (!set) return -1;
  if (!material) return -2;
  number_ = static_cast<float>(material->id());
  setId_ = static_cast<float>(set->id());
  name_ = material->name();
  set_ = set;
  // The loop below appends, so values of an earlier call would otherwise shift the layers.
  for (std::vector<float>& l : lists_) l.clear();
  thicknesses_.clear();
  total_ = 0.0f;

  MaterialWord word;
  rho_ = 0.0f;
  if (material->getWord(kMorsselDensityWord, word)) {
    if (word.field()) {
      errorStream << "Invalid field in material " << material->id() << std::endl;
      rho_ = 1.0f;
    } else {
      rho_ = word.value();
    }
  }
  // A material without the ply count word is taken as one layer.
  layers_ = 1.0f;
  if (material->getWord(kMorsselPlyCountWord, word)) {
    if (word.field())
      errorStream << "Invalid field in material " << material->id() << std::endl;
    else
      layers_ = word.value();
  }

  const int count = zepInt(layers_);
  for (int i = 0; i < count; ++i) {
    const GTraC::Material* layer = nullptr;
    if (layers_ != 1.0f) {
      // A laminate is followed only as far as its plies go.
      if (i >= material->numPlies()) break;
      const Ply ply = material->ply(i);
      layer = ply.material();
      thicknesses_.push_back(ply.thickness());
      lists_[1].push_back(ply.angle());
      total_ += ply.thickness();
    } else {
      // The material is its own only layer. Its thickness comes from the property set, which must
      // hold it as a real number; otherwise 1 is used and reported.
      layer = material;
      PropertyWord thickness;
      if (set->getWord(kMorsselThicknessWord, thickness) && thickness.dataType() == 1) {
        thicknesses_.push_back(thickness.realValue());
      } else {
        errorStream << "Invalid shell thickness in material " << material->id() << std::endl;
        thicknesses_.push_back(1.0f);
      }
      total_ = thicknesses_.front();
      lists_[1].push_back(0.0f);
    }

    if (layer && layer->getWord(kMorsselDensityWord, word)) {
      if (word.field()) {
        errorStream << "Invalid field in material " << material->id() << std::endl;
      } else {
        // The card has room for one density. The first layer replaces the material's own without a
        // warning; after that a difference is reported and the later layer's density is kept.
        if (i > 0 && word.value() != rho_)
          errorStream << "Warning: non matching densities in composite " << static_cast<double>(number_) << std::endl;
        rho_ = word.value();
      }
    }
    for (int w = 0; w < 18; ++w) {
      float value = 0.0f;
      bool found = layer && layer->getWord(kMorsselLayerWords[w], word);
      // Only the first six words have a membrane counterpart, and it is tried only when the shell
      // word is missing.
      if (!found && layer && w < 6) found = layer->getWord(kMorsselMembraneWords[w], word);
      if (found) {
        if (word.field())
          errorStream << "Invalid field in material " << material->id() << std::endl;
        else
          value = word.value();
      }
      // Added even when the word is missing or is a field, so that the lists keep one entry per
      // layer.
      lists_[2 + w].push_back(value);
    }
  }
  // A laminate with fewer plies than its count is written with the plies it has.
  if (static_cast<int>(thicknesses_.size()) < count) layers_ = static_cast<float>(thicknesses_.size());
  // Left until the total is known: plies of 1, 2 and 1 give 25, 50 and 25. A total of 0 gives 0
  // for all layers and avoids the division.
  for (float t : thicknesses_) lists_[0].push_back(total_ != 0.0f ? t * 100.0f / total_ : 0.0f);

  CZepMaterialAxes axes;
  // Taken from the list of angles and not from layers_, so it always matches the length of the
  // array given to each card.
  const int layerCount = static_cast<int>(lists_[1].size());
  const std::vector<float> angles = lists_[1];
  // Each element reported gets a card with its own angle and the angles of all layers.
  zepMaterialOrientation(*set, *material, log(), axes, [layerCount, &angles](const GTraC::Element& e, float angle) {
    CZepMTRSELCard card;
    card.set(e.id(), angle, layerCount, angles.data());
    addMTRSEL(card);
  });
  direction_ = axes.direction;
  localVector_ = axes.localVector;
  frame_ = axes.frame;
  return 0;
}

int CZepMORSSELCard::write(zepstream& stream) const {
  zepWriteMaterialName(stream, number_, name_.data());
  zepWriteAxisDefinition(stream, number_, "Axis definition for material used by element & property set:", set_, frame_,
                         localVector_);
  const std::string blank = "        ";
  // A value the material does not hold is written as 0, and the error file says so.
  int unset = std::isnan(rho_) ? 1 : 0;
  for (int i = 0; i < std::max(zepInt(layers_), 0); ++i)
    for (int p = 0; p < kLayerValues; ++p) {
      const int list = morsselListOf(p);
      if (list >= 0 && std::isnan(layerValue(list, i))) ++unset;
    }
  if (unset > 0)
    errorStream << "WARNING - The MORSSEL card of material " + std::to_string(zepInt(number_)) + " (" + name_.std() +
                       ") holds " + std::to_string(unset) + (unset == 1 ? " value" : " values") +
                       " that the material does not give: written as 0."
                << std::endl;
  stream << kKeyword << static_cast<double>(number_) << static_cast<double>(direction_.x())
         << static_cast<double>(direction_.y()) << static_cast<double>(direction_.z()) << '\n';
  stream << blank << static_cast<double>(rho_) << static_cast<double>(layers_);
  // The line of the number of layers takes two values, every further line four.
  int onLine = 2;
  const int count = std::max(zepInt(layers_), 0);
  for (int i = 0; i < count; ++i) {
    for (int p = 0; p < kLayerValues; ++p) {
      // The line is broken only when another value follows, so a full last line leaves no empty
      // one behind it.
      if (onLine == 4) {
        stream << '\n' << blank;
        onLine = 0;
      }
      const int list = morsselListOf(p);
      // The reserved place is written as 0 so that the values after it keep their positions.
      stream << static_cast<double>(list < 0 ? 0.0f : layerValue(list, i));
      ++onLine;
    }
  }
  stream << '\n' << std::flush;
  // The card holds only percentages; the total thickness they refer to goes out here under the
  // property set's id.
  stream << "GELTH   " << static_cast<double>(setId_) << static_cast<double>(total_) << 0.0 << 0.0 << '\n';
  return 0;
}
