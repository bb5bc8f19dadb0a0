/*
 * Keeps materials in memory with their property values, constitutive models, plies and the
 * property sets that refer to them. The short constructor, which the store uses for new objects,
 * makes a placeholder to be filled later, while the long one is complete at once. Values, models
 * and plies are held and handed out as copies, but the fields, ply materials and property sets
 * behind them are pointers shared with other objects. Adding a ply also passes the laminate's
 * property sets on to the ply's material.
 */
#include "trans/gtrac/model/material.h"

#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/property_set.h"

#include <iostream>

// ---- MaterialWord ----

MaterialWord::MaterialWord() : DbObject(999) {}

// A field id of 0 or less means a plain constant. The value is stored in either case, so check
// field() before relying on it.
MaterialWord::MaterialWord(int wordId, int fieldId, float value)
    : DbObject(wordId), field_(fieldId > 0 ? fieldStore().findOrCreate(fieldId) : nullptr), value_(value) {
  setIncomplete(false);
}

MaterialWord::~MaterialWord() = default;

// ---- MatlConstModel ----

GTraC::MatlConstModel::MatlConstModel() : DbObject(999) {}

GTraC::MatlConstModel::MatlConstModel(int id) : DbObject(id) {}

GTraC::MatlConstModel::MatlConstModel(int id, int m1, int m2, int m3, int m4, int m5)
    : DbObject(id), magic_{m1, m2, m3, m4, m5} {
  setIncomplete(false);
}

GTraC::MatlConstModel::~MatlConstModel() = default;

// ---- Material ----

namespace GTraC {

Material::Material(int id, int category, int linearity, int directionality, int materialType)
    : DbObject(id),
      category_(category),
      linearity_(linearity),
      directionality_(directionality),
      materialType_(materialType) {}

Material::Material(int id, int category, int linearity, int directionality, int materialType, const char* name,
                   const char* description)
    : DbObject(id),
      name_(name),
      description_(description),
      category_(category),
      linearity_(linearity),
      directionality_(directionality),
      materialType_(materialType) {
  setIncomplete(false);
}

Material::Material(const Material& o)
    : DbObject(o),
      name_(o.name_),
      description_(o.description_),
      category_(o.category_),
      linearity_(o.linearity_),
      directionality_(o.directionality_),
      materialType_(o.materialType_),
      words_(o.words_),
      constModels_(o.constModels_),
      plies_(o.plies_),
      propertySets_(o.propertySets_),
      laminateConvention_(o.laminateConvention_),
      laminateOffsetFlag_(o.laminateOffsetFlag_),
      laminateOffset_(o.laminateOffset_) {}

// The base is built from the id alone, so other DbObject state of the source is not carried over,
// unlike in the copy constructor above. The pointer must not be null.
Material::Material(const Material* o)
    : DbObject(o->id()),
      name_(o->name()),
      description_(o->description()),
      category_(o->category()),
      linearity_(o->linearity()),
      directionality_(o->directionality()),
      materialType_(o->materialType()),
      words_(o->words_),
      constModels_(o->constModels_),
      plies_(o->plies_),
      laminateConvention_(o->laminateConvention()),
      laminateOffsetFlag_(o->laminateOffsetFlag()),
      laminateOffset_(o->laminateOffset()) {}

Material::~Material() = default;

Material* Material::clone() const { return new Material(*this); }

// Without any values it prints a message and returns a word with id 0, no field and the default
// value, so callers should check numWords or the id before using it.
MaterialWord Material::wordAt(int i) const {
  if (words_.isEmpty()) {
    std::cout << "Material [" << name_.data() << "] has no values set." << std::endl;
    MaterialWord w;
    w.setId(0);
    return w;
  }
  return words_[static_cast<size_t>(i)];
}

// The first word with the id wins, and out is left untouched when there is none.
bool Material::getWord(int wordId, MaterialWord& out) const {
  for (size_t i = 0; i < words_.entries(); ++i) {
    if (words_[i].id() == wordId) {
      out = words_[i];
      return true;
    }
  }
  return false;
}

GTraC::MatlConstModel Material::constModel(int i) const {
  if (constModels_.isEmpty()) {
    // The id and the property sets that name the material, by which the user finds its cards.
    std::cout << "Material [" << name_.data() << "] has no constitutive model. (material " << id();
    // At most ten sets are listed: with 12 the message shows ten ids followed by an ellipsis.
    for (size_t k = 0; k < propertySets_.entries() && k < 10; ++k)
      std::cout << (k == 0 ? "; property set " : ", ") << propertySets_[k]->id();
    if (propertySets_.entries() > 10) std::cout << ", ...";
    std::cout << ")" << std::endl;
    return GTraC::MatlConstModel(0);
  }
  return constModels_[static_cast<size_t>(i)];
}

void Material::addConstModel(const GTraC::MatlConstModel& model) {
  if (!constModels_.contains(model)) constModels_.append(model);
}

// The list is cleared before other is read, so other must be a different material.
void Material::copyConstModels(const Material& other) {
  constModels_.clear();
  for (size_t i = 0; i < other.constModels_.entries(); ++i) constModels_.append(other.constModels_[i]);
}

// Passes on the property sets known at this moment. Sets added to the laminate later do not reach
// its ply materials unless shareReferencingSets is called for them.
void Material::addPly(const Ply& ply) {
  plies_.append(ply);
  shareReferencingSets(ply.material());
}

void Material::shareReferencingSets(Material* plyMaterial) {
  if (!plyMaterial) return;
  for (size_t i = 0; i < propertySets_.entries(); ++i) plyMaterial->addPropertySet(propertySets_[i]);
}

void Material::addPropertySet(PropertySet* set) {
  if (!set || propertySets_.contains(set)) return;
  propertySets_.insert(set);
}

// Gives 1 when the set was removed, -1 when it was not listed and 0 for null.
int Material::removePropertySet(PropertySet* set) {
  if (!set) return 0;
  if (!propertySets_.remove(set)) return -1;
  return 1;
}

}  // namespace GTraC

GTraC::Material* MaterialStore::newObject(int id) { return new GTraC::Material(id, 0, 0, 0, 0); }

MaterialStore& materialStore() {
  // Never destroyed: the objects it holds stay reachable to the end.
  static MaterialStore& store = *new MaterialStore;
  return store;
}
