// MPC section of the FEM file: per MPC its definition TEXT card, BLDEP cards
// and end TEXT card; fix codes of the nodes go to the BNBCD collection.
#pragma once

class MpcTerm;
class NodeTable;
class Vector;
class zepstream;

namespace GTraC {
class Mpc;
}

// Every complete MPC of the MPC store, in ascending id.
void writeMpcs(zepstream& fem, NodeTable& nodes);

int writeZkpMpcDefinition(zepstream& fem, const GTraC::Mpc& mpc);
int writeZkpMpcEnd(zepstream& fem, const GTraC::Mpc& mpc);
int writeLinearCombinationMpc(zepstream& fem, const GTraC::Mpc& mpc);     // type 1
int writePairedRigidLinkMpc(zepstream& fem, const GTraC::Mpc& mpc);       // type 12
int writeRigidLinkMpc(zepstream& fem, const GTraC::Mpc& mpc);             // type 13
int writeRbe2Mpc(zepstream& fem, const GTraC::Mpc& mpc);                  // type 14
int writeWeightedRigidLinkMpc(zepstream& fem, const GTraC::Mpc& mpc);     // type 15
int writeTwoNodeInterpolationMpc(zepstream& fem, const GTraC::Mpc& mpc);  // type 52

// The dofs of sub-term s as the digits of one number (1, 2, 3 give 123).
int mpcTermDofCode(MpcTerm term, int s);
// Factor times the coefficient with which independent dof m enters
// dependent dof h of a rigid link at offset r (dependent minus independent);
// 0 for uncoupled pairs and magnitudes not above 1.1754944e-38.
float rigidCoefficient(int h, int m, const Vector& r, float factor);

// Any other MPC type: structure TEXT card (type 12), BLDEP cards and codes.
// mode 1 counts pairs, 2 writes the triples, 3 the BLDEP cards (one per
// pair, with the number of its dof lines), 4 counts the dof lines of one
// dependent node over all its pairs.
int mpcPass(int mode, zepstream& fem, const GTraC::Mpc& mpc, NodeTable& nodes, int nodeNumber);
// The coupled (c, d) pairs between the dofs of sub-term s of the dependent
// term (outer loop) and of the independent term (inner loop); mode 2 also
// writes one dof line (c, d, coefficient at arm r, 0) per pair.
int dofLines(int mode, zepstream& fem, const MpcTerm& dependent, const MpcTerm& independent, int s, const Vector& arm,
             float factor);
// 1 when dependent dof c is coupled to independent dof d (both 1 to 6).
int dofCoupled(int c, int d);
float dofCoefficient(int c, int d, const Vector& arm, float factor);
void addMpcBoundaryCodes(zepstream& fem, const GTraC::Mpc& mpc, NodeTable& nodes, int depNodeCount, int indepNodeCount);
