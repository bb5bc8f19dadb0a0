// Property sets: variant look-ups, orientation fields, constant fields and
// the debug listing.
#include "trans/gtrac/model/property_set.h"

#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Id of the word that convertOrientationToField reads as a vector and rebinds to the generated
// field.
constexpr int psopOrientationWord = 20;

// A set without a material yields -1, so a requested material of 0 never equals it in
// findVariant's exact comparison; such requests reach the scan there, where 0 accepts any
// material.
int psopMaterialId(const PropertySet& s) {
  const GTraC::Material* m = s.material();
  return m ? m->id() : -1;
}

}  // namespace

// ---- PropertyWord ----

float PropertyWord::realAt(const GTraC::Element* e) const {
  // The per-element value is used only for a one-component field and an element that belongs to
  // the owning set. In every other case, including a position past the end of the values, the
  // word's constant is returned.
  const GTraC::Field* f = field();
  if (f && owner_ && e && f->components() == 1) {
    const int p = owner_->indexOf(e->id());
    if (p >= 0 && static_cast<size_t>(p) < elementValues_.entries()) return elementValues_[static_cast<size_t>(p)];
  }
  return realValue();
}

Vector PropertyWord::vectorAt(const GTraC::Element* e) const {
  const GTraC::Field* f = field();
  if (f && owner_ && e && f->components() == 3) {
    const int p = owner_->indexOf(e->id());
    // For an element outside the set p is negative and k wraps to a huge number. The p >= 0 test
    // below therefore has to stand before k is used. Element position 2 reads entries 6, 7 and 8.
    const size_t k = static_cast<size_t>(3 * p);
    if (p >= 0 && k + 2 < elementValues_.entries())
      return Vector(elementValues_[k], elementValues_[k + 1], elementValues_[k + 2]);
  }
  return vectorValue();
}

void PropertyWord::replaceConstantField(float tolerance) {
  GTraC::Field* f = field();
  // Only words with a negative data type and a field are candidates. f is held locally because it
  // is still needed after setField(nullptr) has detached it from the word.
  if (dataType() >= 0 || !f) return;
  int components = 0;
  float value[6] = {0, 0, 0, 0, 0, 0};
  // A nonzero result leaves the word bound to its field. On zero, components says how many entries
  // of value count.
  if (f->constantValue(tolerance, &components, value) != 0) return;
  const char* setName = owner_ ? owner_->name().data() : "unknown";
  if (components == 3) {
    vector_ = Vector(value[0], value[1], value[2]);
    dataType_ = 2;
    setField(nullptr);
    std::printf(
        "WARNING: Replacing field used by property word [%d] in propset [%s] with vector "
        "[%f %f %f].\n",
        id(), setName, value[0], value[1], value[2]);
  } else if (components == 1) {
    vector_.set(value[0], 0.0f, 0.0f);
    if (dataType_ == -7 || dataType_ == -1) dataType_ = 1;
    setField(nullptr);
    std::printf(
        "WARNING: Replacing field used by property word [%d] in propset [%s] with scalar "
        "[%f].\n",
        id(), setName, value[0]);
  } else {
    // Other component counts keep the field on the word, and returning here also skips marking the
    // field below.
    return;
  }
  // Reached only after the word has taken over the constant. The field object is marked, not
  // deleted, and its name is still read for the message.
  f->setIncomplete(true);
  std::printf("WARNING: field [%s] will not be imported.\n", f->name().data());
  std::fflush(stdout);
}

// ---- PropertySet ----

int PropertySet::convertOrientationToField() {
  // Returns 1 when a field was created and 0 otherwise, so convertAllOrientations can add up the
  // results. word is a local copy: nothing changes in the set until setWord at the end.
  PropertyWord word;
  if (!needPropSetEveryElem_ || !getWord(psopOrientationWord, word)) return 0;
  const Vector v = word.vectorValue();
  auto* f = new GTraC::Field(fieldStore().maxId() + 1);
  // 26 characters plus the four of "_ang" give at most 30, which stays inside the 31 characters a
  // database name can hold.
  const std::string name = std::string(name_.data()).substr(0, 26) + "_ang";
  f->setName(name.c_str());
  f->setDimensions(124, 3);
  DbObjectStoreIterator<GTraC::Element> it(*this);
  while (GTraC::Element* e = it()) {
    // The word's vector is the default, kept for orientation kinds without a case below and for
    // kind 9 when the element has no frame.
    Vector value = v;
    switch (e->orientationKind()) {
      case 1: {
        const Vector n = e->normal();
        // n x (v x n) drops the part of v along the normal, and y is perpendicular to x in the
        // element plane. With n = (0,0,1) and v = (1,0,1), x is (1,0,0) and y is (0,1,0); an angle
        // of 90 degrees then gives (0,1,0). A v parallel to n gives the zero vector.
        const Vector x = n.cross(v.cross(n));
        const Vector y = n.cross(x);
        // The angle is held in degrees; 57.29578 is the number of degrees in a radian.
        const double a = e->orientationAngle() / 57.29578;
        const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
        value = Vector(c * x.x() + s * y.x(), c * x.y() + s * y.y(), c * x.z() + s * y.z());
        break;
      }
      case 3:
        value = e->orientationVector();
        break;
      case 9:
        if (const GTraC::CoordFrame* frame = e->orientationFrame()) {
          float a[3];
          // Each result component i is the sum over j of axis(i, j) times component j of v, a
          // matrix-vector product with the frame's axes.
          for (int i = 0; i < 3; ++i)
            a[i] = frame->axis(i, 0) * v.x() + frame->axis(i, 1) * v.y() + frame->axis(i, 2) * v.z();
          value = Vector(a);
        }
        break;
      default:
        break;
    }
    const float xyz[3] = {value.x(), value.y(), value.z()};
    f->setVector(e->id(), xyz);
  }
  // The field goes into the store fully filled, and the changed copy of the word is then written
  // back to the set.
  fieldStore().insert(f);
  word.setField(f);
  setWord(word);
  return 1;
}

// Lays the field values out in one block per field word, in word order, each block holding all
// elements. With 4 elements, a scalar word and then a vector word, there are 4 columns and 16
// floats: the scalars fill 0 to 3, and the vector of element 2 starts at 4 * 1 + 3 * 2 = 10.
// wordValuesAt must use the same word order and widths.
void PropertySet::buildElementValues() {
  flush();
  const int n = entries();
  if (n == 0) return;
  int columns = 0;
  for (size_t i = 0; i < words_.entries(); ++i)
    if (words_[i].field()) columns += words_[i].dataType() == -2 ? 3 : 1;
  // Stored before the early return, because a count of 0 makes wordValuesAt ignore whatever the
  // table still holds.
  valueColumns_ = columns;
  if (columns == 0) return;

  std::vector<GTraC::Element*> elems;
  elems.reserve(static_cast<size_t>(n));
  // Rows follow at(i), while readers find their row through indexOf, so the two orders have to
  // agree for as long as the table is used.
  for (int i = 0; i < n; ++i) elems.push_back(at(i));
  const size_t un = static_cast<size_t>(n);
  std::vector<float> table(un * static_cast<size_t>(columns), 0.0f);
  size_t c = 0;
  for (size_t w = 0; w < words_.entries(); ++w) {
    GTraC::Field* f = words_[w].field();
    if (!f) continue;
    const size_t width = words_[w].dataType() == -2 ? 3 : 1;
    // The field writes its own component count per element; only the
    // block's width is kept.
    const size_t comps = f->components() > 0 ? static_cast<size_t>(f->components()) : 1;
    std::vector<float> out(un * comps, 0.0f);
    f->evaluateAtElements(n, elems.data(), out.data());
    float* block = table.data() + un * c;
    // Surplus components of the field are dropped, and those it lacks stay 0 from the table's
    // initial fill.
    for (size_t i = 0; i < un; ++i)
      for (size_t k = 0; k < width && k < comps; ++k) block[i * width + k] = out[i * comps + k];
    c += width;
  }
  elementValues_.clear();
  for (float v : table) elementValues_.append(v);
}

int PropertySet::elementIndex(const GTraC::Element* e) const { return e ? indexOf(e->id()) : -1; }

// Copies row p into the words themselves, overwriting their values. The words are shared by the
// whole set, so the values hold only until the next call for another element.
void PropertySet::wordValuesAt(const GTraC::Element* /*e*/, int p) {
  if (valueColumns_ <= 0 || p < 0) return;
  // The table's own element count: elements added later have no row.
  const size_t n = elementValues_.entries() / static_cast<size_t>(valueColumns_);
  const size_t up = static_cast<size_t>(p);
  if (up >= n) return;
  size_t c = 0;
  for (size_t w = 0; w < words_.entries(); ++w) {
    PropertyWord& word = words_[w];
    if (!word.field()) continue;
    if (word.dataType() == -2) {
      const size_t k = n * c + 3 * up;
      // Once one block does not fit, the offsets of later words cannot be relied on either, so the
      // loop stops instead of skipping the word.
      if (k + 2 >= elementValues_.entries()) break;  // words changed since the table was built
      word.setVectorValue(Vector(elementValues_[k], elementValues_[k + 1], elementValues_[k + 2]));
      c += 3;
    } else {
      if (n * c + up >= elementValues_.entries()) break;
      word.setRealValue(elementValues_[n * c + up]);
      c += 1;
    }
  }
}

// A null element or one outside the set gives a negative index, which wordValuesAt ignores,
// leaving the words as they were.
void PropertySet::wordValuesFor(const GTraC::Element* e) { wordValuesAt(e, elementIndex(e)); }

void PropertySet::replaceConstantFields(float tolerance) {
  for (size_t i = 0; i < words_.entries(); ++i) words_[i].replaceConstantField(tolerance);
}

void PropertySet::dump() const {
  std::cout << "DbObjID: " << id() << "  Name: " << name_.data() << std::endl;
  std::cout << "      dimensionality " << dimensionality_ << std::endl;
  std::cout << "           dofOption " << dofOption_ << std::endl;
  std::cout << "  condensationOption " << condensationOption_ << std::endl;
  std::cout << "   formulationOption " << formulationOption_ << std::endl;
  std::cout << "    laminationOption " << laminationOption_ << std::endl;
  std::cout << "     genericElemType " << genericElemType_ << std::endl;
  std::cout << "     geometricOption " << geometricOption_ << std::endl;
  if (const GTraC::Material* m = material()) std::cout << "            Material " << m->id() << std::endl;
  std::cout << "    prop_set_defn_id " << prop_set_defn_id_ << std::endl;
  std::cout << "needPropSetEveryElem " << needPropSetEveryElem_ << std::endl;
  std::cout << "PropertyWords" << std::endl;
  for (size_t i = 0; i < words_.entries(); ++i) {
    const PropertyWord& w = words_[i];
    std::cout << " ID: " << w.id() << " \tType: " << w.dataType() << " Value: ";
    switch (w.dataType()) {
      case 1:
      case 7:
        std::cout << w.realValue();
        break;
      case 2:
        std::cout << w.vectorValue().x() << " " << w.vectorValue().y() << " " << w.vectorValue().z();
        break;
      case 3:
        std::cout << w.intValue();
        break;
      case 4:
        std::cout << w.name().data();
        break;
      case 5:
      case 8:
      case 9:
        std::cout << (w.object() ? w.object()->id() : 0);
        break;
      case 6:
        std::cout << "LIST_OF_REAL ";
        std::cerr << "List of real property word encountered\n.";
        break;
      // Types not listed, such as the negative ones of field words, print an empty value.
      default:
        break;
    }
    std::cout << std::endl;
  }
  std::cout << "FieldValues" << std::endl;
  for (int i = 0; i < valueColumns_ && static_cast<size_t>(i) < elementValues_.entries(); ++i)
    std::cout << "   fvals: " << elementValues_[static_cast<size_t>(i)] << std::endl;
  std::cout << "----------------" << std::endl << std::endl;
}

// ---- PropertySetStore ----

void PropertySetStore::noteDuplicateId(int id) {
  if (duplicateNoted_) return;
  duplicateNoted_ = true;
  std::cout << "Duplicate property set IDs encountered: " << id << std::endl;
}

PropertySet* PropertySetStore::findVariant(bool& found, int id, int materialId, int formulation) {
  // With no criteria this is a plain look-up by id, and found keeps the value the caller gave it.
  if (materialId == 0 && formulation == 0) return find(id);
  // Ids 0 and -1 search the sets of the material instead of the store; 0 passes over sets whose
  // own id is -1. Formulation must match exactly here, so 0 is no wildcard as it is in the scan
  // further down. Without a match, the last set considered is returned with found false.
  if (id == -1 || id == 0) {
    PropertySet* last = nullptr;
    found = false;
    GTraC::Material* m = materialStore().find(materialId);
    if (!m) return nullptr;
    for (int i = 0; i < m->numPropertySets(); ++i) {
      PropertySet* s = m->propertySetAt(i);
      if (id == 0 && s->id() == -1) continue;
      last = s;
      if (s->formulationOption() == formulation) {
        found = true;
        return s;
      }
    }
    return last;
  }
  int count = 0, position = 0;
  // Sets sharing an id lie next to each other, so count and position describe the whole run.
  PropertySet* first = findRun(id, count, position);
  if (!first || count == 0) {
    found = false;
    return nullptr;
  }
  if (count > 1) noteDuplicateId(id);
  // A set without elements is claimed rather than copied: the requested material and formulation
  // are written into it, so this look-up can change the store's contents.
  if (first->entries() == 0) {
    if (materialId != 0) {
      GTraC::Material* m = materialStore().findOrCreate(materialId);
      PropertyWord w;
      // w is not read; only the presence of word 13 matters, which selects replacing the old
      // material over simply setting the new one.
      if (first->getWord(13, w))
        first->replaceMaterial(first->material(), m);
      else
        first->setMaterial(m);
    }
    if (formulation != 0) first->setFormulationOption(formulation);
    found = true;
    return first;
  }
  if (materialId == psopMaterialId(*first) && formulation == first->formulationOption()) {
    found = true;
    return first;
  }
  // When nothing in the run fits, its last set is returned with found false, and findOrCopyVariant
  // uses it as the template for a copy.
  PropertySet* last = nullptr;
  for (int k = 0; k < count; ++k) {
    PropertySet* s = at(position + k);
    last = s;
    const bool materialFits = materialId == 0 || psopMaterialId(*s) == materialId;
    const bool formulationFits = formulation == 0 || s->formulationOption() == formulation;
    if (materialFits && formulationFits) {
      found = true;
      return s;
    }
  }
  found = false;
  return last;
}

PropertySet* PropertySetStore::findOrCopyVariant(int id, int materialId, int formulation) {
  bool found = false;
  PropertySet* s = findVariant(found, id, materialId, formulation);
  // A set is cloned only if one came back that does not fit the criteria. A missing id gives null,
  // and a request without criteria returns the plain look-up.
  if (found || !s || (materialId == 0 && formulation == 0)) return s;
  PropertySet* copy = s->clone();
  std::string suffixes;
  char suffix[32];
  if (materialId != 0) {
    GTraC::Material* m = materialStore().findOrCreate(materialId);
    if (copy->material())
      copy->replaceMaterial(copy->material(), m);
    else
      copy->setMaterial(m);
    std::snprintf(suffix, sizeof suffix, "_M%d", materialId);
    suffixes += suffix;
  }
  if (formulation != 0) {
    copy->setFormulationOption(formulation);
    std::snprintf(suffix, sizeof suffix, "_F%d", formulation);
    suffixes += suffix;
  }
  // Names of the database hold 31 characters: the copied name gives way to
  // the suffixes.
  std::string name = s->name().data();
  // Shortens the name just enough for the suffixes to survive: with "_M12_F3", 7 characters, a
  // 31-character name is cut to 24.
  if (name.size() + suffixes.size() > 31) name.resize(31 - std::min<size_t>(31, suffixes.size()));
  name = (name + suffixes).substr(0, 31);
  copy->setName(name.c_str());
  insert(copy);
  return copy;
}

PropertySet* PropertySetStore::findMatching(int id, int dimensionality, int formulation, int condensation,
                                            int geometric, int lamination, int materialId) {
  int count = 0, position = 0;
  PropertySet* first = findRun(id, count, position);
  // A lone set is returned without checking the other criteria; they only decide between
  // duplicates. If no duplicate matches, the result is null, not the first set.
  if (!first || count < 2) return first;
  for (int k = 0; k < count; ++k) {
    PropertySet* s = at(position + k);
    if (s->matches(id, dimensionality, formulation, condensation, geometric, lamination, materialId)) return s;
  }
  return nullptr;
}

int PropertySetStore::convertAllOrientations() {
  int converted = 0;
  DbObjectStoreIterator<PropertySet> it(*this);
  while (PropertySet* s = it())
    if (s->orientationFromText() == 0) converted += s->convertOrientationToField();
  return converted;
}

void PropertySetStore::replaceAllConstantFields(float tolerance) {
  if (entries() == 0) return;
  DbObjectStoreIterator<PropertySet> it(*this);
  while (PropertySet* s = it()) s->replaceConstantFields(tolerance);
}

void PropertySetStore::dumpAll() {
  if (entries() == 0) return;
  DbObjectStoreIterator<PropertySet> it(*this);
  while (PropertySet* s = it()) s->dump();
}

// Runs findVariant on the global store. carries is its found flag, so callers should initialise
// it: a request with material and formulation both 0 leaves it unset.
PropertySet* lookupPropertySet(bool& carries, int id, int materialId, int formulation) {
  return propertySetStore().findVariant(carries, id, materialId, formulation);
}
