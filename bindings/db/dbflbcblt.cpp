// Load/BC bindings: script wrappers and their registration table.
#include "bindings/db/dbflbcblt.h"

#include "bindings/db/dbflbcdump.h"

#include "bindings/lbc/dbflbcbltnames.h"
#include "bindings/lbc/dbflbcbltrecords.h"

#include <iterator>

#include "bindings/common/dbblt.h"
#include "db/dbinit/dbanalysis.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappdefn.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcdefn.h"
#include "db/fa/lbc/lbcdelete.h"
#include "db/fa/lbc/lbcentities.h"
#include "db/fa/lbc/lbcfemwalk.h"
#include "db/fa/lbc/lbcfemwrite.h"
#include "db/fa/lbc/lbcstatus.h"
#include "db/fa/lbc/lbctype.h"
#include "db/fa/lbc/lbctypecreate.h"
#include "db/fa/lbc/lbcupdate.h"
#include "db/fa/lbc/lbcvardefn.h"
#include "db/fa/lbc/lbcvarquery.h"
#include "db/fa/lbc/marker.h"
#include "db/fem/group/dbgroup.h"

namespace {

// Elements an array must hold for a count given by the script (none for a
// count below 1); the database functions read or write that many.
long flbcRoom(long n) { return n > 0 ? n : 0; }

// The pairs of markers in use: at most one for each group.
int flbcMarkersInUse(DbBltArgs& a) {
  // The group count is needed before the arrays are fetched, because it sets the length asked of
  // both. With 5 groups, both marker arrays must hold 5 elements, even if fewer markers are in
  // use.
  int groups = 0;
  // Status 0 means the count succeeded. Any other status gives a room of 0 and is not itself
  // reported to the script.
  const long room = DbCountGroupIds(&groups) == 0 ? flbcRoom(groups) : 0;
  // The result is the status of this query alone. The count goes back through argument 0, so a
  // script can trim the two arrays to the part that was filled.
  return DbGetMarkerIdsInUse(a.I(0), a.ia(1, room), a.ia(2, room));
}

// The analysis codes of a type: at most one for each analysis code.
long flbcCodeRoom() {
  // Starts at zero so that the variable has a defined value even if the count call returns without
  // setting it.
  int codes = 0;
  // The three type readers use this as the length asked of their analysis-code array at position
  // 10. It is queried anew on each call, so the length follows the current number of codes: 12
  // codes ask for 12 elements. A failed count gives 0.
  return DbFCountAnalysisCodes(&codes) == 0 ? flbcRoom(codes) : 0;
}

// FE data given item by item (vector components, field ids and null flags
// three per item); the scale factor is the first element of its array.
int flbcCreateFemSS(DbBltArgs& a) {
  // The clamped count sizes the arrays, while the raw a.i(1) still goes to the database function.
  // A script count of -2 therefore asks for no array elements, yet the database function sees -2
  // and can judge it itself.
  const long n = flbcRoom(a.i(1));
  // Positions in these calls are zero-based and must agree with the letters of the matching
  // DB_BLT_STATUS signature further down. Moving an argument means changing both places together.
  return DbCreateFemSS(a.i(0), a.i(1), a.ia(2, n), a.ia(3, n), a.ia(4, n), a.ia(5, n), a.ra(6, n), a.ra(7, 1),
                       a.ia(8, n), a.ia(9, n));
}
// The vector form of flbcCreateFemSS: the real values take three elements per item and an integer
// array of the same length follows them, which moves the later arguments up by one position.
int flbcCreateFemSV(DbBltArgs& a) {
  const long n = flbcRoom(a.i(1));
  // For 4 items, positions 6 and 7 must hold 12 elements, positions 2 to 5 and 9 to 10 must hold
  // 4, and position 8 needs just one.
  return DbCreateFemSV(a.i(0), a.i(1), a.ia(2, n), a.ia(3, n), a.ia(4, n), a.ia(5, n), a.ra(6, 3 * n), a.ia(7, 3 * n),
                       a.ra(8, 1), a.ia(9, n), a.ia(10, n));
}
// This has the same argument signature as flbcCreateFemSV, so the signature cannot tell the two
// apart. Only the lengths differ: positions 6 and 7 hold one element per item here and three per
// item there.
int flbcCreateFemDS(DbBltArgs& a) {
  const long n = flbcRoom(a.i(1));
  return DbCreateFemDS(a.i(0), a.i(1), a.ia(2, n), a.ia(3, n), a.ia(4, n), a.ia(5, n), a.ra(6, n), a.ia(7, n),
                       a.ra(8, 1), a.ia(9, n), a.ia(10, n));
}
// Combines the two forms above: three elements per item, and two integer arrays after the real
// values instead of one. The single-element real array therefore sits at position 9.
int flbcCreateFemDV(DbBltArgs& a) {
  const long n = flbcRoom(a.i(1));
  // With 2 items, positions 6, 7 and 8 must hold 6 elements, while positions 2 to 5, 10 and 11
  // must hold 2.
  return DbCreateFemDV(a.i(0), a.i(1), a.ia(2, n), a.ia(3, n), a.ia(4, n), a.ia(5, n), a.ra(6, 3 * n), a.ia(7, 3 * n),
                       a.ia(8, 3 * n), a.ra(9, 1), a.ia(10, n), a.ia(11, n));
}

// Capacity readers: the output arrays hold `capacity` ids. The node and
// element queries copy what fits and answer 0 also when more ids exist.
int flbcNodesByLbc(DbBltArgs& a) {
  // The capacity is the second argument, and it sizes the output array before the query runs. A
  // capacity of 0 or less asks for no elements but is passed on unchanged.
  const int st = DbFGetNodesByLbc(a.i(0), a.i(1), a.I(2), a.ia(3, flbcRoom(a.i(1))));
  // Only this one status is turned into success; other statuses pass through. A script therefore
  // cannot learn from the status that its list was cut short.
  return st == 13000048 ? 0 : st;
}
// Works as flbcNodesByLbc does, but the element query has its own status for a full array. The two
// codes are not interchangeable.
int flbcElemsByLbc(DbBltArgs& a) {
  const int st = DbFGetElemsByLbc(a.i(0), a.i(1), a.I(2), a.ia(3, flbcRoom(a.i(1))));
  return st == 13000132 ? 0 : st;
}
// Here the capacity is the first argument, not the second as in the two readers above. The status
// is also returned as it comes, without turning a full array into success.
int flbcLbcForGeometry(DbBltArgs& a) {
  return DbGetLbcForGeometry(a.i(0), a.i(1), a.i(2), a.I(3), a.ia(4, flbcRoom(a.i(0))));
}

// Position 8 is the length of the integer array at position 9, so the two must be changed
// together. A length below 1 asks for an empty array, and the raw value still reaches the database
// function.
int flbcCreateTypeDefn(DbBltArgs& a) {
  return DbCreateLbcTypeDefn(a.s(0), a.i(1), a.i(2), a.i(3), a.i(4), a.i(5), a.i(6), a.i(7), a.i(8),
                             a.ia(9, flbcRoom(a.i(8))), a.i(10), a.i(11), a.i(12), a.i(13));
}
// Passes 19 arguments straight through in order: two strings, ten integers, two strings and five
// integers. With so many neighbouring integers, a swapped pair would still compile, so check any
// change against the signature position by position.
int flbcCreateDefn(DbBltArgs& a) {
  return DbCreateLbcDefn(a.s(0), a.s(1), a.i(2), a.i(3), a.i(4), a.i(5), a.i(6), a.i(7), a.i(8), a.i(9), a.i(10),
                         a.i(11), a.s(12), a.s(13), a.i(14), a.i(15), a.i(16), a.i(17), a.i(18));
}
// The four arrays are fetched without a length here because the signature fixes them: 3, 4, 3 and
// 3 elements at positions 10, 11, 12 and 14. Changing a length there changes what the database
// function may read.
int flbcCreateVarDefn(DbBltArgs& a) {
  return DbCreateLbcVarDefn(a.i(0), a.i(1), a.i(2), a.s(3), a.i(4), a.i(5), a.i(6), a.i(7), a.i(8), a.i(9), a.ia(10),
                            a.ia(11), a.ia(12), a.i(13), a.ia(14), a.i(15));
}
// The first four arguments are inputs and the rest are outputs. From position 8 on, the outputs
// have the same shape as positions 10 to 15 of flbcCreateVarDefn: arrays of 3, 4 and 3, an
// integer, an array of 3 and an integer.
int flbcVarDisplayDefn(DbBltArgs& a) {
  return DbGetLbcVarDisplayDefn(a.i(0), a.i(1), a.i(2), a.i(3), a.I(4), a.I(5), a.I(6), a.I(7), a.ia(8), a.ia(9),
                                a.ia(10), a.I(11), a.ia(12), a.I(13));
}
// One input-data row: real values, field ids and dynamic field ids are read
// three each.
int flbcCreateInputData(DbBltArgs& a) {
  // The signature leaves the arrays at positions 8 to 10 open, so the length of 3 is asked for
  // here. The array at position 11 gets its length of 3 from the signature instead.
  return DbCreateLbcInputData(a.i(0), a.i(1), a.i(2), a.i(3), a.i(4), a.i(5), a.i(6), a.s(7), a.ra(8, 3), a.ia(9, 3),
                              a.ia(10, 3), a.ia(11), a.i(12));
}
// The seventh argument is checked and fetched; the database function takes
// six.
int flbcBulkAppRegion(DbBltArgs& a) {
  // The region count is the third argument here, unlike the FE data wrappers, which take it from
  // the second.
  const long n = flbcRoom(a.i(2));
  return DbCreateBulkLbcAppRegion_new(a.i(0), a.i(1), a.i(2), a.ia(3, n), a.ia(4, n), a.ia(5, n));
}

// The FE data of regions with their data counts: per-region arrays hold the
// region count, per-datum arrays the sum of the data counts (three each for
// real values and dynamic field ids).
struct FlbcFemRows {
  // Points at the script argument fetched by flbcFemRows and is not owned by this struct. It is
  // passed on to the database function as it stands, with negative counts left in.
  const int* counts;
  // Sum of the counts with negative ones taken as 0, so it is never below 0 for counts that fit
  // the sum.
  long rows;
};
// Fetches the count array at position k and adds it up, so that callers know how long the
// per-datum arrays must be before they ask for them. The caller passes a region count already
// clamped by flbcRoom.
FlbcFemRows flbcFemRows(DbBltArgs& a, int k, long regions) {
  const int* counts = a.ia(k, regions);
  long rows = 0;
  // Counts of 2, 0 and 3 give 5 rows, so per-datum arrays need 5 elements and those with three per
  // datum need 15. A count of -1 adds nothing rather than shrinking the total below what the other
  // regions use.
  for (long r = 0; r < regions; ++r) rows += flbcRoom(counts[r]);
  return {counts, rows};
}
// Positions 2 to 6 are per region, position 7 holds the counts, positions 8 to 12 are per datum,
// and positions 13 and 14 hold three elements per datum.
int flbcCreateFemData(DbBltArgs& a) {
  const long n = flbcRoom(a.i(1));
  // Must come before the call below, since the lengths of seven of its arrays depend on the total.
  const FlbcFemRows f = flbcFemRows(a, 7, n);
  return DbCreateLbcFemData(a.i(0), a.i(1), a.ia(2, n), a.ia(3, n), a.ia(4, n), a.ia(5, n), a.ia(6, n), f.counts,
                            a.ia(8, f.rows), a.ia(9, f.rows), a.ia(10, f.rows), a.ia(11, f.rows), a.ia(12, f.rows),
                            a.ra(13, 3 * f.rows), a.ia(14, 3 * f.rows));
}
// Same scheme as flbcCreateFemData with three more per-region arrays, at positions 7 to 9. The
// counts therefore move from position 7 to 10, and every later array moves up by three as well.
int flbcCreateFemData2Reg(DbBltArgs& a) {
  const long n = flbcRoom(a.i(1));
  const FlbcFemRows f = flbcFemRows(a, 10, n);
  return DbCreateLbcFemData2Reg(a.i(0), a.i(1), a.ia(2, n), a.ia(3, n), a.ia(4, n), a.ia(5, n), a.ia(6, n), a.ia(7, n),
                                a.ia(8, n), a.ia(9, n), f.counts, a.ia(11, f.rows), a.ia(12, f.rows), a.ia(13, f.rows),
                                a.ia(14, f.rows), a.ia(15, f.rows), a.ra(16, 3 * f.rows), a.ia(17, 3 * f.rows));
}

// Returns one definition of the walk. The name has a room of 32, and the code array is sized by a
// separate count query made while the arguments are being gathered, before the definition is
// fetched.
int flbcNextTypeDefn(DbBltArgs& a) {
  return DbGetNextLbcTypeDefn(a.I(0), a.S(1, 32), a.I(2), a.I(3), a.I(4), a.I(5), a.I(6), a.I(7), a.I(8), a.I(9),
                              a.ia(10, flbcCodeRoom()), a.I(11), a.I(12), a.I(13));
}

// Target element dimensions: three are read; an empty array reaches the
// database function as none, which refuses it.
const int* flbcDims(DbBltArgs& a, int k) { return a.n(k) > 0 ? a.ia(k, 3) : nullptr; }
// The dimension array may be empty or hold at least three elements; one or two are too few,
// because flbcDims asks for three as soon as there is any. The integer at position 12 is an
// output.
int flbcCreateLbcNew(DbBltArgs& a) {
  return DbFCreateLbcNew(a.s(0), a.i(1), a.i(2), flbcDims(a, 3), a.i(4), a.i(5), a.r(6), a.ia(7), a.i(8), a.i(9),
                         a.i(10), a.i(11), a.I(12));
}
// Argument 13 holds the wanted id on entry and receives the id given.
int flbcCreateLbcObsolete(DbBltArgs& a) {
  // The argument list matches flbcCreateLbcNew up to position 12, and one more integer input
  // follows at position 13. That input is passed by value, so nothing comes back through it.
  return DbCreateLbcObsolete(a.s(0), a.i(1), a.i(2), flbcDims(a, 3), a.i(4), a.i(5), a.r(6), a.ia(7), a.i(8), a.i(9),
                             a.i(10), a.i(11), a.I(12), a.i(13));
}
// The script passes flat arrays, while the database function takes rows of three. The casts only
// change how the same memory is viewed, so nothing is copied here.
int flbcCreateLbcSV(DbBltArgs& a) {
  const long n = flbcRoom(a.i(1));
  // Row r, column c is flat element 3 * r + c: the second row is elements 3 to 5. For 4 rows,
  // positions 3 to 5 must hold 12 elements, which is why 3 * n is asked for before the cast.
  return DbCreateLbcSV(a.i(0), a.i(1), a.ia(2, n), reinterpret_cast<const float(*)[3]>(a.ra(3, 3 * n)),
                       reinterpret_cast<const int(*)[3]>(a.ia(4, 3 * n)),
                       reinterpret_cast<const int(*)[3]>(a.ia(5, 3 * n)), a.ra(6, 1));
}

// Bulk readers: `capacity` rows, three elements a row for vector parts.
int flbcBulkDV(DbBltArgs& a) {
  // The capacity is the script's promise about its own arrays. A capacity of 10 asks for 10
  // elements at positions 3 and 8 and 30 at positions 4 to 7.
  const long n = flbcRoom(a.i(1));
  return DbBulkGetLbcDV(a.i(0), a.i(1), a.I(2), a.ia(3, n), a.ra(4, 3 * n), a.ia(5, 3 * n), a.ia(6, 3 * n),
                        a.ia(7, 3 * n), a.ra(8, n));
}
// One integer array fewer than flbcBulkDV, so the closing real array with one element per row sits
// at position 7.
int flbcBulkSV(DbBltArgs& a) {
  const long n = flbcRoom(a.i(1));
  return DbBulkGetLbcSV(a.i(0), a.i(1), a.I(2), a.ia(3, n), a.ra(4, 3 * n), a.ia(5, 3 * n), a.ia(6, 3 * n), a.ra(7, n));
}
// Shares its argument signature with flbcBulkSV, so only the array lengths separate them:
// positions 4 to 6 hold one element per row here and three per row there.
int flbcBulkDS(DbBltArgs& a) {
  const long n = flbcRoom(a.i(1));
  return DbBulkGetLbcDS(a.i(0), a.i(1), a.I(2), a.ia(3, n), a.ra(4, n), a.ia(5, n), a.ia(6, n), a.ra(7, n));
}
// The shortest of the four: one real and one integer array of single values, then the closing real
// array at position 6.
int flbcBulkSS(DbBltArgs& a) {
  const long n = flbcRoom(a.i(1));
  return DbBulkGetLbcSS(a.i(0), a.i(1), a.I(2), a.ia(3, n), a.ra(4, n), a.ia(5, n), a.ra(6, n));
}

// The outputs have the same layout as in flbcNextTypeDefn, from the name at position 1 to the last
// integer at 13. Only position 0 differs: it is an input here and an output there.
int flbcTypeDefnById(DbBltArgs& a) {
  return DbFGetLbcTypeDefnById(a.i(0), a.S(1, 32), a.I(2), a.I(3), a.I(4), a.I(5), a.I(6), a.I(7), a.I(8), a.I(9),
                               a.ia(10, flbcCodeRoom()), a.I(11), a.I(12), a.I(13));
}
// The name is the input at position 0, and position 1 becomes an integer output. From position 2
// on, the layout equals flbcTypeDefnById, so a change to the shared outputs touches all three type
// readers.
int flbcTypeDefnByName(DbBltArgs& a) {
  return DbFGetLbcTypeDefn(a.s(0), a.I(1), a.I(2), a.I(3), a.I(4), a.I(5), a.I(6), a.I(7), a.I(8), a.I(9),
                           a.ia(10, flbcCodeRoom()), a.I(11), a.I(12), a.I(13));
}
// Reads back in nearly the order that flbcCreateDefn takes, moved up by one position by the
// leading integer input: two names, ten integers, two strings, then four integers where creation
// takes five.
int flbcGetDefn(DbBltArgs& a) {
  return DbGetLbcDefn(a.i(0), a.S(1, 32), a.S(2, 32), a.I(3), a.I(4), a.I(5), a.I(6), a.I(7), a.I(8), a.I(9), a.I(10),
                      a.I(11), a.I(12), a.S(13, 32), a.S(14, 32), a.I(15), a.I(16), a.I(17), a.I(18));
}
// Argument 4 is the capacity of argument 5 on entry and the count on return.
int flbcValidVarIds(DbBltArgs& a) {
  // The script must set this value before the call, because it is read as a length first.
  // Arguments are evaluated before the database function runs, so the capacity is taken before the
  // count overwrites it.
  int* count = a.I(3);
  // An entry value of 20 asks for 20 elements; 0 or less asks for none.
  return DbFGetValidLbcVarIds(a.i(0), a.i(1), a.i(2), count, a.ia(4, flbcRoom(*count)));
}

// Rows 1 to 21: markers and FE data.
DB_BLT_STATUS(flbcBltMarkerName, "i S", DbGetMarkerName(a.i(0), a.S(1, DB_LBC_TEXT_ROOM)))
DB_BLT_STATUS(flbcBltMarkerIdsInUse, "I I[] I[]", flbcMarkersInUse(a))
DB_BLT_STATUS(flbcBltAllMarkerIds, "", DbGetAllMarkerIds())
DB_BLT_STATUS(flbcBltNextMarkerId, "I", DbGetNextMarkerId(a.I(0)))
DB_BLT_STATUS(flbcBltMarkerCount, "I", DbGetMarkerCount(a.I(0)))
DB_BLT_STATUS(flbcBltDeleteMarkerTable, "i", DbDeleteMarkerTable(a.i(0)))
DB_BLT_STATUS(flbcBltAddTypeForAc, "i i", DbAddLbcTypeForAC(a.i(0), a.i(1)))
DB_BLT_STATUS(flbcBltAllFemSS, "i", DbFGetAllFemSSbyId(a.i(0)))
DB_BLT_STATUS(flbcBltNextFemSS, "I I I I R R I I",
              DbFGetNextFemSSbyId(a.I(0), a.I(1), a.I(2), a.I(3), a.R(4), a.R(5), a.I(6), a.I(7)))
DB_BLT_STATUS(flbcBltAllFemSV, "i", DbFGetAllFemSVbyId(a.i(0)))
DB_BLT_STATUS(flbcBltNextFemSV, "I I I I R[3] I[3] R I I",
              DbFGetNextFemSVbyId(a.I(0), a.I(1), a.I(2), a.I(3), a.ra(4), a.ia(5), a.R(6), a.I(7), a.I(8)))
DB_BLT_STATUS(flbcBltDeleteDefn, "i", DbDeleteLbcDefn(a.i(0)))
DB_BLT_STATUS(flbcBltAllFemDS, "i", DbFGetAllFemDSbyId(a.i(0)))
DB_BLT_STATUS(flbcBltNextFemDS, "I I I I R I R I I",
              DbFGetNextFemDSbyId(a.I(0), a.I(1), a.I(2), a.I(3), a.R(4), a.I(5), a.R(6), a.I(7), a.I(8)))
DB_BLT_STATUS(flbcBltAllFemDV, "i", DbFGetAllFemDVbyId(a.i(0)))
DB_BLT_STATUS(flbcBltNextFemDV, "I I I I R[3] I[3] I[3] R I I",
              DbFGetNextFemDVbyId(a.I(0), a.I(1), a.I(2), a.I(3), a.ra(4), a.ia(5), a.ia(6), a.R(7), a.I(8), a.I(9)))
DB_BLT_STATUS(flbcBltAddDefnForAc, "i i i i[]",
              DbAddLbcDefnForAC(a.i(0), a.i(1), a.i(2), a.ia(3, a.i(2) < 3 ? flbcRoom(a.i(2)) : 3)))
DB_BLT_STATUS(flbcBltCreateFemSS, "i i i[] i[] i[] i[] r[] r[] i[] i[]", flbcCreateFemSS(a))
DB_BLT_STATUS(flbcBltCreateFemSV, "i i i[] i[] i[] i[] r[] i[] r[] i[] i[]", flbcCreateFemSV(a))
DB_BLT_STATUS(flbcBltCreateFemDS, "i i i[] i[] i[] i[] r[] i[] r[] i[] i[]", flbcCreateFemDS(a))
DB_BLT_STATUS(flbcBltCreateFemDV, "i i i[] i[] i[] i[] r[] i[] i[] r[] i[] i[]", flbcCreateFemDV(a))

// Rows 22 to 41: definitions, variables and data.
DB_BLT_STATUS(flbcBltCountForGeometry, "i i I", DbCountLbcForGeometry(a.i(0), a.i(1), a.I(2)))
DB_BLT_STATUS(flbcBltNodesByLbc, "i i I I[]", flbcNodesByLbc(a))
DB_BLT_STATUS(flbcBltElemsByLbc, "i i I I[]", flbcElemsByLbc(a))
DB_BLT_STATUS(flbcBltVarDefn, "i i i s I[]", DbFGetLbcVarDefn(a.i(0), a.i(1), a.i(2), a.s(3), a.ia(4, 1)))
DB_BLT_STATUS(flbcBltLbcForGeometry, "i i i I I[]", flbcLbcForGeometry(a))
DB_BLT_STATUS(flbcBltDataFormDefn, "i i i i S I I I I",
              DbGetLbcDataFormDefn(a.i(0), a.i(1), a.i(2), a.i(3), a.S(4, 32), a.I(5), a.I(6), a.I(7), a.I(8)))
DB_BLT_STATUS(flbcBltCreateVarDefn, "i i i s i i i i i i i[3] i[4] i[3] i i[3] i", flbcCreateVarDefn(a))
DB_BLT_STATUS(flbcBltModifyVarDefnLabel, "i i i i s", DbModifyLbcVarDefnLabel(a.i(0), a.i(1), a.i(2), a.i(3), a.s(4)))
DB_BLT_STATUS(flbcBltVarDisplayDefn, "i i i i I I I I I[3] I[4] I[3] I I[3] I", flbcVarDisplayDefn(a))
DB_BLT_STATUS(flbcBltSelectDatatype, "i i i i S S",
              DbGetLbcSelectDatatype(a.i(0), a.i(1), a.i(2), a.i(3), a.S(4, DB_LBC_TEXT_ROOM),
                                     a.S(5, DB_LBC_TEXT_ROOM)))
DB_BLT_STATUS(flbcBltCreateSelectDatatype, "i i i i s s",
              DbCreateLbcSelectDatatype(a.i(0), a.i(1), a.i(2), a.i(3), a.s(4), a.s(5)))
DB_BLT_STATUS(flbcBltCreateTypeDefn, "s i i i i i i i i i[] i i i i", flbcCreateTypeDefn(a))
DB_BLT_STATUS(flbcBltCreateDefn, "s s i i i i i i i i i i s s i i i i i", flbcCreateDefn(a))
DB_BLT_STATUS(flbcBltDeleteLbc, "i", DbDeleteLbc(a.i(0)))
DB_BLT_STATUS(flbcBltModifyName, "s s", DbModifyLbcName(a.s(0), a.s(1)))
DB_BLT_STATUS(flbcBltCreateAppRegionDefnId, "i s i", DbCreateLbcAppRegionDefn(a.i(0), a.s(1), a.i(2)))
DB_BLT_STATUS(flbcBltCreateInputData, "i i i i i i i s r[] i[] i[] i[3] i", flbcCreateInputData(a))
DB_BLT_STATUS(flbcBltBulkAppRegion, "i i i i[] i[] i[] i[]", flbcBulkAppRegion(a))
DB_BLT_STATUS(flbcBltCreateFemData, "i i i[] i[] i[] i[] i[] i[] i[] i[] i[] i[] i[] r[] i[]", flbcCreateFemData(a))
DB_BLT_STATUS(flbcBltCreateFemData2Reg, "i i i[] i[] i[] i[] i[] i[] i[] i[] i[] i[] i[] i[] i[] i[] r[] i[]",
              flbcCreateFemData2Reg(a))

// Rows 42 to 61: definition walks and creation.
DB_BLT_STATUS(flbcBltCreateAppRegionDefn, "i s", DbCreateAppRegionDefn(a.i(0), a.s(1)))
DB_BLT_STATUS(flbcBltCreateNodalVarDefn, "i s", DbCreateNodalLbcVarDefn(a.i(0), a.s(1)))
DB_BLT_STATUS(flbcBltCreateElemVarDefn, "i i i s", DbCreateElemLbcVarDefn(a.i(0), a.i(1), a.i(2), a.s(3)))
DB_BLT_STATUS(flbcBltAllTypeDefns, "", DbGetAllLbcTypeDefns())
DB_BLT_STATUS(flbcBltNextTypeDefn, "I S I I I I I I I I I[] I I I", flbcNextTypeDefn(a))
DB_BLT_STATUS(flbcBltAllElemVarDefns, "i i i", DbGetAllElemLbcVarDefns(a.i(0), a.i(1), a.i(2)))
DB_BLT_STATUS(flbcBltNextElemVarDefn, "I S", DbGetNextElemLbcVarDefn(a.I(0), a.S(1, 32)))
DB_BLT_STATUS(flbcBltAllNodeVarDefns, "i", DbGetAllNodeLbcVarDefns(a.i(0)))
DB_BLT_STATUS(flbcBltNextNodeVarDefn, "I S", DbGetNextNodeLbcVarDefn(a.I(0), a.S(1, 32)))
DB_BLT_STATUS(flbcBltAllAppRegionDefns, "i", DbFGetAllApplGeoRegionDefns(a.i(0)))
DB_BLT_STATUS(flbcBltNextAppRegionDefn, "I S", DbFGetNextApplGeoRegionDefn(a.I(0), a.S(1, DB_LBC_TEXT_ROOM)))
DB_BLT_STATUS(flbcBltCreateLbcNew, "s i i i[] i i r i[] i i i i I", flbcCreateLbcNew(a))
DB_BLT_STATUS(flbcBltCreateLbcObsolete, "s i i i[] i i r i[] i i i i I i", flbcCreateLbcObsolete(a))
DB_BLT_STATUS(flbcBltCreateAppRegion, "i i i i i", DbCreateLbcAppRegion(a.i(0), a.i(1), a.i(2), a.i(3), a.i(4)))
DB_BLT_STATUS(flbcBltCreateLbcSV, "i i i[] r[] i[] i[] r[]", flbcCreateLbcSV(a))
DB_BLT_STATUS(flbcBltAllVarDefns, "i", DbGetAllLbcVarDefns(a.i(0)))
DB_BLT_STATUS(flbcBltNextVarDefn, "I I", DbGetNextLbcVarDefn(a.I(0), a.I(1)))
DB_BLT_STATUS(flbcBltAllNames, "", DbGetAllLbcNames())
DB_BLT_STATUS(flbcBltNextName, "I S I", DbGetNextLbcName(a.I(0), a.S(1, 32), a.I(2)))
DB_BLT_STATUS(flbcBltBulkDV, "i i I I[] R[] I[] I[] I[] R[]", flbcBulkDV(a))

// Rows 62 to 81: bulk input data and type queries.
DB_BLT_STATUS(flbcBltBulkSV, "i i I I[] R[] I[] I[] R[]", flbcBulkSV(a))
DB_BLT_STATUS(flbcBltBulkDS, "i i I I[] R[] I[] I[] R[]", flbcBulkDS(a))
DB_BLT_STATUS(flbcBltBulkSS, "i i I I[] R[] I[] R[]", flbcBulkSS(a))
DB_BLT_STATUS(flbcBltTypeDefnById, "i S I I I I I I I I I[] I I I", flbcTypeDefnById(a))
DB_BLT_STATUS(flbcBltTypeDisplayDefn, "i I I", DbGetLbcTypeDisplayDefn(a.i(0), a.I(1), a.I(2)))
DB_BLT_STATUS(flbcBltDefn, "i S S I I I I I I I I I I S S I I I I", flbcGetDefn(a))
DB_BLT_STATUS(flbcBltDefnIntAttribs, "i i I", DbGetLbcDefnIntAttribs(a.i(0), a.i(1), a.I(2)))
DB_BLT_STATUS(flbcBltDefnId, "s s I", DbGetLbcDefnId(a.s(0), a.s(1), a.I(2)))
DB_BLT_STATUS(flbcBltDefnName, "i S S", DbGetLbcDefnName(a.i(0), a.S(1, 32), a.S(2, 32)))
DB_BLT_STATUS(flbcBltNumAppRegions, "i I", DbGetNumAppRegions(a.i(0), a.I(1)))
DB_BLT_STATUS(flbcBltTypeDefn, "s I I I I I I I I I I[] I I I", flbcTypeDefnByName(a))
DB_BLT_STATUS(flbcBltGetLbc, "i S I I I I I", DbFGetLbc(a.i(0), a.S(1, 32), a.I(2), a.I(3), a.I(4), a.I(5), a.I(6)))
DB_BLT_STATUS(flbcBltAllApplGeoRegions, "i", DbGetAllApplGeoRegions(a.i(0)))
DB_BLT_STATUS(flbcBltNextApplGeoRegion, "I I I I", DbGetNextApplGeoRegion(a.I(0), a.I(1), a.I(2), a.I(3)))
DB_BLT_STATUS(flbcBltValidVarIds, "i i i I I[]", flbcValidVarIds(a))
DB_BLT_STATUS(flbcBltCreateValTarElem, "i i i i[]",
              DbCreateValLbcTarElem(a.i(0), a.i(1), a.i(2), a.ia(3, flbcRoom(a.i(2)))))
DB_BLT_STATUS(flbcBltValidElDim, "i i I[5]", DbFGetValidElDimByTypeCat(a.i(0), a.i(1), a.ia(2)))
DB_BLT_STATUS(flbcBltValidCat, "i I[3]", DbFGetValidCatByType(a.i(0), a.ia(1)))
DB_BLT_STATUS(flbcBltAllTypeNames, "", DbFGetAllLbcTypeNames())
DB_BLT_STATUS(flbcBltNextTypeName, "I S", DbFGetNextLbcTypeName(a.I(0), a.S(1, 32)))

const DbBltRow kDbFlbcBltRows[] = {
    {"db_get_marker_name", flbcBltMarkerName},
    {"db_get_marker_ids_in_use", flbcBltMarkerIdsInUse},
    {"db_get_all_marker_ids", flbcBltAllMarkerIds},
    {"db_get_next_marker_id", flbcBltNextMarkerId},
    {"db_get_marker_count", flbcBltMarkerCount},
    {"db_delete_marker_table", flbcBltDeleteMarkerTable},
    {"db_add_lbc_type_for_ac", flbcBltAddTypeForAc},
    {"db_get_all_fem_ss_by_id", flbcBltAllFemSS},
    {"db_get_next_fem_ss_by_id", flbcBltNextFemSS},
    {"db_get_all_fem_sv_by_id", flbcBltAllFemSV},
    {"db_get_next_fem_sv_by_id", flbcBltNextFemSV},
    {"db_delete_lbc_defn", flbcBltDeleteDefn},
    {"db_get_all_fem_ds_by_id", flbcBltAllFemDS},
    {"db_get_next_fem_ds_by_id", flbcBltNextFemDS},
    {"db_get_all_fem_dv_by_id", flbcBltAllFemDV},
    {"db_get_next_fem_dv_by_id", flbcBltNextFemDV},
    {"db_add_lbc_defn_for_ac", flbcBltAddDefnForAc},
    {"db_create_fem_ss", flbcBltCreateFemSS},
    {"db_create_fem_sv", flbcBltCreateFemSV},
    {"db_create_fem_ds", flbcBltCreateFemDS},
    {"db_create_fem_dv", flbcBltCreateFemDV},
    {"db_count_lbc_for_geometry", flbcBltCountForGeometry},
    {"db_get_nodes_by_lbc", flbcBltNodesByLbc},
    {"db_get_elems_by_lbc", flbcBltElemsByLbc},
    {"db_get_lbc_var_defn", flbcBltVarDefn},
    {"db_get_lbc_for_geometry", flbcBltLbcForGeometry},
    {"db_get_lbc_data_form_defn", flbcBltDataFormDefn},
    {"db_create_lbc_var_defn", flbcBltCreateVarDefn},
    {"db_modify_lbc_var_defn_label", flbcBltModifyVarDefnLabel},
    {"db_get_lbc_var_display_defn", flbcBltVarDisplayDefn},
    {"db_get_lbc_select_datatype", flbcBltSelectDatatype},
    {"db_create_lbc_select_datatype", flbcBltCreateSelectDatatype},
    {"db_create_lbc_type_defn", flbcBltCreateTypeDefn},
    {"db_create_lbc_defn", flbcBltCreateDefn},
    {"db_delete_lbc", flbcBltDeleteLbc},
    {"db_modify_lbc_name", flbcBltModifyName},
    {"db_create_lbc_app_region_defn", flbcBltCreateAppRegionDefnId},
    {"db_create_lbc_input_data", flbcBltCreateInputData},
    {"db_create_bulk_lbc_app_region_n", flbcBltBulkAppRegion},
    {"db_create_lbc_fem_data", flbcBltCreateFemData},
    {"db_create_lbc_fem_data_2reg", flbcBltCreateFemData2Reg},
    {"db_create_app_region_defn", flbcBltCreateAppRegionDefn},
    {"db_create_nodal_lbc_var_defn", flbcBltCreateNodalVarDefn},
    {"db_create_elem_lbc_var_defn", flbcBltCreateElemVarDefn},
    {"db_get_all_lbc_type_defns", flbcBltAllTypeDefns},
    {"db_get_next_lbc_type_defn", flbcBltNextTypeDefn},
    {"db_get_all_elem_lbc_var_defns", flbcBltAllElemVarDefns},
    {"db_get_next_elem_lbc_var_defn", flbcBltNextElemVarDefn},
    {"db_get_all_node_lbc_var_defns", flbcBltAllNodeVarDefns},
    {"db_get_next_node_lbc_var_defn", flbcBltNextNodeVarDefn},
    {"db_get_all_appl_reg_defns", flbcBltAllAppRegionDefns},
    {"db_get_next_appl_reg_defn", flbcBltNextAppRegionDefn},
    {"db_create_lbc_new", flbcBltCreateLbcNew},
    {"db_create_lbc_obsolete", flbcBltCreateLbcObsolete},
    {"db_create_lbc_app_region", flbcBltCreateAppRegion},
    {"db_create_lbc_sv", flbcBltCreateLbcSV},
    {"db_get_all_lbc_var_defns", flbcBltAllVarDefns},
    {"db_get_next_lbc_var_defn", flbcBltNextVarDefn},
    {"db_get_all_lbc_names", flbcBltAllNames},
    {"db_get_next_lbc_name", flbcBltNextName},
    {"db_bulk_get_lbc_dv", flbcBltBulkDV},
    {"db_bulk_get_lbc_sv", flbcBltBulkSV},
    {"db_bulk_get_lbc_ds", flbcBltBulkDS},
    {"db_bulk_get_lbc_ss", flbcBltBulkSS},
    {"db_get_lbc_type_defn_by_id", flbcBltTypeDefnById},
    {"db_get_lbc_type_display_defn", flbcBltTypeDisplayDefn},
    {"db_get_lbc_defn", flbcBltDefn},
    {"db_get_lbc_defn_int_attribs", flbcBltDefnIntAttribs},
    {"db_get_lbc_defn_id", flbcBltDefnId},
    {"db_get_lbc_defn_name", flbcBltDefnName},
    {"db_get_num_app_regions", flbcBltNumAppRegions},
    {"db_get_lbc_type_defn", flbcBltTypeDefn},
    {"db_get_lbc", flbcBltGetLbc},
    {"db_get_all_appl_geo_regions", flbcBltAllApplGeoRegions},
    {"db_get_next_appl_geo_region", flbcBltNextApplGeoRegion},
    {"db_get_valid_lbc_var_ids", flbcBltValidVarIds},
    {"db_create_val_lbc_tar_elem", flbcBltCreateValTarElem},
    {"db_get_valid_eldim_by_type_cat", flbcBltValidElDim},
    {"db_get_valid_cat_by_type", flbcBltValidCat},
    {"db_get_all_lbc_type_names", flbcBltAllTypeNames},
    {"db_get_next_lbc_type_name", flbcBltNextTypeName},
};

}  // namespace

// Registers the tables in sequence: 81 rows from here, 20 and 17 from the two helper files and 23
// dump rows, 141 in total. The size of the first table is taken from the array, so a new row is
// picked up by itself, but the row numbers in the comments then need updating.
void DbFlbcBltRegister() {
  // Rows 1 to 81.
  DbBltRegisterRows(kDbFlbcBltRows, static_cast<int>(std::size(kDbFlbcBltRows)));
  // Rows 82 to 101 and 102 to 118, registered by the files that hold their
  // wrappers.
  DbFlbcBltRegisterNames();
  DbFlbcBltRegisterRecords();
  // Rows 119 to 141: the marker and load/BC table dumps.
  int dumps = 0;
  // Kept as a statement of its own because the call also fills in the count. Nested in the call
  // below, the count could be read while still 0, since C++ does not fix the order in which
  // arguments are evaluated.
  const DbBltRow* dumpRows = DbFlbcDumpRows(&dumps);
  DbBltRegisterRows(dumpRows, dumps);
}
