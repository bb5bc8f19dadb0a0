#include "trans/krv7zep/writer/materialwriter.h"

#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/model_util.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/misoplcard.h"
#include "trans/krv7zep/cards/misoselcard.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {

constexpr int kWrittenPlyCountWord = 40;

// The card of an isotropic material by its first constitutive model; 0 for
// a model that no card carries.
int writeIsotropic(zepstream& stream, const GTraC::Material& material) {
  const int model = material.constModel(0).id();
  if (model == 1) {
    CZepMISOSELCard card;
    card.fromMaterial(material);
    card.write(stream);
    return 1;
  }
  int modelId = 0, linearity = 0;
  for (int type = 1; type <= 6; ++type)
    if (CZepMISOPLCard::modelOfType(type, modelId, linearity) && modelId == model) {
      CZepMISOPLCard card;
      card.fromMaterial(material);
      card.write(stream);
      return 1;
    }
  return 0;
}

}  // namespace

int writeMaterials(zepstream& stream, PropertySet* set) {
  if (!set) return 0;
  const GTraC::Material* material = set->material();
  if (!material) return 0;
  if (material->constModel(0).id() == 0) {
    errorStream << "Material may be externally defined and was not written." << std::endl;
    return 0;
  }

  if (material->materialType() == 1) {
    int plies = 1;
    MaterialWord count;
    if (material->getWord(kWrittenPlyCountWord, count)) plies = zepInt(count.value());
    if (plies > material->numPlies()) plies = material->numPlies();
    int written = 0;
    for (int i = 0; i < plies; ++i) {
      const GTraC::Material* ply = material->ply(i).material();
      if (!ply || writtenIdSet().insertIfAbsent(ply->id())) continue;
      if (ply->category() == 1) written += writeIsotropic(stream, *ply);
    }
    return written;
  }

  if (material->category() == 1) return writeIsotropic(stream, *material);
  errorStream << "Unexpected category for material " << std::endl;
  return 0;
}
