/*
 * Writes the layer cards of one shell property set and hands out the run's layer, section and
 * stiffener numbers. writeShellLayers first collects the stiffener lists and the plate layers,
 * then draws a number and computes a position for each layer and stiffener, and only then writes
 * cards. The lists numbers and positions run in parallel, the n plate layers first and the
 * stiffeners after them. shellLayersWriteAxes repeats the test by which writeShellLayers leaves
 * early, so the two must change together.
 */
#include "trans/krv7zep/writer/shelllayerwriter.h"

#include <algorithm>
#include <vector>

#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/bntrcoscard.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/cards/gbarmcard.h"
#include "trans/krv7zep/cards/gsepspcard.h"
#include "trans/krv7zep/cards/gslayercard.h"
#include "trans/krv7zep/cards/gslplatecard.h"
#include "trans/krv7zep/cards/gslstiffcard.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "trans/krv7zep/writer/materialwriter.h"
#include "trans/krv7zep/writer/propwords.h"

namespace {

int shellLayerCounter = 0;
int shellSectionCounter = 0;
int shellStiffenerCounter = 1000;

struct ShellLayer {
  int material = 0;
  float thickness = 0.0f;
  float angle = 0.0f;
};

// Word 40 of the material truncated; false without the word.
bool shellPlyCount(const GTraC::Material& m, int& count) {
  MaterialWord w;
  // count is left alone here, which is why the laminate callers set it to 1 beforehand: a laminate
  // without word 40 counts as one ply.
  if (!m.getWord(40, w)) return false;
  count = zepInt(w.value());
  return true;
}

// Extends the list to n entries by repeating its last entry (fill when
// empty).
template <class T>
void shellExtend(std::vector<T>& list, size_t n, T fill) {
  while (list.size() < n) list.push_back(list.empty() ? fill : list.back());
}

// A real list word: its field's values; a plain word gives the message.
void shellRealList(const PropertySet& set, int wordId, const char* message, std::vector<float>& out) {
  PropertyWord word;
  if (!set.getWord(wordId, word)) return;
  if (const GTraC::Field* f = word.field())
    out = propFieldList(*f);
  else
    errorStream << message << std::endl;
}

}  // namespace

bool shellLayersWriteAxes(const PropertySet& set) {
  if (set.condensationOption() != 35 || (set.formulationOption() != 38 && set.laminationOption() != 3)) return false;
  const GTraC::Material* plate = set.material();
  if (!plate || plate->materialType() != 1) return true;
  int n = 1;
  shellPlyCount(*plate, n);
  for (int j = 0; j < n; ++j) {
    // A missing ply, or one without a constitutive model, is enough to have the axes written, just
    // as it keeps writeShellLayers from leaving early.
    const GTraC::Material* pm = j < plate->numPlies() ? plate->plyAt(j).material() : nullptr;
    if (!pm || pm->numConstModels() == 0 || pm->constModel(0).magicNumber(1) != 90103) return true;
  }
  return false;
}

int nextLayerNumber() { return ++shellLayerCounter; }
int nextSectionNumber() { return ++shellSectionCounter; }
int nextStiffenerNumber() { return ++shellStiffenerCounter; }

void writeShellLayers(zepstream& stream, const PropertySet& set) {
  const bool stiffened = set.formulationOption() == 38;
  std::vector<int> stiffMaterials;
  std::vector<float> heights, widths, spacings, angles, offsets;

  if (stiffened) {
    PropertyWord word;
    if (set.getWord(7615, word)) {
      if (word.field()) {
        errorStream << "Fields can not be used for orientation" << std::endl;
      } else if (const GTraC::Material* m = word.materialRef()) {
        // Each stiffener names the material card that the material writer gives its material.
        int plies = 0;
        if (m->category() == 6 && shellPlyCount(*m, plies)) {
          for (int k = 0; k < plies && k < m->numPlies(); ++k) stiffMaterials.push_back(plyCardNumber(*m, k));
        } else {
          // Any other material, and one of category 6 without word 40, gives a single card number.
          stiffMaterials.push_back(materialCardNumber(*m));
        }
      }
    }
    shellRealList(set, 7702, "Stiffener height must be a real list", heights);
    shellRealList(set, 7703, "Stiffener width must be a real list", widths);
    shellRealList(set, 7704, "Stiffener spacing must be a real list", spacings);
    shellRealList(set, 7701, "Stiffener angle must be a real list", angles);
    shellRealList(set, 7705, "Stiffener offset must be a real list", offsets);
  }

  // Layers.
  const GTraC::Material* plate = set.material();
  std::vector<ShellLayer> layers;
  float z0 = 0.0f;
  if (plate && plate->materialType() == 1) {
    int n = 1;
    shellPlyCount(*plate, n);
    bool all90103 = true;
    for (int j = 0; j < n; ++j) {
      ShellLayer l;
      const GTraC::Material* pm = nullptr;
      // Word 40 may announce more plies than the material holds; the surplus ones become layers
      // with material, thickness and angle 0.
      if (j < plate->numPlies()) {
        const Ply ply = plate->plyAt(j);
        pm = ply.material();
        l.thickness = ply.thickness();
        l.angle = ply.angle();
      }
      l.material = pm ? pm->id() : 0;
      if (!pm || pm->numConstModels() == 0 || pm->constModel(0).magicNumber(1) != 90103) all90103 = false;
      layers.push_back(l);
    }
    // Leaves before a number is drawn, so the counters do not move. A ply count of 0 ends here
    // too, so past this point layers has at least one entry.
    if (all90103) return;
    z0 = plate->laminateOffset();
  } else {
    ShellLayer l;
    l.material = plate ? plate->id() : 0;
    propRealWord(set, 1080, l.thickness, errorStream, "Fields can not be used for thickness");
    propRealWord(set, 7616, z0, errorStream, "Fields can not be used for thickness");
    layers.push_back(l);
  }
  const int n = static_cast<int>(layers.size());

  // Stiffeners.
  const size_t s = std::max(heights.size(), widths.size());
  shellExtend(heights, s, 0.0f);
  shellExtend(widths, s, 0.0f);
  shellExtend(spacings, s, 0.0f);
  shellExtend(angles, s, 0.0f);
  shellExtend(stiffMaterials, s, 0);

  std::vector<int> numbers;
  for (size_t i = 0; i < layers.size() + s; ++i) numbers.push_back(nextLayerNumber());

  // Positions: layers from z0 upward, then the stiffeners at their offsets
  // or stacked on top.
  std::vector<float> positions;
  float z = z0;
  positions.push_back(z0);
  // A single layer has its middle at z0, so half its thickness leads to its top, where stacking
  // starts.
  if (n == 1) z += layers[0].thickness / 2.0f;
  for (int j = 1; j < n; ++j) {
    z += layers[static_cast<size_t>(j)].thickness / 2.0f;
    positions.push_back(z);
    z += layers[static_cast<size_t>(j)].thickness / 2.0f;
  }
  const size_t withOffset = std::min(offsets.size(), s);
  for (size_t k = 0; k < withOffset; ++k) positions.push_back(offsets[k]);
  // Stacking goes on from the top of the last stiffener that has an offset. Offset 55 with heights
  // 100 and 100 gives z = 55 + 50 = 105, so the second stiffener sits at 155. Without offsets, a
  // single plate of thickness 10 at 0 puts the first one at 5 + 50 = 55.
  if (withOffset > 0) z = offsets[withOffset - 1] + heights[withOffset - 1] / 2.0f;
  for (size_t k = withOffset; k < s; ++k) {
    z += heights[k] / 2.0f;
    positions.push_back(z);
    z += heights[k] / 2.0f;
  }

  // Material axes of the set; a set without elements has none to give.
  CZepBNTRCOSCard axes;
  if (axes.fromPropertyOrientation(set) != 2) axes.write(stream);

  CZepGSLAYERCard layer;
  layer.set(set.id(), static_cast<int>(numbers.size()), numbers.data());
  layer.write(stream);
  for (int j = 0; j < n; ++j) {
    const ShellLayer& l = layers[static_cast<size_t>(j)];
    CZepGSLPLATECard card;
    card.set(numbers[static_cast<size_t>(j)], l.material, positions[static_cast<size_t>(j)], l.thickness, l.angle);
    card.write(stream);
  }
  // One section serves the whole set and carries the first spacing only. It is written even
  // without stiffeners, and each GSLSTIFF refers to it by number.
  const int section = nextSectionNumber();
  CZepGSEPSPECCard spacing;
  spacing.set(section, spacings.empty() ? 0.0f : spacings[0]);
  spacing.write(stream);
  for (size_t k = 0; k < s; ++k) {
    const int stiffener = nextStiffenerNumber();
    // Stiffener k follows the n plate layers in both lists: with n = 2, k = 0 reads index 2.
    const size_t at = static_cast<size_t>(n) + k;
    CZepGSLSTIFFCard card;
    card.set(numbers[at], stiffMaterials[k], positions[at], stiffener, section, angles[k]);
    card.write(stream);
    CZepGBARMCard bar;
    // The bar repeats the number given to the GSLSTIFF card, which links the stiffener to its
    // height and width.
    bar.set(stiffener, heights[k], widths[k]);
    bar.write(stream);
  }
}

void writeStiffenedShellCards(zepstream& stream, const PropertySet& set) { writeShellLayers(stream, set); }
