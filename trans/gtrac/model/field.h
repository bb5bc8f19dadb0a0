// Fields of the neutral model: tables, discrete FEM fields and general
// fields. Entries are collected as FieldPoint records and moved into the
// value lists by pointsToArrays().
#pragma once

#include "platform/rw/rwcstring.h"
#include "trans/gtrac/model/db_object.h"

#include <vector>

namespace GTraC {

class Element;
class Node;

class FieldPoint {
 public:
  enum { Coordinate = 1, Entity = 3 };

  // Entity entries.
  FieldPoint(int id, int sub1, int sub2, int sub3, float value);
  FieldPoint(int id, int sub1, int sub2, int sub3, const float values[3]);
  // Coordinate entries.
  FieldPoint(float x, float y, float z, float value);

  int kind() const { return kind_; }
  int entityId() const { return ids_[0]; }
  int subId(int k) const { return ids_[k]; }  // k = 1, 2, 3
  float x() const { return xyz_[0]; }
  float y() const { return xyz_[1]; }
  float z() const { return xyz_[2]; }
  int count() const { return count_; }
  float value(int i = 0) const { return values_[i]; }

  void setValue(float v) { values_[0] = v; }
  void setValues(const float v[3]);
  void addValue(float v) { values_[0] += v; }
  void addValues(const float v[3]);
  void setEntityId(int id) { ids_[0] = id; }

  // -1 when a sorts before b, 0 when equal, 1 otherwise.
  static int compare(const FieldPoint& a, const FieldPoint& b);

 private:
  int kind_;
  int ids_[4] = {0, 0, 0, 0};
  float xyz_[3] = {0.0f, 0.0f, 0.0f};
  int count_ = 1;
  float values_[3] = {0.0f, 0.0f, 0.0f};
};

class Field : public DbObject {
 public:
  explicit Field(int id);
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;
  virtual ~Field();

  const RWCString& name() const { return name_; }
  void setName(const char* name) { name_ = name; }
  int components() const { return components_; }
  int evaluationVariables() const { return evalVars_; }
  int tableDimension() const { return tableDim_; }
  int kind() const { return kind_; }
  int entityType() const { return entityType_; }
  int object() const { return object_; }
  const std::vector<float>& values() const { return values_; }
  const std::vector<float>& xValues() const { return xValues_; }
  const std::vector<float>& yValues() const { return yValues_; }
  const std::vector<float>& zValues() const { return zValues_; }
  const std::vector<int>& entityIds() const { return entityIds_; }
  // Sub-id list k = 1, 2, 3.
  const std::vector<int>& subIds(int k) const { return k == 1 ? subIds1_ : k == 2 ? subIds2_ : subIds3_; }
  int extrapolation() const { return extrapolation_; }
  // Independent variable code k = 1, 2, 3.
  int variable(int k) const { return variables_[k - 1]; }
  bool sorted() const { return sorted_ != 0; }
  int numTableValues() const { return static_cast<int>(entityIds_.size()); }
  // Replaces the entity id of value i (ignored outside the values).
  void setEntityIdAt(int i, int id) {
    if (i >= 0 && i < static_cast<int>(entityIds_.size())) entityIds_[static_cast<size_t>(i)] = id;
  }

  // Discrete FEM field over entityType (123 nodes, 124 elements) with 1, 3
  // or 6 components; any other count raises an error.
  void setDimensions(int entityType, int components);
  // One-dimensional table (mode 3 marks a time-like table).
  void setTable1D(int mode, int variable1, int variable2, int variable3);
  static int GetDependCode(int variable1, int variable2, int variable3);
  // General field of count function texts, all empty.
  void setGeneral(int count);
  void setFunctionText(int index, const char* text);
  int functionCount() const { return static_cast<int>(functions_.size()); }
  const RWCString& functionText(int index) const { return functions_[static_cast<size_t>(index)]; }
  // x, y, z lists n entries, values 3n, each id list n.
  void resizeLists(int n);

  void addTableValue(float x, float value);
  // A one-dimensional table (setTable1D) that holds a list: each entry is both a key and its
  // value, in the list's order rather than sorted by key, so that the list reads back as given.
  void setTableList(const std::vector<float>& list);
  void addValue(int id, float value) { addValue(id, 0, 0, 0, value); }
  void addValue(int id, int sub1, int sub2, int sub3, float value);
  void addFieldPoint(int id, const float v[3]) { addFieldPoint(id, 0, 0, 0, v); }
  void addFieldPoint(int id, int sub1, int sub2, int sub3, const float v[3]);
  void setValue(int id, float value) { setValue(id, 0, 0, 0, value); }
  void setValue(int id, int sub1, int sub2, int sub3, float value);
  void setVector(int id, const float v[3]) { setVector(id, 0, 0, 0, v); }
  void setVector(int id, int sub1, int sub2, int sub3, const float v[3]);
  void accumulateValue(int id, float value) { accumulateValue(id, 0, 0, 0, value); }
  void accumulateValue(int id, int sub1, int sub2, int sub3, float value);
  void accumulateVector(int id, const float v[3]) { accumulateVector(id, 0, 0, 0, v); }
  void accumulateVector(int id, int sub1, int sub2, int sub3, const float v[3]);

  int numPoints() const {
    mergePending();
    return static_cast<int>(points_.size());
  }
  // The i-th point in list order, null outside 0 to numPoints() - 1.
  FieldPoint* point(int i) const;

  // Moves the points into the value lists; returns the number moved.
  int pointsToArrays();
  // 0 constant, 1 varying, 2 no value, 3 no entries.
  int constantValue(float tolerance, int* components, float* value);

  // Reads an incomplete field from the database (a complete one is left).
  void dbGet();
  // Creates the field in the database; a field renamed or renumbered on
  // the way keeps the new name or id. False when the field is left out
  // (constant or incomplete).
  bool dbPut();

  // components() values per node or element into out. nodeIndex 0 means
  // the element itself, k > 0 its k-th node; subId1/subId2 (when given)
  // select the entries of a discrete element field.
  void evaluateAtNodes(int count, Node* const nodes[], float* out);
  void evaluateAtElements(int count, Element* const elements[], float* out, int nodeIndex = 0,
                          const int* subId1 = nullptr, const int* subId2 = nullptr);
  // Lookup in the lists of a discrete field: 0 when found, else -1.
  int evaluateAtEntity(const Element* element, int subId1, int subId2, int nodeIndex, float* out);
  // Values for one element: per node (components() per node) or for the
  // whole element.
  void evaluateOnElement(Element* element, float* out, int perNode);

 private:
  int nodeMean(int nodeId, float* out);
  // Add, Set and Accumulate merge a point into an equal one already held
  // (Add keeps the held values); Insert keeps both, the new one last.
  enum class PointMode { Add, Set, Accumulate, Insert };
  struct PendingPoint {
    FieldPoint* point;
    PointMode mode;
  };
  // Points are queued in arrival order and merged into the sorted list the
  // next time the list is read: one sort per batch, whatever the order.
  void putPoint(FieldPoint* p, PointMode mode);
  void mergePending() const;
  void clearLists();

  std::vector<float> xValues_, yValues_, zValues_, values_;
  std::vector<int> entityIds_, subIds1_, subIds2_, subIds3_;
  mutable std::vector<FieldPoint*> points_;    // sorted, owned
  mutable std::vector<PendingPoint> pending_;  // arrival order, owned
  int components_ = 0;
  int evalVars_ = 0;
  int tableDim_ = 0;
  RWCString name_ = "unnamed";
  int kind_ = 0;
  std::vector<RWCString> functions_;
  int extrapolation_ = 1;
  int object_ = 0;
  int entityType_ = 0;
  int variables_[3] = {0, 0, 0};
  int sorted_ = 0;
  int searchHint_ = -1;
  int constancy_ = -1;
};

}  // namespace GTraC

class FieldStore : public DbObjectStore<GTraC::Field> {
 public:
  FieldStore() : DbObjectStore<GTraC::Field>(64) {}
  // Every field moves its points into its value arrays.
  void transferFieldPoints();
  // Reads every incomplete field of the store; the number read.
  int dbGetIncomplete();
  // Puts every field in id order; the number of fields stored.
  int dbPutAll();
};

FieldStore& fieldStore();
