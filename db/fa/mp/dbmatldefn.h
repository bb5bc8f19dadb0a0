// Material definition tables per analysis code: constitutive models,
// material categories and the lists of valid categories and valid models
// per analysis code and type.
#pragma once

constexpr int DB_STS_ANALYSIS_CODE_NOT_FOUND = 13000090;
constexpr int DB_STS_ANALYSIS_TYPE_NOT_FOUND = 13000091;
constexpr int DB_STS_MATL_PROP_DEFN_NOT_FOUND = 13000163;
constexpr int DB_STS_CONST_MODEL_NOT_FOUND = 13000164;
constexpr int DB_STS_NO_ALLOWABLE_MATL_PROP = 13000165;
constexpr int DB_STS_MATL_CATEGORY_NOT_FOUND = 13000166;
constexpr int DB_STS_MATL_PROP_ALIAS_NOT_FOUND = 13000167;

// ---- constitutive models ----------------------------------------------------------
// Creates model (id, code) with its name and linearity; 13000004 when it
// exists. An analysis code or linearity code that does not exist creates
// nothing and gives 0.
int DbCreateConstitutiveModel(int analysisCode, int modelId, const char* name, int linearityCode);
// Name (32-byte buffer) and linearity code; 13000164 (outputs unchanged) when
// there is no such model.
int DbGetConstitutiveModel(int analysisCode, int modelId, char* name, int* linearityCode);
// The first model of that name under the code; 13000164 when none.
int DbGetConstModelId(int analysisCode, const char* name, int* modelId, int* linearityCode);
// Walk over the models of one code: start, then next until 13000117 (13000085
// without an open walk). The next function's code argument is not used.
int DbGetAllConstModels(int analysisCode);
int DbGetNextConstModel(int analysisCode, int* modelId, char* name);

// ---- material categories ------------------------------------------------------------
int DbCreateMaterialCategory(int analysisCode, int categoryId, const char* name, int directionalityCode);
// 13000166 (outputs unchanged) when there is no such category.
int DbGetMaterialCategory(int analysisCode, int categoryId, char* name, int* directionalityCode);
// Walk over the categories of one code, as the model walk.
int DbGetAllMatlAliases(int analysisCode);
int DbGetNextMatlAlias(int analysisCode, int* categoryId, char* name);

// ---- valid lists ---------------------------------------------------------------------------
// Creates the list of valid categories of (code, type) in the given order.
// count <= 0: 0, nothing created. 13000090 / 13000091 for a missing code /
// type; 13000004 when the list exists; 13000166 (no list left) for a category
// that the code does not have.
int DbCreateValidMatlCategories(int analysisCode, int analysisType, const int* categoryIds, int count);
// Length and entries of the list; a missing list gives 0 with the outputs
// unchanged. ids must hold the count.
int DbCountValidMatlCategories(int analysisCode, int analysisType, int* count);
int DbGetValidMatlCategories(int analysisCode, int analysisType, int* categoryIds);
// The same per (code, type, category) for constitutive models; 13000166 for
// a missing category, 13000164 (no list left) for a model the code does not
// have.
int DbCreateValidConstModels(int analysisCode, int analysisType, int categoryId, const int* modelIds, int count);
int DbCountValidConstModels(int analysisCode, int analysisType, int categoryId, int* count);
int DbGetValidConstModels(int analysisCode, int analysisType, int categoryId, int* modelIds);
