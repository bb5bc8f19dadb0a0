// Materials of the neutral model, with their property values, constitutive
// models and laminate plies.
#pragma once

#include "platform/rw/rwcstring.h"
#include "platform/rw/rwordvec.h"
#include "platform/rw/rwsortvec.h"
#include "trans/gtrac/model/db_object.h"

class MaterialStore;
class PropertySet;

namespace GTraC {
class Field;
class Material;
}  // namespace GTraC

// A material property value: a constant, or a field.
class MaterialWord : public DbObject {
 public:
  MaterialWord();
  // The field (id > 0) is found or created in the field store.
  MaterialWord(int wordId, int fieldId, float value);
  MaterialWord(const MaterialWord&) = default;
  MaterialWord& operator=(const MaterialWord&) = default;
  virtual ~MaterialWord();

  float value() const { return value_; }
  GTraC::Field* field() const { return field_; }
  // Creates the value for the material in the database.
  void dbPut(int materialId) const;

 private:
  GTraC::Field* field_ = nullptr;
  float value_ = 0.546f;
};

namespace GTraC {

// An active constitutive model of a material.
class MatlConstModel : public DbObject {
 public:
  MatlConstModel();
  explicit MatlConstModel(int id);
  MatlConstModel(int id, int m1, int m2, int m3, int m4, int m5);
  MatlConstModel(const MatlConstModel&) = default;
  MatlConstModel& operator=(const MatlConstModel&) = default;
  virtual ~MatlConstModel();

  // The i-th value (1 to 5) as the database gives it.
  int magicNumber(int i) const { return (i >= 1 && i <= 5) ? magic_[i - 1] : 0; }
  int code() const { return id(); }
  int option(int i) const { return magicNumber(i); }
  // Creates the definition and the active specified row for the material.
  void dbPut(int materialId) const;

 private:
  int magic_[5] = {0, 0, 0, 0, 0};
};

}  // namespace GTraC

// A laminate ply.
class Ply {
 public:
  Ply() = default;
  Ply(GTraC::Material* material, float thickness, float angle)
      : material_(material), thickness_(thickness), angle_(angle) {}
  GTraC::Material* material() const { return material_; }
  float thickness() const { return thickness_; }
  float angle() const { return angle_; }
  void setMaterial(GTraC::Material* m) { material_ = m; }
  void setThickness(float t) { thickness_ = t; }
  void setAngle(float a) { angle_ = a; }
  bool operator==(const Ply& o) const {
    return material_ == o.material_ && thickness_ == o.thickness_ && angle_ == o.angle_;
  }

 private:
  GTraC::Material* material_ = nullptr;
  float thickness_ = 0.0f;
  float angle_ = 0.0f;
};

namespace GTraC {

class Material : public DbObject {
 public:
  // Incomplete placeholder form.
  Material(int id, int category, int linearity, int directionality, int materialType);
  // Complete material.
  Material(int id, int category, int linearity, int directionality, int materialType, const char* name,
           const char* description);
  Material(const Material& other);
  // Member-by-member copy; the property-set list starts empty.
  explicit Material(const Material* other);
  Material& operator=(const Material&) = delete;
  virtual ~Material();

  virtual Material* clone() const;

  const RWCString& name() const { return name_; }
  void setName(const char* name) { name_ = name; }
  void setDescription(const char* text) { description_ = text; }
  const RWCString& description() const { return description_; }
  int category() const { return category_; }
  int linearity() const { return linearity_; }
  int directionality() const { return directionality_; }
  // 1 for a laminate built from plies.
  int materialType() const { return materialType_; }
  void setMaterialType(int type) { materialType_ = type; }
  int laminateConvention() const { return laminateConvention_; }
  int laminateOffsetFlag() const { return laminateOffsetFlag_; }
  void setLaminateOffsetFlag(int flag) { laminateOffsetFlag_ = flag; }
  float laminateOffset() const { return laminateOffset_; }
  void setLaminateOffset(float offset) { laminateOffset_ = offset; }

  int numWords() const { return static_cast<int>(words_.entries()); }
  MaterialWord wordAt(int i) const;
  void addWord(const MaterialWord& w) { words_.append(w); }
  bool getWord(int wordId, MaterialWord& out) const;

  int numConstModels() const { return static_cast<int>(constModels_.entries()); }
  GTraC::MatlConstModel constModel(int i) const;
  // Appends the model unless one with the same id is held.
  void addConstModel(const GTraC::MatlConstModel& model);
  // Replaces this material's constitutive models by copies of other's.
  void copyConstModels(const Material& other);

  int numPlies() const { return static_cast<int>(plies_.entries()); }
  // Bounds-checked (RWBoundsErr).
  Ply plyAt(int i) const { return plies_[static_cast<size_t>(i)]; }
  Ply ply(int i) const { return plyAt(i); }
  // Appends the ply and lists this material's property sets with its material.
  void addPly(const Ply& ply);
  void shareReferencingSets(Material* plyMaterial);

  void addPropertySet(PropertySet* set);
  int removePropertySet(PropertySet* set);
  int numPropertySets() const { return static_cast<int>(propertySets_.entries()); }
  PropertySet* propertySetAt(int i) const { return propertySets_[static_cast<size_t>(i)]; }

  // Reads every incomplete material of the store (and the ply materials
  // that reading creates); the number read.
  static int dbGetReferenced(MaterialStore& store);

  // Reads the material with its values, models and plies; marks it complete.
  void dbGet();
  // Creates the material (renamed once on a duplicate name); it takes the
  // database id. 0 for an unread placeholder, else 1.
  int dbPut();
  // A copy under newId (0: the store's largest id + 1, written back) named
  // with ".copy"; not inserted into the store.
  Material* copyForOverwrite(int& newId) const;
  Material* copyForOverwrite() const {
    int newId = 0;
    return copyForOverwrite(newId);
  }
  // The id becomes the number after the first "." of the name, when given.
  void setIdFromName();

 private:
  RWCString name_;
  RWCString description_;
  int category_;
  int linearity_;
  int directionality_;
  int materialType_;
  // Room for the words and constitutive models of a typical material; plies are rarer and get
  // room when the first arrives.
  RWTValOrderedVector<MaterialWord> words_ = RWTValOrderedVector<MaterialWord>(16);
  RWTValOrderedVector<GTraC::MatlConstModel> constModels_ = RWTValOrderedVector<GTraC::MatlConstModel>(2);
  RWTValOrderedVector<Ply> plies_ = RWTValOrderedVector<Ply>(0);
  RWTValSortedVector<PropertySet*> propertySets_;
  int laminateConvention_ = 1;
  int laminateOffsetFlag_ = 1;
  float laminateOffset_ = 0.0f;
};

}  // namespace GTraC

class MaterialStore : public DbObjectStore<GTraC::Material> {
 public:
  MaterialStore() : DbObjectStore<GTraC::Material>(64) {}
  GTraC::Material* newObject(int id) override;

  // Reads every material of the database; the number read.
  int dbGetAll();
  // Writes the plain materials, then the laminates; the number written.
  int dbPutAll();
  // Ids from the numbers the names carry; false, nothing changed, when a
  // name has none, or a number is 0 or repeated.
  bool idsFromNames();
};

MaterialStore& materialStore();
