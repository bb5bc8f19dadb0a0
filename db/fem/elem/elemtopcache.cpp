// Element topology cache, accessors and creation.
#include "db/fem/elem/elemtopcache.h"

#include "db/fem/elem/dbelem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "db/fem/elem/korvin25etop.h"
#include "db/util/dbhandle.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbfatal.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Holds topology definitions read from the database in an array sorted by code and serves the
// accessors from it. An accessor with an EtopSlot goes through etopFind, which tries the record it
// used last and then DbElemTopCacheLoad; on a miss that reads the row, and etopFill flattens it
// into a DbElemTopRecord. Loading can move records within the array, so a remembered pointer is
// checked by code or name before use, and callers must not keep one across a load. DbLastSqlCode
// carries the outcome of a load to etopMissing, which picks the status. DbFCreateElemTopology
// writes rows directly and does not enter them here.
DbElemTopRecord etopCache[DB_ETOP_CACHE_SIZE];
// The first etopCount records are valid and sorted by code. Setting it to 0 empties the cache but
// leaves the old contents in memory, where remembered pointers can still read them.
int etopCount = 0;

// One-entry caches of the accessors (the face accessors share one).
enum EtopSlot {
  ETOP_EDGE_DEF,
  ETOP_NODE_COORDS,
  ETOP_FACE,
  ETOP_TOP_DEF,
  ETOP_CODE_FROM_NAME,
  ETOP_NAME,
  ETOP_SHAPE,
  ETOP_DIMENS,
  ETOP_CORNERS,
  ETOP_MID_EDGE,
  ETOP_MID_FACE,
  ETOP_MID_BODY,
  ETOP_NNODES,
  ETOP_BY_NAME,
  ETOP_DEGEN_BY_NAME,
  ETOP_SLOT_COUNT
};
// These point into etopCache. After a sort or a restart the same place may hold another topology,
// which is why etopFind compares before it returns one.
const DbElemTopRecord* etopLast[ETOP_SLOT_COUNT];

// A binary search, correct just while the array is sorted by code.
const DbElemTopRecord* etopSearchCode(int code) {
  int lo = 0, hi = etopCount - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    if (etopCache[mid].code == code) return &etopCache[mid];
    if (etopCache[mid].code < code)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return nullptr;
}

// The array is not ordered by name, so this has to look at the records in turn.
const DbElemTopRecord* etopSearchName(const char* name) {
  for (int i = 0; i < etopCount; ++i)
    if (std::strcmp(etopCache[i].name, name) == 0) return &etopCache[i];
  return nullptr;
}

// The record must be zeroed beforehand; value arrays are filled just as far as the row reaches.
void etopFill(DbElemTopRecord& rec, const KdbRef<ElementTopology>& row) {
  rec.code = row->id();
  // Copies at most one character less than the field holds, so the zeroed last byte remains as
  // terminator.
  std::strncpy(rec.name, row->name().c_str(), sizeof rec.name - 1);
  rec.shape = row->shape();
  rec.corners = row->corners();
  rec.midEdgeNodes = row->midedges();
  rec.midFaceNodes = row->midfaces();
  rec.midBodyNodes = row->midbodies();
  rec.dimensionality = row->dimensionality();
  KdbRef<ElementTopology> degen = row->degenTopology();
  rec.degenerateCode = degen.isNull() ? 0 : degen->id();
  // Despite its name the row's edgeOrder holds the nodes per edge: the accessors report it less 1,
  // and DbFCreateElemTopology stores the order plus 1.
  rec.nodesPerEdge = row->edgeOrder();
  rec.edgesPerFace = row->faceEdges();
  rec.nodesPerFace = row->faceNodes();

  KdbVarArray<std::int32_t> edges = row->edges();
  const int nEdges = edges.getSize();
  // The stored values are cut to the array, while edgeCount comes from the full size. Readers
  // therefore compare positions with edgeValues.
  rec.edgeValues = std::min(nEdges, DB_ETOP_MAX_EDGE_VALUES);
  for (int i = 0; i < rec.edgeValues; ++i) rec.edges[i] = edges.get(i);
  // 24 values at 2 nodes per edge make 12 edges.
  rec.edgeCount = rec.nodesPerEdge > 0 ? nEdges / rec.nodesPerEdge : 0;

  KdbVarArray<std::int32_t> faces = row->faces();
  const int nFaces = faces.getSize();
  rec.faceValues = std::min(nFaces, DB_ETOP_MAX_FACE_VALUES);
  for (int i = 0; i < rec.faceValues; ++i) rec.faces[i] = faces.get(i);
  // Each face takes one leading value plus its edges and nodes: with 4 edges and 4 nodes that is
  // 9, so 54 values make 6 faces. The sum is formed in 64 bits because the counts are not checked
  // until further down.
  const std::int64_t perFace = std::int64_t{rec.edgesPerFace} + rec.nodesPerFace + 1;
  rec.faceCount = perFace > 0 ? static_cast<int>(nFaces / perFace) : 0;

  // The node count the row's counts make: a count that is negative, or a node count past the
  // node slots of an element record, is damage (no element of the topology could be held).
  const std::int64_t nodeCount = std::int64_t{rec.faceCount} * rec.midFaceNodes +
                                 std::int64_t{rec.edgeCount} * rec.midEdgeNodes + rec.midBodyNodes + rec.corners;
  // Mid-edge nodes count per edge and mid-face nodes per face, corners and mid-body nodes once: 12
  // edges with 1 each and 8 corners make 20. The limit is taken from the type of the element
  // record's own field, so it follows a change there.
  constexpr std::int64_t kSlots = std::numeric_limits<decltype(DbElemRecord::nodeCount)>::max();
  if (std::min({rec.corners, rec.midEdgeNodes, rec.midFaceNodes, rec.midBodyNodes, rec.dimensionality, rec.nodesPerEdge,
                rec.edgesPerFace, rec.nodesPerFace}) < 0 ||
      nodeCount > kSlots) {
    const std::string what = "the element topology " + std::to_string(rec.code) + " counts " +
                             std::to_string(rec.corners) + " corners, " + std::to_string(rec.midEdgeNodes) + ", " +
                             std::to_string(rec.midFaceNodes) + " and " + std::to_string(rec.midBodyNodes) +
                             " mid-edge, mid-face and mid-body nodes, " + std::to_string(nodeCount) +
                             " nodes in all, outside 0 to the " + std::to_string(kSlots) + " an element holds";
    dbDamaged(what.c_str());
  }
  rec.nodeCount = static_cast<int>(nodeCount);
  KdbVarArray<float> nodes = row->nodes();
  const int nNodes = nodes.getSize();
  rec.nodeValues = std::min(nNodes, DB_ETOP_MAX_NODE_VALUES);
  for (int i = 0; i < rec.nodeValues; ++i) rec.nodes[i] = nodes.get(i);
  rec.valuesPerNode2 = rec.dimensionality;
  // The row holds two node tables one after the other, and the second has dimensionality values
  // per node. What remains belongs to the first: 120 values for 20 nodes in 3 dimensions leave 120
  // / 20 - 3 = 3. Too few values would give a negative number, which becomes 0.
  rec.valuesPerNode1 = rec.nodeCount > 0 ? nNodes / rec.nodeCount - rec.dimensionality : 0;
  if (rec.valuesPerNode1 < 0) rec.valuesPerNode1 = 0;
}

// The accessor's record for a code (or, with code 0, a name).
const DbElemTopRecord* etopFind(EtopSlot slot, int code, const char* name) {
  // A non-zero code decides alone and the name is ignored. A failed load stores null, so the next
  // call tries again.
  const DbElemTopRecord* last = etopLast[slot];
  if (last && (code != 0 ? last->code == code : (name && std::strcmp(last->name, name) == 0))) return last;
  etopLast[slot] = DbElemTopCacheLoad(code, name);
  return etopLast[slot];
}

// Separates a database error from a topology that is not there; the latter gets the status chosen
// by the accessor.
int etopMissing(int notFound) {
  return DbLastSqlCode != 0 && DbLastSqlCode != DB_SQL_NOT_FOUND ? DB_STS_ETOP_LOAD_FAILED : notFound;
}

// The buffer of the caller must have room for the name and its terminator.
void etopCopyName(char* out, const DbElemTopRecord* rec) {
  if (out) std::memcpy(out, rec->name, std::strlen(rec->name) + 1);
}

// Accessor of one integer field by code.
int etopIntByCode(EtopSlot slot, int code, int* out, int DbElemTopRecord::*field) {
  // Code 0 makes the accessor forget its record and succeeds without writing *out.
  if (code == 0) {
    etopLast[slot] = nullptr;
    return 0;
  }
  const DbElemTopRecord* rec = etopFind(slot, code, nullptr);
  if (!rec) return etopMissing(DB_STS_ETOP_NOT_FOUND);
  if (out) *out = rec->*field;
  return 0;
}

// Face definition through the shared face cache.
const DbElemTopRecord* etopFace(int code, const char* name, int* status) {
  *status = 0;
  // Here code 0 without a name is an error, unlike in etopIntByCode, where it resets the accessor.
  if (code == 0 && !name) {
    *status = DB_STS_ETOP_DEF_NAME_NOT_FOUND;
    return nullptr;
  }
  const DbElemTopRecord* rec = etopFind(ETOP_FACE, code, name);
  if (!rec) *status = etopMissing(code == 0 ? DB_STS_ETOP_DEF_NAME_NOT_FOUND : DB_STS_ETOP_DEF_CODE_NOT_FOUND);
  return rec;
}

// Adds the values behind those already in the array and stops at the first failure. Without values
// the array is not touched.
KdbResult etopAppendFloats(VarArrayHandle& array, const float* values, int n) {
  if (n <= 0 || !values) return KdbResult();
  const int size = array.getSize();
  KdbResult r = array.setSize(size + n);
  for (int i = 0; r.isOk() && i < n; ++i) r = array.setNumber(size + i, static_cast<double>(values[i]));
  return r;
}

}  // namespace

// A code takes precedence over a name. With neither, the cache is emptied and null returned.
const DbElemTopRecord* DbElemTopCacheLoad(int code, const char* name) {
  if (code != 0) {
    if (const DbElemTopRecord* rec = etopSearchCode(code)) return rec;
  } else if (name) {
    if (const DbElemTopRecord* rec = etopSearchName(name)) return rec;
  } else {
    etopCount = 0;
    return nullptr;
  }
  // A full cache starts over; the accessors recheck the code of their record.
  if (etopCount >= DB_ETOP_CACHE_SIZE) etopCount = 0;
  // The record is built just behind the valid part and counted after it is complete, so a failed
  // load leaves no entry.
  DbElemTopRecord& rec = etopCache[etopCount];
  try {
    KdbRef<ElementTopology> row;
    KdbResult r =
        code != 0 ? ElementTopology::lookup(row, code) : kdbLookupKey(row, ElementTopologyname(name), Db::m_current);
    // Stored before the test, because etopMissing needs the reason of a failed lookup.
    DbLastSqlCode = r.SQLCode();
    if (!r.isOk()) return nullptr;
    std::memset(static_cast<void*>(&rec), 0, sizeof rec);
    try {
      etopFill(rec, row);
    }
    DB_CATCH_RETURN_ZERO
  } catch (const DbFatalError&) {
    // This handler must stand before the general one, which would turn a fatal error into an
    // ordinary failed load.
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return nullptr;
  }
  if (DbLastSqlCode != 0) return nullptr;
  // Sorting may move the new record and put another in the place rec refers to. The code is
  // therefore saved first and the record searched again.
  const int loaded = rec.code;
  ++etopCount;
  std::sort(etopCache, etopCache + etopCount,
            [](const DbElemTopRecord& a, const DbElemTopRecord& b) { return a.code < b.code; });
  return etopSearchCode(loaded);
}

// Clears the remembered pointers too, unlike the restart of a full cache, so the next access reads
// the database again.
void DbElemTopCacheReset() {
  etopCount = 0;
  for (auto& last : etopLast) last = nullptr;
  DbElemCreateForgetCaches();
}

// code is both input and output, and a null code makes the accessor forget its record. With code 0
// the name is the search key; otherwise it is a buffer that receives the name.
int DbFGetElemEdgeDef(int* code, char* name, int* edgeOrder, int* edgeCount, int* edgeTable) {
  if (!code) {
    etopLast[ETOP_EDGE_DEF] = nullptr;
    return 0;
  }
  if (*code == 0 && !name) return DB_STS_ETOP_DEF_NAME_NOT_FOUND;
  const DbElemTopRecord* rec = etopFind(ETOP_EDGE_DEF, *code, name);
  if (!rec) return etopMissing(*code == 0 ? DB_STS_ETOP_DEF_NAME_NOT_FOUND : DB_STS_ETOP_DEF_CODE_NOT_FOUND);
  *code = rec->code;
  etopCopyName(name, rec);
  if (edgeOrder) *edgeOrder = rec->nodesPerEdge - 1;
  if (edgeCount) *edgeCount = rec->edgeCount;
  if (edgeTable) {
    // Rows are at least 4 wide and padded with 0. With 2 nodes per edge the second edge reads
    // values 2 and 3 and fills entries 4 to 7 as {a, b, 0, 0}.
    const int stride = std::max(4, rec->nodesPerEdge);
    for (int e = 0; e < rec->edgeCount; ++e)
      for (int k = 0; k < stride; ++k) {
        const int at = e * rec->nodesPerEdge + k;
        edgeTable[e * stride + k] = k < rec->nodesPerEdge && at < rec->edgeValues ? rec->edges[at] : 0;
      }
  }
  return 0;
}

int DbFGetElemEdgeCount(int code, int* edgeCount) {
  // The definition read writes the code back, so it gets a local copy.
  int c = code;
  return DbFGetElemEdgeDef(&c, nullptr, nullptr, edgeCount, nullptr);
}

int DbFGetElemTopNodeCoords(int code, int* dimensionality, int* edgeOrder, int* nodeCount, float* values) {
  if (code == 0) {
    etopLast[ETOP_NODE_COORDS] = nullptr;
    return 0;
  }
  const DbElemTopRecord* rec = etopFind(ETOP_NODE_COORDS, code, nullptr);
  if (!rec) return etopMissing(DB_STS_ETOP_DEF_NAME_NOT_FOUND);
  if (dimensionality) *dimensionality = rec->dimensionality;
  if (edgeOrder) *edgeOrder = rec->nodesPerEdge - 1;
  if (nodeCount) *nodeCount = rec->nodeCount;
  if (values) {
    // The coordinates are the second node table, so the first is skipped: with 20 nodes and 3
    // values each, they start at 60. Each node yields 3 values, and a 2-dimensional topology gets
    // -1 as the third.
    const int base = rec->nodeCount * rec->valuesPerNode1;
    for (int n = 0; n < rec->nodeCount; ++n)
      for (int k = 0; k < 3; ++k) {
        const int at = base + n * rec->valuesPerNode2 + k;
        values[n * 3 + k] = k < rec->valuesPerNode2 && at < rec->nodeValues ? rec->nodes[at] : -1.0f;
      }
  }
  return 0;
}

int DbFGetElemFaceDef(int* code, char* name, int* faceCount, int* edgesPerFace, int* nodesPerFace, int* faceLeading,
                      int* faceEdgeTable, int* faceNodeTable) {
  if (!code) {
    etopLast[ETOP_FACE] = nullptr;
    return 0;
  }
  int status = 0;
  const DbElemTopRecord* rec = etopFace(*code, name, &status);
  if (!rec) return status;
  *code = rec->code;
  etopCopyName(name, rec);
  if (faceCount) *faceCount = rec->faceCount;
  if (edgesPerFace) *edgesPerFace = rec->edgesPerFace;
  if (nodesPerFace) *nodesPerFace = rec->nodesPerFace;
  // The face values hold the leading value of each face first, then for each face its edges
  // followed by its nodes. With 6 faces of 4 edges and 4 nodes the second face has its edges from
  // 6 + 8 = 14 and its nodes from 18.
  const int perFace = rec->edgesPerFace + rec->nodesPerFace;
  // Positions behind the stored values, possible when a long row was cut, read as 0.
  auto value = [rec](int at) { return at < rec->faceValues ? rec->faces[at] : 0; };
  if (faceLeading)
    for (int f = 0; f < rec->faceCount; ++f) faceLeading[f] = value(f);
  if (faceEdgeTable) {
    // The row widths here and for the nodes below are those that subNodesLoad works out for
    // itself; change them together.
    const int stride = std::max(4, rec->edgesPerFace);
    for (int f = 0; f < rec->faceCount; ++f)
      for (int k = 0; k < stride; ++k)
        faceEdgeTable[f * stride + k] = k < rec->edgesPerFace ? value(rec->faceCount + f * perFace + k) : 0;
  }
  if (faceNodeTable) {
    const int stride = std::max(16, rec->nodesPerFace);
    for (int f = 0; f < rec->faceCount; ++f)
      for (int k = 0; k < stride; ++k)
        faceNodeTable[f * stride + k] =
            k < rec->nodesPerFace ? value(rec->faceCount + f * perFace + rec->edgesPerFace + k) : 0;
  }
  return 0;
}

int DbFGetElemFaceCount(int code, int* faceCount) {
  int status = 0;
  // Uses the face slot shared with DbFGetElemFaceDef, so asking for counts and then tables of one
  // topology finds the same record.
  const DbElemTopRecord* rec = etopFace(code, nullptr, &status);
  if (rec && faceCount) *faceCount = rec->faceCount;
  return status;
}

int DbFGetElemFaceNodeCount(int code, int* nodesPerFace) {
  int status = 0;
  const DbElemTopRecord* rec = etopFace(code, nullptr, &status);
  if (rec && nodesPerFace) *nodesPerFace = rec->nodesPerFace;
  return status;
}

int DbFGetElemTopDef(int* code, char* name, int* dimensionality, int* edgeOrder, int* nodeCount, int* shape,
                     int* degenerateCode, int* corners, int* midEdgeNodes, int* midFaceNodes, int* midBodyNodes,
                     int* edgeCount, int* faceCount, int* edgesPerFace, int* nodesPerFace, int* valuesPerNode1,
                     int* valuesPerNode2, int* edgeTable, int* faceLeading, int* faceTable, float* nodeTable1,
                     float* nodeTable2) {
  // Gives the whole definition; null outputs are skipped. The tables are copied as stored, without
  // the padding of the edge, face and coordinate accessors, so their rows are as wide as the
  // counts say.
  if (!code) {
    etopLast[ETOP_TOP_DEF] = nullptr;
    return 0;
  }
  if (*code == 0 && !name) return DB_STS_ETOP_DEF_NAME_NOT_FOUND;
  const DbElemTopRecord* rec = etopFind(ETOP_TOP_DEF, *code, name);
  if (!rec) return etopMissing(*code == 0 ? DB_STS_ETOP_DEF_NAME_NOT_FOUND : DB_STS_ETOP_DEF_CODE_NOT_FOUND);
  *code = rec->code;
  etopCopyName(name, rec);
  auto put = [](int* out, int v) {
    if (out) *out = v;
  };
  put(dimensionality, rec->dimensionality);
  put(edgeOrder, rec->nodesPerEdge - 1);
  put(nodeCount, rec->nodeCount);
  put(shape, rec->shape);
  put(degenerateCode, rec->degenerateCode);
  put(corners, rec->corners);
  put(midEdgeNodes, rec->midEdgeNodes);
  put(midFaceNodes, rec->midFaceNodes);
  put(midBodyNodes, rec->midBodyNodes);
  put(edgeCount, rec->edgeCount);
  put(faceCount, rec->faceCount);
  put(edgesPerFace, rec->edgesPerFace);
  put(nodesPerFace, rec->nodesPerFace);
  put(valuesPerNode1, rec->valuesPerNode1);
  put(valuesPerNode2, rec->valuesPerNode2);
  if (edgeTable) std::copy(rec->edges, rec->edges + rec->edgeValues, edgeTable);
  // Splits the face values into leading values and the rest: for 6 faces of 4 edges and 4 nodes, 6
  // and 48. The minimum keeps the split inside the stored part.
  const int leading = std::min(rec->faceCount, rec->faceValues);
  if (faceLeading) std::copy(rec->faces, rec->faces + leading, faceLeading);
  if (faceTable) std::copy(rec->faces + leading, rec->faces + rec->faceValues, faceTable);
  // The first node table ends here and the second begins.
  const int first = std::min(rec->nodeCount * rec->valuesPerNode1, rec->nodeValues);
  if (nodeTable1) std::copy(rec->nodes, rec->nodes + first, nodeTable1);
  if (nodeTable2) std::copy(rec->nodes + first, rec->nodes + rec->nodeValues, nodeTable2);
  return 0;
}

int DbFGetElemTopCodeFromName(const char* name, int* code) {
  if (!name) {
    etopLast[ETOP_CODE_FROM_NAME] = nullptr;
    return 0;
  }
  const DbElemTopRecord* rec = etopFind(ETOP_CODE_FROM_NAME, 0, name);
  if (!rec) return etopMissing(DB_STS_ETOP_NAME_NOT_FOUND);
  if (code) *code = rec->code;
  return 0;
}

int DbFGetElemTopName(int code, char* name) {
  if (code == 0) {
    etopLast[ETOP_NAME] = nullptr;
    return 0;
  }
  const DbElemTopRecord* rec = etopFind(ETOP_NAME, code, nullptr);
  if (!rec) return etopMissing(DB_STS_ETOP_NOT_FOUND);
  etopCopyName(name, rec);
  return 0;
}

int DbFGetElemTopShape(int code, int* shape) { return etopIntByCode(ETOP_SHAPE, code, shape, &DbElemTopRecord::shape); }
int DbFGetElemDimens(int code, int* dimensionality) {
  return etopIntByCode(ETOP_DIMENS, code, dimensionality, &DbElemTopRecord::dimensionality);
}
int DbFGetElemTopNCorner(int code, int* corners) {
  return etopIntByCode(ETOP_CORNERS, code, corners, &DbElemTopRecord::corners);
}
int DbFGetElemTopNMidEdge(int code, int* midEdgeNodes) {
  return etopIntByCode(ETOP_MID_EDGE, code, midEdgeNodes, &DbElemTopRecord::midEdgeNodes);
}
int DbFGetElemTopNMidFace(int code, int* midFaceNodes) {
  return etopIntByCode(ETOP_MID_FACE, code, midFaceNodes, &DbElemTopRecord::midFaceNodes);
}
int DbFGetElemTopNMidBody(int code, int* midBodyNodes) {
  return etopIntByCode(ETOP_MID_BODY, code, midBodyNodes, &DbElemTopRecord::midBodyNodes);
}
int DbFGetElemTopNNodes(int code, int* nodeCount) {
  return etopIntByCode(ETOP_NNODES, code, nodeCount, &DbElemTopRecord::nodeCount);
}

int DbFGetElemTopByName(const char* name, int* code, int* shape, int* nodeCount) {
  if (!name) {
    etopLast[ETOP_BY_NAME] = nullptr;
    return 0;
  }
  const DbElemTopRecord* rec = etopFind(ETOP_BY_NAME, 0, name);
  if (!rec) return etopMissing(DB_STS_ETOP_NAME_NOT_FOUND);
  if (code) *code = rec->code;
  if (shape) *shape = rec->shape;
  if (nodeCount) *nodeCount = rec->nodeCount;
  return 0;
}

int DbFGetElemDegenTopByName(const char* name, int* degenerateCode, char* degenerateName, int* nodeCount) {
  if (!name) {
    etopLast[ETOP_DEGEN_BY_NAME] = nullptr;
    return 0;
  }
  const DbElemTopRecord* rec = etopFind(ETOP_DEGEN_BY_NAME, 0, name);
  if (!rec) return etopMissing(DB_STS_ETOP_NAME_NOT_FOUND);
  // The code is copied out before the second lookup, since loading may sort or restart the array
  // and rec would then show another topology.
  const int degen = rec->degenerateCode;
  const DbElemTopRecord* d = degen != 0 ? DbElemTopCacheLoad(degen, nullptr) : nullptr;
  if (!d) return etopMissing(DB_STS_ETOP_NAME_NOT_FOUND);
  if (degenerateCode) *degenerateCode = d->code;
  etopCopyName(degenerateName, d);
  if (nodeCount) *nodeCount = d->nodeCount;
  return 0;
}

int DbFGetElemTopologyData(int n, const int* codes, int* shapes, int* nodeCounts) {
  // Unknown codes and code 0 give 0 in both outputs without an error. The fields are copied at
  // once, before the next load can move the record.
  for (int i = 0; i < n && codes; ++i) {
    const DbElemTopRecord* rec = codes[i] != 0 ? DbElemTopCacheLoad(codes[i], nullptr) : nullptr;
    if (shapes) shapes[i] = rec ? rec->shape : 0;
    if (nodeCounts) nodeCounts[i] = rec ? rec->nodeCount : 0;
  }
  return 0;
}

int DbCountElemTopologies(int* count) {
  const int n = ElementTopology::getCount();
  if (count) *count = n;
  return 0;
}

// Writes at most n codes. Running out of rows is the normal end and counts as SQL code 0; entries
// behind the last row are not written.
int DbFGetElemTopologyIds(int n, int* codes) {
  try {
    KdbIter<ElementTopology> it;
    KdbResult r = ElementTopology::getAll(it);
    KdbRef<ElementTopology> row;
    for (int i = 0; r.isOk() && i < n; ++i) {
      r = it.next(row);
      if (r.isOk()) codes[i] = row->id();
    }
    DbLastSqlCode = r.SQLCode() == DB_SQL_NOT_FOUND ? 0 : r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFCreateElemTopology(int code, const char* name, int dimensionality, int edgeOrder, int nodeCount, int corners,
                          int midEdgeNodes, int midFaceNodes, int midBodyNodes, int edgeCount, int faceCount,
                          int edgesPerFace, int nodesPerFace, int valuesPerNode1, int valuesPerNode2, int shape,
                          int degenerateCode, const int* edgeTable, const int* faceLeading, const int* faceTable,
                          const float* nodeTable1, const float* nodeTable2) {
  KdbResult r;
  try {
    KdbRef<ElementTopology> degen;
    // A degenerate topology that does not exist is simply left unset, and etopFill later reads
    // that as code 0.
    const bool haveDegen = ElementTopology::lookup(degen, degenerateCode).isOk();
    KdbRef<ElementTopology> row;
    r = ElementTopology::insert(row, code);
    if (r.isOk()) r = row->set_name(name ? name : "");
    // Keeps the first failure. The setter in the argument has already run when step looks at r, so
    // after a failure later setters still execute and just their results are dropped.
    auto step = [&r](const KdbResult& s) {
      if (r.isOk()) r = s;
    };
    if (r.isOk()) {
      step(row->set_shape(shape));
      step(row->set_corners(corners));
      step(row->set_midedges(midEdgeNodes));
      step(row->set_midfaces(midFaceNodes));
      step(row->set_midbodies(midBodyNodes));
      step(row->set_dimensionality(dimensionality));
      // A topology may be its own degenerate form. The lookup above came before the insert, so the
      // new row itself is used for the link.
      if (degenerateCode == code)
        step(row->set_degenTopology(row));
      else if (haveDegen)
        step(row->set_degenTopology(degen));
      // Stores nodes per edge, the form etopFill reads: order 1 becomes 2. The edge table length
      // uses the same sum.
      step(row->set_edgeOrder(edgeOrder + 1));
      if (edgeCount != 0) {
        KdbVarArray<std::int32_t> edges = row->edges();
        step(DbVarArrayAppend(edges, edgeTable, edgeCount * (edgeOrder + 1)));
      }
      step(row->set_faceEdges(edgesPerFace));
      step(row->set_faceNodes(nodesPerFace));
      if (faceCount != 0) {
        KdbVarArray<std::int32_t> faces = row->faces();
        // Leading values must go in before the edge and node numbers, since readers find each part
        // by its position.
        step(DbVarArrayAppend(faces, faceLeading, faceCount));
        step(DbVarArrayAppend(faces, faceTable, faceCount * (edgesPerFace + nodesPerFace)));
      }
      KdbVarArray<float> nodes = row->nodes();
      // The first node table precedes the second for the same reason: DbFGetElemTopNodeCoords
      // skips nodeCount * valuesPerNode1 values to reach the coordinates.
      if (valuesPerNode1 != 0) step(etopAppendFloats(nodes, nodeTable1, nodeCount * valuesPerNode1));
      if (valuesPerNode2 != 0) step(etopAppendFloats(nodes, nodeTable2, nodeCount * valuesPerNode2));
      step(row.update());
    }
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during insert - element_topology",
                          "DbAlert during insert - element_topology", 0);
}

// Takes shape and node count by value and hands on their addresses, as the called routine works
// with pointers.
int FemGetKorvin25Etop(int shape, int nodeCount, int* code) { return FEM_GET_KORVIN25_ETOP(&shape, &nodeCount, code); }
