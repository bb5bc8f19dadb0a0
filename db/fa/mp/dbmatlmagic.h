// Material magic tables of the material definitions: magic definitions
// (labelled option menus per analysis code and type), options (texts per
// code), allowable option lists (code, category, key number) and magic
// lists (code, type, category, constitutive model).
#pragma once

// 13000090 / 13000091 for a missing code / type; 13000004 when it exists.
int DbCreateMatlMagicDefn(int analysisCode, int analysisType, int id, const char* label);
// 13000090 (label unchanged) when the code, type or definition is missing.
int DbGetMatlMagicDefn(int analysisCode, int analysisType, int id, char* label);
int DbCreateMatlMagicOption(int analysisCode, int id, const char* text);
int DbGetMatlMagicOption(int analysisCode, int id, char* text);
// The option of that text with the smallest id; 13000090 when none.
int DbGetMatlMagicOptionId(int analysisCode, const char* text, int* id);
// Walk over the options of one code in id order: start, then next until
// 13000117 (13000085 without a walk). The next function's code is not used.
int DbGetAllMatlMagics(int analysisCode);
int DbGetNextMatlMagic(int analysisCode, int* id, char* text);
// Lists sized to count, then filled with the ids that exist under the code,
// up to the first missing one (status 0). A missing code, type, category or
// model creates nothing (status 0).
int DbCreateAllowableMagicProps(int analysisCode, int categoryId, int keyNumber, const int* optionIds, int count);
int DbCountAllowableMagicProps(int analysisCode, int categoryId, int keyNumber, int* count);
int DbGetAllowableMagicProps(int analysisCode, int categoryId, int keyNumber, int* optionIds);
int DbCreateMaterialMagic(int analysisCode, int analysisType, int categoryId, int modelId, const int* defnIds,
                          int count);
// A missing list counts 0.
int DbCountMaterialMagic(int analysisCode, int analysisType, int categoryId, int modelId, int* count);
// defnIds holds five entries: all set to 0, then at most five copied.
int DbGetMaterialMagic(int analysisCode, int analysisType, int categoryId, int modelId, int* defnIds);
