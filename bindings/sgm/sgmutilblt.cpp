// The geometry utility built-ins: argument checks and the routine's status.
#include "bindings/sgm/sgmutilblt.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "bindings/common/dbblt.h"
#include "bindings/sgm/sgmbltblob.h"
#include "sgm/sgmproximity.h"
#include "sgm/sgmsurfedge.h"
#include "sgm/sgmtrimedge.h"
#include "sgm/sgmugtag.h"
#include "sm/interface/smmsg.h"

// Answers script commands about surface blobs, close points, data tags and curve lengths. A
// built-in fetches its arguments by a letter string, calls its routine and stores the status as
// the result. Where a blob comes in, it must first prove whole against its array's element count,
// because the routines receive only a pointer to it. After a failed check the built-in returns
// early and stores no status.
void SmBltSgmUSurfacePlanar(int argc, SmValue* argv, SmValue* result) {
  DbBltArgs a;
  if (!a.fetch("r[] r I", argc, argv)) return;
  if (!SgmBltBlobWhole(a.ra(0), a.n(0))) {
    // The two numbers are the length needed, reported as at least 2, and the argument's position
    // counted from 1. A blob length of 40 in a 12-element array gives 40 and 1.
    SmMsgCodeInts(SGM_BLT_SEVERITY_ERROR, DB_BLT_MSG_TOO_FEW, std::max(SgmBltBlobLength(a.ra(0), a.n(0)), 2), 1);
    return;
  }
  // The array's bits are reinterpreted as integer words; converting the values would destroy the
  // blob.
  const int status = SgmCalcSurfacePlanar(reinterpret_cast<const int32_t*>(a.ra(0)), a.r(1), a.I(2));
  a.finish();
  DbBltStoreStatus(result, status);
}

namespace {

// The trimmed-surface blob of argument 1, or null after the report.
const int32_t* utilBlob(DbBltArgs& a) {
  // Null means the message has already been sent, so callers just return.
  if (SgmBltBlobWhole(a.ra(0), a.n(0))) return reinterpret_cast<const int32_t*>(a.ra(0));
  SmMsgCodeInts(SGM_BLT_SEVERITY_ERROR, DB_BLT_MSG_TOO_FEW, std::max(SgmBltBlobLength(a.ra(0), a.n(0)), 2), 1);
  return nullptr;
}

}  // namespace

void SmBltSgmGetClosePoints(int argc, SmValue* argv, SmValue* result) {
  DbBltArgs a;
  if (!a.fetch("r[3] r i i i I I[] R[]", argc, argv)) return;
  int status = 0;
  try {
    const int countOnly = a.i(2);
    int found = 0;
    // The routine lists every point it finds: count them first to give
    // the lists their room.
    if (!countOnly) status = SgmUGetClosePoints(a.ra(0), a.r(1), 1, a.i(3), a.i(4), &found, nullptr, nullptr);
    // A failed counting pass skips the listing call, and its status becomes the result.
    if (status == 0) {
      // With 7 points found both lists get room for 7. With none found, or when only the count is
      // wanted and the first pass was skipped, room is 1.
      const long room = std::max(found, 1);
      status = SgmUGetClosePoints(a.ra(0), a.r(1), countOnly, a.i(3), a.i(4), a.I(5), a.ia(6, room), a.ra(7, room));
    }
  } catch (const std::bad_alloc&) {
    // Leaves before finish and before any status is stored.
    DbBltNoRoom();
    return;
  }
  a.finish();
  DbBltStoreStatus(result, status);
}

// The verbosity is optional: two arguments read as "I v", three as "I v i";
// any other count is reported with the lowest and the highest count.
void SmBltSgmGetUGDataTag(int argc, SmValue* argv, SmValue* result) {
  constexpr int kFewest = 2, kMost = 3;
  if (argc < kFewest || argc > kMost) {
    SmMsgCodeInts(103, DB_BLT_MSG_COUNT, kFewest, kMost);
    return;
  }
  DbBltArgs a;
  if (!a.fetch(argc == kMost ? "I v i" : "I v", argc, argv)) return;
  // Argument 2 exists only in the three-argument form, so it must not be read otherwise.
  const int verbosity = argc == 3 ? a.i(2) : 0;
  const int status = SgmGetUGDataTag(a.I(0), a.v(1), verbosity);
  a.finish();
  DbBltStoreStatus(result, status);
}

void SmBltUpdateAllCurveLengths(int argc, SmValue* argv, SmValue* result) {
  DbBltArgs a;
  // The empty letter string declares a command without arguments.
  if (!a.fetch("", argc, argv)) return;
  DbBltStoreStatus(result, SgmUpdateAllCurveLengths());
}

void SmBltSgmDbExtEdgTs(int argc, SmValue* argv, SmValue* result) {
  DbBltArgs a;
  if (!a.fetch("r[] i i R[]", argc, argv)) return;
  const int32_t* blob = utilBlob(a);
  if (!blob) return;
  // An empty output array yields null, and the next line then answers 1 without calling the
  // routine. Otherwise the array's own element count is passed as the capacity.
  int32_t* curve = a.n(3) > 0 ? reinterpret_cast<int32_t*>(a.ra(3)) : nullptr;
  const int status = curve ? sgmdbextedgts(blob, a.i(1), a.i(2), curve, a.n(3)) : 1;
  a.finish();
  DbBltStoreStatus(result, status);
}

void SmBltSgmDbqEdlp(int argc, SmValue* argv, SmValue* result) {
  DbBltArgs a;
  if (!a.fetch("r[] i", argc, argv)) return;
  const int32_t* blob = utilBlob(a);
  if (!blob) return;
  // There is no output argument here, so the status is stored without a finish call.
  DbBltStoreStatus(result, sgmdbqedlp(blob, a.i(1)));
}

void SmBltSgmDbqTsNlps(int argc, SmValue* argv, SmValue* result) {
  DbBltArgs a;
  if (!a.fetch("r[]", argc, argv)) return;
  const int32_t* blob = utilBlob(a);
  if (!blob) return;
  DbBltStoreStatus(result, sgmdbqtsnlps(blob));
}

void SgmBltUtilRegisterRows() {
  // Names are bound to functions row by row, and the count follows from the array size.
  static const DbBltRow rows[] = {
      {"sgm_get_close_points", SmBltSgmGetClosePoints},
      {"sgm_get_UG_data_tag", SmBltSgmGetUGDataTag},
      {"update_all_curve_lengths", SmBltUpdateAllCurveLengths},
      {"sgm_db_ext_edg_ts", SmBltSgmDbExtEdgTs},
      {"sgm_dbq_edlp", SmBltSgmDbqEdlp},
      {"sgm_dbq_ts_nlps", SmBltSgmDbqTsNlps},
      {"sgm_u_surface_planar", SmBltSgmUSurfacePlanar},
  };
  DbBltRegisterRows(rows, static_cast<int>(sizeof rows / sizeof rows[0]));
}

void SgmBltUtilRegister() { SmBltAddRegistrar(SgmBltUtilRegisterRows); }
