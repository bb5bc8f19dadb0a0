/*
 * Takes the model from its stores into the database, one kind after another, changing ids and
 * coordinates on the way. The order matters: frames are completed before node positions are
 * converted with them, nodes and elements get their final ids before fields and groups are
 * written, and beams learn their library ids before property sets go in. Renumbering changes the
 * objects in the stores themselves, so later steps see the new ids. The node put also leaves
 * counts behind that the element put picks up.
 */
#include "trans/gtrac/model/gtrac_fem.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <unordered_map>

#include "trans/gtrac/model/beam.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/deck_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/group.h"
#include "trans/gtrac/model/gtrac_db.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/mpc.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"

void gtracRenumberMessage(const char* what, int next) { std::cout << what << next << " up" << std::endl; }

// Works from a map of old to new ids: with oldIds 3, 7 and next 101, entity 3 becomes 101 and 7
// becomes 102. Call it once per renumbering, before the fields are put, because old and new ranges
// can overlap and a second pass could move an id again.
void gtracRenumberFieldEntities(FieldStore& fields, int entityType, const std::vector<int>& oldIds, int next) {
  if (oldIds.empty()) return;
  std::unordered_map<int, int> newId;
  newId.reserve(oldIds.size());
  for (size_t i = 0; i < oldIds.size(); ++i) newId.emplace(oldIds[i], next + static_cast<int>(i));
  // Leaves the target untouched and returns false for an id that was not renumbered, so such
  // entries keep their entity.
  auto moved = [&newId](int id, int& to) {
    const auto at = newId.find(id);
    if (at == newId.end()) return false;
    to = at->second;
    return true;
  };
  DbObjectStoreIterator<GTraC::Field> it(fields);
  while (GTraC::Field* f = it()) {
    if (f->entityType() != entityType) continue;
    int to = 0;
    for (int i = 0; i < f->numTableValues(); ++i)
      if (moved(f->entityIds()[static_cast<size_t>(i)], to)) f->setEntityIdAt(i, to);
    for (int i = 0; i < f->numPoints(); ++i)
      if (GTraC::FieldPoint* p = f->point(i); p && moved(p->entityId(), to)) p->setEntityId(to);
  }
}

// The pointers are borrowed from the process-wide stores, which is why the destructor has nothing
// to release.
CGtracFEM::CGtracFEM()
    : coordFrames_(&coordFrameStore()),
      nodes_(&nodeStore()),
      elements_(&elementStore()),
      propertySets_(&propertySetStore()),
      materials_(&materialStore()),
      beams_(&beamStore()) {}

CGtracFEM::~CGtracFEM() = default;

// The insert methods reach these six stores through the virtual accessors, so an override
// redirects them. Fields, groups, loads and MPCs are taken straight from their global stores.
CoordFrameStore& CGtracFEM::coordFrames() { return *coordFrames_; }
NodeStore& CGtracFEM::nodes() { return *nodes_; }
ElementStore& CGtracFEM::elements() { return *elements_; }
PropertySetStore& CGtracFEM::propertySets() { return *propertySets_; }
MaterialStore& CGtracFEM::materials() { return *materials_; }
BeamStore& CGtracFEM::beams() { return *beams_; }

void CGtracFEM::insertIntoDatabase() {
  insertFrames();
  insertNodes();
  insertElements();
  gtracDbPutFields(fieldStore());
  GTraC::Group::dbPutAll(groupStore());
  insertMaterials();
  insertBeams();
  insertPropertySets();
  gtracDbPutLbcs(lbcStore());
  insertMpcs();
}

void CGtracFEM::insertFrames() {
  CoordFrameStore& frames = coordFrames();
  std::vector<CDeckFrame*> deckFrames;
  DbObjectStoreIterator<GTraC::CoordFrame> it(frames);
  while (GTraC::CoordFrame* f = it())
    if (auto* d = dynamic_cast<CDeckFrame*>(f)) deckFrames.push_back(d);
  // Two passes, so that each deck frame has been defined from its nodes before any frame is
  // resolved against the others in the store.
  for (CDeckFrame* d : deckFrames) d->defineFromNodes(nodes());
  for (CDeckFrame* d : deckFrames)
    if (d->refFrameId() > 0) d->resolve(frames);
  const int next = gtracDbNextCoordFrameLabel();
  // Unlike nodes and elements, frames are renumbered without comparing their ids: with next 4,
  // frames 1 and 2 become 4 and 5. A next label of 1, or the -1 of a failed query, leaves them
  // alone.
  if (next > 1 && frames.entries() > 0) gtracRenumberAll(frames, next, "Renumbering coordinate frames from ");
  std::cout << "inserting " << frames.entries() << " frames ..." << std::endl;
  gtracDbPutFrames(frames);
}

// First turns the local coordinates into rectangular ones, then solves for the offset x, where row
// i of axes times x gives coordinate i. Cylindrical (2, 90, 5) becomes about (0, 2, 5); with unit
// axes and origin (10, 0, 0) the point lands at about (10, 2, 5). Types other than 2 and 3 are
// taken as rectangular.
void CGtracFEM::toGlobal(int frameType, const float axes[3][3], const float origin[3], const float local[3],
                         float global[3]) {
  const double degree = 180.0 / 3.141592654;
  double v[3] = {local[0], local[1], local[2]};
  if (frameType == 2) {
    const double t = local[1] / degree;
    v[0] = local[0] * std::cos(t);
    v[1] = local[0] * std::sin(t);
    v[2] = local[2];
  } else if (frameType == 3) {
    const double b = local[1] / degree;
    const double c = local[2] / degree;
    v[0] = local[0] * std::sin(b) * std::cos(c);
    v[1] = local[0] * std::sin(b) * std::sin(c);
    v[2] = local[0] * std::cos(b);
  }
  const float rhs[3] = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
  // Stays the result when the determinant is zero, which also avoids a division by zero.
  float x[3] = {rhs[0], rhs[1], rhs[2]};
  const float d = determinant3x3(axes);
  if (d != 0.0f) {
    // Cramer's rule: unknown k is the determinant with column k replaced by the right-hand side,
    // divided by that of axes.
    for (int k = 0; k < 3; ++k) {
      float m[3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = (j == k) ? rhs[i] : axes[i][j];
      x[k] = static_cast<float>(static_cast<double>(determinant3x3(m)) / d);
    }
  }
  for (int i = 0; i < 3; ++i) global[i] = origin[i] + x[i];
}

void CGtracFEM::insertNodes() {
  NodeStore& store = nodes();
  DbObjectStoreIterator<GTraC::Node> it(store);
  while (GTraC::Node* n = it()) {
    if (n->incomplete()) {
      char text[256];
      std::snprintf(text, sizeof text, "Warning: Node %i is referenced but not defined", n->id());
      log_.warning(text);
    }
  }
  // The first walk ran to the end, so the iterator must be reset before the second.
  it.reset(store);
  while (GTraC::Node* n = it()) {
    const GTraC::CoordFrame* f = n->refFrame();
    // Positions without a frame, or in frame 0, are left as given; an undefined node has no
    // position worth converting.
    if (!f || f->id() == 0 || n->incomplete()) continue;
    float axes[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) axes[i][j] = f->axis(i, j);
    const Vector o = f->origin();
    const float origin[3] = {o.x(), o.y(), o.z()};
    const float local[3] = {n->x(), n->y(), n->z()};
    float global[3];
    toGlobal(f->type(), axes, origin, local, global);
    n->setPosition(global[0], global[1], global[2]);
  }
  const int next = gtracDbNextNodeId();
  std::vector<int> oldIds;
  // Only the lowest id is compared: with next 6, nodes 1, 5, 9 become 6, 7, 8, while a store
  // starting at 6 keeps its ids.
  if (gtracRenumberFrom(store, next, "Renumbering nodes from ", &oldIds))
    gtracRenumberFieldEntities(fieldStore(), 123, oldIds, next);
  std::cout << "inserting " << store.entries() << " nodes ..." << std::endl;
  // The elements put next: each node is made with its count of them.
  gtracDbPutNodesCounting(store, elements());
}

// Comes after insertNodes with the same store, as gtracDbPutElements uses the node counts only if
// they were made for the store it is given.
void CGtracFEM::insertElements() {
  ElementStore& store = elements();
  const int next = gtracDbNextElementId();
  std::vector<int> oldIds;
  if (gtracRenumberFrom(store, next, "Renumbering elements from ", &oldIds))
    gtracRenumberFieldEntities(fieldStore(), 124, oldIds, next);
  std::cout << "inserting " << store.entries() << " elements ..." << std::endl;
  gtracDbPutElements(store);
}

void CGtracFEM::insertPropertySets() {
  // Counts incomplete sets too, which gtracDbPutPropertySets leaves out of its own result.
  std::cout << "inserting " << propertySets().entries() << " property sets ..." << std::endl;
  gtracDbPutPropertySets(propertySets());
}

void CGtracFEM::insertMaterials() {
  std::cout << "inserting " << materials().entries() << " materials ..." << std::endl;
  gtracDbPutMaterials(materials());
}

void CGtracFEM::insertBeams() {
  if (beams().entries() == 0) return;
  std::cout << "inserting " << beams().entries() << " beam library entries ..." << std::endl;
  gtracDbPutBeams(beams());
  // Property words name a section by its library entry: each beam takes the
  // id of the entry written for it.
  DbObjectStoreIterator<Beam> it(beams());
  while (Beam* b = it())
    if (b->libraryId() > 0) b->setId(b->libraryId());
  // The ids changed during the walk, so the order by id has to be restored.
  beams().sortById();
}

void CGtracFEM::insertMpcs() {
  MpcStore& store = mpcStore();
  std::cout << "inserting " << store.entries() << " Mpcs ..." << std::endl;
  DbObjectStoreIterator<GTraC::Mpc> it(store);
  while (GTraC::Mpc* m = it()) m->dbPut();
}
