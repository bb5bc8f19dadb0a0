/*
 * Finds, for lists of elements, their orientation angles, the mids their property regions refer to
 * and the angles of a given ply, and answers two small questions about analysis defaults and
 * element dimension. Elements are grouped by region so that region properties are looked up once
 * per group and not once per element. The angle and mid routines do this with an integer table
 * sorted by region; the ply routine uses a sorted list of distinct regions. Angles and ply results
 * are then brought back into the caller's order by binary search, while mid pairs stay in region
 * order.
 */
#include "elementprops/EpElemAngles.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "db/dbinit/dbanalysis.h"
#include "db/fa/ep/etypecache.h"
#include "db/fa/field/dbfield.h"
#include "db/fa/field/dbfieldeval.h"
#include "db/fa/mp/dblaminate.h"
#include "db/fa/pp/propvalue.h"
#include "db/fem/coord/dbframevec.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "elementprops/EpElemLoc.h"
#include "elementprops/EpFrameNumerics.h"
#include "elementprops/EpIntRoutines.h"
#include "elementprops/EpMids.h"
#include "elementprops/results/EpGetElemProps.h"
#include "utilities/message/message.h"

namespace {

// Also the row length of the node array: the nodes of element i start at i * 64, whatever its real
// node count.
constexpr int kElemAnglesMaxNodes = 64;
constexpr int kElemAnglesEntityElement = 124;

// The third column holds the bits of a float inside an integer table, so the angle travels with
// its row when the table is sorted. Reading it as an integer would give a meaningless number.
float elemAnglesGet(const int* table, int row) {
  float angle;
  std::memcpy(&angle, &table[3 * static_cast<std::size_t>(row) + 2], sizeof angle);
  return angle;
}

void elemAnglesSet(int* table, int row, float angle) {
  std::memcpy(&table[3 * static_cast<std::size_t>(row) + 2], &angle, sizeof angle);
}

// Region ids of the elements, 0 for an element without one.
void elemAnglesRegions(int n, const int* elems, int* regions) {
  (void)DbFGetElemPropRegions(n, elems, regions);
  for (int i = 0; i < n; ++i)
    if (regions[i] < 0) regions[i] = 0;
}

// Groups of equal region ids in the rows (column 2) sorted by region:
// first[j] is the first row of group j, first[groups] one past the last.
void elemAnglesGroups(const int* table, int n, int ncol, std::vector<int>* first) {
  // Regions 0, 0, 5, 5, 7 give 0, 2, 4, 5, so group j covers the rows from first[j] up to first[j
  // + 1]. For n = 0 the list is just 0, and the callers' loops do not run.
  first->clear();
  for (int r = 0; r < n; ++r)
    if (r == 0 || table[ncol * r + 1] != table[ncol * (r - 1) + 1]) first->push_back(r);
  first->push_back(n);
}

// Angles of the rows s..e-1 of region R whose orientation word is read into
// the arguments, evaluated per element.
int elemAnglesPerElement(int* table, int s, int e, int dataType, const float reals[3], int cid, int fieldId,
                         bool* failed) {
  // Collects nodes, locations and axes for the group, finds one direction vector per element,
  // turns it into global components where a frame is given, and computes the angle from vector and
  // axes. A scalar field leaves early, because its values already are angles.
  const int n1 = e - s;
  const std::size_t n = static_cast<std::size_t>(n1);
  std::vector<int> ids(n), topo(n), geoType(n), geoId(n), nodes(n * kElemAnglesMaxNodes), shapes(n), counts(n);
  std::vector<float> vecs(3 * n), locs(3 * n), axes(9 * n), v12(3 * n);
  for (int i = 0; i < n1; ++i) ids[static_cast<std::size_t>(i)] = table[3 * (s + i)];
  if (int st =
          DbFGetElems(n1, kElemAnglesMaxNodes, ids.data(), topo.data(), geoType.data(), geoId.data(), nodes.data()))
    return st;
  if (int st = DbFGetElemTopologyData(n1, topo.data(), shapes.data(), counts.data())) return st;
  // Only 64 nodes per element were fetched, so a larger count from the topology data would lead
  // the location routine into the next element's row.
  for (int& c : counts)
    if (c > kElemAnglesMaxNodes) c = kElemAnglesMaxNodes;
  const int maxn = kElemAnglesMaxNodes;
  if (int st =
          EP_GET_ELEM_LOC(&n1, &maxn, nodes.data(), shapes.data(), counts.data(), locs.data(), axes.data(), v12.data()))
    return st;
  float word[3] = {reals[0], reals[1], reals[2]};
  if (fieldId != 0) {
    char name[33] = {};
    int object = 0, type = 0, entityType = 0, entityId = 0, extrap = 0, cidType = 0, fcid = 0, defn = 0, nvar = 0,
        v1 = 0, v2 = 0, v3 = 0, k1 = 0, k2 = 0, k3 = 0, linear = 0, nx = 0, ny = 0, nz = 0;
    if (int st = DbFGetField(fieldId, name, &object, &type, &entityType, &entityId, &extrap, &cidType, &fcid, &defn,
                             &nvar, &v1, &v2, &v3, &k1, &k2, &k3, &linear, &nx, &ny, &nz))
      return st;
    // A field of a type other than 1 supplies one number per element, evaluated at the element's
    // location and scaled by EP_DEGRAD. No vector or frame takes part.
    if (type != 1) {
      std::vector<float> values(n);
      if (int st = GetFieldValues25(fieldId, n1, 3, 1, locs.data(), kElemAnglesEntityElement, ids.data(), nullptr,
                                    nullptr, nullptr, values.data()))
        return st;
      for (int i = 0; i < n1; ++i) elemAnglesSet(table, s + i, EP_DEGRAD * values[static_cast<std::size_t>(i)]);
      return 0;
    }
    if (int st = GetFieldValues25(fieldId, n1, 3, 3, locs.data(), kElemAnglesEntityElement, ids.data(), nullptr,
                                  nullptr, nullptr, vecs.data()))
      return st;
    const int words = 3 * n1;
    // Components for which the field has no value become zero before they are used as part of a
    // direction.
    UTL_NULL_REALS_TO_ZERO(&words, vecs.data());
  } else if (dataType == 9) {
    // Type 9 without a field brings no vector of its own, so the first axis of the frame is used
    // and turned into global components below.
    word[0] = 1.0f, word[1] = 0.0f, word[2] = 0.0f;
  }
  if (dataType == 9 || fieldId == 0)
    for (std::size_t i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c) vecs[3 * i + c] = word[c];
  if (cid > 0) {
    // For type 9 the element location from EP_GET_ELEM_LOC is kept. The place matters because the
    // axes of a curved frame, such as a cylindrical one, turn with position.
    if (dataType != 9) {
      // A vector in a frame is taken at the element's first node.
      std::vector<int> first(n), frames(n);
      std::vector<float> at(3 * n);
      int nfirst = 0;
      // Elements whose first node id is below 1 are left out of the node query and keep their
      // element location.
      for (std::size_t i = 0; i < n; ++i)
        if (nodes[i * kElemAnglesMaxNodes] >= 1)
          first[static_cast<std::size_t>(nfirst++)] = nodes[i * kElemAnglesMaxNodes];
      if (nfirst > 0) {
        if (int st = DbFGetNodes(nfirst, first.data(), frames.data(), frames.data(), at.data())) return st;
      }
      // Walks the elements under the same condition as the collecting loop, so k stays in step
      // with it. First nodes 7, 0, 9 give the list 7, 9: element 0 takes position 0, element 2
      // takes position 1, and element 1 is passed over. Changing one condition without the other
      // would mix up the positions.
      int k = 0;
      for (std::size_t i = 0; i < n; ++i)
        if (nodes[i * kElemAnglesMaxNodes] >= 1) {
          for (int c = 0; c < 3; ++c) locs[3 * i + c] = at[3 * static_cast<std::size_t>(k) + c];
          ++k;
        }
    }
    if (int st = LBC_VEC_LOCAL_TO_GLOBAL(&cid, &n1, locs.data(), vecs.data())) return st;
  }
  for (int i = 0; i < n1; ++i) {
    const std::size_t u = static_cast<std::size_t>(i);
    // The angle starts from the value in the table. When the calculation fails that value stays,
    // the flag is raised and the other elements are still done.
    float angle = elemAnglesGet(table, s + i);
    if (EP_CALC_ELEM_ANGLE(&vecs[3 * u], &axes[9 * u], &shapes[u], &v12[3 * u], &angle) != 0)
      *failed = true;
    else
      elemAnglesSet(table, s + i, angle);
  }
  return 0;
}

}  // namespace

int EP_GET_ANGLES_FOR_ELEMS_1(const int* NELEM, int* TABLE, int* WORK) {
  // Column numbers in key start at 1, so 2 is the region column, found at index 1 of a row. WORK
  // must be as large as TABLE, as the wrapper below provides it.
  const int n = *NELEM, ncol = 3, key = 2, keyInt = 0;
  EP_SORT_TABLE_ROWS(TABLE, WORK, &ncol, &n, &key, &keyInt);
  std::vector<int> first;
  elemAnglesGroups(TABLE, n, 3, &first);
  bool failed = false;
  for (std::size_t g = 0; g + 1 < first.size(); ++g) {
    // Each row of the group has the same region, so the first one stands for all.
    const int s = first[g], e = first[g + 1], region = TABLE[3 * s + 1];
    int mid = 0, type = 0, ival = 0, cid = 0, nid = 0, fid = 0;
    float reals[3] = {0, 0, 0};
    char text[32];
    const int st =
        region > 0 ? DbGetPropValue(region, EP_ORIENTATION_WORD, &mid, &type, &ival, reals, text, &cid, &nid, &fid) : 1;
    // No region, or a region without a readable orientation word, means an angle of zero for the
    // group and is not an error.
    if (st != 0) {
      for (int r = s; r < e; ++r) elemAnglesSet(TABLE, r, 0.0f);
      continue;
    }
    // A plain number without a field is the same for the whole group, so no geometry has to be
    // fetched.
    if (type == 1 && fid == 0) {
      for (int r = s; r < e; ++r) elemAnglesSet(TABLE, r, reals[0] * EP_DEGRAD);
      continue;
    }
    // An error here returns at once and leaves the table in region order.
    if (int est = elemAnglesPerElement(TABLE, s, e, type, reals, cid, fid, &failed)) return est;
  }
  const int byElem = 1;
  // Back to element order, which the binary search in EP_GET_ANGLES_FOR_ELEMS depends on.
  EP_SORT_TABLE_ROWS(TABLE, WORK, &ncol, &n, &byElem, &keyInt);
  // Failed single elements are reported only at the end, after all groups have been worked
  // through.
  return failed ? -1 : 0;
}

int EP_GET_ANGLES_FOR_ELEMS(const int* NELEM, const int* ELEMS, float* ANGLES) {
  const int n = *NELEM;
  if (n <= 0) return 0;
  try {
    const std::size_t un = static_cast<std::size_t>(n);
    std::vector<int> table(3 * un), work(3 * un), regions(un);
    elemAnglesRegions(n, ELEMS, regions.data());
    for (std::size_t i = 0; i < un; ++i) {
      table[3 * i] = ELEMS[i];
      table[3 * i + 1] = regions[i];
      // All bits zero is also the float 0.0, so each angle starts at zero.
      table[3 * i + 2] = 0;
    }
    // ANGLES is not written when this returns a status, including the -1 for single failed
    // elements.
    if (int st = EP_GET_ANGLES_FOR_ELEMS_1(&n, table.data(), work.data())) return st;
    const int stride = 3;
    // The search returns a position counted from 1, hence the - 1. An element listed twice has two
    // rows with the same region, and either may be found.
    for (std::size_t i = 0; i < un; ++i)
      ANGLES[i] = elemAnglesGet(table.data(), ARRAY_BSEARCH_INT(&ELEMS[i], table.data(), &stride, &n) - 1);
    return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int EP_GET_MIDS_FOR_ELEMS_1(const int* NELEM, int* TABLE, int* WORK, const int* MAXPAIRS, int* NPAIRS, int* PAIRS) {
  *NPAIRS = 0;
  // Works like the angle routine, but with two columns per row: element and region.
  const int n = *NELEM, ncol = 2, key = 2, keyInt = 0;
  EP_SORT_TABLE_ROWS(TABLE, WORK, &ncol, &n, &key, &keyInt);
  std::vector<int> first;
  elemAnglesGroups(TABLE, n, 2, &first);
  std::vector<int> mids(EP_MAX_REFERENCED_MIDS);
  int status = 0;
  for (std::size_t g = 0; g + 1 < first.size(); ++g) {
    const int s = first[g], e = first[g + 1], region = TABLE[2 * s + 1];
    const int max = EP_MAX_REFERENCED_MIDS;
    int nmids = 0;
    status = EP_GET_MIDS_FOR_RID(&region, &max, &nmids, mids.data());
    if (status != 0 || nmids == 0) continue;
    // The check comes before the group is written, so a group is stored whole or not at all: 3
    // elements with 2 mids need 6 free pairs. Pairs of earlier groups remain in PAIRS when -1 is
    // returned.
    if (*NPAIRS + (e - s) * nmids > *MAXPAIRS) return -1;
    // Each element of the group is paired with each mid of its region, so PAIRS needs room for two
    // integers per pair.
    for (int r = s; r < e; ++r)
      for (int k = 0; k < nmids; ++k) {
        PAIRS[2 * *NPAIRS] = TABLE[2 * r];
        PAIRS[2 * *NPAIRS + 1] = mids[static_cast<std::size_t>(k)];
        ++*NPAIRS;
      }
  }
  return status;
}

int EP_GET_MIDS_FOR_ELEMS(const int* NELEM, const int* ELEMS, const int* MAXPAIRS, int* NPAIRS, int* PAIRS) {
  const int n = *NELEM;
  if (n <= 0) return 0;
  try {
    const std::size_t un = static_cast<std::size_t>(n);
    std::vector<int> table(2 * un), work(2 * un), regions(un);
    if (int st = DbFGetElemPropRegions(n, ELEMS, regions.data())) return st;
    for (std::size_t i = 0; i < un; ++i) {
      table[2 * i] = ELEMS[i];
      // Negative region ids become 0, so elements without a region form a single group after
      // sorting.
      table[2 * i + 1] = regions[i] < 0 ? 0 : regions[i];
    }
    return EP_GET_MIDS_FOR_ELEMS_1(&n, table.data(), work.data(), MAXPAIRS, NPAIRS, PAIRS);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int EP_GET_PLY_ANGLES_FOR_ELEMS_1(const int* NREGN, const int* PLY, const int* REGIONS, float* RANGLES) {
  // Fills one angle per entry of REGIONS, in the same order. Regions of 0 or less keep the angle
  // 0.
  int ambiguous = 0, status = 0;
  for (int r = 0; r < *NREGN; ++r) {
    RANGLES[r] = 0.0f;
    const int region = REGIONS[r];
    if (region <= 0) continue;
    int count = 0;
    if (int st = DbFCountProps(region, &count)) return st;
    // The word list below has a fixed size, so the count must be checked before it is filled.
    if (count > EP_MAX_REGION_PROPS) return -1;
    int words[EP_MAX_REGION_PROPS];
    if (int st = DbFGetPropsByRegion(count, region, words)) return st;
    for (int w = 0; w < count; ++w) {
      int mid = 0, type = 0, ival = 0, cid = 0, nid = 0, fid = 0;
      float reals[3];
      char text[32];
      status = DbGetPropValue(region, words[w], &mid, &type, &ival, reals, text, &cid, &nid, &fid);
      // Only properties of type 5 are followed; their mid is the one asked for the ply's
      // orientation.
      if (status != 0 || type != 5) continue;
      float orientG = 0.0f, orientL = 0.0f;
      // PLY is tried first as a global ply id and only then as a layer id. The first property that
      // knows it under either meaning ends the search for this region.
      status = DbGetLamLyrOrientByGPlyId(mid, *PLY, &orientG);
      if (status == 0) {
        RANGLES[r] = orientG * EP_DEGRAD;
        // The number is valid under both meanings in this laminate. The global ply id wins, and
        // the case is counted for the message below.
        if (DbGetLamLyrOrientByLyrId(mid, *PLY, &orientL) == 0) ++ambiguous;
        break;
      }
      status = DbGetLamLyrOrientByLyrId(mid, *PLY, &orientL);
      if (status == 0) {
        RANGLES[r] = orientL * EP_DEGRAD;
        break;
      }
    }
  }
  // One message is issued per call, however many regions were ambiguous.
  if (ambiguous > 0) {
    const int ints[1] = {*PLY};
    const float realArgs[1] = {0.0f};
    const char* const texts[1] = {" "};
    MsgToFormC(EP_MSG_AMBIGUOUS_PLY, 2, 29000000, ints, realArgs, 1, texts);
  }
  return status;
}

int EP_GET_PLY_ANGLES_FOR_ELEMS(const int* NELEM, const int* PLY, const int* ELEMS, float* ANGLES) {
  const int n = *NELEM;
  if (n <= 0) return 0;
  try {
    const std::size_t un = static_cast<std::size_t>(n);
    std::vector<int> regions(un), distinct(un);
    std::vector<float> rangles(un);
    elemAnglesRegions(n, ELEMS, regions.data());
    // The regions stay in element order while the copy is sorted and stripped of duplicates: 7, 0,
    // 7, 3 becomes 0, 3, 7 with nregn = 3. The copy can only get shorter, so rangles is large
    // enough.
    distinct = regions;
    int nregn = n;
    EP_SORT_UNIQUE_INT(distinct.data(), &nregn, &n);
    if (int st = EP_GET_PLY_ANGLES_FOR_ELEMS_1(&nregn, PLY, distinct.data(), rangles.data())) return st;
    const int stride = 1;
    // Looks up each element's region in the distinct list, which must still be sorted here, and
    // takes the angle at the same position.
    for (std::size_t i = 0; i < un; ++i)
      ANGLES[i] =
          rangles[static_cast<std::size_t>(ARRAY_BSEARCH_INT(&regions[i], distinct.data(), &stride, &nregn) - 1)];
    return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int EpGetDefaultAnalysisIds(int* TYPEID, int* CODEID) {
  // The default code leads to both results: directly to its own id, and through its analysis type
  // to the type id. CODEID may already be set when a later step fails. The buffers leave one byte
  // beyond 32 characters for the terminator.
  char code[33] = {}, type[33] = {};
  if (int st = DbFGetDefaultAnalysisCode(code)) return st;
  if (int st = DbFGetAnalysisCodeId(code, CODEID)) return st;
  if (int st = DbFGetAnalysisTypeForCode(code, type)) return st;
  return DbFGetAnalysisTypeId(type, TYPEID);
}

int EpGetElemTypeDimension(const int* ELEMTYPE, const int* ANALTYPE, const int* ANALCODE, int* DIM) {
  *DIM = 3;
  // The first call has no array and only asks for the number of topologies; the second fills an
  // array of that size. With no possible topology the dimension stays 3.
  int count = 0;
  if (int st = DbBulkGetPossibleEtops(*ELEMTYPE, *ANALTYPE, *ANALCODE, &count, nullptr)) return st;
  if (count <= 0) return 0;
  std::vector<int> topologies(static_cast<std::size_t>(count));
  if (int st = DbBulkGetPossibleEtops(*ELEMTYPE, *ANALTYPE, *ANALCODE, &count, topologies.data())) return st;
  // The first topology in the list decides the dimension for the element type.
  return DbFGetElemDimens(topologies[0], DIM);
}
