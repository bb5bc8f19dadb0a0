/*
 * Moves MPCs between the database and memory, and prints them. The database walk delivers terms
 * sub-MPC by sub-MPC, while an MpcTerm in memory holds a row of nodes and dofs for each sub-MPC,
 * so reading merges terms by id and writing spreads them out again. dbGetAll fills the store and
 * then has each Mpc read itself through dbGet. dbPut checks the object, then creates the MPC, its
 * sub-MPCs and its terms in that order, because each step uses ids from the ones before. Failures
 * are thrown through raiseError.
 */
#include "trans/gtrac/model/mpc.h"

#include <algorithm>
#include <ostream>

#include "db/fem/group/currentgroup.h"
#include "db/fem/mpc/dbmpc.h"
#include "db/util/dbsession.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/gtrac_db.h"
#include "trans/gtrac/model/model_util.h"
#include "trans/gtrac/model/node.h"

namespace {

// Index of the term with this id in the list; -1 when none.
int mpcFindTerm(const std::vector<MpcTerm>& terms, int id) {
  for (size_t i = 0; i < terms.size(); ++i)
    if (terms[i].id() == id) return static_cast<int>(i);
  return -1;
}

// Rows follow one another on one line: with 2 sub-MPCs and 3 nodes, the first three ids belong to
// the first sub-MPC. A null node prints as 0. The indentation is restored before the closing brace
// so that nested output stays aligned.
void mpcPrintTerm(std::ostream& os, const MpcTerm& t) {
  os << "class MpcTerm {";
  indentBy(4);
  os << newlineIndent << static_cast<const DbObject&>(t) << newlineIndent << "coeff = " << t.coeff() << newlineIndent
     << "numDofs = " << t.numDofs() << newlineIndent << "dofAt = ";
  for (int i = 0; i < t.nsub(); ++i)
    for (int j = 0; j < t.numDofs(); ++j) os << t.dofAt(i, j) << " ";
  os << newlineIndent << "numNodes = " << t.numNodes() << newlineIndent << "nodeAt = ";
  for (int i = 0; i < t.nsub(); ++i)
    for (int j = 0; j < t.numNodes(); ++j) {
      const GTraC::Node* n = t.nodeAt(i, j);
      os << (n ? n->id() : 0) << " ";
    }
  indentBy(-4);
  os << newlineIndent << "}";
}

// "numDep = " or "numIndep = ", the count and the terms in braces.
template <class Term>
void mpcPrintTerms(std::ostream& os, const char* label, int count, Term term) {
  os << newlineIndent << label << count << " {";
  indentBy(4);
  for (int i = 0; i < count; ++i) {
    os << newlineIndent;
    mpcPrintTerm(os, term(i));
  }
  indentBy(-4);
  os << newlineIndent << "}";
}

}  // namespace

// Creates the term once in each sub-MPC, with row i of its nodes and dofs going to subIds[i], so
// subIds needs nsub_ entries.
void MpcTerm::dbPut(int mpcId, const int subIds[], int dependent) {
  const int nn = numNodes();
  const int nd = numDofs();
  // At least one entry, so that data() points at storage even for a term without nodes.
  std::vector<int> nodeIds(static_cast<size_t>(std::max(nn, 1)), 0);
  std::vector<int> dofs(static_cast<size_t>(std::max(nd, 1)), 0);
  int termId = 0;
  for (int i = 0; i < nsub_; ++i) {
    for (int j = 0; j < nn; ++j) {
      const GTraC::Node* node = nodeAt(i, j);
      nodeIds[static_cast<size_t>(j)] = node ? node->id() : 0;
    }
    for (int j = 0; j < nd; ++j) dofs[static_cast<size_t>(j)] = dofAt(i, j);
    int st = DbCreateMpcTerm(mpcId, subIds[i], dependent, nn, nd, static_cast<double>(coeff_), nodeIds.data(),
                             dofs.data(), &termId);
    if (st) raiseError("DbCreateMpcTerm returned %d", st);
  }
  // The value termId holds after the last create call becomes the term's id; without sub-MPCs
  // nothing is created and the id stays.
  if (nsub_ > 0) setId(termId);
}

namespace GTraC {

Mpc::Mpc(int id, int type) : DbObject(id), type_(type) {}

Mpc::~Mpc() = default;

// Searches only the list chosen by dependent. The pointer goes into the vector, so adding terms or
// calling dbGet can invalidate it.
MpcTerm* Mpc::findTerm(bool dependent, int termId) {
  std::vector<MpcTerm>& list = dependent ? dep_ : indep_;
  const int at = mpcFindTerm(list, termId);
  return at < 0 ? nullptr : &list[static_cast<size_t>(at)];
}

void Mpc::dbGet() {
  int typeId = 0, reserved = 0, frameId = 0, sequence = 0, numSubMpcs = 0, numTerms = 0;
  int maxNodes = 0, maxDofs = 0;
  float constant = 0.0f;
  int st =
      DbGetMpc(id(), &typeId, &reserved, &frameId, &constant, &sequence, &numSubMpcs, &numTerms, &maxNodes, &maxDofs);
  if (st) raiseError("Error code %d returned from DbGetMpc", st);
  if (numTerms < 2) raiseError("Mpc %d in the database has fewer than two terms", id());
  type_ = typeId;
  constant_ = constant;
  frame_ = coordFrameStore().frameOrCreate(frameId);
  // Old terms must go first: one left over would be matched by id below and gain rows instead of
  // being read anew.
  dep_.clear();
  indep_.clear();

  st = DbGetAllSubMpc(id());
  if (st) raiseError("Error code %d returned from DbGetAllSubMpc", st);
  std::vector<int> nodes(static_cast<size_t>(std::max(maxNodes, 1)));
  std::vector<int> dofs(static_cast<size_t>(std::max(maxDofs, 1)));
  // The sub-MPC numbers first: the term walk must not run inside the sub-MPC walk's calls.
  std::vector<int> subs;
  int sub = 0;
  while (DbGetNextSubMpc(id(), &sub) == 0) subs.push_back(sub);
  for (int s : subs) {
    st = DbGetAllMpcTerm(id(), s);
    if (st) raiseError("Error code %d returned from DbGetAllMpcTerm", st);
    int termCount = 0;
    int termId = 0, dependent = 0, numNodes = 0, numDofs = 0;
    float coeff = 0.0f;
    while ((st = DbGetNextMpcTerm(id(), s, static_cast<int>(nodes.size()), static_cast<int>(dofs.size()), &termId,
                                  &dependent, &coeff, nodes.data(), dofs.data(), &numNodes, &numDofs)) == 0) {
      ++termCount;
      std::vector<MpcTerm>& list = dependent ? dep_ : indep_;
      // The first sub-MPC with a term makes it, and later ones add a row. With 3 sub-MPCs of 2
      // terms each, two terms are made and addSubTerm runs four times. The coefficient kept is the
      // one read first.
      const int at = mpcFindTerm(list, termId);
      if (at >= 0) {
        MpcTerm& t = list[static_cast<size_t>(at)];
        if (numNodes != t.numNodes() || numDofs != t.numDofs())
          raiseError("Mpc %d: sub-MPC %d term %d differs from the first sub-MPC", id(), s, termId);
        t.addSubTerm(nodes.data(), dofs.data());
      } else {
        list.push_back(MpcTerm(termId, coeff, numNodes, nodes.data(), numDofs, dofs.data()));
      }
    }
    // The walk always stops on a nonzero status; this value alone marks its normal end.
    if (st != DB_STS_MPC_END_OF_WALK) raiseError("Error code %d returned from DbGetNextMpcTerm", st);
    if (termCount != numTerms) raiseError("Mpc %d: sub-MPC %d has %d terms, not %d", id(), s, termCount, numTerms);
  }
  // The sub-MPC walk stops on any nonzero status, so this count is what reveals a walk cut short.
  if (static_cast<int>(subs.size()) != numSubMpcs)
    raiseError("Mpc %d: %d sub-MPCs read, not %d", id(), static_cast<int>(subs.size()), numSubMpcs);
  // Cleared last: a throw above leaves the flag as it was, and dbPut refuses an incomplete Mpc
  // when the database is open.
  setIncomplete(false);
}

void Mpc::dbPut() {
  // With no database open, the Mpc goes to gtracDbPutMpc ahead of the checks below.
  if (!DbIsOpen()) {
    gtracDbPutMpc(*this);
    return;
  }
  if (incomplete()) raiseError("Attempt to dbPut incomplete Mpc");
  if (indep_.empty()) raiseError("Attempt to dbPut Mpc with no independant MpcTerms");
  if (dep_.empty()) raiseError("Attempt to dbPut Mpc with no dependant MpcTerms");
  // Each term indexes subIds by its own nsub(): more rows than this would read past the end, and
  // fewer would leave the term out of some sub-MPCs. These checks precede the first create call,
  // so a rejected Mpc writes nothing.
  const int nsub = numSubMpcs();
  for (const MpcTerm& t : indep_)
    if (t.nsub() != nsub) raiseError("Attempt to dbPut Mpc with inconsistent SubMpcs");
  for (const MpcTerm& t : dep_)
    if (t.nsub() != nsub) raiseError("Attempt to dbPut Mpc with inconsistent SubMpcs");

  int mpcId = id();
  int exists = 0;
  int st = DbFMpcExist(1, &mpcId, &exists);
  if (st) raiseError("DbFMpcExist returned %d", st);
  // An MPC already in the database is not overwritten: if id 5 is taken and 40 is the largest,
  // this object itself becomes 41, and mpcId must follow for the calls below.
  if (exists) {
    int largest = 0;
    st = DbGetMaxMpc(&largest);
    if (st) raiseError("DbGetMaxMpc returned %d", st);
    setId(largest + 1);
    mpcId = id();
  }
  st = DbCreateMpcNodal(mpcId, type_, frame_ ? frame_->id() : 0, static_cast<double>(constant_));
  if (st) raiseError("DbCreateMpcNodal returned %d", st);
  std::vector<int> subIds(static_cast<size_t>(std::max(nsub, 1)), 0);
  // The sub-MPCs are made before the terms because creating a term takes its sub-MPC's id.
  for (int i = 0; i < nsub; ++i) {
    st = DbCreateSubMpc(mpcId, &subIds[static_cast<size_t>(i)]);
    if (st) raiseError("DbCreateSubMpc returned %d", st);
  }
  for (MpcTerm& t : indep_) t.dbPut(mpcId, subIds.data(), 0);
  for (MpcTerm& t : dep_) t.dbPut(mpcId, subIds.data(), 1);
  // Validation waits until both term lists are written, and the MPC joins the current group only
  // once it has passed.
  int valid = 0;
  st = DbValidateMpc(mpcId, &valid);
  if (st) raiseError("DbValidateMpc returned %d", st);
  if (!valid) raiseError("Mpc %d failed validation test", mpcId);
  int group = 0;
  st = DbGetCurrentGroupId(&group);
  if (st) raiseError("DbGetCurrentGroupId returned %d", st);
  st = DbAddMpcToGroup(mpcId, group, 1);
  if (st) raiseError("DbAddMpcToGroup returned %d", st);
}

int Mpc::dbGetAll(MpcStore& store) {
  int count = 0;
  int st = DbCountMpcs(&count);
  if (st) raiseError("Error code %d returned from DbCountMpcs().", st);
  if (count <= 0) return 0;
  std::vector<int> ids(static_cast<size_t>(count), 0);
  st = DbGetAllMpcIds(count, ids.data());
  if (st) raiseError("Error code %d returned from DbCountMpcs().", st);
  // The first pass puts an Mpc for each id in the store, the second reads them. An Mpc already
  // stored is refilled in place, so pointers to it stay good.
  std::vector<Mpc*> read;
  for (int id : ids) {
    Mpc* m = store.find(id);
    if (!m) {
      m = new Mpc(id);
      store.insert(m);
    }
    read.push_back(m);
  }
  for (Mpc* m : read) m->dbGet();
  return count;
}

}  // namespace GTraC

MpcStore& mpcStore() {
  // Never destroyed: the objects it holds stay reachable to the end.
  static MpcStore& store = *new MpcStore;
  return store;
}

std::ostream& operator<<(std::ostream& os, const MpcTerm& term) {
  mpcPrintTerm(os, term);
  return os;
}

std::ostream& operator<<(std::ostream& os, const GTraC::Mpc& mpc) {
  os << "class Mpc {";
  indentBy(4);
  os << newlineIndent << static_cast<const DbObject&>(mpc) << newlineIndent << "type = " << mpc.type() << newlineIndent
     << "numSubMpcs = " << mpc.numSubMpcs();
  mpcPrintTerms(os, "numDep = ", mpc.numDep(), [&mpc](int i) -> const MpcTerm& { return mpc.depTerm(i); });
  mpcPrintTerms(os, "numIndep = ", mpc.numIndep(), [&mpc](int i) -> const MpcTerm& { return mpc.indepTerm(i); });
  // An Mpc may have no frame; it prints as 0, the same id dbPut writes for it.
  os << newlineIndent << "frame = " << (mpc.frame() ? mpc.frame()->id() : 0) << newlineIndent
     << "constant = " << mpc.constant();
  indentBy(-4);
  return os << newlineIndent << "}" << std::flush;
}
