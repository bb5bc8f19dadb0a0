// The LBC list of a load case with priorities and scales, and the lookup by name.
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/load_case.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace GTraC {

Lbc* LoadCase::lbcAt(int i) const {
  if (i < 0 || i >= numLbcs()) return nullptr;
  return lbcs_[static_cast<size_t>(i)].lbc;
}

// The binary search relies on the list being in ascending LBC id. It yields either the entry with
// the same id, whose pointer is replaced along with priority and scale, or the place to insert:
// adding 7 to 3 and 9 puts it between them. LBC ids can change when LBCs are written, which is why
// dbPut sorts the list again. A null LBC is ignored.
void LoadCase::addLbc(Lbc* lbc, int priority, float scale) {
  if (!lbc) return;
  auto it = std::lower_bound(lbcs_.begin(), lbcs_.end(), lbc->id(),
                             [](const LbcEntry& e, int id) { return e.lbc->id() < id; });
  if (it != lbcs_.end() && it->lbc->id() == lbc->id()) {
    it->lbc = lbc;
    it->priority = priority;
    it->scale = scale;
    return;
  }
  lbcs_.insert(it, LbcEntry{lbc, priority, scale});
}

bool LoadCase::containsLbc(int lbcId) const {
  for (const LbcEntry& e : lbcs_)
    if (e.lbc->id() == lbcId) return true;
  return false;
}

// A result of 0 can also be a stored priority, so containsLbc is the way to tell an absent LBC
// from one without priority. The scan compares current ids and does not depend on the order of the
// list.
int LoadCase::priority(int lbcId) const {
  for (const LbcEntry& e : lbcs_)
    if (e.lbc->id() == lbcId) return e.priority;
  return 0;
}

float LoadCase::lbcScale(int lbcId) const {
  for (const LbcEntry& e : lbcs_)
    if (e.lbc->id() == lbcId) return e.scale;
  return 1.0f;
}

void LoadCase::setPriority(int lbcId, int priority) {
  auto it = std::find_if(lbcs_.begin(), lbcs_.end(), [lbcId](const LbcEntry& e) { return e.lbc->id() == lbcId; });
  if (it == lbcs_.end() || priority < 0) {
    std::fprintf(stderr, "Assertion failed: %s\n", it == lbcs_.end() ? "contains(lbcId)" : "priority >= 0");
    std::abort();
  }
  it->priority = priority;
}

}  // namespace GTraC

// The indent is raised by 4 for the members and lowered by 4 before the closing brace; the two
// calls must stay balanced, or whatever is printed next is shifted.
std::ostream& operator<<(std::ostream& os, const GTraC::LoadCase& lc) {
  os << "class LoadCase {";
  indentBy(4);
  os << newlineIndent << static_cast<const DbObject&>(lc) << newlineIndent << "priority = ";
  for (int i = 0; i < lc.numLbcs(); ++i) os << lc.priority(lc.lbcAt(i)->id()) << " ";
  os << newlineIndent << "name = " << lc.name().data() << newlineIndent << "type = " << lc.type() << newlineIndent
     << "description = " << lc.description().data() << newlineIndent
     << "dynamicCaseName = " << lc.dynamicCaseName().data() << newlineIndent
     << "evaluationPoint = " << lc.evaluationPoint();
  indentBy(-4);
  return os << newlineIndent << "}" << std::flush;
}

// Comparison is by content, and a null name matches nothing.
GTraC::LoadCase* loadCaseByName(LoadCaseStore& store, const char* name) {
  if (!name) return nullptr;
  DbObjectStoreIterator<GTraC::LoadCase> it(store);
  while (GTraC::LoadCase* lc = it())
    if (lc->name() == name) return lc;
  return nullptr;
}
