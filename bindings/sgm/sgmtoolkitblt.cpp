// The geometry toolkit built-ins: argument checks by the wrapper letters,
// whole blobs, room for what each routine writes, one routine call and, for
// a built-in with a value, the routine's integer result.
#include "bindings/sgm/sgmtoolkitblt.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <new>

#include "bindings/common/dbblt.h"
#include "bindings/sgm/sgmbltblob.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geosolid.h"
#include "geom/eval/geosurface.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmintersect.h"
#include "sgm/sgmmeasure.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmwrite.h"
#include "sgm/toolkit/sgmarc3d.h"
#include "sgm/toolkit/sgmarccenter.h"
#include "sgm/toolkit/sgmarclength.h"
#include "sgm/toolkit/sgmboxalg.h"
#include "sgm/toolkit/sgmboxes.h"
#include "sgm/toolkit/sgmclosest.h"
#include "sgm/toolkit/sgmcvcomp.h"
#include "sgm/toolkit/sgmlsqplane.h"
#include "sgm/toolkit/sgmpointproj.h"
#include "sgm/toolkit/sgmtkquery.h"
#include "sm/interface/smmsg.h"
#include "utilities/memory/membase.h"

namespace {

// Reals a box takes, and the most a surface or solid evaluation writes.
constexpr int kBoxReals = 6;
// Both evaluation sizes are upper limits: the built-ins request this room whatever option the
// script passes, so they need not work out how much a given option writes.
constexpr int kSurfaceEvalReals = 21;
constexpr int kSolidEvalReals = 33;
// Reals of a nearest-point evaluation: point, normal, first derivatives.
constexpr int kNearEvalReals = 12;
// Reals of a least-squares plane: a point on it and its unit normal.
constexpr int kPlaneReals = 6;
// Words of an iso-parametric curve beyond the surface it carries.
constexpr int kIsoCurveWords = 64;

// The blob of argument k when the array holds all of it and, for a curve,
// a curve or surface, its counts and the data they count lie inside its length; otherwise
// reported (the words its length word asks for, or one more than it holds
// when its counts reach past it, and the argument number) and null.
int32_t* wholeBlob(DbBltArgs& a, int k) {
  float* words = a.ra(k);
  // The length test has to come first, because the form and count checks below read words of the
  // blob and may do so only once the array is known to hold it.
  if (!SgmBltBlobWhole(words, a.n(k))) {
    // The report asks for at least 2 words, so an empty array or a meaningless length still gives
    // a usable number. Script arguments count from 1, hence k + 1.
    SmMsgCodeInts(SGM_BLT_SEVERITY_ERROR, DB_BLT_MSG_TOO_FEW, std::max(SgmBltBlobLength(words, a.n(k)), 2), k + 1);
    return nullptr;
  }
  // The script array's 32-bit words are viewed as integers in place, with no conversion of values,
  // so later reads and the routine share the array's own storage.
  auto* blob = reinterpret_cast<int32_t*>(words);
  // Each test applies to its own range of forms and passes the rest. A blob whose form lies in
  // neither range, therefore, is checked for its length alone.
  const bool curveFits = blob[0] < SGM_CURVE_FORM_FIRST || blob[0] > SGM_CURVE_FORM_LAST || SgmCurveFormDataFits(blob);
  const bool surfaceFits =
      blob[0] < SGM_SURFACE_FORM_FIRST || blob[0] > SGM_SURFACE_FORM_LAST || SgmSurfaceFormDataFits(blob);
  if (!curveFits || !surfaceFits) {
    // The blob has its full length here, yet its counts reach past it, so the report asks for one
    // word more: a 40-word blob is reported as needing 41.
    SmMsgCodeInts(SGM_BLT_SEVERITY_ERROR, DB_BLT_MSG_TOO_FEW, SgmBltBlobLength(words, a.n(k)) + 1, k + 1);
    return nullptr;
  }
  return blob;
}

// A box or point of argument k with room for `reals`, or none for an empty
// array.
float* optionalReals(DbBltArgs& a, int k, int reals) { return a.n(k) > 0 ? a.ra(k, reals) : nullptr; }

// A count read from the script, never below 0.
int sgmTkCountOf(const DbBltArgs& a, int k) { return std::max(a.i(k), 0); }

// Thrown by a call that reported an argument and ran nothing.
struct Refused {};
constexpr Refused kRefused{};

// Fetches the arguments, checks the blobs of the listed arguments, runs the
// call and copies the outputs back; with `value` the call's result becomes
// the built-in's integer value.
template <class Call>
void toolkitCall(const char* letters, std::initializer_list<int> blobs, bool value, int argc, SmValue* argv,
                 SmValue* result, Call call) {
  DbBltArgs a;
  // When the fetch fails the call never runs, and neither the outputs nor the built-in's value are
  // set.
  if (!a.fetch(letters, argc, argv)) return;
  int status = 0;
  // The try block covers the blob checks as well as the call, since a request for array room and
  // the routine itself can both run out of memory.
  try {
    // Slots are indexed by argument number, not by position in the list: with the list {2} the
    // blob is in blob[2] and the other slots stay null. Eight slots mean a listed argument must be
    // at most 7.
    int32_t* blob[8] = {};
    for (int k : blobs)
      if (!(blob[k] = wholeBlob(a, k))) return;
    // The call runs once every listed blob has passed, so it can use those pointers without
    // testing them. It requests room for its open output arrays itself.
    status = call(a, blob);
  } catch (const std::bad_alloc&) {
    // Returning from here skips finish, so a call that ran out of memory does not go through the
    // copy-back step.
    DbBltNoRoom();
    return;
  } catch (Refused) {
    // The message was posted before the throw, so nothing more is reported here.
    return;
  }
  // Reached when the call returned normally, whatever status it gave; a routine's failure status
  // does not hold back its outputs.
  a.finish();
  // Without a value the status is dropped and result is left untouched, which is why many calls
  // below simply return 0.
  if (value) DbBltStoreStatus(result, status);
}

using Blobs = int32_t* [8];

}  // namespace

// Measures and evaluators.

void SmBltSgmGetCurveLength(int argc, SmValue* argv, SmValue* result) {
  // In the letters, lower case marks arguments read by value and upper case those the routine
  // writes. The measure goes to the second argument, while the routine's integer result becomes
  // the built-in's value.
  toolkitCall("i R", {}, true, argc, argv, result,
              [](DbBltArgs& a, Blobs) { return SgmGetCurveLength(a.i(0), a.R(1)); });
}

void SmBltSgmGetSurfaceArea(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("i R", {}, true, argc, argv, result,
              [](DbBltArgs& a, Blobs) { return SgmGetSurfaceArea(a.i(0), a.R(1)); });
}

void SmBltSgmGetSolidVolume(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("i R", {}, true, argc, argv, result,
              [](DbBltArgs& a, Blobs) { return SgmGetSolidVolume(a.i(0), a.R(1)); });
}

void SmBltSgmCurveEvaluate(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[] r i R[] I", {0}, false, argc, argv, result, [](DbBltArgs& a, Blobs b) {
    // The room depends on the curve and the option, so the block count is asked for before
    // evaluating. Each block takes 12 reals and at least one is requested: a count of 0 gives 12
    // reals, a count of 3 gives 36.
    const int blocks = std::max(CrvevlDblBlocks(b[0], a.i(2)), 1);
    SgmCurveEvaluate(b[0], a.r(1), a.i(2), a.ra(3, 12L * blocks), a.I(4));
    return 0;
  });
}

void SmBltSgmSolidEvaluate(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[] r r r i R[] I", {0}, false, argc, argv, result, [](DbBltArgs& a, Blobs b) {
    // Arguments 1 to 3 are the three parameters and argument 4 the option. The full solid room is
    // requested regardless of the option, and the routine reports through the last integer.
    SgmSolidEvaluate(b[0], a.r(1), a.r(2), a.r(3), a.i(4), a.ra(5, kSolidEvalReals), a.I(6));
    return 0;
  });
}

void SmBltSgmSurfaceEvaluate(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[] r r i R[] I", {0}, false, argc, argv, result, [](DbBltArgs& a, Blobs b) {
    // Works like the solid evaluation with two parameters and the smaller surface room.
    SgmSurfaceEvaluate(b[0], a.r(1), a.r(2), a.i(3), a.ra(4, kSurfaceEvalReals), a.I(5));
    return 0;
  });
}

// Database reads.

void SmBltSgmDbGetBlobSize(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("i i I I", {}, false, argc, argv, result, [](DbBltArgs& a, Blobs) {
    // No array is involved, so there is nothing to size: both answers go straight to the two
    // integer outputs.
    SgmDbGetBlobSize(a.i(0), a.i(1), a.I(2), a.I(3));
    return 0;
  });
}

namespace {

// A blob read into the script array: the read sees no more room than the
// array has.
template <class Read>
void dbReadBlob(int argc, SmValue* argv, SmValue* result, Read read) {
  toolkitCall("i i R[] I", {}, false, argc, argv, result, [read](DbBltArgs& a, Blobs) {
    // The smaller of the script's size and the array's length is used: a size of 500 with a
    // 200-word array reads with 200, and a size of 100 stays 100.
    const int size = std::min(a.i(1), a.n(2));
    // An empty array gives a null pointer, and the size above is then at most 0, so the read is
    // told it has no room.
    float* words = a.n(2) > 0 ? a.ra(2) : nullptr;
    // The blob's words are stored unconverted in the real array, which is the form wholeBlob
    // expects when the script passes the array to another built-in.
    read(a.i(0), size, reinterpret_cast<int32_t*>(words), a.I(3));
    return 0;
  });
}

}  // namespace

// The three blob reads differ in the routine handed to dbReadBlob; argument letters and size limit
// are shared.
void SmBltSgmDbGetCurve(int argc, SmValue* argv, SmValue* result) { dbReadBlob(argc, argv, result, SgmDbGetCurve); }

void SmBltSgmDbGetSurface(int argc, SmValue* argv, SmValue* result) { dbReadBlob(argc, argv, result, SgmDbGetSurface); }

void SmBltSgmDbGetSolid(int argc, SmValue* argv, SmValue* result) { dbReadBlob(argc, argv, result, SgmDbGetSolid); }

void SmBltSgmDbGetPlane(int argc, SmValue* argv, SmValue* result) {
  // The letters fix both arrays at three reals, so ra is called without a count, unlike the open
  // arrays elsewhere.
  toolkitCall("i R[3] R[3] I", {}, false, argc, argv, result, [](DbBltArgs& a, Blobs) {
    SgmDbGetPlane(a.i(0), a.ra(1), a.ra(2), a.I(3));
    return 0;
  });
}

// Curve, arc and surface queries.

void SmBltSgmGetArcCenterRadius(int argc, SmValue* argv, SmValue* result) {
  // The status becomes the built-in's value, and the two fixed triples and the last real receive
  // the routine's outputs.
  toolkitCall("i R[3] R[3] R", {}, true, argc, argv, result,
              [](DbBltArgs& a, Blobs) { return SgmGetArcCenterRadius(a.i(0), a.ra(1), a.ra(2), a.R(3)); });
}

void SmBltSgmCurveCompare(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("i i r R", {}, true, argc, argv, result,
              [](DbBltArgs& a, Blobs) { return SgmCurveCompare(a.i(0), a.i(1), a.r(2), a.R(3)); });
}

// The routine defines no result: the value is 0 once it has run.
void SmBltSgmIntersectCurves(int argc, SmValue* argv, SmValue* result) {
  // Both leading arguments are blobs and both are checked before the routine sees either; a bad
  // second curve therefore stops the call too.
  toolkitCall("r[] r[] R R R R[3] R[3]", {0, 1}, true, argc, argv, result, [](DbBltArgs& a, Blobs b) {
    SGM_INTERSECT_CURVES(b[0], b[1], a.R(2), a.R(3), a.R(4), a.ra(5), a.ra(6));
    return 0;
  });
}

void SmBltSgmTrmSfTrueById(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("i", {}, true, argc, argv, result, [](DbBltArgs& a, Blobs) { return SgmTrmSfTrueById(a.i(0)); });
}

void SmBltSgmCreateCurveOnSurface(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("i r r[] R[]", {2}, true, argc, argv, result, [](DbBltArgs& a, Blobs b) {
    // The new curve carries the surface, so its room follows from the surface's length word: a
    // surface of 200 words asks for 264. The sum is formed as a long, and the room must be there
    // before the routine writes.
    const long room = static_cast<long>(b[2][1]) + kIsoCurveWords;
    return SgmCreateCurveOnSurface(a.i(0), a.r(1), b[2], reinterpret_cast<int32_t*>(a.ra(3, room)));
  });
}

void SmBltQueryPtsOnSurf(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("i i r[] r[] I I[] I", {}, false, argc, argv, result, [](DbBltArgs& a, Blobs) {
    // The routine takes the count and label by address, so both are copied into locals that last
    // through the call. A negative count becomes 0 before it sizes the arrays.
    const int n = sgmTkCountOf(a, 0), label = a.i(1);
    QUERY_PTS_ON_SURF(&n, &label, a.ra(2, n), a.ra(3, n), a.I(4), a.ia(5, n), a.I(6));
    return 0;
  });
}

// The nearest-point routines report through their outputs; the value is 0.
void SmBltSgmNearestPointOnCurve(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[3] r[] R R[3]", {1}, true, argc, argv, result, [](DbBltArgs& a, Blobs b) {
    // The point is argument 0 and the curve argument 1, so the blob is taken from b[1]; b[0] is
    // null here.
    SGM_NEAREST_POINT_ON_CURVE(a.ra(0), b[1], a.R(2), a.ra(3));
    return 0;
  });
}

void SmBltSgmNearestPointOnCurveAea(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[3] r[] R R[3]", {1}, true, argc, argv, result, [](DbBltArgs& a, Blobs b) {
    SGM_NEAREST_POINT_ON_CURVE_AEA(a.ra(0), b[1], a.R(2), a.ra(3));
    return 0;
  });
}

void SmBltSgmNearestPointOnSurface(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[3] r[] R R R[]", {1}, true, argc, argv, result, [](DbBltArgs& a, Blobs b) {
    // The letters leave the last array open, so the room for the whole evaluation is requested
    // here, before the routine writes to it.
    SGM_NEAREST_POINT_ON_SURFACE(a.ra(0), b[1], a.R(2), a.R(3), a.ra(4, kNearEvalReals));
    return 0;
  });
}

void SmBltSgmNearestPointOnSurface1(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[3] r[] R R R[]", {1}, true, argc, argv, result, [](DbBltArgs& a, Blobs b) {
    SGM_NEAREST_POINT_ON_SURFACE1(a.ra(0), b[1], a.R(2), a.R(3), a.ra(4, kNearEvalReals));
    return 0;
  });
}

// The routine defines no result: the value is 0 once it has run.
void SmBltPrjPt2Pln(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[3] R[4] R[3]", {}, true, argc, argv, result, [](DbBltArgs& a, Blobs) {
    PrjPt2Pln(a.ra(0), a.ra(1), a.ra(2));
    return 0;
  });
}

void SmBltSgmCurveConvertSToU(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[] i r[] R[] I", {0}, false, argc, argv, result, [](DbBltArgs& a, Blobs b) {
    // One clamped count sizes both the input and the output array, one real for each converted
    // value, and is also what the routine is told. A script count of -5 converts nothing.
    const int n = sgmTkCountOf(a, 1);
    SGM_CURVE_CONVERT_S_TO_U(b[0], &n, a.ra(2, n), a.ra(3, n), a.I(4));
    return 0;
  });
}

void SmBltSgmCurveConvertUToS(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[] i r[] R[] I", {0}, false, argc, argv, result, [](DbBltArgs& a, Blobs b) {
    // The same clamped count governs both arrays, as in the opposite conversion above.
    const int n = sgmTkCountOf(a, 1);
    SGM_CURVE_CONVERT_U_TO_S(b[0], &n, a.ra(2, n), a.ra(3, n), a.I(4));
    return 0;
  });
}

void SmBltGetArcCenter3d(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[3] r[3] r r[3] R[3] R R I", {}, false, argc, argv, result, [](DbBltArgs& a, Blobs) {
    // The routine wants the radius by address while the argument is fetched as a value, so a local
    // copy supplies the address.
    const float radius = a.r(2);
    GET_ARC_CENTER_3D(a.ra(0), a.ra(1), &radius, a.ra(3), a.ra(4), a.R(5), a.R(6), a.I(7));
    return 0;
  });
}

void SmBltCurveParmToArc(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("i i r[] R[] I", {}, false, argc, argv, result, [](DbBltArgs& a, Blobs) {
    // The curve is named by its label and not by a blob, so no blob is checked; the clamped count
    // sizes both arrays and is passed on by address.
    const int label = a.i(0), n = sgmTkCountOf(a, 1);
    CURVE_PARM_TO_ARC(&label, &n, a.ra(2, n), a.ra(3, n), a.I(4));
    return 0;
  });
}

void SmBltCurveArcToParm(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("i i r[] R[] I", {}, false, argc, argv, result, [](DbBltArgs& a, Blobs) {
    // Takes the same arguments as the conversion above, with the routine for the other direction.
    const int label = a.i(0), n = sgmTkCountOf(a, 1);
    CURVE_ARC_TO_PARM(&label, &n, a.ra(2, n), a.ra(3, n), a.I(4));
    return 0;
  });
}

void SmBltClosestPointToBoundary(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[] r r R R R I I", {0}, false, argc, argv, result, [](DbBltArgs& a, Blobs b) {
    const float u = a.r(1), v = a.r(2);
    // The routine's status is returned, but this built-in has no value, so toolkitCall drops it. A
    // script has to read the output arguments instead.
    return CLOSEST_POINT_TO_BOUNDARY(b[0], &u, &v, a.R(3), a.R(4), a.R(5), a.I(6), a.I(7));
  });
}

void SmBltInOutOn(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[] r r I", {0}, false, argc, argv, result, [](DbBltArgs& a, Blobs b) {
    // The parameters are copied so that the routine can be given their addresses; its answer goes
    // to the last integer.
    const float u = a.r(1), v = a.r(2);
    IN_OUT_ON(b[0], &u, &v, a.I(3));
    return 0;
  });
}

void SmBltPrjPt2Vec(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[] r[] r[] R[] R", {}, false, argc, argv, result, [](DbBltArgs& a, Blobs) {
    // The letters give these arrays no length, so the three reals each one needs are requested
    // here, for the output as well as the inputs.
    PrjPt2Vec(a.ra(0, 3), a.ra(1, 3), a.ra(2, 3), a.ra(3, 3), a.R(4));
    return 0;
  });
}

void SmBltLeastSquaresPlane(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[] l R[] I", {0}, false, argc, argv, result, [](DbBltArgs& a, Blobs b) {
    // The logical is reduced to exactly 0 or 1 before its address is passed, so a script value of
    // -1 reaches the routine as 1.
    const int isCurve = a.i(1) ? 1 : 0;
    LEAST_SQUARES_PLANE(b[0], &isCurve, a.ra(2, kPlaneReals), a.I(3));
    return 0;
  });
}

void SmBltSgmBoxcrv2(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[] R[]", {0}, false, argc, argv, result, [](DbBltArgs& a, Blobs b) {
    // The six reals of the box are requested here because the letters leave the array open.
    SGM_BOXCRV2(b[0], a.ra(1, kBoxReals));
    return 0;
  });
}

void SmBltSgmBoxsrf(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[] R[]", {0}, false, argc, argv, result, [](DbBltArgs& a, Blobs b) {
    SGM_BOXSRF(b[0], a.ra(1, kBoxReals));
    return 0;
  });
}

// Minimum distances and curve comparison.

namespace {

using MdptsRoutine = void (*)(const float*, const int32_t*, const MemWordIndex*, float*, float*, float*);

// The option names a surface-property record by its word in the process
// memory; a script cannot hand one over as an integer, so only 0 (no record:
// the search starts from its own samples) is taken and any other value is
// refused as the wrong kind of argument 3.
void mdpts(int argc, SmValue* argv, SmValue* result, MdptsRoutine routine) {
  toolkitCall("r[3] r[] i R R R[]", {1}, false, argc, argv, result, [routine](DbBltArgs& a, Blobs b) {
    // The test runs before any room is requested for the evaluation, so a refused call has not
    // touched the output array.
    if (a.i(2) != 0) {
      // The option is fetched as index 2 but reported as argument 3, since messages count
      // arguments from 1.
      SmMsgCodeInt(SGM_BLT_SEVERITY_ERROR, DB_BLT_MSG_KIND, 3);
      // The lambda's integer is the routine's status, so a refusal cannot be told through it.
      // Throwing takes toolkitCall past finish and past storing a value.
      throw kRefused;
    }
    // The routine takes the option by address, so it needs a variable holding 0 and not a null
    // pointer. It is a pool index, wider than the script's integer.
    const MemWordIndex option = 0;
    routine(a.ra(0), b[1], &option, a.R(3), a.R(4), a.ra(5, kNearEvalReals));
    return 0;
  });
}

}  // namespace

// These four built-ins share their letters, the option check and the room for the result; the
// routine passed to mdpts is what tells them apart.
void SmBltSgmMdptsfx(int argc, SmValue* argv, SmValue* result) { mdpts(argc, argv, result, SGM_MDPTSFX); }
void SmBltSgmMdptsgx(int argc, SmValue* argv, SmValue* result) { mdpts(argc, argv, result, SGM_MDPTSGX); }
void SmBltSgmMdptsfqx(int argc, SmValue* argv, SmValue* result) { mdpts(argc, argv, result, SGM_MDPTSFQX); }
void SmBltSgmMdptsgqx(int argc, SmValue* argv, SmValue* result) { mdpts(argc, argv, result, SGM_MDPTSGQX); }

// The caller's samples: one parameter and six reals (point and first
// derivative) a sample; empty arrays mean none.
void SmBltSgmMdptcvXlst(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[3] r[] i r[] r[] R R[3]", {1}, false, argc, argv, result, [](DbBltArgs& a, Blobs b) {
    // The clamped count sizes both sample arrays and is passed by address, so it has to be a named
    // variable.
    const int count = sgmTkCountOf(a, 2);
    float* params = a.n(3) > 0 ? a.ra(3, count) : nullptr;
    // With a count of 10, this array needs 60 reals and the parameter array 10. An empty array is
    // turned into a null pointer before any room is requested, so leaving the samples out is not
    // treated as an array that is too short.
    float* samples = a.n(4) > 0 ? a.ra(4, 6L * count) : nullptr;
    SGM_MDPTCV_XLST(a.ra(0), b[1], &count, params, samples, a.R(5), a.ra(6));
    return 0;
  });
}

void SmBltSgmCvcomp(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[] r[] r R I", {0, 1}, false, argc, argv, result, [](DbBltArgs& a, Blobs b) {
    // The tolerance is copied because the routine reads it through a pointer; the comparison's
    // outputs are the last two arguments.
    const float tolerance = a.r(2);
    SGM_CVCOMP(b[0], b[1], &tolerance, a.R(3), a.I(4));
    return 0;
  });
}

void SmBltSgmCvcomp1(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[] r[] r r R I", {0, 1}, false, argc, argv, result, [](DbBltArgs& a, Blobs b) {
    // This variant takes a second real, the limit, which moves the outputs one argument further
    // along than in the comparison above.
    const float tolerance = a.r(2), limit = a.r(3);
    SGM_CVCOMP1(b[0], b[1], &tolerance, &limit, a.R(4), a.I(5));
    return 0;
  });
}

// Boxes.

void SmBltSgmIsPointInBox(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[] r[]", {}, true, argc, argv, result, [](DbBltArgs& a, Blobs) {
    // A point needs three reals and a box six. An empty array reaches the routine as a null
    // pointer, so the answer for a missing point or box is the routine's to give.
    return SgmIsPointInBox(optionalReals(a, 0, 3), optionalReals(a, 1, kBoxReals));
  });
}

void SmBltSgmDoesBoxIntrBox(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[] r[]", {}, true, argc, argv, result, [](DbBltArgs& a, Blobs) {
    // Both boxes may be empty arrays independently of each other; one that is not empty must offer
    // all six reals.
    return SgmDoesBoxIntrBox(optionalReals(a, 0, kBoxReals), optionalReals(a, 1, kBoxReals));
  });
}

void SmBltSgmIsBoxSubsetBox(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[] r[]", {}, true, argc, argv, result, [](DbBltArgs& a, Blobs) {
    // The boxes go to the routine in the script's order.
    return SgmIsBoxSubsetBox(optionalReals(a, 0, kBoxReals), optionalReals(a, 1, kBoxReals));
  });
}

void SmBltSgmIsBoxNotSupersetBox(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[] r[]", {}, true, argc, argv, result, [](DbBltArgs& a, Blobs) {
    return SgmIsBoxNotSupersetBox(optionalReals(a, 0, kBoxReals), optionalReals(a, 1, kBoxReals));
  });
}

void SmBltSgmIsBoxEmpty(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("r[]", {}, true, argc, argv, result,
              [](DbBltArgs& a, Blobs) { return SgmIsBoxEmpty(optionalReals(a, 0, kBoxReals)); });
}

void SmBltSgmSetBoxBig(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("R[]", {}, false, argc, argv, result, [](DbBltArgs& a, Blobs) {
    // The box is the output here, and it too may be an empty array, in which case the routine is
    // handed a null pointer.
    SgmSetBoxBig(optionalReals(a, 0, kBoxReals));
    return 0;
  });
}

void SmBltSgmSetBoxEmpty(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("R[]", {}, false, argc, argv, result, [](DbBltArgs& a, Blobs) {
    SgmSetBoxEmpty(optionalReals(a, 0, kBoxReals));
    return 0;
  });
}

void SmBltSgmBoxIntersection(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("R[] r[] r[]", {}, false, argc, argv, result, [](DbBltArgs& a, Blobs) {
    // The result box is argument 0 and the two inputs follow it, the same order the routine takes.
    SgmBoxIntersection(optionalReals(a, 0, kBoxReals), optionalReals(a, 1, kBoxReals), optionalReals(a, 2, kBoxReals));
    return 0;
  });
}

void SmBltSgmBoxNIntersection(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("R[] i r[]", {}, false, argc, argv, result, [](DbBltArgs& a, Blobs) {
    const int n = sgmTkCountOf(a, 1);
    // The boxes lie one after another in a single array, six reals each, so three boxes need 18. A
    // negative script count was clamped to 0 above, which keeps the requested size from going
    // negative.
    SgmBoxNIntersection(optionalReals(a, 0, kBoxReals), n, optionalReals(a, 2, kBoxReals * n));
    return 0;
  });
}

void SmBltSgmBoxEnclosing(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("R[] r[] r[]", {}, false, argc, argv, result, [](DbBltArgs& a, Blobs) {
    // Follows the argument order of the intersection: result first, then the two input boxes.
    SgmBoxEnclosing(optionalReals(a, 0, kBoxReals), optionalReals(a, 1, kBoxReals), optionalReals(a, 2, kBoxReals));
    return 0;
  });
}

void SmBltSgmBoxNEnclosing(int argc, SmValue* argv, SmValue* result) {
  toolkitCall("R[] i r[]", {}, false, argc, argv, result, [](DbBltArgs& a, Blobs) {
    const int n = sgmTkCountOf(a, 1);
    // The input is packed as for the intersection of n boxes, and an empty array again gives a
    // null pointer alongside the count.
    SgmBoxNEnclosing(optionalReals(a, 0, kBoxReals), n, optionalReals(a, 2, kBoxReals * n));
    return 0;
  });
}

// Closest points on a surface.

namespace {

using ClosestRoutine = int (*)(const float*, const int32_t*, float, float, float*, float*, float*);

void closest(int argc, SmValue* argv, SmValue* result, ClosestRoutine routine) {
  toolkitCall("r[3] r[] r r R R R[3]", {1}, true, argc, argv, result, [routine](DbBltArgs& a, Blobs b) {
    // The routine's integer result is ignored, so the script gets 0 whenever the call completes.
    // Room for the full 12-real evaluation is requested, beyond the three reals the letters name.
    // The two starting reals are passed by value, so no local copies are needed.
    routine(a.ra(0), b[1], a.r(2), a.r(3), a.R(4), a.R(5), a.ra(6, kNearEvalReals));
    return 0;
  });
}

}  // namespace

// The three closest-point built-ins share the letters and room set in closest and differ in the
// routine they pass.
void SmBltClosestPntSurf(int argc, SmValue* argv, SmValue* result) { closest(argc, argv, result, ClosestPntSurf); }
void SmBltClosestPntSurfDbl(int argc, SmValue* argv, SmValue* result) {
  closest(argc, argv, result, ClosestPntSurfDbl);
}
void SmBltClosestPntSurf1Dbl(int argc, SmValue* argv, SmValue* result) {
  closest(argc, argv, result, ClosestPntSurf1Dbl);
}

void SgmBltToolkitRegisterRows() {
  // Each row ties the name a script calls to its function, so a new built-in needs a row here
  // before scripts can reach it. The table is static and stays in place after this function
  // returns.
  static const DbBltRow rows[] = {
      {"sgm_get_curve_length", SmBltSgmGetCurveLength},
      {"sgm_get_surface_area", SmBltSgmGetSurfaceArea},
      {"sgm_get_solid_volume", SmBltSgmGetSolidVolume},
      {"sgm_curve_evaluate", SmBltSgmCurveEvaluate},
      {"sgm_solid_evaluate", SmBltSgmSolidEvaluate},
      {"sgm_surface_evaluate", SmBltSgmSurfaceEvaluate},
      {"sgm_db_get_blob_size", SmBltSgmDbGetBlobSize},
      {"sgm_db_get_curve", SmBltSgmDbGetCurve},
      {"sgm_db_get_surface", SmBltSgmDbGetSurface},
      {"sgm_db_get_plane", SmBltSgmDbGetPlane},
      {"sgm_db_get_solid", SmBltSgmDbGetSolid},
      {"sgm_get_arc_center_radius", SmBltSgmGetArcCenterRadius},
      {"sgm_curve_compare", SmBltSgmCurveCompare},
      {"sgm_intersect_curves", SmBltSgmIntersectCurves},
      {"sgm_trm_sf_true_by_id", SmBltSgmTrmSfTrueById},
      {"sgm_create_curve_on_surface", SmBltSgmCreateCurveOnSurface},
      {"query_pts_on_surf", SmBltQueryPtsOnSurf},
      {"sgm_nearest_point_on_curve", SmBltSgmNearestPointOnCurve},
      {"sgm_nearest_point_on_curve_aea", SmBltSgmNearestPointOnCurveAea},
      {"sgm_nearest_point_on_surface", SmBltSgmNearestPointOnSurface},
      {"sgm_nearest_point_on_surface1", SmBltSgmNearestPointOnSurface1},
      {"prj_pt_2_pln", SmBltPrjPt2Pln},
      {"sgm_curve_convert_s_to_u", SmBltSgmCurveConvertSToU},
      {"sgm_curve_convert_u_to_s", SmBltSgmCurveConvertUToS},
      {"get_arc_center_3d", SmBltGetArcCenter3d},
      {"curve_parm_to_arc", SmBltCurveParmToArc},
      {"curve_arc_to_parm", SmBltCurveArcToParm},
      {"closest_point_to_boundary", SmBltClosestPointToBoundary},
      {"in_out_on", SmBltInOutOn},
      {"prj_pt_2_vec", SmBltPrjPt2Vec},
      {"least_squares_plane", SmBltLeastSquaresPlane},
      {"sgm_boxcrv2", SmBltSgmBoxcrv2},
      {"sgm_boxsrf", SmBltSgmBoxsrf},
      {"sgm_mdptsfx", SmBltSgmMdptsfx},
      {"sgm_mdptsgx", SmBltSgmMdptsgx},
      {"sgm_mdptsfqx", SmBltSgmMdptsfqx},
      {"sgm_mdptsgqx", SmBltSgmMdptsgqx},
      {"sgm_mdptcv_xlst", SmBltSgmMdptcvXlst},
      {"sgm_cvcomp", SmBltSgmCvcomp},
      {"sgm_cvcomp1", SmBltSgmCvcomp1},
      {"sgm_is_point_in_box", SmBltSgmIsPointInBox},
      {"sgm_does_box_intr_box", SmBltSgmDoesBoxIntrBox},
      {"sgm_is_box_subset_box", SmBltSgmIsBoxSubsetBox},
      {"sgm_is_box_not_superset_box", SmBltSgmIsBoxNotSupersetBox},
      {"sgm_is_box_empty", SmBltSgmIsBoxEmpty},
      {"sgm_set_box_big", SmBltSgmSetBoxBig},
      {"sgm_set_box_empty", SmBltSgmSetBoxEmpty},
      {"sgm_box_intersection", SmBltSgmBoxIntersection},
      {"sgm_box_n_intersection", SmBltSgmBoxNIntersection},
      {"sgm_box_enclosing", SmBltSgmBoxEnclosing},
      {"sgm_box_n_enclosing", SmBltSgmBoxNEnclosing},
      {"closest_pnt_surf", SmBltClosestPntSurf},
      {"closest_pnt_surf_dbl", SmBltClosestPntSurfDbl},
      {"closest_pnt_surf1_dbl", SmBltClosestPntSurf1Dbl},
  };
  // The number of rows is computed from the table's size, so adding or removing a row needs no
  // other change.
  DbBltRegisterRows(rows, static_cast<int>(sizeof rows / sizeof rows[0]));
}

// This hands over the function that registers the rows and does not register them itself; the
// names become known once that function is run.
void SgmBltToolkitRegister() { SmBltAddRegistrar(SgmBltToolkitRegisterRows); }
