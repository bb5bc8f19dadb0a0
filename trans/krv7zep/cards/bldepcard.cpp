/*
 * Converts a dependency between two nodes, given as pairs of degrees of freedom with factors, into
 * terms of an MPC, and can also build and write such a card. For input the order is read(),
 * handOn(), store(): read() resets the MPC ids, handOn() fetches them from the current declaration
 * and store() uses them to create or extend the MPC. For output the constructor, addTerm() and
 * write() work on the same three parallel lists, in which one index stands for one term.
 */
#include "trans/krv7zep/cards/bldepcard.h"

#include <cmath>
#include <string>
#include <vector>

#include "trans/gtrac/model/mpc.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepBLDEPCard::kKeyword = "BLDEP   ";

namespace {

// The smallest positive normal float. An offset component up to this size counts as no lever arm,
// which keeps termCoefficient() from dividing by zero.
const float kBldepTiny = 1.1754944e-38f;

// Distinct values in order of first appearance.
std::vector<int> bldepDistinct(const std::vector<int>& values) {
  std::vector<int> out;
  for (int v : values) {
    bool known = false;
    for (int o : out) known = known || o == v;
    if (!known) out.push_back(v);
  }
  return out;
}

// Gives one side of the card (node, dofs, coefficient) to an MPC that
// already exists: extends the term of that id, or adds a new term.
void bldepExtendSide(GTraC::Mpc& mpc, bool dependent, int termId, int subIndex, int nodeId,
                     const std::vector<int>& dofs, float coefficient) {
  // The coefficient is used only when the term is new; a term that exists keeps the one it has.
  MpcTerm* term = mpc.findTerm(dependent, termId);
  if (!term) {
    MpcTerm fresh(termId, coefficient, 1, &nodeId, static_cast<int>(dofs.size()), dofs.data());
    if (dependent)
      mpc.addDepTerm(fresh);
    else
      mpc.addIndepTerm(fresh);
    if (subIndex >= 1) {
      errorStream << "The entries in TEXT card and BLDEP card sequence should be the same." << std::endl;
      errorStream << "Also, the card sequence should be as per the SubMpc id." << std::endl;
    }
    return;
  }
  const int nsub = term->nsub();
  // An index equal to nsub is valid and appends a sub-term. With two sub-terms, 0 and 1 extend an
  // existing one, 2 appends and 3 is refused.
  if (subIndex < 0 || subIndex > nsub) {
    errorStream << "BLDEP card for MPC " << mpc.id() << " names sub-term " << subIndex << " of a term with " << nsub
                << " sub-terms: card ignored" << std::endl;
    return;
  }
  if (subIndex < nsub) {
    bool held = false;
    for (int j = 0; j < term->numNodes(); ++j) {
      const GTraC::Node* n = term->nodeAt(subIndex, j);
      held = held || (n && n->id() == nodeId);
    }
    if (!held) {
      // The term takes one node for each sub-term, so a node that this sub-term lacks is added to
      // all of them and they keep equal length.
      std::vector<int> nodes(static_cast<size_t>(nsub), nodeId);
      term->addNodeToSubTerms(nodes.data());
    }
  } else {
    // The new sub-term has to match the shape of the others, so the node fills each node position
    // and the degrees of freedom are copied from sub-term 0. The loop below then adds those that
    // the card names beyond them.
    std::vector<int> nodes(static_cast<size_t>(term->numNodes()), nodeId);
    std::vector<int> firstDofs;
    for (int j = 0; j < term->numDofs(); ++j) firstDofs.push_back(term->dofAt(0, j));
    term->addSubTerm(nodes.data(), firstDofs.data());
  }
  for (int d : dofs) {
    bool held = false;
    for (int j = 0; j < term->numDofs(); ++j) held = held || term->dofAt(subIndex, j) == d;
    if (held) continue;
    // nsub() is asked again because addSubTerm() may just have raised it, and the list needs one
    // entry per sub-term. If the sub-term holds 1 and 2 and the card names 2 and 3, only 3 is
    // added, to every sub-term.
    std::vector<int> added(static_cast<size_t>(term->nsub()), d);
    term->addDofToSubTerms(added.data());
  }
}

}  // namespace

CZepCard* CZepBLDEPCard::clone() const { return new CZepBLDEPCard(*this); }

int CZepBLDEPCard::read(CZepCursor& cursor) {
  noteDeckLine(cursor);
  CZepCardCheck check(cursor, kKeyword);
  zepReadLead(cursor);
  slave_ = check("dependent node", zepReadReal(cursor));
  master_ = check("independent node", zepReadReal(cursor));
  numDepDofs_ = zepInt(check("number of dependent degrees of freedom", zepReadReal(cursor)));
  const float ndep = check("NDEP", zepReadReal(cursor));
  const int terms = zepInt(ndep);
  depDofs_.clear();
  indepDofs_.clear();
  factors_.clear();
  // Without terms, or after a failed header field, no further line is consumed. A fractional NDEP
  // is reported, but reading goes on with its integer value.
  if (terms != 0 && !check.failed()) {
    if (ndep != static_cast<float>(terms)) errorStream << "NDEP was not integer" << std::endl;
    for (int i = 0; i < terms; ++i) {
      cursor.nextCard();
      if (!cursor.good()) break;
      const RWCString lead = zepReadLead(cursor);
      // A new keyword belongs to the deck again: the card has fewer terms than it says.
      if (zepIsNotBlank(lead)) {
        cursor.pushBack();
        errorStream << "BLDEP card for node " << id() << " has " << i << " of its " << terms << " terms" << std::endl;
        break;
      }
      // The three lists grow together, one entry each per line, because store() and write() index
      // them in step.
      depDofs_.push_back(zepInt(check("dependent degree of freedom", zepReadReal(cursor))));
      indepDofs_.push_back(zepInt(check("independent degree of freedom", zepReadReal(cursor))));
      factors_.push_back(zepReadReal(cursor));
    }
  }
  // Id 0 means that no MPC is assigned. handOn() has to run after read(), or its ids would be lost
  // here.
  mpcId_ = 0;
  mpcType_ = 1;
  subIndex_ = depTermId_ = indepTermId_ = 0;
  header4_ = 1;
  scale_ = 1;
  cursor.setWidth(8);
  return check.status();
}

void CZepBLDEPCard::handOn(CZepFEM& model) {
  CZepMpcDeclaration& declaration = model.mpcDeclaration();
  int index = 0;
  // The next term is taken from the declaration only when it supplies a header; index is received
  // but not kept.
  if (declaration.mpcHeader(mpcId_, mpcType_, index, header4_, scale_))
    declaration.nextMpcTerm(subIndex_, depTermId_, indepTermId_);
}

// Takes the lever arm out of a factor that couples a translation with a rotation; equal degrees of
// freedom pass through. The rotation is first reduced by 3 to its axis, and the arm is the offset
// along the axis that neither one uses. For 1 on 5 the axes are 1 and 2, so the z offset counts:
// factor 2 with an offset of 2 gives 2 / 2 = 1. For 5 on 1, factor 0.5 gives 0.5 * 2 = 1. Without
// an arm the result is 0.
float CZepBLDEPCard::termCoefficient(int a, int b, float x, const float s[3]) {
  if (a == b) return x;
  const bool translational = a >= 1 && a <= 3;
  if (translational)
    b -= 3;
  else
    a -= 3;
  float component = s[0];
  if ((a == 1 && b == 2) || (a == 2 && b == 1))
    component = s[2];
  else if (a == 1 || b == 1)
    component = s[1];
  const float magnitude = std::fabs(component);
  if (magnitude <= kBldepTiny) return 0.0f;
  return translational ? x / magnitude : x * magnitude;
}

int CZepBLDEPCard::store(CZepFEM& model) {
  if (factors_.empty()) return 0;
  const int depNode = zepInt(slave_);
  const int indepNode = zepInt(master_);
  const GTraC::Node* dep = model.nodes().find(depNode);
  const GTraC::Node* indep = model.nodes().find(indepNode);
  if (!dep || dep->incomplete() || !indep || indep->incomplete()) {
    // The warning names the independent node only if the dependent one is usable, so with both
    // unusable it names the dependent node.
    warnDeckLine("names node " + std::to_string(dep && !dep->incomplete() ? indepNode : depNode) +
                 ", which no card defines: the dependency of node " + std::to_string(depNode) + " on node " +
                 std::to_string(indepNode) + " is not stored.");
    return 0;
  }
  MpcStore& mpcs = model.mpcs();
  GTraC::Mpc* mpc = mpcId_ != 0 ? mpcs.find(mpcId_) : nullptr;
  const bool created = mpc == nullptr;
  if (created) {
    int id = mpcId_;
    // A card without a declared MPC gets the first free id from 1000 up: with 1000 and 1001 taken,
    // it becomes 1002.
    if (id == 0)
      for (id = 1000; mpcs.find(id); ++id) {
      }
    mpc = new GTraC::Mpc(id);
    mpc->define(mpcType_);
  }
  const Vector offset = dep->position() - indep->position();
  const float s[3] = {offset.x(), offset.y(), offset.z()};
  float coefficient = 0.0f;
  // A term holds one coefficient, so the one of largest magnitude stands for all pairs, with its
  // sign. Of 0.5, -2 and 2 the result is -2, since a tie keeps the earlier one.
  for (size_t i = 0; i < factors_.size(); ++i) {
    const float c = termCoefficient(depDofs_[i], indepDofs_[i], factors_[i], s);
    if (i == 0 || std::fabs(c) > std::fabs(coefficient)) coefficient = c;
  }
  coefficient *= static_cast<float>(scale_);
  const std::vector<int> depDofs = bldepDistinct(depDofs_);
  const std::vector<int> indepDofs = bldepDistinct(indepDofs_);
  if (created) {
    mpc->addDepTerm(MpcTerm(depTermId_, 0.0f, 1, &depNode, static_cast<int>(depDofs.size()), depDofs.data()));
    mpc->addIndepTerm(
        MpcTerm(indepTermId_, coefficient, 1, &indepNode, static_cast<int>(indepDofs.size()), indepDofs.data()));
    // Inserted only after both sides are in place; the dependent side carries the coefficient 0.
    mpcs.insert(mpc);
    return 0;
  }
  bldepExtendSide(*mpc, true, depTermId_, subIndex_, depNode, depDofs, 0.0f);
  bldepExtendSide(*mpc, false, indepTermId_, subIndex_, indepNode, indepDofs, coefficient);
  return 0;
}

RWCString CZepBLDEPCard::keyword() const { return kKeyword; }

int CZepBLDEPCard::id() const { return zepInt(slave_); }

CZepBLDEPCard::CZepBLDEPCard(int slaveNode, int masterNode)
    : slave_(static_cast<float>(slaveNode)), master_(static_cast<float>(masterNode)) {
  depDofs_.reserve(16);
  indepDofs_.reserve(16);
  factors_.reserve(16);
}

int CZepBLDEPCard::addTerm(int dependentDof, int independentDof, float factor) {
  // numDepDofs_ counts distinct dependent degrees of freedom, so the search has to come before the
  // push. The pairs (1, 1), (1, 5) and (2, 2) make three terms but a count of 2.
  bool known = false;
  for (int d : depDofs_) known = known || d == dependentDof;
  if (!known) ++numDepDofs_;
  depDofs_.push_back(dependentDof);
  indepDofs_.push_back(independentDof);
  factors_.push_back(factor);
  return 0;
}

int CZepBLDEPCard::write(zepstream& out) const {
  out << "BLDEP   " << static_cast<double>(slave_) << static_cast<double>(master_) << static_cast<double>(numDepDofs_)
      << static_cast<double>(numTerms()) << std::endl;
  // The eight blanks are the empty lead by which read() tells a term line from a new keyword. The
  // closing 0.0 fills a fourth field that read() does not fetch.
  for (size_t i = 0; i < factors_.size(); ++i)
    out << "        " << static_cast<double>(depDofs_[i]) << static_cast<double>(indepDofs_[i])
        << static_cast<double>(factors_[i]) << 0.0 << std::endl;
  return 0;
}
