// By-reference entries of the material binding file.
#include "bindings/db/dbfmpbltentries.h"

#include "bindings/common/dbblt.h"
#include "db/fa/mp/dbcomposite.h"
#include "db/fa/mp/dblaminate.h"
#include "db/fa/mp/dbmaterial.h"
#include "db/fa/mp/dbmatldefn.h"
#include "db/fa/mp/dbmatlmagic.h"
#include "db/fa/mp/dbmatlmodel.h"
#include "db/fa/mp/dbmatlprop.h"
#include "db/fa/mp/dbmatmodify.h"

// Adapts callers that pass scalars by address and text with a length to database functions that
// take plain values and C strings. Input scalars are dereferenced without a test, so their
// pointers must be valid; arrays and numeric outputs pass through as pointers. Single texts go
// through a local DbRefText for input or DbRefTextOut for output, which is destroyed only after
// the database call has produced the status to return. Calls that fill a list of ids take no
// capacity, so the caller has to size the list beforehand.
int DB_GET_MATERIAL_DESC(const int* id, char* description, int descriptionLen) {
  DbRefTextOut d(description, descriptionLen, false);
  return DbGetMaterialDescription(*id, descriptionLen, d.c_str());
}
// Has no output argument and so gives back only a status. The category ids and alias names come
// out of DB_GET_NEXT_MATERIAL_ALIAS, one for each call, under the same analysis code. The
// constitutive model and magic alias pairs below are split in the same way.
int DB_GET_ALL_MATERIAL_ALIAS(const int* analysisCode) { return DbGetAllMatlAliases(*analysisCode); }
int DB_GET_NEXT_MATERIAL_ALIAS(const int* analysisCode, int* categoryId, char* name, int nameLen) {
  DbRefTextOut n(name, nameLen, false);
  return DbGetNextMatlAlias(*analysisCode, categoryId, n.c_str());
}
int DB_GET_ALL_CONST_MODEL(const int* analysisCode) { return DbGetAllConstModels(*analysisCode); }
int DB_GET_NEXT_CONST_MODEL(const int* analysisCode, int* modelId, char* name, int nameLen) {
  DbRefTextOut n(name, nameLen, false);
  return DbGetNextConstModel(*analysisCode, modelId, n.c_str());
}
int DB_GET_ALL_MAGIC_ALIAS(const int* analysisCode) { return DbGetAllMatlMagics(*analysisCode); }
int DB_GET_NEXT_MAGIC_ALIAS(const int* analysisCode, int* id, char* text, int textLen) {
  DbRefTextOut t(text, textLen, false);
  return DbGetNextMatlMagic(*analysisCode, id, t.c_str());
}
// The id stays a pointer because the database function writes it. DB_GET_MATERIAL_NAME_FROM_ID is
// the lookup in the other direction.
int DB_GET_MATERIAL_ID_FROM_NAME(const char* name, int nameLen, int* id) {
  DbRefText n(name, nameLen);
  return DbGetMaterialIdByName(n.c_str(), id);
}
int DB_GET_MAX_MATERIAL_ID(int* id) { return DbGetMaxMaterialId(id); }
int DB_GET_MATERIAL_NAME_FROM_ID(const int* id, char* name, int nameLen) {
  DbRefTextOut n(name, nameLen, false);
  return DbGetMaterialNameById(*id, n.c_str());
}
// The two texts go in opposite directions: name selects the material and uses DbRefText,
// componentName is filled and uses DbRefTextOut. The numeric outputs need no local, as the
// database function gets the caller's own pointers.
int DB_GET_COMP_SFC(const char* name, int nameLen, char* componentName, int componentNameLen, int* numberDimensions,
                    int* numberIterations, float* thetaAv, float* sigTheta, float* phiAv, float* sigPhi, float* rho) {
  DbRefText n(name, nameLen);
  DbRefTextOut c(componentName, componentNameLen, false);
  return DbGetCompShortFiber(n.c_str(), c.c_str(), numberDimensions, numberIterations, thetaAv, sigTheta, phiAv, sigPhi,
                             rho);
}
// The caller's aspectRatios should hold 2 floats and empiricalFactors 9, the sizes the script
// binding requests for the same database function. The word override is a legal parameter name,
// since C++ gives it a special meaning only in member function declarations.
int DB_GET_COMP_HAL(const char* name, int nameLen, int* iopt, char* fiberName, int fiberNameLen, char* matrixName,
                    int matrixNameLen, float* fiberVolFraction, float* matrixVolFraction, int* theory, int* override,
                    float* aspectRatios, float* empiricalFactors) {
  DbRefText n(name, nameLen);
  DbRefTextOut f(fiberName, fiberNameLen, false), m(matrixName, matrixNameLen, false);
  return DbGetCompHalpinTsai(n.c_str(), iopt, f.c_str(), m.c_str(), fiberVolFraction, matrixVolFraction, theory,
                             override, aspectRatios, empiricalFactors);
}
// Takes the same values as DB_GET_COMP_HAL returns, but as inputs: the scalars are dereferenced
// here, both component names use DbRefText, and the two float arrays still pass as pointers.
int DB_SET_COMP_HAL(const char* name, int nameLen, const int* iopt, const char* fiberName, int fiberNameLen,
                    const char* matrixName, int matrixNameLen, const float* fiberVolFraction,
                    const float* matrixVolFraction, const int* theory, const int* override, const float* aspectRatios,
                    const float* empiricalFactors) {
  DbRefText n(name, nameLen), f(fiberName, fiberNameLen), m(matrixName, matrixNameLen);
  return DbSetCompHalpinTsai(n.c_str(), *iopt, f.c_str(), m.c_str(), *fiberVolFraction, *matrixVolFraction, *theory,
                             *override, aspectRatios, empiricalFactors);
}
// The last five arguments are all float pointers in the order of DB_GET_COMP_SFC, so exchanging
// two of them compiles without a warning and stores the values in the wrong places.
int DB_SET_COMP_SFC(const char* name, int nameLen, const char* componentName, int componentNameLen,
                    const int* numberDimensions, const int* numberIterations, const float* thetaAv,
                    const float* sigTheta, const float* phiAv, const float* sigPhi, const float* rho) {
  DbRefText n(name, nameLen), c(componentName, componentNameLen);
  return DbSetCompShortFiber(n.c_str(), c.c_str(), *numberDimensions, *numberIterations, *thetaAv, *sigTheta, *phiAv,
                             *sigPhi, *rho);
}
// The componentNames buffer gets neither a length nor a local, so the database function receives
// the caller's memory directly. It must have room for the names of *count layers.
int DB_GET_MATERIAL_BY_NAME(const char* name, int nameLen, const int* count, char* componentNames, float* thicknesses,
                            float* orientations, int* convention, float* offset, int* offsetFlag) {
  DbRefText n(name, nameLen);
  return DbGetLaminateByName(n.c_str(), *count, componentNames, thicknesses, orientations, convention, offset,
                             offsetFlag);
}
// Adds globalPlyIds to the outputs of DB_GET_MATERIAL_BY_NAME through a separate database
// function. That array has to be sized for *count layers like the others.
int DB_GET_COMP_LAM_BY_NAME(const char* name, int nameLen, const int* count, char* componentNames, float* thicknesses,
                            float* orientations, int* convention, float* offset, int* offsetFlag, int* globalPlyIds) {
  DbRefText n(name, nameLen);
  return DbGetCompLamByName(n.c_str(), *count, componentNames, thicknesses, orientations, convention, offset,
                            offsetFlag, globalPlyIds);
}
// The layerIds array is an input that picks the layers. With *n at 2, two ids go in, so
// thicknesses and orientations each need room for 2 floats.
int DB_GET_LAYERS(const char* name, int nameLen, const int* n, const int* layerIds, float* thicknesses,
                  float* orientations) {
  DbRefText t(name, nameLen);
  return DbGetCompLayers(t.c_str(), *n, layerIds, thicknesses, orientations);
}
// The layer limit goes in through *count and layers is an output, so componentIds, thicknesses and
// orientations must each hold *count elements whatever number comes back.
int DB_GET_COMP_LAM_IDS_BY_ID(const int* materialId, const int* count, char* name, int nameLen, int* layers,
                              int* componentIds, float* thicknesses, float* orientations, int* convention,
                              float* offset, int* offsetFlag) {
  DbRefTextOut n(name, nameLen, false);
  return DbGetCompLamIdsById(*materialId, *count, n.c_str(), layers, componentIds, thicknesses, orientations,
                             convention, offset, offsetFlag);
}
// Finds the laminate by name, which turns materialId from an input into an output; count remains
// the input limit.
int DB_GET_COMP_LAM_IDS_BY_NAME(const char* name, int nameLen, const int* count, int* materialId, int* layers,
                                int* componentIds, float* thicknesses, float* orientations, int* convention,
                                float* offset, int* offsetFlag) {
  DbRefText n(name, nameLen);
  return DbGetCompLamIdsByName(n.c_str(), *count, materialId, layers, componentIds, thicknesses, orientations,
                               convention, offset, offsetFlag);
}
// The names are handed on as they lie in memory, without the blank-padded copy that
// fmpSetLaminateByName builds for the same database function. The buffer should therefore already
// hold 32 characters for each layer, blanks included: 96 characters when *count is 3.
int DB_SET_COMP_LAM(const char* name, int nameLen, const int* count, const char* componentNames,
                    const float* thicknesses, const float* orientations, const int* convention, const float* offset,
                    const int* offsetFlag) {
  DbRefText n(name, nameLen);
  return DbSetCompLamByName(n.c_str(), *count, componentNames, thicknesses, orientations, *convention, *offset,
                            *offsetFlag);
}
// Keeps the argument order of DB_SET_COMP_LAM and adds globalPlyIds at the end, which is why it
// calls the Ex function.
int DB_SET_COMP_LAM_2(const char* name, int nameLen, const int* count, const char* componentNames,
                      const float* thicknesses, const float* orientations, const int* convention, const float* offset,
                      const int* offsetFlag, const int* globalPlyIds) {
  DbRefText n(name, nameLen);
  return DbSetCompLamByNameEx(n.c_str(), *count, componentNames, thicknesses, orientations, *convention, *offset,
                              *offsetFlag, globalPlyIds);
}
// Component materials are given by id, so there is no text to convert, and one *count covers all
// three arrays.
int DB_SET_COMP_LAM_BY_ID(const int* materialId, const int* count, const int* componentIds, const float* thicknesses,
                          const float* orientations, const int* convention, const float* offset,
                          const int* offsetFlag) {
  return DbSetCompLamByIdF(*materialId, *count, componentIds, thicknesses, orientations, *convention, *offset,
                           *offsetFlag);
}
// Only the mixture name has a length. The names buffer is passed on directly, so it needs room for
// all *n component names before the call.
int DB_GET_COMP_MIX(const char* name, int nameLen, const int* n, char* names, float* volFractions,
                    float* orientations) {
  DbRefText t(name, nameLen);
  return DbGetCompMixture(t.c_str(), *n, names, volFractions, orientations);
}
int DB_SET_COMP_MIX(const char* name, int nameLen, const int* n, const char* names, const float* volFractions,
                    const float* orientations) {
  DbRefText t(name, nameLen);
  return DbSetCompMixture(t.c_str(), *n, names, volFractions, orientations);
}
int DB_GET_MTL_MAGICS_DEFN(const int* analysisCode, const int* analysisType, const int* id, char* label, int labelLen) {
  DbRefTextOut l(label, labelLen, false);
  return DbGetMatlMagicDefn(*analysisCode, *analysisType, *id, l.c_str());
}
int DB_GET_MTL_MAGICS_OPTIONS(const int* analysisCode, const int* id, char* text, int textLen) {
  DbRefTextOut t(text, textLen, false);
  return DbGetMatlMagicOption(*analysisCode, *id, t.c_str());
}
// The reverse of DB_GET_MTL_MAGICS_OPTIONS: the option text goes in and its id comes out, under
// the same analysis code.
int DB_GET_MTL_MAGICS_OPT_BY_NAME(const int* analysisCode, const char* text, int textLen, int* id) {
  DbRefText t(text, textLen);
  return DbGetMatlMagicOptionId(*analysisCode, t.c_str(), id);
}
int DB_CREATE_MATL_CONST_MODEL(const int* materialId, const int* modelIds, const int* n) {
  return DbCreateMatlConstModelDefn(*materialId, modelIds, *n);
}
int DB_GET_MATL_CONST_MODEL_COUNT(const int* materialId, int* count) {
  return DbGetMatlConstModelDefnCount(*materialId, count);
}
// The modelIds array needs the room that DB_GET_MATL_CONST_MODEL_COUNT reports for the same
// material. The script wrapper makes that count itself before reading; here it is left to the
// caller.
int DB_GET_MATL_CONST_MODEL(const int* materialId, int* modelIds) {
  return DbGetMatlConstModelDefn(*materialId, modelIds);
}
int DB_CREATE_MATL_PROP_DEFN(const int* propId, const char* name, int nameLen) {
  DbRefText n(name, nameLen);
  return DbCreateMatlPropDefn(*propId, n.c_str());
}
int DB_GET_MATL_PROP_DEFN(const int* propId, char* name, int nameLen) {
  DbRefTextOut n(name, nameLen, false);
  return DbGetMaterialPropDefn(*propId, n.c_str());
}
int DB_CREATE_CONSTITUTIVE_MODEL(const int* analysisCode, const int* modelId, const char* name, int nameLen,
                                 const int* linearityCode) {
  DbRefText n(name, nameLen);
  return DbCreateConstitutiveModel(*analysisCode, *modelId, n.c_str(), *linearityCode);
}
int DB_GET_CONSTITUTIVE_MODEL(const int* analysisCode, const int* modelId, char* name, int nameLen,
                              int* linearityCode) {
  DbRefTextOut n(name, nameLen, false);
  return DbGetConstitutiveModel(*analysisCode, *modelId, n.c_str(), linearityCode);
}
int DB_GET_CONST_MODEL_BY_NAME(const int* analysisCode, const char* name, int nameLen, int* modelId,
                               int* linearityCode) {
  DbRefText n(name, nameLen);
  return DbGetConstModelId(*analysisCode, n.c_str(), modelId, linearityCode);
}
int DB_CREATE_MATL_CATEGORY(const int* analysisCode, const int* categoryId, const char* name, int nameLen,
                            const int* directionalityCode) {
  DbRefText n(name, nameLen);
  return DbCreateMaterialCategory(*analysisCode, *categoryId, n.c_str(), *directionalityCode);
}
int DB_GET_MATL_CATEGORY(const int* analysisCode, const int* categoryId, char* name, int nameLen,
                         int* directionalityCode) {
  DbRefTextOut n(name, nameLen, false);
  return DbGetMaterialCategory(*analysisCode, *categoryId, n.c_str(), directionalityCode);
}
// The five ids in front locate the alias and have to be given in the same order to read it back
// with DB_GET_MATL_PROP_ALIAS. All are int pointers, so a swapped pair compiles.
int DB_CREATE_MATL_PROP_ALIAS(const int* analysisCode, const int* analysisType, const int* categoryId,
                              const int* modelId, const int* propId, const char* alias, int aliasLen,
                              const int* fieldOkFlag) {
  DbRefText a(alias, aliasLen);
  return DbCreateMatlPropAlias(*analysisCode, *analysisType, *categoryId, *modelId, *propId, a.c_str(), *fieldOkFlag);
}
int DB_GET_MATL_PROP_ALIAS(const int* analysisCode, const int* analysisType, const int* categoryId, const int* modelId,
                           const int* propId, char* alias, int aliasLen, int* fieldOkFlag) {
  DbRefTextOut a(alias, aliasLen, false);
  return DbGetMatlPropAlias(*analysisCode, *analysisType, *categoryId, *modelId, *propId, a.c_str(), fieldOkFlag);
}
// The magicNumbers array should hold five ints, as the script signature i[5] has it. It is not
// covered by *count, which gives the length of propIds alone.
int DB_CREATE_ALLOWABLE_MATL_PROP(const int* analysisCode, const int* analysisType, const int* categoryId,
                                  const int* modelId, const int* magicNumbers, const int* propIds, const int* count) {
  return DbCreateAllowableMatlProps(*analysisCode, *analysisType, *categoryId, *modelId, magicNumbers, propIds, *count);
}
// The four ids and the magic numbers must match those given to DB_GET_ALLOWABLE_MATL_PROP_CNT,
// whose count sizes propIds.
int DB_GET_ALLOWABLE_MATL_PROP(const int* analysisCode, const int* analysisType, const int* categoryId,
                               const int* modelId, const int* magicNumbers, int* propIds) {
  return DbGetAllowableMatlProps(*analysisCode, *analysisType, *categoryId, *modelId, magicNumbers, propIds);
}
int DB_GET_ALLOWABLE_MATL_PROP_CNT(const int* analysisCode, const int* analysisType, const int* categoryId,
                                   const int* modelId, const int* magicNumbers, int* count) {
  return DbCountAllowableMatlProps(*analysisCode, *analysisType, *categoryId, *modelId, magicNumbers, count);
}
// Size propIds from DB_GET_ALL_ALLOW_MATL_PROP_CNT and not from DB_GET_ALLOWABLE_MATL_PROP_CNT,
// which counts with the magic numbers as a further key.
int DB_GET_ALL_ALLOWABLE_MATL_PROP(const int* analysisCode, const int* analysisType, const int* categoryId,
                                   const int* modelId, int* propIds) {
  return DbGetAllAllowableMatlProps(*analysisCode, *analysisType, *categoryId, *modelId, propIds);
}
int DB_GET_ALL_ALLOW_MATL_PROP_CNT(const int* analysisCode, const int* analysisType, const int* categoryId,
                                   const int* modelId, int* count) {
  return DbCountAllAllowableMatlProps(*analysisCode, *analysisType, *categoryId, *modelId, count);
}
// One *n covers three parallel arrays: with *n at 2, elements 0 and 1 of propIds, fieldIds and
// values are used together as two properties.
int DB_CREATE_MATL_PROP_VALUE(const int* materialId, const int* propIds, const int* fieldIds, const float* values,
                              const int* n) {
  return DbCreateMaterialPropValue(*materialId, propIds, fieldIds, values, *n);
}
int DB_MODIFY_MATL_PROP_VALUE(const int* materialId, const int* propIds, const int* fieldIds, const float* values,
                              const int* n) {
  return DbModifyMaterialPropValue(*materialId, propIds, fieldIds, values, *n);
}
int DB_GET_MATL_PROP_VALUE_COUNT(const int* materialId, int* count) {
  return DbGetMaterialPropValueCount(*materialId, count);
}
// All three output arrays need the room reported by DB_GET_MATL_PROP_VALUE_COUNT, since the call
// carries no capacity.
int DB_GET_MATL_PROP_VALUE(const int* materialId, int* propIds, int* fieldIds, float* values) {
  return DbGetMaterialPropValue(*materialId, propIds, fieldIds, values);
}
// The database function takes the active flag as a short, so *active must fit that type; a larger
// int would change its value in the cast. DB_MO_CONST_MODELS_SPECIFIED passes the same flag on as
// a full int.
int DB_CR_CONST_MODELS_SPECIFIED(const int* materialId, const int* modelId, const int* magicNumbers,
                                 const int* active) {
  return DbCreateConstitutiveModelsSpecified(*materialId, *modelId, magicNumbers, static_cast<short>(*active));
}
int DB_MO_CONST_MODELS_SPECIFIED(const int* materialId, const int* modelId, const int* magicNumbers,
                                 const int* active) {
  return DbModifyConstModelsSpecified(*materialId, *modelId, magicNumbers, *active);
}
// Here magicNumbers is an output, unlike in the two entries above, and should have room for five
// ints, the size in the script signature.
int DB_GET_ACTIVE_FLAG(const int* materialId, const int* modelId, int* magicNumbers, int* active) {
  return DbGetActiveFlag(*materialId, *modelId, magicNumbers, active);
}
// Changes the description and the codes of the material with this id. The name is no argument
// here; renaming goes through DB_MODIFY_MATERIAL_NAME, which finds the material by its old name.
int DB_MODIFY_MATERIAL(const int* id, const char* description, int descriptionLen, const int* categoryId,
                       const int* linearityCode, const int* directionalityCode, const int* materialType) {
  DbRefText d(description, descriptionLen);
  return DbFModifyMaterial(*id, d.c_str(), *categoryId, *linearityCode, *directionalityCode, *materialType);
}
int DB_CREATE_MATERIAL(const char* name, int nameLen, const char* description, int descriptionLen,
                       const int* categoryId, const int* linearityCode, const int* directionalityCode,
                       const int* materialType, int* id) {
  DbRefText n(name, nameLen), d(description, descriptionLen);
  return DbFCreateMaterial(n.c_str(), d.c_str(), *categoryId, *linearityCode, *directionalityCode, *materialType, id);
}
int DB_MODIFY_MATERIAL_NAME(const char* oldName, int oldNameLen, const char* newName, int newNameLen) {
  DbRefText o(oldName, oldNameLen), n(newName, newNameLen);
  return DbModifyMaterialName(o.c_str(), n.c_str());
}
// Both text lengths go to the database function as well as to the locals. In that call each length
// stands ahead of its text, the reverse of the order in this entry's own parameters.
int DB_GET_MATERIAL(const int* id, char* name, int nameLen, int* categoryId, int* linearityCode,
                    int* directionalityCode, char* description, int descriptionLen, int* materialType, int* hasValues) {
  DbRefTextOut n(name, nameLen, false), d(description, descriptionLen, false);
  return DbFGetMaterialFull(*id, nameLen, n.c_str(), categoryId, linearityCode, directionalityCode, descriptionLen,
                            d.c_str(), materialType, hasValues);
}
// Deletes by name, whereas the two entries below take the material id and remove only a model or a
// property of it.
int DB_DELETE_MATERIAL(const char* name, int nameLen) {
  DbRefText n(name, nameLen);
  return DbFDeleteMaterial(n.c_str());
}
int DB_DELETE_MATL_CONST_MODEL(const int* materialId, const int* modelId) {
  return DbFDeleteMatlConstModelDefn(*materialId, *modelId);
}
int DB_DELETE_MATERIAL_PROPERTY(const int* materialId, const int* propId) {
  return DbFDeleteMaterialProps(*materialId, *propId);
}
// Returns only a status; names, ids and codes come from DB_GET_NEXT_MATERIAL_NAME, one material
// for each call.
int DB_GET_ALL_MATERIAL_NAMES() { return DbFGetAllMaterialNames(); }
int DB_GET_NEXT_MATERIAL_NAME(char* name, int nameLen, int* id, int* categoryId, int* linearityCode,
                              int* directionalityCode, int* materialType) {
  DbRefTextOut n(name, nameLen, false);
  return DbFGetNextMaterialName(n.c_str(), id, categoryId, linearityCode, directionalityCode, materialType);
}
int DB_COUNT_MATERIALS(int* count) { return DbFCountMaterials(count); }
// The defnIds array needs at least five elements even when fewer magics are counted, because the
// database function writes that many; the script wrapper requests max(count, 5) for the same
// reason. A count of 2 still calls for 5, a count of 7 for 7.
int DB_GET_MTL_MAGICS(const int* analysisCode, const int* analysisType, const int* categoryId, const int* modelId,
                      int* defnIds) {
  return DbGetMaterialMagic(*analysisCode, *analysisType, *categoryId, *modelId, defnIds);
}
// Despite its name, this entry does not call DbGetMatlPropValByPropWord; that is
// DB_GET_MATL_PROPVAL_BY_WORD. This one has no fieldId output, so a caller that needs the field
// behind a value must use the other.
int DB_GET_MATL_PROPVAL_BY_PROPWORD(const int* materialId, const int* propId, float* value) {
  return DbGetMatlPropValOrZero(*materialId, *propId, value);
}
int DB_GET_MATL_PROPVAL_BY_WORD(const int* materialId, const int* propId, float* value, int* fieldId) {
  return DbGetMatlPropValByPropWord(*materialId, *propId, value, fieldId);
}
// Returns a single int attribute, and *selector decides which one, so the meaning of value depends
// on the selector passed.
int DB_GET_MATERIAL_ATTR(const int* materialId, const int* selector, int* value) {
  return DbFGetMaterial(*materialId, *selector, value);
}
// Finds the orientation by layer id, while DB_GET_LAM_LYR_ORIENT_GPLYID finds it by global ply id.
// The parameter types are identical, so passing one kind of id to the other entry is not caught by
// the compiler.
int DB_GET_LAM_LYR_ORIENT_LYRID(const int* materialId, const int* layerId, float* orientation) {
  return DbGetLamLyrOrientByLyrId(*materialId, *layerId, orientation);
}
int DB_GET_LAM_LYR_ORIENT_GPLYID(const int* materialId, const int* globalPlyId, float* orientation) {
  return DbGetLamLyrOrientByGPlyId(*materialId, *globalPlyId, orientation);
}
