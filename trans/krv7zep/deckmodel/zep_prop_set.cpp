/*
 * Collects the properties of one element set while a deck is read: per-element eccentricities and
 * orientations become points of element fields, each field held by one property word. The first
 * vector for a word creates its field and hands the word to the linked sets, so a link has to be
 * added before that first vector to receive it. The angle record of the material is applied
 * separately, once the set has its material.
 */
#include "trans/krv7zep/deckmodel/zep_prop_set.h"

#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/material.h"
#include "trans/krv7zep/deckmodel/reader_stores.h"

#include <algorithm>
#include <cstdio>

CZepPropSet::CZepPropSet(int id, int dimensionality, int genericElemType, int geometricOption, int condensationOption,
                         int formulationOption, int laminationOption, int dofOption)
    : PropertySet(id, dimensionality, genericElemType, geometricOption, condensationOption, formulationOption,
                  laminationOption, dofOption) {}

// Copies the links as pointers, so the new set refers to the same linked sets; those sets gain no
// link back to it.
CZepPropSet::CZepPropSet(const CZepPropSet& other)
    : PropertySet(other),
      orientation_(other.orientation_),
      eccentricity_{other.eccentricity_[0], other.eccentricity_[1], other.eccentricity_[2]},
      transformation_(other.transformation_),
      linkedSets_(other.linkedSets_) {}

CZepPropSet::~CZepPropSet() = default;

void CZepPropSet::addElement(int elementId) { addElementById(elementId); }

void CZepPropSet::setEccentricityAndTransformation(int e1, int e2, int e3, int transformation) {
  eccentricity_[0] = e1;
  eccentricity_[1] = e2;
  eccentricity_[2] = e3;
  transformation_ = transformation;
}

void CZepPropSet::addVectorField(int wordId, const char* nameFormat, int elementId, const Vector& v) {
  const float xyz[3] = {v.x(), v.y(), v.z()};
  PropertyWord held;
  if (getWord(wordId, held)) {
    if (GTraC::Field* f = held.field()) f->addFieldPoint(elementId, xyz);
    return;
  }
  FieldStore& fields = fieldStore();
  // The next id after the fields held, clear of every id in use.
  const int fieldId = std::max(fields.entries(), fields.maxId()) + 1;
  auto* f = new GTraC::Field(fieldId);
  f->setDimensions(124, 3);
  char name[64];
  std::snprintf(name, sizeof name, nameFormat, id());
  f->setName(name);
  f->addFieldPoint(elementId, xyz);
  fields.insert(f);

  const PropertyWord word(wordId, -2, static_cast<DbObject*>(f));
  setWord(word);
  // The linked sets receive the same field pointer, so a point added later through one of them
  // shows in all that took the word. A linked set that already has the word keeps its own.
  for (size_t i = 0; i < linkedSets_.entries(); ++i) {
    CZepPropSet* other = linkedSets_[i];
    PropertyWord existing;
    if (other && !other->getWord(wordId, existing)) other->setWord(word);
  }
}

void CZepPropSet::addEccentricityField(int elementId, int end, const Vector& v) {
  switch (end) {
    case FirstNode:
      addVectorField(2081, "eccn_field_start_%d", elementId, v);
      break;
    case LastNode:
      addVectorField(2082, "eccn_field_end_%d", elementId, v);
      break;
    case MiddleNode:
      addVectorField(7613, "eccn_field_mid_%d", elementId, v);
      break;
    default:
      break;
  }
}

void CZepPropSet::addOrientationField(int elementId, const Vector& v) {
  orientation_ = v;
  addVectorField(6, "orient_field_%d", elementId, orientation_);
}

// Does nothing without a material or without a record under the material's id. For dimensionality
// 3, a frame id missing from the frame store adds no word.
void CZepPropSet::applyMaterialAngle(CZepReaderStores& model) {
  const GTraC::Material* m = material();
  if (!m) return;
  Mat_AngleStore angles = model.matAngleStore();
  const Mat_Angle* record = angles.find(m->id());
  if (!record) return;
  if (dimensionality() == 3) {
    if (GTraC::CoordFrame* frame = coordFrameStore().find(record->frameId())) setObjectWord(21, 9, frame);
  } else if (record->hasDirection()) {
    setVectorWord(20, 2, record->direction());
  }
}
