// Element property sets and their property words.
#pragma once

#include "platform/rw/rwcstring.h"
#include "platform/rw/rwordvec.h"
#include "trans/gtrac/model/db_object.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/model_util.h"

class PropertySet;

namespace GTraC {
class Field;
class Material;
class Node;
class CoordFrame;
} // namespace GTraC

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
    ~PropertyWord() override;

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
};

class PropertySet : public DbObject, public DbObjectStore<GTraC::Element> {
public:
    PropertySet(int id, int dimensionality, int genericElemType, int geometricOption,
                int condensationOption, int formulationOption, int laminationOption,
                int dofOption);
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

    GTraC::Material* material() const;
    void setMaterial(GTraC::Material* m);
    void replaceMaterial(GTraC::Material* oldMaterial, GTraC::Material* newMaterial);

    // The element (found or created in the element store) joins this set.
    void addElementById(int elementId);

    // Every argument other than -1 equals the set's value (id not compared).
    bool matches(int id, int dimensionality, int formulationOption, int condensationOption,
                 int geometricOption, int laminationOption, int materialId) const;

private:
    RWCString name_;
    int dimensionality_;
    int dofOption_;
    int condensationOption_;
    int formulationOption_;
    int laminationOption_;
    int genericElemType_;
    int geometricOption_;
    RWTValOrderedVector<PropertyWord> words_;
    int valueColumns_ = 0;
    RWTValOrderedVector<float> elementValues_;
    int prop_set_defn_id_ = 0;
    int needPropSetEveryElem_ = 0;
    int orientationFromText_ = 0;
};

class PropertySetStore : public DbObjectStore<PropertySet> {
public:
    PropertySetStore() : DbObjectStore<PropertySet>(64) {}
    PropertySet* newObject(int id) override;
};

PropertySetStore& propertySetStore();
