// BNTRCOS: nodal transformation matrix.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class PropertySet;
class zepstream;

namespace GTraC {
class CoordFrame;
class Element;
class Lbc;
class Node;
}  // namespace GTraC

class CZepBNTRCOSCard : public CZepCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  const CZepCardFields& fields() const { return fields_; }

  // Writer side. Row i of the matrix is axis i of the frame.
  float number() const { return number_; }
  void setNumber(float number) { number_ = number; }
  float matrix(int i, int j) const { return matrix_[i][j]; }
  // Number = the frame's id, matrix = its axes; -1 without a frame.
  int setFromFrame(const GTraC::CoordFrame* frame);
  // Number = the id of the node's analysis frame; a cylindrical or
  // spherical frame is first replaced by a Cartesian frame at the node
  // (the number stays the replaced frame's). -1 without a node.
  int setFromNodeFrame(GTraC::Node* node);
  // Number = the LBC frame's id, or the frame count + 1 for the basic
  // frame; matrix = that frame's axes. -1 without an LBC.
  int setFromLbcFrame(const GTraC::Lbc* lbc);
  // A grounded spring (FEM type 18) whose set holds frame word 21: number =
  // the element's id, matrix = that frame's axes. -1 without an element or
  // frame word, -2 without a property set, -3 for another element type.
  int setFromElement(const GTraC::Element* element);
  // Material axes of a shell set: x from word 20 (default the global X
  // axis, or Y when the first element's normal lies along X), y = n x x,
  // z = x x y, n the normal of the set's first element; number = the set's
  // orientation number. 0; 1 when x has no length; 2 for a set without
  // elements (identity matrix, number unchanged). Problems go to the error
  // file.
  int fromPropertyOrientation(const PropertySet& set);
  // The transformation number of the set's orientation, the same for every
  // card of the FEM that carries or names it: the set's first element's id
  // + 101 + the number of frames when first asked, or the next number above
  // that no frame or other card holds (propertyOrientationNumber). 0 for a
  // set without elements.
  static int orientationNumber(const PropertySet& set);
  // Three lines: the number, then the matrix column by column, then 0, 0.
  int write(zepstream& stream) const;

 private:
  CZepCardFields fields_;
  float number_ = 0.0f;
  float matrix_[3][3] = {{1.2345678f, 0.0f, 0.0f}, {0.0f, 1.2345678f, 0.0f}, {0.0f, 0.0f, 1.2345678f}};
};
