// Screen-picked entities by kind.
#include "lp/main/lpscreenpick.h"

#include <cstdio>

#include "db/fem/elem/dbelem.h"
#include "db/fem/node/nodeelemcache.h"
#include "db/geometry/geomlabel.h"
#include "lp/decoder/lpdecoder.h"
#include "lp/decoder/lpkeywords.h"
#include "lp/main/lpshape.h"

namespace {

// Turns pick text into totals per kind, or into a list of kinds and database ids. Both public
// calls zero their counts, turn the requested classes into one wanted flag per bucket, and give
// the text to a single walk over the decoder's nodes. The walk classifies a node once, then visits
// the ids of its range. The counting call never consults the database, while the listing call
// drops ids that do not resolve, so its totals can be lower. A caller that sizes its arrays by the
// count must therefore pass the same text, classes and piece flag to both calls.
enum LpPickBucket { kPickPoint, kPickCurve, kPickSurface, kPickSolid, kPickNode, kPickElement, kPickBuckets };

// Indexed by bucket, so the order must follow LpPickBucket.
constexpr int kPickKinds[kPickBuckets] = {1, 2, 3, 4, 123, 124};

// Two codes share each bucket: a request naming both 3 and 4 receives the same curve total at both
// positions, not a split between them.
int lpPickGeometryBucket(int code) {
  switch (code) {
    case 1:
    case 2:
      return kPickPoint;
    case 3:
    case 4:
      return kPickCurve;
    case 5:
    case 6:
      return kPickSurface;
    case 7:
    case 8:
      return kPickSolid;
    default:
      return -1;
  }
}

int lpPickFemBucket(int code) { return code == 1 ? kPickNode : code == 2 ? kPickElement : -1; }

// One flag per bucket makes repeated codes harmless, and a code without a bucket sets nothing.
struct LpPickRequest {
  bool wanted[kPickBuckets] = {};
  LpPickRequest(int geometryClassCount, const int* geometryClasses, int femClassCount, const int* femClasses) {
    for (int i = 0; i < geometryClassCount; ++i)
      if (int b = lpPickGeometryBucket(geometryClasses[i]); b >= 0) wanted[b] = true;
    for (int i = 0; i < femClassCount; ++i)
      if (int b = lpPickFemBucket(femClasses[i]); b >= 0) wanted[b] = true;
  }
};

// One item of the text: its bucket, the parent's class (2 curve, 3 surface,
// 4 solid) and whether it is a piece of that parent; bucket -1 skips it.
struct LpPickItem {
  int bucket = -1;
  int parentType = 0;
  bool piece = false;
  bool invalid = false;
};

// The number of non-zero position words, d, is the depth below the parent. A solid with words 2,
// 3, 0 has d = 2, so with the piece flag it becomes table[2], a curve, and without the flag it
// stays the solid itself. A FEM element stays an element whatever its positions are.
LpPickItem lpPickClassify(const LpDecoderNode& n, int pieceFlag) {
  int d = 0;
  for (int t : n.topology)
    if (t != 0) ++d;
  LpPickItem item;
  const bool pieces = pieceFlag != 0;
  if (n.classRow == LP_ROW_GEOMETRY) {
    // Buckets of a parent's pieces by their number of position words.
    static constexpr int kCurvePieces[] = {kPickCurve, kPickPoint};
    static constexpr int kSurfacePieces[] = {kPickSurface, kPickCurve, kPickPoint};
    static constexpr int kSolidPieces[] = {kPickSolid, kPickSurface, kPickCurve, kPickPoint};
    const int* table = nullptr;
    int size = 0;
    switch (n.subclass) {
      case LP_GEO_POINT:
      case LP_GEO_GRID:
        // A point has nothing below it, so a position word makes the item invalid.
        if (d != 0) {
          item.invalid = true;
        } else {
          item.bucket = kPickPoint;
        }
        return item;
      case LP_GEO_CURVE:
      case LP_GEO_LINE:
        table = kCurvePieces, size = 2, item.parentType = 2;
        break;
      case LP_GEO_SURFACE:
      case LP_GEO_PATCH:
        table = kSurfacePieces, size = 3, item.parentType = 3;
        break;
      case LP_GEO_SOLID:
      case LP_GEO_HYPERPATCH:
        table = kSolidPieces, size = 4, item.parentType = 4;
        break;
      default:
        return item;
    }
    // Keeps d inside the table and applies even when the piece flag is off: a curve has size 2, so
    // two position words are refused.
    if (d >= size) {
      item.invalid = true;
      return item;
    }
    item.piece = d > 0 && pieces;
    item.bucket = item.piece ? table[d] : table[0];
    return item;
  }
  if (n.classRow == LP_ROW_FEM) {
    if (n.subclass == LP_FEM_NODE) {
      if (d != 0)
        item.invalid = true;
      else
        item.bucket = kPickNode;
    } else if (n.subclass == LP_FEM_ELEMENT) {
      item.bucket = kPickElement;
    }
  }
  return item;
}

// The default branch serves points, whose parentType stays 0.
int lpPickParentId(int parentType, int label, int* id) {
  switch (parentType) {
    case 2:
      return DbGetCurveIdFromLabel(label, id);
    case 3:
      return DbGetSurfaceIdFromLabel(label, id);
    case 4:
      return DbGetSolidIdFromLabel(label, id);
    default:
      return DbGetPointIdByLabel(label, id);
  }
}

// The database id of an accepted item, or false when it does not resolve.
bool lpPickResolve(const LpDecoderNode& n, const LpPickItem& item, int label, int* id) {
  // For nodes and elements the label is itself the id, so only existence is checked.
  if (item.bucket == kPickNode) {
    int flag = 0;
    if (DbFGetNodesExist(1, &label, &flag) != 0 || flag == 0) return false;
    *id = label;
    return true;
  }
  if (item.bucket == kPickElement) {
    if (DbFElemExists(label) == 0) return false;
    *id = label;
    return true;
  }
  int parent = 0;
  if (lpPickParentId(item.parentType, label, &parent) != 0) return false;
  if (!item.piece) {
    *id = parent;
    return true;
  }
  // All three words are passed on; the lookups count the positive ones and demand the exact number
  // for the parent, such as two for an edge of a solid. A negative word counts towards d but not
  // there, so such an item does not resolve and is skipped.
  int positions[3] = {n.topology[0], n.topology[1], n.topology[2]};
  int st = -1;
  switch (item.bucket) {
    case kPickPoint:
      st = getPointIdFromVrtxPos(item.parentType, parent, 3, positions, id);
      break;
    case kPickCurve:
      st = getCurveIdFromEdgePos(item.parentType, parent, 3, positions, id);
      break;
    case kPickSurface:
      st = getSurfaceIdFromFacePos(item.parentType, parent, 3, positions, id);
      break;
    default:
      break;
  }
  return st == 0;
}

// The arrays belong to the caller. While resolve is false the walk does not touch the pointers, so
// they may stay null; listed is the next free position in kinds and ids.
struct LpPickOutput {
  bool resolve = false;
  int elementPieceFlag = 0;
  int* elementPieceCount = nullptr;
  int* elementPieces = nullptr;
  int* kinds = nullptr;
  int* ids = nullptr;
  int listed = 0;
};

// Walks every id of every node of the decoded text; false when the decoder
// fails or gives no node (its status in *status).
bool lpPickWalk(const char* text, int pieceFlag, const LpPickRequest& request, const char* caller, LpPickOutput& out,
                long long counts[kPickBuckets], int* status) {
  LpDecoderNode* chain = nullptr;
  int n = 0;
  *status = LpPicklistDecoder(text, &chain, &n);
  if (*status != 0 || !chain) {
    LpPicklistDecoderCleanUp(chain);
    return false;
  }
  for (const LpDecoderNode* node = chain; node; node = node->next) {
    const long long step = node->step;
    // Passes over a range that runs away from its end, such as 10 to 1 with step 1. The zero test
    // must come before the division below.
    if (step == 0 || (step > 0 && node->from > node->to) || (step < 0 && node->from < node->to)) continue;
    const LpPickItem item = lpPickClassify(*node, pieceFlag);
    // The last id really reached: 1 to 10 with step 4 gives 1 + 4 * (9 / 4) = 9, hence ids 1, 5,
    // 9. The 64-bit arithmetic keeps the difference, and the increment after the last id, from
    // overflowing int.
    const long long last = node->from + step * ((static_cast<long long>(node->to) - node->from) / step);
    for (long long label = node->from; step > 0 ? label <= last : label >= last; label += step) {
      // The message appears once per id of the range, not once per node, and the walk goes on
      // without changing the status.
      if (item.invalid) {
        std::printf("%s\n", caller);
        std::fflush(stdout);
        continue;
      }
      // The bucket is tested first because -1 must not index wanted.
      if (item.bucket < 0 || !request.wanted[item.bucket]) continue;
      if (!out.resolve) {
        ++counts[item.bucket];
        continue;
      }
      int id = 0;
      // Skipping before the increment keeps the totals equal to the number of entries written.
      if (!lpPickResolve(*node, item, static_cast<int>(label), &id)) continue;
      ++counts[item.bucket];
      out.kinds[out.listed] = kPickKinds[item.bucket];
      out.ids[out.listed] = id;
      ++out.listed;
      if (item.bucket == kPickElement && out.elementPieceFlag != 0) {
        // Four ints per element, so the third record starts at index 8. The running count doubles
        // as the write position and has to be 0 before the walk, which screenPickedEntitiesGet
        // sees to.
        int* record = out.elementPieces + 4 * static_cast<long long>(*out.elementPieceCount);
        record[0] = id;
        record[1] = node->topology[0], record[2] = node->topology[1], record[3] = node->topology[2];
        ++*out.elementPieceCount;
      }
    }
  }
  LpPicklistDecoderCleanUp(chain);
  return true;
}

// Copies bucket totals to the order of the request; a class without a bucket gets 0.
void lpPickWriteCounts(const long long counts[kPickBuckets], int geometryClassCount, const int* geometryClasses,
                       int femClassCount, const int* femClasses, int* geometryCounts, int* femCounts) {
  for (int i = 0; i < geometryClassCount; ++i) {
    const int b = lpPickGeometryBucket(geometryClasses[i]);
    geometryCounts[i] = b >= 0 ? static_cast<int>(counts[b]) : 0;
  }
  for (int i = 0; i < femClassCount; ++i) {
    const int b = lpPickFemBucket(femClasses[i]);
    femCounts[i] = b >= 0 ? static_cast<int>(counts[b]) : 0;
  }
}

void lpPickZero(int count, int* values) {
  for (int i = 0; i < count; ++i) values[i] = 0;
}

}  // namespace

// The counts are zeroed before decoding, so they are defined even when the walk fails. Text that
// decodes to no node returns the decoder's status, which may be 0.
int screenPickedEntitiesCount(const char* text, int geometryClassCount, const int* geometryClasses, int pieceFlag,
                              int femClassCount, const int* femClasses, int* geometryCounts, int* femCounts) {
  lpPickZero(geometryClassCount, geometryCounts);
  lpPickZero(femClassCount, femCounts);
  const LpPickRequest request(geometryClassCount, geometryClasses, femClassCount, femClasses);
  LpPickOutput out;
  long long counts[kPickBuckets] = {};
  int status = 0;
  if (!lpPickWalk(text, pieceFlag, request, "screenPickedEntitiesCount: Invalid subentity encountered", out, counts,
                  &status))
    return status;
  lpPickWriteCounts(counts, geometryClassCount, geometryClasses, femClassCount, femClasses, geometryCounts, femCounts);
  return 0;
}

// With no classes requested the text is not even decoded. On -1 the counts are zero, but kinds and
// ids are left as they were. Text without any node gives -1 here even if the decoder reported 0.
int screenPickedEntitiesGet(const char* text, int geometryClassCount, const int* geometryClasses, int pieceFlag,
                            int femClassCount, const int* femClasses, int elementPieceFlag, int* elementPieceCount,
                            int* elementPieces, int* geometryCounts, int* femCounts, int* kinds, int* ids) {
  *elementPieceCount = 0;
  lpPickZero(geometryClassCount, geometryCounts);
  lpPickZero(femClassCount, femCounts);
  if (geometryClassCount <= 0 && femClassCount <= 0) return 0;
  const LpPickRequest request(geometryClassCount, geometryClasses, femClassCount, femClasses);
  LpPickOutput out;
  out.resolve = true;
  out.elementPieceFlag = elementPieceFlag;
  out.elementPieceCount = elementPieceCount;
  out.elementPieces = elementPieces;
  out.kinds = kinds;
  out.ids = ids;
  long long counts[kPickBuckets] = {};
  int status = 0;
  if (!lpPickWalk(text, pieceFlag, request, "screenPickedEntitiesGet: Invalid subentity encountered", out, counts,
                  &status))
    return -1;
  lpPickWriteCounts(counts, geometryClassCount, geometryClasses, femClassCount, femClasses, geometryCounts, femCounts);
  return 0;
}
