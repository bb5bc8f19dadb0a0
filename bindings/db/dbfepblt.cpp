// Element-type and option built-ins: script wrappers and their registration
// table.
#include "bindings/db/dbfepblt.h"

#include <iterator>

#include "bindings/common/dbblt.h"
#include "bindings/db/dbfepbltregions.h"
#include "db/dbinit/dbcatalog.h"
#include "db/fa/ep/etypecache.h"
#include "db/fa/ep/etypelists.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/selpropset.h"

namespace {

// A possible-option query writes as many codes as the selection allows: the
// count is asked first (the query keeps its result), then the codes go to
// room of that size.
using DbFepBltBulk = int (*)(int, int, int, int, int, int, int, int, int, int*, int*);
// Offers element types, options and property regions to scripts. Most wrappers unpack a DbBltArgs
// by position and make one catalog call, returning its status. Queries for possible options or
// topologies run twice, first for the count and then for the codes. Name listings come as an All
// call without arguments and a Next call that hands out one entry, so the All call has to come
// first. DbFepBltRegister makes the table, and the region rows kept elsewhere, known by name.
int dbFepBltBulk(DbFepBltBulk query, DbBltArgs& a) {
  // A local count, so the script's own count variable is not touched by the first pass.
  int found = 0;
  // The null code array makes this pass a pure count; the nine selection values must be the same
  // in both passes, or the room would not fit the codes.
  const int st = query(a.i(0), a.i(1), a.i(2), a.i(3), a.i(4), a.i(5), a.i(6), a.i(7), a.i(8), &found, nullptr);
  // On failure the script's count and code array are left as they were, since neither has been
  // handed to the query yet.
  if (st) return st;
  // With 5 found, argument 10 is given room for 5 codes and the query fills it, writing the count
  // to argument 9.
  return query(a.i(0), a.i(1), a.i(2), a.i(3), a.i(4), a.i(5), a.i(6), a.i(7), a.i(8), a.I(9), a.ia(10, found));
}
// The same two passes, kept separate because this query takes three selection values and so does
// not fit the DbFepBltBulk signature. The count is argument 3 and the codes are argument 4.
int dbFepBltEtops(DbBltArgs& a) {
  int found = 0;
  // Count only; the codes are fetched below once their number is known.
  const int st = DbBulkGetPossibleEtops(a.i(0), a.i(1), a.i(2), &found, nullptr);
  if (st) return st;
  // The room comes from the first pass, not from a size given by the script.
  return DbBulkGetPossibleEtops(a.i(0), a.i(1), a.i(2), a.I(3), a.ia(4, found));
}

// In the signature strings a lower-case letter is an input and a capital an output, and each
// position must match the accessor's index. The array accessor a.ia also takes the room needed:
// four integers for the element type count, but the script's own first argument for the region id
// lists. That argument should therefore come from Db_Count_Region_Ids; a smaller number gives room
// for fewer regions.
DB_BLT_STATUS(dbFepBltCondense, "i s", DbFCreateCondenseOption(a.i(0), a.s(1)))
DB_BLT_STATUS(dbFepBltDof, "i s", DbFCreateDof(a.i(0), a.s(1)))
DB_BLT_STATUS(dbFepBltElementType, "i s", DbFCreateElementType(a.i(0), a.s(1)))
DB_BLT_STATUS(dbFepBltFormulation, "i s", DbFCreateFormulationOption(a.i(0), a.s(1)))
DB_BLT_STATUS(dbFepBltGeometric, "i s", DbFCreateGeometricOption(a.i(0), a.s(1)))
DB_BLT_STATUS(dbFepBltLaminate, "i s", DbFCreateLaminateOption(a.i(0), a.s(1)))
DB_BLT_STATUS(dbFepBltMatlDir, "i s", DbFCreateMaterialDirectionality(a.i(0), a.s(1)))
DB_BLT_STATUS(dbFepBltMatlLin, "i s", DbFCreateMaterialLinearity(a.i(0), a.s(1)))
DB_BLT_STATUS(dbFepBltDofSet, "i s i i[]", DbFCreateDofSet(a.i(0), a.s(1)))
DB_BLT_STATUS(dbFepBltSelectedPropSet, "i i i i i i i i I",
              DbFGetSelectedPropSet(a.i(0), a.i(1), a.i(2), a.i(3), a.i(4), a.i(5), a.i(6), a.i(7), a.I(8)))
DB_BLT_STATUS(dbFepBltCountEtype, "i i I[]", DbFCountEtype(a.i(0), a.i(1), a.ia(2, 4)))
DB_BLT_STATUS(dbFepBltAllElemDefn, "i i i", DbGetAllElemDefn(a.i(0), a.i(1), a.i(2)))
DB_BLT_STATUS(dbFepBltNextElemDefn, "I S", DbGetNextElemDefn(a.I(0), a.S(1)))
DB_BLT_STATUS(dbFepBltAllGeo, "", DbGetAllGeoOptCodeNames())
DB_BLT_STATUS(dbFepBltNextGeo, "S I", DbGetNextGeoOptCodeNames(a.S(0), a.I(1)))
DB_BLT_STATUS(dbFepBltAllCond, "", DbGetAllCondOptCodeNames())
DB_BLT_STATUS(dbFepBltNextCond, "S I", DbGetNextCondOptCodeNames(a.S(0), a.I(1)))
DB_BLT_STATUS(dbFepBltAllForm, "", DbGetAllFormOptCodeNames())
DB_BLT_STATUS(dbFepBltNextForm, "S I", DbGetNextFormOptCodeNames(a.S(0), a.I(1)))
DB_BLT_STATUS(dbFepBltAllLam, "", DbGetAllLamOptCodeNames())
DB_BLT_STATUS(dbFepBltNextLam, "S I", DbGetNextLamOptCodeNames(a.S(0), a.I(1)))
DB_BLT_STATUS(dbFepBltAllDofSet, "", DbGetAllDofSetNames())
DB_BLT_STATUS(dbFepBltNextDofSet, "S I", DbGetNextDofSetNames(a.S(0), a.I(1)))
DB_BLT_STATUS(dbFepBltCountOptions, "I I I I I I", DbFCountOpt(a.I(0), a.I(1), a.I(2), a.I(3), a.I(4), a.I(5)))
DB_BLT_STATUS(dbFepBltPossibleCond, "i i i i i i i i i I I[]", dbFepBltBulk(DbBulkGetPossibleCondOpts, a))
DB_BLT_STATUS(dbFepBltPossibleDof, "i i i i i i i i i I I[]", dbFepBltBulk(DbBulkGetPossibleDofSets, a))
DB_BLT_STATUS(dbFepBltPossibleForm, "i i i i i i i i i I I[]", dbFepBltBulk(DbBulkGetPossibleFormOpts, a))
DB_BLT_STATUS(dbFepBltPossibleGeo, "i i i i i i i i i I I[]", dbFepBltBulk(DbBulkGetPossibleGeoOpts, a))
DB_BLT_STATUS(dbFepBltPossibleLam, "i i i i i i i i i I I[]", dbFepBltBulk(DbBulkGetPossibleLamOpts, a))
DB_BLT_STATUS(dbFepBltPossibleDir, "i i i i i i i i i I I[]", dbFepBltBulk(DbBulkGetPossibleMatlDirs, a))
DB_BLT_STATUS(dbFepBltPossibleLin, "i i i i i i i i i I I[]", dbFepBltBulk(DbBulkGetPossibleMatlLins, a))
DB_BLT_STATUS(dbFepBltCountRegions, "I", DbFCountRegionIds(a.I(0)))
DB_BLT_STATUS(dbFepBltRegionIds, "i I[]", DbFGetAllRegionIds(a.i(0), a.ia(1, a.i(0))))
DB_BLT_STATUS(dbFepBltRegionIdsNames, "i I[] S[](32)",
              DbFGetRegionIdsAndNames(a.i(0), a.ia(1, a.i(0)), a.sa(2, a.i(0))))
DB_BLT_STATUS(dbFepBltRegionDefinition, "i S I I I I I I I I I I",
              DbFGetRegionDefinition(a.i(0), a.S(1), a.I(2), a.I(3), a.I(4), a.I(5), a.I(6), a.I(7), a.I(8), a.I(9),
                                     a.I(10), a.I(11)))
DB_BLT_STATUS(dbFepBltPossibleEtops, "i i i I I[]", dbFepBltEtops(a))

const DbBltRow kDbFepBltRows[] = {
    {"Db_Create_Condense_Opt", dbFepBltCondense},
    {"Db_Create_Degree_Of_Freedom", dbFepBltDof},
    {"Db_Create_Element_Type", dbFepBltElementType},
    {"Db_Create_Formulation_Opt", dbFepBltFormulation},
    {"Db_Create_Geometric_Opt", dbFepBltGeometric},
    {"Db_Create_Laminate_Opt", dbFepBltLaminate},
    {"Db_Create_Matl_Dir", dbFepBltMatlDir},
    {"Db_Create_Matl_Lin", dbFepBltMatlLin},
    {"Db_Create_Dof_Set", dbFepBltDofSet},
    {"db_get_selected_prop_set", dbFepBltSelectedPropSet},
    {"Db_Count_Elem_Type", dbFepBltCountEtype},
    {"Db_Get_All_Elem_Defn", dbFepBltAllElemDefn},
    {"Db_Get_Next_Elem_Defn", dbFepBltNextElemDefn},
    {"Db_Get_All_Geo_Opt_Code_Names", dbFepBltAllGeo},
    {"Db_Get_Next_Geo_Opt_Code_Names", dbFepBltNextGeo},
    {"Db_Get_All_Cond_Opt_Code_Names", dbFepBltAllCond},
    {"Db_Get_Next_Cond_Opt_Code_Names", dbFepBltNextCond},
    {"Db_Get_All_Form_Opt_Code_Names", dbFepBltAllForm},
    {"Db_Get_Next_Form_Opt_Code_Names", dbFepBltNextForm},
    {"Db_Get_All_Lam_Opt_Code_Names", dbFepBltAllLam},
    {"Db_Get_Next_Lam_Opt_Code_Names", dbFepBltNextLam},
    {"Db_Get_All_Dof_Set_Names", dbFepBltAllDofSet},
    {"Db_Get_Next_Dof_Set_Names", dbFepBltNextDofSet},
    {"Db_Count_Options", dbFepBltCountOptions},
    {"Db_Bulk_Get_Possible_Cond_Opts", dbFepBltPossibleCond},
    {"Db_Bulk_Get_Possible_Dof_Sets", dbFepBltPossibleDof},
    {"Db_Bulk_Get_Possible_Form_Opts", dbFepBltPossibleForm},
    {"Db_Bulk_Get_Possible_Geo_Opts", dbFepBltPossibleGeo},
    {"Db_Bulk_Get_Possible_Lam_Opts", dbFepBltPossibleLam},
    {"Db_Bulk_Get_Possible_Matl_Dirs", dbFepBltPossibleDir},
    {"Db_Bulk_Get_Possible_Matl_Lins", dbFepBltPossibleLin},
    {"Db_Count_Region_Ids", dbFepBltCountRegions},
    {"Db_Get_All_Region_Ids", dbFepBltRegionIds},
    {"db_get_region_ids_and_names", dbFepBltRegionIdsNames},
    {"Db_Get_Region_Definition", dbFepBltRegionDefinition},
    {"db_bulk_get_possible_etops", dbFepBltPossibleEtops},
};

}  // namespace

// Two steps make up the full set: the table above, then the region rows from their own module.
// Calling only the first would leave the region built-ins unknown to scripts.
void DbFepBltRegister() {
  // The count is taken from the array, so a new row needs no other change here.
  DbBltRegisterRows(kDbFepBltRows, static_cast<int>(std::size(kDbFepBltRows)));
  DbFepBltRegisterRegionRows();
}

// Reads and writes none of its six arguments and returns a fixed status. Callers must look at that
// status before using their variables, which keep whatever they held before.
int DbEpBindingNoOp(int*, int*, int*, int*, int*, int*) { return DB_EP_STS_NOT_AVAILABLE; }
