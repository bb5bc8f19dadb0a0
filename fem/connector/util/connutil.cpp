/*
 * Finds the shell element behind a list of grids or under a point, finds the node nearest a point,
 * and keeps the properties of spot welds and fasteners as one stored value per (region, word).
 * Creation builds fresh records through the cuWrite helpers, while a change goes through
 * cuReplace, which copies the stored record, alters it and writes it back. Reading fetches the
 * region's kind text first, since that decides which words to fetch and where they land in the
 * caller's arrays. Create and modify report a failure through the message system and return the
 * same status; reading returns its status without a message.
 */
#include "fem/connector/util/connutil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "db/fa/mp/dbmaterial.h"
#include "db/fa/mp/dbmatmodify.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/pref/dbpref.h"
#include "fem/connector/util/conncandidates.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"
#include "utilities/sys/stubs.h"

namespace {

constexpr int cuMaxGrids = 8;
constexpr int cuMaxPatchGrids = 32;
// The matching below reads three leading words and then up to eight node ids, so index 3 + 7 = 10
// is the highest one it looks at.
constexpr int cuElemRecordWords = 70;
constexpr int cuMsgOrigin = 2000000;
constexpr int cuMsgType = 4;
// Used when the tolerance preference cannot be read.
constexpr float cuDefaultTolerance = 0.005f;

// Counts the entries before the first one that is zero or negative: {12, 15, 0, 9} gives 2. A list
// that fills max entries needs no terminator, because the bound is tested before the entry is
// read.
int cuLeadingGrids(const int* grids, int max) {
  int n = 0;
  while (n < max && grids[n] > 0) ++n;
  return n;
}

// Reports a failed creation or change through the message system.
int cuReport(int status, const char* materialName, const char* regionName) {
  // The missing-material status is translated to a separate message number that takes the material
  // name. The fastener status is itself the message number and takes the region name.
  if (status == CONN_STS_MATERIAL_MISSING) {
    const char* strings[1] = {materialName ? materialName : ""};
    MsgToFormC(CONN_MSG_MATERIAL_MISSING, cuMsgType, cuMsgOrigin, nullptr, nullptr, 1, strings);
  } else if (status == CONN_STS_FASTENER_MATERIAL) {
    const char* strings[1] = {regionName ? regionName : ""};
    MsgToFormC(CONN_STS_FASTENER_MATERIAL, cuMsgType, cuMsgOrigin, nullptr, nullptr, 1, strings);
  } else {
    MsgToFormC(status, cuMsgType, cuMsgOrigin, nullptr, nullptr, 0, nullptr);
  }
  // The status comes back unchanged so that a caller can report and return in one statement.
  return status;
}

// Zeroes the record first, so the value fields a writer does not set stay 0. The type goes with
// the field that holds the value: 1 and 2 use realValues, 3 intValue, 4 charValue, 5 materialId,
// and 9 intValue together with fieldId.
DbPhysPropValueRecord cuValue(int region, int word, int type) {
  DbPhysPropValueRecord r{};
  r.regionId = region;
  r.physPropId = word;
  r.dataType = static_cast<std::int8_t>(type);
  return r;
}

int cuWriteReal(int region, int word, float v) {
  DbPhysPropValueRecord r = cuValue(region, word, 1);
  r.realValues[0] = v;
  return DbMemInsertPropValue(&r);
}
int cuWriteVector(int region, int word, const float* v) {
  DbPhysPropValueRecord r = cuValue(region, word, 2);
  for (int k = 0; k < 3; ++k) r.realValues[k] = v[k];
  return DbMemInsertPropValue(&r);
}
int cuWriteInt(int region, int word, int v) {
  DbPhysPropValueRecord r = cuValue(region, word, 3);
  r.intValue = v;
  return DbMemInsertPropValue(&r);
}
// A positive value is stored twice, as the integer and as a field id: 7 gives intValue 7 and
// fieldId 7, while 0 leaves fieldId at 0. FemConnUGetConnector relies on this when it prefers a
// positive fieldId.
int cuWriteFieldInt(int region, int word, int v) {
  DbPhysPropValueRecord r = cuValue(region, word, 9);
  r.intValue = v;
  if (v > 0) r.fieldId = v;
  return DbMemInsertPropValue(&r);
}
int cuWriteText(int region, int word, const char* text) {
  DbPhysPropValueRecord r = cuValue(region, word, 4);
  // One byte less than the field is copied, so the zero set by cuValue remains as terminator;
  // longer text is cut without an error.
  std::strncpy(r.charValue, text ? text : "", sizeof r.charValue - 1);
  return DbMemInsertPropValue(&r);
}
int cuWriteMaterial(int region, int word, int material) {
  DbPhysPropValueRecord r = cuValue(region, word, 5);
  r.materialId = material;
  return DbMemInsertPropValue(&r);
}

// Material of a spot weld: 0 without a name.
int cuWeldMaterial(const char* name, int* id) {
  *id = 0;
  // A null name is accepted as "no material" with status 0. A name that is given must be found,
  // otherwise the lookup's status goes back to the caller.
  return name ? DbGetMaterialIdByName(name, id) : 0;
}

// Material of a fastener: 0 for the text "None", else the named one.
int cuFastenerMaterial(const char* materialName, const char* text, int* id) {
  *id = 0;
  // The text "None" wins over a material name, which is then not looked up.
  if (text && std::strcmp(text, "None") == 0) return 0;
  // A null name and every lookup failure become the same status, the one for which cuReport names
  // the region.
  if (!materialName || DbGetMaterialIdByName(materialName, id) != 0) return CONN_STS_FASTENER_MATERIAL;
  return 0;
}

// Copies the stored value, lets `change` set its fields and writes it back.
template <class F>
int cuReplace(int region, int word, F change) {
  // Working on a full copy keeps the fields that the change does not touch, and the values survive
  // the delete that FemConnUReplacePropValue does before its insert. If the copy fails, nothing is
  // changed.
  DbPhysPropValueRecord r{};
  if (const int st = FemConnUCopyPropValue(region, word, &r)) return st;
  change(r);
  return FemConnUReplacePropValue(&r);
}

void cuSetText(DbPhysPropValueRecord& r, const char* text) {
  // The record still holds the old text here. Clearing the whole field also zeroes the last byte,
  // which the copy below never reaches, so the text stays terminated.
  std::memset(r.charValue, 0, sizeof r.charValue);
  std::strncpy(r.charValue, text ? text : "", sizeof r.charValue - 1);
}

int cuMaterialName(int regionId, int word, char* name) {
  const DbPhysPropValueRecord* v = nullptr;
  if (const int st = DbMemGetPropValue(regionId, word, &v)) return st;
  name[0] = '\0';
  // A region without a material is not an error: the name stays empty and the status is 0.
  return v->materialId > 0 ? DbGetMaterialNameById(v->materialId, name) : 0;
}

}  // namespace

int FemConnUGetElemFromGrids(const int* grids, int* element) {
  *element = 0;
  const int n = cuLeadingGrids(grids, cuMaxGrids);
  if (n == 0) return CONN_STS_NO_ELEMENT;
  std::vector<int> counts(static_cast<size_t>(n), 0);
  int missing = 0;
  if (const int st = DbMemGetElemRecord(n, grids, counts.data(), &missing)) return st;
  // The result arrays are sized for the grid with the most elements. With counts 3, 1 and 2, c is
  // 3 and each array gets 3 * 3 = 9 integers. n is at least 1 here, so the maximum exists.
  const int c = *std::max_element(counts.begin(), counts.end());
  if (c <= 0) return CONN_STS_NO_ELEMENT;
  const unsigned bytes = static_cast<unsigned>(sizeof(int) * static_cast<size_t>(n) * c);
  int* elems = static_cast<int*>(MEM_ALLOC(MEM_APPL_RES, bytes));
  int* positions = static_cast<int*>(MEM_ALLOC(MEM_APPL_RES, bytes));
  int status = CONN_STS_NO_ELEMENT;
  if (!elems || !positions) {
    status = CONN_STS_NO_MEMORY;
  } else if (const int st = DbFGetElemsUsingNodesWithPos(n, grids, c, counts.data(), elems, positions)) {
    status = st;
  } else {
    // Searching the first grid's elements is enough, since a match must contain that grid.
    // Position 1 means the grid is the element's first node, so a quadrilateral 6, 7, 8, 5 is
    // passed over for the list 5, 6, 7.
    for (int k = 0; k < counts[0]; ++k) {
      if (positions[k] != 1) continue;
      int record[cuElemRecordWords] = {elems[k]};
      if (DbFGetElemRecord(record) != 0) continue;
      // Word 2 must be 3 or 4, the triangle and quadrilateral shapes, and word 1, the node count,
      // must cover the list. An element may have more nodes than the list: the grids 5, 6, 7 match
      // a quadrilateral 5, 6, 7, 8.
      if ((record[2] != 3 && record[2] != 4) || record[1] < n) continue;
      bool same = true;
      for (int i = 0; i < n && same; ++i) same = record[3 + i] == grids[i];
      if (same) {
        *element = elems[k];
        status = 0;
        break;
      }
    }
  }
  // Each buffer is tested on its own because one allocation may succeed while the other fails.
  if (elems) MEM_FREE(MEM_APPL_RES, elems);
  if (positions) MEM_FREE(MEM_APPL_RES, positions);
  return status;
}

int FemConnUGetElemAtGridPoint(const int* grids, int node, const float* point, int side, int* element) {
  *element = 0;
  double location[3] = {0.0, 0.0, 0.0};
  // A positive node takes precedence over the point. With neither given, the location stays at the
  // origin.
  if (node > 0) {
    float xyz[3];
    if (const int st = DbFGetNode(node, xyz)) return st;
    for (int k = 0; k < 3; ++k) location[k] = xyz[k];
  } else if (point) {
    for (int k = 0; k < 3; ++k) location[k] = point[k];
  }
  const int n = cuLeadingGrids(grids, cuMaxPatchGrids);
  if (n == 0) return CONN_STS_NO_ELEMENT;
  // The caller's list is constant and its order carries no meaning here, so a sorted copy goes to
  // the candidate fetch.
  std::vector<int> sorted(grids, grids + n);
  std::sort(sorted.begin(), sorted.end());
  FemConnPair* pairs = nullptr;
  FemConnNodeRec* recs = nullptr;
  int pairCount = 0, recCount = 0, elemCount = 0;
  int status = FemConnUProjectNodesFetch(n, sorted.data(), &pairs, &pairCount, &recs, &recCount, &elemCount);
  if (status == 0) {
    // A single candidate element is returned without a projection, so in that case neither the
    // location nor the side has an influence on the result.
    if (elemCount == 1) {
      *element = pairs[0].elemId;
    } else {
      FemConnProjWork work{};
      work.side = side;
      status = FemConnUProjectOntoCandidates(location, 1, pairs, pairCount, recs, recCount, nullptr, &work);
      if (status == 0) *element = work.elemId;
    }
  }
  // The candidate tables belong to this function once fetched, and they are released whether or
  // not the projection placed the point.
  if (pairs) MEM_FREE(MEM_APPL_FEM, pairs);
  if (recs) MEM_FREE(MEM_APPL_FEM, recs);
  return status;
}

// The result is a found flag, not a status: a failed search also gives 0, with node 0.
int FemConnUGetNodeAtPoint(const double point[3], int* node) {
  *node = 0;
  float tolerance = cuDefaultTolerance;
  // The default is set again on failure, so a value the failed call may have left behind is not
  // used.
  if (DbFGetRealPref(303, &tolerance) != 0) tolerance = cuDefaultTolerance;
  int count = 0;
  int* ids = nullptr;
  if (DbFindClosestNodes(point, tolerance, &count, &ids) != 0) count = 0;
  double best = 0.0;
  for (int i = 0; i < count; ++i) {
    double xyz[3];
    if (DbFGetNodeXyz(ids[i], xyz) != 0) continue;
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k) d2 += (xyz[k] - point[k]) * (xyz[k] - point[k]);
    // Node 0 marks that no candidate has been taken yet, so best is not compared before it is set.
    // Squared distances suffice for the order: 0.004 and 0.003 compare as 0.000016 and 0.000009,
    // and the second wins. On a tie the earlier candidate stays.
    if (*node == 0 || d2 < best) {
      *node = ids[i];
      best = d2;
    }
  }
  if (ids) MEM_FREE(MEM_APPL_DB, ids);
  return *node != 0 ? 1 : 0;
}

int FemConnUCopyPropValue(int regionId, int word, DbPhysPropValueRecord* record) {
  const DbPhysPropValueRecord* v = nullptr;
  if (const int st = DbMemGetPropValue(regionId, word, &v)) return st;
  *record = *v;
  // The key is set from the arguments, so the copy can be passed straight to
  // FemConnUReplacePropValue, which finds the value to delete by these two fields.
  record->regionId = regionId;
  record->physPropId = word;
  return 0;
}

int FemConnUReplacePropValue(const DbPhysPropValueRecord* record) {
  ConnDisplayPreModify();
  // The old value has to go before the new one is inserted under the same region and word. If the
  // delete fails, the insert is not tried.
  if (const int st = DbDeletePhysPropValue(record->regionId, record->physPropId)) return st;
  const int status = DbMemInsertPropValue(record);
  ConnDisplayPostModify();
  return status;
}

// Fills the record in order and stops at the first value that cannot be read. The fields set
// before that point keep their new contents, so the record is complete only when the status is 0.
int FemConnUInitConnectorRecord(int regionId, const char* regionName, FemConnFastenerRecord* record) {
  record->region = regionId;
  std::memset(record->name, 0, sizeof record->name);
  std::strncpy(record->name, regionName ? regionName : "", sizeof record->name - 1);
  const DbPhysPropValueRecord* v = nullptr;
  if (const int st = DbMemGetPropValue(regionId, CONN_WORD_FAST_MATERIAL, &v)) return st;
  record->material = v->materialId;
  if (const int st = DbMemGetPropValue(regionId, CONN_WORD_REAL1, &v)) return st;
  record->real = v->realValues[0];
  if (const int st = DbMemGetPropValue(regionId, CONN_WORD_FAST_VEC1, &v)) return st;
  for (int k = 0; k < 3; ++k) record->vector[k] = v->realValues[k];
  if (const int st = DbMemGetPropValue(regionId, CONN_WORD_FAST_INT1, &v)) return st;
  record->integer1 = v->intValue;
  if (const int st = DbMemGetPropValue(regionId, CONN_WORD_FAST_INT2, &v)) return st;
  record->integer2 = v->intValue;
  if (const int st = DbMemGetPropValue(regionId, CONN_WORD_FAST_TEXT, &v)) return st;
  // Clearing first leaves zeros in whatever part of the text the stored value does not cover.
  std::memset(record->text, 0, sizeof record->text);
  std::memcpy(record->text, v->charValue, sizeof v->charValue);
  return 0;
}

// Every step runs only while the status is 0, so the first failure is the one reported. A spot
// weld takes one real, or three when realCount is above 1, and one integer. A fastener takes eight
// reals and two integers, and realCount is not consulted for it.
int FemConnUCreateConnector(const char* regionName, const char* kind, const char* materialName, const float* reals,
                            int realCount, const int* integers, const char* text, int* regionId, int, int) {
  int id = 0;
  int status = DbGetNextRegionId(&id);
  const bool weld = kind && std::strcmp(kind, "Spot Weld") == 0;
  const bool fastener = kind && std::strcmp(kind, "Fastener") == 0;
  if (status == 0 && weld) {
    status = DbCreatePhysPropRegion(id, regionName, CONN_ELEM_TYPE_SPOT_WELD, 25, 20, 1, 2, 34);
    int material = 0;
    if (status == 0) status = cuWeldMaterial(materialName, &material);
    if (status == 0) status = cuWriteMaterial(id, CONN_WORD_MATERIAL, material);
    if (status == 0) status = cuWriteReal(id, CONN_WORD_REAL1, reals[0]);
    if (status == 0) status = cuWriteInt(id, CONN_WORD_INT1, integers[0]);
    if (status == 0) status = cuWriteText(id, CONN_WORD_KIND, "Spot Weld");
    if (status == 0 && realCount > 1) status = cuWriteReal(id, CONN_WORD_REAL2, reals[1]);
    if (status == 0 && realCount > 1) status = cuWriteReal(id, CONN_WORD_REAL3, reals[2]);
  } else if (status == 0 && fastener) {
    status = DbCreatePhysPropRegion(id, regionName, CONN_ELEM_TYPE_FASTENER, 25, 20, 1, 2, 20);
    int material = 0;
    if (status == 0) status = cuFastenerMaterial(materialName, text, &material);
    if (status == 0) status = cuWriteMaterial(id, CONN_WORD_FAST_MATERIAL, material);
    if (status == 0) status = cuWriteReal(id, CONN_WORD_REAL1, reals[0]);
    if (status == 0) status = cuWriteText(id, CONN_WORD_KIND, "Fastener");
    if (status == 0) status = cuWriteFieldInt(id, CONN_WORD_FAST_INT1, integers[0]);
    if (status == 0) status = cuWriteInt(id, CONN_WORD_FAST_INT2, integers[1]);
    if (status == 0) status = cuWriteVector(id, CONN_WORD_FAST_VEC1, reals + 1);
    // The fastener's reals are packed as one scalar, two vectors and one scalar: index 0, then 1
    // to 3, 4 to 6, and 7. FemConnUModifyConnector and FemConnUGetConnector use the same layout,
    // so the three must change together.
    if (status == 0) status = cuWriteVector(id, CONN_WORD_FAST_VEC2, reals + 4);
    if (status == 0) status = cuWriteReal(id, CONN_WORD_FAST_REAL8, reals[7]);
    if (status == 0) status = cuWriteText(id, CONN_WORD_FAST_TEXT, text);
  }
  if (status != 0) {
    *regionId = 0;
    return cuReport(status, materialName, regionName);
  }
  *regionId = id;
  return 0;
}

// The region is found by its name, and the kind argument, not the stored kind text, selects which
// words are replaced. The values are replaced one by one until a step fails.
int FemConnUModifyConnector(const char* regionName, const char* kind, const char* materialName, const float* reals,
                            int realCount, const int* integers, const char* text, int* regionId, int, int) {
  int id = 0;
  int status = DbGetRegionIdFromName(regionName, &id);
  const bool weld = kind && std::strcmp(kind, "Spot Weld") == 0;
  const bool fastener = kind && std::strcmp(kind, "Fastener") == 0;
  if (status == 0 && weld) {
    // For a spot weld, a null or empty material name keeps the stored material. The fastener
    // branch has no such case: it needs the text "None" or a name that can be found.
    if (materialName && materialName[0] != '\0') {
      int material = 0;
      status = DbGetMaterialIdByName(materialName, &material);
      if (status == 0)
        status = cuReplace(id, CONN_WORD_MATERIAL, [&](DbPhysPropValueRecord& r) { r.materialId = material; });
    }
    if (status == 0)
      status = cuReplace(id, CONN_WORD_REAL1, [&](DbPhysPropValueRecord& r) { r.realValues[0] = reals[0]; });
    if (status == 0)
      status = cuReplace(id, CONN_WORD_INT1, [&](DbPhysPropValueRecord& r) { r.intValue = integers[0]; });
    if (status == 0) status = cuReplace(id, CONN_WORD_KIND, [&](DbPhysPropValueRecord& r) { cuSetText(r, kind); });
    if (status == 0 && realCount >= 2)
      status = cuReplace(id, CONN_WORD_REAL2, [&](DbPhysPropValueRecord& r) { r.realValues[0] = reals[1]; });
    if (status == 0 && realCount >= 2)
      status = cuReplace(id, CONN_WORD_REAL3, [&](DbPhysPropValueRecord& r) { r.realValues[0] = reals[2]; });
  } else if (status == 0 && fastener) {
    int material = 0;
    status = cuFastenerMaterial(materialName, text, &material);
    if (status == 0)
      status = cuReplace(id, CONN_WORD_FAST_MATERIAL, [&](DbPhysPropValueRecord& r) { r.materialId = material; });
    if (status == 0)
      status = cuReplace(id, CONN_WORD_REAL1, [&](DbPhysPropValueRecord& r) { r.realValues[0] = reals[0]; });
    if (status == 0) status = cuReplace(id, CONN_WORD_KIND, [&](DbPhysPropValueRecord& r) { cuSetText(r, kind); });
    if (status == 0)
      status = cuReplace(id, CONN_WORD_FAST_INT1, [&](DbPhysPropValueRecord& r) {
        r.intValue = integers[0];
        if (integers[0] > 0) r.fieldId = integers[0];
      });
    if (status == 0)
      status = cuReplace(id, CONN_WORD_FAST_INT2, [&](DbPhysPropValueRecord& r) { r.intValue = integers[1]; });
    if (status == 0)
      status = cuReplace(id, CONN_WORD_FAST_VEC1, [&](DbPhysPropValueRecord& r) {
        for (int k = 0; k < 3; ++k) r.realValues[k] = reals[1 + k];
      });
    if (status == 0)
      status = cuReplace(id, CONN_WORD_FAST_VEC2, [&](DbPhysPropValueRecord& r) {
        for (int k = 0; k < 3; ++k) r.realValues[k] = reals[4 + k];
      });
    if (status == 0)
      status = cuReplace(id, CONN_WORD_FAST_REAL8, [&](DbPhysPropValueRecord& r) { r.realValues[0] = reals[7]; });
    if (status == 0) status = cuReplace(id, CONN_WORD_FAST_TEXT, [&](DbPhysPropValueRecord& r) { cuSetText(r, text); });
  }
  if (status != 0) {
    *regionId = 0;
    return cuReport(status, materialName, regionName);
  }
  *regionId = id;
  return 0;
}

int FemConnUGetConnector(const char* regionName, char* kind, char* materialName, float* reals, int realCount,
                         int* integers, char* text, int* regionId, int, int) {
  int id = 0;
  int status = DbGetRegionIdFromName(regionName, &id);
  const DbPhysPropValueRecord* v = nullptr;
  // A local copy of the kind is kept because the caller may pass no kind buffer, yet the branch
  // below depends on it.
  char stored[33] = {};
  if (status == 0) status = DbMemGetPropValue(id, CONN_WORD_KIND, &v);
  if (status == 0) {
    std::memcpy(stored, v->charValue, sizeof v->charValue);
    if (kind) std::memcpy(kind, v->charValue, sizeof v->charValue);
  }
  // Reading accepts more kind texts than creation writes: "Spot" and "General" are read as spot
  // welds, and "CFastener" as a fastener.
  const bool weld =
      std::strcmp(stored, "Spot Weld") == 0 || std::strcmp(stored, "Spot") == 0 || std::strcmp(stored, "General") == 0;
  const bool fastener = std::strcmp(stored, "CFastener") == 0 || std::strcmp(stored, "Fastener") == 0;
  if (status == 0 && weld) {
    if (materialName) status = cuMaterialName(id, CONN_WORD_MATERIAL, materialName);
    if (status == 0 && reals) {
      status = DbMemGetPropValue(id, CONN_WORD_REAL1, &v);
      if (status == 0) reals[0] = v->realValues[0];
      // The second and third reals are optional: a word that cannot be read gives 0 and leaves the
      // status alone, unlike the first real, whose absence is an error.
      for (int k = 1; status == 0 && realCount > 1 && k < 3; ++k)
        reals[k] = DbMemGetPropValue(id, k == 1 ? CONN_WORD_REAL2 : CONN_WORD_REAL3, &v) == 0 ? v->realValues[0] : 0.f;
    }
    if (status == 0 && integers) {
      status = DbMemGetPropValue(id, CONN_WORD_INT1, &v);
      if (status == 0) integers[0] = v->intValue;
    }
  } else if (status == 0 && fastener) {
    if (materialName) status = cuMaterialName(id, CONN_WORD_FAST_MATERIAL, materialName);
    if (status == 0 && reals) {
      const int words[4] = {CONN_WORD_REAL1, CONN_WORD_FAST_VEC1, CONN_WORD_FAST_VEC2, CONN_WORD_FAST_REAL8};
      // Start index and length of each word in reals. The third word, for example, starts at 4
      // with length 3 and fills reals[4] to reals[6]. The caller's array must hold eight values.
      const int at[4] = {0, 1, 4, 7}, n[4] = {1, 3, 3, 1};
      for (int w = 0; w < 4 && status == 0; ++w) {
        status = DbMemGetPropValue(id, words[w], &v);
        if (status == 0)
          for (int k = 0; k < n[w]; ++k) reals[at[w] + k] = v->realValues[k];
      }
    }
    if (status == 0 && integers) {
      status = DbMemGetPropValue(id, CONN_WORD_FAST_INT1, &v);
      // Mirrors cuWriteFieldInt: a positive field id is the value, otherwise the plain integer is.
      if (status == 0) integers[0] = v->fieldId > 0 ? v->fieldId : v->intValue;
      if (status == 0) status = DbMemGetPropValue(id, CONN_WORD_FAST_INT2, &v);
      if (status == 0) integers[1] = v->intValue;
    }
    if (status == 0 && text) {
      status = DbMemGetPropValue(id, CONN_WORD_FAST_TEXT, &v);
      if (status == 0) std::memcpy(text, v->charValue, sizeof v->charValue);
    }
  }
  if (regionId) *regionId = status == 0 ? id : 0;
  return status;
}

int FemConnUCreateConnectorSimple(const char* regionName, const char* kind, const char* materialName,
                                  const float* reals, int realCount, const int* integers, int* regionId) {
  char text[33] = {};
  return FemConnUCreateConnector(regionName, kind, materialName, reals, realCount, integers, text, regionId, 0, 0);
}

int FemConnUModifyConnectorSimple(const char* regionName, const char* kind, const char* materialName,
                                  const float* reals, int realCount, const int* integers, int* regionId) {
  char text[33] = {};
  return FemConnUModifyConnector(regionName, kind, materialName, reals, realCount, integers, text, regionId, 0, 0);
}

int FemConnUGetConnectorSimple(const char* regionName, char* kind, char* materialName, float* reals, int realCount,
                               int* integers, int* regionId) {
  // Receives the fastener's text, which this form has no output for and drops.
  char text[33] = {};
  return FemConnUGetConnector(regionName, kind, materialName, reals, realCount, integers, text, regionId, 0, 0);
}

void FemConnUUniqueName(int id, const char* base, char* name) {
  std::sprintf(name, "%s_%d", base, id);
  int existing = 0;
  // A lookup status of 0 means the name is taken. With base "weld" and id 12 the names tried are
  // weld_12, weld_12.1, weld_12.2 and so on, each written over the last, so the caller's buffer
  // must have room for the suffix.
  for (int n = 1; DbGetRegionIdFromName(name, &existing) == 0; ++n) std::sprintf(name, "%s_%d.%d", base, id, n);
}
