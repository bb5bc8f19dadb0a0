// The neutral model seen as one object: the stores that a deck fills and
// their insertion into the database, kind after kind, with renumbering of
// nodes, elements and frames that would collide with ids in use.
#pragma once

#include "trans/gtrac/deck/messagelog.h"
#include "trans/gtrac/model/db_object.h"

#include <vector>

class BeamStore;
class CoordFrameStore;
class ElementStore;
class FieldStore;
class MaterialStore;
class NodeStore;
class PropertySetStore;

class CGtracFEM {
 public:
  // Takes the process-wide stores.
  CGtracFEM();
  CGtracFEM(const CGtracFEM&) = delete;
  CGtracFEM& operator=(const CGtracFEM&) = delete;
  virtual ~CGtracFEM();

  virtual CoordFrameStore& coordFrames();
  virtual NodeStore& nodes();
  virtual ElementStore& elements();
  virtual PropertySetStore& propertySets();
  virtual MaterialStore& materials();
  virtual BeamStore& beams();

  // Frames, nodes, elements, fields, groups, materials, beams, property
  // sets, loads/BCs and MPCs, in this order.
  virtual void insertIntoDatabase();
  // Completes the deck-defined frames (from their nodes, then in global
  // terms), renumbers and puts the frames.
  virtual void insertFrames();
  // Warns about undefined nodes, converts local coordinates to global
  // ones, renumbers and puts the nodes.
  virtual void insertNodes();
  virtual void insertElements();
  virtual void insertPropertySets();
  virtual void insertMaterials();
  virtual void insertBeams();
  virtual void insertMpcs();

  CMessageLog& log() { return log_; }

  // Global position of a point given in a frame of type 1 (rectangular),
  // 2 (cylindrical: radius, angle in degrees, height) or 3 (spherical:
  // radius, polar angle, azimuth in degrees); frame axes (i, j) form the
  // matrix of the system solved for the offset from the frame's origin.
  static void toGlobal(int frameType, const float axes[3][3], const float origin[3], const float local[3],
                       float global[3]);

 private:
  CoordFrameStore* coordFrames_;
  NodeStore* nodes_;
  ElementStore* elements_;
  PropertySetStore* propertySets_;
  MaterialStore* materials_;
  BeamStore* beams_;
  CMessageLog log_;
};

void gtracRenumberMessage(const char* what, int next);

// Gives every object of the store, in id order, next, next + 1, ... after
// "<what><next> up" was written to standard output; the store is re-sorted.
// The ids the objects had, in that order, go to oldIds when given.
template <class T>
void gtracRenumberAll(DbObjectStore<T>& store, int next, const char* what, std::vector<int>* oldIds = nullptr) {
  gtracRenumberMessage(what, next);
  std::vector<T*> all;
  DbObjectStoreIterator<T> it(store);
  while (T* o = it()) all.push_back(o);
  if (oldIds) {
    oldIds->clear();
    for (T* o : all) oldIds->push_back(o->id());
  }
  for (size_t i = 0; i < all.size(); ++i) all[i]->setId(next + static_cast<int>(i));
  store.sortById();
}

// Renumbering rule of nodes and elements: renumbers only when the first id
// in id order lies below next. True when renumbered.
template <class T>
bool gtracRenumberFrom(DbObjectStore<T>& store, int next, const char* what, std::vector<int>* oldIds = nullptr) {
  if (store.entries() == 0) return false;
  T* first = store.at(0);
  if (!first || first->id() >= next) return false;
  gtracRenumberAll(store, next, what, oldIds);
  return true;
}

// The values of the fields over entityType (123 nodes, 124 elements) move
// with their entities: the entity oldIds[i] became next + i.
void gtracRenumberFieldEntities(FieldStore& fields, int entityType, const std::vector<int>& oldIds, int next);
