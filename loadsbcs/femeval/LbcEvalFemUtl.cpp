/*
 * Carries the groundwork of a load/BC's FEM evaluation. The header is read first, the type's
 * region definitions then replace its region ids, and each region's evaluator supplies counts and
 * entities that fit the arrays grown here region by region. LbcCheck2AppEval walks that path
 * itself to decide whether stored FEM regions are out of date. Evaluators are cached state shared
 * between calls, so the two functions that ask one reset the caches afterwards. The remaining
 * functions settle the frame of each region and turn its vector values in place.
 */
#include "loadsbcs/femeval/LbcEvalFemUtl.h"

#include <cstring>
#include <exception>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappdefn.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcvarquery.h"
#include "loadsbcs/femeval/LbcEvalUneval.h"
#include "loadsbcs/util/LbcReport.h"
#include "loadsbcs/util/LbcUtilities.h"
#include "regions/eval/RegnEntryPoints.h"
#include "regions/util/AppException.h"
#include "utilities/memory/mem.h"

namespace {

// Not a failure for LbcEvalVariablesAndRegions: it offers room for one id, and this answer still
// proves that the type defines a variable.
constexpr int kLbcEvalUtlMoreVariables = 13000093;
constexpr int kLbcEvalUtlWalkEnd = 13000117;

// Null stands for both a count of 0 or less and a failed allocation, so a caller that may ask for
// nothing has to test its count as well.
int* lbcEvalUtlInts(long count) {
  if (count <= 0) return nullptr;
  return static_cast<int*>(MEM_ALLOC(MEM_APPL_LBC, static_cast<unsigned>(count * sizeof(int))));
}

}  // namespace

// The arrays lie end to end in one block, array a starting at a * total, so a larger total moves
// every start and the old values are copied array by array. With counts {2, 3} and r = 1, *before
// is 2, *total is 5 and the block has 35 entries. The sub-id array (index 2) then starts at entry
// 10, keeps two values and gets three zeros.
int LbcFemGrowEntityArrays(int r, int withEight, int targetType, int* counts, int* total, int* before, int** block,
                           int* arrays[LBC_FEM_ENT_ARRAYS], int** eight) {
  *before = 0;
  for (int i = 0; i < r; ++i) *before += counts[i];
  *total = *before + counts[r];
  const long n = *total;
  int* fresh = lbcEvalUtlInts(LBC_FEM_ENT_ARRAYS * n);
  if (n > 0 && !fresh) {
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return LBC_STS_NO_MEMORY;
  }
  // Both allocations come before any change to the old arrays, so running out of memory leaves
  // *block and arrays as they were. A region without entities keeps the *eight of an earlier
  // region.
  if (withEight && counts[r] > 0) {
    int* e = lbcEvalUtlInts(16L * counts[r]);
    if (!e) {
      if (fresh) MEM_FREE(MEM_APPL_LBC, fresh);
      LbcShowMessage(LBC_STS_NO_MEMORY, 0);
      return LBC_STS_NO_MEMORY;
    }
    std::memset(e, 0, 16 * sizeof(int) * counts[r]);
    if (*eight) MEM_FREE(MEM_APPL_LBC, *eight);
    *eight = e;
  }
  for (int a = 0; a < LBC_FEM_ENT_ARRAYS; ++a) {
    int* to = fresh + a * n;
    // arrays[a] still points into the old block here; the copy has to come before the pointer is
    // moved below and before the old block is freed after the loop.
    if (*block && *before > 0) std::memcpy(to, arrays[a], sizeof(int) * *before);
    if (a == LBC_FEM_ENT_TYPES)
      for (long i = *before; i < n; ++i) to[i] = targetType;
    else
      std::memset(to + *before, 0, sizeof(int) * (n - *before));
    // With a total of 0 the pointers become null, so none is left pointing into the freed block.
    arrays[a] = n > 0 ? to : nullptr;
  }
  if (*block) MEM_FREE(MEM_APPL_LBC, *block);
  *block = fresh;
  return 0;
}

void LbcFemFreeBlock(int** block) {
  if (*block) MEM_FREE(MEM_APPL_LBC, *block);
  *block = nullptr;
}

// Takes two allocations, the characters and the row index. Row 0 points at the start of the
// characters, and LbcFemFree2D finds them through it, so callers must not change or reorder the
// row pointers.
int LbcFemAlloc2D(int rows, int length, char*** table) {
  *table = nullptr;
  if (rows <= 0 || length <= 0) return 1;
  char* cells = static_cast<char*>(MEM_ALLOC(MEM_APPL_LBC, static_cast<unsigned>(rows) * length));
  if (!cells) return 1;
  char** index = static_cast<char**>(MEM_ALLOC(MEM_APPL_LBC, static_cast<unsigned>(rows * sizeof(char*))));
  if (!index) {
    MEM_FREE(MEM_APPL_LBC, cells);
    return 1;
  }
  std::memset(cells, 0, static_cast<size_t>(rows) * length);
  for (int i = 0; i < rows; ++i) index[i] = cells + static_cast<long>(i) * length;
  *table = index;
  return 0;
}

void LbcFemFree2D(char*** table) {
  if (!*table) return;
  // The characters go first, because their address is read from the index freed next.
  MEM_FREE(MEM_APPL_LBC, (*table)[0]);
  MEM_FREE(MEM_APPL_LBC, *table);
  *table = nullptr;
}

int LbcEvalReadHeader(int lbcId, const char* caller, LbcEvalHeader* h) {
  // Clearing the header first leaves zeros, not stray values, in the fields that an early failure
  // does not reach.
  std::memset(h, 0, sizeof *h);
  int st = DbGetLbc_New(lbcId, h->name, &h->category, &h->typeId, h->targetDims, &h->dynamicFlag, &h->frameId,
                        &h->scale, h->allFem, &h->couple, &h->order, &h->equivFlag, &h->modAcidFlag);
  if (st != 0) {
    LbcReportCallStatus("DbGetLbc_New", caller, st, 0);
    return st;
  }
  if ((st = DbCountLbcData(lbcId, &h->rowCount)) != 0) {
    LbcReportCallStatus("DbCountLbcData", caller, st, 0);
    return st;
  }
  if ((st = DbFCountLbcApplRegionEntity(lbcId, h->regionIds, h->regionCounts)) != 0) {
    LbcReportCallStatus("DbFCountLbcApplRegionEntity", caller, st, 0);
    return st;
  }
  h->regionCount = (h->regionCounts[0] != 0) + (h->regionCounts[1] != 0);
  return 0;
}

int LbcEvalVariablesAndRegions(const char* caller, LbcEvalHeader* h, int* hasVariables) {
  *hasVariables = 0;
  // Input data alone proves that there are variables; the type's definitions are queried only when
  // there are no rows.
  if (h->rowCount == 0) {
    // Any variable definition of the type for the category and dimension.
    int count = 1, variableId = 0;
    const int st = DbFGetValidLbcVarIds(h->typeId, h->category, h->targetDims[0], &count, &variableId);
    if (st != 0 && st != kLbcEvalUtlMoreVariables) {
      LbcReportCallStatus("DbFGetValidLbcVarIds", caller, st, 0);
      return st;
    }
    if (st == 0 && count == 0) return 0;
  }
  *hasVariables = 1;
  int st = DbFGetAllApplGeoRegionDefns(h->typeId);
  if (st != 0) {
    LbcReportCallStatus("DbFGetAllApplGeoRegionDefns", caller, st, 0);
    return st;
  }
  char label[64];
  // The walk runs until the end status, which is its normal way out. Ids after the second are
  // passed over because the header holds two.
  for (int i = 0;; ++i) {
    int id = 0;
    st = DbFGetNextApplGeoRegionDefn(&id, label);
    if (st == kLbcEvalUtlWalkEnd) break;
    if (st != 0) {
      LbcReportCallStatus("DbFGetNextApplGeoRegionDefn", caller, st, 0);
      return st;
    }
    if (i < 2) h->regionIds[i] = id;
  }
  return 0;
}

// Only a load/BC without region entities leaves early; one with a single region is checked as
// well.
int LbcCheck2AppEval(int lbcId) {
  static const char* const kCaller = "LbcCheck2AppEval";
  LbcEvalHeader h;
  int st = LbcEvalReadHeader(lbcId, kCaller, &h);
  if (st != 0 || h.regionCount == 0) return st;
  int hasVariables = 0;
  st = LbcEvalVariablesAndRegions(kCaller, &h, &hasVariables);
  if (st != 0 || !hasVariables) return st;
  for (int i = 0; i < h.regionCount; ++i) {
    int pairs = 0, geoTypes[LBC_MAX_TYPE_PAIRS], femTypes[LBC_MAX_TYPE_PAIRS];
    st =
        LbcValidAppRegDbTypes(lbcId, h.typeId, h.category, h.targetDims[0], h.regionIds[i], &pairs, geoTypes, femTypes);
    if (st != 0) return st;
    int count = 0, target = 0, geo = 0;
    if ((st = LbcAppRegionEvalInfo(lbcId, h.regionIds[i], &count, &target, &geo)) != 0) return st;
    if (count == 0) continue;
    int fetched = 0;
    // The null outputs ask for no entity data, since the number fetched is enough to decide.
    if ((st = LbcFetchUnevaluated(lbcId, h.regionIds[i], h.allFem[i], target, count, &fetched, nullptr, nullptr,
                                  nullptr)) != 0)
      return st;
    if (fetched > 0) {
      // The deletion covers the whole load/BC, so the first region with unstored entities settles
      // the matter and the rest need no look.
      DbDeleteLbcFemRegionByLbc(lbcId);
      break;
    }
  }
  return st;
}

// Two counts are involved: the announced one only decides whether the region is worth evaluating,
// while the one returned comes from the evaluator. An empty region returns zeros before any
// evaluator is asked.
int LbcAppRegionEvalInfo(int lbcId, int regionId, int* count, int* targetType, int* geoType) {
  *count = *targetType = *geoType = 0;
  int announced = 0;
  int st = RegnAppRegionCountC(lbcId, regionId, &announced);
  if (st != 0 || announced == 0) return st;
  if ((st = RegnAppRegionTargetTypeC(lbcId, regionId, targetType)) != 0) return st;
  if ((st = RegnAppRegionGeoTypeC(lbcId, regionId, geoType)) != 0) return st;
  st = AppRunCatching(LBC_APPL_CODE, [&] {
    // Resetting first makes the count come from a fresh evaluator, not from one cached by an
    // earlier call.
    RegnResetAllEvaluators();
    *count = RegnGetEvaluatorByType(lbcId, regionId).getCount();
  });
  RegnResetAllEvaluators();
  return st;
}

int LbcGetAppRegionFemEntities(int lbcId, int regionId, int* count, int* topologies, int* ids, int* subIds,
                               int* nodeCounts, int* nodeIds, int* nodePositions, int* geometryIds, int* extraData) {
  int st = AppRunCatching(LBC_APPL_CODE, [&] {
    RegnGetEvaluatorByType(lbcId, regionId)
        .getEntities(0, count, topologies, ids, subIds, nodeCounts, nodeIds, nodePositions, geometryIds, extraData, 0);
  });
  // This stands outside the guarded call, so the caches are also released when fetching the
  // entities fails.
  RegnResetAllEvaluators();
  return st;
}

int LbcLocalCidCheck(int lbcTypeId, int category, int elemDimension, int variableCount, const int* variableIds,
                     int regionCount, int lbcFrameId, int frames[2]) {
  if (category != 2 && category != 3) {
    frames[0] = frames[1] = lbcFrameId;
    return 0;
  }
  // -999 marks a frame not settled yet; the last loop replaces it. Example for category 2: one
  // scalar variable along the normal with symbols {5, 0} gives {-1, 7} under load/BC frame 7, and
  // {-1, 0} when the load/BC has no frame.
  frames[0] = frames[1] = -999;
  int vectors = 0;
  const int regions = regionCount < 2 ? regionCount : 2;
  for (int v = 0; v < variableCount; ++v) {
    int scalarOrVector = 0, normalDir = 0, symbols[3] = {0, 0, 0};
    const int st = DbGetLbcVarDisplayDefn(lbcTypeId, category, elemDimension, variableIds[v], nullptr, &scalarOrVector,
                                          nullptr, &normalDir, symbols, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (st != 0) {
      LbcReportCallStatus("DbGetLbcVarDisplayDefn", "LbcLocalCidCheck", st, 0);
      return -1;
    }
    if (scalarOrVector) {
      ++vectors;
      continue;
    }
    if (!normalDir) continue;
    for (int k = 0; k < regions; ++k)
      if (symbols[k] >= 1 && symbols[k] <= 9) frames[k] = -1;
  }
  for (int k = 0; k < 2; ++k)
    if (frames[k] != -1) frames[k] = lbcFrameId != -1 ? lbcFrameId : (vectors > 0 ? -1 : 0);
  return 0;
}

int LbcNormalDirFlagCheck(int lbcId, int* flag) {
  *flag = 0;
  char name[33];
  int category = 0, typeId = 0, dim0 = 0, frame = 0, dynamic = 0;
  int st = DbFGetLbc(lbcId, name, &typeId, &category, &dim0, &frame, &dynamic);
  if (st != 0) return st;
  if ((st = mDbInitLbcDataByLbc(lbcId, 0)) != 0) return st;
  while (DbLbcDataRecord* row = mDbNextLbcData()) {
    // Starts at 0 for each row so that the flag of an earlier row cannot carry over.
    int normalDir = 0;
    DbGetLbcVarDisplayDefn(typeId, category, dim0, row->lbcVariableId, nullptr, nullptr, nullptr, &normalDir, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr);
    if (normalDir == 3 || normalDir == 4) *flag = 1;
  }
  return 0;
}

// Returns at once when no variable is flagged. Otherwise the flagged blocks are packed together,
// because the scaling routine expects its variables without gaps. With stride 10, offset 4 and 3
// locations, variable 2 starts at real 3 * (2 * 10 + 4) = 72; if variables 0 and 2 are flagged,
// its nine reals travel as the second packed block, from real 9.
int LbcGeoElemTransOffSet(int variableCount, const int* localFrameFlags, const int* dataKinds, const int* flags,
                          int locationCount, int dataLocation, int targetType, const float* referenceDirections,
                          const float* frameData, const float* testDirections, const float* frameMatrices,
                          float* values, int offset, int stride) {
  int flagged = 0;
  for (int v = 0; v < variableCount; ++v) flagged += flags[v] != 0;
  if (flagged == 0 || locationCount <= 0) return 0;
  const size_t blockLength = 3 * static_cast<size_t>(locationCount);
  float* gathered = static_cast<float*>(MEM_ALLOC(2, static_cast<unsigned>(blockLength * flagged * sizeof(float))));
  // One allocation serves two lists, the data kinds and behind them the local-frame flags, so
  // freeing kinds releases both.
  int* kinds = lbcEvalUtlInts(2L * flagged);
  if (!gathered || !kinds) {
    if (gathered) MEM_FREE(2, gathered);
    if (kinds) MEM_FREE(MEM_APPL_LBC, kinds);
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return LBC_STS_NO_MEMORY;
  }
  int* local = kinds + flagged;
  const auto at = [&](int v) { return values + 3 * (static_cast<size_t>(v) * stride + offset); };
  for (int v = 0, k = 0; v < variableCount; ++v) {
    if (!flags[v]) continue;
    std::memcpy(gathered + blockLength * k, at(v), blockLength * sizeof(float));
    kinds[k] = dataKinds[v];
    local[k++] = localFrameFlags[v];
  }
  LBC_SCALE_UNEVAL_VECTORS2(&flagged, local, kinds, &locationCount, &dataLocation, &targetType, referenceDirections,
                            frameData, testDirections, frameMatrices, gathered);
  // Must visit the variables in the same order as the gathering loop, since k alone ties a packed
  // block to its variable.
  for (int v = 0, k = 0; v < variableCount; ++v)
    if (flags[v]) std::memcpy(at(v), gathered + blockLength * k++, blockLength * sizeof(float));
  MEM_FREE(2, gathered);
  MEM_FREE(MEM_APPL_LBC, kinds);
  return 0;
}
