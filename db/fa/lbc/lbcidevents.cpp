// Node and element id events reaching the application regions and LBCs.
#include "db/fa/lbc/lbcidevents.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/fa/region/regionconsist.h"
#include "db/geometry/geomrec.h"
#include "db/util/dbevents.h"
#include "platform/kdb/kdb.h"

namespace {

// The node each removed node ends on when the pairs are applied in order:
// a retained node that is itself removed later passes its merges on.
void lbcIdResolveChains(int n, const int* removed, const int* retained, std::vector<int>& finalIds) {
  std::unordered_map<int, int> next;
  next.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) next.emplace(removed[i], retained[i]);
  finalIds.resize(static_cast<size_t>(n));
  std::vector<int> path;
  std::unordered_set<int> onPath;
  for (int i = 0; i < n; ++i) {
    path.clear();
    onPath.clear();
    int id = removed[i];
    for (auto it = next.find(id); it != next.end() && onPath.insert(id).second; it = next.find(id)) {
      path.push_back(id);
      id = it->second;
    }
    // Later questions about the nodes of this path stop at once.
    for (int p : path) next[p] = id;
    finalIds[static_cast<size_t>(i)] = id;
  }
}

int lbcIdListener(void* event, void*) { return DbLbcOnIdEvent(event); }

// A deleted point, curve, surface or solid (entity types 1 to 4, the region
// kinds of the same numbers) leaves the application regions; the LBCs that
// held it are taken out of evaluation.
void lbcGeometryDeleted(int entityType, int32_t id) {
  if (!Db::m_current) return;
  const int ids[1] = {id};
  (void)DbRegionEntitiesDeleted(entityType, 1, ids);
}

}  // namespace

int DbLbcOnIdEvent(void* event) {
  if (!event || !Db::m_current) return 0;
  const auto* head = static_cast<const DbEvent*>(event);
  if (head->type != DB_EVENT_TYPE_NODE && head->type != DB_EVENT_TYPE_ELEMENT) return 0;
  if (head->action == DB_ID_EVENT_IN_USE) return 0;
  const auto* change = static_cast<const DbIdChangeEvent*>(event);
  if (change->count <= 0 || !change->from) return 0;
  switch (change->action) {
    case DB_ID_EVENT_RENUMBERED:
      if (!change->to) return 0;
      return DbRegionRenumberEntities(change->type, change->count, change->from, change->to);
    case DB_ID_EVENT_EQUIVALENCED: {
      if (!change->to) return 0;
      std::vector<int> finalIds;
      lbcIdResolveChains(change->count, change->from, change->to, finalIds);
      return DbRegionRenumberEntities(change->type, change->count, change->from, finalIds.data());
    }
    case DB_ID_EVENT_DELETED:
      return DbRegionEntitiesDeleted(change->type, change->count, change->from);
    default:
      return 0;
  }
}

void DbLbcRegisterIdListeners() {
  static DbEventListenerItem* const nodes = DbEventListenerAdd(DB_EVENT_TYPE_NODE, lbcIdListener, nullptr);
  static DbEventListenerItem* const elements = DbEventListenerAdd(DB_EVENT_TYPE_ELEMENT, lbcIdListener, nullptr);
  (void)nodes;
  (void)elements;
  DbGeometrySetRegionListener(lbcGeometryDeleted);
}
