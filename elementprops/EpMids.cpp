/*
 * Collects the material ids a property region uses and follows laminates down to their layer
 * materials. The ids found in the region's values are sorted and made distinct, then the list
 * grows at its end while it is being read. Two small array helpers look up and gather integers.
 */
#include "elementprops/EpMids.h"

#include <cstddef>
#include <vector>

#include "db/fa/mp/dbmatlmodel.h"
#include "db/fa/pp/propvalue.h"
#include "elementprops/EpIntRoutines.h"

int EP_GET_REFERENCED_MIDS(const int* MAXREF, const int* MID, int* NREF, int* REFS) {
  *NREF = 0;
  // A negative maximum counts as 0; the extra element keeps the buffers non-empty even then.
  const int capacity = *MAXREF > 0 ? *MAXREF : 0;
  std::vector<float> thicknesses(static_cast<std::size_t>(capacity) + 1),
      orientations(static_cast<std::size_t>(capacity) + 1);
  char name[33] = {};
  int convention = 0, offsetFlag = 0;
  float offset = 0.0f;
  (void)DbGetCompLamIdsById(*MID, capacity, name, NREF, REFS, thicknesses.data(), orientations.data(), &convention,
                            &offset, &offsetFlag);
  return 0;
}

int EP_FIND_INT(const int* A, const int* N, const int* X, const int* SORTED, int* POS) {
  *POS = 0;
  if (*SORTED) {
    // A stride of 1 lets the table search treat the plain list as one-word rows.
    const int stride = 1;
    *POS = ARRAY_BSEARCH_INT(X, A, &stride, N);
  } else {
    for (int i = 1; i <= *N; ++i)
      if (A[i - 1] == *X) {
        *POS = i;
        break;
      }
  }
  return *POS > 0 ? 1 : 0;
}

int EP_GATHER_BY_INDEX(int* DST, const int* SRC, const int* IDX, const int* N, const void*) {
  for (int i = 0; i < *N; ++i) DST[i] = SRC[IDX[i] - 1];
  return 0;
}

int EP_GET_MIDS_FOR_RID(const int* RID, const int* MAXMIDS, int* NMIDS, int* MIDS) {
  *NMIDS = 0;
  int count = 0;
  if (int st = DbFCountProps(*RID, &count)) return st;
  // Must precede the list read, because props has a fixed size.
  if (count > EP_MAX_REGION_PROPS) return -1;
  int props[EP_MAX_REGION_PROPS];
  if (int st = DbFGetPropsByRegion(count, *RID, props)) return st;
  for (int i = 0; i < count && *NMIDS < *MAXMIDS; ++i) {
    int material = 0, type = 0, intValue = 0, cid = 0, node = 0, field = 0;
    float reals[3];
    char text[32];
    if (DbGetPropValue(*RID, props[i], &material, &type, &intValue, reals, text, &cid, &node, &field) == 0 && type == 5)
      MIDS[(*NMIDS)++] = material;
  }
  if (*NMIDS == 0) return 0;
  if (*NMIDS >= 2) {
    const int max = *NMIDS;
    EP_SORT_UNIQUE_INT(MIDS, NMIDS, &max);
  }
  // Materials appended here are expanded in turn; each is added once.
  std::vector<int> refs(EP_MAX_REFERENCED_MIDS);
  const int maxRef = EP_MAX_REFERENCED_MIDS;
  const int unsorted = 0;
  int status = 0;
  // NMIDS is read anew on each pass, so appended ids get their turn: 4 built from 7 and 9 gives 4
  // 7 9, then 7 and 9 are expanded. The lookup keeps materials that name each other from looping.
  for (int i = 1; i <= *NMIDS; ++i) {
    int nref = 0;
    status = EP_GET_REFERENCED_MIDS(&maxRef, &MIDS[i - 1], &nref, refs.data());
    if (nref > maxRef) nref = maxRef;
    if (nref <= 0) continue;
    if (nref >= 2) {
      const int max = nref;
      EP_SORT_UNIQUE_INT(refs.data(), &nref, &max);
    }
    for (int k = 0; k < nref; ++k) {
      int pos = 0;
      if (EP_FIND_INT(MIDS, NMIDS, &refs[static_cast<std::size_t>(k)], &unsorted, &pos)) continue;
      // Leaves only the inner loop; later passes find the list full and add nothing.
      if (*NMIDS >= *MAXMIDS) break;
      MIDS[(*NMIDS)++] = refs[static_cast<std::size_t>(k)];
    }
  }
  return status;
}
