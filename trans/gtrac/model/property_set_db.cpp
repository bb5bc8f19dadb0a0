// Property sets and the physical property regions of the database.
#include "trans/gtrac/model/property_set.h"

#include "db/dbinit/dbanalysis.h"
#include "db/fa/field/dbfieldeval.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppmember.h"
#include "db/fa/pp/propvalue.h"
#include "db/fa/pp/selpropset.h"
#include "db/fa/region/appregion.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "elementprops/results/EpGetElemProps.h"
#include "trans/gtrac/model/beam.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/gtrac_db.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/model_util.h"
#include "trans/gtrac/model/node.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

constexpr int psetDbDuplicate = 13000004;
constexpr int psetOrientationWord = 20;

// Position (1 .. m) of each region id above 0 among the m ids the database gives, the last place
// of an id given twice; 0 for any other id. A table by id where the largest id is in proportion to
// the count, else the ids sorted and searched: a damaged id near the largest int costs no more than
// any other.
class PsetRegionPositions {
 public:
  PsetRegionPositions() = default;
  explicit PsetRegionPositions(const std::vector<int>& regions) {
    const size_t m = regions.size();
    int largest = 0;
    for (const int r : regions) largest = std::max(largest, r);
    if (static_cast<size_t>(largest) <= 4 * m + 1024) {
      dense_.assign(static_cast<size_t>(largest) + 1, 0);
      for (size_t k = 0; k < m; ++k)
        if (regions[k] > 0) dense_[static_cast<size_t>(regions[k])] = static_cast<int>(k) + 1;
      return;
    }
    for (size_t k = 0; k < m; ++k)
      if (regions[k] > 0) sparse_.emplace_back(regions[k], static_cast<int>(k) + 1);
    // By id, the last place of an id first; then one entry an id.
    std::sort(sparse_.begin(), sparse_.end(), [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
      return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    sparse_.erase(
        std::unique(sparse_.begin(), sparse_.end(),
                    [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first == b.first; }),
        sparse_.end());
  }
  int operator()(int region) const {
    if (region <= 0) return 0;
    if (!sparse_.empty()) {
      const auto at = std::lower_bound(sparse_.begin(), sparse_.end(), region,
                                       [](const std::pair<int, int>& e, int id) { return e.first < id; });
      return at != sparse_.end() && at->first == region ? at->second : 0;
    }
    return static_cast<size_t>(region) < dense_.size() ? dense_[static_cast<size_t>(region)] : 0;
  }

 private:
  std::vector<int> dense_;                   // id -> position
  std::vector<std::pair<int, int>> sparse_;  // (id, position), ascending ids
};

// Elements of every region, grouped by region, from one pass over the
// elements of the database.
struct PsetRegionIndex {
  bool built = false;
  PsetRegionPositions position;  // region id -> group position (0: none)
  std::vector<int> start;        // group position -> first entry
  std::vector<int> count;        // group position -> number of entries
  std::vector<int> ids;          // element ids grouped by position
};

// Number of elements whose regions are asked at once: the passing memory of a request stays within
// an eighth of the ids asked (and 64K), and the region lists are walked at most eight times.
int psetRegionBatch(int n) { return std::max(1 << 16, n / 8 + 1); }

// Regions of many elements, in batches: those assigned through items of their own from one walk of
// the region lists, the others (by their geometry, or failing) one by one.
void psetRegionsOfElements(int n, const int* ids, int* regions) {
  if (n <= 0) return;
  const int batch = psetRegionBatch(n);
  std::vector<int> rest, at, of;
  for (int first = 0; first < n; first += batch) {
    const int k = std::min(batch, n - first);
    (void)DbGetRegionIdsForElements(k, ids + first, regions + first);
    rest.clear();
    at.clear();
    for (int i = first; i < first + k; ++i)
      if (regions[i] == 0) {
        rest.push_back(ids[i]);
        at.push_back(i);
      }
    if (rest.empty()) continue;
    of.assign(rest.size(), 0);
    (void)DbFGetElemPropRegions(static_cast<int>(rest.size()), rest.data(), of.data());
    for (size_t j = 0; j < rest.size(); ++j) regions[at[j]] = of[j];
  }
}

// Walks the elements of a store in batches of their ids: f(ids, regions) for each batch, with the
// region of each element (0 for none) in a vector that f may change.
template <class F>
void psetForRegionBatches(ElementStore& store, F f) {
  const int n = store.entries();
  const int batch = psetRegionBatch(n);
  std::vector<int> ids, regions;
  ids.reserve(static_cast<size_t>(std::min(batch, n)));
  auto take = [&] {
    regions.assign(ids.size(), 0);
    psetRegionsOfElements(static_cast<int>(ids.size()), ids.data(), regions.data());
    f(static_cast<const std::vector<int>&>(ids), regions);
    ids.clear();
  };
  DbObjectStoreIterator<GTraC::Element> it(store);
  while (GTraC::Element* e = it()) {
    ids.push_back(e->id());
    if (static_cast<int>(ids.size()) == batch) take();
  }
  if (!ids.empty()) take();
}

// Sorted distinct regions of the elements of a store, from batches of their ids.
std::vector<int> psetStoreRegions(ElementStore& store) {
  std::vector<int> found;
  psetForRegionBatches(store, [&](const std::vector<int>&, std::vector<int>& regions) {
    int count = static_cast<int>(regions.size());
    sortUniqueIds(count, regions.data());
    found.insert(found.end(), regions.begin(), regions.begin() + count);
    count = static_cast<int>(found.size());
    sortUniqueIds(count, found.data());
    found.resize(static_cast<size_t>(count));
  });
  return found;
}

// Regions of the elements of a store, gathered while the index is built from the regions of the
// database's elements: done stays false when they could not be taken from there.
struct PsetReferenced {
  ElementStore* store = nullptr;
  std::vector<int> regions;  // sorted, distinct
  bool done = false;
};

// Fills referenced from the database's element ids (ascending) and their regions: one merge with
// the store, whose elements the database does not hold asked for on their own.
void psetCollectReferenced(const std::vector<int>& elems, const std::vector<int>& of, const std::vector<int>& groups,
                           const PsetRegionPositions& position, PsetReferenced& referenced) {
  if (!std::is_sorted(elems.begin(), elems.end())) return;
  std::vector<char> held(groups.size() + 1, 0);
  std::vector<int> others, rest;
  auto mark = [&](int region) {
    const int g = position(region);
    if (g > 0)
      held[static_cast<size_t>(g)] = 1;
    else if (others.empty() || others.back() != region)
      others.push_back(region);
  };
  size_t i = 0;
  DbObjectStoreIterator<GTraC::Element> it(*referenced.store);
  while (GTraC::Element* e = it()) {
    const int id = e->id();
    while (i < elems.size() && elems[i] < id) ++i;
    if (i < elems.size() && elems[i] == id)
      mark(of[i]);
    else
      rest.push_back(id);
  }
  if (!rest.empty()) {
    std::vector<int> regions(rest.size(), 0);
    psetRegionsOfElements(static_cast<int>(rest.size()), rest.data(), regions.data());
    for (int r : regions) mark(r);
  }
  referenced.regions = std::move(others);
  for (size_t g = 1; g < held.size(); ++g)
    if (held[g]) referenced.regions.push_back(groups[g - 1]);
  int count = static_cast<int>(referenced.regions.size());
  sortUniqueIds(count, referenced.regions.data());
  referenced.regions.resize(static_cast<size_t>(count));
  referenced.done = true;
}

// Small codes, one a position, each held in the fewest bytes that the largest code given needs.
class PsetCodes {
 public:
  explicit PsetCodes(size_t n) : narrow_(n, 0) {}
  void set(size_t i, uint32_t code) {
    if (code > UINT8_MAX && !narrow_.empty()) {
      mid_.assign(narrow_.begin(), narrow_.end());
      std::vector<uint8_t>().swap(narrow_);
    }
    if (code > UINT16_MAX && !mid_.empty()) {
      wide_.assign(mid_.begin(), mid_.end());
      std::vector<uint16_t>().swap(mid_);
    }
    if (!narrow_.empty())
      narrow_[i] = static_cast<uint8_t>(code);
    else if (!mid_.empty())
      mid_[i] = static_cast<uint16_t>(code);
    else
      wide_[i] = code;
  }
  uint32_t get(size_t i) const { return !narrow_.empty() ? narrow_[i] : !mid_.empty() ? mid_[i] : wide_[i]; }

 private:
  std::vector<uint8_t> narrow_;
  std::vector<uint16_t> mid_;
  std::vector<uint32_t> wide_;
};

PsetRegionIndex& psetRegionIndex() {
  static PsetRegionIndex index;
  return index;
}

// Builds the index; with referenced, also the regions of that store's elements. The element ids are
// grouped in place when the database's order already groups them.
int psetBuildRegionIndex(PsetRegionIndex& x, PsetReferenced* referenced = nullptr) {
  int n = 0, m = 0;
  int st = DbFCountElems(&n);
  if (st) return st;
  std::vector<int> elems(static_cast<size_t>(n));
  if (n > 0 && (st = DbFGetElemIds(n, elems.data()))) return st;
  if ((st = DbFCountRegionIds(&m))) return st;
  std::vector<int> regions(static_cast<size_t>(m));
  if (m > 0 && (st = DbFGetAllRegionIds(m, regions.data()))) return st;
  x.position = PsetRegionPositions(regions);
  std::vector<int> of(static_cast<size_t>(n), 0);
  psetRegionsOfElements(n, elems.data(), of.data());
  if (referenced) psetCollectReferenced(elems, of, regions, x.position, *referenced);
  // of becomes the group of each element.
  bool grouped = true;
  int last = 0;
  x.count.assign(static_cast<size_t>(m) + 1, 0);
  for (int& r : of) {
    r = x.position(r);
    if (r == 0) continue;
    ++x.count[static_cast<size_t>(r)];
    grouped = grouped && r >= last;
    last = r;
  }
  x.start.assign(static_cast<size_t>(m) + 1, 0);
  for (int g = 1; g <= m; ++g)
    x.start[static_cast<size_t>(g)] = x.start[static_cast<size_t>(g) - 1] + x.count[static_cast<size_t>(g) - 1];
  if (grouped) {
    size_t k = 0;
    for (size_t i = 0; i < of.size(); ++i)
      if (of[i]) elems[k++] = elems[i];
    elems.resize(k);
    x.ids = std::move(elems);
  } else {
    x.ids.assign(static_cast<size_t>(x.start[static_cast<size_t>(m)] + x.count[static_cast<size_t>(m)]), 0);
    std::vector<int> fill(x.start);
    for (size_t i = 0; i < of.size(); ++i)
      if (int g = of[i]) x.ids[static_cast<size_t>(fill[static_cast<size_t>(g)]++)] = elems[i];
  }
  x.built = true;
  return 0;
}

// Forgets the index, so that the next request reads the open database.
void psetResetRegionIndex() { psetRegionIndex() = PsetRegionIndex(); }

}  // namespace

// ---- PropertyWord ----

Beam* PropertyWord::beamRef() const {
  return (dataType_ == 11 || dataType_ == 12) ? static_cast<Beam*>(object_) : nullptr;
}

void PropertyWord::dbGet(int regionId) {
  int materialId = 0, type = 0, intValue = 0, cid = 0, nodeId = 0, fieldId = 0;
  float reals[3] = {0.0f, 0.0f, 0.0f};
  char text[33] = {0};
  (void)DbGetPropValue(regionId, id(), &materialId, &type, &intValue, reals, text, &cid, &nodeId, &fieldId);
  text[32] = '\0';
  object_ = nullptr;
  refKind_ = 0;
  // A row's material, node, frame or field id below -1 is damage: the word refers to no object.
  const auto named = [](const char* what, int objectId) {
    if (objectId > -2) return true;
    std::cerr << "Property word refers to " << what << " " << objectId << ", an id below -1: ignored" << std::endl;
    return false;
  };
  if (type < 0) {
    dataType_ = -type;
    if ((dataType_ == 1 || dataType_ == 7 || dataType_ == 2) && fieldId > 0) {
      object_ = fieldStore().findOrCreate(fieldId);
      refKind_ = type;
    }
  } else {
    dataType_ = type;
  }
  // The integer the database holds, also beside a real (integration points).
  intValue_ = intValue;
  switch (dataType_) {
    case 1:
    case 7:
      vector_.set(reals[0], 0.0f, 0.0f);
      break;
    case 2:
      vector_.set(reals[0], reals[1], reals[2]);
      if (cid != 0 && named("coordinate frame", cid)) {
        std::cout << "Adding coord. frame ref. by vector" << std::endl;
        object_ = coordFrameStore().frameOrCreate(cid);
        refKind_ = 9;
      }
      break;
    case 3:
      intValue_ = intValue;
      break;
    case 4:
      text_ = text;
      break;
    case 5:
      if (!named("material", materialId)) break;
      object_ = materialStore().findOrCreate(materialId);
      refKind_ = 5;
      break;
    case 6:
      if (!named("field", fieldId)) break;
      object_ = fieldStore().findOrCreate(fieldId);
      refKind_ = 6;
      break;
    case 8:
      if (!named("node", nodeId)) break;
      object_ = nodeStore().findOrCreate(nodeId);
      refKind_ = 8;
      break;
    case 9:
      if (!named("coordinate frame", cid)) break;
      object_ = coordFrameStore().frameOrCreate(cid);
      refKind_ = 9;
      break;
    case 11:
    case 12:
      intValue_ = intValue;
      if (intValue >= 1) {
        object_ = beamStore().findOrCreate(intValue);
        refKind_ = dataType_;
      } else {
        std::cout << "Ignored section " << -intValue << std::endl;
      }
      break;
    default:
      std::cerr << "Unknown Property Word type encountered : " << type << std::endl;
  }
  setIncomplete(false);
}

int PropertyWord::dbPut(int regionId) {
  const GTraC::Material* m = materialRef();
  const GTraC::Node* n = nodeRef();
  const GTraC::CoordFrame* f = coordFrameRef();
  const int materialId = m ? m->id() : 0;
  const int nodeId = n ? n->id() : 0;
  const int frameId = f ? f->id() : 0;
  if (const Beam* b = beamRef()) intValue_ = b->id();
  float reals[3] = {0.0f, 0.0f, 0.0f};
  if (dataType_ == 2) {
    reals[0] = vector_.x();
    reals[1] = vector_.y();
    reals[2] = vector_.z();
  } else if (dataType_ == 1 || dataType_ == 7) {
    reals[0] = vector_.x();
  }
  int fieldId = 0;
  if (GTraC::Field* fld = field()) {
    int components = 0;
    float constant[6] = {0, 0, 0, 0, 0, 0};
    // A field-reference word (a table such as a stiffener's list) keeps its field however
    // few values it holds; a real word whose field is constant stores the value.
    if (dataType_ != 6 && fld->constantValue(0.0001f, &components, constant) == 0) {
      for (int i = 0; i < 3 && i < components; ++i) reals[i] = constant[i];
      if (components == 3)
        dataType_ = 2;
      else if (components == 1)
        dataType_ = 1;
    }
    fieldId = fld->id();
  }
  if (regionId == 0 || id() == 0) std::cout << "Warning: Property [" << text_.data() << "] has invalid id" << std::endl;
  char text[32] = {0};
  std::strncpy(text, text_.data(), sizeof text - 1);
  return DbCreatePhysPropValue(regionId, id(), materialId, dataType(), intValue_, reals, text, nodeId, frameId,
                               fieldId);
}

int PropertyWord::evaluateField() {
  GTraC::Field* f = field();
  if (!f || !owner_ || owner_->entries() == 0) return 0;
  if (f->incomplete()) f->dbGet();
  const int c = f->components();
  if (c == 0) return 0;
  std::vector<int> ids;
  std::vector<float> centroids;
  DbObjectStoreIterator<GTraC::Element> it(*owner_);
  while (GTraC::Element* e = it()) {
    ids.push_back(e->id());
    const Vector p = e->centroid();
    centroids.push_back(p.x());
    centroids.push_back(p.y());
    centroids.push_back(p.z());
  }
  const int k = static_cast<int>(ids.size());
  std::vector<int> zeros(ids.size(), 0);
  std::vector<float> out(static_cast<size_t>(k) * static_cast<size_t>(c), 0.0f);
  int st = 0;
  if (f->kind() == 3) {
    std::vector<float> independent(ids.size(), 0.0f);
    st = GetFieldValues25(f->id(), k, 1, c, independent.data(), 124, ids.data(), zeros.data(), zeros.data(),
                          zeros.data(), out.data());
  } else {
    st = GetFieldValues25(f->id(), k, 3, c, centroids.data(), 0, ids.data(), zeros.data(), zeros.data(), zeros.data(),
                          out.data());
  }
  elementValues_.clear();
  // A failed evaluation leaves no values, never zeros taken for values.
  if (st != 0) return st;
  for (float v : out) elementValues_.append(v);
  return 0;
}

// ---- PropertySet ----

int PropertySet::compareWord(int wordId, const PropertySet& other) const {
  PropertyWord a, b;
  const bool hasA = getWord(wordId, a);
  const bool hasB = other.getWord(wordId, b);
  if (hasA != hasB) return -1;
  if (!hasA) return 0;
  return a.compare(b);
}

int PropertySet::elementIds(int& count, const int*& ids) const {
  return PropertySetStore::regionElements(id(), count, ids);
}

void PropertySet::setIdFromName() {
  const std::string text = nameNumberText(name_.data());
  if (!text.empty()) setId(std::atoi(text.c_str()));
}

void PropertySet::readDefinition() {
  const int r = id();
  char name[256] = {0};
  int elementType = 0, dof = 0, condense = 0, geometric = 0, formulation = 0, laminate = 0;
  int reserved = 0, materialId = 0, linearity = 0, directionality = 0;
  int st = DbFGetRegionDefinition(r, name, &elementType, &dof, &condense, &geometric, &formulation, &laminate,
                                  &reserved, &materialId, &linearity, &directionality);
  if (st) raiseError("Error code %d returned from DbFGetRegionDefinition", st);
  name_ = name;
  genericElemType_ = elementType;
  dofOption_ = dof;
  condensationOption_ = condense;
  geometricOption_ = geometric;
  formulationOption_ = formulation;
  laminationOption_ = laminate;
  dimensionality_ = 27;
  needPropSetEveryElem_ = 0;

  int n = 0;
  st = DbFCountProps(r, &n);
  if (st) raiseError("Error code %d returned from DbFCountProps", st);
  std::vector<int> propIds(static_cast<size_t>(n));
  if (n > 0) {
    st = DbFGetPropsByRegion(n, r, propIds.data());
    if (st) raiseError("Error code %d returned from DbFGetPropsByRegion", st);
  }
  for (int propId : propIds) {
    PropertyWord w(propId);
    w.setOwner(this);
    w.dbGet(r);
    words_.append(w);
  }
  if (GTraC::Material* m = material()) m->addPropertySet(this);
}

void PropertySet::readElementKind(int firstElementId) {
  int topology = 0, dimension = 0;
  (void)DbFGetElemEtop(1, &firstElementId, &topology);
  if (DbFGetElemDimens(topology, &dimension) == 0) dimensionality_ = dimension;
  char codeName[256] = {0}, typeName[256] = {0};
  int codeId = 0, typeId = 0;
  (void)DbFGetDefaultAnalysisCode(codeName);
  (void)DbFGetDefaultAnalysisType(typeName);
  (void)DbFGetAnalysisCodeId(codeName, &codeId);
  (void)DbFGetAnalysisTypeId(typeName, &typeId);
  (void)DbFGetSelectedPropSet(typeId, codeId, geometricOption_, condensationOption_, formulationOption_,
                              laminationOption_, topology, dofOption_, &prop_set_defn_id_);
}

void PropertySet::readRegion(bool knownElementsOnly) {
  readDefinition();
  int k = 0;
  const int* ids = nullptr;
  if (elementIds(k, ids) == 0 && k > 0) {
    resize(k);
    for (int i = 0; i < k; ++i) {
      GTraC::Element* e = knownElementsOnly ? elementStore().find(ids[i]) : elementStore().findOrCreate(ids[i]);
      if (!e) continue;
      e->setPropertySet(this);
      insert(e);
    }
    readElementKind(ids[0]);
  }
  if (!knownElementsOnly)
    for (size_t i = 0; i < words_.entries(); ++i)
      if (const int st = words_[i].evaluateField())
        raiseError("Unable to evaluate field : %s (status %d) of property set %s", words_[i].field()->name().data(), st,
                   name_.data());
  setIncomplete(false);
}

void PropertySet::dbGetRegion() { readRegion(false); }

void PropertySet::dbGetKnownElements() { readRegion(true); }

int PropertySet::dbPut() {
  int maxId = 0;
  if (DbFGetMaxPhysicalProperty(&maxId) != 0) {
    std::cerr << "Error getting maximum region id" << std::endl;
    return 0;
  }
  // Counted in 64 bits: the database's largest region id may be the largest int.
  if (std::int64_t{maxId} + 1 > INT_MAX)
    raiseError("No property region id is left above %d for property set %d", INT_MAX, id());
  const int regionId = maxId + 1;
  char first[32];
  if (name_.length() > 0 && name_.length() < 32)
    std::snprintf(first, sizeof first, "%s", name_.data());
  else
    std::snprintf(first, sizeof first, "Pset%d.%d", regionId, id());
  int st = DbCreatePhysPropRegion(regionId, first, genericElemType_, geometricOption_, condensationOption_,
                                  formulationOption_, laminationOption_, dofOption_);
  std::string renamed;
  const std::string longNamePrefix = "Pset" + std::to_string(regionId);
  for (int attempt = 0; st == psetDbDuplicate && attempt < kRenameAttempts; ++attempt) {
    renamed = renamedForDuplicate(name_.data(), id(), attempt, longNamePrefix);
    st = DbCreatePhysPropRegion(regionId, renamed.c_str(), genericElemType_, geometricOption_, condensationOption_,
                                formulationOption_, laminationOption_, dofOption_);
  }
  if (!renamed.empty() && st == 0)
    std::cout << "WARNING: renaming Property Region [" << first << "] to [" << renamed
              << "] due to duplicate in database." << std::endl;
  if (st) {
    std::cerr << "Error creating Property Region - " << st << std::endl;
    return 0;
  }
  for (size_t i = 0; i < words_.entries(); ++i) (void)words_[i].dbPut(regionId);
  // The association cache keeps the list that took the first element, so the others are added
  // to it without looking the region and its bundle up again.
  const bool cached = DbIsElementAssociationCacheOn() != 0;
  if (!cached) DbStartElementAssociationCache();
  DbObjectStoreIterator<GTraC::Element> it(*this);
  EpElemPropsCacheInvalidate();
  // An element of the store that the last element put wrote whole is in the database: it is
  // associated without looking its record up; any other is looked up first, and left out when the
  // database has none. The set's last element is always looked up, so that the element index is
  // left where the lookups of all would leave it.
  ElementStore& elements = elementStore();
  const bool stored = gtracDbElementsStored(elements);
  GTraC::Element* held = nullptr;
  while (GTraC::Element* e = it()) {
    if (held) {
      if (stored && elements.find(held->id()) == held)
        (void)DbAssociateEntityToRegion(FA_KIND_ELEMENT, held->id(), 0, regionId);
      else
        (void)DbAssociateElementToRegion(held->id(), regionId);
    }
    held = e;
  }
  if (held) (void)DbAssociateElementToRegion(held->id(), regionId);
  if (!cached) DbStopElementAssociationCache();
  return regionId;
}

int PropertySet::dbGet(PropertySetStore& store) { return store.dbGetAllRegions(); }

bool PropertySet::readRegionsOfAllElements(PropertySetStore& store, int& read) {
  read = 0;
  ElementStore& elements = elementStore();
  const int n = elements.entries();
  int held = 0, m = 0;
  if (store.entries() != 0 || n == 0 || DbFCountElems(&held) != 0 || held != n) return false;
  if (DbFCountRegionIds(&m) != 0) return false;
  std::vector<int> regionIds(static_cast<size_t>(m));
  if (m > 0 && DbFGetAllRegionIds(m, regionIds.data()) != 0) return false;
  // Code of an element: the position of its region among the database's regions (1 .. m), else 0
  // with its region kept among the others met.
  const PsetRegionPositions position(regionIds);
  // The regions met that the database does not list, each once.
  std::vector<int> others;
  std::unordered_set<int> otherSeen;
  std::vector<int> count(static_cast<size_t>(m) + 1, 0);
  std::vector<int> firstId(static_cast<size_t>(m) + 1, 0);
  auto codeOf = [&](int region) -> uint32_t {
    if (const int g = position(region)) return static_cast<uint32_t>(g);
    if ((others.empty() || others.back() != region) && otherSeen.insert(region).second) others.push_back(region);
    return 0;
  };

  // One walk of the store: the codes of its elements, their regions asked in batches.
  PsetCodes codes(static_cast<size_t>(n));
  size_t at = 0;
  psetForRegionBatches(elements, [&](const std::vector<int>& ids, std::vector<int>& regions) {
    for (size_t k = 0; k < ids.size(); ++k, ++at) {
      const uint32_t g = codeOf(regions[k]);
      codes.set(at, g);
      if (g > 0 && count[g]++ == 0) firstId[g] = ids[k];
    }
  });

  // The sets of the regions met, in the order of their ids.
  std::vector<int> referenced = others;
  for (int g = 1; g <= m; ++g)
    if (count[static_cast<size_t>(g)] > 0) referenced.push_back(regionIds[static_cast<size_t>(g) - 1]);
  int distinct = static_cast<int>(referenced.size());
  sortUniqueIds(distinct, referenced.data());
  referenced.resize(static_cast<size_t>(distinct));
  std::vector<PropertySet*> setOf(static_cast<size_t>(m) + 1, nullptr);
  std::vector<PropertySet*> made;
  for (const int r : referenced) {
    if (r == 0) {
      std::cout << "Warning: some elements have no property set." << std::endl;
      continue;
    }
    PropertySet* s = store.newObject(r);
    s->readDefinition();
    store.insert(s);
    made.push_back(s);
    ++read;
    if (const int g = position(r)) {
      setOf[static_cast<size_t>(g)] = s;
      s->resize(count[static_cast<size_t>(g)]);
    }
  }

  // A second walk gives each element to the set of its region.
  at = 0;
  DbObjectStoreIterator<GTraC::Element> again(elements);
  while (GTraC::Element* e = again()) {
    if (PropertySet* s = setOf[codes.get(at++)]) {
      e->setPropertySet(s);
      s->insert(e);
    }
  }
  for (int g = 1; g <= m; ++g)
    if (PropertySet* s = setOf[static_cast<size_t>(g)]) s->readElementKind(firstId[static_cast<size_t>(g)]);
  for (PropertySet* s : made) s->setIncomplete(false);
  return true;
}

int PropertySet::dbGetReferenced(PropertySetStore& store) {
  ElementStore& elements = elementStore();
  if (elements.entries() == 0) return 0;
  psetResetRegionIndex();
  int read = 0;
  if (readRegionsOfAllElements(store, read)) return read;
  // The index of the database's regions serves the reading of every set; the regions of the
  // store's elements come from the same pass over the database's elements.
  PsetReferenced referenced;
  referenced.store = &elements;
  PsetRegionIndex& index = psetRegionIndex();
  if (psetBuildRegionIndex(index, &referenced) != 0) index = PsetRegionIndex();
  if (!referenced.done) referenced.regions = psetStoreRegions(elements);
  for (const int r : referenced.regions) {
    if (PropertySet* held = store.find(r)) {
      held->dbGetRegion();
      ++read;
    } else if (r != 0) {
      PropertySet* s = store.newObject(r);
      s->dbGetKnownElements();
      store.insert(s);
      ++read;
    } else {
      std::cout << "Warning: some elements have no property set." << std::endl;
    }
  }
  // The index holds every element id of the database: a later request reads it anew.
  psetResetRegionIndex();
  return read;
}

// ---- PropertySetStore ----

int PropertySetStore::regionElements(int regionId, int& count, const int*& ids) {
  count = 0;
  ids = nullptr;
  PsetRegionIndex& x = psetRegionIndex();
  if (!x.built)
    if (int st = psetBuildRegionIndex(x)) {
      x = PsetRegionIndex();
      return st;
    }
  const int g = x.position(regionId);
  if (g == 0) return 0;
  count = x.count[static_cast<size_t>(g)];
  ids = x.ids.data() + x.start[static_cast<size_t>(g)];
  return 0;
}

int PropertySetStore::regionElementCount(int regionId, int& count) {
  const int* ids = nullptr;
  return regionElements(regionId, count, ids);
}

int PropertySetStore::dbGetAllRegions() {
  psetResetRegionIndex();
  int n = 0;
  int st = DbFCountRegionIds(&n);
  if (st) raiseError("Error code %d returned from DbFCountRegionIds.", st);
  std::vector<int> ids(static_cast<size_t>(n));
  if (n > 0) {
    st = DbFGetAllRegionIds(n, ids.data());
    if (st) raiseError("Error code %d returned from DbFGetAllRegionIds.", st);
  }
  resize(n);
  for (int id : ids) {
    if (PropertySet* held = find(id)) {
      held->dbGetRegion();
    } else {
      PropertySet* s = newObject(id);
      s->dbGetRegion();
      insert(s);
    }
  }
  return n;
}

int PropertySetStore::dbGetIncomplete() {
  std::vector<PropertySet*> pending;
  DbObjectStoreIterator<PropertySet> it(*this);
  while (PropertySet* s = it())
    if (s->incomplete()) pending.push_back(s);
  for (PropertySet* s : pending) s->dbGetRegion();
  return static_cast<int>(pending.size());
}

int PropertySetStore::dbPutAll() {
  if (entries() == 0) return 0;
  DbObjectStoreIterator<PropertySet> it(*this);
  while (PropertySet* s = it()) {
    if (s->incomplete())
      std::cout << "Property not imported: " << s->name().data() << std::endl;
    else
      (void)s->dbPut();
  }
  return 0;
}

bool PropertySetStore::idsFromNames() {
  if (entries() == 0) return false;
  std::vector<PropertySet*> all;
  std::set<long> seen;
  DbObjectStoreIterator<PropertySet> it(*this);
  while (PropertySet* s = it()) {
    const long number = nameNumber(s->name().data());
    if (number == 0 || !seen.insert(number).second) return false;
    all.push_back(s);
  }
  for (PropertySet* s : all) s->setIdFromName();
  return true;
}

void sortUniqueIds(int& count, int ids[]) {
  if (count <= 0) return;
  std::sort(ids, ids + count);
  count = static_cast<int>(std::unique(ids, ids + count) - ids);
}

int cloneSharedMaterials() {
  int copies = 0;
  std::vector<PropertySet*> sets;
  DbObjectStoreIterator<PropertySet> it(propertySetStore());
  while (PropertySet* s = it()) sets.push_back(s);
  for (PropertySet* s : sets) {
    GTraC::Material* m = s->material();
    if (!m) continue;
    for (int i = 0; i < m->numPropertySets(); ++i) {
      PropertySet* t = m->propertySetAt(i);
      if (s->compareWord(psetOrientationWord, *t) == 0) continue;
      GTraC::Material* c = m->clone();
      if (materialStore().maxId() == INT_MAX) raiseError("No material id is left above %d", INT_MAX);
      const int newId = materialStore().maxId() + 1;
      c->setId(newId);
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, "_%04d", newId);
      const std::string name = std::string(m->name().data()).substr(0, 26) + suffix;
      c->setName(name.c_str());
      // The copy serves this set alone.
      while (c->numPropertySets() > 0) c->removePropertySet(c->propertySetAt(0));
      materialStore().insert(c);
      s->replaceMaterial(m, c);
      m->removePropertySet(s);
      c->addPropertySet(s);
      ++copies;
      break;
    }
  }
  return copies;
}
