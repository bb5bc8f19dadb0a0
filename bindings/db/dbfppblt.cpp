// Physical-property bindings: script wrappers, their registration table and
// the by-reference entries.
#include "bindings/db/dbfppblt.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "bindings/common/dbblt.h"
#include "db/fa/pp/physprop.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppmember.h"
#include "db/fa/pp/propvalue.h"

namespace {

// Offers physical-property definitions, regions and values to two kinds of caller: script
// commands, and entries whose arguments arrive by address. Both unpack their arguments, forward
// them to the database functions and pass the resulting status back; the dump command is the
// exception and yields none. Script commands are reached through a table that DbFppBltRegister
// hands over, while the upper-case entries are called directly. The file keeps no mutable state of
// its own, so the order of calls matters only for the walks held in the database layer. Character
// values are bounded by the width below.
constexpr int kFppCharValue = 32;

// The 32 characters of a property's character value, read from a script
// or by-reference text that may be shorter.
struct FppCharValue {
  // One element more than the width, and zeroed, so the text stays terminated even when the full
  // 32 characters are copied.
  char text[kFppCharValue + 1] = {};
  // length is the number of readable characters at from; a null from leaves the text empty,
  // whatever the length.
  FppCharValue(const char* from, std::size_t length) {
    // Copies at most 32 characters and leaves the final zero alone: a 40-character source keeps
    // its first 32, a 5-character one is followed by 28 zeros. The explicit template argument is
    // needed because the length and the constant have different types.
    if (from) std::memcpy(text, from, std::min<std::size_t>(length, kFppCharValue));
  }
};

// The quoted string describes the arguments, and the accessor index is the position in it, counted
// from 0. Lower-case letters are inputs and upper-case ones outputs, so inserting an argument
// shifts the later indexes. An i[] input takes its length from an earlier argument: in
// fppBltCreateSet, a third argument of 3 makes a.ia(3, a.i(2)) read three ids. fppBltNextPp sizes
// its name with PP_WALK_NAME_BUFFER instead of 32. In fppBltDumpValues the comma supplies a 0 as
// the value of the expression.
DB_BLT_STATUS(fppBltAPropWNord, "i i i S I I[10] I I S S S",
              DbFGetAPhysPropWNord(a.i(0), a.i(1), a.i(2), a.S(3, 32), a.I(4), a.ia(5), a.I(6), a.I(7), a.S(8, 32),
                                   a.S(9, 32), a.S(10, 32)))
DB_BLT_STATUS(fppBltAllowable, "i i S I I[10] I I S S S",
              DbFGetAllowablePhysProp(a.i(0), a.i(1), a.S(2, 32), a.I(3), a.ia(4), a.I(5), a.I(6), a.S(7, 32),
                                      a.S(8, 32), a.S(9, 32)))
DB_BLT_STATUS(fppBltPropName, "i i S", DbFGetPropNameFromIds(a.i(0), a.i(1), a.S(2, 32)))
DB_BLT_STATUS(fppBltAllPp, "", DbGetAllPpIdsAndNames())
DB_BLT_STATUS(fppBltNextPp, "I S I", DbGetNextPpIdsAndNames(a.I(0), a.S(1, PP_WALK_NAME_BUFFER), a.I(2)))
DB_BLT_STATUS(fppBltMaxProp, "I", DbFGetMaxPhysicalProperty(a.I(0)))
DB_BLT_STATUS(fppBltCreateSet, "i s i i[]", DbFCreatePhysPropSetDefn(a.i(0), a.s(1), a.i(2), a.ia(3, a.i(2))))
DB_BLT_STATUS(fppBltCreateProp, "i s", DbFCreatePhysPropDefn(a.i(0), a.s(1)))
DB_BLT_STATUS(fppBltCreateSetWnord, "i s i i[] i[]",
              DbFCreatePpSetDefnWnord(a.i(0), a.s(1), a.i(2), a.ia(3, a.i(2)), a.ia(4, a.i(2))))
DB_BLT_STATUS(fppBltRegionId, "s I", DbGetRegionIdFromName(a.s(0), a.I(1)))
DB_BLT_STATUS(fppBltRegionName, "i S", DbFGetRegNameFromId(a.i(0), a.S(1, 32)))
DB_BLT_STATUS(fppBltDeleteValue, "i i", DbDeletePhysPropValue(a.i(0), a.i(1)))
DB_BLT_STATUS(fppBltUnassociate, "i", DbUnassociatePhysPropRegion(a.i(0)))
DB_BLT_NONE(fppBltDumpValues, "", (DbDumpPhysPropValue(), 0))

const DbBltRow kDbFppBltRows[] = {
    {"db_get_a_phys_prop_w_nord", fppBltAPropWNord},        {"db_get_allowable_phys_prop", fppBltAllowable},
    {"db_get_prop_name_from_ids", fppBltPropName},          {"db_get_all_pp_ids_and_names", fppBltAllPp},
    {"db_get_next_pp_ids_and_names", fppBltNextPp},         {"db_get_max_physical_property", fppBltMaxProp},
    {"db_create_phys_prop_set_defn", fppBltCreateSet},      {"db_create_phys_prop_defn", fppBltCreateProp},
    {"db_create_pp_set_defn_wnord", fppBltCreateSetWnord},  {"db_get_region_id_from_name", fppBltRegionId},
    {"db_get_reg_name_from_id", fppBltRegionName},          {"db_delete_phys_prop_value", fppBltDeleteValue},
    {"db_unassociate_phys_prop_region", fppBltUnassociate}, {"dump_phys_prop_value", fppBltDumpValues},
};

}  // namespace

// The row count is taken from the array itself, so a row added to the table is registered without
// a change here.
void DbFppBltRegister() { DbBltRegisterRows(kDbFppBltRows, static_cast<int>(std::size(kDbFppBltRows))); }

// Common route for creating a value from a C string. The database function receives a local,
// terminated copy of at most 32 characters, and never a null pointer: a null charValue becomes
// empty text.
int DbFppCreateValue(int regionId, int propId, int materialId, int dataType, int intValue, const float* reals,
                     const char* charValue, int nodeId, int cid, int fieldId) {
  // The null test has to precede strlen, which requires a terminated string.
  FppCharValue value(charValue, charValue ? std::strlen(charValue) : 0);
  return DbCreatePhysPropValue(regionId, propId, materialId, dataType, intValue, reals, value.text, nodeId, cid,
                               fieldId);
}

// Both ids are dereferenced before the call, so the pointers must be valid; the same holds for the
// scalar inputs of the entries below.
int DB_RENUMBER_PROP_ID(const int* oldPropId, const int* newPropId) {
  return DbRenumberPropValuePropId(*oldPropId, *newPropId);
}
int DB_GET_REGION_ID_FROM_NAME(const char* name, int nameLen, int* id) {
  // The database function takes a C string, not a pointer and length; the wrapper supplies it and
  // stays alive until the call has returned.
  DbRefText n(name, nameLen);
  return DbGetRegionIdFromName(n.c_str(), id);
}
int DB_COUNT_GEO_IN_REGION(const int* regionId, int* count) { return DbCountGeoInRegion(*regionId, count); }
int DB_GET_ALL_PP_IDS_AND_NAMES() { return DbGetAllPpIdsAndNames(); }
int DB_GET_NEXT_PP_IDS_AND_NAMES(int* propId, char* name, int nameLen, int* dataType) {
  // The walk writes into the wrapper's buffer, and no explicit copy to name follows: that is left
  // to the wrapper, which goes out of scope after the status has been computed.
  DbRefTextOut n(name, nameLen, false);
  return DbGetNextPpIdsAndNames(propId, n.c_str(), dataType);
}
int DB_GET_MAX_PHYSICAL_PROPERTY(int* maxId) { return DbFGetMaxPhysicalProperty(maxId); }
int DB_GET_GEO_IN_REGION(const int* n, const int* regionId, int* ids, int* types, int* subIds) {
  return DbGetGeoInRegion(*n, *regionId, ids, types, subIds);
}
int DB_REMOVE_GEO_FROM_PP_REGION(const int* id, const int* kind, const int* subId, const int* regionId) {
  return DbRemoveGeoFromRegion(*id, *kind, *subId, *regionId);
}
int DB_DELETE_PHYS_PROP_REGION(const int* regionId) { return DbDeletePhysPropRegion(*regionId); }
// The third argument is ignored but still has to be passed, since it holds the place between ids
// and failedName.
int DB_DELETE_BULK_PP_REGION(const int* n, const int* ids, const int* /*unused*/, char* failedName, int failedNameLen) {
  DbRefTextOut f(failedName, failedNameLen, false);
  return DbDeleteBulkPpRegion(*n, ids, f.c_str());
}
int DB_DELETE_PHYS_PROP_VALUE(const int* regionId, const int* propId) {
  return DbDeletePhysPropValue(*regionId, *propId);
}
// Returns cid before nodeId, whereas DB_CREATE_PHYS_PROP_VALUE takes nodeId before cid. Both are
// int pointers, so a mix-up compiles without complaint.
int DB_GET_PROP_VALUE(const int* regionId, const int* propId, int* materialId, int* dataType, int* intValue,
                      float* reals, char* charValue, int charValueLen, int* cid, int* nodeId, int* fieldId) {
  char local[kFppCharValue + 1] = {};
  // The status is kept in a variable because the text still has to be copied out before returning.
  const int st = DbGetPropValue(*regionId, *propId, materialId, dataType, intValue, reals, local, cid, nodeId, fieldId);
  // Runs whatever the status was, so charValue is written after a failed lookup too; local starts
  // zeroed and gives empty text if the lookup left it untouched.
  DbRefTextToFort(charValueLen, local, charValue);
  return st;
}
// Follows the same steps as DB_GET_PROP_VALUE, with sectionKind passed ahead of the region and
// property.
int DB_BS_GET_PROP_VALUE(const int* sectionKind, const int* regionId, const int* propId, int* materialId, int* dataType,
                         int* intValue, float* reals, char* charValue, int charValueLen, int* cid, int* nodeId,
                         int* fieldId) {
  char local[kFppCharValue + 1] = {};
  const int st = DbBsGetPropValue(*sectionKind, *regionId, *propId, materialId, dataType, intValue, reals, local, cid,
                                  nodeId, fieldId);
  DbRefTextToFort(charValueLen, local, charValue);
  return st;
}
int DB_COUNT_PROPS(const int* regionId, int* count) { return DbFCountProps(*regionId, count); }
int DB_BS_COUNT_PROPS(const int* sectionKind, const int* regionId, int* count) {
  return DbBsCountProps(*sectionKind, *regionId, count);
}
int DB_GET_PROPS_BY_REGION(const int* n, const int* regionId, int* propIds) {
  return DbFGetPropsByRegion(*n, *regionId, propIds);
}
// reserved is forwarded, not dropped, so the caller must supply a readable integer.
int DB_BS_GET_PROPS_BY_REGION(const int* sectionKind, const int* reserved, const int* regionId, int* propIds) {
  return DbBsGetPropsByRegion(*sectionKind, *reserved, *regionId, propIds);
}
int DB_CREATE_PHYS_PROP_DEFN(const int* propId, const char* name, int nameLen) {
  DbRefText n(name, nameLen);
  return DbFCreatePhysPropDefn(*propId, n.c_str());
}
int DB_CREATE_PHYS_PROP_REGION(const int* id, const char* name, int nameLen, const int* elementTypeId,
                               const int* geometricCode, const int* condenseCode, const int* formulationCode,
                               const int* laminateCode, const int* dofSetId) {
  DbRefText n(name, nameLen);
  return DbCreatePhysPropRegion(*id, n.c_str(), *elementTypeId, *geometricCode, *condenseCode, *formulationCode,
                                *laminateCode, *dofSetId);
}
// propIds and orders run in parallel over n entries; the script wrapper likewise reads both with
// the one count.
int DB_CREATE_PP_SET_DEFN_WNORD(const int* setId, const char* name, int nameLen, const int* n, const int* propIds,
                                const int* orders) {
  DbRefText t(name, nameLen);
  return DbFCreatePpSetDefnWnord(*setId, t.c_str(), *n, propIds, orders);
}
int DB_CREATE_PHYS_PROP_SET_DEFN(const int* setId, const char* name, int nameLen, const int* n, const int* propIds) {
  DbRefText t(name, nameLen);
  return DbFCreatePhysPropSetDefn(*setId, t.c_str(), *n, propIds);
}
// Goes through DbFppCreateValue instead of calling the database directly, which applies the
// 32-character limit to by-reference text as well.
int DB_CREATE_PHYS_PROP_VALUE(const int* regionId, const int* propId, const int* materialId, const int* dataType,
                              const int* intValue, const float* reals, const char* charValue, int charValueLen,
                              const int* nodeId, const int* cid, const int* fieldId) {
  DbRefText t(charValue, charValueLen);
  return DbFppCreateValue(*regionId, *propId, *materialId, *dataType, *intValue, reals, t.c_str(), *nodeId, *cid,
                          *fieldId);
}
// dataTypes is passed on without a size; the script form of this call declares it as I[10], so
// provide room for ten integers.
int DB_GET_A_PHYS_PROP_W_NORD(const int* analysisCodeId, const int* propId, const int* setId, char* alias, int aliasLen,
                              int* requiredFlag, int* dataTypes, int* defaultDataType, int* neutralFileOrder,
                              char* intFn, int intFnLen, char* realFn, int realFnLen, char* charFn, int charFnLen) {
  // One wrapper per text output, since each has its own caller buffer and length. They must
  // outlive the call below, which writes through their pointers.
  DbRefTextOut al(alias, aliasLen, false), fi(intFn, intFnLen, false), fr(realFn, realFnLen, false),
      fc(charFn, charFnLen, false);
  return DbFGetAPhysPropWNord(*analysisCodeId, *propId, *setId, al.c_str(), requiredFlag, dataTypes, defaultDataType,
                              neutralFileOrder, fi.c_str(), fr.c_str(), fc.c_str());
}
// Looks the property up without a set id; otherwise the outputs match DB_GET_A_PHYS_PROP_W_NORD in
// kind and order.
int DB_GET_ALLOWABLE_PHYS_PROP(const int* analysisCodeId, const int* propId, char* alias, int aliasLen,
                               int* requiredFlag, int* dataTypes, int* defaultDataType, int* neutralFileOrder,
                               char* intFn, int intFnLen, char* realFn, int realFnLen, char* charFn, int charFnLen) {
  DbRefTextOut al(alias, aliasLen, false), fi(intFn, intFnLen, false), fr(realFn, realFnLen, false),
      fc(charFn, charFnLen, false);
  return DbFGetAllowablePhysProp(*analysisCodeId, *propId, al.c_str(), requiredFlag, dataTypes, defaultDataType,
                                 neutralFileOrder, fi.c_str(), fr.c_str(), fc.c_str());
}
int DB_GET_PROP_NAME_FROM_IDS(const int* analysisCodeId, const int* propId, char* alias, int aliasLen) {
  DbRefTextOut al(alias, aliasLen, false);
  return DbFGetPropNameFromIds(*analysisCodeId, *propId, al.c_str());
}
