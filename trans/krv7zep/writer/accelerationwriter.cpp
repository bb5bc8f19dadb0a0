/*
 * Turns the nodal accelerations of load cases into BNACCLO cards held in one process-wide sorted
 * list, and writes that list out on request. writeNodalAccelerations reads three vectors per node
 * through gatherInertialVectors and hands them to addBNACCLO, which merges them into a held card
 * or inserts a new one. Nothing reaches the FEM stream until writeAllBNACCLO runs, and writing
 * leaves the list filled, so clearBNACCLO has to come before an unrelated set of cards is
 * gathered.
 */
#include "trans/krv7zep/writer/accelerationwriter.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/rw/rwcstring.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/cards/bnacclocard.h"
#include "trans/krv7zep/cards/loadcollections.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "trans/krv7zep/writer/loadfields.h"

namespace {

// Sorted by load case, then node; the collection owns its cards.
std::vector<std::unique_ptr<CZepBNACCLOCard>>& bnaccloCollection() {
  // Allocated once and not destroyed, so the list stays usable while other static objects are torn
  // down at exit.
  static auto& cards = *new std::vector<std::unique_ptr<CZepBNACCLOCard>>;
  return cards;
}

}  // namespace

int gatherInertialVectors(const GTraC::Lbc& lbc, float scale, int variableId, int count, GTraC::Node* const nodes[],
                          float out[][3]) {
  const float s = lbc.scale() * scale;
  // Zeroed before the lookup, so a caller that ignores the return value still gets defined vectors
  // when the variable is absent.
  for (int i = 0; i < count; ++i) out[i][0] = out[i][1] = out[i][2] = 0.0f;
  LoadVariable v;
  if (!lbc.getVariable(variableId, v)) return 0;
  if (v.type() == LoadVariable::FIELD_VAL) {
    std::vector<float> values(static_cast<size_t>(count) * 3, 0.0f);
    loadFieldAtNodes(v.field(), count, nodes, 3, values.data());
    // The field values lie three to a node: component 1 of node 2 is values[7].
    for (int i = 0; i < count; ++i)
      for (int c = 0; c < 3; ++c) out[i][c] = values[static_cast<size_t>(3 * i + c)] * s;
  } else {
    for (int i = 0; i < count; ++i)
      for (int c = 0; c < 3; ++c) out[i][c] = v.vector(c) * s;
  }
  return 1;
}

int addBNACCLO(int llc, int nodeNumber, int dofCount, const GTraC::Node* node, const float a0[3], const float omega[3],
               const float alpha[3], const GTraC::CoordFrame* frame) {
  ++loadCollectionAdds();
  auto& cards = bnaccloCollection();
  // The key (llc, nodeNumber) is set at construction because the search compares cards before
  // set() fills in the rest.
  auto card = std::make_unique<CZepBNACCLOCard>(llc, nodeNumber);
  auto less = [](const std::unique_ptr<CZepBNACCLOCard>& a, const std::unique_ptr<CZepBNACCLOCard>& b) {
    return *a < *b;
  };
  auto it = std::lower_bound(cards.begin(), cards.end(), card, less);
  if (it != cards.end() && **it == *card) {
    (*it)->computeValues(node, a0, omega, alpha, frame);
    return 1;
  }
  card->set(llc, nodeNumber, dofCount, node, a0, omega, alpha, frame);
  // Grows by 64 slots at a time. The search for the insert position comes after this, since
  // reserve invalidates iterators.
  if (cards.size() == cards.capacity()) cards.reserve(cards.size() + 64);
  cards.insert(std::upper_bound(cards.begin(), cards.end(), card, less), std::move(card));
  return 0;
}

int writeAllBNACCLO(zepstream& fem) {
  for (const auto& card : bnaccloCollection()) card->write(fem);
  return 0;
}

void clearBNACCLO() {
  auto& cards = bnaccloCollection();
  cards.clear();
  // Gives back the storage of a large earlier run before room for 64 cards is reserved again.
  cards.shrink_to_fit();
  cards.reserve(64);
}

int numBNACCLO() { return static_cast<int>(bnaccloCollection().size()); }

int writeNodalAccelerations(zepstream&, GTraC::Lbc& lbc, int llc, NodeTable&, float scale) {
  const int n = lbc.numEntities(0);
  const RWCString name = lbc.name();
  if (n < 1) {
    infoStream << "Ignoring BNACCLO entries for load case [" << name.data() << "] : empty application region."
               << std::endl;
    return -1;
  }
  infoStream << "Writing " << n << " BNACCLO entries for load case [" << name.data() << "]" << std::endl;
  std::vector<GTraC::Node*> nodes(static_cast<size_t>(n), nullptr);
  // A missing entity leaves a null in its slot, so index i means the same entity in nodes, a0,
  // omega and alpha.
  for (int i = 0; i < n; ++i)
    if (const LoadEntity* e = lbc.entityAt(0, i)) nodes[static_cast<size_t>(i)] = e->node();
  const size_t count = static_cast<size_t>(n);
  std::unique_ptr<float[][3]> a0(new float[count][3]), omega(new float[count][3]), alpha(new float[count][3]);
  gatherInertialVectors(lbc, scale, 1, n, nodes.data(), a0.get());
  gatherInertialVectors(lbc, scale, 2, n, nodes.data(), omega.get());
  gatherInertialVectors(lbc, scale, 3, n, nodes.data(), alpha.get());
  for (size_t i = 0; i < count; ++i) {
    GTraC::Node* node = nodes[i];
    // Entities without a node have no node number.
    if (!node) continue;
    addBNACCLO(llc, node->altID(), node->numDofs(), node, a0[i], omega[i], alpha[i], lbc.frame());
  }
  return 0;
}
