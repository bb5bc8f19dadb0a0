// Material bindings: script wrappers and their registration table.
#include "bindings/db/dbfmpblt.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "bindings/common/dbblt.h"
#include "db/fa/mp/dbcomposite.h"
#include "db/fa/mp/dbconstituent.h"
#include "db/fa/mp/dblaminate.h"
#include "db/fa/mp/dbmaterial.h"
#include "db/fa/mp/dbmatldefn.h"
#include "db/fa/mp/dbmatlmagic.h"
#include "db/fa/mp/dbmatlmodel.h"
#include "db/fa/mp/dbmatlprop.h"
#include "db/fa/mp/dbmatmodify.h"

namespace {

// Output lists get room for as many ids as their count function reports
// (none when it fails).
int fmpRoom(int status, int count) { return status == 0 && count > 0 ? count : 0; }

// Reads the model ids of one material in two calls: the count function fills n, then the list
// function writes into argument 1, which is requested with n elements. The count has to come
// first, because the list function itself is given no capacity.
int fmpMatlModels(DbBltArgs& a) {
  int n = 0;
  const int counted = DbGetMatlConstModelDefnCount(a.i(0), &n);
  // A failed or negative count becomes 0, so whatever a failing counter left in n never sizes the
  // array. Status 0 with a count of 4 keeps 4, while a nonzero status gives 0.
  n = fmpRoom(counted, n);
  // The list function runs even after a failed count, and its status is the one returned; the
  // counter's status only decides the room.
  return DbGetMatlConstModelDefn(a.i(0), a.ia(1, n));
}
// Both calls must use the same three keys, arguments 0 to 2, or the room requested for argument 3
// would belong to another list than the one written.
int fmpAllowableMagics(DbBltArgs& a) {
  int n = 0;
  const int counted = DbCountAllowableMagicProps(a.i(0), a.i(1), a.i(2), &n);
  n = fmpRoom(counted, n);
  return DbGetAllowableMagicProps(a.i(0), a.i(1), a.i(2), a.ia(3, n));
}
// The property id list has no key, so the output array is argument 0 and the count function takes
// nothing but the address of n.
int fmpPropIds(DbBltArgs& a) {
  int n = 0;
  const int counted = DbGetMaterialPropertyIdCount(&n);
  n = fmpRoom(counted, n);
  return DbGetMaterialPropertyIds(a.ia(0, n));
}
// Two keys select the category list, which puts the output array at argument 2. A further key
// would shift that index and the signature string of fmpBltValidCategories together.
int fmpValidCategories(DbBltArgs& a) {
  int n = 0;
  const int counted = DbCountValidMatlCategories(a.i(0), a.i(1), &n);
  n = fmpRoom(counted, n);
  return DbGetValidMatlCategories(a.i(0), a.i(1), a.ia(2, n));
}
int fmpValidModels(DbBltArgs& a) {
  int n = 0;
  const int counted = DbCountValidConstModels(a.i(0), a.i(1), a.i(2), &n);
  n = fmpRoom(counted, n);
  return DbGetValidConstModels(a.i(0), a.i(1), a.i(2), a.ia(3, n));
}
// The magic definitions: at least five elements are written.
constexpr int kFmpMagicsLeast = 5;
// Counts, then reads the magic ids for four keys into argument 4. Unlike the other counted lists
// it sets a lower bound on the room, since at least five elements are written even when fewer are
// counted.
int fmpMagics(DbBltArgs& a) {
  int n = 0;
  const int counted = DbCountMaterialMagic(a.i(0), a.i(1), a.i(2), a.i(3), &n);
  n = fmpRoom(counted, n);
  // The larger size wins: a count of 3 or a failed count requests 5 elements, a count of 8
  // requests 8.
  return DbGetMaterialMagic(a.i(0), a.i(1), a.i(2), a.i(3), a.ia(4, std::max(n, kFmpMagicsLeast)));
}

// Each row ties a wrapper name to a signature string and the call it makes. Argument numbers start
// at 0 and follow the signature: small letters are inputs, capitals are outputs, and brackets mark
// arrays. An input array takes its length from a later count argument, so in "i i[] i" with 3 as
// the last value, argument 1 is taken as 3 integers. A changed signature needs the indexes in its
// call changed as well.
DB_BLT_STATUS(fmpBltAllModels, "i", DbGetAllConstModels(a.i(0)))
DB_BLT_STATUS(fmpBltNextModel, "i I S", DbGetNextConstModel(a.i(0), a.I(1), a.S(2, 32)))
DB_BLT_STATUS(fmpBltAllMagicAliases, "i", DbGetAllMatlMagics(a.i(0)))
DB_BLT_STATUS(fmpBltNextMagicAlias, "i I S", DbGetNextMatlMagic(a.i(0), a.I(1), a.S(2, 32)))
DB_BLT_STATUS(fmpBltAllMatlAliases, "i", DbGetAllMatlAliases(a.i(0)))
DB_BLT_STATUS(fmpBltNextMatlAlias, "i I S", DbGetNextMatlAlias(a.i(0), a.I(1), a.S(2, 32)))
DB_BLT_STATUS(fmpBltModelByName, "i s I I", DbGetConstModelId(a.i(0), a.s(1), a.I(2), a.I(3)))
DB_BLT_STATUS(fmpBltMaterialId, "s I", DbGetMaterialIdByName(a.s(0), a.I(1)))
DB_BLT_STATUS(fmpBltCreateMatlModels, "i i[] i", DbCreateMatlConstModelDefn(a.i(0), a.ia(1, a.i(2)), a.i(2)))
DB_BLT_STATUS(fmpBltMatlModelCount, "i I", DbGetMatlConstModelDefnCount(a.i(0), a.I(1)))
DB_BLT_STATUS(fmpBltMatlModels, "i I[]", fmpMatlModels(a))
DB_BLT_STATUS(fmpBltAllMaterialNames, "", DbFGetAllMaterialNames())
DB_BLT_STATUS(fmpBltCreateMagicDefn, "i i i s", DbCreateMatlMagicDefn(a.i(0), a.i(1), a.i(2), a.s(3)))
DB_BLT_STATUS(fmpBltMagicDefn, "i i i S", DbGetMatlMagicDefn(a.i(0), a.i(1), a.i(2), a.S(3, 32)))
DB_BLT_STATUS(fmpBltCreateMagicOption, "i i s", DbCreateMatlMagicOption(a.i(0), a.i(1), a.s(2)))
DB_BLT_STATUS(fmpBltMagicOption, "i i S", DbGetMatlMagicOption(a.i(0), a.i(1), a.S(2, 32)))
DB_BLT_STATUS(fmpBltMagicOptionId, "i s I", DbGetMatlMagicOptionId(a.i(0), a.s(1), a.I(2)))
DB_BLT_STATUS(fmpBltCreateAllowableMagics, "i i i i[] i",
              DbCreateAllowableMagicProps(a.i(0), a.i(1), a.i(2), a.ia(3, a.i(4)), a.i(4)))
DB_BLT_STATUS(fmpBltAllowableMagicCount, "i i i I", DbCountAllowableMagicProps(a.i(0), a.i(1), a.i(2), a.I(3)))
DB_BLT_STATUS(fmpBltAllowableMagics, "i i i I[]", fmpAllowableMagics(a))
DB_BLT_STATUS(fmpBltPropIdCount, "I", DbGetMaterialPropertyIdCount(a.I(0)))
DB_BLT_STATUS(fmpBltPropIds, "I[]", fmpPropIds(a))
DB_BLT_STATUS(fmpBltCreateValidCategories, "i i i[] i",
              DbCreateValidMatlCategories(a.i(0), a.i(1), a.ia(2, a.i(3)), a.i(3)))
DB_BLT_STATUS(fmpBltValidCategoryCount, "i i I", DbCountValidMatlCategories(a.i(0), a.i(1), a.I(2)))
DB_BLT_STATUS(fmpBltValidCategories, "i i I[]", fmpValidCategories(a))
DB_BLT_STATUS(fmpBltCreateValidModels, "i i i i[] i",
              DbCreateValidConstModels(a.i(0), a.i(1), a.i(2), a.ia(3, a.i(4)), a.i(4)))
DB_BLT_STATUS(fmpBltValidModelCount, "i i i I", DbCountValidConstModels(a.i(0), a.i(1), a.i(2), a.I(3)))
DB_BLT_STATUS(fmpBltValidModels, "i i i I[]", fmpValidModels(a))
DB_BLT_STATUS(fmpBltCreateMagics, "i i i i i[] i",
              DbCreateMaterialMagic(a.i(0), a.i(1), a.i(2), a.i(3), a.ia(4, a.i(5)), a.i(5)))
DB_BLT_STATUS(fmpBltMagicCount, "i i i i I", DbCountMaterialMagic(a.i(0), a.i(1), a.i(2), a.i(3), a.I(4)))
DB_BLT_STATUS(fmpBltMagics, "i i i i I[]", fmpMagics(a))

int fmpAllowableProps(DbBltArgs& a) {
  int n = 0;
  // Argument 4 is the five-element array fixed by the signature, so it is taken without a length.
  // It goes to both calls because the count must be made with the same keys as the read.
  const int counted = DbCountAllowableMatlProps(a.i(0), a.i(1), a.i(2), a.i(3), a.ia(4), &n);
  n = fmpRoom(counted, n);
  return DbGetAllowableMatlProps(a.i(0), a.i(1), a.i(2), a.i(3), a.ia(4), a.ia(5, n));
}
// Leaves out the five-element key, so the output array moves up to argument 4, the place where
// fmpAllowableProps has that key.
int fmpAllAllowableProps(DbBltArgs& a) {
  int n = 0;
  const int counted = DbCountAllAllowableMatlProps(a.i(0), a.i(1), a.i(2), a.i(3), &n);
  n = fmpRoom(counted, n);
  return DbGetAllAllowableMatlProps(a.i(0), a.i(1), a.i(2), a.i(3), a.ia(4, n));
}
// Reads a material's property values as parallel arrays: integers in arguments 1 and 2, floats in
// argument 3. All of them get the same n, so a count of 6 requests 6 elements in each.
int fmpPropValues(DbBltArgs& a) {
  int n = 0;
  const int counted = DbGetMaterialPropValueCount(a.i(0), &n);
  n = fmpRoom(counted, n);
  return DbGetMaterialPropValue(a.i(0), a.ia(1, n), a.ia(2, n), a.ra(3, n));
}
// The layer arrays of a laminate read hold up to the layer limit.
int fmpLaminate(DbBltArgs& a, bool plies) {
  // Argument 1 is both the layer limit and the array size. A negative limit sizes the arrays as 0,
  // yet the database function still receives the raw value: -2 requests no elements and passes -2
  // on.
  const int limit = std::max(a.i(1), 0);
  // Only the longer signature, the one ending in I[], has an argument 10, so the last array may be
  // requested in this branch alone; the other call stops at argument 9.
  if (plies)
    return DbGetCompLamById(a.i(0), a.i(1), a.S(2, 32), a.I(3), a.ia(4, limit), a.ra(5, limit), a.ra(6, limit), a.I(7),
                            a.R(8), a.I(9), a.ia(10, limit));
  return DbGetCompLamIdsById(a.i(0), a.i(1), a.S(2, 32), a.I(3), a.ia(4, limit), a.ra(5, limit), a.ra(6, limit), a.I(7),
                             a.R(8), a.I(9));
}
// A value at five independent-variable values.
int fmpValueAt(DbBltArgs& a) {
  // The database function takes each independent variable by address, so the script values are
  // first copied into a local array that lives until the call returns. Arguments 2 to 6 become
  // v[0] to v[4] in order, and the outputs are arguments 7 and 8.
  const float v[5] = {a.r(2), a.r(3), a.r(4), a.r(5), a.r(6)};
  return GetMatPropValKVS(a.i(0), a.i(1), &v[0], &v[1], &v[2], &v[3], &v[4], a.I(7), a.R(8));
}
// The layer material names: one 32-character field per layer, read from a
// blank-padded copy as long as the layers need.
constexpr std::size_t kFmpLayerName = 32;
// Sets a laminate from one string that holds the layer names end to end. A name is found by its
// position and not by a separator, so the third one starts at character 2 * 32 = 64.
int fmpSetLaminateByName(DbBltArgs& a) {
  const int count = a.i(1);
  // The count is clamped before the cast, since a negative value turned into size_t would become a
  // huge length: -1 gives 0 fields.
  const std::size_t fields = static_cast<std::size_t>(std::max(count, 0));
  // Starts as all blanks, so each character the script leaves out is already padding. Three layers
  // give 96 blanks.
  std::string names(fields * kFmpLayerName, ' ');
  const char* given = a.s(2);
  // With null text the names stay blank and the call still goes ahead.
  if (given) {
    // Text longer than the fields is cut, and shorter text stops at its own end. With 2 layers and
    // 40 characters, n is min(64, 40) = 40: the first name fills 32, the second gets 8 and keeps
    // 24 blanks.
    const std::size_t n = std::min(names.size(), std::strlen(given));
    // Puts n characters in place of n characters, so the string keeps its full length; assigning
    // the text instead would lose the padding behind it.
    names.replace(0, n, given, n);
  }
  // The count goes on as the script gave it, not clamped. The names string has to stay alive
  // through this call, because c_str() points into it.
  return DbSetCompLamByName(a.s(0), count, names.c_str(), a.ra(3, count), a.ra(4, count), a.i(5), a.r(6), a.i(7));
}

// These rows add a few cases to the ones above. Where the database call takes a text length,
// a.maxLen passes the script's own size ahead of the text; other text outputs are requested with
// 32 characters. The letters l and L are read through the integer accessors. An i[5] array needs
// no length, as the signature fixes it, while the two open arrays of fmpBltHalpinTsai are
// requested with 2 and 9 floats.
DB_BLT_STATUS(fmpBltNextMaterial, "S I I I I I",
              DbFGetNextMaterialName(a.S(0, 32), a.I(1), a.I(2), a.I(3), a.I(4), a.I(5)))
DB_BLT_STATUS(fmpBltCountMaterials, "I", DbFCountMaterials(a.I(0)))
DB_BLT_STATUS(fmpBltModifyMaterial, "i s i i i i", DbFModifyMaterial(a.i(0), a.s(1), a.i(2), a.i(3), a.i(4), a.i(5)))
DB_BLT_STATUS(fmpBltRenameMaterial, "s s", DbModifyMaterialName(a.s(0), a.s(1)))
DB_BLT_STATUS(fmpBltCreateMaterial, "s s i i i i I",
              DbFCreateMaterial(a.s(0), a.s(1), a.i(2), a.i(3), a.i(4), a.i(5), a.I(6)))
DB_BLT_STATUS(fmpBltMaterial, "i S I I I S I I",
              DbFGetMaterialFull(a.i(0), a.maxLen(1), a.S(1), a.I(2), a.I(3), a.I(4), a.maxLen(5), a.S(5), a.I(6),
                                 a.I(7)))
DB_BLT_STATUS(fmpBltCreatePropDefn, "i s", DbCreateMatlPropDefn(a.i(0), a.s(1)))
DB_BLT_STATUS(fmpBltPropDefn, "i S", DbGetMaterialPropDefn(a.i(0), a.S(1, 32)))
DB_BLT_STATUS(fmpBltCreateModel, "i i s i", DbCreateConstitutiveModel(a.i(0), a.i(1), a.s(2), a.i(3)))
DB_BLT_STATUS(fmpBltModel, "i i S I", DbGetConstitutiveModel(a.i(0), a.i(1), a.S(2, 32), a.I(3)))
DB_BLT_STATUS(fmpBltCreateCategory, "i i s i", DbCreateMaterialCategory(a.i(0), a.i(1), a.s(2), a.i(3)))
DB_BLT_STATUS(fmpBltCategory, "i i S I", DbGetMaterialCategory(a.i(0), a.i(1), a.S(2, 32), a.I(3)))
DB_BLT_STATUS(fmpBltCreateAlias, "i i i i i s i",
              DbCreateMatlPropAlias(a.i(0), a.i(1), a.i(2), a.i(3), a.i(4), a.s(5), a.i(6)))
DB_BLT_STATUS(fmpBltAlias, "i i i i i S I",
              DbGetMatlPropAlias(a.i(0), a.i(1), a.i(2), a.i(3), a.i(4), a.S(5, 32), a.I(6)))
DB_BLT_STATUS(fmpBltCreateAllowable, "i i i i i[5] i[] i",
              DbCreateAllowableMatlProps(a.i(0), a.i(1), a.i(2), a.i(3), a.ia(4), a.ia(5, a.i(6)), a.i(6)))
DB_BLT_STATUS(fmpBltAllowableCount, "i i i i i[5] I",
              DbCountAllowableMatlProps(a.i(0), a.i(1), a.i(2), a.i(3), a.ia(4), a.I(5)))
DB_BLT_STATUS(fmpBltAllowable, "i i i i i[5] I[]", fmpAllowableProps(a))
DB_BLT_STATUS(fmpBltAllAllowableCount, "i i i i I",
              DbCountAllAllowableMatlProps(a.i(0), a.i(1), a.i(2), a.i(3), a.I(4)))
DB_BLT_STATUS(fmpBltAllAllowable, "i i i i I[]", fmpAllAllowableProps(a))
DB_BLT_STATUS(fmpBltModifyValues, "i i[] i[] r[] i",
              DbModifyMaterialPropValue(a.i(0), a.ia(1, a.i(4)), a.ia(2, a.i(4)), a.ra(3, a.i(4)), a.i(4)))
DB_BLT_STATUS(fmpBltCreateValues, "i i[] i[] r[] i",
              DbCreateMaterialPropValue(a.i(0), a.ia(1, a.i(4)), a.ia(2, a.i(4)), a.ra(3, a.i(4)), a.i(4)))
DB_BLT_STATUS(fmpBltValueCount, "i I", DbGetMaterialPropValueCount(a.i(0), a.I(1)))
DB_BLT_STATUS(fmpBltValues, "i I[] I[] R[]", fmpPropValues(a))
DB_BLT_STATUS(fmpBltCreateSpecified, "i i i[5] i",
              DbCreateConstitutiveModelsSpecified(a.i(0), a.i(1), a.ia(2), static_cast<short>(a.i(3))))
DB_BLT_STATUS(fmpBltModifySpecified, "i i i[5] i", DbModifyConstModelsSpecified(a.i(0), a.i(1), a.ia(2), a.i(3)))
DB_BLT_STATUS(fmpBltActiveFlag, "i i I[5] I", DbGetActiveFlag(a.i(0), a.i(1), a.ia(2), a.I(3)))
DB_BLT_STATUS(fmpBltShortFiber, "s S I I R R R R R",
              DbGetCompShortFiber(a.s(0), a.S(1, 32), a.I(2), a.I(3), a.R(4), a.R(5), a.R(6), a.R(7), a.R(8)))
DB_BLT_STATUS(fmpBltHalpinTsai, "s I S S R R I L R[] R[]",
              DbGetCompHalpinTsai(a.s(0), a.I(1), a.S(2, 32), a.S(3, 32), a.R(4), a.R(5), a.I(6), a.I(7), a.ra(8, 2),
                                  a.ra(9, 9)))
DB_BLT_STATUS(fmpBltDeleteModel, "i i", DbFDeleteMatlConstModelDefn(a.i(0), a.i(1)))
DB_BLT_STATUS(fmpBltDeleteProperty, "i i", DbFDeleteMaterialProps(a.i(0), a.i(1)))
DB_BLT_STATUS(fmpBltLaminateIds, "i i S I I[] R[] R[] I R L", fmpLaminate(a, false))
DB_BLT_STATUS(fmpBltLaminateIds2, "i i S I I[] R[] R[] I R L I[]", fmpLaminate(a, true))
DB_BLT_STATUS(fmpBltSetLaminate, "s i s r[] r[] i r l", fmpSetLaminateByName(a))
DB_BLT_STATUS(fmpBltSetLaminateById, "i i i[] r[] r[] i r l",
              DbSetCompLamByIdF(a.i(0), a.i(1), a.ia(2, a.i(1)), a.ra(3, a.i(1)), a.ra(4, a.i(1)), a.i(5), a.r(6),
                                a.i(7)))
DB_BLT_STATUS(fmpBltSetLaminateById2, "i i i[] r[] r[] i r l i[]",
              DbSetCompLamByIdEx(a.i(0), a.i(1), a.ia(2, a.i(1)), a.ra(3, a.i(1)), a.ra(4, a.i(1)), a.i(5), a.r(6),
                                 a.i(7), a.ia(8, a.i(1))))
DB_BLT_STATUS(fmpBltLayers, "s i i[] R[] R[]",
              DbGetCompLayers(a.s(0), a.i(1), a.ia(2, a.i(1)), a.ra(3, a.i(1)), a.ra(4, a.i(1))))
DB_BLT_STATUS(fmpBltLayersByPly, "s i i[] R[] R[]",
              DbGetCompLayersByPly(a.s(0), a.i(1), a.ia(2, a.i(1)), a.ra(3, a.i(1)), a.ra(4, a.i(1))))
DB_BLT_STATUS(fmpBltValueOrZero, "i i R", DbGetMatlPropValOrZero(a.i(0), a.i(1), a.R(2)))
DB_BLT_STATUS(fmpBltValueByWord, "i i R I", DbGetMatlPropValByPropWord(a.i(0), a.i(1), a.R(2), a.I(3)))
DB_BLT_STATUS(fmpBltCountPlies, "i I", DbFCountLaminateLayers(a.i(0), a.I(1)))
DB_BLT_STATUS(fmpBltCountMix, "i I", DbFCountMixComponents(a.i(0), a.I(1)))
DB_BLT_STATUS(fmpBltDescription, "i S", DbGetMaterialDescription(a.i(0), a.maxLen(1), a.S(1)))
DB_BLT_STATUS(fmpBltValueAt, "i i r r r r r I R", fmpValueAt(a))
DB_BLT_STATUS(fmpBltPropIdByName, "s I", GetMatPropIdFromName(a.s(0), a.I(1)))
DB_BLT_STATUS(fmpBltOrientByLayer, "i i R", DbGetLamLyrOrientByLyrId(a.i(0), a.i(1), a.R(2)))
DB_BLT_STATUS(fmpBltOrientByPly, "i i R", DbGetLamLyrOrientByGPlyId(a.i(0), a.i(1), a.R(2)))

const DbBltRow kDbFmpBltRows[] = {
    {"db_get_all_const_model", fmpBltAllModels},
    {"db_get_next_const_model", fmpBltNextModel},
    {"db_get_all_magic_alias", fmpBltAllMagicAliases},
    {"db_get_next_magic_alias", fmpBltNextMagicAlias},
    {"db_get_all_material_alias", fmpBltAllMatlAliases},
    {"db_get_next_material_alias", fmpBltNextMatlAlias},
    {"db_get_const_model_by_name", fmpBltModelByName},
    {"db_get_material_id_from_name", fmpBltMaterialId},
    {"db_create_matl_const_model", fmpBltCreateMatlModels},
    {"db_get_matl_const_model_count", fmpBltMatlModelCount},
    {"db_get_matl_const_model", fmpBltMatlModels},
    {"db_get_all_material_names", fmpBltAllMaterialNames},
    {"db_create_mtl_magics_defn", fmpBltCreateMagicDefn},
    {"db_get_mtl_magics_defn", fmpBltMagicDefn},
    {"db_create_mtl_magics_options", fmpBltCreateMagicOption},
    {"db_get_mtl_magics_options", fmpBltMagicOption},
    {"db_get_mtl_magics_opt_by_name", fmpBltMagicOptionId},
    {"db_create_mtl_allowable_magics", fmpBltCreateAllowableMagics},
    {"db_get_mtl_allowable_magic_cnt", fmpBltAllowableMagicCount},
    {"db_get_mtl_allowable_magics", fmpBltAllowableMagics},
    {"db_get_mtl_prop_id_count", fmpBltPropIdCount},
    {"db_get_mtl_prop_ids", fmpBltPropIds},
    {"db_create_valid_mtl_categories", fmpBltCreateValidCategories},
    {"db_get_valid_mtl_category_cnt", fmpBltValidCategoryCount},
    {"db_get_valid_mtl_categories", fmpBltValidCategories},
    {"db_create_valid_const_models", fmpBltCreateValidModels},
    {"db_get_valid_const_models_count", fmpBltValidModelCount},
    {"db_get_valid_const_models", fmpBltValidModels},
    {"db_create_mtl_magics", fmpBltCreateMagics},
    {"db_get_mtl_magics_count", fmpBltMagicCount},
    {"db_get_mtl_magics", fmpBltMagics},
    {"db_get_next_material_name", fmpBltNextMaterial},
    {"db_count_materials", fmpBltCountMaterials},
    {"db_modify_material", fmpBltModifyMaterial},
    {"db_modify_material_name", fmpBltRenameMaterial},
    {"db_create_material", fmpBltCreateMaterial},
    {"db_get_material", fmpBltMaterial},
    {"db_create_matl_prop_defn", fmpBltCreatePropDefn},
    {"db_get_matl_prop_defn", fmpBltPropDefn},
    {"db_create_constitutive_model", fmpBltCreateModel},
    {"db_get_constitutive_model", fmpBltModel},
    {"db_create_matl_category", fmpBltCreateCategory},
    {"db_get_matl_category", fmpBltCategory},
    {"db_create_matl_prop_alias", fmpBltCreateAlias},
    {"db_get_matl_prop_alias", fmpBltAlias},
    {"db_create_allowable_matl_prop", fmpBltCreateAllowable},
    {"db_get_allowable_matl_prop_cnt", fmpBltAllowableCount},
    {"db_get_allowable_matl_prop", fmpBltAllowable},
    {"db_get_all_allow_matl_prop_cnt", fmpBltAllAllowableCount},
    {"db_get_all_allowable_matl_prop", fmpBltAllAllowable},
    {"db_modify_matl_prop_value", fmpBltModifyValues},
    {"db_create_matl_prop_value", fmpBltCreateValues},
    {"db_get_matl_prop_value_count", fmpBltValueCount},
    {"db_get_matl_prop_value", fmpBltValues},
    {"db_cr_const_models_specified", fmpBltCreateSpecified},
    {"db_mo_const_models_specified", fmpBltModifySpecified},
    {"db_get_active_flag", fmpBltActiveFlag},
    {"db_get_comp_sfc", fmpBltShortFiber},
    {"db_get_comp_hal", fmpBltHalpinTsai},
    {"db_delete_matl_const_model", fmpBltDeleteModel},
    {"db_delete_material_property", fmpBltDeleteProperty},
    {"db_get_comp_lam_ids_by_id", fmpBltLaminateIds},
    {"db_get_comp_lam_ids_by_id_2", fmpBltLaminateIds2},
    {"db_set_comp_lam", fmpBltSetLaminate},
    {"db_set_comp_lam_by_id", fmpBltSetLaminateById},
    {"db_set_comp_lam_by_id_2", fmpBltSetLaminateById2},
    {"db_get_layers", fmpBltLayers},
    {"db_get_layers_ByGPlyId", fmpBltLayersByPly},
    {"db_get_matl_propval_by_propword", fmpBltValueOrZero},
    {"db_get_matl_propval_by_word", fmpBltValueByWord},
    {"db_count_all_lam_plies", fmpBltCountPlies},
    {"db_count_all_mix_components", fmpBltCountMix},
    {"db_get_material_desc", fmpBltDescription},
    {"db_get_matl_prop_value2", fmpBltValueAt},
    {"db_get_matl_prop_id_from_name", fmpBltPropIdByName},
    {"db_get_lam_lyr_orient_lyrid", fmpBltOrientByLayer},
    {"db_get_lam_lyr_orient_gplyid", fmpBltOrientByPly},
};

}  // namespace

// A wrapper gets its script name only through its table row, and std::size takes the row count at
// compile time, so a new row is registered without touching this line. Check the row when tracing
// a name: db_get_matl_propval_by_propword runs fmpBltValueOrZero, while
// db_get_matl_propval_by_word runs fmpBltValueByWord.
void DbFmpBltRegister() { DbBltRegisterRows(kDbFmpBltRows, static_cast<int>(std::size(kDbFmpBltRows))); }
