// BLDEP: linear dependency (MPC term).
#pragma once

#include <vector>

#include "trans/krv7zep/cards/linedcard.h"
#include "trans/krv7zep/cards/zepcard.h"

class zepstream;

class CZepBLDEPCard : public CZepLinedCard {
 public:
  static const char* const kKeyword;

  CZepBLDEPCard() = default;
  // Writer side: the FEM numbers of the dependent (slave) and independent
  // (master) node, no terms.
  CZepBLDEPCard(int slaveNode, int masterNode);

  // Appends a term; counts its dependent dof when it is new to the card.
  int addTerm(int dependentDof, int independentDof, float factor);
  int write(zepstream& out) const;

  int numDependentDofs() const { return numDepDofs_; }
  int mpcId() const { return mpcId_; }
  int numTerms() const { return static_cast<int>(factors_.size()); }

  CZepCard* clone() const override;
  // The card alone: no MPC declaration, so MPC id 0, type 1, scale 1.
  int read(CZepCursor& cursor) override;
  // Takes the next term of the model's MPC declaration, when one is left, with the
  // declaration's id, type and scale.
  void handOn(CZepFEM& model) override;
  bool handsOn() const override { return true; }
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  // Coefficient of a term: dependent dof a, independent dof b, factor x and
  // offset s from the independent to the dependent node.
  static float termCoefficient(int a, int b, float x, const float s[3]);

 private:
  float slave_ = 0.0f;
  float master_ = 0.0f;
  int numDepDofs_ = 0;
  std::vector<int> depDofs_;
  std::vector<int> indepDofs_;
  std::vector<float> factors_;
  // From the model's MPC declaration when handOn found a term left,
  // else the defaults.
  int mpcId_ = 0;
  int mpcType_ = 1;
  int subIndex_ = 0;
  int depTermId_ = 0;
  int indepTermId_ = 0;
  int header4_ = 1;
  int scale_ = 1;
};
