/*
 * Finishes a model read from a deck and writes it to the database. The process functions work in
 * memory: they split and complete property sets, reduce constant fields to plain values, and give
 * nodes and elements their external numbers as ids. The insert functions write the result,
 * renaming or renumbering where the database already holds a name or label. Both groups work on
 * shared stores, and loops that may add to a store run over a snapshot of its pointers. MPCs,
 * groups, the job and the client data have writers of their own, which insertIntoDatabase does not
 * call.
 */
#include "trans/krv7zep/deckmodel/zepfem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dbparamset.h"
#include "db/util/dbsession.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/group.h"
#include "trans/gtrac/model/gtrac_db.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/load_case.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/model_util.h"
#include "trans/gtrac/model/mpc.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/deckmodel/cdata.h"
#include "trans/krv7zep/deckmodel/stiffened_plate.h"
#include "trans/krv7zep/deckmodel/zep_prop_set.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {

// The objects of a store in id order, taken before the store changes.
template <class T>
std::vector<T*> zepfemSnapshot(DbObjectStore<T>& store) {
  // Only pointers are copied, so the objects must outlive the vector. Inserting into the store
  // during a loop over the snapshot, as splitByEltyad does, neither disturbs the loop nor adds to
  // it.
  std::vector<T*> all;
  all.reserve(static_cast<std::size_t>(store.entries()));
  DbObjectStoreIterator<T> it(store);
  while (T* o = it()) all.push_back(o);
  return all;
}

// Calls f for each object of a store in id order; f leaves the store's membership as it is.
template <class T, class F>
void zepfemForEach(DbObjectStore<T>& store, F f) {
  DbObjectStoreIterator<T> it(store);
  while (T* o = it()) f(o);
}

bool zepfemIsOneD(int genericElemType) {
  switch (genericElemType) {
    case 2:
    case 10:
    case 15:
    case 22:
    case 23:
      return true;
    default:
      return false;
  }
}

void zepfemNonStructural(const GTraC::Element* e) {
  infoStream << "1D Element [" << e->id() << "] is non-structural." << std::endl;
}

// The two end node ids of a bar, the smaller first.
std::pair<int, int> zepfemEnds(int a, int b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); }

}  // namespace

// Delegates to the constructor below, so startRun() runs once whichever of the two is used.
CZepFEM::CZepFEM() : CZepFEM(groupStore(), mpcStore(), cdataStore()) {}

CZepFEM::CZepFEM(GroupStore& groups, MpcStore& mpcs, CDataStore& clientData)
    : groups_(groups), mpcs_(mpcs), clientData_(clientData) {
  // A reverse translation starts with its model: its duplicate set ids are its own to report.
  propertySetStore().startRun();
}

CZepFEM::~CZepFEM() = default;

// A name of up to 28 characters has at most 31 with the suffix. A longer one is dropped for a name
// made from the id: set 12 gives "splitSet_alt.12".
std::string CZepFEM::splitSetName(const std::string& name, int id) {
  if (name.size() <= 28) return name + ".ns";
  return "splitSet_alt." + std::to_string(id);
}

// Moves the elements whose eltyad is 1 into a clone of the set when the set's values are not all
// alike, and returns whether it did so. Each element is compared with the first, and the scan
// stops at the first difference. An empty or uniform set is left as it is.
bool CZepFEM::splitByEltyad(PropertySet* set) {
  // The set's elements are copied only when the set is split.
  const bool oneD = zepfemIsOneD(set->genericElemType());
  bool any = false, differs = false;
  int first = 0;
  {
    DbObjectStoreIterator<GTraC::Element> it(*set);
    while (GTraC::Element* e = it()) {
      if (!any) {
        any = true;
        first = e->eltyad();
      }
      if (e->eltyad() != first) {
        differs = true;
        break;
      }
      if (e->eltyad() == 1 && oneD) zepfemNonStructural(e);
    }
  }
  if (!differs) return false;
  const std::vector<GTraC::Element*> elements = zepfemSnapshot<GTraC::Element>(*set);

  const std::string name = set->name().std();
  infoStream << "Property set " << name << " contains elements that have "
             << "different ELTYAD values." << std::endl;
  PropertySet* clone = nullptr;
  // The copy constructor also carries over the orientation, the eccentricity and transformation
  // numbers and the links.
  if (auto* zset = dynamic_cast<CZepPropSet*>(set))
    clone = new CZepPropSet(*zset);
  else
    clone = set->clone();
  const std::string cloneName = splitSetName(name, set->id());
  clone->setName(cloneName.c_str());
  infoStream << "  -> splitting to " << name << " and " << cloneName << std::endl;
  PropertySetStore& sets = propertySets();
  // Checked before the addition below, which would overflow at INT_MAX.
  if (sets.maxId() == INT_MAX) raiseError("No property set id is left above %d", INT_MAX);
  clone->setId(sets.maxId() + 1);
  sets.insert(clone);

  // Both sets are emptied and refilled from the snapshot, which therefore has to be taken before
  // this point. Each element's own property set pointer is changed together with the membership,
  // so that the two agree.
  set->resize(0);
  clone->resize(0);
  for (GTraC::Element* e : elements) {
    if (e->eltyad() == 1) {
      clone->insert(e);
      e->setPropertySet(clone);
      zepfemNonStructural(e);
    } else {
      set->insert(e);
      e->setPropertySet(set);
    }
  }
  return true;
}

// Turns a field under word 1080 or 1071 into a plain value when the field is constant within the
// tolerance. One component becomes a real (data type 1) and three become a vector (data type 2).
void CZepFEM::replaceConstantFields(PropertySet* set) {
  for (int i = 0; i < set->numWords(); ++i) {
    // This is a copy: the changes below reach the set only through replaceWord.
    PropertyWord word = set->wordAt(i);
    if (word.id() != 1080 && word.id() != 1071) continue;
    GTraC::Field* f = word.field();
    if (!f) continue;
    int components = 0;
    float value[6] = {0, 0, 0, 0, 0, 0};
    if (f->constantValue(1.0e-4f, &components, value) != 0) continue;
    errorStream << "WARNING: Replacing field [" << f->name().std() << "] in propset [" << set->name().std()
                << "] with value: ";
    word.setField(nullptr);
    if (components == 1) {
      errorStream << static_cast<double>(value[0]);
      word.setRealValue(value[0]);
      word.setDataType(1);
    } else if (components == 3) {
      errorStream << "< " << static_cast<double>(value[0]) << ", " << static_cast<double>(value[1]) << ", "
                  << static_cast<double>(value[2]) << ">";
      word.setVectorValue(Vector(value[0], value[1], value[2]));
      word.setDataType(2);
    }
    errorStream << std::endl;
    set->replaceWord(word);
  }
}

// Sets word 7614 from the set's first element, which speaks for the whole set. That relies on
// splitByEltyad having run before, since it separates the elements with eltyad 1 from the rest.
void CZepFEM::applyElementTypeSettings(PropertySet* set) {
  switch (set->genericElemType()) {
    case 1:
    case 51:
    case 3:
    case 71:
    case 4:
      return;
    default:
      break;
  }
  GTraC::Element* first = set->at(0);
  if (!first) return;
  const char* text = first->eltyad() == 1 ? "Yes" : first->eltyad() == 0 ? "No" : "";
  set->setStringWord(7614, 4, text);
  // The change to type 13 has to come before addMidEccentricity, which acts on that type only.
  if (set->genericElemType() == 20 && (first->elementType() == 15 || first->elementType() == 23)) {
    set->setGenericElemType(13);
    set->setDofOption(20);
    set->setCondensationOption(42);
  }
  addMidEccentricity(set);
}

// Derives the middle eccentricity (word 7613) as the mean of the start (2081) and end (2082)
// values. A middle value already present is kept, and nothing is added unless both ends have a
// word.
void CZepFEM::addMidEccentricity(PropertySet* set) {
  if (set->genericElemType() != 13) return;
  PropertyWord mid, start, end;
  if (set->getWord(7613, mid) || !set->getWord(2081, start) || !set->getWord(2082, end)) return;
  GTraC::Field* f1 = start.field();
  GTraC::Field* f2 = end.field();
  // A field at one end and a plain vector at the other cannot be paired, so no middle value is
  // made.
  if ((f1 == nullptr) != (f2 == nullptr)) return;

  if (!f1) {
    // Plain vectors are averaged directly: (0, 0, 2) and (0, 0, 4) give (0, 0, 3).
    Vector v = start.vectorValue();
    v += end.vectorValue();
    set->setVectorWord(7613, 2, v / 2.0f);
  } else {
    FieldStore& fields = fieldStore();
    auto* f = new GTraC::Field(std::max(fields.entries(), fields.maxId()) + 1);
    f->setDimensions(123, 3);
    char name[64];
    std::snprintf(name, sizeof name, "eccn_field_mid_%d", set->id());
    f->setName(name);
    // The first three-node element of the set, in set order, whose end nodes are the pair of
    // node ids (either way round), by the ordered pair.
    std::map<std::pair<int, int>, const GTraC::Element*> byEnds;
    zepfemForEach(*set, [&byEnds](GTraC::Element* e) {
      if (e->numNodes() != 3 || !e->node(0) || !e->node(1) || !e->node(2)) return;
      const int n0 = e->node(0)->id(), n1 = e->node(1)->id();
      byEnds.emplace(zepfemEnds(n0, n1), e);
    });
    int put = 0;
    for (int i = 0; i < f1->numPoints(); ++i) {
      const GTraC::FieldPoint* p1 = f1->point(i);
      const GTraC::FieldPoint* p2 = f2->point(i);
      if (!p1 || !p2) break;
      const auto found = byEnds.find(zepfemEnds(p1->entityId(), p2->entityId()));
      if (found == byEnds.end()) continue;
      const float avg[3] = {(p1->value(0) + p2->value(0)) / 2.0f, (p1->value(1) + p2->value(1)) / 2.0f,
                            (p1->value(2) + p2->value(2)) / 2.0f};
      f->addFieldPoint(found->second->node(2)->id(), avg);
      ++put;
    }
    if (put > 0) {
      // The points are turned into arrays before the field enters the store and the word refers to
      // it.
      f->pointsToArrays();
      fields.insert(f);
      set->setWord(PropertyWord(7613, -2, static_cast<DbObject*>(f)));
    } else {
      // The field was never inserted into the store, so it is still owned here.
      delete f;
    }
  }
  infoStream << "Property Set : " << set->id() << ", Field for mid eccentricity created based on"
             << " end and start eccentricity values." << std::endl;
}

// Gives each plate a composite made of its plate layers and, where it has any, a stiffener made of
// its stiffener layers. The layers are taken in the plate's own order, which becomes the order of
// the plies.
void CZepFEM::buildStiffenedPlates() {
  StiffenedPlateStore plates = stiffenedPlateStore();
  GSL_PlateStore plateLayers = gslPlateStore();
  GSL_StiffStore stiffLayers = gslStiffStore();
  GSL_ThickStore thicknesses = gslThickStore();
  GSL_SpacingStore spacings = gslSpacingStore();
  GSL_SectStore sections = gslSectStore();
  for (StiffenedPlate* plate : zepfemSnapshot<StiffenedPlate>(plates)) {
    auto* stiffener = new Stiffener(plate->id());
    auto* composite = new Composite(plate->id());
    for (int i = 0; i < plate->numLayers(); ++i) {
      const int layer = plate->layerId(i);
      if (const GSL_Plate* p = plateLayers.find(layer)) {
        composite->addPly(
            ZepraPly(p->materialNumber(), thicknesses.thicknessOf(p->thicknessId()), p->angle(), p->offset()));
      }
      // Not an alternative to the lookup above: a layer id present in both stores adds a ply and
      // stiffener values.
      if (const GSL_Stiff* s = stiffLayers.find(layer)) {
        stiffener->append(Stiffener::LayerValue1, s->value1());
        stiffener->append(Stiffener::LayerValue2, s->value2());
        stiffener->appendMaterial(materials().find(s->materialNumber()));
        // Spacing and section values are appended only when their records are found, so those
        // tables can be shorter than the layer values. The material is appended in either case,
        // null when the store lacks it.
        if (const GSL_Spacing* sp = spacings.find(s->spacingId())) stiffener->append(Stiffener::Spacing, sp->spacing());
        if (const GSL_Sect* sc = sections.find(s->sectionId())) {
          stiffener->append(Stiffener::Section1, sc->value1());
          stiffener->append(Stiffener::Section2, sc->value2());
        }
      }
    }
    // The plate takes ownership of what it is given, so a stiffener without values is deleted here
    // instead. The composite is handed over even when it has no plies.
    if (stiffener->count() > 0)
      plate->setStiffener(stiffener);
    else
      delete stiffener;
    plate->setComposite(composite);
  }
  for (StiffenedPlate* plate : zepfemSnapshot<StiffenedPlate>(plates)) plate->store();
}

// Runs the property set steps in their required order: splitting first, then the words of each
// set, then the stiffened plates, and last the marking of empty sets.
void CZepFEM::processPropertySets() {
  PropertySetStore& sets = propertySets();
  bool split = false;
  for (PropertySet* set : zepfemSnapshot<PropertySet>(sets))
    if (set->entries() > 0 && splitByEltyad(set)) split = true;
  if (split)
    infoStream << " Additional property sets created to elements with different ELTYADD but same GEONO. " << std::endl;

  // A new snapshot, so that the clones made by the split get the same treatment as the sets they
  // came from.
  for (PropertySet* set : zepfemSnapshot<PropertySet>(sets)) {
    if (set->entries() == 0) continue;
    replaceConstantFields(set);
    if (auto* zset = dynamic_cast<CZepPropSet*>(set)) zset->applyMaterialAngle(*this);
    applyElementTypeSettings(set);
  }

  // The composites and stiffeners have to exist before storeAll turns the plates' property sets
  // into laminated shells.
  buildStiffenedPlates();
  stiffenedPlateStore().storeAll(*this);

  // Sets without elements stay in the store and are only marked. This comes last because the split
  // and the plate pass work on the sets before it.
  for (PropertySet* set : zepfemSnapshot<PropertySet>(sets))
    if (set->entries() == 0) set->setIncomplete(true);
}

void CZepFEM::processPropertyAngles() {
  // A set oriented by a material frame of a TEXT card keeps that frame.
  for (PropertySet* set : zepfemSnapshot<PropertySet>(propertySets()))
    if (auto* zset = dynamic_cast<CZepPropSet*>(set); zset && set->orientationFromText() == 0)
      zset->applyMaterialAngle(*this);
  // The material orientation cards, stored after the element references,
  // gave elements axes of their own: their sets carry word 20 per element.
  for (PropertySet* set : zepfemSnapshot<PropertySet>(propertySets())) {
    PropertyWord orientation;
    if (set->orientationFromText() != 0) continue;
    // A word 20 that already holds a field is left alone, so a second pass does not rebuild it.
    if (set->needPropSetEveryElem() && set->getWord(20, orientation) && !orientation.field()) set->makeAngleField();
  }
}

// Looks a name up in an index that the first call fills from the whole store; null when the name
// is absent. LBCs created later enter the index through addLbc, so an insert made directly into
// the store after the first lookup is not found here.
GTraC::Lbc* CZepFEM::lbcByName(const std::string& name) {
  if (!lbcNamesFilled_) {
    DbObjectStoreIterator<GTraC::Lbc> it(lbcStore());
    while (GTraC::Lbc* lbc = it()) lbcNames_.emplace(lbc->name().std(), lbc);
    lbcNamesFilled_ = true;
  }
  const auto found = lbcNames_.find(name);
  return found == lbcNames_.end() ? nullptr : found->second;
}

void CZepFEM::addLbc(GTraC::Lbc* lbc) {
  // The result is not needed: the call makes sure the index is filled before the insert, so that
  // names already in the store are entered ahead of this one.
  lbcByName(std::string());
  lbcStore().insert(lbc);
  lbcNames_.emplace(lbc->name().std(), lbc);
  if (lbc->type() == 6) displacementLbcs_.push_back(lbc);
}

GTraC::Lbc* CZepFEM::retainedLbc(const RetainedKey& key) const {
  const auto found = retainedLbcs_.find(key);
  return found == retainedLbcs_.end() ? nullptr : found->second;
}

void CZepFEM::recordRetainedLbc(const RetainedKey& key, GTraC::Lbc* lbc) { retainedLbcs_.emplace(key, lbc); }

// Returns the MPCs that name the node in a dependent or independent term. The index is built on
// the first call and then reused, so it reflects the MPCs and node ids of that moment; a call made
// before the nodes are renumbered fixes the old ids as keys.
const std::vector<GTraC::Mpc*>& CZepFEM::mpcsOfNode(int nodeId) {
  if (!mpcsByNodeFilled_) {
    DbObjectStoreIterator<GTraC::Mpc> it(mpcs_);
    while (GTraC::Mpc* mpc = it()) {
      std::vector<int> named;
      const auto collect = [&named](const MpcTerm& term) {
        for (int o = 0; o < term.nsub(); ++o)
          for (int j = 0; j < term.numNodes(); ++j)
            if (const GTraC::Node* n = term.nodeAt(o, j)) named.push_back(n->id());
      };
      for (int i = 0; i < mpc->numDep(); ++i) collect(mpc->depTerm(i));
      for (int i = 0; i < mpc->numIndep(); ++i) collect(mpc->indepTerm(i));
      // A node may occur in several terms of one MPC. Sorting and removing repeats enters the MPC
      // once per node: ids 4, 9, 4 become 4, 9.
      std::sort(named.begin(), named.end());
      named.erase(std::unique(named.begin(), named.end()), named.end());
      for (int id : named) mpcsByNode_[id].push_back(mpc);
    }
    mpcsByNodeFilled_ = true;
  }
  // Returned by reference for a node without MPCs, so it has to outlive the call.
  static const std::vector<GTraC::Mpc*> none;
  const auto found = mpcsByNode_.find(nodeId);
  return found == mpcsByNode_.end() ? none : found->second;
}

// First drops the variables whose field holds no data, then replaces constant fields by plain
// values. Fields no longer used are marked incomplete, not deleted.
void CZepFEM::processLbcs() {
  for (GTraC::Lbc* lbc : zepfemSnapshot<GTraC::Lbc>(lbcStore())) {
    // Runs from the last variable down, so a removal does not shift the indices still to be
    // visited.
    for (int i = lbc->numVariables() - 1; i >= 0; --i) {
      LoadVariable& v = lbc->variable(i);
      if (v.type() != LoadVariable::FIELD_VAL || !v.field()) continue;
      if (v.field()->numPoints() == 0 && v.field()->numTableValues() == 0) {
        v.field()->setIncomplete(true);
        lbc->removeVariable(v.id());
      }
    }
    if (lbc->fieldsDiffer()) continue;
    // An inertial load's field is the only record of the elements it acts on: the file's
    // inertial cards, which a constant value would become, act on the whole model.
    if (lbc->type() == 10) continue;
    for (int i = 0; i < lbc->numVariables(); ++i) {
      LoadVariable& v = lbc->variable(i);
      // Held in a local pointer because clearField takes the field from the variable, while its
      // mark is still to be set below.
      GTraC::Field* f = v.field();
      if (v.type() != LoadVariable::FIELD_VAL || !f) continue;
      int components = 0;
      float value[6] = {0, 0, 0, 0, 0, 0};
      if (f->constantValue(1.0e-4f, &components, value) != 0) continue;
      // Only scalars and three-component vectors have a plain form here; a constant field of
      // another size stays a field.
      if (components != 1 && components != 3) continue;
      infoStream << "WARNING: Replacing field [" << f->name().std() << "] used by variable " << (i + 1) << std::endl
                 << " in LBC [" << lbc->name().std() << "] with value: ";
      v.setType(LoadVariable::REAL_VAL);
      v.clearField();
      if (components == 1) {
        infoStream << static_cast<double>(value[0]);
        v.setReal(value[0]);
      } else {
        infoStream << std::endl
                   << "< " << static_cast<double>(value[0]) << ", " << static_cast<double>(value[1]) << ", "
                   << static_cast<double>(value[2]) << ">";
        v.setVector(value[0], value[1], value[2]);
      }
      infoStream << std::endl;
      f->setIncomplete(true);
    }
  }
}

// Makes each node's external number its id. The steps depend on their order: missing numbers are
// filled in, fields are translated while nodes can still be found by their old ids, and only then
// do the ids change.
void CZepFEM::processNodes() {
  NodeStore& store = nodes();
  // A node without an external number is numbered after the largest one.
  int next = 0;
  bool numbered = true;  // every node's external number is its id
  zepfemForEach(store, [&next, &numbered](GTraC::Node* n) {
    next = std::max(next, n->externalNumber());
    numbered = numbered && n->externalNumber() == n->id();
  });
  // External numbers 5, 0, 9, 0 become 5, 10, 9, 11: the first pass finds the largest, 9, and this
  // one counts on from it.
  if (!numbered)
    zepfemForEach(store, [&next](GTraC::Node* n) {
      if (n->externalNumber() > 0) return;
      if (next == INT_MAX) raiseError("No external node number is left above %d", INT_MAX);
      n->setExternalNumber(++next);
    });

  // Fields of entity type 123 refer to nodes by id, both in their table and in their points, so
  // both are rewritten. With node 7 numbered 120, an entry 7 becomes 120; an id not found among
  // the nodes stays as it is.
  for (GTraC::Field* f : zepfemSnapshot<GTraC::Field>(fieldStore())) {
    if (f->entityType() != 123) continue;
    for (int i = 0; i < f->numTableValues(); ++i)
      if (GTraC::Node* n = store.find(f->entityIds()[static_cast<size_t>(i)])) f->setEntityIdAt(i, n->externalNumber());
    for (int i = 0; i < f->numPoints(); ++i) {
      GTraC::FieldPoint* p = f->point(i);
      if (GTraC::Node* n = store.find(p->entityId())) p->setEntityId(n->externalNumber());
    }
  }
  // Ids change in place: the store's order is mended by the sort. Two nodes numbered alike are
  // then neighbours.
  nodeNumbersTwice_.clear();
  if (!numbered) {
    zepfemForEach(store, [](GTraC::Node* n) { n->setId(n->externalNumber()); });
    store.sort();
    // Starts below every int, so the first node never counts as a repeat. Ids 5, 5, 5, 8 enter 5
    // once in the list, because its last entry is compared as well.
    long long last = LLONG_MIN;
    zepfemForEach(store, [this, &last](GTraC::Node* n) {
      if (n->id() == last && (nodeNumbersTwice_.empty() || nodeNumbersTwice_.back() != n->id()))
        nodeNumbersTwice_.push_back(n->id());
      last = n->id();
    });
  }
  // Every node is made: the store's room shrinks to its entries.
  store.resize(store.entries());
}

// Renumbers elements by the same steps and in the same order as processNodes does for nodes.
void CZepFEM::processElements() {
  ElementStore& store = elements();
  int next = 0;
  bool numbered = true;  // every element's external number is its id
  zepfemForEach(store, [&next, &numbered](GTraC::Element* e) {
    next = std::max(next, e->externalNumber());
    numbered = numbered && e->externalNumber() == e->id();
  });
  if (!numbered)
    zepfemForEach(store, [&next](GTraC::Element* e) {
      if (e->externalNumber() > 0) return;
      if (next == INT_MAX) raiseError("No external element number is left above %d", INT_MAX);
      e->setExternalNumber(++next);
    });

  // Here the fields are those of entity type 124; their ids are looked up before the elements take
  // their new ones.
  for (GTraC::Field* f : zepfemSnapshot<GTraC::Field>(fieldStore())) {
    if (f->entityType() != 124) continue;
    for (int i = 0; i < f->numTableValues(); ++i)
      if (GTraC::Element* e = store.find(f->entityIds()[static_cast<size_t>(i)]))
        f->setEntityIdAt(i, e->externalNumber());
    for (int i = 0; i < f->numPoints(); ++i) {
      GTraC::FieldPoint* p = f->point(i);
      if (GTraC::Element* e = store.find(p->entityId())) p->setEntityId(e->externalNumber());
    }
  }
  if (!numbered) {
    zepfemForEach(store, [](GTraC::Element* e) { e->setId(e->externalNumber()); });
    store.sort();
  }
  store.resize(store.entries());
}

// Keeps LBC names distinct from those in the database and from one another. It does nothing when
// no database is open or when the database holds no LBC names.
void CZepFEM::renameLbcsInUse() {
  if (!DbIsOpen() || lbcStore().entries() == 0) return;
  std::unordered_set<std::string> taken;
  if (DbGetAllLbcNames() == 0) {
    int id = 0, type = 0;
    char name[256];
    while (DbGetNextLbcName(&id, name, &type) == 0) taken.insert(name);
  }
  if (taken.empty()) return;
  for (GTraC::Lbc* lbc : zepfemSnapshot<GTraC::Lbc>(lbcStore())) {
    const std::string name = lbc->name().std();
    // A free name is kept and at once counted as taken, so a second LBC of that name in the model
    // is renamed.
    if (!taken.count(name)) {
      taken.insert(name);
      continue;
    }
    // As a load case is renamed: ".<id>" after the name, within the 31
    // characters that the database keeps; a further number while taken.
    std::string renamed;
    for (int n = 0; renamed.empty() || taken.count(renamed); ++n) renamed = renamedForDuplicate(name, lbc->id(), n);
    infoStream << "WARNING: renaming LBC [" << name << "] to [" << renamed << "] due to duplicate in database."
               << std::endl;
    lbc->setName(renamed.c_str());
    taken.insert(renamed);
  }
}

// Frames come first, since insertFrames may give them new ids. LBCs are renamed just before they
// are written, because the names must be final by then.
void CZepFEM::insertIntoDatabase() {
  insertFrames();
  insertNodes();
  insertElements();
  gtracDbPutFields(fieldStore());
  insertMaterials();
  insertBeams();
  insertPropertySets();
  renameLbcsInUse();
  gtracDbPutLbcs(lbcStore());

  LoadCaseStore& cases = loadCaseStore();
  infoStream << "inserting " << cases.entries() << " Load Cases ..." << std::endl;
  for (GTraC::LoadCase* lc : zepfemSnapshot<GTraC::LoadCase>(cases)) {
    // An unnamed load case is named after its id, padded to four digits: id 7 gives
    // "LoadCase_0007".
    if (lc->name().length() == 0) {
      char name[32];
      std::snprintf(name, sizeof name, "LoadCase_%04d", lc->id());
      lc->setName(name);
    }
    lc->dbPut();
  }
}

// Writes the frames, moving their ids past the labels already used in the database. With 5 as the
// next label, three frames become 5, 6 and 7 in their present order; with 1 they keep their ids.
void CZepFEM::insertFrames() {
  CoordFrameStore& frames = coordFrames();
  const int next = gtracDbNextCoordFrameLabel();
  if (next > 1) {
    infoStream << "Renumbering coordinate frames from " << next << " up" << std::endl;
    const std::vector<GTraC::CoordFrame*> all = zepfemSnapshot<GTraC::CoordFrame>(frames);
    for (size_t i = 0; i < all.size(); ++i) all[i]->setId(next + static_cast<int>(i));
    // The ids were changed in place, so the store is sorted again before it is written.
    frames.sort();
  }
  infoStream << "inserting " << frames.entries() << " frames ..." << std::endl;
  gtracDbPutFrames(frames);
}

void CZepFEM::insertMpcs() {
  infoStream << "inserting " << mpcs_.entries() << " MPCs ..." << std::endl;
  // Writing an MPC can change its id, so the loop runs over a snapshot and the store is sorted
  // once at the end.
  for (GTraC::Mpc* m : zepfemSnapshot<GTraC::Mpc>(mpcs_)) m->dbPut();
  // An MPC whose id was taken in the database was renumbered.
  mpcs_.sortById();
}

void CZepFEM::updateGroups() { GTraC::Group::dbPutAll(groups_); }

// Creates the analysis job and lists the model's groups as its result groups. Without a valid
// parameter set id there is nothing to attach entries to, and the function returns early.
void CZepFEM::createJob() {
  int jobId = 0;
  int paramSetId = 0;
  DbCreateJobNameForACode(32, jobName_.c_str(), "Job Created By Reader", 0, &jobId, &paramSetId);
  if (paramSetId <= 0) return;
  DbCreateParamSetEntryF(paramSetId, "SUPERELEMENT", 4, 0.0, "Reader_JobT1.FEM", 0);
  DbCreateParamSetEntryF(paramSetId, "ANALYSIS_SET", 4, 0.0, "default_group", 0);
  const std::vector<GTraC::Group*> all = zepfemSnapshot<GTraC::Group>(groups_);
  DbCreateParamSetEntryF(paramSetId, "NUM_RESULT_GROUPS", 1, 0.0, "", static_cast<int>(all.size()));
  // The entry names count from 1, so two groups give RESULT_GROUP_1 and RESULT_GROUP_2, matching
  // the number stored in NUM_RESULT_GROUPS.
  for (size_t i = 0; i < all.size(); ++i) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "RESULT_GROUP_%d", static_cast<int>(i) + 1);
    DbCreateParamSetEntryF(paramSetId, entry, 4, 0.0, all[i]->name().data(), 0);
  }
}

void CZepFEM::addClientData() { clientData_.dbPutAll(); }
