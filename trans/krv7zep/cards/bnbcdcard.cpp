/*
 * Turns the six dof codes of a node into displacement and retained-dof LBCs of load case 1. read
 * fills the codes, and store works them off in a fixed order: dependent codes against the node's
 * MPCs, correction of displacements already in the model, fixed dofs through createLbc, and last
 * the retained ones through addRetained. A dof that is dealt with gets the code -1, so a later
 * step sees what the earlier ones left. store thereby uses up codes_, and a second call on the
 * same card would not repeat the work.
 */
#include "trans/krv7zep/cards/bnbcdcard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/load_case.h"
#include "trans/gtrac/model/model_util.h"
#include "trans/gtrac/model/mpc.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/zepcard.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "utilities/strings/utltime.h"

const char* const CZepBNBCDCard::kKeyword = "BNBCD   ";

CZepCard* CZepBNBCDCard::clone() const { return new CZepBNBCDCard(*this); }

int CZepBNBCDCard::read(CZepCursor& cursor) {
  noteLine(cursor);
  CZepCardCheck check(cursor, kKeyword);
  const int st = fields_.read(cursor);
  node_ = fields_.value(0);
  count_ = fields_.value(1);
  // Codes beyond the count become 0, so the loops over all six find them free.
  for (int i = 0; i < 6; ++i) codes_[i] = static_cast<float>(i) < count_ ? fields_.value(2 + i) : 0.0f;
  if (st == 0) {
    // The count and the codes it covers are whole numbers: a code that is none would read as free.
    check.onLine(0, "number of codes", count_);
    static const char* const kCodeField[6] = {"code 1", "code 2", "code 3", "code 4", "code 5", "code 6"};
    for (int i = 0; i < 6 && !check.failed(); ++i)
      if (static_cast<float>(i) < count_) check.onLine((2 + i) / CZepCardLine::kFields, kCodeField[i], codes_[i]);
    if (check.failed()) return check.status();
  }
  // The base part carries the load case, node and count for createLbc.
  llc_ = 1.0f;
  entity_ = node_;
  // The count_ of this class hides the one of the base, which therefore has to be set by its
  // qualified name.
  CZepNodalLbcCard::count_ = count_;
  return st;
}

// With -1 this tells store whether work is left: (-1, 0, 0, -1, 0, 0) gives 1 and store stops,
// while a single 4 among them gives 0.
int CZepBNBCDCard::dofWithCode(int c) const {
  if (c != -1) {
    for (int i = 0; i < 6; ++i)
      if (code(i) == c) return i + 1;
    return 0;
  }
  for (int i = 0; i < 6; ++i)
    if (!std::isnan(codes_[i]) && code(i) != -1 && code(i) != 0) return 0;
  return 1;
}

namespace {

bool bnbcdHas(const float codes[6], int c) {
  for (int i = 0; i < 6; ++i)
    if (!std::isnan(codes[i]) && zepInt(codes[i]) == c) return true;
  return false;
}

// Sets the code of every dof of sub-term o of each term that names the node
// to -1; stops after a term once no code `stopCode` is left.
void bnbcdHandleTerms(const GTraC::Mpc& mpc, bool dependent, int o, int node, float codes[6], int stopCode) {
  const int n = dependent ? mpc.numDep() : mpc.numIndep();
  for (int t = 0; t < n; ++t) {
    const MpcTerm& term = dependent ? mpc.depTerm(t) : mpc.indepTerm(t);
    if (o < term.nsub()) {
      bool names = false;
      for (int j = 0; j < term.numNodes(); ++j)
        if (const GTraC::Node* p = term.nodeAt(o, j); p && p->id() == node) names = true;
      if (names)
        for (int k = 0; k < term.numDofs(); ++k) {
          const int dof = term.dofAt(o, k);
          // The dof serves as an index into six codes, so numbers outside 1 to 6 are passed over.
          if (dof >= 1 && dof <= 6) codes[dof - 1] = -1.0f;
        }
    }
    if (!bnbcdHas(codes, stopCode)) return;
  }
}

// The vector of the node's point in the field; false when it has none.
bool bnbcdPoint(const GTraC::Field& field, int node, float out[3]) {
  // Binary search, so the points have to be in ascending order of entity id.
  int lo = 0, hi = field.numPoints() - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const auto* p = field.point(mid);
    const int id = p->entityId();
    if (id == node && p->subId(1) == 0 && p->subId(2) == 0 && p->subId(3) == 0) {
      for (int c = 0; c < 3; ++c) out[c] = p->value(c);
      return true;
    }
    // A point of the same node with a sub id other than 0 also sends the search downwards; the
    // point wanted has to precede it.
    if (id < node)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return false;
}

}  // namespace

void CZepBNBCDCard::warnReset(int nodeNumber, int dof, float value, const GTraC::Lbc& lbc, const char* code,
                              const char* what) const {
  std::ostringstream text;
  text << "gives dof " << dof << " of node " << nodeNumber << " the code " << code << ": its prescribed displacement "
       << value << " (BNDISPL, LBC [" << lbc.name().std() << "]) " << what << ".";
  warnLost(text.str());
}

// Looks only at displacement LBCs the model already holds, so a value stored later is not
// corrected by this call. Dofs with code 2 or 4 keep their values.
void CZepBNBCDCard::correctDisplacements(CZepFEM& model, int nodeNumber) const {
  const LoadEntity entity(123, nodeNumber, 0, 0);
  for (GTraC::Lbc* lbc : model.displacementLbcs()) {
    if (lbc->numEntities(0) == 0 || lbc->findEntity(entity, 0) < 0) continue;
    for (int variable = 1; variable <= 2; ++variable) {
      LoadVariable v;
      if (!lbc->getVariable(variable, v) || !v.field() || v.field()->numPoints() == 0) continue;
      float vec[3];
      if (!bnbcdPoint(*v.field(), nodeNumber, vec)) continue;
      for (int c = 0; c < 3; ++c) {
        // Variable 1 covers dofs 1 to 3 and variable 2 dofs 4 to 6: variable 2 with c = 1 gives k
        // = 4, which is dof 5.
        const int k = 3 * (variable - 1) + c;
        const float was = vec[c];
        const bool given = !std::isnan(was);
        if (code(k) == 1) {
          vec[c] = 0.0f;
          // A given 0 already is what the fixed code asks for, so nothing is lost and no warning
          // is due.
          if (given && was != 0.0f) warnReset(nodeNumber, k + 1, was, *lbc, "1 (fixed)", "is reset to 0");
        } else if (code(k) == -1 || code(k) == 0) {
          UtlSetNullReal(&vec[c]);
          if (given)
            warnReset(nodeNumber, k + 1, was, *lbc, code(k) == 0 ? "0 (free)" : "3 (a dependent dof of an MPC)",
                      "is not stored");
        }
      }
      v.field()->setVector(nodeNumber, vec);
    }
  }
}

// The node must exist, since the result of find is used unchecked; store makes sure of it before
// calling.
void CZepBNBCDCard::addRetained(CZepFEM& model, int nodeNumber) {
  float t[3], r[3];
  for (int i = 0; i < 3; ++i) {
    t[i] = static_cast<float>(i) < count_ ? static_cast<float>(code(i)) : 0.0f;
    r[i] = static_cast<float>(i + 3) < count_ ? static_cast<float>(code(i + 3)) : 0.0f;
    if (t[i] == -1.0f) t[i] = 0.0f;
    if (r[i] == -1.0f) r[i] = 0.0f;
  }
  GTraC::Node* node = model.nodes().find(nodeNumber);
  GTraC::CoordFrame* frame = node->analyFrame();
  // Nodes with equal codes and the same analysis frame share one LBC; -1 stands for no frame. A
  // node that finds its key held just joins as a further entity.
  const CZepFEM::RetainedKey key = {
      zepInt(t[0]), zepInt(t[1]), zepInt(t[2]), zepInt(r[0]), zepInt(r[1]), zepInt(r[2]), frame ? frame->id() : -1};
  if (GTraC::Lbc* held = model.retainedLbc(key)) {
    held->addEntity(1, new LoadEntity(123, nodeNumber, 0, 0));
    return;
  }
  LbcStore& store = lbcStore();
  // The entry count serves as id while it is free. With ids 0, 1, 2 the new one is 3; with 1, 2, 3
  // the id 3 is taken and maxId() + 1 gives 4.
  const int n = static_cast<int>(store.entries());
  auto* lbc = new GTraC::Lbc(store.find(n) ? store.maxId() + 1 : n);
  lbc->setApplicRegion(1038, 1, 1, 0, 0);
  lbc->setScale(1.0f);
  char prefix[40];
  std::snprintf(prefix, sizeof prefix, "retained_nd%d_", nodeNumber);
  lbc->setName(lbcName(model, prefix).data());
  lbc->setVariable(LoadVariable(1, LoadVariable::REAL_VAL, t, 1, 0));
  lbc->setVariable(LoadVariable(2, LoadVariable::REAL_VAL, r, 1, 0));
  lbc->addEntity(1, new LoadEntity(123, nodeNumber, 0, 0));
  if (frame) lbc->setFrame(frame);
  model.addLbc(lbc);
  model.recordRetainedLbc(key, lbc);
  loadCaseStore().findOrCreate(1)->addLbc(lbc, 0, 1.0f);
}

int CZepBNBCDCard::store(CZepFEM& model) {
  const int n = zepInt(node_);
  GTraC::Node* node = model.nodes().find(n);
  if (!node || node->incomplete()) {
    model.noteUndefinedBcNode(n);
    return -1;
  }

  // Dependent and retained dofs that MPCs name.
  for (GTraC::Mpc* mpc : model.mpcsOfNode(n)) {
    if (!bnbcdHas(codes_, 3) && !bnbcdHas(codes_, 4)) break;
    // The first dependent term sets the number of sub-terms; an MPC without dependent terms is
    // skipped.
    const int subTerms = mpc->numDep() > 0 ? mpc->depTerm(0).nsub() : 0;
    for (int o = 0; o < subTerms && (bnbcdHas(codes_, 3) || bnbcdHas(codes_, 4)); ++o) {
      bnbcdHandleTerms(*mpc, true, o, n, codes_, 3);
      // A code 4 that an independent term names becomes -1 here and so never reaches addRetained.
      bnbcdHandleTerms(*mpc, false, o, n, codes_, 4);
    }
  }
  // A code 3 still left has no MPC term behind it. The warning names the first such dof, but all
  // of them are cleared.
  if (const int dof = dofWithCode(3)) {
    printWarning("BLDEP card missing for node %d for DOF %d.", n, dof);
    for (float& c : codes_)
      if (!std::isnan(c) && zepInt(c) == 3) c = -1.0f;
  }
  if (dofWithCode(-1)) return 0;

  correctDisplacements(model, n);
  if (dofWithCode(-1)) return 0;

  // Fixed dofs: zero displacements in load case 1.
  if (bnbcdHas(codes_, 1)) {
    float kept[6];
    // read gives the base part no values, so they are built here: unset where this card fixes
    // nothing, 0 for codes 1 and 2.
    real_.assign(6, 0.0f);
    for (int k = 0; k < 6; ++k) {
      kept[k] = codes_[k];
      const int c = code(k);
      if (c == -1 || c == 0 || c == 4)
        UtlSetNullReal(&real_[static_cast<size_t>(k)]);
      else if (c == 1 || c == 2)
        real_[static_cast<size_t>(k)] = 0.0f;
    }
    complete_ = true;
    createLbc(model, 6, 1, 2, true);
    // Leaves only code 4 for the retained step. Codes (1, 1, 4, 2, 0, 0) store zeros for dofs 1, 2
    // and 4, become (-1, -1, 4, -1, -1, -1), and addRetained then sees t = (0, 0, 4).
    for (int k = 0; k < 6; ++k) {
      const int c = code(k);
      if (c == 0 || c == 1 || c == 2) codes_[k] = -1.0f;
      if (zepInt(kept[k]) == 4) codes_[k] = 4.0f;
      if (zepInt(kept[k]) == -1) codes_[k] = -1.0f;
    }
  }

  // Code 2 counts as retained only when all six dofs have it; (2, 2, 2, 0, 0, 0) is cleared and
  // stores nothing.
  bool allTwo = true;
  for (int k = 0; k < 6; ++k) allTwo = allTwo && code(k) == 2;
  if (!allTwo)
    for (float& c : codes_)
      if (!std::isnan(c) && zepInt(c) == 2) c = -1.0f;

  if (bnbcdHas(codes_, 4) || bnbcdHas(codes_, 2)) {
    addRetained(model, n);
    for (float& c : codes_)
      if (!std::isnan(c) && (zepInt(c) == 2 || zepInt(c) == 4)) c = -1.0f;
  }
  return 0;
}

RWCString CZepBNBCDCard::keyword() const { return kKeyword; }

int CZepBNBCDCard::id() const { return fields_.id(); }

CZepBNBCDCard::CZepBNBCDCard(int nodeNumber) : node_(static_cast<float>(nodeNumber)) {}

// codes needs as many entries as count, up to six.
int CZepBNBCDCard::set(int count, const float codes[]) {
  count_ = static_cast<float>(count);
  for (int i = 0; i < 6; ++i) codes_[i] = i < count ? codes[i] : 0.0f;
  return 0;
}

// Prints all six codes whatever the count, so the card has a fixed length of two lines.
int CZepBNBCDCard::write(zepstream& out) const {
  out << "BNBCD   " << static_cast<double>(node_) << static_cast<double>(count_) << static_cast<double>(codes_[0])
      << static_cast<double>(codes_[1]) << '\n';
  out << "        " << static_cast<double>(codes_[2]) << static_cast<double>(codes_[3])
      << static_cast<double>(codes_[4]) << static_cast<double>(codes_[5]) << '\n';
  return 0;
}
