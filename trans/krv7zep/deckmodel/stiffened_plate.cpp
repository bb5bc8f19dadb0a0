#include "trans/krv7zep/deckmodel/stiffened_plate.h"

#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/model_util.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/deckmodel/reader_stores.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <vector>

GSL_Thick::~GSL_Thick() = default;
GSL_Spacing::~GSL_Spacing() = default;
GSL_Sect::~GSL_Sect() = default;
GSL_Plate::~GSL_Plate() = default;
GSL_Stiff::~GSL_Stiff() = default;

float GSL_ThickStore::thicknessOf(int id) const {
  const GSL_Thick* t = find(id);
  return t ? t->thickness() : 0.0f;
}

// ---- Composite ----

Composite::~Composite() = default;

void Composite::addPly(const ZepraPly& ply) {
  plies_.append(ply);
  ++numPlies_;
  offsetSum_ += ply.offset();
  totalThickness_ += ply.thickness();
}

GTraC::Material* Composite::firstPlyMaterial(CZepReaderStores& /*model*/) const {
  if (plies_.isEmpty()) return nullptr;
  return materialStore().find(plies_[0].id());
}

int Composite::addPliesTo(CZepReaderStores& /*model*/, GTraC::Material* m) const {
  if (plies_.isEmpty()) return 0;
  const float b = plies_[0].offset() - plies_[0].thickness() / 2.0f;
  float z = 0.0f;
  int given = 0;
  for (size_t i = 0; i < plies_.entries(); ++i) {
    const ZepraPly& p = plies_[i];
    GTraC::Material* pm = materialStore().find(p.id());
    z += p.thickness() / 2.0f;
    const float d = b - (p.offset() - z);
    // Relative to the magnitude of the bottom position, whatever its side.
    if (std::fabs(d) / std::fabs(b) > 0.001f) std::cout << "Warning: inconsistent plate offsets" << std::endl;
    if (pm) {
      m->addPly(Ply(pm, p.thickness(), p.angle()));
      ++given;
    } else {
      std::cout << "Warning: no material " << p.id() << " for a ply of composite " << id() << std::endl;
    }
    z += p.thickness() / 2.0f;
  }
  m->setMaterialType(1);
  m->setLaminateOffset(b);
  m->setLaminateOffsetFlag(0);
  return given;
}

// ---- Stiffener ----

Stiffener::~Stiffener() = default;

void Stiffener::raiseCount(size_t n) {
  if (static_cast<int>(n) > count_) count_ = static_cast<int>(n);
}

void Stiffener::append(Table t, float v) {
  values_[t].append(v);
  raiseCount(values_[t].entries());
}

void Stiffener::appendMaterial(GTraC::Material* m) {
  materials_.append(m);
  raiseCount(materials_.entries());
}

// ---- StiffenedPlate ----

StiffenedPlate::StiffenedPlate(int geometryNumber) : DbObject(geometryNumber) {}

StiffenedPlate::StiffenedPlate(int geometryNumber, int numLayers, const int layerIds[])
    : DbObject(geometryNumber), numLayers_(numLayers) {
  for (int i = 0; i < numLayers; ++i) layerIds_.append(layerIds[i]);
}

StiffenedPlate::~StiffenedPlate() {
  delete composite_;
  delete stiffener_;
}

void StiffenedPlate::setComposite(Composite* c) {
  if (c != composite_) delete composite_;
  composite_ = c;
}

void StiffenedPlate::setStiffener(Stiffener* s) {
  if (s != stiffener_) delete stiffener_;
  stiffener_ = s;
}

// ---- the laminated-shell pass ----

namespace {

const char* const kGslDescription = " This material is constructed from GSPLATE entries";

// The plate's property set: the first with its id when two-dimensional or
// alone, else the first two-dimensional one of the run.
PropertySet* gslFindSet(int id) {
  PropertySetStore& sets = propertySetStore();
  int count = 0, position = -1;
  PropertySet* first = sets.findRun(id, count, position);
  if (!first) return nullptr;
  if (first->dimensionality() == 2 || count == 1) return first;
  for (int k = position; k < position + count; ++k) {
    PropertySet* s = sets.at(k);
    if (s && s->dimensionality() == 2) return s;
  }
  std::cout << "No matching property set for GEONO " << id << std::endl;
  return nullptr;
}

void gslSetMaterial(PropertySet* set, GTraC::Material* m) {
  PropertyWord w;
  if (set->getWord(13, w))
    set->replaceWord(PropertyWord(13, 5, static_cast<DbObject*>(m)));
  else
    set->setObjectWord(13, 5, m);
}

GTraC::Material* gslNewLaminate(int id, const char* prefix, int plateId, const GTraC::Material& like, int category) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%d", prefix, plateId);
  auto* m = new GTraC::Material(id, category, like.linearity(), like.directionality(), 1, name, kGslDescription);
  m->copyConstModels(like);
  return m;
}

// The stiffeners' materials as the plies of a composite, one per stiffener in order, each as thick
// as its stiffener is high and at its stiffener's angle: the writer gives stiffener k the material
// of ply k.
void gslAddStiffenerPlies(const Stiffener& s, int plateId, GTraC::Material* m) {
  for (int k = 0; k < s.numMaterials(); ++k) {
    GTraC::Material* pm = s.material(k);
    if (!pm) {
      // As a composite's ply without a material: left out, and said.
      std::cout << "Warning: no material for stiffener " << k + 1 << " of stiffened plate " << plateId << std::endl;
      continue;
    }
    const float height = k < s.numValues(Stiffener::Section1) ? s.value(Stiffener::Section1, k) : 0.0f;
    const float angle = k < s.numValues(Stiffener::LayerValue2) ? s.value(Stiffener::LayerValue2, k) : 0.0f;
    m->addPly(Ply(pm, height, angle));
  }
  m->setMaterialType(1);
  m->setLaminateOffset(0.0f);
  m->setLaminateOffsetFlag(0);
}

void gslAddTable(PropertySet* set, int wordId, const Stiffener& s, Stiffener::Table t) {
  // A stiffener whose sections name no beam section has no values: the set gets no table
  // rather than an empty one, which the database refuses.
  if (s.numValues(t) == 0) {
    std::cout << "No stiffener values for word " << wordId << " of property set " << set->id()
              << " - table not written." << std::endl;
    return;
  }
  FieldStore& fields = fieldStore();
  auto* f = new GTraC::Field(fields.maxId() + 1);
  f->setTable1D(3, 1, 1, 1);
  char name[64];
  std::snprintf(name, sizeof name, "PROP_FIELD_P%dR%d", wordId, set->id());
  f->setName(name);
  // One entry per stiffener, in the stiffeners' order, which the writer follows.
  std::vector<float> list;
  for (int i = 0; i < s.numValues(t); ++i) list.push_back(s.value(t, i));
  f->setTableList(list);
  fields.insert(f);
  set->setObjectWord(wordId, 6, f);
}

}  // namespace

int StiffenedPlateStore::storeAll(CZepReaderStores& model) {
  // The number of the last material made, counted in 64 bits: the largest material id may be the
  // largest int.
  std::int64_t counter = 0;
  int found = 0;
  GSL_PlateStore plates = model.gslPlateStore();
  DbObjectStoreIterator<StiffenedPlate> it(*this);
  while (StiffenedPlate* plate = it()) {
    const Composite* comp = plate->composite();
    const Stiffener* stiff = plate->stiffener();

    // 1. Options.
    int formulation = 1, lamination = 3;
    if (stiff) {
      formulation = 38;
      bool sameMaterial = true;
      for (int i = 1; i < stiff->numMaterials(); ++i)
        if (stiff->material(i) != stiff->material(0)) sameMaterial = false;
      const int plies = comp ? comp->numPlies() : 0;
      lamination = (plies < 2 && sameMaterial) ? 1 : 3;
    }

    // 2. The property set.
    PropertySet* set = gslFindSet(plate->id());
    if (!set) {
      std::cout << "Couldn't find Property set " << plate->id() << std::endl;
      continue;
    }
    GTraC::Material* firstPly = comp ? comp->firstPlyMaterial(model) : nullptr;
    if (!firstPly) {
      std::cout << "No ply material for GEONO " << plate->id() << std::endl;
      continue;
    }

    // 3. Set options.
    set->setDimensionality(2);
    set->setGenericElemType(51);
    set->setGeometricOption(25);
    set->setCondensationOption(35);
    set->setFormulationOption(formulation);
    set->setLaminationOption(lamination);
    set->setDofOption(20);

    // 4, 5. The composite material.
    if (lamination == 1) {
      gslSetMaterial(set, firstPly);
      set->setRealWord(1080, 1, comp->totalThickness());
      set->setRealWord(7616, 1, comp->offsetSum());
    } else {
      const int maxId = materialStore().maxId();
      if (counter <= maxId) counter = std::int64_t{maxId} + 1;
      if (counter > INT_MAX)
        raiseError("No material id is left above %d for the composite of stiffened plate %d", INT_MAX, plate->id());
      GTraC::Material* m = gslNewLaminate(static_cast<int>(counter), "GSL_composite_", plate->id(), *firstPly, 6);
      comp->addPliesTo(model, m);
      materialStore().insert(m);
      gslSetMaterial(set, m);
    }

    // 6. The stiffener material and tables.
    if (stiff) {
      GTraC::Material* first = stiff->numMaterials() > 0 ? stiff->material(0) : nullptr;
      GTraC::Material* stiffMat = nullptr;
      if (lamination == 1) {
        stiffMat = first;
      } else if (first) {
        // A composite of the stiffeners' materials, as the writer reads the stiffener material of
        // a stiffened shell whose stiffeners differ or whose plate has several plies.
        ++counter;
        if (counter > INT_MAX)
          raiseError("No material id is left above %d for the stiffener material of stiffened plate %d", INT_MAX,
                     plate->id());
        stiffMat = gslNewLaminate(static_cast<int>(counter), "GSL_stiffener_", plate->id(), *first, 6);
        gslAddStiffenerPlies(*stiff, plate->id(), stiffMat);
        materialStore().insert(stiffMat);
      }
      if (stiffMat) set->setObjectWord(7615, 5, stiffMat);
      gslAddTable(set, 7701, *stiff, Stiffener::LayerValue2);
      gslAddTable(set, 7702, *stiff, Stiffener::Section1);
      gslAddTable(set, 7703, *stiff, Stiffener::Section2);
      gslAddTable(set, 7704, *stiff, Stiffener::Spacing);
      gslAddTable(set, 7705, *stiff, Stiffener::LayerValue1);
    }

    // 7. Elements of the plate layers move into this set.
    for (int i = 0; i < plate->numLayers(); ++i) {
      const GSL_Plate* layer = plates.find(plate->layerId(i));
      if (!layer) continue;
      PropertySet* other = propertySetStore().find(layer->thicknessId());
      if (!other || other == set) continue;
      std::vector<GTraC::Element*> moved;
      DbObjectStoreIterator<GTraC::Element> elems(*other);
      while (GTraC::Element* e = elems()) moved.push_back(e);
      for (GTraC::Element* e : moved) {
        set->addElementById(e->id());
        other->remove(e);
      }
    }

    // 8.
    ++found;
  }
  return found;
}
