/*
 * Turns each complete multi-point constraint of the store into cards of the FEM file, framed by a
 * definition and an end TEXT card. writeMpcs picks the path by type: types with a writer of their
 * own fill BLDEP cards term by term, and the rest go through mpcPass, which counts, lists and
 * writes the node pairs in separate runs over the same loops. Rigid links on both paths take their
 * coefficients from rigidCoefficient. Fix codes are handed to addBNBCD, with 3 marking a dependent
 * dof and 4 an independent one.
 */
#include "trans/krv7zep/writer/mpcwriter.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "trans/gtrac/model/mpc.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/bldepcard.h"
#include "trans/krv7zep/cards/loadcollections.h"
#include "trans/krv7zep/common/version.h"
#include "trans/krv7zep/conventions/zepra_elements.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "trans/krv7zep/writer/numbering.h"

namespace {

// Smallest normal float: a product at or below it counts as no coupling, so underflow leaves no
// term on a card.
const float kMpcTiny = 1.1754944e-38f;

std::string mpcInt8(int value) {
  char text[32];
  std::snprintf(text, sizeof text, "%8d", value);
  return text;
}

// A missing node gives -1, so writeLinearCombinationMpc can compare ids without a null test.
int mpcNodeId(const GTraC::Node* node) { return node ? node->id() : -1; }

Vector mpcOffset(const GTraC::Node* a, const GTraC::Node* b) { return a->position() - b->position(); }

// The dofs of a node: 1 to 3, or 1 to 6.
int mpcNodeDofs(GTraC::Node* node, int dofs[6]) {
  int n = node ? node->numDofs() : 0;
  // Any count but 3, a missing node's 0 included, is taken as 6, so the caller's array needs six
  // places.
  if (n != 3) n = 6;
  for (int i = 0; i < n; ++i) dofs[i] = i + 1;
  return n;
}

// The card being filled for one dependent/independent pair and the fix
// codes of its dependent node.
class MpcOpenCard {
 public:
  explicit MpcOpenCard(zepstream& fem) : fem_(fem) {}
  // Writes nothing: a card still open here is lost, so a writer must call close() after its loop.
  ~MpcOpenCard() = default;

  bool isOpen() const { return card_ != nullptr; }
  // Replaces the card without writing the one before, so an open card has to be closed first, as
  // restart() does.
  void open(GTraC::Node* dep, GTraC::Node* indep) {
    card_ = std::make_unique<CZepBLDEPCard>(dep->altID(), indep->altID());
    dep_ = dep;
  }
  // Needs an open card. The range test keeps the index inside codes_.
  void add(int h, int m, float factor) {
    card_->addTerm(h, m, factor);
    if (h >= 1 && h <= 6) codes_[h - 1] = 3.0f;
  }
  // Does nothing without a card, so it can follow a loop that found no pair. The codes are zeroed
  // afterwards so that the next card starts without the marks of this one.
  void close() {
    if (!card_) return;
    card_->write(fem_);
    addBNBCD(dep_->altID(), dep_->numDofs(), codes_);
    for (float& c : codes_) c = 0.0f;
    card_.reset();
    dep_ = nullptr;
  }
  // Writes the open card, if any, and opens one for the pair.
  void restart(GTraC::Node* dep, GTraC::Node* indep) {
    close();
    open(dep, indep);
  }

 private:
  zepstream& fem_;
  std::unique_ptr<CZepBLDEPCard> card_;
  GTraC::Node* dep_ = nullptr;
  float codes_[6] = {0, 0, 0, 0, 0, 0};
};

// Terms (h, m, rigid coefficient) for every dof pair of the two sub-terms.
void mpcRigidTerms(MpcOpenCard& card, const MpcTerm& dep, int ds, const MpcTerm& indep, int is, const Vector& r,
                   float factor) {
  // Zero weights are left out: dependent dof 1 against dofs 1 to 6 at offset (0, 0, 2) with factor
  // 1 gives two terms, 1 for dof 1 and 2 for dof 5.
  for (int i = 0; i < dep.numDofs(); ++i) {
    int h = dep.dofAt(ds, i);
    for (int j = 0; j < indep.numDofs(); ++j) {
      float w = rigidCoefficient(h, indep.dofAt(is, j), r, factor);
      if (w != 0.0f) card.add(h, indep.dofAt(is, j), w);
    }
  }
}

void mpcTermLines(zepstream& fem, const MpcTerm& term, const char* label, int s) {
  fem << zepstream::blanks << label << " Coeff: " << static_cast<double>(term.coeff())
      << "  Dofs: " << mpcInt8(mpcTermDofCode(term, s)) << " N_node:" << mpcInt8(term.numNodes()) << '\n';
  int n = term.numNodes();
  // Eight nodes to a line, and the last node ends its line even when it is not full; the line
  // total in writeZkpMpcDefinition relies on this. A missing node is written as 0 to keep its
  // place.
  for (int j = 0; j < n; ++j) {
    if (j % 8 == 0) fem << zepstream::blanks;
    const GTraC::Node* node = term.nodeAt(s, j);
    fem << mpcInt8(node ? node->altID() : 0);
    if (j % 8 == 7 || j == n - 1) fem << '\n';
  }
}

bool mpcTypeHasWeights(int type) { return type == 1 || type == 15 || type == 52; }

int mpcIndepNodeCount(const GTraC::Mpc& mpc) {
  int n = 0;
  for (int i = 0; i < mpc.numIndep(); ++i) n += mpc.indepTerm(i).numNodes();
  return n;
}

int mpcDepNodeCount(const GTraC::Mpc& mpc) {
  int n = 0;
  for (int i = 0; i < mpc.numDep(); ++i) n += mpc.depTerm(i).numNodes();
  return n;
}

// Coupled (c, d) pairs of the two sub-terms; with write set, one dof line each.
int mpcDofLines(bool write, zepstream& fem, const MpcTerm& a, const MpcTerm& b, int s, const Vector& r, float factor) {
  // The count depends on the dof numbers alone: a coupled pair gets its line even when its
  // coefficient comes out 0. A count taken at a zero arm therefore matches the lines written later
  // at the real one.
  int count = 0;
  for (int i = 0; i < a.numDofs(); ++i) {
    int c = a.dofAt(s, i);
    for (int j = 0; j < b.numDofs(); ++j) {
      int d = b.dofAt(s, j);
      if (!dofCoupled(c, d)) continue;
      ++count;
      if (write)
        fem << zepstream::blanks << static_cast<double>(c) << static_cast<double>(d)
            << static_cast<double>(dofCoefficient(c, d, r, factor)) << 0.0 << '\n';
    }
  }
  return count;
}

void mpcTextField(zepstream& fem, int value) {
  char text[32];
  std::snprintf(text, sizeof text, "%10d", value);
  fem << text;
}

struct MpcCodeEntry {
  int number;
  int dofCount;
  float codes[6];
};

// Finds the node's entry or adds one with all codes 0; null means the node takes no codes. The
// pointer goes into the vector, so it holds only until the next entry is added to that list.
MpcCodeEntry* mpcCodeEntry(std::vector<MpcCodeEntry>& list, GTraC::Node* node) {
  for (MpcCodeEntry& e : list)
    if (e.number == node->altID()) return &e;
  int count = 0;
  GTraC::Element* element = simplestElementAtNode(node->id());
  // A node without an element gets six dofs. Otherwise the node's own count applies, provided the
  // element has a positive id and a property set.
  if (!element)
    count = 6;
  else if (element->id() > 0 && element->propertySet())
    count = node->numDofs();
  else
    return nullptr;
  list.push_back(MpcCodeEntry{node->altID(), count, {0, 0, 0, 0, 0, 0}});
  return &list.back();
}

}  // namespace

int dofLines(int mode, zepstream& fem, const MpcTerm& dependent, const MpcTerm& independent, int s, const Vector& arm,
             float factor) {
  return mpcDofLines(mode == 2, fem, dependent, independent, s, arm, factor);
}

int mpcTermDofCode(MpcTerm term, int s) {
  int code = 0;
  for (int j = 0; j < term.numDofs(); ++j) code = code * 10 + term.dofAt(s, j);
  return code;
}

float rigidCoefficient(int h, int m, const Vector& r, float factor) {
  float c = 0.0f;
  // The unequal pairs form the cross product of the rotation with r. With r = (1, 2, 3) and factor
  // 0.5, the pair (1, 5) gives 1.5 and (1, 6) gives -1. Dependent rotations take up only
  // themselves.
  if (h == m)
    c = 1.0f;
  else if (h == 1 && m == 5)
    c = r.z();
  else if (h == 1 && m == 6)
    c = -r.y();
  else if (h == 2 && m == 4)
    c = -r.z();
  else if (h == 2 && m == 6)
    c = r.x();
  else if (h == 3 && m == 4)
    c = r.y();
  else if (h == 3 && m == 5)
    c = -r.x();
  float w = c * factor;
  return std::fabs(w) <= kMpcTiny ? 0.0f : w;
}

int dofCoupled(int c, int d) {
  // Callers index six-element code arrays with c - 1 or d - 1 after this test, so numbers outside
  // 1 to 6 must give 0.
  if (c < 1 || c > 6 || d < 1 || d > 6) return 0;
  if (c == d) return 1;
  // A translation takes up the rotations about the two other axes. The relation is one-way: (1, 5)
  // is coupled, (5, 1) is not. The pairs must stay the same as those in rigidCoefficient.
  switch (c) {
    case 1:
      return d == 5 || d == 6;
    case 2:
      return d == 4 || d == 6;
    case 3:
      return d == 4 || d == 5;
    default:
      return 0;
  }
}

float dofCoefficient(int c, int d, const Vector& arm, float factor) {
  // Needed because rigidCoefficient gives 1 for two equal numbers even outside 1 to 6.
  if (!dofCoupled(c, d)) return 0.0f;
  return rigidCoefficient(c, d, arm, factor);
}

int writeZkpMpcDefinition(zepstream& fem, const GTraC::Mpc& mpc) {
  int n = mpc.numDep() > 0 ? mpc.numSubTerms() : mpc.numSubMpcs();
  int nodeLines = 0;
  // One heading line per term plus its nodes in eights, rounded up: 9 nodes give 1 + 16 / 8 = 3
  // lines.
  for (int i = 0; i < mpc.numDep(); ++i) nodeLines += 1 + (mpc.depTerm(i).numNodes() + 7) / 8;
  for (int i = 0; i < mpc.numIndep(); ++i) nodeLines += 1 + (mpc.indepTerm(i).numNodes() + 7) / 8;
  // Four fixed lines, then for each sub-term its Sub line and the term lines. A line added or
  // removed below needs the same change here, since the total stands on the card's first line.
  int lines = 4 + n * (1 + nodeLines);
  fem.setIntWidth(8);
  fem << "TEXT    " << 131603.0 << static_cast<double>(mpc.id()) << static_cast<double>(lines) << 64.0 << '\n';
  fem << zepstream::blanks << "Start of definition of ZKP MPC [" << mpcInt8(mpc.id()) << "]" << '\n';
  fem << zepstream::blanks << "This card defines an ZKP specific MPC, using following BLDEPs" << '\n';
  fem << zepstream::blanks << "Type:   " << mpcInt8(mpc.type()) << " Const: " << static_cast<double>(mpc.constant())
      << "        "
      << "SubMpcs:" << mpcInt8(n) << '\n';
  fem << zepstream::blanks << "Num Dependent Terms:    " << mpcInt8(mpc.numDep())
      << " Num Independent Terms: " << mpcInt8(mpc.numIndep()) << '\n';
  for (int s = 0; s < n; ++s) {
    fem << zepstream::blanks << " Sub:   " << mpcInt8(s + 1) << '\n';
    for (int i = 0; i < mpc.numDep(); ++i) mpcTermLines(fem, mpc.depTerm(i), "    Dep:", s);
    for (int i = 0; i < mpc.numIndep(); ++i) mpcTermLines(fem, mpc.indepTerm(i), "  Indep:", s);
  }
  return 0;
}

int writeZkpMpcEnd(zepstream& fem, const GTraC::Mpc& mpc) {
  fem << "TEXT    " << 131604.0 << static_cast<double>(mpc.id()) << 1.0 << 64.0 << '\n';
  fem << std::string(16, ' ') << "End of definition of ZKP MPC [" << mpcInt8(mpc.id()) << "]" << '\n';
  return 0;
}

// Uses the first dependent term and ties its node at position d to the independent nodes at the
// same position. Dofs are matched by index, the i-th dependent with the i-th independent, so an
// independent term needs at least as many dofs as the dependent one.
int writeLinearCombinationMpc(zepstream& fem, const GTraC::Mpc& mpc) {
  if (mpc.numDep() < 1) return 0;
  const MpcTerm& t = mpc.depTerm(0);
  const int n = mpc.numSubTerms();
  const int ni = mpc.numIndep();
  std::vector<char> consumed(static_cast<size_t>(ni), 0);
  MpcOpenCard card(fem);
  for (int d = 0; d < t.numNodes(); ++d) {
    int lastDep = -1;
    for (int g = 0; g < n; ++g) {
      GTraC::Node* a = t.nodeAt(g, d);
      // A following sub-term with the same dependent node was already gathered by the loop over k
      // below.
      if (!a || a->id() == lastDep) continue;
      lastDep = a->id();
      for (int c = 0; c < ni; ++c) {
        if (consumed[static_cast<size_t>(c)]) {
          std::cout << "indep_done" << std::endl;
          continue;
        }
        GTraC::Node* b = mpc.indepTerm(c).nodeAt(g, d);
        if (!b || b->id() == a->id()) continue;
        card.open(a, b);
        // Gathers what this node pair has in the current and later sub-terms and terms on one
        // card. Two terms on one independent node with coefficients 0.5 and 2 share the card, and
        // the second is marked consumed so that it opens none.
        for (int k = g; k < n; ++k) {
          for (int cc = c; cc < ni; ++cc) {
            const MpcTerm& term = mpc.indepTerm(cc);
            if (mpcNodeId(term.nodeAt(k, d)) != b->id() || mpcNodeId(t.nodeAt(k, d)) != a->id()) continue;
            for (int i = 0; i < t.numDofs(); ++i) card.add(t.dofAt(k, i), term.dofAt(k, i), term.coeff());
            consumed[static_cast<size_t>(cc)] = 1;
          }
        }
        card.close();
      }
      // The marks hold for one dependent node; the next one starts with every term free again.
      for (char& f : consumed) f = 0;
    }
  }
  return 0;
}

int writePairedRigidLinkMpc(zepstream& fem, const GTraC::Mpc& mpc) {
  MpcOpenCard card(fem);
  const int n = mpc.numSubTerms();
  for (int s = 0; s < n; ++s) {
    // Pairs term c with term c, stops at the shorter list and uses the first node of each term.
    for (int c = 0; c < mpc.numDep() && c < mpc.numIndep(); ++c) {
      const MpcTerm& dep = mpc.depTerm(c);
      const MpcTerm& indep = mpc.indepTerm(c);
      GTraC::Node* a = dep.nodeAt(s, 0);
      GTraC::Node* b = indep.nodeAt(s, 0);
      if (!a || !b || a->id() == b->id()) continue;
      card.restart(a, b);
      mpcRigidTerms(card, dep, s, indep, s, mpcOffset(a, b), 1.0f);
    }
  }
  card.close();
  return 0;
}

int writeRigidLinkMpc(zepstream& fem, const GTraC::Mpc& mpc) {
  MpcOpenCard card(fem);
  int lastA = -1, lastB = -1;
  const int n = mpc.numSubTerms();
  for (int s = 0; s < n; ++s)
    for (int c = 0; c < mpc.numDep(); ++c)
      for (int f = 0; f < mpc.numIndep(); ++f) {
        const MpcTerm& dep = mpc.depTerm(c);
        const MpcTerm& indep = mpc.indepTerm(f);
        for (int i = 0; i < dep.numNodes(); ++i)
          for (int j = 0; j < indep.numNodes(); ++j) {
            GTraC::Node* a = dep.nodeAt(s, i);
            GTraC::Node* b = indep.nodeAt(s, j);
            if (!a || !b || a->id() == b->id()) continue;
            // Consecutive hits on the same node pair stay on the open card. Two dependent terms
            // giving dofs 1 and 2 of one node against a single independent node end up on one
            // card, with code 3 on both dofs.
            if (!(card.isOpen() && a->id() == lastA && b->id() == lastB)) {
              lastA = a->id();
              lastB = b->id();
              card.restart(a, b);
            }
            mpcRigidTerms(card, dep, s, indep, s, mpcOffset(a, b), 1.0f);
          }
      }
  card.close();
  return 0;
}

int writeRbe2Mpc(zepstream& fem, const GTraC::Mpc& mpc) {
  MpcOpenCard card(fem);
  int lastA = -1, lastB = -1;
  for (int c = 0; c < mpc.numDep(); ++c)
    for (int f = 0; f < mpc.numIndep(); ++f) {
      const MpcTerm& dep = mpc.depTerm(c);
      const MpcTerm& indep = mpc.indepTerm(f);
      for (int g = 0; g < dep.nsub(); ++g)
        for (int i = 0; i < dep.numNodes(); ++i)
          for (int j = 0; j < indep.numNodes(); ++j) {
            GTraC::Node* a = dep.nodeAt(g, i);
            GTraC::Node* b = indep.nodeAt(g, j);
            if (!a || !b || a->id() == b->id()) continue;
            // All dofs of a pair are written in one go, so an immediate repeat is reported and
            // skipped, not merged as in writeRigidLinkMpc.
            if (a->id() == lastA && b->id() == lastB) {
              std::cout << "Unexpected data in RBE2 MPC." << std::endl;
              continue;
            }
            lastA = a->id();
            lastB = b->id();
            card.restart(a, b);
            Vector r = mpcOffset(a, b);
            for (int k = 0; k < dep.numDofs(); ++k) {
              int h = dep.dofAt(g, k);
              // Tries all six dofs of the independent node, whatever dofs its term lists.
              for (int m = 1; m <= 6; ++m) {
                float w = rigidCoefficient(h, m, r, 1.0f);
                if (w != 0.0f) card.add(h, m, w);
              }
            }
          }
    }
  card.close();
  return 0;
}

int writeWeightedRigidLinkMpc(zepstream& fem, const GTraC::Mpc& mpc) {
  // Sums the coefficients over all independent nodes, so that the factors below add up to 1. Two
  // nodes with coefficient 1 and one with 2 give total 4 and factors 0.25, 0.25 and 0.5.
  float total = 0.0f;
  for (int f = 0; f < mpc.numIndep(); ++f)
    total += static_cast<float>(mpc.indepTerm(f).numNodes()) * mpc.indepTerm(f).coeff();
  MpcOpenCard card(fem);
  const int n = mpc.numSubTerms();
  for (int s = 0; s < n; ++s)
    for (int c = 0; c < mpc.numDep(); ++c)
      for (int f = 0; f < mpc.numIndep(); ++f) {
        const MpcTerm& dep = mpc.depTerm(c);
        const MpcTerm& indep = mpc.indepTerm(f);
        // Weights that sum to 0 give no terms.
        float factor = total != 0.0f ? indep.coeff() / total : 0.0f;
        for (int j = 0; j < indep.numNodes(); ++j) {
          GTraC::Node* a = dep.nodeAt(s, 0);
          GTraC::Node* b = indep.nodeAt(s, j);
          if (!a || !b || a->id() == b->id()) continue;
          card.restart(a, b);
          mpcRigidTerms(card, dep, s, indep, s, mpcOffset(a, b), factor);
        }
      }
  card.close();
  return 0;
}

int writeTwoNodeInterpolationMpc(zepstream& fem, const GTraC::Mpc& mpc) {
  if (mpc.numDep() < 1 || mpc.numIndep() < 2) return 0;
  const int n = mpc.numSubTerms();
  for (int s = 0; s < n; ++s) {
    GTraC::Node* a = mpc.depTerm(0).nodeAt(s, 0);
    GTraC::Node* b1 = mpc.indepTerm(0).nodeAt(s, 0);
    GTraC::Node* b2 = mpc.indepTerm(1).nodeAt(s, 0);
    if (!a || !b1 || !b2 || a->id() == b1->id() || a->id() == b2->id()) continue;
    float w1 = mpc.indepTerm(0).coeff();
    float w2 = mpc.indepTerm(1).coeff();
    float d1 = mpcOffset(a, b1).length();
    float d2 = mpcOffset(a, b2).length();
    // Each weight is scaled by the distance to the other node, so the nearer one counts more: with
    // both coefficients 1, d1 = 1 and d2 = 3, the weights are 0.75 and 0.25.
    if (d1 + d2 > 0.0f) {
      float sum = d1 + d2;
      w1 = w1 * d2 / sum;
      w2 = w2 * d1 / sum;
    } else {
      // Both independent nodes at the dependent node's place: halves.
      w1 *= 0.5f;
      w2 *= 0.5f;
    }
    CZepBLDEPCard card1(a->altID(), b1->altID());
    CZepBLDEPCard card2(a->altID(), b2->altID());
    float codes[6] = {0, 0, 0, 0, 0, 0};
    int dofs[6], dofs1[6], dofs2[6];
    int na = mpcNodeDofs(a, dofs);
    int n1 = mpcNodeDofs(b1, dofs1);
    int n2 = mpcNodeDofs(b2, dofs2);
    // A dof is tied to the same dof of an independent node only where that node has it: a 3-dof
    // node gives a 6-dof dependent node no rotation terms.
    for (int i = 0; i < na; ++i) {
      int h = dofs[i];
      bool in1 = false, in2 = false;
      for (int k = 0; k < n1; ++k) in1 = in1 || dofs1[k] == h;
      for (int k = 0; k < n2; ++k) in2 = in2 || dofs2[k] == h;
      if (in1 && w1 != 0.0f) {
        card1.addTerm(h, h, w1);
        codes[h - 1] = 3.0f;
      }
      if (in2 && w2 != 0.0f) card2.addTerm(h, h, w2);
    }
    card1.write(fem);
    card2.write(fem);
    addBNBCD(a->altID(), na, codes);
  }
  return 0;
}

// All modes skip the same pairs, so the number counted in mode 1 fits the triples of mode 2 and
// the cards of mode 3. Mode 4 returns dof lines, the others pairs; nodeNumber matters in mode 4
// only.
int mpcPass(int mode, zepstream& fem, const GTraC::Mpc& mpc, NodeTable&, int nodeNumber) {
  int pairs = 0;
  int lines = 0;
  int onLine = 0;
  const int indepNodes = mpcIndepNodeCount(mpc);
  const Vector zero;
  for (int s = 0; s < mpc.numSubTerms(); ++s)
    for (int ia = 0; ia < mpc.numDep(); ++ia)
      for (int ib = 0; ib < mpc.numIndep(); ++ib) {
        const MpcTerm& a = mpc.depTerm(ia);
        const MpcTerm& b = mpc.indepTerm(ib);
        float factor = 1.0f;
        // A weighted term with coefficient 2 among 4 independent nodes gives factor 0.5; other
        // types keep 1.
        if (mpcTypeHasWeights(mpc.type()) && indepNodes > 0) factor = b.coeff() / static_cast<float>(indepNodes);
        // The zero arm is enough for counting. Terms without a coupled dof pair add nothing in any
        // mode.
        int coupled = dofLines(1, fem, a, b, s, zero, factor);
        if (coupled == 0) continue;
        for (int k = 0; k < a.numNodes(); ++k)
          for (int l = 0; l < b.numNodes(); ++l) {
            GTraC::Node* dn = a.nodeAt(s, k);
            GTraC::Node* in = b.nodeAt(s, l);
            if (!dn || !in || dn->altID() == in->altID()) continue;
            Vector r = mpcOffset(dn, in);
            ++pairs;
            if (mode == 2) {
              if (onLine == 0) {
                fem.setIntWidth(8);
                fem << zepstream::blanks;
              }
              mpcTextField(fem, s);
              mpcTextField(fem, ia);
              mpcTextField(fem, ib);
              if (++onLine == 2) {
                fem << '\n';
                onLine = 0;
              }
            } else if (mode == 3) {
              // One card per pair, in the order of the structure card's triples, each with the
              // number of dof lines that follow it: a reader takes one triple and that many
              // lines per card.
              fem << "BLDEP   " << static_cast<double>(dn->altID()) << static_cast<double>(in->altID())
                  << static_cast<double>(a.numDofs()) << static_cast<double>(coupled) << '\n';
              fem.setIntWidth(8);
              dofLines(2, fem, a, b, s, r, factor);
            } else if (mode == 4 && dn->altID() == nodeNumber) {
              lines += coupled;
            }
          }
      }
  // An odd number of pairs leaves half a line, which is filled with a triple of zeros.
  if (mode == 2 && onLine == 1) {
    mpcTextField(fem, 0);
    mpcTextField(fem, 0);
    mpcTextField(fem, 0);
    fem << '\n';
  }
  fem.setIntWidth(8);
  return mode == 4 ? lines : pairs;
}

// Collects the codes over all pairs first, so that a node reaches addBNBCD once per list with its
// marks combined.
void addMpcBoundaryCodes(zepstream&, const GTraC::Mpc& mpc, NodeTable&, int, int) {
  std::vector<MpcCodeEntry> indepList, depList;
  for (int s = 0; s < mpc.numSubTerms(); ++s)
    for (int ia = 0; ia < mpc.numDep(); ++ia)
      for (int ib = 0; ib < mpc.numIndep(); ++ib) {
        const MpcTerm& a = mpc.depTerm(ia);
        const MpcTerm& b = mpc.indepTerm(ib);
        for (int k = 0; k < a.numNodes(); ++k)
          for (int l = 0; l < b.numNodes(); ++l) {
            GTraC::Node* dn = a.nodeAt(s, k);
            GTraC::Node* in = b.nodeAt(s, l);
            if (!dn || !in || dn->altID() == in->altID()) continue;
            if (MpcCodeEntry* e = mpcCodeEntry(indepList, in)) {
              for (int j = 0; j < b.numDofs(); ++j) {
                int d = b.dofAt(s, j);
                // One coupled dependent dof is enough for the mark: dependent dof 1 against
                // independent dof 5 sets the fifth code of the independent node to 4 and, below,
                // the first code of the dependent node to 3.
                for (int i = 0; i < a.numDofs(); ++i)
                  if (dofCoupled(a.dofAt(s, i), d)) e->codes[d - 1] = 4.0f;
              }
            }
            if (MpcCodeEntry* e = mpcCodeEntry(depList, dn)) {
              for (int i = 0; i < a.numDofs(); ++i) {
                int c = a.dofAt(s, i);
                for (int j = 0; j < b.numDofs(); ++j)
                  if (dofCoupled(c, b.dofAt(s, j))) e->codes[c - 1] = 3.0f;
              }
            }
          }
      }
  // Independent nodes are passed on only when the environment reads 0, dependent ones in either
  // case. A node in both lists is added twice, its dependent codes last.
  if (readSolverEnvironment() == 0)
    for (const MpcCodeEntry& e : indepList) addBNBCD(e.number, e.dofCount, e.codes);
  for (const MpcCodeEntry& e : depList) addBNBCD(e.number, e.dofCount, e.codes);
}

void writeMpcs(zepstream& fem, NodeTable& nodes) {
  DbObjectStoreIterator<GTraC::Mpc> it(mpcStore());
  while (GTraC::Mpc* mpc = it()) {
    // An incomplete constraint gets no card at all, not even the definition.
    if (!mpc->isComplete()) continue;
    writeZkpMpcDefinition(fem, *mpc);
    switch (mpc->type()) {
      case 1:
        writeLinearCombinationMpc(fem, *mpc);
        break;
      case 52:
        writeTwoNodeInterpolationMpc(fem, *mpc);
        break;
      case 12:
        writePairedRigidLinkMpc(fem, *mpc);
        break;
      case 15:
        writeWeightedRigidLinkMpc(fem, *mpc);
        break;
      case 13:
        writeRigidLinkMpc(fem, *mpc);
        break;
      case 14:
        writeRbe2Mpc(fem, *mpc);
        break;
      default: {
        // The count has to come first, as the structure card's heading states its number of lines.
        // Without a pair, only the definition and end cards appear.
        int pairs = mpcPass(1, fem, *mpc, nodes, 0);
        if (pairs > 0) {
          // One line of totals plus one line per two pairs, rounded up: 3 pairs give 2 + 1 = 3
          // lines.
          int lines = (pairs + 1) / 2 + 1;
          fem << "TEXT    " << 12.0 << static_cast<double>(mpc->id()) << static_cast<double>(lines) << 68.0 << '\n';
          fem.setIntWidth(8);
          fem << zepstream::blanks;
          mpcTextField(fem, mpc->type());
          mpcTextField(fem, pairs);
          mpcTextField(fem, mpcDepNodeCount(*mpc));
          mpcTextField(fem, mpcIndepNodeCount(*mpc));
          mpcTextField(fem, 0);
          mpcTextField(fem, 0);
          fem << '\n';
          mpcPass(2, fem, *mpc, nodes, 0);
          mpcPass(3, fem, *mpc, nodes, 0);
          addMpcBoundaryCodes(fem, *mpc, nodes, mpcDepNodeCount(*mpc), mpcIndepNodeCount(*mpc));
        }
        break;
      }
    }
    writeZkpMpcEnd(fem, *mpc);
  }
}
