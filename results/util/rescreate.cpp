/*
 * Stores caller-supplied nodal or element values in the results database as a new result type
 * under an existing result case and layer. The creation functions check the case and layer, create
 * the type, save the rows between the two bulk calls and then look up the ids of the new names for
 * the caller. Element values take an extra path first: each set needs an element position, made
 * once per topology and kept in a cache that lives for one call. That path runs before the type is
 * created, so an element that cannot be resolved leaves no new type behind.
 */
#include "results/util/rescreate.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/results/resaccess/resdatabulk.h"
#include "db/results/resaccess/respos.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resload/dbsubcase.h"
#include "fem/elemtopo.h"
#include "fem/shapefn.h"
#include "results/DataRegister/drsave.h"
#include "results/util/resextract.h"
#include "results/util/resutlcid.h"

namespace {

// The element-position coordinate type of a shape.
int coordinateType(int shape) {
  // The value goes to DbFCreateElemPositions together with the points; a shape not listed here
  // falls to 1.
  switch (shape) {
    case 3:
      return 2;
    case 5:
    case 6:
      return 3;
    default:
      return 1;
  }
}

// Checks the result case and the layer and creates the result type.
int prepare(const int ids[5], const char* primary, const char* secondary, int dataType, int* resultCase,
            int* resultType) {
  // Both lookups come before the creation, so an unknown result case or layer returns before a
  // type is made. The layer attributes are read just to prove that the layer exists.
  if (const int st = DbGetResultCaseId(ids[0], ids[1], resultCase)) return st;
  LayerPosRec layer{};
  layer.id = ids[4];
  if (ids[4] <= 0 || DbGetLayerPosAttrs(&layer) != 0) return RESUTL_STS_NO_LAYER;
  char p[80], s[80];
  // The labels are passed as fields of 80 characters padded with blanks, not as terminated
  // strings. At most 79 characters are copied, so the last one stays a blank: a 6 character name
  // is followed by 74 blanks, and a null name gives an all-blank field.
  std::memset(p, ' ', sizeof p);
  std::memset(s, ' ', sizeof s);
  std::memcpy(p, primary ? primary : "", std::min<size_t>(primary ? std::strlen(primary) : 0, 79));
  std::memcpy(s, secondary ? secondary : "", std::min<size_t>(secondary ? std::strlen(secondary) : 0, 79));
  const int form = 1, unit = 0;
  return DbFCreateResTypes(1, p, s, &dataType, &form, "Result_Utilities", &unit, resultType);
}

// Looks the ids up by name, since the creation call hands back the result type id alone. The
// primary comes first because its id is an argument of the secondary lookup. A lookup that fails
// leaves its slot in ids as the caller set it.
void writeBackIds(int ids[5], const char* primary, const char* secondary) {
  int pri = 0, sec = 0;
  if (DbGetPriResId(primary ? primary : "", &pri) == 0) ids[2] = pri;
  if (DbGetSecResId(pri, secondary ? secondary : "", &sec) == 0) ids[3] = sec;
}

// The kind and frame of the stored systems.
void frameArrays(int frameId, size_t n, std::vector<int>* kinds, std::vector<int>* frames) {
  // The vector and tensor saves take one kind and one frame per row. Frame id 7 with two rows
  // gives kinds 3, 3 and frames 7, 7; frame id -1 gives kinds 1, 1 and frames 0, 0.
  const int kind = frameId == 0 ? 0 : frameId > 0 ? 3 : 1;
  kinds->assign(n, kind);
  frames->assign(n, frameId > 0 ? frameId : 0);
}

// The cached row of the element's topology: its centroid position, or a
// position for each node of its layout; made when the topology is new.
int positionRow(ResUtlElemPositionCache* cache, int elementId, bool centroid, std::vector<int>** row) {
  int topology = 0;
  if (const int st = DbFGetElemEtop(1, &elementId, &topology)) return st;
  // Centroid and node rows sit in separate maps because one topology can need both, and their
  // lengths differ.
  auto& rows = centroid ? cache->centroids : cache->nodes;
  auto it = rows.find(topology);
  if (it == rows.end()) {
    int shape = 0, nodeCount = 0;
    if (const int st = DbFGetElemTopologyData(1, &topology, &shape, &nodeCount)) return st;
    std::vector<float> coords;
    int n = 1;
    if (centroid) {
      coords.assign(4, 0.0f);
      ElemTopoShapeInfo(shape, coords.data());
    } else {
      // Checked before the buffer is sized from nodeCount, so a zero or negative count never
      // reaches the allocation.
      if (nodeCount < 1 || nodeCount > 64) return RESUTL_STS_REQUEST_MISFIT;
      n = nodeCount;
      coords.assign(4 * static_cast<size_t>(n), 0.0f);
      if (const int st = ResUtlCopyNodeLayout(shape, nodeCount, coords.data())) return st;
    }
    std::vector<int> made(static_cast<size_t>(n), 0);
    if (const int st = DbFCreateElemPositions(n, coordinateType(shape), coords.data(), made.data())) return st;
    // The row enters the cache only after the positions were created, so a topology that failed is
    // tried afresh next time. Entries of a std::map do not move when others are added, which keeps
    // the returned row pointer valid as long as the cache lives.
    it = rows.emplace(topology, std::move(made)).first;
  }
  *row = &it->second;
  return 0;
}

}  // namespace

int ResUtlElemCentroidPosition(ResUtlElemPositionCache* cache, int elementId, int* position) {
  std::vector<int>* row = nullptr;
  if (const int st = positionRow(cache, elementId, true, &row)) return st;
  *position = (*row)[0];
  return 0;
}

int ResUtlElemNodePositions(ResUtlElemPositionCache* cache, int elementId, int sets, int* positions) {
  std::vector<int>* row = nullptr;
  if (const int st = positionRow(cache, elementId, false, &row)) return st;
  // With a row of 8 nodes, sets 3 copies the first three positions, while 0 or 9 is refused before
  // the output is touched.
  if (sets < 1 || sets > static_cast<int>(row->size())) return RESUTL_STS_REQUEST_MISFIT;
  std::copy_n(row->begin(), sets, positions);
  return 0;
}

int ResDbBeginBulkWrite() { return 0; }

int ResDbEndBulkWrite() {
  resultsDataBulkIO();
  return 0;
}

int ResUtlCopyNodeLayout(int shape, int nodeCount, float* buffer) {
  const ElemParamPoint* layout = nullptr;
  const int st = ElemTopoNodeLayout(shape, nodeCount, &layout);
  // Without a layout the buffer is left as it was. Node k fills four floats from index 4k, so node
  // 2 takes 8 to 11 and the buffer must hold 4 * nodeCount floats.
  if (layout)
    for (int k = 0; k < nodeCount; ++k) std::copy_n(layout[k], 4, buffer + 4 * static_cast<size_t>(k));
  return st;
}

int ResUtlCreateNodalResult(int ids[5], const char* primary, const char* secondary, int count, const int* nodeIds,
                            const char* frameText, int dataType, const float* values) {
  // Tested here as well as in the function called below, so that an empty request is reported
  // ahead of a bad frame text.
  if (count <= 0) return RESUTL_STS_NO_NODES;
  int frameId = 0;
  if (const int st = ResUtlCidParser(frameText, &frameId)) return st;
  return ResUtlCCreateNodalResult(ids, primary, secondary, count, nodeIds, frameId, dataType, values);
}

int ResUtlCCreateNodalResult(int ids[5], const char* primary, const char* secondary, int count, const int* nodeIds,
                             int frameId, int dataType, const float* values) {
  if (count <= 0) return RESUTL_STS_NO_NODES;
  int resultCase = 0, resultType = 0;
  if (const int st = prepare(ids, primary, secondary, dataType, &resultCase, &resultType)) return st;
  int st = 0;
  try {
    const size_t n = static_cast<size_t>(count);
    std::vector<int> layers(n, ids[4]), kinds, frames;
    frameArrays(frameId, n, &kinds, &frames);
    ResDbBeginBulkWrite();
    // Another data type falls through with st still 0: the result type exists by now, but no rows
    // are saved for it.
    if (dataType == 1)
      st = DrSaveNodalScalarResults(count, resultType, resultCase, layers.data(), nodeIds, values);
    else if (dataType == 2)
      st = DrSaveNodalVectorResults(count, resultType, resultCase, layers.data(), nodeIds, frames.data(), kinds.data(),
                                    values);
    else if (dataType == 3)
      st = DrSaveNodalTensorResults(count, resultType, resultCase, layers.data(), nodeIds, frames.data(), kinds.data(),
                                    values);
    ResDbEndBulkWrite();
  } catch (const std::bad_alloc&) {
    return RESUTL_STS_NO_MEMORY;
  }
  writeBackIds(ids, primary, secondary);
  return st;
}

int ResUtlCreateElemResult(int ids[5], const char* primary, const char* secondary, int count, const int* elemIds,
                           const char* frameText, int dataType, const char* location, const int* setsPerElement,
                           const float* values) {
  int frameId = 0;
  if (const int st = ResUtlCidParser(frameText, &frameId)) return st;
  return ResUtlCreateElemResultWorker(ids, primary, secondary, count, elemIds, frameId, dataType, location,
                                      setsPerElement, values);
}

int ResUtlCCreateElemResult(int ids[5], const char* primary, const char* secondary, int count, const int* elemIds,
                            int frameId, int valuesPerSet, int dataType, const char* location,
                            const int* setsPerElement, const float* values) {
  const bool centroid = location && (location[0] == 'c' || location[0] == 'C');
  long sets = 0;
  // Rebuilds the length of values, which is not passed in. Set counts 2, 0 and 3 with 3 values per
  // set give 5 sets and 15 floats; a negative count adds nothing, matching the worker, which skips
  // such elements.
  for (int i = 0; i < count; ++i) sets += centroid ? 1 : std::max(setsPerElement ? setsPerElement[i] : 0, 0);
  std::vector<float> copy;
  try {
    // valuesPerSet just sizes this copy, while the worker goes by dataType, so the two must agree:
    // 1, 3 or 6 values for types 1, 2 or 3.
    copy.assign(values, values + sets * std::max(valuesPerSet, 0));
  } catch (const std::bad_alloc&) {
    return RESUTL_STS_NO_MEMORY;
  }
  return ResUtlCreateElemResultWorker(ids, primary, secondary, count, elemIds, frameId, dataType, location,
                                      setsPerElement, copy.data());
}

int ResUtlCreateElemResultWorker(int ids[5], const char* primary, const char* secondary, int count, const int* elemIds,
                                 int frameId, int dataType, const char* location, const int* setsPerElement,
                                 const float* values) {
  if (count <= 0) return RESUTL_STS_NO_ELEMENTS;
  const char letter = location ? location[0] : '\0';
  const bool centroid = letter == 'c' || letter == 'C';
  // Only the first letter of the location counts, in either case; a null location is refused like
  // an unknown letter.
  if (!centroid && letter != 'n' && letter != 'N') return RESUTL_STS_BAD_ELEM_LOCATION;
  int resultCase = 0;
  // prepare repeats the case and layer checks later; making them here first returns before element
  // positions are created in the database.
  if (const int st = DbGetResultCaseId(ids[0], ids[1], &resultCase)) return st;
  LayerPosRec layer{};
  layer.id = ids[4];
  if (ids[4] <= 0 || DbGetLayerPosAttrs(&layer) != 0) return RESUTL_STS_NO_LAYER;
  // The sets and their positions are resolved before the result type is made.
  std::vector<int> elementOfSet, positions;
  ResUtlElemPositionCache cache;
  try {
    for (int i = 0; i < count; ++i) {
      const int sets = centroid ? 1 : (setsPerElement ? setsPerElement[i] : 0);
      // An element without sets has no place in values either: the next element's values follow
      // directly.
      if (sets <= 0) continue;
      const size_t first = positions.size();
      // The address into positions is taken after the resize and used for this one call, since the
      // next resize may move the array.
      positions.resize(first + static_cast<size_t>(sets));
      const int st = centroid ? ResUtlElemCentroidPosition(&cache, elemIds[i], &positions[first])
                              : ResUtlElemNodePositions(&cache, elemIds[i], sets, &positions[first]);
      if (st) return st;
      // Keeps one element id per set, in step with positions: elements 10 and 11 with 2 and 1 sets
      // give 10, 10, 11.
      elementOfSet.insert(elementOfSet.end(), static_cast<size_t>(sets), elemIds[i]);
    }
  } catch (const std::bad_alloc&) {
    return RESUTL_STS_NO_MEMORY;
  }
  int resultType = 0;
  if (const int st = prepare(ids, primary, secondary, dataType, &resultCase, &resultType)) return st;
  // From here on n counts sets, not elements, and the parallel arrays handed to the save have that
  // length.
  const int n = static_cast<int>(positions.size());
  int st = 0;
  try {
    std::vector<int> layers(static_cast<size_t>(n), ids[4]), kinds, frames;
    frameArrays(frameId, static_cast<size_t>(n), &kinds, &frames);
    ResDbBeginBulkWrite();
    if (dataType == 1)
      st = DrSaveElemScalarResults(n, resultType, resultCase, layers.data(), positions.data(), elementOfSet.data(),
                                   values);
    else if (dataType == 2)
      st = DrSaveElemVectorResults(n, resultType, resultCase, layers.data(), positions.data(), elementOfSet.data(),
                                   frames.data(), kinds.data(), values);
    else if (dataType == 3)
      st = DrSaveElemTensorResults(n, resultType, resultCase, layers.data(), positions.data(), elementOfSet.data(),
                                   frames.data(), kinds.data(), values);
    ResDbEndBulkWrite();
  } catch (const std::bad_alloc&) {
    return RESUTL_STS_NO_MEMORY;
  }
  writeBackIds(ids, primary, secondary);
  return st;
}
