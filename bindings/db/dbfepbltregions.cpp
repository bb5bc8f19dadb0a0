// Element-property built-ins of property sets, regions and values, region
// contents, selections, analysis elements and beam sections.
#include "bindings/db/dbfepbltregions.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <vector>

#include "bindings/common/dbblt.h"
#include "bindings/db/dbfppblt.h"
#include "db/fa/beamsect/dbbeamsect.h"
#include "db/fa/ep/analysiselems.h"
#include "db/fa/ep/etypecache.h"
#include "db/fa/ep/selectedetype.h"
#include "db/fa/mp/dbmaterial.h"
#include "db/fa/pp/physprop.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppmember.h"
#include "db/fa/pp/propvalue.h"
#include "db/fa/pp/selpropset.h"
#include "db/fem/elem/elemtopcache.h"
#include "elementprops/beams/BLDbBeamSect.h"

namespace {

// The property ids of a set go to room for as many as the set holds.
int fepRegSetDefn(DbBltArgs& a) {
  // The count starts at 0 and falls back to 0 if the count query fails or gives a negative number,
  // so the room asked for below is never negative. A set of 7 ids gets room for 7, and one whose
  // count fails gets room for 0.
  int count = 0;
  if (DbFGetPhysPropSetNum(a.i(0), &count) != 0 || count < 0) count = 0;
  // The definition is asked for even after a failed count, so the status the script sees comes
  // from this query and the count's own status is dropped.
  return DbFGetPhysPropSetDefn(a.i(0), a.S(1, 32), a.I(2), a.ia(3, count));
}
// Room for the beam-section form of a region's property ids.
int fepRegBsProps(DbBltArgs& a) {
  // Same fallback as in fepRegSetDefn: a failed or negative count means no room, not an early
  // return.
  int count = 0;
  if (DbBsCountProps(a.i(0), a.i(2), &count) != 0 || count < 0) count = 0;
  // The room comes from the count just taken. fepRegPropsByRegion differs in that it takes the
  // size from its first script argument.
  return DbBsGetPropsByRegion(a.i(0), a.i(1), a.i(2), a.ia(3, count));
}

// Each row gives a handler name, an argument pattern and the call to make, and the accessors count
// the pattern's entries from 0. Capital letters stand where the call gets a place to write and
// small ones where it gets a value, so pattern and accessor must change together. An open output
// array gets its room from the second accessor argument: a first argument of 12 to
// fepRegPropsByRegion means room for 12 ids, and the value rows ask for 3 reals. Arrays of fixed
// length, such as i[10], are fetched without a size.
DB_BLT_STATUS(fepRegCreateAllowable, "i i s i i[10] i i s s s",
              DbFCreateAllowablePhysProp(a.i(0), a.i(1), a.s(2), a.i(3), a.ia(4), a.i(5), a.i(6), a.s(7), a.s(8),
                                         a.s(9)))
DB_BLT_STATUS(fepRegSetName, "i S", DbFGetPhysPropSetName(a.i(0), a.maxLen(1), a.S(1)))
DB_BLT_STATUS(fepRegSetNum, "i I", DbFGetPhysPropSetNum(a.i(0), a.I(1)))
DB_BLT_STATUS(fepRegSetDefnRow, "i S I I[]", fepRegSetDefn(a))
DB_BLT_STATUS(fepRegCreateRegion, "i s i i i i i i",
              DbCreatePhysPropRegion(a.i(0), a.s(1), a.i(2), a.i(3), a.i(4), a.i(5), a.i(6), a.i(7)))
DB_BLT_STATUS(fepRegModifyRegion, "i s i i i i i i",
              DbModifyPhysPropRegion(a.i(0), a.s(1), a.i(2), a.i(3), a.i(4), a.i(5), a.i(6), a.i(7)))
DB_BLT_STATUS(fepRegRenameRegion, "s s", DbModifyPhysPropRegionName(a.s(0), a.s(1)))
DB_BLT_STATUS(fepRegCreateValue, "i i i i i r[] s i i i",
              DbFppCreateValue(a.i(0), a.i(1), a.i(2), a.i(3), a.i(4), a.ra(5, 3), a.s(6), a.i(7), a.i(8), a.i(9)))
DB_BLT_STATUS(fepRegCountProps, "i I", DbFCountProps(a.i(0), a.I(1)))
DB_BLT_STATUS(fepRegBsCountProps, "i i I", DbBsCountProps(a.i(0), a.i(1), a.I(2)))
DB_BLT_STATUS(fepRegPropsByRegion, "i i I[]", DbFGetPropsByRegion(a.i(0), a.i(1), a.ia(2, a.i(0))))
DB_BLT_STATUS(fepRegBsPropsByRegion, "i i i I[]", fepRegBsProps(a))
DB_BLT_STATUS(fepRegGetValue, "i i I I I R[] S I I I",
              DbGetPropValue(a.i(0), a.i(1), a.I(2), a.I(3), a.I(4), a.ra(5, 3), a.S(6, 32), a.I(7), a.I(8), a.I(9)))
DB_BLT_STATUS(fepRegBsGetValue, "i i i I I I R[] S I I I",
              DbBsGetPropValue(a.i(0), a.i(1), a.i(2), a.I(3), a.I(4), a.I(5), a.ra(6, 3), a.S(7, 32), a.I(8), a.I(9),
                               a.I(10)))
DB_BLT_STATUS(fepRegAssocGeo, "i i i i", DbAssociateGeoToRegion(a.i(0), a.i(1), a.i(2), a.i(3)))
DB_BLT_STATUS(fepRegAssocElem, "i i", DbAssociateElementToRegion(a.i(0), a.i(1)))
DB_BLT_STATUS(fepRegDeleteRegion, "i", DbDeletePhysPropRegion(a.i(0)))
DB_BLT_STATUS(fepRegDeleteBulk, "i i[] i S", DbDeleteBulkPpRegion(a.i(0), a.ia(1, a.i(0)), a.S(3, 32)))

// A bulk query that writes as many values as it finds: asked for the count
// first (it keeps its answer), then given room of that size.
template <typename Query>
int fepRegBulk(DbBltArgs& a, int listArg, Query query) {
  int found = 0;
  // With no list to fill, this pass only reports how many values there are.
  const int st = query(&found, nullptr);
  // A failed count ends the row before the script's count and list are asked for, so neither is
  // changed.
  if (st) return st;
  // listArg is the list's position counted from 0, and the count must stand directly before it.
  // With listArg 4 and 5 values found, the count goes to argument 3 and argument 4 gets room for
  // 5. If nothing is found the call is still made, so the script's count is passed to the query in
  // that case too.
  return query(a.I(listArg - 1), a.ia(listArg, found));
}

// Element type names of the analysis elements: names of up to 32 characters
// go straight into script elements declared that long; shorter elements get
// them through 33-character scratch names cut back to their length.
constexpr std::size_t kFepRegTypeName = 33;
// Runs the same query on one of two paths. Either the script's own strings are handed over
// directly, or the query writes to scratch names that are then cut and copied back. The ids and
// the count go straight to the script on both.
int fepRegAnalysisElements(DbBltArgs& a) {
  const int capacity = a.i(2);
  int* ids = a.ia(4, capacity);
  const int declared = a.maxLen(5);
  // Read before argument 5 is asked for any room, so it is the number of elements the script
  // brought along.
  const int own = a.n(5);
  // Declared length 32 gives 33 and takes the direct path; 31 gives 32 and takes the scratch path.
  // Without any script elements the query gets a null name list, while the ids and count are still
  // fetched.
  if (own == 0 || declared + 1 >= static_cast<int>(kFepRegTypeName))
    return DbGetAnalysisElements(a.i(0), a.i(1), capacity, a.I(3), ids, own ? a.sa(5, capacity) : nullptr);
  // The larger of the two numbers serves both users of the scratch space: the query needs a
  // pointer for each of capacity entries, and the copy loop reads one name per script element.
  // Capacity 5 with 8 script elements makes 8 names.
  const std::size_t n = static_cast<std::size_t>(std::max(capacity, own));
  // Zero filling makes each name a valid empty string from the start, so one that the query leaves
  // alone reaches the script as empty text.
  std::vector<std::array<char, kFepRegTypeName>> names(n, std::array<char, kFepRegTypeName>{});
  std::vector<char*> pointers(n);
  // These pointers lead into names, so that vector must not be resized between here and the end of
  // the copy loop.
  for (std::size_t e = 0; e < n; ++e) pointers[e] = names[e].data();
  // The status is kept and not tested yet, because the names are copied back whatever it is.
  const int st = DbGetAnalysisElements(a.i(0), a.i(1), capacity, a.I(3), ids, pointers.data());
  // Asked for without a size, unlike on the direct path, since only the elements already there are
  // filled.
  char** script = a.sa(5);
  // Stops at the script's own elements: with capacity 8 and 5 elements, the last three scratch
  // names are dropped.
  for (int e = 0; e < own; ++e) {
    // Copies at most the declared length. A shorter name is padded with zeros, but one of that
    // length or longer gets no terminator from strncpy.
    std::strncpy(script[e], names[static_cast<std::size_t>(e)].data(), static_cast<std::size_t>(declared));
    // Closes the string in the case strncpy leaves open, which takes declared + 1 characters per
    // element. At declared length 8, a name of 11 characters keeps its first 8 and the zero goes
    // to index 8.
    script[e][declared] = '\0';
  }
  // A failing query therefore still leaves the script with rewritten names, and the script has to
  // check this status before using them.
  return st;
}

// Among these rows, the list queries take their room from the script: fepRegGeo gives all three of
// its lists the size in argument 0, so a value of 4 means 4 entries in each. The script is
// expected to get that number from the matching count row first, such as fepRegCountGeo or
// fepRegCountElems.
DB_BLT_STATUS(fepRegElemDimens, "i I", DbFGetElemDimens(a.i(0), a.I(1)))
DB_BLT_STATUS(fepRegElemTopName, "i S", DbFGetElemTopName(a.i(0), a.S(1, 32)))
DB_BLT_STATUS(fepRegMaterialName, "i S", DbGetMaterialNameById(a.i(0), a.S(1, 32)))
DB_BLT_STATUS(fepRegCountGeo, "i I", DbCountGeoInRegion(a.i(0), a.I(1)))
DB_BLT_STATUS(fepRegGeo, "i i I[] I[] I[]",
              DbGetGeoInRegion(a.i(0), a.i(1), a.ia(2, a.i(0)), a.ia(3, a.i(0)), a.ia(4, a.i(0))))
DB_BLT_STATUS(fepRegCountElems, "i I", DbCountElementsInRegionExp(a.i(0), a.I(1)))
DB_BLT_STATUS(fepRegElems, "i i I[]", DbGetElementsInRegionExp(a.i(0), a.i(1), a.ia(2, a.i(0))))
DB_BLT_STATUS(fepRegSelectedEtops, "i i i i i i i i i i I I[]", fepRegBulk(a, 11, [&a](int* c, int* l) {
                // Ten selection values fill arguments 0 to 9, which puts the count at 10 and the
                // list at 11, the number given to fepRegBulk. The lambda holds a by reference and
                // runs twice before the row ends, so both passes read the same selection.
                return DbBulkGetSelectedEtops(a.i(0), a.i(1), a.i(2), a.i(3), a.i(4), a.i(5), a.i(6), a.i(7), a.i(8),
                                              a.i(9), c, l);
              }))
DB_BLT_STATUS(fepRegSelectedEtopsMat, "i i i i i i i i I I[]", fepRegBulk(a, 9, [&a](int* c, int* l) {
                // Two inputs fewer than the row above, so the count moves to 8 and the list to 9.
                return DbBulkGetSelectedEtopsMat(a.i(0), a.i(1), a.i(2), a.i(3), a.i(4), a.i(5), a.i(6), a.i(7), c, l);
              }))
DB_BLT_STATUS(fepRegEtopForCode, "i i i I[]", DbGetEtopForACode(a.i(0), a.i(1), a.i(2), a.ia(3, a.i(2))))
DB_BLT_STATUS(fepRegCountEtopForCode, "i i I", DbCountEtopForACode(a.i(0), a.i(1), a.I(2)))
DB_BLT_STATUS(fepRegCreateSelEtype, "i i i i i i i i i i i",
              DbCreateSelectedEtype(a.i(0), a.i(1), a.i(2), a.i(3), a.i(4), a.i(5), a.i(6), a.i(7), a.i(8), a.i(9),
                                    a.i(10)))
DB_BLT_STATUS(fepRegCreateSelEtypeWc, "i i i i i i i i i i i i",
              DbCreateSelectedEtypeWc(a.i(0), a.i(1), a.i(2), a.i(3), a.i(4), a.i(5), a.i(6), a.i(7), a.i(8), a.i(9),
                                      a.i(10), a.i(11)))
DB_BLT_STATUS(fepRegConfigNtl, "i i i i i i i i i i I",
              DbGetElemConfigNtl(a.i(0), a.i(1), a.i(2), a.i(3), a.i(4), a.i(5), a.i(6), a.i(7), a.i(8), a.i(9),
                                 a.I(10)))
DB_BLT_STATUS(fepRegCreateSelPropSet, "i i i i i i i i i",
              DbFCreateSelectedPropSet(a.i(0), a.i(1), a.i(2), a.i(3), a.i(4), a.i(5), a.i(6), a.i(7), a.i(8)))
DB_BLT_STATUS(fepRegGeoOpts1, "i i i I I[]", fepRegBulk(a, 4, [&a](int* c, int* l) {
                // Three inputs put the list at argument 4. The other option rows ending in 1 have
                // the same layout.
                return DbBulkGetPossibleGeoOpts1(a.i(0), a.i(1), a.i(2), c, l);
              }))
DB_BLT_STATUS(fepRegCondOpts1, "i i i I I[]", fepRegBulk(a, 4, [&a](int* c, int* l) {
                return DbBulkGetPossibleCondOpts1(a.i(0), a.i(1), a.i(2), c, l);
              }))
DB_BLT_STATUS(fepRegCondOpts2, "i i i i I I[]", fepRegBulk(a, 5, [&a](int* c, int* l) {
                // The additional input moves the list from 4 to 5. Whenever an input is added to a
                // row, its pattern, this argument list and the number passed to fepRegBulk have to
                // change together.
                return DbBulkGetPossibleCondOpts2(a.i(0), a.i(1), a.i(2), a.i(3), c, l);
              }))
DB_BLT_STATUS(fepRegLamOpts1, "i i i I I[]", fepRegBulk(a, 4, [&a](int* c, int* l) {
                return DbBulkGetPossibleLamOpts1(a.i(0), a.i(1), a.i(2), c, l);
              }))
DB_BLT_STATUS(fepRegLamOpts2, "i i i i i I I[]", fepRegBulk(a, 6, [&a](int* c, int* l) {
                // Five inputs, so the count is argument 5 and the list argument 6.
                return DbBulkGetPossibleLamOpts2(a.i(0), a.i(1), a.i(2), a.i(3), a.i(4), c, l);
              }))
DB_BLT_STATUS(fepRegFormOpts1, "i i i I I[]", fepRegBulk(a, 4, [&a](int* c, int* l) {
                return DbBulkGetPossibleFormOpts1(a.i(0), a.i(1), a.i(2), c, l);
              }))
DB_BLT_STATUS(fepRegFormOpts2, "i i i i i i I I[]", fepRegBulk(a, 7, [&a](int* c, int* l) {
                // Six inputs, with the list at argument 7.
                return DbBulkGetPossibleFormOpts2(a.i(0), a.i(1), a.i(2), a.i(3), a.i(4), a.i(5), c, l);
              }))
DB_BLT_STATUS(fepRegDofSets1, "i i i I I[]", fepRegBulk(a, 4, [&a](int* c, int* l) {
                return DbBulkGetPossibleDofSets1(a.i(0), a.i(1), a.i(2), c, l);
              }))
DB_BLT_STATUS(fepRegDofSets2, "i i i i i i i I I[]", fepRegBulk(a, 8, [&a](int* c, int* l) {
                // Seven inputs, the most of the option rows in this table, with the count at 7 and
                // the list at 8.
                return DbBulkGetPossibleDofSets2(a.i(0), a.i(1), a.i(2), a.i(3), a.i(4), a.i(5), a.i(6), c, l);
              }))
DB_BLT_STATUS(fepRegCreateAnlElems, "i i i i[] s[]",
              DbFCreateAnalysisElements(a.i(0), a.i(1), a.i(2), a.ia(3, a.i(2)), a.sa(4)))
DB_BLT_STATUS(fepRegCreateSummary, "i i i[4]", DbFCreateAnlElmSummary(a.i(0), a.i(1), a.ia(2)))
DB_BLT_STATUS(fepRegDeleteAnlElems, "i i i i[]", DbFDeleteAnalysisElements(a.i(0), a.i(1), a.i(2), a.ia(3, a.i(2))))
DB_BLT_STATUS(fepRegDeleteSummary, "i i", DbFDeleteAnlElmSummary(a.i(0), a.i(1)))
DB_BLT_STATUS(fepRegGetAnlElems, "i i i I I[] S[]", fepRegAnalysisElements(a))
DB_BLT_STATUS(fepRegGetSummary, "i i I[4]", DbFGetAnlElmSummary(a.i(0), a.i(1), a.ia(2)))
DB_BLT_STATUS(fepRegBeamId, "s I", BLGetBeamSectionIdByName(a.s(0), a.I(1)))
DB_BLT_STATUS(fepRegBeamName, "i S", BLGetBeamSectionNameById(a.i(0), a.S(1, 33)))
DB_BLT_STATUS(fepRegBeam, "i S S I I", DbGetBeamSection(a.i(0), a.S(1, 33), a.S(2, 33), a.I(3), a.I(4)))
DB_BLT_STATUS(fepRegBeamStart, "", BLBeamSectionIterStart())
DB_BLT_STATUS(fepRegBeamNext, "I", BLBeamSectionIterNext(a.I(0)))
DB_BLT_STATUS(fepRegBeamDelete, "i", DbDeleteBeamSection(a.i(0)))
DB_BLT_STATUS(fepRegBeamDump, "", DbDumpBeamSections())
DB_BLT_STATUS(fepRegPropDefnId, "i I", DbGetPropDefnIdForRegion(a.i(0), a.I(1)))
DB_BLT_STATUS(fepRegLamOpt, "i I", DbGetLamOptForRegion(a.i(0), a.I(1)))
DB_BLT_STATUS(fepRegCountByAttr, "i i I", DbCountRegionsByAttribute(a.i(0), a.i(1), a.I(2)))
DB_BLT_STATUS(fepRegPhysPropRegion, "i S I I I I I I",
              DbFGetPhysPropRegion(a.i(0), a.S(1, 32), a.I(2), a.I(3), a.I(4), a.I(5), a.I(6), a.I(7)))
DB_BLT_NONE(fepRegDumpSelEtype, "", (DbDumpSelectedElementType(), 0))
DB_BLT_STATUS(fepRegRegionsByEtype, "i", DbGetAllRegionsByElemType(a.i(0)))
DB_BLT_STATUS(fepRegNextRegionByEtype, "I S", DbGetNextRegionByElemType(a.I(0), a.S(1), a.maxLen(1) + 1))
DB_BLT_STATUS(fepRegEtopForRegion, "i I I[]",
              fepRegBulk(a, 2, [&a](int* c, int* l) { return DbBulkFindEtopForRegion(a.i(0), c, l); }))

const DbBltRow kDbFepRegionRows[] = {
    {"db_create_allowable_phys_prop", fepRegCreateAllowable},
    {"db_get_phys_prop_set_name", fepRegSetName},
    {"db_get_phys_prop_set_num", fepRegSetNum},
    {"db_get_phys_prop_set_defn", fepRegSetDefnRow},
    {"db_create_phys_prop_region", fepRegCreateRegion},
    {"db_modify_phys_prop_region", fepRegModifyRegion},
    {"db_modify_phys_prop_region_name", fepRegRenameRegion},
    {"db_create_phys_prop_value", fepRegCreateValue},
    {"db_count_props", fepRegCountProps},
    {"db_bs_count_props", fepRegBsCountProps},
    {"db_get_props_by_region", fepRegPropsByRegion},
    {"db_bs_get_props_by_region", fepRegBsPropsByRegion},
    {"db_get_prop_value", fepRegGetValue},
    {"db_bs_get_prop_value", fepRegBsGetValue},
    {"db_associate_geo_to_region", fepRegAssocGeo},
    {"db_associate_element_to_region", fepRegAssocElem},
    {"db_delete_phys_prop_region", fepRegDeleteRegion},
    {"db_delete_bulk_pp_region", fepRegDeleteBulk},
    {"db_get_elem_dimens", fepRegElemDimens},
    {"db_get_elem_top_name", fepRegElemTopName},
    {"db_get_material_name_from_id", fepRegMaterialName},
    {"db_count_geo_in_region", fepRegCountGeo},
    {"db_get_geo_in_region", fepRegGeo},
    {"db_count_elements_in_region_exp", fepRegCountElems},
    {"db_get_elements_in_region_exp", fepRegElems},
    {"db_bulk_get_selected_etops", fepRegSelectedEtops},
    {"db_bulk_get_selected_etops_mat", fepRegSelectedEtopsMat},
    {"db_get_etop_for_a_code", fepRegEtopForCode},
    {"db_count_etop_for_a_code", fepRegCountEtopForCode},
    {"db_create_selected_etype", fepRegCreateSelEtype},
    {"db_create_selected_etype_wc", fepRegCreateSelEtypeWc},
    {"db_get_elem_config_ntl", fepRegConfigNtl},
    {"db_create_selected_prop_set", fepRegCreateSelPropSet},
    {"db_bulk_get_possible_geo_opts1", fepRegGeoOpts1},
    {"db_bulk_get_possible_cond_opts1", fepRegCondOpts1},
    {"db_bulk_get_possible_cond_opts2", fepRegCondOpts2},
    {"db_bulk_get_possible_lam_opts1", fepRegLamOpts1},
    {"db_bulk_get_possible_lam_opts2", fepRegLamOpts2},
    {"db_bulk_get_possible_form_opts1", fepRegFormOpts1},
    {"db_bulk_get_possible_form_opts2", fepRegFormOpts2},
    {"db_bulk_get_possible_dof_sets1", fepRegDofSets1},
    {"db_bulk_get_possible_dof_sets2", fepRegDofSets2},
    {"db_create_analysis_elements", fepRegCreateAnlElems},
    {"db_create_anl_elm_summary", fepRegCreateSummary},
    {"db_delete_analysis_elements", fepRegDeleteAnlElems},
    {"db_delete_anl_elm_summary", fepRegDeleteSummary},
    {"db_get_analysis_elements", fepRegGetAnlElems},
    {"db_get_anl_elm_summary", fepRegGetSummary},
    {"db_get_beam_section_id", fepRegBeamId},
    {"db_get_beam_section_name", fepRegBeamName},
    {"db_get_beam_section", fepRegBeam},
    {"db_get_all_beam_section_ids", fepRegBeamStart},
    {"db_get_next_beam_section_id", fepRegBeamNext},
    {"db_delete_beam_section", fepRegBeamDelete},
    {"db_dump_beam_sections", fepRegBeamDump},
    {"db_get_prop_defn_id_for_region", fepRegPropDefnId},
    {"db_get_lam_opt_for_region", fepRegLamOpt},
    {"db_count_regions_by_attribute", fepRegCountByAttr},
    {"db_get_phys_prop_region", fepRegPhysPropRegion},
    {"dump_selected_element_type", fepRegDumpSelEtype},
    {"db_get_all_regions_by_elem_type", fepRegRegionsByEtype},
    {"db_get_next_region_by_elem_type", fepRegNextRegionByEtype},
    {"db_bulk_find_etop_for_region", fepRegEtopForRegion},
};

}  // namespace

// Hands the whole table to the registry. The handlers and the table are local to this source file,
// so a new handler reaches scripts only once it has an entry in kDbFepRegionRows, and this
// function is the one way in from outside.
void DbFepBltRegisterRegionRows() {
  // The row count is taken from the array itself, so adding a row needs no second change. The
  // table has static storage, and its address stays valid after this returns.
  DbBltRegisterRows(kDbFepRegionRows, static_cast<int>(std::size(kDbFepRegionRows)));
}
