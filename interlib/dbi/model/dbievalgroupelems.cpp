/*
 * Finds an element of a group for each given point and fills the caller's arrays from that
 * element. A count of the group sizes one pool block, FldReadGroupElems fills it with the
 * topology, and FLD_EVAL_ELEMS_DRIVER locates the points. What the driver finds then feeds the
 * node weights and the per-point copying. A failure before the weights step leaves the output
 * arrays untouched.
 */
#include "interlib/dbi/model/dbievalgroupelems.h"

#include <algorithm>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "elementprops/EpMids.h"
#include "fields/eval/fldeval.h"
#include "fields/femeval/fldfemvalues.h"
#include "fields/femeval/fldgroupelems.h"
#include "fields/femeval/fldlocate.h"
#include "sgm/sgmevalsettings.h"
#include "utilities/memory/mempool.h"

namespace {

constexpr double kGroupElemsParamTol = 0.0005;
constexpr double kGroupElemsLimit = 50.0;
constexpr long long kGroupElemsMaxWords = 0x1fffffff;

struct GroupElemsBlock {
  MemWordIndex index = 0;
  // Runs on each way out after the block is declared, so the early returns below need no release
  // of their own.
  ~GroupElemsBlock() { MEM_FREE_REAL(&index); }
};

}  // namespace

int DbiEvalFieldOnGroupElems(const int* groupId, const int* q, const int* kind, const float* xyz,
                             const DbiGroupElemsSettings* settings, const int* m, const DbiGroupElemsOutputs* out) {
  // The geometry settings and message warning level must be readable.
  int flag = 0, warningLevel = 1;
  float tolerance = 0.0f;
  if (const int status = SGM_GET_EVAL_SETTINGS(&flag, &warningLevel, &tolerance)) return status;
  if (*kind != 3) return FLD_STS_FEM_DIMENSION;
  int n = 0;
  if (const int status = DbFCountElemsInGroup(*groupId, &n)) return status;
  if (n <= 0) return DBI_STS_NO_GROUP_ELEMS;
  const int points = std::max(*q, 0);
  const int slots = *m;
  if (slots <= 0) return DBI_STS_GROUP_ELEMS_TOPOLOGY;
  // Worked out in 64 bits and checked before the cast to int: 10 points, 4 elements and 8 slots
  // give 50 + 16 + 64 = 130 words. The layout below takes 3n + points + n * slots of them, here
  // 54.
  const long long words = 5LL * points + 4LL * n + 2LL * n * slots;
  if (words > kGroupElemsMaxWords) return FLD_STS_POOL_BLOCK;
  GroupElemsBlock block;
  const int count = static_cast<int>(words), zero = 1;
  if (MEM_ALLOC_REAL(&count, &zero, &block.index) != 0) return FLD_STS_POOL_BLOCK;
  // Element ids, shapes, node counts, then per point the 1-based element
  // position, then the elements' node slots.
  int* ids = MemElementAddress(block.index);
  int* shapes = ids + n;
  int* counts = shapes + n;
  int* positions = counts + n;
  int* nodeIds = positions + points;
  FldElemData elems;
  if (const int status =
          FldReadGroupElems(*groupId, n, slots, ids, shapes, counts, nodeIds, DBI_STS_GROUP_ELEMS_TOPOLOGY, &elems))
    return status;
  FldLocateSettings located;
  located.paramTol = kGroupElemsParamTol;
  located.limit = kGroupElemsLimit;
  located.option = settings->option;
  located.nvar = settings->nvar;
  located.frame = settings->frame;
  std::vector<double> pts(xyz, xyz + 3 * static_cast<std::size_t>(points));
  std::vector<int> nodeTable, nodeRows;
  FldLocated found;
  if (const int status = FLD_EVAL_ELEMS_DRIVER(elems, points, pts.data(), located, &nodeTable, &nodeRows, &found))
    return status;
  if (const int status = FldElemWeightsAtPoints(elems, points, found.element.data(), found.local.data(), out->weights))
    return status;
  // The element of each point by its position; a point without one takes
  // the first element's slot and is cleared after the gather.
  for (int p = 0; p < points; ++p) positions[p] = found.element[p] > 0 ? found.element[p] : 1;
  // Positions count from 1. With ids 11, 12, 13 a point found in element 2 gets 12; one found in
  // none has position 1, gets 11 here and is set to 0 below.
  EP_GATHER_BY_INDEX(out->elemIds, ids, positions, &points, nullptr);
  for (int p = 0; p < points; ++p) {
    const std::size_t at = static_cast<std::size_t>(p);
    const bool has = found.element[at] > 0;
    if (!has) out->elemIds[p] = 0;
    const int row = positions[p] - 1;
    out->nodeCounts[p] = has ? counts[row] : 0;
    for (int s = 0; s < slots; ++s)
      out->nodeIds[at * slots + s] = has ? nodeIds[static_cast<std::size_t>(row) * slots + s] : 0;
    // These are copied for a point without an element too, which then shows the values the driver
    // left for it.
    for (int c = 0; c < 3; ++c) {
      out->local[3 * at + c] = static_cast<float>(found.local[3 * at + c]);
      out->projected[3 * at + c] = static_cast<float>(found.projected[3 * at + c]);
    }
    out->distance[p] = static_cast<float>(found.distance[at]);
    out->outside[p] = found.outside[at];
  }
  *out->beyondTolerance = found.beyondTolerance;
  *out->withoutElement = found.withoutElement;
  return 0;
}
