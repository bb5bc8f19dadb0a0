/*
 * Walks the load cases of the store and evaluates each LBC that the database does not yet mark as
 * evaluated. A failure is counted, the LBC's FE regions are deleted and a line is added to the
 * caller's list if there is one; the walk then goes on with the next LBC.
 */
#include "trans/krv7zep/writer/lbcevaluation.h"

#include <unordered_set>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "loadsbcs/femeval/LbcEvalFemLbc.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/load_case.h"

namespace {

// An application region without FE entities to evaluate: nothing is stored
// and the LBC writes no cards.
constexpr int kLbcEvaluationNoEntities = 13000119;

std::string lbcEvaluationFailure(int lbcId, const GTraC::LoadCase& loadCase, int status) {
  std::string name = "[" + std::to_string(lbcId) + "]";
  DbLbcRecord* rec = nullptr;
  // Without a record the message keeps the id in brackets, such as [17].
  if (DbGetLbc(lbcId, &rec) == 0 && rec) name = rec->name;
  return "ERROR - LBC " + name + " of load case " + std::string(loadCase.name().data()) +
         " could not be evaluated onto FE entities (status " + std::to_string(status) + "); it is not written";
}

}  // namespace

int writerEvaluateLoadCaseLbcs(LoadCaseStore& store, std::vector<std::string>* failures) {
  std::unordered_set<int> seen;
  int failed = 0;
  DbObjectStoreIterator<GTraC::LoadCase> cases(store);
  while (GTraC::LoadCase* loadCase = cases()) {
    for (int i = 0; i < loadCase->numLbcs(); ++i) {
      const GTraC::Lbc* lbc = loadCase->lbcAt(i);
      // insert reports false for an id already met, so an LBC shared by several load cases is
      // tried once, and a failure names the first of them.
      if (!lbc || !seen.insert(lbc->id()).second) continue;
      int evaluated = 0;
      int st = DbLbcGetEvaluated(lbc->id(), &evaluated);
      // An LBC the database does not hold is reported by its read.
      if (st != 0 || evaluated == 1) continue;
      st = LbcEvalFemLbcDefault(lbc->id());
      if (st == 0 || st == kLbcEvaluationNoEntities) continue;
      ++failed;
      (void)DbDeleteLbcFemRegionByLbc(lbc->id());
      if (failures) failures->push_back(lbcEvaluationFailure(lbc->id(), *loadCase, st));
    }
  }
  return failed;
}
