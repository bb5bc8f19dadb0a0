// Load/BC record, input-data and FE-data built-ins.
#include "bindings/lbc/dbflbcbltrecords.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "bindings/common/dbblt.h"
#include "db/fa/lbc/lbcappregtext.h"
#include "bindings/lbc/lbcscript.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcequiv.h"
#include "db/fa/lbc/lbcfem.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcrecords.h"
#include "db/fa/lbc/lbctypeac.h"
#include "sm/interface/smmsg.h"

namespace {

// Connects script calls about load/BC records to the database functions that answer them. A
// wrapper takes its values from DbBltArgs by argument position, and the status of the database
// call becomes the script's result. The bulk wrappers first ask how many rows exist, request
// output arrays with that much room and then make the reading call. The table at the end ties
// script names to wrappers and takes effect through the registering function.
constexpr int kLbcRecordsName = 32;

// The input-data rows of a load/BC, each array given room for all of them;
// the character values come back through rows of 36 bytes and go into the
// script's string elements cut to their declared length.
int lbcRecordsBulkInput(DbBltArgs& a) {
  // The status of the count is dropped; the script sees the status of the bulk read that follows.
  int rows = 0;
  (void)DbCountLbcData(a.i(0), &rows);
  const long n = std::max(rows, 0);
  // Room for at least one row keeps chars.data() a real pointer when there are no rows; 3 rows
  // take 3 * 36 = 108 bytes.
  std::vector<char> chars(static_cast<std::size_t>(std::max<long>(n, 1)) * DB_LBC_CHAR_VALUE_BYTES, '\0');
  int* count = a.I(1);
  // The script's arrays are flat, so value k of row e in the three-column arguments sits at
  // element 3 * e + k.
  const int st = DbGetBulkLbcInputData(
      a.i(0), count, a.ia(2, n), a.ia(3, n), a.ia(4, n), a.ia(5, n), a.ia(6, n), a.ia(7, n), chars.data(),
      reinterpret_cast<float(*)[3]>(a.ra(9, 3 * n)), reinterpret_cast<int(*)[3]>(a.ia(10, 3 * n)),
      reinterpret_cast<int(*)[3]>(a.ia(11, 3 * n)), reinterpret_cast<int(*)[3]>(a.ia(12, 3 * n)), a.ia(13, n));
  if (st == 0 && a.n(8) > 0) {
    char** values = a.sa(8);
    const std::size_t len = static_cast<std::size_t>(a.maxLen(8));
    // Limited by the rows reported, the strings the script declared and the rows the buffer holds:
    // with 5 rows read but 3 strings declared, 3 values are copied.
    const int filled = std::min({*count, a.n(8), static_cast<int>(n)});
    for (int e = 0; e < filled; ++e) {
      const char* from = chars.data() + static_cast<std::size_t>(e) * DB_LBC_CHAR_VALUE_BYTES;
      // strnlen stops at the row's end, since a value that fills its row may have no terminator.
      // With a declared length of 10, a value of 14 characters gives k = 10 and the terminator
      // goes to index 10, so an element needs its declared length plus one byte.
      const std::size_t k = std::min(len, strnlen(from, DB_LBC_CHAR_VALUE_BYTES));
      std::memcpy(values[e], from, k);
      values[e][k] = '\0';
    }
  }
  return st;
}

// The entities of one application region, arrays given room for all.
int lbcRecordsBulkRegion(DbBltArgs& a) {
  int entities = 0;
  // After a failed count the arrays are requested for zero entities and the read still runs, so
  // its status is the one returned.
  if (DbFCountLbcAppRegionEntities(a.i(0), a.i(1), &entities) != 0) entities = 0;
  const long n = std::max(entities, 0);
  return DbGetBulkLbcAppRegion(a.i(0), a.i(1), a.I(2), a.ia(3, n), a.ia(4, n), a.ia(5, n), a.ia(6, n), a.ia(7, n));
}

// The FE data of a load/BC: per FE region arrays, and datum arrays with room
// for as many rows per region as the reader keeps (the load/BC's input rows,
// at least one).
int lbcRecordsFemData(DbBltArgs& a) {
  int regions = 0, inputs = 0;
  if (DbCountLbcFemData(a.i(0), &regions, &inputs) != 0) regions = inputs = 0;
  const long r = std::max(regions, 0);
  // With 4 regions and 3 input rows d is 12 and the three-column arrays take 36 elements; with no
  // input rows d is still 4.
  const long d = r * std::max(inputs, 1);
  return DbGetLbcFemData(a.i(0), a.I(1), a.ia(2, r), a.ia(3, r), a.ia(4, r), a.ia(5, r), a.ia(6, r), a.ia(7, r),
                         a.ia(8, d), a.ia(9, d), a.ia(10, d), a.ia(11, d), a.ia(12, d),
                         reinterpret_cast<float(*)[3]>(a.ra(13, 3 * d)), reinterpret_cast<int(*)[3]>(a.ia(14, 3 * d)),
                         a.ia(15, d), reinterpret_cast<int(*)[3]>(a.ia(16, 3 * d)));
}

// Both arrays are requested with as many elements as argument 0 states, a negative number counting
// as zero. The options are positional in argument 3: a list starting 1, 0, 2 sets quiet to 1,
// attributes to 0 and mode to 2.
int lbcRecordsEquiv(DbBltArgs& a) {
  const long n = std::max(a.i(0), 0);
  const int* o = a.ia(3, 6);
  DbEquivLbcOptions options;
  options.quiet = o[0];
  options.attributes = o[1];
  options.mode = o[2];
  options.displacementOption = o[3];
  options.vectorOption = o[4];
  options.scalarOption = o[5];
  return DbEquivLbcNodeAttrAndVals(a.i(0), a.ia(1, n), a.ia(2, n), options);
}

// The type names are read for the given number of names; a shorter array is
// refused (7000005, the number of names and argument 2) before the call.
void lbcRecordsIdsForType(int argc, SmValue* argv, SmValue* result) {
  // Written out by hand because the length check has to sit between fetching the arguments and
  // making the call. Both early returns leave result untouched.
  DbBltArgs a;
  if (!a.fetch("i s[] I v", argc, argv)) return;
  if (a.i(0) > a.n(1)) {
    SmMsgCodeInts(103, DB_BLT_MSG_TOO_FEW, a.i(0), 2);
    return;
  }
  const int st = GetLbcIdForTypeKVS(a.i(0), a.sa(1), a.I(2), a.v(3));
  a.finish();
  DbBltStoreStatus(result, st);
}

// The string lists the arguments from position zero and the accessor indexes must match it: in "i
// I" the input is a.i(0) and the output a.I(1). Inserting an argument means renumbering the
// accessors after it.
DB_BLT_STATUS(lbcRecordsCountData, "i I", DbCountLbcData(a.i(0), a.I(1)))
DB_BLT_STATUS(lbcRecordsAll, "", DbGetAllLbcsNew())
DB_BLT_STATUS(lbcRecordsNext, "I S I I I[] I I R I[] I I I I",
              DbGetNextLbcsNew(a.I(0), a.S(1, kLbcRecordsName), a.I(2), a.I(3), a.ia(4, 3), a.I(5), a.I(6), a.R(7),
                               a.ia(8, 3), a.I(9), a.I(10), a.I(11), a.I(12)))
DB_BLT_STATUS(lbcRecordsGet, "i S I I I[] I I R I[] I I I I",
              DbGetLbc_New(a.i(0), a.S(1, kLbcRecordsName), a.I(2), a.I(3), a.ia(4, 3), a.I(5), a.I(6), a.R(7),
                           a.ia(8, 3), a.I(9), a.I(10), a.I(11), a.I(12)))
DB_BLT_STATUS(lbcRecordsInput, "i i I I I I I S R[] I[] I[] I[] I",
              DbGetLbcInputData(a.i(0), a.i(1), a.I(2), a.I(3), a.I(4), a.I(5), a.I(6), a.S(7, DB_LBC_CHAR_VALUE_BYTES),
                                a.ra(8, 3), a.ia(9, 3), a.ia(10, 3), a.ia(11, 3), a.I(12)))
DB_BLT_STATUS(lbcRecordsBulkInputData, "i I I[] I[] I[] I[] I[] I[] S[] R[] I[] I[] I[] I[]", lbcRecordsBulkInput(a))
DB_BLT_STATUS(lbcRecordsBulkAppRegion, "i i I I[] I[] I[] I[] I[]", lbcRecordsBulkRegion(a))
DB_BLT_STATUS(lbcRecordsCountFemData, "i I I[]", DbCountLbcFemData(a.i(0), a.I(1), a.ia(2, 1)))
DB_BLT_STATUS(lbcRecordsFemDataRows, "i I I[] I[] I[] I[] I[] I[] I[] I[] I[] I[] I[] R[] I[] I[] I[]",
              lbcRecordsFemData(a))
DB_BLT_STATUS(lbcRecordsTypeByAc, "i s I I I I I I I I I I I",
              DbFGetLbcTypeDefnByAC(a.i(0), a.s(1), a.I(2), a.I(3), a.I(4), a.I(5), a.I(6), a.I(7), a.I(8), a.I(9),
                                    a.I(10), a.I(11), a.I(12)))
DB_BLT_STATUS(lbcRecordsEquivNodes, "i i[] i[] i[]", lbcRecordsEquiv(a))
DB_BLT_STATUS(lbcRecordsAppRegStr, "i s i v", GetOneLbcAppRegKVS(a.i(0), a.s(1), a.i(2), a.v(3)))
DB_BLT_STATUS(lbcRecordsVarValue, "s s i r r s I v v v v v",
              GetLbcVarValueKVS(a.s(0), a.s(1), a.i(2), a.r(3), a.r(4), a.s(5), a.I(6), a.v(7), a.v(8), a.v(9), a.v(10),
                                a.v(11)))
DB_BLT_STATUS(lbcRecordsDeleteRegions, "", DbDeleteAllLbcFemRegion())
DB_BLT_STATUS(lbcRecordsDeleteData, "", DbDeleteAllLbcFemData())
DB_BLT_STATUS(lbcRecordsSetEvaluated, "i l", DbLbcSetEvaluated(a.i(0), a.i(1)))

const DbBltRow kDbFlbcBltRecordsRows[] = {
    {"db_count_lbc_data", lbcRecordsCountData},
    {"db_get_all_lbcs_new", lbcRecordsAll},
    {"db_get_next_lbcs_new", lbcRecordsNext},
    {"db_get_lbc_new", lbcRecordsGet},
    {"db_get_lbc_input_data", lbcRecordsInput},
    {"db_get_bulk_lbc_input_data", lbcRecordsBulkInputData},
    {"db_get_bulk_lbc_app_region", lbcRecordsBulkAppRegion},
    {"db_count_lbc_fem_data", lbcRecordsCountFemData},
    {"db_get_lbc_fem_data", lbcRecordsFemDataRows},
    {"db_get_lbc_type_defn_by_ac", lbcRecordsTypeByAc},
    {"db_equiv_lbc_node_attr_and_vals", lbcRecordsEquivNodes},
    {"lbc_get_one_app_reg_str", lbcRecordsAppRegStr},
    {"db_get_lbc_id_for_type", lbcRecordsIdsForType},
    {"db_get_lbc_var_value", lbcRecordsVarValue},
    {"db_delete_all_lbc_fem_region", lbcRecordsDeleteRegions},
    {"db_delete_all_lbc_fem_data", lbcRecordsDeleteData},
    {"db_lbc_set_evaluated", lbcRecordsSetEvaluated},
};

}  // namespace

void DbFlbcBltRegisterRecords() {
  // The count comes from the table itself, so a new row needs no other change here.
  DbBltRegisterRows(kDbFlbcBltRecordsRows, static_cast<int>(std::size(kDbFlbcBltRecordsRows)));
}
