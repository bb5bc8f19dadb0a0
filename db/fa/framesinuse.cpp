#include "db/fa/framesinuse.h"

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcrecords.h"
#include "db/fa/pp/propvalue.h"
#include "db/fem/node/dbnode.h"
#include "utilities/lm/lm.h"

namespace {

constexpr int kFiuFrameValue = 9;   // a property value that is a frame id
constexpr int kFiuVectorValue = 2;  // a vector value, possibly in a frame

}  // namespace

int DbListUsedCoordFrames(int listId) {
  // Repeats and ids below 1 are refused by the list and not added again.
  if (const int st = DbInitAllLbcs()) return st;
  while (const DbLbcRecord* lbc = DbNextLbcRecord()) (void)LmGetRecord(listId, lbc->cFrameId);

  DbNodeCursor cursor;
  int node = 0, analysis = 0, reference = 0;
  for (int st = mDbFirstNodeAnalysisIds(&cursor, &node, &analysis, &reference); st == 0;
       st = mDbNextNodeAnalysisIds(&cursor, &node, &analysis, &reference)) {
    (void)LmGetRecord(listId, analysis);
    (void)LmGetRecord(listId, reference);
  }

  if (DbMemInitAllPropValues() == 0) {
    while (const DbPhysPropValueRecord* v = DbMemNextPropValue()) {
      if (v->dataType == kFiuFrameValue) (void)LmGetRecord(listId, v->intValue);
      if (v->dataType == kFiuVectorValue && v->cid > 0) (void)LmGetRecord(listId, v->cid);
    }
  }
  return 0;
}
