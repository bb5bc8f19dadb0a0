// Element temperatures of temperature LBCs: gathered per element in the FEM
// file's node order and handed to the BEISTE collection.
#pragma once

#include <vector>

#include "trans/gtrac/model/db_object.h"

class ElementTable;
class NodeTable;
class zepstream;

namespace GTraC {
class Element;
class LoadCase;
class Lbc;
class Node;
}  // namespace GTraC

// Top and bottom temperatures of one element, indexed by FEM node position
// - 1; optionally the values of a field at the element's nodes.
class CElemNodeValue : public DbObject {
 public:
  explicit CElemNodeValue(const GTraC::Element* element);
  explicit CElemNodeValue(int id);
  virtual ~CElemNodeValue();

  // position: 1-based element node position.
  void setTopAt(int position, float value);
  void setBottomAt(int position, float value);
  // At the element's first node that is this node; a complete record takes
  // its node value instead of the given one.
  void setTopAtNode(const GTraC::Node* node, float value);
  void setBottomAtNode(const GTraC::Node* node, float value);
  // One value per element node, element order; the record becomes complete.
  void setNodeValues(const float values[]);
  bool needsNodeValues() const { return incomplete(); }

  const float* top() const { return top_.empty() ? nullptr : top_.data(); }
  const float* bottom() const { return bottom_.empty() ? nullptr : bottom_.data(); }
  // True once a bottom value was set: the element has a second set.
  bool bottomHeld() const { return bottomHeld_; }
  const GTraC::Element* element() const { return element_; }
  int numNodes() const { return static_cast<int>(top_.size()); }
  int femType() const { return femType_; }

 private:
  void setAt(std::vector<float>& list, int position, float value);
  void setAtNode(std::vector<float>& list, const GTraC::Node* node, float value);

  std::vector<float> nodeValues_;
  std::vector<float> top_;
  std::vector<float> bottom_;
  const GTraC::Element* element_ = nullptr;
  int femType_ = 0;
  bool bottomHeld_ = false;
};

class CElemNodeValueStore : public DbObjectStore<CElemNodeValue> {
 public:
  CElemNodeValueStore() : DbObjectStore<CElemNodeValue>(64) {}
  ~CElemNodeValueStore() override;
  CElemNodeValue* newObject(int id) override { return new CElemNodeValue(id); }
};

CElemNodeValue* findOrCreateElemNodeValue(CElemNodeValueStore& store, const GTraC::Element* element);

void writeElementTemperatureLoads(zepstream& fem, GTraC::LoadCase& loadCase, GTraC::Lbc& lbc, int llc, NodeTable& nodes,
                                  ElementTable& elements, float scale);
void writeEvaluatedTemperatureLoads(zepstream& fem, GTraC::LoadCase& loadCase, GTraC::Lbc& lbc, int llc,
                                    NodeTable& nodes, ElementTable& elements, float scale);
