// Reader node and reader element: the neutral model's node and element with
// the fields that the FEM cards carry besides the geometry.
#pragma once

#include <typeinfo>

#include "platform/rw/rwcstring.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/node.h"

// A node made by a GCOORD card; GNODE adds its degree-of-freedom count and
// external number (kept in the node's externalNumber).
class CZepNode : public GTraC::Node {
 public:
  // Global frames, 0 degrees of freedom, external number 0.
  CZepNode(int id, float x, float y, float z);
  CZepNode(const CZepNode& other);
  CZepNode& operator=(const CZepNode& other);
  ~CZepNode() override;

  // The count is kept in the node's derived bits when it is a whole number that they hold, else
  // in a model-wide table beside the node.
  float numDofsRead() const {
    const unsigned bits = derivedBits();
    return bits != kDofsAside ? static_cast<float>(bits) : asideNumDofsRead();
  }
  void setNumDofsRead(float n);

 private:
  static constexpr unsigned kDofsAside = kDerivedBitsMax;
  float asideNumDofsRead() const;
};

// An element made by a GELMNT1 card. The external number, element type and
// ELTYAD are kept in the element's own fields; GELREF1 sets the rest, which
// elements share in a few combinations: the element keeps the combination's
// index as its kind's extra value, and no member of its own.
class CZepElem : public GTraC::Element {
 public:
  CZepElem(int id, int shape, int nodeCount, const int nodeIds[]);
  CZepElem(const CZepElem& other);
  CZepElem& operator=(const CZepElem& other);
  ~CZepElem() override;

  // "Yes" for ELTYAD 1, "No" for 0, empty otherwise.
  const RWCString& eltyadText() const;

  int geometryNumber() const;
  void setGeometryNumber(int n);
  int materialNumber() const;
  void setMaterialNumber(int n);
  int transformationNumber() const;
  void setTransformationNumber(int n);
  // Pin codes of beam ends 1 and 2 (end 0 or 1).
  int pinCode(int end) const;
  // 1 when the pin code of end 1 is n, else 2 when that of end 2 is, else 0.
  int fixEnd(int n) const { return pinCode(0) == n ? 1 : pinCode(1) == n ? 2 : 0; }
  void setPinCodes(int end1, int end2);
  // Eccentricity numbers: 0 start, 1 end, 2 middle.
  enum { EccStart = 0, EccEnd = 1, EccMiddle = 2 };
  int eccentricityNumber(int where) const;
  void setEccentricityNumbers(int start, int end, int middle);
};

// The reader node or element that n is, or null, as dynamic_cast answers: an object of exactly
// the reader's type (the reader makes no other) is known by its type alone.
inline CZepNode* zepNodeOf(GTraC::Node* n) {
  if (n && typeid(*n) == typeid(CZepNode)) return static_cast<CZepNode*>(n);
  return dynamic_cast<CZepNode*>(n);
}
inline CZepElem* zepElemOf(GTraC::Element* e) {
  if (e && typeid(*e) == typeid(CZepElem)) return static_cast<CZepElem*>(e);
  return dynamic_cast<CZepElem*>(e);
}
