// The LBC list of a load case with priorities and scales, and the lookup by name.
#include "trans/gtrac/model/lbc.h"
#include "trans/gtrac/model/load_case.h"

#include <algorithm>

namespace GTraC {

Lbc* LoadCase::lbcAt(int i) const {
  if (i < 0 || i >= numLbcs()) return nullptr;
  return lbcs_[static_cast<size_t>(i)].lbc;
}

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

}  // namespace GTraC

GTraC::LoadCase* loadCaseByName(LoadCaseStore& store, const char* name) {
  if (!name) return nullptr;
  DbObjectStoreIterator<GTraC::LoadCase> it(store);
  while (GTraC::LoadCase* lc = it())
    if (lc->name() == name) return lc;
  return nullptr;
}
