// Loads and boundary conditions of the neutral model: the LBC with its
// variables and application regions.
#pragma once

#include "platform/rw/rwcstring.h"
#include "trans/gtrac/model/db_object.h"
#include "trans/gtrac/model/model_util.h"

#include <array>
#include <iosfwd>
#include <string>
#include <unordered_set>
#include <vector>

class LbcStore;

namespace GTraC {
class CoordFrame;
class Element;
class Field;
class Node;
}  // namespace GTraC

// One input variable of an LBC. Data types: 0 REAL_FIELD, 1 INT_VAL,
// 3 REAL_VAL, 5 NODE_VAL, 7 FIELD_VAL.
class LoadVariable : public DbObject {
 public:
  enum { REAL_FIELD = 0, INT_VAL = 1, REAL_VAL = 3, NODE_VAL = 5, FIELD_VAL = 7 };

  LoadVariable();
  // Value form: value is a field id (0, 7), an integer (1) or a node id (5).
  LoadVariable(int id, int type, int value, int vectorFlag, int dynFieldId);
  // Real form (REAL_VAL or REAL_FIELD).
  LoadVariable(int id, int type, const float values[3], int vectorFlag, int dynFieldId);
  // Field form (FIELD_VAL); the field must be scalar or vector.
  LoadVariable(int id, GTraC::Field* field, GTraC::Field* dynField);
  LoadVariable(const LoadVariable&) = default;
  LoadVariable& operator=(const LoadVariable&) = default;
  virtual ~LoadVariable();

  int type() const { return type_; }
  GTraC::Field* field() const { return field_; }
  GTraC::Field* dynField() const { return dynField_; }
  GTraC::Node* node() const { return node_; }
  int integer() const { return integer_; }
  float real() const { return real_[0]; }
  bool vector() const { return vector_ != 0; }
  float vector(int i) const;

  void setReal(float v) { real_[0] = v; }
  // For types 3 and 0: the field is found or created, the reals become NaN.
  void setField(int fieldId);
  void setType(int type) { type_ = type; }
  void setVector(float x, float y, float z);
  void clearField() { field_ = nullptr; }

 private:
  int type_ = 0;
  unsigned char vector_ = 0;
  GTraC::Field* field_ = nullptr;
  GTraC::Field* dynField_ = nullptr;
  GTraC::Node* node_ = nullptr;
  int integer_ = 0;
  float real_[3] = {0.0f, 0.0f, 0.0f};
};

// One entity of an application region: 123 node, 124 element, 153 element
// face, 154 element edge.
class LoadEntity {
 public:
  // The node or element is found or created in its store.
  LoadEntity(int kind, int id, int subId, int nodePosition);

  int kind() const { return kind_; }
  GTraC::Node* node() const { return node_; }
  GTraC::Element* element() const { return element_; }
  int subId() const { return subId_; }
  int nodePosition() const { return nodePosition_; }
  int elementId() const;
  int numComponents() const { return numComponents_; }
  const Vector& value(int variable) const { return value_[variable]; }
  void setReal(int variable, float v) { value_[variable] = Vector(v, 0.0f, 0.0f); }
  void setVector(int variable, const Vector& v) { value_[variable] = v; }

  // -1, 0 or 1 in the order kind, node, element, sub id, node position.
  static int compare(const LoadEntity& a, const LoadEntity& b);

 private:
  int kind_ = 0;
  GTraC::Node* node_ = nullptr;
  GTraC::Element* element_ = nullptr;
  int subId_ = 0;
  int nodePosition_ = 0;
  Vector value_[20];
  int numComponents_ = 0;
};

namespace GTraC {

class Lbc : public DbObject {
 public:
  explicit Lbc(int id);
  Lbc(const Lbc&) = delete;
  Lbc& operator=(const Lbc&) = delete;
  virtual ~Lbc();

  // (Re)defines the LBC; an application type other than 1, 2, 3 raises.
  void setApplicRegion(int type, int applicType, int numRegions, int dim1, int dim2);

  RWCString name() const { return name_; }
  void setName(const char* name) { name_ = name; }
  int type() const { return type_; }
  int applicType() const { return applicType_; }
  CoordFrame* frame() const { return frame_; }
  void setFrame(CoordFrame* frame) { frame_ = frame; }
  float scale() const { return scaleFactor_; }
  void setScale(float s) { scaleFactor_ = s; }
  int numVariables() const { return nVar_; }
  int numRegions() const { return numRegions_; }
  int elementDim(int i) const;

  void setVariable(const LoadVariable& v);
  LoadVariable variableAt(int i) const;
  // The variable at position i, for changing it in place.
  LoadVariable& variable(int i);
  bool getVariable(int variableId, LoadVariable& out) const;
  bool findVariable(int variableId, LoadVariable& out, int& position) const;
  int variableIndex(int variableId) const;
  void removeVariable(int variableId);

  // Region number r from 1; the LBC takes ownership of the entity.
  void addEntity(int r, LoadEntity* entity);
  int numEntities(int i) const;
  LoadEntity* entityAt(int i, int j) const;
  int findEntity(const LoadEntity& entity, int i) const;

  // True when the field-valued variables do not cover the same entities.
  bool fieldsDiffer() const;
  // True when any variable has a dynamic field.
  bool dynamic() const;

  // Value of scalar variable i on entity k of region j, or component l of a
  // vector variable, as read from the database.
  float valueAt(int i, int j, int k) const;
  float valueAt(int i, int j, int k, int l) const;

  // The LBC frame's axes at a node as rows (identity for the global frame).
  int CalcTransMatrixAtNode(int nodeId, float m[3][3]) const;
  // A vector given in the LBC frame at the node into global components;
  // unset components count as 0. Nothing changes for frame 0.
  void transformAtNode(int nodeId, float v[3]) const;
  // A vector given in the LBC frame at the element's centroid into global
  // components; unset components count as 0. Nothing changes for the global
  // frame or a Cartesian one.
  void transformAtElement(const Element& element, float v[3]) const;
  // The values of entity k of region j become the constant value of every
  // variable that has a field (three components of a vector variable, the
  // first of a scalar one).
  void loadEntityValues(int j, int k);
  // Outside the global frame: the constant value and the stored entity
  // values of every vector variable, taken as coordinates in the LBC frame,
  // become global coordinates; the global frame becomes the LBC's frame.
  void transformToGlobal();

  // Debug printer (the model printers' indented layout).
  void print(std::ostream& os) const;

  // Reads the LBC with this id from the database; an id the database does
  // not hold is reported and leaves the LBC incomplete.
  void dbGet();
  // Creates the LBC in the database, takes the new id and adds the LBC to
  // the active load case.
  void dbPut();
  // Reads every incomplete LBC of the store; the number read.
  static int dbGetReferenced(LbcStore& store);
  // Writes every LBC of the store in id order; the number written.
  static int dbPutAll(LbcStore& store);

 private:
  void clearRegion(int i);

  RWCString name_;
  int applicType_ = 0;
  int type_ = 0;
  int elementDim_[3] = {0, 0, 0};
  float scaleFactor_ = 1.0f;
  int appRegionCouple_ = 0;
  int appRegionOrder_ = 0;
  // Entities added out of order are appended and the region is sorted once
  // when it is next read (stable: equal entities keep the order of adding).
  // While a region is unsorted, lookups go through a hash set of the keys of
  // its entities, made on the first lookup and kept up by later adds.
  void settle(int i) const;
  struct EntityKey {
    long long high = 0, low = 0;  // kind and node id; element id, sub id and node position
    bool operator==(const EntityKey& o) const { return high == o.high && low == o.low; }
  };
  struct EntityKeyHash {
    size_t operator()(const EntityKey& k) const {
      return std::hash<long long>()(k.high) ^ (std::hash<long long>()(k.low) * 1000003u);
    }
  };
  static EntityKey entityKey(const LoadEntity& e);
  mutable std::vector<LoadEntity*> regions_[2];
  mutable bool unsorted_[2] = {false, false};
  // Length of the region while every entity was added before the one added
  // before it (strictly descending); sorting such a region reverses it.
  mutable size_t descending_[2] = {0, 0};
  mutable bool keyed_[2] = {false, false};
  mutable std::unordered_set<EntityKey, EntityKeyHash> keys_[2];
  int nVar_ = 0;
  // The variables set, at most 20; the first nVar_ are the LBC's.
  std::vector<LoadVariable> variables_;
  int numRegions_ = 0;
  CoordFrame* frame_ = nullptr;
  // Per variable, region and component: the values in the order read, for the variables of an
  // LBC read from the database.
  using ValueLists = std::array<std::vector<float>, 3>;
  std::vector<std::array<ValueLists, 2>> values_;
};

}  // namespace GTraC

// Debug printers: the LBC with its variables, entities and values; a
// variable by its data type; an entity as "n:" node id or "e:" element id
// with "." sub id (faces and edges) and "'" node position.
std::ostream& operator<<(std::ostream& os, const GTraC::Lbc& lbc);
std::ostream& operator<<(std::ostream& os, const LoadVariable& v);
std::ostream& operator<<(std::ostream& os, const LoadEntity& e);

class LbcStore : public DbObjectStore<GTraC::Lbc> {
 public:
  LbcStore() : DbObjectStore<GTraC::Lbc>(64) {}
};

LbcStore& lbcStore();
