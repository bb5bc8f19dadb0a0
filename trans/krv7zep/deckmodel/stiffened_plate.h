// Stiffened plates of the reverse direction: the layer records read from
// the deck, the composites and stiffeners built from them, and the pass
// that turns each plate's property set into a laminated shell.
#pragma once

#include "platform/rw/rwordvec.h"
#include "trans/gtrac/model/db_object.h"

class CZepReaderStores;

namespace GTraC {
class Material;
}  // namespace GTraC

class GSL_Thick : public DbObject {
 public:
  explicit GSL_Thick(int id, float thickness = 0.0f) : DbObject(id), thickness_(thickness) {}
  virtual ~GSL_Thick();
  float thickness() const { return thickness_; }

 private:
  float thickness_;
};

class GSL_Spacing : public DbObject {
 public:
  explicit GSL_Spacing(int id, float spacing = 0.0f) : DbObject(id), spacing_(spacing) {}
  virtual ~GSL_Spacing();
  float spacing() const { return spacing_; }

 private:
  float spacing_;
};

class GSL_Sect : public DbObject {
 public:
  explicit GSL_Sect(int id, float value1 = 0.0f, float value2 = 0.0f)
      : DbObject(id), value1_(value1), value2_(value2) {}
  virtual ~GSL_Sect();
  float value1() const { return value1_; }
  float value2() const { return value2_; }

 private:
  float value1_, value2_;
};

// A plate layer: material number, offset, thickness id, angle.
class GSL_Plate : public DbObject {
 public:
  explicit GSL_Plate(int id, int materialNumber = 0, float offset = 0.0f, int thicknessId = 0, float angle = 0.0f)
      : DbObject(id),
        materialNumber_(materialNumber),
        offset_(offset),
        thicknessId_(thicknessId),
        angle_(angle),
        eccentricityNumber_(static_cast<int>(offset)) {}
  virtual ~GSL_Plate();
  int materialNumber() const { return materialNumber_; }
  float offset() const { return offset_; }
  // The eccentricity number given at creation; its eccentricity (GECC)
  // replaces the offset.
  int eccentricityNumber() const { return eccentricityNumber_; }
  void setOffset(float offset) { offset_ = offset; }
  int thicknessId() const { return thicknessId_; }
  float angle() const { return angle_; }

 private:
  int materialNumber_;
  float offset_;
  int thicknessId_;
  float angle_;
  int eccentricityNumber_;
};

// A stiffener layer: material number, first value, section id, spacing id,
// second value.
class GSL_Stiff : public DbObject {
 public:
  explicit GSL_Stiff(int id, int materialNumber = 0, float value1 = 0.0f, int sectionId = 0, int spacingId = 0,
                     float value2 = 0.0f)
      : DbObject(id),
        materialNumber_(materialNumber),
        value1_(value1),
        sectionId_(sectionId),
        spacingId_(spacingId),
        value2_(value2),
        eccentricityNumber_(static_cast<int>(value1)) {}
  virtual ~GSL_Stiff();
  int materialNumber() const { return materialNumber_; }
  float value1() const { return value1_; }
  // The eccentricity number given at creation; its eccentricity (GECC)
  // replaces the first value.
  int eccentricityNumber() const { return eccentricityNumber_; }
  void setEccentricity(float e) { value1_ = e; }
  int sectionId() const { return sectionId_; }
  int spacingId() const { return spacingId_; }
  float value2() const { return value2_; }

 private:
  int materialNumber_;
  float value1_;
  int sectionId_;
  int spacingId_;
  float value2_;
  int eccentricityNumber_;
};

// A ply of a composite; its id is the material number. Plies are equal when
// their ids are.
class ZepraPly : public DbObject {
 public:
  explicit ZepraPly(int materialNumber = 0, float thickness = 0.0f, float angle = 0.0f, float offset = 0.0f)
      : DbObject(materialNumber), thickness_(thickness), angle_(angle), offset_(offset) {}
  float thickness() const { return thickness_; }
  float angle() const { return angle_; }
  float offset() const { return offset_; }

 private:
  float thickness_;
  float angle_;
  float offset_;
};

class Composite : public DbObject {
 public:
  explicit Composite(int id) : DbObject(id) {}
  virtual ~Composite();

  void addPly(const ZepraPly& ply);
  int numPlies() const { return numPlies_; }
  // Bounds-checked (RWBoundsErr).
  const ZepraPly& ply(int i) const { return plies_[static_cast<size_t>(i)]; }
  float offsetSum() const { return offsetSum_; }
  float totalThickness() const { return totalThickness_; }

  // The material of the first ply in the material store, null when absent.
  GTraC::Material* firstPlyMaterial(CZepReaderStores& model) const;
  // Gives m a ply for every ply of the composite and marks it a laminate;
  // returns the number of plies given.
  int addPliesTo(CZepReaderStores& model, GTraC::Material* m) const;

 private:
  RWTValOrderedVector<ZepraPly> plies_;
  int numPlies_ = 0;
  float offsetSum_ = 0.0f;
  float totalThickness_ = 0.0f;
};

class Stiffener : public DbObject {
 public:
  // The five tables of stiffener values, in the order the driver fills them.
  enum Table { Section1 = 0, Section2, LayerValue1, LayerValue2, Spacing };

  explicit Stiffener(int id) : DbObject(id) {}
  virtual ~Stiffener();

  void append(Table t, float v);
  void appendMaterial(GTraC::Material* m);
  int numValues(Table t) const { return static_cast<int>(values_[t].entries()); }
  // Bounds-checked (RWBoundsErr).
  float value(Table t, int i) const { return values_[t][static_cast<size_t>(i)]; }
  int numMaterials() const { return static_cast<int>(materials_.entries()); }
  GTraC::Material* material(int i) const { return materials_[static_cast<size_t>(i)]; }
  // The length of the longest of the six vectors.
  int count() const { return count_; }

 private:
  void raiseCount(size_t n);
  RWTValOrderedVector<float> values_[5];
  RWTValOrderedVector<GTraC::Material*> materials_;
  int count_ = 0;
};

class StiffenedPlate : public DbObject {
 public:
  explicit StiffenedPlate(int geometryNumber);
  StiffenedPlate(int geometryNumber, int numLayers, const int layerIds[]);
  StiffenedPlate(const StiffenedPlate&) = delete;
  StiffenedPlate& operator=(const StiffenedPlate&) = delete;
  virtual ~StiffenedPlate();

  int numLayers() const { return numLayers_; }
  // Bounds-checked (RWBoundsErr).
  int layerId(int i) const { return layerIds_[static_cast<size_t>(i)]; }
  Composite* composite() const { return composite_; }
  Stiffener* stiffener() const { return stiffener_; }
  // The plate takes ownership.
  void setComposite(Composite* c);
  void setStiffener(Stiffener* s);

  // The driver's per-record step after building: nothing; returns 0.
  int store() { return 0; }

 private:
  int numLayers_ = 0;
  RWTValOrderedVector<int> layerIds_;
  Composite* composite_ = nullptr;
  Stiffener* stiffener_ = nullptr;
};

#define KRV_GSL_STORE(Store, Record)                              \
  class Store : public DbObjectStore<Record> {                    \
   public:                                                        \
    Store() : DbObjectStore<Record>(64) {}                        \
    Record* newObject(int id) override { return new Record(id); } \
  }

KRV_GSL_STORE(GSL_SpacingStore, GSL_Spacing);
KRV_GSL_STORE(GSL_SectStore, GSL_Sect);
KRV_GSL_STORE(GSL_PlateStore, GSL_Plate);
KRV_GSL_STORE(GSL_StiffStore, GSL_Stiff);

class GSL_ThickStore : public DbObjectStore<GSL_Thick> {
 public:
  GSL_ThickStore() : DbObjectStore<GSL_Thick>(64) {}
  GSL_Thick* newObject(int id) override { return new GSL_Thick(id); }
  // The thickness of the id, 0.0 when absent.
  float thicknessOf(int id) const;
};

class StiffenedPlateStore : public DbObjectStore<StiffenedPlate> {
 public:
  StiffenedPlateStore() : DbObjectStore<StiffenedPlate>(64) {}
  StiffenedPlate* newObject(int id) override { return new StiffenedPlate(id); }
  // Turns the property set of every plate into a laminated shell; returns
  // the number of plates whose property set was found.
  int storeAll(CZepReaderStores& model);
};
