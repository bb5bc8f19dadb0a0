// The reverse direction's property set: words are added only when absent,
// per-element eccentricities and orientations are collected into element
// fields, and sets split from one another stay linked.
#pragma once

#include "platform/rw/rwordvec.h"
#include "trans/gtrac/model/model_util.h"
#include "trans/gtrac/model/property_set.h"

class CZepReaderStores;

class CZepPropSet : public PropertySet {
 public:
  // Element ends of an eccentricity.
  enum { FirstNode = 0, LastNode = 1, MiddleNode = 2 };

  CZepPropSet(int id, int dimensionality, int genericElemType, int geometricOption, int condensationOption,
              int formulationOption, int laminationOption, int dofOption);
  CZepPropSet(const CZepPropSet& other);
  ~CZepPropSet() override;

  const Vector& orientation() const { return orientation_; }

  void addLinkedSet(CZepPropSet* set) { linkedSets_.append(set); }
  // Bounds-checked (RWBoundsErr).
  CZepPropSet* linkedSet(int i) const { return linkedSets_[static_cast<size_t>(i)]; }
  int linkedSetCount() const { return static_cast<int>(linkedSets_.entries()); }

  // The element (a placeholder when absent from the element store) joins
  // this set.
  void addElement(int elementId);
  // The first three eccentricity numbers and the transformation number of
  // the reference card of the element added last.
  void setEccentricityAndTransformation(int e1, int e2, int e3, int transformation);
  int eccentricityNumber(int k) const { return eccentricity_[k]; }  // k = 0, 1, 2
  int transformationNumber() const { return transformation_; }

  // Adds the element's eccentricity at one end to the set's eccentricity
  // field (word 2081, 2082 or 7613), creating the field and the word, also
  // in the linked sets, the first time.
  void addEccentricityField(int elementId, int end, const Vector& v);
  // Keeps v as the orientation and adds it to the orientation field (word 6).
  void addOrientationField(int elementId, const Vector& v);
  // Applies the angle record of the set's material: word 21 (frame) for a
  // solid set, word 20 (direction) for any other.
  void applyMaterialAngle(CZepReaderStores& model);

 private:
  void addVectorField(int wordId, const char* nameFormat, int elementId, const Vector& v);

  Vector orientation_;
  int eccentricity_[3] = {0, 0, 0};
  int transformation_ = 0;
  RWTValOrderedVector<CZepPropSet*> linkedSets_;
};
