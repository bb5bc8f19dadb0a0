#include "trans/krv7zep/writer/materialwriter.h"

#include <algorithm>
#include <climits>
#include <string>

#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/model_util.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/bntrcoscard.h"
#include "trans/krv7zep/cards/misoplcard.h"
#include "trans/krv7zep/cards/misoselcard.h"
#include "trans/krv7zep/cards/morsmelcard.h"
#include "trans/krv7zep/cards/morsselcard.h"
#include "trans/krv7zep/cards/morssolcard.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {

constexpr int kWrittenPlyCountWord = 40;

enum class IsotropicCard { None, Elastic, Plastic };

// The card that an isotropic material gets by its first constitutive model.
IsotropicCard isotropicCard(const GTraC::Material& material) {
  const int model = material.constModel(0).id();
  if (model == 1) return IsotropicCard::Elastic;
  int modelId = 0, linearity = 0;
  for (int type = 1; type <= 6; ++type)
    if (CZepMISOPLCard::modelOfType(type, modelId, linearity) && modelId == model) return IsotropicCard::Plastic;
  return IsotropicCard::None;
}

// The card of an isotropic material by its first constitutive model; 0 for
// a model that no card carries.
int writeIsotropic(zepstream& stream, const GTraC::Material& material) {
  switch (isotropicCard(material)) {
    case IsotropicCard::Elastic: {
      CZepMISOSELCard card;
      card.fromMaterial(material);
      card.write(stream);
      return 1;
    }
    case IsotropicCard::Plastic: {
      CZepMISOPLCard card;
      card.fromMaterial(material);
      card.write(stream);
      return 1;
    }
    case IsotropicCard::None:
      break;
  }
  return 0;
}

// The first option code of the material's first constitutive model; 0
// without a model.
int matWriterFirstOption(const GTraC::Material& material) {
  return material.numConstModels() > 0 ? material.constModel(0).option(1) : 0;
}

// The MORSSOL card of the material, then the transformation card of the
// set's orientation.
int matWriterSolid(zepstream& stream, PropertySet& set, const GTraC::Material& material) {
  CZepMORSSOLCard card;
  card.fromMaterial(&set, &material);
  card.write(stream);
  // The card carries the number that the material card names; a set without elements keeps it
  // with the global axes, never the global frame's number 0.
  CZepBNTRCOSCard transformation;
  transformation.setNumber(card.field(CZepMORSSOLCard::kFields - 1));
  transformation.fromPropertyOrientation(set);
  transformation.write(stream);
  return 1;
}

// The membrane card (option 90101, 90102) from the material, or the shell
// card (90103) from the shell material; 0 for another code.
int matWriterTwoDimensional(zepstream& stream, PropertySet& set, int option, const GTraC::Material& material,
                            const GTraC::Material& shell) {
  if (option == 90101 || option == 90102) {
    CZepMORSMELCard card;
    card.fromMaterial(&set, &material);
    card.write(stream);
    return 1;
  }
  if (option == 90103) {
    CZepMORSSELCard card;
    card.fromMaterial(&set, &shell);
    card.write(stream);
    return 1;
  }
  return 0;
}

// The number of plies of a laminate that the writer follows: word 40 (1 without it), at most the
// plies it holds.
int laminatePlies(const GTraC::Material& material) {
  int plies = 1;
  MaterialWord count;
  if (material.getWord(kWrittenPlyCountWord, count)) plies = zepInt(count.value());
  return std::min(plies, material.numPlies());
}

// A laminate whose plies are all 2D orthotropic shell materials (option 90103 on the first),
// written as one shell card.
bool shellLaminate(const GTraC::Material& material, int plies) {
  int lowest = INT_MAX, highest = INT_MIN;
  for (int i = 0; i < plies; ++i)
    if (const GTraC::Material* ply = material.ply(i).material()) {
      lowest = std::min(lowest, ply->category());
      highest = std::max(highest, ply->category());
    }
  const GTraC::Material* first = plies > 0 ? material.ply(0).material() : nullptr;
  return first && lowest == 4 && highest == 4 && matWriterFirstOption(*first) == 90103;
}

// The number of the card that stands for one ply of a laminate written as its plies' cards, as
// writeMaterialOfSet writes it: the ply's own for an isotropic card and a membrane card, the
// laminate's for a solid card and a shell card; 0 for a ply that gets no card. `remembered` is
// the option of the first 2D orthotropic ply so far, which writeMaterialOfSet carries along.
int laminatePlyCard(const GTraC::Material& laminate, const GTraC::Material* ply, int& remembered) {
  if (!ply) return 0;
  switch (ply->category()) {
    case 1:
      return isotropicCard(*ply) != IsotropicCard::None ? ply->id() : 0;
    case 3:
      return laminate.id();
    case 4:
      if (ply->numConstModels() > 0 && remembered == 0) remembered = matWriterFirstOption(*ply);
      if (remembered == 90101 || remembered == 90102) return ply->id();
      if (remembered == 90103) return laminate.id();
      return 0;
    default:
      return 0;
  }
}

}  // namespace

int materialCardNumber(const GTraC::Material& material) {
  if (material.materialType() != 1) return material.id();
  const int plies = laminatePlies(material);
  if (shellLaminate(material, plies)) return material.id();
  int remembered = 0;
  for (int i = 0; i < plies; ++i)
    if (const int card = laminatePlyCard(material, material.ply(i).material(), remembered)) return card;
  return material.id();
}

int plyCardNumber(const GTraC::Material& material, int index) {
  const GTraC::Material* own = index >= 0 && index < material.numPlies() ? material.ply(index).material() : nullptr;
  const int fallback = own ? own->id() : 0;
  if (material.materialType() != 1) return fallback;
  const int plies = laminatePlies(material);
  if (index >= plies) return fallback;
  if (shellLaminate(material, plies)) return material.id();
  int remembered = 0, card = 0;
  for (int i = 0; i <= index; ++i) card = laminatePlyCard(material, material.ply(i).material(), remembered);
  return card != 0 ? card : fallback;
}

int writeMaterials(zepstream& stream, PropertySet* set) {
  if (!set) return 0;
  const GTraC::Material* material = set->material();
  if (!material) return 0;
  return writeMaterialOfSet(stream, *set, *material);
}

int writeMaterialOfSet(zepstream& stream, PropertySet& setRef, const GTraC::Material& materialRef) {
  PropertySet* set = &setRef;
  const GTraC::Material* material = &materialRef;
  if (material->constModel(0).id() == 0) {
    // The number that the element reference cards carry and the set's elements, by which the user
    // finds what names a card the file does not hold.
    std::string ids;
    int listed = 0;
    DbObjectStoreIterator<GTraC::Element> elements(*set);
    while (const GTraC::Element* e = elements()) {
      if (listed == 10) {
        ids += ", ...";
        break;
      }
      ids += (listed++ == 0 ? "" : ", ") + std::to_string(e->id());
    }
    errorStream << "Material may be externally defined and was not written. (material "
                << std::to_string(materialCardNumber(*material));
    if (listed > 0) errorStream << (listed == 1 ? "; element " : "; elements ") << ids;
    errorStream << ")" << std::endl;
    return 0;
  }

  if (material->materialType() == 1) {
    const int plies = laminatePlies(*material);
    if (shellLaminate(*material, plies)) return matWriterTwoDimensional(stream, *set, 90103, *material, *material);

    int remembered = 0;
    int written = 0;
    for (int i = 0; i < plies; ++i) {
      const GTraC::Material* ply = material->ply(i).material();
      if (!ply || writtenIdSet().insertIfAbsent(ply->id())) continue;
      switch (ply->category()) {
        case 1:
          written += writeIsotropic(stream, *ply);
          break;
        case 3:
          written += matWriterSolid(stream, *set, *material);
          break;
        case 4:
          if (ply->numConstModels() > 0 && remembered == 0) remembered = matWriterFirstOption(*ply);
          written += matWriterTwoDimensional(stream, *set, remembered, *ply, *material);
          break;
        default:
          break;
      }
    }
    return written;
  }

  switch (material->category()) {
    case 1:
      return writeIsotropic(stream, *material);
    case 3:
      return matWriterSolid(stream, *set, *material);
    case 4:
      if (material->numConstModels() == 0) return 0;
      return matWriterTwoDimensional(stream, *set, matWriterFirstOption(*material), *material, *material);
    default:
      errorStream << "Unexpected category for material " << std::endl;
      return 0;
  }
}
