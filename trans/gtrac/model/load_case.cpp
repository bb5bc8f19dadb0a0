#include "trans/gtrac/model/load_case.h"

namespace GTraC {

LoadCase::LoadCase(int id) : DbObject(id) {}

LoadCase::~LoadCase() = default;

}  // namespace GTraC

LoadCaseStore& loadCaseStore() {
  // Never destroyed: the objects it holds stay reachable to the end.
  static LoadCaseStore& store = *new LoadCaseStore;
  return store;
}
