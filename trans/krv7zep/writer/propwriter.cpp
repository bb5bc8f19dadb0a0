/*
 * Writes the elements and then, set by set, a TEXT card and the cards that fit the set's type.
 * writeElementProperties runs the whole section: shared materials are split first, because that
 * changes which material a set refers to, then come the elements, then the walk over the sets.
 * Solid sets are left out of that walk, though they are the ones duplicateSharedSolidMaterials
 * works on. Shell sets go through propWriteShell, which chooses between layer cards and a GELTH
 * card.
 */
#include "trans/krv7zep/writer/propwriter.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "db/util/dbsession.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/model_util.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "trans/krv7zep/writer/beamsectionwriter.h"
#include "trans/krv7zep/writer/elementwriter.h"
#include "trans/krv7zep/writer/masswriter.h"
#include "trans/krv7zep/writer/materialseparation.h"
#include "trans/krv7zep/writer/orientationwriter.h"
#include "trans/krv7zep/writer/propwords.h"
#include "trans/krv7zep/writer/shelllayerwriter.h"
#include "trans/krv7zep/writer/writercommit.h"

namespace {

std::vector<PropertySet*> propAllSets() {
  std::vector<PropertySet*> sets;
  DbObjectStoreIterator<PropertySet> it(propertySetStore());
  while (PropertySet* s = it()) sets.push_back(s);
  return sets;
}

// Options 15, 20 and 21 stand for 6; any other option is taken as the count itself, so 3 gives 3.
int propNumberOfDofs(const PropertySet& set) {
  const int d = set.dofOption();
  return (d == 15 || d == 20 || d == 21) ? 6 : d;
}

void propWriteShell(zepstream& stream, const PropertySet& set) {
  const bool stiffened = set.formulationOption() == 38;
  const bool layered = set.laminationOption() == 3;
  if (stiffened || layered) writeStiffenedShellCards(stream, set);

  const GTraC::Material* material = set.material();
  float thickness = 0.0f;
  bool fieldThickness = false;
  PropertyWord word;
  if (set.getWord(1080, word)) {
    // A field-valued thickness is written element by element with the
    // elements.
    if (word.field()) {
      fieldThickness = true;
    } else {
      thickness = word.realValue();
    }
  } else if (layered && material) {
    MaterialWord plies;
    if (material->getWord(40, plies) && plies.field())
      errorStream << "Invalid field in material " << propInt8(material->id()) << std::endl;
  }

  int points = 0;
  if (set.getWord(1071, word)) {
    if (const GTraC::Field* f = word.field()) {
      // One GELTH card serves the whole set, so a field is sampled at the set's first element. A
      // set without elements, or a field that holds nothing for that element, gives 0.
      float v[3] = {0, 0, 0};
      DbObjectStoreIterator<GTraC::Element> it(const_cast<PropertySet&>(set));
      if (const GTraC::Element* first = it()) propFieldValues(*f, first->id(), 0, v);
      points = zepInt(v[0]);
    } else {
      points = word.intValue();
      // A constant outside 1 to 100 is written as 0: 100 stays, 101 becomes 0.
      if (points < 1 || points > 100) points = 0;
    }
  }

  bool fluid = false;
  if (material && material->category() == 4 && material->numConstModels() > 0)
    fluid = material->constModel(0).magicNumber(1) == 90103;
  // GELTH is left for sets without layer cards whose thickness is one constant, or 0 when word
  // 1080 is missing.
  if (layered || stiffened || fluid || fieldThickness) return;
  stream << "GELTH   " << static_cast<double>(set.id()) << static_cast<double>(thickness) << static_cast<double>(points)
         << 0.0 << '\n';
}

}  // namespace

void duplicateSharedSolidMaterials() {
  MaterialStore& materials = materialStore();
  const std::vector<PropertySet*> sets = propAllSets();
  for (size_t i = 0; i < sets.size(); ++i) {
    PropertySet* solid = sets[i];
    if (solid->condensationOption() != 30) continue;
    const GTraC::Material* start = solid->material();
    if (!start || start->category() != 3) continue;
    // The id is kept from the start because solid->material() changes once a copy is in place,
    // while later sets still refer to the shared one.
    const int materialId = start->id();
    // Each solid set is compared with the sets after it, of whatever type, and the earlier one
    // gets the copy. If sets 1 and 2 share material 5 and the largest id is 9, set 1 moves to copy
    // 10 and set 2 keeps 5.
    for (size_t k = i + 1; k < sets.size(); ++k) {
      const GTraC::Material* other = sets[k]->material();
      if (!other || other->id() != materialId) continue;
      errorStream << "Warning: MORSSOL material [" << propInt8(materialId)
                  << "] is referenced by two property sets, which may have conflicting orientations. ["
                  << propInt8(solid->id()) << " & " << propInt8(sets[k]->id()) << "]" << std::endl;
      errorStream << "A duplicate material will be created." << std::endl;
      GTraC::Material* current = solid->material();
      auto* copy = new GTraC::Material(current);
      // Tested before adding 1, which would overflow an int.
      if (materials.maxId() == INT_MAX) raiseError("No material id is left above %d", INT_MAX);
      const int copyId = materials.maxId() + 1;
      copy->setId(copyId);
      // The copy is a material card of its own: it takes a name of its own, the material's name
      // and the copy's number, so that the written file names no two materials alike.
      copy->setName((std::string(start->name().data()) + "_" + std::to_string(copyId)).c_str());
      materials.insert(copy);
      solid->replaceMaterial(current, copy);
    }
  }
}

void writeElementProperties(zepstream& stream, ElementTable& elements, NodeTable& nodes, int flag) {
  // Copies take ids above the largest in the store, so this must run before nextMaterial is
  // derived from that largest id; otherwise a set without a material could get the number of a
  // copy.
  duplicateSharedSolidMaterials();
  duplicateMaterialsForOrientation();
  int status = 0;
  writeElements(stream, status, 0, elements, nodes, flag);

  // Counted in 64 bits: the store's largest id may be the largest int.
  std::int64_t nextMaterial = std::int64_t{materialStore().maxId()} + 1;
  const std::vector<PropertySet*> sets = propAllSets();
  infoStream << " ... " << propInt8(static_cast<int>(sets.size())) << " property sets in database." << std::endl;

  for (PropertySet* set : sets) {
    const int type = set->condensationOption();
    if (set->incomplete() || type == 30) continue;
    stream.setIntWidth(8);
    std::string name = set->name().data();
    // With the eight blanks before it, the name's line ends at column 71 at most.
    if (name.size() > 63) name.resize(63);
    stream << "TEXT    " << 6.0 << static_cast<double>(set->id()) << 1.0 << 72.0 << "\n";
    stream << "        " << name << "\n";
    const int dofs = propNumberOfDofs(*set);
    // A set without words has its TEXT card by now but gets nothing more, and takes no number from
    // nextMaterial.
    if (set->numWords() == 0) continue;

    const GTraC::Material* material = set->material();
    // A set without a material takes the next unused number: with 12 as the largest id, the first
    // such set gets 13 and the second 14.
    const std::int64_t materialNumber = material ? material->id() : nextMaterial++;
    switch (type) {
      case 18:
        writePointMass(stream, *set, materialNumber, dofs);
        break;
      case 53:
        writePointInertia(stream, *set, materialNumber, dofs);
        break;
      case 54:
        writePointSpringDamper(stream, *set, materialNumber, dofs);
        break;
      case 35:
        propWriteShell(stream, *set);
        break;
      case 37:
      case 42:
        writeBeamSectionCards(stream, *set);
        break;
      default:
        break;
    }
    // Types 37 and 42 share the section cards, but only 42 goes on to orientations.
    if (type == 42) writeBeamOrientations(stream, *set, elements);
  }
  writerCommit();
}
