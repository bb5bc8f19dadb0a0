// Nodal accelerations of rigid-body motion (BNACCLO): collected per load
// case and node, merged, and written sorted after the other load cards.
#pragma once

class NodeTable;
class zepstream;

namespace GTraC {
class CoordFrame;
class Lbc;
class Node;
}  // namespace GTraC

// Adds the accelerations of the LBC's nodes to the collection; -1 for an
// empty region, else 0.
int writeNodalAccelerations(zepstream& fem, GTraC::Lbc& lbc, int llc, NodeTable& nodes, float scale);
// Variable variableId of the LBC at each node, times the effective scale;
// 1 when the LBC has the variable (else every component 0).
int gatherInertialVectors(const GTraC::Lbc& lbc, float scale, int variableId, int count, GTraC::Node* const nodes[],
                          float out[][3]);
// 0 when a card was added, 1 when added to a held card.
int addBNACCLO(int llc, int nodeNumber, int dofCount, const GTraC::Node* node, const float a0[3], const float omega[3],
               const float alpha[3], const GTraC::CoordFrame* frame);
int writeAllBNACCLO(zepstream& fem);
void clearBNACCLO();
int numBNACCLO();
