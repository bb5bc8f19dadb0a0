// Bases of the load and boundary-condition cards: the two-line header and
// value list of the nodal and element cards, unique LBC names, and the
// creation and extension of the nodal LBCs with their load cases.
#pragma once

#include <string>
#include <vector>

#include "trans/krv7zep/cards/zepcard.h"

namespace GTraC {
class Element;
class Field;
class Lbc;
class Node;
}  // namespace GTraC

class CZepBaseLbcCard : public CZepCard {
 public:
  // prefix followed by the lowest number from 1 that no LBC name of the
  // model bears.
  virtual RWCString lbcName(CZepFEM& model, const char* prefix) const;

 protected:
  // Id of a new LBC: the number of LBCs, or above the largest id when that
  // number is taken.
  static int newLbcId();
  // A new field of the entity kind (123 node, 124 element) and component
  // count, with the next free field id and the name (31 characters at
  // most), inserted into the field store.
  static GTraC::Field* newLbcField(int entityKind, int components, const std::string& name);
  // Inserts the LBC into the model's LBC store and puts it into the load
  // case of that number (made on first use) with priority 0 and scale 1.
  static void insertLbc(CZepFEM& model, GTraC::Lbc* lbc, int loadCase);
  // The node or element of that number as the cards defined it; null (and
  // an error naming the card, its load case and the number) when none did.
  GTraC::Node* definedNode(CZepFEM& model, int loadCase, int number) const;
  GTraC::Element* definedElement(CZepFEM& model, int loadCase, int number) const;
  // The card's keyword without its trailing blanks.
  std::string keywordText() const;
  // The deck line of the card's keyword, taken as its read starts.
  void noteLine(const CZepCursor& cursor);
  int deckLine() const { return line_; }
  bool keepsDeckLine() const override { return true; }
  void shiftDeckLine(int lines) override { line_ += lines; }
  // "WARNING - The <keyword> card of line <n> <text>" in the error file, and on standard output
  // unless `echo` is false (where standard output has the loss in words of its own).
  void warnLost(const std::string& text, bool echo = true) const;
  // "(v1, v2, ...)" of n values.
  static std::string valuesText(const float* v, int n);

 private:
  int line_ = 0;
};

// Loads and boundary conditions at nodes. Line 1: load case, a card-specific
// field, the complex flag, a card-specific field; line 2: the entity
// number, the value count and the values, four to a line on the lines after
// it, the imaginary values of a complex card following the real ones.
class CZepNodalLbcCard : public CZepBaseLbcCard {
 public:
  // The header, then the values from field position 4. A card whose lines
  // end before its values is reported as a warning and is not stored; the
  // line that follows is left to the deck.
  int read(CZepCursor& cursor) override;
  int store(CZepFEM& model) override;
  int id() const override { return 0; }

  virtual void readHeader(CZepCursor& cursor);
  // Position: the number of the next field of the current line, the
  // leading field counted as 1.
  virtual void readValues(CZepCursor& cursor, int position);
  // Adds the card's node to the nodal LBC of the type and load case
  // (created with its fields, variables and load case on first use): type 6
  // (displacements, vectors), 7 (forces, vectors) or 9 (temperature, a
  // scalar). A variable id of 0 makes no variable. 0; -1 for an incomplete
  // card or a node that no card defined (reported as an error).
  virtual int createLbc(CZepFEM& model, int type, int variable1, int variable2, bool vector);

  // The LBC name "<base>_lc<load case>" (31 characters at most), the field
  // base name (the same) and the LBC of that name; false when none.
  bool findLbc(CZepFEM& model, const char* base, std::string& name, std::string& fieldName, GTraC::Lbc*& lbc) const;
  // Type 6 and 7: t and r are added to the vector fields of variables 1 and
  // 2 at the node; type 9: t[0] replaces the node's temperature.
  void addToLbc(GTraC::Lbc& lbc, const float t[3], const float r[3]) const;
  void addNodeToRegion(GTraC::Lbc& lbc) const;

  int loadCase() const;
  float secondField() const { return second_; }
  bool isComplex() const { return complex_ != 0; }
  float fourthField() const { return fourth_; }
  float entityNumber() const { return entity_; }
  int valueCount() const;
  // Value i of the real (imaginary) list, 0 outside it.
  float value(int i) const {
    return i >= 0 && i < static_cast<int>(real_.size()) ? real_[static_cast<size_t>(i)] : 0.0f;
  }
  float imaginary(int i) const {
    return i >= 0 && i < static_cast<int>(imag_.size()) ? imag_[static_cast<size_t>(i)] : 0.0f;
  }
  // False when the card's lines ended before its values.
  bool complete() const { return complete_; }
  // The warning of a card whose lines end before its values.
  void warnIncomplete() const;

 protected:
  float llc_ = 0.0f;
  float second_ = 0.0f;
  unsigned char complex_ = 0;
  float fourth_ = 0.0f;
  float entity_ = 0.0f;
  float count_ = 0.0f;
  std::vector<float> real_;
  std::vector<float> imag_;
  bool complete_ = true;
};

// Loads on elements: two more fields on line 2, the values from line 3.
class CZepElmLbcCard : public CZepNodalLbcCard {
 public:
  int read(CZepCursor& cursor) override;
  int store(CZepFEM& model) override;

  void readSideFields(CZepCursor& cursor);
  // 0 points, 1 beams, 2 shells, 3 solids by the element's shape; -1 for
  // another shape or an element that no card defined.
  int elementDimension(int elementNumber) const;
  // The face of the card's solid element for a side code 1, 10, ... 100000;
  // 0 where the element has no such face.
  int solidFaceNumber(int code) const;

  // The mean of the first value count / 3 triples of values (0 for none).
  void meanTriple(float v[3]) const;
  // Adds the entity to the LBC's first application region unless an equal
  // one is there.
  static void addEntityOnce(GTraC::Lbc& lbc, int kind, int id, int subId);

  float thirdField() const { return third2_; }
  float fourthField2() const { return fourth2_; }

 protected:
  float third2_ = 0.0f;
  float fourth2_ = 0.0f;
};
