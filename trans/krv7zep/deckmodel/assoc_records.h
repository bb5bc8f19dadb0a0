// Association and angle records of the reverse direction: who refers to
// which eccentricity, local-axes, material and geometry number, resolved when
// the defining card is stored or when the property sets are processed.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "platform/rw/rwordvec.h"
#include "trans/gtrac/model/db_object.h"
#include "trans/gtrac/model/model_util.h"
#include "trans/krv7zep/deckmodel/sorted_list.h"

namespace GTraC {
class Element;
class Field;
}  // namespace GTraC

// Element ids that use one eccentricity number at one element end.
class GECCENAssoc : public DbObject {
 public:
  explicit GECCENAssoc(int eccentricityNumber);
  virtual ~GECCENAssoc();

  void addElement(int elementId) { elementIds_.append(elementId); }
  int numElements() const { return static_cast<int>(elementIds_.entries()); }
  // Bounds-checked (RWBoundsErr).
  int elementId(int i) const { return elementIds_[static_cast<size_t>(i)]; }

 private:
  RWTValOrderedVector<int> elementIds_;
};

// Elements that use one local-axes number.
class TRANSNOAssoc : public DbObject {
 public:
  explicit TRANSNOAssoc(int localAxesNumber);
  virtual ~TRANSNOAssoc();

  void addElement(GTraC::Element* e) { elements_.append(e); }
  int numElements() const { return static_cast<int>(elements_.entries()); }
  // Bounds-checked (RWBoundsErr).
  GTraC::Element* element(int i) const { return elements_[static_cast<size_t>(i)]; }

 private:
  RWTValOrderedVector<GTraC::Element*> elements_;
};

// The first element of a material with the geometry number it used.
class CMatGeono : public DbObject {
 public:
  explicit CMatGeono(int materialNumber, int geometryNumber = 0, int elementNumber = 0);
  virtual ~CMatGeono();

  int materialNumber() const { return id(); }
  int geometryNumber() const { return geometryNumber_; }
  int elementNumber() const { return elementNumber_; }

 private:
  int geometryNumber_;
  int elementNumber_;
};

// Thickness data of one geometry number and the (material number, node
// position) pairs that use it; position 0 is the whole element.
class CThickGeono : public DbObject {
 public:
  explicit CThickGeono(int geometryNumber);
  virtual ~CThickGeono();

  float thickness() const { return thickness_; }
  void setThickness(float t) { thickness_ = t; }
  int integrationPoints() const { return integrationPoints_; }
  void setIntegrationPoints(int n) { integrationPoints_ = n; }

  // Inserts the pair in ascending order; returns 0.
  int addUser(int materialNumber, int position);
  int numUsers() const { return users_; }
  // The i-th pair's values; i = -1 names the last pair. Bounds-checked.
  int userMaterial(int i) const { return user(i).material; }
  int userPosition(int i) const { return user(i).position; }

  struct User {
    int material = 0;
    int position = 0;
    bool operator==(const User& o) const { return material == o.material && position == o.position; }
  };

 private:
  // Pairs that follow one another: |count| pairs from (material, position) on, the material
  // counting up (count > 0) or the position counting up (count < 0). A run of one pair has
  // count 1.
  struct Run {
    int material;
    int position;
    int count;
    int size() const { return count < 0 ? -count : count; }
    User at(int k) const { return count < 0 ? User{material, position + k} : User{material + k, position}; }
  };
  User user(int i) const;
  // Adds u after the last pair of the run when it follows that pair; answers whether it did.
  static bool extend(Run& run, const User& u);

  float thickness_ = 0.0f;
  int integrationPoints_ = 1;
  std::vector<Run> runs_;            // in ascending pair order
  int users_ = 0;                    // pairs in all runs
  mutable std::vector<int> starts_;  // index of each run's first pair, made on demand
  mutable bool startsValid_ = true;
};

// The geometry numbers used with one material number, and the thickness
// and integration-point fields made for it.
class CMatThick : public DbObject {
 public:
  explicit CMatThick(int materialNumber);
  virtual ~CMatThick();

  // Adds the geometry number when absent: 1, else 0.
  int addGeometry(int geometryNumber) { return geometries_.add(geometryNumber); }
  int numGeometries() const { return geometries_.count(); }
  // Bounds-checked (RWBoundsErr).
  int geometry(int i) const { return geometries_.at(i); }

  int thicknessFieldId() const { return thicknessFieldId_; }
  void setThicknessFieldId(int id) { thicknessFieldId_ = id; }
  GTraC::Field* thicknessField() const { return thicknessField_; }
  void setThicknessField(GTraC::Field* f) { thicknessField_ = f; }
  GTraC::Field* integrationPointsField() const { return integrationPointsField_; }
  void setIntegrationPointsField(GTraC::Field* f) { integrationPointsField_ = f; }

 private:
  CSortedNumberList<int> geometries_;
  int thicknessFieldId_ = 0;
  GTraC::Field* thicknessField_ = nullptr;
  GTraC::Field* integrationPointsField_ = nullptr;
};

// The element type number of one element number.
class CElemMat : public DbObject {
 public:
  explicit CElemMat(int elementNumber, int elementType = 0);
  virtual ~CElemMat();

  int elementType() const { return elementType_; }

 private:
  int elementType_;
};

// The element type of each element number, kept as runs of consecutive element numbers of one
// type (a run grows while the numbers come one after the other), put in element-number order
// when first looked up after an insert. A lookup answers the type inserted first.
class CElemMatStore {
 public:
  // Records the element type of the element number.
  void insert(int elementNumber, int elementType);
  // The element type recorded for the element number, 0 when none is.
  int elementType(int elementNumber) const;
  bool contains(int elementNumber) const;
  // Pairs inserted.
  int entries() const { return entries_; }
  // Forgets every pair and gives back their room.
  void clear();

 private:
  // Elements first, first + 1, ..., first + count - 1, all of one type.
  struct Run {
    int first;
    int count;
    int type;
    long long end() const { return static_cast<long long>(first) + count; }
  };
  // The run holding the element number, or null.
  const Run* lookup(int elementNumber) const;
  void sortRuns() const;

  mutable std::vector<Run> runs_;   // in insertion order, then in element order
  mutable std::size_t sorted_ = 0;  // leading runs in ascending element order, apart
  int entries_ = 0;
};

// The material direction of one material number: a vector, or a frame.
class Mat_Angle : public DbObject {
 public:
  explicit Mat_Angle(int materialNumber);
  Mat_Angle(int materialNumber, const Vector& direction, int frameId = 0);
  virtual ~Mat_Angle();

  const Vector& direction() const { return direction_; }
  void setDirection(const Vector& v) {
    direction_ = v;
    hasDirection_ = true;
  }
  // False for a record that names a frame until a transformation card of
  // that frame gives it the frame's X axis.
  bool hasDirection() const { return hasDirection_; }
  void clearDirection() {
    direction_ = Vector();
    hasDirection_ = false;
  }
  int frameId() const { return frameId_; }
  void setFrameId(int id) { frameId_ = id; }

 private:
  Vector direction_;
  int frameId_ = 0;
  bool hasDirection_ = true;
};

// The direction of one local-axes number.
class Prop_Angle : public DbObject {
 public:
  explicit Prop_Angle(int localAxesNumber);
  Prop_Angle(int localAxesNumber, const Vector& direction);
  virtual ~Prop_Angle();

  const Vector& direction() const { return direction_; }
  void setDirection(const Vector& v) { direction_ = v; }

 private:
  Vector direction_;
};

#define KRV_READER_STORE(Store, Record)                           \
  class Store : public DbObjectStore<Record> {                    \
   public:                                                        \
    Store() : DbObjectStore<Record>(64) {}                        \
    Record* newObject(int id) override { return new Record(id); } \
  }

KRV_READER_STORE(GECCENAssocStore, GECCENAssoc);
KRV_READER_STORE(TRANSNOAssocStore, TRANSNOAssoc);
KRV_READER_STORE(CThickGeonoStore, CThickGeono);
KRV_READER_STORE(CMatThickStore, CMatThick);
KRV_READER_STORE(Mat_AngleStore, Mat_Angle);
KRV_READER_STORE(Prop_AngleStore, Prop_Angle);

// The associations of material numbers (their ids) with geometry numbers.
class CMatGeonoStore : public DbObjectStore<CMatGeono> {
 public:
  CMatGeonoStore() : DbObjectStore<CMatGeono>(64) {}
  CMatGeono* newObject(int id) override { return new CMatGeono(id); }
  // The association of the smallest material number with the geometry number, null when none.
  // The geometry numbers are indexed once after the store changed: a deck's count of thickness
  // cards costs one lookup each.
  CMatGeono* firstOfGeometry(int geometryNumber);
  // The material number (element number) of that association, 0 when none.
  int materialForGeono(int geometryNumber) {
    const CMatGeono* a = firstOfGeometry(geometryNumber);
    return a ? a->materialNumber() : 0;
  }
  int elementForGeono(int geometryNumber) {
    const CMatGeono* a = firstOfGeometry(geometryNumber);
    return a ? a->elementNumber() : 0;
  }

 private:
  void index();
  std::unordered_map<int, int> byGeometry_;  // geometry number -> smallest material number
  int indexedEntries_ = -1;
};

// Finds or creates the record of the number and appends the element id.
void addGECCENAssoc(GECCENAssocStore& store, int eccentricityNumber, int elementId);
// Finds or creates the record of the number and appends the element.
void addTRANSNOAssoc(TRANSNOAssocStore& store, int localAxesNumber, GTraC::Element* element);

// The process-wide eccentricity stores (first, middle and last node of an
// element) and the local-axes store.
GECCENAssocStore& geccenStartStore();
GECCENAssocStore& geccenMidStore();
GECCENAssocStore& geccenEndStore();
TRANSNOAssocStore& transnoAssocStore();
