/*
 * Ties an element to its material, geometry, end pins, eccentricities, orientation and property
 * set. read takes four options, where -1 means that node-wise values follow. preProcess then
 * gathers which elements use which geometry numbers, and which geometry numbers go with each
 * material. store relies on those records and on the elements being in the model: it finds, copies
 * or creates the property set for the element, then adds orientation and thickness. The node-wise
 * lists are either shared constants or owned by the card, and their read flag decides whether
 * store acts at all.
 */
#include "trans/krv7zep/cards/gelref1card.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <iostream>
#include <string>
#include <utility>

#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/zepnode.h"
#include "trans/krv7zep/conventions/zepra_elements.h"
#include "trans/krv7zep/deckmodel/zep_prop_set.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepGELREF1Card::kKeyword = "GELREF1 ";

namespace {

const char* const gelref1Blanks = "        ";

// Shapes 5, 7 and 8 are those GELMNT1 gives to types 20, 21 and 30 to 33. Only these get a
// property set without naming a geometry number.
bool gelref1IsSolid(int shape) { return shape == 5 || shape == 7 || shape == 8; }

// The set refers to the material: word 13 when it has none, the material's
// word replaced when it refers to another; the material lists the set.
void gelref1GiveMaterial(PropertySet* set, GTraC::Material* material) {
  if (!material) return;
  GTraC::Material* held = set->material();
  if (!held)
    set->setMaterial(material);
  else if (held != material)
    set->replaceMaterial(held, material);
  material->addPropertySet(set);
}

// Formats into a 32-character name buffer.
template <class... A>
RWCString gelref1Name(const char* format, A... args) {
  char name[32];
  std::snprintf(name, sizeof name, format, args...);
  return RWCString(name);
}

// A reader set holding the set's type codes, name and words, without its
// elements.
CZepPropSet* gelref1CopySet(const PropertySet& set) {
  CZepPropSet* copy = nullptr;
  if (const auto* zep = dynamic_cast<const CZepPropSet*>(&set)) {
    copy = new CZepPropSet(*zep);
    // Drops the entries taken over from the source, so that the copy starts without elements.
    copy->resize(0);
  } else {
    copy = new CZepPropSet(set.id(), set.dimensionality(), set.genericElemType(), set.geometricOption(),
                           set.condensationOption(), set.formulationOption(), set.laminationOption(), set.dofOption());
    copy->setName(set.name().data());
    copy->setAltID(set.altID());
    for (int i = 0; i < set.numWords(); ++i) copy->setWord(set.wordAt(i));
  }
  return copy;
}

// Orientation words from a direction: for a solid class word 21 referring to
// the frame frameId (the frame the BNTRCOS card of the element's
// transformation made; frame 0 when the store holds no such frame), else
// word 20 holding the vector; each only when absent.
void gelref1Orient(CZepFEM& model, PropertySet* set, bool solid, const Vector& direction, int frameId) {
  if (!solid) {
    set->setVectorWord(20, 2, direction);
    return;
  }
  GTraC::CoordFrame* frame = frameId > 0 ? model.coordFrames().find(frameId) : nullptr;
  if (frame)
    set->setObjectWord(21, 9, frame);
  else
    set->setIntegerWord(21, 9, 0);
}

}  // namespace

// Finds the set an element should use. carries is true when the returned set fits as it is; false
// with a set means a near candidate, which store copies for the new material or formulation. Id 0
// or -1 searches the sets of the material, other ids the run of sets sharing the id. If id 5 holds
// only a set in use for material 1, a request for material 2 returns that set with carries false.
PropertySet* zepLookupPropertySet(bool& carries, int id, int materialNumber, int formulation, int dimensionality) {
  carries = false;
  if (id == 0 || id == -1) {
    GTraC::Material* material = materialStore().find(materialNumber);
    if (!material) return nullptr;
    PropertySet* last = nullptr;
    for (int i = 0; i < material->numPropertySets(); ++i) {
      PropertySet* set = material->propertySetAt(i);
      if (!set) continue;
      if (dimensionality != 0 && CZepGELREF1Card::propertyClass(set->condensationOption()) != dimensionality) continue;
      last = set;
      // A set with id -1 is an exact match only for a request for -1; for id 0 it can still come
      // back as the last candidate.
      if (set->formulationOption() == formulation && (id == -1 || set->id() != -1)) {
        carries = true;
        return set;
      }
    }
    return last;
  }

  PropertySetStore& sets = propertySetStore();
  int count = 0;
  int position = 0;
  PropertySet* first = sets.findRun(id, count, position);
  if (!first) return nullptr;
  if (count > 1) sets.noteDuplicateId(id);
  auto matchesMaterial = [materialNumber](const PropertySet* s) {
    if (materialNumber == 0) return true;
    const GTraC::Material* m = s->material();
    return m && m->id() == materialNumber;
  };
  auto matchesFormulation = [formulation](const PropertySet* s) {
    return formulation == 0 || s->formulationOption() == formulation;
  };
  // A set without entries belongs to whoever comes first: it takes this material and formulation,
  // and later elements are compared against them.
  if (first->entries() == 0) {
    if (GTraC::Material* m = materialStore().find(materialNumber)) gelref1GiveMaterial(first, m);
    if (formulation != 0) first->setFormulationOption(formulation);
    carries = true;
    return first;
  }
  if (matchesMaterial(first) && matchesFormulation(first)) {
    carries = true;
    return first;
  }
  PropertySet* last = first;
  // Number 0 counted as a match for the first set above; here material and formulation must both
  // be equal.
  for (int k = 0; k < count; ++k) {
    PropertySet* s = sets.at(position + k);
    last = s;
    if (s->material() && s->material()->id() == materialNumber && s->formulationOption() == formulation) {
      carries = true;
      return s;
    }
  }
  return last;
}

// Types not listed, unknown ones included, count as class 3. Types 59 and 60 differ from the other
// shells only in formulation, 34 instead of 1, so the lookup does not take a set of formulation 1
// as an exact match for them.
void CZepGELREF1Card::elementClass(int type, int& dimensionality, int& formulation) {
  formulation = 1;
  switch (type) {
    case 11:
    case 18:
    case 19:
      dimensionality = 0;
      return;
    case 2:
    case 10:
    case 12:
    case 13:
    case 15:
    case 16:
    case 17:
    case 22:
    case 23:
    case 40:
    case 51:
      dimensionality = 1;
      return;
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 34:
    case 35:
      dimensionality = 2;
      return;
    case 59:
    case 60:
      dimensionality = 2;
      formulation = 34;
      return;
    default:
      dimensionality = 3;
      return;
  }
}

// The counterpart of elementClass, derived from a set. The sets created in store have condensation
// 35 for shells, hence class 2, and 30 for solids, hence class 3; an option not listed counts as
// shell.
int CZepGELREF1Card::propertyClass(int condensationOption) {
  switch (condensationOption) {
    case 18:
    case 53:
    case 54:
      return 0;
    case 37:
    case 42:
      return 1;
    case 30:
      return 3;
    default:
      return 2;
  }
}

CZepGELREF1Card::CZepGELREF1Card(const CZepGELREF1Card& other)
    : TArenaCard(other),
      elementNumber_(other.elementNumber_),
      materialNumber_(other.materialNumber_),
      geonoOption_(other.geonoOption_),
      fixationOption_(other.fixationOption_),
      eccentricityOption_(other.eccentricityOption_),
      transformationOption_(other.transformationOption_),
      lists_(other.ownsLists() ? new Lists(*other.lists_) : other.lists_) {}

CZepGELREF1Card& CZepGELREF1Card::operator=(const CZepGELREF1Card& other) {
  if (this == &other) return *this;
  CZepGELREF1Card copy(other);
  TArenaCard::operator=(other);
  swapWith(copy);
  return *this;
}

void CZepGELREF1Card::swapWith(CZepGELREF1Card& other) noexcept {
  std::swap(elementNumber_, other.elementNumber_);
  std::swap(materialNumber_, other.materialNumber_);
  std::swap(geonoOption_, other.geonoOption_);
  std::swap(fixationOption_, other.fixationOption_);
  std::swap(eccentricityOption_, other.eccentricityOption_);
  std::swap(transformationOption_, other.transformationOption_);
  std::swap(lists_, other.lists_);
}

CZepGELREF1Card::~CZepGELREF1Card() { dropLists(1); }

// Cards without node-wise values point at one of these two objects, so they need no allocation.
// Both are shared between cards and must never be deleted or written through.
const CZepGELREF1Card::Lists CZepGELREF1Card::kUnread{};
const CZepGELREF1Card::Lists CZepGELREF1Card::kRead{{}, {}, {}, 0, 0};

// Frees only lists made for this card, then falls back to the shared object for the given flag: 0
// means read, anything else unread.
void CZepGELREF1Card::dropLists(int readComplete) {
  if (ownsLists()) delete lists_;
  lists_ = readComplete == 0 ? &kRead : &kUnread;
}

// A single geometry number belongs to the element as a whole and shows up at position 0 only,
// unlike a single eccentricity or fixation, which holds at every position. Option 12 gives
// geono(0) = 12 and geono(1) = 0.
float CZepGELREF1Card::geono(int i) const {
  if (i < 0 || i >= kMaxGeono) return 0.0f;
  if (geonoOption_ == -1.0f) return lists_->geono[i];
  return geonoOption_ > 0.0f && i == 0 ? geonoOption_ : 0.0f;
}

float CZepGELREF1Card::eccentricity(int i) const {
  if (i < 0 || i >= kMaxEcc) return 0.0f;
  if (eccentricityOption_ == -1.0f) return lists_->ecc[i];
  return eccentricityOption_ > 0.0f ? eccentricityOption_ : 0.0f;
}

float CZepGELREF1Card::fixation(int i) const {
  if (i < 0 || i >= kMaxFix) return 0.0f;
  if (fixationOption_ == -1.0f) return lists_->fix[i];
  return fixationOption_ > 0.0f ? fixationOption_ : 0.0f;
}

int CZepGELREF1Card::read(CZepCursor& cursor) {
  CZepCardCheck check(cursor, kKeyword);
  zepSkipLead(cursor);
  elementNumber_ = check("element number", zepReadReal(cursor));
  materialNumber_ = check.modelId("material number", zepReadReal(cursor));
  // Fields 3 and 4 are read and not used.
  zepReadReal(cursor);
  zepReadReal(cursor);

  // Line 2 is skipped unread.
  cursor.nextCard();
  zepSkipToNextLine(cursor);
  geonoOption_ = check.modelId("GEONO option", zepReadReal(cursor));
  fixationOption_ = check.modelId("fixation option", zepReadReal(cursor));
  eccentricityOption_ = check.modelId("eccentricity option", zepReadReal(cursor));
  transformationOption_ = check.modelId("transformation option", zepReadReal(cursor));

  // The old flag outlives the old lists, so a read that fails its checks leaves a new card unread
  // and store skips it.
  const int wasComplete = readComplete();
  dropLists(wasComplete);
  Lists* lists = nullptr;  // made by this read

  float* options[4] = {&geonoOption_, &fixationOption_, &eccentricityOption_, &transformationOption_};
  int perNode = 0;
  for (float* o : options)
    if (*o == -1.0f) ++perNode;

  if (perNode > 0) {
    float values[kMaxValues] = {};
    int count = 0;
    // Continuation lines start with eight blanks. The first line that does not is pushed back, as
    // it belongs to the next card.
    for (;;) {
      const RWCString lead = zepNextLine(cursor);
      if (lead != gelref1Blanks) {
        cursor.pushBack();
        break;
      }
      for (int k = 0; k < 4; ++k) {
        const float v = check.modelId("node value", zepReadReal(cursor));
        // Values beyond the room of the card are dropped.
        if (count < kMaxValues) values[count++] = v;
      }
    }
    // Trailing zeros are taken as padding, so the count ends at the last value that is not 0. With
    // geometry and fixation both -1, the values 5 5 6 6 and 1 0 0 2 give last = 8 and 8 / 2 = 4
    // nodes: geometry 5 5 6 6, fixation 1 0 0 2.
    int last = 0;
    for (int i = 0; i < count; ++i)
      if (values[i] != 0.0f) last = i + 1;
    const int nodes = last / perNode;
    lists = new Lists;
    lists->nodeCount = nodes;
    lists->readComplete = wasComplete;
    lists_ = lists;
    int next = 0;
    // The lists follow one another in the file: geometry, fixation, eccentricity, transformation.
    // next moves on for each node even when the list has no room left, so that the following list
    // starts at its own first value.
    auto handOut = [&](float* list, int room) {
      for (int i = 0; i < nodes; ++i, ++next)
        if (i < room && next < count) list[i] = values[next];
    };
    if (geonoOption_ == -1.0f) handOut(lists->geono, kMaxGeono);
    if (fixationOption_ == -1.0f) handOut(lists->fix, kMaxFix);
    if (eccentricityOption_ == -1.0f) handOut(lists->ecc, kMaxEcc);
    // The card keeps one transformation number per element: the first node's value replaces the
    // -1, and the rest are stepped over.
    if (transformationOption_ == -1.0f) {
      transformationOption_ = (nodes > 0 && next < count) ? values[next] : 0.0f;
      next += nodes;
    }
  }

  cursor.setWidth(8);
  if (check.failed()) return check.status();
  if (lists)
    lists->readComplete = 0;
  else
    lists_ = &kRead;
  return 0;
}

// Serves a mass element, which gets no geometry number. The given property set number goes in as
// the material number, and the shared read lists make store accept the card.
int CZepGELREF1Card::setFromMass(int elementNumber, int propertySetNumber) {
  elementNumber_ = static_cast<float>(elementNumber);
  materialNumber_ = static_cast<float>(propertySetNumber);
  geonoOption_ = fixationOption_ = eccentricityOption_ = transformationOption_ = 0.0f;
  dropLists(0);
  return 0;
}

int CZepGELREF1Card::preProcess(CZepFEM& model) {
  const int element = id();
  const int material = zepInt(materialNumber_);
  const int geono = zepInt(geonoOption_);
  model.raiseMaxGeono(geono);

  // GELMNT1 cards put their element types in this store in their own preProcess, so that must come
  // first. The first element seen with a material provides the material's entry; later ones do not
  // change it.
  if (model.elemMatStore().contains(element)) {
    model.raiseMaxMaterialId(material);
    if (!model.matGeonoStore().contains(material))
      model.matGeonoStore().insert(new CMatGeono(material, geono, element));
  }

  const int listed = nodeCount() < kMaxGeono ? nodeCount() : kMaxGeono;
  CThickGeonoStore& thick = model.thickGeonoStore();
  // Position 0 stands for the whole element, and 1 upwards for a place in the node-wise list.
  // giveThickness reads the positions back when it fills the thickness field.
  if (geono > 0) {
    thick.findOrCreate(geono)->addUser(element, 0);
  } else {
    for (int i = 1; i <= listed; ++i) thick.findOrCreate(zepInt(this->geono(i - 1)))->addUser(element, i);
  }

  CMatThick* matThick = model.matThickStore().findOrCreate(material);
  if (geono > 0) {
    matThick->addGeometry(geono);
  } else {
    for (int i = 0; i < listed; ++i) matThick->addGeometry(zepInt(this->geono(i)));
  }
  return 0;
}

// Gives the set the thickness of the material's geometry numbers: a real word for a single
// geometry number, a field for several. The field is built once, for the users of all those
// geometry numbers, and later elements of the material reuse it. The elements must therefore be in
// the model before the first call.
void CZepGELREF1Card::giveThickness(CZepFEM& model, PropertySet* set, int elementType, int& status) {
  const int material = zepInt(materialNumber_);
  CMatThick* record = model.matThickStore().find(material);
  if (!record || record->numGeometries() == 0) return;

  if (record->numGeometries() == 1) {
    // A geometry number without a thickness card gives no thickness: the set keeps the word
    // free for the thickness its layers give it.
    if (CThickGeono* t = model.thickGeonoStore().find(record->geometry(0)); t && t->thickness() > 0.0f)
      set->setRealWord(1080, 1, t->thickness());
    return;
  }
  if (GTraC::Field* held = record->thicknessField()) {
    infoStream << "GELREF: reusing field for thickness in " << set->name().data() << std::endl;
    set->setObjectWord(1080, -7, held);
    return;
  }

  FieldStore& fields = fieldStore();
  // Both ids are taken together: with a highest id of 7 the thickness gets 8 and the integration
  // points 9. The second field enters the store only if it receives values.
  const int thicknessId = fields.maxId() + 1;
  auto* thickness = new GTraC::Field(thicknessId);
  thickness->setName(gelref1Name("elem_thickness_mat_%d", material).data());
  thickness->setDimensions(124, 1);
  auto* points = new GTraC::Field(thicknessId + 1);
  points->setName(gelref1Name("shell_int_pts_%d", material).data());
  points->setDimensions(124, 1);
  fields.insert(thickness);
  record->setThicknessFieldId(thicknessId);
  record->setThicknessField(thickness);
  record->setIntegrationPointsField(points);

  int pointValues = 0;
  for (int g = 0; g < record->numGeometries(); ++g) {
    CThickGeono* t = model.thickGeonoStore().find(record->geometry(g));
    if (!t) continue;
    for (int u = 0; u < t->numUsers(); ++u) {
      // userMaterial gives an element number here, the one preProcess passed to addUser.
      GTraC::Element* user = model.elements().find(t->userMaterial(u));
      if (!user) {
        status = -1;
        break;
      }
      int position = t->userPosition(u);
      // The face map counts from 0 and list positions from 1: list position 2 reads entry 1, and
      // an entry of 3 becomes position 4. Position 0 stays as it is.
      if (position > 0) position = zepraFaceMap(elementType, 0)[position - 1] + 1;
      if (t->thickness() > 0.0f) thickness->addValue(user->altID(), 0, 0, position, t->thickness());
      if (t->integrationPoints() > 0) {
        points->addValue(user->altID(), 0, 0, 0, static_cast<float>(t->integrationPoints()));
        ++pointValues;
      }
    }
    if (status != 0) break;
  }
  if (status == 0) {
    set->setObjectWord(1080, -7, thickness);
    infoStream << "GELREF: adding elem_nodal field for thickness to " << set->name().data() << std::endl;
  }
  if (status == 0 && pointValues > 0) {
    set->setObjectWord(1071, -1, points);
    infoStream << "GELREF: adding field for int. pts. to " << set->name().data() << std::endl;
    fields.insert(points);
  } else {
    // Never inserted: nothing refers to it.
    record->setIntegrationPointsField(nullptr);
    delete points;
  }
}

// Returns -1 when the element is missing, has neither a geometry number nor a solid shape, or
// finds no set of its class, and when a thickness user is not in the model. Except for a missing
// element, the pins, eccentricities and numbers have been set by then and stay.
int CZepGELREF1Card::store(CZepFEM& model) {
  if (readComplete() == 1) return 0;
  const int elementNumber = id();
  const int material = zepInt(materialNumber_);
  int geono = zepInt(geonoOption_);
  const int transformation = zepInt(transformationOption_);
  const bool marked = model.geometryNumbers().contains(geono);

  GTraC::Element* element = model.elements().find(elementNumber);
  if (!element) {
    model.noteUndefinedRefElement(elementNumber);
    return -1;
  }
  CZepElem* reader = zepElemOf(element);
  const int elementType = element->elementType();
  int dimensionality = 0;
  int formulation = 1;
  elementClass(elementType, dimensionality, formulation);
  const int nodes = element->numNodes();
  const int shape = element->shape();

  // Beam end pins.
  const float fix1 = fixation(0);
  const float fix2 = fixation(1);
  if (nodes == 2) {
    if (reader) reader->setPinCodes(zepInt(fix1), zepInt(fix2));
  } else if (nodes == 3 && (fix1 != 0.0f || fix2 != 0.0f)) {
    std::cout << "Pin joint Ignored - specified for 3 noded beam : " << element->id() << std::endl;
  }

  // Eccentricities.
  const int e1 = zepInt(eccentricity(0));
  const int e2 = zepInt(eccentricity(1));
  const int e3 = zepInt(eccentricity(2));
  if (nodes == 2) {
    if (reader) reader->setEccentricityNumbers(e1, e2, 0);
    addGECCENAssoc(geccenStartStore(), e1, element->id());
    addGECCENAssoc(geccenEndStore(), e2, element->id());
    if (e3 != 0)
      std::cout << "Mid node eccentricity Ignored - specified for the 2 noded beam: " << element->id() << std::endl;
  } else if (nodes == 3) {
    // The file lists a three-node beam as start, middle, end, while the element takes start, end,
    // middle. Numbers 4, 5, 6 are therefore passed as 4, 6, 5, in line with the node order 1, 3, 2
    // of GELMNT1.
    if (reader) reader->setEccentricityNumbers(e1, e3, e2);
    addGECCENAssoc(geccenStartStore(), e1, element->id());
    addGECCENAssoc(geccenMidStore(), e2, element->id());
    addGECCENAssoc(geccenEndStore(), e3, element->id());
  }

  if (reader) {
    reader->setGeometryNumber(geono);
    reader->setTransformationNumber(transformation);
    if (shape == 1) reader->setMaterialNumber(material);
  }
  if (transformation > 0) addTRANSNOAssoc(transnoAssocStore(), transformation, element);

  if (geono == 0 && !gelref1IsSolid(shape)) return -1;

  PropertySetStore& sets = model.propertySets();
  if (geono == 0) {
    // Solids of one material share a set only when they name one transformation: a set holds one
    // orientation.
    if (GTraC::Material* m = model.materials().find(material)) {
      DbObjectStoreIterator<PropertySet> it(sets);
      while (PropertySet* s = it()) {
        const auto* zep = dynamic_cast<const CZepPropSet*>(s);
        // A set that is not of the reader's class is treated as having transformation 0. The loop
        // runs on after a match, so the last fitting set wins.
        const int held = zep ? zep->transformationNumber() : 0;
        if (s->material() == m && s->condensationOption() == 30 && held == transformation) geono = s->id();
      }
    }
    if (geono == 0) {
      // New numbers start at 999 and go up to the first free one: with 999 and 1000 taken, the set
      // becomes 1001.
      geono = 999;
      while (sets.contains(geono)) ++geono;
    }
  }

  GTraC::Material* materialObject = model.materials().findOrCreate(material);

  bool carries = false;
  PropertySet* set = nullptr;
  // A marked shell looks for a set under its own geometry number. An unmarked one shares a set
  // with other shells of its material and formulation, whatever their geometry numbers, and
  // giveThickness puts differing thicknesses into a field.
  if (dimensionality == 2 && materialObject && materialObject->directionality() == 1) {
    if (marked)
      set = zepLookupPropertySet(carries, geono, material, formulation);
    else
      set = zepLookupPropertySet(carries, geono == -1 ? -1 : 0, material, formulation, dimensionality);
    if (!set) {
      CZepPropSet* created = nullptr;
      if (marked) {
        const int setId = geono == -1 ? zepInt(this->geono(0)) : geono;
        created = new CZepPropSet(setId, 2, 51, 25, 35, formulation, 1, 20);
        created->setName(gelref1Name("GELTH.%d", setId).data());
      } else {
        created = new CZepPropSet(geono, 2, 51, 25, 35, formulation, 1, 20);
        created->setName(gelref1Name("GELTH_variable_M%d_F%d", material, formulation).data());
        created->setAltID(zepInt(this->geono(0)));
      }
      gelref1GiveMaterial(created, materialObject);
      sets.insert(created);
      set = created;
      carries = true;
    }
  } else {
    set = zepLookupPropertySet(carries, geono, material, formulation);
  }

  const Prop_AngleStore& propAngles = model.propAngles();
  const Mat_AngleStore& matAngles = model.matAngles();

  if (set) {
    // Sets of different classes can share one id. If the set found is of the wrong class, the
    // others under that id are searched, which takes at least two.
    if (propertyClass(set->condensationOption()) != dimensionality) {
      int count = 0;
      int position = 0;
      PropertySet* fitting = nullptr;
      if (sets.findRun(set->id(), count, position) && count >= 2) {
        for (int k = 0; k < count && !fitting; ++k)
          if (sets.at(position + k)->dimensionality() == dimensionality) fitting = sets.at(position + k);
      }
      if (!fitting) {
        std::cout << "No matching GEONO with same property type."
                  << " Element " << elementNumber << " not imported. " << std::endl;
        return -1;
      }
      gelref1GiveMaterial(fitting, materialObject);
      set = fitting;
      carries = true;
    }

    // The set found serves another material or formulation, so the element gets a copy, kept in
    // the same store for later lookups. A set GELTH.5 copied for material 3 and formulation 1
    // becomes GELTH.5_M3_F1.
    if (!carries) {
      CZepPropSet* copy = gelref1CopySet(*set);
      std::string name = set->name().std();
      if (material != 0) {
        gelref1GiveMaterial(copy, materialObject);
        name += gelref1Name("_M%d", material).std();
      }
      if (formulation != 0) {
        copy->setFormulationOption(formulation);
        name += gelref1Name("_F%d", formulation).std();
      }
      if (name.size() > 31) name.resize(31);
      copy->setName(name.c_str());
      sets.insert(copy);
      if (auto* original = dynamic_cast<CZepPropSet*>(set)) {
        copy->addLinkedSet(original);
        original->addLinkedSet(copy);
      }
      set = copy;
    }

    if (auto* zep = dynamic_cast<CZepPropSet*>(set)) {
      zep->addElement(element->id());
      zep->setEccentricityAndTransformation(e1, e2, e3, transformation);
    } else {
      set->addElementById(element->id());
    }

    const int setClass = propertyClass(set->condensationOption());
    // Beams, class 1, get no orientation words. For the others a transformation number takes
    // precedence over the material's own direction.
    if (setClass != 1) {
      if (transformation == 0) {
        // A material whose frame no transformation card defined gives no vector.
        if (Mat_Angle* a = matAngles.find(material); a && a->hasDirection()) set->setVectorWord(20, 2, a->direction());
      } else if (Prop_Angle* a = propAngles.find(transformation)) {
        gelref1Orient(model, set, setClass == 3, a->direction(), transformation);
      }
      if (set->needPropSetEveryElem()) set->makeAngleField();
    }

    if (dimensionality == 2 && !marked) {
      int status = 0;
      giveThickness(model, set, elementType, status);
      if (status != 0) return status;
    }
    return 0;
  }

  // No set was found. Other shapes are left without one; a solid is the first of its set and
  // creates it, with condensation 30 so that propertyClass puts it in class 3.
  if (!gelref1IsSolid(shape)) return 0;
  auto* solid = new CZepPropSet(geono, 3, 71, 1, 30, 1, 1, 15);
  solid->addElement(element->id());
  solid->setEccentricityAndTransformation(e1, e2, e3, transformation);
  gelref1GiveMaterial(solid, materialObject);
  solid->setName(gelref1Name("SOLID.%d", geono).data());
  sets.insert(solid);
  if (transformation != 0)
    if (Prop_Angle* a = propAngles.find(transformation))
      gelref1Orient(model, solid, dimensionality == 3, a->direction(), transformation);
  // An orientation word is set only when absent, so a frame from the transformation above stays,
  // and the 0 passed here counts only without one.
  if (Mat_Angle* a = matAngles.find(material)) {
    gelref1Orient(model, solid, dimensionality == 3, a->direction(), 0);
    // The set's first solid gives it the material's vector, as each later one does.
    if (dimensionality == 3 && a->hasDirection()) solid->setVectorWord(20, 2, a->direction());
  }
  if (solid->needPropSetEveryElem()) solid->makeAngleField();
  return 0;
}

RWCString CZepGELREF1Card::keyword() const { return kKeyword; }

int CZepGELREF1Card::id() const { return zepInt(elementNumber_); }

namespace {

// The state of a card's node-wise lists in its record.
enum Gelref1ListState : std::uint32_t { gelref1Unread = 0, gelref1Read = 1, gelref1Owned = 2 };

}  // namespace

// A record's payload holds an owned card's lists, node count and read-complete flag.
static_assert(CZepGELREF1Card::kMaxGeono + CZepGELREF1Card::kMaxEcc + CZepGELREF1Card::kMaxFix + 2 <=
              CCardRecord::kMaxPayload);

const CCardRecordFormat* CZepGELREF1Card::recordFormat() const {
  static const CCardRecordFormat format{7, 0x1};
  return &format;
}

// The lists pointer itself cannot be kept, so head[6] tells which shared object it named, or that
// the payload holds the lists. The payload runs geometry, eccentricity, fixation, node count,
// flag, and loadRecord must take it in this order.
void CZepGELREF1Card::saveRecord(CCardRecord& record) const {
  record.head[0] = CCardRecord::word(elementNumber_);
  record.head[1] = CCardRecord::word(materialNumber_);
  record.head[2] = CCardRecord::word(geonoOption_);
  record.head[3] = CCardRecord::word(fixationOption_);
  record.head[4] = CCardRecord::word(eccentricityOption_);
  record.head[5] = CCardRecord::word(transformationOption_);
  record.payloadWords = 0;
  if (!ownsLists()) {
    record.head[6] = lists_ == &kRead ? gelref1Read : gelref1Unread;
    return;
  }
  record.head[6] = gelref1Owned;
  for (float v : lists_->geono) record.put(v);
  for (float v : lists_->ecc) record.put(v);
  for (float v : lists_->fix) record.put(v);
  record.payload[record.payloadWords++] = static_cast<std::uint32_t>(lists_->nodeCount);
  record.payload[record.payloadWords++] = static_cast<std::uint32_t>(lists_->readComplete);
}

void CZepGELREF1Card::loadRecord(const CCardRecord& record) {
  elementNumber_ = CCardRecord::real(record.head[0]);
  materialNumber_ = CCardRecord::real(record.head[1]);
  geonoOption_ = CCardRecord::real(record.head[2]);
  fixationOption_ = CCardRecord::real(record.head[3]);
  eccentricityOption_ = CCardRecord::real(record.head[4]);
  transformationOption_ = CCardRecord::real(record.head[5]);
  if (record.head[6] != gelref1Owned) {
    dropLists(record.head[6] == gelref1Read ? 0 : 1);
    return;
  }
  // Filled before dropLists runs, so the card's old lists are given up only once the new ones are
  // complete.
  auto lists = std::make_unique<Lists>();
  int at = 0;
  for (float& v : lists->geono) v = CCardRecord::real(record.payload[at++]);
  for (float& v : lists->ecc) v = CCardRecord::real(record.payload[at++]);
  for (float& v : lists->fix) v = CCardRecord::real(record.payload[at++]);
  lists->nodeCount = static_cast<int>(record.payload[at++]);
  lists->readComplete = static_cast<int>(record.payload[at]);
  dropLists(1);
  lists_ = lists.release();
}
