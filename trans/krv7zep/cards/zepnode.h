// Reader node and reader element: the neutral model's node and element with
// the fields that the FEM cards carry besides the geometry.
#pragma once

#include <cstdint>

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
  ~CZepNode();

  // The count is kept in the node's derived bits (as the count plus one: a reader node's bits are
  // never 0) when it is a whole number that they hold, else in a model-wide table beside the node.
  float numDofsRead() const {
    const unsigned bits = derivedBits();
    return bits != kDofsAside ? static_cast<float>(bits - 1) : asideNumDofsRead();
  }
  void setNumDofsRead(float n);

 private:
  static constexpr unsigned kDofsAside = kDerivedBitsMax;
  float asideNumDofsRead() const;
};

// An element made by a GELMNT1 card. The external number, element type and
// ELTYAD are kept in the element's own fields; GELREF1 sets the rest, which
// elements share in a few combinations: the element keeps the combination's
// index plus one as its kind's extra value (never 0 in a reader element), and no
// member of its own.
class CZepElem : public GTraC::Element {
 public:
  CZepElem(int id, int shape, int nodeCount, const int nodeIds[]);
  CZepElem(const CZepElem& other);
  CZepElem& operator=(const CZepElem& other);
  ~CZepElem();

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

 private:
  // The index of the element's combination of numbers.
  std::uint32_t refsIndex() const { return kindExtra() - 1; }
  void setRefsIndex(std::uint32_t index) { setKindExtra(index + 1); }
};

// The reader node or element that n is, or null: a reader node's derived bits and a reader
// element's kind extra are never 0, and no other class sets them.
inline CZepNode* zepNodeOf(GTraC::Node* n) { return n && n->derivedBits() != 0 ? static_cast<CZepNode*>(n) : nullptr; }
inline const CZepNode* zepNodeOf(const GTraC::Node* n) {
  return n && n->derivedBits() != 0 ? static_cast<const CZepNode*>(n) : nullptr;
}
inline CZepElem* zepElemOf(GTraC::Element* e) { return e && e->kindExtra() != 0 ? static_cast<CZepElem*>(e) : nullptr; }
inline const CZepElem* zepElemOf(const GTraC::Element* e) {
  return e && e->kindExtra() != 0 ? static_cast<const CZepElem*>(e) : nullptr;
}

// Deletes a node or element of the model, which the model makes as the reader class or as the
// base class, as the class it was made as.
inline void zepDelete(GTraC::Node* n) {
  if (CZepNode* z = zepNodeOf(n))
    delete z;
  else
    delete n;
}
inline void zepDelete(GTraC::Element* e) {
  if (CZepElem* z = zepElemOf(e))
    delete z;
  else
    delete e;
}
