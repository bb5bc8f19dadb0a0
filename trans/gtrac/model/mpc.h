// Multi-point constraints of the neutral model.
#pragma once

#include "trans/gtrac/model/db_object.h"

#include <iosfwd>
#include <vector>

namespace GTraC {

class CoordFrame;
class Node;

}  // namespace GTraC

// One term of an MPC: a coefficient and one or more sub-terms (one per
// sub-MPC), each with the same number of nodes and of dofs. Node j of
// sub-term i is entry j + i * numNodes() of the node list; dofs likewise.
class MpcTerm : public DbObject {
 public:
  MpcTerm();
  // One sub-term; nodes found or created in the node store.
  MpcTerm(int id, float coeff, int numNodes, const int nodeIds[], int numDofs, const int dofs[]);
  MpcTerm(const MpcTerm&) = default;
  MpcTerm& operator=(const MpcTerm&) = default;
  virtual ~MpcTerm();

  float coeff() const { return coeff_; }
  int nsub() const { return nsub_; }
  int numNodes() const { return nsub_ > 0 ? static_cast<int>(nodes_.size()) / nsub_ : 0; }
  int numDofs() const { return nsub_ > 0 ? static_cast<int>(dofs_.size()) / nsub_ : 0; }
  // Node j / dof j of sub-term i; null / 0 outside the term.
  GTraC::Node* nodeAt(int i, int j) const;
  int dofAt(int i, int j) const;

  // Appends a sub-term of numNodes() nodes and numDofs() dofs.
  void addSubTerm(const int nodeIds[], const int dofs[]);
  // One more node (dof) at the end of every sub-term: entry i goes to sub-term i.
  void addNodeToSubTerms(const int nodeIds[]);
  void addDofToSubTerms(const int dofs[]);
  bool allNodesComplete() const;

  // Writes one database term per sub-term: sub-term i into sub-MPC
  // subIds[i]. The term takes the id of its last database term.
  void dbPut(int mpcId, const int subIds[], int dependent);

 private:
  float coeff_ = 1.0f;
  std::vector<int> dofs_;
  std::vector<GTraC::Node*> nodes_;
  int nsub_ = 1;
};

class MpcStore;

namespace GTraC {

class Mpc : public DbObject {
 public:
  explicit Mpc(int id, int type = 0);
  Mpc(const Mpc&) = default;
  Mpc& operator=(const Mpc&) = default;
  virtual ~Mpc();

  int type() const { return type_; }
  float constant() const { return constant_; }
  void setConstant(float c) { constant_ = c; }
  CoordFrame* frame() const { return frame_; }
  void setFrame(CoordFrame* f) { frame_ = f; }

  // Empties the terms, constant 0, global frame, the type; complete.
  void define(int type);
  void addDepTerm(const MpcTerm& t) { dep_.push_back(t); }
  void addIndepTerm(const MpcTerm& t) { indep_.push_back(t); }
  int numDep() const { return static_cast<int>(dep_.size()); }
  int numIndep() const { return static_cast<int>(indep_.size()); }
  // Bounds-checked (RWBoundsErr).
  const MpcTerm& depTerm(int i) const;
  const MpcTerm& indepTerm(int i) const;
  // The dependent (independent) term of that id; null when none.
  MpcTerm* findTerm(bool dependent, int termId);
  // Sub-terms of the first dependent (independent) term; 0 without one.
  int numSubTerms() const;
  int numSubMpcs() const;
  // No node of any term is a mere reference.
  bool isComplete() const;

  // Reads the MPC of this id from the database; sub-MPCs fold into the
  // sub-terms of the terms.
  void dbGet();
  // Creates the MPC in the current group of the database; an id in use
  // gives the largest id in use + 1.
  void dbPut();
  // Reads every MPC of the database into the store; the number read.
  static int dbGetAll(MpcStore& store);

 private:
  std::vector<MpcTerm> dep_;
  std::vector<MpcTerm> indep_;
  float constant_ = 0.0f;
  CoordFrame* frame_ = nullptr;
  int type_;
};

}  // namespace GTraC

class MpcStore : public DbObjectStore<GTraC::Mpc> {
 public:
  MpcStore() : DbObjectStore<GTraC::Mpc>(64) {}
};

MpcStore& mpcStore();

// Debug printers in the indented layout of the model.
std::ostream& operator<<(std::ostream& os, const MpcTerm& term);
std::ostream& operator<<(std::ostream& os, const GTraC::Mpc& mpc);
