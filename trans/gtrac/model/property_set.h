// Element property sets and their property words.
#pragma once

#include "platform/rw/rwcstring.h"
#include "platform/rw/rwordvec.h"
#include "trans/gtrac/model/db_object.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/model_util.h"

class Beam;
class PropertySet;
class PropertySetStore;

namespace GTraC {
class Field;
class Material;
class Node;
class CoordFrame;
}  // namespace GTraC

// One property value: the word id (the property id) with a typed value.
// Data types: 1 real, 2 vector, 3 integer, 4 text, 5 material, 6 list of
// reals as a field, 7 real (nodal-field form), 8 node, 9 coordinate frame,
// 11 and 12 beam section; -1, -2 and -7 mark values given by a field.
class PropertyWord : public DbObject {
 public:
  PropertyWord();
  explicit PropertyWord(int wordId);
  PropertyWord(int wordId, int dataType);
  PropertyWord(int wordId, int dataType, int value);
  PropertyWord(int wordId, int dataType, float value);
  PropertyWord(int wordId, int dataType, const char* text);
  PropertyWord(int wordId, int dataType, const Vector& v);
  PropertyWord(int wordId, int dataType, DbObject* object);
  PropertyWord(int wordId, int dataType, const Vector& v, DbObject* object);
  PropertyWord(const PropertyWord&) = default;
  PropertyWord& operator=(const PropertyWord&) = default;
  virtual ~PropertyWord();

  // refKind when negative, else the data type.
  int dataType() const { return refKind_ < 0 ? refKind_ : dataType_; }
  int rawDataType() const { return dataType_; }
  int refKind() const { return refKind_; }
  int intValue() const { return intValue_; }
  float realValue() const { return vector_.x(); }
  Vector vectorValue() const { return vector_; }
  RWCString name() const { return text_; }
  DbObject* object() const { return object_; }
  GTraC::Field* field() const;
  GTraC::Material* materialRef() const;
  GTraC::Node* nodeRef() const;
  GTraC::CoordFrame* coordFrameRef() const;
  Beam* beamRef() const;
  void setIntValue(int v) { intValue_ = v; }
  // The field evaluated at the owner's elements, c floats per element.
  const RWTValOrderedVector<float>& elementValues() const { return elementValues_; }

  // Fills the word (its id set) from the region's value row.
  void dbGet(int regionId);
  // Writes the word as a value row of the region; the database status.
  int dbPut(int regionId);
  // Evaluates the word's field at the owner set's elements; the evaluator's
  // status, and no element values when it is not 0.
  int evaluateField();
  // The word's value at an element of its owner set: the evaluated field
  // value when there is one, else the word's own value.
  float realAt(const GTraC::Element* e) const;
  Vector vectorAt(const GTraC::Element* e) const;
  // A field constant within the tolerance becomes the word's plain value
  // (with warnings); the field is marked not to be imported.
  void replaceConstantField(float tolerance);
  PropertySet* owner() const { return owner_; }

  void setRealValue(float v) { vector_.set(v, 0.0f, 0.0f); }
  void setVectorValue(const Vector& v) { vector_ = v; }
  void setOwner(PropertySet* set) { owner_ = set; }
  void setDataType(int type) { dataType_ = type; }
  void setRefKind(int kind) { refKind_ = kind; }
  // Makes the word field-valued (or plain, for null).
  void setField(GTraC::Field* f);

  // 0 when equal; see the comparison rules of the model.
  int compare(const PropertyWord& other) const;

 private:
  int intValue_ = 0;
  Vector vector_;
  DbObject* object_ = nullptr;
  RWCString text_;
  int dataType_ = 1;
  int refKind_ = 0;
  PropertySet* owner_ = nullptr;
  RWTValOrderedVector<float> elementValues_;
};

class PropertySet : public DbObject, public DbObjectStore<GTraC::Element> {
 public:
  PropertySet(int id, int dimensionality, int genericElemType, int geometricOption, int condensationOption,
              int formulationOption, int laminationOption, int dofOption);
  PropertySet(const PropertySet& other);
  PropertySet& operator=(const PropertySet&) = delete;
  ~PropertySet() override;

  virtual PropertySet* clone() const;

  const RWCString& name() const { return name_; }
  void setName(const char* name) { name_ = name; }

  int dimensionality() const { return dimensionality_; }
  int dofOption() const { return dofOption_; }
  int condensationOption() const { return condensationOption_; }
  int propType() const { return condensationOption_; }
  int formulationOption() const { return formulationOption_; }
  int laminationOption() const { return laminationOption_; }
  int genericElemType() const { return genericElemType_; }
  int geometricOption() const { return geometricOption_; }
  void setDimensionality(int v) { dimensionality_ = v; }
  void setDofOption(int v) { dofOption_ = v; }
  void setCondensationOption(int v) { condensationOption_ = v; }
  void setFormulationOption(int v) { formulationOption_ = v; }
  void setLaminationOption(int v) { laminationOption_ = v; }
  void setGenericElemType(int v) { genericElemType_ = v; }
  void setGeometricOption(int v) { geometricOption_ = v; }
  int needPropSetEveryElem() const { return needPropSetEveryElem_; }
  int orientationFromText() const { return orientationFromText_; }
  int propSetDefnId() const { return prop_set_defn_id_; }
  // The set's elements carry their own orientation.
  void setElementOrientation() { needPropSetEveryElem_ = 1; }
  void setOrientationFromText(int flag) { orientationFromText_ = flag; }

  // With needPropSetEveryElem and word 20: word 20 becomes a field of the
  // orientation at every element (named after the set with "_ang"); 1, or
  // 0 when the set is left alone.
  int convertOrientationToField();
  int makeAngleField() { return convertOrientationToField(); }
  void replaceConstantFields(float tolerance);
  // Debug listing on standard output.
  void dump() const;

  int numWords() const { return static_cast<int>(words_.entries()); }
  // Bounds-checked (RWBoundsErr).
  const PropertyWord& wordAt(int i) const { return words_[static_cast<size_t>(i)]; }
  // Copies the first word with the id into out; false when there is none.
  bool getWord(int wordId, PropertyWord& out) const;
  // Replaces a word with the same id (with a notice), then appends.
  void setWord(const PropertyWord& word);
  // Each adds a word only when the set has none with that id.
  void setIntegerWord(int wordId, int type, int value);
  void setRealWord(int wordId, int type, float value);
  void setStringWord(int wordId, int type, const char* text);
  void setVectorWord(int wordId, int type, const Vector& v);
  void setObjectWord(int wordId, int type, DbObject* object);
  // Overwrites the first word with the same id: 1, or 0 when none.
  int replaceWord(const PropertyWord& word);
  // Removes the first word with the id (its object reference goes with it):
  // 1, or 0 when none.
  int removeWord(int wordId);

  GTraC::Material* material() const;
  void setMaterial(GTraC::Material* m);
  void replaceMaterial(GTraC::Material* oldMaterial, GTraC::Material* newMaterial);

  // The element (found or created in the element store) joins this set.
  void addElementById(int elementId);

  // Every argument other than -1 equals the set's value (id not compared).
  bool matches(int id, int dimensionality, int formulationOption, int condensationOption, int geometricOption,
               int laminationOption, int materialId) const;

  // Reads every property region of the database into the store; the
  // number of sets read.
  static int dbGet(PropertySetStore& store);
  // Reads the regions of the elements held in the element store.
  static int dbGetReferenced(PropertySetStore& store);

  // -1 when only one of the sets has the word, 0 when neither has it, else
  // PropertyWord::compare of the two words.
  int compareWord(int wordId, const PropertySet& other) const;

  // Reads the region of the set's id; missing elements become placeholders.
  virtual void dbGetRegion();
  // Evaluates the field-valued words at all elements of the set into the
  // value table: one block of n floats per scalar word and of 3n per vector
  // word, in word order.
  virtual void buildElementValues();
  // Position of the element in the set's sorted elements (cache not
  // merged); -1 when the set does not hold it there.
  virtual int elementIndex(const GTraC::Element* e) const;
  // The field-valued words take their values at table position p (left
  // as they are when p is outside the table).
  virtual void wordValuesAt(const GTraC::Element* e, int p);
  virtual void wordValuesFor(const GTraC::Element* e);
  int valueColumns() const { return valueColumns_; }
  const RWTValOrderedVector<float>& elementValues() const { return elementValues_; }
  // The same, adding only elements the element store holds and evaluating
  // no fields.
  void dbGetKnownElements();
  // Writes the set as a new region; the region id, or 0 when not written.
  int dbPut();
  // Elements of the set's region (run-wide index); the database status.
  int elementIds(int& count, const int*& ids) const;
  // The id becomes the number after the first "." of the name, when given.
  void setIdFromName();

 private:
  RWCString name_;
  int dimensionality_;
  int dofOption_;
  int condensationOption_;
  int formulationOption_;
  int laminationOption_;
  int genericElemType_;
  int geometricOption_;
  // Room for the words of a typical set; per-element values get room when the first arrives.
  RWTValOrderedVector<PropertyWord> words_ = RWTValOrderedVector<PropertyWord>(16);
  int valueColumns_ = 0;
  RWTValOrderedVector<float> elementValues_ = RWTValOrderedVector<float>(0);
  int prop_set_defn_id_ = 0;
  void readRegion(bool knownElementsOnly);
  // The region's name, options and words.
  void readDefinition();
  // Dimensionality and property set definition from the element type of the region's first element.
  void readElementKind(int firstElementId);
  // dbGetReferenced when the element store holds every element of the database and the set store
  // is empty: the sets' element lists are filled from two walks of the element store. False, with
  // nothing read, when the regions cannot be had that way.
  static bool readRegionsOfAllElements(PropertySetStore& store, int& read);

  int needPropSetEveryElem_ = 0;
  int orientationFromText_ = 0;
};

class PropertySetStore : public DbObjectStore<PropertySet> {
 public:
  PropertySetStore() : DbObjectStore<PropertySet>(64) {}
  PropertySet* newObject(int id) override;

  // Reads every region of the database; the number read.
  int dbGetAllRegions();
  // Reads every incomplete set; the number read.
  int dbGetIncomplete();
  // Writes every complete set as a new region; incomplete ones are
  // reported. 0.
  int dbPutAll();
  // Ids from the numbers the names carry; false, nothing changed, when a
  // name has none, or a number is 0 or repeated.
  bool idsFromNames();
  // Elements of a region from an index built once per run; the status of
  // the database reads.
  static int regionElements(int regionId, int& count, const int*& ids);
  static int regionElementCount(int regionId, int& count);

  // The set of that id for a material (0: any) and formulation (0: any);
  // found tells whether it fits (see lookupPropertySet).
  PropertySet* findVariant(bool& found, int id, int materialId, int formulation);
  // The same, making and inserting a renamed clone when no set fits.
  PropertySet* findOrCopyVariant(int id, int materialId, int formulation);
  // Fewer than two sets with the id: the first; else the first that
  // matches (-1 = any), or null.
  PropertySet* findMatching(int id, int dimensionality, int formulation, int condensation, int geometric,
                            int lamination, int materialId);
  // Writes "Duplicate property set IDs encountered: " and the id to standard output, the first time
  // in the run only.
  void noteDuplicateId(int id);
  // A translation starts: its first duplicate id is reported again.
  void startRun() { duplicateNoted_ = false; }
  int convertAllOrientations();
  void replaceAllConstantFields(float tolerance);
  void dumpAll();

 private:
  bool duplicateNoted_ = false;
};

PropertySetStore& propertySetStore();

// Copies the materials that property sets of different kinds share; the
// number of copies made.
int cloneSharedMaterials();

// Sorts ascending and keeps one copy of each value; count becomes the number
// kept.
void sortUniqueIds(int& count, int ids[]);

// findVariant on the process-wide property-set store.
PropertySet* lookupPropertySet(bool& carries, int id, int materialId, int formulation);
