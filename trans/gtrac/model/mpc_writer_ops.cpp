// MPC terms and the term lists of an MPC.
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/mpc.h"
#include "trans/gtrac/model/node.h"

#include "platform/rw/rwerr.h"

MpcTerm::MpcTerm() : DbObject(0) {}

// Nodes the store does not hold yet are made as placeholders, so a complete term may still point
// at incomplete nodes; allNodesComplete tells the two apart.
MpcTerm::MpcTerm(int id, float coeff, int numNodes, const int nodeIds[], int numDofs, const int dofs[])
    : DbObject(id), coeff_(coeff) {
  for (int j = 0; j < numNodes; ++j) nodes_.push_back(nodeStore().findOrCreate(nodeIds[j]));
  for (int j = 0; j < numDofs; ++j) dofs_.push_back(dofs[j]);
  setIncomplete(false);
}

MpcTerm::~MpcTerm() = default;

// With 2 sub-terms of 3 nodes, nodeAt(1, 2) reads entry 2 + 1 * 3 = 5.
GTraC::Node* MpcTerm::nodeAt(int i, int j) const {
  int n = numNodes();
  if (i < 0 || i >= nsub_ || j < 0 || j >= n) return nullptr;
  return nodes_[static_cast<size_t>(j + i * n)];
}

int MpcTerm::dofAt(int i, int j) const {
  int n = numDofs();
  if (i < 0 || i >= nsub_ || j < 0 || j >= n) return 0;
  return dofs_[static_cast<size_t>(j + i * n)];
}

void MpcTerm::addSubTerm(const int nodeIds[], const int dofs[]) {
  // Both counts are taken before anything is appended, because they are the list sizes divided by
  // nsub_ and would shift while the lists grow. Each array must hold that many entries.
  int nn = numNodes();
  int nd = numDofs();
  for (int j = 0; j < nn; ++j) nodes_.push_back(nodeStore().findOrCreate(nodeIds[j]));
  for (int j = 0; j < nd; ++j) dofs_.push_back(dofs[j]);
  ++nsub_;
}

void MpcTerm::addNodeToSubTerms(const int nodeIds[]) {
  int n = numNodes();
  // The stride grows from n to n + 1, so the list is rebuilt rather than appended to: a b | c d
  // with new nodes e, f becomes a b e | c d f.
  std::vector<GTraC::Node*> grown;
  grown.reserve(nodes_.size() + static_cast<size_t>(nsub_));
  for (int i = 0; i < nsub_; ++i) {
    for (int j = 0; j < n; ++j) grown.push_back(nodes_[static_cast<size_t>(j + i * n)]);
    grown.push_back(nodeStore().findOrCreate(nodeIds[i]));
  }
  nodes_.swap(grown);
}

void MpcTerm::addDofToSubTerms(const int dofs[]) {
  int n = numDofs();
  std::vector<int> grown;
  grown.reserve(dofs_.size() + static_cast<size_t>(nsub_));
  for (int i = 0; i < nsub_; ++i) {
    for (int j = 0; j < n; ++j) grown.push_back(dofs_[static_cast<size_t>(j + i * n)]);
    grown.push_back(dofs[i]);
  }
  dofs_.swap(grown);
}

bool MpcTerm::allNodesComplete() const {
  // A null node counts as incomplete; a term without nodes counts as complete.
  for (const GTraC::Node* node : nodes_)
    if (!node || node->incomplete()) return false;
  return true;
}

namespace GTraC {

void Mpc::define(int type) {
  dep_.clear();
  indep_.clear();
  constant_ = 0.0f;
  frame_ = coordFrameStore().frame(0);
  type_ = type;
  setIncomplete(false);
}

const MpcTerm& Mpc::depTerm(int i) const {
  if (i < 0 || i >= numDep()) throw RWBoundsErr("Mpc::depTerm: index out of range");
  return dep_[static_cast<size_t>(i)];
}

const MpcTerm& Mpc::indepTerm(int i) const {
  if (i < 0 || i >= numIndep()) throw RWBoundsErr("Mpc::indepTerm: index out of range");
  return indep_[static_cast<size_t>(i)];
}

// The first term stands for the whole list, so the count holds only while the terms have equally
// many sub-terms.
int Mpc::numSubTerms() const { return dep_.empty() ? 0 : dep_.front().nsub(); }

int Mpc::numSubMpcs() const { return indep_.empty() ? 0 : indep_.front().nsub(); }

// Looks at the nodes, not at the MPC's own incomplete mark; without terms the answer is true.
bool Mpc::isComplete() const {
  for (const MpcTerm& t : dep_)
    if (!t.allNodesComplete()) return false;
  for (const MpcTerm& t : indep_)
    if (!t.allNodesComplete()) return false;
  return true;
}

}  // namespace GTraC
