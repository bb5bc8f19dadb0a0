/*
 * Keeps one process-wide table of element position rows and answers lookups in it by binary
 * search. Installing copies and sorts the rows; the lookup relies on that sort and compares with
 * the same key.
 */
#include "results/DirectAccess/qryelempos.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

std::vector<QryElemPositionCoordRow>& qepRows() {
  static std::vector<QryElemPositionCoordRow> rows;
  return rows;
}

auto qepKey(const QryElemPositionCoordRow& r) { return std::make_tuple(r.shape, r.locationKind, r.position, r.key); }

}  // namespace

void QrySetElemPositionCoordTable(const QryElemPositionCoordRow* rows, int count) {
  std::vector<QryElemPositionCoordRow>& table = qepRows();
  table.clear();
  if (rows && count > 0) table.assign(rows, rows + count);
  // The stable sort keeps rows of equal key in the order given, so the lookup finds the first of
  // any duplicates.
  std::stable_sort(table.begin(), table.end(), [](const QryElemPositionCoordRow& a, const QryElemPositionCoordRow& b) {
    return qepKey(a) < qepKey(b);
  });
}

int QryGetElemPositionCoords(int locationKind, float station, int position, int shape, int key, int* coordType,
                             float* coords) {
  const std::vector<QryElemPositionCoordRow>& table = qepRows();
  QryElemPositionCoordRow probe{shape, locationKind, position, key, 0, {}, 0};
  const auto it = std::lower_bound(
      table.begin(), table.end(), probe,
      [](const QryElemPositionCoordRow& a, const QryElemPositionCoordRow& b) { return qepKey(a) < qepKey(b); });
  // The search yields the first row not below the probe, which may belong to another key, hence
  // the equality test before the outputs are written.
  if (it == table.end() || qepKey(*it) != qepKey(probe)) return 1;
  *coordType = it->coordType;
  if (it->station) {
    coords[0] = station;
    coords[1] = coords[2] = coords[3] = 0.0f;
  } else {
    std::copy(it->coords, it->coords + 4, coords);
  }
  return 0;
}
