// BNBCD: nodal boundary condition codes.
#pragma once

#include "trans/krv7zep/cards/lbccardbase.h"

#include "trans/krv7zep/cards/cardint.h"

class zepstream;

class CZepBNBCDCard : public CZepNodalLbcCard {
 public:
  static const char* const kKeyword;

  CZepBNBCDCard() = default;
  // Writer side: the node's FEM number, six codes 0.
  explicit CZepBNBCDCard(int nodeNumber);

  // Code count and the first count codes; codes from count on become 0.
  int set(int count, const float codes[]);
  int write(zepstream& out) const;
  // Code of dof i + 1, truncated.
  int code(int i) const { return zepInt(codes_[i]); }
  float nodeNumber() const { return node_; }
  int codeCount() const { return zepInt(count_); }

  bool operator<(const CZepBNBCDCard& o) const { return node_ < o.node_; }
  bool operator==(const CZepBNBCDCard& o) const { return node_ == o.node_; }

  // The node, the code count and the codes (two on the card line, four to a
  // continuation line); the load case is 1.
  int read(CZepCursor& cursor) override;
  // Dependent codes (3) are checked against the MPCs of the node; the
  // node's displacements are corrected by its codes; fixed codes (1) go to
  // the displacement LBC of load case 1 and retained codes (4, or six
  // codes 2) to a shared LBC of type 1038 by codes and frame. -1 for a
  // node that no card defined.
  int store(CZepFEM& model) override;
  CZepCard* clone() const override;
  RWCString keyword() const override;
  int id() const override;

  // c other than -1: the first dof (1 to 6) whose code is c, else 0. c =
  // -1: 1 when every code is -1, 0 or not a number, else 0.
  int dofWithCode(int c) const;

 private:
  void correctDisplacements(CZepFEM& model, int nodeNumber) const;
  // The error file's warning that the code of the dof drops the node's prescribed displacement
  // (BNDISPL) of the LBC.
  void warnReset(int nodeNumber, int dof, float value, const GTraC::Lbc& lbc, const char* code, const char* what) const;
  void addRetained(CZepFEM& model, int nodeNumber);
  CZepCardFields fields_;
  float node_ = 0.0f;
  float count_ = 0.0f;
  float codes_[6] = {0, 0, 0, 0, 0, 0};
};
