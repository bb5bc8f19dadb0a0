/*
 * Keeps element properties in memory: typed values grouped into sets, with the elements they apply
 * to. A value sits in the integer, vector, text or object slot, and the type code together with
 * refKind_ decides which slot is read and what the untyped object pointer is cast to. Sets find
 * words by linear search on the word id, and the typed setters funnel through setWord, which
 * stamps the owner. That owner link matters later, because evaluating a field walks the owning
 * set's elements. Objects are held as plain pointers and are not freed here.
 */
#include "trans/gtrac/model/property_set.h"

#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/node.h"

#include <cstdlib>
#include <iostream>

// ---- PropertyWord ----

PropertyWord::PropertyWord() : DbObject(999) {}

// The data type stays 1 until dbGet or a setter changes it; readDefinition builds its words this
// way and then fills them.
PropertyWord::PropertyWord(int wordId) : DbObject(wordId) {}

PropertyWord::PropertyWord(int wordId, int dataType) : DbObject(wordId), dataType_(dataType) {}

PropertyWord::PropertyWord(int wordId, int dataType, int value)
    : DbObject(wordId), intValue_(value), dataType_(dataType) {}

// A real lives in the x component, which is where realValue() reads it; intValue_ stays 0.
PropertyWord::PropertyWord(int wordId, int dataType, float value)
    : DbObject(wordId), vector_(value, 0.0f, 0.0f), dataType_(dataType) {}

PropertyWord::PropertyWord(int wordId, int dataType, const char* text)
    : DbObject(wordId), text_(text), dataType_(dataType) {}

PropertyWord::PropertyWord(int wordId, int dataType, const Vector& v)
    : DbObject(wordId), vector_(v.x(), v.y(), v.z()), dataType_(dataType) {}

// The type also goes into refKind_, so a negative type makes the word field-valued: with -1,
// dataType() gives -1 and field() returns the object.
PropertyWord::PropertyWord(int wordId, int dataType, DbObject* object)
    : DbObject(wordId), object_(object), dataType_(dataType), refKind_(dataType) {}

// A refKind_ of 9 marks the object as a coordinate frame beside the vector. Being positive, it
// leaves dataType() at the plain type, so coordFrameRef() finds the frame for type 2.
PropertyWord::PropertyWord(int wordId, int dataType, const Vector& v, DbObject* object)
    : DbObject(wordId), vector_(v.x(), v.y(), v.z()), object_(object), dataType_(dataType), refKind_(9) {}

PropertyWord::~PropertyWord() = default;

GTraC::Field* PropertyWord::field() const {
  // The sign is dropped because setField stores the negative code in dataType_, while dbGet stores
  // the positive one and puts the sign in refKind_ alone.
  const int t = std::abs(dataType_);
  if (((t == 1 || t == 2 || t == 7) && refKind_ < 0) || t == 6) return static_cast<GTraC::Field*>(object_);
  return nullptr;
}

GTraC::Material* PropertyWord::materialRef() const {
  return dataType() == 5 ? static_cast<GTraC::Material*>(object_) : nullptr;
}

GTraC::Node* PropertyWord::nodeRef() const { return dataType() == 8 ? static_cast<GTraC::Node*>(object_) : nullptr; }

GTraC::CoordFrame* PropertyWord::coordFrameRef() const {
  // A vector given by a field reports -2 here, not 2, so its field is not cast to a frame.
  const int t = dataType();
  return (t == 9 || t == 2) ? static_cast<GTraC::CoordFrame*>(object_) : nullptr;
}

void PropertyWord::setField(GTraC::Field* f) {
  object_ = f;
  if (!f) {
    refKind_ = 0;
    return;
  }
  // Entity type and component count pick the code: type 124 with one component gives -1, type 123
  // with one gives -7, and three components give -2 for either.
  if (f->entityType() == 123 && f->components() == 1)
    refKind_ = -7;
  else if (f->entityType() == 124 && f->components() == 1)
    refKind_ = -1;
  else if (f->components() == 3)
    refKind_ = -2;
  dataType_ = refKind_;
}

int PropertyWord::compare(const PropertyWord& b) const {
  if (id() != b.id()) return -1;
  const int type = dataType();
  if (type != b.dataType()) return -2;
  // Field-valued words are equal only when they share the same field object; the values of two
  // fields are not compared.
  if (type < 0) {
    if (refKind_ != b.refKind_) return -3;
    if (object_ == b.object_) return 0;
    return refKind_;
  }
  switch (type) {
    case 1:
    case 7:
      return realValue() == b.realValue() ? 0 : type;
    case 2:
      // The frame is checked before the components, since equal components in different frames are
      // different vectors.
      if (object_ != b.object_) return -9;
      return vector_.differs(b.vector_.x(), b.vector_.y(), b.vector_.z()) ? 2 : 0;
    case 3:
    case 11:
    case 12:
      return intValue_ == b.intValue_ ? 0 : type;
    case 4:
      return text_.compareTo(b.text_) != 0 ? type : 0;
    // For the remaining types, such as 5 for materials, matching id and type are enough; the
    // objects are not compared.
    default:
      return 0;
  }
}

// ---- PropertySet ----

PropertySet::PropertySet(int id, int dimensionality, int genericElemType, int geometricOption, int condensationOption,
                         int formulationOption, int laminationOption, int dofOption)
    : DbObject(id),
      DbObjectStore<GTraC::Element>(64),
      dimensionality_(dimensionality),
      dofOption_(dofOption),
      condensationOption_(condensationOption),
      formulationOption_(formulationOption),
      laminationOption_(laminationOption),
      genericElemType_(genericElemType),
      geometricOption_(geometricOption) {
  setIncomplete(false);
}

// Words are copied with their object pointers, so the copy shares fields, materials and frames
// with the source. The words' owner must be reset, or evaluateField would walk the source set's
// elements.
PropertySet::PropertySet(const PropertySet& o)
    : DbObject(o),
      DbObjectStore<GTraC::Element>(o),
      name_(o.name_),
      dimensionality_(o.dimensionality_),
      dofOption_(o.dofOption_),
      condensationOption_(o.condensationOption_),
      formulationOption_(o.formulationOption_),
      laminationOption_(o.laminationOption_),
      genericElemType_(o.genericElemType_),
      geometricOption_(o.geometricOption_),
      words_(o.words_),
      valueColumns_(o.valueColumns_),
      elementValues_(o.elementValues_),
      prop_set_defn_id_(o.prop_set_defn_id_),
      needPropSetEveryElem_(o.needPropSetEveryElem_),
      orientationFromText_(o.orientationFromText_) {
  // The copied words belong to the copy.
  for (size_t i = 0; i < words_.entries(); ++i) words_[i].setOwner(this);
}

PropertySet::~PropertySet() = default;

PropertySet* PropertySet::clone() const { return new PropertySet(*this); }

bool PropertySet::getWord(int wordId, PropertyWord& out) const {
  for (size_t i = 0; i < words_.entries(); ++i) {
    if (words_[i].id() == wordId) {
      out = words_[i];
      return true;
    }
  }
  return false;
}

// An overwritten word moves to the end of the list, whereas replaceWord keeps its place; the order
// matters because the element value table follows it.
void PropertySet::setWord(const PropertyWord& word) {
  for (size_t i = 0; i < words_.entries(); ++i) {
    if (words_[i].id() == word.id()) {
      std::cout << "Overwriting property word [" << word.id() << "] value in pset " << name_.data() << std::endl;
      words_.removeAt(i);
      break;
    }
  }
  PropertyWord w(word);
  w.setOwner(this);
  words_.append(w);
}

int PropertySet::removeWord(int wordId) {
  for (size_t i = 0; i < words_.entries(); ++i) {
    if (words_[i].id() == wordId) {
      words_.removeAt(i);
      return 1;
    }
  }
  return 0;
}

namespace {

// The set's word of that id, or null; the word is not copied.
const PropertyWord* psetWord(const PropertySet& s, int wordId) {
  // The result points into the set's word list, so use it before any word is added or removed.
  for (int i = 0, n = s.numWords(); i < n; ++i)
    if (s.wordAt(i).id() == wordId) return &s.wordAt(i);
  return nullptr;
}

bool psetHasWord(const PropertySet& s, int wordId) { return psetWord(s, wordId) != nullptr; }

}  // namespace

// A word already present wins silently, without the notice setWord prints. The C++ type of the
// value selects the constructor and thereby the slot.
void PropertySet::setIntegerWord(int wordId, int type, int value) {
  if (!psetHasWord(*this, wordId)) setWord(PropertyWord(wordId, type, value));
}

void PropertySet::setRealWord(int wordId, int type, float value) {
  if (!psetHasWord(*this, wordId)) setWord(PropertyWord(wordId, type, value));
}

void PropertySet::setStringWord(int wordId, int type, const char* text) {
  if (!psetHasWord(*this, wordId)) setWord(PropertyWord(wordId, type, text));
}

void PropertySet::setVectorWord(int wordId, int type, const Vector& v) {
  if (!psetHasWord(*this, wordId)) setWord(PropertyWord(wordId, type, v));
}

void PropertySet::setObjectWord(int wordId, int type, DbObject* object) {
  if (!psetHasWord(*this, wordId)) setWord(PropertyWord(wordId, type, object));
}

int PropertySet::replaceWord(const PropertyWord& word) {
  for (size_t i = 0; i < words_.entries(); ++i) {
    if (words_[i].id() == word.id()) {
      words_[i] = word;
      // The assignment also copied the argument's owner, so it is set back to this set.
      words_[i].setOwner(this);
      return 1;
    }
  }
  return 0;
}

// The set's material is word 13, and it counts only when that word has type 5.
GTraC::Material* PropertySet::material() const {
  const PropertyWord* w = psetWord(*this, 13);
  if (!w || w->dataType() != 5) return nullptr;
  return static_cast<GTraC::Material*>(w->object());
}

// An existing word 13 is kept; use replaceMaterial to change it. The material's own list of
// property sets is not updated here, so callers such as readDefinition call addPropertySet
// themselves.
void PropertySet::setMaterial(GTraC::Material* m) {
  if (!psetHasWord(*this, 13)) setWord(PropertyWord(13, 5, static_cast<DbObject*>(m)));
}

// Every type 5 word holding the old material is changed, not just word 13.
void PropertySet::replaceMaterial(GTraC::Material* oldMaterial, GTraC::Material* newMaterial) {
  for (size_t i = 0; i < words_.entries(); ++i) {
    const PropertyWord& w = words_[i];
    if (w.dataType() == 5 && w.object() == static_cast<DbObject*>(oldMaterial)) {
      // Built before removeAt because w refers to the entry about to go; inserting at the same
      // index keeps the word order.
      PropertyWord nw(w.id(), 5, static_cast<DbObject*>(newMaterial));
      nw.setOwner(this);
      words_.removeAt(i);
      words_.insertAt(i, nw);
    }
  }
}

// Makes both links, the set's element list and the element's pointer back to the set.
void PropertySet::addElementById(int elementId) {
  GTraC::Element* e = elementStore().findOrCreate(elementId);
  insert(e);
  e->setPropertySet(this);
}

// Here -1 means any. For example, matches(7, 2, -1, -1, -1, -1, 4) accepts a set of dimensionality
// 2 whose material has id 4, whatever its own id. A set without a material fails whenever a
// material id is asked for.
bool PropertySet::matches(int /*id*/, int dimensionality, int formulationOption, int condensationOption,
                          int geometricOption, int laminationOption, int materialId) const {
  if (dimensionality != -1 && dimensionality != dimensionality_) return false;
  if (formulationOption != -1 && formulationOption != formulationOption_) return false;
  if (condensationOption != -1 && condensationOption != condensationOption_) return false;
  if (geometricOption != -1 && geometricOption != geometricOption_) return false;
  if (laminationOption != -1 && laminationOption != laminationOption_) return false;
  if (materialId != -1) {
    const GTraC::Material* m = material();
    if (!m || m->id() != materialId) return false;
  }
  return true;
}

// ---- store ----

PropertySet* PropertySetStore::newObject(int id) { return new PropertySet(id, 1, 0, 0, 0, 0, 0, 0); }

// The local static is made at the first call, so callers do not depend on the initialization order
// of globals.
PropertySetStore& propertySetStore() {
  // Never destroyed: the objects it holds stay reachable to the end.
  static PropertySetStore& store = *new PropertySetStore;
  return store;
}
